// Shared by the road's demo content (sections, scenery, textures): a few
// drawing helpers for procedural pictures and a model builder that writes
// one textured mesh with its dummies as a 3DS file.
//
// The model builder takes points in the game's axes (y up; a road section
// runs along +x from its "End" dummy at the origin) and faces in the game's
// corner order: the side that (b - a) x (c - a) points to is the visible one.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkdata/dataset.h"
#include "tools/mkdata/image_writers.h"
#include "tools/mkdata/three_ds_writer.h"

namespace roadart {

// ---- pictures ----

// A repeatable value noise in 0..1 (period in pixels, so textures tile).
float Noise(int x, int y, int period, uint32_t seed);
// Several octaves of Noise, 0..1.
float Fractal(int x, int y, int period, uint32_t seed, int octaves = 4);

struct Rgb {
  float r, g, b;
};
Rgb Mix(Rgb a, Rgb b, float t);
Rgb Scale(Rgb c, float k);

void Put(Picture& p, int x, int y, Rgb c, float alpha = 1.0f);
// Blends c over the pixel by alpha (keeps the pixel's own alpha).
void Blend(Picture& p, int x, int y, Rgb c, float alpha);
void FillRect(Picture& p, int x0, int y0, int x1, int y1, Rgb c, float alpha = 1.0f);
void FillDisc(Picture& p, float cx, float cy, float radius, Rgb c, float alpha = 1.0f);
void Ring(Picture& p, float cx, float cy, float r0, float r1, Rgb c);
void FillTriangle(Picture& p, float x0, float y0, float x1, float y1, float x2, float y2, Rgb c);
void ThickLine(Picture& p, float x0, float y0, float x1, float y1, float width, Rgb c);
// Block capitals, digits and a few signs (" !-.:'") in a 5 x 7 grid, each
// grid cell `scale` pixels; centred on cx when centred.
void Text(Picture& p, const std::string& text, int x, int y, int scale, Rgb c);
int TextWidth(const std::string& text, int scale);
// A radial glow on black: the colour at the centre fading out by radius.
Picture Glow(int size, Rgb centre, Rgb rim, float core, float power);
// Every pixel times k (and noise n in 0..1 added as n x amount).
void Grain(Picture& p, uint32_t seed, float amount);

// ---- files ----

void AddJpeg(DataSet& data, const std::string& archive, const std::string& path, const Picture& p, int quality = 88);
void AddTga(DataSet& data, const std::string& archive, const std::string& path, const Picture& p, int bits);
void AddBmp(DataSet& data, const std::string& archive, const std::string& path, const Picture& p);

// ---- models ----

class ModelBuilder {
 public:
  // A material with a map in vk.dat/newtex/ (empty map: colour only).
  int Material(const std::string& name, const std::string& map, int r = 255, int g = 255, int b = 255,
               bool twoSided = false, bool additive = false);
  int Vertex(float x, float y, float z, float u, float v);
  void Triangle(int material, int a, int b, int c);
  // a, b, c, d around the face; two triangles (a, b, c) and (a, c, d).
  void Quad(int material, int a, int b, int c, int d);
  // A box with its five or six outward faces (bottom only when asked),
  // texture repeated every uvScale units.
  void Box(int material, float x0, float x1, float y0, float y1, float z0, float z1, float uvScale,
           bool bottom = false);
  // An upright eight-sided post from y0 to y1 around (x, z).
  void Post(int material, float x, float z, float radius, float y0, float y1, float uvScale);
  // A flat picture facing -z (and its back facing +z) in the plane z.
  void Panel(int front, int back, float x0, float x1, float y0, float y1, float z);
  void Dummy(const std::string& name, float x, float y, float z);

  int VertexCount() const { return int(vertices_.size()); }
  // The whole model as one mesh named meshName, then its dummies.
  std::vector<uint8_t> Write(const std::string& meshName) const;

 private:
  struct Dummy_ {
    std::string name;
    float x, y, z;
  };
  std::vector<threeds::MaterialSpec> materials_;
  std::vector<threeds::Float3> vertices_;
  std::vector<threeds::Float2> uvs_;
  std::vector<std::vector<threeds::FaceSpec>> faces_;  // by material
  std::vector<Dummy_> dummies_;
};

// The texture folder every road and scenery model names its maps in.
inline constexpr const char* kTextureFolder = "newtex/";

// "vk.dat/sections/road1.3ds" -> archive "vk.dat", member "sections/road1.3ds".
void AddAtPath(DataSet& data, const std::string& fullPath, std::vector<uint8_t> bytes);

}  // namespace roadart

// The three parts of the road's demo content.
void AddRoadTextures(DataSet& data);
void AddRoadSections(DataSet& data);
void AddRoadScenery(DataSet& data);
