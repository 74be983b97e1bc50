// Text effects: every character of a queued string is a particle that
// leaves after its own delay, flies along a curve to its place in the line
// while its size goes from a start to an end scale, may glow softly after
// arriving, and sways with the whole effect. Timed events fade and slide
// everything that has started, then clear it: that is how a screen turns
// its page of text.
#pragma once
#include <cstdint>

#include "engine/math3d.h"

class BitmapFont;
class RenderDevice;

struct TextParticle {
  float startScale = 5.0f;
  float endScale = 1.0f;
  float progress = -1.0f;  // -1 idle; above 1 counts the time since arriving
  int32_t startMs = 0;
  unsigned char character = ' ';
  Vec3 p0{0, 0, 0}, p1{0, 0, 0}, p2{0, 0, 0}, p3{0, 0, 0};  // the third value is kept, not drawn
};
static_assert(sizeof(TextParticle) == 68, "TextParticle layout");

constexpr int kTextEventSlots = 16;
// The delay that means "never".
constexpr int kNeverMs = 999999999;

class TextEffect {
 public:
  explicit TextEffect(int capacity);
  ~TextEffect();
  TextEffect(const TextEffect&) = delete;
  TextEffect& operator=(const TextEffect&) = delete;

  // Code 5 clears every character when the event is over, any other code
  // only those that have started; a negative delay is already due.
  void AddEvent(int code, int delayMs);
  // Queues each character stagger ms after the one before, from start to
  // target; both points move on by the text's width, so the next call
  // continues the line.
  void QueueText(const char* text, int delayMs, Vec3& start, Vec3& target, BitmapFont* font);
  // Rewrites the text queued from slot 0 in place: the changed tail is laid
  // out again at the scale of the first two characters (left in the font),
  // timing and progress stay.
  void ReplaceText(const char* text, BitmapFont* font);
  // The characters only, from slot 0 on.
  void ReplaceChars(const char* text);
  // Moves, draws and glows every started character, then runs the events.
  // The font keeps the scale of the last character drawn.
  void Draw(RenderDevice* device, BitmapFont* font);

  float wobbleX = 0, wobbleY = 0;
  float centreX = 320, centreY = 240;
  float slide = 0;  // 0..1, driven by the events
  int glow = 0;
  float startScale = 5.0f, endScale = 1.0f;
  float fade = 1.0f;
  int32_t eventTime[kTextEventSlots] = {};  // 0 = empty
  int32_t eventIndex = 0;
  int32_t eventCode[kTextEventSlots] = {};
  int32_t stagger = 60;
  int32_t duration = 30000;
  int32_t particleIndex = 0;
  int32_t capacity = 0;
  TextParticle* particles = nullptr;
};
