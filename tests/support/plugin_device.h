// The real video-driver plug-in ("d3d.vd" in build/bin) and its device, for
// the GL tests. Headless by default: SDL_VIDEODRIVER is set to "offscreen"
// when it is not set, which gives a real OpenGL context on Mesa's software
// renderer without an X server.
#pragma once
#include "engine/render_device.h"

class VideoDriver;

// The device after SetDisplayMode (640, 480), opened on the first call and
// kept until ClosePluginDevice. Null when the plug-in or its window cannot
// be opened.
RenderDevice* OpenPluginDevice();
VideoDriver* PluginDriver();
// Shutdown and unload; the next OpenPluginDevice starts afresh.
void ClosePluginDevice();
