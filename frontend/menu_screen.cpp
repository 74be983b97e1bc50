/*
 * Runs the life of a menu screen: load, compose, draw frames until it ends, release. Enter must
 * come before Run, which returns ScreenQuit if a background or picture 0 is unusable, and Leave
 * frees what Enter loaded. In Run's loop DrawFrame reads input, draws and advances the fades, then
 * LeavingEnds decides whether to start leaving or to stop. The two talk through result_, leaving_
 * and fade1_. Subclasses hook into these steps and normally decide the outcome by setting result_.
 */
#include "frontend/menu_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "engine/render_device.h"
#include "frontend/menu_frame.h"
#include "frontend/menu_sounds.h"
#include "frontend/message_pump.h"
#include "media/input.h"
#include "media/sound.h"
#include "menu/menu_clock.h"
#include "menu/menu_helpers.h"
#include "menu/menu_pointer.h"
#include "menu/menu_scene.h"
#include "menu/screen_id.h"
#include "menu/menu_sprite.h"
#include "menu/text_effect.h"
#include "menu/tiled_image.h"
#include "platform/events.h"
#include "race/sound_list.h"

namespace {

// The flush brings the line out at once even when stdout is buffered.
void WriteLine(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

constexpr float kCornerRate[4] = {0.017f, 0.013f, 0.012f, 0.015f};
constexpr float kCornerPhase[4] = {1.1f, 2.1f, 3.1f, 4.1f};

bool Usable(const TiledImage* image) { return image && !image->invalid; }

}  // namespace

// Each corner swings between 0.3 and 0.9 at its own rate; at t = 0 corner 0 is 0.6 + 0.3 *
// sin(1.1), about 0.87.
void BreatheCorners(MenuSprite* sprite, float t) {
  if (!sprite) return;
  for (int c = 0; c < 4; ++c)
    sprite->brightness[c] = 0.6f + 0.3f * float(std::sin(double(kCornerRate[c]) * t + kCornerPhase[c]));
}

// Members are initialised in the order they are declared, so sprites takes files.size() before
// files_ moves the list away.
MenuScreen::MenuScreen(const Rules& rules, std::vector<PictureFile> files)
    : sprites(files.size(), nullptr), rules_(rules), files_(std::move(files)) {}

// A failed load is reported but does not stop Enter; Run makes the check that counts.
void MenuScreen::Enter(RenderDevice* device) {
  BeforeLoad();
  background = new (std::nothrow) TiledImage(PickBackground());
  if (!Usable(background)) WriteLine("Could not create background.");
  background2 = new (std::nothrow) TiledImage(PickSecondBackground());
  if (!Usable(background2)) WriteLine("Could not create background2.");

  int button = 0;
  for (size_t i = 0; i < files_.size(); ++i) {
    delete sprites[i];
    sprites[i] = new (std::nothrow) MenuSprite(files_[i].path);
    const bool bad = !sprites[i] || sprites[i]->invalid;
    if (files_[i].failLine) {
      if (bad && *files_[i].failLine) WriteLine(files_[i].failLine);
    } else {
      // The screen's buttons are reported together, by their index.
      if (bad) {
        char line[40];
        std::snprintf(line, sizeof line, "error in menu %d", button);
        WriteLine(line);
      }
      // Counts good buttons too, so the number tells which one failed: in the main menu, main2.tga
      // is picture 3 but is reported as 1.
      ++button;
    }
  }

  if (background) background->Upload(device);
  if (background2) background2->Upload(device);
  for (MenuSprite* s : sprites)
    if (s) s->Upload(device);
  LoadHotwiredBackdrop(device);
  ApplyOverlayMaterial(background2);
  AfterLoad();
}

void MenuScreen::Leave(RenderDevice* device) {
  if (background) {
    background->Release(device);
    delete background;
    background = nullptr;
  }
  if (background2) {
    background2->Release(device);
    delete background2;
    background2 = nullptr;
  }
  // Taken by reference so that the slots themselves become null. The vector keeps its length for
  // the next Enter.
  for (MenuSprite*& s : sprites) {
    if (!s) continue;
    s->Release(device);
    delete s;
    s = nullptr;
  }
  FreeHotwiredBackdrop(device);
}

// The effect lives on the heap, so the returned pointer stays good when effects_ grows. It lasts
// until Run clears the list. Effects are drawn in the order they were added.
TextEffect* MenuScreen::AddEffect(BitmapFont* font) {
  EffectSlot slot{std::unique_ptr<TextEffect>(new TextEffect(512)), font};
  TextEffect* effect = slot.effect.get();
  effects_.push_back(std::move(slot));
  return effect;
}

MenuSprite* MenuScreen::Picture(int index) const {
  return index >= 0 && size_t(index) < sprites.size() ? sprites[size_t(index)] : nullptr;
}

void MenuScreen::DrawTitlePicture(RenderDevice* device, MenuSprite* sprite, TextEffect* effect, bool breathe) {
  if (!sprite) return;
  if (breathe) BreatheCorners(sprite, t_);
  DrawMenuSprite(device, 0, 0.001f, effect, t_, sprite);
}

void MenuScreen::DrawFixedPicture(RenderDevice* device, MenuSprite* sprite, TextEffect* effect) {
  if (!sprite) return;
  DrawMenuSprite(device, 1, 0.0f, effect, t_, sprite);
}

// pressed_ holds the sprites that were hit when last polled. Hit, hit, miss, hit returns true,
// false, false, true, so it must be called on misses as well, or the next press would not count as
// new.
bool MenuScreen::PressStarts(MenuSprite* sprite, bool hit) {
  auto at = std::find(pressed_.begin(), pressed_.end(), sprite);
  if (!hit) {
    if (at != pressed_.end()) pressed_.erase(at);
    return false;
  }
  if (at != pressed_.end()) return false;
  pressed_.push_back(sprite);
  return true;
}

bool MenuScreen::PollIcon(RenderDevice* device, MenuSprite* icon, int id, ClickSound sound) {
  if (!icon) return false;
  AdjustHotSpot(icon, -4, -4, 24, 4);
  const bool hit = PollHotSpot(device, mouse_, icon, t_) != 0;
  // Called before the early return so that a miss ends the press.
  const bool pressStarts = PressStarts(icon, hit);
  if (!hit) return false;
  // Has to be read before result_ is set, or kClickWhenDecided would never sound.
  const bool decides = result_ == 0;
  if (decides) result_ = id;
  if ((sound == kClickWhenDecided && decides) || (sound == kClickPerPress && pressStarts))
    PlayMenuSound(SlotMenuClick);
  return true;
}

void MenuScreen::DrawBackdrop(RenderDevice* device) { DrawHotwiredBackdrop(device, backdropEffect_, t_, fade1_); }

void MenuScreen::ReadKeys(Keyboard*) {}

void MenuScreen::PollButtons(RenderDevice*) {}

void MenuScreen::TrackIdle() {
  // The idle clock restarts when the last two samples differ, so the first
  // frame always restarts it.
  const int sample[3] = {mouse_ ? mouse_->GetX() : 0, mouse_ ? mouse_->GetY() : 0,
                         mouse_ ? mouse_->GetButtons() : 0};
  // Compares the two stored samples before the new one is shifted in, so a movement restarts the
  // clock one frame after it was read. Without a mouse the samples settle at 0 and the time-out
  // still comes.
  if (!std::equal(mouseSample_[0], mouseSample_[0] + 3, mouseSample_[1])) idleStart_ = now_;
  std::copy(mouseSample_[0], mouseSample_[0] + 3, mouseSample_[1]);
  std::copy(sample, sample + 3, mouseSample_[0]);
}

// Esc is read before the buttons are polled, so when both come in one frame the Esc result is
// kept. The fades and t_ advance at the end, so the whole frame is drawn at one time.
void MenuScreen::DrawFrame(RenderDevice* device, Keyboard* keyboard) {
  previous_ = now_;
  now_ = MenuNow();
  if (rules_.idleTimeout) TrackIdle();

  if (keyboard && keyboard->keyTable[1]) {
    // Setting leaving_ directly makes LeavingEnds skip the block with the fly-out and the sound,
    // and leaveStartMs stays -1.
    if (rules_.escResult == 0)
      leaving_ = 1;
    else if (result_ == 0)
      result_ = rules_.escResult;
  }
  ReadKeys(keyboard);

  static const float kClear[3] = {0.1f, 0.1f, 0.2f};
  device->SetFramePhase(0);
  device->SetBackgroundColor(kClear);
  RenderDevice::ClearAll(device);

  for (EffectSlot& slot : effects_) SwayTextEffect(slot.effect.get(), t_);

  DrawMenuBackground(device, background, fade1_, fade2_, t_);
  device->SetFramePhase(1);
  DrawMenuBackground2(device, background2, fade1_, fade2_, t_);
  device->SetFramePhase(1);

  DrawPictures(device);
  RenderMenuScene(device);

  DrawBackdrop(device);
  device->SetFramePhase(1);

  for (EffectSlot& slot : effects_)
    if (slot.font) slot.effect->Draw(device, slot.font);
  device->SetFramePhase(1);

  PollButtons(device);

  if (pointer) {
    device->SetFramePhase(1);
    pointer->Draw(device);
  }
  if (rules_.statusLine) DrawStatusLine(device);

  // When LeavingEnds sets leaving_, the fade-out begins with the next frame; an Esc that leaves
  // counts from this one.
  StepTwoStageFade(leaving_, &fade1_, &fade2_, float(MsSince(previous_, now_)));
  // Animation time follows the clock and not the frame count: 100 ms add 7 units at any frame
  // rate.
  t_ += float(MsSince(previous_, now_)) * 0.07f;
  device->SetFramePhase(2);
}

bool MenuScreen::LeavingEnds() {
  const int32_t since = MsSince(rules_.idleTimeout ? idleStart_ : start_, now_);
  // Strictly greater: with a limit of 120000 the screen is still up at exactly 120000 ms.
  const bool timedOut = since > rules_.timeoutMs;
  if (timedOut || result_ != 0 || (rules_.countsLeaving && leaving_)) {
    // Runs once per visit; repeating it would restart the fly-out and the sound on each frame
    // while result_ stays set.
    if (!leaving_) {
      // Sixteen events fill each effect's whole ring: pending page changes
      // give way to the fly-out.
      for (EffectSlot& slot : effects_)
        for (int i = 0; i < kTextEventSlots; ++i) slot.effect->AddEvent(0, 1);
      for (MenuSprite* s : sprites)
        if (s) s->StartFadeOut(0, 1);
      PlayMenuSound(SlotMenuLeave);
      leaving_ = 1;
      leaveStartMs = MsSince(start_, now_);
    }
  }
  // fade1_ is also 0 when Run starts, so leaving_ has to be tested with it or the first frame
  // could end the screen.
  return leaving_ && fade1_ == 0.0f;
}

int MenuScreen::Run(RenderDevice* device, BitmapFont* font, BitmapFont* font2, Keyboard* keyboard) {
  MenuSprite* required = Picture(0);
  if (!device || !required || required->invalid || !Usable(background) || !Usable(background2)) return ScreenQuit;

  effects_.clear();
  pressed_.clear();
  backdropEffect_ = nullptr;
  mouse_ = pointer ? pointer->mouse : nullptr;
  // Compose comes after the old effects are cleared and before the clock is read, so slow set-up
  // does not use up the time-out.
  Compose(font, font2);

  start_ = idleStart_ = now_ = previous_ = MenuNow();
  fade1_ = fade2_ = 0;
  t_ = 0;
  leaving_ = 0;
  result_ = 0;
  // The two samples start out different, so TrackIdle sees a change on the first frame.
  std::fill(mouseSample_[0], mouseSample_[0] + 3, -1);
  std::fill(mouseSample_[1], mouseSample_[1] + 3, -2);
  lastFrames = 0;
  leaveStartMs = -1;

  for (;;) {
    // Waiting messages are handled before another frame is drawn.
    if (ScreenMessageWaiting()) {
      if (!PumpScreenMessages(50)) break;
      continue;
    }
    if (CloseRequested()) break;
    DrawFrame(device, keyboard);
    ++lastFrames;
    if (LeavingEnds()) break;
  }

  // Reached with no result after a time-out, an Esc that only leaves, or a close request.
  if (result_ == 0) result_ = rules_.defaultResult;
  effects_.clear();
  backdropEffect_ = nullptr;
  // The effects are already deleted here, so an override may reset its pointers but must not use
  // them.
  ForgetEffects();
  return result_;
}
