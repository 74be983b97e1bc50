// A screenshot written by the JPEG codec, read back by decoders that know
// nothing of the program's blue-green-red pixels: libjpeg's plain RGB output
// and, where the system has one, the djpeg or jpegtopnm program.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "media/image.h"
#include "tests/media/codec_fixtures.h"

namespace {

struct PlainError {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

void PlainErrorExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<PlainError*>(cinfo->err)->jump, 1); }

// Decodes a JPEG file with libjpeg's own defaults into R, G, B bytes.
bool DecodeAsRgb(const fixtures::Bytes& file, std::vector<uint8_t>* rgb, int* w, int* h) {
  jpeg_decompress_struct cinfo;
  PlainError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = PlainErrorExit;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  *w = int(cinfo.output_width);
  *h = int(cinfo.output_height);
  rgb->assign(size_t(*w) * size_t(*h) * 3, 0);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rgb->data() + size_t(cinfo.output_scanline) * size_t(*w) * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// The first of the programs found on the PATH, or empty.
std::string FindProgram(std::initializer_list<const char*> names) {
  const char* path = std::getenv("PATH");
  if (!path) return {};
  for (const char* name : names) {
    std::string dirs = path;
    size_t start = 0;
    while (start <= dirs.size()) {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      std::string candidate = dirs.substr(start, end - start) + "/" + name;
      if (FILE* f = std::fopen(candidate.c_str(), "rb")) {
        std::fclose(f);
        return candidate;
      }
      start = end + 1;
    }
  }
  return {};
}

TEST(JpgCodecOutside, PureRedScreenshotDecodesRed) {
  // A screenshot as the game takes it: an Argb32 picture, pure red.
  const int w = 32, h = 24;
  Image shot(w, h, Argb32);
  for (int i = 0; i < w * h; ++i) {
    shot.pixels[i * 4 + 0] = 0;    // blue
    shot.pixels[i * 4 + 1] = 0;    // green
    shot.pixels[i * 4 + 2] = 255;  // red
    shot.pixels[i * 4 + 3] = 255;
  }
  const std::string snap = fixtures::TempPath("red-snap.jpg");
  ASSERT_EQ(shot.Save(snap.c_str()), 1);
  const fixtures::Bytes file = fixtures::ReadFile(snap);

  std::vector<uint8_t> rgb;
  int dw = 0, dh = 0;
  ASSERT_TRUE(DecodeAsRgb(file, &rgb, &dw, &dh));
  ASSERT_EQ(dw, w);
  ASSERT_EQ(dh, h);
  for (int i = 0; i < w * h; ++i) {
    EXPECT_GE(rgb[size_t(i) * 3 + 0], 240) << i;  // red
    EXPECT_LE(rgb[size_t(i) * 3 + 1], 15) << i;   // green
    EXPECT_LE(rgb[size_t(i) * 3 + 2], 15) << i;   // blue
  }

  // The same file through an outside program, when the system has one:
  // its binary PPM output ends with the last pixel's R, G, B bytes.
  const std::string program = FindProgram({"djpeg", "jpegtopnm"});
  if (!program.empty()) {
    const std::string ppm = fixtures::TempPath("red-snap.ppm");
    const std::string command = program + " '" + snap + "' > '" + ppm + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const fixtures::Bytes out = fixtures::ReadFile(ppm);
    ASSERT_GE(out.size(), size_t(w * h * 3));
    ASSERT_EQ(out[0], 'P');
    ASSERT_EQ(out[1], '6');
    for (size_t i = out.size() - size_t(w * h * 3); i < out.size(); i += 3) {
      EXPECT_GE(out[i], 240) << i;
      EXPECT_LE(out[i + 1], 15) << i;
      EXPECT_LE(out[i + 2], 15) << i;
    }
    std::remove(ppm.c_str());
  }
  std::remove(snap.c_str());
}

}  // namespace
