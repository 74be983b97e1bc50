// Helpers for tests that write files: a scratch folder that is removed
// again, and a guard that points the data folder at it.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "media/archive.h"
#include "media/data_path.h"
#include "tools/mkdata/archive_writer.h"

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kr-test-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (mkdtemp(buf.data())) path_ = buf.data();
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Writes a file below the folder, making its folders.
  bool Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::filesystem::path p = std::filesystem::path(path_) / name;
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    return WriteBinaryFile(p.string(), bytes);
  }
  bool WriteText(const std::string& name, const std::string& text) const {
    return Write(name, std::vector<uint8_t>(text.begin(), text.end()));
  }

 private:
  std::string path_;
};

// Points the data folder at a folder for the guard's life; the open archive
// is closed on the way in and out.
class DataFolderGuard {
 public:
  explicit DataFolderGuard(const std::string& folder) { SetDataFolder(folder); }
  ~DataFolderGuard() { SetDataFolder(std::string()); }
};

inline std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Bytes of a given length that are not all alike.
inline std::vector<uint8_t> PatternBytes(size_t n, uint32_t seed = 1) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    v[i] = uint8_t(seed >> 16);
  }
  return v;
}
