// The two logo intros between the title and the main menu: the publisher's
// logo (1001, then 1002) and the developer's (1002, then the main menu). Each
// loads a chrome-mapped 3DS logo from "menufx.dat", lights it with coloured
// lights, swings the camera round it on a fixed timeline over a textured
// backdrop and a soft shadow, shows a caption picture in the lower right
// corner and fades in and out. Neither reacts to keys or buttons.
//
// The one thing to know: the timeline counts hundredths of a second (T); the
// intro ends on the frame after the fade has reached 0, or at its time
// limit when frames are very slow.
#pragma once
#include "engine/chrome_map.h"
#include "menu/screen_base.h"

class Camera;
class MeshObject;
class SceneNode;
class Texture;
class ThreeDSModel;

class LogoIntroScreen : public ScreenBase {
 public:
  // What tells the two intros apart.
  struct Look {
    const char* model;        // the logo's 3DS file
    const char* folder;       // its texture folder
    const char* chrome;       // the chrome map
    const char* corner;       // the caption picture in the corner
    const char* backdrop;
    const char* shadow;
    bool developer;           // the developer's intro (three lights, the waving backdrop)
    float startT;             // where the timeline starts
    float endT;               // past this and faded out, the intro ends
    int limitMs;              // the intro ends after this at the latest
    int next;                 // the screen that follows
  };

  void Enter(RenderDevice* device) override;
  int Run(RenderDevice* device, BitmapFont* font, BitmapFont* font2, Keyboard* keyboard) override;
  void Leave(RenderDevice* device) override;

  Texture* chrome = nullptr;
  ThreeDSModel* model = nullptr;
  MeshObject* logoMesh = nullptr;  // the model's mesh 0; not owned

  // What the last Run came to (for the tests).
  int frames = 0;
  float lastT = 0;
  float lastFade = 0;

 protected:
  explicit LogoIntroScreen(const Look& look) : look_(look) {}
  ~LogoIntroScreen() = default;

 private:
  Look look_;
};

class DeveloperLogoScreen : public LogoIntroScreen {
 public:
  DeveloperLogoScreen();
  ~DeveloperLogoScreen() = default;
};

class PublisherLogoScreen : public LogoIntroScreen {
 public:
  PublisherLogoScreen();
  ~PublisherLogoScreen() = default;
};

// The fades of the two timelines, 0..1.
float DeveloperLogoFade(float t);
float PublisherLogoFade(float t);

// The chrome pass the intros and the showroom run every frame: the race's
// smooth normals and chrome mapping (engine/chrome_map.h) under the names the
// menus know them by.
inline void ComputeVertexNormals(MeshObject* mesh) { ComputeSmoothNormals(mesh); }
inline void ComputeChromeUVs(const Matrix4& local, const Vec3& position, MeshObject* mesh, SceneNode* viewer, int set,
                             float vOffset) {
  ComputeChromeMapping(local, position, mesh, viewer, set, vOffset);
}
