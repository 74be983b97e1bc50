/*
 * Evaluates tracks of position, scalar and rotation keys as smooth curves, shaped at each key by
 * tension, continuity and bias and timed by its ease values. KeyTrack::Evaluate picks the segment
 * for a time and calls Interpolate on the track's prototype key, whose value then holds the
 * result. Tangents are worked out again on each interpolation, so edited keys take effect at the
 * next Evaluate.
 */
#include "engine/keyframes.h"

#include <cmath>

// ---- Quaternions ----

Quat QuatSet(float x, float y, float z, float w) { return Quat{x, y, z, w}; }

void QuatCopy(Quat* to, const Quat& from) { *to = from; }

// The order matters: as rotations, the product turns by b first and then by a.
Quat QuatMultiply(const Quat& a, const Quat& b) {
  return Quat{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
              a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// The conjugate over the squared length, so q need not be a unit quaternion. A zero quaternion
// gives zero instead of a division by zero.
Quat QuatInverse(const Quat& q) {
  float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  if (n == 0) n = 1;
  return Quat{-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

// Takes q as a pure quaternion and ignores its w. It undoes the log: (0, 0, 0.7854, 0) becomes (0,
// 0, 0.7071, 0.7071), a quarter turn about z. Near zero sin(theta) / theta is taken as its limit,
// 1.
Quat QuatExp(const Quat& q) {
  const float theta = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  const float k = theta > 0.0001f ? std::sin(theta) / theta : 1.0f;
  return Quat{k * q.x, k * q.y, k * q.z, std::cos(theta)};
}

// Returns 1 for a zero quaternion so that callers can divide by it.
float QuatLength(const Quat& q) {
  const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return n == 0 ? 1.0f : n;
}

float QuatCosine(const Quat& a, const Quat& b) {
  return (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) / (QuatLength(a) * QuatLength(b));
}

Quat QuatLogDifference(const Quat& q, const Quat& r) {
  // The angle comes from the difference's own scalar part (for unit
  // quaternions q^-1 r = (sin(a/2) axis, cos(a/2)), log = a/2 axis).
  const Quat d = QuatMultiply(QuatInverse(q), r);
  const float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (s == 0) return Quat{0, 0, 0, 0};
  // Only the ratio of s to d.w counts, so their common length drops out. A quarter turn about z
  // has both at 0.7071 and gives 0.7854 on z.
  const float k = std::atan2(s, d.w) / s;
  return Quat{k * d.x, k * d.y, k * d.z, 0};
}

// q and -q are the same rotation, so a negative cosine flips q2 and the turn goes the short way.
// From (0, 0, 0, 1) to (0, 0, 0, -1) the result therefore stays at q1. When the two nearly
// coincide the sine is too small to divide by, and the weights become linear.
Quat QuatSlerp(const Quat& q1, const Quat& q2, float t) {
  float c = QuatCosine(q1, q2);
  float sign = 1;
  if (c < 0) {
    sign = -1;
    c = -c;
  }
  float k1, k2;
  if (1 - c >= 1.1920929e-7f) {
    const float theta = std::acos(c > 1 ? 1 : c);
    const float s = std::sin(theta);
    k2 = std::sin(t * theta) / s;
    k1 = std::sin(theta - t * theta) / s;
  } else {
    k1 = 1 - t;
    k2 = t;
  }
  k2 *= sign;
  return Quat{k1 * q1.x + k2 * q2.x, k1 * q1.y + k2 * q2.y, k1 * q1.z + k2 * q2.z, k1 * q1.w + k2 * q2.w};
}

// The blend weight is 0 at both ends, so the curve meets q1 and q2 exactly, and reaches 0.5 in the
// middle, where the controls a and b pull hardest.
Quat QuatSquad(const Quat& q1, const Quat& a, const Quat& b, const Quat& q2, float t) {
  return QuatSlerp(QuatSlerp(q1, q2, t), QuatSlerp(a, b, t), 2 * t * (1 - t));
}

// The axis must have unit length for the result to be a unit quaternion.
Quat QuatFromAxisAngle(const Vec3& axis, float angle) {
  const float s = std::sin(angle / 2);
  return Quat{s * axis.x, s * axis.y, s * axis.z, std::cos(angle / 2)};
}

// Laid out for row vectors: a quarter turn about z has m[0][1] = 1 and carries x onto y. The
// factor 2 / n allows for any length, and a zero quaternion gives the identity.
Matrix4 QuatToMatrix(const Quat& q) {
  const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  const float s = n == 0 ? 1.0f : 2.0f / n;
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  Matrix4 m = Matrix4::Identity();
  m.m[0][0] = 1 - s * (y * y + z * z);
  m.m[0][1] = s * (x * y + w * z);
  m.m[0][2] = s * (x * z - w * y);
  m.m[1][0] = s * (x * y - w * z);
  m.m[1][1] = 1 - s * (x * x + z * z);
  m.m[1][2] = s * (y * z + w * x);
  m.m[2][0] = s * (x * z + w * y);
  m.m[2][1] = s * (y * z - w * x);
  m.m[2][2] = 1 - s * (x * x + y * y);
  return m;
}

// Speeds up over the first a of the segment, runs evenly, and slows down over the last b. k scales
// the whole to end at 1. With a = b = 0.5, k is 1, t = 0.25 gives 0.125 and t = 0.5 gives 0.5.
// Shares that add up to more than 1 are scaled down so that they do not overlap.
float EaseParameter(float a, float b, float t) {
  const float sum = a + b;
  if (sum == 0) return t;
  if (sum > 1) {
    a /= sum;
    b /= sum;
  }
  const float k = 1.0f / (2 - a - b);
  if (t < a) return a > 0 ? t * t * k / a : 0.0f;
  if (t < 1 - b) return k * (2 * t - a);
  // Without a slowing part the last formula would divide by zero.
  if (b <= 0) return 1.0f;
  const float u = 1 - t;
  return 1 - u * u * k / b;
}

// ---- Tangents ----

namespace {
struct Weights {
  float a, b;  // arriving and leaving scale for the key's frame spacing
};

// Evens out the speed through a key with unequal gaps. Frames 0, 10, 40 at continuity 0 give 20 /
// 40 = 0.5 arriving and 60 / 40 = 1.5 leaving; equal gaps give 1 and 1. A continuity of 1 or -1
// switches the correction off.
Weights FrameWeights(const Key* kp, const Key* k, const Key* kn) {
  const float c = std::fabs(k->continuity);
  const float span = float(kn->frame - kp->frame);
  if (span == 0) return Weights{c, c};
  return Weights{c + (1 - c) * 2 * float(k->frame - kp->frame) / span,
                 c + (1 - c) * 2 * float(kn->frame - k->frame) / span};
}

// Coefficients of g_out and g_in in the arriving (A) and leaving (B) tangents.
struct TangentTerms {
  float aOut, aIn, bOut, bIn;
};

// With all three settings 0 and equal gaps, every term is 0.5 and the tangent is the mean of the
// two differences. Tension 1 makes both tangents zero, bias 1 leaves only the incoming difference,
// and a continuity other than 0 makes arriving and leaving differ, which puts a corner in the
// path.
TangentTerms Terms(const Key* kp, const Key* k, const Key* kn) {
  const float T = k->tension, C = k->continuity, B = k->bias;
  const Weights w = FrameWeights(kp, k, kn);
  return TangentTerms{w.a * (1 - T) * (1 - B) * (1 + C) / 2, w.a * (1 - T) * (1 + B) * (1 - C) / 2,
                      w.b * (1 - T) * (1 - B) * (1 - C) / 2, w.b * (1 - T) * (1 + B) * (1 + C) / 2};
}

struct Hermite {
  float h1, h2, h3, h4;
};

// h1 and h2 weigh the end values, h3 the start's leaving tangent and h4 the end's arriving one. At
// s = 0 only h1 is 1, at s = 1 only h2, so the curve passes through its keys.
Hermite HermiteAt(float s) {
  const float s2 = s * s, s3 = s2 * s;
  return Hermite{2 * s3 - 3 * s2 + 1, -2 * s3 + 3 * s2, s3 - 2 * s2 + s, s3 - s2};
}

// The last key stands in as its own successor, as the first key does for its predecessor in
// Evaluate.
Key* After(Key* end) { return end->next ? end->next : end; }
}  // namespace

// Leaves the result in this key and the tangents in the track's keys. The casts are unchecked, so
// every key of the track must be a PositionKey. With default settings a track of two keys gives
// both tangents the full difference, and the path is a straight line.
void PositionKey::Interpolate(Key* before, Key* start, Key* end, float t) {
  auto* b = static_cast<PositionKey*>(before);
  auto* s = static_cast<PositionKey*>(start);
  auto* e = static_cast<PositionKey*>(end);
  if (b == s && s == e) {
    value = s->value;
    return;
  }
  auto* a = static_cast<PositionKey*>(After(end));
  auto tangents = [](PositionKey* kp, PositionKey* k, PositionKey* kn) {
    const TangentTerms c = Terms(kp, k, kn);
    const Vec3 gin = k->value.Subtract(kp->value), gout = kn->value.Subtract(k->value);
    k->tangentA = gout.Scale(c.aOut).Add(gin.Scale(c.aIn));
    k->tangentB = gout.Scale(c.bOut).Add(gin.Scale(c.bIn));
  };
  tangents(b, s, e);
  tangents(s, e, a);
  const Hermite h = HermiteAt(EaseParameter(s->easeFrom, e->easeTo, t));
  value = s->value.Scale(h.h1).Add(e->value.Scale(h.h2)).Add(s->tangentB.Scale(h.h3)).Add(e->tangentA.Scale(h.h4));
}

// Works as PositionKey::Interpolate does, on one float.
void ScalarKey::Interpolate(Key* before, Key* start, Key* end, float t) {
  auto* b = static_cast<ScalarKey*>(before);
  auto* s = static_cast<ScalarKey*>(start);
  auto* e = static_cast<ScalarKey*>(end);
  if (b == s && s == e) {
    value = s->value;
    return;
  }
  auto* a = static_cast<ScalarKey*>(After(end));
  auto tangents = [](ScalarKey* kp, ScalarKey* k, ScalarKey* kn) {
    const TangentTerms c = Terms(kp, k, kn);
    const float gin = k->value - kp->value, gout = kn->value - k->value;
    k->tangentA = c.aOut * gout + c.aIn * gin;
    k->tangentB = c.bOut * gout + c.bIn * gin;
  };
  tangents(b, s, e);
  tangents(s, e, a);
  const Hermite h = HermiteAt(EaseParameter(s->easeFrom, e->easeTo, t));
  value = h.h1 * s->value + h.h2 * e->value + h.h3 * s->tangentB + h.h4 * e->tangentA;
}

namespace {
Quat Negated(const Quat& q) { return Quat{-q.x, -q.y, -q.z, -q.w}; }

Quat Combine(float a, const Quat& p, float b, const Quat& q) {
  return Quat{a * p.x + b * q.x, a * p.y + b * q.y, a * p.z + b * q.z, a * p.w + b * q.w};
}

// Slerp along the arc from q1 to q2 as given, never flipping q2 to the
// nearer side.
Quat ArcSlerp(const Quat& q1, const Quat& q2, float t) {
  float c = QuatCosine(q1, q2);
  if (c > 1) c = 1;
  if (c < -1) c = -1;
  float k1 = 1 - t, k2 = t;
  const float theta = std::acos(c);
  const float sine = std::sin(theta);
  // Near 0 and near pi the sine is too small to divide by, so the linear weights set above remain.
  if (sine >= 1e-4f) {
    k1 = std::sin(theta - t * theta) / sine;
    k2 = std::sin(t * theta) / sine;
  }
  return Combine(k1, q1, k2, q2);
}

// The squad control points of key k between kp and kn: leaving (out) and
// arriving (in). In log space the spline leaves k along its leaving tangent
// and arrives along its arriving tangent, as the Hermite curves do.
void RotationControls(const RotationKey* kp, const RotationKey* k, const RotationKey* kn, Quat* out, Quat* in) {
  Quat p = kp->value, n = kn->value;
  // Puts both neighbours on k's side, so that each difference measures the shorter turn.
  if (QuatCosine(p, k->value) < 0) p = Negated(p);
  if (QuatCosine(n, k->value) < 0) n = Negated(n);
  const Quat gin = QuatLogDifference(p, k->value);   // the turn from kp to k
  const Quat gout = QuatLogDifference(k->value, n);  // the turn from k to kn
  // When all four terms are 0.5, both controls get the same log, (gin - gout) / 4. A steady turn
  // has equal differences, which puts the controls on the key itself.
  const TangentTerms c = Terms(kp, k, kn);
  // ln(k^-1 out) = (leaving - gout) / 2; ln(k^-1 in) = (gin - arriving) / 2.
  const Quat tOut = Combine((c.bOut - 1) / 2, gout, c.bIn / 2, gin);
  const Quat tIn = Combine(-c.aOut / 2, gout, (1 - c.aIn) / 2, gin);
  *out = QuatMultiply(k->value, QuatExp(tOut));
  *in = QuatMultiply(k->value, QuatExp(tIn));
}
}  // namespace

// Unlike the other key types, this keeps the controls in the interpolating key and leaves the
// track's keys untouched. Of the four controls only the start's leaving one and the end's arriving
// one shape the segment.
void RotationKey::Interpolate(Key* before, Key* start, Key* end, float t) {
  auto* b = static_cast<RotationKey*>(before);
  auto* s = static_cast<RotationKey*>(start);
  auto* e = static_cast<RotationKey*>(end);
  if (b == s && s == e) {
    value = s->value;
    return;
  }
  auto* a = static_cast<RotationKey*>(After(end));
  Quat startOut, startIn, endOut, endIn;
  RotationControls(b, s, e, &startOut, &startIn);
  RotationControls(s, e, a, &endOut, &endIn);
  // The end key (and its control with it) on the start key's side, so that
  // the segment turns the short way; then the curve follows its controls
  // without taking short cuts of its own: two controls more than a half turn
  // apart (full tension on a quarter turn, say) are still passed in order.
  Quat endValue = e->value;
  if (QuatCosine(endValue, s->value) < 0) {
    endValue = Negated(endValue);
    endIn = Negated(endIn);
  }
  tangentA = startOut;
  tangentB = endIn;
  const float u = EaseParameter(s->easeFrom, e->easeTo, t);
  value = ArcSlerp(ArcSlerp(s->value, endValue, u), ArcSlerp(tangentA, tangentB, u), 2 * u * (1 - u));
}

// ---- Tracks ----

KeyTrack::KeyTrack(Key* proto) : prototype(proto) {}

// The track owns its prototype and every inserted key, so all of them must come from new.
KeyTrack::~KeyTrack() {
  Key* k = first;
  while (k) {
    Key* next = k->next;
    delete k;
    k = next;
  }
  delete prototype;
}

int KeyTrack::KeyCount() const {
  int n = 0;
  for (Key* k = first; k; k = k->next) ++n;
  return n;
}

// Keeps the list sorted by frame; a key with the same frame as others goes after them. A return of
// 0 means nothing changed: the key was null, already in a track or the prototype, or the frame was
// negative. On 1 the track owns the key.
int KeyTrack::InsertKey(Key* key, int frame) {
  if (!key || frame < 0 || key->track || key == prototype) return 0;
  key->frame = frame;
  key->track = this;
  Key* after = nullptr;  // the key the new one follows
  for (Key* k = first; k && k->frame <= frame; k = k->next) after = k;
  key->prev = after;
  key->next = after ? after->next : first;
  if (key->next)
    key->next->prev = key;
  else
    last = key;
  if (after)
    after->next = key;
  else
    first = key;
  return 1;
}

int KeyTrack::Evaluate(float time) {
  if (!prototype || !first) return 0;
  const float f = std::nearbyint(time);
  Key* L = last;
  // At or past the last key, passing it three times makes Interpolate copy its value. With no keys
  // the function has already returned 0 and the prototype keeps its old value.
  if (f >= float(L->frame) || first == last) {
    prototype->Interpolate(L, L, L, 0);
    return 1;
  }
  Key* end = first;
  while (end && !(float(end->frame) > f)) end = end->next;
  if (!end) end = L;
  // end is the first key later than f: for keys at 0, 10, 20 and f = 10 it is 20, with start 10
  // and before 0. Ahead of the first key all three are that key, so its value is held.
  Key* start = end->prev ? end->prev : end;
  Key* before = start->prev ? start->prev : first;
  float t = 0;
  // end lies after f and start does not, so the divisor is at least 1.
  if (start != end) t = (time - float(start->frame)) / float(end->frame - start->frame);
  prototype->Interpolate(before, start, end, t);
  return 1;
}
