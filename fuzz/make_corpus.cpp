// make_corpus FOLDER: writes the seed corpus of every fuzz target, one folder
// each (FOLDER/archive, FOLDER/bmp, ...). The seeds come from the demo data
// set's own writers (archives, TGA, BMP, JPEG, 3DS, WAV, the sound list and
// the configuration texts), from the codecs' writers (BMP, PPM, Sun raster,
// KiSS cel), from libpng, and from small encoders here for the formats that
// have no writer (IFF, PCX, GIF, run-length TGA and BMP). The demo data set's
// own files join them, up to a size that keeps the fuzzers fast.
#include <png.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "media/archive.h"
#include "media/image.h"
#include "race/career.h"
#include "tools/mkdata/archive_writer.h"
#include "tools/mkdata/content_sounds.h"
#include "tools/mkdata/dataset.h"
#include "tools/mkdata/image_writers.h"
#include "tools/mkdata/three_ds_writer.h"
#include "tools/mkdata/wav_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Seed applies this limit to hand-made and demo seeds alike; exactly 65536 bytes still pass.
constexpr size_t kLargestSeed = 64 * 1024;

// Set once by main before the first seed is written, since each output path starts with it.
std::string gFolder;
// Seeds written so far for each target. DemoSeeds reads it to cap its share and main prints it at
// the end.
std::map<std::string, int> gCounts;

// The one way into the corpus: every other function ends up here. A seed over the limit is left
// out without a message and is not counted, while a failed write ends the program with status 1.
void Seed(const std::string& target, const std::string& name, const Bytes& bytes) {
  if (bytes.size() > kLargestSeed) return;
  const std::string dir = gFolder + "/" + target;
  std::filesystem::create_directories(dir);
  if (!WriteBinaryFile(dir + "/" + name, bytes)) std::exit(1);
  ++gCounts[target];
}

// Copies the characters as they are, so mixed line endings survive. A literal passed here ends at
// its first zero byte, which is why binary seeds go to Seed as Bytes.
void SeedText(const std::string& target, const std::string& name, const std::string& text) {
  Seed(target, name, Bytes(text.begin(), text.end()));
}

// Saves the image through its codec into a scratch file and seeds the bytes.
void SeedSaved(const std::string& target, const std::string& name, Image& image) {
  // The name comes last so that the path keeps its extension, as in ".scratch-raw.ppm"; the Save
  // call names the codec in no other way.
  const std::string path = gFolder + "/.scratch-" + name;
  if (!image.Save(path.c_str())) {
    std::fprintf(stderr, "make_corpus: the codec did not write %s\n", name.c_str());
    std::exit(1);
  }
  Bytes bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  // An int, not a char, so that a data byte of 0xFF stays distinct from EOF and does not end the
  // copy early.
  int c;
  while (f && (c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
  if (f) std::fclose(f);
  // The scratch file lies in the corpus folder itself, so it is removed once its bytes have been
  // read.
  std::remove(path.c_str());
  Seed(target, name, bytes);
}

// These append a number byte by byte, whatever the byte order of the machine: 0x1234 becomes 34 12
// with Le16 and 12 34 with Be16. The 16-bit forms drop any higher bits.
void Le16(Bytes& b, uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
void Le32(Bytes& b, uint32_t v) { Le16(b, v & 0xFFFF), Le16(b, v >> 16); }
void Be16(Bytes& b, uint32_t v) { b.push_back(uint8_t(v >> 8)), b.push_back(uint8_t(v)); }
void Be32(Bytes& b, uint32_t v) { Be16(b, v >> 16), Be16(b, v & 0xFFFF); }
// Appends the characters without the terminating zero, as chunk names and signatures need.
void Text(Bytes& b, const char* s) { b.insert(b.end(), s, s + std::strlen(s)); }

// A picture that differs from pixel to pixel yet is the same on every run. Colours wrap at 256, so
// red at x = 7 is 259 & 255 = 3. Alpha starts at 128 and reaches 159 at the largest width used
// here, 32.
Picture Gradient(int w, int h) {
  Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.Set(x, y, (x * 37) & 255, (y * 53) & 255, ((x + y) * 11) & 255, 128 + x);
  return p;
}

// ---- archives ----

void ArchiveSeeds(const DataSet& demo) {
  Bytes pattern(300);
  // The i / 13 term keeps the bytes from repeating every 256: byte 0 is 0, but byte 256 is 19.
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = uint8_t(i * 7 + i / 13);
  Seed("archive", "empty.dat", BuildArchive({}));
  // One archive mixes members with no flag, with one flag and with both, and ends with a member of
  // no bytes at all.
  Seed("archive", "mixed.dat",
       BuildArchive({{"plain.txt", Bytes{'-', 'L', ' ', '1', '4', '0'}, 0},
                     {"car/ice.bin", pattern, kArchiveIceBlocks},
                     {"Packed.TXT", Bytes(500, 'z'), kArchiveIceBlocks | kArchiveCompressed},
                     {"thirteen", Bytes(13, 0x5A), kArchiveIceBlocks},
                     {"empty", Bytes(), 0}}));
  // The demo archives are built again from their members. One that comes out larger than the seed
  // limit is dropped whole by Seed, though its files can still become seeds through DemoSeeds.
  for (const DataSet::Archive& a : demo.archives) {
    std::vector<ArchiveMember> members;
    for (const DataFile& f : a.files) members.push_back({f.path, f.bytes, ChooseArchiveFlags(f.bytes)});
    Seed("archive", a.name, BuildArchive(members));
  }
}

// ---- pictures ----

Bytes Bmp(int width, int height, int bits, uint32_t compression, const Bytes& palette, const Bytes& body) {
  // Writes the header field by field, so body and palette can hold forms that an ordinary writer
  // would not produce. Negative sizes pass through the casts as two's complement: a height of -2
  // is stored as 0xFFFFFFFE.
  Bytes out = {'B', 'M'};
  // The pixels start after the 14-byte file header, the 40-byte info header and the palette. With
  // 256 entries of 4 bytes that is 54 + 1024 = 1078.
  const uint32_t offset = 54 + uint32_t(palette.size());
  Le32(out, offset + uint32_t(body.size()));
  Le32(out, 0);
  Le32(out, offset);
  Le32(out, 40);
  Le32(out, uint32_t(width));
  Le32(out, uint32_t(height));
  Le16(out, 1);
  Le16(out, uint32_t(bits));
  Le32(out, compression);
  Le32(out, uint32_t(body.size()));
  // Resolution and colour counts. A colour count of 0 means the full number for the depth, so a
  // palette passed in has to hold 2, 16 or 256 entries for 1, 4 or 8 bits.
  for (int i = 0; i < 4; ++i) Le32(out, 0);
  out.insert(out.end(), palette.begin(), palette.end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes BmpPalette(int entries) {
  Bytes p;
  // Four bytes an entry, the last one unused: entry 2 is 6, 10, 14, 0.
  for (int i = 0; i < entries; ++i) p.insert(p.end(), {uint8_t(i * 3), uint8_t(i * 5), uint8_t(i * 7), 0});
  return p;
}

void BmpSeeds() {
  Seed("bmp", "rgb24.bmp", WriteBmp24(Gradient(5, 3)));
  Image indexed(7, 4, Indexed8);
  // The image may come without a palette; 768 bytes are 256 entries of three.
  if (!indexed.palette) indexed.palette = static_cast<uint8_t*>(std::calloc(768, 1));
  for (int i = 0; i < 28; ++i) indexed.pixels[i] = uint8_t(i * 9);
  for (int i = 0; i < 768; ++i) indexed.palette[i] = uint8_t(i);
  SeedSaved("bmp", "indexed8.bmp", indexed);
  Seed("bmp", "rle8.bmp",
       Bmp(6, 4, 8, 1, BmpPalette(256),
           {0x03, 0x05, 0x00, 0x03, 0x07, 0x08, 0x09, 0x00, 0x00, 0x00, 0x02, 0x01, 0x00, 0x02, 0x03, 0x01, 0x01,
            0x04, 0x00, 0x00, 0x08, 0x02, 0x00, 0x01}));
  Seed("bmp", "rle4.bmp",
       Bmp(7, 2, 4, 2, BmpPalette(16),
           {0x05, 0x12, 0x00, 0x03, 0x34, 0x50, 0x00, 0x00, 0x00, 0x05, 0x67, 0x89, 0xA0, 0x00, 0x02, 0xBC, 0x00,
            0x01}));
  // BMP rows are filled up to 4 bytes: ten 1-bit pixels take 2 bytes, and two zeros follow. The
  // negative height means that the top row comes first.
  Seed("bmp", "bits1.bmp", Bmp(10, -2, 1, 0, BmpPalette(2), {0xA5, 0xC0, 0, 0, 0x5A, 0x40, 0, 0}));
  Seed("bmp", "bits4.bmp", Bmp(-3, 2, 4, 0, BmpPalette(16), {0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0}));
  Seed("bmp", "bits16.bmp", Bmp(2, 1, 16, 3, {}, {0x1F, 0x00, 0xE0, 0x07}));
  Seed("bmp", "bits32.bmp", Bmp(1, 2, 32, 0, {}, {1, 2, 3, 4, 5, 6, 7, 8}));
}

void PpmSeeds() {
  // 4 x 3 pixels of 3 bytes make the 36 bytes filled below.
  Image rgb(4, 3, Rgb24);
  for (int i = 0; i < 36; ++i) rgb.pixels[i] = uint8_t(i * 7);
  SeedSaved("ppm", "raw.ppm", rgb);
  SeedText("ppm", "plain.ppm", "P3\n# a comment line\n3 2\n15\n15 0 0  0 15 0  0 0 15\n8 8 8  1 2 3  15 15 15\n");
  SeedText("ppm", "wide.ppm", "P6 2 1 65535 \x01\x02\x03\x04\x05\x06");
}

// Builds an ILBM picture with made-up plane data. A negative camg leaves out the CAMG chunk and 0
// colours leaves out the palette, which the 24-plane seeds do without.
Bytes Iff(int width, int height, int planes, bool packed, int camg, int colours) {
  // Each plane's row is rounded up to whole 16-bit words: 17 pixels take (32 >> 3) & ~1 = 4 bytes,
  // and 16 pixels take 2.
  const size_t planeRow = size_t(((width + 15) >> 3) & ~1);
  Bytes body(planeRow * size_t(planes) * size_t(height));
  for (size_t i = 0; i < body.size(); ++i) body[i] = uint8_t((i * 29) ^ (i / 7));
  if (packed) body = PackByteRun1(body);
  Bytes chunks;
  Text(chunks, "ILBM");
  Text(chunks, "BMHD");
  // The chunk's length has to match what follows: 4 bytes of size, 4 of position, 8 in the list
  // and 4 of page size.
  Be32(chunks, 20);
  Be16(chunks, uint32_t(width));
  Be16(chunks, uint32_t(height));
  Be32(chunks, 0);
  chunks.insert(chunks.end(), {uint8_t(planes), 0, uint8_t(packed ? 1 : 0), 0, 0, 0, 10, 11});
  Be16(chunks, uint32_t(width));
  Be16(chunks, uint32_t(height));
  if (colours) {
    Text(chunks, "CMAP");
    // No pad byte follows this chunk, so the number of colours has to be even; with 4 colours the
    // length is 12.
    Be32(chunks, uint32_t(colours * 3));
    for (int i = 0; i < colours * 3; ++i) chunks.push_back(uint8_t(i * 17));
  }
  if (camg >= 0) {
    Text(chunks, "CAMG");
    Be32(chunks, 4);
    Be32(chunks, uint32_t(camg));
  }
  Text(chunks, "BODY");
  Be32(chunks, uint32_t(body.size()));
  chunks.insert(chunks.end(), body.begin(), body.end());
  // An IFF chunk of odd length is followed by a pad byte that its own length does not count.
  if (body.size() & 1) chunks.push_back(0);
  Bytes out;
  Text(out, "FORM");
  // The FORM length covers everything after itself, pad byte included, so the chunks are gathered
  // first and copied in behind it.
  Be32(out, uint32_t(chunks.size()));
  out.insert(out.end(), chunks.begin(), chunks.end());
  return out;
}

void IffSeeds() {
  Seed("iff", "indexed5.iff", Iff(24, 10, 5, true, -1, 32));
  Seed("iff", "raw2.iff", Iff(17, 3, 2, false, -1, 4));
  Seed("iff", "ham6.iff", Iff(20, 4, 6, true, 0x800, 16));
  Seed("iff", "halfbrite.iff", Iff(16, 4, 6, false, 0x80, 32));
  Seed("iff", "ham8.iff", Iff(16, 3, 8, true, 0x800, 64));
  Seed("iff", "deep24.iff", Iff(8, 2, 24, true, -1, 0));
  // The full body would be 26 bytes x 24 planes x 100 rows = 62400 bytes. The chunks before it
  // take 48, so the cut to 120 leaves 72 of them.
  Bytes cut = Iff(200, 100, 24, false, -1, 0);
  cut.resize(120);  // a body that ends long before the picture does
  Seed("iff", "body-cut-short.iff", cut);
}

void TgaSeeds() {
  Seed("tga", "rgb24.tga", WriteTga(Gradient(5, 3), 24));
  Seed("tga", "argb32.tga", WriteTga(Gradient(3, 5), 32));
  // Type 9: run-length colour-mapped, 4 entries of 24 bits, bottom row first.
  Bytes mapped = {0, 1, 9, 0, 0, 4, 0, 24, 0, 0, 0, 0, 4, 0, 2, 0, 8, 0};
  for (int i = 0; i < 12; ++i) mapped.push_back(uint8_t(i * 20));
  mapped.insert(mapped.end(), {0x83, 2, 0x01, 1, 3, 0x80, 0});
  Seed("tga", "mapped-runs.tga", mapped);
  // Type 10: run-length true colour, 16 bits, top row first.
  Bytes runs = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 16, 0x20};
  runs.insert(runs.end(), {0x82, 0x1F, 0x80, 0x02, 0xE0, 0x03, 0x00, 0x7C, 0x81, 0xFF, 0xFF});
  Seed("tga", "truecolour-runs.tga", runs);
}

// Encodes each scan line on its own, so no run crosses from one line to the next. The caller picks
// bytesPerLine, which may exceed the width: the indexed seed has 7 pixels in 8 bytes.
Bytes Pcx(int width, int height, int planes, int bytesPerLine, bool withPalette) {
  Bytes out(128, 0);
  out[0] = 10, out[1] = 5, out[2] = 1, out[3] = 8;
  // PCX stores the last column and row, not the size, so a width of 7 is written as 6. The first
  // column and row stay at the zeros the header was filled with.
  out[8] = uint8_t(width - 1), out[9] = uint8_t((width - 1) >> 8);
  out[10] = uint8_t(height - 1), out[11] = uint8_t((height - 1) >> 8);
  out[65] = uint8_t(planes);
  out[66] = uint8_t(bytesPerLine), out[67] = uint8_t(bytesPerLine >> 8);
  const size_t lineBytes = size_t(bytesPerLine) * size_t(planes);
  for (int y = 0; y < height; ++y) {
    size_t i = 0;
    while (i < lineBytes) {
      // Dividing by 3 makes runs of three. A line of 8 bytes holds 0 0 0 1 1 1 2 2 and is written
      // as C3 00 C3 01 C2 02.
      const uint8_t v = uint8_t(i / 3 + y * 40);
      size_t run = 1;
      while (i + run < lineBytes && run < 63 && uint8_t((i + run) / 3 + y * 40) == v) ++run;
      // A byte with its two top bits set is read as a run count of up to 63. A single value of 192
      // or more therefore needs a count of 1 in front, or it would be taken for a count itself.
      if (run > 1 || v >= 192) {
        out.push_back(uint8_t(0xC0 | run));
      }
      out.push_back(v);
      i += run;
    }
  }
  if (withPalette) {
    // The byte 12 announces the 256-entry palette that ends the file.
    out.push_back(12);
    for (int i = 0; i < 768; ++i) out.push_back(uint8_t(i * 3));
  }
  return out;
}

void PcxSeeds() {
  Seed("pcx", "indexed.pcx", Pcx(7, 3, 1, 8, true));
  Seed("pcx", "rgb.pcx", Pcx(5, 2, 3, 6, false));
  Bytes across = Pcx(4, 2, 1, 4, false);
  // Keeps the header and drops the encoded lines. The two new runs, 6 and 2 long, together fill
  // the 4 x 2 pixels.
  across.resize(128);
  across.insert(across.end(), {0xC6, 7, 0xC2, 9});  // a run across the scan lines
  Seed("pcx", "run-across-lines.pcx", across);
}

void CelSeeds() {
  Image gray(5, 3, Gray8);
  for (int i = 0; i < 15; ++i) gray.pixels[i] = uint8_t(i * 17);
  SeedSaved("cel", "kiss8.cel", gray);
  // This older form has no signature, only the two sizes. Three 4-bit pixels round up to 2 bytes,
  // so two rows take 4.
  Bytes old;
  Le16(old, 3);
  Le16(old, 2);
  old.insert(old.end(), {0x1F, 0xA0, 0x23, 0x40});
  Seed("cel", "old4.cel", old);
}

void RasSeeds() {
  // Three pixels of 3 bytes make an odd row of 9, as do the 5 of the gray picture below; Sun
  // raster rows are padded to an even length.
  Image rgb(3, 2, Rgb24);
  for (int i = 0; i < 18; ++i) rgb.pixels[i] = uint8_t(i * 13);
  SeedSaved("ras", "rgb24.ras", rgb);
  Image gray(5, 2, Gray8);
  for (int i = 0; i < 10; ++i) gray.pixels[i] = uint8_t(i * 25);
  SeedSaved("ras", "gray8.ras", gray);
  // Type 2 (run-length), 8 bits with a map.
  Bytes rle;
  // The 7 and the 6 in this header are the lengths of the run data and of the colour map appended
  // below, so they have to change together with those lists.
  for (uint32_t v : {0x59A66A95u, 4u, 2u, 8u, 7u, 2u, 1u, 6u}) Be32(rle, v);
  rle.insert(rle.end(), {0, 255, 10, 20, 30, 40});
  rle.insert(rle.end(), {0x80, 0x03, 0x01, 0x80, 0x00, 0x01, 0x00});
  Seed("ras", "runs.ras", rle);
}

// An LZW stream that never grows its table: a clear code before every few
// literal codes keeps the code width at minimum size + 1.
Bytes GifData(const Bytes& indices, int minSize) {
  Bytes out = {uint8_t(minSize)};
  // For minSize 3 the clear code is 8, the end code 9, and every code takes 4 bits.
  const int clear = 1 << minSize, end = clear + 1, width = minSize + 1;
  Bytes packed;
  uint32_t acc = 0;
  int bits = 0;
  auto put = [&](int code) {
    // Codes fill each byte from the low bits up: the 4-bit codes 8 and 0 make the byte 0x08, and 3
    // and 6 make 0x63.
    acc |= uint32_t(code) << bits;
    bits += width;
    while (bits >= 8) {
      packed.push_back(uint8_t(acc));
      acc >>= 8;
      bits -= 8;
    }
  };
  // A decoder adds a table entry for each literal after the first. For minSize 3 the entries start
  // at 10, so six literals fill 10 to 14; a seventh would fill 15 and widen the codes to 5 bits.
  const size_t perClear = size_t(clear - 2);
  for (size_t i = 0; i < indices.size(); ++i) {
    if (i % perClear == 0) put(clear);
    put(indices[i]);
  }
  put(end);
  // Bits left over after the end code go out in a last byte, with zeros above them.
  if (bits) packed.push_back(uint8_t(acc));
  // The length of a sub-block is one byte, so the data is split into pieces of at most 255; a zero
  // length ends the list.
  for (size_t i = 0; i < packed.size(); i += 255) {
    const size_t n = packed.size() - i < 255 ? packed.size() - i : 255;
    out.push_back(uint8_t(n));
    out.insert(out.end(), packed.begin() + long(i), packed.begin() + long(i + n));
  }
  out.push_back(0);
  return out;
}

// The flag two also selects the GIF89a signature. The extension block belongs to that version, so
// extension should be set only together with it.
Bytes Gif(bool two, bool extension) {
  Bytes out;
  Text(out, two ? "GIF89a" : "GIF87a");
  Le16(out, 6);
  Le16(out, 4);
  out.insert(out.end(), {0x82, 0, 0});  // a global table of 8 entries
  for (int i = 0; i < 24; ++i) out.push_back(uint8_t(i * 10));
  if (extension) out.insert(out.end(), {'!', 0xF9, 4, 1, 0, 0, 2, 0});
  for (int frame = 0; frame < (two ? 2 : 1); ++frame) {
    out.push_back(',');
    Le16(out, 0);
    Le16(out, 0);
    Le16(out, 6);
    Le16(out, 4);
    out.push_back(frame ? 0x81 : 0x40);  // the second frame: a local table of 4; the first: interlaced
    if (frame)
      for (int i = 0; i < 12; ++i) out.push_back(uint8_t(255 - i * 20));
    Bytes indices(24);
    // The indices stay inside the frame's own colour table, 8 entries for the first frame and 4
    // for the second. That also keeps them below the clear code of the minSize passed to GifData.
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint8_t((i * 3 + size_t(frame)) % (frame ? 4 : 8));
    const Bytes data = GifData(indices, frame ? 2 : 3);
    out.insert(out.end(), data.begin(), data.end());
  }
  out.push_back(';');
  return out;
}

void GifSeeds() {
  Seed("gif", "one.gif", Gif(false, false));
  Seed("gif", "two-frames.gif", Gif(true, true));
}

// The write callback of libpng: the pointer it gets back is the one handed to png_set_write_fn,
// the vector that Png returns.
void PngToVector(png_structp png, png_bytep data, png_size_t n) {
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
// Nothing to flush in memory, but it has to be given: with a null pointer libpng would use its own
// flush, which expects a FILE.
void PngFlush(png_structp) {}

// Encodes a small picture through libpng. With trns set, the colour type must not have an alpha
// channel of its own, since PNG allows no tRNS chunk there.
Bytes Png(int width, int height, int colourType, int depth, bool interlace, bool trns, bool text) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // An error inside libpng jumps back to this point, so it is set up before the calls that write.
  // The program then ends rather than keep half a seed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fprintf(stderr, "make_corpus: libpng could not write a seed\n");
    std::exit(1);
  }
  png_set_write_fn(png, &out, PngToVector, PngFlush);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, colourType,
               interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, 4);
  // Covers the first two palette entries only: red is fully transparent and green about half.
  // Entries without a value count as opaque.
  png_byte alpha[2] = {0, 128};
  png_color_16 key = {};
  if (trns && colourType == PNG_COLOR_TYPE_PALETTE) png_set_tRNS(png, info, alpha, 2, nullptr);
  if (trns && colourType != PNG_COLOR_TYPE_PALETTE) png_set_tRNS(png, info, nullptr, 0, &key);
  png_set_gAMA(png, info, 1 / 2.2);
  if (text) {
    png_text t = {};
    t.compression = PNG_TEXT_COMPRESSION_NONE;
    t.key = const_cast<char*>("Comment");
    t.text = const_cast<char*>("a seed of the fuzz corpus");
    png_set_text(png, info, &t, 1);
    // A fixed time, so the seed comes out the same on every run.
    png_time when = {2001, 2, 3, 4, 5, 6};
    png_set_tIME(png, info, &when);
  }
  png_write_info(png, info);
  const int channels = colourType == PNG_COLOR_TYPE_RGB         ? 3
                       : colourType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                       : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                 : 1;
  // Rounds the row up to whole bytes: 9 gray pixels of 2 bits are 18 bits and take 3 bytes.
  const size_t rowBytes = (size_t(width) * size_t(channels) * size_t(depth) + 7) / 8;
  Bytes rows(rowBytes * size_t(height));
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(i * 41 + 3);
  // The palette has 4 entries, so 8-bit samples are cut down to 0 to 3; with 0x55 each 2-bit
  // sample is 0 or 1.
  if (colourType == PNG_COLOR_TYPE_PALETTE)
    for (uint8_t& b : rows) b &= depth == 8 ? 3 : 0x55;
  std::vector<png_bytep> pointers(static_cast<size_t>(height));
  // The pointers lead into rows, which must not be resized before the picture is written.
  // png_write_image takes all rows at once and makes the interlace passes itself.
  for (int y = 0; y < height; ++y) pointers[size_t(y)] = rows.data() + size_t(y) * rowBytes;
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

void PngSeeds() {
  Seed("png", "rgb.png", Png(5, 3, PNG_COLOR_TYPE_RGB, 8, false, false, true));
  Seed("png", "palette-trns.png", Png(4, 4, PNG_COLOR_TYPE_PALETTE, 8, false, true, false));
  Seed("png", "gray2.png", Png(9, 2, PNG_COLOR_TYPE_GRAY, 2, false, false, false));
  Seed("png", "gray-trns.png", Png(3, 3, PNG_COLOR_TYPE_GRAY, 8, false, true, false));
  Seed("png", "gray-alpha.png", Png(3, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false, false));
  Seed("png", "rgba16-interlaced.png", Png(9, 9, PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false, false));
  // A text chunk that claims more than the file holds: one mutation away
  // from claiming gigabytes.
  Bytes claims = Png(2, 2, PNG_COLOR_TYPE_RGB, 8, false, false, false);
  // 8 bytes of signature and 4 + 4 + 13 + 4 for the header chunk. The chunk added next gives its
  // length as 4096, but only 11 bytes follow its type.
  claims.resize(33);  // the signature and the header chunk
  Be32(claims, 4096);
  Text(claims, "tEXtComment");
  claims.insert(claims.end(), {0, 'a', 'b', 'c'});
  Seed("png", "text-claims-more.png", claims);
}

void JpegSeeds() {
  const Picture p = Gradient(16, 12);
  JpegWriteOptions baseline;
  baseline.quality = 60;
  Seed("jpeg", "baseline.jpg", WriteJpeg(p, baseline));
  // Each variant starts as a copy of baseline, so all share quality 60 and differ in one option.
  JpegWriteOptions progressive = baseline;
  progressive.progressive = true;
  Seed("jpeg", "progressive.jpg", WriteJpeg(p, progressive));
  JpegWriteOptions gray = baseline;
  gray.gray = true;
  Seed("jpeg", "gray.jpg", WriteJpeg(p, gray));
  JpegWriteOptions cmyk = baseline;
  cmyk.cmyk = true;
  Seed("jpeg", "cmyk.jpg", WriteJpeg(p, cmyk));
  Bytes cut = WriteJpeg(Gradient(32, 32), baseline);
  cut.resize(cut.size() / 2);
  Seed("jpeg", "cut-short.jpg", cut);
  // A progressive file whose frame header claims 300 x 200: its sizes are
  // one mutation away from the picture cap.
  Bytes claims = WriteJpeg(Gradient(8, 8), progressive);
  // Finds the progressive frame marker FF C2. Behind it come 2 bytes of length and 1 of precision,
  // then height and width, high byte first, so the width becomes 1 x 256 + 44 = 300. The bound
  // keeps all of these inside the file.
  for (size_t i = 2; i + 9 < claims.size(); ++i)
    if (claims[i] == 0xFF && claims[i + 1] == 0xC2) {
      claims[i + 5] = 0, claims[i + 6] = 200, claims[i + 7] = 1, claims[i + 8] = 44;
      break;
    }
  Seed("jpeg", "claims-more.jpg", claims);
}

// ---- models ----

void ModelSeeds() {
  using namespace threeds;
  // One description serves two seeds: it is written first as a bare scene, then again with the
  // keyframer nodes added.
  ModelSpec desc;
  MaterialSpec red;
  red.name = "red.tga";  // the fuzz target holds textures of these names
  red.r = 255;
  red.transparencyPercent = 30;
  red.twoSided = true;
  red.shading = 1;
  MaterialSpec glass;
  glass.name = "glass.tga";
  glass.additive = true;
  glass.map0 = "t.tga";
  glass.opacityMap = "t.tga";
  MaterialSpec chrome;
  chrome.name = "chrome.tga";
  chrome.map0 = "t.tga";
  chrome.map1 = "t.tga";
  desc.materials = {red, glass, chrome};
  ObjectSpec box = MeshObjectSpec("Box", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}},
                                  {{0, 1, 2}, {0, 2, 3, 0x8}, {0, 1, 4, 0x800}});
  box.mesh.mapping = {{0, 0}, {0.9f, 0}, {0.9f, 1}, {0, 1}, {0.5f, 0.5f}};
  // Groups name their material and list faces by index; together the two cover each of the box's
  // three faces once.
  box.mesh.groups = {{"red.tga", {0, 2}}, {"glass.tga", {1}}};
  box.mesh.hasMatrix = true;
  box.mesh.origin = {0.5f, 0.5f, 0};
  ObjectSpec lamp;
  lamp.kind = ObjectSpec::kLight;
  lamp.name = "Lamp";
  lamp.light.hasColour = lamp.light.hasRanges = lamp.light.hasMultiplier = true;
  ObjectSpec cam;
  cam.kind = ObjectSpec::kCamera;
  cam.name = "Cam";
  cam.camera.lens = 35;
  cam.camera.hasRanges = true;
  // A mesh with vertices but no faces, and with the face chunk left out altogether.
  ObjectSpec points = MeshObjectSpec("Points", {{5, 0, 0}, {0, 5, 0}}, {});
  points.mesh.writeFaces = false;
  desc.objects = {box, lamp, cam, MeshObjectSpec("Wheel", {{2, 0, 0}, {3, 0, 0}, {2, 1, 0}}, {{0, 1, 2}}), points};
  desc.fog.present = true;
  Seed("3ds", "scene-only.3ds", WriteModel(desc));

  desc.keyframer = true;
  NodeSpec boxNode;
  boxNode.nodeId = 0;
  boxNode.name = "Box";
  boxNode.hasPivot = true;
  boxNode.pivot = {0.5f, 0, 0};
  // p0, like r0 except for its angle, keeps its defaults and serves as the first key; the second
  // key carries a later frame.
  PositionKeySpec p0, p1;
  p1.frame = 20;
  p1.tcbFlags = 0x1F;
  p1.tcb[0] = 0.2f;
  p1.value = {1, 2, 3};
  boxNode.positions = {p0, p1};
  RotationKeySpec r0, r1;
  r0.angle = 0.3f;
  r1.frame = 10;
  r1.angle = 0.6f;
  r1.axis = {1, 0, 0};
  boxNode.rotations = {r0, r1};
  ScalarKeySpec roll;
  roll.value = 15;
  boxNode.rolls = {roll};
  NodeSpec wheel;
  wheel.nodeId = 1;
  wheel.name = "Wheel";
  // Refers to the nodeId of the box, so the wheel hangs below it.
  wheel.parentId = 0;
  NodeSpec camNode;
  camNode.track = NodeSpec::kCamera;
  camNode.nodeId = 2;
  camNode.name = "Cam";
  ScalarKeySpec fov;
  fov.value = 60;
  camNode.fovs = {fov};
  NodeSpec target;
  target.track = NodeSpec::kTarget;
  target.nodeId = 3;
  // The target carries the camera's name; only the track kind tells the two nodes apart.
  target.name = "Cam";
  target.positions = {p0};
  NodeSpec light;
  light.track = NodeSpec::kLight;
  light.nodeId = 4;
  light.name = "Lamp";
  // The 3DS fuzz target looks up "HeadL" and "Cam" by name, so renaming these nodes would leave
  // those lookups without a match in this seed.
  desc.nodes = {boxNode, wheel, camNode, target, light, DummyNode("HeadL", 5, 1, 1, 1, 1),
                DummyNode("HeadR", 6, 1, 1, 1, 5)};
  Seed("3ds", "keyframed.3ds", WriteModel(desc));
}

// ---- sounds, texts and the save file ----

void SoundSeeds() {
  WavSpec mono;
  std::vector<float> tone(200);
  // A rising ramp that repeats every 20 samples, from -1.0 up to 0.9.
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = float(i % 20) / 10.0f - 1.0f;
  Seed("wav", "mono8.wav", WriteWav(mono, tone));
  WavSpec stereo;
  stereo.channels = 2;
  stereo.bitsPerSample = 16;
  stereo.sampleRate = 44100;
  Seed("wav", "stereo16.wav", WriteWav(stereo, tone));
  Bytes cut = WriteWav(stereo, tone);
  // Three bytes are less than one 4-byte frame of 16-bit stereo, so the data stops inside a frame.
  cut.resize(cut.size() - 3);  // the header claims more data than there is
  Seed("wav", "cut-short.wav", cut);

  SeedText("sound_list", "esound.txt", DemoSoundListText());
  // Lines end in CR LF, LF or a lone CR. The fuzz target's folder holds s1.wav and s2.wav but no
  // missing.wav, so both outcomes of a lookup occur.
  SeedText("sound_list", "small.txt",
           "Sounds of the fuzz corpus\r\n-S1 s1.wav\r\n-S2 s2.wav  \r\n-VA s1.wav\n-F1 12\n-F6 -3\r-SZ missing.wav\n"
           "-X\n-S? bad\n");
}

void CareerSeeds() {
  CareerState career(nullptr);
  career.MakeNewCareer();
  uint8_t image[kCareerSaveSize];
  career.WriteImage(image);
  // The bytes are copied into the seed here, so the same image buffer can be filled again below.
  Seed("career", "new.inf", Bytes(image, image + kCareerSaveSize));
  career.cash = 123456.5f;
  career.unlockFlags = kUnlockAllCars | CityUnlockBit(3);
  career.chosenCar = 5;
  career.chosenPaint = 2;
  std::strcpy(career.playerName, "Fuzzy");
  career.InsertHallOfFame(1, 4, 33.25f, "Fuzzy");
  career.InsertHallOfFame(10, 7, 150.0f, "Late");
  std::strcpy(career.crimeDiary, "Crime Diary: one car from the docks");
  career.WriteImage(image);
  Seed("career", "played.inf", Bytes(image, image + kCareerSaveSize));
  // One byte less than a full save, and below it one 40 bytes longer, on either side of the exact
  // size.
  Seed("career", "cut-short.inf", Bytes(image, image + kCareerSaveSize - 1));
  Bytes longer(image, image + kCareerSaveSize);
  longer.resize(kCareerSaveSize + 40, 0xEE);
  Seed("career", "too-long.inf", longer);
  career.notInitialised = 1;  // written nowhere on the way out
}

// The demo data set's own files, by what reads them.
void DemoSeeds(const DataSet& demo) {
  int n = 0;
  for (const DataSet::Archive& a : demo.archives) {
    for (const DataFile& f : a.files) {
      const std::string& p = f.path;
      const size_t dot = p.rfind('.');
      // Taken after the last dot and lowered below, so "CAR.TGA" counts as tga. A name without a
      // dot gets an empty extension and is skipped.
      std::string ext = dot == std::string::npos ? "" : p.substr(dot + 1);
      for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
      std::string target;
      // Only the exact path "esound.txt" is a sound list. Any other text goes to configs, a target
      // that gets no hand-made seeds.
      if (ext == "txt") target = p == "esound.txt" ? "sound_list" : "configs";
      else if (ext == "wav") target = "wav";
      else if (ext == "3ds") target = "3ds";
      else if (ext == "tga" || ext == "bmp" || ext == "pcx" || ext == "gif" || ext == "png" || ext == "ppm" ||
               ext == "iff" || ext == "lbm" || ext == "cel" || ext == "ras")
        target = ext == "lbm" ? "iff" : ext;
      else if (ext == "jpg" || ext == "jpeg") target = "jpeg";
      if (target.empty()) continue;
      std::string name = a.name + "_" + p;
      // Flattens the path into one file name, as in "car/a.tga" to "car_a.tga". The running number
      // keeps apart two paths that would flatten to the same name.
      for (char& c : name)
        if (c == '/' || c == '\\') c = '_';
      // The cap of 40 includes the hand-made seeds: bmp already has 8, which leaves room for 32. A
      // file that Seed drops for its size uses up a number but no place.
      if (gCounts[target] < 40) Seed(target, "demo-" + std::to_string(n++) + "-" + name, f.bytes);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_corpus FOLDER\n");
    return 2;
  }
  gFolder = argv[1];
  std::filesystem::create_directories(gFolder);
  DataSet demo;
  AddDemoData(demo);

  ArchiveSeeds(demo);
  BmpSeeds();
  PpmSeeds();
  IffSeeds();
  TgaSeeds();
  PcxSeeds();
  CelSeeds();
  RasSeeds();
  GifSeeds();
  PngSeeds();
  JpegSeeds();
  ModelSeeds();
  SoundSeeds();
  CareerSeeds();
  // Comes last because its cap counts what the calls above have written; run earlier, it would
  // leave no room for them in its sum.
  DemoSeeds(demo);
  // The map is sorted, so targets print in order of name. A target whose demo files were all too
  // large appears with 0.
  for (const auto& [target, count] : gCounts) std::printf("%s: %d seeds\n", target.c_str(), count);
  return 0;
}
