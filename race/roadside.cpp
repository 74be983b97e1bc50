/*
 * Builds, raises, turns and draws one object beside the road. Both constructors read a scenery
 * row, pick a side by turning `across` round or not, and set the position at a random distance
 * from the given point. A model object hangs its mesh copies under group, while a billboard keeps
 * only a material that DrawBillboard uses. Callers must check BuildFailed before using the object.
 */
#include "race/roadside.h"

#include "engine/camera.h"
#include "engine/draw_helpers.h"
#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/render_device.h"
#include "engine/scene.h"
#include "engine/three_ds_model.h"
#include "engine/timer.h"
#include "race/car.h"
#include "race/car_assembly.h"
#include "race/race_random.h"
#include "race/race_resources.h"

const float kBillboardCorners[4][4] = {
    {-40, 60, 1, 0},
    {40, 60, 0, 0},
    {40, 0, 0, 1},
    {-40, 0, 1, 1},
};

namespace {

// How far from the road centre the row's objects stand.
float SideDistance(const SceneryType* r) {
  // Takes one race random draw. With offsetBase 3 and offsetSpread 2, a draw of 0.5 gives (1 + 3)
  // * 20 = 80.
  return (NextRaceRandomFloat() * r->offsetSpread + r->offsetBase) * 20.0f;
}

}  // namespace

RoadsideObject::RoadsideObject(SceneryModel* entry, int row_, Vec3 point, Vec3 across, float height, int sideMode)
    : model(entry), row(row_) {
  // Cleared only on the last line, so every early return leaves it 1.
  buildFailed = 1;
  distanceScale = 1.0f;
  const SceneryType* r = GetSceneryType(row_);
  ThreeDSModel* m = entry ? entry->model : nullptr;
  if (!r || !m || !m->root) return;
  group = new Scene;
  group->position = m->root->position;
  group->local = m->root->local;
  group->Attach(this);
  owned_.push_back(group);
  for (auto* c = m->meshes.head; c; c = c->next) {
    MeshObject* copy = CloneMeshNode(c->object);
    if (!copy) continue;
    // raise10 lifts only the mesh copies inside the group; raise20 further down lifts the whole
    // object.
    copy->position.y += r->raise10 * 10.0f + height;
    copy->Attach(group);
    owned_.push_back(copy);
  }
  if (sideMode == 2 || (sideMode != 1 && (NextRandom() & 1))) across = across.Negated();
  position = point.Add(across.Scale(SideDistance(r)));
  position.y += r->raise20 * 20.0f;
  if (r->orient == 1) {
    const Vec3 up(0, 1, 0);
    // across has its final sign by now: (1, 0, 0) gives f = (0, 0, -1) and an x axis of (-1, 0,
    // 0), which points back at the road from either side.
    const Vec3 f = Vec3::Normalized(Vec3(across.z, across.y, -across.x));
    local = Matrix4::Identity();
    local.SetRow(0, Vec3::Cross(up, f));
    local.SetRow(1, up);
    local.SetRow(2, f);
  }
  buildFailed = 0;
}

RoadsideObject::RoadsideObject(int row_, Vec3 point, Vec3 across, float height, Material* material) : row(row_) {
  buildFailed = 1;
  distanceScale = 1.0f;
  const SceneryType* r = GetSceneryType(row_);
  if (!material || !r) return;
  billboard = material;
  type = kNodeCollision;
  if (NextRandom() & 1) across = across.Negated();
  position = point.Add(across.Scale(SideDistance(r)));
  position.y += r->raise10 * 10.0f + height;
  position.y += r->raise20 * 20.0f;
  buildFailed = 0;
}

RoadsideObject::~RoadsideObject() {
  // Children first (reverse order of making), so nothing is left pointing
  // at a node already gone.
  for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) delete *it;
}

void RoadsideObject::RaiseBy(float h) {
  // The whole object goes up, so its lights and wire anchors go with it.
  position.y += h;
}

int RoadsideObject::DrawBillboard(RenderDevice* device, Camera* camera) {
  if (!device || !camera || !billboard) return 0;
  const Vec3 eye = camera->WorldPosition();
  // Aiming at the object's own height, not the eye's, keeps the turn about the vertical axis.
  LookAtPoint(Vec3(eye.x, WorldPosition().y, eye.z));
  // The turn shows now, not after the next full transform update.
  UpdateNodeWorldMatrix(this);
  device->SetWorldMatrix(&world);
  device->SetMaterial(billboard);
  RenderVertex v[4];
  for (int i = 0; i < 4; ++i) {
    v[i] = MakeVertex(Vec3(kBillboardCorners[i][0], kBillboardCorners[i][1], 0), 1, 1, 1, 1);
    v[i].normal = Vec3(0, 0, 1);
    v[i].uv0 = v[i].uv1 = Vec2(kBillboardCorners[i][2], kBillboardCorners[i][3]);
  }
  device->DrawPolygon(v, 4);
  return 1;
}
