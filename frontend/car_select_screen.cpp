/*
 * Lets the player page through the cars, buy a locked one and pick one for the race. Enter loads
 * the pictures, Run builds the texts and the showroom and then calls Frame until the fade-out is
 * over, and Leave frees the pictures. Within a frame the lock state is worked out first, then come
 * the drawing, the clicks, the text refresh and the paging. Clicks only record a result and start
 * the fade; Run returns that result afterwards. The text effects and the showroom belong to Run,
 * and the members only borrow them.
 */
#include "frontend/car_select_screen.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include "engine/render_device.h"
#include "engine/texture.h"
#include "engine/timer.h"
#include "frontend/car_info.h"
#include "frontend/car_showroom.h"
#include "frontend/city_select_screen.h"
#include "frontend/menu_frame.h"
#include "frontend/menu_sounds.h"
#include "frontend/menu_pictures.h"
#include "frontend/menu_screen.h"
#include "frontend/message_pump.h"
#include "media/input.h"
#include "media/sound.h"
#include "menu/bitmap_font.h"
#include "menu/menu_helpers.h"
#include "menu/menu_pointer.h"
#include "menu/menu_sprite.h"
#include "menu/screen_id.h"
#include "menu/text_effect.h"
#include "platform/events.h"
#include "race/career.h"
#include "race/sound_list.h"

namespace {

void WriteLine(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

float Sin(double k, float t) { return float(std::sin(k * double(t))); }

// Returns the sprite even when it is invalid, and null when the allocation failed. Hence the null
// checks around every use, and the test of the title at the start of Run.
MenuSprite* LoadSprite(const char* path, const char* failLine) {
  MenuSprite* s = new (std::nothrow) MenuSprite(path);
  if (!s || s->invalid) WriteLine(failLine);
  return s;
}

// Flies from (-100, 280) at depth 0.1 to (x, y) at depth 0.8.
void Queue(TextEffect* effect, BitmapFont* font, int delayMs, float x, float y, const char* text) {
  Vec3 from(-100, 280, 0.1f), to(x, y, 0.8f);
  effect->QueueText(text, delayMs, from, to, font);
}

// Empties an effect by queueing blanks and events with a delay far below zero. RefreshInfo does
// this before it queues new lines, so that the previous model's texts do not stay on the screen.
void Wipe(TextEffect* effect, BitmapFont* font, int events = kTextEventSlots) {
  for (int i = 0; i < 128; ++i) Queue(effect, font, -8000, 0, 0, "    ");
  for (int i = 0; i < events; ++i) effect->AddEvent(0, -8000);
}

void MakeGlowing(TextEffect* e) {
  e->glow = 1;
  e->duration = 1;
  e->stagger = 40;
}

// Where a sprite's flight ends and how it grows on the way; baseScale goes into the sprite's
// stretch.
struct SpriteSetup {
  float startScale, endScale, baseScale;
  int delayMs;
  float x, y;
};

}  // namespace

void CarSelectScreen::Enter(RenderDevice* device) {
  title = LoadSprite(kTitlePicturePath, kTitlePictureFailed);
  exitButton = LoadSprite(kExitIconPath, kExitIconFailed);
  backButton = LoadSprite(kBackIconPath, kBackIconFailed);
  continueButton = LoadSprite("vk.dat/menu/main1.tga", "Could not create continue icon");
  unlockButton = LoadSprite("vk.dat/menu/main1.tga", "Could not create unlock icon");
  previousButton = LoadSprite(kBackIconPath, "Could not create prev icon");
  nextButton = LoadSprite(kForwardIconPath, "Could not create next icon");
  edge = new Texture("vk.dat/menu/menucar/edge.jpg", 16, 1);
  edge->Upload(device);
  for (MenuSprite* s : {title, exitButton, backButton, continueButton, unlockButton, previousButton, nextButton})
    if (s) s->Upload(device);
}

// The device's side is released while the object still exists, then the object is deleted. The
// pointers end as null, so a second call does nothing and Enter can fill them again.
void CarSelectScreen::Leave(RenderDevice* device) {
  for (MenuSprite** s : {&title, &exitButton, &backButton, &continueButton, &unlockButton, &previousButton,
                         &nextButton}) {
    if (!*s) continue;
    (*s)->Release(device);
    delete *s;
    *s = nullptr;
  }
  if (edge) {
    if (device && device->textureManager) device->textureManager->Release(edge);
    delete edge;
    edge = nullptr;
  }
}

// The order of the array matters: without allEffects only the first three texts leave, and the
// continue label and the lock texts are not touched. Callers test leaving_ first, so the fade and
// its sound start once.
void CarSelectScreen::StartLeaving(bool allEffects) {
  TextEffect* all[5] = {titleText_, labels_, info_, continueLabel_, lock_};
  const int count = allEffects ? 5 : 3;
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < kTextEventSlots; ++k) all[i]->AddEvent(0, 1);
  for (MenuSprite* s : {title, exitButton, backButton, continueButton, previousButton, nextButton})
    if (s) s->StartFadeOut(0, 1);
  PlayMenuSound(SlotMenuLeave);
  leaving_ = 1;
}

// Needs locked and unlockShown of the current model, so Frame calls it after both are worked out.
// The continue label is redone only when one of them differs from its remembered value; on the
// first frame nothing differs, and the label queued by Run stays.
void CarSelectScreen::RefreshInfo(BitmapFont* font, BitmapFont* font2) {
  ++refreshes;
  sheet.clear();
  Wipe(info_, font);
  Wipe(lock_, font);
  if (locked != lockedBefore_ || unlockShown != unlockShownAtRefresh_) {
    if (locked) {
      Wipe(continueLabel_, font2);
      if (unlockShown) {
        // The scale is set before TextWidth because the width depends on it. Half the width is
        // taken off the centre: a word 80 wide centred on 495 starts at 455.
        font2->scale = 0.6f;
        Queue(continueLabel_, font2, 50, 495 - font2->TextWidth("Unlock") / 2, 448, "Unlock");
      }
    } else {
      font2->scale = 0.6f;
      for (int i = 0; i < kTextEventSlots; ++i) continueLabel_->AddEvent(0, -8000);
      Queue(continueLabel_, font2, 50, 565 - font2->TextWidth("Continue") / 2, 188, "Continue");
    }
    unlockShownAtRefresh_ = unlockShown;
  }
  if (locked) {
    // The three lock lines differ in size, so endScale and the font's scale are set together
    // before each group. The delays of 50, 250 and 950 ms bring the lines in one after another.
    lock_->startScale = 0.1f;
    lock_->endScale = 1.2f;
    font->scale = 1.2f;
    const char kLocked[] = " L  O  C  K  E  D ";
    Queue(lock_, font, 50, 320 - font->TextWidth(kLocked) / 2, 225, kLocked);
    lock_->endScale = 0.5f;
    font->scale = 0.5f;
    const char kCanUnlock[] = "This car can be unlocked";
    Queue(lock_, font, 250, 320 - font->TextWidth(kCanUnlock) / 2, 255, kCanUnlock);
    const char* price = gCarSelectModels[model - 1].priceText;
    Queue(lock_, font, 950, 320 - font->TextWidth(price) / 2, 275, price);
    sheet = {kLocked, kCanUnlock, price};
  } else {
    info_->startScale = 0.1f;
    info_->endScale = 0.9f;
    font->scale = 0.9f;
    const char* name = gCarInfoTable[model - 1].name;
    // Right-aligned at x = 620: a name 200 wide starts at 420.
    Queue(info_, font, 50, 620 - font->TextWidth(name), 335, name);
    info_->endScale = 0.6f;
    font->scale = 0.6f;
    // This local sheet hides the member of the same name, hence this->sheet below.
    const CarSheet sheet = FormatCarSheet(model);
    this->sheet.push_back(name);
    for (int i = 0; i < 6; ++i) {
      // The lines follow each other by 200 ms and 20 pixels, from 200 ms at y = 360 for the first
      // to 1200 ms at y = 460 for the sixth.
      Queue(info_, font, 200 + 200 * i, 620 - font->TextWidth(sheet.line[i]), 360 + 20 * i, sheet.line[i]);
      this->sheet.push_back(sheet.line[i]);
    }
  }
}

void CarSelectScreen::Frame(RenderDevice* device, BitmapFont* font, BitmapFont* font2, Keyboard* keyboard) {
  CareerState* career = GetCareerState();
  // This key sets leaving_ directly and so bypasses StartLeaving: no leave sound and no sprite
  // fade. result_ stays 0 if nothing was clicked before.
  if (keyboard && keyboard->keyTable[1]) leaving_ = 1;

  if (TypedWordIs(kCarUnlockWord)) {
    career->unlockFlags |= kUnlockAllCars;
    // The word can go on matching in later frames; the latch keeps the sound to once per visit.
    if (!unlocked_) {
      unlocked_ = true;
      ++cheatSounds;
      PlayMenuSound(SlotCheatAccepted);
    }
  }

  const int32_t smoothed = gTimer.SmoothedMs();
  const int32_t dt = smoothed - previous_;
  previous_ = smoothed;
  // Showroom speeds are given per unit of e. A frame of 20 ms gives e = 3 and turns the platform
  // by 0.006 radians.
  const float e = float(dt) * 0.15f;
  showroom->angle += e * 0.002f;

  const CarSelectModel& m = gCarSelectModels[model - 1];
  const int display = m.display[paint - 1];
  const float price = m.price;
  // A model without an unlock bit is never locked. Model 3 has bit 0x04: career flags of 0x08
  // leave it locked, 0x0C open it.
  locked = m.unlockBit && !(career->unlockFlags & m.unlockBit) ? 1 : 0;
  // Changing the display rehangs the cars and flares, so it is done only when the number changes.
  // Run starts with 0, which no model uses, so the first frame always gets its car.
  if (display != shownDisplay_) {
    showroom->ShowDisplay(display);
    shownDisplay_ = display;
  }

  showroom->DrawFrame(device, e, locked, edge);

  // The sway runs 128 pixels to each side. As t_ grows by 0.07 per millisecond, one swing takes
  // about 25.6 seconds.
  const float c = 128.0f * Sin(0.0035, t_);
  const float swayY = 128.0f * Sin(0.0031, t_) + 240.0f;
  // With slide at 0 this is the swaying centre, c + 320. With slide at 1 the sway cancels out and
  // it becomes 1280, well off the 640-pixel screen.
  const float labelsX = c + (960.0f - c) * labels_->slide + 320.0f;

  // The buttons go down before the texts: the device does not sort screen
  // pictures by depth, and the labels belong on top of their buttons.
  unlockShown = 0;
  if (title) {
    BreatheCorners(title, t_);
    title->wobbleX = title->wobbleY = 0;
    title->SetRotation(0.001f * t_);
    title->anchorX = title->fade == 1.0f ? c + 320.0f : labelsX;
    title->anchorY = swayY;
    title->Draw(device);
  }
  // The price must be below the cash, not equal to it, so a purchase leaves the cash above zero:
  // 6000 credits do not offer the 6000-credit car.
  const bool unlockVisible = locked && price < career->cash;
  for (MenuSprite* s : {exitButton, backButton, continueButton, unlockButton, previousButton, nextButton}) {
    if (!s) continue;
    if (s == continueButton && locked) continue;
    if (s == unlockButton) {
      if (!unlockVisible) continue;
      // Set only when the button is really drawn; the click test below and RefreshInfo rely on it.
      unlockShown = 1;
    }
    s->wobbleX = 4.0f * Sin(0.0051, t_);
    s->wobbleY = 4.0f * Sin(0.0058, t_);
    // A button keeps to the centre while its fade is exactly 1; otherwise it follows the labels as
    // they sway and slide.
    s->anchorX = s->fade == 1.0f ? 320.0f : labelsX;
    s->anchorY = s->fade == 1.0f ? 240.0f : swayY;
    s->Draw(device);
  }
  device->SetFramePhase(1);

  for (TextEffect* fx : {labels_, continueLabel_}) {
    fx->wobbleX = 6.0f * Sin(0.0051, t_);
    fx->wobbleY = 6.0f * Sin(0.0058, t_);
    fx->centreX = c + (960.0f - c) * fx->slide + 320.0f;
    fx->centreY = swayY;
    fx->Draw(device, font2);
  }
  for (TextEffect* fx : {titleText_, info_, lock_}) {
    fx->centreX = 960.0f * fx->slide + 320.0f;
    fx->centreY = 240.0f;
    fx->Draw(device, font);
  }

  // A missing sprite never counts as hit, so its button is simply dead.
  auto poll = [&](MenuSprite* s) {
    if (!s) return false;
    AdjustHotSpot(s, 0, 0, 20, 0);
    return PollHotSpot(device, mouse_, s, t_) != 0;
  };
  if (poll(exitButton)) {
    clicked_ = 1;
    // The first choice wins: result_ is written only while it is 0, so clicks during the fade-out
    // cannot change the destination.
    if (result_ == 0) {
      result_ = ScreenQuit;
      PlayMenuSound(SlotMenuClick);
    }
  }
  if (poll(backButton)) {
    clicked_ = 1;
    if (result_ == 0) {
      result_ = ScreenCitySelect;
      PlayMenuSound(SlotMenuClick);
    }
  }
  // The lock test matches the one in the drawing loop, so a hidden continue button cannot be
  // clicked.
  if (!locked && poll(continueButton)) {
    career->chosenCar = model;
    career->chosenPaint = paint;
    clicked_ = 1;
    if (result_ == 0) {
      result_ = ScreenRace;
      PlayMenuSound(SlotMenuClick);
    }
  }
  bought_ = 0;
  if (unlockShown && poll(unlockButton)) {
    // No display has the number -1, so the next frame hangs the car in the showroom again.
    shownDisplay_ = -1;
    // Cleared by hand because locked is not worked out again before RefreshInfo runs in this
    // frame; otherwise the lock texts would be queued again for a car just bought.
    locked = 0;
    SoundSample* click = GetSoundSlot(SlotMenuClick);
    if (!click->IsPlaying()) PlayMenuSound(SlotMenuClick);
    career->unlockFlags |= m.unlockBit;
    career->cash -= price;
    bought_ = 1;
  }

  // Paging comes after this point, so a new model is refreshed in the next frame, when its lock
  // state is known.
  if (refresh_ || bought_) RefreshInfo(font, font2);
  refresh_ = 0;

  // Each arrow acts once per press.
  const bool previousHit = poll(previousButton);
  if (previousHit && !previousLatch_) {
    previousLatch_ = 1;
    // Paging back from model 1 in paint 1 leads to model 7 in paint 2, so fourteen steps pass
    // every model in both paints.
    if (--model < 1) {
      model = kCarModelCount;
      paint = paint == 1 ? 2 : 1;
    }
    refresh_ = 1;
    PlayMenuSound(SlotMenuClick);
  } else if (!previousHit) {
    previousLatch_ = 0;
  }
  const bool nextHit = poll(nextButton);
  if (nextHit && !nextLatch_) {
    nextLatch_ = 1;
    if (++model > kCarModelCount) {
      model = 1;
      paint = paint == 1 ? 2 : 1;
    }
    refresh_ = 1;
    PlayMenuSound(SlotMenuClick);
  } else if (!nextHit) {
    nextLatch_ = 0;
  }

  if (clicked_ && !leaving_) StartLeaving(true);

  if (pointer) {
    device->SetFramePhase(1);
    pointer->Draw(device);
  }
  StepTwoStageFade(leaving_, &fadeA_, &fadeB_, float(dt));
  DrawStatusLine(device);
  t_ += 0.07f * float(dt);
  device->SetFramePhase(2);
  // Stored last, so the next refresh can compare its lock state with that of the frame before it.
  lockedBefore_ = locked;

  // The showroom's light: down while leaving, up as the screen starts, and
  // falling with the climb that ends an idle visit.
  float& light = showroom->lightLevel;
  // Going down from full light takes about 0.9 seconds; the rise below takes about 2.2 seconds.
  if (leaving_ && light > 0) {
    light = std::max(0.0f, light - 0.0075f * e);
  } else {
    const float climb = showroom->climb;
    if (climb > 1) {
      // A climb of 1.25 gives a light of 0.75; just beyond that the screen starts to leave by
      // itself, with no result chosen.
      light = 2 - climb;
      if (light < 0.01f) light = 0;
      if ((climb > 2 || light < 0.75f) && !leaving_) StartLeaving(false);
    }
    if (climb <= 1 && light < 1) light = std::min(1.0f, light + 0.003f * e);
  }
}

int CarSelectScreen::Run(RenderDevice* device, BitmapFont* font, BitmapFont* font2, Keyboard* keyboard) {
  if (!device || !title || title->invalid) return ScreenQuit;
  CareerState* career = GetCareerState();
  if (!career) return 0;

  // Letters typed on an earlier screen must not count towards the unlock word. The callback set
  // next has to be removed on every later way out.
  ResetTypedChars();
  if (keyboard) keyboard->SetCharCallback(TypedCharHook);

  // The effects live as long as this call, so the members pointing at them are valid only while
  // Run is running.
  std::unique_ptr<TextEffect> titleText(new TextEffect(512)), labels(new TextEffect(512)),
      continueLabel(new TextEffect(512)), info(new TextEffect(512)), lock(new TextEffect(512));
  titleText_ = titleText.get();
  labels_ = labels.get();
  continueLabel_ = continueLabel.get();
  info_ = info.get();
  lock_ = lock.get();
  for (TextEffect* fx : {titleText_, labels_, continueLabel_, info_, lock_}) fx->startScale = 0.1f;
  for (TextEffect* fx : {titleText_, info_, lock_}) MakeGlowing(fx);

  titleText_->endScale = 1.15f;
  Queue(titleText_, font, 3000, 22, 22, "Select Car to Steal");
  titleText_->endScale = 0.6f;
  Queue(titleText_, font, 3600, 10, 390, "Cycle through models:");
  labels_->endScale = 0.6f;
  font2->scale = 0.6f;
  const struct {
    const char* text;
    float centre, y;
  } links[4] = {{"Exit", 605, 54}, {"Back", 523, 54}, {"Previous", 74, 450}, {"Next", 189, 450}};
  for (const auto& l : links) Queue(labels_, font2, 1500, l.centre - font2->TextWidth(l.text) / 2, l.y, l.text);
  continueLabel_->endScale = 0.6f;
  font2->scale = 0.6f;
  Queue(continueLabel_, font2, 1500, 565 - font2->TextWidth("Continue") / 2, 188, "Continue");
  info_->endScale = 0.6f;
  lock_->endScale = 1.2f;

  // Rows are in the order of sprites[] below; a change in one needs the same change in the other.
  const SpriteSetup setups[7] = {
      {0.2f, 0.7f, 1, 2000, -64, -64}, {0.1f, 0.55f, 1, 1500, 590, 16},   {0.1f, 0.4f, 2.5f, 1500, 510, 22},
      {0.1f, 0.6f, 1, 1500, 530, 108}, {0.1f, 0.6f, 1, 1500, 460, 368},   {0.1f, 0.4f, 2.5f, 1500, 60, 420},
      {0.1f, 0.4f, 2.5f, 1500, 180, 420}};
  MenuSprite* sprites[7] = {title, exitButton, backButton, continueButton, unlockButton, previousButton, nextButton};
  for (int i = 0; i < 7; ++i) {
    MenuSprite* s = sprites[i];
    if (!s) continue;
    s->startScale = setups[i].startScale;
    s->endScale = setups[i].endScale;
    s->stretch = setups[i].baseScale;
    s->StartFlight(setups[i].delayMs, Vec3(-100, 280, 0.1f), Vec3(setups[i].x, setups[i].y, 0.8f));
    // Puts the fade-out off until StartLeaving sets a new one.
    s->StartFadeOut(0, kNeverMs);
  }

  model = 1;
  // The paint depends on whether the elapsed second is odd: 7400 ms gives paint 2, 8100 ms gives
  // paint 1.
  paint = int((gTimer.ElapsedMs() / 1000) & 1) + 1;

  std::unique_ptr<CarShowroom> room(new CarShowroom);
  showroom = room.get();
  if (!showroom->Build(device)) {
    if (keyboard) keyboard->SetCharCallback(nullptr);
    showroom = nullptr;
    return ScreenQuit;
  }

  gTimer.ResetHistory();
  // Taken after the showroom is built, so the loading time does not enter the first frame's step.
  previous_ = gTimer.SmoothedMs();
  start_ = int32_t(gTimer.ElapsedMs());
  mouse_ = pointer ? pointer->mouse : nullptr;
  shownDisplay_ = 0;
  locked = lockedBefore_ = 0;
  unlockShown = unlockShownAtRefresh_ = 0;
  refresh_ = 1;
  previousLatch_ = nextLatch_ = 0;
  leaving_ = result_ = 0;
  t_ = 0;
  fadeA_ = fadeB_ = 0;
  unlocked_ = false;
  cheatSounds = frames = refreshes = 0;
  screenshot_ = ScreenshotKey();
  PlayMenuSound(SlotCarSelectSpeech);

  for (;;) {
    // Waiting messages are handled before another frame is drawn; a false answer from the pump
    // ends the screen.
    if (ScreenMessageWaiting()) {
      if (!PumpScreenMessages(50)) break;
      continue;
    }
    if (CloseRequested()) break;
    clicked_ = 0;
    Frame(device, font, font2, keyboard);
    ++frames;
    // Leaving lasts until the first fade value is back at exactly 0, so the fade-out is seen
    // before the next screen.
    if (leaving_ && fadeA_ == 0.0f) break;
    screenshot_.Poll(device, keyboard);
  }

  // Released here with the device; the showroom's destructor has none to pass and would leave the
  // textures registered with the texture manager.
  showroom->Release(device);
  showroom = nullptr;
  if (keyboard) keyboard->SetCharCallback(nullptr);
  GetSoundSlot(SlotCarSelectSpeech)->Stop();
  return result_;
}
