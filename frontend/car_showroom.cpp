/*
 * Builds, animates and frees the scene behind car selection: cars on a turning platform, a ring of
 * lamps, a floor and light flares. Build loads every car once through LoadMenuCar, which brings
 * models of different scale and axes into one layout. ShowDisplay then hangs one car in the scene
 * and moves the flares to it, and DrawFrame draws it from the angle and light level that the
 * caller keeps up to date. Many objects are shared or hang below others, so Release takes them
 * down in a fixed order.
 */
#include "frontend/car_showroom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>

#include "engine/draw_helpers.h"
#include "engine/glow_sprites.h"
#include "engine/render_device.h"
#include "engine/texture.h"
#include "engine/three_ds_model.h"
#include "frontend/menu_lens_flare.h"
#include "media/image.h"
#include "menu/logo_intro.h"
#include "race/car_assembly.h"
#include "race/race_random.h"

// The row number is the car number used by gShowroomDisplays. A null last column means that the
// car has no second paint.
const ShowroomCarFile kShowroomCarFiles[kShowroomCars] = {
    {"zd.dat/eucars/ferrari.3ds", "zd.dat/eutex/", 0, 0.05679121f, "zd.dat/eutex/fer_blu.jpg"},
    {"zd.dat/eucars/porsche.3ds", "zd.dat/eutex/", 0, 0.05679121f, "zd.dat/eutex/pors_blk.jpg"},
    {"zd.dat/eucars/mercedes.3ds", "zd.dat/eutex/", 0, 0.05679121f, "zd.dat/eutex/merc_slv.jpg"},
    {"vk.dat/car/suv.3ds", "vk.dat/newtex/", 6, 6.0f, nullptr},
    {"vk.dat/car/mini.3ds", "vk.dat/newtex/", 6, 6.0f, nullptr},
    {"zd.dat/eucars/ukpolice.3ds", "zd.dat/eutex/", 0, 0.053383738f, nullptr},
    {"zd.dat/eucars/truck.3ds", "zd.dat/eutex/", 0, 0.04732601f, "zd.dat/eutex/trk_grn.jpg"},
};

namespace {

// Flare positions in the order of kLightNodeNames, two front and two rear. They apply only where
// the model has no marker node of that name.
const Vec3 kLights1[4] = {{2.9f, 0.2f, 11.8f}, {-2.9f, 0.2f, 11.8f}, {3.1f, 1.8f, -12.6f}, {-2.9f, 1.8f, -12.6f}};
const Vec3 kLights2[4] = {{3.3f, 0.3f, 12.3f}, {-3.3f, 0.3f, 12.3f}, {3.5f, 1.1f, -11.7f}, {-3.2f, 1.1f, -11.7f}};
const Vec3 kLights3[4] = {{3.5f, 1.8f, 9.8f}, {-3.5f, 1.8f, 9.8f}, {3.5f, 0.95f, -13}, {-3.2f, 0.95f, -13}};
const Vec3 kLights7[4] = {{5, 2.7f, 13.3f}, {-5, 2.7f, 13.3f}, {4.7f, 1.35f, -14}, {-4.4f, 1.35f, -14}};
const Vec3 kLights8[4] = {{3.4f, 1.8f, 6.4f}, {-3.4f, 1.8f, 6.4f}, {3.4f, 0.95f, -6.5f}, {-3.2f, 0.95f, -6.5f}};

ShowroomDisplay Display(int car, int paint, const Vec3 (&l)[4]) { return {car, paint, {l[0], l[1], l[2], l[3]}}; }

const char* const kLightNodeNames[4] = {"HeadR", "HeadL", "BrakeR", "BrakeL"};
// The order fixes the wheel indices; Build uses wheel 0 to find each car's height.
const char* const kTyreNames[4] = {"TireRF", "TireLF", "TireRB", "TireLB"};
// Found anywhere in a texture's name, in this exact case. The material that carries such a picture
// becomes the one SetPaint repaints.
const char* const kPaintKeywords[] = {"VAN", "BMW", "TT", "HPRELUDE", "TRUCK", "MERCEDES", "PORSCHE", "FERRARI",
                                      "CAVALIER"};

void WriteLine(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

std::string Point(const Vec3& v) {
  char text[96];
  std::snprintf(text, sizeof text, "(%g, %g, %g)", double(v.x), double(v.y), double(v.z));
  return text;
}

// Changes the axes of a model built to another layout: (1, 2, 3) becomes (2, -3, -1).
Vec3 Turned(const Vec3& p) { return Vec3(p.y, -p.z, -p.x); }

// A direction turned by the rotation part of a node's matrix.
Vec3 TurnedByRotation(const Vec3& d, const Matrix4& m) {
  // Vectors are rows here, so each result sums down a column; the translation in row 3 is left out
  // because a direction has no place.
  return Vec3(d.x * m.m[0][0] + d.y * m.m[1][0] + d.z * m.m[2][0], d.x * m.m[0][1] + d.y * m.m[1][1] + d.z * m.m[2][1],
              d.x * m.m[0][2] + d.y * m.m[1][2] + d.z * m.m[2][2]);
}

// Calls f for each material that has a texture, so f may use the texture without a test. The list
// ends with a null and its array is freed here; the materials stay with the mesh.
template <typename F>
void ForEachTexturedMaterial(MeshObject* node, F f) {
  if (!node || !node->mesh) return;
  Material** list = node->mesh->ListMaterials();
  if (!list) return;
  for (Material** m = list; *m; ++m)
    if ((*m)->texture) f(*m);
  delete[] list;
}

bool NameHas(const Texture* t, const char* word) {
  const char* name = t ? t->name.Raw() : nullptr;
  return name && std::strstr(name, word);
}

// Does nothing when the device, its texture manager or the texture is missing, which lets teardown
// run without a device. The texture object itself stays alive.
void ReleaseTexture(RenderDevice* device, Texture* t) {
  if (device && device->textureManager && t) device->textureManager->Release(t);
}

void ReleaseList(RenderDevice* device, ThreeDSModel* model) {
  if (!model || !model->textures) return;
  for (TextureListNode* n = model->textures->head; n; n = n->next) ReleaseTexture(device, n->texture);
}

// The device lets go of the textures first, while the model's list still holds them; then the
// contents go, then the model. The caller's pointer ends as null.
void DeleteModel(RenderDevice* device, ThreeDSModel*& model) {
  if (!model) return;
  ReleaseList(device, model);
  model->DestroyContents();
  delete model;
  model = nullptr;
}

RenderVertex ScreenVertex(float x, float y, float r, float g, float b, float alpha, float u, float v) {
  return MakeTexturedVertex(x, y, 5, r, g, b, alpha, u, v);
}

}  // namespace

// Display d is row d - 1. Displays 1 to 3 and 4 to 6 are the same three cars in their two paints:
// display 6 is row 5, car 2 in its second paint.
const ShowroomDisplay gShowroomDisplays[kShowroomDisplays] = {
    Display(0, 0, kLights1), Display(1, 0, kLights2), Display(2, 0, kLights3), Display(0, 1, kLights1),
    Display(1, 1, kLights2), Display(2, 1, kLights3), Display(3, 0, kLights7), Display(4, 0, kLights8),
    Display(5, 0, kLights2), Display(6, 0, kLights7),
};

// Numbers out of range are pulled to the nearest end, so 0 gives the first display.
const ShowroomDisplay& ShowroomDisplayOf(int display) {
  return gShowroomDisplays[std::clamp(display, 1, kShowroomDisplays) - 1];
}

// The wheels are members of this node, so they are taken out of the tree before they are destroyed
// with it.
MenuCarNode::~MenuCarNode() {
  for (MenuWheelNode& w : wheels) w.Detach();
}

// The model goes while node still exists, because members are destroyed after this body; its tyres
// hang below that node's wheels. The textures must have left the device before, which
// CarShowroom::Release sees to.
MenuCar::~MenuCar() {
  if (model) {
    model->DestroyContents();
    delete model;
    model = nullptr;
  }
}

MeshObject* MenuCar::Body() const { return model ? model->FindMesh("Body") : nullptr; }

// Variant 0 is the car's own picture, 1 the second paint. A variant without a main picture changes
// nothing, so the car keeps the paint it has. The material names decide which part gets which
// picture, and LoadMenuCar gives out the name "tx1".
void MenuCar::SetPaint(int variant) {
  if (variant < 0 || variant > 1 || !paint1[variant]) return;
  ForEachTexturedMaterial(Body(), [&](Material* m) {
    const char* name = m->name.Raw();
    if (!name) return;
    if (!strcasecmp(name, "tx1") && paint1[variant]) m->texture = paint1[variant];
    if (!strcasecmp(name, "tx2") && paint2[variant]) m->texture = paint2[variant];
    if (!strcasecmp(name, "tx3") && paint3[variant]) m->texture = paint3[variant];
  });
}

// Takes the pivot out of the vertices and then clears it: with the pivot at (1, 0, 0), a vertex at
// (3, 0, 0) moves to (2, 0, 0).
void RecentreMeshPivot(MeshObject* node) {
  if (!node) return;
  if (node->mesh)
    for (int v = 0; v < node->mesh->vertexCount; ++v) node->mesh->vertices[v].position.SubtractInPlace(node->pivot);
  node->pivot = Vec3(0, 0, 0);
}

// Scales the helper nodes and then the meshes, centres each mesh, gives every tyre a wheel node of
// its own and marks the paintable materials. It expects a car without a model, since the pointer
// is overwritten. The environment texture is only borrowed by the materials.
int LoadMenuCar(MenuCar* car, Texture* environment, const char* path, const char* folder, int flags, float scale) {
  // A table scale of 6 gives 3.9, the same factor that Build uses for the lamps and the tyre
  // stack.
  const float s = scale * 0.65f;
  WriteLine(std::string("===[ ") + path + " ]========================");
  car->model = new ThreeDSModel(path, folder);
  ThreeDSModel* model = car->model;

  for (ModelList<ThreeDSNode>::Cell* c = model->nodes.head; c; c = c->next) {
    ThreeDSNode* record = c->object;
    if (!record || record->kind != kThreeDSDummy || !record->object) continue;
    SceneNode* node = record->object;
    node->position.ScaleInPlace(s);
    node->pivot.ScaleInPlace(s);
    // The turn comes before the mirroring: (1, 2, 3) becomes (2, -3, -1) and then (-2, -3, 1).
    // Negating both x and z is a half turn about the vertical axis.
    if (flags & kMenuCarTurn) node->position = Turned(node->position);
    if (flags & kMenuCarMirror) node->position = Vec3(-node->position.x, node->position.y, -node->position.z);
  }

  for (int i = 0; i < model->MeshCount(); ++i) {
    MeshObject* m = model->MeshAt(i);
    if (!m || !m->mesh) continue;
    m->mesh->Scale(s);
    m->position.ScaleInPlace(s);
    m->pivot.ScaleInPlace(s);
    RecentreMeshPivot(m);
    // One vertex serves as a probe for how far Centre moves the mesh. A mesh whose first polygon
    // has no vertices is not centred.
    const MeshVertex* first =
        m->mesh->polygonCount > 0 && m->mesh->polygons[0].vertexCount > 0 ? m->mesh->polygons[0].vertices[0] : nullptr;
    if (first) {
      const Vec3 before = first->position;
      m->mesh->Centre();
      // If the probe goes from (5, 0, 0) to (2, 0, 0), the shift is (3, 0, 0). Turned by the
      // node's rotation and added to its position, it keeps the mesh where it was.
      const Vec3 e = TurnedByRotation(before.Subtract(first->position), m->local);
      // The node keeps its place; what follows it and hangs below it moves.
      OffsetNodeTree(m, e);
      m->position.AddInPlace(e);
    }
    if (flags & kMenuCarMirrorVertices)
      for (int v = 0; v < m->mesh->vertexCount; ++v) {
        Vec3& p = m->mesh->vertices[v].position;
        p = Vec3(-p.x, p.y, -p.z);
      }
  }

  MeshObject* body = model->FindMesh("Body");
  if (!body) {
    WriteLine("NO BODY!");
    return 0;
  }
  WriteLine("body loc: " + Point(body->position) + "  body pivot: " + Point(body->pivot));
  // With the body at the origin, adding its position to the wheels below changes nothing.
  body->position = Vec3(0, 0, 0);

  for (int k = 0; k < 4; ++k) {
    MeshObject* tyre = model->FindMesh(kTyreNames[k]);
    if (!tyre) {
      WriteLine("Could not find wheel " + std::to_string(k));
      return 0;
    }
    if (flags & kMenuCarTurn) {
      tyre->position = Turned(tyre->position);
      // The tyre's vertices are turned as well as its place, so that its axle lies along the car's
      // new axes.
      if (tyre->mesh)
        for (int v = 0; v < tyre->mesh->vertexCount; ++v)
          tyre->mesh->vertices[v].position = Turned(tyre->mesh->vertices[v].position);
    }
    if (flags & kMenuCarMirror) tyre->position = Vec3(-tyre->position.x, tyre->position.y, -tyre->position.z);
    WriteLine("orig loc: " + Point(tyre->position) + "  orig pivot: " + Point(tyre->pivot));
    MenuWheelNode& wheel = car->node.wheels[k];
    // The wheel node takes over the tyre's place before the tyre is set to zero beneath it. From
    // then on, moving the wheel node moves the tyre.
    wheel.position = tyre->position.Add(body->position);
    tyre->position = Vec3(0, 0, 0);
    tyre->pivot = Vec3(0, 0, 0);
    tyre->Attach(&wheel);
    wheel.Attach(&car->node);
    wheel.tyre = tyre;
    tyre->Update();
    // The height set here also decides how high the whole car stands, since Build works that out
    // from wheel 0.
    if (flags & kMenuCarLower)
      wheel.position.y = -0.3f;
    else
      wheel.position.y += 0.05f;
    // Welded last, when the vertices have reached their final places.
    if (tyre->mesh) tyre->mesh->Weld(0.001f);
  }

  // Extra rear tyres are optional. They hang straight from the car and get no wheel node.
  for (const char* name : {"TireLB2", "TireRB2"}) {
    MeshObject* twin = model->FindMesh(name);
    if (!twin) continue;
    if (flags & kMenuCarTurn) twin->position = Turned(twin->position);
    if (flags & kMenuCarMirror) twin->position = Vec3(-twin->position.x, twin->position.y, -twin->position.z);
    twin->Attach(&car->node);
    if (twin->mesh) twin->mesh->Weld(0.001f);
  }

  body->position.x = 0;
  body->position.z = 0;
  if (model->root) {
    model->root->Attach(&car->node);
    model->root->position = Vec3(0, (flags & kMenuCarLower) ? -0.5f : 0.0f, 0);
  }

  body->Update();
  ForEachTexturedMaterial(body, [&](Material* m) {
    // The second texture carries the reflection; DrawFrame works out its coordinates for the shown
    // car on every frame.
    m->texture2 = environment;
    m->reserved = 2;
    if (NameHas(m->texture, "BRK") || NameHas(m->texture, "B0_") || NameHas(m->texture, "B1_")) m->SetShadeMode(0);
    for (const char* word : kPaintKeywords)
      if (NameHas(m->texture, word)) {
        // Without this name and the stored picture, SetPaint(0) could not bring the first paint
        // back. If several materials match, all are renamed and the last one's picture is kept.
        m->name.Set("tx1");
        car->paint1[0] = m->texture;
        break;
      }
  });
  if (body->mesh) body->mesh->Weld(0.001f);
  return 0;
}

// The flare and the camera hang in the scene, so the scene goes last.
MenuLightFlare::~MenuLightFlare() {
  delete flare;
  delete camera;
  delete scene;
}

// The flare hangs in a small scene of its own, which Build and ShowDisplay attach to a car so that
// it turns with it; owner is the showroom's scene.
void MenuLightFlare::Init(RenderDevice* device, Scene* owner, bool head) {
  scene = new Scene;
  camera = new Camera;
  camera->Attach(scene);
  camera->SetFar(10000);
  flare = new MenuLensFlare(owner);
  flare->Attach(scene);
  flare->position = Vec3(0, 0, 0);
  if (head)
    flare->CreateElements(gMenuHeadFlareElements, kMenuHeadFlareCount, device);
  else
    flare->CreateElements(gMenuRearFlareElements, kMenuRearFlareCount, device);
}

void MenuLightFlare::InitHeadLight(RenderDevice* device, Scene* owner) { Init(device, owner, true); }

void MenuLightFlare::InitRearLight(RenderDevice* device, Scene* owner) { Init(device, owner, false); }

void MenuLightFlare::Draw(RenderDevice* device, Camera* mainCamera, float intensity, float spread) {
  device->SetFramePhase(1);
  // The holder's camera copies the main one, so both see the flare from the same place and with
  // the same field of view.
  camera->local = mainCamera->local;
  camera->position = mainCamera->position;
  camera->SetFieldOfView(mainCamera->fieldOfView);
  flare->intensity = intensity;
  flare->spread = spread;
  device->SetState(kStateDepth, 0);
  // The holder's scene hangs in the showroom's, so this draw is refused by
  // the scene and the flare is drawn with the showroom in the next frame.
  scene->UpdateTransforms();
  scene->Cull(camera);
  scene->Draw(device, camera);
  device->SetState(kStateDepth, 1);
}

void MenuLightFlare::DrawHeadLight(RenderDevice* device, Camera* mainCamera, float intensity, float spread) {
  Draw(device, mainCamera, intensity, spread);
}

// Rear lights get 0.55 of the given strength, so they stay weaker than the front ones.
void MenuLightFlare::DrawRearLight(RenderDevice* device, Camera* mainCamera, float intensity, float spread) {
  Draw(device, mainCamera, intensity * 0.55f, spread);
}

// There is no device here, so the texture manager is not told. Call Release with the device first;
// this call then finds nothing left to free.
CarShowroom::~CarShowroom() { Release(nullptr); }

// Loads everything for the visit. The checked failures release what was built so far and return
// false, so the caller only has to drop the object.
bool CarShowroom::Build(RenderDevice* device) {
  camera = new Camera;
  camera->SetNear(0);
  camera->SetFar(3000);
  camera->position = Vec3(-7, 2, 0);
  chrome = new Texture("vk.dat/menu/menucar/cars/chrome.jpg", 16, 3);

  for (int i = 0; i < kShowroomCars; ++i) {
    cars[i] = new MenuCar;
    const ShowroomCarFile& f = kShowroomCarFiles[i];
    LoadMenuCar(cars[i], chrome, f.model, f.folder, f.flags, f.scale);
  }

  scene = new Scene;
  // Car 2 is a starting value that gives the camera and the flares something to hang on until
  // ShowDisplay picks the real one.
  cars[2]->node.Attach(scene);
  camera->Attach(scene);
  scene->ambient[0] = scene->ambient[1] = scene->ambient[2] = 0.1f;
  light = new PointLight;
  light->SetIntensity(1);
  light->SetRange(250);
  light->SetInnerRange(150);
  light->Attach(scene);
  light->position = Vec3(-70, 20, -30);
  light->r = 1;
  light->g = 1;
  light->b = 0.9f;
  camera->SetTarget(&cars[2]->node);
  chrome->Upload(device);
  for (MenuCar* car : cars) car->node.position = Vec3(0, 0, 0);
  shownCar = 2;

  platform = new SceneNode;
  platform->Attach(scene);

  tyres = new ThreeDSModel("vk.dat/menu/tires.3ds", "vk.dat/menu/");
  lamp = new ThreeDSModel("vk.dat/menu/light.3ds", "vk.dat/menu/");
  // The lamp model must have a mesh, because every post in the ring is a clone of it.
  if (tyres->loadFailed || lamp->loadFailed || !lamp->MeshAt(0)) {
    Release(device);
    return false;
  }
  {
    Image picture("vk.dat/flare/streetl.tga");
    if (picture.error || !picture.pixels) {
      WriteLine("Could not load vk.dat/flare/streetl.tga");
      Release(device);
      return false;
    }
    streetLight = Texture::TextureFromImage(&picture, "vk.dat/flare/streetl.tga", 16, 1);
  }
  if (!streetLight || streetLight->error) {
    WriteLine("Could not make the street light");
    Release(device);
    return false;
  }

  // The ring of lamps, placed the same on every visit.
  SetRaceRandomFloatState(55.2971f);
  GlowElement prototype;
  GlowElement::Init(&prototype, streetLight);
  // All the glows share this one material, so it is kept here and deleted once, after them.
  glowMaterial_ = prototype.material;
  glowMaterial_->SetBlend(1, 1);
  for (int i = 0; i < 64; ++i) {
    // The random number is drawn before the clone is tested, so a failed clone does not move the
    // lamps after it. A draw of 0 puts a post 18 units from the middle.
    const float r = NextRaceRandomFloat() * 257.0f + 18.0f;
    MeshObject* post = CloneMeshNodeDeep(lamp->MeshAt(0));
    if (!post) continue;
    // The step is a 64th of a full turn: post 16 stands at a quarter turn, at (r, 0, 0).
    const float a = float(i) * 0.09817477f;
    post->position = Vec3(std::sin(a) * r, 0, std::cos(a) * r);
    post->pivot = Vec3(0, 0, 0);
    if (post->mesh) post->mesh->Scale(3.9f);
    post->Update();
    GlowSpriteSet* glow = new GlowSpriteSet(1, prototype);
    glow->elements[0].position = Vec3(0, 3.9f, 0);
    glow->elements[0].sizeFactor = 4.5f;
    // The glow hangs on its post and the post on the platform, so the lights circle as the
    // platform turns.
    glow->Attach(post);
    post->Attach(platform);
    lamps_.push_back(post);
    glows_.push_back(glow);
  }
  streetLight->Upload(device);

  // The tyre stack rides on the platform.
  if (tyres->root) {
    platform->position = tyres->root->position;
    platform->pivot = tyres->root->pivot;
  }
  // The meshes are gathered first, since attaching them to the platform changes the tree they come
  // from.
  std::vector<MeshObject*> stack;
  for (int i = 0; i < tyres->MeshCount(); ++i) stack.push_back(tyres->MeshAt(i));
  for (MeshObject* m : stack) {
    if (!m) continue;
    // A picture car 0 has already gives way to that one; the stack's own
    // pictures stay in its own list (a picture in two lists would be
    // deleted twice), which is uploaded with the others.
    ForEachTexturedMaterial(m, [&](Material* mat) {
      if (cars[0]->model && cars[0]->model->textures)
        if (Texture* listed = cars[0]->model->textures->Find(mat->texture->name.Raw())) mat->texture = listed;
    });
    m->position.ScaleInPlace(3.9f);
    m->pivot = Vec3(0, 0, 0);
    if (m->mesh) {
      m->mesh->Scale(3.9f);
      m->mesh->Weld(0.001f);
    }
    m->Update();
    m->Attach(platform);
  }
  platform->position.ScaleInPlace(3.9f);
  platform->pivot = Vec3(0, 0, 0);
  platform->position.y -= 1.9f;

  // Uploading waits until the tyre stack has taken over car 0's pictures.
  for (MenuCar* car : cars)
    if (car->model && car->model->textures) car->model->textures->UploadAll(device);
  if (lamp->textures) lamp->textures->UploadAll(device);
  if (tyres->textures) tyres->textures->UploadAll(device);

  for (int i = 0; i < 4; ++i) {
    flares[i] = new MenuLightFlare;
    if (i < 2)
      flares[i]->InitHeadLight(device, scene);
    else
      flares[i]->InitRearLight(device, scene);
    flares[i]->scene->Attach(&cars[2]->node);
    // Row 2 of the displays belongs to car 2, to which the flares are attached here.
    flares[i]->scene->position = gShowroomDisplays[2].lights[i];
  }

  stone = new Texture("vk.dat/menu/menucar/misc/stone78.jpg", 16, 1);
  stone->Upload(device);
  floor = new Material;
  floor->texture = stone;
  floor->SetBlend(1, 0);
  floor->SetShadeMode(2);
  floor->extra[0] = floor->extra[1] = floor->extra[2] = 1;
  floor->opacity = 1;
  floor->r = floor->g = floor->b = 1;
  floor->flags |= kMaterialTwoSided;

  for (int i = 0; i < kShowroomCars; ++i) {
    if (!kShowroomCarFiles[i].paint) continue;
    paintTextures_[i] = new Texture(kShowroomCarFiles[i].paint, 16, 3);
    paintTextures_[i]->Upload(device);
    // The car only borrows this picture; paintTextures_ owns it, and Release deletes it after the
    // cars.
    cars[i]->paint1[1] = paintTextures_[i];
  }

  // Each car's front right tyre stands on the floor at y = -2.
  for (MenuCar* car : cars) {
    const MenuWheelNode& wheel = car->node.wheels[0];
    const float radius = wheel.tyre ? wheel.tyre->bounds.radius : 0.0f;
    // With a tyre radius of 0.7 and the wheel at 0.5, the car goes to -1.8. The wheel's centre is
    // then at -1.3 and its lowest point at -2.
    car->node.position.y = radius - wheel.position.y - 2.0f;
  }

  body = cars[2]->Body();
  // Half a radian past a quarter turn, so the first view is slightly from the side.
  angle = 2.0707965f;
  zoom = 1;
  climb = 0;
  lightLevel = 0;
  return true;
}

// Needs a finished Build. Only one car hangs in the scene at a time, so the others are neither
// updated nor drawn. The camera, the body pointer and the flares all have to follow the new car.
void CarShowroom::ShowDisplay(int display) {
  const ShowroomDisplay& d = ShowroomDisplayOf(display);
  shownCar = d.car;
  MenuCar* car = cars[d.car];
  body = car->Body();
  for (MenuCar* c : cars) c->node.Detach();
  car->node.Attach(scene);
  camera->SetTarget(&car->node);
  car->SetPaint(d.paint);
  for (int i = 0; i < 4; ++i) {
    if (!flares[i]) continue;
    flares[i]->scene->Attach(&car->node);
    flares[i]->scene->position = d.lights[i];
    // A marker in the model overrides the position from the table.
    if (car->model)
      if (SceneNode* marker = car->model->FindNodeObject(kLightNodeNames[i])) flares[i]->scene->position = marker->position;
  }
}

// Draws the floor by hand, then the scene, the overlay and the flares. It moves zoom and climb on
// by e but only reads angle and lightLevel, which CarSelectScreen::Frame changes.
void CarShowroom::DrawFrame(RenderDevice* device, float e, int locked, Texture* edge) {
  const float a = angle, l = lightLevel;
  light->SetIntensity(l);
  scene->ambient[0] = scene->ambient[1] = scene->ambient[2] = 0.1f * l;

  static const float kBlack[3] = {0, 0, 0};
  device->SetFramePhase(0);
  device->SetBackgroundColor(kBlack);
  RenderDevice::ClearAll(device);

  const Vec3 carAt = cars[shownCar]->node.position;
  // g swings between 0.02 and 0.42 as the car turns. At its middle, 0.22, the camera starts about
  // 55 units away and ends about 28 away once zoom has run down.
  const float g = 0.2f * std::sin(0.711111f * a) + 0.22f;
  camera->position = Vec3(carAt.x - (g + zoom + 0.82f) * 27.0f, std::max(carAt.y + 12.0f, 24.0f) * (0.3f * g + climb + 0.27f),
                          carAt.z);

  // The approach takes about 4.8 seconds at the e that Frame passes.
  zoom = std::max(0.0f, zoom - 0.0014f * e);
  // The limit is a hundred full turns, about 35 minutes at Frame's speed. From there the climb
  // feeds on itself and grows faster and faster; above 1 it makes the screen darken and leave.
  if (a > 628.31854f) climb += (0.003f * climb + 0.0001f) * e;

  // The floor turns with the platform.
  const Matrix4 turn = Matrix4::EulerRotation(0, a, 0);
  Matrix4 view = camera->local;
  // The floor is not part of the scene, so its matrices, fog and material are set on the device by
  // hand.
  view.SetRow(3, camera->position);
  floor->texture = stone;
  floor->SetBlend(1, 0);
  device->SetWorldMatrix(&turn);
  device->SetViewMatrix(&view);
  device->SetPerspective(camera->fieldOfView, 1.0f, camera->near, camera->far);
  device->SetFog(&scene->fog);
  device->SetMaterial(floor);
  const float xs[4] = {-14, -14, 14, 14}, zs[4] = {-14, 14, 14, -14}, greys[4] = {l, 0.7f * l, 0.3f * l, 0.7f * l};
  const float us[4] = {0, 0, 1, 1}, vs[4] = {0, 1, 1, 0};
  for (int i = 0; i < 4; ++i) {
    RenderVertex& v = floorVertices[i];
    // Clears the fields that are not set below, so no old values reach the device.
    std::memset(&v, 0, sizeof v);
    // The floor lies at -2, the height at which Build puts the tyres.
    v.position = Vec3(xs[i], -2, zs[i]);
    v.normal = Vec3(0, 1, 0);
    v.r = v.g = v.b = greys[i];
    v.alpha = 1;
    v.uv0 = v.uv1 = Vec2(us[i], vs[i]);
  }
  device->DrawPolygon(floorVertices, 4);

  // The floor, the car and the platform get the same matrix and therefore turn as one.
  cars[shownCar]->node.local = turn;
  platform->local = turn;

  scene->UpdateTransforms();
  scene->Cull(camera);
  MenuCar* car = cars[shownCar];
  // The body's normals and reflection coordinates are renewed after the transforms and before the
  // drawing, so the reflection fits this frame's view.
  ComputeVertexNormals(body);
  ComputeChromeUVs(car->node.local, car->node.position, body, camera, 1, 0);
  scene->Draw(device, camera);
  device->SetFramePhase(1);

  // The brightness swings between 0.2 and 1.0 of the light level, in step with the turn.
  DrawCarSelectOverlay(device, edge, locked, std::max(0.0f, (0.4f * std::sin(a + 3.14159265f) + 0.6f) * l), l);

  // Front and rear run half a turn apart. At a quarter turn and full light, both front values are
  // about -0.97 and both rear ones about 0.97 before their own factor.
  flares[0]->DrawHeadLight(device, camera, std::sin(a + 3.3915927f) * l, 1.1f);
  flares[1]->DrawHeadLight(device, camera, std::sin(a + 3.14159265f - 0.25f) * l, 2.1f);
  flares[2]->DrawRearLight(device, camera, std::sin(a - 0.25f) * l, 1.0f);
  flares[3]->DrawRearLight(device, camera, std::sin(a + 0.25f) * l, 0.5f);
  device->SetFramePhase(1);
}

// Can be called on a half-built showroom and more than once, because missing parts are skipped and
// every pointer is cleared.
void CarShowroom::Release(RenderDevice* device) {
  // The flares' scenes hang under a car: they go first.
  for (MenuLightFlare*& f : flares) {
    if (f && f->flare) {
      for (int i = 0; i < f->flare->count; ++i)
        if (f->flare->sprites[i]) ReleaseTexture(device, f->flare->sprites[i]->material->texture);
    }
    delete f;
    f = nullptr;
  }
  // The glows hang on the posts and the posts on the platform, so they go in that order; the
  // shared material follows the last glow.
  for (GlowSpriteSet* g : glows_) delete g;
  glows_.clear();
  for (MeshObject* m : lamps_) delete m;
  lamps_.clear();
  delete glowMaterial_;
  glowMaterial_ = nullptr;
  DeleteModel(device, tyres);
  DeleteModel(device, lamp);
  if (streetLight) {
    ReleaseTexture(device, streetLight);
    delete streetLight;
    streetLight = nullptr;
  }
  for (MenuCar*& car : cars) {
    // The list belongs to the model, so its textures must leave the device before the car deletes
    // the model.
    if (car) ReleaseList(device, car->model);
    delete car;
    car = nullptr;
  }
  // The cars' materials point at these pictures and at the chrome, so both are deleted only after
  // the cars.
  for (Texture*& t : paintTextures_) {
    ReleaseTexture(device, t);
    delete t;
    t = nullptr;
  }
  for (Texture** t : {&chrome, &stone}) {
    ReleaseTexture(device, *t);
    delete *t;
    *t = nullptr;
  }
  delete floor;
  floor = nullptr;
  // The platform, the light and the camera hang in the scene, so they go before it.
  delete platform;
  platform = nullptr;
  delete light;
  light = nullptr;
  delete camera;
  camera = nullptr;
  delete scene;
  scene = nullptr;
  // This pointed into a car that is now gone.
  body = nullptr;
}

// Draws in screen coordinates on top of the scene, with the transform switched off at the start
// and back on at the end. The two materials are static, so they are built once, but their settings
// are written again on every call.
void DrawCarSelectOverlay(RenderDevice* device, Texture* edge, int hideWedge, float b, float f) {
  device->SetState(kStateTransform, 0);
  static Material wedge, edgeMaterial;
  wedge.SetBlend(4, 1);
  wedge.opacity = 0.5f;
  wedge.texture = wedge.texture2 = nullptr;
  wedge.SetShadeMode(2);
  wedge.SetTransparency(1);
  wedge.r = 0;
  wedge.g = 0.1f;
  wedge.b = 0.3f;
  wedge.extra[0] = wedge.extra[1] = wedge.extra[2] = 1;
  wedge.flags |= kMaterialTwoSided;
  edgeMaterial.SetBlend(1, 0);
  edgeMaterial.texture = edge;
  edgeMaterial.texture2 = nullptr;
  edgeMaterial.SetShadeMode(2);
  edgeMaterial.r = edgeMaterial.g = edgeMaterial.b = 1;
  edgeMaterial.opacity = 1;
  edgeMaterial.extra[0] = edgeMaterial.extra[1] = edgeMaterial.extra[2] = 0.5f;
  edgeMaterial.flags |= kMaterialTwoSided;

  RenderVertex v[4];
  // The dark wedge lies behind the right-aligned data sheet. A locked car shows no sheet, so it
  // gets no wedge.
  if (!hideWedge) {
    const float c[3] = {0.05f * f, 0.125f * f, 0.25f * f};
    v[0] = ScreenVertex(330, 344, c[0], c[1], c[2], 0.5f, 0, 0);
    v[1] = ScreenVertex(640, 344, 0, 0, 0, 0, 0, 0);
    v[2] = ScreenVertex(640, 480, c[0], c[1], c[2], 0.5f, 0, 0);
    // The first corner is repeated, because a triangle is passed here as a polygon of four
    // vertices.
    v[3] = v[0];
    device->SetMaterial(&wedge);
    device->DrawPolygon(v, 4);
    device->SetFramePhase(1);
  }
  const float w = b, grey = 0.3f * b;
  // Two triangles cut off the lower left and upper right corners of the picture. Their bright and
  // dim ends are swapped, so the light seems to run across the screen.
  v[0] = ScreenVertex(0, 240, w, w, w, 1, 1, 0);
  v[1] = ScreenVertex(240, 480, grey, grey, grey, 1, 1, 2);
  v[2] = ScreenVertex(0, 480, 0, 0, 0, 1, 0, 1);
  v[3] = v[0];
  device->SetMaterial(&edgeMaterial);
  device->DrawPolygon(v, 4);
  v[0] = ScreenVertex(640, 240, grey, grey, grey, 1, 1, 0);
  v[1] = ScreenVertex(400, 0, w, w, w, 1, 1, 2);
  v[2] = ScreenVertex(640, 0, 0, 0, 0, 1, 0, 1);
  v[3] = v[0];
  device->DrawPolygon(v, 4);
  device->SetFramePhase(1);
  device->SetState(kStateTransform, 1);
}
