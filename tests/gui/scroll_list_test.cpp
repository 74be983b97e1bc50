// The scroll view and the list view, driven by synthetic mouse input on a
// virtual clock.
#include <gtest/gtest.h>

#include "gui/wobject_bitmap.h"
#include "gui/wobject_font.h"
#include "gui/wobject_icon.h"
#include "gui/wobject_list_view.h"
#include "gui/wobject_scroll.h"
#include "tests/gui/gui_fixture.h"

namespace {

using namespace guitest;

struct ScrollScene {
  explicit ScrollScene(int height = 100, int minimum = 0, int maximum = 100, int page = 10, int step = 3) {
    StartGui();
    ClearScreen();
    gdi::SetTimerClock(ReadClock);
    host = MakeHostWindow(100, 100, 100, 200);
    for (int i = 0; i < 4; ++i) {
      up[i] = Solid(16, 10, 10 + i, 0, 0);
      down[i] = Solid(16, 10, 20 + i, 0, 0);
      for (int k = 0; k < 3; ++k) thumb[i][k] = i == 0 ? Solid(16, k == 1 ? 1 : 2, 0, 200, 0) : nullptr;
    }
    background = Solid(4, 4, 0, 0, 90);
    int value = 0;
    scroll = new WObjectScrollV(up, down, thumb, background, host, &value, 0, 0, 16, height, minimum, maximum, page,
                                step);
    gdi::InputMouseMove(5, 5);
    gdi::PumpMessages();
  }
  ~ScrollScene() {
    delete scroll;
    gdi::DestroyWindow(host);
    for (int i = 0; i < 4; ++i) {
      delete up[i];
      delete down[i];
      for (Image* t : thumb[i]) delete t;
    }
    delete background;
    gdi::ReleaseCapture();
    gdi::InputMouseButton(gdi::kMouseKeyLeft, false);
    gdi::PumpMessages();
    gdi::SetTimerClock(nullptr);
  }
  void Tick(int ms = 10) {
    ClockMs() += uint32_t(ms);
    gdi::PumpMessages();
  }
  gdi::Window host;
  Image* up[4];
  Image* down[4];
  Image* thumb[4][3];
  Image* background;
  WObjectScrollV* scroll;
};

TEST(WObjectScrollV, TheThumbFollowsTheRangeOverItsTravel) {
  struct Case {
    int height, minimum, maximum, page;
    int travel, thumb;
  } cases[] = {
      {100, 0, 100, 10, 80, 8},        // a tenth of the span: a tenth of the travel
      {100, 0, 100, 100, 80, 80},      // a page of the whole span: the whole travel
      {100, 0, 100, 500, 80, 80},      // more than the span: still the travel
      {100, 5, 5, 10, 80, 1},          // minimum = maximum: the thumb is left as it was
      {100, 0, 1000000, 1, 80, 1},     // a tiny page: never less than a pixel
      {15, 0, 100, 10, 0, 1},          // buttons taller than the bar: no travel
  };
  for (const Case& c : cases) {
    ScrollScene s(c.height, c.minimum, c.maximum, c.page);
    ASSERT_TRUE(s.scroll->IsOk());
    EXPECT_EQ(s.scroll->travel, c.travel) << c.height << " " << c.page;
    EXPECT_EQ(s.scroll->thumbHeight, c.thumb) << c.height << " " << c.page;
    EXPECT_EQ(gdi::GetWindowRect(s.scroll->thumbWindow).Height(), c.thumb);
  }
}

TEST(WObjectScrollV, AHeldButtonMovesStepPixelsThenPausesThenRepeatsUntilTheEnd) {
  ScrollScene s;
  // The down button sits at the bottom: screen rows 190 to 199.
  gdi::InputMouseMove(105, 195);
  gdi::PumpMessages();
  gdi::InputMouseButton(gdi::kMouseKeyLeft, true);
  gdi::PumpMessages();
  EXPECT_EQ(s.scroll->thumbY, 3);  // step pixels at once
  EXPECT_EQ(s.scroll->timerRunning, 1);
  for (int i = 0; i < 10; ++i) s.Tick();
  EXPECT_EQ(s.scroll->thumbY, 3);  // ten ticks of 10 ms: nothing
  s.Tick();
  EXPECT_EQ(s.scroll->thumbY, 6);  // then step pixels every tick
  s.Tick();
  EXPECT_EQ(s.scroll->thumbY, 9);
  for (int i = 0; i < 100 && s.scroll->timerRunning; ++i) s.Tick();
  EXPECT_EQ(s.scroll->thumbY, 72);  // the travel less the thumb
  EXPECT_EQ(s.scroll->timerRunning, 0);  // the end stopped the timer
  EXPECT_EQ(gdi::GetWindowRect(s.scroll->thumbWindow).top, 110 + 72);
  gdi::InputMouseButton(gdi::kMouseKeyLeft, false);
  gdi::PumpMessages();
  // And the up button, released early: the timer stops with the release.
  gdi::InputMouseMove(105, 105);
  gdi::PumpMessages();
  gdi::InputMouseButton(gdi::kMouseKeyLeft, true);
  gdi::PumpMessages();
  EXPECT_EQ(s.scroll->thumbY, 69);
  gdi::InputMouseButton(gdi::kMouseKeyLeft, false);
  gdi::PumpMessages();
  EXPECT_EQ(s.scroll->timerRunning, 0);
  for (int i = 0; i < 20; ++i) s.Tick();
  EXPECT_EQ(s.scroll->thumbY, 69);
}

TEST(WObjectScrollV, ClickingBelowOrAboveTheThumbMovesItAPage) {
  ScrollScene s;
  gdi::InputMouseMove(105, 150);
  gdi::InputMouseButton(gdi::kMouseKeyLeft, true);
  gdi::InputMouseButton(gdi::kMouseKeyLeft, false);
  gdi::PumpMessages();
  EXPECT_EQ(s.scroll->thumbY, 10);
  gdi::InputMouseMove(105, 112);  // on the thumb's rows now? no: above it (thumb 120..127)
  gdi::InputMouseButton(gdi::kMouseKeyLeft, true);
  gdi::InputMouseButton(gdi::kMouseKeyLeft, false);
  gdi::PumpMessages();
  EXPECT_EQ(s.scroll->thumbY, 0);
}

TEST(WObjectScrollV, DraggingTheThumbStaysWithinTheTravel) {
  ScrollScene s;
  gdi::InputMouseMove(105, 113);  // on the thumb (rows 110..117)
  gdi::InputMouseButton(gdi::kMouseKeyLeft, true);
  gdi::PumpMessages();
  EXPECT_EQ(s.scroll->dragging, 1);
  gdi::InputMouseMove(105, 133);
  gdi::PumpMessages();
  EXPECT_EQ(s.scroll->thumbY, 20);
  gdi::InputMouseMove(105, 900);
  gdi::PumpMessages();
  EXPECT_EQ(s.scroll->thumbY, 72);
  gdi::InputMouseMove(105, -900);
  gdi::PumpMessages();
  EXPECT_EQ(s.scroll->thumbY, 0);
  gdi::InputMouseButton(gdi::kMouseKeyLeft, false);
  gdi::PumpMessages();
  EXPECT_EQ(s.scroll->dragging, 0);
  EXPECT_EQ(gdi::GetCapture(), nullptr);
  // The thumb is painted with its bar over the area's background.
  EXPECT_EQ(ScreenAt(105, 113), (Rgb{0, 200, 0}));
  EXPECT_EQ(ScreenAt(105, 150), (Rgb{0, 0, 90}));
}

TEST(WObjectScrollV, MovingScalesTheThumbToTheNewTravel) {
  ScrollScene s;
  s.scroll->anchorY = 0;
  s.scroll->DragThumb(40);
  EXPECT_EQ(s.scroll->thumbY, 40);
  s.scroll->Move(0, 0, 16, 60);  // travel 40
  EXPECT_EQ(s.scroll->travel, 40);
  EXPECT_EQ(s.scroll->thumbY, 20);
  EXPECT_EQ(s.scroll->thumbHeight, 4);
  EXPECT_EQ(gdi::GetWindowRect(s.scroll->downButton->window).top, 100 + 50);
  EXPECT_EQ(s.scroll->SetRange(0, 10, 5, 1), 0);
  EXPECT_EQ(s.scroll->thumbHeight, 20);
}

// A font with glyphs for A, b and c, three rows high.
Image* LabelStrip() {
  Image* img = new Image(13, 3, Argb32);
  for (int x : {1, 2, 5, 6, 9, 10})
    for (int y = 0; y < 3; ++y) {
      uint8_t* p = img->pixels + size_t(y) * img->bytesPerRow + size_t(x) * 4;
      p[0] = p[1] = p[2] = 255;
      p[3] = 255;
    }
  return img;
}

struct ListScene {
  ListScene() {
    StartGui();
    ClearScreen();
    host = MakeHostWindow(100, 100, 200, 200);
    strip = LabelStrip();
    font = new WObjectFont(strip, "Abc", 1, 2);
    view = new WObjectListView(0, 0, host, this, this, 0, 0, 60, 100, font);
    gdi::PumpMessages();
  }
  ~ListScene() {
    delete view;
    delete font;
    delete strip;
    gdi::DestroyWindow(host);
    gdi::ReleaseCapture();
    gdi::InputMouseButton(gdi::kMouseKeyRight, false);
    gdi::PumpMessages();
  }
  void Repaint() {
    gdi::InvalidateRect(view->window, true);
    gdi::UpdateWindow(view->window);
  }
  gdi::Window host;
  Image* strip;
  WObjectFont* font;
  WObjectListView* view;
};

TEST(WObjectListView, PaintsItemsInTheOrderOfTheirLabels) {
  ListScene s;
  ASSERT_TRUE(s.view->IsOk());
  ASSERT_EQ(s.view->AddItem(Solid(20, 10, 200, 0, 0, 0), nullptr, nullptr, nullptr, "b", nullptr), 1);
  ASSERT_EQ(s.view->AddItem(Solid(20, 10, 0, 200, 0, 0), nullptr, nullptr, nullptr, "A", nullptr), 1);
  ASSERT_EQ(s.view->AddItem(Solid(20, 10, 0, 0, 200, 0), nullptr, nullptr, nullptr, "c", nullptr), 1);
  EXPECT_STREQ(s.view->FirstInLabelOrder()->label, "A");
  EXPECT_EQ(s.view->SetBackgroundBitmap(new WObjectBitmap(Solid(8, 8, 40, 40, 40))), 1);
  s.Repaint();
  // Each item is 10 rows and its label 3: A at 0, b at 13, c at 26, centred at x 20..39.
  EXPECT_EQ(ScreenAt(130, 105), (Rgb{0, 200, 0}));
  EXPECT_EQ(ScreenAt(130, 118), (Rgb{200, 0, 0}));
  EXPECT_EQ(ScreenAt(130, 131), (Rgb{0, 0, 200}));
  EXPECT_EQ(ScreenAt(110, 105), (Rgb{40, 40, 40}));  // the background beside the items
  EXPECT_EQ(ScreenAt(130, 150), (Rgb{40, 40, 40}));
  // The label of A under it, centred: its glyph (2 wide + 1) at 30 - 1.
  EXPECT_EQ(ScreenAt(100 + 29, 111), (Rgb{254, 254, 254}));  // (40 + 255 x 255) >> 8
  s.view->RemoveItemByLabel("B");
  s.Repaint();
  EXPECT_EQ(ScreenAt(130, 118), (Rgb{0, 0, 200}));  // c moved up
  EXPECT_EQ(s.view->items.count, 2);
}

TEST(WObjectListView, TransparentPixelsLetTheBackgroundThrough) {
  ListScene s;
  Image* half = Solid(20, 10, 200, 0, 0, 128);
  s.view->AddItem(half, nullptr, nullptr, nullptr, "A", nullptr);
  s.view->SetBackgroundBitmap(new WObjectBitmap(Solid(8, 8, 0, 0, 100)));
  s.Repaint();
  // (a x under + (256 - a) x picture) >> 8 with a = 128.
  EXPECT_EQ(ScreenAt(130, 105), (Rgb{(128 * 200) >> 8, 0, (128 * 100) >> 8}));
}

TEST(WObjectListView, MissingStatePicturesFallBack) {
  StartGui();
  WObjectListViewItem two(Solid(4, 4, 1, 1, 1), nullptr, Solid(4, 4, 2, 2, 2), nullptr);
  ASSERT_TRUE(two.IsOk());
  EXPECT_EQ(two.SetState(3), 1);
  EXPECT_EQ(two.shownState, 2);
  EXPECT_EQ(two.SetState(1), 1);
  EXPECT_EQ(two.shownState, 0);
  EXPECT_EQ(two.SetState(4), 0);
  WObjectListViewItem one(Solid(4, 4, 1, 1, 1), nullptr, nullptr, nullptr);
  EXPECT_EQ(one.SetState(3), 1);
  EXPECT_EQ(one.shownState, 0);
  WObjectListViewItem none(nullptr, Solid(4, 4, 1, 1, 1), nullptr, nullptr);  // the picture is still freed
  EXPECT_EQ(none.status, kWObjectFailed);
  EXPECT_EQ(none.Draw(nullptr, 0, 0), 0);
}

TEST(WObjectListView, DraggingPastTheTopKeepsScrollAtZeroWithoutRepainting) {
  ListScene s;
  s.view->AddItem(Solid(20, 10, 200, 0, 0, 0), nullptr, nullptr, nullptr, "b", nullptr);
  s.view->AddItem(Solid(20, 10, 0, 200, 0, 0), nullptr, nullptr, nullptr, "A", nullptr);
  s.view->SetBackgroundBitmap(new WObjectBitmap(Solid(8, 8, 40, 40, 40)));
  s.Repaint();
  // A mark on the screen shows whether the view painted again.
  uint8_t* mark = gdi::MutableScreenPixels() + (size_t(150) * gdi::ScreenWidth() + 105) * 3;
  mark[0] = mark[1] = mark[2] = 7;
  gdi::InputMouseMove(130, 120);
  gdi::InputMouseButton(gdi::kMouseKeyRight, true);
  gdi::PumpMessages();
  EXPECT_EQ(s.view->dragging, 1);
  gdi::InputMouseMove(130, 160);  // down: the scroll would go below 0
  gdi::PumpMessages();
  EXPECT_EQ(s.view->scrollY, 0);
  EXPECT_EQ(ScreenAt(105, 150), (Rgb{7, 7, 7}));
  gdi::InputMouseMove(130, 147);  // up by 13: one item and its label
  gdi::PumpMessages();
  EXPECT_EQ(s.view->scrollY, 13);
  EXPECT_EQ(ScreenAt(130, 105), (Rgb{200, 0, 0}));  // b at the top now
  EXPECT_EQ(ScreenAt(105, 150), (Rgb{40, 40, 40}));
  gdi::InputMouseButton(gdi::kMouseKeyRight, false);
  gdi::PumpMessages();
  EXPECT_EQ(s.view->dragging, 0);
  // The left button does nothing.
  gdi::InputMouseButton(gdi::kMouseKeyLeft, true);
  gdi::InputMouseButton(gdi::kMouseKeyLeft, false);
  gdi::PumpMessages();
  EXPECT_EQ(s.view->dragging, 0);
}

TEST(WObjectListView, AViewWithoutABackgroundPaintsNothing) {
  ListScene s;
  s.view->AddItem(Solid(20, 10, 200, 0, 0, 0), nullptr, nullptr, nullptr, "A", nullptr);
  s.Repaint();
  EXPECT_EQ(ScreenAt(130, 105), (Rgb{DesktopByte(130, 105, 2), DesktopByte(130, 105, 1), DesktopByte(130, 105, 0)}));
  EXPECT_EQ(s.view->SetBackgroundBitmap(nullptr), 0);
  EXPECT_EQ(s.view->ClearBackground(), 1);
  int dummy;
  WObjectListView noFont(0, 0, s.host, &dummy, &dummy, 0, 0, 10, 10, nullptr);
  EXPECT_EQ(noFont.status, kWObjectFailed);
}

}  // namespace
