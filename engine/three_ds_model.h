// Autodesk 3DS models read into engine objects, and the container that
// holds what a model made.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/camera.h"
#include "engine/keyframes.h"
#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/owned_string.h"
#include "engine/scene.h"
#include "engine/texture.h"

// Head-inserted list of objects; index 0 is the object added last.
template <typename T>
struct ModelList {
  struct Cell {
    Cell* next;
    Cell* prev;
    T* object;
  };

  ModelList() = default;
  ~ModelList() { Clear(); }
  ModelList(const ModelList&) = delete;
  ModelList& operator=(const ModelList&) = delete;

  void PushHead(T* object) {
    Cell* cell = new Cell{head, nullptr, object};
    if (head)
      head->prev = cell;
    else
      tail = cell;
    head = cell;
    ++count;
  }
  T* At(int i) const {
    if (i < 0) return nullptr;
    for (Cell* c = head; c; c = c->next)
      if (i-- == 0) return c->object;
    return nullptr;
  }
  // Frees the cells only.
  void Clear() {
    while (head) {
      Cell* next = head->next;
      delete head;
      head = next;
    }
    tail = nullptr;
    count = 0;
  }

  Cell* head = nullptr;
  Cell* tail = nullptr;
  int count = 0;
};

class ModelContainer {
 public:
  ModelContainer() = default;
  // Frees the path copies and the list cells; no object is deleted (the
  // owner calls DestroyContents first).
  virtual ~ModelContainer();
  ModelContainer(const ModelContainer&) = delete;
  ModelContainer& operator=(const ModelContainer&) = delete;

  int MeshCount() const { return meshes.count; }
  // 0 is the mesh read last.
  MeshObject* MeshAt(int i) const { return meshes.At(i); }
  MeshObject* FindMesh(const char* name) const;
  // Deletes the cameras, meshes, lights, the root, the materials, the plain
  // nodes the loader made and every texture of the texture list.
  void DestroyContents();

  int loadFailed = 1;
  char* path = nullptr;
  char* textureDir = nullptr;
  Scene* root = nullptr;
  ModelList<Camera> cameras;
  ModelList<MeshObject> meshes;
  ModelList<Light> lights;
  ModelList<Material> materials;
  TextureList* textures = nullptr;
  int endFrame = 0;
  // Added after the game's fields: the dummies and camera targets, and
  // whether the texture list is the model's own.
  ModelList<SceneNode> plainNodes;
  bool ownsTextures = false;
};

enum ThreeDSNodeKind : int {
  kThreeDSMesh = 0,
  kThreeDSLight = 1,
  kThreeDSCamera = 3,
  kThreeDSDummy = 4,
  kThreeDSCameraTarget = 5,
  kThreeDSUndetermined = 6,
};

// One object, camera target or dummy of a file.
struct ThreeDSNode {
  ThreeDSNode() = default;
  ~ThreeDSNode();
  ThreeDSNode(const ThreeDSNode&) = delete;
  ThreeDSNode& operator=(const ThreeDSNode&) = delete;

  SceneNode* object = nullptr;
  OwnedString name;
  int kind = kThreeDSDummy;
  uint16_t nodeId = 0xFFFE;
  uint16_t parentId = 0xFFFF;  // none
  KeyTrack* positionTrack = nullptr;
  KeyTrack* rotationTrack = nullptr;
  KeyTrack* rollTrack = nullptr;
  KeyTrack* fovTrack = nullptr;
};

class ThreeDSModel : public ModelContainer {
 public:
  // Loads at once into a texture list of the model's own.
  ThreeDSModel(const char* path, const char* textureDir);
  // Loads at once, adding the textures to sharedList.
  ThreeDSModel(const char* path, const char* textureDir, TextureList* sharedList);
  ~ThreeDSModel() override;

  SceneNode* FindNodeObject(const char* name) const;
  SceneNode* FindNodeObjectById(int id) const;
  // The first camera target whose name begins with name.
  SceneNode* FindCameraTarget(const char* name) const;
  void ApplyKeyframes(float frame);

  ModelList<ThreeDSNode> nodes;

 private:
  friend class ThreeDSReader;
  void LoadThreeDS(const char* path, const char* textureDir, TextureList* list);
  std::vector<ThreeDSNode*> orphanNodes_;  // records of keyframer nodes naming no object
};

// Shared by every face that no "Material assign" names.
extern Material gThreeDSDefaultMaterial;

// 3DS (x, y, z) is the engine's (-x, z, -y).
Vec3 ConvertPointAxes(const Vec3& p);
Quat ConvertQuatAxes(const Quat& q);
// C^T M C for the rotation part; row 3 and column 3 kept.
Matrix4 ConvertMatrixAxes(const Matrix4& m);

// The whole file (archive member or plain file) through the archive stream;
// false when it cannot be opened.
bool ReadModelFile(const char* path, std::vector<uint8_t>* bytes);
