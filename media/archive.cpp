/*
 * Finds, opens and reads the data archive, and wraps zlib for packing and unpacking buffers. The
 * calls build on each other: FindArchiveHeader gives the offset of the first entry,
 * OpenArchiveFile makes the file the open archive, MakeArchiveKeyStream supplies the table, and
 * ReadArchiveDirectory then walks the chain from that offset. FindArchiveEntry and
 * ReadArchiveBytes depend on that walk, which fills the directory and measures the file size that
 * bounds later reads. Apart from FindArchiveHeader, which uses a handle of its own, the archive
 * calls share one state object and its file position.
 */
#include "media/archive.h"

#include <strings.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unordered_set>

#include "media/cipher_constants.h"
#include "media/data_path.h"

KeyStream* gArchiveKeyStream = nullptr;

namespace {

struct OpenArchiveState {
  FILE* file = nullptr;
  std::string name;
  bool open = false;
  // Stays 0 until ReadArchiveDirectory measures the file, so ReadArchiveBytes refuses every read
  // of one or more bytes before then.
  uint64_t size = 0;
  NodeList directory;
};

OpenArchiveState& State() {
  // A function-local static is built on first use, so the state exists even for a call made during
  // static initialisation.
  static OpenArchiveState state;
  return state;
}

uint32_t LoadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void EmptyDirectory() {
  NodeList& dir = State().directory;
  while (dir.head) {
    ListNode* cell = dir.head;
    // The cell leaves the list before it is freed, so head never points at a deleted cell;
    // deleting the cell also frees its entry.
    dir.Unlink(cell);
    delete cell;
  }
}

void Diagnostic(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

}  // namespace

ArchiveCell::~ArchiveCell() { delete entry; }

void DecodeArchiveEntry(const uint8_t raw[kArchiveEntrySize], ArchiveEntry* e) {
  // The seven words fill bytes 0 to 27, the name 28 to 287 and the mask words 288 to 315.
  e->flags = LoadLe32(raw + 0);
  e->dataOffset = LoadLe32(raw + 4);
  e->storedLength = LoadLe32(raw + 8);
  e->unpackedLength = LoadLe32(raw + 12);
  e->nextEntry = LoadLe32(raw + 16);
  e->reserved[0] = LoadLe32(raw + 20);
  e->reserved[1] = LoadLe32(raw + 24);
  std::memcpy(e->name, raw + 28, kArchiveNameSize);
  // Forces a terminator whatever the file held, because FindArchiveEntry compares the name as a C
  // string.
  e->name[kArchiveNameSize - 1] = 0;
  for (int i = 0; i < 7; ++i) e->mask[i] = LoadLe32(raw + 288 + 4 * i);
}

bool MakeArchiveKeyStream() {
  if (gArchiveKeyStream) return true;
  KeyStream* ks = new (std::nothrow) KeyStream();
  if (!ks) return false;
  // The constructor cannot return a failure, so a null table is the sign that its allocation
  // failed.
  if (!ks->table) {
    delete ks;
    return false;
  }
  gArchiveKeyStream = ks;
  return true;
}

void DropArchiveKeyStream() {
  delete gArchiveKeyStream;
  gArchiveKeyStream = nullptr;
}

unsigned FindArchiveHeader(const char* archiveName) {
  if (!archiveName || !*archiveName) return 0;
  std::string path = ResolveDataPath(archiveName);
  if (!IsRegularFile(path)) return 0;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  unsigned result = 0;
  uint8_t block[1024];
  for (uint64_t blockStart = 0;; blockStart += sizeof block) {
    // Only complete blocks are searched; a shorter rest at the end of the file ends the search
    // with 0.
    if (std::fread(block, 1, sizeof block, f) != sizeof block) break;
    const void* zero = std::memchr(block, 0, sizeof block);
    if (!zero) continue;
    // With blockStart 1024 and the zero at index 5, z is 1029; the halves are bytes 1030 to 1045
    // and the first entry starts at 1046, which is z + 17.
    uint64_t z = blockStart + uint64_t(static_cast<const uint8_t*>(zero) - block);
    uint8_t halves[16];
    if (z + 17 > 0xFFFFFFFFull) break;
    if (std::fseek(f, long(z + 1), SEEK_SET) != 0 || std::fread(halves, 1, 16, f) != 16) break;
    bool match = true;
    // Each pair must XOR to one signature character: 0x10 and 0x73 give 0x63, the 'c'.
    for (int i = 0; i < 8; ++i)
      if (uint8_t(halves[i] ^ halves[8 + i]) != uint8_t(kArchiveSignature[i])) match = false;
    if (match) result = unsigned(z + 17);
    // Only the first zero byte of the file is tried; a mismatch there means no archive.
    break;
  }
  std::fclose(f);
  return result;
}

const char* OpenArchiveName() { return State().open ? State().name.c_str() : nullptr; }

void CloseArchive() {
  OpenArchiveState& s = State();
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  s.name.clear();
  s.open = false;
  s.size = 0;
  // Frees the entries, so pointers got from FindArchiveEntry must not be used after a close.
  EmptyDirectory();
}

int OpenArchiveFile(const char* archiveName) {
  // Closing comes before the checks, so a failed open leaves no archive open rather than the
  // previous one.
  CloseArchive();
  if (!archiveName || !*archiveName) return 0;
  std::string path = ResolveDataPath(archiveName);
  if (!IsRegularFile(path)) return 0;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  OpenArchiveState& s = State();
  s.file = f;
  s.name = archiveName;
  s.open = true;
  SetArchiveBlockKey(gArchiveKeyMaterial, int(sizeof gArchiveKeyMaterial));
  return 1;
}

uint64_t OpenArchiveSize() { return State().size; }

const NodeList& ArchiveDirectory() { return State().directory; }

int ReadArchiveDirectory(unsigned start) {
  OpenArchiveState& s = State();
  if (!s.open || !s.file || !gArchiveKeyStream) return 0;
  if (std::fseek(s.file, 0, SEEK_END) != 0) return 0;
  long end = std::ftell(s.file);
  if (end < 0) return 0;
  s.size = uint64_t(end);
  if (uint64_t(start) >= s.size) return 1;

  // The walk stops at an offset already visited, so that a chain whose
  // offsets do not increase cannot repeat entries without end. Entries that
  // do not overlap cannot outnumber the 316-byte records the file has room
  // for; a chain of overlapping ones ends there, so that a damaged file
  // cannot fill memory with entries.
  const uint64_t maxEntries = s.size / kArchiveEntrySize;
  uint64_t entries = 0;
  std::unordered_set<uint32_t> visited;
  uint32_t offset = start;
  for (;;) {
    if (entries == maxEntries) {
      Diagnostic("Archive \"" + s.name + "\": the directory chain holds more entries than the file has room for; " +
                 "it ends at offset " + std::to_string(offset) + ".");
      break;
    }
    if (!visited.insert(offset).second) {
      Diagnostic("Archive \"" + s.name + "\": the directory chain loops at offset " + std::to_string(offset) +
                 "; it ends there.");
      break;
    }
    if (uint64_t(offset) + kArchiveEntrySize > s.size) {
      Diagnostic("Archive \"" + s.name + "\": a directory entry at offset " + std::to_string(offset) +
                 " runs past the end of the file; the directory ends there.");
      break;
    }
    uint8_t raw[kArchiveEntrySize];
    if (std::fseek(s.file, long(offset), SEEK_SET) != 0 || std::fread(raw, 1, sizeof raw, s.file) != sizeof raw) {
      Diagnostic("Archive \"" + s.name + "\": the directory entry at offset " + std::to_string(offset) +
                 " cannot be read; the directory ends there.");
      break;
    }
    // The key stream must come off first, since it also covers the mask words that the next loop
    // uses. Each entry starts again at table position 0, whatever its offset.
    gArchiveKeyStream->Apply(raw, raw, kArchiveEntrySize);
    for (int i = 0; i < 7; ++i)
      for (int b = 0; b < 4; ++b) raw[4 * i + b] ^= raw[288 + 4 * i + b];
    ArchiveEntry* entry = new (std::nothrow) ArchiveEntry;
    ArchiveCell* cell = entry ? new (std::nothrow) ArchiveCell : nullptr;
    // Reached when either allocation failed; deleting a null entry does nothing. Entries already
    // read stay in the directory until the archive is closed.
    if (!cell) {
      delete entry;
      return 0;
    }
    DecodeArchiveEntry(raw, entry);
    cell->entry = entry;
    // Pushing at the head makes later entries of the chain come first in a search, so of two
    // entries with the same name the later one is found.
    s.directory.PushHead(cell);
    ++entries;
    // The regular end of the chain, hence no diagnostic.
    if (uint64_t(entry->nextEntry) >= s.size) break;
    offset = entry->nextEntry;
  }
  return 1;
}

ArchiveEntry* FindArchiveEntry(const char* memberPath) {
  if (!memberPath || !*memberPath || std::strlen(memberPath) >= size_t(kArchiveNameSize)) return nullptr;
  for (ListNode* n = State().directory.head; n; n = n->next) {
    ArchiveEntry* e = static_cast<ArchiveCell*>(n)->entry;
    if (e && strcasecmp(e->name, memberPath) == 0) return e;
  }
  return nullptr;
}

int ReadArchiveBytes(uint32_t offset, uint32_t length, void* dst) {
  OpenArchiveState& s = State();
  if (!s.open || !s.file) return 0;
  // The sum is taken in 64 bits; in 32 bits, offset 0xFFFFFFF0 with length 0x20 would wrap to 0x10
  // and pass.
  if (uint64_t(offset) + length > s.size) return 0;
  if (length == 0) return 1;
  if (!dst) return 0;
  if (std::fseek(s.file, long(offset), SEEK_SET) != 0) return 0;
  if (std::fread(dst, 1, length, s.file) != length) {
    std::clearerr(s.file);
    return 0;
  }
  return 1;
}

unsigned UncompressBuffer(const void* src, void* dst, unsigned srcLength, unsigned dstLength) {
  if (!src || !dst) return 0;
  z_stream zs;
  // Zeroed allocator fields make zlib use its own allocation functions.
  std::memset(&zs, 0, sizeof zs);
  if (inflateInit(&zs) != Z_OK) return 0;
  zs.next_in = static_cast<Bytef*>(const_cast<void*>(src));
  zs.avail_in = srcLength;
  zs.next_out = static_cast<Bytef*>(dst);
  zs.avail_out = dstLength;
  // Z_FINISH asks for the whole stream in one call, so dst must hold all of the output; with too
  // little room the result is not Z_STREAM_END and the function returns 0.
  int rc = inflate(&zs, Z_FINISH);
  unsigned produced = unsigned(zs.total_out);
  inflateEnd(&zs);
  return rc == Z_STREAM_END ? produced : 0;
}

unsigned CompressBufferBound(unsigned srcLength) { return unsigned(compressBound(srcLength)); }

unsigned CompressBuffer(const void* src, void* dst, unsigned srcLength, unsigned dstLength, int mode) {
  if (!src || !dst) return 0;
  int level = mode == 0 ? Z_DEFAULT_COMPRESSION : (mode == 2 ? 1 : 9);
  // Carries the capacity of dst into compress2 and the number of bytes written out of it.
  uLongf out = dstLength;
  if (compress2(static_cast<Bytef*>(dst), &out, static_cast<const Bytef*>(src), srcLength, level) != Z_OK) return 0;
  return unsigned(out);
}
