/*
 * Decodes a PNG block through libpng into the single result held in gPng, then passes the pixels
 * to an Image. PngCodec::Load reads the file and calls DecodePng, which runs DecodePngFromMemory
 * and moves the buffer out with PngTakePixels. A decode that passes the argument checks discards
 * the previous result, so results have to be read or taken before the next one starts. Because
 * this state is global, two decodes must not overlap.
 */
#include "media/codec_png.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/codec_support.h"
#include "media/image_file.h"

namespace {

// The largest ancillary chunk libpng may buffer (its own default).
constexpr png_alloc_size_t kPngChunkBytesMax = 8000000;

struct PngResult {
  // Owned here until PngTakePixels clears it; a buffer left behind is freed by the next decode.
  uint8_t* pixels = nullptr;
  int width = 0, height = 0, bytesPerPixel = 0, format = 0, warnings = 0;
  const uint8_t* data = nullptr;
  size_t length = 0, position = 0;  // the block being read
};
PngResult gPng;

void PngCountWarning(png_structp, png_const_charp) { ++gPng.warnings; }

// Feeds libpng from the block in gPng. png_error does not return: it jumps to the setjmp in
// DecodePngFromMemory, so a truncated block ends there as a failure.
void PngMemoryRead(png_structp png, png_bytep out, png_size_t count) {
  // position never exceeds length, so this subtraction cannot wrap.
  if (count > gPng.length - gPng.position) png_error(png, "Read Error");
  std::memcpy(out, gPng.data + gPng.position, count);
  gPng.position += count;
}

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace

uint8_t* PngResultPixels() { return gPng.pixels; }
uint8_t* PngTakePixels() {
  uint8_t* p = gPng.pixels;
  gPng.pixels = nullptr;
  return p;
}
int PngResultWidth() { return gPng.width; }
int PngResultHeight() { return gPng.height; }
int PngResultBytesPerPixel() { return gPng.bytesPerPixel; }
int PngResultFormat() { return gPng.format; }
int PngResultWarnings() { return gPng.warnings; }

int DecodePngFromMemory(PngLoadOptions* options, const uint8_t* data, size_t length) {
  if (!options || options->size != sizeof(PngLoadOptions) || !data || !length) return 0;
  // The old buffer has to go before the reset overwrites the last pointer to it.
  std::free(gPng.pixels);
  gPng = PngResult();
  options->warnings = 0;
  // The length test comes first because the signature check reads eight bytes.
  if (length < 8 || png_sig_cmp(data, 0, 8)) return 0;
  gPng.data = data;
  gPng.length = length;

  png_color_16 background = {};
  const bool haveBackground =
      options->backgroundRed != 0 || options->backgroundGreen != 0 || options->backgroundBlue != 0;
  if (haveBackground) {
    background.red = png_uint_16(Clamp01(options->backgroundRed) * 65535);
    background.green = png_uint_16(Clamp01(options->backgroundGreen) * 65535);
    background.blue = png_uint_16(Clamp01(options->backgroundBlue) * 65535);
    background.gray = background.green;
  }
  const double screenGamma = options->screenGamma != 0 ? options->screenGamma : 1.7;

  // The library's own version string: libpng refuses a structure asked for
  // by another version.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, PngCountWarning);
  if (!png) return 0;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return 0;
  }
  // Allocated before setjmp so that a libpng error can free them.
  std::vector<png_bytep>* rows = new std::vector<png_bytep>();
  // libpng errors from here on land in this branch. It uses locals that were set before setjmp and
  // not changed since; one changed later would be indeterminate after the jump. The pixel buffer,
  // allocated further down, is reached through gPng instead.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    delete rows;
    std::free(gPng.pixels);
    gPng.pixels = nullptr;
    options->warnings = gPng.warnings;
    return 0;
  }
  png_set_read_fn(png, nullptr, PngMemoryRead);
  // A file's claims are not trusted: no side beyond the picture cap, no
  // ancillary chunk buffer beyond 8 MB, and the chunks the game never looks
  // at (texts, time, colour profiles) are skipped unread, so a chunk that
  // claims gigabytes costs no more than the bytes that are there.
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_set_chunk_malloc_max(png, kPngChunkBytesMax);
  static const png_byte kUnusedChunks[] = {'t', 'E', 'X', 't', 0, 'z', 'T', 'X', 't', 0, 'i', 'T', 'X', 't', 0,
                                           't', 'I', 'M', 'E', 0, 'i', 'C', 'C', 'P', 0};
  // Each entry is four letters and a zero, so 25 bytes / 5 gives 5 chunk names.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kUnusedChunks, int(sizeof kUnusedChunks / 5));
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int bitDepth = png_get_bit_depth(png, info);
  const int colorType = png_get_color_type(png, info);
  const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  // Plain gray keeps one byte per pixel, everything else ends as four. The transformations below
  // have to bring each file to one of these two layouts.
  const bool gray = colorType == PNG_COLOR_TYPE_GRAY && !hasTrns;

  png_set_strip_16(png);
  png_set_packing(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_expand(png);
  // Low-depth gray is scaled as well as widened: a 1-bit pixel becomes 0 or 255.
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand(png);
  if (hasTrns) png_set_expand(png);
  // Gray pictures with transparency or an alpha channel would come out with
  // two bytes per pixel: they become blue-green-red with alpha.
  if ((colorType == PNG_COLOR_TYPE_GRAY && hasTrns) || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  if (haveBackground) png_set_background(png, &background, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
  double fileGamma = 0.45;
  if (!png_get_gAMA(png, info, &fileGamma)) fileGamma = 0.45;
  png_set_gamma(png, screenGamma, fileGamma);
  png_set_bgr(png);
  // libpng adds the 255 where a pixel has no alpha at this stage, which makes opaque pictures four
  // bytes wide like the rest.
  if (!gray) png_set_filler(png, 255, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  (void)passes;
  // Transformations must be set before this call; afterwards png_get_rowbytes gives the size of a
  // transformed row.
  png_read_update_info(png, info);

  const int bpp = gray ? 1 : 4;
  const size_t rowBytes = png_get_rowbytes(png, info);
  // A 100-pixel row must come to 100 bytes for gray and 400 otherwise. Any other size would not
  // fit the row pointers set below, so it is raised as a libpng error and shares the cleanup
  // above.
  if (!CheckedImageBytes(width, height, bpp) || rowBytes != size_t(width) * size_t(bpp))
    png_error(png, "unexpected picture layout");
  gPng.pixels = AllocImagePixels(int(width), int(height), bpp);
  if (!gPng.pixels) png_error(png, "out of memory");
  rows->resize(height);
  for (png_uint_32 y = 0; y < height; ++y) (*rows)[y] = gPng.pixels + size_t(y) * rowBytes;
  png_read_image(png, rows->data());
  // An error in the chunks after the picture data still drops the whole picture.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  delete rows;
  // Stored after the last call that can jump, so a failed decode leaves the sizes at 0.
  gPng.width = int(width);
  gPng.height = int(height);
  gPng.bytesPerPixel = bpp;
  gPng.format = gray ? Gray8 : Argb32;
  gPng.data = nullptr;
  options->warnings = gPng.warnings;
  return 1;
}

int DecodePng(Image* image, const uint8_t* data, size_t size, PngLoadOptions* options) {
  // The decoder checks size and writes its warning count into the options, so null options need a
  // real structure here.
  PngLoadOptions defaults = {sizeof(PngLoadOptions), 0, 0, 0, 0, 0};
  PngLoadOptions* opt = options ? options : &defaults;
  if (!image || opt->size != sizeof(PngLoadOptions)) return 0;
  if (!DecodePngFromMemory(opt, data, size)) return 0;
  // PngTakePixels clears the pointer but not the sizes, so the order in which these arguments are
  // evaluated does not matter.
  SetImagePixels(image, PngResultWidth(), PngResultHeight(), PngResultFormat(), PngTakePixels(), nullptr);
  return 1;
}

int PngCodec::Load(Image* image, const char* name, void* options) {
  PngLoadOptions* opt = static_cast<PngLoadOptions*>(options);
  if (!image || (opt && opt->size != sizeof(PngLoadOptions))) return 0;
  std::vector<uint8_t> file;
  if (!ReadImageFile(name, &file)) return 0;
  return DecodePng(image, file.data(), file.size(), opt);
}
