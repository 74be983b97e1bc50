// The OpenGL render device of the plug-in.
//
// The 640 by 480 picture is drawn into an off-screen framebuffer of that size
// and, at the end of a frame, scaled into the window with its aspect kept
// and centred (scale = min(w / 640, h / 480)); the grab reads the off-screen
// picture, so it is always the game's own size whatever the window.
//
// Meanings this device gives the game's values:
// - render-state bit 2 on: vertices are object coordinates, transformed by
//   the world, view and projection matrices; meshes are lit. Off: vertices
//   are screen pixels (x right, y down) with a depth: the view depth of the
//   current projection, so that glows, flares and smoke meet the 3D scene's
//   depth buffer where they stand (a depth below the near plane, such as the
//   glows' 0 and the menus' small depths, is in front of everything; one
//   beyond the far plane is at the far plane). Meshes and sprites ignore the
//   bit (meshes are always 3D, sprites always screen rectangles).
// - bit 8: depth test (less or equal) and depth write, for 3D and screen
//   drawing alike. Off: everything lands in the order it is drawn.
// - blend codes 0 zero, 1 one, 2 dest colour, 3 one minus dest colour,
//   4 source alpha, 5 one minus source alpha, 6 source colour, 7 one minus
//   source colour. A material blends when its blended flag (flags bit 0) is
//   set; the default pair (1, 0) with that flag blends as (4, 5).
// - transparency 0 opaque, 1 blended, 2 blended without depth write.
// - the material's three floats after the opacity: specular colour.
// - a second map is drawn where texture2 is set and the material has flags
//   bit 4 (multiplied in) or the reserved word 2 (added: chrome, clouds), with
//   the second texture-coordinate pairs.
// - fog: linear in view depth from start x far to end x far (0.5 and 1.0:
//   from half the far distance to the far plane); additive materials fade to
//   black instead of the fog colour.
// - lights: at most 8; colour x intensity; a point light is full up to
//   innerRange and fades linearly to nothing at range; a directional light
//   shines along its world z axis.
// - textures repeat; they are filtered linearly, trilinearly with a mip chain;
//   every pixel format of the engine is taken as it is (GetPreferredFormat
//   answers the texture's own format); the texture flags' bit 0 changes
//   nothing here.
// - SetFramePhase 0 begins a frame, 1 draws what is pending (an open
//   primitive, immediate geometry held back), 2 also presents the frame.
//
// How a frame is drawn: meshes stay on the device (gl_mesh_cache.h), drawn
// one call per material; with the depth test on, a mesh's opaque polygons
// wait in a queue and are drawn sorted by program and maps (the depth test
// makes their order free), its blended ones after them in the order they
// came; anything else drawn (immediate geometry, a camera, projection or fog
// change, a clear, the end of a layer) draws the queue first. Immediate geometry (sprites, lines, points,
// polygons, primitives) is held back while neighbouring calls share their
// state, then streamed in one draw (gl_stream.h); each draw takes the
// smallest shader that does its work (gl_shaders.h), and GL state and
// uniforms are set only where they change.
#pragma once
#include <SDL.h>
#include <SDL_opengl.h>

#include <vector>

#include "drivers/gl/gl_mesh_cache.h"
#include "drivers/gl/gl_shaders.h"
#include "drivers/gl/gl_state.h"
#include "drivers/gl/gl_stream.h"
#include "drivers/gl/gl_textures.h"
#include "engine/render_device.h"

class GlRenderDevice : public RenderDevice {
 public:
  GlRenderDevice();
  ~GlRenderDevice() override;

  void SetDisplayMode(int width, int height) override;
  void Shutdown() override;
  Image* GrabFrameBuffer(int which) override;
  void ReleaseFrameBuffer() override;
  void SetBackgroundColor(const float rgb[3]) override;
  void Clear(int mask) override;
  void SetFramePhase(int phase) override;
  void SetState(int bit, int on) override;
  void SetFog(const FogSettings* fog) override;
  void SetMaterial(const Material* material) override;
  void DrawMesh(const MeshData* mesh) override;
  void SetWorldMatrix(const Matrix4* world) override;
  void SetViewMatrix(const Matrix4* cameraWorld) override;
  void SetPerspective(float scale, float aspect, float nearZ, float farZ) override;
  void SetOrthographic(float left, float top, float right, float bottom, float nearZ, float farZ) override;
  void ProjectPoint(Vec3* out, const Vec3* in) override;
  void ClearLights() override;
  void AddLight(const Light* light) override;
  void DrawLines(const RenderVertex* vertices, int count) override;
  void DrawPolygon(const RenderVertex* vertices, int count) override;
  void BeginPrimitive(int kind) override;
  void AddVertex(const RenderVertex* vertex) override;
  void DrawSprite(const Sprite* sprite) override;

  bool IsOpen() const { return open_; }
  // Brings up SDL's video and says whether this plug-in may draw through the
  // driver SDL chose: the offscreen and dummy drivers, which show nothing,
  // only when SDL_VIDEODRIVER names them. Said on standard output when not.
  bool VideoUsable();
  static constexpr int kMaxLights = kShaderMaxLights;

 private:
  struct MaterialState {
    int shadeMode = 2;
    int transparency = 0;
    int srcBlend = 1;
    int dstBlend = 0;
    int flags = 0;
    float color[3] = {0.5f, 0.5f, 0.6f};
    float opacity = 1.0f;
    float specular[3] = {0, 0, 0};
    int texture = 0;   // texture-store handles, 0 for none
    int texture2 = 0;
    int secondMode = 0;  // 0 none, 1 multiplied, 2 added
    bool operator==(const MaterialState&) const = default;
  };
  enum DrawKind { kScreen, kWorldUnlit, kMeshLit, kMeshUnlit };
  // Immediate geometry held back until a call with other state comes.
  struct Pending {
    bool active = false;
    GLenum mode = GL_TRIANGLES;
    DrawKind kind = kScreen;
    bool depth = false;
    // Screen geometry wholly in front of the near plane: it is drawn over
    // everything and leaves the depth buffer as it was (see Immediate).
    bool front = false;
    Viewport view = {0, 0, 0, 0};
    MaterialState material;
    std::vector<StreamVertex> vertices;
  };
  // The GL state last set, so that a draw sets only what differs; -1 and
  // kUnknown: not known.
  struct GlState {
    int blend = -1;
    GLenum src = 0, dst = 0;
    int depthTest = -1, depthMask = -1, cull = -1;
    GLuint texture[2] = {GlBindings::kUnknown, GlBindings::kUnknown};
    Viewport view = {-1, -1, -1, -1};
  };

  MaterialState Snapshot(const Material* material) const;
  bool CreateFramebuffer(int width, int height);
  void DestroyGl();
  void Present();
  void FlushPrimitive();
  // Draws the held-back immediate geometry.
  void FlushPending();
  // Before the matrices, the projection or the fog change: an open primitive
  // and held-back 3D geometry are drawn with the state they were given under.
  void BeforeTransformChange();
  // Before the camera, the projection or the fog change: the meshes waiting
  // are drawn too.
  void BeforeCameraChange();
  // Everything held back is drawn, in the order it came.
  void FlushAll();
  void ForgetGlState();
  static void TexturesChanging(void* device);
  Matrix4 Projection() const;
  // The near and far distances the depth buffer is made with.
  void DepthRange(float* nearZ, float* farZ) const;
  // A screen vertex's depth as the depth buffer's -1..1 under the current
  // projection.
  float ScreenDepth(float z) const;
  Matrix4 ScreenMatrix() const;
  // Immediate geometry joins what is held back while its state is the same;
  // otherwise what is held back is drawn first.
  void Immediate(GLenum mode, DrawKind kind, const MaterialState& m, const StreamVertex* vertices, size_t count);
  // What a draw needs set: its program, maps and GL state.
  struct DrawSetup {
    uint32_t key = 0;
    GLuint tex0 = 0, tex1 = 0;
    bool fog = false, specular = false, blended = false;
    int depthTest = 0, depthMask = 0, culled = 0;
  };
  // The values a draw is made with (those of the moment it was asked for).
  struct DrawInputs {
    const Matrix4* mvp;
    const Matrix4* worldView;  // for fog; null on the screen
    const Matrix4* world;
    const float* ambient;
    const ShaderLights* lights;
    const Viewport* view;
  };
  // A mesh's polygons of one material waiting for the queue's flush.
  struct QueuedDraw {
    DrawSetup setup;
    MaterialState material;
    DrawKind kind;
    GLuint vao;
    GLenum indexType;
    uint32_t indexSize, firstIndex, indexCount;
    Matrix4 mvp, worldView, world;
    float ambient[3];
    uint32_t lights;  // in queueLights_
    uint32_t order;
  };
  // The program, maps and GL state of a draw (world3d: in 3D, so fogged).
  DrawSetup Classify(const MaterialState& m, DrawKind kind, bool cull, bool depth, bool world3d, int lightCount) const;
  // Sets up everything a draw needs but its vertices; false when it cannot
  // be drawn.
  bool ApplyDrawState(const DrawSetup& setup, const MaterialState& m, DrawKind kind, const DrawInputs& in);
  // Draws the meshes waiting: the opaque ones sorted by state, then the
  // blended ones in their order.
  void FlushQueue();
  void DrawQueued(const QueuedDraw& q);
  static void MeshChanging(void* device);
  // Of the lights set, those that can light some part of the mesh where the
  // world matrix puts it.
  ShaderLights LightsReaching(const MeshBuffers& buffers) const;
  void BindTexture(int unit, GLuint id);
  StreamVertex FromRender(const RenderVertex& v, bool screen, bool lineOffset) const;

  bool open_ = false;
  bool videoInit_ = false;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  int width_ = 0, height_ = 0;
  GLuint fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
  // The end of the frame last presented: the next present waits for it, so
  // the renderer is never more than a frame behind (each frame it holds
  // costs memory).
  GLsync presented_ = nullptr;

  GlTextureManager textures_;
  ShaderCache shaders_;
  MeshCache meshes_;
  StreamBuffer stream_;
  GlBindings bindings_;
  GlState gl_;
  Pending pending_;
  std::vector<QueuedDraw> queueOpaque_, queueBlended_;
  std::vector<ShaderLights> queueLights_;
  std::vector<uint32_t> queueOrder_;
  Viewport queueView_ = {0, 0, 0, 0};
  uint64_t frame_ = 0;

  float background_[3] = {0, 0, 0};
  Matrix4 world_, view_, cameraWorld_;
  bool perspective_ = true;
  float scale_ = 1.0f, aspect_ = 1.0f, near_ = 1.0f, far_ = 1200.0f;
  float left_ = -100, top_ = 100, right_ = 100, bottom_ = -100;
  MaterialState material_;
  ShaderLights lights_;
  int fogEnabled_ = 0;
  float fogColor_[3] = {0.5f, 0.5f, 0.5f};
  float fogStart_ = 0.5f, fogEnd_ = 1.0f;
  int primKind_ = 0;
  bool primOpen_ = false;
  std::vector<RenderVertex> prim_;
  std::vector<StreamVertex> batch_;
  Image* grabbed_ = nullptr;
};
