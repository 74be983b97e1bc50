// Race cars built from the loaded 3DS models: one model set per vehicle type,
// made once by the preloader, and every race car cloned from its type's set.
// The preloader (race resources) calls BuildCarModelSet and PrepareLodModel;
// the race set-up calls BuildRaceCar for every slot.
//
// The one thing to know: a set's meshes stay in their models and are shared.
// A race car's tyres share the set's tyre meshes (tyres are never dented),
// while its body is a deep copy with paintable materials of its own, so that
// every car dents and paints by itself.
#pragma once
#include <vector>

class Car;
class LightFlare;
class MeshObject;
class SceneNode;
class TextureList;
class ThreeDSModel;
class Texture;
struct GlowElement;
struct LodEntry;
struct Material;
struct Vec3;

// One vehicle type's meshes, scaled and turned to the game's axes; kept until
// the program ends.
struct CarModelSet {
  CarModelSet() = default;
  // Deletes the level-of-detail entries the set gave its tyres.
  ~CarModelSet();
  CarModelSet(const CarModelSet&) = delete;
  CarModelSet& operator=(const CarModelSet&) = delete;

  MeshObject* body = nullptr;      // the main model's "Body"
  MeshObject* lodBody1 = nullptr;  // "LodBody" of the first lower-detail model, or null
  MeshObject* lodBody2 = nullptr;  // "LodBody" of the second lower-detail model, or null
  MeshObject* tyres[4] = {};       // right front, left front, right rear, left rear
  ThreeDSModel* markers = nullptr; // the model whose marker nodes place the lights
  float scale = 0.0f;              // the type's model scale

  std::vector<LodEntry*> lodEntries;  // ours: the tyres' lower-detail entries
};

// Axis flags of a set.
enum CarAxisFlags : int {
  kCarAxisTurnTyres = 1,       // tyre positions and vertices (x, y, z) become (y, -z, -x)
  kCarAxisMirrorTyres = 2,     // tyre positions: x and z negated
  kCarAxisMirrorVertices = 4,  // every vertex of the main model: x and z negated
};

// Turns one type's models into its set (scaled by 6 x scale, axis flags,
// re-centred unless the scale is 2.3775). Answers 0.
int BuildCarModelSet(CarModelSet* set, ThreeDSModel* model, ThreeDSModel* lod1, ThreeDSModel* lod2,
                     Texture* chrome, int axisFlags, float scale);

// Prepares a model that is only used as a lower-detail model. Answers 0.
int PrepareLodModel(ThreeDSModel* model, int axisFlags, float scale);

// Subtracts offset from the position of node, of each of its following
// siblings and of all their descendants.
void OffsetNodeTree(SceneNode* node, const Vec3& offset);

// A new mesh node drawing node's mesh and levels of detail (shared, not
// copied), with its name, flags, position, pivot and local matrix; null for
// a null node or when out of memory.
MeshObject* CloneMeshNode(MeshObject* node);
// The same with a copy of the mesh of its own and no levels of detail.
MeshObject* CloneMeshNodeDeep(MeshObject* node);
// 1 for a material with a texture whose name holds neither "UNDER" nor
// "SPOILER".
int IsPaintableMaterial(const Material* material);
// A deep clone whose paintable materials are its own copies; with a paint
// file, those copies wear that picture. The new materials are added to
// ownMaterials when it is given.
MeshObject* CloneMeshNodeRepainted(MeshObject* node, TextureList* list, const char* paintFile,
                                   std::vector<Material*>* ownMaterials = nullptr);

// Builds a race car from its type's set: tyres, body, collision rectangle,
// lower-detail bodies, lights, paint and brake light. Answers 0.
int BuildRaceCar(TextureList* list, Car* car, CarModelSet* set, LightFlare* headTemplate, LightFlare* rearTemplate,
                 GlowElement* signalGlow, int type, const char* paintFile);

// Puts the car's four light flares and its two indicator glow sets on it.
// The car lights fill this in; until they do, cars are built without lights.
using CarLightFitter = void (*)(Car* car, CarModelSet* set, LightFlare* headTemplate, LightFlare* rearTemplate,
                                GlowElement* signalGlow, int type);
void SetCarLightFitter(CarLightFitter fitter);

// Frees what BuildRaceCar and the race made for one car alone: the body and
// its lower-detail bodies with their entries and own materials, the tyre
// clones, the pristine copies and the damage material. Lights are left to
// their owner. The car itself is not deleted.
void ReleaseRaceCarParts(Car* car);
