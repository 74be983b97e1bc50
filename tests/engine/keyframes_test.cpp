#include "engine/keyframes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {
constexpr float kPi = 3.14159265f;

KeyTrack* PositionTrack(const std::vector<std::pair<int, float>>& keys) {
  auto* track = new KeyTrack(new PositionKey);
  for (auto [frame, x] : keys) {
    auto* k = new PositionKey;
    k->value = Vec3(x, 0, 0);
    track->InsertKey(k, frame);
  }
  return track;
}

float XAt(KeyTrack* track, float time) {
  EXPECT_EQ(track->Evaluate(time), 1);
  return static_cast<PositionKey*>(track->prototype)->value.x;
}

// The angle about z of a unit quaternion (x, y 0).
float AngleAboutZ(const Quat& q) { return 2 * std::atan2(q.z, q.w); }

KeyTrack* ZRotationTrack(const std::vector<std::pair<int, float>>& keys) {
  auto* track = new KeyTrack(new RotationKey);
  for (auto [frame, angle] : keys) {
    auto* k = new RotationKey;
    k->value = QuatFromAxisAngle(Vec3(0, 0, 1), angle);
    track->InsertKey(k, frame);
  }
  return track;
}

float AngleAt(KeyTrack* track, float time) {
  EXPECT_EQ(track->Evaluate(time), 1);
  return AngleAboutZ(static_cast<RotationKey*>(track->prototype)->value);
}
}  // namespace

TEST(KeyTrack, InsertKeepsFrameOrderWithEqualFramesAfter) {
  KeyTrack track(new ScalarKey);
  ScalarKey* a = new ScalarKey;
  ScalarKey* b = new ScalarKey;
  ScalarKey* c = new ScalarKey;
  EXPECT_EQ(track.InsertKey(a, 10), 1);
  EXPECT_EQ(track.InsertKey(b, 0), 1);
  EXPECT_EQ(track.InsertKey(c, 10), 1);
  EXPECT_EQ(track.first, b);
  EXPECT_EQ(b->next, a);
  EXPECT_EQ(a->next, c);
  EXPECT_EQ(track.last, c);
  EXPECT_EQ(c->track, &track);
  EXPECT_EQ(track.InsertKey(nullptr, 3), 0);
  ScalarKey negative;
  EXPECT_EQ(track.InsertKey(&negative, -1), 0);
  EXPECT_EQ(track.InsertKey(a, 20), 0);  // in the track already
  EXPECT_EQ(track.KeyCount(), 3);
}

TEST(KeyTrack, EvaluateOutsideAndAtTheKeys) {
  KeyTrack empty(new PositionKey);
  EXPECT_EQ(empty.Evaluate(0), 0);
  KeyTrack noPrototype(nullptr);
  EXPECT_EQ(noPrototype.Evaluate(0), 0);

  std::unique_ptr<KeyTrack> two(PositionTrack({{0, 3}, {10, 7}}));
  EXPECT_FLOAT_EQ(XAt(two.get(), 0), 3);
  EXPECT_FLOAT_EQ(XAt(two.get(), 10), 7);
  EXPECT_FLOAT_EQ(XAt(two.get(), 25), 7);
  std::unique_ptr<KeyTrack> late(PositionTrack({{5, 1}, {10, 2}}));
  EXPECT_FLOAT_EQ(XAt(late.get(), 0), 1);
  std::unique_ptr<KeyTrack> one(PositionTrack({{4, 9}}));
  EXPECT_FLOAT_EQ(XAt(one.get(), 0), 9);
  EXPECT_FLOAT_EQ(XAt(one.get(), 100), 9);
}

TEST(KeyTrack, SplineBetweenKeys) {
  // Evenly spaced keys on a line stay on the line.
  std::unique_ptr<KeyTrack> line(PositionTrack({{0, 0}, {10, 10}, {20, 20}}));
  struct {
    float time, x;
  } onLine[] = {{5, 5}, {2.5f, 2.5f}, {12.5f, 12.5f}, {17, 17}};
  for (auto c : onLine) EXPECT_NEAR(XAt(line.get(), c.time), c.x, 1e-4) << c.time;

  // Full tension: flat tangents, the Hermite ease 3s^2 - 2s^3 of the segment.
  std::unique_ptr<KeyTrack> tense(PositionTrack({{0, 0}, {10, 10}, {20, 20}}));
  for (Key* k = tense->first; k; k = k->next) k->tension = 1;
  struct {
    float time, x;
  } flat[] = {{2.5f, 1.5625f}, {5, 5}, {7.5f, 8.4375f}, {15, 15}};
  for (auto c : flat) EXPECT_NEAR(XAt(tense.get(), c.time), c.x, 1e-4) << c.time;

  // Uneven spacing: the middle key's tangents are scaled by its neighbours'
  // spacing; the curve still passes through every key.
  std::unique_ptr<KeyTrack> uneven(PositionTrack({{0, 0}, {10, 10}, {40, 0}}));
  EXPECT_NEAR(XAt(uneven.get(), 10), 10, 1e-5);
  EXPECT_NEAR(XAt(uneven.get(), 40), 0, 1e-5);
  // At time 5: start tangent B = b * g_out / 2 with b = 2 (no key before):
  // 10; end tangent A = a * (g_out + g_in) / 2 with a = 2 * 10 / 40 = 0.5,
  // g_in = 10, g_out = -10: 0. x = 5 + 10 / 8 = 6.25.
  EXPECT_NEAR(XAt(uneven.get(), 5), 6.25f, 1e-4);
}

TEST(KeyTrack, ScalarKeysInterpolateLikePositions) {
  KeyTrack track(new ScalarKey);
  for (int i = 0; i < 3; ++i) {
    auto* k = new ScalarKey;
    k->value = float(i) * 4;
    track.InsertKey(k, i * 10);
  }
  ASSERT_EQ(track.Evaluate(15), 1);
  EXPECT_NEAR(static_cast<ScalarKey*>(track.prototype)->value, 6, 1e-4);
}

TEST(KeyTrack, EaseSlowsTheStartOfASegment) {
  std::unique_ptr<KeyTrack> track(PositionTrack({{0, 0}, {10, 10}}));
  track->first->easeFrom = 0.5f;
  // s = EaseParameter(0.5, 0, 0.25) = 0.25^2 * (1 / 1.5) / 0.5 = 0.0833;
  // the two-key line stays linear in s.
  EXPECT_NEAR(XAt(track.get(), 2.5f), 10 * EaseParameter(0.5f, 0, 0.25f), 1e-4);
  EXPECT_LT(XAt(track.get(), 2.5f), 2.5f);
}

TEST(EaseParameter, Cases) {
  struct {
    float a, b, t, expected;
  } cases[] = {
      {0.5f, 0.5f, 0.25f, 0.125f}, {0, 0, 0.3f, 0.3f},  {0.5f, 0.5f, 0.75f, 0.875f}, {0.5f, 0.5f, 0.5f, 0.5f},
      {0.25f, 0, 0.5f, 0.428571f}, {1, 1, 0.25f, 0.125f}, {0, 0.5f, 1, 1},
  };
  for (auto c : cases) EXPECT_NEAR(EaseParameter(c.a, c.b, c.t), c.expected, 1e-5) << c.a << " " << c.b << " " << c.t;
}

TEST(Quaternion, BasicOperations) {
  const Quat q = QuatFromAxisAngle(Vec3(0, 0, 1), kPi / 2);
  EXPECT_NEAR(q.z, std::sin(kPi / 4), 1e-6);
  EXPECT_NEAR(q.w, std::cos(kPi / 4), 1e-6);
  const Quat qq = QuatMultiply(q, q);
  EXPECT_NEAR(AngleAboutZ(qq), kPi, 1e-5);
  const Quat id = QuatMultiply(q, QuatInverse(q));
  EXPECT_NEAR(id.w, 1, 1e-6);
  EXPECT_NEAR(id.z, 0, 1e-6);
  EXPECT_FLOAT_EQ(QuatLength(QuatSet(0, 0, 0, 0)), 1);
  EXPECT_FLOAT_EQ(QuatLength(QuatSet(0, 3, 4, 0)), 5);
  EXPECT_FLOAT_EQ(QuatCosine(QuatSet(0, 0, 0, 2), QuatSet(0, 0, 0, -3)), -1);
  const Quat e = QuatExp(QuatSet(0, 0, kPi / 4, 0));
  EXPECT_NEAR(e.z, std::sin(kPi / 4), 1e-6);
  EXPECT_NEAR(e.w, std::cos(kPi / 4), 1e-6);
  const Quat small = QuatExp(QuatSet(0, 0, 0, 0));
  EXPECT_FLOAT_EQ(small.w, 1);
  Quat copy;
  QuatCopy(&copy, q);
  EXPECT_EQ(std::memcmp(&copy, &q, sizeof q), 0);
  const Quat inv = QuatInverse(QuatSet(0, 0, 0, 0));
  EXPECT_FLOAT_EQ(inv.w, 0);  // the zero quaternion is divided by 1
}

TEST(Quaternion, LogDifferenceIsHalfTheTurnBetween) {
  const Quat a = QuatFromAxisAngle(Vec3(0, 0, 1), 0.3f);
  const Quat b = QuatFromAxisAngle(Vec3(0, 0, 1), 1.1f);
  const Quat d = QuatLogDifference(a, b);
  EXPECT_NEAR(d.z, 0.4f, 1e-5);
  EXPECT_NEAR(d.x, 0, 1e-6);
  EXPECT_FLOAT_EQ(d.w, 0);
  const Quat zero = QuatLogDifference(a, a);
  EXPECT_FLOAT_EQ(zero.z, 0);
  // exp of the difference turns a into b.
  const Quat back = QuatMultiply(a, QuatExp(d));
  EXPECT_NEAR(back.z, b.z, 1e-5);
  EXPECT_NEAR(back.w, b.w, 1e-5);
}

TEST(Quaternion, SlerpAndSquad) {
  const Quat a = QuatFromAxisAngle(Vec3(0, 0, 1), 0);
  const Quat b = QuatFromAxisAngle(Vec3(0, 0, 1), kPi / 2);
  struct {
    float t, angle;
  } cases[] = {{0, 0}, {0.25f, kPi / 8}, {0.5f, kPi / 4}, {1, kPi / 2}};
  for (auto c : cases) EXPECT_NEAR(AngleAboutZ(QuatSlerp(a, b, c.t)), c.angle, 1e-5) << c.t;
  const Quat self = QuatSlerp(b, b, 0.3f);
  EXPECT_NEAR(self.z, b.z, 1e-6);
  EXPECT_NEAR(self.w, b.w, 1e-6);
  const Quat minusB = QuatSet(-b.x, -b.y, -b.z, -b.w);
  const Quat shortWay = QuatSlerp(b, minusB, 0.5f);
  EXPECT_NEAR(shortWay.z, b.z, 1e-6);
  EXPECT_NEAR(shortWay.w, b.w, 1e-6);
  // With its controls on the great arc, squad is the slerp.
  const Quat s = QuatSquad(a, a, b, b, 0.3f);
  EXPECT_NEAR(AngleAboutZ(s), 0.3f * kPi / 2, 1e-5);
}

TEST(Quaternion, ToMatrixMatchesTheEulerTurn) {
  for (float angle : {0.0f, 0.4f, 1.5707964f, -2.0f}) {
    const Matrix4 q = QuatToMatrix(QuatFromAxisAngle(Vec3(0, 0, 1), angle));
    const Matrix4 e = Matrix4::EulerRotation(0, 0, angle);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(q.m[r][c], e.m[r][c], 1e-6) << angle << " " << r << c;
  }
  const Matrix4 x = QuatToMatrix(QuatFromAxisAngle(Vec3(1, 0, 0), 0.7f));
  const Matrix4 ex = Matrix4::EulerRotation(0.7f, 0, 0);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(x.m[r][c], ex.m[r][c], 1e-6);
  const Matrix4 zero = QuatToMatrix(QuatSet(0, 0, 0, 0));
  EXPECT_FLOAT_EQ(zero.m[0][0], 1);
}

TEST(RotationTrack, EvenTurnsInterpolateAtAnEvenRate) {
  std::unique_ptr<KeyTrack> track(ZRotationTrack({{0, 0}, {10, kPi / 2}, {20, kPi}}));
  struct {
    float time, angle;
  } cases[] = {{0, 0}, {2.5f, kPi / 8}, {5, kPi / 4}, {10, kPi / 2}, {15, 3 * kPi / 4}, {20, kPi}, {30, kPi}};
  for (auto c : cases) EXPECT_NEAR(AngleAt(track.get(), c.time), c.angle, 1e-4) << c.time;
}

TEST(RotationTrack, UnevenTurnsPassThroughTheKeysSmoothly) {
  std::unique_ptr<KeyTrack> track(ZRotationTrack({{0, 0}, {10, 0.2f}, {20, 1.2f}}));
  EXPECT_NEAR(AngleAt(track.get(), 10), 0.2f, 1e-5);
  // The rate just before and just after the middle key agree.
  const float before = (AngleAt(track.get(), 10) - AngleAt(track.get(), 9.9f)) / 0.1f;
  const float after = (AngleAt(track.get(), 10.1f) - AngleAt(track.get(), 10)) / 0.1f;
  EXPECT_NEAR(before, after, 0.002f);
  // Matches the position spline of the same angles (rotations about one axis).
  std::unique_ptr<KeyTrack> line(PositionTrack({{0, 0}, {10, 0.2f}, {20, 1.2f}}));
  for (float t : {3.0f, 7.0f, 13.0f, 18.0f}) EXPECT_NEAR(AngleAt(track.get(), t), XAt(line.get(), t), 2e-3) << t;
}

TEST(RotationTrack, TensionContinuityBiasAndEaseFollowThePositionSpline) {
  // Turns about one axis: the rotation spline's angle is the position spline
  // of the same angles, whatever the keys' T, C, B and eases.
  struct {
    float tension, continuity, bias, easeTo, easeFrom;
  } cases[] = {{1, 0, 0, 0, 0},      {-0.5f, 0, 0, 0, 0}, {0, 0.5f, 0, 0, 0}, {0, -0.5f, 0, 0, 0},
               {0, 0, 0.7f, 0, 0},   {0.3f, 0.2f, -0.4f, 0, 0},              {0, 0, 0, 0.4f, 0.3f}};
  // Quarter turns and more between keys; the third key is stored as -q
  // (the same turn) in half of the runs.
  const int frames[] = {0, 10, 25, 30};
  const float angles[] = {0, kPi / 2, 3.0f, 3.3f};
  for (const auto& c : cases)
  for (bool negated : {false, true}) {
    KeyTrack rotation(new RotationKey), position(new PositionKey);
    for (int i = 0; i < 4; ++i) {
      auto* r = new RotationKey;
      auto* p = new PositionKey;
      r->value = QuatFromAxisAngle(Vec3(0, 0, 1), angles[i]);
      if (negated && i == 2) r->value = QuatSet(-r->value.x, -r->value.y, -r->value.z, -r->value.w);
      p->value = Vec3(angles[i], 0, 0);
      for (Key* k : {static_cast<Key*>(r), static_cast<Key*>(p)}) {
        k->tension = c.tension;
        k->continuity = c.continuity;
        k->bias = c.bias;
        k->easeTo = c.easeTo;
        k->easeFrom = c.easeFrom;
      }
      rotation.InsertKey(r, frames[i]);
      position.InsertKey(p, frames[i]);
    }
    for (float t : {2.5f, 7.0f, 10.0f, 14.0f, 22.5f, 27.0f}) {
      // The same turn: angles equal up to whole turns.
      const float d = std::remainder(AngleAt(&rotation, t) - XAt(&position, t), 2 * kPi);
      EXPECT_NEAR(d, 0, 1e-4) << c.tension << " " << c.continuity << " " << c.bias << " at " << t
                              << (negated ? " (-q)" : "");
    }
  }
  // Full tension flattens the curve at the keys: a quarter into the even
  // segment 0..pi/2 the angle is (3s^2 - 2s^3) of the way, 0.15625.
  std::unique_ptr<KeyTrack> tense(ZRotationTrack({{0, 0}, {10, kPi / 2}, {20, kPi}}));
  for (Key* k = tense->first; k; k = k->next) k->tension = 1;
  EXPECT_NEAR(AngleAt(tense.get(), 2.5f), 0.15625f * kPi / 2, 1e-4);
}

TEST(ReadKeyHeader, ReadsOneFloatPerSetBit) {
  std::vector<uint8_t> bytes = {0x00, 0x00, 0x03, 0x00};  // 0x00030000
  auto push = [&bytes](float f) {
    uint8_t b[4];
    std::memcpy(b, &f, 4);
    bytes.insert(bytes.end(), b, b + 4);
  };
  push(0.25f);
  push(-0.5f);
  push(99);  // not the header's
  size_t pos = 0;
  auto read = [&](void* dst, size_t n) {
    if (pos + n > bytes.size()) return false;
    std::memcpy(dst, bytes.data() + pos, n);
    pos += n;
    return true;
  };
  PositionKey key;
  ASSERT_TRUE(ReadKeyHeader(&key, read));
  EXPECT_EQ(pos, 12u);
  EXPECT_FLOAT_EQ(key.tension, 0.25f);
  EXPECT_FLOAT_EQ(key.continuity, -0.5f);
  EXPECT_FLOAT_EQ(key.bias, 0);

  // Bits outside 16..20 are read and dropped; all five in order.
  bytes = {0x01, 0x00, 0x1F, 0x00};
  for (float f : {7.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f}) push(f);
  pos = 0;
  ASSERT_TRUE(ReadKeyHeader(&key, read));
  EXPECT_FLOAT_EQ(key.tension, 1);
  EXPECT_FLOAT_EQ(key.continuity, 2);
  EXPECT_FLOAT_EQ(key.bias, 3);
  EXPECT_FLOAT_EQ(key.easeTo, 4);
  EXPECT_FLOAT_EQ(key.easeFrom, 5);

  bytes = {0x00, 0x00, 0x01};  // cut short
  pos = 0;
  EXPECT_FALSE(ReadKeyHeader(&key, read));
}
