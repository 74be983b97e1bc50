#include "drivers/gl/gl_device.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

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
  std::printf("d3d.vd: %s%s%s\n", what, detail && *detail ? ": " : "", detail ? detail : "");
  std::fflush(stdout);
}

const char* const kVertexShader = R"(#version 120
attribute vec3 aPos;
attribute vec3 aLitPos;
attribute vec3 aNormal;
attribute vec4 aColor;
attribute vec2 aUv0;
attribute vec2 aUv1;
uniform mat4 uMvp;
uniform mat4 uWorld;
uniform mat4 uWorldView;
uniform int uLit;
uniform vec4 uMaterial;
uniform vec3 uSpecular;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform int uLightCount;
uniform vec4 uLightVec[8];
uniform vec3 uLightColor[8];
uniform vec2 uLightRange[8];
uniform int uFog;
uniform vec2 uFogRange;
varying vec4 vColor;
varying vec3 vSpecular;
varying vec2 vUv0;
varying vec2 vUv1;
varying float vFog;
void main() {
  gl_Position = uMvp * vec4(aPos, 1.0);
  vUv0 = aUv0;
  vUv1 = aUv1;
  vSpecular = vec3(0.0);
  if (uLit == 1) {
    vec3 p = (uWorld * vec4(aLitPos, 1.0)).xyz;
    vec3 n = mat3(uWorld) * aNormal;
    float len = length(n);
    n = len > 0.0 ? n / len : vec3(0.0);
    vec3 toEye = uEye - p;
    toEye = length(toEye) > 0.0 ? normalize(toEye) : vec3(0.0);
    vec3 diffuse = uAmbient;
    vec3 specularSum = vec3(0.0);
    for (int i = 0; i < 8; ++i) {
      if (i >= uLightCount) break;
      vec3 l = uLightVec[i].xyz;
      float att = 1.0;
      if (uLightVec[i].w > 0.5) {
        vec3 d = uLightVec[i].xyz - p;
        float dist = length(d);
        l = dist > 0.0 ? d / dist : vec3(0.0);
        vec2 r = uLightRange[i];
        att = dist <= r.x ? 1.0 : clamp((r.y - dist) / max(r.y - r.x, 1e-6), 0.0, 1.0);
      }
      float nl = max(dot(n, l), 0.0);
      diffuse += uLightColor[i] * (nl * att);
      if (nl > 0.0) {
        vec3 h = l + toEye;
        h = length(h) > 0.0 ? normalize(h) : vec3(0.0);
        specularSum += uLightColor[i] * (pow(max(dot(n, h), 0.0), 16.0) * att);
      }
    }
    vColor = vec4(clamp(uMaterial.rgb * diffuse, 0.0, 1.0), uMaterial.a);
    vSpecular = clamp(uSpecular * specularSum, 0.0, 1.0);
  } else {
    vColor = vec4(aColor.rgb, aColor.a * uMaterial.a);
  }
  vFog = 1.0;
  if (uFog == 1) {
    float z = (uWorldView * vec4(aPos, 1.0)).z;
    vFog = clamp((uFogRange.y - z) / max(uFogRange.y - uFogRange.x, 1e-6), 0.0, 1.0);
  }
}
)";

const char* const kFragmentShader = R"(#version 120
uniform sampler2D uTex0;
uniform sampler2D uTex1;
uniform int uUseTex0;
uniform int uSecondMode;
uniform int uAlphaTest;
uniform vec3 uFogColor;
varying vec4 vColor;
varying vec3 vSpecular;
varying vec2 vUv0;
varying vec2 vUv1;
varying float vFog;
void main() {
  vec4 c = vColor;
  if (uUseTex0 == 1) c *= texture2D(uTex0, vUv0);
  if (uSecondMode == 1) c.rgb *= texture2D(uTex1, vUv1).rgb;
  else if (uSecondMode == 2) c.rgb += texture2D(uTex1, vUv1).rgb;
  c.rgb += vSpecular;
  c.rgb = mix(uFogColor, c.rgb, vFog);
  if (uAlphaTest == 1 && c.a < 0.5 / 255.0) discard;
  gl_FragColor = clamp(c, 0.0, 1.0);
}
)";

enum Attribute : GLuint { kAttrPos, kAttrLitPos, kAttrNormal, kAttrColor, kAttrUv0, kAttrUv1 };

GLuint Compile(GLenum type, const char* source) {
  GLuint s = gGl.CreateShader(type);
  gGl.ShaderSource(s, 1, &source, nullptr);
  gGl.CompileShader(s);
  GLint ok = 0;
  gGl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {0};
    gGl.GetShaderInfoLog(s, sizeof log - 1, nullptr, log);
    Log("shader not compiled", log);
    gGl.DeleteShader(s);
    return 0;
  }
  return s;
}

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

// The program's picture allocator, found by name in the running program.
struct FrameImageServices {
  NewFrameImageFn create = nullptr;
  DeleteFrameImageFn destroy = nullptr;
  bool Find() {
    if (!create || !destroy) {
      create = reinterpret_cast<NewFrameImageFn>(dlsym(RTLD_DEFAULT, kNewFrameImageSymbol));
      destroy = reinterpret_cast<DeleteFrameImageFn>(dlsym(RTLD_DEFAULT, kDeleteFrameImageSymbol));
    }
    return create && destroy;
  }
};
FrameImageServices gFrameImages;

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

GlRenderDevice::GlRenderDevice() {
  world_ = view_ = cameraWorld_ = gldev::Identity();
  textureManager = &textures_;
  renderState = kStateTransform | kStateDepth;
  viewport = {0, 0, 640, 480};
}

GlRenderDevice::~GlRenderDevice() {
  // GL and SDL are left alone here: the plug-in may be unloaded at process
  // end, after SDL has gone. Shutdown is the orderly way out; without it the
  // window's watch must still not outlive the plug-in's code.
  if (open_) RemoveX11Guard();
  textureManager = nullptr;
}

// ---------------------------------------------------------------------------
// Window, context and frame

void GlRenderDevice::SetDisplayMode(int width, int height) {
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
    Log("display mode refused", nullptr);
    return;
  }
  viewport = {0, 0, width, height};
  if (!open_) {
    if (!videoInit_) {
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log("no video", SDL_GetError());
        return;
      }
      videoInit_ = true;
    }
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
    if (!gGl.Load(&missing)) {
      Log("OpenGL entry point missing", missing);
      DestroyGl();
      return;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "offscreen") != 0) SDL_GL_SetSwapInterval(1);

    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) {
      if (vs) gGl.DeleteShader(vs);
      if (fs) gGl.DeleteShader(fs);
      DestroyGl();
      return;
    }
    program_ = gGl.CreateProgram();
    gGl.AttachShader(program_, vs);
    gGl.AttachShader(program_, fs);
    gGl.BindAttribLocation(program_, kAttrPos, "aPos");
    gGl.BindAttribLocation(program_, kAttrLitPos, "aLitPos");
    gGl.BindAttribLocation(program_, kAttrNormal, "aNormal");
    gGl.BindAttribLocation(program_, kAttrColor, "aColor");
    gGl.BindAttribLocation(program_, kAttrUv0, "aUv0");
    gGl.BindAttribLocation(program_, kAttrUv1, "aUv1");
    gGl.LinkProgram(program_);
    gGl.DeleteShader(vs);
    gGl.DeleteShader(fs);
    GLint linked = 0;
    gGl.GetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) {
      char log[1024] = {0};
      gGl.GetProgramInfoLog(program_, sizeof log - 1, nullptr, log);
      Log("shaders not linked", log);
      DestroyGl();
      return;
    }
    gGl.UseProgram(program_);
    auto loc = [&](const char* name) { return gGl.GetUniformLocation(program_, name); };
    u_.mvp = loc("uMvp");
    u_.world = loc("uWorld");
    u_.worldView = loc("uWorldView");
    u_.lit = loc("uLit");
    u_.material = loc("uMaterial");
    u_.specular = loc("uSpecular");
    u_.ambient = loc("uAmbient");
    u_.eye = loc("uEye");
    u_.lightCount = loc("uLightCount");
    u_.lightVec = loc("uLightVec");
    u_.lightColor = loc("uLightColor");
    u_.lightRange = loc("uLightRange");
    u_.fog = loc("uFog");
    u_.fogRange = loc("uFogRange");
    u_.tex0 = loc("uTex0");
    u_.tex1 = loc("uTex1");
    u_.useTex0 = loc("uUseTex0");
    u_.secondMode = loc("uSecondMode");
    u_.alphaTest = loc("uAlphaTest");
    u_.fogColor = loc("uFogColor");
    gGl.Uniform1i(u_.tex0, 0);
    gGl.Uniform1i(u_.tex1, 1);

    gGl.GenBuffers(1, &vbo_);
    gGl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(GpuVertex);
    auto attr = [&](GLuint index, int size, size_t offset) {
      gGl.EnableVertexAttribArray(index);
      gGl.VertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    };
    attr(kAttrPos, 3, offsetof(GpuVertex, pos));
    attr(kAttrLitPos, 3, offsetof(GpuVertex, litPos));
    attr(kAttrNormal, 3, offsetof(GpuVertex, normal));
    attr(kAttrColor, 4, offsetof(GpuVertex, color));
    attr(kAttrUv0, 2, offsetof(GpuVertex, uv0));
    attr(kAttrUv1, 2, offsetof(GpuVertex, uv1));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDisable(GL_DITHER);
  } else if (width != width_ || height != height_) {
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
  glDepthMask(GL_TRUE);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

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

void GlRenderDevice::DestroyGl() {
  if (context_) {
    SDL_GL_MakeCurrent(window_, context_);
    textures_.ReleaseAll();
    if (program_) gGl.DeleteProgram(program_);
    if (vbo_) gGl.DeleteBuffers(1, &vbo_);
    if (fbo_) gGl.DeleteFramebuffers(1, &fbo_);
    if (colorRb_) gGl.DeleteRenderbuffers(1, &colorRb_);
    if (depthRb_) gGl.DeleteRenderbuffers(1, &depthRb_);
    SDL_GL_DeleteContext(context_);
  } else {
    textures_.ReleaseAll();
  }
  textures_.SetContextAlive(false);
  program_ = vbo_ = fbo_ = colorRb_ = depthRb_ = 0;
  context_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  RemoveX11Guard();
  open_ = false;
  width_ = height_ = 0;
}

void GlRenderDevice::Shutdown() {
  ReleaseFrameBuffer();
  prim_.clear();
  primOpen_ = false;
  DestroyGl();
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoInit_ = false;
}

void GlRenderDevice::SetFramePhase(int phase) {
  if (!open_) return;
  if (primOpen_) FlushPrimitive();
  switch (phase) {
    case 0:
      gGl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
      break;
    case 1:
      glFlush();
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
  if (dw <= 0 || dh <= 0) {
    dw = width_;
    dh = height_;
  }
  gldev::FitRect fit = gldev::FitPicture(dw, dh, width_, height_);
  int ox = fit.x, oy = fit.y, ow = fit.width, oh = fit.height;
  gGl.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  gGl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, dw, dh);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  gGl.BlitFramebuffer(0, 0, width_, height_, ox, oy, ox + ow, oy + oh, GL_COLOR_BUFFER_BIT,
                      (ow == width_ && oh == height_) ? GL_NEAREST : GL_LINEAR);
  SDL_GL_SwapWindow(window_);
  gGl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

void GlRenderDevice::SetBackgroundColor(const float rgb[3]) {
  if (!rgb) return;
  for (int i = 0; i < 3; ++i) background_[i] = std::clamp(Finite(rgb[i], 0.0f), 0.0f, 1.0f);
}

void GlRenderDevice::Clear(int mask) {
  if (!open_) return;
  if (primOpen_) FlushPrimitive();
  GLbitfield bits = 0;
  if (mask & 1) bits |= GL_COLOR_BUFFER_BIT;
  if (mask & 2) bits |= GL_DEPTH_BUFFER_BIT;
  if (!bits) return;
  glEnable(GL_SCISSOR_TEST);
  glScissor(viewport.x, height_ - viewport.y - viewport.height, viewport.width, viewport.height);
  glClearColor(background_[0], background_[1], background_[2], 1.0f);
  glDepthMask(GL_TRUE);
  glClearDepth(1.0);
  glClear(bits);
  glDisable(GL_SCISSOR_TEST);
}

Image* GlRenderDevice::GrabFrameBuffer(int) {
  if (!open_) return nullptr;
  if (primOpen_) FlushPrimitive();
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
  if (primOpen_) FlushPrimitive();
  renderState = on ? (renderState | bit) : (renderState & ~bit);
}

void GlRenderDevice::SetFog(const FogSettings* fog) {
  if (primOpen_) FlushPrimitive();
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
  if (primOpen_) FlushPrimitive();
  world_ = world ? *world : gldev::Identity();
}

void GlRenderDevice::SetViewMatrix(const Matrix4* cameraWorld) {
  if (primOpen_) FlushPrimitive();
  cameraWorld_ = cameraWorld ? *cameraWorld : gldev::Identity();
  view_ = gldev::InverseAffine(cameraWorld_);
}

void GlRenderDevice::SetPerspective(float scale, float aspect, float nearZ, float farZ) {
  if (primOpen_) FlushPrimitive();
  perspective_ = true;
  scale_ = Finite(scale, 1.0f);
  aspect_ = Finite(aspect, 1.0f);
  if (aspect_ == 0) aspect_ = 1.0f;
  near_ = Finite(nearZ, 1.0f);
  far_ = Finite(farZ, 1200.0f);
}

void GlRenderDevice::SetOrthographic(float left, float top, float right, float bottom, float nearZ, float farZ) {
  if (primOpen_) FlushPrimitive();
  perspective_ = false;
  left_ = Finite(left, -100.0f);
  top_ = Finite(top, 100.0f);
  right_ = Finite(right, 100.0f);
  bottom_ = Finite(bottom, -100.0f);
  near_ = Finite(nearZ, 1.0f);
  far_ = Finite(farZ, 1200.0f);
}

Matrix4 GlRenderDevice::Projection() const {
  Matrix4 p;
  std::memset(&p, 0, sizeof p);
  float n = near_, f = far_;
  if (perspective_) {
    // The depth buffer needs a near plane in front of the eye.
    if (n < 0.01f) n = std::min(0.01f, std::max(f, 0.02f) * 0.5f);
    if (f <= n) f = n * 2.0f;
    float vpAspect = viewport.height > 0 ? float(viewport.width) / float(viewport.height) : 1.0f;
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

void GlRenderDevice::ProjectPoint(Vec3* out, const Vec3* in) {
  if (!out || !in) return;
  gldev::Vec4f v = gldev::Transform(*in, gldev::Mul(world_, view_));
  *out = gldev::ProjectToViewport(v, {perspective_, scale_, aspect_, left_, top_, right_, bottom_}, viewport.x,
                                  viewport.y, viewport.width, viewport.height);
}

void GlRenderDevice::ClearLights() { lightCount_ = 0; }

void GlRenderDevice::AddLight(const Light* light) {
  if (!light || lightCount_ >= kMaxLights) return;
  LightState& l = lights_[lightCount_];
  const Matrix4& w = light->world;
  float k = Finite(light->intensity, 1.0f);
  l.color[0] = Finite(light->r, 1.0f) * k;
  l.color[1] = Finite(light->g, 1.0f) * k;
  l.color[2] = Finite(light->b, 1.0f) * k;
  if (light->kind == kLightDirectional) {
    float x = w.m[2][0], y = w.m[2][1], z = w.m[2][2];
    float len = std::sqrt(x * x + y * y + z * z);
    if (!(len > 0) || !std::isfinite(len)) return;
    l.vec[0] = -x / len;
    l.vec[1] = -y / len;
    l.vec[2] = -z / len;
    l.vec[3] = 0;
    l.range[0] = l.range[1] = 0;
  } else {
    l.vec[0] = w.m[3][0];
    l.vec[1] = w.m[3][1];
    l.vec[2] = w.m[3][2];
    l.vec[3] = 1;
    l.range[1] = Finite(light->range, 0.0f);
    l.range[0] = std::min(Finite(light->innerRange, 0.0f), l.range[1]);
  }
  ++lightCount_;
}

// ---------------------------------------------------------------------------
// Drawing

GlRenderDevice::GpuVertex GlRenderDevice::FromRender(const RenderVertex& v, bool screen, bool lineOffset) {
  GpuVertex g;
  // Screen lines and points land on pixel centres, as the game's pixel
  // coordinates mean.
  float d = screen && lineOffset ? 0.5f : 0.0f;
  g.pos[0] = v.position.x + d;
  g.pos[1] = v.position.y + d;
  g.pos[2] = v.position.z;
  std::memcpy(g.litPos, g.pos, sizeof g.pos);
  g.normal[0] = v.normal.x;
  g.normal[1] = v.normal.y;
  g.normal[2] = v.normal.z;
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

void GlRenderDevice::Submit(GLenum mode, const std::vector<GpuVertex>& vertices, const MaterialState& m,
                            DrawKind kind, bool cull) {
  if (!open_ || vertices.empty()) return;
  gGl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(viewport.x, height_ - viewport.y - viewport.height, viewport.width, viewport.height);
  bool screen = kind == kScreen;

  Matrix4 mvp;
  if (screen) {
    std::memset(&mvp, 0, sizeof mvp);
    float w = viewport.width > 0 ? float(viewport.width) : 1.0f;
    float h = viewport.height > 0 ? float(viewport.height) : 1.0f;
    mvp.m[0][0] = 2.0f / w;
    mvp.m[1][1] = -2.0f / h;
    mvp.m[3][0] = -1.0f - 2.0f * float(viewport.x) / w;
    mvp.m[3][1] = 1.0f + 2.0f * float(viewport.y) / h;
    mvp.m[3][3] = 1.0f;
  } else {
    Matrix4 worldView = gldev::Mul(world_, view_);
    mvp = gldev::Mul(worldView, Projection());
    gGl.UniformMatrix4fv(u_.world, 1, GL_FALSE, &world_.m[0][0]);
    gGl.UniformMatrix4fv(u_.worldView, 1, GL_FALSE, &worldView.m[0][0]);
  }
  gGl.UniformMatrix4fv(u_.mvp, 1, GL_FALSE, &mvp.m[0][0]);

  bool lit = kind == kMeshLit;
  gGl.Uniform1i(u_.lit, lit ? 1 : 0);
  gGl.Uniform4f(u_.material, m.color[0], m.color[1], m.color[2], m.opacity);
  if (lit) {
    gGl.Uniform3f(u_.specular, m.specular[0], m.specular[1], m.specular[2]);
    gGl.Uniform3f(u_.ambient, ambient[0], ambient[1], ambient[2]);
    gGl.Uniform3f(u_.eye, cameraWorld_.m[3][0], cameraWorld_.m[3][1], cameraWorld_.m[3][2]);
    gGl.Uniform1i(u_.lightCount, lightCount_);
    if (lightCount_ > 0) {
      float vec[kMaxLights * 4], color[kMaxLights * 3], range[kMaxLights * 2];
      for (int i = 0; i < lightCount_; ++i) {
        std::memcpy(vec + 4 * i, lights_[i].vec, sizeof lights_[i].vec);
        std::memcpy(color + 3 * i, lights_[i].color, sizeof lights_[i].color);
        std::memcpy(range + 2 * i, lights_[i].range, sizeof lights_[i].range);
      }
      gGl.Uniform4fv(u_.lightVec, lightCount_, vec);
      gGl.Uniform3fv(u_.lightColor, lightCount_, color);
      gGl.Uniform2fv(u_.lightRange, lightCount_, range);
    }
  }

  bool blended = (m.flags & kMaterialBlended) != 0;
  bool fog = !screen && fogEnabled_ && fogEnd_ > fogStart_;
  gGl.Uniform1i(u_.fog, fog ? 1 : 0);
  if (fog) {
    float f = far_ > 0 ? far_ : 1.0f;
    gGl.Uniform2f(u_.fogRange, fogStart_ * f, fogEnd_ * f);
    bool additive = blended && m.dstBlend == 1;
    if (additive)
      gGl.Uniform3f(u_.fogColor, 0, 0, 0);
    else
      gGl.Uniform3f(u_.fogColor, fogColor_[0], fogColor_[1], fogColor_[2]);
  }

  GLuint tex0 = textures_.Resolve(m.texture);
  GLuint tex1 = m.secondMode ? textures_.Resolve(m.texture2) : 0;
  gGl.ActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, tex1);
  gGl.ActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex0);
  gGl.Uniform1i(u_.useTex0, tex0 ? 1 : 0);
  gGl.Uniform1i(u_.secondMode, tex1 ? m.secondMode : 0);

  if (blended) {
    glEnable(GL_BLEND);
    if (m.srcBlend == 1 && m.dstBlend == 0)
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    else
      glBlendFunc(BlendFactor(m.srcBlend, true), BlendFactor(m.dstBlend, false));
  } else {
    glDisable(GL_BLEND);
  }
  // Fragments that a source-alpha blend would not show are not drawn, so
  // that they leave no depth behind (cut-out trees, glyph edges).
  bool alphaTest = blended && m.srcBlend == 4 && (m.dstBlend == 5 || m.dstBlend == 1);
  gGl.Uniform1i(u_.alphaTest, alphaTest ? 1 : 0);

  if (!screen && (renderState & kStateDepth)) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(m.transparency == 2 ? GL_FALSE : GL_TRUE);
  } else {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
  }
  if (cull && !screen && !(m.flags & kMaterialTwoSided)) {
    // Front faces run clockwise on the screen.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
  } else {
    glDisable(GL_CULL_FACE);
  }

  gGl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
  gGl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(GpuVertex)), vertices.data(),
                 GL_STREAM_DRAW);
  glDrawArrays(mode, 0, GLsizei(vertices.size()));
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
  Submit(GL_LINES, batch_, material_, screen ? kScreen : kWorldUnlit, false);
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
  Submit(GL_TRIANGLES, batch_, material_, screen ? kScreen : kWorldUnlit, false);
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
      Submit(GL_POINTS, batch_, material_, kind, false);
      break;
    case kPrimSegments:
      for (size_t i = 0; i + 1 < n; i += 2) {
        batch_.push_back(FromRender(prim_[i], screen, true));
        batch_.push_back(FromRender(prim_[i + 1], screen, true));
      }
      Submit(GL_LINES, batch_, material_, kind, false);
      break;
    case kPrimLineStrip:
      if (n >= 2) {
        for (const RenderVertex& v : prim_) batch_.push_back(FromRender(v, screen, true));
        Submit(GL_LINE_STRIP, batch_, material_, kind, false);
      }
      break;
    case kPrimQuads:
      for (size_t i = 0; i + 3 < n; i += 4) {
        static const int kCorners[6] = {0, 1, 2, 0, 2, 3};
        for (int c : kCorners) batch_.push_back(FromRender(prim_[i + size_t(c)], screen, false));
      }
      Submit(GL_TRIANGLES, batch_, material_, kind, false);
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
  float x0 = a.position.x, y0 = a.position.y, x1 = b.position.x, y1 = b.position.y, z = a.position.z;
  float u0 = a.uv0.x, v0 = a.uv0.y, u1 = b.uv0.x, v1 = b.uv0.y;
  auto corner = [&](float x, float y, float u, float v) {
    GpuVertex g;
    g.pos[0] = g.litPos[0] = x;
    g.pos[1] = g.litPos[1] = y;
    g.pos[2] = g.litPos[2] = z;
    g.normal[0] = g.normal[1] = g.normal[2] = 0;
    g.color[0] = g.color[1] = g.color[2] = g.color[3] = 1.0f;
    g.uv0[0] = g.uv1[0] = u;
    g.uv0[1] = g.uv1[1] = v;
    return g;
  };
  GpuVertex tl = corner(x0, y0, u0, v0), tr = corner(x1, y0, u1, v0), br = corner(x1, y1, u1, v1),
            bl = corner(x0, y1, u0, v1);
  batch_.assign({tl, tr, br, tl, br, bl});
  Submit(GL_TRIANGLES, batch_, m, kScreen, false);
}

void GlRenderDevice::DrawMesh(const MeshData* mesh) {
  if (!open_ || !mesh || !mesh->polygons || mesh->polygonCount <= 0) return;
  if (primOpen_) FlushPrimitive();
  constexpr int kMaxCorners = 4096;
  const Material* runMaterial = nullptr;
  bool first = true;
  MaterialState state;
  batch_.clear();
  auto flush = [&]() {
    if (!batch_.empty()) Submit(GL_TRIANGLES, batch_, state, state.shadeMode == 0 ? kMeshUnlit : kMeshLit, true);
    batch_.clear();
  };
  for (int p = 0; p < mesh->polygonCount; ++p) {
    const MeshPolygon& poly = mesh->polygons[p];
    int n = poly.vertexCount;
    if (n < 3 || n > kMaxCorners || !poly.vertices) continue;
    bool complete = true;
    for (int i = 0; i < n && complete; ++i) complete = poly.vertices[i] != nullptr;
    if (!complete) continue;
    if (first || poly.material != runMaterial) {
      flush();
      runMaterial = poly.material;
      state = runMaterial ? Snapshot(runMaterial) : material_;
      first = false;
    }
    bool flat = state.shadeMode == 1;
    bool unlit = state.shadeMode == 0;
    Vec3 face = poly.faceNormal;
    if (flat && !(face.x * face.x + face.y * face.y + face.z * face.z > 0)) {
      const Vec3& p0 = poly.vertices[0]->position;
      const Vec3& p1 = poly.vertices[1]->position;
      const Vec3& p2 = poly.vertices[2]->position;
      Vec3 e1(p1.x - p0.x, p1.y - p0.y, p1.z - p0.z), e2(p2.x - p0.x, p2.y - p0.y, p2.z - p0.z);
      face = Vec3(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
    }
    // Unlit: the texture as it is, or the material colour without one.
    float unlitColor[3] = {1, 1, 1};
    if (unlit && !state.texture) std::memcpy(unlitColor, state.color, sizeof unlitColor);
    auto corner = [&](int i) {
      const MeshVertex& v = *poly.vertices[i];
      GpuVertex g;
      g.pos[0] = v.position.x;
      g.pos[1] = v.position.y;
      g.pos[2] = v.position.z;
      const Vec3& lp = flat ? poly.vertices[0]->position : v.position;
      g.litPos[0] = lp.x;
      g.litPos[1] = lp.y;
      g.litPos[2] = lp.z;
      const Vec3& nrm = flat ? face : v.normal;
      g.normal[0] = nrm.x;
      g.normal[1] = nrm.y;
      g.normal[2] = nrm.z;
      g.color[0] = unlitColor[0];
      g.color[1] = unlitColor[1];
      g.color[2] = unlitColor[2];
      g.color[3] = 1.0f;
      g.uv0[0] = poly.uv0 ? poly.uv0[i].x : 0.0f;
      g.uv0[1] = poly.uv0 ? poly.uv0[i].y : 0.0f;
      g.uv1[0] = poly.uv1 ? poly.uv1[i].x : 0.0f;
      g.uv1[1] = poly.uv1 ? poly.uv1[i].y : 0.0f;
      return g;
    };
    for (int i = 1; i + 1 < n; ++i) {
      batch_.push_back(corner(0));
      batch_.push_back(corner(i));
      batch_.push_back(corner(i + 1));
    }
  }
  flush();
}
