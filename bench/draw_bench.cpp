// Frames per second of a race-sized scene through the real plug-in: 300
// meshes of 200 triangles each, turning, lit by four lights (one
// directional, three points) in fog, with textures, chrome second maps, some
// meshes with interleaved materials (damage and glass) and a hundred glows on
// top, drawn offscreen at 640 x 480. Prints the median of the frame rates of
// short windows over a few seconds; each window ends with a grab so that the
// drawing is really done. Given a path, it also leaves its last frame there
// as a PNG.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "engine/material.h"
#include "engine/math3d.h"
#include "engine/mesh.h"
#include "engine/render_device.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "media/image.h"
#include "tests/support/frame_png.h"
#include "tests/support/plugin_device.h"

namespace {

constexpr int kMeshes = 300;
constexpr int kSlices = 10, kStacks = 11;  // 2 x 10 x (11 - 1) = 200 triangles
constexpr int kGlows = 100;
constexpr double kWindowSeconds = 0.5;
constexpr int kWindows = 10;

Vec3 Sub(const Vec3& a, const Vec3& b) { return Vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// A ball of radius 3 whose faces run clockwise seen from outside (the front
// side); every polygon gets `body`, and every second one `other` when given.
std::unique_ptr<MeshData> Ball(Material* body, Material* other) {
  const int rowVerts = kSlices + 1;
  auto mesh = std::make_unique<MeshData>(rowVerts * (kStacks + 1), 2 * kSlices * (kStacks - 1));
  for (int j = 0; j <= kStacks; ++j)
    for (int i = 0; i <= kSlices; ++i) {
      float theta = float(M_PI) * float(j) / float(kStacks), phi = 2.0f * float(M_PI) * float(i) / float(kSlices);
      Vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
      MeshVertex& v = mesh->vertices[j * rowVerts + i];
      v.position = Vec3(n.x * 3, n.y * 3, n.z * 3);
      v.normal = n;
    }
  int p = 0;
  auto triangle = [&](int a, int b, int c) {
    MeshPolygon& poly = mesh->polygons[p];
    const Vec3 &pa = mesh->vertices[a].position, &pb = mesh->vertices[b].position, &pc = mesh->vertices[c].position;
    Vec3 face = Cross(Sub(pb, pa), Sub(pc, pa));
    Vec3 centre((pa.x + pb.x + pc.x) / 3, (pa.y + pb.y + pc.y) / 3, (pa.z + pb.z + pc.z) / 3);
    if (Vec3::Dot(face, centre) < 0) {
      std::swap(b, c);
      face = Vec3(-face.x, -face.y, -face.z);
    }
    int corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
      int idx = corners[k];
      poly.vertices[k] = &mesh->vertices[idx];
      poly.uv0[k] = Vec2(float(idx % rowVerts) / kSlices, float(idx / rowVerts) / kStacks);
      poly.uv1[k] = Vec2(mesh->vertices[idx].normal.x * 0.5f + 0.5f, mesh->vertices[idx].normal.y * 0.5f + 0.5f);
    }
    poly.faceNormal = face;
    poly.material = other && (p % 2) ? other : body;
    ++p;
  };
  for (int j = 0; j < kStacks; ++j)
    for (int i = 0; i < kSlices; ++i) {
      int a = j * rowVerts + i, b = a + 1, c = a + rowVerts, d = c + 1;
      if (j != 0) triangle(a, b, d);
      if (j != kStacks - 1) triangle(a, d, c);
    }
  mesh->polygonCount = p;
  return mesh;
}

// A 64 x 64 checker of two colours, with its mip chain.
std::unique_ptr<Texture> Checker(uint8_t r0, uint8_t g0, uint8_t b0, uint8_t r1, uint8_t g1, uint8_t b1) {
  Image image(64, 64, Argb32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      bool odd = ((x / 8) ^ (y / 8)) & 1;
      uint8_t* px = image.pixels + (y * 64 + x) * 4;
      px[0] = odd ? b1 : b0;
      px[1] = odd ? g1 : g0;
      px[2] = odd ? r1 : r0;
      px[3] = 255;
    }
  return std::unique_ptr<Texture>(Texture::TextureFromImage(&image, "checker", 0, 3));
}

// A round white spot fading out to its edge.
std::unique_ptr<Texture> Spot() {
  Image image(32, 32, Argb32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      float dx = (float(x) - 15.5f) / 16, dy = (float(y) - 15.5f) / 16;
      float a = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
      uint8_t* px = image.pixels + (y * 32 + x) * 4;
      px[0] = px[1] = px[2] = 255;
      px[3] = uint8_t(a * 255);
    }
  return std::unique_ptr<Texture>(Texture::TextureFromImage(&image, "spot", 0, 1));
}

Matrix4 Identity() {
  Matrix4 m;
  std::memset(&m, 0, sizeof m);
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1;
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  RenderDevice* device = OpenPluginDevice();
  if (!device) {
    std::fprintf(stderr, "draw_bench: the plug-in did not open (SDL_VIDEODRIVER=offscreen)\n");
    return 1;
  }

  std::vector<std::unique_ptr<Texture>> textures;
  textures.push_back(Checker(200, 40, 30, 240, 220, 200));   // red paint
  textures.push_back(Checker(30, 60, 170, 200, 200, 220));   // blue paint
  textures.push_back(Checker(90, 90, 90, 150, 150, 140));    // road grey
  textures.push_back(Checker(40, 40, 40, 120, 80, 40));      // dented metal
  textures.push_back(Checker(60, 70, 90, 140, 160, 200));    // chrome
  textures.push_back(Spot());
  for (auto& t : textures) t->Upload(device);

  Material paintA, paintB, road, dented, chromed, glass, plain, glow;
  paintA.texture = textures[0].get();
  paintA.r = paintA.g = paintA.b = 1.0f;
  paintA.extra[0] = paintA.extra[1] = paintA.extra[2] = 0.6f;  // specular
  paintB.texture = textures[1].get();
  paintB.r = paintB.g = paintB.b = 1.0f;
  paintB.SetShadeMode(1);
  road.texture = textures[2].get();
  road.r = road.g = road.b = 0.9f;
  dented.texture = textures[3].get();
  dented.r = dented.g = dented.b = 1.0f;
  chromed.texture = textures[0].get();
  chromed.texture2 = textures[4].get();
  chromed.reserved = 2;
  chromed.r = chromed.g = chromed.b = 0.8f;
  glass.SetBlend(4, 5);
  glass.opacity = 0.5f;
  glass.r = 0.3f;
  glass.g = 0.4f;
  glass.b = 0.5f;
  plain.r = 0.2f;
  plain.g = 0.7f;
  plain.b = 0.3f;
  glow.texture = textures[5].get();
  glow.SetShadeMode(0);
  glow.flags |= kMaterialTwoSided;
  glow.SetBlend(4, 1);

  // Every fourth ball is damaged (interleaved dents), every tenth has glass
  // between its paint, every seventh is chromed.
  std::vector<std::unique_ptr<MeshData>> meshes;
  std::vector<Vec3> places;
  for (int k = 0; k < kMeshes; ++k) {
    Material* body = k % 7 == 0 ? &chromed : k % 3 == 0 ? &paintB : k % 5 == 0 ? &road : k % 11 == 0 ? &plain : &paintA;
    Material* other = k % 4 == 0 ? &dented : k % 10 == 0 ? &glass : nullptr;
    meshes.push_back(Ball(body, other));
    int col = k % 20, row = k / 20;
    float z = 50.0f + float((col * 7 + row * 3) % 10) * 15.0f;
    places.emplace_back(float(col - 9.5f) * z / 14.0f, float(row - 7) * z / 18.0f, z);
  }

  DirectionalLight sun;
  sun.world = Matrix4::EulerRotation(0.6f, 0.4f, 0.0f);
  sun.r = sun.g = sun.b = 0.6f;
  PointLight lamps[3];
  for (int i = 0; i < 3; ++i) {
    lamps[i].world = Matrix4::TranslationXyz(float(i - 1) * 40.0f, 10.0f, 70.0f + float(i) * 30.0f);
    lamps[i].SetInnerRange(20);
    lamps[i].SetRange(90);
    lamps[i].r = 1.0f;
    lamps[i].g = 0.8f;
    lamps[i].b = 0.5f;
  }
  FogSettings fog;
  fog.r = 0.45f;
  fog.g = 0.5f;
  fog.b = 0.6f;
  fog.enabled = 1;
  const float background[3] = {0.45f, 0.5f, 0.6f};
  const Matrix4 camera = Identity();

  int frame = 0;
  auto drawFrame = [&]() {
    device->SetFramePhase(0);
    device->SetBackgroundColor(background);
    RenderDevice::ClearAll(device);
    device->SetState(kStateTransform, 1);
    device->SetState(kStateDepth, 1);
    device->SetViewMatrix(&camera);
    device->SetPerspective(1.7320508f, 1.0f, 1.0f, 300.0f);
    device->SetFog(&fog);
    device->ambient[0] = device->ambient[1] = device->ambient[2] = 0.2f;
    device->ClearLights();
    device->AddLight(&sun);
    for (PointLight& l : lamps) device->AddLight(&l);
    float t = float(frame) * 0.02f;
    for (int k = 0; k < kMeshes; ++k) {
      Matrix4 world = Matrix4::EulerRotation(t + float(k), 0.5f * t + float(k) * 0.3f, 0.0f);
      world.m[3][0] = places[size_t(k)].x;
      world.m[3][1] = places[size_t(k)].y;
      world.m[3][2] = places[size_t(k)].z;
      device->SetWorldMatrix(&world);
      device->DrawMesh(meshes[size_t(k)].get());
    }
    // Glows: screen quads at the depth of their lamp.
    device->SetState(kStateTransform, 0);
    device->SetMaterial(&glow);
    for (int g = 0; g < kGlows; ++g) {
      float x = float((g * 37) % 640), y = float((g * 53) % 480), z = 40.0f + float(g % 9) * 20.0f, e = 12;
      device->BeginPrimitive(kPrimQuads);
      const float corners[4][4] = {{x - e, y - e, 0, 0}, {x + e, y - e, 1, 0}, {x + e, y + e, 1, 1}, {x - e, y + e, 0, 1}};
      for (const auto& c : corners) {
        RenderVertex v;
        std::memset(&v, 0, sizeof v);
        v.position = Vec3(c[0], c[1], z);
        v.r = v.g = v.b = v.alpha = 1.0f;
        v.uv0 = Vec2(c[2], c[3]);
        device->AddVertex(&v);
      }
      device->AddVertex(nullptr);
    }
    device->SetState(kStateTransform, 1);
    device->SetFramePhase(2);
    ++frame;
  };
  auto finish = [&]() {
    device->SetFramePhase(1);
    device->GrabFrameBuffer(1);
    device->ReleaseFrameBuffer();
  };

  for (int i = 0; i < 20; ++i) drawFrame();
  finish();

  using Clock = std::chrono::steady_clock;
  // Beside the frame rate, the drawing thread's own working time a frame
  // (the submission, which the rasteriser's threads do not share), steadier
  // than the rate on a busy machine.
  std::vector<double> rates, cpu;
  auto threadSeconds = []() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
  };
  for (int w = 0; w < kWindows; ++w) {
    Clock::time_point start = Clock::now();
    double cpuStart = threadSeconds();
    int frames = 0;
    double elapsed = 0;
    do {
      drawFrame();
      ++frames;
      elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < kWindowSeconds);
    finish();
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    rates.push_back(double(frames) / elapsed);
    cpu.push_back((threadSeconds() - cpuStart) * 1000.0 / frames);
  }
  std::sort(rates.begin(), rates.end());
  std::sort(cpu.begin(), cpu.end());
  double median = (rates[rates.size() / 2 - 1] + rates[rates.size() / 2]) / 2;
  std::printf("draw_bench: %d meshes x 200 triangles, 4 lights, fog, %d glows, 640 x 480: %.1f frames per second "
              "(median of %d windows of %.1f s; slowest %.1f, fastest %.1f); the drawing thread works %.2f ms a frame\n",
              kMeshes, kGlows, median, kWindows, kWindowSeconds, rates.front(), rates.back(),
              (cpu[cpu.size() / 2 - 1] + cpu[cpu.size() / 2]) / 2);
  // With a path given, the last frame is left there as a PNG to look at.
  if (argc > 1) {
    drawFrame();
    device->SetFramePhase(1);
    if (!SaveFramePng(device->GrabFrameBuffer(1), argv[1])) std::fprintf(stderr, "draw_bench: %s not written\n", argv[1]);
    device->ReleaseFrameBuffer();
  }
  textures.clear();
  device->textureManager->ReleaseAll();
  ClosePluginDevice();
  return 0;
}
