/*
 * Builds each archive in memory and writes it into the folder, stopping at the first unusable name
 * or failed write.
 */
#include <cstdio>

#include "tools/mkdata/archive_writer.h"
#include "tools/mkdata/dataset.h"

bool WriteDataSet(const DataSet& data, const std::string& folder) {
  for (const DataSet::Archive& archive : data.archives) {
    std::vector<ArchiveMember> members;
    members.reserve(archive.files.size());
    for (const DataFile& file : archive.files) {
      // A path of exactly kArchiveNameSize bytes is refused too.
      if (file.path.empty() || file.path.size() >= size_t(kArchiveNameSize)) {
        std::fprintf(stderr, "mkdata: unusable member name \"%s\" in %s\n", file.path.c_str(), archive.name.c_str());
        return false;
      }
      members.push_back(ArchiveMember{file.path, file.bytes, ChooseArchiveFlags(file.bytes)});
    }
    // Returning here leaves archives from earlier passes in the folder.
    if (!WriteBinaryFile(folder + "/" + archive.name, BuildArchive(members))) return false;
  }
  return true;
}
