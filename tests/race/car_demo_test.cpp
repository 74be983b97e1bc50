// The demo vehicles of the data set, built as the race builds them: every
// type's models load and assemble into a car with four tyres, a body, its
// lower-detail bodies, light markers and a brake light; the paints switch;
// the car fits its collision rectangle, stands on its tyres and drives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/material.h"
#include "media/image.h"
#include "race/car_collision.h"
#include "tests/media/archive_fixture.h"
#include "tests/race/car_demo.h"

using cardemo::DemoCar;

namespace {

// Builds each of the twelve vehicle types through DemoCar, which loads, assembles, places and
// settles a car in its constructor, then checks the result. Four tests loop over the types, with a
// trace naming the one that failed, and the last loads pictures alone. AsRgb turns a texture into
// three-byte pixels, which MeanBrightness and the paint comparison read. The fixture holds the
// data folder guard, so it is in place before a test body builds a car and outlives that car.
class CarDemoTest : public ::testing::Test {
 protected:
  DataFolderGuard guard{KR_BIN_DIR};
};

// The picture's first level as bytes B, G, R.
std::unique_ptr<Image> AsRgb(const Texture* t) {
  // The conversion runs on a clone, so the texture the car's material still uses keeps its own
  // format. The clone can be null, which callers have to check.
  std::unique_ptr<Image> copy(const_cast<Texture*>(t)->Clone());
  if (copy) copy->Convert(Rgb24);
  return copy;
}

// The mean of the picture's top rows (of a paint: the sides).
float MeanBrightness(const Texture* t, float share = 1.0f) {
  std::unique_ptr<Image> rgb = AsRgb(t);
  if (!rgb || !rgb->pixels) return 0;
  double sum = 0;
  // With a share of 0.5, a picture 256 rows high contributes its first 128 rows. The pixels are
  // read as one run without row padding, three bytes each, hence n * 3 below.
  const int n = rgb->width * int(float(rgb->height) * share);
  for (int i = 0; i < n * 3; ++i) sum += rgb->pixels[i];
  return float(sum / (n * 3));
}

Material* MaterialWithMap(MeshObject* body, const char* word) {
  // Each hit overwrites the one before, so the last matching material is returned, or null if none
  // matches. The search is case-sensitive.
  Material* found = nullptr;
  Material** list = body->mesh->ListMaterials();
  for (Material** m = list; m && *m; ++m)
    if ((*m)->texture && std::strstr((*m)->texture->name.Get(), word)) found = *m;
  // ListMaterials hands over a null-terminated array that the caller frees. Only the array goes;
  // the materials still belong to the mesh's users.
  delete[] list;
  return found;
}

// Indexed by vehicle type, in the order of kCarTypeModels. Null marks a type without a second
// paint, for which SetPaint must be harmless.
const char* const kSecondPaints[12] = {"zd.dat/eutex/van_yel.jpg", "zd.dat/eutex/cav_org.jpg", "zd.dat/eutex/bmw_blu.jpg",
                                       nullptr, "zd.dat/eutex/tt_blu.jpg", "zd.dat/eutex/hprelude2.jpg",
                                       "zd.dat/eutex/trk_grn.jpg", "zd.dat/eutex/merc_slv.jpg", "zd.dat/eutex/pors_blk.jpg",
                                       "zd.dat/eutex/fer_blu.jpg", nullptr, nullptr};

TEST_F(CarDemoTest, EveryTypeAssemblesIntoACar) {
  for (int type = 0; type < 12; ++type) {
    SCOPED_TRACE(type);
    // Capture has to start before the constructor, because the models load there and print their
    // complaints. It ends before the first ASSERT can leave the test.
    testing::internal::CaptureStdout();
    DemoCar d(type);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Could not"), std::string::npos) << out;
    EXPECT_EQ(out.find("No "), std::string::npos) << out;
    ASSERT_EQ(d.main->loadFailed, 0);
    Car& car = *d.car;
    ASSERT_NE(car.body, nullptr);
    for (int k = 0; k < 4; ++k) {
      ASSERT_NE(car.wheels[k].tyre, nullptr) << k;
      EXPECT_EQ(car.wheels[k].tyre->parent, &car.wheels[k]);
      EXPECT_EQ(car.wheels[k].parent, &car);
      EXPECT_GT(car.wheels[k].diameter, 9.0f);
    }
    // The table names lower-detail models for types 0 to 9 only; 10 and 11 have null paths and so
    // must end up with no such bodies.
    const bool lods = type < 10;
    EXPECT_EQ(car.lodBodies[0] != nullptr, lods);
    EXPECT_EQ(car.lodBodies[1] != nullptr, lods);
    if (lods) {
      ASSERT_NE(car.body->lods->first, nullptr);
      EXPECT_EQ(car.body->lods->first->distance, 450.0f);
      ASSERT_NE(car.body->lods->first->next, nullptr);
      EXPECT_EQ(car.body->lods->first->next->distance, 750.0f);
      // The tyres switch at 550, between the body's two switches at 450 and 750.
      EXPECT_EQ(d.set.tyres[0]->lods->first->distance, 550.0f);
    }
    for (const char* marker : {"HeadR", "HeadL", "BrakeR", "BrakeL", "SignalRF", "SignalRB", "SignalLF", "SignalLB"})
      EXPECT_NE(d.main->FindNodeObject(marker), nullptr) << marker;
    // The head lights at the nose, the brake lights at the tail, the right
    // ones on the right.
    const Vec3 headR = d.main->FindNodeObject("HeadR")->position;
    const Vec3 brakeL = d.main->FindNodeObject("BrakeL")->position;
    EXPECT_GT(headR.z, 20.0f);
    EXPECT_GT(headR.x, 3.0f);
    EXPECT_LT(brakeL.z, -20.0f);
    EXPECT_LT(brakeL.x, -3.0f);

    ASSERT_NE(car.brakeLightMaterial, nullptr);
    EXPECT_EQ(car.brakeLightMaterial->shadeMode, 0);
    const std::string brake = car.brakeLightMaterial->texture->name.Get();
    // The match is in capitals although the table's paths are lower case, so it depends on how the
    // texture stores its name.
    EXPECT_TRUE(brake.find("BRK") != std::string::npos || brake.find("B0_") != std::string::npos) << brake;

    // Windows darker than the paint.
    Material* glass = MaterialWithMap(car.body, "glass");
    // The body's first polygon is taken to be painted. The car's own material is then found by
    // sharing that very texture object, not by name.
    Material* paint = nullptr;
    for (Material* m : car.ownMaterials)
      if (m->texture && m->texture == car.body->mesh->polygons[0].material->texture) paint = m;
    ASSERT_NE(glass, nullptr);
    ASSERT_NE(paint, nullptr);
    // The glass must be darker by more than 10 of 255 levels: a glass mean of 60 needs a paint
    // mean above 70.
    EXPECT_LT(MeanBrightness(glass->texture) + 10.0f, MeanBrightness(paint->texture, 0.5f));
  }
}

TEST_F(CarDemoTest, BothPaintsOfEveryType) {
  for (int type = 0; type < 12; ++type) {
    SCOPED_TRACE(type);
    DemoCar d(type);
    Car& car = *d.car;
    if (!kSecondPaints[type]) {
      EXPECT_EQ(car.paintTextures[0], nullptr);
      car.SetPaint(1);  // changes nothing
      continue;
    }
    ASSERT_NE(car.paintTextures[0], nullptr);
    ASSERT_NE(car.paintTextures[1], nullptr);
    EXPECT_STREQ(car.paintTextures[1]->name.Get(), kSecondPaints[type]);
    // The material is looked up once, before any switch. SetPaint is expected to swap the texture
    // inside this same object, so the pointer serves all three checks.
    Material* tx1 = nullptr;
    Material** list = car.body->mesh->ListMaterials();
    for (Material** m = list; *m; ++m)
      if (std::strcmp((*m)->name.Get(), "tx1") == 0) tx1 = *m;
    delete[] list;
    ASSERT_NE(tx1, nullptr);
    EXPECT_EQ(tx1->texture, car.paintTextures[0]);
    car.SetPaint(1);
    EXPECT_EQ(tx1->texture, car.paintTextures[1]);
    // The two paints are two colours: the middle of the side differs.
    std::unique_ptr<Image> first = AsRgb(car.paintTextures[0]), second = AsRgb(car.paintTextures[1]);
    ASSERT_TRUE(first && second && first->pixels && second->pixels);
    // For a 256 by 256 picture this is row 32, column 85, giving byte (8192 + 85) * 3 = 24831. The
    // offset is reused for the second picture, so both need the same size.
    const size_t at = (size_t(first->width) * size_t(first->height / 8) + size_t(first->width / 3)) * 3;
    int difference = 0;
    for (int c = 0; c < 3; ++c) difference += std::abs(int(first->pixels[at + c]) - int(second->pixels[at + c]));
    EXPECT_GT(difference, 40);
    car.SetPaint(0);
    EXPECT_EQ(tx1->texture, car.paintTextures[0]);
  }
}

TEST_F(CarDemoTest, CarsFitTheirRectanglesAndStandOnTheirTyres) {
  for (int type = 0; type < 12; ++type) {
    SCOPED_TRACE(type);
    DemoCar d(type);
    Car& car = *d.car;
    const VehicleType* vt = GetVehicleType(type);
    const MeshData& body = *car.body->mesh;
    const Vec3 lo = body.MinCorner(), hi = body.MaxCorner();
    EXPECT_LE(hi.x, vt->halfWidth);
    EXPECT_GE(lo.x, -vt->halfWidth);
    EXPECT_LE(hi.z, vt->halfLength);
    EXPECT_GE(lo.z, -vt->halfLength);
    // The rectangle is twice halfLength long, so the body must fill over 70 percent of its length
    // and, below, 75 percent of its width.
    EXPECT_GT(hi.z - lo.z, 1.4f * vt->halfLength);  // a car as long as its rectangle, near enough
    EXPECT_GT(hi.x - lo.x, 1.5f * vt->halfWidth);
    EXPECT_NEAR(hi.z, -lo.z, 1.0f);                 // centred on the wheels
    for (const Wheel& w : car.wheels) {
      // Wheel positions are relative to the car, and the road lies at y = 0. The centre less the
      // radius is therefore the tyre's lowest point.
      const float centre = car.position.y + w.position.y;
      EXPECT_NEAR(centre - w.diameter * 0.5f, 0.0f, 0.6f);  // the tyre on the road
      EXPECT_EQ(w.IsGrounded(), 1);
    }
    EXPECT_GT(car.position.y + car.body->position.y + lo.y, 1.0f);  // the body above it
    EXPECT_LT(car.position.y + car.body->position.y + hi.y, 80.0f);
  }
}

TEST_F(CarDemoTest, EveryTypeDrivesOnItsTuning) {
  for (int type = 0; type < 12; ++type) {
    SCOPED_TRACE(type);
    DemoCar d(type);
    Car& car = *d.car;
    car.engineEngaged = 1;
    // Half the tuning's F[0] is both the drive passed to each step and the yardstick for the final
    // speed: a drive of 10 must yield over 6.
    const float drive = d.tuning->F[0] * 0.5f;
    for (int step = 0; step < 300; ++step) {
      // Steps 0 to 150 run straight and the remaining 149 steer slightly, so both cases are
      // covered in one run.
      car.Step(step > 150 ? 0.03f : 0.0f, drive, 0.0f, 0, 0.0f, 0);
      ASSERT_TRUE(std::isfinite(car.position.x) && std::isfinite(car.position.y) && std::isfinite(car.position.z));
    }
    EXPECT_GT(car.position.z, 300.0f);
    EXPECT_GT(HorizontalLength(car.velocity), drive * 0.6f);
    for (const Wheel& w : car.wheels) EXPECT_EQ(w.IsGrounded(), 1);
  }
}

TEST_F(CarDemoTest, EveryBrakeLightPictureOfTheTableLoads) {
  for (const auto& pair : cardemo::kBrakeLightFiles)
    for (const char* path : pair) {
      Image picture;
      EXPECT_TRUE(picture.Load(path) && !picture.Failed() && picture.pixels) << path;
    }
  // DemoCar loads this same picture for the types whose table row sets chrome.
  Image chrome;
  EXPECT_TRUE(chrome.Load("vk.dat/newtex/chrome.jpg"));
}

}  // namespace
