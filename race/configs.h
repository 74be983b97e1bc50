// The text configuration files: car tuning per vehicle type, the track of
// each city and the computer drivers' speed factors along it.
//
// Line format, shared with the sound list: lines end with CR LF, CR or LF;
// only a line that begins with "-" and is longer than 3 characters counts,
// every other line is a comment; a line holds at most 239 characters (the
// rest of a longer line is dropped). The letters after the dash select the
// field, the value follows at a fixed column.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math3d.h"
#include "race/config_paths.h"

inline constexpr int kConfigLineMax = 239;
inline constexpr int kTrackTableSize = 256;
inline constexpr int kRoadSectionCount = 60;  // sections a track file may name
inline constexpr int kTrackBlockCount = 140;  // blocks of a generated track

// The decimal conversion of the readers: leading white space skipped,
// reading stops at the first character that cannot continue the number,
// no number gives 0. Only decimal forms are read (no hex, no "inf"); a value
// beyond float range saturates.
float ParseFloat(const char* text);
// Skips n tokens (separated by runs of spaces or of the byte 8) and reads
// the number that follows; 0 when the text ends first.
float NthTokenFloat(const char* text, int n);
// Truncates toward zero, saturating at the int range (0 for NaN).
int TruncToInt(float value);

// Calls line(text, length) for every counting line of a file's bytes; the
// text is NUL-terminated and at least 8 more zero bytes follow it.
void ForEachConfigLine(const std::vector<uint8_t>& bytes, const std::function<void(const char*, int)>& line);

// Handling constants of one vehicle type. Every scalar and curve has one
// value per surface set: index 0 road (file set "1"), index 1 off-road ("2").
class CarTuning {
 public:
  // Sets the defaults and reads the file (a null path reads nothing).
  explicit CarTuning(const char* path);

  // Point 0..3 of a curve of set 0..1; (0, 0) out of range.
  Vec2 LongitudinalSlidePoint(int set, int point) const;  // P
  Vec2 LateralSlidePoint(int set, int point) const;       // S
  Vec2 SteeringPoint(int set, int point) const;           // C
  Vec2 AccelerationPoint(int set, int point) const;       // D

  // Applies one counting line (used by the constructor).
  void ApplyLine(const char* line, int length);

  char path[128];
  float A[2], B[2], E[2], F[2], G[2], H[2], I[2], J[2], K[2], L[2], O[2];
  Vec2 P[2][4], S[2][4], C[2][4], D[2][4];
  float T[2], Q[2], R[2];
  int32_t notLoaded;
};

// The race's twelve tunings by vehicle type; out-of-range types are ignored
// (and read as null).
void SetCarTuningSlot(int type, CarTuning* tuning);
CarTuning* GetCarTuningSlot(int type);

struct TrackBlockSetting {
  int32_t section;  // -1 free, else the road section forced at the block
  float curve;
  float slope;
};
struct TrackTableEntry {
  float value;
  int32_t number;
};

// The track of one city.
class TrackConfig {
 public:
  explicit TrackConfig(const char* path);

  // The start block (S) and the border block (E + 1, at most 139), both
  // brought into the track's 140 blocks.
  int StartBlock() const;
  int BorderBlock() const;

  void SetDefaults();
  void ApplyLine(const char* line, int length);

  char path[128];
  float seed;    // R; default from the tick count
  float length;  // L, 140
  float valueE;  // E, 136: the border block less one
  float valueS;  // S, 4: the start block
  float valueM;  // M, 2: kept only
  TrackBlockSetting blocks[kTrackTableSize];
  TrackTableEntry tableT[kTrackTableSize];
  int32_t notLoaded;
};

// The computer drivers' speed factor on each block of one city's track.
class TrackAiConfig {
 public:
  explicit TrackAiConfig(const char* path);

  // 1.0 for a block out of range.
  float SpeedFactorAt(int block) const;
  void ApplyLine(const char* line, int length);

  char path[128];
  float speedFactor[kTrackTableSize];
  int32_t notLoaded;
};
