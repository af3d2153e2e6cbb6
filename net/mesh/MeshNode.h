#pragma once
// The mesh graph's nodes and links. The graph is undirected: one link object per connected pair,
// entered in both nodes' maps under the other node, owned by the graph.
#include <cstring>

#include "kiv/core/Types.h"
#include "net/mesh/P2PMessage.h"

namespace NET {

struct MeshLink {
  float m_latency = 500.0f;   // ms; the default until measured
  float m_loss = 0.5f;        // lost packets per second
  KIV::uint32 m_traffic = 0;  // bytes per second, both ways
  KIV::uint64 m_first = 0;    // the ends, in the order the link was added
  KIV::uint64 m_second = 0;
};

struct MeshNode {
  static constexpr KIV::uint32 kNameSize = 32;  // with its terminator

  explicit MeshNode(KIV::uint64 id = 0, const char* name = nullptr) : m_id(id) {
    m_statistics.m_node = id;
    SetName(name);
  }
  // Cut to 31 characters.
  void SetName(const char* name) {
    const size_t length = name != nullptr ? strnlen(name, kNameSize - 1) : 0;
    if (length != 0) std::memcpy(m_name, name, length);
    m_name[length] = '\0';
  }

  KIV::uint64 m_id = 0;
  char m_name[kNameSize] = {};
  MeshNodeStatistics m_statistics;
  PoolMap<KIV::uint64, MeshLink*> m_links;  // by neighbour
};

// The nodes by identifier (ascending, as unsigned).
using MeshGraph = PoolMap<KIV::uint64, MeshNode*>;

}  // namespace NET
