// The message panel's pages as data: which lines fly in where and when,
// which buttons fly beside them, what each button's result code is, and
// the typed name of the top-3 entry. The panel (message_panel.h) queues
// these on its text effect and sprites; keeping them apart lets the pages
// be read and checked without a screen.
#pragma once
#include <string>
#include <vector>

#include "race/payout.h"

// Every line flies from (-100, 280, 0.1) to its target with start scale 0.1.
struct PanelLine {
  std::string text;
  float x = 0, y = 0;
  int delay = 0;
  float endScale = 0.85f;
  // The payout's values end at x = 530: the panel subtracts the drawn width.
  bool rightAlignAt530 = false;
  // The event posted right after this line is queued (0 = none); the
  // success page fades its first part away with it.
  int eventAfter = 0;
};

// Every button flies from (-100, 280, 0.1) to (128, y, 1.0) with scales
// 0.2 to 0.7.
struct PanelButton {
  int index = 0;  // 0..3, the sprite
  float y = 0;
  int delay = 0;
};

struct PanelPage {
  std::vector<PanelLine> lines;
  std::vector<PanelButton> buttons;
  // Posted before the lines: event (0, 999999999) on every page but the
  // success page, which posts its own events.
  bool holdEvent = true;
  int endAfterMs = 999999999;  // page end time = page start + this
};

// The pages of states 1 (Paused), 3 (StartWait), 4 (Abandoned), 5 (Wrecked),
// 6 (TopThree) and 7 (EndMenu; the next city's line in run mode 2 below
// city 9). Racing (0) and any unknown state give an empty page.
PanelPage BuildStatePage(int state, int runMode, int city);

// The success page (2): the congratulations, the time and speeds (texts
// given by the caller), the payout list, the total and the cash.
PanelPage BuildFinishedPage(const Payout& payout, const char* raceTime, const char* averageSpeed,
                            const char* topSpeed);

// The result code of a button hit on a page: Paused 100 + i, EndMenu 200 + i,
// StartWait 300, Abandoned 400 + i, Wrecked 500 + i, TopThree 600; 0 on the
// other pages.
int PanelResultFor(int state, int button);

// The clickable row of a button: the icon and the text line to its right.
struct HotSpotRect {
  int left, top, right, bottom;
};
HotSpotRect WidenToRow(HotSpotRect r);

// The name typed for the hall of fame: at most 14 characters; the cursor
// lives for the whole run of the program.
struct TypedName {
  char text[15] = {};
  int cursor = 0;
  // A released key is ignored; blank, letters, digits and . ! ' : * are
  // kept (a fifteenth is dropped); Backspace (scan code 14) steps back.
  void OnKey(int keyByte, int character);
  // The page copies the career's name in; the cursor stays where it was.
  void Load(const char* name);
};
