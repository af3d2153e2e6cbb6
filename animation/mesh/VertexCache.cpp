/*
 * Simulates a first-in, first-out cache of vertex indices and uses it to reorder or score triangle
 * lists. Slots fill in order, after which a ring position picks the one to overwrite. Reordering
 * and scoring share this state and clear it first, so neither can run in the middle of a
 * simulation.
 */
#include "animation/mesh/VertexCache.h"

namespace AnimKit {

VertexCache::VertexCache(uint32_t size) {
  // At least one slot, since AddVertex takes a remainder by the length.
  m_entries.Resize(size == 0 ? 1 : size);
  Reset();
}

void VertexCache::Reset() {
  for (int32_t& e : m_entries) {
    e = -1;
  }
  m_numFilled = 0;
  m_replacePos = 0;
}

bool VertexCache::Contains(int32_t index) const {
  for (uint32_t i = 0; i < m_numFilled; ++i) {
    if (m_entries[i] == index) {
      return true;
    }
  }
  return false;
}

// A hit doesn't renew an entry's age. With three slots, adding 1, 2, 3, 1, 4 still replaces 1.
void VertexCache::AddVertex(int32_t index) {
  if (Contains(index)) {
    return;
  }
  if (m_numFilled < m_entries.GetLength()) {
    m_entries[m_numFilled++] = index;
    return;
  }
  m_entries[m_replacePos] = index;
  m_replacePos = (m_replacePos + 1) % m_entries.GetLength();
}

void VertexCache::OptimizeTriangleOrder(uint32_t* indices, uint32_t count) {
  const uint32_t numTris = count / 3;
  if (numTris < 2) {
    return;
  }
  Reset();
  MCore::Array<uint32_t> remaining(8);
  remaining.Reserve(numTris);
  for (uint32_t t = 0; t < numTris; ++t) {
    remaining.Add(t);
  }
  MCore::Array<uint32_t> out(8);
  out.Reserve(numTris * 3);
  MCore::Array<uint32_t> source(8);
  source.Resize(numTris * 3);
  for (uint32_t i = 0; i < numTris * 3; ++i) {
    source[i] = indices[i];
  }
  while (!remaining.IsEmpty()) {
    uint32_t best = 0;
    // Starting at -1 lets a triangle with no cached vertex win, so each pass picks one.
    int32_t bestScore = -1;
    for (uint32_t r = 0; r < remaining.GetLength(); ++r) {
      const uint32_t* tri = &source[remaining[r] * 3];
      int32_t score = 0;
      for (int k = 0; k < 3; ++k) {
        score += Contains(static_cast<int32_t>(tri[k])) ? 1 : 0;
      }
      if (score == 3) {
        best = r;
        break;
      }
      if (score > bestScore) {
        bestScore = score;
        best = r;
      }
    }
    const uint32_t* tri = &source[remaining[best] * 3];
    for (int k = 0; k < 3; ++k) {
      AddVertex(static_cast<int32_t>(tri[k]));
      out.Add(tri[k]);
    }
    remaining.Remove(best);
  }
  for (uint32_t i = 0; i < out.GetLength(); ++i) {
    indices[i] = out[i];
  }
}

uint32_t VertexCache::CalcNumCacheHits(const uint32_t* indices, uint32_t count) {
  Reset();
  uint32_t hits = 0;
  for (uint32_t t = 0; t + 2 < count; t += 3) {
    // All three corners are looked up before any is added, so a triangle can't hit its own
    // vertices. Triangles 0 1 2 and 2 1 3 score 2 with three slots.
    for (int k = 0; k < 3; ++k) {
      hits += Contains(static_cast<int32_t>(indices[t + k])) ? 1 : 0;
    }
    for (int k = 0; k < 3; ++k) {
      AddVertex(static_cast<int32_t>(indices[t + k]));
    }
  }
  return hits;
}

}  // namespace AnimKit
