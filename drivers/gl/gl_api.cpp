/*
 * Looks up the OpenGL functions by name through SDL and keeps their addresses in one shared table,
 * gGl. GlRenderDevice::SetDisplayMode runs Load once its new context is current, and gives the
 * context up again when a name is not found. The drawing code then calls straight through the
 * table's pointers, so none of them may be used before Load has succeeded.
 */
#include "drivers/gl/gl_api.h"

#include <SDL.h>

#include <type_traits>

// The pointers keep their values when a context is destroyed; opening the device again runs Load
// afresh for the new context.
GlApi gGl;

bool GlApi::Load(const char** missing) {
  bool ok = true;
  auto get = [&](auto& fn, const char* name) {
    // The member's own type drives the cast, so another entry point takes one member in GlApi and
    // one get line here.
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_GL_GetProcAddress(name));
    // The lookups go on after a failure, but ok is already false, so *missing keeps the first
    // name; a null missing is allowed.
    if (!fn && ok) {
      ok = false;
      if (missing) *missing = name;
    }
  };
  get(CreateShader, "glCreateShader");
  get(ShaderSource, "glShaderSource");
  get(CompileShader, "glCompileShader");
  get(GetShaderiv, "glGetShaderiv");
  get(GetShaderInfoLog, "glGetShaderInfoLog");
  get(DeleteShader, "glDeleteShader");
  get(CreateProgram, "glCreateProgram");
  get(AttachShader, "glAttachShader");
  get(BindAttribLocation, "glBindAttribLocation");
  get(LinkProgram, "glLinkProgram");
  get(GetProgramiv, "glGetProgramiv");
  get(GetProgramInfoLog, "glGetProgramInfoLog");
  get(DeleteProgram, "glDeleteProgram");
  get(UseProgram, "glUseProgram");
  get(GetUniformLocation, "glGetUniformLocation");
  get(Uniform1i, "glUniform1i");
  get(Uniform1f, "glUniform1f");
  get(Uniform2f, "glUniform2f");
  get(Uniform3f, "glUniform3f");
  get(Uniform4f, "glUniform4f");
  get(Uniform2fv, "glUniform2fv");
  get(Uniform3fv, "glUniform3fv");
  get(Uniform4fv, "glUniform4fv");
  get(UniformMatrix4fv, "glUniformMatrix4fv");
  get(GenBuffers, "glGenBuffers");
  get(BindBuffer, "glBindBuffer");
  get(BufferData, "glBufferData");
  get(BufferSubData, "glBufferSubData");
  get(MapBufferRange, "glMapBufferRange");
  get(UnmapBuffer, "glUnmapBuffer");
  get(GenVertexArrays, "glGenVertexArrays");
  get(BindVertexArray, "glBindVertexArray");
  get(DeleteVertexArrays, "glDeleteVertexArrays");
  get(DeleteBuffers, "glDeleteBuffers");
  get(EnableVertexAttribArray, "glEnableVertexAttribArray");
  get(VertexAttribPointer, "glVertexAttribPointer");
  get(ActiveTexture, "glActiveTexture");
  get(GenFramebuffers, "glGenFramebuffers");
  get(BindFramebuffer, "glBindFramebuffer");
  get(DeleteFramebuffers, "glDeleteFramebuffers");
  get(FramebufferRenderbuffer, "glFramebufferRenderbuffer");
  get(CheckFramebufferStatus, "glCheckFramebufferStatus");
  get(GenRenderbuffers, "glGenRenderbuffers");
  get(BindRenderbuffer, "glBindRenderbuffer");
  get(RenderbufferStorage, "glRenderbufferStorage");
  get(DeleteRenderbuffers, "glDeleteRenderbuffers");
  get(BlitFramebuffer, "glBlitFramebuffer");
  get(FenceSync, "glFenceSync");
  get(ClientWaitSync, "glClientWaitSync");
  get(DeleteSync, "glDeleteSync");
  return ok;
}
