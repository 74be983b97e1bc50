/*
 * Draws shapes, light and stroked text into a Canvas of float RGBA pixels and turns the result
 * into an 8-bit Picture. The filled shapes test sample points of a pixel, while lines and text use
 * the distance to a segment; both arrive at a coverage that Canvas::Over blends in. Glows go
 * through AddLight instead, which adds up without an upper limit, and the excess is clamped in
 * ToPicture. Drawing order therefore matters: Set, Fill and the gradient replace what is there,
 * the other calls build on it. Hash01 is the source of all the randomness, so equal seeds give
 * equal pictures.
 */
#include "tools/mkdata/content_menus_art.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace menuart {

// t is not clamped: 0 gives a, 1 gives b, and values beyond extrapolate.
Rgb Mix(const Rgb& a, const Rgb& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scaled(const Rgb& c, float k) { return {c.r * k, c.g * k, c.b * k}; }

// Takes 0xRRGGBB, so 0xff8000 becomes (1, 0.502, 0).
Rgb Hex(uint32_t v) {
  return {float((v >> 16) & 0xFF) / 255.0f, float((v >> 8) & 0xFF) / 255.0f, float(v & 0xFF) / 255.0f};
}

float Hash01(int x, int y, uint32_t seed) {
  // Unsigned arithmetic wraps by definition, so negative coordinates are fine and the result is
  // the same on every platform. The shifts mix high bits into the low ones, which are the ones
  // used at the end.
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // 24 bits fit a float exactly. Both ends are possible, 1 included, so a caller that scales this
  // to an index has to guard the upper end.
  return float(h & 0xFFFFFF) / float(0xFFFFFF);
}

float Noise(float x, float y, uint32_t seed) {
  // floor, not a cast, so that cells left of and above zero are not merged with the first one. The
  // four corner values are then blended, with weights eased to be flat at the cell borders, which
  // hides the grid. The result stays within 0 to 1.
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = int(fx), iy = int(fy);
  float tx = x - fx, ty = y - fy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  const float a = Hash01(ix, iy, seed), b = Hash01(ix + 1, iy, seed);
  const float c = Hash01(ix, iy + 1, seed), d = Hash01(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float Fbm(float x, float y, int octaves, uint32_t seed) {
  float sum = 0, weight = 0, amp = 1, f = 1;
  for (int i = 0; i < octaves; ++i) {
    // Each octave is half as strong and about twice as fine as the last, with its own seed.
    // Dividing by the summed weights, 1.875 for four octaves, keeps the result in 0 to 1; octaves
    // must be at least 1 or this is 0 / 0.
    sum += amp * Noise(x * f, y * f, seed + uint32_t(i) * 101u);
    weight += amp;
    amp *= 0.5f;
    f *= 2.03f;
  }
  return sum / weight;
}

// Four floats per pixel, red, green, blue and alpha, row by row from the top. A new canvas is
// transparent black.
Canvas::Canvas(int width, int height) : w_(width), h_(height), px_(size_t(width) * size_t(height) * 4, 0.0f) {}

Rgb Canvas::Get(int x, int y) const {
  // Get and Alpha do not check their coordinates, unlike Set, Over and AddLight, which ignore
  // points outside. Callers have to clamp first.
  const float* p = &px_[(size_t(y) * size_t(w_) + size_t(x)) * 4];
  return {p[0], p[1], p[2]};
}

float Canvas::Alpha(int x, int y) const { return px_[(size_t(y) * size_t(w_) + size_t(x)) * 4 + 3]; }

void Canvas::Set(int x, int y, const Rgb& c, float alpha) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  float* p = &px_[(size_t(y) * size_t(w_) + size_t(x)) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = alpha;
}

void Canvas::Over(int x, int y, const Rgb& c, float a) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0) return;
  if (a > 1) a = 1;
  float* p = &px_[(size_t(y) * size_t(w_) + size_t(x)) * 4];
  // Colours are stored unweighted by alpha. On an opaque pixel this is a plain mix; with a and da
  // both 0.5, outA is 0.75 and the new colour counts for two thirds.
  const float da = p[3];
  const float outA = a + da * (1 - a);
  if (outA <= 0) return;
  // Colour weighted by coverage, so a transparent pixel takes the new colour.
  p[0] = (c.r * a + p[0] * da * (1 - a)) / outA;
  p[1] = (c.g * a + p[1] * da * (1 - a)) / outA;
  p[2] = (c.b * a + p[2] * da * (1 - a)) / outA;
  p[3] = outA;
}

void Canvas::AddLight(int x, int y, const Rgb& c, float k) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_ || k <= 0) return;
  float* p = &px_[(size_t(y) * size_t(w_) + size_t(x)) * 4];
  p[0] += c.r * k;
  p[1] += c.g * k;
  p[2] += c.b * k;
  // Alpha rises with the light, so a glow on a transparent canvas is visible. The colour itself
  // may go past 1 here.
  p[3] = std::min(1.0f, p[3] + k * std::max({c.r, c.g, c.b}));
}

void Canvas::Fill(const Rgb& c, float alpha) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) Set(x, y, c, alpha);
}

void Canvas::VerticalGradient(const Rgb& top, const Rgb& bottom, int y0, int y1) {
  // A negative y1 means down to the bottom edge. y1 is exclusive, and row y1 - 1 gets exactly the
  // bottom colour. The blend is measured from the y0 passed in, so a gradient that starts above
  // the canvas is cut and not squeezed.
  if (y1 < 0) y1 = h_;
  for (int y = std::max(0, y0); y < std::min(h_, y1); ++y) {
    const float t = y1 - y0 > 1 ? float(y - y0) / float(y1 - y0 - 1) : 0.0f;
    const Rgb c = Mix(top, bottom, t);
    for (int x = 0; x < w_; ++x) Set(x, y, c, 1.0f);
  }
}

Picture Canvas::ToPicture() const {
  Picture pic(w_, h_);
  // Clamping comes before rounding, so light above 1 becomes 255; 0.5 becomes 128.
  auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      const float* p = &px_[(size_t(y) * size_t(w_) + size_t(x)) * 4];
      pic.Set(x, y, byte(p[0]), byte(p[1]), byte(p[2]), byte(p[3]));
    }
  return pic;
}

namespace {

// Coverage of a shape by 4 x 4 samples of the pixel, where inside(x, y)
// answers for a point.
template <typename Inside>
float Coverage(int x, int y, Inside inside) {
  int n = 0;
  for (int sy = 0; sy < 4; ++sy)
    for (int sx = 0; sx < 4; ++sx)
      if (inside(float(x) + (float(sx) + 0.5f) / 4.0f, float(y) + (float(sy) + 0.5f) / 4.0f)) ++n;
  return float(n) / 16.0f;
}

template <typename Inside>
void FillShape(Canvas& c, float x0, float y0, float x1, float y1, const Rgb& colour, float alpha, Inside inside) {
  // The box passed in must enclose the shape, since nothing outside it is tested. It is clipped to
  // the canvas, so shapes may lie partly or wholly outside.
  const int ix0 = std::max(0, int(std::floor(x0))), iy0 = std::max(0, int(std::floor(y0)));
  const int ix1 = std::min(c.width() - 1, int(std::ceil(x1))), iy1 = std::min(c.height() - 1, int(std::ceil(y1)));
  for (int y = iy0; y <= iy1; ++y)
    for (int x = ix0; x <= ix1; ++x) {
      const float k = Coverage(x, y, inside);
      if (k > 0) c.Over(x, y, colour, k * alpha);
    }
}

bool InPolygon(const Points& poly, float x, float y) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const auto [xi, yi] = poly[i];
    const auto [xj, yj] = poly[j];
    // Even-odd rule: the point is inside if an odd number of edges lie to its right. Comparing
    // both ends with the same strict test counts a shared corner once and skips level edges, so
    // the division is never by zero.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float len2 = dx * dx + dy * dy;
  // A segment of no length is treated as a point. Clamping t measures beyond the ends from the end
  // point, which gives lines round caps.
  float t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

}  // namespace

void FillRect(Canvas& c, float x0, float y0, float x1, float y1, const Rgb& colour, float alpha) {
  // The lower bounds are included and the upper ones are not, so two rectangles that share an edge
  // do not both claim a sample on it.
  FillShape(c, x0, y0, x1, y1, colour, alpha,
            [&](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; });
}

void FillCircle(Canvas& c, float cx, float cy, float r, const Rgb& colour, float alpha) {
  FillShape(c, cx - r, cy - r, cx + r, cy + r, colour, alpha,
            [&](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r; });
}

void FillRing(Canvas& c, float cx, float cy, float inner, float outer, const Rgb& colour, float alpha) {
  FillShape(c, cx - outer, cy - outer, cx + outer, cy + outer, colour, alpha, [&](float x, float y) {
    const float d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    // The inner radius belongs to the ring and the outer does not, so a circle of the inner radius
    // fills the hole without overlap.
    return d2 < outer * outer && d2 >= inner * inner;
  });
}

void FillPolygon(Canvas& c, const Points& points, const Rgb& colour, float alpha) {
  // Fewer than three points enclose no area. The loop below finds the bounding box that FillShape
  // needs.
  if (points.size() < 3) return;
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (auto [x, y] : points) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  FillShape(c, x0, y0, x1, y1, colour, alpha, [&](float x, float y) { return InPolygon(points, x, y); });
}

void StrokeLine(Canvas& c, float x0, float y0, float x1, float y1, float width, const Rgb& colour, float alpha) {
  const float h = width / 2 + 1;
  const int ix0 = std::max(0, int(std::floor(std::min(x0, x1) - h)));
  const int iy0 = std::max(0, int(std::floor(std::min(y0, y1) - h)));
  const int ix1 = std::min(c.width() - 1, int(std::ceil(std::max(x0, x1) + h)));
  const int iy1 = std::min(c.height() - 1, int(std::ceil(std::max(y0, y1) + h)));
  for (int y = iy0; y <= iy1; ++y)
    for (int x = ix0; x <= ix1; ++x) {
      const float d = SegmentDistance(float(x) + 0.5f, float(y) + 0.5f, x0, y0, x1, y1);
      // Opacity falls from 1 to 0 over one pixel across the edge: for width 2, a distance of 0.5
      // gives 1, 1 gives 0.5 and 1.5 gives 0. The margin h is wider than this ramp, so the box
      // cuts nothing off.
      const float k = std::clamp(width / 2 - d + 0.5f, 0.0f, 1.0f);
      if (k > 0) c.Over(x, y, colour, k * alpha);
    }
}

void Glow(Canvas& c, float cx, float cy, float sigma, const Rgb& colour, float k) {
  // At three sigma the light is down to about 1 percent, so stopping there leaves no visible edge.
  // sigma must be above 0 because it is a divisor below.
  const float reach = sigma * 3;
  const int x0 = std::max(0, int(cx - reach)), x1 = std::min(c.width() - 1, int(cx + reach));
  const int y0 = std::max(0, int(cy - reach)), y1 = std::min(c.height() - 1, int(cy + reach));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const float d2 = (float(x) + 0.5f - cx) * (float(x) + 0.5f - cx) + (float(y) + 0.5f - cy) * (float(y) + 0.5f - cy);
      c.AddLight(x, y, colour, k * std::exp(-d2 / (2 * sigma * sigma)));
    }
}

void Medallion(Canvas& c, float cx, float cy, float radius, const Rgb& face, const Rgb& rim) {
  FillCircle(c, cx, cy, radius, rim);
  // The face covers 86 percent of the rim's radius. The shading below skips points outside it, so
  // the rim keeps its flat colour.
  const float inner = radius * 0.86f;
  FillShape(c, cx - inner, cy - inner, cx + inner, cy + inner, face, 1.0f, [&](float x, float y) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) < inner * inner;
  });
  // Light from the upper left, shade to the lower right.
  for (int y = int(cy - inner); y <= int(cy + inner); ++y)
    for (int x = int(cx - inner); x <= int(cx + inner); ++x) {
      const float dx = (float(x) - cx) / inner, dy = (float(y) - cy) / inner;
      if (dx * dx + dy * dy >= 1) continue;
      // At the upper left edge dx and dy are both about -0.7, giving 0.5 and so a quarter of white
      // added; at the lower right the same amount darkens by about 0.35.
      const float light = -(dx + dy) * 0.35f;
      if (light > 0)
        c.AddLight(x, y, Rgb{1, 1, 1}, light * 0.5f);
      else
        c.Over(x, y, Rgb{0, 0, 0}, -light * 0.7f);
    }
}

namespace {

// Each glyph on a 4 x 6 grid (y down) as polylines, "x,y x,y|x,y ...".
const std::map<char, const char*>& Glyphs() {
  static const std::map<char, const char*> glyphs = {
      {'A', "0,6 2,0 4,6|0.8,3.8 3.2,3.8"},
      {'B', "0,6 0,0 3,0 4,0.8 4,2.2 3,3 0,3|3,3 4,3.8 4,5.2 3,6 0,6"},
      {'C', "4,0.8 3,0 1,0 0,1 0,5 1,6 3,6 4,5.2"},
      {'D', "0,0 0,6 2.6,6 4,4.6 4,1.4 2.6,0 0,0"},
      {'E', "4,0 0,0 0,6 4,6|0,3 3,3"},
      {'F', "4,0 0,0 0,6|0,3 3,3"},
      {'G', "4,0.8 3,0 1,0 0,1 0,5 1,6 3,6 4,5 4,3.4 2.4,3.4"},
      {'H', "0,0 0,6|4,0 4,6|0,3 4,3"},
      {'I', "2,0 2,6|1,0 3,0|1,6 3,6"},
      {'J', "4,0 4,5 3,6 1,6 0,5"},
      {'K', "0,0 0,6|4,0 0,3.6|1.4,2.6 4,6"},
      {'L', "0,0 0,6 4,6"},
      {'M', "0,6 0,0 2,3 4,0 4,6"},
      {'N', "0,6 0,0 4,6 4,0"},
      {'O', "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0"},
      {'P', "0,6 0,0 3,0 4,0.8 4,2.4 3,3.2 0,3.2"},
      {'Q', "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0|2.6,4.4 4.2,6.2"},
      {'R', "0,6 0,0 3,0 4,0.8 4,2.4 3,3.2 0,3.2|2,3.2 4,6"},
      {'S', "4,0.8 3,0 1,0 0,0.9 0,2.1 1,3 3,3 4,3.9 4,5.1 3,6 1,6 0,5.2"},
      {'T', "0,0 4,0|2,0 2,6"},
      {'U', "0,0 0,5 1,6 3,6 4,5 4,0"},
      {'V', "0,0 2,6 4,0"},
      {'W', "0,0 1,6 2,2.4 3,6 4,0"},
      {'X', "0,0 4,6|4,0 0,6"},
      {'Y', "0,0 2,3 4,0|2,3 2,6"},
      {'Z', "0,0 4,0 0,6 4,6"},
      {'0', "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0"},
      {'1', "1,1 2,0 2,6|1,6 3,6"},
      {'2', "0,1 1,0 3,0 4,1 4,2.2 0,6 4,6"},
      {'3', "0,0.8 1,0 3,0 4,0.9 4,2 3,3 1.6,3|3,3 4,3.9 4,5.1 3,6 1,6 0,5.2"},
      {'4', "3,6 3,0 0,4.2 4,4.2"},
      {'5', "4,0 0.4,0 0,3 3,2.8 4,3.8 4,5 3,6 1,6 0,5.2"},
      {'6', "3.6,0 1.6,0 0,2 0,5 1,6 3,6 4,5 4,3.8 3,3 0,3"},
      {'7', "0,0 4,0 1.4,6"},
      {'8', "1,0 3,0 4,0.9 4,2.1 3,3 1,3 0,2.1 0,0.9 1,0|1,3 0,3.9 0,5.1 1,6 3,6 4,5.1 4,3.9 3,3"},
      {'9', "4,3 1,3 0,2.2 0,1 1,0 3,0 4,1 4,4 2.4,6 0.6,6"},
      {'.', "2,5.75 2,5.8"},
      {'-', "0.8,3.2 3.2,3.2"},
      {'\'', "2,0 2,1.4"},
      {'&', "4,6 0.6,2 0.6,0.8 1.4,0 2.4,0 3,0.8 3,1.6 0.4,4 0.4,5.2 1.2,6 2.4,6 4,4"},
  };
  return glyphs;
}

struct Segment {
  float ax, ay, bx, by;
};

std::vector<Segment> TextSegments(const std::string& text, float x, float y, float height) {
  std::vector<Segment> out;
  // A glyph is 6 units high and 4 wide.
  const float unit = height / 6.0f;
  float pen = x;
  for (char ch : text) {
    // The cast is needed because toupper is undefined for negative values, which a plain char can
    // hold.
    const char upper = char(std::toupper(static_cast<unsigned char>(ch)));
    auto it = Glyphs().find(upper);
    if (it != Glyphs().end()) {
      const char* s = it->second;
      float px = 0, py = 0;
      bool have = false;
      while (*s) {
        // A bar lifts the pen: the next point starts a new line instead of being joined to the
        // last one.
        if (*s == '|') {
          have = false;
          ++s;
          continue;
        }
        if (*s == ' ') {
          ++s;
          continue;
        }
        char* end = nullptr;
        const float gx = std::strtof(s, &end);
        s = end + 1;  // the comma
        // strtof stops at the comma, which is skipped by hand, and then at the space or bar that
        // ends the pair. The glyph strings must keep to that form.
        const float gy = std::strtof(s, &end);
        s = end;
        const float qx = pen + gx * unit, qy = y + gy * unit;
        if (have) out.push_back({px, py, qx, qy});
        px = qx;
        py = qy;
        have = true;
      }
    }
    // Four units of glyph and 1.6 of gap. This also runs for characters without a glyph, so a
    // space simply advances the pen.
    pen += 5.6f * unit;
  }
  return out;
}

}  // namespace

std::vector<StrokeSegment> StrokeSegments(const std::string& text, float x, float y, float height) {
  std::vector<StrokeSegment> out;
  for (const Segment& s : TextSegments(text, x, y, height)) out.push_back({s.ax, s.ay, s.bx, s.by});
  return out;
}

float StrokeTextWidth(const std::string& text, float height) {
  if (text.empty()) return 0;
  // The gap after the last letter is taken off: two letters at height 6 are 9.6 wide. The advance
  // must match the one in TextSegments or centred text shifts.
  return (5.6f * float(text.size()) - 1.6f) * height / 6.0f;
}

void StrokeText(Canvas& c, const std::string& text, float x, float y, float height, float weight, const Rgb& colour,
                float alpha) {
  const std::vector<Segment> segs = TextSegments(text, x, y, height);
  const float h = weight / 2 + 1;
  const int ix0 = std::max(0, int(x - h)), ix1 = std::min(c.width() - 1, int(x + StrokeTextWidth(text, height) + h));
  const int iy0 = std::max(0, int(y - h)), iy1 = std::min(c.height() - 1, int(y + height + h));
  for (int py = iy0; py <= iy1; ++py)
    for (int px = ix0; px <= ix1; ++px) {
      float d = 1e9f;
      // Taking the nearest of all segments and blending once per pixel keeps joints and crossings
      // from turning darker when alpha is below 1, as separate StrokeLine calls would. Text
      // without any segments leaves d huge and draws nothing.
      for (const Segment& s : segs)
        d = std::min(d, SegmentDistance(float(px) + 0.5f, float(py) + 0.5f, s.ax, s.ay, s.bx, s.by));
      const float k = std::clamp(weight / 2 - d + 0.5f, 0.0f, 1.0f);
      if (k > 0) c.Over(px, py, colour, k * alpha);
    }
}

void StrokeTextCentred(Canvas& c, const std::string& text, float cx, float y, float height, float weight,
                       const Rgb& colour, float alpha) {
  StrokeText(c, text, cx - StrokeTextWidth(text, height) / 2, y, height, weight, colour, alpha);
}

void Vignette(Canvas& c, float strength) {
  const float cx = float(c.width()) / 2, cy = float(c.height()) / 2;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      const float dx = (float(x) - cx) / cx, dy = (float(y) - cy) / cy;
      // The halved sum is 1 in the corners and 0.5 at the middle of a side, so a strength of 0.2
      // leaves 0.8 and 0.9 of the light there. Alpha is kept as it was.
      const float k = 1.0f - strength * std::clamp((dx * dx + dy * dy) * 0.5f, 0.0f, 1.0f);
      const Rgb p = c.Get(x, y);
      c.Set(x, y, Scaled(p, k), c.Alpha(x, y));
    }
}

}  // namespace menuart
