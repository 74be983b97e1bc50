// The video driver loader on small test plug-ins, and the device utilities.
#include "engine/video_driver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engine/material.h"
#include "engine/texture.h"
#include "media/image.h"
#include "platform/system.h"
#include "tests/support/recording_device.h"

namespace {

// Loads small plug-ins from the test folder through VideoDriver, then reads counters that the
// plug-ins themselves export, so a test can tell which device requests really reached the plug-in.
// A driver goes from a path to an open or refused state in its constructor, and an open one can
// still turn to failed at its first device request. The later tests turn to RenderDevice's static
// helpers and to RecordingDevice, whose text log, copied arguments, projection and texture store
// are checked against known numbers.
std::string TestPlugin(const char* name) { return std::string(KR_TEST_DIR) + "/test_" + name + ".vd"; }

// Gives -1 when the plug-in lacks the export, so a missing counter is never mistaken for a count
// of zero. The function lives in the loaded library, so the driver must still exist when this is
// called.
int PluginCounter(VideoDriver& driver, const char* name) {
  auto fn = reinterpret_cast<int (*)()>(LibrarySymbol(driver.module, name));
  return fn ? fn() : -1;
}

TEST(VideoDriver, GoodPluginOpensAndGivesElementZero) {
  VideoDriver driver(TestPlugin("good").c_str());
  ASSERT_TRUE(driver.IsOpen());
  EXPECT_EQ(driver.failed, 0);
  EXPECT_EQ(driver.version, 7);
  EXPECT_EQ(driver.logo, 3);
  EXPECT_STREQ(driver.driverName.Get(), "Test driver");
  EXPECT_STREQ(driver.fileName.Get(), TestPlugin("good").c_str());
  EXPECT_NE(driver.module, nullptr);
  EXPECT_EQ(PluginCounter(driver, "TestDeviceCalls"), 0);

  // The default request asks the plug-in for 11 devices, and CreateDevice(3) asks for 3. Both
  // return the same pointer, because the driver hands out element zero of the array whatever the
  // count.
  RenderDevice* device = driver.CreateDefaultDevice();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(PluginCounter(driver, "TestLastDeviceCount"), 11);
  EXPECT_EQ(driver.CreateDevice(3), device);
  EXPECT_EQ(PluginCounter(driver, "TestLastDeviceCount"), 3);
  EXPECT_TRUE(driver.IsOpen());
}

TEST(VideoDriver, PluginIsFoundBesideTheProgram) {
  // The test programs and the test plug-ins share one folder.
  ASSERT_EQ(ModuleDir(), std::string(KR_TEST_DIR));
  VideoDriver driver("test_good.vd");
  EXPECT_TRUE(driver.IsOpen());
  // The name stays as it was given; the folder where the file was found is not written back into
  // it.
  EXPECT_STREQ(driver.fileName.Get(), "test_good.vd");
}

TEST(VideoDriver, MissingFileLeavesTheDriverClosedAndUnknown) {
  // One bare name and one absolute path, so that the search beside the program and the direct open
  // both fail.
  for (const char* file : {"no_such_driver.vd", "/nonexistent/d3d.vd"}) {
    VideoDriver driver(file);
    EXPECT_FALSE(driver.IsOpen()) << file;
    EXPECT_EQ(driver.failed, 1);
    EXPECT_STREQ(driver.driverName.Get(), "Unknown");
    EXPECT_EQ(driver.module, nullptr);
    EXPECT_EQ(driver.version, 0);
    EXPECT_EQ(driver.CreateDefaultDevice(), nullptr);
  }
}

TEST(VideoDriver, NullFileNameFails) {
  VideoDriver driver(nullptr);
  EXPECT_FALSE(driver.IsOpen());
  EXPECT_STREQ(driver.driverName.Get(), "Unknown");
  EXPECT_EQ(driver.CreateDefaultDevice(), nullptr);
}

TEST(VideoDriver, FileThatIsNoLibraryFails) {
  // A plain file of the name is refused without a crash or a dialog.
  std::string path = std::string(KR_TEST_DIR) + "/not_a_library.vd";
  // The file has to exist for this case: the open then fails on the content and not on a missing
  // name.
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("not a shared object", f);
  std::fclose(f);
  VideoDriver driver(path.c_str());
  EXPECT_FALSE(driver.IsOpen());
  EXPECT_STREQ(driver.driverName.Get(), "Unknown");
  std::remove(path.c_str());
}

// Every way a loaded plug-in can be unusable: refused, named "Unknown", and
// its GetIDevices (where it has one) never called.
TEST(VideoDriver, UnusablePluginsAreRefused) {
  for (const char* kind : {"zero_logo", "no_devices", "no_version", "no_name", "no_logo"}) {
    SCOPED_TRACE(kind);
    VideoDriver driver(TestPlugin(kind).c_str());
    EXPECT_NE(driver.module, nullptr);  // loaded, and kept until the destructor
    EXPECT_FALSE(driver.IsOpen());
    EXPECT_STREQ(driver.driverName.Get(), "Unknown");
    EXPECT_EQ(driver.CreateDefaultDevice(), nullptr);
    // Read after CreateDefaultDevice, so zero shows that neither the constructor nor that request
    // called into the plug-in. A plug-in without the counter would give -1 and fail here.
    int calls = PluginCounter(driver, "TestDeviceCalls");
    EXPECT_EQ(calls, 0);
  }
}

TEST(VideoDriver, ZeroLogoIsRefusedAlthoughTheOtherExportsExist) {
  VideoDriver driver(TestPlugin("zero_logo").c_str());
  EXPECT_FALSE(driver.IsOpen());
  // The zero value itself causes the refusal. The version and the getDevices pointer are filled in
  // all the same, so code must ask IsOpen and not take a non-null getDevices as permission to call
  // it.
  EXPECT_EQ(driver.logo, 0);
  EXPECT_EQ(driver.version, 7);
  EXPECT_NE(driver.getDevices, nullptr);
}

TEST(VideoDriver, NoDeviceFromThePluginMarksTheDriverFailed) {
  for (const char* kind : {"null_array", "null_element"}) {
    SCOPED_TRACE(kind);
    VideoDriver driver(TestPlugin(kind).c_str());
    // The exports are all good here, so the driver opens; the fault shows only when the plug-in
    // returns no array, or an array whose first element is null. That first request closes the
    // driver for good.
    ASSERT_TRUE(driver.IsOpen());
    EXPECT_EQ(driver.CreateDefaultDevice(), nullptr);
    EXPECT_FALSE(driver.IsOpen());
    EXPECT_EQ(PluginCounter(driver, "TestDeviceCalls"), 1);
    // Later calls return null at once.
    EXPECT_EQ(driver.CreateDevice(11), nullptr);
    EXPECT_EQ(PluginCounter(driver, "TestDeviceCalls"), 1);
  }
}

TEST(VideoDriver, TheGamesPluginLoads) {
  // Headless, the plug-in takes SDL's offscreen driver only when it is named.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // The variable is set before the load so that it is in place whenever SDL reads it, and the zero
  // overwrite argument keeps a value the environment already holds.
  VideoDriver driver((std::string(KR_BIN_DIR) + "/d3d.vd").c_str());
  ASSERT_TRUE(driver.IsOpen());
  EXPECT_STREQ(driver.driverName.Get(), "OpenGL");
  EXPECT_NE(driver.logo, 0);
  RenderDevice* device = driver.CreateDefaultDevice();
  ASSERT_NE(device, nullptr);
  EXPECT_NE(device->textureManager, nullptr);
  // Not opened: nothing to shut down but the call is harmless.
  device->Shutdown();
}

TEST(VideoDriver, FrameImagesComeFromTheProgram) {
  Image* image = KrNewFrameImage(640, 480, 24);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 640);
  // 640 pixels of 24 bits are 640 * 3 = 1920 bytes. A zero width or a depth of 5 bits gives null
  // instead of an image.
  EXPECT_EQ(image->bytesPerRow, 1920);
  KrDeleteFrameImage(image);
  EXPECT_EQ(KrNewFrameImage(0, 480, 24), nullptr);
  EXPECT_EQ(KrNewFrameImage(640, 480, 5), nullptr);
}

TEST(DeviceUtilities, ViewportClearAllAndState) {
  RecordingDevice device;
  device.viewport = {10, 20, 300, 200};
  Viewport v = RenderDevice::GetViewport(&device);
  EXPECT_EQ(v.x, 10);
  EXPECT_EQ(v.y, 20);
  // The viewport holds a corner and a size, not two corners: 10 + 300 = 310 and 20 + 200 = 220.
  EXPECT_EQ(v.x + v.width, 310);
  EXPECT_EQ(v.y + v.height, 220);

  RenderDevice::ClearAll(&device);
  EXPECT_EQ(device.Text(), "Clear 15\n");

  device.SetState(2, 1);
  EXPECT_NE(RenderDevice::GetState(&device, 2), 0);
  device.SetState(2, 0);
  EXPECT_EQ(RenderDevice::GetState(&device, 2), 0);
  // State numbers are bit masks and GetState returns the stored bits under the mask. With 8 set
  // and 2 clear, asking for 10 (8 + 2) gives 8.
  device.SetState(8, 1);
  EXPECT_EQ(RenderDevice::GetState(&device, 2), 0);
  EXPECT_EQ(RenderDevice::GetState(&device, 10), 8);
}

}  // namespace

namespace {

TEST(RecordingDevice, LogsEveryCallInOrder) {
  RecordingDevice device;
  float black[3] = {0, 0, 0};
  device.SetFramePhase(0);
  device.SetBackgroundColor(black);
  RenderDevice::ClearAll(&device);
  device.SetState(2, 0);
  RenderVertex v[4] = {};
  device.DrawPolygon(v, 4);
  device.BeginPrimitive(3);
  device.AddVertex(&v[0]);
  // A null vertex is logged as such and not dropped, so a caller that passes one shows up in the
  // text.
  device.AddVertex(nullptr);
  device.SetState(2, 1);
  device.SetFramePhase(2);
  EXPECT_EQ(device.Text(),
            "SetFramePhase 0\nSetBackgroundColor 0 0 0\nClear 15\nSetState 2 0\nDrawPolygon 4\n"
            "BeginPrimitive 3\nAddVertex\nAddVertex null\nSetState 2 1\nSetFramePhase 2\n");
  EXPECT_EQ(device.Count("SetState"), 2);
  ASSERT_NE(device.Last("DrawPolygon"), nullptr);
  EXPECT_EQ(device.Last("DrawPolygon")->vertices.size(), 4u);
  EXPECT_EQ(device.renderState, kStateTransform | kStateDepth);
}

TEST(RecordingDevice, KeepsCopiesOfWhatItWasGiven) {
  RecordingDevice device;
  {
    Material m;
    m.SetBlend(4, 5);
    m.opacity = 0.25f;
    device.SetMaterial(&m);
    FogSettings fog;
    fog.enabled = 1;
    device.SetFog(&fog);
  }
  // The material and the fog settings went out of scope with the block above, so the log can pass
  // only if it holds copies and not the pointers it was handed.
  const DeviceCall* set = device.Last("SetMaterial");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->material.srcBlend, 4);
  EXPECT_EQ(set->material.dstBlend, 5);
  EXPECT_FLOAT_EQ(set->material.opacity, 0.25f);
  EXPECT_EQ(set->material.flags & kMaterialBlended, kMaterialBlended);
  EXPECT_EQ(device.Last("SetFog")->fog.enabled, 1);
}

TEST(RecordingDevice, ProjectsLikeThePlugin) {
  RecordingDevice device;
  device.SetPerspective(1.0f, 1.0f, 1.0f, 1000.0f);
  // The first point lies on the view axis and lands at the centre of 640 by 480. The second has x
  // / z = 1 and lands at 320 + 240 = 560: x is scaled by half the height, not half the width. The
  // depth comes out unscaled.
  Vec3 a(0, 0, 100), b(100, 0, 100), out;
  device.ProjectPoint(&out, &a);
  EXPECT_FLOAT_EQ(out.x, 320);
  EXPECT_FLOAT_EQ(out.y, 240);
  EXPECT_FLOAT_EQ(out.z, 100);
  device.ProjectPoint(&out, &b);
  EXPECT_FLOAT_EQ(out.x, 560);
  EXPECT_EQ(device.Last("ProjectPoint")->result.x, out.x);
  // The view matrix is the camera's own placement. A camera moved to z = -100 therefore sees the
  // origin 100 in front of it, not behind.
  Matrix4 camera = Matrix4::TranslationXyz(0, 0, -100);
  device.SetViewMatrix(&camera);
  Vec3 origin(0, 0, 0);
  device.ProjectPoint(&out, &origin);
  EXPECT_FLOAT_EQ(out.z, 100);
}

TEST(RecordingDevice, WithoutTheLogTheStateStillFollows) {
  RecordingDevice logged, quiet;
  quiet.logCalls = false;
  Matrix4 camera = Matrix4::TranslationXyz(0, 0, -100);
  Matrix4 placed = Matrix4::TranslationXyz(30, -10, 20);
  Vec3 p(1, 2, 3);
  // Three projections for each device: before any matrix, after the view matrix, and after the
  // world matrix. Both run the same arithmetic, so they are compared exactly.
  Vec3 out[2][3];
  RecordingDevice* devices[2] = {&logged, &quiet};
  for (int d = 0; d < 2; ++d) {
    RecordingDevice& device = *devices[d];
    device.SetDisplayMode(640, 480);
    device.SetPerspective(1.0f, 1.0f, 1.0f, 1000.0f);
    device.SetState(2, 0);
    device.ProjectPoint(&out[d][0], &p);
    device.SetViewMatrix(&camera);
    device.ProjectPoint(&out[d][1], &p);
    device.SetWorldMatrix(&placed);
    device.ProjectPoint(&out[d][2], &p);
    RenderVertex v[3] = {};
    device.BeginPrimitive(3);
    for (int i = 0; i < 100; ++i) device.AddVertex(&v[0]);
    device.DrawPolygon(v, 3);
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(out[0][i].x, out[1][i].x) << i;
    EXPECT_EQ(out[0][i].y, out[1][i].y) << i;
    EXPECT_EQ(out[0][i].z, out[1][i].z) << i;
  }
  // Without these two checks, two devices that both ignored their matrices would also agree and
  // pass.
  EXPECT_NE(out[1][0].z, out[1][1].z);  // the view moved the point
  EXPECT_NE(out[1][1].x, out[1][2].x);  // ... and so did the world matrix
  EXPECT_EQ(quiet.renderState, logged.renderState);
  EXPECT_EQ(quiet.viewport.width, 640);
  EXPECT_TRUE(quiet.calls.empty());
  EXPECT_FALSE(logged.calls.empty());
}

TEST(RecordingDevice, GrabGivesAFrameOfTheBackground) {
  RecordingDevice device;
  float red[3] = {1, 0, 0};
  device.SetBackgroundColor(red);
  Image* frame = device.GrabFrameBuffer(1);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->width, 640);
  EXPECT_EQ(frame->height, 480);
  EXPECT_EQ(frame->format, Rgb24);
  // The background is pure red, yet byte 0 is 0 and byte 2 is 255: pixels are stored blue first,
  // despite the format's name.
  EXPECT_EQ(frame->pixels[0], 0);
  EXPECT_EQ(frame->pixels[2], 255);
  device.ReleaseFrameBuffer();
}

TEST(RecordingDevice, TextureStoreKnowsUploadsNotAddresses) {
  RecordingDevice device;
  RecordingTextureManager& store = device.textures;
  Image image(2, 2, Argb32);
  // Four pixels of four bytes make the 16 bytes cleared here.
  std::memset(image.pixels, 0, 16);
  auto* kept = Texture::TextureFromImage(&image, "kept", 0, 1);
  ASSERT_EQ(store.Upload(kept), 1);
  EXPECT_EQ(store.IsUploaded(kept), 1);
  // Freed without a release: the address may come back for another texture.
  alignas(Texture) unsigned char storage[sizeof(Texture)];
  Texture* first = new (storage) Texture(&image, "first", 0, 1);
  store.Upload(first);
  first->~Texture();
  // Built in the same storage, so it has the address of the texture just destroyed. A store that
  // remembered plain addresses would report it as uploaded.
  Texture* second = new (storage) Texture(&image, "second", 0, 1);
  EXPECT_EQ(store.IsUploaded(second), 0);
  second->~Texture();
  store.ReleaseAll();
  EXPECT_EQ(store.IsUploaded(kept), 0);
  // Makes the next upload report failure, and a failed upload must not mark the texture as
  // present.
  store.uploadResult = 0;
  EXPECT_EQ(store.Upload(kept), 0);
  EXPECT_EQ(store.IsUploaded(kept), 0);
  EXPECT_EQ(store.log.front(), "Upload kept");
  EXPECT_EQ(store.releaseAllCount, 1);
  delete kept;
}

}  // namespace
