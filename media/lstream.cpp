/*
 * Opens a path first as an archive member, then as a plain file. A member is read whole,
 * deciphered and, where flagged, inflated into a buffer the stream owns, so Read and Seek on it
 * merely move a position; on a plain file they go through stdio, and a failure sticks until Close.
 * The open archive and its directory are kept outside the stream, so opening another member of the
 * same archive skips the directory read.
 */
#include "media/lstream.h"

#include <strings.h>

#include <cstring>
#include <new>
#include <string>

#include "media/archive.h"
#include "media/data_path.h"

namespace {

void Diagnostic(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

// zlib cannot expand a stream by more than about 1032 to 1; a member that
// claims more is damaged, and its length is not worth allocating.
bool PlausibleInflatedLength(uint32_t stored, uint32_t unpacked) {
  // The 64-bit product cannot wrap: 100 stored bytes may claim up to 100 * 1032 + 1024 = 104224.
  return uint64_t(unpacked) <= uint64_t(stored) * 1032u + 1024u;
}

}  // namespace

lstream::lstream(const char* path, int, int) {
  if (OpenMember(path)) {
    position = 0;
    fromArchive = 1;
    return;
  }
  fromArchive = 0;
  // Frees what a failed OpenMember left behind. It must run before OpenFallback, because it also
  // resets the two flags that OpenFallback sets.
  Close();
  OpenFallback(path);
}

lstream::~lstream() { Close(); }

void lstream::OpenFallback(const char* path) {
  fallbackTried_ = true;
  // Failure is assumed until fopen succeeds, so each early return leaves the stream failed.
  fallbackFailed_ = true;
  if (!path || !*path) return;
  std::string resolved = ResolveDataPath(path);
  if (!IsRegularFile(resolved)) return;
  fallback = std::fopen(resolved.c_str(), "rb");
  if (fallback) fallbackFailed_ = false;
}

void lstream::Close() {
  if (!fromArchive && fallback) {
    std::fclose(fallback);
    fallback = nullptr;
  }
  fallbackTried_ = false;
  fallbackFailed_ = false;
  delete[] buffer;
  buffer = nullptr;
  DropArchiveKeyStream();
  fromArchive = 0;
}

void lstream::Read(void* dst, unsigned n) {
  if (!dst || n == 0) return;
  if (fromArchive && buffer) {
    unsigned remaining = position < size ? size - position : 0;
    unsigned count = n < remaining ? n : remaining;
    if (count) std::memcpy(dst, buffer + position, count);
    // A short member read stops at the end, leaves the rest of dst untouched and does not make
    // IsGood fail; a short plain read does.
    position += count;
    return;
  }
  if (fallback) {
    if (fallbackFailed_) return;
    if (std::fread(dst, 1, n, fallback) != n) fallbackFailed_ = true;
  }
}

lstream& lstream::Seek(long offset, int whence) {
  if (fromArchive && buffer) {
    unsigned base = whence == 1 ? position : (whence == 2 ? size : 0);
    // A negative offset works through unsigned wrap-around: with size 100, Seek(-4, 2) gives 96,
    // while Seek(200, 0) is cut to 100.
    unsigned target = unsigned(base + static_cast<unsigned long>(offset));
    position = target > size ? size : target;
    return *this;
  }
  if (fallback && !fallbackFailed_) {
    int how = whence == 1 ? SEEK_CUR : (whence == 2 ? SEEK_END : SEEK_SET);
    if (std::fseek(fallback, offset, how) != 0) fallbackFailed_ = true;
  }
  return *this;
}

long lstream::Tell() {
  // An empty path reports 0, although the plain file was tried and failed; other paths that opened
  // nothing report -1.
  if (emptyName) return 0;
  if (fromArchive && buffer) return long(position);
  if (fallback) return fallbackFailed_ ? -1 : std::ftell(fallback);
  if (fallbackTried_) return -1;
  return 0;
}

int lstream::IsGood() {
  if (fromArchive) return buffer ? 1 : 0;
  if (fallback) return fallbackFailed_ ? 0 : 1;
  return 0;
}

int lstream::OpenMember(const char* path) {
  // 1. The path itself.
  if (!path) return 0;
  size_t length = std::strlen(path);
  if (length >= size_t(kArchiveNameSize)) return 0;
  if (length == 0) {
    emptyName = 1;
    return 0;
  }
  // 2. Archive name and member path.
  size_t sep = std::strcspn(path, "/\\");
  // Only the first separator splits the path: "zd.dat/esound.txt" has sep 6, giving "zd.dat" and
  // "esound.txt". Without a separator, or with nothing after it, the path can only be a plain
  // file.
  if (sep == length || sep + 1 == length) return 0;
  std::string archiveName(path, sep);
  std::string member(path + sep + 1);
  for (char& c : member)
    if (c == '\\') c = '/';

  // 3. The header is tested on every open.
  unsigned start = FindArchiveHeader(archiveName.c_str());
  if (start == 0) return 0;
  // 4.
  if (!MakeArchiveKeyStream()) return 0;
  // 5. Another archive: read its directory.
  const char* openName = OpenArchiveName();
  if (!openName || strcasecmp(openName, archiveName.c_str()) != 0) {
    Close();
    CloseArchive();
    // Close has just dropped the key stream made in step 4, and step 9 needs one.
    if (!MakeArchiveKeyStream()) return 0;
    if (!OpenArchiveFile(archiveName.c_str())) return 0;
    if (!ReadArchiveDirectory(start)) {
      CloseArchive();  // not remembered: the next open tries again
      return 0;
    }
  }
  // 6.
  const ArchiveEntry* entry = FindArchiveEntry(member.c_str());
  if (!entry) return 0;
  const uint32_t flags = entry->flags;
  const uint32_t stored = entry->storedLength;
  const uint32_t unpacked = entry->unpackedLength;
  const std::string where = "Archive \"" + archiveName + "\": member \"" + member + "\"";

  // 7. The stored bytes, which must lie inside the archive.
  if (uint64_t(entry->dataOffset) + stored > OpenArchiveSize()) {
    Diagnostic(where + " lies outside the archive.");
    return 0;
  }
  // An uncompressed block becomes the buffer as it is while size is taken from unpacked, so a
  // larger unpacked would let Read run past the allocation.
  if (!(flags & kArchiveCompressed) && unpacked > stored) {
    Diagnostic(where + " is shorter than its directory says.");
    return 0;
  }
  if ((flags & kArchiveCompressed) && !PlausibleInflatedLength(stored, unpacked)) {
    Diagnostic(where + " does not inflate to its length.");
    return 0;
  }
  uint8_t* block = new (std::nothrow) uint8_t[stored ? stored : 1];
  if (!block) return 0;
  if (!ReadArchiveBytes(entry->dataOffset, stored, block)) {
    delete[] block;
    return 0;
  }
  // 8. Whole 8-byte blocks through ICE; the tail is never block-enciphered.
  if ((flags & kArchiveIceBlocks) && stored >= 8) {
    // With 20 stored bytes, the blocks at 0 and 8 are deciphered and bytes 16 to 19 are left to
    // the key stream.
    for (uint32_t i = 0; i < stored / 8; ++i) gArchiveCipher.DecryptBlock(block + 8 * i, block + 8 * i);
  }
  // 9.
  if (stored) gArchiveKeyStream->Apply(block, block, int(stored));
  // 10.
  if (flags & kArchiveCompressed) {
    buffer = new (std::nothrow) uint8_t[unpacked ? unpacked : 1];
    if (!buffer) {
      delete[] block;
      return 0;
    }
    unsigned produced = UncompressBuffer(block, buffer, stored, unpacked);
    delete[] block;
    if (produced == 0 || produced != unpacked) {
      delete[] buffer;
      buffer = nullptr;
      Diagnostic(where + " does not inflate to its length.");
      return 0;
    }
  } else {
    // Ownership passes to the stream; Close frees the block.
    buffer = block;
  }
  // 11.
  size = unpacked;
  return 1;
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  lstream in(path);
  if (in.Failed()) return false;
  in.Seek(0, 2);
  long n = in.Tell();
  in.Seek(0, 0);
  if (n < 0 || in.Failed()) return false;
  if (n == 0) return true;
  if (uint64_t(n) > 0xFFFFFFFFull) return false;
  bytes.resize(size_t(n));
  in.Read(bytes.data(), unsigned(n));
  // A short plain read shows in IsGood, but a short member read shows only in the position, hence
  // the extra Tell.
  bool ok = in.IsGood() != 0 && (!in.fromArchive || in.Tell() == n);
  in.Close();
  if (!ok) bytes.clear();
  return ok;
}
