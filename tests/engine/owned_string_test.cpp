/*
 * Checks what an owned string reads as when empty and how it copies text, and that the fatal error
 * routine prints one line and ends the process with status 1.
 */
#include "engine/owned_string.h"

#include <gtest/gtest.h>
#include <unistd.h>

TEST(OwnedString, EmptyReadsAsNullText) {
  OwnedString s;
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_STREQ(s.Get(), "NULL");
  s.Set("wheel");
  EXPECT_STREQ(s.Get(), "wheel");
  // Set must still have the source text when it copies, although that source is the very string
  // being replaced.
  s.Set(s.Get());  // its own text
  EXPECT_STREQ(s.Get(), "wheel");
  s.Set(nullptr);
  EXPECT_STREQ(s.Get(), "NULL");
}

TEST(OwnedString, CopyFromMakesAnIndependentCopy) {
  OwnedString a("door"), b, empty;
  b.CopyFrom(a);
  // Different buffers, not just equal text: the later change to a must leave b alone.
  EXPECT_NE(a.Raw(), b.Raw());
  a.Set("bonnet");
  EXPECT_STREQ(b.Get(), "door");
  b.CopyFrom(empty);
  EXPECT_TRUE(b.IsEmpty());
}

TEST(FatalErrorDeathTest, PrintsOneLineOnStandardOutputAndExitsWithOne) {
  // Standard output goes to the error stream so that the death test sees it.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        FatalError("VXEN: File \"%s\" not found.", "car/skin.tga");
      },
      testing::ExitedWithCode(1), "^VXEN: File \"car/skin.tga\" not found\\.\n$");
}

TEST(FatalErrorDeathTest, CutsTheMessageTo255Characters) {
  std::string longName(400, 'x');
  EXPECT_EXIT(
      {
        dup2(2, 1);
        FatalError("%s", longName.c_str());
      },
      testing::ExitedWithCode(1), "^x{255}\n$");
}
