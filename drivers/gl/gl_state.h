// The GL bindings the plug-in's pieces share (vertex array object and array
// buffer), remembered so that a draw binds only what differs from the last.
#pragma once
#include <SDL_opengl.h>

#include "drivers/gl/gl_api.h"

struct GlBindings {
  static constexpr GLuint kUnknown = ~0u;
  GLuint vao = kUnknown;
  GLuint arrayBuffer = kUnknown;

  void BindVao(GLuint v) {
    if (vao != v) {
      gGl.BindVertexArray(v);
      vao = v;
    }
  }
  void BindArrayBuffer(GLuint b) {
    if (arrayBuffer != b) {
      gGl.BindBuffer(GL_ARRAY_BUFFER, b);
      arrayBuffer = b;
    }
  }
  void Forget() { vao = arrayBuffer = kUnknown; }
};
