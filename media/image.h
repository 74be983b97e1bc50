// The picture object: width, height, pixel format, one packed pixel buffer
// and, for the palette formats, a 256-colour palette.
#pragma once
#include <cstdint>

#include "media/libobject.h"

enum ImageFormat : int {
  Indexed8 = 8,        // index into the image's own palette
  Gray8 = 9,           // luminance
  Rgb332 = 10,         // R bits 7-5, G bits 4-2, B bits 1-0
  FixedPalette8 = 11,  // index into the fixed palette (the image carries a copy)
  Xrgb1555 = 14,       // bit 15 always 1
  Argb1555 = 15,       // bit 15 alpha (1 opaque)
  Rgb565 = 16,
  Argb4444 = 17,
  Rgb24 = 24,          // bytes B, G, R
  Argb32 = 32,         // bytes B, G, R, A (the word 0xAARRGGBB)
};

// x2 and y2 are exclusive.
struct ImageRect {
  int x1, y1, x2, y2;
};
void NormalizeRect(ImageRect* rect);

class Image : public LibObject {
 public:
  Image();
  Image(int width, int height, int format);
  explicit Image(const char* fileName);
  ~Image() override;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  const char* GetErrorString() override;  // base 300
  virtual void Resize(int newWidth, int newHeight);

  static int BytesPerPixel(int format);

  int Load(const char* name);
  int LoadWithOptions(const char* name, void* options);
  int Save(const char* name);
  int SaveWithOptions(const char* name, void* options);
  void Convert(int format);
  Image* Clone();
  Image* Crop(ImageRect rect);

  // error (from LibObject): 0, 301 invalid parameters, 302 out of memory,
  // 303 the picture was not retrieved.
  int valid = 1;
  int width = 0;
  int height = 0;
  int pixelCount = 0;  // a texture's mip chain may hold more than width x height
  int bytesPerPixel = 0;
  int bytesPerRow = 0;
  int format = 0;
  uint8_t* pixels = nullptr;   // rows top to bottom, owned (malloc'd)
  uint8_t* palette = nullptr;  // 768 bytes R, G, B (owned) for Indexed8 and FixedPalette8
};

// A file codec, chosen by the file name's extension.
class ImageCodec : public ListNode {
 public:
  explicit ImageCodec(const char* extensions) : extensions(extensions) {}
  virtual int Load(Image* image, const char* name, void* options) = 0;
  // A codec that cannot write returns 0.
  virtual int Save(Image* image, const char* name, void* options) = 0;
  const char* extensions;  // ".jpg;.jpeg"
  // The Save of the codecs that only read.
  static int SaveUnsupported(Image*, const char*, void*) { return 0; }
};

// The registry, built on the first load or save: the codecs from the head
// in search order (Sun raster first, JPEG last).
extern NodeList gCodecRegistry;
void RegisterImageCodecs();
// Pushes a codec at the head; one already linked is left alone.
void RegisterImageCodec(ImageCodec* codec);
// 1 when the extension of the name begins with one of the list's extensions
// (ignoring case): ".jpgx" matches ".jpg;.jpeg".
int MatchExtension(const char* name, const char* list);
// The first registered codec whose extensions match the name, or null.
ImageCodec* FindImageCodec(const char* name);
