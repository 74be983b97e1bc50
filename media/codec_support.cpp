/*
 * Provides the size checks, buffers and byte-level input and output the codecs are built on. A
 * decoder typically reads through ByteReader, gets its buffer from AllocImagePixels and gives it
 * up in SetImagePixels, after which the image owns it. Reader and writer both remember failures,
 * so callers can do several steps and check once.
 */
#include "media/codec_support.h"

#include <cstdlib>
#include <cstring>

#include "media/image.h"

size_t CheckedImageBytes(int64_t width, int64_t height, int bytesPerPixel) {
  if (width <= 0 || height <= 0 || bytesPerPixel <= 0) return 0;
  // Limiting the sides first keeps the 64-bit product from overflowing. At 4 bytes per pixel 8192
  // x 8192 is exactly 256 MB and still accepted.
  if (width > kMaxImageSide || height > kMaxImageSide) return 0;
  uint64_t bytes = uint64_t(width) * uint64_t(height) * uint64_t(bytesPerPixel);
  if (bytes > kMaxImagePixelBytes) return 0;
  return size_t(bytes);
}

uint8_t* AllocImagePixels(int width, int height, int bytesPerPixel) {
  size_t bytes = CheckedImageBytes(width, height, bytesPerPixel);
  if (!bytes) return nullptr;
  return static_cast<uint8_t*>(std::calloc(bytes, 1));
}

uint8_t* AllocPalette() { return static_cast<uint8_t*>(std::calloc(768, 1)); }

void SetImagePixels(Image* image, int width, int height, int format, uint8_t* pixels, uint8_t* palette) {
  // The comparison allows an image to be given the buffer it already holds without freeing it.
  if (image->pixels != pixels) std::free(image->pixels);
  if (image->palette != palette) std::free(image->palette);
  image->pixels = pixels;
  image->palette = palette;
  image->width = width;
  image->height = height;
  image->pixelCount = width * height;
  image->format = format;
  image->bytesPerPixel = Image::BytesPerPixel(format);
  image->bytesPerRow = width * image->bytesPerPixel;
}

size_t ByteReader::Read(void* dst, size_t n) {
  size_t take = n < left() ? n : left();
  if (take) std::memcpy(dst, data_ + pos_, take);
  if (take < n) {
    // Zeroing the rest gives the multi-byte readers a defined value at the end of the data: with
    // only 0x34 left, U16LE gives 0x0034 and U16BE 0x3400.
    std::memset(static_cast<uint8_t*>(dst) + take, 0, n - take);
    short_ = true;
  }
  pos_ += take;
  return take;
}

int ByteReader::Byte() {
  if (pos_ >= size_) {
    short_ = true;
    return -1;
  }
  return data_[pos_++];
}

// The end of the data reads as 0, just like a stored zero; isShort tells them apart.
uint8_t ByteReader::U8() {
  int b = Byte();
  return b < 0 ? 0 : uint8_t(b);
}

uint16_t ByteReader::U16LE() {
  uint8_t b[2];
  Read(b, 2);
  return ReadLE16(b);
}

uint16_t ByteReader::U16BE() {
  uint8_t b[2];
  Read(b, 2);
  return ReadBE16(b);
}

uint32_t ByteReader::U32LE() {
  uint8_t b[4];
  Read(b, 4);
  return ReadLE32(b);
}

uint32_t ByteReader::U32BE() {
  uint8_t b[4];
  Read(b, 4);
  return ReadBE32(b);
}

FileWriter::FileWriter(const char* name) : file_(name ? std::fopen(name, "wb") : nullptr) {}

FileWriter::~FileWriter() {
  if (file_) std::fclose(file_);
}

void FileWriter::Write(const void* data, size_t n) {
  // After one failed write nothing more is written, and ok_ stays false.
  if (!file_ || !ok_ || !n) return;
  if (std::fwrite(data, 1, n, file_) != n) ok_ = false;
}

void FileWriter::U16LE(uint32_t v) {
  uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  Write(b, 2);
}

void FileWriter::U32LE(uint32_t v) {
  uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  Write(b, 4);
}

void FileWriter::U32BE(uint32_t v) {
  uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  Write(b, 4);
}

void FileWriter::Zeros(size_t n) {
  static const uint8_t zeros[64] = {};
  // Goes in blocks of up to 64 bytes: 150 zeros are written as 64, 64 and 22.
  while (n) {
    size_t k = n < sizeof zeros ? n : sizeof zeros;
    Write(zeros, k);
    n -= k;
  }
}

bool FileWriter::Close() {
  if (!file_) return false;
  bool good = ok_;
  // Buffered bytes may reach the disk only here, so a failing fclose counts as a failed write.
  if (std::fclose(file_) != 0) good = false;
  // Keeps the destructor from closing the file again; a second Close returns false.
  file_ = nullptr;
  return good;
}

void PrintCodecLine(const char* text) {
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
