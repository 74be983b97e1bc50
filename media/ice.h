// The ICE block cipher (Information Concealment Engine), as published with
// its reference key schedule. Level 0 is Thin-ICE: one 8-byte key, 8 rounds.
#pragma once
#include <cstdint>

class IceCipher {
 public:
  // Level above 0: level 8-byte keys and 16 x level rounds; otherwise Thin-ICE.
  explicit IceCipher(int level);
  ~IceCipher();
  IceCipher(const IceCipher&) = delete;
  IceCipher& operator=(const IceCipher&) = delete;

  // The key is size x 8 bytes long.
  void SetKey(const unsigned char* key);
  // One 64-bit block; in and out may be the same buffer.
  void EncryptBlock(const unsigned char in[8], unsigned char out[8]) const;
  void DecryptBlock(const unsigned char in[8], unsigned char out[8]) const;

  int size = 0;    // key length in 8-byte units
  int rounds = 0;  // 8 for level 0, 16 x level otherwise
  uint32_t* schedule = nullptr;  // three words per round
};
