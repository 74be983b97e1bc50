// The fonts, the mouse pointer and the menu icons of the demo data set.
//
// Every font strip is drawn from a DejaVu face with FreeType in the layout
// the font reader cuts: one row of glyphs with real alpha, each glyph one
// run of columns whose first column is faint but not clear, a clear column
// after every glyph (and so at the right edge), the glyphs in the order of
// the font's character string. The reader shows a glyph from its second
// column and second row on, so the first column and row of every cell stay
// free of ink; a faint bottom row (alpha 6, gone in the atlas's 4-bit alpha)
// keeps thin glyphs such as '.' or '\'' a single run of columns.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "menu/font_set.h"
#include "tools/mkdata/dataset.h"
#include "tools/mkdata/image_writers.h"

namespace {

constexpr int kFillerAlpha = 6;

struct Rgb {
  float r, g, b;
};

Rgb Mix(const Rgb& a, const Rgb& b, float f) {
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

// How one font looks.
struct FontLook {
  const char* face;     // file in the DejaVu folder
  int pixels;           // em size
  float condense;       // horizontal scale of the outlines
  int outline;          // radius of the dark edge around the letters
  int shadow;           // offset of the drop shadow, 0 for none
  Rgb top, bottom;      // fill gradient, top of the letters to the bottom
  Rgb edge;             // colour of the outline
  float shadowAlpha;
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "mkdata: %s\n", what.c_str());
  std::exit(1);
}

std::string FacePath(const char* face) {
  for (const char* dir : {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/",
                          "/usr/local/share/fonts/dejavu/"}) {
    std::string path = std::string(dir) + face;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      std::fclose(f);
      return path;
    }
  }
  Fail(std::string("the typeface ") + face + " is missing (install fonts-dejavu-core)");
}

// A glyph's coverage as FreeType rendered it, 0..1.
struct Coverage {
  int width = 0, rows = 0, left = 0, top = 0, advance = 0;
  std::vector<float> value;
  float At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= rows) return 0.0f;
    return value[size_t(y) * size_t(width) + size_t(x)];
  }
};

class Typeface {
 public:
  explicit Typeface(const FontLook& look) {
    if (FT_Init_FreeType(&library_)) Fail("FreeType does not start");
    const std::string path = FacePath(look.face);
    if (FT_New_Face(library_, path.c_str(), 0, &face_)) Fail("FreeType cannot read " + path);
    FT_Set_Pixel_Sizes(face_, 0, FT_UInt(look.pixels));
    FT_Matrix squeeze = {FT_Fixed(look.condense * 65536.0), 0, 0, 0x10000};
    FT_Set_Transform(face_, &squeeze, nullptr);
  }
  ~Typeface() {
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  Typeface(const Typeface&) = delete;
  Typeface& operator=(const Typeface&) = delete;

  // Character codes are Latin-1, which are also their Unicode code points.
  Coverage Render(unsigned char code) {
    if (!FT_Get_Char_Index(face_, code)) Fail("the typeface has no glyph for code " + std::to_string(code));
    if (FT_Load_Char(face_, code, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) Fail("FreeType cannot draw a glyph");
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    Coverage c;
    c.width = int(bm.width);
    c.rows = int(bm.rows);
    c.left = slot->bitmap_left;
    c.top = slot->bitmap_top;
    c.advance = int(std::lround(double(slot->advance.x) / 64.0));
    c.value.resize(size_t(c.width) * size_t(c.rows));
    for (int y = 0; y < c.rows; ++y)
      for (int x = 0; x < c.width; ++x)
        c.value[size_t(y) * size_t(c.width) + size_t(x)] = bm.buffer[y * bm.pitch + x] / 255.0f;
    return c;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// Straight-alpha "over": the top layer (colour c, alpha a) onto the picture.
void Over(uint8_t* px, const Rgb& c, float a) {
  if (a <= 0) return;
  const float below = px[3] / 255.0f;
  const float out = a + below * (1 - a);
  auto channel = [&](int i, float top) {
    const float under = px[i] / 255.0f;
    px[i] = uint8_t(std::lround(std::clamp((top * a + under * below * (1 - a)) / out, 0.0f, 1.0f) * 255));
  };
  channel(2, c.r);
  channel(1, c.g);
  channel(0, c.b);
  px[3] = uint8_t(std::lround(std::clamp(out, 0.0f, 1.0f) * 255));
}

// The coverage grown by a soft disc of the given radius.
float Grown(const Coverage& c, int x, int y, int radius) {
  float best = c.At(x, y);
  for (int dy = -radius - 1; dy <= radius + 1; ++dy)
    for (int dx = -radius - 1; dx <= radius + 1; ++dx) {
      const float d = std::sqrt(float(dx * dx + dy * dy));
      const float weight = std::clamp(float(radius) + 0.75f - d, 0.0f, 1.0f);
      if (weight > 0) best = std::max(best, c.At(x - dx, y - dy) * weight);
    }
  return best;
}

// One glyph cell: column 0 is the faint filler column, ink starts at 1.
Picture DrawCell(const Coverage& glyph, const FontLook& look, int spacing, int height, int baseline, int inkTop,
                 int inkBottom) {
  const int o = look.outline, s = look.shadow;
  int inkX = 1 + o + glyph.left;
  const int shift = inkX < 1 + o ? 1 + o - inkX : 0;  // a glyph reaching left of its pen stays in the cell
  inkX += shift;
  const int width = std::max({glyph.advance + shift + 2 * o + s - spacing, inkX + glyph.width + o + s + 1, 2});
  Picture cell(width, height);
  const int inkY = baseline - glyph.top;
  for (int y = 0; y < height; ++y) {
    const float f = std::clamp(float(y - inkTop) / float(std::max(1, inkBottom - inkTop)), 0.0f, 1.0f);
    const Rgb fill = Mix(look.top, look.bottom, f);
    for (int x = 1; x < width; ++x) {
      const int gx = x - inkX, gy = y - inkY;
      uint8_t* px = cell.At(x, y);
      if (s > 0 && o + s > 0) Over(px, Rgb{0, 0, 0}, look.shadowAlpha * Grown(glyph, gx - s, gy - s, o));
      if (o > 0) Over(px, look.edge, Grown(glyph, gx, gy, o));
      Over(px, fill, glyph.At(gx, gy));
    }
  }
  // Nothing in the first row or column (the reader does not show them).
  for (int x = 0; x < width; ++x) std::memset(cell.At(x, 0), 0, 4);
  for (int y = 0; y < height; ++y) std::memset(cell.At(0, y), 0, 4);
  for (int x = 0; x < width; ++x) {
    uint8_t* px = cell.At(x, height - 1);
    if (px[3] < kFillerAlpha) px[3] = kFillerAlpha;
  }
  return cell;
}

// Where the reader's packing puts glyphs of these widths: false when they do
// not fit an atlas of at most 256 a side.
bool FitsAtlas(const std::vector<int>& widths, int height, int* side) {
  long area = 0;
  for (int w : widths) area += long(w) * height;
  const int n = int(std::sqrt(1.1 * double(area)));
  *side = 2;
  while (*side <= n) *side *= 2;
  if (*side > 256) return false;
  int x = 0, y = 0;
  for (int w : widths) {
    if (x + w >= *side) {
      x = 0;
      y += height;
    }
    if (x + w > *side || y + height > *side) return false;
    x += w;
  }
  return true;
}

Picture DrawStrip(const FontFile& font, const FontLook& look) {
  Typeface face(look);
  const std::string chars = font.chars;
  std::vector<Coverage> glyphs;
  int above = 0, below = 0;
  for (unsigned char c : chars) {
    glyphs.push_back(face.Render(c));
    above = std::max(above, glyphs.back().top);
    below = std::max(below, glyphs.back().rows - glyphs.back().top);
  }
  const int o = look.outline, s = look.shadow;
  const int height = 1 + o + above + below + o + s + 1;
  const int baseline = 1 + o + above;
  const int inkTop = 1 + o + (above - glyphs[0].top), inkBottom = baseline + below;

  std::vector<Picture> cells;
  std::vector<int> widths;
  for (size_t i = 0; i < chars.size(); ++i) {
    // A character listed twice gets the width of both glyphs and the picture
    // of the second: its first glyph is a single faint column.
    if (chars.find(chars[i], i + 1) != std::string::npos) {
      Picture stub(1, height);
      stub.At(0, height - 1)[3] = kFillerAlpha;
      cells.push_back(stub);
    } else {
      cells.push_back(DrawCell(glyphs[i], look, font.spacing, height, baseline, inkTop, inkBottom));
    }
    widths.push_back(cells.back().width);
  }
  // The reader adds the widths of a repeated character together.
  std::vector<int> packed;
  for (size_t i = 0; i < chars.size(); ++i) {
    int w = 0;
    for (size_t j = 0; j < chars.size(); ++j)
      if (chars[j] == chars[i]) w += widths[j];
    packed.push_back(w);
  }
  int side = 0;
  if (!FitsAtlas(packed, height, &side)) {
    long area = 0;
    for (int w : packed) area += long(w) * height;
    Fail(std::string("the glyphs of ") + font.path + " (" + std::to_string(area) + " pixels, " +
         std::to_string(height) + " high) do not fit a 256 atlas");
  }

  int stripWidth = 2;
  for (const Picture& c : cells) stripWidth += c.width + 1;
  Picture strip(stripWidth, height);
  int x = 2;
  for (const Picture& c : cells) {
    for (int y = 0; y < height; ++y) std::memcpy(strip.At(x, y), c.At(0, y), size_t(c.width) * 4);
    x += c.width + 1;
  }
  return strip;
}

void AddFile(DataSet& data, const char* path, std::vector<uint8_t> bytes) {
  const std::string p = path;
  const size_t slash = p.find('/');
  data.Add(p.substr(0, slash), p.substr(slash + 1), std::move(bytes));
}

void AddFont(DataSet& data, const FontFile& font, const FontLook& look) {
  AddFile(data, font.path, WriteTga(DrawStrip(font, look), 32));
}

// ---- Pictures drawn from shapes ----

// Coverage of a shape by 4 x 4 samples a pixel.
template <typename Inside>
float Sampled(int x, int y, Inside inside) {
  int hits = 0;
  for (int sy = 0; sy < 4; ++sy)
    for (int sx = 0; sx < 4; ++sx)
      if (inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4)) ++hits;
  return hits / 16.0f;
}

bool InPolygon(const std::vector<std::pair<float, float>>& poly, float x, float y) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const float xi = poly[i].first, yi = poly[i].second, xj = poly[j].first, yj = poly[j].second;
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

float DistanceToSegment(float px, float py, float ax, float ay, float bx, float by) {
  const float vx = bx - ax, vy = by - ay;
  const float t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
  const float dx = px - (ax + t * vx), dy = py - (ay + t * vy);
  return std::sqrt(dx * dx + dy * dy);
}

// The classic arrow, tip at the top-left corner, in a 32 x 32 frame. The
// device tints it gold towards the lower right, so it is drawn in greys: a
// light body with a dark rim, a shine that runs down the arrow once a cycle
// and a size that breathes with it.
Picture PointerFrame(int frame) {
  const float phase = float(frame) / 32.0f * 6.2831853f;
  const float size = 0.93f + 0.07f * std::cos(phase);
  const std::vector<std::pair<float, float>> arrow = {{0, 0},    {0, 23},   {5.5f, 18}, {9.5f, 27},
                                                      {13.5f, 25.5f}, {9.5f, 16.5f}, {17, 16.5f}};
  std::vector<std::pair<float, float>> shape;
  for (auto [x, y] : arrow) shape.push_back({1.5f + x * size, 1.5f + y * size});
  std::vector<std::pair<float, float>> inner;
  for (auto [x, y] : arrow) inner.push_back({1.5f + (x * 0.8f + 1.2f) * size, 1.5f + (y * 0.8f + 2.4f) * size});

  const float shine = -8.0f + 48.0f * float(frame) / 32.0f;  // along x + y
  Picture pic(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const float rim = Sampled(x, y, [&](float px, float py) { return InPolygon(shape, px, py); });
      const float body = Sampled(x, y, [&](float px, float py) { return InPolygon(inner, px, py); });
      const float halo = Sampled(x, y, [&](float px, float py) {
        return !InPolygon(shape, px, py) && InPolygon(shape, px - 1.2f, py - 1.2f);
      });
      uint8_t* px = pic.At(x, y);
      Over(px, Rgb{0, 0, 0}, 0.45f * halo);
      Over(px, Rgb{0.12f, 0.1f, 0.08f}, rim);
      const float along = float(x + y);
      const float glint = std::exp(-(along - shine) * (along - shine) / 18.0f);
      const float grey = std::clamp(0.88f + 0.12f * glint, 0.0f, 1.0f);
      Over(px, Rgb{grey, grey, grey}, body);
    }
  return pic;
}

// A round 64 x 64 button with a bevelled rim and a white symbol.
template <typename Symbol>
Picture RoundIcon(const Rgb& base, Symbol symbol) {
  Picture pic(64, 64);
  const float cx = 32, cy = 32;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t* px = pic.At(x, y);
      const float outer = Sampled(x, y, [&](float px_, float py) { return std::hypot(px_ - cx, py - cy) < 30.5f; });
      const float face = Sampled(x, y, [&](float px_, float py) { return std::hypot(px_ - cx, py - cy) < 26.5f; });
      const float mark = Sampled(x, y, symbol);
      const float light = std::clamp(0.5f - (float(x) + float(y) - 64.0f) / 90.0f, 0.0f, 1.0f);
      Over(px, Rgb{0.08f, 0.08f, 0.1f}, outer);
      Over(px, Mix(base, Rgb{1, 1, 1}, 0.35f * light), face);
      Over(px, Rgb{1, 1, 1}, mark);
    }
  return pic;
}

Picture ExitIcon() {
  return RoundIcon(Rgb{0.8f, 0.12f, 0.1f}, [](float x, float y) {
    return DistanceToSegment(x, y, 21, 21, 43, 43) < 4.2f || DistanceToSegment(x, y, 43, 21, 21, 43) < 4.2f;
  });
}

Picture ArrowIcon(bool forward) {
  const Rgb colour = forward ? Rgb{0.12f, 0.6f, 0.2f} : Rgb{0.15f, 0.35f, 0.85f};
  return RoundIcon(colour, [forward](float x, float y) {
    const float u = forward ? 64 - x : x;  // drawn pointing left, mirrored for forward
    const bool head = InPolygon({{17, 32}, {33, 17}, {33, 47}}, u, y);
    const bool shaft = u >= 30 && u <= 47 && y >= 27 && y <= 37;
    return head || shaft;
  });
}

}  // namespace

void AddFontData(DataSet& data) {
  const Rgb black = {0.02f, 0.02f, 0.03f};
  // The large display font: big bold gold capitals with a dark edge, for the
  // menu headings over the backgrounds.
  AddFont(data, kLargeDisplayFont,
          {"DejaVuSans-Bold.ttf", 33, 1.0f, 2, 2, {1.0f, 0.95f, 0.62f}, {0.93f, 0.45f, 0.06f}, {0.16f, 0.06f, 0.0f}, 0.5f});
  // The small menu font: white with a dark edge, readable at 0.6 over pictures.
  AddFont(data, kSmallMenuFont,
          {"DejaVuSans-Bold.ttf", 19, 1.0f, 1, 1, {1.0f, 1.0f, 1.0f}, {0.78f, 0.84f, 0.95f}, black, 0.45f});
  // Techno: a condensed face in cold blue.
  AddFont(data, kTechnoFont,
          {"DejaVuSans-Bold.ttf", 25, 0.72f, 1, 1, {0.8f, 1.0f, 1.0f}, {0.15f, 0.62f, 1.0f}, {0.0f, 0.05f, 0.18f}, 0.5f});
  // The debug font: small and narrow, so the status line's parts keep apart; a
  // drop shadow instead of an edge keeps it narrow.
  AddFont(data, kDebugFont, {"DejaVuSansMono-Bold.ttf", 11, 0.8f, 0, 1, {1.0f, 1.0f, 0.85f}, {1.0f, 0.9f, 0.6f}, black, 0.85f});
  // The race's clock and distance figures.
  AddFont(data, kStatisticsFont,
          {"DejaVuSans-Bold.ttf", 33, 1.0f, 2, 1, {1.0f, 1.0f, 1.0f}, {1.0f, 0.85f, 0.35f}, black, 0.5f});
  // The speed read-out, one colour per dashboard.
  const Rgb digitTop[4] = {{0.7f, 1.0f, 0.7f}, {1.0f, 0.97f, 0.5f}, {1.0f, 0.6f, 0.5f}, {0.65f, 0.85f, 1.0f}};
  const Rgb digitBottom[4] = {{0.05f, 0.7f, 0.25f}, {0.95f, 0.65f, 0.0f}, {0.85f, 0.08f, 0.05f}, {0.1f, 0.35f, 0.95f}};
  for (int i = 0; i < 4; ++i)
    AddFont(data, kSpeedDigitFonts[i],
            {"DejaVuSansMono-Bold.ttf", 24, 1.0f, 1, 0, digitTop[i], digitBottom[i], black, 0});
  // The dial's numerals: orange, red, yellow. Small and narrow: near the top
  // of the dial the labels stand only 16 pixels apart.
  const Rgb numeral[3] = {{1.0f, 0.55f, 0.1f}, {1.0f, 0.2f, 0.15f}, {1.0f, 0.9f, 0.2f}};
  for (int i = 0; i < 3; ++i)
    AddFont(data, kDialNumeralFonts[i],
            {"DejaVuSans-Bold.ttf", 10, 0.85f, 0, 1, Mix(numeral[i], Rgb{1, 1, 1}, 0.4f), numeral[i], black, 0.9f});

  for (int i = 0; i < 32; ++i) {
    char path[64];
    std::snprintf(path, sizeof path, "menu/pointer/point%03d.tga", i + 1);
    data.Add("vk.dat", path, WriteTga(PointerFrame(i), 32));
  }
  data.Add("vk.dat", "menu/icon_x.tga", WriteTga(ExitIcon(), 32));
  data.Add("vk.dat", "menu/icon_bck.tga", WriteTga(ArrowIcon(false), 32));
  data.Add("vk.dat", "menu/icon_fwd.tga", WriteTga(ArrowIcon(true), 32));
}
