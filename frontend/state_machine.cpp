/*
 * Runs the program as a chain of screens, where the id one screen returns chooses the next. Each
 * turn either handles window messages or dispatches one screen to its end. RunScreen puts the
 * result into screenId, and ReloadAfter then refills the texture store for the screens that need
 * it. The race goes through RunRace instead, which may put the network lobby in front and does its
 * own reloading. The loop ends through Turn's false, not from inside a screen.
 */
#include "frontend/state_machine.h"

#include "engine/render_device.h"
#include "media/input.h"
#include "menu/screen_base.h"
#include "menu/screen_id.h"
#include "platform/events.h"
#include "platform/trace.h"

std::atomic<int> gRunningScreenId{0};

void PresentBlackFrame(RenderDevice* device) {
  if (!device) return;
  static const float kBlack[3] = {0, 0, 0};
  device->SetFramePhase(0);
  // The colour has to be set before ClearAll, which fills the frame with it.
  device->SetBackgroundColor(kBlack);
  RenderDevice::ClearAll(device);
  device->SetFramePhase(2);
}

void ScreenLoop::Run() {
  while (Turn()) {
  }
}

bool ScreenLoop::Turn() {
  // Waiting messages come first; screens run only on an empty queue.
  if (PeekAppMessage()) {
    // At most 50 messages a turn, and no screen in the same turn. With 120 waiting, three turns
    // handle 50, 50 and 20 before the next screen starts.
    for (int i = 0; i < 50; ++i) {
      AppMessage msg;
      if (!GetAppMessage(&msg)) return false;  // quit message: teardown
      TranslateAppMessage(msg);
      DispatchAppMessage(msg);
      if (!PeekAppMessage()) break;
    }
    return true;
  }

  // Looked at between screens only; while a screen's Run is under way this test is not reached.
  bool spaceDown = keyboard && keyboard->keyTable[57];
  if (spaceDown || quitFlag || CloseRequested()) return false;

  PresentBlackFrame(device);

  // RunScreen overwrites screenId with the next screen, so the id just dispatched is kept for
  // ReloadAfter.
  int id = screenId;
  if (keepTrace) trace.push_back(id);
  switch (id) {
    case ScreenQuit:
      // This turn still returns true; the loop ends at the quitFlag test of a following turn,
      // after any waiting messages.
      quitFlag = 1;
      break;
    case ScreenCredits:
      RunScreen(SlotCredits, FontTechno);
      break;
    case ScreenMainMenu:
    case ScreenMainMenuFromTitle:
      RunScreen(SlotMainMenu, FontLargeDisplay);
      break;
    case ScreenMostWanted:
      RunScreen(SlotMostWanted, FontLargeDisplay);
      break;
    case ScreenOptions:
      RunScreen(SlotOptions, FontLargeDisplay);
      break;
    case ScreenPublisherLogo:
      RunScreen(SlotPublisherLogo, FontTechno);
      break;
    case ScreenDeveloperLogo:
      RunScreen(SlotDeveloperLogo, FontTechno);
      break;
    case ScreenCitySelect:
      RunScreen(SlotCitySelect, FontTechno);
      break;
    case ScreenJoyride:
      // No screen of its own: the next turn runs city selection instead, and the trace shows both
      // ids.
      screenId = ScreenCitySelect;
      break;
    case ScreenCarSelect:
      RunScreen(SlotCarSelect, FontTechno);
      break;
    case ScreenStatistics:
      RunScreen(SlotStatistics, FontTechno);
      break;
    case ScreenRace:
      RunRace();
      // Skips ReloadAfter, since RunRace has already refilled the store itself.
      return true;
    case ScreenTitle:
    default:
      RunScreen(SlotTitle, FontLargeDisplay);
      break;
  }
  ReloadAfter(id);
  return true;
}

void ScreenLoop::RunScreen(int slot, int fontSlot) {
  ScreenBase* screen = screens[slot];
  if (!screen) {
    screenId = ScreenQuit;  // nothing to run: the screen is not ready
    return;
  }
  // Has to come before Run, whose result replaces screenId with the id of the next screen.
  gRunningScreenId = screenId;
  TraceMark("screen", screenId);
  screen->Enter(device);
  TraceMark("entered", screenId);
  screenId = screen->Run(device, fonts[fontSlot], fonts[FontSmallMenu], keyboard);
  screen->Leave(device);
  gRunningScreenId = 0;
}

// Resetting empties the store, so the fonts and the pointer must be uploaded after it. The three
// orders differ on purpose of the services interface, which lets tests watch them; keep each as it
// is. Other ids leave the store alone.
void ScreenLoop::ReloadAfter(int id) {
  if (!services) return;
  switch (id) {
    case ScreenPublisherLogo:
    case ScreenDeveloperLogo:  // order A
      services->ResetTextureStore();
      services->UploadFont(FontSmallMenu);
      services->UploadFont(FontLargeDisplay);
      services->UploadFont(FontTechno);
      services->UploadPointer();
      services->UploadFont(FontDebug);
      break;
    case ScreenCitySelect:  // order B
      services->ResetTextureStore();
      services->UploadFont(FontSmallMenu);
      services->UploadFont(FontLargeDisplay);
      services->UploadFont(FontTechno);
      services->UploadFont(FontDebug);
      services->UploadPointer();
      break;
    case ScreenCarSelect:  // order C
      services->ResetTextureStore();
      services->UploadFont(FontDebug);
      services->UploadFont(FontSmallMenu);
      services->UploadFont(FontLargeDisplay);
      services->UploadFont(FontTechno);
      services->UploadPointer();
      break;
    default:
      break;
  }
}

// In network mode 1 the lobby decides: ScreenRace goes on to the race, and another result becomes
// the next screen with no sound or reload. A missing lobby counts as ScreenQuit.
void ScreenLoop::RunRace() {
  if (services && services->NetworkMode() == 1) {
    ScreenBase* lobby = screens[SlotNetworkLobby];
    int result = ScreenQuit;
    if (lobby) {
      lobby->Enter(device);
      result = lobby->Run(device, fonts[FontTechno], fonts[FontSmallMenu], keyboard);
      lobby->Leave(device);
    }
    if (result != ScreenRace) {
      screenId = result;
      return;
    }
  }
  if (services) {
    services->PlayRaceEnterSound();
    // FontLargeDisplay is left out of the store for the race and comes back in the reload after
    // it.
    services->ResetTextureStore();
    services->UploadFont(FontDebug);
    services->UploadFont(FontSmallMenu);
    services->UploadFont(FontTechno);
    services->UploadPointer();
  }
  ScreenBase* race = screens[SlotRace];
  if (!race) {
    screenId = ScreenQuit;
    return;
  }
  gRunningScreenId = ScreenRace;
  TraceMark("screen", ScreenRace);
  race->Enter(device);
  TraceMark("entered", ScreenRace);
  screenId = race->Run(device, fonts[FontTechno], fonts[FontSmallMenu], keyboard);
  gRunningScreenId = 0;
  if (services) services->WriteLine("end exec");
  // The race gives up its own things before the store is emptied and the menu fonts go back in.
  race->Leave(device);
  if (services) {
    services->WriteLine("end deinit");
    services->ResetTextureStore();
    services->WriteLine("end flush 1");
    services->UploadFont(FontDebug);
    services->UploadFont(FontSmallMenu);
    services->UploadFont(FontLargeDisplay);
    services->UploadFont(FontTechno);
    services->UploadPointer();
    services->WriteLine("end flush 2");
  }
}
