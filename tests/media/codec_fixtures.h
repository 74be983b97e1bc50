// Small encoders for the codec tests' fixture files (IFF, PCX, GIF, PNG,
// Sun raster, run-length TGA) and temporary-file helpers. The TGA, BMP and
// JPEG writers of the demo data set live in tools/mkdata/image_writers.h.
#pragma once
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "media/image.h"
#include "tools/mkdata/image_writers.h"

namespace fixtures {

using Bytes = std::vector<uint8_t>;

// A file path of the test's own, under the tests' working directory.
inline std::string TempPath(const std::string& name) {
  std::string dir = std::string(KR_TEST_DIR) + "/media_tmp";
  // The result is ignored because the folder usually exists already; a real failure shows up when
  // the file is opened.
  mkdir(dir.c_str(), 0755);
  // Null outside a running test, in which case the prefix is "x".
  const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string prefix = t ? std::string(t->test_suite_name()) + "." + t->name() : std::string("x");
  for (char& c : prefix) {
    // Parameterized tests have a slash in their names, which would otherwise be taken for a
    // folder.
    if (c == '/') c = '_';
  }
  // The process id keeps test processes that run in parallel apart. Within one test the same name
  // gives the same path again, so a second file replaces the first.
  return dir + "/" + std::to_string(getpid()) + "_" + prefix + "_" + name;
}

// Returns void because the ASSERT macros need it; a failure is recorded but does not stop the
// caller.
inline void WriteFile(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  if (!bytes.empty()) {
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  }
  std::fclose(f);
}

// Gives an empty vector for a missing file as well as for an empty one.
inline Bytes ReadFile(const std::string& path) {
  Bytes out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  // An int, so that the byte 0xFF stays distinct from EOF.
  int c;
  while ((c = std::fgetc(f)) != EOF) out.push_back(uint8_t(c));
  std::fclose(f);
  return out;
}

// Writes the bytes under a temporary name ending in ext and loads them.
inline int LoadBytes(Image* image, const Bytes& bytes, const std::string& ext, void* options = nullptr) {
  std::string path = TempPath("load" + ext);
  WriteFile(path, bytes);
  int r = image->LoadWithOptions(path.c_str(), options);
  std::remove(path.c_str());
  return r;
}

// Collects bytes for the file builders. Values are cut to the width of the field, and the comma
// operator fixes the order of the bytes: U16BE(0x1234) appends 0x12, then 0x34.
struct Sink {
  Bytes b;
  void U8(uint32_t v) { b.push_back(uint8_t(v)); }
  void U16LE(uint32_t v) { U8(v), U8(v >> 8); }
  void U16BE(uint32_t v) { U8(v >> 8), U8(v); }
  void U32LE(uint32_t v) { U16LE(v & 0xFFFF), U16LE(v >> 16); }
  void U32BE(uint32_t v) { U16BE(v >> 16), U16BE(v & 0xFFFF); }
  void Text(const char* s) { b.insert(b.end(), s, s + std::strlen(s)); }
  void Append(const Bytes& v) { b.insert(b.end(), v.begin(), v.end()); }
};

// ---- IFF/ILBM ----

struct IffSpec {
  int width = 0, height = 0, planes = 0;
  // Needs width * height entries in row order; bit p of a value goes to plane p.
  std::vector<uint32_t> values;  // one plane value per pixel
  Bytes cmap;                    // R, G, B triples
  bool camg = false;
  uint32_t camgValue = 0;
  bool compress = false;
  int masking = 0;
};

inline Bytes MakeIff(const IffSpec& s) {
  // Each plane row is rounded up to an even number of bytes: 19 pixels give (34 >> 3) & ~1 = 4.
  const size_t planeRow = size_t(((s.width + 15) >> 3) & ~1);
  Bytes body(planeRow * size_t(s.planes) * size_t(s.height), 0);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      uint32_t v = s.values[size_t(y * s.width + x)];
      // All planes of one row lie next to each other before the next row starts, and the leftmost
      // pixel is the highest bit: x = 10 sets 0x20 in byte 1.
      for (int p = 0; p < s.planes; ++p)
        if (v >> p & 1) body[(size_t(y) * s.planes + p) * planeRow + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    }
  if (s.compress) body = PackByteRun1(body);
  Sink f;
  auto chunk = [&](const char* id, const Bytes& data) {
    f.Text(id);
    f.U32BE(uint32_t(data.size()));
    f.Append(data);
    // Chunks are padded to an even length, but the size field above does not count the pad byte.
    if (data.size() & 1) f.U8(0);
  };
  Sink bmhd;
  bmhd.U16BE(s.width), bmhd.U16BE(s.height), bmhd.U16BE(0), bmhd.U16BE(0);
  bmhd.U8(s.planes), bmhd.U8(s.masking), bmhd.U8(s.compress ? 1 : 0), bmhd.U8(0);
  bmhd.U16BE(0), bmhd.U8(10), bmhd.U8(11), bmhd.U16BE(s.width), bmhd.U16BE(s.height);
  // The type goes into the same buffer as the chunks because the FORM size covers it too.
  f.Text("ILBM");
  chunk("BMHD", bmhd.b);
  if (!s.cmap.empty()) chunk("CMAP", s.cmap);
  if (s.camg) {
    Sink c;
    c.U32BE(s.camgValue);
    chunk("CAMG", c.b);
  }
  chunk("BODY", body);
  Sink out;
  out.Text("FORM");
  out.U32BE(uint32_t(f.b.size()));
  out.Append(f.b);
  return out.b;
}

// ---- PCX ----

// lines: height x planes plane lines of bytesPerLine bytes each.
inline Bytes MakePcx(int width, int height, int planes, int bytesPerLine, const Bytes& lines, const Bytes* palette) {
  Sink f;
  f.U8(10), f.U8(5), f.U8(1), f.U8(8);
  // The window is stored as inclusive corners, hence the minus one.
  f.U16LE(0), f.U16LE(0), f.U16LE(width - 1), f.U16LE(height - 1);
  f.U16LE(72), f.U16LE(72);
  for (int i = 0; i < 48; ++i) f.U8(0);
  f.U8(0), f.U8(planes), f.U16LE(bytesPerLine), f.U16LE(1);
  while (f.b.size() < 128) f.U8(0);
  const size_t lineBytes = size_t(bytesPerLine) * size_t(planes);
  // Runs may pass from one plane to the next within a line but never into the following line, as
  // the count starts afresh here.
  for (int y = 0; y < height; ++y) {
    const uint8_t* line = lines.data() + size_t(y) * lineBytes;
    size_t i = 0;
    while (i < lineBytes) {
      size_t run = 1;
      while (i + run < lineBytes && run < 63 && line[i + run] == line[i]) ++run;
      // A byte of 192 or more would read as a run count, so even a single one is written as a run:
      // 200 becomes 0xC1, 0xC8. The count has six bits, which limits a run to 63.
      if (run > 1 || line[i] >= 192) {
        f.U8(0xC0 | run), f.U8(line[i]);
      } else {
        f.U8(line[i]);
      }
      i += run;
    }
  }
  if (palette) {
    // The marker byte that announces the 256-colour palette at the end of the file.
    f.U8(12);
    f.Append(*palette);
  }
  return f.b;
}

// ---- GIF ----

// LZW-codes the indices as one GIF data stream (minimum code size, sub-blocks,
// terminator). With clearWhenFull false the table is left full and coding
// goes on without new entries, as some encoders do.
inline Bytes GifLzw(const Bytes& indices, int minSize, bool clearWhenFull = true) {
  Bytes packed;
  uint32_t acc = 0;
  int bits = 0;
  // Packs codes from the lowest bit up. At most 7 bits are left over from the last call, so with a
  // 12-bit code the accumulator never holds more than 19.
  auto emit = [&](int code, int width) {
    acc |= uint32_t(code) << bits;
    bits += width;
    while (bits >= 8) {
      packed.push_back(uint8_t(acc));
      acc >>= 8;
      bits -= 8;
    }
  };
  // The two codes after the literals are reserved: with a minimum size of 2, clear is 4, end is 5,
  // new entries start at 6 and codes start 3 bits wide.
  const int clear = 1 << minSize, end = clear + 1;
  std::map<std::pair<int, int>, int> dict;
  int width = minSize + 1, next = clear + 2;
  emit(clear, width);
  // Without indices the stream holds just the clear and end codes.
  int prefix = indices.empty() ? -1 : indices[0];
  for (size_t i = 1; i < indices.size(); ++i) {
    auto key = std::make_pair(prefix, int(indices[i]));
    auto it = dict.find(key);
    // The sequence is known, so it grows by this index and nothing is written yet.
    if (it != dict.end()) {
      prefix = it->second;
      continue;
    }
    emit(prefix, width);
    if (next < 4096) {
      dict[key] = next;
      // The codes widen as soon as an entry is assigned that needs one more bit: giving out 8
      // moves from 3 to 4 bits. The limit is 12 bits.
      if (next == (1 << width) && width < 12) ++width;
      ++next;
    } else if (clearWhenFull) {
      // The clear code itself still goes out at the old width; the reset applies to the codes
      // after it.
      emit(clear, width);
      dict.clear();
      width = minSize + 1;
      next = clear + 2;
    }
    prefix = indices[i];
  }
  if (prefix >= 0) emit(prefix, width);
  emit(end, width);
  // Flushes the last partial byte, with its unused high bits zero.
  if (bits) packed.push_back(uint8_t(acc));
  Bytes out;
  out.push_back(uint8_t(minSize));
  // Each sub-block carries its length in one byte, so 300 packed bytes become blocks of 255 and
  // 45; a zero length ends the list.
  for (size_t i = 0; i < packed.size(); i += 255) {
    size_t n = packed.size() - i < 255 ? packed.size() - i : 255;
    out.push_back(uint8_t(n));
    out.insert(out.end(), packed.begin() + long(i), packed.begin() + long(i + n));
  }
  out.push_back(0);
  return out;
}

struct GifFrame {
  int width = 0, height = 0;
  Bytes indices;
  Bytes localTable;  // R, G, B triples (a power of two of entries), or empty
  // Every index has to be below 1 << minSize, or it would collide with the clear and end codes.
  int minSize = 8;
  bool interlaced = false;
  bool clearWhenFull = true;
};

// The GIF size field n stands for 2 << n entries: 4 entries give 1, 256 give 7, and 2 or fewer
// give 0.
inline int TableBits(size_t entries) {
  int bits = 0;
  while ((size_t(2) << bits) < entries) ++bits;
  return bits;
}

inline Bytes MakeGif(int screenW, int screenH, const Bytes& globalTable, const std::vector<GifFrame>& frames,
                     bool withExtension = true) {
  Sink f;
  f.Text("GIF89a");
  f.U16LE(screenW), f.U16LE(screenH);
  f.U8(globalTable.empty() ? 0 : 0x80 | TableBits(globalTable.size() / 3)), f.U8(0), f.U8(0);
  f.Append(globalTable);
  if (withExtension) {
    f.U8('!'), f.U8(0xF9), f.U8(4), f.U8(0), f.U16LE(0), f.U8(0), f.U8(0);  // graphic control
    f.U8('!'), f.U8(0xFE), f.U8(3), f.Text("abc"), f.U8(0);               // comment
  }
  for (const GifFrame& fr : frames) {
    f.U8(',');
    f.U16LE(0), f.U16LE(0), f.U16LE(fr.width), f.U16LE(fr.height);
    // Only the flag is set; the indices are coded in the order given, so an interlaced frame must
    // supply its rows in file order.
    int flags = fr.interlaced ? 0x40 : 0;
    if (!fr.localTable.empty()) flags |= 0x80 | TableBits(fr.localTable.size() / 3);
    f.U8(flags);
    f.Append(fr.localTable);
    f.Append(GifLzw(fr.indices, fr.minSize, fr.clearWhenFull));
  }
  f.U8(';');
  return f.b;
}

// ---- PNG ----

struct PngSpec {
  int width = 0, height = 0;
  int colorType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  Bytes rows;  // packed rows in the file's sample layout (16-bit samples big-endian)
  bool interlace = false;
  std::vector<png_color> palette;
  Bytes trnsAlpha;         // palette transparency
  bool trnsColor = false;  // gray or RGB transparent colour
  png_color_16 trnsValue = {};
  double gamma = 1 / 1.7;  // written as gAMA (1/1.7 makes the game's screen gamma neutral); 0: no gAMA
};

inline void PngWriteToVector(png_structp png, png_bytep data, png_size_t n) {
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
// A real function is needed here: given a null flush callback, libpng falls back to its own, which
// treats the I/O pointer as a FILE.
inline void PngFlushNothing(png_structp) {}

inline Bytes MakePng(const PngSpec& s) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, and the caller then gets an empty file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, PngWriteToVector, PngFlushNothing);
  png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), s.bitDepth, s.colorType,
               s.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
  if (!s.trnsAlpha.empty()) png_set_tRNS(png, info, s.trnsAlpha.data(), int(s.trnsAlpha.size()), nullptr);
  if (s.trnsColor) png_set_tRNS(png, info, nullptr, 0, &s.trnsValue);
  if (s.gamma > 0) png_set_gAMA(png, info, s.gamma);
  png_write_info(png, info);
  // The row length is derived from the data, so height must be at least 1 and rows must hold
  // exactly that many packed rows.
  const size_t rowBytes = s.rows.size() / size_t(s.height);
  std::vector<png_bytep> rows(size_t(s.height));
  for (int y = 0; y < s.height; ++y) rows[size_t(y)] = const_cast<png_bytep>(s.rows.data() + size_t(y) * rowBytes);
  // Does the Adam7 passes itself, so interlaced specs supply ordinary full rows too.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// ---- Sun raster ----

inline Bytes SunRle(const Bytes& in) {
  Bytes out;
  size_t i = 0;
  while (i < in.size()) {
    size_t run = 1;
    while (i + run < in.size() && run < 256 && in[i + run] == in[i]) ++run;
    // A coded run takes three bytes, so shorter runs stay literal. 0x80 is the escape and is
    // always coded: one becomes 0x80 0x00, two become 0x80 0x01 0x80.
    if (run >= 3 || in[i] == 0x80) {
      if (run == 1) {
        out.push_back(0x80), out.push_back(0);
      } else {
        out.push_back(0x80), out.push_back(uint8_t(run - 1)), out.push_back(in[i]);
      }
      i += run;
    } else {
      out.push_back(in[i++]);
    }
  }
  return out;
}

// rows: the file's rows (already padded to 16 bits); map: the planar colour map.
inline Bytes MakeRas(int width, int height, int depth, int type, int mapType, const Bytes& map, const Bytes& rows) {
  // Only type 2 is compressed; for other types the rows go in unchanged and just the header field
  // differs. The length field gives the size after compression.
  Bytes data = type == 2 ? SunRle(rows) : rows;
  Sink f;
  f.U32BE(0x59A66A95), f.U32BE(width), f.U32BE(height), f.U32BE(depth);
  f.U32BE(uint32_t(data.size())), f.U32BE(type), f.U32BE(mapType), f.U32BE(uint32_t(map.size()));
  f.Append(map);
  f.Append(data);
  return f.b;
}

}  // namespace fixtures
