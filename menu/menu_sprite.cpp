/*
 * Draws menu pictures that fly along a curve, and turns the place of the last draw into a button.
 * Loading builds a texture and a material; StartFlight and StartFadeOut only record points and
 * times, and Draw works out position, size and fade from the menu clock on each call. Draw also
 * rewrites the hot-spot rectangle, which the free functions below read, so adjusting and polling
 * belong after it in a frame. All four edges at -1 mean that there is no rectangle to hit.
 */
#include "menu/menu_sprite.h"

#include <cmath>
#include <new>

#include "engine/draw_helpers.h"
#include "engine/material.h"
#include "engine/render_device.h"
#include "engine/texture.h"
#include "media/image.h"
#include "media/input.h"
#include "menu/curve_powers.h"
#include "menu/menu_clock.h"

namespace {

// Only all four edges at -1 together mean "not drawn"; a sprite partly off the screen may have a
// single edge at -1 and still counts.
bool HasHotSpot(const MenuSprite* s) {
  return !(s->hotLeft == -1 && s->hotTop == -1 && s->hotRight == -1 && s->hotBottom == -1);
}

}  // namespace

MenuSprite::MenuSprite(const char* path) { Load(path); }

MenuSprite::~MenuSprite() {
  delete texture;
  delete material;
}

// A failed load only sets invalid: the old texture and material stay owned until the next Build or
// the destructor, but are neither uploaded nor drawn.
void MenuSprite::Load(const char* path) {
  Image* image = path ? new (std::nothrow) Image(path) : nullptr;
  if (image && !image->error && image->valid && image->pixels)
    Build(image);
  else
    invalid = 1;
  delete image;
}

// Build runs this first, so settings such as anchor, scale or duration have to be made after
// loading, or they are lost.
void MenuSprite::ResetFields() {
  invalid = 1;
  stretch = 1.0f;
  wobbleX = wobbleY = 0;
  anchorX = 320;
  anchorY = 240;
  hotLeft = hotTop = hotRight = hotBottom = -1;
  for (float& b : brightness) b = 1.0f;
  scaleFactor = 1.0f;
  startScale = 5.0f;
  endScale = 1.0f;
  fade = 1.0f;
  SetRotation(0.0f);
  fadeOutStart = 0;
  flying = 0;
  duration = 30000;
  progress = -1;
  flightStart = 0;
  p0 = p1 = p2 = p3 = Vec3(0, 0, 0);
}

void MenuSprite::Build(const Image* image) {
  ResetFields();
  // A sprite built again lets go of its old picture.
  delete texture;
  // Both pointers are cleared before the early return below, or the destructor would delete the
  // old objects a second time.
  texture = nullptr;
  delete material;
  material = nullptr;
  if (!image || image->error || !image->pixels) return;
  texture = Texture::TextureFromImage(image, "whatever", image->format, kTextureDeviceBit);
  if (texture && texture->error) {
    // A texture with an error is dropped, so the test at the end leaves the sprite invalid
    // although a material is still made.
    delete texture;
    texture = nullptr;
  }
  material = new (std::nothrow) Material;
  if (material) {
    material->SetShadeMode(2);
    material->SetTransparency(0);
    material->flags |= kMaterialTwoSided;
    material->r = material->g = material->b = 1.0f;
    material->extra[0] = material->extra[1] = material->extra[2] = 1.0f;
    material->opacity = 1.0f;
    material->texture = texture;
    material->SetBlend(4, 5);
  }
  if (texture && material) invalid = 0;
}

void MenuSprite::SetRotation(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  rotation[0][0] = -c;
  rotation[0][1] = -s;
  rotation[1][0] = -s;
  rotation[1][1] = c;
}

int MenuSprite::Upload(RenderDevice* device) {
  if (invalid || !texture || !device) return 0;
  return texture->Upload(device) ? 1 : 0;
}

void MenuSprite::Release(RenderDevice* device) {
  if (device && device->textureManager && texture) device->textureManager->Release(texture);
}

// The start lies delayMs after the current menu time, and Draw shows nothing until the clock has
// passed it. A fade-out that is already scheduled stays in force and can end this flight.
void MenuSprite::StartFlight(int delayMs, const Vec3& a, const Vec3& b) {
  progress = 0;
  flightStart = TimeAfter(MenuNow(), delayMs);
  flying = 1;
  p1 = a;
  p2 = b;
  p0 = a.Subtract(Vec3(400, 100, 0));
  p3 = b.Subtract(Vec3(400, 0, 0));
}

void MenuSprite::StartFadeOut(int, int delayMs) {
  fadeOutStart = TimeAfter(MenuNow(), delayMs);
  if (fadeOutStart == 0) fadeOutStart = -1;  // 0 means none; this one is already due
}

void MenuSprite::Draw(RenderDevice* device) {
  // Cleared on every call, so a sprite that is idle, waiting or invalid cannot be hit at the place
  // of an earlier frame.
  hotLeft = hotTop = hotRight = hotBottom = -1;
  const int32_t now = MenuNow();

  if (progress >= 0 && flying && now > flightStart && device && !invalid && texture && material) {
    progress = FlightProgress(MsSince(flightStart, now), duration);
    // Held at 1 after arrival, so the sprite keeps being drawn at the end of its curve until a
    // fade-out makes it idle.
    if (progress > 1.0f) progress = 1.0f;
    gCurveT.Set(progress);
    const float cx = gCurveT.Interpolate(p0.x, p1.x, p2.x, p3.x);
    const float cy = gCurveT.Interpolate(p0.y, p1.y, p2.y, p3.y);
    // With the default scales of 5 and 1, halfway gives 5 + (1 - 5) x 0.5 = 3 times the picture's
    // size, before scaleFactor and fade.
    const float sc = (startScale + (endScale - startScale) * progress) * scaleFactor * fade;

    // The farther from the anchor, the more the sprite sways.
    const float mean = (anchorX + anchorY) / 2;
    const float dist = std::sqrt((cx - anchorX) * (cx - anchorX) + (cy - anchorY) * (cy - anchorY));
    // The default anchor (320, 240) has a mean of 280, so a point 140 pixels away sways by half
    // the wobble. A mean of 0 gives no sway instead of a division by zero.
    const float d = mean != 0 ? dist / mean : 0.0f;
    const float f2 = fade * fade;
    // The offset from the anchor shrinks with the square of fade while the size shrinks with fade
    // itself: at 0.5 the sprite has half its size but a quarter of its distance.
    const float px = anchorX + f2 * (cx + d * wobbleX - anchorX);
    const float py = anchorY + f2 * (cy + d * wobbleY - anchorY);

    const float w = float(texture->width) * sc, h = float(texture->height) * sc;
    const float qx = px + w / 2, qy = py + h / 2;
    // Both half-axes take their length from the diagonal: a 30 by 40 picture at scale 1 gives 25,
    // hence a 50 by 50 quad while stretch is 1. Stretch changes the first axis only.
    const float half = std::sqrt(w * w + h * h) / 2;
    const float ax = half * stretch * rotation[0][0], ay = half * stretch * rotation[0][1];
    const float bx = half * rotation[1][0], by = half * rotation[1][1];
    // At angle 0 the first axis points left (-half) and the second down, which makes corner 0 the
    // top-left one, matching texture coordinate (0, 0).
    const float corners[4][4] = {{qx + ax - bx, qy + ay - by, 0, 0},
                                 {qx - ax - bx, qy - ay - by, 1, 0},
                                 {qx - ax + bx, qy - ay + by, 1, 1},
                                 {qx + ax + bx, qy + ay + by, 0, 1}};
    RenderVertex quad[4];
    for (int i = 0; i < 4; ++i)
      quad[i] = MakeTexturedVertex(corners[i][0], corners[i][1], 3.0f, brightness[i], brightness[i], brightness[i],
                                   1.0f, corners[i][2], corners[i][3]);
    device->SetState(kStateTransform, 0);
    device->SetMaterial(material);
    device->DrawPolygon(quad, 4);
    // Corners 0 and 2 lie opposite each other; without rotation they are the top-left and
    // bottom-right of the quad.
    hotLeft = corners[0][0];
    hotTop = corners[0][1];
    hotRight = corners[2][0];
    hotBottom = corners[2][1];
    device->SetState(kStateTransform, 1);
  }

  // This runs after drawing, so a new fade value shows on the next call: 250 ms into the fade it
  // is 0.75. Past 1000 ms the sprite goes idle and fade returns to 1, ready for another flight.
  if (fadeOutStart != 0 && now > fadeOutStart) {
    const int32_t since = MsSince(fadeOutStart, now);
    fade = 1.0f - 0.001f * float(since);
    if (since > 1000) {
      p0 = p1 = p2 = p3 = Vec3(0, 0, 0);
      fadeOutStart = 0;
      progress = -1;
      flightStart = 0;
      fade = 1.0f;
      flying = 0;
    }
  }
}

// The offsets come in the order top, left, bottom, right. They add to the rectangle of the last
// Draw, which the next Draw overwrites, so they must be applied again after each one.
void AdjustHotSpot(MenuSprite* s, float dTop, float dLeft, float dBottom, float dRight) {
  if (!s || !HasHotSpot(s)) return;
  s->hotLeft += dLeft;
  if (s->hotLeft < 1) s->hotLeft = 1;
  s->hotTop += dTop;
  if (s->hotTop < 1) s->hotTop = 1;
  s->hotRight += dRight;
  if (s->hotRight > 639) s->hotRight = 639;
  s->hotBottom += dBottom;
  if (s->hotBottom > 479) s->hotBottom = 479;
}

int MouseOverHotSpot(RenderDevice* device, Mouse* mouse, MenuSprite* s) {
  if (!device || !mouse || !s || !HasHotSpot(s)) return 0;
  const float x = float(mouse->GetX()), y = float(mouse->GetY());
  return s->hotLeft <= x && x <= s->hotRight && s->hotTop <= y && y <= s->hotBottom ? 1 : 0;
}

// One material serves every highlight, so PollHotSpot sets the fields it needs again on each call.
Material* HotSpotMaterial() {
  static Material material;
  return &material;
}

int PollHotSpot(RenderDevice* device, Mouse* mouse, MenuSprite* s, float time) {
  if (!MouseOverHotSpot(device, mouse, s)) return 0;
  // The opacity swings between 0.2 and 0.6, with one full pulse about every 39 units of time (2 pi
  // / 0.16).
  const float alpha = 0.4f + 0.2f * std::sin(0.16f * time);
  Material& m = *HotSpotMaterial();
  m.SetBlend(4, 1);
  m.opacity = alpha;
  m.texture = nullptr;
  m.texture2 = nullptr;
  m.SetShadeMode(2);
  m.SetTransparency(1);
  m.flags |= kMaterialTwoSided;
  m.r = 0.6f;
  m.g = 0.6f;
  m.b = 1.0f;
  m.extra[0] = m.extra[1] = m.extra[2] = 1.0f;

  const float corners[4][2] = {{s->hotLeft, s->hotTop}, {s->hotRight, s->hotTop}, {s->hotRight, s->hotBottom},
                               {s->hotLeft, s->hotBottom}};
  device->SetState(kStateTransform, 0);
  device->SetMaterial(&m);
  device->BeginPrimitive(kPrimQuads);
  for (const auto& c : corners) {
    RenderVertex v = MakeTexturedVertex(c[0], c[1], 0.5f, 0.7f * alpha, 0.7f * alpha, alpha, alpha, 0, 0);
    device->AddVertex(&v);
  }
  device->AddVertex(nullptr);
  device->SetState(kStateTransform, 1);
  return mouse->GetButtons() & 1;
}
