// WObjectFont: the library's own bitmap font for device contexts. Glyphs are
// found in a one-row picture strip by their transparency (a column belongs
// to a glyph while its strongest alpha is above 20), and text is drawn by
// adding or subtracting the glyphs' colours pixel by pixel (picture mode),
// by raster operations on a quantised bitmap (bitmap mode), or blended
// through the glyphs' alpha.
#pragma once

#include "gui/wobject.h"

class Image;

class WObjectFont : public WObject {
 public:
  // Mode 1 keeps the strip as a picture; mode 0 makes a quantised bitmap of it.
  WObjectFont(Image* picture, const char* characters, int spacing, int spaceWidth, int mode = 1);
  // The mask (resized to the picture when needed) becomes the picture's alpha
  // first; the picture is changed in place.
  WObjectFont(Image* picture, Image* mask, const char* characters, int spacing, int spaceWidth, int mode = 1);
  ~WObjectFont() override;

  // The space width for a blank, the glyph's width plus the spacing for a
  // character with a glyph, else 0.
  int CharWidth(unsigned char c) const;
  int TextWidth(const char* text) const;
  int LineHeight() const;
  // Style 0 adds the glyphs (OR in bitmap mode), style 1 takes them away;
  // any other style draws nothing. 0 when the font is not ok or the context
  // or the text is null.
  int Draw(gdi::Dc dc, int x, int y, const char* text, int style);
  // Picture mode only: each glyph pixel of alpha above 16 is blended over
  // the destination by that alpha.
  int DrawBlended(gdi::Dc dc, int x, int y, const char* text);

  Image* strip = nullptr;
  int glyphStart[256];
  int glyphWidth[256];
  int spacing = 0;
  int spaceWidth = 0;
  int mode = 1;
  int stripWidth = 0;
  int stripHeight = 0;
  gdi::Bitmap bitmap = nullptr;

 private:
  void Build(Image* picture, const char* characters, int spacing, int spaceWidth, int mode);
  void DrawGlyph(gdi::Dc dc, int x, int y, unsigned char c, int style, gdi::Dc glyphs);
};

// The bitmap mode's quantisation of one byte, with k its index in its row and
// j the row.
int QuantiseFontByte(int v, int k, int j);
