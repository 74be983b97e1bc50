// A race screenshot through the OpenGL plug-in: the frame on the screen
// written as "snap1.jpg" in the working folder and read back by libjpeg's
// own decoder, which knows nothing of the game's blue-green-red pixels.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <jpeglib.h>

#include "engine/render_device.h"
#include "race/race_hud.h"
#include "tests/media/archive_fixture.h"
#include "tests/support/plugin_device.h"

namespace {

// Takes two screenshots of a plain orange frame in a scratch folder and decodes them with libjpeg
// to check size and colour order. The error manager is the first member here, so the pointer
// libjpeg hands to PlainErrorExit can be cast back to the whole struct and its jump buffer.
// DecodeFile sets that jump before it reads, so a bad file gives false where libjpeg's default
// handler would end the process.
struct PlainError {
  jpeg_error_mgr pub;
  jmp_buf jump;
};
void PlainErrorExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<PlainError*>(cinfo->err)->jump, 1); }

bool DecodeFile(const std::string& path, std::vector<uint8_t>* rgb, int* w, int* h) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  jpeg_decompress_struct cinfo;
  PlainError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = PlainErrorExit;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, f);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  *w = int(cinfo.output_width);
  *h = int(cinfo.output_height);
  rgb->resize(size_t(*w) * size_t(*h) * 3);
  // The library moves output_scanline on as it reads, which both places the next row and ends the
  // loop.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rgb->data() + size_t(cinfo.output_scanline) * size_t(*w) * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(f);
  return true;
}

TEST(RaceScreenshot, TheFrameOnTheScreenIsAJpegOthersRead) {
  RenderDevice* device = OpenPluginDevice();
  ASSERT_NE(device, nullptr) << "the OpenGL plug-in did not open (SDL_VIDEODRIVER=offscreen)";
  ScratchFolder folder;
  const auto kept = std::filesystem::current_path();
  // Screenshot writes to the working folder, so that is the scratch folder until both shots are
  // taken.
  std::filesystem::current_path(folder.path());
  RaceHud hud;
  for (int shot = 1; shot <= 2; ++shot) {
    device->SetFramePhase(0);
    const float orange[3] = {0.9f, 0.5f, 0.1f};
    device->SetBackgroundColor(orange);
    RenderDevice::ClearAll(device);
    EXPECT_EQ(hud.Screenshot(device, 1), 1);
    device->SetFramePhase(2);
  }
  // Put back before the assertions below, which can leave the test early.
  std::filesystem::current_path(kept);
  for (const char* name : {"snap1.jpg", "snap2.jpg"}) {
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(DecodeFile(folder.File(name), &rgb, &w, &h)) << name;
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // The centre pixel: 0.9, 0.5 and 0.1 of 255 are about 230, 128 and 26, with 8 allowed for JPEG
    // loss.
    const uint8_t* p = rgb.data() + (size_t(240) * 640 + 320) * 3;
    EXPECT_NEAR(p[0], 230, 8) << name;  // red first, as every other program reads it
    EXPECT_NEAR(p[1], 128, 8);
    EXPECT_NEAR(p[2], 26, 8);
  }
}

}  // namespace
