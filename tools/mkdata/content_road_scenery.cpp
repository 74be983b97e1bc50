// The roadside models of the scenery table: street lamps (with their light
// and wire dummies, and the lower-detail lamps of mesh "Lamp"), road signs,
// houses and city blocks, a footbridge, the border and checkpoint gantries,
// and the small things of a street: a bus stop, a planter, a bin, a power
// box, a post box and an advertising board. Their pictures are drawn here.
//
// Scenery models are scaled by 10 in the game. An object that turns to the
// road has its +z along the road and its +x towards the road's middle.
#include <cmath>
#include <string>

#include "race/road_tables.h"
#include "tools/mkdata/content_road_art.h"

using namespace roadart;

namespace {

constexpr Rgb kRed{0.8f, 0.08f, 0.08f};
constexpr Rgb kBlack{0.05f, 0.05f, 0.05f};
constexpr Rgb kSignWhite{0.92f, 0.92f, 0.9f};

// Stores the picture under the texture folder. Models refer to it by the bare name, so the name
// here and the map given to Material must match exactly.
void Tex(DataSet& data, const std::string& name, const Picture& p) {
  AddJpeg(data, "vk.dat", std::string(kTextureFolder) + name, p);
}

// ---- sign pictures ----

Picture Blank(Rgb c) {
  // The sign drawings use fixed coordinates for this 128 pixel square, with y growing downwards.
  Picture p(128, 128);
  FillRect(p, 0, 0, 128, 128, c);
  return p;
}

Picture SpeedLimit(const std::string& number) {
  Picture p = Blank(Rgb{0.35f, 0.36f, 0.38f});
  FillDisc(p, 64, 64, 62, kSignWhite);
  // The ring shares the disc's outer radius and is painted over it, leaving a white field of
  // radius 48 for the number.
  Ring(p, 64, 64, 48, 62, kRed);
  // Three digits at scale 7 would be 119 pixels wide, more than the 96 of the white field; at
  // scale 5 they take 85. Two digits at scale 7 take 77.
  const int scale = number.size() > 2 ? 5 : 7;
  // Centres the number both ways: "100" at scale 5 starts at x = 64 - 42 = 22 and y = 64 - 17 =
  // 47.
  Text(p, number, 64 - TextWidth(number, scale) / 2, 64 - 7 * scale / 2, scale, kBlack);
  return p;
}

// A red-bordered warning triangle with something drawn inside.
template <typename Inside>
Picture Warning(Inside inside, bool inverted = false) {
  // The border is what remains of the red triangle after the smaller white one is painted over it.
  // The callback draws on the same picture, so it has to run last or the white would hide it.
  Picture p = Blank(Rgb{0.35f, 0.36f, 0.38f});
  if (!inverted) {
    FillTriangle(p, 64, 4, 124, 118, 4, 118, kRed);
    FillTriangle(p, 64, 26, 106, 106, 22, 106, kSignWhite);
  } else {
    FillTriangle(p, 4, 10, 124, 10, 64, 124, kRed);
    FillTriangle(p, 24, 22, 104, 22, 64, 100, kSignWhite);
  }
  inside(p);
  return p;
}

Picture Chevrons(bool left) {
  Picture p = Blank(kBlack);
  for (int k = 0; k < 3; ++k) {
    const float x = 24 + 36 * k;
    // The sign moves each arrow's tip to the other side. The first one has x = 24, so pointing
    // right it runs from (12,24) to its tip (36,64) and back to (12,104).
    const float d = left ? -1 : 1;
    ThickLine(p, x - d * 12, 24, x + d * 12, 64, 12, kSignWhite);
    ThickLine(p, x + d * 12, 64, x - d * 12, 104, 12, kSignWhite);
  }
  return p;
}

// At scale 4 a line of 10 characters is 236 pixels wide and fits; an eleventh makes it 260, and
// the ends would be clipped. "KESTREL" takes 164 and starts at x = 46.
Picture Banner(const std::string& line1, const std::string& line2, Rgb background) {
  Picture p(256, 256);
  FillRect(p, 0, 0, 256, 256, background);
  FillRect(p, 0, 0, 256, 12, kSignWhite);
  FillRect(p, 0, 244, 256, 256, kSignWhite);
  Text(p, line1, 128 - TextWidth(line1, 4) / 2, 70, 4, kSignWhite);
  Text(p, line2, 128 - TextWidth(line2, 4) / 2, 140, 4, kSignWhite);
  return p;
}

void AddSignPictures(DataSet& data) {
  Tex(data, "sgn100.jpg", SpeedLimit("100"));
  Tex(data, "sgn40.jpg", SpeedLimit("40"));
  Tex(data, "sgn55.jpg", SpeedLimit("55"));
  Tex(data, "sgn80.jpg", SpeedLimit("80"));
  Tex(data, "sgnchvl.jpg", Chevrons(true));
  Tex(data, "sgnchvr.jpg", Chevrons(false));
  Tex(data, "sgnnofen.jpg", Warning([](Picture& p) { Text(p, "!", 64 - 7, 52, 5, kBlack); }));
  // One arrow up and one down. Each shaft runs two pixels into its head, from y = 58 to the head's
  // base at 60 on the left, so no gap opens between them.
  Tex(data, "sgn2way.jpg", Warning([](Picture& p) {
        ThickLine(p, 52, 96, 52, 58, 7, kBlack);
        FillTriangle(p, 42, 60, 62, 60, 52, 46, kBlack);
        ThickLine(p, 76, 50, 76, 88, 7, kBlack);
        FillTriangle(p, 66, 86, 86, 86, 76, 100, kBlack);
      }));
  Tex(data, "sgnlight.jpg", Warning([](Picture& p) {
        // The lamps sit 19 pixels apart with radius 6, which keeps dark housing visible between
        // them.
        FillRect(p, 54, 46, 74, 102, kBlack);
        FillDisc(p, 64, 55, 6, kRed);
        FillDisc(p, 64, 74, 6, Rgb{0.95f, 0.7f, 0.1f});
        FillDisc(p, 64, 93, 6, Rgb{0.1f, 0.7f, 0.2f});
      }));
  Tex(data, "sgnofen.jpg", Warning([](Picture& p) {
        // Four uprights 6 pixels wide, 15 apart, starting at x = 38; the two rails then cross them
        // and stick out at both ends.
        for (int k = 0; k < 4; ++k) FillRect(p, 38 + k * 15, 62, 44 + k * 15, 100, kBlack);
        FillRect(p, 34, 70, 94, 76, kBlack);
        FillRect(p, 34, 86, 94, 92, kBlack);
      }));
  // This and the next picture are mirror images about x = 64 (70 becomes 58, 52 becomes 76), so a
  // change to one needs the same change in the other.
  Tex(data, "sgnbndl.jpg", Warning([](Picture& p) {
        ThickLine(p, 70, 102, 70, 74, 8, kBlack);
        ThickLine(p, 70, 76, 52, 58, 8, kBlack);
        FillTriangle(p, 44, 50, 62, 52, 46, 68, kBlack);
      }));
  Tex(data, "sgnbndr.jpg", Warning([](Picture& p) {
        ThickLine(p, 58, 102, 58, 74, 8, kBlack);
        ThickLine(p, 58, 76, 76, 58, 8, kBlack);
        FillTriangle(p, 84, 50, 66, 52, 82, 68, kBlack);
      }));
  // An empty callback leaves the inverted triangle bare.
  Tex(data, "sgnyield.jpg", Warning([](Picture&) {}, true));
  Tex(data, "sgnlane.jpg", Warning([](Picture& p) {
        ThickLine(p, 54, 102, 54, 56, 7, kBlack);
        ThickLine(p, 76, 102, 76, 80, 7, kBlack);
        ThickLine(p, 76, 80, 60, 64, 7, kBlack);
      }));
  Tex(data, "signback.jpg", Blank(Rgb{0.4f, 0.41f, 0.43f}));
  Tex(data, "border.jpg", Banner("COUNTY", "BORDER", Rgb{0.1f, 0.25f, 0.55f}));
  Tex(data, "checkpt.jpg", Banner("CHECK", "POINT", Rgb{0.55f, 0.1f, 0.1f}));
  Tex(data, "advert.jpg", Banner("KESTREL", "RUN", Rgb{0.15f, 0.15f, 0.2f}));
}

void AddStreetPictures(DataSet& data) {
  {
    Picture p(128, 128);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        const bool ridge = y % 16 < 2;
        // Dividing the coordinates first and using period 1 gives each 8 by 16 block one random
        // shade, so it reads as a single tile. The tile's brightness lies in 0.8..1.1, and the two
        // ridge rows on top of it in 0.5..0.8.
        Put(p, x, y, Scale(Rgb{0.32f, 0.18f, 0.14f}, (ridge ? 0.5f : 0.8f) + 0.3f * Noise(x / 8, y / 16, 1, 7)));
      }
    Tex(data, "rooftile.jpg", p);
  }
  {
    Picture p(128, 128);
    FillRect(p, 0, 0, 128, 128, Rgb{0.25f, 0.35f, 0.4f});
    FillRect(p, 0, 0, 128, 8, Rgb{0.2f, 0.2f, 0.22f});
    // Half opacity mixes the pane with the panel behind: red becomes (0.25 + 0.55) / 2 = 0.4. It
    // goes before the text so the letters stay at full strength.
    FillRect(p, 8, 20, 120, 100, Rgb{0.55f, 0.7f, 0.8f}, 0.5f);
    Text(p, "BUS", 64 - TextWidth("BUS", 4) / 2, 40, 4, kSignWhite);
    Tex(data, "shelter.jpg", p);
  }
  {
    Picture p(128, 128);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        const float n = Fractal(x, y, 16, 23, 3);
        Rgb c = Scale(Rgb{0.12f, 0.3f, 0.1f}, 0.5f + n);
        // Blossoms replace the foliage wherever a finer noise passes 0.72. Within them every third
        // diagonal is yellow and the others red; a lower threshold would give more flowers.
        if (Noise(x, y, 4, 24) > 0.72f) c = (x + y) % 3 ? Rgb{0.85f, 0.2f, 0.3f} : Rgb{0.95f, 0.85f, 0.2f};
        Put(p, x, y, c);
      }
    Tex(data, "flowers.jpg", p);
  }
  {
    Picture p(64, 64);
    FillRect(p, 0, 0, 64, 64, Rgb{0.12f, 0.3f, 0.18f});
    FillRect(p, 6, 6, 58, 58, Rgb{0.15f, 0.36f, 0.22f});
    // The two triangles share the edge from (24,36) to (40,30) and point up and down from it,
    // forming one bolt.
    FillTriangle(p, 32, 14, 24, 36, 40, 30, Rgb{0.9f, 0.8f, 0.1f});
    FillTriangle(p, 24, 36, 40, 30, 30, 52, Rgb{0.9f, 0.8f, 0.1f});
    Tex(data, "ebox.jpg", p);
  }
  {
    Picture p(64, 64);
    FillRect(p, 0, 0, 64, 64, Rgb{0.75f, 0.06f, 0.05f});
    FillRect(p, 8, 14, 56, 20, kBlack);
    Text(p, "GR", 32 - TextWidth("GR", 2) / 2, 30, 2, Rgb{0.9f, 0.8f, 0.2f});
    Tex(data, "postbox.jpg", p);
  }
}

// ---- models ----

void Save(DataSet& data, const char* path, const ModelBuilder& m, const std::string& mesh) {
  // path starts with the archive's name, which AddAtPath splits off. Write takes the builder as it
  // is now, so all faces and dummies must be in place before.
  AddAtPath(data, path, m.Write(mesh));
}

// A street lamp: post, one arm towards the road (or two across it).
void Lamp(ModelBuilder& m, bool twoArms, bool detailed) {
  const int steel = m.Material("lampsteel", "steel.jpg");
  // Registered for the plain lamps too, though only the detailed ones use it; there it stays
  // without faces and Write gives it no group.
  const int glass = m.Material("lampglass", "", 255, 230, 170);
  // The plain post is a little thicker than the detailed one, which also gets a wider foot.
  m.Post(steel, 0, 0, detailed ? 0.22f : 0.25f, 0, 16, 4);
  if (detailed) m.Post(steel, 0, 0, 0.4f, 0, 1.2f, 2);
  // Side 1 is the arm towards the road and is present on every lamp; side -1 is added only for two
  // arms.
  for (int side : {1, -1}) {
    if (side < 0 && !twoArms) continue;
    // The limits are chosen per side rather than multiplied by it, because Box needs x0 below x1:
    // -6.6..0 on the far side, not 0..-6.6.
    m.Box(steel, side > 0 ? 0 : -6.6f, side > 0 ? 6.6f : 0, 15.6f, 15.9f, -0.12f, 0.12f, 2);
    m.Box(steel, side * 6.0f - 0.8f, side * 6.0f + 0.8f, 15.2f, 15.7f, -0.45f, 0.45f, 2);
    // The glass begins where the housing ends, at 15.2, and is slightly narrower, so its sides
    // don't fall in the same plane as the housing's.
    if (detailed) m.Box(glass, side * 6.0f - 0.7f, side * 6.0f + 0.7f, 15.05f, 15.2f, -0.38f, 0.38f, 2);
  }
}

void AddLamps(DataSet& data) {
  {
    ModelBuilder m;
    Lamp(m, false, true);
    // The light point lies just under the glass, whose lower edge is at 15.05, in line with the
    // centre of the lamp head at x = 6. The wire point is the top of the post. These must move if
    // Lamp's sizes change.
    m.Dummy("light", 6.0f, 15.0f, 0);
    m.Dummy("line", 0, 16.0f, 0);
    Save(data, "vk.dat/offside/lamp.3ds", m, "lamp");
  }
  {
    ModelBuilder m;
    Lamp(m, true, true);
    m.Dummy("light1", 6.0f, 15.0f, 0);
    m.Dummy("light2", -6.0f, 15.0f, 0);
    m.Dummy("line", 0, 16.0f, 0);
    Save(data, "vk.dat/offside/lamp2way.3ds", m, "lamp2way");
  }
  {
    ModelBuilder m;
    Lamp(m, false, false);
    // Index 1 is the lamp with one arm and index 0 the one with two, so the order here is easy to
    // swap by mistake. Neither gets dummies.
    Save(data, kLampLodModelPaths[1], m, "Lamp");
  }
  {
    ModelBuilder m;
    Lamp(m, true, false);
    Save(data, kLampLodModelPaths[0], m, "Lamp");
  }
}

// A sign on a post, its picture facing both ways along the road.
void AddSign(DataSet& data, const char* path, const char* picture, bool wide) {
  ModelBuilder m;
  const int steel = m.Material("signpost", "steel.jpg");
  // The picture's name is part of the material's name, so signs with different pictures never
  // share one.
  const int face = m.Material(std::string("sign_") + picture, picture);
  const int back = m.Material("signback", "signback.jpg");
  const float half = wide ? 2.2f : 1.4f;
  m.Post(steel, 0, 0, 0.12f, 0, 4.2f, 2);
  if (wide) m.Post(steel, 1.6f, 0, 0.12f, 0, 4.2f, 2);
  // The wide board is centred between its posts at 0 and 1.6 and spans -1.4 to 3.0; the narrow one
  // is centred on its single post.
  const float cx = wide ? 0.8f : 0.0f;
  // The height is 2.2 for a wide board and 2.8 for a square one, measured down from 3.4. At z =
  // -0.13 the board just clears the post, whose radius is 0.12.
  m.Panel(face, back, cx - half, cx + half, 3.4f - 2 * (wide ? 1.1f : half), 3.4f + (wide ? 0.0f : 0.0f), -0.13f);
  // The x limits are swapped on purpose: that turns this second copy of the picture to face +z.
  m.Panel(face, -1, cx + half, cx - half, 3.4f - 2 * (wide ? 1.1f : half), 3.4f, 0.13f);
  Save(data, path, m, "sign");
}

void AddSigns(DataSet& data) {
  // Each picture must be one that AddSignPictures stored. Only the two chevron boards are wide;
  // their pictures are stretched to twice their height.
  struct {
    const char* path;
    const char* picture;
    bool wide;
  } signs[] = {
      {"vk.dat/offside/signs/tsturnl.3ds", "sgnchvl.jpg", true},  {"vk.dat/offside/signs/tmax100.3ds", "sgn100.jpg", false},
      {"vk.dat/offside/signs/tmax40.3ds", "sgn40.jpg", false},    {"vk.dat/offside/signs/tmax55.3ds", "sgn55.jpg", false},
      {"vk.dat/offside/signs/tmax80.3ds", "sgn80.jpg", false},    {"vk.dat/offside/signs/tnofence.3ds", "sgnnofen.jpg", false},
      {"vk.dat/offside/signs/t2way.3ds", "sgn2way.jpg", false},   {"vk.dat/offside/signs/ttlights.3ds", "sgnlight.jpg", false},
      {"vk.dat/offside/signs/ttofence.3ds", "sgnofen.jpg", false}, {"vk.dat/offside/signs/tturnl.3ds", "sgnbndl.jpg", false},
      {"vk.dat/offside/signs/tturnr.3ds", "sgnbndr.jpg", false},  {"vk.dat/offside/signs/tyield.3ds", "sgnyield.jpg", false},
      {"vk.dat/offside/signs/tsturnr.3ds", "sgnchvr.jpg", true},  {"vk.dat/offside/signs/tlaneend.3ds", "sgnlane.jpg", false},
  };
  for (const auto& s : signs) AddSign(data, s.path, s.picture, s.wide);
}

// A terrace of houses with pitched roofs.
void AddSuburb(DataSet& data) {
  ModelBuilder m;
  const int wall = m.Material("housefront", "facade1.jpg");
  const int roof = m.Material("rooftile", "rooftile.jpg");
  for (int k = 0; k < 4; ++k) {
    // Houses start every 10 units but are 9.6 deep, which leaves a gap of 0.4 between them: -20 to
    // -10.4, then -10 to -0.4. Wall heights alternate between 8 and 9.
    const float z0 = -20.0f + k * 10.0f, z1 = z0 + 9.6f;
    const float h = 8.0f + float(k % 2);
    m.Box(wall, -5, 5, 0, h, z0, z1, 9.0f);
    // The roof: two slopes and the gable ends.
    const int a = m.Vertex(-5.4f, h, z0, 0, 0), b = m.Vertex(-5.4f, h, z1, 3, 0);
    // The eaves reach 0.4 beyond the walls on each side while the ridge stays over the middle. The
    // corner order makes both slopes face up and outwards.
    const int c = m.Vertex(0, h + 4, z1, 3, 1.5f), d = m.Vertex(0, h + 4, z0, 0, 1.5f);
    m.Quad(roof, a, b, c, d);
    const int e = m.Vertex(5.4f, h, z1, 0, 0), f = m.Vertex(5.4f, h, z0, 3, 0);
    const int g = m.Vertex(0, h + 4, z0, 3, 1.5f), i = m.Vertex(0, h + 4, z1, 0, 1.5f);
    m.Quad(roof, e, f, g, i);
    // The compiler may run these Vertex calls in any order. Each returns its own index, so the
    // corners are right either way and only their places in the vertex list can differ. The gable
    // at z1 lists its corners the other way round to face +z.
    m.Triangle(wall, m.Vertex(-5, h, z0, 0, 0), m.Vertex(0, h + 4, z0, 0.5f, -0.4f), m.Vertex(5, h, z0, 1, 0));
    m.Triangle(wall, m.Vertex(5, h, z1, 0, 0), m.Vertex(0, h + 4, z1, 0.5f, -0.4f), m.Vertex(-5, h, z1, 1, 0));
  }
  Save(data, "vk.dat/builds/suburb1.3ds", m, "houses");
}

// The building is centred on the origin and stands on y = 0. uv is how many units one copy of the
// facade covers.
void AddBuilding(DataSet& data, const char* path, const char* facade, float w, float d, float h, float uv) {
  ModelBuilder m;
  const int wall = m.Material(std::string("bld_") + facade, facade);
  const int roof = m.Material("flatroof", "roofs.jpg");
  m.Box(wall, -w / 2, w / 2, 0, h, -d / 2, d / 2, uv);
  // The roof slab is set in by 0.5 so its sides don't coincide with the walls, and the small block
  // above starts exactly at its top. Box leaves out their undersides, which rest on the part
  // below.
  m.Box(roof, -w / 2 + 0.5f, w / 2 - 0.5f, h, h + 0.6f, -d / 2 + 0.5f, d / 2 - 0.5f, 8);
  m.Box(roof, -2, 2, h + 0.6f, h + 3.0f, -2, 2, 4);
  Save(data, path, m, "building");
}

// A gantry over the road with a banner facing both ways.
void AddGantry(DataSet& data, const char* path, const char* banner) {
  ModelBuilder m;
  const int steel = m.Material("gantry", "steel.jpg");
  const int face = m.Material(std::string("banner_") + banner, banner);
  // The legs end at the same height as the crossbeam, 14, and the beam is slightly deeper, so its
  // front stands out from theirs.
  for (float x : {-25.0f, 25.0f}) m.Box(steel, x - 0.4f, x + 0.4f, 0, 14, -0.4f, 0.4f, 4);
  m.Box(steel, -25, 25, 13.2f, 14, -0.5f, 0.5f, 4);
  // The banner hangs from the beam's lower edge. Each side has its own panel, the second with
  // swapped x limits to face +z, so the words read correctly both ways and no back is needed.
  m.Panel(face, -1, -9, 9, 7.0f, 13.2f, -0.3f);
  m.Panel(face, -1, 9, -9, 7.0f, 13.2f, 0.3f);
  Save(data, path, m, "gantry");
}

void AddWalkway(DataSet& data) {
  ModelBuilder m;
  const int concrete = m.Material("walkdeck", "concrete.jpg");
  const int rail = m.Material("walkrail", "barrier.jpg", 255, 255, 255, true);
  // The bottom is asked for here because the deck is seen from the road underneath.
  m.Box(concrete, -34, 34, 10.5f, 11.5f, -2, 2, 6, true);
  for (float z : {-2.0f, 2.0f}) m.Box(rail, -34, 34, 11.5f, 12.8f, z - 0.08f, z + 0.08f, 4);
  for (float x : {-34.0f, 34.0f}) {
    // The towers are centred on the deck's ends, so those ends disappear inside them; the caps
    // overhang by 0.3 all round.
    m.Box(concrete, x - 2.5f, x + 2.5f, 0, 13.5f, -2.5f, 2.5f, 6);
    m.Box(concrete, x - 2.8f, x + 2.8f, 13.5f, 14.0f, -2.8f, 2.8f, 6);
  }
  // The supports stop at the deck's underside, 10.5, which closes their open tops.
  for (float x : {-16.0f, 16.0f}) m.Post(concrete, x, 0, 0.6f, 0, 10.5f, 4);
  Save(data, "vk.dat/offside/walkway.3ds", m, "walkway");
}

void AddStreetFurniture(DataSet& data) {
  {
    ModelBuilder m;
    const int frame = m.Material("shelterframe", "darkstee.jpg");
    const int panel = m.Material("shelter", "shelter.jpg", 255, 255, 255, true);
    m.Box(frame, -3.2f, 3.2f, 3.4f, 3.6f, -1.6f, 1.6f, 2);
    // The swapped x limits turn the pane towards +z. Its material is two-sided, so one panel
    // serves both directions and no back is given.
    m.Panel(panel, -1, 3.0f, -3.0f, 0.3f, 3.4f, 1.5f);
    for (float x : {-3.0f, 3.0f}) m.Box(frame, x - 0.08f, x + 0.08f, 0, 3.4f, -1.5f, 1.5f, 1);
    m.Box(frame, -2.0f, 2.0f, 0.9f, 1.05f, 0.6f, 1.3f, 1);
    m.Post(frame, 4.2f, 0, 0.08f, 0, 4.2f, 1);
    // The stop's plate is centred on the pole at x = 4.2 and reuses the shelter's material.
    m.Box(panel, 3.8f, 4.6f, 3.6f, 4.4f, -0.05f, 0.05f, 1);
    Save(data, "vk.dat/offside/busstop.3ds", m, "busstop");
  }
  {
    ModelBuilder m;
    const int box = m.Material("planter", "concrete.jpg");
    const int flowers = m.Material("flowers", "flowers.jpg");
    m.Box(box, -1.5f, 1.5f, 0, 1.0f, -0.8f, 0.8f, 2);
    // The flowers rest on the rim of the box, set in by 0.15 so that a concrete border shows
    // around them.
    m.Box(flowers, -1.35f, 1.35f, 1.0f, 1.5f, -0.65f, 0.65f, 2);
    Save(data, "vk.dat/offside/flowrbox.3ds", m, "planter");
  }
  {
    ModelBuilder m;
    const int bin = m.Material("bin", "darkstee.jpg");
    m.Post(bin, 0, 0, 0.45f, 0, 1.7f, 2);
    // Post leaves the top open, so this lid closes it; it is wider than the post's radius of 0.45.
    m.Box(bin, -0.5f, 0.5f, 1.7f, 1.85f, -0.5f, 0.5f, 1);
    Save(data, "vk.dat/offside/trashcan.3ds", m, "bin");
  }
  {
    ModelBuilder m;
    const int box = m.Material("ebox", "ebox.jpg");
    // The texture scale equals the height, so the picture fits once from top to bottom; the sides,
    // 2 and 1 units wide, show only part of its width.
    m.Box(box, -0.5f, 0.5f, 0, 2.4f, -1.0f, 1.0f, 2.4f);
    Save(data, "vk.dat/offside/ebox.3ds", m, "ebox");
  }
  {
    ModelBuilder m;
    const int red = m.Material("postbox", "postbox.jpg");
    // Here too the scale matches the height, so the slot and letters appear at one level only. The
    // cap's scale equals its width, which shows the picture once across.
    m.Post(red, 0, 0, 0.5f, 0, 2.8f, 2.8f);
    m.Box(red, -0.6f, 0.6f, 2.8f, 3.1f, -0.6f, 0.6f, 1.2f);
    Save(data, "vk.dat/offside/mailbox.3ds", m, "postbox");
  }
  {
    ModelBuilder m;
    const int legs = m.Material("advertlegs", "darkstee.jpg");
    const int face = m.Material("advert", "advert.jpg");
    // The legs end at 4, where the board's lower edge begins.
    for (float z : {-4.0f, 4.0f}) m.Post(legs, 0, z, 0.2f, 0, 4.0f, 2);
    m.Box(legs, -0.2f, 0.2f, 4.0f, 10.0f, -6.2f, 6.2f, 4);
    // The board faces the road (+x).
    const int a = m.Vertex(0.21f, 9.8f, 6.0f, 0, 0), b = m.Vertex(0.21f, 9.8f, -6.0f, 1, 0);
    const int c = m.Vertex(0.21f, 4.2f, -6.0f, 1, 1), d = m.Vertex(0.21f, 4.2f, 6.0f, 0, 1);
    m.Quad(face, a, b, c, d);
    Save(data, "vk.dat/offside/sign.3ds", m, "advert");
  }
}

}  // namespace

// Pictures and models are tied together by file name only, so renaming one side means renaming the
// other.
void AddRoadScenery(DataSet& data) {
  AddSignPictures(data);
  AddStreetPictures(data);
  AddLamps(data);
  AddSigns(data);
  AddSuburb(data);
  // The last number sets how often the facade repeats: 24 wide and 60 high at 12 gives 2 by 5
  // copies. Sizes that aren't multiples of it cut the last copy short, as 26 at 9 does.
  AddBuilding(data, "vk.dat/builds/bldng01.3ds", "facade2.jpg", 24, 24, 60, 12);
  AddBuilding(data, "vk.dat/builds/bldng02.3ds", "facade3.jpg", 20, 20, 30, 9);
  AddBuilding(data, "vk.dat/builds/bldng03.3ds", "facade1.jpg", 26, 18, 22, 9);
  AddBuilding(data, "vk.dat/builds/bldng04.3ds", "facade2.jpg", 18, 18, 40, 12);
  AddBuilding(data, "vk.dat/builds/bldng05.3ds", "facade3.jpg", 30, 20, 16, 8);
  AddWalkway(data);
  // The finish gantry carries the border picture and the check one the checkpoint picture, so the
  // first file's name differs from its banner.
  AddGantry(data, "vk.dat/offside/finish.3ds", "border.jpg");
  AddGantry(data, "vk.dat/offside/check.3ds", "checkpt.jpg");
  AddStreetFurniture(data);
}
