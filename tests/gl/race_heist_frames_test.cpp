// The heist runner's pictures: its frame options, and a short heist through
// the OpenGL plug-in that leaves every Nth frame as a PNG file showing the
// night road, the HUD and the camera asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/media/archive_fixture.h"
#include "tests/support/frame_png.h"
#include "tests/support/heist_run.h"
#include "tests/support/heist_script.h"

namespace {

bool Parse(std::vector<const char*> args, HeistOptions* o, std::string* error) {
  args.insert(args.begin(), "heist");
  return ParseHeistOptions(int(args.size()), args.data(), o, error);
}

TEST(HeistFrameOptions, FramesEveryAndCamera) {
  HeistOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"--frames", "/tmp/x", "--every", "7", "--camera", "9"}, &o, &error)) << error;
  EXPECT_EQ(o.framesDir, "/tmp/x");
  EXPECT_EQ(o.every, 7);
  EXPECT_EQ(o.cameraMode, 9);
  HeistOptions d;
  EXPECT_TRUE(d.framesDir.empty());
  EXPECT_EQ(d.every, 30);
  EXPECT_EQ(d.cameraMode, -1);
  EXPECT_FALSE(Parse({"--camera", "12"}, &o, &error));
  EXPECT_FALSE(Parse({"--every", "0"}, &o, &error));
  EXPECT_FALSE(Parse({"--frames"}, &o, &error));
  // --digest takes no value: the option after it is read as usual.
  HeistOptions g;
  ASSERT_TRUE(Parse({"--digest", "--city", "4"}, &g, &error)) << error;
  EXPECT_TRUE(g.digest);
  EXPECT_EQ(g.city, 4);
  EXPECT_FALSE(d.digest);
}

TEST(HeistFrames, AShortHeistLeavesItsFramesOfTheNightRoad) {
  ScratchFolder folder;
  HeistOptions o;
  o.city = 3;
  o.glDevice = true;
  o.framesDir = folder.File("frames");
  o.every = 100;
  o.cameraMode = 2;
  o.limitSeconds = 6;
  std::string error;
  testing::internal::CaptureStdout();
  HeistSummary s = RunHeist(o, {}, &error);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(s.ending, "time-up");
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(o.framesDir)) files += e.path().extension() == ".png";
  EXPECT_EQ(files, int(s.frames / 100));
  // Frame 300 is past the fade-in: sky at the top, the road and the car
  // below, the HUD's clock in the corner.
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(ReadPngRgb(o.framesDir + "/frame_000300.png", &w, &h, &rgb));
  ASSERT_EQ(w, 640);
  auto mean = [&](int x0, int y0, int x1, int y1) {
    long sum = 0, n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++n) sum += rgb[(size_t(y) * 640 + x) * 3] + rgb[(size_t(y) * 640 + x) * 3 + 1] +
                                                 rgb[(size_t(y) * 640 + x) * 3 + 2];
    return n ? sum / n : 0;
  };
  EXPECT_GT(mean(0, 0, 640, 100), 10);     // the night sky is not black
  EXPECT_GT(mean(200, 300, 440, 480), 20);  // the car and the road
  EXPECT_GT(mean(10, 20, 130, 60), 20);     // "Time" and the clock
  // The frames are copied for looking at.
  std::error_code ec;
  std::filesystem::copy_file(o.framesDir + "/frame_000300.png", FrameDir() + "/RaceHeist_Plymouth_rear.png",
                             std::filesystem::copy_options::overwrite_existing, ec);
}

}  // namespace
