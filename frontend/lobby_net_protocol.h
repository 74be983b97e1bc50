// The lobby's messages on the wire. A finder broadcasts a session query with
// the game's application id; each host of a session of that application
// answers with the session's description and the port its players connect
// to. Over the connection a player asks for the player list and creates
// players. Every message starts with "KRLB", version 1 and its type; numbers
// are little-endian; a name is a 16-bit length and that many bytes (at most
// kWireNameMax), not terminated.
//
// Decoding checks every length against the bytes there are: a short, long or
// otherwise damaged message is refused whole (false) and nothing is read
// past its end. Names are kept as they came; cutting them to the lobby's
// 256-byte buffers is the lobby's business.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kWireNameMax = 1024;
constexpr size_t kWirePlayersMax = 512;  // entries one players answer may carry

struct WireGuid {
  uint8_t bytes[16] = {};
  bool operator==(const WireGuid& o) const;
  bool operator!=(const WireGuid& o) const { return !(*this == o); }
};

enum WireType : uint8_t {
  kWireSessionQuery = 1,
  kWireSessionAnswer = 2,
  kWirePlayersRequest = 3,
  kWirePlayersAnswer = 4,
  kWireCreatePlayer = 5,
  kWireCreatePlayerAnswer = 6,
};

struct WireSession {
  WireGuid application;
  WireGuid instance;
  uint32_t flags = 0;
  uint32_t maxPlayers = 0;
  uint32_t currentPlayers = 0;
  uint16_t port = 0;
  std::string name;
};

struct WirePlayer {
  uint32_t id = 0;
  uint32_t flags = 0;
  uint8_t type = 1;  // 1 a player, 2 a group
  std::string name;
};

std::vector<uint8_t> EncodeSessionQuery(const WireGuid& application);
std::vector<uint8_t> EncodeSessionAnswer(const WireSession& session);
std::vector<uint8_t> EncodePlayersRequest(uint32_t request);
std::vector<uint8_t> EncodePlayersAnswer(uint32_t request, const std::vector<WirePlayer>& players);
std::vector<uint8_t> EncodeCreatePlayer(uint32_t request, uint32_t flags, const std::string& name);
std::vector<uint8_t> EncodeCreatePlayerAnswer(uint32_t request, int32_t result, uint32_t id);

// The type of a message whose header is sound, else 0.
int WireMessageType(const uint8_t* data, size_t size);
bool DecodeSessionQuery(const uint8_t* data, size_t size, WireGuid* application);
bool DecodeSessionAnswer(const uint8_t* data, size_t size, WireSession* session);
bool DecodePlayersRequest(const uint8_t* data, size_t size, uint32_t* request);
bool DecodePlayersAnswer(const uint8_t* data, size_t size, uint32_t* request, std::vector<WirePlayer>* players);
bool DecodeCreatePlayer(const uint8_t* data, size_t size, uint32_t* request, uint32_t* flags, std::string* name);
bool DecodeCreatePlayerAnswer(const uint8_t* data, size_t size, uint32_t* request, int32_t* result, uint32_t* id);
