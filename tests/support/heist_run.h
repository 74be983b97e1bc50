// One heist as the heist runner plays it: the real race screen on the demo
// data, a virtual clock that moves a fixed time per drawn frame, the
// program's random numbers seeded from the options, the player's car on
// autopilot or driven by a keys script, the message panel answered with its
// default (start, Ok, back to the main menu). Used by tools/heist and by the
// whole-heist tests; the same options give the same summary and save file.
#pragma once
#include <string>
#include <vector>

#include "tests/support/heist_script.h"

// Loads the race resources once per process; false when they are missing.
bool PrepareHeists();
// Runs one heist. A non-empty error means it could not start (the summary
// is then empty).
HeistSummary RunHeist(const HeistOptions& options, const std::vector<ScriptEvent>& script, std::string* error);
