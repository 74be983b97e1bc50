/*
 * Reads a 3DS file into a scene: ThreeDSReader walks the nested chunks, creates cameras, lights,
 * meshes, materials and keyframe tracks, and files them in the model's lists. A chunk's handler
 * usually sets defaults in the reader's shared fields, lets ReadChunks run the sub-chunks that
 * overwrite them, and then collects the result. Records tie a name and node id to a scene object
 * and its tracks. Once the whole file is read, LoadThreeDS links targets and parents through the
 * records, and ApplyKeyframes poses the objects for a frame.
 */
#include "engine/three_ds_model.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "media/lstream.h"

Material gThreeDSDefaultMaterial;

// ---- Axes ----

Vec3 ConvertPointAxes(const Vec3& p) { return Vec3(-p.x, p.z, -p.y); }

// The vector part is swapped and signed as a point is and w stays: (1, 2, 3, w) becomes (-1, 3,
// -2, w).
Quat ConvertQuatAxes(const Quat& q) { return Quat{-q.x, q.z, -q.y, q.w}; }

// Applies the point conversion to rows and columns alike: new axes 0, 1, 2 are old axes 0, 2, 1
// with signs -, +, -. So out[0][1] takes m[0][2] with the signs - and +, hence the minus. Row 3 is
// copied unconverted, so a translation has to be converted separately, as MeshMatrix does with its
// origin.
Matrix4 ConvertMatrixAxes(const Matrix4& src) {
  Matrix4 out = src;
  const auto& m = src.m;
  out.m[0][0] = m[0][0];
  out.m[0][1] = -m[0][2];
  out.m[0][2] = m[0][1];
  out.m[1][0] = -m[2][0];
  out.m[1][1] = m[2][2];
  out.m[1][2] = -m[2][1];
  out.m[2][0] = m[1][0];
  out.m[2][1] = -m[1][2];
  out.m[2][2] = m[1][1];
  return out;
}

// ---- Reading the file ----

bool ReadModelFile(const char* path, std::vector<uint8_t>* bytes) {
  bytes->clear();
  if (!path || !ReadWholeFile(path, *bytes)) {
    bytes->clear();
    return false;
  }
  return true;
}

// ---- Records and the container ----

ThreeDSNode::~ThreeDSNode() {
  // The tracks belong to the record. The scene object does not; DestroyContents deletes it through
  // the container's typed lists.
  delete positionTrack;
  delete rotationTrack;
  delete rollTrack;
  delete fovTrack;
}

ModelContainer::~ModelContainer() {
  // Both strings come from strdup, so they go back through free and not delete.
  std::free(path);
  std::free(textureDir);
  if (ownsTextures) delete textures;
}

MeshObject* ModelContainer::FindMesh(const char* name) const {
  if (!name) return nullptr;
  for (auto* c = meshes.head; c; c = c->next)
    if (c->object && c->object->name.Raw() && std::strcmp(c->object->name.Raw(), name) == 0) return c->object;
  return nullptr;
}

void ModelContainer::DestroyContents() {
  // c is a list cell and not the object itself, so stepping to c->next after the delete is fine
  // here and in the loops below.
  for (auto* c = cameras.head; c; c = c->next) delete c->object;
  cameras.Clear();
  for (auto* c = meshes.head; c; c = c->next) delete c->object;
  meshes.Clear();
  for (auto* c = lights.head; c; c = c->next) delete c->object;
  lights.Clear();
  delete root;
  root = nullptr;
  for (auto* c = plainNodes.head; c; c = c->next) delete c->object;
  plainNodes.Clear();
  // Materials go after the meshes whose polygons point at them, and before the textures they point
  // at themselves.
  for (auto* c = materials.head; c; c = c->next) delete c->object;
  materials.Clear();
  if (textures) {
    // Deletes the textures of a shared list as well; ownsTextures decides only about the list
    // object, in the destructor.
    for (TextureListNode* n = textures->head; n; n = n->next) delete n->texture;
    textures->Clear();
  }
}

// ---- The chunk reader ----

namespace {
constexpr int kMaxChunkDepth = 32;  // real files nest about six deep

struct Face {
  uint16_t a, b, c, flags;
};

bool IsAlphaFormat(int format) { return format == Argb1555 || format == Argb4444 || format == Argb32; }
}  // namespace

// One load at a time: the file and the state of the chunk handlers.
class ThreeDSReader {
 public:
  ThreeDSReader(ThreeDSModel* model, const std::vector<uint8_t>& bytes) : model_(model), data_(bytes) {}

  void ReadChunks(size_t end);

  struct Row {
    uint16_t id;
    const char* name;
    void (ThreeDSReader::*handler)(size_t end);  // null: read the sub-chunks
  };

 private:
  // Bounded reads: false (and nothing read) when the bytes are not there
  // before end.
  bool Bytes(void* dst, size_t n, size_t end) {
    // The first test guards the second: the positions are unsigned, and end - pos_ would wrap to a
    // huge number if pos_ were past end.
    if (pos_ > end || end - pos_ < n) return false;
    std::memcpy(dst, data_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  bool Skip(size_t n, size_t end) {
    if (pos_ > end || end - pos_ < n) return false;
    pos_ += n;
    return true;
  }
  bool U16(uint16_t* v, size_t end) {
    uint8_t b[2];
    if (!Bytes(b, 2, end)) return false;
    *v = uint16_t(b[0] | b[1] << 8);
    return true;
  }
  bool U32(uint32_t* v, size_t end) {
    uint8_t b[4];
    if (!Bytes(b, 4, end)) return false;
    *v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
  }
  bool F32(float* v, size_t end) {
    uint32_t u;
    if (!U32(&u, end)) return false;
    // The four bytes are taken over as the float's bit pattern, with no numeric conversion.
    std::memcpy(v, &u, 4);
    return true;
  }
  bool Point(Vec3* v, size_t end) { return F32(&v->x, end) && F32(&v->y, end) && F32(&v->z, end); }
  // Bytes up to and including a 0 into the name buffer (255 characters kept).
  void String(size_t end) {
    size_t n = 0;
    while (pos_ < end) {
      uint8_t c = data_[pos_++];
      if (c == 0) break;
      // Characters past the limit are dropped but still consumed, so the data after a long name is
      // read from the right place.
      if (n < sizeof name_ - 1) name_[n++] = char(c);
    }
    name_[n] = 0;
  }

  // New records go to the head, so of two with the same name the later one in the file is found.
  ThreeDSNode* FindRecord(const char* name) const {
    for (auto* c = model_->nodes.head; c; c = c->next)
      if (c->object->name.Raw() && std::strcmp(c->object->name.Raw(), name) == 0) return c->object;
    return nullptr;
  }
  // Gives the record to the caller, which must put it in model_->nodes or in orphanNodes_ for it
  // to be deleted.
  ThreeDSNode* NewRecord(const char* name, int kind) {
    auto* record = new ThreeDSNode;
    record->name.Set(name);
    record->kind = kind;
    return record;
  }
  SceneNode* NewPlainNode(const char* name) {
    auto* node = new SceneNode;
    node->name.Set(name);
    model_->plainNodes.PushHead(node);
    return node;
  }
  void MapPath(char* path, size_t size) const {
    // The folder is joined as it stands, so textureDir has to end in its own separator. A result
    // too long for the buffer is cut off.
    std::snprintf(path, size, "%s%s", model_->textureDir ? model_->textureDir : "", name_);
  }

  // Handlers, in the order of the chunk table.
  void Version(size_t end);
  void SubChunks(size_t end) { ReadChunks(end); }
  void Colour(size_t end);
  void OuterRange(size_t end);
  void InnerRange(size_t end);
  void Intensity(size_t end);
  void Fog(size_t end);
  void FogEnable(size_t end);
  void MaterialBlock(size_t end);
  void MaterialName(size_t end);
  void DiffuseColour(size_t end);
  void MapName(size_t end);
  void TextureMap0(size_t end);
  void TextureMap1(size_t end);
  void OpacityMap(size_t end);
  void TwoSided(size_t end);
  void Shading(size_t end);
  void Transparency(size_t end);
  void Additive(size_t end);
  void Object(size_t end);
  void CameraBlock(size_t end);
  void Ranges(size_t end);
  void LightBlock(size_t end);
  void Trimesh(size_t end);
  void Vertices(size_t end);
  void Polygons(size_t end);
  void Mapping(size_t end);
  void MaterialAssign(size_t end);
  void MeshMatrix(size_t end);
  void Keyframer(size_t end);
  void Time(size_t end);
  void Track(size_t end);
  void TargetTrack(size_t end);
  void NodeId(size_t end);
  void Node(size_t end);
  void Dummy(size_t end);
  void TargetId(size_t) {}
  void PositionKeys(size_t end);
  void RotationKeys(size_t end);
  void FovKeys(size_t end);
  void RollKeys(size_t end);
  void Pivot(size_t end);

  void ReadMap(size_t end, int which);
  KeyTrack* NewTrack(KeyTrack** slot, Key* prototype);

  ThreeDSModel* model_;
  // A reference, so the file's bytes have to outlive the reader.
  const std::vector<uint8_t>& data_;
  size_t pos_ = 0;
  int depth_ = 0;

  Material* material_ = nullptr;  // inside a "Material" chunk only
  ThreeDSNode* record_ = nullptr;
  // These flags name the enclosing chunks being read. Handlers test them and return when their
  // chunk turns up in the wrong place, and ReadChunks then steps over it.
  bool inObject_ = false;
  bool inTrimesh_ = false;
  bool inPolygons_ = false;
  bool inKeyframer_ = false;
  bool inTrack_ = false;
  bool targetMode_ = false;
  // Working values shared by several chunk kinds: the enclosing block sets them before its
  // sub-chunks run and reads them afterwards.
  Vec3 colour_{1, 1, 1};
  float innerRange_ = 0, outerRange_ = 0, multiplier_ = 1;
  int additive_ = 0, alpha_ = 0;
  // The one buffer for names and map files alike; the next String call overwrites it, so handlers
  // copy what they need.
  char name_[256] = {};
  std::vector<Vec3> vertices_;
  std::vector<Face> faces_;
  std::vector<Material*> faceMaterials_;
  std::vector<Vec2> uvs_;
  // A parent id of 0xFFFF means no parent; LoadThreeDS tests for it.
  uint16_t nodeId_ = 0xFFFE, parentId_ = 0xFFFF;
  Vec3 pivot_{0, 0, 0};


 public:
  static const Row kTable[];
  static const size_t kTableRows;
};

// ReadChunks takes the first row with a matching id; a chunk whose id has no row is skipped whole.
const ThreeDSReader::Row ThreeDSReader::kTable[] = {
    {0x4D4D, "Autodesk 3DS", nullptr},
    {0x0002, "Version", &ThreeDSReader::Version},
    {0x3D3D, "Scene", &ThreeDSReader::SubChunks},
    {0x0010, "Color", &ThreeDSReader::Colour},
    {0x465A, "Outer range", &ThreeDSReader::OuterRange},
    {0x4659, "Inner range", &ThreeDSReader::InnerRange},
    {0x465B, "Intensity", &ThreeDSReader::Intensity},
    {0x2200, "Fog", &ThreeDSReader::Fog},
    {0x2201, "", &ThreeDSReader::FogEnable},
    {0xAFFF, "Material", &ThreeDSReader::MaterialBlock},
    {0xA000, "Name", &ThreeDSReader::MaterialName},
    {0xA020, "Diffuse color", &ThreeDSReader::DiffuseColour},
    {0xA300, "", &ThreeDSReader::MapName},
    {0xA200, "TextureMap0", &ThreeDSReader::TextureMap0},
    {0xA33A, "TextureMap1", &ThreeDSReader::TextureMap1},
    {0xA210, "OpacityMap", &ThreeDSReader::OpacityMap},
    {0xA081, "Twosided", &ThreeDSReader::TwoSided},
    {0xA100, "Shading", &ThreeDSReader::Shading},
    {0xA050, "Transparency", &ThreeDSReader::Transparency},
    {0xA083, "Additive", &ThreeDSReader::Additive},
    {0x3D3E, "Mesh version", &ThreeDSReader::Version},
    {0x4000, "Object", &ThreeDSReader::Object},
    {0x4700, "Camera", &ThreeDSReader::CameraBlock},
    {0x4720, "Ranges", &ThreeDSReader::Ranges},
    {0x4600, "Light", &ThreeDSReader::LightBlock},
    {0x4100, "Trimesh", &ThreeDSReader::Trimesh},
    {0x4110, "Vertices", &ThreeDSReader::Vertices},
    {0x4120, "Polygons", &ThreeDSReader::Polygons},
    {0x4140, "Mapping", &ThreeDSReader::Mapping},
    {0x4130, "Material assign", &ThreeDSReader::MaterialAssign},
    {0x4160, "Matrix", &ThreeDSReader::MeshMatrix},
    {0xB000, "Keyframer", &ThreeDSReader::Keyframer},
    {0xB008, "Time", &ThreeDSReader::Time},
    {0xB002, "Object track", &ThreeDSReader::Track},
    {0xB005, "Light track", &ThreeDSReader::Track},
    {0xB003, "Camera track", &ThreeDSReader::Track},
    {0xB004, "Target track", &ThreeDSReader::TargetTrack},
    {0xB030, "Node id", &ThreeDSReader::NodeId},
    {0xB010, "Node", &ThreeDSReader::Node},
    {0xB011, "Dummy", &ThreeDSReader::Dummy},
    {0xB006, "TargetID", &ThreeDSReader::TargetId},
    {0xB020, "Location keys", &ThreeDSReader::PositionKeys},
    {0xB021, "Rotation keys", &ThreeDSReader::RotationKeys},
    {0xB023, "Fov keys", &ThreeDSReader::FovKeys},
    {0xB024, "Roll keys", &ThreeDSReader::RollKeys},
    {0xB013, "Pivot", &ThreeDSReader::Pivot},
};
const size_t ThreeDSReader::kTableRows = sizeof kTable / sizeof kTable[0];
static_assert(sizeof ThreeDSReader::kTable / sizeof ThreeDSReader::kTable[0] == 46, "the chunk table has 46 rows");

void ThreeDSReader::ReadChunks(size_t end) {
  if (end > data_.size()) end = data_.size();
  // Chunks nested too deep are stepped over, which bounds the recursion whatever the file holds.
  if (depth_ >= kMaxChunkDepth) {
    pos_ = end;
    return;
  }
  ++depth_;
  while (pos_ < end) {
    const size_t start = pos_;
    uint16_t id;
    uint32_t length;
    // The length counts the 6-byte header, so less than 6 is malformed, and more than end - start
    // would reach into the parent's data. Either ends this level; the caller's loop still moves on
    // to its own chunk end.
    if (!U16(&id, end) || !U32(&length, end) || length < 6 || length > end - start) break;
    // A chunk at 100 with length 20 ends at 120 and has 14 bytes after its header.
    const size_t chunkEnd = start + length;
    for (size_t i = 0; i < kTableRows; ++i) {
      if (kTable[i].id != id) continue;
      const auto handler = kTable[i].handler;
      if (handler)
        (this->*handler)(chunkEnd);
      else
        ReadChunks(chunkEnd);
      break;
    }
    // Continues at the chunk's end however much the handler consumed, which is why handlers may
    // return early or leave bytes unread.
    pos_ = chunkEnd;
  }
  --depth_;
}

void ThreeDSReader::Version(size_t end) {
  uint32_t ignored;
  U32(&ignored, end);
}

void ThreeDSReader::Colour(size_t end) {
  Vec3 c;
  // Read into a local first, so a cut-off colour leaves the default whole.
  if (Point(&c, end)) colour_ = c;
}

void ThreeDSReader::OuterRange(size_t end) { F32(&outerRange_, end); }
void ThreeDSReader::InnerRange(size_t end) { F32(&innerRange_, end); }
void ThreeDSReader::Intensity(size_t end) { F32(&multiplier_, end); }

void ThreeDSReader::Fog(size_t end) {
  if (!Skip(16, end)) return;
  // Used when the fog block brings no colour chunk of its own.
  colour_ = Vec3(0.5f, 0.5f, 0.5f);
  ReadChunks(end);
  model_->root->fog.r = colour_.x;
  model_->root->fog.g = colour_.y;
  model_->root->fog.b = colour_.z;
}

void ThreeDSReader::FogEnable(size_t) { model_->root->fog.enabled = 1; }

void ThreeDSReader::MaterialBlock(size_t end) {
  if (material_) return;  // a material inside a material
  Material* m = new Material;
  material_ = m;
  additive_ = alpha_ = 0;
  ReadChunks(end);
  material_ = nullptr;
  // Filed only once complete. MaterialAssign searches this list while meshes are being read, so a
  // material has to stand before the meshes that name it.
  model_->materials.PushHead(m);
  // Indexed by additive_ and then alpha_: alpha alone gives the pair 4, 5, additive alone 1, 1,
  // both together 4, 1 and neither 1, 0.
  static const int kBlend[2][2][2] = {{{1, 0}, {4, 5}}, {{1, 1}, {4, 1}}};
  m->SetBlend(kBlend[additive_][alpha_][0], kBlend[additive_][alpha_][1]);
}

void ThreeDSReader::MaterialName(size_t end) {
  if (!material_) return;
  String(end);
  material_->name.Set(name_);
}

void ThreeDSReader::DiffuseColour(size_t end) {
  uint8_t rgb[3];
  // The six bytes skipped are the header of the nested colour chunk, whose id is not looked at;
  // the three after it are the colour.
  if (!material_ || !Skip(6, end) || !Bytes(rgb, 3, end)) return;
  material_->r = rgb[0] / 255.0f;
  material_->g = rgb[1] / 255.0f;
  material_->b = rgb[2] / 255.0f;
}

void ThreeDSReader::MapName(size_t end) {
  // Leaves the file name in name_ for ReadMap or OpacityMap, which pick it up after their
  // sub-chunks.
  if (material_) String(end);
}

void ThreeDSReader::ReadMap(size_t end, int which) {
  if (!material_) return;
  // Emptied first, or the material's own name left in the buffer would pass for a file name.
  name_[0] = 0;
  ReadChunks(end);
  if (!name_[0]) return;  // a map without a file name
  char path[256];
  MapPath(path, sizeof path);
  // The list finds textures by path, so materials naming the same file share one texture.
  Texture* texture = model_->textures->LoadAsMipmapped(path);
  if (which == 0) {
    material_->texture = texture;
  } else {
    material_->texture2 = texture;
    material_->flags |= kMaterialSecondMap;
  }
  // An alpha channel in either map makes the whole material blend, through alpha_ in
  // MaterialBlock.
  if (texture && IsAlphaFormat(texture->format)) alpha_ = 1;
}

void ThreeDSReader::TextureMap0(size_t end) { ReadMap(end, 0); }
void ThreeDSReader::TextureMap1(size_t end) { ReadMap(end, 1); }

void ThreeDSReader::OpacityMap(size_t end) {
  if (!material_) return;
  name_[0] = 0;
  ReadChunks(end);
  // The mask is merged into the first texture, so TextureMap0 has to come before this chunk in the
  // material; otherwise the mask is ignored.
  Texture* first = material_->texture;
  if (!first || !name_[0]) return;
  char path[256];
  MapPath(path, sizeof path);
  // The mask needs a full byte of alpha. The texture is changed in place, so other materials that
  // share it see the mask too.
  if (first->format != Argb32) first->Convert(Argb32);
  // Made with the first texture's flags, so that both have a mip chain or neither does and their
  // pixel order agrees on every level.
  Texture* mask = new Texture(path, Gray8, first->flags);
  mask->Resize(first->width, first->height);
  if (first->format == Argb32 && first->bytesPerPixel == 4 && first->pixels && mask->format == Gray8 &&
      mask->bytesPerPixel == 1 && mask->pixels) {
    const int n = first->pixelCount < mask->pixelCount ? first->pixelCount : mask->pixelCount;
    // Byte 3 of a four-byte pixel is its alpha. n is the smaller pixel count, so neither buffer is
    // overrun.
    for (int i = 0; i < n; ++i) first->pixels[size_t(i) * 4 + 3] = mask->pixels[i];
  }
  delete mask;
  alpha_ = 1;
}

void ThreeDSReader::TwoSided(size_t) {
  if (material_) material_->flags |= kMaterialTwoSided;
}

void ThreeDSReader::Shading(size_t end) {
  uint8_t b[2];
  if (!material_ || !Bytes(b, 2, end)) return;
  material_->SetShadeMode(b[0] == 1 ? 1 : 2);
}

void ThreeDSReader::Transparency(size_t end) {
  uint16_t v[4];
  if (!material_) return;
  for (auto& x : v)
    if (!U16(&x, end)) return;
  // The first three values are the nested chunk's 6-byte header; the fourth is a percentage. 30
  // gives an opacity of 0.7, and 0 leaves the material opaque.
  const int p = v[3];
  if (p == 0) return;
  alpha_ = 1;
  material_->SetTransparency(1);
  material_->opacity = float(100 - p) * 0.01f;
}

void ThreeDSReader::Additive(size_t) {
  if (material_) additive_ = 1;
}

void ThreeDSReader::Object(size_t end) {
  // Objects do not nest, since record_ can hold only one at a time.
  if (inObject_ || material_ || inKeyframer_) return;
  String(end);
  ThreeDSNode* record = NewRecord(name_, kThreeDSUndetermined);
  record_ = record;
  inObject_ = true;
  ReadChunks(end);
  inObject_ = false;
  // The record joins the list even if no camera, light or mesh filled it. Its object is then null,
  // and the later passes skip it.
  model_->nodes.PushHead(record);
  record_ = nullptr;
}

void ThreeDSReader::CameraBlock(size_t end) {
  // The first camera, light or mesh read in an object claims the record; a further one is ignored.
  if (!inObject_ || !record_ || record_->object) return;
  ThreeDSNode* record = record_;
  Camera* camera = new Camera;
  camera->name.Set(record->name.Raw());
  model_->cameras.PushHead(camera);
  record->object = camera;
  record->kind = kThreeDSCamera;
  Vec3 position, target;
  // Only lens is used; the other values are read to get to it.
  float bank, lens;
  // lens is taken as an angle in degrees, and the camera is given 1 / tan of half of it: 90 gives
  // 1 / tan(45) = 1.
  if (Point(&position, end) && Point(&target, end) && F32(&bank, end) && F32(&lens, end))
    camera->SetFieldOfView(1.0f / std::tan(lens * 0.017453292f * 0.5f));
  innerRange_ = 0;
  // The far distance when no Ranges chunk follows.
  outerRange_ = 1000.0f;
  ReadChunks(end);
  camera->SetFar(outerRange_);
}

void ThreeDSReader::Ranges(size_t end) {
  float inner, outer;
  if (!F32(&inner, end) || !F32(&outer, end)) return;
  innerRange_ = inner;
  outerRange_ = outer;
}

void ThreeDSReader::LightBlock(size_t end) {
  if (!inObject_ || !record_ || record_->object) return;
  // The object's record, held here: nothing read inside the light may
  // take it away.
  ThreeDSNode* record = record_;
  PointLight* light = new PointLight;
  light->name.Set(record->name.Raw());
  Vec3 p;
  if (Point(&p, end)) light->position = ConvertPointAxes(p);
  // Defaults for the sub-chunks to overwrite; a light without an intensity chunk ends up with 2.2
  // * 1.8 = 3.96.
  colour_ = Vec3(1, 1, 1);
  innerRange_ = 100.0f;
  outerRange_ = 300.0f;
  multiplier_ = 2.2f;
  ReadChunks(end);
  light->r = colour_.x;
  light->g = colour_.y;
  light->b = colour_.z;
  light->SetRange(outerRange_);
  light->SetIntensity(multiplier_ * 1.8f);
  record->object = light;
  record->kind = kThreeDSLight;
  model_->lights.PushHead(light);
}

void ThreeDSReader::Trimesh(size_t end) {
  if (!inObject_ || !record_ || record_->object || inTrimesh_) return;
  ThreeDSNode* record = record_;
  // The buffers are reused from mesh to mesh, and a mesh without one of these chunks must not
  // inherit the last one's data.
  vertices_.clear();
  faces_.clear();
  faceMaterials_.clear();
  uvs_.clear();
  inTrimesh_ = true;
  ReadChunks(end);
  inTrimesh_ = false;

  const size_t nv = vertices_.size();
  // A face naming a vertex that is not there is dropped.
  std::vector<size_t> kept;
  // Keeps indices and not faces, because faceMaterials_ is numbered by the file's original faces
  // and the materials would shift once a face is dropped.
  for (size_t i = 0; i < faces_.size(); ++i)
    if (faces_[i].a < nv && faces_[i].b < nv && faces_[i].c < nv) kept.push_back(i);
  MeshObject* mesh = new MeshObject(int(nv), int(kept.size()));
  mesh->name.Set(record->name.Raw());
  mesh->local = Matrix4::Identity();
  // Points without faces (or faces without points) draw nothing: such a mesh
  // keeps zero positions and empty bounds, so that it neither widens the
  // cull's largest radius nor pulls lights towards it.
  if (nv && !kept.empty()) {
    MeshData* data = mesh->mesh;
    for (size_t i = 0; i < nv; ++i) data->vertices[i].position = vertices_[i];
    for (size_t k = 0; k < kept.size(); ++k) {
      const Face& f = faces_[kept[k]];
      MeshPolygon& poly = data->polygons[k];
      // ConvertPointAxes mirrors space (its determinant is -1), which turns a triangle's winding
      // round; taking the corners backwards turns it back.
      const uint16_t corners[3] = {f.c, f.b, f.a};
      for (int c = 0; c < 3; ++c) {
        poly.vertices[c] = &data->vertices[corners[c]];
        if (!uvs_.empty()) {
          // A mapping list shorter than the vertex list leaves the remaining corners at (0, 0).
          const Vec2 uv = corners[c] < uvs_.size() ? uvs_[corners[c]] : Vec2(0, 0);
          poly.uv0[c] = Vec2(uv.x, -uv.y);
        }
      }
      poly.material = faceMaterials_[kept[k]];
      if (!uvs_.empty()) poly.FixUvWrap(0, f.flags & 0x8, f.flags & 0x800);
    }
    // Needs the positions and corner pointers set above, so it comes after the loop.
    data->ComputeNormals();
    mesh->Update();
  }
  record->object = mesh;
  record->kind = kThreeDSMesh;
  model_->meshes.PushHead(mesh);
}

void ThreeDSReader::Vertices(size_t end) {
  uint16_t count;
  if (!inTrimesh_ || !U16(&count, end)) return;
  vertices_.clear();
  for (uint16_t i = 0; i < count; ++i) {
    Vec3 p;
    // A list cut short keeps the points read so far; faces naming the missing ones are dropped in
    // Trimesh.
    if (!Point(&p, end)) break;
    vertices_.push_back(ConvertPointAxes(p));
  }
}

void ThreeDSReader::Polygons(size_t end) {
  uint16_t count;
  if (!inTrimesh_ || inPolygons_ || !U16(&count, end)) return;
  faces_.clear();
  faceMaterials_.clear();
  for (uint16_t i = 0; i < count; ++i) {
    Face f;
    if (!U16(&f.a, end) || !U16(&f.b, end) || !U16(&f.c, end) || !U16(&f.flags, end)) break;
    faces_.push_back(f);
    // One entry for each face, so the two vectors stay the same length; the default stays wherever
    // no MaterialAssign covers the face.
    faceMaterials_.push_back(&gThreeDSDefaultMaterial);
  }
  inPolygons_ = true;
  // Only after the face list, because MaterialAssign writes into faceMaterials_ by face number.
  ReadChunks(end);
  inPolygons_ = false;
}

void ThreeDSReader::Mapping(size_t end) {
  uint16_t count;
  if (!inTrimesh_ || !U16(&count, end)) return;
  uvs_.clear();
  for (uint16_t i = 0; i < count; ++i) {
    Vec2 uv;
    if (!F32(&uv.x, end) || !F32(&uv.y, end)) break;
    uvs_.push_back(uv);
  }
}

void ThreeDSReader::MaterialAssign(size_t end) {
  if (!inPolygons_) return;
  String(end);
  Material* found = nullptr;
  for (auto* c = model_->materials.head; c && !found; c = c->next)
    if (c->object->name.Raw() && std::strcmp(c->object->name.Raw(), name_) == 0) found = c->object;
  uint16_t count;
  // An unknown material name leaves its faces on the default material.
  if (!found || !U16(&count, end)) return;
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t face;
    if (!U16(&face, end)) break;
    // Face numbers beyond the list are ignored; a later assignment for the same face replaces an
    // earlier one.
    if (face < faceMaterials_.size()) faceMaterials_[face] = found;
  }
}

void ThreeDSReader::MeshMatrix(size_t end) {
  if (!inTrimesh_) return;
  Matrix4 m = Matrix4::Identity();
  Vec3 rows[3], origin;
  for (auto& r : rows)
    if (!Point(&r, end)) return;
  if (!Point(&origin, end)) return;
  for (int i = 0; i < 3; ++i) m.SetRow(i, rows[i]);
  m = ConvertMatrixAxes(m);
  // The transpose of a rotation is its inverse, so this matrix takes points out of the mesh's
  // orientation instead of into it.
  m.TransposeRotation();
  m.Orthonormalize();
  origin = ConvertPointAxes(origin);
  // Moves the points into the mesh's own frame: with no rotation and origin (10, 0, 0), file point
  // (12, 0, 0) is held as -12 on x, the origin as -10, and the result is -2. It works on the
  // points read so far, so the vertex chunk has to come first.
  for (Vec3& v : vertices_) v = v.Subtract(origin).Transformed(m);
}

void ThreeDSReader::Time(size_t end) {
  uint32_t start, last;
  // The top bit is masked off, so endFrame cannot turn negative.
  if (U32(&start, end) && U32(&last, end)) model_->endFrame = int(last & 0x7FFFFFFF);
}

void ThreeDSReader::Keyframer(size_t end) {
  // The keyframer is a section of its own: inside an object or a material it
  // is not read.
  if (inKeyframer_ || inObject_ || material_) return;
  inKeyframer_ = true;
  ReadChunks(end);
  inKeyframer_ = false;
}

// A track only reads its sub-chunks: its "Node" chunk chooses the record the
// keys go to. Track chunks outside the keyframer are ignored, so that one
// nested in an object's mesh or light cannot disturb the object's record.
void ThreeDSReader::Track(size_t end) {
  if (!inKeyframer_ || inTrack_) return;
  inTrack_ = true;
  ReadChunks(end);
  inTrack_ = false;
}

void ThreeDSReader::TargetTrack(size_t end) {
  if (!inKeyframer_ || inTrack_) return;
  targetMode_ = true;
  inTrack_ = true;
  // Made before the sub-chunks run, because in target mode the Node chunk looks up no record and
  // only names this one's object.
  ThreeDSNode* record = NewRecord("", kThreeDSCameraTarget);
  record->nodeId = nodeId_;
  record->parentId = parentId_;
  model_->nodes.PushHead(record);
  record_ = record;
  SceneNode* target = NewPlainNode("Target");
  record->object = target;
  // A provisional place under the root; LoadThreeDS attaches it again once the parents are known.
  target->Attach(model_->root);
  ReadChunks(end);
  targetMode_ = false;
  inTrack_ = false;
}

void ThreeDSReader::NodeId(size_t end) {
  // Kept for the Node chunk that follows, so the id has to come before it in the track.
  if (inTrack_) U16(&nodeId_, end);
}

void ThreeDSReader::Node(size_t end) {
  if (!inTrack_) return;
  String(end);
  if (targetMode_) {
    // Only the object is renamed. The record keeps its empty name, so FindRecord does not mistake
    // the target for a camera of the same name.
    if (record_ && record_->object) record_->object->name.Set(name_);
  } else {
    record_ = FindRecord(name_);
    if (!record_) {
      // A track for an unknown name still needs somewhere to put its keys. The record stays out of
      // nodes, so it is neither attached nor animated, and the model's destructor deletes it.
      record_ = NewRecord(name_, kThreeDSDummy);
      model_->orphanNodes_.push_back(record_);
    }
  }
  uint32_t flags;
  uint16_t parent;
  if (!record_ || !U32(&flags, end) || !U16(&parent, end)) return;
  record_->nodeId = nodeId_;
  record_->parentId = parent;
  parentId_ = parent;
  pivot_ = Vec3(0, 0, 0);
}

void ThreeDSReader::Dummy(size_t end) {
  if (!inTrack_ || targetMode_) return;
  String(end);
  // Replaces the record the Node chunk chose, taking over the ids it read. Keys that follow go to
  // this one, which has an object and is in nodes.
  ThreeDSNode* record = NewRecord(name_, kThreeDSDummy);
  record->nodeId = nodeId_;
  record->parentId = parentId_;
  model_->nodes.PushHead(record);
  record_ = record;
  record->object = NewPlainNode(name_);
}

KeyTrack* ThreeDSReader::NewTrack(KeyTrack** slot, Key* prototype) {
  // A second key chunk of the same kind replaces the earlier track instead of adding to it.
  delete *slot;
  *slot = new KeyTrack(prototype);
  return *slot;
}

void ThreeDSReader::PositionKeys(size_t end) {
  if (!inTrack_ || !record_) return;
  KeyTrack* track = NewTrack(&record_->positionTrack, new PositionKey);
  uint32_t count;
  // Ten bytes of track header come before the key count.
  if (!Skip(10, end) || !U32(&count, end)) return;
  auto read = [this, end](void* dst, size_t n) { return Bytes(dst, n, end); };
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t frame;
    auto* key = new PositionKey;
    Vec3 p;
    // When a key is cut short it is deleted and the loop stops; the keys inserted before it stay.
    if (!U16(&frame, end) || !ReadKeyHeader(key, read) || !Point(&p, end)) {
      delete key;
      break;
    }
    key->value = ConvertPointAxes(p);
    track->InsertKey(key, frame);
  }
}

void ThreeDSReader::RotationKeys(size_t end) {
  if (!inTrack_ || !record_ || !record_->object) return;
  KeyTrack* track = NewTrack(&record_->rotationTrack, new RotationKey);
  uint32_t count;
  if (!Skip(10, end) || !U32(&count, end)) return;
  auto read = [this, end](void* dst, size_t n) { return Bytes(dst, n, end); };
  // The identity turn, so that the first key counts as absolute.
  Quat previous{0, 0, 0, 1};
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t frame;
    auto* key = new RotationKey;
    float angle;
    Vec3 axis;
    if (!U16(&frame, end) || !ReadKeyHeader(key, read) || !F32(&angle, end) || !Point(&axis, end)) {
      delete key;
      break;
    }
    // The file's keys turn from the key before; the track keeps absolute turns.
    const Quat q = ConvertQuatAxes(QuatFromAxisAngle(axis, angle));
    // Two keys of 30 degrees about the same axis are therefore stored as 30 and 60.
    key->value = QuatMultiply(q, previous);
    previous = key->value;
    track->InsertKey(key, frame);
  }
}

void ThreeDSReader::FovKeys(size_t end) {
  if (!inTrack_ || !record_ || !record_->object) return;
  KeyTrack* track = NewTrack(&record_->fovTrack, new ScalarKey);
  uint32_t count;
  if (!Skip(10, end) || !U32(&count, end)) return;
  auto read = [this, end](void* dst, size_t n) { return Bytes(dst, n, end); };
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t frame;
    auto* key = new ScalarKey;
    // Kept in degrees; ApplyKeyframes converts the angle when it sets the camera.
    if (!U16(&frame, end) || !ReadKeyHeader(key, read) || !F32(&key->value, end)) {
      delete key;
      break;
    }
    track->InsertKey(key, frame);
  }
}

void ThreeDSReader::RollKeys(size_t end) {
  if (!inTrack_ || !record_ || !record_->object) return;
  KeyTrack* track = NewTrack(&record_->rollTrack, new ScalarKey);
  uint16_t count;
  // Reads only the low half of the four count bytes and skips the rest, which leaves the same
  // position as the 32-bit counts of the other tracks.
  if (!Skip(10, end) || !U16(&count, end) || !Skip(2, end)) return;
  auto read = [this, end](void* dst, size_t n) { return Bytes(dst, n, end); };
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t frame;
    auto* key = new ScalarKey;
    float degrees;
    if (!U16(&frame, end) || !ReadKeyHeader(key, read) || !F32(&degrees, end)) {
      delete key;
      break;
    }
    // Degrees to radians with the sign turned: 90 becomes about -1.5708.
    key->value = degrees * -0.017453294f;
    track->InsertKey(key, frame);
  }
}

void ThreeDSReader::Pivot(size_t end) {
  Vec3 p;
  if (!inTrack_ || !Point(&p, end)) return;
  pivot_ = ConvertPointAxes(p);
  if (!record_ || record_->kind != kThreeDSMesh || !record_->object) return;
  // The cast holds because Trimesh sets this kind together with a MeshObject.
  auto* mesh = static_cast<MeshObject*>(record_->object);
  MeshData* data = mesh->mesh;
  if (!data) return;
  // Shifts the points so that the pivot falls on the node's origin, about which the rotation keys
  // then turn the mesh.
  for (int i = 0; i < data->vertexCount; ++i) data->vertices[i].position.SubtractInPlace(pivot_);
  data->ComputeNormals();
  mesh->Update();
}

// ---- The model ----

ThreeDSModel::ThreeDSModel(const char* file, const char* dir) {
  textures = new TextureList;
  ownsTextures = true;
  LoadThreeDS(file, dir, textures);
}

ThreeDSModel::ThreeDSModel(const char* file, const char* dir, TextureList* sharedList) {
  if (sharedList) {
    textures = sharedList;
  } else {
    textures = new TextureList;
    ownsTextures = true;
  }
  LoadThreeDS(file, dir, textures);
}

// Frees the records and their tracks only. Scene objects, materials and textures are deleted by
// DestroyContents, which is not called here.
ThreeDSModel::~ThreeDSModel() {
  for (auto* c = nodes.head; c; c = c->next) delete c->object;
  nodes.Clear();
  for (ThreeDSNode* record : orphanNodes_) delete record;
}

void ThreeDSModel::LoadThreeDS(const char* file, const char* dir, TextureList*) {
  std::vector<uint8_t> bytes;
  if (!ReadModelFile(file, &bytes)) {
    loadFailed = 1;
    return;
  }
  path = strdup(file);
  textureDir = strdup(dir ? dir : "");
  loadFailed = 0;
  // Has to exist before reading starts: the fog handlers write to it and TargetTrack attaches to
  // it.
  root = new Scene;

  ThreeDSReader reader(this, bytes);
  reader.ReadChunks(bytes.size());

  // A pass of its own after reading, because a parent or target may stand later in the file than
  // the node that names it.
  for (auto* c = nodes.head; c; c = c->next) {
    ThreeDSNode* record = c->object;
    SceneNode* object = record->object;
    if (!object) continue;
    if (record->kind == kThreeDSCamera) object->SetTarget(FindCameraTarget(record->name.Get()));
    SceneNode* parent = record->parentId == 0xFFFF ? nullptr : FindNodeObjectById(record->parentId);
    // A parent naming the node itself, one of its descendants or nothing
    // leaves the node at the root.
    if (!parent || !object->Attach(parent)) object->Attach(root);
  }
  // Puts the objects in their pose for frame 0, so the scene is usable before any playback.
  ApplyKeyframes(0);
  root->name.Set("Autodesk3DS");
}

SceneNode* ThreeDSModel::FindNodeObject(const char* name) const {
  if (!name || !root) return nullptr;
  for (auto* c = nodes.head; c; c = c->next)
    if (c->object->name.Raw() && std::strcmp(c->object->name.Raw(), name) == 0) return c->object->object;
  return nullptr;
}

SceneNode* ThreeDSModel::FindNodeObjectById(int id) const {
  if (!root) return nullptr;
  for (auto* c = nodes.head; c; c = c->next)
    if (c->object->nodeId == id) return c->object->object;
  return nullptr;
}

SceneNode* ThreeDSModel::FindCameraTarget(const char* name) const {
  if (!name || !root) return nullptr;
  const size_t n = std::strlen(name);
  for (auto* c = nodes.head; c; c = c->next) {
    const ThreeDSNode* record = c->object;
    if (record->kind != kThreeDSCameraTarget || !record->object) continue;
    const char* objectName = record->object->name.Raw();
    // Compares only the camera name's length: "Cam1" accepts a target named "Cam1" or
    // "Cam1.Target", and "Cam10" as well. The first match from the head is taken.
    if (objectName && std::strncmp(objectName, name, n) == 0) return record->object;
  }
  return nullptr;
}

void ThreeDSModel::ApplyKeyframes(float frame) {
  if (!root) return;
  for (auto* c = nodes.head; c; c = c->next) {
    ThreeDSNode* record = c->object;
    SceneNode* object = record->object;
    if (!object) continue;
    // Evaluate leaves its result in the track's prototype key, which is read straight after. A
    // false result leaves the object's value as it was.
    if (record->positionTrack && record->positionTrack->Evaluate(frame))
      object->position = static_cast<PositionKey*>(record->positionTrack->prototype)->value;
    if (record->rotationTrack && record->rotationTrack->Evaluate(frame))
      object->local = QuatToMatrix(static_cast<RotationKey*>(record->rotationTrack->prototype)->value);
    if (record->rollTrack && record->rollTrack->Evaluate(frame)) {
      const float roll = static_cast<ScalarKey*>(record->rollTrack->prototype)->value;
      // After the rotation, which overwrites local; in the other order the roll would be lost.
      object->local = Matrix4::EulerRotation(0, 0, roll).Multiply(object->local);
    }
    if (record->fovTrack && record->kind == kThreeDSCamera && record->fovTrack->Evaluate(frame)) {
      const float fov = static_cast<ScalarKey*>(record->fovTrack->prototype)->value;
      // Half the angle in radians goes into the tangent: 60 degrees gives 1 / tan(30) = 1.73.
      static_cast<Camera*>(object)->SetFieldOfView(1.0f / std::tan(fov * 0.017453292f * 0.5f));
    }
  }
}
