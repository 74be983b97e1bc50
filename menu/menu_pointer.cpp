/*
 * Shows an animated mouse pointer as one tinted screen quad, with the picture chosen by the clock.
 * The constructor loads the frames and the material, Upload must pass them to the device before
 * drawing, and Release takes them back before the destructor deletes them. The invalid flag links
 * these steps: once set, Draw and Upload do nothing.
 */
#include "menu/menu_pointer.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/material.h"
#include "engine/render_device.h"
#include "engine/texture.h"
#include "media/image.h"
#include "media/input.h"
#include "menu/menu_clock.h"

// Each picture lasts 32 ms: 100 ms gives frame 3.
int PointerFrameAt(int ms) {
  // Unsigned, so that a clock past 2^31 ms keeps counting frames forward.
  return int((uint32_t(ms) / 32u) % uint32_t(kPointerFrames));
}

// invalid is cleared only by the last line, so an early return leaves it untouched, and the frames
// loaded so far wait for the destructor.
MenuPointer::MenuPointer() {
  for (int i = 0; i < kPointerFrames; ++i) {
    char path[64];
    std::snprintf(path, sizeof path, "vk.dat/menu/pointer/point%03d.tga", i + 1);
    Image* image = new (std::nothrow) Image(path);
    if (!image) return;
    if (image->error || !image->valid || !image->pixels) {
      delete image;
      return;
    }
    frames[i] = Texture::TextureFromImage(image, "whatever", image->format, 0);
    delete image;
    if (!frames[i] || frames[i]->error) return;
  }
  material = new (std::nothrow) Material;
  if (!material) return;
  material->SetShadeMode(2);
  material->SetTransparency(0);
  material->flags |= kMaterialTwoSided;
  material->r = material->g = material->b = 1.0f;
  material->extra[0] = material->extra[1] = material->extra[2] = 1.0f;
  material->opacity = 1.0f;
  material->texture = frames[1];
  material->SetBlend(4, 5);
  invalid = 0;
}

MenuPointer::~MenuPointer() {
  for (Texture*& frame_ : frames) {
    delete frame_;
    frame_ = nullptr;
  }
  delete material;
}

// A missing frame is noted and passed over, while a failed upload stops the loop; either one
// disables the pointer.
void MenuPointer::Upload(RenderDevice* device) {
  if (invalid || !device) return;
  for (Texture* t : frames) {
    if (!t) {
      invalid = 1;
      continue;
    }
    if (!t->Upload(device)) {
      invalid = 1;
      return;
    }
  }
}

// Does not test invalid, so frames uploaded before a failure are handed back too.
void MenuPointer::Release(RenderDevice* device) {
  if (!device || !device->textureManager) return;
  for (Texture* t : frames)
    if (t) device->textureManager->Release(t);
}

void MenuPointer::Draw(RenderDevice* device) {
  if (!device || invalid || !material) return;
  // Without a mouse the pointer stays at the last x and y.
  if (mouse) {
    x = float(mouse->GetX());
    y = float(mouse->GetY());
  }
  if (!frames[frame]) return;
  frame = PointerFrameAt(MenuNow());
  Texture* t = frames[frame];
  if (!t) return;
  const float w = float(t->width) * scale, h = float(t->height) * scale;
  struct Corner {
    float x, y, u, v, r, g, b;
  };
  // Clockwise from the hot spot at the top left, which is untinted; the opposite corner is
  // darkest.
  const Corner corners[4] = {{x, y, 0, 0, 1, 1, 1},
                             {x + w, y, 1, 0, 1, 0.8f, 0.4f},
                             {x + w, y + h, 1, 1, 0.4f, 0.3f, 0.2f},
                             {x, y + h, 0, 1, 1, 0.8f, 0.4f}};
  RenderVertex quad[4];
  for (int i = 0; i < 4; ++i) {
    std::memset(&quad[i], 0, sizeof quad[i]);
    quad[i].position = Vec3(corners[i].x, corners[i].y, 0.8f);
    quad[i].uv0 = quad[i].uv1 = Vec2(corners[i].u, corners[i].v);
    quad[i].r = corners[i].r;
    quad[i].g = corners[i].g;
    quad[i].b = corners[i].b;
    quad[i].alpha = 1.0f;
  }
  material->texture = t;
  device->SetState(kStateTransform, 0);
  device->SetMaterial(material);
  device->DrawPolygon(quad, 4);
  device->SetState(kStateTransform, 1);
}
