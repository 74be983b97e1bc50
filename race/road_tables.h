// The static tables the track is built from: the 60 road sections a block
// can be made of, the 33 kinds of roadside object, the car models of the
// twelve vehicle types with their brake lights, and the light textures.
//
// They are plain constant data (no code to link), so the demo data builder
// writes its files under exactly the names the game looks up here.
//
// Lane profiles: every section has a profile code at its start and at its
// end (lanes); a section may follow another only where the codes meet.
// Codes 1..10 name a cross-section of the road; -5 is ended by no section,
// so sections 21 and 54 appear only where a track file names them. The lane
// class (lanes each way: 1, 2 or 3) is not a column: RoadSectionLaneClass.
#pragma once

inline constexpr int kRoadSectionRows = 60;
inline constexpr int kSceneryTypeRows = 33;
inline constexpr int kRaceVehicleTypes = 12;

struct RoadSectionInfo {
  char path[256];        // "vk.dat/sections/<file>.3ds"
  char textureDir[256];  // "vk.dat/newtex/"
  int plain;             // 1: the generator may bend and slope the block
  int sideType;          // terrain beside the road (off-road profile); 99 none
  float rangeStart;      // part of the block, in percent, where roadside
  float rangeEnd;        // objects may stand
  float density;         // roadside objects: trunc(density x 64) slots
  int lampSides;         // bit 0 lamps on side 1, bit 1 on side 2
  int edgeRow;           // limiter profile of the block's edges
  int lanes[2];          // lane profile code at the start and at the end
  int divider;           // 1: a centre divider (limiter rows 17 and 18)
  int islands;           // 1: divider islands rows 19/20, 2: rows 21/22
};

#define KR_SECTION(file) "vk.dat/sections/" file ".3ds", "vk.dat/newtex/"

// clang-format off
inline constexpr RoadSectionInfo gRoadSectionTable[kRoadSectionRows] = {
    {KR_SECTION("road1"),    1, 0,  0, 100, 1,     3, 0,  {3, 3},   0, 0},
    {KR_SECTION("r1fence"),  1, 0,  0, 100, 1,     3, 0,  {3, 3},   1, 0},
    {KR_SECTION("r2fence"),  1, 1,  0, 100, 1,     3, 1,  {2, 2},   1, 0},
    {KR_SECTION("r3fence"),  1, 3,  0, 100, 1,     3, 5,  {1, 1},   0, 0},
    {KR_SECTION("tunnel1"),  1, 3,  0, 0,   0,     0, 3,  {4, 4},   0, 1},
    {KR_SECTION("tunnel2"),  1, 3,  0, 0,   0,     0, 3,  {4, 4},   0, 0},
    {KR_SECTION("tunnelin"), 0, 0,  0, 40,  0.7f,  0, 7,  {3, 4},   0, 0},
    {KR_SECTION("tunnelou"), 0, 0,  60, 100, 1,    0, 8,  {4, 3},   0, 0},
    {KR_SECTION("bridge1"),  0, 8,  0, 100, 0.125f, 3, 0, {3, 3},   0, 0},
    {KR_SECTION("crossrd2"), 0, 4,  0, 30,  0.2f,  3, 0,  {3, 3},   0, 0},
    {KR_SECTION("crossrd"),  0, 4,  0, 30,  0.2f,  3, 0,  {3, 3},   0, 0},
    {KR_SECTION("city"),     1, 3,  0, 100, 1,     3, 6,  {6, 6},   0, 0},
    {KR_SECTION("citystrt"), 1, 9,  0, 100, 1,     3, 13, {3, 6},   0, 0},
    {KR_SECTION("cityend"),  1, 10, 0, 100, 1,     3, 14, {6, 3},   0, 0},
    {KR_SECTION("citycrs"),  0, 99, 0, 30,  0.2f,  3, 6,  {6, 6},   0, 0},
    {KR_SECTION("city2ger"), 1, 3,  0, 100, 1,     3, 4,  {7, 7},   0, 0},
    {KR_SECTION("city2t1g"), 0, 3,  0, 30,  0.05f, 3, 16, {7, 6},   0, 0},
    {KR_SECTION("city1t2g"), 0, 3,  0, 30,  0.05f, 3, 15, {6, 7},   0, 0},
    {KR_SECTION("road2"),    1, 1,  0, 100, 1,     3, 1,  {2, 2},   0, 0},
    {KR_SECTION("road2to1"), 0, 1,  0, 30,  0.05f, 3, 1,  {2, 3},   0, 0},
    {KR_SECTION("road1to2"), 0, 1,  0, 30,  0.05f, 3, 1,  {3, 2},   0, 0},
    {KR_SECTION("road3"),    1, 3,  0, 100, 1,     3, 5,  {-5, 1},  0, 0},
    {KR_SECTION("road3to2"), 0, 1,  0, 30,  0.05f, 3, 12, {1, 2},   0, 0},
    {KR_SECTION("road2to3"), 0, 1,  0, 30,  0.05f, 3, 11, {2, 1},   0, 0},
    {KR_SECTION("road3br"),  1, 3,  0, 100, 1,     3, 5,  {10, 10}, 0, 0},
    {KR_SECTION("road3brb"), 0, 3,  0, 100, 1,     3, 5,  {1, 10},  0, 0},
    {KR_SECTION("road3brc"), 0, 3,  0, 100, 1,     3, 5,  {10, 1},  0, 0},
    {KR_SECTION("road4"),    1, 3,  0, 100, 1,     1, 5,  {9, 9},   0, 0},
    {KR_SECTION("road2to4"), 0, 3,  0, 30,  0.15f, 1, 11, {2, 9},   0, 0},
    {KR_SECTION("road4to2"), 0, 3,  70, 100, 0.15f, 1, 12, {9, 2},  0, 0},
    {KR_SECTION("tunnel1b"), 1, 3,  0, 0,   0,     0, 4,  {5, 5},   0, 2},
    {KR_SECTION("tunnel2b"), 1, 3,  0, 0,   0,     0, 4,  {5, 5},   0, 0},
    {KR_SECTION("tunnin2"),  0, 7,  0, 40,  0.7f,  0, 9,  {2, 5},   0, 0},
    {KR_SECTION("tunnout2"), 0, 7,  60, 100, 0.7f, 0, 10, {5, 2},   0, 0},
    {KR_SECTION("road4b"),   1, 3,  0, 100, 1,     2, 5,  {8, 8},   0, 0},
    {KR_SECTION("road2t4b"), 0, 3,  0, 30,  0.25f, 2, 11, {2, 8},   0, 0},
    {KR_SECTION("road4t2b"), 0, 3,  0, 30,  0.25f, 2, 12, {8, 2},   0, 0},
    {KR_SECTION("road3to4"), 1, 3,  0, 100, 1,     1, 5,  {10, 9},  0, 0},
    {KR_SECTION("road4to3"), 1, 3,  0, 100, 1,     1, 5,  {9, 10},  0, 0},
    {KR_SECTION("road3t4b"), 1, 3,  0, 100, 1,     2, 5,  {10, 8},  0, 0},
    {KR_SECTION("road4t3b"), 1, 3,  0, 100, 1,     2, 5,  {8, 10},  0, 0},
    {KR_SECTION("road4tun"), 1, 3,  0, 0,   0,     1, 5,  {9, 9},   0, 0},
    {KR_SECTION("road2l3f"), 1, 1,  0, 100, 3,     3, 0,  {2, 2},   1, 0},
    {KR_SECTION("road1l2f"), 1, 0,  0, 100, 2,     3, 0,  {3, 3},   1, 0},
    {KR_SECTION("road1l3"),  1, 0,  0, 100, 3,     3, 1,  {3, 3},   0, 0},
    {KR_SECTION("road1l3f"), 1, 0,  0, 100, 3,     3, 0,  {3, 3},   1, 0},
    {KR_SECTION("road2l2"),  1, 1,  0, 100, 2,     3, 0,  {2, 2},   0, 0},
    {KR_SECTION("road2l2f"), 1, 1,  0, 100, 2,     3, 0,  {2, 2},   1, 0},
    {KR_SECTION("road2l3"),  1, 1,  0, 100, 3,     3, 0,  {2, 2},   0, 0},
    {KR_SECTION("road1l2"),  1, 0,  0, 100, 2,     3, 0,  {3, 3},   0, 0},
    {KR_SECTION("road1tt"),  1, 0,  0, 100, 0.5f,  3, 0,  {3, 3},   0, 0},
    {KR_SECTION("road1ftt"), 1, 0,  0, 100, 0.5f,  3, 0,  {3, 3},   1, 0},
    {KR_SECTION("road2tt"),  1, 1,  0, 100, 0.5f,  3, 1,  {2, 2},   0, 0},
    {KR_SECTION("road2ftt"), 1, 1,  0, 100, 0.5f,  3, 1,  {2, 2},   1, 0},
    {KR_SECTION("road3tt"),  1, 3,  0, 100, 0.5f,  3, 5,  {-5, 1},  0, 0},
    {KR_SECTION("road3ftt"), 1, 3,  0, 100, 0.5f,  3, 5,  {1, 1},   0, 0},
    {KR_SECTION("road4rtt"), 1, 3,  0, 100, 0.5f,  2, 5,  {9, 9},   0, 0},
    {KR_SECTION("road4ltt"), 1, 3,  0, 100, 0.5f,  1, 5,  {8, 8},   0, 0},
    {KR_SECTION("bridge2"),  0, 7,  0, 30,  1,     3, 0,  {2, 2},   0, 0},
    {KR_SECTION("road4tub"), 1, 3,  0, 0,   0,     2, 5,  {8, 8},   0, 0},
};
// clang-format on
#undef KR_SECTION

// 1 for the rare sections 42..49, which the generator admits one time in ten.
inline constexpr int IsRareSection(int section) { return section >= 42 && section <= 49 ? 1 : 0; }

// Lanes each way on a section: 2 on the two-lane roads, 1 on the narrow
// and four-lane (one each way plus a side lane) ones, 3 on the rest.
inline constexpr int RoadSectionLaneClass(int section) {
  switch (section) {
    case 2: case 15: case 16: case 17: case 18: case 19: case 20: case 30: case 31: case 32: case 33:
    case 42: case 46: case 47: case 48: case 52: case 53: case 58:
      return 2;
    case 3: case 21: case 22: case 23: case 24: case 25: case 26: case 27: case 28: case 29: case 34:
    case 35: case 36: case 37: case 38: case 39: case 40: case 41: case 54: case 55: case 56: case 57: case 59:
      return 1;
    default:
      return 3;
  }
}

// One kind of roadside object. Rows 31 and 32 are the tree billboards:
// they have no model, and the first character of textureDir is the variant.
struct SceneryType {
  char path[256];
  char textureDir[256];
  int kind;            // 1 two-armed lamp, 2 lamp, 3 anything else (not read)
  int orient;          // 1: the object turns to face along the road
  float offsetSpread;  // distance from the road centre:
  float offsetBase;    //   (random x spread + base) x 20
  float weightPlain;   // chance weight on ordinary sections
  float weightCity;    // chance weight on the city sections 11..17
  float raise20;       // height added x 20 to the object's position
  float raise10;       // height added x 10 to every mesh (or to a billboard)
};

#define KR_SCENERY(file) "vk.dat/" file ".3ds", "vk.dat/newtex/"

// clang-format off
inline constexpr SceneryType gSceneryTypeTable[kSceneryTypeRows] = {
    {KR_SCENERY("offside/lamp2way"),       1, 1, 0,  0,  0,    0,    0, 0},
    {KR_SCENERY("offside/lamp"),           2, 1, 0,  12, 0,    0,    0, 0},
    {KR_SCENERY("offside/signs/tsturnl"),  3, 1, 0,  12, 0,    0,    0, 0},
    {KR_SCENERY("offside/signs/tmax100"),  3, 1, 0,  12, 0,    0,    0, 0},
    {KR_SCENERY("offside/signs/tmax40"),   3, 1, 0,  12, 0,    0,    0, 0},
    {KR_SCENERY("offside/signs/tmax55"),   3, 1, 0,  12, 0,    0,    0, 0},
    {KR_SCENERY("offside/signs/tmax80"),   3, 1, 0,  12, 0,    0,    0, 0},
    {KR_SCENERY("offside/signs/tnofence"), 3, 1, 0,  12, 0,    0,    0, 0},
    {KR_SCENERY("offside/signs/t2way"),    3, 1, 0,  12, 0,    0,    0, 0},
    {KR_SCENERY("offside/signs/ttlights"), 3, 1, 0,  12, 0,    0,    0, 0},
    {KR_SCENERY("offside/signs/ttofence"), 3, 1, 0,  12, 0,    0,    0, 0},
    {KR_SCENERY("offside/signs/tturnl"),   3, 1, 0,  12, 0,    0,    0, 0},
    {KR_SCENERY("offside/signs/tturnr"),   3, 1, 0,  12, 0,    0,    0, 0},
    {KR_SCENERY("offside/signs/tyield"),   3, 1, 0,  12, 0,    0,    0, 0},
    {KR_SCENERY("builds/suburb1"),         3, 0, 60, 80, 0,    0,    0, -3},
    {KR_SCENERY("builds/bldng01"),         3, 0, 20, 70, 0,    0,    0, -6},
    {KR_SCENERY("builds/bldng02"),         3, 0, 25, 45, 0,    0,    0, -4},
    {KR_SCENERY("builds/bldng03"),         3, 0, 25, 45, 0,    0,    0, -4},
    {KR_SCENERY("builds/bldng04"),         3, 0, 25, 45, 0,    0,    0, -4},
    {KR_SCENERY("builds/bldng05"),         3, 0, 25, 45, 0,    0,    0, -4},
    {KR_SCENERY("offside/walkway"),        3, 1, 0,  0,  0.01f, 0.05f, 0, 0},
    {KR_SCENERY("offside/finish"),         3, 1, 0,  0,  0,    0,    0, 0},
    {KR_SCENERY("offside/check"),          3, 1, 0,  0,  0,    0,    0, 0},
    {KR_SCENERY("offside/busstop"),        3, 1, 10, 15, 0.05f, 0.1f, 0, 0},
    {KR_SCENERY("offside/flowrbox"),       3, 1, 10, 15, 0.05f, 0.1f, 0, 0},
    {KR_SCENERY("offside/trashcan"),       3, 1, 10, 15, 0.05f, 0.1f, 0, 0},
    {KR_SCENERY("offside/ebox"),           3, 1, 10, 15, 0.05f, 0.1f, 0, 0},
    {KR_SCENERY("offside/mailbox"),        3, 1, 10, 15, 0.05f, 0.1f, 0, 0},
    {KR_SCENERY("offside/sign"),           3, 1, 10, 15, 0.05f, 0.1f, 0, 0},
    {KR_SCENERY("offside/signs/tsturnr"),  3, 1, 0,  12, 0,    0,    0, 0},
    {KR_SCENERY("offside/signs/tlaneend"), 3, 1, 0,  12, 0,    0,    0, 0},
    {"", "0",                              3, 1, 15, 15, 2,    2,    0, 18},
    {"", "1",                              3, 1, 15, 15, 2,    2,    0, 18},
};
// clang-format on
#undef KR_SCENERY

// The lower-detail models of the two street lamps (rows 0 and 1).
inline constexpr const char* kLampLodModelPaths[2] = {"vk.dat/offside/lamp2lod.3ds", "vk.dat/offside/lamplod.3ds"};
// The three tree billboards.
inline constexpr const char* kBillboardTexturePaths[3] = {"vk.dat/offside/tree1.tga", "vk.dat/offside/tree2.tga",
                                                          "vk.dat/offside/tree3.tga"};

// The car models of one vehicle type; LOD paths are null for types 10, 11.
struct VehicleModelInfo {
  const char* model;
  const char* lod1;
  const char* lod2;
  const char* textureDir;
  int lodFlags;    // PrepareLodModel's axis flags and scale
  float lodScale;
  int chrome;      // 1: the body gets the chrome map
  int setFlags;    // BuildCarModelSet's axis flags and scale
  float setScale;
};

// clang-format off
inline constexpr VehicleModelInfo kVehicleModelTable[kRaceVehicleTypes] = {
    {"zd.dat/eucars/van.3ds",      "zd.dat/eucars/lod/vanLOD1.3ds", "zd.dat/eucars/lod/vanLOD2.3ds", "zd.dat/eutex/",  0, 0.02f,   0, 0, 0.02f},
    {"zd.dat/eucars/ukpolice.3ds", "zd.dat/eucars/lod/uk_lod1.3ds", "zd.dat/eucars/lod/uk_lod2.3ds", "zd.dat/eutex/",  0, 0.02f,   0, 0, 0.02f},
    {"zd.dat/eucars/bmw.3ds",      "zd.dat/eucars/lod/bmwLOD1.3ds", "zd.dat/eucars/lod/bmwLOD2.3ds", "zd.dat/eutex/",  0, 0.02f,   0, 0, 0.02f},
    {"vk.dat/car/basic.3ds",       "vk.dat/car/lod/basilod1.3ds",   "vk.dat/car/lod/basilod2.3ds",   "vk.dat/newtex/", 6, 2.3775f, 0, 6, 2.3775f},
    {"zd.dat/eucars/tt.3ds",       "zd.dat/eucars/lod/ttLOD1.3ds",  "zd.dat/eucars/lod/ttLOD2.3ds",  "zd.dat/eutex/",  0, 0.02f,   0, 0, 0.02f},
    {"zd.dat/eucars/prelude.3ds",  "zd.dat/eucars/lod/preLOD1.3ds", "zd.dat/eucars/lod/preLOD2.3ds", "zd.dat/eutex/",  0, 0.02f,   0, 0, 0.02f},
    {"zd.dat/eucars/truck.3ds",    "zd.dat/eucars/lod/trkLOD1.3ds", "zd.dat/eucars/lod/trkLOD2.3ds", "zd.dat/eutex/",  0, 0.02f,   0, 0, 0.02f},
    {"zd.dat/eucars/mercedes.3ds", "zd.dat/eucars/lod/merLOD1.3ds", "zd.dat/eucars/lod/merLOD2.3ds", "zd.dat/eutex/",  0, 0.02f,   1, 0, 0.02f},
    {"zd.dat/eucars/porsche.3ds",  "zd.dat/eucars/lod/porLOD1.3ds", "zd.dat/eucars/lod/porLOD2.3ds", "zd.dat/eutex/",  0, 0.02f,   1, 0, 0.02f},
    {"zd.dat/eucars/ferrari.3ds",  "zd.dat/eucars/lod/ferLOD1.3ds", "zd.dat/eucars/lod/ferLOD2.3ds", "zd.dat/eutex/",  0, 0.02f,   1, 0, 0.02f},
    {"vk.dat/car/suv.3ds",         nullptr,                         nullptr,                         "vk.dat/newtex/", 0, 0.0f,    1, 6, 2.3775f},
    {"vk.dat/car/mini.3ds",        nullptr,                         nullptr,                         "vk.dat/newtex/", 0, 0.0f,    1, 6, 2.3775f},
};

// Brake lights by vehicle type: [type][0] lit, [type][1] unlit.
inline constexpr const char* kBrakeLightTexturePaths[kRaceVehicleTypes][2] = {
    {"zd.dat/eutex/b1_van.jpg",  "zd.dat/eutex/b0_van.jpg"},
    {"zd.dat/eutex/tbrkon.bmp",  "zd.dat/eutex/tbrkoff.bmp"},
    {"zd.dat/eutex/tbrkon.bmp",  "zd.dat/eutex/tbrkoff.bmp"},
    {"vk.dat/newtex/bbrkon.bmp", "vk.dat/newtex/bbrkoff.bmp"},
    {"zd.dat/eutex/b1_tt.jpg",   "zd.dat/eutex/b0_tt.jpg"},
    {"zd.dat/eutex/tbrkon.bmp",  "zd.dat/eutex/tbrkoff.bmp"},
    {"zd.dat/eutex/bbrkon.bmp",  "zd.dat/eutex/bbrkoff.bmp"},
    {"zd.dat/eutex/b1_merc.jpg", "zd.dat/eutex/b0_merc.jpg"},
    {"zd.dat/eutex/pbrkon.bmp",  "zd.dat/eutex/pbrkoff.bmp"},
    {"zd.dat/eutex/pbrkon.bmp",  "zd.dat/eutex/pbrkoff.bmp"},
    {"vk.dat/newtex/brkon.bmp",  "vk.dat/newtex/brkoff.bmp"},
    {"vk.dat/newtex/mbrkon.bmp", "vk.dat/newtex/mbrkoff.bmp"},
};
// clang-format on

// The seven light textures, in load order: chrome, indicator glow, street
// lamp, second street lamp, traffic light, red and blue police glow.
inline constexpr const char* kRaceLightTexturePaths[7] = {
    "vk.dat/newtex/chrome.jpg", "vk.dat/flare/tunglow.bmp", "vk.dat/flare/streetl.tga", "vk.dat/flare/streetl2.tga",
    "vk.dat/flare/trafficl.tga", "zd.dat/flares/redglow.tga", "zd.dat/flares/blueglow.tga"};
