// The network lobby's waiting screen: before a networked race it joins the
// first session it finds on the local network, or makes one, adds the
// player under the computer's name and waits, listing who has come, until
// Exit, Back, Esc or two idle minutes. It only prepares the session: it
// never starts a race itself.
//
// The one thing to know: the session is found, made and joined in Run
// before the first frame, so a lobby with no network ends at once (-1, the
// end of the game) and one that cannot make its session goes back to the
// title screen (0).
#pragma once
#include "frontend/menu_screen.h"

class NetworkLobbyScreen : public MenuScreen {
 public:
  NetworkLobbyScreen();
  ~NetworkLobbyScreen() = default;

  enum { kLogo, kBackIcon, kExitIcon };
  static constexpr int kIdleTimeoutMs = 120000;

  void Enter(RenderDevice* device) override;
  int Run(RenderDevice* device, BitmapFont* font, BitmapFont* font2, Keyboard* keyboard) override;
  void Leave(RenderDevice* device) override;

  // What the last Run did (for the tests): frames on which the player's
  // name was drawn, and the first of them counted from the start of Run.
  int nameFrames = 0;
  int firstNameMs = -1;
  // The heading and the items while Run lasts (for the tests).
  TextEffect* heading = nullptr;
  TextEffect* items = nullptr;

 protected:
  void Compose(BitmapFont* font, BitmapFont* font2) override;
  void DrawPictures(RenderDevice* device) override;
  // No hotwired backdrop behind the lobby.
  void DrawBackdrop(RenderDevice*) override {}
  void PollButtons(RenderDevice* device) override;
  void ForgetEffects() override;

 private:
  void DrawPlayerName(RenderDevice* device);
  void StartLeaving();

  TextEffect* empty_ = nullptr;
  BitmapFont* nameFont_ = nullptr;
};
