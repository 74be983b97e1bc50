// The overhead wires between the street lamps: the dressing records where
// each lamp's wire hangs ("line" on the lamp model) per block, and every
// frame the wires of the player's block are drawn as sagging line strips
// from lamp to lamp, in the order the lamps were placed.
#pragma once
#include "engine/math3d.h"

class Camera;
class RenderDevice;
struct Material;

inline constexpr int kWireBlocks = 148;
inline constexpr int kWireAnchorsPerBlock = 8;

class WireAnchors {
 public:
  WireAnchors();
  ~WireAnchors();
  WireAnchors(const WireAnchors&) = delete;
  WireAnchors& operator=(const WireAnchors&) = delete;

  // The next anchor of the block; ignored for a block outside 1..147 and
  // for a ninth anchor.
  void AddAnchor(int block, Vec3 p);
  // The wires of the player's block (none on the last block).
  int Draw(RenderDevice* device, Camera* camera);

  Vec3 anchors[kWireBlocks][kWireAnchorsPerBlock];
  int counts[kWireBlocks];

 private:
  Material* material_ = nullptr;
};

// How far the wire hangs below the straight line, and its grey, at the
// seven points after an anchor.
extern const float kWireSag[7];
extern const float kWireGrey[7];
