// The archive reader against archives written by the demo data's writer,
// and against damaged ones.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/archive.h"
#include "media/cipher_constants.h"
#include "media/lstream.h"
#include "tests/media/archive_fixture.h"
#include "tools/mkdata/dataset.h"

namespace {

// Reads through lstream, so it returns the plain file's bytes when the archive does not serve the
// member. An empty result can mean either a failure or an empty file; fromArchive, which is set
// before the failure check, tells the two apart.
std::vector<uint8_t> ReadMember(const std::string& path, bool* fromArchive = nullptr) {
  lstream in(path.c_str());
  if (fromArchive) *fromArchive = in.fromArchive != 0;
  if (in.Failed()) return {};
  in.Seek(0, 2);
  long n = in.Tell();
  in.Seek(0, 0);
  // Tell can give -1, which would become an enormous size if it were converted unchecked.
  std::vector<uint8_t> out(size_t(n > 0 ? n : 0));
  if (n > 0) in.Read(out.data(), unsigned(n));
  return out;
}

// guard is declared after dir, so it is destroyed first and the archive is closed before its
// folder is removed.
class ArchiveTest : public ::testing::Test {
 protected:
  ScratchFolder dir;
  DataFolderGuard guard{dir.path()};

  // Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this helper, and
  // the calling test goes on.
  void WriteArchive(const std::string& name, const std::vector<ArchiveMember>& members) {
    ASSERT_TRUE(dir.Write(name, BuildArchive(members)));
    // The open archive is remembered by name, so without this a new file under the same name could
    // be read with the old directory.
    CloseArchive();  // a rewritten archive is read afresh
  }
};

TEST_F(ArchiveTest, RoundTripIsByteExactForEveryFlagAndLength) {
  const uint32_t flagSets[] = {0, kArchiveCompressed, kArchiveIceBlocks, kArchiveIceBlocks | kArchiveCompressed};
  // The lengths sit around two limits: the 8-byte cipher block (7, 8, 13, 16) and the 1024-byte
  // key-stream table (1023, 1024, 1025). 5000 wraps the table several times.
  const size_t lengths[] = {1, 7, 8, 13, 16, 1023, 1024, 1025, 5000};
  std::vector<ArchiveMember> members;
  for (uint32_t flags : flagSets)
    for (size_t n : lengths)
      members.push_back({"f" + std::to_string(flags) + "/m" + std::to_string(n) + ".bin",
                         PatternBytes(n, uint32_t(n * 31 + flags)), flags});
  // Its bytes compare equal to those of a missing member, so only the fromArchive check below
  // proves that it was found.
  members.push_back({"empty.txt", {}, 0});
  members.push_back({"text/long.txt", Bytes(std::string(3000, 'a') + "end"), kArchiveIceBlocks | kArchiveCompressed});
  WriteArchive("t.dat", members);

  for (const ArchiveMember& m : members) {
    bool fromArchive = false;
    EXPECT_EQ(ReadMember("t.dat/" + m.name, &fromArchive), m.bytes) << m.name;
    EXPECT_TRUE(fromArchive) << m.name;
  }
}

TEST_F(ArchiveTest, WrittenDataSetReadsBack) {
  DataSet data;
  // Asking for an archive is enough to have it written: menufx.dat gets no files, yet its size is
  // checked at the end.
  for (const char* a : {"vk.dat", "zd.dat", "vk.cnf", "menufx.dat"}) data.Get(a);
  data.AddText("vk.cnf", "car/mini.txt", "-1F 20\r\n");
  data.Add("zd.dat", "esound.txt", PatternBytes(999));
  data.Add("vk.dat", "menu/pointer/point001.tga", PatternBytes(4096, 3));
  ASSERT_TRUE(WriteDataSet(data, dir.path()));
  CloseArchive();
  for (const DataSet::Archive& a : data.archives)
    for (const DataFile& f : a.files) EXPECT_EQ(ReadMember(a.name + "/" + f.path), f.bytes) << f.path;
  // The header search looks only at complete blocks of 1024 bytes, so a shorter file would not be
  // recognised as an archive.
  EXPECT_GE(std::filesystem::file_size(dir.File("menufx.dat")), 1024u);  // an empty archive is padded
}

TEST_F(ArchiveTest, ThirteenByteMemberHasOneIceBlockAndAnXoredTail) {
  const std::vector<uint8_t> plain = PatternBytes(13, 5);
  uint32_t unpacked = 0;
  // Encoding XORs the whole member with the key stream first and then enciphers the whole 8-byte
  // blocks. Of 13 bytes, 0 to 7 get both steps and 8 to 12 only the XOR, so the stored length
  // stays 13.
  std::vector<uint8_t> stored = EncodeArchiveMember(plain, kArchiveIceBlocks, &unpacked);
  ASSERT_EQ(stored.size(), 13u);
  EXPECT_EQ(unpacked, 13u);
  KeyStream ks;
  for (int i = 8; i < 13; ++i) EXPECT_EQ(stored[i], uint8_t(plain[i] ^ ks.table[i])) << i;
  IceCipher ice(0);
  SetArchiveBlockKeyOn(ice, gArchiveKeyMaterial, 40);
  uint8_t block[8];
  // Undoing the cipher alone must leave plain XOR table, which proves the order of the two steps.
  // A reader has to decipher first and XOR afterwards.
  ice.DecryptBlock(stored.data(), block);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(block[i], uint8_t(plain[i] ^ ks.table[i])) << i;

  // Seven bytes are never block-enciphered.
  std::vector<uint8_t> seven = EncodeArchiveMember(PatternBytes(7, 6), kArchiveIceBlocks, nullptr);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(seven[i], uint8_t(PatternBytes(7, 6)[i] ^ ks.table[i]));

  WriteArchive("t.dat", {{"thirteen", plain, kArchiveIceBlocks}});
  EXPECT_EQ(ReadMember("t.dat/thirteen"), plain);
}

TEST_F(ArchiveTest, BackslashesAndLetterCaseFindTheMember) {
  // Flag 1 is the block cipher alone, 2 is compression alone and 3 is both. The second name is
  // stored in mixed case, so the lookup has to fold the stored name as well as the one asked for.
  WriteArchive("zd.dat", {{"esound.txt", Bytes("sounds"), 3}, {"Menu/NFont.TGA", Bytes("font"), 1}});
  EXPECT_EQ(ReadMember("zd.dat\\esound.txt"), Bytes("sounds"));
  EXPECT_EQ(ReadMember("ZD.DAT/ESOUND.TXT"), Bytes("sounds"));
  EXPECT_EQ(ReadMember("zd.dat/menu\\nfont.tga"), Bytes("font"));
}

TEST_F(ArchiveTest, LaterEntryOfTheChainWins) {
  // The names differ only in case and so count as one member. The directory list has the entry
  // read last at its head, so a search from there meets "second" first.
  WriteArchive("t.dat", {{"a.txt", Bytes("first"), 0}, {"A.TXT", Bytes("second"), 3}});
  EXPECT_EQ(ReadMember("t.dat/a.txt"), Bytes("second"));
}

TEST_F(ArchiveTest, SwitchingArchivesRereadsTheDirectory) {
  WriteArchive("a.dat", {{"only-a.txt", Bytes("A"), 3}});
  WriteArchive("b.dat", {{"only-b.txt", Bytes("B"), 3}});
  EXPECT_EQ(ReadMember("a.dat/only-a.txt"), Bytes("A"));
  EXPECT_STREQ(OpenArchiveName(), "a.dat");
  EXPECT_EQ(ReadMember("b.dat/only-b.txt"), Bytes("B"));
  EXPECT_STREQ(OpenArchiveName(), "b.dat");
  bool fromArchive = true;
  // Going back to a.dat must replace the directory of b.dat, or this name would still be found. A
  // member that is not there does not close the archive, as the name check below shows.
  EXPECT_TRUE(ReadMember("a.dat/only-b.txt", &fromArchive).empty());
  EXPECT_FALSE(fromArchive);
  EXPECT_STREQ(OpenArchiveName(), "a.dat");
  EXPECT_EQ(ReadMember("a.dat/only-a.txt"), Bytes("A"));
}

TEST_F(ArchiveTest, StreamKeepsItsMemberWhenOtherArchivesOpen) {
  WriteArchive("a.dat", {{"x", Bytes("from a"), 3}});
  WriteArchive("b.dat", {{"y", Bytes("from b"), 3}});
  // The stream holds the member in a buffer of its own, so opening b.dat, which replaces the
  // shared open archive and directory, does not disturb it.
  lstream first("a.dat/x");
  ASSERT_TRUE(first.IsGood());
  EXPECT_EQ(ReadMember("b.dat/y"), Bytes("from b"));
  char buf[6];
  first.Read(buf, 6);
  EXPECT_EQ(std::string(buf, 6), "from a");
}

TEST_F(ArchiveTest, SeekTellAndReadOnAMember) {
  WriteArchive("t.dat", {{"m", Bytes("0123456789"), 1}});
  lstream in("t.dat/m");
  ASSERT_EQ(in.fromArchive, 1);
  in.Seek(0, 2);
  EXPECT_EQ(in.Tell(), 10);
  // A position past the end is clamped to the length, 10, and is no error.
  in.Seek(100, 0);
  EXPECT_EQ(in.Tell(), 10);
  in.Seek(-3, 2);
  EXPECT_EQ(in.Tell(), 7);
  char buf[8] = {};
  in.Read(buf, 8);  // only three remain
  EXPECT_EQ(std::string(buf), "789");
  EXPECT_EQ(in.Tell(), 10);
  // Seek returns the stream, so calls can be chained: 2 from the start, then 3 further, gives 5.
  in.Seek(2, 0).Seek(3, 1);
  EXPECT_EQ(in.Tell(), 5);
  // 5 - 100 is -95, which as an unsigned number is far above 10.
  in.Seek(-100, 1);  // compared unsigned: clamps to the end
  EXPECT_EQ(in.Tell(), 10);
  EXPECT_EQ(in.IsGood(), 1);
  in.Close();
  // A second Close must do nothing, since the first has already released the buffer and left it
  // null.
  in.Close();
  EXPECT_EQ(in.IsGood(), 0);
  EXPECT_TRUE(in.Failed());
  EXPECT_EQ(in.buffer, nullptr);
}

// ---- headers ----

std::vector<uint8_t> HeaderThenPad(size_t prefix, size_t total) {
  // The header takes 17 bytes after the prefix: a zero, 8 bytes, then the 8 signature bytes. The
  // directory starts right behind it, at prefix + 17.
  std::vector<uint8_t> v = ArchiveHeaderBytes(prefix);
  v.resize(total, 0);
  return v;
}

TEST_F(ArchiveTest, HeaderRules) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    unsigned expected;
  };
  std::vector<uint8_t> lower = HeaderThenPad(40, 1024);
  // With a prefix of 40 the zero is at 40, the signature runs from 49 to 56 and the directory
  // starts at 57. The signature is compared exactly, unlike member names, so one changed case bit
  // is enough to refuse the file.
  lower[41 + 8] ^= 0x20;  // 'c' of "cLib!317" read as 'C'
  std::vector<uint8_t> noZero(3000, 'x');
  // 3000 bytes hold two complete blocks, up to 2047, and position 2500 lies beyond them.
  noZero[2500] = 0;  // only in the incomplete last block
  std::vector<uint8_t> secondBlock(2048, 'x');
  std::vector<uint8_t> h = ArchiveHeaderBytes(1);
  // Leaving out the one prefix byte puts the header's zero exactly at 1100, inside the second
  // block (1024 to 2047). The result is an offset in the file, not in the block: 1100 + 17 = 1117.
  std::copy(h.begin() + 1, h.end(), secondBlock.begin() + 1100);  // zero at 1100
  const Case cases[] = {
      {"valid", HeaderThenPad(40, 1024), 40 + 17},
      {"shorter than 1024 bytes", HeaderThenPad(40, 1023), 0},
      {"one letter's case differs", lower, 0},
      {"no zero in a complete block", noZero, 0},
      {"zero in the second block", secondBlock, 1100 + 17},
      {"empty file", {}, 0},
  };
  for (const Case& c : cases) {
    // The same name is rewritten for each case without closing anything, because FindArchiveHeader
    // reads the file itself and does not rely on the open archive.
    ASSERT_TRUE(dir.Write("h.dat", c.bytes));
    EXPECT_EQ(FindArchiveHeader("h.dat"), c.expected) << c.what;
  }
  EXPECT_EQ(FindArchiveHeader("missing.dat"), 0u);
  EXPECT_EQ(FindArchiveHeader(""), 0u);
  EXPECT_EQ(FindArchiveHeader(nullptr), 0u);
}

TEST_F(ArchiveTest, NoArchiveFallsBackToThePlainFolder) {
  // "n.dat" is not an archive; a folder of another case stands in for it.
  ASSERT_TRUE(dir.Write("n.dat", HeaderThenPad(40, 1000)));
  ASSERT_TRUE(dir.WriteText("N.DAT/member.txt", "plain"));
  bool fromArchive = true;
  EXPECT_EQ(ReadMember("n.dat/member.txt", &fromArchive), Bytes("plain"));
  EXPECT_FALSE(fromArchive);
  EXPECT_EQ(OpenArchiveName(), nullptr);  // not remembered
}

TEST_F(ArchiveTest, DirectoryStartAtTheEndGivesAnEmptyDirectory) {
  // 1007 filler bytes plus the 17 of the header make 1024, the least size that is searched, and
  // leave no room for an entry. Such an archive still counts as open, with no members.
  std::vector<uint8_t> v(1007, 'x');
  std::vector<uint8_t> h = ArchiveHeaderBytes(1);
  v.insert(v.end(), h.begin() + 1, h.end());  // zero at 1007, start 1024 = size
  ASSERT_EQ(v.size(), 1024u);
  ASSERT_TRUE(dir.Write("e.dat", v));
  EXPECT_EQ(FindArchiveHeader("e.dat"), 1024u);
  bool fromArchive = true;
  EXPECT_TRUE(ReadMember("e.dat/anything", &fromArchive).empty());
  EXPECT_FALSE(fromArchive);
  EXPECT_STREQ(OpenArchiveName(), "e.dat");
  EXPECT_EQ(ArchiveDirectory().count, 0);
}

// ---- damaged directories and members, laid out by hand ----

struct HandArchive {
  // The header ends at 24 + 17 = 41, so the first entry added lands where the reader starts its
  // chain.
  std::vector<uint8_t> bytes = ArchiveHeaderBytes(24);
  uint32_t Here() const { return uint32_t(bytes.size()); }
  void Put(const std::vector<uint8_t>& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
  // An entry whose data follows it directly.
  uint32_t AddMember(const std::string& name, const std::vector<uint8_t>& plain, uint32_t flags, uint32_t next,
                     int32_t unpackedDelta = 0) {
    // Taken before anything is appended, since the entry's own offset fixes where its data lies.
    // The caller also gets it for use as another entry's next.
    uint32_t at = Here();
    ArchiveEntryFields f;
    f.flags = flags;
    f.name = name;
    std::vector<uint8_t> stored = EncodeArchiveMember(plain, flags, &f.unpackedLength);
    // The sum is made in 64 bits so that a negative delta works, and is then cut to 32: 404 +
    // 0x7FFFFFFF gives 0x80000193.
    f.unpackedLength = uint32_t(int64_t(f.unpackedLength) + unpackedDelta);
    f.dataOffset = at + kArchiveEntrySize;
    f.storedLength = uint32_t(stored.size());
    f.nextEntry = next;
    // The words depend on the entry's offset, so entries do not share one mask.
    for (int i = 0; i < 7; ++i) f.mask[i] = 0x9E3779B9u * uint32_t(i + at);
    Put(EncodeArchiveEntry(f));
    Put(stored);
    return at;
  }
  void Pad() {
    // Without a complete block of 1024 bytes the header would not be found. This must come after
    // the last AddMember, as later entries would land behind the padding.
    if (bytes.size() < 1024) bytes.resize(1024, 0);
  }
};

TEST_F(ArchiveTest, LoopingChainEnds) {
  HandArchive a;
  const uint32_t first = a.Here();
  // Entry 2 lies right after entry 1 and its 5 data bytes; it points back.
  const uint32_t second = first + kArchiveEntrySize + 5;
  // The chain runs from one to two and back to one. The reader has to notice an offset it has
  // already visited, or it would go round forever; the count of 2 shows that the first entry is
  // not added twice.
  a.AddMember("one", Bytes("11111"), 0, second);
  a.AddMember("two", Bytes("22222"), 0, first);
  a.Pad();
  ASSERT_TRUE(dir.Write("loop.dat", a.bytes));
  EXPECT_EQ(ReadMember("loop.dat/one"), Bytes("11111"));
  EXPECT_EQ(ReadMember("loop.dat/two"), Bytes("22222"));
  EXPECT_EQ(ArchiveDirectory().count, 2);
}

TEST_F(ArchiveTest, ChainRunningPastTheEndKeepsWhatWasRead) {
  HandArchive a;
  a.AddMember("one", Bytes("11111"), 0, 1000);  // an entry at 1000 cannot fit in 1024 bytes
  a.Pad();
  ASSERT_TRUE(dir.Write("cut.dat", a.bytes));
  // The entry that was read before the bad link stays usable, and the archive is not refused as a
  // whole.
  EXPECT_EQ(ReadMember("cut.dat/one"), Bytes("11111"));
  EXPECT_EQ(ArchiveDirectory().count, 1);
}

TEST_F(ArchiveTest, DamagedMembersAreNotServed) {
  const std::vector<uint8_t> text = Bytes(std::string(400, 'q') + "tail");
  HandArchive a;
  // next has to be known before the member is appended, so the member is encoded once here for its
  // stored size and again in AddMember. This relies on both encodings having the same length.
  a.AddMember("ok", text, 3, a.Here() + kArchiveEntrySize + uint32_t(EncodeArchiveMember(text, 3, nullptr).size()));
  // Compressed members claiming one byte more, or one byte less, than they inflate to.
  auto chain = [&](const std::string& name, const std::vector<uint8_t>& plain, uint32_t flags, int32_t delta) {
    // Computes the offset just behind this member, where the next AddMember call will put its
    // entry.
    size_t stored = EncodeArchiveMember(plain, flags, nullptr).size();
    a.AddMember(name, plain, flags, a.Here() + kArchiveEntrySize + uint32_t(stored), delta);
  };
  chain("longer", text, 3, +1);
  chain("shorter", text, 2, -1);
  chain("plain-longer", text, 1, +1);   // uncompressed, but claims more than stored
  chain("plain-shorter", text, 0, -4);  // served, cut to its length
  chain("huge", text, 3, 0x7FFFFFFF);
  // No entry can fit at this offset, so the chain ends here.
  a.AddMember("last", Bytes("end"), 0, 0xFFFFFFFFu);
  a.Pad();
  ASSERT_TRUE(dir.Write("bad.dat", a.bytes));

  EXPECT_EQ(ReadMember("bad.dat/ok"), text);
  // Reached only by passing the damaged entries, which shows that refusing a member does not cut
  // the chain.
  EXPECT_EQ(ReadMember("bad.dat/last"), Bytes("end"));
  for (const char* name : {"longer", "shorter", "plain-longer", "huge"}) {
    bool fromArchive = true;
    EXPECT_TRUE(ReadMember(std::string("bad.dat/") + name, &fromArchive).empty()) << name;
    // No plain file exists at these paths either, so the fallback finds nothing and the result is
    // empty.
    EXPECT_FALSE(fromArchive) << name;
  }
  // The claimed length is 404 - 4 = 400, which drops exactly "tail".
  EXPECT_EQ(ReadMember("bad.dat/plain-shorter"), Bytes(std::string(400, 'q')));
}

TEST_F(ArchiveTest, MemberOutsideTheFileIsNotServed) {
  struct Case {
    const char* what;
    // 600 + 1000 = 1600 lies past the 1024 bytes of the file. In the last case 0xFFFFFFF0 + 0x20
    // wraps to 0x10 in 32 bits, so a bounds check that simply adds the two would accept it.
    uint32_t offset, length;
  } cases[] = {{"offset past the end", 5000, 4}, {"length past the end", 600, 1000}, {"wrapping", 0xFFFFFFF0u, 0x20}};
  for (const Case& c : cases) {
    std::vector<uint8_t> v = ArchiveHeaderBytes(24);
    ArchiveEntryFields f;
    f.name = "m";
    f.dataOffset = c.offset;
    f.storedLength = c.length;
    f.unpackedLength = c.length;
    std::vector<uint8_t> e = EncodeArchiveEntry(f);
    v.insert(v.end(), e.begin(), e.end());
    v.resize(1024, 'z');
    ASSERT_TRUE(dir.Write("o.dat", v));
    // Each case reuses the name o.dat, so the directory of the case before must be dropped.
    CloseArchive();
    bool fromArchive = true;
    EXPECT_TRUE(ReadMember("o.dat/m", &fromArchive).empty()) << c.what;
    EXPECT_FALSE(fromArchive) << c.what;
  }
}

TEST_F(ArchiveTest, DamagedCompressedStreamIsNotServed) {
  const std::vector<uint8_t> text = Bytes(std::string(2000, 'w'));
  std::vector<uint8_t> v = BuildArchive({{"z", text, kArchiveCompressed}});
  // The member's stored bytes follow the header and the one entry.
  const size_t data = ArchiveHeaderBytes(27).size() + kArchiveEntrySize;
  // data assumes that BuildArchive uses a prefix of 27 bytes; with another prefix the damage would
  // land elsewhere. The member has no block cipher, only the XOR, so the bits flipped here are the
  // same bits of the compressed stream.
  v[data + 5] ^= 0xFF;
  v[data + 6] ^= 0xFF;
  ASSERT_TRUE(dir.Write("d.dat", v));
  bool fromArchive = true;
  EXPECT_TRUE(ReadMember("d.dat/z", &fromArchive).empty());
  EXPECT_FALSE(fromArchive);
}

TEST_F(ArchiveTest, UnterminatedNameIsCutAt259) {
  std::vector<uint8_t> v = ArchiveHeaderBytes(24);
  ArchiveEntryFields f;
  f.name = std::string(300, 'n');  // the writer cuts it at 259 ...
  std::vector<uint8_t> e = EncodeArchiveEntry(f);
  // ... so put a non-zero byte in the last name byte by hand.
  KeyStream ks;
  // The name field starts at byte 28 of the entry and its last byte is 28 + 259 = 287. Entry bytes
  // are XORed with the table from position 0, so this one needs table[287] to decode to 'n'.
  e[28 + 259] = uint8_t('n' ^ ks.table[28 + 259]);
  v.insert(v.end(), e.begin(), e.end());
  v.resize(1024, 0);
  ASSERT_TRUE(dir.Write("u.dat", v));
  // Takes the reader's steps one at a time, because the test needs the entry itself and not a
  // member's bytes: make the key stream, open the file, find the header, then read the directory
  // from there. The key stream made here is dropped at the end.
  ASSERT_TRUE(MakeArchiveKeyStream());
  ASSERT_EQ(OpenArchiveFile("u.dat"), 1);
  ASSERT_EQ(ReadArchiveDirectory(FindArchiveHeader("u.dat")), 1);
  ASSERT_EQ(ArchiveDirectory().count, 1);
  const ArchiveEntry* entry = static_cast<ArchiveCell*>(ArchiveDirectory().head)->entry;
  EXPECT_EQ(std::strlen(entry->name), 259u);
  // Capital letters match the small ones stored. The name of 260 letters must fail although its
  // first 259 agree, so the lookup may not cut the name it is given.
  EXPECT_EQ(FindArchiveEntry(std::string(259, 'N').c_str()), entry);
  EXPECT_EQ(FindArchiveEntry(std::string(260, 'n').c_str()), nullptr);
  EXPECT_EQ(FindArchiveEntry(""), nullptr);
  EXPECT_EQ(FindArchiveEntry(nullptr), nullptr);
  DropArchiveKeyStream();
}

TEST(ArchiveZlib, CompressModesAndUncompress) {
  const std::vector<uint8_t> text = Bytes(std::string(5000, 'k') + "xyz");
  for (int mode : {0, 1, 2}) {
    // CompressBufferBound gives room for the worst case, so a result of 0 below cannot come from a
    // short buffer.
    std::vector<uint8_t> packed(CompressBufferBound(unsigned(text.size())));
    unsigned n = CompressBuffer(text.data(), packed.data(), unsigned(text.size()), unsigned(packed.size()), mode);
    ASSERT_GT(n, 0u);
    std::vector<uint8_t> out(text.size());
    // The result is the unpacked length, or 0 on failure. Output that was written before an error
    // is not reported as a partial length.
    EXPECT_EQ(UncompressBuffer(packed.data(), out.data(), n, unsigned(out.size())), text.size());
    EXPECT_EQ(out, text);
    // A stream cut short does not end.
    EXPECT_EQ(UncompressBuffer(packed.data(), out.data(), n - 3, unsigned(out.size())), 0u);
    // Too small a buffer is an error.
    EXPECT_EQ(UncompressBuffer(packed.data(), out.data(), n, unsigned(out.size() - 1)), 0u);
  }
}

}  // namespace
