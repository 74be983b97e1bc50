// The video driver: loads the plug-in library ("d3d.vd") and hands out its
// RenderDevice.
#pragma once
#include "engine/owned_string.h"
#include "engine/render_device.h"

class VideoDriver {
 public:
  // Loads the plug-in; never throws. A name without a '/' is looked for in
  // the folder of the running program. Check IsOpen afterwards.
  explicit VideoDriver(const char* file);
  // Unloads the library when loaded. The device is not owned: call
  // RenderDevice::Shutdown before deleting the driver.
  virtual ~VideoDriver();
  VideoDriver(const VideoDriver&) = delete;
  VideoDriver& operator=(const VideoDriver&) = delete;

  bool IsOpen() const { return failed == 0; }
  // Element 0 of GetIDevices (n); null (and the driver marked failed) when
  // the plug-in gives no array or a null first element.
  RenderDevice* CreateDevice(int n);
  RenderDevice* CreateDefaultDevice() { return CreateDevice(11); }

  GetIDevicesFn getDevices = nullptr;
  int failed = 0;
  int version = 0;
  OwnedString fileName;
  OwnedString driverName;  // "Unknown" until the plug-in names itself
  void* module = nullptr;
  int logo = 0;
};

// Services the program offers the plug-in. The plug-in is linked against no
// part of the program: it finds these by name in the running program, so the
// frame it grabs is an Image made and freed by the program's own code.
extern "C" {
typedef Image* (*NewFrameImageFn)(int width, int height, int format);
typedef void (*DeleteFrameImageFn)(Image* image);
// Null when the picture cannot be allocated.
Image* KrNewFrameImage(int width, int height, int format);
void KrDeleteFrameImage(Image* image);
}
inline constexpr const char kNewFrameImageSymbol[] = "KrNewFrameImage";
inline constexpr const char kDeleteFrameImageSymbol[] = "KrDeleteFrameImage";
