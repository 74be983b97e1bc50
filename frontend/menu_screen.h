// The frame every menu screen is built on: Enter loads two different random
// backgrounds, the screen's pictures and the backdrop; Run pumps the window
// messages and draws a layered frame (backgrounds, pictures, the menu scene,
// the backdrop, the flying texts, the buttons, the pointer, the status line)
// until a button, Esc or a time-out starts the fade-out; Leave gives every
// texture back. A screen supplies its pictures, its rules and four steps:
// what it queues, which pictures it draws, which buttons it tests and, for
// a few, what else its keys do.
//
// The one thing to know: leaving has two ways in. A button or a time-out
// sends every text flying off, fades every picture and plays the leave
// sound; Esc on the screens where it "leaves" only lets the backgrounds fade,
// so the screen ends with its default result unless a button is hit during
// the fade.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "menu/screen_base.h"
#include "menu/text_effect.h"

class MenuSprite;
class Mouse;

class MenuScreen : public ScreenBase {
 public:
  void Enter(RenderDevice* device) override;
  int Run(RenderDevice* device, BitmapFont* font, BitmapFont* font2, Keyboard* keyboard) override;
  void Leave(RenderDevice* device) override;

  // The screen's pictures in the order of its fields; [0] is the one Run
  // requires. Null between visits.
  std::vector<MenuSprite*> sprites;

  // What the last Run came to (for the tests).
  int lastFrames = 0;
  // Milliseconds from the start of Run to the frame on which a button or
  // the time-out started the leaving; -1 when neither did.
  int leaveStartMs = -1;

  struct PictureFile {
    const char* path;
    // Written when the picture cannot be made; null for the screen's
    // buttons, which are reported together as "error in menu " and their
    // index from 0; "" for a picture that is skipped without a word.
    const char* failLine;
  };
  struct Rules {
    // 0: Esc leaves (the backgrounds fade, nothing flies off, no sound);
    // otherwise Esc sets this result when none is set.
    int escResult = 0;
    int timeoutMs = 0;
    // The time-out counts from the last mouse activity, not from the start.
    bool idleTimeout = false;
    // Leaving that has started counts as a trigger of leaving.
    bool countsLeaving = false;
    int defaultResult = 0;
    bool statusLine = true;
  };

 protected:
  MenuScreen(const Rules& rules, std::vector<PictureFile> files);
  ~MenuScreen() = default;

  // Enter, before anything is loaded and once the pictures are uploaded.
  virtual void BeforeLoad() {}
  virtual void AfterLoad() {}
  // Builds the texts and starts the pictures' flights.
  virtual void Compose(BitmapFont* font, BitmapFont* font2) = 0;
  // Frame step 6: the pictures.
  virtual void DrawPictures(RenderDevice* device) = 0;
  // Frame step 8: the backdrop.
  virtual void DrawBackdrop(RenderDevice* device);
  // Frame step 2, after Esc: further keys and buttons.
  virtual void ReadKeys(Keyboard* keyboard);
  // Frame step 10: the hot-spots.
  virtual void PollButtons(RenderDevice* device);
  // The text effects are gone once Run returns: pointers to them go too.
  virtual void ForgetEffects() {}

  // A new text effect drawn with font (none: never drawn), capacity 512.
  TextEffect* AddEffect(BitmapFont* font);
  MenuSprite* Picture(int index) const;

  // Draws a picture that sways with its corners breathing (mode 0, the
  // title picture's spin), or leaves the corners alone.
  void DrawTitlePicture(RenderDevice* device, MenuSprite* sprite, TextEffect* effect, bool breathe);
  // A picture that stays put (mode 1, no spin).
  void DrawFixedPicture(RenderDevice* device, MenuSprite* sprite, TextEffect* effect);

  enum ClickSound { kNoClick, kClickWhenDecided, kClickPerPress };
  // The exit or back icon: its hot-spot grown by (-4, -4, 24, 4); a hit
  // decides the result when none is decided. True when hit this frame.
  bool PollIcon(RenderDevice* device, MenuSprite* icon, int id, ClickSound sound);
  // One click sound per press on a button: true on the first frame of a hit.
  bool PressStarts(MenuSprite* sprite, bool hit);

  // The state of the frame being drawn.
  float t_ = 0;
  float fade1_ = 0, fade2_ = 0;
  int leaving_ = 0;
  int result_ = 0;
  int32_t start_ = 0, idleStart_ = 0, now_ = 0, previous_ = 0;
  Mouse* mouse_ = nullptr;
  // The effect the backdrop's copies shrink into while they fade.
  TextEffect* backdropEffect_ = nullptr;

 private:
  struct EffectSlot {
    std::unique_ptr<TextEffect> effect;
    BitmapFont* font;
  };
  void DrawFrame(RenderDevice* device, Keyboard* keyboard);
  bool LeavingEnds();
  void TrackIdle();

  Rules rules_;
  std::vector<PictureFile> files_;
  std::vector<EffectSlot> effects_;
  std::vector<MenuSprite*> pressed_;
  int mouseSample_[2][3] = {};
};

// The four corner brightnesses of a swaying title picture at time t.
void BreatheCorners(MenuSprite* sprite, float t);
