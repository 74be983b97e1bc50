/*
 * Builds the road as a linked chain of blocks and shapes it. NormaliseSectionModel first brings a
 * section's template into the block frame, and Open then copies its mesh and derives the centre
 * points, limiters and light from it. AttachAfter and Orient settle where each block starts and
 * how it is turned; Bend reads those results from the block and its successor, so it has to come
 * after them. Raise, Bend and ConformToRoad rewrite the copied vertices themselves, each working
 * on what the steps before it left.
 */
#include "race/track_block.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>

#include "engine/glow_sprites.h"
#include "race/car_assembly.h"
#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/three_ds_model.h"
#include "race/road_geometry.h"

TrackBlock* gTrackBlocks[kMaxTrackBlocks] = {};
int gBlockCount = 0;

// The limit is the size of the array, not gBlockCount, so an index in range can still give null.
// Bend relies on null for a missing next block.
TrackBlock* GetTrackBlock(int i) { return i >= 0 && i < kMaxTrackBlocks ? gTrackBlocks[i] : nullptr; }
int GetBlockCount() { return gBlockCount; }

namespace {

void WriteLine(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

std::string Address(const void* p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%016" PRIxPTR, reinterpret_cast<uintptr_t>(p));
  return buf;
}

float LengthXZ(const Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// A direction turned by a rotation (the translation row left out).
Vec3 Turned(const Vec3& v, const Matrix4& m) {
  // The vector is a row multiplied from the left, so row 0 of the matrix is where the x axis ends
  // up.
  return Vec3(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
              v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]);
}

// Dummy nodes of the section model that carry a light's glows.
const char* const kTrafficLightNodes[] = {"E-Yellow01", "E-Yellow02", "E-Yellow03", "E-Yellow04",
                                          "W-Yellow01", "W-Yellow02", "W-Yellow03", "W-Yellow04",
                                          "N-Yellow01", "N-Yellow02", "N-Yellow03", "N-Yellow04",
                                          "S-Yellow01", "S-Yellow02", "S-Yellow03", "S-Yellow04"};
const char* const kBridgeLightNodes[] = {"light1",  "light2",  "light03", "light04", "light05", "light06",
                                         "light07", "light08", "light09", "light10", "light11", "light12"};

bool IsLightHolderSection(int s) {
  return (s >= 4 && s <= 7) || (s >= 30 && s <= 33) || s == 41 || s == 42 || s == 59;
}

}  // namespace

TrackBlock::TrackBlock() = default;

TrackBlock::~TrackBlock() { DeleteParts(); }

// Runs at the start of Open as well as in the destructor. Pointers are nulled and lists emptied,
// so a repeated call finds nothing to delete.
void TrackBlock::DeleteParts() {
  for (Limiter*& l : limiters) {
    delete l;
    l = nullptr;
  }
  // The glows hang on the light, the light and the mesh on the group. What
  // others hung on the light (the dressing's light rows) is only let go.
  for (SceneNode* n : glowSets_) delete n;
  glowSets_.clear();
  delete light;
  light = nullptr;
  delete mesh;
  mesh = nullptr;
  delete group;
  group = nullptr;
  // The glow sets were built with these materials, so the materials go after the sets.
  for (Material* m : glowMaterials_) delete m;
  glowMaterials_.clear();
}

PointLight* NewPointLight(float inner, float range, float r, float g, float b, const Vec3& at, SceneNode* parent) {
  PointLight* light = new PointLight;
  light->SetInnerRange(inner);
  light->SetRange(range);
  light->SetIntensity(1.0f);
  light->r = r;
  light->g = g;
  light->b = b;
  light->position = at;
  light->Attach(parent);
  return light;
}

// Overwrites the light pointer without deleting, so it needs the null that DeleteParts leaves. The
// group must exist, as it becomes the parent.
void TrackBlock::MakeLight(const Vec3& at, float inner, float range, float r, float g, float b) {
  light = NewPointLight(inner, range, r, g, b, at, group);
}

void TrackBlock::AddGlows(Texture* glow, const char* const* names, int nameCount, float size) {
  ThreeDSModel* model = blockTemplate ? blockTemplate->model : nullptr;
  if (!model || !light) return;
  for (ModelList<ThreeDSNode>::Cell* c = model->nodes.head; c; c = c->next) {
    const ThreeDSNode* rec = c->object;
    if (!rec || rec->kind != kThreeDSDummy || !rec->object || rec->name.IsEmpty()) continue;
    bool wanted = false;
    for (int i = 0; i < nameCount && !wanted; ++i) wanted = strcasecmp(rec->name.Raw(), names[i]) == 0;
    if (!wanted) continue;
    GlowElement element;
    GlowElement::Init(&element, glow);
    element.material->SetBlend(1, 1);
    glowMaterials_.push_back(element.material);
    // The set hangs on the light, so its place is relative to it: a node at height 230 under a
    // light at 200 gives 30.
    element.position = rec->object->position.Subtract(light->position);
    element.sizeFactor = size;
    GlowSpriteSet* set = new GlowSpriteSet(1, element);
    set->Attach(light);
    glowSets_.push_back(set);
  }
}

void TrackBlock::Open(BlockTemplate* tmpl, int sectionIndex, int blockIndex, Texture* glow) {
  WriteLine("Open block - oblock: " + Address(tmpl) + "  type: " + std::to_string(sectionIndex) +
            "  block: " + Address(group));
  DeleteParts();
  direction = Vec3(0, 0, 0);
  prevBlock = nextBlock = nullptr;
  hasTrafficLight = 0;
  section = sectionIndex;
  blockTemplate = tmpl;
  // Cleared only on the last line, so each early return leaves the block marked as failed.
  openFailed = 1;
  // A section that never made it into the block frame would give a block of
  // no length, and NaN on every bend.
  if (!tmpl || !tmpl->model || !tmpl->mesh || !tmpl->normalised) {
    WriteLine("Open block: section " + std::to_string(sectionIndex) + " has no usable road model.");
    return;
  }
  lampSides = tmpl->lampSides;
  sideType = tmpl->sideType;
  edgeRow = tmpl->edgeRow;
  divider = tmpl->divider;
  islands = tmpl->islands;

  group = new Scene;
  if (tmpl->root) {
    group->position = tmpl->root->position;
    group->local = tmpl->root->local;
  }
  group->Attach(this);
  // A deep copy, because Raise, Bend and ConformToRoad move vertices and the template serves other
  // blocks too.
  mesh = CloneMeshNodeDeep(tmpl->mesh);
  if (!mesh) {
    WriteLine("Nomem: mesh.");
    return;
  }
  mesh->Attach(group);
  mesh->Update();

  // Slot 0 is the edge row and -1 means no limiter. A divider takes precedence over islands: with
  // both set, the rows are 17 and 18.
  int rows[3] = {edgeRow, -1, -1};
  if (divider) {
    rows[1] = 17;
    rows[2] = 18;
  } else if (islands == 1) {
    rows[1] = 19;
    rows[2] = 20;
  } else if (islands != 0) {
    rows[1] = 21;
    rows[2] = 22;
  }
  for (int slot = 0; slot < 3; ++slot) {
    if (rows[slot] < 0) continue;
    // The nothrow form returns null instead of throwing, which is what the test below depends on.
    limiters[slot] = new (std::nothrow) Limiter(rows[slot], blockIndex, slot);
    if (!limiters[slot]) {
      WriteLine("Nomem: limiter.");
      return;
    }
  }

  // The names swap here: the model's "End" is where the block begins and its "Start" is where the
  // next block joins.
  originJoint = tmpl->endJoint;
  farJoint = tmpl->startJoint;
  // Uses the joints while they are still unscaled. With joints 10 apart, point 10 lies at 0.25 x
  // 10 x 20 = 50. The last point is at 0.975 of the way, since the far joint is the next block's
  // first point.
  for (int k = 0; k < kBlockCentrePoints; ++k)
    centre[k] = originJoint.Add(farJoint.Subtract(originJoint).Scale(float(k) * 0.025f)).Scale(20.0f);
  farJoint = farJoint.Scale(20.0f);
  originJoint = originJoint.Scale(20.0f);

  const float length = LengthXZ(farJoint.Subtract(originJoint));
  for (Limiter* l : limiters) {
    if (!l || !l->points) continue;
    for (int i = 0; i < l->count; ++i) {
      Vec3& p = l->points[i];
      // Markers are not positions and have to keep their exact values to be recognised later.
      if (IsLimiterMarker(p)) continue;
      // Limiter x is a percentage of the block's length and z is in model units: at length 200,
      // the point (50, 3) becomes (100, 60).
      p.x = length * 0.01f * p.x;
      p.z = p.z * 20.0f;
    }
  }

  if (glow && (sectionIndex == 9 || sectionIndex == 10 || sectionIndex == 14)) {
    // Placed 62 percent of the way along the block and 200 above it; on a block 500 long that is x
    // = 310.
    MakeLight(originJoint.Scale(0.38f).Add(farJoint.Scale(0.62f)).Add(Vec3(0, 200, 0)), 880, 900, 1.0f, 0.4f, 0.0f);
    hasTrafficLight = 1;
    AddGlows(glow, kTrafficLightNodes, int(sizeof kTrafficLightNodes / sizeof *kTrafficLightNodes), 16.0f);
  } else if (glow && (sectionIndex == 8 || sectionIndex == 58)) {
    MakeLight(originJoint.Add(farJoint).Scale(0.5f).Add(Vec3(0, 400, 0)), 340, 360, 1.0f, 0.4f, 0.1f);
    AddGlows(glow, kBridgeLightNodes, int(sizeof kBridgeLightNodes / sizeof *kBridgeLightNodes), 48.0f);
  } else if (IsLightHolderSection(sectionIndex)) {
    // No light of its own: the holder of the light rows the dressing adds.
    MakeLight(Vec3(0, 0, 0), 0.01f, 0.01f, 0.0f, 0.0f, 0.0f);
  }
  openFailed = 0;
}

// Both outcomes return 0, so the result does not tell whether the link was made.
int TrackBlock::AttachAfter(TrackBlock* prev) {
  if (!prev || prevBlock || prev->nextBlock) return 0;
  prevBlock = prev;
  prev->nextBlock = this;
  position = position.Add(prev->position).Add(prev->farJoint);
  // Moving this block shifts the start of all blocks behind it, so they are placed again from
  // front to back.
  for (TrackBlock* b = nextBlock; b; b = b->nextBlock) b->position = b->prevBlock->position.Add(b->prevBlock->farJoint);
  return 0;
}

int TrackBlock::Orient(const Vec3& dir, float, float) {
  // Keeps the straight end, from which Bend takes the block's length, before the second leg is
  // added below.
  baseFarJoint = farJoint;
  shaped = 1;
  Vec3 f = Vec3::Normalized(Vec3(dir.x, 0.0f, dir.z));
  // No direction: keep the chain as it runs (a turn onto nothing would
  // flatten every block after this one).
  if (f.x == 0.0f && f.z == 0.0f) f = Vec3(1, 0, 0);
  const Vec3 up(0, 1, 0);
  Matrix4 m0 = Matrix4::Identity();
  m0.SetRow(0, Vec3::Cross(up, f));
  m0.SetRow(1, up);
  m0.SetRow(2, f);
  // The matrix m0 carries +z onto f; the quarter turn makes the product carry +x, the running
  // direction of a block, onto f instead. So dir is a turn relative to the chain, with +x meaning
  // straight on.
  const Matrix4 m = m0.Multiply(Matrix4::EulerRotation(0.0f, -1.5707963f, 0.0f));
  // The straight leg plus the turned leg: a far joint of (200, 0, 0) with dir along +z becomes
  // (200, 0, 200).
  farJoint = Turned(farJoint, m).Add(farJoint);
  for (TrackBlock* b = nextBlock; b; b = b->nextBlock) {
    b->local = b->local.Multiply(m);
    // Uses the far joint of the block before, which has already been turned, so the order of the
    // loop matters.
    b->position = b->prevBlock->position.Add(b->prevBlock->farJoint);
    b->farJoint = Turned(b->farJoint, m);
  }
  return 0;
}

void TrackBlock::Raise(float h) {
  height = h;
  if (mesh && mesh->mesh) {
    MeshData* d = mesh->mesh;
    // The height goes into the vertices and not into the node's position; ConformToRoad takes it
    // out again through the height field.
    for (int i = 0; i < d->vertexCount; ++i) d->vertices[i].position.y += h;
    d->ComputeNormals();
    mesh->Update();
  }
  if (light) light->position.y += h;
}

int TrackBlock::Bend(int index) {
  TrackBlock* b = GetTrackBlock(index);
  TrackBlock* n = GetTrackBlock(index + 1);
  if (!b || !n || !b->mesh) return 0;
  const Matrix4 inverse = Matrix4::InverseRotation(b->local);
  // The next block's start seen from this block's own frame, the frame in which the vertices are
  // stored.
  const Vec3 e = Turned(n->position.Subtract(b->position), inverse);
  // The across direction at the block's own start, turned out and back in,
  // is (0, 0, 100); taken as that exactly, so that the arc's centre lies on
  // the block's start line to the last bit (a hair of x there moves every
  // vertex of the seam).
  const Vec3 sd(0, 0, 100);
  const Vec3 ed = Turned(Turned(Vec3(0, 0, 100), n->local), inverse);
  const Vec3 s(0, 0, 0);
  const int curved = b->direction.z > 0.0f ? 1 : 0;
  const float length = LengthXZ(b->baseFarJoint);
  b->shaped = 1;
  // A block that was never oriented has a zero baseFarJoint and stays straight; written this way
  // round, the test also stops NaN.
  if (!(length > 0.0f)) return 0;
  auto bend = [&](Vec3& v) {
    // The x value becomes a fraction of the straight length and z stays the distance across: at
    // length 200, x = 50 means a quarter of the way along the arc. Height is left alone.
    const Vec3 p = BlockPointAt(v.x / length, v.z, s, s.Add(sd), e, e.Add(ed), curved);
    v.x = p.x;
    v.z = p.z;
  };
  MeshData* d = b->mesh->mesh;
  for (int i = 0; i < d->vertexCount; ++i) bend(d->vertices[i].position);
  d->ComputeNormals();
  b->mesh->Update();
  for (Vec3& c : b->centre) bend(c);
  for (Limiter* l : b->limiters) {
    if (!l || !l->points) continue;
    for (int i = 0; i < l->count; ++i)
      if (!IsLimiterMarker(l->points[i])) bend(l->points[i]);
  }
  return 0;
}

int TrackBlock::ConformToRoad(int index) {
  TrackBlock* b = GetTrackBlock(index);
  if (!b || !b->mesh) return 0;
  MeshData* d = b->mesh->mesh;
  for (int i = 0; i < d->vertexCount; ++i) {
    Vec3& v = d->vertices[i].position;
    // The road height is looked up by world x and z, so the vertex is turned and moved into the
    // world first.
    const Vec3 w = Turned(v, b->local).Add(b->position);
    // Replaces the raise by the road's height and keeps the mesh's own relief, half a unit lower.
    // A vertex raised by 12 from 1 to 13, over road at 30, ends at 30.5.
    v.y += RoadHeightAtBlock(index, w.x, w.z) - b->height - 0.5f;
  }
  d->ComputeNormals();
  b->mesh->Update();
  return 0;
}

int TrackBlock::UploadTextures(RenderDevice* device) {
  if (!device) return 0;
  if (blockTemplate && blockTemplate->textures) blockTemplate->textures->UploadAll(device);
  return 1;
}

SceneNode* FindNodeByPrefix(SceneNode* first, const char* prefix) {
  if (!prefix) return nullptr;
  const size_t n = std::strlen(prefix);
  for (SceneNode* node = first; node; node = node->next) {
    const char* name = node->name.Raw();
    if (name && strncasecmp(name, prefix, n) == 0) return node;
    if (SceneNode* hit = FindNodeByPrefix(node->firstChild, prefix)) return hit;
  }
  return nullptr;
}

int NormaliseSectionModel(BlockTemplate* tmpl) {
  if (!tmpl) return 0;
  // Cleared first, so that Open refuses the template after any early return below.
  tmpl->normalised = 0;
  ThreeDSModel* model = tmpl->model;
  MeshObject* mesh = tmpl->mesh;
  const std::string path = model && model->path ? model->path : "";
  if (!model || !mesh || !mesh->mesh) {
    WriteLine(path + ": No road mesh!");
    return 0;
  }
  mesh->Update();
  const Vec3 base = mesh->position;
  SceneNode* start = FindNodeByPrefix(model->root, "Start");
  SceneNode* end = FindNodeByPrefix(model->root, "End");
  if (!start) WriteLine(path + ": No Start joint!");
  if (!end) WriteLine(path + ": No End joint!");
  if (!start || !end) return 0;
  // Joints are taken relative to the mesh node, which makes them comparable with its vertices.
  Vec3 startJoint = start->position.Subtract(base);
  Vec3 endJoint = end->position.Subtract(base);
  const Vec3 along = startJoint.Subtract(endJoint);
  if (!(LengthXZ(along) > 0.0f)) {
    WriteLine(path + ": Start and End joints lie at one place!");
    return 0;
  }

  mesh->position = Vec3(0, 0, 0);
  MeshData* d = mesh->mesh;
  for (int i = 0; i < d->vertexCount; ++i) d->vertices[i].position.SubtractInPlace(endJoint);
  auto forEachMarker = [model](auto&& fn) {
    for (ModelList<ThreeDSNode>::Cell* c = model->nodes.head; c; c = c->next) {
      ThreeDSNode* rec = c->object;
      if (!rec || rec->kind != kThreeDSDummy || !rec->object) continue;
      const char* name = rec->name.Raw();
      // The two joints are left out because startJoint and endJoint carry their values separately.
      if (name && (std::strcmp(name, "Start") == 0 || std::strcmp(name, "End") == 0)) continue;
      fn(rec->object);
    }
  };
  forEachMarker([&](SceneNode* node) { node->position.SubtractInPlace(endJoint); });
  startJoint.SubtractInPlace(endJoint);
  endJoint = Vec3(0, 0, 0);

  // The rotation that carries the far joint onto +x.
  const Vec3 unitStart = Vec3::Normalized(startJoint);
  const Vec3 axis = Vec3::Normalized(Vec3::Cross(Vec3(1, 0, 0), unitStart));
  float cosine = unitStart.x;
  // Rounding can push the cosine just past 1, where acos would give NaN and spoil every vertex.
  if (cosine > 1.0f) cosine = 1.0f;
  if (cosine < -1.0f) cosine = -1.0f;
  const Matrix4 r = Matrix4::AxisAngleRotation(axis, std::acos(cosine));
  // Markers get their scale of 20 together with the turn, while the vertices are only turned here
  // and scaled after welding.
  forEachMarker([&](SceneNode* node) { node->position = Turned(node->position, r).Scale(20.0f); });
  startJoint = Turned(startJoint, r);
  for (int i = 0; i < d->vertexCount; ++i) d->vertices[i].position = Turned(d->vertices[i].position, r);

  // Welding before scaling makes the tolerance 0.001 model units, which is 0.02 in world units.
  d->Weld(0.001f);
  d->UpdateBounds();
  d->Scale(20.0f);
  d->UpdateBounds();
  mesh->position = mesh->position.Scale(20.0f);
  mesh->pivot = mesh->pivot.Scale(20.0f);
  d->ComputeNormals();
  mesh->Update();

  // Stored unscaled on purpose of Open, which multiplies the joints by 20 itself; scaling here too
  // would make blocks 20 times too long.
  tmpl->startJoint = startJoint;
  tmpl->endJoint = endJoint;
  tmpl->normalised = 1;
  return 1;
}
