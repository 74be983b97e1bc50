// The heist runner's options, its keys file and its summary line.
//
// Options: --city N --car N --paint N --seed R, --drive autopilot or
// --keys FILE, --frame-ms MS (virtual time per drawn frame, 20), --device
// record|gl, --save DIR (the career's folder), --limit-s S (virtual seconds
// before the runner gives up, 600), --frames DIR --every N (every Nth drawn
// frame saved in DIR as frame_NNNNNN.png, N 30 when not given), --camera MODE
// (the player's camera mode 0..11 for the whole race), --digest (a digest of
// everything drawn through the recording device in the summary).
//
// A keys file holds one event a line, at a time in virtual milliseconds
// from the start of the race; blank lines and lines starting with '#' are
// skipped:
//   TIME_MS down SCANCODE     a key with that set-1 scan code goes down
//   TIME_MS up SCANCODE       ... and up again
//   TIME_MS mouse X Y         the pointer moves to (X, Y) of the 640 x 480 screen
//   TIME_MS press BUTTON      left, right or middle goes down
//   TIME_MS release BUTTON    ... and up
// Scan codes are decimal or 0x-hexadecimal. Events at time 0 are posted
// before the race screen starts, so a key can be held through its set-up.
#pragma once
#include <string>
#include <vector>

struct HeistOptions {
  int city = 0;
  int car = 1;
  int paint = 1;
  float seed = 7.0f;
  bool autopilot = true;
  std::string keysFile;
  int frameMs = 20;
  bool glDevice = false;
  std::string saveDir;
  double limitSeconds = 600.0;
  std::string framesDir;  // empty: no frames saved
  int every = 30;
  int cameraMode = -1;    // -1: the game's own
  // When set, the summary carries a digest of every call the recording
  // device received (and of every mesh it was asked to draw).
  bool digest = false;
  // When given, the wall-clock seconds of every drawn frame (benchmarks).
  std::vector<double>* frameSeconds = nullptr;
};

// False with a message for an unknown option or a value out of range.
bool ParseHeistOptions(int argc, const char* const* argv, HeistOptions* options, std::string* error);

enum ScriptEventKind : int { ScriptKeyDown, ScriptKeyUp, ScriptMouseMove, ScriptPress, ScriptRelease };

struct ScriptEvent {
  long timeMs = 0;
  int kind = ScriptKeyDown;
  int code = 0;  // scan code, or SDL button number (1 left, 2 middle, 3 right)
  int x = 0, y = 0;
};

// Parses a keys file's text; events come back sorted by time (stable). False
// with the line number and reason for a line that cannot be read.
bool ParseKeysScript(const std::string& text, std::vector<ScriptEvent>* events, std::string* error);

// What a heist came to.
struct HeistSummary {
  int screen = 0;          // what RaceScreen::Run returned
  int state = 0;           // the last race state
  std::string ending;      // "border", "arrest", "wreck", "abandoned", "quit", "time-up", "setup"
  double cashBefore = 0, cashAfter = 0;
  double damage = 0;
  double raceSeconds = 0;
  long steps = 0;
  long frames = 0;
  double distance = 0;
  double virtualSeconds = 0;
  double wallSeconds = 0;
  std::string digest;      // hexadecimal; empty unless asked for
};
// One JSON line, no newline; the same summary gives the same text.
std::string FormatHeistJson(const HeistSummary& summary);
