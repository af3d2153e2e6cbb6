#pragma once
// The two sides of routing over the mesh graph: the helper that weighs links, and the algorithm that
// finds paths with those weights.
#include "kiv/core/Types.h"
#include "net/mesh/MeshNode.h"

namespace NET {

// The weight of a path step: the link, and the node it leads into.
class AbstractRouterHelper {
 public:
  virtual ~AbstractRouterHelper() = default;
  virtual float LinkWeight(const MeshLink* link, const MeshNodeStatistics* statistics) const = 0;
  virtual float LinkWeightToNode(const MeshLink* link, const MeshNode* node) const = 0;
  virtual float WeightBetween(KIV::uint64 first, KIV::uint64 second) const = 0;
};

// A route found: the first step from the source toward the destination (both 0 when there is none).
struct RouteHop {
  KIV::uint64 m_nextHop = 0;
  KIV::uint64 m_destination = 0;
};

class RoutingAlgorithm {
 public:
  virtual ~RoutingAlgorithm() = default;
  // One hop for every destination (less the excluded nodes) that has a path; false when the search
  // could not get its storage.
  virtual bool RouteToAll(const MeshGraph& graph, KIV::uint64 source, const PoolVector<KIV::uint64>& excluded,
                          const PoolVector<KIV::uint64>& destinations, PoolVector<RouteHop>& routes) = 0;
  // The first step toward one destination; `cost`, when given, gets the path's cost (-1 when there is
  // no path; untouched when the destination is excluded).
  virtual RouteHop RouteTo(const MeshGraph& graph, KIV::uint64 source, const PoolVector<KIV::uint64>& excluded,
                           KIV::uint64 destination, float* cost) = 0;
};

}  // namespace NET
