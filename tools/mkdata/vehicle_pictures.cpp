/*
 * Draws the demo vehicles' textures from plain arithmetic and returns each as a new Picture. A
 * painter lays down base colours first and then details, so later drawing covers earlier drawing
 * and the order of the calls matters; several finish with Grain, which adds noise over the whole
 * result. Apart from whole-picture fills, pixels are written through Put, which clips and clamps.
 * The noise depends only on position and seed, so the same arguments give the same picture.
 */
#include "tools/mkdata/vehicle_pictures.h"

#include <algorithm>
#include <cmath>

namespace vehiclepictures {
namespace {

int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Mixes position and seed in unsigned arithmetic, where overflow wraps by definition. The shifts
// fold high bits into the low ones, which are the bits Noise uses.
uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// -1..1
float Noise(int x, int y, uint32_t seed) { return float(Hash(x, y, seed) & 0xFFFF) / 32767.5f - 1.0f; }

// Drops pixels outside the picture and limits each channel to 0..255, so callers may draw past the
// edges or brighten too far: 250 scaled by 1.18 gives 295 and is stored as 255.
void Put(Picture& p, int x, int y, Rgb c) {
  if (x >= 0 && y >= 0 && x < p.width && y < p.height) p.Set(x, y, Clamp255(c.r), Clamp255(c.g), Clamp255(c.b));
}

// Pixels are stored B, G, R, hence the reversed indices. There is no bounds check, so callers must
// clip x and y first.
Rgb Get(const Picture& p, int x, int y) {
  const uint8_t* q = p.At(x, y);
  return Rgb{q[2], q[1], q[0]};
}

// Truncates to whole numbers and may exceed 255; the limit is applied later, in Put.
Rgb Scaled(Rgb c, float k) { return Rgb{int(float(c.r) * k), int(float(c.g) * k), int(float(c.b) * k)}; }

// Gives a at t = 0 and b at t = 1. t is not limited, so a value outside that range would overshoot
// the two colours.
Rgb Mix(Rgb a, Rgb b, float t) {
  return Rgb{int(float(a.r) + (float(b.r) - float(a.r)) * t), int(float(a.g) + (float(b.g) - float(a.g)) * t),
             int(float(a.b) + (float(b.b) - float(a.b)) * t)};
}

// x1 and y1 are exclusive: 0 to 16 fills 16 columns, and an end at or before the start fills
// nothing.
void FillRect(Picture& p, int x0, int y0, int x1, int y1, Rgb c) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) Put(p, x, y, c);
}

// Darkens or lightens what is there.
void ShadeRect(Picture& p, int x0, int y0, int x1, int y1, float k) {
  // Clipped here and not left to Put, because Get reads the pixel before Put could reject it.
  for (int y = std::max(y0, 0); y < std::min(y1, p.height); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, p.width); ++x) Put(p, x, y, Scaled(Get(p, x, y), k));
}

// Adds the same offset, between -amount and amount, to all three channels, so brightness varies
// but the tint hardly does.
void Grain(Picture& p, int x0, int y0, int x1, int y1, int amount, uint32_t seed) {
  for (int y = std::max(y0, 0); y < std::min(y1, p.height); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, p.width); ++x) {
      const Rgb c = Get(p, x, y);
      const int n = int(Noise(x, y, seed) * float(amount));
      Put(p, x, y, Rgb{c.r + n, c.g + n, c.b + n});
    }
}

// A 5 x 7 font for the livery and the number plates.
const char* Glyph(char ch) {
  // Each entry is 35 characters: seven rows of five from the top, '1' meaning ink. DrawText
  // indexes them as r * 5 + col, so a new glyph must have exactly that length.
  static const struct {
    char c;
    const char* rows;
  } kFont[] = {
      {'A', "01110100011000111111100011000110001"}, {'B', "11110100011000111110100011000111110"},
      {'C', "01110100011000010000100001000101110"}, {'D', "11110100011000110001100011000111110"},
      {'E', "11111100001000011110100001000011111"}, {'F', "11111100001000011110100001000010000"},
      {'G', "01110100011000010111100011000101111"}, {'H', "10001100011000111111100011000110001"},
      {'I', "01110001000010000100001000010001110"}, {'K', "10001100101010011000101001001010001"},
      {'L', "10000100001000010000100001000011111"}, {'M', "10001110111010110101100011000110001"},
      {'N', "10001110011010110011100011000110001"}, {'O', "01110100011000110001100011000101110"},
      {'P', "11110100011000111110100001000010000"}, {'R', "11110100011000111110101001001010001"},
      {'S', "01111100001000001110000010000111110"}, {'T', "11111001000010000100001000010000100"},
      {'U', "10001100011000110001100011000101110"}, {'V', "10001100011000110001100010101000100"},
      {'W', "10001100011000110101101011010101010"}, {'X', "10001100010101000100010101000110001"},
      {'Y', "10001100010101000100001000010000100"}, {'0', "01110100011001110101110011000101110"},
      {'1', "00100011000010000100001000010001110"}, {'2', "01110100010000100010001000100011111"},
      {'3', "11111000100010000010000011000101110"}, {'4', "00010001100101010010111110001000010"},
      {'5', "11111100001111000001000011000101110"}, {'6', "00110010001000011110100011000101110"},
      {'7', "11111000010001000100010000100001000"}, {'8', "01110100011000101110100011000101110"},
      {'9', "01110100011000101111000010001001100"}, {'-', "00000000000000011111000000000000000"},
  };
  for (const auto& g : kFont)
    if (g.c == ch) return g.rows;
  // Space, lower case and the letters J, Q and Z have no entry; DrawText leaves a gap for them.
  return nullptr;
}

// Text from (x, y), each font pixel sx wide and sy tall.
void DrawText(Picture& p, int x, int y, int sx, int sy, const std::string& text, Rgb c) {
  for (char ch : text) {
    if (const char* rows = Glyph(ch))
      for (int r = 0; r < 7; ++r)
        for (int col = 0; col < 5; ++col)
          if (rows[r * 5 + col] == '1') FillRect(p, x + col * sx, y + r * sy, x + (col + 1) * sx, y + (r + 1) * sy, c);
    // Five columns of glyph and one of spacing. Characters without a glyph advance too, which is
    // how a space works.
    x += 6 * sx;
  }
}

// The spacing after the last character is taken off: "POLICE" at sx 2 is 6 * 6 * 2 - 2 = 70 pixels
// wide.
int TextWidth(const std::string& text, int sx) { return int(text.size()) * 6 * sx - sx; }

}  // namespace

// Paints the side, top and end panels in turn, with coordinates fixed for a 256 x 256 picture.
// Within each panel the base shade must come first, since it overwrites every pixel there.
Picture PaintPicture(const PaintStyle& style, Rgb paint, uint32_t seed) {
  Picture p(256, 256);
  // Sides: light along the top, darker towards the sills.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x) {
      // t runs from 0 in the top row to 1 in row 127, taking the brightness from 1.18 down to
      // 0.76.
      const float t = float(y) / 127.0f;
      float k = 1.18f - 0.42f * t;
      if (y > 20 && y < 24) k += 0.18f;  // the crease under the belt
      Put(p, x, y, Scaled(paint, k));
    }
  // The rubbing strip and the sill.
  FillRect(p, 0, 78, 256, 86, Rgb{38, 38, 42});
  FillRect(p, 0, 79, 256, 80, Rgb{90, 90, 96});
  ShadeRect(p, 0, 112, 256, 128, 0.55f);
  // Drawn after the rubbing strip, so the seams cut through it, and stopped at row 112, where the
  // sill starts. A seam at 0.5 gives x = 127: dark columns 127 and 128, then a light edge in
  // column 129.
  for (float s : style.seams) {
    const int x = int(s * 255.0f);
    FillRect(p, x, 2, x + 2, 112, Scaled(paint, 0.35f));
    FillRect(p, x + 2, 2, x + 3, 112, Scaled(paint, 1.3f));
  }
  // A block 12 wide and 6 high around the given position, with a light top row to make it stand
  // out.
  for (float h : style.handles) {
    const int x = int(h * 255.0f);
    FillRect(p, x - 6, 30, x + 6, 36, Rgb{45, 45, 50});
    FillRect(p, x - 6, 30, x + 6, 31, Rgb{150, 150, 160});
  }
  // The livery goes over seams and handles and hides them where they meet.
  switch (style.livery) {
    case Livery::kPolice: {
      // The word along the flanks, blue and yellow checks under it.
      const std::string word = "POLICE";
      // Centred on column 128: 70 pixels wide, it starts at 93. The letters are 7 * 5 = 35 rows
      // high and end at row 40, above the checks.
      DrawText(p, 128 - TextWidth(word, 2) / 2, 6, 2, 5, word, Rgb{20, 40, 150});
      for (int i = 0; i < 16; ++i)
        for (int row = 0; row < 2; ++row) {
          // Adding column and row makes the second row start with the other colour, giving a
          // chequerboard.
          const bool yellow = (i + row) % 2 == 0;
          FillRect(p, i * 16, 48 + row * 16, i * 16 + 16, 64 + row * 16,
                   yellow ? Rgb{235, 205, 30} : Rgb{20, 40, 150});
        }
      break;
    }
    case Livery::kStripe:
      FillRect(p, 0, 52, 256, 58, Rgb{235, 235, 235});
      FillRect(p, 0, 61, 256, 64, Rgb{235, 235, 235});
      break;
    case Livery::kFreight: {
      // On the box, which takes the rear three quarters of the side.
      FillRect(p, 0, 52, 200, 60, Rgb{240, 240, 240});
      const std::string word = "KESTREL FREIGHT";
      // Fifteen characters at sx 2 are 178 pixels, so the text runs from column 11 to 188 and
      // stays within the 200-pixel band.
      DrawText(p, 100 - TextWidth(word, 2) / 2, 20, 2, 3, word, Rgb{250, 250, 250});
      break;
    }
    case Livery::kVan: {
      const std::string word = "KR PARCELS";
      DrawText(p, 70 - TextWidth(word, 1) / 2, 40, 1, 3, word, Rgb{30, 30, 35});
      break;
    }
    case Livery::kPlain:
      break;
  }
  // Bonnet, roof and boot: a soft sheen across.
  for (int y = 128; y < 192; ++y)
    for (int x = 0; x < 256; ++x) {
      const float across = float(y - 128) / 63.0f;
      // A bell curve, strongest at 0.35 of the way across (about row 150), where it adds 0.35. A
      // quarter of the width further on it has dropped to about 0.13.
      const float sheen = std::exp(-std::pow((across - 0.35f) * 4.0f, 2.0f)) * 0.35f;
      Put(p, x, y, Scaled(paint, 1.0f + sheen - 0.12f * std::fabs(across - 0.5f)));
    }
  FillRect(p, 0, 128, 256, 129, Scaled(paint, 0.5f));
  // The tail: boot lid shut line, yellow plate.
  for (int y = 192; y < 256; ++y)
    for (int x = 0; x < 128; ++x) Put(p, x, y, Scaled(paint, 1.05f - 0.35f * float(y - 192) / 63.0f));
  FillRect(p, 4, 200, 124, 201, Scaled(paint, 0.4f));
  FillRect(p, 37, 226, 91, 238, Rgb{235, 200, 30});
  FillRect(p, 37, 226, 91, 227, Rgb{20, 20, 20});
  // The plate is 54 pixels wide, so up to nine characters fit (9 * 6 - 1 = 53). The default eight
  // take 47.
  DrawText(p, 64 - TextWidth(style.plate, 1) / 2, 229, 1, 1, style.plate, Rgb{15, 15, 15});
  FillRect(p, 0, 246, 128, 256, Rgb{35, 35, 38});  // the bumper
  // The nose: grille, white plate, bumper.
  for (int y = 192; y < 256; ++y)
    for (int x = 128; x < 256; ++x) Put(p, x, y, Scaled(paint, 1.0f - 0.3f * float(y - 192) / 63.0f));
  FillRect(p, 160, 206, 224, 224, Rgb{22, 22, 25});
  // Slats one row high, every third row, over the dark grille drawn just before.
  for (int y = 208; y < 224; y += 3) FillRect(p, 162, y, 222, y + 1, Rgb{70, 70, 75});
  FillRect(p, 165, 230, 219, 240, Rgb{235, 235, 235});
  DrawText(p, 192 - TextWidth(style.plate, 1) / 2, 232, 1, 1, style.plate, Rgb{15, 15, 15});
  FillRect(p, 128, 246, 256, 256, Rgb{35, 35, 38});
  // Last, so that lettering, plates and bumpers get the grain as well as the paint.
  Grain(p, 0, 0, 256, 256, 5, seed);
  return p;
}

Picture GlassPicture(Rgb tint) {
  Picture p(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const float t = float(y) / 127.0f;
      // From a lighter, bluer tint in the top row to the plain tint in the bottom one.
      Rgb c = Mix(Rgb{tint.r + 16, tint.g + 18, tint.b + 24}, tint, t);
      // A reflection streak across the glass.
      const float d = std::fabs(float(x) - float(y) * 0.6f - 30.0f);
      // The streak leans: its middle is at column 30 in the top row and about 106 in the bottom
      // one. It fades from 35 percent at the middle to nothing ten pixels away.
      if (d < 10.0f) c = Mix(c, Rgb{110, 118, 130}, (10.0f - d) / 10.0f * 0.35f);
      Put(p, x, y, c);
    }
  Grain(p, 0, 0, 128, 128, 2, 11);
  return p;
}

Picture UnderPicture() {
  Picture p(64, 64);
  p.Fill(34, 32, 30);
  // The bars repeat every 16 columns, which divides the width of 64, so the pattern continues
  // across the left and right edges.
  for (int x = 0; x < 64; x += 16) FillRect(p, x, 0, x + 3, 64, Rgb{22, 22, 22});
  Grain(p, 0, 0, 64, 64, 8, 5);
  return p;
}

Picture HeadlampPicture() {
  Picture p(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // 31.5 is the midpoint of 0..63, which keeps the lamp symmetrical. The corners lie beyond r
      // = 1 and keep the housing colour.
      const float dx = (float(x) - 31.5f) / 32.0f, dy = (float(y) - 31.5f) / 32.0f;
      const float r = std::sqrt(dx * dx + dy * dy);
      Rgb c{60, 60, 66};
      if (r < 0.92f) c = Mix(Rgb{255, 252, 235}, Rgb{175, 180, 190}, r / 0.92f);
      // Every third tenth of the radius is darkened: 0 to 0.1, 0.3 to 0.4, 0.6 to 0.7, and the
      // start of the next at 0.9.
      if (r < 0.92f && int(r * 10.0f) % 3 == 0) c = Scaled(c, 0.9f);  // the reflector's rings
      if (r > 0.92f && r < 1.0f) c = Rgb{200, 200, 205};             // the chrome rim
      Put(p, x, y, c);
    }
  return p;
}

Picture TyrePicture() {
  Picture p(128, 128);
  p.Fill(28, 28, 30);
  // Tread blocks around the tyre (u) and across it (v).
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      // Eight cross grooves fit the width exactly, so the tread joins up around the tyre; two
      // grooves of five rows each run along it.
      const bool groove = (x % 16) < 3 || (y > 40 && y < 46) || (y > 82 && y < 88);
      if (groove) Put(p, x, y, Rgb{12, 12, 13});
    }
  Grain(p, 0, 0, 128, 128, 6, 3);
  return p;
}

Picture RimPicture(Rgb metal) {
  Picture p(128, 128);
  const float pi = 3.14159265f;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const float dx = (float(x) - 63.5f) / 64.0f, dy = (float(y) - 63.5f) / 64.0f;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float a = std::atan2(dy, dx);
      Rgb c{24, 24, 26};  // the tyre wall
      if (r < 0.7f) {
        // cos(5a) peaks five times in a turn, which gives five spokes, and it has the same value
        // at -pi and pi, so no join shows.
        const float spoke = std::cos(a * 5.0f);
        c = Scaled(metal, 0.8f + 0.25f * dy);
        // The cut-outs stop short of the hub and the lip, leaving solid metal inside 0.22 and
        // outside 0.62.
        if (r > 0.22f && r < 0.62f && spoke < 0.35f) c = Rgb{20, 20, 22};  // between the spokes
        if (r > 0.64f) c = Scaled(metal, 1.15f);                            // the rim's lip
        if (r < 0.12f) c = Scaled(metal, 1.25f);                            // the cap
      }
      // Adding pi makes the angle run from 0 to 2 pi, so the truncation works evenly all round;
      // one step in four is lighter, giving 32 marks on the tyre wall.
      if (r > 0.75f && int((a + pi) * 20.0f) % 4 == 0) c = Rgb{34, 34, 36};
      Put(p, x, y, c);
    }
  return p;
}

Picture LightbarPicture() {
  Picture p(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool blue = (x / 8) % 2 == 0;
      Rgb c = blue ? Rgb{40, 70, 230} : Rgb{225, 40, 40};
      if (y < 12) c = Mix(c, Rgb{255, 255, 255}, 0.45f);
      if (y > 52) c = Rgb{40, 40, 45};
      // Tested last, so the dividers between the 8-pixel lenses run the full height, over both the
      // bright top and the dark base.
      if (x % 8 == 0) c = Rgb{25, 25, 30};
      Put(p, x, y, c);
    }
  return p;
}

// The shape decides which pixels are lens and how near each is to the lens's middle; lit or unlit
// changes only the colours and the strength of the glow.
Picture BrakePicture(int shape, bool on) {
  Picture p(64, 64);
  const Rgb lens = on ? Rgb{255, 40, 30} : Rgb{110, 14, 12};
  const Rgb glow = on ? Rgb{255, 190, 170} : Rgb{150, 40, 36};
  p.Fill(30, 28, 28);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const float dx = (float(x) - 31.5f) / 32.0f, dy = (float(y) - 31.5f) / 32.0f;
      bool inside = false;
      float centre = 0;
      switch (shape) {
        case 0:
          inside = std::fabs(dx) < 0.9f && std::fabs(dy) < 0.8f;
          centre = 1.0f - std::max(std::fabs(dx), std::fabs(dy));
          break;
        case 1: {
          // Taking |dx| folds the right half onto the left, so one circle test draws two lamps,
          // centred at -0.48 and 0.48.
          const float ex = std::fabs(dx) - 0.48f;
          const float r = std::sqrt(ex * ex + dy * dy);
          inside = r < 0.44f;
          centre = 1.0f - r / 0.44f;
          break;
        }
        // Any shape other than 0 and 1 ends up here as the strip.
        default:
          inside = std::fabs(dy) < 0.45f && std::fabs(dx) < 0.95f;
          centre = 1.0f - std::fabs(dy) / 0.45f;
          break;
      }
      // Pixels outside the lens keep the housing colour from the Fill above.
      if (!inside) continue;
      Rgb c = Mix(lens, glow, centre * (on ? 0.8f : 0.3f));
      if (shape == 0 && y % 6 == 0) c = Scaled(c, 0.8f);
      // Replaces the lens colour and its ribs from column 50 to the block's right edge.
      if (shape == 0 && dx > 0.55f) c = on ? Rgb{255, 150, 40} : Rgb{150, 80, 20};  // the indicator
      Put(p, x, y, c);
    }
  return p;
}

// Dim, so that it shines without washing the colours out.
Picture ChromePicture() {
  Picture p(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const float t = float(y) / 255.0f;
      Rgb c;
      if (t < 0.5f)
        c = Mix(Rgb{12, 16, 26}, Rgb{44, 50, 60}, t * 2.0f);  // sky
      else
        c = Mix(Rgb{16, 14, 12}, Rgb{0, 0, 0}, (t - 0.5f) * 2.0f);  // ground
      if (std::fabs(t - 0.5f) < 0.02f) c = Rgb{70, 70, 74};  // the horizon
      // Distance from the middle of a slanted band that repeats every 64 pixels. Under 3 gives
      // streaks about five pixels wide, and four periods fill the width, so they meet at the
      // sides.
      const float streak = std::fabs(std::fmod(float(x) + float(y) * 0.5f, 64.0f) - 32.0f);
      // Limited to the sky half, and applied after the horizon so that the streaks also cross its
      // upper rows.
      if (t < 0.5f && streak < 3.0f) c = Mix(c, Rgb{80, 84, 92}, 0.5f);
      Put(p, x, y, c);
    }
  return p;
}

// The brightness goes from 1.08 to 0.92, which averages 1, so the picture as a whole keeps the
// given colour.
Picture PlainPicture(Rgb c, uint32_t seed) {
  Picture p(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) Put(p, x, y, Scaled(c, 1.08f - 0.16f * float(y) / 63.0f));
  Grain(p, 0, 0, 64, 64, 4, seed);
  return p;
}

}  // namespace vehiclepictures
