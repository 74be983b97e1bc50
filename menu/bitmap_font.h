// Bitmap fonts: a strip of glyphs side by side with an alpha channel, plus
// the string of the characters it shows, becomes a texture atlas and a table
// of glyph rectangles; text is drawn as one screen quad per glyph.
//
// No metrics file: a glyph is a run of columns whose alpha reaches a
// threshold, and the glyphs are told apart by the low columns between them.
// The first threshold from 1 up that cuts the strip into exactly one glyph
// per character wins. Characters are indexed as unsigned bytes, so the
// Latin-1 letters of the German texts work wherever char is signed.
#pragma once
#include "engine/material.h"

class Image;
class RenderDevice;
class Texture;

struct FontGlyph {
  float uLeft = 0, vTop = 0;       // atlas corner, one texel in from the cell's
  float uRight = 0, vBottom = 0;   // the column after the glyph, the row under it
  int width = 0;                   // in strip pixels; 0 = no glyph
};

class BitmapFont {
 public:
  // A null path builds nothing. A picture that cannot be read leaves the
  // font invalid without a word; the owner tests IsInvalid.
  BitmapFont(const char* path, const char* chars, int spaceWidth, int spacing);
  ~BitmapFont();
  BitmapFont(const BitmapFont&) = delete;
  BitmapFont& operator=(const BitmapFont&) = delete;

  // Cuts the strip (converted to Argb32 in place) and makes the atlas.
  // 1 when the font is ready; failures say why on standard output
  // ("Font: Font unsuitable!", "Font: Overflow", "Font: Mismatch") except an
  // atlas that would need a side of 1024 or more.
  int Build(Image* image, const char* chars, int spaceWidth, int spacing);
  int IsInvalid() const { return invalid; }

  // 1 when drawn; 0 when the font is invalid or device or text is null.
  // Blanks advance by the space width at the scale, cut to whole pixels;
  // a newline goes back to x and one unscaled glyph height down.
  int DrawText(RenderDevice* device, float x, float y, const char* text);
  // printf formatting into 256 bytes; longer text is cut at 255 characters.
  void DrawTextF(RenderDevice* device, int x, int y, const char* format, ...)
      __attribute__((format(printf, 5, 6)));
  // The width for centring and right alignment: blanks are not cut to whole
  // pixels, and every other byte (newline and glyphless ones too) counts its
  // width plus the spacing, so it may differ a little from DrawText.
  float TextWidth(const char* text) const;
  // The soft additive glow behind one character (text must be one byte).
  int DrawCharGlow(RenderDevice* device, float x, float y, const char* text, float alpha);

  Texture* texture = nullptr;  // the atlas, named "Font"; the owner uploads it
  Material material;           // the atlas as first map, blend (4, 5)
  float scale = 1.0f;          // callers change it freely; it stays as they leave it
  int invalid = 1;
  FontGlyph glyphs[256];
  int spaceWidth = 0;
  int spacing = 0;  // may be negative
  int glyphHeight = 0;
  Sprite* quad = nullptr;  // reused for every glyph

 private:
  void ClearBuild();
};

// The glow's material, shared by every font.
extern Material gGlyphGlowMaterial;

// The debug font once its texture is uploaded at start-up; null otherwise.
extern BitmapFont* gDebugFont;

// The column scan both build steps share, for a strip already in Argb32:
// the glyph area (width x height summed) when the threshold cuts the strip
// into one glyph per character, else 0. Widths add up in glyphs[], per
// character code.
int MeasureGlyphs(const Image* strip, const unsigned char* chars, int length, int threshold, FontGlyph* glyphs);
// The atlas side for a measured area: the smallest power of two above
// trunc(sqrt(1.1 x area)), at least 2; 0 when that would be 1024 or more.
int FontAtlasSide(int area);
