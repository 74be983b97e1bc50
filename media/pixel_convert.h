// The pixel-format conversion rules: every format expands to Argb32, and
// Argb32 reduces to every format except the two palette formats.
#pragma once
#include <cstddef>
#include <cstdint>

// Expands count pixels of the source format to Argb32 (bytes B, G, R, A).
// The palette formats read the 768-byte palette (a null palette reads the
// index as a gray level). Returns false for a format it does not know.
bool ExpandToArgb32(const uint8_t* src, int format, const uint8_t* palette, size_t count, uint8_t* dst);

// Reduces count Argb32 pixels to the target format (not Indexed8 or
// FixedPalette8). With dither set, Argb4444 uses the dithered rule, whose
// error terms restart after the first pixel of every row of the given width.
// Returns false for a target it does not make.
bool ReduceFromArgb32(const uint8_t* src, size_t count, int width, int target, bool dither, uint8_t* dst);

// One Argb32 pixel (the word 0xAARRGGBB) in the target format; the
// undithered rules, for the tables of the tests and for single pixels.
uint32_t ReducePixel(uint32_t argb, int target);
uint32_t ExpandPixel(uint32_t value, int format, const uint8_t* palette);
