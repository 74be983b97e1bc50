/*
 * Reads the sound list and hands out samples by slot. LoadSoundList cuts the file into lines,
 * TakeLine turns each usable line into a slot name or a number, and the samples are made from the
 * names once all lines are read. The slot table owns its samples; the silent sample is returned in
 * place of a null entry but never stored there, so DeleteSamples cannot reach it.
 */
#include "race/sound_list.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/sound.h"
#include "media/sound_data.h"
#include "race/career.h"

SoundSample* gSoundSlots[SoundSlotCount];
char gSoundSlotNames[SoundSlotCount][kSoundSlotNameSize];
int gSoundListValues[6];
SoundSample gSilentSample;
int gSoundsLoaded = 0;

namespace {

constexpr size_t kMaxLine = 239;

void Diagnostic(const char* path, const std::string& line, const char* why) {
  std::printf("Sound list %s: %s: %s\n", path, line.c_str(), why);
  std::fflush(stdout);
}

// The standard decimal conversion: leading blanks skipped, no number gives 0.
int DecimalValue(const char* text) {
  errno = 0;
  long v = std::strtol(text, nullptr, 10);
  // strtol stops at the limits of long, which may be wider than int, hence the second clamp.
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return int(v);
}

void DeleteSamples() {
  for (SoundSample*& s : gSoundSlots) {
    if (s) s->Stop();
    delete s;
    s = nullptr;
  }
}

// A line is '-', type, key, one separator and then the value from the fifth character: "-S3
// horn.wav" names slot 2, and "-F2 150" sets value 1 to 150. Other lines are ignored, and a later
// line for the same key replaces the earlier one.
void TakeLine(const char* path, std::string line) {
  if (line.size() > kMaxLine) line.resize(kMaxLine);
  if (line.size() <= 3 || line[0] != '-') return;
  char type = line[1], key = line[2];
  if (type == 'S' || type == 'V') {
    int slot = SoundSlotOfKey(type, key);
    if (slot < 0) return;
    std::string name = line.size() > 4 ? line.substr(4) : std::string();
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    if (name.size() >= size_t(kSoundSlotNameSize)) {
      Diagnostic(path, line, "file name too long for its slot");
      // Clears the slot, so a name from an earlier line does not survive a rejected one.
      gSoundSlotNames[slot][0] = 0;
      return;
    }
    std::memcpy(gSoundSlotNames[slot], name.c_str(), name.size() + 1);
  } else if (type == 'F') {
    if (key >= '1' && key <= '6') gSoundListValues[key - '1'] = line.size() > 4 ? DecimalValue(line.c_str() + 4) : 0;
  }
}

}  // namespace

int SoundSlotOfKey(char type, char key) {
  if (type == 'S') {
    if (key >= '1' && key <= '9') return key - '1';
    if (key == '0') return 9;
    if (key >= 'A' && key <= 'Q') return 10 + (key - 'A');
    // 'Q' gives 26 and 'R' gives 28.
    if (key >= 'R' && key <= 'Z') return 11 + (key - 'A');  // no key names slot 27
    return -1;
  }
  if (type == 'V') {
    if (key >= 'A' && key <= 'H') return 37 + (key - 'A');
    return -1;
  }
  return -1;
}

int IsSpeechSlot(int slot) {
  switch (slot) {
    case 25: case 26: case 28: case 29: case 30: case 31: case 32:
    case 37: case 38: case 39: case 40: case 41: case 42: case 43:
      return 1;
    default:
      return 0;
  }
}

// The only place that asks the career for its speech switch.
int SpeechSwitchOn() { return gCareerState && gCareerState->GetSpeechOn() == 0 ? 0 : 1; }

void LoadSoundList(const char* path) {
  std::vector<uint8_t> bytes;
  // Reading comes before deleting, so a failed read leaves the current samples in place.
  if (!ReadSoundData(path, &bytes)) return;
  DeleteSamples();
  std::memset(gSoundSlotNames, 0, sizeof gSoundSlotNames);
  std::memset(gSoundListValues, 0, sizeof gSoundListValues);
  if (!bytes.empty()) {
    std::string line;
    // Runs one step past the end with a made-up line end, so a last line without one is still
    // taken.
    for (size_t i = 0; i <= bytes.size(); ++i) {
      char c = i < bytes.size() ? char(bytes[i]) : '\n';
      if (c == '\r' || c == '\n') {
        TakeLine(path, line);
        line.clear();
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      } else {
        line += c;
      }
    }
  }
  for (int slot = 0; slot < SoundSlotCount; ++slot) {
    // A file that cannot be read gives a sample that stays silent.
    if (gSoundSlotNames[slot][0]) gSoundSlots[slot] = new SoundSample(gSoundSlotNames[slot]);
  }
}

SoundSample* GetSoundSlot(int slot) {
  if (slot < 0 || slot >= SoundSlotCount) return &gSilentSample;
  // Speech is checked on each request, so a sample fetched earlier is not affected by a later
  // switch.
  if (IsSpeechSlot(slot) && !SpeechSwitchOn()) return &gSilentSample;
  return gSoundSlots[slot] ? gSoundSlots[slot] : &gSilentSample;
}

// Only a change of state acts. Switching off deletes the samples, so pointers from GetSoundSlot
// must be fetched again.
void SetSoundsEnabled(int on) {
  if (on == 1 && gSoundsLoaded == 0) {
    LoadSoundList("zd.dat/esound.txt");
    gSoundsLoaded = 1;
  } else if (on == 0 && gSoundsLoaded == 1) {
    DeleteSamples();
    gSoundsLoaded = 0;
  }
}

void StopAllSounds() {
  for (SoundSample* s : gSoundSlots)
    if (s && s->IsPlaying()) s->Stop();
}
