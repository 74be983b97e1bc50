// The cars' lights: the flare's brightness and glow by visibility, the
// layout of its elements on the screen, the intensity by view and light
// direction, shared elements, the holders' scenes, the lights fitted to a
// built car from markers or from the table, and the shadow's quad.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/camera.h"
#include "engine/glow_sprites.h"
#include "engine/material.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/three_ds_model.h"
#include "race/car.h"
#include "race/car_assembly.h"
#include "race/car_lights.h"
#include "race/car_world.h"
#include "tests/media/archive_fixture.h"
#include "tests/race/car_fixture.h"
#include "tests/support/recording_device.h"
#include "tools/mkdata/image_writers.h"
#include "tools/mkdata/three_ds_writer.h"

namespace {

// Base of the tests that read files from the data folder. The guard is a member, so it is in force
// before a test's body starts and until the test object is destroyed. The two plain TESTs further
// down run without it.
class CarLightsTest : public ::testing::Test {
 protected:
  DataFolderGuard guard{KR_BIN_DIR};
};

// A flare at world position p seen through an orthographic view of
// -100..100 across and down (so x = -100 lands exactly on the left edge).
struct OrthoScene {
  RecordingDevice device;
  Camera camera;
  // The view matrix is the identity, so a world position is also the position in front of the
  // camera. The far distance of 1000 is given to the camera and to the projection alike; change
  // both together.
  OrthoScene() {
    camera.SetFar(1000);
    const Matrix4 identity = Matrix4::Identity();
    device.SetViewMatrix(&identity);
    device.SetOrthographic(-100, 100, 100, -100, 1, 1000);
  }
  // The flare has no parent here, so its world matrix is written directly instead of being worked
  // out from a position. The log is cleared first, which makes the counts read afterwards belong
  // to this one render.
  void Render(LensFlare& flare, const Vec3& p) {
    flare.world = Matrix4::Translation(p);
    device.ClearLog();
    flare.Render(&device, &camera);
  }
};

TEST_F(CarLightsTest, TablesHoldTheElementsAndDefaultPositions) {
  EXPECT_STREQ(gHeadFlareElements[2].path, "vk.dat/flare/glow.tga");
  EXPECT_EQ(gHeadFlareElements[2].alwaysFull, 1);
  EXPECT_FLOAT_EQ(gHeadFlareElements[1].axisPosition, -1.45f);
  EXPECT_STREQ(gRearFlareElements[4].path, "vk.dat/rflare/04.tga");
  EXPECT_FLOAT_EQ(gRearFlareElements[2].baseSize, 10.0f);
  Vec3 p;
  // The same table entry comes back in TableLightsAreScaledByTheSetAndSignalsGlow, where a scale
  // of 2 turns (8, 8.5, 35) into (16, 17, 70).
  DefaultLightPosition(&p, 6, 0, 0);
  EXPECT_FLOAT_EQ(p.x, 8);
  EXPECT_FLOAT_EQ(p.y, 8.5f);
  EXPECT_FLOAT_EQ(p.z, 35);
  DefaultLightPosition(&p, 11, 1, 1);
  EXPECT_FLOAT_EQ(p.x, -5);
  EXPECT_FLOAT_EQ(p.y, 2.7f);
  EXPECT_FLOAT_EQ(p.z, -19);
  DefaultLightPosition(&p, 4, 3, 0);
  EXPECT_FLOAT_EQ(p.z, -18);
}

TEST_F(CarLightsTest, ResetGivesTheStartingValues) {
  LensFlare flare(nullptr);
  EXPECT_EQ(flare.type, kNodeGlow);
  EXPECT_EQ(flare.lightMask, 0);
  EXPECT_STREQ(flare.name.Get(), "LenseFlare");
  EXPECT_EQ(flare.count, 0);
  EXPECT_FLOAT_EQ(flare.visibility, 0.5f);
  EXPECT_FLOAT_EQ(flare.spread, 1.0f);
  RecordingDevice device;
  // Render has to answer 0 and not crash with no elements and no camera, and likewise when there
  // is no device.
  EXPECT_EQ(flare.Render(&device, nullptr), 0);
  EXPECT_EQ(flare.Render(nullptr, nullptr), 0);
}

TEST_F(CarLightsTest, BrightnessAndGlowByVisibility) {
  LensFlare flare(nullptr);
  flare.CreateElements(gHeadFlareElements, kHeadFlareElementCount);
  ASSERT_EQ(flare.count, 8);
  OrthoScene scene;
  // Brightness is 0.8 x visibility, so 0.95 gives 0.76. The glow of the lower rows is 0.2 x
  // visibility squared: 0.5 gives 0.05 and 0.9 gives 0.162. Close to 1 the expected glow climbs
  // steeply above that: the square alone would give 0.1805 at 0.95, where 0.1811 is expected, and
  // 0.2 at 1, where 1.2 is expected.
  const struct {
    float visibility, brightness, glow;
    int sprites;
  } cases[] = {
      {1.0f, 0.8f, 1.2f, 8}, {0.95f, 0.76f, 0.1811f, 8}, {0.9f, 0.72f, 0.162f, 8},
      {0.5f, 0.4f, 0.05f, 8}, {0.002f, 0.0016f, 0.0000008f, 0},  // too faint to change a pixel
      {-0.3f, 0.0f, 0.0f, 0},
  };
  // The negative row has to stay last: Render writes the held visibility back into the flare, and
  // the check after the loop reads what that row left.
  for (const auto& c : cases) {
    flare.visibility = c.visibility;
    scene.Render(flare, Vec3(10, 10, 50));
    EXPECT_NEAR(flare.brightness, c.brightness, 1e-5) << c.visibility;
    EXPECT_NEAR(flare.glow, c.glow, 1e-4) << c.visibility;
    EXPECT_EQ(scene.device.Count("DrawSprite"), c.sprites) << c.visibility;
  }
  EXPECT_EQ(flare.visibility, 0.0f);  // a negative visibility is stored as 0
}

TEST_F(CarLightsTest, OnlyLightsStrictlyInsideTheViewportAndInFrontDrawElements) {
  LensFlare flare(nullptr);
  flare.CreateElements(gRearFlareElements, kRearFlareElementCount);
  // At full visibility a missing sprite can only be due to the position, not to a flare too faint
  // to draw, as in the 0.002 row of the test above.
  flare.visibility = 1;
  OrthoScene scene;
  // The rows come in near pairs around a limit: x = -100 draws nothing while -99 does, and a depth
  // of 1000 draws nothing while 999 does. A flare is drawn whole or not at all, hence 0 or 5
  // sprites.
  const struct {
    Vec3 at;
    int sprites;
  } cases[] = {
      {Vec3(-100, 0, 50), 0},  // on the left edge
      {Vec3(100, 0, 50), 0},   // on the right edge
      {Vec3(0, 100, 50), 0},   // on the top edge
      {Vec3(-99, 99, 50), 5},
      {Vec3(0, 0, -5), 0},     // behind
      {Vec3(0, 0, 1000), 0},   // at the far distance
      {Vec3(0, 0, 999), 5},
  };
  for (const auto& c : cases) {
    scene.Render(flare, c.at);
    EXPECT_EQ(scene.device.Count("DrawSprite"), c.sprites) << c.at.x << " " << c.at.y << " " << c.at.z;
  }
}

TEST_F(CarLightsTest, ALightInTheCentrePutsEveryElementThereWithItsBaseSize) {
  LensFlare flare(nullptr);
  flare.CreateElements(gHeadFlareElements, kHeadFlareElementCount);
  // LayoutElements is called directly, so the glow and brightness that Render would derive from
  // the visibility are set by hand.
  flare.glow = 0.5f;
  flare.brightness = 0.8f;
  RecordingDevice device;
  // (320, 240) is the screen centre the layout works from. A light placed there has no offset to
  // spread the elements along, so they all fall on one point.
  flare.LayoutElements(&device, Vec3(320, 240, 100), 55);
  const auto sprites = device.All("DrawSprite");
  ASSERT_EQ(sprites.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    // Element 2 is the glow, the one element whose size is multiplied by flare.glow; the others
    // keep their base size.
    const float size = gHeadFlareElements[i].baseSize * (i == 2 ? 0.5f : 1.0f);
    // Vertices 0 and 1 are opposite corners of the sprite. The base size is therefore a half
    // width: a size of 10 would reach from 310 to 330.
    const RenderVertex& a = sprites[size_t(i)]->vertices[0];
    const RenderVertex& b = sprites[size_t(i)]->vertices[1];
    EXPECT_FLOAT_EQ(a.position.x, 320 - size) << i;
    EXPECT_FLOAT_EQ(a.position.y, 240 - size) << i;
    EXPECT_FLOAT_EQ(b.position.x, 320 + size) << i;
    EXPECT_FLOAT_EQ(a.position.z, 55) << i;
    EXPECT_FLOAT_EQ(a.uv0.x, 0);
    EXPECT_FLOAT_EQ(b.uv0.y, 1);
    EXPECT_FLOAT_EQ(sprites[size_t(i)]->args[0], 55);  // the scale value is the depth
    // With no distance from the centre there is no edge fade, so the opacity is the plain
    // brightness.
    EXPECT_FLOAT_EQ(sprites[size_t(i)]->material.opacity, 0.8f);
    EXPECT_EQ(sprites[size_t(i)]->material.srcBlend, 4);
    EXPECT_EQ(sprites[size_t(i)]->material.dstBlend, 1);
    EXPECT_EQ(sprites[size_t(i)]->material.transparency, 2);
  }
}

TEST_F(CarLightsTest, SpreadMovesEveryElementButTheGlowAndTheEdgeFades) {
  LensFlare flare(nullptr);
  flare.CreateElements(gHeadFlareElements, kHeadFlareElementCount);
  flare.glow = 1;
  flare.brightness = 1;
  const Vec3 light(420, 200, 10);  // 100 right of and 40 above the centre
  // Lays the flare out on a fresh device and returns each sprite's centre as the mean of its two
  // opposite corners, which cancels the element's size and leaves only its place.
  auto centres = [&](float spread) {
    flare.spread = spread;
    RecordingDevice device;
    flare.LayoutElements(&device, light, 5);
    std::vector<Vec3> out;
    for (const DeviceCall* c : device.All("DrawSprite"))
      out.push_back(c->vertices[0].position.Add(c->vertices[1].position).Scale(0.5f));
    return out;
  };
  const auto one = centres(1.0f), wide = centres(2.1f);
  ASSERT_EQ(one.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    // Offsets from the centre grow by the spread, 2.1 times here, except for the glow, which must
    // stay on the light itself at (420, 200).
    const float k = i == 2 ? 1.0f : 2.1f;
    EXPECT_NEAR(wide[size_t(i)].x - 320, (one[size_t(i)].x - 320) * k, 1e-3) << i;
    EXPECT_NEAR(wide[size_t(i)].y - 240, (one[size_t(i)].y - 240) * k, 1e-3) << i;
  }
  EXPECT_NEAR(one[2].x, 420, 1e-3);
  EXPECT_NEAR(one[2].y, 200, 1e-3);
  // alpha = 1 - |D| / 240 x 0.15 on every element but the glow.
  RecordingDevice device;
  flare.spread = 1;
  flare.LayoutElements(&device, light, 5);
  // The light is sqrt(11600) = 107.7 from the centre; 107.7 / 240 x 0.15 = 0.067, so alpha is
  // about 0.933. The brightness is 1, so the opacity is alpha itself.
  const float alpha = 1 - std::sqrt(100.0f * 100 + 40 * 40) / 240 * 0.15f;
  EXPECT_NEAR(device.All("DrawSprite")[0]->material.opacity, alpha, 1e-5);
  EXPECT_NEAR(device.All("DrawSprite")[2]->material.opacity, 1.0f, 1e-6);
}

TEST_F(CarLightsTest, IntensityByViewAndLightDirection) {
  LightFlare head, rear;
  head.InitHeadLight(nullptr, nullptr);
  rear.InitRearLight(nullptr, nullptr);
  // The rows agree with 1 minus half the distance between the two directions, each brought to
  // length 1. Opposite directions are 2 apart and give 0; a right angle gives 1 - sqrt(2) / 2. A
  // zero vector stays zero, so against a unit vector it gives 1 - 1 / 2 = 0.5, and two zero
  // vectors give 1.
  const struct {
    Vec3 view, light;
    float visibility;
  } cases[] = {
      {Vec3(0, 0, 1), Vec3(0, 0, 5), 1.0f},
      {Vec3(0, 0, 1), Vec3(0, 0, -2), 0.0f},
      {Vec3(1, 0, 0), Vec3(0, 3, 0), 1.0f - std::sqrt(2.0f) / 2},
      {Vec3(0, 0, 0), Vec3(0, 1, 0), 0.5f},
      {Vec3(0, 0, 0), Vec3(0, 0, 0), 1.0f},
  };
  for (const auto& c : cases) {
    head.UpdateHeadIntensity(c.view, c.light);
    rear.UpdateRearIntensity(c.view, c.light);
    EXPECT_NEAR(head.flare->visibility, c.visibility, 1e-5);
    // The rear light takes the same value as the head light, cut to nine tenths.
    EXPECT_NEAR(rear.flare->visibility, c.visibility * 0.9f, 1e-5);
  }
  EXPECT_NEAR(1.0f - std::sqrt(2.0f) / 2, 0.2929f, 1e-4);
}

TEST_F(CarLightsTest, SharedElementsDrawWithTheTemplatesSpritesAndFreeOnce) {
  LightFlare tmpl;
  tmpl.InitHeadLight(nullptr, nullptr);
  ASSERT_EQ(tmpl.flare->count, 8);
  for (int i = 0; i < 8; ++i) ASSERT_NE(tmpl.flare->materials[i]->texture, nullptr);
  EXPECT_EQ(tmpl.flare->materials[0]->texture->format, Rgb565);
  {
    // The inner scope destroys both sharing holders before the template is drawn again, which
    // would show up if they had freed the shared sprites or materials.
    LightFlare a, b;
    a.InitHeadLight(nullptr, &tmpl);
    b.InitHeadLight(nullptr, &tmpl);
    EXPECT_EQ(a.flare->sprites, tmpl.flare->sprites);
    EXPECT_EQ(b.flare->materials[3], tmpl.flare->materials[3]);
    // Only the array of pointers is the holder's own; the materials it points to are the
    // template's, as the line above shows.
    EXPECT_NE(a.flare->materials, tmpl.flare->materials);
    a.flare->glow = b.flare->glow = 1;
    a.flare->brightness = 1;
    b.flare->brightness = 0.5f;
    RecordingDevice device;
    a.flare->LayoutElements(&device, Vec3(100, 100, 10), 5);
    b.flare->LayoutElements(&device, Vec3(500, 400, 10), 5);
    const auto sprites = device.All("DrawSprite");
    ASSERT_EQ(sprites.size(), 16u);
    // Both flares draw through the same sprite objects, so each layout must set place, size and
    // opacity again right before its draws. The holder that draws second overwrites what the first
    // one left.
    EXPECT_EQ(sprites[0]->object, sprites[8]->object);
    EXPECT_NE(sprites[2]->vertices[0].position.x, sprites[10]->vertices[0].position.x);
    // Sprite 10 is the second flare's glow (8 + 2). The glow has no edge fade, so its opacity is
    // exactly that flare's brightness although the light is far from the centre.
    EXPECT_FLOAT_EQ(sprites[10]->material.opacity, 0.5f);
  }
  // The sharing holders are gone; the template still draws.
  RecordingDevice device;
  tmpl.flare->glow = tmpl.flare->brightness = 1;
  tmpl.flare->LayoutElements(&device, Vec3(300, 200, 10), 5);
  EXPECT_EQ(device.Count("DrawSprite"), 8);
  // A template with too few elements shares nothing.
  LensFlare few(nullptr);
  // Nine elements are asked for and the template has eight. The request is refused as a whole
  // rather than cut down to eight.
  few.ShareElements(tmpl.flare, gHeadFlareElements, 9);
  EXPECT_EQ(few.count, 0);
  EXPECT_EQ(few.sprites, nullptr);
}

TEST_F(CarLightsTest, UploadTexturesUploadsEveryElementInOrder) {
  LightFlare rear;
  rear.InitRearLight(nullptr, nullptr);
  RecordingDevice device;
  rear.UploadTextures(&device);
  ASSERT_EQ(device.textures.log.size(), 5u);
  // The glow is element 2 of the rear table, so finding its file third in the log shows that the
  // table's order is kept.
  EXPECT_NE(device.textures.log[2].find("rflare/glow.tga"), std::string::npos);
}

TEST_F(CarLightsTest, DrawHeadLightRunsTheHoldersSceneAtTheLightAndPutsItBack) {
  LightFlare tmpl, holder;
  tmpl.InitHeadLight(nullptr, nullptr);
  holder.InitHeadLight(nullptr, &tmpl);
  Scene race;
  MeshObject body;
  body.Attach(&race);
  body.position = Vec3(100, 0, 50);
  // The holder's scene hangs on the body, so its position is the light's place in the body's
  // frame. With the body at (100, 0, 50) and the light at (6, 2, 18), the world place is x = 106
  // and z = 68.
  holder.scene->Attach(&body);
  holder.scene->position = Vec3(6, 2, 18);
  Camera camera;
  camera.Attach(&race);
  camera.position = Vec3(1, 2, 3);
  camera.SetFieldOfView(1.05f);
  // The positions above were set by hand; this brings the world matrices up to date before the
  // light is drawn.
  race.UpdateTransforms();

  RecordingDevice device;
  holder.DrawHeadLight(&device, &race, &camera, 0.5f, 2.1f);
  EXPECT_FLOAT_EQ(holder.flare->spread, 2.1f);
  // The holder draws through its own camera, which must take over the race camera's field of view
  // and position on the call.
  EXPECT_FLOAT_EQ(holder.camera->fieldOfView, 1.05f);
  EXPECT_FLOAT_EQ(holder.camera->position.z, 3);
  // The flare's world is the light's place on the body.
  EXPECT_FLOAT_EQ(holder.flare->world.m[3][0], 106);
  EXPECT_FLOAT_EQ(holder.flare->world.m[3][2], 68);
  // Put back afterwards.
  EXPECT_FLOAT_EQ(holder.scene->position.x, 6);
  // The flare's own position is back at 0, while its world matrix still holds the light's place
  // from the call.
  EXPECT_FLOAT_EQ(holder.flare->position.x, 0);
  // Frame phase 1, the depth bit off around the scene, nothing drawn by it.
  const auto ops = device.Ops();
  // front() and back() below are undefined on an empty list, so stop here if nothing was recorded.
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(device.calls.front().op, "SetFramePhase");
  EXPECT_EQ(device.Count("DrawSprite"), 0);
  EXPECT_EQ(device.Text().find("SetState 8 0") != std::string::npos, true);
  EXPECT_EQ(device.calls.back().op, "SetState");
  EXPECT_EQ(device.calls.back().args, (std::vector<float>{8, 1}));

  // In the race scene's own draw the flare is a glow node that renders.
  race.UpdateTransforms();
  // Transforms, then culling, then drawing: the draw works on what the two steps before it have
  // prepared.
  race.Cull(&camera);
  device.ClearLog();
  holder.flare->visibility = 1;
  race.Draw(&device, &camera);
  // A projected point shows that the flare's Render was reached and asked where the light lies on
  // the screen.
  EXPECT_GT(device.Count("ProjectPoint"), 0);
}

// A car of the fixture with its lights fitted from a set without markers.
TEST_F(CarLightsTest, TableLightsAreScaledByTheSetAndSignalsGlow) {
  LightFlare head, rear;
  head.InitHeadLight(nullptr, nullptr);
  rear.InitRearLight(nullptr, nullptr);
  Car car;
  car.AttachBody(carfixture::NewBody());
  CarModelSet set;
  set.scale = 2;
  GlowElement glow;
  GlowElement::Init(&glow, nullptr);
  // The set has no markers, so every place comes from the table for car 6, multiplied by the set's
  // scale.
  FitCarLights(&car, &set, &head, &rear, &glow, 6);
  for (LightFlare* f : car.lightFlares) {
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->scene->parent, car.body);
  }
  EXPECT_FLOAT_EQ(car.lightFlares[0]->scene->position.x, 16);
  EXPECT_FLOAT_EQ(car.lightFlares[0]->scene->position.y, 17);
  EXPECT_FLOAT_EQ(car.lightFlares[0]->scene->position.z, 70);
  EXPECT_FLOAT_EQ(car.lightFlares[3]->scene->position.x, -15);
  // Holders 0 and 1 are the head lights and 2 and 3 the rear ones, each sharing the sprites of its
  // own template.
  EXPECT_EQ(car.lightFlares[0]->flare->sprites, head.flare->sprites);
  EXPECT_EQ(car.lightFlares[2]->flare->sprites, rear.flare->sprites);
  ASSERT_NE(car.signalRight, nullptr);
  ASSERT_NE(car.signalLeft, nullptr);
  EXPECT_EQ(car.signalGlow, &glow);
  EXPECT_FLOAT_EQ(car.signalRight->elements[1].position.z, -70);
  EXPECT_FLOAT_EQ(car.signalLeft->elements[0].position.x, 16);
  EXPECT_FLOAT_EQ(car.signalRight->elements[0].sizeFactor, 10);
  EXPECT_FLOAT_EQ(car.signalRight->elements[0].depthBias, 0.03f);
  EXPECT_EQ(car.signalRight->parent, nullptr);  // the driver shows it
  EXPECT_EQ(glow.material->srcBlend, 4);
  EXPECT_EQ(glow.material->dstBlend, 1);
  EXPECT_FLOAT_EQ(glow.material->opacity, 0.6f);
  // The lights are released before the body is deleted, because the holders' scenes are children
  // of the body. The glow's material and the body are not freed by this call; the test deletes
  // them itself.
  ReleaseCarLights(&car);
  EXPECT_EQ(car.lightFlares[0], nullptr);
  EXPECT_EQ(car.signalRight, nullptr);
  delete glow.material;
  delete car.body;
}

// Markers: "HeadR" is used as it stands; "SignalRF" without "SignalRB"
// sends both right indicators to the table.
TEST_F(CarLightsTest, MarkersPlaceTheLightsWhenBothOfAPairExist) {
  using namespace threeds;
  ScratchFolder folder;
  ModelSpec model;
  ObjectSpec box = MeshObjectSpec("Body", {{-1, 0, -1}, {1, 0, -1}, {0, 1, 1}}, {{0, 1, 2}});
  model.objects.push_back(box);
  // Dummies exist in a 3DS file only as keyframer nodes, so without this section there would be no
  // markers to find.
  model.keyframer = true;
  NodeSpec body;
  body.nodeId = 0;
  body.name = "Body";
  model.nodes.push_back(body);
  model.nodes.push_back(DummyNode("HeadR", 1, 3, 4, 5));
  // "SignalRB" is left out on purpose to make the right pair incomplete. "HeadL" is missing too,
  // but head lights are looked up one by one, so "HeadR" still counts.
  model.nodes.push_back(DummyNode("SignalRF", 2, 7, 8, 9));
  model.nodes.push_back(DummyNode("SignalLF", 3, -7, 8, 9));
  model.nodes.push_back(DummyNode("SignalLB", 4, -7, 8, -9));
  ASSERT_TRUE(folder.Write("markers.3ds", WriteModel(model)));
  // From here on the scratch folder takes the place of the fixture's data folder, so the bare name
  // "markers.3ds" is found there.
  DataFolderGuard local{folder.path()};
  ThreeDSModel markers("markers.3ds", "");
  ASSERT_FALSE(markers.loadFailed);
  ASSERT_NE(markers.FindNodeObject("HeadR"), nullptr);
  CarModelSet set;
  set.scale = 1;
  set.markers = &markers;
  Car car;
  car.AttachBody(carfixture::NewBody());
  GlowElement glow;
  GlowElement::Init(&glow, nullptr);
  FitCarLights(&car, &set, nullptr, nullptr, &glow, 2);
  // The expected place is read from the loaded node, not from the 3, 4, 5 written above, so any
  // change of axes by the loader does not matter here.
  const Vec3 headR = markers.FindNodeObject("HeadR")->position;
  EXPECT_FLOAT_EQ(car.lightFlares[0]->scene->position.x, headR.x);
  EXPECT_FLOAT_EQ(car.lightFlares[0]->scene->position.z, headR.z);
  EXPECT_FLOAT_EQ(car.lightFlares[1]->scene->position.x, -6);  // "HeadL" from the table
  // No templates: holders without elements.
  EXPECT_EQ(car.lightFlares[0]->flare->count, 0);
  // The right pair is incomplete: the table for both.
  EXPECT_FLOAT_EQ(car.signalRight->elements[0].position.x, -7);
  // The marker "SignalRF" was written with a different place; 18 and -18 show that it was passed
  // over in favour of the table.
  EXPECT_FLOAT_EQ(car.signalRight->elements[0].position.z, 18);
  EXPECT_FLOAT_EQ(car.signalRight->elements[1].position.z, -18);
  // The left pair is whole: the markers.
  EXPECT_FLOAT_EQ(car.signalLeft->elements[1].position.x, markers.FindNodeObject("SignalLB")->position.x);
  EXPECT_FLOAT_EQ(car.signalLeft->elements[1].position.z, markers.FindNodeObject("SignalLB")->position.z);
  ReleaseCarLights(&car);
  delete glow.material;
  delete car.body;
  // The set still points at this model, so its contents go only after the lights fitted from it
  // have been released.
  markers.DestroyContents();
}

// Cars built without the race's templates get flares that load nothing.
TEST(CarLightsAssembly, BuildRaceCarFitsLightsThroughTheSeam) {
  Car car;
  CarModelSet set;
  set.body = carfixture::NewBody();
  set.scale = 1;
  BuildRaceCar(nullptr, &car, &set, nullptr, nullptr, nullptr, 3, nullptr);
  ASSERT_NE(car.lightFlares[0], nullptr);
  EXPECT_EQ(car.lightFlares[0]->flare->count, 0);
  EXPECT_FLOAT_EQ(car.lightFlares[2]->scene->position.z, -16);
  EXPECT_EQ(car.signalRight, nullptr);  // no indicator glow given
  // The lights go first, then the other parts, and the body last. The body belongs to the set, so
  // neither release call deletes it.
  ReleaseCarLights(&car);
  ReleaseRaceCarParts(&car);
  delete set.body;
}

// The road rises by 0.01 for each unit of x and is level along z, so a corner's height tells at
// which x it was sampled.
class FixedHeightRoad : public RoadSurface {
 public:
  float HeightAt(float x, float) override { return 7.0f + x * 0.01f; }
  int OffRoad() override { return 0; }
};

TEST_F(CarLightsTest, ShadowCornersSurroundTheWheelsAtRoadHeight) {
  TextureList list;
  CarShadow shadow(&list);
  ASSERT_NE(shadow.texture, nullptr);
  EXPECT_EQ(shadow.texture->format, Argb4444);
  EXPECT_EQ(shadow.material->texture, shadow.texture);
  EXPECT_EQ(shadow.material->transparency, 2);
  EXPECT_EQ(shadow.material->srcBlend, 4);
  EXPECT_EQ(shadow.material->dstBlend, 5);
  EXPECT_EQ(shadow.material->flags & kMaterialTwoSided, kMaterialTwoSided);
  EXPECT_FLOAT_EQ(shadow.material->r, 0);

  FixedHeightRoad road;
  // The shadow takes its heights from the road plugged in here, so this has to come before Draw.
  SetRoadSurface(&road);
  Scene race;
  Car car;
  car.local = Matrix4::Identity();  // heading along +z
  // The wheels come in the order front +x, front -x, rear +x, rear -x.
  const Vec3 contacts[4] = {Vec3(10, 0, 30), Vec3(-10, 0, 30), Vec3(10, 0, -30), Vec3(-10, 0, -30)};
  for (int i = 0; i < 4; ++i) car.wheels[i].contact = contacts[i];
  Camera camera;
  RecordingDevice device;
  EXPECT_EQ(shadow.Draw(&device, &car, 5, &camera), 0);  // no parent yet
  car.Attach(&race);
  EXPECT_EQ(shadow.Draw(&device, &car, 5, &camera), 1);
  const DeviceCall* poly = device.Last("DrawPolygon");
  ASSERT_NE(poly, nullptr);
  ASSERT_EQ(poly->vertices.size(), 4u);
  // The corners go round the quad, which is wheels 0, 1, 3, 2; in wheel order the outline would
  // cross itself. Each corner lies further out than its wheel, by 5 in x (10 to 15) and by 10 in z
  // (30 to 40).
  const Vec3 expected[4] = {Vec3(15, 0, 40), Vec3(-15, 0, 40), Vec3(-15, 0, -40), Vec3(15, 0, -40)};
  const Vec2 uv[4] = {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(poly->vertices[size_t(i)].position.x, expected[i].x) << i;
    EXPECT_FLOAT_EQ(poly->vertices[size_t(i)].position.z, expected[i].z) << i;
    // The height is the road's at the corner's own x, plus 1 to lift the shadow off the surface:
    // 8.15 at x = 15 and 7.85 at x = -15. The contacts' own y of 0 plays no part.
    EXPECT_FLOAT_EQ(poly->vertices[size_t(i)].position.y, 7.0f + expected[i].x * 0.01f + 1.0f) << i;
    EXPECT_FLOAT_EQ(poly->vertices[size_t(i)].uv0.x, uv[i].x);
    EXPECT_FLOAT_EQ(poly->vertices[size_t(i)].uv0.y, uv[i].y);
    EXPECT_FLOAT_EQ(poly->vertices[size_t(i)].r, 0);
  }
  EXPECT_EQ(device.Last("SetMaterial")->object, shadow.material);
  // The road is a local object, so it must be unplugged before it goes out of scope, or later
  // users would reach a dead one.
  SetRoadSurface(nullptr);
  car.Detach();
  delete shadow.texture;
}

TEST(CarShadowFailures, NoTextureDrawsNothing) {
  // With no texture list the shadow keeps a null texture. Draw must then answer 0 without a single
  // call on the device, not even a state change.
  CarShadow shadow(nullptr);
  Car car;
  RecordingDevice device;
  Camera camera;
  EXPECT_EQ(shadow.texture, nullptr);
  EXPECT_EQ(shadow.Draw(&device, &car, 1, &camera), 0);
  EXPECT_EQ(device.calls.size(), 0u);
}

}  // namespace
