/*
 * Turns a ModelSpec into the nested chunks of a 3DS file, held in one growing byte buffer.
 * WriteModel opens the root chunk and passes a single ChunkWriter down through materials, fog,
 * objects and keyframer nodes. A chunk's length is unknown when it starts, so Begin leaves room
 * for it and End patches it in; every Begin needs its own End, innermost first. Coordinates go out
 * unchanged, in file axes; MeshObjectSpec and DummyNode convert from the game's axes beforehand.
 */
#include "tools/mkdata/three_ds_writer.h"

#include <cstring>

namespace threeds {

// Inverse of the game's change of axes: (1, 2, 3) becomes (-1, -3, 2), which the game turns back
// into (1, 2, 3).
Float3 ToFileAxes(float x, float y, float z) { return Float3{-x, -z, y}; }

// Remembers where the chunk starts, then writes its six-byte header with a length of 0 for End to
// overwrite.
void ChunkWriter::Begin(uint16_t id) {
  open_.push_back(bytes.size());
  U16(id);
  U32(0);
}

// Closes the innermost open chunk. The length runs from the id, so it covers the header and all
// nested chunks: a chunk holding one U16 gets 6 + 2 = 8. With nothing open, the call does nothing.
void ChunkWriter::End() {
  if (open_.empty()) return;
  size_t start = open_.back();
  open_.pop_back();
  uint32_t length = uint32_t(bytes.size() - start);
  // The length field follows the two-byte id and is stored low byte first, like every number here.
  for (int i = 0; i < 4; ++i) bytes[start + 2 + i] = uint8_t(length >> (8 * i));
}

void ChunkWriter::U8(uint8_t v) { bytes.push_back(v); }
void ChunkWriter::U16(uint16_t v) {
  bytes.push_back(uint8_t(v));
  bytes.push_back(uint8_t(v >> 8));
}
void ChunkWriter::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
}
void ChunkWriter::F32(float v) {
  // memcpy takes the float's bit pattern without breaking the aliasing rules; U32 then settles the
  // byte order.
  uint32_t u;
  std::memcpy(&u, &v, 4);
  U32(u);
}
void ChunkWriter::Point(const Float3& p) {
  F32(p.x);
  F32(p.y);
  F32(p.z);
}
void ChunkWriter::String(const std::string& s) {
  bytes.insert(bytes.end(), s.begin(), s.end());
  bytes.push_back(0);
}
// Adds no header of its own, but the bytes count towards the length of every chunk still open.
void ChunkWriter::Raw(const std::vector<uint8_t>& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }

namespace {
// The id says which map slot this is; the contents have the same layout for each slot.
void WriteMap(ChunkWriter& w, uint16_t id, const std::string& file) {
  w.Begin(id);
  w.Begin(0x0030);  // the map's strength (percentage), which the game does not read
  w.U16(100);
  w.End();
  w.Begin(0xA300);
  w.String(file);
  w.End();
  w.End();
}

// Name and colour are always written. The other parts are left out when their field is zero, false
// or empty.
void WriteMaterial(ChunkWriter& w, const MaterialSpec& m) {
  w.Begin(0xAFFF);
  w.Begin(0xA000);
  w.String(m.name);
  w.End();
  w.Begin(0xA020);
  w.Begin(0x0011);  // 24-bit colour
  w.U8(m.r);
  w.U8(m.g);
  w.U8(m.b);
  w.End();
  w.End();
  if (m.shading) {
    w.Begin(0xA100);
    w.U16(uint16_t(m.shading));
    w.End();
  }
  if (m.transparencyPercent) {
    w.Begin(0xA050);
    w.Begin(0x0030);
    w.U16(uint16_t(m.transparencyPercent));
    w.End();
    w.End();
  }
  // An empty chunk acts as a switch: its presence alone means true, so false must write nothing.
  if (m.twoSided) {
    w.Begin(0xA081);
    w.End();
  }
  if (m.additive) {
    w.Begin(0xA083);
    w.End();
  }
  if (!m.map0.empty()) WriteMap(w, 0xA200, m.map0);
  if (!m.opacityMap.empty()) WriteMap(w, 0xA210, m.opacityMap);
  if (!m.map1.empty()) WriteMap(w, 0xA33A, m.map1);
  w.End();
}

void WriteMesh(ChunkWriter& w, const MeshSpec& m) {
  w.Begin(0x4100);
  w.Begin(0x4110);
  // Counts are 16 bits wide, so a mesh can hold at most 65535 vertices, and the same goes for
  // mapping points and faces.
  w.U16(uint16_t(m.vertices.size()));
  for (const Float3& v : m.vertices) w.Point(v);
  w.End();
  if (!m.mapping.empty()) {
    w.Begin(0x4140);
    w.U16(uint16_t(m.mapping.size()));
    for (const Float2& uv : m.mapping) {
      w.F32(uv.u);
      w.F32(uv.v);
    }
    w.End();
  }
  // Three axes and the origin make 12 floats, 48 bytes of content.
  if (m.hasMatrix) {
    w.Begin(0x4160);
    for (const Float3& a : m.axes) w.Point(a);
    w.Point(m.origin);
    w.End();
  }
  if (m.writeFaces) {
    w.Begin(0x4120);
    w.U16(uint16_t(m.faces.size()));
    for (const FaceSpec& f : m.faces) {
      w.U16(f.a);
      w.U16(f.b);
      w.U16(f.c);
      w.U16(f.flags);
    }
    // Material groups are nested in the face chunk, after the face list, so a mesh with writeFaces
    // off loses its groups too.
    for (const MaterialGroup& g : m.groups) {
      w.Begin(0x4130);
      w.String(g.material);
      w.U16(uint16_t(g.faces.size()));
      for (uint16_t f : g.faces) w.U16(f);
      w.End();
    }
    w.End();
  }
  w.End();
}

// The name comes straight after the header, before any nested chunk. Only the part chosen by kind
// is written; kEmpty leaves an object with just its name.
void WriteObject(ChunkWriter& w, const ObjectSpec& o) {
  w.Begin(0x4000);
  w.String(o.name);
  switch (o.kind) {
    case ObjectSpec::kMesh:
      WriteMesh(w, o.mesh);
      break;
    case ObjectSpec::kLight:
      w.Begin(0x4600);
      w.Point(o.light.position);
      if (o.light.hasColour) {
        w.Begin(0x0010);
        w.Point(o.light.colour);
        w.End();
      }
      if (o.light.hasRanges) {
        w.Begin(0x4659);
        w.F32(o.light.inner);
        w.End();
        w.Begin(0x465A);
        w.F32(o.light.outer);
        w.End();
      }
      if (o.light.hasMultiplier) {
        w.Begin(0x465B);
        w.F32(o.light.multiplier);
        w.End();
      }
      w.End();
      break;
    case ObjectSpec::kCamera:
      w.Begin(0x4700);
      w.Point(o.camera.position);
      w.Point(o.camera.target);
      w.F32(o.camera.bank);
      w.F32(o.camera.lens);
      if (o.camera.hasRanges) {
        w.Begin(0x4720);
        w.F32(o.camera.nearRange);
        w.F32(o.camera.farRange);
        w.End();
      }
      w.End();
      break;
    case ObjectSpec::kEmpty:
      break;
  }
  w.End();
}

void WriteKeyHeader(ChunkWriter& w, const KeySpec& k) {
  // The frame as 32 bits and the flags word: the reader takes a 16-bit frame
  // followed by a 32-bit word whose bits 16..20 are these flags.
  w.U32(k.frame);
  w.U16(k.tcbFlags);
  // One float follows for each set bit, lowest first: flags 0x5 write tcb[0] and tcb[2], and a
  // reader must test the bits in the same order to find the key's value.
  for (int bit = 0; bit < 5; ++bit)
    if (k.tcbFlags & (1 << bit)) w.F32(k.tcb[bit]);
}

// Leaves the chunk open: the caller writes exactly the announced number of keys and then calls
// End.
void TrackHeader(ChunkWriter& w, uint16_t id, uint32_t keys) {
  w.Begin(id);
  w.U16(0);  // flags
  w.U32(0);
  w.U32(0);
  w.U32(keys);
}

void WriteNode(ChunkWriter& w, const NodeSpec& n) {
  w.Begin(uint16_t(n.track));
  w.Begin(0xB030);
  w.U16(n.nodeId);
  w.End();
  w.Begin(0xB010);
  w.String(n.name);
  w.U16(0);
  w.U16(0);
  w.U16(n.parentId);
  w.End();
  if (!n.dummyName.empty()) {
    w.Begin(0xB011);
    w.String(n.dummyName);
    w.End();
  }
  if (n.hasPivot) {
    w.Begin(0xB013);
    w.Point(n.pivot);
    w.End();
  }
  // The write flags force out a track with zero keys; without them an empty list writes no track
  // at all. The other three tracks follow the same rule.
  if (n.writePositions || !n.positions.empty()) {
    TrackHeader(w, 0xB020, uint32_t(n.positions.size()));
    for (const auto& k : n.positions) {
      WriteKeyHeader(w, k);
      w.Point(k.value);
    }
    w.End();
  }
  if (n.writeRotations || !n.rotations.empty()) {
    TrackHeader(w, 0xB021, uint32_t(n.rotations.size()));
    for (const auto& k : n.rotations) {
      WriteKeyHeader(w, k);
      w.F32(k.angle);
      w.Point(k.axis);
    }
    w.End();
  }
  if (n.writeFovs || !n.fovs.empty()) {
    TrackHeader(w, 0xB023, uint32_t(n.fovs.size()));
    for (const auto& k : n.fovs) {
      WriteKeyHeader(w, k);
      w.F32(k.value);
    }
    w.End();
  }
  if (n.writeRolls || !n.rolls.empty()) {
    TrackHeader(w, 0xB024, uint32_t(n.rolls.size()));
    for (const auto& k : n.rolls) {
      WriteKeyHeader(w, k);
      w.F32(k.value);
    }
    w.End();
  }
  w.End();
}
}  // namespace

std::vector<uint8_t> WriteModel(const ModelSpec& model) {
  ChunkWriter w;
  w.Begin(0x4D4D);
  w.Begin(0x0002);
  w.U32(3);
  w.End();
  w.Begin(0x3D3D);
  w.Begin(0x3D3E);
  w.U32(3);
  w.End();
  for (const MaterialSpec& m : model.materials) WriteMaterial(w, m);
  if (model.fog.present) {
    w.Begin(0x2200);
    w.F32(1);    // near plane
    w.F32(0);    // near density
    w.F32(1000); // far plane
    w.F32(100);  // far density
    w.Begin(0x0010);
    w.Point(model.fog.colour);
    w.End();
    w.End();
    // A separate chunk beside the fog's values, so fog can be described yet switched off.
    if (model.fog.enabled) {
      w.Begin(0x2201);
      w.End();
    }
  }
  for (const ObjectSpec& o : model.objects) WriteObject(w, o);
  w.End();
  // The chunk with materials and objects is closed by now, so the keyframer becomes its sibling
  // under the root. Without the keyframer flag, the nodes are ignored.
  if (model.keyframer) {
    w.Begin(0xB000);
    w.Begin(0xB008);
    w.U32(model.startFrame);
    w.U32(model.endFrame);
    w.End();
    for (const NodeSpec& n : model.nodes) WriteNode(w, n);
    w.End();
  }
  w.End();
  return w.bytes;
}

// Builds an object with geometry only; mapping, material groups and matrix stay at their defaults
// for the caller to fill in.
ObjectSpec MeshObjectSpec(const std::string& name, const std::vector<Float3>& gameVertices,
                          const std::vector<FaceSpec>& faces) {
  ObjectSpec o;
  o.kind = ObjectSpec::kMesh;
  o.name = name;
  for (const Float3& v : gameVertices) o.mesh.vertices.push_back(ToFileAxes(v.x, v.y, v.z));
  // The game reverses the corners along with the mirroring change of axes,
  // so a face written in the game's order is written reversed here.
  for (const FaceSpec& f : faces) o.mesh.faces.push_back(FaceSpec{f.c, f.b, f.a, f.flags});
  return o;
}

// The node's own name is the fixed dummy marker, and the given name goes into the instance name. A
// single position key at frame 0 places it.
NodeSpec DummyNode(const std::string& name, uint16_t id, float x, float y, float z, uint16_t parent) {
  NodeSpec n;
  n.track = NodeSpec::kObject;
  n.nodeId = id;
  n.name = "$$$DUMMY";
  n.parentId = parent;
  n.dummyName = name;
  PositionKeySpec k;
  k.value = ToFileAxes(x, y, z);
  n.positions.push_back(k);
  return n;
}

}  // namespace threeds
