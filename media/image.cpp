/*
 * Holds pictures and takes them between files, pixel formats and copies. Load and Save pick a
 * codec by file name; Convert hands the two palette targets to helpers and takes the other formats
 * through 32-bit pixels, save for a direct 24-bit to 565 loop. Failures are recorded in error, and
 * once it is set or valid is 0, Save, Convert and Clone return without acting. The buffers belong
 * to the picture and are released with free, so a replacement must come from malloc or calloc.
 */
#include "media/image.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "media/codec_support.h"
#include "media/helper_window.h"
#include "media/pixel_convert.h"
#include "media/quantise.h"

namespace {
// Ordered by error code from base 300, so 302 is entry 2; the count passed in GetErrorString must
// follow the length of this table.
const char* const kImageErrors[] = {"Ok", "Invalid Parameters", "Out of memory", "Could not retrieve image"};

bool HasPalette(int f) { return f == Indexed8 || f == FixedPalette8; }
}  // namespace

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

// An unknown format gives 0, which Convert and Resize use as their test for a format they can
// handle.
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
  if (w < 0 || h < 0) {
    width = height = 0;
    error = 301;
    valid = 0;
    return;
  }
  // Pictures over the size limit count as an allocation failure; a zero side
  // gives an empty buffer.
  size_t bytes = w && h && bytesPerPixel ? CheckedImageBytes(w, h, bytesPerPixel) : 0;
  // The 64-bit product also keeps pixelCount within an int for an unknown format, where no byte
  // size is worked out.
  if ((w && h && bytesPerPixel && !bytes) || int64_t(w) * h > 0x7FFFFFFF) {
    width = height = 0;
    error = 302;
    valid = 0;
    return;
  }
  pixelCount = w * h;
  bytesPerRow = w * bytesPerPixel;
  // At least one byte is asked for, so that a null pointer can only mean failure, even for an
  // empty picture.
  pixels = static_cast<uint8_t*>(std::calloc(bytes ? bytes : 1, 1));
  if (HasPalette(f)) palette = static_cast<uint8_t*>(std::calloc(768, 1));
  if (!pixels || (HasPalette(f) && !palette)) {
    error = 302;
    valid = 0;
  }
}

// A constructor returns nothing, so the caller has to look at valid or error afterwards.
Image::Image(const char* fileName) {
  valid = 0;
  Load(fileName);
}

Image::~Image() {
  std::free(pixels);
  std::free(palette);
}

const char* Image::GetErrorString() { return LookupErrorText(error, 300, kImageErrors, 4); }

int Image::Load(const char* name) { return LoadWithOptions(name, nullptr); }

int Image::LoadWithOptions(const char* name, void* options) {
  if (!name) {
    error = 301;
    valid = 0;
    return 0;
  }
  RegisterImageCodecs();
  ImageCodec* codec = FindImageCodec(name);
  if (!codec) {
    valid = 0;
    error = 303;
    return 0;
  }
  valid = codec->Load(this, name, options) ? 1 : 0;
  if (!valid) error = 303;
  // Overwrites any earlier stride, so the rest of the class takes the rows a codec delivers as
  // packed.
  bytesPerRow = bytesPerPixel * width;
  return valid;
}

int Image::Save(const char* name) { return SaveWithOptions(name, nullptr); }

int Image::SaveWithOptions(const char* name, void* options) {
  if (!valid || error) return 0;
  if (!name) {
    error = 301;
    return 0;
  }
  RegisterImageCodecs();
  ImageCodec* codec = FindImageCodec(name);
  if (!codec) return 0;
  // Codecs are handed packed rows. For a 3-pixel Rgb24 picture with a stride of 12, packed is 9,
  // and row 1 moves from offset 12 to offset 9 in the temporary.
  const int packed = width * bytesPerPixel;
  if (bytesPerRow == packed || !pixels || height <= 0) return codec->Save(this, name, options);
  // Rows with a stride of their own are packed into a temporary picture.
  Image temp(width, height, format);
  if (temp.error) return 0;
  for (int y = 0; y < height; ++y)
    std::memcpy(temp.pixels + size_t(y) * packed, pixels + size_t(y) * size_t(bytesPerRow), size_t(packed));
  if (palette) {
    if (!temp.palette) temp.palette = static_cast<uint8_t*>(std::malloc(768));
    if (!temp.palette) return 0;
    std::memcpy(temp.palette, palette, 768);
  }
  return codec->Save(&temp, name, options);
}

// Replaces the buffer only once the new one is complete; on the two paths below that build it
// here, running out of memory sets error and leaves pixels, palette and format as they were.
void Image::Convert(int target) {
  if (!valid || error || format == target) return;
  const int targetBytes = BytesPerPixel(target);
  if (!targetBytes || !BytesPerPixel(format) || (!pixels && pixelCount > 0)) {
    error = 301;
    return;
  }
  if (target == Indexed8) {
    QuantizeNeuQuant(this);
    return;
  }
  if (target == FixedPalette8) {
    MapToFixedPalette(this, GetFixedPalette(), GetDitherFlag());
    return;
  }
  // Counts by pixelCount, not width x height, so that all levels of a mip chain are converted.
  const size_t count = pixelCount > 0 ? size_t(pixelCount) : 0;
  const bool dither = target == Argb4444 && GetDitherFlag() != 0;
  // From one packed format to another without dithering each pixel stands
  // alone: the 32-bit middle step goes through a small buffer a run of
  // pixels at a time instead of a whole copy of the picture.
  if (format != Argb32 && target != Argb32 && !dither) {
    uint8_t* out = static_cast<uint8_t*>(std::malloc(count ? count * size_t(targetBytes) : 1));
    if (!out) {
      error = 302;
      return;
    }
    const size_t sourceBytes = size_t(BytesPerPixel(format));
    constexpr size_t kRun = 1024;
    uint8_t argb[kRun * 4];
    // The textures' usual step, 24 bits to 565, in one go: the same top bits
    // of the same three bytes.
    const bool rgb24To565 = format == Rgb24 && target == Rgb565;
    for (size_t i = 0; rgb24To565 && i < count; ++i) {
      const uint8_t* p = pixels + 3 * i;
      // Red, green and blue keep their top 5, 6 and 5 bits. Bytes B, G, R of 0x10, 0x80, 0xFF give
      // 0xFC02, stored low byte first.
      const unsigned v = unsigned(p[2] >> 3) << 11 | unsigned(p[1] >> 2) << 5 | unsigned(p[0] >> 3);
      out[2 * i] = uint8_t(v);
      out[2 * i + 1] = uint8_t(v >> 8);
    }
    // Only one of the two loops runs, depending on rgb24To565. The last run may be short: 2500
    // pixels go as 1024, 1024 and 452.
    for (size_t done = 0; !rgb24To565 && done < count; done += kRun) {
      const size_t n = count - done < kRun ? count - done : kRun;
      ExpandToArgb32(pixels + done * sourceBytes, format, palette, n, argb);
      ReduceFromArgb32(argb, n, width, target, false, out + done * size_t(targetBytes));
    }
    std::free(pixels);
    std::free(palette);
    palette = nullptr;
    pixels = out;
    format = target;
    bytesPerPixel = targetBytes;
    bytesPerRow = width * targetBytes;
    return;
  }
  // argb is the picture's own buffer when the source is already 32-bit, and a temporary otherwise.
  // The argb != pixels tests below keep the picture's buffer from being freed early or twice.
  uint8_t* argb = pixels;
  if (format != Argb32) {
    argb = static_cast<uint8_t*>(std::malloc(count ? count * 4 : 1));
    if (!argb) {
      error = 302;
      return;
    }
    ExpandToArgb32(pixels, format, palette, count, argb);
  }
  // For a 32-bit target the expanded temporary itself becomes the new pixel buffer.
  uint8_t* out = argb;
  if (target != Argb32) {
    out = static_cast<uint8_t*>(std::malloc(count ? count * size_t(targetBytes) : 1));
    if (!out) {
      if (argb != pixels) std::free(argb);
      error = 302;
      return;
    }
    ReduceFromArgb32(argb, count, width, target, dither, out);
    if (argb != pixels) std::free(argb);
  }
  std::free(pixels);
  std::free(palette);
  palette = nullptr;
  pixels = out;
  format = target;
  bytesPerPixel = targetBytes;
  bytesPerRow = width * targetBytes;
}

// The caller owns the copy. Running out of memory also sets error on this picture, which stops
// later conversions and clones of it.
Image* Image::Clone() {
  if (!valid || error) return nullptr;
  Image* copy = new (std::nothrow) Image();
  if (!copy) {
    error = 302;
    return nullptr;
  }
  copy->error = error;
  copy->valid = valid;
  copy->width = width;
  copy->height = height;
  copy->pixelCount = pixelCount;
  copy->bytesPerPixel = bytesPerPixel;
  copy->bytesPerRow = bytesPerRow;
  copy->format = format;
  // Sized by pixelCount, so a mip chain is copied whole.
  size_t bytes = size_t(bytesPerPixel > 0 ? bytesPerPixel : 0) * size_t(pixelCount > 0 ? pixelCount : 0);
  if (pixels) {
    copy->pixels = static_cast<uint8_t*>(std::malloc(bytes ? bytes : 1));
    if (copy->pixels) std::memcpy(copy->pixels, pixels, bytes);
  }
  if (palette) {
    copy->palette = static_cast<uint8_t*>(std::malloc(768));
    if (copy->palette) std::memcpy(copy->palette, palette, 768);
  }
  if ((pixels && !copy->pixels) || (palette && !copy->palette)) {
    delete copy;
    error = 302;
    return nullptr;
  }
  return copy;
}

// The rectangle may reach outside the picture; that part of the result is zero. Reversed corners
// are accepted, an empty rectangle gives null, and the caller owns the result.
Image* Image::Crop(ImageRect rect) {
  if (rect.x1 == rect.x2 || rect.y1 == rect.y2) return nullptr;
  NormalizeRect(&rect);
  // Taken in 64 bits because the difference of two ints can overflow; the size check then comes
  // before the narrowing to int.
  const int64_t w = int64_t(rect.x2) - rect.x1, h = int64_t(rect.y2) - rect.y1;
  if (!CheckedImageBytes(w, h, bytesPerPixel > 0 ? bytesPerPixel : 1)) return nullptr;
  Image* out = new (std::nothrow) Image(int(w), int(h), format);
  if (!out) return nullptr;
  if (out->error) {
    delete out;
    return nullptr;
  }
  if (palette) {
    // The constructor makes a palette only for the two palette formats, but a picture of another
    // format may carry one too.
    if (!out->palette) out->palette = static_cast<uint8_t*>(std::malloc(768));
    if (!out->palette) {
      delete out;
      return nullptr;
    }
    std::memcpy(out->palette, palette, 768);
  }
  const int bpp = out->bytesPerPixel;
  const size_t outRow = size_t(w) * size_t(bpp);
  if (!outRow) return out;
  // Source rows may be wider than their pixels, while the output is always packed.
  const size_t stride = bytesPerRow > 0 ? size_t(bytesPerRow) : size_t(width) * size_t(bpp);
  for (int64_t r = 0; r < h; ++r) {
    uint8_t* dst = out->pixels + size_t(r) * outRow;
    std::memset(dst, 0, outRow);
    const int64_t sy = rect.y1 + r;
    if (!pixels || sy < 0 || sy >= height) continue;
    // Columns inside the source: [c0, c1) of the output.
    int64_t c0 = rect.x1 < 0 ? -int64_t(rect.x1) : 0;
    // For a 10-pixel-wide source and x from -2 to 4, w is 6, c0 is 2 and c1 is cut from 12 to 6:
    // four pixels go from source column 0 to output column 2.
    int64_t c1 = int64_t(width) - rect.x1;
    if (c1 > w) c1 = w;
    if (c0 >= c1) continue;
    std::memcpy(dst + size_t(c0) * bpp, pixels + size_t(sy) * stride + size_t(rect.x1 + c0) * bpp,
                size_t(c1 - c0) * bpp);
  }
  return out;
}
