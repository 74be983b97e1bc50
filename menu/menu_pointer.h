// The animated mouse pointer of every screen: 32 frames, one every 32 ms,
// drawn with its top-left corner at the mouse position.
#pragma once

struct Material;
class Mouse;
class RenderDevice;
class Texture;

constexpr int kPointerFrames = 32;

class MenuPointer {
 public:
  // Loads "vk.dat/menu/pointer/point001.tga" to "point032.tga"; any frame
  // that cannot be read leaves the pointer invalid.
  MenuPointer();
  ~MenuPointer();
  MenuPointer(const MenuPointer&) = delete;
  MenuPointer& operator=(const MenuPointer&) = delete;

  // Uploads the frames in order: a missing frame marks the pointer invalid
  // and the rest still go; a refused upload marks it invalid and stops.
  void Upload(RenderDevice* device);
  void Release(RenderDevice* device);
  void Draw(RenderDevice* device);

  int invalid = 1;
  float x = 320.0f, y = 240.0f;  // top-left corner on screen
  Texture* frames[kPointerFrames] = {};
  Material* material = nullptr;
  Mouse* mouse = nullptr;  // set by the owner; not owned
  float scale = 1.0f;
  int frame = 0;  // the frame drawn last
};

// The frame shown at a clock reading: 0 for 0..31 ms, 31 for 992..1023 ms.
int PointerFrameAt(int ms);
