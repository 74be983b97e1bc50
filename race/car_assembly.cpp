/*
 * Turns loaded models into cars in two stages. BuildCarModelSet resizes and turns one model's
 * meshes in place and records its body, tyres and lower-detail parts in a set; BuildRaceCar then
 * makes each car from that set, with tyres that share the set's meshes and a body copied deeply so
 * it can be painted on its own. PrepareLodModel resizes the lower-detail models. Both preparations
 * work in place, so a model must go through only once or it is scaled twice. Painting runs on
 * material names: the assembly writes "tx1" and SetPaint looks for it. ReleaseRaceCarParts frees
 * what was made for one car.
 */
#include "race/car_assembly.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>

#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/texture.h"
#include "engine/three_ds_model.h"
#include "race/car.h"
#include "race/car_collision.h"

namespace {

void WriteLine(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

// Indexed like Car::wheels: right front, left front, right rear, left rear. BuildRaceCar hands
// tyre i to wheel i, so a changed order would swap wheels.
const char* const kMainTyreNames[4] = {"TireRF", "TireLF", "TireRB", "TireLB"};
const char* const kLodTyreNames[4] = {"Tire2R", "Tire2L", "TireRB", "TireLB"};
const char* const kBareLodTyreNames[4] = {"Tire1L", "Tire2L", "Tire1R", "Tire2R"};

struct PaintKeyword {
  const char* word;
  const char* secondPaint;
};
// Words are matched anywhere in a texture name, case included, and the loops do not stop at the
// first hit. In BuildRaceCar the last matching row therefore decides the second paint, so the row
// order matters.
const PaintKeyword kPaintKeywords[] = {
    {"VAN", "zd.dat/eutex/van_yel.jpg"},       {"BMW", "zd.dat/eutex/bmw_blu.jpg"},
    {"TT", "zd.dat/eutex/tt_blu.jpg"},         {"HPRELUDE", "zd.dat/eutex/hprelude2.jpg"},
    {"TRUCK", "zd.dat/eutex/trk_grn.jpg"},     {"MERCEDES", "zd.dat/eutex/merc_slv.jpg"},
    {"PORSCHE", "zd.dat/eutex/pors_blk.jpg"},  {"FERRARI", "zd.dat/eutex/fer_blu.jpg"},
    {"CAVALIER", "zd.dat/eutex/cav_org.jpg"},
};

// Words of texture names that are never repainted (16-byte words).
const char kUnpaintedWords[2][16] = {"UNDER", "SPOILER"};
const char* const kBrakeLightWords[3] = {"BRK", "B0_", "B1_"};

bool Contains(const char* text, const char* word) { return text && word && std::strstr(text, word) != nullptr; }

const char* TextureName(const Material* m) { return m && m->texture ? m->texture->name.Raw() : nullptr; }

// The model scale at which the models were made in the game's own size:
// such models are used as they stand, not re-centred.
bool IsUncentredScale(float scale) { return std::fabs(scale - 2.3775f) <= 1e-4f; }

// The vertex must lie inside the mesh's own array, else null comes back. Callers use this corner
// as a marker: its place before and after a change shows how far the mesh moved.
const MeshVertex* FirstVertex(const MeshData* mesh) {
  if (!mesh || mesh->polygonCount <= 0 || !mesh->polygons || mesh->polygons[0].vertexCount <= 0) return nullptr;
  const MeshVertex* v = mesh->polygons[0].vertices[0];
  if (!v || v < mesh->vertices || v >= mesh->vertices + mesh->vertexCount) return nullptr;
  return v;
}

// Negating x and z together is a half-turn about y, not a reflection, so the winding of the
// polygons is kept. The normals are left to RefreshMeshes.
void MirrorVertices(MeshData* mesh) {
  for (int i = 0; i < mesh->vertexCount; ++i) {
    Vec3& p = mesh->vertices[i].position;
    p.x = -p.x;
    p.z = -p.z;
  }
}

Vec3 TurnTyreAxes(const Vec3& p) { return Vec3(p.y, -p.z, -p.x); }

// Axis flags bits 0 and 1 on a tyre's position, and bit 0 on its vertices
// when asked.
void ApplyTyreFlags(MeshObject* tyre, int flags, bool vertices) {
  if (flags & kCarAxisTurnTyres) {
    tyre->position = TurnTyreAxes(tyre->position);
    if (vertices && tyre->mesh)
      for (int i = 0; i < tyre->mesh->vertexCount; ++i)
        tyre->mesh->vertices[i].position = TurnTyreAxes(tyre->mesh->vertices[i].position);
  }
  // The turn comes before the mirror, and swapping them gives another result: with both flags (1,
  // 2, 3) becomes (2, -3, -1) and then (-2, -3, 1).
  if (flags & kCarAxisMirrorTyres) {
    tyre->position.x = -tyre->position.x;
    tyre->position.z = -tyre->position.z;
  }
}

void ScaleMesh(MeshObject* m, float k) {
  if (m->mesh) m->mesh->Scale(k);
  m->position.ScaleInPlace(k);
  m->pivot.ScaleInPlace(k);
}

void RefreshMeshes(ThreeDSModel* model) {
  for (int i = 0; i < model->MeshCount(); ++i) {
    MeshObject* m = model->MeshAt(i);
    if (!m) continue;
    if (m->mesh) m->mesh->ComputeNormals();
    m->Update();
  }
}

// Every distinct textured material of a mesh, through f.
template <typename F>
void ForEachTexturedMaterial(MeshObject* node, F f) {
  if (!node || !node->mesh) return;
  Material** list = node->mesh->ListMaterials();
  for (Material** m = list; m && *m; ++m)
    if ((*m)->texture) f(*m);
  delete[] list;
}

void NameByPaintKeywords(MeshObject* node) {
  ForEachTexturedMaterial(node, [](Material* m) {
    for (const PaintKeyword& k : kPaintKeywords)
      if (Contains(TextureName(m), k.word)) m->name.Set("tx1");
  });
}

CarLightFitter gCarLightFitter = nullptr;

}  // namespace

CarModelSet::~CarModelSet() {
  for (LodEntry* e : lodEntries) delete e;
}

// The loop follows next, so the node's later siblings and their subtrees shift too, along with its
// own children.
void OffsetNodeTree(SceneNode* node, const Vec3& offset) {
  for (SceneNode* n = node; n; n = n->next) {
    n->position.SubtractInPlace(offset);
    if (n->firstChild) OffsetNodeTree(n->firstChild, offset);
  }
}

// Returns 0 on failure as on success, so a caller has to look at the set's pointers. A missing
// main tyre ends the work at that point: later tyres, twin tyres, light markers, chrome and
// normals are then left undone.
int BuildCarModelSet(CarModelSet* set, ThreeDSModel* model, ThreeDSModel* lod1, ThreeDSModel* lod2, Texture* chrome,
                     int axisFlags, float scale) {
  if (!set || !model) {
    WriteLine("No body!");
    return 0;
  }
  // 1. The scale, and where the body's first corner lay.
  set->scale = scale;
  const float k = 6.0f * scale;
  MeshObject* body = model->FindMesh("Body");
  // Takes the body's first corner, scaled here because the mesh itself is not yet. With
  // recentring, step 3 subtracts the corner's new place, and step 6 adds the difference to the
  // light markers.
  Vec3 p(0, 0, 0);
  if (body)
    if (const MeshVertex* f = FirstVertex(body->mesh)) p = TurnedByRotation(f->position.Scale(k), body->local);

  // 2. Every mesh to the game's size, centred on its box.
  const bool recentre = !IsUncentredScale(scale);
  for (int i = 0; i < model->MeshCount(); ++i) {
    MeshObject* m = model->MeshAt(i);
    if (!m || !m->mesh) continue;
    ScaleMesh(m, k);
    if (recentre) {
      for (int v = 0; v < m->mesh->vertexCount; ++v) m->mesh->vertices[v].position.SubtractInPlace(m->pivot);
      m->pivot = Vec3(0, 0, 0);
      if (const MeshVertex* f = FirstVertex(m->mesh)) {
        // A copy, since f points into the vertices that Centre() moves.
        const Vec3 before = f->position;
        m->mesh->Centre();
        const Vec3 d = TurnedByRotation(before.Subtract(f->position), m->local);
        OffsetNodeTree(m, d);
        // OffsetNodeTree has taken d from m itself as well; adding it back leaves m where it was
        // while its children keep the shift.
        m->position.AddInPlace(d);
      }
    }
    if (axisFlags & kCarAxisMirrorVertices) MirrorVertices(m->mesh);
  }

  // 3. The bodies.
  if (!body) {
    WriteLine("No body!");
    return 0;
  }
  body->Update();
  set->body = body;
  set->lodBody1 = lod1 ? lod1->FindMesh("LodBody") : nullptr;
  set->lodBody2 = lod2 ? lod2->FindMesh("LodBody") : nullptr;
  if (recentre)
    if (const MeshVertex* f = FirstVertex(body->mesh)) p = p.Subtract(TurnedByRotation(f->position, body->local));

  // 4. The tyres, each with its lower-detail meshes.
  ThreeDSModel* lods[2] = {lod1, lod2};
  const float lodDistance[2] = {550.0f, 900.0f};
  for (int i = 0; i < 4; ++i) {
    MeshObject* tyre = model->FindMesh(kMainTyreNames[i]);
    if (!tyre) {
      WriteLine("Could not find wheel " + std::to_string(i));
      return 0;
    }
    for (int j = 0; j < 2; ++j) {
      if (!lods[j]) continue;
      MeshObject* lodTyre = lods[j]->FindMesh(kLodTyreNames[i]);
      if (!lodTyre) lodTyre = lods[j]->FindMesh(kMainTyreNames[i]);
      if (!lodTyre || !lodTyre->mesh || !tyre->lods) continue;
      lodTyre->local = tyre->local;
      // The set keeps an entry only if Insert accepts it, and its destructor frees those; a
      // refused one is deleted at once.
      LodEntry* entry = new LodEntry(lodTyre->mesh, lodDistance[j]);
      if (tyre->lods->Insert(entry))
        set->lodEntries.push_back(entry);
      else
        delete entry;
    }
    set->tyres[i] = tyre;
    ApplyTyreFlags(tyre, axisFlags, true);
    if (tyre->mesh) tyre->mesh->Weld(0.001f);
    tyre->Update();
  }

  // 5. Twin rear tyres ride on the body.
  for (const char* name : {"TireLB2", "TireRB2"}) {
    MeshObject* twin = model->FindMesh(name);
    if (!twin) continue;
    ApplyTyreFlags(twin, axisFlags, false);
    twin->Attach(body);
    if (twin->mesh) twin->mesh->Weld(0.001f);
    twin->Update();
  }

  // 6. The light markers.
  for (ModelList<ThreeDSNode>::Cell* c = model->nodes.head; c; c = c->next) {
    ThreeDSNode* record = c->object;
    if (!record || record->kind != kThreeDSDummy || !record->object) continue;
    SceneNode* marker = record->object;
    marker->position.ScaleInPlace(k);
    marker->pivot.ScaleInPlace(k);
    if (axisFlags & kCarAxisTurnTyres) marker->position = TurnTyreAxes(marker->position);
    if (axisFlags & kCarAxisMirrorTyres) {
      marker->position.x = -marker->position.x;
      marker->position.z = -marker->position.z;
    }
    if (recentre) marker->position.AddInPlace(p);
  }

  // 7. The body, welded, with its chrome reflection.
  if (body->mesh) body->mesh->Weld(0.001f);
  if (chrome)
    ForEachTexturedMaterial(body, [chrome](Material* m) {
      m->texture2 = chrome;
      m->reserved = 2;
      // This changes the texture itself, so mipmaps go off for other materials that share it as
      // well.
      m->texture->flags &= ~kTextureMipmaps;
    });

  // 8.
  RefreshMeshes(model);
  return 0;
}

int PrepareLodModel(ThreeDSModel* model, int axisFlags, float scale) {
  if (!model) return 0;
  const float k = 6.0f * scale;
  for (int i = 0; i < model->MeshCount(); ++i) {
    MeshObject* m = model->MeshAt(i);
    if (!m) continue;
    ScaleMesh(m, k);
    if ((axisFlags & kCarAxisMirrorVertices) && m->mesh) MirrorVertices(m->mesh);
  }
  // A model with a LodBody is searched by the lower-detail tyre names, with the main names as a
  // fallback; one without it is searched by the other four names, with no fallback.
  const bool withBody = model->FindMesh("LodBody") != nullptr;
  for (int i = 0; i < 4; ++i) {
    MeshObject* tyre = model->FindMesh(withBody ? kLodTyreNames[i] : kBareLodTyreNames[i]);
    if (!tyre && withBody) tyre = model->FindMesh(kMainTyreNames[i]);
    if (!tyre) {
      WriteLine("Could not find wheel " + std::to_string(i));
      return 0;
    }
    ApplyTyreFlags(tyre, axisFlags, true);
    if (tyre->mesh) tyre->mesh->Weld(0.001f);
  }
  RefreshMeshes(model);
  return 0;
}

// The clone has a placement of its own but shares the mesh, so a change to the vertices through
// one clone shows on the others.
MeshObject* CloneMeshNode(MeshObject* node) {
  if (!node) return nullptr;
  MeshObject* c = new (std::nothrow) MeshObject;
  if (!c) return nullptr;
  c->ShareFrom(node);
  c->name.CopyFrom(node->name);
  c->flags = node->flags;
  c->position = node->position;
  c->pivot = node->pivot;
  c->local = node->local;
  return c;
}

MeshObject* CloneMeshNodeDeep(MeshObject* node) {
  if (!node) return nullptr;
  MeshObject* c = new (std::nothrow) MeshObject;
  if (!c) return nullptr;
  if (node->mesh && c->mesh) c->mesh->CopyFrom(*node->mesh);
  c->name.CopyFrom(node->name);
  c->flags = node->flags;
  c->position = node->position;
  c->pivot = node->pivot;
  c->local = node->local;
  c->Update();
  return c;
}

int IsPaintableMaterial(const Material* m) {
  const char* name = TextureName(m);
  if (!name) return 0;
  for (const char* word : kUnpaintedWords)
    if (Contains(name, word)) return 0;
  return 1;
}

MeshObject* CloneMeshNodeRepainted(MeshObject* node, TextureList* list, const char* paintFile,
                                   std::vector<Material*>* ownMaterials) {
  MeshObject* c = CloneMeshNodeDeep(node);
  if (!c) return nullptr;

  Texture* paint = nullptr;
  if (paintFile) {
    // The list is searched first, so a picture already loaded is used again by later cars instead
    // of being read each time.
    paint = list ? list->Find(paintFile) : nullptr;
    if (!paint && list) {
      // A paint picture that cannot be read leaves the model's own colours on
      // the car instead of stopping the game.
      Image picture;
      if (picture.Load(paintFile) && !picture.Failed() && picture.pixels)
        paint = list->Add(Texture::TextureFromImage(&picture, paintFile, 0, kTextureDeviceBit | kTextureMipmaps));
    }
    if (paint && !paint->Failed() && paint->pixels) {
      paint->Convert(Rgb565);
    } else {
      WriteLine("cloning failed");
      paint = nullptr;
    }
  }

  Material** materials = c->mesh ? c->mesh->ListMaterials() : nullptr;
  for (Material** m = materials; m && *m; ++m) {
    if (!IsPaintableMaterial(*m)) continue;
    // Each paintable material is copied and the polygons that used it are pointed at the copy, so
    // a new texture reaches this clone alone. The copying happens without a paint file too, since
    // SetPaint and the brake light step later change the car's materials. The copies go to
    // ownMaterials, from which ReleaseRaceCarParts frees them.
    Material* copy = new Material;
    copy->CopyFrom(**m);
    for (int f = 0; f < c->mesh->polygonCount; ++f)
      if (c->mesh->polygons[f].material == *m) c->mesh->polygons[f].material = copy;
    if (paint && copy->texture) copy->texture = paint;
    if (ownMaterials) ownMaterials->push_back(copy);
  }
  delete[] materials;
  return c;
}

void SetCarLightFitter(CarLightFitter fitter) { gCarLightFitter = fitter; }

// Tyres must go on before the body, because AttachBody averages the wheel contacts. A null set or
// a missing part is reported and skipped, so the car may come out without a body; the result is 0
// either way.
int BuildRaceCar(TextureList* list, Car* car, CarModelSet* set, LightFlare* headTemplate, LightFlare* rearTemplate,
                 GlowElement* signalGlow, int type, const char* paintFile) {
  if (!car) {
    WriteLine("no car");
    return 0;
  }
  // 1. The tyres, sharing the set's tyre meshes.
  for (int i = 0; i < 4; ++i) {
    MeshObject* tyre = set ? set->tyres[i] : nullptr;
    if (!tyre) WriteLine("No tyre " + std::to_string(i));
    if (MeshObject* clone = CloneMeshNode(tyre)) car->wheels[i].AttachTyre(clone);
    car->wheels[i].Attach(car);
  }

  // 2. The body, with paintable materials of its own.
  MeshObject* source = set ? set->body : nullptr;
  if (!source) WriteLine("No carbody!");
  car->AttachBody(CloneMeshNodeRepainted(source, list, paintFile, &car->ownMaterials));

  // 3. The collision rectangle of the type.
  const float halfWidth = type == 6 ? 32.0f : type == 10 ? 24.0f : 20.0f;
  // The same sizes as in the vehicle-type table: type 6 is 32 by 80, type 10 is 24 by 60 and the
  // rest are 20 by 44.
  const float halfLength = type == 6 ? 80.0f : type == 10 ? 60.0f : 44.0f;
  if (car->collisionRect) car->collisionRect->SetHalfSize(halfWidth, halfLength);

  // 4. The lower-detail bodies, drawn from 450 and 750 on.
  MeshObject* lodSources[2] = {set ? set->lodBody1 : nullptr, set ? set->lodBody2 : nullptr};
  const float lodDistance[2] = {450.0f, 750.0f};
  for (int j = 0; j < 2; ++j) {
    car->lodBodies[j] = CloneMeshNodeRepainted(lodSources[j], list, paintFile, &car->ownMaterials);
    if (!car->lodBodies[j] || !car->body || !car->body->lods) continue;
    LodEntry* entry = new LodEntry(car->lodBodies[j]->mesh, lodDistance[j]);
    if (car->body->lods->Insert(entry))
      car->ownLodEntries.push_back(entry);
    else
      delete entry;
  }

  // 5. The lights.
  if (gCarLightFitter) gCarLightFitter(car, set, headTemplate, rearTemplate, signalGlow, type);

  // 6. Paint and 7. the brake light.
  if (!car->body) {
    WriteLine("no mesh");
  } else if (!car->body->mesh) {
    WriteLine("no model");
  } else {
    Material** materials = car->body->mesh->ListMaterials();
    if (!materials) WriteLine("no matlist");
    for (Material** m = materials; m && *m; ++m) {
      if (!(*m)->texture) continue;
      for (const PaintKeyword& k : kPaintKeywords) {
        if (!Contains(TextureName(*m), k.word)) continue;
        (*m)->name.Set("tx1");
        // Variant 0 is the texture the body already has and variant 1 the second paint from the
        // table. Without a list slot 1 is null, and SetPaint then ignores variant 1.
        car->paintTextures[0] = (*m)->texture;
        car->paintTextures[1] = list ? list->Load(k.secondPaint, kTextureDeviceBit) : nullptr;
      }
    }
    car->brakeLightMaterial = nullptr;
    for (Material** m = materials; m && *m; ++m) {
      if (!(*m)->texture) continue;
      bool brake = false;
      for (const char* word : kBrakeLightWords) brake = brake || Contains(TextureName(*m), word);
      if (!brake) continue;
      // With several matches the last material is kept. The lines below take off the chrome that
      // BuildCarModelSet may have given it.
      car->brakeLightMaterial = *m;
      (*m)->SetShadeMode(0);
      (*m)->texture2 = nullptr;
      (*m)->flags &= ~kMaterialSecondMap;
    }
    delete[] materials;
  }

  // 8. The lower-detail bodies take the paint names too.
  for (MeshObject* lod : car->lodBodies) NameByPaintKeywords(lod);
  return 0;
}

// Each name has a block of six slots: variant 2 picks slot 2 for "tx1", slot 8 for "tx2" and slot
// 14 for "tx3". An empty "tx1" slot refuses the whole change, even if the other two are filled.
void Car::SetPaint(int variant) {
  if (variant < 0 || variant > 5 || !paintTextures[variant]) return;
  for (MeshObject* node : {body, lodBodies[0], lodBodies[1]}) {
    ForEachTexturedMaterial(node, [this, variant](Material* m) {
      const char* name = m->name.Raw();
      if (!name) return;
      Texture* t = nullptr;
      if (strcasecmp(name, "tx1") == 0)
        t = paintTextures[variant];
      else if (strcasecmp(name, "tx2") == 0)
        t = paintTextures[6 + variant];
      else if (strcasecmp(name, "tx3") == 0)
        t = paintTextures[12 + variant];
      if (t) m->texture = t;
    });
  }
}

// Pointers and lists are cleared as their objects go, so a second call finds nothing to free.
void ReleaseRaceCarParts(Car* car) {
  if (!car) return;
  for (Wheel& w : car->wheels) {
    delete w.tyre;
    delete w.pristineTyre;
    w.tyre = w.pristineTyre = nullptr;
  }
  // The entries go before the lower-detail bodies whose meshes they were made with.
  for (LodEntry* e : car->ownLodEntries) delete e;
  car->ownLodEntries.clear();
  for (MeshObject*& m : car->lodBodies) {
    delete m;
    m = nullptr;
  }
  for (MeshObject*& m : car->pristineLodBodies) {
    delete m;
    m = nullptr;
  }
  delete car->body;
  delete car->pristineBody;
  car->body = car->pristineBody = nullptr;
  // Freed after the meshes whose polygons point at these materials.
  for (Material* m : car->ownMaterials) delete m;
  car->ownMaterials.clear();
  delete car->damageMaterial;
  car->damageMaterial = nullptr;
  // Only cleared, not deleted: it points at one of the body's materials, which the list above may
  // already have freed.
  car->brakeLightMaterial = nullptr;
}
