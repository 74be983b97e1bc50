// Start-up, the screen loop and teardown.
#include <cstdio>
#include <new>

#include "engine/camera.h"
#include "engine/render_device.h"
#include "engine/texture.h"
#include "engine/timer.h"
#include "engine/video_driver.h"
#include "frontend/car_select_screen.h"
#include "frontend/city_select_screen.h"
#include "frontend/credits_screen.h"
#include "frontend/difficulty_screen.h"
#include "frontend/game_music.h"
#include "frontend/lobby_screen.h"
#include "frontend/main_menu_screen.h"
#include "frontend/menu_frame.h"
#include "frontend/most_wanted_screen.h"
#include "frontend/options_screen.h"
#include "frontend/statistics_screen.h"
#include "frontend/title_screen.h"
#include "frontend/state_machine.h"
#include "gui/wobject.h"
#include "gui/wobject_splash.h"
#include "media/application.h"
#include "media/image.h"
#include "media/input.h"
#include "media/sound.h"
#include "menu/bitmap_font.h"
#include "menu/font_set.h"
#include "menu/logo_intro.h"
#include "menu/menu_pointer.h"
#include "menu/screen_id.h"
#include "platform/system.h"
#include "platform/trace.h"
#include "race/career.h"
#include "race/race_resources.h"
#include "race/race_draw.h"
#include "race/race_screen.h"
#include "race/sound_list.h"

namespace {

void WriteLine(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

class GameServices : public ScreenLoopServices {
 public:
  RenderDevice* device = nullptr;
  BitmapFont* fonts[FontSlotCount] = {};
  MenuPointer* pointer = nullptr;

  void ResetTextureStore() override {
    if (device && device->textureManager) device->textureManager->ReleaseAll();
  }
  void UploadFont(int slot) override {
    if (slot >= 0 && slot < FontSlotCount && fonts[slot] && fonts[slot]->texture)
      fonts[slot]->texture->Upload(device);
  }
  void UploadPointer() override {
    if (pointer) pointer->Upload(device);
  }
  int NetworkMode() override { return gCareerState ? gCareerState->networkMode : 0; }
  void PlayRaceEnterSound() override { GetSoundSlot(SlotRaceEnter)->Play(); }
  void WriteLine(const char* text) override { ::WriteLine(text); }
};

// A font that cannot be built ends the program; one whose texture the device
// refuses ends the start-up.
bool StartFont(BitmapFont& font, RenderDevice* device, const char* initFailed, const char* uploadFailed) {
  if (font.IsInvalid()) FatalError("%s", initFailed);
  if (font.texture->Upload(device)) return true;
  WriteLine(uploadFailed);
  return false;
}

// gDebugFont points at a font of this start-up only while it lasts.
struct DebugFontScope {
  ~DebugFontScope() { gDebugFont = nullptr; }
};


}  // namespace

int Application::Main() {
  SetAppConsoleTitle("Kestrel Run");

  // The GUI library comes first and goes last. When another copy of the game
  // runs from this installation, the library has just brought it forward and
  // this one ends without a word.
  WObjectLibrary guiLibrary(hInstance, 1);
  if (guiLibrary.Failed()) return 0;
  TraceMark("gui library");

  // The splash, shown while the game loads; its pictures go once it shows.
  Image* splashPicture = new (std::nothrow) Image("zd.dat/orla.jpg");
  Image* splashMask = new (std::nothrow) Image("zd.dat/orlaa.jpg");
  WObjectSplash* splash =
      splashPicture && splashMask ? new (std::nothrow) WObjectSplash(splashPicture, splashMask) : nullptr;
  if (!splash || splash->Failed()) {
    ShowErrorBox("Unable to access game data,\nplease reinstall.");
    return 0;
  }
  splash->Show();
  delete splashMask;
  delete splashPicture;
  TraceMark("splash");

  // The career, kept in "racing.inf" beside the program (argv[0] is the
  // program's own path).
  gCareerState = new (std::nothrow) CareerState(argc > 0 && argv ? argv[0] : nullptr);
  if (!gCareerState || gCareerState->notInitialised) {
    ShowErrorBox(
        "Unable to access game directory,\nplease make sure there's enough\nspace on the device, or reinstall.");
    return 0;
  }
  TraceMark("career");

  // The race's models and textures, once for the whole run, while the splash
  // shows (a quit message during the loading ends the game here too). The
  // splash goes as soon as the loading is over, whatever it answered.
  const int preloaded = PreloadRaceResources();
  splash->Hide();
  delete splash;
  if (preloaded != kPreloadDone) {
    ShowErrorBox("Unable to access game data, please reinstall.");
    return 0;
  }
  TraceMark("preload");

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
  TraceMark("video driver");

  // The four fonts, each uploaded as soon as it is built, then the pointer.
  DebugFontScope debugFontScope;
  BitmapFont debugFont(kDebugFont.path, kDebugFont.chars, kDebugFont.spaceWidth, kDebugFont.spacing);
  if (!StartFont(debugFont, device, "[FONT: Init failed]", "Font upload failed.")) return 0;
  gDebugFont = &debugFont;
  BitmapFont smallMenuFont(kSmallMenuFont.path, kSmallMenuFont.chars, kSmallMenuFont.spaceWidth,
                           kSmallMenuFont.spacing);
  if (!StartFont(smallMenuFont, device, "[FONT: Init failed]", "Font upload failed.")) return 0;
  BitmapFont largeDisplayFont(kLargeDisplayFont.path, kLargeDisplayFont.chars, kLargeDisplayFont.spaceWidth,
                              kLargeDisplayFont.spacing);
  if (!StartFont(largeDisplayFont, device, "[Font: Cannot upload the leet font]", "Leet font's upload failed."))
    return 0;
  BitmapFont technoFont(kTechnoFont.path, kTechnoFont.chars, kTechnoFont.spaceWidth, kTechnoFont.spacing);
  if (!StartFont(technoFont, device, "[Font: Cannot upload the techno font]", "Techno font's upload failed."))
    return 0;
  PresentBlackFrame(device);
  TraceMark("fonts");
  MenuPointer pointer;
  if (pointer.invalid) {
    WriteLine("Pointer init error.");
    return 0;
  }
  pointer.Upload(device);
  if (pointer.invalid) {
    WriteLine("Pointer upload error.");
    return 0;
  }
  TraceMark("pointer");

  // The sound list, then the input objects (none of them is tested).
  SetSoundsEnabled(1);
  TraceMark("sounds");
  Keyboard keyboard;
  Mouse mouse;
  Joystick joystick;
  TraceMark("input");

  // The music, unless the career has it off.
  if (gCareerState->musicOff == 0 && !SetGameMusic(1)) WriteLine("could not init game music");
  TraceMark("music");

  PresentBlackFrame(device);
  pointer.mouse = &mouse;
  pointer.scale = 1.0f;

  // The thirteen screens, in order of construction.
  CreditsScreen credits;
  TitleScreen title;
  MainMenuScreen mainMenu;
  MostWantedScreen mostWanted;
  OptionsScreen options;
  CarSelectScreen carSelect;
  NetworkLobbyScreen lobby;
  CitySelectScreen citySelect;
  RaceScreen race;
  SetRaceStatusLineDrawer(&DrawStatusLine);  // the career's line over the race too
  DeveloperLogoScreen developerLogo;
  PublisherLogoScreen publisherLogo;
  DifficultyScreen difficulty;
  StatisticsScreen statistics;
  TraceMark("screens");

  // The default camera: its view and projection go to the device once.
  // (Declared after the screens, so it is the first to go at the end.)
  Camera camera;
  device->SetViewMatrix(&camera.world);
  device->SetPerspective(camera.fieldOfView, 1.0f, camera.near, camera.far);

  GameServices services;
  services.device = device;
  BitmapFont* fonts[FontSlotCount] = {&debugFont, &smallMenuFont, &largeDisplayFont, &technoFont};
  services.pointer = &pointer;

  // The screen loop, from the title screen on.
  ScreenLoop loop;
  loop.device = device;
  loop.keyboard = &keyboard;
  loop.services = &services;
  ScreenBase* screens[ScreenSlotCount] = {&credits,   &title,      &mainMenu,      &mostWanted,     &options,
                                          &carSelect, &lobby,      &citySelect,    &race,           &developerLogo,
                                          &publisherLogo, &difficulty, &statistics};
  for (int i = 0; i < ScreenSlotCount; ++i) {
    screens[i]->pointer = &pointer;
    loop.screens[i] = screens[i];
  }
  options.joystick = &joystick;
  race.joystick = &joystick;
  for (int i = 0; i < FontSlotCount; ++i) loop.fonts[i] = services.fonts[i] = fonts[i];
  loop.screenId = ScreenTitle;
  loop.quitFlag = 0;
  loop.Run();

  // Teardown: the pointer's textures, the device, then the driver that gave it.
  pointer.Release(device);
  device->Shutdown();
  delete videoDriver;
  // The career: its destructor saves it.
  if (gCareerState) {
    delete gCareerState;
    gCareerState = nullptr;
  }
  // The sounds. The camera, the screens, then the joystick, the mouse and
  // the keyboard, the pointer and the fonts go as the scope ends, in that
  // order, and the GUI library last of all.
  SetSoundsEnabled(0);
  SetSlot8Loop(0);
  SetGameMusic(0);
  ReleaseRaceResources();
  return 0;
}
