// The plug-in's draw path on real frames: screen-space drawing meeting the 3D
// scene in the depth buffer (glows behind and in front of walls, in both
// drawing orders, and submission order with the depth bit off), meshes kept
// on the device that still show every change (a dent, a new material, texture
// coordinates rewritten every frame, a mesh made anew where a freed one
// lived), polygons of interleaved materials, and the order of meshes and
// immediate geometry. Every test leaves its frame as a PNG in
// build/tests/frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/glow_sprites.h"
#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/render_device.h"
#include "engine/scene.h"
#include "engine/texture.h"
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

// An unlit material of one colour.
void Paint(Material* m, float r, float g, float b) {
  m->SetShadeMode(0);
  m->r = r;
  m->g = g;
  m->b = b;
}

// A square mesh of side 2 x half at z = 0, facing a camera at z < 0, split
// into columns x rows quads; material(i) gives quad i its material.
template <typename Pick>
void FillGrid(MeshData* mesh, float half, int columns, int rows, Pick material) {
  const int vx = columns + 1;
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= columns; ++i) {
      MeshVertex& v = mesh->vertices[j * vx + i];
      v.position = Vec3(-half + 2 * half * float(i) / float(columns), half - 2 * half * float(j) / float(rows), 0);
      v.normal = Vec3(0, 0, -1);
    }
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      MeshPolygon& p = mesh->polygons[j * columns + i];
      p.SetVertexCount(4);
      const int corners[4] = {j * vx + i, j * vx + i + 1, (j + 1) * vx + i + 1, (j + 1) * vx + i};
      for (int k = 0; k < 4; ++k) {
        p.vertices[k] = &mesh->vertices[corners[k]];
        p.uv0[k] = Vec2(k == 1 || k == 2 ? 1.0f : 0.0f, k >= 2 ? 1.0f : 0.0f);
        p.uv1[k] = p.uv0[k];
      }
      p.faceNormal = Vec3(0, 0, -1);
      p.material = material(j * columns + i);
    }
}

std::unique_ptr<MeshData> Grid(float half, int columns, int rows, Material* a, Material* b = nullptr) {
  auto mesh = std::make_unique<MeshData>((columns + 1) * (rows + 1), columns * rows);
  FillGrid(mesh.get(), half, columns, rows, [&](int i) { return b && (i % 2) ? b : a; });
  return mesh;
}

// 2 x 2 Argb32: red, green (top); blue, white (bottom), drawn nearest.
std::unique_ptr<Texture> Quadrants() {
  Image image(2, 2, Argb32);
  const uint8_t px[16] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
  std::memcpy(image.pixels, px, sizeof px);
  return std::unique_ptr<Texture>(Texture::TextureFromImage(&image, "quadrants", 0, 1));
}

class GlDrawPath : public ::testing::Test {
 protected:
  void SetUp() override {
    device = OpenPluginDevice();
    ASSERT_NE(device, nullptr) << "the OpenGL plug-in did not open (SDL_VIDEODRIVER=offscreen)";
    Begin();
  }
  void TearDown() override {
    if (!device) return;
    device->ReleaseFrameBuffer();
    device->textureManager->ReleaseAll();
    device->ClearLights();
    device->SetFog(nullptr);
    device->SetState(kStateDepth, 1);
    device->SetState(kStateTransform, 1);
  }

  // A black frame; the eye at the origin looking along +z, scale 1, near 1,
  // far 1000: view depth z is the world z.
  void Begin() {
    device->SetFramePhase(0);
    const float black[3] = {0, 0, 0};
    device->SetBackgroundColor(black);
    RenderDevice::ClearAll(device);
    device->SetState(kStateTransform, 1);
    device->SetState(kStateDepth, 1);
    Matrix4 id = Identity();
    device->SetWorldMatrix(&id);
    device->SetViewMatrix(&id);
    device->SetPerspective(1.0f, 1.0f, 1.0f, 1000.0f);
    Material plain;
    device->SetMaterial(&plain);
  }

  Image* Grab(const std::string& suffix = "") {
    device->SetFramePhase(1);
    Image* frame = device->GrabFrameBuffer(1);
    EXPECT_NE(frame, nullptr);
    if (frame) {
      const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string path = FrameDir() + "/" + info->test_suite_name() + "_" + info->name() + suffix + ".png";
      EXPECT_TRUE(SaveFramePng(frame, path)) << path;
    }
    return frame;
  }

  static Rgb At(const Image* frame, int x, int y) {
    const uint8_t* p = frame->pixels + size_t(y) * size_t(frame->bytesPerRow) + size_t(x) * 3;
    return {p[2], p[1], p[0]};
  }

  // A wall facing the eye at view depth z, covering the middle of the
  // screen (x 160..480, y 120..360) whatever its depth.
  void Wall(float z, Material* material) {
    auto mesh = Grid(1, 1, 1, material);
    Matrix4 at = Translation(0, 0, z);
    for (int r = 0; r < 3; ++r) at.m[r][r] = z * 0.5f;
    at.m[0][0] = z * 0.5f * (4.0f / 3.0f);
    device->SetWorldMatrix(&at);
    device->DrawMesh(mesh.get());
    Matrix4 id = Identity();
    device->SetWorldMatrix(&id);
  }

  // A glow as the engine draws one: a screen-space quad of half size e
  // about (x, y) at the given depth, through the glow element's own drawing.
  void Glow(float x, float y, float depth, float e, Material* material) {
    GlowElement element;
    GlowElement::Init(&element, nullptr);
    delete element.material;
    element.material = material;
    device->SetState(kStateTransform, 0);
    device->SetMaterial(material);
    element.Draw(device, Vec3(x, y, depth), e);
    device->SetState(kStateTransform, 1);
  }

  RenderDevice* device = nullptr;
};

#define EXPECT_RGB_NEAR(actual, er, eg, eb, tol) \
  do {                                           \
    Rgb a_ = (actual);                           \
    EXPECT_NEAR(a_.r, (er), (tol)) << "red";     \
    EXPECT_NEAR(a_.g, (eg), (tol)) << "green";   \
    EXPECT_NEAR(a_.b, (eb), (tol)) << "blue";    \
  } while (0)

// ---------------------------------------------------------------------------
// Screen-space depth

TEST_F(GlDrawPath, GlowsMeetTheSceneInTheDepthBuffer) {
  // A red wall and a white glow over its middle (reaching beyond the wall's
  // top edge); the depth bit on unless said.
  struct Case {
    const char* name;
    float wall, glow;
    bool glowFirst, depth;
    bool glowShows;  // over the wall
  } cases[] = {
      {"behind_wall_drawn_after", 50, 100, false, true, false},
      {"behind_wall_drawn_first", 50, 100, true, true, false},
      {"before_wall_drawn_after", 100, 50, false, true, true},
      {"before_wall_drawn_first", 100, 50, true, true, true},
      // In front of the near plane: over what is already drawn, but it leaves
      // no depth, so a wall drawn later covers it.
      {"depth_0_over_a_near_wall", 1.5f, 0, false, true, true},
      {"menu_depth_over_a_near_wall", 1.5f, 0.8f, false, true, true},
      {"depth_0_then_a_near_wall", 1.5f, 0, true, true, false},
      {"no_depth_bit_last_drawn_shows", 50, 100, false, false, true},
      {"no_depth_bit_first_drawn_hides", 100, 50, true, false, false},
  };
  Material red, glow;
  Paint(&red, 1, 0, 0);
  glow.flags |= kMaterialTwoSided;
  glow.SetShadeMode(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Begin();
    device->SetState(kStateDepth, c.depth ? 1 : 0);
    if (c.glowFirst) Glow(320, 140, c.glow, 60, &glow);
    Wall(c.wall, &red);
    if (!c.glowFirst) Glow(320, 140, c.glow, 60, &glow);
    device->SetState(kStateDepth, 1);
    Image* frame = Grab(std::string("_") + c.name);
    ASSERT_NE(frame, nullptr);
    if (c.glowShows)
      EXPECT_RGB_NEAR(At(frame, 320, 150), 255, 255, 255, 0);
    else
      EXPECT_RGB_NEAR(At(frame, 320, 150), 255, 0, 0, 0);
    // Beyond the wall the glow is always there, and the wall away from it.
    EXPECT_RGB_NEAR(At(frame, 320, 100), 255, 255, 255, 0);
    EXPECT_RGB_NEAR(At(frame, 320, 300), 255, 0, 0, 0);
  }
}

TEST_F(GlDrawPath, ScreenLayersInFrontOfTheNearPlaneKeepTheirOrder) {
  // A menu: a wall at 50, an opaque red overlay at 0.8 over the whole screen,
  // then white "text" at 2.0 (behind the near plane but in front of the
  // scene) over the overlay's middle.
  auto quad = [&](float x0, float y0, float x1, float y1, float z, float r, float g, float b) {
    RenderVertex v[4] = {};
    const float xy[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) {
      v[i].position = Vec3(xy[i][0], xy[i][1], z);
      v[i].r = r;
      v[i].g = g;
      v[i].b = b;
      v[i].alpha = 1;
    }
    device->SetState(kStateTransform, 0);
    device->DrawPolygon(v, 4);
    device->SetState(kStateTransform, 1);
  };
  Begin();
  Material green, plain;
  Paint(&green, 0, 1, 0);
  Wall(50, &green);
  plain.flags |= kMaterialTwoSided;
  device->SetMaterial(&plain);
  quad(0, 0, 640, 480, 0.8f, 1, 0, 0);
  quad(300, 220, 340, 260, 2.0f, 1, 1, 1);
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 320, 240), 255, 255, 255, 0);  // the text
  EXPECT_RGB_NEAR(At(frame, 200, 240), 255, 0, 0, 0);      // the overlay over the wall
  EXPECT_RGB_NEAR(At(frame, 20, 20), 255, 0, 0, 0);        // the overlay alone
}

TEST_F(GlDrawPath, SpritesAndScreenPolygonsTakeTheirDepth) {
  // A sprite at depth 55 behind a wall at 50, one at 45 before it; a screen
  // polygon at 60 behind it; beyond the far plane a polygon is still drawn
  // where nothing is (at the far plane, not clipped away).
  Material red, white;
  Paint(&red, 1, 0, 0);
  Wall(50, &red);
  Sprite behind(&white), before(&white);
  for (Sprite* s : {&behind, &before}) {
    std::memset(&s->corner0, 0, sizeof s->corner0);
    std::memset(&s->corner1, 0, sizeof s->corner1);
  }
  behind.corner0.position = Vec3(200, 200, 55);
  behind.corner1.position = Vec3(260, 260, 55);
  before.corner0.position = Vec3(300, 200, 45);
  before.corner1.position = Vec3(360, 260, 45);
  device->SetMaterial(&white);
  device->DrawSprite(&behind);
  device->DrawSprite(&before);
  device->SetState(kStateTransform, 0);
  auto quad = [&](float x0, float y0, float x1, float y1, float z) {
    RenderVertex q[4];
    std::memset(q, 0, sizeof q);
    const float xy[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) {
      q[i].position = Vec3(xy[i][0], xy[i][1], z);
      q[i].g = q[i].b = q[i].alpha = 1;
    }
    device->DrawPolygon(q, 4);
  };
  quad(400, 200, 460, 260, 60);
  quad(20, 20, 60, 60, 5000);
  device->SetState(kStateTransform, 1);
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 230, 230), 255, 0, 0, 0);
  EXPECT_RGB_NEAR(At(frame, 330, 230), 255, 255, 255, 0);
  EXPECT_RGB_NEAR(At(frame, 430, 230), 255, 0, 0, 0);
  EXPECT_RGB_NEAR(At(frame, 40, 40), 0, 255, 255, 0);
}

TEST_F(GlDrawPath, ScreenDepthFollowsAnOrthographicProjection) {
  device->SetOrthographic(-100, 75, 100, -75, 1, 1000);
  Material red, glow;
  Paint(&red, 1, 0, 0);
  auto mesh = Grid(40, 1, 1, &red);
  Matrix4 at = Translation(0, 0, 500);
  device->SetWorldMatrix(&at);
  device->DrawMesh(mesh.get());
  Glow(280, 240, 600, 20, &glow);  // behind the wall
  Glow(360, 240, 400, 20, &glow);  // before it
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 280, 240), 255, 0, 0, 0);
  EXPECT_RGB_NEAR(At(frame, 360, 240), 255, 255, 255, 0);
}

// ---------------------------------------------------------------------------
// Meshes kept on the device

TEST_F(GlDrawPath, AMeshThatChangesShowsItsChange) {
  Material red, green;
  Paint(&red, 1, 0, 0);
  Paint(&green, 0, 1, 0);
  // Two quads side by side: screen x 272..320 and 320..368.
  auto mesh = Grid(2, 2, 1, &red);
  Matrix4 at = Translation(0, 0, 10);
  int frames = 0;
  auto draw = [&]() {
    Begin();
    device->SetWorldMatrix(&at);
    device->DrawMesh(mesh.get());
    return Grab("_" + std::to_string(frames++));
  };
  Image* frame = draw();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 296, 240), 255, 0, 0, 0);
  EXPECT_RGB_NEAR(At(frame, 344, 240), 255, 0, 0, 0);
  // A face takes another material (damage).
  mesh->polygons[1].material = &green;
  frame = draw();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 296, 240), 255, 0, 0, 0);
  EXPECT_RGB_NEAR(At(frame, 344, 240), 0, 255, 0, 0);
  // A dent: the right edge is pulled in to x = 1 (screen x 344).
  mesh->vertices[2].position.x = 1;
  mesh->vertices[5].position.x = 1;
  frame = draw();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 332, 240), 0, 255, 0, 0);
  EXPECT_RGB_NEAR(At(frame, 356, 240), 0, 0, 0, 0);
}

TEST_F(GlDrawPath, CornersOutsideTheMeshAreFollowedToo) {
  // A face whose corner is repointed at a vertex kept elsewhere, which then
  // moves: each frame shows where it is.
  Material red;
  Paint(&red, 1, 0, 0);
  auto mesh = Grid(2, 1, 1, &red);  // screen x 272..368
  MeshVertex elsewhere = mesh->vertices[1];  // the top right corner (2, 2)
  Matrix4 at = Translation(0, 0, 10);
  int frames = 0;
  auto draw = [&]() {
    Begin();
    device->SetWorldMatrix(&at);
    device->DrawMesh(mesh.get());
    return Grab("_" + std::to_string(frames++));
  };
  Image* frame = draw();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 364, 200), 255, 0, 0, 0);
  mesh->polygons[0].vertices[1] = &elsewhere;
  elsewhere.position.x = 6;  // the top edge now reaches screen x 464
  frame = draw();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 440, 194), 255, 0, 0, 0);
  elsewhere.position.x = 2;
  frame = draw();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 440, 194), 0, 0, 0, 0);
  EXPECT_RGB_NEAR(At(frame, 364, 200), 255, 0, 0, 0);
}

TEST_F(GlDrawPath, CoordinatesRewrittenEveryFrameShow) {
  // The sky's drift: the same mesh drawn frame after frame with its texture
  // coordinates moved to another quadrant of the map each time.
  auto texture = Quadrants();
  ASSERT_TRUE(texture->Upload(device));
  Material sky;
  sky.SetShadeMode(0);
  sky.texture = texture.get();
  auto mesh = Grid(2, 1, 1, &sky);
  const Vec2 quadrant[4] = {Vec2(0.25f, 0.25f), Vec2(0.75f, 0.25f), Vec2(0.25f, 0.75f), Vec2(0.75f, 0.75f)};
  const Rgb expected[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  Matrix4 at = Translation(0, 0, 10);
  for (int f = 0; f < 8; ++f) {
    SCOPED_TRACE(f);
    for (int k = 0; k < 4; ++k) mesh->polygons[0].uv0[k] = quadrant[f % 4];
    Begin();
    device->SetWorldMatrix(&at);
    device->DrawMesh(mesh.get());
    Image* frame = Grab(f == 0 ? "" : "_" + std::to_string(f));
    ASSERT_NE(frame, nullptr);
    EXPECT_RGB_NEAR(At(frame, 320, 240), expected[f % 4].r, expected[f % 4].g, expected[f % 4].b, 1);
  }
}

TEST_F(GlDrawPath, FogFadesMapsAndSecondMapsAlike) {
  // Far 100, fog from 50: a face at depth 80 keeps 0.4 of its colour. One
  // with a map, one with a second map added, one lit with a specular colour.
  auto texture = Quadrants();
  ASSERT_TRUE(texture->Upload(device));
  device->SetPerspective(1.0f, 1.0f, 1.0f, 100.0f);
  FogSettings fog;
  fog.r = 0;
  fog.g = 0;
  fog.b = 1;
  fog.enabled = 1;
  device->SetFog(&fog);
  Material mapped, added, shiny;
  mapped.SetShadeMode(0);
  mapped.texture = texture.get();
  added.SetShadeMode(0);
  added.texture = texture.get();
  added.texture2 = texture.get();
  added.reserved = 2;
  shiny.r = shiny.g = shiny.b = 0;
  shiny.extra[0] = shiny.extra[1] = shiny.extra[2] = 1;  // white highlight only
  DirectionalLight light;
  light.world = Identity();
  device->ClearLights();
  device->AddLight(&light);
  auto a = Grid(4, 1, 1, &mapped), b = Grid(4, 1, 1, &added), c = Grid(4, 1, 1, &shiny);
  for (auto* m : {a.get(), b.get()})
    for (int k = 0; k < 4; ++k) m->polygons[0].uv0[k] = m->polygons[0].uv1[k] = Vec2(0.25f, 0.25f);  // red
  float x = -30;
  for (auto* m : {a.get(), c.get(), b.get()}) {
    Matrix4 at = Translation(x, 0, 80);
    device->SetWorldMatrix(&at);
    device->DrawMesh(m);
    x += 30;
  }
  Image* frame = Grab();
  device->SetFog(nullptr);
  ASSERT_NE(frame, nullptr);
  const float k = (100.0f - 80.0f) / 50.0f;
  auto sx = [](float wx) { return int(320 + wx / 80 * 0.75f * 320); };
  EXPECT_RGB_NEAR(At(frame, sx(-30), 240), 255 * k, 0, 255 * (1 - k), 2);
  // The light shines along +z onto the face straight ahead of the eye: the
  // half vector is the normal, a full highlight.
  EXPECT_RGB_NEAR(At(frame, sx(0), 240), 255 * k, 255 * k, 255 * k + 255 * (1 - k), 2);
  // Red and red added make 2, faded before the colour is clamped.
  EXPECT_RGB_NEAR(At(frame, sx(30), 240), 255 * 2 * k, 0, 255 * (1 - k), 2);
}

TEST_F(GlDrawPath, AMeshMadeWhereAFreedOneLivedIsNotTakenForIt) {
  Material red, blue;
  Paint(&red, 1, 0, 0);
  Paint(&blue, 0, 0, 1);
  alignas(MeshData) unsigned char storage[sizeof(MeshData)];
  Matrix4 at = Translation(0, 0, 10);
  MeshData* first = new (storage) MeshData(4, 1);
  FillGrid(first, 2, 1, 1, [&](int) { return &red; });
  device->SetWorldMatrix(&at);
  device->DrawMesh(first);
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 320, 240), 255, 0, 0, 0);
  first->~MeshData();
  // The same address, likely the same blocks inside, another shape and colour.
  MeshData* second = new (storage) MeshData(4, 1);
  FillGrid(second, 1, 1, 1, [&](int) { return &blue; });
  Begin();
  device->SetWorldMatrix(&at);
  device->DrawMesh(second);
  frame = Grab("_again");
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 320, 240), 0, 0, 255, 0);
  EXPECT_RGB_NEAR(At(frame, 320 + 40, 240), 0, 0, 0, 0);  // the first was wider
  second->~MeshData();
}

TEST_F(GlDrawPath, FlatPolygonsSharingVerticesAreLitAtTheirFirstCorner) {
  // Two flat faces side by side sharing their middle edge, a point light 5
  // in front of the left face's first corner: each face is one colour, the
  // light's at its own first corner.
  Material flat;
  flat.SetShadeMode(1);
  flat.r = flat.g = flat.b = 1;
  auto mesh = Grid(2, 2, 1, &flat);
  PointLight lamp;
  lamp.world = Translation(-2, 2, 5);
  lamp.SetInnerRange(0);
  lamp.SetRange(20);
  device->ClearLights();
  device->AddLight(&lamp);
  Matrix4 at = Translation(0, 0, 10);
  device->SetWorldMatrix(&at);
  device->DrawMesh(mesh.get());
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  // Left: straight on at distance 5. Right: its first corner (0, 2, 10).
  const float left = 0.75f * 255, d = std::sqrt(29.0f), right = (5 / d) * (20 - d) / 20 * 255;
  for (auto [x, y] : {std::pair{276, 196}, std::pair{316, 284}, std::pair{296, 240}}) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    EXPECT_RGB_NEAR(At(frame, x, y), left, left, left, 1);
  }
  for (auto [x, y] : {std::pair{324, 196}, std::pair{364, 284}, std::pair{344, 240}}) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    EXPECT_RGB_NEAR(At(frame, x, y), right, right, right, 1);
  }
}

TEST_F(GlDrawPath, InterleavedMaterialsAndBlendedPolygonsInOrder) {
  // A 4 x 4 chequer of red and green faces in one mesh; beside it two
  // overlapping blended faces of one mesh whose order shows in the mix.
  Material red, green;
  Paint(&red, 1, 0, 0);
  Paint(&green, 0, 1, 0);
  auto chequer = std::make_unique<MeshData>(25, 16);
  FillGrid(chequer.get(), 2, 4, 4, [&](int i) { return ((i % 4) + (i / 4)) % 2 ? &green : &red; });
  Matrix4 at = Translation(-2.5f, 0, 10);
  device->SetWorldMatrix(&at);
  device->DrawMesh(chequer.get());

  Material white, blue;
  Paint(&white, 1, 1, 1);
  Paint(&blue, 0, 0, 1);
  for (Material* m : {&white, &blue}) {
    m->SetTransparency(2);
    m->SetBlend(4, 5);
    m->opacity = 0.5f;
  }
  auto pair = std::make_unique<MeshData>(8, 2);
  Vec3 corners[4] = {Vec3(-1, 1, 0), Vec3(1, 1, 0), Vec3(1, -1, 0), Vec3(-1, -1, 0)};
  for (int q = 0; q < 2; ++q) {
    MeshPolygon& p = pair->polygons[q];
    p.SetVertexCount(4);
    for (int k = 0; k < 4; ++k) {
      MeshVertex& v = pair->vertices[q * 4 + k];
      v.position = corners[k];
      v.position.z = q == 0 ? 0.0f : -0.5f;  // the second nearer
      v.normal = Vec3(0, 0, -1);
      p.vertices[k] = &v;
      p.uv0[k] = p.uv1[k] = Vec2(0, 0);
    }
    p.faceNormal = Vec3(0, 0, -1);
    p.material = q == 0 ? &white : &blue;
  }
  at = Translation(2.5f, 0, 10);
  device->SetWorldMatrix(&at);
  device->DrawMesh(pair.get());
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  // Chequer cells: 1 unit each, the first at world x -4.5..-3.5, y 2..1.
  auto sx = [](float x, float z) { return int(320 + x / z * 0.75f * 320); };
  auto sy = [](float y, float z) { return int(240 - y / z * 240); };
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    float x = -4.5f + float(i % 4) + 0.5f, y = 2.0f - float(i / 4) - 0.5f;
    bool isGreen = ((i % 4) + (i / 4)) % 2;
    EXPECT_RGB_NEAR(At(frame, sx(x, 10), sy(y, 10)), isGreen ? 0 : 255, isGreen ? 255 : 0, 0, 0);
  }
  // White then blue, each half over black: (0.5, 0.5, 0.5) then blue over
  // it gives (0.25, 0.25, 0.75).
  EXPECT_RGB_NEAR(At(frame, sx(2.5f, 10), 240), 64, 64, 191, 2);
}

TEST_F(GlDrawPath, MeshesAndImmediateDrawingKeepTheirOrderWithoutTheDepthBit) {
  // Without the depth bit: a red screen quad, a blue mesh over part of it,
  // a green screen quad over part of the mesh; then a mesh whose two faces
  // overlap: the second drawn wins.
  device->SetState(kStateDepth, 0);
  Material plain, blue, white, yellow;
  Paint(&blue, 0, 0, 1);
  Paint(&white, 1, 1, 1);
  Paint(&yellow, 1, 1, 0);
  auto quad = [&](float x0, float y0, float x1, float y1, float r, float g, float b) {
    RenderVertex q[4];
    std::memset(q, 0, sizeof q);
    const float xy[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) {
      q[i].position = Vec3(xy[i][0], xy[i][1], 1);
      q[i].r = r;
      q[i].g = g;
      q[i].b = b;
      q[i].alpha = 1;
    }
    device->SetState(kStateTransform, 0);
    device->DrawPolygon(q, 4);
    device->SetState(kStateTransform, 1);
  };
  device->SetMaterial(&plain);
  quad(100, 100, 300, 300, 1, 0, 0);
  auto mesh = Grid(1, 1, 1, &blue);
  Matrix4 at = Translation(-2, 0, 10);  // screen x 248..296, y 216..264
  device->SetWorldMatrix(&at);
  device->DrawMesh(mesh.get());
  device->SetMaterial(&plain);
  quad(260, 230, 340, 250, 0, 1, 0);
  auto overlap = std::make_unique<MeshData>(4, 2);
  FillGrid(overlap.get(), 1, 1, 1, [&](int) { return &white; });
  MeshPolygon& second = overlap->polygons[1];
  second.SetVertexCount(4);
  for (int k = 0; k < 4; ++k) {
    second.vertices[k] = overlap->polygons[0].vertices[k];
    second.uv0[k] = second.uv1[k] = Vec2(0, 0);
  }
  second.faceNormal = Vec3(0, 0, -1);
  second.material = &yellow;
  at = Translation(3, 0, 10);
  device->SetWorldMatrix(&at);
  device->DrawMesh(overlap.get());
  device->SetState(kStateDepth, 1);
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  EXPECT_RGB_NEAR(At(frame, 150, 150), 255, 0, 0, 0);
  EXPECT_RGB_NEAR(At(frame, 252, 240), 0, 0, 255, 0);
  EXPECT_RGB_NEAR(At(frame, 265, 240), 0, 255, 0, 0);
  EXPECT_RGB_NEAR(At(frame, 392, 240), 255, 255, 0, 0);
}

}  // namespace
