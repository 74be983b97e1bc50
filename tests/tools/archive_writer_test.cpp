// The demo data's archive writer against the game's archive reader: an
// archive without members reads as an empty directory, not as one entry
// made of its padding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/archive.h"
#include "media/lstream.h"
#include "tests/media/archive_fixture.h"
#include "tools/mkdata/archive_writer.h"

namespace {

class ArchiveWriterTest : public ::testing::Test {
 protected:
  ScratchFolder dir;
  DataFolderGuard guard{dir.path()};
};

TEST_F(ArchiveWriterTest, AnArchiveWithoutMembersHasAnEmptyDirectory) {
  const std::vector<uint8_t> bytes = BuildArchive({});
  ASSERT_EQ(bytes.size(), 1024u);
  ASSERT_TRUE(dir.Write("none.dat", bytes));
  CloseArchive();
  // The directory starts at (or beyond) the end of the file.
  EXPECT_GE(FindArchiveHeader("none.dat"), bytes.size());
  testing::internal::CaptureStdout();
  lstream in("none.dat/anything.txt");
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(in.fromArchive, 0);
  EXPECT_TRUE(in.Failed());
  EXPECT_STREQ(OpenArchiveName(), "none.dat");
  EXPECT_EQ(ArchiveDirectory().count, 0);
  EXPECT_EQ(printed, "");  // no diagnostic about a damaged directory
}

TEST_F(ArchiveWriterTest, SmallArchivesKeepTheirMembersAndNothingMore) {
  // Padded to 1024 bytes after the one member: the chain ends at its entry.
  const std::vector<uint8_t> bytes = BuildArchive({{"a.txt", {'h', 'i'}, kArchiveIceBlocks}});
  ASSERT_EQ(bytes.size(), 1024u);
  ASSERT_TRUE(dir.Write("one.dat", bytes));
  CloseArchive();
  lstream in("one.dat/a.txt");
  EXPECT_EQ(in.fromArchive, 1);
  EXPECT_EQ(ArchiveDirectory().count, 1);
}

}  // namespace
