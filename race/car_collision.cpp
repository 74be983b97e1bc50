/*
 * Finds where a car's rectangle overlaps another car or a road limiter and turns the overlap into
 * a push, a suspension kick and damage points, and between cars also into dents and sounds.
 * UpdateWorldCorners must have run for both rectangles first, because the tests read the stored
 * world corners. CollideWithCar takes the deepest corner from PushOutPoint, moves both cars and
 * calls Car::ApplyImpact, which sends the body and then the tyres through DeformMesh.
 * ShowCarDamage and BlendArgbRow stand apart from this path.
 */
#include "race/car_collision.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/timer.h"
#include "race/car.h"
#include "race/car_world.h"
#include "race/sound_list.h"

float gCollisionMinDepth = 9999999.0f;
Car* gImpactCar = nullptr;
Material* gImpactDamageMaterial = nullptr;

namespace {

float Length3(const Vec3& v) { return std::sqrt(Vec3::LengthSquared(v)); }

float PlaneDistance(const Vec3& a, float x, float z) {
  const float dx = a.x - x, dz = a.z - z;
  return std::sqrt(dx * dx + dz * dz);
}

// The wheel whose contact lies horizontally nearest to (x, z); the first of
// equal distances wins.
int NearestWheel(const Car* car, float x, float z) {
  int best = 0;
  float bestDistance = PlaneDistance(car->wheels[0].contact, x, z);
  for (int k = 1; k < 4; ++k) {
    const float d = PlaneDistance(car->wheels[k].contact, x, z);
    if (d < bestDistance) {
      bestDistance = d;
      best = k;
    }
  }
  return best;
}

void MoveCar(Car* car, const Vec3& by) {
  // Both contacts move together, so the shift adds nothing to the way a wheel seems to have
  // covered. The car's own position is left to the caller.
  for (Wheel& w : car->wheels) {
    w.contact.AddInPlace(by);
    w.prevContact.AddInPlace(by);
  }
}

// The crash sounds of one impact and the damage they stand for.
void SoundAndDamage(Car* a, Car* b, float x) {
  // A sound still playing in the same band also skips the damage points, so a long scrape is not
  // charged again on every step. In the light band an impact of 2 plays at 2 x 0.146 + 0.05 =
  // 0.342.
  CarRace& race = CurrentCarRace();
  if (x > 0.5f && x < 5.0f) {
    if (race.IsSoundPlaying(SlotCrashLightA) || race.IsSoundPlaying(SlotCrashLightB)) return;
    a->damagePoints += 2.0f;
    b->damagePoints += 2.0f;
    race.PlaySound((NextRandom() & 1) ? SlotCrashLightA : SlotCrashLightB, x * 0.146f + 0.05f);
  } else if (x >= 5.0f && x < 15.0f) {
    if (race.IsSoundPlaying(SlotCrashMediumA) || race.IsSoundPlaying(SlotCrashMediumB)) return;
    a->damagePoints += 5.0f;
    b->damagePoints += 5.0f;
    race.PlaySound((NextRandom() & 1) ? SlotCrashMediumA : SlotCrashMediumB, (x - 5.0f) * 0.065f + 0.15f);
  } else if (x >= 15.0f) {
    if (race.IsSoundPlaying(SlotCrashHeavy)) return;
    a->damagePoints += 10.0f;
    b->damagePoints += 10.0f;
    race.PlaySound(SlotCrashHeavy, 0.85f);
  }
}

}  // namespace

// ---- The rectangle ----

CollisionRect::CollisionRect() {
  type = kNodeCollision;
  for (int i = 0; i < 8; ++i) localCorners[i] = worldCorners[i] = Vec2(0.0f, 0.0f);
  localCorners[0] = Vec2(-20.0f, -40.0f);
  localCorners[1] = Vec2(-20.0f, 40.0f);
  localCorners[2] = Vec2(20.0f, 40.0f);
  localCorners[3] = Vec2(20.0f, -40.0f);
}

CollisionRect::~CollisionRect() = default;

void CollisionRect::SetHalfSize(float w, float l) {
  // The corners must go round in this order: PushOutPoint takes neighbours as edges, and
  // IsInsideEdge treats one fixed side of an edge as the inside.
  localCorners[0] = Vec2(-w, -l);
  localCorners[1] = Vec2(-w, l);
  localCorners[2] = Vec2(w, l);
  localCorners[3] = Vec2(w, -l);
}

void CollisionRect::UpdateWorldCorners() {
  // Row 3 of the matrix is the translation. Height is dropped, and the y of each Vec2 carries z.
  const Matrix4 M = parent ? parent->world : Matrix4::Identity();
  const auto& m = M.m;
  for (int i = 0; i < cornerCount && i < 8; ++i) {
    const float x = localCorners[i].x, z = localCorners[i].y;
    worldCorners[i] = Vec2(m[3][0] + m[0][0] * x + m[2][0] * z, m[3][2] + m[0][2] * x + m[2][2] * z);
  }
}

int IsInsideEdge(const Vec2& a, const Vec2& b, const Vec3& p) {
  const float ex = a.x - b.x, ez = a.y - b.y;
  // The two probe points lie one edge length to either side of a, and the nearer one tells the
  // side. The margin is a difference of distances, not the depth: for a = (-20, 40), b = (-20,
  // -40) and p = (-15, 40) they are 75 and 85, so a point 5 inside gives 10.
  const float q1x = a.x + ez, q1z = a.y - ex;
  const float q2x = a.x - ez, q2z = a.y + ex;
  const float d1 = std::sqrt((q1x - p.x) * (q1x - p.x) + (q1z - p.z) * (q1z - p.z));
  const float d2 = std::sqrt((q2x - p.x) * (q2x - p.x) + (q2z - p.z) * (q2z - p.z));
  if (d1 < d2) {
    const float margin = d2 - d1;
    if (margin < gCollisionMinDepth) gCollisionMinDepth = margin;
    return 1;
  }
  return 0;
}

Vec3 PushOutPoint(const Vec3& centre, const CollisionRect* rect, const Vec3& p) {
  if (!rect) return Vec3(0, 0, 0);
  const Vec3 c = centre.Add(rect->position);
  if (PlaneDistance(c, p.x, p.z) > 350.0f) return Vec3(0, 0, 0);
  // The reset must come before the four edge tests, because each of them can only lower the value.
  gCollisionMinDepth = 9999999.0f;
  for (int i = 0; i < 4; ++i)
    if (!IsInsideEdge(rect->worldCorners[(i + 1) % 4], rect->worldCorners[i], p)) return Vec3(0, 0, 0);
  Vec3 out = p.Subtract(c);
  out.y = 0.0f;
  out.Normalize();
  return out.Scale(std::fabs(gCollisionMinDepth));
}

float CollisionRect::CollideWithCar(Car* B) {
  Car* A = owner;
  if (!A || !B || !B->collisionRect || A == B) return 0.0f;
  if (Length3(A->position.Subtract(B->position)) > 200.0f) return 0.0f;

  // 1. The deepest corner of this car inside the other.
  Vec3 best(0, 0, 0);
  Vec2 corner(0, 0);
  for (int i = 0; i < 4; ++i) {
    const Vec3 p = PushOutPoint(B->position, B->collisionRect, Vec3(worldCorners[i].x, 0.0f, worldCorners[i].y));
    if (HorizontalLength(p) > HorizontalLength(best)) {
      best = p;
      corner = worldCorners[i];
    }
  }
  best.y = 0.0f;
  if (best.x == 0.0f && best.z == 0.0f) return 0.0f;

  // 2. A faster closing speed pushes harder.
  const Vec3 rel = B->velocity.Subtract(A->velocity);
  // With a shallow overlap, A at 30 behind a standing B of equal mass factor gives rel = -30. Each
  // share is a quarter of it, so A drops to 22.5 and B gains 7.5.
  if (HorizontalLength(rel) > HorizontalLength(best)) best = Vec3(rel.x, 0.0f, rel.z);

  // 3. Each car's share by the mass factors.
  const float sA = 2.0f * A->massFactor / (A->massFactor + B->massFactor);
  const Vec3 a = best.Scale(2.0f - sA).Scale(0.25f);
  const Vec3 b = best.Scale(sA).Scale(0.25f);
  MoveCar(A, a);
  MoveCar(B, b.Negated());
  const int nearA = NearestWheel(A, corner.x, corner.y);
  const int nearB = NearestWheel(B, corner.x, corner.y);
  A->position.AddInPlace(a);
  A->prevPosition.AddInPlace(a);
  A->velocity.AddInPlace(a);
  B->position.SubtractInPlace(b);
  B->prevPosition.SubtractInPlace(b);
  B->velocity.SubtractInPlace(b);

  // 4. The axle nearest to the hit takes a kick.
  const float iA = HorizontalLength(a) * 0.5f, iB = HorizontalLength(b) * 0.5f;
  // Wheels 0 and 1 form one axle, 2 and 3 the other. Their contacts move a second time without
  // prevContact, so the hit axle gains movement that the other one lacks.
  const int pairA = nearA < 2 ? 0 : 2, pairB = nearB < 2 ? 0 : 2;
  for (int k = pairA; k < pairA + 2; ++k) {
    A->wheels[k].contact.AddInPlace(a);
    A->wheels[k].AddSuspensionImpulse(iA);
  }
  for (int k = pairB; k < pairB + 2; ++k) {
    B->wheels[k].contact.SubtractInPlace(b);
    B->wheels[k].AddSuspensionImpulse(iB);
  }

  // 5. Dents, only where the player can see them.
  const float impact = Length3(rel);
  CarRace& race = CurrentCarRace();
  Car* player = race.PlayerCar();
  if (player && Length3(player->position.Subtract(A->position)) < 200.0f) {
    // The line between the midpoints of the last step gives the dent direction, away from the
    // other car. The dent point lies 0.8 of the wheel base out from each centre, and the radius
    // uses the same mass share as the push.
    const Vec3 midA = A->position.Add(A->prevPosition).Scale(0.5f);
    const Vec3 midB = B->position.Add(B->prevPosition).Scale(0.5f);
    const Vec3 d = midB.Subtract(midA);
    const float rA = 0.8f * HorizontalLength(A->wheels[0].position.Subtract(A->wheels[2].position));
    const float rB = 0.8f * HorizontalLength(B->wheels[0].position.Subtract(B->wheels[2].position));
    const Vec3 towardB = Vec3::Normalized(B->position.Subtract(A->position));
    const Vec3 towardA = Vec3::Normalized(A->position.Subtract(B->position));
    A->ApplyImpact(A->position.Add(towardB.Scale(rA)), d.Negated(), impact * (2.0f - sA));
    B->ApplyImpact(B->position.Add(towardA.Scale(rB)), d, impact * sA);
  }

  // 6. Sound and damage for the car that makes the sounds.
  if (A->soundFlag || B->soundFlag) SoundAndDamage(A, B, impact);
  return HorizontalLength(best);
}

float CollisionRect::CollideWithBlock(int block, Car* car) {
  if (!car) return 0.0f;
  RoadSurface& road = CurrentRoadSurface();
  // The longest push over all corners and limiters wins. Pushes are not added up, so two limiters
  // meeting at one corner do not throw the car twice as far.
  Vec3 best(0, 0, 0);
  Vec2 corner(0, 0);
  for (int i = 0; i < 4; ++i) {
    for (int s = 0; s < kLimiterSlotsPerBlock; ++s) {
      CarLimiter* limiter = road.LimiterAt(block, s);
      if (!limiter) continue;
      limiter->UpdateSide(car);
      if (!limiter->IsActive()) continue;
      const Vec3 p = limiter->PushOut(worldCorners[i].x, worldCorners[i].y);
      if (HorizontalLength(p) > HorizontalLength(best)) {
        best = p;
        corner = worldCorners[i];
      }
    }
  }
  best.y = 0.0f;
  if (best.x == 0.0f && best.z == 0.0f) return 0.0f;

  const Vec3 p = best.Scale(0.25f);
  MoveCar(car, p);
  const int nearest = NearestWheel(car, corner.x, corner.y);
  car->position.AddInPlace(p);
  car->prevPosition.AddInPlace(p);

  const float push = HorizontalLength(best);
  // A push of 10 moves the car by 2.5, gives f = 0.5, halves a velocity above 8 and adds 0.5
  // damage points. From 20 on f stays at 1, while the damage keeps growing.
  float f = push * 0.05f;
  if (f > 1.0f) f = 1.0f;
  if (HorizontalLength(car->velocity) > 8.0f) car->velocity.ScaleInPlace(1.0f - f);

  const int pair = nearest < 2 ? 0 : 2;
  car->wheels[pair].contact.AddInPlace(p);
  car->wheels[pair + 1].contact.AddInPlace(p);
  // With wheel 1 nearest, it takes -0.5 f, wheel 3 on the same side -0.2 f and wheel 2, diagonally
  // across, +0.2 f.
  const int side = nearest & 1, other = side ^ 1;
  car->wheels[nearest].AddSuspensionImpulse(-0.5f * f);
  const int across = nearest < 2 ? 2 : 0;  // the other axle
  car->wheels[across + side].AddSuspensionImpulse(-0.2f * f);
  car->wheels[across + other].AddSuspensionImpulse(0.2f * f);

  car->damagePoints += push * 0.05f;
  return push;
}

// ---- Dents ----

void Car::ApplyImpact(const Vec3& point, const Vec3& direction, float radius) {
  if (!body) return;
  // The material goes in through the global and is stored back afterwards, so one made during the
  // first dent serves the later ones too.
  gImpactDamageMaterial = damageMaterial;
  gImpactCar = this;
  DeformMesh(body, position, local, point, direction, radius, 0);
  gImpactCar = nullptr;
  damageMaterial = gImpactDamageMaterial;

  for (Wheel& w : wheels) {
    if (!w.tyre) continue;
    const int c = DeformMesh(w.tyre, w.contact, w.local, point, direction, radius, 1);
    if (c <= w.damageLevel) continue;
    w.tyre->local = Matrix4::EulerRotation(0.15f, 0.15f, 0.15f);
    w.damageLevel = c;
    if (c >= 2) {
      // The tyre comes off: it goes over to the body keeping its own small
      // position, which puts it out of sight inside the car, and the corner
      // sinks where it stood. It neither spins nor springs from now on.
      w.position.y = 0.0f;
      w.restOffset.y = 0.0f;
      w.tyre->Attach(body);
    }
  }
}

int DeformMesh(MeshObject* node, const Vec3& frame, const Matrix4& frameMatrix, const Vec3& point,
               const Vec3& direction, float radius, int mode) {
  if (!node || !node->mesh) return 0;
  MeshData& mesh = *node->mesh;
  // One mark per vertex: 0 untouched, 1 within reach, 2 dented. Polygons can share vertices, and
  // without the marks a shared one would be pushed again for each polygon.
  std::vector<uint8_t> marks(size_t(mesh.vertexCount > 0 ? mesh.vertexCount : 0), 0);
  const Matrix4 inverse = Matrix4::InverseRotation(frameMatrix);
  const Vec3 lp = point.Subtract(frame).Transformed(inverse);
  Vec3 ld = direction.Transformed(inverse);
  ld.Normalize();
  const float dist = Length3(lp);

  // A tyre whose centre is within the radius shifts as a whole node. Tyre meshes are shared
  // between cars, so mode 1 must not write to vertices.
  if (mode == 1 && dist < radius) {
    node->position.AddInPlace(ld.Scale(radius - dist));
    return 2;
  }

  auto markOf = [&](const MeshVertex* v) -> uint8_t* {
    if (!v || v < mesh.vertices || v >= mesh.vertices + mesh.vertexCount) return nullptr;
    return &marks[size_t(v - mesh.vertices)];
  };

  bool hit = false;
  CarRace& race = CurrentCarRace();
  for (int f = 0; f < mesh.polygonCount; ++f) {
    MeshPolygon& poly = mesh.polygons[f];
    for (int c = 0; c < poly.vertexCount; ++c) {
      MeshVertex* v = poly.vertices[c];
      uint8_t* mark = markOf(v);
      if (!mark || *mark != 0) continue;
      const float reach = Length3(v->position.Subtract(lp));
      if (!(reach < radius)) continue;
      const float depth = radius - reach;
      hit = true;
      if (mode == 1) {
        *mark = 1;
        continue;
      }
      // Nearer vertices go deeper: with radius 10, one that is 3 away moves 7 along the direction
      // and one that is 9 away moves 1.
      v->position.AddInPlace(ld.Scale(depth));
      if (gImpactCar) gImpactCar->damagePoints += depth;
      // The crumpling grows with the depth up to 8, so draws from 0 to 1 shift each axis by at
      // most 4.
      const float j = depth < 8.0f ? depth : 8.0f;
      const float r1 = race.NextRaceRandomFloat();
      const float r2 = race.NextRaceRandomFloat();
      const float r3 = race.NextRaceRandomFloat();
      v->position.AddInPlace(Vec3((r3 - 0.5f) * j, (r2 - 0.5f) * j, (r1 - 0.5f) * j));
      *mark = 2;
    }
    if (mode != 0 || poly.vertexCount <= 0) continue;
    // All vertices of this polygon have been tried above, so crushed means that every one of them
    // is dented.
    bool crushed = true;
    for (int c = 0; c < poly.vertexCount && crushed; ++c) {
      const uint8_t* mark = markOf(poly.vertices[c]);
      crushed = mark && *mark == 2;
    }
    if (!crushed || (NextRandom() & 1) != 0) continue;
    if (!gImpactDamageMaterial && poly.material) {
      Material* m = new Material;
      m->CopyFrom(*poly.material);
      m->name.Set("damagemat");
      m->texture2 = nullptr;
      m->flags &= ~kMaterialSecondMap;
      gImpactDamageMaterial = m;
    }
    if (gImpactDamageMaterial) poly.material = gImpactDamageMaterial;
  }
  if (mode == 0) mesh.ComputeNormals();
  // A tyre that gets here has its centre at least radius away, so the second term covers a narrow
  // rim: radius 20 reaches centres closer than 21.
  return (hit ? 1 : 0) + (radius * 1.05f > dist ? 1 : 0);
}

int ShowCarDamage(int on, Car* car, Texture* texture) {
  if (!car) return 0;
  if (on == car->overlayShown) return 1;
  Material** list = car->body && car->body->mesh ? car->body->mesh->ListMaterials() : nullptr;
  // A null texture counts as switching off.
  if (on == 0 || !texture) {
    for (Material** m = list; m && *m; ++m) {
      (*m)->texture2 = nullptr;
      (*m)->flags &= ~kMaterialSecondMap;
    }
    car->overlayShown = 0;
  } else {
    for (Material** m = list; m && *m; ++m) {
      const char* name = (*m)->name.Raw();
      if (!(*m)->texture || (name && std::string_view(name) == "damagemat")) continue;
      (*m)->texture2 = texture;
      (*m)->reserved = 2;
    }
    car->overlayShown = 1;
  }
  delete[] list;
  return 1;
}

void BlendArgbRow(uint32_t* destination, const uint32_t* source, const uint32_t* other, int count) {
  if (!destination || !source || !other) return;
  for (int i = 0; i < count; ++i) {
    const uint32_t s = source[i], o = other[i];
    const uint32_t alpha = s >> 24;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      // Dividing by 256 darkens slightly: 255 blended with 255 gives 254 at any alpha. Both pixels
      // are read before the write, so destination may be the same row as either input.
      const uint32_t channel = (((s >> shift) & 0xFF) * alpha + ((o >> shift) & 0xFF) * (255 - alpha)) / 256;
      out |= channel << shift;
    }
    destination[i] = out;
  }
}
