// The screen ids of the main loop.
#pragma once

// Values that a screen's Run returns to name what comes next; ScreenQuit, the base class's answer,
// is the one negative id.
enum ScreenId : int {
  ScreenQuit = -1,
  ScreenCredits = 1,
  ScreenMainMenu = 2,
  ScreenMostWanted = 3,
  ScreenOptions = 4,
  ScreenTitle = 1000,
  ScreenPublisherLogo = 1001,
  ScreenDeveloperLogo = 1002,
  ScreenCitySelect = 1003,
  ScreenJoyride = 1005,
  ScreenCarSelect = 1012,
  ScreenStatistics = 1317,
  ScreenMainMenuFromTitle = 2000,
  ScreenRace = 5000,
};
