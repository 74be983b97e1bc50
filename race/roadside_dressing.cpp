/*
 * Fills gRoadsideObjects for a race and then runs it frame by frame. DressTrack walks the blocks,
 * cuts each into slots by its section's density, picks a scenery row by weight or by rule, builds
 * the object and hangs lights, glows and wire anchors on it. The objects of one block lie next to
 * each other in the list, and both the visibility update and the blinking lamps find them by
 * index. So the list must not be reordered or shortened on its own; DeleteRoadsideObjects clears
 * it together with the tables that point into it.
 */
#include "race/roadside_dressing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "engine/glow_sprites.h"
#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/scene.h"
#include "engine/three_ds_model.h"
#include "race/configs.h"
#include "race/lane_path.h"
#include "race/overhead_wires.h"
#include "race/race_random.h"
#include "race/race_resources.h"
#include "race/road_geometry.h"
#include "race/roadside.h"
#include "race/track_block.h"

std::vector<RoadsideObject*> gRoadsideObjects;
int gBlockFirstRoadsideObject[149] = {};
int gFlickerObjects[kMaxFlickerObjects] = {};
int gFlickerObjectCount = 0;

namespace {

// The glow materials of the dressing (one per glow picture and blend) and
// the lights it hung on the blocks' own lights.
struct DressingParts {
  Material* streetGlow = nullptr;
  Material* streetGlow2 = nullptr;
  Material* trafficGlow = nullptr;
  // These hang under the blocks' lights and no roadside object owns them, so they are kept here to
  // be deleted.
  std::vector<SceneNode*> blockLights;
} gParts;

bool In(int v, std::initializer_list<int> list) {
  for (int x : list)
    if (x == v) return true;
  return false;
}
bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }
bool IsCitySection(int s) { return InRange(s, 11, 17); }

// Makes the material on first need and keeps it in slot, so later glows share it and texture no
// longer matters. DeleteRoadsideObjects empties the slots again.
Material* GlowMaterial(Material** slot, Texture* texture) {
  if (!*slot) {
    GlowElement e;
    GlowElement::Init(&e, texture);
    e.material->SetBlend(1, 1);
    // A glow adds light; it never hides what is drawn after it.
    e.material->SetTransparency(2);
    *slot = e.material;
  }
  return *slot;
}

// A one-element glow set of the given size at the parent's origin (or at p).
GlowSpriteSet* NewGlow(Material* material, float size, SceneNode* parent, const Vec3& p = Vec3(0, 0, 0)) {
  GlowElement e;
  e.material = material;
  e.position = p;
  e.sizeFactor = size;
  e.axisU = Vec2(1, 0);
  e.axisV = Vec2(0, 1);
  e.depthBias = 0;
  GlowSpriteSet* set = new GlowSpriteSet(1, e);
  set->Attach(parent);
  return set;
}

// The node's full world matrix, its topmost ancestor's position included
// (a block off the scene still has its place).
Matrix4 ChainWorld(const SceneNode* node) {
  // Transforms are for row vectors, so each step up the chain multiplies on the right: the node's
  // own first, then its parent's. The walk stops before a scene node that has no parent.
  Matrix4 m = Matrix4::Identity();
  for (const SceneNode* n = node; n && !(n->type == kNodeScene && !n->parent); n = n->parent) {
    Matrix4 l = n->local;
    const Vec3& pivot = n->pivot;
    // Turns about the pivot: the pivot is moved to the origin, local applied, and the pivot moved
    // back.
    if (pivot.x != 0 || pivot.y != 0 || pivot.z != 0)
      l = Matrix4::Translation(pivot.Negated()).Multiply(l).Multiply(Matrix4::Translation(pivot));
    m = m.Multiply(l.Multiply(Matrix4::Translation(n->position)));
  }
  return m;
}

// Takes a world point into the frame ChainWorld returned. The origin is subtracted first, so the
// inverse's translation row is cleared to keep it from counting twice. With an unturned frame at
// (100, 0, 0), the point (130, 5, 0) becomes (30, 5, 0).
Vec3 IntoFrame(const Vec3& p, const Matrix4& world) {
  const Vec3 d = p.Subtract(world.Row(3));
  Matrix4 inverse = Matrix4::InverseRotation(world);
  inverse.m[3][0] = inverse.m[3][1] = inverse.m[3][2] = 0;
  return d.Transformed(inverse);
}

// GetRoadAcross takes no block or percent, so it is read straight after RoadCentreAt; keep the two
// calls together. The unit length matters, since DressTrack scales across to pull objects closer.
Vec3 RoadPoint(int block, float percent, Vec3* across) {
  const Vec3 c = RoadCentreAt(block, percent);
  Vec3 a = GetRoadAcross();
  a.Normalize();
  *across = a;
  return c;
}

struct BlockDressing {
  int index = 0;
  int section = 0;
  const RoadSectionInfo* info = nullptr;
  TrackBlock* block = nullptr;
  // Starts at 0 on each block and flips at random after a placed object; AddWire reads it to
  // choose which side carries the wire.
  int toggle = 0;
  int borderPlaced = 0;
};

// What one slot will hold: the scenery row, the place along the block in percent and the side as
// RoadsideObject takes it. sideMode 0 leaves the side to chance.
struct Slot {
  int type = 32;
  float p = 0;
  int sideMode = 0;
  bool lamp = false;
};

int SectionOf(int block) {
  TrackBlock* b = GetTrackBlock(block);
  // -1 is in none of the section lists below, so a neighbour that does not exist matches no rule.
  return b ? b->section : -1;
}

// Rules 3.4: lamps at their spacing, the track file's entry, and the
// signs and buildings of some sections.
void ApplySlotRules(const BlockDressing& d, const TrackConfig& track, int k, int blockCount, Slot* slot) {
  const float density = d.info->density;
  const float start = d.info->rangeStart, end = d.info->rangeEnd;
  const int s = d.section;
  // Single lamps, four per unit of density, each on a random side. With density 1, k 0 to 3 give
  // 12.5, 37.5, 62.5 and 87.5 percent. A slot outside the section's range keeps its random pick.
  if (In(s, {1, 2, 42, 43, 45, 47, 51, 53})) {
    if (k < int(density * 4)) {
      const float q = (0.25f / density * float(k) + 0.125f / density) * 100.0f;
      if (start < q && q < end) {
        slot->p = q;
        slot->type = 0;
        slot->lamp = true;
      }
    }
  } else if (k < int(density * 8)) {
    // Lamps in facing pairs: two slots share one place. With density 1, k 0 and 1 both give 12.5
    // percent, on sides 1 and 2, and k 2 and 3 give 37.5. lampSides is a bit mask of the sides
    // that may carry a lamp.
    const int j = k / 2;
    const float q = (float(j) * 0.25f / density + 0.125f / density) * 100.0f;
    const int side = (k % 2) + 1;
    if (q > start && q < end && (d.block->lampSides & side)) {
      slot->type = 1;
      slot->p = q;
      slot->lamp = true;
      slot->sideMode = side;
    }
  }

  const int i = d.index;
  const TrackTableEntry& t = track.tableT[i];
  const float v = t.value;
  const int w = t.number;
  // The pair -1 and -1 marks a block without an entry. A number of 5 with value 0.25 puts row 5 at
  // 25 percent, once per block, in slot 8.
  if (v != -1.0f || w != -1) {
    // The entry's type is a scenery row; anything else is not placed.
    if (k == 8 && w > 0 && w < kSceneryTypeRows && v >= 0) {
      slot->type = w;
      slot->p = 100.0f * v;
      slot->sideMode = 2;
    }
    // A block with an entry gets none of the rules below, in any slot.
    return;
  }
  const bool twoAfter = i + 2 < blockCount;
  const bool oneAfter = i + 1 < blockCount;
  // The fixed slot numbers below place a thing at most once per block. They need enough slots:
  // density 0.25 gives slots 0 to 15, so the rules for 18 and above never run there.
  if (k == 8) {
    if (In(s, {9, 10, 14})) {
      slot->type = 13;
      slot->p = 40;
      slot->sideMode = 2;
    }
  } else if (k == 18) {
    if (!twoAfter) return;
    const int before = SectionOf(i - 1), after = SectionOf(i + 1);
    const bool beforeFenced = before == 1 || before == 2, afterFenced = after == 1 || after == 2;
    // Row 7 goes on a block of these sections when neither neighbour is of section 1 or 2. A block
    // of another section gets row 10 when both neighbours are. Either keeps the place DressTrack
    // worked out for the slot.
    if (In(s, {1, 2, 9, 10})) {
      if (!beforeFenced && !afterFenced) {
        slot->type = 7;
        slot->sideMode = 2;
      }
    } else if (beforeFenced && afterFenced) {
      slot->type = 10;
      slot->sideMode = 2;
    }
  } else if (k == 48) {
    if (twoAfter && In(SectionOf(i + 1), {9, 10, 14})) {
      slot->type = 9;
      slot->sideMode = 2;
    }
  } else if (k == 32 || k == 33 || k == 62 || k == 63) {
    if (s == 11 || s == 15) {
      // Slots 32 and 33 stand at the middle of the block, 62 and 63 at its end; the even one takes
      // side 1 and the odd one side 2, so buildings face each other.
      slot->p = k > 39 ? 100.0f : 50.0f;
      slot->sideMode = (k % 2) + 1;
      const float r = NextRaceRandomFloat();
      slot->type = r < 0.5f ? 14 : r < 0.6f ? 15 : r < 0.7f ? 16 : r < 0.8f ? 17 : r < 0.9f ? 18 : 19;
    }
  } else if (oneAfter) {
    const TrackBlock* b = d.block;
    const bool curved = b->shaped && (b->direction.x != 0 || b->direction.z != 0);
    const float curvature = b->direction.z;
    if (curved && std::fabs(curvature) > 0.4f) {
      slot->type = curvature > 0 ? 11 : 12;
      slot->p = 55;
      slot->sideMode = 2;
    }
  }
}

// Rule 3.7: the lamp's light (or two), its glow and maybe its blinking.
void LightLamp(RoadsideObject* object, int index) {
  ThreeDSModel* model = object->model ? object->model->model : nullptr;
  if (!model) return;
  // A lamp model has either one node "light", or "light1" with an optional "light2". Only finding
  // both of the numbered ones makes it two-armed, which also changes the colour and the glow
  // picture.
  SceneNode* one = model->FindNodeObject("light");
  SceneNode* second = nullptr;
  if (!one) {
    one = model->FindNodeObject("light1");
    if (one) second = model->FindNodeObject("light2");
  }
  if (!one) return;
  const bool twoArmed = second != nullptr;
  const float g = twoArmed ? 0.4f : 0.9f, b = twoArmed ? 0.1f : 0.8f;
  Material* glow = twoArmed ? GlowMaterial(&gParts.streetGlow2, gStreetLightGlow2Texture)
                            : GlowMaterial(&gParts.streetGlow, gStreetLightGlowTexture);
  // Node positions are taken times 10, as in LightBuilding and AddWire, and the light sits 2
  // lower: a node at height 5 gives 48.
  Vec3 at = one->position.Scale(10.0f);
  at.y -= 2;
  PointLight* light = NewPointLight(340, 440, 1.0f, g, b, at, object);
  object->Own(light);
  object->light = light;
  // The glow hangs under the light, not the object, so detaching the light in UpdateBlinkingLamps
  // takes the glow with it. It is owned after the light and so deleted before it.
  object->Own(NewGlow(glow, 48, light));
  // index is the place the object will get in gRoadsideObjects, which holds only because
  // DressTrack pushes it next. The random draw is taken only while there is room for another
  // single-armed lamp.
  if (!twoArmed && gFlickerObjectCount < kMaxFlickerObjects && NextRaceRandomFloat() < 0.01f)
    gFlickerObjects[gFlickerObjectCount++] = index;
  // Replaces the random scale DressTrack set, so lamps stay attached further out than other
  // objects.
  object->distanceScale = 1.2f;
  if (twoArmed) {
    Vec3 at2 = second->position.Scale(10.0f);
    at2.y -= 2;
    PointLight* light2 = NewPointLight(340, 440, 1.0f, 0.4f, 0.1f, at2, object);
    object->Own(light2);
    object->Own(NewGlow(glow, 48, light2));
  }
}

// Rule 3.9: the windows and signs of houses and city blocks.
void LightBuilding(RoadsideObject* object, int type) {
  ThreeDSModel* model = object->model ? object->model->model : nullptr;
  if (!model) return;
  Material* glow = GlowMaterial(&gParts.streetGlow, gStreetLightGlowTexture);
  Material* flare = GlowMaterial(&gParts.trafficGlow, gTrafficLightGlowTexture);
  for (auto* c = model->meshes.head; c; c = c->next) {
    MeshObject* mesh = c->object;
    const char* name = mesh->name.Raw() ? mesh->name.Raw() : "";
    const Vec3 at = mesh->position.Scale(10.0f);
    if (std::strncmp(name, "light", 5) == 0) {
      if (type == 14) {
        // True for exactly "light01" to "light04". On row 14 these get a small glow and no light,
        // which keeps the number of lights down; its other "light" nodes get both, and the other
        // rows a light alone.
        const bool small = std::strlen(name) == 7 && std::strncmp(name, "light0", 6) == 0 && name[6] >= '1' &&
                           name[6] <= '4';
        if (small) {
          object->Own(NewGlow(glow, 32, object, at));
        } else {
          // Two separate draws, r2 for green and r1 for blue. With both at 0.5 the colour is 1,
          // 0.9, 0.85.
          const float r1 = NextRaceRandomFloat(), r2 = NextRaceRandomFloat();
          object->Own(NewPointLight(240, 400, 1.0f, 0.8f + 0.2f * r2, 0.7f + 0.3f * r1, at, object));
          object->Own(NewGlow(glow, 64, object, at));
        }
      } else {
        const float r1 = NextRaceRandomFloat(), r2 = NextRaceRandomFloat();
        object->Own(NewPointLight(360, 560, 1.0f, 0.7f + 0.2f * r2, 0.4f + 0.5f * r1, at, object));
      }
    }
    if (std::strncmp(name, "flare", 5) == 0) object->Own(NewGlow(flare, 24 + 8 * NextRaceRandomFloat(), object, at));
  }
}

// Rule 3.8: the lamp's wire anchor.
void AddWire(RoadsideObject* object, int block, int sideMode, int toggle, WireAnchors* wires) {
  ThreeDSModel* model = object->model ? object->model->model : nullptr;
  if (!wires || !model) return;
  SceneNode* line = model->FindNodeObject("line");
  if (!line) return;
  // A lamp on side 1 carries a wire while toggle is 0, one on side 2 while it is 1. With sideMode
  // 0 the toggle is not looked at.
  if ((sideMode == 1 && toggle != 0) || (sideMode == 2 && toggle != 1)) return;
  const Vec3 p = line->position.Scale(10.0f);
  Matrix4 turn = object->local;
  // Only the turn is wanted here, as the position is added separately. That position must be
  // final, so RaiseBy has to come before this call.
  turn.m[3][0] = turn.m[3][1] = turn.m[3][2] = 0;
  wires->AddAnchor(block, p.Transformed(turn).Add(object->position));
}

// Rule 4: the coloured lights of the tunnels.
void AddLightRows(int block, int section, TrackBlock* b) {
  if (!b || !b->light) return;
  if (!(InRange(section, 4, 7) || InRange(section, 30, 33) || section == 41 || section == 59)) return;
  // Sections 6 and 32 are lit from 60 percent on, 7 and 33 only up to 40, which gives four lights
  // instead of ten.
  const float from = (section == 6 || section == 32) ? 60.0f : 0.0f;
  const float to = (section == 7 || section == 33) ? 40.0f : 100.0f;
  const Matrix4 frame = ChainWorld(b->light);
  int n = 0;
  for (float p = from; p < to; p += 10, ++n) {
    const float r = NextRaceRandomFloat();
    Vec3 across;
    Vec3 at = RoadPoint(block, p, &across);
    // Odd lights go to the other side, so the row alternates.
    if (n % 2) across = across.Negated();
    // One draw sets distance, height and colour together. With r 0.5 the light is 70 from the
    // centre, 65 above the road (45 in sections 41 and 59), with green 0.5 and blue 0.15.
    at = at.Add(across.Scale((3 * r + 2) * 20));
    at.y += (section == 41 || section == 59) ? (r + 1) * 1.5f * 20 : (1.5f * r + 2.5f) * 20;
    gParts.blockLights.push_back(
        NewPointLight(340, 400, 1.0f, 0.2f + 0.6f * r, 0.3f * r, IntoFrame(at, frame), b->light));
  }
}

}  // namespace

float TotalSceneryWeight() {
  float w = 0;
  for (int t = 0; t < kSceneryTypeRows; ++t) w += gSceneryTypeTable[t].weightPlain;
  return w;
}

// Takes the rows' weights off v until nothing is left. With weights 2, 3 and 5, a v of 4 goes to
// 2, then to -1, and picks row 1.
int PickSceneryRow(float v, int section) {
  for (int t = 0; t < kSceneryTypeRows; ++t) {
    v -= IsCitySection(section) ? gSceneryTypeTable[t].weightCity : gSceneryTypeTable[t].weightPlain;
    if (v <= 0) return t;
  }
  return kSceneryTypeRows - 1;
}

int DressTrack(const TrackConfig& track, int runMode, WireAnchors* wires) {
  DeleteRoadsideObjects();
  SeedRaceRandomFromTime();
  const float total = TotalSceneryWeight();
  const int blockCount = std::min(GetBlockCount(), kMaxTrackBlocks);
  const int border = track.BorderBlock();
  for (int i = 0; i < blockCount; ++i) {
    BlockDressing d;
    d.index = i;
    d.block = GetTrackBlock(i);
    // Written before the skip below, so a block that gets nothing still has a valid, empty run.
    gBlockFirstRoadsideObject[i] = int(gRoadsideObjects.size());
    if (!d.block || d.block->section < 0 || d.block->section >= kRoadSectionRows) continue;
    d.section = d.block->section;
    d.info = &gRoadSectionTable[d.section];
    const float density = d.info->density;
    const bool hasSlots = d.info->rangeStart != d.info->rangeEnd && density > 0;
    const int slots = hasSlots ? int(density * 64) : 0;
    // The second condition keeps the border block going until its sign stands, even when it has no
    // slots at all.
    for (int k = 0; k < slots || (i == border && !d.borderPlaced); ++k) {
      Slot slot;
      slot.type = PickSceneryRow(NextRaceRandomFloat() * total, d.section);
      // Spreads the slots over the range from its 10 percent mark to just under 90: with density 1
      // and range 0 to 100, the first is at 10 and the last at 88.75. Without slots the density
      // may be 0, so nothing is divided.
      if (slots > 0)
        slot.p = (float(k) / (density * 64) * 0.8f + 0.1f) * (d.info->rangeEnd - d.info->rangeStart) +
                 d.info->rangeStart;
      // Slot 9 takes the border sign; with fewer than 10 slots the first one does.
      if (i == border && (k == 9 || (slots < 10 && !d.borderPlaced))) {
        slot.type = runMode == 1 ? 22 : 21;
        slot.p = 0;
        d.borderPlaced = 1;
      } else {
        ApplySlotRules(d, track, k, blockCount, &slot);
      }

      Vec3 across;
      Vec3 point = RoadPoint(i, slot.p, &across);
      // The object stands on the ground where it ends up (its height below),
      // not on the road's own height as well.
      point.y = 0;
      const int t = slot.type;
      const bool sign = InRange(t, 0, 13) || t == 29 || t == 30;
      if (sign) {
        // A shorter across shortens the random distance too: 0.7 turns 100 into 70.
        if (In(d.section, {2, 18, 28, 29, 35, 36, 42, 46, 47, 48, 52, 53, 58}))
          across = across.Scale(0.7f);
        else if (d.section == 3 || d.section == 21 || InRange(d.section, 24, 27) || d.section == 34 ||
                 InRange(d.section, 37, 40))
          across = across.Scale(0.45f);
      } else if (d.section == 3 || InRange(d.section, 12, 13) || d.section == 21 || InRange(d.section, 24, 27) ||
                 d.section == 34 || InRange(d.section, 37, 40) || InRange(d.section, 54, 57)) {
        // In these sections rows outside the sign group leave the slot empty, save the border rows
        // 21 and 22.
        if (!(InRange(t, 2, 13) || t == 21 || t == 22)) continue;
      }

      const SceneryType* row = GetSceneryType(t);
      RoadsideObject* object = nullptr;
      if (row->path[0]) {
        object = new RoadsideObject(&gSceneryModels[t], t, point, across, 0.0f, slot.sideMode);
        const float r1 = NextRaceRandomFloat(), r2 = NextRaceRandomFloat();
        object->distanceScale = (r1 + r2) * 0.15f + 0.6f;
      } else {
        const int variant = row->textureDir[0] == '1' ? 1 : 0;
        object = new RoadsideObject(t, point, across, 0.0f, gBillboardMaterials[variant]);
        const float r1 = NextRaceRandomFloat(), r2 = NextRaceRandomFloat();
        object->distanceScale = (r1 + r2) * 0.2f + 0.5f;
      }
      if (object->BuildFailed()) {
        delete object;
        gBlockFirstRoadsideObject[i + 1] = int(gRoadsideObjects.size());
        return 0;
      }
      // The ground where the object stands, on this block.
      object->RaiseBy(RoadHeightAtBlock(i, object->position.x, object->position.z));
      const int index = int(gRoadsideObjects.size());
      if (slot.lamp) LightLamp(object, index);
      AddWire(object, i, slot.sideMode, d.toggle, wires);
      if (InRange(t, 14, 19)) LightBuilding(object, t);
      object->attached = 0;
      gRoadsideObjects.push_back(object);
      if (NextRaceRandomFloat() < 0.1f) d.toggle = !d.toggle;
    }
    AddLightRows(i, d.section, d.block);
  }
  gBlockFirstRoadsideObject[blockCount] = int(gRoadsideObjects.size());
  // Blocks past the last get empty runs, so any block number up to 148 can be looked up.
  for (int i = blockCount + 1; i < 149; ++i) gBlockFirstRoadsideObject[i] = int(gRoadsideObjects.size());
  return 1;
}

void DeleteRoadsideObjects() {
  for (RoadsideObject* o : gRoadsideObjects) delete o;
  gRoadsideObjects.clear();
  for (SceneNode* n : gParts.blockLights) delete n;
  gParts.blockLights.clear();
  // The materials go last, since glows under the objects and lights above still point at them.
  delete gParts.streetGlow;
  delete gParts.streetGlow2;
  delete gParts.trafficGlow;
  gParts.streetGlow = gParts.streetGlow2 = gParts.trafficGlow = nullptr;
  for (int& f : gBlockFirstRoadsideObject) f = 0;
  gFlickerObjectCount = 0;
}

void UpdateRoadsideVisibility(Scene* scene, int lowBlock, int highBlock, int counter, float playerX, float playerZ,
                              float viewDistance) {
  const int count = int(gRoadsideObjects.size());
  lowBlock = std::clamp(lowBlock, 0, 148);
  highBlock = std::clamp(highBlock, 0, 148);
  // counter chooses which of every 64 objects this call looks at: with a first index of 100 and
  // counter 5 these are 105, 169, 233 and so on. An object changes state only on a call that
  // reaches it.
  const int from = std::min(counter + gBlockFirstRoadsideObject[lowBlock], count);
  const int to = std::min(counter + gBlockFirstRoadsideObject[highBlock], count);
  const float reach = viewDistance * 20.0f;
  for (int i = from; i < to; i += 64) {
    RoadsideObject* o = gRoadsideObjects[size_t(i)];
    const float dx = o->position.x - playerX, dz = o->position.z - playerZ;
    const float scale = o->distanceScale > 0 ? o->distanceScale : 1.0f;
    // A smaller scale makes an object vanish sooner: with a reach of 1000 and scale 0.5 it goes
    // beyond 500.
    const float d = std::sqrt(dx * dx + dz * dz) / scale;
    if (d > reach) {
      if (o->attached) o->Detach();
      o->attached = 0;
    } else {
      if (!o->attached && scene) o->Attach(scene);
      o->attached = 1;
    }
  }
}

void UpdateBlinkingLamps(int frame) {
  for (int j = 0; j < gFlickerObjectCount; ++j) {
    const int index = gFlickerObjects[j];
    if (index < 0 || index >= int(gRoadsideObjects.size())) continue;
    RoadsideObject* o = gRoadsideObjects[size_t(index)];
    if (!o || !o->attached || !o->light) continue;
    // The object's index and the lamp's place j shift the patterns, so lamps do not all blink
    // together.
    const int s = index + frame, p = frame * (j + 3);
    // Bit 32 keeps every lamp dark for 32 of each 64 frames. At frame 160 a lamp of index 8 has s
    // = 168, which holds both bits of 0x88, so it is lit; at frame 192 it is dark.
    const bool on = (frame & 32) && (((s & 0x88) == 0x88) || ((p & 0x44) == 0x44) || ((s & 0x10) && (p & 0x100)));
    if (on) {
      if (o->light->parent != o) o->light->Attach(o);
    } else if (o->light->parent) {
      o->light->Detach();
    }
  }
}
