// The pictures of the demo vehicles: paints with their panels, liveries and
// number plates, glass, undersides, lamps, tyres and rims, the police light
// bar, brake lights lit and unlit, and the race's chrome reflection. Each is
// drawn procedurally at a power-of-two size the game takes as it is.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkdata/image_writers.h"

namespace vehiclepictures {

struct Rgb {
  int r, g, b;
};

enum class Livery { kPlain, kPolice, kStripe, kFreight, kVan };

// What a paint picture carries besides its colour: where the doors are (as
// fractions of the length from the rear) and the livery.
struct PaintStyle {
  std::vector<float> seams;    // door seams along the side
  std::vector<float> handles;  // door handles
  Livery livery = Livery::kPlain;
  std::string plate = "KR51 RUN";
};

// The paint picture of a body, 256 x 256: rows 0..127 the sides (the rear
// at the left, the belt line at the top), rows 128..191 the bonnet, roof
// and boot, rows 192..255 the tail panel (left half) and the nose (right half).
Picture PaintPicture(const PaintStyle& style, Rgb paint, uint32_t seed);
Picture GlassPicture(Rgb tint);
Picture UnderPicture();
Picture HeadlampPicture();
Picture TyrePicture();
Picture RimPicture(Rgb metal);
Picture LightbarPicture();
// A brake-light cluster, lit or not. Shape 0: a block with ribs and an amber
// end, 1: two round lamps, 2: a long strip.
Picture BrakePicture(int shape, bool on);
// Added to the paint: a dim sky over a dark ground.
Picture ChromePicture();
// One colour, lighter at the top, with a grain.
Picture PlainPicture(Rgb c, uint32_t seed);

}  // namespace vehiclepictures
