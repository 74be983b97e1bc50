// Cars crashing: every car owns a CollisionRect, a rectangle in the road
// plane that the race brings to world space each step and tests against the
// cars near it and against the limiters of the track block it is on. A hit
// pushes the cars apart by moving their wheel contacts, shares the impact by
// the cars' mass factors, kicks the suspension nearest to the hit, dents the
// body and the tyres and, for the car that makes the sounds, counts damage
// and plays a crash whose sample and volume go with the impact speed.
//
// The one thing to know: the point test and the dent keep their scratch in
// the globals below, so neither may be entered twice at once.
#pragma once
#include <cstdint>

#include "engine/scene_node.h"

class Car;
class MeshObject;
class Texture;
struct Material;

class CollisionRect : public SceneNode {
 public:
  // Corners (-20, -40), (-20, 40), (20, 40), (20, -40), four of them, no owner.
  CollisionRect();
  ~CollisionRect() override;

  // Corners (-w, -l), (-w, l), (w, l), (w, -l).
  void SetHalfSize(float halfWidth, float halfLength);
  // The corners through the world matrix of the rectangle's parent (the car).
  void UpdateWorldCorners();
  // The owner against car B; the length of the push, 0 when they do not touch.
  float CollideWithCar(Car* other);
  // The owner against the limiters of a track block; the length of the push.
  float CollideWithBlock(int block, Car* car);

  Vec2 localCorners[8];  // (x, z) in the car; 4 used
  Vec2 worldCorners[8];  // (x, z) in the world, from the last UpdateWorldCorners
  int cornerCount = 4;
  Car* owner = nullptr;
};

// The smallest edge margin found by the last point test.
extern float gCollisionMinDepth;
// The car credited with damage points while its body is dented.
extern Car* gImpactCar;
// The "damagemat" material carried through one body dent.
extern Material* gImpactDamageMaterial;

// 1 when P lies inside the edge from B to A (both in x/z), keeping the
// smallest margin in gCollisionMinDepth; 0 otherwise (a point on the edge is
// not inside).
int IsInsideEdge(const Vec2& a, const Vec2& b, const Vec3& p);
// How far P must move, straight away from the rectangle's centre, to leave
// the rectangle; (0, 0, 0) when it is not inside or lies beyond 350.
Vec3 PushOutPoint(const Vec3& centre, const CollisionRect* rect, const Vec3& p);
// Dents a mesh around point (mode 0, the body) or tests a tyre (mode 1).
// frame and frameMatrix place the mesh. 0 missed, 1 hit, 2 hit hard.
int DeformMesh(MeshObject* node, const Vec3& frame, const Matrix4& frameMatrix, const Vec3& point,
               const Vec3& direction, float radius, int mode);
// on 1 puts texture on every textured body material as its second map (the
// chrome reflection), on 0 takes the second maps off. 0 for a null car.
int ShowCarDamage(int on, Car* car, Texture* texture);
// Blends rows of 32-bit pixels: channel = (source x alpha + other x (255 -
// alpha)) / 256, alpha the source's top byte, the result's alpha 0.
void BlendArgbRow(uint32_t* destination, const uint32_t* source, const uint32_t* other, int count);
