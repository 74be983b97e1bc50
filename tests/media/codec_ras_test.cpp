// Sun raster: depths, types, run-length rows, colour maps, the diagnostic
// lines and the writer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "media/codec_ras.h"
#include "media/image.h"
#include "tests/media/codec_fixtures.h"

namespace {

using fixtures::Bytes;

// Tests for Sun raster files, built by fixtures::MakeRas from header fields, a colour map and
// unencoded rows. They cover the run-length reader alone, then whole files at each accepted depth,
// then refusals and the writer. Both the decoder and the writer print to standard output, so this
// helper swallows the text for tests that look only at pixels, while tests of the text capture it
// themselves. Multi-byte header fields are big-endian, and rows are padded to an even number of
// bytes.
int Decode(Image* img, const Bytes& file) {
  // Only one capture can be open at a time, so a test that wants the printed text calls DecodeRas
  // directly instead of this helper.
  testing::internal::CaptureStdout();
  int r = DecodeRas(img, file.data(), file.size());
  testing::internal::GetCapturedStdout();
  return r;
}

TEST(RasCodec, RunLengthDecoder) {
  // 0x80 starts a run: the next byte is the count less one, then comes the value, so 80 02 41
  // gives three 0x41. A count of 0 has no value byte and stands for a single literal 0x80, which
  // is why the 0x02 in the last case is plain data.
  const struct {
    Bytes in;
    Bytes out;
  } cases[] = {
      {{0x80, 0x02, 0x41}, {0x41, 0x41, 0x41}},
      {{0x80, 0x00}, {0x80}},
      {{0x01, 0x80, 0x00, 0x02}, {0x01, 0x80, 0x02}},
  };
  for (const auto& c : cases) {
    ByteReader in(c.in);
    uint8_t buf[8] = {};
    EXPECT_EQ(RasReadRle(buf, 1, int(c.out.size()), &in, 1), int(c.out.size()));
    EXPECT_EQ(Bytes(buf, buf + c.out.size()), c.out);
  }
  // A pending run carries over to the next call until a reset.
  Bytes run = {0x80, 0x04, 0x07, 0x09};
  ByteReader in(run);
  uint8_t a[2], b[4];
  EXPECT_EQ(RasReadRle(a, 1, 2, &in, 1), 2);
  EXPECT_EQ(RasReadRle(b, 1, 4, &in, 0), 4);
  EXPECT_EQ(b[2], 0x07);
  EXPECT_EQ(b[3], 0x09);
  // Input that runs out ends the call.
  Bytes cut = {0x80, 0x05};
  ByteReader in2(cut);
  EXPECT_EQ(RasReadRle(b, 1, 4, &in2, 1), 0);
}

TEST(RasCodec, PrintsTheHeaderLine) {
  Bytes file = fixtures::MakeRas(1, 2, 24, 1, 0, {}, Bytes(8, 0));
  Image img;
  testing::internal::CaptureStdout();
  ASSERT_EQ(DecodeRas(&img, file.data(), file.size()), 1);
  // The text is compared byte for byte and ends in width x height x depth. The bytes above 0x7F
  // are escapes, so they stay single bytes whatever encoding the source file has.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "noh nyt m\x84nn\x94\x94 hyvin.. 1x2x24\n");
}

TEST(RasCodec, TwentyFourBitRowsArePadded) {
  // 1 pixel wide: 3 data bytes and a pad byte per row.
  Bytes rows = {1, 2, 3, 0xEE, 4, 5, 6, 0xEE};
  Image img;
  ASSERT_EQ(Decode(&img, fixtures::MakeRas(1, 2, 24, 1, 0, {}, rows)), 1);
  EXPECT_EQ(img.format, Rgb24);
  const uint8_t e[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(0, std::memcmp(img.pixels, e, 6));
  // Type 3 stores red first.
  Image rgb;
  ASSERT_EQ(Decode(&rgb, fixtures::MakeRas(1, 2, 24, 3, 0, {}, rows)), 1);
  const uint8_t e3[6] = {3, 2, 1, 6, 5, 4};
  EXPECT_EQ(0, std::memcmp(rgb.pixels, e3, 6));
  // Run-length rows decode the same.
  Image rle;
  ASSERT_EQ(Decode(&rle, fixtures::MakeRas(1, 2, 24, 2, 0, {}, rows)), 1);
  EXPECT_EQ(0, std::memcmp(rle.pixels, e, 6));
}

TEST(RasCodec, ThirtyTwoBitsMatchTwentyFour) {
  Bytes rows24 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};  // 3 wide: 72 bits, padded to 80
  // Each 32-bit pixel starts with an extra byte, which is dropped; the other three are in the same
  // order as in the 24-bit rows. 12 bytes are already even and need no padding.
  Bytes rows32 = {0xFF, 1, 2, 3, 0xFF, 4, 5, 6, 0xFF, 7, 8, 9};
  Image a, b;
  ASSERT_EQ(Decode(&a, fixtures::MakeRas(3, 1, 24, 1, 0, {}, rows24)), 1);
  Bytes file32 = fixtures::MakeRas(3, 1, 32, 1, 0, {}, rows32);
  testing::internal::CaptureStdout();
  ASSERT_EQ(DecodeRas(&b, file32.data(), file32.size()), 1);
  std::string out = testing::internal::GetCapturedStdout();
  // The header line is printed too, so the text is searched rather than compared whole.
  EXPECT_NE(out.find("\ndoing 32 bit copy\n"), std::string::npos);
  EXPECT_EQ(b.format, Rgb24);
  EXPECT_EQ(0, std::memcmp(a.pixels, b.pixels, 9));
}

TEST(RasCodec, MapsAndMonochrome) {
  // Depth 8 with a planar map of 2 entries: R R G G B B.
  Bytes map = {10, 11, 20, 21, 30, 31};
  Image img;
  ASSERT_EQ(Decode(&img, fixtures::MakeRas(2, 1, 8, 1, 1, map, {1, 0})), 1);
  EXPECT_EQ(img.format, Indexed8);
  // The map is regrouped from planes to entries: entry 0 takes 10, 20, 30 and entry 1 takes 11,
  // 21, 31.
  const uint8_t pal[6] = {10, 20, 30, 11, 21, 31};
  EXPECT_EQ(0, std::memcmp(img.palette, pal, 6));
  EXPECT_EQ(img.pixels[0], 1);
  // Without a map: gray. A skipped map (type 2) is no map.
  Image gray;
  ASSERT_EQ(Decode(&gray, fixtures::MakeRas(2, 1, 8, 1, 2, map, {7, 9})), 1);
  EXPECT_EQ(gray.format, Gray8);
  // Reading 9 here also shows that the six map bytes were stepped over and not taken as pixels.
  EXPECT_EQ(gray.pixels[1], 9);
  // Depth 1: a clear bit gives 1.
  Image mono;
  // Bits run from the highest down and are inverted: 0x5A is 0101 1010 and gives 1 0 1 0 0 1 0 1.
  // Pixels 8 and 9 come from the top two bits of the second byte.
  ASSERT_EQ(Decode(&mono, fixtures::MakeRas(10, 1, 1, 1, 0, {}, {0x5A, 0x40})), 1);
  EXPECT_EQ(mono.format, Gray8);
  const uint8_t em[10] = {1, 0, 1, 0, 0, 1, 0, 1, 1, 0};
  EXPECT_EQ(0, std::memcmp(mono.pixels, em, 10));
}

TEST(RasCodec, ShortRows) {
  Bytes rows = {1, 2, 3, 0, 4, 5, 6, 0};
  // A plain row cut short fails the load; a short run-length row ends it.
  Bytes plain = fixtures::MakeRas(1, 2, 24, 1, 0, {}, rows);
  // This leaves two of the second row's four bytes.
  plain.resize(plain.size() - 2);
  Image a;
  EXPECT_EQ(Decode(&a, plain), 0);
  Bytes rle = fixtures::MakeRas(1, 2, 24, 2, 0, {}, rows);
  rle.resize(rle.size() - 2);
  Image b;
  ASSERT_EQ(Decode(&b, rle), 1);
  EXPECT_EQ(b.pixels[2], 3);
  // The load succeeds with the first row intact, and the last byte of the unfinished row is still
  // zero.
  EXPECT_EQ(b.pixels[5], 0);
}

TEST(RasCodec, Refusals) {
  const struct {
    const char* what;
    int depth, type, mapType, mapLength;
  } cases[] = {{"depth 4", 4, 1, 0, 0},       {"depth 16", 16, 1, 0, 0}, {"type 4", 8, 4, 0, 0},
               {"map type 3", 8, 1, 3, 0},    {"map of 769", 8, 1, 1, 769}};
  for (const auto& c : cases) {
    Bytes file = fixtures::MakeRas(1, 1, c.depth, c.type, c.mapType, Bytes(size_t(c.mapLength), 0), Bytes(4, 0));
    Image img;
    EXPECT_EQ(Decode(&img, file), 0) << c.what;
  }
  Bytes magic = fixtures::MakeRas(1, 1, 8, 1, 0, {}, Bytes(2, 0));
  magic[0] = 0x5A;
  Image img;
  EXPECT_EQ(Decode(&img, magic), 0);
  Bytes huge = fixtures::MakeRas(1, 1, 8, 1, 0, {}, Bytes(2, 0));
  huge[4] = 0x7F;  // width 0x7F000001
  EXPECT_EQ(Decode(&img, huge), 0);
  // 20 bytes are fewer than the 32 of the header.
  EXPECT_EQ(Decode(&img, Bytes(huge.begin(), huge.begin() + 20)), 0);
}

TEST(RasCodec, SaveGrayWritesRampMap) {
  Image img(3, 1, Gray8);
  const uint8_t px[3] = {5, 6, 7};
  std::memcpy(img.pixels, px, 3);
  std::string path = fixtures::TempPath("out.ras");
  testing::internal::CaptureStdout();
  ASSERT_EQ(img.Save(path.c_str()), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "safe gray\n");
  Bytes file = fixtures::ReadFile(path);
  ASSERT_EQ(file.size(), 32u + 768 + 4);  // rows of 4 bytes
  // After the magic come width, height, depth, data length, type, map type and map length. The
  // data length is 4, not 3, because it counts the pad byte.
  const uint32_t words[8] = {0x59A66A95, 3, 1, 8, 4, 1, 1, 768};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ReadBE32(file.data() + i * 4), words[i]) << i;
  // The map is three planes of 256 bytes, each a ramp in which entry n holds n; entry 77 is
  // sampled in each.
  for (int c = 0; c < 3; ++c) EXPECT_EQ(file[32 + c * 256 + 77], 77);
  EXPECT_EQ(file[32 + 768 + 2], 7);
  EXPECT_EQ(file[32 + 768 + 3], 0);

  Image back;
  testing::internal::CaptureStdout();
  ASSERT_EQ(back.Load(path.c_str()), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(back.format, Indexed8);  // the ramp comes back as a map
  EXPECT_EQ(back.pixels[2], 7);
  std::remove(path.c_str());
}

TEST(RasCodec, SaveOtherFormats) {
  std::string path = fixtures::TempPath("out.sun");
  // Formats other than gray, indexed and 24-bit share one message and are written as 24-bit.
  const struct {
    int format;
    const char* line;
    uint32_t depth;
  } cases[] = {{Rgb24, "safe 24\n", 24}, {Indexed8, "safe index\n", 8}, {Argb32, "safe freak\n", 24},
               {Rgb565, "safe freak\n", 24}};
  for (const auto& c : cases) {
    Image img(2, 1, c.format);
    std::memset(img.pixels, 0x40, size_t(2 * img.bytesPerPixel));
    testing::internal::CaptureStdout();
    ASSERT_EQ(img.Save(path.c_str()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    // The conversion must not touch the caller's image.
    EXPECT_EQ(img.format, c.format);
    Bytes file = fixtures::ReadFile(path);
    EXPECT_EQ(ReadBE32(file.data() + 12), c.depth);
    if (c.depth == 24) {
      // Two pixels make 6 bytes, already even, and no map is written.
      EXPECT_EQ(file.size(), 32u + 6);
    }
  }
  Image img(1, 1, Gray8);
  EXPECT_EQ(img.Save("/nonexistent-folder/out.ras"), 0);
  std::remove(path.c_str());
}

}  // namespace
