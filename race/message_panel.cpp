/*
 * Runs the panel from one shared state that remembers the last race state, the page's end time and
 * the time-up flag. When the race state differs from the last one, BuildPage does that state's
 * one-time work and QueuePage hands the lines and buttons to the text effect and the sprites. Each
 * call then moves and draws them, tests the drawn buttons against the mouse and, in state 6, shows
 * the name being typed. Drawing comes before hit-testing because the test uses the sprites'
 * hot-spots.
 */
#include "race/message_panel.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/render_device.h"
#include "media/input.h"
#include "media/sound.h"
#include "menu/bitmap_font.h"
#include "menu/menu_clock.h"
#include "menu/menu_sprite.h"
#include "menu/text_effect.h"
#include "race/career.h"
#include "race/message_panel_pages.h"
#include "race/payout.h"
#include "race/race_clock.h"
#include "race/sound_list.h"

namespace {

MessagePanelState gPanel;
TypedName gTypedName;

const Vec3 kFlightStart(-100.0f, 280.0f, 0.1f);

// Lines and buttons are independent: without a text effect the buttons still fly in, and a null
// icon is skipped. The scales are set before each QueueText because the call itself takes none.
void QueuePage(const PanelPage& page, TextEffect* text, MenuSprite* const* icons, BitmapFont* font, int now) {
  if (text) {
    if (page.holdEvent) text->AddEvent(0, kNeverMs);
    for (const PanelLine& line : page.lines) {
      text->startScale = 0.1f;
      text->endScale = line.endScale;
      float x = line.x;
      if (font) {
        // Measured at the drawn size.
        font->scale = line.endScale;
        // A text 120 wide starts at 410, so that it ends at 530.
        if (line.rightAlignAt530) x = 530.0f - font->TextWidth(line.text.c_str());
      }
      Vec3 start = kFlightStart;
      Vec3 target(x, line.y, 1.0f);
      text->QueueText(line.text.c_str(), line.delay, start, target, font);
      if (line.eventAfter) text->AddEvent(0, line.eventAfter);
    }
  }
  for (const PanelButton& b : page.buttons) {
    MenuSprite* s = icons ? icons[b.index] : nullptr;
    if (!s) continue;
    s->startScale = 0.2f;
    s->endScale = 0.7f;
    s->StartFlight(b.delay, kFlightStart, Vec3(128.0f, b.y, 1.0f));
    s->StartFadeOut(0, kNeverMs);
  }
  gPanel.pageEnd = TimeAfter(now, page.endAfterMs);
}

// Runs once per change of state, which keeps the payout and the diary entry from being made again
// every frame. State 0 builds nothing and leaves the previous page's end time standing.
void BuildPage(int state, CareerState* career, TextEffect* text, MenuSprite* const* icons, BitmapFont* font,
               Keyboard* keyboard, RaceResult* result, int now) {
  const int city = career->city;
  switch (state) {
    case 2: {
      Payout pay = PayHeist(career, result, city);
      GetSoundSlot(SlotJobDone)->Play();
      // The formatters share one buffer: keep each text before the next.
      std::string time = FormatRaceTime();
      std::string average = FormatAverageSpeed();
      std::string top = FormatTopSpeed();
      QueuePage(BuildFinishedPage(pay, time.c_str(), average.c_str(), top.c_str()), text, icons, font, now);
      // The font keeps the scale of the cash line.
      if (font) font->scale = 0.95f;
      break;
    }
    case 4:
      SetCrimeDiary(career, DiaryAbandoned(city));
      QueuePage(BuildStatePage(state, career->runMode, city), text, icons, font, now);
      break;
    case 6:
      gTypedName.Load(career->GetPlayerName());
      gPanel.nameStart = now;
      // RunMessagePanel removed the callback just before this, so typed characters reach the name
      // only while this page is up.
      if (keyboard) keyboard->SetCharCallback(OnNameEntryKey);
      QueuePage(BuildStatePage(state, career->runMode, city), text, icons, font, now);
      break;
    case 0:
      break;
    default:
      QueuePage(BuildStatePage(state, career->runMode, city), text, icons, font, now);
      break;
  }
}

}  // namespace

MessagePanelState& GetMessagePanelState() { return gPanel; }

const char* PanelTypedName() { return gTypedName.text; }

int IsPanelTimeUp() { return gPanel.timeUp; }

void OnNameEntryKey(int keyByte, int character) { gTypedName.OnKey(keyByte, character); }

// Widens whatever rectangle it finds, so a second call on the same one would widen it again. A
// negative hotLeft marks a sprite without a hot-spot.
void WidenToButton(MenuSprite* sprite) {
  if (!sprite || sprite->hotLeft < 0) return;
  HotSpotRect r{int(sprite->hotLeft), int(sprite->hotTop), int(sprite->hotRight), int(sprite->hotBottom)};
  r = WidenToRow(r);
  sprite->hotLeft = float(r.left);
  sprite->hotTop = float(r.top);
  sprite->hotRight = float(r.right);
  sprite->hotBottom = float(r.bottom);
}

int RunMessagePanel(RenderDevice* device, Camera*, TextEffect* text, MenuSprite* const* icons, BitmapFont* panelFont,
                    float t, Mouse* mouse, int* raceState, StandingsList*, BitmapFont* nameFont, Keyboard* keyboard,
                    RaceResult* result) {
  gPanel.timeUp = 0;
  const int state = raceState ? *raceState : 0;
  const int now = MenuNow();
  CareerState* career = gCareerState;
  if (state != gPanel.lastState) {
    // Leaves before lastState is updated, so the page is tried again on the next call, until there
    // is a career.
    if (!career) return 0;
    gPanel.pageStart = now;
    if (keyboard) keyboard->SetCharCallback(nullptr);
    BuildPage(state, career, text, icons, panelFont, keyboard, result, now);
  }

  if (text) {
    text->wobbleX = 6.0f * std::sin(0.0051f * t);
    text->wobbleY = 6.0f * std::sin(0.0058f * t);
    float c = 128.0f * std::sin(0.0035f * t);
    // slide 0 gives c + 320. At slide 1 the sway c cancels out and the centre is at 1280; halfway
    // with c = 100 it is 850.
    text->centreX = c + (960.0f - c) * text->slide + 320.0f;
    text->centreY = 128.0f * std::sin(0.0031f * t) + 240.0f;
    if (device && panelFont) text->Draw(device, panelFont);
  }
  for (int i = 0; i < 4; ++i) {
    MenuSprite* s = icons ? icons[i] : nullptr;
    if (!s) continue;
    s->wobbleX = 4.0f * std::sin(0.0051f * t);
    s->wobbleY = 4.0f * std::sin(0.0058f * t);
    // A sprite at fade 1 stays anchored at (320, 240); at other values it follows the text centre
    // computed above for this frame.
    if (s->fade == 1.0f) {
      s->anchorX = 320.0f;
      s->anchorY = 240.0f;
    } else if (text) {
      s->anchorX = text->centreX;
      s->anchorY = text->centreY;
    }
    if (device) s->Draw(device);
  }
  if (device) device->SetFramePhase(1);

  int code = 0;
  if (state != 0) {
    for (int i = 0; i < 4; ++i) {
      MenuSprite* s = icons ? icons[i] : nullptr;
      if (!s || s->hotLeft < 0) continue;  // not drawn this frame: cannot be hit
      WidenToButton(s);
      if (PollHotSpot(device, mouse, s, t)) {
        // The loop goes on after a hit, so the highest-numbered button hit decides the code.
        code = PanelResultFor(state, i);
        // Buttons 0 and 1 of the pause page leave the track; restart and continue make no diary
        // entry.
        if (state == 1 && i < 2 && career) SetCrimeDiary(career, DiaryAborted(career->city));
      }
    }
  }

  if (state == 6) {
    // The name appears three seconds after the page is built. The cursor glyph stands 4 past its
    // end and pulses between alpha 0.2 and 1.0, about every 628 ms.
    if (MsSince(gPanel.nameStart, now) > 3000 && nameFont && device) {
      nameFont->DrawText(device, 200.0f, 240.0f, gTypedName.text);
      float x = 204.0f + nameFont->TextWidth(gTypedName.text);
      float alpha = 0.6f + 0.4f * std::sin(0.01f * float(now));
      nameFont->DrawCharGlow(device, x, 240.0f, "A", alpha);
    }
    // The name goes into the career on every frame of this state, without waiting for Ok. The copy
    // takes the size of playerName, so the typed buffer must be at least that large.
    if (career) std::memcpy(career->playerName, gTypedName.text, sizeof career->playerName);
  }

  gPanel.lastState = state;
  if (now > gPanel.pageEnd) gPanel.timeUp = 1;
  return code;
}

// Since lastState is not touched, a race that comes back in the same state gets no new page; the
// state has to change first.
void ResetMessagePanel(RenderDevice* device, Camera*, TextEffect* text, MenuSprite* const* icons,
                       BitmapFont* panelFont) {
  if (text) {
    // Clears by queueing blank lines and events with a delay of -8000, eight seconds in the past.
    // The single Draw further down processes them at once.
    for (int i = 0; i < 128; ++i) {
      Vec3 a(0, 0, 0), b(0, 0, 0);
      text->QueueText("    ", -8000, a, b, panelFont);
    }
    for (int i = 0; i < kTextEventSlots; ++i) text->AddEvent(0, -8000);
  }
  for (int i = 0; i < 5; ++i)
    if (icons && icons[i]) icons[i]->StartFadeOut(0, -8000);
  if (text && device && panelFont) text->Draw(device, panelFont);
  for (int i = 0; i < 4; ++i)
    if (icons && icons[i] && device) icons[i]->Draw(device);
  gPanel.timeUp = 0;
  gPanel.pageStart = 0;
  // The same far-off value the state starts with, so time-up does not fire before a new page sets
  // its end.
  gPanel.pageEnd = 2147385345;
}
