// The GUI object library's base and its start-up: WObject with its status
// word, the one WObjectLibrary of the process with its window classes and
// hidden window, and the internal class name that identifies an installation.
//
// The widgets draw on the platform's window-and-drawing stand-in
// (platform/gdi_stand_in.h). The hidden window carries the single-instance
// lock: while it exists, a second start of the same installation finds this
// one (the lock's name is the internal class name) and brings it forward.
#pragma once

#include "platform/gdi_stand_in.h"

// Status words.
constexpr int kWObjectOk = 0;
constexpr int kWObjectFailed = 1;
constexpr int kWObjectNotStarted = 2;
constexpr int kWObjectOtherInstance = 3;

class WObject {
 public:
  WObject() = default;
  virtual ~WObject() = default;
  WObject(const WObject&) = delete;
  WObject& operator=(const WObject&) = delete;
  // "This object has no error string server."; no class overrides it.
  virtual const char* GetErrorText();
  int IsOk() const { return status == kWObjectOk ? 1 : 0; }
  int Failed() const { return status != kWObjectOk ? 1 : 0; }

  int status = kWObjectFailed;
};

// A module instance handle. The program's own module is the null handle (its
// file is the running executable); a handle may instead point to one of
// these, naming the module's file (a null name cannot be read).
struct WObjectModule {
  const char* fileName;
};

class WObjectLibrary : public WObject {
 public:
  // Options bit 0 asks for the single-instance test. Status 3 when another
  // instance holds the installation's name (it has been asked to come
  // forward); 1 when the hidden window cannot be made; else 0.
  WObjectLibrary(void* instance, int options);
  // Destroys the hidden window (and with it every window it owns, and the
  // single-instance lock). The classes stay registered.
  ~WObjectLibrary() override;
};

// The internal class name of the module: "W05ic" and the letters and the
// digits 1 to 9 of the first 100 characters of its file name, built once;
// "W05InternalClass" (not kept) when the file name cannot be read.
const char* GetInternalClassName(void* instance);
// The rule itself, for a path.
void BuildInternalClassName(const char* path, char* out /* at least 106 bytes */);

void RegisterWindowClasses(void* instance);
void CreateHiddenWindow(void* instance);
gdi::Lresult HiddenWindowProc(gdi::Window window, unsigned message, gdi::Wparam wparam, gdi::Lparam lparam);

void* GetWObjectInstance();
gdi::Window GetWObjectHiddenWindow();

// The class names the library registers.
extern const char kIconClass[];
extern const char kIconPopupClass[];
extern const char kPopupClass[];
extern const char kScrollVClass[];
extern const char kScrollAreaVClass[];
extern const char kScrollBarVClass[];
extern const char kSplashClass[];
extern const char kListViewClass[];
