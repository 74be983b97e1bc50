// The OpenGL plug-in drawing real frames on an offscreen context: clears,
// screen-space drawing, textures of every pixel format, blending, depth,
// meshes lit through a camera, fog, second maps, projection, and the grab.
// Every test leaves its frame as a PNG in build/tests/frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/render_device.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/video_driver.h"
#include "media/image.h"
#include "tests/support/frame_png.h"
#include "tests/support/plugin_device.h"

namespace {

struct Rgb {
  int r, g, b;
};

Matrix4 Identity() {
  Matrix4 m;
  std::memset(&m, 0, sizeof m);
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
  return m;
}

Matrix4 Translation(float x, float y, float z) {
  Matrix4 m = Identity();
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

RenderVertex Vertex(float x, float y, float z, float r = 1, float g = 1, float b = 1, float a = 1, float u = 0,
                    float v = 0) {
  RenderVertex rv;
  std::memset(&rv, 0, sizeof rv);
  rv.position = Vec3(x, y, z);
  rv.r = r;
  rv.g = g;
  rv.b = b;
  rv.alpha = a;
  rv.uv0 = Vec2(u, v);
  rv.uv1 = Vec2(u, v);
  return rv;
}

// A texture of the given format from raw pixel bytes (and a palette).
std::unique_ptr<Texture> MakeTexture(int side, int format, const std::vector<uint8_t>& bytes, int flags = 1,
                                     const uint8_t* palette = nullptr) {
  Image image(side, side, format);
  EXPECT_EQ(bytes.size(), size_t(side) * side * Image::BytesPerPixel(format));
  std::memcpy(image.pixels, bytes.data(), bytes.size());
  if (palette && image.palette) std::memcpy(image.palette, palette, 768);
  return std::unique_ptr<Texture>(Texture::TextureFromImage(&image, "test", 0, flags));
}

// 4 x 4 Argb32 in 2 x 2 blocks: red, green (top); blue, white (bottom).
std::unique_ptr<Texture> QuadrantTexture() {
  std::vector<uint8_t> px;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      Rgb c = y < 2 ? (x < 2 ? Rgb{255, 0, 0} : Rgb{0, 255, 0}) : (x < 2 ? Rgb{0, 0, 255} : Rgb{255, 255, 255});
      px.insert(px.end(), {uint8_t(c.b), uint8_t(c.g), uint8_t(c.r), 255});
    }
  return MakeTexture(4, Argb32, px);
}

class GlDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    device = OpenPluginDevice();
    ASSERT_NE(device, nullptr) << "the OpenGL plug-in did not open (SDL_VIDEODRIVER=offscreen)";
    Begin(0, 0, 0);
  }

  void TearDown() override {
    if (device) {
      device->ReleaseFrameBuffer();
      device->textureManager->ReleaseAll();
      device->ClearLights();
      device->SetFog(nullptr);
    }
  }

  // A new frame on the given background, with the default state and
  // matrices, and a default material.
  void Begin(float r, float g, float b) {
    device->SetFramePhase(0);
    float bg[3] = {r, g, b};
    device->SetBackgroundColor(bg);
    RenderDevice::ClearAll(device);
    device->SetState(kStateTransform, 1);
    device->SetState(kStateDepth, 1);
    Matrix4 id = Identity();
    device->SetWorldMatrix(&id);
    device->SetViewMatrix(&id);
    device->SetPerspective(1.0f, 1.0f, 1.0f, 1000.0f);
    device->ambient[0] = device->ambient[1] = device->ambient[2] = 0;
    Material plain;
    device->SetMaterial(&plain);
  }

  // Ends the frame's layer, grabs it and saves it as a PNG named after the test.
  Image* Grab() {
    device->SetFramePhase(1);
    Image* frame = device->GrabFrameBuffer(1);
    EXPECT_NE(frame, nullptr);
    if (frame) {
      const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string path = FrameDir() + "/" + info->test_suite_name() + "_" + info->name() + ".png";
      EXPECT_TRUE(SaveFramePng(frame, path)) << path;
    }
    return frame;
  }

  static Rgb At(const Image* frame, int x, int y) {
    const uint8_t* p = frame->pixels + size_t(y) * size_t(frame->bytesPerRow) + size_t(x) * 3;
    return {p[2], p[1], p[0]};
  }

  void ScreenQuad(float x0, float y0, float x1, float y1, float r = 1, float g = 1, float b = 1, float a = 1,
                  float depth = 1.0f) {
    RenderVertex q[4] = {Vertex(x0, y0, depth, r, g, b, a, 0, 0), Vertex(x1, y0, depth, r, g, b, a, 1, 0),
                         Vertex(x1, y1, depth, r, g, b, a, 1, 1), Vertex(x0, y1, depth, r, g, b, a, 0, 1)};
    device->SetState(kStateTransform, 0);
    device->DrawPolygon(q, 4);
    device->SetState(kStateTransform, 1);
  }

  RenderDevice* device = nullptr;
};

#define EXPECT_RGB_NEAR(actual, er, eg, eb, tol)          \
  do {                                                    \
    Rgb a_ = (actual);                                    \
    EXPECT_NEAR(a_.r, (er), (tol)) << "red";              \
    EXPECT_NEAR(a_.g, (eg), (tol)) << "green";            \
    EXPECT_NEAR(a_.b, (eb), (tol)) << "blue";             \
  } while (0)

TEST_F(GlDevice, ClearsToRedAndGrabsBlueGreenRedBytes) {
  Begin(1, 0, 0);
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->width, 640);
  EXPECT_EQ(frame->height, 480);
  EXPECT_EQ(frame->format, Rgb24);
  EXPECT_EQ(frame->bytesPerRow, 1920);
  for (int y : {0, 240, 479})
    for (int x : {0, 320, 639}) {
      const uint8_t* p = frame->pixels + y * 1920 + x * 3;
      EXPECT_EQ(p[0], 0);
      EXPECT_EQ(p[1], 0);
      EXPECT_EQ(p[2], 255);
    }
  Viewport v = RenderDevice::GetViewport(device);
  EXPECT_EQ(v.width, 640);
  EXPECT_EQ(v.height, 480);
}

TEST_F(GlDevice, GrabbedFrameIsTopRowFirstAndSavesAsPng) {
  // Red band at the top, blue band at the bottom.
  ScreenQuad(0, 0, 640, 10, 1, 0, 0);
  ScreenQuad(0, 470, 640, 480, 0, 0, 1);
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 5, 0), 255, 0, 0, 0);
  EXPECT_RGB_NEAR(At(frame, 5, 479), 0, 0, 255, 0);
  std::string path = FrameDir() + "/roundtrip.png";
  ASSERT_TRUE(SaveFramePng(frame, path));
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(ReadPngRgb(path, &w, &h, &rgb));
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  for (int y = 0; y < 480; y += 37)
    for (int x = 0; x < 640; x += 41) {
      Rgb c = At(frame, x, y);
      const uint8_t* p = &rgb[size_t(y * 640 + x) * 3];
      ASSERT_EQ(p[0], c.r);
      ASSERT_EQ(p[1], c.g);
      ASSERT_EQ(p[2], c.b);
    }
}

TEST_F(GlDevice, PresentedFrameStaysGrabbable) {
  Begin(0, 1, 0);
  device->SetFramePhase(2);
  Image* frame = device->GrabFrameBuffer(1);
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 100, 100), 0, 255, 0, 0);
}

TEST_F(GlDevice, ProjectPointWithIdentityMatrices) {
  // Scale 1 on the 640 by 480 viewport: the worked examples.
  struct Case {
    Vec3 in;
    float x, y, z;
  } cases[] = {
      {Vec3(0, 0, 100), 320, 240, 100},
      {Vec3(100, 0, 100), 560, 240, 100},
      {Vec3(0, 100, 100), 320, 0, 100},
      {Vec3(-50, -50, 100), 200, 360, 100},
  };
  for (const Case& c : cases) {
    Vec3 out;
    device->ProjectPoint(&out, &c.in);
    EXPECT_NEAR(out.x, c.x, 1e-3);
    EXPECT_NEAR(out.y, c.y, 1e-3);
    EXPECT_NEAR(out.z, c.z, 1e-4);
  }
  // Behind the eye the depth is negative; in the eye's plane it stays finite.
  Vec3 behind(10, 0, -100), out;
  device->ProjectPoint(&out, &behind);
  EXPECT_FLOAT_EQ(out.z, -100);
  EXPECT_LT(out.x, 320);  // mirrored
  for (Vec3 eye : {Vec3(0, 0, 0), Vec3(5, -3, 0)}) {
    device->ProjectPoint(&out, &eye);
    EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y));
    EXPECT_EQ(out.z, 0);
  }
}

TEST_F(GlDevice, ProjectPointInvertsTheCameraAndAppliesTheWorldMatrix) {
  Matrix4 camera = Translation(0, 0, -100);
  device->SetViewMatrix(&camera);
  Matrix4 world = Translation(100, 0, 100);
  device->SetWorldMatrix(&world);
  Vec3 origin(0, 0, 0), out;
  device->ProjectPoint(&out, &origin);
  // (100, 0, 100) in the world is (100, 0, 200) from the eye.
  EXPECT_NEAR(out.x, 320 + 0.75f * 0.5f * 320, 1e-3);
  EXPECT_NEAR(out.y, 240, 1e-3);
  EXPECT_NEAR(out.z, 200, 1e-4);

  // A camera turned half round about y looks along -z.
  Matrix4 turned = Identity();
  turned.m[0][0] = -1;
  turned.m[2][2] = -1;
  device->SetViewMatrix(&turned);
  Matrix4 id = Identity();
  device->SetWorldMatrix(&id);
  Vec3 ahead(0, 0, -50);
  device->ProjectPoint(&out, &ahead);
  EXPECT_NEAR(out.z, 50, 1e-4);
  EXPECT_NEAR(out.x, 320, 1e-3);
}

TEST_F(GlDevice, ProjectPointOrthographic) {
  device->SetOrthographic(-100, 100, 100, -100, 1, 1000);
  Vec3 in(50, 50, 10), out;
  device->ProjectPoint(&out, &in);
  EXPECT_NEAR(out.x, 480, 1e-3);
  EXPECT_NEAR(out.y, 120, 1e-3);
  EXPECT_NEAR(out.z, 10, 1e-4);
}

TEST_F(GlDevice, ScreenQuadCoversExactlyItsPixels) {
  ScreenQuad(100, 100, 300, 200, 0, 1, 0);
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 200, 150), 0, 255, 0, 0);
  EXPECT_RGB_NEAR(At(frame, 100, 100), 0, 255, 0, 0);
  EXPECT_RGB_NEAR(At(frame, 299, 199), 0, 255, 0, 0);
  EXPECT_RGB_NEAR(At(frame, 99, 150), 0, 0, 0, 0);
  EXPECT_RGB_NEAR(At(frame, 300, 150), 0, 0, 0, 0);
  EXPECT_RGB_NEAR(At(frame, 200, 99), 0, 0, 0, 0);
  EXPECT_RGB_NEAR(At(frame, 200, 200), 0, 0, 0, 0);
}

TEST_F(GlDevice, TexturedScreenQuadLandsWhereItMust) {
  auto texture = QuadrantTexture();
  ASSERT_TRUE(texture->Upload(device));
  Material m;
  m.texture = texture.get();
  device->SetMaterial(&m);
  ScreenQuad(200, 100, 400, 300);
  // The same picture, darkened by the vertex colours.
  ScreenQuad(450, 100, 550, 200, 0.5f, 0.5f, 0.5f);
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 250, 150), 255, 0, 0, 1);
  EXPECT_RGB_NEAR(At(frame, 350, 150), 0, 255, 0, 1);
  EXPECT_RGB_NEAR(At(frame, 250, 250), 0, 0, 255, 1);
  EXPECT_RGB_NEAR(At(frame, 350, 250), 255, 255, 255, 1);
  EXPECT_RGB_NEAR(At(frame, 150, 150), 0, 0, 0, 0);
  EXPECT_RGB_NEAR(At(frame, 475, 125), 128, 0, 0, 2);
  EXPECT_RGB_NEAR(At(frame, 525, 175), 128, 128, 128, 2);
}

TEST_F(GlDevice, UploadsEveryPixelFormat) {
  uint8_t palette[768] = {0};
  palette[3 * 5 + 0] = 10;
  palette[3 * 5 + 1] = 200;
  palette[3 * 5 + 2] = 30;
  struct Case {
    int format;
    std::vector<uint8_t> pixel;
    Rgb expected;
  } cases[] = {
      {Indexed8, {5}, {10, 200, 30}},
      {FixedPalette8, {5}, {10, 200, 30}},
      {Gray8, {128}, {128, 128, 128}},
      {Rgb332, {0xE3}, {255, 0, 255}},
      {Xrgb1555, {0x00, 0xFC}, {255, 0, 0}},
      {Argb1555, {0xE0, 0x83}, {0, 255, 0}},
      {Rgb565, {0x1F, 0x00}, {0, 0, 255}},
      {Argb4444, {0xF0, 0xF0}, {0, 255, 0}},
      {Rgb24, {1, 2, 3}, {3, 2, 1}},
      {Argb32, {10, 20, 30, 255}, {30, 20, 10}},
  };
  std::vector<std::unique_ptr<Texture>> textures;
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    auto t = MakeTexture(1, c.format, c.pixel, 1, palette);
    EXPECT_EQ(device->textureManager->GetPreferredFormat(t.get()), c.format);
    ASSERT_TRUE(t->Upload(device));
    EXPECT_TRUE(device->textureManager->IsUploaded(t.get()));
    Material m;
    m.texture = t.get();
    device->SetMaterial(&m);
    float x = 20.0f + 40.0f * float(i++);
    ScreenQuad(x, 20, x + 20, 40);
    textures.push_back(std::move(t));
  }
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_RGB_NEAR(At(frame, 30 + 40 * i++, 30), c.expected.r, c.expected.g, c.expected.b, 1);
  }
}

TEST_F(GlDevice, AlphaOfTheTextureBlends) {
  // Argb1555 with the alpha bit clear, and Argb4444 half transparent.
  auto clear = MakeTexture(1, Argb1555, {0x00, 0x7C});
  auto half = MakeTexture(1, Argb4444, {0x00, 0x8F});  // A 8, R 15
  ASSERT_TRUE(clear->Upload(device));
  ASSERT_TRUE(half->Upload(device));
  Begin(0, 0, 1);
  Material m;
  m.SetBlend(4, 5);
  m.texture = clear.get();
  device->SetMaterial(&m);
  ScreenQuad(10, 10, 50, 50);
  m.texture = half.get();
  device->SetMaterial(&m);
  ScreenQuad(60, 10, 100, 50);
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 30, 30), 0, 0, 255, 0);
  float a = 136.0f / 255.0f;
  EXPECT_RGB_NEAR(At(frame, 80, 30), 255 * a, 0, 255 * (1 - a), 2);
}

TEST_F(GlDevice, BlendCodesAndTransparency) {
  // Red at alpha 0.5 over mid grey.
  struct Case {
    int src, dst, transparency;
    Rgb expected;
  } cases[] = {
      {1, 0, 0, {255, 0, 0}},       // opaque
      {4, 5, 0, {191, 64, 64}},     // alpha blending
      {1, 1, 0, {255, 128, 128}},   // additive
      {4, 1, 0, {255, 128, 128}},   // additive by alpha
      {2, 6, 0, {255, 0, 0}},       // src x dst + dst x src
      {0, 4, 0, {64, 64, 64}},      // dst x alpha
      {1, 0, 1, {191, 64, 64}},     // transparency 1 with the default pair
      {4, 0, 1, {255, 0, 0}},       // (4, 0) is not blended: the source as it is
      {3, 7, 0, {128, 128, 128}},   // (1 - dst) x src + dst x (1 - src)
  };
  Begin(0.5f, 0.5f, 0.5f);
  int i = 0;
  for (const Case& c : cases) {
    Material m;
    m.SetTransparency(c.transparency);
    m.SetBlend(c.src, c.dst);
    device->SetMaterial(&m);
    float x = 10.0f + 60.0f * float(i++);
    ScreenQuad(x, 10, x + 50, 60, 1, 0, 0, 0.5f);
  }
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.src << "," << c.dst << " t" << c.transparency);
    EXPECT_RGB_NEAR(At(frame, 35 + 60 * i++, 35), c.expected.r, c.expected.g, c.expected.b, 2);
  }
}

TEST_F(GlDevice, OpacityScalesAlpha) {
  Material m;
  m.SetBlend(4, 5);
  m.opacity = 0.25f;
  device->SetMaterial(&m);
  ScreenQuad(10, 10, 100, 100, 1, 1, 1, 1);
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 50, 50), 64, 64, 64, 2);
}

TEST_F(GlDevice, UntexturedScreenGeometryTakesAlphaTimesOpacityOnce) {
  // White over black with a source-alpha blend: the picture is 255 x vertex
  // alpha x opacity, whichever way the screen geometry comes.
  struct Case {
    float alpha, opacity;
    int expected;
  };
  const Case cases[] = {{0.5f, 1.0f, 128}, {1.0f, 0.5f, 128}, {0.5f, 0.5f, 64}, {0.25f, 1.0f, 64}};
  for (const Case& c : cases) {
    for (int path = 0; path < 2; ++path) {
      SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " opacity " << c.opacity
                                      << (path ? " primitive quads" : " polygon"));
      Begin(0, 0, 0);
      Material m;
      m.SetBlend(4, 5);
      m.opacity = c.opacity;
      device->SetMaterial(&m);
      if (path == 0) {
        ScreenQuad(10, 10, 100, 100, 1, 1, 1, c.alpha);
      } else {
        device->SetState(kStateTransform, 0);
        device->BeginPrimitive(kPrimQuads);
        const RenderVertex q[4] = {Vertex(10, 10, 1, 1, 1, 1, c.alpha), Vertex(100, 10, 1, 1, 1, 1, c.alpha),
                                   Vertex(100, 100, 1, 1, 1, 1, c.alpha), Vertex(10, 100, 1, 1, 1, 1, c.alpha)};
        for (const RenderVertex& v : q) device->AddVertex(&v);
        device->AddVertex(nullptr);
        device->SetState(kStateTransform, 1);
      }
      Image* frame = Grab();
      ASSERT_NE(frame, nullptr);
      EXPECT_RGB_NEAR(At(frame, 50, 50), c.expected, c.expected, c.expected, 2);
    }
  }
}

TEST_F(GlDevice, DepthTestFollowsStateBit8AndTransparency2WritesNoDepth) {
  // Near red first, then far green over the same place.
  auto quad3d = [&](float z, float r, float g, float b, float x) {
    RenderVertex q[4] = {Vertex(x - 30, 30, z, r, g, b), Vertex(x + 30, 30, z, r, g, b),
                         Vertex(x + 30, -30, z, r, g, b), Vertex(x - 30, -30, z, r, g, b)};
    device->DrawPolygon(q, 4);
  };
  Matrix4 camera = Translation(0, 0, -100);
  device->SetViewMatrix(&camera);
  // Left: depth on. Middle: depth off. Right: the near one written without depth.
  quad3d(50, 1, 0, 0, -80);
  quad3d(100, 0, 1, 0, -80);
  device->SetState(kStateDepth, 0);
  quad3d(50, 1, 0, 0, 0);
  quad3d(100, 0, 1, 0, 0);
  device->SetState(kStateDepth, 1);
  Material noDepth;
  noDepth.SetTransparency(2);
  noDepth.SetBlend(1, 0);
  device->SetMaterial(&noDepth);
  quad3d(50, 1, 0, 0, 80);
  Material plain;
  device->SetMaterial(&plain);
  quad3d(100, 0, 1, 0, 80);
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  auto screenX = [](float worldX, float depth) { return int(320 + worldX / depth / (4.0f / 3.0f) * 320); };
  EXPECT_RGB_NEAR(At(frame, screenX(-80, 200), 240), 255, 0, 0, 0);
  EXPECT_RGB_NEAR(At(frame, 320, 240), 0, 255, 0, 0);
  EXPECT_RGB_NEAR(At(frame, screenX(80, 200), 240), 0, 255, 0, 0);
}

TEST_F(GlDevice, LinesPointsStripsAndQuads) {
  device->SetState(kStateTransform, 0);
  RenderVertex line[2] = {Vertex(10, 50, 1, 1, 0, 0), Vertex(630, 50, 1, 1, 0, 0)};
  device->DrawLines(line, 2);

  device->BeginPrimitive(kPrimLineStrip);
  for (RenderVertex v : {Vertex(100, 100, 1, 0, 1, 0), Vertex(100, 200, 1, 0, 1, 0), Vertex(200, 200, 1, 0, 1, 0)})
    device->AddVertex(&v);
  device->AddVertex(nullptr);

  device->BeginPrimitive(kPrimPoints);
  RenderVertex point = Vertex(5, 5, 1, 1, 1, 0);
  device->AddVertex(&point);
  device->AddVertex(nullptr);

  device->BeginPrimitive(kPrimSegments);
  for (RenderVertex v : {Vertex(300, 300, 1, 0, 0, 1), Vertex(300, 400, 1, 0, 0, 1), Vertex(400, 300, 1, 0, 0, 1),
                         Vertex(500, 300, 1, 0, 0, 1)})
    device->AddVertex(&v);
  device->AddVertex(nullptr);

  device->BeginPrimitive(kPrimQuads);
  for (RenderVertex v : {Vertex(500, 400, 1, 1, 0, 1), Vertex(600, 400, 1, 1, 0, 1), Vertex(600, 460, 1, 1, 0, 1),
                         Vertex(500, 460, 1, 1, 0, 1)})
    device->AddVertex(&v);
  device->AddVertex(nullptr);
  // A vertex without a primitive draws nothing.
  RenderVertex stray = Vertex(20, 400, 1);
  device->AddVertex(&stray);
  device->SetState(kStateTransform, 1);

  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 320, 50), 255, 0, 0, 0);
  EXPECT_RGB_NEAR(At(frame, 320, 49), 0, 0, 0, 0);
  EXPECT_RGB_NEAR(At(frame, 100, 150), 0, 255, 0, 0);
  EXPECT_RGB_NEAR(At(frame, 150, 200), 0, 255, 0, 0);
  EXPECT_RGB_NEAR(At(frame, 5, 5), 255, 255, 0, 0);
  EXPECT_RGB_NEAR(At(frame, 300, 350), 0, 0, 255, 0);
  EXPECT_RGB_NEAR(At(frame, 450, 300), 0, 0, 255, 0);
  EXPECT_RGB_NEAR(At(frame, 350, 300), 0, 0, 0, 0);  // between the two segments
  EXPECT_RGB_NEAR(At(frame, 550, 430), 255, 0, 255, 0);
  EXPECT_RGB_NEAR(At(frame, 20, 400), 0, 0, 0, 0);
}

TEST_F(GlDevice, SpriteIsWhiteTimesTextureTimesOpacity) {
  auto texture = QuadrantTexture();
  ASSERT_TRUE(texture->Upload(device));
  Material m;
  m.texture = texture.get();
  Sprite sprite(&m);
  // The game leaves the corners' colours unset; make them black to be sure.
  std::memset(&sprite.corner0, 0, sizeof sprite.corner0);
  std::memset(&sprite.corner1, 0, sizeof sprite.corner1);
  sprite.corner0.position = Vec3(100, 100, 2);
  sprite.corner1.position = Vec3(180, 180, 2);
  sprite.corner0.uv0 = Vec2(0, 0);
  sprite.corner1.uv0 = Vec2(1, 1);
  device->SetMaterial(&m);
  // Drawn as a screen rectangle whatever state bit 2 says.
  device->DrawSprite(&sprite);
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 120, 120), 255, 0, 0, 1);
  EXPECT_RGB_NEAR(At(frame, 160, 120), 0, 255, 0, 1);
  EXPECT_RGB_NEAR(At(frame, 120, 160), 0, 0, 255, 1);
  EXPECT_RGB_NEAR(At(frame, 160, 160), 255, 255, 255, 1);
  EXPECT_RGB_NEAR(At(frame, 190, 190), 0, 0, 0, 0);
}

// A square of side 4 at z = 0 facing -z (towards a camera at z < 0), corners
// clockwise on the screen; or facing away when reversed.
std::unique_ptr<MeshData> Square(Material* material, bool reversed = false) {
  auto mesh = std::make_unique<MeshData>(4, 1);
  Vec3 corners[4] = {Vec3(-2, 2, 0), Vec3(2, 2, 0), Vec3(2, -2, 0), Vec3(-2, -2, 0)};
  for (int i = 0; i < 4; ++i) {
    mesh->vertices[i].position = corners[i];
    mesh->vertices[i].normal = Vec3(0, 0, reversed ? 1.0f : -1.0f);
  }
  MeshPolygon& p = mesh->polygons[0];
  p.SetVertexCount(4);
  for (int i = 0; i < 4; ++i) {
    int k = reversed ? 3 - i : i;
    p.vertices[i] = &mesh->vertices[k];
    p.uv0[i] = Vec2(k == 1 || k == 2 ? 1.0f : 0.0f, k >= 2 ? 1.0f : 0.0f);
    p.uv1[i] = p.uv0[i];
  }
  p.faceNormal = Vec3(0, 0, reversed ? 1.0f : -1.0f);
  p.material = material;
  return mesh;
}

class GlMesh : public GlDevice {
 protected:
  void SetUp() override {
    GlDevice::SetUp();
    if (!device) return;
    camera = Translation(0, 0, -10);
    device->SetViewMatrix(&camera);
    device->SetPerspective(1.0f, 1.0f, 1.0f, 100.0f);
  }
  // The screen x of world x at the square's plane (10 in front of the eye).
  static int ScreenX(float x) { return int(std::lround(320 + x / 10.0f * 0.75f * 320)); }
  Matrix4 camera;
};

TEST_F(GlMesh, LitMeshThroughACamera) {
  Material m;
  m.r = 1.0f;
  m.g = 0.5f;
  m.b = 0.25f;
  auto front = Square(&m);
  auto back = Square(&m, true);
  DirectionalLight light;
  light.world = Identity();  // shines along +z, onto the square's face
  device->ClearLights();
  device->AddLight(&light);
  Matrix4 left = Translation(-4, 0, 0), right = Translation(4, 0, 0);
  device->SetWorldMatrix(&left);
  device->DrawMesh(front.get());
  device->SetWorldMatrix(&right);
  device->DrawMesh(back.get());  // turned away and one-sided: not drawn
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, ScreenX(-4), 240), 255, 128, 64, 2);
  EXPECT_RGB_NEAR(At(frame, ScreenX(-4) + 60, 240), 0, 0, 0, 0);  // beside it
  EXPECT_RGB_NEAR(At(frame, ScreenX(4), 240), 0, 0, 0, 0);
}

TEST_F(GlMesh, AmbientPointLightRangeAndTwoSided) {
  Material lit, twoSided, unlit;
  lit.r = lit.g = lit.b = 1.0f;
  twoSided.r = twoSided.g = twoSided.b = 1.0f;
  twoSided.flags |= kMaterialTwoSided;
  unlit.SetShadeMode(0);
  unlit.r = 0.2f;
  unlit.g = 0.4f;
  unlit.b = 0.6f;
  PointLight point;
  point.world = Translation(0, 0, -5);  // 5 in front of the squares' centres
  point.SetInnerRange(2);
  point.SetRange(20);
  point.r = 1;
  point.g = 0;
  point.b = 0;
  device->ambient[0] = device->ambient[1] = device->ambient[2] = 0.25f;
  device->ClearLights();
  device->AddLight(&point);

  auto a = Square(&lit), b = Square(&twoSided, true), c = Square(&unlit);
  Matrix4 at;
  at = Translation(-5, 0, 0);
  device->SetWorldMatrix(&at);
  device->DrawMesh(a.get());
  at = Translation(0, 0, 0);
  device->SetWorldMatrix(&at);
  device->DrawMesh(b.get());
  at = Translation(5, 0, 0);
  device->SetWorldMatrix(&at);
  device->DrawMesh(c.get());
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  // Left: ambient plus the red light, lit at the corners (range fade x
  // cosine) and shaded between them; the centre lies on the diagonal from
  // corner (-7, 2) to corner (-3, -2).
  auto red = [](float x, float y) {
    float d = std::sqrt(x * x + y * y + 25.0f);
    return (20 - d) / 18.0f * (5 / d);
  };
  float centre = 0.25f + (red(-7, 2) + red(-3, -2)) / 2;
  EXPECT_RGB_NEAR(At(frame, ScreenX(-5), 240), 255 * centre, 64, 64, 2);
  // Middle: turned away but two-sided: drawn; its normal faces away, so
  // only the ambient lights it.
  EXPECT_RGB_NEAR(At(frame, ScreenX(0), 240), 64, 64, 64, 2);
  // Right: unlit, the material's own colour.
  EXPECT_RGB_NEAR(At(frame, ScreenX(5), 240), 51, 102, 153, 2);
}

TEST_F(GlMesh, FlatShadingUsesTheFaceNormal) {
  Material m;
  m.SetShadeMode(1);
  m.r = m.g = m.b = 1.0f;
  auto mesh = Square(&m);
  for (int i = 0; i < 4; ++i) mesh->vertices[i].normal = Vec3(0, 1, 0);  // ignored when flat
  DirectionalLight light;
  light.world = Identity();
  device->ClearLights();
  device->AddLight(&light);
  device->DrawMesh(mesh.get());
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 320, 240), 255, 255, 255, 1);
  EXPECT_RGB_NEAR(At(frame, 300, 220), 255, 255, 255, 1);
}

TEST_F(GlMesh, TexturedMeshAndSecondMaps) {
  auto base = MakeTexture(1, Argb32, {0, 0, 100, 255});   // dark red
  auto second = MakeTexture(1, Argb32, {255, 255, 100, 255});  // (100, 255, 255)
  ASSERT_TRUE(base->Upload(device));
  ASSERT_TRUE(second->Upload(device));
  DirectionalLight light;
  light.world = Identity();
  device->ClearLights();
  device->AddLight(&light);
  Material plain, added, multiplied;
  for (Material* m : {&plain, &added, &multiplied}) {
    m->r = m->g = m->b = 1.0f;
    m->texture = base.get();
    m->texture2 = second.get();
  }
  added.reserved = 2;                       // added (chrome)
  multiplied.flags |= kMaterialSecondMap;   // multiplied in
  auto a = Square(&plain), b = Square(&added), c = Square(&multiplied);
  Matrix4 at = Translation(-5, 0, 0);
  device->SetWorldMatrix(&at);
  device->DrawMesh(a.get());
  at = Translation(0, 0, 0);
  device->SetWorldMatrix(&at);
  device->DrawMesh(b.get());
  at = Translation(5, 0, 0);
  device->SetWorldMatrix(&at);
  device->DrawMesh(c.get());
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, ScreenX(-5), 240), 100, 0, 0, 1);
  EXPECT_RGB_NEAR(At(frame, ScreenX(0), 240), 200, 255, 255, 1);
  EXPECT_RGB_NEAR(At(frame, ScreenX(5), 240), 39, 0, 0, 1);
}

TEST_F(GlMesh, FogFadesWithViewDepth) {
  Material m;
  m.r = m.g = m.b = 1.0f;
  m.SetShadeMode(0);
  auto mesh = Square(&m);
  FogSettings fog;
  fog.r = 0;
  fog.g = 0;
  fog.b = 1;
  fog.enabled = 1;
  device->SetFog(&fog);
  // Far 100: fog from 50 to 100. The square at depth 10, then at depth 80.
  device->DrawMesh(mesh.get());
  Matrix4 far = Translation(16, 0, 70);
  device->SetWorldMatrix(&far);
  device->DrawMesh(mesh.get());
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 320, 240), 255, 255, 255, 1);
  int x = int(std::lround(320 + 16.0f / 80.0f * 0.75f * 320));
  float k = (100.0f - 80.0f) / 50.0f;
  EXPECT_RGB_NEAR(At(frame, x, 240), 255 * k, 255 * k, 255 * k + 255 * (1 - k), 2);
  fog.enabled = 0;
  device->SetFog(&fog);
}

TEST_F(GlMesh, MeshWithoutUsableCornersIsSkipped) {
  Material m;
  auto mesh = Square(&m);
  mesh->polygons[0].vertices[2] = nullptr;
  device->DrawMesh(mesh.get());
  MeshData empty;
  device->DrawMesh(&empty);
  device->DrawMesh(nullptr);
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 320, 240), 0, 0, 0, 0);
}

TEST_F(GlDevice, MipChainIsUploadedAndUsedWhenMinified) {
  // 4 x 4, left half red, right half blue, with its chain (21 pixels).
  std::vector<uint8_t> px;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      px.insert(px.end(), {uint8_t(x < 2 ? 0 : 255), 0, uint8_t(x < 2 ? 255 : 0), 255});
  auto texture = MakeTexture(4, Argb32, px, 3);
  ASSERT_EQ(texture->pixelCount, 21);
  ASSERT_TRUE(texture->Upload(device));
  Material m;
  m.texture = texture.get();
  device->SetMaterial(&m);
  ScreenQuad(10, 10, 11, 11);  // one pixel: the 1 x 1 level
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 10, 10), 127, 0, 127, 3);
}

TEST_F(GlDevice, TextureHandlesAndReleaseAll) {
  TextureManager* store = device->textureManager;
  auto a = QuadrantTexture(), b = QuadrantTexture();
  EXPECT_EQ(store->IsUploaded(a.get()), 0);
  ASSERT_EQ(store->Upload(a.get()), 1);
  ASSERT_EQ(store->Upload(b.get()), 1);
  EXPECT_NE(a->reserved, 0);
  EXPECT_NE(a->reserved, b->reserved);
  // Uploading again keeps the handle.
  int handle = a->reserved;
  ASSERT_EQ(store->Upload(a.get()), 1);
  EXPECT_EQ(a->reserved, handle);
  store->Release(a.get());
  EXPECT_EQ(store->IsUploaded(a.get()), 0);
  EXPECT_EQ(store->IsUploaded(b.get()), 1);
  // A stale handle copied into another texture means nothing.
  auto c = QuadrantTexture();
  c->reserved = handle;
  EXPECT_EQ(store->IsUploaded(c.get()), 0);

  // Freed without a release, then everything released: the freed texture is
  // not read, the live one is no longer uploaded.
  auto gone = QuadrantTexture();
  ASSERT_EQ(store->Upload(gone.get()), 1);
  gone.reset();
  store->ReleaseAll();
  EXPECT_EQ(store->IsUploaded(b.get()), 0);
  ASSERT_EQ(store->Upload(b.get()), 1);
  EXPECT_EQ(store->IsUploaded(b.get()), 1);

  // A texture made where an uploaded one lived is not uploaded.
  alignas(Texture) unsigned char storage[sizeof(Texture)];
  Image image(2, 2, Argb32);
  std::memset(image.pixels, 255, 16);
  Texture* first = new (storage) Texture(&image, "first", 0, 1);
  ASSERT_EQ(store->Upload(first), 1);
  first->~Texture();
  Texture* second = new (storage) Texture(&image, "second", 0, 1);
  EXPECT_EQ(store->IsUploaded(second), 0);
  second->~Texture();
  store->ReleaseAll();
}

TEST_F(GlDevice, UnusableTexturesAreRefused) {
  TextureManager* store = device->textureManager;
  EXPECT_EQ(store->Upload(nullptr), 0);
  EXPECT_EQ(store->IsUploaded(nullptr), 0);
  store->Release(nullptr);
  Image image(1, 1, Indexed8);
  image.pixels[0] = 0;
  auto t = std::unique_ptr<Texture>(Texture::TextureFromImage(&image, "no palette", 0, 1));
  std::free(t->palette);
  t->palette = nullptr;
  EXPECT_EQ(store->Upload(t.get()), 0);
  t->format = 99;  // no such format
  EXPECT_EQ(store->Upload(t.get()), 0);
  EXPECT_EQ(store->GetPreferredFormat(t.get()), Argb32);
  // A texture that is not uploaded draws untextured.
  Material m;
  m.texture = t.get();
  device->SetMaterial(&m);
  ScreenQuad(10, 10, 30, 30, 0, 1, 0);
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 20, 20), 0, 255, 0, 0);
}

TEST_F(GlDevice, StateBitsAndMaterialCopy) {
  device->SetState(kStateTransform, 0);
  EXPECT_EQ(RenderDevice::GetState(device, kStateTransform), 0);
  device->SetState(kStateTransform, 1);
  EXPECT_NE(RenderDevice::GetState(device, kStateTransform), 0);
  EXPECT_NE(RenderDevice::GetState(device, kStateDepth), 0);
  // The device copies the material: one that is gone by the draw still counts.
  {
    Material m;
    m.SetBlend(1, 1);
    device->SetMaterial(&m);
  }
  Begin(0.25f, 0.25f, 0.25f);
  {
    Material m;
    m.SetBlend(1, 1);
    device->SetMaterial(&m);
  }
  ScreenQuad(10, 10, 30, 30, 0.5f, 0.5f, 0.5f);
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 20, 20), 191, 191, 191, 2);
}

}  // namespace

namespace {

TEST_F(GlDevice, GrabbedFrameIsWrittenByImageSave) {
  ScreenQuad(0, 0, 320, 240, 1, 0, 0);
  ScreenQuad(320, 240, 640, 480, 0, 1, 0);
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  std::string path = FrameDir() + "/grab_saved_by_image.bmp";
  ASSERT_NE(frame->Save(path.c_str()), 0);
  Image back(path.c_str());
  ASSERT_NE(back.valid, 0);
  ASSERT_EQ(back.width, 640);
  ASSERT_EQ(back.height, 480);
  ASSERT_EQ(back.format, Rgb24);
  for (int y = 0; y < 480; y += 31)
    for (int x = 0; x < 640; x += 43) {
      Rgb a = At(frame, x, y), b = At(&back, x, y);
      ASSERT_EQ(a.r, b.r) << x << "," << y;
      ASSERT_EQ(a.g, b.g) << x << "," << y;
      ASSERT_EQ(a.b, b.b) << x << "," << y;
    }
  EXPECT_RGB_NEAR(At(&back, 10, 10), 255, 0, 0, 0);
  EXPECT_RGB_NEAR(At(&back, 630, 470), 0, 255, 0, 0);
  EXPECT_RGB_NEAR(At(&back, 630, 10), 0, 0, 0, 0);
}

TEST_F(GlDevice, OpenPrimitiveIsDrawnBeforeTheMatricesChange) {
  // A 3D quad 100 in front of the eye, still open when the world matrix moves.
  Material plain;
  device->SetMaterial(&plain);
  device->BeginPrimitive(kPrimQuads);
  for (RenderVertex v : {Vertex(-10, 10, 100, 1, 0, 0), Vertex(10, 10, 100, 1, 0, 0), Vertex(10, -10, 100, 1, 0, 0),
                         Vertex(-10, -10, 100, 1, 0, 0)})
    device->AddVertex(&v);
  Matrix4 moved = Translation(50, 0, 0);
  device->SetWorldMatrix(&moved);
  device->AddVertex(nullptr);
  Matrix4 id = Identity();
  device->SetWorldMatrix(&id);
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 320, 240), 255, 0, 0, 0);
  EXPECT_RGB_NEAR(At(frame, 440, 240), 0, 0, 0, 0);
}

TEST_F(GlMesh, LitMeshWithoutLightsTakesTheAmbient) {
  // Every lit program, built for no light at all: smooth, flat and with a
  // specular colour.
  for (int variant = 0; variant < 3; ++variant) {
    SCOPED_TRACE(variant == 0 ? "smooth" : variant == 1 ? "flat" : "specular");
    Begin(0, 0, 0);
    device->SetViewMatrix(&camera);
    device->SetPerspective(1.0f, 1.0f, 1.0f, 100.0f);
    Material m;
    m.r = 1.0f;
    m.g = 0.5f;
    m.b = 0.25f;
    if (variant == 1) m.SetShadeMode(1);
    if (variant == 2) m.extra[0] = m.extra[1] = m.extra[2] = 1.0f;
    auto mesh = Square(&m);
    device->ambient[0] = device->ambient[1] = device->ambient[2] = 0.4f;
    device->ClearLights();
    device->DrawMesh(mesh.get());
    Image* frame = Grab();
    ASSERT_NE(frame, nullptr);
    EXPECT_RGB_NEAR(At(frame, 320, 240), 102, 51, 26, 2);
  }
}

TEST_F(GlMesh, LightsReachingOnlyACornerOfAStretchedMeshStillLightIt) {
  // Each draw is lit by the lights that reach its mesh: the square, three
  // times its size under the world matrix, has its top right corner within
  // range of a red light that could not reach the square at its own size.
  // A green light beyond reach and a black one change nothing.
  Material m;
  m.r = m.g = m.b = 1.0f;
  auto mesh = Square(&m);
  PointLight red, green;
  red.world = Translation(9, 9, -1);
  red.SetInnerRange(0);
  red.SetRange(7);
  red.r = 4;
  red.g = red.b = 0;
  green.world = Translation(40, 0, -1);
  green.SetInnerRange(0);
  green.SetRange(10);
  green.r = green.b = 0;
  green.g = 4;
  DirectionalLight black;
  black.world = Identity();
  black.r = black.g = black.b = 0;
  device->ambient[0] = device->ambient[1] = device->ambient[2] = 0;
  device->ClearLights();
  device->AddLight(&green);
  device->AddLight(&black);
  device->AddLight(&red);
  Matrix4 stretched = Identity();
  stretched.m[0][0] = stretched.m[1][1] = stretched.m[2][2] = 3;
  device->SetWorldMatrix(&stretched);
  device->DrawMesh(mesh.get());
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  // Near the corner (6, 6): the red light's share there (its range fade x
  // cosine), nearly all of it.
  const float d = std::sqrt(9.0f + 9.0f + 1.0f);
  const float corner = 4.0f * (7 - d) / 7 * (1 / d);
  const Rgb near = At(frame, ScreenX(5.5f), 240 - int(5.5f / 10 * 240));
  EXPECT_NEAR(near.r, 255 * corner * 0.92f, 6);
  EXPECT_EQ(near.g, 0);
  EXPECT_EQ(near.b, 0);
  // The far corner is dark.
  EXPECT_RGB_NEAR(At(frame, ScreenX(-5.5f), 240 + int(5.5f / 10 * 240)), 0, 0, 0, 0);
}

TEST_F(GlMesh, LightsAreCappedAtEight) {
  constexpr int kDeviceLights = 8;
  Material m;
  m.r = m.g = m.b = 1.0f;
  auto mesh = Square(&m);
  DirectionalLight lights[kDeviceLights + 1];
  device->ClearLights();
  for (DirectionalLight& light : lights) {
    light.world = Identity();  // onto the square's face
    light.r = light.g = light.b = 0.1f;
    device->AddLight(&light);
  }
  device->DrawMesh(mesh.get());
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  // Eight lights of 0.1 each; the ninth is not added.
  EXPECT_RGB_NEAR(At(frame, 320, 240), 204, 204, 204, 2);
  // After ClearLights a new one counts again.
  Begin(0, 0, 0);
  device->SetViewMatrix(&camera);
  device->SetPerspective(1.0f, 1.0f, 1.0f, 100.0f);
  device->ClearLights();
  lights[0].r = lights[0].g = lights[0].b = 0.5f;
  device->AddLight(&lights[0]);
  device->DrawMesh(mesh.get());
  frame = Grab();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 320, 240), 128, 128, 128, 2);
}

TEST_F(GlMesh, SecondMapTakesTheSecondTexturePairs) {
  auto white = MakeTexture(1, Argb32, {255, 255, 255, 255});
  auto quadrants = QuadrantTexture();
  ASSERT_TRUE(white->Upload(device));
  ASSERT_TRUE(quadrants->Upload(device));
  // Left: a white base with the quadrants as second map, every second pair
  // on the red quadrant: red all over. Right: the quadrants as base, the
  // second pairs on the white map's only pixel: the quadrants.
  Material left, right;
  for (Material* m : {&left, &right}) {
    m->SetShadeMode(0);
    m->flags |= kMaterialSecondMap;
  }
  left.texture = white.get();
  left.texture2 = quadrants.get();
  right.texture = quadrants.get();
  right.texture2 = white.get();
  auto a = Square(&left), b = Square(&right);
  for (int i = 0; i < 4; ++i) {
    a->polygons[0].uv1[i] = Vec2(0.25f, 0.25f);
    b->polygons[0].uv1[i] = Vec2(0.75f, 0.25f);
  }
  Matrix4 at = Translation(-5, 0, 0);
  device->SetWorldMatrix(&at);
  device->DrawMesh(a.get());
  at = Translation(5, 0, 0);
  device->SetWorldMatrix(&at);
  device->DrawMesh(b.get());
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  for (float dx : {-1.0f, 1.0f})
    for (int y : {216, 264}) {
      SCOPED_TRACE(testing::Message() << dx << "," << y);
      EXPECT_RGB_NEAR(At(frame, ScreenX(-5 + dx), y), 255, 0, 0, 1);
    }
  EXPECT_RGB_NEAR(At(frame, ScreenX(4), 216), 255, 0, 0, 1);
  EXPECT_RGB_NEAR(At(frame, ScreenX(6), 216), 0, 255, 0, 1);
  EXPECT_RGB_NEAR(At(frame, ScreenX(4), 264), 0, 0, 255, 1);
  EXPECT_RGB_NEAR(At(frame, ScreenX(6), 264), 255, 255, 255, 1);
}

}  // namespace
