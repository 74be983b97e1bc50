/*
 * Converts engine textures to RGBA and keeps them as GL textures in a table of slots. Upload
 * expands the pixels, picks or reuses a slot and stores a handle in the texture's reserved field;
 * Resolve turns such a handle back into a GL name. A slot's generation changes whenever it is
 * freed, so handles given out before stop matching. Both the handle and the slot's owner must
 * agree before a texture counts as uploaded.
 */
#include "drivers/gl/gl_textures.h"

#include <cstring>

#include "engine/texture.h"

namespace {

// A handle holds the slot index plus one in its low 16 bits and the generation above them. These
// limits keep the index within its field and the handle positive, as SlotIndex refuses zero and
// below.
constexpr int kMaxSlots = 0xFFFF;
constexpr int kMaxGeneration = 0x7FFF;
constexpr int kMaxSide = 4096;

// 0 marks a format that cannot be converted; callers use it as the test for support.
int BytesPerPixelOf(int format) {
  switch (format) {
    case Indexed8:
    case Gray8:
    case Rgb332:
    case FixedPalette8:
      return 1;
    case Xrgb1555:
    case Argb1555:
    case Rgb565:
    case Argb4444:
      return 2;
    case Rgb24:
      return 3;
    case Argb32:
      return 4;
    default:
      return 0;
  }
}

// Copying the top bits into the low ones makes full scale reach 255: 31 gives 248 | 7 = 255, and
// 16 gives 128 | 4 = 132. The 3-bit version rounds instead, so 3 gives 768 / 7 = 109.
inline uint8_t Expand5(unsigned v) { return uint8_t((v << 3) | (v >> 2)); }
inline uint8_t Expand6(unsigned v) { return uint8_t((v << 2) | (v >> 4)); }
inline uint8_t Expand4(unsigned v) { return uint8_t(v * 17); }
inline uint8_t Expand3(unsigned v) { return uint8_t((v * 255 + 3) / 7); }
inline uint8_t Expand2(unsigned v) { return uint8_t(v * 85); }

// One pixel of the given format as R, G, B, A.
void ToRgba(int format, const uint8_t* src, const uint8_t* palette, uint8_t* out) {
  switch (format) {
    case Indexed8:
    case FixedPalette8: {
      const uint8_t* e = palette + 3 * src[0];
      out[0] = e[0];
      out[1] = e[1];
      out[2] = e[2];
      out[3] = 255;
      return;
    }
    case Gray8:
      out[0] = out[1] = out[2] = src[0];
      out[3] = 255;
      return;
    case Rgb332:
      out[0] = Expand3((src[0] >> 5) & 7);
      out[1] = Expand3((src[0] >> 2) & 7);
      out[2] = Expand2(src[0] & 3);
      out[3] = 255;
      return;
    case Xrgb1555:
    case Argb1555: {
      // Put together from bytes, low byte first, so neither the host's byte order nor the
      // alignment of src matters. 0x7C00 is full red: opaque as Xrgb1555, transparent as Argb1555
      // because the top bit is clear.
      unsigned v = unsigned(src[0]) | (unsigned(src[1]) << 8);
      out[0] = Expand5((v >> 10) & 31);
      out[1] = Expand5((v >> 5) & 31);
      out[2] = Expand5(v & 31);
      out[3] = (format == Xrgb1555 || (v & 0x8000)) ? 255 : 0;
      return;
    }
    case Rgb565: {
      unsigned v = unsigned(src[0]) | (unsigned(src[1]) << 8);
      out[0] = Expand5((v >> 11) & 31);
      out[1] = Expand6((v >> 5) & 63);
      out[2] = Expand5(v & 31);
      out[3] = 255;
      return;
    }
    case Argb4444: {
      unsigned v = unsigned(src[0]) | (unsigned(src[1]) << 8);
      out[0] = Expand4((v >> 8) & 15);
      out[1] = Expand4((v >> 4) & 15);
      out[2] = Expand4(v & 15);
      out[3] = Expand4((v >> 12) & 15);
      return;
    }
    case Rgb24:
      // The bytes lie in memory as blue, green, red, so the ends are swapped.
      out[0] = src[2];
      out[1] = src[1];
      out[2] = src[0];
      out[3] = 255;
      return;
    case Argb32:
      out[0] = src[2];
      out[1] = src[1];
      out[2] = src[0];
      out[3] = src[3];
      return;
    default:
      out[0] = out[1] = out[2] = out[3] = 0;
  }
}

}  // namespace

// On failure neither out nor levels is touched.
bool GlTextureManager::ExpandToRgba(const Texture* t, std::vector<uint8_t>* out, int* levels) {
  if (!t || !t->pixels || t->width <= 0 || t->height <= 0 || t->width > kMaxSide || t->height > kMaxSide)
    return false;
  int bpp = BytesPerPixelOf(t->format);
  // The conversion steps through the source by bpp, so a texture that states another pixel size is
  // refused rather than misread.
  if (bpp == 0 || t->bytesPerPixel != bpp) return false;
  if ((t->format == Indexed8 || t->format == FixedPalette8) && !t->palette) return false;
  long long available = t->pixelCount;
  long long level0 = (long long)t->width * t->height;
  if (available < level0) return false;

  // Level 0, then, for a mip chain, every smaller level that the buffer holds.
  int count = 1;
  long long total = level0;
  // mipLevels counts the levels below level 0. An 8x2 texture with mipLevels 3 and 22 pixels takes
  // 16, then 4 (4x1), then 2 (2x1); the 1x1 level would make 23, so the loop stops with three
  // levels.
  if ((t->flags & kTextureMipmaps) && t->mipLevels > 0) {
    int w = t->width, h = t->height;
    while ((w > 1 || h > 1) && count <= t->mipLevels) {
      w = w > 1 ? w / 2 : 1;
      h = h > 1 ? h / 2 : 1;
      if (total + (long long)w * h > available) break;
      total += (long long)w * h;
      ++count;
    }
  }
  out->resize(size_t(total) * 4);
  uint8_t* dst = out->data();
  const uint8_t* src = t->pixels;
  // The levels follow one another without gaps, so they are converted as one run of pixels.
  for (long long i = 0; i < total; ++i, src += bpp, dst += 4) ToRgba(t->format, src, t->palette, dst);
  *levels = count;
  return true;
}

// Handle 0x00030005 means slot 4, generation 3. Returns -1 unless that slot is in use with the
// same generation.
int GlTextureManager::SlotIndex(int handle) const {
  if (handle <= 0) return -1;
  int index = (handle & 0xFFFF) - 1;
  int generation = handle >> 16;
  if (index < 0 || index >= int(slots_.size())) return -1;
  const Slot& s = slots_[size_t(index)];
  if (!s.used || s.generation != generation) return -1;
  return index;
}

GLuint GlTextureManager::Resolve(int handle) const {
  int index = SlotIndex(handle);
  return index < 0 ? 0 : slots_[size_t(index)].id;
}

int GlTextureManager::HandleOf(const Texture* texture) const {
  if (!texture) return 0;
  int index = SlotIndex(texture->reserved);
  // The owner check catches a copied Texture, which carries the same reserved value without owning
  // the slot.
  if (index < 0 || slots_[size_t(index)].owner != texture) return 0;
  return texture->reserved;
}

int GlTextureManager::LiveCount() const {
  int n = 0;
  for (const Slot& s : slots_) n += s.used ? 1 : 0;
  return n;
}

void GlTextureManager::FreeSlot(int index) {
  Slot& s = slots_[size_t(index)];
  if (s.id) BeforeChange();
  if (s.id && contextAlive_) glDeleteTextures(1, &s.id);
  s.id = 0;
  s.owner = nullptr;
  s.used = false;
  // Runs from 1 to the maximum and back to 1. The slot stays in the table so that its generation
  // survives until it is used again.
  s.generation = s.generation >= kMaxGeneration ? 1 : s.generation + 1;
  freeSlots_.push_back(index);
}

void GlTextureManager::ReleaseAll() {
  // Only the slots are touched: the Texture objects may be long gone.
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].used) FreeSlot(int(i));
}

int GlTextureManager::GetPreferredFormat(Texture* texture) {
  // Every format the engine makes is taken as it is.
  if (texture && BytesPerPixelOf(texture->format) != 0) return texture->format;
  return Argb32;
}

int GlTextureManager::Upload(Texture* texture) {
  if (!texture || !contextAlive_) return 0;
  std::vector<uint8_t> rgba;
  int levels = 0;
  // Expanding comes first, so a texture that cannot be converted keeps its earlier upload and
  // handle.
  if (!ExpandToRgba(texture, &rgba, &levels)) return 0;
  BeforeChange();

  // A texture uploaded again keeps its slot, and its handle stays the same.
  int index = HandleOf(texture) ? SlotIndex(texture->reserved) : -1;
  if (index < 0) {
    if (!freeSlots_.empty()) {
      index = freeSlots_.back();
      freeSlots_.pop_back();
    } else {
      if (int(slots_.size()) >= kMaxSlots) return 0;
      slots_.emplace_back();
      index = int(slots_.size()) - 1;
    }
    Slot& s = slots_[size_t(index)];
    glGenTextures(1, &s.id);
    s.used = true;
    s.owner = texture;
  }
  Slot& s = slots_[size_t(index)];
  // Clears errors left by earlier calls, so that the check at the end sees only this upload's. The
  // bound keeps the loop from running on if GL goes on reporting errors.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  glBindTexture(GL_TEXTURE_2D, s.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const uint8_t* p = rgba.data();
  int w = texture->width, h = texture->height;
  for (int level = 0; level < levels; ++level) {
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, p);
    p += size_t(w) * size_t(h) * 4;
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  // A chain may end before 1x1; without this limit GL would treat the texture as incomplete under
  // a mipmap filter.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, levels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D, 0);
  // Gives the slot back and clears the handle, so a failed repeat upload also loses the earlier
  // image.
  if (glGetError() != GL_NO_ERROR) {
    FreeSlot(index);
    texture->reserved = 0;
    return 0;
  }
  texture->reserved = MakeHandle(index, s.generation);
  return 1;
}

void GlTextureManager::Release(Texture* texture) {
  // Does nothing for null, for a texture never uploaded or for one whose slot ReleaseAll has
  // already freed.
  if (!HandleOf(texture)) return;
  FreeSlot(SlotIndex(texture->reserved));
  texture->reserved = 0;
}

int GlTextureManager::IsUploaded(Texture* texture) { return HandleOf(texture) ? 1 : 0; }
