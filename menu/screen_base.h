// The base of every full-screen screen: Enter, Run until the next screen id
// is known, Leave.
#pragma once

class RenderDevice;
class BitmapFont;
class Keyboard;
class TiledImage;
class MenuPointer;

class ScreenBase {
 public:
  ScreenBase() = default;
  // Prepare: load pictures and sprites, upload textures, reset timers.
  virtual void Enter(RenderDevice* device);
  // The screen's own frame loop; returns the next screen id.
  virtual int Run(RenderDevice* device, BitmapFont* font, BitmapFont* font2, Keyboard* keyboard);
  // Hand textures back and delete what Enter made.
  virtual void Leave(RenderDevice* device);

  TiledImage* background = nullptr;
  TiledImage* background2 = nullptr;
  MenuPointer* pointer = nullptr;  // shared, not owned

 protected:
  // Screens are destroyed through their own class; no virtual destructor.
  ~ScreenBase() = default;
};
