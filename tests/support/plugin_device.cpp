/*
 * Keeps one driver and one device for the whole process, opened on demand and shared by later
 * callers.
 */
#include "tests/support/plugin_device.h"

#include <cstdlib>
#include <string>

#include "engine/video_driver.h"
#include "media/image.h"

namespace {
VideoDriver* gDriver = nullptr;
RenderDevice* gDevice = nullptr;
}  // namespace

RenderDevice* OpenPluginDevice() {
  if (gDevice) return gDevice;
  // The final 0 leaves a value from the environment alone.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (!gDriver) gDriver = new VideoDriver((std::string(KR_BIN_DIR) + "/d3d.vd").c_str());
  if (!gDriver->IsOpen()) return nullptr;
  RenderDevice* device = gDriver->CreateDefaultDevice();
  if (!device) return nullptr;
  device->SetDisplayMode(640, 480);
  // A device whose window did not open cannot grab a frame.
  device->SetFramePhase(0);
  Image* probe = device->GrabFrameBuffer(1);
  device->ReleaseFrameBuffer();
  if (!probe) return nullptr;
  // Stored only once the probe has worked, so after a failure the next call tries again with the
  // driver already loaded.
  gDevice = device;
  return gDevice;
}

VideoDriver* PluginDriver() { return gDriver; }

void ClosePluginDevice() {
  // The device goes first, while its driver is still loaded.
  if (gDevice) gDevice->Shutdown();
  gDevice = nullptr;
  delete gDriver;
  gDriver = nullptr;
}
