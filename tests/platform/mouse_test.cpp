// Window pixels to the game's 640 by 480 pixels, and the button bits.
#include <gtest/gtest.h>

#include "platform/events.h"
#include "platform/mouse.h"

namespace {

struct MapCase {
  int w, h, x, y, lx, ly;
};

TEST(MapWindowToLogical, FitsWithAspectKeptAndCentred) {
  const MapCase cases[] = {
      {640, 480, 100, 200, 100, 200},    // same size
      {1280, 960, 640, 480, 320, 240},   // doubled
      {1280, 960, 1279, 959, 639, 479},
      {1920, 1080, 240, 0, 0, 0},        // scale 2.25, bars of 240 left and right
      {1920, 1080, 960, 540, 320, 240},
      {1920, 1080, 100, 500, 0, 222},    // in the left bar: clamped to 0
      {1920, 1080, 1900, 500, 639, 222}, // in the right bar
      {640, 960, 320, 240, 320, 0},      // bars above and below (offset 240)
      {640, 960, 320, 719, 320, 479},
      {0, 0, 700, -5, 639, 0},           // no window: as they are, clamped
  };
  for (const MapCase& c : cases) {
    int lx = -1, ly = -1;
    MapWindowToLogical(c.w, c.h, c.x, c.y, &lx, &ly);
    EXPECT_EQ(lx, c.lx) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
    EXPECT_EQ(ly, c.ly) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
  }
}

TEST(MouseMessagePosition, WithoutAWindowTheCoordinatesStand) {
  AppMessage m;
  m.type = kMsgMouseMove;
  m.x = 123;
  m.y = 456;
  m.windowId = 77;
  int x = 0, y = 0;
  MouseMessagePosition(m, &x, &y);
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, 456);
}

TEST(MouseButtonBit, LeftRightMiddle) {
  EXPECT_EQ(MouseButtonBit(kSdlButtonLeft), 1);
  EXPECT_EQ(MouseButtonBit(kSdlButtonRight), 2);
  EXPECT_EQ(MouseButtonBit(kSdlButtonMiddle), 4);
  EXPECT_EQ(MouseButtonBit(4), 0);
  EXPECT_EQ(MouseButtonBit(0), 0);
}

}  // namespace
