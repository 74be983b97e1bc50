// The drawing kit of the menus' demo pictures: a float canvas with alpha,
// anti-aliased shapes, soft glows, smooth noise and a stroke lettering for
// captions, so the menu art is painted from shapes rather than pasted.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/mkdata/image_writers.h"

namespace menuart {

struct Rgb {
  float r = 0, g = 0, b = 0;
};
Rgb Mix(const Rgb& a, const Rgb& b, float t);
Rgb Scaled(const Rgb& c, float k);
Rgb Hex(uint32_t rgb);

// 0..1, the same for the same arguments.
float Hash01(int x, int y, uint32_t seed);
// Smooth value noise in 0..1, one cell per unit.
float Noise(float x, float y, uint32_t seed);
// Several octaves of Noise, 0..1.
float Fbm(float x, float y, int octaves, uint32_t seed);

// Colour and coverage per pixel, in 0..1 floats.
class Canvas {
 public:
  Canvas(int width, int height);
  int width() const { return w_; }
  int height() const { return h_; }

  Rgb Get(int x, int y) const;
  float Alpha(int x, int y) const;
  void Set(int x, int y, const Rgb& c, float alpha = 1.0f);
  // Paints c over the pixel with coverage a (the pixel's alpha grows too).
  void Over(int x, int y, const Rgb& c, float a);
  // Adds light to the colour (alpha grows by the light's strength).
  void AddLight(int x, int y, const Rgb& c, float k);
  void Fill(const Rgb& c, float alpha = 1.0f);
  // Rows from top to bottom blend from top to bottom colour.
  void VerticalGradient(const Rgb& top, const Rgb& bottom, int y0 = 0, int y1 = -1);

  Picture ToPicture() const;

 private:
  int w_, h_;
  std::vector<float> px_;  // r, g, b, a
};

using Points = std::vector<std::pair<float, float>>;

// Anti-aliased shapes (4 x 4 samples a pixel near their edges).
void FillRect(Canvas& c, float x0, float y0, float x1, float y1, const Rgb& colour, float alpha = 1.0f);
void FillCircle(Canvas& c, float cx, float cy, float radius, const Rgb& colour, float alpha = 1.0f);
void FillRing(Canvas& c, float cx, float cy, float inner, float outer, const Rgb& colour, float alpha = 1.0f);
void FillPolygon(Canvas& c, const Points& points, const Rgb& colour, float alpha = 1.0f);
void StrokeLine(Canvas& c, float x0, float y0, float x1, float y1, float width, const Rgb& colour,
                float alpha = 1.0f);
// A soft additive spot: k at the centre falling off as a Gaussian of sigma.
void Glow(Canvas& c, float cx, float cy, float sigma, const Rgb& colour, float k);
// A bevelled disc: face colour lit from the upper left, a dark rim.
void Medallion(Canvas& c, float cx, float cy, float radius, const Rgb& face, const Rgb& rim);

// Capitals, digits, blank, '.', '-', '&' and '\'' as strokes: a letter is
// 0.62 x height wide, lines of width weight.
float StrokeTextWidth(const std::string& text, float height);
void StrokeText(Canvas& c, const std::string& text, float x, float y, float height, float weight,
                const Rgb& colour, float alpha = 1.0f);
// Centred on cx.
void StrokeTextCentred(Canvas& c, const std::string& text, float cx, float y, float height, float weight,
                       const Rgb& colour, float alpha = 1.0f);

// The strokes of a text as segments (x0, y0, x1, y1), y growing downwards:
// the 3D logos are built from them.
struct StrokeSegment {
  float x0, y0, x1, y1;
};
std::vector<StrokeSegment> StrokeSegments(const std::string& text, float x, float y, float height);

// Darkens the picture towards its edges.
void Vignette(Canvas& c, float strength);

}  // namespace menuart
