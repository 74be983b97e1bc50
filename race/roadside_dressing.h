// Dressing the road once it is built: street lamps with their lights, glows
// and overhead wires, road signs, houses, city blocks, trees and the small
// things of a street along every block, the border sign on the border
// block, a few blinking lamps and rows of coloured lights in the tunnels.
//
// Objects are made in placement order into gRoadsideObjects, each block
// remembering where its own begin; none is attached to the scene here: the
// frame loop attaches those near the player (UpdateRoadsideVisibility) and
// blinks the chosen lamps (UpdateBlinkingLamps). The dressing is seeded
// from the clock, so it differs from race to race even on a seeded road.
#pragma once
#include <vector>

class RoadsideObject;
class Scene;
class SceneNode;
class TrackConfig;
class WireAnchors;
struct Material;

inline constexpr int kMaxFlickerObjects = 8;

// The race's roadside objects in placement order.
extern std::vector<RoadsideObject*> gRoadsideObjects;
// Index of each block's first object in gRoadsideObjects (one past the last
// block: the object count).
extern int gBlockFirstRoadsideObject[149];
// Indices of the blinking lamps.
extern int gFlickerObjects[kMaxFlickerObjects];
extern int gFlickerObjectCount;

// The summed plain-road weights of the 33 scenery rows.
float TotalSceneryWeight();
// The scenery row a draw v (0..total weight) picks on a section: city
// sections 11..17 weigh by their city weights; past every row, row 32.
int PickSceneryRow(float v, int section);

// Dresses blocks 0 .. gBlockCount - 1 of gTrackBlocks: seeds the race's
// generators from the clock, places the objects, records the wire anchors
// (when given) and adds the tunnel light rows. runMode 1 puts a checkpoint
// in place of the border sign. 1 when dressed; 0 when an object could not
// be made (set-up then gives up; what was made stays for the teardown).
int DressTrack(const TrackConfig& track, int runMode, WireAnchors* wires);
// Deletes every roadside object with what hangs under it, the lights added
// to the blocks and the dressing's glow materials.
void DeleteRoadsideObjects();

// Frame step 7: every 64th object of the blocks lo .. hi, starting at
// counter, attached to scene when within the view distance of the player
// (divided by its distance scale) and detached beyond it.
void UpdateRoadsideVisibility(Scene* scene, int lowBlock, int highBlock, int counter, float playerX,
                              float playerZ, float viewDistance);
// Frame step 8: the blinking lamps' lights on and off by the frame counter.
void UpdateBlinkingLamps(int frame);
