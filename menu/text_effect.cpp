/*
 * Animates strings as separate character particles held in a ring of fixed capacity. QueueText
 * fills slots with curve points and start times, Draw moves and draws those whose time has passed,
 * and the replace functions change characters in slots counted from 0. Events sit in a second
 * ring; Draw handles them after the characters, so the fade they set takes effect on the next
 * call.
 */
#include "menu/text_effect.h"

#include <cmath>
#include <cstring>
#include <new>

#include "menu/menu_clock.h"
#include "menu/bitmap_font.h"
#include "menu/curve_powers.h"

namespace {

float Distance(float ax, float ay, float bx, float by) {
  return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
}

}  // namespace

// A capacity of zero or less, or a failed allocation, leaves capacity at 0, which makes queueing
// and replacing return early and the particle loops run zero times.
TextEffect::TextEffect(int capacity_) {
  capacity = capacity_ > 0 ? capacity_ : 0;
  if (capacity) {
    particles = new (std::nothrow) TextParticle[size_t(capacity)];
    if (!particles) capacity = 0;
  }
}

TextEffect::~TextEffect() { delete[] particles; }

void TextEffect::AddEvent(int code, int delayMs) {
  int32_t t = TimeAfter(MenuNow(), delayMs);
  if (t == 0) t = -1;  // 0 marks an empty slot; this one is already due
  eventCode[eventIndex] = code;
  eventTime[eventIndex] = t;
  // The slots form a ring of 16, so a seventeenth event overwrites the oldest even if that one is
  // still pending.
  eventIndex = (eventIndex + 1) % kTextEventSlots;
}

void TextEffect::QueueText(const char* text, int delayMs, Vec3& start, Vec3& target, BitmapFont* font) {
  if (!text || !font || capacity <= 0) return;
  const float savedScale = font->scale;
  font->scale = 1.0f;  // widths are measured unscaled
  const float mean = (startScale + endScale) / 2;
  const float sy = start.y, sz = start.z, ty = target.y, tz = target.z;
  const int32_t now = MenuNow();
  const size_t length = std::strlen(text);
  for (size_t i = 0; i < length; ++i) {
    TextParticle& p = particles[particleIndex];
    const char one[2] = {text[i], 0};
    p.startScale = startScale;
    p.endScale = endScale;
    p.progress = 0;
    // The sum is made in 64 bits so that a long text or delay cannot overflow it. With a delay of
    // 100 and a stagger of 60, the third character starts 220 ms from now.
    p.startMs = TimeAfter(now, int64_t(delayMs) + int64_t(i) * stagger);
    p.character = static_cast<unsigned char>(text[i]);
    p.p1 = Vec3(start.x, sy, sz);
    p.p2 = Vec3(target.x, ty, tz);
    p.p0 = Vec3(start.x - 400, sy - 100, sz);
    p.p3 = Vec3(target.x - 400, ty, tz);
    const float width = font->TextWidth(one);
    // The target line is spaced at the end scale and the start line at the mean scale: with scales
    // 5 and 1, a character 10 wide moves the target by 10 and the start by 30.
    target.x += width * endScale;
    start.x += width * mean;
    // The slot index wraps, so text beyond the capacity overwrites the earliest slots.
    particleIndex = (particleIndex + 1) % capacity;
  }
  font->scale = savedScale;
}

// Positions, timing and progress stay as they are, and slots past the end of a shorter text keep
// their characters.
void TextEffect::ReplaceChars(const char* text) {
  particleIndex = 0;
  if (!text || capacity <= 0) return;
  int slot = 0;
  for (const char* c = text; *c; ++c) {
    particles[slot].character = static_cast<unsigned char>(*c);
    slot = (slot + 1) % capacity;
  }
}

void TextEffect::ReplaceText(const char* text, BitmapFont* font) {
  if (!text || !font || capacity <= 0) return;
  particleIndex = 0;
  font->scale = 1.0f;
  const size_t length = std::strlen(text);
  if (length >= 2 && capacity >= 2) {
    const char first[2] = {char(particles[0].character), 0};
    // The layout scale of the first two characters; a first character that
    // advances by nothing gives no scale, and the font stays at 1.
    const float advance = font->TextWidth(first) + float(font->spacing);
    if (advance != 0.0f) {
      // The scale is recovered from the layout itself: places at x 100 and 106 with an unscaled
      // advance of 12 give 0.5.
      const float derived = (particles[1].p2.x - particles[0].p2.x) / advance;
      if (std::isfinite(derived)) font->scale = derived;
    }
  } else {
    // For a single character the loop below then finds no difference, so its place does not
    // change.
    ReplaceChars(text);
  }

  Vec3 pen = particles[0].p2;
  bool differs = false;
  for (size_t i = 0; i < length && i < size_t(capacity); ++i) {
    TextParticle& p = particles[particleIndex];
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // From the first changed character on, even equal ones are placed again, because a new width
    // shifts all that follows. Turning "100" into "170" keeps the place of the 7 and moves the
    // last 0.
    if (differs || c != p.character) {
      if (!differs) {
        pen = p.p2;
        differs = true;
      }
      const char one[2] = {text[i], 0};
      p.character = c;
      p.p2 = pen;
      pen.x += font->TextWidth(one) + float(font->spacing) * font->scale;
    }
    particleIndex = (particleIndex + 1) % capacity;
  }
}

void TextEffect::Draw(RenderDevice* device, BitmapFont* font) {
  const int32_t now = MenuNow();
  const float mean = (centreX + centreY) / 2;
  auto sway = [&](float x, float y) { return mean != 0 ? Distance(centreX, centreY, x, y) / mean : 0.0f; };

  for (int i = 0; i < capacity; ++i) {
    TextParticle& p = particles[i];
    if (p.progress < 0 || now <= p.startMs) continue;
    p.progress = FlightProgress(MsSince(p.startMs, now), duration);
    if (!font) continue;
    const char one[2] = {char(p.character), 0};

    // The glow lasts while progress runs from 1 to 5001, its strength falling from 1 to 0; at 2501
    // it is 0.5.
    if (glow && p.progress > 1.0f && p.progress <= 5001.0f) {
      const float x = p.p2.x, y = p.p2.y;
      const float d = sway(x, y);
      font->scale = p.endScale;
      font->DrawCharGlow(device, centreX + fade * (d * wobbleX + x - centreX),
                         centreY + fade * (d * wobbleY + y - centreY), one, (5001.0f - p.progress) * 0.0002f);
    }

    // Only this copy is capped at 1; the stored progress goes on rising, since the glow is timed
    // by it.
    const float t = p.progress < 1.0f ? p.progress : 1.0f;
    gCurveT.Set(t);
    const float x = gCurveT.Interpolate(p.p0.x, p.p1.x, p.p2.x, p.p3.x);
    const float y = gCurveT.Interpolate(p.p0.y, p.p1.y, p.p2.y, p.p3.y);
    font->scale = (p.startScale + (p.endScale - p.startScale) * t) * fade;
    const float d = sway(x, y);
    const float f2 = fade * fade;
    font->DrawText(device, centreX + f2 * (d * wobbleX + x - centreX), centreY + f2 * (d * wobbleY + y - centreY),
                   one);
  }

  for (int e = 0; e < kTextEventSlots; ++e) {
    const int32_t time = eventTime[e];
    if (time == 0) continue;
    // The difference is taken in 64 bits, so event times far from now cannot overflow it.
    const int64_t since = int64_t(now) - time;
    if (since > 0) {
      fade = 1.0f - 0.001f * float(since);
      slide = 0.001f * float(since);
      if (slide > 1.0f) slide = 1.0f;
    }
    if (since > 900) {
      eventTime[e] = 0;
      for (int i = 0; i < capacity; ++i) {
        TextParticle& p = particles[i];
        // Codes other than 5 spare characters whose start is still ahead, so the next page can be
        // queued before the old one is cleared.
        if (eventCode[e] == 5 || p.startMs < now) {
          p.progress = -1;
          p.startMs = 0;
        }
      }
      fade = 1.0f;
      slide = 0.0f;
    }
  }
}
