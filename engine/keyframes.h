// Keyframe tracks: Kochanek-Bartels (tension, continuity, bias) splines with
// ease, over positions, scalars and rotations held as quaternions.
#pragma once
#include "engine/math3d.h"

struct Quat {
  float x, y, z, w;
};
static_assert(sizeof(Quat) == 16, "Quat layout");

// Hamilton products, a x b with a on the left.
Quat QuatSet(float x, float y, float z, float w);
void QuatCopy(Quat* to, const Quat& from);
Quat QuatMultiply(const Quat& a, const Quat& b);
Quat QuatInverse(const Quat& q);
Quat QuatExp(const Quat& q);
float QuatLength(const Quat& q);  // 1 for the zero quaternion
float QuatCosine(const Quat& a, const Quat& b);
// log(q^-1 x r): the turn from q to r, as a vector part (w 0).
Quat QuatLogDifference(const Quat& q, const Quat& r);
Quat QuatSlerp(const Quat& q1, const Quat& q2, float t);
Quat QuatSquad(const Quat& q1, const Quat& a, const Quat& b, const Quat& q2, float t);
Quat QuatFromAxisAngle(const Vec3& axis, float angle);
// Turns row vectors by q.
Matrix4 QuatToMatrix(const Quat& q);

float EaseParameter(float easeFrom, float easeTo, float t);

class KeyTrack;

// The header every key starts with.
class Key {
 public:
  Key() = default;
  virtual ~Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  // Sets this (prototype) key's value for the segment start -> end at t.
  virtual void Interpolate(Key* before, Key* start, Key* end, float t) = 0;

  KeyTrack* track = nullptr;
  Key* next = nullptr;
  Key* prev = nullptr;
  int frame = 0;
  float tension = 0, continuity = 0, bias = 0;
  float easeTo = 0, easeFrom = 0;
};

class PositionKey : public Key {
 public:
  void Interpolate(Key* before, Key* start, Key* end, float t) override;
  Vec3 value{0, 0, 0};
  Vec3 tangentA{0, 0, 0};  // arriving
  Vec3 tangentB{0, 0, 0};  // leaving
};

class ScalarKey : public Key {
 public:
  void Interpolate(Key* before, Key* start, Key* end, float t) override;
  float value = 0;
  float tangentA = 0;
  float tangentB = 0;
};

class RotationKey : public Key {
 public:
  void Interpolate(Key* before, Key* start, Key* end, float t) override;
  Quat value{0, 0, 0, 1};
  Quat tangentA{0, 0, 0, 1};  // on the prototype: the segment's two squad controls
  Quat tangentB{0, 0, 0, 1};
};

// Keys in frame order and a prototype of the track's kind that receives each
// evaluated value. The track owns its keys and its prototype.
class KeyTrack {
 public:
  explicit KeyTrack(Key* prototype);
  ~KeyTrack();
  KeyTrack(const KeyTrack&) = delete;
  KeyTrack& operator=(const KeyTrack&) = delete;

  // 0 for a null key, a negative frame or a key already in a track;
  // otherwise inserted after the keys of the same or a lower frame, 1.
  int InsertKey(Key* key, int frame);
  // 0 without prototype or keys; otherwise the prototype holds the value, 1.
  int Evaluate(float time);
  int KeyCount() const;

  Key* first = nullptr;
  Key* last = nullptr;
  Key* prototype = nullptr;
  int loop = 0;
};

// Reads the 32-bit word after a key's frame and, for each set bit, one
// float; bits 16 to 20 give tension, continuity, bias, easeTo and easeFrom.
// read(dst, n) returns false when the bytes are not there; so does this.
template <typename Read>
bool ReadKeyHeader(Key* key, Read read) {
  unsigned char word[4];
  if (!read(word, 4)) return false;
  const unsigned bits = unsigned(word[0]) | unsigned(word[1]) << 8 | unsigned(word[2]) << 16 | unsigned(word[3]) << 24;
  key->tension = key->continuity = key->bias = key->easeTo = key->easeFrom = 0;
  for (int bit = 0; bit < 32; ++bit) {
    if (!(bits & (1u << bit))) continue;
    unsigned char f[4];
    if (!read(f, 4)) return false;
    const unsigned u = unsigned(f[0]) | unsigned(f[1]) << 8 | unsigned(f[2]) << 16 | unsigned(f[3]) << 24;
    float v;
    __builtin_memcpy(&v, &u, 4);
    switch (bit) {
      case 16: key->tension = v; break;
      case 17: key->continuity = v; break;
      case 18: key->bias = v; break;
      case 19: key->easeTo = v; break;
      case 20: key->easeFrom = v; break;
      default: break;
    }
  }
  return true;
}
