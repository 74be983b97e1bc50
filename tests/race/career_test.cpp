/*
 * Checks how a career survives between runs, with the bytes of its save file as the yardstick. A
 * CareerState is built from the program's path, looks for racing.inf in the same folder, and
 * becomes a new career when that file is absent or unusable. Leaving scope saves it again unless
 * notInitialised is set, so tests use inner scopes to get the file written and set the flag to
 * prevent it. NewCareerFile and the Put helpers build expected or damaged bytes by hand, while
 * SaveDay and DayOf carry one recognisable value through saves that succeed or fail.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "race/career.h"
#include "tests/media/archive_fixture.h"

namespace {

// A file that cannot be opened gives an empty vector, so a missing save shows up as a failed
// comparison. The stream-buffer iterators take the bytes raw; formatted reading would skip
// whitespace bytes.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Stores x with its lowest byte first by shifting, whatever the byte order of the machine. The
// ASSERT leaves only this helper when the offset does not fit; the calling test goes on.
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  const uint8_t le[4] = {uint8_t(x), uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(x >> 24)};
  ASSERT_LE(at + 4, v.size());
  std::copy(le, le + 4, v.begin() + long(at));
}
// Moves the bit pattern, not the numeric value: 100.0f is 0x42C80000 and lands in the file as 00
// 00 C8 42.
void PutFloat(std::vector<uint8_t>& v, size_t at, float f) {
  uint32_t x;
  std::memcpy(&x, &f, 4);
  Put32(v, at, x);
}
// Writes no terminator and checks no bounds. The caller needs zero bytes behind the text, so a
// field that held a longer text has to be cleared first.
void PutText(std::vector<uint8_t>& v, size_t at, const char* s) { std::memcpy(&v[at], s, std::strlen(s)); }

// The default times of each group's three places, in seconds.
const float kDefaultTimes[11][3] = {{140, 170, 200}, {185, 215, 245}, {175, 205, 235}, {275, 305, 335},
                                    {360, 390, 420}, {385, 415, 445}, {475, 505, 535}, {665, 695, 725},
                                    {765, 795, 825}, {975, 1005, 1035}, {4795, 4825, 4855}};

// A new career's save file, laid out from the file's description.
std::vector<uint8_t> NewCareerFile() {
  // Bytes that no line below sets stay zero, and that includes the terminators behind the texts.
  std::vector<uint8_t> v(2747, 0);
  Put32(v, 148, 1);  // detail medium
  PutText(v, 164, "N.N.");
  for (int g = 0; g < 11; ++g)
    for (int p = 0; p < 3; ++p) {
      // A place takes 23 bytes: 15 for the name, 4 for the time, 4 for the car. Three places make
      // the 69 bytes of a group, so group 4 starts at 179 + 276 = 455 and the last place of group
      // 10 ends at 938.
      size_t at = 179 + 69 * g + 23 * p;
      PutText(v, at, "N/A");
      PutFloat(v, at + 15, kDefaultTimes[g][p]);
      // Default places carry car 99, which lets a test tell them from an entry it inserted with
      // car 0.
      Put32(v, at + 19, 99);
    }
  Put32(v, 2456, 1);  // speech on
  PutText(v, 2488, "Crime Diary: Your police file is still clean");
  // The magic number fills the last four bytes, 2743 to 2746, right behind the 255 bytes of diary
  // text. A file cut short by one byte therefore has no complete magic.
  Put32(v, 2743, 885993);
  return v;
}

// googletest builds a new fixture for each test, so no save file carries over. `dir` must stay the
// first member, because the two paths below are initialised from it.
class CareerTest : public ::testing::Test {
 protected:
  ScratchFolder dir;
  std::string program = dir.File("kestrelrun");
  std::string save = dir.File("racing.inf");
};

TEST_F(CareerTest, FirstStartWritesANewCareer) {
  ASSERT_FALSE(std::filesystem::exists(save));
  {
    // The inner scope ends before the file is read back, so the comparison below sees what the
    // destructor saved.
    CareerState career(program.c_str());
    EXPECT_EQ(career.notInitialised, 0);
    EXPECT_STREQ(career.savePath, save.c_str());
    EXPECT_STREQ(career.GetPlayerName(), "N.N.");
    EXPECT_EQ(career.GetDetail(), 1);
    EXPECT_EQ(career.GetSpeechOn(), 1);
    EXPECT_EQ(career.GetMusicOff(), 0);
    EXPECT_EQ(career.GetController(), 0);
    EXPECT_EQ(career.GetUnlockFlags(), 0u);
    EXPECT_EQ(career.cash, 0.0f);
    EXPECT_EQ(career.networkMode, 0);
    EXPECT_EQ(career.runMode, 0);
    EXPECT_EQ(career.city, 0);
    EXPECT_STREQ(career.crimeDiary, "Crime Diary: Your police file is still clean");
    for (int g = 0; g < 11; ++g)
      for (int p = 0; p < 3; ++p) {
        HallOfFameEntry* e = career.HallOfFameEntryAt(g, p);
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->name, "N/A");
        EXPECT_EQ(e->time, kDefaultTimes[g][p]) << g << "," << p;
        EXPECT_EQ(e->car, 99);
      }
    // Groups run from 0 to 10 and places from 0 to 2; an index outside them gives null instead of
    // a neighbouring entry.
    EXPECT_EQ(career.HallOfFameEntryAt(11, 0), nullptr);
    EXPECT_EQ(career.HallOfFameEntryAt(0, 3), nullptr);
    EXPECT_EQ(career.HallOfFameEntryAt(-1, 0), nullptr);
  }
  EXPECT_EQ(ReadFile(save), NewCareerFile());
  EXPECT_FALSE(std::filesystem::exists(save + ".tmp"));
}

// Changes the fields in memory, lets the destructor save them, and compares the result with a new
// career's bytes patched at the matching offsets. A second career then reads the file, which
// covers the way back.
TEST_F(CareerTest, FieldsRoundTripAtTheirOffsets) {
  {
    CareerState career(program.c_str());
    career.chosenCar = 5;
    career.chosenPaint = 2;
    career.controller = 4;
    career.detail = 2;
    career.musicOff = 1;
    career.difficulty = 2;
    career.unlockFlags = 0x20000 | 0x10;
    // Longer than "N.N.", so no byte of the old name is left behind the new terminator.
    std::strcpy(career.playerName, "Kestrel");
    career.speechOn = 0;
    career.cash = 1234.5f;
    career.stealsAttempted = 7;
    career.stealsSucceeded = 3;
    career.largestHeist = 900.25f;
    career.totalPayout = 2000.5f;
    career.day = 9;
    // The new diary text has 37 characters, the default one 44. With strcpy alone, the tail of the
    // default would stay behind the terminator and reach the file, where zeros are expected.
    std::memset(career.crimeDiary, 0, sizeof career.crimeDiary);
    std::strcpy(career.crimeDiary, "Crime Diary: Attempting heist in Hull");
    // 100 seconds beats group 4's best of 360, so the entry goes in front and the 420 of the third
    // place drops out.
    career.InsertHallOfFame(4, 0, 100.0f, "Kestrel");
    career.city = 6;  // not saved
  }
  std::vector<uint8_t> file = ReadFile(save);
  ASSERT_EQ(file.size(), 2747u);
  std::vector<uint8_t> expected = NewCareerFile();
  Put32(expected, 136, 5);
  Put32(expected, 140, 2);
  Put32(expected, 144, 4);
  Put32(expected, 148, 2);
  Put32(expected, 152, 1);
  Put32(expected, 156, 2);
  Put32(expected, 160, 0x20010);
  PutText(expected, 164, "Kestrel");
  // Group 4 moves down one place: the new time in front.
  size_t g4 = 179 + 69 * 4;
  // The two places that move overlap their destination: bytes 455 to 500 go to 478 to 523. Copying
  // forward in place would overwrite the second place before it was read, hence the separate
  // vector.
  std::vector<uint8_t> oldPlaces(expected.begin() + long(g4), expected.begin() + long(g4 + 46));
  std::copy(oldPlaces.begin(), oldPlaces.end(), expected.begin() + long(g4 + 23));
  std::memset(&expected[g4], 0, 15);
  PutText(expected, g4, "Kestrel");
  PutFloat(expected, g4 + 15, 100.0f);
  Put32(expected, g4 + 19, 0);
  Put32(expected, 2456, 0);
  PutFloat(expected, 2460, 1234.5f);
  Put32(expected, 2464, 7);
  Put32(expected, 2468, 3);
  // The four bytes at 2472 are skipped and stay zero, as in a new career; no field set above lands
  // there.
  PutFloat(expected, 2476, 900.25f);
  PutFloat(expected, 2480, 2000.5f);
  Put32(expected, 2484, 9);
  // Needed because PutText adds no terminator and the longer default text would show behind the
  // new one.
  std::memset(&expected[2488], 0, 255);
  PutText(expected, 2488, "Crime Diary: Attempting heist in Hull");
  // Comparing byte by byte names the first offset that differs. The size check above keeps file[i]
  // in range.
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(file[i], expected[i]) << "offset " << i;

  CareerState again(program.c_str());
  EXPECT_EQ(again.chosenCar, 5);
  EXPECT_EQ(again.GetController(), 4);
  EXPECT_EQ(again.cash, 1234.5f);
  EXPECT_STREQ(again.GetPlayerName(), "Kestrel");
  EXPECT_EQ(again.HallOfFameEntryAt(4, 0)->time, 100.0f);
  EXPECT_EQ(again.city, 0);
  // Loading and saving without a change must reproduce the same bytes.
  again.Save();
  EXPECT_EQ(ReadFile(save), expected);
}

// An unusable file must lead to a working new career, not to an uninitialised one. The day tells
// the two outcomes apart: 42 comes from the file, 0 from a new career.
TEST_F(CareerTest, UnusableFilesGiveANewCareer) {
  std::vector<uint8_t> good = NewCareerFile();
  Put32(good, 2484, 42);  // day 42 marks the file's own career
  std::vector<uint8_t> wrongMagic = good;
  // One more than the expected magic, with all other bytes good, so the magic alone decides this
  // case.
  Put32(wrongMagic, 2743, 885994);
  std::vector<uint8_t> longer = good;
  longer.resize(5000, 0x77);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int day;
  } cases[] = {
      {"empty", {}, 0},
      {"truncated by one byte", std::vector<uint8_t>(good.begin(), good.end() - 1), 0},
      {"a few bytes", {1, 2, 3}, 0},
      {"wrong magic", wrongMagic, 0},
      {"longer file, first 2747 bytes used", longer, 42},
      {"good", good, 42},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(dir.Write("racing.inf", c.bytes));
    CareerState career(program.c_str());
    EXPECT_EQ(career.notInitialised, 0) << c.what;
    EXPECT_EQ(career.day, c.day) << c.what;
    EXPECT_STREQ(career.GetPlayerName(), "N.N.") << c.what;
    EXPECT_EQ(career.magic, 885993) << c.what;
    career.notInitialised = 1;  // keep the file as it is for the next case
  }
}

// An option out of range falls back to the new career's value, not always to zero: detail and
// speech return to 1. Texts that fill their field without a terminator lose their last character
// to one.
TEST_F(CareerTest, LoadTerminatesTextAndResetsOptionsOutOfRange) {
  std::vector<uint8_t> v = NewCareerFile();
  Put32(v, 136, 8);           // chosen car
  // The bit pattern of a signed -1, a value below the range rather than above it.
  Put32(v, 140, 0xFFFFFFFF);  // paint
  Put32(v, 144, 5);           // controller
  Put32(v, 148, 3);           // detail
  Put32(v, 152, 2);           // music switch
  Put32(v, 2456, 7);          // speech switch
  Put32(v, 156, 9);           // difficulty is kept: nothing indexes with it
  // Fills all 15 bytes of the name. Loading keeps 14 characters and ends the text in the
  // fifteenth.
  std::memset(&v[164], 'A', 15);
  std::memset(&v[179], 'B', 15);
  // These 255 bytes stop just short of the magic at 2743, so the file is still accepted.
  std::memset(&v[2488], 'C', 255);
  ASSERT_TRUE(dir.Write("racing.inf", v));
  CareerState career(program.c_str());
  EXPECT_EQ(career.chosenCar, 0);
  EXPECT_EQ(career.chosenPaint, 0);
  EXPECT_EQ(career.controller, 0);
  EXPECT_EQ(career.detail, 1);
  EXPECT_EQ(career.musicOff, 0);
  EXPECT_EQ(career.speechOn, 1);
  EXPECT_EQ(career.difficulty, 9);
  EXPECT_EQ(std::string(career.playerName), std::string(14, 'A'));
  EXPECT_EQ(std::string(career.HallOfFameEntryAt(0, 0)->name), std::string(14, 'B'));
  EXPECT_EQ(std::string(career.crimeDiary), std::string(254, 'C'));
  career.notInitialised = 1;
}

// The counterpart of the test above: car 7, controller 4 and music 1 are the highest values
// accepted, since 8, 5 and 2 are reset there. Detail 0 and speech 0 differ from the defaults, so a
// needless reset would show.
TEST_F(CareerTest, ValidOptionsAreKept) {
  std::vector<uint8_t> v = NewCareerFile();
  Put32(v, 136, 7);
  Put32(v, 140, 2);
  Put32(v, 144, 4);
  Put32(v, 148, 0);
  Put32(v, 152, 1);
  Put32(v, 2456, 0);
  v[100] = 0x5A;   // reserved bytes go back to the file unchanged
  v[2000] = 0xA5;
  ASSERT_TRUE(dir.Write("racing.inf", v));
  {
    CareerState career(program.c_str());
    EXPECT_EQ(career.chosenCar, 7);
    EXPECT_EQ(career.chosenPaint, 2);
    EXPECT_EQ(career.controller, 4);
    EXPECT_EQ(career.detail, 0);
    EXPECT_EQ(career.musicOff, 1);
    EXPECT_EQ(career.speechOn, 0);
  }
  EXPECT_EQ(ReadFile(save), v);
}

// Everything in the save file's folder, by name.
std::set<std::string> FolderNames(const std::string& folder) {
  // A directory is listed in no fixed order; the set makes the comparison independent of it.
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Follows a symbolic link to the file behind it. The mask leaves the permission bits alone, so the
// result compares with an octal value such as 0644.
std::filesystem::perms PermsOf(const std::string& path) {
  return std::filesystem::status(path).permissions() & std::filesystem::perms::mask;
}

// Saves a career whose day is `day`; returns what the save wrote.
std::string SaveDay(const std::string& program, int day) {
  CareerState career(program.c_str());
  career.day = day;
  // The capture covers the explicit save only, so the returned text holds the messages of a single
  // attempt.
  testing::internal::CaptureStdout();
  career.Save();
  std::string out = testing::internal::GetCapturedStdout();
  career.notInitialised = 1;  // no second save on the way out
  return out;
}

// Gives -1 for a file of any other size, including the empty vector of an unreadable one. The top
// byte is widened to unsigned before the shift, since 128 or more shifted by 24 does not fit an
// int.
int32_t DayOf(const std::vector<uint8_t>& file) {
  if (file.size() != 2747) return -1;
  return int32_t(file[2484] | (file[2485] << 8) | (file[2486] << 16) | (uint32_t(file[2487]) << 24));
}

// A leftover temporary file or folder of the old fixed name is no reason to
// skip a save: each save makes a temporary file of its own, and leaves none.
TEST_F(CareerTest, LeftoverTemporaryFilesDoNotBlockTheSave) {
  ASSERT_TRUE(dir.Write("racing.inf.tmp", {1, 2, 3}));
  std::string out = SaveDay(program, 5);
  EXPECT_NE(out.find("Done writing data file."), std::string::npos) << out;
  EXPECT_EQ(DayOf(ReadFile(save)), 5);
  std::filesystem::remove(save + ".tmp");
  // A folder under that name could not be opened for writing at all, a harder obstacle than the
  // leftover file.
  std::filesystem::create_directory(save + ".tmp");
  out = SaveDay(program, 6);
  EXPECT_NE(out.find("Done writing data file."), std::string::npos) << out;
  EXPECT_EQ(DayOf(ReadFile(save)), 6);
  // The remaining racing.inf.tmp is the folder created above; the save added nothing of its own.
  EXPECT_EQ(FolderNames(dir.path()), (std::set<std::string>{"racing.inf", "racing.inf.tmp"}));
}

// Replacing a file by renaming another over it needs write permission on the folder, not on the
// file. The refusal therefore has to come from the file's own permissions, and the career on disk
// stays at day 5.
TEST_F(CareerTest, AReadOnlyFileIsLeftUnchanged) {
  SaveDay(program, 5);
  const std::vector<uint8_t> before = ReadFile(save);
  std::filesystem::permissions(save, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  std::string out = SaveDay(program, 6);
  EXPECT_NE(out.find("Unable to write data file: " + save + " (Permission denied)"), std::string::npos) << out;
  EXPECT_EQ(out.find("Done writing data file."), std::string::npos) << out;
  EXPECT_EQ(ReadFile(save), before);
  EXPECT_EQ(PermsOf(save), std::filesystem::perms(0444));
  EXPECT_EQ(FolderNames(dir.path()), std::set<std::string>{"racing.inf"});
}

TEST_F(CareerTest, ASaveKeepsTheFilesPermissions) {
  SaveDay(program, 5);
  // 0640 differs both from an owner-only 0600 and from the 0644 a plain new file gets below, so
  // neither can pass for the kept permissions.
  std::filesystem::permissions(save, std::filesystem::perms(0640));
  SaveDay(program, 6);
  EXPECT_EQ(DayOf(ReadFile(save)), 6);
  EXPECT_EQ(PermsOf(save), std::filesystem::perms(0640));
  // A new file gets what a plain new file would get, not the temporary
  // file's owner-only permissions.
  std::filesystem::remove(save);
  // The mask belongs to the whole process, so it is set to a known value and put back right after
  // the save. With 022, a plain new file gets 0666 without the write bits for group and others,
  // which is 0644.
  const mode_t mask = umask(022);
  SaveDay(program, 7);
  umask(mask);
  EXPECT_EQ(PermsOf(save), std::filesystem::perms(0644));
}

// "racing.inf" as a link to a file elsewhere (the career kept on another
// disk): the link stays, and the file it points to gets the new career.
TEST_F(CareerTest, ASymbolicLinkKeepsItsLinkAndItsTargetGetsTheCareer) {
  ScratchFolder elsewhere;
  const std::string target = elsewhere.File("career.bin");
  SaveDay(program, 5);
  std::filesystem::rename(save, target);
  std::filesystem::create_symlink(target, save);
  {
    CareerState career(program.c_str());
    EXPECT_EQ(career.day, 5);  // read through the link
    career.day = 6;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(save));
  EXPECT_EQ(std::filesystem::read_symlink(save), target);
  EXPECT_EQ(DayOf(ReadFile(target)), 6);
  EXPECT_EQ(FolderNames(elsewhere.path()), std::set<std::string>{"career.bin"});
  EXPECT_EQ(FolderNames(dir.path()), std::set<std::string>{"racing.inf"});

  // A relative link, through a second link, to a file not there yet.
  std::filesystem::remove(save);
  // Removing `save` took away the link alone, so the target has to be removed separately.
  std::filesystem::remove(target);
  std::filesystem::create_directory(dir.File("saves"));
  // A relative link is resolved from the folder that holds it. racing.inf leads to saves/link2,
  // whose "career.bin" means saves/career.bin and not a file beside racing.inf.
  std::filesystem::create_symlink("saves/link2", save);
  std::filesystem::create_symlink("career.bin", dir.File("saves/link2"));
  SaveDay(program, 7);
  EXPECT_TRUE(std::filesystem::is_symlink(save));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("saves/link2")));
  EXPECT_EQ(DayOf(ReadFile(dir.File("saves/career.bin"))), 7);
  EXPECT_EQ(FolderNames(dir.File("saves")), (std::set<std::string>{"career.bin", "link2"}));
}

// Goes through three kinds of failure: a write that breaks off, a folder in the file's place, and
// a link without an end. After each one the folder must hold the same names as before.
TEST_F(CareerTest, FailedSavesKeepThePreviousCareerAndLeaveNoTemporaryFile) {
  SaveDay(program, 5);
  const std::vector<uint8_t> before = ReadFile(save);
  ASSERT_EQ(DayOf(before), 5);

  // The disk refuses the bytes (here a file-size limit below the save's
  // size): the temporary file goes again.
  struct sigaction ignore = {}, old = {};
  // The default action of SIGXFSZ ends the process. With the signal ignored, the write fails with
  // an error instead, and the save can report it.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  struct rlimit limit, small;
  getrlimit(RLIMIT_FSIZE, &limit);
  small = limit;
  // 1000 bytes is less than the 2747 of a save. Only the soft limit is lowered, so it can be
  // raised again without special rights.
  small.rlim_cur = 1000;
  setrlimit(RLIMIT_FSIZE, &small);
  std::string out = SaveDay(program, 6);
  // The limit covers all files the process writes, so it is lifted before the checks, and before
  // the signal gets its old action back.
  setrlimit(RLIMIT_FSIZE, &limit);
  sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_NE(out.find("Unable to write data file: " + save + " (File too large)"), std::string::npos) << out;
  EXPECT_EQ(ReadFile(save), before);
  EXPECT_EQ(FolderNames(dir.path()), std::set<std::string>{"racing.inf"});

  // Something that is not a file in its place: left alone.
  ScratchFolder other;
  const std::string otherProgram = other.File("kestrelrun");
  std::filesystem::create_directory(other.File("racing.inf"));
  out = SaveDay(otherProgram, 6);
  EXPECT_NE(out.find("Unable to write data file: " + other.File("racing.inf") + " (Is a directory)"),
            std::string::npos)
      << out;
  EXPECT_EQ(FolderNames(other.path()), std::set<std::string>{"racing.inf"});

  // A link that points at itself.
  std::filesystem::remove(other.File("racing.inf"));
  // Following this link never reaches a file, so the save has to give up by itself. The reason in
  // the message is left open here.
  std::filesystem::create_symlink("racing.inf", other.File("racing.inf"));
  out = SaveDay(otherProgram, 6);
  EXPECT_NE(out.find("Unable to write data file: "), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::is_symlink(other.File("racing.inf")));
  EXPECT_EQ(FolderNames(other.path()), std::set<std::string>{"racing.inf"});
}

// Expects the exact output, so an additional or reordered line fails. The destructor saves once
// more after the capture has ended.
TEST_F(CareerTest, SaveWritesItsLines) {
  CareerState career(program.c_str());
  testing::internal::CaptureStdout();
  career.Save();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Writing data file: " + save + "\nDone writing data file.\n");
}

// Everything after the last slash or backslash is replaced by "racing.inf"; a path without either
// gives the bare name. The folder need not exist for the path to be worked out.
TEST(CareerPath, WhereTheSaveFileLies) {
  struct Case {
    const char* program;
    const char* savePath;
  } cases[] = {
      {"kestrelrun", "racing.inf"},
      {"games\\kr\\kestrelrun.exe", "games\\kr\\racing.inf"},
      {"no-such-folder/kestrelrun", "no-such-folder/racing.inf"},
      {"", "racing.inf"},
  };
  for (const Case& c : cases) {
    CareerState career(c.program);
    EXPECT_STREQ(career.savePath, c.savePath);
    career.notInitialised = 1;  // nothing is written here
  }
}

// The folder and "racing.inf" may take up to 512 characters, well past the
// 260 of the argument buffer.
TEST(CareerPath, AFolderUpTo512CharactersIsKept) {
  // "racing.inf" has 10 characters, so these folders give paths of 310 and 512 characters, the
  // second exactly at the limit.
  for (size_t folderChars : {size_t(300), size_t(502)}) {
    const std::string folder = "/" + std::string(folderChars - 2, 'd') + "/";
    ASSERT_EQ(folder.size(), folderChars);
    const std::string program = folder + "kestrelrun";
    CareerState career(program.c_str());
    EXPECT_EQ(career.notInitialised, 0) << folderChars;
    EXPECT_EQ(std::string(career.savePath), folder + "racing.inf");
    career.notInitialised = 1;  // the folder is not there: nothing is written
  }
  const std::string tooDeep = "/" + std::string(501, 'd') + "/kestrelrun";  // 513 with "racing.inf"
  CareerState career(tooDeep.c_str());
  EXPECT_EQ(career.notInitialised, 1);
}

// Both cases end with notInitialised set, and for the folder that is too deep the save path stays
// empty instead of holding a shortened path that names another place.
TEST(CareerPath, NoPathOrTooDeepAFolderLeavesTheCareerUninitialised) {
  CareerState none(nullptr);
  EXPECT_EQ(none.notInitialised, 1);
  none.Save();  // does nothing
  const std::string deep = "/" + std::string(600, 'd') + "/kestrelrun";
  CareerState tooDeep(deep.c_str());
  EXPECT_EQ(tooDeep.notInitialised, 1);
  EXPECT_EQ(tooDeep.savePath[0], 0);
}

// A time enters before the first place it strictly beats. 150 is slower than 140 but faster than
// 170, so it comes second, 170 moves to third and 200 drops out.
TEST(CareerHallOfFame, InsertKeepsThreeBestTimes) {
  struct Case {
    float time;
    float expected[3];
  } cases[] = {
      {150.0f, {140, 150, 170}},
      {200.0f, {140, 170, 200}},  // equal to the third place: not entered
      {100.0f, {100, 140, 170}},
      {170.0f, {140, 170, 170}},  // behind the equal time
      {300.0f, {140, 170, 200}},
  };
  for (const Case& c : cases) {
    CareerState career(nullptr);
    career.MakeNewCareer();
    // The name has 16 characters; the 15-byte field keeps 14 and a terminator.
    career.InsertHallOfFame(0, 0, c.time, "Fifteen letters!");
    for (int p = 0; p < 3; ++p) EXPECT_EQ(career.HallOfFameEntryAt(0, p)->time, c.expected[p]) << c.time;
    for (int p = 0; p < 3; ++p) {
      // Car 0 marks the inserted entry among defaults with car 99. For 200 and 300 seconds nothing
      // was entered, so no name is checked.
      if (career.HallOfFameEntryAt(0, p)->car == 0) {
        EXPECT_STREQ(career.HallOfFameEntryAt(0, p)->name, "Fifteen letter");
      }
    }
    // Other groups are untouched, group 10 keeps its defaults.
    EXPECT_EQ(career.HallOfFameEntryAt(10, 0)->time, 4795.0f);
    EXPECT_EQ(career.HallOfFameEntryAt(1, 0)->time, 185.0f);
  }
  CareerState career(nullptr);
  career.MakeNewCareer();
  // Groups outside 0 to 10 are ignored. Had one been redirected to group 0, its 1.0 would take the
  // second place there, and the last check, which expects 140, would fail.
  career.InsertHallOfFame(11, 0, 1.0f, "x");
  career.InsertHallOfFame(-1, 0, 1.0f, "x");
  // A null name is stored as an empty text, and the time still counts.
  career.InsertHallOfFame(0, 0, 1.0f, nullptr);
  EXPECT_STREQ(career.HallOfFameEntryAt(0, 0)->name, "");
  EXPECT_EQ(career.HallOfFameEntryAt(0, 1)->time, 140.0f);
}

}  // namespace
