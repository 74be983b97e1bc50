// The game starts with its sounds loaded from the demo data, plays none of
// them while its screens run headless, and lets them go at the end.
#include <gtest/gtest.h>

#include <cstdlib>

#include "media/application.h"
#include "media/data_path.h"
#include "media/input.h"
#include "media/sound.h"
#include "platform/events.h"
#include "race/sound_list.h"
#include "tools/mkdata/content_sounds.h"

namespace {

struct Seen {
  int calls = 0;
  int loaded = 0;
  int ready = 0;
  int playing = 0;
  bool joystick = false;
};
Seen gSeen;

constexpr int kProbe = 4242;

// Runs at dispatch inside the screen loop, when start-up is over. Start-up
// pumps messages too (the race preload): until the sounds are there the
// probe is put back on the queue.
bool Probe(const AppMessage& msg, void*) {
  if (msg.type != kMsgOther || msg.x != kProbe) return false;
  if (!gSoundsLoaded) {
    PostAppMessage(msg);
    return true;
  }
  PostQuitAppMessage();
  ++gSeen.calls;
  gSeen.loaded = gSoundsLoaded;
  for (int slot = 0; slot < SoundSlotCount; ++slot) {
    SoundSample* s = GetSoundSlot(slot);
    if (s->IsReady()) ++gSeen.ready;
    if (s->IsPlaying()) ++gSeen.playing;
  }
  gSeen.joystick = gJoystickState != nullptr;
  return true;
}

TEST(GameSound, LoadedAtStartUpSilentHeadlessFreedAtTheEnd) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SetDataFolder(KR_BIN_DIR);
  FlushAppMessages();
  SetCloseRequested(false);
  AddAppMessageHook(Probe, nullptr);
  AppMessage probe;
  probe.type = kMsgOther;
  probe.x = kProbe;
  PostAppMessage(probe);
  Application app;
  app.argv = SplitCommandLine(&app.argc, "");
  EXPECT_EQ(app.Main(), 0);
  RemoveAppMessageHook(Probe, nullptr);
  ASSERT_EQ(gSeen.calls, 1);
  EXPECT_EQ(gSeen.loaded, 1);
  EXPECT_EQ(gSeen.ready, int(DemoSoundTable().size()));
  EXPECT_EQ(gSeen.playing, 0);
  EXPECT_TRUE(gSeen.joystick);  // the input objects exist while the screens run
  // Teardown emptied the slots and destroyed the input objects.
  EXPECT_EQ(gSoundsLoaded, 0);
  for (SoundSample* s : gSoundSlots) EXPECT_EQ(s, nullptr);
  EXPECT_EQ(gJoystickState, nullptr);
  FlushAppMessages();
  SetCloseRequested(false);
  SetDataFolder("");
}

}  // namespace
