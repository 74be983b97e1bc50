/*
 * Stores up to eight anchor points per block and joins neighbouring points of one block with
 * sagging line strips. AddAnchor appends to the block's row and raises its count, and Draw reads
 * the same two arrays, so the order of adding decides which points are joined. A block with n
 * anchors gives n - 1 wires, and one with fewer than two gives none.
 */
#include "race/overhead_wires.h"

#include "engine/camera.h"
#include "engine/draw_helpers.h"
#include "engine/material.h"
#include "engine/render_device.h"
#include "race/race_draw.h"

const float kWireSag[7] = {30, 44, 50, 50, 44, 30, 0};
const float kWireGrey[7] = {0.04f, 0.07f, 0.1f, 0.1f, 0.07f, 0.04f, 0};

WireAnchors::WireAnchors() {
  for (int b = 0; b < kWireBlocks; ++b) {
    counts[b] = 0;
    for (Vec3& a : anchors[b]) a = Vec3(0, 0, 0);
  }
  material_ = new Material;
  material_->SetShadeMode(0);
}

WireAnchors::~WireAnchors() { delete material_; }

void WireAnchors::AddAnchor(int block, Vec3 p) {
  if (block < 1 || block > kWireBlocks - 1) return;
  if (counts[block] >= kWireAnchorsPerBlock) return;
  anchors[block][counts[block]++] = p;
}

int WireAnchors::Draw(RenderDevice* device, Camera* camera) {
  if (!device || !camera) return 0;
  RaceView& view = CurrentRaceView();
  device->SetFramePhase(1);
  device->SetViewMatrix(&camera->world);
  device->SetPerspective(camera->fieldOfView, 1.0f, camera->near, camera->far);
  if (camera->parent) device->SetWorldMatrix(&camera->parent->world);
  // The wires are plain lines whatever was drawn before.
  device->SetMaterial(material_);
  const int b = view.CarBlock(1);
  if (b >= 0 && b < kWireBlocks && b <= view.BlockCount() - 2) {
    for (int i = 0; i + 1 < counts[b]; ++i) {
      const Vec3 from = anchors[b][i], to = anchors[b][i + 1];
      device->BeginPrimitive(kPrimLineStrip);
      RenderVertex v = MakeVertex(from, 0, 0, 0);
      device->AddVertex(&v);
      // The seventh point has t = 1 and sag 0, so the strip ends on the next anchor; at j = 2 the
      // point is 3/7 along and 50 lower.
      for (int j = 0; j < 7; ++j) {
        const float t = float(j + 1) / 7.0f;
        Vec3 p = from.Add(to.Subtract(from).Scale(t));
        p.y -= kWireSag[j];
        const float c = kWireGrey[j];
        v = MakeVertex(p, c, c, c);
        device->AddVertex(&v);
      }
      device->AddVertex(nullptr);
    }
  }
  device->SetFramePhase(1);
  return 1;
}
