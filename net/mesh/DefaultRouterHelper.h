#pragma once
// Every peer's picture of the mesh: the graph of peers and of the direct connections between them,
// the local and host nodes, and the route tables the transport asks when it relays a datagram for a
// node it is not directly connected to. Routes are computed again on the first query after any change
// of the graph.
#include "kiv/core/Types.h"
#include "net/mesh/DijkstraRouter.h"
#include "net/mesh/MeshNode.h"
#include "net/mesh/P2PMessage.h"
#include "net/transport/LinkStats.h"
#include "net/transport/TransportTypes.h"

namespace NET {

class BitStream;

// The results of the graph operations.
enum EGraphResult : KIV::int32 {
  kGraphOk = 0,
  kGraphNoMemory = 1,       // the NET pool is exhausted
  kGraphLinked = 2,         // the nodes are linked already
  kGraphNoLink = 3,
  kGraphNodePresent = 4,
  kGraphNodeMissing = 5,
  kGraphLastLinkGone = 6,   // removed; the second node has no link left
  kGraphRefused = 7,        // node 0, a node linked to itself, or a graph already holding kMaxNodes
};

class DefaultRouterHelper : public AbstractRouterHelper {
 public:
  // An edge list indexes nodes with one byte: a larger graph could not be sent to a joining peer.
  static constexpr KIV::uint32 kMaxNodes = MsgEdgeList::kMaxEntries;
  // A link into a node sending more than this many bytes a second weighs more, up to kBusyPenalty
  // at kBusyBytes.
  static constexpr KIV::uint32 kCalmBytes = 8908;
  static constexpr KIV::uint32 kBusyBytes = 20787;
  static constexpr float kBusyPenalty = 400.0f;
  static constexpr float kNoLinkWeight = 5000.0f;
  // The cost a route query takes for a node without a recorded route.
  static constexpr float kUnknownCost = 500.0f;
  // The metric of a route query that finds no next hop.
  static constexpr KIV::int64 kNoRouteMetric = 666;

  DefaultRouterHelper();
  ~DefaultRouterHelper() override;
  DefaultRouterHelper(const DefaultRouterHelper&) = delete;
  DefaultRouterHelper& operator=(const DefaultRouterHelper&) = delete;

  float LinkWeight(const MeshLink* link, const MeshNodeStatistics* statistics) const override;
  float LinkWeightToNode(const MeshLink* link, const MeshNode* node) const override;
  float WeightBetween(KIV::uint64 first, KIV::uint64 second) const override;

  // The graph. Every change makes the routes invalid.
  EGraphResult AddNode(KIV::uint64 id, const char* name);
  EGraphResult AddLink(KIV::uint64 first, KIV::uint64 second);
  EGraphResult RemoveLink(KIV::uint64 first, KIV::uint64 second);
  EGraphResult RemoveNodeAndLinks(KIV::uint64 node);
  MeshLink* FindLink(KIV::uint64 first, KIV::uint64 second) const;
  MeshNode* FindNode(KIV::uint64 id) const;
  void ClearGraph();
  // Local and host nodes forgotten, routes and graph cleared.
  void ResetRoutes();
  // The local node's neighbours, ascending; false when the list could not be had.
  bool ListLocalNeighbours(PoolVector<KIV::uint64>& neighbours) const;
  // The local node's statistics from the transport's own one-second sample.
  void SetLocalStatistics(const LinkStatsSample& sample);

  // The mesh messages applied to the graph, or built from it. False (with a log line) where the
  // message could not be applied or built whole; what could be applied stays.
  bool ApplyEdgeList(const MsgEdgeList& list);
  bool BuildEdgeList(MsgEdgeList& list) const;
  bool WriteEdgeList(BitStream& stream) const;
  EGraphResult AddNodeFromMessage(const MsgNewNode& message);
  bool ApplyGraphRefresh(const MsgGraphRefresh& message);
  bool FillGraphRefresh(MsgGraphRefresh& message) const;

  // The transport's route query for a datagram from `origin`, received from `sender`, on its way to
  // `destination`: the next hop (0: none) and the route's cost.
  RouteInfo GetRoute(KIV::uint64 destination, KIV::uint64 origin, KIV::uint64 sender);
  KIV::int32 GetRouteCost(KIV::uint64 node);

  void SetLocalNode(KIV::uint64 id) { m_localNode = id; InvalidateRoutes(); }
  void SetHostNode(KIV::uint64 id) { m_hostNode = id; }
  void SetLocalName(const char* name);
  KIV::uint64 GetLocalNode() const { return m_localNode; }
  KIV::uint64 GetHostNode() const { return m_hostNode; }
  const char* GetLocalName() const { return m_localName; }
  const MeshGraph& GetGraph() const { return *m_graph; }
  void InvalidateRoutes() { m_routesValid = false; }
  bool RoutesValid() const { return m_routesValid; }

 private:
  bool RecomputeRoutes();

  MeshGraph* m_graph;
  DijkstraRouter m_router;
  MeshGraph m_nodes;
  KIV::uint64 m_localNode = 0;
  KIV::uint64 m_hostNode = 0;
  char m_localName[MeshNode::kNameSize] = {};
  PoolMap<KIV::uint64, KIV::uint64> m_nextHops;
  PoolMap<KIV::uint64, float> m_costs;
  bool m_routesValid = false;
};

}  // namespace NET
