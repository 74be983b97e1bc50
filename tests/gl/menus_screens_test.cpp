// Every menu screen drawn through the OpenGL plug-in on the demo data as
// the game runs it, on a virtual clock: one frame of each, grabbed at a
// moment a player would see it (the menus fully in, a city hovered, the
// showroom lit, an intro at full light), left as PNG in build/tests/frames/
// (menus_<screen>.png) and checked for a picture that is neither blank nor
// flat.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/texture.h"
#include "engine/timer.h"
#include "frontend/car_select_screen.h"
#include "frontend/city_select_screen.h"
#include "frontend/credits_screen.h"
#include "frontend/main_menu_screen.h"
#include "frontend/most_wanted_screen.h"
#include "frontend/options_screen.h"
#include "frontend/statistics_screen.h"
#include "frontend/title_screen.h"
#include "media/data_path.h"
#include "media/image.h"
#include "media/input.h"
#include "menu/bitmap_font.h"
#include "menu/font_set.h"
#include "menu/logo_intro.h"
#include "menu/menu_pointer.h"
#include "menu/menu_sprite.h"
#include "platform/events.h"
#include "race/career.h"
#include "tests/support/frame_png.h"
#include "tests/support/grabbing_device.h"
#include "tests/support/plugin_device.h"
#include "tests/support/virtual_clock.h"

namespace {

// Runs each menu screen on a plug-in device wrapped so that one chosen frame is copied, then
// judges the copy by its brightness figures. SetUp prepares what the screens read through globals:
// data folder, clock, career, debug font, mouse and keys. Shoot takes a screen through Enter, Run
// and Leave, while a callback after each frame plays the user's part and at last holds Esc so that
// Run returns. The tests differ in the screen, its font, the frame grabbed and the scripted mouse.
struct Rgb {
  int r, g, b;
};

// Mean brightness and its spread over the picture.
void Measure(const Image* frame, double* mean, double* spread) {
  // Every third pixel both ways is enough: a 640 x 480 picture gives 214 x 160 = 34240 samples.
  double sum = 0, sum2 = 0;
  int n = 0;
  for (int y = 0; y < frame->height; y += 3)
    for (int x = 0; x < frame->width; x += 3) {
      const uint8_t* p = frame->pixels + size_t(y) * size_t(frame->bytesPerRow) + size_t(x) * 3;
      const double v = (p[0] + p[1] + p[2]) / 3.0;
      sum += v;
      // The squares give the spread as the root of (mean of squares - square of the mean): half
      // the samples 0 and half 200 make a mean of 100, a mean square of 20000 and a spread of 100.
      sum2 += v * v;
      ++n;
    }
  *mean = sum / n;
  *spread = std::sqrt(std::max(0.0, sum2 / n - *mean * *mean));
}

class MenusOnScreen : public testing::Test {
 protected:
  void SetUp() override {
    inner = OpenPluginDevice();
    // The skip leaves SetUp with inner still null, which is why TearDown tests it first.
    if (!inner) GTEST_SKIP() << "the OpenGL plug-in did not open (SDL_VIDEODRIVER=offscreen)";
    SetDataFolder(KR_BIN_DIR);
    FlushAppMessages();
    SetCloseRequested(false);
    install = std::make_unique<VirtualClock::Install>(clock);
    // Comes after the virtual clock is installed, so that the base isn't taken from real time.
    gTimer.ResetBase();
    device = std::make_unique<GrabbingDevice>(inner);
    device->clock = &clock;
    folder = std::string(KR_TEST_DIR) + "/menus_screens_career";
    std::filesystem::create_directories(folder);
    // Removed before the career is built on this folder, so that a file from an earlier run can't
    // reach it.
    std::filesystem::remove(folder + "/racing.inf");
    career = std::make_unique<CareerState>((folder + "/kestrelrun").c_str());
    career->cash = 7250.5f;
    career->day = 3;
    gCareerState = career.get();
    debug = Font(kDebugFont);
    small = Font(kSmallMenuFont);
    large = Font(kLargeDisplayFont);
    techno = Font(kTechnoFont);
    gDebugFont = debug.get();
    pointer = std::make_unique<MenuPointer>();
    pointer->Upload(inner);
    pointer->mouse = &mouse;
    gMouseX = 600;
    gMouseY = 300;
    gMouseButtons = 0;
    std::fill(gKeyDownTable, gKeyDownTable + 256, 0);
  }
  void TearDown() override {
    if (!inner) return;
    gDebugFont = nullptr;
    // The global is a bare pointer to the object freed on the next line.
    gCareerState = nullptr;
    career.reset();
    // Fonts and pointer are still alive here, since members are destroyed after TearDown.
    if (inner->textureManager) inner->textureManager->ReleaseAll();
    std::fill(gKeyDownTable, gKeyDownTable + 256, 0);
    install.reset();
    SetDataFolder("");
  }
  std::unique_ptr<BitmapFont> Font(const FontFile& f) {
    auto font = std::make_unique<BitmapFont>(f.path, f.chars, f.spaceWidth, f.spacing);
    EXPECT_FALSE(font->IsInvalid()) << f.path;
    font->texture->Upload(inner);
    return font;
  }

  // Runs the screen, grabs frame `grabAt`, presses Esc from the frame after
  // and saves the picture; the screen's result.
  int Shoot(ScreenBase& screen, BitmapFont* font, const std::string& name, int grabAt,
            const std::function<void(int)>& act = nullptr) {
    screen.pointer = pointer.get();
    device->frame = 0;
    device->grabbed.reset();
    device->wantGrab = [grabAt](int frame) { return frame == grabAt; };
    device->afterFrame = [&, grabAt](int frame) {
      if (act) act(frame);
      // Set anew after each frame: with grabAt 150 it is 0 up to frame 150 and 1 from frame 151,
      // so the screen isn't yet being left when the picture is taken.
      gKeyDownTable[1] = frame > grabAt;
    };
    screen.Enter(device.get());
    const int result = screen.Run(device.get(), font, small.get(), &keyboard);
    screen.Leave(device.get());
    // Let go again, or the next screen would start with Esc held.
    gKeyDownTable[1] = 0;
    EXPECT_TRUE(device->grabbed) << name;
    if (device->grabbed) {
      EXPECT_TRUE(SaveFramePng(device->grabbed.get(), FrameDir() + "/menus_" + name + ".png")) << name;
      double mean = 0, spread = 0;
      Measure(device->grabbed.get(), &mean, &spread);
      // The mean alone isn't enough: an even grey of 100 passes both limits, but its spread of 0
      // fails the third check.
      EXPECT_GT(mean, 12.0) << name << ": too dark";
      EXPECT_LT(mean, 235.0) << name << ": washed out";
      EXPECT_GT(spread, 12.0) << name << ": flat";
    }
    return result;
  }

  RenderDevice* inner = nullptr;
  // Declared ahead of install and device, which refer to it: members are destroyed in reverse
  // order, so the clock outlives them.
  VirtualClock clock{1};
  std::unique_ptr<VirtualClock::Install> install;
  std::unique_ptr<GrabbingDevice> device;
  std::string folder;
  std::unique_ptr<CareerState> career;
  std::unique_ptr<BitmapFont> debug, small, large, techno;
  std::unique_ptr<MenuPointer> pointer;
  Keyboard keyboard;
  Mouse mouse;
};

TEST_F(MenusOnScreen, TitleMainMenuAndCredits) {
  TitleScreen title;
  Shoot(title, large.get(), "title", 150);
  MainMenuScreen menu;
  Shoot(menu, large.get(), "main_menu", 200, [](int frame) {
    // Moved 50 frames before the grab, so the menu has time to answer.
    if (frame == 150) {
      gMouseX = 300;
      gMouseY = 120;
    }
  });
  CreditsScreen credits;
  Shoot(credits, techno.get(), "credits", 2400);
}

TEST_F(MenusOnScreen, HallOfFameOptionsAndStatistics) {
  career->InsertHallOfFame(0, 1, 83.5f, "Ace");
  MostWantedScreen wanted;
  Shoot(wanted, large.get(), "hall_of_fame", 300);
  OptionsScreen options;
  Shoot(options, large.get(), "options", 200);
  career->stealsAttempted = 5;
  career->stealsSucceeded = 3;
  career->largestHeist = 2400;
  career->totalPayout = 5100;
  StatisticsScreen statistics;
  Shoot(statistics, techno.get(), "statistics", 150);
}

TEST_F(MenusOnScreen, CityAndCarSelection) {
  CitySelectScreen cities;
  Shoot(cities, techno.get(), "city_select", 250, [&](int frame) {
    MenuSprite* s = cities.cityButtons[1];
    // Looked up while the screen runs, as the button may not exist earlier. The mouse goes to the
    // middle of its hot area: edges 100 and 180 give 140.
    if (frame == 150 && s && s->hotLeft >= 0) {
      gMouseX = int((s->hotLeft + s->hotRight) / 2);
      gMouseY = int((s->hotTop + s->hotBottom) / 2);
    }
  });
  // The mouse globals keep their values between shots, so the hover over the city is undone here.
  gMouseX = 600;
  gMouseY = 250;
  CarSelectScreen cars;
  Shoot(cars, techno.get(), "car_select", 400);
  EXPECT_FALSE(cars.sheet.empty());
}

TEST_F(MenusOnScreen, TheLogoIntros) {
  PublisherLogoScreen publisher;
  // At full light, 3.5 s in.
  device->wantGrab = nullptr;
  Shoot(publisher, techno.get(), "publisher_logo", 175);
  DeveloperLogoScreen developer;
  Shoot(developer, techno.get(), "developer_logo", 150);
}

}  // namespace
