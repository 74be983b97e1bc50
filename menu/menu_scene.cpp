/*
 * Owns the menu's global scene, camera, light and text-effect pool, and draws the scene in three
 * steps that share one camera: transforms are updated first, then culling runs, and drawing comes
 * last.
 */
#include "menu/menu_scene.h"

Scene gMenuScene;
Camera gMenuCamera;
Light gMenuLight;

TextEffect gTextEffectPool[kTextEffectPoolSize] = {
    TextEffect(512), TextEffect(512), TextEffect(512), TextEffect(512), TextEffect(512), TextEffect(512),
    TextEffect(512), TextEffect(512), TextEffect(512), TextEffect(512), TextEffect(512), TextEffect(512),
    TextEffect(512), TextEffect(512), TextEffect(512), TextEffect(512)};

void RenderMenuScene(RenderDevice* device) {
  gMenuScene.UpdateTransforms();
  gMenuScene.Cull(&gMenuCamera);
  gMenuScene.Draw(device, &gMenuCamera);
}

void SetMenuSceneAmbient(float level) {
  gMenuScene.ambient[0] = level * 0.4f;
  gMenuScene.ambient[1] = level * 0.35f;
  gMenuScene.ambient[2] = level * 0.3f;
}
