/*
 * Checks how textures are made from images and files: squared to a power-of-two side, converted to
 * a pixel format and, when asked, extended with a chain of smaller levels stored end to end. The
 * chain is compared with a direct calculation from level 0. Fake device and manager classes stand
 * in for the renderer, so the upload path can be made to fail step by step. The list tests cover
 * lookup by name and who owns the textures, and the last test compares cached copies with textures
 * made fresh from the same files.
 */
#include "engine/texture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render_device.h"
#include "media/data_path.h"
#include "media/helper_window.h"
#include "tools/mkdata/image_writers.h"

namespace {
// create_directories accepts a folder that already exists, so every test can call this in any
// order.
std::string FixtureDir() {
  std::string dir = std::string(KR_TEST_DIR) + "/engine_texture_fixtures";
  std::filesystem::create_directories(dir);
  return dir;
}

std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path = FixtureDir() + "/" + name;
  // The stream is a temporary that is destroyed at the end of this statement, so the file is
  // flushed and closed before its path is handed to a loader.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

std::string WriteTgaPicture(const std::string& name, int w, int h, int bits = 24) {
  Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.Set(x, y, (x * 7) & 255, (y * 5) & 255, 90, 200);
  return WriteFile(name, WriteTga(p, bits));
}

// An Argb32 picture with every byte of every pixel set from f(x, y).
Image* ArgbImage(int w, int h, int (*f)(int, int)) {
  // The caller owns the image. As all four channels of a pixel are equal, a test can read any one
  // byte to learn the pixel's value.
  Image* image = new Image(w, h, Argb32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) std::memset(image->pixels + (size_t(y) * w + x) * 4, f(x, y), 4);
  return image;
}

// Upload notes the format the texture has at the moment of the call, which shows whether it was
// converted beforehand. The two result fields let a test fail the upload and the check after it
// separately.
struct FakeManager : TextureManager {
  void ReleaseAll() override {}
  int GetPreferredFormat(Texture*) override { return preferred; }
  int Upload(Texture* t) override {
    uploadedFormat = t->format;
    ++uploads;
    return uploadResult;
  }
  void Release(Texture*) override {}
  int IsUploaded(Texture*) override { return uploadedResult; }
  int preferred = Rgb565, uploadResult = 1, uploadedResult = 1, uploadedFormat = 0, uploads = 0;
};

// Does nothing in any call. The tests need it only to carry the texture manager pointer.
struct FakeDevice : RenderDevice {
  void SetDisplayMode(int, int) override {}
  void Shutdown() override {}
  Image* GrabFrameBuffer(int) override { return nullptr; }
  void ReleaseFrameBuffer() override {}
  void SetBackgroundColor(const float*) override {}
  void Clear(int) override {}
  void SetFramePhase(int) override {}
  void SetState(int, int) override {}
  void SetFog(const FogSettings*) override {}
  void SetMaterial(const Material*) override {}
  void DrawMesh(const MeshData*) override {}
  void SetWorldMatrix(const Matrix4*) override {}
  void SetViewMatrix(const Matrix4*) override {}
  void SetPerspective(float, float, float, float) override {}
  void SetOrthographic(float, float, float, float, float, float) override {}
  void ProjectPoint(Vec3*, const Vec3*) override {}
  void ClearLights() override {}
  void AddLight(const Light*) override {}
  void DrawLines(const RenderVertex*, int) override {}
  void DrawPolygon(const RenderVertex*, int) override {}
  void BeginPrimitive(int) override {}
  void AddVertex(const RenderVertex*) override {}
  void DrawSprite(const Sprite*) override {}
};
}  // namespace

TEST(Texture, FloorPowerOfTwo) {
  // The result is the largest power of two not above the input, limited to 256, so 1000 gives 256
  // and not 512. Zero and negative input give 0.
  const int cases[][2] = {{-3, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {100, 64}, {255, 128}, {256, 256}, {1000, 256}};
  for (const auto& c : cases) EXPECT_EQ(FloorPowerOfTwo(c[0]), c[1]) << c[0];
}

TEST(Texture, SquaredToAPowerOfTwoUpTo256) {
  // The side comes from the larger dimension: 100x30 gives 64, and 16x64 gives 64 as well. The
  // level count is the base-2 logarithm of the side, so 256 gives 8 and a single pixel gives 0.
  struct {
    int w, h, side, levels;
  } cases[] = {{300, 100, 256, 8}, {100, 30, 64, 6}, {1, 1, 1, 0}, {512, 512, 256, 8}, {16, 64, 64, 6}, {64, 64, 64, 6}};
  for (const auto& c : cases) {
    Image image(c.w, c.h, Rgb24);
    std::memset(image.pixels, 0x40, size_t(c.w) * c.h * 3);
    std::unique_ptr<Texture> t(Texture::TextureFromImage(&image, "t", 0, 0));
    EXPECT_EQ(t->width, c.side) << c.w << "x" << c.h;
    EXPECT_EQ(t->height, c.side) << c.w << "x" << c.h;
    EXPECT_EQ(t->mipLevels, c.levels) << c.w << "x" << c.h;
    // Without the mipmap flag only level 0 is stored, although mipLevels still tells how many
    // levels the side allows.
    EXPECT_EQ(t->pixelCount, c.side * c.side);
    EXPECT_EQ(t->format, Rgb24);
    EXPECT_NEAR(t->pixels[0], 0x40, 1);  // stretched, not cropped or cleared
    EXPECT_EQ(t->reserved, 0);
  }
}

TEST(Texture, CopiesTheImageAndConvertsWhenAsked) {
  Image image(4, 4, Argb32);
  for (int i = 0; i < 16; ++i) {
    image.pixels[i * 4] = 0xFF;  // blue
    image.pixels[i * 4 + 1] = image.pixels[i * 4 + 2] = 0;
    image.pixels[i * 4 + 3] = 0xFF;
  }
  std::unique_ptr<Texture> t(new Texture(&image, "blue", Rgb565, 1));
  EXPECT_STREQ(t->name.Get(), "blue");
  EXPECT_EQ(t->flags, 1);
  EXPECT_EQ(t->format, Rgb565);
  EXPECT_EQ(t->bytesPerPixel, 2);
  // Joins the two bytes with the low one first. Full blue fills the lowest 5 bits, 0x1F, and red
  // and green stay zero.
  EXPECT_EQ(t->pixels[0] | t->pixels[1] << 8, 0x001F);
  // The texture must have its own pixels, since the image is a local that is destroyed separately.
  EXPECT_NE(t->pixels, image.pixels);
}

TEST(Texture, MipChainOf256Holds87381PixelsIn8Levels) {
  // Columns alternate between 100 and 200, so a block of any size from 2x2 up holds equal numbers
  // of both.
  std::unique_ptr<Image> image(ArgbImage(256, 256, [](int x, int) { return x & 1 ? 200 : 100; }));
  std::unique_ptr<Texture> t(Texture::TextureFromImage(image.get(), "m", 0, 3));
  EXPECT_EQ(t->mipLevels, 8);
  EXPECT_EQ(t->pixelCount, 87381);
  EXPECT_EQ(t->width, 256);
  // Every level is the mean of its block: 150 throughout below level 0.
  EXPECT_EQ(t->pixels[size_t(65536) * 4], 150);
  // The last pixel of the chain is the single pixel of level 8.
  EXPECT_EQ(t->pixels[size_t(87380) * 4 + 3], 150);
  // Each total is four times the one before plus 1, for example 4 * 21845 + 1 = 87381. The index
  // is the level number of the largest picture.
  const int totals[] = {1, 5, 21, 85, 341, 1365, 5461, 21845, 87381};
  for (int n = 0; n <= 8; ++n) EXPECT_EQ(MipChainPixels(n), totals[n]);

  Image one(1, 1, Argb32);
  std::unique_ptr<Texture> tiny(Texture::TextureFromImage(&one, "1", 0, 2));
  EXPECT_EQ(tiny->mipLevels, 0);
  EXPECT_EQ(tiny->pixelCount, 1);
}

TEST(Texture, MipLevelsAverageLevelZeroBlocksNotTheLevelAbove) {
  // Four 2x2 blocks of 4x4 summing to 3, 3, 3 and 7: level 1 is 0, 0, 0, 1
  // (truncated), so a cascade would give level 2 = 0; the block of all
  // sixteen pixels sums to 16: level 2 = 1.
  std::unique_ptr<Image> image(ArgbImage(4, 4, [](int x, int y) {
    if ((x == 0 || x == 2) && (y == 0 || y == 2)) return 3;
    if (x == 3 && y == 3) return 4;
    return 0;
  }));
  std::unique_ptr<Texture> t(Texture::TextureFromImage(image.get(), "c", 0, 2));
  ASSERT_EQ(t->pixelCount, 21);
  // Levels follow each other without gaps: level 0 takes 16 pixels and level 1 takes 4, so level 2
  // starts at pixel 20. Each pixel has 4 bytes.
  const uint8_t* level1 = t->pixels + 16 * 4;
  EXPECT_EQ(level1[0], 0);
  EXPECT_EQ(level1[3 * 4], 1);
  const uint8_t* level2 = t->pixels + 20 * 4;
  EXPECT_EQ(level2[0], 1);
}

TEST(Texture, PaletteMipsTakeTheNearestEntryAndTheLowerIndexOnTies) {
  Image image(2, 2, Indexed8);
  std::memset(image.palette, 0, 768);
  const uint8_t entries[][4] = {{9, 0, 0, 0}, {10, 8, 0, 0}, {7, 2, 0, 0}, {3, 6, 0, 0}};
  // Each row is a palette index followed by its three colour values. All other entries stay black,
  // at squared distance 16 from the mean, so only entries 3 and 7 compete.
  for (const auto& e : entries) {
    image.palette[e[0] * 3] = e[1];
    image.palette[e[0] * 3 + 1] = e[2];
    image.palette[e[0] * 3 + 2] = e[3];
  }
  // Two pixels of (0, 0, 0) and two of (8, 0, 0): mean (4, 0, 0), distance 4
  // from both entry 3 (6, 0, 0) and entry 7 (2, 0, 0).
  const uint8_t indices[4] = {9, 10, 10, 0};
  std::memcpy(image.pixels, indices, 4);
  std::unique_ptr<Texture> t(Texture::TextureFromImage(&image, "p", 0, 2));
  ASSERT_EQ(t->pixelCount, 5);
  EXPECT_EQ(t->format, Indexed8);
  // Level 0 keeps its indices as they are. Entries 9 and 0 are both black, yet 9 must not be
  // turned into the lower one.
  EXPECT_EQ(std::memcmp(t->pixels, indices, 4), 0);
  EXPECT_EQ(t->pixels[4], 3);
}

// Every level of a chain against the rule itself: each pixel the truncated
// mean of the level-0 block it covers (for a palette, the nearest entry to
// that mean, the lower index on a tie), on noisy pictures of every side.
TEST(Texture, EveryMipPixelIsTheMeanOfItsLevelZeroBlock) {
  struct Case {
    int side;
    int format;
  };
  const Case cases[] = {{1, Argb32},   {2, Argb32},   {8, Argb32},    {256, Argb32}, {2, Rgb24},
                        {64, Rgb24},   {256, Rgb24},  {1, Indexed8},  {4, Indexed8}, {32, Indexed8},
                        {256, Indexed8}};
  for (const Case& c : cases) {
    Image image(c.side, c.side, c.format);
    // A fixed seed for each side gives the same picture in every run, so a failure can be
    // repeated.
    uint32_t seed = 12345u + uint32_t(c.side);
    auto next = [&seed] {
      // A linear congruential generator. The byte is taken from bits 16 to 23 because the low bits
      // of such a generator repeat after very few steps.
      seed = seed * 1103515245u + 12345u;
      return uint8_t(seed >> 16);
    };
    const int bytes = c.side * c.side * image.bytesPerPixel;
    // Smooth areas and noise, so that some means repeat and some do not.
    for (int i = 0; i < bytes; ++i) image.pixels[i] = (i / 97) % 2 ? uint8_t(i / 300) : next();
    // Clearing the low three bits leaves 32 possible values for a channel, which makes equal
    // distances, and so the tie rule, come up often.
    if (image.palette)
      for (int i = 0; i < 768; ++i) image.palette[i] = next() & 0xF8;  // many ties
    std::unique_ptr<Texture> t(Texture::TextureFromImage(&image, "n", 0, 2));
    const int s = c.side;
    // Counts how often the side can be halved down to 1: 256 gives 8, and 1 gives 0.
    int levels = 0;
    while ((1 << (levels + 1)) <= s) ++levels;
    ASSERT_EQ(t->pixelCount, MipChainPixels(levels)) << s;
    ASSERT_EQ(t->format, c.format);
    // Palette pictures are averaged as colours, not as indices, so three channels are summed
    // although a pixel takes one byte.
    const int channels = c.format == Indexed8 ? 3 : image.bytesPerPixel;
    // Runs on through all levels and is not reset for each one, because the chain is one
    // continuous array.
    size_t at = 0;
    // Mismatches are counted and reported once for each case; an expectation inside the loops
    // could print tens of thousands of lines.
    int mismatches = 0;
    for (int k = 0; k <= levels; ++k) {
      // Level 3 of a side of 256, for example, has side 32, and each of its pixels covers an 8x8
      // block of level 0.
      const int side = s >> k, block = 1 << k;
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x, ++at) {
          // 32 bits are enough: the largest block has 65536 pixels, and 65536 * 255 is about 16.7
          // million.
          uint32_t sum[4] = {0, 0, 0, 0};
          for (int by = 0; by < block; ++by)
            for (int bx = 0; bx < block; ++bx) {
              const size_t p = size_t(y * block + by) * s + size_t(x * block + bx);
              for (int ch = 0; ch < channels; ++ch)
                sum[ch] += image.palette ? image.palette[3 * image.pixels[p] + ch] : image.pixels[channels * p + ch];
            }
          if (!image.palette) {
            // A block at level k holds 4 to the power k pixels, so the shift by 2 * k divides by
            // that number and drops the remainder.
            for (int ch = 0; ch < channels; ++ch)
              if (t->pixels[channels * at + ch] != uint8_t(sum[ch] >> (2 * k))) ++mismatches;
            continue;
          }
          // The nearest-entry search must not be applied here: if two entries hold the same
          // colour, it would return the lower index and not the one in the picture.
          if (k == 0) {  // level 0 is the picture itself
            if (t->pixels[at] != image.pixels[at]) ++mismatches;
            continue;
          }
          int best = 0, bestDistance = 0x7FFFFFFF;
          for (int e = 0; e < 256; ++e) {
            int d = 0;
            for (int ch = 0; ch < 3; ++ch) {
              const int diff = image.palette[3 * e + ch] - int(sum[ch] >> (2 * k));
              d += diff * diff;
            }
            // The strict comparison keeps the first of several equally near entries, which is the
            // one with the lowest index.
            if (d < bestDistance) {
              bestDistance = d;
              best = e;
            }
          }
          if (t->pixels[at] != best) ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0) << "side " << s << ", format " << c.format;
  }
}

TEST(Texture, UploadConvertsToThePreferredFormat) {
  FakeDevice device;
  FakeManager manager;
  Image image(2, 2, Argb32);
  std::unique_ptr<Texture> t(Texture::TextureFromImage(&image, "u", 0, 0));
  EXPECT_FALSE(t->Upload(nullptr));
  EXPECT_FALSE(t->Upload(&device));  // no texture manager
  device.textureManager = &manager;
  EXPECT_TRUE(t->Upload(&device));
  EXPECT_EQ(manager.uploadedFormat, Rgb565);
  // The manager's Upload still reports success, but the check that follows does not, and that
  // alone must make the result false.
  manager.uploadedResult = 0;
  EXPECT_FALSE(t->Upload(&device));
  manager.uploadedResult = 1;
  manager.uploadResult = 0;
  EXPECT_FALSE(t->Upload(&device));
}

TEST(TextureList, FindAddToArrayAndClear) {
  TextureList list;
  // An empty list gives a null pointer, not an array that holds only the terminator.
  EXPECT_EQ(list.ToArray(), nullptr);
  Image image(2, 2, Argb32);
  std::unique_ptr<Texture> a(Texture::TextureFromImage(&image, "a", 0, 0));
  std::unique_ptr<Texture> b(Texture::TextureFromImage(&image, "b", 0, 0));
  std::unique_ptr<Texture> another(Texture::TextureFromImage(&image, "a", 0, 0));
  EXPECT_EQ(list.Add(a.get()), a.get());
  EXPECT_EQ(list.Add(b.get()), b.get());
  EXPECT_EQ(list.Add(another.get()), a.get());  // same name: the listed one
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.Find("a"), a.get());
  EXPECT_EQ(list.Find("A"), nullptr);
  Texture** array = list.ToArray();
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array[0], b.get());  // newest first
  EXPECT_EQ(array[1], a.get());
  EXPECT_EQ(array[2], nullptr);
  // The array belongs to the caller; the textures it points to do not go with it.
  delete[] array;

  FakeDevice device;
  FakeManager manager;
  device.textureManager = &manager;
  // A null device is accepted and uploads nothing, as the count of 2 after both calls shows.
  list.UploadAll(nullptr);
  list.UploadAll(&device);
  EXPECT_EQ(manager.uploads, 2);
  // Clear must not delete the textures, because the unique pointers above still own them.
  list.Clear();
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.Find("a"), nullptr);
}

TEST(TextureList, LoadsAFileOnceAndKeepsOrChoosesTheFormat) {
  const std::string rgb = WriteTgaPicture("rgb.tga", 300, 100, 24);
  const std::string argb = WriteTgaPicture("argb.tga", 16, 16, 32);
  TextureList list;
  Texture* mipmapped = list.LoadAsMipmapped(rgb.c_str());
  ASSERT_NE(mipmapped, nullptr);
  EXPECT_EQ(list.LoadAsMipmapped(rgb.c_str()), mipmapped);
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(mipmapped->format, Rgb565);  // 24 bits become 565
  EXPECT_EQ(mipmapped->flags, 3);
  EXPECT_EQ(mipmapped->width, 256);
  EXPECT_EQ(mipmapped->pixelCount, 87381);
  Texture* alpha = list.LoadAsMipmapped(argb.c_str());
  EXPECT_EQ(alpha->format, Argb32);  // kept
  // A side of 16 gives 256 + 64 + 16 + 4 + 1 pixels.
  EXPECT_EQ(alpha->pixelCount, 341);
  Texture* plain = list.Load(argb.c_str(), 0);
  // The name alone decides, so the format and flags asked for are not looked at when the file is
  // already listed, and the mipmapped texture comes back.
  EXPECT_EQ(plain, alpha);  // found by name
  // The list forgets its textures without freeing them. That is why the next load makes a new one,
  // and why mipmapped and alpha are deleted by hand at the end.
  list.Clear();
  Texture* loaded = list.Load(rgb.c_str(), 1);
  EXPECT_EQ(loaded->format, Rgb24);
  EXPECT_EQ(loaded->flags, 1);
  EXPECT_EQ(loaded->pixelCount, 256 * 256);
  // Only the textures are deleted, not the list nodes, so reading next afterwards is valid.
  for (TextureListNode* n = list.head; n; n = n->next) delete n->texture;
  delete mipmapped;
  delete alpha;
}

TEST(TextureDeathTest, AMissingFileEndsTheProgram) {
  const std::string missing = FixtureDir() + "/missing.tga";
  // The statement runs in a child process, so the exit ends that process and not the test run.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        Texture t(missing.c_str(), 0, 0);
      },
      testing::ExitedWithCode(1), "VXEN: File \"" + missing + "\" not found\\.");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        TextureList list;
        list.LoadAsMipmapped(missing.c_str());
      },
      testing::ExitedWithCode(1), "VXEN: File \"" + missing + "\" not found\\.");
}

namespace {
void ExpectSameTexture(const Texture& a, const Texture& b, const char* what) {
  EXPECT_EQ(a.error, b.error) << what;
  EXPECT_EQ(a.valid, b.valid) << what;
  EXPECT_EQ(a.width, b.width) << what;
  EXPECT_EQ(a.height, b.height) << what;
  EXPECT_EQ(a.pixelCount, b.pixelCount) << what;
  EXPECT_EQ(a.bytesPerPixel, b.bytesPerPixel) << what;
  EXPECT_EQ(a.bytesPerRow, b.bytesPerRow) << what;
  EXPECT_EQ(a.format, b.format) << what;
  EXPECT_EQ(a.mipLevels, b.mipLevels) << what;
  EXPECT_EQ(a.flags, b.flags) << what;
  EXPECT_EQ(a.reserved, 0) << what;
  EXPECT_EQ(b.reserved, 0) << what;
  EXPECT_STREQ(a.name.Get(), b.name.Get()) << what;
  // Both pointers must be null or both set before the contents are compared. A failed assertion
  // leaves this helper only, and the calling test goes on.
  ASSERT_EQ(a.pixels != nullptr, b.pixels != nullptr) << what;
  ASSERT_EQ(a.palette != nullptr, b.palette != nullptr) << what;
  if (a.pixels)
    EXPECT_EQ(std::memcmp(a.pixels, b.pixels, size_t(a.pixelCount) * size_t(a.bytesPerPixel)), 0) << what;
  if (a.palette) EXPECT_EQ(std::memcmp(a.palette, b.palette, 768), 0) << what;
}
}  // namespace

TEST(TextureFileCache, CopiesAreWhatTheFileMakes) {
  // Pictures of the demo data as the race makes them: a palette picture, a
  // mip-mapped one, a dithered one, and the same file in two formats.
  SetDataFolder(KR_BIN_DIR);
  struct Case {
    const char* path;
    int format, flags, dither;
  };
  const Case cases[] = {{"vk.dat/sky/sky2.jpg", Indexed8, kTextureDeviceBit, 0},
                        {"vk.dat/flare/01.tga", Rgb565, kTextureDeviceBit | kTextureMipmaps, 0},
                        {"vk.dat/overlay/speedoBR.tga", Argb4444, kTextureDeviceBit, 1},
                        {"vk.dat/overlay/speedoBR.tga", Argb4444, kTextureDeviceBit, 0},
                        {"vk.dat/flare/01.tga", Argb4444, kTextureDeviceBit, 0}};
  TextureFileCache cache;
  // In the first round the cache has to make each texture; in the second it already holds them.
  // Both rounds must match a texture read directly from the file.
  for (int round = 0; round < 2; ++round)
    for (const Case& c : cases) {
      // The dither setting is global, so it must be the same for the fresh and the cached texture.
      // It is put back before the comparison so that it does not affect anything later.
      SetDitherFlag(c.dither);
      Texture fresh(c.path, c.format, c.flags);
      Texture* made = cache.Make(c.path, c.format, c.flags);
      SetDitherFlag(0);
      ExpectSameTexture(fresh, *made, c.path);
      // The caller owns what Make returns. Deleting it must leave the cache's own data intact,
      // which the second round relies on.
      delete made;
    }
  EXPECT_EQ(cache.Count(), 5);  // one a file, format, flags and dither, kept from the first round
  cache.Clear();
  EXPECT_EQ(cache.Count(), 0);
  SetDataFolder(std::string());
}
