#include "media/image.h"

#include <cstdlib>
#include <cstring>

namespace {
const char* const kImageErrors[] = {"Ok", "Invalid Parameters", "Out of memory", "Could not retrieve image"};
}

void NormalizeRect(ImageRect* r) {
  if (r->x1 > r->x2) {
    int t = r->x1;
    r->x1 = r->x2;
    r->x2 = t;
  }
  if (r->y1 > r->y2) {
    int t = r->y1;
    r->y1 = r->y2;
    r->y2 = t;
  }
}

int Image::BytesPerPixel(int f) {
  switch (f) {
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

Image::Image() = default;

Image::Image(int w, int h, int f) {
  width = w;
  height = h;
  format = f;
  bytesPerPixel = BytesPerPixel(f);
  pixelCount = w * h;
  bytesPerRow = w * bytesPerPixel;
  size_t bytes = size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0) * size_t(bytesPerPixel);
  pixels = static_cast<uint8_t*>(std::malloc(bytes ? bytes : 1));
  if (f == Indexed8 || f == FixedPalette8) palette = static_cast<uint8_t*>(std::malloc(768));
  if (!pixels || ((f == Indexed8 || f == FixedPalette8) && !palette)) {
    error = 302;
    valid = 0;
  }
}

Image::Image(const char* fileName) {
  valid = 0;
  Load(fileName);
}

Image::~Image() {
  std::free(pixels);
  std::free(palette);
}

const char* Image::GetErrorString() { return LookupErrorText(error, 300, kImageErrors, 4); }

// The codecs, conversions and resizing are still to come.
void Image::Resize(int, int) {}
int Image::Load(const char* name) { return LoadWithOptions(name, nullptr); }
int Image::LoadWithOptions(const char* name, void*) {
  if (!name) {
    error = 301;
    valid = 0;
    return 0;
  }
  valid = 0;
  error = 303;
  return 0;
}
int Image::Save(const char* name) { return SaveWithOptions(name, nullptr); }
int Image::SaveWithOptions(const char*, void*) { return 0; }
void Image::Convert(int) {}
Image* Image::Clone() { return nullptr; }
Image* Image::Crop(ImageRect) { return nullptr; }

void RegisterImageCodecs() {}
void RegisterImageCodec(ImageCodec*) {}
int MatchExtension(const char*, const char*) { return 0; }
