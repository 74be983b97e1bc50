/*
 * Cuts a picture strip into glyphs by scanning its columns, then measures and draws text with
 * them. Both constructors hand over to Build, which pairs runs of visible columns with the
 * character list and leaves either a quantised 24-bit bitmap (mode 0) or the 32-bit strip (mode
 * 1). Measuring and drawing share the glyph tables, where a start of -1 means the character has no
 * glyph. Draw serves both modes through DrawGlyph, while DrawBlended needs the strip's alpha and
 * so refuses mode 0.
 */
#include "gui/wobject_font.h"

#include <algorithm>
#include <cmath>

#include "media/image.h"

namespace {

constexpr int kColumnOn = 20;  // a column of weight exactly 20 neither starts nor ends a glyph

// The weight is the highest alpha byte in the column, so a single opaque pixel is enough to make
// it count. The strip must already be Argb32, with four bytes per pixel and alpha last.
int ColumnWeight(const Image* strip, int x) {
  int w = 0;
  for (int y = 0; y < strip->height; ++y)
    w = std::max(w, int(strip->pixels[size_t(y) * size_t(strip->bytesPerRow) + size_t(x) * 4 + 3]));
  return w;
}

}  // namespace

// Two bands alternate between neighbouring levels with the parity of k + j: 160 gives 255 where
// the sum is odd and 127 where it is even, and 80 gives 127 or 63. The tests run from the top
// down, so each needs only its lower bound.
int QuantiseFontByte(int v, int k, int j) {
  bool odd = ((k + j) & 1) != 0;
  if (v > 190) return 255;
  if (v > 150) return odd ? 255 : 127;
  if (v > 100) return 127;
  if (v > 70) return odd ? 127 : 63;
  if (v >= 46) return 63;
  if (v >= 26) return 31;
  if (v >= 13) return 15;
  if (v >= 8) return 7;
  if (v >= 4) return 3;
  if (v >= 2) return 1;
  return 0;
}

WObjectFont::WObjectFont(Image* picture, const char* characters, int sp, int space, int m) {
  Build(picture, characters, sp, space, m);
}

WObjectFont::WObjectFont(Image* picture, Image* mask, const char* characters, int sp, int space, int m) {
  // The tables are cleared here too, since the early returns below never reach Build.
  for (int i = 0; i < 256; ++i) {
    glyphStart[i] = -1;
    glyphWidth[i] = 0;
  }
  status = GetWObjectInstance() ? kWObjectFailed : kWObjectNotStarted;
  if (!GetWObjectInstance()) return;
  if (!picture || !mask || picture->error || mask->error || !picture->valid || !mask->valid) return;
  // Resizing and converting act on the caller's own mask and picture, which stay changed
  // afterwards.
  if (mask->width != picture->width || mask->height != picture->height) mask->Resize(picture->width, picture->height);
  if (mask->format != Gray8) mask->Convert(Gray8);
  if (picture->format != Argb32) picture->Convert(Argb32);
  if (mask->error || picture->error || mask->format != Gray8 || picture->format != Argb32) return;
  if (mask->width != picture->width || mask->height != picture->height || !mask->pixels || !picture->pixels) return;
  for (int y = 0; y < picture->height; ++y)
    for (int x = 0; x < picture->width; ++x)
      picture->pixels[size_t(y) * size_t(picture->bytesPerRow) + size_t(x) * 4 + 3] =
          mask->pixels[size_t(y) * size_t(mask->bytesPerRow) + size_t(x)];
  // The picture is Argb32 by now, so Build keeps the mask's values as alpha instead of deriving
  // alpha from brightness.
  Build(picture, characters, sp, space, m);
}

void WObjectFont::Build(Image* picture, const char* characters, int sp, int space, int m) {
  for (int i = 0; i < 256; ++i) {
    glyphStart[i] = -1;
    glyphWidth[i] = 0;
  }
  status = GetWObjectInstance() ? kWObjectFailed : kWObjectNotStarted;
  if (!GetWObjectInstance()) return;
  if (!picture || picture->error || !picture->valid || !picture->pixels || !characters || (m != 0 && m != 1)) return;
  spacing = sp;
  spaceWidth = space;
  mode = m;

  strip = picture->Clone();
  if (!strip) return;
  stripWidth = strip->width;
  stripHeight = strip->height;
  // This must be read before the conversion, after which the format no longer tells whether the
  // picture brought its own alpha.
  bool hasAlpha = strip->format == Argb1555 || strip->format == Argb4444 || strip->format == Argb32;
  strip->Convert(Argb32);
  if (strip->error || strip->format != Argb32 || !strip->pixels) return;
  if (!hasAlpha) {
    for (int y = 0; y < strip->height; ++y)
      for (int x = 0; x < strip->width; ++x) {
        uint8_t* p = strip->pixels + size_t(y) * size_t(strip->bytesPerRow) + size_t(x) * 4;
        // Brightness stands in for the missing alpha, so dark columns separate the glyphs. Pure
        // green gives 0.587 * 255, rounded to 150.
        p[3] = uint8_t(std::lround(0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0]));
      }
  }

  // The glyphs, in the order of the characters, each after the one before.
  int column = 0;
  // Characters left over when the strip runs out keep -1 and draw nothing, yet the font still
  // succeeds. A character listed twice uses up two glyphs and keeps the later one.
  for (const char* c = characters; *c && column < stripWidth; ++c) {
    unsigned char code = static_cast<unsigned char>(*c);
    while (column < stripWidth) {
      int start = column;
      while (start < stripWidth && ColumnWeight(strip, start) <= kColumnOn) ++start;
      if (start >= stripWidth) {
        column = stripWidth;
        break;
      }
      int end = start + 1;
      while (end < stripWidth && ColumnWeight(strip, end) >= kColumnOn) ++end;
      // A glyph that runs to the strip's right edge ends there.
      column = end;
      // The same character goes on to the next run, so a one-column run does not shift the
      // pairing.
      if (end - start <= 1) continue;  // a speck, not a glyph
      glyphStart[code] = start;
      glyphWidth[code] = end - start;
      break;
    }
  }

  if (mode == 0) {
    strip->Convert(Rgb24);
    if (strip->error || strip->format != Rgb24) return;
    for (int j = 0; j < strip->height; ++j)
      for (int k = 0; k < strip->width * 3; ++k) {
        // k counts bytes, not pixels, so the channels of one pixel can land on different sides of
        // the alternating pattern.
        uint8_t* p = strip->pixels + size_t(j) * size_t(strip->bytesPerRow) + size_t(k);
        *p = uint8_t(QuantiseFontByte(*p, k, j));
      }
    gdi::Dc display = gdi::CreateDisplayDc();
    bitmap = gdi::CreateCompatibleBitmap(display, strip->width, strip->height);
    gdi::DeleteDc(display);
    if (!bitmap) return;
    gdi::SetBitmapPixels(bitmap, strip->pixels, strip->bytesPerRow);
    // Mode 0 draws from the bitmap alone; the strip's height was saved earlier for measuring and
    // drawing.
    delete strip;
    strip = nullptr;
  }
  status = kWObjectOk;
}

WObjectFont::~WObjectFont() {
  if (bitmap) gdi::DeleteBitmap(bitmap);
  delete strip;
}

int WObjectFont::CharWidth(unsigned char c) const {
  if (status != kWObjectOk) return 0;
  if (c == ' ') return spaceWidth;
  if (glyphStart[c] >= 0) return glyphWidth[c] + spacing;
  return 0;
}

// Adds up the same advances Draw makes, including the spacing after the last glyph: glyphs 5 and 7
// wide with spacing 1 measure 14.
int WObjectFont::TextWidth(const char* text) const {
  int w = 0;
  for (const char* p = text; p && *p; ++p) w += CharWidth(static_cast<unsigned char>(*p));
  return w;
}

int WObjectFont::LineHeight() const { return stripHeight; }

void WObjectFont::DrawGlyph(gdi::Dc dc, int x, int y, unsigned char c, int style, gdi::Dc glyphs) {
  const int start = glyphStart[c], width = glyphWidth[c];
  if (mode == 0) {
    if (style == 0) {
      gdi::BitBlt(dc, x, y, width, stripHeight, glyphs, start, 0, gdi::kSrcPaint);
    } else if (style == 1) {
      // After the inversion, the copy yields NOT (glyph OR NOT destination), which is destination
      // AND NOT glyph. Black glyph pixels leave the destination as it was, and white ones turn it
      // black.
      gdi::InvertRect(dc, {x, y, x + width, y + stripHeight});
      gdi::BitBlt(dc, x, y, width, stripHeight, glyphs, start, 0, gdi::kNotSrcErase);
    }
    return;
  }
  if (style != 0 && style != 1) return;
  for (int j = 0; j < stripHeight; ++j)
    for (int i = 0; i < width; ++i) {
      const uint8_t* p = strip->pixels + size_t(j) * size_t(strip->bytesPerRow) + size_t(start + i) * 4;
      // Nearly black strip pixels count as background. The others are added to the destination or
      // subtracted from it per channel, clamped, so 200 + 100 becomes 255.
      if (p[0] + p[1] + p[2] <= 20) continue;
      uint32_t d = gdi::GetPixel(dc, x + i, y + j);
      if (d == gdi::kInvalidColor) continue;
      int r = gdi::ColorRed(d), g = gdi::ColorGreen(d), b = gdi::ColorBlue(d);
      if (style == 0) {
        r = std::min(255, r + p[2]);
        g = std::min(255, g + p[1]);
        b = std::min(255, b + p[0]);
      } else {
        r = std::max(0, r - p[2]);
        g = std::max(0, g - p[1]);
        b = std::max(0, b - p[0]);
      }
      gdi::SetPixel(dc, x + i, y + j, gdi::MakeColor(r, g, b));
    }
}

int WObjectFont::Draw(gdi::Dc dc, int x, int y, const char* text, int style) {
  if (status != kWObjectOk || !dc || !text) return 0;
  gdi::Dc glyphs = nullptr;
  gdi::Bitmap old = nullptr;
  if (mode == 0) {
    glyphs = gdi::CreateCompatibleDc(dc);
    old = gdi::SelectBitmap(glyphs, bitmap);
  }
  int pen = x;
  for (const char* p = text; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == ' ') {
      pen += spaceWidth;
      continue;
    }
    if (glyphStart[c] < 0) continue;
    DrawGlyph(dc, pen, y, c, style, glyphs);
    pen += glyphWidth[c] + spacing;
  }
  if (glyphs) {
    // The font's bitmap is deselected before the context is deleted, since it must outlive this
    // call.
    gdi::SelectBitmap(glyphs, old);
    gdi::DeleteDc(glyphs);
  }
  return 1;
}

int WObjectFont::DrawBlended(gdi::Dc dc, int x, int y, const char* text) {
  if (status != kWObjectOk || !dc || !text || mode == 0 || !strip) return 0;
  int pen = x;
  for (const char* p = text; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == ' ') {
      pen += spaceWidth;
      continue;
    }
    if (glyphStart[c] < 0) continue;
    const int start = glyphStart[c], width = glyphWidth[c];
    for (int j = 0; j < stripHeight; ++j)
      for (int i = 0; i < width; ++i) {
        const uint8_t* g = strip->pixels + size_t(j) * size_t(strip->bytesPerRow) + size_t(start + i) * 4;
        int a = g[3];
        if (a <= 16) continue;
        uint32_t d = gdi::GetPixel(dc, pen + i, y + j);
        if (d == gdi::kInvalidColor) continue;
        // The weights add up to 256, so the shift divides exactly by their sum: with alpha 128,
        // 100 under 200 gives 150. Alpha stops at 255, so the destination always keeps at least
        // 1/256.
        int r = std::min(255, (gdi::ColorRed(d) * (256 - a) + g[2] * a) >> 8);
        int gr = std::min(255, (gdi::ColorGreen(d) * (256 - a) + g[1] * a) >> 8);
        int b = std::min(255, (gdi::ColorBlue(d) * (256 - a) + g[0] * a) >> 8);
        gdi::SetPixel(dc, pen + i, y + j, gdi::MakeColor(r, gr, b));
      }
    pen += width + spacing;
  }
  return 1;
}
