// The picture object: construction, the codec registry and its extension
// rule, load and save entry points, clone and crop.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "media/image.h"
#include "tests/media/codec_fixtures.h"

namespace {

// Checks the Image object and the list of codecs behind it. RegisterImageCodecs fills
// gCodecRegistry, MatchExtension decides whether a file name fits a codec's extension list, and
// Load and Save depend on such a match to find a codec. Failures show in return values, in valid
// and in the error codes 301 to 303, and not every failure sets all of them. Clone and Crop return
// new pictures that the caller owns, or null.
TEST(ImageObject, BytesPerPixelOfEveryCode) {
  const struct {
    int code, bytes;
  } cases[] = {{8, 1},  {9, 1},  {10, 1}, {11, 1}, {14, 2}, {15, 2}, {16, 2}, {17, 2},
               {24, 3}, {32, 4}, {0, 0},  {12, 0}, {13, 0}, {18, 0}, {-1, 0}, {33, 0}};
  for (auto c : cases) EXPECT_EQ(Image::BytesPerPixel(c.code), c.bytes) << c.code;
}

TEST(ImageObject, Constructors) {
  Image empty;
  EXPECT_EQ(empty.error, 0);
  // An empty picture counts as valid although it has no pixels, so valid alone does not promise a
  // buffer.
  EXPECT_EQ(empty.valid, 1);
  EXPECT_EQ(empty.width, 0);
  EXPECT_EQ(empty.pixels, nullptr);
  EXPECT_EQ(empty.palette, nullptr);

  Image rgb(5, 3, Rgb24);
  EXPECT_EQ(rgb.valid, 1);
  EXPECT_EQ(rgb.pixelCount, 15);
  EXPECT_EQ(rgb.bytesPerPixel, 3);
  // Rows are packed without padding: 5 pixels of 3 bytes. That pixelCount is also 15 is a
  // coincidence of the 5 x 3 size.
  EXPECT_EQ(rgb.bytesPerRow, 15);
  EXPECT_NE(rgb.pixels, nullptr);
  EXPECT_EQ(rgb.palette, nullptr);

  Image indexed(2, 2, Indexed8);
  EXPECT_NE(indexed.palette, nullptr);
  Image fixed(2, 2, FixedPalette8);
  EXPECT_NE(fixed.palette, nullptr);

  // Sizes whose pixel buffer would overflow or exceed the limit count as
  // out of memory.
  Image huge(1 << 20, 1 << 20, Argb32);
  // 2^20 x 2^20 pixels of 4 bytes are 2^42 bytes, far beyond a 32-bit count.
  EXPECT_EQ(huge.error, 302);
  EXPECT_EQ(huge.valid, 0);
  EXPECT_EQ(huge.pixels, nullptr);
  Image negative(-4, 4, Rgb24);
  EXPECT_EQ(negative.valid, 0);
  EXPECT_NE(negative.error, 0);
}

TEST(ImageObject, ErrorTexts) {
  Image img;
  const struct {
    int code;
    const char* text;
  } cases[] = {{0, "Ok"}, {301, "Invalid Parameters"}, {302, "Out of memory"}, {303, "Could not retrieve image"}};
  for (auto c : cases) {
    img.error = c.code;
    EXPECT_STREQ(img.GetErrorString(), c.text);
  }
}

TEST(ImageRegistry, SearchOrderFromTheHead) {
  RegisterImageCodecs();
  RegisterImageCodecs();  // once only
  const char* expected[] = {".ras;.sun", ".iff;.lbm;.ham;.ham8;.ilbm;.ehb", ".cel", ".ppm", ".png",
                            ".gif",      ".bmp",                            ".tga", ".pcx", ".jpg;.jpeg"};
  // Must stop the test on a mismatch, because the loop below would index past the ten expected
  // strings if the list were longer.
  ASSERT_EQ(gCodecRegistry.count, 10);
  int i = 0;
  for (ListNode* n = gCodecRegistry.head; n; n = n->next, ++i)
    EXPECT_STREQ(static_cast<ImageCodec*>(n)->extensions, expected[i]);
  // A codec already linked is not pushed again.
  RegisterImageCodec(static_cast<ImageCodec*>(gCodecRegistry.head->next));
  // The codec passed in is the second in the list, so comparing with the head alone would not be
  // enough to notice the duplicate.
  EXPECT_EQ(gCodecRegistry.count, 10);
}

TEST(ImageRegistry, MatchExtension) {
  // The comparison ignores case and succeeds if any entry of the list fits. Since an entry only
  // has to be a prefix, "a.ham8" already fits .ham.
  const struct {
    const char* name;
    const char* list;
    int result;
  } cases[] = {
      {"snap.jpg", ".jpg;.jpeg", 1},
      {"a.JPEG", ".jpg;.jpeg", 1},
      {"a.Jpg", ".jpg;.jpeg", 1},
      {"a.jpgx", ".jpg;.jpeg", 1},  // the listed extension is a prefix of the name's
      {"a.jp", ".jpg;.jpeg", 0},    // the name ends first
      {"a.png", ".jpg;.jpeg", 0},
      {"dir.tga/file", ".tga", 0},  // the last '.' is before the last '/'
      {"dir.tga\\file", ".tga", 0},
      {"c:file", ".tga", 0},
      {"zd.dat/menu/nfont.tga", ".tga", 1},
      {"noext", ".tga", 0},
      {".tga", ".tga", 1},          // no '.' after the first character: compared from the start
      {"x.\x8F", ".\x86", 1},      // code-page-437 capital A-ring
      {"x.\x8E\x99", ".\x84\x94", 1},
      {"a.ham8", ".iff;.lbm;.ham;.ham8", 1},
      {nullptr, ".tga", 0},
      {"a.tga", nullptr, 0},
  };
  // The null name is replaced before printing, because streaming a null char pointer is undefined.
  for (auto c : cases) EXPECT_EQ(MatchExtension(c.name, c.list), c.result) << (c.name ? c.name : "(null)");
}

TEST(ImageLoad, FailuresAndCodecChoice) {
  Image img;
  EXPECT_EQ(img.Load(nullptr), 0);
  EXPECT_EQ(img.error, 301);
  EXPECT_EQ(img.valid, 0);

  Image noCodec;
  EXPECT_EQ(noCodec.Load("picture.xyz"), 0);
  EXPECT_EQ(noCodec.error, 303);
  Image noExtension;
  // The only '.' belongs to the folder, so the name has no extension and no codec is found.
  EXPECT_EQ(noExtension.Load("menu.tga/picture"), 0);
  EXPECT_EQ(noExtension.error, 303);

  // Here a codec exists but the file does not. The code is 303 in both cases, so callers cannot
  // tell them apart by it.
  Image missing(fixtures::TempPath("missing.tga").c_str());
  EXPECT_EQ(missing.valid, 0);
  EXPECT_EQ(missing.error, 303);
}

TEST(ImageSave, CodecChoiceAndFailures) {
  Image img(4, 4, Argb32);
  for (int i = 0; i < 64; ++i) img.pixels[i] = uint8_t(i * 4);
  EXPECT_EQ(img.Save(fixtures::TempPath("x.tga").c_str()), 0);  // TGA cannot be written
  // A save can fail without setting error, so callers have to look at the return value. The null
  // name is tried last because it does set error, which would upset these checks for 0.
  EXPECT_EQ(img.error, 0);
  EXPECT_EQ(img.Save("x.unknown"), 0);
  EXPECT_EQ(img.error, 0);
  EXPECT_EQ(img.Save(nullptr), 0);
  EXPECT_EQ(img.error, 301);

  Image ok(4, 4, Rgb24);
  std::string snap = fixtures::TempPath("snap.jpg");
  EXPECT_EQ(ok.Save(snap.c_str()), 1);
  fixtures::Bytes jpeg = fixtures::ReadFile(snap);
  ASSERT_GE(jpeg.size(), 2u);
  // FF D8 is the marker that starts every JPEG stream.
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  std::remove(snap.c_str());
  // A file that cannot be created is a failed save.
  EXPECT_EQ(ok.Save("/nonexistent-folder/snap.jpg"), 0);
}

TEST(ImageSave, RowsWithTheirOwnStrideArePacked) {
  // A 2 x 2 Rgb24 picture whose rows are 8 bytes apart.
  Image img(4, 2, Rgb24);
  const uint8_t rows[2][8] = {{1, 2, 3, 4, 5, 6, 0xEE, 0xEE}, {7, 8, 9, 10, 11, 12, 0xEE, 0xEE}};
  // The buffer was allocated for 4 x 2 pixels, 24 bytes, so the 16 bytes copied here fit.
  // Narrowing the width to 2 afterwards turns the last two bytes of each row, 0xEE, into padding
  // that must not reach the file.
  std::memcpy(img.pixels, rows, sizeof rows);
  img.width = 2;
  img.pixelCount = 4;
  img.bytesPerRow = 8;
  std::string path = fixtures::TempPath("stride.ppm");
  ASSERT_EQ(img.Save(path.c_str()), 1);
  fixtures::Bytes file = fixtures::ReadFile(path);
  const char header[] = "P6\n# MOSAK PPM\n2 2\n255\n";
  ASSERT_EQ(file.size(), std::strlen(header) + 12);
  EXPECT_EQ(std::string(file.begin(), file.begin() + long(std::strlen(header))), header);
  // PPM stores R, G, B while the picture holds B, G, R, so 1, 2, 3 is written as 3, 2, 1.
  const uint8_t rgb[12] = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10};
  EXPECT_EQ(0, std::memcmp(file.data() + std::strlen(header), rgb, 12));
  std::remove(path.c_str());
}

TEST(ImageClone, CopiesFieldsPixelsAndPalette) {
  Image img(3, 2, Indexed8);
  for (int i = 0; i < 6; ++i) img.pixels[i] = uint8_t(10 + i);
  for (int i = 0; i < 768; ++i) img.palette[i] = uint8_t(i);
  std::unique_ptr<Image> copy(img.Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->width, 3);
  EXPECT_EQ(copy->height, 2);
  EXPECT_EQ(copy->format, Indexed8);
  EXPECT_EQ(copy->pixelCount, 6);
  EXPECT_EQ(copy->bytesPerRow, 3);
  // The copy has buffers of its own, so changing one picture leaves the other as it was.
  EXPECT_NE(copy->pixels, img.pixels);
  EXPECT_NE(copy->palette, img.palette);
  EXPECT_EQ(0, std::memcmp(copy->pixels, img.pixels, 6));
  EXPECT_EQ(0, std::memcmp(copy->palette, img.palette, 768));

  // A picture with an error set is not cloned, even though its pixels are intact.
  img.error = 303;
  EXPECT_EQ(img.Clone(), nullptr);
  Image invalid;
  invalid.valid = 0;
  EXPECT_EQ(invalid.Clone(), nullptr);
}

TEST(ImageCrop, ZeroFillOutsideTheSource) {
  Image img(4, 4, Argb32);
  uint32_t* px = reinterpret_cast<uint32_t*>(img.pixels);
  // Pixel i holds i + 1 in all four bytes. None is zero, so a zero in the result can only be fill.
  for (int i = 0; i < 16; ++i) px[i] = 0x01010101u * uint32_t(i + 1);

  // Right and bottom are exclusive. {-2, 0, 2, 1} is 2 - (-2) = 4 wide: columns -2 and -1 are
  // filled with zero, columns 0 and 1 give pixels 1 and 2. A rectangle wholly outside still yields
  // a picture, all zero.
  const struct {
    ImageRect rect;
    int w, h;
    std::vector<uint32_t> expected;
  } cases[] = {
      {{-2, 0, 2, 1}, 4, 1, {0, 0, 0x01010101u, 0x02020202u}},
      {{3, 0, 6, 1}, 3, 1, {0x04040404u, 0, 0}},
      {{2, 1, 0, 3}, 2, 2, {0x05050505u, 0x06060606u, 0x09090909u, 0x0A0A0A0Au}},  // normalised
      {{0, 3, 1, 5}, 1, 2, {0x0D0D0D0Du, 0}},
      {{-3, -3, -1, -1}, 2, 2, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    std::unique_ptr<Image> out(img.Crop(c.rect));
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->width, c.w);
    ASSERT_EQ(out->height, c.h);
    EXPECT_EQ(out->format, Argb32);
    const uint32_t* o = reinterpret_cast<const uint32_t*>(out->pixels);
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(o[i], c.expected[i]) << i;
  }
  // A rectangle without width or height gives null instead of an empty picture.
  EXPECT_EQ(img.Crop({1, 1, 1, 3}), nullptr);
  EXPECT_EQ(img.Crop({0, 2, 3, 2}), nullptr);
}

TEST(ImageCrop, KeepsThePalette) {
  Image img(2, 2, Indexed8);
  for (int i = 0; i < 768; ++i) img.palette[i] = uint8_t(255 - i % 256);
  std::memset(img.pixels, 7, 4);
  std::unique_ptr<Image> out(img.Crop({0, 0, 1, 1}));
  ASSERT_NE(out, nullptr);
  ASSERT_NE(out->palette, nullptr);
  EXPECT_EQ(0, std::memcmp(out->palette, img.palette, 768));
  EXPECT_EQ(out->pixels[0], 7);
}

}  // namespace
