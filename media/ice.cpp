/*
 * Enciphers and deciphers 64-bit blocks with a Feistel network. Constructing a cipher fills the
 * shared S-box tables if no earlier one has, and allocates the schedule; SetKey then expands the
 * key into three subkey words per round, which the block calls only read. Encryption walks the
 * schedule upwards and decryption downwards through the same round function, so SetKey must come
 * before either.
 */
#include "media/ice.h"

#include <cstring>

namespace {

// The published S-box moduli and XOR values, the 32-bit permutation and the
// key rotation of the reference description.
const int kSboxModulus[4][4] = {
    {333, 313, 505, 369}, {379, 375, 319, 391}, {361, 445, 451, 397}, {397, 425, 395, 505}};
const int kSboxXor[4][4] = {
    {0x83, 0x85, 0x9b, 0xcd}, {0xcc, 0xa7, 0xad, 0x41}, {0x4b, 0x2e, 0xd4, 0x33}, {0xea, 0xcb, 0x2e, 0x04}};
const uint32_t kPbox[32] = {
    0x00000001, 0x00000080, 0x00000400, 0x00002000, 0x00080000, 0x00200000, 0x01000000, 0x40000000,
    0x00000008, 0x00000020, 0x00000100, 0x00004000, 0x00010000, 0x00800000, 0x04000000, 0x20000000,
    0x00000004, 0x00000010, 0x00000200, 0x00008000, 0x00020000, 0x00400000, 0x08000000, 0x10000000,
    0x00000002, 0x00000040, 0x00000800, 0x00001000, 0x00040000, 0x00100000, 0x02000000, 0x80000000};
const int kKeyRotation[16] = {0, 1, 2, 3, 2, 1, 3, 0, 1, 3, 2, 0, 3, 1, 0, 2};

// Built once, on the first construction of any cipher, and kept until exit.
uint32_t gSbox[4][1024];
bool gSboxesBuilt = false;

// Multiplication in GF(2^8) modulo m.
unsigned GfMultiply(unsigned a, unsigned b, unsigned m) {
  unsigned result = 0;
  // Shift-and-add with xor as the addition; reducing as soon as a reaches 256 keeps it within
  // eight bits. With a = 0x80, b = 2 and m = 333, a doubles to 0x100 and is reduced to 0x4D, the
  // result.
  while (b) {
    if (b & 1) result ^= a;
    a <<= 1;
    b >>= 1;
    if (a >= 256) a ^= m;
  }
  return result;
}

// b to the seventh power in GF(2^8) modulo m.
uint32_t GfExp7(unsigned b, unsigned m) {
  if (b == 0) return 0;
  // Goes by way of b^2, b^3 and b^6 to b^7.
  unsigned x = GfMultiply(b, b, m);
  x = GfMultiply(b, x, m);
  x = GfMultiply(x, x, m);
  return GfMultiply(b, x, m);
}

// Moves bit i of x to the place kPbox[i] gives, so 0x3 becomes 0x81.
uint32_t Permute32(uint32_t x) {
  uint32_t result = 0;
  for (int i = 0; x; ++i, x >>= 1)
    if (x & 1) result |= kPbox[i];
  return result;
}

void BuildSboxes() {
  for (int i = 0; i < 1024; ++i) {
    // The middle eight bits of the index are the column, the outer two the row: 0x201 is column 0,
    // row 3.
    int column = (i >> 1) & 0xff;
    int row = (i & 0x1) | ((i & 0x200) >> 8);
    // Each box fills a byte of its own before the permutation, so the four results share no bit
    // and RoundFunction can join them with OR.
    gSbox[0][i] = Permute32(GfExp7(unsigned(column ^ kSboxXor[0][row]), unsigned(kSboxModulus[0][row])) << 24);
    gSbox[1][i] = Permute32(GfExp7(unsigned(column ^ kSboxXor[1][row]), unsigned(kSboxModulus[1][row])) << 16);
    gSbox[2][i] = Permute32(GfExp7(unsigned(column ^ kSboxXor[2][row]), unsigned(kSboxModulus[2][row])) << 8);
    gSbox[3][i] = Permute32(GfExp7(unsigned(column ^ kSboxXor[3][row]), unsigned(kSboxModulus[3][row])));
  }
  gSboxesBuilt = true;
}

// The round function on one 32-bit half with one three-word subkey.
uint32_t RoundFunction(uint32_t p, const uint32_t* sk) {
  // Widens the half to two 20-bit values whose ten-bit groups overlap by two bits; the upper group
  // of tl wraps round to bits 0 and 1 of p.
  uint32_t tl = ((p >> 16) & 0x3ff) | (((p >> 14) | (p << 18)) & 0xffc00);
  uint32_t tr = (p & 0x3ff) | ((p << 2) & 0xffc00);
  // Where a bit of sk[2] is set, tl and tr trade that bit.
  uint32_t al = sk[2] & (tl ^ tr);
  uint32_t ar = al ^ tr;
  al ^= tl;
  al ^= sk[0];
  ar ^= sk[1];
  return gSbox[0][al >> 10] | gSbox[1][al & 0x3ff] | gSbox[2][ar >> 10] | gSbox[3][ar & 0x3ff];
}

// Eight rounds of the schedule from round n on, from four 16-bit key words.
void BuildSchedule(uint32_t* schedule, uint16_t* kb, int n, const int* rotation) {
  for (int i = 0; i < 8; ++i) {
    int kr = rotation[i];
    uint32_t* sk = schedule + 3 * (n + i);
    sk[0] = sk[1] = sk[2] = 0;
    // Fifteen passes of four bits give each subkey word 20 bits, which keeps the S-box indices
    // below 1024. The bit taken from a key word goes back in at the top inverted, so kb carries
    // state and the rounds must be made in order.
    for (int j = 0; j < 15; ++j) {
      uint32_t* current = &sk[j % 3];
      for (int k = 0; k < 4; ++k) {
        uint16_t* word = &kb[(kr + k) & 3];
        unsigned bit = *word & 1u;
        *current = (*current << 1) | bit;
        *word = uint16_t((*word >> 1) | ((bit ^ 1u) << 15));
      }
    }
  }
}

uint32_t LoadBigEndian(const unsigned char* b) {
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

// The right half goes out first, so that decryption can load the block the same way and start by
// undoing the last round.
void StoreBlock(uint32_t l, uint32_t r, unsigned char* out) {
  for (int i = 0; i < 4; ++i) {
    out[3 - i] = static_cast<unsigned char>(r & 0xff);
    out[7 - i] = static_cast<unsigned char>(l & 0xff);
    r >>= 8;
    l >>= 8;
  }
}

}  // namespace

IceCipher::IceCipher(int level) {
  if (!gSboxesBuilt) BuildSboxes();
  if (level < 1) {
    size = 1;
    rounds = 8;
  } else {
    size = level;
    rounds = level * 16;
  }
  schedule = new uint32_t[size_t(rounds) * 3]();
}

IceCipher::~IceCipher() {
  if (schedule) std::memset(schedule, 0, sizeof(uint32_t) * size_t(rounds) * 3);
  size = 0;
  rounds = 0;
  delete[] schedule;
  schedule = nullptr;
}

void IceCipher::SetKey(const unsigned char* key) {
  if (!key || !schedule) return;
  if (rounds == 8) {
    uint16_t kb[4];
    for (int i = 0; i < 4; ++i) kb[3 - i] = uint16_t((key[i * 2] << 8) | key[i * 2 + 1]);
    BuildSchedule(schedule, kb, 0, kKeyRotation);
    return;
  }
  for (int i = 0; i < size; ++i) {
    uint16_t kb[4];
    for (int j = 0; j < 4; ++j) kb[3 - j] = uint16_t((key[i * 8 + j * 2] << 8) | key[i * 8 + j * 2 + 1]);
    // With size 2 the first key gives rounds 0-7 and 24-31, the second 8-15 and 16-23. The second
    // call carries on from the kb the first one left, so their order matters.
    BuildSchedule(schedule, kb, i * 8, kKeyRotation);
    BuildSchedule(schedule, kb, rounds - 8 - i * 8, &kKeyRotation[8]);
  }
}

void IceCipher::EncryptBlock(const unsigned char in[8], unsigned char out[8]) const {
  if (!schedule) return;
  uint32_t l = LoadBigEndian(in);
  uint32_t r = LoadBigEndian(in + 4);
  for (int i = 0; i < rounds; i += 2) {
    l ^= RoundFunction(r, schedule + 3 * i);
    r ^= RoundFunction(l, schedule + 3 * (i + 1));
  }
  StoreBlock(l, r, out);
}

void IceCipher::DecryptBlock(const unsigned char in[8], unsigned char out[8]) const {
  if (!schedule) return;
  uint32_t l = LoadBigEndian(in);
  uint32_t r = LoadBigEndian(in + 4);
  for (int i = rounds - 1; i > 0; i -= 2) {
    l ^= RoundFunction(r, schedule + 3 * i);
    r ^= RoundFunction(l, schedule + 3 * (i - 1));
  }
  StoreBlock(l, r, out);
}
