// The two tables of the colour resize, built at program start: corner
// weights by vertical and horizontal sixteenth, and the products k x v / 256.
#pragma once
#include <cstdint>

extern int gResizeWeights[4][16][16];  // [corner][a][i], corners TL, TR, BL, BR
extern uint8_t gMultiplyTable[256][256];

// One output pixel of the colour resize: the four Argb32 source pixels
// (top-left, top-right, bottom-left, bottom-right) blended with the weights
// of vertical sixteenth a and horizontal sixteenth i.
void BlendArgb32(const uint8_t* p00, const uint8_t* p01, const uint8_t* p10, const uint8_t* p11, int a, int i,
                 uint8_t* out);
