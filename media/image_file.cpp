#include "media/image_file.h"

#include <cstdio>

bool ReadImageFile(const char* name, std::vector<uint8_t>* bytes) {
  bytes->clear();
  if (!name || !*name) return false;
  FILE* f = std::fopen(name, "rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  long length = ok ? std::ftell(f) : -1;
  ok = ok && length >= 0 && uint64_t(length) <= kMaxImageFileBytes && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    bytes->resize(size_t(length));
    ok = length == 0 || std::fread(bytes->data(), 1, size_t(length), f) == size_t(length);
  }
  std::fclose(f);
  if (!ok) bytes->clear();
  return ok;
}
