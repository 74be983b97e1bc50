// Writes data archives in the game's container format: the header with the
// masked signature, the chain of enciphered directory entries and the
// members, each optionally zlib-compressed, then XORed with the key stream,
// then ICE-enciphered in whole 8-byte blocks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "media/archive.h"

struct ArchiveMember {
  std::string name;            // member path, '/' separators, under 260 characters
  std::vector<uint8_t> bytes;  // the plain content
  uint32_t flags;              // kArchiveIceBlocks | kArchiveCompressed
};

// The plain fields of one directory entry as the writer lays it down.
struct ArchiveEntryFields {
  uint32_t flags = 0;
  uint32_t dataOffset = 0;
  uint32_t storedLength = 0;
  uint32_t unpackedLength = 0;
  uint32_t nextEntry = 0xFFFFFFFFu;
  uint32_t reserved[2] = {0, 0};
  std::string name;
  uint32_t mask[7] = {};
};

// The 316 bytes of an entry as they lie in the file (masked and XORed with
// the key stream). A name of 260 characters or more is cut to 259.
std::vector<uint8_t> EncodeArchiveEntry(const ArchiveEntryFields& fields);

// The stored form of a member's bytes under flags; *unpackedLength gets the
// length the reader must find after inflating. Compression uses level 9.
std::vector<uint8_t> EncodeArchiveMember(const std::vector<uint8_t>& plain, uint32_t flags,
                                         uint32_t* unpackedLength);

// The header: prefixLength bytes without a zero (at least 1), the zero, and
// the 16 signature bytes; the first entry follows it directly.
std::vector<uint8_t> ArchiveHeaderBytes(size_t prefixLength);

// A whole archive: header, then entry and data of each member in order, the
// last entry ending the chain; padded to at least 1024 bytes. Without members
// it is 1024 bytes whose directory starts at the end of the file. The masks come
// from a generator seeded by the member's name, so the output is the same
// on every run.
std::vector<uint8_t> BuildArchive(const std::vector<ArchiveMember>& members);

// Flags the demo data uses for a member: ICE always, compression when it
// makes the member smaller (never for an empty one).
uint32_t ChooseArchiveFlags(const std::vector<uint8_t>& plain);

// Writes bytes to path; false (with a line on standard error) on failure.
bool WriteBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes);
