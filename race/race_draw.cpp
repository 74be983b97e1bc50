#include "race/race_draw.h"

namespace {
RaceView gEmptyView;
RaceView* gView = &gEmptyView;
}  // namespace

RaceView::~RaceView() = default;
int RaceView::CurrentSlot() { return 1; }
Car* RaceView::CarInSlot(int) { return nullptr; }
int RaceView::CarBlock(int) { return 0; }
int RaceView::CarPositionInBlock(int) { return 0; }
void RaceView::SetCarPositionInBlock(int, int) {}
int RaceView::DriverActive(int) { return 0; }
int RaceView::PoliceChase() { return 0; }
int RaceView::FrameCount() { return 0; }
int RaceView::ViewDistance() { return 420; }
float RaceView::NextRaceRandomFloat() { return 0.5f; }
int RaceView::BlockCount() { return 0; }
int RaceView::BlockSection(int) { return 0; }
int RaceView::BlockLightStyle(int) { return 3; }
Vec3 RaceView::RoadCentreAt(int, float, Vec3* across) {
  if (across) *across = Vec3(0, 0, 0);
  return Vec3(0, 0, 0);
}
float RaceView::RoadHeightAt(float, float) { return 0.0f; }
int RaceView::LanePositionCount() { return 0; }
Vec2 RaceView::LaneSample3(int) { return Vec2(0, 0); }

void SetRaceView(RaceView* view) { gView = view ? view : &gEmptyView; }
RaceView& CurrentRaceView() { return *gView; }
