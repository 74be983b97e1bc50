// The plug-in's shader programs: one small program per combination of what a
// draw needs (where its colour comes from, specular, fog, the two maps, the
// alpha test, how many lights), built from one source with switches the first time that
// combination is drawn, so no draw pays for lighting, fog or maps it does not
// use. Each program remembers the values of its uniforms and sends a value
// only when it differs from what the program already holds.
#pragma once
#include <SDL_opengl.h>

#include <cstdint>
#include <unordered_map>

// What a program does, as bits of its key.
enum ShaderBits : uint32_t {
  kShaderColorMask = 3,      // where the colour comes from:
  kShaderColorVertex = 0,    //   the vertex colour (screen and 3D lines, polygons, sprites)
  kShaderColorUniform = 1,   //   the material (unlit meshes)
  kShaderColorLit = 2,       //   the lights, the ambient and the material (lit meshes)
  kShaderSpecular = 4,       // lit with a specular colour
  kShaderFog = 8,
  kShaderTexture = 16,       // first map
  kShaderSecondMask = 96,    // second map:
  kShaderSecondMultiply = 32,
  kShaderSecondAdd = 64,
  kShaderAlphaTest = 128,
  kShaderLightShift = 8,     // lit: how many lights, 0 to 8
  kShaderLightMask = 15u << 8,
  // Lit flat polygons: every corner carries the polygon's lit point
  // (aLitPos) besides the face normal; smooth ones are lit where they are.
  kShaderLitPoint = 1u << 12,
};

// Vertex attribute slots, the same in every program.
enum ShaderAttribute : GLuint { kAttrPos, kAttrLitPos, kAttrNormal, kAttrColor, kAttrUv0, kAttrUv1 };

enum ShaderUniform {
  kUMvp,        // mat4
  kUWorld,      // mat4
  kUMaterial,   // vec4: colour and opacity
  kUSpecular,   // vec3
  kUAmbient,    // vec3
  kUEye,        // vec3
  kUFogPlane,   // vec4: view depth = dot(plane, (position, 1))
  kUFogRange,   // vec2
  kUFogColor,   // vec3
  kUniformCount
};

constexpr int kShaderMaxLights = 8;

// The lights as the shaders take them.
struct ShaderLights {
  int count = 0;
  float vec[kShaderMaxLights * 4] = {};    // position (w 1) or the direction towards the light (w 0)
  float color[kShaderMaxLights * 3] = {};
  float range[kShaderMaxLights * 2] = {};  // inner, outer
};

class GlProgram {
 public:
  GLuint id = 0;

  void SetMat4(ShaderUniform u, const float* m) { Set(u, m, 16); }
  void SetVec4(ShaderUniform u, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    Set(u, v, 4);
  }
  void SetVec3(ShaderUniform u, const float* v) { Set(u, v, 3); }
  void SetVec2(ShaderUniform u, float x, float y) {
    const float v[2] = {x, y};
    Set(u, v, 2);
  }
  // The lights, sent only when they are not the ones the program has.
  void SetLights(const ShaderLights& lights);

 private:
  friend class ShaderCache;
  void Set(ShaderUniform u, const float* v, int n);

  GLint loc_[kUniformCount] = {};
  GLint lightVec_ = -1, lightColor_ = -1, lightRange_ = -1;
  float value_[kUniformCount][16] = {};
  bool known_[kUniformCount] = {};
  bool lightsKnown_ = false;
  ShaderLights lights_;
};

class ShaderCache {
 public:
  // The program for a key, built on first use; null when it does not build
  // (said once on standard output). The program is in use afterwards.
  GlProgram* Use(uint32_t key);
  // Forgets every program (the context is going, or has gone when
  // contextAlive is false).
  void Clear(bool contextAlive);
  // After something else changed the bound program.
  void ForgetBound() { bound_ = 0; }

 private:
  GlProgram* Build(uint32_t key);

  std::unordered_map<uint32_t, GlProgram> programs_;
  std::unordered_map<uint32_t, bool> failed_;
  GLuint bound_ = 0;
};
