// The archive stream's plain-file side and the data-path rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/data_path.h"
#include "media/lstream.h"
#include "platform/system.h"
#include "tests/media/archive_fixture.h"

namespace {

// The order of the two members matters: guard needs dir.path() when it is built, and being
// destroyed first it closes the archive and resets the data folder before the scratch folder is
// deleted.
class LstreamTest : public ::testing::Test {
 protected:
  ScratchFolder dir;
  DataFolderGuard guard{dir.path()};
};

TEST_F(LstreamTest, PathWithoutSeparatorOpensThePlainFile) {
  ASSERT_TRUE(dir.WriteText("racing.txt", "hello"));
  lstream in("racing.txt");
  EXPECT_EQ(in.fromArchive, 0);
  ASSERT_NE(in.fallback, nullptr);
  EXPECT_EQ(in.IsGood(), 1);
  // The second argument works as in fseek: 0 counts from the start, 1 from the current position, 2
  // from the end.
  in.Seek(0, 2);
  EXPECT_EQ(in.Tell(), 5);
  in.Seek(0, 0);
  char buf[5];
  in.Read(buf, 5);
  EXPECT_EQ(std::string(buf, 5), "hello");
  EXPECT_EQ(in.IsGood(), 1);
  in.Read(buf, 1);  // past the end: the state is no longer clear
  EXPECT_EQ(in.IsGood(), 0);
  EXPECT_TRUE(in.Failed());
}

TEST_F(LstreamTest, MissingMemberIsReadFromThePlainFileOfTheSamePath) {
  ASSERT_TRUE(dir.Write("vk.cnf", BuildArchive({{"car/mini.txt", Bytes("archived"), 3}})));
  ASSERT_TRUE(dir.WriteText("VK.CNF/car/van1.txt", "plain"));  // a folder standing in beside it
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile("vk.cnf/car/mini.txt", bytes));
  EXPECT_EQ(bytes, Bytes("archived"));
  ASSERT_TRUE(ReadWholeFile("vk.cnf\\car\\van1.txt", bytes));
  EXPECT_EQ(bytes, Bytes("plain"));
  EXPECT_FALSE(ReadWholeFile("vk.cnf/car/golf.txt", bytes));
  // The vector still held "plain" from the read before, so this shows that a failed read clears
  // it.
  EXPECT_TRUE(bytes.empty());
}

TEST_F(LstreamTest, NothingToOpen) {
  struct Case {
    const char* what;
    const char* path;
    // Failures differ here: an empty path reports position 0, a path that could not be opened
    // reports -1.
    long tell;
  } cases[] = {
      {"empty path", "", 0},
      {"missing file", "no/such/file.txt", -1},
      {"a folder", "folder", -1},
      {"separator at the end", "folder/", -1},
  };
  ASSERT_TRUE(dir.WriteText("folder/inside.txt", "x"));
  for (const Case& c : cases) {
    lstream in(c.path);
    EXPECT_EQ(in.IsGood(), 0) << c.what;
    EXPECT_TRUE(in.Failed()) << c.what;
    EXPECT_EQ(in.Tell(), c.tell) << c.what;
    char buf[4] = {'a', 'b', 'c', 0};
    in.Read(buf, 3);  // does nothing
    EXPECT_STREQ(buf, "abc") << c.what;
  }
  lstream empty("");
  EXPECT_EQ(empty.emptyName, 1);
  lstream null(nullptr);
  EXPECT_TRUE(null.Failed());
}

TEST_F(LstreamTest, OverlongPathIsNoMemberButMayBeAPlainFile) {
  // The path has 130 + 1 + 130 = 261 characters, more than the 259 an entry's name can hold. The
  // archive holds a member named by its first 250 characters, which must not be taken for it.
  const std::string member = std::string(130, 'm') + "/" + std::string(130, 'n');
  ASSERT_TRUE(dir.Write("a.dat", BuildArchive({{member.substr(0, 250), Bytes("archived"), 0}})));
  ASSERT_TRUE(dir.WriteText("A.DAT/" + member, "plain"));
  lstream in(("a.dat/" + member).c_str());
  EXPECT_EQ(in.fromArchive, 0);
  char buf[5];
  in.Read(buf, 5);
  EXPECT_EQ(in.IsGood(), 1);
  EXPECT_EQ(std::string(buf, 5), "plain");
}

TEST_F(LstreamTest, ReadWholeFileOfAnEmptyFile) {
  ASSERT_TRUE(dir.WriteText("empty.txt", ""));
  // Starting with two bytes tells a cleared vector from one left alone.
  std::vector<uint8_t> bytes{1, 2};
  EXPECT_TRUE(ReadWholeFile("empty.txt", bytes));
  EXPECT_TRUE(bytes.empty());
}

TEST_F(LstreamTest, ResolveMatchesEachComponentIgnoringCase) {
  ASSERT_TRUE(dir.WriteText("Menu/PoInter/Point001.TGA", "p"));
  ASSERT_TRUE(dir.WriteText("menu.txt", "m"));
  const std::string base = dir.path();
  // Components that are found take the spelling on disk, and doubled separators collapse. If one
  // component is missing, the whole path stays as asked: "menu/missing.tga" keeps its small "menu"
  // although the folder is "Menu".
  struct Case {
    const char* path;
    std::string expected;
  } cases[] = {
      {"menu/pointer/point001.tga", base + "/Menu/PoInter/Point001.TGA"},
      {"MENU\\POINTER\\POINT001.TGA", base + "/Menu/PoInter/Point001.TGA"},
      {"Menu/PoInter/Point001.TGA", base + "/Menu/PoInter/Point001.TGA"},
      {"menu//pointer/point001.tga", base + "/Menu/PoInter/Point001.TGA"},
      {"MENU.TXT", base + "/menu.txt"},
      {"menu/missing.tga", base + "/menu/missing.tga"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveDataPath(c.path), c.expected) << c.path;
  EXPECT_EQ(ResolveDataPath(""), "");
  EXPECT_EQ(ResolveDataPath(nullptr), "");
  // Absolute paths are left where they are.
  EXPECT_EQ(ResolveDataPath((base + "/MENU.TXT").c_str()), base + "/menu.txt");
}

TEST(DataFolder, DefaultsToTheProgramsFolder) {
  // An empty folder name selects the default, which is also how DataFolderGuard undoes its
  // setting.
  SetDataFolder(std::string());
  EXPECT_EQ(DataFolder(), ModuleDir());
}

}  // namespace
