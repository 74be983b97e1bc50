// The race's own pictures: the lens-flare elements of the head and brake
// lights, the car shadow, the night sky (its dome model, the drifting cloud
// layer, the stars and the moon), the smoke puff, and the speedometer's dial
// dots and needle glows in the colours of the chosen cars.
//
// Flares, glows and the moon are drawn additively by the game: they are
// light on black, and black adds nothing. The shadow, the smoke, the dial
// and the needle are blended by their alpha.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkdata/dataset.h"
#include "tools/mkdata/image_writers.h"
#include "tools/mkdata/three_ds_writer.h"

namespace {

constexpr float kPi = 3.14159265f;

struct Colour {
  float r, g, b;
};

float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
float Smooth(float a, float b, float x) {
  const float t = Clamp01((x - a) / (b - a));
  return t * t * (3 - 2 * t);
}

// A picture of light: rgb in 0..1 (values above 1 clip), alpha from a
// second function, or opaque.
template <typename F>
Picture Draw(int size, F f) {
  Picture p(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Coordinates from -1 to 1 across the picture, pixel centres.
      const float u = (float(x) + 0.5f) / float(size) * 2 - 1, v = (float(y) + 0.5f) / float(size) * 2 - 1;
      float a = 1;
      const Colour c = f(u, v, &a);
      p.Set(x, y, int(Clamp01(c.r) * 255 + 0.5f), int(Clamp01(c.g) * 255 + 0.5f), int(Clamp01(c.b) * 255 + 0.5f),
            int(Clamp01(a) * 255 + 0.5f));
    }
  return p;
}

Colour Scale(Colour c, float k) { return Colour{c.r * k, c.g * k, c.b * k}; }
Colour Add(Colour a, Colour b) { return Colour{a.r + b.r, a.g + b.g, a.b + b.b}; }

// ---- Noise for clouds and smoke ----

uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

float Lattice(int x, int y, uint32_t seed, int period) {
  x = ((x % period) + period) % period;
  y = ((y % period) + period) % period;
  return float(Hash(x, y, seed) & 0xFFFF) / 65535.0f;
}

// Value noise that tiles every `period` lattice cells.
float Noise(float x, float y, uint32_t seed, int period) {
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const float fx = x - float(x0), fy = y - float(y0);
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = Lattice(x0, y0, seed, period), b = Lattice(x0 + 1, y0, seed, period);
  const float c = Lattice(x0, y0 + 1, seed, period), d = Lattice(x0 + 1, y0 + 1, seed, period);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Five octaves, tiling over the unit square (u, v in 0..1).
float Fractal(float u, float v, uint32_t seed, int basePeriod) {
  float sum = 0, weight = 0, amplitude = 1;
  int period = basePeriod;
  for (int o = 0; o < 5; ++o) {
    sum += Noise(u * float(period), v * float(period), seed + uint32_t(o) * 17u, period) * amplitude;
    weight += amplitude;
    amplitude *= 0.5f;
    period *= 2;
  }
  return sum / weight;
}

// ---- Flare elements ----

// A soft disc of light: full inside `inner`, gone at `outer` (radii 0..1).
float Disc(float r, float inner, float outer) { return 1 - Smooth(inner, outer, r); }
// A thin ring at radius `at`.
float Ring(float r, float at, float width) {
  const float d = (r - at) / width;
  return std::exp(-d * d);
}
// A six-sided soft disc, as the iris of a camera lens draws it.
float Hexagon(float u, float v, float size, float soft) {
  float m = 0;
  for (int k = 0; k < 3; ++k) {
    const float a = float(k) * kPi / 3;
    m = std::max(m, std::fabs(u * std::cos(a) + v * std::sin(a)));
  }
  return 1 - Smooth(size - soft, size, m);
}

// The glow at the light: a hot core, a wide halo and a long thin streak
// across, with a few fainter rays.
Picture GlowPicture(Colour core, Colour halo, float streak) {
  return Draw(128, [=](float u, float v, float*) {
    const float r = std::sqrt(u * u + v * v);
    const float hot = std::exp(-r * r * 60.0f);
    const float wide = std::exp(-r * 5.5f) * (1 - Smooth(0.8f, 1.0f, r));
    const float across = std::exp(-v * v * 900.0f) * (1 - Smooth(0.2f, 1.0f, std::fabs(u))) * streak;
    const float a = std::atan2(v, u);
    const float rays = std::pow(std::fabs(std::cos(a * 3.0f)), 40.0f) * std::exp(-r * 4.0f) * 0.35f;
    Colour c = Add(Scale(Colour{1, 1, 1}, hot * 1.2f), Scale(halo, wide * 0.9f + rays));
    c = Add(c, Scale(core, across));
    return c;
  });
}

std::vector<uint8_t> Tga24(const Picture& p) { return WriteTga(p, 24); }
std::vector<uint8_t> Tga32(const Picture& p) { return WriteTga(p, 32); }

void AddHeadFlares(DataSet& data) {
  const Colour blue{0.35f, 0.55f, 1.0f}, green{0.4f, 0.9f, 0.55f}, amber{1.0f, 0.65f, 0.25f},
      violet{0.7f, 0.45f, 1.0f}, warm{1.0f, 0.92f, 0.75f};
  // 01: a small blue hexagon beyond the light.
  data.Add("vk.dat", "flare/01.tga", Tga24(Draw(64, [=](float u, float v, float*) {
             return Scale(blue, 0.3f * Hexagon(u, v, 0.8f, 0.12f) + 0.15f * Ring(std::sqrt(u * u + v * v), 0.78f, 0.06f));
           })));
  // 02: a wide faint rainbow ring on the far side of the centre.
  data.Add("vk.dat", "flare/02.tga", Tga24(Draw(128, [=](float u, float v, float*) {
             const float r = std::sqrt(u * u + v * v);
             Colour c = Add(Scale(Colour{1.0f, 0.3f, 0.2f}, Ring(r, 0.86f, 0.04f)),
                            Scale(Colour{0.3f, 1.0f, 0.4f}, Ring(r, 0.80f, 0.04f)));
             c = Add(c, Scale(Colour{0.3f, 0.4f, 1.0f}, Ring(r, 0.74f, 0.04f)));
             return Scale(c, 0.3f);
           })));
  data.Add("vk.dat", "flare/glow.tga", Tga24(GlowPicture(warm, Colour{1.0f, 0.85f, 0.6f}, 0.9f)));
  // 03: a soft amber disc with a brighter rim.
  data.Add("vk.dat", "flare/03.tga", Tga24(Draw(64, [=](float u, float v, float*) {
             const float r = std::sqrt(u * u + v * v);
             return Scale(amber, 0.18f * Disc(r, 0.5f, 0.9f) + 0.22f * Ring(r, 0.82f, 0.08f));
           })));
  // 04: a tiny bright spot.
  data.Add("vk.dat", "flare/04.tga", Tga24(Draw(32, [=](float u, float v, float*) {
             const float r = std::sqrt(u * u + v * v);
             return Scale(warm, 0.9f * std::exp(-r * r * 6.0f) * Disc(r, 0.7f, 1.0f));
           })));
  // 05: a violet ring near the centre.
  data.Add("vk.dat", "flare/05.tga", Tga24(Draw(64, [=](float u, float v, float*) {
             const float r = std::sqrt(u * u + v * v);
             return Scale(violet, 0.3f * Ring(r, 0.7f, 0.12f) + 0.08f * Disc(r, 0.3f, 0.7f));
           })));
  // 06: a green hexagon just past the centre.
  data.Add("vk.dat", "flare/06.tga", Tga24(Draw(64, [=](float u, float v, float*) {
             return Scale(green, 0.2f * Hexagon(u, v, 0.85f, 0.2f));
           })));
  // 07: an amber hexagon far beyond.
  data.Add("vk.dat", "flare/07.tga", Tga24(Draw(64, [=](float u, float v, float*) {
             const float r = std::sqrt(u * u + v * v);
             return Scale(amber, 0.22f * Hexagon(u, v, 0.8f, 0.08f) * (0.6f + 0.4f * r));
           })));
}

void AddRearFlares(DataSet& data) {
  const Colour red{1.0f, 0.12f, 0.05f}, deep{0.8f, 0.05f, 0.08f}, orange{1.0f, 0.35f, 0.1f};
  data.Add("vk.dat", "rflare/01.tga", Tga24(Draw(64, [=](float u, float v, float*) {
             return Scale(red, 0.3f * Hexagon(u, v, 0.8f, 0.15f));
           })));
  data.Add("vk.dat", "rflare/02.tga", Tga24(Draw(64, [=](float u, float v, float*) {
             return Scale(deep, 0.35f * Ring(std::sqrt(u * u + v * v), 0.75f, 0.1f));
           })));
  // The brake light's glow: a red halo round a pink-white core.
  data.Add("vk.dat", "rflare/glow.tga", Tga24(Draw(128, [=](float u, float v, float*) {
             const float r = std::sqrt(u * u + v * v);
             const float hot = std::exp(-r * r * 40.0f);
             const float wide = std::exp(-r * 4.0f) * (1 - Smooth(0.75f, 1.0f, r));
             const float across = std::exp(-v * v * 1200.0f) * (1 - Smooth(0.1f, 0.9f, std::fabs(u))) * 0.6f;
             return Add(Scale(Colour{1.0f, 0.75f, 0.7f}, hot), Scale(red, wide + across));
           })));
  data.Add("vk.dat", "rflare/03.tga", Tga24(Draw(32, [=](float u, float v, float*) {
             const float r = std::sqrt(u * u + v * v);
             return Scale(orange, 0.6f * Disc(r, 0.3f, 0.9f));
           })));
  data.Add("vk.dat", "rflare/04.tga", Tga24(Draw(32, [=](float u, float v, float*) {
             const float r = std::sqrt(u * u + v * v);
             return Scale(red, 0.3f * Ring(r, 0.6f, 0.15f));
           })));
}

// ---- Shadow, smoke, dial ----

// Across the car from its right side (u -1) to its left (u 1), from its nose
// (v -1) to its tail (v 1): dark under the body, soft at the edges.
Picture ShadowPicture() {
  return Draw(64, [](float u, float v, float* a) {
    const float du = std::max(std::fabs(u) - 0.45f, 0.0f), dv = std::max(std::fabs(v) - 0.6f, 0.0f);
    const float d = std::sqrt(du * du + dv * dv);
    *a = 0.72f * (1 - Smooth(0.0f, 0.45f, d)) * (1 - Smooth(0.9f, 1.0f, std::max(std::fabs(u), std::fabs(v))));
    return Colour{0, 0, 0};
  });
}

Picture SmokePicture() {
  return Draw(64, [](float u, float v, float* a) {
    const float r = std::sqrt(u * u + v * v);
    const float n = Fractal((u + 1) * 0.5f, (v + 1) * 0.5f, 77u, 4);
    const float body = (1 - Smooth(0.35f, 1.0f, r + (n - 0.5f) * 0.5f));
    *a = Clamp01(body * (0.55f + 0.6f * n) * 0.85f);
    const float g = 0.42f + 0.25f * n;
    return Colour{g, g * 0.98f, g * 0.95f};
  });
}

// A dial dot: a lit bead with a rim, in the dial's colour.
Picture DialPicture(Colour c) {
  return Draw(32, [=](float u, float v, float* a) {
    const float r = std::sqrt(u * u + v * v);
    *a = Disc(r, 0.3f, 0.45f) + 0.35f * std::exp(-r * 5.0f) * (1 - Smooth(0.7f, 1.0f, r));
    const float hot = std::exp(-r * r * 20.0f);
    return Add(Scale(c, 0.85f + 0.15f * (1 - r)), Scale(Colour{1, 1, 1}, 0.45f * hot));
  });
}

// The needle's tip: a bright point in a wide glow that runs along the dial.
Picture NeedlePicture(Colour c) {
  return Draw(64, [=](float u, float v, float* a) {
    const float r = std::sqrt(u * u + v * v);
    const float core = std::exp(-r * r * 60.0f);
    const float halo = std::exp(-r * 3.2f) * (1 - Smooth(0.7f, 1.0f, r));
    *a = Clamp01(core * 1.4f + halo * 0.8f);
    return Add(Scale(Colour{1, 1, 1}, core), Scale(c, 1.0f));
  });
}

// ---- The sky ----

// Seen from the dome's centre: u, v are the planar coordinates of the dome
// (0.5, 0.5 overhead, the rim on the circle of radius 0.5).
Picture CloudPicture() {
  Picture p(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const float u = float(x) / 256.0f, v = float(y) / 256.0f;
      const float n = Fractal(u, v, 1234u, 3);
      const float cover = Smooth(0.45f, 0.75f, n);
      const float lit = 0.55f + 0.45f * Fractal(u + 0.37f, v + 0.11f, 99u, 6);
      // A deep blue night with grey clouds lit from below by the city.
      const float r = 0.05f + cover * (0.40f * lit), g = 0.08f + cover * (0.42f * lit), b = 0.22f + cover * (0.50f * lit);
      p.Set(x, y, int(Clamp01(r) * 255), int(Clamp01(g) * 255), int(Clamp01(b) * 255));
    }
  return p;
}

// Added to the clouds: a sprinkle of stars overhead fading out towards the
// rim, where the glow of the town's lights comes up orange.
Picture StarPicture() {
  Picture p(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const float u = (float(x) + 0.5f) / 256.0f - 0.5f, v = (float(y) + 0.5f) / 256.0f - 0.5f;
      const float r = std::sqrt(u * u + v * v) * 2;  // 0 overhead, 1 at the rim
      float s = 0;
      const uint32_t h = Hash(x, y, 4242u);
      if ((h & 1023u) < 4u) s = 0.45f + float((h >> 10) & 255u) / 255.0f * 0.55f;
      s *= 1 - Smooth(0.7f, 0.98f, r);
      const float glow = Smooth(0.8f, 1.05f, r);
      const float red = s + glow * 0.10f, green = s + glow * 0.07f, blue = s * 1.05f + glow * 0.06f;
      p.Set(x, y, int(Clamp01(red) * 255), int(Clamp01(green) * 255), int(Clamp01(blue) * 255));
    }
  return p;
}

Picture MoonPicture() {
  return Draw(128, [](float u, float v, float*) {
    const float r = std::sqrt(u * u + v * v);
    const float disc = Disc(r, 0.30f, 0.34f);
    const float maria = Fractal((u + 1) * 0.5f, (v + 1) * 0.5f, 31u, 4);
    const float face = 0.75f + 0.25f * Smooth(0.35f, 0.65f, maria);
    const float halo = std::exp(-(r - 0.3f) * 6.0f) * (r > 0.3f ? 1.0f : 0.0f) * 0.35f * (1 - Smooth(0.8f, 1.0f, r));
    return Add(Scale(Colour{0.95f, 0.95f, 0.88f}, disc * face), Scale(Colour{0.55f, 0.6f, 0.75f}, halo));
  });
}

// The dome: a half sphere of radius 16 over the camera, its rim at the
// height of the eye and a skirt below it, mapped from above so that the
// middle of the pictures is overhead and their circle of radius 0.5 the rim.
std::vector<uint8_t> SkyModel() {
  using threeds::FaceSpec;
  using threeds::Float2;
  using threeds::Float3;
  constexpr int kRings = 10, kSegments = 28;
  constexpr float kRadius = 16.0f;
  std::vector<Float3> vertices;
  std::vector<Float2> mapping;
  // Ring 0 is the zenith point; rings 1..kRings down to the rim; one more
  // ring as the skirt below it.
  vertices.push_back(Float3{0, kRadius, 0});
  mapping.push_back(Float2{0.5f, 0.5f});
  for (int ring = 1; ring <= kRings + 1; ++ring) {
    const float elevation = ring <= kRings ? kPi / 2 * (1 - float(ring) / kRings) : -0.45f;
    const float rp = ring <= kRings ? float(ring) / kRings * 0.5f : 0.5f;
    for (int s = 0; s < kSegments; ++s) {
      const float a = float(s) / kSegments * 2 * kPi;
      const float c = std::cos(elevation);
      vertices.push_back(Float3{kRadius * c * std::cos(a), kRadius * std::sin(elevation), kRadius * c * std::sin(a)});
      mapping.push_back(Float2{0.5f + rp * std::cos(a), 0.5f + rp * std::sin(a)});
    }
  }
  std::vector<FaceSpec> faces;
  auto at = [](int ring, int s) { return uint16_t(1 + (ring - 1) * kSegments + (s % kSegments)); };
  // Wound to face the camera inside the dome.
  for (int s = 0; s < kSegments; ++s) faces.push_back(FaceSpec{0, at(1, s + 1), at(1, s)});
  for (int ring = 1; ring <= kRings; ++ring)
    for (int s = 0; s < kSegments; ++s) {
      faces.push_back(FaceSpec{at(ring, s), at(ring, s + 1), at(ring + 1, s + 1)});
      faces.push_back(FaceSpec{at(ring, s), at(ring + 1, s + 1), at(ring + 1, s)});
    }
  threeds::ModelSpec model;
  threeds::MaterialSpec m;
  m.name = "NightSky";
  m.r = m.g = m.b = 255;
  m.twoSided = true;
  m.shading = 1;
  m.map0 = "sky2.jpg";
  model.materials.push_back(m);
  threeds::ObjectSpec dome = threeds::MeshObjectSpec("Sky", vertices, faces);
  dome.mesh.mapping = mapping;
  threeds::MaterialGroup group;
  group.material = "NightSky";
  for (size_t f = 0; f < faces.size(); ++f) group.faces.push_back(uint16_t(f));
  dome.mesh.groups.push_back(group);
  model.objects.push_back(dome);
  return threeds::WriteModel(model);
}

std::vector<uint8_t> Jpeg(const Picture& p) {
  JpegWriteOptions o;
  o.quality = 92;
  return WriteJpeg(p, o);
}

}  // namespace

void AddRacePictureData(DataSet& data) {
  AddHeadFlares(data);
  AddRearFlares(data);
  data.Add("vk.dat", "shadow.tga", Tga32(ShadowPicture()));
  data.Add("vk.dat", "particle/smoke.tga", Tga32(SmokePicture()));

  data.Add("vk.dat", "sky/sky.3ds", SkyModel());
  data.Add("vk.dat", "sky/sky2.jpg", Jpeg(CloudPicture()));
  data.Add("vk.dat", "sky/nightmc.jpg", Jpeg(StarPicture()));
  data.Add("vk.dat", "sky/moon.tga", Tga24(MoonPicture()));

  // The dials of the chosen cars: bronze, red and yellow dots; the needles
  // orange, red and yellow.
  data.Add("vk.dat", "overlay/speedoBR.tga", Tga32(DialPicture(Colour{0.85f, 0.55f, 0.25f})));
  data.Add("vk.dat", "overlay/speedoR.tga", Tga32(DialPicture(Colour{0.95f, 0.18f, 0.12f})));
  data.Add("vk.dat", "overlay/speedoY.tga", Tga32(DialPicture(Colour{0.95f, 0.85f, 0.2f})));
  data.Add("vk.dat", "overlay/handORAN.tga", Tga32(NeedlePicture(Colour{1.0f, 0.5f, 0.1f})));
  data.Add("vk.dat", "overlay/handRED.tga", Tga32(NeedlePicture(Colour{1.0f, 0.12f, 0.08f})));
  data.Add("vk.dat", "overlay/handYELL.tga", Tga32(NeedlePicture(Colour{1.0f, 0.9f, 0.25f})));
}
