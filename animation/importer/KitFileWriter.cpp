/*
 * Serialises actors, motions, morph data, motion sets, node maps and blend setups into a chunked
 * binary format held in one growing byte vector. The multi-byte number writers all come down to
 * single-byte pushes that follow the writer's endian flag, so the functions above them never deal
 * with byte order, except where raw bytes are copied. A caller writes one of the file headers
 * first and then calls the chunk functions in file order. Each chunk function opens its chunk,
 * writes fields in a fixed, version-dependent order and closes it, which is when the size becomes
 * known. Fields carry no tags, so the order, width and padding of the writes are the format
 * itself.
 */
#include "animation/importer/KitFileWriter.h"

#include <cstring>

#include "animation/wavelet/WaveletSkeletalMotion.h"

namespace AnimKit {

// Picks the byte order by hand, so the result does not depend on the machine's own order: 0x1234
// becomes 12 34 in a big-endian file and 34 12 in a little-endian one.
void KitFileWriter::U16(uint16_t v) {
  if (m_big) {
    U8(static_cast<uint8_t>(v >> 8));
    U8(static_cast<uint8_t>(v));
  } else {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
}

void KitFileWriter::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    // The shift selects which byte goes out at step i. For 0x11223344 the first shift is 24 in a
    // big-endian file, giving 0x11, and 0 in a little-endian one, giving 0x44.
    const int shift = m_big ? (3 - i) * 8 : i * 8;
    U8(static_cast<uint8_t>(v >> shift));
  }
}

void KitFileWriter::F32(float v) {
  uint32_t u;
  // Copies the bit pattern rather than converting the value, so that U32 can order the float's
  // bytes like those of an integer: 1.0f is 0x3F800000 and goes out as 00 00 80 3F in a
  // little-endian file.
  std::memcpy(&u, &v, 4);
  U32(u);
}

// Appends the bytes as they are. Nothing is swapped here, so multi-byte data passed in must
// already be in the file's byte order.
void KitFileWriter::Bytes(const void* data, uint32_t count) {
  const auto* p = static_cast<const uint8_t*>(data);
  m_data.insert(m_data.end(), p, p + count);
}

// No terminator and no padding follow the text, so the field after a string can start at any
// offset. An empty text is just a zero count.
void KitFileWriter::String(const std::string& text) {
  U32(static_cast<uint32_t>(text.size()));
  Bytes(text.data(), static_cast<uint32_t>(text.size()));
}

// Eight bytes in total. The endian type is a single byte ahead of any multi-byte field, so a
// reader can learn the order before it needs it.
void KitFileWriter::ActorHeader(uint8_t multiplyOrder) {
  Bytes("XAC ", 4);
  U8(1);
  U8(0);
  U8(m_big ? 1 : 0);
  U8(multiplyOrder);
}

void KitFileWriter::MotionHeader(bool wavelet) {
  Bytes(wavelet ? "XSMW" : "XSM ", 4);
  U8(1);
  U8(0);
  U8(m_big ? 1 : 0);
  U8(0);
}

void KitFileWriter::MorphMotionHeader() {
  Bytes("XPM ", 4);
  U8(1);
  U8(0);
  U8(m_big ? 1 : 0);
  U8(0);
}

void KitFileWriter::MotionSetHeader() {
  Bytes("MOS ", 4);
  U8(1);
  U8(0);
  U8(m_big ? 1 : 0);
}

void KitFileWriter::NodeMapHeader() {
  Bytes("NOMP", 4);
  U8(1);
  U8(0);
  U8(m_big ? 1 : 0);
}

// Unlike the other headers, this one puts the endian type straight after the four magic bytes and
// stores its version as a 32-bit number. The three zeros bring that number to offset 8.
void KitFileWriter::BlendSetupHeader(const std::string& name, uint32_t numNodes, uint32_t numTransitions,
                                     uint32_t numConnections, uint32_t numParameters, const std::string& description) {
  Bytes("XBSF", 4);
  U8(m_big ? 1 : 0);
  Zeros(3);
  U32(1);
  U32(numNodes);
  U32(numTransitions);
  U32(numConnections);
  U32(numParameters);
  String(name);
  String("");
  String(description);
  String("");
  String("");
  String("");
}

// The colour is written when withColor is set, whatever r.version says, so the caller has to keep
// the two in step. Without it the record is eight 32-bit fields plus the flag byte and three
// zeros, 36 bytes.
void KitFileWriter::BlendObject(const BlendObjectRecord& r) {
  U32(r.typeId);
  I32(r.parent);
  U32(r.version);
  U32(r.customDataSize);
  U32(r.numChildren);
  U32(r.numAttributes);
  I32(0);
  I32(0);
  if (r.withColor) {
    U32(r.color);
  }
  U8(r.flags);
  Zeros(3);
}

// m_chunkStart is the offset of the size field, four bytes past the chunk's start, because the id
// is already out when it is taken. There is only one such offset, so chunks cannot be nested: each
// must be ended before the next begins.
void KitFileWriter::BeginChunk(uint32_t id, uint32_t version) {
  U32(id);
  m_chunkStart = m_data.size();
  U32(0);
  U32(version);
  m_inChunk = true;
}

// Fills in the size once the payload is written. It cuts the data back to the size field, writes
// the real value through U32 so that it gets the file's byte order, then puts back what followed
// the placeholder. With no chunk open it does nothing.
void KitFileWriter::EndChunk() {
  if (!m_inChunk) {
    return;
  }
  // The 8 bytes taken off are the size and version fields, so the stored size covers the payload
  // alone. With 20 bytes written since m_chunkStart, the size is 12.
  const uint32_t size = static_cast<uint32_t>(m_data.size() - m_chunkStart - 8);
  std::vector<uint8_t> tail(m_data.begin() + static_cast<long>(m_chunkStart), m_data.end());
  m_data.resize(m_chunkStart);
  U32(size);
  // Skips the four placeholder bytes at the front of the tail, which the size just written
  // replaces.
  m_data.insert(m_data.end(), tail.begin() + 4, tail.end());
  m_inChunk = false;
}

// The unit box: identity rotation, no extents, centre at the origin.
static void WriteBox(KitFileWriter& w) {
  const float box[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  w.Floats(box, 16);
}

// Later versions insert their fields ahead of the name, so its offset depends on the version: 76
// bytes into the payload in version 1, 80 in version 2 with the bounds flag and its padding, and
// 144 in version 3 with the 64-byte box. The node's skeletalLODMask, numChildren and importance
// are not stored by this chunk; WriteNodesChunk does store them.
void WriteNodeChunk(KitFileWriter& w, uint32_t version, const KitNode& n) {
  w.BeginChunk(0, version);
  const float identity[4] = {0, 0, 0, 1};
  w.Floats(n.rotation, 4);
  w.Floats(identity, 4);
  w.Floats(n.position, 3);
  w.Floats(n.scale, 3);
  w.Zeros(12);
  w.U32(n.secondMask);
  w.I32(n.parent);
  if (version >= 2) {
    w.U8(n.includeInBounds ? 1 : 0);
    w.Zeros(3);
  }
  if (version >= 3) {
    WriteBox(w);
  }
  w.String(n.name);
  w.EndChunk();
}

void WriteNodesChunk(KitFileWriter& w, const std::vector<KitNode>& nodes) {
  w.BeginChunk(11, 1);
  // The root count stands before the records, so the nodes are walked once just to count them. Any
  // negative parent makes a root.
  uint32_t roots = 0;
  for (const KitNode& n : nodes) {
    roots += n.parent < 0 ? 1 : 0;
  }
  w.U32(static_cast<uint32_t>(nodes.size()));
  w.U32(roots);
  const float identity[4] = {0, 0, 0, 1};
  for (const KitNode& n : nodes) {
    w.Floats(n.rotation, 4);
    w.Floats(identity, 4);
    w.Floats(n.position, 3);
    w.Floats(n.scale, 3);
    w.Zeros(12);
    w.U32(n.skeletalLODMask);
    w.U32(n.secondMask);
    w.I32(n.parent);
    // Taken from the node as given, not worked out from the parent indices, so the caller must
    // have filled it in to match the hierarchy.
    w.U32(n.numChildren);
    w.U8(n.includeInBounds ? 1 : 0);
    w.Zeros(3);
    WriteBox(w);
    w.F32(n.importance);
    w.String(n.name);
  }
  w.EndChunk();
}

// Shared by the material chunk, which embeds its layers, and the standalone layer chunk, so a
// change here alters both. The fixed part is 28 bytes, followed by the texture name.
static void WriteLayerRecord(KitFileWriter& w, const KitLayer& l) {
  w.F32(l.amount);
  w.F32(l.uOffset);
  w.F32(l.vOffset);
  w.F32(l.uTiling);
  w.F32(l.vTiling);
  w.F32(l.rotation);
  w.U16(l.material);
  w.U8(l.mapType);
  w.U8(l.blendMode);
  w.String(l.texture);
}

// Version 1 stores no layers and writes a zero count, version 2 appends the layer records after
// the name, and version 3 also puts the LOD in front.
void WriteStandardMaterialChunk(KitFileWriter& w, uint32_t version, const KitMaterial& m) {
  w.BeginChunk(3, version);
  if (version == 3) {
    w.U32(m.lod);
  }
  w.Floats(m.ambient, 4);
  w.Floats(m.diffuse, 4);
  w.Floats(m.specular, 4);
  w.Floats(m.emissive, 4);
  w.F32(m.shine);
  w.F32(m.shineStrength);
  w.F32(m.opacity);
  w.F32(m.ior);
  w.U8(m.doubleSided ? 1 : 0);
  w.U8(m.wireframe ? 1 : 0);
  w.U8(0);
  // The count is a single byte while the loop below writes the whole list, so a material may carry
  // at most 255 layers.
  w.U8(version >= 2 ? static_cast<uint8_t>(m.layers.size()) : 0);
  w.String(m.name);
  if (version >= 2) {
    for (const KitLayer& l : m.layers) {
      WriteLayerRecord(w, l);
    }
  }
  w.EndChunk();
}

// The version only reaches the chunk header; the body is the same for each. The layer's own
// material field ties it to its material, since no material record surrounds it here.
void WriteLayerChunk(KitFileWriter& w, uint32_t version, const KitLayer& layer) {
  w.BeginChunk(4, version);
  WriteLayerRecord(w, layer);
  w.EndChunk();
}

// The payload is 88 bytes: 18 floats, nine switch bytes with three zeros that round them up to 12,
// and the node index last.
void WriteLimitChunk(KitFileWriter& w, const KitLimit& l) {
  w.BeginChunk(6, 1);
  w.Floats(l.translationMin, 3);
  w.Floats(l.translationMax, 3);
  w.Floats(l.rotationMin, 3);
  w.Floats(l.rotationMax, 3);
  w.Floats(l.scaleMin, 3);
  w.Floats(l.scaleMax, 3);
  w.Bytes(l.switches, 9);
  w.Zeros(3);
  w.U32(l.node);
  w.EndChunk();
}

// Group and node counts are 16-bit, which limits both to 65535. The name sits between a group's
// node count and its node list.
void WriteNodeGroupsChunk(KitFileWriter& w, const std::vector<KitGroup>& groups) {
  w.BeginChunk(10, 1);
  w.U16(static_cast<uint16_t>(groups.size()));
  for (const KitGroup& g : groups) {
    w.U16(static_cast<uint16_t>(g.nodes.size()));
    w.U8(g.disabledOnDefault ? 1 : 0);
    w.U8(0);
    w.String(g.name);
    for (uint16_t n : g.nodes) {
      w.U16(n);
    }
  }
  w.EndChunk();
}

// The three totals are written as the caller gives them and are not compared with the material
// chunks in the file.
void WriteMaterialTotalsChunk(KitFileWriter& w, uint32_t version, uint32_t lod, uint32_t total, uint32_t standard,
                              uint32_t fx) {
  w.BeginChunk(13, version);
  if (version == 2) {
    w.U32(lod);
  }
  w.U32(total);
  w.U32(standard);
  w.U32(fx);
  w.EndChunk();
}

// One body serves more than one chunk id, which is why the caller passes it in. The count is
// 32-bit, the entries 16-bit.
void WriteIndexListChunk(KitFileWriter& w, uint32_t id, const std::vector<uint16_t>& indices) {
  w.BeginChunk(id, 1);
  w.U32(static_cast<uint32_t>(indices.size()));
  for (uint16_t i : indices) {
    w.U16(i);
  }
  w.EndChunk();
}

// Embeds a complete file image as a counted block. Its bytes are copied unchanged, so it keeps the
// byte order it was built with, whatever the order of w.
void WriteLodLevelChunk(KitFileWriter& w, uint32_t level, const std::vector<uint8_t>& file) {
  w.BeginChunk(8, 1);
  w.U32(level);
  w.U32(static_cast<uint32_t>(file.size()));
  w.Bytes(file.data(), static_cast<uint32_t>(file.size()));
  w.EndChunk();
}

// Twenty fixed bytes come before the texts. An index of -1 stands for no node, both in the
// constant trajectory field and in motionExtractionNode.
void WriteActorInfoChunk(KitFileWriter& w, uint32_t numLODs, int32_t motionExtractionNode, const std::string& sourceApp,
                         const std::string& originalFile, const std::string& compilationDate,
                         const std::string& actorName) {
  w.BeginChunk(7, 4);
  w.U32(numLODs);
  w.I32(-1);  // trajectory node
  w.I32(motionExtractionNode);
  w.U8(1);
  w.U8(0);
  w.Zeros(2);
  w.F32(0.0f);
  w.String(sourceApp);
  w.String(originalFile);
  w.String(compilationDate);
  w.String(actorName);
  w.EndChunk();
}

void WriteExportDateChunk(KitFileWriter& w, uint16_t year, uint8_t month, uint8_t day, uint8_t hours, uint8_t minutes,
                          uint8_t seconds) {
  w.BeginChunk(51, 1);
  w.U16(year);
  w.U8(month);
  w.U8(day);
  w.U8(hours);
  w.U8(minutes);
  w.U8(seconds);
  // Pads the seven bytes of date and time to eight.
  w.U8(0);
  w.EndChunk();
}

// Version 1 has no place for maxAcceptableError or extractionFlags and ignores both. Version 2
// adds a zero word and the error ahead of the frame rate, and version 3 adds the flags after it.
// The texts close the chunk in each case.
void WriteMotionInfoChunk(KitFileWriter& w, uint32_t version, uint32_t fps, float maxAcceptableError,
                          uint32_t extractionFlags, const std::string& sourceApp, const std::string& originalFile,
                          const std::string& compilationDate, const std::string& motionName) {
  w.BeginChunk(201, version);
  if (version == 1) {
    w.U32(fps);
    w.U8(1);
    w.U8(0);
    w.Zeros(2);
  } else {
    w.U32(0);
    w.F32(maxAcceptableError);
    w.U32(fps);
    if (version == 3) {
      w.U32(extractionFlags);
    }
    w.U8(1);
    w.U8(0);
    w.Zeros(2);
  }
  w.String(sourceApp);
  w.String(originalFile);
  w.String(compilationDate);
  w.String(motionName);
  w.EndChunk();
}

namespace {

// Returns the index of the text, adding it at the end when it is new. Entries never move, so
// indices handed out earlier stay valid while the table grows.
uint32_t IndexOf(std::vector<std::string>& table, const std::string& text) {
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i] == text) return static_cast<uint32_t>(i);
  }
  table.push_back(text);
  return static_cast<uint32_t>(table.size() - 1);
}

// The file wants the string tables before the events that refer to them, so a first pass builds
// the tables and remembers each event's indices, and a second writes them. Events (step, left) and
// (step, right) give types {step}, params {left, right} and the pairs (0, 0) and (0, 1).
void WriteEventTrack(KitFileWriter& w, uint32_t version, const KitEventTrack& t) {
  std::vector<std::string> types, params;
  std::vector<std::pair<uint32_t, uint32_t>> refs;
  for (const KitEvent& e : t.events) {
    // Version 3 marks an event without a type by an all-ones index and keeps the empty text out of
    // the table. The earlier versions store it as an ordinary table entry.
    const uint32_t type = e.type.empty() && version == 3 ? 0xFFFFFFFFu : IndexOf(types, e.type);
    refs.emplace_back(type, IndexOf(params, e.parameter));
  }
  w.U32(static_cast<uint32_t>(t.events.size()));
  w.U32(static_cast<uint32_t>(types.size()));
  w.U32(static_cast<uint32_t>(params.size()));
  if (version == 3) {
    w.U8(t.enabled ? 1 : 0);
    w.Zeros(3);
    w.String(t.name);
  }
  for (const auto& s : types) w.String(s);
  for (const auto& s : params) w.String(s);
  for (size_t i = 0; i < t.events.size(); ++i) {
    w.F32(t.events[i].start);
    if (version >= 2) w.F32(t.events[i].end);
    w.U32(refs[i].first);
    if (version == 3) {
      // Version 3 narrows the parameter index to 16 bits and pads it, so the field still takes
      // four bytes but its index must fit in 65535.
      w.U16(static_cast<uint16_t>(refs[i].second));
      w.Zeros(2);
    } else {
      w.U32(refs[i].second);
    }
  }
}

// Stores each component as a signed 16-bit fraction of 32767, cutting off the remainder: 1.0 gives
// 32767, and 0.5 gives 16383. Components must lie within -1 to 1 to fit.
void Short4(KitFileWriter& w, const float* q) {
  for (int i = 0; i < 4; ++i) w.U16(static_cast<uint16_t>(static_cast<int16_t>(q[i] * 32767.0f)));
}

// The record, the name and the keys; form 0 chunk 200, 1 chunk 202 version 1, 2 version 2.
void WriteSubMotion(KitFileWriter& w, int form, const KitSubMotion& s) {
  static const float kIdentity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  static const float kOne[3] = {1.0f, 1.0f, 1.0f};
  // Form 2 packs its quaternions into 8 bytes instead of 16, here and in the keys below. The two
  // identities fill the scale-rotation slots, for which KitSubMotion has no values.
  if (form == 2) {
    Short4(w, s.poseRotation);
    Short4(w, s.bindPoseRotation);
    Short4(w, kIdentity);
    Short4(w, kIdentity);
  } else {
    w.Floats(s.poseRotation, 4);
    w.Floats(s.bindPoseRotation, 4);
    w.Floats(kIdentity, 4);
    w.Floats(kIdentity, 4);
  }
  w.Floats(s.posePosition, 3);
  w.Floats(kOne, 3);
  w.Floats(s.bindPosePosition, 3);
  w.Floats(kOne, 3);
  w.U32(static_cast<uint32_t>(s.positionKeys.size()));
  w.U32(static_cast<uint32_t>(s.rotationKeys.size()));
  w.U32(s.numScaleKeys);
  w.U32(s.numScaleRotationKeys);
  // Chunk 200 records have no error field, so maxError is lost in form 0.
  if (form != 0) w.F32(s.maxError);
  w.String(s.name);
  // The keys follow in the order of the four counts above: position, rotation, scale, scale
  // rotation. Each stores its value before its time, the reverse of the member order in the key
  // structs.
  for (const auto& k : s.positionKeys) {
    w.Floats(k.value, 3);
    w.F32(k.time);
  }
  for (const auto& k : s.rotationKeys) {
    if (form == 2) {
      Short4(w, k.value);
    } else {
      w.Floats(k.value, 4);
    }
    w.F32(k.time);
  }
  // These keys are made up on the spot, with unit scale and times 0, 1, 2 and so on, so that the
  // data matches the counts already written.
  for (uint32_t i = 0; i < s.numScaleKeys; ++i) {
    w.Floats(kOne, 3);
    w.F32(static_cast<float>(i));
  }
  for (uint32_t i = 0; i < s.numScaleRotationKeys; ++i) {
    if (form == 2) {
      Short4(w, kIdentity);
    } else {
      w.Floats(kIdentity, 4);
    }
    w.F32(static_cast<float>(i));
  }
}

}  // namespace

void WriteEventTableChunk(KitFileWriter& w, uint32_t version, const std::vector<KitEventTrack>& tracks) {
  w.BeginChunk(50, version);
  if (version == 3) {
    w.U32(static_cast<uint32_t>(tracks.size()));
    for (const auto& t : tracks) WriteEventTrack(w, 3, t);
  } else {
    // Versions 1 and 2 have no track count, so one track must be written even for an empty list.
    // The default track then gives three zero counts and nothing more.
    WriteEventTrack(w, version, tracks.empty() ? KitEventTrack() : tracks[0]);
  }
  w.EndChunk();
}

void WriteSubMotionChunk(KitFileWriter& w, const KitSubMotion& sub) {
  w.BeginChunk(200, 1);
  WriteSubMotion(w, 0, sub);
  w.EndChunk();
}

void WriteSubMotionsChunk(KitFileWriter& w, uint32_t version, const std::vector<KitSubMotion>& subs) {
  w.BeginChunk(202, version);
  w.U32(static_cast<uint32_t>(subs.size()));
  // Maps the chunk version to a record form: version 1 keeps full float quaternions, any other
  // gets the packed 16-bit ones.
  for (const auto& s : subs) WriteSubMotion(w, version == 1 ? 1 : 2, s);
  w.EndChunk();
}

// Writes the motion's tables and then its coded streams. For a big-endian file the motion is
// changed in place for the duration of the call, so nothing else may read it meanwhile.
bool WriteWaveletChunk(KitFileWriter& w, WaveletSkeletalMotion& m) {
  // The streams go out through Bytes, which does not swap, so they must be turned before the chunk
  // is opened. Failing here leaves the writer's data untouched.
  if (w.IsBigEndian() && !m.SwapChunkDataEndian()) {
    return false;
  }
  w.BeginChunk(203, 1);
  w.U32(m.GetNumChunks());
  w.U32(m.GetSamplesPerChunk());
  w.U32(m.GetDecompressedRotationBytes());
  w.U32(m.GetDecompressedPositionBytes());
  // The zero entries here, and the kNoTrack indices in the maps below, say that the motion has no
  // scale or scale-rotation tracks. They hold the places the layout reserves for them.
  w.U32(0);  // decompressed scale bytes
  w.U32(m.GetNumRotationTracks());
  w.U32(0);  // scale rotation tracks
  w.U32(0);  // scale tracks
  w.U32(m.GetNumPositionTracks());
  w.U32(m.GetChunkRecordBytes());
  w.U32(m.GetCompressedBytes());
  w.U32(m.GetSourceKeyBytes());
  w.U32(m.GetUncompressedBytes());
  w.U32(m.GetScaleRotationOffset());
  w.U32(m.GetNumSubMotions());
  w.F32(m.GetPositionQuantFactor());
  w.F32(m.GetRotationQuantFactor());
  w.F32(1.0f);  // scale quantisation
  w.F32(m.GetSampleSpacing());
  w.F32(m.GetChunkDuration());
  w.F32(m.GetMaxTime());
  w.U8(static_cast<uint8_t>(m.GetWaveletType()));
  w.U8(0);  // the project's Huffman coder
  w.Zeros(2);
  for (uint32_t i = 0; i < m.GetNumSubMotions(); ++i) {
    const auto& map = m.GetSubMotionMap()[i];
    w.U16(map.position);
    w.U16(map.rotation);
    w.U16(WaveletSkeletalMotion::kNoTrack);
    w.U16(WaveletSkeletalMotion::kNoTrack);
  }
  for (uint32_t i = 0; i < m.GetNumSubMotions(); ++i) {
    const SkeletalSubMotion* s = m.GetSubMotion(i);
    // The two default quaternions take the scale-rotation slots, matching the unit scales written
    // after each position. The order is that of the packed form in WriteSubMotion, but the key
    // counts are absent and the components are already 16-bit.
    for (const CompressedQuaternion& q : {s->poseRotation, s->bindPoseRotation, CompressedQuaternion(), CompressedQuaternion()}) {
      w.U16(static_cast<uint16_t>(q.x));
      w.U16(static_cast<uint16_t>(q.y));
      w.U16(static_cast<uint16_t>(q.z));
      w.U16(static_cast<uint16_t>(q.w));
    }
    const float one[3] = {1.0f, 1.0f, 1.0f};
    // Reads three floats from the address of x, so it relies on y and z following directly in
    // memory.
    w.Floats(&s->posePosition.x, 3);
    w.Floats(one, 3);
    w.Floats(&s->bindPosePosition.x, 3);
    w.Floats(one, 3);
    w.F32(s->maxError);
    w.String(s->GetName());
  }
  for (uint32_t c = 0; c < m.GetNumChunks(); ++c) {
    const WaveletChunk* k = m.GetChunk(c);
    w.F32(k->rotationScale);
    w.F32(k->positionScale);
    w.F32(1.0f);
    w.F32(k->startTime);
    // A stream that is absent gets size 0 and bit count 0 whatever its stored fields say, which
    // agrees with the tests that skip its bytes below.
    w.U32(k->rotationData ? k->rotationDataSize : 0);
    w.U32(k->positionData ? k->positionDataSize : 0);
    w.U32(0);
    // The bit counts run position first, then rotation, while the sizes above and the streams
    // below run rotation first. Swapping these two lines would give each stream the other's count.
    w.U32(k->positionData ? k->positionDataBits : 0);
    w.U32(k->rotationData ? k->rotationDataBits : 0);
    w.U32(0);
    if (k->rotationData) w.Bytes(k->rotationData, k->rotationDataSize);
    if (k->positionData) w.Bytes(k->positionData, k->positionDataSize);
  }
  w.EndChunk();
  // Turns the streams back to their former order. A false result from this second swap comes after
  // the chunk is complete, so the writer already holds it.
  return !w.IsBigEndian() || m.SwapChunkDataEndian();
}

// Each set carries its entry count ahead of its texts, and the parent's name goes before the set's
// own.
void WriteMotionSetChunk(KitFileWriter& w, const std::vector<KitMotionSet>& sets) {
  w.BeginChunk(500, 1);
  w.U32(static_cast<uint32_t>(sets.size()));
  for (const auto& s : sets) {
    w.U32(0);
    w.U32(static_cast<uint32_t>(s.entries.size()));
    w.String(s.parent);
    w.String(s.name);
    w.String("");
    for (const auto& e : s.entries) {
      w.String(e.first);
      w.String(e.second);
    }
  }
  w.EndChunk();
}

// The entry count comes before the source actor's name, then each entry follows as two strings.
void WriteNodeMapChunk(KitFileWriter& w, const std::string& sourceActor,
                       const std::vector<std::pair<std::string, std::string>>& entries) {
  w.BeginChunk(600, 1);
  w.U32(static_cast<uint32_t>(entries.size()));
  w.String(sourceActor);
  for (const auto& e : entries) {
    w.String(e.first);
    w.String(e.second);
  }
  w.EndChunk();
}

// --- Geometry ----------------------------------------------------------------------------------

namespace {

// Values per vertex and bytes of each for a layer type (0 values: nothing known of it).
void LayerShape(uint32_t type, uint32_t& values, bool& isFloat) {
  // Indexed by layer type, 0 to 6. Types 4 and 5 hold one 32-bit word per vertex, and the rest
  // hold floats.
  static const uint32_t kValues[7] = {3, 3, 4, 2, 1, 1, 4};
  values = type < 7 ? kValues[type] : 0;
  isFloat = type != 4 && type != 5;
}

// Writes numVertices attributes of exactly the same size, however many values the layer holds;
// missing ones become zeros. A type outside the table has no values, so it writes attribSize zero
// bytes per vertex, or none when attribSize is 0.
void WriteVertexLayer(KitFileWriter& w, uint32_t numVertices, const KitVertexLayer& l) {
  uint32_t values = 0;
  bool isFloat = true;
  LayerShape(l.type, values, isFloat);
  const uint32_t size = l.attribSize ? l.attribSize : values * 4;
  w.U32(l.type);
  w.U32(size);
  w.U8(l.keepOriginals ? 1 : 0);
  w.U8(0);
  w.Zeros(2);
  for (uint32_t v = 0; v < numVertices; ++v) {
    // A scratch writer with the same byte order builds one attribute, which is then resized to
    // fit. Three floats make 12 bytes: a size of 16 adds four zeros, and a size of 8 drops the
    // third float.
    KitFileWriter one(w.IsBigEndian());
    for (uint32_t k = 0; k < values; ++k) {
      const size_t i = static_cast<size_t>(v) * values + k;
      if (isFloat) {
        one.F32(i < l.floats.size() ? l.floats[i] : 0.0f);
      } else {
        one.U32(i < l.words.size() ? l.words[i] : 0);
      }
    }
    std::vector<uint8_t>& bytes = one.Data();
    bytes.resize(size, 0);
    w.Bytes(bytes.data(), size);
  }
}

void WriteInfluence(KitFileWriter& w, const KitInfluence& i) {
  w.F32(i.weight);
  w.U16(i.node);
  w.Zeros(2);
}

}  // namespace

void WriteMeshChunk(KitFileWriter& w, uint32_t version, const KitMesh& m) {
  // The index total stands in the header before the submeshes, so it has to be summed first.
  uint32_t indices = 0;
  for (const KitSubMesh& s : m.subMeshes) {
    indices += static_cast<uint32_t>(s.indices.size());
  }
  w.BeginChunk(1, version);
  w.U32(m.node);
  if (version == 2) {
    w.U32(m.lod);
  }
  w.U32(m.numOrgVertices);
  w.U32(m.numVertices);
  // All ones means not set. Any other value, 0 included, is written as given, even if it differs
  // from the sum.
  w.U32(m.numIndices == 0xFFFFFFFFu ? indices : m.numIndices);
  w.U32(static_cast<uint32_t>(m.subMeshes.size()));
  w.U32(static_cast<uint32_t>(m.layers.size()));
  w.U8(m.collision ? 1 : 0);
  w.Zeros(3);
  for (const KitVertexLayer& l : m.layers) {
    WriteVertexLayer(w, m.numVertices, l);
  }
  for (const KitSubMesh& s : m.subMeshes) {
    w.U32(static_cast<uint32_t>(s.indices.size()));
    w.U32(s.numVertices);
    w.U32(s.material);
    w.U32(static_cast<uint32_t>(s.bones.size()));
    // Indices go out unchanged, so they must already be relative to the submesh's first vertex.
    for (uint32_t i : s.indices) w.U32(i);
    for (uint32_t b : s.bones) w.U32(b);
  }
  w.EndChunk();
}

// Neither the number of lists nor the number of ranges is stored, so there must be exactly one per
// original vertex, in vertex order, for a reader to find its way.
void WriteSkinningChunk(KitFileWriter& w, uint32_t version, const KitSkinning& s) {
  std::vector<KitInfluence> table = s.table;
  std::vector<std::pair<uint32_t, uint32_t>> ranges = s.ranges;
  // Without a table, one is built by joining the vertex lists, and ranges passed in are discarded
  // because they would not describe it. Lists of 2 and 1 influences give the ranges (0, 2) and (2,
  // 1) over a table of three.
  if (table.empty()) {
    ranges.clear();
    for (const auto& list : s.vertices) {
      ranges.emplace_back(static_cast<uint32_t>(table.size()), static_cast<uint32_t>(list.size()));
      table.insert(table.end(), list.begin(), list.end());
    }
  }
  uint32_t localBones = s.localBones;
  // Counts the distinct nodes when no count is given: influences on nodes 3, 5 and 3 make 2. Only
  // versions 3 and 4 store the result.
  if (localBones == 0) {
    std::vector<uint16_t> seen;
    for (const KitInfluence& i : table) {
      bool found = false;
      for (uint16_t n : seen) found = found || n == i.node;
      if (!found) seen.push_back(i.node);
    }
    localBones = static_cast<uint32_t>(seen.size());
  }
  w.BeginChunk(2, version);
  w.U32(s.node);
  if (version == 4) w.U32(s.lod);
  if (version >= 3) w.U32(localBones);
  if (version >= 2) w.U32(static_cast<uint32_t>(table.size()));
  w.U8(s.collision ? 1 : 0);
  w.Zeros(3);
  if (version == 1) {
    for (const auto& list : s.vertices) {
      // Version 1 keeps each vertex's count in one byte, so a list may hold at most 255
      // influences.
      w.U8(static_cast<uint8_t>(list.size()));
      for (const KitInfluence& i : list) WriteInfluence(w, i);
    }
  } else {
    for (const KitInfluence& i : table) WriteInfluence(w, i);
    for (const auto& r : ranges) {
      w.U32(r.first);
      w.U32(r.second);
    }
  }
  w.EndChunk();
}

// All the counts come first, and the parameter lists must then follow in the same order. Version 1
// has neither counts nor data for bools and vectors, so those parameters are dropped there. The
// lists of numbers and bools put the value before the name; bitmaps put the name first.
void WriteFXMaterialChunk(KitFileWriter& w, uint32_t version, const KitFXMaterial& fx) {
  w.BeginChunk(5, version);
  if (version == 3) w.U32(fx.lod);
  w.U32(static_cast<uint32_t>(fx.ints.size()));
  w.U32(static_cast<uint32_t>(fx.floats.size()));
  w.U32(static_cast<uint32_t>(fx.colours.size()));
  if (version >= 2) {
    w.U32(static_cast<uint32_t>(fx.bools.size()));
    w.U32(static_cast<uint32_t>(fx.vectors.size()));
  }
  w.U32(static_cast<uint32_t>(fx.bitmaps.size()));
  w.String(fx.name);
  w.String(fx.effectFile);
  if (version >= 2) w.String(fx.technique);
  for (const auto& p : fx.ints) {
    w.I32(p.second);
    w.String(p.first);
  }
  for (const auto& p : fx.floats) {
    w.F32(p.second);
    w.String(p.first);
  }
  for (const auto& p : fx.colours) {
    w.Floats(p.second.data(), 4);
    w.String(p.first);
  }
  if (version >= 2) {
    for (const auto& p : fx.bools) {
      w.U8(p.second ? 1 : 0);
      w.String(p.first);
    }
    for (const auto& p : fx.vectors) {
      w.Floats(p.second.data(), 3);
      w.String(p.first);
    }
  }
  for (const auto& p : fx.bitmaps) {
    w.String(p.first);
    w.String(p.second);
  }
  w.EndChunk();
}

namespace {

void WriteMorphTargetBody(KitFileWriter& w, const KitMorphTarget& t) {
  w.F32(t.rangeMin);
  w.F32(t.rangeMax);
  w.U32(t.lod);
  w.U32(static_cast<uint32_t>(t.deforms.size()));
  w.U32(static_cast<uint32_t>(t.transforms.size()));
  w.U32(t.phonemeSets);
  w.String(t.name);
  for (const KitDeformData& d : t.deforms) {
    // The number of positions fixes the length of the three arrays after it, because only this one
    // count is stored. Each vertex takes 16 bytes in total, spread over four separate runs rather
    // than interleaved.
    const size_t n = d.positions.size();
    w.U32(d.node);
    w.F32(d.minValue);
    w.F32(d.maxValue);
    w.U32(static_cast<uint32_t>(n));
    for (const auto& p : d.positions) {
      for (uint16_t c : p) w.U16(c);
    }
    for (size_t i = 0; i < n; ++i) {
      // Normals, and tangents below, that are missing are filled with bytes of 128, and surplus
      // ones are left out, so the run always has n entries.
      const std::array<uint8_t, 3> b = i < d.normals.size() ? d.normals[i] : std::array<uint8_t, 3>{128, 128, 128};
      w.Bytes(b.data(), 3);
    }
    for (size_t i = 0; i < n; ++i) {
      const std::array<uint8_t, 3> b = i < d.tangents.size() ? d.tangents[i] : std::array<uint8_t, 3>{128, 128, 128};
      w.Bytes(b.data(), 3);
    }
    for (size_t i = 0; i < n; ++i) {
      // A missing vertex number falls back to the entry's own index, so an empty list means the
      // deform covers vertices 0 to n - 1 in order.
      w.U32(i < d.vertexNumbers.size() ? d.vertexNumbers[i] : static_cast<uint32_t>(i));
    }
  }
  for (const KitMorphTransform& tr : t.transforms) {
    w.U32(tr.node);
    w.Floats(tr.rotation, 4);
    w.Floats(tr.scaleRotation, 4);
    w.Floats(tr.position, 3);
    w.Floats(tr.scale, 3);
  }
}

// Shared by chunks 100 and 102. Each key takes 8 bytes: the time, the 16-bit weight as the caller
// quantised it, and two zeros.
void WriteMorphSubMotionBody(KitFileWriter& w, const KitMorphSubMotion& s) {
  w.F32(s.poseWeight);
  w.F32(s.minWeight);
  w.F32(s.maxWeight);
  w.U32(s.phonemeSets);
  w.U32(static_cast<uint32_t>(s.keys.size()));
  w.String(s.name);
  for (const auto& k : s.keys) {
    w.F32(k.time);
    w.U16(k.value);
    w.Zeros(2);
  }
}

}  // namespace

void WriteMorphTargetChunk(KitFileWriter& w, const KitMorphTarget& target) {
  w.BeginChunk(9, 1);
  WriteMorphTargetBody(w, target);
  w.EndChunk();
}

// Holds the same bodies as the single-target chunk, one after another. The chunk's lod is written
// apart from the lod in each target, and the two are not compared.
void WriteMorphTargetsChunk(KitFileWriter& w, uint32_t lod, const std::vector<KitMorphTarget>& targets) {
  w.BeginChunk(12, 1);
  w.U32(static_cast<uint32_t>(targets.size()));
  w.U32(lod);
  for (const KitMorphTarget& t : targets) WriteMorphTargetBody(w, t);
  w.EndChunk();
}

void WriteMorphSubMotionChunk(KitFileWriter& w, const KitMorphSubMotion& sub) {
  w.BeginChunk(100, 1);
  WriteMorphSubMotionBody(w, sub);
  w.EndChunk();
}

void WriteMorphSubMotionsChunk(KitFileWriter& w, const std::vector<KitMorphSubMotion>& subs) {
  w.BeginChunk(102, 1);
  w.U32(static_cast<uint32_t>(subs.size()));
  for (const KitMorphSubMotion& s : subs) WriteMorphSubMotionBody(w, s);
  w.EndChunk();
}

// The body has the same layout as version 1 of the skeletal motion's information chunk, under a
// different id.
void WriteMorphMotionInfoChunk(KitFileWriter& w, uint32_t fps, const std::string& sourceApp,
                               const std::string& originalFile, const std::string& compilationDate,
                               const std::string& motionName) {
  w.BeginChunk(101, 1);
  w.U32(fps);
  w.U8(1);
  w.U8(0);
  w.Zeros(2);
  w.String(sourceApp);
  w.String(originalFile);
  w.String(compilationDate);
  w.String(motionName);
  w.EndChunk();
}

}  // namespace AnimKit
