/*
 * Streams vertices into one GL buffer through a write position that only moves forward until the
 * storage is renewed. Create must come first; Append then hands back the index where a draw
 * starts. Renew swaps the storage under the same buffer name, so the attribute setup made once in
 * Create stays valid.
 */
#include "drivers/gl/gl_stream.h"

#include <cstring>

#include "drivers/gl/gl_shaders.h"

namespace {
constexpr size_t kStartVertices = 1 << 15;  // 1.4 MB
constexpr size_t kMaxVertices = 1 << 22;
}  // namespace

bool StreamBuffer::Create(GlBindings* bindings) {
  gGl.GenVertexArrays(1, &vao_);
  gGl.GenBuffers(1, &vbo_);
  if (!vao_ || !vbo_) return false;
  // The vertex array object must be bound before the attributes are set, and Renew must have bound
  // the buffer, as each attribute pointer records the buffer bound at that moment.
  bindings->BindVao(vao_);
  Renew(kStartVertices, bindings);
  const GLsizei stride = sizeof(StreamVertex);
  auto attr = [&](GLuint index, int size, size_t offset) {
    gGl.EnableVertexAttribArray(index);
    gGl.VertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
  };
  attr(kAttrPos, 3, offsetof(StreamVertex, pos));
  attr(kAttrColor, 4, offsetof(StreamVertex, color));
  attr(kAttrUv0, 2, offsetof(StreamVertex, uv0));
  attr(kAttrUv1, 2, offsetof(StreamVertex, uv1));
  return true;
}

void StreamBuffer::Destroy(bool contextAlive, GlBindings* bindings) {
  if (contextAlive) {
    if (vao_) gGl.DeleteVertexArrays(1, &vao_);
    if (vbo_) gGl.DeleteBuffers(1, &vbo_);
  }
  // GL may hand out a deleted name again; a remembered match would then skip a bind that is
  // needed.
  if (bindings->vao == vao_) bindings->vao = GlBindings::kUnknown;
  if (bindings->arrayBuffer == vbo_) bindings->arrayBuffer = GlBindings::kUnknown;
  vao_ = vbo_ = 0;
  capacity_ = used_ = 0;
}

void StreamBuffer::Renew(size_t capacity, GlBindings* bindings) {
  bindings->BindArrayBuffer(vbo_);
  gGl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity * sizeof(StreamVertex)), nullptr, GL_STREAM_DRAW);
  capacity_ = capacity;
  used_ = 0;
}

void StreamBuffer::NewFrame(GlBindings* bindings) {
  if (vbo_ && used_ > 0) Renew(capacity_, bindings);
}

long StreamBuffer::Append(const StreamVertex* vertices, size_t count, GlBindings* bindings) {
  if (!vbo_ || count == 0 || count > kMaxVertices) return -1;
  bindings->BindVao(vao_);
  // With 30000 of 32768 used, 5000 more get fresh storage of the same size and start at 0; 100000
  // would raise the capacity to 131072.
  if (used_ + count > capacity_) {
    size_t capacity = capacity_;
    while (capacity < count) capacity *= 2;
    Renew(capacity, bindings);
  }
  bindings->BindArrayBuffer(vbo_);
  const GLintptr offset = GLintptr(used_ * sizeof(StreamVertex));
  const GLsizeiptr bytes = GLsizeiptr(count * sizeof(StreamVertex));
  // Unsynchronised: this part of the storage has not been drawn from.
  void* p = gGl.MapBufferRange(GL_ARRAY_BUFFER, offset, bytes,
                               GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
  if (p) {
    std::memcpy(p, vertices, size_t(bytes));
    gGl.UnmapBuffer(GL_ARRAY_BUFFER);
  } else {
    gGl.BufferSubData(GL_ARRAY_BUFFER, offset, bytes, vertices);
  }
  long first = long(used_);
  used_ += count;
  return first;
}
