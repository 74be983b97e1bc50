// The race HUD: the minimap's box, heading and markers, the speedometer,
// the Wrong Way warning, the start's fade-in and the numbered screenshots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "media/image.h"
#include "menu/bitmap_font.h"
#include "race/race_hud.h"
#include "tests/media/archive_fixture.h"
#include "tests/race/race_test_view.h"
#include "tests/support/recording_device.h"

namespace {

// A lane path along +z: point i at (5 + dx i, 10 i).
void StraightPath(TestRaceView& view, int n, float dx = 0) {
  // Cleared first because the points are appended. A car's index into this path is block * 40 +
  // position, so 5600 points cover blocks 0 to 139.
  view.lane3.clear();
  for (int i = 0; i < n; ++i) view.lane3.push_back(Vec2(5 + dx * float(i), 10.0f * float(i)));
}

// The strips the minimap drew: the vertices between each BeginPrimitive and
// its null end.
std::vector<std::vector<Vec3>> Strips(const RecordingDevice& d) {
  // Each BeginPrimitive opens a new list, and the vertices that follow go into the newest one. The
  // closing AddVertex has no vertices and is skipped, so a list's size is the real vertex count.
  std::vector<std::vector<Vec3>> out;
  for (const DeviceCall& c : d.calls) {
    if (c.op == "BeginPrimitive") out.emplace_back();
    if (c.op == "AddVertex" && !c.vertices.empty() && !out.empty()) out.back().push_back(c.vertices[0].position);
  }
  return out;
}

TEST(Minimap, TheRoadAheadPointsUpAndThePlayerSitsAt90By320) {
  TestRaceView view;
  StraightPath(view, 5600);
  view.blocks[1] = 50;
  view.positions[1] = 0;  // position 2000, at (0, 20000)
  RecordingDevice device;
  EXPECT_EQ(DrawMinimap(&device, 0, 0), 1);
  const auto strips = Strips(device);
  // At least one road strip and the player's marker are needed, since strips[0] and the last strip
  // are read below.
  ASSERT_GE(strips.size(), 2u);
  // s = 300 / 55990: the 21-point step is 210 world units, 1.125 pixels.
  const float s = 300.0f / 55990.0f;
  // Finds the first sampled point above the box's bottom edge at 360. The road is sampled every 21
  // points from 0, and the loop stops at 1260: 320 + (20000 - 12600) * s is about 359.65.
  int first = 0;
  while (320 + (20000 - 10.0f * float(first)) * s >= 360) first += 21;
  for (const Vec3& p : strips[0]) {
    EXPECT_NEAR(p.x, 90, 1e-3);
    EXPECT_GT(p.y, 260);
    EXPECT_LT(p.y, 360);
    EXPECT_FLOAT_EQ(p.z, 1);
  }
  // The road behind the player runs down the screen from the box's bottom.
  EXPECT_NEAR(strips[0].front().y, 320 + (20000 - 10.0f * float(first)) * s, 1e-3);
  // Samples lie 1.125 pixels apart, so the first one inside cannot be higher than 360 - 1.125 =
  // 358.875.
  EXPECT_GT(strips[0].front().y, 358.8f);
  // The player's marker: a red square of side 6 round (90, 320).
  const auto last = strips.back();
  // A marker is four corners plus the first one again to close the outline, hence five vertices.
  // It is drawn after the road, so it is the last strip.
  ASSERT_EQ(last.size(), 5u);
  EXPECT_FLOAT_EQ(last[0].x, 87);
  EXPECT_FLOAT_EQ(last[0].y, 317);
  EXPECT_FLOAT_EQ(last[2].x, 93);
  EXPECT_FLOAT_EQ(last[2].y, 323);
  EXPECT_FLOAT_EQ(last[4].x, 87);
  // The loop keeps overwriting the pointer, so it ends on the last real vertex, which belongs to
  // the player's marker.
  const DeviceCall* markerVertex = nullptr;
  for (const DeviceCall& c : device.calls)
    if (c.op == "AddVertex" && !c.vertices.empty()) markerVertex = &c;
  EXPECT_FLOAT_EQ(markerVertex->vertices[0].r, 0.4f);
  EXPECT_FLOAT_EQ(markerVertex->vertices[0].alpha, 0);
  // Switched to screen drawing and back, with an additive material.
  EXPECT_NE(device.Text().find("SetState 2 0"), std::string::npos);
  // State 2 was set to 0 for the drawing and must be back at 1 as the very last call, or whatever
  // is drawn next would inherit the screen setting.
  EXPECT_EQ(device.calls.back().args, (std::vector<float>{2, 1}));
  EXPECT_EQ(device.Last("SetMaterial")->material.srcBlend, 1);
  EXPECT_EQ(device.Last("SetMaterial")->material.dstBlend, 1);
}

TEST(Minimap, GreyFadesTowardsTheEdgesAndEdgesAreOutside) {
  TestRaceView view;
  StraightPath(view, 5600);
  view.blocks[1] = 50;
  RecordingDevice device;
  DrawMinimap(&device, 0, 0);
  for (const DeviceCall& c : device.calls) {
    if (c.op != "AddVertex" || c.vertices.empty()) continue;
    const RenderVertex& v = c.vertices[0];
    // The road is grey and the markers are told from it by a red or blue of exactly 0.4. They do
    // not follow the fade, so they are left out.
    if (v.r == 0.4f || v.b == 0.4f) continue;  // markers
    if (v.position.x == 1 && v.position.y == 1 && v.r == 0) continue;  // the padding of an empty strip
    EXPECT_TRUE(v.position.x > 20 && v.position.x < 160 && v.position.y > 260 && v.position.y < 360);
    // The distance to the nearest edge, capped at 40. Since 0.025 is 1 / 40, the grey is 0.5 from
    // 40 pixels inwards and falls in a straight line to 0: 10 pixels from an edge it is 0.125.
    const float m = std::min({40.0f, v.position.x - 20, 160 - v.position.x, v.position.y - 260, 360 - v.position.y});
    EXPECT_NEAR(v.r, 0.5f * 0.025f * m, 1e-5);
  }
}

TEST(Minimap, PoliceMarkersOnlyForActiveChasersAndAtTheEndEverythingMeets) {
  TestRaceView view;
  StraightPath(view, 5600, 1.0f);
  view.blocks[1] = 139;
  // 139 * 40 + 39 = 5599 is the last index of the path, so there is no later point to take a
  // direction from.
  view.positions[1] = 39;  // the last point: no heading
  // The chaser is put on the player's own point, so both markers must be centred on (90, 320).
  view.blocks[0] = 139;
  view.positions[0] = 39;
  view.active[0] = 1;
  view.blocks[3] = 139;
  view.active[3] = 0;
  RecordingDevice device;
  DrawMinimap(&device, 0, 0);
  int police = 0, player = 0;
  for (const auto& strip : Strips(device)) {
    if (strip.size() != 5) continue;
    // Corner 2 is the lower right one, so its distance from x 90 is half the marker's side: 2 for
    // police, 3 for the player.
    const float half = strip[2].x - 90;
    if (half == 2) ++police;
    if (half == 3) ++player;
  }
  EXPECT_EQ(player, 1);
  EXPECT_EQ(police, 1);  // slot 3 is not active
  for (const DeviceCall& c : device.calls)
    if (c.op == "AddVertex" && !c.vertices.empty() && c.vertices[0].b == 0 && c.vertices[0].r != 0.4f &&
        c.vertices[0].r > 0) {
      EXPECT_FLOAT_EQ(c.vertices[0].position.x, 90);
      EXPECT_FLOAT_EQ(c.vertices[0].position.y, 320);
    }
  // Slot 0 is still active, but without a chase no police marker may be drawn.
  view.chase = 0;
  // The log has to be emptied, or the police marker of the first drawing would be counted again.
  device.ClearLog();
  DrawMinimap(&device, 0, 0);
  police = 0;
  for (const auto& strip : Strips(device))
    if (strip.size() == 5 && strip[2].x - 90 == 2) ++police;
  EXPECT_EQ(police, 0);
}

TEST(Minimap, NoStripEndsWithFewerThanTwoVerticesAndAZeroExtentDrawsNothing) {
  TestRaceView view;
  // A path that stays outside the box except at the player.
  for (int i = 0; i < 600; ++i) view.lane3.push_back(Vec2(i == 0 ? 0.0f : 100000.0f, 10.0f + float(i)));
  RecordingDevice device;
  // The scale is about 300 / 100000, which puts every other point some 300 pixels to the side of a
  // box 140 wide. A strip left with too few points has to be padded to two vertices.
  EXPECT_EQ(DrawMinimap(&device, 0, 0), 1);
  for (const auto& strip : Strips(device)) EXPECT_GE(strip.size(), 2u);
  // Moving just the last point is enough to get 0 back, although the points between still lie at x
  // 100000. The extent is therefore not the bounding box of the whole path.
  view.lane3.back() = Vec2(0, 5);
  device.ClearLog();
  EXPECT_EQ(DrawMinimap(&device, 0, 0), 0);
  // The check comes before any device call, so no state or material is left half set.
  EXPECT_TRUE(device.calls.empty());
}

// ---- Speedometer, warnings, fade, screenshots ----

TEST(RaceHudRules, TheDigitalSpeedStopsAtTheDialsEnd) {
  EXPECT_FLOAT_EQ(DigitalSpeed(0), 0);
  EXPECT_FLOAT_EQ(DigitalSpeed(10), 90);
  // The digits show 9 times the step distance, held between 0 and 300: 33.34 * 9 is 300.06 and is
  // cut to 300, and a negative distance shows 0.
  EXPECT_FLOAT_EQ(DigitalSpeed(33.34f), 300);
  EXPECT_FLOAT_EQ(DigitalSpeed(5000), 300);
  EXPECT_FLOAT_EQ(DigitalSpeed(-3), 0);
}

TEST(RaceHudRules, PicturesByChosenCar) {
  EXPECT_STREQ(HudPicturesForCar(2).numeralFont, "vk.dat/font/numeralO.tga");
  EXPECT_STREQ(HudPicturesForCar(3).needle, "vk.dat/overlay/handRED.tga");
  EXPECT_STREQ(HudPicturesForCar(5).digitFont, "vk.dat/overlay/vauhtiB.tga");
  EXPECT_STREQ(HudPicturesForCar(5).dial, "vk.dat/overlay/speedoY.tga");
  EXPECT_STREQ(HudPicturesForCar(1).needle, "vk.dat/overlay/handYELL.tga");
  EXPECT_STREQ(HudPicturesForCar(7).digitFont, "vk.dat/overlay/vauhti.tga");
}

class RaceHudTest : public ::testing::Test {
 protected:
  // The pictures are read from the data folder, so it has to be set before a test calls Load.
  DataFolderGuard guard{KR_BIN_DIR};
  TestRaceView view;
};

// The needle's quad: the centre of its four corners.
Vec3 NeedleCentre(const RecordingDevice& d) {
  std::vector<Vec3> quad;
  // Keeps the last quad begun. The needle is drawn after the dial's ticks, so this is the needle;
  // at least one quad must have been drawn, since the pointer is used without a null check.
  const DeviceCall* begin = nullptr;
  for (size_t i = 0; i < d.calls.size(); ++i)
    if (d.calls[i].op == "BeginPrimitive" && d.calls[i].args[0] == 7) begin = &d.calls[i];
  Vec3 sum(0, 0, 0);
  // Counts only real vertices, not the empty call that ends the quad. The mean of the corners does
  // not depend on how the needle is turned about its own middle.
  int n = 0;
  for (const DeviceCall* c = begin + 1; c < d.calls.data() + d.calls.size() && c->op == "AddVertex"; ++c)
    if (!c->vertices.empty()) {
      sum = sum.Add(c->vertices[0].position);
      ++n;
    }
  return n ? sum.Scale(1.0f / float(n)) : sum;
}

TEST_F(RaceHudTest, DialTicksNeedleAndDigits) {
  RaceHud hud;
  RecordingDevice device;
  hud.Load(3, &device);
  ASSERT_NE(hud.digits, nullptr);
  EXPECT_FALSE(hud.digits->IsInvalid());
  // Load publishes the dial through a global pointer into this hud, which lives on the test's
  // stack. Release has to clear it again, as checked at the end, or it would dangle.
  EXPECT_EQ(gSpeedometerDial, &hud.dial);
  EXPECT_EQ(hud.dial.material->texture, hud.dialTexture);
  EXPECT_EQ(hud.needle.material->srcBlend, 4);
  EXPECT_EQ(hud.needle.material->dstBlend, 5);
  RaceHudFrame frame;
  frame.racing = 0;  // no minimap, no texts
  frame.playerStepDistance = 0;
  EXPECT_FLOAT_EQ(hud.Draw(&device, nullptr, nullptr, frame), 0);
  // 51 ticks and one needle, each a quad.
  int quads = 0;
  for (const DeviceCall& c : device.calls)
    if (c.op == "BeginPrimitive" && c.args[0] == 7) ++quads;
  EXPECT_EQ(quads, 52);
  // Standing still: the needle straight up, 120 above the dial's centre.
  Vec3 n = NeedleCentre(device);
  // With the needle's middle 120 above it, the dial's centre is (634, 474). At full speed the
  // middle lies 120 to the left of that centre instead, at (514, 474).
  EXPECT_NEAR(n.x, 634, 1e-3);
  EXPECT_NEAR(n.y, 354, 1e-3);
  // 11 labels of the numeral font and the digits 000 and K: 14 + the labels' glyphs.
  EXPECT_GE(device.Count("DrawSprite"), 4 + 11);
  // Pinned at the left end.
  device.ClearLog();
  // 40 * 9 = 360 is past the dial's end, so both the returned speed and the needle stop at 300.
  frame.playerStepDistance = 40;
  EXPECT_FLOAT_EQ(hud.Draw(&device, nullptr, nullptr, frame), 300);
  n = NeedleCentre(device);
  EXPECT_NEAR(n.x, 514, 1e-3);
  EXPECT_NEAR(n.y, 474, 1e-3);
  hud.Release();
  EXPECT_EQ(gSpeedometerDial, nullptr);
}

TEST_F(RaceHudTest, WrongWayNeedsTwoFallingIntervalsInARow) {
  RaceHud hud;
  RecordingDevice device;
  hud.Load(1, &device);
  BitmapFont font("zd.dat/menu/techno.tga", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.!':*\xF6\xE4\xC4\xFC",
                  12, 0);
  ASSERT_FALSE(font.IsInvalid());
  RaceHudFrame frame;
  frame.racing = 0;
  // Each call draws a frame and so feeds the hud's distance history. The expectations below form
  // one sequence and cannot be reordered.
  auto shows = [&](int frameNo, float distance) {
    frame.frame = frameNo;
    frame.playerDistance = distance;
    device.ClearLog();
    const int before = 0;
    hud.Draw(&device, &font, nullptr, frame);
    int glyphs = before;
    for (const DeviceCall& c : device.calls)
      if (c.op == "DrawSprite" && c.object == font.quad) ++glyphs;
    return glyphs == 8;  // "Wrong Way": eight glyphs
  };
  // Distances are taken on frames divisible by 8. The history runs 1000, 1100, 1050, 900: at frame
  // 16 only one interval has fallen, at frame 24 two have.
  EXPECT_FALSE(shows(0, 1000));
  EXPECT_FALSE(shows(8, 1100));
  EXPECT_FALSE(shows(16, 1050));  // one step back
  EXPECT_FALSE(shows(20, 900));   // between the 8th frames nothing shifts
  EXPECT_TRUE(shows(24, 900));    // two falling intervals
  // Frame 25 takes no sample, so the warning stays although the car is far ahead again. Frame 32
  // samples 2000, a rise over 900, and ends it.
  EXPECT_TRUE(shows(25, 2000));
  EXPECT_FALSE(shows(32, 2000));
}

TEST_F(RaceHudTest, TheFadeReachesOneOnItsHundredAndFirstStep) {
  RaceHud hud;
  RecordingDevice device;
  // Load takes a null device here; Fade gets its device with each call.
  hud.Load(1, nullptr);
  int locked = 1;
  int unlockedAt = -1;
  // The limit of 300 frames lets a fade that never unlocks fail the check below, with unlockedAt
  // still -1, instead of looping forever.
  for (int frame = 0; frame < 300 && unlockedAt < 0; ++frame) {
    device.ClearLog();
    hud.Fade(&device, frame, &locked);
    if (!locked) {
      unlockedAt = frame;
      // The frame that brings the fade to 1 clears the lock and draws no quad itself.
      EXPECT_EQ(device.Count("DrawPolygon"), 0);
    } else {
      ASSERT_EQ(device.Count("DrawPolygon"), 1) << frame;
      const DeviceCall* q = device.Last("DrawPolygon");
      // Vertex 2 is the corner opposite the origin, so the quad reaches across the whole 640 by
      // 480 screen.
      EXPECT_FLOAT_EQ(q->vertices[2].position.x, 640);
      EXPECT_FLOAT_EQ(q->vertices[2].position.y, 480);
      EXPECT_FLOAT_EQ(q->vertices[0].position.z, 1);
      // The quad is drawn with the value that fade holds after the call, so the step is taken
      // before drawing.
      EXPECT_FLOAT_EQ(q->vertices[0].r, hud.fade);
      EXPECT_EQ(device.Last("SetMaterial")->material.srcBlend, 0);
      EXPECT_EQ(device.Last("SetMaterial")->material.dstBlend, 4);
    }
    if (frame == 164) EXPECT_LT(hud.fade, 1.0f);
  }
  EXPECT_EQ(unlockedAt, 165);
  EXPECT_GE(hud.fade, 1.0f);
  // Unlocked: nothing more.
  device.ClearLog();
  hud.Fade(&device, 200, &locked);
  EXPECT_TRUE(device.calls.empty());
}

TEST_F(RaceHudTest, ScreenshotsAreNumberedFromOneInEveryRace) {
  ScratchFolder folder;
  const auto kept = std::filesystem::current_path();
  // Screenshots are saved under a bare file name, so they land in the current folder. Working in a
  // scratch folder keeps them out of the source tree and makes the numbers start on empty ground.
  std::filesystem::current_path(folder.path());
  RaceHud hud;
  hud.Load(1, nullptr);
  RecordingDevice device;
  // The second argument asks for a picture: 0 returns 0 and neither grabs the frame buffer nor
  // uses up a number.
  EXPECT_EQ(hud.Screenshot(&device, 0), 0);
  EXPECT_EQ(hud.Screenshot(&device, 1), 1);
  EXPECT_EQ(hud.Screenshot(&device, 1), 1);
  EXPECT_TRUE(std::filesystem::exists(folder.File("snap1.jpg")));
  EXPECT_TRUE(std::filesystem::exists(folder.File("snap2.jpg")));
  EXPECT_EQ(device.Count("GrabFrameBuffer"), 2);
  // Every grabbed frame buffer has to be released, so the two counts must match.
  EXPECT_EQ(device.Count("ReleaseFrameBuffer"), 2);
  hud.StartRace();
  // The old picture is removed so that finding snap1.jpg again proves that the count restarted; a
  // count that ran on would have written snap3.jpg.
  std::filesystem::remove(folder.File("snap1.jpg"));
  EXPECT_EQ(hud.Screenshot(&device, 1), 1);
  EXPECT_TRUE(std::filesystem::exists(folder.File("snap1.jpg")));
  EXPECT_FALSE(std::filesystem::exists(folder.File("snap3.jpg")));
  // Reading the file back shows that it is a whole picture and not just an existing name.
  Image back(folder.File("snap1.jpg").c_str());
  EXPECT_EQ(back.error, 0);
  EXPECT_EQ(back.width, 640);
  // The former folder is restored before the scratch folder goes out of scope, so the process is
  // not left in a folder that may be gone.
  std::filesystem::current_path(kept);
}

}  // namespace
