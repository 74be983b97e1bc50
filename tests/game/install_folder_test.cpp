// The whole program run from installs of its own: a folder deeper than the
// 260-byte argument buffer (the career must still be kept beside the
// program), one too deep for the data file's 512 characters (the start-up
// box, and nothing written anywhere), and the terminal the game was started
// from closing (SIGHUP: an orderly end with the career saved).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

int WaitFor(pid_t pid, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

int KillAndReap(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every "racing.inf" below a folder.
std::vector<std::string> SaveFilesBelow(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.path().filename() == "racing.inf") found.push_back(e.path().string());
  return found;
}

// A folder of the game's own test folder, removed again.
class InstallFolder {
 public:
  InstallFolder() {
    std::string pattern = std::string(KR_GAME_TEST_DIR) + "/install-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (mkdtemp(buf.data())) root_ = buf.data();
  }
  ~InstallFolder() {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }
  const std::string& root() const { return root_; }

  // A folder below the root whose path has at least `chars` characters,
  // made of names of at most 100 characters.
  std::string Deep(size_t chars) const {
    std::string folder = root_;
    while (folder.size() < chars) {
      size_t name = std::min<size_t>(100, chars - folder.size() - 1);
      folder += "/" + std::string(std::max<size_t>(name, 1), 'k');
    }
    fs::create_directories(folder);
    return folder;
  }

  // The program and its plug-in copied into the folder, the data beside
  // them as links.
  static bool InstallGame(const std::string& folder) {
    const std::string from = KR_GAME_TEST_DIR;
    std::error_code ec;
    for (const char* file : {"kestrelrun", "d3d.vd"}) {
      fs::copy_file(from + "/" + file, folder + "/" + file, fs::copy_options::overwrite_existing, ec);
      if (ec) return false;
    }
    for (const char* data : {"vk.dat", "zd.dat", "vk.cnf", "menufx.dat"}) {
      fs::create_symlink(from + "/" + data, folder + "/" + data, ec);
      if (ec) return false;
    }
    return true;
  }

 private:
  std::string root_;
};

// Starts the program with the quit signals at their defaults (whatever the
// test runner was started with), its standard error into a file; returns
// the process id, 0 on failure.
pid_t StartGame(const std::string& exe, const std::string& errFile, bool ignoreHangUp = false) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  if (!ignoreHangUp) sigaddset(&defaults, SIGHUP);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // A hang-up that the game is started with ignored (nohup) stays ignored.
  struct sigaction ignore = {}, old = {};
  ignore.sa_handler = SIG_IGN;
  if (ignoreHangUp) sigaction(SIGHUP, &ignore, &old);
  char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, exe.c_str(), &actions, &attr, argv, environ) != 0) pid = 0;
  if (ignoreHangUp) sigaction(SIGHUP, &old, nullptr);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return pid;
}

void ExpectASavedCareer(const std::string& path) {
  const std::string bytes = ReadText(path);
  ASSERT_EQ(bytes.size(), 2747u) << path;
  EXPECT_EQ(bytes.substr(2743), std::string("\xE9\x84\x0D\x00", 4));
}

// Runs the game for a while, ends it with the signal and expects the normal
// teardown.
void RunAndEndWith(const std::string& exe, int signal, const std::string& errFile) {
  pid_t pid = StartGame(exe, errFile);
  ASSERT_NE(pid, 0);
  EXPECT_EQ(WaitFor(pid, 1500), -1) << "the game ended by itself: " << ReadText(errFile);
  kill(pid, signal);
  int status = WaitFor(pid, 10000);
  if (status == -1) {
    KillAndReap(pid);
    FAIL() << "the game did not end after signal " << signal;
  }
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(InstallFolder, DeeperThanTheArgumentBufferKeepsTheCareerBesideTheProgram) {
  InstallFolder install;
  ASSERT_FALSE(install.root().empty());
  const std::string folder = install.Deep(300);
  ASSERT_GT((folder + "/kestrelrun").size(), 260u);
  ASSERT_TRUE(InstallFolder::InstallGame(folder));
  RunAndEndWith(folder + "/kestrelrun", SIGTERM, install.root() + "/stderr.txt");
  ExpectASavedCareer(folder + "/racing.inf");
  // ...and nowhere else (a cut path would have put it in a folder above).
  EXPECT_EQ(SaveFilesBelow(install.root()), std::vector<std::string>{folder + "/racing.inf"});
}

TEST(InstallFolder, TooDeepForTheDataFileShowsTheStartUpBox) {
  InstallFolder install;
  ASSERT_FALSE(install.root().empty());
  const std::string folder = install.Deep(520);
  ASSERT_TRUE(InstallFolder::InstallGame(folder));
  const std::string errFile = install.root() + "/stderr.txt";
  pid_t pid = StartGame(folder + "/kestrelrun", errFile);
  ASSERT_NE(pid, 0);
  int status = WaitFor(pid, 10000);
  if (status == -1) {
    KillAndReap(pid);
    FAIL() << "the game started instead of refusing its folder";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(ReadText(errFile).find("Unable to access game directory,"), std::string::npos) << ReadText(errFile);
  EXPECT_TRUE(SaveFilesBelow(install.root()).empty());
}

TEST(QuitSignals, TheTerminalClosingEndsTheGameWithItsCareerSaved) {
  InstallFolder install;
  ASSERT_FALSE(install.root().empty());
  ASSERT_TRUE(InstallFolder::InstallGame(install.root()));
  RunAndEndWith(install.root() + "/kestrelrun", SIGHUP, install.root() + "/stderr.txt");
  ExpectASavedCareer(install.root() + "/racing.inf");
}

TEST(QuitSignals, AGameStartedWithHangUpIgnoredKeepsRunning) {
  InstallFolder install;
  ASSERT_FALSE(install.root().empty());
  ASSERT_TRUE(InstallFolder::InstallGame(install.root()));
  pid_t pid = StartGame(install.root() + "/kestrelrun", install.root() + "/stderr.txt", true);
  ASSERT_NE(pid, 0);
  EXPECT_EQ(WaitFor(pid, 1500), -1);
  kill(pid, SIGHUP);
  EXPECT_EQ(WaitFor(pid, 1000), -1) << "nohup's hang-up was not ignored";
  kill(pid, SIGTERM);
  int status = WaitFor(pid, 10000);
  if (status == -1) status = KillAndReap(pid);
  ASSERT_TRUE(WIFEXITED(status));
  ExpectASavedCareer(install.root() + "/racing.inf");
}

}  // namespace
