/*
 * Loads the shared race assets into globals in five stages and frees them again. Each stage
 * creates an object just where its slot is still null, so a stage called again after a quit keeps
 * what it has. The order matters: building the car model sets needs the chrome texture from the
 * first stage. Stages report 1, 0 or -1, which PreloadRaceResources turns into its public codes.
 * The release clears the texture list after deleting the models loaded with it.
 */
#include "race/race_resources.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/three_ds_model.h"
#include "platform/events.h"
#include "platform/trace.h"
#include "race/car_assembly.h"
#include "race/configs.h"
#include "race/track_block.h"
#include "race/track_generator.h"

TextureList gRaceTextureList;
TextureFileCache gRaceTextureFiles;

Texture* gChromeTexture = nullptr;
Texture* gSignalGlowTexture = nullptr;
Texture* gStreetLightGlowTexture = nullptr;
Texture* gStreetLightGlow2Texture = nullptr;
Texture* gTrafficLightGlowTexture = nullptr;
Texture* gRedGlowTexture = nullptr;
Texture* gBlueGlowTexture = nullptr;
Material* gBillboardMaterials[3] = {};
ThreeDSModel* gCarModels[kRaceVehicleTypes] = {};
ThreeDSModel* gCarLodModels1[kRaceVehicleTypes] = {};
ThreeDSModel* gCarLodModels2[kRaceVehicleTypes] = {};
CarModelSet* gCarModelSets[kRaceVehicleTypes] = {};
BlockTemplate gBlockTemplates[kRoadSectionRows];
ThreeDSModel* gLampLodModels[2] = {};
SceneryModel gSceneryModels[kSceneryTypeRows];
Texture* gBrakeLightTextures[kRaceVehicleTypes][2] = {};
TrackAiConfig* gTrackAiConfig = nullptr;

namespace {

constexpr int kIndexed8 = 8;
constexpr int kArgb4444 = 17;
constexpr int kPumpQuit = 0;
// A stage result, not the public code: kPreloadDataMissing is 1, which a stage uses for success,
// so the two must not be mixed.
constexpr int kMissing = -1;

// The LOD entries the preload made for the lamps: the preload's to delete.
LodEntry* gLampLodEntries[2] = {};

void WriteLine(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

// One message at most; false when it was the quit message.
bool Pump() { return RacePumpStep(nullptr); }

// Returns an object even when loading fails; callers test loadFailed through Usable or Optional,
// and the result is theirs to delete.
ThreeDSModel* LoadRaceModel(const char* path, const char* textureDir) {
  return new ThreeDSModel(path, textureDir, &gRaceTextureList);
}

// A model the race cannot do without: there, with a mesh to draw.
bool Usable(const ThreeDSModel* m, const char* path) {
  if (m && !m->loadFailed && m->MeshCount() > 0) return true;
  WriteLine(std::string("Race model \"") + path + "\" is missing or has no mesh.");
  return false;
}

// A model only used when it is there (the lower-detail ones).
ThreeDSModel* Optional(ThreeDSModel* m) { return m && !m->loadFailed ? m : nullptr; }

// Changes the meshes in place, so a second call on the same model would scale it by 100 in total.
// Normals are computed after scaling and before welding, and entries without a mesh are skipped.
void PrepareMeshes(ThreeDSModel* model) {
  for (int i = 0; i < model->MeshCount(); ++i) {
    MeshObject* mesh = model->MeshAt(i);
    if (!mesh || !mesh->mesh) continue;
    mesh->mesh->Scale(10.0f);
    mesh->mesh->ComputeNormals();
    mesh->Update();
    mesh->mesh->Weld(0.001f);
  }
}

bool InList(const TextureList& list, const Texture* t) {
  for (const TextureListNode* n = list.head; n; n = n->next)
    if (n->texture == t) return true;
  return false;
}

void DestroyModel(ThreeDSModel*& model) {
  if (!model) return;
  model->DestroyContents();
  delete model;
  model = nullptr;
}

}  // namespace

int PreloadLightTextures() {
  Texture** globals[7] = {&gChromeTexture,          &gSignalGlowTexture,       &gStreetLightGlowTexture,
                          &gStreetLightGlow2Texture, &gTrafficLightGlowTexture, &gRedGlowTexture,
                          &gBlueGlowTexture};
  // The position in globals picks the path, so both tables must keep the same order. The first two
  // textures pass 3 as the last argument, the other five 1.
  for (int i = 0; i < 7; ++i)
    if (!*globals[i]) *globals[i] = new Texture(kRaceLightTexturePaths[i], kIndexed8, i < 2 ? 3 : 1);
  for (int i = 0; i < 3; ++i) {
    if (gBillboardMaterials[i]) continue;
    Material* m = new Material;
    m->texture = new Texture(kBillboardTexturePaths[i], kArgb4444, 3);
    m->SetBlend(4, 5);
    m->flags |= kMaterialTwoSided;
    gBillboardMaterials[i] = m;
  }
  return Pump() ? 1 : kPumpQuit;
}

// Works in passes over the types: full models, lower-detail models, their preparation, then the
// assembly of the sets from all of these. A missing full model stops the preload, while a missing
// lower-detail one is passed on as null. Pump calls are spread through the passes so that a quit
// is noticed early.
int PreloadCarModels() {
  for (CarModelSet*& set : gCarModelSets)
    if (!set) set = new CarModelSet;
  if (!Pump()) return kPumpQuit;

  for (int t = 0; t < kRaceVehicleTypes; ++t) {
    const VehicleModelInfo& v = kVehicleModelTable[t];
    if (!gCarModels[t]) gCarModels[t] = LoadRaceModel(v.model, v.textureDir);
    // The set only borrows the full model here; gCarModels stays the owner, and the release
    // deletes it there.
    gCarModelSets[t]->markers = gCarModels[t];
    if (!Usable(gCarModels[t], v.model)) return kMissing;
    if (t % 3 == 2 && !Pump()) return kPumpQuit;
  }
  WriteLine("1");

  for (ThreeDSModel** lods : {gCarLodModels1, gCarLodModels2}) {
    // Lower-detail models are loaded for types 0 to 9 only; slots 10 and 11 stay null, and the
    // last pass hands those nulls to BuildCarModelSet.
    for (int t = 0; t < 10; ++t) {
      const VehicleModelInfo& v = kVehicleModelTable[t];
      if (!lods[t]) lods[t] = LoadRaceModel(lods == gCarLodModels1 ? v.lod1 : v.lod2, v.textureDir);
      if ((t == 2 || t == 5 || t == 8 || t == 9) && !Pump()) return kPumpQuit;
    }
  }
  WriteLine("2");

  for (ThreeDSModel** lods : {gCarLodModels1, gCarLodModels2}) {
    for (int t = 0; t < 10; ++t) {
      if (ThreeDSModel* lod = Optional(lods[t]))
        PrepareLodModel(lod, kVehicleModelTable[t].lodFlags, kVehicleModelTable[t].lodScale);
      if ((t == 2 || t == 6 || t == 9) && !Pump()) return kPumpQuit;
    }
    WriteLine(lods == gCarLodModels1 ? "3" : "4");
  }

  for (int t = 0; t < kRaceVehicleTypes; ++t) {
    const VehicleModelInfo& v = kVehicleModelTable[t];
    BuildCarModelSet(gCarModelSets[t], gCarModels[t], Optional(gCarLodModels1[t]), Optional(gCarLodModels2[t]),
                     t >= 7 ? gChromeTexture : nullptr, v.setFlags, v.setScale);
    if ((t == 3 || t == 6 || t == 9 || t == 11) && !Pump()) return kPumpQuit;
  }
  WriteLine("5");
  return 1;
}

int PreloadRoadSections() {
  for (int r = 0; r < kRoadSectionRows; ++r) {
    if (!Pump()) return kPumpQuit;
    const RoadSectionInfo& row = gRoadSectionTable[r];
    BlockTemplate& t = gBlockTemplates[r];
    // Filled by an earlier call: loading again would overwrite the pointer and leak the first
    // model.
    if (t.model) continue;
    ThreeDSModel* model = LoadRaceModel(row.path, row.textureDir);
    if (!Usable(model, row.path)) {
      // The unusable model is still stored so that ReleaseRaceResources can delete it.
      t.model = model;
      return kMissing;
    }
    // A section without its joints is reported here and never made into a block.
    FillBlockTemplate(&t, model, row);
  }
  return Pump() ? 1 : kPumpQuit;
}

void FillBlockTemplate(BlockTemplate* t, ThreeDSModel* model, const RoadSectionInfo& row) {
  if (!t) return;
  t->model = model;
  t->mesh = model ? model->MeshAt(0) : nullptr;
  t->root = model ? model->root : nullptr;
  t->meshCount = model ? model->MeshCount() : 0;
  t->textures = model ? model->textures : nullptr;
  t->lampSides = row.lampSides;
  t->sideType = row.sideType;
  t->edgeRow = row.edgeRow;
  t->divider = row.divider;
  t->islands = row.islands;
  NormaliseSectionModel(t);
}

int PreloadSceneryModels() {
  // There is no Usable check here: a failed load is allowed, and Optional turns it into null
  // further down.
  for (int i = 0; i < 2; ++i)
    if (!gLampLodModels[i]) gLampLodModels[i] = LoadRaceModel(kLampLodModelPaths[i], "vk.dat/newtex/");
  if (!Pump()) return kPumpQuit;
  for (int t = 0; t < kSceneryTypeRows; ++t) {
    if (!Pump()) return kPumpQuit;
    SceneryModel& entry = gSceneryModels[t];
    if (entry.model) continue;
    const SceneryType& row = gSceneryTypeTable[t];
    entry.model = LoadRaceModel(row.path, row.textureDir);
    entry.textures = entry.model->textures;
    // The billboard rows have no model: theirs stays empty, never drawn.
    if (row.path[0] && !Usable(entry.model, row.path)) return kMissing;
    PrepareSceneryModel(&entry, t < 2 ? Optional(gLampLodModels[t]) : nullptr);
    if (t < 2 && entry.model->MeshCount() > 0 && entry.model->MeshAt(0)->lods)
      gLampLodEntries[t] = entry.model->MeshAt(0)->lods->first;
  }
  return 1;
}

int PreloadBrakeLightTextures() {
  for (int off = 0; off < 2; ++off)
    for (int t = 0; t < kRaceVehicleTypes; ++t) {
      if (gBrakeLightTextures[t][off]) continue;
      // Types that share a picture get a copy of the one made for an earlier
      // type (a texture of its own, the same pixels), not a second decoding
      // and quantising of the file.
      const char* path = kBrakeLightTexturePaths[t][off];
      // The search looks only at lower types with the same off index. If type 1 is the first to
      // name a file and type 4 names it too, type 1 decodes it and type 4 copies that texture.
      const Texture* made = nullptr;
      for (int u = 0; u < t && !made; ++u)
        if (gBrakeLightTextures[u][off] && std::strcmp(kBrakeLightTexturePaths[u][off], path) == 0)
          made = gBrakeLightTextures[u][off];
      gBrakeLightTextures[t][off] = made ? Texture::TextureFromImage(made, path, kIndexed8, 1)
                                         : new Texture(path, kIndexed8, 1);
    }
  return 1;
}

int PreloadRaceResources() {
  gRaceTextureFiles.Clear();
  struct Stage {
    int (*load)();
    const char* traceName;
  };
  for (const Stage& stage : {Stage{PreloadLightTextures, "preload light textures"},
                             Stage{PreloadCarModels, "preload cars"},
                             Stage{PreloadRoadSections, "preload road sections"},
                             Stage{PreloadSceneryModels, "preload scenery"},
                             Stage{PreloadBrakeLightTextures, "preload brake lights"}}) {
    // A result of 1 goes on to the next stage; 0 or -1 ends the preload and keeps what was loaded.
    // The trace mark comes before the tests, so a stage that stopped is marked too.
    const int r = stage.load();
    TraceMark(stage.traceName);
    if (r == kPumpQuit) return kPreloadQuit;
    if (r == kMissing) return kPreloadDataMissing;
  }
  return kPreloadDone;
}

void PrepareSceneryModel(SceneryModel* entry, ThreeDSModel* lod) {
  if (!entry || !entry->model) return;
  PrepareMeshes(entry->model);
  if (!lod) return;
  // The lower-detail model gets the same tenfold scale, or the lamp would change size when the two
  // are swapped.
  PrepareMeshes(lod);
  MeshObject* lamp = lod->FindMesh("Lamp");
  MeshObject* target = entry->model->MeshAt(0);
  if (!lamp || !lamp->mesh || !target || !target->lods) return;
  // The entry points at a mesh inside lod, which must therefore outlive it. When Insert refuses
  // the entry, nothing else holds it, so it is deleted here.
  LodEntry* e = new LodEntry(lamp->mesh, 150.0f);
  if (!target->lods->Insert(e)) delete e;
}

// The order keeps lookups valid: brake lights are checked against the list while it is still
// filled, and the lamp entries go before the lamp models whose meshes they point at. Nulled
// pointers and reset structs let a second call find nothing to delete and a new preload start from
// empty slots.
void ReleaseRaceResources() {
  gRaceTextureFiles.Clear();
  // Brake lights that a race put into the shared list go with the list's
  // textures below; the others are deleted here.
  for (auto& pair : gBrakeLightTextures)
    for (Texture*& t : pair) {
      if (t && !InList(gRaceTextureList, t)) delete t;
      t = nullptr;
    }
  for (Texture** t : {&gChromeTexture, &gSignalGlowTexture, &gStreetLightGlowTexture, &gStreetLightGlow2Texture,
                      &gTrafficLightGlowTexture, &gRedGlowTexture, &gBlueGlowTexture}) {
    delete *t;
    *t = nullptr;
  }
  for (Material*& m : gBillboardMaterials) {
    if (!m) continue;
    delete m->texture;
    delete m;
    m = nullptr;
  }
  for (int t = 0; t < kRaceVehicleTypes; ++t) {
    DestroyModel(gCarModels[t]);
    delete gCarModelSets[t];
    gCarModelSets[t] = nullptr;
    delete gCarLodModels1[t];
    gCarLodModels1[t] = nullptr;
    delete gCarLodModels2[t];
    gCarLodModels2[t] = nullptr;
  }
  for (BlockTemplate& t : gBlockTemplates) {
    DestroyModel(t.model);
    t = BlockTemplate{};
  }
  for (LodEntry*& e : gLampLodEntries) {
    delete e;
    e = nullptr;
  }
  for (ThreeDSModel*& m : gLampLodModels) {
    delete m;
    m = nullptr;
  }
  for (SceneryModel& s : gSceneryModels) {
    DestroyModel(s.model);
    s = SceneryModel{};
  }
  gRaceTextureList.Clear();
}

const SceneryType* GetSceneryType(int row) {
  return row >= 0 && row < kSceneryTypeRows ? &gSceneryTypeTable[row] : nullptr;
}

TrackAiConfig* GetTrackAiConfig() { return gTrackAiConfig; }

Texture* GetBrakeLightTexture(int off, int type) {
  // The parameters come as off, type, but the table is indexed type first. A swapped pair can pass
  // unnoticed, since 0 and 1 are valid in either place.
  if (type < 0 || type >= kRaceVehicleTypes || off < 0 || off > 1) return nullptr;
  return gBrakeLightTextures[type][off];
}
