// The joystick over SDL, with a software joystick attached.
#include <gtest/gtest.h>

#include "platform/joystick.h"

namespace {

struct AxisCase {
  int sdl;
  int raw;
};

TEST(ScaleJoystickAxis, RangeAndDeadZone) {
  const AxisCase cases[] = {
      {-32768, -8192}, {32767, 8192}, {0, 0},
      {3276, 0},       {-3276, 0},    // inside the tenth around the centre
      {16384, 4096},   {-16384, -4096},  // half way: (0.5 - 0.1) / 0.9 of the range = 3641
  };
  for (const AxisCase& c : cases) {
    int got = ScaleJoystickAxis(c.sdl);
    if (c.sdl == 16384 || c.sdl == -16384)
      EXPECT_NEAR(got, (c.sdl > 0 ? 1 : -1) * 3641, 2) << c.sdl;
    else
      EXPECT_EQ(got, c.raw) << c.sdl;
  }
}

TEST(PlatformJoystick, ReadsTheFirstJoystickWithTwoAxesAndFourButtons) {
  VirtualJoystick small(1, 2);  // too few axes and buttons: passed over
  VirtualJoystick pad(2, 4);
  ASSERT_TRUE(pad.IsAttached());
  PlatformJoystick j;
  ASSERT_TRUE(j.Open());
  EXPECT_EQ(j.buttonCount, 4);
  pad.SetAxis(0, -32768);
  pad.SetAxis(1, 1000);
  pad.SetButton(2, true);
  int axes[kJoystickAxes], buttons[kJoystickButtons];
  ASSERT_TRUE(j.Poll(axes, buttons));
  EXPECT_EQ(axes[0], -kJoystickRange);
  EXPECT_EQ(axes[1], 0);
  EXPECT_EQ(buttons[2], 0x80);
  EXPECT_EQ(buttons[0], 0);
  j.Close();
  EXPECT_FALSE(j.Poll(axes, buttons));
}

TEST(PlatformJoystick, NoneAttached) {
  PlatformJoystick j;
  EXPECT_FALSE(j.Open());
  int axes[kJoystickAxes], buttons[kJoystickButtons];
  EXPECT_FALSE(j.Poll(axes, buttons));
}

}  // namespace
