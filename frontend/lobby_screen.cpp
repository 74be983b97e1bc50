#include "frontend/lobby_screen.h"

#include <cstdio>
#include <new>

#include "frontend/lobby_net.h"
#include "frontend/menu_frame.h"
#include "frontend/menu_pictures.h"
#include "menu/bitmap_font.h"
#include "menu/menu_clock.h"
#include "menu/menu_helpers.h"
#include "menu/menu_sprite.h"
#include "menu/screen_id.h"
#include "menu/text_effect.h"
#include "menu/tiled_image.h"
#include "race/career.h"

namespace {

constexpr const char kLogoPath[] = "vk.dat/menu/vklogo3.tga";
// The lobby always shows the same two city pictures, never random ones.
constexpr const char kLobbyBackground[] = "vk.dat/menu/nt/hxcity3.jpg";
constexpr const char kLobbyBackground2[] = "vk.dat/menu/test/vkcity4.jpg";

// The lobby's own link texts sit a little left of the other screens'.
constexpr int kLobbyExitLinkX = 603, kLobbyBackLinkX = 518;

MenuScreen::Rules LobbyRules() {
  MenuScreen::Rules r;
  r.timeoutMs = NetworkLobbyScreen::kIdleTimeoutMs;
  r.idleTimeout = true;
  r.defaultResult = ScreenMainMenu;
  r.statusLine = false;
  return r;
}

void WriteLine(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

bool Usable(const TiledImage* image) { return image && !image->invalid; }

MenuSprite* LoadPicture(const char* path, const char* failLine) {
  MenuSprite* sprite = new (std::nothrow) MenuSprite(path);
  if (!sprite || sprite->invalid) WriteLine(failLine);
  return sprite;
}

}  // namespace

NetworkLobbyScreen::NetworkLobbyScreen()
    : MenuScreen(LobbyRules(), {{kLogoPath, kTitlePictureFailed},
                                {kBackIconPath, kBackIconFailed},
                                {kExitIconPath, kExitIconFailed}}) {}

void NetworkLobbyScreen::Enter(RenderDevice* device) {
  LobbyNetworkEnter();

  delete background;
  background = new (std::nothrow) TiledImage(kLobbyBackground);
  if (!Usable(background)) WriteLine("Could not create background.");
  delete background2;
  background2 = new (std::nothrow) TiledImage(kLobbyBackground2);
  if (!Usable(background2)) WriteLine("Could not create background2.");

  for (MenuSprite*& s : sprites) {
    delete s;
    s = nullptr;
  }
  // Made in this order, and uploaded in it.
  sprites[kLogo] = LoadPicture(kLogoPath, kTitlePictureFailed);
  sprites[kExitIcon] = LoadPicture(kExitIconPath, kExitIconFailed);
  sprites[kBackIcon] = LoadPicture(kBackIconPath, kBackIconFailed);

  if (background) background->Upload(device);
  if (background2) background2->Upload(device);
  for (int i : {kLogo, kExitIcon, kBackIcon})
    if (sprites[size_t(i)]) sprites[size_t(i)]->Upload(device);
  ApplyOverlayMaterial(background2);
}

void NetworkLobbyScreen::Leave(RenderDevice* device) {
  // The session goes with its interfaces; every name buffer goes too,
  // those of the chosen session and the local player as well. Then the
  // pictures.
  LobbyNetworkLeave();
  MenuScreen::Leave(device);
}

int NetworkLobbyScreen::Run(RenderDevice* device, BitmapFont* font, BitmapFont* font2, Keyboard* keyboard) {
  nameFrames = 0;
  firstNameMs = -1;
  MenuSprite* logo = Picture(kLogo);
  if (!device || !logo || logo->invalid || !Usable(background) || !Usable(background2) || !gDirectPlay)
    return ScreenQuit;
  const int setup = RunLobbyNetworkSetup();
  if (setup != 1) return setup;
  return MenuScreen::Run(device, font, font2, keyboard);
}

void NetworkLobbyScreen::Compose(BitmapFont* font, BitmapFont* font2) {
  nameFont_ = font;

  // Laid out with the display font's widths, drawn with the small font.
  heading = AddEffect(font2);
  heading->stagger = 0;
  QueueMenuText(heading, font, 2500, 22, 22, 1.7f, "Network");

  items = AddEffect(font2);
  QueueCentredText(items, font2, 3500, 320, 96, 0.7f, "Please wait for all other");
  QueueCentredText(items, font2, 4000, 320, 111, 0.7f, "network players to join.");
  QueueCentredText(items, font2, 4500, 320, 136, 0.7f, "The following players have");
  const CareerState* career = GetCareerState();
  char track[64];
  std::snprintf(track, sizeof track, "chosen to play track %d:", (career ? int(career->city) : 0) + 1);
  QueueCentredText(items, font2, 5000, 320, 151, 0.7f, track);
  QueueCentredText(items, font2, 1500, kLobbyExitLinkX, kLinkY, kLinkScale, "Exit");
  QueueCentredText(items, font2, 1500, kLobbyBackLinkX, kLinkY, kLinkScale, "Back");

  // Never drawn; it only takes its share of the fly-out.
  empty_ = AddEffect(nullptr);

  StartSpriteFlight(1500, 0.8f, Picture(kLogo), -64, -64);
  StartSpriteFlight(1500, kExitIconScale, Picture(kExitIcon), kExitIconX, kExitIconY);
  if (MenuSprite* back = Picture(kBackIcon)) back->stretch = kBackIconStretch;
  StartSpriteFlight(1500, kBackIconScale, Picture(kBackIcon), kBackIconX, kBackIconY);
}

void NetworkLobbyScreen::DrawPictures(RenderDevice* device) {
  // The logo spins like a title picture but its corners keep still.
  DrawTitlePicture(device, Picture(kLogo), heading, false);
  DrawFixedPicture(device, Picture(kExitIcon), heading);
  DrawFixedPicture(device, Picture(kBackIcon), heading);
}

void NetworkLobbyScreen::DrawPlayerName(RenderDevice* device) {
  // The player's own name comes up only once everything has faded in.
  if (fade2_ != 1.0f || !nameFont_ || !gLocalPlayer.name) return;
  nameFont_->scale = 0.7f;
  const int x = int(320.0f - nameFont_->TextWidth(gLocalPlayer.name) / 2);
  nameFont_->DrawTextF(device, x, 220, "%s", gLocalPlayer.name);
  if (nameFrames++ == 0) firstNameMs = MsSince(start_, now_);
}

void NetworkLobbyScreen::StartLeaving() {
  // The frame's own start of leaving would play the menus' leave sound;
  // the lobby leaves in silence, so it starts the fly-out itself, on the
  // same triggers, and the frame finds it already under way.
  if (leaving_) return;
  if (MsSince(idleStart_, now_) <= kIdleTimeoutMs && result_ == 0) return;
  for (TextEffect* effect : {heading, items, empty_})
    if (effect)
      for (int i = 0; i < kTextEventSlots; ++i) effect->AddEvent(0, 1);
  for (MenuSprite* s : sprites)
    if (s) s->StartFadeOut(0, 1);
  leaving_ = 1;
  leaveStartMs = MsSince(start_, now_);
}

void NetworkLobbyScreen::PollButtons(RenderDevice* device) {
  DrawPlayerName(device);
  if (!leaving_) PollIcon(device, Picture(kExitIcon), ScreenQuit, kNoClick);
  PollIcon(device, Picture(kBackIcon), ScreenCitySelect, kNoClick);
  StartLeaving();
}

void NetworkLobbyScreen::ForgetEffects() {
  heading = items = empty_ = nullptr;
  nameFont_ = nullptr;
}
