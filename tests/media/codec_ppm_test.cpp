// PPM: plain and raw files, the streaming parser and the writer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "media/codec_ppm.h"
#include "media/image.h"
#include "tests/media/codec_fixtures.h"

namespace {

using fixtures::Bytes;

// Tests for PPM reading and writing, with the files spelled out as text. Most go through an Image,
// which holds the samples blue first although the file has red first. One test drives the parser
// by hand: PpmResetParser, then PpmParseChunk for each piece, then PpmFinish, with the output left
// in the global gPpmParser. As that state outlives a call, each sequence has to begin with a
// reset.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(PpmCodec, PlainAndRawSamples) {
  // Samples are scaled to 255 by the file's maximum: with a maximum of 15, 8 becomes 8 * 255 / 15
  // = 136. The raw case gives its length of 6 explicitly, because its sample data contain zero
  // bytes that would end a C string.
  const struct {
    const char* what;
    std::string file;
    int w, h;
    std::vector<uint8_t> bgr;
  } cases[] = {
      {"plain, max 255", "P3 2 1 255\n255 0 0  1 2 3\n", 2, 1, {0, 0, 255, 3, 2, 1}},
      {"plain, max 15", "P3\n1 1\n15\n15 8 0\n", 1, 1, {0, 136, 255}},
      {"comment between width and height", "P3 1 # a comment, with blanks\n1 255 7 8 9\n", 1, 1, {9, 8, 7}},
      {"max 65535 is black", "P3 1 1 65535 65535 65535 65535\n", 1, 1, {0, 0, 0}},
      {"negative samples skipped", "P3 1 1 255 -5 1 2 3\n", 1, 1, {3, 2, 1}},
      {"raw", std::string("P6 2 1 255\n") + std::string("\xFF\x00\x00\x01\x02\x03", 6), 2, 1, {0, 0, 255, 3, 2, 1}},
      {"last sample without a separator", "P3 1 1 255 4 5 6", 1, 1, {6, 5, 4}},
      {"missing samples stay zero", "P3 2 1 255 9\n", 2, 1, {0, 0, 9, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Image img;
    ASSERT_EQ(fixtures::LoadBytes(&img, Text(c.file), ".ppm"), 1) << c.what;
    EXPECT_EQ(img.format, Rgb24);
    EXPECT_EQ(img.width, c.w);
    EXPECT_EQ(img.height, c.h);
    EXPECT_EQ(img.palette, nullptr);
    EXPECT_EQ(0, std::memcmp(img.pixels, c.bgr.data(), c.bgr.size())) << c.what;
  }
}

TEST(PpmCodec, Refusals) {
  // In order: another magic, zero width, negative height, a maximum of 0, an empty file, and a
  // header without its maximum. A negative size is refused, whereas a negative sample is merely
  // skipped.
  const char* cases[] = {"P5 1 1 255 0", "P3 0 1 255", "P3 1 -1 255", "P3 1 1 0", "", "P3 1 1"};
  for (const char* c : cases) {
    Image img;
    EXPECT_EQ(fixtures::LoadBytes(&img, Text(c), ".ppm"), 0) << c;
    EXPECT_EQ(img.error, 303);
  }
}

TEST(PpmCodec, TokensSpanPieces) {
  // A raw file larger than one piece; the header ends in the first piece.
  const int w = 200, h = 200;
  std::string file = "P6\n# MOSAK PPM\n200 200\n255\n";
  // The three moduli differ and share no factor, so a byte lost or repeated between pieces would
  // shift the channels visibly.
  for (int i = 0; i < w * h; ++i) file += std::string{char(i % 251), char(i % 241), char(i % 239)};
  ASSERT_GT(file.size(), kPpmPieceBytes);
  Image img;
  ASSERT_EQ(fixtures::LoadBytes(&img, Text(file), ".ppm"), 1);
  // Pixel 21845 covers sample bytes 65535 to 65537, so the check looks on both sides of 65536
  // bytes as well as at both ends.
  for (int i : {0, 21845, 21846, w * h - 1}) {
    EXPECT_EQ(img.pixels[i * 3 + 2], uint8_t(i % 251)) << i;
    EXPECT_EQ(img.pixels[i * 3 + 1], uint8_t(i % 241));
    EXPECT_EQ(img.pixels[i * 3 + 0], uint8_t(i % 239));
  }

  // Plain samples split between two pieces fed by hand.
  PpmResetParser();
  // The first piece ends inside a number. The parser must keep 12 and append the 3 to get 123, not
  // emit two samples.
  const std::string a = "P3 1 1 255 12", b = "3 4 5\n";
  ASSERT_EQ(PpmParseChunk(reinterpret_cast<const uint8_t*>(a.data()), a.size()), 1);
  ASSERT_EQ(PpmParseChunk(reinterpret_cast<const uint8_t*>(b.data()), b.size()), 1);
  ASSERT_EQ(PpmFinish(), 1);
  EXPECT_EQ(gPpmParser.output[2], 123);
  EXPECT_EQ(gPpmParser.output[1], 4);
  EXPECT_EQ(gPpmParser.output[0], 5);
  // A header that does not end within the first piece fails.
  PpmResetParser();
  // The maximum is absent, so the header is incomplete when the piece ends.
  const std::string head = "P3 1 1";
  EXPECT_EQ(PpmParseChunk(reinterpret_cast<const uint8_t*>(head.data()), head.size()), 0);
  PpmResetParser();
}

TEST(PpmCodec, SaveWritesRedGreenBlue) {
  Image img(2, 1, Rgb24);
  const uint8_t px[6] = {0, 0, 255, 1, 2, 3};
  std::memcpy(img.pixels, px, 6);
  std::string path = fixtures::TempPath("out.ppm");
  ASSERT_EQ(img.Save(path.c_str()), 1);
  Bytes file = fixtures::ReadFile(path);
  const std::string header = "P6\n# MOSAK PPM\n2 1\n255\n";
  ASSERT_EQ(file.size(), header.size() + 6);
  EXPECT_EQ(std::string(file.begin(), file.begin() + long(header.size())), header);
  const uint8_t rgb[6] = {255, 0, 0, 3, 2, 1};
  EXPECT_EQ(0, std::memcmp(file.data() + header.size(), rgb, 6));

  // Other formats are written from a converted copy; the image is unchanged.
  Image argb(1, 1, Argb32);
  const uint8_t p32[4] = {10, 20, 30, 40};
  std::memcpy(argb.pixels, p32, 4);
  ASSERT_EQ(argb.Save(path.c_str()), 1);
  EXPECT_EQ(argb.format, Argb32);
  Bytes f2 = fixtures::ReadFile(path);
  // The last three bytes are the only pixel as red, green, blue: 30, 20, 10. The alpha of 40 is
  // not written.
  EXPECT_EQ(f2[f2.size() - 3], 30);
  EXPECT_EQ(f2[f2.size() - 1], 10);

  // Gray images are refused rather than converted.
  Image gray(1, 1, Gray8);
  EXPECT_EQ(gray.Save(path.c_str()), 0);
  EXPECT_EQ(img.Save("/nonexistent-folder/out.ppm"), 0);
  std::remove(path.c_str());
}

}  // namespace
