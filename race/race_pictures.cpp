#include "race/race_pictures.h"

#include "engine/camera.h"
#include "race/car.h"
#include "race/race_globals.h"

void SetUpRacePictures(RenderDevice*, Scene*, int, BitmapFont*) {}

void TearDownRacePictures(RenderDevice*) {}

void DrawRaceSky(RenderDevice*, Camera*, int) {}

void UpdateRaceRoadside(int, int, int, int, int) {}

void DrawRaceSceneExtras(RenderDevice*, Camera*, Scene*, float) {}

void UpdateRaceCamera(int, Camera* camera, float, float, float distanceScale) {
  // Behind and above the player's car, looking at it.
  Car* car = gRaceCars[kPlayerSlot];
  if (!camera || !car) return;
  Vec3 forward = car->local.Row(2);
  forward.y = 0.0f;
  forward.Normalize();
  if (Vec3::LengthSquared(forward) == 0.0f) forward = Vec3(0, 0, 1);
  Vec3 eye = car->position.Subtract(forward.Scale(140.0f * distanceScale)).Add(Vec3(0, 55.0f * distanceScale, 0));
  Vec3 look = car->position.Add(Vec3(0, 15.0f, 0));
  camera->position = eye;
  camera->world.SetRow(3, eye);
  // The camera aims at its target node when it has one.
  if (camera->target)
    camera->target->position = look;
  else
    camera->LookAtPoint(look);
}

void UpdateRaceSmoke(Camera*) {}

void DrawRaceCarEffects(RenderDevice*, Camera*) {}

void DrawRaceHud(RenderDevice*, BitmapFont*, const RaceHudInfo&) {}
