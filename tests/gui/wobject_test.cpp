// The library's start-up: the internal class name, the status words, the
// hidden window and the single-instance test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gui/wobject.h"
#include "gui/wobject_bitmap.h"
#include "gui/wobject_font.h"
#include "gui/wobject_icon.h"
#include "gui/wobject_list_view.h"
#include "gui/wobject_painters.h"
#include "gui/wobject_popup.h"
#include "gui/wobject_scroll.h"
#include "gui/wobject_splash.h"
#include "platform/events.h"
#include "platform/single_instance.h"
#include "tests/gui/gui_fixture.h"

namespace {

using namespace guitest;

struct NameCase {
  const char* path;
  const char* name;
};

// The expected name is the prefix W05ic followed by what is left of the path once everything but
// ASCII letters and the digits 1 to 9 is dropped. Separators vanish as well, so the name is not
// unique for each path: /a/b and /ab would both give W05icab. A path with nothing to keep still
// gives a usable name, the bare prefix.
TEST(InternalClassName, KeepsLettersAndTheDigitsOneToNine) {
  const std::string hundred(100, 'a');
  const NameCase cases[] = {
      {"C:\\Games\\Run 2000\\game.exe", "W05icCGamesRun2gameexe"},  // zeros, colon, backslashes, blank, dot skipped
      {"/work/wt/gui/build/bin/kestrelrun", "W05icworkwtguibuildbinkestrelrun"},
      {"0123456789", "W05ic123456789"},
      {"", "W05ic"},
      {"_-+ ./\\:~", "W05ic"},
      {"\xC4\xE4rger/spiel", "W05icrgerspiel"},  // bytes above 127 are not letters
  };
  for (const NameCase& c : cases) {
    // The longest name is 5 prefix characters, 100 from the path and the terminator, 106 bytes in
    // all, so 128 are enough.
    char out[128];
    BuildInternalClassName(c.path, out);
    EXPECT_STREQ(out, c.name) << c.path;
  }
  // Only the first 100 characters count: 105 characters with the prefix.
  std::string longPath = hundred + "ZZZZ";
  char out[128];
  BuildInternalClassName(longPath.c_str(), out);
  // The four Z's stand just past the limit, so a single one in the result would show that the cut
  // had moved.
  EXPECT_EQ(std::string(out), "W05ic" + hundred);
}

// The name is kept for the life of the process, so this needs a child in which nobody has asked
// for it yet. The order of the three calls matters. The null path must come first, and the second
// call would fail if the fallback had been stored. The third passes another path and must still
// get the name of the second.
TEST(InternalClassName, UnreadableModuleGivesTheFallbackWithoutKeepingIt) {
  FreshDeathTests();
  EXPECT_EXIT(
      {
        WObjectModule unreadable{nullptr};
        bool fallback = std::strcmp(GetInternalClassName(&unreadable), "W05InternalClass") == 0;
        WObjectModule game{"C:\\Games\\Run 2000\\game.exe"};
        bool built = std::strcmp(GetInternalClassName(&game), "W05icCGamesRun2gameexe") == 0;
        WObjectModule other{"D:\\other.exe"};
        bool kept = std::strcmp(GetInternalClassName(&other), "W05icCGamesRun2gameexe") == 0;  // built once
        std::exit(fallback && built && kept ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The child never calls StartGui, and the null instance at the end confirms that no library has
// started. The pictures handed in are good ones, so the status 2 comes from the missing library
// and not from bad arguments, which give kWObjectFailed. The popup and the list view are built on
// a frame and a font that are themselves at status 2, and must still report the same.
TEST(WObjectStatus, WidgetsBeforeTheLibraryStartsReportTwo) {
  FreshDeathTests();
  EXPECT_EXIT(
      {
        Image* pic = Solid(4, 4, 10, 20, 30);
        Image* chars = Solid(8, 4, 255, 255, 255);
        WObjectBitmap bitmap(pic);
        WObjectSplash splash(pic, pic);
        WObjectFrame frame(pic, pic, pic, pic, pic, pic, pic, pic, nullptr);
        WObjectVerticalBar bar(pic, nullptr, pic);
        WObjectFont font(chars, "A", 1, 3);
        WObjectPopup popup(&frame);
        int dummy = 0;
        WObjectListView view(0, 0, nullptr, &dummy, &dummy, 0, 0, 10, 10, &font);
        bool all = bitmap.status == 2 && splash.status == 2 && frame.status == 2 && bar.status == 2 &&
                   font.status == 2 && popup.status == 2 && view.status == 2 && GetWObjectInstance() == nullptr;
        std::exit(all ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(WObjectStatus, TheBaseHasOneErrorText) {
  StartGui();
  // A null picture is the simplest way to a failed object. Its text is the same as that of the
  // started library below, so the text tells nothing about the cause and callers have to look at
  // the status.
  WObjectBitmap bitmap(nullptr);
  EXPECT_EQ(bitmap.status, kWObjectFailed);
  EXPECT_TRUE(bitmap.Failed());
  EXPECT_FALSE(bitmap.IsOk());
  EXPECT_STREQ(bitmap.GetErrorText(), "This object has no error string server.");
  EXPECT_STREQ(StartGui()->GetErrorText(), "This object has no error string server.");
}

TEST(WObjectLibrary, StartsWithItsClassesAndAHiddenWindowFarOffScreen) {
  WObjectLibrary* library = StartGui();
  EXPECT_EQ(library->status, kWObjectOk);
  // The instance is the very pointer given to the constructor, compared by address, so the module
  // has to outlive its use through the library.
  EXPECT_EQ(GetWObjectInstance(), TestModule());
  for (const char* cls : {kIconClass, kIconPopupClass, kPopupClass, kScrollVClass, kScrollAreaVClass,
                          kScrollBarVClass, kSplashClass, kListViewClass})
    EXPECT_TRUE(gdi::IsWindowClassRegistered(cls)) << cls;
  gdi::Window hidden = GetWObjectHiddenWindow();
  ASSERT_NE(hidden, nullptr);
  EXPECT_STREQ(gdi::GetClassName(hidden), GetInternalClassName(TestModule()));
  // Looking the window up by the internal class name has to lead to this same window, since that
  // name is what ties it to the installation.
  EXPECT_EQ(gdi::FindWindow(GetInternalClassName(TestModule())), hidden);
  gdi::Rect r = gdi::GetWindowRect(hidden);
  EXPECT_EQ(r.left, 3170);
  EXPECT_EQ(r.top, 3170);
  EXPECT_EQ(r.Width(), 40);
  EXPECT_EQ(r.Height(), 40);
  EXPECT_FALSE(gdi::IsWindowVisible(hidden));
  // The hidden window swallows the mouse and paints nothing.
  EXPECT_EQ(gdi::SendMessage(hidden, gdi::kMsgEraseBackground, 0, 0), 1);
  EXPECT_EQ(gdi::SendMessage(hidden, gdi::kMsgLButtonDown, 0, 0), 0);
  EXPECT_EQ(gdi::SendMessage(hidden, gdi::kMsgMouseMove, 0, 0), 0);
}

// A second library shares the first one's hidden window, and its destructor
// destroys it: these run in a process of their own.
TEST(WObjectLibrary, ASecondLibraryRegistersNothingAndIsOk) {
  // The second argument is 0 here; with 1, as in the next test, the same construction reports
  // kWObjectOtherInstance. The child leaves through std::exit, which does not unwind the block, so
  // the destructor of the second library does not run and cannot take the shared window away
  // before the comparison.
  FreshDeathTests();
  EXPECT_EXIT(
      {
        StartGui();
        gdi::Window hidden = GetWObjectHiddenWindow();
        WObjectLibrary second(TestModule(), 0);
        std::exit(second.status == kWObjectOk && GetWObjectHiddenWindow() == hidden ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The raise request is seen only by pumping messages, so the loop peeks up to 50 times and stops
// as soon as the counter moves. The counter is read before the second library is made, and must
// then have grown by exactly one.
TEST(WObjectLibrary, TheSingleInstanceTestFindsTheHiddenWindowOfThisInstallation) {
  FreshDeathTests();
  EXPECT_EXIT(
      {
        StartGui();
        int before = InstanceRaiseRequests();
        // The hidden window holds the installation's name: a test for it
        // finds it, and the holder is asked to come forward.
        WObjectLibrary* second = new WObjectLibrary(TestModule(), 1);
        bool found = second->status == kWObjectOtherInstance;
        for (int i = 0; i < 50 && InstanceRaiseRequests() == before; ++i) PeekAppMessage();
        std::exit(found && InstanceRaiseRequests() == before + 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// TakeInstanceName gives 0 while the name is held, even to the process that holds it, and a
// positive value once it is free. The name is used again after the delete, so its storage must not
// belong to the library. The instance pointer stays set although the hidden window is gone, so a
// non-null instance does not prove that there is a hidden window.
TEST(WObjectLibrary, DestroyingItRemovesTheHiddenWindowAndItsLockButStaysStarted) {
  FreshDeathTests();
  EXPECT_EXIT(
      {
        WObjectModule module{"/tmp/kestrel-gui-test/destroy/game"};
        WObjectLibrary* library = new WObjectLibrary(&module, 1);
        bool ok = library->status == 0 && GetWObjectHiddenWindow() != nullptr;
        const char* name = GetInternalClassName(&module);
        bool held = TakeInstanceName(name) == 0;
        delete library;
        bool gone = GetWObjectHiddenWindow() == nullptr && GetWObjectInstance() == &module;
        int again = TakeInstanceName(name);  // free once the hidden window is gone
        std::exit(ok && held && gone && again > 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The class has to be registered before the library is constructed, under the name the library
// will work out from the same module. A start that fails this way leaves the instance null, unlike
// a library that started and was then destroyed.
TEST(WObjectLibrary, AHiddenWindowThatCannotBeMadeLeavesStatusOne) {
  FreshDeathTests();
  EXPECT_EXIT(
      {
        WObjectModule module{"/tmp/kestrel-gui-test/taken/game"};
        // The class of that name exists already with another procedure, and a
        // procedure that refuses creation.
        gdi::RegisterWindowClass(GetInternalClassName(&module),
                                 [](gdi::Window, unsigned m, gdi::Wparam, gdi::Lparam) -> gdi::Lresult {
                                   // Answering -1 to the create message makes the window's
                                   // creation fail.
                                   return m == gdi::kMsgCreate ? -1 : 0;
                                 });
        WObjectLibrary library(&module, 0);
        std::exit(library.status == 1 && GetWObjectInstance() == nullptr ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
