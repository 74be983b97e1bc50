// Cars against cars and against limiters: the point test, the push and its
// shares, the crash sounds and damage by impact speed, the limiter push, the
// dents and the tyres coming off, the chrome overlay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/material.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/timer.h"
#include "race/car_collision.h"
#include "race/sound_list.h"
#include "tests/race/car_fixture.h"

using namespace carfixture;

namespace {

// Two fixture cars in one scene, so their world matrices carry their places.
struct TwoCars {
  TwoCars() {
    a.car.Attach(&scene);
    b.car.Attach(&scene);
    race.playerCar = &a.car;
  }
  void Put(Car& car, float x, float z, const Vec3& velocity) {
    car.Place(Vec3(0, 0, 1), velocity, Vec3(x, 0, z));
    UpdateNodeWorldMatrix(&car);
    car.collisionRect->UpdateWorldCorners();
  }
  Scene scene;
  FixtureCar a, b;
  QuietRace race;
};

TEST(CarCollision, IsInsideEdge) {
  const Vec2 a(0, 10), b(0, 0);  // the edge from (0, 0) to (0, 10); inside is +x
  const struct {
    Vec3 p;
    int inside;
  } cases[] = {{{1, 0, 5}, 1}, {{-1, 0, 5}, 0}, {{0, 0, 5}, 0}, {{30, 0, -50}, 1}};
  for (const auto& c : cases) {
    gCollisionMinDepth = 9999999.0f;
    EXPECT_EQ(IsInsideEdge(a, b, c.p), c.inside) << c.p.x;
    if (c.inside) {
      EXPECT_LT(gCollisionMinDepth, 9999999.0f);
    } else {
      EXPECT_EQ(gCollisionMinDepth, 9999999.0f);
    }
  }
}

TEST(CarCollision, PushOutPoint) {
  CollisionRect rect;
  rect.SetHalfSize(20, 44);
  rect.UpdateWorldCorners();  // no parent: the car's own frame
  const Vec3 centre(0, 0, 0);
  const Vec3 p = PushOutPoint(centre, &rect, Vec3(18, 0, 0));
  EXPECT_GT(p.x, 0.0f);
  EXPECT_NEAR(p.z, 0.0f, 1e-6f);
  EXPECT_NEAR(p.x, std::fabs(gCollisionMinDepth), 1e-5f);
  const Vec3 deeper = PushOutPoint(centre, &rect, Vec3(10, 0, 0));
  EXPECT_GT(deeper.x, p.x);  // a point further in has a larger margin
  const Vec3 outside = PushOutPoint(centre, &rect, Vec3(21, 0, 0));
  EXPECT_EQ(outside.x, 0.0f);
  // Beyond 350 from the centre nothing is tested.
  const struct {
    float centreX;
    bool tested;
  } reach[] = {{400, false}, {361, false}, {359, true}, {320, true}};
  for (const auto& r : reach) {
    const Vec3 q = PushOutPoint(Vec3(r.centreX, 0, 0), &rect, Vec3(10, 0, 0));
    EXPECT_EQ(q.x != 0.0f || q.z != 0.0f, r.tested) << r.centreX;
  }
}

TEST(CarCollision, TheCornersOfATurnedCar) {
  Scene scene;
  FixtureCar f;
  f.car.Attach(&scene);
  f.car.collisionRect->SetHalfSize(20, 44);
  f.car.Place(Vec3(1, 0, 0), Vec3(0, 0, 0), Vec3(100, 0, 50));  // looking along +x: its right is -z
  UpdateNodeWorldMatrix(&f.car);
  f.car.collisionRect->UpdateWorldCorners();
  const Vec2 expected[4] = {{100 - 44, 50 + 20}, {100 + 44, 50 + 20}, {100 + 44, 50 - 20}, {100 - 44, 50 - 20}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(f.car.collisionRect->worldCorners[i].x, expected[i].x, 1e-4f) << i;
    EXPECT_NEAR(f.car.collisionRect->worldCorners[i].y, expected[i].y, 1e-4f) << i;
  }
}

TEST(CarCollision, CarsTwoHundredAndOneApartNeverCollide) {
  TwoCars t;
  RaceGuard guard(&t.race);
  t.Put(t.a.car, 0, 0, Vec3(0, 0, 0));
  t.Put(t.b.car, 0, 201, Vec3(0, 0, 0));
  // Even with B's rectangle stretched over all of A's corners.
  const Vec2 wide[4] = {{-30, -60}, {-30, 60}, {30, 60}, {30, -60}};
  for (int i = 0; i < 4; ++i) t.b.car.collisionRect->worldCorners[i] = wide[i];
  EXPECT_EQ(t.a.car.collisionRect->CollideWithCar(&t.b.car), 0.0f);
  t.Put(t.b.car, 0, 199, Vec3(0, 0, 0));
  for (int i = 0; i < 4; ++i) t.b.car.collisionRect->worldCorners[i] = wide[i];
  EXPECT_GT(t.a.car.collisionRect->CollideWithCar(&t.b.car), 0.0f);  // 199 apart they do
  t.Put(t.b.car, 5, 75, Vec3(0, 0, 0));
  EXPECT_GT(t.a.car.collisionRect->CollideWithCar(&t.b.car), 0.0f);
}

TEST(CarCollision, MassFactorsShareThePush) {
  TwoCars t;
  RaceGuard guard(&t.race);
  t.a.car.massFactor = 1.5f;
  t.b.car.massFactor = 1.0f;
  t.Put(t.a.car, 0, 0, Vec3(0, 0, 0));
  t.Put(t.b.car, 5, 75, Vec3(0, 0, -20));  // coming back at 20
  const float push = t.a.car.collisionRect->CollideWithCar(&t.b.car);
  // The closing speed (20) is longer than the corner's push-out: it becomes
  // the push. sA = 2 x 1.5 / 2.5 = 1.2: A moves 0.8 x 0.25 = 0.2 of it, B 0.3.
  EXPECT_FLOAT_EQ(push, 20.0f);
  EXPECT_NEAR(t.a.car.position.z, -4.0f, 1e-5f);
  EXPECT_NEAR(t.b.car.position.z, 81.0f, 1e-5f);
  EXPECT_NEAR(t.a.car.velocity.z, -4.0f, 1e-5f);
  EXPECT_NEAR(t.b.car.velocity.z, -14.0f, 1e-5f);
  // The axles nearest the hit (A's front, B's rear) move once more and are
  // kicked by half their share.
  EXPECT_NEAR(t.a.car.wheels[0].contact.z, 30.0f - 8.0f, 1e-4f);
  EXPECT_NEAR(t.a.car.wheels[2].contact.z, -30.0f - 4.0f, 1e-4f);
  EXPECT_NEAR(t.a.car.wheels[0].heightVelocity, -0.1f + 2.0f, 1e-5f);
  EXPECT_NEAR(t.a.car.wheels[2].heightVelocity, -0.1f, 1e-6f);
  EXPECT_NEAR(t.b.car.wheels[2].heightVelocity, -0.1f + 3.0f, 1e-5f);
  EXPECT_NEAR(t.b.car.wheels[0].heightVelocity, -0.1f, 1e-6f);
}

TEST(CarCollision, CrashSoundsAndDamageByImpact) {
  const struct {
    float impact;
    int slotA, slotB;  // the two samples it may play (the same for heavy)
    float volume, points;
  } rows[] = {
      {0.5f, -1, -1, 0, 0},
      {3.0f, SlotCrashLightA, SlotCrashLightB, 0.488f, 2},
      {4.9f, SlotCrashLightA, SlotCrashLightB, 4.9f * 0.146f + 0.05f, 2},
      {5.0f, SlotCrashMediumA, SlotCrashMediumB, 0.15f, 5},
      {10.0f, SlotCrashMediumA, SlotCrashMediumB, 0.475f, 5},
      {15.0f, SlotCrashHeavy, SlotCrashHeavy, 0.85f, 10},
      {20.0f, SlotCrashHeavy, SlotCrashHeavy, 0.85f, 10},
  };
  for (const auto& r : rows) {
    for (int seed : {1, 2}) {
      SCOPED_TRACE(r.impact);
      TwoCars t;
      RaceGuard guard(&t.race);
      t.race.playerCar = nullptr;  // no dents: they would draw random numbers first
      t.a.car.soundFlag = 1;       // the player's car
      t.Put(t.a.car, 0, 0, Vec3(0, 0, 0));
      t.Put(t.b.car, 5, 75, Vec3(0, 0, -r.impact));
      gRandomSeed = seed;
      const int pickA = NextRandom() & 1;
      gRandomSeed = seed;
      EXPECT_GT(t.a.car.collisionRect->CollideWithCar(&t.b.car), 0.0f);
      EXPECT_EQ(t.a.car.damagePoints, r.points);
      EXPECT_EQ(t.b.car.damagePoints, r.points);
      if (r.slotA < 0) {
        EXPECT_TRUE(t.race.played.empty());
        continue;
      }
      ASSERT_EQ(t.race.played.size(), 1u);
      EXPECT_EQ(t.race.played[0].slot, pickA ? r.slotA : r.slotB);
      EXPECT_NEAR(t.race.played[0].volume, r.volume, 1e-5f);
    }
  }
}

TEST(CarCollision, NoDamageWhileACrashSampleStillPlays) {
  TwoCars t;
  RaceGuard guard(&t.race);
  t.b.car.soundFlag = 1;
  t.Put(t.a.car, 0, 0, Vec3(0, 0, 0));
  t.Put(t.b.car, 5, 75, Vec3(0, 0, -3));
  t.race.playing = {SlotCrashLightB};
  t.a.car.collisionRect->CollideWithCar(&t.b.car);
  EXPECT_EQ(t.a.car.damagePoints, 0.0f);
  EXPECT_EQ(t.b.car.damagePoints, 0.0f);
  EXPECT_TRUE(t.race.played.empty());
}

TEST(CarCollision, ComputerCarsFarFromThePlayerArePushedButNotHurt) {
  TwoCars t;
  RaceGuard guard(&t.race);
  FixtureCar player;
  t.race.playerCar = &player.car;
  player.car.Place(Vec3(0, 0, 1), Vec3(0, 0, 0), Vec3(5000, 0, 0));
  t.Put(t.a.car, 0, 0, Vec3(0, 0, 0));
  t.Put(t.b.car, 5, 75, Vec3(0, 0, -12));
  const Vec3 corner = t.b.body->mesh->vertices[2].position;
  EXPECT_GT(t.a.car.collisionRect->CollideWithCar(&t.b.car), 0.0f);
  EXPECT_GT(t.b.car.position.z, 75.0f);
  EXPECT_EQ(t.a.car.damagePoints, 0.0f);
  EXPECT_EQ(t.b.car.damagePoints, 0.0f);
  EXPECT_TRUE(t.race.played.empty());
  EXPECT_EQ(t.b.body->mesh->vertices[2].position.x, corner.x);
  EXPECT_EQ(t.a.car.damageMaterial, nullptr);
}

TEST(CarCollision, ACrashNearThePlayerDents) {
  TwoCars t;
  RaceGuard guard(&t.race);
  t.Put(t.a.car, 0, 0, Vec3(0, 0, 0));
  t.Put(t.b.car, 5, 75, Vec3(0, 0, -20));
  const Vec3 before = t.a.body->mesh->vertices[2].position;  // A's nose
  const Vec3 tail = t.b.body->mesh->vertices[0].position;    // B's tail
  t.a.car.collisionRect->CollideWithCar(&t.b.car);
  // Each is dented inwards: A's nose back, B's tail forward.
  EXPECT_LT(t.a.body->mesh->vertices[2].position.z, before.z);
  EXPECT_GT(t.b.body->mesh->vertices[0].position.z, tail.z);
  EXPECT_GT(t.a.car.damagePoints, 0.0f);  // the depth of the dent
}

class PushingLimiter : public CarLimiter {
 public:
  void UpdateSide(Car*) override { ++sideUpdates; }
  int IsActive() override { return active; }
  Vec3 PushOut(float, float) override { return push; }
  Vec3 push{10, 3, 0};
  int active = 1;
  int sideUpdates = 0;
};

class FencedRoad : public FlatRoad {
 public:
  CarLimiter* LimiterAt(int block, int slot) override { return block == 7 && slot == 3 ? &limiter : nullptr; }
  PushingLimiter limiter;
};

TEST(CarCollision, TheLimiterPush) {
  // A push of 10 takes half the speed above 8; one of 20 or more all of it.
  const struct {
    float push, speed, kept;
  } rows[] = {{10, 10, 5}, {10, 8, 8}, {10, 30, 15}, {20, 12, 0}, {30, 12, 0}};
  for (const auto& r : rows) {
    FencedRoad road;
    road.limiter.push = Vec3(r.push, 3, 0);
    RoadGuard guard(&road);
    TwoCars t;
    t.Put(t.a.car, 0, 0, Vec3(r.speed, 0, 0));
    const float length = t.a.car.collisionRect->CollideWithBlock(7, &t.a.car);
    EXPECT_FLOAT_EQ(length, r.push);
    EXPECT_FLOAT_EQ(t.a.car.velocity.x, r.kept) << r.push << " " << r.speed;
    EXPECT_FLOAT_EQ(t.a.car.damagePoints, r.push * 0.05f);
    EXPECT_FLOAT_EQ(t.a.car.position.x, r.push * 0.25f);  // a quarter of the push, y left out
    EXPECT_EQ(road.limiter.sideUpdates, 4);  // once per corner
  }
  FencedRoad road;
  RoadGuard guard(&road);
  road.limiter.active = 0;
  TwoCars t;
  t.Put(t.a.car, 0, 0, Vec3(10, 0, 0));
  EXPECT_EQ(t.a.car.collisionRect->CollideWithBlock(7, &t.a.car), 0.0f);
  EXPECT_EQ(t.a.car.collisionRect->CollideWithBlock(8, &t.a.car), 0.0f);
  EXPECT_EQ(t.a.car.velocity.x, 10.0f);
}

TEST(CarCollision, TheLimiterKicksTheSuspensionNearTheCorner) {
  FencedRoad road;
  RoadGuard guard(&road);
  TwoCars t;
  t.Put(t.a.car, 0, 0, Vec3(0, 0, 0));
  t.a.car.collisionRect->CollideWithBlock(7, &t.a.car);
  // All corners push alike: the first corner (-20, -40), the left rear,
  // is remembered. f = 0.5.
  EXPECT_NEAR(t.a.car.wheels[3].heightVelocity, -0.1f - 0.25f, 1e-6f);  // nearest
  EXPECT_NEAR(t.a.car.wheels[1].heightVelocity, -0.1f - 0.1f, 1e-6f);   // front, same side
  EXPECT_NEAR(t.a.car.wheels[0].heightVelocity, -0.1f + 0.1f, 1e-6f);   // front, other side
  EXPECT_NEAR(t.a.car.wheels[2].heightVelocity, -0.1f, 1e-6f);
  EXPECT_FLOAT_EQ(t.a.car.wheels[3].contact.x, -10.0f + 5.0f);  // the rear pair moves twice
  EXPECT_FLOAT_EQ(t.a.car.wheels[1].contact.x, -10.0f + 2.5f);
}

TEST(CarDent, ATyreHitAtItsOwnCentreComesOffAtOnce) {
  FixtureCar f;
  Wheel& rb = f.car.wheels[2];
  f.car.ApplyImpact(rb.contact, Vec3(0, 0, 1), 4.0f);
  EXPECT_EQ(rb.damageLevel, 2);
  EXPECT_EQ(rb.tyre->parent, f.body.get());
  EXPECT_EQ(rb.restOffset.y, 0.0f);
  EXPECT_EQ(rb.position.y, 0.0f);
  EXPECT_NEAR(rb.tyre->local.m[2][2], std::cos(0.15f) * std::cos(0.15f), 1e-6f);
  // On the body it keeps its own position, the blow's push from the wheel's
  // origin: no longer the wheel's place in the car.
  EXPECT_NEAR(rb.tyre->position.x, 0.0f, 1e-5f);
  EXPECT_NEAR(rb.tyre->position.y, 0.0f, 1e-5f);
  EXPECT_NEAR(rb.tyre->position.z, 4.0f, 1e-5f);
  for (int k : {0, 1, 3}) EXPECT_EQ(f.car.wheels[k].damageLevel, 0);
}

TEST(CarDent, DeformMeshMovesVerticesWithinTheRadius) {
  QuietRace race;
  RaceGuard guard(&race);
  FixtureCar f;
  MeshData& mesh = *f.body->mesh;
  gImpactCar = &f.car;
  gImpactDamageMaterial = nullptr;
  // The nose vertex (0, 5, 30), hit from the front with radius 4 at 1 away.
  const int result = DeformMesh(f.body.get(), Vec3(0, 0, 0), Matrix4::Identity(), Vec3(0, 5, 31), Vec3(0, 0, -1), 4.0f, 0);
  gImpactCar = nullptr;
  EXPECT_EQ(result, 1);  // hit, but the point lies far from the mesh's origin
  EXPECT_LT(mesh.vertices[2].position.z, 30.0f - 3.0f + 1.5f);
  EXPECT_EQ(mesh.vertices[0].position.z, -30.0f);
  EXPECT_FLOAT_EQ(f.car.damagePoints, 3.0f);
  // Mode 1 only counts.
  const Vec3 tyrePlace = f.tyres[0]->position;
  EXPECT_EQ(DeformMesh(f.tyres[0].get(), Vec3(0, 0, 0), Matrix4::Identity(), Vec3(10, 0, 0), Vec3(1, 0, 0), 2.0f, 1), 1);
  EXPECT_EQ(f.tyres[0]->mesh->vertices[0].position.x, 10.0f);
  EXPECT_EQ(f.tyres[0]->position.x, tyrePlace.x);
  EXPECT_EQ(DeformMesh(f.tyres[0].get(), Vec3(0, 0, 0), Matrix4::Identity(), Vec3(50, 0, 0), Vec3(1, 0, 0), 2.0f, 1), 0);
}

TEST(CarDent, TheDentOfEachVertexByItsDepth) {
  QuietRace race;
  RaceGuard guard(&race);
  // Corners 3, 4 and 5 away from the point of impact at the origin, which is
  // pushed along -z with radius 4; and a deep one 5 away with radius 20.
  const struct {
    Vec3 corner;
    float radius, depth;  // depth 0: untouched
  } rows[] = {{{0, 0, 3}, 4, 1}, {{0, 4, 0}, 4, 0}, {{5, 0, 0}, 4, 0}, {{0, 5, 0}, 20, 15}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.corner.x + r.corner.y + r.corner.z);
    std::unique_ptr<MeshObject> node(MeshObject::MeshObjectWithSize(3, 1));
    MeshData& mesh = *node->mesh;
    mesh.vertices[0].position = r.corner;
    mesh.vertices[1].position = Vec3(0, 0, 100);
    mesh.vertices[2].position = Vec3(100, 0, 0);
    for (int c = 0; c < 3; ++c) mesh.polygons[0].vertices[c] = &mesh.vertices[c];
    for (int v = 0; v < 3; ++v) mesh.vertices[v].normal = Vec3(7, 7, 7);
    CarRace draws;  // the same chaotic series the race's generator gives
    draws.randomState = race.randomState;
    BasicCar credited;
    gImpactCar = &credited;
    DeformMesh(node.get(), Vec3(0, 0, 0), Matrix4::Identity(), Vec3(0, 0, 0), Vec3(0, 0, -1), r.radius, 0);
    gImpactCar = nullptr;
    const Vec3 p = mesh.vertices[0].position;
    EXPECT_NEAR(Vec3::LengthSquared(mesh.vertices[1].normal), 1.0f, 1e-4f);  // the normals are made again
    if (r.depth == 0) {
      EXPECT_EQ(p.x, r.corner.x);
      EXPECT_EQ(p.y, r.corner.y);
      EXPECT_EQ(p.z, r.corner.z);
      EXPECT_EQ(credited.damagePoints, 0.0f);
      continue;
    }
    const float r1 = draws.NextRaceRandomFloat(), r2 = draws.NextRaceRandomFloat(), r3 = draws.NextRaceRandomFloat();
    const float j = std::min(r.depth, 8.0f);
    EXPECT_NEAR(p.x, r.corner.x + (r3 - 0.5f) * j, 1e-4f);
    EXPECT_NEAR(p.y, r.corner.y + (r2 - 0.5f) * j, 1e-4f);
    EXPECT_NEAR(p.z, r.corner.z - r.depth + (r1 - 0.5f) * j, 1e-4f);
    EXPECT_NEAR(credited.damagePoints, r.depth, 1e-4f);
  }
}

TEST(CarDent, AHitWithinAFifthOfTheRadiusMoreCountsHard) {
  // The answer is 1 for a hit mesh plus 1 when the point lies within 1.05
  // radii of the mesh's origin.
  const struct {
    float pointX;
    int expected;
  } rows[] = {{4.1f, 2}, {4.3f, 1}, {60, 0}};
  for (const auto& r : rows) {
    std::unique_ptr<MeshObject> node(MeshObject::MeshObjectWithSize(3, 1));
    MeshData& mesh = *node->mesh;
    mesh.vertices[0].position = Vec3(6, 0, 0);
    mesh.vertices[1].position = Vec3(0, 0, 100);
    mesh.vertices[2].position = Vec3(0, 100, 0);
    for (int c = 0; c < 3; ++c) mesh.polygons[0].vertices[c] = &mesh.vertices[c];
    EXPECT_EQ(DeformMesh(node.get(), Vec3(0, 0, 0), Matrix4::Identity(), Vec3(r.pointX, 0, 0), Vec3(1, 0, 0), 4.0f, 1),
              r.expected)
        << r.pointX;
  }
}

TEST(CarDent, AFullyCrushedFaceMayTakeTheDamageMaterial) {
  QuietRace race;
  RaceGuard guard(&race);
  int madeDamage = 0, kept = 0;
  for (int seed = 0; seed < 8; ++seed) {
    FixtureCar f;
    Material paint;
    paint.name.Set("paint");
    Image picture(4, 4, Rgb24);
    Texture chrome(&picture, "chrome", 0, 0);
    paint.texture2 = &chrome;  // the chrome reflection
    f.body->mesh->polygons[0].material = &paint;
    gRandomSeed = seed;
    const int expectSwap = (NextRandom() & 1) == 0;
    gRandomSeed = seed;
    f.car.ApplyImpact(Vec3(0, 5, 0), Vec3(0, 1, 0), 100.0f);  // every vertex moves
    if (expectSwap) {
      ASSERT_NE(f.car.damageMaterial, nullptr);
      EXPECT_STREQ(f.car.damageMaterial->name.Get(), "damagemat");
      EXPECT_EQ(f.body->mesh->polygons[0].material, f.car.damageMaterial);
      EXPECT_EQ(f.car.damageMaterial->texture2, nullptr);
      ++madeDamage;
    } else {
      EXPECT_EQ(f.car.damageMaterial, nullptr);
      EXPECT_EQ(f.body->mesh->polygons[0].material, &paint);
      ++kept;
    }
    f.body->mesh->polygons[0].material = nullptr;
    delete f.car.damageMaterial;
  }
  EXPECT_GT(madeDamage, 0);
  EXPECT_GT(kept, 0);
}

TEST(CarDamage, ShowCarDamageSetsAndClearsTheSecondMap) {
  FixtureCar f;
  Material painted, damage, bare;
  Image picture(4, 4, Rgb24);
  Texture paint(&picture, "paint", 0, 0), chrome(&picture, "chrome", 0, 0);
  painted.texture = &paint;
  damage.texture = &paint;
  damage.name.Set("damagemat");
  MeshData& mesh = *f.body->mesh;
  delete[] mesh.polygons;
  mesh.polygonCount = 3;
  mesh.polygons = new MeshPolygon[3];
  mesh.polygons[0].material = &painted;
  mesh.polygons[1].material = &damage;
  mesh.polygons[2].material = &bare;
  EXPECT_EQ(ShowCarDamage(1, nullptr, &chrome), 0);
  EXPECT_EQ(ShowCarDamage(0, &f.car, &chrome), 1);  // already off
  EXPECT_EQ(ShowCarDamage(1, &f.car, &chrome), 1);
  EXPECT_EQ(f.car.overlayShown, 1);
  EXPECT_EQ(painted.texture2, &chrome);
  EXPECT_EQ(painted.reserved, 2);
  EXPECT_EQ(damage.texture2, nullptr);
  EXPECT_EQ(bare.texture2, nullptr);
  EXPECT_EQ(ShowCarDamage(1, &f.car, nullptr), 1);  // on again: nothing
  EXPECT_EQ(painted.texture2, &chrome);
  EXPECT_EQ(ShowCarDamage(0, &f.car, &chrome), 1);
  EXPECT_EQ(f.car.overlayShown, 0);
  EXPECT_EQ(painted.texture2, nullptr);
}

TEST(CarDamage, BlendArgbRow) {
  const uint32_t source[3] = {0xFF102030u, 0x00102030u, 0x80FF0000u};
  const uint32_t other[3] = {0x00FFFFFFu, 0xFF405060u, 0x000000FFu};
  uint32_t out[3];
  BlendArgbRow(out, source, other, 3);
  EXPECT_EQ(out[0], (uint32_t(0x10 * 255 / 256) << 16) | (uint32_t(0x20 * 255 / 256) << 8) | (0x30 * 255 / 256));
  EXPECT_EQ(out[1], (uint32_t(0x40 * 255 / 256) << 16) | (uint32_t(0x50 * 255 / 256) << 8) | (0x60 * 255 / 256));
  EXPECT_EQ(out[2], (uint32_t(0xFF * 128 / 256) << 16) | uint32_t(0xFF * 127 / 256));
}

}  // namespace
