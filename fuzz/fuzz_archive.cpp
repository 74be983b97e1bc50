// A data archive of arbitrary bytes: its header, its directory chain and
// every member the directory names, read through the archive stream as the
// game reads its files (whole, and by seeking and reading in pieces).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "media/archive.h"
#include "media/data_path.h"
#include "media/lstream.h"

namespace {

constexpr size_t kMembersRead = 64;  // a directory of thousands adds nothing new

void ReadInPieces(const std::string& path) {
  lstream in(path.c_str());
  if (in.Failed()) return;
  in.Seek(0, 2);
  const long size = in.Tell();
  in.Seek(size / 2, 0);
  uint8_t piece[97];
  for (int i = 0; i < 4 && in.IsGood(); ++i) in.Read(piece, sizeof piece);
  in.Seek(-7, 1);
  in.Tell();
  in.Close();
  in.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    SetDataFolder(fuzz::Scratch());
    return true;
  }();
  (void)ready;
  CloseArchive();  // the archive file is rewritten: read it afresh
  fuzz::WriteFile(fuzz::Scratch() + "/f.dat", data, size);

  std::vector<uint8_t> bytes;
  ReadWholeFile("f.dat/probe", bytes);
  // The names first: opening a member may reread the directory.
  std::vector<std::string> names;
  for (const ListNode* n = ArchiveDirectory().head; n && names.size() < kMembersRead; n = n->next) {
    const ArchiveEntry* e = static_cast<const ArchiveCell*>(n)->entry;
    if (e) names.push_back(e->name);
  }
  for (const std::string& name : names) {
    ReadWholeFile(("f.dat/" + name).c_str(), bytes);
    ReadInPieces("f.dat\\" + name);
  }
  return 0;
}
