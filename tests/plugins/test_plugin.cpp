// Small video-driver plug-ins for the loader's tests. One source, built once
// per case with a KR_PLUGIN_* definition that breaks one thing.
#include "frontend/null_device.h"

namespace {
NullRenderDevice gDevice;
int gDeviceCalls = 0;
int gLastCount = 0;
}  // namespace

#define KR_EXPORT extern "C" __attribute__((visibility("default")))

// How often GetIDevices was called, and with what.
KR_EXPORT int TestDeviceCalls() { return gDeviceCalls; }
KR_EXPORT int TestLastDeviceCount() { return gLastCount; }

#ifndef KR_PLUGIN_NO_DEVICES
KR_EXPORT RenderDevice** GetIDevices(int count) {
  ++gDeviceCalls;
  gLastCount = count;
#if defined(KR_PLUGIN_NULL_ARRAY)
  return nullptr;
#elif defined(KR_PLUGIN_NULL_ELEMENT)
  static RenderDevice* nullFirst[2] = {nullptr, &gDevice};
  return nullFirst;
#else
  static RenderDevice* devices[2] = {&gDevice, nullptr};
  return devices;
#endif
}
#endif

#ifndef KR_PLUGIN_NO_VERSION
KR_EXPORT int GetIVersion() { return 7; }
#endif

#ifndef KR_PLUGIN_NO_NAME
KR_EXPORT const char* GetIDriverName() { return "Test driver"; }
#endif

#ifndef KR_PLUGIN_NO_LOGO
KR_EXPORT int GetILogo() {
#ifdef KR_PLUGIN_ZERO_LOGO
  return 0;
#else
  return 3;
#endif
}
#endif
