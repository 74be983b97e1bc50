/*
 * Turns lobby messages into bytes and back. Each Encode function starts a Writer, whose
 * constructor lays down the six header bytes, then appends its fields; the matching Decode
 * function runs a Reader over the same fields in the same order, so the two must change together.
 * The Reader remembers its first failure and refuses every later read, which lets a decoder chain
 * its reads and accept only when Done agrees. When a decoder returns false, its outputs may
 * already be partly written.
 */
#include "frontend/lobby_net_protocol.h"

#include <cstring>

namespace {

constexpr uint8_t kMagic[4] = {'K', 'R', 'L', 'B'};
constexpr uint8_t kVersion = 1;

class Writer {
 public:
  explicit Writer(uint8_t type) {
    bytes.insert(bytes.end(), kMagic, kMagic + 4);
    bytes.push_back(kVersion);
    bytes.push_back(type);
  }
  void U8(uint8_t v) { bytes.push_back(v); }
  // Shifts put the low byte first whatever the machine's own byte order: 0x1234 goes out as 34 12.
  void U16(uint16_t v) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
  }
  void Guid(const WireGuid& g) { bytes.insert(bytes.end(), g.bytes, g.bytes + 16); }
  // A longer name is cut, not refused, so that Reader::Name accepts it: 1500 bytes go out as
  // length 1024 and the first 1024 bytes.
  void Name(const std::string& s) {
    size_t n = s.size() < kWireNameMax ? s.size() : kWireNameMax;
    U16(uint16_t(n));
    bytes.insert(bytes.end(), s.begin(), s.begin() + long(n));
  }
  std::vector<uint8_t> bytes;
};

// Borrows the caller's bytes without copying them, so they must outlive the Reader.
class Reader {
 public:
  Reader(const uint8_t* d, size_t n, uint8_t type) : data_(d), size_(n) {
    // The null and length tests must come first; the later ones read up to d[5].
    ok_ = d && n >= 6 && std::memcmp(d, kMagic, 4) == 0 && d[4] == kVersion && d[5] == type;
    pos_ = 6;
  }
  bool U8(uint8_t* v) {
    if (!Need(1)) return false;
    *v = data_[pos_++];
    return true;
  }
  bool U16(uint16_t* v) {
    if (!Need(2)) return false;
    *v = uint16_t(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
  }
  bool U32(uint32_t* v) {
    if (!Need(4)) return false;
    *v = uint32_t(data_[pos_]) | (uint32_t(data_[pos_ + 1]) << 8) | (uint32_t(data_[pos_ + 2]) << 16) |
         (uint32_t(data_[pos_ + 3]) << 24);
    pos_ += 4;
    return true;
  }
  bool Guid(WireGuid* g) {
    if (!Need(16)) return false;
    std::memcpy(g->bytes, data_ + pos_, 16);
    pos_ += 16;
    return true;
  }
  bool Name(std::string* s) {
    uint16_t n = 0;
    // A length over the limit never reaches Need, so the failure has to be recorded here for Done
    // to see it.
    if (!U16(&n) || n > kWireNameMax || !Need(n)) return ok_ = false;
    s->assign(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return true;
  }
  // Sound, and nothing left over.
  bool Done() const { return ok_ && pos_ == size_; }
  bool ok() const { return ok_; }

 private:
  // Compares with what is left instead of adding n to pos_, which could wrap. The subtraction
  // cannot go below zero: ok_ is tested first, and while it holds pos_ stays within size_. A
  // 10-byte message has 4 left after its header, so one U32 passes and a following U8 fails.
  bool Need(size_t n) {
    if (!ok_ || size_ - pos_ < n) ok_ = false;
    return ok_;
  }
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = false;
};

}  // namespace

bool WireGuid::operator==(const WireGuid& o) const { return std::memcmp(bytes, o.bytes, 16) == 0; }

std::vector<uint8_t> EncodeSessionQuery(const WireGuid& application) {
  Writer w(kWireSessionQuery);
  w.Guid(application);
  return w.bytes;
}

std::vector<uint8_t> EncodeSessionAnswer(const WireSession& s) {
  Writer w(kWireSessionAnswer);
  w.Guid(s.application);
  w.Guid(s.instance);
  w.U32(s.flags);
  w.U32(s.maxPlayers);
  w.U32(s.currentPlayers);
  w.U16(s.port);
  w.Name(s.name);
  return w.bytes;
}

std::vector<uint8_t> EncodePlayersRequest(uint32_t request) {
  Writer w(kWirePlayersRequest);
  w.U32(request);
  return w.bytes;
}

std::vector<uint8_t> EncodePlayersAnswer(uint32_t request, const std::vector<WirePlayer>& players) {
  Writer w(kWirePlayersAnswer);
  w.U32(request);
  size_t n = players.size() < kWirePlayersMax ? players.size() : kWirePlayersMax;
  // The count is written after the cut, so it matches the entries that follow; players past
  // kWirePlayersMax are dropped.
  w.U16(uint16_t(n));
  for (size_t i = 0; i < n; ++i) {
    w.U32(players[i].id);
    w.U32(players[i].flags);
    w.U8(players[i].type);
    w.Name(players[i].name);
  }
  return w.bytes;
}

std::vector<uint8_t> EncodeCreatePlayer(uint32_t request, uint32_t flags, const std::string& name) {
  Writer w(kWireCreatePlayer);
  w.U32(request);
  w.U32(flags);
  w.Name(name);
  return w.bytes;
}

std::vector<uint8_t> EncodeCreatePlayerAnswer(uint32_t request, int32_t result, uint32_t id) {
  Writer w(kWireCreatePlayerAnswer);
  w.U32(request);
  // A negative result travels as its bit pattern, and the decoder's cast restores it.
  w.U32(uint32_t(result));
  w.U32(id);
  return w.bytes;
}

int WireMessageType(const uint8_t* data, size_t size) {
  if (!data || size < 6 || std::memcmp(data, kMagic, 4) != 0 || data[4] != kVersion) return 0;
  // Relies on the types being consecutive; one added after the last needs this upper bound moved.
  // The body is not examined, so a nonzero type can still fail to decode.
  if (data[5] < kWireSessionQuery || data[5] > kWireCreatePlayerAnswer) return 0;
  return data[5];
}

bool DecodeSessionQuery(const uint8_t* data, size_t size, WireGuid* application) {
  Reader r(data, size, kWireSessionQuery);
  return r.Guid(application) && r.Done();
}

bool DecodeSessionAnswer(const uint8_t* data, size_t size, WireSession* s) {
  Reader r(data, size, kWireSessionAnswer);
  // The chain follows the wire order. With an empty name the whole message is 54 bytes: 6 of
  // header, 32 of ids, 12 of numbers, 2 of port and 2 of name length.
  return r.Guid(&s->application) && r.Guid(&s->instance) && r.U32(&s->flags) && r.U32(&s->maxPlayers) &&
         r.U32(&s->currentPlayers) && r.U16(&s->port) && r.Name(&s->name) && r.Done();
}

bool DecodePlayersRequest(const uint8_t* data, size_t size, uint32_t* request) {
  Reader r(data, size, kWirePlayersRequest);
  return r.U32(request) && r.Done();
}

bool DecodePlayersAnswer(const uint8_t* data, size_t size, uint32_t* request, std::vector<WirePlayer>* players) {
  Reader r(data, size, kWirePlayersAnswer);
  uint16_t n = 0;
  if (!r.U32(request) || !r.U16(&n) || n > kWirePlayersMax) return false;
  players->clear();
  // The count is only the sender's claim: if the bytes run out sooner, a read fails and players
  // keeps the entries decoded so far.
  for (uint16_t i = 0; i < n; ++i) {
    WirePlayer p;
    if (!r.U32(&p.id) || !r.U32(&p.flags) || !r.U8(&p.type) || !r.Name(&p.name)) return false;
    players->push_back(std::move(p));
  }
  return r.Done();
}

bool DecodeCreatePlayer(const uint8_t* data, size_t size, uint32_t* request, uint32_t* flags, std::string* name) {
  Reader r(data, size, kWireCreatePlayer);
  return r.U32(request) && r.U32(flags) && r.Name(name) && r.Done();
}

bool DecodeCreatePlayerAnswer(const uint8_t* data, size_t size, uint32_t* request, int32_t* result, uint32_t* id) {
  Reader r(data, size, kWireCreatePlayerAnswer);
  uint32_t res = 0;
  // The result is stored only once the whole message has passed, unlike request and id.
  if (!r.U32(request) || !r.U32(&res) || !r.U32(id) || !r.Done()) return false;
  *result = int32_t(res);
  return true;
}
