// The game played as a player plays it, in a real window on a virtual X
// display with synthetic keys and clicks: the title, the two logo intros,
// the main menu, "Take a Joyride", city selection (Aberdeen), car selection
// (Continue), the heist (the throttle held, then Esc and the message
// panel's "Back To Track Selection"), back in city selection, Back to the
// main menu and Exit. It follows the screen ids the game passes, leaves a
// screenshot of every stop in build/tests/frames/journey_*.png and reads
// the career file afterwards.
//
// Needs Xvfb, xdotool and ImageMagick's import (tools/install-deps.sh);
// without them the test is skipped.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frontend/state_machine.h"
#include "media/application.h"
#include "media/data_path.h"
#include "menu/screen_id.h"
#include "platform/events.h"
#include "race/career.h"
#include "tests/support/frame_png.h"
#include "tests/support/private_x_server.h"

namespace {

using namespace std::chrono_literals;

bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// The player: xdotool on the game's window, in the game's 640 x 480 pixels.
class Player {
 public:
  explicit Player(std::string display) : display_(std::move(display)) {}

  bool FindWindow() {
    for (int i = 0; i < 200 && window_.empty(); ++i) {
      const std::string found = Output(Env() + "xdotool search --onlyvisible --name 'Kestrel Run' 2>/dev/null");
      window_ = found.substr(0, found.find('\n'));
      if (window_.empty()) std::this_thread::sleep_for(100ms);
    }
    return !window_.empty();
  }
  // Game pixels to window pixels: the picture is scaled with its aspect kept.
  void ToWindow(int gx, int gy, int* wx, int* wy) {
    int w = 640, h = 480;
    const std::string geometry = Output(Env() + "xdotool getwindowgeometry " + window_ + " 2>/dev/null");
    const size_t at = geometry.find("Geometry: ");
    if (at != std::string::npos) std::sscanf(geometry.c_str() + at + 10, "%dx%d", &w, &h);
    const double s = std::min(w / 640.0, h / 480.0);
    *wx = int((w - 640 * s) / 2 + gx * s);
    *wy = int((h - 480 * s) / 2 + gy * s);
  }
  void Move(int gx, int gy) {
    int x, y;
    ToWindow(gx, gy, &x, &y);
    Do("mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y));
  }
  // A press a player makes: down long enough for a frame to see it.
  void Press(int gx, int gy) {
    Move(gx, gy);
    std::this_thread::sleep_for(150ms);
    Do("mousedown 1");
    std::this_thread::sleep_for(250ms);
    Do("mouseup 1");
  }
  void Hold(const std::string& key, std::chrono::milliseconds time) {
    Do("keydown " + key);
    std::this_thread::sleep_for(time);
    Do("keyup " + key);
  }
  void Shot(const std::string& name) {
    const std::string path = FrameDir() + "/journey_" + name + ".png";
    std::system((Env() + "import -window " + window_ + " " + path + " >/dev/null 2>&1").c_str());
    shots.push_back(path);
  }
  void Close() { Do("windowclose " + window_); }

  std::vector<std::string> shots;

 private:
  std::string Env() const { return "DISPLAY=" + display_ + " "; }
  void Do(const std::string& args) { std::system((Env() + "xdotool " + args + " >/dev/null 2>&1").c_str()); }
  std::string display_;
  std::string window_;
};

// The screen ids seen, each once per visit, in order.
class Path {
 public:
  void Sample() {
    const int id = gRunningScreenId.load();
    std::lock_guard<std::mutex> lock(mutex_);
    if (id != 0 && (ids_.empty() || ids_.back() != id)) ids_.push_back(id);
  }
  std::vector<int> Ids() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ids_;
  }

 private:
  std::mutex mutex_;
  std::vector<int> ids_;
};

// Waits until the running screen is id (sampling the path meanwhile).
bool WaitFor(Path& path, int id, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    path.Sample();
    if (gRunningScreenId.load() == id) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

void Pause(Path& path, std::chrono::milliseconds time) {
  const auto end = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < end) {
    path.Sample();
    std::this_thread::sleep_for(50ms);
  }
}

TEST(MenuJourney, TitleIntrosMenusCityCarHeistAndBackToQuitThroughTheMenu) {
  for (const char* tool : {"Xvfb", "xdotool", "import"})
    if (!Have(tool)) GTEST_SKIP() << tool << " is missing (tools/install-deps.sh installs it)";

  // A virtual display of our own.
  PrivateXServer server("1024x768x24");
  const std::string display = server.display();
  ASSERT_FALSE(display.empty()) << "Xvfb did not come up";
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  const std::string career = std::string(KR_GAME_TEST_DIR) + "/racing.inf";
  std::filesystem::remove(career);
  SetDataFolder("");
  FlushAppMessages();
  SetCloseRequested(false);

  Path path;
  std::atomic<bool> finished{false};
  std::vector<std::string> failures;
  auto expect = [&](bool ok, const std::string& what) {
    if (!ok) failures.push_back(what);
    return ok;
  };

  // The player, on a thread of its own; the game runs on this one.
  std::thread player([&] {
    Player p(display);
    if (!expect(p.FindWindow(), "the game's window")) return;
    p.Move(600, 470);
    if (!expect(WaitFor(path, ScreenTitle, 30s), "the title screen")) return p.Close();
    Pause(path, 3000ms);
    p.Shot("title");
    // Untouched, the title hands over to the intros.
    if (!expect(WaitFor(path, ScreenPublisherLogo, 20s), "the publisher's intro")) return p.Close();
    Pause(path, 3500ms);
    p.Shot("publisher_logo");
    if (!expect(WaitFor(path, ScreenDeveloperLogo, 15s), "the developer's intro")) return p.Close();
    Pause(path, 2500ms);
    p.Shot("developer_logo");
    if (!expect(WaitFor(path, ScreenMainMenuFromTitle, 15s), "the main menu")) return p.Close();
    Pause(path, 3500ms);
    p.Shot("main_menu");
    // "Take a Joyride".
    p.Press(146, 118);
    if (!expect(WaitFor(path, ScreenCitySelect, 10s), "city selection")) return p.Close();
    Pause(path, 3500ms);
    p.Move(78, 144);  // Aberdeen
    Pause(path, 1500ms);
    p.Shot("city_select");
    p.Press(78, 144);
    if (!expect(WaitFor(path, ScreenCarSelect, 10s), "car selection")) return p.Close();
    Pause(path, 7000ms);
    p.Shot("car_select");
    p.Press(568, 146);  // Continue
    if (!expect(WaitFor(path, ScreenRace, 20s), "the race")) return p.Close();
    Pause(path, 3000ms);
    if (gRunningScreenId.load() == ScreenRace) {
      p.Shot("race_start");
      // The throttle gets the car going; then it is held down the road.
      p.Hold("Up", 8000ms);
      p.Shot("race_driving");
      // Esc pauses the race: the panel offers the way back.
      p.Hold("Escape", 300ms);
      Pause(path, 2500ms);
      p.Shot("message_panel");
      p.Press(260, 188);  // "Back To Track Selection."
    }
    if (!expect(WaitFor(path, ScreenCitySelect, 30s), "back in city selection")) return p.Close();
    Pause(path, 3000ms);
    p.Shot("back_in_city_select");
    p.Press(523, 36);  // Back
    if (!expect(WaitFor(path, ScreenMainMenu, 10s), "back in the main menu")) return p.Close();
    Pause(path, 3000ms);
    p.Press(608, 34);  // Exit
    for (int i = 0; i < 200 && !finished; ++i) {
      path.Sample();
      std::this_thread::sleep_for(50ms);
    }
    if (!finished) p.Close();
  });

  Application app;
  app.argv = SplitCommandLine(&app.argc, "");
  testing::internal::CaptureStdout();
  const int result = app.Main();
  const std::string out = testing::internal::GetCapturedStdout();
  finished = true;
  player.join();

  EXPECT_EQ(result, 0);
  for (const std::string& f : failures) ADD_FAILURE() << "did not reach " << f << "\n" << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
  const std::vector<int> ids = path.Ids();
  const std::vector<int> expected = {ScreenTitle,     ScreenPublisherLogo, ScreenDeveloperLogo, ScreenMainMenuFromTitle,
                                     ScreenCitySelect, ScreenCarSelect,    ScreenRace,          ScreenCitySelect,
                                     ScreenMainMenu};
  EXPECT_EQ(ids, expected);
  EXPECT_NE(out.find("Writing data file"), std::string::npos);

  // The career kept the car chosen in the showroom.
  std::ifstream in(career, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), size_t(kCareerSaveSize));
  int32_t chosenCar = 0, chosenPaint = 0;
  std::memcpy(&chosenCar, bytes.data() + 136, 4);
  std::memcpy(&chosenPaint, bytes.data() + 140, 4);
  EXPECT_EQ(chosenCar, 1);
  EXPECT_TRUE(chosenPaint == 1 || chosenPaint == 2) << chosenPaint;
  for (const std::string& shot : std::vector<std::string>{"title", "main_menu", "city_select", "car_select"})
    EXPECT_TRUE(std::filesystem::exists(FrameDir() + "/journey_" + shot + ".png")) << shot;
  std::filesystem::remove(career);
  FlushAppMessages();
  SetCloseRequested(false);
}

}  // namespace
