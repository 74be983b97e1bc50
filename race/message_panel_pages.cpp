/*
 * Describes the panel's pages as plain data, without drawing or reading any clock. BuildStatePage
 * and BuildFinishedPage return the lines and buttons with their places and delays, counted from
 * the moment the panel queues them. A button's index picks its icon and is also what
 * PanelResultFor turns into the result code, so the two must be changed together. WidenToRow and
 * TypedName serve the same panel with the clickable area and the name entry.
 */
#include "race/message_panel_pages.h"

#include <cstring>

namespace {

PanelLine Line(const char* text, float x, float y, int delay, float endScale) {
  PanelLine l;
  l.text = text;
  l.x = x;
  l.y = y;
  l.delay = delay;
  l.endScale = endScale;
  return l;
}

// The panel sets x itself, so a button needs just its icon index, height and delay.
PanelButton Button(int index, float y, int delay) {
  PanelButton b;
  b.index = index;
  b.y = y;
  b.delay = delay;
  return b;
}

// The first three lines and buttons of the pause page, shared with the end menu.
void MenuLines(PanelPage* p) {
  // Each button shares its line's delay, so the two set off together, and sits 6 above it.
  p->lines.push_back(Line("Exit To Main Menu.", 190, 96, 150, 0.85f));
  p->lines.push_back(Line("Back To Track Selection.", 190, 176, 350, 0.85f));
  p->lines.push_back(Line("Restart This Track.", 190, 256, 550, 0.85f));
  p->buttons.push_back(Button(0, 90, 150));
  p->buttons.push_back(Button(1, 170, 350));
  p->buttons.push_back(Button(2, 250, 550));
}

}  // namespace

PanelPage BuildStatePage(int state, int runMode, int city) {
  PanelPage p;
  switch (state) {
    case 1:  // Paused
      MenuLines(&p);
      p.lines.push_back(Line("Continue.", 190, 336, 750, 0.85f));
      p.buttons.push_back(Button(3, 330, 750));
      break;
    case 3:  // StartWait
      p.lines.push_back(Line("Welcome to Kestrel Run.", 100, 106, 150, 0.85f));
      p.lines.push_back(Line("You better get out of here fast!", 100, 136, 150, 0.85f));
      p.lines.push_back(Line("Hit the space key or your throttle", 110, 176, 350, 0.65f));
      p.lines.push_back(Line("to get going.", 110, 206, 550, 0.65f));
      p.lines.push_back(Line("Race for the county line.", 200, 306, 750, 0.85f));
      p.buttons.push_back(Button(3, 300, 750));
      break;
    case 4:  // Abandoned
    case 5:  // Wrecked
      if (state == 4) {
        p.lines.push_back(Line("You give up and return", 100, 116, 150, 0.85f));
        p.lines.push_back(Line("the vehicle.", 100, 146, 150, 0.85f));
      } else {
        p.lines.push_back(Line("Your vehicle is too", 100, 116, 150, 0.85f));
        p.lines.push_back(Line("damaged to continue.", 100, 146, 150, 0.85f));
      }
      p.lines.push_back(Line("Back To Track Selection.", 190, 206, 350, 0.85f));
      p.lines.push_back(Line("Restart This Track.", 190, 286, 550, 0.85f));
      // Indexes 1 and 2 match the same choices on the pause page, so they keep their icons; index
      // 0 is not used here.
      p.buttons.push_back(Button(1, 210, 350));
      p.buttons.push_back(Button(2, 290, 550));
      break;
    case 6:  // TopThree
      p.lines.push_back(Line("You achieved a Top 3", 100, 116, 150, 0.85f));
      p.lines.push_back(Line("time!", 100, 146, 150, 0.85f));
      p.lines.push_back(Line("Please enter your name:", 160, 206, 350, 0.65f));
      p.lines.push_back(Line("Ok!", 190, 350, 550, 0.65f));
      p.buttons.push_back(Button(3, 340, 550));
      break;
    case 7:  // EndMenu
      MenuLines(&p);
      // The fourth entry needs run mode 2, a city below 9 and a text for it. The null test comes
      // first because Line assigns the pointer to a string. Without the entry the page has three
      // buttons.
      if (runMode == 2 && city < 9 && NextCityLine(city)) {
        p.lines.push_back(Line(NextCityLine(city), 190, 336, 750, 0.85f));
        p.buttons.push_back(Button(3, 330, 750));
      }
      break;
    default:
      break;
  }
  return p;
}

PanelPage BuildFinishedPage(const Payout& payout, const char* raceTime, const char* averageSpeed,
                            const char* topSpeed) {
  PanelPage p;
  // Drops the hold event that QueuePage would put first, since this page times its own events at
  // 10100 and 29100.
  p.holdEvent = false;
  p.lines.push_back(Line("Well done!", 100, 106, 150, 0.85f));
  p.lines.push_back(Line("You have reached the county line!", 100, 136, 150, 0.85f));
  p.lines.push_back(Line((std::string("Your Time: ") + (raceTime ? raceTime : "")).c_str(), 110, 176, 450, 0.65f));
  p.lines.push_back(
      Line((std::string("Average Speed: ") + (averageSpeed ? averageSpeed : "") + " Kmh").c_str(), 110, 246, 650, 0.65f));
  PanelLine top = Line((std::string("Top Speed: ") + (topSpeed ? topSpeed : "") + " Kmh").c_str(), 110, 276, 850, 0.65f);
  // Ten seconds after the build the first part fades and slides away.
  top.eventAfter = 10100;
  p.lines.push_back(top);
  // Starts at 12150, about two seconds after the first part's event at 10100, so the pay rows can
  // reuse the same area.
  p.lines.push_back(Line("Time to get paid for the job!", 100, 56, 12150, 0.85f));
  for (size_t i = 0; i < payout.rows.size(); ++i) {
    const PayoutRow& row = payout.rows[i];
    if (!row.label.empty()) p.lines.push_back(Line(row.label.c_str(), 110, float(row.y), row.delay, row.endScale));
    if (!row.value.empty()) {
      PanelLine v = Line(row.value.c_str(), 530, float(row.y), row.delay, row.endScale);
      // An aligned value has its x replaced by QueuePage once the width is known; otherwise it
      // starts at 530.
      v.rightAlignAt530 = row.alignValue;
      p.lines.push_back(v);
    }
  }
  // The event goes on whichever line is last, so it is queued after all of them. With no payout
  // rows that is the line about getting paid. The page ends 2050 ms after it.
  if (!p.lines.empty()) p.lines.back().eventAfter = 29100;
  p.endAfterMs = 31150;
  return p;
}

// Pause gives 100 to 103, so Continue is 103; Restart after a wreck is 502. States 3 and 6 have
// one button and ignore its index. Other states give 0, which the race reads as nothing chosen.
int PanelResultFor(int state, int button) {
  switch (state) {
    case 1:
      return 100 + button;
    case 7:
      return 200 + button;
    case 3:
      return 300;
    case 4:
      return 400 + button;
    case 5:
      return 500 + button;
    case 6:
      return 600;
    default:
      return 0;
  }
}

// A button at 96..160 across and 90..150 down becomes 80..562 and 84..152, covering the text
// beside it. The top is kept at 1 or more and the right edge at 639 or less.
HotSpotRect WidenToRow(HotSpotRect r) {
  r.left -= 16;
  r.top -= 6;
  if (r.top < 1) r.top = 1;
  r.right += 402;
  if (r.right > 639) r.right = 639;
  r.bottom += 2;
  return r;
}

namespace {
// Plain letters, digits and a few signs; accented letters, commas and hyphens are refused.
bool IsNameCharacter(int c) {
  if (c == ' ' || c == '.' || c == '!' || c == '\'' || c == ':' || c == '*') return true;
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
}  // namespace

void TypedName::OnKey(int keyByte, int character) {
  // Key bytes with the high bit set are ignored, so they neither type nor delete.
  if (keyByte & 0x80) return;
  if (cursor < 0) cursor = 0;
  if (cursor > 14) cursor = 14;
  if (IsNameCharacter(character)) {
    // At cursor 14 the new character lands in text[14], the cursor is held at 14 and the
    // terminator overwrites it. A full name therefore stays unchanged, and text needs at least 15
    // places.
    text[cursor] = char(character);
    cursor += 1;
    if (cursor > 14) cursor = 14;
    text[cursor] = 0;
  } else if (keyByte == 14) {
    // Key byte 14 removes the character before the cursor; at cursor 0 it leaves an empty name.
    cursor -= 1;
    if (cursor < 0) cursor = 0;
    text[cursor] = 0;
  }
}

void TypedName::Load(const char* name) {
  // Zeroing first matters because strncpy adds no terminator when the name has 14 or more
  // characters. It also clears leftovers of a longer name. A null name gives an empty text.
  std::memset(text, 0, sizeof text);
  if (name) std::strncpy(text, name, 14);
  // A cursor left beyond the name would type behind its end, where nothing
  // shows: it waits at the end of the name instead.
  int length = int(std::strlen(text));
  // A cursor inside the name stays where it is, and the next character typed cuts off the rest:
  // with the cursor at 0, typing B over ACE leaves B.
  if (cursor > length) cursor = length;
}
