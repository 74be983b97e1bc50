// The network lobby's service: finding, creating and joining a game session
// on the local network and listing and creating its players, under the
// names the lobby screen calls (DirectPlaySession and its lists), on ENet.
//
// A session is found by broadcasting a query with the game's application
// id; its host answers. The host keeps the session's players; the others
// connect to it, ask it for the list and create their players through it.
// The host answers on the game's message pumps, so a lobby that waits on its
// screen keeps its session alive. The lists hold 8 entries and names 256
// bytes: more sessions or players, or longer names, from the network are cut
// to fit.
//
// The screen's part is three calls: LobbyNetworkEnter, RunLobbyNetworkSetup
// (which writes the lobby's lines and gives its result) and
// LobbyNetworkLeave; the local player's name for the waiting screen is in
// gLocalPlayer.
#pragma once
#include <cstdint>

#include "platform/net_transport.h"

constexpr int kLobbyListSize = 8;
constexpr int kLobbyNameSize = 256;

// Results: 0 is success, as the lobby tests it.
constexpr int kDpOk = 0;
constexpr int kDpErrGeneric = int(0x80004005u);
constexpr int kDpErrNoConnection = int(0x88770096u);
constexpr int kDpErrTimeout = int(0x887700DCu);
constexpr int kDpErrCantAddPlayer = int(0x88770028u);
constexpr int kDpErrInvalidParams = int(0x80070057u);
constexpr int kDpErrNoSessions = int(0x88770130u);
constexpr int kDpErrAlreadyInitialised = int(0x88770005u);

constexpr uint32_t kDpPlayerTypePlayer = 1;
constexpr uint32_t kDpPlayerTypeGroup = 2;
constexpr uint32_t kDpEnumSessionsTimedOut = 1;  // the callback's last call

struct SessionEntry {
  char* name;  // a 256-byte buffer owned by the lobby
  uint8_t instance[16];
  uint8_t application[16];
  uint32_t flags;
  uint32_t maxPlayers;
  uint32_t currentPlayers;
};

struct PlayerEntry {
  uint32_t id;
  char* name;  // a 256-byte buffer owned by the lobby
  uint32_t flags;
  void* event;
};

// What a host says of its session, as the session callback sees it.
struct SessionDescription {
  const char* name;  // null when it has none
  uint8_t instance[16];
  uint8_t application[16];
  uint32_t flags;
  uint32_t maxPlayers;
  uint32_t currentPlayers;
};

// {0F800000-1234-5678-0000-000000000000}
extern const uint8_t kGameApplicationGuid[16];

// Where the lobby looks for sessions. The program's entry sets the local
// network; anything else (tests) stays on this machine's loopback unless it
// says otherwise, so nothing it does leaves the machine.
struct LobbyNetworkConfig {
  NetAddress bind;            // the lobby's own address (0.0.0.0 for every interface)
  NetAddress broadcast;       // where queries go: the broadcast address and the finding port
  NetAddress discoveryListen; // where a host listens for queries (the same port)
  int enumerateMs = 1500;     // how long answers are collected
  int connectMs = 3000;       // how long a join may take
  int requestMs = 2000;       // how long a host may take to answer
};
constexpr uint16_t kLobbyDiscoveryPort = 28317;
LobbyNetworkConfig LocalNetworkLobby();
LobbyNetworkConfig LoopbackLobby(uint16_t discoveryPort);
void SetLobbyNetwork(const LobbyNetworkConfig& config);
const LobbyNetworkConfig& GetLobbyNetwork();

// The computer's name as the lobby reads it; tests give their own.
void SetComputerNameSource(bool (*source)(char* buffer, int size));
// The local player's name: the computer's name, at most 15 characters, or
// "Unknown" when it cannot be read or is shorter than 2 characters.
void LocalPlayerName(char* buffer /* kLobbyNameSize */);

class DirectPlaySession {
 public:
  DirectPlaySession();
  ~DirectPlaySession();
  DirectPlaySession(const DirectPlaySession&) = delete;
  DirectPlaySession& operator=(const DirectPlaySession&) = delete;

  // Each stores its result and returns 1 when it is kDpOk.
  int ConnectIpx();
  int EnumSessions(SessionEntry* list, const uint8_t application[16]);
  int CreateSession(SessionEntry* entry);
  int JoinSession(SessionEntry* entry);
  int EnumPlayers(PlayerEntry* list, uint32_t flags);
  int CreatePlayer(PlayerEntry* entry);

  // Answers what waits (queries, players' requests, connections); called on
  // every message pump while the session lives. At most budget items.
  void Service(int budget);
  bool IsHost() const { return hosting_; }
  // The host's players (the host keeps the session's list).
  int HostedPlayerCount() const { return int(players_.size()); }
  int QueriesAnswered() const { return queriesAnswered_; }
  int MessagesRefused() const { return refused_; }

  int result = kDpOk;

 private:
  struct Found {
    uint8_t instance[16];
    NetAddress address;
  };
  struct Player {
    uint32_t id;
    uint32_t flags;
    uint32_t peer;  // 0: the host's own
    char name[kLobbyNameSize];
  };
  int Fail(int code);
  void ServeDatagrams(int budget);
  void ServeHost(int budget);
  void HandleHostMessage(uint32_t peer, const std::vector<uint8_t>& data);
  // A client waits for the host's answer of that type and request number.
  bool Await(int type, uint32_t request, std::vector<uint8_t>* answer);

  bool started_ = false;
  bool connected_ = false;
  NetDatagramSocket finder_;  // sends queries, takes answers; answers queries for a host
  NetDatagramSocket listener_;
  NetHost host_;
  NetHost client_;
  uint32_t server_ = 0;  // the host's peer at a client
  bool hosting_ = false;
  bool joined_ = false;
  uint8_t instance_[16] = {};
  uint8_t application_[16] = {};
  uint32_t sessionFlags_ = 0;
  uint32_t maxPlayers_ = 0;
  char sessionName_[kLobbyNameSize] = {};
  std::vector<Player> players_;
  std::vector<Found> found_;
  uint32_t nextPlayerId_ = 0;
  uint32_t nextRequest_ = 1;
  int queriesAnswered_ = 0;
  int refused_ = 0;
};

int EnumSessionsCallback(const SessionDescription* description, uint32_t* timeout, uint32_t flags, void* list);
int EnumPlayersCallback(uint32_t id, uint32_t type, const char* name, uint32_t flags, void* list);

extern DirectPlaySession* gDirectPlay;
extern SessionEntry gSessionList[kLobbyListSize];
extern int gSessionCount;
extern PlayerEntry gPlayerList[kLobbyListSize];
extern int gPlayerCount;
extern SessionEntry gChosenSession;
extern PlayerEntry gLocalPlayer;

// The screen's Enter: the session object and the 16 name buffers.
void LobbyNetworkEnter();
// The screen's Run before its frame loop: connect, find or create the
// session, join it, list its players and create the local player, writing
// the lobby's lines. Returns 1 to go on to the waiting screen, or the
// screen's result: -1 (not ready, no connection, the search failed) or 0
// (the session could not be created).
int RunLobbyNetworkSetup(void (*writeLine)(const char* line) = nullptr);
// The screen's Leave: the session goes (ending what it hosted or joined),
// and every name buffer, those made in Run included.
void LobbyNetworkLeave();
