/*
 * Device methods append a DeviceCall through Log, then fill in what plain numbers cannot carry,
 * such as a copied material or vertices. The matrix, projection and display mode setters also
 * store their values, which ProjectPoint later combines into screen coordinates, so they have to
 * run before the points that depend on them. With logCalls off the same code writes into one
 * scratch record and the state still changes. Text, Ops, Count, Last and All read the finished
 * list. The texture manager keeps a separate log and judges uploads by serial number.
 */
#include "tests/support/recording_device.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "drivers/gl/gl_math.h"
#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/texture.h"
#include "media/image.h"

namespace {

// The texture pointers are copied as addresses, so a test may compare them but can follow them
// only while the textures live. A null material gives the default fields.
RecordedMaterial Record(const Material* m) {
  RecordedMaterial r;
  r.address = m;
  if (!m) return r;
  r.shadeMode = m->shadeMode;
  r.transparency = m->transparency;
  r.srcBlend = m->srcBlend;
  r.dstBlend = m->dstBlend;
  r.flags = m->flags;
  r.reserved = m->reserved;
  r.texture = m->texture;
  r.texture2 = m->texture2;
  r.r = m->r;
  r.g = m->g;
  r.b = m->b;
  r.opacity = m->opacity;
  for (int i = 0; i < 3; ++i) r.extra[i] = m->extra[i];
  return r;
}

const char* NameOf(const Texture* t) { return t ? t->name.Get() : "null"; }

}  // namespace

// --- texture manager -------------------------------------------------------

void RecordingTextureManager::ReleaseAll() {
  log.push_back("ReleaseAll");
  ++releaseAllCount;
  // The textures still carry their old serials, which now match nothing. serial_ is not reset, so
  // a later upload cannot reuse a number that a stale texture holds.
  uploaded_.clear();
}

int RecordingTextureManager::GetPreferredFormat(Texture* texture) {
  if (preferredFormat) return preferredFormat;
  return texture && Image::BytesPerPixel(texture->format) ? texture->format : Argb32;
}

int RecordingTextureManager::Upload(Texture* texture) {
  log.push_back(std::string("Upload ") + NameOf(texture));
  // An uploadResult of 0 imitates a failed upload: it is logged, but the texture is not
  // registered.
  if (!texture || !uploadResult) return uploadResult;
  auto it = uploaded_.find(texture);
  // A repeated upload keeps its serial. A new texture at a known address with reserved 0 fails the
  // comparison with, say, 1 and is given the next serial, 2.
  if (it == uploaded_.end() || it->second != texture->reserved) {
    texture->reserved = ++serial_;
    uploaded_[texture] = serial_;
  }
  return uploadResult;
}

void RecordingTextureManager::Release(Texture* texture) {
  log.push_back(std::string("Release ") + NameOf(texture));
  if (IsUploaded(texture)) {
    uploaded_.erase(texture);
    texture->reserved = 0;
  }
}

int RecordingTextureManager::IsUploaded(Texture* texture) {
  if (!texture) return 0;
  auto it = uploaded_.find(texture);
  return it != uploaded_.end() && it->second == texture->reserved ? 1 : 0;
}

// --- device ------------------------------------------------------------------

RecordingDevice::RecordingDevice() {
  world = view = cameraWorld = gldev::Identity();
  textureManager = &textures;
  renderState = kStateTransform | kStateDepth;
  viewport = {0, 0, 640, 480};
}

RecordingDevice::~RecordingDevice() { delete grabbed_; }

// The reference stays valid only until the next logged call, since growing the vector may move its
// elements, so callers fill it in at once. With logging off, args are dropped and scratch_ keeps
// old values in fields other than vertices until a caller overwrites them.
DeviceCall& RecordingDevice::Log(const char* op, std::initializer_list<float> args) {
  if (!logCalls) {
    // Kept for the caller to fill in; its buffers are reused call after call.
    scratch_.vertices.clear();
    return scratch_;
  }
  calls.emplace_back();
  calls.back().op = op;
  calls.back().args.assign(args.begin(), args.end());
  return calls.back();
}

void RecordingDevice::SetDisplayMode(int width, int height) {
  Log("SetDisplayMode", {float(width), float(height)});
  viewport = {0, 0, width, height};
}

void RecordingDevice::Shutdown() {
  Log("Shutdown");
  ++shutdownCount;
}

// The device owns the returned picture; the next grab, ReleaseFrameBuffer or the destructor
// deletes it.
Image* RecordingDevice::GrabFrameBuffer(int which) {
  Log("GrabFrameBuffer", {float(which)});
  delete grabbed_;
  grabbed_ = new Image(viewport.width, viewport.height, Rgb24);
  if (!grabbed_->pixels || !grabbed_->valid) return grabbed_;
  uint8_t bgr[3];
  // Channels are clamped to 0..1, rounded and stored in reverse order: a background of {1, 0.5, 0}
  // gives the bytes 0, 128, 255.
  for (int i = 0; i < 3; ++i) bgr[2 - i] = uint8_t(std::lround(std::fmin(std::fmax(background[i], 0.0f), 1.0f) * 255));
  size_t n = size_t(viewport.width) * size_t(viewport.height);
  for (size_t i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) grabbed_->pixels[3 * i + size_t(c)] = bgr[c];
  return grabbed_;
}

void RecordingDevice::ReleaseFrameBuffer() {
  Log("ReleaseFrameBuffer");
  delete grabbed_;
  grabbed_ = nullptr;
}

void RecordingDevice::SetBackgroundColor(const float rgb[3]) {
  if (!rgb) {
    Log("SetBackgroundColor");
    return;
  }
  Log("SetBackgroundColor", {rgb[0], rgb[1], rgb[2]});
  for (int i = 0; i < 3; ++i) background[i] = rgb[i];
}

void RecordingDevice::Clear(int mask) { Log("Clear", {float(mask)}); }

void RecordingDevice::SetFramePhase(int phase) { Log("SetFramePhase", {float(phase)}); }

void RecordingDevice::SetState(int bit, int on) {
  Log("SetState", {float(bit), float(on)});
  renderState = on ? (renderState | bit) : (renderState & ~bit);
}

void RecordingDevice::SetFog(const FogSettings* fog) {
  DeviceCall& c = Log("SetFog");
  c.object = fog;
  if (fog) c.fog = *fog;
}

void RecordingDevice::SetMaterial(const Material* material) {
  DeviceCall& c = Log("SetMaterial");
  c.object = material;
  c.material = Record(material);
}

void RecordingDevice::DrawMesh(const MeshData* mesh) {
  DeviceCall& c = Log("DrawMesh");
  c.object = mesh;
  if (mesh) c.args = {float(mesh->vertexCount), float(mesh->polygonCount)};
}

void RecordingDevice::SetWorldMatrix(const Matrix4* m) {
  DeviceCall& c = Log("SetWorldMatrix");
  c.object = m;
  world = m ? *m : gldev::Identity();
  c.matrix = world;
}

void RecordingDevice::SetViewMatrix(const Matrix4* m) {
  DeviceCall& c = Log("SetViewMatrix");
  c.object = m;
  cameraWorld = m ? *m : gldev::Identity();
  // The argument places the camera in the world, so its inverse takes world points into camera
  // space. The log keeps the camera's placement, not the inverse.
  view = gldev::InverseAffine(cameraWorld);
  c.matrix = cameraWorld;
}

void RecordingDevice::SetPerspective(float s, float a, float n, float f) {
  Log("SetPerspective", {s, a, n, f});
  perspective = true;
  scale = s;
  aspect = a != 0 ? a : 1.0f;
  nearZ = n;
  farZ = f;
}

void RecordingDevice::SetOrthographic(float l, float t, float r, float b, float n, float f) {
  Log("SetOrthographic", {l, t, r, b, n, f});
  perspective = false;
  left = l;
  top = t;
  right = r;
  bottom = b;
  nearZ = n;
  farZ = f;
}

void RecordingDevice::ProjectPoint(Vec3* out, const Vec3* in) {
  if (!out || !in) {
    if (logProjectPoint) Log("ProjectPoint");
    return;
  }
  // Culling projects many points through one world matrix: the product is
  // made again only when either matrix has changed.
  if (!worldViewKnown_ || std::memcmp(&world, &worldViewOf_[0], sizeof world) != 0 ||
      std::memcmp(&view, &worldViewOf_[1], sizeof view) != 0) {
    worldView_ = gldev::Mul(world, view);
    // Comparing against these copies also catches a test writing directly to the public world or
    // view, which a flag set by the setters would miss.
    worldViewOf_[0] = world;
    worldViewOf_[1] = view;
    worldViewKnown_ = true;
  }
  gldev::Vec4f v = gldev::Transform(*in, worldView_);
  *out = gldev::ProjectToViewport(v, {perspective, scale, aspect, left, top, right, bottom}, viewport.x, viewport.y,
                                  viewport.width, viewport.height);
  if (logProjectPoint) {
    DeviceCall& c = Log("ProjectPoint", {in->x, in->y, in->z});
    c.result = *out;
  }
}

void RecordingDevice::ClearLights() { Log("ClearLights"); }

void RecordingDevice::AddLight(const Light* light) {
  DeviceCall& c = Log("AddLight");
  c.object = light;
  if (light) c.args = {float(light->kind), light->r, light->g, light->b, light->intensity, light->range};
}

void RecordingDevice::DrawLines(const RenderVertex* v, int count) {
  DeviceCall& c = Log("DrawLines", {float(count)});
  // The count is logged as given, so a null pointer with count 3 shows up as 3 with no vertices.
  if (v && count > 0) c.vertices.assign(v, v + count);
}

void RecordingDevice::DrawPolygon(const RenderVertex* v, int count) {
  DeviceCall& c = Log("DrawPolygon", {float(count)});
  if (v && count > 0) c.vertices.assign(v, v + count);
}

void RecordingDevice::BeginPrimitive(int kind) { Log("BeginPrimitive", {float(kind)}); }

void RecordingDevice::AddVertex(const RenderVertex* vertex) {
  DeviceCall& c = Log("AddVertex");
  if (vertex) c.vertices.push_back(*vertex);
  c.object = vertex;
}

void RecordingDevice::DrawSprite(const Sprite* sprite) {
  DeviceCall& c = Log("DrawSprite");
  c.object = sprite;
  if (!sprite) return;
  c.vertices = {sprite->corner0, sprite->corner1};
  c.args = {sprite->scale};
  c.material = Record(sprite->material);
}

std::string RecordingDevice::Text() const {
  std::string out;
  char buf[64];
  for (const DeviceCall& c : calls) {
    out += c.op;
    for (float a : c.args) {
      // %g keeps six significant digits: 640 prints as 640, one third as 0.333333.
      std::snprintf(buf, sizeof buf, " %g", double(a));
      out += buf;
    }
    // AddVertex logs no numbers, so the empty vertex list is what tells a null vertex from a real
    // one.
    if (c.op == "AddVertex" && c.vertices.empty()) out += " null";
    out += '\n';
  }
  return out;
}

std::vector<std::string> RecordingDevice::Ops() const {
  std::vector<std::string> ops;
  for (const DeviceCall& c : calls) ops.push_back(c.op);
  return ops;
}

int RecordingDevice::Count(const std::string& op) const {
  int n = 0;
  for (const DeviceCall& c : calls) n += c.op == op ? 1 : 0;
  return n;
}

// Searches from the newest call back. The pointer may go stale at the next logged call or
// ClearLog; the same holds for those from All.
const DeviceCall* RecordingDevice::Last(const std::string& op) const {
  for (auto it = calls.rbegin(); it != calls.rend(); ++it)
    if (it->op == op) return &*it;
  return nullptr;
}

std::vector<const DeviceCall*> RecordingDevice::All(const std::string& op) const {
  std::vector<const DeviceCall*> out;
  for (const DeviceCall& c : calls)
    if (c.op == op) out.push_back(&c);
  return out;
}
