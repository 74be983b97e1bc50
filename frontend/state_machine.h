// The main loop over screen ids.
#pragma once
#include <atomic>
#include <vector>

class RenderDevice;
class BitmapFont;
class Keyboard;
class ScreenBase;

// The thirteen screens, in their order of construction.
enum ScreenSlot : int {
  SlotCredits,
  SlotTitle,
  SlotMainMenu,
  SlotMostWanted,
  SlotOptions,
  SlotCarSelect,
  SlotNetworkLobby,
  SlotCitySelect,
  SlotRace,
  SlotDeveloperLogo,
  SlotPublisherLogo,
  SlotDifficulty,
  SlotStatistics,
  ScreenSlotCount
};

// The four fonts of start-up, in their order of construction.
enum FontSlot : int { FontDebug, FontSmallMenu, FontLargeDisplay, FontTechno, FontSlotCount };

// What the loop needs of the rest of the program, so that the reload orders
// and the race bracket can be watched in tests.
class ScreenLoopServices {
 public:
  virtual ~ScreenLoopServices() = default;
  // TextureManager::ReleaseAll on the device's texture manager.
  virtual void ResetTextureStore() = 0;
  virtual void UploadFont(int fontSlot) = 0;
  virtual void UploadPointer() = 0;
  // The career's network flag.
  virtual int NetworkMode() = 0;
  // Sound slot 26, as the race is entered.
  virtual void PlayRaceEnterSound() = 0;
  // One diagnostic line on standard output.
  virtual void WriteLine(const char* text) = 0;
};

struct ScreenLoop {
  RenderDevice* device = nullptr;
  BitmapFont* fonts[FontSlotCount] = {};
  Keyboard* keyboard = nullptr;
  ScreenBase* screens[ScreenSlotCount] = {};
  ScreenLoopServices* services = nullptr;

  int screenId = 1000;  // ScreenTitle
  int quitFlag = 0;

  // Runs turns until the loop ends (a quit message, Space held between
  // screens, the quit flag or a close request).
  void Run();
  // One turn; returns false when the loop has ended.
  bool Turn();

  // Ids that were dispatched, in order (for tests and the log).
  std::vector<int> trace;
  bool keepTrace = false;

 private:
  void RunScreen(int slot, int fontSlot);
  void RunRace();
  void ReloadAfter(int id);
};

// The id of the screen whose Enter, Run and Leave are under way; 0 between
// screens. The whole-program tests read it to follow the player's path.
extern std::atomic<int> gRunningScreenId;

// One presented black frame.
void PresentBlackFrame(RenderDevice* device);
