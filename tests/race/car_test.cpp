// The car and its wheels: what a new car holds, the car classes and the
// vehicle types, placing a car on the road and repairing it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "race/car_collision.h"
#include "tests/race/car_fixture.h"

using namespace carfixture;

namespace {

TEST(CarData, ANewCarAndItsWheels) {
  BasicCar car;
  EXPECT_EQ(car.massFactor, 1.0f);
  EXPECT_EQ(car.body, nullptr);
  EXPECT_EQ(car.tuning, nullptr);
  EXPECT_EQ(car.damagePoints, 0.0f);
  // Stops the test here on a null rectangle, because the checks below dereference it.
  ASSERT_NE(car.collisionRect, nullptr);
  EXPECT_EQ(car.collisionRect->owner, &car);
  EXPECT_EQ(car.collisionRect->parent, &car);
  EXPECT_EQ(car.collisionRect->type, kNodeCollision);
  EXPECT_EQ(car.collisionRect->cornerCount, 4);
  // The order runs round the outline from the left rear corner, and the second coordinate is the
  // distance along the car. A directly built car reaches 40 that way, while the vehicle table
  // lists a half length of 44 even for its BasicCar row.
  const Vec2 corners[4] = {{-20, -40}, {-20, 40}, {20, 40}, {20, -40}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(car.collisionRect->localCorners[i].x, corners[i].x);
    EXPECT_EQ(car.collisionRect->localCorners[i].y, corners[i].y);
  }
  // The class marks the front wheels driven.
  EXPECT_EQ(car.wheels[0].driven, 1);
  EXPECT_EQ(car.wheels[1].driven, 1);
  EXPECT_EQ(car.wheels[2].driven, 0);
  EXPECT_EQ(car.wheels[3].driven, 0);
  const Wheel& w = car.wheels[0];
  EXPECT_EQ(w.diameter, 1.0f);
  EXPECT_EQ(w.owner, &car);
  // The first two points of both curves coincide, so the first span has no length and the rise
  // starts from the origin.
  const Vec2 longCurve[4] = {{0, 0}, {0, 0}, {2.0f, 0.85f}, {15.0f, 0.99f}};
  const Vec2 latCurve[4] = {{0, 0}, {0, 0}, {2.0f, 0.55f}, {15.0f, 0.9f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(w.slideLong[i].x, longCurve[i].x);
    EXPECT_EQ(w.slideLong[i].y, longCurve[i].y);
    EXPECT_EQ(w.slideLat[i].x, latCurve[i].x);
    EXPECT_EQ(w.slideLat[i].y, latCurve[i].y);
  }
}

TEST(CarData, AttachingATyre) {
  Wheel w;
  std::unique_ptr<MeshObject> tyre(NewTyre(12, 7, -33));
  // The wheel takes over the tyre's offset and the tyre's own position becomes zero, so the offset
  // is not counted twice down the node chain. The tyre still belongs to the test's unique_ptr.
  w.AttachTyre(tyre.get());
  EXPECT_EQ(w.tyre, tyre.get());
  EXPECT_EQ(tyre->parent, &w);
  EXPECT_EQ(tyre->position.x, 0.0f);
  EXPECT_EQ(w.position.x, 12.0f);
  EXPECT_EQ(w.restOffset.y, 7.0f);
  EXPECT_EQ(w.modelOffset.z, -33.0f);
  EXPECT_EQ(w.contact.x, 12.0f);
  // Height 30 does not come from the tyre's own y: it is 7 here and 10 in the body test, and both
  // give 30.
  EXPECT_EQ(w.contact.y, 30.0f);
  EXPECT_EQ(w.height, 30.0f);
  EXPECT_EQ(w.prevContact.y, 30.0f);
  EXPECT_EQ(w.IsGrounded(), 1);
  EXPECT_EQ(w.diameter, 20.0f);
  EXPECT_EQ(w.cachedLateralSpeed, kSlideCacheUnset);
  w.AttachTyre(nullptr);  // nothing happens
  EXPECT_EQ(w.tyre, tyre.get());
}

TEST(CarData, AttachingTheBody) {
  BasicCar car;
  std::unique_ptr<MeshObject> tyres[4];
  // The layout is symmetric about the middle; the added 4 and 8 shift it, so the expected mean is
  // not zero. In x the wheels stand at 14, -6, 14, -6, which averages 4; in z at 38, 38, -22, -22,
  // which averages 8.
  const float x[4] = {10, -10, 10, -10}, z[4] = {30, 30, -30, -30};
  for (int k = 0; k < 4; ++k) {
    tyres[k].reset(NewTyre(x[k] + 4, 10, z[k] + 8));
    car.wheels[k].AttachTyre(tyres[k].get());
  }
  std::unique_ptr<MeshObject> body(NewBody());
  body->position = Vec3(1, 2, 3);
  // The tyres must be attached first, since the car's position is worked out here from the
  // contacts they set. The body's nonzero position beforehand shows that attaching clears it.
  car.AttachBody(body.get());
  EXPECT_EQ(car.body, body.get());
  EXPECT_EQ(body->parent, &car);
  EXPECT_EQ(body->position.x, 0.0f);
  EXPECT_EQ(body->position.y, 0.0f);
  // The mean of the contacts, which stand at height 30 until placed.
  for (const Vec3* p : {&car.position, &car.prevPosition}) {
    EXPECT_FLOAT_EQ(p->x, 4.0f);
    EXPECT_FLOAT_EQ(p->y, 30.0f);
    EXPECT_FLOAT_EQ(p->z, 8.0f);
  }
  car.AttachBody(nullptr);  // nothing happens
  EXPECT_EQ(car.body, body.get());
}

TEST(CarData, TheVehicleTypes) {
  const struct {
    int type;
    const char* tuning;
    const char* cls;
    float mass, w, l;
  } rows[] = {
      {0, "van1", "VanCar", 1.1f, 20, 44},         {1, "police", "PoliceCar", 0.95f, 20, 44},
      {2, "golf", "CompactCar", 0.85f, 20, 44},    {3, "basic", "BasicCar", 1.0f, 20, 44},
      {4, "porsche", "SportsCar", 1.05f, 20, 44},  {5, "hooptie", "HooptieCar", 0.9f, 20, 44},
      {6, "truck", "TruckCar", 1.5f, 32, 80},      {7, "playerc2", "PlayerCar2", 1.05f, 20, 44},
      {8, "playerc1", "PlayerCar1", 1.1f, 20, 44}, {9, "corvette", "PlayerCar1", 1.05f, 20, 44},
      {10, "suv", "SuvCar", 2.25f, 24, 60},        {11, "mini", "CompactCar", 0.4f, 20, 44},
  };
  // Mass belongs to the type rather than the class: types 8 and 9 are both PlayerCar1 with 1.1 and
  // 1.05, and types 2 and 11 are both CompactCar with 0.85 and 0.4.
  for (const auto& r : rows) {
    const VehicleType* t = GetVehicleType(r.type);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->tuningName, r.tuning);
    EXPECT_STREQ(t->className, r.cls);
    EXPECT_EQ(t->massFactor, r.mass);
    EXPECT_EQ(t->halfWidth, r.w);
    EXPECT_EQ(t->halfLength, r.l);
    std::unique_ptr<Car> car(NewCarOfType(r.type));
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->massFactor, r.mass);
    EXPECT_EQ(car->wheels[0].driven, 1);
    EXPECT_EQ(car->wheels[3].driven, 0);
  }
  EXPECT_EQ(GetVehicleType(12), nullptr);
  // -1 has to be accepted, because it is what VehicleTypeOfChosenCar answers for a choice without
  // a car.
  EXPECT_EQ(NewCarOfType(-1), nullptr);
  EXPECT_EQ(NewCarOfType(12), nullptr);
  // Each type builds its own class.
  const auto isA = [](int type, auto* probe) {
    // The probe is a null pointer used just for its static type. A class derived from the probed
    // one would pass too, and a null car gives false.
    std::unique_ptr<Car> car(NewCarOfType(type));
    return dynamic_cast<decltype(probe)>(car.get()) != nullptr;
  };
  EXPECT_TRUE(isA(0, (VanCar*)nullptr));
  EXPECT_TRUE(isA(1, (PoliceCar*)nullptr));
  EXPECT_TRUE(isA(6, (TruckCar*)nullptr));
  EXPECT_TRUE(isA(9, (PlayerCar1*)nullptr));
  EXPECT_TRUE(isA(10, (SuvCar*)nullptr));
  EXPECT_TRUE(isA(11, (CompactCar*)nullptr));
}

TEST(CarData, ChosenCarsAreTheirVehicleTypes) {
  // Choices 1 to 7 have a car and the values on either side give -1. Choice 6, for example, is
  // type 1, the police row.
  const int expected[9] = {-1, 7, 8, 9, 10, 11, 1, 6, -1};
  for (int chosen = 0; chosen <= 8; ++chosen) EXPECT_EQ(VehicleTypeOfChosenCar(chosen), expected[chosen]) << chosen;
}

TEST(CarPlace, AVelocityOfLength100IsStoredAsLength80) {
  FixtureCar f;
  const struct {
    Vec3 given, stored;
  } cases[] = {
      {{60, 0, 80}, {48, 0, 64}},
      {{0, 0, 80}, {0, 0, 80}},   // 80 is kept
      {{30, 9, 40}, {30, 9, 40}}, // 50 across the road: kept with its fall
      {{0, 70, 60}, {0, 70, 60}}, // 60 across the road, however fast it falls
      // 100 across the road: the whole vector is brought to length 80.
      {{60, 30, 80}, {60 * 80 / std::sqrt(10900.0f), 30 * 80 / std::sqrt(10900.0f), 80 * 80 / std::sqrt(10900.0f)}},
  };
  for (const auto& c : cases) {
    // The limit of 80 is tested on x and z alone, but the scaling divides by the full length. (0,
    // 70, 60) is about 92.2 long and stays as given; (60, 30, 80) is about 104.4 long and becomes
    // roughly (46.0, 23.0, 61.3).
    f.car.Place(Vec3(0, 0, 1), c.given, Vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(f.car.velocity.x, c.stored.x);
    EXPECT_FLOAT_EQ(f.car.velocity.y, c.stored.y);
    EXPECT_FLOAT_EQ(f.car.velocity.z, c.stored.z);
  }
}

class SlopedRoad : public RoadSurface {
 public:
  // A plane makes the mean of the four wheel heights equal the height at the centre, and the
  // unequal slopes would reveal swapped axes.
  float HeightAt(float x, float z) override { return 0.5f * x + 0.25f * z; }
  int OffRoad() override { return 0; }
};

TEST(CarPlace, TheCarStandsOnTheRoadLookingAlongItsDirection) {
  SlopedRoad road;
  RoadGuard guard(&road);
  FixtureCar f;
  f.car.damagePoints = 33;
  // The direction has length 2, so the row of length 1 checked below shows that it is normalised.
  f.car.Place(Vec3(2, 0, 0), Vec3(1, 0, 0), Vec3(100, 50, 200));
  // Looking along +x: the right side is -z.
  EXPECT_FLOAT_EQ(f.car.local.m[2][0], 1.0f);
  EXPECT_FLOAT_EQ(f.car.local.m[0][2], -1.0f);
  const Wheel& rf = f.car.wheels[0];
  // The right front wheel sits 30 ahead and 10 to the right. Ahead is +x and right is -z, so (100,
  // 200) becomes (130, 190).
  EXPECT_FLOAT_EQ(rf.contact.x, 130.0f);
  EXPECT_FLOAT_EQ(rf.contact.z, 190.0f);
  EXPECT_FLOAT_EQ(rf.contact.y, 0.5f * 130.0f + 0.25f * 190.0f);
  EXPECT_FLOAT_EQ(rf.height, rf.contact.y);
  EXPECT_EQ(rf.heightVelocity, -0.1f);
  // The height of 50 passed in is dropped: the road gives 50 + 50 = 100 at the centre.
  EXPECT_FLOAT_EQ(f.car.position.y, 0.5f * 100.0f + 0.25f * 200.0f);  // the mean of the four
  // The previous positions lie one velocity behind, 100 - 1 and 130 - 1, so the next step sees the
  // car already moving at the given speed.
  EXPECT_FLOAT_EQ(f.car.prevPosition.x, 99.0f);
  EXPECT_FLOAT_EQ(rf.prevContact.x, 129.0f);
  EXPECT_EQ(f.car.damagePoints, 0.0f);
}

TEST(CarPlace, AZeroDirectionGivesZeroZAndXRows) {
  FixtureCar f;
  // Normalising a zero vector must give zero, not a division by zero. The side row is then zero as
  // well, while the up row stays intact.
  f.car.Place(Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(1, 2, 3));
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(f.car.local.m[2][c], 0.0f);
    EXPECT_EQ(f.car.local.m[0][c], 0.0f);
  }
  EXPECT_EQ(f.car.local.m[1][1], 1.0f);
  EXPECT_EQ(f.car.position.x, 1.0f);
  EXPECT_EQ(f.car.position.y, 0.0f);  // on the road
}

TEST(CarPlace, RepairPutsTheTyresBackAndTakesTheDentsOut) {
  FixtureCar f;
  f.car.pristineBody = NewBody();
  for (Wheel& w : f.car.wheels) w.pristineTyre = NewTyre(0, 0, 0);
  // Dent the body, knock a tyre off.
  f.body->mesh->vertices[0].position.x += 4;
  Wheel& lf = f.car.wheels[1];
  // The hit lands on the left front wheel's own contact. The two asserts after it make sure the
  // tyre really moved over to the body, or the repair would have nothing to undo.
  f.car.ApplyImpact(lf.contact, Vec3(1, 0, 0), 3.0f);
  ASSERT_EQ(lf.damageLevel, 2);
  ASSERT_EQ(lf.tyre->parent, f.body.get());

  f.car.RepairAndPlace(Vec3(0, 0, 1), Vec3(0, 0, 0), Vec3(0, 0, 0));
  EXPECT_EQ(lf.tyre->parent, &lf);
  EXPECT_EQ(lf.tyre->position.x, 0.0f);
  EXPECT_EQ(lf.tyre->position.y, 0.0f);
  EXPECT_EQ(lf.position.x, -10.0f);
  EXPECT_EQ(lf.position.y, 10.0f);
  EXPECT_EQ(lf.restOffset.y, 10.0f);
  EXPECT_EQ(lf.tyre->local.m[0][1], 0.0f);
  EXPECT_EQ(f.body->mesh->vertices[0].position.x, f.car.pristineBody->mesh->vertices[0].position.x);
  // Whoever repairs a car must clear this level too; in the step model a wheel at 2 or more keeps
  // zero spin and does not steer.
  EXPECT_EQ(lf.damageLevel, 2);  // the driver resets it
  // The test owns the pristine copies. The car still points at them afterwards, so no repair may
  // follow.
  delete f.car.pristineBody;
  for (Wheel& w : f.car.wheels) delete w.pristineTyre;
}

TEST(CarPlace, TheWorldMatrixOfOneNode) {
  SceneNode parent, child;
  child.Attach(&parent);
  parent.local = Matrix4::EulerRotation(0, 1.5707964f, 0);
  parent.position = Vec3(100, 0, 0);
  // The parent comes first, because the child's matrix is built from the parent's world matrix and
  // one call updates one node.
  UpdateNodeWorldMatrix(&parent);
  // The parent's 100 is left out, which is why the child ends at x = 10 and not 110: the quarter
  // turn about y carries (0, 0, 10) to (10, 0, 0).
  EXPECT_EQ(parent.world.m[3][0], 0.0f);  // no parent: no position term
  child.position = Vec3(0, 0, 10);
  child.pivot = Vec3(1, 0, 0);
  UpdateNodeWorldMatrix(&child);
  const Vec3 origin = Vec3(0, 0, 0).Transformed(child.world);
  // T(-pivot) x identity x T(pivot) is the identity: the child sits at its
  // position turned by the parent.
  EXPECT_NEAR(origin.x, 10.0f, 1e-5f);
  EXPECT_NEAR(origin.z, 0.0f, 1e-5f);
}

}  // namespace
