// Reading a picture file whole into memory through the archive stream. Every
// codec loads through here, so that archive members ("vk.dat/shadow.tga")
// and plain files work alike.
#pragma once
#include <cstdint>
#include <vector>

// Reads the whole file named by the path into bytes. False when it cannot be
// opened or read (bytes then empty). Files of more than kMaxImageFileBytes
// are refused.
bool ReadImageFile(const char* name, std::vector<uint8_t>* bytes);

constexpr uint64_t kMaxImageFileBytes = uint64_t(1) << 30;
