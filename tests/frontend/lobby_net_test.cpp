// The lobby's network service: its messages, its lists and their limits,
// two lobbies meeting on this machine, and a flood of hostile packets.
// Everything goes to the loopback only (127.0.0.1 and its broadcast
// address), and every loop is bounded.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "frontend/lobby_net.h"
#include "frontend/lobby_net_protocol.h"
#include "platform/events.h"
#include "platform/net_transport.h"

namespace {

// Checks the lobby's messages and lists first in memory, then with whole lobbies talking over the
// loopback. A lobby's state lives in globals such as gDirectPlay, gSessionList and gPlayerList, so
// a process holds one lobby at a time and the second runs in a forked Child. The test steers that
// child through two pipes: single letters go down, and text ending in a marker line comes back.
// The network and the computer name are set before LobbyNetworkEnter, and LobbyNetworkLeave ends
// each run.
WireGuid Guid(uint8_t seed) {
  WireGuid g;
  for (int i = 0; i < 16; ++i) g.bytes[i] = uint8_t(seed + i * 7);
  return g;
}

WireGuid GameGuid() {
  WireGuid g;
  std::memcpy(g.bytes, kGameApplicationGuid, 16);
  return g;
}

TEST(LobbyProtocol, MessagesComeBackAsTheyWent) {
  WireSession s;
  s.application = GameGuid();
  s.instance = Guid(3);
  s.flags = 5;
  s.maxPlayers = 8;
  s.currentPlayers = 2;
  s.port = 4242;
  s.name = "Tamo session";
  std::vector<uint8_t> bytes = EncodeSessionAnswer(s);
  EXPECT_EQ(WireMessageType(bytes.data(), bytes.size()), kWireSessionAnswer);
  WireSession back;
  ASSERT_TRUE(DecodeSessionAnswer(bytes.data(), bytes.size(), &back));
  EXPECT_EQ(back.instance, s.instance);
  EXPECT_EQ(back.name, s.name);
  EXPECT_EQ(back.port, 4242);
  EXPECT_EQ(back.maxPlayers, 8u);

  // A player, an entry of type 2, and a name longer than the lobby's lists can hold. The request
  // number 77 must come back as well, since it ties an answer to its question.
  std::vector<WirePlayer> players = {{7, 1, 1, "LobbyOne"}, {9, 0, 2, "a group"}, {11, 0, 1, std::string(300, 'x')}};
  bytes = EncodePlayersAnswer(77, players);
  uint32_t request = 0;
  std::vector<WirePlayer> got;
  ASSERT_TRUE(DecodePlayersAnswer(bytes.data(), bytes.size(), &request, &got));
  EXPECT_EQ(request, 77u);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].type, 2);
  EXPECT_EQ(got[2].name.size(), 300u);  // kept whole on the wire; the lists cut it

  bytes = EncodeCreatePlayer(5, 3, "LobbyTwo");
  uint32_t flags = 0;
  std::string name;
  ASSERT_TRUE(DecodeCreatePlayer(bytes.data(), bytes.size(), &request, &flags, &name));
  EXPECT_EQ(name, "LobbyTwo");
  bytes = EncodeCreatePlayerAnswer(5, kDpErrCantAddPlayer, 0);
  int32_t code = 0;
  uint32_t id = 1;
  ASSERT_TRUE(DecodeCreatePlayerAnswer(bytes.data(), bytes.size(), &request, &code, &id));
  EXPECT_EQ(code, kDpErrCantAddPlayer);
  WireGuid app;
  bytes = EncodeSessionQuery(GameGuid());
  ASSERT_TRUE(DecodeSessionQuery(bytes.data(), bytes.size(), &app));
  EXPECT_EQ(app, GameGuid());
}

TEST(LobbyProtocol, DamagedMessagesAreRefusedWhole) {
  WireSession s;
  s.name = "abc";
  std::vector<uint8_t> good = EncodeSessionAnswer(s);
  WireSession out;
  // Tries each length from 0 to one byte short, so a message that breaks off inside any field is
  // refused.
  for (size_t cut = 0; cut < good.size(); ++cut)
    EXPECT_FALSE(DecodeSessionAnswer(good.data(), cut, &out)) << "cut to " << cut;
  std::vector<uint8_t> longer = good;
  // A decoder must use up the whole message: one spare byte at the end is enough for a refusal.
  longer.push_back(0);
  EXPECT_FALSE(DecodeSessionAnswer(longer.data(), longer.size(), &out));  // bytes left over
  std::vector<uint8_t> lying = good;
  // The name is the last field and its three letters fill the final three bytes, so the two bytes
  // just before them belong to its length.
  lying[good.size() - 5] = 0xFF;  // a name length far past the end
  lying[good.size() - 4] = 0x7F;
  EXPECT_FALSE(DecodeSessionAnswer(lying.data(), lying.size(), &out));
  std::vector<uint8_t> other = good;
  other[4] = 2;  // another version
  EXPECT_FALSE(DecodeSessionAnswer(other.data(), other.size(), &out));
  // The type lookup checks the version too, and gives 0 for a message it does not accept.
  EXPECT_EQ(WireMessageType(other.data(), other.size()), 0);
  EXPECT_FALSE(DecodeSessionAnswer(nullptr, 0, &out));
  // A players answer claiming more entries than it carries.
  std::vector<uint8_t> players = EncodePlayersAnswer(1, {{1, 0, 1, "a"}});
  players[10] = 200;
  uint32_t r;
  std::vector<WirePlayer> list;
  EXPECT_FALSE(DecodePlayersAnswer(players.data(), players.size(), &r, &list));
}

TEST(LobbyProtocol, RandomDamageNeverReadsPastTheMessage) {
  // A fixed seed makes the same damage on each run, so a failure can be repeated.
  std::mt19937 random(317);
  std::vector<std::vector<uint8_t>> seeds = {
      EncodeSessionQuery(GameGuid()), EncodeSessionAnswer(WireSession{}), EncodePlayersRequest(3),
      EncodePlayersAnswer(4, {{1, 2, 1, "one"}, {3, 4, 1, "two"}}), EncodeCreatePlayer(5, 6, "seven"),
      EncodeCreatePlayerAnswer(8, 0, 9)};
  for (int i = 0; i < 20000; ++i) {
    // The six kinds of message take turns, and each gets one to four changes before it is decoded.
    std::vector<uint8_t> m = seeds[size_t(i) % seeds.size()];
    int changes = 1 + int(random() % 4);
    for (int c = 0; c < changes; ++c) {
      switch (random() % 3) {
        case 0:
          // An earlier change may have cut the message to nothing, and a remainder by zero must
          // not happen.
          if (!m.empty()) m[random() % m.size()] = uint8_t(random());
          break;
        case 1:
          // The new length runs from 0 to 7 bytes more than the old one; added bytes are zero.
          m.resize(random() % (m.size() + 8));
          break;
        default:
          m.insert(m.begin() + long(random() % (m.size() + 1)), uint8_t(random()));
          break;
      }
    }
    // Exactly-sized copies, so that the sanitizer sees any read past the end.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[m.size() + 1]);
    std::memcpy(exact.get(), m.data(), m.size());
    WireGuid g;
    WireSession s;
    uint32_t a = 0, b = 0;
    int32_t code = 0;
    std::string name;
    std::vector<WirePlayer> players;
    // Each decoder gets the message whatever its type. Results are ignored, since damage can leave
    // a message valid; what counts is that no read leaves the buffer and that the limits below
    // hold.
    DecodeSessionQuery(exact.get(), m.size(), &g);
    DecodeSessionAnswer(exact.get(), m.size(), &s);
    DecodePlayersRequest(exact.get(), m.size(), &a);
    DecodePlayersAnswer(exact.get(), m.size(), &a, &players);
    DecodeCreatePlayer(exact.get(), m.size(), &a, &b, &name);
    DecodeCreatePlayerAnswer(exact.get(), m.size(), &a, &code, &b);
    EXPECT_LE(s.name.size(), kWireNameMax);
    EXPECT_LE(players.size(), kWirePlayersMax);
  }
}

// The lists, as the lobby's Enter makes them.
struct Lists {
  // The destructor leaves the lobby also when an ASSERT ends the test early, so the next test does
  // not start with this one's lists.
  Lists() { LobbyNetworkEnter(); }
  ~Lists() { LobbyNetworkLeave(); }
};

TEST(LobbyLists, HoldEightSessionsAndCutLongNames) {
  Lists lists;
  gSessionCount = 0;
  std::string longName(600, 'n');
  uint32_t timeout = 0;
  int taken = 0;
  for (int i = 0; i < 20; ++i) {
    SessionDescription d{};
    // The fourth entry has no name at all, and the list shows it as the text NULL.
    d.name = i == 3 ? nullptr : longName.c_str();
    d.instance[0] = uint8_t(i);
    d.maxPlayers = 8;
    d.currentPlayers = uint32_t(i % 8);
    // A non-zero return asks for more sessions. Entries 0 to 6 give that, entry 7 is stored but
    // returns 0, and the twelve after it are refused, so taken ends at 7 while the count is 8.
    if (EnumSessionsCallback(&d, &timeout, 0, gSessionList)) ++taken;
  }
  EXPECT_EQ(gSessionCount, kLobbyListSize);
  EXPECT_EQ(taken, kLobbyListSize - 1);  // the eighth ends the search
  // One byte of the name's room goes to the terminating zero.
  EXPECT_EQ(std::strlen(gSessionList[0].name), size_t(kLobbyNameSize - 1));
  EXPECT_STREQ(gSessionList[3].name, "NULL");
  EXPECT_EQ(gSessionList[7].instance[0], 7);
  SessionDescription d{};
  EXPECT_EQ(EnumSessionsCallback(&d, &timeout, kDpEnumSessionsTimedOut, gSessionList), 0);
  // With the list emptied, a zero return from the calls below comes from the null argument and not
  // from a full list.
  gSessionCount = 0;
  EXPECT_EQ(EnumSessionsCallback(&d, nullptr, 0, gSessionList), 0);
  EXPECT_EQ(EnumSessionsCallback(nullptr, &timeout, 0, gSessionList), 0);
  EXPECT_EQ(EnumSessionsCallback(&d, &timeout, 0, nullptr), 0);
  EXPECT_EQ(gSessionCount, 0);
}

TEST(LobbyLists, HoldEightPlayersAndSkipGroups) {
  Lists lists;
  gPlayerCount = 0;
  std::string longName(1000, 'p');
  // Unlike the session callback this one returns 1 throughout, for groups and for a full list too.
  // Of the ids 0 to 29 the multiples of three are groups, so 1, 2, 4, 5, 7, 8, 10 and 11 are kept
  // and the rest dropped.
  for (uint32_t i = 0; i < 30; ++i)
    EXPECT_EQ(EnumPlayersCallback(i, i % 3 == 0 ? kDpPlayerTypeGroup : kDpPlayerTypePlayer, longName.c_str(), i,
                                  gPlayerList),
              1);
  EXPECT_EQ(gPlayerCount, kLobbyListSize);
  EXPECT_EQ(gPlayerList[0].id, 1u);  // 0 was a group
  EXPECT_EQ(gPlayerList[1].id, 2u);
  EXPECT_EQ(std::strlen(gPlayerList[7].name), size_t(kLobbyNameSize - 1));
}

// Null makes FakeName report that the name cannot be read, which is a different case from an empty
// name.
const char* gFakeName = nullptr;
bool FakeName(char* buffer, int size) {
  if (!gFakeName) return false;
  std::snprintf(buffer, size_t(size), "%s", gFakeName);
  return true;
}

TEST(LobbyLists, TheLocalPlayerIsTheComputersNameOrUnknown) {
  struct Case {
    const char* computer;
    const char* player;
  } cases[] = {
      {"x", "Unknown"},  // a one-character name
      {"", "Unknown"},
      {nullptr, "Unknown"},  // the name cannot be read
      {"ab", "ab"},
      {"KESTREL-RIG-0001-EXTRA", "KESTREL-RIG-000"},  // at most 15 characters
  };
  SetComputerNameSource(FakeName);
  for (const Case& c : cases) {
    gFakeName = c.computer;
    char name[kLobbyNameSize];
    LocalPlayerName(name);
    EXPECT_STREQ(name, c.player) << (c.computer ? c.computer : "(none)");
  }
  // The name source is global, so it is cleared for the tests that follow.
  SetComputerNameSource(nullptr);
}

// --- Lobbies in processes of their own ---------------------------------------------

uint16_t TestPort(int offset) { return uint16_t(30000 + (getpid() * 7 + offset) % 20000); }

// The lobby takes a plain function for its output, which can carry no state, so the captured lines
// go to this shared list. Clear it before a run whose lines are to be checked.
std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}
void Capture(const char* line) { Lines().push_back(line); }

bool NameOne(char* b, int n) {
  std::snprintf(b, size_t(n), "LobbyOne");
  return true;
}
bool NameTwo(char* b, int n) {
  std::snprintf(b, size_t(n), "LobbyTwo");
  return true;
}

// A pipe may take only part of the data at once, so this goes on from where the last write
// stopped. It gives up quietly on an error, and the reader then notices that the marker is
// missing.
void WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = write(fd, s.data() + done, s.size() - done);
    if (n <= 0) return;
    done += size_t(n);
  }
}

// A lobby host in a child: runs the lobby's steps, then waits on its
// pumps, answering the commands L (list the players) and Q (leave).
[[noreturn]] void HostLobby(int commands, int out, uint16_t port) {
  SetLobbyNetwork(LoopbackLobby(port));
  SetComputerNameSource(NameOne);
  LobbyNetworkEnter();
  int r = RunLobbyNetworkSetup(Capture);
  std::string report = "result " + std::to_string(r) + "\n";
  for (const std::string& l : Lines()) report += l + "\n";
  WriteAll(out, report + "--ready--\n");
  // The child ends by itself after 60 seconds, even if no command to leave ever comes.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    PeekAppMessage();  // the waiting screen's pump
    pollfd p{commands, POLLIN, 0};
    // Waits just 1 ms for a command, because the lobby answers the network only while its pump
    // above keeps being called.
    if (poll(&p, 1, 1) <= 0) continue;
    char c = 0;
    // A closed pipe reads as 0 bytes and ends the loop like Q does, so the child does not outlive
    // its test for long.
    if (read(commands, &c, 1) != 1 || c == 'Q') break;
    if (c == 'L') {
      // Refills the global list and its count, which the report then reads. The hosted number
      // comes from the session's own books, so the two can be compared.
      gDirectPlay->EnumPlayers(gPlayerList, 0);
      std::string list = "players " + std::to_string(gPlayerCount) + " hosted " +
                         std::to_string(gDirectPlay->HostedPlayerCount()) + "\n";
      for (int i = 0; i < gPlayerCount; ++i) list += std::string(gPlayerList[i].name) + "\n";
      WriteAll(out, list + "--players--\n");
    }
  }
  LobbyNetworkLeave();
  // Leaves without running the exit handlers and static destructors that fork copied from the test
  // program.
  _exit(0);
}

// Runs a lobby in a process of its own and talks to it through two pipes. The order is Start, then
// Until with the ready marker, then any number of Players calls, and at last Stop, which must be
// called to reap the process.
struct Child {
  pid_t pid = -1;
  int commands = -1;
  int out = -1;
  std::string buffer;

  void Start(uint16_t port) {
    int c[2], o[2];
    ASSERT_EQ(pipe(c), 0);
    ASSERT_EQ(pipe(o), 0);
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Each side closes the ends it does not use. If the child kept the write end of its own
      // command pipe, it would never see that pipe close.
      close(c[1]);
      close(o[0]);
      // Does not return, so the lines after this block run in the parent alone.
      HostLobby(c[0], o[1], port);
    }
    close(c[0]);
    close(o[1]);
    commands = c[1];
    out = o[0];
  }
  // What the child wrote up to the marker (bounded wait).
  std::string Until(const std::string& marker, int timeoutMs = 20000) {
    // Bytes after the marker stay in the buffer for the next call: with "a", the marker and "b"
    // received, this returns "a" and keeps "b". A timeout or a closed pipe gives an empty string.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (buffer.find(marker) == std::string::npos && std::chrono::steady_clock::now() < end) {
      pollfd p{out, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char b[4096];
      ssize_t n = read(out, b, sizeof b);
      if (n <= 0) break;
      buffer.append(b, size_t(n));
    }
    size_t at = buffer.find(marker);
    if (at == std::string::npos) return std::string();
    std::string got = buffer.substr(0, at);
    buffer.erase(0, at + marker.size());
    return got;
  }
  std::string Players() {
    WriteAll(commands, "L");
    return Until("--players--\n");
  }
  // Returns the raw wait status, or -1 if there is no child. A lobby that ignores Q gets 500 waits
  // of 20 ms, about ten seconds, and is then killed; the status then shows a signal and not a
  // normal exit.
  int Stop() {
    if (pid <= 0) return -1;
    WriteAll(commands, "Q");
    int status = 0;
    for (int i = 0; i < 500; ++i) {
      if (waitpid(pid, &status, WNOHANG) == pid) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (i == 499) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
      }
    }
    close(commands);
    close(out);
    // A second Stop finds no child and does not signal a process id that may since belong to
    // another process.
    pid = -1;
    return status;
  }
};

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

TEST(LobbyNetwork, TwoLobbiesOnThisMachineMeet) {
  // The port is 30000 plus a remainder below 20000. With process id 1000 and offset 1 it is 30000
  // + 7001 = 37001. The factor 7 leaves room for the small offsets, so test programs with
  // neighbouring ids do not share a port.
  const uint16_t port = TestPort(1);
  Child first;
  first.Start(port);
  // The first lobby must have its session up before the second one searches, or the second would
  // find nothing and make a session too.
  std::string setup = first.Until("--ready--\n");
  // The first finds nothing and makes the session, for 8 players.
  EXPECT_NE(setup.find("result 1\n"), std::string::npos) << setup;
  EXPECT_EQ(setup.find("Found:"), std::string::npos) << setup;
  EXPECT_NE(setup.find("*** Connected to remote server\n"), std::string::npos) << setup;
  EXPECT_NE(setup.find("LobbyOne joined the session.\n"), std::string::npos) << setup;

  SetLobbyNetwork(LoopbackLobby(port));
  SetComputerNameSource(NameTwo);
  // Both runs capture into the same list, so lines left by an earlier test would satisfy the
  // checks below.
  Lines().clear();
  LobbyNetworkEnter();
  EXPECT_EQ(RunLobbyNetworkSetup(Capture), 1);
  const std::vector<std::string> lines = Lines();
  EXPECT_TRUE(Has(lines, "Found: 1 existing sessions ->"));
  EXPECT_TRUE(Has(lines, "1: Tamo session  (1/8 users)"));
  EXPECT_TRUE(Has(lines, "*** Connected to remote server"));
  EXPECT_TRUE(Has(lines, "====[ Existing users ]=================================="));
  EXPECT_TRUE(Has(lines, "1: LobbyOne"));
  EXPECT_TRUE(Has(lines, "LobbyTwo joined the session."));
  EXPECT_STREQ(gLocalPlayer.name, "LobbyTwo");
  EXPECT_EQ(gChosenSession.maxPlayers, 8u);
  // Both list both players.
  ASSERT_TRUE(gDirectPlay->EnumPlayers(gPlayerList, 0));
  EXPECT_EQ(gPlayerCount, 2);
  // The child pumps its network before it reads a command, and its answer is the host's view of
  // the session, held against the list fetched here.
  std::string hosted = first.Players();
  EXPECT_NE(hosted.find("players 2"), std::string::npos) << hosted;
  EXPECT_NE(hosted.find("LobbyOne\n"), std::string::npos);
  EXPECT_NE(hosted.find("LobbyTwo\n"), std::string::npos);
  // The second leaves: its player goes from the session.
  LobbyNetworkLeave();
  EXPECT_EQ(gDirectPlay, nullptr);
  bool left = false;
  // The host learns of the departure only when its pump handles it, so the question is repeated up
  // to 50 times with 20 ms between.
  for (int i = 0; i < 50 && !left; ++i) {
    left = first.Players().find("players 1") != std::string::npos;
    if (!left) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(left);
  int status = first.Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  SetComputerNameSource(nullptr);
}

TEST(LobbyNetwork, WithoutAConnectionTheLobbyEndsWithMinusOne) {
  // Makes sure that no lobby is entered, whatever ran before; Leave is also called here without a
  // matching Enter.
  LobbyNetworkLeave();
  EXPECT_EQ(RunLobbyNetworkSetup(Capture), -1);  // Enter was not called
  // A lobby whose address cannot be bound cannot connect.
  LobbyNetworkConfig broken = LoopbackLobby(TestPort(2));
  ParseNetAddress("203.0.113.7", 0, &broken.bind);  // not an address of this machine: bind fails, nothing is sent
  SetLobbyNetwork(broken);
  Lines().clear();
  LobbyNetworkEnter();
  EXPECT_EQ(RunLobbyNetworkSetup(Capture), -1);
  EXPECT_TRUE(Has(Lines(), "Could not create IPX dplay!"));
  LobbyNetworkLeave();
  // Puts a working loopback setup back, since the configuration is global.
  SetLobbyNetwork(LoopbackLobby(kLobbyDiscoveryPort));
}

// A fake host answering every query with a hostile session and hundreds of
// made-up ones, and every players request with hundreds of players.
struct HostileNetwork {
  explicit HostileNetwork(uint16_t port) {
    // Queries go to the loopback's broadcast address, so this listens there on the lobby's port.
    // Answers leave from a second socket, and joins arrive at a third port that the host gets from
    // the system.
    NetAddress listen;
    ParseNetAddress("127.255.255.255", port, &listen);
    NetAddress local;
    ParseNetAddress("127.0.0.1", 0, &local);
    ok = responder.Open(listen, true, true) && replies.Open(local, false, false) && host.Listen(local, 8);
    // The thread starts only when all three are open, so a test must check ok before it relies on
    // any answer.
    if (ok) thread = std::thread([this] { Run(); });
  }
  ~HostileNetwork() {
    // The thread uses the sockets and the host, so it has to be joined before these members are
    // destroyed.
    stop = true;
    if (thread.joinable()) thread.join();
  }
  void Run() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    uint8_t buffer[2048];
    int round = 0;
    while (!stop && std::chrono::steady_clock::now() < end) {
      NetAddress from;
      int n = responder.Receive(buffer, sizeof buffer, &from, 5);
      WireGuid app;
      // The reported size is held against the buffer before decoding, so a datagram counted as
      // larger than the buffer is not read past its end.
      if (n > 0 && size_t(n) <= sizeof buffer && DecodeSessionQuery(buffer, size_t(n), &app) && IsLoopback(from)) {
        WireSession s;
        s.application = app;
        s.instance = Guid(uint8_t(200 + round));
        s.maxPlayers = 8;
        // Points at the host below, so that joining this session leads to the players answer
        // further down.
        s.port = host.LocalAddress().port;
        s.name = "Hostile host";
        std::vector<uint8_t> m = EncodeSessionAnswer(s);
        // Sent before the flood, because the list takes eight sessions and this one has to find a
        // place among them.
        replies.SendTo(from, m.data(), m.size());
        for (int i = 0; i < 300; ++i) {  // hundreds of sessions, with names too long for the lists
          // The seed is one byte and repeats after 256, so 0 and 256 would give the same id. Byte
          // 15 takes the high part of i and byte 14 the round, which keeps the sessions distinct.
          s.instance = Guid(uint8_t(i));
          s.instance.bytes[15] = uint8_t(i >> 8);
          s.instance.bytes[14] = uint8_t(round);
          s.name = std::string(700, char('a' + i % 26));
          m = EncodeSessionAnswer(s);
          replies.SendTo(from, m.data(), m.size());
          if (i % 50 == 0) {  // and some damage between them
            m.resize(m.size() / 2);
            replies.SendTo(from, m.data(), m.size());
            std::vector<uint8_t> big(60000, 0x5A);
            replies.SendTo(from, big.data(), big.size());
          }
        }
        ++round;
      }
      NetHost::Event e;
      // At most 32 events a turn, so a busy peer cannot keep this loop from answering queries.
      for (int i = 0; i < 32 && host.Service(&e, 0); ++i) {
        if (e.type != NetHost::Event::Receive) continue;
        uint32_t request = 0;
        if (DecodePlayersRequest(e.data.data(), e.data.size(), &request)) {
          std::vector<WirePlayer> many;
          // Every fifth entry, starting with id 1, is a group: 80 of the 400. The first real
          // player is therefore id 2, which the test relies on.
          for (uint32_t k = 0; k < 400; ++k) many.push_back({k + 1, 0, uint8_t(k % 5 == 0 ? 2 : 1), std::string(24, 'q')});
          std::vector<uint8_t> m = EncodePlayersAnswer(request, many);
          host.Send(e.peer, m.data(), m.size());
        } else {
          std::vector<uint8_t> junk(100, 0xEE);  // an answer to nothing
          host.Send(e.peer, junk.data(), junk.size());
        }
      }
      host.Flush();
    }
  }
  NetDatagramSocket responder, replies;
  NetHost host;
  std::thread thread;
  std::atomic<bool> stop{false};
  bool ok = false;
};

TEST(LobbyNetwork, AFloodOfHostilePacketsLeavesTheLobbyRunningWithItsListsCapped) {
  const uint16_t port = TestPort(3);
  Child first;
  first.Start(port);
  ASSERT_NE(first.Until("--ready--\n").find("result 1\n"), std::string::npos);

  // Where the first lobby's session lives: ask as a lobby would.
  NetAddress local, broadcast;
  ParseNetAddress("127.0.0.1", 0, &local);
  ParseNetAddress("127.255.255.255", port, &broadcast);
  NetDatagramSocket probe;
  ASSERT_TRUE(probe.Open(local, true, false));
  std::vector<uint8_t> query = EncodeSessionQuery(GameGuid());
  probe.SendTo(broadcast, query.data(), query.size());
  uint8_t buffer[2048];
  WireSession session;
  bool found = false;
  // Up to 100 waits of 50 ms, five seconds in all. Anything that does not decode as a session
  // answer is passed over.
  for (int i = 0; i < 100 && !found; ++i) {
    NetAddress from;
    int n = probe.Receive(buffer, sizeof buffer, &from, 50);
    found = n > 0 && DecodeSessionAnswer(buffer, size_t(n), &session);
  }
  ASSERT_TRUE(found);
  // The session has a port of its own, apart from the one that answers queries, and it is known
  // only from the answer.
  NetAddress sessionAt = local;
  sessionAt.port = session.port;

  // Garbage at both of its ports: random, oversized, wrong application,
  // half messages.
  std::mt19937 random(99);
  for (int i = 0; i < 400; ++i) {
    std::vector<uint8_t> junk(random() % 1500);
    for (uint8_t& b : junk) b = uint8_t(random());
    // These conditions overlap and the last one that holds wins. For i = 77 both 7 and 11 divide
    // it, so the query for another application is replaced by a session answer three bytes short.
    if (i % 40 == 0) junk.assign(60000, uint8_t(i));
    if (i % 7 == 0) junk = EncodeSessionQuery(Guid(uint8_t(i)));
    if (i % 11 == 0) {
      junk = EncodeSessionAnswer(session);
      junk.resize(junk.size() - 3);
    }
    probe.SendTo(broadcast, junk.data(), junk.size());
    probe.SendTo(sessionAt, junk.data(), junk.size());
  }

  // Twenty made-up players' computers, each asking for thirty players with
  // names far too long, and sending damaged messages.
  std::vector<std::unique_ptr<NetHost>> fakes;
  std::vector<uint32_t> peers;
  for (int i = 0; i < 20; ++i) {
    fakes.push_back(std::make_unique<NetHost>());
    ASSERT_TRUE(fakes.back()->Open(1));
    peers.push_back(fakes.back()->Connect(sessionAt));
  }
  // Marks the computers that have connected and still have to send. It is cleared after sending,
  // so none sends its share twice.
  std::vector<bool> connected(fakes.size(), false);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int sent = 0;
  while (std::chrono::steady_clock::now() < until) {
    for (size_t i = 0; i < fakes.size(); ++i) {
      NetHost::Event e;
      while (fakes[i]->Service(&e, 0))
        if (e.type == NetHost::Event::Connect) connected[i] = true;
      // 20 computers with 30 requests each make 600. If some never connect, the five second limit
      // ends the loop instead.
      if (connected[i] && sent < 20 * 30) {
        for (int k = 0; k < 30; ++k, ++sent) {
          std::vector<uint8_t> m = EncodeCreatePlayer(uint32_t(k), 0, std::string(900, char('A' + k % 26)));
          fakes[i]->Send(peers[i], m.data(), m.size());
          std::vector<uint8_t> bad = m;
          bad.resize(bad.size() / 3);
          fakes[i]->Send(peers[i], bad.data(), bad.size());
        }
        connected[i] = false;  // sent its share
        fakes[i]->Flush();
      }
    }
    if (sent >= 20 * 30) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Servicing is what moves queued packets out, so the hosts are kept going for about half a
  // second and their events are thrown away.
  for (int i = 0; i < 100; ++i) {  // let the last of it arrive
    for (auto& f : fakes) {
      NetHost::Event e;
      while (f->Service(&e, 0)) {
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Still there, with its session full at 8 players and names cut.
  std::string players = first.Players();
  // 600 requests meet seven free places, as LobbyOne already holds one of the eight.
  EXPECT_NE(players.find("players 8 hosted 8"), std::string::npos) << players.substr(0, 200);
  EXPECT_NE(players.find("LobbyOne\n"), std::string::npos);
  // The names were sent 900 letters long. A run of 255 followed by a line end, with no run of 256
  // anywhere, shows the cut at exactly 255.
  EXPECT_NE(players.find(std::string(255, 'A') + "\n"), std::string::npos);
  EXPECT_EQ(players.find(std::string(256, 'A')), std::string::npos);
  // Closes the made-up computers before the next stage; their players leave the session as the
  // host notices.
  fakes.clear();

  // A lobby that looks for sessions meets the hostile network: its lists
  // stay at 8 with names cut, and a host that sends hundreds of players
  // fills the player list to 8.
  {
    // Starts before the lobby searches and ends with this block, so that the later query is not
    // answered by it.
    HostileNetwork hostile(port);
    ASSERT_TRUE(hostile.ok);
    SetLobbyNetwork(LoopbackLobby(port));
    SetComputerNameSource(NameTwo);
    LobbyNetworkEnter();
    // The steps are called one by one because the test has to pick the hostile session itself,
    // which the complete setup gives no way to do.
    ASSERT_TRUE(gDirectPlay->ConnectIpx());
    ASSERT_TRUE(gDirectPlay->EnumSessions(gSessionList, kGameApplicationGuid));
    EXPECT_EQ(gSessionCount, kLobbyListSize);
    int hostileAt = -1;
    // The first lobby answers on the same port and the order of arrival is not fixed, so the entry
    // is looked up by name.
    for (int i = 0; i < gSessionCount; ++i) {
      EXPECT_LE(std::strlen(gSessionList[i].name), size_t(kLobbyNameSize - 1));
      if (std::strcmp(gSessionList[i].name, "Hostile host") == 0) hostileAt = i;
    }
    // The halved answers and the 60000 byte datagrams must be counted as refused, not silently
    // taken for sessions.
    EXPECT_GT(gDirectPlay->MessagesRefused(), 0);
    ASSERT_GE(hostileAt, 0);
    SessionEntry target = gSessionList[hostileAt];
    ASSERT_TRUE(gDirectPlay->JoinSession(&target));
    ASSERT_TRUE(gDirectPlay->EnumPlayers(gPlayerList, 0));
    // 320 of the 400 entries are players, and the list stops at eight.
    EXPECT_EQ(gPlayerCount, kLobbyListSize);
    EXPECT_EQ(gPlayerList[0].id, 2u);  // player 1 was a group
    // Its answers to a new player are junk: the creation fails, and nothing breaks.
    gLocalPlayer.name = gPlayerList[0].name;
    EXPECT_FALSE(gDirectPlay->CreatePlayer(&gLocalPlayer));
    // The name assigned above is a pointer borrowed from the player list, so it is dropped before
    // Leave takes the lobby down.
    gLocalPlayer = PlayerEntry{};
    LobbyNetworkLeave();
  }
  // The first lobby is still running, its session still answering (the
  // made-up computers have gone, and their players with them).
  players = first.Players();
  // Checks that the report begins with this word; the number read from position 8 follows it. An
  // empty report, as after a timeout, stops the test before the conversion could throw.
  ASSERT_EQ(players.rfind("players ", 0), 0u) << players.substr(0, 100);
  EXPECT_LE(std::stoi(players.substr(8)), kLobbyListSize);
  EXPECT_NE(players.find("LobbyOne\n"), std::string::npos);
  probe.SendTo(broadcast, query.data(), query.size());
  found = false;
  for (int i = 0; i < 100 && !found; ++i) {
    NetAddress from;
    int n = probe.Receive(buffer, sizeof buffer, &from, 50);
    WireSession s;
    // The instance must match the one seen before the flood. This proves that the same session is
    // still answering, and stray answers from others are skipped.
    found = n > 0 && DecodeSessionAnswer(buffer, size_t(n), &s) && s.instance == session.instance;
  }
  EXPECT_TRUE(found);
  int status = first.Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  SetComputerNameSource(nullptr);
  SetLobbyNetwork(LoopbackLobby(kLobbyDiscoveryPort));
}

}  // namespace
