/*
 * Derives the key stream table and the ICE block key from the constants in cipher_constants.h. The
 * table is built in the constructor and applied by XOR, so one Apply call enciphers and a second
 * restores the bytes. Reader and writer must get identical bytes, so a change to any step here
 * makes existing archives unreadable.
 */
#include "media/archive_cipher.h"

#include <cstring>
#include <new>

#include "media/cipher_constants.h"

IceCipher gArchiveCipher(0);

KeyStream::KeyStream() {
  table = new (std::nothrow) uint8_t[kTableSize];
  if (table) Build(archive_keys::kPassPhrase, archive_keys::kPassPhraseLength);
}

KeyStream::~KeyStream() {
  if (table) std::memset(table, 0, kTableSize);
  delete[] table;
  table = nullptr;
}

int KeyStream::Build(const char* phrase, int length) {
  if (!phrase || length <= 0 || !table) return 0;
  for (int i = 0; i < kTableSize; ++i) table[i] = uint8_t(i);
  const unsigned char* text = reinterpret_cast<const unsigned char*>(phrase);
  int n = 0;  // runs on through the passes, never reset
  for (int k = 0; k < archive_keys::kKeyStreamPasses; ++k) {
    for (int p = 0; p < kTableSize; ++p) {
      int q = (p + archive_keys::kKeyStreamDistance) % kTableSize;
      uint8_t c = text[length - 1 - n];
      // Uses table[p] before it is overwritten, modulo 256. In the first step table[0] is 0, so v
      // is text[0] * 17, and table[509], which begins as 253, gains v and the last phrase
      // character.
      uint8_t v = uint8_t(text[n] * uint8_t(table[p] + k + archive_keys::kKeyStreamAddend));
      table[p] = v;
      table[q] = uint8_t(table[q] + c + v);
      if (++n == length) n = 0;
    }
  }
  return 1;
}

int KeyStream::Apply(const void* in, void* out, int n) const {
  if (!table || !in || !out || n <= 0) return 0;
  const uint8_t* src = static_cast<const uint8_t*>(in);
  uint8_t* dst = static_cast<uint8_t*>(out);
  for (int i = 0; i < n; ++i) dst[i] = uint8_t(src[i] ^ table[i % kTableSize]);
  return 1;
}

void SetArchiveBlockKeyOn(IceCipher& cipher, const unsigned char* material, int length) {
  if (!material || length != 40) return;
  unsigned char key[8];
  std::memcpy(key, archive_keys::kBlockKeyConstant, sizeof key);
  // Each key byte takes in five material bytes; key[0] gets numbers 0, 8, 16, 24 and 32.
  for (int i = 0; i < 40; ++i) key[i % 8] = static_cast<unsigned char>(key[i % 8] ^ material[i]);
  cipher.SetKey(key);
  std::memset(key, 0, sizeof key);
}

void SetArchiveBlockKey(const unsigned char* material, int length) {
  SetArchiveBlockKeyOn(gArchiveCipher, material, length);
}
