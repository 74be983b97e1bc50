// The message panel's pages, result codes, button rows and the typed name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "race/message_panel_pages.h"

namespace {

// Page 1 is the pause menu: four rows 80 apart, each appearing 200 after the one above. The size
// is asserted, not just expected, because the loop indexes p.lines.
TEST(PanelPages, PauseLinesAndButtons) {
  PanelPage p = BuildStatePage(1, 1, 0);
  ASSERT_EQ(p.lines.size(), 4u);
  const char* texts[] = {"Exit To Main Menu.", "Back To Track Selection.", "Restart This Track.", "Continue."};
  const float ys[] = {96, 176, 256, 336};
  const int delays[] = {150, 350, 550, 750};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p.lines[i].text, texts[i]);
    EXPECT_FLOAT_EQ(p.lines[i].x, 190);
    EXPECT_FLOAT_EQ(p.lines[i].y, ys[i]);
    EXPECT_EQ(p.lines[i].delay, delays[i]);
    EXPECT_FLOAT_EQ(p.lines[i].endScale, 0.85f);
    EXPECT_EQ(p.buttons[i].index, i);
    // A button sits 6 above its text line and shares its delay, so the first is at 96 - 6 = 90.
    EXPECT_FLOAT_EQ(p.buttons[i].y, ys[i] - 6);
    EXPECT_EQ(p.buttons[i].delay, delays[i]);
  }
  EXPECT_TRUE(p.holdEvent);
}

TEST(PanelPages, StartWaitAbandonedWreckedTopThree) {
  PanelPage start = BuildStatePage(3, 1, 0);
  ASSERT_EQ(start.lines.size(), 5u);
  EXPECT_EQ(start.lines[0].text, "Welcome to Kestrel Run.");
  EXPECT_EQ(start.lines[2].text, "Hit the space key or your throttle");
  EXPECT_FLOAT_EQ(start.lines[2].endScale, 0.65f);
  EXPECT_EQ(start.lines[4].text, "Race for the county line.");
  ASSERT_EQ(start.buttons.size(), 1u);
  // A button's index is the number handed to PanelResultFor, not its place in the vector: this
  // page's only button carries 3.
  EXPECT_EQ(start.buttons[0].index, 3);
  EXPECT_FLOAT_EQ(start.buttons[0].y, 300);

  PanelPage gaveUp = BuildStatePage(4, 1, 0);
  EXPECT_EQ(gaveUp.lines[0].text, "You give up and return");
  EXPECT_EQ(gaveUp.lines[1].text, "the vehicle.");
  PanelPage wreck = BuildStatePage(5, 1, 0);
  EXPECT_EQ(wreck.lines[0].text, "Your vehicle is too");
  EXPECT_EQ(wreck.lines[1].text, "damaged to continue.");
  ASSERT_EQ(wreck.buttons.size(), 2u);
  // The first of the two buttons has index 1, so choosing it gives a code counted from 500 + 1,
  // not 500.
  EXPECT_EQ(wreck.buttons[0].index, 1);
  EXPECT_FLOAT_EQ(wreck.buttons[1].y, 290);

  PanelPage top = BuildStatePage(6, 1, 0);
  EXPECT_EQ(top.lines[3].text, "Ok!");
  EXPECT_FLOAT_EQ(top.lines[3].y, 350);
  // The gap is 10 here (350 - 340), not the pause menu's 6.
  EXPECT_FLOAT_EQ(top.buttons[0].y, 340);
  EXPECT_TRUE(BuildStatePage(0, 1, 0).lines.empty());
}

TEST(PanelPages, EndMenuOffersTheNextCityOnlyInRunModeTwo) {
  EXPECT_EQ(BuildStatePage(7, 1, 3).lines.size(), 3u);
  PanelPage on = BuildStatePage(7, 2, 3);
  ASSERT_EQ(on.lines.size(), 4u);
  EXPECT_EQ(on.lines[3].text, "Go to Harwich.");
  EXPECT_EQ(on.buttons[3].index, 3);
  // Run mode 2 alone is not enough: with 9 as the last argument there is no city to offer and the
  // fourth line is left out.
  EXPECT_EQ(BuildStatePage(7, 2, 9).lines.size(), 3u);
}

TEST(PanelPages, SuccessPageTimesAndEnd) {
  RaceResult r;
  r.Reset();
  r.carValue = 1250;
  Payout pay = ComputePayout(r, 0, 2800);
  PanelPage p = BuildFinishedPage(pay, "01 : 02 : 03", "88.5", "120.0");
  EXPECT_FALSE(p.holdEvent);
  // The page ends by itself 2050 after the last line's event: 29100 + 2050 = 31150. The same gap
  // separates the top speed's event at 10100 from the next line at 12150.
  EXPECT_EQ(p.endAfterMs, 31150);
  EXPECT_EQ(p.lines[0].text, "Well done!");
  EXPECT_EQ(p.lines[2].text, "Your Time: 01 : 02 : 03");
  EXPECT_EQ(p.lines[3].text, "Average Speed: 88.5 Kmh");
  EXPECT_EQ(p.lines[4].text, "Top Speed: 120.0 Kmh");
  EXPECT_EQ(p.lines[4].eventAfter, 10100);
  EXPECT_EQ(p.lines[5].text, "Time to get paid for the job!");
  EXPECT_EQ(p.lines[5].delay, 12150);
  EXPECT_EQ(p.lines.back().text, "Your Cash: 2800.0 Cr");
  EXPECT_EQ(p.lines.back().eventAfter, 29100);
  EXPECT_FALSE(p.lines.back().rightAlignAt530);
  bool sawValue = false;
  // The amount is looked up by its text, so the test doesn't depend on its row number; sawValue
  // makes it fail if no line matches.
  for (const PanelLine& l : p.lines)
    if (l.text == "2500.0") {
      sawValue = true;
      EXPECT_TRUE(l.rightAlignAt530);
      EXPECT_FLOAT_EQ(l.y, 146);
      // The delay follows from the line's y, 4 for each unit: 12350 + 584 = 12934.
      EXPECT_EQ(l.delay, 12350 + 4 * 146);
    }
  EXPECT_TRUE(sawValue);
  EXPECT_TRUE(p.buttons.empty());
}

// Most codes are a page base plus the button index, and page 7's base is 200, not 700. Pages 3 and
// 6 give 300 and 600 whatever the index here, and pages 0 and 2 give 0.
TEST(PanelResults, CodesByPageAndButton) {
  EXPECT_EQ(PanelResultFor(1, 0), 100);
  EXPECT_EQ(PanelResultFor(1, 3), 103);
  EXPECT_EQ(PanelResultFor(7, 3), 203);
  EXPECT_EQ(PanelResultFor(3, 3), 300);
  EXPECT_EQ(PanelResultFor(3, 0), 300);
  EXPECT_EQ(PanelResultFor(4, 1), 401);
  EXPECT_EQ(PanelResultFor(5, 2), 502);
  EXPECT_EQ(PanelResultFor(6, 3), 600);
  EXPECT_EQ(PanelResultFor(2, 0), 0);
  EXPECT_EQ(PanelResultFor(0, 0), 0);
}

TEST(PanelButtons, RowCoversTheIconAndItsLine) {
  HotSpotRect r = WidenToRow({112, 84, 144, 110});
  EXPECT_EQ(r.left, 96);
  EXPECT_EQ(r.top, 78);
  EXPECT_EQ(r.right, 546);
  EXPECT_EQ(r.bottom, 112);
  // 3 - 6 would be above the screen, so the top is held at 1; the right edge stops at 639.
  r = WidenToRow({300, 3, 400, 20});
  EXPECT_EQ(r.top, 1);
  EXPECT_EQ(r.right, 639);
}

// Sends one key press per character. Code 0x10 has no release bit (0x80) and isn't backspace (14),
// so only the character matters.
void Type(TypedName* n, const char* s) {
  for (; *s; ++s) n->OnKey(0x10, *s);
}

TEST(TypedName, FifteenCharactersKeepFourteen) {
  TypedName n;
  Type(&n, "ABCDEFGHIJKLMNO");
  // The fifteenth key, O, is dropped and doesn't overwrite N.
  EXPECT_STREQ(n.text, "ABCDEFGHIJKLMN");
  EXPECT_EQ(n.cursor, 14);
}

TEST(TypedName, AllowedCharactersReleasesAndBackspace) {
  TypedName n;
  Type(&n, "a.b!c'd:e*f 9");
  EXPECT_STREQ(n.text, "a.b!c'd:e*f 9");
  TypedName m;
  Type(&m, "x-y_z");  // - and _ are not kept
  EXPECT_STREQ(m.text, "xyz");
  m.OnKey(0x80 | 0x10, 'q');  // a release
  EXPECT_STREQ(m.text, "xyz");
  // Backspace is recognised by key code 14, with character 8.
  m.OnKey(14, 8);
  EXPECT_STREQ(m.text, "xy");
  TypedName empty;
  empty.OnKey(14, 8);
  EXPECT_STREQ(empty.text, "");
  EXPECT_EQ(empty.cursor, 0);
}

TEST(TypedName, TheFirstKeyOfARunReplacesTheOldName) {
  TypedName n;
  n.Load("N.N.");
  EXPECT_STREQ(n.text, "N.N.");
  Type(&n, "Al");
  EXPECT_STREQ(n.text, "Al");
  // Loading again doesn't bring back the replace-on-first-key behaviour, which Al has already used
  // up.
  n.Load("Al");
  Type(&n, "ex");
  EXPECT_STREQ(n.text, "Alex");  // a later entry goes on where the last ended
  n.Load("Z");
  EXPECT_EQ(n.cursor, 1);
  // Load cuts to the same 14 characters as typing.
  n.Load("A name far too long for it");
  EXPECT_EQ(std::strlen(n.text), 14u);
}

}  // namespace
