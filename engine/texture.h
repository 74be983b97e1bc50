// Textures (pictures made fit for the render device) and the lists that
// keep them by name.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/owned_string.h"
#include "media/image.h"

class RenderDevice;

// Flags of a texture.
enum TextureFlags : int {
  kTextureDeviceBit = 1,  // handed on to the device, its meaning is the device's
  kTextureMipmaps = 2,    // build the mip chain
};

// 256 for v >= 256; the largest power of two not above v for 1..255; 0 below 1.
int FloorPowerOfTwo(int v);

// Pixels in a complete mip chain of a 2^levels square: 1, 5, 21, ..., 87381.
int MipChainPixels(int levels);

// A square picture, a power of two on the side (at most 256), optionally with
// its mip chain after level 0 in the same pixel buffer (pixelCount is then the
// total of all levels). The device reads it by layout; x86-64 offsets: the
// Image part to 56 (pixels 40, palette 48), reserved 56, mipLevels 60,
// flags 64, name 72; 80 bytes in all.
class Texture : public Image {
 public:
  // Loads the picture file; format 0 keeps the loaded format. A file that
  // cannot be read ends the program ("VXEN: File \"%s\" not found.").
  Texture(const char* path, int format, int flags);
  // Copies an existing picture.
  Texture(const Image* image, const char* name, int format, int flags);
  ~Texture() override;

  static Texture* TextureFromImage(const Image* image, const char* name, int format, int flags);
  // A new texture with the same pictures, format, name and flags; not uploaded.
  Texture* Copy() const;

  // Fits to the power-of-two square (stretching, never cropping) and builds
  // the mip chain when flags bit 1 is set.
  void Resize(int width, int height) override;
  void BuildMipmaps();
  // Converts to the device's preferred format and uploads.
  bool Upload(RenderDevice* device);

  int reserved = 0;   // the device keeps its texture handle here
  int mipLevels = 0;  // log2 of the side
  int flags = 0;
  OwnedString name;   // the key of TextureList::Find

 private:
  Texture() = default;
  void FinishSetup(int format, int flags);
};

// Finished textures by file, for a program that makes the same ones again
// and again (the race makes its sky, flares, smoke and dial every heist): the
// first texture made from a file with a format and flags is kept, and later
// ones are copies of it. The key holds the data folder and the dither flag
// too, the settings outside the call that the result depends on.
class TextureFileCache {
 public:
  TextureFileCache() = default;
  ~TextureFileCache();
  TextureFileCache(const TextureFileCache&) = delete;
  TextureFileCache& operator=(const TextureFileCache&) = delete;

  // A new texture, the caller's, as new Texture(path, format, flags) makes it.
  Texture* Make(const char* path, int format, int flags);
  void Clear();
  int Count() const { return int(entries_.size()); }

 private:
  struct Entry {
    std::string folder, path;
    int format, flags, dither;
    Texture* texture;
  };
  std::vector<Entry> entries_;
};

struct TextureListNode {
  TextureListNode* next;
  TextureListNode* prev;
  Texture* texture;
};

// Textures by name, newest first. The list does not own its textures.
class TextureList {
 public:
  TextureList() = default;
  ~TextureList();
  TextureList(const TextureList&) = delete;
  TextureList& operator=(const TextureList&) = delete;

  // First texture from the head with exactly this name (case-sensitive).
  Texture* Find(const char* name) const;
  Texture* Load(const char* path, int flags);
  Texture* LoadAsMipmapped(const char* path);
  // The listed texture of the same name if there is one (the argument is then
  // neither listed nor deleted); otherwise the argument, pushed at the head.
  Texture* Add(Texture* texture);
  void UploadAll(RenderDevice* device);
  // New null-terminated array from the head (delete[] by the caller); null when empty.
  Texture** ToArray() const;
  // Frees the nodes only.
  void Clear();

  TextureListNode* head = nullptr;
  TextureListNode* tail = nullptr;
  int count = 0;

 private:
  void PushHead(Texture* texture);
};
