// The menu frame: two backgrounds that always differ, the status line with
// its right-aligned cash, the backdrop's six pairs, the time-outs (never at
// exactly the limit), Esc on the first frame, the leave sound, and the
// title, main menu and credits screens' keys, buttons and time-outs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/texture.h"
#include "frontend/credits_screen.h"
#include "frontend/main_menu_screen.h"
#include "frontend/menu_frame.h"
#include "frontend/menu_pictures.h"
#include "frontend/menu_screen.h"
#include "frontend/title_screen.h"
#include "menu/menu_helpers.h"
#include "menu/menu_sprite.h"
#include "menu/screen_id.h"
#include "race/sound_list.h"
#include "tests/frontend/menu_rig.h"

namespace {

// Picks both backgrounds under 400 seeds, so a collision that only some random states produce has
// many chances to show. The index globals are checked beside the returned paths because the two
// must name the same picture.
TEST(MenuBackgrounds, TheTwoOfAScreenAreAlwaysDifferentPictures) {
  for (int seed = 0; seed < 400; ++seed) {
    gRandomSeed = seed * 7919;
    const std::string first = PickBackground();
    const std::string second = PickSecondBackground();
    ASSERT_NE(first, second) << seed;
    ASSERT_NE(gBackgroundIndex, gSecondBackgroundIndex);
    ASSERT_EQ(first, gBackgroundPaths[gBackgroundIndex]);
    ASSERT_EQ(second, gBackgroundPaths[gSecondBackgroundIndex]);
  }
  // The table counts from 0 but the picture files from 1, so index 0 is bg01 and index 7 is bg08.
  EXPECT_STREQ(gBackgroundPaths[0], "zd.dat/bg/bg01.jpg");
  EXPECT_STREQ(gBackgroundPaths[7], "zd.dat/bg/bg08.jpg");
}

// The x of every glyph the status line drew, in order.
std::vector<float> GlyphXs(const std::vector<DeviceCall>& calls) {
  std::vector<float> xs;
  // One entry per sprite call that carries vertices, in drawing order. Callers index into this
  // list by counting glyphs, so the order has to be kept.
  for (const DeviceCall& c : calls)
    if (c.op == "DrawSprite" && !c.vertices.empty()) xs.push_back(c.vertices[0].position.x);
  return xs;
}

// Predicts how many sprites a text costs: spaces and glyphs without width draw nothing. The bytes
// are read as unsigned because codes above 127 would otherwise become negative indices into the
// glyph table.
int GlyphCount(BitmapFont* font, const char* text) {
  int n = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    n += *p != ' ' && font->glyphs[*p].width > 0;
  return n;
}

// The label, cash, day and diary share one list of sprites. The label comes first, so the entry at
// index `money` is the first character of the cash, and its x shows where the right-aligned text
// begins.
TEST(MenuStatusLine, TheCashEndsAtX210WhateverItsLengthAndTheDiaryIsText) {
  MenuRig rig;
  struct Row {
    float cash;
    const char* text;
  } rows[] = {{0.0f, "0.0 Cr"}, {12.5f, "12.5 Cr"}, {123456.7f, "123456.7 Cr"}, {-50.0f, "-50.0 Cr"}};
  for (const Row& row : rows) {
    rig.career->cash = row.cash;
    // The percent signs are the point of this text. Used as a format string it would take
    // arguments nobody passed, and %n would even write through one; the glyph total below shows
    // that each sign reaches the screen.
    std::strcpy(rig.career->crimeDiary, "Heist 100%s%n%d done");
    rig.device.ClearLog();
    DrawStatusLine(&rig.device);
    const std::vector<float> xs = GlyphXs(rig.device.calls);
    BitmapFont* f = rig.debug.get();
    const int money = GlyphCount(f, "Your Money:");
    // Guards the index below: without at least one glyph after the label, xs[money] would read
    // past the end.
    ASSERT_GT(int(xs.size()), money);
    // The start is 210 minus the text's width, cut to a whole pixel, so a longer amount begins
    // further left while its end stays put to within a pixel.
    EXPECT_FLOAT_EQ(xs[size_t(money)], float(int(210.0f - f->TextWidth(row.text)))) << row.text;
    EXPECT_EQ(RightAlignedX(f, 210, row.text), int(210.0f - f->TextWidth(row.text)));
    char day[32];
    std::snprintf(day, sizeof day, "Day %d", int(rig.career->day));
    // Every character of the diary is drawn as it stands.
    const int expected = money + GlyphCount(f, row.text) + GlyphCount(f, day) + GlyphCount(f, rig.career->crimeDiary);
    EXPECT_EQ(int(xs.size()), expected) << row.text;
  }
  // Without a career there is no cash, day or diary to show, and even the fixed label must be left
  // out.
  gCareerState = nullptr;
  rig.device.ClearLog();
  DrawStatusLine(&rig.device);
  EXPECT_EQ(rig.device.Count("DrawSprite"), 0);
}

TEST(MenuBackdrop, SixPairsOfCopiesEachPairAtATimeOneStepOnInSinglePrecision) {
  MenuRig rig;
  LoadHotwiredBackdrop(&rig.device);
  ASSERT_NE(gHotwiredImage, nullptr);
  ASSERT_EQ(gHotwiredImage->invalid, 0);
  EXPECT_EQ(gHotwiredImage->material->srcBlend, 1);
  EXPECT_EQ(gHotwiredImage->material->dstBlend, 1);
  // Drops whatever loading logged, so the count of 12 below covers the drawing alone.
  rig.device.ClearLog();
  const float t0 = 1234.5f, brightness = 0.8f;
  DrawHotwiredBackdrop(&rig.device, nullptr, t0, brightness);
  std::vector<const DeviceCall*> quads = rig.device.All("DrawPolygon");
  ASSERT_EQ(quads.size(), 12u);
  float t = t0;
  const float side = float(gHotwiredImage->texture->width);
  for (int pair = 0; pair < 6; ++pair) {
    // The scale swings between 0.2 and 1.0 (0.6 plus or minus 0.4). It sets both the size of the
    // quad and the offset of its corner, so an error here shows in the centre too.
    const float s = 0.6f + 0.4f * float(std::sin(0.008 * t + 4.1));
    // The corner is cut to whole pixels before half the side is added. Rounding the centre instead
    // would miss the 0.05 tolerance.
    const int x = int(40.0f * float(std::sin(0.015 * t)) - 104.0f * s);
    const int y = int(40.0f * float(std::sin(0.011 * t)) - 104.0f * s);
    for (int copy = 0; copy < 2; ++copy) {
      const DeviceCall* q = quads[size_t(pair * 2 + copy)];
      // Averaging the four corners gives the centre whatever order the vertices are in.
      float cx = 0, cy = 0;
      for (const RenderVertex& v : q->vertices) {
        cx += v.position.x / 4;
        cy += v.position.y / 4;
      }
      EXPECT_NEAR(cx, float(x) + side * s / 2, 0.05f) << pair;
      EXPECT_NEAR(cy, float(y) + side * s / 2, 0.05f) << pair;
      // The red channel runs from 0.2 to 0.8 before the brightness is applied, so from 0.16 to
      // 0.64 at the 0.8 used here.
      EXPECT_NEAR(q->vertices[0].r, (0.5f + 0.3f * float(std::sin(double(0.017f) * t + double(1.1f)))) * brightness, 1e-4f);
    }
    // Both copies of a pair share one time; it moves on only between pairs. The sum must stay a
    // float, as the sines depend on its rounding.
    t = t + kBackdropTimeStep;
  }
  // The step in single precision: from the third pair on the time is not
  // the exact sum.
  float single = t0;
  // From 1234.5 the first two sums are exact: 1001229.8125 and 2001225.125. The third would be
  // 3001220.4375, but floats of that size lie 0.25 apart, so it becomes 3001220.5. Summing in
  // double would lose this difference and shift the later pairs.
  for (int i = 0; i < 3; ++i) single = single + kBackdropTimeStep;
  EXPECT_NE(double(single), double(t0) + 3.0 * 999995.3125);
  FreeHotwiredBackdrop(&rig.device);
  EXPECT_EQ(gHotwiredImage, nullptr);
}

// A menu screen with the title picture and the rules under test.
class RulesScreen : public MenuScreen {
 public:
  explicit RulesScreen(const Rules& r) : MenuScreen(r, {{kTitlePicturePath, kTitlePictureFailed}}) {}
  // Keeps the effect in backdropEffect_, which DrawPictures hands on with the title picture, so
  // composing has to come before the first drawing.
  void Compose(BitmapFont*, BitmapFont* font2) override {
    TextEffect* e = AddEffect(font2);
    QueueMenuText(e, font2, 100, 100, 100, 1.0f, "Rules");
    StartSpriteFlight(100, 0.5f, Picture(0), 10, 10);
    backdropEffect_ = e;
    ++composed;
  }
  void DrawPictures(RenderDevice* device) override { DrawTitlePicture(device, Picture(0), backdropEffect_, true); }
  int composed = 0;
};

struct TimeoutRow {
  const char* name;
  int timeoutMs;
  // True counts the limit from the last mouse movement, false from the start of the screen.
  bool idle;
  int stepMs;
  int moveAtFrame;  // the mouse moves after this frame; 0: never
  // The time of the first frame strictly past the limit. 62000 is a multiple of both 20 and 31, so
  // a frame lands exactly on it and must not trigger; the next one, at 62020 or 62031, does.
  int expectedLeaveMs;
};

TEST(MenuTimeOuts, TriggerOnlyPastTheLimitNeverAtIt) {
  const TimeoutRow rows[] = {
      {"62000 from the start, 20 ms frames", 62000, false, 20, 0, 62020},
      {"62000 from the start, 31 ms frames land on 62000", 62000, false, 31, 0, 62031},
      {"12000 from the start", 12000, false, 20, 0, 12020},
      // The first two frames restart the idle clock: there is no sample
      // before the first.
      {"idle 62000, untouched", 62000, true, 20, 0, 20 + 62020},
      // Moved after frame 500: the idle clock restarts two frames later.
      {"idle 62000, moved at 10 s", 62000, true, 20, 500, 20 * 501 + 62020},
      {"from the start, moving changes nothing", 12000, false, 20, 100, 12020},
  };
  for (const TimeoutRow& row : rows) {
    MenuRig rig;
    rig.device.stepMs = row.stepMs;
    MenuScreen::Rules r;
    r.timeoutMs = row.timeoutMs;
    r.idleTimeout = row.idle;
    // A value unlike the real results in these tests, which shows that the time-out hands back the
    // rule's default unchanged.
    r.defaultResult = 77;
    RulesScreen screen(r);
    rig.device.onFrame = [&](int frame) {
      if (frame == row.moveAtFrame) gMouseX += 5;
    };
    EXPECT_EQ(rig.RunScreen(screen, rig.small.get()), 77) << row.name;
    EXPECT_EQ(screen.leaveStartMs, row.expectedLeaveMs) << row.name;
    EXPECT_EQ(gMenuSoundPlays[SlotMenuLeave], 1) << row.name;
  }
}

TEST(MenuEsc, OnTheFirstFrameLeavesAtOnceWithTheDefaultAndNoSound) {
  MenuRig rig;
  MenuScreen::Rules r;
  r.timeoutMs = 62000;
  r.defaultResult = 2;
  RulesScreen screen(r);
  // Set before the run, so the very first frame already finds Esc down.
  gKeyDownTable[1] = 1;
  EXPECT_EQ(rig.RunScreen(screen, rig.small.get()), 2);
  EXPECT_EQ(screen.lastFrames, 1);
  // Still -1: Esc ends the screen without starting the leave that a time-out or a button starts.
  EXPECT_EQ(screen.leaveStartMs, -1);
  EXPECT_EQ(gMenuSoundPlays[SlotMenuLeave], 0);
}

TEST(MenuEsc, LaterLetsTheBackgroundsFadeWithoutFlyOutOrSound) {
  MenuRig rig;
  MenuScreen::Rules r;
  r.timeoutMs = 62000;
  r.defaultResult = 2;
  RulesScreen screen(r);
  // Frame 100 is 2 seconds in. The two fades need 500 ms each, one after the other, so both are
  // complete by then and the full 50 frames of fading out can be counted.
  rig.device.onFrame = [&](int frame) { gKeyDownTable[1] = frame >= 100; };
  EXPECT_EQ(rig.RunScreen(screen, rig.small.get()), 2);
  // Both fades at 1 run down at 0.002 per ms: 1000 ms of 20 ms frames.
  EXPECT_NEAR(screen.lastFrames, 100 + 50, 2);
  EXPECT_EQ(gMenuSoundPlays[SlotMenuLeave], 0);
}

TEST(MenuScreens, NotReadyWithoutTheirTitlePictureOrADevice) {
  MenuRig rig;
  TitleScreen title;
  title.Enter(&rig.device);
  EXPECT_EQ(title.Run(nullptr, rig.small.get(), rig.small.get(), &rig.keyboard), ScreenQuit);
  delete title.sprites[0];
  // Run has to find an empty slot here, and Leave must not meet a pointer to the deleted sprite.
  title.sprites[0] = nullptr;
  EXPECT_EQ(title.Run(&rig.device, rig.small.get(), rig.small.get(), &rig.keyboard), ScreenQuit);
  title.Leave(&rig.device);
  // Leave after a half-made Enter copes with the missing pictures.
  title.Leave(&rig.device);
}

struct KeyRow {
  const char* name;
  int key;      // scan code held from frame 50 on, or 0
  int buttons;  // mouse buttons from frame 50 on
  int expected;
  // One 20 ms frame less than the leave time the test expects: 980 stands for 1000, and 12000 for
  // 12020.
  int leaveMs;  // -1: Esc-like, no trigger
};

TEST(TitleScreen, EscSpaceOrAClickGoToTheMainMenuAndTwelveSecondsToTheIntros) {
  const KeyRow rows[] = {
      {"Esc", 1, 0, ScreenMainMenuFromTitle, 50 * 20 - 20},
      {"Space", 57, 0, ScreenMainMenuFromTitle, 50 * 20 - 20},
      {"left button", 0, 1, ScreenMainMenuFromTitle, 50 * 20 - 20},
      {"right button", 0, 2, ScreenMainMenuFromTitle, 50 * 20 - 20},
      {"untouched", 0, 0, ScreenPublisherLogo, 12000},
  };
  for (const KeyRow& row : rows) {
    MenuRig rig;
    TitleScreen title;
    rig.device.onFrame = [&](int frame) {
      if (frame == 50) {
        // Set once and left down, so the key counts as held from here on. Scan code 0 in a row
        // means no key.
        if (row.key) gKeyDownTable[row.key] = 1;
        gMouseButtons = row.buttons;
      }
    };
    EXPECT_EQ(rig.RunScreen(title, rig.small.get()), row.expected) << row.name;
    // The frame after the 50th sees the key: it starts at 49 x 20 ms.
    EXPECT_EQ(title.leaveStartMs, row.leaveMs + 20) << row.name;
    // Unlike the screens where Esc skips the leave, the title plays the sound for Esc as well as
    // for Space, a click or the time-out.
    EXPECT_EQ(gMenuSoundPlays[SlotMenuLeave], 1) << row.name;
    // The key table is global, so a Space left down would reach the next row's screen.
    gKeyDownTable[57] = 0;
  }
}

// Runs the screen; from frame `at` the mouse rests on the middle of the
// picture's hot-spot, pressed.
int PressPicture(MenuRig& rig, MenuScreen& screen, int picture, int at = 200) {
  // `picture` and `at` are copied because the callback stays in the rig after this function
  // returns.
  rig.device.onFrame = [&, picture, at](int frame) {
    if (frame < at) return;
    MenuSprite* s = screen.sprites[size_t(picture)];
    // A negative hotLeft means there is no hot-spot to aim at yet, so the frame passes without a
    // press.
    if (!s || s->hotLeft < 0) return;
    // The aim is taken on this one frame only, so `at` must be late enough for the picture to have
    // its hot-spot: 200 is 4 seconds in at 20 ms a frame, 150 is 3.
    if (frame == at) {
      gMouseX = int(s->hotLeft + 24);
      gMouseY = int((s->hotTop + s->hotBottom) / 2);
    }
    gMouseButtons = 1;
  };
  const int result = rig.RunScreen(screen, rig.large.get());
  // The button state is global too; left pressed, it would act on the next screen run.
  gMouseButtons = 0;
  return result;
}

TEST(MainMenu, TheFourButtonsExitEscAndTheIdleTimeOut) {
  // In the order of the sprites from kFirstButton on, as the loop index serves both. Each button
  // gets a fresh rig and menu, since a press ends the screen.
  const int buttons[4] = {ScreenJoyride, ScreenMostWanted, ScreenCredits, ScreenOptions};
  for (int i = 0; i < 4; ++i) {
    MenuRig rig;
    MainMenuScreen menu;
    EXPECT_EQ(PressPicture(rig, menu, MainMenuScreen::kFirstButton + i), buttons[i]) << i;
  }
  {
    MenuRig rig;
    MainMenuScreen menu;
    EXPECT_EQ(PressPicture(rig, menu, MainMenuScreen::kExitIcon), ScreenQuit);
  }
  {
    MenuRig rig;
    MainMenuScreen menu;
    rig.device.onFrame = [](int frame) { gKeyDownTable[1] = frame >= 30; };
    EXPECT_EQ(rig.RunScreen(menu, rig.large.get()), ScreenQuit);
  }
  {
    MenuRig rig;
    MainMenuScreen menu;
    rig.device.stepMs = 40;
    EXPECT_EQ(rig.RunScreen(menu, rig.large.get()), ScreenCredits);
    // The idle clock restarts on the first frame, at 40 ms. 120000 is exactly 3000 frames of 40
    // ms, so the limit is first passed one frame later, at 120040.
    EXPECT_EQ(menu.leaveStartMs, 40 + 120040);
  }
}

TEST(Credits, EndAfter62SecondsAndEscReturnsToTheMenuWithoutTheLeaveSound) {
  {
    MenuRig rig;
    CreditsScreen credits;
    rig.device.stepMs = 40;
    EXPECT_EQ(rig.RunScreen(credits, rig.techno.get()), ScreenMainMenu);
    // Counted from the start, with no extra first frame as in the idle case: 62000 is 1550 frames
    // of 40 ms, and the next frame leaves.
    EXPECT_EQ(credits.leaveStartMs, 62040);
    EXPECT_EQ(gMenuSoundPlays[SlotMenuLeave], 1);
  }
  {
    MenuRig rig;
    CreditsScreen credits;
    rig.device.onFrame = [](int frame) { gKeyDownTable[1] = frame >= 100; };
    EXPECT_EQ(rig.RunScreen(credits, rig.techno.get()), ScreenMainMenu);
    EXPECT_EQ(credits.leaveStartMs, -1);
    EXPECT_EQ(gMenuSoundPlays[SlotMenuLeave], 0);
  }
  {
    MenuRig rig;
    CreditsScreen credits;
    // The Back icon and Esc lead to the same screen, but the icon is pressed through its hot-spot,
    // from frame 150 on.
    EXPECT_EQ(PressPicture(rig, credits, CreditsScreen::kBackIcon, 150), ScreenMainMenu);
  }
  {
    MenuRig rig;
    CreditsScreen credits;
    EXPECT_EQ(PressPicture(rig, credits, CreditsScreen::kExitIcon, 150), ScreenQuit);
  }
}

}  // namespace
