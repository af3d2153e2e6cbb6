#pragma once
// Shortest paths over the mesh graph, with the weights of the helper that owns the router.
//
// Ties are settled by node identifier: among entries of equal distance the lowest identifier is
// picked first, and a later candidate of equal cost never replaces a distance, so every peer that
// holds the same graph picks the same path.
#include "net/mesh/RoutingAlgorithm.h"

namespace NET {

class DijkstraRouter : public RoutingAlgorithm {
 public:
  explicit DijkstraRouter(const AbstractRouterHelper* helper) : m_helper(helper) {}

  bool RouteToAll(const MeshGraph& graph, KIV::uint64 source, const PoolVector<KIV::uint64>& excluded,
                  const PoolVector<KIV::uint64>& destinations, PoolVector<RouteHop>& routes) override;
  RouteHop RouteTo(const MeshGraph& graph, KIV::uint64 source, const PoolVector<KIV::uint64>& excluded,
                   KIV::uint64 destination, float* cost) override;

 private:
  struct Entry {
    KIV::uint64 m_node = 0;
    const MeshNode* m_graphNode = nullptr;
    float m_distance = -1.0f;  // -1: unknown
    KIV::uint64 m_previous = 0;
    bool m_visited = false;
  };
  // Fills m_entries (ascending identifier) and runs the search from the source, up to the
  // destination (0: every reachable node). False when the storage could not be had.
  bool Search(const MeshGraph& graph, KIV::uint64 source, const PoolVector<KIV::uint64>& excluded,
              KIV::uint64 destination);
  Entry* Find(KIV::uint64 node);
  // The first step of the searched path from the source to the destination; 0 without one.
  KIV::uint64 FirstStep(KIV::uint64 source, KIV::uint64 destination);

  const AbstractRouterHelper* m_helper;
  PoolVector<Entry> m_entries;  // kept between searches for its storage
};

}  // namespace NET
