// The pictures of the road and its lights: asphalt with lane markings for
// each kind of road, kerbs, verges, walls, tunnel tiles, facades lit at
// night, water, the light glows, the chrome map, the brake lights and the
// tree billboards. Everything is drawn so that it tiles.
#include <algorithm>
#include <cmath>

#include "race/road_tables.h"
#include "tools/mkdata/content_road_art.h"

using namespace roadart;

namespace {

constexpr Rgb kWhite{0.86f, 0.86f, 0.82f};
constexpr Rgb kYellow{0.85f, 0.7f, 0.2f};

// Joins the texture folder to the name and stores the picture as a JPEG in vk.dat. Pictures that
// belong in another folder, such as chrome.jpg, call the Add functions directly with their full
// path.
void Tex(DataSet& data, const std::string& name, const Picture& p) {
  AddJpeg(data, "vk.dat", std::string(kTextureFolder) + name, p);
}

// Dark asphalt with fine grain and a few darker patches.
Picture Asphalt(uint32_t seed, float tone = 0.2f) {
  Picture p(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const float n = Fractal(x, y, 64, seed, 5);
      // Subtracting 0.5 centres the noise on the tone: with n between 0 and 1 and the default tone
      // of 0.2, g runs from 0.16 to 0.24.
      const float g = tone + (n - 0.5f) * 0.08f;
      Put(p, x, y, Rgb{g, g, g * 1.04f});
    }
  // The grain gets its own seed so that it does not follow the patches made from seed.
  Grain(p, seed + 7, 0.07f);
  return p;
}

// A line across u (road width mapped to 0..256) at lateral z of a road
// whose asphalt reaches halfWidth; dashed: dash fraction of v.
void LaneLine(Picture& p, float z, float halfWidth, float widthUnits, float dash, Rgb c) {
  // Maps lateral -halfWidth to column 0, the middle of the road to 128 and +halfWidth to 256. For
  // z = -4.15 on a road of halfWidth 11 that is 6.85 / 22 * 256, about column 79.7.
  const float cx = (z + halfWidth) / (2 * halfWidth) * 256.0f;
  const float w = widthUnits / (2 * halfWidth) * 256.0f;
  // A dash fills the first rows of the tile and leaves the rest bare, so the texture holds one
  // dash per repeat: 0.35 paints 89 of the 256 rows. From 1.0 on the line is solid.
  const int y1 = dash >= 1.0f ? 256 : int(256 * dash);
  for (int y = 0; y < y1; ++y)
    for (int x = int(cx - w / 2 - 1); x <= int(cx + w / 2 + 1); ++x) {
      // Coverage by distance from the pixel's centre, which softens the line's edges. The centre
      // line of the narrowest road has cx 128 and w about 5.69: columns 126 to 129 are fully
      // painted, 125 and 130 get about 0.84, and 124 and 131 get nothing.
      const float cover = std::clamp(w / 2 - std::fabs(x + 0.5f - cx) + 0.5f, 0.0f, 1.0f);
      const float wear = 0.75f + 0.25f * Noise(x, y, 8, 91);
      // The column wraps round, so a line that overlaps the left or right edge goes on at the
      // other side instead of being written outside the picture.
      Blend(p, (x + 256) % 256, y, c, cover * wear);
    }
}

// Paints the lines for three, two or, for any other count, one lane each way. In each branch h is
// the half width of the asphalt in the same units as the z positions, so the same line lands in
// different columns: z = -4.15 falls near column 80 for h 11, near 61 for 7.9 and near 10 for 4.5.
// Changing h therefore moves and rescales all lines of that road.
Picture RoadLanes(int lanesEachWay, uint32_t seed) {
  Picture p = Asphalt(seed);
  if (lanesEachWay == 3) {
    const float h = 11.0f;
    LaneLine(p, 0, h, 0.3f, 0.55f, kWhite);
    for (float z : {-4.15f, 4.15f, -7.5f, 7.5f}) LaneLine(p, z, h, 0.22f, 0.35f, kWhite);
    for (float z : {-10.55f, 10.55f}) LaneLine(p, z, h, 0.25f, 1.0f, kWhite);
  } else if (lanesEachWay == 2) {
    const float h = 7.9f;
    // Two solid lines close together part the directions here; the other two layouts have a single
    // dashed line at z = 0.
    for (float z : {-0.25f, 0.25f}) LaneLine(p, z, h, 0.18f, 1.0f, kWhite);
    for (float z : {-4.15f, 4.15f}) LaneLine(p, z, h, 0.22f, 0.35f, kWhite);
    for (float z : {-7.5f, 7.5f}) LaneLine(p, z, h, 0.25f, 1.0f, kWhite);
  } else {
    const float h = 4.5f;
    LaneLine(p, 0, h, 0.2f, 0.45f, kWhite);
    for (float z : {-4.15f, 4.15f}) LaneLine(p, z, h, 0.2f, 1.0f, kWhite);
  }
  return p;
}

Picture Cobbles() {
  Picture p(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const int row = y / 16;
      // Every second row is shifted by half a stone. The 16 rows are an even number, so the shift
      // still alternates where the tile repeats downwards.
      const int sx = (x + (row % 2) * 8) % 16, sy = y % 16;
      // The smallest distance to a side of the stone is 0 just on its outermost ring of pixels,
      // which gets half the brightness and forms the gaps.
      const float edge = std::min({sx, 15 - sx, sy, 15 - sy}) < 1 ? 0.5f : 1.0f;
      // Dividing by the stone size before the lookup gives all pixels of one stone the same noise
      // value, so stones differ in brightness as a whole.
      const float n = Noise((x + (row % 2) * 8) / 16, row, 1, 33) * 0.35f + 0.65f;
      const float g = 0.26f * edge * n;
      Put(p, x, y, Rgb{g * 1.05f, g, g * 0.95f});
    }
  Grain(p, 5, 0.06f);
  LaneLine(p, 0, 7.9f, 0.22f, 0.4f, Scale(kWhite, 0.8f));
  return p;
}

// Plain asphalt, slightly darker than the lanes, with the markings blended on at less than full
// opacity so the surface shows through. The stripes are 18 columns wide and 32 apart; the last one
// spans 228 to 246 and so stays inside the picture.
Picture Junction() {
  Picture p = Asphalt(77, 0.19f);
  // A zebra crossing across the middle, and a stop line.
  for (int k = 0; k < 8; ++k) FillRect(p, k * 32 + 4, 96, k * 32 + 22, 160, kWhite, 0.85f);
  FillRect(p, 0, 60, 256, 66, kWhite, 0.8f);
  return p;
}

Picture Kerb(bool raceColours) {
  Picture p(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      // Four blocks of 32 rows. With raceColours they alternate between white and red, and as four
      // is even the colours still alternate across the seam of the tile.
      const int block = y / 32;
      Rgb c = raceColours ? (block % 2 ? Rgb{0.85f, 0.12f, 0.1f} : Rgb{0.9f, 0.9f, 0.88f})
                          : Rgb{0.55f, 0.55f, 0.53f};
      // The first two rows of each block are darkened to show the joint between kerb stones.
      if (y % 32 < 2) c = Scale(c, 0.5f);
      Put(p, x, y, Scale(c, 0.85f + 0.15f * Noise(x, y, 16, 4)));
    }
  Grain(p, 3, 0.08f);
  return p;
}

Picture Paving() {
  Picture p(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const bool joint = x % 64 < 2 || y % 64 < 2;
      // The first term is constant within a slab of 64 by 64 and sets slabs apart; the second
      // varies inside it. Joints ignore both.
      const float n = Noise(x / 64, y / 64, 1, 12) * 0.12f + Fractal(x, y, 32, 8, 3) * 0.1f;
      const float g = joint ? 0.22f : 0.42f + n;
      Put(p, x, y, Rgb{g, g * 0.98f, g * 0.94f});
    }
  Grain(p, 9, 0.06f);
  return p;
}

Picture Grass(uint32_t seed, Rgb base) {
  Picture p(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const float n = Fractal(x, y, 128, seed, 6);
      // At n = 0.5 the factor is exactly 1, so base is the middle tone and the noise lightens and
      // darkens it equally.
      Put(p, x, y, Scale(base, 0.7f + 0.6f * n));
    }
  Grain(p, seed + 1, 0.12f);
  return p;
}

Picture Hedge() {
  Picture p(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const float n = Fractal(x, y, 32, 61, 5);
      // A hard step in the noise splits the hedge into bright leaves and shadow: at n = 0.55 the
      // factor jumps from about 0.56 to 0.93.
      const float leaf = n > 0.55f ? 1.0f : 0.6f;
      Put(p, x, y, Scale(Rgb{0.1f, 0.26f, 0.08f}, leaf * (0.6f + 0.6f * n)));
    }
  Grain(p, 62, 0.15f);
  return p;
}

Picture Gravel() {
  Picture p(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const float n = Noise(x, y, 2, 71) * 0.5f + Fractal(x, y, 64, 72, 3) * 0.5f;
      Put(p, x, y, Scale(Rgb{0.45f, 0.42f, 0.38f}, 0.6f + 0.5f * n));
    }
  return p;
}

Picture StoneWall() {
  Picture p(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const int row = y / 32;
      // Stones are 48 wide and 32 high, with every second row moved by half a stone, so upright
      // joints do not line up from row to row.
      const int sx = (x + (row % 2) * 24) % 48, sy = y % 32;
      const bool joint = sx < 3 || sy < 3;
      const float stone = Noise((x + (row % 2) * 24) / 48, row, 1, 17);
      const Rgb c = Mix(Rgb{0.42f, 0.4f, 0.36f}, Rgb{0.55f, 0.52f, 0.46f}, stone);
      Put(p, x, y, joint ? Rgb{0.18f, 0.17f, 0.16f} : Scale(c, 0.85f + 0.3f * Fractal(x, y, 16, 18, 3)));
    }
  return p;
}

// Also the base of the tunnel roof, which asks for a darker tone. The joints are two columns wide,
// every 128 columns, and scale with the tone.
Picture Concrete(uint32_t seed, float tone) {
  Picture p(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const float n = Fractal(x, y, 128, seed, 6);
      const bool joint = x % 128 < 2;
      const float g = joint ? tone * 0.6f : tone * (0.85f + 0.3f * n);
      Put(p, x, y, Rgb{g, g, g * 0.97f});
    }
  Grain(p, seed, 0.05f);
  return p;
}

Picture Barrier() {
  Picture p(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      // Two ribs of a steel crash barrier; a post every tile.
      const float rib = 0.5f + 0.5f * std::cos(float(y) / 128.0f * 4.0f * 6.2831853f);
      // The cosine makes four whole periods over the 128 rows, with crests at 0, 32, 64 and 96, so
      // the bottom row leads smoothly into the top one.
      Rgb c = Scale(Rgb{0.6f, 0.62f, 0.64f}, 0.6f + 0.4f * rib);
      // Set after the rib shading, so the post covers the ribs in the first ten columns.
      if (x < 10) c = Rgb{0.3f, 0.3f, 0.32f};
      Put(p, x, y, c);
    }
  Grain(p, 44, 0.05f);
  return p;
}

Picture TunnelWall() {
  Picture p(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const bool joint = x % 32 < 2 || y % 32 < 2;
      Rgb c = joint ? Rgb{0.35f, 0.33f, 0.28f} : Rgb{0.72f, 0.68f, 0.56f};
      // A band of dark tiles low on the wall, the sodium light strip near the top.
      if (y > 200) c = Scale(c, 0.45f);
      // Replaces the tile colour, joints included, so this must come after them. Of every 128
      // columns 96 are lit and 32 dark, which breaks the strip into separate lamps.
      if (y > 24 && y < 40) c = x % 128 < 96 ? Rgb{1.0f, 0.72f, 0.3f} : Rgb{0.2f, 0.18f, 0.15f};
      Put(p, x, y, Scale(c, 0.9f + 0.1f * Noise(x, y, 16, 5)));
    }
  return p;
}

Picture TunnelRoof() {
  Picture p = Concrete(21, 0.3f);
  for (int x = 0; x < 256; x += 128) FillRect(p, x + 40, 0, x + 88, 256, Rgb{0.2f, 0.2f, 0.2f}, 0.5f);
  return p;
}

// A facade at night: rows of windows, some lit warm, some dark.
Picture Facade(uint32_t seed, Rgb wall, int columns, int rows, bool shops) {
  Picture p(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      Put(p, x, y, Scale(wall, 0.8f + 0.35f * Fractal(x, y, 64, seed, 4)));
  // Whole-number cells: six columns give 42 pixels each and leave 4 columns of plain wall at the
  // right edge.
  const int cw = 256 / columns, rh = 256 / rows;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      // One value per window decides both whether it is lit and, if so, its shade.
      const float pick = Noise(c, r, 1, seed + 3);
      const bool shop = shops && r == rows - 1;
      // Windows are inset by a fifth of the cell on each side: with four columns the cell is 64
      // wide and the first window runs from 12 to 52.
      const int x0 = c * cw + cw / 5, x1 = (c + 1) * cw - cw / 5;
      const int y0 = r * rh + (shop ? rh / 6 : rh / 4), y1 = (r + 1) * rh - rh / 6;
      // The weight is what pick has above the threshold, so with pick up to 1 it reaches 0.45 at
      // most and lit windows stay nearer the warm end.
      Rgb glass = pick > 0.55f ? Mix(Rgb{1.0f, 0.78f, 0.42f}, Rgb{0.95f, 0.9f, 0.7f}, pick - 0.55f)
                               : Rgb{0.06f, 0.07f, 0.1f};
      // Shop windows, in the bottom row, replace the lit-or-dark choice: they are all bright and
      // pick just sets the hue.
      if (shop) glass = Mix(Rgb{0.95f, 0.85f, 0.6f}, Rgb{0.4f, 0.8f, 1.0f}, pick);
      FillRect(p, shop ? c * cw + 3 : x0, y0, shop ? (c + 1) * cw - 3 : x1, y1, glass);
      // A darker sill, three rows high, directly below the glass and equally wide.
      FillRect(p, shop ? c * cw + 3 : x0, y1, shop ? (c + 1) * cw - 3 : x1, y1 + 3, Scale(wall, 0.5f));
    }
  return p;
}

Picture Roofs() {
  Picture p(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const float n = Fractal(x, y, 64, 88, 4);
      const bool ridge = (x % 64) < 3;
      const float g = ridge ? 0.12f : 0.2f + 0.12f * n;
      Put(p, x, y, Rgb{g * 1.1f, g * 0.9f, g * 0.85f});
    }
  return p;
}

Picture Water() {
  Picture p(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const float n = Fractal(x, y, 64, 19, 5);
      // The noise shifts the phase of the wave and so bends the ripples, which would otherwise be
      // straight horizontal bands.
      const float ripple = 0.5f + 0.5f * std::sin(float(y) * 0.2f + n * 6.0f);
      Put(p, x, y, Mix(Rgb{0.02f, 0.05f, 0.1f}, Rgb{0.12f, 0.22f, 0.32f}, ripple * n));
    }
  return p;
}

Picture Girder() {
  Picture p(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const bool rivet = (x % 16 == 8) && (y % 16 == 8);
      const float n = Fractal(x, y, 32, 5, 3);
      Put(p, x, y, rivet ? Rgb{0.3f, 0.08f, 0.06f} : Scale(Rgb{0.55f, 0.16f, 0.12f}, 0.7f + 0.4f * n));
    }
  return p;
}

Picture Portal() {
  Picture p = StoneWall();
  FillRect(p, 0, 0, 256, 20, Rgb{0.3f, 0.3f, 0.3f});
  return p;
}

Picture Metal(Rgb c, uint32_t seed) {
  Picture p(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) Put(p, x, y, Scale(c, 0.85f + 0.3f * Fractal(x, y, 32, seed, 3)));
  return p;
}

Picture Chrome() {
  Picture p(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const float t = float(y) / 255.0f;
      // A night sky over a horizon with city lights, reflected.
      Rgb c = t < 0.5f ? Mix(Rgb{0.08f, 0.1f, 0.2f}, Rgb{0.5f, 0.55f, 0.7f}, t * 2.0f)
                       : Mix(Rgb{0.25f, 0.2f, 0.18f}, Rgb{0.05f, 0.05f, 0.05f}, (t - 0.5f) * 2.0f);
      // Overwrites the gradient with a bright band around the horizon, rows 120 to 135.
      if (std::fabs(t - 0.5f) < 0.03f) c = Rgb{0.95f, 0.85f, 0.6f};
      // The eighth power narrows the sine wave to thin bright streaks, and the term in t makes
      // them slant.
      const float streak = std::pow(0.5f + 0.5f * std::sin(float(x) * 0.05f + t * 3.0f), 8.0f);
      Put(p, x, y, Mix(c, Rgb{1, 1, 1}, streak * 0.35f));
    }
  return p;
}

Picture BrakeLight(bool on, Rgb hue) {
  Picture p(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Distance from the centre of the 32 by 32 picture, which lies between pixels at 15.5. It
      // passes 1 in the corners, where it is about 1.37; the lit lamp still has k of about 0.31
      // there.
      const float d = std::sqrt((x - 15.5f) * (x - 15.5f) + (y - 15.5f) * (y - 15.5f)) / 16.0f;
      const float k = on ? 1.0f - 0.5f * d : 0.35f - 0.15f * d;
      const bool lens = (x % 6 == 0) || (y % 6 == 0);
      Put(p, x, y, Scale(hue, std::max(0.05f, k * (lens ? 0.8f : 1.0f))));
    }
  // The hot spot of the lit lamp sits a little up and left of the centre.
  if (on) FillDisc(p, 12, 11, 5, Rgb{1.0f, 0.8f, 0.75f}, 0.6f);
  return p;
}

// A tree billboard: trunk and a leafy crown, cut out with alpha.
Picture Tree(uint32_t seed, Rgb leaves, float crownWidth) {
  Picture p(128, 128);
  // Starts fully transparent. Pixels drawn below get alpha 1 and the others keep 0, which is what
  // cuts the tree out.
  p.Fill(0, 0, 0, 0);
  // The quad is 80 wide and 60 high standing on its position: the bottom
  // row is the ground.
  for (int y = 80; y < 128; ++y)
    for (int x = 58; x < 70; ++x) Put(p, x, y, Scale(Rgb{0.25f, 0.17f, 0.1f}, 0.7f + 0.3f * Noise(x, y, 4, seed)), 1.0f);
  for (int y = 0; y < 110; ++y)
    for (int x = 0; x < 128; ++x) {
      // Position relative to an ellipse centred on column 64, row 52; at its rim the squares sum
      // to 1. A crownWidth of 0.7 gives a half width of 44.8 columns.
      const float dx = (x - 64.0f) / (64.0f * crownWidth), dy = (y - 52.0f) / 54.0f;
      const float edge = 1.0f - (dx * dx + dy * dy);
      const float n = Fractal(x, y, 32, seed, 4);
      // The noise moves the rim in or out by up to 0.3, so the outline is ragged. The crown is
      // drawn after the trunk and covers its upper part.
      if (edge + (n - 0.5f) * 0.6f > 0.0f) {
        // dy grows downwards, so the crown is lighter at the top and darker below.
        const float shade = 0.5f + 0.6f * n - 0.3f * dy;
        Put(p, x, y, Scale(leaves, std::max(0.2f, shade)), 1.0f);
      }
    }
  return p;
}

}  // namespace

void AddRoadTextures(DataSet& data) {
  // The road surfaces.
  Tex(data, "lanes6.jpg", RoadLanes(3, 1));
  // The first argument counts lanes each way, half the number in the file name; the second is the
  // seed.
  Tex(data, "lanes4.jpg", RoadLanes(2, 2));
  Tex(data, "lanes2.jpg", RoadLanes(1, 3));
  Tex(data, "cobbles.jpg", Cobbles());
  Tex(data, "junct.jpg", Junction());
  Tex(data, "asphalt.jpg", Asphalt(4, 0.22f));
  // Beside the road.
  Tex(data, "kerb.jpg", Kerb(false));
  Tex(data, "kerbrw.jpg", Kerb(true));
  Tex(data, "paving.jpg", Paving());
  Tex(data, "grass.jpg", Grass(13, Rgb{0.12f, 0.22f, 0.08f}));
  Tex(data, "field.jpg", Grass(14, Rgb{0.1f, 0.16f, 0.07f}));
  Tex(data, "hedge.jpg", Hedge());
  Tex(data, "gravel.jpg", Gravel());
  Tex(data, "stonewal.jpg", StoneWall());
  Tex(data, "concrete.jpg", Concrete(31, 0.5f));
  Tex(data, "barrier.jpg", Barrier());
  Tex(data, "tunwall.jpg", TunnelWall());
  Tex(data, "tunroof.jpg", TunnelRoof());
  Tex(data, "portal.jpg", Portal());
  Tex(data, "facade1.jpg", Facade(51, Rgb{0.42f, 0.22f, 0.16f}, 4, 4, false));
  Tex(data, "facade2.jpg", Facade(52, Rgb{0.45f, 0.45f, 0.48f}, 6, 5, true));
  Tex(data, "facade3.jpg", Facade(53, Rgb{0.5f, 0.42f, 0.3f}, 3, 3, true));
  Tex(data, "roofs.jpg", Roofs());
  Tex(data, "water.jpg", Water());
  Tex(data, "girder.jpg", Girder());
  Tex(data, "steel.jpg", Metal(Rgb{0.5f, 0.52f, 0.55f}, 3));
  Tex(data, "darkstee.jpg", Metal(Rgb{0.16f, 0.17f, 0.18f}, 4));

  // The race's light textures (drawn additively over black).
  AddJpeg(data, "vk.dat", "newtex/chrome.jpg", Chrome());
  AddBmp(data, "vk.dat", "flare/tunglow.bmp", Glow(64, Rgb{1.0f, 0.85f, 0.4f}, Rgb{1.0f, 0.45f, 0.0f}, 0.12f, 2.2f));
  // The glows need no alpha channel: added to the scene, their black parts change nothing, so 24
  // bits are enough.
  AddTga(data, "vk.dat", "flare/streetl.tga", Glow(64, Rgb{1.0f, 0.95f, 0.85f}, Rgb{0.9f, 0.75f, 0.5f}, 0.1f, 2.5f), 24);
  AddTga(data, "vk.dat", "flare/streetl2.tga", Glow(64, Rgb{1.0f, 0.8f, 0.5f}, Rgb{1.0f, 0.45f, 0.1f}, 0.1f, 2.5f), 24);
  AddTga(data, "vk.dat", "flare/trafficl.tga", Glow(64, Rgb{1.0f, 0.85f, 0.3f}, Rgb{1.0f, 0.55f, 0.0f}, 0.15f, 2.0f), 24);
  AddTga(data, "zd.dat", "flares/redglow.tga", Glow(64, Rgb{1.0f, 0.5f, 0.45f}, Rgb{0.9f, 0.05f, 0.02f}, 0.1f, 2.0f), 24);
  AddTga(data, "zd.dat", "flares/blueglow.tga", Glow(64, Rgb{0.6f, 0.75f, 1.0f}, Rgb{0.05f, 0.2f, 1.0f}, 0.1f, 2.0f), 24);

  // Brake lights of the three vehicle types kept in vk.dat.
  const Rgb red{0.95f, 0.08f, 0.05f}, deep{0.8f, 0.02f, 0.04f}, orange{1.0f, 0.2f, 0.05f};
  for (int type : {3, 10, 11}) {
    const Rgb hue = type == 3 ? red : type == 10 ? deep : orange;
    // Index 0 of each path pair takes the lit lamp and index 1 the unlit one, so the loop variable
    // is 1 for off.
    for (int off = 0; off < 2; ++off) {
      std::string path = kBrakeLightTexturePaths[type][off];
      AddAtPath(data, path, WriteBmp24(BrakeLight(off == 0, hue)));
    }
  }

  // The tree billboards.
  AddTga(data, "vk.dat", "offside/tree1.tga", Tree(1, Rgb{0.1f, 0.24f, 0.08f}, 0.9f), 32);
  // Written with 32 bits because the alpha channel carries the cut-out shape.
  AddTga(data, "vk.dat", "offside/tree2.tga", Tree(2, Rgb{0.13f, 0.2f, 0.06f}, 0.7f), 32);
  AddTga(data, "vk.dat", "offside/tree3.tga", Tree(3, Rgb{0.08f, 0.18f, 0.1f}, 1.0f), 32);
}
