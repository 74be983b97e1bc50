/*
 * Moves bytes over UDP sockets and ENet connections, keeping addresses in host byte order and
 * converting them at the calls to the system and to ENet. A NetHost is started by Listen or Open
 * and then driven by repeated Service calls, which do ENet's sending and receiving and hand back
 * one event at a time. Peers are known to callers by numbers stored in ENet's per-peer data
 * pointer, and Send, Disconnect and PeerAddress search for that number. A started NetHost holds
 * one count of the networking start, which Close gives back.
 */
#include "platform/net_transport.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

// Successful starts not yet matched by a stop. It is a plain int, so starts and stops must not run
// on two threads at once.
int gNetworkingStarts = 0;

sockaddr_in ToSockaddr(const NetAddress& a) {
  sockaddr_in s{};
  s.sin_family = AF_INET;
  s.sin_addr.s_addr = htonl(a.ipv4);
  s.sin_port = htons(a.port);
  return s;
}

NetAddress FromSockaddr(const sockaddr_in& s) {
  NetAddress a;
  a.ipv4 = ntohl(s.sin_addr.s_addr);
  a.port = ntohs(s.sin_port);
  return a;
}

ENetAddress ToEnet(const NetAddress& a) {
  ENetAddress e;
  e.host = htonl(a.ipv4);  // ENet keeps the address in network order
  e.port = a.port;         // ...and the port in host order
  return e;
}

NetAddress FromEnet(const ENetAddress& e) {
  NetAddress a;
  a.ipv4 = ntohl(e.host);
  a.port = e.port;
  return a;
}

ENetHost* H(void* h) { return static_cast<ENetHost*>(h); }

// The number is stored in the pointer value itself, so there is nothing to allocate or free. Null
// data reads as 0, which stands for no peer.
uint32_t PeerId(ENetPeer* p) { return uint32_t(reinterpret_cast<uintptr_t>(p->data)); }

// Id 0 is refused at once because it would match a slot that has no number. A null host gives null
// too, so Send, Disconnect and PeerAddress need no check of host_ themselves.
ENetPeer* FindPeer(ENetHost* host, uint32_t id) {
  if (!host || id == 0) return nullptr;
  for (size_t i = 0; i < host->peerCount; ++i) {
    ENetPeer* p = &host->peers[i];
    if (p->state != ENET_PEER_STATE_DISCONNECTED && PeerId(p) == id) return p;
  }
  return nullptr;
}

}  // namespace

bool ParseNetAddress(const char* text, uint16_t port, NetAddress* out) {
  if (!text || !out) return false;
  in_addr a{};
  // Only dotted decimal is accepted, no host names, and out is left untouched on failure.
  if (inet_pton(AF_INET, text, &a) != 1) return false;
  out->ipv4 = ntohl(a.s_addr);
  out->port = port;
  return true;
}

std::string NetAddressText(const NetAddress& address) {
  in_addr a{};
  a.s_addr = htonl(address.ipv4);
  char buf[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &a, buf, sizeof buf);
  return std::string(buf) + ":" + std::to_string(address.port);
}

bool StartNetworking() {
  // The count rises only after ENet has started, so a failed start must not be paired with a stop.
  if (gNetworkingStarts == 0 && enet_initialize() != 0) return false;
  ++gNetworkingStarts;
  return true;
}

void StopNetworking() {
  if (gNetworkingStarts <= 0) return;
  if (--gNetworkingStarts == 0) enet_deinitialize();
}

bool ReadComputerName(std::string* name) {
  char buf[256];
  if (gethostname(buf, sizeof buf) != 0) return false;
  // A name cut to fit the buffer may come without a terminator, so the last byte is set before the
  // string is read.
  buf[sizeof buf - 1] = 0;
  *name = buf;
  return true;
}

// --- Datagrams -----------------------------------------------------------------

NetDatagramSocket::~NetDatagramSocket() { Close(); }

bool NetDatagramSocket::Open(const NetAddress& bindTo, bool broadcast, bool share) {
  Close();
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  int on = 1;
  if (broadcast) setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  // Address reuse has to be set before bind to have an effect on it.
  if (share) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in s = ToSockaddr(bindTo);
  if (bind(fd, reinterpret_cast<sockaddr*>(&s), sizeof s) != 0) {
    close(fd);
    return false;
  }
  // Stored only once bound, so IsOpen is false after any failed Open.
  fd_ = fd;
  return true;
}

void NetDatagramSocket::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool NetDatagramSocket::SendTo(const NetAddress& to, const void* data, size_t size) {
  // Null data is accepted with size 0, which sends an empty datagram.
  if (fd_ < 0 || (!data && size)) return false;
  sockaddr_in s = ToSockaddr(to);
  return sendto(fd_, data, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&s), sizeof s) == ssize_t(size);
}

int NetDatagramSocket::Receive(void* buffer, size_t capacity, NetAddress* from, int waitMs) {
  if (fd_ < 0) return -1;
  if (waitMs > 0) {
    pollfd p{fd_, POLLIN, 0};
    // A timeout and a failed poll both end as -1.
    if (poll(&p, 1, waitMs) <= 0) return -1;
  }
  sockaddr_in s{};
  socklen_t len = sizeof s;
  // MSG_TRUNC: the answer is the datagram's real length, the copy is cut.
  ssize_t n = recvfrom(fd_, buffer, capacity, MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr*>(&s), &len);
  if (n < 0) return -1;
  if (from) *from = FromSockaddr(s);
  // A 600 byte datagram read into 512 bytes returns 600 with 512 written, so callers must compare
  // the result with capacity before using it as a length. 0 is an empty datagram, not the lack of
  // one.
  return int(n);
}

NetAddress NetDatagramSocket::LocalAddress() const {
  sockaddr_in s{};
  socklen_t len = sizeof s;
  if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&s), &len) != 0) return NetAddress();
  return FromSockaddr(s);
}

// --- Connections ---------------------------------------------------------------

NetHost::~NetHost() { Close(); }

namespace {
// Called on each new host before it is serviced. One packet may have 16384 bytes, and the data a
// peer has waiting for delivery may reach 16 times that, 262144 bytes.
void Limit(ENetHost* h) {
  h->maximumPacketSize = kNetMaxPacket;
  h->maximumWaitingData = 16 * kNetMaxPacket;
}
}  // namespace

bool NetHost::Listen(const NetAddress& bindTo, int maxPeers) {
  Close();
  if (!StartNetworking()) return false;
  // Set before the host is created, so that Close gives the start back when creation fails.
  started_ = true;
  ENetAddress a = ToEnet(bindTo);
  // One channel and no bandwidth limits; Connect asks for one channel as well, and Send uses
  // channel 0. A maxPeers below 1 counts as 1.
  ENetHost* h = enet_host_create(&a, size_t(maxPeers > 0 ? maxPeers : 1), 1, 0, 0);
  if (!h) {
    Close();
    return false;
  }
  Limit(h);
  host_ = h;
  return true;
}

bool NetHost::Open(int maxPeers) {
  Close();
  if (!StartNetworking()) return false;
  started_ = true;
  // Without an address ENet lets nobody connect to this host.
  ENetHost* h = enet_host_create(nullptr, size_t(maxPeers > 0 ? maxPeers : 1), 1, 0, 0);
  if (!h) {
    Close();
    return false;
  }
  Limit(h);
  host_ = h;
  return true;
}

void NetHost::Close() {
  if (host_) {
    ENetHost* h = H(host_);
    // Peers are told now, because nothing can be sent once the host is destroyed. These
    // connections end without a Disconnect event on this side.
    for (size_t i = 0; i < h->peerCount; ++i)
      if (h->peers[i].state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect_now(&h->peers[i], 0);
    enet_host_flush(h);
    enet_host_destroy(h);
    host_ = nullptr;
  }
  // Comes after the host is destroyed, since this may be the last stop and shut ENet down.
  if (started_) StopNetworking();
  started_ = false;
}

NetAddress NetHost::LocalAddress() const { return host_ ? FromEnet(H(host_)->address) : NetAddress(); }

uint32_t NetHost::Connect(const NetAddress& to) {
  if (!host_) return 0;
  ENetAddress a = ToEnet(to);
  ENetPeer* p = enet_host_connect(H(host_), &a, 1, 0);
  if (!p) return 0;
  // The number is given before the connection stands, so the caller can match the later Connect or
  // Disconnect event to this attempt.
  uint32_t id = nextPeerId_++;
  p->data = reinterpret_cast<void*>(uintptr_t(id));
  return id;
}

bool NetHost::Service(Event* event, int waitMs) {
  if (!host_ || !event) return false;
  ENetEvent e;
  int r = enet_host_service(H(host_), &e, enet_uint32(waitMs > 0 ? waitMs : 0));
  // A failure in ENet is reported like a wait that brought no event.
  if (r <= 0) return false;
  event->data.clear();
  switch (e.type) {
    case ENET_EVENT_TYPE_CONNECT:
      // A peer from Connect already has its number; one that came in from outside gets the next
      // one here.
      if (!e.peer->data) e.peer->data = reinterpret_cast<void*>(uintptr_t(nextPeerId_++));
      event->type = Event::Connect;
      event->peer = PeerId(e.peer);
      return true;
    case ENET_EVENT_TYPE_DISCONNECT:
      event->type = Event::Disconnect;
      event->peer = PeerId(e.peer);
      // Cleared after the number is read: ENet reuses the slot, and a later incoming peer would
      // otherwise keep the old number.
      e.peer->data = nullptr;
      return true;
    case ENET_EVENT_TYPE_RECEIVE:
      event->type = Event::Receive;
      event->peer = PeerId(e.peer);
      // The bytes are copied because the packet is destroyed next. A packet over the limit still
      // gives a Receive event, with empty data.
      if (e.packet->dataLength <= kNetMaxPacket) event->data.assign(e.packet->data, e.packet->data + e.packet->dataLength);
      enet_packet_destroy(e.packet);
      return true;
    default:
      event->type = Event::None;
      return true;
  }
}

bool NetHost::Send(uint32_t peer, const void* data, size_t size) {
  ENetPeer* p = FindPeer(H(host_), peer);
  // FindPeer also finds peers that are still connecting or already leaving, and those are turned
  // down here.
  if (!p || p->state != ENET_PEER_STATE_CONNECTED || size > kNetMaxPacket) return false;
  ENetPacket* packet = enet_packet_create(data, size, ENET_PACKET_FLAG_RELIABLE);
  if (!packet) return false;
  // ENet takes over the packet only when the send succeeds; on failure it must be destroyed here.
  if (enet_peer_send(p, 0, packet) != 0) {
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

void NetHost::Flush() {
  if (host_) enet_host_flush(H(host_));
}

void NetHost::Disconnect(uint32_t peer) {
  ENetPeer* p = FindPeer(H(host_), peer);
  // For a connected peer the notice goes out with a later Service or Flush, and its number stays
  // in use until the Disconnect event.
  if (p) enet_peer_disconnect(p, 0);
}

bool NetHost::PeerAddress(uint32_t peer, NetAddress* out) const {
  ENetPeer* p = FindPeer(H(host_), peer);
  if (!p || !out) return false;
  *out = FromEnet(p->address);
  return true;
}

int NetHost::ConnectedPeers() const {
  if (!host_) return 0;
  int n = 0;
  ENetHost* h = H(host_);
  for (size_t i = 0; i < h->peerCount; ++i) n += h->peers[i].state == ENET_PEER_STATE_CONNECTED;
  return n;
}
