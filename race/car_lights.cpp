/*
 * Builds and draws the light effects of a car: a lens flare for each of its four head and brake
 * lamps, the signal glows, and a shadow quad under the wheels. FitCarLights gives a car four
 * LightFlare holders, each with a small scene, a camera and one LensFlare, and places them at the
 * model's markers or from the default table. The visibility set by UpdateHeadIntensity or
 * UpdateRearIntensity must be in place before a draw call, because LensFlare::Render derives
 * brightness and glow size from it. Fitted flares borrow the sprites and materials of a template
 * flare, so the templates must outlive the cars' lights.
 */
#include "race/car_lights.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/camera.h"
#include "engine/glow_sprites.h"
#include "engine/material.h"
#include "engine/render_device.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/three_ds_model.h"
#include "race/car.h"
#include "race/car_assembly.h"
#include "race/car_world.h"
#include "race/race_resources.h"

namespace {

void WriteLine(const char* a, const char* b) {
  std::printf("%s%s\n", a, b);
  // Flushed at once so that the line is not lost in the buffer if the program stops soon after.
  std::fflush(stdout);
}

// Every car built from a model set gets its lights from here.
struct RegisterFitter {
  // Runs during static initialization, whose order across source files is unspecified, so
  // SetCarLightFitter must work before other globals have been constructed.
  RegisterFitter() { SetCarLightFitter(&FitCarLights); }
} gRegisterFitter;

}  // namespace

// clang-format off
const FlareElement gHeadFlareElements[kHeadFlareElementCount] = {
    {"vk.dat/flare/01.tga",   5,  1.5f,  0.06f, 0},
    {"vk.dat/flare/02.tga",   7, -1.45f, 0.1f,  0},
    {"vk.dat/flare/glow.tga", 30, 1.0f,  0.01f, 1},
    {"vk.dat/flare/03.tga",   9,  0.8f,  0.06f, 0},
    {"vk.dat/flare/04.tga",   2,  0.3f,  0.08f, 0},
    {"vk.dat/flare/05.tga",   4,  0.1f,  0.12f, 0},
    {"vk.dat/flare/06.tga",   5, -0.2f,  0.14f, 0},
    {"vk.dat/flare/07.tga",   4, -1.3f,  0.12f, 0},
};

// With a base size of 0.1 the rear elements almost vanish when the lamp is at the screen centre
// and grow as it moves out. First row, 640x480, spread 1, lamp 100 pixels from the centre: the
// element sits at 175, r = 175 / 400 = 0.4375, size = 640 x 0.03 x 0.4375 + 0.1 = 8.5.
const FlareElement gRearFlareElements[kRearFlareElementCount] = {
    {"vk.dat/rflare/01.tga",   0.1f, 1.75f, 0.03f, 0},
    {"vk.dat/rflare/02.tga",   0.1f, -1.6f, 0.07f, 0},
    {"vk.dat/rflare/glow.tga", 10,   1.0f,  0.01f, 1},
    {"vk.dat/rflare/03.tga",   0.1f, 0.3f,  0.04f, 0},
    {"vk.dat/rflare/04.tga",   0.1f, 0.9f,  0.02f, 0},
};

// Sorts eight points into [group][side]. The table needs one row for each type that FitCarLights
// accepts, 0 to 11.
#define KR_LIGHTS(hr, hl, br, bl, srf, srb, slf, slb) {{hr, hl}, {br, bl}, {srf, srb}, {slf, slb}}
#define V Vec3
const Vec3 gDefaultLightPositions[12][4][2] = {
    KR_LIGHTS(V(6, 1.7f, 18), V(-6, 1.7f, 18), V(7, 5.1f, -17), V(-7, 5.1f, -17),
              V(-7, 1.5f, 18), V(-7, 1.5f, -17), V(7, 1.5f, -17), V(7, 1.5f, 18)),
    KR_LIGHTS(V(6, 1.7f, 18), V(-6, 1.7f, 18), V(7, 5.1f, -18), V(-7, 5.1f, -18),
              V(-7, 1.5f, 18), V(-7, 1.5f, -18), V(7, 1.5f, -18), V(7, 1.5f, 18)),
    KR_LIGHTS(V(6, 2, 18), V(-6, 2, 18), V(5.8f, 2.2f, -16), V(-5.8f, 2.2f, -16),
              V(-7, 2, 18), V(-7, 2, -18), V(7, 2, -18), V(7, 2, 18)),
    KR_LIGHTS(V(6, 2, 18), V(-6, 2, 18), V(6, 2.2f, -16), V(-6, 2.2f, -16),
              V(-7, 2, 18), V(-7, 2, -16), V(7, 2, -16), V(7, 2, 18)),
    KR_LIGHTS(V(6, 2, 18), V(-6, 2, 18), V(6, 2, -19), V(-6, 2, -19),
              V(-7, 2, 18), V(-7, 2, -19), V(7, 2, -18), V(7, 2, 18)),
    KR_LIGHTS(V(6, 2, 18), V(-6, 2, 18), V(6, 2, -19), V(-6, 2, -19),
              V(-7, 2, 18), V(-7, 2, -19), V(7, 2, -19), V(7, 2, 18)),
    KR_LIGHTS(V(8, 8.5f, 35), V(-8, 8.5f, 35), V(7.5f, 8.5f, -35), V(-7.5f, 8.5f, -35),
              V(-8, 9.5f, 35), V(-8, 9.5f, -35), V(8, 9.5f, -35), V(8, 9.5f, 35)),
    KR_LIGHTS(V(6, 1.2f, 17), V(-6, 1.2f, 17), V(5, 1.5f, -16), V(-5, 1.5f, -16),
              V(-6, 0.5f, 17), V(-6, 0.5f, -16), V(6, 0.5f, -16), V(6, 0.5f, 17)),
    KR_LIGHTS(V(6, 1.2f, 17), V(-6, 1.2f, 17), V(5, 1.5f, -16), V(-5, 1.5f, -16),
              V(-6, 0.5f, 17), V(-6, 0.5f, -16), V(6, 0.5f, -16), V(6, 0.5f, 17)),
    KR_LIGHTS(V(6, 1.2f, 17), V(-6, 1.2f, 17), V(5, 1.5f, -16), V(-5, 1.5f, -16),
              V(-6, 0.5f, 17), V(-6, 0.5f, -16), V(6, 0.5f, -16), V(6, 0.5f, 17)),
    KR_LIGHTS(V(6, 1.2f, 17), V(-6, 1.2f, 17), V(5, 1.5f, -16), V(-5, 1.5f, -16),
              V(-6, 0.5f, 17), V(-6, 0.5f, -16), V(6, 0.5f, -16), V(6, 0.5f, 17)),
    KR_LIGHTS(V(6, 0.5f, 18), V(-6, 0.5f, 18), V(5, 2.7f, -19), V(-5, 2.7f, -19),
              V(-7, 0.5f, 18), V(-7, 0.5f, -18), V(7, 0.5f, -18), V(7, 0.5f, 18)),
};
#undef V
#undef KR_LIGHTS
// clang-format on

namespace {
// Below one step of an 8-bit colour channel.
constexpr float kInvisibleOpacity = 1.0f / 255.0f;
}  // namespace

// Does no range check: type must be 0..11, group 0..3 and side 0..1. The point is unscaled, so
// callers multiply it by the model set's scale.
void DefaultLightPosition(Vec3* out, int type, int group, int side) {
  *out = gDefaultLightPositions[type][group][side];
}

// ---- LensFlare ----

LensFlare::LensFlare(SceneNode* owner_) : owner(owner_) { Reset(); }

LensFlare::~LensFlare() { FreeElements(); }

// Clears the pointers without freeing anything, so it suits only a flare that holds no elements;
// on a filled one the arrays would leak. The constructor needs it so that FreeElements finds
// defined values.
void LensFlare::Reset() {
  type = kNodeGlow;
  lightMask = 0;
  name.Set("LenseFlare");
  sprites = nullptr;
  baseSize = axisPosition = sizeGrowth = nullptr;
  materials = nullptr;
  alwaysFull = nullptr;
  count = 0;
  brightness = 0;
  glow = 0;
  visibility = 0.5f;
  spread = 1.0f;
  ownsElements_ = 0;
}

// Leaves the flare empty and reusable, and may be called repeatedly. Sprites, materials and
// textures are deleted only by the flare that created them; the number arrays and the materials
// pointer array belong to each flare, shared or not. The count must stay intact until the loop is
// done.
void LensFlare::FreeElements() {
  if (ownsElements_) {
    for (int i = 0; i < count; ++i) {
      if (materials && materials[i]) {
        delete materials[i]->texture;
        delete materials[i];
      }
      if (sprites) delete sprites[i];
    }
    delete[] sprites;
  }
  // A sharing flare's sprite array is its template's.
  sprites = nullptr;
  delete[] materials;
  delete[] baseSize;
  delete[] axisPosition;
  delete[] sizeGrowth;
  delete[] alwaysFull;
  materials = nullptr;
  baseSize = axisPosition = sizeGrowth = nullptr;
  alwaysFull = nullptr;
  count = 0;
  ownsElements_ = 0;
}

// Makes this flare the owner of a full set of elements, replacing what it had. An empty or null
// table leaves it without elements.
void LensFlare::CreateElements(const FlareElement* table, int n) {
  FreeElements();
  if (!table || n <= 0) return;
  baseSize = new float[size_t(n)];
  axisPosition = new float[size_t(n)];
  sizeGrowth = new float[size_t(n)];
  alwaysFull = new int[size_t(n)];
  // The trailing parentheses zero the pointers, so FreeElements can tell entries that were never
  // filled.
  sprites = new Sprite*[size_t(n)]();
  materials = new Material*[size_t(n)]();
  count = n;
  ownsElements_ = 1;
  for (int i = 0; i < n; ++i) {
    const FlareElement& e = table[i];
    Material* m = new Material;
    materials[i] = m;
    Texture* t = gRaceTextureFiles.Make(e.path, Rgb565, kTextureDeviceBit | kTextureMipmaps);
    // A failed texture is only reported; its element stays in the set, which keeps the indices in
    // step with the table.
    if (t->Failed()) WriteLine("BAD: ", e.path);
    m->texture = t;
    m->SetBlend(1, 1);
    sprites[i] = new Sprite(m);
    baseSize[i] = e.baseSize;
    axisPosition[i] = e.axisPosition;
    sizeGrowth[i] = e.sizeGrowth;
    alwaysFull[i] = e.alwaysFull;
  }
}

// Borrows the sprites and materials of the other flare but copies the layout numbers from the
// table, so the layout may differ from the template's. The old elements are freed first, so a
// refused request, such as a template with fewer than n elements, leaves the flare empty.
// ownsElements_ stays 0, which keeps FreeElements from deleting the borrowed objects.
void LensFlare::ShareElements(LensFlare* other, const FlareElement* table, int n) {
  FreeElements();
  if (!other || other == this || !table || n <= 0 || other->count < n || !other->sprites) return;
  sprites = other->sprites;
  baseSize = new float[size_t(n)];
  axisPosition = new float[size_t(n)];
  sizeGrowth = new float[size_t(n)];
  alwaysFull = new int[size_t(n)];
  materials = new Material*[size_t(n)];
  count = n;
  for (int i = 0; i < n; ++i) {
    materials[i] = other->materials[i];
    baseSize[i] = table[i].baseSize;
    axisPosition[i] = table[i].axisPosition;
    sizeGrowth[i] = table[i].sizeGrowth;
    alwaysFull[i] = table[i].alwaysFull;
  }
}

void LensFlare::UploadTextures(RenderDevice* device) {
  if (!device || !materials) return;
  for (int i = 0; i < count; ++i)
    if (materials[i] && materials[i]->texture) materials[i]->texture->Upload(device);
}

// Projects the node's origin to the screen and lays out the elements around it. Returns 0 only
// when the device or camera is null; a light that is out of view or dark still returns 1.
int LensFlare::Render(RenderDevice* device, Camera* camera) {
  if (!device || !camera) return 0;
  device->SetWorldMatrix(&world);
  const float far = camera->far;
  const Vec3 origin(0, 0, 0);
  Vec3 p(0, 0, 0);
  device->ProjectPoint(&p, &origin);
  // Written as a negated range test so that a NaN depth is rejected too.
  if (!(p.z > 0 && p.z < far)) return 1;

  if (visibility < 0) visibility = 0;
  brightness = std::min(visibility * 0.8f, 1.0f);
  // The glow rises gently with squared visibility up to g = 0.9, then steeply to six times the
  // gentle value. Visibility 0.5 gives brightness 0.4, g = 0.25 and glow 0.05; visibility 1 gives
  // brightness 0.8, k = 1 and glow 1.2. At g = 0.9 k is 0, so both branches meet at 0.18.
  const float g = std::min(visibility * visibility, 1.0f);
  if (g < 0.9f) {
    glow = 0.2f * g;
  } else {
    const float k = (g - 0.9f) * 10.0f;
    glow = 0.2f * g + k * k * (1.2f * g - 0.2f * g);
  }
  // Just over half the light's depth, which puts the sprites nearer to the viewer than the light
  // itself.
  const float depth = p.z * 0.55f;
  if (brightness == 0 || glow == 0) return 1;
  // The light point itself must be inside the viewport: once it leaves the screen the whole flare
  // goes, including elements that would still be visible.
  const Viewport v = RenderDevice::GetViewport(device);
  if (float(v.x) < p.x && p.x < float(v.x + v.width) && float(v.y) < p.y && p.y < float(v.y + v.height))
    LayoutElements(device, p, depth);
  return 1;
}

// Strings the elements along the line through the light and the screen centre. An axis position of
// 1 is on the light, 0 on the centre, and negative values lie on the opposite side.
void LensFlare::LayoutElements(RenderDevice* device, const Vec3& p, float depth) {
  if (!device || !sprites || count == 0) return;
  const Viewport vp = RenderDevice::GetViewport(device);
  const float w = float(vp.width), h = float(vp.height);
  const Vec3 c(float(vp.x) + w / 2, float(vp.y) + h / 2, 0);
  const float halfDiagonal = std::sqrt((w * w + h * h) * 0.25f);
  const float halfHeight = h * 0.5f;
  const Vec3 d(p.x - c.x, p.y - c.y, 0);
  // Dims elements by 15 percent per half screen height between light and centre. At 640x480 a
  // light 240 pixels out gives 0.85, and one in a corner, 400 pixels out, gives 0.75.
  float alpha = 1.0f - std::sqrt(Vec3::LengthSquared(d)) / halfHeight * 0.15f;
  if (alpha > 1) alpha = 1;
  if (alpha < 0) alpha = 0;
  for (int i = 0; i < count; ++i) {
    Sprite* s = sprites[i];
    Material* m = materials[i];
    if (!s || !m) continue;
    Vec3 v = d.Scale(axisPosition[i]);
    // The glow element ignores the spread, so that it stays on its light while the others are
    // stretched or drawn together.
    if (i != kFlareGlowElement) {
      v.x *= spread;
      v.y *= spread;
    }
    const float r = std::sqrt(v.x * v.x + v.y * v.y) / halfDiagonal;
    v.z = depth;
    const Vec3 q = v.Add(c);
    // Half the side of the square, since the corners lie at q minus and plus size. It grows with
    // the element's own distance from the centre, not the light's.
    float size = w * sizeGrowth[i] * r + baseSize[i];
    if (i == kFlareGlowElement) size *= glow;
    s->scale = depth;
    s->corner0.position = q.Subtract(Vec3(size, size, 0));
    s->corner0.uv0 = Vec2(0, 0);
    s->corner1.position = q.Add(Vec3(size, size, 0));
    s->corner1.uv0 = Vec2(1, 1);
    // Sprites and materials may be shared by several flares, so position, size and opacity are
    // written anew just before each draw; values left from an earlier draw can belong to another
    // lamp.
    m->opacity = (alwaysFull[i] ? 1.0f : alpha) * brightness;
    // Added light too faint to change a pixel is not drawn at all.
    if (m->opacity < kInvisibleOpacity || size <= 0) continue;
    // Blended without writing depth: the flare is drawn before the body it
    // sits on, and must not cut that body out of the picture.
    m->SetTransparency(2);
    m->SetBlend(4, 1);
    device->SetMaterial(m);
    device->DrawSprite(s);
  }
}

// ---- LightFlare ----

LightFlare::~LightFlare() {
  delete flare;
  delete camera;
  delete scene;
}

// A null template holder makes this flare create and own its elements, which is how a template
// itself is set up. A holder that has no flare yet leaves this one without elements.
void LightFlare::Init(SceneNode* owner, LightFlare* templateHolder, const FlareElement* table, int n) {
  MakeNodes(owner);
  if (templateHolder) {
    if (templateHolder->flare) flare->ShareElements(templateHolder->flare, table, n);
  } else {
    flare->CreateElements(table, n);
  }
}

void LightFlare::InitWithoutElements(SceneNode* owner) { MakeNodes(owner); }

// Rebuilds the private scene, so a holder can be initialized again. The old flare and camera are
// deleted before the scene they were attached to.
void LightFlare::MakeNodes(SceneNode* owner) {
  delete flare;
  delete camera;
  delete scene;
  scene = new Scene;
  camera = new Camera;
  camera->Attach(scene);
  camera->SetFar(10000.0f);
  flare = new LensFlare(owner);
  flare->Attach(scene);
  flare->position = Vec3(0, 0, 0);
}

void LightFlare::InitHeadLight(SceneNode* owner, LightFlare* templateHolder) {
  Init(owner, templateHolder, gHeadFlareElements, kHeadFlareElementCount);
}

void LightFlare::InitRearLight(SceneNode* owner, LightFlare* templateHolder) {
  Init(owner, templateHolder, gRearFlareElements, kRearFlareElementCount);
}

void LightFlare::UploadTextures(RenderDevice* device) {
  if (device && flare) flare->UploadTextures(device);
}

// Half the distance between the two unit vectors is the sine of half their angle, so visibility
// falls from 1 when the directions agree to 0 when they are opposite. At 90 degrees it is 1 -
// 0.707 = 0.293. The vectors need not be normalized by the caller.
void LightFlare::UpdateHeadIntensity(const Vec3& viewDirection, const Vec3& lightDirection) {
  if (!flare) return;
  Vec3 a = viewDirection, b = lightDirection;
  a.Normalize();
  b.Normalize();
  float r = std::sqrt(Vec3::LengthSquared(b.Subtract(a))) * 0.5f;
  if (r > 1) r = 1;
  flare->visibility = 1.0f - r;
}

// The factor caps visibility at 0.9, so g in Render reaches at most 0.81 and a rear lamp never
// enters the steep part of the glow curve.
void LightFlare::UpdateRearIntensity(const Vec3& viewDirection, const Vec3& lightDirection) {
  if (!flare) return;
  UpdateHeadIntensity(viewDirection, lightDirection);
  flare->visibility *= 0.9f;
}

// Copies the viewer's pose and field of view but leaves the far distance set in MakeNodes. Without
// a viewer the camera keeps its last pose. The camera and flare must exist, which both draw
// methods check beforehand.
void LightFlare::RunScene(RenderDevice*, Camera* viewer, float spread) {
  if (viewer) {
    camera->local = viewer->local;
    camera->position = viewer->position;
    camera->SetFieldOfView(viewer->fieldOfView);
  }
  flare->spread = spread;
}

// Draws the lamp in the frame of another node: the scene takes over that node's pose for this
// call, while the lamp's own offset moves from the scene to the flare.
void LightFlare::DrawHeadLight(RenderDevice* device, SceneNode* frameNode, Camera* viewer, float, float spread) {
  if (!device || !scene || !camera || !flare) return;
  device->SetFramePhase(1);
  RunScene(device, viewer, spread);
  const Vec3 keptPosition = scene->position;
  const Matrix4 keptLocal = scene->local;
  flare->position = scene->position;
  if (frameNode) {
    scene->position = frameNode->position;
    scene->local = frameNode->local;
  }
  // Depth is switched off around the flare and then set to 1, whatever it was before the call.
  device->SetState(kStateDepth, 0);
  scene->UpdateTransforms();
  scene->Cull(camera);
  scene->Draw(device, camera);
  device->SetState(kStateDepth, 1);
  // The scene's position is the lamp's lasting place on the car, so it must be put back, or the
  // next call would take the frame node's position for the lamp's offset.
  scene->position = keptPosition;
  scene->local = keptLocal;
  flare->position = Vec3(0, 0, 0);
}

// Unlike DrawHeadLight, uses the scene where it stands, so there is no pose to save or restore.
void LightFlare::DrawRearLight(RenderDevice* device, Camera* viewer, float, float spread) {
  if (!device || !scene || !camera || !flare) return;
  device->SetFramePhase(1);
  RunScene(device, viewer, spread);
  device->SetState(kStateDepth, 0);
  scene->UpdateTransforms();
  scene->Cull(camera);
  scene->Draw(device, camera);
  device->SetState(kStateDepth, 1);
}

// ---- Fitting a car ----

namespace {

// The order fixes the meaning of the index: k / 2 is the group and k % 2 the side in the default
// table, so k = 3 reads group 1, side 1.
const char* const kFlareMarkers[4] = {"HeadR", "HeadL", "BrakeR", "BrakeL"};

SceneNode* FindMarker(const CarModelSet* set, const char* name) {
  return set && set->markers ? set->markers->FindNodeObject(name) : nullptr;
}

// The caller owns the returned set and must pass a type of 0..11, since the fallback reads the
// default table unchecked.
GlowSpriteSet* NewSignalSet(const CarModelSet* set, GlowElement* glow, int type, int group, const char* front,
                            const char* back, float scale) {
  GlowSpriteSet* s = new GlowSpriteSet(2, *glow);
  SceneNode* f = FindMarker(set, front);
  SceneNode* b = FindMarker(set, back);
  // Markers count only as a pair; if either is absent, both points come from the table. Marker
  // positions are used as they are, while table points are scaled.
  if (f && b) {
    s->elements[0].position = f->position;
    s->elements[1].position = b->position;
  } else {
    for (int side = 0; side < 2; ++side) {
      Vec3 p;
      DefaultLightPosition(&p, type, group, side);
      s->elements[side].position = p.Scale(scale);
    }
  }
  s->elements[0].sizeFactor = 10.0f;
  s->elements[1].sizeFactor = 10.0f;
  s->SetDepthBias(0.03f);
  return s;
}

}  // namespace

// Replaces whatever lights the car had, so it can be called again for the same car. The set may be
// null: the scale is then 1 and all positions come from the table. With an unknown type and no
// marker a lamp keeps the scene's initial position.
void FitCarLights(Car* car, CarModelSet* set, LightFlare* headTemplate, LightFlare* rearTemplate,
                  GlowElement* signalGlow, int type) {
  if (!car) return;
  ReleaseCarLights(car);
  const float scale = set ? set->scale : 1.0f;
  const bool knownType = type >= 0 && type < 12;
  for (int k = 0; k < 4; ++k) {
    LightFlare* holder = new LightFlare;
    // A car without the race's templates gets holders without elements.
    LightFlare* tmpl = k < 2 ? headTemplate : rearTemplate;
    // A null template must not reach InitHeadLight or InitRearLight, because Init would then load
    // a separate set of textures for this lamp.
    if (!tmpl)
      holder->InitWithoutElements(nullptr);
    else if (k < 2)
      holder->InitHeadLight(nullptr, tmpl);
    else
      holder->InitRearLight(nullptr, tmpl);
    car->lightFlares[k] = holder;
    if (car->body) holder->scene->Attach(car->body);
    if (SceneNode* marker = FindMarker(set, kFlareMarkers[k])) {
      holder->scene->position = marker->position;
    } else if (knownType) {
      Vec3 p;
      DefaultLightPosition(&p, type, k / 2, k % 2);
      holder->scene->position = p.Scale(scale);
    }
  }
  // Signals need a known type even when the model has markers; otherwise both signal pointers stay
  // null after the release above.
  if (!signalGlow || !knownType) return;
  car->signalGlow = signalGlow;
  // The material belongs to the glow passed in, so these settings affect everything drawn with it,
  // not just this car.
  if (signalGlow->material) {
    signalGlow->material->SetBlend(4, 1);
    signalGlow->material->opacity = 0.6f;
    signalGlow->material->SetTransparency(2);
  }
  car->signalRight = NewSignalSet(set, signalGlow, type, kLightGroupSignalRight, "SignalRF", "SignalRB", scale);
  car->signalLeft = NewSignalSet(set, signalGlow, type, kLightGroupSignalLeft, "SignalLF", "SignalLB", scale);
}

// Deletes the four holders and both signal sets and nulls their pointers, so a second call does
// nothing. The glow element is left alone, as it came from the caller.
void ReleaseCarLights(Car* car) {
  if (!car) return;
  for (LightFlare*& holder : car->lightFlares) {
    delete holder;
    holder = nullptr;
  }
  delete car->signalRight;
  delete car->signalLeft;
  car->signalRight = car->signalLeft = nullptr;
}

// ---- The shadow ----

CarShadow::CarShadow(TextureList* list) {
  material = new Material;
  // Without a list the texture stays null, and Draw then returns 0.
  texture = list ? list->Load("vk.dat/shadow.tga", kTextureDeviceBit) : nullptr;
  if (!texture || texture->Failed()) return;
  // Argb4444 gives the texture an alpha channel; the colours are black both here and in the
  // vertices that Draw fills.
  texture->Convert(Argb4444);
  material->texture = texture;
  material->SetShadeMode(2);
  material->SetTransparency(2);
  material->SetBlend(4, 5);
  material->r = material->g = material->b = 0;
  material->extra[0] = material->extra[1] = material->extra[2] = 0;
  material->flags |= kMaterialTwoSided;
}

// The texture was loaded through the TextureList and is not deleted here.
CarShadow::~CarShadow() { delete material; }

// Stretches a quad over the four wheel contact points, which are taken in the space of the car's
// parent, hence the parent's world matrix. Returns 0 when something it needs is null.
int CarShadow::Draw(RenderDevice* device, Car* car, int, Camera* camera) {
  if (!texture || !car || !car->parent || !device || !camera) return 0;
  device->SetViewMatrix(&camera->world);
  device->SetPerspective(camera->fieldOfView, 1.0f, camera->near, camera->far);
  device->SetWorldMatrix(&car->parent->world);
  Vec3 f = Vec3(0, 0, 1).Transformed(car->local);
  f.Normalize();
  // A quarter turn of f in the x/z plane: for f = (0, 0, 1) s is (1, 0, 0). A contact at x 6, z 17
  // on wheel 0 then gives a corner at x 11, z 27.
  Vec3 s(f.z, f.y, -f.x);
  f = f.Scale(10.0f);
  s = s.Scale(5.0f);
  // Wheel 3 comes before wheel 2 so that the corners run around the quad; in index order its edges
  // would cross.
  Vec3 corners[4] = {car->wheels[0].contact.Add(f).Add(s), car->wheels[1].contact.Add(f).Subtract(s),
                     car->wheels[3].contact.Subtract(f).Subtract(s), car->wheels[2].contact.Subtract(f).Add(s)};
  const Vec2 uv[4] = {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)};
  RenderDevice* d = device;
  RenderVertex v[4] = {};
  RoadSurface& road = CurrentRoadSurface();
  for (int i = 0; i < 4; ++i) {
    // Each corner takes its own road height, so the shadow tilts with the slope. The lift of 1
    // keeps it from lying in the road's plane and flickering against it.
    corners[i].y = road.HeightAt(corners[i].x, corners[i].z) + 1.0f;
    v[i].position = corners[i];
    v[i].normal = Vec3(0, 1, 0);
    v[i].r = v[i].g = v[i].b = 0;
    v[i].alpha = 1.0f;
    v[i].uv0 = uv[i];
    v[i].uv1 = uv[i];
  }
  d->SetMaterial(material);
  d->DrawPolygon(v, 4);
  return 1;
}
