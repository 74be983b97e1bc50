#include "engine/video_driver.h"

#include <cstring>
#include <new>
#include <string>

#include "media/helper_window.h"
#include "media/image.h"
#include "platform/system.h"

extern "C" {

__attribute__((visibility("default"), used)) Image* KrNewFrameImage(int width, int height, int format) {
  if (width <= 0 || height <= 0 || Image::BytesPerPixel(format) == 0) return nullptr;
  Image* image = new (std::nothrow) Image(width, height, format);
  if (image && (!image->valid || image->error != 0 || !image->pixels)) {
    delete image;
    image = nullptr;
  }
  return image;
}

__attribute__((visibility("default"), used)) void KrDeleteFrameImage(Image* image) { delete image; }

}  // extern "C"

namespace {

// The plug-in is looked for beside the program unless a folder is given.
std::string PluginPath(const char* file) {
  if (std::strchr(file, '/')) return file;
  return ModuleDir() + "/" + file;
}

}  // namespace

VideoDriver::VideoDriver(const char* file) {
  driverName.Set("Unknown");
  version = 0;
  logo = 0;
  failed = 0;
  module = nullptr;
  if (!file) {
    failed = 1;
    return;
  }
  fileName.Set(file);
  // The media library's helper record exists before the plug-in comes in.
  GetHelperWindow();
  // dlopen shows no dialog of its own, so there is no error mode to set.
  module = LoadLibraryFile(PluginPath(file).c_str());
  if (!module) {
    failed = 1;
    return;
  }
  getDevices = reinterpret_cast<GetIDevicesFn>(LibrarySymbol(module, "GetIDevices"));
  auto getVersion = reinterpret_cast<GetIVersionFn>(LibrarySymbol(module, "GetIVersion"));
  auto getName = reinterpret_cast<GetIDriverNameFn>(LibrarySymbol(module, "GetIDriverName"));
  auto getLogo = reinterpret_cast<GetILogoFn>(LibrarySymbol(module, "GetILogo"));
  if (getVersion) version = getVersion();
  if (getName) {
    const char* name = getName();
    if (name) driverName.Set(name);
  }
  if (getLogo) logo = getLogo();
  // Usable only with all four exports and a non-zero logo; the library stays
  // loaded until the destructor either way.
  if (!getDevices || !getVersion || !getName || !getLogo || logo == 0) {
    failed = 1;
    driverName.Set("Unknown");
  }
}

VideoDriver::~VideoDriver() {
  if (module) FreeLibraryFile(module);
  module = nullptr;
  getDevices = nullptr;
}

RenderDevice* VideoDriver::CreateDevice(int n) {
  if (failed || !getDevices) return nullptr;
  RenderDevice** devices = getDevices(n);
  if (!devices || !devices[0]) {
    failed = 1;
    return nullptr;
  }
  return devices[0];
}
