// City and car selection on the demo data: the open cities of a new career,
// the hover texts, the unlock words, clicks on open and locked cities, the
// first car-select frame, paging, prices, buying, Continue, the typed-
// character hook and one screenshot per press.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/car_info.h"
#include "frontend/car_select_screen.h"
#include "frontend/car_showroom.h"
#include "frontend/city_info.h"
#include "frontend/city_select_screen.h"
#include "frontend/select_shared.h"
#include "menu/menu_sprite.h"
#include "menu/screen_id.h"
#include "race/sound_list.h"
#include "tests/frontend/menu_rig.h"

namespace {

// Sends a press and a release for each character. One scan code serves for all of them, because
// the hook takes the character from its second argument; the 0x80 bit marks the release, which
// must not add the character a second time.
void Type(const char* text) {
  for (const char* c = text; *c; ++c) {
    TypedCharHook(0x1E, *c);
    TypedCharHook(0x1E | 0x80, *c);
  }
}

// The buffer starts full with a 14-letter filler, and each accepted character pushes out the
// oldest: "abc" drops "tes" and leaves "tingtestingabc". ResetTypedChars comes first because the
// buffer is global.
TEST(TypedChars, PrintableKeyPressesOnlyTheLastFourteenKept) {
  ResetTypedChars();
  EXPECT_STREQ(gTypedChars, "testingtesting");
  Type("abc");
  EXPECT_STREQ(gTypedChars, "tingtestingabc");
  TypedCharHook(0x9E, 'x');  // a release
  // Codes 13, 27 and 200 are refused here, while 32 and 127 below are kept.
  TypedCharHook(0x1C, '\r');
  TypedCharHook(0x01, 27);
  TypedCharHook(0x1E, 200);
  EXPECT_STREQ(gTypedChars, "tingtestingabc");
  TypedCharHook(0x39, ' ');
  TypedCharHook(0x1E, 127);
  EXPECT_STREQ(gTypedChars, "ngtestingabc \x7F");
  // Fourteen characters replace the whole buffer, so nothing typed earlier can spoil the match.
  // The capitals show that case does not matter, since the word itself is all lower case.
  Type("HotWireThemAll");
  EXPECT_TRUE(TypedWordIs(kCarUnlockWord));
  EXPECT_FALSE(TypedWordIs(kCityUnlockWord));
}

// The words must be as long as the typed buffer to match it. A word equal to the filler would
// match before a key was pressed, and two equal words would make one entry open both cars and
// cities.
TEST(UnlockWords, FourteenLowerCaseLettersNeitherTheFiller) {
  for (const char* word : {kCarUnlockWord, kCityUnlockWord}) {
    EXPECT_EQ(std::strlen(word), 14u) << word;
    for (const char* c = word; *c; ++c) EXPECT_TRUE(*c >= 'a' && *c <= 'z') << word;
    EXPECT_STRNE(word, "testingtesting");
  }
  EXPECT_STRNE(kCarUnlockWord, kCityUnlockWord);
}

// The rows include both sides of each change in police presence: cities 3 and 4 for Light to
// Medium, 7 and 8 for Medium to Heavy. Distances are held in kilometres and turned into miles with
// one decimal.
TEST(CityInfo, TheDataSheetsFigures) {
  const struct {
    int city;
    const char* miles;
    const char* police;
  } rows[] = {{0, "3.4", "Light"},   {1, "4.0", "Light"},   {3, "4.9", "Light"},   {4, "5.9", "Medium"},
              {7, "8.8", "Medium"}, {8, "9.5", "Heavy"},   {9, "11.4", "Heavy"}};
  for (const auto& row : rows) {
    char miles[16];
    std::snprintf(miles, sizeof miles, "%.1f", double(gTrackInfoTable[row.city].distance * kMilesPerKm));
    EXPECT_STREQ(miles, row.miles) << row.city;
    EXPECT_STREQ(PolicePresence(row.city), row.police) << row.city;
  }
  EXPECT_STREQ(DifficultyLine(2), "This track is for expert players.");
  EXPECT_STREQ(NarrowSpotsLine(1), "and has some narrow spots.");
  // A level past the last one gives an empty line.
  EXPECT_STREQ(DifficultyLine(3), "");
}

// Runs city selection; the mouse rests on city `hover` from frame 150,
// pressed from frame `pressAt` (0: never); Esc from frame `escAt`.
struct CityRun {
  // What is left of the screen's state once Leave has run, copied so that a test can check it.
  int result;
  std::vector<std::string> sheet;
  uint32_t open;
};
CityRun RunCities(MenuRig& rig, CitySelectScreen& screen, int hover, int pressAt, int escAt,
                  const char* typed = nullptr) {
  // onFrame stays set after this function returns, so the parameters are held by value. The screen
  // is held by reference and must outlive any further frame.
  rig.device.onFrame = [&, hover, pressAt, escAt, typed](int frame) {
    if (frame == 100 && typed) Type(typed);
    // A hover of 0 to 9 is a city, 10 the statistics button, and a negative one nothing. The
    // sprite is looked up on each frame, as it may not exist when the run begins.
    MenuSprite* s = hover == 10 ? screen.statisticsButton : hover >= 0 ? screen.cityButtons[hover] : nullptr;
    if (frame == 150 && s && s->hotLeft >= 0) {
      gMouseX = int((s->hotLeft + s->hotRight) / 2);
      gMouseY = int((s->hotTop + s->hotBottom) / 2);
    }
    gMouseButtons = pressAt && frame >= pressAt;
    // Esc is set here but not let go, so it is cleared after the run.
    if (escAt && frame >= escAt) gKeyDownTable[1] = 1;
  };
  CityRun run;
  run.result = rig.RunScreen(screen, rig.techno.get());
  run.sheet = screen.sheet;
  run.open = screen.openCities;
  gMouseButtons = 0;
  gKeyDownTable[1] = 0;
  return run;
}

// City bits start at bit 16, so 0x30000 is cities 0 and 1. The mouse rests on city 0, whose full
// data sheet has seven lines, and Esc at frame 220 ends the run with 0.
TEST(CitySelect, ANewCareerOpensOnlyAberdeenAndHull) {
  MenuRig rig;
  CitySelectScreen screen;
  const CityRun run = RunCities(rig, screen, 0, 0, 220);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.open, 0x30000u);
  ASSERT_EQ(run.sheet.size(), 7u);
  EXPECT_EQ(run.sheet[0], "Aberdeen");
  EXPECT_EQ(run.sheet[1], "Border Distance: 3.4 Miles");
  EXPECT_EQ(run.sheet[2], "Police Presence: Light");
  EXPECT_EQ(run.sheet[3], "This track is suitable for beginners.");
  EXPECT_EQ(run.sheet[4], "It is on the short side");
  EXPECT_EQ(run.sheet[5], "has few tight turns");
  EXPECT_EQ(run.sheet[6], "and has few narrow spots.");
}

// A locked city has a sheet of four lines in place of seven, and the last names the city before
// it: city 2 asks for Hull, which is city 1.
TEST(CitySelect, HoveringALockedCityNamesTheOneBefore) {
  const struct {
    int city;
    const char* last;
  } rows[] = {{2, "in Hull first."}, {5, "in Harwich first."}, {9, "in Ramsgate first."}};
  for (const auto& row : rows) {
    MenuRig rig;
    CitySelectScreen screen;
    const CityRun run = RunCities(rig, screen, row.city, 0, 220);
    ASSERT_EQ(run.sheet.size(), 4u) << row.city;
    EXPECT_EQ(run.sheet[0], kCityNames[row.city]);
    EXPECT_EQ(run.sheet[1], "You can play this track after");
    EXPECT_EQ(run.sheet[2], "you have proved yourself");
    EXPECT_EQ(run.sheet[3], row.last);
  }
  MenuRig rig;
  CitySelectScreen screen;
  const CityRun run = RunCities(rig, screen, 10, 0, 220);
  ASSERT_EQ(run.sheet.size(), 4u);
  EXPECT_EQ(run.sheet[0], "Statistics");
  EXPECT_EQ(run.sheet[3], "ultimate car thief !");
}

// In the runs with escAt 0 the click itself has to end the screen. The locked city needs Esc at
// 250, because a click there leaves the screen open, plays no sound and keeps runMode at 0.
TEST(CitySelect, AClickOnAnOpenCityGoesToCarSelectionALockedOneDoesNothing) {
  {
    MenuRig rig;
    CitySelectScreen screen;
    const CityRun run = RunCities(rig, screen, 1, 160, 0);
    EXPECT_EQ(run.result, ScreenCarSelect);
    EXPECT_EQ(rig.career->city, 1);
    EXPECT_EQ(rig.career->runMode, 1);
    EXPECT_EQ(gMenuSoundPlays[SlotMenuClick], 1);
    EXPECT_EQ(gMenuSoundPlays[SlotMenuLeave], 1);
  }
  {
    MenuRig rig;
    CitySelectScreen screen;
    const CityRun run = RunCities(rig, screen, 4, 160, 250);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(rig.career->runMode, 0);
    EXPECT_EQ(gMenuSoundPlays[SlotMenuClick], 0);
  }
  {
    MenuRig rig;
    // Set before the screen is made, so that it finds city 4 open from the start.
    rig.career->unlockFlags = CityUnlockBit(4);
    CitySelectScreen screen;
    const CityRun run = RunCities(rig, screen, 4, 160, 0);
    EXPECT_EQ(run.result, ScreenCarSelect);
    EXPECT_EQ(rig.career->city, 4);
  }
  {
    MenuRig rig;
    CitySelectScreen screen;
    EXPECT_EQ(RunCities(rig, screen, 10, 160, 0).result, ScreenStatistics);
  }
}

// The word goes in at frame 100 and the mouse reaches city 6 at 150, so the hover already finds it
// open and shows its data sheet, not the lock texts. The mask covers bits 16 to 27, clear of the
// car bits below them, and is checked in the career as well as on the screen.
TEST(CitySelect, TheUnlockWordOpensEveryCityAndPlaysTheCheatSoundOnce) {
  MenuRig rig;
  CitySelectScreen screen;
  const CityRun run = RunCities(rig, screen, 6, 0, 260, kCityUnlockWord);
  EXPECT_EQ(run.open & 0x0FFF0000u, 0x0FFF0000u);
  EXPECT_EQ(rig.career->unlockFlags & 0x0FFF0000u, 0x0FFF0000u);
  EXPECT_EQ(gMenuSoundPlays[SlotCheatAccepted], 1);
  EXPECT_EQ(screen.cheatSounds, 1);
  ASSERT_FALSE(run.sheet.empty());
  EXPECT_EQ(run.sheet[0], "Newhaven");
  EXPECT_EQ(run.sheet[1], "Border Distance: 6.7 Miles");
}

TEST(CitySelect, NotReadyWithoutItsPicturesAndNoCareerGoesToTheTitle) {
  MenuRig rig;
  CitySelectScreen screen;
  // Run is called directly because RunScreen would call Enter first. Before Enter the answer is
  // ScreenQuit; after it, with no career, the answer is 0.
  EXPECT_EQ(screen.Run(&rig.device, rig.techno.get(), rig.small.get(), &rig.keyboard), ScreenQuit);
  screen.Enter(&rig.device);
  gCareerState = nullptr;
  EXPECT_EQ(screen.Run(&rig.device, rig.techno.get(), rig.small.get(), &rig.keyboard), 0);
  // A Run that gives up early must not leave the typed-character hook installed.
  EXPECT_EQ(gCharCallback, nullptr);
  screen.Leave(&rig.device);
}

TEST(CitySelect, OneScreenshotPerPressOfTheKey) {
  MenuRig rig;
  CitySelectScreen screen;
  const std::string snap = (rig.folder / "snap.jpg").string();
  const std::filesystem::path here = std::filesystem::current_path();
  // The screenshot goes to the current folder, so the test moves into the rig's own folder, which
  // is removed with the rig.
  std::filesystem::current_path(rig.folder);
  int grabs = 0;
  rig.device.onFrame = [&](int frame) {
    // Two presses, held for 30 and 5 frames. A grab per held frame would give 35.
    gKeyDownTable[kScreenshotKey] = (frame >= 50 && frame < 80) || (frame >= 90 && frame < 95);
    gKeyDownTable[1] = frame >= 120;
    // The device's log is emptied with each frame, so grabs are added up frame by frame; the count
    // after the run picks up calls made since the last present.
    grabs += rig.device.Count(rig.device.lastFrame, "GrabFrameBuffer");
  };
  rig.RunScreen(screen, rig.techno.get());
  grabs += rig.device.Count("GrabFrameBuffer");
  // Moved back before the rig's destructor deletes the folder.
  std::filesystem::current_path(here);
  EXPECT_EQ(grabs, 2);
  EXPECT_TRUE(std::filesystem::exists(snap));
  gKeyDownTable[kScreenshotKey] = 0;
}

// ---- car selection ----

struct CarRun {
  int result;
  std::vector<std::string> sheet;
  int model, paint, locked, unlockShown;
};

// Presses the named button once per entry of `presses` (a frame number each)
// and Esc from frame escAt.
CarRun RunCars(MenuRig& rig, CarSelectScreen& screen, const std::vector<std::pair<int, MenuSprite**>>& presses,
               int escAt, const char* typed = nullptr, int typeAt = 100) {
  // The list holds addresses of the screen's sprite pointers, read anew on each frame, so it can
  // be written before the sprites exist. It is captured by reference and is good only for this
  // run.
  rig.device.onFrame = [&, escAt, typed, typeAt](int frame) {
    if (typed && frame == typeAt) Type(typed);
    gMouseButtons = 0;
    for (const auto& [at, button] : presses) {
      MenuSprite* s = *button;
      // An entry at 150 rests the mouse on the button at 148 and 149, presses at 150 to 152 and
      // lets go at 153. Entries need at least five frames between them, or their windows overlap
      // and the later one wins.
      if (frame >= at - 2 && frame < at + 3 && s && s->hotLeft >= 0) {
        gMouseX = int((s->hotLeft + s->hotRight) / 2);
        // Aims 10 above the middle: a hot area from 100 to 140 gives 110, not 120.
        gMouseY = int((s->hotTop + s->hotBottom - 20) / 2);
        gMouseButtons = frame >= at;
      }
    }
    if (escAt && frame >= escAt) gKeyDownTable[1] = 1;
  };
  CarRun run;
  run.result = rig.RunScreen(screen, rig.techno.get());
  run.sheet = screen.sheet;
  run.model = screen.model;
  run.paint = screen.paint;
  run.locked = screen.locked;
  run.unlockShown = screen.unlockShown;
  gMouseButtons = 0;
  gKeyDownTable[1] = 0;
  return run;
}

TEST(CarSelect, TheFirstFrameShowsModelOnesDataSheet) {
  MenuRig rig;
  CarSelectScreen screen;
  std::vector<std::string> first;
  int firstPaint = 0;
  rig.device.onFrame = [&](int frame) {
    // The sheet must be filled before the first present, so it is copied at frame 1 and compared
    // after the run.
    if (frame == 1) {
      first = screen.sheet;
      firstPaint = screen.paint;
    }
    gKeyDownTable[1] = frame >= 5;
  };
  EXPECT_EQ(rig.RunScreen(screen, rig.techno.get()), 0);
  const std::vector<std::string> expected = {"Corvalis Stellar",      "Top Speed: 302 Kmh", "Black Market Value: 1250",
                                             "0 to 100 Kmh: 5.2s",    "Cylinders: 8",       "Engine: V8-XL",
                                             "Handling: Average"};
  EXPECT_EQ(first, expected);
  // Either paint may come up, so the test accepts both.
  EXPECT_TRUE(firstPaint == 1 || firstPaint == 2);
  EXPECT_EQ(gMenuSoundPlays[SlotMenuLeave], 0);
}

TEST(CarSelect, PagingBackFromModelOneReachesModelSevenWithTheOtherPaint) {
  MenuRig rig;
  CarSelectScreen screen;
  int paintAtStart = 0;
  const CarRun run = [&] {
    rig.device.onFrame = nullptr;
    return RunCars(rig, screen, {{150, &screen.previousButton}}, 200);
  }();
  paintAtStart = 3 - run.paint;
  EXPECT_EQ(run.model, 7);
  EXPECT_TRUE(paintAtStart == 1 || paintAtStart == 2);
  // A locked model's sheet has three lines with the price last; 40000 is model 7's price.
  ASSERT_EQ(run.sheet.size(), 3u);
  EXPECT_EQ(run.sheet[2], "for 40000 credits");
  // Holding the arrow pages once.
  EXPECT_EQ(gMenuSoundPlays[SlotMenuClick], 1);

  // The second rig resets the sound counts and takes over globals such as gCareerState, so the
  // checks on the first run have to come before it.
  MenuRig rig2;
  CarSelectScreen again;
  // Two presses page from model 1 to 2 to 3, the first model that has a price.
  const CarRun forward = RunCars(rig2, again, {{150, &again.nextButton}, {170, &again.nextButton}}, 200);
  EXPECT_EQ(forward.model, 3);
  EXPECT_EQ(forward.locked, 1);
}

// Cash must be above the price: exactly 6000 does not show the button for model 3, 6000.5 does.
TEST(CarSelect, UnlockShownOnlyWhenThePriceIsBelowTheCash) {
  const struct {
    float cash;
    int shown;
  } rows[] = {{6000.0f, 0}, {5999.0f, 0}, {6000.5f, 1}, {100000.0f, 1}};
  for (const auto& row : rows) {
    MenuRig rig;
    rig.career->cash = row.cash;
    CarSelectScreen screen;
    const CarRun run = RunCars(rig, screen, {{150, &screen.nextButton}, {170, &screen.nextButton}}, 200);
    EXPECT_EQ(run.model, 3) << row.cash;
    EXPECT_EQ(run.locked, 1);
    EXPECT_EQ(run.unlockShown, row.shown) << row.cash;
    ASSERT_EQ(run.sheet.size(), 3u);
    EXPECT_EQ(run.sheet[2], "for 6000 credits");
  }
}

TEST(CarSelect, BuyingTakesThePriceOpensTheModelAndShowsItsSheet) {
  MenuRig rig;
  rig.career->cash = 10000;
  CarSelectScreen screen;
  // Two presses reach model 3 and the third buys it: 10000 less 6000 leaves 4000. Buying stays on
  // the screen, so Esc at 240 ends the run.
  const CarRun run = RunCars(
      rig, screen, {{150, &screen.nextButton}, {170, &screen.nextButton}, {200, &screen.unlockButton}}, 240);
  EXPECT_EQ(run.model, 3);
  EXPECT_EQ(run.locked, 0);
  EXPECT_FLOAT_EQ(rig.career->cash, 4000.0f);
  EXPECT_EQ(rig.career->unlockFlags & 0x04u, 0x04u);
  ASSERT_FALSE(run.sheet.empty());
  EXPECT_EQ(run.sheet[0], "Orla 2K");
  EXPECT_EQ(run.result, 0);
}

TEST(CarSelect, ContinueStoresTheCarAndPaintAndStartsTheRace) {
  MenuRig rig;
  CarSelectScreen screen;
  // Model 2 is free, so Continue works without buying. The paint is not fixed, so the career is
  // compared with what the screen ended on.
  const CarRun run = RunCars(rig, screen, {{150, &screen.nextButton}, {180, &screen.continueButton}}, 0);
  EXPECT_EQ(run.result, ScreenRace);
  EXPECT_EQ(rig.career->chosenCar, 2);
  EXPECT_EQ(rig.career->chosenPaint, run.paint);
  EXPECT_EQ(gMenuSoundPlays[SlotMenuLeave], 1);
}

TEST(CarSelect, BackReturnsToCitySelection) {
  MenuRig rig;
  CarSelectScreen screen;
  EXPECT_EQ(RunCars(rig, screen, {{150, &screen.backButton}}, 0).result, ScreenCitySelect);
}

TEST(CarSelect, TheUnlockWordOpensEveryCarAtOnceAndPlaysTheCheatSoundOnce) {
  MenuRig rig;
  CarSelectScreen screen;
  // The word is typed at frame 200, after the page to model 3 at 170, so the model is locked when
  // shown and opens while still on display.
  const CarRun run = RunCars(rig, screen, {{150, &screen.nextButton}, {170, &screen.nextButton}}, 260,
                             kCarUnlockWord, 200);
  EXPECT_EQ(rig.career->unlockFlags & 0xFFFFu, 0xFFFFu);
  EXPECT_EQ(run.locked, 0);
  EXPECT_EQ(gMenuSoundPlays[SlotCheatAccepted], 1);
  // The lock texts stay until the next page.
  ASSERT_EQ(run.sheet.size(), 3u);
  EXPECT_EQ(run.sheet[0], " L  O  C  K  E  D ");
}

// Models count from 1 and the table from 0. For the models with a price the bit is 1 shifted by
// model - 1: model 3 has 0x04, model 7 has 0x40. Models 1 and 2 are free and have no bit.
TEST(CarSelect, TheModelTablePricesAndDisplays) {
  const struct {
    int model, display1, display2;
    float price;
    uint32_t bit;
  } rows[] = {{1, 3, 6, 0, 0},          {2, 2, 5, 0, 0},          {3, 1, 4, 6000, 0x04},
              {4, 7, 7, 8000, 0x08},    {5, 8, 8, 12000, 0x10},   {6, 9, 9, 25000, 0x20},
              {7, 10, 10, 40000, 0x40}};
  for (const auto& row : rows) {
    const CarSelectModel& m = gCarSelectModels[row.model - 1];
    EXPECT_EQ(m.display[0], row.display1);
    EXPECT_EQ(m.display[1], row.display2);
    EXPECT_FLOAT_EQ(m.price, row.price);
    EXPECT_EQ(m.unlockBit, row.bit);
  }
  EXPECT_STREQ(FormatCarSheet(5).line[2], "0 to 100 Kmh: 11.2s");
  EXPECT_STREQ(FormatCarSheet(7).line[5], "Handling: Difficult");
}

}  // namespace
