// The road of a race: a chain of track blocks, each an instance of one road
// section with its own copy of the section's mesh, the 40 centre points of
// its road, its limiters and, on some sections, a light with glows.
//
// Block frame: a normalised section runs along its local +x from its origin
// joint at (0, 0, 0); z is across the road, y up; lengths are world units
// (the models are scaled by 20). A block's place in the world is its
// position and local rotation; its farJoint is where the next block starts.
// The generator opens, chains, orients, raises, bends, conforms and welds
// the blocks in an order of its own (track_generator.h).
#pragma once
#include <vector>

#include "engine/scene_node.h"
#include "race/limiter.h"
#include "race/race_resources.h"

class Light;
class MeshObject;
class PointLight;
class RenderDevice;
class Scene;
class Texture;
struct Material;

inline constexpr int kBlockCentrePoints = 40;
inline constexpr int kBlockLimiterSlots = 8;
inline constexpr int kMaxTrackBlocks = 148;  // room in the lane path

class TrackBlock : public SceneNode {
 public:
  TrackBlock();
  // Deletes the mesh copy, the limiters and the group with the block's light
  // and glows (so nothing of the block outlives it in the race scene).
  ~TrackBlock() override;

  // Builds the block from a section: the mesh copy, the centre points, the
  // limiters in block-frame units and the section's light. Writes its
  // "Open block" line. On failure openFailed stays 1.
  void Open(BlockTemplate* tmpl, int sectionIndex, int blockIndex, Texture* glow);
  int OpenFailed() const { return openFailed != 0; }
  // Chains this block after prev and places it (and every block after it)
  // at the end of the one before. Refused when either link is taken.
  int AttachAfter(TrackBlock* prev);
  // Turns the chain after this block so that it leaves along dir: the block
  // then spans two legs of its own length meeting at that angle.
  int Orient(const Vec3& dir, float, float);
  void Raise(float h);
  // Bends block `index`'s mesh, centre points and limiters onto the arc from
  // its start to the next block's start.
  static int Bend(int index);
  // Lays block `index`'s mesh on the ground height of the road.
  static int ConformToRoad(int index);
  int UploadTextures(RenderDevice* device);

  Scene* group = nullptr;
  BlockTemplate* blockTemplate = nullptr;
  MeshObject* mesh = nullptr;
  Vec3 originJoint{0, 0, 0};
  Vec3 farJoint{0, 0, 0};
  Vec3 baseFarJoint{0, 0, 0};
  TrackBlock* prevBlock = nullptr;
  TrackBlock* nextBlock = nullptr;
  Limiter* limiters[kBlockLimiterSlots] = {};
  int attached = 0;
  float height = 0.0f;
  Light* light = nullptr;
  int hasTrafficLight = 0;
  int lampSides = 0;
  int divider = 0;
  int islands = 0;
  Vec3 centre[kBlockCentrePoints] = {};
  Vec3 direction{0, 0, 0};
  int shaped = 0;
  int section = 0;
  int sideType = 99;
  int edgeRow = 0;
  int openFailed = 1;

 private:
  void MakeLight(const Vec3& at, float inner, float range, float r, float g, float b);
  void AddGlows(Texture* glow, const char* const* names, int nameCount, float size);
  void DeleteParts();
  std::vector<SceneNode*> glowSets_;      // the glows the block hung on its light
  std::vector<Material*> glowMaterials_;  // their materials, the block's own
};

// The race's blocks by index, and how many a race has (140).
extern TrackBlock* gTrackBlocks[kMaxTrackBlocks];
extern int gBlockCount;
TrackBlock* GetTrackBlock(int i);
int GetBlockCount();

// Evens the seam between two blocks: vertices of a and b closer than 1
// across and 10 in height meet at their mean height. Uses a grid over b's
// vertices, with the same result as comparing every pair in order.
void WeldBlocks(TrackBlock* a, TrackBlock* b);

// The first node, from first along its siblings and depth first into their
// children, whose name begins with prefix (ignoring case); null for none.
SceneNode* FindNodeByPrefix(SceneNode* first, const char* prefix);

// A point light of the road's (a block's own, or one by the roadside): inner
// and outer range, full intensity, colour (r, g, b), at `at` under parent.
PointLight* NewPointLight(float inner, float range, float r, float g, float b, const Vec3& at, SceneNode* parent);

// Puts a loaded section model into the block frame: "End" at the origin,
// "Start" on +x, everything scaled by 20 except startJoint. A model without
// either joint (or with both at one place) is reported and left as loaded;
// the result is then 0 and the template stays unnormalised.
int NormaliseSectionModel(BlockTemplate* tmpl);

