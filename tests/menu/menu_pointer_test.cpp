// The animated pointer: 32 frames by the clock, loading, uploading and the
// quad it draws at the mouse.
#include "menu/menu_pointer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/material.h"
#include "engine/texture.h"
#include "media/input.h"
#include "tests/media/archive_fixture.h"
#include "tests/menu/menu_fixtures.h"
#include "tests/support/recording_device.h"

TEST(MenuPointer, FrameByTime) {
  struct Row {
    int ms, frame;
  } rows[] = {{0, 0}, {31, 0}, {32, 1}, {500, 15}, {992, 31}, {1023, 31}, {1024, 0}, {1056, 1}, {-1, 31}};
  // A frame lasts 32 ms and the cycle 1024 ms, so 500 gives frame 15 and 1056 gives 1. For -1 the
  // rule has to round down: plain integer division would give 0, while 31 continues the cycle
  // backwards.
  for (const Row& r : rows) EXPECT_EQ(PointerFrameAt(r.ms), r.frame) << r.ms;
}

TEST(MenuPointer, LoadsItsThirtyTwoFramesFromTheDataSet) {
  DataFolderGuard folder(KR_BIN_DIR);
  MenuPointer pointer;
  ASSERT_EQ(pointer.invalid, 0);
  for (Texture* t : pointer.frames) {
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 32);
    EXPECT_EQ(t->height, 32);
    EXPECT_EQ(t->format, Argb32);
    EXPECT_STREQ(t->name.Get(), "whatever");
  }
  ASSERT_NE(pointer.material, nullptr);
  // The material holds frame 1 after loading; Draw then replaces it with the frame the clock asks
  // for.
  EXPECT_EQ(pointer.material->texture, pointer.frames[1]);
  EXPECT_EQ(pointer.material->srcBlend, 4);
  EXPECT_EQ(pointer.material->dstBlend, 5);
  EXPECT_TRUE(pointer.material->flags & kMaterialTwoSided);
  EXPECT_FLOAT_EQ(pointer.x, 320);
  EXPECT_FLOAT_EQ(pointer.y, 240);
  EXPECT_FLOAT_EQ(pointer.scale, 1);
}

TEST(MenuPointer, MissingFramesLeaveItInvalidAndInert) {
  const std::string empty = std::string(KR_TEST_DIR) + "/menu_no_pointer";
  std::filesystem::create_directories(empty);
  DataFolderGuard folder(empty);
  MenuPointer pointer;
  EXPECT_EQ(pointer.invalid, 1);
  RecordingDevice device;
  // Both calls must check the invalid mark first, since there are no frames or material to rely
  // on.
  pointer.Upload(&device);
  pointer.Draw(&device);
  EXPECT_TRUE(device.calls.empty());
  EXPECT_TRUE(device.textures.log.empty());
}

TEST(MenuPointer, UploadsEveryFrameAndStopsAtARefusal) {
  DataFolderGuard folder(KR_BIN_DIR);
  MenuPointer pointer;
  ASSERT_EQ(pointer.invalid, 0);
  RecordingDevice device;
  pointer.Upload(&device);
  EXPECT_EQ(pointer.invalid, 0);
  EXPECT_EQ(device.textures.log.size(), 32u);
  EXPECT_EQ(device.textures.UploadedCount(), 32u);

  // Release takes the textures off the device but keeps the frames, so the same pointer can be
  // uploaded again below.
  pointer.Release(&device);
  EXPECT_EQ(device.textures.UploadedCount(), 0u);
  EXPECT_EQ(device.textures.log.back(), "Release whatever");

  RecordingDevice refusing;
  refusing.textures.uploadResult = 0;
  pointer.Upload(&refusing);
  EXPECT_EQ(pointer.invalid, 1);
  // The first refusal ends the loop, so only one of the 32 frames was tried.
  EXPECT_EQ(refusing.textures.log.size(), 1u);

  // A frame gone: the pointer is marked and the other frames still go.
  MenuPointer second;
  ASSERT_EQ(second.invalid, 0);
  delete second.frames[3];
  // The pointer must not keep the address of a deleted texture, as Upload would use it. Null is
  // what Upload recognizes as a missing frame.
  second.frames[3] = nullptr;
  RecordingDevice device2;
  second.Upload(&device2);
  EXPECT_EQ(second.invalid, 1);
  // A missing frame is skipped rather than ending the loop, unlike a refused upload: 32 - 1 = 31.
  EXPECT_EQ(device2.textures.log.size(), 31u);
}

TEST(MenuPointer, DrawsTheClocksFrameAtTheMouse) {
  DataFolderGuard folder(KR_BIN_DIR);
  menutest::Clock clock;
  MenuPointer pointer;
  ASSERT_EQ(pointer.invalid, 0);
  Mouse mouse;
  pointer.mouse = &mouse;
  pointer.scale = 2.0f;
  gMouseX = 100;
  gMouseY = 50;
  // 992 / 32 = 31, the last frame, so the further 32 ms below reach 1024 and wrap to frame 0.
  clock.Advance(992);
  RecordingDevice device;
  pointer.Draw(&device);
  EXPECT_EQ(pointer.frame, 31);
  EXPECT_FLOAT_EQ(pointer.x, 100);
  ASSERT_EQ(device.Ops(), (std::vector<std::string>{"SetState", "SetMaterial", "DrawPolygon", "SetState"}));
  EXPECT_EQ(device.calls[0].args, (std::vector<float>{2, 0}));
  EXPECT_EQ(device.calls[1].material.texture, pointer.frames[31]);
  const auto& v = device.calls[2].vertices;
  ASSERT_EQ(v.size(), 4u);
  // The frame's top left corner sits at the mouse, and a 32 pixel frame at scale 2 reaches 100 +
  // 64 = 164 and 50 + 64 = 114. The tint is white at the mouse and darkest at the opposite corner.
  struct Corner {
    float x, y, u, v, r, g, b;
  } corners[4] = {{100, 50, 0, 0, 1, 1, 1},
                  {164, 50, 1, 0, 1, 0.8f, 0.4f},
                  {164, 114, 1, 1, 0.4f, 0.3f, 0.2f},
                  {100, 114, 0, 1, 1, 0.8f, 0.4f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[i].position.x, corners[i].x) << i;
    EXPECT_FLOAT_EQ(v[i].position.y, corners[i].y) << i;
    EXPECT_FLOAT_EQ(v[i].position.z, 0.8f);
    EXPECT_FLOAT_EQ(v[i].uv0.x, corners[i].u);
    EXPECT_FLOAT_EQ(v[i].uv0.y, corners[i].v);
    EXPECT_FLOAT_EQ(v[i].r, corners[i].r);
    EXPECT_FLOAT_EQ(v[i].g, corners[i].g);
    EXPECT_FLOAT_EQ(v[i].b, corners[i].b);
    EXPECT_FLOAT_EQ(v[i].alpha, 1);
  }
  clock.Advance(32);
  // Clearing the log makes index 1 the SetMaterial of the second Draw.
  device.ClearLog();
  pointer.Draw(&device);
  EXPECT_EQ(pointer.frame, 0);
  EXPECT_EQ(device.calls[1].material.texture, pointer.frames[0]);
  // The mouse was declared after the pointer and is destroyed before it, so the link is cut first.
  // The mouse position is global and is reset for the tests that follow.
  pointer.mouse = nullptr;
  gMouseX = gMouseY = 0;
}
