// The network lobby's waiting screen: its texts and pictures, its results
// (Exit, Back, Esc, the idle time-out), the player's name after the
// fade-in, two lobbies meeting on this machine, and the state machine
// running the lobby before a race only when the career's network flag is 1.
// Every lobby here stays on the loopback (127.0.0.1 and its broadcast
// address); every wait is bounded.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "frontend/lobby_net.h"
#include "frontend/lobby_screen.h"
#include "frontend/state_machine.h"
#include "menu/menu_sprite.h"
#include "menu/screen_id.h"
#include "platform/events.h"
#include "race/sound_list.h"
#include "tests/frontend/menu_rig.h"

namespace {

uint16_t TestPort(int offset) { return uint16_t(30000 + (getpid() * 7 + 11 + offset) % 20000); }

bool NameOne(char* b, int n) {
  std::snprintf(b, size_t(n), "LobbyOne");
  return true;
}
bool NameTwo(char* b, int n) {
  std::snprintf(b, size_t(n), "LobbyTwo");
  return true;
}
bool NameX(char* b, int n) {
  std::snprintf(b, size_t(n), "X");
  return true;
}

void WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = write(fd, s.data() + done, s.size() - done);
    if (n <= 0) return;
    done += size_t(n);
  }
}

// The first lobby, in a child: the lobby's network steps as host, then its
// waiting pumps, answering L (list the players) and Q (leave).
[[noreturn]] void HostLobby(int commands, int out, uint16_t port) {
  SetLobbyNetwork(LoopbackLobby(port));
  SetComputerNameSource(NameOne);
  LobbyNetworkEnter();
  const int r = RunLobbyNetworkSetup([](const char*) {});
  WriteAll(out, "result " + std::to_string(r) + "\n--ready--\n");
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    PeekAppMessage();
    pollfd p{commands, POLLIN, 0};
    if (poll(&p, 1, 1) <= 0) continue;
    char c = 0;
    if (read(commands, &c, 1) != 1 || c == 'Q') break;
    if (c == 'L') {
      gDirectPlay->EnumPlayers(gPlayerList, 0);
      std::string list = "players " + std::to_string(gPlayerCount) + "\n";
      for (int i = 0; i < gPlayerCount; ++i) list += std::string(gPlayerList[i].name) + "\n";
      WriteAll(out, list + "--players--\n");
    }
  }
  LobbyNetworkLeave();
  _exit(0);
}

struct HostChild {
  pid_t pid = -1;
  int commands = -1, out = -1;
  std::string buffer;

  explicit HostChild(uint16_t port) {
    int c[2], o[2];
    if (pipe(c) != 0 || pipe(o) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(c[1]);
      close(o[0]);
      HostLobby(c[0], o[1], port);
    }
    close(c[0]);
    close(o[1]);
    commands = c[1];
    out = o[0];
  }
  ~HostChild() {
    if (pid <= 0) return;
    WriteAll(commands, "Q");
    int status = 0;
    for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) != pid; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (i == 499) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
      }
    }
    close(commands);
    close(out);
  }
  std::string Until(const std::string& marker) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (buffer.find(marker) == std::string::npos && std::chrono::steady_clock::now() < end) {
      pollfd p{out, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char b[4096];
      ssize_t n = read(out, b, sizeof b);
      if (n <= 0) break;
      buffer.append(b, size_t(n));
    }
    const size_t at = buffer.find(marker);
    if (at == std::string::npos) return std::string();
    std::string got = buffer.substr(0, at);
    buffer.erase(0, at + marker.size());
    return got;
  }
};

// The lobby's bench: the menus' rig on a loopback lobby of its own port.
struct LobbyRig : MenuRig {
  LobbyRig(uint16_t port, bool (*name)(char*, int)) {
    SetLobbyNetwork(LoopbackLobby(port));
    SetComputerNameSource(name);
  }
  ~LobbyRig() {
    LobbyNetworkLeave();
    SetComputerNameSource(nullptr);
    SetLobbyNetwork(LoopbackLobby(kLobbyDiscoveryPort));
  }
  // Runs the screen; its lines on standard output come back in lines.
  int RunLobby(NetworkLobbyScreen& screen) {
    testing::internal::CaptureStdout();
    const int result = RunScreen(screen, techno.get());
    lines = testing::internal::GetCapturedStdout();
    return result;
  }
  bool Said(const std::string& line) const { return lines.find(line + "\n") != std::string::npos; }
  std::string lines;
};

// The characters queued at row y (left of or right of splitX), in order.
struct Row {
  std::string text;
  float x = -1;
  int32_t startMs = 0;
};
Row RowAt(const TextEffect* e, float y, float fromX = -1000, float toX = 1000) {
  Row row;
  for (int i = 0; i < e->capacity; ++i) {
    const TextParticle& p = e->particles[i];
    if (p.p2.y != y || p.p2.x < fromX || p.p2.x >= toX) continue;
    if (row.text.empty()) {
      row.x = p.p2.x;
      row.startMs = p.startMs;
    }
    row.text += char(p.character);
  }
  return row;
}

// 20 ms frames: five seconds in, every picture has landed.
constexpr int kLandedFrame = 250;

void Aim(MenuSprite* s) {
  gMouseX = int((s->hotLeft + s->hotRight) / 2);
  gMouseY = int((s->hotTop + s->hotBottom) / 2);
}

TEST(LobbyScreen, AloneItMakesTamoSessionAndShowsItsTexts) {
  LobbyRig rig(TestPort(0), NameOne);
  rig.career->city = 4;
  NetworkLobbyScreen screen;
  std::string chosen;
  uint32_t maxPlayers = 0;
  std::vector<Row> rows;
  rig.device.onFrame = [&](int frame) {
    if (frame == 1) {
      chosen = gChosenSession.name ? gChosenSession.name : "";
      maxPlayers = gChosenSession.maxPlayers;
      for (float y : {96.0f, 111.0f, 136.0f, 151.0f}) rows.push_back(RowAt(screen.items, y));
      rows.push_back(RowAt(screen.items, 54, 560));        // Exit
      rows.push_back(RowAt(screen.items, 54, -1000, 560));  // Back
      rows.push_back(RowAt(screen.heading, 22));
    }
    gKeyDownTable[1] = screen.nameFrames >= 3;  // Esc once the name has shown
  };
  EXPECT_EQ(rig.RunLobby(screen), ScreenMainMenu);  // Esc: the default, 2
  gKeyDownTable[1] = 0;
  EXPECT_EQ(rig.lines.find("Found:"), std::string::npos) << rig.lines;
  // It joins the session it has just made, which has no players yet.
  EXPECT_EQ(rig.lines, "*** Connected to remote server\nLobbyOne joined the session.\n");
  EXPECT_EQ(chosen, "Tamo session");
  EXPECT_EQ(maxPlayers, 8u);

  // Rows: text, x of its first character (centred ones on the small font at
  // their scale), delay after the links.
  ASSERT_EQ(rows.size(), 7u);
  auto centred = [&](int cx, float scale, const char* text) {
    rig.small->scale = scale;
    return float(int(float(cx) - rig.small->TextWidth(text) / 2));
  };
  const struct {
    const char* text;
    float x;
    int delayMs;
  } want[] = {{"Please wait for all other", centred(320, 0.7f, "Please wait for all other"), 3500},
              {"network players to join.", centred(320, 0.7f, "network players to join."), 4000},
              {"The following players have", centred(320, 0.7f, "The following players have"), 4500},
              {"chosen to play track 5:", centred(320, 0.7f, "chosen to play track 5:"), 5000},
              {"Exit", centred(603, 0.6f, "Exit"), 1500},
              {"Back", centred(518, 0.6f, "Back"), 1500},
              {"Network", 22, 2500}};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].text, want[i].text) << i;
    EXPECT_EQ(rows[i].x, want[i].x) << i;
    EXPECT_EQ(rows[i].startMs - rows[4].startMs, want[i].delayMs - 1500) << i;
  }
  // The name shows only once both fades are complete: 0.002 a millisecond
  // each, one after the other, so not before a second has passed.
  EXPECT_GE(screen.firstNameMs, 1000);
  EXPECT_GT(screen.nameFrames, 0);
  // Leave freed every buffer, those made in Run too.
  EXPECT_EQ(gDirectPlay, nullptr);
  EXPECT_EQ(gChosenSession.name, nullptr);
  EXPECT_EQ(gLocalPlayer.name, nullptr);
  for (int i = 0; i < kLobbyListSize; ++i) {
    EXPECT_EQ(gSessionList[i].name, nullptr);
    EXPECT_EQ(gPlayerList[i].name, nullptr);
  }
}

TEST(LobbyScreen, TheSecondLobbyFindsTheFirstJoinsAndBothListTheirPlayersThenBack) {
  const uint16_t port = TestPort(1);
  HostChild first(port);
  ASSERT_GT(first.pid, 0);
  EXPECT_NE(first.Until("--ready--\n").find("result 1"), std::string::npos);

  LobbyRig rig(port, NameTwo);
  NetworkLobbyScreen screen;
  std::string hosted;
  int listed = -1;
  std::string localName;
  rig.device.onFrame = [&](int frame) {
    if (frame == 2) {
      WriteAll(first.commands, "L");
      hosted = first.Until("--players--\n");
      if (gDirectPlay && gDirectPlay->EnumPlayers(gPlayerList, 0)) listed = gPlayerCount;
      localName = gLocalPlayer.name ? gLocalPlayer.name : "";
    }
    MenuSprite* back = screen.sprites[NetworkLobbyScreen::kBackIcon];
    if (frame >= kLandedFrame && back && back->hotLeft >= 0) Aim(back);
    gMouseButtons = frame >= kLandedFrame + 2;
  };
  EXPECT_EQ(rig.RunLobby(screen), ScreenCitySelect);  // Back: 1003
  gMouseButtons = 0;
  EXPECT_TRUE(rig.Said("Found: 1 existing sessions ->")) << rig.lines;
  EXPECT_TRUE(rig.Said("1: Tamo session  (1/8 users)")) << rig.lines;
  EXPECT_TRUE(rig.Said("*** Connected to remote server")) << rig.lines;
  EXPECT_TRUE(rig.Said("====[ Existing users ]==================================")) << rig.lines;
  EXPECT_TRUE(rig.Said("1: LobbyOne")) << rig.lines;
  EXPECT_TRUE(rig.Said("LobbyTwo joined the session.")) << rig.lines;
  EXPECT_EQ(localName, "LobbyTwo");
  EXPECT_EQ(listed, 2);
  EXPECT_NE(hosted.find("players 2\n"), std::string::npos) << hosted;
  EXPECT_NE(hosted.find("LobbyOne\n"), std::string::npos) << hosted;
  EXPECT_NE(hosted.find("LobbyTwo\n"), std::string::npos) << hosted;
  // The lobby leaves without the menus' leave sound.
  EXPECT_EQ(gMenuSoundPlays[SlotMenuLeave], 0);
  EXPECT_GT(screen.leaveStartMs, 0);
}

TEST(LobbyScreen, AOneLetterComputerNameIsUnknownAndExitEndsTheGame) {
  LobbyRig rig(TestPort(2), NameX);
  NetworkLobbyScreen screen;
  rig.device.onFrame = [&](int frame) {
    MenuSprite* exit = screen.sprites[NetworkLobbyScreen::kExitIcon];
    if (frame >= kLandedFrame && exit && exit->hotLeft >= 0) Aim(exit);
    gMouseButtons = frame >= kLandedFrame + 2;
  };
  EXPECT_EQ(rig.RunLobby(screen), ScreenQuit);
  gMouseButtons = 0;
  EXPECT_TRUE(rig.Said("Unknown joined the session.")) << rig.lines;
  EXPECT_EQ(gMenuSoundPlays[SlotMenuLeave], 0);
}

TEST(LobbyScreen, TwoIdleMinutesEndItWithTheDefault) {
  LobbyRig rig(TestPort(3), NameOne);
  rig.device.stepMs = 100;
  NetworkLobbyScreen screen;
  EXPECT_EQ(rig.RunLobby(screen), ScreenMainMenu);
  // Idle from the first frame (which restarts the clock) for more than
  // 120000 ms.
  EXPECT_EQ(screen.leaveStartMs, 100 + 120100);
  EXPECT_EQ(gMenuSoundPlays[SlotMenuLeave], 0);
}

TEST(LobbyScreen, WithoutItsEnterOrItsPicturesItIsNotReady) {
  LobbyRig rig(TestPort(4), NameOne);
  NetworkLobbyScreen screen;
  testing::internal::CaptureStdout();
  EXPECT_EQ(screen.Run(&rig.device, rig.techno.get(), rig.small.get(), &rig.keyboard), ScreenQuit);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // nothing was tried
  // Entered, but on no device.
  screen.Enter(&rig.device);
  EXPECT_EQ(screen.Run(nullptr, rig.techno.get(), rig.small.get(), &rig.keyboard), ScreenQuit);
  screen.Leave(&rig.device);
  EXPECT_EQ(gDirectPlay, nullptr);
}

// The state machine's services: the career's network flag, and nothing else.
class FlagServices : public ScreenLoopServices {
 public:
  void ResetTextureStore() override {}
  void UploadFont(int) override {}
  void UploadPointer() override {}
  int NetworkMode() override { return gCareerState ? gCareerState->networkMode : 0; }
  void PlayRaceEnterSound() override { ++raceSounds; }
  void WriteLine(const char*) override {}
  int raceSounds = 0;
};

TEST(LobbyScreen, TheRaceRunsTheLobbyFirstOnlyWhenTheNetworkFlagIsOne) {
  for (int mode : {1, 0}) {
    LobbyRig rig(TestPort(5 + mode), NameOne);
    rig.career->networkMode = mode;
    NetworkLobbyScreen lobby;
    lobby.pointer = &rig.pointer;
    FlagServices services;
    ScreenLoop loop;
    loop.device = &rig.device;
    loop.keyboard = &rig.keyboard;
    loop.services = &services;
    loop.fonts[FontTechno] = rig.techno.get();
    loop.fonts[FontSmallMenu] = rig.small.get();
    loop.screens[SlotNetworkLobby] = &lobby;
    loop.screenId = ScreenRace;
    bool ran = false;
    rig.device.onFrame = [&](int) {
      ran = ran || gDirectPlay != nullptr;
      gKeyDownTable[1] = lobby.nameFrames > 0;
    };
    testing::internal::CaptureStdout();
    EXPECT_TRUE(loop.Turn());
    const std::string lines = testing::internal::GetCapturedStdout();
    gKeyDownTable[1] = 0;
    if (mode == 1) {
      // The lobby ran and its result (Esc: 2) became the next id; no race.
      EXPECT_TRUE(ran);
      EXPECT_NE(lines.find("LobbyOne joined the session."), std::string::npos) << lines;
      EXPECT_EQ(loop.screenId, ScreenMainMenu);
      EXPECT_EQ(services.raceSounds, 0);
    } else {
      // Straight to the race (none here, so the game ends).
      EXPECT_FALSE(ran);
      EXPECT_EQ(lines.find("joined the session"), std::string::npos) << lines;
      EXPECT_EQ(services.raceSounds, 1);
      EXPECT_EQ(loop.screenId, ScreenQuit);
    }
  }
}

}  // namespace
