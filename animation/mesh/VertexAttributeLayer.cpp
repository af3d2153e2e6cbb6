/*
 * Stores mesh vertex data in two forms. Fixed-size attributes sit in one block, the current values
 * first and the optional originals straight after them, so an edit to the attribute list has to
 * treat both halves alike. Skinning influences sit in a flat element table, where a row per
 * original vertex gives a start and a count. Rows may have spare room behind them: adding uses it
 * up or shifts the later rows, removing leaves gaps, and Compact packs everything again.
 */
#include "animation/mesh/VertexAttributeLayer.h"

#include <cstring>

namespace AnimKit {
namespace {

constexpr uint16_t kLayerCategory = 204;

void OrderBounds(uint32_t& first, uint32_t& last) {
  if (first > last) {
    const uint32_t t = first;
    first = last;
    last = t;
  }
}

}  // namespace

// --- Per-vertex layers -------------------------------------------------------------------------

VertexAttributeLayerAbstractData::VertexAttributeLayerAbstractData(uint32_t numAttributes, uint32_t typeID,
                                                                   uint32_t attribSizeInBytes, bool keepOriginals)
    : VertexAttributeLayer(numAttributes, keepOriginals), m_attribSize(attribSizeInBytes), m_typeId(typeID) {
  // One allocation holds both halves. A layer of zero bytes keeps a null pointer, which the
  // copying methods test for.
  const size_t bytes = CalcTotalDataSizeInBytes(true);
  if (bytes > 0) {
    m_data = static_cast<uint8_t*>(MCore::Allocate(bytes, kLayerCategory, 16));
  }
}

VertexAttributeLayerAbstractData* VertexAttributeLayerAbstractData::Create(uint32_t numAttributes, uint32_t typeID,
                                                                           uint32_t attribSizeInBytes, bool keepOriginals) {
  return new VertexAttributeLayerAbstractData(numAttributes, typeID, attribSizeInBytes, keepOriginals);
}

VertexAttributeLayerAbstractData::~VertexAttributeLayerAbstractData() {
  MCore::Free(m_data);
  ReleaseSwapBuffer();
}

uint32_t VertexAttributeLayerAbstractData::CalcTotalDataSizeInBytes(bool includeOriginals) const {
  const uint32_t size = m_numAttributes * m_attribSize;
  return includeOriginals && m_keepOriginals ? size * 2 : size;
}

void* VertexAttributeLayerAbstractData::GetOriginalData() {
  return m_keepOriginals && m_data ? m_data + static_cast<size_t>(m_numAttributes) * m_attribSize : m_data;
}

void VertexAttributeLayerAbstractData::ResetToOriginalData() {
  if (m_keepOriginals && m_data) {
    std::memcpy(m_data, GetOriginalData(), static_cast<size_t>(m_numAttributes) * m_attribSize);
  }
}

// Exchanges the originals along with the current values, so that a later reset doesn't bring back
// the old order. The one-attribute scratch buffer is allocated on first use and kept for further
// swaps until ReleaseSwapBuffer or the destructor frees it.
void VertexAttributeLayerAbstractData::SwapAttributes(uint32_t a, uint32_t b) {
  if (!m_swapBuffer) {
    m_swapBuffer = static_cast<uint8_t*>(MCore::Allocate(m_attribSize ? m_attribSize : 1, kLayerCategory, 16));
  }
  const auto swap = [&](uint8_t* base) {
    uint8_t* pa = base + static_cast<size_t>(a) * m_attribSize;
    uint8_t* pb = base + static_cast<size_t>(b) * m_attribSize;
    std::memcpy(m_swapBuffer, pa, m_attribSize);
    std::memmove(pa, pb, m_attribSize);
    std::memcpy(pb, m_swapBuffer, m_attribSize);
  };
  swap(m_data);
  if (m_keepOriginals) {
    swap(static_cast<uint8_t*>(GetOriginalData()));
  }
}

// Both bounds must lie below the attribute count, because the tail size is unsigned and would
// wrap. Removing 1 to 2 out of 5 gives a count of 2, a tail of 2 and 3 remaining.
void VertexAttributeLayerAbstractData::RemoveAttributes(uint32_t first, uint32_t last) {
  OrderBounds(first, last);
  const uint32_t count = last - first + 1;
  const size_t size = m_attribSize;
  const size_t tail = static_cast<size_t>(m_numAttributes - last - 1) * size;
  // The current values must close their gap before the originals move down. In the example the
  // originals land at slots 3 to 5, over the old places of current values 3 and 4.
  std::memmove(m_data + first * size, m_data + (last + 1) * size, tail);
  const uint32_t remaining = m_numAttributes - count;
  if (m_keepOriginals) {
    uint8_t* originals = m_data + static_cast<size_t>(m_numAttributes) * size;
    std::memmove(originals + first * size, originals + (last + 1) * size, tail);
    // GetOriginalData finds the originals by the attribute count, so they have to start right
    // behind the remaining current values. The ranges can overlap, hence memmove.
    std::memmove(m_data + static_cast<size_t>(remaining) * size, originals, static_cast<size_t>(remaining) * size);
  }
  m_numAttributes = remaining;
  const size_t bytes = CalcTotalDataSizeInBytes(true);
  if (bytes == 0) {
    MCore::Free(m_data);
    m_data = nullptr;
  } else {
    m_data = static_cast<uint8_t*>(MCore::Reallocate(m_data, bytes, kLayerCategory, 16));
  }
}

VertexAttributeLayer* VertexAttributeLayerAbstractData::Clone() const {
  VertexAttributeLayerAbstractData* copy = Create(m_numAttributes, m_typeId, m_attribSize, m_keepOriginals);
  if (m_data) {
    std::memcpy(copy->m_data, m_data, CalcTotalDataSizeInBytes(true));
  }
  return copy;
}

void VertexAttributeLayerAbstractData::ReleaseSwapBuffer() {
  MCore::Free(m_swapBuffer);
  m_swapBuffer = nullptr;
}

// --- Skinning influences -----------------------------------------------------------------------

SkinningInfoVertexAttributeLayer::SkinningInfoVertexAttributeLayer(uint32_t numOrgVertices, bool allocData)
    : VertexAttributeLayer(numOrgVertices, false), m_elements(kLayerCategory), m_rows(kLayerCategory) {
  // Without allocation the row table stays empty although the attribute count is set; InitTables
  // or Clone fills it in later.
  if (!allocData) {
    return;
  }
  m_rows.Resize(numOrgVertices);
  m_elements.Resize(numOrgVertices * m_rowRoom);
  for (uint32_t i = 0; i < numOrgVertices; ++i) {
    m_rows[i].start = i * m_rowRoom;
  }
}

SkinningInfoVertexAttributeLayer* SkinningInfoVertexAttributeLayer::Create(uint32_t numOrgVertices, bool allocData) {
  return new SkinningInfoVertexAttributeLayer(numOrgVertices, allocData);
}

// The room runs up to the start of the next row, or to the end of the table for the last one. This
// holds only while the rows lie in table order, as the constructor and Compact leave them.
uint32_t SkinningInfoVertexAttributeLayer::RoomOf(uint32_t row) const {
  const uint32_t end = row + 1 < m_rows.GetLength() ? m_rows[row + 1].start : m_elements.GetLength();
  return end - m_rows[row].start;
}

bool SkinningInfoVertexAttributeLayer::AddInfluence(uint32_t orgVertex, uint16_t nodeNr, float weight, uint16_t boneNr) {
  if (orgVertex >= m_rows.GetLength() || m_rows[orgVertex].count >= kMaxInfluences) {
    return false;
  }
  Row& row = m_rows[orgVertex];
  const SkinInfluence influence{weight, boneNr, nodeNr};
  if (row.count < RoomOf(orgVertex)) {
    m_elements[row.start + row.count] = influence;
  } else {
    // The row is full, so the table grows in the middle and each later row starts one further on.
    // With two slots per row, a third influence on vertex 0 goes in at element 2 and row 1 moves
    // from start 2 to 3.
    m_elements.Insert(row.start + row.count, influence);
    for (uint32_t i = orgVertex + 1; i < m_rows.GetLength(); ++i) {
      ++m_rows[i].start;
    }
  }
  ++row.count;
  return true;
}

void SkinningInfoVertexAttributeLayer::RemoveInfluence(uint32_t orgVertex, uint32_t i) {
  Row& row = m_rows[orgVertex];
  m_elements[row.start + i] = m_elements[row.start + row.count - 1];
  --row.count;
}

void SkinningInfoVertexAttributeLayer::RemapNode(uint16_t oldNodeNr, uint16_t newNodeNr) {
  for (uint32_t v = 0; v < m_rows.GetLength(); ++v) {
    for (uint32_t i = 0; i < m_rows[v].count; ++i) {
      SkinInfluence& s = GetInfluence(v, i);
      if (s.nodeNr == oldNodeNr) {
        s.nodeNr = newNodeNr;
      }
    }
  }
}

void SkinningInfoVertexAttributeLayer::RemoveNodeInfluences(uint16_t nodeNr) {
  for (uint32_t v = 0; v < m_rows.GetLength(); ++v) {
    for (uint32_t i = 0; i < m_rows[v].count;) {
      if (GetInfluence(v, i).nodeNr == nodeNr) {
        // The former last influence now sits at i, so i stays put to have that one tested too.
        RemoveInfluence(v, i);
      } else {
        ++i;
      }
    }
  }
}

// Merges a row only if all its influences name one node; the first entry survives with its bone
// number and weight 1. A single influence keeps its weight.
void SkinningInfoVertexAttributeLayer::CollapseSameNodeInfluences(uint32_t orgVertex) {
  Row& row = m_rows[orgVertex];
  if (row.count < 2) {
    return;
  }
  const uint16_t node = GetInfluence(orgVertex, 0).nodeNr;
  for (uint32_t i = 1; i < row.count; ++i) {
    if (GetInfluence(orgVertex, i).nodeNr != node) {
      return;
    }
  }
  row.count = 1;
  GetInfluence(orgVertex, 0).weight = 1.0f;
}

void SkinningInfoVertexAttributeLayer::OptimizeInfluences(float minWeight, uint32_t maxInfluences) {
  for (uint32_t v = 0; v < m_rows.GetLength(); ++v) {
    for (uint32_t i = 0; i < m_rows[v].count && m_rows[v].count > 1;) {
      if (GetInfluence(v, i).weight < minWeight) {
        RemoveInfluence(v, i);
      } else {
        ++i;
      }
    }
    // Drops the lightest influence until the limit holds; a limit of 0 empties the row. With a
    // limit of 2, weights 0.6, 0.3 and 0.1 lose the 0.1, and the sum of 0.9 then scales the rest
    // to about 0.667 and 0.333. Sums above 1 are not scaled down.
    while (m_rows[v].count > maxInfluences && m_rows[v].count > 0) {
      uint32_t smallest = 0;
      float lowest = 999999.9f;
      for (uint32_t i = 0; i < m_rows[v].count; ++i) {
        if (GetInfluence(v, i).weight < lowest) {
          lowest = GetInfluence(v, i).weight;
          smallest = i;
        }
      }
      RemoveInfluence(v, smallest);
    }
    float sum = 0.0f;
    for (uint32_t i = 0; i < m_rows[v].count; ++i) {
      sum += GetInfluence(v, i).weight;
    }
    // Weights summing to 0 stay as they are rather than being divided by zero.
    if (sum < 1.0f && sum != 0.0f) {
      for (uint32_t i = 0; i < m_rows[v].count; ++i) {
        GetInfluence(v, i).weight /= sum;
      }
    }
  }
  Compact();
}

void SkinningInfoVertexAttributeLayer::CollectNodes(MCore::Array<uint16_t>& nodes, bool clearFirst) const {
  if (clearFirst) {
    nodes.Clear(false);
  }
  for (uint32_t v = 0; v < m_rows.GetLength(); ++v) {
    for (uint32_t i = 0; i < m_rows[v].count; ++i) {
      const uint16_t node = GetInfluence(v, i).nodeNr;
      if (!nodes.Contains(node)) {
        nodes.Add(node);
      }
    }
  }
}

void SkinningInfoVertexAttributeLayer::InitTables(uint32_t numInfluences) {
  m_elements.Resize(numInfluences);
  m_rows.Resize(m_numAttributes);
  // Rows that were there before the resize are cleared as well, so no old range points into the
  // new table.
  for (Row& r : m_rows) {
    r = Row{};
  }
}

// Copies the influences row by row, which also gives rows that shared entries their own copies:
// two rows of start 0 and count 2 become starts 0 and 2 over four elements. Afterwards no row has
// spare room, so the next AddInfluence has to insert.
void SkinningInfoVertexAttributeLayer::Compact() {
  MCore::Array<SkinInfluence> packed(kLayerCategory);
  uint32_t total = 0;
  for (const Row& r : m_rows) {
    total += r.count;
  }
  packed.Reserve(total);
  for (Row& r : m_rows) {
    const uint32_t start = packed.GetLength();
    for (uint32_t i = 0; i < r.count; ++i) {
      packed.Add(m_elements[r.start + i]);
    }
    // Set only after the copy loop, which still reads from the old start.
    r.start = start;
  }
  m_elements = packed;
  m_elements.Shrink();
  m_rows.Shrink();
}

void SkinningInfoVertexAttributeLayer::SwapAttributes(uint32_t a, uint32_t b) {
  MCore::Array<SkinInfluence> saved(kLayerCategory);
  for (uint32_t i = 0; i < m_rows[a].count; ++i) {
    saved.Add(GetInfluence(a, i));
  }
  m_rows[a].count = 0;
  for (uint32_t i = 0; i < m_rows[b].count; ++i) {
    // Taken by value and looked up anew on each pass, because AddInfluence may insert into the
    // table and shift row b.
    const SkinInfluence s = GetInfluence(b, i);
    AddInfluence(a, s.nodeNr, s.weight, s.boneNr);
  }
  m_rows[b].count = 0;
  for (const SkinInfluence& s : saved) {
    AddInfluence(b, s.nodeNr, s.weight, s.boneNr);
  }
}

void SkinningInfoVertexAttributeLayer::RemoveAttributes(uint32_t first, uint32_t last) {
  OrderBounds(first, last);
  // Runs from the back so that the indices still to be removed don't shift. The elements of the
  // removed rows stay in the table until Compact leaves them out.
  for (uint32_t i = last + 1; i-- > first;) {
    m_rows.Remove(i);
  }
  m_numAttributes -= last - first + 1;
  Compact();
}

VertexAttributeLayer* SkinningInfoVertexAttributeLayer::Clone() const {
  SkinningInfoVertexAttributeLayer* copy = Create(m_numAttributes, false);
  copy->m_elements = m_elements;
  copy->m_rows = m_rows;
  copy->m_rowRoom = m_rowRoom;
  return copy;
}

}  // namespace AnimKit
