/*
 * Builds a data archive in memory: a header, then for each member an enciphered directory entry
 * followed directly by its stored data. BuildArchive encodes a member before its entry, because
 * the entry holds the stored length and the position of the next entry, counted from the start of
 * the file. Masks come from a generator seeded by name, so equal input gives equal bytes.
 * WriteBinaryFile is the one step that touches the disk.
 */
#include "tools/mkdata/archive_writer.h"

#include <cstdio>
#include <cstring>

#include "media/archive_cipher.h"
#include "media/cipher_constants.h"

namespace {

void PutLe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// A small generator for the mask words: the same name gives the same masks.
struct MaskGenerator {
  uint32_t state;
  explicit MaskGenerator(const std::string& seed) : state(2166136261u) {
    for (unsigned char c : seed) state = (state ^ c) * 16777619u;
  }
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    // Folds the high bits into the low ones, because the low bits of such a sequence repeat after
    // few steps.
    return state ^ (state >> 15);
  }
};

const char kHeaderText[] = "Kestrel Run data archive\r\n\x1a";

}  // namespace

std::vector<uint8_t> EncodeArchiveEntry(const ArchiveEntryFields& f) {
  std::vector<uint8_t> raw(kArchiveEntrySize, 0);
  PutLe32(&raw[0], f.flags);
  PutLe32(&raw[4], f.dataOffset);
  PutLe32(&raw[8], f.storedLength);
  PutLe32(&raw[12], f.unpackedLength);
  PutLe32(&raw[16], f.nextEntry);
  PutLe32(&raw[20], f.reserved[0]);
  PutLe32(&raw[24], f.reserved[1]);
  // A long name is cut one short of the field, so a zero from the cleared buffer still ends it.
  size_t n = f.name.size() < size_t(kArchiveNameSize) ? f.name.size() : size_t(kArchiveNameSize - 1);
  std::memcpy(&raw[28], f.name.data(), n);
  for (int i = 0; i < 7; ++i) PutLe32(&raw[288 + 4 * i], f.mask[i]);
  // Bytes 0 to 27 are XORed with the mask words at 288 to 315, which must be in place by now. The
  // key stream then covers both, so a reader has to remove it before it can use the masks.
  for (int i = 0; i < 28; ++i) raw[i] ^= raw[288 + i];
  KeyStream ks;
  ks.Apply(raw.data(), raw.data(), kArchiveEntrySize);
  return raw;
}

std::vector<uint8_t> EncodeArchiveMember(const std::vector<uint8_t>& plain, uint32_t flags,
                                         uint32_t* unpackedLength) {
  std::vector<uint8_t> stored;
  if (flags & kArchiveCompressed) {
    stored.resize(CompressBufferBound(unsigned(plain.size())));
    unsigned n = CompressBuffer(plain.data(), stored.data(), unsigned(plain.size()), unsigned(stored.size()), 1);
    stored.resize(n);
  } else {
    stored = plain;
  }
  if (unpackedLength) *unpackedLength = uint32_t(plain.size());
  KeyStream ks;
  if (!stored.empty()) ks.Apply(stored.data(), stored.data(), int(stored.size()));
  if ((flags & kArchiveIceBlocks) && stored.size() >= 8) {
    IceCipher ice(0);
    SetArchiveBlockKeyOn(ice, gArchiveKeyMaterial, int(sizeof gArchiveKeyMaterial));
    // Only whole blocks are enciphered: of 20 stored bytes, those at 0 to 15 are, and the last 4
    // keep just the key stream. A reader undoes ICE first, then the key stream.
    for (size_t i = 0; i + 8 <= stored.size(); i += 8) ice.EncryptBlock(&stored[i], &stored[i]);
  }
  return stored;
}

std::vector<uint8_t> ArchiveHeaderBytes(size_t prefixLength) {
  if (prefixLength < 1) prefixLength = 1;
  std::vector<uint8_t> out;
  out.reserve(prefixLength + 17);
  for (size_t i = 0; i < prefixLength; ++i) {
    size_t t = sizeof kHeaderText - 1;
    out.push_back(i < t ? uint8_t(kHeaderText[i]) : uint8_t('.'));
  }
  out.push_back(0);
  MaskGenerator gen("header");
  uint8_t mask[8];
  for (uint8_t& m : mask) m = uint8_t(gen.Next() >> 24);
  for (uint8_t m : mask) out.push_back(m);
  // XORing the two 8-byte halves gives the signature back, whatever the mask is.
  for (int i = 0; i < 8; ++i) out.push_back(uint8_t(mask[i] ^ uint8_t(kArchiveSignature[i])));
  return out;
}

std::vector<uint8_t> BuildArchive(const std::vector<ArchiveMember>& members) {
  // The reader needs the header's zero inside a complete first block of 1024
  // bytes, and takes whatever lies at the directory start for an entry while
  // that start is inside the file. An archive without members therefore puts
  // its header at the very end of its 1024 bytes: the directory starts at
  // the end of the file and is empty.
  if (members.empty()) return ArchiveHeaderBytes(1024 - 17);
  std::vector<uint8_t> out = ArchiveHeaderBytes(sizeof kHeaderText - 1);
  for (size_t i = 0; i < members.size(); ++i) {
    const ArchiveMember& m = members[i];
    ArchiveEntryFields f;
    f.flags = m.flags;
    f.name = m.name;
    std::vector<uint8_t> stored = EncodeArchiveMember(m.bytes, m.flags, &f.unpackedLength);
    const uint32_t entryOffset = uint32_t(out.size());
    f.dataOffset = entryOffset + kArchiveEntrySize;
    f.storedLength = uint32_t(stored.size());
    // With an entry at 100, its data starts at 100 + 316 = 416; 50 stored bytes put the next entry
    // at 466. The last entry gets the end mark instead, so padding is not read as an entry.
    f.nextEntry = i + 1 < members.size() ? f.dataOffset + f.storedLength : 0xFFFFFFFFu;
    MaskGenerator gen(m.name);
    for (uint32_t& w : f.mask) w = gen.Next();
    f.reserved[0] = gen.Next();
    f.reserved[1] = gen.Next();
    std::vector<uint8_t> entry = EncodeArchiveEntry(f);
    out.insert(out.end(), entry.begin(), entry.end());
    out.insert(out.end(), stored.begin(), stored.end());
  }
  if (out.size() < 1024) out.resize(1024, 0);
  return out;
}

uint32_t ChooseArchiveFlags(const std::vector<uint8_t>& plain) {
  if (plain.empty()) return kArchiveIceBlocks;
  std::vector<uint8_t> packed(CompressBufferBound(unsigned(plain.size())));
  unsigned n = CompressBuffer(plain.data(), packed.data(), unsigned(plain.size()), unsigned(packed.size()), 1);
  if (n > 0 && n < plain.size()) return kArchiveIceBlocks | kArchiveCompressed;
  return kArchiveIceBlocks;
}

bool WriteBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "mkdata: cannot write %s\n", path.c_str());
    return false;
  }
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered bytes may reach the disk only here, so a full disk can show up first as a failed
  // close.
  if (std::fclose(f) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "mkdata: cannot write %s\n", path.c_str());
  return ok;
}
