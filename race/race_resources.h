// Everything every race is built from, loaded once while the splash shows
// and kept until the program ends: the car models of the twelve vehicle
// types with their model sets, the 60 road sections, the roadside models,
// the brake-light textures and the light textures.
//
// All models share one texture list, gRaceTextureList, so that a picture
// used by several models is loaded once; the light textures and the tree
// billboards are textures of their own. Races only read these objects,
// clone their meshes and upload their textures; nothing here is freed
// before ReleaseRaceResources.
#pragma once
#include "engine/math3d.h"
#include "race/road_tables.h"

class MeshObject;
class Scene;
class Texture;
class TextureFileCache;
class TextureList;
class ThreeDSModel;
class TrackAiConfig;
struct CarModelSet;
struct LodEntry;
struct Material;

// One loaded road section.
struct BlockTemplate {
  ThreeDSModel* model = nullptr;  // in gRaceTextureList
  Vec3 endJoint{0, 0, 0};          // (0, 0, 0) once the model is normalised
  Vec3 startJoint{0, 0, 0};        // the far end, turned onto +x (model units, not x 20)
  MeshObject* mesh = nullptr;      // the model's mesh 0
  Scene* root = nullptr;           // the model's root
  int meshCount = 0;
  TextureList* textures = nullptr;  // the shared race list
  int lampSides = 0;                // copies of the section's row
  int sideType = 0;
  int edgeRow = 0;
  int divider = 0;
  int islands = 0;
  // Added after the game's fields: 1 once the model was put into the
  // block frame. A block is never opened on a section that was not.
  int normalised = 0;
};

struct SceneryModel {
  ThreeDSModel* model = nullptr;  // null for the billboard rows
  TextureList* textures = nullptr;
};

extern TextureList gRaceTextureList;
// The pictures the race set-up makes again every heist (sky, flares, smoke,
// dial), kept from the first heist until the resources are released.
extern TextureFileCache gRaceTextureFiles;

extern Texture* gChromeTexture;
extern Texture* gSignalGlowTexture;
extern Texture* gStreetLightGlowTexture;
extern Texture* gStreetLightGlow2Texture;
extern Texture* gTrafficLightGlowTexture;
extern Texture* gRedGlowTexture;
extern Texture* gBlueGlowTexture;
extern Material* gBillboardMaterials[3];
extern ThreeDSModel* gCarModels[kRaceVehicleTypes];
extern ThreeDSModel* gCarLodModels1[kRaceVehicleTypes];
extern ThreeDSModel* gCarLodModels2[kRaceVehicleTypes];
extern CarModelSet* gCarModelSets[kRaceVehicleTypes];
extern BlockTemplate gBlockTemplates[kRoadSectionRows];
extern ThreeDSModel* gLampLodModels[2];
extern SceneryModel gSceneryModels[kSceneryTypeRows];
extern Texture* gBrakeLightTextures[kRaceVehicleTypes][2];

// The running race's computer-driver speeds; set by the race set-up.
extern TrackAiConfig* gTrackAiConfig;

inline constexpr int kPreloadDone = 317;
inline constexpr int kPreloadQuit = 0;
inline constexpr int kPreloadDataMissing = 1;

// Loads everything, pumping window messages between the stages and writing
// the progress lines "1" .. "5" while the car models are made ready.
// kPreloadDone (317) when all is loaded; kPreloadQuit (0) when a quit
// message arrived (what was loaded so far is kept); kPreloadDataMissing
// when a car, road or roadside model is missing or has no mesh, which the
// caller reports as data to reinstall instead of failing later in a race.
int PreloadRaceResources();
// Frees what the preload made (program exit). Safe after a partial preload.
void ReleaseRaceResources();

// The preload's stages, in order, for the tests. Each returns 1, 0 when a
// pump step took the quit message, or -1 when a model is missing (with a
// line on standard output).
int PreloadLightTextures();
int PreloadCarModels();
int PreloadRoadSections();
int PreloadSceneryModels();
int PreloadBrakeLightTextures();

// Fills a template from a loaded section model and its table row, and puts
// the model into the block frame (NormaliseSectionModel).
void FillBlockTemplate(BlockTemplate* tmpl, ThreeDSModel* model, const RoadSectionInfo& row);

// Row `row` of gSceneryTypeTable; null for a row out of 0..32.
const SceneryType* GetSceneryType(int row);
TrackAiConfig* GetTrackAiConfig();
// off 0: the lit brake lights of the type, 1: the unlit ones; null for a
// type or index out of range.
Texture* GetBrakeLightTexture(int off, int type);
// Scales a scenery model by 10, welds it and, with a lower-detail model
// that has a mesh "Lamp", draws that mesh from 150 units on.
void PrepareSceneryModel(SceneryModel* entry, ThreeDSModel* lod);
