// How fast the menu library works: building the four start-up fonts from
// the demo data, drawing text quads on a device that draws nothing (the
// library's own cost per glyph), and whole menu frames through the OpenGL
// plug-in: two tiled backgrounds, a page of flying text and the pointer.
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/texture.h"
#include "frontend/null_device.h"
#include "media/data_path.h"
#include "menu/bitmap_font.h"
#include "menu/font_set.h"
#include "menu/menu_helpers.h"
#include "menu/menu_pointer.h"
#include "menu/text_effect.h"
#include "menu/tiled_image.h"
#include "tests/support/plugin_device.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main() {
  SetDataFolder(KR_BIN_DIR);

  // 1. Font builds: strip read from the archive, threshold search, packing, atlas.
  const FontFile files[] = {kDebugFont, kSmallMenuFont, kLargeDisplayFont, kTechnoFont};
  const int builds = 20;
  auto start = Clock::now();
  for (int i = 0; i < builds; ++i)
    for (const FontFile& s : files) {
      BitmapFont font(s.path, s.chars, s.spaceWidth, s.spacing);
      if (font.IsInvalid()) {
        std::fprintf(stderr, "%s does not build\n", s.path);
        return 1;
      }
    }
  std::printf("start-up fonts: %.2f ms for all four\n", MsSince(start) / builds);

  // 2. DrawText on a device that draws nothing.
  BitmapFont menuFont(kSmallMenuFont.path, kSmallMenuFont.chars, kSmallMenuFont.spaceWidth, kSmallMenuFont.spacing);
  NullRenderDevice null;
  const std::string line = "Thieves' Hall of Fame: Click Here to Try Your Luck!";
  const int lines = 200000;
  start = Clock::now();
  for (int i = 0; i < lines; ++i) menuFont.DrawText(&null, 10, 10, line.c_str());
  const double ms = MsSince(start);
  std::printf("DrawText: %.1f million glyphs a second\n", double(lines) * double(line.size()) / ms / 1000.0);

  // 3. Menu frames through the plug-in.
  RenderDevice* device = OpenPluginDevice();
  if (!device) {
    std::fprintf(stderr, "the OpenGL plug-in did not open\n");
    return 1;
  }
  menuFont.texture->Upload(device);
  Image picture(640, 480, Rgb24);
  for (int i = 0; i < 640 * 480 * 3; ++i) picture.pixels[i] = uint8_t(i * 13);
  TiledImage back(&picture), front(&picture);
  ApplyOverlayMaterial(&front);
  back.Upload(device);
  front.Upload(device);
  MenuPointer pointer;
  pointer.Upload(device);
  TextEffect effect(512);
  effect.stagger = 0;
  effect.duration = 1;
  for (int row = 0; row < 8; ++row)
    QueueMenuText(&effect, &menuFont, 0, 40, 40 + 50 * row, 1.0f, "Become The Ultimate Car Thief");
  const int frames = 200;
  start = Clock::now();
  for (int f = 0; f < frames; ++f) {
    const float t = float(f) * 16.0f;
    device->SetFramePhase(0);
    RenderDevice::ClearAll(device);
    DrawMenuBackground(device, &back, 1, 1, t);
    DrawMenuBackground2(device, &front, 1, 1, t);
    SwayTextEffect(&effect, t);
    device->SetState(kStateTransform, 0);
    effect.Draw(device, &menuFont);
    device->SetState(kStateTransform, 1);
    pointer.Draw(device);
    device->SetFramePhase(2);
  }
  std::printf("menu frame (2 backgrounds, %d characters, pointer): %.2f ms\n", 8 * 29, MsSince(start) / frames);
  device->textureManager->ReleaseAll();
  ClosePluginDevice();
  return 0;
}
