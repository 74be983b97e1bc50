/*
 * Checks the command-line splitter, the error texts, the linked node list and the start values of
 * an application object. The splitter runs over a table of lines, and the offset function is
 * tested by itself with the same kinds of blanks. Each test builds its own objects, so none relies
 * on another having run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/application.h"
#include "media/input.h"
#include "media/libobject.h"
#include "platform/system.h"

namespace {

struct SplitCase {
  const char* line;
  std::vector<std::string> args;  // after argv[0]
};

// Only blanks separate; quotes and tabs are ordinary characters. A run of blanks counts once and a
// trailing one adds nothing, but a leading blank yields an empty first argument: " x" gives argc
// 3, the module path, "" and "x".
TEST(SplitCommandLine, Cases) {
  const SplitCase cases[] = {
      {"a  b ", {"a", "b"}},
      {" x", {"", "x"}},
      {"\"a b\"", {"\"a", "b\""}},
      {"", {}},
      {nullptr, {}},
      {"one", {"one"}},
      {"tab\there", {"tab\there"}},
  };
  for (const SplitCase& c : cases) {
    // Starts at a value no split can give, so a count left unwritten is noticed.
    int argc = -5;
    char** argv = SplitCommandLine(&argc, c.line);
    ASSERT_NE(argv, nullptr);
    ASSERT_EQ(argc, int(c.args.size()) + 1) << (c.line ? c.line : "(null)");
    EXPECT_EQ(std::string(argv[0]), ModulePath());
    for (size_t i = 0; i < c.args.size(); ++i) EXPECT_EQ(std::string(argv[i + 1]), c.args[i]);
  }
}

TEST(SplitCommandLine, NextArgumentOffset) {
  // The word and the blanks after it are both passed: 2 + 2 = 4. Without a next word the offset is
  // that of the terminator.
  EXPECT_EQ(NextArgumentOffset("ab  cd"), 4);
  EXPECT_EQ(NextArgumentOffset("  cd"), 2);
  EXPECT_EQ(NextArgumentOffset("cd"), 2);
  EXPECT_EQ(NextArgumentOffset(""), 0);
}

TEST(LibObject, ErrorTexts) {
  LibObject base;
  base.error = 1234;
  EXPECT_STREQ(base.GetErrorString(), "No errors have occured.");
  Keyboard k;
  k.error = 201;
  EXPECT_STREQ(k.GetErrorString(), "Unable to initialize keyboard object.");
  k.error = 0;
  EXPECT_STREQ(k.GetErrorString(), "No errors have occured.");
  const char* const table[] = {"Ok", "Invalid Parameters", "Out of memory", "Could not retrieve image"};
  // The entry is the error less the base: 303 - 300 = 3.
  EXPECT_STREQ(LookupErrorText(303, 300, table, 4), "Could not retrieve image");
  EXPECT_STREQ(LookupErrorText(0, 300, table, 4), "Ok");
  EXPECT_STREQ(LookupErrorText(305, 300, table, 4), "Invalid Parameters");  // wraps modulo 4
  EXPECT_STREQ(LookupErrorText(7, 300, table, 4), "Ok");                    // below the base
}

// The nodes carry their own links and live on the stack here, so the list may unlink them but must
// not delete them.
TEST(NodeList, PushUnlinkClear) {
  NodeList a, b;
  ListNode n1, n2, n3;
  a.PushHead(&n1);
  a.PushHead(&n2);
  a.PushHead(&n3);
  EXPECT_EQ(a.count, 3);
  EXPECT_EQ(a.head, &n3);
  EXPECT_EQ(a.tail, &n1);
  // A node already in a list changes neither list.
  b.PushHead(&n2);
  EXPECT_EQ(b.count, 0);
  EXPECT_EQ(b.head, nullptr);
  a.PushHead(&n3);  // the head itself
  EXPECT_EQ(a.count, 3);

  a.Unlink(&n2);
  EXPECT_EQ(a.count, 2);
  EXPECT_EQ(n3.next, &n1);
  EXPECT_EQ(n1.prev, &n3);
  EXPECT_EQ(n2.next, nullptr);
  a.Unlink(&n1);
  EXPECT_EQ(a.tail, &n3);
  a.Clear();
  EXPECT_EQ(a.head, nullptr);
  EXPECT_EQ(a.tail, nullptr);
  EXPECT_EQ(a.count, 0);
}

TEST(Application, UnknownSystem) {
  Application app;
  EXPECT_EQ(app.argc, 0);
  EXPECT_EQ(app.argv, nullptr);
  EXPECT_EQ(app.osType, 0);
  EXPECT_EQ(app.osName, nullptr);
  EXPECT_EQ(app.dxVersion, 0);
  // The processor type depends on the machine that runs the test, so both values pass.
  EXPECT_TRUE(app.cpuType == 3 || app.cpuType == 7);
  EXPECT_EQ(SetAppConsoleTitle(nullptr), 0);
  EXPECT_EQ(SetAppConsoleTitle("Kestrel Run"), 1);
}

}  // namespace
