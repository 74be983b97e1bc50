// The two cipher layers of the data archives: the key stream of our own,
// XORed over every directory entry and member, and the ICE block cipher for
// the members whose entry asks for it.
#pragma once
#include <cstdint>

#include "media/ice.h"

class KeyStream {
 public:
  // Builds the table from the archive pass phrase.
  KeyStream();
  // Wipes the table before freeing it.
  ~KeyStream();
  KeyStream(const KeyStream&) = delete;
  KeyStream& operator=(const KeyStream&) = delete;

  // 1, or 0 for a null phrase or a length of 0 (or no table).
  int Build(const char* phrase, int length);
  // out[i] = in[i] ^ table[i % 1024]; every call starts at table position 0.
  // in and out may be the same buffer. 0 when the table, in or out is null
  // or n is not positive.
  int Apply(const void* in, void* out, int n) const;

  static constexpr int kTableSize = 1024;
  uint8_t* table = nullptr;
};

// The block cipher of the archives (Thin-ICE), made before main and keyed
// anew whenever an archive is opened.
extern IceCipher gArchiveCipher;

// Does nothing unless material is non-null and length is 40; otherwise folds
// the material into the block-key constant and keys gArchiveCipher with it.
void SetArchiveBlockKey(const unsigned char* material, int length);
// The same on any cipher (the archive writer keys its own).
void SetArchiveBlockKeyOn(IceCipher& cipher, const unsigned char* material, int length);
