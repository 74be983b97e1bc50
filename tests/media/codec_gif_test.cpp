// GIF: LZW decoding, colour tables, several images, and broken streams.
#include <gtest/gtest.h>

#include <cstring>

#include "media/codec_gif.h"
#include "media/image.h"
#include "tests/media/codec_fixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::GifFrame;

int Decode(Image* img, const Bytes& file) { return DecodeGif(img, file.data(), file.size()); }

Bytes Table(int entries, int seed) {
  Bytes t;
  for (int i = 0; i < entries; ++i) t.insert(t.end(), {uint8_t(i + seed), uint8_t(i * 2 + seed), uint8_t(255 - i)});
  return t;
}

// A picture with long repeats and varied strings.
Bytes Pattern(int w, int h, int colours) {
  Bytes p;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.push_back(uint8_t(((x / 3) * (y + 1) + y) % colours));
  return p;
}

// Pseudo-random indices: strings rarely repeat, so the table fills fast.
Bytes Noise(size_t n) {
  Bytes p;
  uint32_t s = 12345;
  for (size_t i = 0; i < n; ++i) {
    s = s * 1103515245u + 12345u;
    p.push_back(uint8_t(s >> 16));
  }
  return p;
}

TEST(GifCodec, DecodesWithTheGlobalTable) {
  for (int minSize : {2, 3, 8}) {
    const int colours = 1 << (minSize < 2 ? 2 : minSize);
    GifFrame f{37, 11, Pattern(37, 11, colours > 4 ? 5 : 4), {}, minSize};
    Bytes file = fixtures::MakeGif(37, 11, Table(colours, 3), {f});
    Image img;
    ASSERT_EQ(fixtures::LoadBytes(&img, file, ".gif"), 1) << minSize;
    EXPECT_EQ(img.format, Indexed8);
    EXPECT_EQ(img.width, 37);
    EXPECT_EQ(img.height, 11);
    EXPECT_EQ(Bytes(img.pixels, img.pixels + 37 * 11), f.indices);
    Bytes t = Table(colours, 3);
    EXPECT_EQ(0, std::memcmp(img.palette, t.data(), t.size()));
    if (t.size() < 768) {
      EXPECT_EQ(img.palette[t.size()], 0);  // zero after the table
    }
  }
}

TEST(GifCodec, LocalTableAndTheLastImage) {
  GifFrame first{4, 4, Bytes(16, 1), {}, 2};
  GifFrame second{3, 2, {0, 1, 2, 3, 2, 1}, Table(4, 100), 2};
  Bytes file = fixtures::MakeGif(8, 8, Table(4, 3), {first, second});
  Image img;
  ASSERT_EQ(Decode(&img, file), 1);
  EXPECT_EQ(img.width, 3);
  EXPECT_EQ(img.height, 2);
  EXPECT_EQ(Bytes(img.pixels, img.pixels + 6), second.indices);
  EXPECT_EQ(img.palette[0], 100);  // the local table
}

TEST(GifCodec, InterlacedRowsStayInStoredOrder) {
  GifFrame f{2, 4, {0, 0, 1, 1, 2, 2, 3, 3}, {}, 2, true};
  Image img;
  ASSERT_EQ(Decode(&img, fixtures::MakeGif(2, 4, Table(4, 0), {f})), 1);
  EXPECT_EQ(Bytes(img.pixels, img.pixels + 8), f.indices);
}

TEST(GifCodec, FullTable) {
  // Enough noise to fill all 4096 codes several times.
  GifFrame f{100, 100, Noise(10000), {}, 8};
  Image img;
  ASSERT_EQ(Decode(&img, fixtures::MakeGif(100, 100, Table(256, 0), {f})), 1);
  EXPECT_EQ(Bytes(img.pixels, img.pixels + 10000), f.indices);
  // Without a clear code once the table is full: refused.
  f.clearWhenFull = false;
  Image full;
  EXPECT_EQ(Decode(&full, fixtures::MakeGif(100, 100, Table(256, 0), {f})), 0);
}

TEST(GifCodec, BrokenStreams) {
  GifFrame ok{2, 2, {0, 1, 2, 3}, {}, 2};
  Bytes good = fixtures::MakeGif(2, 2, Table(4, 0), {ok}, false);
  Image img;
  ASSERT_EQ(Decode(&img, good), 1);
  const size_t lzw = 13 + 12 + 10;  // header, table, descriptor: the minimum code size

  // Minimum code sizes above 11 (codes wider than 12 bits) and 0.
  for (uint8_t size : {12, 13, 200, 0}) {
    Bytes bad = good;
    ASSERT_EQ(bad[lzw], 2);
    bad[lzw] = size;
    EXPECT_EQ(Decode(&img, bad), 0) << int(size);
  }
  // A code above the next free entry: clear (4), then 7 with the table empty.
  Bytes above(good.begin(), good.begin() + long(lzw));
  above.insert(above.end(), {2, 1, 0x3C, 0, ';'});  // codes 4, 7 (3 bits each)
  EXPECT_EQ(Decode(&img, above), 0);
  // Data that end before every pixel is decoded.
  Bytes cut(good.begin(), good.begin() + long(lzw));
  cut.insert(cut.end(), {2, 1, 0x04, 0, ';'});  // clear, 0, then the end of the data
  EXPECT_EQ(Decode(&img, cut), 0);
  // No image, a zero-sized image, a wrong signature.
  Bytes none = fixtures::MakeGif(2, 2, Table(4, 0), {});
  EXPECT_EQ(Decode(&img, none), 0);
  GifFrame empty{0, 5, {}, {}, 2};
  EXPECT_EQ(Decode(&img, fixtures::MakeGif(2, 2, Table(4, 0), {empty})), 0);
  Bytes sig = good;
  sig[4] = '8';
  EXPECT_EQ(Decode(&img, sig), 0);
  EXPECT_EQ(img.Save(fixtures::TempPath("x.gif").c_str()), 0);
}

TEST(GifCodec, SubBlocksAndWords) {
  Bytes data = {3, 'a', 'b', 'c', 0, 0x34, 0x12};
  ByteReader in(data);
  uint8_t buf[256];
  EXPECT_EQ(GifReadSubBlock(buf, &in), 3);
  EXPECT_EQ(buf[2], 'c');
  EXPECT_EQ(GifReadSubBlock(buf, &in), 0);
  EXPECT_EQ(GifReadWord(&in), 0x1234);
  Bytes cut = {5, 'a'};
  ByteReader in2(cut);
  EXPECT_EQ(GifReadSubBlock(buf, &in2), 0);
}

}  // namespace
