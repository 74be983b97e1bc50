/*
 * Lets the player click through four settings that live in this object as copies. The constructor
 * reads them from the career, CycleOption changes them and rewrites the label on screen, and Leave
 * writes them back. Compose creates the labels that CycleOption later replaces, and ForgetEffects
 * drops the pointers to them. PollButtons turns a held button into a single change by means of
 * latched_. The music setting also takes effect at once, through SetGameMusic.
 */
#include "frontend/options_screen.h"

#include <cstdio>

#include "frontend/game_music.h"
#include "frontend/menu_frame.h"
#include "frontend/menu_sounds.h"
#include "frontend/menu_pictures.h"
#include "media/input.h"
#include "media/sound.h"
#include "menu/menu_helpers.h"
#include "menu/menu_sprite.h"
#include "menu/screen_id.h"
#include "menu/text_effect.h"
#include "race/career.h"
#include "race/sound_list.h"

namespace {

MenuScreen::Rules OptionsRules() {
  MenuScreen::Rules r;
  r.timeoutMs = OptionsScreen::kIdleTimeoutMs;
  r.idleTimeout = true;
  r.defaultResult = ScreenMainMenu;
  return r;
}

struct OptionText {
  const char* caption;
  int valueCount;
  const char* values[5];  // padded to equal widths
};
// The order matches the option numbers used in OptionLabel and CycleOption, and a value's index is
// the number stored in the setting. The two switches run opposite ways: musicOff 0 shows "Music
// Enabled", while speechOn 0 shows "Disabled".
const OptionText kOptions[OptionsScreen::kOptionCount] = {
    {"Current Controller:", 5, {"Keyboard", "Mouse   ", "Joystick", "Wheel   ", "Game Pad"}},
    {"Music Settings:", 2, {"Music Enabled ", "Music Disabled"}},
    {"Graphics Detail:", 3, {"High  ", "Medium", "Low   "}},
    {"In-game Speech:", 2, {"Disabled ", "Enabled  "}},
};

// Start delays and heights of one option's three parts. In kRows the options lie 96 apart, with
// the hint 20 below its label and the picture 18 above it.
struct OptionRow {
  int labelDelay, labelY, hintDelay, hintY, pictureDelay, pictureY;
  const char* hint;
};
const char kCycleHint[] = "Click here to cycle through available options";
const OptionRow kRows[OptionsScreen::kOptionCount] = {
    {200, 112, 200, 132, 200, 94, kCycleHint},
    {500, 208, 500, 228, 700, 190, kCycleHint},
    {1000, 304, 1000, 324, 1200, 286, kCycleHint},
    {1500, 400, 1500, 420, 1700, 382, "Click here to toggle setting"},
};

}  // namespace

// The pictures must stay in the order of the header's enum, because Picture is asked for them by
// that index. The last four belong to options 0..3, reached as kFirstOption + i.
OptionsScreen::OptionsScreen()
    : MenuScreen(OptionsRules(), {{kTitlePicturePath, kTitlePictureFailed},
                                  {kBackIconPath, kBackIconFailed},
                                  {kExitIconPath, kExitIconFailed},
                                  {"vk.dat/menu/main4.tga", nullptr},
                                  {"vk.dat/menu/opti2.tga", nullptr},
                                  {"zd.dat/menu/optibs.tga", nullptr},
                                  {"vk.dat/menu/network.tga", nullptr}}) {
  if (CareerState* career = GetCareerState()) {
    controller = career->GetController();
    musicOff = career->GetMusicOff();
    detail = career->GetDetail();
    speechOn = career->GetSpeechOn();
  }
}

const char* OptionsScreen::OptionLabel(int option) {
  static char label[64];
  label[0] = 0;
  if (option < 0 || option >= kOptionCount) return label;
  // Pointers to the settings, not their values, so that a bad value can be put right in the
  // setting itself below.
  int* copies[kOptionCount] = {&controller, &musicOff, &detail, &speechOn};
  int& value = *copies[option];
  const OptionText& text = kOptions[option];
  const char* shown = "";
  // A detail of 7, say, becomes 0 and this call gives just "Graphics Detail:" and the blanks; the
  // next call shows "High".
  if (value < 0 || value >= text.valueCount)
    value = 0;
  else
    shown = text.values[value];
  // An empty string printed with width 13 gives the 13 blanks. The longest label is the music one,
  // 15 + 14 + 13 = 42 characters, which fits the buffer.
  std::snprintf(label, sizeof label, "%s%s%13s", text.caption, shown, "");
  return label;
}

void OptionsScreen::Compose(BitmapFont* font, BitmapFont* font2) {
  font2_ = font2;
  // Worked out once per Compose, so the joystick pointer has to be set before then; a null pointer
  // counts as no joystick.
  noJoystick = !joystick || joystick->Failed() || !joystick->IsAvailable() ? 1 : 0;
  for (int& latch : latched_) latch = 0;

  TextEffect* heading = AddEffect(font);
  heading->stagger = 0;
  QueueMenuText(heading, font, 500, 128, 4, 1.7f, "OPTIONS");
  for (int i = 0; i < kOptionCount; ++i) {
    // Each option has an effect of its own so that CycleOption can replace one label without
    // touching the others; the hints never change and share one.
    labels_[i] = AddEffect(font2);
    QueueMenuText(labels_[i], font2, kRows[i].labelDelay, 158, kRows[i].labelY, 0.8f, OptionLabel(i));
  }
  hints_ = AddEffect(font2);
  for (int i = 0; i < kOptionCount; ++i)
    QueueMenuText(hints_, font2, kRows[i].hintDelay, 158, kRows[i].hintY, 0.6f, kRows[i].hint);
  QueueCentredText(hints_, font2, 500, kExitLinkX, kLinkY, kLinkScale, "Exit");
  QueueCentredText(hints_, font2, 500, kBackLinkX, kLinkY, kLinkScale, "Back");

  for (int i = 0; i < kOptionCount; ++i)
    StartSpriteFlight(kRows[i].pictureDelay, 0.6f, Picture(kFirstOption + i), 58, kRows[i].pictureY);
  StartSpriteFlight(500, 0.8f, Picture(kTitlePicture), -64, -64);
  StartSpriteFlight(500, kExitIconScale, Picture(kExitIcon), kExitIconX, kExitIconY);
  if (MenuSprite* back = Picture(kBackIcon)) back->stretch = kBackIconStretch;
  StartSpriteFlight(500, kBackIconScale, Picture(kBackIcon), kBackIconX, kBackIconY);
  backdropEffect_ = hints_;
}

void OptionsScreen::DrawPictures(RenderDevice* device) {
  for (int i = 0; i < kOptionCount; ++i) DrawFixedPicture(device, Picture(kFirstOption + i), hints_);
  DrawFixedPicture(device, Picture(kExitIcon), hints_);
  DrawFixedPicture(device, Picture(kBackIcon), hints_);
  DrawTitlePicture(device, Picture(kTitlePicture), hints_, true);
}

void OptionsScreen::CycleOption(int option) {
  switch (option) {
    case 0:
      controller += 1;
      // Without a joystick the choice wraps after Mouse: 1 becomes 2, which is above 1, and so 0.
      // A stored value of 3 also goes back to 0.
      if (controller > (noJoystick ? 1 : 4)) controller = 0;
      break;
    case 1:
      musicOff = musicOff ? 0 : 1;
      // SetGameMusic takes the opposite sense of musicOff: 1 means that music plays.
      SetGameMusic(musicOff ? 0 : 1);
      break;
    case 2:
      detail += 1;
      if (detail > 2) detail = 0;
      break;
    case 3:
      speechOn = speechOn ? 0 : 1;
      break;
  }
  // Before Compose or after ForgetEffects there is no label to rewrite, and just the setting
  // changes.
  if (labels_[option] && font2_) labels_[option]->ReplaceText(OptionLabel(option), font2_);
  PlayMenuSound(SlotMenuClick);
}

void OptionsScreen::PollButtons(RenderDevice* device) {
  if (!leaving_) PollIcon(device, Picture(kExitIcon), ScreenQuit, kClickWhenDecided);
  PollIcon(device, Picture(kBackIcon), ScreenMainMenu, kClickWhenDecided);

  for (int i = 0; i < kOptionCount; ++i) {
    MenuSprite* picture = Picture(kFirstOption + i);
    if (!picture) continue;
    // The hot-spot covers the label and the hint to the right.
    AdjustHotSpot(picture, 8, -32, -8, 624);
    // Once the screen is on its way out no option may change any more, and the latches are
    // released.
    if (leaving_) {
      latched_[i] = 0;
      continue;
    }
    if (!PollHotSpot(device, mouse_, picture, t_)) {
      latched_[i] = 0;
      continue;
    }
    // Holding the button changes the option once.
    if (!latched_[i]) {
      // Latched before the change: a button held for 30 frames cycles on the first, and the other
      // 29 find the latch set. It opens again when PollHotSpot reports false.
      latched_[i] = 1;
      CycleOption(i);
    }
    // One option at most takes the press in a frame; the rows after it are not polled and keep
    // their latches.
    break;
  }
}

void OptionsScreen::ForgetEffects() {
  hints_ = nullptr;
  for (TextEffect*& label : labels_) label = nullptr;
}

// The copies date from the constructor, not from this visit, so a change made to these career
// fields elsewhere in the meantime is overwritten here.
void OptionsScreen::Leave(RenderDevice* device) {
  if (CareerState* career = GetCareerState()) {
    career->controller = controller;
    career->musicOff = musicOff;
    career->detail = detail;
    career->speechOn = speechOn;
  }
  MenuScreen::Leave(device);
}
