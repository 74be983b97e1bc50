// The player's career and options, kept in the save file "racing.inf" beside
// the program. The save file is 2747 bytes, little-endian and packed; it is
// read and written field by field at these offsets:
//
//    0  136  reserved             2456  4  speechOn
//  136    4  chosenCar            2460  4  cash (float)
//  140    4  chosenPaint          2464  4  stealsAttempted
//  144    4  controller           2468  4  stealsSucceeded
//  148    4  detail               2472  4  reserved
//  152    4  musicOff             2476  4  largestHeist (float)
//  156    4  difficulty           2480  4  totalPayout (float)
//  160    4  unlockFlags          2484  4  day
//  164   15  playerName           2488 255 crimeDiary
//  179  759  hallOfFame[11][3]    2743  4  magic (885993)
//  938 1518  reserved
//
// A hall-of-fame entry is 23 bytes: name[15], time (float), car (int32);
// group g, place p lies at 179 + 69 g + 23 p.
#pragma once
#include <cstdint>

inline constexpr int kCareerSaveSize = 2747;
inline constexpr int32_t kCareerSaveMagic = 885993;  // 0xD84E9
inline constexpr int kHallOfFameGroups = 11;         // one per city, and one more
inline constexpr int kHallOfFamePlaces = 3;

struct HallOfFameEntry {
  char name[15];  // at most 14 characters
  float time;     // seconds
  int32_t car;    // 99 in the default entries
};

// unlockFlags: bit n - 1 opens car model n (3..7); bit 16 + i opens city i.
inline constexpr uint32_t kUnlockAllCars = 0xFFFF;
inline constexpr uint32_t kUnlockAllCities = 0x0FFF0000;
inline constexpr uint32_t CityUnlockBit(int city) { return 0x10000u << city; }

class CareerState {
 public:
  // Loads the save file that lies beside the program (programPath is the
  // program's own path; one cut short by the 260-byte argument buffer is
  // taken whole from the running program), or makes a new career. Without a
  // path, or when the folder and "racing.inf" come to more than 512
  // characters, the record stays uninitialised and is never saved.
  explicit CareerState(const char* programPath);
  // Saves.
  ~CareerState();
  CareerState(const CareerState&) = delete;
  CareerState& operator=(const CareerState&) = delete;

  // Writes the save file. The old file is replaced only once the new one
  // is complete and on the disk, so a failed save never loses the previous
  // career; a read-only file is left as it is, and when "racing.inf" is a
  // symbolic link the file it points to gets the new career.
  void Save();

  int32_t GetController() const { return controller; }
  int32_t GetDetail() const { return detail; }
  int32_t GetMusicOff() const { return musicOff; }
  uint32_t GetUnlockFlags() const { return unlockFlags; }
  int32_t GetSpeechOn() const { return speechOn; }
  char* GetPlayerName() { return playerName; }
  // Null for a group or place out of range.
  HallOfFameEntry* HallOfFameEntryAt(int group, int place);
  // Enters a time into a group's three places when it beats one of them
  // (a time equal to a stored one goes behind it).
  void InsertHallOfFame(int group, int car, float time, const char* name);

  // Clears the record and fills in a new career.
  void MakeNewCareer();
  // The save-file image of the record, and the record from an image (the
  // text fields are terminated and out-of-range options are brought back
  // to their new-career values; a wrong magic number makes a new career).
  void WriteImage(uint8_t image[kCareerSaveSize]) const;
  void ReadImage(const uint8_t image[kCareerSaveSize]);

  // ---- the save-file image ----
  uint8_t reservedHead[136];
  int32_t chosenCar;      // 1..7, 0 before the first choice
  int32_t chosenPaint;    // 1 or 2, 0 before the first choice
  int32_t controller;     // 0 keyboard, 1 mouse, 2 joystick, 3 wheel, 4 game pad
  int32_t detail;         // 0 high, 1 medium, 2 low
  int32_t musicOff;       // 0 plays, 1 off
  int32_t difficulty;     // 0..2
  uint32_t unlockFlags;
  char playerName[15];
  HallOfFameEntry hallOfFame[kHallOfFameGroups][kHallOfFamePlaces];
  uint8_t reservedMiddle[1518];
  int32_t speechOn;       // 1 speech plays, 0 silent
  float cash;
  int32_t stealsAttempted;
  int32_t stealsSucceeded;
  int32_t reservedWord;
  float largestHeist;
  float totalPayout;
  int32_t day;
  char crimeDiary[255];
  int32_t magic;

  // ---- run-time fields, never saved ----
  char savePath[513];      // the program's folder plus "racing.inf"
  int32_t notInitialised;  // 1 until loaded or made new; Save does nothing meanwhile
  int32_t networkMode;     // 1 runs the network lobby before a race; nothing sets it
  int32_t runMode;         // 1 once city selection has stored a city
  int32_t city;            // 0..9, the city of the next heist

 private:
  void ClearImage();
};

// The career of the running game (null before start-up and after teardown).
extern CareerState* gCareerState;
