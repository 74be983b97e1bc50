// The showroom's lens flares (strength, the viewport's edges, a light in
// the centre), the chrome pass, the showroom on the demo data (displays,
// flare holders, the overlay, the lamp ring, every texture given back) and
// the two logo intros (fades, ends, time limits, a quit message, textures
// released before they are deleted).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/glow_sprites.h"
#include "engine/mesh.h"
#include "engine/texture.h"
#include "engine/three_ds_model.h"
#include "frontend/car_showroom.h"
#include "frontend/menu_lens_flare.h"
#include "menu/logo_intro.h"
#include "menu/screen_id.h"
#include "tests/frontend/menu_rig.h"

namespace {

// The rows pin a curve with a jump near full intensity. The glow at 0.5 and 0.99 is half the
// square (0.125 and 0.49), yet at 1.0 it is 1.5. Input outside 0 to 1 gives the result of the
// nearer end: -0.3 gives zeros and 2.0 gives the same pair as 1.0.
TEST(MenuFlare, StrengthOfAnIntensity) {
  const struct {
    float intensity, brightness, glow, tolerance;
  } rows[] = {
      {1.0f, 1.0f, 1.5f, 1e-4f},  {0.99f, 1.0f, 0.49f, 0.001f}, {0.5f, 0.65f, 0.125f, 1e-5f},
      {0.0f, 0.0f, 0.0f, 0.0f},   {-0.3f, 0.0f, 0.0f, 0.0f},    {2.0f, 1.0f, 1.5f, 1e-4f},
      {0.9995f, 1.0f, 0.9f, 0.2f},
  };
  for (const auto& row : rows) {
    // Both start at -1, a value no row expects, so an output that MenuFlareStrength leaves
    // unwritten fails the check.
    float b = -1, g = -1;
    MenuFlareStrength(row.intensity, &b, &g);
    EXPECT_NEAR(b, row.brightness, 1e-5f) << row.intensity;
    // The tolerance comes from the row because the glow climbs so steeply just below 1: the 0.9995
    // row allows 0.2 either way, while the flat rows allow almost nothing.
    EXPECT_NEAR(g, row.glow, row.tolerance) << row.intensity;
  }
}

// A device whose projection puts every point where the test says.
class ProjectingDevice : public RecordingDevice {
 public:
  // The point passed in is ignored, so neither the flare's place nor the camera's matrix affects
  // these tests; only the value stored in projected does.
  void ProjectPoint(Vec3* out, const Vec3*) override { *out = projected; }
  Vec3 projected{0, 0, 0};
};

// The viewport is 640 by 480 and its border counts as outside: x of 0 or 640 and y of 0 or 480
// draw nothing, while (1, 1) draws. Depth must lie above 0 and below the far distance, so 999
// draws and 1000 does not. A negative intensity hides the flare even in the middle of the screen.
TEST(MenuFlare, DrawsOnlyStrictlyInsideTheViewportAndInFrontUpToFar) {
  MenuRig rig;
  ProjectingDevice device;
  Camera camera;
  camera.SetFar(1000);
  MenuLensFlare flare(nullptr);
  EXPECT_EQ(flare.type, kNodeGlow);
  EXPECT_EQ(flare.lightMask, 0);
  EXPECT_STREQ(flare.name.Raw(), "LenseFlare");
  flare.CreateElements(gMenuHeadFlareElements, kMenuHeadFlareCount, &device);
  // Every visible row below expects 8 sprites, one for each element, so a different count here
  // would make the whole table meaningless.
  ASSERT_EQ(flare.count, 8);
  const struct {
    Vec3 p;
    float intensity;
    int sprites;
  } rows[] = {{{320, 240, 50}, 1, 8},  {{0, 240, 50}, 1, 0},    {{640, 240, 50}, 1, 0}, {{100, 0, 50}, 1, 0},
              {{100, 480, 50}, 1, 0},  {{1, 1, 50}, 1, 8},      {{320, 240, 0}, 1, 0},  {{320, 240, -5}, 1, 0},
              {{320, 240, 1000}, 1, 0}, {{320, 240, 999}, 1, 8}, {{320, 240, 50}, -0.5f, 0}};
  for (const auto& row : rows) {
    device.projected = row.p;
    flare.intensity = row.intensity;
    // The device's log keeps growing, so it is emptied for each row; otherwise the sprites of
    // earlier rows would be counted again.
    device.ClearLog();
    // Render returns 1 even when the flare is culled. The return value only tells whether it had a
    // device and a camera, so the sprite count has to show what was drawn.
    EXPECT_EQ(flare.Render(&device, &camera), 1);
    EXPECT_EQ(device.Count("DrawSprite"), row.sprites) << row.p.x << "," << row.p.y << "," << row.p.z;
  }
  EXPECT_EQ(flare.Render(nullptr, &camera), 0);
  EXPECT_EQ(flare.Render(&device, nullptr), 0);
}

TEST(MenuFlare, ALightInTheCentrePutsEveryElementThereAtItsBaseSize) {
  MenuRig rig;
  ProjectingDevice device;
  Camera camera;
  MenuLensFlare flare(nullptr);
  flare.CreateElements(gMenuHeadFlareElements, kMenuHeadFlareCount, &device);
  device.projected = Vec3(320, 240, 50);
  flare.intensity = 1;
  // The spread stretches the distance of the elements from the screen's centre. With the light at
  // (320, 240) that distance is zero and 2.1 changes nothing; it only takes effect in the
  // off-centre check further down.
  flare.spread = 2.1f;
  device.ClearLog();
  flare.Render(&device, &camera);
  std::vector<const DeviceCall*> sprites = device.All("DrawSprite");
  ASSERT_EQ(sprites.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    const Sprite* s = flare.sprites[i];
    // The glow element alone is scaled by the glow strength, which is 1.5 at intensity 1; the
    // others keep their base size.
    const float size = gMenuHeadFlareElements[i].baseSize * (i == kFlareGlowElement ? 1.5f : 1.0f);
    // The size is a half width: a sprite of size s reaches from 320 - s on the left to 320 + s on
    // the right, and corner1 holds the lower edge at 240 + s.
    EXPECT_NEAR(s->corner0.position.x, 320 - size, 0.01f) << i;
    EXPECT_NEAR(s->corner1.position.y, 240 + size, 0.01f) << i;
    EXPECT_FLOAT_EQ(s->scale, 0.1f);
    EXPECT_FLOAT_EQ(s->material->opacity, 1.0f);  // at the centre nothing fades
    EXPECT_EQ(s->material->srcBlend, 4);
    EXPECT_EQ(s->material->dstBlend, 1);
  }
  // Off the centre the elements line up on the axis; the glow stays on the
  // light whatever the spread.
  device.projected = Vec3(420, 140, 50);
  flare.Render(&device, &camera);
  const Sprite* glow = flare.sprites[kFlareGlowElement];
  EXPECT_FLOAT_EQ((glow->corner0.position.x + glow->corner1.position.x) / 2, 420);
  const Sprite* first = flare.sprites[0];
  // The light is 100 to the right of the centre, so the first element, at 0.75 along the axis and
  // with spread 2.1, is centred on x = 320 + 157.5 = 477.5.
  EXPECT_NEAR((first->corner0.position.x + first->corner1.position.x) / 2, 320 + 100 * 0.75f * 2.1f, 1e-3f);
}

// Builds one quad, 2 by 2, in the plane z = 0. The polygon points at the mesh's own vertices, so a
// test that moves a vertex moves the polygon's corner with it. The face normal is set by hand and
// does not follow such a move. The caller owns the result.
MeshObject* Square() {
  MeshObject* m = MeshObject::MeshObjectWithSize(4, 1);
  const Vec3 corners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  for (int i = 0; i < 4; ++i) m->mesh->vertices[i].position = corners[i];
  MeshPolygon& p = m->mesh->polygons[0];
  p.SetVertexCount(4);
  for (int i = 0; i < 4; ++i) p.vertices[i] = &m->mesh->vertices[i];
  p.faceNormal = Vec3(0, 0, -1);
  return m;
}

TEST(ChromePass, ANormalFacingTheViewerMapsToTheCentre) {
  std::unique_ptr<MeshObject> m(Square());
  // All four vertices belong to a single face, so each averaged normal must equal that face's
  // normal, (0, 0, -1).
  ComputeVertexNormals(m.get());
  for (int i = 0; i < 4; ++i) {
    const Vec3 n = m->mesh->vertices[i].normal;
    EXPECT_NEAR(n.z, -1, 1e-5f);
    EXPECT_NEAR(n.x, 0, 1e-5f);
  }
  Camera viewer;
  viewer.local = Matrix4::Identity();
  viewer.position = Vec3(0, 0, -10);
  const Matrix4 local = Matrix4::Identity();
  // A vertex in line with the viewer and a normal straight at it.
  m->mesh->vertices[0].position = Vec3(0, 0, 0);
  m->mesh->vertices[0].normal = Vec3(0, 0, -1);
  // The last two arguments choose the UV set and an offset for v. With set 1 and no offset, a
  // normal pointing straight at the viewer lands on the middle of the chrome picture, (0.5, 0.5).
  ComputeChromeUVs(local, Vec3(0, 0, 0), m.get(), &viewer, 1, 0);
  EXPECT_NEAR(m->mesh->polygons[0].uv1[0].x, 0.5f, 1e-5f);
  EXPECT_NEAR(m->mesh->polygons[0].uv1[0].y, 0.5f, 1e-5f);
  // The same vertex written to set 0 with an offset of 0.25: v becomes 0.5 + 0.25 = 0.75.
  ComputeChromeUVs(local, Vec3(0, 0, 0), m.get(), &viewer, 0, 0.25f);
  EXPECT_NEAR(m->mesh->polygons[0].uv0[0].y, 0.75f, 1e-5f);
}

TEST(ChromePass, DegenerateCornersGiveNoNaN) {
  std::unique_ptr<MeshObject> m(Square());
  // Three corners in a line and one on top of another.
  m->mesh->vertices[1].position = Vec3(0, -1, 0);
  // Now the corners are (-1, -1), (0, -1), (1, -1) and (1, -1) again. The edges meeting at a
  // corner are parallel or have no length, so their cross product is zero and normalising it
  // without a guard would give NaN.
  m->mesh->vertices[2].position = Vec3(1, -1, 0);
  m->mesh->vertices[3].position = Vec3(1, -1, 0);
  ComputeVertexNormals(m.get());
  for (int i = 0; i < 4; ++i) {
    const Vec3 n = m->mesh->vertices[i].normal;
    EXPECT_FALSE(std::isnan(n.x) || std::isnan(n.y) || std::isnan(n.z)) << i;
  }
  // There is nothing to compare here: the call passes if it returns without touching the null
  // mesh.
  ComputeVertexNormals(nullptr);
}

TEST(Showroom, BuildsOnTheDemoDataShowsEveryDisplayAndGivesEveryTextureBack) {
  MenuRig rig;
  // Taken before Build, so the last check compares with whatever the rig had already uploaded
  // instead of assuming zero.
  const size_t before = rig.device.textures.UploadedCount();
  CarShowroom room;
  // Build reports a missing body or wheel as text on stdout, so its output is captured and
  // searched for those messages.
  testing::internal::CaptureStdout();
  ASSERT_TRUE(room.Build(&rig.device));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("===[ zd.dat/eucars/ferrari.3ds ]========================"), std::string::npos);
  EXPECT_EQ(out.find("NO BODY!"), std::string::npos) << out;
  EXPECT_EQ(out.find("Could not find wheel"), std::string::npos) << out;
  EXPECT_EQ(room.shownCar, 2);
  EXPECT_FLOAT_EQ(room.angle, 2.0707965f);

  // The ring of lamps, each with its glow at its head.
  int lamps = 0;
  // A lamp is recognised by its first child being a glow node; other children of the platform are
  // passed over. The radius is measured in the x-z plane, so a lamp's height does not matter.
  for (SceneNode* n = room.platform->firstChild; n; n = n->next)
    if (n->firstChild && n->firstChild->type == kNodeGlow) {
      const float r = std::hypot(n->position.x, n->position.z);
      EXPECT_GE(r, 18.0f);
      EXPECT_LE(r, 275.0f);
      ++lamps;
    }
  EXPECT_EQ(lamps, 64);

  // Displays are numbered from 1 but their table starts at 0, hence the d - 1 below.
  for (int d = 1; d <= kShowroomDisplays; ++d) {
    room.ShowDisplay(d);
    const ShowroomDisplay& want = gShowroomDisplays[d - 1];
    EXPECT_EQ(room.shownCar, want.car) << d;
    MenuCar* car = room.cars[want.car];
    EXPECT_EQ(car->node.parent, room.scene) << d;
    EXPECT_EQ(room.camera->target, &car->node);
    const char* names[4] = {"HeadR", "HeadL", "BrakeR", "BrakeL"};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(room.flares[i]->scene->parent, &car->node);
      // A marker node in the car's model decides where the flare holder goes, and the position in
      // the display's table serves only when the model has no such node. The names must stay in
      // the order of room.flares.
      SceneNode* marker = car->model->FindNodeObject(names[i]);
      const Vec3 at = marker ? marker->position : want.lights[i];
      EXPECT_FLOAT_EQ(room.flares[i]->scene->position.x, at.x) << d << " " << i;
      EXPECT_FLOAT_EQ(room.flares[i]->scene->position.z, at.z) << d << " " << i;
    }
    // Only one car hangs in the scene.
    int carsInScene = 0;
    // Each comparison adds 0 or 1. The sum exceeds 1 if ShowDisplay hangs up a new car without
    // taking down the previous one.
    for (MenuCar* c : room.cars) carsInScene += c->node.parent == room.scene;
    EXPECT_EQ(carsInScene, 1);
  }

  // The wedge under the data sheet only for an open model.
  Texture* edge = new Texture("vk.dat/menu/menucar/edge.jpg", 16, 1);
  room.lightLevel = 1;
  for (int locked : {0, 1}) {
    rig.device.ClearLog();
    room.DrawFrame(&rig.device, 3, locked, edge);
    int overlay = 0;
    // The overlay's polygons are told from the rest of the scene by having four corners and a
    // first vertex at z = 5. Two are drawn for a locked model, and the wedge makes it three for an
    // open one.
    for (const DeviceCall* c : rig.device.All("DrawPolygon"))
      overlay += c->vertices.size() == 4 && c->vertices[0].position.z == 5.0f;
    EXPECT_EQ(overlay, locked ? 2 : 3) << locked;
  }
  EXPECT_LT(room.zoom, 1.0f);
  delete edge;

  room.Release(&rig.device);
  EXPECT_EQ(rig.device.textures.UploadedCount(), before);
  EXPECT_EQ(room.scene, nullptr);
}

TEST(LogoIntro, TheFadesOfTheTwoTimelines) {
  // The developer fade is not clamped at the start: (t - 65) / 25 gives -2.6 at 0 and 0.2 at 70.
  // The rows at 84.99 and 85 pin the jump from 0.7996 to 1, which holds until 100 and then falls
  // to 0 at 140. The publisher fade rises to 1 at 25 and is back at 0 by 70.
  const struct {
    float t, developer, publisher;
  } rows[] = {{0, -2.6f, 0},     {20, -1.8f, 0.8f}, {25, -1.6f, 1},  {65, 0, 0.25f},   {70, 0.2f, 0},
              {84.99f, 0.7996f, 0}, {85, 1, 0},     {100, 1, 0},     {120, 0.5f, 0},   {140, 0, 0}};
  for (const auto& row : rows) {
    EXPECT_NEAR(DeveloperLogoFade(row.t), row.developer, 1e-3f) << row.t;
    EXPECT_NEAR(PublisherLogoFade(row.t), row.publisher, 1e-3f) << row.t;
  }
}

TEST(LogoIntro, EachPlaysItsTimelineAndReturnsItsNextScreen) {
  const struct {
    bool developer;
    int next;
    int stepMs;
    float endT;
    int maxMs;
    int frames;  // 0: any
  } rows[] = {{true, ScreenMainMenuFromTitle, 20, 140, 7800, 0}, {false, ScreenDeveloperLogo, 20, 70, 7300, 0},
              // Frames slower than the limit allows end the intro on time:
              // the first frame past 13 s (7.5 s) is the last.
              {true, ScreenMainMenuFromTitle, 5000, 0, 20000, 4}, {false, ScreenDeveloperLogo, 3000, 0, 12000, 4}};
  for (const auto& row : rows) {
    MenuRig rig;
    // Sets how far the rig's clock moves on per frame, so a timeline of several seconds plays
    // without real waiting and the frame count is repeatable.
    rig.device.stepMs = row.stepMs;
    DeveloperLogoScreen developer;
    PublisherLogoScreen publisher;
    // The cast gives both branches a common type; pointers to two sibling classes could not be
    // mixed in one conditional expression.
    LogoIntroScreen* intro = row.developer ? static_cast<LogoIntroScreen*>(&developer) : &publisher;
    intro->pointer = &rig.pointer;
    const int start = rig.Now();
    intro->Enter(&rig.device);
    ASSERT_NE(intro->logoMesh, nullptr);
    const int result = intro->Run(&rig.device, rig.techno.get(), rig.small.get(), &rig.keyboard);
    EXPECT_EQ(result, row.next);
    EXPECT_LE(rig.Now() - start, row.maxMs) << row.developer << " " << row.stepMs;
    if (row.frames) EXPECT_EQ(intro->frames, row.frames);
    // Rows with endT 0 are cut off by the time limit, perhaps in mid-fade, so only the others must
    // have reached the end of the timeline with the picture faded out.
    if (row.endT > 0) {
      EXPECT_LE(intro->lastFade, 0.0f);
      EXPECT_GE(intro->lastT, row.endT);
    }
    // The textures Run made were given back before they went.
    const std::vector<std::string>& log = rig.device.textures.log;
    int released = 0;
    // Searching backwards from position 0 can only match at the start, so this counts the lines
    // that begin with "Release".
    for (const std::string& line : log) released += line.rfind("Release", 0) == 0;
    EXPECT_GE(released, 3);
    intro->Leave(&rig.device);
    EXPECT_EQ(rig.device.textures.UploadedCount(), 0u) << "every upload released";
    EXPECT_EQ(intro->model, nullptr);
  }
}

TEST(LogoIntro, AQuitMessageEndsItWithItsNormalNextScreenAndNoModelIsNotReady) {
  MenuRig rig;
  DeveloperLogoScreen intro;
  intro.Enter(&rig.device);
  // Posted after Enter, so the message is already waiting when Run begins. The result is still the
  // intro's usual next screen, not ScreenQuit.
  PostQuitAppMessage();
  EXPECT_EQ(intro.Run(&rig.device, rig.techno.get(), rig.small.get(), &rig.keyboard), ScreenMainMenuFromTitle);
  intro.Leave(&rig.device);
  PublisherLogoScreen empty;
  // Run without Enter finds no model and returns ScreenQuit. The next line expects the same from
  // an intro that has been left and gets only null arguments.
  EXPECT_EQ(empty.Run(&rig.device, rig.techno.get(), rig.small.get(), &rig.keyboard), ScreenQuit);
  EXPECT_EQ(intro.Run(nullptr, nullptr, nullptr, nullptr), ScreenQuit);
}

}  // namespace
