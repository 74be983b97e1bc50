// Start-up to the title screen: the real program (build/bin/kestrelrun, run
// from its own folder beside the demo data) started several times, headless
// (offscreen video driver, dummy audio unless the environment says
// otherwise). The game traces its start-up into the file that KR_TRACE names
// (platform/trace.h); the figure is the time from just before the process is
// made to the moment the state machine starts the title screen, and the
// process's peak memory at that moment. Each start-up step is timed from the
// same trace. The career beside the program is put back as it was before
// every run and at the end.
//
//   startup_bench [runs]      (default 9, after one run that is not counted)
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "menu/screen_id.h"

namespace {

uint64_t NowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

struct Mark {
  double ms = 0;      // since just before the process was made
  double peakMb = 0;  // the process's peak resident memory then
  std::string what;
};

std::vector<Mark> ReadTrace(const std::string& path, uint64_t start) {
  std::vector<Mark> marks;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    unsigned long long ns = 0;
    long kib = 0;
    if (!(fields >> ns >> kib)) continue;
    Mark m;
    m.ms = (double(ns) - double(start)) / 1e6;
    m.peakMb = double(kib) / 1024.0;
    std::getline(fields >> std::ws, m.what);
    marks.push_back(m);
  }
  return marks;
}

const Mark* Find(const std::vector<Mark>& marks, const std::string& what) {
  for (const Mark& m : marks)
    if (m.what == what) return &m;
  return nullptr;
}

// The career file as found before the first run (absent: empty and !exists).
struct SavedFile {
  std::string path;
  bool exists = false;
  std::string bytes;

  void Save() {
    std::ifstream in(path, std::ios::binary);
    exists = bool(in);
    if (exists) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void Restore() const {
    if (!exists) {
      std::remove(path.c_str());
      return;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
  }
};

void EndGame(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 500; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// One start-up; empty when the title screen never came.
std::vector<Mark> RunOnce(const std::string& trace, std::string* error) {
  std::remove(trace.c_str());
  const std::string title = "screen " + std::to_string(ScreenTitle);
  const uint64_t start = NowNs();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(KR_BIN_DIR) != 0) _exit(127);
    setenv("KR_TRACE", trace.c_str(), 1);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execl("./kestrelrun", "./kestrelrun", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) {
    *error = "fork failed";
    return {};
  }
  const uint64_t limit = start + 60ull * 1000000000ull;
  while (NowNs() < limit) {
    std::vector<Mark> marks = ReadTrace(trace, start);
    if (Find(marks, title)) {
      EndGame(pid);
      return marks;
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      *error = "the game ended before its title screen (exit status " + std::to_string(WEXITSTATUS(status)) +
               "; another copy running from " KR_BIN_DIR "?)";
      return {};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EndGame(pid);
  *error = "no title screen within 60 s";
  return {};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (access(KR_BIN_DIR "/kestrelrun", X_OK) != 0) {
    std::fprintf(stderr, "startup_bench: no " KR_BIN_DIR "/kestrelrun\n");
    return 1;
  }
  char traceName[] = "/tmp/kr_startup_trace_XXXXXX";
  const int fd = mkstemp(traceName);
  if (fd < 0) {
    std::fprintf(stderr, "startup_bench: no trace file\n");
    return 1;
  }
  close(fd);
  const std::string trace = traceName;
  SavedFile career;
  career.path = std::string(KR_BIN_DIR) + "/racing.inf";
  career.Save();

  // The steps in the order the trace names them; each one's time runs from
  // the mark before it.
  const std::string title = "screen " + std::to_string(ScreenTitle);
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"main", "process start to main (loader, static initialisers: the timer's calibration)"},
      {"gui library", "GUI library and single-instance lock"},
      {"splash", "splash: its two pictures read, shown"},
      {"career", "career"},
      {"preload light textures", "race preload: light and billboard textures"},
      {"preload cars", "race preload: car models and their lower-detail models"},
      {"preload road sections", "race preload: road sections"},
      {"preload scenery", "race preload: scenery models"},
      {"preload brake lights", "race preload: brake-light textures"},
      {"preload", "splash hidden"},
      {"video driver", "video driver d3d.vd, device, 640 x 480, a black frame"},
      {"fonts", "the four fonts, built and uploaded"},
      {"pointer", "pointer"},
      {"sounds", "sound list"},
      {"input", "keyboard, mouse, joystick"},
      {"music", "music"},
      {"screens", "the thirteen screens constructed"},
      {title, "camera, the loop's first turn: the title screen starts"},
  };
  std::vector<double> total, peak;
  std::vector<std::vector<double>> stepMs(steps.size());
  std::vector<double> titleEnter;
  std::string error;
  for (int run = -1; run < runs; ++run) {  // run -1 warms the file cache
    career.Restore();
    std::vector<Mark> marks = RunOnce(trace, &error);
    if (marks.empty()) break;
    if (run < 0) continue;
    const Mark* t = Find(marks, title);
    total.push_back(t->ms);
    peak.push_back(t->peakMb);
    double before = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
      const Mark* m = Find(marks, steps[i].first);
      if (!m) continue;
      stepMs[i].push_back(m->ms - before);
      before = m->ms;
    }
    if (const Mark* entered = Find(marks, "entered " + std::to_string(ScreenTitle)))
      titleEnter.push_back(entered->ms - t->ms);
  }
  career.Restore();
  std::remove(trace.c_str());
  if (!error.empty()) {
    std::fprintf(stderr, "startup_bench: %s\n", error.c_str());
    return 1;
  }

  std::printf("start-up to the title screen, %d runs (SDL_VIDEODRIVER=%s SDL_AUDIODRIVER=%s)\n", runs,
              getenv("SDL_VIDEODRIVER"), getenv("SDL_AUDIODRIVER"));
  std::printf("median: %.0f ms\n", Median(total));
  std::printf("worst:  %.0f ms\n", *std::max_element(total.begin(), total.end()));
  std::printf("peak memory at the title: %.0f MB\n", Median(peak));
  std::printf("steps (median ms):\n");
  for (size_t i = 0; i < steps.size(); ++i)
    if (!stepMs[i].empty()) std::printf("  %7.1f  %s\n", Median(stepMs[i]), steps[i].second.c_str());
  if (!titleEnter.empty())
    std::printf("  (then %.1f ms of the title screen's Enter: its pictures)\n", Median(titleEnter));
  return 0;
}
