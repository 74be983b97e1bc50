/*
 * Turns a picture held in memory into TGA, BMP or JPEG bytes, and packs byte strings with
 * run-length coding. Pixels are stored as blue, green, red, alpha with the top row first, so the
 * TGA and BMP writers copy them without reordering, while the JPEG writer converts each row to the
 * chosen colour space. Results are returned as byte vectors; nothing is written to disk here.
 */
#include "tools/mkdata/image_writers.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h wants FILE and size_t declared first.
#include <jpeglib.h>

Picture::Picture(int w, int h) : width(w), height(h), bgra(size_t(w) * size_t(h) * 4, 0) {}

void Picture::Set(int x, int y, int r, int g, int b, int a) {
  uint8_t* p = At(x, y);
  p[0] = uint8_t(b);
  p[1] = uint8_t(g);
  p[2] = uint8_t(r);
  p[3] = uint8_t(a);
}

void Picture::Fill(int r, int g, int b, int a) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) Set(x, y, r, g, b, a);
}

namespace {

// Low byte first, whatever the host's byte order, as TGA and BMP headers need.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}

void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

}  // namespace

std::vector<uint8_t> WriteTga(const Picture& pic, int bits) {
  const int bpp = bits == 32 ? 4 : 3;
  std::vector<uint8_t> out;
  out.reserve(18 + size_t(pic.width) * size_t(pic.height) * size_t(bpp));
  out.push_back(0);  // no identification field
  out.push_back(0);  // no colour map
  out.push_back(2);  // uncompressed true colour
  for (int i = 0; i < 5; ++i) out.push_back(0);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, uint32_t(pic.width));
  Put16(out, uint32_t(pic.height));
  out.push_back(uint8_t(bpp * 8));
  // Bit 0x20 marks the top row as first, matching the loop below; the low bits give the number of
  // alpha bits, 8 or 0.
  out.push_back(uint8_t(0x20 | (bpp == 4 ? 8 : 0)));  // top row first
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) out.insert(out.end(), pic.At(x, y), pic.At(x, y) + bpp);
  return out;
}

std::vector<uint8_t> WriteBmp24(const Picture& pic) {
  // BMP rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes, rounded up to
  // 16.
  const size_t rowBytes = (size_t(pic.width) * 3 + 3) & ~size_t(3);
  const uint32_t imageSize = uint32_t(rowBytes * size_t(pic.height));
  std::vector<uint8_t> out;
  out.reserve(54 + imageSize);
  out.push_back('B');
  out.push_back('M');
  Put32(out, 54 + imageSize);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, uint32_t(pic.width));
  Put32(out, uint32_t(pic.height));
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, imageSize);
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  // A positive height in the header means the bottom row comes first, so the rows are written in
  // reverse.
  for (int y = pic.height - 1; y >= 0; --y) {
    for (int x = 0; x < pic.width; ++x) out.insert(out.end(), pic.At(x, y), pic.At(x, y) + 3);
    for (size_t k = size_t(pic.width) * 3; k < rowBytes; ++k) out.push_back(0);
  }
  return out;
}

namespace {

// pub must stay the first member, because the error handler casts the library's pointer to it back
// to the whole struct.
struct WriterError {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

// The library does not expect error_exit to return, so this prints the message and jumps back into
// WriteJpeg.
void WriterErrorExit(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  std::fprintf(stderr, "mkdata: JPEG: %s\n", text);
  longjmp(reinterpret_cast<WriterError*>(cinfo->err)->jump, 1);
}

}  // namespace

std::vector<uint8_t> WriteJpeg(const Picture& pic, const JpegWriteOptions& options) {
  jpeg_compress_struct cinfo;
  WriterError err;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> out;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = WriterErrorExit;
  jpeg_create_compress(&cinfo);
  // An error during compression lands here, and the caller gets an empty vector.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return {};
  }
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(pic.width);
  cinfo.image_height = JDIMENSION(pic.height);
  const int components = options.gray ? 1 : options.cmyk ? 4 : 3;
  cinfo.input_components = components;
  cinfo.in_color_space = options.gray ? JCS_GRAYSCALE : options.cmyk ? JCS_CMYK : JCS_EXT_BGR;
  // The defaults depend on in_color_space, so it is set before this call; quality and progression
  // come after, or they would be overwritten.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, options.quality, TRUE);
  if (options.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(size_t(pic.width) * size_t(components));
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = int(cinfo.next_scanline);
    for (int x = 0; x < pic.width; ++x) {
      const uint8_t* p = pic.At(x, y);
      uint8_t* d = row.data() + size_t(x) * size_t(components);
      if (options.gray) {
        // The weights add up to 1000 and the 500 rounds to nearest: pure red 255 gives 76745 /
        // 1000 = 76.
        d[0] = uint8_t((299 * p[2] + 587 * p[1] + 114 * p[0] + 500) / 1000);
      } else if (options.cmyk) {
        d[0] = uint8_t(255 - p[2]);
        d[1] = uint8_t(255 - p[1]);
        d[2] = uint8_t(255 - p[0]);
        d[3] = 0;
      } else {
        std::memcpy(d, p, 3);
      }
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  // Only after jpeg_finish_compress do buffer and size describe the complete image. The library
  // allocated the buffer, so it is copied and then freed here.
  out.assign(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

// Each packet starts with a control byte: 129 to 255 repeats the next byte 257 - n times, 0 to 127
// is followed by n + 1 literal bytes. For example A A A B C becomes 254 A 1 B C. The value 128 is
// not produced, since runs and literals stop at 128 bytes.
std::vector<uint8_t> PackByteRun1(const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < in.size()) {
    size_t run = 1;
    while (i + run < in.size() && run < 128 && in[i + run] == in[i]) ++run;
    if (run >= 2) {
      out.push_back(uint8_t(257 - run));
      out.push_back(in[i]);
      i += run;
      continue;
    }
    // The byte at i differs from its successor or is the last, so it is a literal; the stretch
    // grows until two equal bytes follow, which the next pass packs as a run.
    size_t lit = 1;
    while (i + lit < in.size() && lit < 128 && !(i + lit + 1 < in.size() && in[i + lit] == in[i + lit + 1])) ++lit;
    out.push_back(uint8_t(lit - 1));
    out.insert(out.end(), in.begin() + long(i), in.begin() + long(i + lit));
    i += lit;
  }
  return out;
}
