// The configuration texts of the demo data: the handling of the twelve
// vehicle types, and the track and computer-driver files of the ten cities.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "race/config_paths.h"
#include "tools/mkdata/dataset.h"

namespace {

// ---- car tuning ----

struct CarHandling {
  const char* name;
  float topSpeed;  // speed limit F on the road, units per step (km/h / 9)
  float accel;     // acceleration factor D at standstill
  float steerRate; // E
  int drive;       // O: 1 front, 2 rear, 3 all wheels
  float lateral;   // lateral slide at 3 units of slip: higher slides more
  float tiltLimit; // G
  float steerLoss; // R
};

// In vehicle-type order. The player's models follow their data sheets:
// playerc2 302 km/h, playerc1 314, corvette 284, suv 198, mini 168, the
// police car 254 and the truck 150.
const CarHandling kCars[kVehicleTypeCount] = {
    {"van", 14.0f, 0.10f, 0.030f, 1, 0.40f, 0.08f, 0.003f},
    {"police car", 28.5f, 0.20f, 0.035f, 3, 0.30f, 0.05f, 0.002f},
    {"compact", 16.0f, 0.13f, 0.035f, 1, 0.35f, 0.05f, 0.002f},
    {"saloon", 15.0f, 0.12f, 0.033f, 1, 0.35f, 0.06f, 0.002f},
    {"sports car", 22.0f, 0.20f, 0.037f, 2, 0.30f, 0.05f, 0.002f},
    {"old banger", 13.0f, 0.09f, 0.030f, 1, 0.45f, 0.07f, 0.003f},
    {"truck", 16.7f, 0.11f, 0.025f, 2, 0.45f, 0.09f, 0.003f},
    {"Corvalis Stellar", 33.5f, 0.27f, 0.036f, 2, 0.32f, 0.05f, 0.002f},
    {"Intenso S-1", 34.9f, 0.30f, 0.034f, 2, 0.42f, 0.05f, 0.002f},
    {"Orla 2K", 31.5f, 0.24f, 0.038f, 2, 0.28f, 0.05f, 0.002f},
    {"Prophecy SUV", 22.0f, 0.18f, 0.032f, 3, 0.35f, 0.08f, 0.002f},
    {"SEC 2", 18.7f, 0.12f, 0.038f, 1, 0.28f, 0.05f, 0.002f},
};

std::string Number(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", double(v));
  return buf;
}

std::string CarTuningText(const CarHandling& c) {
  std::string t;
  t += "Handling of the " + std::string(c.name) + "\r\n";
  t += "Lines that begin with a dash are read: the set (1 road, 2 off the road),\r\n";
  t += "the key, then the value; curves name the point (1 to 4) and x or y.\r\n";
  for (int set = 1; set <= 2; ++set) {
    const bool road = set == 1;
    const std::string s = "-" + std::to_string(set);
    const float top = road ? c.topSpeed : c.topSpeed * 0.6f;
    const float accel = road ? c.accel : c.accel * 0.7f;
    t += "\r\n" + std::string(road ? "Road" : "Off the road") + "\r\n";
    t += s + "A " + Number(road ? 2.0f : 1.0f) + "\r\n";
    t += s + "B 0.8\r\n";
    t += s + "E " + Number(c.steerRate) + "\r\n";
    t += s + "F " + Number(top) + "\r\n";
    t += s + "G " + Number(c.tiltLimit) + "\r\n";
    t += s + "H 1\r\n";
    t += s + "I 30\r\n";
    t += s + "J 0.15\r\n";
    t += s + "K " + Number(road ? 4.0f : 6.0f) + "\r\n";
    t += s + "L 1\r\n";
    t += s + "O " + std::to_string(c.drive) + "\r\n";
    t += s + "Q 2\r\n";
    t += s + "R " + Number(c.steerLoss) + "\r\n";
    t += s + "T " + Number(road ? 0.04f : 0.08f) + "\r\n";
    // Curves of four points, x ascending: slide over slip speed, and the
    // steering reduction and acceleration over the car's speed.
    auto curve = [&](char key, const float (&x)[4], const float (&y)[4]) {
      for (int i = 0; i < 4; ++i) {
        t += s + key + std::to_string(i + 1) + "x " + Number(x[i]) + "\r\n";
        t += s + key + std::to_string(i + 1) + "y " + Number(y[i]) + "\r\n";
      }
    };
    const float slipX[4] = {0.0f, 0.0f, road ? 3.0f : 2.0f, road ? 20.0f : 12.0f};
    const float longY[4] = {0.0f, 0.0f, road ? 0.5f : 0.7f, road ? 0.95f : 0.97f};
    const float latY[4] = {0.0f, 0.0f, road ? c.lateral : c.lateral + 0.25f, road ? 0.85f : 0.95f};
    const float speedX[4] = {0.0f, 0.0f, top * 0.5f, top};
    const float steerY[4] = {0.0f, 0.0f, 0.35f, 0.6f};
    const float accelY[4] = {accel, accel, accel * 0.8f, accel * 0.5f};
    curve('P', slipX, longY);
    curve('S', slipX, latY);
    curve('C', speedX, steerY);
    curve('D', speedX, accelY);
  }
  return t;
}

// ---- tracks ----

// One named block of a feature: the road section and, on plain sections,
// a bend and a slope.
struct Piece {
  int section;
  float curve;
  float slope;
};

// The features a city's road is made of. Each leaves and rejoins the
// ordinary two-way road (lane profile 3), so the free blocks between them
// keep to that profile.
enum Feature { kFence, kCity, kGerman, kTunnel, kTwoLane, kTwoTunnel, kNarrow, kFour, kFourB, kThreeBroad, kMix, kBridge, kBridge2, kCrossing, kTestTrack };

struct FeatureDef {
  std::vector<int> sections;
  int aiSpeed;  // the computer drivers' speed there, written x 50
};

const FeatureDef& Def(Feature f) {
  static const FeatureDef defs[] = {
      {{1, 1}, 50},                                       // fenced road
      {{12, 11, 11, 14, 11, 11, 13}, 38},                 // through a town
      {{12, 17, 15, 15, 16, 13}, 40},                     // town with a two-lane street
      {{6, 4, 5, 5, 4, 7}, 44},                           // tunnel
      {{20, 18, 2, 18, 19}, 48},                          // two lanes
      {{20, 32, 30, 31, 30, 33, 19}, 44},                 // tunnel on a two-lane road
      {{20, 23, 3, 55, 3, 22, 19}, 35},                   // narrow road
      {{20, 28, 27, 41, 56, 27, 29, 19}, 50},             // four-lane road
      {{20, 35, 34, 59, 57, 34, 36, 19}, 50},             // four-lane road, other side
      {{20, 23, 25, 24, 24, 26, 22, 19}, 42},             // broad single road
      {{20, 23, 25, 37, 27, 38, 39, 34, 40, 26, 22, 19}, 45},  // a bit of everything
      {{8}, 46},                                          // bridge
      {{20, 58, 58, 19}, 46},                             // the other bridge
      {{9, 0, 10}, 40},                                   // crossroads
      {{50, 51}, 50},                                     // test-track stretch
  };
  return defs[f];
}

// Sections the track generator may bend and slope.
bool IsPlainSection(int s) {
  static const bool plain[60] = {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0,
                                 1, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1};
  return s >= 0 && s < 60 && plain[s];
}

struct CityRoad {
  const char* name;
  int seed;
  int borderLessOne;                             // E
  std::vector<int> start;                        // blocks 0.. (the player starts on block 4)
  std::vector<std::pair<int, Feature>> layout;  // free blocks before, then the feature
};

// Each city starts on a stretch of its own and then runs through its own
// features, all leaving and rejoining the ordinary road.
const CityRoad kCities[kCityCount] = {
    {"Aberdeen", 17, 118, {12, 11, 11, 14, 11, 13},  // granite streets
     {{2, kBridge}, {3, kFence}, {3, kCrossing}, {2, kTwoLane}, {3, kNarrow}}},
    {"Hull", 42, 120, {0, 1, 1, 1, 8, 1},  // over the estuary bridge
     {{2, kBridge2}, {3, kCity}, {2, kTunnel}, {3, kFence}}},
    {"Port Talbot", 137, 122, {20, 18, 2, 2, 2, 19},  // the works' fenced dual road
     {{2, kNarrow}, {3, kCity}, {2, kCrossing}, {2, kTwoTunnel}}},
    {"Plymouth", 271, 124, {12, 17, 15, 15, 15, 16, 13},  // the old town
     {{2, kTunnel}, {3, kThreeBroad}, {2, kBridge}, {2, kGerman}}},
    {"Harwich", 314, 126, {20, 23, 3, 3, 55, 3, 22, 19},  // a narrow quay lane
     {{2, kFour}, {2, kCity}, {3, kTwoTunnel}}},
    {"Southampton", 577, 128, {50, 51, 51, 51, 50},  // the docks' test road
     {{2, kCity}, {2, kFourB}, {3, kTunnel}, {2, kTestTrack}}},
    {"Newhaven", 1009, 130, {20, 18, 18, 18, 18, 32, 30, 31, 33, 19},  // into the cliffs
     {{2, kGerman}, {2, kFour}, {3, kBridge}}},
    {"Dover", 1234, 132, {0, 0, 0, 0, 0, 6, 4, 5, 7},  // into the chalk
     {{2, kMix}, {2, kCity}, {2, kNarrow}, {2, kTunnel}}},
    {"Ramsgate", 2718, 134, {20, 28, 27, 27, 41, 27, 29, 19},  // lanes and an underpass
     {{2, kFourB}, {2, kThreeBroad}, {2, kGerman}}},
    {"Liverpool", 4711, 136, {12, 11, 11, 11, 14, 11, 13},  // the city centre
     {{1, kMix}, {2, kTwoTunnel}, {2, kCity}, {2, kFour}, {2, kBridge2}}},
};

constexpr int kStartBlock = 4;
constexpr size_t kTrackBlocks = 140;

// A small generator for the bends and slopes of the named blocks.
struct Wiggle {
  uint32_t state;
  float Next(float range) {
    state = state * 1664525u + 1013904223u;
    return (float((state >> 8) & 0xFFFF) / 65535.0f * 2.0f - 1.0f) * range;
  }
};

struct TrackPlan {
  std::vector<std::pair<int, Piece>> named;  // block, piece
  std::vector<int> aiSpeed;                  // per block, x 50
};

TrackPlan PlanTrack(int city) {
  const CityRoad& c = kCities[city];
  TrackPlan plan;
  plan.aiSpeed.assign(kTrackBlocks, 50);
  Wiggle w{uint32_t(c.seed) * 2654435761u};
  int block = 0;
  // A straight and level start: the player starts on block 4.
  for (int section : c.start) plan.named.push_back({block++, Piece{section, 0.0f, 0.0f}});
  for (const auto& [gap, feature] : c.layout) {
    block += gap;
    const FeatureDef& def = Def(feature);
    for (int section : def.sections) {
      Piece p{section, 0.0f, 0.0f};
      if (IsPlainSection(section)) {
        p.curve = w.Next(0.3f + 0.06f * float(city));
        p.slope = w.Next(0.15f);
      }
      plan.named.push_back({block, p});
      plan.aiSpeed[size_t(block)] = def.aiSpeed;
      ++block;
    }
  }
  return plan;
}

std::string TrackText(int city) {
  const CityRoad& c = kCities[city];
  TrackPlan plan = PlanTrack(city);
  std::string t;
  t += "Track of " + std::string(c.name) + "\r\n";
  t += "R seed, L length in blocks, E the block before the border, S the start block.\r\n";
  t += "-R " + std::to_string(c.seed) + "\r\n";
  t += "-L 140\r\n";
  t += "-E " + std::to_string(c.borderLessOne) + "\r\n";
  t += "-S " + std::to_string(kStartBlock) + "\r\n";
  t += "-M 2\r\n";
  t += "\r\nB block section curve slope: the named blocks; the others are chosen at random.\r\n";
  for (const auto& [block, p] : plan.named)
    t += "-B " + std::to_string(block) + " " + std::to_string(p.section) + " " + Number(p.curve) + " " +
         Number(p.slope) + "\r\n";
  return t;
}

std::string TrackAiText(int city) {
  TrackPlan plan = PlanTrack(city);
  std::string t;
  t += "Computer drivers of " + std::string(kCities[city].name) + ": B block x speed (50 is full speed)\r\n";
  for (size_t b = 0; b < plan.aiSpeed.size(); ++b)
    t += "-B " + std::to_string(b) + " x " + std::to_string(plan.aiSpeed[b]) + "\r\n";
  return t;
}

// "vk.cnf/car/van1.txt" -> archive "vk.cnf", member "car/van1.txt".
void AddAt(DataSet& data, const char* path, const std::string& text) {
  std::string p(path);
  size_t slash = p.find('/');
  data.AddText(p.substr(0, slash), p.substr(slash + 1), text);
}

}  // namespace

void AddConfigData(DataSet& data) {
  for (int type = 0; type < kVehicleTypeCount; ++type) AddAt(data, CarTuningPath(type), CarTuningText(kCars[type]));
  for (int city = 0; city < kCityCount; ++city) {
    AddAt(data, TrackConfigPath(city), TrackText(city));
    AddAt(data, TrackAiConfigPath(city), TrackAiText(city));
  }
}
