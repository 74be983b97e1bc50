// The game starts on the demo data with its four fonts and the pointer built
// and uploaded: none of the start-up's font or pointer lines is written, no
// box is shown, and while the screen loop runs the debug font is there, with
// its atlas on the device. Without its fonts or its pointer the start-up
// ends with the line and the exit code of that failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/texture.h"
#include "media/application.h"
#include "media/data_path.h"
#include "menu/bitmap_font.h"
#include "menu/font_set.h"
#include "media/lstream.h"
#include "platform/events.h"
#include "tools/mkdata/dataset.h"

extern char** environ;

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
  // Start-up pumps messages while it loads the race: the probe waits on the
  // queue until the fonts are there.
  if (!gDebugFont) {
    PostAppMessage(msg);
    return true;
  }
  PostQuitAppMessage();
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

// A folder of its own with the game, the plug-in and a data set that holds
// everything but the fonts and the pointer, plus the members named here,
// copied from the demo archives.
std::string GameFolder(const std::string& name, const std::vector<std::string>& members) {
  namespace fs = std::filesystem;
  const std::string dir = std::string(KR_GAME_TEST_DIR) + "/" + name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* file : {"kestrelrun", "d3d.vd"})
    fs::copy_file(std::string(KR_GAME_TEST_DIR) + "/" + file, dir + "/" + file, fs::copy_options::overwrite_existing);
  DataSet data;
  AddDemoData(data);
  SetDataFolder(KR_BIN_DIR);
  for (const std::string& path : members) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(path.c_str(), bytes)) << path;
    const size_t slash = path.find('/');
    data.Add(path.substr(0, slash), path.substr(slash + 1), bytes);
  }
  SetDataFolder("");
  EXPECT_TRUE(WriteDataSet(data, dir));
  return dir;
}

// Runs the game in the folder until it ends by itself; its standard output
// goes to *out. The wait status, or -1 when it did not end in 30 s.
int RunGame(const std::string& dir, std::string* out) {
  const std::string exe = dir + "/kestrelrun", log = dir + "/stdout.txt";
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = -1;
  for (int waited = 0; waited < 30000; waited += 20) {
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    status = -1;
    usleep(20000);
  }
  if (status == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  std::ifstream in(log);
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return status;
}

const std::vector<std::string> kFontFiles = {kDebugFont.path, kSmallMenuFont.path, kLargeDisplayFont.path,
                                             kTechnoFont.path};

TEST(GameMenuStartUp, FailureRows) {
  std::vector<std::string> withoutLarge = kFontFiles;
  withoutLarge.erase(withoutLarge.begin() + 2);
  struct Row {
    const char* name;
    std::vector<std::string> members;
    int exitCode;
    const char* line;
  } rows[] = {
      {"menu_no_fonts", {}, 1, "[FONT: Init failed]\n"},
      {"menu_no_display_font", withoutLarge, 1, "[Font: Cannot upload the leet font]\n"},
      {"menu_no_pointer", kFontFiles, 0, "Pointer init error.\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string dir = GameFolder(r.name, r.members);
    std::string out;
    const int status = RunGame(dir, &out);
    ASSERT_NE(status, -1) << "the game did not end by itself";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), r.exitCode);
    EXPECT_NE(out.find(r.line), std::string::npos) << out;
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
