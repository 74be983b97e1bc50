// A race car of each vehicle type built from the demo data set the way the
// race builds it: the type's models loaded from the archives as the
// preloader's table names them, the lower-detail models prepared, the model
// set built, and the car assembled and placed on the flat road.
#pragma once
#include <memory>
#include <string>

#include "engine/texture.h"
#include "engine/three_ds_model.h"
#include "race/car.h"
#include "race/car_assembly.h"
#include "race/configs.h"

namespace cardemo {

// The preloader's table of car models, in vehicle-type order.
struct CarTypeModels {
  const char* main;
  const char* lod1;
  const char* lod2;
  const char* textureDir;
  int lodFlags;
  float lodScale;
  bool chrome;
  int flags;
  float scale;
};

inline const CarTypeModels kCarTypeModels[12] = {
    {"zd.dat/eucars/van.3ds", "zd.dat/eucars/lod/vanLOD1.3ds", "zd.dat/eucars/lod/vanLOD2.3ds", "zd.dat/eutex/", 0, 0.02f, false, 0, 0.02f},
    {"zd.dat/eucars/ukpolice.3ds", "zd.dat/eucars/lod/uk_lod1.3ds", "zd.dat/eucars/lod/uk_lod2.3ds", "zd.dat/eutex/", 0, 0.02f, false, 0, 0.02f},
    {"zd.dat/eucars/bmw.3ds", "zd.dat/eucars/lod/bmwLOD1.3ds", "zd.dat/eucars/lod/bmwLOD2.3ds", "zd.dat/eutex/", 0, 0.02f, false, 0, 0.02f},
    {"vk.dat/car/basic.3ds", "vk.dat/car/lod/basilod1.3ds", "vk.dat/car/lod/basilod2.3ds", "vk.dat/newtex/", 6, 2.3775f, false, 6, 2.3775f},
    {"zd.dat/eucars/tt.3ds", "zd.dat/eucars/lod/ttLOD1.3ds", "zd.dat/eucars/lod/ttLOD2.3ds", "zd.dat/eutex/", 0, 0.02f, false, 0, 0.02f},
    {"zd.dat/eucars/prelude.3ds", "zd.dat/eucars/lod/preLOD1.3ds", "zd.dat/eucars/lod/preLOD2.3ds", "zd.dat/eutex/", 0, 0.02f, false, 0, 0.02f},
    {"zd.dat/eucars/truck.3ds", "zd.dat/eucars/lod/trkLOD1.3ds", "zd.dat/eucars/lod/trkLOD2.3ds", "zd.dat/eutex/", 0, 0.02f, false, 0, 0.02f},
    {"zd.dat/eucars/mercedes.3ds", "zd.dat/eucars/lod/merLOD1.3ds", "zd.dat/eucars/lod/merLOD2.3ds", "zd.dat/eutex/", 0, 0.02f, true, 0, 0.02f},
    {"zd.dat/eucars/porsche.3ds", "zd.dat/eucars/lod/porLOD1.3ds", "zd.dat/eucars/lod/porLOD2.3ds", "zd.dat/eutex/", 0, 0.02f, true, 0, 0.02f},
    {"zd.dat/eucars/ferrari.3ds", "zd.dat/eucars/lod/ferLOD1.3ds", "zd.dat/eucars/lod/ferLOD2.3ds", "zd.dat/eutex/", 0, 0.02f, true, 0, 0.02f},
    {"vk.dat/car/suv.3ds", nullptr, nullptr, "vk.dat/newtex/", 0, 0.0f, true, 6, 2.3775f},
    {"vk.dat/car/mini.3ds", nullptr, nullptr, "vk.dat/newtex/", 0, 0.0f, true, 6, 2.3775f},
};

// The brake lights on and off of each type.
inline const char* const kBrakeLightFiles[12][2] = {
    {"zd.dat/eutex/b1_van.jpg", "zd.dat/eutex/b0_van.jpg"},   {"zd.dat/eutex/tbrkon.bmp", "zd.dat/eutex/tbrkoff.bmp"},
    {"zd.dat/eutex/tbrkon.bmp", "zd.dat/eutex/tbrkoff.bmp"},  {"vk.dat/newtex/bbrkon.bmp", "vk.dat/newtex/bbrkoff.bmp"},
    {"zd.dat/eutex/b1_tt.jpg", "zd.dat/eutex/b0_tt.jpg"},     {"zd.dat/eutex/tbrkon.bmp", "zd.dat/eutex/tbrkoff.bmp"},
    {"zd.dat/eutex/bbrkon.bmp", "zd.dat/eutex/bbrkoff.bmp"},  {"zd.dat/eutex/b1_merc.jpg", "zd.dat/eutex/b0_merc.jpg"},
    {"zd.dat/eutex/pbrkon.bmp", "zd.dat/eutex/pbrkoff.bmp"},  {"zd.dat/eutex/pbrkon.bmp", "zd.dat/eutex/pbrkoff.bmp"},
    {"vk.dat/newtex/brkon.bmp", "vk.dat/newtex/brkoff.bmp"},  {"vk.dat/newtex/mbrkon.bmp", "vk.dat/newtex/mbrkoff.bmp"},
};

// One type's models, set and a race car of it. The data folder must hold the
// demo archives.
struct DemoCar {
  explicit DemoCar(int type) : type(type) {
    const CarTypeModels& t = kCarTypeModels[type];
    main = std::make_unique<ThreeDSModel>(t.main, t.textureDir, &textures);
    if (t.lod1) lod1 = std::make_unique<ThreeDSModel>(t.lod1, t.textureDir, &textures);
    if (t.lod2) lod2 = std::make_unique<ThreeDSModel>(t.lod2, t.textureDir, &textures);
    if (lod1) PrepareLodModel(lod1.get(), t.lodFlags, t.lodScale);
    if (lod2) PrepareLodModel(lod2.get(), t.lodFlags, t.lodScale);
    if (t.chrome) chrome = std::make_unique<Texture>("vk.dat/newtex/chrome.jpg", 8, kTextureDeviceBit | kTextureMipmaps);
    BuildCarModelSet(&set, main.get(), lod1.get(), lod2.get(), chrome.get(), t.flags, t.scale);
    set.markers = main.get();
    car.reset(NewCarOfType(type));
    BuildRaceCar(&textures, car.get(), &set, nullptr, nullptr, nullptr, type, nullptr);
    tuning = std::make_unique<CarTuning>(CarTuningPath(type));
    car->SetTuning(tuning.get());
    PlaceAt(Vec3(0, 0, 1), Vec3(0, 0, 0));
  }
  // Placed, then left to settle on its springs with the brakes on (placing
  // puts the contacts on the road, and the springs lift the body from there).
  void PlaceAt(const Vec3& direction, const Vec3& position) {
    car->Place(direction, Vec3(0, 0, 0), position);
    for (int step = 0; step < 120; ++step) car->Step(0.0f, 0.0f, 1.0f, 0, 0.0f, 0);
  }
  ~DemoCar() {
    ReleaseRaceCarParts(car.get());
    car.reset();
    for (ThreeDSModel* m : {main.get(), lod1.get(), lod2.get()})
      if (m) m->DestroyContents();
  }
  DemoCar(const DemoCar&) = delete;
  DemoCar& operator=(const DemoCar&) = delete;

  int type;
  TextureList textures;
  std::unique_ptr<ThreeDSModel> main, lod1, lod2;
  std::unique_ptr<Texture> chrome;
  std::unique_ptr<CarTuning> tuning;
  CarModelSet set;
  std::unique_ptr<Car> car;
};

}  // namespace cardemo
