// Mapping pictures onto the fixed palette: a Morton-ordered palette, a
// binary search for the nearest key and a look at the few entries around it.
#include <cstdlib>
#include <cstring>

#include "media/image.h"
#include "media/quantise.h"

uint32_t gAlphaRandomSeed = 1;

int NextAlphaRandom() {
  gAlphaRandomSeed = gAlphaRandomSeed * 214013u + 2531011u;
  return int((gAlphaRandomSeed >> 16) & 0x7FFF);
}

namespace {

struct SpreadTable {
  uint32_t v[256];
  SpreadTable() {
    for (int i = 0; i < 256; ++i) {
      uint32_t s = 0;
      for (int k = 0; k < 8; ++k)
        if (i & (1 << k)) s |= 1u << (3 * k);
      v[i] = s;
    }
  }
};

inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

uint32_t MortonColourKey(int r, int g, int b) {
  static const SpreadTable spread;
  return spread.v[g & 255] << 2 | spread.v[r & 255] << 1 | spread.v[b & 255];
}

void MapLevelToPalette(int width, int height, const uint8_t* argb, uint8_t* out, const uint8_t* palette, int window,
                       int dither) {
  uint32_t keys[256];
  uint8_t index[256];
  for (int i = 0; i < 256; ++i) {
    keys[i] = MortonColourKey(palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]);
    index[i] = uint8_t(i);
  }
  // Exactly 256 passes; a pair is exchanged whenever the later key is not
  // greater, which settles the order of equal keys.
  for (int pass = 0; pass < 256; ++pass)
    for (int j = 0; j < 255; ++j)
      if (keys[j + 1] <= keys[j]) {
        uint32_t k = keys[j];
        keys[j] = keys[j + 1];
        keys[j + 1] = k;
        uint8_t x = index[j];
        index[j] = index[j + 1];
        index[j + 1] = x;
      }

  for (int y = 0; y < height; ++y) {
    int eR = 0, eG = 0, eB = 0;
    for (int x = 0; x < width; ++x, argb += 4, ++out) {
      int r = argb[2] - eR, g = argb[1] - eG, b = argb[0] - eB;
      if ((NextAlphaRandom() & 0xFF) > argb[3]) {
        *out = 255;
        continue;
      }
      uint32_t want = MortonColourKey(Clamp(r, 0, 255), Clamp(g, 0, 255), Clamp(b, 0, 255));
      // Binary search for the wanted key. An exact hit is the position
      // itself; otherwise the search ends where lo has closed in.
      int lo = 0, hi = 255, pos = -1;
      while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (keys[mid] == want) {
          pos = mid;
          break;
        }
        if (mid == lo || mid == hi) break;
        if (keys[mid] > want)
          hi = mid - 1;
        else
          lo = mid + 1;
      }
      if (pos < 0) pos = lo;
      int first = pos - window < 0 ? 0 : pos - window;
      int last = pos + window < 255 ? pos + window : 255;
      int best = index[first];
      int bestDist = 0x7FFFFFFF;
      for (int c = first; c < last; ++c) {
        const uint8_t* p = palette + index[c] * 3;
        int dist = 2 * std::abs(p[0] - r) + 2 * std::abs(p[1] - g) + std::abs(p[2] - b);
        if (dist < bestDist) {
          bestDist = dist;
          best = index[c];
          if (dist == 0) break;
        }
      }
      *out = uint8_t(best);
      if (dither) {
        const uint8_t* p = palette + best * 3;
        eR = Clamp(p[0] - r, -128, 128);
        eG = Clamp(p[1] - g, -128, 128);
        eB = Clamp(p[2] - b, -128, 128);
      }
    }
  }
}

void MapToFixedPalette(Image* image, const uint8_t* palette, int dither) {
  if (!image || !palette) return;
  if (image->format != Argb32) {
    image->Convert(Argb32);
    if (image->error || image->format != Argb32) return;
  }
  size_t total = image->pixelCount > 0 ? size_t(image->pixelCount) : 0;
  uint8_t* indices = static_cast<uint8_t*>(std::calloc(total ? total : 1, 1));
  uint8_t* copy = static_cast<uint8_t*>(std::malloc(768));
  if (!indices || !copy) {
    std::free(indices);
    std::free(copy);
    image->error = 302;
    return;
  }
  std::memcpy(copy, palette, 768);
  // Level by level down the mip chain; a level that the remaining pixels do
  // not fill is not mapped (its indices stay 0).
  int w = image->width, h = image->height;
  size_t remaining = total;
  const uint8_t* src = image->pixels;
  uint8_t* dst = indices;
  while (w > 0 && h > 0 && remaining > 0) {
    size_t level = size_t(w) * size_t(h);
    if (level > remaining) break;
    MapLevelToPalette(w, h, src, dst, palette, 2, dither);
    src += level * 4;
    dst += level;
    remaining -= level;
    if (w == 1 || h == 1) break;
    w /= 2;
    h /= 2;
  }
  std::free(image->pixels);
  std::free(image->palette);
  image->pixels = indices;
  image->palette = copy;
  image->bytesPerPixel = 1;
  image->bytesPerRow = image->width;
  image->format = FixedPalette8;
}
