// Steps the 32 cars of a race for one simulated hour of 25 ms steps and
// prints how many car steps a second of wall time that is. The cars are the
// demo vehicles of every type, built as the race builds them, each driving
// its own wide circle on the flat road, at the distances from the viewer
// that a race spreads them over (so the near ones roll their tyres and lean).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "media/data_path.h"
#include "race/car.h"
#include "race/car_assembly.h"
#include "tests/race/car_demo.h"

int main() {
  SetDataFolder(KR_BIN_DIR);
  constexpr int kCars = 32;
  constexpr int kSteps = 3600 * 40;  // one hour of 25 ms steps

  std::vector<std::unique_ptr<cardemo::DemoCar>> types;
  for (int t = 0; t < 12; ++t) types.push_back(std::make_unique<cardemo::DemoCar>(t));
  std::vector<Car*> cars;
  std::vector<std::unique_ptr<Car>> extra;
  for (int i = 0; i < kCars; ++i) {
    cardemo::DemoCar& d = *types[size_t(i % 12)];
    Car* car = d.car.get();
    if (i >= 12) {
      extra.emplace_back(NewCarOfType(d.type));
      car = extra.back().get();
      BuildRaceCar(&d.textures, car, &d.set, nullptr, nullptr, nullptr, d.type, nullptr);
      car->SetTuning(d.tuning.get());
    }
    car->Place(Vec3(0, 0, 1), Vec3(0, 0, 0), Vec3(float(i % 8) * 400.0f, 0, float(i / 8) * 400.0f));
    car->engineEngaged = 1;
    cars.push_back(car);
  }

  const auto start = std::chrono::steady_clock::now();
  for (int step = 0; step < kSteps; ++step)
    for (int i = 0; i < kCars; ++i) {
      Car* car = cars[size_t(i)];
      const float steer = 0.01f + 0.002f * float(i % 5);
      const float drive = 6.0f + float(i % 7);
      const float viewer = float(i) * 40.0f;  // the player's car at 0, the rest further off
      car->Step(steer, drive, 0.0f, 0, viewer, 0);
    }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  double checksum = 0;
  for (Car* car : cars) checksum += std::fabs(car->position.x) + std::fabs(car->position.z);
  const double carSteps = double(kCars) * double(kSteps);
  std::printf("car_bench: %d cars x %d steps (one simulated hour) in %.2f s: %.0f car steps/s, %.0f x real time"
              " (checksum %.0f)\n",
              kCars, kSteps, seconds, carSteps / seconds, 3600.0 / seconds, checksum);

  for (auto& car : extra) ReleaseRaceCarParts(car.get());
  extra.clear();
  types.clear();
  return 0;
}
