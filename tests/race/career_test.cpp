#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "race/career.h"
#include "tests/media/archive_fixture.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  const uint8_t le[4] = {uint8_t(x), uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(x >> 24)};
  ASSERT_LE(at + 4, v.size());
  std::copy(le, le + 4, v.begin() + long(at));
}
void PutFloat(std::vector<uint8_t>& v, size_t at, float f) {
  uint32_t x;
  std::memcpy(&x, &f, 4);
  Put32(v, at, x);
}
void PutText(std::vector<uint8_t>& v, size_t at, const char* s) { std::memcpy(&v[at], s, std::strlen(s)); }

// The default times of each group's three places, in seconds.
const float kDefaultTimes[11][3] = {{140, 170, 200}, {185, 215, 245}, {175, 205, 235}, {275, 305, 335},
                                    {360, 390, 420}, {385, 415, 445}, {475, 505, 535}, {665, 695, 725},
                                    {765, 795, 825}, {975, 1005, 1035}, {4795, 4825, 4855}};

// A new career's save file, laid out from the file's description.
std::vector<uint8_t> NewCareerFile() {
  std::vector<uint8_t> v(2747, 0);
  Put32(v, 148, 1);  // detail medium
  PutText(v, 164, "N.N.");
  for (int g = 0; g < 11; ++g)
    for (int p = 0; p < 3; ++p) {
      size_t at = 179 + 69 * g + 23 * p;
      PutText(v, at, "N/A");
      PutFloat(v, at + 15, kDefaultTimes[g][p]);
      Put32(v, at + 19, 99);
    }
  Put32(v, 2456, 1);  // speech on
  PutText(v, 2488, "Crime Diary: Your police file is still clean");
  Put32(v, 2743, 885993);
  return v;
}

class CareerTest : public ::testing::Test {
 protected:
  ScratchFolder dir;
  std::string program = dir.File("kestrelrun");
  std::string save = dir.File("racing.inf");
};

TEST_F(CareerTest, FirstStartWritesANewCareer) {
  ASSERT_FALSE(std::filesystem::exists(save));
  {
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
    EXPECT_EQ(career.HallOfFameEntryAt(11, 0), nullptr);
    EXPECT_EQ(career.HallOfFameEntryAt(0, 3), nullptr);
    EXPECT_EQ(career.HallOfFameEntryAt(-1, 0), nullptr);
  }
  EXPECT_EQ(ReadFile(save), NewCareerFile());
  EXPECT_FALSE(std::filesystem::exists(save + ".tmp"));
}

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
    std::strcpy(career.playerName, "Kestrel");
    career.speechOn = 0;
    career.cash = 1234.5f;
    career.stealsAttempted = 7;
    career.stealsSucceeded = 3;
    career.largestHeist = 900.25f;
    career.totalPayout = 2000.5f;
    career.day = 9;
    std::memset(career.crimeDiary, 0, sizeof career.crimeDiary);
    std::strcpy(career.crimeDiary, "Crime Diary: Attempting heist in Hull");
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
  PutFloat(expected, 2476, 900.25f);
  PutFloat(expected, 2480, 2000.5f);
  Put32(expected, 2484, 9);
  std::memset(&expected[2488], 0, 255);
  PutText(expected, 2488, "Crime Diary: Attempting heist in Hull");
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(file[i], expected[i]) << "offset " << i;

  CareerState again(program.c_str());
  EXPECT_EQ(again.chosenCar, 5);
  EXPECT_EQ(again.GetController(), 4);
  EXPECT_EQ(again.cash, 1234.5f);
  EXPECT_STREQ(again.GetPlayerName(), "Kestrel");
  EXPECT_EQ(again.HallOfFameEntryAt(4, 0)->time, 100.0f);
  EXPECT_EQ(again.city, 0);
  again.Save();
  EXPECT_EQ(ReadFile(save), expected);
}

TEST_F(CareerTest, UnusableFilesGiveANewCareer) {
  std::vector<uint8_t> good = NewCareerFile();
  Put32(good, 2484, 42);  // day 42 marks the file's own career
  std::vector<uint8_t> wrongMagic = good;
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

TEST_F(CareerTest, LoadTerminatesTextAndResetsOptionsOutOfRange) {
  std::vector<uint8_t> v = NewCareerFile();
  Put32(v, 136, 8);           // chosen car
  Put32(v, 140, 0xFFFFFFFF);  // paint
  Put32(v, 144, 5);           // controller
  Put32(v, 148, 3);           // detail
  Put32(v, 152, 2);           // music switch
  Put32(v, 2456, 7);          // speech switch
  Put32(v, 156, 9);           // difficulty is kept: nothing indexes with it
  std::memset(&v[164], 'A', 15);
  std::memset(&v[179], 'B', 15);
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

TEST_F(CareerTest, FailedSaveKeepsThePreviousCareer) {
  {
    CareerState career(program.c_str());
    career.day = 5;
  }
  const std::vector<uint8_t> before = ReadFile(save);
  ASSERT_EQ(before.size(), 2747u);
  // The temporary file cannot be made: a folder is in its place.
  std::filesystem::create_directory(save + ".tmp");
  {
    CareerState career(program.c_str());
    EXPECT_EQ(career.day, 5);
    career.day = 6;
    testing::internal::CaptureStdout();
    career.Save();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Unable to write data file: " + save), std::string::npos) << out;
    EXPECT_EQ(out.find("Done writing data file."), std::string::npos) << out;
    career.notInitialised = 1;
  }
  EXPECT_EQ(ReadFile(save), before);
}

TEST_F(CareerTest, SaveWritesItsLines) {
  CareerState career(program.c_str());
  testing::internal::CaptureStdout();
  career.Save();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Writing data file: " + save + "\nDone writing data file.\n");
}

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

TEST(CareerPath, NoPathOrTooDeepAFolderLeavesTheCareerUninitialised) {
  CareerState none(nullptr);
  EXPECT_EQ(none.notInitialised, 1);
  none.Save();  // does nothing
  const std::string deep = "/" + std::string(600, 'd') + "/kestrelrun";
  CareerState tooDeep(deep.c_str());
  EXPECT_EQ(tooDeep.notInitialised, 1);
  EXPECT_EQ(tooDeep.savePath[0], 0);
}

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
    career.InsertHallOfFame(0, 0, c.time, "Fifteen letters!");
    for (int p = 0; p < 3; ++p) EXPECT_EQ(career.HallOfFameEntryAt(0, p)->time, c.expected[p]) << c.time;
    for (int p = 0; p < 3; ++p) {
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
  career.InsertHallOfFame(11, 0, 1.0f, "x");
  career.InsertHallOfFame(-1, 0, 1.0f, "x");
  career.InsertHallOfFame(0, 0, 1.0f, nullptr);
  EXPECT_STREQ(career.HallOfFameEntryAt(0, 0)->name, "");
  EXPECT_EQ(career.HallOfFameEntryAt(0, 1)->time, 140.0f);
}

}  // namespace
