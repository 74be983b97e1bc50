// The video-driver plug-in. It offers no device yet.
#include "engine/render_device.h"

extern "C" {
__attribute__((visibility("default"))) RenderDevice** GetIDevices(int) { return nullptr; }
__attribute__((visibility("default"))) int GetIVersion() { return 1; }
__attribute__((visibility("default"))) const char* GetIDriverName() { return "OpenGL"; }
__attribute__((visibility("default"))) int GetILogo() { return 0; }
}
