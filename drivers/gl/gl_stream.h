// The buffer that immediate geometry (sprites, lines, points, polygons,
// glows) streams through: one buffer written front to back and started
// afresh each frame, or when full, with new storage, so no draw waits for an
// earlier one to finish reading.
#pragma once
#include <SDL_opengl.h>

#include <cstddef>

#include "drivers/gl/gl_state.h"

// The vertex of immediate geometry, never lit.
struct StreamVertex {
  float pos[3];
  float color[4];
  float uv0[2];
  float uv1[2];
};

class StreamBuffer {
 public:
  bool Create(GlBindings* bindings);
  void Destroy(bool contextAlive, GlBindings* bindings);
  // Copies count vertices in; the index of the first of them in the buffer,
  // or -1 when they cannot be stored. Leaves the stream's vertex array bound.
  long Append(const StreamVertex* vertices, size_t count, GlBindings* bindings);
  // The next frame starts at the front of new storage.
  void NewFrame(GlBindings* bindings);
  GLuint Vao() const { return vao_; }

 private:
  void Renew(size_t capacity, GlBindings* bindings);

  GLuint vao_ = 0, vbo_ = 0;
  size_t capacity_ = 0, used_ = 0;  // in vertices
};
