// The network lobby's pictures: its logo (a ring of linked machines round
// the kestrel's orange) and the two city nights it always shows behind
// the waiting screen.
#include <cmath>
#include <cstdio>

#include "tools/mkdata/content_menus_art.h"
#include "tools/mkdata/dataset.h"
#include "tools/mkdata/image_writers.h"

using namespace menuart;

namespace {

constexpr float kPi = 3.14159265f;

std::vector<uint8_t> Jpeg(const Canvas& c) {
  JpegWriteOptions o;
  o.quality = 88;
  return WriteJpeg(c.ToPicture(), o);
}

// Six screens on a ring, each wired to the hub and to its neighbours (the
// menus show it half off the upper left corner, so it carries no words).
Canvas NetworkLogo() {
  Canvas c(256, 256);
  const float cx = 128, cy = 128;
  FillCircle(c, cx, cy, 110, Hex(0x081428), 0.8f);
  FillRing(c, cx, cy, 104, 112, Hex(0xe09020));
  FillRing(c, cx, cy, 109, 112, Hex(0xffd060));
  float px[6], py[6];
  for (int i = 0; i < 6; ++i) {
    const float a = float(i) * kPi / 3 - kPi / 2;
    px[i] = cx + 70 * std::cos(a);
    py[i] = cy + 62 * std::sin(a);
  }
  for (int i = 0; i < 6; ++i) {
    StrokeLine(c, cx, cy, px[i], py[i], 3, Hex(0x40a0ff), 0.8f);
    StrokeLine(c, px[i], py[i], px[(i + 1) % 6], py[(i + 1) % 6], 2, Hex(0x2a60b0), 0.8f);
  }
  for (int i = 0; i < 6; ++i) {
    // A small monitor: a bezel, a lit screen and a foot.
    FillRect(c, px[i] - 15, py[i] - 11, px[i] + 15, py[i] + 9, Hex(0xc8ccd4));
    FillRect(c, px[i] - 12, py[i] - 8, px[i] + 12, py[i] + 6, Hex(0x1060c0));
    Glow(c, px[i] - 4, py[i] - 3, 6, Hex(0x80d0ff), 0.5f);
    FillRect(c, px[i] - 5, py[i] + 9, px[i] + 5, py[i] + 13, Hex(0x8a8e96));
  }
  FillCircle(c, cx, cy, 20, Hex(0xf07818));
  Glow(c, cx, cy, 14, Hex(0xffd080), 0.6f);
  return c;
}

// Towers with lit windows against a night sky, a lit street in front.
Canvas CityAtNight(uint32_t seed, const Rgb& skyTop, const Rgb& skyLow, const Rgb& windows) {
  Canvas c(640, 480);
  c.VerticalGradient(skyTop, skyLow, 0, 340);
  c.VerticalGradient(Hex(0x22262e), Hex(0x3a3e46), 340, 480);
  for (int i = 0; i < 160; ++i)
    Glow(c, Hash01(i, 1, seed) * 640, Hash01(i, 2, seed) * 220, 0.8f, Hex(0xffffff), 0.5f * Hash01(i, 3, seed));
  for (int layer = 0; layer < 2; ++layer) {
    const Rgb wall = layer ? Hex(0x0c101c) : Hex(0x182036);
    float x = -10 + 23 * float(layer);
    for (int b = 0; x < 640; ++b) {
      const float w = 36 + 50 * Hash01(b, layer, seed);
      const float top = 340 - (layer ? 60 : 110) - (layer ? 120 : 190) * Hash01(b, layer + 5, seed);
      FillRect(c, x, top, x + w, 340, wall);
      for (float wy = top + 8; wy < 330; wy += 12)
        for (float wx = x + 5; wx < x + w - 6; wx += 9)
          if (Hash01(int(wx), int(wy), seed + uint32_t(layer)) < 0.35f)
            FillRect(c, wx, wy, wx + 4, wy + 5, Scaled(windows, layer ? 0.9f : 0.6f));
      x += w + 4 + 10 * Hash01(b, 9, seed);
    }
  }
  FillRect(c, 0, 340, 640, 352, Hex(0x50545c));
  for (float x = 10; x < 640; x += 70) FillRect(c, x, 410, x + 34, 414, Hex(0xd8d0a0), 0.8f);
  for (float x = 40; x < 640; x += 110) {
    StrokeLine(c, x, 352, x, 290, 2, Hex(0x60646c));
    Glow(c, x + 8, 290, 14, Hex(0xffb050), 0.6f);
  }
  // The menus dim their backgrounds: the night is lifted so that it
  // still reads behind the text.
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      const Rgb p = c.Get(x, y);
      c.Set(x, y, Rgb{0.16f + 0.84f * p.r, 0.16f + 0.84f * p.g, 0.2f + 0.8f * p.b});
    }
  Vignette(c, 0.2f);
  return c;
}

}  // namespace

void AddLobbyData(DataSet& data) {
  data.Add("vk.dat", "menu/vklogo3.tga", WriteTga(NetworkLogo().ToPicture(), 32));
  data.Add("vk.dat", "menu/nt/hxcity3.jpg", Jpeg(CityAtNight(71, Hex(0x061028), Hex(0x3a4a78), Hex(0xffe0a0))));
  data.Add("vk.dat", "menu/test/vkcity4.jpg", Jpeg(CityAtNight(93, Hex(0x1a0826), Hex(0x7a3a58), Hex(0xa0e0ff))));
}
