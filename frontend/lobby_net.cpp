/*
 * Finds game sessions by broadcasting a query, joins the first one listed or hosts a new one, and
 * adds the local player to it. RunLobbyNetworkSetup shows the order the session object needs:
 * ConnectIpx opens the finder socket, EnumSessions notes the hosts' addresses, and CreateSession
 * or JoinSession must succeed before players can be listed or created. Sessions and players land
 * in global lists, whose name buffers LobbyNetworkEnter allocates and LobbyNetworkLeave frees.
 * Between these calls the application's pump runs Service, which answers other lobbies while
 * hosting and notices a lost connection after joining.
 */
#include "frontend/lobby_net.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>

#include "frontend/lobby_net_protocol.h"
#include "platform/events.h"

// Goes out in every search made by the setup, and a host answers only when it equals its own
// application id, so lobbies with different values do not see each other.
const uint8_t kGameApplicationGuid[16] = {0x00, 0x00, 0x80, 0x0F, 0x34, 0x12, 0x78, 0x56,
                                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Made by LobbyNetworkEnter and deleted by LobbyNetworkLeave; null outside that span.
DirectPlaySession* gDirectPlay = nullptr;
// Only the first gSessionCount entries describe a session, but after LobbyNetworkEnter all of them
// own a name buffer.
SessionEntry gSessionList[kLobbyListSize];
int gSessionCount = 0;
PlayerEntry gPlayerList[kLobbyListSize];
int gPlayerCount = 0;
SessionEntry gChosenSession;
PlayerEntry gLocalPlayer;

namespace {

// A session's table of players is never longer than this, whatever its
// maximum says.
constexpr size_t kHostPlayersMax = 64;
// Size of the receive buffers; a datagram reported as longer is refused, not decoded.
constexpr size_t kDatagramMax = 2048;
// The most datagrams, and separately the most connection events, that one pump call handles, so
// that heavy traffic cannot hold up the application.
constexpr int kServiceBudget = 64;

// Built on first use and set to the loopback, so the lobby stays on this machine until
// SetLobbyNetwork says otherwise.
LobbyNetworkConfig& Config() {
  static LobbyNetworkConfig config = LoopbackLobby(kLobbyDiscoveryPort);
  return config;
}

// On failure the buffer stays untouched and the result is false, which LocalPlayerName turns into
// "Unknown".
bool DefaultComputerName(char* buffer, int size) {
  std::string name;
  if (!ReadComputerName(&name)) return false;
  std::snprintf(buffer, size_t(size), "%s", name.c_str());
  return true;
}

bool (*gComputerName)(char*, int) = DefaultComputerName;

// Whether the buffers of the chosen session and the local player were made
// here (the chosen one may point into the session list instead).
bool gChosenOwned = false;
bool gLocalOwned = false;

uint64_t NowMs() {
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

// Copies a name from the network into a 256-byte buffer, cut to fit.
void CopyName(char* buffer, const char* name) {
  if (!buffer) return;
  // A null name becomes an empty one; a long one keeps 255 characters, since the last byte is the
  // closing zero.
  std::snprintf(buffer, kLobbyNameSize, "%s", name ? name : "");
}

void DefaultWriteLine(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

void PumpWatcher(void* session) { static_cast<DirectPlaySession*>(session)->Service(kServiceBudget); }

// Reads the request number from bytes 6 to 9, lowest byte first: 02 01 00 00 gives 258. Data
// shorter than 10 bytes gives 0 instead of a read past its end.
uint32_t RequestOf(const std::vector<uint8_t>& data) {
  if (data.size() < 10) return 0;
  return uint32_t(data[6]) | (uint32_t(data[7]) << 8) | (uint32_t(data[8]) << 16) | (uint32_t(data[9]) << 24);
}

void ToWire(const uint8_t in[16], WireGuid* out) { std::memcpy(out->bytes, in, 16); }

}  // namespace

// Port 0 lets the system pick a free port for the lobby's own sockets. The broadcast port and the
// listening port must stay equal, or queries reach no host.
LobbyNetworkConfig LocalNetworkLobby() {
  LobbyNetworkConfig c;
  ParseNetAddress("0.0.0.0", 0, &c.bind);
  ParseNetAddress("255.255.255.255", kLobbyDiscoveryPort, &c.broadcast);
  ParseNetAddress("0.0.0.0", kLobbyDiscoveryPort, &c.discoveryListen);
  return c;
}

LobbyNetworkConfig LoopbackLobby(uint16_t discoveryPort) {
  LobbyNetworkConfig c;
  ParseNetAddress("127.0.0.1", 0, &c.bind);
  // The loopback's broadcast address reaches every lobby on this machine,
  // and nothing beyond it.
  ParseNetAddress("127.255.255.255", discoveryPort, &c.broadcast);
  ParseNetAddress("127.255.255.255", discoveryPort, &c.discoveryListen);
  // Shorter waits will do here, as the answers come from the same machine.
  c.enumerateMs = 400;
  c.connectMs = 2000;
  c.requestMs = 1500;
  return c;
}

// The session reads the configuration at each call, so a change counts from the next call on,
// while sockets already open keep the address they were opened with.
void SetLobbyNetwork(const LobbyNetworkConfig& config) { Config() = config; }
const LobbyNetworkConfig& GetLobbyNetwork() { return Config(); }

// Null puts the default source back.
void SetComputerNameSource(bool (*source)(char* buffer, int size)) {
  gComputerName = source ? source : DefaultComputerName;
}

// The buffer must hold kLobbyNameSize bytes.
void LocalPlayerName(char* buffer) {
  char name[kLobbyNameSize] = {};
  bool ok = gComputerName(name, kLobbyNameSize);
  // A replaced source may fill the buffer without a closing zero, so one is forced before the
  // length is taken.
  name[kLobbyNameSize - 1] = 0;
  name[15] = 0;  // a computer name has at most 15 characters
  // A name of one character counts as none: "A" gives "Unknown", "AB" is kept.
  if (!ok || std::strlen(name) < 2)
    std::snprintf(buffer, kLobbyNameSize, "Unknown");
  else
    std::snprintf(buffer, kLobbyNameSize, "%s", name);
}

// --- Callbacks -------------------------------------------------------------------

int EnumSessionsCallback(const SessionDescription* d, uint32_t* timeout, uint32_t flags, void* list) {
  // A result of 0 ends the search and 1 asks for more. The closing call, which carries the
  // timed-out flag and no description, stops here and adds nothing.
  if (!list || !d || !timeout || (flags & kDpEnumSessionsTimedOut)) return 0;
  // The list holds 8: further sessions are not taken, and the search ends.
  if (gSessionCount >= kLobbyListSize) return 0;
  // The list must be the start of an array of kLobbyListSize entries with their name buffers in
  // place; the global count is the next free place, so it has to be reset before each search.
  SessionEntry* e = static_cast<SessionEntry*>(list) + gSessionCount;
  CopyName(e->name, d->name ? d->name : "NULL");
  std::memcpy(e->instance, d->instance, 16);
  e->flags = d->flags;
  e->maxPlayers = d->maxPlayers;
  e->currentPlayers = d->currentPlayers;
  ++gSessionCount;
  return gSessionCount < kLobbyListSize ? 1 : 0;
}

int EnumPlayersCallback(uint32_t id, uint32_t type, const char* name, uint32_t flags, void* list) {
  // Entries of another type, or beyond the end of the list, are passed over; the 1 lets the
  // enumeration go on.
  if (!list || type != kDpPlayerTypePlayer || gPlayerCount >= kLobbyListSize) return 1;
  PlayerEntry* e = static_cast<PlayerEntry*>(list) + gPlayerCount;
  e->id = id;
  CopyName(e->name, name);
  e->flags = flags;
  ++gPlayerCount;
  return 1;
}

// --- The session -----------------------------------------------------------------

DirectPlaySession::DirectPlaySession() {
  // Remembered so that the destructor stops only what was started, and ConnectIpx can refuse when
  // it was not.
  started_ = StartNetworking();
  // The pump keeps this pointer, so the object must stay at its address until the destructor takes
  // the watcher out.
  AddAppPumpWatcher(PumpWatcher, this);
}

DirectPlaySession::~DirectPlaySession() {
  // The watcher goes first, so the pump cannot call Service on closed sockets. The sockets are
  // closed by hand because the members' own destructors would run only after StopNetworking.
  RemoveAppPumpWatcher(PumpWatcher, this);
  client_.Close();
  host_.Close();
  listener_.Close();
  finder_.Close();
  if (started_) StopNetworking();
}

// Notes the code for the caller and returns 0, so that a failing call can end in a single return.
int DirectPlaySession::Fail(int code) {
  result = code;
  return 0;
}

int DirectPlaySession::ConnectIpx() {
  if (!started_) return Fail(kDpErrNoConnection);
  // A second call finds the finder socket open and simply succeeds.
  if (!connected_) {
    NetAddress bind = Config().bind;
    // Any free port will do for the finder; hosts reply to the address a query came from.
    bind.port = 0;
    if (!finder_.Open(bind, true, false)) return Fail(kDpErrNoConnection);
    connected_ = true;
  }
  result = kDpOk;
  return 1;
}

// Blocks for up to enumerateMs, or until the list is full. With 400 ms the query goes out at 0 and
// again from 200 on, and each wait for an answer lasts at most 20 ms. Finding no session is still
// a success, with gSessionCount at 0.
int DirectPlaySession::EnumSessions(SessionEntry* list, const uint8_t application[16]) {
  gSessionCount = 0;
  if (!connected_) return Fail(kDpErrNoConnection);
  if (!application) return Fail(kDpErrInvalidParams);
  WireGuid app;
  ToWire(application, &app);
  const std::vector<uint8_t> query = EncodeSessionQuery(app);
  found_.clear();
  std::set<std::string> seen;
  const LobbyNetworkConfig& c = Config();
  // The clamp matters because a negative time turned unsigned would put the end far in the future.
  const uint64_t start = NowMs(), end = start + uint64_t(std::max(0, c.enumerateMs));
  finder_.SendTo(c.broadcast, query.data(), query.size());
  bool resent = false, full = false;
  uint32_t timeout = uint32_t(c.enumerateMs);
  uint8_t buffer[kDatagramMax];
  // Bounded in time and in count, however much arrives.
  for (int received = 0; received < 8192 && !full; ++received) {
    uint64_t now = NowMs();
    if (now >= end) break;
    if (!resent && now >= start + (end - start) / 2) {  // once more, for a query the network lost
      finder_.SendTo(c.broadcast, query.data(), query.size());
      resent = true;
    }
    // This loop keeps the pump from running, so a hosting lobby has to answer queries here, its
    // own among them.
    if (hosting_) ServeDatagrams(8);
    NetAddress from;
    int n = finder_.Receive(buffer, sizeof buffer, &from, int(std::min<uint64_t>(end - now, 20)));
    if (n < 0) continue;
    WireSession s;
    // The length is tested before decoding, so that the decoder never reads beyond the buffer.
    if (size_t(n) > sizeof buffer || !DecodeSessionAnswer(buffer, size_t(n), &s) || s.application != app) {
      ++refused_;
      continue;
    }
    // A lobby bound to the loopback takes answers from this machine only.
    if (IsLoopback(c.bind) && !IsLoopback(from)) continue;
    std::string key(reinterpret_cast<const char*>(s.instance.bytes), 16);
    if (seen.count(key)) continue;  // the same host, answering the query sent again
    // At the cap of 4096 new instances are no longer remembered, which bounds the memory whatever
    // arrives.
    if (seen.size() < 4096) seen.insert(key);
    if (s.currentPlayers >= s.maxPlayers) continue;  // only sessions with room
    SessionDescription d;
    // Points into s, which lives only for this turn of the loop; the callback copies the text.
    d.name = s.name.c_str();
    std::memcpy(d.instance, s.instance.bytes, 16);
    std::memcpy(d.application, s.application.bytes, 16);
    d.flags = s.flags;
    d.maxPlayers = s.maxPlayers;
    d.currentPlayers = s.currentPlayers;
    // Noted before the callback runs, so that a session that reaches the list can be found again
    // by JoinSession.
    if (found_.size() < 64) {
      Found f;
      std::memcpy(f.instance, s.instance.bytes, 16);
      // The port comes from the answer, not from the sender: a host replies through its finder
      // socket but takes connections on another port.
      f.address = {from.ipv4, s.port};
      found_.push_back(f);
    }
    if (!EnumSessionsCallback(&d, &timeout, 0, list)) full = true;
  }
  EnumSessionsCallback(nullptr, &timeout, kDpEnumSessionsTimedOut, list);
  result = kDpOk;
  return 1;
}

// Opens the port for players first and the discovery listener second, and closes the first again
// if the second fails, so that a failed call leaves nothing half open. hosting_ is set only when
// everything is in place, since Service acts on it.
int DirectPlaySession::CreateSession(SessionEntry* entry) {
  if (!connected_) return Fail(kDpErrNoConnection);
  if (!entry) return Fail(kDpErrInvalidParams);
  if (hosting_ || joined_) return Fail(kDpErrAlreadyInitialised);
  NetAddress bind = Config().bind;
  bind.port = 0;
  if (!host_.Listen(bind, 32)) return Fail(kDpErrGeneric);
  if (!listener_.Open(Config().discoveryListen, true, true)) {
    host_.Close();
    return Fail(kDpErrGeneric);
  }
  std::random_device random;
  for (int i = 0; i < 16; i += 4) {
    // Four random words of 4 bytes fill the 16 bytes of the instance, by which finders tell
    // sessions apart.
    uint32_t r = random();
    std::memcpy(instance_ + i, &r, 4);
  }
  std::memcpy(application_, entry->application, 16);
  sessionFlags_ = entry->flags;
  maxPlayers_ = entry->maxPlayers;
  CopyName(sessionName_, entry->name ? entry->name : "NULL");
  players_.clear();
  // Leaves the low byte clear for counting: a random 0x1234 gives 0x123400, and the first player
  // gets 0x123401. The increment comes before the use, so even a random 0 starts at 1.
  nextPlayerId_ = (random() & 0xFFFF) << 8;
  hosting_ = true;
  // The entry now names the session made for it.
  std::memcpy(entry->instance, instance_, 16);
  result = kDpOk;
  return 1;
}

// Needs an EnumSessions before it for a remote session, because the entry holds no address; that
// comes from found_, matched by instance.
int DirectPlaySession::JoinSession(SessionEntry* entry) {
  if (!connected_) return Fail(kDpErrNoConnection);
  if (!entry) return Fail(kDpErrInvalidParams);
  if (hosting_ && std::memcmp(entry->instance, instance_, 16) == 0) {
    joined_ = true;  // the session this lobby hosts: it is in it already
    result = kDpOk;
    return 1;
  }
  // One session at a time: a lobby that hosts or has joined cannot join another.
  if (joined_ || hosting_) return Fail(kDpErrAlreadyInitialised);
  const Found* f = nullptr;
  for (const Found& x : found_)
    if (std::memcmp(x.instance, entry->instance, 16) == 0) f = &x;
  if (!f) return Fail(kDpErrNoSessions);
  if (!client_.Open(1)) return Fail(kDpErrGeneric);
  server_ = client_.Connect(f->address);
  // 0 means no connection could be started. Any other value only names the attempt, which counts
  // once its Connect event arrives below.
  if (!server_) {
    client_.Close();
    return Fail(kDpErrNoConnection);
  }
  const uint64_t end = NowMs() + uint64_t(std::max(0, Config().connectMs));
  NetHost::Event e;
  while (NowMs() < end) {
    if (!client_.Service(&e, 10)) continue;
    if (e.type == NetHost::Event::Connect && e.peer == server_) {
      joined_ = true;
      result = kDpOk;
      return 1;
    }
    // A host that turns the connection away ends the wait early, with the same timeout code as
    // silence.
    if (e.type == NetHost::Event::Disconnect && e.peer == server_) break;
  }
  client_.Close();
  server_ = 0;
  return Fail(kDpErrTimeout);
}

// Waits for the answer to one request, up to requestMs. Both type and number must match, so a late
// answer to an earlier request is counted in refused_ and passed over. A lost connection clears
// joined_ and server_, which makes later requests fail at once.
bool DirectPlaySession::Await(int type, uint32_t request, std::vector<uint8_t>* answer) {
  const uint64_t end = NowMs() + uint64_t(std::max(0, Config().requestMs));
  NetHost::Event e;
  for (int events = 0; events < 100000 && NowMs() < end; ++events) {
    if (!client_.Service(&e, 10)) continue;
    if (e.type == NetHost::Event::Disconnect && e.peer == server_) {
      joined_ = false;
      server_ = 0;
      return false;
    }
    if (e.type != NetHost::Event::Receive || e.peer != server_) continue;
    if (WireMessageType(e.data.data(), e.data.size()) == type && RequestOf(e.data) == request) {
      *answer = std::move(e.data);
      return true;
    }
    ++refused_;  // stray or damaged: not the answer waited for
  }
  return false;
}

int DirectPlaySession::EnumPlayers(PlayerEntry* list, uint32_t flags) {
  gPlayerCount = 0;
  // The host has the table itself and asks nobody.
  if (hosting_) {
    for (const Player& p : players_) EnumPlayersCallback(p.id, kDpPlayerTypePlayer, p.name, p.flags, list);
    result = kDpOk;
    return 1;
  }
  if (!joined_) return Fail(kDpErrNoConnection);
  (void)flags;
  const uint32_t request = nextRequest_++;
  const std::vector<uint8_t> ask = EncodePlayersRequest(request);
  if (!client_.Send(server_, ask.data(), ask.size())) return Fail(kDpErrNoConnection);
  // Sends the request now; the wait that follows would otherwise start before it is out.
  client_.Flush();
  std::vector<uint8_t> answer;
  if (!Await(kWirePlayersAnswer, request, &answer)) return Fail(kDpErrTimeout);
  uint32_t r = 0;
  std::vector<WirePlayer> players;
  if (!DecodePlayersAnswer(answer.data(), answer.size(), &r, &players)) {
    ++refused_;
    return Fail(kDpErrGeneric);
  }
  // The callback drops what is not a player and whatever exceeds the list.
  for (const WirePlayer& p : players) EnumPlayersCallback(p.id, p.type, p.name.c_str(), p.flags, list);
  result = kDpOk;
  return 1;
}

int DirectPlaySession::CreatePlayer(PlayerEntry* entry) {
  if (!entry) return Fail(kDpErrInvalidParams);
  if (hosting_) {
    // The smaller of the two limits counts: with a maximum of 8 the ninth player is refused, with
    // 1000 the sixty-fifth.
    if (players_.size() >= std::min<size_t>(maxPlayers_, kHostPlayersMax)) return Fail(kDpErrCantAddPlayer);
    Player p{};
    p.id = ++nextPlayerId_;
    p.flags = entry->flags;
    // Marks a player on this computer. Remote ones carry their connection's number, by which
    // ServeHost removes them.
    p.peer = 0;
    CopyName(p.name, entry->name);
    players_.push_back(p);
    entry->id = p.id;
    result = kDpOk;
    return 1;
  }
  if (!joined_) return Fail(kDpErrNoConnection);
  const uint32_t request = nextRequest_++;
  const std::vector<uint8_t> ask = EncodeCreatePlayer(request, entry->flags, entry->name ? entry->name : "");
  if (!client_.Send(server_, ask.data(), ask.size())) return Fail(kDpErrNoConnection);
  client_.Flush();
  std::vector<uint8_t> answer;
  if (!Await(kWireCreatePlayerAnswer, request, &answer)) return Fail(kDpErrTimeout);
  uint32_t r = 0, id = 0;
  int32_t code = 0;
  if (!DecodeCreatePlayerAnswer(answer.data(), answer.size(), &r, &code, &id)) {
    ++refused_;
    return Fail(kDpErrGeneric);
  }
  // The host's own refusal, such as a full session, is passed on as this call's result.
  if (code != kDpOk) return Fail(code);
  entry->id = id;
  result = kDpOk;
  return 1;
}

void DirectPlaySession::Service(int budget) {
  if (hosting_) {
    ServeDatagrams(budget);
    ServeHost(budget);
  }
  if (client_.IsOpen()) {
    // A player between requests: only a lost connection matters.
    NetHost::Event e;
    // Other events are taken and dropped, among them an answer that came after Await had given up.
    for (int i = 0; i < budget && client_.Service(&e, 0); ++i)
      if (e.type == NetHost::Event::Disconnect && e.peer == server_) {
        joined_ = false;
        server_ = 0;
      }
  }
}

// Answers up to budget waiting queries without blocking; a negative length means that none is
// left.
void DirectPlaySession::ServeDatagrams(int budget) {
  uint8_t buffer[kDatagramMax];
  WireGuid app;
  ToWire(application_, &app);
  for (int i = 0; i < budget; ++i) {
    NetAddress from;
    int n = listener_.Receive(buffer, sizeof buffer, &from, 0);
    if (n < 0) return;
    WireGuid asked;
    if (size_t(n) > sizeof buffer || !DecodeSessionQuery(buffer, size_t(n), &asked) || asked != app) {
      ++refused_;
      continue;
    }
    if (IsLoopback(Config().bind) && !IsLoopback(from)) continue;  // a loopback lobby answers only this machine
    WireSession s;
    s.application = app;
    ToWire(instance_, &s.instance);
    s.flags = sessionFlags_;
    s.maxPlayers = maxPlayers_;
    // Finders skip a session whose count has reached its maximum, so the current size of the table
    // goes into every answer.
    s.currentPlayers = uint32_t(players_.size());
    // The port was left to the system when hosting began, so it is read back from the socket.
    s.port = host_.LocalAddress().port;
    s.name = sessionName_;
    const std::vector<uint8_t> answer = EncodeSessionAnswer(s);
    // Sent through the finder, which ConnectIpx opened before hosting could start; only answers
    // that went out are counted.
    if (finder_.SendTo(from, answer.data(), answer.size())) ++queriesAnswered_;
  }
}

void DirectPlaySession::ServeHost(int budget) {
  NetHost::Event e;
  for (int i = 0; i < budget && host_.Service(&e, 0); ++i) {
    if (e.type == NetHost::Event::Disconnect) {
      // A player's computer left: its players go with it.
      players_.erase(std::remove_if(players_.begin(), players_.end(), [&](const Player& p) { return p.peer == e.peer; }),
                     players_.end());
    } else if (e.type == NetHost::Event::Receive) {
      HandleHostMessage(e.peer, e.data);
    }
  }
  // The answers queued in the loop go out here together.
  host_.Flush();
}

// Answers one message from a joined player. A message that does not decode, or has another type,
// gets no answer and only raises refused_.
void DirectPlaySession::HandleHostMessage(uint32_t peer, const std::vector<uint8_t>& data) {
  const int type = WireMessageType(data.data(), data.size());
  if (type == kWirePlayersRequest) {
    uint32_t request = 0;
    if (!DecodePlayersRequest(data.data(), data.size(), &request)) {
      ++refused_;
      return;
    }
    std::vector<WirePlayer> list;
    for (const Player& p : players_) list.push_back({p.id, p.flags, uint8_t(kDpPlayerTypePlayer), p.name});
    const std::vector<uint8_t> answer = EncodePlayersAnswer(request, list);
    host_.Send(peer, answer.data(), answer.size());
    return;
  }
  if (type == kWireCreatePlayer) {
    uint32_t request = 0, flags = 0;
    std::string name;
    if (!DecodeCreatePlayer(data.data(), data.size(), &request, &flags, &name)) {
      ++refused_;
      return;
    }
    int32_t code = kDpOk;
    uint32_t id = 0;
    // A full session is answered too, with the error code and id 0, so the asking lobby need not
    // wait for its timeout.
    if (players_.size() >= std::min<size_t>(maxPlayers_, kHostPlayersMax)) {
      code = kDpErrCantAddPlayer;
    } else {
      Player p{};
      p.id = id = ++nextPlayerId_;
      p.flags = flags;
      p.peer = peer;
      CopyName(p.name, name.c_str());
      players_.push_back(p);
    }
    const std::vector<uint8_t> answer = EncodeCreatePlayerAnswer(request, code, id);
    host_.Send(peer, answer.data(), answer.size());
    return;
  }
  ++refused_;
}

// --- The screen's calls ------------------------------------------------------------

void LobbyNetworkEnter() {
  // Entering twice therefore frees the first session and its buffers before making new ones.
  LobbyNetworkLeave();
  gDirectPlay = new DirectPlaySession();
  for (int i = 0; i < kLobbyListSize; ++i) {
    // The brackets fill the buffer with zeros, so each name starts out empty.
    gSessionList[i].name = new char[kLobbyNameSize]();
    gPlayerList[i].name = new char[kLobbyNameSize]();
  }
}

// Returns -1 without a session object, a connection or a search, and 0 when no session can be
// created. Otherwise it returns 1, even if joining or adding the player failed; only the written
// lines tell that.
int RunLobbyNetworkSetup(void (*writeLine)(const char* line)) {
  if (!writeLine) writeLine = DefaultWriteLine;
  char line[kLobbyNameSize + 64];
  DirectPlaySession* dp = gDirectPlay;
  if (!dp) return -1;
  if (!dp->ConnectIpx()) {
    writeLine("Could not create IPX dplay!");
    return -1;
  }
  if (!dp->EnumSessions(gSessionList, kGameApplicationGuid)) {
    writeLine("Could not enumerate available sessions!");
    return -1;
  }
  // Frees the name an earlier run allocated before the pointer is overwritten.
  if (gChosenOwned) delete[] gChosenSession.name;
  gChosenOwned = false;
  if (gSessionCount > 0) {
    std::snprintf(line, sizeof line, "Found: %d existing sessions ->", gSessionCount);
    writeLine(line);
    for (int i = 0; i < gSessionCount; ++i) {
      const SessionEntry& s = gSessionList[i];
      std::snprintf(line, sizeof line, "%d: %s  (%u/%u users)", i + 1, s.name ? s.name : "*NULL*", s.currentPlayers,
                    s.maxPlayers);
      writeLine(line);
    }
    // Copies the pointer, not the text: the name still belongs to the list, so gChosenOwned stays
    // false.
    gChosenSession = gSessionList[0];
  } else {
    gChosenSession = SessionEntry{};
    gChosenSession.name = new char[kLobbyNameSize]();
    gChosenOwned = true;
    std::snprintf(gChosenSession.name, kLobbyNameSize, "Tamo session");
    std::memcpy(gChosenSession.instance, kGameApplicationGuid, 16);
    std::memcpy(gChosenSession.application, kGameApplicationGuid, 16);
    gChosenSession.flags = 0;
    gChosenSession.maxPlayers = 8;
    gChosenSession.currentPlayers = 1;
    if (!dp->CreateSession(&gChosenSession)) {
      writeLine("Could not create new session.");
      return 0;
    }
  }
  // CreateSession wrote its new instance into the entry, so for a session just made this matches
  // the hosted one and returns without connecting.
  if (dp->JoinSession(&gChosenSession)) writeLine("*** Connected to remote server");
  dp->EnumPlayers(gPlayerList, 0);
  if (gPlayerCount > 0) {
    writeLine("====[ Existing users ]==================================");
    for (int i = 0; i < gPlayerCount; ++i) {
      std::snprintf(line, sizeof line, "%d: %s", i + 1, gPlayerList[i].name ? gPlayerList[i].name : "*NULL*");
      writeLine(line);
    }
  }
  if (gLocalOwned) delete[] gLocalPlayer.name;
  gLocalPlayer = PlayerEntry{};
  gLocalPlayer.name = new char[kLobbyNameSize]();
  gLocalOwned = true;
  LocalPlayerName(gLocalPlayer.name);
  gLocalPlayer.flags = 0;
  if (dp->CreatePlayer(&gLocalPlayer)) {
    std::snprintf(line, sizeof line, "%s joined the session.", gLocalPlayer.name);
    writeLine(line);
  } else {
    writeLine("Unable to create user!");
  }
  return 1;
}

void LobbyNetworkLeave() {
  // Deleting the session first takes it off the pump and closes its sockets.
  delete gDirectPlay;
  gDirectPlay = nullptr;
  for (int i = 0; i < kLobbyListSize; ++i) {
    // Deleting null does nothing, and each entry is reset afterwards, so this works before the
    // first Enter and when called twice.
    delete[] gSessionList[i].name;
    gSessionList[i] = SessionEntry{};
    delete[] gPlayerList[i].name;
    gPlayerList[i] = PlayerEntry{};
  }
  gSessionCount = gPlayerCount = 0;
  // When not owned, the name was a list entry's buffer and is already freed above; a second delete
  // would free it twice.
  if (gChosenOwned) delete[] gChosenSession.name;
  gChosenSession = SessionEntry{};
  gChosenOwned = false;
  if (gLocalOwned) delete[] gLocalPlayer.name;
  gLocalPlayer = PlayerEntry{};
  gLocalOwned = false;
}
