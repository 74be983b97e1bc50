// The hall of fame's pages and time-out, the options (labels, cycling,
// an out-of-range detail, once per press, the career at Leave), the
// difficulty choice, the statistics' figures and the game music.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frontend/difficulty_screen.h"
#include "frontend/game_music.h"
#include "frontend/most_wanted_screen.h"
#include "frontend/options_screen.h"
#include "race/race_clock.h"
#include "frontend/statistics_screen.h"
#include "media/sound.h"
#include "menu/menu_sprite.h"
#include "menu/screen_id.h"
#include "race/sound_list.h"
#include "tests/frontend/menu_rig.h"

namespace {

// Characters of the effect that have started and are still shown.
int ShownCharacters(const TextEffect* e, int now) {
  int n = 0;
  for (int i = 0; i < e->capacity; ++i) {
    const TextParticle& p = e->particles[i];
    // A space counts as nothing shown, and a character whose start time equals now has not started
    // yet.
    n += p.progress >= 0 && p.startMs < now && p.character != ' ';
  }
  return n;
}

TEST(MostWanted, PagesFromOneSixteenAndTwentyNineSecondsAndTheEndAt45) {
  MenuRig rig;
  MostWantedScreen screen;
  struct Seen {
    int ms, a, b;
  };
  std::vector<Seen> seen;
  int start = 0;
  rig.device.stepMs = 50;
  rig.device.onFrame = [&](int frame) {
    // The clock has already moved on when onFrame runs, so one 50 ms step is taken off to get the
    // time at which frame 1 was drawn. All samples are measured from there.
    if (frame == 1) start = rig.Now() - 50;
    // Frames presented while page A's effect does not exist give no sample.
    if (!screen.pageA) return;
    seen.push_back({rig.Now() - start, ShownCharacters(screen.pageA, rig.Now()), ShownCharacters(screen.pageB, rig.Now())});
  };
  EXPECT_EQ(rig.RunScreen(screen, rig.large.get()), ScreenMainMenu);
  // One 50 ms step past 45 seconds; a change of stepMs can move this figure.
  EXPECT_EQ(screen.leaveStartMs, 45050);
  // Finds the first sample at or after a time. If the run ended before that, both counts are -1,
  // which fails each row that expects a page to show.
  auto at = [&](int ms) {
    for (const Seen& s : seen)
      if (s.ms >= ms) return s;
    return Seen{0, -1, -1};
  };
  // Rows: time, page A shows, page B shows.
  const struct {
    int ms;
    bool a, b;
  } rows[] = {{500, false, false}, {3000, true, false}, {15000, true, false}, {18000, false, true},
              {28000, false, true}, {31000, true, false}, {43000, true, false}};
  // The row times keep clear of the page changes at 1, 16 and 29 seconds: at 15000 page A still
  // shows, at 18000 page B, and at 31000 page A again.
  for (const auto& row : rows) {
    const Seen s = at(row.ms);
    EXPECT_EQ(s.a > 0, row.a) << row.ms << " ms: " << s.a;
    EXPECT_EQ(s.b > 0, row.b) << row.ms << " ms: " << s.b;
  }
}

// Hundredths are cut off, not rounded: 61.239 s gives 1 minute, 1 second and 23 hundredths.
// Minutes take at least two digits and grow when needed, so 6000 s gives 100m.
TEST(MostWanted, RecordTimesInTheHallOfFameFormat) {
  const struct {
    float seconds;
    const char* text;
  } rows[] = {{83.5f, "01m23s50"}, {0.0f, "00m00s00"}, {61.239f, "01m01s23"}, {6000.0f, "100m00s00"}};
  for (const auto& row : rows) EXPECT_STREQ(FormatRecordTime(row.seconds), row.text) << row.seconds;
  // A damaged save file's time does not overrun the buffer.
  EXPECT_LT(std::strlen(FormatRecordTime(1e30f)), 40u);
}

TEST(Options, LabelsAreCaptionValueAndThirteenBlanks) {
  MenuRig rig;
  OptionsScreen options;
  // The values of one option are padded to a common width before these blanks, as "Mouse   " is to
  // match "Keyboard", so a label keeps its length when one valid value replaces another.
  const std::string blanks(13, ' ');
  const struct {
    int option;
    int value;
    std::string text;
  } rows[] = {
      {0, 0, "Current Controller:Keyboard" + blanks}, {0, 1, "Current Controller:Mouse   " + blanks},
      {0, 4, "Current Controller:Game Pad" + blanks}, {1, 0, "Music Settings:Music Enabled " + blanks},
      {1, 1, "Music Settings:Music Disabled" + blanks}, {2, 0, "Graphics Detail:High  " + blanks},
      {2, 2, "Graphics Detail:Low   " + blanks},        {3, 0, "In-game Speech:Disabled " + blanks},
      {3, 1, "In-game Speech:Enabled  " + blanks},
      // Out of range: the caption alone, and the copy becomes 0.
      {2, 7, "Graphics Detail:" + blanks},              {0, -1, "Current Controller:" + blanks},
  };
  for (const auto& row : rows) {
    // Ties an option number to the field that holds its value.
    int* copies[4] = {&options.controller, &options.musicOff, &options.detail, &options.speechOn};
    *copies[row.option] = row.value;
    EXPECT_EQ(options.OptionLabel(row.option), row.text) << row.option << " " << row.value;
    // OptionLabel is more than a read: it also resets a bad field, so a detail of 7 is 0 after the
    // call. No valid value in the rows is above 4.
    if (row.value > 4 || row.value < 0) EXPECT_EQ(*copies[row.option], 0);
  }
  EXPECT_STREQ(options.OptionLabel(4), "");
  EXPECT_STREQ(options.OptionLabel(-1), "");
  // The longest label.
  options.musicOff = 1;
  // 15 characters of caption, 14 of "Music Disabled" and 13 blanks make 42.
  EXPECT_EQ(std::strlen(options.OptionLabel(1)), 42u);
}

TEST(Options, TheControllerCyclesKeyboardMouseOrAllFiveWithAJoystick) {
  MenuRig rig;
  OptionsScreen options;
  const struct {
    int noJoystick;
    std::vector<int> cycle;
  } rows[] = {{1, {1, 0, 1, 0}}, {0, {1, 2, 3, 4, 0, 1}}};
  for (const auto& row : rows) {
    // Both rows start at 0, and cycle lists the value after each call. Without a joystick 0 goes
    // to 1 and back; with one it runs up to 4 and then wraps to 0.
    options.controller = 0;
    options.noJoystick = row.noJoystick;
    for (int expected : row.cycle) {
      options.CycleOption(0);
      EXPECT_EQ(options.controller, expected) << row.noJoystick;
    }
  }
  options.detail = 1;
  for (int expected : {2, 0, 1}) {
    options.CycleOption(2);
    EXPECT_EQ(options.detail, expected);
  }
  options.speechOn = 1;
  options.CycleOption(3);
  EXPECT_EQ(options.speechOn, 0);
}

TEST(Options, TheCopiesComeFromTheCareerAndGoBackAtLeaveWithADetailOutOfRangeAsZero) {
  MenuRig rig;
  rig.career->controller = 1;
  rig.career->detail = 7;
  rig.career->musicOff = 1;
  rig.career->speechOn = 0;
  // The constructor copies the career's values, so they must be set before this line. A detail of
  // 7 is taken as it is and has become 0 by the time Leave returns.
  OptionsScreen options;
  EXPECT_EQ(options.controller, 1);
  EXPECT_EQ(options.detail, 7);
  EXPECT_EQ(options.musicOff, 1);
  gKeyDownTable[1] = 1;  // in and out at once
  EXPECT_EQ(rig.RunScreen(options, rig.large.get()), ScreenMainMenu);
  EXPECT_EQ(rig.career->detail, 0);
  EXPECT_EQ(rig.career->controller, 1);
  EXPECT_EQ(rig.career->musicOff, 1);
  EXPECT_EQ(rig.career->speechOn, 0);
  // The constructor looks at gCareerState, so it is cleared before the second screen is made.
  gCareerState = nullptr;
  OptionsScreen without;
  EXPECT_EQ(without.controller + without.musicOff + without.detail + without.speechOn, 0);
}

TEST(Options, HoldingTheButtonChangesTheOptionOncePressingAgainChangesItAgain) {
  MenuRig rig;
  rig.career->detail = 0;
  OptionsScreen options;
  // Option 2 is the graphics detail, the same number that CycleOption takes.
  const int picture = OptionsScreen::kFirstOption + 2;
  rig.device.onFrame = [&](int frame) {
    MenuSprite* s = options.sprites[size_t(picture)];
    // Frame 150 is 3 seconds in at the rig's 20 ms a frame. The mouse moves only if the picture
    // exists by then and its hotLeft is not negative.
    if (frame == 150 && s && s->hotLeft >= 0) {
      gMouseX = int(s->hotLeft + 40);
      gMouseY = int((s->hotTop + s->hotBottom) / 2);
    }
    // Held for 30 frames, let go for 10, held for 30 more.
    gMouseButtons = (frame >= 150 && frame < 180) || (frame >= 190 && frame < 220);
    // Esc goes down 20 frames after the second release, so the second press is over before the
    // screen is told to leave.
    gKeyDownTable[1] = frame >= 240;
  };
  EXPECT_EQ(rig.RunScreen(options, rig.large.get()), ScreenMainMenu);
  // Two presses take the detail from 0 to 1 to 2. One change per held frame would make 60 changes
  // and end on 0 again.
  EXPECT_EQ(rig.career->detail, 2);
  EXPECT_EQ(gMenuSoundPlays[SlotMenuClick], 2);
}

TEST(GameMusic, OnTwiceRestartsOneSampleOffWhenOffAnswersOne) {
  MenuRig rig;
  // gGameMusic is global and outlives a test, so the music is switched off first to start from a
  // known state.
  SetGameMusic(0);
  EXPECT_EQ(gGameMusic, nullptr);
  EXPECT_EQ(SetGameMusic(0), 1);
  EXPECT_EQ(gGameMusic, nullptr);
  const int first = SetGameMusic(1);
  SoundSample* one = gGameMusic;
  ASSERT_NE(one, nullptr);
  // The voice is looked at only when the switch answered nonzero, so the test does not depend on
  // the music being able to start.
  if (first) {
    EXPECT_EQ(gGameMusic->voice->loop, 1);
    EXPECT_FLOAT_EQ(gGameMusic->voice->volume, 0.5f);
    EXPECT_EQ(gGameMusic->IsPlaying(), 1);
  }
  EXPECT_EQ(SetGameMusic(1), first);
  ASSERT_NE(gGameMusic, nullptr);
  EXPECT_EQ(SetGameMusic(0), 1);
  EXPECT_EQ(gGameMusic, nullptr);
  // With no such folder the sample cannot load and the answer is 0. The next rig's constructor
  // sets the data folder again.
  SetDataFolder("/nonexistent");
  EXPECT_EQ(SetGameMusic(1), 0);
  // The sample that did not load stays until the next switch.
  EXPECT_NE(gGameMusic, nullptr);
  EXPECT_EQ(SetGameMusic(0), 1);
  EXPECT_EQ(gGameMusic, nullptr);
  EXPECT_EQ(SetSlot8Loop(0), 1);
}

// The third text is succeeded over attempted, the fifth total over succeeded: 15000 / 6 is 2500.
// Where the divisor is 0 they show zero. Cash of 22000.25 is an exact half, which goes to the even
// digit: 22000.2.
TEST(Statistics, FiguresAsTheScreenShowsThem) {
  MenuRig rig;
  const struct {
    int attempted, succeeded;
    float largest, total, cash;
    const char* texts[6];
  } rows[] = {
      {0, 0, 0, 0, 0, {"0", "0", "0.0%", "0", "0", "0.0"}},
      {3, 1, 1250.4f, 1250.4f, 1250.4f, {"3", "1", "33.3%", "1250", "1250", "1250.4"}},
      {8, 6, 4000, 15000, 22000.25f, {"8", "6", "75.0%", "4000", "2500", "22000.2"}},
      {5, 0, 0, 0, -20, {"5", "0", "0.0%", "0", "0", "-20.0"}},
  };
  for (const auto& row : rows) {
    rig.career->stealsAttempted = row.attempted;
    rig.career->stealsSucceeded = row.succeeded;
    rig.career->largestHeist = row.largest;
    rig.career->totalPayout = row.total;
    rig.career->cash = row.cash;
    const CareerFigures f = FormatCareerFigures(*rig.career);
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(f.text[i], row.texts[i]) << row.attempted << " " << i;
  }
}

TEST(Statistics, TheForwardIconOrTheIdleMinuteGoToCitySelection) {
  {
    MenuRig rig;
    StatisticsScreen screen;
    // No onFrame is set, so nothing is pressed and the screen has to leave by its own time-out.
    rig.device.stepMs = 50;
    EXPECT_EQ(rig.RunScreen(screen, rig.techno.get()), ScreenCitySelect);
    EXPECT_EQ(screen.leaveStartMs, 50 + 62050);
  }
  {
    MenuRig rig;
    StatisticsScreen screen;
    rig.device.onFrame = [&](int frame) {
      MenuSprite* s = screen.sprites[0];
      if (frame == 100 && s && s->hotLeft >= 0) {
        gMouseX = int((s->hotLeft + s->hotRight) / 2);
        gMouseY = int((s->hotTop + s->hotBottom) / 2);
      }
      // The button stays down from frame 100 to the end, so a click taken again on a later held
      // frame would show in the count below.
      gMouseButtons = frame >= 100;
    };
    EXPECT_EQ(rig.RunScreen(screen, rig.techno.get()), ScreenCitySelect);
    // One click, held through the whole fade.
    EXPECT_EQ(gMenuSoundPlays[SlotMenuClick], 1);
    EXPECT_EQ(gMenuSoundPlays[SlotMenuLeave], 1);
    gMouseButtons = 0;
  }
}

TEST(Difficulty, AChoiceSetsTheCareersDifficultyAndGoesToCarSelection) {
  for (int i = 0; i < DifficultyScreen::kChoiceCount; ++i) {
    MenuRig rig;
    // -1 is none of the choices, so the check for choice 0 proves that the screen stored it.
    rig.career->difficulty = -1;
    DifficultyScreen screen;
    rig.device.onFrame = [&](int frame) {
      MenuSprite* s = screen.sprites[size_t(DifficultyScreen::kFirstChoice + i)];
      if (frame == 150 && s && s->hotLeft >= 0) {
        gMouseX = int(s->hotLeft + 40);
        gMouseY = int((s->hotTop + s->hotBottom) / 2);
      }
      gMouseButtons = frame >= 150;
    };
    EXPECT_EQ(rig.RunScreen(screen, rig.techno.get()), ScreenCarSelect) << i;
    EXPECT_EQ(rig.career->difficulty, i);
    EXPECT_EQ(gMenuSoundPlays[SlotMenuClick], 1) << i;
    gMouseButtons = 0;
  }
}

}  // namespace
