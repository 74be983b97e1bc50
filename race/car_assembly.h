// Race cars built from the loaded 3DS models: one model set per vehicle type,
// made once by the preloader, and every race car cloned from its type's set.
// The preloader (race resources) calls BuildCarModelSet and PrepareLodModel;
// the race set-up calls BuildRaceCar for every slot.
#pragma once

class MeshObject;
class ThreeDSModel;
class Texture;

// One vehicle type's meshes, scaled and turned to the game's axes; kept until
// the program ends.
struct CarModelSet {
  MeshObject* body = nullptr;      // the main model's "Body"
  MeshObject* lodBody1 = nullptr;  // "LodBody" of the first lower-detail model, or null
  MeshObject* lodBody2 = nullptr;  // "LodBody" of the second lower-detail model, or null
  MeshObject* tyres[4] = {};       // right front, left front, right rear, left rear
  ThreeDSModel* markers = nullptr; // the model whose marker nodes place the lights
  float scale = 0.0f;              // the type's model scale
};

// Turns one type's models into its set (scaled by 6 x scale, axis flags,
// re-centred unless the scale is 2.3775). Answers 0.
int BuildCarModelSet(CarModelSet* set, ThreeDSModel* model, ThreeDSModel* lod1, ThreeDSModel* lod2,
                     Texture* chrome, int axisFlags, float scale);

// Prepares a model that is only used as a lower-detail model. Answers 0.
int PrepareLodModel(ThreeDSModel* model, int axisFlags, float scale);
