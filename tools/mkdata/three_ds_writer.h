// Writes Autodesk 3DS files: the demo models and the test fixtures. Every
// chunk the game's model reader understands can be written, in the file's
// own axes (the game turns (x, y, z) into (-x, z, -y)); ToFileAxes gives the
// file point for a point in the game's axes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace threeds {

struct Float3 {
  float x = 0, y = 0, z = 0;
};
struct Float2 {
  float u = 0, v = 0;
};

// The file point that the game reads as (x, y, z).
Float3 ToFileAxes(float x, float y, float z);

// Low-level chunk writing, for hand-made (and deliberately broken) files.
class ChunkWriter {
 public:
  void Begin(uint16_t id);  // a chunk whose length End fills in
  void End();
  void U8(uint8_t v);
  void U16(uint16_t v);
  void U32(uint32_t v);
  void F32(float v);
  void Point(const Float3& p);
  void String(const std::string& s);  // with its terminating 0
  void Raw(const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> bytes;

 private:
  std::vector<size_t> open_;
};

struct MaterialSpec {
  std::string name;
  uint8_t r = 128, g = 128, b = 153;
  int transparencyPercent = 0;  // 0: no chunk
  bool twoSided = false;
  bool additive = false;
  int shading = 3;              // 1 flat, 2 or 3 smooth; 0: no chunk
  std::string map0, map1, opacityMap;  // file names; empty: no chunk
};

struct FaceSpec {
  uint16_t a, b, c;
  uint16_t flags = 0;  // 0x8 wraps u, 0x800 wraps v
};

struct MaterialGroup {
  std::string material;
  std::vector<uint16_t> faces;
};

struct MeshSpec {
  std::vector<Float3> vertices;  // file axes
  std::vector<Float2> mapping;   // empty: no chunk
  std::vector<FaceSpec> faces;
  bool writeFaces = true;
  std::vector<MaterialGroup> groups;
  bool hasMatrix = false;
  Float3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Float3 origin;
};

struct LightSpec {
  Float3 position;
  bool hasColour = false;
  Float3 colour{1, 1, 1};
  bool hasRanges = false;
  float inner = 100, outer = 300;
  bool hasMultiplier = false;
  float multiplier = 1;
};

struct CameraSpec {
  Float3 position, target;
  float bank = 0, lens = 50;
  bool hasRanges = false;
  float nearRange = 0, farRange = 1000;
};

struct ObjectSpec {
  enum Kind { kMesh, kLight, kCamera, kEmpty } kind = kMesh;
  std::string name;
  MeshSpec mesh;
  LightSpec light;
  CameraSpec camera;
};

struct KeySpec {
  uint16_t frame = 0;
  // Written for the set ones: bits 0..4 tension, continuity, bias, ease to,
  // ease from (the flags word after the frame).
  uint16_t tcbFlags = 0;
  float tcb[5] = {0, 0, 0, 0, 0};
};
struct PositionKeySpec : KeySpec {
  Float3 value;
};
struct RotationKeySpec : KeySpec {
  float angle = 0;  // radians, relative to the key before
  Float3 axis{0, 0, 1};
};
struct ScalarKeySpec : KeySpec {
  float value = 0;  // degrees for roll and field of view
};

struct NodeSpec {
  // Object track for meshes and dummies, camera, target and light tracks.
  enum Track { kObject = 0xB002, kCamera = 0xB003, kTarget = 0xB004, kLight = 0xB005 } track = kObject;
  uint16_t nodeId = 0;
  std::string name;         // the object's name, or "$$$DUMMY"
  uint16_t parentId = 0xFFFF;
  std::string dummyName;    // instance name of a dummy; empty: no chunk
  bool hasPivot = false;
  Float3 pivot;
  std::vector<PositionKeySpec> positions;
  std::vector<RotationKeySpec> rotations;
  std::vector<ScalarKeySpec> rolls;
  std::vector<ScalarKeySpec> fovs;
  bool writePositions = false, writeRotations = false, writeRolls = false, writeFovs = false;
};

struct FogSpec {
  bool present = false;
  Float3 colour{0.5f, 0.5f, 0.5f};
  bool enabled = true;
};

struct ModelSpec {
  std::vector<MaterialSpec> materials;  // written before the objects
  std::vector<ObjectSpec> objects;
  FogSpec fog;
  bool keyframer = false;
  uint32_t startFrame = 0, endFrame = 100;
  std::vector<NodeSpec> nodes;
};

std::vector<uint8_t> WriteModel(const ModelSpec& model);

// A mesh object of the given triangles (game axes in, file axes out).
ObjectSpec MeshObjectSpec(const std::string& name, const std::vector<Float3>& gameVertices,
                          const std::vector<FaceSpec>& faces);
// A keyframer dummy named name at a game-axes position, with node id id.
NodeSpec DummyNode(const std::string& name, uint16_t id, float x, float y, float z, uint16_t parent = 0xFFFF);

}  // namespace threeds
