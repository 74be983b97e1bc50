// Menu sprites: a picture that flies in along a curve from off-screen, rests
// at its place, shrinks into an anchor while it fades out over a second,
// and remembers where it was drawn last, which makes it a button. The hot-
// spot functions move that rectangle, test the mouse against it and draw
// the pulsing highlight of a button under the mouse.
#pragma once
#include "engine/math3d.h"

struct Material;
class Image;
class Mouse;
class RenderDevice;
class Texture;

class MenuSprite {
 public:
  explicit MenuSprite(const char* path);
  ~MenuSprite();
  MenuSprite(const MenuSprite&) = delete;
  MenuSprite& operator=(const MenuSprite&) = delete;

  void Load(const char* path);
  // Every field back to its default, then the texture and material of the
  // picture; invalid stays 1 without a picture.
  void Build(const Image* image);
  // rotation = [[-cos a, -sin a], [-sin a, cos a]].
  void SetRotation(float angle);
  int Upload(RenderDevice* device);
  void Release(RenderDevice* device);
  // From a (coming from 400 left of and 100 above it) to b, starting delayMs
  // from now.
  void StartFlight(int delayMs, const Vec3& a, const Vec3& b);
  void StartFadeOut(int eventCode, int delayMs);
  void Draw(RenderDevice* device);

  int invalid = 1;
  float stretch = 1.0f;
  float wobbleX = 0, wobbleY = 0;
  float anchorX = 320, anchorY = 240;
  // Where the sprite was drawn this frame; all -1 when it was not.
  float hotLeft = -1, hotTop = -1, hotRight = -1, hotBottom = -1;
  Texture* texture = nullptr;
  Material* material = nullptr;
  float brightness[4] = {1, 1, 1, 1};  // grey level of the corners, in drawing order
  float scaleFactor = 1.0f;
  float startScale = 5.0f, endScale = 1.0f;
  float fade = 1.0f;
  float rotation[2][2] = {{-1, 0}, {0, 1}};
  int fadeOutStart = 0;  // 0 = none
  int flying = 0;
  int duration = 30000;  // ms
  float progress = -1;   // -1 = idle, not drawn
  int flightStart = 0;
  Vec3 p0{0, 0, 0}, p1{0, 0, 0}, p2{0, 0, 0}, p3{0, 0, 0};

 private:
  void ResetFields();
};

// Moves the edges (left and top at least 1, right at most 639, bottom at
// most 479); a sprite that was not drawn is left alone.
void AdjustHotSpot(MenuSprite* sprite, float dTop, float dLeft, float dBottom, float dRight);
// 1 when the mouse lies inside the hot-spot, edges included.
int MouseOverHotSpot(RenderDevice* device, Mouse* mouse, MenuSprite* sprite);
// Draws the highlight under the mouse and returns the left button bit, or 0
// when the mouse is elsewhere. time is the caller's animation clock.
int PollHotSpot(RenderDevice* device, Mouse* mouse, MenuSprite* sprite, float time);

// The highlight's material, made on first use.
Material* HotSpotMaterial();
