/*
 * Turns the runner's text inputs into structures and its result into text. ParseHeistOptions and
 * ParseKeysScript share the two strict number readers, which accept a word only if all of it is a
 * number within range. Both parsers stop at the first mistake, describe it in *error and return
 * false. The events of ParseKeysScript come out in time order because RunHeist walks them once
 * with a single index. FormatHeistJson works on the summary alone and keeps no state.
 */
#include "tests/support/heist_script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

bool ParseInt(const char* text, long lo, long hi, long* out) {
  if (!text || !*text) return false;
  errno = 0;
  char* end = nullptr;
  // Base 0 lets the prefix choose: "0x1C" is 28, "28" is 28, and a leading zero means octal, so
  // "010" is 8.
  long v = std::strtol(text, &end, 0);
  // errno catches overflow, and *end catches trailing text such as "12ms". On failure *out keeps
  // its old value.
  if (errno || !end || *end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool ParseNumber(const char* text, double lo, double hi, double* out) {
  if (!text || !*text) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(text, &end);
  // strtod also reads "nan" and "inf". A NaN would pass both range tests, since comparisons with
  // it are false, so isfinite is needed.
  if (errno || !end || *end || !std::isfinite(v) || v < lo || v > hi) return false;
  *out = v;
  return true;
}

}  // namespace

bool ParseHeistOptions(int argc, const char* const* argv, HeistOptions* o, std::string* error) {
  // Starts at 1 to skip the program name. Options are stored as they are read, so after a failure
  // *o already holds those ahead of the bad one.
  for (int i = 1; i < argc; ++i) {
    std::string opt = argv[i];
    // Null when the option is the last word; the number readers and the string checks below all
    // turn that into a failure.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    auto fail = [&](const char* why) {
      *error = opt + ": " + why;
      return false;
    };
    long n = 0;
    double d = 0;
    if (opt == "--city") {
      if (!ParseInt(value, 0, 9, &n)) return fail("a city 0..9");
      o->city = int(n);
    } else if (opt == "--car") {
      if (!ParseInt(value, 1, 7, &n)) return fail("a car 1..7");
      o->car = int(n);
    } else if (opt == "--paint") {
      if (!ParseInt(value, 0, 3, &n)) return fail("a paint 0..3");
      o->paint = int(n);
    } else if (opt == "--seed") {
      if (!ParseNumber(value, -1.0e6, 1.0e6, &d)) return fail("a race seed");
      o->seed = float(d);
    } else if (opt == "--drive") {
      if (!value || std::strcmp(value, "autopilot") != 0) return fail("autopilot (or use --keys FILE)");
      o->autopilot = true;
    } else if (opt == "--keys") {
      if (!value || !*value) return fail("a keys file");
      o->keysFile = value;
      // --drive autopilot sets this back to true, so when both options are given the later one
      // decides who drives.
      o->autopilot = false;
    } else if (opt == "--frame-ms") {
      if (!ParseInt(value, 1, 1000, &n)) return fail("milliseconds 1..1000");
      o->frameMs = int(n);
    } else if (opt == "--device") {
      if (value && std::strcmp(value, "record") == 0)
        o->glDevice = false;
      else if (value && std::strcmp(value, "gl") == 0)
        o->glDevice = true;
      else
        return fail("record or gl");
    } else if (opt == "--save") {
      if (!value || !*value) return fail("a folder");
      o->saveDir = value;
    } else if (opt == "--frames") {
      if (!value || !*value) return fail("a folder");
      o->framesDir = value;
    } else if (opt == "--every") {
      if (!ParseInt(value, 1, 1000000, &n)) return fail("frames 1..1000000");
      o->every = int(n);
    } else if (opt == "--camera") {
      if (!ParseInt(value, 0, 11, &n)) return fail("a camera mode 0..11");
      o->cameraMode = int(n);
    } else if (opt == "--digest") {
      o->digest = true;
      // Takes no value, so it skips the extra step at the loop's end, which would swallow the next
      // option.
      continue;
    } else if (opt == "--limit-s") {
      if (!ParseNumber(value, 0.001, 1.0e6, &d)) return fail("seconds");
      o->limitSeconds = d;
    } else {
      *error = "unknown option " + opt;
      return false;
    }
    ++i;
  }
  return true;
}

bool ParseKeysScript(const std::string& text, std::vector<ScriptEvent>* events, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  events->clear();
  while (std::getline(in, line)) {
    ++number;
    // getline leaves the '\r' of files with Windows line ends.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    // w[0] has at least one character, as >> yields no empty words. An indented '#' line is
    // skipped too, because the test looks at the first word.
    if (w.empty() || w[0][0] == '#') continue;
    auto fail = [&](const char* why) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    long time = 0;
    if (!ParseInt(w[0].c_str(), 0, 1000000000L, &time)) return fail("a time in milliseconds first");
    if (w.size() < 2) return fail("an event after the time");
    ScriptEvent e;
    e.timeMs = time;
    const std::string& what = w[1];
    long v = 0;
    if (what == "down" || what == "up") {
      // The exact word count makes anything extra an error, so "500 down 30 # jump" is refused; a
      // comment needs its own line.
      if (w.size() != 3 || !ParseInt(w[2].c_str(), 1, 127, &v)) return fail("a scan code 1..127");
      e.kind = what == "down" ? ScriptKeyDown : ScriptKeyUp;
      e.code = int(v);
    } else if (what == "mouse") {
      long x = 0, y = 0;
      if (w.size() != 4 || !ParseInt(w[2].c_str(), 0, 639, &x) || !ParseInt(w[3].c_str(), 0, 479, &y))
        return fail("mouse X Y inside 640 x 480");
      e.kind = ScriptMouseMove;
      e.x = int(x);
      e.y = int(y);
    } else if (what == "press" || what == "release") {
      if (w.size() != 3) return fail("a button: left, right or middle");
      if (w[2] == "left")
        e.code = 1;
      else if (w[2] == "middle")
        e.code = 2;
      else if (w[2] == "right")
        e.code = 3;
      else
        return fail("a button: left, right or middle");
      e.kind = what == "press" ? ScriptPress : ScriptRelease;
    } else {
      return fail("down, up, mouse, press or release");
    }
    events->push_back(e);
  }
  // Lines may stand in any order in the file. Stability matters for equal times: a move and a
  // press both at 500 are posted in the order they were written.
  std::stable_sort(events->begin(), events->end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.timeMs < b.timeMs; });
  return true;
}

std::string FormatHeistJson(const HeistSummary& s) {
  char text[1024];
  std::snprintf(text, sizeof text,
                "{\"screen\": %d, \"state\": %d, \"ending\": \"%s\", \"cash_before\": %.1f, \"cash_after\": %.1f, "
                "\"damage\": %.1f, \"race_time\": %.2f, \"steps\": %ld, \"frames\": %ld, \"distance\": %.1f, "
                "\"virtual_s\": %.3f, \"wall_s\": %.3f}",
                s.screen, s.state, s.ending.c_str(), s.cashBefore, s.cashAfter, s.damage, s.raceSeconds, s.steps,
                s.frames, s.distance, s.virtualSeconds, s.wallSeconds);
  std::string line = text;
  if (!s.digest.empty()) {
    // Reopens the object by dropping its closing brace, which the next line puts back after the
    // digest.
    line.pop_back();
    line += ", \"digest\": \"" + s.digest + "\"}";
  }
  return line;
}
