// The splash picture the game shows while it loads ("zd.dat/orla.jpg") and
// its soft-edged gray mask ("zd.dat/orlaa.jpg"): a dusk road running out of
// a port city towards the hills, with the game's name across the sky.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/mkdata/dataset.h"
#include "tools/mkdata/image_writers.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 300;

// Block letters, 5 x 7, for the name.
struct Letter {
  char c;
  const char* rows[7];
};
const Letter kLetters[] = {
    {'K', {"X...X", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X"}},
    {'E', {"XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"}},
    {'S', {".XXXX", "X....", "X....", ".XXX.", "....X", "....X", "XXXX."}},
    {'T', {"XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "..X.."}},
    {'R', {"XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"}},
    {'L', {"X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"}},
    {'U', {"X...X", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."}},
    {'N', {"X...X", "XX..X", "X.X.X", "X..XX", "X...X", "X...X", "X...X"}},
};

bool LetterCell(char c, int col, int row) {
  for (const Letter& l : kLetters)
    if (l.c == c) return col >= 0 && col < 5 && row >= 0 && row < 7 && l.rows[row][col] == 'X';
  return false;
}

// Coverage of the text at a point, for text of cell size `cell` whose top
// left is at (x0, y0); cells are slanted a little to the right for speed.
bool TextAt(const char* text, double x0, double y0, double cell, double slant, double px, double py) {
  double ly = (py - y0) / cell;
  if (ly < 0 || ly >= 7) return false;
  double lx = (px - x0 - slant * (7 - ly) * cell) / cell;
  int index = int(std::floor(lx / 6));
  if (lx < 0 || text[0] == 0) return false;
  int n = 0;
  while (text[n]) ++n;
  if (index >= n) return false;
  int col = int(std::floor(lx - index * 6));
  return LetterCell(text[index], col, int(ly));
}

double Mix(double a, double b, double t) { return a + (b - a) * t; }
double Clamp01(double v) { return std::min(1.0, std::max(0.0, v)); }

void Blend(double* rgb, double r, double g, double b, double a) {
  rgb[0] = Mix(rgb[0], r, a);
  rgb[1] = Mix(rgb[1], g, a);
  rgb[2] = Mix(rgb[2], b, a);
}

// The scene at one point, before the name.
void Scene(double x, double y, double* rgb) {
  const double horizon = kHeight * 0.58;
  if (y < horizon) {
    // Dusk: deep blue above, orange at the horizon, a low sun.
    double t = y / horizon;
    rgb[0] = Mix(18, 250, t * t);
    rgb[1] = Mix(22, 140, t * t);
    rgb[2] = Mix(70, 60, t);
    double dx = x - kWidth * 0.68, dy = y - horizon + 6;
    double d = std::sqrt(dx * dx + dy * dy);
    if (d < 26) Blend(rgb, 255, 226, 150, Clamp01((26 - d) / 3));
    else if (d < 70) Blend(rgb, 255, 190, 110, 0.35 * (70 - d) / 44);
    // The city: blocks of towers with a few lit windows, and cranes by the port.
    int block = int(x) / 14;
    double h = 22 + double((block * 37) % 41) + ((block % 5 == 0) ? 18 : 0);
    if (y > horizon - h) {
      rgb[0] = 28;
      rgb[1] = 24;
      rgb[2] = 40;
      int wx = int(x) % 14, wy = int(horizon - y) % 7;
      if (wx > 3 && wx < 7 && wy > 2 && ((block * 13 + int(horizon - y) / 7) % 4 == 0)) {
        rgb[0] = 255;
        rgb[1] = 210;
        rgb[2] = 120;
      }
    }
    double crane = kWidth * 0.12;
    if ((std::fabs(x - crane) < 2 && y > horizon - 78) ||
        (y > horizon - 80 && y < horizon - 75 && x > crane - 10 && x < crane + 60)) {
      rgb[0] = 20;
      rgb[1] = 18;
      rgb[2] = 30;
    }
    return;
  }
  // Fields either side, darker towards the viewer.
  double t = (y - horizon) / (kHeight - horizon);
  rgb[0] = Mix(70, 20, t);
  rgb[1] = Mix(60, 34, t);
  rgb[2] = Mix(50, 24, t);
  // The road: a wedge from the vanishing point, with its dashed centre line.
  double vx = kWidth * 0.45;
  double half = 4 + t * kWidth * 0.42;
  double off = x - vx - t * t * 60;  // a bend to the right near the viewer
  if (std::fabs(off) < half) {
    rgb[0] = Mix(70, 46, t);
    rgb[1] = Mix(66, 44, t);
    rgb[2] = Mix(72, 52, t);
    double edge = half - std::fabs(off);
    if (edge < 1 + 3 * t) Blend(rgb, 230, 230, 220, 0.9);
    double z = 1.0 / (t + 0.05);
    if (std::fabs(off) < 0.5 + 2.5 * t && std::fmod(z, 2.0) < 1.0) Blend(rgb, 250, 210, 60, 0.95);
  }
}

void Pixel(double x, double y, double* rgb) {
  Scene(x, y, rgb);
  // The name, in yellow with a dark outline and a drop shadow.
  const char* name1 = "KESTREL";
  const char* name2 = "RUN";
  const double cell = 7.5;
  const double slant = 0.12;
  double w1 = 7 * 6 * cell - cell, w2 = 3 * 6 * cell - cell;
  double x1 = (kWidth - w1) / 2, y1 = 26;
  double x2 = (kWidth - w2) / 2 + 70, y2 = y1 + 8 * cell;
  auto any = [&](double px, double py) {
    return TextAt(name1, x1, y1, cell, slant, px, py) || TextAt(name2, x2, y2, cell, slant, px, py);
  };
  if (any(x - 4, y - 4)) Blend(rgb, 0, 0, 0, 0.45);
  bool outline = false;
  for (int dy = -2; dy <= 2 && !outline; ++dy)
    for (int dx = -2; dx <= 2 && !outline; ++dx) outline = any(x + dx, y + dy);
  if (outline) Blend(rgb, 40, 16, 8, 1.0);
  if (any(x, y)) {
    double t = Clamp01((y - y1) / (y2 + 7 * cell - y1));
    Blend(rgb, 255, Mix(236, 150, t), Mix(90, 20, t), 1.0);
  }
}

}  // namespace

void AddSplashData(DataSet& data) {
  Picture picture(kWidth, kHeight);
  Picture mask(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Four samples a pixel, so the letters' edges and the road are smooth.
      double sum[3] = {0, 0, 0};
      for (int s = 0; s < 4; ++s) {
        double rgb[3];
        Pixel(x + 0.25 + 0.5 * (s & 1), y + 0.25 + 0.5 * (s >> 1), rgb);
        for (int c = 0; c < 3; ++c) sum[c] += rgb[c];
      }
      picture.Set(x, y, int(sum[0] / 4 + 0.5), int(sum[1] / 4 + 0.5), int(sum[2] / 4 + 0.5));
      // The mask: opaque inside a rounded rectangle, fading to nothing over
      // its last 28 pixels, so the desktop shows through the edges.
      const double feather = 28, radius = 40;
      double dx = std::max(0.0, std::max(radius - x, x - (kWidth - 1 - radius)));
      double dy = std::max(0.0, std::max(radius - y, y - (kHeight - 1 - radius)));
      double outside = std::sqrt(dx * dx + dy * dy) - (radius - feather);
      double a = Clamp01(1.0 - outside / feather);
      a = a * a * (3 - 2 * a);
      int m = int(a * 255 + 0.5);
      mask.Set(x, y, m, m, m);
    }
  JpegWriteOptions colour;
  colour.quality = 92;
  data.Add("zd.dat", "orla.jpg", WriteJpeg(picture, colour));
  JpegWriteOptions gray;
  gray.quality = 95;
  gray.gray = true;
  data.Add("zd.dat", "orlaa.jpg", WriteJpeg(mask, gray));
}
