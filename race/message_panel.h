// The message panel: everything the player reads and clicks during a heist
// outside of driving. The race calls RunMessagePanel once per drawn frame
// with the race state; the panel builds the page of a state the first time
// it sees it (message_panel_pages.h), draws it every frame as flying text
// and up to four icon buttons, hit-tests the buttons with the mouse and
// returns the result code of the button hit. On the success page it works
// out the payout and enters it into the career.
//
// The panel never changes the race state itself: the race reads the result
// code and IsPanelTimeUp and moves the state on.
#pragma once

class BitmapFont;
class Camera;
class Keyboard;
class MenuSprite;
class Mouse;
class RenderDevice;
class StandingsList;
class TextEffect;
struct RaceResult;

// icons: the race screen's five icons (the panel's buttons are the first
// four; any may be null). Returns 0 when nothing was chosen.
int RunMessagePanel(RenderDevice* device, Camera* camera, TextEffect* text, MenuSprite* const* icons,
                    BitmapFont* panelFont, float animationTime, Mouse* mouse, int* raceState,
                    StandingsList* standings, BitmapFont* nameFont, Keyboard* keyboard, RaceResult* result);

// Clears everything the panel shows at once and forgets the page's times;
// the last state seen is kept.
void ResetMessagePanel(RenderDevice* device, Camera* camera, TextEffect* text, MenuSprite* const* icons,
                       BitmapFont* panelFont);

// The time-up flag of the latest call: 1 once the page's end time passed.
int IsPanelTimeUp();

// Turns a drawn button's hot-spot into the clickable row of its line.
void WidenToButton(MenuSprite* sprite);

// The keyboard character callback of the name entry.
void OnNameEntryKey(int keyByte, int character);

// The panel's process-wide state, for the race and the tests.
struct MessagePanelState {
  int lastState = -1;
  int pageStart = 0;
  int pageEnd = 2147385345;
  int timeUp = 0;
  int nameStart = 0;
};
MessagePanelState& GetMessagePanelState();
// The typed name (14 characters at most) and its cursor.
const char* PanelTypedName();
