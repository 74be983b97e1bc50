/*
 * Decodes GIF files into indexed images. DecodeGif walks the blocks of the file and sends the data
 * of each image to GifDecodeLzw, where CodeReader joins the sub-blocks into one stream of bits and
 * DecodeCodes expands the codes into palette indices. They all advance the same ByteReader, so
 * each step has to leave it just past what it used, or the next block is misread. When a file
 * holds several images, the last one becomes the result.
 */
#include "media/codec_gif.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/image_file.h"

int GifReadWord(ByteReader* in) { return in->U16LE(); }

int GifReadSubBlock(uint8_t* buffer, ByteReader* in) {
  int n = in->Byte();
  // The zero-length terminator, the end of the data and a block cut short all give 0, so callers
  // simply stop. The buffer needs room for 255 bytes.
  if (n <= 0) return 0;
  if (!in->ReadExact(buffer, size_t(n))) return 0;
  return n;
}

namespace {

constexpr int kMaxCodes = 4096;

void SkipSubBlocks(ByteReader* in) {
  uint8_t block[256];
  while (GifReadSubBlock(block, in) > 0) {
  }
}

// Bits left over in acc_ carry across sub-block borders, since a code may begin in one block and
// end in the next. With widths up to 12 it holds at most 19 bits.
class CodeReader {
 public:
  explicit CodeReader(ByteReader* in) : in_(in) {}
  // The next code of the given width, or -1 when the sub-blocks end.
  int Next(int width) {
    while (bits_ < width) {
      if (pos_ == len_) {
        if (ended_) return -1;
        len_ = GifReadSubBlock(block_, in_);
        pos_ = 0;
        if (len_ == 0) {
          ended_ = true;
          return -1;
        }
      }
      // Codes are packed from the low bit up: at width 9 the bytes 0x34, 0x03 make 0x334, which
      // gives code 0x134 and leaves 7 bits.
      acc_ |= uint32_t(block_[pos_++]) << bits_;
      bits_ += 8;
    }
    int code = int(acc_ & ((1u << width) - 1));
    acc_ >>= width;
    bits_ -= width;
    return code;
  }
  bool ended() const { return ended_; }

 private:
  ByteReader* in_;
  uint8_t block_[256];
  int len_ = 0, pos_ = 0;
  uint32_t acc_ = 0;
  int bits_ = 0;
  bool ended_ = false;
};

// Returns 1 when every pixel was decoded; leaves the reader inside the
// sub-blocks (the caller skips what is left).
int DecodeCodes(uint8_t* pixels, size_t count, int minSize, CodeReader& codes) {
  // With minSize 8, clear is 256, end is 257, the first free code is 258 and codes start 9 bits
  // wide.
  const int clear = 1 << minSize, end = clear + 1;
  std::vector<uint16_t> prefix(kMaxCodes);
  std::vector<uint8_t> suffix(kMaxCodes);
  std::vector<uint8_t> stack(kMaxCodes + 1);
  for (int i = 0; i < clear; ++i) suffix[size_t(i)] = uint8_t(i);
  int width = minSize + 1, next = clear + 2, prev = -1;
  uint8_t prevFirst = 0;
  size_t out = 0;
  while (out < count) {
    const int code = codes.Next(width);
    if (code < 0 || code == end) break;
    if (code == clear) {
      width = minSize + 1;
      next = clear + 2;
      prev = -1;
      continue;
    }
    // The first code after a clear must be a plain pixel value, and it adds no table entry because
    // there is no string before it to extend.
    if (prev < 0) {
      if (code >= clear) return 0;
      pixels[out++] = uint8_t(code);
      prev = code;
      prevFirst = uint8_t(code);
      continue;
    }
    if (code > next) return 0;
    if (next >= kMaxCodes) return 0;  // the table is full and no clear code came
    // The string of the code, last character first onto the stack.
    size_t depth = 0;
    int c = code;
    // The code being defined right now: its string is the previous one plus that string's own
    // first character. After code 5, code 258 with next at 258 gives 5, 5.
    if (code == next) {
      stack[depth++] = prevFirst;
      c = prev;
    }
    // A prefix is always a lower code than the one it belongs to, so the walk comes down to a
    // plain value.
    while (c >= clear) {
      stack[depth++] = suffix[size_t(c)];
      c = prefix[size_t(c)];
    }
    stack[depth++] = uint8_t(c);
    const uint8_t first = uint8_t(c);
    prefix[size_t(next)] = uint16_t(prev);
    suffix[size_t(next)] = first;
    ++next;
    // When next reaches 512 the following code is read with 10 bits; the width stops growing at
    // 12.
    if (next == (1 << width) && width < 12) ++width;
    while (depth && out < count) pixels[out++] = stack[--depth];
    prev = code;
    prevFirst = first;
  }
  return out == count ? 1 : 0;
}

}  // namespace

int GifDecodeLzw(uint8_t* pixels, size_t count, ByteReader* in) {
  std::memset(pixels, 0, count);
  const int minSize = in->Byte();
  // Codes are at most 12 bits wide, so the minimum code size is at most 11.
  if (minSize < 1 || minSize > 11) {
    SkipSubBlocks(in);
    return 0;
  }
  CodeReader codes(in);
  int ok = DecodeCodes(pixels, count, minSize, codes);
  // Once the reader has met the end of the sub-blocks, another skip would swallow the next block
  // of the file.
  if (!codes.ended()) SkipSubBlocks(in);
  return ok;
}

int DecodeGif(Image* image, const uint8_t* data, size_t size) {
  if (size < 13 || (std::memcmp(data, "GIF87", 5) && std::memcmp(data, "GIF89", 5))) return 0;
  ByteReader in(data, size);
  in.Seek(6);
  GifReadWord(&in);
  GifReadWord(&in);
  const int screenFlags = in.U8();
  in.U8();
  in.U8();
  uint8_t global[768] = {};
  // The low three bits give the colour count: 1 means 4 colours and 12 bytes, 7 means 256 colours
  // and 768 bytes, which just fills the array.
  if (screenFlags & 0x80) in.Read(global, size_t(3) << ((screenFlags & 7) + 1));

  uint8_t* pixels = nullptr;
  uint8_t* palette = nullptr;
  int w = 0, h = 0;
  auto drop = [&] {
    std::free(pixels);
    std::free(palette);
    // Set to null so that a second drop, after a failed image, does not free the same memory
    // again.
    pixels = palette = nullptr;
  };
  while (!in.atEnd()) {
    const int b = in.Byte();
    if (b == ';') break;
    if (b == '!') {
      in.U8();
      SkipSubBlocks(&in);
      continue;
    }
    // Bytes that start no known block are passed over one at a time.
    if (b != ',') continue;
    GifReadWord(&in);
    GifReadWord(&in);
    const int iw = GifReadWord(&in), ih = GifReadWord(&in);
    const int flags = in.U8();
    // Each image replaces the one before.
    drop();
    palette = AllocPalette();
    pixels = AllocImagePixels(iw, ih, 1);
    if (!palette || !pixels) {
      drop();
      return 0;
    }
    if (flags & 0x80)
      in.Read(palette, size_t(3) << ((flags & 7) + 1));
    else
      std::memcpy(palette, global, 768);
    w = iw;
    h = ih;
    // One image that does not decode fully fails the whole file, even after earlier images
    // succeeded.
    if (!GifDecodeLzw(pixels, size_t(w) * size_t(h), &in)) {
      drop();
      return 0;
    }
  }
  // Reached with null when the file held no image block.
  if (!pixels) return 0;
  SetImagePixels(image, w, h, Indexed8, pixels, palette);
  return 1;
}

int GifCodec::Load(Image* image, const char* name, void*) {
  std::vector<uint8_t> file;
  if (!image || !ReadImageFile(name, &file)) return 0;
  return DecodeGif(image, file.data(), file.size());
}
