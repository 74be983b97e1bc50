#include "media/sound_data.h"

#include <cstdio>
#include <string>

#include "platform/system.h"

namespace {

// Sound files are small; anything bigger than this is not one of ours.
constexpr long kMaxSoundFile = 64L << 20;

bool ReadPlainFile(const std::string& path, std::vector<uint8_t>* bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  long size = ok ? std::ftell(f) : -1;
  ok = ok && size >= 0 && size <= kMaxSoundFile && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    bytes->resize(size_t(size));
    ok = size == 0 || std::fread(bytes->data(), 1, size_t(size), f) == size_t(size);
  }
  std::fclose(f);
  if (!ok) bytes->clear();
  return ok;
}

}  // namespace

bool ReadSoundData(const char* path, std::vector<uint8_t>* bytes) {
  if (!path || !*path || !bytes) return false;
  bytes->clear();
  std::string p(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  if (ReadPlainFile(p, bytes)) return true;
  if (p[0] != '/') {
    std::string dir = ModuleDir();
    if (!dir.empty() && ReadPlainFile(dir + "/" + p, bytes)) return true;
  }
  return false;
}
