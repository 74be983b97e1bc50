// The archive reader against damaged archives: chains of overlapping
// entries, and archives with bytes changed or cut off at random. (Run under
// AddressSanitizer as well.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/archive.h"
#include "media/lstream.h"
#include "tests/media/archive_fixture.h"

namespace {

class ArchiveCorruptTest : public ::testing::Test {
 protected:
  ScratchFolder dir;
  DataFolderGuard guard{dir.path()};
};

TEST_F(ArchiveCorruptTest, OverlappingEntriesCannotOutnumberTheFilesRoom) {
  // Every entry points 4 bytes further on, so that the entries overlap and
  // a walk that only stops at visited offsets or at the end of the file
  // would read one entry per 4 bytes.
  const size_t size = 16384;
  std::vector<uint8_t> v = ArchiveHeaderBytes(24);
  const uint32_t start = uint32_t(v.size());
  const std::vector<uint8_t> fill = PatternBytes(size - v.size(), 9);
  v.insert(v.end(), fill.begin(), fill.end());
  KeyStream ks;
  for (uint32_t at = start; at + kArchiveEntrySize <= size; at += 4) {
    const uint32_t next = at + 4;
    for (int i = 0; i < 4; ++i)
      v[at + 304 + i] = uint8_t(v[at + 16 + i] ^ ks.table[16 + i] ^ ks.table[304 + i] ^ uint8_t(next >> (8 * i)));
  }
  ASSERT_TRUE(dir.Write("o.dat", v));
  ASSERT_EQ(FindArchiveHeader("o.dat"), start);

  testing::internal::CaptureStdout();
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(ReadWholeFile("o.dat/member", bytes));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_STREQ(OpenArchiveName(), "o.dat");
  // The chain is the one laid down: the first two entries point on by 4.
  ASSERT_GE(ArchiveDirectory().count, 2);
  const ArchiveEntry* last = static_cast<ArchiveCell*>(ArchiveDirectory().head)->entry;
  const ArchiveEntry* first = static_cast<ArchiveCell*>(ArchiveDirectory().tail)->entry;
  EXPECT_EQ(first->nextEntry, start + 4);
  EXPECT_EQ(last->nextEntry, first->nextEntry + 4 * uint32_t(ArchiveDirectory().count - 1));
  EXPECT_EQ(ArchiveDirectory().count, int(size / kArchiveEntrySize));
  EXPECT_NE(out.find("more entries than the file has room for"), std::string::npos) << out;
}

TEST_F(ArchiveCorruptTest, ChangedOrCutBytesNeverOverrun) {
  std::vector<ArchiveMember> members;
  const uint32_t flagSets[] = {0, kArchiveCompressed, kArchiveIceBlocks, kArchiveIceBlocks | kArchiveCompressed};
  for (uint32_t flags : flagSets) {
    members.push_back({"f" + std::to_string(flags) + "/small.bin", PatternBytes(13, flags + 1), flags});
    members.push_back({"f" + std::to_string(flags) + "/text.txt", Bytes(std::string(700, 'a') + "b"), flags});
  }
  const std::vector<uint8_t> good = BuildArchive(members);
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> bad = good;
    if (round % 5 == 4) {
      bad.resize(next() % bad.size());
    } else {
      const int changes = 1 + int(next() % 8);
      for (int c = 0; c < changes; ++c) {
        const uint32_t value = next();
        const uint8_t kinds[] = {0x00, 0xFF, uint8_t(value), 0x7F, 0x80};
        bad[next() % bad.size()] = kinds[value % 5];
      }
    }
    ASSERT_TRUE(dir.Write("c.dat", bad));
    CloseArchive();
    for (const ArchiveMember& m : members) {
      std::vector<uint8_t> bytes;
      lstream in(("c.dat/" + m.name).c_str());
      if (in.fromArchive) {
        // What a member serves is its buffer, never more.
        ASSERT_NE(in.buffer, nullptr);
        in.Seek(0, 2);
        const long n = in.Tell();
        ASSERT_EQ(n, long(in.size));
        in.Seek(0, 0);
        bytes.resize(size_t(n) + 16, 0xEE);
        in.Read(bytes.data(), unsigned(bytes.size()));
        EXPECT_EQ(in.Tell(), n);
        for (size_t i = size_t(n); i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0xEE);
      }
    }
  }
}

TEST_F(ArchiveCorruptTest, HeaderIsTestedAgainEvenForTheOpenArchive) {
  ASSERT_TRUE(dir.Write("a.dat", BuildArchive({{"m.txt", Bytes("archived"), 3}})));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile("a.dat/m.txt", bytes));
  ASSERT_STREQ(OpenArchiveName(), "a.dat");
  // The file loses its signature while it is the open archive: its members
  // are no longer served, and the plain folder beside it stands in.
  std::vector<uint8_t> broken = BuildArchive({{"m.txt", Bytes("archived"), 3}});
  const unsigned start = FindArchiveHeader("a.dat");
  ASSERT_GT(start, 8u);
  broken[start - 8] ^= 0x20;  // the first of the 8 bytes that unmask to "cLib!317"
  ASSERT_TRUE(dir.Write("a.dat", broken));
  ASSERT_TRUE(dir.WriteText("A.DAT/m.txt", "plain"));
  ASSERT_TRUE(ReadWholeFile("a.dat/m.txt", bytes));
  EXPECT_EQ(bytes, Bytes("plain"));
}

}  // namespace
