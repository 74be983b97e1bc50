/*
 * Turns a shader key into a linked program and keeps it for later draws. Use looks the key up and,
 * on a miss, Build puts the switches from Defines in front of both shader bodies, compiles and
 * links them, and looks up the uniform locations. The caller then sets values through the
 * GlProgram it got. Those setters act on whichever program GL has in use, so Use must come first,
 * with no other program bound in between.
 */
#include "drivers/gl/gl_shaders.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "drivers/gl/gl_api.h"

namespace {

// Lighting is per vertex: the ambient plus each light's diffuse share, a
// point light full up to its inner range and fading linearly to nothing at
// its range, and a specular highlight (exponent 16) where the material has a
// specular colour. A flat polygon is lit at its first corner with its face
// normal (aLitPos, aNormal), so all of it gets one colour.
// The varyings are packed four to a slot (both coordinate pairs in one, the
// specular colour with the fog factor in another): the rasteriser sets up
// each slot of every triangle, so fewer slots draw faster.
const char* const kVertexSource = R"(
#define SPECULAR_LIT (LIT && SPECULAR)
#define UVS (TEXTURE || SECOND)
#define EXTRA (SPECULAR_LIT || FOG)
attribute vec3 aPos;
attribute vec4 aColor;
uniform mat4 uMvp;
uniform vec4 uMaterial;
varying vec4 vColor;
#if LIT
#if LIT_POINT
attribute vec3 aLitPos;
#define LIT_AT aLitPos
#else
#define LIT_AT aPos
#endif
attribute vec3 aNormal;
uniform mat4 uWorld;
uniform vec3 uAmbient;
#if LIGHTS > 0
uniform vec4 uLightVec[LIGHTS];
uniform vec3 uLightColor[LIGHTS];
uniform vec2 uLightRange[LIGHTS];
#endif
#endif
#if SPECULAR_LIT
uniform vec3 uSpecular;
uniform vec3 uEye;
#endif
#if FOG
uniform vec4 uFogPlane;
uniform vec2 uFogRange;
#endif
#if EXTRA
varying vec4 vExtra;  // specular colour, fog factor
#endif
#if UVS
attribute vec2 aUv0;
attribute vec2 aUv1;
varying vec4 vUv;  // first pair, second pair
#endif
void main() {
  gl_Position = uMvp * vec4(aPos, 1.0);
#if UVS
#if TEXTURE && SECOND
  vUv = vec4(aUv0, aUv1);
#elif TEXTURE
  vUv = vec4(aUv0, 0.0, 0.0);
#else
  vUv = vec4(0.0, 0.0, aUv1);
#endif
#endif
#if EXTRA
  vExtra = vec4(0.0, 0.0, 0.0, 1.0);
#endif
#if LIT
  vec3 p = (uWorld * vec4(LIT_AT, 1.0)).xyz;
  vec3 n = mat3(uWorld) * aNormal;
  float len = length(n);
  n = len > 0.0 ? n / len : vec3(0.0);
  vec3 diffuse = uAmbient;
#if SPECULAR_LIT
  vec3 toEye = uEye - p;
  toEye = length(toEye) > 0.0 ? normalize(toEye) : vec3(0.0);
  vec3 specularSum = vec3(0.0);
#endif
  // As many lights as the program is built for, unrolled (each light's
  // values are then read from fixed places). A point light's vector is its
  // position (w 1), a directional light's the direction towards it (w 0).
#if LIGHTS > 0
  for (int i = 0; i < LIGHTS; ++i) {
    vec4 lv = uLightVec[i];
    vec3 d = lv.xyz - p * lv.w;
    float dist = length(d);
    vec3 l = dist > 0.0 ? d / dist : vec3(0.0);
    vec2 r = uLightRange[i];
    float att = lv.w < 0.5 || dist <= r.x ? 1.0 : clamp((r.y - dist) / max(r.y - r.x, 1e-6), 0.0, 1.0);
    float nl = max(dot(n, l), 0.0);
    diffuse += uLightColor[i] * (nl * att);
#if SPECULAR_LIT
    vec3 h = l + toEye;
    float hl = length(h);
    h = hl > 0.0 ? h / hl : vec3(0.0);
    float s = nl > 0.0 ? max(dot(n, h), 0.0) : 0.0;
    s *= s;
    s *= s;
    s *= s;
    s *= s;
    specularSum += uLightColor[i] * (s * att);
#endif
  }
#endif
  vColor = vec4(clamp(uMaterial.rgb * diffuse, 0.0, 1.0), uMaterial.a);
#if SPECULAR_LIT
  vExtra.rgb = clamp(uSpecular * specularSum, 0.0, 1.0);
#endif
#elif UNIFORM_COLOR
  vColor = uMaterial;
#else
  vColor = vec4(aColor.rgb, aColor.a * uMaterial.a);
#endif
#if FOG
  float z = dot(uFogPlane, vec4(aPos, 1.0));
  vExtra.a = clamp((uFogRange.y - z) / max(uFogRange.y - uFogRange.x, 1e-6), 0.0, 1.0);
#endif
}
)";

// The order of the steps matters: the maps scale the lit colour first, the highlight is added
// after them so that a dark texel does not dim it, and fog covers the result (factor 1 leaves the
// colour alone, 0 gives pure fog colour). The second map touches only rgb, so opacity comes from
// vColor and the first map. The alpha test drops what would round to 0 in eight bits.
const char* const kFragmentSource = R"(
#define SPECULAR_LIT (LIT && SPECULAR)
#define UVS (TEXTURE || SECOND)
#define EXTRA (SPECULAR_LIT || FOG)
uniform sampler2D uTex0;
uniform sampler2D uTex1;
varying vec4 vColor;
#if EXTRA
varying vec4 vExtra;
#endif
#if UVS
varying vec4 vUv;
#endif
#if FOG
uniform vec3 uFogColor;
#endif
void main() {
  vec4 c = vColor;
#if TEXTURE
  c *= texture2D(uTex0, vUv.xy);
#endif
#if SECOND == 1
  c.rgb *= texture2D(uTex1, vUv.zw).rgb;
#elif SECOND == 2
  c.rgb += texture2D(uTex1, vUv.zw).rgb;
#endif
#if SPECULAR_LIT
  c.rgb += vExtra.rgb;
#endif
#if FOG
  c.rgb = mix(uFogColor, c.rgb, vExtra.a);
#endif
#if ALPHA_TEST
  if (c.a < 0.5 / 255.0) discard;
#endif
  gl_FragColor = clamp(c, 0.0, 1.0);
}
)";

// Writes the key as preprocessor switches. For example 0x312 (lit 2, first map 16, three lights 3
// << 8) gives LIT 1, TEXTURE 1 and LIGHTS 3, with the other switches 0. The version line has to
// stay first, since GLSL accepts only comments and white space before it.
std::string Defines(uint32_t key) {
  uint32_t color = key & kShaderColorMask;
  uint32_t second = (key & kShaderSecondMask) == kShaderSecondMultiply ? 1 : (key & kShaderSecondMask) ? 2 : 0;
  char text[320];
  std::snprintf(text, sizeof text,
                "#version 120\n#define LIT_POINT %d\n#define LIT %d\n#define UNIFORM_COLOR %d\n#define SPECULAR %d\n#define FOG %d\n"
                "#define TEXTURE %d\n#define SECOND %u\n#define ALPHA_TEST %d\n#define LIGHTS %u\n",
                (key & kShaderLitPoint) != 0,
                color == kShaderColorLit, color == kShaderColorUniform, (key & kShaderSpecular) != 0,
                (key & kShaderFog) != 0, (key & kShaderTexture) != 0, second, (key & kShaderAlphaTest) != 0,
                (key & kShaderLightMask) >> kShaderLightShift);
  return text;
}

// GL joins the two strings into one source, so the switches apply to the whole body. Returns 0
// after printing the log when compiling fails; otherwise the caller owns the shader.
GLuint Compile(GLenum type, const std::string& defines, const char* body) {
  GLuint s = gGl.CreateShader(type);
  const char* parts[2] = {defines.c_str(), body};
  gGl.ShaderSource(s, 2, parts, nullptr);
  gGl.CompileShader(s);
  GLint ok = 0;
  gGl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {0};
    gGl.GetShaderInfoLog(s, sizeof log - 1, nullptr, log);
    std::printf("d3d.vd: shader not compiled: %s\n", log);
    std::fflush(stdout);
    gGl.DeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

// Compares bytes, not numbers, so 0.0 and -0.0 count as different and are merely sent once more.
// The remembered value is right only if this program is the one in use when the call is made.
void GlProgram::Set(ShaderUniform u, const float* v, int n) {
  GLint loc = loc_[u];
  // GL gives -1 for a uniform the program does not have, so callers may set fog or light values
  // without checking the key.
  if (loc < 0) return;
  size_t bytes = sizeof(float) * size_t(n);
  if (known_[u] && std::memcmp(value_[u], v, bytes) == 0) return;
  std::memcpy(value_[u], v, bytes);
  known_[u] = true;
  switch (n) {
    case 16:
      gGl.UniformMatrix4fv(loc, 1, GL_FALSE, v);
      break;
    case 4:
      gGl.Uniform4fv(loc, 1, v);
      break;
    case 3:
      gGl.Uniform3fv(loc, 1, v);
      break;
    case 2:
      gGl.Uniform2fv(loc, 1, v);
      break;
    default:
      break;
  }
}

void GlProgram::SetLights(const ShaderLights& lights) {
  // No light array in this program: it is unlit or built for zero lights.
  if (lightVec_ < 0) return;
  int n = lights.count;
  // Only the first n entries are compared, as whatever lies behind them is not sent. With two
  // lights that is 8 floats of vec, 6 of color and 4 of range. A changed count sends all the
  // arrays again.
  if (lightsKnown_ && lights_.count == n && std::memcmp(lights_.vec, lights.vec, sizeof(float) * 4 * size_t(n)) == 0 &&
      std::memcmp(lights_.color, lights.color, sizeof(float) * 3 * size_t(n)) == 0 &&
      std::memcmp(lights_.range, lights.range, sizeof(float) * 2 * size_t(n)) == 0)
    return;
  lights_ = lights;
  lightsKnown_ = true;
  if (n > 0) {
    if (lightVec_ >= 0) gGl.Uniform4fv(lightVec_, n, lights.vec);
    if (lightColor_ >= 0) gGl.Uniform3fv(lightColor_, n, lights.color);
    if (lightRange_ >= 0) gGl.Uniform2fv(lightRange_, n, lights.range);
  }
}

// Adds to programs_ only after a successful link, so a failure leaves no half-made entry behind.
GlProgram* ShaderCache::Build(uint32_t key) {
  std::string defines = Defines(key);
  GLuint vs = Compile(GL_VERTEX_SHADER, defines, kVertexSource);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, defines, kFragmentSource);
  // Both stages are compiled before this test, so errors in either one are printed; the stage that
  // did compile is deleted here.
  if (!vs || !fs) {
    if (vs) gGl.DeleteShader(vs);
    if (fs) gGl.DeleteShader(fs);
    return nullptr;
  }
  GLuint id = gGl.CreateProgram();
  gGl.AttachShader(id, vs);
  gGl.AttachShader(id, fs);
  // Attribute slots take effect at the next link, so they must be bound before LinkProgram. With
  // the same slots everywhere, one vertex array object serves different programs. Names that a
  // variant does not declare do no harm.
  gGl.BindAttribLocation(id, kAttrPos, "aPos");
  gGl.BindAttribLocation(id, kAttrLitPos, "aLitPos");
  gGl.BindAttribLocation(id, kAttrNormal, "aNormal");
  gGl.BindAttribLocation(id, kAttrColor, "aColor");
  gGl.BindAttribLocation(id, kAttrUv0, "aUv0");
  gGl.BindAttribLocation(id, kAttrUv1, "aUv1");
  gGl.LinkProgram(id);
  // While attached, the shaders are only marked for deletion; GL frees them together with the
  // program.
  gGl.DeleteShader(vs);
  gGl.DeleteShader(fs);
  GLint linked = 0;
  gGl.GetProgramiv(id, GL_LINK_STATUS, &linked);
  if (!linked) {
    char log[1024] = {0};
    gGl.GetProgramInfoLog(id, sizeof log - 1, nullptr, log);
    std::printf("d3d.vd: shaders not linked: %s\n", log);
    std::fflush(stdout);
    gGl.DeleteProgram(id);
    return nullptr;
  }
  // Elements of an unordered_map stay where they are when it grows, so the pointer returned below
  // holds until Clear.
  GlProgram& p = programs_[key];
  p.id = id;
  // Must follow the order of ShaderUniform, because Set uses the enum value as the index into
  // loc_.
  static const char* const kNames[kUniformCount] = {"uMvp",      "uWorld",    "uMaterial", "uSpecular",
                                                    "uAmbient",  "uEye",      "uFogPlane", "uFogRange",
                                                    "uFogColor"};
  for (int i = 0; i < kUniformCount; ++i) p.loc_[i] = gGl.GetUniformLocation(id, kNames[i]);
  p.lightVec_ = gGl.GetUniformLocation(id, "uLightVec");
  p.lightColor_ = gGl.GetUniformLocation(id, "uLightColor");
  p.lightRange_ = gGl.GetUniformLocation(id, "uLightRange");
  // Uniform1i works on the program in use, hence the bind before the samplers are set. Noting it
  // in bound_ spares Use a second bind. The samplers keep units 0 and 1 for the life of the
  // program.
  gGl.UseProgram(id);
  bound_ = id;
  GLint tex0 = gGl.GetUniformLocation(id, "uTex0"), tex1 = gGl.GetUniformLocation(id, "uTex1");
  if (tex0 >= 0) gGl.Uniform1i(tex0, 0);
  if (tex1 >= 0) gGl.Uniform1i(tex1, 1);
  return &p;
}

GlProgram* ShaderCache::Use(uint32_t key) {
  auto it = programs_.find(key);
  GlProgram* p = nullptr;
  if (it != programs_.end()) {
    p = &it->second;
  } else {
    // A failed key is not compiled again at every draw, which would be slow and would repeat the
    // message.
    if (failed_.count(key)) return nullptr;
    p = Build(key);
    if (!p) {
      failed_[key] = true;
      return nullptr;
    }
  }
  // A linked program's id is not 0, so after ForgetBound or Clear the next Use binds again.
  if (bound_ != p->id) {
    gGl.UseProgram(p->id);
    bound_ = p->id;
  }
  return p;
}

// Invalidates every GlProgram pointer handed out. Without a context the names are simply dropped,
// since no GL call may be made. Forgetting the failed keys lets them be tried again.
void ShaderCache::Clear(bool contextAlive) {
  if (contextAlive)
    for (auto& [key, p] : programs_) gGl.DeleteProgram(p.id);
  programs_.clear();
  failed_.clear();
  bound_ = 0;
}
