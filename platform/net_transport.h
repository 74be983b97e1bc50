// The network transport of the lobby: UDP datagram sockets for finding
// sessions by broadcast, and reliable connections between a session's host
// and its players on ENet. Addresses are IPv4.
//
// Nothing here knows the lobby's messages; it moves bytes. Every receive is
// bounded: a datagram longer than the buffer is reported with its real
// size and cut, and a connection refuses packets over kNetMaxPacket bytes
// (ENet drops the peer), so a hostile sender cannot make the game hold
// much memory or read past a buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct NetAddress {
  uint32_t ipv4 = 0;  // host byte order: 127.0.0.1 is 0x7F000001
  uint16_t port = 0;
  bool operator==(const NetAddress& o) const { return ipv4 == o.ipv4 && port == o.port; }
};

// "127.0.0.1" and the like; false for anything else.
bool ParseNetAddress(const char* text, uint16_t port, NetAddress* out);
std::string NetAddressText(const NetAddress& address);
inline bool IsLoopback(const NetAddress& a) { return (a.ipv4 >> 24) == 127; }

// ENet's start and end, counted: the first start initialises, the last
// stop deinitialises. False when ENet cannot start.
bool StartNetworking();
void StopNetworking();

// The computer's name (the host name); false when it cannot be read.
bool ReadComputerName(std::string* name);

class NetDatagramSocket {
 public:
  NetDatagramSocket() = default;
  ~NetDatagramSocket();
  NetDatagramSocket(const NetDatagramSocket&) = delete;
  NetDatagramSocket& operator=(const NetDatagramSocket&) = delete;

  // Binds to the address (port 0 picks one). With share, several sockets
  // may bind the same address and port and each gets the broadcasts.
  bool Open(const NetAddress& bindTo, bool broadcast, bool share);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  bool SendTo(const NetAddress& to, const void* data, size_t size);
  // One datagram, waiting up to waitMs (0: only what is there). Returns its
  // real length (more than capacity when it was cut) or -1 when none came.
  int Receive(void* buffer, size_t capacity, NetAddress* from, int waitMs);
  NetAddress LocalAddress() const;

 private:
  int fd_ = -1;
};

constexpr size_t kNetMaxPacket = 16 * 1024;

class NetHost {
 public:
  struct Event {
    enum Type { None, Connect, Disconnect, Receive } type = None;
    uint32_t peer = 0;
    std::vector<uint8_t> data;
  };

  NetHost() = default;
  ~NetHost();
  NetHost(const NetHost&) = delete;
  NetHost& operator=(const NetHost&) = delete;

  // A host that others connect to, at most maxPeers at a time.
  bool Listen(const NetAddress& bindTo, int maxPeers);
  // A host that only connects out.
  bool Open(int maxPeers);
  void Close();
  bool IsOpen() const { return host_ != nullptr; }
  NetAddress LocalAddress() const;

  // Starts connecting; the Connect event tells when it stands. 0 on failure.
  uint32_t Connect(const NetAddress& to);
  // The next event, waiting up to waitMs; false when there is none.
  bool Service(Event* event, int waitMs);
  // Reliable and in order; false for an unknown peer or an oversized packet.
  bool Send(uint32_t peer, const void* data, size_t size);
  void Flush();
  void Disconnect(uint32_t peer);
  bool PeerAddress(uint32_t peer, NetAddress* out) const;
  int ConnectedPeers() const;

 private:
  void* host_ = nullptr;  // ENetHost
  uint32_t nextPeerId_ = 1;
  bool started_ = false;
};
