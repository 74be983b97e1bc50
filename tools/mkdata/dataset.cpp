/*
 * Keeps the data set in memory as named archives of files, found by linear search, so archives and
 * members stay in the order they were first added.
 */
#include "tools/mkdata/dataset.h"

DataSet::Archive& DataSet::Get(const std::string& archive) {
  for (Archive& a : archives)
    if (a.name == archive) return a;
  archives.push_back(Archive{archive, {}});
  return archives.back();
}

void DataSet::Add(const std::string& archive, const std::string& path, std::vector<uint8_t> bytes) {
  Archive& a = Get(archive);
  for (DataFile& f : a.files)
    if (f.path == path) {
      // A path already present keeps its place and gets the new bytes.
      f.bytes = std::move(bytes);
      return;
    }
  a.files.push_back(DataFile{path, std::move(bytes)});
}

void DataSet::AddText(const std::string& archive, const std::string& path, const std::string& text) {
  Add(archive, path, std::vector<uint8_t>(text.begin(), text.end()));
}
