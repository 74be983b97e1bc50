/*
 * Scales a picture to a new size. One-byte formats take the nearest source pixel at or before each
 * position; the others are blended from four neighbours as 32-bit pixels and then converted back.
 * The blend uses two lookup tables filled during static initialisation.
 */
#include "media/image_resize.h"

#include <cstdlib>
#include <cstring>

#include "media/codec_support.h"
#include "media/image.h"

// Indexed by corner (top left, top right, bottom left, bottom right), then vertical and horizontal
// sixteenths.
int gResizeWeights[4][16][16];
uint8_t gMultiplyTable[256][256];

namespace {

struct ResizeTables {
  ResizeTables() {
    for (int a = 0; a < 16; ++a)
      for (int i = 0; i < 16; ++i) {
        double v = a / 16.0, h = i / 16.0;
        // Truncation keeps the four weights' sum at 255 or less, so a blended byte can't overflow.
        // At a = i = 0 they are 255, 0, 0, 0; at 8, 8 each is 63.
        gResizeWeights[0][a][i] = int((1 - v) * (1 - h) * 255.5);
        gResizeWeights[1][a][i] = int((1 - v) * h * 255.5);
        gResizeWeights[2][a][i] = int(v * (1 - h) * 255.5);
        gResizeWeights[3][a][i] = int(v * h * 255.5);
      }
    for (int k = 0; k < 256; ++k)
      for (int v = 0; v < 256; ++v) gMultiplyTable[k][v] = uint8_t(k * v / 256);
  }
};
// Global constructors in other source files may run before this one and would then find the tables
// still zero.
const ResizeTables gBuildResizeTables;

}  // namespace

void BlendArgb32(const uint8_t* p00, const uint8_t* p01, const uint8_t* p10, const uint8_t* p11, int a, int i,
                 uint8_t* out) {
  const uint8_t* m0 = gMultiplyTable[gResizeWeights[0][a][i]];
  const uint8_t* m1 = gMultiplyTable[gResizeWeights[1][a][i]];
  const uint8_t* m2 = gMultiplyTable[gResizeWeights[2][a][i]];
  const uint8_t* m3 = gMultiplyTable[gResizeWeights[3][a][i]];
  for (int c = 0; c < 4; ++c) out[c] = uint8_t(m0[p00[c]] + m1[p01[c]] + m2[p10[c]] + m3[p11[c]]);
}

void Image::Resize(int newWidth, int newHeight) {
  if (!valid || error) return;
  if (newWidth <= 0 || newHeight <= 0) {
    error = 301;
    return;
  }
  if (newWidth == width && newHeight == height) return;
  if (!pixels || width <= 0 || height <= 0 || !BytesPerPixel(format)) {
    error = 301;
    return;
  }
  const int oldFormat = format;
  // Steps are 16.16 fixed point. From 100 to 40 pixels the step is 2.5, so x = 3 falls at 7.5:
  // source pixel 7, fraction 8 sixteenths. Rounding the step down keeps the index inside the
  // source.
  const int64_t xStep = (int64_t(width) << 16) / newWidth;
  const int64_t yStep = (int64_t(height) << 16) / newHeight;

  // Palette indices can't be averaged, so pixels are copied whole and the palette stays valid.
  if (bytesPerPixel == 1) {
    size_t bytes = CheckedImageBytes(newWidth, newHeight, 1);
    uint8_t* out = bytes ? static_cast<uint8_t*>(std::malloc(bytes)) : nullptr;
    if (!out) {
      error = 302;
      return;
    }
    const int stride = bytesPerRow > 0 ? bytesPerRow : width;
    uint8_t* d = out;
    for (int y = 0; y < newHeight; ++y) {
      const uint8_t* row = pixels + size_t((y * yStep) >> 16) * size_t(stride);
      for (int x = 0; x < newWidth; ++x) *d++ = row[(x * xStep) >> 16];
    }
    std::free(pixels);
    pixels = out;
  } else {
    // Checked before the conversion, so a refused size leaves the format alone.
    size_t bytes = CheckedImageBytes(newWidth, newHeight, 4);
    if (!bytes) {
      error = 302;
      return;
    }
    if (format != Argb32) {
      Convert(Argb32);
      if (error || format != Argb32) return;
    }
    uint8_t* out = static_cast<uint8_t*>(std::malloc(bytes));
    if (!out) {
      error = 302;
      return;
    }
    const size_t stride = size_t(width) * 4;
    uint8_t* d = out;
    for (int y = 0; y < newHeight; ++y) {
      const int64_t fy = y * yStep;
      const int sy = int(fy >> 16), a = int(fy >> 12) & 15;
      const uint8_t* row0 = pixels + size_t(sy) * stride;
      // On the last row, as on the last column below, the edge pixel stands in for the missing
      // neighbour.
      const uint8_t* row1 = sy < height - 1 ? row0 + stride : row0;
      for (int x = 0; x < newWidth; ++x, d += 4) {
        const int64_t fx = x * xStep;
        const int sx = int(fx >> 16), i = int(fx >> 12) & 15;
        const int sx1 = sx < width - 1 ? sx + 1 : sx;
        BlendArgb32(row0 + sx * 4, row0 + sx1 * 4, row1 + sx * 4, row1 + sx1 * 4, a, i, d);
      }
    }
    std::free(pixels);
    pixels = out;
  }
  width = newWidth;
  height = newHeight;
  // Only the top level was scaled, so a mip chain ends here.
  pixelCount = newWidth * newHeight;
  bytesPerRow = newWidth * bytesPerPixel;
  // Must follow the size updates, because Convert works from pixelCount and width. If it runs out
  // of memory, the picture stays 32-bit at the new size.
  if (format != oldFormat) Convert(oldFormat);
}
