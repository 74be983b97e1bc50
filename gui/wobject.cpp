#include "gui/wobject.h"

#include <cstring>
#include <string>

#include "gui/wobject_icon.h"
#include "gui/wobject_list_view.h"
#include "gui/wobject_popup.h"
#include "gui/wobject_scroll.h"
#include "gui/wobject_splash.h"
#include "platform/single_instance.h"
#include "platform/system.h"

const char kIconClass[] = "WObjectIconClass";
const char kIconPopupClass[] = "WObjectIconPopupClass";
const char kPopupClass[] = "WObjectPopupClass";
const char kScrollVClass[] = "WObjectScrollVClass";
const char kScrollAreaVClass[] = "WObjectScrollAreaVClass";
const char kScrollBarVClass[] = "WObjectScrollBarVClass";
const char kSplashClass[] = "WObjectSplashClass";
const char kListViewClass[] = "WObjectListViewClass";

namespace {

void* gWObjectInstance = nullptr;
gdi::Window gWObjectHiddenWindow = nullptr;
char gWObjectClassName[128] = "";
// The lock taken by the single-instance test, waiting for the hidden window
// that carries it; then the lock the hidden window holds.
int gPendingLock = 0;
int gHiddenWindowLock = 0;

// The program's own module stands behind the null handle; the library keeps
// a token for it, since a null instance means "not started".
char gProgramModule;

void* InstanceToken(void* instance) { return instance ? instance : &gProgramModule; }

// The module's file name, at most 255 characters; false when it cannot be read.
bool ModuleFileName(void* instance, std::string* name) {
  if (!instance || instance == &gProgramModule) {
    *name = ModulePath();
  } else {
    const WObjectModule* m = static_cast<const WObjectModule*>(instance);
    if (!m->fileName) return false;
    *name = m->fileName;
  }
  if (name->empty()) return false;
  if (name->size() > 255) name->resize(255);
  return true;
}

}  // namespace

const char* WObject::GetErrorText() { return "This object has no error string server."; }

void BuildInternalClassName(const char* path, char* out) {
  std::strcpy(out, "W05ic");
  size_t n = std::strlen(out);
  size_t len = path ? std::strlen(path) : 0;
  if (len > 100) len = 100;
  for (size_t i = 0; i < len; ++i) {
    char c = path[i];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '1' && c <= '9')) out[n++] = c;
  }
  out[n] = 0;
}

const char* GetInternalClassName(void* instance) {
  if (gWObjectClassName[0]) return gWObjectClassName;
  std::string path;
  if (!ModuleFileName(InstanceToken(instance), &path)) return "W05InternalClass";
  BuildInternalClassName(path.c_str(), gWObjectClassName);
  return gWObjectClassName;
}

WObjectLibrary::WObjectLibrary(void* instance, int options) {
  status = kWObjectFailed;
  if (options & 1) {
    // Taking the name is the test: when it is held, the other instance (or
    // this process's own hidden window) is there, and is asked forward.
    const char* name = GetInternalClassName(instance);
    int lock = TakeInstanceName(name);
    if (lock == 0) {
      status = kWObjectOtherInstance;
      AskInstanceToRaise(name);
      return;
    }
    if (lock > 0) {
      ReleaseInstanceName(gPendingLock);
      gPendingLock = lock;
    }
  }
  RegisterWindowClasses(instance);
  // A lock that no hidden window came to carry (the library had already
  // started) would make this process findable without one: let it go.
  if (gPendingLock) {
    ReleaseInstanceName(gPendingLock);
    gPendingLock = 0;
  }
  if (gWObjectInstance) status = kWObjectOk;
}

WObjectLibrary::~WObjectLibrary() {
  if (gWObjectHiddenWindow) gdi::DestroyWindow(gWObjectHiddenWindow);
}

void RegisterWindowClasses(void* instance) {
  if (gWObjectInstance) return;
  gdi::RegisterWindowClass(kIconClass, IconWindowProc);
  gdi::RegisterWindowClass(kIconPopupClass, IconPopupWindowProc);
  gdi::RegisterWindowClass(kPopupClass, PopupWindowProc);
  gdi::RegisterWindowClass(kScrollVClass, ScrollFrameWindowProc);
  gdi::RegisterWindowClass(kScrollAreaVClass, ScrollAreaWindowProc);
  gdi::RegisterWindowClass(kScrollBarVClass, ScrollThumbWindowProc);
  gdi::RegisterWindowClass(kSplashClass, SplashWindowProc);
  gdi::RegisterWindowClass(kListViewClass, ListViewWindowProc);
  CreateHiddenWindow(instance);
  if (gWObjectHiddenWindow) gWObjectInstance = InstanceToken(instance);
}

void CreateHiddenWindow(void* instance) {
  const char* name = GetInternalClassName(instance);
  gdi::RegisterWindowClass(name, HiddenWindowProc);
  gWObjectHiddenWindow = gdi::CreateWindow(gdi::kExStyleTransparent, name, "", gdi::kStylePopup, 3170, 3170, 40, 40,
                                           nullptr, 0, InstanceToken(instance));
  if (!gWObjectHiddenWindow) return;
  // The window is what another start looks for: it carries the lock (taken
  // now when the single-instance test did not take it already).
  if (gPendingLock) {
    gHiddenWindowLock = gPendingLock;
    gPendingLock = 0;
  } else {
    int lock = TakeInstanceName(name);
    gHiddenWindowLock = lock > 0 ? lock : 0;
  }
}

gdi::Lresult HiddenWindowProc(gdi::Window window, unsigned message, gdi::Wparam wparam, gdi::Lparam lparam) {
  switch (message) {
    case gdi::kMsgDestroy:
      gWObjectHiddenWindow = nullptr;
      ReleaseInstanceName(gHiddenWindowLock);
      gHiddenWindowLock = 0;
      break;
    case gdi::kMsgPaint: {
      gdi::PaintState ps;
      gdi::BeginPaint(window, &ps);
      gdi::EndPaint(window, ps);
      return 0;
    }
    case gdi::kMsgEraseBackground:
      return 1;
    case gdi::kMsgNcPaint:
    case gdi::kMsgNcMouseMove:
    case gdi::kMsgNcLButtonDown:
    case gdi::kMsgNcRButtonDown:
    case gdi::kMsgNcMButtonDown:
    case gdi::kMsgMouseMove:
    case gdi::kMsgLButtonDown:
    case gdi::kMsgRButtonDown:
    case gdi::kMsgMButtonDown:
    case gdi::kMsgCompacting:
      return 0;
    default:
      break;
  }
  return gdi::DefWindowProc(window, message, wparam, lparam);
}

void* GetWObjectInstance() { return gWObjectInstance; }
gdi::Window GetWObjectHiddenWindow() { return gWObjectHiddenWindow; }
