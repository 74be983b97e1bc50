// Small tools the picture codecs share: checked buffer sizes, a bounded
// reader over a file held in memory, plain-file writing and the codecs'
// diagnostic lines.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

class Image;

// The largest picture the codecs accept: 32768 pixels on a side and 256 MB
// of pixel data.
constexpr int kMaxImageSide = 32768;
constexpr size_t kMaxImagePixelBytes = size_t(1) << 28;

// width x height x bytesPerPixel, or 0 when a side is not positive, a side
// or the product is over the limits above.
size_t CheckedImageBytes(int64_t width, int64_t height, int bytesPerPixel);

// A zeroed pixel buffer of width x height x bytesPerPixel bytes (malloc'd),
// or null when the size is refused or memory is short.
uint8_t* AllocImagePixels(int width, int height, int bytesPerPixel);
// A zeroed 768-byte palette (malloc'd), or null.
uint8_t* AllocPalette();

// Hands a decoded picture to the image: frees what it held, takes pixels and
// palette (either may be null) and sets the size fields for the format.
void SetImagePixels(Image* image, int width, int height, int format, uint8_t* pixels, uint8_t* palette);

// Reads through a file held in memory; reads past the end give what is left
// (zero bytes for the rest) and mark the reader short.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  explicit ByteReader(const std::vector<uint8_t>& v) : data_(v.data()), size_(v.size()) {}

  size_t size() const { return size_; }
  size_t pos() const { return pos_; }
  size_t left() const { return pos_ < size_ ? size_ - pos_ : 0; }
  bool atEnd() const { return pos_ >= size_; }
  bool isShort() const { return short_; }
  const uint8_t* here() const { return data_ + (pos_ < size_ ? pos_ : size_); }
  void Seek(size_t pos) { pos_ = pos < size_ ? pos : size_; }
  void Skip(size_t n) { Seek(n < left() ? pos_ + n : size_); }

  // Copies up to n bytes; the rest of dst is zeroed. Returns the bytes copied.
  size_t Read(void* dst, size_t n);
  bool ReadExact(void* dst, size_t n) { return Read(dst, n) == n; }
  int Byte();  // -1 at the end
  uint8_t U8();
  uint16_t U16LE();
  uint16_t U16BE();
  uint32_t U32LE();
  uint32_t U32BE();

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool short_ = false;
};

inline uint16_t ReadLE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t ReadLE32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
inline uint16_t ReadBE16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t ReadBE32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]); }

// A plain binary output file (created or truncated) that remembers any
// failed write; Close reports whether everything reached the file.
class FileWriter {
 public:
  explicit FileWriter(const char* name);
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;
  bool isOpen() const { return file_ != nullptr; }
  bool ok() const { return file_ && ok_; }
  void Write(const void* data, size_t n);
  void Byte(uint8_t b) { Write(&b, 1); }
  void U16LE(uint32_t v);
  void U32LE(uint32_t v);
  void U32BE(uint32_t v);
  void Zeros(size_t n);
  bool Close();

 private:
  FILE* file_;
  bool ok_ = true;
};

// One diagnostic line on standard output: the text, a newline, a flush.
void PrintCodecLine(const char* text);
