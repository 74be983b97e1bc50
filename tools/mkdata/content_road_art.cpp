/*
 * Draws procedural pictures pixel by pixel and builds textured meshes, then passes both as encoded
 * bytes to a DataSet. Discs, rings, rectangles, triangles, lines and letters all end in Blend,
 * which clips to the picture and mixes colours, so shapes may hang over an edge. Noise and Grain
 * take their randomness from one stateless coordinate hash, so equal arguments give equal pixels.
 * In ModelBuilder, Material and Vertex hand out the indexes that faces refer to, so they are
 * called first; faces collect per material until Write flattens them into one mesh.
 */
#include "tools/mkdata/content_road_art.h"

#include <algorithm>
#include <cstring>

namespace roadart {

namespace {

// Relies on unsigned wraparound, so the sums and products may overflow freely. The shifts fold
// high bits into the low ones, which matter most because Lattice keeps 16 of them and Grain 8.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

float Lattice(int x, int y, int cells, uint32_t seed) {
  // The remainder of a negative number is negative in C++, so cells is added and the remainder
  // taken again: with 4 cells, -1 gives -1, then 3, the last cell. cells must be at least 1.
  x = ((x % cells) + cells) % cells;
  y = ((y % cells) + cells) % cells;
  return float(Hash(uint32_t(x), uint32_t(y), seed) & 0xFFFF) / 65535.0f;
}

uint8_t Byte(float v) {
  // Written as a negated test so that NaN also becomes 0 instead of reaching the integer cast.
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  // The added half rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
  return uint8_t(v * 255.0f + 0.5f);
}

// 5 x 7 glyphs, rows top to bottom.
struct Glyph {
  // Every row must hold five characters, since Text reads columns 0 to 4 without checking the
  // length.
  char c;
  const char* rows[7];
};
const Glyph kGlyphs[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ####", "#    ", "#    ", "# ###", "#   #", "#   #", " ### "}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", "     ", "  #  "}},
    {':', {"     ", "  #  ", "     ", "     ", "     ", "  #  ", "     "}},
    {'\'', {"  #  ", "  #  ", "     ", "     ", "     ", "     ", "     "}},
};

const Glyph* FindGlyph(char c) {
  // Lower case shares the capital shapes. A character without a glyph, such as a space, yields
  // nullptr, and Text then leaves a blank cell.
  if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  for (const Glyph& g : kGlyphs)
    if (g.c == c) return &g;
  return nullptr;
}

}  // namespace

// Blends the random values at the four lattice corners around the pixel. The pattern repeats after
// n * period pixels, which is exactly 256 when period divides 256: period 16 gives 16 cells. Above
// a period of 128 there is one cell, all four corners agree and the result is flat.
float Noise(int x, int y, int period, uint32_t seed) {
  if (period < 1) period = 1;
  const int cells = 1;
  (void)cells;
  // Lattice cells of `period` pixels over a tile that repeats every 256.
  const int n = std::max(1, 256 / period);
  const float fx = float(x) / float(period), fy = float(y) / float(period);
  // floor rather than a plain cast keeps tx and ty within 0..1 for negative coordinates too.
  const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
  float tx = fx - float(ix), ty = fy - float(iy);
  // Smoothing flattens the slope at both ends, so cell borders don't show as creases: 0.25 becomes
  // 0.0625 * 2.5 = 0.156.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  const float a = Lattice(ix, iy, n, seed), b = Lattice(ix + 1, iy, n, seed);
  const float c = Lattice(ix, iy + 1, n, seed), d = Lattice(ix + 1, iy + 1, n, seed);
  return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

float Fractal(int x, int y, int period, uint32_t seed, int octaves) {
  float sum = 0, weight = 0, w = 1;
  // Each octave halves both period and weight and shifts the seed so the layers differ. It stops
  // early once the period reaches 0: starting at 4, only periods 4, 2 and 1 are summed, whatever
  // octaves asks for.
  for (int o = 0; o < octaves && period >= 1; ++o) {
    sum += Noise(x, y, period, seed + uint32_t(o) * 101u) * w;
    weight += w;
    w *= 0.5f;
    period /= 2;
  }
  // Dividing by the weights actually used (1 + 0.5 + 0.25 = 1.75 for three octaves) keeps the
  // result in 0..1.
  return weight > 0 ? sum / weight : 0.0f;
}

// t is not clamped here, nor are the results of Scale; values outside 0..1 are cut only when Byte
// stores them.
Rgb Mix(Rgb a, Rgb b, float t) { return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Scale(Rgb c, float k) { return Rgb{c.r * k, c.g * k, c.b * k}; }

// Overwrites the pixel including its alpha, unlike Blend. Coordinates outside the picture are
// ignored.
void Put(Picture& p, int x, int y, Rgb c, float alpha) {
  if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
  p.Set(x, y, Byte(c.r), Byte(c.g), Byte(c.b), Byte(alpha));
}

void Blend(Picture& p, int x, int y, Rgb c, float alpha) {
  if (x < 0 || y < 0 || x >= p.width || y >= p.height || !(alpha > 0)) return;
  uint8_t* px = p.At(x, y);
  const float a = std::min(alpha, 1.0f);
  // The bytes lie in the order blue, green, red, the reverse of Rgb. The fourth is left alone.
  px[0] = Byte((px[0] / 255.0f) * (1 - a) + c.b * a);
  px[1] = Byte((px[1] / 255.0f) * (1 - a) + c.g * a);
  px[2] = Byte((px[2] / 255.0f) * (1 - a) + c.r * a);
}

// x1 and y1 are exclusive, so rectangles that share an edge coordinate don't overlap. The loops
// are clipped first, so an oversized rectangle costs no extra steps.
void FillRect(Picture& p, int x0, int y0, int x1, int y1, Rgb c, float alpha) {
  for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x) Blend(p, x, y, c, alpha);
}

void FillDisc(Picture& p, float cx, float cy, float r, Rgb c, float alpha) {
  for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
    for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x) {
      const float d = std::sqrt((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy));
      // Coverage fades over one pixel across the rim, measured from the pixel's centre: with r =
      // 6, a distance of 6.2 gives 0.3. The loop bounds reach one pixel further out to catch that
      // fringe.
      const float cover = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
      Blend(p, x, y, c, cover * alpha);
    }
}

void Ring(Picture& p, float cx, float cy, float r0, float r1, Rgb c) {
  for (int y = int(cy - r1 - 1); y <= int(cy + r1 + 1); ++y)
    for (int x = int(cx - r1 - 1); x <= int(cx + r1 + 1); ++x) {
      const float d = std::sqrt((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy));
      // The nearer of the two rims decides the coverage, so both get the same soft edge. With
      // radii 48 and 62, distance 55 is full and 62.2 gives 0.3.
      const float cover = std::clamp(std::min(r1 - d, d - r0) + 0.5f, 0.0f, 1.0f);
      Blend(p, x, y, c, cover);
    }
}

void FillTriangle(Picture& p, float x0, float y0, float x1, float y1, float x2, float y2, Rgb c) {
  const int minX = int(std::floor(std::min({x0, x1, x2}))), maxX = int(std::ceil(std::max({x0, x1, x2})));
  const int minY = int(std::floor(std::min({y0, y1, y2}))), maxY = int(std::ceil(std::max({y0, y1, y2})));
  auto edge = [](float ax, float ay, float bx, float by, float px, float py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
  };
  // Twice the signed area. Dividing the edge values by it cancels the sign, so corners may come in
  // either winding. A zero area would divide by zero, hence the early return.
  const float area = edge(x0, y0, x1, y1, x2, y2);
  if (area == 0) return;
  for (int y = minY; y <= maxY; ++y)
    for (int x = minX; x <= maxX; ++x) {
      int inside = 0;
      for (int s = 0; s < 4; ++s) {
        // Four samples per pixel, at 0.25 and 0.75 in each direction. The number that falls inside
        // sets the opacity in quarters, which softens slanted edges.
        const float px = x + 0.25f + 0.5f * (s & 1), py = y + 0.25f + 0.5f * (s >> 1);
        const float w0 = edge(x1, y1, x2, y2, px, py) / area, w1 = edge(x2, y2, x0, y0, px, py) / area;
        const float w2 = edge(x0, y0, x1, y1, px, py) / area;
        if (w0 >= 0 && w1 >= 0 && w2 >= 0) ++inside;
      }
      if (inside) Blend(p, x, y, c, inside / 4.0f);
    }
}

void ThickLine(Picture& p, float x0, float y0, float x1, float y1, float width, Rgb c) {
  const float dx = x1 - x0, dy = y1 - y0;
  const float len = std::sqrt(dx * dx + dy * dy);
  if (len <= 0) return;
  // Half the width along the line's normal: from (0,0) to (10,0) with width 4 this is (0,2), so
  // the band runs from y = -2 to 2. Ends are cut square at the two points, and a zero-length line
  // draws nothing because it has no normal.
  const float nx = -dy / len * width * 0.5f, ny = dx / len * width * 0.5f;
  FillTriangle(p, x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, c);
  FillTriangle(p, x0 + nx, y0 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny, c);
}

// Each character takes five cells and a gap, less the gap after the last: "100" at scale 5 is 3 *
// 30 - 5 = 85 pixels. Characters without a glyph count too, as Text also reserves their place.
int TextWidth(const std::string& text, int scale) { return text.empty() ? 0 : int(text.size()) * 6 * scale - scale; }

// x and y are the top left corner of the first character. Callers centre a line themselves by
// subtracting half of TextWidth.
void Text(Picture& p, const std::string& text, int x, int y, int scale, Rgb c) {
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph* g = FindGlyph(text[i]);
    if (!g) continue;
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col)
        if (g->rows[row][col] == '#')
          FillRect(p, x + int(i) * 6 * scale + col * scale, y + row * scale, x + int(i) * 6 * scale + (col + 1) * scale,
                   y + (row + 1) * scale, c);
  }
}

Picture Glow(int size, Rgb centre, Rgb rim, float core, float power) {
  Picture p(size, size);
  const float h = size * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Distance is measured in half sizes, so 1 is the middle of an edge; corners lie beyond it
      // and the max below turns them to 0.
      const float d = std::sqrt((x + 0.5f - h) * (x + 0.5f - h) + (y + 0.5f - h) * (y + 0.5f - h)) / h;
      // core must be below 1, as 1 - core is the divisor. With core 0.2 and power 2, distance 0.6
      // gives 1 - 0.4 / 0.8 = 0.5, squared 0.25.
      float k = d < core ? 1.0f : std::pow(std::max(0.0f, 1.0f - (d - core) / (1.0f - core)), power);
      const Rgb c = Mix(rim, centre, d < core ? 1.0f : k);
      // The strength goes into both the colour and the alpha, so the picture fades to black as
      // well as to transparent.
      Put(p, x, y, Scale(c, k), k);
    }
  return p;
}

void Grain(Picture& p, uint32_t seed, float amount) {
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      // The noise is centred on zero, so average brightness holds: amount 0.1 shifts a pixel by at
      // most 0.05 either way. All three channels move together, and alpha stays.
      const float n = (float(Hash(uint32_t(x), uint32_t(y), seed) & 0xFF) / 255.0f - 0.5f) * amount;
      uint8_t* px = p.At(x, y);
      for (int k = 0; k < 3; ++k) px[k] = Byte(px[k] / 255.0f + n);
    }
}

void AddAtPath(DataSet& data, const std::string& fullPath, std::vector<uint8_t> bytes) {
  // Only the first slash splits the path; later ones stay in the member name. The path needs one,
  // because without it both parts would be the entire string.
  const size_t slash = fullPath.find('/');
  data.Add(fullPath.substr(0, slash), fullPath.substr(slash + 1), std::move(bytes));
}

void AddJpeg(DataSet& data, const std::string& archive, const std::string& path, const Picture& p, int quality) {
  JpegWriteOptions o;
  o.quality = quality;
  data.Add(archive, path, WriteJpeg(p, o));
}

void AddTga(DataSet& data, const std::string& archive, const std::string& path, const Picture& p, int bits) {
  data.Add(archive, path, WriteTga(p, bits));
}

void AddBmp(DataSet& data, const std::string& archive, const std::string& path, const Picture& p) {
  data.Add(archive, path, WriteBmp24(p));
}

// ---- models ----

int ModelBuilder::Material(const std::string& name, const std::string& map, int r, int g, int b, bool twoSided,
                           bool additive) {
  // Materials are shared by name. A second call with a known name returns the first index and
  // ignores its other arguments.
  for (size_t i = 0; i < materials_.size(); ++i)
    if (materials_[i].name == name) return int(i);
  threeds::MaterialSpec m;
  m.name = name;
  m.r = uint8_t(r);
  m.g = uint8_t(g);
  m.b = uint8_t(b);
  m.twoSided = twoSided;
  m.additive = additive;
  m.map0 = map;
  materials_.push_back(m);
  // faces_ runs parallel to materials_, one list each, so both must grow together; Write pairs
  // them by index.
  faces_.emplace_back();
  return int(materials_.size()) - 1;
}

// Vertices are never merged, so faces that meet can carry different texture coordinates. v is
// stored negated, which lets callers count it downwards from the top, as Panel does.
int ModelBuilder::Vertex(float x, float y, float z, float u, float v) {
  vertices_.push_back(threeds::ToFileAxes(x, y, z));
  uvs_.push_back(threeds::Float2{u, -v});
  return int(vertices_.size()) - 1;
}

void ModelBuilder::Triangle(int material, int a, int b, int c) {
  // Faces with an unknown material are dropped silently. The corner indexes are not checked, and
  // they are stored in 16 bits, so a model must stay within 65536 vertices.
  if (material < 0 || material >= int(faces_.size())) return;
  // Game order in, file order out (the reader reverses the corners).
  faces_[size_t(material)].push_back(threeds::FaceSpec{uint16_t(c), uint16_t(b), uint16_t(a), 0});
}

void ModelBuilder::Quad(int material, int a, int b, int c, int d) {
  Triangle(material, a, b, c);
  Triangle(material, a, c, d);
}

// Expects x0 < x1, y0 < y1 and z0 < z1; swapping one pair would turn the faces inwards. Each face
// has its own four corners, and its texture starts at one of them: 24 units at s = 12 show the
// picture twice.
void ModelBuilder::Box(int m, float x0, float x1, float y0, float y1, float z0, float z1, float s, bool bottom) {
  auto face = [&](float ax, float ay, float az, float bx, float by, float bz, float cx, float cy, float cz, float dx,
                  float dy, float dz, float w, float h) {
    const int a = Vertex(ax, ay, az, 0, 0), b = Vertex(bx, by, bz, w / s, 0);
    const int c = Vertex(cx, cy, cz, w / s, h / s), d = Vertex(dx, dy, dz, 0, h / s);
    Quad(m, a, b, c, d);
  };
  const float wx = x1 - x0, wy = y1 - y0, wz = z1 - z0;
  // Each face listed so that (b - a) x (c - a) points out of the box.
  face(x0, y1, z0, x1, y1, z0, x1, y0, z0, x0, y0, z0, wx, wy);  // -z
  face(x1, y1, z1, x0, y1, z1, x0, y0, z1, x1, y0, z1, wx, wy);  // +z
  face(x0, y1, z1, x0, y1, z0, x0, y0, z0, x0, y0, z1, wz, wy);  // -x
  face(x1, y1, z0, x1, y1, z1, x1, y0, z1, x1, y0, z0, wz, wy);  // +x
  face(x0, y1, z1, x1, y1, z1, x1, y1, z0, x0, y1, z0, wx, wz);  // top
  if (bottom) face(x0, y0, z0, x1, y0, z0, x1, y0, z1, x0, y0, z1, wx, wz);
}

// Builds only the side walls, so both ends are open and need something to cover them where they
// can be seen. The picture goes once around whatever the radius, and repeats upwards every s
// units.
void ModelBuilder::Post(int m, float x, float z, float r, float y0, float y1, float s) {
  const int sides = 8;
  for (int i = 0; i < sides; ++i) {
    const float a0 = 6.2831853f * i / sides, a1 = 6.2831853f * (i + 1) / sides;
    const float u0 = float(i) / sides, u1 = float(i + 1) / sides;
    const float h = (y1 - y0) / s;
    const int a = Vertex(x + r * std::cos(a0), y1, z + r * std::sin(a0), u0, 0);
    const int b = Vertex(x + r * std::cos(a1), y1, z + r * std::sin(a1), u1, 0);
    const int c = Vertex(x + r * std::cos(a1), y0, z + r * std::sin(a1), u1, h);
    const int d = Vertex(x + r * std::cos(a0), y0, z + r * std::sin(a0), u0, h);
    Quad(m, a, b, c, d);
  }
}

// Passing x0 greater than x1 flips the winding, so the front then faces +z; callers use this for
// two-sided boards. A negative back leaves the reverse out. The back has its own corners with u
// reversed, so its picture isn't mirrored.
void ModelBuilder::Panel(int front, int back, float x0, float x1, float y0, float y1, float z) {
  {
    const int a = Vertex(x0, y1, z, 0, 0), b = Vertex(x1, y1, z, 1, 0), c = Vertex(x1, y0, z, 1, 1),
              d = Vertex(x0, y0, z, 0, 1);
    Quad(front, a, b, c, d);
  }
  if (back >= 0) {
    const int a = Vertex(x1, y1, z, 0, 0), b = Vertex(x0, y1, z, 1, 0), c = Vertex(x0, y0, z, 1, 1),
              d = Vertex(x1, y0, z, 0, 1);
    Quad(back, a, b, c, d);
  }
}

void ModelBuilder::Dummy(const std::string& name, float x, float y, float z) { dummies_.push_back(Dummy_{name, x, y, z}); }

std::vector<uint8_t> ModelBuilder::Write(const std::string& meshName) const {
  threeds::ModelSpec file;
  file.materials = materials_;
  threeds::ObjectSpec mesh;
  mesh.kind = threeds::ObjectSpec::kMesh;
  mesh.name = meshName;
  mesh.mesh.vertices = vertices_;
  mesh.mesh.mapping = uvs_;
  uint16_t first = 0;
  // Faces are laid out material by material, and first numbers them across the whole mesh: 10
  // faces of the first material and 2 of the second give groups 0..9 and 10..11. Being 16 bits
  // wide, it allows at most 65536 faces. A material without faces stays listed but gets no group.
  for (size_t m = 0; m < faces_.size(); ++m) {
    threeds::MaterialGroup group;
    group.material = materials_[m].name;
    for (const threeds::FaceSpec& f : faces_[m]) {
      mesh.mesh.faces.push_back(f);
      group.faces.push_back(first++);
    }
    if (!group.faces.empty()) mesh.mesh.groups.push_back(group);
  }
  file.objects.push_back(mesh);
  // The keyframer part is switched on only when there are dummies to put in it; they are numbered
  // from 0 in the order they were added.
  if (!dummies_.empty()) {
    file.keyframer = true;
    uint16_t id = 0;
    for (const Dummy_& d : dummies_) file.nodes.push_back(threeds::DummyNode(d.name, id++, d.x, d.y, d.z));
  }
  return threeds::WriteModel(file);
}

}  // namespace roadart
