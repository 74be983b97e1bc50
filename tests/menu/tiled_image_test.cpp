// Tiled images: cutting into tiles of at most 256 x 256, the limit of 32
// tiles, the pictures that are not split, and drawing with corners and seams.
#include "menu/tiled_image.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/material.h"
#include "engine/texture.h"
#include "menu/menu_helpers.h"
#include "tests/menu/menu_fixtures.h"
#include "tests/support/recording_device.h"

namespace {

// Gives the four corners the same values, for tests where interpolation must have no effect.
TiledImageCorners EqualCorners(float depth = 5, float alpha = 1, float grey = 1) {
  TiledImageCorners k;
  for (int i = 0; i < 4; ++i) {
    k.depth[i] = depth;
    k.alpha[i] = alpha;
    k.colour[i][0] = k.colour[i][1] = k.colour[i][2] = grey;
  }
  return k;
}

struct Rect {
  float l, t, r, b;
};

// Vertices run clockwise from the top-left, so 0 and 2 are opposite corners and describe the whole
// quad as long as it is parallel to the axes.
Rect QuadRect(const DeviceCall& polygon) {
  const auto& v = polygon.vertices;
  return {v[0].position.x, v[0].position.y, v[2].position.x, v[2].position.y};
}

}  // namespace

TEST(TiledImage, A640By480PictureGivesSixTiles) {
  auto picture = menutest::TestPicture(640, 480);
  TiledImage image(picture.get());
  ASSERT_EQ(image.invalid, 0);
  EXPECT_FLOAT_EQ(image.right, 640);
  EXPECT_FLOAT_EQ(image.bottom, 480);
  // A picture that is split holds no texture of its own; the pixels belong to the tiles.
  EXPECT_EQ(image.texture, nullptr);
  // Tiles go row by row. The last column is 640 - 512 = 128 wide and the last row 480 - 256 = 224
  // high. Edges are in pixels of the whole picture, not relative to the tile.
  const Rect expected[6] = {{0, 0, 256, 256},   {256, 0, 512, 256},   {512, 0, 640, 256},
                            {0, 256, 256, 480}, {256, 256, 512, 480}, {512, 256, 640, 480}};
  for (int i = 0; i < kMaxTiles; ++i) {
    // Unused slots stay null, and the number of tiles can be told from that.
    if (i >= 6) {
      EXPECT_EQ(image.tiles[i], nullptr) << i;
      continue;
    }
    const TiledImage* tile = image.tiles[i];
    ASSERT_NE(tile, nullptr) << i;
    EXPECT_EQ(tile->invalid, 0);
    EXPECT_FLOAT_EQ(tile->left, expected[i].l) << i;
    EXPECT_FLOAT_EQ(tile->top, expected[i].t) << i;
    EXPECT_FLOAT_EQ(tile->right, expected[i].r) << i;
    EXPECT_FLOAT_EQ(tile->bottom, expected[i].b) << i;
    ASSERT_NE(tile->texture, nullptr);
    EXPECT_EQ(tile->texture->width, i == 5 ? 128 : 256);  // 128 x 224 fits a 128 square
    EXPECT_EQ(tile->texture->format, Rgb565);
    EXPECT_STREQ(tile->texture->name.Get(), "whatever");
    EXPECT_EQ(tile->material->srcBlend, 1);
    EXPECT_EQ(tile->material->dstBlend, 0);
    EXPECT_EQ(tile->material->texture, tile->texture);
  }
}

TEST(TiledImage, A257By10PictureGivesTwoTiles) {
  // One pixel over the limit in one direction is enough to split. The second tile is the remaining
  // single column, and the height of 10 is kept as it is.
  auto picture = menutest::TestPicture(257, 10);
  TiledImage image(picture.get());
  ASSERT_EQ(image.invalid, 0);
  ASSERT_NE(image.tiles[0], nullptr);
  ASSERT_NE(image.tiles[1], nullptr);
  EXPECT_EQ(image.tiles[2], nullptr);
  EXPECT_FLOAT_EQ(image.tiles[0]->right, 256);
  EXPECT_FLOAT_EQ(image.tiles[0]->bottom, 10);
  EXPECT_FLOAT_EQ(image.tiles[1]->left, 256);
  EXPECT_FLOAT_EQ(image.tiles[1]->right, 257);
}

TEST(TiledImage, AtMostThirtyTwoTilesMoreIsRefused) {
  struct Row {
    // The count is the columns times the rows, both rounded up: 2048 x 1024 gives 8 x 4 = 32,
    // while one more pixel of width gives 9 x 4 = 36. A long strip meets the same limit, 8193 /
    // 256 rounding up to 33.
    int w, h, tiles;
  } rows[] = {{2048, 1024, 32}, {1024, 2048, 32}, {2049, 1024, 0}, {1024, 2049, 0}, {8192, 8, 32}, {8193, 8, 0}};
  for (const Row& r : rows) {
    auto picture = menutest::TestPicture(r.w, r.h);
    // The capture spans just the constructor, because a refusal is reported on standard output,
    // and it is ended before the checks print anything.
    testing::internal::CaptureStdout();
    TiledImage image(picture.get());
    const std::string log = testing::internal::GetCapturedStdout();
    int count = 0;
    // A refused picture gets no tiles at all, rather than the first 32.
    for (const TiledImage* t : image.tiles) count += t ? 1 : 0;
    EXPECT_EQ(count, r.tiles) << r.w << " x " << r.h;
    EXPECT_EQ(image.invalid, r.tiles ? 0 : 1);
    EXPECT_EQ(log.empty(), r.tiles != 0) << log;
  }
}

TEST(TiledImage, PictureThatIsNotSplitDrawsNothing) {
  // Exactly 256 in both directions still fits one texture, so the image keeps it itself and makes
  // no tiles.
  auto picture = menutest::TestPicture(256, 256);
  TiledImage image(picture.get());
  EXPECT_EQ(image.invalid, 0);
  ASSERT_NE(image.texture, nullptr);
  EXPECT_FLOAT_EQ(image.right, 0);
  RecordingDevice device;
  // Draw works from the tiles, so a valid image without them records no calls. Its edges stay at 0
  // for the same reason, yet Upload still succeeds with its own texture.
  image.Draw(&device, ScreenRect{0, 0, 640, 480}, EqualCorners());
  EXPECT_TRUE(device.calls.empty());
  EXPECT_EQ(image.Upload(&device), 1);
}

TEST(TiledImage, TilesMeetWithoutGapsAtThePicturesSize) {
  auto picture = menutest::TestPicture(640, 480);
  TiledImage image(picture.get());
  RecordingDevice device;
  // The screen rectangle equals the picture's size, so the expected edges are the tile edges in
  // pixels. Neighbours must get exactly the same coordinate, or a line of background would show
  // between them.
  image.Draw(&device, ScreenRect{0, 0, 640, 480}, EqualCorners(5, 0.5f, 0.8f));
  auto polygons = device.All("DrawPolygon");
  ASSERT_EQ(polygons.size(), 6u);
  const Rect expected[6] = {{0, 0, 256, 256},   {256, 0, 512, 256},   {512, 0, 640, 256},
                            {0, 256, 256, 480}, {256, 256, 512, 480}, {512, 256, 640, 480}};
  for (int i = 0; i < 6; ++i) {
    Rect r = QuadRect(*polygons[i]);
    EXPECT_FLOAT_EQ(r.l, expected[i].l) << i;
    EXPECT_FLOAT_EQ(r.t, expected[i].t) << i;
    EXPECT_FLOAT_EQ(r.r, expected[i].r) << i;
    EXPECT_FLOAT_EQ(r.b, expected[i].b) << i;
    const auto& v = polygons[i]->vertices;
    // Each tile shows its full texture, so the coordinates run from 0 to 1 even for the narrower
    // tiles at the right and bottom.
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int c = 0; c < 4; ++c) {
      EXPECT_FLOAT_EQ(v[c].uv0.x, uv[c][0]);
      EXPECT_FLOAT_EQ(v[c].uv0.y, uv[c][1]);
      EXPECT_FLOAT_EQ(v[c].position.z, 5);
      EXPECT_FLOAT_EQ(v[c].alpha, 0.5f);
      EXPECT_FLOAT_EQ(v[c].g, 0.8f);
    }
  }
  EXPECT_EQ(device.Ops().front(), "SetMaterial");
  // Draw sets materials but no render states, so the caller's states stay in force.
  EXPECT_EQ(device.Count("SetState"), 0);
}

TEST(TiledImage, SeamsMoveTheSharedInnerEdgesTogether) {
  auto picture = menutest::TestPicture(640, 480);
  TiledImage image(picture.get());
  // An inner edge is shifted by the same amount in the tiles on both sides of it: 256 + 10 = 266
  // ends one tile and begins the next, and 256 - 4 = 252 does so vertically. Shifting the outer
  // edges as well would uncover part of the screen rectangle.
  image.seamX = 10;
  image.seamY = -4;
  RecordingDevice device;
  image.Draw(&device, ScreenRect{0, 0, 640, 480}, EqualCorners());
  auto polygons = device.All("DrawPolygon");
  ASSERT_EQ(polygons.size(), 6u);
  // Inner edges at x 256 (0.4) and 512 (0.8) and y 256: moved; the border stays.
  const Rect expected[6] = {{0, 0, 266, 252},   {266, 0, 522, 252},   {522, 0, 640, 252},
                            {0, 252, 266, 480}, {266, 252, 522, 480}, {522, 252, 640, 480}};
  for (int i = 0; i < 6; ++i) {
    Rect r = QuadRect(*polygons[i]);
    EXPECT_FLOAT_EQ(r.l, expected[i].l) << i;
    EXPECT_FLOAT_EQ(r.t, expected[i].t) << i;
    EXPECT_FLOAT_EQ(r.r, expected[i].r) << i;
    EXPECT_FLOAT_EQ(r.b, expected[i].b) << i;
  }
}

TEST(TiledImage, CornerValuesAreInterpolatedOverTheTiles) {
  auto picture = menutest::TestPicture(640, 480);
  TiledImage image(picture.get());
  TiledImageCorners k;
  // The corners are given row by row, while the vertices of a quad go clockwise, so indices 2 and
  // 3 stand for different corners in the two.
  const float depth[4] = {0, 10, 20, 30};  // top-left, top-right, bottom-left, bottom-right
  for (int i = 0; i < 4; ++i) {
    k.depth[i] = depth[i];
    k.alpha[i] = depth[i] / 30;
    k.colour[i][0] = depth[i] / 30;
    // Green runs against red, which would reveal a channel that is filled from another one.
    k.colour[i][1] = 1 - depth[i] / 30;
    k.colour[i][2] = 0.5f;
  }
  RecordingDevice device;
  image.Draw(&device, ScreenRect{-10, -10, 650, 490}, k);
  auto polygons = device.All("DrawPolygon");
  ASSERT_EQ(polygons.size(), 6u);
  // Bilinear: along the top and bottom edges first, then between them. At (0.8, 256 / 480) the top
  // gives 8 and the bottom 28, so the depth is 8 + 20 x 0.533 = 18.67.
  auto value = [&](float fx, float fy) {
    const float top = depth[0] + (depth[1] - depth[0]) * fx, bottom = depth[2] + (depth[3] - depth[2]) * fx;
    return top + (bottom - top) * fy;
  };
  // The middle tile of the top row: clockwise from its top-left.
  const auto& v = polygons[1]->vertices;
  // Fractions of the whole picture, 256 / 640 = 0.4 and 512 / 640 = 0.8. Taking them within the
  // tile would repeat the full gradient in each tile.
  const float fx[4] = {0.4f, 0.8f, 0.8f, 0.4f}, fy[4] = {0, 0, 256 / 480.f, 256 / 480.f};
  for (int c = 0; c < 4; ++c) {
    EXPECT_NEAR(v[c].position.z, value(fx[c], fy[c]), 1e-4) << c;
    EXPECT_NEAR(v[c].alpha, value(fx[c], fy[c]) / 30, 1e-5);
    EXPECT_NEAR(v[c].r, value(fx[c], fy[c]) / 30, 1e-5);
    EXPECT_NEAR(v[c].g, 1 - value(fx[c], fy[c]) / 30, 1e-5);
  }
  // The screen rectangle scales the tiles: 660 / 640 and 500 / 480.
  Rect r = QuadRect(*polygons[1]);
  // The tile's left edge lands at -10 + 256 x 1.03125 = 254, and its bottom edge at about 256.67.
  EXPECT_NEAR(r.l, -10 + 256 * 660 / 640.f, 1e-3);
  EXPECT_NEAR(r.b, -10 + 256 * 500 / 480.f, 1e-3);
  // The whole picture's outer corners carry the caller's corners.
  EXPECT_FLOAT_EQ(polygons[0]->vertices[0].position.z, 0);
  EXPECT_FLOAT_EQ(polygons[2]->vertices[1].position.z, 10);
  EXPECT_FLOAT_EQ(polygons[5]->vertices[2].position.z, 30);
  EXPECT_FLOAT_EQ(polygons[3]->vertices[3].position.z, 20);
  EXPECT_FLOAT_EQ(polygons[5]->vertices[2].position.x, 650);
}

TEST(TiledImage, MaterialUploadAndRelease) {
  auto picture = menutest::TestPicture(640, 480);
  TiledImage image(picture.get());
  // The blend settings go to the tiles' materials, since those are what Draw uses. A null image is
  // ignored.
  ApplyOverlayMaterial(&image);
  ApplyOverlayMaterial(nullptr);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(image.tiles[i]->material->srcBlend, 2);
    EXPECT_EQ(image.tiles[i]->material->dstBlend, 6);
    EXPECT_EQ(image.tiles[i]->material->shadeMode, 2);
    EXPECT_EQ(image.tiles[i]->material->transparency, 0);
  }
  RecordingDevice device;
  EXPECT_EQ(image.Upload(&device), 1);
  // One upload per tile, and Release gives back the same six.
  EXPECT_EQ(device.textures.UploadedCount(), 6u);
  image.Release(&device);
  EXPECT_EQ(device.textures.UploadedCount(), 0u);
  // Makes the device refuse uploads, which the image has to pass on as 0.
  device.textures.uploadResult = 0;
  EXPECT_EQ(image.Upload(&device), 0);
  image.Release(nullptr);
}

TEST(TiledImage, UnreadablePictureIsInvalidAndInert) {
  TiledImage image("zd.dat/bg/not_there.jpg");
  EXPECT_EQ(image.invalid, 1);
  RecordingDevice device;
  EXPECT_EQ(image.Upload(&device), 0);
  image.Draw(&device, ScreenRect{0, 0, 640, 480}, EqualCorners());
  EXPECT_TRUE(device.calls.empty());
  // The cast selects the constructor that takes a picture; a bare nullptr would fit the path as
  // well.
  TiledImage none(static_cast<Image*>(nullptr));
  EXPECT_EQ(none.invalid, 1);
  // A picture without pixels is treated like an absent one.
  Image empty(0, 0, Rgb24);
  TiledImage zero(&empty);
  EXPECT_EQ(zero.invalid, 1);
}
