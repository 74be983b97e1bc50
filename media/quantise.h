// The two palette reductions behind Image::Convert: NeuQuant learns a
// palette of the picture's own (Indexed8); the fixed-palette mapping puts
// the picture, every mip level of it, onto the program's fixed palette
// (FixedPalette8) with optional error diffusion and an alpha threshold.
#pragma once
#include <cstdint>

class Image;

void QuantizeNeuQuant(Image* image);
void MapToFixedPalette(Image* image, const uint8_t* palette, int dither);
// One level: width x height Argb32 pixels to indices; window is the number
// of sorted palette positions looked at on each side of the search position.
void MapLevelToPalette(int width, int height, const uint8_t* argb, uint8_t* out, const uint8_t* palette, int window,
                       int dither);

// The alpha threshold's own generator: 0..32767, state starting at 1.
int NextAlphaRandom();
extern uint32_t gAlphaRandomSeed;

// NeuQuant over bytes blue, green, red per pixel (count bytes in all).
void NeuQuantInit(const uint8_t* bytes, int count, int sampleFactor);
void NeuQuantLearn();
void NeuQuantUnbias();
void NeuQuantWritePalette(uint8_t* palette);  // 256 entries R, G, B
void NeuQuantBuildIndex();
int NeuQuantLookup(int blue, int green, int red);

// The key of a colour for the fixed-palette search: the bits of green, red
// and blue interleaved (green highest).
uint32_t MortonColourKey(int red, int green, int blue);
