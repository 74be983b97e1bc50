// Start-up, the screen loop and teardown.
#include <cstdio>
#include <new>

#include "engine/camera.h"
#include "engine/render_device.h"
#include "engine/timer.h"
#include "engine/video_driver.h"
#include "frontend/placeholder_screen.h"
#include "frontend/state_machine.h"
#include "media/application.h"
#include "media/input.h"
#include "media/sound.h"
#include "menu/screen_id.h"
#include "platform/system.h"
#include "race/career.h"
#include "race/race_resources.h"
#include "race/sound_list.h"

namespace {

void WriteLine(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

class GameServices : public ScreenLoopServices {
 public:
  RenderDevice* device = nullptr;

  void ResetTextureStore() override {
    if (device && device->textureManager) device->textureManager->ReleaseAll();
  }
  void UploadFont(int) override {}
  void UploadPointer() override {}
  int NetworkMode() override { return gCareerState ? gCareerState->networkMode : 0; }
  void PlayRaceEnterSound() override { GetSoundSlot(SlotRaceEnter)->Play(); }
  void WriteLine(const char* text) override { ::WriteLine(text); }
};

// How long a screen that is not drawn yet shows its black frames.
constexpr int kPlaceholderMs = 2500;

}  // namespace

int Application::Main() {
  SetAppConsoleTitle("Kestrel Run");

  // The career, kept in "racing.inf" beside the program (argv[0] is the
  // program's own path).
  gCareerState = new (std::nothrow) CareerState(argc > 0 && argv ? argv[0] : nullptr);
  if (!gCareerState || gCareerState->notInitialised) {
    ShowErrorBox(
        "Unable to access game directory,\nplease make sure there's enough\nspace on the device, or reinstall.");
    return 0;
  }

  // The race's models and textures, once for the whole run (a quit message
  // during the loading ends the game here too).
  if (PreloadRaceResources() != kPreloadDone) {
    ShowErrorBox("Unable to access game data,\nplease reinstall.");
    return 0;
  }

  // The video device, from the plug-in beside the program. A plug-in that
  // gives no device is refused like one that does not open.
  VideoDriver* videoDriver = new (std::nothrow) VideoDriver("d3d.vd");
  RenderDevice* device = videoDriver && videoDriver->IsOpen() ? videoDriver->CreateDefaultDevice() : nullptr;
  if (!device) {
    ShowErrorBox("Unable to open video device.");
    return 0;
  }
  device->SetDisplayMode(640, 480);
  PresentBlackFrame(device);

  // The sound list, then the input objects (none of them is tested).
  SetSoundsEnabled(1);
  Keyboard keyboard;
  Mouse mouse;
  Joystick joystick;

  PresentBlackFrame(device);

  // The thirteen screens, in order of construction.
  PlaceholderScreen credits(ScreenMainMenu, kPlaceholderMs);
  PlaceholderScreen title(ScreenPublisherLogo, kPlaceholderMs);
  PlaceholderScreen mainMenu(ScreenCredits, kPlaceholderMs);
  PlaceholderScreen mostWanted(ScreenMainMenu, kPlaceholderMs);
  PlaceholderScreen options(ScreenMainMenu, kPlaceholderMs);
  PlaceholderScreen carSelect(ScreenTitle, kPlaceholderMs);
  PlaceholderScreen lobby(ScreenCitySelect, kPlaceholderMs);
  PlaceholderScreen citySelect(ScreenTitle, kPlaceholderMs);
  PlaceholderScreen race(ScreenCitySelect, kPlaceholderMs);
  PlaceholderScreen developerLogo(ScreenMainMenuFromTitle, kPlaceholderMs);
  PlaceholderScreen publisherLogo(ScreenDeveloperLogo, kPlaceholderMs);
  PlaceholderScreen difficulty(ScreenMainMenu, kPlaceholderMs);
  PlaceholderScreen statistics(ScreenCitySelect, kPlaceholderMs);

  // The default camera: its view and projection go to the device once.
  // (Declared after the screens, so it is the first to go at the end.)
  Camera camera;
  device->SetViewMatrix(&camera.world);
  device->SetPerspective(camera.fieldOfView, 1.0f, camera.near, camera.far);

  GameServices services;
  services.device = device;

  // The screen loop, from the title screen on.
  ScreenLoop loop;
  loop.device = device;
  loop.keyboard = &keyboard;
  loop.services = &services;
  ScreenBase* screens[ScreenSlotCount] = {&credits,   &title,      &mainMenu,      &mostWanted,     &options,
                                          &carSelect, &lobby,      &citySelect,    &race,           &developerLogo,
                                          &publisherLogo, &difficulty, &statistics};
  for (int i = 0; i < ScreenSlotCount; ++i) loop.screens[i] = screens[i];
  loop.screenId = ScreenTitle;
  loop.quitFlag = 0;
  loop.Run();

  // Teardown: the device, then the driver that gave it.
  device->Shutdown();
  delete videoDriver;
  // The career: its destructor saves it.
  if (gCareerState) {
    delete gCareerState;
    gCareerState = nullptr;
  }
  // The sounds. The camera, the screens, then the joystick, the mouse and
  // the keyboard go as the scope ends, in that order.
  SetSoundsEnabled(0);
  ReleaseRaceResources();
  return 0;
}
