// heist: one heist on the demo data, headless and as fast as the machine
// allows. It runs the real race screen from a new career (or the one in
// --save DIR) on a virtual clock that moves --frame-ms per drawn frame, with
// the program's random numbers seeded from the options, through the
// recording device or the GL plug-in offscreen. The player's car is driven
// by the computer (--drive autopilot, the message panel answered with its
// default) or by a keys file (--keys FILE). At the end it prints one JSON
// line; the same options give the same line (but for the wall-clock time)
// and the same save file, byte for byte.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "race/race_resources.h"
#include "tests/support/heist_run.h"
#include "tests/support/heist_script.h"
#include "tests/support/plugin_device.h"

int main(int argc, char** argv) {
  auto wallStart = std::chrono::steady_clock::now();
  HeistOptions options;
  std::string error;
  if (!ParseHeistOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "heist: %s\n", error.c_str());
    std::fprintf(stderr,
                 "usage: heist [--city N] [--car N] [--paint N] [--seed R] [--drive autopilot | --keys FILE]\n"
                 "             [--frame-ms MS] [--device record|gl] [--save DIR] [--limit-s S]\n"
                 "             [--frames DIR [--every N]] [--camera MODE] [--digest]\n");
    return 2;
  }
  std::vector<ScriptEvent> script;
  if (!options.autopilot) {
    std::ifstream in(options.keysFile, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "heist: cannot read %s\n", options.keysFile.c_str());
      return 2;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!ParseKeysScript(text, &script, &error)) {
      std::fprintf(stderr, "heist: %s: %s\n", options.keysFile.c_str(), error.c_str());
      return 2;
    }
  }

  // The game's own lines go to standard error; standard output gets the JSON.
  std::fflush(stdout);
  int jsonFd = dup(1);
  dup2(2, 1);
  FILE* json = fdopen(jsonFd, "w");

  HeistSummary summary = RunHeist(options, script, &error);
  if (!error.empty()) {
    std::fprintf(stderr, "heist: %s\n", error.c_str());
    return 3;
  }
  ReleaseRaceResources();
  if (options.glDevice) ClosePluginDevice();
  summary.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  std::fprintf(json, "%s\n", FormatHeistJson(summary).c_str());
  std::fclose(json);
  return 0;
}
