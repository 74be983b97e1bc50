// Icon buttons and popups, driven by synthetic mouse input.
#include <gtest/gtest.h>

#include "gui/wobject_icon.h"
#include "gui/wobject_painters.h"
#include "gui/wobject_popup.h"
#include "tests/gui/gui_fixture.h"

namespace {

using namespace guitest;

// Drives icon buttons and popup menus with synthetic mouse input and checks their state, the
// messages they send and the pixels they leave on the test screen. IconScene holds one icon in a
// recording host window; its helpers queue an input and pump at once, so that a test can read the
// result on the next line. The popup tests build their windows directly and compare sizes and
// positions with sums of picture sizes and margins. Screen, mouse, capture and records belong to
// the whole process, so scenes start by clearing them and end by letting go of the mouse.
constexpr unsigned kMessage = 1500;

// The icon covers 10 to 41 in the host, which stands at (100, 100), so on the screen it covers 110
// to 141 both ways.
struct IconScene {
  IconScene() {
    StartGui();
    ClearScreen();
    host = MakeHostWindow(100, 100, 200, 200);
    normal = Solid(32, 32, 200, 0, 0);
    hover = Solid(32, 32, 0, 200, 0);
    pressed = Solid(32, 32, 0, 0, 200);
    disabled = Solid(32, 32, 90, 90, 90);
    icon = new WObjectIcon(normal, hover, pressed, disabled, host, host, kMessage, 10, 10, 42, 42, "help");
    // Parks the mouse off the host and drains the queue before clearing the records, so that
    // messages from the set-up are not counted as the test's own.
    gdi::InputMouseMove(5, 5);
    gdi::PumpMessages();
    Records().clear();
  }
  ~IconScene() {
    // The icon goes before its parent window and before the pictures, which the scene owns and
    // frees itself.
    delete icon;
    gdi::DestroyWindow(host);
    for (Image* i : {normal, hover, pressed, disabled}) delete i;
    // Capture and button state would outlast the scene; a button left down would spoil the next
    // test's first press.
    gdi::ReleaseCapture();
    gdi::InputMouseButton(gdi::kMouseKeyLeft, false);
    gdi::PumpMessages();
  }
  // The host records everything from kMsgUser up, so other messages are filtered out here. The
  // order of arrival is kept: a click reads {1, 2}.
  std::vector<gdi::Lparam> Posted() const {
    std::vector<gdi::Lparam> r;
    for (const Recorded& m : Records())
      if (m.message == kMessage) r.push_back(m.lparam);
    return r;
  }
  void Move(int x, int y) {
    gdi::InputMouseMove(x, y);
    gdi::PumpMessages();
  }
  void Button(bool down) {
    gdi::InputMouseButton(gdi::kMouseKeyLeft, down);
    gdi::PumpMessages();
  }
  gdi::Window host;
  Image *normal, *hover, *pressed, *disabled;
  WObjectIcon* icon;
};

TEST(WObjectIcon, PressAndReleaseInsideOrOutsidePostOneThenTwoOrZero) {
  struct Case {
    int releaseX, releaseY;
    std::vector<gdi::Lparam> posted;
  } cases[] = {
      {120, 120, {1, 2}},  // released over the button: a click
      {400, 400, {1, 0}},  // dragged away and released outside
      {150, 150, {1, 0}},  // released over the host, beside the button
  };
  for (const Case& c : cases) {
    // A new scene for each case, so that neither records nor button state carry over.
    IconScene s;
    ASSERT_TRUE(s.icon->IsOk());
    s.Move(120, 120);
    EXPECT_EQ(s.icon->state, kIconHover);
    // Capture is taken on hover, before any press; that is how the icon still hears of a release
    // at (400, 400), outside the host.
    EXPECT_EQ(gdi::GetCapture(), s.icon->window);
    s.Button(true);
    EXPECT_EQ(s.icon->state, kIconPressed);
    s.Move(c.releaseX, c.releaseY);
    s.Button(false);
    EXPECT_EQ(s.Posted(), c.posted) << "released at " << c.releaseX << "," << c.releaseY;
    // wparam is the button.
    ASSERT_FALSE(Records().empty());
    EXPECT_EQ(Records()[0].wparam, gdi::Wparam(s.icon));
  }
}

TEST(WObjectIcon, ShowsThePictureOfItsState) {
  IconScene s;
  EXPECT_EQ(ScreenAt(120, 120), (Rgb{200, 0, 0}));
  s.Move(120, 120);
  EXPECT_EQ(ScreenAt(120, 120), (Rgb{0, 200, 0}));
  s.Button(true);
  // (141, 141) is the icon's last pixel, 100 + 42 - 1, so this also checks that the picture
  // reaches the corner.
  EXPECT_EQ(ScreenAt(141, 141), (Rgb{0, 0, 200}));
  s.Button(false);
  s.Move(5, 5);
  EXPECT_EQ(s.icon->state, kIconNormal);
  EXPECT_EQ(gdi::GetCapture(), nullptr);
  EXPECT_EQ(ScreenAt(120, 120), (Rgb{200, 0, 0}));
}

TEST(WObjectIcon, ADisabledButtonShowsItsDisabledPictureAndPostsNothing) {
  IconScene s;
  s.icon->Enable(0);
  EXPECT_EQ(s.icon->state, kIconDisabled);
  gdi::PumpMessages();
  EXPECT_EQ(ScreenAt(120, 120), (Rgb{90, 90, 90}));
  s.Move(120, 120);
  s.Button(true);
  s.Button(false);
  EXPECT_TRUE(s.Posted().empty());
  EXPECT_EQ(s.icon->state, kIconDisabled);
  s.icon->Enable(1);
  EXPECT_EQ(s.icon->state, kIconHover);  // enabled again while hovered
  // Without a disabled picture the normal one shows.
  WObjectIcon plain(s.normal, nullptr, nullptr, nullptr, s.host, s.host, kMessage, 60, 60, 92, 92, nullptr);
  // plain covers 160 to 191 on the screen, clear of the first icon. It is declared after the scene
  // and so is destroyed first, while its host still exists.
  plain.Enable(0);
  gdi::PumpMessages();
  EXPECT_EQ(ScreenAt(170, 170), (Rgb{200, 0, 0}));
}

TEST(WObjectIcon, RefusesWithoutItsRequiredParts) {
  IconScene s;
  WObjectIcon noPicture(nullptr, nullptr, nullptr, nullptr, s.host, s.host, kMessage, 0, 0, 8, 8, nullptr);
  WObjectIcon noParent(s.normal, nullptr, nullptr, nullptr, nullptr, s.host, kMessage, 0, 0, 8, 8, nullptr);
  WObjectIcon noMessage(s.normal, nullptr, nullptr, nullptr, s.host, s.host, 0, 0, 0, 8, 8, nullptr);
  // Each of the three lacks just one thing: picture, parent or a nonzero message. A failed icon
  // ignores SetState and stays normal.
  for (WObjectIcon* i : {&noPicture, &noParent, &noMessage}) {
    EXPECT_EQ(i->status, kWObjectFailed);
    i->SetState(kIconPressed);
    EXPECT_EQ(i->state, kIconNormal);
  }
}

// Eight border pieces, 4 wide and 3 high, with reds 20 to 27 to tell them apart. Declare it before
// the frame that uses them, so that they are freed last.
struct PopupPictures {
  PopupPictures() {
    for (int i = 0; i < 8; ++i) frame[i] = Solid(4, 3, 20 + i, 20, 20);
  }
  ~PopupPictures() {
    for (Image* i : frame) delete i;
  }
  Image* frame[8];
};

TEST(WObjectPopup, AColumnIsAsHighAsItsButtonsPlusMargins) {
  StartGui();
  PopupPictures p;
  WObjectFrame frame(p.frame[0], p.frame[1], p.frame[2], p.frame[3], p.frame[4], p.frame[5], p.frame[6], p.frame[7],
                     nullptr);
  WObjectPopup popup(&frame);
  ASSERT_TRUE(popup.IsOk());
  EXPECT_EQ(popup.margins.left, 4);
  EXPECT_EQ(popup.margins.top, 3);
  Image* a = Solid(50, 20, 200, 0, 0);
  Image* b = Solid(60, 30, 0, 200, 0);
  Image* c = Solid(40, 20, 0, 0, 200);
  EXPECT_EQ(popup.AddButton(a, nullptr, nullptr, nullptr, 0, 0, nullptr, "a"), 1);
  EXPECT_EQ(popup.AddButton(b, nullptr, nullptr, nullptr, 5, 6, nullptr, "b"), 1);
  EXPECT_EQ(popup.AddButton(c, nullptr, nullptr, nullptr, 0, 0, nullptr, "c"), 1);
  // The same picture was accepted one line up, so it is the pair (1, 0) that is refused; (0, 0)
  // and (5, 6) both pass.
  EXPECT_EQ(popup.AddButton(c, nullptr, nullptr, nullptr, 1, 0, nullptr, "only one value"), 0);
  EXPECT_EQ(popup.AddButton(nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr, "no picture"), 0);
  // 20 + 30 + 20: the two refused buttons add nothing.
  EXPECT_EQ(popup.contentHeight, 70);
  EXPECT_EQ(popup.contentWidth, 50);  // the first button's width
  EXPECT_EQ(popup.Show(10, 20), 1);
  gdi::Rect r = gdi::GetWindowRect(popup.window);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.Height(), 70 + 3 + 3);
  EXPECT_EQ(r.Width(), 50 + 4 + 4);
  // Buttons get 1125, 1126, 1127 and lie one under the other.
  ASSERT_EQ(popup.entries.size(), 3u);
  EXPECT_EQ(popup.entries[0].number, 3);  // the last added first
  EXPECT_EQ(popup.entries[2].button->message, 1125u);
  EXPECT_EQ(popup.entries[1].button->message, 1126u);
  // Window top 20, margin 3, then the first button's 20 rows: 43.
  EXPECT_EQ(gdi::GetWindowRect(popup.entries[1].button->window).top, 20 + 3 + 20);
  gdi::PumpMessages();
  EXPECT_EQ(ScreenAt(10 + 4 + 5, 20 + 3 + 25), (Rgb{0, 200, 0}));
  EXPECT_EQ(ScreenAt(10, 20).r, 20);  // the frame's top-left piece
  // Takes the button's number, not its index in entries; a number already removed gives 0.
  EXPECT_EQ(popup.RemoveButton(2), 1);
  EXPECT_EQ(popup.RemoveButton(2), 0);
  EXPECT_EQ(popup.entries.size(), 2u);
  popup.Close();
  for (Image* i : {a, b, c}) delete i;
}

TEST(WObjectPopup, ARowLaysItsButtonsSideBySideAndIsNeverHidden) {
  StartGui();
  Image* cap = Solid(5, 8, 1, 1, 1);
  WObjectHorizontalBar bar(cap, nullptr, cap);
  WObjectPopup row(&bar);
  Image* a = Solid(10, 12, 200, 0, 0);
  Image* b = Solid(14, 30, 0, 200, 0);
  row.AddButton(a, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr);
  row.AddButton(b, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr);
  EXPECT_EQ(row.contentWidth, 24);
  // The first button sets the height, 12, though the second is 30 high; the widths add up, 10 +
  // 14.
  EXPECT_EQ(row.contentHeight, 12);
  row.Show(0, 0);
  EXPECT_EQ(gdi::GetWindowRect(row.window).Width(), 24 + 10);
  // entries[0] is the button added last, so it lies after the cap's 5 and the first button's 10.
  EXPECT_EQ(gdi::GetWindowRect(row.entries[0].button->window).left, 5 + 10);
  row.Hide();
  EXPECT_TRUE(gdi::IsWindowVisible(row.window));
  // Hide leaves a row visible, so the window is hidden directly to clear the screen.
  gdi::ShowWindow(row.window, gdi::kShowHide);
  for (Image* i : {cap, a, b}) delete i;
}

TEST(WObjectPopup, ClickingOutsideClosesACascade) {
  StartGui();
  ClearScreen();
  Image* cap = Solid(30, 2, 50, 50, 50);
  WObjectVerticalBar bar(cap, nullptr, cap);
  WObjectPopup root(&bar);
  WObjectPopup submenu(&bar);
  Image* item = Solid(30, 20, 200, 200, 0);
  ASSERT_EQ(submenu.AddButton(item, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr), 1);
  ASSERT_EQ(root.AddButton(item, nullptr, nullptr, nullptr, 0, 0, &submenu, nullptr), 1);
  root.Show(200, 100);
  gdi::PumpMessages();
  EXPECT_EQ(gdi::GetActiveWindow(), root.window);
  // Hovering the button opens the submenu at its top-right corner; the root stays.
  gdi::InputMouseMove(210, 110);
  gdi::PumpMessages();
  EXPECT_TRUE(gdi::IsWindowVisible(submenu.window));
  // The root's left 200 plus the button's width 30; the top is 100 plus the cap's 2 rows.
  EXPECT_EQ(gdi::GetWindowRect(submenu.window).left, 230);
  EXPECT_EQ(gdi::GetWindowRect(submenu.window).top, 102);
  EXPECT_EQ(submenu.parentPopup, &root);
  EXPECT_TRUE(gdi::IsWindowVisible(root.window));
  // Onto the submenu (within its rectangle, so it stays), then a click on
  // the desktop: both go.
  gdi::InputMouseMove(235, 110);
  gdi::PumpMessages();
  EXPECT_TRUE(gdi::IsWindowVisible(submenu.window));
  // (5, 5) lies outside both popups.
  gdi::InputMouseMove(5, 5);
  gdi::InputMouseButton(gdi::kMouseKeyLeft, true);
  gdi::InputMouseButton(gdi::kMouseKeyLeft, false);
  gdi::PumpMessages();
  EXPECT_FALSE(gdi::IsWindowVisible(submenu.window));
  EXPECT_FALSE(gdi::IsWindowVisible(root.window));
  // The link to the root lasts only while the submenu is open.
  EXPECT_EQ(submenu.parentPopup, nullptr);
  delete cap;
  delete item;
}

TEST(WObjectPopup, AClickNotificationShowsItsMessageBox) {
  StartGui();
  // The cast picks the constructor, since a bare null would fit several painter types. A popup
  // without a painter is still valid.
  WObjectPopup popup(static_cast<WObjectFrame*>(nullptr));
  ASSERT_TRUE(popup.IsOk());
  // The count runs on across tests, so only its change is compared.
  int before = gdi::LastMessageBox().count;
  // An lparam of 1 is the press and 2 the click; only the click shows the box, even though no
  // button was added.
  gdi::SendMessage(popup.window, 1125, 0, 1);
  EXPECT_EQ(gdi::LastMessageBox().count, before);
  gdi::SendMessage(popup.window, 1125, 0, 2);
  EXPECT_EQ(gdi::LastMessageBox().count, before + 1);
  EXPECT_EQ(gdi::LastMessageBox().text, "Hall inte sa nara dar");
  EXPECT_EQ(gdi::LastMessageBox().caption, kPopupClickCaption);
}

}  // namespace
