// The race's states: the start wait, pause, the border, wrecks and arrests,
// the recycling of wrecked police cars, the per-frame bookkeeping that
// feeds the message panel and the standings, and the panel's results.
#include <cmath>

#include "engine/timer.h"
#include "media/input.h"
#include "media/sound.h"
#include "menu/menu_pointer.h"
#include "race/car.h"
#include "race/car_driver.h"
#include "race/career.h"
#include "race/lane_path.h"
#include "race/message_panel.h"
#include "race/race_globals.h"
#include "race/race_random.h"
#include "race/race_rules.h"
#include "race/race_session.h"
#include "race/race_setup_tables.h"
#include "race/sound_list.h"

namespace {

// Gathers the levels into the plain array that the damage rules take.
void WheelLevels(const Car* car, int levels[4]) {
  for (int i = 0; i < 4; ++i) levels[i] = car->wheels[i].damageLevel;
}

// Indexed by nearness: the closest police car sounds through SlotRaceLoop4, the next through
// SlotRaceLoop1. lastSirenVolumes uses the same index.
const int kSirenLoops[4] = {SlotRaceLoop4, SlotRaceLoop1, SlotRaceLoop2, SlotRaceLoop3};

}  // namespace

// Enters the start wait on one exact frame, then looks for a start input on each call while that
// state lasts. The keys are remembered at the end even outside the wait, so that a key already
// held down can be told from a new press.
void RaceSession::StartWaitFrame() {
  if (gRaceFrameCount == kStartWaitFrame) {
    gRaceState = RaceStartWait;
    startWait = 1;
  }
  const unsigned char* keys = keyboard ? keyboard->keyTable : gKeyDownTable;
  // Scan codes: 28 is Return, 57 is space, and 0x48 below is 8 on the number pad.
  bool ret = keys[28] != 0, space = keys[57] != 0;
  if (gRaceState == RaceStartWait) {
    StartInput in;
    in.returnWas = prevReturn;
    in.returnIs = ret;
    in.spaceWas = prevSpace;
    in.spaceIs = space;
    in.numpad8 = keys[0x48] != 0;
    in.mouseLeft = (gMouseButtons & 1) != 0;
    in.joystickY = screen && screen->joystick ? screen->joystick->GetY() : 0.0f;
    const int controller = gCareerState ? gCareerState->controller : 0;
    if (StartInputGiven(in, controller)) StartRacing();
  }
  prevReturn = ret;
  prevSpace = space;
}

// Used when the start wait ends and when a panel result asks for a new clock. The timer restarts
// because RacingBookkeeping reads the race clock from it and would otherwise count the waiting
// time.
void RaceSession::StartRacing() {
  gRaceState = RaceRacing;
  startWait = 0;
  gTimer.ResetBase();
  gTimer.ResetHistory();
  now = previousNow = int(gTimer.ElapsedMs());
  ResetSpeedStats();
}

void RaceSession::AbandonTest() {
  float P = gCarDrivers[kPlayerSlot]->laneChooser.distance;
  if (IsAbandoned(P, startDistance, gRaceState)) gRaceState = RaceAbandoned;
}

// The player's damage is worked out before the loop because the wreck test needs it. The result's
// fields are written anew on each call, so the payout gets the latest condition. The line flags
// are cleared here and set again while their condition holds.
void RaceSession::DamageAndWrecks() {
  Car* playerCar = gRaceCars[kPlayerSlot];
  int levels[4];
  WheelLevels(playerCar, levels);
  gPlayerCarDamage = PlayerCarDamage(gPlayerCarValue, playerCar->damagePoints, levels);
  result.mintCondition = gPlayerCarDamage == 0.0f ? 1 : 0;
  result.damage = gPlayerCarDamage;
  result.toughness = HasToughness(levels) ? 1 : 0;
  damageLinesShown = wreckLinesShown = false;

  for (int slot = 0; slot < kRaceCarSlots; ++slot) {
    CarDriver* d = gCarDrivers[slot];
    Car* car = gRaceCars[slot];
    if (!d || !car) continue;
    WheelLevels(car, levels);
    bool isPlayer = slot == kPlayerSlot;
    bool wrecked = IsWrecked(levels, isPlayer, gPlayerCarDamage, gPlayerCarValue);
    if (isPlayer) {
      if (!wrecked) {
        // Remembers the last moment the player was not wrecked. One good frame restarts the wait,
        // so being caught takes more than kCaughtAfterMs of unbroken wreck.
        d->lastOkTime = now;
        if (gRaceState == RaceRacing && HasToughness(levels)) damageLinesShown = true;
      } else {
        // The state leaves RaceRacing here, so the arrest, its diary entry and its sound happen
        // once.
        if (gRaceState == RaceRacing && now - d->lastOkTime > kCaughtAfterMs) {
          if (gCareerState) SetCrimeDiary(gCareerState, DiaryCaught(city));
          gRaceState = RaceEndMenu;
          GetSoundSlot(SlotCaught)->Play();
          if (screen) screen->summary.caught = 1;
        }
        wreckLinesShown = true;
      }
      if (screen) screen->summary.wrecked = wrecked ? 1 : 0;
      continue;
    }
    if (!wrecked) {
      d->lastOkTime = now;
      continue;
    }
    // A wreck in detailed view stays where it is; it is recycled once that flag is off.
    if (d->aiDriven && d->chasing && d->active && !d->detailed) {
      // Wrecked out of sight: back on the road, and a bounty if it was police.
      if (d->police) result.copCarsWrecked += 1;
      // Cleared so that the same wreck does not earn a second bounty on the next call.
      for (Wheel& w : car->wheels) w.damageLevel = 0;
      d->settleSteps = 2;
      d->ResetControlState();
      // Distance and position far off the road take the car out of play before CheckRespawn runs
      // for it.
      d->laneChooser.distance = -100000000.0f;
      d->lastDistance = -100000000.0f;
      car->RepairAndPlace(Vec3(-999999.0f, -999999.0f, -999999.0f), Vec3(0, 0, 0), Vec3(0, 0, 0));
      // CheckRespawn runs with this car as the current one, whose block the road height is
      // measured on; the player's slot is put back straight after.
      gCurrentCarSlot = slot;
      d->CheckRespawn();
      gCurrentCarSlot = kPlayerSlot;
    }
  }
}

// The first branch enters RaceFinished, the second leaves it when the panel's time is up. The
// second also wants previousState to be RaceFinished, so a finish is not left in the frame that
// made it.
void RaceSession::FinishTests() {
  float P = gCarDrivers[kPlayerSlot]->laneChooser.distance;
  if (IsFinished(borderDistance, P, gRaceState, previousState)) {
    gRaceState = RaceFinished;
    // Index 2 is the last place that counts for a high score. Without a career or an entry there
    // is no high score, and the end menu follows instead of a payout choice.
    HallOfFameEntry* third = gCareerState ? gCareerState->HallOfFameEntryAt(city, 2) : nullptr;
    result.highScore = third && IsHighScore(third->time, GetRaceTimeSeconds()) ? 1 : 0;
    if (screen) screen->summary.finished = 1;
  } else if (previousState == RaceFinished && gRaceState == RaceFinished && IsPanelTimeUp()) {
    HallOfFameEntry* third = gCareerState ? gCareerState->HallOfFameEntryAt(city, 2) : nullptr;
    gRaceState = third ? StateAfterPayout(GetRaceTimeSeconds(), third->time) : RaceEndMenu;
  }
}

void RaceSession::RacingBookkeeping() {
  if (gRaceState != RaceRacing) return;
  // Ambient sounds now and then.
  if (gRaceFrameCount % 64 == 0 && (NextRaceRandom() & 7) == 0) {
    SoundSample* s = GetSoundSlot(SlotAmbient1 + NextRaceRandom() % 5);
    s->SetPan(NextRaceRandomFloat() * 1.5f - 0.5f);
    s->SetVolume(0.5f);
    s->Play();
  }
  // The four nearest police sirens.
  float P = gCarDrivers[kPlayerSlot]->laneChooser.distance;
  int nearest[4] = {-1, -1, -1, -1};
  float gaps[4] = {0, 0, 0, 0};
  for (int slot = 0; slot < 16; ++slot) {
    CarDriver* d = gCarDrivers[slot];
    if (slot == kPlayerSlot || !d || !d->active || !d->police) continue;
    float g = std::fabs(d->laneChooser.distance - P);
    // Keeps the four smallest gaps in order by insertion. With 80 and 200 stored, a gap of 120
    // takes place 1 and moves 200 to place 2; what is pushed past place 3 drops out.
    for (int k = 0; k < 4; ++k) {
      if (nearest[k] < 0 || g < gaps[k]) {
        for (int m = 3; m > k; --m) nearest[m] = nearest[m - 1], gaps[m] = gaps[m - 1];
        nearest[k] = slot;
        gaps[k] = g;
        break;
      }
    }
  }
  for (int k = 0; k < 4; ++k) {
    float v = 0.0f;
    if (nearest[k] >= 0) {
      // Volume falls evenly from 0.6 beside the player to 0 at a gap of 300: a gap of 150 gives
      // 0.3. Places without a car stay silent.
      float r = gaps[k] / 300.0f;
      v = 0.6f * (1.0f - (r < 1.0f ? r : 1.0f));
    }
    lastSirenVolumes[k] = v;
    GetSoundSlot(kSirenLoops[k])->SetVolume(v);
  }
  // The clock.
  ClockReading c = RaceClock(gTimer.ElapsedMs());
  SetRaceTime(c.minutes, c.seconds, c.hundredths);
  // The standings of those past the border.
  float seconds = GetRaceTimeSeconds();
  for (int slot = 0; slot < 16; ++slot) {
    CarDriver* d = gCarDrivers[slot];
    if (d && d->laneChooser.distance > borderDistance)
      standings.Add(0.0f, seconds, slot, gCarSlotTable[slot].name);
  }
  // Once the player is over the border, the police still on the road are entered too, in race
  // order. The first value is what they have left to drive: border 5000 and distance 4700 give
  // 300.
  if (gCarDrivers[kPlayerSlot]->laneChooser.distance > borderDistance) {
    for (int r = 0; r < kRaceCarSlots; ++r) {
      int slot = gRaceOrder[r];
      CarDriver* d = slot >= 0 && slot < 16 ? gCarDrivers[slot] : nullptr;
      if (d && d->active && (d->police || slot == kPlayerSlot))
        standings.Add(borderDistance - d->laneChooser.distance, seconds, slot, gCarSlotTable[slot].name);
    }
  }
}

// The panel gets the address of gRaceState and may change it, so the tests below read it again
// after the call. Coming back to racing from another state resets the panel once.
void RaceSession::RunPanel(bool* ended) {
  MenuSprite* const* icons = screen ? screen->icons : nullptr;
  Mouse* mouse = screen && screen->pointer ? screen->pointer->mouse : nullptr;
  int code = RunMessagePanel(device, gRaceCamera, text.get(), icons, font2, animationTime, mouse, &gRaceState,
                             &standings, font, keyboard, &result);
  if (gRaceState != RaceRacing && screen && screen->pointer) screen->pointer->Draw(device);
  if (gRaceState == RaceRacing && previousState != RaceRacing)
    ResetMessagePanel(device, gRaceCamera, text.get(), icons, font2);
  if (gRaceState != RaceRacing) {
    SoundSample* engine = GetSoundSlot(SlotEngine);
    if (engine->IsPlaying()) engine->Stop();
    GetSoundSlot(SlotHighSpeedLoop)->SetVolume(0.1f);
    // Taken from the volumes of the last racing frame, which stay unchanged here, so repeated
    // calls do not fade the sirens further: 0.6 gives 0.45 each time.
    for (int k = 0; k < 4; ++k) GetSoundSlot(kSirenLoops[k])->SetVolume(0.75f * lastSirenVolumes[k]);
  }
  *ended = ApplyPanelResult(code);
}

// Leaving comes first and skips the other actions, which may be combined. False keeps the frame
// loop running.
bool RaceSession::ApplyPanelResult(int code) {
  CareerState* career = gCareerState;
  PanelAction a = ActionForPanelResult(code, career ? career->runMode : 0, city);
  if (a.leave) {
    // Noted before gRaceState is put back to RaceRacing below, or the summary would lose the state
    // the race ended in.
    if (screen) screen->summary.lastState = gRaceState;
    if (a.nextCity && career) career->city += 1;
    gRaceExit = 1;
    gRaceState = RaceRacing;
    exitScreen = a.screenId;
    return true;
  }
  if (a.continueRacing) {
    gRaceState = RaceRacing;
    gRaceControlsLocked = 0;
  }
  // Unlike continueRacing, this sets the timer back to zero through StartRacing.
  if (a.restartClock) {
    gRaceState = RaceRacing;
    StartRacing();
  }
  // The race does not end here: it moves to the end menu with a freshly reset panel, and a later
  // panel result leaves.
  if (a.insertHallOfFame && career) {
    career->InsertHallOfFame(city, 0, GetRaceTimeSeconds(), career->GetPlayerName());
    gRaceState = RaceEndMenu;
    ResetMessagePanel(device, gRaceCamera, text.get(), screen ? screen->icons : nullptr, font2);
  }
  return false;
}
