// Small hostile picture files, each of a few dozen bytes, that claim far
// more than they hold: a PNG text chunk of 1.6 GB, JPEG pictures of half a
// billion pixels, an IFF body of 8000 x 8000 x 24 planes. Each is decoded in
// a child process within a CPU-time limit, and the memory it took is held to
// what the bytes present call for, so a reader that trusts the claims fails
// here (and under the address sanitizer) instead of filling the machine.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "media/codec_bmp.h"
#include "media/codec_iff.h"
#include "media/codec_jpeg.h"
#include "media/codec_pcx.h"
#include "media/codec_png.h"
#include "media/image.h"
#include "tests/media/bounded_run.h"

namespace {

using Bytes = std::vector<uint8_t>;
using bounded::kMB;

void Be32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}
void Be16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}

// ---- PNG ----

void PngChunk(Bytes& out, const char* type, const Bytes& data, uint32_t claimedLength) {
  Be32(out, claimedLength);
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  if (claimedLength == data.size()) Be32(out, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
}

Bytes PngHeader(uint32_t width, uint32_t height) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  Be32(ihdr, width);
  Be32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, true colour
  PngChunk(out, "IHDR", ihdr, 13);
  return out;
}

// The signature, a 4 x 4 header and an ancillary chunk that claims
// claimedLength bytes of which twelve are there.
Bytes PngWithClaimingChunk(const char* type, uint32_t claimedLength) {
  Bytes out = PngHeader(4, 4);
  PngChunk(out, type, Bytes{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'x', 'y', 'z', 'w'}, claimedLength);
  return out;
}

// ---- JPEG ----

// A small JPEG of libjpeg's own, whose frame header is then rewritten to
// claim width x height.
Bytes JpegClaiming(int width, int height, bool progressive) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = 8;
  c.image_height = 8;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 50, TRUE);
  c.optimize_coding = TRUE;  // small Huffman tables: a file of a few hundred bytes
  c.write_JFIF_header = FALSE;
  // Progressive in four scans: the DC of all three components, then the AC
  // of each.
  static const jpeg_scan_info kScans[] = {
      {3, {0, 1, 2, 0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}, {1, {1}, 1, 63, 0, 0}, {1, {2}, 1, 63, 0, 0}};
  if (progressive) {
    c.scan_info = kScans;
    c.num_scans = 4;
  }
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(8 * 3);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 24; ++x) row[size_t(x)] = uint8_t(x * 5 + y * 9);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes out(mem, mem + size);
  std::free(mem);
  for (size_t i = 2; i + 9 < out.size(); ++i) {
    if (out[i] == 0xFF && (out[i + 1] == 0xC0 || out[i + 1] == 0xC2)) {
      out[i + 5] = uint8_t(height >> 8);
      out[i + 6] = uint8_t(height);
      out[i + 7] = uint8_t(width >> 8);
      out[i + 8] = uint8_t(width);
      break;
    }
  }
  return out;
}

// ---- IFF ----

// FORM ILBM with a header of width x height x planes and a body chunk that
// claims bodyLength bytes of which the given ones are there.
Bytes IffClaiming(int width, int height, int planes, int compression, uint32_t bodyLength, const Bytes& body) {
  Bytes chunks = {'I', 'L', 'B', 'M', 'B', 'M', 'H', 'D'};
  Be32(chunks, 20);
  Be16(chunks, uint32_t(width));
  Be16(chunks, uint32_t(height));
  Be32(chunks, 0);
  chunks.insert(chunks.end(), {uint8_t(planes), 0, uint8_t(compression), 0, 0, 0, 1, 1});
  Be16(chunks, uint32_t(width));
  Be16(chunks, uint32_t(height));
  chunks.insert(chunks.end(), {'B', 'O', 'D', 'Y'});
  Be32(chunks, bodyLength);
  chunks.insert(chunks.end(), body.begin(), body.end());
  Bytes out = {'F', 'O', 'R', 'M'};
  Be32(out, uint32_t(chunks.size()));
  out.insert(out.end(), chunks.begin(), chunks.end());
  return out;
}

// ---- BMP ----

void Le32(Bytes& b, uint32_t v) {
  for (int s = 0; s < 32; s += 8) b.push_back(uint8_t(v >> s));
}

// A run-length BMP of width x height with 16 palette entries and the body
// (an 8-bit file's palette runs on into its body).
Bytes BmpRunLength(int width, int height, int bits, const Bytes& body) {
  const uint32_t offset = 54 + 4 * 16;
  Bytes out = {'B', 'M'};
  Le32(out, offset + uint32_t(body.size()));
  Le32(out, 0);
  Le32(out, offset);
  Le32(out, 40);
  Le32(out, uint32_t(width));
  Le32(out, uint32_t(height));
  out.insert(out.end(), {1, 0, uint8_t(bits), 0});
  Le32(out, bits == 8 ? 1 : 2);
  Le32(out, uint32_t(body.size()));
  for (int i = 0; i < 4; ++i) Le32(out, 0);
  out.resize(offset, 0x40);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// ---- PCX ----

// A one-plane PCX of width x height, bytes per line = width, and the body.
Bytes Pcx(int width, int height, const Bytes& body) {
  Bytes out(128, 0);
  out[0] = 10, out[1] = 5, out[2] = 1, out[3] = 8;
  out[8] = uint8_t(width - 1), out[9] = uint8_t((width - 1) >> 8);
  out[10] = uint8_t(height - 1), out[11] = uint8_t((height - 1) >> 8);
  out[65] = 1;
  out[66] = uint8_t(width), out[67] = uint8_t(width >> 8);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

struct HostileCase {
  const char* what;
  Bytes file;
  std::function<int(Image*, const Bytes&)> decode;
  int result;                 // what the decoder must return
  uint64_t addressLimit;      // bytes of address space the decode may add
  uint64_t residentLimit;     // bytes of resident memory it may add
};

int Png(Image* img, const Bytes& b) { return DecodePng(img, b.data(), b.size(), nullptr); }
int Iff(Image* img, const Bytes& b) { return DecodeIff(img, b.data(), b.size()); }
int Bmp(Image* img, const Bytes& b) { return DecodeBmp(img, b.data(), b.size()); }
int PcxDecode(Image* img, const Bytes& b) { return DecodePcx(img, b.data(), b.size()); }
std::function<int(Image*, const Bytes&)> Jpeg(int mode) {
  return [mode](Image* img, const Bytes& b) {
    JpegLoadOptions options = {sizeof(JpegLoadOptions), mode, 24, 0, 0};
    return DecodeJpeg(img, b.data(), b.size(), &options);
  };
}

void ExpectCheap(const std::vector<HostileCase>& cases) {
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_LT(c.file.size(), 400u);
    const bounded::Outcome out = bounded::Run([&] {
      Image img;
      return c.decode(&img, c.file);
    });
    ASSERT_TRUE(out.exited) << out.Describe();
    EXPECT_EQ(out.result, c.result) << out.Describe();
    EXPECT_LT(out.addressGrowth, c.addressLimit) << out.Describe();
    EXPECT_LT(out.residentGrowth, c.residentLimit) << out.Describe();
  }
}

}  // namespace

TEST(CodecHostile, PngChunksClaimingGigabytesFailCheaply) {
  std::vector<HostileCase> cases;
  for (const char* type : {"tEXt", "zTXt", "iTXt", "tIME", "iCCP"})
    cases.push_back({type, PngWithClaimingChunk(type, 1600000000u), Png, 0, 16 * kMB, 16 * kMB});
  // Big enough to pass the libpng's chunk buffer cap: skipped unread.
  cases.push_back({"tEXt of 7 MB", PngWithClaimingChunk("tEXt", 7000000u), Png, 0, 16 * kMB, 16 * kMB});
  cases.push_back({"header of 1000000 x 1000000", PngHeader(1000000, 1000000), Png, 0, 16 * kMB, 16 * kMB});
  cases.push_back({"header of 40000 x 4", PngHeader(40000, 4), Png, 0, 16 * kMB, 16 * kMB});
  ExpectCheap(cases);
}

// The chunks the game never reads are skipped, not refused: a whole picture
// with a text chunk beyond libpng's buffer cap still loads.
TEST(CodecHostile, PngSkipsTheChunksItDoesNotRead) {
  Bytes file = PngHeader(2, 1);
  Bytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
  text.resize(9000000, 'x');
  PngChunk(file, "tEXt", text, uint32_t(text.size()));
  PngChunk(file, "tIME", Bytes{0x07, 0xD1, 2, 3, 4, 5, 6}, 7);
  const Bytes raw = {0, 10, 20, 30, 40, 50, 60};  // filter byte, two RGB pixels
  Bytes packed(compressBound(uLong(raw.size())));
  uLongf packedSize = uLongf(packed.size());
  ASSERT_EQ(compress(packed.data(), &packedSize, raw.data(), uLong(raw.size())), Z_OK);
  packed.resize(packedSize);
  PngChunk(file, "IDAT", packed, uint32_t(packed.size()));
  PngChunk(file, "IEND", {}, 0);
  Image img;
  ASSERT_EQ(DecodePng(&img, file.data(), file.size()), 1);
  ASSERT_EQ(img.width, 2);
  ASSERT_EQ(img.format, Argb32);
  // The default gammas move the values; the opaque alpha byte and the order
  // blue, green, red stay.
  EXPECT_EQ(img.pixels[3], 255);
  EXPECT_EQ(img.pixels[7], 255);
  EXPECT_GT(img.pixels[0], img.pixels[2]);
  EXPECT_GT(img.pixels[4], img.pixels[6]);
}

TEST(CodecHostile, JpegClaimingHugeSizesFailsBeforeDecoding) {
  std::vector<HostileCase> cases;
  for (int mode : {0, 1, 2}) {
    cases.push_back({"progressive, 64007 x 7428", JpegClaiming(64007, 7428, true), Jpeg(mode), 0, 16 * kMB, 16 * kMB});
    cases.push_back({"baseline, 64007 x 7428", JpegClaiming(64007, 7428, false), Jpeg(mode), 0, 16 * kMB, 16 * kMB});
  }
  // Within the picture cap, but its coefficients alone would take 240 MB.
  cases.push_back({"progressive, 9000 x 9000", JpegClaiming(9000, 9000, true), Jpeg(0), 0, 96 * kMB, 96 * kMB});
  ExpectCheap(cases);
}

TEST(CodecHostile, IffWorkFollowsTheBodysBytes) {
  // The picture itself (192 MB) is allocated zeroed; only the rows the body
  // holds are touched (the address sanitizer's shadow of the picture, an
  // eighth of it, counts as resident).
  ExpectCheap({
      {"2 bytes of body", IffClaiming(8000, 8000, 24, 0, 2, {0xFF, 0xFF}), Iff, 1, 224 * kMB, 48 * kMB},
      {"body claiming 2 GB", IffClaiming(8000, 8000, 24, 0, 0x7FFFFFFF, {1, 2}), Iff, 1, 224 * kMB, 48 * kMB},
      {"ByteRun1 body of one run", IffClaiming(8000, 8000, 24, 1, 2, {0x81, 0xAA}), Iff, 1, 224 * kMB, 48 * kMB},
      {"ByteRun1, 8 planes", IffClaiming(8000, 8000, 8, 1, 4, {0x81, 0xAA, 0x81, 0x55}), Iff, 1, 80 * kMB, 24 * kMB},
  });
}

TEST(CodecHostile, RunLengthBmpStaysInsideThePicture) {
  // 16000 x 8000 (128 MB, allocated zeroed): runs far past the row's end,
  // deltas past the right edge and over the top, absolute runs past the end
  // of the data.
  Bytes body;
  for (int i = 0; i < 8; ++i) body.insert(body.end(), {0xFF, 0x07, 0x00, 0x02, 0xFF, 0x01});
  body.insert(body.end(), {0x00, 0x00, 0x00, 0x02, 0x00, 0xFF, 0x00, 0x02, 0xFF, 0xFF, 0x00, 0xFF, 0x01});
  ExpectCheap({
      {"RLE8", BmpRunLength(16000, 8000, 8, body), Bmp, 1, 160 * kMB, 40 * kMB},
      {"RLE4", BmpRunLength(16000, 8000, 4, body), Bmp, 1, 160 * kMB, 40 * kMB},
      {"RLE8, deltas over the top", BmpRunLength(4, 4, 8, {0x00, 0x02, 0x09, 0xFF, 0x02, 0x01}), Bmp, 1, 16 * kMB,
       16 * kMB},
  });
  Image img;
  const Bytes small = BmpRunLength(4, 2, 8, {0x00, 0x02, 0xFF, 0x00, 0x03, 0x05, 0x00, 0x02, 0x00, 0x09, 0x02, 0x06});
  ASSERT_EQ(DecodeBmp(&img, small.data(), small.size()), 1);
  const uint8_t expected[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(img.pixels, expected, 8));
}

TEST(CodecHostile, PcxRunsAcrossLinesStayInsideThePicture) {
  // A run of 63 across lines of 40, and one past the picture's end.
  ExpectCheap({
      {"run across lines", Pcx(40, 40, {0xFF, 0x07, 0xFF, 0x08}), PcxDecode, 1, 16 * kMB, 16 * kMB},
      {"runs past the end", Pcx(4, 4, Bytes(64, 0xFF)), PcxDecode, 1, 16 * kMB, 16 * kMB},
  });
}

TEST(CodecHostile, ThePngTextFixtureIs53Bytes) {
  EXPECT_EQ(PngWithClaimingChunk("tEXt", 1600000000u).size(), 53u);
}

TEST(CodecHostile, TheIffFixtureIs50Bytes) {
  EXPECT_EQ(IffClaiming(8000, 8000, 24, 0, 2, {0xFF, 0xFF}).size(), 50u);
}

// What the IFF body holds is decoded; the rows after it stay zero.
TEST(CodecHostile, IffStopsAtTheEndOfTheBody) {
  // 16 x 3, one plane: plane rows of 2 bytes; the body holds one row and a
  // half.
  const Bytes file = IffClaiming(16, 3, 1, 0, 3, {0xF0, 0x0F, 0xFF});
  Image img;
  ASSERT_EQ(DecodeIff(&img, file.data(), file.size()), 1);
  ASSERT_EQ(img.format, Indexed8);
  const uint8_t* p = img.pixels;
  for (int x = 0; x < 16; ++x) EXPECT_EQ(p[x], (x < 4 || x >= 12) ? 1 : 0) << x;
  for (int x = 0; x < 16; ++x) EXPECT_EQ(p[16 + x], x < 8 ? 1 : 0) << x;
  for (int x = 0; x < 16; ++x) EXPECT_EQ(p[32 + x], 0) << x;

  // A ByteRun1 run may run on from one row into the next.
  const Bytes packed = IffClaiming(16, 3, 1, 1, 4, {0xFE, 0xFF, 0x00, 0x00});
  Image run;
  ASSERT_EQ(DecodeIff(&run, packed.data(), packed.size()), 1);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(run.pixels[x], 1) << x;
  for (int x = 0; x < 16; ++x) EXPECT_EQ(run.pixels[16 + x], x < 8 ? 1 : 0) << x;
  for (int x = 0; x < 16; ++x) EXPECT_EQ(run.pixels[32 + x], 0) << x;
}
