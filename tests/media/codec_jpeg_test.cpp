// JPEG through libjpeg: colour order, gray and CMYK files, progressive files,
// the budget and one-eighth decodes, cut files and the screenshot writer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "media/codec_jpeg.h"
#include "media/image.h"
#include "tests/media/codec_fixtures.h"
#include "tools/mkdata/image_writers.h"

namespace {

using fixtures::Bytes;

// Round-trip tests for JPEG: a small picture is generated, encoded by WriteJpeg or by the image's
// own Save, loaded back and compared. Most checks go through fixtures::LoadBytes into an Image,
// whose pixels are packed blue first. A few call DecodeJpegFromMemory directly; it keeps its
// result in state shared between calls, which JpegResultWidth reads and JpegTakePixels hands over.
// Colours are compared with a tolerance because the format is lossy.
Picture Gradient(int w, int h) {
  Picture p(w, h);
  // Dividing by the side less one makes the last column and row reach exactly 255: with w = 24, x
  // = 23 gives 255 and x = 1 gives 11. A side of one pixel divides by 1 instead of 0.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.Set(x, y, (x * 255) / (w > 1 ? w - 1 : 1), (y * 255) / (h > 1 ? h - 1 : 1), 64);
  return p;
}

TEST(JpgCodec, ColourOrderAndProgressiveFiles) {
  Picture red(16, 16);
  red.Fill(230, 20, 10);
  for (bool progressive : {false, true}) {
    JpegWriteOptions o;
    o.progressive = progressive;
    Image img;
    ASSERT_EQ(fixtures::LoadBytes(&img, WriteJpeg(red, o), ".jpg"), 1) << progressive;
    EXPECT_EQ(img.format, Rgb24);
    // Rows have no padding: 16 pixels of 3 bytes.
    EXPECT_EQ(img.bytesPerRow, 48);
    EXPECT_EQ(img.palette, nullptr);
    EXPECT_NEAR(img.pixels[2], 230, 4);  // red is the third byte
    EXPECT_NEAR(img.pixels[1], 20, 4);
    EXPECT_NEAR(img.pixels[0], 10, 4);
  }
  Image upper;
  EXPECT_EQ(fixtures::LoadBytes(&upper, WriteJpeg(red), ".JPEG"), 1);
}

TEST(JpgCodec, GrayLoadsAsEqualChannelsAndCmykIsRefused) {
  JpegWriteOptions gray;
  gray.gray = true;
  Image img;
  ASSERT_EQ(fixtures::LoadBytes(&img, WriteJpeg(Gradient(24, 8), gray), ".jpg"), 1);
  EXPECT_EQ(img.format, Rgb24);
  // These comparisons are exact despite the lossy format, since one decoded gray value fills all
  // three channels.
  for (int i = 0; i < 24 * 8; ++i) {
    ASSERT_EQ(img.pixels[i * 3], img.pixels[i * 3 + 1]);
    ASSERT_EQ(img.pixels[i * 3], img.pixels[i * 3 + 2]);
  }
  JpegWriteOptions cmyk;
  cmyk.cmyk = true;
  Bytes file = WriteJpeg(Gradient(8, 8), cmyk);
  ASSERT_FALSE(file.empty());
  Image c;
  EXPECT_EQ(fixtures::LoadBytes(&c, file, ".jpg"), 0);
  EXPECT_EQ(c.error, 303);
}

TEST(JpgCodec, ScaledDecodes) {
  Bytes file = WriteJpeg(Gradient(640, 480));
  // In mode 1 the ratio is the full size over the budget, rounded down: 640 * 480 * 3 = 921600
  // bytes over 400 * 1024 gives 2. Ratios 0, 1, 2 and 3 select scales 1, 2, 4 and 8. Mode 0 stays
  // at full size and mode 2 at one eighth, both with a budget of 0.
  const struct {
    int mode, budget;
    int scale, w, h;
  } cases[] = {
      {0, 0, 1, 640, 480},
      {1, 24, 8, 80, 60},        // 921600 bytes / 24 KB: ratio 37, held at 8
      {1, 10, 8, 80, 60},        // at least 24 KB is used
      {1, 1000, 1, 640, 480},    // ratio 0
      {1, 500, 2, 320, 240},     // ratio 1
      {1, 400, 4, 160, 120},     // ratio 2
      {1, 300, 8, 80, 60},       // ratio 3
      {2, 0, 8, 80, 60},
  };
  for (const auto& c : cases) {
    // The options are rebuilt for each case because the decoder writes its results into them. No
    // case expects -1 back, so a field left untouched would fail.
    JpegLoadOptions o = {sizeof(JpegLoadOptions), c.mode, c.budget, 0, -1};
    Image img;
    ASSERT_EQ(fixtures::LoadBytes(&img, file, ".jpg", &o), 1) << c.mode << " " << c.budget;
    EXPECT_EQ(o.scale, c.scale) << c.budget;
    EXPECT_EQ(o.warnings, 0);
    EXPECT_EQ(img.width, c.w);
    EXPECT_EQ(img.height, c.h);
    EXPECT_EQ(img.pixelCount, img.width * img.height);
  }
  // The first field must hold the size of the struct; 16 does not match, so the load is refused.
  JpegLoadOptions wrong = {16, 0, 0, 0, 0};
  Image img;
  EXPECT_EQ(fixtures::LoadBytes(&img, file, ".jpg", &wrong), 0);
}

TEST(JpgCodec, CutAndEmptyFiles) {
  Bytes file = WriteJpeg(Gradient(64, 64));
  Bytes cut(file.begin(), file.begin() + long(file.size() * 2 / 3));
  JpegLoadOptions o = {sizeof(JpegLoadOptions), 0, 0, 0, 0};
  Image img;
  // A file that loses its last third still loads at the size its header gives; only the warning
  // count tells the caller.
  ASSERT_EQ(fixtures::LoadBytes(&img, cut, ".jpg", &o), 1);
  EXPECT_GE(o.warnings, 1);
  EXPECT_EQ(img.width, 64);
  Image empty;
  EXPECT_EQ(fixtures::LoadBytes(&empty, {}, ".jpg"), 0);
  EXPECT_EQ(DecodeJpegFromMemory(nullptr, file.data(), 0), 0);
  Bytes junk(200, 0x55);
  EXPECT_EQ(DecodeJpegFromMemory(nullptr, junk.data(), junk.size()), 0);
  // The decoder still works after a failure.
  EXPECT_EQ(DecodeJpegFromMemory(nullptr, file.data(), file.size()), 1);
  EXPECT_EQ(JpegResultWidth(), 64);
  // Taking the pixels makes the caller their owner, and they are released with free.
  std::free(JpegTakePixels());
}

TEST(JpgCodec, ScreenshotFromArgb32) {
  Image shot(40, 30, Argb32);
  // Blue wraps every 256 pixels, while green reaches at most 1199 / 5 = 239, so both fit a byte.
  for (int i = 0; i < 40 * 30; ++i) {
    shot.pixels[i * 4 + 0] = uint8_t(i);
    shot.pixels[i * 4 + 1] = uint8_t(i / 5);
    shot.pixels[i * 4 + 2] = 200;
    shot.pixels[i * 4 + 3] = 17;
  }
  std::string snap = fixtures::TempPath("snap.jpg");
  ASSERT_EQ(shot.Save(snap.c_str()), 1);
  EXPECT_EQ(shot.format, Argb32);  // unchanged
  EXPECT_EQ(shot.pixels[3], 17);
  // The file is the converted picture at quality 100.
  std::unique_ptr<Image> rgb(shot.Clone());
  rgb->Convert(Rgb24);
  std::string direct = fixtures::TempPath("direct.jpg");
  ASSERT_EQ(EncodeJpegToFile(direct.c_str(), 100, rgb->pixels, 40, 30), 1);
  // Byte equality holds only if Save converts the same way as Convert and uses the same quality as
  // the direct call.
  EXPECT_EQ(fixtures::ReadFile(snap), fixtures::ReadFile(direct));
  Image back(snap.c_str());
  ASSERT_EQ(back.valid, 1);
  EXPECT_NEAR(back.pixels[2], 200, 8);
  // A lower quality from the options makes a smaller file.
  JpegSaveOptions low = {sizeof(JpegSaveOptions), 10};
  ASSERT_EQ(shot.SaveWithOptions(snap.c_str(), &low), 1);
  EXPECT_LT(fixtures::ReadFile(snap).size(), fixtures::ReadFile(direct).size());
  EXPECT_EQ(shot.Save("/nonexistent-folder/snap.jpg"), 0);
  std::remove(snap.c_str());
  std::remove(direct.c_str());
}

}  // namespace
