#include "animation/importer/KitFileWriter.h"

#include <cstring>

namespace AnimKit {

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
    const int shift = m_big ? (3 - i) * 8 : i * 8;
    U8(static_cast<uint8_t>(v >> shift));
  }
}

void KitFileWriter::F32(float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  U32(u);
}

void KitFileWriter::Bytes(const void* data, uint32_t count) {
  const auto* p = static_cast<const uint8_t*>(data);
  m_data.insert(m_data.end(), p, p + count);
}

void KitFileWriter::String(const std::string& text) {
  U32(static_cast<uint32_t>(text.size()));
  Bytes(text.data(), static_cast<uint32_t>(text.size()));
}

void KitFileWriter::ActorHeader(uint8_t multiplyOrder) {
  Bytes("XAC ", 4);
  U8(1);
  U8(0);
  U8(m_big ? 1 : 0);
  U8(multiplyOrder);
}

void KitFileWriter::BeginChunk(uint32_t id, uint32_t version) {
  U32(id);
  m_chunkStart = m_data.size();
  U32(0);
  U32(version);
  m_inChunk = true;
}

void KitFileWriter::EndChunk() {
  if (!m_inChunk) {
    return;
  }
  const uint32_t size = static_cast<uint32_t>(m_data.size() - m_chunkStart - 8);
  std::vector<uint8_t> tail(m_data.begin() + static_cast<long>(m_chunkStart), m_data.end());
  m_data.resize(m_chunkStart);
  U32(size);
  m_data.insert(m_data.end(), tail.begin() + 4, tail.end());
  m_inChunk = false;
}

// The unit box: identity rotation, no extents, centre at the origin.
static void WriteBox(KitFileWriter& w) {
  const float box[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  w.Floats(box, 16);
}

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
    w.U32(n.numChildren);
    w.U8(n.includeInBounds ? 1 : 0);
    w.Zeros(3);
    WriteBox(w);
    w.F32(n.importance);
    w.String(n.name);
  }
  w.EndChunk();
}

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
  w.U8(version >= 2 ? static_cast<uint8_t>(m.layers.size()) : 0);
  w.String(m.name);
  if (version >= 2) {
    for (const KitLayer& l : m.layers) {
      WriteLayerRecord(w, l);
    }
  }
  w.EndChunk();
}

void WriteLayerChunk(KitFileWriter& w, uint32_t version, const KitLayer& layer) {
  w.BeginChunk(4, version);
  WriteLayerRecord(w, layer);
  w.EndChunk();
}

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

void WriteIndexListChunk(KitFileWriter& w, uint32_t id, const std::vector<uint16_t>& indices) {
  w.BeginChunk(id, 1);
  w.U32(static_cast<uint32_t>(indices.size()));
  for (uint16_t i : indices) {
    w.U16(i);
  }
  w.EndChunk();
}

void WriteLodLevelChunk(KitFileWriter& w, uint32_t level, const std::vector<uint8_t>& file) {
  w.BeginChunk(8, 1);
  w.U32(level);
  w.U32(static_cast<uint32_t>(file.size()));
  w.Bytes(file.data(), static_cast<uint32_t>(file.size()));
  w.EndChunk();
}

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
  w.U8(0);
  w.EndChunk();
}

}  // namespace AnimKit
