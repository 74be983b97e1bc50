/*
 * Keeps the player's career in memory and in one data file of fixed size beside the program. The
 * constructor finds the file and either decodes it or starts a new career; the destructor writes
 * it back through Save. Between the two, the fields are plain members, and they meet the file
 * format in ReadImage and WriteImage, which share one table of byte offsets. The flag
 * notInitialised blocks saving until loading has finished.
 */
#include "race/career.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/timer.h"
#include "platform/file_replace.h"
#include "platform/system.h"

CareerState* gCareerState = nullptr;

namespace {

void WriteLine(const std::string& text) {
  // Flushed per line, so the messages appear at once even when the output is redirected to a file.
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

// Field offsets of the save file.
enum : int {
  // The fields are packed without padding, and many four-byte values start at odd offsets, such as
  // the magic number at 2743. They therefore go through the byte-wise helpers below instead of a
  // struct laid over the buffer.
  kOffChosenCar = 136,
  kOffChosenPaint = 140,
  kOffController = 144,
  kOffDetail = 148,
  kOffMusicOff = 152,
  kOffDifficulty = 156,
  kOffUnlockFlags = 160,
  kOffPlayerName = 164,
  kOffHallOfFame = 179,
  kOffReservedMiddle = 938,
  kOffSpeechOn = 2456,
  kOffCash = 2460,
  kOffStealsAttempted = 2464,
  kOffStealsSucceeded = 2468,
  kOffReservedWord = 2472,
  kOffLargestHeist = 2476,
  kOffTotalPayout = 2480,
  kOffDay = 2484,
  kOffCrimeDiary = 2488,
  kOffMagic = 2743,
};
constexpr int kHallOfFameEntrySize = 23;
constexpr int kHallOfFameGroupSize = kHallOfFameEntrySize * kHallOfFamePlaces;
// Eleven groups of three places with 23 bytes each take 759 bytes, which leads from 179 to 938. A
// changed entry size or count stops the build here instead of shifting later fields.
static_assert(kOffHallOfFame + kHallOfFameGroups * kHallOfFameGroupSize == kOffReservedMiddle, "layout");
static_assert(kOffReservedMiddle + 1518 == kOffSpeechOn, "layout");
static_assert(kOffCrimeDiary + 255 == kOffMagic, "layout");
static_assert(kOffMagic + 4 == kCareerSaveSize, "layout");

// Writes the lowest byte first whatever the machine's byte order, so the file means the same
// everywhere.
void PutU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
void PutI32(uint8_t* p, int32_t v) { PutU32(p, uint32_t(v)); }
void PutF32(uint8_t* p, float v) {
  uint32_t bits;
  // Copies the bit pattern, so a float comes back from the file exactly as it was stored.
  std::memcpy(&bits, &v, 4);
  PutU32(p, bits);
}
uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
int32_t GetI32(const uint8_t* p) { return int32_t(GetU32(p)); }
float GetF32(const uint8_t* p) {
  uint32_t bits = GetU32(p);
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

// Copies at most size - 1 characters and always terminates.
void CopyText(char* dst, size_t size, const char* src) {
  size_t n = 0;
  if (src)
    while (n + 1 < size && src[n]) ++n;
  if (n) std::memcpy(dst, src, n);
  // The rest of the field is cleared too, so no remains of a longer, older text reach the save
  // file. A null source leaves an empty text.
  std::memset(dst + n, 0, size - n);
}

// The default hall of fame: twenty name slots (all "N/A") drawn at random,
// and one base value per group for the times.
const char kDefaultNames[20][16] = {"N/A", "N/A", "N/A", "N/A", "N/A", "N/A", "N/A", "N/A", "N/A", "N/A",
                                    "N/A", "N/A", "N/A", "N/A", "N/A", "N/A", "N/A", "N/A", "N/A", "N/A"};
const float kDefaultTimeBase[kHallOfFameGroups] = {5.4706f,  7.236f,   6.8306f,  10.8241f, 14.2131f, 15.3931f,
                                                   18.8203f, 26.4792f, 30.4855f, 38.8626f, 191.7f};

const char kNewPlayerName[] = "N.N.";
const char kCleanDiary[] = "Crime Diary: Your police file is still clean";
const char kSaveFileName[] = "racing.inf";

// argv[0] holds the program's path in a buffer of 260 bytes, so the path of
// a program installed deeper arrives cut after this many characters.
constexpr size_t kArgumentPathChars = 259;

// The program's own path, whole: a path cut short by the argument buffer
// would put the data file in a folder above the program's.
std::string WholeProgramPath(const char* programPath) {
  // A path shorter than the limit cannot have been cut and is used as it is. At the limit the
  // module path replaces it only when it is longer and begins with the same characters; otherwise
  // the given path stays.
  std::string path(programPath);
  if (path.size() < kArgumentPathChars) return path;
  std::string full = ModulePath();
  if (full.size() > path.size() && full.compare(0, path.size(), path) == 0) return full;
  return path;
}

}  // namespace

CareerState::CareerState(const char* programPath) {
  // Set before the early returns below: without a path, or with a folder that is too deep, it
  // stays 1, and Save then leaves the disk alone.
  notInitialised = 1;
  ClearImage();
  networkMode = 0;
  runMode = 0;
  city = 0;
  std::memset(savePath, 0, sizeof savePath);
  if (!programPath) return;

  // The save file lies in the program's folder.
  const std::string program = WholeProgramPath(programPath);
  // Ends up just behind the last slash of either kind, so the copied folder keeps its separator. A
  // path without one gives 0, and the file name stands alone.
  size_t folder = 0;
  for (size_t i = 0; i < program.size(); ++i)
    if (program[i] == '/' || program[i] == '\\') folder = i + 1;
  // The size of the name includes its terminating zero, so a folder that passes leaves room for
  // the whole string.
  if (folder + sizeof kSaveFileName > sizeof savePath) {
    WriteLine("The program's folder is too deep for the data file: " + program);
    return;
  }
  std::memcpy(savePath, program.data(), folder);
  std::memcpy(savePath + folder, kSaveFileName, sizeof kSaveFileName);

  WriteLine(std::string("Opening data file: ") + savePath);
  // Only a whole image counts: a file cut short is a new career even where
  // its last bytes would leave the magic number standing (its top byte is 0).
  uint8_t image[kCareerSaveSize] = {};
  // A file that cannot be opened leaves this 0 and leads to a new career, the same as a short one.
  size_t got = 0;
  if (FILE* f = std::fopen(savePath, "rb")) {
    got = std::fread(image, 1, sizeof image, f);
    std::fclose(f);
  }
  if (got == sizeof image)
    ReadImage(image);
  else
    MakeNewCareer();
  notInitialised = 0;
}

CareerState::~CareerState() { Save(); }

// Clears the fields that are stored in the file. The save path and the modes are not among them
// and survive a call from MakeNewCareer.
void CareerState::ClearImage() {
  std::memset(reservedHead, 0, sizeof reservedHead);
  chosenCar = chosenPaint = controller = detail = musicOff = difficulty = 0;
  unlockFlags = 0;
  std::memset(playerName, 0, sizeof playerName);
  std::memset(hallOfFame, 0, sizeof hallOfFame);
  std::memset(reservedMiddle, 0, sizeof reservedMiddle);
  speechOn = 0;
  cash = 0.0f;
  stealsAttempted = stealsSucceeded = reservedWord = 0;
  largestHeist = totalPayout = 0.0f;
  day = 0;
  std::memset(crimeDiary, 0, sizeof crimeDiary);
  magic = 0;
}

// Replaces the stored fields with the starting values. The constructor uses it when no whole file
// was read, and ReadImage when the magic number is wrong.
void CareerState::MakeNewCareer() {
  ClearImage();
  CopyText(playerName, sizeof playerName, kNewPlayerName);
  for (int g = 0; g < kHallOfFameGroups; ++g) {
    HallOfFameEntry* group = hallOfFame[g];
    // The draw advances the shared random sequence once per place, 33 times in all, whichever name
    // comes out.
    for (int p = 0; p < kHallOfFamePlaces; ++p) CopyText(group[p].name, sizeof group[p].name, kDefaultNames[NextRandom() % 20]);
    // The base is scaled by -5 and cut, then subtracted: 5.4706 gives -27, and the three places
    // become 5 * 28 = 140, 170 and 200. The times rise from place to place, as InsertHallOfFame
    // expects.
    const int t = int(kDefaultTimeBase[g] * -5.0f);  // truncated toward zero
    const int offsets[kHallOfFamePlaces] = {1, 7, 13};
    for (int p = 0; p < kHallOfFamePlaces; ++p) {
      group[p].time = float(5 * (offsets[p] - t));
      group[p].car = 99;
    }
  }
  detail = 1;
  speechOn = 1;
  CopyText(crimeDiary, sizeof crimeDiary, kCleanDiary);
  magic = kCareerSaveMagic;
}

void CareerState::WriteImage(uint8_t image[kCareerSaveSize]) const {
  std::memset(image, 0, kCareerSaveSize);
  std::memcpy(image, reservedHead, sizeof reservedHead);
  PutI32(image + kOffChosenCar, chosenCar);
  PutI32(image + kOffChosenPaint, chosenPaint);
  PutI32(image + kOffController, controller);
  PutI32(image + kOffDetail, detail);
  PutI32(image + kOffMusicOff, musicOff);
  PutI32(image + kOffDifficulty, difficulty);
  PutU32(image + kOffUnlockFlags, unlockFlags);
  std::memcpy(image + kOffPlayerName, playerName, sizeof playerName);
  for (int g = 0; g < kHallOfFameGroups; ++g)
    for (int p = 0; p < kHallOfFamePlaces; ++p) {
      uint8_t* e = image + kOffHallOfFame + g * kHallOfFameGroupSize + p * kHallOfFameEntrySize;
      // Exactly 15 bytes of name, followed by the time at 15 and the car at 19, fill the 23 bytes
      // of an entry.
      std::memcpy(e, hallOfFame[g][p].name, 15);
      PutF32(e + 15, hallOfFame[g][p].time);
      PutI32(e + 19, hallOfFame[g][p].car);
    }
  std::memcpy(image + kOffReservedMiddle, reservedMiddle, sizeof reservedMiddle);
  PutI32(image + kOffSpeechOn, speechOn);
  PutF32(image + kOffCash, cash);
  PutI32(image + kOffStealsAttempted, stealsAttempted);
  PutI32(image + kOffStealsSucceeded, stealsSucceeded);
  PutI32(image + kOffReservedWord, reservedWord);
  PutF32(image + kOffLargestHeist, largestHeist);
  PutF32(image + kOffTotalPayout, totalPayout);
  PutI32(image + kOffDay, day);
  std::memcpy(image + kOffCrimeDiary, crimeDiary, sizeof crimeDiary);
  PutI32(image + kOffMagic, magic);
}

void CareerState::ReadImage(const uint8_t image[kCareerSaveSize]) {
  // Checked before the first field is touched, so an image with another magic number contributes
  // nothing.
  if (GetI32(image + kOffMagic) != kCareerSaveMagic) {
    MakeNewCareer();
    return;
  }
  std::memcpy(reservedHead, image, sizeof reservedHead);
  chosenCar = GetI32(image + kOffChosenCar);
  chosenPaint = GetI32(image + kOffChosenPaint);
  controller = GetI32(image + kOffController);
  detail = GetI32(image + kOffDetail);
  musicOff = GetI32(image + kOffMusicOff);
  difficulty = GetI32(image + kOffDifficulty);
  unlockFlags = GetU32(image + kOffUnlockFlags);
  std::memcpy(playerName, image + kOffPlayerName, sizeof playerName);
  // The file may hold 15 characters without a zero, so the last byte is forced to end the text.
  // The hall of fame names and the diary get the same treatment.
  playerName[sizeof playerName - 1] = 0;
  for (int g = 0; g < kHallOfFameGroups; ++g)
    for (int p = 0; p < kHallOfFamePlaces; ++p) {
      const uint8_t* e = image + kOffHallOfFame + g * kHallOfFameGroupSize + p * kHallOfFameEntrySize;
      HallOfFameEntry& h = hallOfFame[g][p];
      std::memcpy(h.name, e, 15);
      h.name[14] = 0;
      h.time = GetF32(e + 15);
      h.car = GetI32(e + 19);
    }
  std::memcpy(reservedMiddle, image + kOffReservedMiddle, sizeof reservedMiddle);
  speechOn = GetI32(image + kOffSpeechOn);
  cash = GetF32(image + kOffCash);
  stealsAttempted = GetI32(image + kOffStealsAttempted);
  stealsSucceeded = GetI32(image + kOffStealsSucceeded);
  reservedWord = GetI32(image + kOffReservedWord);
  largestHeist = GetF32(image + kOffLargestHeist);
  totalPayout = GetF32(image + kOffTotalPayout);
  day = GetI32(image + kOffDay);
  std::memcpy(crimeDiary, image + kOffCrimeDiary, sizeof crimeDiary);
  crimeDiary[sizeof crimeDiary - 1] = 0;
  magic = kCareerSaveMagic;

  // Options the screens index tables with come back to their new-career
  // values when the file holds something else.
  bool repaired = false;
  // Tests both ends inclusively and resets just the field that fails: a chosenCar of 8 becomes 0,
  // while the rest of the career is kept. The fallbacks have to match what MakeNewCareer sets,
  // which is 1 for detail and speechOn.
  auto keep = [&repaired](int32_t& field, int32_t lo, int32_t hi, int32_t fresh) {
    if (field < lo || field > hi) {
      field = fresh;
      repaired = true;
    }
  };
  keep(chosenCar, 0, 7, 0);
  keep(chosenPaint, 0, 2, 0);
  keep(controller, 0, 4, 0);
  keep(detail, 0, 2, 1);
  keep(musicOff, 0, 1, 0);
  keep(speechOn, 0, 1, 1);
  if (repaired) WriteLine("Data file: settings out of range were reset.");
}

void CareerState::Save() {
  // Without a finished load there may be no valid path, and the fields may be blank.
  if (notInitialised) return;
  WriteLine(std::string("Writing data file: ") + savePath);
  uint8_t image[kCareerSaveSize];
  WriteImage(image);

  // The new career replaces the old file in one step (through a file of its
  // own beside it), so a save that fails leaves the previous career whole;
  // a read-only file is left alone, and a link keeps pointing at the file
  // that now holds the new career.
  std::string reason;
  if (ReplaceFileContents(savePath, image, sizeof image, &reason))
    WriteLine("Done writing data file.");
  else
    WriteLine(std::string("Unable to write data file: ") + savePath + " (" + reason + ")");
}

// The pointer leads into the career itself, so a change made through it goes into the next save.
// It is valid as long as this object lives.
HallOfFameEntry* CareerState::HallOfFameEntryAt(int group, int place) {
  if (group < 0 || group >= kHallOfFameGroups || place < 0 || place >= kHallOfFamePlaces) return nullptr;
  return &hallOfFame[group][place];
}

// Puts a result into its group if it beats one of the three times; a slower one changes nothing. A
// time of 150 against 140, 170 and 200 leaves 140, 150 and 170.
void CareerState::InsertHallOfFame(int group, int car, float time, const char* name) {
  if (group < 0 || group >= kHallOfFameGroups) return;
  HallOfFameEntry entry;
  CopyText(entry.name, sizeof entry.name, name);
  entry.time = time;
  entry.car = car;
  HallOfFameEntry* places = hallOfFame[group];
  int found = -1;
  for (int p = 0; p < kHallOfFamePlaces; ++p)
    if (places[p].time > time) {
      found = p;
      break;
    }
  if (found < 0) return;
  // Runs from the bottom up, so each entry is copied down before it is overwritten; the last place
  // drops out.
  for (int p = kHallOfFamePlaces - 1; p > found; --p) places[p] = places[p - 1];
  places[found] = entry;
}
