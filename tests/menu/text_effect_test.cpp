// Text effects: queueing with its timing and spread, the ring, the flight
// and glow of each character, the fade and slide events, and rewriting a
// queued text in place.
#include "menu/text_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "menu/bitmap_font.h"
#include "menu/curve_powers.h"
#include "menu/menu_scene.h"
#include "tests/menu/menu_fixtures.h"
#include "tests/support/recording_device.h"

namespace {

// Glyphs A 5, B 7, C 3 wide, 10 high, spacing -2: widths at scale 1 are
// A 3, B 5, C 1, any other byte -2.
std::unique_ptr<BitmapFont> WorkedFont(int spacing = -2) {
  // A character advances by its glyph width plus the spacing: A is 5 - 2 = 3. A byte without a
  // glyph has only the spacing, so a font made with spacing 0 gives it no advance at all.
  auto strip = menutest::Strip({5, 7, 3}, 10);
  auto font = std::make_unique<BitmapFont>(nullptr, "ABC", 4, spacing);
  font->Build(strip.get(), "ABC", 4, spacing);
  EXPECT_EQ(font->IsInvalid(), 0);
  return font;
}

void ExpectVec(const Vec3& v, float x, float y, float z) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
}

}  // namespace

TEST(TextEffect, ConstructionDefaults) {
  TextEffect effect(8);
  EXPECT_EQ(effect.capacity, 8);
  EXPECT_EQ(effect.stagger, 60);
  EXPECT_EQ(effect.duration, 30000);
  EXPECT_FLOAT_EQ(effect.centreX, 320);
  EXPECT_FLOAT_EQ(effect.centreY, 240);
  EXPECT_FLOAT_EQ(effect.fade, 1);
  for (int i = 0; i < 8; ++i) {
    // A progress of -1 marks a free slot; a queued character that waits for its start has 0.
    EXPECT_FLOAT_EQ(effect.particles[i].progress, -1);
    EXPECT_EQ(effect.particles[i].character, ' ');
    EXPECT_FLOAT_EQ(effect.particles[i].startScale, 5);
  }
  for (int e = 0; e < kTextEventSlots; ++e) EXPECT_EQ(effect.eventTime[e], 0);
  // A ring without slots has no index to wrap to, so queueing, replacing and drawing must all
  // return without touching a particle.
  TextEffect none(0);
  RecordingDevice device;
  Vec3 s(0, 0, 0), t(0, 0, 0);
  auto font = WorkedFont();
  none.QueueText("AB", 0, s, t, font.get());
  none.ReplaceText("AB", font.get());
  none.Draw(&device, font.get());
  EXPECT_TRUE(device.calls.empty());
}

TEST(TextEffect, QueueTextPositionsAndStartDelays) {
  menutest::Clock clock;
  clock.Advance(1000);
  auto font = WorkedFont();
  // A scale that the layout must not use: the widths below come from the effect's own start and
  // end scales.
  font->scale = 2.0f;
  TextEffect effect(16);
  // Both points are passed by reference and are moved by QueueText, so they have to be named
  // variables.
  Vec3 start(0, 400, 0.1f), target(100, 200, 0.8f);
  effect.QueueText("AB", 100, start, target, font.get());
  // Start times are now + delay + 60 per character: 1000 + 100 = 1100 for A, then 1160 for B. The
  // outer control points travel with the character, 400 to the left of its start and of its target
  // in both rows.
  struct Row {
    unsigned char c;
    int startMs;
    float p0x, p1x, p2x, p3x;
  } rows[] = {
      {'A', 1100, -400, 0, 100, -300},
      {'B', 1160, -391, 9, 103, -297},  // S.x += 3 x (5 + 1) / 2, T.x += 3 x 1
  };
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TextParticle& p = effect.particles[i];
    EXPECT_EQ(p.character, rows[i].c);
    EXPECT_EQ(p.startMs, rows[i].startMs);
    EXPECT_FLOAT_EQ(p.progress, 0);
    EXPECT_FLOAT_EQ(p.startScale, 5);
    EXPECT_FLOAT_EQ(p.endScale, 1);
    ExpectVec(p.p0, rows[i].p0x, 300, 0.1f);
    ExpectVec(p.p1, rows[i].p1x, 400, 0.1f);
    ExpectVec(p.p2, rows[i].p2x, 200, 0.8f);
    ExpectVec(p.p3, rows[i].p3x, 200, 0.8f);
  }
  // The points moved on by the text, for the next call to continue the line.
  ExpectVec(start, 24, 400, 0.1f);
  ExpectVec(target, 108, 200, 0.8f);
  EXPECT_EQ(effect.particleIndex, 2);
  EXPECT_FLOAT_EQ(font->scale, 2.0f);  // restored
  EXPECT_FLOAT_EQ(effect.particles[2].progress, -1);
}

TEST(TextEffect, GlyphlessCharactersTakeASlotAndTheSpacing) {
  menutest::Clock clock;
  auto font = WorkedFont();
  TextEffect effect(16);
  effect.endScale = 2.0f;
  Vec3 start(0, 0, 0), target(100, 0, 0);
  effect.QueueText("AZB", 0, start, target, font.get());
  // At end scale 2 A advances by (5 - 2) x 2 = 6, and Z by -2 x 2 = -4. Z still fills slot 1, so
  // slots keep matching positions in the string.
  EXPECT_FLOAT_EQ(effect.particles[1].p2.x, 106);
  EXPECT_FLOAT_EQ(effect.particles[2].p2.x, 102);  // Z moved it back by the spacing
  EXPECT_EQ(effect.particleIndex, 3);
}

TEST(TextEffect, QueueingPastTheCapacityOverwritesTheOldest) {
  menutest::Clock clock;
  auto font = WorkedFont();
  TextEffect effect(4);
  Vec3 s(0, 0, 0), t(0, 0, 0);
  effect.QueueText("ABCABC", 0, s, t, font.get());
  const char expected[] = "BCCA";  // slots 0..3 after A B C A, then B C over slots 0 and 1
  for (int i = 0; i < 4; ++i) EXPECT_EQ(effect.particles[i].character, expected[i]) << i;
  // Six characters in four slots leave the write position at 6 - 4 = 2.
  EXPECT_EQ(effect.particleIndex, 2);
  // The stagger follows the position in the text and not the slot: the second B is character 4, so
  // it starts at 240 ms although it sits in slot 0.
  EXPECT_EQ(effect.particles[0].startMs, 4 * 60);
}

TEST(TextEffect, CharactersFlyInAndRestAtTheirPlace) {
  menutest::Clock clock;
  auto font = WorkedFont();
  TextEffect effect(16);
  effect.duration = 1000;
  Vec3 start(0, 400, 0), target(100, 200, 0);
  effect.QueueText("A", 0, start, target, font.get());
  RecordingDevice device;
  effect.Draw(&device, font.get());
  EXPECT_TRUE(device.calls.empty());  // not started until now > startMs
  clock.Advance(100);
  effect.Draw(&device, font.get());
  // The same law as for sprites, t(t + 10) / (20 x duration), gives 0.55 after 100 ms.
  const float p = 100.0f * 110.0f / 20000.0f;
  EXPECT_NEAR(effect.particles[0].progress, p, 1e-6);
  // The expected point is computed through the shared gCurveT, which this overwrites. That is
  // harmless here because the draw under test has already recorded its vertices.
  gCurveT.Set(p);
  const float x = gCurveT.Interpolate(-400, 0, 100, -300), y = gCurveT.Interpolate(300, 400, 200, 200);
  const DeviceCall* sprite = device.Last("DrawSprite");
  ASSERT_NE(sprite, nullptr);
  EXPECT_NEAR(sprite->vertices[0].position.x, x, 1e-3);
  EXPECT_NEAR(sprite->vertices[0].position.y, y, 1e-3);
  // The scale runs linearly from 5 to 1, so at 0.55 it is 5 - 4 x 0.55 = 2.8. The quad is as wide
  // as the glyph, 5 x 2.8 = 14; the spacing affects the advance and not the drawn width.
  const float scale = 5.0f + (1.0f - 5.0f) * p;
  EXPECT_NEAR(sprite->vertices[1].position.x - sprite->vertices[0].position.x, 5 * scale, 1e-3);
  EXPECT_NEAR(font->scale, scale, 1e-6);
  // Long after: at the target at the end scale; the progress keeps counting.
  clock.Advance(5000);
  device.ClearLog();
  effect.Draw(&device, font.get());
  // Unlike a sprite's progress, this one isn't held at 1, because the glow is timed by how far it
  // has run past the arrival. The position and the scale must therefore be limited separately.
  EXPECT_GT(effect.particles[0].progress, 5);
  // Fetched again, since ClearLog emptied the calls that the earlier pointer referred to.
  sprite = device.Last("DrawSprite");
  EXPECT_FLOAT_EQ(sprite->vertices[0].position.x, 100);
  EXPECT_FLOAT_EQ(sprite->vertices[0].position.y, 200);
  EXPECT_FLOAT_EQ(sprite->vertices[1].position.x, 105);
  EXPECT_EQ(device.Count("DrawPolygon"), 0);  // no glow unless asked
}

TEST(TextEffect, ArrivedCharactersGlowWhileTheProgressIsAtMost5001) {
  menutest::Clock clock;
  auto font = WorkedFont();
  TextEffect effect(16);
  effect.glow = 1;
  // With a duration of 1 ms the progress grows to t(t + 10) / 20, so a few hundred milliseconds
  // cover the whole life of the glow.
  effect.duration = 1;
  Vec3 start(0, 0, 0), target(100, 200, 0);
  effect.QueueText("B", 0, start, target, font.get());
  RecordingDevice device;
  clock.Advance(100);  // progress 100 x 110 / 20 = 550
  effect.Draw(&device, font.get());
  EXPECT_FLOAT_EQ(effect.particles[0].progress, 550);
  // The glow polygon comes before the letter, so the letter is drawn over it.
  ASSERT_EQ(device.Ops(), (std::vector<std::string>{"SetState", "SetMaterial", "DrawPolygon", "SetState",
                                                    "SetMaterial", "DrawSprite"}));
  // The glow fades in proportion to what is left of the 5001: 4451 x 0.0002 = 0.89.
  EXPECT_NEAR(device.calls[1].material.opacity, (5001 - 550) * 0.0002f, 1e-5);
  EXPECT_FLOAT_EQ(device.calls[2].vertices[0].position.x, 102);
  EXPECT_FLOAT_EQ(device.calls[2].vertices[0].position.y, 202);
  clock.Advance(250);  // 350 x 360 / 20 = 6300: the glow is over
  device.ClearLog();
  effect.Draw(&device, font.get());
  EXPECT_EQ(device.Count("DrawPolygon"), 0);
  EXPECT_EQ(device.Count("DrawSprite"), 1);
}

TEST(TextEffect, EventFadesSlidesThenClearsTheStartedText) {
  menutest::Clock clock;
  auto font = WorkedFont();
  TextEffect effect(16);
  Vec3 s(0, 0, 0), t(0, 0, 0);
  effect.QueueText("AB", 0, s, t, font.get());
  Vec3 s2(0, 0, 0), t2(0, 0, 0);
  effect.QueueText("C", 5000, s2, t2, font.get());  // waits beyond the event
  // The event is due at 100 ms. From then on the slide is the elapsed time / 1000 and the fade is
  // 1 minus that. The event ends when more than 900 ms have elapsed, so the last values seen are
  // 0.1 and 0.9 at 1000 ms; at 1001 ms both are reset and the text is cleared.
  effect.AddEvent(0, 100);
  RecordingDevice device;
  struct Row {
    int at;
    float fade, slide;
    bool cleared;
  } rows[] = {{100, 1, 0, false}, {600, 0.5f, 0.5f, false}, {1000, 0.1f, 0.9f, false}, {1001, 1, 0, true}};
  for (const Row& r : rows) {
    // The rows hold absolute times, which are turned into steps here.
    clock.Advance(r.at - clock.Now());
    effect.Draw(&device, font.get());
    EXPECT_NEAR(effect.fade, r.fade, 1e-5) << r.at;
    EXPECT_NEAR(effect.slide, r.slide, 1e-5) << r.at;
    EXPECT_EQ(effect.particles[0].progress == -1, r.cleared) << r.at;
  }
  EXPECT_FLOAT_EQ(effect.particles[1].progress, -1);
  // A progress of 0 tells that C hasn't started. Clearing it too would lose a text queued to
  // follow the one that fades out.
  EXPECT_FLOAT_EQ(effect.particles[2].progress, 0);  // still waiting: it survives
  EXPECT_EQ(effect.particles[2].startMs, 5000);
  EXPECT_EQ(effect.eventTime[0], 0);
}

TEST(TextEffect, CodeFiveClearsTheWaitingCharactersToo) {
  menutest::Clock clock;
  // An event time of 0 means an empty slot. Starting at 2000 ms keeps the time of an event added
  // 1000 ms in the past at 1000, so it isn't mistaken for a free slot.
  clock.Advance(2000);
  auto font = WorkedFont();
  TextEffect effect(16);
  Vec3 s(0, 0, 0), t(0, 0, 0);
  effect.QueueText("AB", 5000, s, t, font.get());
  TextEffect other(16);
  Vec3 s2(0, 0, 0), t2(0, 0, 0);
  other.QueueText("AB", 5000, s2, t2, font.get());
  // The two effects differ in the event code alone. Both events are 1000 ms old at the draw, past
  // the 900 ms they last, so both are carried out at once: code 5 also frees the characters that
  // wait, code 0 leaves them.
  effect.AddEvent(5, -1000);  // already due, and over at the next draw
  other.AddEvent(0, -1000);
  RecordingDevice device;
  effect.Draw(&device, font.get());
  other.Draw(&device, font.get());
  EXPECT_FLOAT_EQ(effect.particles[0].progress, -1);
  EXPECT_FLOAT_EQ(other.particles[0].progress, 0);
  EXPECT_EQ(effect.eventTime[0], 0);
}

TEST(TextEffect, TwoEventsTheLaterSlotWinsWhileBothRun) {
  menutest::Clock clock;
  // Moves the clock off 0, because the first event is added without a delay and its time would
  // otherwise read as an empty slot.
  clock.Advance(1000);
  auto font = WorkedFont();
  TextEffect effect(16);
  effect.AddEvent(0, 0);
  effect.AddEvent(0, 200);
  RecordingDevice device;
  clock.Advance(500);
  effect.Draw(&device, font.get());
  // The events began at 1000 and 1200 ms. At 1500 ms the first alone would give 0.5; the second,
  // handled after it, overwrites that with 1 - 0.3 = 0.7.
  EXPECT_NEAR(effect.fade, 0.7f, 1e-5);
  EXPECT_NEAR(effect.slide, 0.3f, 1e-5);
  // At 1950 ms the first event is 950 ms old and puts the fade back to 1, then the second, 750 ms
  // old, sets it to 0.25. In the reverse order the reset would make the text flash at full
  // strength for a frame.
  clock.Advance(450);  // the first is over and resets; the second still runs
  effect.Draw(&device, font.get());
  EXPECT_EQ(effect.eventTime[0], 0);
  EXPECT_NEAR(effect.fade, 0.25f, 1e-5);
  clock.Advance(200);
  effect.Draw(&device, font.get());
  EXPECT_FLOAT_EQ(effect.fade, 1);
  EXPECT_FLOAT_EQ(effect.slide, 0);
}

TEST(TextEffect, EventRingWrapsAfterSixteen) {
  menutest::Clock clock;
  clock.Advance(100);
  TextEffect effect(4);
  // The seventeenth event lands in slot 0 over the first one, and the next free position becomes
  // 1. The current time is added to kNeverMs as to any other delay, so the sum has to fit the type
  // of eventTime.
  for (int i = 0; i < 17; ++i) effect.AddEvent(i, kNeverMs);
  EXPECT_EQ(effect.eventIndex, 1);
  EXPECT_EQ(effect.eventCode[0], 16);
  EXPECT_EQ(effect.eventTime[0], 100 + kNeverMs);
}

TEST(TextEffect, ReplaceTextReLaysOnlyTheChangedTail) {
  menutest::Clock clock;
  auto font = WorkedFont();
  TextEffect effect(16);
  Vec3 s(0, 0, 0), t(100, 50, 0);
  effect.QueueText("ABAB", 0, s, t, font.get());
  // p2.x: 100, 103, 108, 111. Layout scale (103 - 100) / (3 - 2) = 3.
  effect.ReplaceText("ABBA", font.get());
  EXPECT_FLOAT_EQ(font->scale, 3.0f);
  const char expected[] = "ABBA";
  const float x[4] = {100, 103, 108, 108 + 5 * 3 - 2 * 3};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(effect.particles[i].character, expected[i]) << i;
    EXPECT_FLOAT_EQ(effect.particles[i].p2.x, x[i]) << i;
    EXPECT_FLOAT_EQ(effect.particles[i].p2.y, 50);
    EXPECT_FLOAT_EQ(effect.particles[i].progress, 0);  // timing untouched
  }
  // The rewrite begins at slot 0 and doesn't move the position where the next queued text will go.
  EXPECT_EQ(effect.particleIndex, 4);
  // The same string again changes nothing but the font's scale.
  font->scale = 1.0f;
  effect.ReplaceText("ABBA", font.get());
  EXPECT_FLOAT_EQ(font->scale, 3.0f);
  EXPECT_FLOAT_EQ(effect.particles[3].p2.x, x[3]);
  // One character: the characters only, at scale 1.
  effect.ReplaceText("C", font.get());
  EXPECT_EQ(effect.particles[0].character, 'C');
  EXPECT_FLOAT_EQ(effect.particles[0].p2.x, 100);
  EXPECT_FLOAT_EQ(font->scale, 1.0f);
}

TEST(TextEffect, ReplaceTextWithAZeroAdvanceKeepsScaleOne) {
  menutest::Clock clock;
  auto font = WorkedFont(0);
  TextEffect effect(16);
  Vec3 s(0, 0, 0), t(100, 0, 0);
  effect.QueueText("ZAB", 0, s, t, font.get());  // Z has no glyph: it advances by 0
  // Z and A share the place 100, so the scale would be 0 / 0. It has to stay at 1, or the places
  // laid out after it would stop being finite numbers. C then stays at 100 + 5 = 105.
  effect.ReplaceText("ZAC", font.get());
  EXPECT_FLOAT_EQ(font->scale, 1.0f);
  EXPECT_TRUE(std::isfinite(effect.particles[2].p2.x));
  EXPECT_FLOAT_EQ(effect.particles[2].p2.x, 105);
  EXPECT_EQ(effect.particles[2].character, 'C');
}

TEST(TextEffect, ReplaceCharsKeepsPositions) {
  menutest::Clock clock;
  auto font = WorkedFont();
  TextEffect effect(3);
  Vec3 s(0, 0, 0), t(100, 0, 0);
  effect.QueueText("ABC", 0, s, t, font.get());
  // Four characters for three slots: the last one wraps round and replaces the C just written to
  // slot 0. Slot 1 changes from B to C but keeps its place of 103, as no layout is done.
  effect.ReplaceChars("CCCA");
  EXPECT_EQ(effect.particles[0].character, 'A');  // wrapped
  EXPECT_EQ(effect.particles[1].character, 'C');
  EXPECT_FLOAT_EQ(effect.particles[1].p2.x, 103);
  EXPECT_EQ(effect.particleIndex, 0);
}

TEST(MenuScene, IsEmptyAndTakesTheAmbientLevel) {
  RecordingDevice device;
  RenderMenuScene(&device);
  EXPECT_EQ(device.Count("DrawMesh"), 0);
  // The level scales a fixed warm tint, so level 1 shows the three factors themselves.
  SetMenuSceneAmbient(1.0f);
  EXPECT_FLOAT_EQ(gMenuScene.ambient[0], 0.4f);
  EXPECT_FLOAT_EQ(gMenuScene.ambient[1], 0.35f);
  EXPECT_FLOAT_EQ(gMenuScene.ambient[2], 0.3f);
  for (const TextEffect& e : gTextEffectPool) EXPECT_EQ(e.capacity, 512);
}
