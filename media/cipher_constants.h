// The key material of the data archives. The game's reader and the archive
// writer of tools/mkdata both take their constants from here: an archive
// written with other values cannot be read.
#pragma once
#include <cstdint>

namespace archive_keys {

// The pass phrase from which the key stream's 1024-byte table is built
// (138 letters and digits).
inline constexpr char kPassPhrase[] =
    "eOEUTTrRpFv5uRHyx0fajXcoYPMsEkxULCi8l0NzmqDRR7IuN92Yj0xjyfTrQ8liTk1J6jFKynYwPcxyh2GT40Zu4SiU5FwecbWnz"
    "MdyK3YMDSs4eeL4xyEtUWgc3yAPpGdM59cFFR";
inline constexpr int kPassPhraseLength = int(sizeof kPassPhrase) - 1;
static_assert(kPassPhraseLength == 138, "the pass phrase is 138 characters long");

// Passes over the table, how far the second position runs ahead of the
// first (modulo 1024), and the small addend of every step.
inline constexpr int kKeyStreamPasses = 3;
inline constexpr int kKeyStreamDistance = 509;
inline constexpr int kKeyStreamAddend = 17;
static_assert(kKeyStreamDistance > 0 && kKeyStreamDistance < 1024, "distance below the table size");

// The ICE key of the archives is never stored whole: it is the constant
// below with the 40 material bytes folded into it.
inline constexpr uint8_t kBlockKeyConstant[8] = {0x5A, 0xB9, 0xDC, 0x9B, 0xE3, 0xDD, 0xAC, 0xF2};

}  // namespace archive_keys

// The 40-byte key-material table folded into the block key.
inline constexpr uint8_t gArchiveKeyMaterial[40] = {
    0x82, 0xBF, 0x6C, 0xB2, 0xB0, 0xCA, 0x04, 0x1C, 0x40, 0x2C, 0x20, 0x72, 0x4C, 0xA1,
    0xA7, 0x02, 0x75, 0x52, 0xD0, 0xA8, 0x26, 0x54, 0x22, 0xFB, 0xF1, 0x68, 0x61, 0x58,
    0xAF, 0x1F, 0xC0, 0x9E, 0xAD, 0xE7, 0x97, 0x60, 0x1B, 0x1C, 0x2D, 0xE3};
