// The in-memory window-and-drawing service: where windows paint, the raster
// operations, the queue's order, timers, capture and activation.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi_stand_in.h"

namespace {

// Exercises the in-memory window service through its public calls and checks two results: the
// pixels on the simulated screen and the messages windows receive. Windows made by the fixture
// share the procedure Painter, which records each message in Log and fills the background with the
// colour stored as the window's user data. A test makes windows, shows them or feeds in input,
// runs the queue where delivery matters, then reads pixels with At or searches Log. The service
// and Log are shared by the whole process, so the fixture prepares them before a test and resets
// the service after it.
struct Seen {
  gdi::Window window;
  unsigned message;
  gdi::Wparam wparam;
  gdi::Lparam lparam;
};
// One list for the life of the process. Painter appends to it during nearly any gdi call, so a
// pointer into it holds only until the next message arrives.
std::vector<Seen>& Log() {
  static std::vector<Seen> log;
  return log;
}

// Logs everything and paints its background in a colour kept in its user data.
gdi::Lresult Painter(gdi::Window w, unsigned m, gdi::Wparam wp, gdi::Lparam lp) {
  Log().push_back({w, m, wp, lp});
  if (m == gdi::kMsgEraseBackground) {
    // The colour travels as an integer inside the user data pointer; nothing is ever dereferenced.
    uint32_t colour = uint32_t(uintptr_t(gdi::GetUserData(w)));
    gdi::Rect r = gdi::GetClientRect(w);
    // An erase message carries the context to draw into as its wparam. Returning 1 reports the
    // background as done, so DefWindowProc is not asked to do it.
    gdi::FillRect(reinterpret_cast<gdi::Dc>(wp), r, colour);
    return 1;
  }
  return gdi::DefWindowProc(w, m, wp, lp);
}

class StandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    gdi::SetDesktopSource(nullptr);  // 640 x 480 black
    gdi::RegisterWindowClass("P", Painter);
    // Cleared last, so a test starts from an empty log whatever the setup has sent.
    Log().clear();
  }
  void TearDown() override { gdi::ResetStandIn(); }
  static gdi::Window Make(gdi::Window parent, uint32_t style, int x, int y, int w, int h, uint32_t colour,
                          uint32_t ex = 0) {
    gdi::Window win = gdi::CreateWindow(ex, "P", "", style, x, y, w, h, parent, 0, nullptr);
    // The colour is set after CreateWindow returns, so an erase during creation would not see it.
    // The tests therefore create their top-level windows hidden and show them afterwards.
    gdi::SetUserData(win, reinterpret_cast<void*>(uintptr_t(colour)));
    return win;
  }
  static uint32_t At(int x, int y) {
    // Reads in screen coordinates, through a context that lives only for this one pixel.
    gdi::Dc dc = gdi::CreateDisplayDc();
    uint32_t c = gdi::GetPixel(dc, x, y);
    gdi::DeleteDc(dc);
    return c;
  }
  static int Count(unsigned message) {
    int n = 0;
    for (const Seen& s : Log()) n += s.message == message;
    return n;
  }
};

TEST_F(StandIn, ChildrenPaintWhereTheySitClippedByTheirParent) {
  const uint32_t red = gdi::MakeColor(255, 0, 0), green = gdi::MakeColor(0, 255, 0);
  // Covers screen columns 100 to 139 and rows 50 to 79.
  gdi::Window top = Make(nullptr, gdi::kStylePopup, 100, 50, 40, 30, red);
  // A child's place counts from its parent's corner: 100 + 30 and 50 + 20 put it at (130, 70). Of
  // its 50 by 50 pixels only 10 by 10 fit inside the parent.
  gdi::Window child = Make(top, gdi::kStyleChild | gdi::kStyleVisible, 30, 20, 50, 50, green);
  EXPECT_FALSE(gdi::IsWindowVisible(child));  // its parent is hidden
  gdi::ShowWindow(top, gdi::kShowNormal);
  EXPECT_EQ(At(100, 50), red);
  EXPECT_EQ(At(130, 70), green);
  // The last pixel inside the parent; the next check is one step beyond it on both axes.
  EXPECT_EQ(At(139, 79), green);
  EXPECT_EQ(At(140, 80), 0u);  // the parent clips the child
  EXPECT_EQ(gdi::GetWindowRect(child).left, 130);
  // The child wins where the two overlap, and the parent answers for the rest of its area.
  EXPECT_EQ(gdi::WindowFromPoint({135, 75}), child);
  EXPECT_EQ(gdi::WindowFromPoint({101, 51}), top);
  EXPECT_EQ(gdi::WindowFromPoint({0, 0}), nullptr);
  gdi::ShowWindow(top, gdi::kShowHide);
  EXPECT_EQ(At(100, 50), 0u);  // the desktop comes back
  EXPECT_EQ(gdi::GetPixel(nullptr, 0, 0), gdi::kInvalidColor);
}

TEST_F(StandIn, ShowingErasesAtOnceAndPaintsLaterFromTheQueue) {
  gdi::Window top = Make(nullptr, gdi::kStylePopup, 0, 0, 10, 10, 1);
  gdi::ShowWindow(top, gdi::kShowNormal);
  // Nothing has been pumped yet, so the erase was delivered inside ShowWindow itself.
  EXPECT_EQ(Count(gdi::kMsgEraseBackground), 1);
  EXPECT_EQ(Count(gdi::kMsgPaint), 0);
  // Posted after the window was shown, and still fetched ahead of the paint that was already due.
  gdi::PostMessage(top, 2000, 1, 2);
  gdi::QueuedMessage m;
  ASSERT_TRUE(gdi::PeekMessage(&m, true));
  EXPECT_EQ(m.message, 2000u);  // posted messages come before the paint
  ASSERT_TRUE(gdi::PeekMessage(&m, true));
  EXPECT_EQ(m.message, gdi::kMsgPaint);
  gdi::DispatchMessage(m);
  // Painter passes the paint on to DefWindowProc, after which the window no longer asks for one
  // and the queue is empty.
  EXPECT_FALSE(gdi::PeekMessage(&m, false));
}

TEST_F(StandIn, RasterOperations) {
  gdi::Dc dc = gdi::CreateCompatibleDc(nullptr);
  gdi::Bitmap b = gdi::CreateCompatibleBitmap(dc, 2, 1);
  gdi::SelectBitmap(dc, b);
  gdi::Dc src = gdi::CreateCompatibleDc(nullptr);
  gdi::Bitmap s = gdi::CreateCompatibleBitmap(src, 2, 1);
  gdi::SelectBitmap(src, s);
  gdi::SetPixel(src, 0, 0, gdi::MakeColor(0x0F, 0xF0, 0x00));
  gdi::SetPixel(dc, 0, 0, gdi::MakeColor(0xF0, 0x00, 0x0F));
  gdi::BitBlt(dc, 0, 0, 1, 1, src, 0, 0, gdi::kSrcPaint);
  // Source OR destination, byte by byte: 0F|F0 = FF, F0|00 = F0, 00|0F = 0F.
  EXPECT_EQ(gdi::GetPixel(dc, 0, 0), gdi::MakeColor(0xFF, 0xF0, 0x0F));
  gdi::BitBlt(dc, 0, 0, 1, 1, src, 0, 0, gdi::kNotSrcErase);
  // The inverse of source OR destination. The destination already holds the result of the first
  // step, so this is simply FF F0 0F inverted.
  EXPECT_EQ(gdi::GetPixel(dc, 0, 0), gdi::MakeColor(0x00, 0x0F, 0xF0));
  gdi::InvertRect(dc, {0, 0, 2, 1});
  EXPECT_EQ(gdi::GetPixel(dc, 0, 0), gdi::MakeColor(0xFF, 0xF0, 0x0F));
  // This pixel was not drawn before, so it goes from black to white.
  EXPECT_EQ(gdi::GetPixel(dc, 1, 0), gdi::MakeColor(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(gdi::GetPixel(dc, 2, 0), gdi::kInvalidColor);
  EXPECT_FALSE(gdi::SetPixel(dc, -1, 0, 0));
  EXPECT_EQ(gdi::CreateCompatibleBitmap(dc, 0, 5), nullptr);
  // Ten thousand million pixels: refused with null, just like an empty size.
  EXPECT_EQ(gdi::CreateCompatibleBitmap(dc, 100000, 100000), nullptr);
  // The contexts go first, so neither bitmap is still selected when it is deleted.
  gdi::DeleteDc(dc);
  gdi::DeleteDc(src);
  gdi::DeleteBitmap(b);
  gdi::DeleteBitmap(s);
  EXPECT_EQ(gdi::LiveBitmapCount(), 0);
  EXPECT_EQ(gdi::LiveDcCount(), 0);
}

// A plain copy lands exactly where the painting operation lands (on black,
// OR-ing is copying): clipped by both contexts, by the screen's edges, a
// window's parent and a window's visible children, partly outside each.
TEST_F(StandIn, CopiesReachWhatTheGeneralOperationsReach) {
  const uint32_t grey = gdi::MakeColor(50, 60, 70);
  // Starting at (600, 440), it hangs over the 640 by 480 screen by 20 columns and 10 rows. The
  // clip-children style keeps drawing in it off the child.
  gdi::Window top = Make(nullptr, gdi::kStylePopup | gdi::kStyleClipChildren, 600, 440, 60, 50, 0);
  gdi::Window kid = Make(top, gdi::kStyleChild | gdi::kStyleVisible, 10, 10, 8, 6, grey);
  // Only its lower right 30 by 30 pixels are on the screen.
  gdi::Window plain = Make(nullptr, gdi::kStylePopup, -10, -10, 40, 40, 0);
  gdi::ShowWindow(top, gdi::kShowNormal);
  gdi::ShowWindow(plain, gdi::kShowNormal);
  ASSERT_TRUE(gdi::IsWindowVisible(kid));

  // The new bitmap's handle is not returned; whoever frees the context gets it back by selecting
  // null.
  auto memory = [](int w, int h, bool noisy) {
    gdi::Dc dc = gdi::CreateCompatibleDc(nullptr);
    gdi::SelectBitmap(dc, gdi::CreateCompatibleBitmap(dc, w, h));
    // The blue part is at least 1, so no noisy pixel is black and a copied one can be told from an
    // untouched one.
    if (noisy)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) gdi::SetPixel(dc, x, y, gdi::MakeColor(x * 7 + 1, y * 5 + 1, (x ^ y) | 1));
    return dc;
  };
  gdi::Dc picture = memory(70, 40, true);
  gdi::Dc screen = gdi::CreateDisplayDc();
  // Some noise on the screen for the copies that read it.
  for (int y = 430; y < 480; ++y)
    for (int x = 590; x < 640; ++x) gdi::SetPixel(screen, x, y, gdi::MakeColor(x, y, 3));
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) gdi::SetPixel(screen, x, y, gdi::MakeColor(x + 9, y + 9, 3));

  struct Case {
    const char* what;
    // If set, the copy goes through this window's context; otherwise toScreen decides between the
    // screen and a scratch bitmap.
    gdi::Window toWindow;
    bool toScreen, fromScreen;
    // Source and destination are clipped together. In the first case column 0 takes source column
    // 9 and row 5 takes source row 0, so 50 by 25 pixels of the 50 by 30 scratch bitmap are drawn.
    int x, y, w, h, sx, sy;
    int left, top;  // the part of the screen looked at
  };
  // The order matters. The two copies from the screen to memory need the noise drawn above, so
  // they precede the cases that blacken those areas. The copy from the screen to a window reads
  // what the case with the child has left at the lower right.
  const Case cases[] = {
      {"memory to memory, overhanging both", nullptr, false, false, -5, 3, 80, 50, 4, -2, 0, 0},
      {"screen to memory over the screen's corner", nullptr, false, true, 2, -1, 60, 40, 600, 450, 0, 0},
      {"screen to memory from the top left", nullptr, false, true, 3, 2, 60, 40, -6, -4, 0, 0},
      {"memory to a window with a child, off the screen", top, false, false, -4, -3, 70, 60, 0, 0, 560, 400},
      {"memory to a window off the top left", plain, false, false, 2, 3, 70, 60, 5, 0, 0, 0},
      {"screen to a window", plain, false, true, 4, 4, 30, 30, 600, 445, 0, 0},
      {"memory to the screen's edge", nullptr, true, false, 620, 470, 70, 40, 1, 1, 560, 400},
  };
  for (const Case& c : cases) {
    // Makes one copy from a black start and returns the 80 by 80 pixels looked at, so two
    // operations can be compared pixel by pixel.
    auto result = [&](gdi::RasterOp op) {
      std::vector<uint32_t> seen;
      gdi::Dc target = nullptr;
      gdi::Dc scratch = nullptr;
      if (c.toWindow || c.toScreen) {
        // Without this the second run would OR onto the picture left by the first, and the two
        // would no longer be comparable.
        gdi::FillRect(screen, {c.left, c.top, c.left + 80, c.top + 80}, 0);
        target = c.toWindow ? gdi::GetWindowDc(c.toWindow) : screen;
      } else {
        target = scratch = memory(50, 30, false);
      }
      gdi::BitBlt(target, c.x, c.y, c.w, c.h, c.fromScreen ? screen : picture, c.sx, c.sy, op);
      if (c.toWindow) gdi::ReleaseDc(c.toWindow, target);
      for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
          seen.push_back(scratch ? gdi::GetPixel(scratch, x, y) : gdi::GetPixel(screen, c.left + x, c.top + y));
      if (scratch) {
        // Selecting null hands back the bitmap chosen in memory(), which can be deleted once its
        // context is gone.
        gdi::Bitmap b = gdi::SelectBitmap(scratch, nullptr);
        gdi::DeleteDc(scratch);
        gdi::DeleteBitmap(b);
      }
      return seen;
    };
    const std::vector<uint32_t> copied = result(gdi::kSrcCopy);
    const std::vector<uint32_t> painted = result(gdi::kSrcPaint);
    int differ = 0, drawn = 0;
    for (size_t i = 0; i < copied.size(); ++i) {
      differ += copied[i] != painted[i];
      // The scratch bitmap is smaller than the area read, and pixels outside it come back as
      // kInvalidColor; they must not count as drawn.
      drawn += copied[i] != 0 && copied[i] != gdi::kInvalidColor;
    }
    EXPECT_EQ(differ, 0) << c.what;
    // Guards against two empty results that agree. At the screen's edge 20 columns by 10 rows
    // remain, 200 pixels.
    EXPECT_GT(drawn, 100) << c.what;
  }
  gdi::Bitmap b = gdi::SelectBitmap(picture, nullptr);
  gdi::DeleteDc(picture);
  gdi::DeleteBitmap(b);
  gdi::DeleteDc(screen);
}

// The clock the timers read. It moves only when the test adds to it, so nothing here depends on
// real time.
uint32_t gNow = 0;
uint32_t Now() { return gNow; }

TEST_F(StandIn, TimersFollowTheirClock) {
  gdi::SetTimerClock(Now);
  // Left hidden, so no paint message joins the counts PumpMessages returns.
  gdi::Window w = Make(nullptr, gdi::kStylePopup, 0, 0, 1, 1, 0);
  gdi::SetTimer(w, 7, 10);
  EXPECT_EQ(gdi::PumpMessages(), 0);
  gNow += 9;
  EXPECT_EQ(gdi::PumpMessages(), 0);
  // 9 + 1 reaches the period of 10 exactly, and that is already due.
  gNow += 1;
  EXPECT_EQ(gdi::PumpMessages(), 1);
  EXPECT_EQ(Log().back().message, gdi::kMsgTimer);
  EXPECT_EQ(Log().back().wparam, 7u);
  gNow += 35;  // one message however late, as the real timer does
  EXPECT_EQ(gdi::PumpMessages(), 1);
  EXPECT_TRUE(gdi::KillTimer(w, 7));
  gNow += 100;
  EXPECT_EQ(gdi::PumpMessages(), 0);
  EXPECT_FALSE(gdi::KillTimer(w, 7));
}

TEST_F(StandIn, CaptureAndActivationRouteTheMouse) {
  gdi::Window a = Make(nullptr, gdi::kStylePopup, 0, 0, 50, 50, 0);
  gdi::Window b = Make(nullptr, gdi::kStylePopup, 100, 0, 50, 50, 0);
  gdi::ShowWindow(a, gdi::kShowNormal);
  gdi::ShowWindow(b, gdi::kShowNormal);
  EXPECT_EQ(gdi::GetActiveWindow(), b);
  // Drops the messages from showing the two windows, so the searches below see only what the input
  // causes.
  Log().clear();
  gdi::InputMouseMove(10, 10);
  gdi::InputMouseButton(gdi::kMouseKeyLeft, true);  // a click on a activates it
  gdi::PumpMessages();
  EXPECT_EQ(gdi::GetActiveWindow(), a);
  bool bInactive = false;
  for (const Seen& s : Log())
    if (s.window == b && s.message == gdi::kMsgActivate && gdi::LowWord(s.wparam) == gdi::kInactive) bInactive = true;
  EXPECT_TRUE(bInactive);
  // Points into Log, so it is used before further input can add entries and move them.
  const Seen* down = nullptr;
  for (const Seen& s : Log())
    if (s.message == gdi::kMsgLButtonDown) down = &s;
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->window, a);
  EXPECT_EQ(gdi::PointParamX(down->lparam), 10);
  gdi::SetCapture(a);
  gdi::InputMouseMove(120, -5);  // over b, but a has the capture: a's coordinates, negative too
  gdi::PumpMessages();
  EXPECT_EQ(Log().back().window, a);
  EXPECT_EQ(gdi::PointParamX(Log().back().lparam), 120);
  EXPECT_EQ(gdi::PointParamY(Log().back().lparam), -5);
  // The button pressed earlier has not been released, so moves still report it as held.
  EXPECT_EQ(Log().back().wparam & gdi::kMouseKeyLeft, gdi::kMouseKeyLeft);
  gdi::ReleaseCapture();
  gdi::InputMouseButton(gdi::kMouseKeyLeft, false);
  gdi::InputMouseMove(300, 300);
  gdi::InputMouseButton(gdi::kMouseKeyLeft, true);  // on no window: the application loses activation
  // Checked without pumping: activation is lost during the input call itself.
  EXPECT_EQ(gdi::GetActiveWindow(), nullptr);
  EXPECT_GE(Count(gdi::kMsgActivateApp), 2);
}

TEST_F(StandIn, DestroyingAnOwnerTakesItsWindowsAndHandlesStayDead) {
  gdi::Window owner = Make(nullptr, gdi::kStylePopup, 0, 0, 5, 5, 0);
  gdi::Window owned = Make(owner, gdi::kStylePopup | gdi::kStyleChild, 10, 10, 5, 5, 0);
  gdi::Window child = Make(owner, gdi::kStyleChild, 0, 0, 2, 2, 0);
  EXPECT_EQ(gdi::FindWindow("p"), owner);  // class names ignore case; owned windows are not top-level
  gdi::DestroyWindow(owner);
  EXPECT_FALSE(gdi::IsWindow(owner));
  EXPECT_FALSE(gdi::IsWindow(owned));
  EXPECT_FALSE(gdi::IsWindow(child));
  // One for each of the three windows, though only the owner was destroyed by name.
  EXPECT_EQ(Count(gdi::kMsgDestroy), 3);
  // Made after the others are gone, when a reused handle would be most likely to show.
  gdi::Window fresh = Make(nullptr, gdi::kStylePopup, 0, 0, 5, 5, 0);
  EXPECT_NE(fresh, owner);  // a handle is never given out twice
  // A dead handle is harmless to every call from here on: destroying does nothing, sending returns
  // 0 and posting is refused.
  gdi::DestroyWindow(owner);
  EXPECT_EQ(gdi::SendMessage(owner, gdi::kMsgPaint, 0, 0), 0);
  EXPECT_FALSE(gdi::PostMessage(owner, 2000, 0, 0));
}

}  // namespace
