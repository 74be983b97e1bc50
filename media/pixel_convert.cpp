/*
 * Converts pixels with Argb32 as the hub: going between two other formats takes an expansion and
 * then a reduction. Pixels of 16 bits are read and written low byte first, whatever the machine's
 * byte order. Reducing drops low bits and expanding fills them with zeros, so a round trip through
 * a narrow format can darken a colour. The single-pixel functions run the same loops with a count
 * of 1, so they follow the same rules.
 */
#include "media/pixel_convert.h"

#include <cstring>

#include "media/image.h"

namespace {

inline void Put(uint8_t* d, int b, int g, int r, int a) {
  d[0] = uint8_t(b);
  d[1] = uint8_t(g);
  d[2] = uint8_t(r);
  d[3] = uint8_t(a);
}

inline int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Each colour carries a running error into the next pixel: the low four bits of the adjusted value
// minus 7, so -7 to 8 is added per step. For a steady 100 starting from no error, the values
// become 100, 97 and 91, and the stored nibbles 6, 6 and 5. Alpha is cut to four bits without
// dithering.
void DitherTo4444(const uint8_t* s, size_t count, int width, uint8_t* d) {
  int eR = 0, eG = 0, eB = 0;
  // A width of 0 or less counts as 1, which avoids a modulo by zero and restarts the error at
  // every pixel.
  size_t w = width > 0 ? size_t(width) : 1;
  for (size_t i = 0; i < count; ++i, s += 4, d += 2) {
    int r = Clamp255(s[2] + eR);
    int g = Clamp255(s[1] + eG);
    int b = Clamp255(s[0] + eB);
    eR += (r & 15) - 7;
    eG += (g & 15) - 7;
    eB += (b & 15) - 7;
    // One colour leaving -16..16 restarts all three.
    if (eR < -16 || eR > 16 || eG < -16 || eG > 16 || eB < -16 || eB > 16) eR = eG = eB = 0;
    // Tested after the pixel was adjusted, so the first pixel of a row still takes the error from
    // the row before but passes none on.
    if (i % w == 0) eR = eG = eB = 0;
    unsigned v = unsigned(s[3] >> 4) << 12 | unsigned(r >> 4) << 8 | unsigned(g >> 4) << 4 | unsigned(b >> 4);
    d[0] = uint8_t(v);
    d[1] = uint8_t(v >> 8);
  }
}

}  // namespace

bool ExpandToArgb32(const uint8_t* s, int format, const uint8_t* pal, size_t n, uint8_t* d) {
  switch (format) {
    case Indexed8:
    case FixedPalette8:
      for (size_t i = 0; i < n; ++i, d += 4) {
        int k = s[i];
        if (pal)
          Put(d, pal[k * 3 + 2], pal[k * 3 + 1], pal[k * 3], 255);
        else
          Put(d, k, k, k, 255);
      }
      return true;
    case Gray8:
      for (size_t i = 0; i < n; ++i, d += 4) Put(d, s[i], s[i], s[i], 255);
      return true;
    case Rgb332:
      for (size_t i = 0; i < n; ++i, d += 4) {
        int v = s[i];
        // 0xE3 gives red 7 << 5 = 224, green 0 and blue 3 << 6 = 192.
        Put(d, (v & 3) << 6, ((v >> 2) & 7) << 5, (v >> 5) << 5, 255);
      }
      return true;
    case Xrgb1555:
    case Argb1555:
      for (size_t i = 0; i < n; ++i, d += 4, s += 2) {
        int v = s[0] | s[1] << 8;
        // The || binds tighter than the ?:, so Xrgb1555 is opaque whatever its top bit holds.
        int a = format == Xrgb1555 || (v & 0x8000) ? 255 : 0;
        Put(d, (v & 31) << 3, ((v >> 5) & 31) << 3, ((v >> 10) & 31) << 3, a);
      }
      return true;
    case Rgb565:
      for (size_t i = 0; i < n; ++i, d += 4, s += 2) {
        int v = s[0] | s[1] << 8;
        // White, 0xFFFF, comes back as 248, 252, 248, since the low bits are not filled.
        Put(d, (v & 31) << 3, ((v >> 5) & 63) << 2, (v >> 11) << 3, 255);
      }
      return true;
    case Argb4444:
      for (size_t i = 0; i < n; ++i, d += 4, s += 2) {
        int v = s[0] | s[1] << 8;
        Put(d, (v & 15) << 4, ((v >> 4) & 15) << 4, ((v >> 8) & 15) << 4, (v >> 12) << 4);
      }
      return true;
    case Rgb24:
      for (size_t i = 0; i < n; ++i, d += 4, s += 3) Put(d, s[0], s[1], s[2], 255);
      return true;
    case Argb32:
      std::memcpy(d, s, n * 4);
      return true;
    default:
      return false;
  }
}

bool ReduceFromArgb32(const uint8_t* s, size_t n, int width, int target, bool dither, uint8_t* d) {
  switch (target) {
    case Gray8:
      // The fraction is cut off, not rounded: pure green gives 149.685 and is stored as 149.
      for (size_t i = 0; i < n; ++i, s += 4) d[i] = uint8_t(int(0.299 * s[2] + 0.587 * s[1] + 0.114 * s[0]));
      return true;
    case Rgb332:
      for (size_t i = 0; i < n; ++i, s += 4) d[i] = uint8_t((s[2] >> 5) << 5 | (s[1] >> 5) << 2 | s[0] >> 6);
      return true;
    case Xrgb1555:
    case Argb1555:
      for (size_t i = 0; i < n; ++i, s += 4, d += 2) {
        // Xrgb1555 has the top bit set on every pixel; Argb1555 sets it from alpha 128 upwards.
        unsigned top = target == Xrgb1555 ? 0x8000u : unsigned(s[3] >> 7) << 15;
        unsigned v = top | unsigned(s[2] >> 3) << 10 | unsigned(s[1] >> 3) << 5 | unsigned(s[0] >> 3);
        d[0] = uint8_t(v);
        d[1] = uint8_t(v >> 8);
      }
      return true;
    case Rgb565:
      for (size_t i = 0; i < n; ++i, s += 4, d += 2) {
        unsigned v = unsigned(s[2] >> 3) << 11 | unsigned(s[1] >> 2) << 5 | unsigned(s[0] >> 3);
        d[0] = uint8_t(v);
        d[1] = uint8_t(v >> 8);
      }
      return true;
    case Argb4444:
      if (dither) {
        DitherTo4444(s, n, width, d);
        return true;
      }
      for (size_t i = 0; i < n; ++i, s += 4, d += 2) {
        unsigned v = unsigned(s[3] >> 4) << 12 | unsigned(s[2] >> 4) << 8 | unsigned(s[1] >> 4) << 4 | unsigned(s[0] >> 4);
        d[0] = uint8_t(v);
        d[1] = uint8_t(v >> 8);
      }
      return true;
    case Rgb24:
      for (size_t i = 0; i < n; ++i, s += 4, d += 3) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
      }
      return true;
    case Argb32:
      std::memcpy(d, s, n * 4);
      return true;
    default:
      return false;
  }
}

uint32_t ReducePixel(uint32_t argb, int target) {
  uint8_t src[4] = {uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16), uint8_t(argb >> 24)};
  // Zeroed because narrow formats write only one to three bytes: 0xFFFF0000 to Rgb565 returns
  // 0x0000F800.
  uint8_t out[4] = {};
  if (!ReduceFromArgb32(src, 1, 1, target, false, out)) return 0;
  return uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 | uint32_t(out[3]) << 24;
}

// Uses only as many low bytes of value as the format needs: 0xF800 as Rgb565 gives 0xFFF80000. An
// unknown format gives 0.
uint32_t ExpandPixel(uint32_t value, int format, const uint8_t* palette) {
  uint8_t src[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  uint8_t out[4] = {};
  if (!ExpandToArgb32(src, format, palette, 1, out)) return 0;
  return uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 | uint32_t(out[3]) << 24;
}
