// The menu library drawn through the OpenGL plug-in as a menu screen draws
// it: two tiled 640 x 480 backgrounds mixed by the overlay blend, a heading
// and items that have flown in (one still glowing), the demo icons as
// sprites with a highlighted hot-spot, and the pointer on top. The frame is
// left in build/tests/frames/menu_library_frame.png.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/texture.h"
#include "engine/timer.h"
#include "media/image.h"
#include "media/input.h"
#include "menu/bitmap_font.h"
#include "menu/font_set.h"
#include "menu/menu_helpers.h"
#include "menu/menu_pointer.h"
#include "menu/menu_sprite.h"
#include "menu/text_effect.h"
#include "menu/tiled_image.h"
#include "tests/media/archive_fixture.h"
#include "tests/support/frame_png.h"
#include "tests/support/plugin_device.h"
#include "tests/support/virtual_clock.h"

namespace {

struct Rgb {
  int r, g, b;
};

Rgb At(const Image* frame, int x, int y) {
  const uint8_t* p = frame->pixels + size_t(y) * size_t(frame->bytesPerRow) + size_t(x) * 3;
  return {p[2], p[1], p[0]};
}

// A landscape-like 640 x 480 picture: sky, hills and a road.
std::unique_ptr<Image> Backdrop(bool second) {
  auto image = std::make_unique<Image>(640, 480, Rgb24);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      uint8_t* p = image->pixels + (size_t(y) * 640 + size_t(x)) * 3;
      const float hill = 250 + 40 * std::sin(x * 0.013f) + 20 * std::sin(x * 0.041f + 1);
      int r, g, b;
      if (second) {
        // Light stripes the overlay multiplies in.
        const int v = 160 + int(90 * std::sin((x + y) * 0.05f));
        r = g = b = v;
      } else if (y < hill) {
        r = 60 + y / 6;
        g = 90 + y / 5;
        b = 170 + y / 8;
      } else if (std::abs(x - 320) < (y - 250) * 0.9f) {
        r = g = b = 70 + ((y / 12) % 2) * 10;
      } else {
        r = 40;
        g = 110 + (x * 7 + y * 3) % 30;
        b = 40;
      }
      p[0] = uint8_t(b);
      p[1] = uint8_t(g);
      p[2] = uint8_t(r);
    }
  return image;
}

TEST(MenuLibraryFrame, ComposesAMenuScreen) {
  RenderDevice* device = OpenPluginDevice();
  ASSERT_NE(device, nullptr) << "the OpenGL plug-in did not open (SDL_VIDEODRIVER=offscreen)";
  DataFolderGuard data(KR_BIN_DIR);
  VirtualClock clock;
  VirtualClock::Install onClock(clock);
  gTimer.ResetBase();

  BitmapFont large(kLargeDisplayFont.path, kLargeDisplayFont.chars, kLargeDisplayFont.spaceWidth,
                   kLargeDisplayFont.spacing);
  BitmapFont small(kSmallMenuFont.path, kSmallMenuFont.chars, kSmallMenuFont.spaceWidth, kSmallMenuFont.spacing);
  ASSERT_FALSE(large.IsInvalid());
  ASSERT_FALSE(small.IsInvalid());
  ASSERT_TRUE(large.texture->Upload(device));
  ASSERT_TRUE(small.texture->Upload(device));

  auto first = Backdrop(false), second = Backdrop(true);
  TiledImage background(first.get()), overlay(second.get());
  ApplyOverlayMaterial(&overlay);
  ASSERT_EQ(background.Upload(device), 1);
  ASSERT_EQ(overlay.Upload(device), 1);

  MenuSprite exitIcon("vk.dat/menu/icon_x.tga"), backIcon("vk.dat/menu/icon_bck.tga"),
      forwardIcon("vk.dat/menu/icon_fwd.tga");
  for (MenuSprite* s : {&exitIcon, &backIcon, &forwardIcon}) {
    ASSERT_EQ(s->invalid, 0);
    ASSERT_EQ(s->Upload(device), 1);
  }
  MenuPointer pointer;
  ASSERT_EQ(pointer.invalid, 0);
  pointer.Upload(device);
  Mouse mouse;
  pointer.mouse = &mouse;

  TextEffect heading(512), items(512);
  heading.stagger = 0;
  QueueMenuText(&heading, &large, 0, 128, 4, 1.7f, "MAIN MENU");
  QueueMenuText(&items, &small, 0, 208, 120, 1.0f, "Take a Joyride");
  QueueMenuText(&items, &small, 100, 208, 148, 0.6f, "Click Here to Try Your Luck!");
  QueueMenuText(&items, &small, 200, 208, 216, 1.0f, "Thieves' Hall of Fame");
  QueueCentredText(&items, &small, 300, 320, 300, 0.7f, "Become The Ultimate Car Thief");
  StartSpriteFlight(0, 0.55f, &exitIcon, 590, 16);
  StartSpriteFlight(0, 0.6f, &backIcon, 108, 110);
  StartSpriteFlight(0, 0.6f, &forwardIcon, 108, 206);

  // Draw frames every 20 ms for 3 s, as a screen does, and keep the last.
  Image* frame = nullptr;
  gMouseX = 130;
  gMouseY = 236;
  for (int ms = 0; ms <= 3000; ms += 20) {
    const float t = float(ms);
    device->SetFramePhase(0);
    const float black[3] = {0, 0, 0};
    device->SetBackgroundColor(black);
    RenderDevice::ClearAll(device);
    DrawMenuBackground(device, &background, 1.0f, 1.0f, t);
    DrawMenuBackground2(device, &overlay, 1.0f, 1.0f, t);
    SwayTextEffect(&items, t);
    DrawMenuSprite(device, 1, 0, &items, t, &exitIcon);
    DrawMenuSprite(device, 1, 0, &items, t, &backIcon);
    DrawMenuSprite(device, 1, 0, &items, t, &forwardIcon);
    AdjustHotSpot(&forwardIcon, 8, -32, -8, 360);
    PollHotSpot(device, &mouse, &forwardIcon, t);
    device->SetState(kStateTransform, 0);
    heading.Draw(device, &large);
    items.Draw(device, &small);
    device->SetState(kStateTransform, 1);
    pointer.Draw(device);
    if (ms == 3000) {
      device->SetFramePhase(1);
      frame = device->GrabFrameBuffer(1);
    } else {
      device->SetFramePhase(2);
    }
    clock.AdvanceMs(20);
  }
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(SaveFramePng(frame, FrameDir() + "/menu_library_frame.png"));
  // The exit icon's red face at its place, top right.
  const float cx = (exitIcon.hotLeft + exitIcon.hotRight) / 2, cy = (exitIcon.hotTop + exitIcon.hotBottom) / 2;
  Rgb icon = At(frame, int(cx) + 8, int(cy));
  EXPECT_GT(icon.r, icon.g + 60) << icon.r << " " << icon.g << " " << icon.b;
  // The backgrounds fill the screen (they overhang it): the top-left corner
  // shows the picture at the grey level, and the frame as a whole is lit.
  Rgb corner = At(frame, 1, 1);
  EXPECT_GT(corner.r + corner.g + corner.b, 90);
  long sum = 0;
  for (int y = 0; y < 480; y += 8)
    for (int x = 0; x < 640; x += 8) {
      Rgb c = At(frame, x, y);
      sum += c.r + c.g + c.b;
    }
  EXPECT_GT(sum / (60 * 80), 60);
  gMouseX = gMouseY = 0;
  device->ReleaseFrameBuffer();
  device->textureManager->ReleaseAll();
}

}  // namespace
