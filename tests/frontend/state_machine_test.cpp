/*
 * Steps the screen loop one Turn at a time and checks which screen an id reaches, which font it
 * gets, which texture uploads surround it and what ends the loop. The Loop fixture joins a
 * ScreenLoop to a device that counts frames, services that log their calls and screens that return
 * a fixed id. A test fills slots, sets screenId, calls Turn and reads the records back. What a
 * screen returns becomes the next screenId. The message queue, the close request and the key table
 * are shared by the whole process, so the fixture resets them before each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/null_device.h"
#include "frontend/placeholder_screen.h"
#include "frontend/state_machine.h"
#include "media/input.h"
#include "menu/screen_id.h"
#include "platform/events.h"

namespace {

class RecordingServices : public ScreenLoopServices {
 public:
  // All services write to one list, so a test can check their order relative to each other as well
  // as the calls themselves.
  std::vector<std::string> log;
  int network = 0;
  void ResetTextureStore() override { log.push_back("reset"); }
  void UploadFont(int f) override {
    // Indexed by the font number, so the names must stay in the order of the Font constants and f
    // must be 0 to 3.
    static const char* names[] = {"debug", "small", "large", "techno"};
    log.push_back(names[f]);
  }
  void UploadPointer() override { log.push_back("pointer"); }
  // Not logged, so a test can still expect an empty log after the loop has asked for the network
  // mode.
  int NetworkMode() override { return network; }
  void PlayRaceEnterSound() override { log.push_back("sound26"); }
  void WriteLine(const char* t) override { log.push_back(t); }
};

// A screen that returns a fixed id and counts its calls.
class ScriptedScreen final : public ScreenBase {
 public:
  explicit ScriptedScreen(int next) : next(next) {}
  void Enter(RenderDevice*) override { calls += "E"; }
  int Run(RenderDevice*, BitmapFont* f1, BitmapFont*, Keyboard*) override {
    calls += "R";
    // Only the first font is kept; it is the one the loop picks by screen id.
    font = f1;
    return next;
  }
  void Leave(RenderDevice*) override { calls += "L"; }
  int next;
  std::string calls;
  BitmapFont* font = nullptr;
};

class CountingDevice : public NullRenderDevice {
 public:
  int presents = 0;
  void SetFramePhase(int p) override {
    // Phase 2 is counted as one presented frame; other phases are ignored.
    if (p == 2) ++presents;
  }
};

struct Loop {
  CountingDevice device;
  Keyboard keyboard;
  RecordingServices services;
  // Holds only the screens made by Set, which the destructor deletes. Screens on a test's stack go
  // straight into loop.screens and must not be added here.
  std::vector<ScriptedScreen*> owned;
  ScreenLoop loop;
  BitmapFont* fonts[4];

  Loop() {
    FlushAppMessages();
    SetCloseRequested(false);
    // A key left down by an earlier test could end the loop before its first screen, as the space
    // bar does.
    for (int i = 0; i < 256; ++i) gKeyDownTable[i] = 0;
    loop.device = &device;
    loop.keyboard = &keyboard;
    loop.services = &services;
    loop.keepTrace = true;
    for (int i = 0; i < 4; ++i) {
      fonts[i] = reinterpret_cast<BitmapFont*>(0x1000 + 16 * i);
      loop.fonts[i] = fonts[i];
    }
  }
  ~Loop() {
    for (auto* s : owned) delete s;
    FlushAppMessages();
    SetCloseRequested(false);
  }
  ScriptedScreen* Set(int slot, int next) {
    auto* s = new ScriptedScreen(next);
    owned.push_back(s);
    loop.screens[slot] = s;
    return s;
  }
};

TEST(ScreenLoop, StartsWithTheIntrosWhenNothingIsPressed) {
  Loop t;
  PlaceholderScreen title(ScreenPublisherLogo, 0), pub(ScreenDeveloperLogo, 0), dev(ScreenMainMenuFromTitle, 0);
  t.loop.screens[SlotTitle] = &title;
  t.loop.screens[SlotPublisherLogo] = &pub;
  t.loop.screens[SlotDeveloperLogo] = &dev;
  t.Set(SlotMainMenu, ScreenQuit);
  // One screen runs per turn: title, publisher logo, developer logo, main menu. The menu's
  // ScreenQuit is only stored by the fourth turn, so that turn still returns true.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(t.loop.Turn());
  EXPECT_EQ(t.loop.trace, (std::vector<int>{1000, 1001, 1002, 2000}));
  EXPECT_TRUE(t.loop.Turn());   // -1 sets the quit flag
  EXPECT_FALSE(t.loop.Turn());  // which ends the loop on the next turn
  EXPECT_EQ(t.loop.quitFlag, 1);
}

TEST(ScreenLoop, JoyrideReachesCitySelectAfterTwoTurns) {
  Loop t;
  t.loop.screenId = ScreenJoyride;
  ScriptedScreen* city = t.Set(SlotCitySelect, ScreenQuit);
  // The first turn only changes the id from joyride to city select and runs no screen; the second
  // enters, runs and leaves the city screen.
  ASSERT_TRUE(t.loop.Turn());
  EXPECT_EQ(city->calls, "");
  EXPECT_EQ(t.loop.screenId, ScreenCitySelect);
  ASSERT_TRUE(t.loop.Turn());
  EXPECT_EQ(city->calls, "ERL");
  EXPECT_EQ(t.device.presents, 2);  // a black frame each turn
}

// Several ids can share a slot: 2 and 2000 both open the main menu, and unknown ids such as 0 and
// 777 fall back to the title.
TEST(ScreenLoop, DispatchAndFonts) {
  struct Case {
    int id;
    int slot;
    int font;
  } cases[] = {
      {1, SlotCredits, FontTechno},          {2, SlotMainMenu, FontLargeDisplay},
      {3, SlotMostWanted, FontLargeDisplay}, {4, SlotOptions, FontLargeDisplay},
      {1000, SlotTitle, FontLargeDisplay},   {1001, SlotPublisherLogo, FontTechno},
      {1002, SlotDeveloperLogo, FontTechno}, {1003, SlotCitySelect, FontTechno},
      {1012, SlotCarSelect, FontTechno},     {1317, SlotStatistics, FontTechno},
      {2000, SlotMainMenu, FontLargeDisplay}, {0, SlotTitle, FontLargeDisplay},
      {777, SlotTitle, FontLargeDisplay},    {5000, SlotRace, FontTechno},
  };
  for (const Case& c : cases) {
    Loop t;
    // 1234 is an arbitrary id that shows the screen's result is stored in screenId unchanged.
    ScriptedScreen* s = t.Set(c.slot, 1234);
    t.loop.screenId = c.id;
    ASSERT_TRUE(t.loop.Turn());
    EXPECT_EQ(s->calls, "ERL") << c.id;
    EXPECT_EQ(s->font, t.fonts[c.font]) << c.id;
    EXPECT_EQ(t.loop.screenId, 1234);
  }
}

// The lists are compared whole, so an extra, missing or swapped upload fails; an empty list means
// that the screen reloads nothing. The race reloads twice: before it without the large font, and
// after it with all four fonts, with the written progress lines in between.
TEST(ScreenLoop, TextureReloadOrders) {
  struct Case {
    int id;
    int slot;
    std::vector<std::string> log;
  } cases[] = {
      {1001, SlotPublisherLogo, {"reset", "small", "large", "techno", "pointer", "debug"}},
      {1002, SlotDeveloperLogo, {"reset", "small", "large", "techno", "pointer", "debug"}},
      {1003, SlotCitySelect, {"reset", "small", "large", "techno", "debug", "pointer"}},
      {1012, SlotCarSelect, {"reset", "debug", "small", "large", "techno", "pointer"}},
      {1317, SlotStatistics, {}},
      {2, SlotMainMenu, {}},
      {5000, SlotRace, {"sound26", "reset", "debug", "small", "techno", "pointer", "end exec", "end deinit",
                        "reset", "end flush 1", "debug", "small", "large", "techno", "pointer", "end flush 2"}},
  };
  for (const Case& c : cases) {
    Loop t;
    t.Set(c.slot, 2);
    t.loop.screenId = c.id;
    ASSERT_TRUE(t.loop.Turn());
    EXPECT_EQ(t.services.log, c.log) << c.id;
  }
}

TEST(ScreenLoop, LobbyOnlyWithNetworkMode) {
  Loop t;
  t.services.network = 1;
  ScriptedScreen* lobby = t.Set(SlotNetworkLobby, ScreenCitySelect);
  ScriptedScreen* race = t.Set(SlotRace, 2);
  t.loop.screenId = ScreenRace;
  ASSERT_TRUE(t.loop.Turn());
  EXPECT_EQ(lobby->calls, "ERL");
  EXPECT_EQ(race->calls, "");
  EXPECT_EQ(t.loop.screenId, ScreenCitySelect);
  // Going to the lobby must not start the race's set-up: no enter sound, no texture reset.
  EXPECT_TRUE(t.services.log.empty());

  // When the lobby returns ScreenRace, the race runs within the same turn, without another pass
  // through the dispatch.
  lobby->next = ScreenRace;
  t.loop.screenId = ScreenRace;
  ASSERT_TRUE(t.loop.Turn());
  EXPECT_EQ(race->calls, "ERL");
}

TEST(ScreenLoop, SpaceHeldBetweenScreensEnds) {
  Loop t;
  ScriptedScreen* title = t.Set(SlotTitle, 2000);
  // Entry 57 is the space bar. It is checked before the screen is dispatched, so the title is not
  // even entered.
  gKeyDownTable[57] = 1;
  EXPECT_FALSE(t.loop.Turn());
  EXPECT_EQ(title->calls, "");
  // The fixture's destructor does not clear the key table, so the key is let go here.
  gKeyDownTable[57] = 0;
}

TEST(ScreenLoop, QuitMessageBetweenScreensEnds) {
  Loop t;
  ScriptedScreen* title = t.Set(SlotTitle, 2000);
  AppMessage key;
  key.type = kMsgKeyDown;
  // An ordinary message is queued ahead of the quit, so the loop has to read past it to find the
  // quit.
  PostAppMessage(key);
  PostQuitAppMessage();
  EXPECT_FALSE(t.loop.Turn());
  EXPECT_EQ(title->calls, "");
}

TEST(ScreenLoop, QuitMessageInsideAScreenEndsOnlyThatScreen) {
  Loop t;
  PlaceholderScreen title(ScreenPublisherLogo, 1000000);
  t.loop.screens[SlotTitle] = &title;
  t.Set(SlotPublisherLogo, ScreenQuit);
  // The message arrives once the screen runs: post it from Enter.
  struct Poster : ScreenBase {
    // Borrowed, not owned. Enter and Run are passed on to it, but Leave is not.
    ScreenBase* inner;
    void Enter(RenderDevice* d) override {
      PostQuitAppMessage();
      inner->Enter(d);
    }
    int Run(RenderDevice* d, BitmapFont* a, BitmapFont* b, Keyboard* k) override { return inner->Run(d, a, b, k); }
  } poster;
  poster.inner = &title;
  t.loop.screens[SlotTitle] = &poster;
  ASSERT_TRUE(t.loop.Turn());
  EXPECT_EQ(t.loop.screenId, ScreenPublisherLogo);
  // The screen used up the quit message. Were it still queued, this turn would end the loop before
  // reaching the publisher logo.
  EXPECT_TRUE(t.loop.Turn());
}

TEST(ScreenLoop, CloseRequestEndsTheLoop) {
  Loop t;
  t.Set(SlotTitle, 2000);
  // Unlike a quit message, this is a flag that is not taken from the queue, and it ends the loop
  // before the title runs.
  SetCloseRequested(true);
  EXPECT_FALSE(t.loop.Turn());
}

TEST(ScreenBase, DefaultRunQuits) {
  struct Bare : ScreenBase {
  } bare;
  // All arguments are null, so the default Run must return ScreenQuit without using any of them.
  EXPECT_EQ(bare.Run(nullptr, nullptr, nullptr, nullptr), ScreenQuit);
  EXPECT_EQ(bare.background, nullptr);
  EXPECT_EQ(bare.pointer, nullptr);
}

}  // namespace
