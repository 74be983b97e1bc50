// The texture store of the OpenGL device.
//
// Every uploaded texture owns one slot; the handle kept in the Texture's
// reserved word is the slot number plus the slot's generation, which grows
// whenever the slot is freed. A handle therefore names an upload, not an
// address: releasing everything never reads a Texture (it may be gone), and a
// new Texture that happens to live where a freed one lived is not taken for
// uploaded.
#pragma once
#include <SDL_opengl.h>

#include <cstdint>
#include <vector>

#include "engine/render_device.h"

class Texture;

class GlTextureManager : public TextureManager {
 public:
  GlTextureManager() = default;
  ~GlTextureManager() override = default;

  void ReleaseAll() override;
  int GetPreferredFormat(Texture* texture) override;
  int Upload(Texture* texture) override;
  void Release(Texture* texture) override;
  int IsUploaded(Texture* texture) override;

  // The GL texture of a handle, or 0 when the handle names no live upload.
  GLuint Resolve(int handle) const;
  // The handle of a texture when it is uploaded, else 0.
  int HandleOf(const Texture* texture) const;
  // The texture store may only touch GL while the device has a context.
  void SetContextAlive(bool alive) { contextAlive_ = alive; }
  // Called before the store makes, fills or deletes a GL texture (while the
  // context lives): the device draws what it holds back with the textures as
  // they were, and forgets which textures it had bound.
  void SetChangeHook(void (*hook)(void*), void* context) {
    hook_ = hook;
    hookContext_ = context;
  }
  int LiveCount() const;

  // The pixels of one texture as rows of R, G, B, A bytes, level after level
  // (exposed for the tests of the conversions). Returns false for a format,
  // size or buffer the store cannot take; *levels is the number of levels.
  static bool ExpandToRgba(const Texture* texture, std::vector<uint8_t>* out, int* levels);

 private:
  struct Slot {
    GLuint id = 0;
    int generation = 1;
    const Texture* owner = nullptr;
    bool used = false;
  };
  static int MakeHandle(int index, int generation) { return (generation << 16) | (index + 1); }
  int SlotIndex(int handle) const;
  void FreeSlot(int index);
  void BeforeChange() {
    if (hook_ && contextAlive_) hook_(hookContext_);
  }

  std::vector<Slot> slots_;
  std::vector<int> freeSlots_;
  bool contextAlive_ = false;
  void (*hook_)(void*) = nullptr;
  void* hookContext_ = nullptr;
};
