// The game's data archives. A data path is the archive file name, a
// separator and the member path ("zd.dat/esound.txt"); the archive holds a
// chain of enciphered directory entries and the members' stored bytes.
//
// File layout (integers 32-bit little-endian): bytes without a zero, a zero
// byte at z (inside the first complete 1024-byte block), 8 mask bytes and 8
// bytes that XOR with them to "cLib!317", the first directory entry at
// z + 17; entries and member data anywhere after, reached by offsets.
#pragma once
#include <cstdint>

#include "media/archive_cipher.h"
#include "media/libobject.h"

// The text that the two 8-byte halves after the header's zero XOR to.
inline constexpr char kArchiveSignature[9] = "cLib!317";

// Member flags.
inline constexpr uint32_t kArchiveIceBlocks = 1;   // whole 8-byte blocks ICE-enciphered
inline constexpr uint32_t kArchiveCompressed = 2;  // zlib format

// One directory entry, deciphered. On disk it is 316 bytes: words 0 to 6
// XORed with the seven mask words, then all of it XORed with the key stream.
struct ArchiveEntry {
  uint32_t flags;
  uint32_t dataOffset;
  uint32_t storedLength;
  uint32_t unpackedLength;
  uint32_t nextEntry;   // a value not below the archive size ends the chain
  uint32_t reserved[2];
  char name[260];       // always NUL-terminated once read
  uint32_t mask[7];
};
inline constexpr int kArchiveEntrySize = 316;
inline constexpr int kArchiveNameSize = 260;
static_assert(sizeof(ArchiveEntry) == kArchiveEntrySize, "entries are 316 bytes");

// The fields of a deciphered 316-byte record (the mask words stay as read).
void DecodeArchiveEntry(const uint8_t raw[kArchiveEntrySize], ArchiveEntry* entry);

// A directory cell; the directory is a {head, tail, count} list of them.
class ArchiveCell : public ListNode {
 public:
  ~ArchiveCell() override;
  ArchiveEntry* entry = nullptr;  // owned
};

// The key stream shared by the archive streams: made on demand, dropped by
// every stream close.
extern KeyStream* gArchiveKeyStream;
// Makes the key stream when there is none; false when it cannot be had.
bool MakeArchiveKeyStream();
void DropArchiveKeyStream();

// Offset of the first directory entry of the archive file, 0 when the file
// is missing or no archive.
unsigned FindArchiveHeader(const char* archiveName);

// The open archive (one at a time, process-wide).
// The name of the open archive, null when none.
const char* OpenArchiveName();
// Opens the archive file (resolved like any data path) as the open archive
// and keys gArchiveCipher; a previously open archive is closed first.
int OpenArchiveFile(const char* archiveName);
// Closes the open archive and empties its directory.
void CloseArchive();
// The archive's size, taken when its directory was read.
uint64_t OpenArchiveSize();
// The directory of the open archive (head = the last entry of the chain).
const NodeList& ArchiveDirectory();

// Reads the chain from start into the directory. 0 without an open archive
// or key stream, or when memory runs out; 1 otherwise. A start at or beyond
// the end gives an empty directory; a chain that loops, runs past the end
// of the file or holds more entries than the file has room for ends there
// (with a diagnostic line).
int ReadArchiveDirectory(unsigned start);

// The first entry from the head whose name equals the path ignoring case;
// null for a null or empty path or one of 260 characters or more.
ArchiveEntry* FindArchiveEntry(const char* memberPath);

// Reads length bytes at offset of the open archive; 0 unless all of them
// lie inside the file and are read.
int ReadArchiveBytes(uint32_t offset, uint32_t length, void* dst);

// Inflates one zlib-format stream in one call; the number of bytes produced,
// 0 on any error or when the stream does not end.
unsigned UncompressBuffer(const void* src, void* dst, unsigned srcLength, unsigned dstLength);
// The writer's counterpart: mode 2 level 1, other non-zero modes level 9,
// mode 0 zlib's default. The number of bytes written, 0 on any error.
unsigned CompressBuffer(const void* src, void* dst, unsigned srcLength, unsigned dstLength, int mode);
// The largest result CompressBuffer can give for srcLength bytes.
unsigned CompressBufferBound(unsigned srcLength);
