// What the fuzz targets share: a scratch folder of their own, made once per
// process under the temporary folder, and writing the input into it, for the
// readers that take a path rather than bytes in memory.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzz {

void RemoveScratch();

// The process's scratch folder, without a trailing slash; removed again when
// the process exits normally. (Held by a pointer that is never freed, so that
// it outlives the static destructors that run before the removal.)
inline const std::string& Scratch() {
  static const std::string* folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kr-fuzz-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) std::abort();
    std::atexit(RemoveScratch);
    return new std::string(buf.data());
  }();
  return *folder;
}

inline void RemoveScratch() {
  std::error_code ignored;
  std::filesystem::remove_all(Scratch(), ignored);
}

// Writes the bytes to the file (created or truncated); aborts when it cannot,
// since a target that cannot hand its input over tests nothing.
inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  if (std::fclose(f) != 0) std::abort();
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteFile(path, bytes.data(), bytes.size());
}

}  // namespace fuzz
