// The menu library's empty 3D scene, which eight menu screens draw every
// frame (it has nothing in it yet), and the pool of text effects that is
// built with the program and that no screen draws with.
#pragma once
#include "engine/camera.h"
#include "engine/scene.h"
#include "menu/text_effect.h"

extern Scene gMenuScene;
extern Camera gMenuCamera;  // not part of the scene
extern Light gMenuLight;

constexpr int kTextEffectPoolSize = 16;
extern TextEffect gTextEffectPool[kTextEffectPoolSize];

// Transforms, culls and draws the menu scene through the menu camera.
void RenderMenuScene(RenderDevice* device);
// The scene's ambient colour becomes level x (0.4, 0.35, 0.3).
void SetMenuSceneAmbient(float level);
