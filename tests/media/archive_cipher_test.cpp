/*
 * Checks the block cipher, the table-driven XOR stream and the folding of key material into a
 * block key. The cipher is held to a known vector and to round trips, while the stream is compared
 * with its own table, which shows through unchanged when the input is all zeros. KeyStream tests
 * build their own objects, but the key tests also reach the global gArchiveCipher, so the test
 * that rekeys it has to set the key back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/archive_cipher.h"
#include "media/cipher_constants.h"
#include "media/ice.h"

namespace {

std::vector<uint8_t> Hex(const char* s) {
  std::vector<uint8_t> out;
  // Both characters of a pair must exist, so an odd last digit is dropped; 16 digits give 8 bytes.
  for (size_t i = 0; s[i] && s[i + 1]; i += 2) {
    // Setting bit 0x20 folds upper case to lower, so 'D' and 'd' both give 13. Characters other
    // than hex digits are not detected.
    auto nib = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    out.push_back(uint8_t(nib(s[i]) << 4 | nib(s[i + 1])));
  }
  return out;
}

TEST(IceCipher, ThinIcePublishedTestVector) {
  IceCipher ice(0);
  ice.SetKey(Hex("deadbeef01234567").data());
  std::vector<uint8_t> plain = Hex("fedcba9876543210");
  uint8_t out[8];
  ice.EncryptBlock(plain.data(), out);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 8), Hex("de240d83a00a9cc0"));
  ice.DecryptBlock(out, out);  // in place
  EXPECT_EQ(std::vector<uint8_t>(out, out + 8), plain);
}

TEST(IceCipher, LevelsGiveSizeAndRounds) {
  struct Case {
    int level, size, rounds;
  } cases[] = {{0, 1, 8}, {-3, 1, 8}, {1, 1, 16}, {2, 2, 32}};
  for (const Case& c : cases) {
    IceCipher ice(c.level);
    EXPECT_EQ(ice.size, c.size) << c.level;
    EXPECT_EQ(ice.rounds, c.rounds) << c.level;
  }
}

TEST(IceCipher, DecryptInvertsEncryptAtEveryLevel) {
  // Level 2 takes a key of 8 * 2 = 16 bytes; levels 0 and 1 use the first 8.
  const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  for (int level : {0, 1, 2}) {
    IceCipher ice(level);
    ice.SetKey(key);
    uint32_t seed = 7;
    for (int n = 0; n < 200; ++n) {
      uint8_t block[8], enc[8], dec[8];
      for (uint8_t& b : block) b = uint8_t((seed = seed * 69069u + 1u) >> 24);
      ice.EncryptBlock(block, enc);
      EXPECT_NE(std::memcmp(block, enc, 8), 0);
      ice.DecryptBlock(enc, dec);
      ASSERT_EQ(std::memcmp(block, dec, 8), 0) << "level " << level;
    }
  }
}

TEST(KeyStream, AppliesFromTablePositionZeroEveryCall) {
  KeyStream ks;
  ASSERT_NE(ks.table, nullptr);
  // The length is one more than the table's 1024 bytes, so the last byte shows the wrap.
  std::vector<uint8_t> zeros(1025, 0), out(1025, 0xAA);
  ASSERT_EQ(ks.Apply(zeros.data(), out.data(), 1025), 1);
  EXPECT_EQ(out[0], ks.table[0]);
  EXPECT_EQ(out[1024], ks.table[0]);  // wraps at 1024
  EXPECT_EQ(out[1023], ks.table[1023]);

  // Two pieces of one buffer do not continue each other.
  std::vector<uint8_t> piece(20, 0);
  ks.Apply(piece.data(), piece.data(), 10);
  ks.Apply(piece.data() + 10, piece.data() + 10, 10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(piece[i], ks.table[i]);
    EXPECT_EQ(piece[10 + i], ks.table[i]);
  }
}

TEST(KeyStream, RefusesBadArguments) {
  KeyStream ks;
  uint8_t buf[4] = {};
  EXPECT_EQ(ks.Apply(nullptr, buf, 4), 0);
  EXPECT_EQ(ks.Apply(buf, nullptr, 4), 0);
  EXPECT_EQ(ks.Apply(buf, buf, 0), 0);
  EXPECT_EQ(ks.Build(nullptr, 5), 0);
  EXPECT_EQ(ks.Build("abc", 0), 0);
}

TEST(KeyStream, TableIsTheSameEveryTimeAndNotTrivial) {
  KeyStream a, b;
  EXPECT_EQ(std::memcmp(a.table, b.table, KeyStream::kTableSize), 0);
  int identity = 0;
  // Chance alone would match about 1024 / 256 = 4 positions, so the limit of 32 leaves ample room.
  for (int i = 0; i < KeyStream::kTableSize; ++i) identity += a.table[i] == uint8_t(i);
  EXPECT_LT(identity, 32);
  // Another phrase gives another table.
  b.Build("AnotherPhrase1", 14);
  EXPECT_NE(std::memcmp(a.table, b.table, KeyStream::kTableSize), 0);
}

TEST(ArchiveBlockKey, WrongMaterialLengthKeepsThePreviousKey) {
  SetArchiveBlockKey(gArchiveKeyMaterial, 40);
  const uint8_t block[8] = {9, 8, 7, 6, 5, 4, 3, 2};
  uint8_t before[8], after[8];
  gArchiveCipher.EncryptBlock(block, before);

  uint8_t other[40];
  for (int i = 0; i < 40; ++i) other[i] = uint8_t(i * 7 + 1);
  SetArchiveBlockKey(other, 39);
  SetArchiveBlockKey(nullptr, 40);
  gArchiveCipher.EncryptBlock(block, after);
  EXPECT_EQ(std::memcmp(before, after, 8), 0);

  SetArchiveBlockKey(other, 40);
  gArchiveCipher.EncryptBlock(block, after);
  EXPECT_NE(std::memcmp(before, after, 8), 0);
  // The cipher is global, so the key made from other must not outlast this test.
  SetArchiveBlockKey(gArchiveKeyMaterial, 40);
}

TEST(ArchiveBlockKey, KeyIsTheConstantWithTheMaterialFolded) {
  uint8_t key[8];
  std::memcpy(key, archive_keys::kBlockKeyConstant, 8);
  // Each key byte takes in five material bytes: byte 0 gets 0, 8, 16, 24 and 32.
  for (int i = 0; i < 40; ++i) key[i % 8] ^= gArchiveKeyMaterial[i];
  IceCipher direct(0);
  direct.SetKey(key);
  IceCipher folded(0);
  SetArchiveBlockKeyOn(folded, gArchiveKeyMaterial, 40);
  const uint8_t block[8] = {1, 1, 2, 3, 5, 8, 13, 21};
  uint8_t a[8], b[8];
  direct.EncryptBlock(block, a);
  folded.EncryptBlock(block, b);
  EXPECT_EQ(std::memcmp(a, b, 8), 0);
}

}  // namespace
