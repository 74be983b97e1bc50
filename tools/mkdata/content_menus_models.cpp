// The 3D pieces of the menus' demo data: the two chrome logos of the intros
// in "menufx.dat" with their chrome maps, captions, backdrops and shadows,
// and the showroom of car selection: the stone floor, the edge overlay, the
// showroom chrome, the lens-flare elements, the tyre stack and the street
// lamp.
//
// The one thing to know: the models are designed in the game's axes (y up,
// the developer's logo facing +z, the publisher's standing on y = 0) and
// written through the 3DS writer's axis change; the showroom's tyres and
// lamp are drawn at 3.9 times their model size.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/mkdata/content_menus.h"
#include "tools/mkdata/content_menus_art.h"
#include "tools/mkdata/dataset.h"
#include "tools/mkdata/image_writers.h"
#include "tools/mkdata/three_ds_writer.h"

using namespace menuart;
using threeds::FaceSpec;
using threeds::Float2;
using threeds::Float3;

namespace {

constexpr float kPi = 3.14159265f;

std::vector<uint8_t> Jpeg(const Canvas& c) {
  JpegWriteOptions o;
  o.quality = 90;
  return WriteJpeg(c.ToPicture(), o);
}

// ---- building meshes ----

struct Mesh {
  std::vector<Float3> vertices;  // game axes
  std::vector<Float2> uv;
  std::vector<FaceSpec> faces;

  uint16_t Vertex(Float3 p, Float2 t) {
    vertices.push_back(p);
    uv.push_back(t);
    return uint16_t(vertices.size() - 1);
  }
  // A quad a, b, c, d, its front seen with the corners clockwise.
  void Quad(Float3 a, Float3 b, Float3 c, Float3 d, float uvScale) {
    auto t = [&](Float3 p) { return Float2{(p.x + p.z) * uvScale, p.y * uvScale}; };
    const uint16_t i = Vertex(a, t(a)), j = Vertex(b, t(b)), k = Vertex(c, t(c)), l = Vertex(d, t(d));
    faces.push_back({i, j, k});
    faces.push_back({i, k, l});
  }
  // A box round the segment from (x0, y0) to (x1, y1) in the plane z = 0:
  // width across it, depth along z.
  void Bar(float x0, float y0, float x1, float y1, float width, float depth, float uvScale) {
    float dx = x1 - x0, dy = y1 - y0;
    const float len = std::hypot(dx, dy);
    if (len < 1e-4f) {
      dx = 1;
      dy = 0;
    } else {
      dx /= len;
      dy /= len;
    }
    // Grown a little along the segment so the joints close.
    const float h = width / 2;
    x0 -= dx * h * 0.6f;
    y0 -= dy * h * 0.6f;
    x1 += dx * h * 0.6f;
    y1 += dy * h * 0.6f;
    const float nx = -dy * h, ny = dx * h, z = depth / 2;
    const Float3 p[8] = {{x0 + nx, y0 + ny, z},  {x1 + nx, y1 + ny, z},  {x1 - nx, y1 - ny, z},  {x0 - nx, y0 - ny, z},
                         {x0 + nx, y0 + ny, -z}, {x1 + nx, y1 + ny, -z}, {x1 - nx, y1 - ny, -z}, {x0 - nx, y0 - ny, -z}};
    Quad(p[0], p[1], p[2], p[3], uvScale);  // front (+z)
    Quad(p[5], p[4], p[7], p[6], uvScale);  // back
    Quad(p[4], p[5], p[1], p[0], uvScale);
    Quad(p[3], p[2], p[6], p[7], uvScale);
    Quad(p[4], p[0], p[3], p[7], uvScale);
    Quad(p[1], p[5], p[6], p[2], uvScale);
  }
  // A tube about the y axis from y0 to y1: radius r, segments around.
  void Cylinder(float cx, float cz, float y0, float y1, float r, int segments, float uvScale, bool caps) {
    for (int i = 0; i < segments; ++i) {
      const float a0 = 2 * kPi * float(i) / float(segments), a1 = 2 * kPi * float(i + 1) / float(segments);
      const Float3 b0{cx + r * std::sin(a0), y0, cz + r * std::cos(a0)}, b1{cx + r * std::sin(a1), y0, cz + r * std::cos(a1)};
      const Float3 t0{b0.x, y1, b0.z}, t1{b1.x, y1, b1.z};
      const uint16_t i0 = Vertex(b0, {float(i) / float(segments) * uvScale, 0});
      const uint16_t i1 = Vertex(b1, {float(i + 1) / float(segments) * uvScale, 0});
      const uint16_t i2 = Vertex(t1, {float(i + 1) / float(segments) * uvScale, 1});
      const uint16_t i3 = Vertex(t0, {float(i) / float(segments) * uvScale, 1});
      faces.push_back({i0, i2, i1});
      faces.push_back({i0, i3, i2});
      if (caps) {
        const uint16_t top = Vertex({cx, y1, cz}, {0.5f, 0.5f}), bot = Vertex({cx, y0, cz}, {0.5f, 0.5f});
        faces.push_back({top, i2, i3});
        faces.push_back({bot, i0, i1});
      }
    }
  }
  // A tyre lying flat: a torus-like ring of quads about the y axis.
  void Tyre(float cx, float cy, float cz, float outer, float inner, float half, int segments) {
    const int ring = 8;
    const float rc = (outer + inner) / 2, rt = (outer - inner) / 2;
    const size_t base = vertices.size();
    for (int i = 0; i <= segments; ++i) {
      const float a = 2 * kPi * float(i) / float(segments);
      for (int j = 0; j <= ring; ++j) {
        const float b = 2 * kPi * float(j) / float(ring);
        const float r = rc + rt * std::cos(b);
        Vertex({cx + r * std::sin(a), cy + half * std::sin(b), cz + r * std::cos(a)},
               {float(i) / float(segments) * 8, float(j) / float(ring)});
      }
    }
    for (int i = 0; i < segments; ++i)
      for (int j = 0; j < ring; ++j) {
        const uint16_t a = uint16_t(base + size_t(i) * (ring + 1) + size_t(j));
        const uint16_t b = uint16_t(a + ring + 1);
        faces.push_back({a, uint16_t(a + 1), uint16_t(b + 1)});
        faces.push_back({a, uint16_t(b + 1), b});
      }
  }
};

// The game looks along +z with +x to its right, so a front face seen from
// -z runs clockwise in (x, y). These turns about y keep the winding.
void TurnHalf(Mesh& m) {
  for (Float3& v : m.vertices) v = Float3{-v.x, v.y, -v.z};
}
void TurnQuarter(Mesh& m) {
  for (Float3& v : m.vertices) v = Float3{-v.z, v.y, v.x};
}

threeds::ObjectSpec MeshObject(const std::string& name, const Mesh& m, const std::string& material) {
  threeds::ObjectSpec o = threeds::MeshObjectSpec(name, m.vertices, m.faces);
  o.mesh.mapping = m.uv;
  threeds::MaterialGroup g;
  g.material = material;
  for (size_t i = 0; i < m.faces.size(); ++i) g.faces.push_back(uint16_t(i));
  o.mesh.groups.push_back(g);
  return o;
}

threeds::MaterialSpec MapMaterial(const std::string& name, const std::string& map) {
  threeds::MaterialSpec m;
  m.name = name;
  m.r = m.g = m.b = 200;
  m.map0 = map;
  return m;
}

// Letters of the stroke lettering as bars: text laid out with its top at
// y = top (game y grows upwards) and centred on x = 0.
void Lettering(Mesh& m, const std::string& text, float top, float height, float weight, float depth) {
  const float width = StrokeTextWidth(text, height);
  for (const StrokeSegment& s : StrokeSegments(text, -width / 2, 0, height))
    m.Bar(s.x0, top - s.y0, s.x1, top - s.y1, weight, depth, 0.02f);
}

// ---- the logos ----

std::vector<uint8_t> DeveloperLogo() {
  Mesh m;
  Lettering(m, "CORVALIS", 50, 9, 2.2f, 5);
  Lettering(m, "3D", 36, 16, 4, 7);
  // Bars beside "3D".
  m.Bar(-36, 29, -16, 29, 2, 4, 0.02f);
  m.Bar(16, 29, 36, 29, 2, 4, 0.02f);
  // Faces the camera, which looks at it from +z.
  TurnHalf(m);
  threeds::ModelSpec model;
  model.materials.push_back(MapMaterial("LOGO", "logotex.jpg"));
  model.objects.push_back(MeshObject("Logo", m, "LOGO"));
  return threeds::WriteModel(model);
}

std::vector<uint8_t> PublisherLogo() {
  Mesh m;
  // The name standing on the floor, a wave under it.
  Lettering(m, "ORLA", 30, 26, 6, 8);
  for (int i = 0; i < 12; ++i) {
    const float x0 = -48 + 8 * float(i), x1 = x0 + 8;
    m.Bar(x0, 2 + 1.5f * std::sin(float(i) * 0.9f), x1, 2 + 1.5f * std::sin(float(i + 1) * 0.9f), 2.5f, 12, 0.02f);
  }
  // Faces +x, where the circling camera is while the logo is at full light.
  TurnQuarter(m);
  threeds::ModelSpec model;
  model.materials.push_back(MapMaterial("ORLA", "logotex.jpg"));
  model.objects.push_back(MeshObject("Logo", m, "ORLA"));
  return threeds::WriteModel(model);
}

// A reflection of a studio: bright sky, a horizon and a dark floor.
Canvas ChromeMap(const Rgb& sky, const Rgb& horizon, const Rgb& ground, uint32_t seed) {
  Canvas c(256, 256);
  c.VerticalGradient(sky, horizon, 0, 120);
  c.VerticalGradient(Scaled(ground, 1.4f), ground, 120, 256);
  for (int i = 0; i < 6; ++i) {
    const float x = 20 + 216 * Hash01(i, 0, seed), y = 30 + 60 * Hash01(i, 1, seed);
    FillRect(c, x, y, x + 12 + 20 * Hash01(i, 2, seed), y + 50, Rgb{1, 1, 1}, 0.3f);
  }
  Glow(c, 128, 118, 40, Rgb{1, 1, 1}, 0.2f);
  return c;
}

Canvas LogoTexture(const Rgb& a, const Rgb& b, uint32_t seed) {
  Canvas c(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const float n = Fbm(float(x) * 0.05f, float(y) * 0.6f, 3, seed);
      c.Set(x, y, Mix(a, b, n));
    }
  return c;
}

Canvas Caption(const std::string& top, const std::string& bottom, const Rgb& colour) {
  Canvas c(128, 128);
  c.Fill(Rgb{0, 0, 0});
  const float h1 = std::min(18.0f, 118.0f / (5.6f * float(top.size()) - 1.6f) * 6.0f);
  StrokeTextCentred(c, top, 64, 64, h1, 3.2f, colour);
  StrokeTextCentred(c, bottom, 64, 64 + h1 + 10, 9, 1.8f, Scaled(colour, 0.8f));
  FillRect(c, 10, 60, 118, 61.5f, Scaled(colour, 0.6f));
  return c;
}

// Seamless: every pattern below repeats over the 256 pixels.
Canvas DeveloperBackdrop() {
  Canvas c(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const float u = float(x) / 256 * 2 * kPi, v = float(y) / 256 * 2 * kPi;
      const float swirl = 0.5f + 0.25f * std::sin(u * 2 + std::sin(v * 3)) + 0.25f * std::sin(v * 2 + std::cos(u));
      c.Set(x, y, Mix(Hex(0x0a1430), Hex(0x3060a0), swirl));
    }
  for (int i = 0; i < 4; ++i) {
    const float p = float(i) * 64;
    FillRect(c, p, 0, p + 2, 256, Hex(0x80b0ff), 0.35f);
    FillRect(c, 0, p, 256, p + 2, Hex(0x80b0ff), 0.35f);
  }
  return c;
}

Canvas MarbleFloor() {
  Canvas c(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const float u = float(x) / 256 * 2 * kPi, v = float(y) / 256 * 2 * kPi;
      const float vein = std::fabs(std::sin(u * 2 + 1.5f * std::sin(v * 2) + 0.8f * std::sin(u * 3 + v)));
      const bool dark = ((x / 64) + (y / 64)) % 2;
      const Rgb base = dark ? Hex(0x302830) : Hex(0xc8c0b8);
      c.Set(x, y, Mix(base, dark ? Hex(0x605058) : Hex(0x807870), std::pow(1 - vein, 8.0f)));
    }
  return c;
}

Canvas SoftShadow(float cu, float cv, float ru, float rv) {
  Canvas c(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const float du = (float(x) / 256 - cu) / ru, dv = (float(y) / 256 - cv) / rv;
      const float d = std::sqrt(du * du + dv * dv);
      c.Set(x, y, Rgb{0, 0, 0}, 0.75f * std::clamp(1.2f - d, 0.0f, 1.0f));
    }
  return c;
}

void AddLogo(DataSet& data, const std::string& folder, std::vector<uint8_t> model, const std::string& modelName,
             const Canvas& chrome, const Canvas& texture, const Canvas& caption, const Canvas& backdrop,
             const Canvas& shadow) {
  data.Add("menufx.dat", folder + modelName, std::move(model));
  data.Add("menufx.dat", folder + "chrome.jpg", Jpeg(chrome));
  data.Add("menufx.dat", folder + "logotex.jpg", Jpeg(texture));
  data.Add("menufx.dat", folder + "logodown.jpg", Jpeg(caption));
  data.Add("menufx.dat", folder + "corvalis.bmp", WriteBmp24(backdrop.ToPicture()));
  data.Add("menufx.dat", folder + "shadow.tga", WriteTga(shadow.ToPicture(), 32));
}

// ---- the showroom ----

Canvas StoneFloor() {
  Canvas c(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const int tx = x / 64, ty = y / 64;
      const float n = Fbm(float(x) * 0.04f, float(y) * 0.04f, 4, 780 + uint32_t(tx * 7 + ty));
      const float tone = 0.45f + 0.2f * Hash01(tx, ty, 781) + 0.25f * n;
      Rgb p = Mix(Hex(0x50504c), Hex(0xb0aca0), tone);
      if (x % 64 < 2 || y % 64 < 2) p = Hex(0x201e1c);
      c.Set(x, y, p);
    }
  return c;
}

// The corner triangles' picture: brushed steel with diagonal ribs.
Canvas EdgePicture() {
  Canvas c(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const float brush = Noise(float(x) * 0.02f, float(y) * 1.5f, 790);
      const float rib = 0.5f + 0.5f * std::sin(float(x + y) * 0.12f);
      c.Set(x, y, Mix(Hex(0x102040), Hex(0x6080b0), 0.3f * brush + 0.5f * rib * rib));
    }
  return c;
}

// One lens-flare element on black: a ring, a disc or a hexagon in a colour.
enum FlareShape { kRing, kDisc, kHexagon, kGlow };
Canvas FlareElement(FlareShape shape, const Rgb& colour, int size) {
  Canvas c(size, size);
  c.Fill(Rgb{0, 0, 0}, 0.0f);
  const float m = float(size) / 2;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float dx = (float(x) + 0.5f - m) / m, dy = (float(y) + 0.5f - m) / m;
      const float d = std::sqrt(dx * dx + dy * dy);
      float k = 0;
      switch (shape) {
        case kRing:
          k = std::exp(-(d - 0.8f) * (d - 0.8f) / 0.006f) + 0.08f * std::max(0.0f, 1 - d);
          break;
        case kDisc:
          k = std::clamp((1 - d) * 3, 0.0f, 1.0f) * (0.35f + 0.3f * d);
          break;
        case kHexagon: {
          const float a = std::atan2(dy, dx);
          const float edge = std::cos(kPi / 6) / std::cos(std::fmod(std::fabs(a) + kPi / 6, kPi / 3) - kPi / 6);
          k = std::clamp((edge * 0.9f - d) * 8, 0.0f, 1.0f) * 0.45f;
          break;
        }
        case kGlow: {
          const float a = std::atan2(dy, dx);
          // A small hot core in a faint halo with a few rays: the glow is
          // drawn very large when the light looks straight at the camera.
          const float rays = std::pow(std::fabs(std::cos(a * 3)), 40.0f) * std::max(0.0f, 1 - d) * 0.3f;
          k = std::exp(-d * d * 40) + 0.1f * std::exp(-d * d * 6) + rays;
          break;
        }
      }
      k = std::clamp(k, 0.0f, 1.0f);
      c.Set(x, y, Scaled(colour, k), k);
    }
  return c;
}

void AddFlares(DataSet& data, const std::string& folder, const std::vector<std::pair<FlareShape, Rgb>>& elements,
               const Rgb& glow) {
  for (size_t i = 0; i < elements.size(); ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d.tga", int(i + 1));
    data.Add("vk.dat", folder + name, WriteTga(FlareElement(elements[i].first, elements[i].second, 64).ToPicture(), 32));
  }
  data.Add("vk.dat", folder + "glow.tga", WriteTga(FlareElement(kGlow, glow, 128).ToPicture(), 32));
}

std::vector<uint8_t> TyreStack() {
  threeds::ModelSpec model;
  model.materials.push_back(MapMaterial("TYRE", "tyrewall.jpg"));
  // Two stacks at the platform's corners, in model units (drawn x 3.9).
  const float spots[3][3] = {{2.4f, 0, 2.4f}, {-2.5f, 0, 2.2f}, {2.3f, 0, -2.6f}};
  const int heights[3] = {3, 2, 4};
  for (int s = 0; s < 3; ++s) {
    Mesh m;
    for (int k = 0; k < heights[s]; ++k)
      m.Tyre(spots[s][0], 0.18f + 0.34f * float(k), spots[s][2], 0.7f, 0.36f, 0.17f, 20);
    model.objects.push_back(MeshObject("Stack" + std::to_string(s), m, "TYRE"));
  }
  return threeds::WriteModel(model);
}

std::vector<uint8_t> StreetLamp() {
  Mesh m;
  // A pole of one unit with an arm and a head.
  m.Cylinder(0, 0, 0, 0.96f, 0.025f, 8, 1, false);
  m.Cylinder(0, 0, 0, 0.08f, 0.06f, 8, 1, true);
  m.Cylinder(0, 0, 0.94f, 1.0f, 0.07f, 10, 1, true);
  threeds::ModelSpec model;
  model.materials.push_back(MapMaterial("LAMP", "lamppost.jpg"));
  model.objects.push_back(MeshObject("Lamp", m, "LAMP"));
  return threeds::WriteModel(model);
}

Canvas TyreWall() {
  Canvas c(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const float tread = (x / 4) % 2 ? 0.12f : 0.2f;
      c.Set(x, y, Scaled(Rgb{1, 1, 1}, tread + 0.05f * Hash01(x, y, 800)));
    }
  return c;
}

Canvas LampPost() {
  Canvas c(64, 64);
  c.VerticalGradient(Hex(0x707880), Hex(0x303438));
  return c;
}

// The street lamp's glow, in case the race's pictures do not bring theirs.
Canvas StreetLampGlow() { return FlareElement(kGlow, Hex(0xffc070), 64); }

void AddIfMissing(DataSet& data, const std::string& archive, const std::string& path, std::vector<uint8_t> bytes) {
  for (const DataFile& f : data.Get(archive).files)
    if (f.path == path) return;
  data.Add(archive, path, std::move(bytes));
}

}  // namespace

void AddLogoIntroData(DataSet& data) {
  AddLogo(data, "cv3dlogo/", DeveloperLogo(), "3dlogo.3ds", ChromeMap(Hex(0x5878a0), Hex(0x283448), Hex(0x080c10), 810),
          LogoTexture(Hex(0x405068), Hex(0x8898b0), 811), Caption("CORVALIS", "3D ENGINE", Hex(0x90c0ff)),
          DeveloperBackdrop(), SoftShadow(0.5f, 0.42f, 0.36f, 0.14f));
  AddLogo(data, "orlalogo/", PublisherLogo(), "orlamere.3ds", ChromeMap(Hex(0x907050), Hex(0x403020), Hex(0x100c08), 820),
          LogoTexture(Hex(0xa07030), Hex(0xf0c060), 821), Caption("ORLA MERE", "INTERACTIVE", Hex(0xffc070)),
          MarbleFloor(), SoftShadow(0.5f, 0.48f, 0.24f, 0.08f));
}

void AddShowroomData(DataSet& data) {
  data.Add("vk.dat", "menu/menucar/misc/stone78.jpg", Jpeg(StoneFloor()));
  data.Add("vk.dat", "menu/menucar/edge.jpg", Jpeg(EdgePicture()));
  data.Add("vk.dat", "menu/menucar/cars/chrome.jpg",
           Jpeg(ChromeMap(Hex(0x485060), Hex(0x283038), Hex(0x08090a), 830)));
  AddFlares(data, "menu/menucar/flare/",
            {{kRing, Hex(0x6080ff)},
             {kDisc, Hex(0x40ff80)},
             {kHexagon, Hex(0xffa040)},
             {kRing, Hex(0xff60a0)},
             {kDisc, Hex(0x80c0ff)},
             {kHexagon, Hex(0xa0ff60)},
             {kRing, Hex(0xffe080)}},
            Hex(0xfff4e0));
  AddFlares(data, "menu/menucar/rflare/",
            {{kRing, Hex(0xff3020)}, {kDisc, Hex(0xff6040)}, {kHexagon, Hex(0xff2010)}, {kRing, Hex(0xff8060)}},
            Hex(0xff3018));
  data.Add("vk.dat", "menu/tires.3ds", TyreStack());
  data.Add("vk.dat", "menu/tyrewall.jpg", Jpeg(TyreWall()));
  data.Add("vk.dat", "menu/light.3ds", StreetLamp());
  data.Add("vk.dat", "menu/lamppost.jpg", Jpeg(LampPost()));
  AddIfMissing(data, "vk.dat", "flare/streetl.tga", WriteTga(StreetLampGlow().ToPicture(), 32));
}
