// The drawing half of the OpenGL render device: the state a draw needs,
// immediate geometry held back and streamed, and meshes drawn from their
// buffers on the device, the opaque ones through a queue sorted by state
// (see gl_device.h for the order things land in).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "drivers/gl/gl_api.h"
#include "drivers/gl/gl_device.h"
#include "drivers/gl/gl_math.h"
#include "engine/material.h"
#include "engine/mesh.h"

namespace {

GLenum BlendFactor(int code, bool source) {
  switch (code) {
    case 0:
      return GL_ZERO;
    case 1:
      return GL_ONE;
    case 2:
      return GL_DST_COLOR;
    case 3:
      return GL_ONE_MINUS_DST_COLOR;
    case 4:
      return GL_SRC_ALPHA;
    case 5:
      return GL_ONE_MINUS_SRC_ALPHA;
    case 6:
      return GL_SRC_COLOR;
    case 7:
      return GL_ONE_MINUS_SRC_COLOR;
    default:
      return source ? GL_ONE : GL_ZERO;
  }
}

// Immediate geometry held back is drawn once it has this many vertices.
constexpr size_t kMaxPendingVertices = 1 << 16;

}  // namespace

void GlRenderDevice::BindTexture(int unit, GLuint id) {
  if (gl_.texture[unit] == id) return;
  gGl.ActiveTexture(unit ? GL_TEXTURE1 : GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, id);
  if (unit) gGl.ActiveTexture(GL_TEXTURE0);
  gl_.texture[unit] = id;
}

GlRenderDevice::DrawSetup GlRenderDevice::Classify(const MaterialState& m, DrawKind kind, bool cull, bool depth,
                                                   bool world3d, int lightCount) const {
  DrawSetup d;
  const bool screen = kind == kScreen;
  const bool lit = kind == kMeshLit;
  d.blended = (m.flags & kMaterialBlended) != 0;
  d.fog = !screen && world3d && fogEnabled_ && fogEnd_ > fogStart_;
  d.specular = lit && (m.specular[0] != 0 || m.specular[1] != 0 || m.specular[2] != 0);
  d.tex0 = textures_.Resolve(m.texture);
  d.tex1 = m.secondMode ? textures_.Resolve(m.texture2) : 0;
  // Fragments that a source-alpha blend would not show are not drawn, so
  // that they leave no depth behind (cut-out trees, glyph edges).
  const bool alphaTest = d.blended && m.srcBlend == 4 && (m.dstBlend == 5 || m.dstBlend == 1);
  d.key = lit ? kShaderColorLit : kind == kMeshUnlit ? kShaderColorUniform : kShaderColorVertex;
  if (d.specular) d.key |= kShaderSpecular;
  if (lit) d.key |= uint32_t(lightCount) << kShaderLightShift;
  if (lit && m.shadeMode == 1) d.key |= kShaderLitPoint;
  if (d.fog) d.key |= kShaderFog;
  if (d.tex0) d.key |= kShaderTexture;
  if (d.tex1) d.key |= m.secondMode == 2 ? kShaderSecondAdd : kShaderSecondMultiply;
  if (alphaTest) d.key |= kShaderAlphaTest;
  d.depthTest = depth ? 1 : 0;
  d.depthMask = depth && m.transparency != 2 ? 1 : 0;
  d.culled = cull && !screen && !(m.flags & kMaterialTwoSided) ? 1 : 0;
  return d;
}

bool GlRenderDevice::ApplyDrawState(const DrawSetup& d, const MaterialState& m, DrawKind kind, const DrawInputs& in) {
  GlProgram* program = shaders_.Use(d.key);
  if (!program) return false;

  program->SetMat4(kUMvp, &in.mvp->m[0][0]);
  if (kind == kMeshLit) {
    program->SetMat4(kUWorld, &in.world->m[0][0]);
    program->SetVec4(kUMaterial, m.color[0], m.color[1], m.color[2], m.opacity);
    program->SetVec3(kUAmbient, in.ambient);
    program->SetLights(*in.lights);
    if (d.specular) {
      program->SetVec3(kUSpecular, m.specular);
      const float eye[3] = {cameraWorld_.m[3][0], cameraWorld_.m[3][1], cameraWorld_.m[3][2]};
      program->SetVec3(kUEye, eye);
    }
  } else if (kind == kMeshUnlit) {
    // Unlit: the texture as it is, or the material colour without one.
    if (m.texture)
      program->SetVec4(kUMaterial, 1, 1, 1, m.opacity);
    else
      program->SetVec4(kUMaterial, m.color[0], m.color[1], m.color[2], m.opacity);
  } else {
    program->SetVec4(kUMaterial, 0, 0, 0, m.opacity);
  }
  if (d.fog) {
    const Matrix4& wv = *in.worldView;
    program->SetVec4(kUFogPlane, wv.m[0][2], wv.m[1][2], wv.m[2][2], wv.m[3][2]);
    float f = far_ > 0 ? far_ : 1.0f;
    program->SetVec2(kUFogRange, fogStart_ * f, fogEnd_ * f);
    static const float kBlack[3] = {0, 0, 0};
    program->SetVec3(kUFogColor, d.blended && m.dstBlend == 1 ? kBlack : fogColor_);
  }

  if (d.tex1) BindTexture(1, d.tex1);
  if (d.tex0) BindTexture(0, d.tex0);

  if (d.blended) {
    GLenum src = GL_SRC_ALPHA, dst = GL_ONE_MINUS_SRC_ALPHA;
    if (!(m.srcBlend == 1 && m.dstBlend == 0)) {
      src = BlendFactor(m.srcBlend, true);
      dst = BlendFactor(m.dstBlend, false);
    }
    if (gl_.blend != 1) glEnable(GL_BLEND);
    if (gl_.blend != 1 || gl_.src != src || gl_.dst != dst) glBlendFunc(src, dst);
    gl_.blend = 1;
    gl_.src = src;
    gl_.dst = dst;
  } else if (gl_.blend != 0) {
    glDisable(GL_BLEND);
    gl_.blend = 0;
  }
  if (gl_.depthTest != d.depthTest) {
    if (d.depthTest)
      glEnable(GL_DEPTH_TEST);
    else
      glDisable(GL_DEPTH_TEST);
    gl_.depthTest = d.depthTest;
  }
  if (gl_.depthMask != d.depthMask) {
    glDepthMask(d.depthMask ? GL_TRUE : GL_FALSE);
    gl_.depthMask = d.depthMask;
  }
  if (gl_.cull != d.culled) {
    if (d.culled)
      glEnable(GL_CULL_FACE);
    else
      glDisable(GL_CULL_FACE);
    gl_.cull = d.culled;
  }
  const Viewport& v = *in.view;
  if (std::memcmp(&gl_.view, &v, sizeof v) != 0) {
    glViewport(v.x, height_ - v.y - v.height, v.width, v.height);
    gl_.view = v;
  }
  return true;
}

StreamVertex GlRenderDevice::FromRender(const RenderVertex& v, bool screen, bool lineOffset) const {
  StreamVertex g;
  // Screen lines and points land on pixel centres, as the game's pixel
  // coordinates mean.
  float d = screen && lineOffset ? 0.5f : 0.0f;
  g.pos[0] = v.position.x + d;
  g.pos[1] = v.position.y + d;
  g.pos[2] = screen ? ScreenDepth(v.position.z) : v.position.z;
  g.color[0] = v.r;
  g.color[1] = v.g;
  g.color[2] = v.b;
  g.color[3] = v.alpha;
  g.uv0[0] = v.uv0.x;
  g.uv0[1] = v.uv0.y;
  g.uv1[0] = v.uv1.x;
  g.uv1[1] = v.uv1.y;
  return g;
}

void GlRenderDevice::Immediate(GLenum mode, DrawKind kind, const MaterialState& m, const StreamVertex* vertices,
                               size_t count) {
  if (!open_ || count == 0) return;
  const bool depth = (renderState & kStateDepth) != 0;
  // A depth in front of the near plane has no place among the scene's depths:
  // such screen geometry (the menus' layers, glows at depth 0) is drawn over
  // everything without writing the depth buffer, so that later screen layers
  // drawn at small depths behind it in the scene's terms (the menus' text at
  // 2.0 over their overlay at 0.8) still show, in the order they are drawn.
  bool front = kind == kScreen;
  for (size_t i = 0; front && i < count; ++i) front = vertices[i].pos[2] <= -1.0f;
  Pending& p = pending_;
  if (p.active && !(p.mode == mode && p.kind == kind && p.depth == depth && p.front == front && p.material == m &&
                    std::memcmp(&p.view, &viewport, sizeof viewport) == 0))
    FlushPending();
  if (!p.active) {
    p.active = true;
    p.mode = mode;
    p.kind = kind;
    p.depth = depth;
    p.front = front;
    p.material = m;
    p.view = viewport;
    p.vertices.clear();
  }
  p.vertices.insert(p.vertices.end(), vertices, vertices + count);
  // A strip is one line only by itself.
  if (mode == GL_LINE_STRIP || p.vertices.size() >= kMaxPendingVertices) FlushPending();
}

void GlRenderDevice::FlushPending() {
  Pending& p = pending_;
  if (!p.active) return;
  p.active = false;
  if (!open_ || p.vertices.empty()) return;
  // The meshes drawn before it land first.
  FlushQueue();
  Matrix4 mvp, worldView;
  const bool screen = p.kind == kScreen;
  if (screen) {
    mvp = ScreenMatrix();
  } else {
    worldView = gldev::Mul(world_, view_);
    mvp = gldev::Mul(worldView, Projection());
  }
  DrawInputs in{&mvp, screen ? nullptr : &worldView, &world_, ambient, &lights_, &p.view};
  DrawSetup setup = Classify(p.material, p.kind, false, p.depth, !screen, 0);
  if (p.front) setup.depthMask = 0;
  if (ApplyDrawState(setup, p.material, p.kind, in)) {
    long first = stream_.Append(p.vertices.data(), p.vertices.size(), &bindings_);
    if (first >= 0) glDrawArrays(p.mode, GLint(first), GLsizei(p.vertices.size()));
  }
  p.vertices.clear();
}

void GlRenderDevice::DrawLines(const RenderVertex* v, int count) {
  if (!open_ || !v || count < 2) return;
  if (primOpen_) FlushPrimitive();
  bool screen = !(renderState & kStateTransform);
  batch_.clear();
  for (int i = 0; i + 1 < count; i += 2) {
    batch_.push_back(FromRender(v[i], screen, true));
    batch_.push_back(FromRender(v[i + 1], screen, true));
  }
  Immediate(GL_LINES, screen ? kScreen : kWorldUnlit, material_, batch_.data(), batch_.size());
}

void GlRenderDevice::DrawPolygon(const RenderVertex* v, int count) {
  if (!open_ || !v || count < 3) return;
  if (primOpen_) FlushPrimitive();
  bool screen = !(renderState & kStateTransform);
  batch_.clear();
  for (int i = 1; i + 1 < count; ++i) {
    batch_.push_back(FromRender(v[0], screen, false));
    batch_.push_back(FromRender(v[i], screen, false));
    batch_.push_back(FromRender(v[i + 1], screen, false));
  }
  Immediate(GL_TRIANGLES, screen ? kScreen : kWorldUnlit, material_, batch_.data(), batch_.size());
}

void GlRenderDevice::BeginPrimitive(int kind) {
  if (primOpen_) FlushPrimitive();
  primKind_ = kind;
  primOpen_ = true;
  prim_.clear();
}

void GlRenderDevice::AddVertex(const RenderVertex* vertex) {
  if (!primOpen_) return;
  if (!vertex) {
    FlushPrimitive();
    return;
  }
  constexpr size_t kMaxPrimitiveVertices = 1u << 20;
  if (prim_.size() < kMaxPrimitiveVertices) prim_.push_back(*vertex);
}

void GlRenderDevice::FlushPrimitive() {
  primOpen_ = false;
  if (!open_ || prim_.empty()) {
    prim_.clear();
    return;
  }
  bool screen = !(renderState & kStateTransform);
  DrawKind kind = screen ? kScreen : kWorldUnlit;
  batch_.clear();
  size_t n = prim_.size();
  switch (primKind_) {
    case kPrimPoints:
      for (const RenderVertex& v : prim_) batch_.push_back(FromRender(v, screen, true));
      Immediate(GL_POINTS, kind, material_, batch_.data(), batch_.size());
      break;
    case kPrimSegments:
      for (size_t i = 0; i + 1 < n; i += 2) {
        batch_.push_back(FromRender(prim_[i], screen, true));
        batch_.push_back(FromRender(prim_[i + 1], screen, true));
      }
      Immediate(GL_LINES, kind, material_, batch_.data(), batch_.size());
      break;
    case kPrimLineStrip:
      if (n >= 2) {
        for (const RenderVertex& v : prim_) batch_.push_back(FromRender(v, screen, true));
        Immediate(GL_LINE_STRIP, kind, material_, batch_.data(), batch_.size());
      }
      break;
    case kPrimQuads:
      for (size_t i = 0; i + 3 < n; i += 4) {
        static const int kCorners[6] = {0, 1, 2, 0, 2, 3};
        for (int c : kCorners) batch_.push_back(FromRender(prim_[i + size_t(c)], screen, false));
      }
      Immediate(GL_TRIANGLES, kind, material_, batch_.data(), batch_.size());
      break;
    default:
      break;  // a kind the game does not use: nothing is drawn
  }
  prim_.clear();
}

void GlRenderDevice::DrawSprite(const Sprite* sprite) {
  if (!open_ || !sprite) return;
  if (primOpen_) FlushPrimitive();
  MaterialState m = sprite->material ? Snapshot(sprite->material) : material_;
  // The corners carry the rectangle and its texture corners; the program
  // leaves their colours unset, so a sprite is white x texture x opacity.
  const RenderVertex& a = sprite->corner0;
  const RenderVertex& b = sprite->corner1;
  float x0 = a.position.x, y0 = a.position.y, x1 = b.position.x, y1 = b.position.y;
  float z = ScreenDepth(a.position.z);
  float u0 = a.uv0.x, v0 = a.uv0.y, u1 = b.uv0.x, v1 = b.uv0.y;
  auto corner = [&](float x, float y, float u, float v) {
    StreamVertex g;
    g.pos[0] = x;
    g.pos[1] = y;
    g.pos[2] = z;
    g.color[0] = g.color[1] = g.color[2] = g.color[3] = 1.0f;
    g.uv0[0] = g.uv1[0] = u;
    g.uv0[1] = g.uv1[1] = v;
    return g;
  };
  StreamVertex tl = corner(x0, y0, u0, v0), tr = corner(x1, y0, u1, v0), br = corner(x1, y1, u1, v1),
               bl = corner(x0, y1, u0, v1);
  const StreamVertex quad[6] = {tl, tr, br, tl, br, bl};
  Immediate(GL_TRIANGLES, kScreen, m, quad, 6);
}

ShaderLights GlRenderDevice::LightsReaching(const MeshBuffers& b) const {
  // The mesh's sphere in the world: its centre moved by the world matrix, its
  // radius stretched by at most the matrix's own stretch (bounded by the
  // root of the sum of its squares).
  const Matrix4& w = world_;
  float centre[3], stretch2 = 0;
  for (int k = 0; k < 3; ++k) {
    centre[k] = b.centre[0] * w.m[0][k] + b.centre[1] * w.m[1][k] + b.centre[2] * w.m[2][k] + w.m[3][k];
    for (int r = 0; r < 3; ++r) stretch2 += w.m[r][k] * w.m[r][k];
  }
  const float radius = b.radius * std::sqrt(stretch2);
  ShaderLights chosen;
  for (int i = 0; i < lights_.count; ++i) {
    const float* vec = lights_.vec + 4 * i;
    const float* color = lights_.color + 3 * i;
    const float* range = lights_.range + 2 * i;
    // A black light adds nothing anywhere.
    if (color[0] == 0 && color[1] == 0 && color[2] == 0) continue;
    if (vec[3] != 0) {
      // A point light has faded to nothing at its range: one whose range
      // ends short of the whole sphere lights none of it (with a margin for
      // the rounding of the sums here and in the shader).
      const float dx = vec[0] - centre[0], dy = vec[1] - centre[1], dz = vec[2] - centre[2];
      const float nearest = std::sqrt(dx * dx + dy * dy + dz * dz) - radius;
      const float reach = std::max(range[0], range[1]);
      if (nearest > reach + 1e-3f * std::max(1.0f, std::fabs(reach))) continue;
    }
    const int j = chosen.count++;
    std::memcpy(chosen.vec + 4 * j, vec, sizeof(float) * 4);
    std::memcpy(chosen.color + 3 * j, color, sizeof(float) * 3);
    std::memcpy(chosen.range + 2 * j, range, sizeof(float) * 2);
  }
  return chosen;
}

void GlRenderDevice::MeshChanging(void* self) { static_cast<GlRenderDevice*>(self)->FlushQueue(); }

void GlRenderDevice::DrawMesh(const MeshData* mesh) {
  if (!open_ || !mesh || !mesh->polygons || mesh->polygonCount <= 0) return;
  if (primOpen_) FlushPrimitive();
  FlushPending();
  const MeshMaterialTraits fallback{material_.shadeMode == 1, (material_.flags & kMaterialBlended) != 0};
  const MeshBuffers* b = meshes_.Prepare(mesh, fallback, frame_, &bindings_, &GlRenderDevice::MeshChanging, this);
  if (!b) return;
  const Matrix4 worldView = gldev::Mul(world_, view_);
  const Matrix4 mvp = gldev::Mul(worldView, Projection());
  const bool depth = (renderState & kStateDepth) != 0;
  // Each draw is lit by the lights that reach the mesh: the others would add
  // nothing but their sums.
  const ShaderLights lights = LightsReaching(*b);
  if (!depth) {
    // Without the depth test every polygon lands in the mesh's order, after
    // what came before.
    FlushQueue();
    bindings_.BindVao(b->vao);
    DrawInputs in{&mvp, &worldView, &world_, ambient, &lights, &viewport};
    for (const MeshDraw& d : b->inOrder) {
      const MaterialState state = d.material ? Snapshot(d.material) : material_;
      const DrawKind kind = state.shadeMode == 0 ? kMeshUnlit : kMeshLit;
      if (!ApplyDrawState(Classify(state, kind, true, false, true, lights.count), state, kind, in)) continue;
      glDrawElements(GL_TRIANGLES, GLsizei(d.indexCount), b->indexType,
                     reinterpret_cast<const void*>(uintptr_t(d.firstIndex) * b->indexSize));
    }
    return;
  }
  // With it, the opaque polygons wait and are drawn sorted by their state;
  // the blended ones follow them in their order.
  if ((!queueOpaque_.empty() || !queueBlended_.empty()) && std::memcmp(&queueView_, &viewport, sizeof viewport) != 0)
    FlushQueue();
  queueView_ = viewport;
  if (queueLights_.empty() || std::memcmp(&queueLights_.back(), &lights, sizeof lights) != 0)
    queueLights_.push_back(lights);
  for (const MeshDraw& d : b->grouped) {
    QueuedDraw q;
    q.material = d.material ? Snapshot(d.material) : material_;
    q.kind = q.material.shadeMode == 0 ? kMeshUnlit : kMeshLit;
    q.setup = Classify(q.material, q.kind, true, true, true, lights.count);
    q.vao = b->vao;
    q.indexType = b->indexType;
    q.indexSize = b->indexSize;
    q.firstIndex = d.firstIndex;
    q.indexCount = d.indexCount;
    q.mvp = mvp;
    q.worldView = worldView;
    q.world = world_;
    std::memcpy(q.ambient, ambient, sizeof q.ambient);
    q.lights = uint32_t(queueLights_.size() - 1);
    std::vector<QueuedDraw>& queue = q.setup.blended ? queueBlended_ : queueOpaque_;
    q.order = uint32_t(queue.size());
    queue.push_back(q);
  }
}

void GlRenderDevice::DrawQueued(const QueuedDraw& q) {
  bindings_.BindVao(q.vao);
  DrawInputs in{&q.mvp, &q.worldView, &q.world, q.ambient, &queueLights_[q.lights], &queueView_};
  if (!ApplyDrawState(q.setup, q.material, q.kind, in)) return;
  glDrawElements(GL_TRIANGLES, GLsizei(q.indexCount), q.indexType,
                 reinterpret_cast<const void*>(uintptr_t(q.firstIndex) * q.indexSize));
}

void GlRenderDevice::FlushQueue() {
  if (queueOpaque_.empty() && queueBlended_.empty()) return;
  if (open_) {
    // One program and one set of maps after another: the rasteriser takes a
    // new state for every change of them.
    queueOrder_.clear();
    for (uint32_t i = 0; i < queueOpaque_.size(); ++i) queueOrder_.push_back(i);
    std::sort(queueOrder_.begin(), queueOrder_.end(), [&](uint32_t a, uint32_t b) {
      const DrawSetup &x = queueOpaque_[a].setup, &y = queueOpaque_[b].setup;
      if (x.key != y.key) return x.key < y.key;
      if (x.tex0 != y.tex0) return x.tex0 < y.tex0;
      if (x.tex1 != y.tex1) return x.tex1 < y.tex1;
      if (x.depthMask != y.depthMask) return x.depthMask < y.depthMask;
      if (x.culled != y.culled) return x.culled < y.culled;
      return a < b;
    });
    for (uint32_t i : queueOrder_) DrawQueued(queueOpaque_[i]);
    for (const QueuedDraw& q : queueBlended_) DrawQueued(q);
  }
  queueOpaque_.clear();
  queueBlended_.clear();
  queueLights_.clear();
}
