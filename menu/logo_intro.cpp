/*
 * Plays a timed scene with a lit, chrome-mapped logo and returns the number of the screen that
 * follows. Enter loads the model and the chrome map and sets logoMesh once both are there; Run
 * builds camera, lights and backdrop as locals and loops over frames; Leave gives back what Enter
 * loaded. A null logoMesh is how a failed load reaches Run. In the loop elapsed milliseconds
 * become the timeline value t, which drives the camera, the colours and the fade. The two looks
 * supply paths and times and choose between two branches for lighting, camera and backdrop.
 */
#include "menu/logo_intro.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "engine/camera.h"
#include "engine/draw_helpers.h"
#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/render_device.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/three_ds_model.h"
#include "engine/timer.h"
#include "menu/menu_pointer.h"
#include "menu/screen_id.h"
#include "platform/events.h"

namespace {

void WriteLine(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

// Run adds 1 to T per 100 ms, so from 65 the fade is back at 0 at T 140, after 7.5 s. The 13 s
// limit therefore decides only after a very long frame.
const LogoIntroScreen::Look kDeveloperLook = {
    "menufx.dat/cv3dlogo/3dlogo.3ds", "menufx.dat/cv3dlogo/",     "menufx.dat/cv3dlogo/chrome.jpg",
    "menufx.dat/cv3dlogo/logodown.jpg", "menufx.dat/cv3dlogo/corvalis.bmp", "menufx.dat/cv3dlogo/shadow.tga",
    true, 65.0f, 100.0f, 13000, ScreenMainMenuFromTitle};
// Here the fade is over at T 70, after 7 s, which leaves half a second before the limit.
const LogoIntroScreen::Look kPublisherLook = {
    "menufx.dat/orlalogo/orlamere.3ds", "menufx.dat/orlalogo/",     "menufx.dat/orlalogo/chrome.jpg",
    "menufx.dat/orlalogo/logodown.jpg", "menufx.dat/orlalogo/corvalis.bmp", "menufx.dat/orlalogo/shadow.tga",
    false, 0.0f, 40.0f, 7500, ScreenDeveloperLogo};

float Sin(double k, float t) { return float(std::sin(k * double(t))); }
float Cos(double k, float t) { return float(std::cos(k * double(t))); }

// Only hands the texture back to the device's manager; the object itself still has to be deleted
// by the caller, afterwards.
void ReleaseTexture(RenderDevice* device, Texture* texture) {
  if (device && device->textureManager && texture) device->textureManager->Release(texture);
}

// The textures a model's list holds go back to the device before the model
// deletes them.
void ReleaseModelTextures(RenderDevice* device, ThreeDSModel* model) {
  if (!model || !model->textures) return;
  for (TextureListNode* n = model->textures->head; n; n = n->next) ReleaseTexture(device, n->texture);
}

}  // namespace

float DeveloperLogoFade(float t) {
  if (t < 85) return (t - 65) * 0.04f;
  if (t <= 100) return 1.0f;
  return 1.0f - std::min(t - 100.0f, 40.0f) * 0.025f;
}

// The rise meets the plateau at T 25 (25 x 0.04 = 1); the cap of 20 holds the fade at 0 from T 70
// on.
float PublisherLogoFade(float t) {
  if (t < 25) return t * 0.04f;
  if (t <= 50) return 1.0f;
  return 1.0f - std::min(t - 50.0f, 20.0f) * 0.05f;
}

DeveloperLogoScreen::DeveloperLogoScreen() : LogoIntroScreen(kDeveloperLook) {}

PublisherLogoScreen::PublisherLogoScreen() : LogoIntroScreen(kPublisherLook) {}

// The pointers are cleared first so that each early return leaves a state Leave can handle: what
// was loaded stays set, and logoMesh stays null, which makes Run return ScreenQuit.
void LogoIntroScreen::Enter(RenderDevice*) {
  chrome = nullptr;
  model = nullptr;
  logoMesh = nullptr;
  model = new (std::nothrow) ThreeDSModel(look_.model, look_.folder);
  if (!model || model->loadFailed) return;
  chrome = new (std::nothrow) Texture(look_.chrome, 16, 3);
  if (!chrome || chrome->error) return;
  logoMesh = model->MeshAt(0);
  if (!logoMesh || !logoMesh->mesh) {
    logoMesh = nullptr;
    WriteLine("no carmesh");
    return;
  }
  MeshData* data = logoMesh->mesh;
  // The list ends with a null pointer and the array is the caller's to delete; the materials in it
  // are not.
  if (Material** materials = data->ListMaterials()) {
    for (Material** m = materials; *m; ++m) {
      Material& mat = **m;
      // Materials without a picture of their own keep their loaded look and get no chrome.
      if (!mat.texture) continue;
      mat.texture2 = chrome;
      mat.reserved = 2;
      mat.flags &= ~kMaterialTwoSided;
      mat.opacity = 1.0f;
      mat.SetShadeMode(2);
      mat.SetTransparency(0);
      mat.SetBlend(1, 0);
      mat.r = mat.g = mat.b = 1.0f;
    }
    delete[] materials;
  }
  data->Weld(0.001f);
  if (look_.developer)
    for (int p = 0; p < data->polygonCount; ++p) {
      MeshPolygon& poly = data->polygons[p];
      if (!poly.uv0) continue;
      // Three times the coordinates repeat the first map three times over the same surface: u 0.5
      // becomes 1.5.
      for (int j = 0; j < poly.vertexCount; ++j) poly.uv0[j] = poly.uv0[j].Scaled(3.0f);
    }
}

// Works after a partly failed Enter as well. Textures go back to the device while their objects
// still exist, and only then are the objects deleted. logoMesh belongs to the model, so it is just
// cleared.
void LogoIntroScreen::Leave(RenderDevice* device) {
  if (chrome) {
    ReleaseTexture(device, chrome);
    delete chrome;
    chrome = nullptr;
  }
  if (model) {
    ReleaseModelTextures(device, model);
    model->DestroyContents();
    delete model;
    model = nullptr;
  }
  logoMesh = nullptr;
}

// Returns ScreenQuit only when Enter did not get a logo; every way out of the loop, a quit message
// included, returns look_.next.
int LogoIntroScreen::Run(RenderDevice* device, BitmapFont*, BitmapFont*, Keyboard*) {
  if (!device || !model || model->loadFailed || !logoMesh) return ScreenQuit;
  const bool dev = look_.developer;

  // Camera, scene, lights and target live only as long as this call, while the logo outlives it;
  // that is why the logo is detached before returning.
  Camera camera;
  camera.SetNear(0);
  camera.SetFar(800);
  camera.position = Vec3(-7, 2, 0);
  Scene scene;
  camera.Attach(&scene);
  if (dev) {
    scene.ambient[0] = 0.08f;
    scene.ambient[1] = 0.06f;
    scene.ambient[2] = 0.04f;
  }
  DirectionalLight key;
  key.SetIntensity(1);
  key.Attach(&scene);
  DirectionalLight warm, cool;
  if (dev) {
    key.r = 1;
    key.g = 1;
    key.b = 0.95f;
    key.position = Vec3(0, 0, 0);
    for (DirectionalLight* l : {&warm, &cool}) {
      l->SetIntensity(1);
      l->SetRange(800);
      l->SetInnerRange(150);
      l->Attach(&scene);
      l->SetTarget(logoMesh);
    }
    warm.r = 1, warm.g = 0.9f, warm.b = 0.8f;
    cool.r = 0.8f, cool.g = 0.9f, cool.b = 1;
  } else {
    key.r = 1;
    key.g = 0.95f;
    key.b = 0.95f;
    key.position = Vec3(0, -890, 0);
    key.SetTarget(logoMesh);
  }
  logoMesh->Attach(&scene);
  SceneNode target;
  target.Attach(&scene);
  // The camera looks at this empty node instead of the logo, so the aim can drift by itself; in
  // the publisher's intro it stays at the origin.
  target.position = dev ? Vec3(0, 60, 0) : Vec3(0, 0, 0);
  camera.SetTarget(&target);

  // chrome cannot be null here, since Enter sets logoMesh only after the chrome map has loaded.
  // Enter ignores its device, so the uploads happen now.
  chrome->Upload(device);
  if (model->textures) model->textures->UploadAll(device);
  Texture* cornerTexture = new Texture(look_.corner, 24, 0);
  Texture* backdropTexture = new Texture(look_.backdrop, 16, 1);
  Texture* shadowTexture = new Texture(look_.shadow, 32, 3);
  for (Texture* t : {cornerTexture, backdropTexture, shadowTexture}) t->Upload(device);
  Material corner, backdrop, shadow;
  corner.texture = cornerTexture;
  corner.opacity = 1;
  corner.r = corner.g = corner.b = 1;
  corner.SetBlend(4, 1);
  corner.SetShadeMode(0);
  corner.SetTransparency(1);
  corner.flags |= kMaterialTwoSided;
  backdrop.texture = backdropTexture;
  backdrop.r = backdrop.g = backdrop.b = 1;
  backdrop.extra[0] = backdrop.extra[1] = backdrop.extra[2] = 1;
  backdrop.SetBlend(1, 0);
  backdrop.SetShadeMode(2);
  backdrop.SetTransparency(0);
  backdrop.flags |= kMaterialTwoSided;
  backdrop.opacity = 1;
  shadow.texture = shadowTexture;
  shadow.SetBlend(4, 5);
  shadow.SetShadeMode(0);
  shadow.flags |= kMaterialTwoSided;
  RenderVertex quad[4];

  gTimer.ResetHistory();
  // Read after the loading and uploading above, so that these take nothing from the timeline.
  const int32_t start = gTimer.SmoothedMs();
  int32_t previous = start;
  float t = look_.startT;
  bool ended = false;
  frames = 0;

  for (;;) {
    // Takes up to five messages and then starts the loop over, so a frame is drawn only when no
    // message is waiting.
    if (PeekAppMessage()) {
      bool quit = false;
      for (int i = 0; i < 5; ++i) {
        AppMessage msg;
        if (!GetAppMessage(&msg)) {
          quit = true;
          break;
        }
        TranslateAppMessage(msg);
        DispatchAppMessage(msg);
        if (!PeekAppMessage()) break;
      }
      if (quit) break;
      continue;
    }
    if (CloseRequested()) break;

    static const float kBlack[3] = {0, 0, 0};
    device->SetFramePhase(0);
    device->SetBackgroundColor(kBlack);
    RenderDevice::ClearAll(device);

    const int32_t now = int32_t(gTimer.ElapsedMs());
    // Time drives the motion, not the frame count: a 16 ms frame adds 0.16, a 32 ms frame 0.32.
    t += 0.01f * float(now - previous);
    previous = now;

    if (dev) {
      // The warm light stays on the left, x -100 to -70, and the cool one on the right, x 70 to
      // 100.
      warm.position = Vec3(15 * Sin(0.17, t) - 85, 40 * Sin(0.12, t), 50 * Cos(0.13, t));
      cool.position = Vec3(15 * Sin(0.11, t) + 85, 40 * Sin(0.13, t), 50 * Cos(0.14, t));
      target.position = Vec3(0, 25 * Sin(0.025, t) + 30, 0);
      camera.position = Vec3(120 * Sin(0.033, t), 20 * Sin(0.041, t) + 40, 30 * Sin(0.041, t) + 55);
    } else {
      // A circle of radius 80 about the y axis at heights 40 to 120. By T 70 the angle is 0.043 x
      // 70 = 3.01, just under half a turn.
      camera.position = Vec3(80 * Sin(0.043, t), 40 * Sin(0.051, t) + 80, 80 * Cos(0.043, t));
    }
    const float f = dev ? DeveloperLogoFade(t) : PublisherLogoFade(t);

    // Has to follow the moves above and precede the use of camera.local for the view below.
    scene.UpdateTransforms();

    // The backdrop and the shadow, in the camera's view.
    const Matrix4 identity = Matrix4::Identity();
    Matrix4 view = camera.local;
    view.SetRow(3, camera.position);
    device->SetWorldMatrix(&identity);
    device->SetViewMatrix(&view);
    device->SetPerspective(camera.fieldOfView, 1.0f, camera.near, camera.far);
    if (dev) {
      // Each corner swings in depth at its own rate, by 0 to 24 or 0 to 16 units. The shadow below
      // reuses the same four values, so it stays 3 units in front of the backdrop and the two
      // never cross.
      const float a = 12 * (Sin(0.015, t) + 1), b = 8 * (Sin(0.031, t) + 1);
      const float c = 8 * (Sin(0.052, t) + 1), d = 12 * (Sin(0.043, t) + 1);
      const float s = 6 * Sin(0.0013683, t), q = 6 * Sin(0.0017461, t);
      // Brightness between 0.4 and 1.0, times the fade.
      auto k = [&](double x) { return (0.3f * Sin(x, t) + 0.7f) * f; };
      const float g0 = k(0.158), g1 = k(0.142), g2 = k(0.124), g3 = k(0.131);
      quad[0] = MakeTexturedVertex(-104, -116, -8 - a, g0, g0, g0, 1, s, q);
      quad[1] = MakeTexturedVertex(-104, 124, -8 - b, g1, g1, g1, 1, s, q + 3);
      quad[2] = MakeTexturedVertex(104, 124, -8 - c, g2, g2, g2, 1, s + 3, q + 3);
      quad[3] = MakeTexturedVertex(104, -116, -8 - d, g3, g3, g3, 1, s + 3, q);
      device->SetMaterial(&backdrop);
      device->DrawPolygon(quad, 4);
      device->SetFramePhase(1);
      quad[0] = MakeTexturedVertex(-106, -116, -5 - a, 1, 1, 1, 1, 1, 1);
      quad[1] = MakeTexturedVertex(-106, 124, -5 - b, 0.7f, 0.7f, 0.7f, 1, 1, 0);
      quad[2] = MakeTexturedVertex(106, 124, -5 - c, 0.5f, 0.5f, 0.5f, 1, 0, 0);
      quad[3] = MakeTexturedVertex(106, -116, -5 - d, 0.7f, 0.7f, 0.7f, 1, 0, 1);
    } else {
      const double rates[4] = {0.158, 0.142, 0.124, 0.131};
      const float xs[4] = {-103, -103, 105, 105}, zs[4] = {-108.5f, 99.5f, 99.5f, -108.5f};
      const float us[4] = {0, 0, 3, 3}, vs[4] = {0, 3, 3, 0};
      for (int i = 0; i < 4; ++i) {
        // One wave per corner feeds all three channels with different ranges: red 0.6 to 1.0,
        // green 0.4 to 0.8, blue 0.4 to 1.0, each times the fade.
        const float w = Sin(rates[i], t);
        quad[i] = MakeTexturedVertex(xs[i], -1, zs[i], (0.2f * w + 0.8f) * f, (0.2f * w + 0.6f) * f,
                                     (0.3f * w + 0.7f) * f, 1, us[i], vs[i]);
      }
      device->SetMaterial(&backdrop);
      device->DrawPolygon(quad, 4);
      const float greys[4] = {1, 0.7f, 0.5f, 0.7f};
      const float su[4] = {1, 1, 0, 0}, sv[4] = {1, 0, 0, 1};
      for (int i = 0; i < 4; ++i)
        quad[i] = MakeTexturedVertex(xs[i], 0, zs[i], greys[i], greys[i], greys[i], 1, su[i], sv[i]);
    }
    device->SetMaterial(&shadow);
    device->DrawPolygon(quad, 4);

    // Computed from the full colours each frame instead of scaling the current ones, which would
    // compound the fade.
    key.r = f, key.g = (dev ? 1.0f : 0.95f) * f, key.b = 0.95f * f;
    if (dev) {
      warm.r = f, warm.g = 0.9f * f, warm.b = 0.8f * f;
      cool.r = 0.8f * f, cool.g = 0.9f * f, cool.b = f;
    }
    scene.ambient[0] = 0.08f * f;
    scene.ambient[1] = 0.06f * f;
    scene.ambient[2] = 0.04f * f;

    scene.Cull(&camera);
    // Both passes run again each frame because the chrome mapping depends on the camera, which has
    // moved; they must be finished before the scene is drawn.
    ComputeVertexNormals(logoMesh);
    ComputeChromeUVs(logoMesh->local, logoMesh->position, logoMesh, &camera, 1, 0);
    scene.Draw(device, &camera);
    device->SetFramePhase(1);

    if (pointer) {
      device->SetFramePhase(1);
      pointer->Draw(device);
    }

    device->SetFramePhase(1);
    // With the transform off the corners are screen pixels: a 128 x 128 square ending at (640,
    // 480). It is switched on again after the quad because the next frame's backdrop needs it.
    device->SetState(kStateTransform, 0);
    corner.opacity = f;
    device->SetMaterial(&corner);
    quad[0] = MakeTexturedVertex(512, 352, 0.5f, 1, 1, 1, 0.3f * f, 0, 0);
    quad[1] = MakeTexturedVertex(640, 352, 0.5f, 1, 1, 1, f, 1, 0);
    quad[2] = MakeTexturedVertex(640, 480, 0.5f, 1, 1, 1, f, 1, 1);
    quad[3] = MakeTexturedVertex(512, 480, 0.5f, 1, 1, 1, f, 0, 1);
    device->DrawPolygon(quad, 4);
    device->SetState(kStateTransform, 1);
    device->SetFramePhase(2);
    ++frames;
    lastT = t;
    lastFade = f;

    if (now - start > look_.limitMs || ended) break;
    // The fade is 0 at the start too, so the test against endT keeps the intro from ending at
    // once.
    if (t > look_.endT && f <= 0) ended = true;
  }

  // What Run made goes; the logo stays with the screen until Leave.
  logoMesh->Detach();
  for (Texture* tex : {cornerTexture, backdropTexture, shadowTexture}) {
    ReleaseTexture(device, tex);
    delete tex;
  }
  return look_.next;
}
