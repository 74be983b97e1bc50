/*
 * Checks the readers of car tuning, track and track AI settings, from single numbers up to whole
 * files. ForEachConfigLine cuts raw bytes into lines and passes on those that can be settings; the
 * ApplyLine methods of the three types then change single values and leave the rest at their
 * defaults. Most tests go through an archive member and the constructor that loads it. A null path
 * gives an object with plain defaults, which the random-text test fills line by line.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <list>
#include <string>
#include <vector>

#include "race/configs.h"
#include "tests/media/archive_fixture.h"

namespace {

// `guard` is initialised from `dir` and must follow it. Each call of Member writes the archive
// anew with all members added so far, so files from earlier calls can still be read.
class ConfigTest : public ::testing::Test {
 protected:
  ScratchFolder dir;
  DataFolderGuard guard{dir.path()};

  // Writes the text as a member of "vk.cnf" and returns its data path.
  const char* Member(const std::string& name, const std::string& text) {
    members.push_back({name, Bytes(text), 3});
    EXPECT_TRUE(dir.Write("vk.cnf", BuildArchive(members)));
    // The archive on disk has just been replaced, so it is closed here and the next read opens the
    // new one.
    CloseArchive();
    paths.push_back("vk.cnf/" + name);
    return paths.back().c_str();
  }
  std::vector<ArchiveMember> members;
  // A list, because its elements stay where they are as it grows. Member returns pointers into
  // these strings, and a growing vector could move them and leave earlier pointers dangling.
  std::list<std::string> paths;
};

// Reads the longest number at the start of the text and ignores the rest; without a digit the
// result is 0. An exponent without digits is dropped, so "1e" is 1, and "0x10" stops at the x. Too
// large a number becomes the largest float of its sign.
TEST(ConfigNumbers, ParseFloat) {
  struct Case {
    const char* text;
    float value;
  } cases[] = {
      {"  12.5x", 12.5f}, {"-3.7", -3.7f}, {"+2", 2.0f},     {".5", 0.5f},       {"5.", 5.0f},
      {"1e3", 1000.0f},   {"2E-1", 0.2f},  {"1e", 1.0f},     {"1e+", 1.0f},      {"abc", 0.0f},
      {"", 0.0f},         {"-", 0.0f},     {".", 0.0f},      {"0x10", 0.0f},     {"inf", 0.0f},
      {"nan", 0.0f},      {"\t\n 7", 7.0f}, {"1e999", FLT_MAX}, {"-1e999", -FLT_MAX}, {"1e-999", 0.0f},
      {"3.4e39", FLT_MAX}, {"7 8", 7.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ParseFloat(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(ParseFloat(nullptr), 0.0f);
}

// Tokens are counted from 0 and separated by runs of spaces and backspaces. In "1\t2 3" the tab
// belongs to token 0, so token 1 is 3. A token that is no number still counts, and a missing one
// gives 0.
TEST(ConfigNumbers, NthTokenFloat) {
  struct Case {
    const char* text;
    int n;
    float value;
  } cases[] = {
      {"12 7 2.0 -3.0", 0, 12.0f}, {"12 7 2.0 -3.0", 1, 7.0f}, {"12 7 2.0 -3.0", 3, -3.0f},
      {"12 7 2.0 -3.0", 4, 0.0f},  {"  \b 4\b\b5", 1, 5.0f},    {"1\t2 3", 1, 3.0f},  // a tab is no separator
      {"", 0, 0.0f},               {"5 x 60", 2, 60.0f},        {"a b", 1, 0.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(NthTokenFloat(c.text, c.n), c.value) << c.text << " #" << c.n;
  // Numbers beyond the int range stop at its ends, where a plain cast would be undefined. Others
  // are cut towards zero, so -3.7 gives -3 and not -4.
  EXPECT_EQ(TruncToInt(1e30f), 2147483647);
  EXPECT_EQ(TruncToInt(-1e30f), -2147483647 - 1);
  EXPECT_EQ(TruncToInt(-3.7f), -3);
}

TEST(ConfigLines, CountingLinesAndLineEnds) {
  std::vector<std::string> seen;
  auto collect = [&seen](const char* line, int length) {
    EXPECT_EQ(int(std::string(line).size()), length);
    seen.push_back(line);
  };
  // A line counts when it starts with a dash and has at least four characters: "-1A" and "-ab" are
  // too short, and the indented "-1B 2" starts with spaces. The last line needs no line end.
  ForEachConfigLine(Bytes("comment\r\n-1A 1\r\n-1A\r\n-ab\n-abc\r-x y\n\n  -1B 2\r\n-end"), collect);
  EXPECT_EQ(seen, (std::vector<std::string>{"-1A 1", "-abc", "-x y", "-end"}));
  seen.clear();
  // The longest line kept is 239 characters; the rest of a longer one is
  // dropped, not read as a line of its own.
  std::string longLine = "-1A" + std::string(236, 'x') + "-1B 2";
  // The first 239 characters end just before "-1B 2". Read as a line of its own, that rest would
  // pass the filter and make a third entry.
  ForEachConfigLine(Bytes(longLine + "\n-2A 1"), collect);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].size(), 239u);
  EXPECT_EQ(seen[1], "-2A 1");
}

TEST_F(ConfigTest, CarTuningExamples) {
  testing::internal::CaptureStdout();
  // The numbers in a key count from 1 and the indices from 0, so "-1P3x 2.0" sets x of point 2 in
  // set 0. The constructor reads the file and prints the "read O" lines, so the capture has to
  // start before it.
  CarTuning t(Member("car/t.txt",
                     "comment line\r\n"
                     "-1O 3\r\n"
                     "-2O 2\r\n"
                     "-1P3x 2.0\r\n"
                     "-1P5x 2.0\r\n"
                     "-3A 1\r\n"
                     "-1A 5\r\n"
                     "-1A\r\n"
                     "-2A 4\r\n"
                     "-2A \r\n"
                     "-1S2y 0.25\r\n"
                     "-2C4x 30\r\n"
                     "-1D1z 9\r\n"
                     "-1P3y\r\n"
                     "-1F 28.5\r\n"
                     "-1M 7\r\n"
                     "-1N 7\r\n"
                     "-1Z 7\r\n"
                     "-1f 7\r\n"
                     "-1T 0.04\r\n"));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(t.notLoaded, 0);
  EXPECT_EQ(t.O[0], 3.0f);
  EXPECT_EQ(t.O[1], 2.0f);
  EXPECT_NE(out.find("read O 0: 3\n"), std::string::npos) << out;
  EXPECT_NE(out.find("read O 1: 2\n"), std::string::npos) << out;
  EXPECT_EQ(t.LongitudinalSlidePoint(0, 2).x, 2.0f);
  EXPECT_EQ(t.LongitudinalSlidePoint(0, 2).y, 0.0f);  // "-1P3y" alone gives 0
  EXPECT_EQ(t.A[0], 5.0f);                            // "-1A" is ignored
  EXPECT_EQ(t.A[1], 0.0f);                            // "-2A " sets 0
  EXPECT_EQ(t.LateralSlidePoint(0, 1).y, 0.25f);
  EXPECT_EQ(t.SteeringPoint(1, 3).x, 30.0f);
  EXPECT_EQ(t.AccelerationPoint(0, 0).x, 0.0f);
  EXPECT_EQ(t.F[0], 28.5f);
  EXPECT_EQ(t.F[1], 0.0f);
  EXPECT_EQ(t.T[0], 0.04f);
  EXPECT_EQ(t.Q[0], 1.0f);  // default kept
  // The accessors give a zero point for a set or point outside the table.
  EXPECT_EQ(t.LongitudinalSlidePoint(2, 0).x, 0.0f);
  EXPECT_EQ(t.LateralSlidePoint(0, 4).x, 0.0f);
  EXPECT_EQ(t.SteeringPoint(-1, 0).y, 0.0f);
  // "-1P5x" names a fifth point where a set has four. In a flat table it would land on the first
  // point of the next set, so all eight points are looked at.
  for (int set = 0; set < 2; ++set)
    for (int p = 0; p < 4; ++p) EXPECT_EQ(t.LongitudinalSlidePoint(set, p).x, set == 0 && p == 2 ? 2.0f : 0.0f);
  EXPECT_STREQ(t.path, "vk.cnf/car/t.txt");
}

TEST_F(ConfigTest, LfCrAndCrLfFilesReadAlike) {
  const std::string lines[] = {"-1A 1.5", "-1P2x 3", "-2F 12", "-1O 2", "text", "-1S4y 0.9"};
  auto join = [&lines](const char* end) {
    std::string s;
    for (const std::string& l : lines) s += l + end;
    return s;
  };
  CarTuning crlf(Member("car/crlf.txt", join("\r\n")));
  CarTuning lf(Member("car/lf.txt", join("\n")));
  CarTuning cr(Member("car/cr.txt", join("\r")));
  for (const CarTuning* t : {&lf, &cr}) {
    EXPECT_EQ(t->A[0], crlf.A[0]);
    EXPECT_EQ(t->F[1], crlf.F[1]);
    EXPECT_EQ(t->O[0], crlf.O[0]);
    EXPECT_EQ(t->P[0][1].x, crlf.P[0][1].x);
    EXPECT_EQ(t->S[0][3].y, crlf.S[0][3].y);
  }
  // Compares with a fixed number too: three files that were all ignored would agree on their
  // defaults.
  EXPECT_EQ(crlf.S[0][3].y, 0.9f);
}

TEST_F(ConfigTest, MissingFilesKeepDefaults) {
  CarTuning t("vk.cnf/car/none.txt");
  EXPECT_EQ(t.notLoaded, 1);
  EXPECT_EQ(t.O[0], 1.0f);
  EXPECT_EQ(t.O[1], 1.0f);
  EXPECT_EQ(t.Q[1], 1.0f);
  EXPECT_EQ(t.R[0], 0.0f);
  EXPECT_EQ(t.F[0], 0.0f);
  // An existing but empty member counts as not loaded, just like a missing one.
  CarTuning empty(Member("car/empty.txt", ""));
  EXPECT_EQ(empty.notLoaded, 1);
  CarTuning none(nullptr);
  EXPECT_EQ(none.notLoaded, 1);

  TrackConfig track("vk.cnf/track/none.txt");
  EXPECT_EQ(track.notLoaded, 1);
  EXPECT_EQ(track.length, 140.0f);
  // Section -1 is what a block holds until a line gives it one.
  EXPECT_EQ(track.blocks[0].section, -1);
  TrackConfig nullTrack(nullptr);
  EXPECT_EQ(nullTrack.notLoaded, 1);

  TrackAiConfig ai("vk.cnf/ai/none.txt");
  EXPECT_EQ(ai.notLoaded, 1);
  for (float f : ai.speedFactor) EXPECT_EQ(f, 1.0f);
}

TEST_F(ConfigTest, TrackExamples) {
  TrackConfig t(Member("track/t.txt",
                       "-B 12 7 2.0 -3.0\r\n"
                       "-B 13 0 -0.5 0.5\r\n"
                       "-B 14 -1 1 1\r\n"
                       "-B 15 75 0 0\r\n"
                       "-B 256 3 0 0\r\n"
                       "-B -1 3 0 0\r\n"
                       "-B 255 59 0 0\r\n"
                       "-L 99.9\r\n"
                       "-R -3.7\r\n"
                       "-E 120.5\r\n"
                       "-S 6\r\n"
                       "-M 3.3\r\n"
                       "-T 4 2.5 7.9\r\n"
                       "-T 400 1 1\r\n"
                       "-X 1\r\n"));
  EXPECT_EQ(t.notLoaded, 0);
  EXPECT_EQ(t.blocks[12].section, 7);
  EXPECT_FLOAT_EQ(t.blocks[12].curve, 0.4f);
  EXPECT_FLOAT_EQ(t.blocks[12].slope, -0.5f);
  EXPECT_EQ(t.blocks[13].section, 0);
  EXPECT_FLOAT_EQ(t.blocks[13].curve, -0.175f);
  EXPECT_FLOAT_EQ(t.blocks[13].slope, 0.175f);
  EXPECT_EQ(t.blocks[14].section, -1);
  EXPECT_FLOAT_EQ(t.blocks[14].curve, 0.35f);
  EXPECT_EQ(t.blocks[15].section, -1);  // no such section: ignored
  EXPECT_EQ(t.blocks[255].section, 59);
  EXPECT_EQ(t.blocks[0].section, -1);
  EXPECT_EQ(t.length, 99.0f);
  EXPECT_EQ(t.seed, -3.0f);
  EXPECT_EQ(t.valueE, 120.0f);
  EXPECT_EQ(t.valueS, 6.0f);
  EXPECT_EQ(t.valueM, 3.0f);
  // The first number of a "-T" entry keeps its fraction; the second is cut to a whole one, 7.9 to
  // 7.
  EXPECT_EQ(t.tableT[4].value, 2.5f);
  EXPECT_EQ(t.tableT[4].number, 7);
  EXPECT_EQ(t.tableT[5].value, -1.0f);
  EXPECT_EQ(t.tableT[5].number, -1);
  EXPECT_EQ(t.StartBlock(), 6);
  // One past the 120 of "-E". The track length of 99 does not limit it.
  EXPECT_EQ(t.BorderBlock(), 121);
}

TEST_F(ConfigTest, TrackDefaultsAndLimits) {
  TrackConfig t(Member("track/d.txt", "just a comment\r\n-E 500\r\n-S -4\r\n"));
  EXPECT_EQ(t.notLoaded, 0);
  EXPECT_EQ(t.length, 140.0f);
  EXPECT_EQ(t.valueM, 2.0f);
  // Without a "-R" line the seed has no fixed value to compare with, so only its sign is checked.
  EXPECT_GE(t.seed, 0.0f);
  // "-E 500" would give 501; the border stops at 139, and the negative start becomes 0.
  EXPECT_EQ(t.BorderBlock(), 139);
  EXPECT_EQ(t.StartBlock(), 0);
  TrackConfig d(Member("track/e.txt", "-M 2\r\n"));
  EXPECT_EQ(d.valueE, 136.0f);
  EXPECT_EQ(d.valueS, 4.0f);
  EXPECT_EQ(d.BorderBlock(), 137);
  EXPECT_EQ(d.StartBlock(), 4);
}

// The factor is the third value divided by 50, with 1 as the upper limit: 10 gives 0.2 and 60
// gives 1. A quotient of 0.08 or less becomes 0.5, so 4 ends up faster than 4.5, which gives 0.09.
// The second value plays no part.
TEST_F(ConfigTest, TrackAiExamples) {
  TrackAiConfig ai(Member("ai/t.txt",
                          "-B 5 x 3\r\n"
                          "-B 6 x 60\r\n"
                          "-B 7 x 10\r\n"
                          "-B 8 x 4\r\n"
                          "-B 9 x 4.5\r\n"
                          "-B 999 x 50\r\n"
                          "-T 10 x 10\r\n"));
  EXPECT_EQ(ai.notLoaded, 0);
  EXPECT_FLOAT_EQ(ai.speedFactor[5], 0.5f);
  EXPECT_FLOAT_EQ(ai.speedFactor[6], 1.0f);
  EXPECT_FLOAT_EQ(ai.speedFactor[7], 0.2f);
  EXPECT_FLOAT_EQ(ai.speedFactor[8], 0.5f);  // 0.08 is not above 0.08
  EXPECT_FLOAT_EQ(ai.speedFactor[9], 0.09f);
  EXPECT_FLOAT_EQ(ai.speedFactor[10], 1.0f);
  EXPECT_EQ(ai.SpeedFactorAt(-1), 1.0f);
  EXPECT_EQ(ai.SpeedFactorAt(256), 1.0f);
  EXPECT_FLOAT_EQ(ai.SpeedFactorAt(7), 0.2f);
}

// A slot keeps the pointer it is given. Types 12 and -1 have no slot: setting one does nothing and
// reading it gives null.
TEST(ConfigSlots, CarTuningSlotsByType) {
  CarTuning t(nullptr);
  SetCarTuningSlot(3, &t);
  SetCarTuningSlot(12, &t);
  SetCarTuningSlot(-1, &t);
  EXPECT_EQ(GetCarTuningSlot(3), &t);
  EXPECT_EQ(GetCarTuningSlot(12), nullptr);
  EXPECT_EQ(GetCarTuningSlot(-1), nullptr);
  // The slots outlive this test while `t` does not, so the pointer is taken out again.
  SetCarTuningSlot(3, nullptr);
  EXPECT_EQ(GetCarTuningSlot(3), nullptr);
}

// Indices count from 0 and file names from 1, so track 9 is track10.txt. An index outside a table
// gives null, which CarTuning and TrackConfig take as "not loaded".
TEST(ConfigPaths, Tables) {
  EXPECT_STREQ(CarTuningPath(1), "zd.dat/confvk/car/police.txt");
  EXPECT_STREQ(CarTuningPath(11), "vk.cnf/car/mini.txt");
  EXPECT_EQ(CarTuningPath(12), nullptr);
  EXPECT_STREQ(TrackConfigPath(9), "vk.cnf/track/track10.txt");
  EXPECT_STREQ(TrackAiConfigPath(0), "vk.cnf/ai/track1.txt");
  EXPECT_EQ(TrackConfigPath(10), nullptr);
  EXPECT_EQ(TrackAiConfigPath(-1), nullptr);
}

}  // namespace

namespace {

// Damaged configuration texts: random bytes, lines of dashes and digits,
// overlong lines and lines without an end. Nothing overruns (also run under
// AddressSanitizer) and every value stays where the readers put it.
TEST(ConfigCorrupt, RandomTextsReadSafely) {
  // A fixed seed gives the same texts on each run, so a failure can be repeated. The arithmetic is
  // unsigned, where overflow wraps by definition, and each result lies between 0 and 32767.
  uint32_t seed = 99;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  const char alphabet[] = "-12345xyBTRLESMAOPCDQ .e+\b\r\n\t0";
  for (int round = 0; round < 400; ++round) {
    std::vector<uint8_t> bytes(size_t(next() % 900));
    // Odd rounds use arbitrary bytes. Even rounds draw from the characters of real lines, which
    // get past the line filter more often; the -1 leaves out the terminator of the alphabet.
    for (uint8_t& b : bytes) b = round % 2 ? uint8_t(next()) : uint8_t(alphabet[next() % (sizeof alphabet - 1)]);
    CarTuning tuning(nullptr);
    TrackConfig track(nullptr);
    TrackAiConfig ai(nullptr);
    testing::internal::CaptureStdout();
    ForEachConfigLine(bytes, [&](const char* line, int length) {
      // A failing ASSERT leaves only this lambda, so the following lines are still read.
      ASSERT_LE(length, kConfigLineMax);
      // Each line goes to all three readers, so each also meets keys meant for the others.
      tuning.ApplyLine(line, length);
      track.ApplyLine(line, length);
      ai.ApplyLine(line, length);
    });
    testing::internal::GetCapturedStdout();
    // The bounds are those of the examples above. A NaN would fail them as well, since its
    // comparisons are false.
    for (int b = 0; b < kTrackTableSize; ++b) {
      ASSERT_GE(track.blocks[b].section, -1);
      ASSERT_LT(track.blocks[b].section, kRoadSectionCount);
      ASSERT_LE(std::fabs(track.blocks[b].curve), 0.4f);
      ASSERT_LE(std::fabs(track.blocks[b].slope), 0.5f);
      ASSERT_GE(ai.speedFactor[b], 0.08f);
      ASSERT_LE(ai.speedFactor[b], 1.0f);
    }
  }
}

}  // namespace
