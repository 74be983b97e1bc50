/*
 * Converts between in-memory pictures and PNG files with libpng's simplified API, letting the
 * library do the channel reordering.
 */
#include "tests/support/frame_png.h"

#include <png.h>
#include <sys/stat.h>

#include <cstring>

#include "media/image.h"

bool SaveFramePng(const Image* image, const std::string& path) {
  if (!image || !image->pixels || image->width <= 0 || image->height <= 0) return false;
  if (image->format != Rgb24 && image->format != Argb32) return false;
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image->width);
  png.height = png_uint_32(image->height);
  // The pixels lie blue first in memory, so naming that order here makes libpng swap them while
  // writing.
  png.format = image->format == Rgb24 ? PNG_FORMAT_BGR : PNG_FORMAT_BGRA;
  // A picture without a row length counts as tightly packed: 640 pixels of 3 bytes give 1920.
  int stride = image->bytesPerRow > 0 ? image->bytesPerRow : image->width * image->bytesPerPixel;
  int ok = png_image_write_to_file(&png, path.c_str(), 0, image->pixels, stride, nullptr);
  png_image_free(&png);
  return ok != 0;
}

bool ReadPngRgb(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgb) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  // Must be set between the two read calls: it makes libpng convert to 3 bytes a pixel and fixes
  // what PNG_IMAGE_SIZE returns.
  png.format = PNG_FORMAT_RGB;
  rgb->resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgb->data(), 0, nullptr)) {
    png_image_free(&png);
    return false;
  }
  *width = int(png.width);
  *height = int(png.height);
  return true;
}

std::string FrameDir() {
  std::string dir = std::string(KR_TEST_DIR) + "/frames";
  mkdir(dir.c_str(), 0755);
  return dir;
}
