// The game starts on the demo data with its four fonts and the pointer built
// and uploaded: none of the start-up's font or pointer lines is written, no
// box is shown, and while the screen loop runs the debug font is there, with
// its atlas on the device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/texture.h"
#include "media/application.h"
#include "media/data_path.h"
#include "menu/bitmap_font.h"
#include "menu/font_set.h"
#include "platform/events.h"

namespace {

struct Seen {
  int calls = 0;
  bool debugFont = false;
  int debugFontHeight = 0;
  int debugFontHandle = 0;
};
Seen gSeen;

constexpr int kProbe = 4343;

// Runs at dispatch inside the screen loop, when start-up is over.
bool Probe(const AppMessage& msg, void*) {
  if (msg.type != kMsgOther || msg.x != kProbe) return false;
  ++gSeen.calls;
  gSeen.debugFont = gDebugFont && !gDebugFont->IsInvalid();
  if (gSeen.debugFont) {
    gSeen.debugFontHeight = gDebugFont->glyphHeight;
    // The plug-in keeps its handle of an uploaded texture in the texture.
    gSeen.debugFontHandle = gDebugFont->texture->reserved;
  }
  return true;
}

TEST(GameMenuStartUp, FontsAndPointerAreBuiltAndUploadedWithoutABox) {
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
  PostQuitAppMessage();
  Application app;
  app.argv = SplitCommandLine(&app.argc, "");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int result = app.Main();
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  RemoveAppMessageHook(Probe, nullptr);
  EXPECT_EQ(result, 0);
  for (const char* line : {"Font upload failed.", "Leet font's upload failed.", "Techno font's upload failed.",
                           "Pointer init error.", "Pointer upload error.", "Font: "})
    EXPECT_EQ(out.find(line), std::string::npos) << line << "\n" << out;
  EXPECT_EQ(err.find("Unable to"), std::string::npos) << err;
  ASSERT_EQ(gSeen.calls, 1);
  EXPECT_TRUE(gSeen.debugFont);
  BitmapFont strip(kDebugFont.path, kDebugFont.chars, kDebugFont.spaceWidth, kDebugFont.spacing);
  EXPECT_EQ(gSeen.debugFontHeight, strip.glyphHeight);
  EXPECT_NE(gSeen.debugFontHandle, 0);
  // The debug font is gone with the start-up's objects.
  EXPECT_EQ(gDebugFont, nullptr);
  FlushAppMessages();
  SetCloseRequested(false);
  SetDataFolder("");
}

}  // namespace
