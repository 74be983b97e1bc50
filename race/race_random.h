// The race's own pair of random generators. A seeded track reproduces only
// what these two draw: the road's sections, bends and slopes. Both are
// seeded from the clock at the start of a race and again from the track
// file's seed just before the road is built.
#pragma once
#include <cstdint>

extern float gRaceRandomFloatState;
extern int32_t gRaceRandomSeed;

void SetRaceRandomFloatState(float state);
// x = fmod(state, 100) x 1.7313768; the state keeps x as a single float and
// the result is fmod(x, 1) of the unrounded x: a chaotic value in [0, 1)
// for a non-negative state.
float NextRaceRandomFloat();
// seed = seed x 214013 + 2531011 (32-bit wrap); bits 16..30 of the new seed.
int NextRaceRandom();

// Both generators from the clock: the float state from the elapsed
// milliseconds (2.52 when that comes out of range), the integer seed from
// the low 16 bits of the cycle counter.
void SeedRaceRandomFromTime();
// Both generators from a track file's seed R: R >= 0 gives the float state
// R and the seed trunc(R x 1111.1) & 0xFFFF; a negative R seeds from the clock.
void SeedRaceRandomFromTrack(float seed);
