// The options: the controller, the music, the graphics detail and the
// in-game speech, each cycled by a click on its picture or its text. The
// screen keeps its own copies of the four settings from start-up on and
// hands them to the career whenever it is left.
#pragma once
#include "frontend/menu_screen.h"

class Joystick;

class OptionsScreen : public MenuScreen {
 public:
  // Copies the career's settings (all 0 without a career).
  OptionsScreen();
  ~OptionsScreen() = default;

  // Stores the copies into the career, then gives the pictures back.
  void Leave(RenderDevice* device) override;

  // One option's caption and value followed by 13 blanks, in a buffer that
  // the next call overwrites. A copy out of its range becomes 0 and shows
  // the caption alone; an option number out of range gives "".
  const char* OptionLabel(int option);

  // One click on option 0..3: the next controller (only keyboard and mouse
  // without a joystick), music on or off, the next detail, speech on or off.
  void CycleOption(int option);

  enum { kTitlePicture, kBackIcon, kExitIcon, kFirstOption };
  static constexpr int kOptionCount = 4;
  static constexpr int kIdleTimeoutMs = 120000;

  int noJoystick = 0;
  Joystick* joystick = nullptr;  // the program's joystick; not owned
  int controller = 0;
  int musicOff = 0;
  int detail = 0;
  int speechOn = 0;

 protected:
  void Compose(BitmapFont* font, BitmapFont* font2) override;
  void DrawPictures(RenderDevice* device) override;
  void PollButtons(RenderDevice* device) override;
  void ForgetEffects() override;

 private:
  BitmapFont* font2_ = nullptr;
  TextEffect* hints_ = nullptr;
  TextEffect* labels_[kOptionCount] = {};
  int latched_[kOptionCount] = {};
};
