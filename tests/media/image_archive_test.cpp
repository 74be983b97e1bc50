// Pictures load from archive members as from plain files.
#include <gtest/gtest.h>

#include <cstring>

#include "media/image.h"
#include "tests/media/archive_fixture.h"
#include "tools/mkdata/image_writers.h"

namespace {

// Packs one picture as TGA, BMP and JPEG into an archive in a scratch folder, makes that the data
// folder, then loads each member by a path that starts with the archive's name.
TEST(ImageArchive, MembersOfEveryDemoFormatLoad) {
  Picture pic(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) pic.Set(x, y, x * 60, y * 60, 200, 50 + x * 10);
  std::vector<ArchiveMember> members;
  for (auto [name, bytes] : {std::pair<const char*, std::vector<uint8_t>>{"menu/a.tga", WriteTga(pic, 32)},
                             {"newtex/b.bmp", WriteBmp24(pic)},
                             {"bg/c.jpg", WriteJpeg(pic)}})
    members.push_back({name, bytes, ChooseArchiveFlags(bytes)});
  ScratchFolder folder;
  ASSERT_TRUE(folder.Write("pics.dat", BuildArchive(members)));
  DataFolderGuard guard(folder.path());

  Image tga("pics.dat/menu/a.tga");
  ASSERT_EQ(tga.valid, 1);
  EXPECT_EQ(tga.format, Argb32);
  EXPECT_EQ(0, std::memcmp(tga.pixels, pic.bgra.data(), pic.bgra.size()));

  // Backslashes and a different letter case must still find the member.
  Image bmp("pics.dat\\NEWTEX\\b.BMP");
  ASSERT_EQ(bmp.valid, 1);
  EXPECT_EQ(bmp.format, Rgb24);
  EXPECT_EQ(0, std::memcmp(bmp.pixels, pic.At(0, 0), 3));

  Image jpg("pics.dat/bg/c.jpg");
  ASSERT_EQ(jpg.valid, 1);
  // JPEG is lossy, so the size is checked and not the pixels.
  EXPECT_EQ(jpg.width, 4);

  // A missing member reports 303, as a missing plain file does.
  Image missing("pics.dat/bg/none.jpg");
  EXPECT_EQ(missing.valid, 0);
  EXPECT_EQ(missing.error, 303);
}

}  // namespace
