/*
 * Turns a picture strip of glyphs into a texture atlas and draws text from it. Build finds an
 * alpha threshold that splits the strip into as many glyphs as there are characters, measures
 * them, packs them into a square atlas and makes the texture, material and sprite. DrawText then
 * moves that one sprite from character to character. Measuring and packing must use the same
 * threshold and column alphas, or widths and rectangles would not match. A font stays invalid, and
 * draws nothing, until the whole build has succeeded.
 */
#include "menu/bitmap_font.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "engine/render_device.h"
#include "engine/texture.h"
#include "media/image.h"

Material gGlyphGlowMaterial;
BitmapFont* gDebugFont = nullptr;

namespace {

void Log(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

// The largest alpha of every column of an Argb32 strip.
std::vector<unsigned char> ColumnAlpha(const Image* strip) {
  std::vector<unsigned char> alpha(size_t(strip->width), 0);
  const int stride = strip->bytesPerRow > 0 ? strip->bytesPerRow : strip->width * 4;
  for (int y = 0; y < strip->height; ++y) {
    const uint8_t* row = strip->pixels + size_t(y) * size_t(stride);
    for (int x = 0; x < strip->width; ++x) {
      unsigned char a = row[size_t(x) * 4 + 3];
      if (a > alpha[size_t(x)]) alpha[size_t(x)] = a;
    }
  }
  return alpha;
}

// The row length test keeps reads of four bytes per pixel inside each row.
bool UsableStrip(const Image* strip) {
  return strip && !strip->error && strip->format == Argb32 && strip->pixels && strip->width > 0 &&
         strip->height > 0 && strip->bytesPerRow >= strip->width * 4;
}

// Copies each glyph at the threshold into the atlas, row after row, and
// records its texture rectangle. 0 with a line when the atlas is full or the
// strip runs out of glyphs.
int PackGlyphs(const Image* strip, const std::vector<unsigned char>& alpha, Image* atlas, const unsigned char* chars,
               int length, int t, FontGlyph* glyphs) {
  const int side = atlas->width;
  const int h = strip->height;
  const float fside = float(side);
  int cx = 0, cy = 0, index = 0;
  bool inside = false;
  for (int x = 0; x < strip->width && index < length; ++x) {
    const int a = alpha[size_t(x)];
    FontGlyph& g = glyphs[chars[index]];
    // A glyph starts at a column above t, goes on while columns are at least t, and ends at the
    // first one below. MeasureColumns applies the same rule, so both find the same glyphs.
    if (!inside && a > t) {
      inside = true;
      // Uses the width measured earlier to start a new row in time. In a 128 atlas, a 10 wide
      // glyph at cx 120 gives 130, so it goes to column 0 of the next row.
      if (cx + g.width >= side) {
        cx = 0;
        cy += h;
      }
      // The rectangle begins one texel inside the cell and ends just after its last column: a
      // glyph 8 wide at cx 10 in a 128 atlas spans 11/128 to 18/128.
      g.uLeft = float(cx + 1) / fside;
      g.vTop = float(cy + 1) / fside;
    }
    if (!inside) continue;
    if (a >= t) {
      // The whole cell column must lie in the atlas: a glyph never runs past
      // the right edge into the next row, nor past the last row.
      if (cx >= side || cy + h > side) {
        Log("Font: Overflow");
        return 0;
      }
      for (int y = 0; y < h; ++y) {
        const uint8_t* src = strip->pixels + size_t(y) * size_t(strip->bytesPerRow) + size_t(x) * 4;
        // Faint pixels stay transparent, as the atlas was cleared to zero. At t = 9, alphas up to
        // 4 are dropped.
        if (src[3] <= t / 2) continue;
        uint8_t* dst = atlas->pixels + (size_t(cy + y) * size_t(side) + size_t(cx)) * 4;
        std::memcpy(dst, src, 4);
      }
      ++cx;
    } else {
      g.uRight = float(cx) / fside;
      g.vBottom = float(cy + h) / fside;
      inside = false;
      // The last glyph also needs a column below t after it; a strip that ends inside it falls
      // through to the mismatch.
      if (++index == length) return 1;
    }
  }
  Log("Font: Mismatch");
  return 0;
}

// The scan of MeasureGlyphs over the columns' largest alpha.
int MeasureColumns(const std::vector<unsigned char>& alpha, int height, const unsigned char* chars, int length, int t,
                   FontGlyph* glyphs) {
  int index = 0;
  int64_t area = 0;
  bool inside = false;
  for (size_t x = 0; x < alpha.size() && index < length; ++x) {
    const int a = alpha[x];
    if (!inside && a > t) inside = true;  // a column of exactly t starts nothing
    if (!inside) continue;
    if (a >= t) {
      // Adds to what is there, so the widths must be zero before a scan.
      glyphs[chars[index]].width += 1;
      area += height;
    } else {
      inside = false;
      ++index;
    }
  }
  // A glyph still running at the right edge was never ended and does not count.
  if (index != length) return 0;
  // The cap avoids an overflowing conversion; FontAtlasSide refuses so large an area anyway.
  return area > INT32_MAX ? INT32_MAX : int(area);
}

}  // namespace

// The widths are added to the given glyphs, so the caller passes them zeroed. Returns the area in
// pixels, or 0 if the strip does not split into exactly length glyphs.
int MeasureGlyphs(const Image* strip, const unsigned char* chars, int length, int t, FontGlyph* glyphs) {
  if (!UsableStrip(strip) || !chars || length <= 0 || !glyphs) return 0;
  return MeasureColumns(ColumnAlpha(strip), strip->height, chars, length, t, glyphs);
}

int FontAtlasSide(int area) {
  if (area < 0) return 0;
  // Allows a tenth more than the glyph area for space lost at row ends. An area of 10000 gives n =
  // 104 and a side of 128; n = 128 already needs 256. The largest side is 512.
  const int n = int(std::sqrt(1.1 * double(area)));
  if (n >= 512) return 0;
  int side = 2;
  while (side <= n) side *= 2;
  return side;
}

// The strip is needed only during Build and is deleted afterwards. Any failure leaves the font
// invalid rather than throwing.
BitmapFont::BitmapFont(const char* path, const char* chars, int spaceWidth_, int spacing_) {
  if (!path) return;
  Image* image = new (std::nothrow) Image(path);
  if (!image) return;
  if (!image->error && image->valid && image->pixels) Build(image, chars, spaceWidth_, spacing_);
  delete image;
}

BitmapFont::~BitmapFont() { ClearBuild(); }

void BitmapFont::ClearBuild() {
  delete quad;
  quad = nullptr;
  // Takes the texture out of the material before deleting it, so no pointer to freed memory stays
  // behind.
  if (material.texture == texture) material.texture = nullptr;
  delete texture;
  texture = nullptr;
  invalid = 1;
  for (FontGlyph& g : glyphs) g = FontGlyph();
}

int BitmapFont::Build(Image* image, const char* chars, int spaceWidth_, int spacing_) {
  // A font built again lets go of its old atlas first.
  ClearBuild();
  spaceWidth = spaceWidth_;
  spacing = spacing_;
  scale = 1.0f;
  if (!image || !chars || image->error) return 0;

  glyphHeight = image->height;
  // Changes the caller's image in place, to the four-byte pixels the alpha scan reads.
  image->Convert(Argb32);
  if (!UsableStrip(image)) return 0;

  const unsigned char* text = reinterpret_cast<const unsigned char*>(chars);
  const size_t length = std::strlen(chars);
  if (length > 0x7FFFFFFF) return 0;
  const std::vector<unsigned char> alpha = ColumnAlpha(image);
  int threshold = 0, area = 0;
  // Takes the lowest threshold that gives the right number of glyphs. If gaps between glyphs hold
  // stray alpha up to 3, they join glyphs at t = 1 to 3 and separate them at t = 4.
  for (int t = 1; t < 255 && length > 0; ++t) {
    // A failed attempt leaves its partial widths behind, which would add to the next one.
    for (FontGlyph& g : glyphs) g.width = 0;
    area = MeasureColumns(alpha, glyphHeight, text, int(length), t, glyphs);
    if (area) {
      threshold = t;
      break;
    }
  }
  if (!threshold) {
    for (FontGlyph& g : glyphs) g.width = 0;
    Log("Font: Font unsuitable!");
    return 0;
  }

  const int side = FontAtlasSide(area);
  if (!side) return 0;
  Image* atlas = new (std::nothrow) Image(side, side, Argb32);
  if (!atlas) return 0;
  if (atlas->error || !atlas->pixels) {
    delete atlas;
    return 0;
  }
  // PackGlyphs skips faint pixels and unused cells, so these must already be transparent.
  std::memset(atlas->pixels, 0, size_t(side) * size_t(side) * 4);
  if (!PackGlyphs(image, alpha, atlas, text, int(length), threshold, glyphs)) {
    delete atlas;
    return 0;
  }

  // At most 256 texels a side are kept; a 512 atlas is scaled down and the
  // glyph rectangles, being fractions, still hold.
  texture = Texture::TextureFromImage(atlas, "Font", Argb4444, kTextureDeviceBit);
  delete atlas;
  if (!texture) return 0;
  if (texture->error) {
    delete texture;
    texture = nullptr;
    return 0;
  }
  material.texture = texture;
  material.SetBlend(4, 5);
  quad = new (std::nothrow) Sprite(&material);
  if (!quad) return 0;
  // Colour is set once, to opaque white; DrawText changes only position and texture coordinates.
  for (RenderVertex* v : {&quad->corner0, &quad->corner1}) {
    std::memset(v, 0, sizeof *v);
    v->r = v->g = v->b = v->alpha = 1.0f;
  }
  // Set last, so an earlier return leaves the font undrawable; ClearBuild frees what was already
  // made.
  invalid = 0;
  return 1;
}

int BitmapFont::DrawText(RenderDevice* device, float x, float y, const char* text) {
  if (invalid || !device || !text || !quad) return 0;
  device->SetMaterial(&material);
  float penX = x, penY = y;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    const unsigned char c = *p;
    if (c == ' ') {
      // A space is cut to whole units: width 5 at scale 1.5 moves the pen by 7.
      penX += float(int(float(spaceWidth) * scale));
      continue;
    }
    if (c == '\n') {
      penX = x;
      penY += float(glyphHeight);
      continue;
    }
    if (c == 255) continue;
    const FontGlyph& g = glyphs[c];
    // Characters the strip did not supply have width 0; they draw nothing and do not move the pen.
    if (g.width == 0) continue;
    const float w = float(g.width) * scale;
    quad->corner0.position = Vec3(penX, penY, 2.0f);
    quad->corner0.uv0 = quad->corner0.uv1 = Vec2(g.uLeft, g.vTop);
    quad->corner1.position = Vec3(penX + w, penY + float(glyphHeight) * scale, 2.0f);
    quad->corner1.uv0 = quad->corner1.uv1 = Vec2(g.uRight, g.vBottom);
    device->DrawSprite(quad);
    // A glyph 8 wide with spacing 1 at scale 1.5 moves the pen by 12 + 1.5 = 13.5.
    penX += w + float(spacing) * scale;
  }
  return 1;
}

void BitmapFont::DrawTextF(RenderDevice* device, int x, int y, const char* format, ...) {
  if (!format) return;
  char buffer[256];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 255 characters and still terminated, so it is drawn shortened.
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;  // a format the library could not follow: nothing is drawn
  DrawText(device, float(x), float(y), buffer);
}

// The spacing after the last glyph counts too: two glyphs 8 wide with spacing 1 give 18 at scale
// 1.
float BitmapFont::TextWidth(const char* text) const {
  if (!text) return 0.0f;
  float width = 0.0f;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p == ' ')
      width += float(spaceWidth) * scale;
    else if (*p != 255)
      width += float(glyphs[*p].width) * scale + float(spacing) * scale;
  }
  return width;
}

int BitmapFont::DrawCharGlow(RenderDevice* device, float x, float y, const char* text, float alpha) {
  // The negated test also turns away a NaN alpha. Only a text of exactly one character is
  // accepted.
  if (invalid || !device || !text || !(alpha > 0.0f) || std::strlen(text) != 1) return 0;
  // All fonts share this material, so its settings are written again on each call.
  Material& m = gGlyphGlowMaterial;
  m.SetBlend(4, 1);
  m.opacity = alpha;
  m.texture = nullptr;
  m.texture2 = nullptr;
  m.SetShadeMode(2);
  m.SetTransparency(1);
  m.r = 0.6f;
  m.g = 0.6f;
  m.b = 1.0f;
  m.extra[0] = m.extra[1] = m.extra[2] = 1.0f;
  m.flags |= kMaterialTwoSided;

  const unsigned char c = static_cast<unsigned char>(text[0]);
  // A blank or unknown character counts as done: 1 is returned with nothing drawn.
  if (c == '\n' || c == ' ' || c == 255 || glyphs[c].width == 0) return 1;
  // The glow is inset by 2 on every side: a glyph 12 wide at x = 100 and scale 1 spans 102 to 110.
  const float x0 = x + 2, y0 = y + 2;
  const float x1 = x + float(glyphs[c].width) * scale - 2, y1 = y + float(glyphHeight) * scale - 2;
  RenderVertex quadCorners[4];
  const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  for (int i = 0; i < 4; ++i) {
    RenderVertex& v = quadCorners[i];
    std::memset(&v, 0, sizeof v);
    v.position = Vec3(corners[i][0], corners[i][1], 1.0f);
    v.r = 0.7f * alpha;
    v.g = 0.7f * alpha;
    v.b = alpha;
    v.alpha = alpha;
  }
  // Switched off for this polygon only; afterwards the state is set to 1, whatever it was before.
  device->SetState(kStateTransform, 0);
  device->SetMaterial(&m);
  device->DrawPolygon(quadCorners, 4);
  device->SetState(kStateTransform, 1);
  return 1;
}
