/*
 * Opens the window and GL context, keeps the engine's render state, and carries each frame from
 * the off-screen framebuffer to the window. Setters copy what they are given; before a value
 * changes that waiting geometry still depends on, they draw that geometry. Drawing may wait in
 * three places, the open primitive, the pending batch and the mesh queue, which FlushAll empties
 * in that order. SetDisplayMode must succeed before frame phases, clears or grabs do anything. gl_
 * mirrors the GL state, so code that calls GL directly must update or forget the matching entry.
 */
#include "drivers/gl/gl_device.h"

#include <dlfcn.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "drivers/gl/gl_api.h"
#include "drivers/gl/gl_math.h"
#include "drivers/gl/x11_guard.h"
#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/video_driver.h"

namespace {

void Log(const char* what, const char* detail) {
  // The colon appears only when there is a detail; a null or empty one leaves just the message.
  std::printf("d3d.vd: %s%s%s\n", what, detail && *detail ? ": " : "", detail ? detail : "");
  std::fflush(stdout);
}

// The program's picture allocator, found by name in the running program.
struct FrameImageServices {
  NewFrameImageFn create = nullptr;
  DeleteFrameImageFn destroy = nullptr;
  // Succeeds only with both functions, so a picture is never created that could not be handed back
  // to the program's own deleter. Once both are found, later calls skip the lookup.
  bool Find() {
    if (!create || !destroy) {
      create = reinterpret_cast<NewFrameImageFn>(dlsym(RTLD_DEFAULT, kNewFrameImageSymbol));
      destroy = reinterpret_cast<DeleteFrameImageFn>(dlsym(RTLD_DEFAULT, kDeleteFrameImageSymbol));
    }
    return create && destroy;
  }
};
FrameImageServices gFrameImages;

// Replaces NaN and infinities. It has to run before std::clamp, which would let a NaN through.
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// SDL's video drivers that show nothing. SDL falls back on them by itself
// when there is no display, and a game drawn there has no window, no message
// and no way to be played.
bool ShowsNothing(const char* driver) {
  return strcasecmp(driver, "offscreen") == 0 || strcasecmp(driver, "dummy") == 0;
}

// Whether a comma-separated driver list names the driver.
bool ListNames(const char* list, const char* driver) {
  if (!list) return false;
  std::string all(list);
  size_t start = 0;
  // Names are compared without case and with outer spaces removed: "x11, Dummy" yields "x11", then
  // "Dummy", which matches "dummy". The last name sets end to the list's size, so start moves past
  // it and the loop stops.
  while (start <= all.size()) {
    size_t end = all.find(',', start);
    if (end == std::string::npos) end = all.size();
    std::string name = all.substr(start, end - start);
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (!name.empty() && strcasecmp(name.c_str(), driver) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Meshes not drawn for this many frames leave the device.
constexpr uint64_t kMeshAge = 600;

}  // namespace

GlRenderDevice::GlRenderDevice() {
  // No window or GL object is made here; that waits for SetDisplayMode. The identity matrices and
  // the 640 by 480 viewport give the setters and ProjectPoint something valid to work with until
  // then.
  world_ = view_ = cameraWorld_ = gldev::Identity();
  textureManager = &textures_;
  textures_.SetChangeHook(&GlRenderDevice::TexturesChanging, this);
  renderState = kStateTransform | kStateDepth;
  viewport = {0, 0, 640, 480};
}

GlRenderDevice::~GlRenderDevice() {
  // GL and SDL are left alone here: the plug-in may be unloaded at process
  // end, after SDL has gone. Shutdown is the orderly way out; without it the
  // window's watch must still not outlive the plug-in's code.
  if (open_) RemoveX11Guard();
  textures_.SetChangeHook(nullptr, nullptr);
  textureManager = nullptr;
}

// ---------------------------------------------------------------------------
// Window, context and frame

bool GlRenderDevice::VideoUsable() {
  // Once accepted, video stays up until Shutdown. A refusal takes it down again and clears the
  // flag, so a later call starts over.
  if (!videoInit_) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      Log("no video", SDL_GetError());
      return false;
    }
    videoInit_ = true;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && !ShowsNothing(driver)) return true;
  // The hint is asked as well as the environment, because a program can choose the driver through
  // SDL_SetHint without setting the variable.
  if (driver && (ListNames(std::getenv("SDL_VIDEODRIVER"), driver) || ListNames(SDL_GetHint("SDL_VIDEODRIVER"), driver)))
    return true;
  std::string why = std::string("SDL fell back on its \"") + (driver ? driver : "unknown") +
                    "\" video driver, which shows nothing; it is used only when SDL_VIDEODRIVER names it";
  Log("no display", why.c_str());
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoInit_ = false;
  return false;
}

// Opens the device on the first call and resizes it on later ones. Failures after the window
// exists go through DestroyGl, which leaves the device closed but able to be opened by another
// call. Sizes outside 1 to 8192 are refused before anything changes.
void GlRenderDevice::SetDisplayMode(int width, int height) {
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
    Log("display mode refused", nullptr);
    return;
  }
  viewport = {0, 0, width, height};
  if (!open_) {
    if (!VideoUsable()) return;
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window_ = SDL_CreateWindow("Kestrel Run", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!window_) {
      Log("no window", SDL_GetError());
      return;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      Log("no OpenGL context", SDL_GetError());
      DestroyGl();
      return;
    }
    SDL_GL_MakeCurrent(window_, context_);
    InstallX11Guard(window_);
    const char* missing = nullptr;
    // The context is current by now, as the lookup requires; every gGl call further down relies on
    // this having succeeded.
    if (!gGl.Load(&missing)) {
      Log("OpenGL entry point missing", missing);
      DestroyGl();
      return;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "offscreen") != 0) SDL_GL_SetSwapInterval(1);

    // The cached state describes an earlier context or none; forgetting it makes the first draws
    // set everything.
    ForgetGlState();
    // The plainest program must build, or nothing could be drawn.
    if (!shaders_.Use(kShaderColorVertex) || !stream_.Create(&bindings_)) {
      DestroyGl();
      return;
    }
    // Rows of pixels are packed without padding. With GL's default of 4, a 3-byte row 641 pixels
    // wide would take 1924 bytes instead of 1923.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDisable(GL_DITHER);
    // Front faces run clockwise on the screen; the depth test passes equal depths.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LEQUAL);
  } else if (width != width_ || height != height_) {
    // What is held back belongs to the old picture and must be drawn before its framebuffer is
    // deleted below.
    FlushAll();
    SDL_SetWindowSize(window_, width, height);
  }
  if (!CreateFramebuffer(width, height)) {
    DestroyGl();
    return;
  }
  width_ = width;
  height_ = height;
  open_ = true;
  textures_.SetContextAlive(true);
  // The picture starts black.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  // glClear leaves the depth buffer alone while depth writes are off, so they are turned on first
  // and the cached value is kept in step.
  glDepthMask(GL_TRUE);
  gl_.depthMask = 1;
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Replaces the off-screen picture and leaves it bound. When the framebuffer is incomplete the new
// names stay in the members, so that DestroyGl, which the caller then runs, can delete them.
bool GlRenderDevice::CreateFramebuffer(int width, int height) {
  if (fbo_) gGl.DeleteFramebuffers(1, &fbo_);
  if (colorRb_) gGl.DeleteRenderbuffers(1, &colorRb_);
  if (depthRb_) gGl.DeleteRenderbuffers(1, &depthRb_);
  fbo_ = colorRb_ = depthRb_ = 0;
  gGl.GenFramebuffers(1, &fbo_);
  gGl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
  gGl.GenRenderbuffers(1, &colorRb_);
  gGl.BindRenderbuffer(GL_RENDERBUFFER, colorRb_);
  gGl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  gGl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
  gGl.GenRenderbuffers(1, &depthRb_);
  gGl.BindRenderbuffer(GL_RENDERBUFFER, depthRb_);
  gGl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  gGl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
  if (gGl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log("no off-screen framebuffer", nullptr);
    return false;
  }
  return true;
}

// Call this whenever the real GL state may no longer match the cached one; a stale entry would
// make a later draw skip a change it needs.
void GlRenderDevice::ForgetGlState() {
  gl_ = GlState();
  bindings_.Forget();
  shaders_.ForgetBound();
}

void GlRenderDevice::FlushAll() {
  // The primitive goes first because closing it can add to the immediate geometry that
  // FlushPending draws next.
  if (primOpen_) FlushPrimitive();
  FlushPending();
  FlushQueue();
}

void GlRenderDevice::TexturesChanging(void* self) {
  GlRenderDevice* device = static_cast<GlRenderDevice*>(self);
  // Held-back draws refer to textures by handle or GL name, so they are drawn while the old
  // contents are still there.
  device->FlushAll();
  // The store binds what it works on.
  device->gl_.texture[0] = device->gl_.texture[1] = GlBindings::kUnknown;
}

// Held-back geometry is dropped, not drawn. This also serves half-finished openings, so each
// object is checked before it is deleted. GL objects go while the context is current, then the
// context, then the window; with no context the caches are told to forget their objects without
// calling GL.
void GlRenderDevice::DestroyGl() {
  pending_.active = false;
  pending_.vertices.clear();
  queueOpaque_.clear();
  queueBlended_.clear();
  queueLights_.clear();
  if (context_) {
    SDL_GL_MakeCurrent(window_, context_);
    if (presented_) gGl.DeleteSync(presented_);
    textures_.ReleaseAll();
    meshes_.Clear(true, &bindings_);
    stream_.Destroy(true, &bindings_);
    shaders_.Clear(true);
    if (fbo_) gGl.DeleteFramebuffers(1, &fbo_);
    if (colorRb_) gGl.DeleteRenderbuffers(1, &colorRb_);
    if (depthRb_) gGl.DeleteRenderbuffers(1, &depthRb_);
    SDL_GL_DeleteContext(context_);
  } else {
    textures_.ReleaseAll();
    meshes_.Clear(false, &bindings_);
    stream_.Destroy(false, &bindings_);
    shaders_.Clear(false);
  }
  textures_.SetContextAlive(false);
  ForgetGlState();
  fbo_ = colorRb_ = depthRb_ = 0;
  presented_ = nullptr;
  context_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  RemoveX11Guard();
  open_ = false;
  width_ = height_ = 0;
}

void GlRenderDevice::Shutdown() {
  // The grabbed picture belongs to the program's allocator, not to GL, so DestroyGl does not free
  // it.
  ReleaseFrameBuffer();
  prim_.clear();
  primOpen_ = false;
  DestroyGl();
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoInit_ = false;
}

void GlRenderDevice::SetFramePhase(int phase) {
  if (!open_) return;
  // Runs for every phase, so nothing held back crosses from one layer or frame into the next.
  FlushAll();
  switch (phase) {
    case 0:
      gGl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
      ++frame_;
      stream_.NewFrame(&bindings_);
      // The sweep runs on every 64th frame only, so an unused mesh can stay somewhat longer than
      // kMeshAge.
      if (frame_ % 64 == 0) meshes_.DropUnused(frame_, kMeshAge, &bindings_);
      break;
    case 1:
      // What was held back is drawn (above); GL keeps the order, so the
      // renderer is left to take the frame's draws as one.
      break;
    case 2:
      Present();
      break;
    default:
      break;
  }
}

void GlRenderDevice::Present() {
  // A window destroyed from outside shows nothing more; the quit it caused
  // is on its way.
  if (X11WindowLost()) return;
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  // Without a usable drawable size the picture is shown at its own size.
  if (dw <= 0 || dh <= 0) {
    dw = width_;
    dh = height_;
  }
  // A 640 by 480 picture in a 1280 by 1024 window is scaled by min(2, 2.13) = 2 to 1280 by 960,
  // leaving black bars of 32 pixels above and below.
  gldev::FitRect fit = gldev::FitPicture(dw, dh, width_, height_);
  int ox = fit.x, oy = fit.y, ow = fit.width, oh = fit.height;
  gGl.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  gGl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // The scissor would cut both the clear of the bars and the blit, so it has to be off.
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, dw, dh);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  gGl.BlitFramebuffer(0, 0, width_, height_, ox, oy, ox + ow, oy + oh, GL_COLOR_BUFFER_BIT,
                      (ow == width_ && oh == height_) ? GL_NEAREST : GL_LINEAR);
  SDL_GL_SwapWindow(window_);
  // Waits for the fence of the frame before this one, for at most one second (the timeout is in
  // nanoseconds), then goes on either way.
  if (presented_) {
    gGl.ClientWaitSync(presented_, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(1000000000));
    gGl.DeleteSync(presented_);
  }
  presented_ = gGl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  gGl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
  // glViewport was called past the cache, so the next draw must set its own viewport again. The
  // off-screen framebuffer is bound again for the same reason: drawing expects it.
  gl_.view = {-1, -1, -1, -1};
}

void GlRenderDevice::SetBackgroundColor(const float rgb[3]) {
  if (!rgb) return;
  for (int i = 0; i < 3; ++i) background_[i] = std::clamp(Finite(rgb[i], 0.0f), 0.0f, 1.0f);
}

void GlRenderDevice::Clear(int mask) {
  if (!open_) return;
  // Draws asked for before the clear must land before it, or they would appear on top of the
  // cleared picture.
  FlushAll();
  GLbitfield bits = 0;
  // Bit 1 clears colour and bit 2 depth; with neither set, the call still flushes but clears
  // nothing.
  if (mask & 1) bits |= GL_COLOR_BUFFER_BIT;
  if (mask & 2) bits |= GL_DEPTH_BUFFER_BIT;
  if (!bits) return;
  glEnable(GL_SCISSOR_TEST);
  // The viewport counts y from the top and GL from the bottom: in a picture 480 high, a viewport
  // at y 0 with height 100 gives a scissor y of 380.
  glScissor(viewport.x, height_ - viewport.y - viewport.height, viewport.width, viewport.height);
  glClearColor(background_[0], background_[1], background_[2], 1.0f);
  glDepthMask(GL_TRUE);
  gl_.depthMask = 1;
  glClearDepth(1.0);
  glClear(bits);
  glDisable(GL_SCISSOR_TEST);
}

// The picture stays owned by the device and is valid until ReleaseFrameBuffer or the next grab,
// which frees it first. Null means the device is closed or no picture could be made.
Image* GlRenderDevice::GrabFrameBuffer(int) {
  if (!open_) return nullptr;
  FlushAll();
  ReleaseFrameBuffer();
  if (!gFrameImages.Find()) {
    Log("the program offers no picture for the grab", nullptr);
    return nullptr;
  }
  Image* image = gFrameImages.create(width_, height_, Rgb24);
  if (!image) return nullptr;
  std::vector<uint8_t> rows(size_t(width_) * size_t(height_) * 3);
  gGl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_BGR, GL_UNSIGNED_BYTE, rows.data());
  // GL's rows run bottom to top; the picture's top to bottom.
  size_t stride = size_t(width_) * 3;
  // Row 0 of a picture 480 high comes from GL's row 479. The copy takes the picture's rows to be
  // tightly packed at three bytes a pixel.
  for (int y = 0; y < height_; ++y)
    std::memcpy(image->pixels + size_t(y) * stride, rows.data() + size_t(height_ - 1 - y) * stride, stride);
  grabbed_ = image;
  return image;
}

void GlRenderDevice::ReleaseFrameBuffer() {
  if (grabbed_ && gFrameImages.destroy) gFrameImages.destroy(grabbed_);
  grabbed_ = nullptr;
}

// ---------------------------------------------------------------------------
// State

void GlRenderDevice::SetState(int bit, int on) {
  // Held-back immediate geometry keeps the depth state it was drawn under.
  if (primOpen_) FlushPrimitive();
  renderState = on ? (renderState | bit) : (renderState & ~bit);
}

void GlRenderDevice::BeforeTransformChange() {
  if (primOpen_) FlushPrimitive();
  // Screen geometry does not pass through the world and view matrices and may go on waiting.
  // Queued meshes may too, since each carries copies of its matrices.
  if (pending_.active && pending_.kind != kScreen) FlushPending();
}

void GlRenderDevice::BeforeCameraChange() {
  BeforeTransformChange();
  // A queued draw carries its matrices and lights but not the fog colour, so the queue has to be
  // drawn before the fog changes.
  FlushQueue();
}

void GlRenderDevice::SetFog(const FogSettings* fog) {
  BeforeCameraChange();
  // A null pointer only switches fog off; the colour and distances keep their last values.
  if (!fog) {
    fogEnabled_ = 0;
    return;
  }
  fogEnabled_ = fog->enabled;
  fogColor_[0] = std::clamp(Finite(fog->r, 0.5f), 0.0f, 1.0f);
  fogColor_[1] = std::clamp(Finite(fog->g, 0.5f), 0.0f, 1.0f);
  fogColor_[2] = std::clamp(Finite(fog->b, 0.5f), 0.0f, 1.0f);
  fogStart_ = Finite(fog->start, 0.5f);
  fogEnd_ = Finite(fog->end, 1.0f);
}

GlRenderDevice::MaterialState GlRenderDevice::Snapshot(const Material* m) const {
  MaterialState s;
  // No material gives the defaults of MaterialState: opaque, untextured and bluish grey.
  if (!m) return s;
  s.shadeMode = m->shadeMode;
  s.transparency = m->transparency;
  s.srcBlend = m->srcBlend;
  s.dstBlend = m->dstBlend;
  s.flags = m->flags;
  s.color[0] = m->r;
  s.color[1] = m->g;
  s.color[2] = m->b;
  s.opacity = m->opacity;
  for (int i = 0; i < 3; ++i) s.specular[i] = m->extra[i];
  s.texture = textures_.HandleOf(m->texture);
  // The reserved word 2 wins over the flag, so a material with both gets its second map added. A
  // map without a handle leaves secondMode at 0.
  if (m->texture2 && ((m->flags & kMaterialSecondMap) || m->reserved == 2)) {
    s.texture2 = textures_.HandleOf(m->texture2);
    if (s.texture2) s.secondMode = m->reserved == 2 ? 2 : 1;
  }
  return s;
}

void GlRenderDevice::SetMaterial(const Material* material) {
  // A copy: materials set for one call may live on the caller's stack.
  if (primOpen_) FlushPrimitive();
  material_ = Snapshot(material);
}

// A primitive still open when the matrices, the projection or the fog change
// is drawn first, with the state its vertices were given under.
void GlRenderDevice::SetWorldMatrix(const Matrix4* world) {
  BeforeTransformChange();
  world_ = world ? *world : gldev::Identity();
}

void GlRenderDevice::SetViewMatrix(const Matrix4* cameraWorld) {
  BeforeCameraChange();
  cameraWorld_ = cameraWorld ? *cameraWorld : gldev::Identity();
  // The engine passes the camera's place in the world; its inverse takes world points into view
  // space. A camera moved to z -10 without rotation sees the world origin at view depth 10.
  view_ = gldev::InverseAffine(cameraWorld_);
}

void GlRenderDevice::SetPerspective(float scale, float aspect, float nearZ, float farZ) {
  BeforeCameraChange();
  perspective_ = true;
  scale_ = Finite(scale, 1.0f);
  aspect_ = Finite(aspect, 1.0f);
  // Projection divides by the aspect, so zero is replaced. The near and far distances are kept as
  // given and corrected in DepthRange.
  if (aspect_ == 0) aspect_ = 1.0f;
  near_ = Finite(nearZ, 1.0f);
  far_ = Finite(farZ, 1200.0f);
}

void GlRenderDevice::SetOrthographic(float left, float top, float right, float bottom, float nearZ, float farZ) {
  BeforeCameraChange();
  perspective_ = false;
  left_ = Finite(left, -100.0f);
  top_ = Finite(top, 100.0f);
  right_ = Finite(right, 100.0f);
  bottom_ = Finite(bottom, -100.0f);
  near_ = Finite(nearZ, 1.0f);
  far_ = Finite(farZ, 1200.0f);
}

void GlRenderDevice::DepthRange(float* nearZ, float* farZ) const {
  float n = near_, f = far_;
  if (perspective_) {
    // The depth buffer needs a near plane in front of the eye.
    if (n < 0.01f) n = std::min(0.01f, std::max(f, 0.02f) * 0.5f);
    // Keeps f - n above zero for the divisions: near 5 with far 5 becomes 5 to 10. Orthographic
    // distances pass unchanged, and their users guard the division themselves.
    if (f <= n) f = n * 2.0f;
  }
  *nearZ = n;
  *farZ = f;
}

// Built for row vectors, with the translation in row 3. In perspective m[2][3] copies the view
// depth into w, and the near plane lands at depth -1 and the far plane at 1: with 1 and 1200, z =
// 1 gives 1201/1199 - 2400/1199 = -1.
Matrix4 GlRenderDevice::Projection() const {
  Matrix4 p;
  std::memset(&p, 0, sizeof p);
  float n, f;
  DepthRange(&n, &f);
  if (perspective_) {
    float vpAspect = viewport.height > 0 ? float(viewport.width) / float(viewport.height) : 1.0f;
    // Dividing by the viewport's aspect keeps shapes square: scale 1 and aspect 1 at 640 by 480
    // give 0.75 across and 1 up.
    p.m[0][0] = scale_ / (aspect_ * vpAspect);
    p.m[1][1] = scale_;
    p.m[2][2] = (f + n) / (f - n);
    p.m[2][3] = 1.0f;
    p.m[3][2] = -2.0f * f * n / (f - n);
  } else {
    float w = right_ - left_, h = top_ - bottom_, d = f - n;
    if (w == 0) w = 1;
    if (h == 0) h = 1;
    if (d == 0) d = 1;
    p.m[0][0] = 2.0f / w;
    p.m[3][0] = -(right_ + left_) / w;
    p.m[1][1] = 2.0f / h;
    p.m[3][1] = -(top_ + bottom_) / h;
    p.m[2][2] = 2.0f / d;
    p.m[3][2] = -(f + n) / d;
    p.m[3][3] = 1.0f;
  }
  return p;
}

float GlRenderDevice::ScreenDepth(float z) const {
  // The same sums the projection does for a point at view depth z, so a
  // screen vertex and the 3D scene meet in the depth buffer where they stand;
  // in front of the near plane it is in front of everything, beyond the far
  // plane at the far plane (never clipped away).
  float n, f;
  DepthRange(&n, &f);
  if (!(z > n)) return -1.0f;  // also a depth that is not a number
  float ndc;
  if (perspective_) {
    // With near 1 and far 1200, z = 2 gives about 0.0008, near the middle of the range, while z =
    // 5000 gives slightly more than 1 and is clamped.
    ndc = (f + n) / (f - n) - 2.0f * f * n / (f - n) / z;
  } else {
    float d = f - n;
    if (d == 0) d = 1;
    ndc = 2.0f * z / d - (f + n) / d;
  }
  return std::clamp(ndc, -1.0f, 1.0f);
}

Matrix4 GlRenderDevice::ScreenMatrix() const {
  // Pixels of the viewport (y down) to the unit square; the depth is already
  // the depth buffer's.
  Matrix4 m;
  std::memset(&m, 0, sizeof m);
  float w = viewport.width > 0 ? float(viewport.width) : 1.0f;
  float h = viewport.height > 0 ? float(viewport.height) : 1.0f;
  m.m[0][0] = 2.0f / w;
  m.m[1][1] = -2.0f / h;
  m.m[2][2] = 1.0f;
  // Subtracts the viewport's origin, since screen vertices count from the picture's corner: with x
  // 100 and width 200, pixel 100 maps to -1 and pixel 300 to 1.
  m.m[3][0] = -1.0f - 2.0f * float(viewport.x) / w;
  m.m[3][1] = 1.0f + 2.0f * float(viewport.y) / h;
  m.m[3][3] = 1.0f;
  return m;
}

void GlRenderDevice::ProjectPoint(Vec3* out, const Vec3* in) {
  if (!out || !in) return;
  // Draws nothing and so flushes nothing; it uses the current matrices and the viewport as they
  // stand.
  gldev::Vec4f v = gldev::Transform(*in, gldev::Mul(world_, view_));
  *out = gldev::ProjectToViewport(v, {perspective_, scale_, aspect_, left_, top_, right_, bottom_}, viewport.x,
                                  viewport.y, viewport.width, viewport.height);
}

void GlRenderDevice::ClearLights() { lights_.count = 0; }

void GlRenderDevice::AddLight(const Light* light) {
  // Lights past the eighth are dropped until ClearLights empties the list.
  if (!light || lights_.count >= kMaxLights) return;
  const int i = lights_.count;
  float* vec = lights_.vec + 4 * i;
  float* color = lights_.color + 3 * i;
  float* range = lights_.range + 2 * i;
  const Matrix4& w = light->world;
  float k = Finite(light->intensity, 1.0f);
  color[0] = Finite(light->r, 1.0f) * k;
  color[1] = Finite(light->g, 1.0f) * k;
  color[2] = Finite(light->b, 1.0f) * k;
  if (light->kind == kLightDirectional) {
    float x = w.m[2][0], y = w.m[2][1], z = w.m[2][2];
    float len = std::sqrt(x * x + y * y + z * z);
    // Returns before the count goes up, so a light without a usable direction leaves its slot to
    // the next one. The negated test also catches NaN.
    if (!(len > 0) || !std::isfinite(len)) return;
    // Stored pointing back towards the light: an axis of (0, 0, 2) becomes (0, 0, -1). The fourth
    // value tells the kinds apart, 0 for directional and 1 for a point light's position.
    vec[0] = -x / len;
    vec[1] = -y / len;
    vec[2] = -z / len;
    vec[3] = 0;
    range[0] = range[1] = 0;
  } else {
    vec[0] = w.m[3][0];
    vec[1] = w.m[3][1];
    vec[2] = w.m[3][2];
    vec[3] = 1;
    range[1] = Finite(light->range, 0.0f);
    // The inner range never exceeds the outer one: 50 with a range of 30 is stored as 30.
    range[0] = std::min(Finite(light->innerRange, 0.0f), range[1]);
  }
  ++lights_.count;
}
