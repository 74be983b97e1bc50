// The drawing interface supplied by the video-driver plug-in ("d3d.vd").
//
// The program and the plug-in are built against this one header, so every
// record passed across (matrices, vertices, textures, materials, meshes,
// lights, fog, sprites) is read by layout on both sides.
#pragma once
#include "engine/math3d.h"

class Image;
class Texture;
struct Material;
struct Sprite;
struct MeshData;
struct Light;
struct FogSettings;

// x, y, width and height of the device's drawing area, in pixels.
struct Viewport {
  int x, y, width, height;
};
static_assert(sizeof(Viewport) == 16, "Viewport layout");

// Render-state bits the game switches.
enum RenderStateBit : int {
  kStateTransform = 2,  // on: 3D transform and lighting; off: screen pixels with a depth
  kStateDepth = 8,      // depth test and write
};

// Primitive kinds of BeginPrimitive.
enum PrimitiveKind : int {
  kPrimPoints = 1,
  kPrimSegments = 2,
  kPrimLineStrip = 3,
  kPrimQuads = 7,
};

// Holder of the textures uploaded to the device.
class TextureManager {
 public:
  virtual ~TextureManager() = default;
  virtual void Reserved1() {}
  // Forgets every uploaded texture (without touching the Texture objects).
  virtual void ReleaseAll() = 0;
  // The pixel-format code the device wants this texture in.
  virtual int GetPreferredFormat(Texture* texture) = 0;
  // Non-zero on success.
  virtual int Upload(Texture* texture) = 0;
  virtual void Release(Texture* texture) = 0;
  // Non-zero while the texture can be drawn with.
  virtual int IsUploaded(Texture* texture) = 0;
};

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;                                   // 0
  virtual void Reserved1() {}                                          // 1
  virtual void SetDisplayMode(int width, int height) = 0;              // 2
  virtual void Shutdown() = 0;                                         // 3
  // 1: the back buffer as a 24-bit picture (blue, green, red; top row first).
  virtual Image* GrabFrameBuffer(int which) = 0;                       // 4
  virtual void ReleaseFrameBuffer() = 0;                               // 5
  virtual void SetBackgroundColor(const float rgb[3]) = 0;             // 6
  virtual void Reserved7() {}                                          // 7
  virtual void Reserved8() {}                                          // 8
  virtual void Reserved9() {}                                          // 9
  // The game always clears with mask 15.
  virtual void Clear(int mask) = 0;                                    // 10
  virtual void Reserved11() {}                                         // 11..17
  virtual void Reserved12() {}
  virtual void Reserved13() {}
  virtual void Reserved14() {}
  virtual void Reserved15() {}
  virtual void Reserved16() {}
  virtual void Reserved17() {}
  // 0 frame start, 1 between layers (and before a grab), 2 end and present.
  virtual void SetFramePhase(int phase) = 0;                           // 18
  virtual void SetState(int bit, int on) = 0;                          // 19
  virtual void SetFog(const FogSettings* fog) = 0;                     // 20
  virtual void SetMaterial(const Material* material) = 0;              // 21
  virtual void Reserved22() {}                                         // 22
  virtual void DrawMesh(const MeshData* mesh) = 0;                     // 23
  virtual void SetWorldMatrix(const Matrix4* world) = 0;               // 24
  // The camera's world matrix; the device inverts it.
  virtual void SetViewMatrix(const Matrix4* cameraWorld) = 0;          // 25
  // scale = 1 / tan(half the vertical viewing angle).
  virtual void SetPerspective(float scale, float aspect, float nearZ, float farZ) = 0;  // 26
  virtual void SetOrthographic(float left, float top, float right, float bottom, float nearZ,
                               float farZ) = 0;                        // 27
  // out = screen x, y in pixels and the view depth (negative behind the eye).
  virtual void ProjectPoint(Vec3* out, const Vec3* in) = 0;            // 28
  virtual void ClearLights() = 0;                                      // 29
  virtual void AddLight(const Light* light) = 0;                       // 30
  virtual void Reserved31() {}                                         // 31
  virtual void DrawLines(const RenderVertex* vertices, int count) = 0;   // 32
  virtual void Reserved33() {}                                         // 33..36
  virtual void Reserved34() {}
  virtual void Reserved35() {}
  virtual void Reserved36() {}
  virtual void DrawPolygon(const RenderVertex* vertices, int count) = 0; // 37
  virtual void BeginPrimitive(int kind) = 0;                           // 38
  // A null vertex ends the primitive.
  virtual void AddVertex(const RenderVertex* vertex) = 0;              // 39
  virtual void Reserved40() {}                                         // 40
  virtual void Reserved41() {}                                         // 41
  virtual void DrawSprite(const Sprite* sprite) = 0;                   // 42

  // Device utilities used all over the engine.
  static Viewport GetViewport(const RenderDevice* device) { return device->viewport; }
  static void ClearAll(RenderDevice* device) { device->Clear(15); }
  static int GetState(const RenderDevice* device, int mask) { return device->renderState & mask; }

  // Fields the program reads and writes directly.
  float ambient[3] = {0, 0, 0};  // written before drawing a scene
  Viewport viewport = {0, 0, 640, 480};
  int renderState = 0;
  TextureManager* textureManager = nullptr;
};

// The plug-in's exports, all extern "C".
extern "C" {
typedef RenderDevice** (*GetIDevicesFn)(int count);
typedef int (*GetIVersionFn)();
typedef const char* (*GetIDriverNameFn)();
typedef int (*GetILogoFn)();
}
