// The message panel on the recording device with the demo fonts and icons:
// pages built once per state, the success page's payout and time-up, hits,
// the name entry and the reset.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "media/data_path.h"
#include "media/input.h"
#include "menu/bitmap_font.h"
#include "menu/font_set.h"
#include "menu/menu_sprite.h"
#include "menu/text_effect.h"
#include "race/career.h"
#include "race/message_panel.h"
#include "race/payout.h"
#include "engine/timer.h"
#include "race/race_clock.h"
#include "tests/support/recording_device.h"
#include "tests/support/virtual_clock.h"

namespace {

class MessagePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDataFolder(KR_BIN_DIR);
    install = std::make_unique<VirtualClock::Install>(clock);
    career = std::make_unique<CareerState>(nullptr);
    career->MakeNewCareer();
    career->city = 0;
    career->notInitialised = 1;  // never written
    gCareerState = career.get();
    font = std::make_unique<BitmapFont>(kSmallMenuFont.path, kSmallMenuFont.chars, kSmallMenuFont.spaceWidth,
                                        kSmallMenuFont.spacing);
    text = std::make_unique<TextEffect>(512);
    for (int i = 0; i < 5; ++i) {
      std::string path = "vk.dat/ingame/icon" + std::to_string(i + 1) + ".tga";
      icons[i] = new MenuSprite(path.c_str());
      icons[i]->duration = 20000;
    }
    result.Reset();
    result.carValue = 1250;
    ResetMessagePanel(&device, nullptr, text.get(), icons, font.get());
    GetMessagePanelState().lastState = -1;
  }
  void TearDown() override {
    for (MenuSprite*& s : icons) {
      delete s;
      s = nullptr;
    }
    gCareerState = nullptr;
    SetDataFolder(std::string());
  }
  int Frame(int state, int ms = 20) {
    clock.AdvanceMs(uint64_t(ms));
    animation += float(ms) * 0.07f;
    int s = state;
    return RunMessagePanel(&device, nullptr, text.get(), icons, font.get(), animation, &mouse, &s, nullptr,
                           font.get(), nullptr, &result);
  }

  VirtualClock clock;
  std::unique_ptr<VirtualClock::Install> install;
  RecordingDevice device;
  std::unique_ptr<CareerState> career;
  std::unique_ptr<BitmapFont> font;
  std::unique_ptr<TextEffect> text;
  MenuSprite* icons[5] = {};
  Mouse mouse;
  RaceResult result;
  float animation = 0;
};

TEST_F(MessagePanelTest, TheDemoIconsAndFontLoad) {
  EXPECT_FALSE(font->IsInvalid());
  for (MenuSprite* s : icons) EXPECT_FALSE(s->invalid);
}

TEST_F(MessagePanelTest, SuccessPagePaysOnceAndEndsAfter31150) {
  SetRaceTime(2, 3, 40);
  EXPECT_EQ(Frame(2), 0);
  EXPECT_FLOAT_EQ(career->cash, 2800.0f);
  EXPECT_EQ(career->stealsSucceeded, 1);
  EXPECT_EQ(career->unlockFlags, 0x20000u);
  EXPECT_STREQ(career->crimeDiary, "Crime Diary: Successful heist in Aberdeen");
  EXPECT_FLOAT_EQ(result.multiplier, 2.0f);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Frame(2), 0);  // the page is built once
  EXPECT_FLOAT_EQ(career->cash, 2800.0f);
  EXPECT_EQ(IsPanelTimeUp(), 0);
  // Clicking anywhere on the success page gives nothing.
  gMouseX = 200, gMouseY = 100, gMouseButtons = 1;
  EXPECT_EQ(Frame(2), 0);
  gMouseButtons = 0;
  int page = GetMessagePanelState().pageStart;
  EXPECT_EQ(GetMessagePanelState().pageEnd, page + 31150);
  clock.AdvanceMs(uint64_t(page + 31150 - int(gTimer.ElapsedMs())));
  Frame(2, 0);
  EXPECT_EQ(IsPanelTimeUp(), 0);  // at the end time, not past it
  Frame(2, 1);
  EXPECT_EQ(IsPanelTimeUp(), 1);
}

TEST_F(MessagePanelTest, AButtonCanBeHitOnlyOnceDrawn) {
  // The pause page: the first button flies in after 150 ms.
  gMouseX = 300, gMouseY = 1, gMouseButtons = 1;
  EXPECT_EQ(Frame(1), 0);
  EXPECT_EQ(Frame(1), 0);
  gMouseButtons = 0;
  int code = 0;
  for (int i = 0; i < 200 && !code; ++i) {
    Frame(1);
    MenuSprite* s = icons[3];
    if (s->hotLeft >= 0 && s->progress >= 1.0f) {
      gMouseX = int((s->hotLeft + s->hotRight) / 2);
      gMouseY = int((s->hotTop + s->hotBottom) / 2);
      gMouseButtons = 1;
      code = Frame(1);
      gMouseButtons = 0;
    }
  }
  EXPECT_EQ(code, 103);
  // Exit on the pause page writes the aborted diary line.
  code = 0;
  for (int i = 0; i < 200 && !code; ++i) {
    Frame(1);
    MenuSprite* s = icons[0];
    if (s->hotLeft >= 0 && s->progress >= 1.0f) {
      // The row reaches far to the right of the icon.
      gMouseX = int(s->hotRight) - 5;
      gMouseY = int((s->hotTop + s->hotBottom) / 2);
      gMouseButtons = 1;
      code = Frame(1);
      gMouseButtons = 0;
    }
  }
  EXPECT_EQ(code, 100);
  EXPECT_STREQ(career->crimeDiary, "Crime Diary: Aborted heist in Aberdeen");
}

TEST_F(MessagePanelTest, AbandonedWritesItsDiaryLine) {
  Frame(4);
  EXPECT_STREQ(career->crimeDiary, "Crime Diary: Abandoned heist in Aberdeen");
}

TEST_F(MessagePanelTest, NameEntryCopiesTheTypedNameIntoTheCareer) {
  std::strcpy(career->playerName, "N.N.");
  Frame(6);
  for (const char* c = "ABCDEFGHIJKLMNOP"; *c; ++c) OnNameEntryKey(0x10, *c);
  Frame(6);
  EXPECT_STREQ(career->playerName, "ABCDEFGHIJKLMN");
  for (int i = 0; i < 20; ++i) OnNameEntryKey(14, 8);
  Frame(6);
  EXPECT_STREQ(career->playerName, "");
  for (const char* c = "Kes"; *c; ++c) OnNameEntryKey(0x10, *c);
  Frame(6, 3100);  // the name and its cursor show after 3 s
  EXPECT_STREQ(career->playerName, "Kes");
}

TEST_F(MessagePanelTest, NoCareerBuildsNothing) {
  gCareerState = nullptr;
  EXPECT_EQ(Frame(2), 0);
  gCareerState = career.get();
  Frame(2);
  EXPECT_FLOAT_EQ(career->cash, 2800.0f);  // built in the next frame that finds one
}

}  // namespace
