/*
 * Loads a sky dome with a drifting cloud layer and an optional moon, and draws it around the
 * viewer. Load puts the sky and cloud textures on the dome's materials and keeps an untouched copy
 * of the mesh in base. Each Draw works out the texture drift from base, then renders the model's
 * root through a camera of its own. After a failed Load model is null, and Upload and Draw do
 * nothing. Release frees all of it and runs at the start of Load and on destruction.
 */
#include "race/sky_dome.h"

#include <cmath>

#include "engine/camera.h"
#include "engine/glow_sprites.h"
#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/render_device.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/three_ds_model.h"
#include "race/race_resources.h"

namespace {

// Takes texture out of list (without deleting it), so the model's own
// clean-up never sees it again.
void UnlinkTexture(TextureList* list, const Texture* texture) {
  if (!list) return;
  for (TextureListNode* n = list->head; n; n = n->next) {
    if (n->texture != texture) continue;
    (n->prev ? n->prev->next : list->head) = n->next;
    (n->next ? n->next->prev : list->tail) = n->prev;
    delete n;
    --list->count;
    return;
  }
}

void ReleaseFromDevice(RenderDevice* device, Texture* texture) {
  if (device && device->textureManager && texture) device->textureManager->Release(texture);
}

}  // namespace

SkyDome::~SkyDome() { Release(); }

MeshObject* SkyDome::DomeMesh() const { return model ? model->MeshAt(0) : nullptr; }

void SkyDome::Load(const char* skyPath, const char* cloudPath, const char* moonPath, const Vec3& moonDirection) {
  Release();
  model = new ThreeDSModel("vk.dat/sky/sky.3ds", "vk.dat/sky/");
  MeshObject* dome = model->MeshAt(0);
  if (model->loadFailed || !model->root || !dome || !dome->mesh) {
    model->DestroyContents();
    delete model;
    model = nullptr;
    return;
  }
  root = model->root;
  dome->position.y += 1.3f;
  MeshData* mesh = dome->mesh;
  if (mesh->polygonCount > 0 && mesh->polygons[0].material && mesh->polygons[0].material->texture) {
    Texture* loaded = mesh->polygons[0].material->texture;
    // The model's own texture is replaced below. It must leave the model's list and every material
    // before it is deleted, or the model would be left pointing at freed memory.
    UnlinkTexture(model->textures, loaded);
    for (auto* c = model->materials.head; c; c = c->next) {
      if (c->object->texture == loaded) c->object->texture = nullptr;
      if (c->object->texture2 == loaded) c->object->texture2 = nullptr;
    }
    delete loaded;
  }

  sky = gRaceTextureFiles.Make(skyPath, Indexed8, kTextureDeviceBit);
  cloud = gRaceTextureFiles.Make(cloudPath, Indexed8, kTextureDeviceBit);
  if (moonPath) {
    moon = gRaceTextureFiles.Make(moonPath, Indexed8, kTextureDeviceBit);
    GlowElement element;
    GlowElement::Init(&element, moon);
    moonMaterial_ = element.material;
    moonMaterial_->SetBlend(1, 1);
    moonGlow_ = new GlowSpriteSet(1, element);
    // The moon hangs under the dome's root and is drawn with it. A direction of (0, 0, 1) puts it
    // at (0, 180, 400).
    moonGlow_->elements[0].position = moonDirection.Scale(400.0f).Add(Vec3(0, 180.0f, 0));
    moonGlow_->elements[0].sizeFactor = 48.0f;
    moonGlow_->Attach(root);
  }

  // The list ends with a null pointer, and the array, though not the materials, is freed here.
  if (Material** materials = mesh->ListMaterials()) {
    for (Material** m = materials; *m; ++m) {
      (*m)->texture = sky;
      (*m)->SetShadeMode(1);
      (*m)->texture2 = cloud;
      (*m)->reserved = 2;
      // Seen from inside whichever way the model winds its faces.
      (*m)->flags |= kMaterialTwoSided;
    }
    delete[] materials;
  }
  for (int f = 0; f < mesh->polygonCount; ++f) {
    MeshPolygon& p = mesh->polygons[f];
    // The second set starts as a copy of the first and then stays still, while Draw moves only
    // uv0.
    for (int j = 0; j < p.vertexCount; ++j) p.uv1[j] = p.uv0[j];
  }
  mesh->Weld(0.01f);
  // Copied after welding and after the uv copy, so polygons and corners match the dome's one to
  // one. Draw adds the drift to these coordinates, so it does not build up from frame to frame.
  base = new MeshData;
  base->CopyFrom(*mesh);

  // The dome has no light of its own: the scene's ambient alone lights it.
  camera = new Camera;
  camera->Attach(root);
  camera->SetNear(0.0001f);
  camera->SetFar(1000.0f);
}

void SkyDome::Upload(RenderDevice* device) {
  if (!model || !device) return;
  for (Texture* t : {sky, cloud, moon})
    if (t) t->Upload(device);
}

int SkyDome::Draw(RenderDevice* device, Camera* viewer, float phase, int day) {
  MeshObject* dome = DomeMesh();
  if (!model || !device || !viewer || !dome || !dome->mesh || !base || !camera) return 0;
  MeshData* mesh = dome->mesh;
  // The clouds drift most high on the dome, not at all at its rim.
  if (base->polygonCount == mesh->polygonCount) {
    // Corners share the welded vertices: each vertex's drift is worked out
    // once a frame.
    const int n = mesh->vertexCount > 0 ? mesh->vertexCount : 0;
    // Cleared each frame because phase changes the drift of every vertex.
    driftDone_.assign(size_t(n), 0);
    drift_.resize(size_t(n));
    auto drift = [&](const MeshVertex* vertex) {
      const long i = vertex - mesh->vertices;
      // A vertex outside the mesh's own array has no place in the cache and is worked out each
      // time.
      const bool own = i >= 0 && i < n;
      if (own && driftDone_[size_t(i)]) return drift_[size_t(i)];
      const Vec3& v = vertex->position;
      // Zero at height 0.27 and growing upwards: at 10.27 e is about 0.65, so a coordinate moves
      // by at most about 0.13.
      const float e = (v.y - 0.27f) * 0.06518905f;
      const float du = (std::sin(0.1f * v.x + 0.02625f * phase) + 1.0f) * 0.1f * e;
      const float dv = (std::cos(0.1f * v.z + 0.025519f * phase) + 1.0f) * 0.1f * e;
      if (own) {
        drift_[size_t(i)] = Vec2(du, dv);
        driftDone_[size_t(i)] = 1;
      }
      return Vec2(du, dv);
    };
    for (int f = 0; f < mesh->polygonCount; ++f) {
      MeshPolygon& p = mesh->polygons[f];
      const MeshPolygon& b = base->polygons[f];
      if (b.vertexCount != p.vertexCount) continue;
      for (int j = 0; j < p.vertexCount; ++j) {
        const Vec2 d = drift(p.vertices[j]);
        p.uv0[j] = Vec2(b.uv0[j].x + d.x, b.uv0[j].y + d.y);
      }
    }
  }
  camera->local = viewer->local;
  // The camera takes the viewer's turn and field of view but not the place, so the sky never comes
  // nearer as the player drives.
  camera->position = Vec3(0, 0, 0);
  camera->SetFieldOfView(viewer->fieldOfView);
  const float a = day ? 1.0f : 0.5f;
  root->ambient[0] = root->ambient[1] = root->ambient[2] = a;
  // Depth is off while the dome is drawn, so it cannot hide the race scene, and must be switched
  // on again afterwards.
  device->SetState(kStateDepth, 0);
  // Culling and drawing use the world matrices, so the transforms are brought up to date first.
  root->UpdateTransforms();
  root->Cull(camera);
  root->Draw(device, camera);
  device->SetFramePhase(1);
  device->SetState(kStateDepth, 1);
  return 1;
}

void SkyDome::Release(RenderDevice* device) {
  // The device lets go of the textures while they still exist; they are deleted further down.
  for (Texture* t : {sky, cloud, moon}) ReleaseFromDevice(device, t);
  // The camera and the moon's glow hang under the model's root, so they go before the model. The
  // moon's material follows the glow that uses it.
  delete camera;
  camera = nullptr;
  delete moonGlow_;
  moonGlow_ = nullptr;
  delete moonMaterial_;
  moonMaterial_ = nullptr;
  if (model) {
    model->DestroyContents();
    delete model;
    model = nullptr;
  }
  root = nullptr;
  delete sky;
  delete cloud;
  delete moon;
  // Everything is set to null, so a second Release finds nothing to free.
  sky = cloud = moon = nullptr;
  delete base;
  base = nullptr;
}
