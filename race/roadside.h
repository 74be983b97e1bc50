// Things standing beside the road: a scenery model (a lamp, a sign, a house,
// a gantry) or a flat tree billboard, placed by the roadside dressing from a
// row of the scenery table, and attached and detached by the frame loop as
// the player comes and goes.
//
// A model object holds copies of the scenery model's mesh nodes (sharing
// their meshes) in a group of its own; a billboard draws one upright quad
// 80 wide and 60 high that turns to face the camera.
#pragma once
#include <vector>

#include "engine/math3d.h"
#include "engine/scene_node.h"

class Camera;
class Light;
class RenderDevice;
class Scene;
struct Material;
struct SceneryModel;

class RoadsideObject : public SceneNode {
 public:
  // A model object of the scenery row; sideMode 1 keeps `across`, 2 turns
  // it round, anything else turns it round when NextRandom's bit 0 is set.
  RoadsideObject(SceneryModel* model, int row, Vec3 point, Vec3 across, float height, int sideMode);
  // A billboard of the row; without a material nothing is placed and the
  // object stays failed.
  RoadsideObject(int row, Vec3 point, Vec3 across, float height, Material* billboard);
  // Deletes what hangs under the object: the mesh copies, the group, and
  // the lights and glows the dressing gave it (their materials stay the
  // dressing's).
  ~RoadsideObject() override;

  int BuildFailed() const { return buildFailed; }
  // Raises the whole object (meshes, lights and all) by h: it stands on
  // the ground found where it ended up.
  void RaiseBy(float h);
  // Keeps node, hung under the object, to delete with it.
  void Own(SceneNode* node) { owned_.push_back(node); }

  int Render(RenderDevice* device, Camera* camera) override { return DrawBillboard(device, camera); }
  // The billboard turned to the camera (upright); 0 when there is nothing
  // to draw (a model object, no billboard, no device or camera).
  int DrawBillboard(RenderDevice* device, Camera* camera);

  Scene* group = nullptr;
  SceneryModel* model = nullptr;
  Material* billboard = nullptr;
  Light* light = nullptr;
  float distanceScale = 1.0f;
  int attached = 0;
  int buildFailed = 1;
  int row = 0;  // the scenery row it was made from

 private:
  std::vector<SceneNode*> owned_;
};

// The billboard's quad in its own frame, as (x, y, u, v).
extern const float kBillboardCorners[4][4];
