#pragma once
// A small FIFO model of the graphics device's post-transform vertex cache, used to reorder
// triangles so that neighbouring triangles reuse cached vertices.
#include <cstdint>

#include "animation/mcore/Array.h"

namespace AnimKit {

class VertexCache {
 public:
  explicit VertexCache(uint32_t size);

  void Reset();
  // Nothing when cached; else appended while there is room, otherwise replaces the oldest entry.
  void AddVertex(int32_t index);
  bool Contains(int32_t index) const;
  // Greedy reorder of count / 3 triangles in place: the first triangle fully cached, else the
  // first with the most cached vertices, else the first remaining one.
  void OptimizeTriangleOrder(uint32_t* indices, uint32_t count);
  // Cached vertices met while drawing the list through a cleared cache.
  uint32_t CalcNumCacheHits(const uint32_t* indices, uint32_t count);

  uint32_t GetSize() const { return m_entries.GetLength(); }
  uint32_t GetNumFilled() const { return m_numFilled; }

 private:
  MCore::Array<int32_t> m_entries{8};
  uint32_t m_numFilled = 0;
  uint32_t m_replacePos = 0;
};

}  // namespace AnimKit
