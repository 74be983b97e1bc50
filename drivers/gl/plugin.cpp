// The video-driver plug-in "d3d.vd": its four exports.
#include "drivers/gl/gl_device.h"

namespace {

// One device for the life of the library.
GlRenderDevice& Device() {
  static GlRenderDevice device;
  return device;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) RenderDevice** GetIDevices(int) {
  static RenderDevice* devices[2] = {nullptr, nullptr};
  devices[0] = &Device();
  return devices;
}

__attribute__((visibility("default"))) int GetIVersion() { return 1; }

__attribute__((visibility("default"))) const char* GetIDriverName() { return "OpenGL"; }

// Usable only where it can show the game: not on a video driver that shows
// nothing unless that driver was asked for by name (tests, benchmarks).
__attribute__((visibility("default"))) int GetILogo() { return Device().VideoUsable() ? 1 : 0; }

}  // extern "C"
