/*
 * Shows the game's name and picture until a key, a mouse button or the timeout ends the screen.
 * Compose stores text_ and backdropEffect_, and the drawing overrides read them, so it has to run
 * first. ReadKeys adds its exits to the escResult set in the rules.
 */
#include "frontend/title_screen.h"

#include "frontend/menu_frame.h"
#include "frontend/menu_pictures.h"
#include "media/input.h"
#include "menu/menu_helpers.h"
#include "menu/menu_scene.h"
#include "menu/screen_id.h"

namespace {

MenuScreen::Rules TitleRules() {
  MenuScreen::Rules r;
  r.escResult = ScreenMainMenuFromTitle;
  r.timeoutMs = TitleScreen::kTimeoutMs;
  r.countsLeaving = true;
  r.defaultResult = ScreenPublisherLogo;
  r.statusLine = false;
  return r;
}

}  // namespace

TitleScreen::TitleScreen() : MenuScreen(TitleRules(), {{kTitlePicturePath, kTitlePictureFailed}}) {}

void TitleScreen::BeforeLoad() { SetMenuSceneAmbient(1.0f); }

void TitleScreen::Compose(BitmapFont*, BitmapFont* font2) {
  // Everything is in the small menu font; the display font is not used.
  text_ = AddEffect(font2);
  QueueCentredText(text_, font2, 1500, 320, 220, 1.2f, "Kestrel Run");
  QueueCentredText(text_, font2, 1500, 320, 250, 0.7f, "Become The Ultimate Car Thief");
  StartSpriteFlight(1000, 1.0f, Picture(kTitlePicture), 192, 112);
  // The backdrop follows an effect of its own that only ever flies off.
  backdropEffect_ = AddEffect(nullptr);
}

void TitleScreen::DrawPictures(RenderDevice* device) {
  DrawTitlePicture(device, Picture(kTitlePicture), text_, true);
}

void TitleScreen::DrawBackdrop(RenderDevice* device) {
  DrawHotwiredBackdropCentred(device, backdropEffect_, t_, fade1_);
}

void TitleScreen::ReadKeys(Keyboard* keyboard) {
  int buttons = 0;
  // Without a mouse, buttons stays 0 and only the keyboard counts; a null keyboard is allowed for
  // in the same way.
  if (mouse_) {
    mouse_->GetX();
    mouse_->GetY();
    buttons = mouse_->GetButtons();
  }
  const bool space = keyboard && keyboard->keyTable[57];
  // A result that is already set is kept, so a late key press cannot replace it.
  if ((space || buttons) && result_ == 0) result_ = ScreenMainMenuFromTitle;
}
