/*
 * Runs the city selection as one blocking loop. Enter has to load the pictures before Run, which
 * builds four text effects, sets the sprites and labels flying and then calls Frame until the
 * fade-out ends; Leave frees the pictures. Frame draws the picture and tests the hot spots: a
 * newly hovered button rewrites the data sheet through RefreshInfo, and a click stores the next
 * screen in result_ and calls StartLeaving. Run answers that screen id, or 0 when the loop ends
 * without a choice. The chosen city itself travels through the career state.
 */
#include "frontend/city_select_screen.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include "engine/render_device.h"
#include "engine/timer.h"
#include "frontend/city_info.h"
#include "frontend/menu_frame.h"
#include "frontend/menu_sounds.h"
#include "frontend/menu_screen.h"
#include "frontend/menu_pictures.h"
#include "frontend/message_pump.h"
#include "media/input.h"
#include "media/sound.h"
#include "menu/bitmap_font.h"
#include "menu/menu_helpers.h"
#include "menu/menu_pointer.h"
#include "menu/menu_sprite.h"
#include "menu/screen_id.h"
#include "menu/text_effect.h"
#include "menu/tiled_image.h"
#include "platform/events.h"
#include "race/career.h"
#include "race/sound_list.h"

namespace {

void WriteLine(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

bool Usable(const TiledImage* image) { return image && !image->invalid; }
bool Usable(const MenuSprite* sprite) { return sprite && !sprite->invalid; }

// An unusable sprite is still returned, so callers can't take a non-null pointer for a loaded
// picture. A null failLine keeps the failure silent.
MenuSprite* LoadSprite(const char* path, const char* failLine) {
  MenuSprite* s = new (std::nothrow) MenuSprite(path);
  if (failLine && !Usable(s)) WriteLine(failLine);
  return s;
}

// Frame advances t by 0.07 per millisecond, so k = 0.0035 gives 0.000245 radians per millisecond,
// one swing in about 25.6 seconds.
float Sin(double k, float t) { return float(std::sin(k * double(t))); }

// Wipes an effect: every slot filled with blanks long since arrived, then
// all of them cleared.
void Wipe(TextEffect* effect, BitmapFont* font) {
  Vec3 from(-100, 280, 0.1f), to(0, 0, 0.8f);
  for (int i = 0; i < 128; ++i) effect->QueueText("    ", -8000, from, to, font);
  for (int i = 0; i < kTextEventSlots; ++i) effect->AddEvent(0, -8000);
}

// While this is set, QueueSheetLine also copies its text there. RefreshInfo points it at the sheet
// member and puts it back to null before it returns.
std::vector<std::string>* gSheet = nullptr;

// Right-aligned at x = 620.
void QueueSheetLine(TextEffect* effect, BitmapFont* font, int delayMs, int y, const char* text) {
  if (gSheet) gSheet->push_back(text);
  Vec3 from(-100, 280, 0.1f), to(620.0f - font->TextWidth(text), float(y), 0.8f);
  effect->QueueText(text, delayMs, from, to, font);
}

// The swaying centre that the labels, the buttons and the fading sprites share.
struct Sway {
  float c, wobbleX, wobbleY, centreY;
  explicit Sway(float t)
      : c(128.0f * Sin(0.0035, t)), wobbleX(6.0f * Sin(0.0051, t)), wobbleY(6.0f * Sin(0.0058, t)),
        centreY(128.0f * Sin(0.0031, t) + 240.0f) {}
  // At slide 0 the centre swings between 192 and 448; at slide 1 the sway cancels out and it sits
  // at 1280, beyond the right edge.
  float CentreX(float slide) const { return c + (960.0f - c) * slide + 320.0f; }
};

}  // namespace

// With e at 0.15 per millisecond, climb stays put until the angle passes kIdleTurnAngle, then
// feeds on itself: from 0 it needs roughly 8 seconds to reach the 1.25 at which Run gives up
// waiting. The small constant is needed to get it off zero.
void StepIdleClock(float e, float* angle, float* climb) {
  *angle += 0.002f * e;
  if (*angle > kIdleTurnAngle) *climb += (0.003f * *climb + 0.0001f) * e;
}

void CitySelectScreen::Enter(RenderDevice* device) {
  background = new (std::nothrow) TiledImage(PickBackground());
  if (!Usable(background)) WriteLine("Could not create background.");
  background2 = new (std::nothrow) TiledImage(PickSecondBackground());
  if (!Usable(background2)) WriteLine("Could not create background2.");
  title = LoadSprite(kTitlePicturePath, kTitlePictureFailed);
  exitButton = LoadSprite(kExitIconPath, kExitIconFailed);
  backButton = LoadSprite(kBackIconPath, kBackIconFailed);
  for (int i = 0; i < kCityCount; ++i) {
    char path[40];
    // File numbers start at 1: index 0 loads track01.tga and index 9 track10.tga.
    std::snprintf(path, sizeof path, "vk.dat/menu/track%02d.tga", i + 1);
    cityButtons[i] = LoadSprite(path, nullptr);
  }
  statisticsButton = LoadSprite("vk.dat/menu/champ.tga", nullptr);

  if (background) background->Upload(device);
  if (background2) background2->Upload(device);
  for (MenuSprite* s : {title, exitButton, backButton})
    if (s) s->Upload(device);
  for (MenuSprite* s : cityButtons)
    if (s) s->Upload(device);
  if (statisticsButton) statisticsButton->Upload(device);
  ApplyOverlayMaterial(background2);
}

void CitySelectScreen::Leave(RenderDevice* device) {
  // The loop goes over the addresses of the members so that it can null them; a second Leave then
  // finds nothing to free.
  for (TiledImage** image : {&background, &background2}) {
    if (!*image) continue;
    (*image)->Release(device);
    delete *image;
    *image = nullptr;
  }
  auto drop = [device](MenuSprite*& s) {
    if (!s) return;
    s->Release(device);
    delete s;
    s = nullptr;
  };
  drop(title);
  drop(exitButton);
  drop(backButton);
  for (MenuSprite*& s : cityButtons) drop(s);
  drop(statisticsButton);
}

// Only the title and the two backgrounds are required. Buttons may be missing, hence the null
// tests on them throughout Frame.
bool CitySelectScreen::Ready(RenderDevice* device) const {
  return device && Usable(title) && Usable(background) && Usable(background2);
}

// Rewrites the sheet for h, a city index or kStatisticsHover. The old lines are wiped first, and
// the growing delays bring the new ones in one after another.
void CitySelectScreen::RefreshInfo(BitmapFont* font, int h) {
  Wipe(info_, font);
  sheet.clear();
  gSheet = &sheet;
  info_->startScale = 0.1f;
  info_->endScale = 0.9f;
  // font->scale is kept equal to the effect's endScale, because QueueSheetLine asks this font for
  // the text width when it right-aligns a line.
  font->scale = 0.9f;
  QueueSheetLine(info_, font, 50, 335, h == kStatisticsHover ? "Statistics" : kCityNames[h]);
  info_->endScale = 0.6f;
  font->scale = 0.6f;
  char line[80];
  if (h == kStatisticsHover) {
    QueueSheetLine(info_, font, 200, 360, "Review your track record and");
    QueueSheetLine(info_, font, 400, 380, "see if you have become the");
    QueueSheetLine(info_, font, 600, 400, "ultimate car thief !");
  } else if (openCities & (0x10000u << h)) {
    const TrackInfo& info = gTrackInfoTable[h];
    std::snprintf(line, sizeof line, "Border Distance: %.1f Miles", double(info.distance * kMilesPerKm));
    QueueSheetLine(info_, font, 200, 360, line);
    std::snprintf(line, sizeof line, "Police Presence: %s", PolicePresence(h));
    QueueSheetLine(info_, font, 200, 380, line);
    QueueSheetLine(info_, font, 400, 400, DifficultyLine(info.difficulty));
    QueueSheetLine(info_, font, 900, 420, LengthLine(info.length));
    QueueSheetLine(info_, font, 1100, 440, TurnsLine(info.turns));
    QueueSheetLine(info_, font, 1300, 460, NarrowSpotsLine(info.narrowSpots));
  } else {
    QueueSheetLine(info_, font, 200, 360, "You can play this track after");
    QueueSheetLine(info_, font, 500, 380, "you have proved yourself");
    // A locked city names its predecessor: for Plymouth, h = 3, the line is "in Port Talbot
    // first." Index 0 has none and names itself, which keeps the index in range.
    std::snprintf(line, sizeof line, "in %s first.", kCityNames[h > 0 ? h - 1 : 0]);
    QueueSheetLine(info_, font, 800, 400, line);
  }
  gSheet = nullptr;
}

// Works on the text effects that Run owns, so it may be called only while Run is active. Setting
// leaving_ makes the fade run backwards and keeps Frame from calling this again.
void CitySelectScreen::StartLeaving() {
  for (TextEffect* e : {info_, titleText_, labels_, ferry_})
    for (int i = 0; i < kTextEventSlots; ++i) e->AddEvent(0, 1);
  for (MenuSprite* s : {title, backButton, exitButton, statisticsButton})
    if (s) s->StartFadeOut(0, 1);
  for (MenuSprite* s : cityButtons)
    if (s) s->StartFadeOut(0, 1);
  PlayMenuSound(SlotMenuLeave);
  leaving_ = 1;
}

void CitySelectScreen::Frame(RenderDevice* device, BitmapFont* font, BitmapFont* font2, Keyboard* keyboard) {
  CareerState* career = GetCareerState();
  // This way out skips StartLeaving: the picture fades without the sound or the flying texts, and
  // result_ is left as it is.
  if (keyboard && keyboard->keyTable[1]) leaving_ = 1;

  if (TypedWordIs(kCityUnlockWord)) {
    openCities |= kUnlockAllCities;
    if (career) career->unlockFlags |= kUnlockAllCities;
    // The sound and the flight happen once per Run, even if the word still matches in later
    // frames.
    if (!unlocked_) {
      unlocked_ = true;
      ++cheatSounds;
      PlayMenuSound(SlotCheatAccepted);
      // The "Locked!" labels fly away, and the ferries with them.
      for (int i = 0; i < kTextEventSlots; ++i) ferry_->AddEvent(0, 1);
    }
  }

  const int32_t smoothed = gTimer.SmoothedMs();
  // Everything that moves below is scaled by this time step, so the speed doesn't depend on the
  // frame rate.
  const int32_t dt = smoothed - previous_;
  previous_ = smoothed;
  const float e = 0.15f * float(dt);
  StepIdleClock(e, &angle_, &climb_);

  static const float kBlack[3] = {0, 0, 0};
  device->SetFramePhase(0);
  device->SetBackgroundColor(kBlack);
  RenderDevice::ClearAll(device);
  DrawMenuBackground(device, background, fadeA_, fadeB_, t_);
  device->SetFramePhase(1);
  DrawMenuBackground2(device, background2, fadeA_, fadeB_, t_);
  device->SetFramePhase(1);

  const Sway sway(t_);
  const float labelsX = sway.CentreX(labels_->slide);
  // Buttons rest at the screen's centre and shrink into the labels' centre
  // as they fade.
  auto placeButton = [&](MenuSprite* s) {
    s->wobbleX = 4.0f * Sin(0.0051, t_);
    s->wobbleY = 4.0f * Sin(0.0058, t_);
    if (s->fade == 1.0f) {
      s->anchorX = 320;
      s->anchorY = 240;
    } else {
      s->anchorX = labelsX;
      s->anchorY = sway.centreY;
    }
  };
  if (title) {
    BreatheCorners(title, t_);
    title->wobbleX = title->wobbleY = 0;
    title->SetRotation(0.001f * t_);
    if (title->fade == 1.0f) {
      // The same value as sway.CentreX(0): at rest the title sways with the labels but ignores
      // their slide.
      title->anchorX = 128.0f * Sin(0.0035, t_) + 320.0f;
      title->anchorY = sway.centreY;
    } else {
      title->anchorX = labelsX;
      title->anchorY = sway.centreY;
    }
    title->Draw(device);
  }
  for (MenuSprite* s : {exitButton, backButton})
    if (s) {
      placeButton(s);
      s->Draw(device);
    }
  device->SetFramePhase(1);

  // The postcards go down before the texts: the device does not sort
  // screen pictures by depth, and the names and "Locked!" labels belong on
  // top of them.
  const int network = career ? career->networkMode : 0;
  for (MenuSprite* s : cityButtons)
    if (s) {
      placeButton(s);
      s->Draw(device);
    }
  if (statisticsButton && network == 0) {
    placeButton(statisticsButton);
    statisticsButton->Draw(device);
  }

  labels_->wobbleX = sway.wobbleX;
  labels_->wobbleY = sway.wobbleY;
  labels_->centreX = labelsX;
  labels_->centreY = sway.centreY;
  labels_->Draw(device, font2);
  // These two have no sway. They rest at 320 and move out to 1280 as slide goes to 1.
  for (TextEffect* fx : {titleText_, info_}) {
    fx->centreX = 960.0f * fx->slide + 320.0f;
    fx->centreY = 240.0f;
    fx->Draw(device, font);
  }
  ferry_->wobbleX = sway.wobbleX;
  ferry_->wobbleY = sway.wobbleY;
  // Uses its own slide instead of labelsX, since the unlock word sends this effect away while the
  // labels stay.
  ferry_->centreX = sway.CentreX(ferry_->slide);
  ferry_->centreY = sway.centreY;
  ferry_->Draw(device, GetDebugFont());

  const struct {
    MenuSprite* button;
    int id;
  } links[2] = {{exitButton, ScreenQuit}, {backButton, ScreenMainMenu}};
  for (const auto& link : links) {
    if (!link.button) continue;
    AdjustHotSpot(link.button, 0, 0, 20, 0);
    if (PollHotSpot(device, mouse_, link.button, t_)) {
      clicked_ = 1;
      // result_ survives from frame to frame, so the first choice stands and clicks during the
      // fade-out can't replace it.
      if (result_ == 0) {
        result_ = link.id;
        PlayMenuSound(SlotMenuClick);
      }
    }
  }

  // Links are polled first, so a click on one has already set clicked_ and can't also choose a
  // city in the same frame.
  bool overCity = false;
  for (int i = 0; i < kCityCount; ++i) {
    MenuSprite* button = cityButtons[i];
    if (!button) continue;
    AdjustHotSpot(button, 0, 0, 20, 0);
    if (!MouseOverHotSpot(device, mouse_, button)) continue;
    overCity = true;
    // Nothing resets this when the pointer moves off a button, so the last sheet stays readable.
    hovered = i;
    // The highlight shows over a locked city too; only an open one goes on.
    if (PollHotSpot(device, mouse_, button, t_) && (openCities & (0x10000u << i)) && !clicked_ && result_ == 0) {
      clicked_ = 1;
      // The result only names the next screen; the city has to be stored here for others to find.
      if (career) {
        career->city = i;
        career->runMode = 1;
      }
      result_ = ScreenCarSelect;
      PlayMenuSound(SlotMenuClick);
    }
    // At most one city reacts per frame; where hot spots overlap, the lower index wins.
    break;
  }
  if (!overCity && network == 0 && statisticsButton) {
    AdjustHotSpot(statisticsButton, 0, 0, 20, 0);
    if (MouseOverHotSpot(device, mouse_, statisticsButton)) hovered = kStatisticsHover;
    if (PollHotSpot(device, mouse_, statisticsButton, t_) && result_ == 0 && !clicked_) {
      clicked_ = 1;
      result_ = ScreenStatistics;
      PlayMenuSound(SlotMenuClick);
    }
  }

  // Runs only on a change, because a refresh in each frame would restart the flight of the lines.
  // After a choice the sheet is left alone, so that no fresh lines are queued behind the leaving
  // ones.
  if (hovered != previousHovered_ && hovered >= 0 && result_ == 0) RefreshInfo(font, hovered);

  if (clicked_ && !leaving_) StartLeaving();

  if (pointer) {
    device->SetFramePhase(1);
    pointer->Draw(device);
  }
  StepTwoStageFade(leaving_, &fadeA_, &fadeB_, float(dt));
  DrawStatusLine(device);
  previousHovered_ = hovered;
  // Stepped after the drawing, so that all parts of one frame share the same phase.
  t_ += 0.07f * float(dt);
  device->SetFramePhase(2);
}

int CitySelectScreen::Run(RenderDevice* device, BitmapFont* font, BitmapFont* font2, Keyboard* keyboard) {
  if (!Ready(device)) return ScreenQuit;
  ResetTypedChars();
  // The hook outlives this call unless it is removed, so each return below clears it first.
  if (keyboard) keyboard->SetCharCallback(TypedCharHook);

  std::unique_ptr<TextEffect> ferry(new TextEffect(512)), info(new TextEffect(512));
  // The members only borrow these effects; Run's locals own them, and Frame, RefreshInfo and
  // StartLeaving rely on them.
  ferry_ = ferry.get();
  info_ = info.get();
  info_->startScale = 0.1f;
  info_->endScale = 0.6f;
  info_->glow = 1;
  info_->duration = 1;
  info_->stagger = 40;
  CareerState* career = GetCareerState();
  if (!career) {
    if (keyboard) keyboard->SetCharCallback(nullptr);
    return 0;
  }

  std::unique_ptr<TextEffect> titleText(new TextEffect(512)), labels(new TextEffect(512));
  titleText_ = titleText.get();
  labels_ = labels.get();
  titleText_->startScale = 0.1f;
  titleText_->endScale = 1.8f;
  titleText_->glow = 1;
  titleText_->duration = 1;
  titleText_->stagger = 40;
  {
    Vec3 from(-100, 280, 0.1f), to(22, 22, 0.8f);
    titleText_->QueueText("Select City", 3000, from, to, font);
  }
  QueueCentredText(labels_, font2, 500, 603, 54, 0.6f, "Exit");
  QueueCentredText(labels_, font2, 500, 518, 54, 0.6f, "Back");
  QueueCentredText(labels_, font2, 500, 110, 440, 0.6f, "Statistics");

  // City i is open when bit 16 + i is set, so Plymouth, i = 3, is 0x80000. This must come before
  // the loop below, which decides on the "Locked!" labels.
  openCities = career->unlockFlags | kAlwaysOpen;
  StartSpriteFlight(1000, 0.7f, title, -64, -64);
  StartSpriteFlight(500, kExitIconScale, exitButton, kExitIconX, kExitIconY);
  if (backButton) backButton->stretch = kBackIconStretch;
  StartSpriteFlight(500, kBackIconScale, backButton, kBackIconX, kBackIconY);
  font2->scale = 0.6f;
  BitmapFont* debugFont = GetDebugFont();
  for (int i = 0; i < kCityCount; ++i) {
    // Two rows of five, 120 apart. Dover, i = 7, gets x = 240 and y = 120: its picture goes to
    // (280, 226), its name to (322, 306) and its ferry to (322, 323).
    const int x = 120 * (i % 5), y = 120 * (i / 5);
    StartSpriteFlight(500, 0.6f, cityButtons[i], x + 40, y + 106);
    QueueCentredText(labels_, font2, 500, x + 82, y + 186, 0.6f, kCityNames[i]);
    QueueCentredText(ferry_, debugFont, 500, x + 82, y + 203, 0.8f, kFerryTexts[i]);
    if (!(openCities & (0x10000u << i))) QueueCentredText(ferry_, debugFont, 500, x + 82, y + 136, 1.0f, "Locked!");
  }
  if (career->networkMode == 0) StartSpriteFlight(500, 0.6f, statisticsButton, 80, 360);

  // The clock is read after the setup, so the first frame's step doesn't include the time spent
  // above.
  gTimer.ResetHistory();
  previous_ = gTimer.SmoothedMs();
  start_ = int32_t(gTimer.ElapsedMs());
  mouse_ = pointer ? pointer->mouse : nullptr;
  // -1 stands for nothing hovered yet, so the first button touched counts as a change and fills
  // the sheet.
  hovered = previousHovered_ = -1;
  clicked_ = leaving_ = result_ = 0;
  t_ = 0;
  fadeA_ = fadeB_ = 0;
  angle_ = kIdleStartAngle;
  climb_ = 0;
  unlocked_ = false;
  cheatSounds = 0;
  frames = 0;
  screenshot_ = ScreenshotKey();

  for (;;) {
    // Waiting messages go first; a frame is drawn only when none is left. A failed pump or a close
    // request ends the loop at once, without a fade.
    if (ScreenMessageWaiting()) {
      if (!PumpScreenMessages(50)) break;
      continue;
    }
    if (CloseRequested()) break;
    // Clicks count for one frame only, unlike result_ and leaving_.
    clicked_ = 0;
    Frame(device, font, font2, keyboard);
    ++frames;
    if (leaving_) {
      // fadeA_ is also 0 at the start, so it means "finished" only while leaving.
      if (fadeA_ == 0.0f) break;
    } else if (climb_ > 1.25f) {
      // Idle exit: result_ is still 0 here, which tells the caller that nobody chose. Input
      // doesn't set the idle clock back; it runs from the start of Run.
      StartLeaving();
    }
    screenshot_.Poll(device, keyboard);
  }

  if (keyboard) keyboard->SetCharCallback(nullptr);
  // The effects are destroyed on return, so the borrowed pointers are dropped here.
  ferry_ = info_ = titleText_ = labels_ = nullptr;
  return result_;
}
