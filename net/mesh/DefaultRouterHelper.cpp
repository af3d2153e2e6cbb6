/*
 * Keeps the mesh graph and answers route queries from tables derived from it. Nodes and links are
 * pool objects held by raw pointer: the graph map owns the nodes, and each link is one object
 * entered in the link maps of both its ends. Graph edits and mesh messages only mark the tables
 * invalid; the next GetRoute or GetRouteCost runs the router over the whole graph and fills them
 * again. The router's weights come from link latency plus a penalty for busy target nodes. Pool
 * exhaustion is caught in each operation and reported through its result or an empty answer.
 */
#include "net/mesh/DefaultRouterHelper.h"

#include <iterator>
#include <limits>
#include <new>

#include "net/BitStream.h"
#include "net/transport/PoolAllocator.h"

namespace NET {

using KIV::int32;
using KIV::int64;
using KIV::uint32;
using KIV::uint64;

namespace {

// A cost truncated toward zero; a sum of huge metrics saturates instead of overflowing.
int64 TruncatedCost(float cost) {
  // The negated test also catches NaN, which becomes 0. The float constant rounds up to 2^31, so
  // whatever passes this test fits the cast at the upper end.
  if (!(cost < 2147483647.0f)) return cost != cost ? 0 : std::numeric_limits<int32>::max();
  if (!(cost > -2147483648.0f)) return std::numeric_limits<int32>::min();
  return static_cast<int32>(cost);
}

}  // namespace

// m_nodes is declared after both members, so it is not constructed yet here: only its address is
// taken.
DefaultRouterHelper::DefaultRouterHelper() : m_graph(&m_nodes), m_router(this) {}

// The maps hold raw pointers and would not free the nodes and links themselves.
DefaultRouterHelper::~DefaultRouterHelper() { ClearGraph(); }

float DefaultRouterHelper::LinkWeight(const MeshLink* link, const MeshNodeStatistics* statistics) const {
  // A missing link or node yields a large finite weight, not an error.
  if (link == nullptr || statistics == nullptr) return kNoLinkWeight;
  float weight = link->m_latency;
  const uint32 sent = statistics->m_bytesSent;
  if (sent >= kBusyBytes) {
    weight += kBusyPenalty;
  } else if (sent > kCalmBytes) {
    // The penalty grows linearly between the two limits: 14847 bytes sent is halfway, so a latency
    // of 30 weighs about 230.
    weight += kBusyPenalty * static_cast<float>(sent - kCalmBytes) / static_cast<float>(kBusyBytes - kCalmBytes);
  }
  return weight;
}

float DefaultRouterHelper::LinkWeightToNode(const MeshLink* link, const MeshNode* node) const {
  if (link == nullptr || node == nullptr) return kNoLinkWeight;
  return LinkWeight(link, &node->m_statistics);
}

// The link is the same object from either side, but the penalty comes from the second node's
// traffic, so the weight can differ by direction.
float DefaultRouterHelper::WeightBetween(uint64 first, uint64 second) const {
  return LinkWeightToNode(FindLink(first, second), FindNode(second));
}

MeshNode* DefaultRouterHelper::FindNode(uint64 id) const {
  auto at = m_graph->find(id);
  return at != m_graph->end() ? at->second : nullptr;
}

MeshLink* DefaultRouterHelper::FindLink(uint64 first, uint64 second) const {
  const MeshNode* node = FindNode(first);
  if (node == nullptr) return nullptr;
  auto at = node->m_links.find(second);
  return at != node->m_links.end() ? at->second : nullptr;
}

EGraphResult DefaultRouterHelper::AddNode(uint64 id, const char* name) {
  // Tested before the size limit, so adding a known node to a full graph reports it as present,
  // which ApplyEdgeList counts as success.
  if (FindNode(id) != nullptr) return kGraphNodePresent;
  if (id == 0) {
    MeshLog().Warning("graph: node 0 is no node");
    return kGraphRefused;
  }
  if (m_graph->size() >= kMaxNodes) {
    MeshLog().Warning("graph: node %llu refused, the graph holds %u nodes already", LogId(id), kMaxNodes);
    return kGraphRefused;
  }
  MeshNode* node = PoolNew<MeshNode>(id, name);
  if (node == nullptr) {
    MeshLog().Error("graph: the NET pool is exhausted, node %llu is not added", LogId(id));
    return kGraphNoMemory;
  }
  try {
    m_graph->emplace(id, node);
  } catch (const std::bad_alloc&) {
    MeshLog().Error("graph: the NET pool is exhausted, node %llu is not added", LogId(id));
    // The map did not take the node, so it still belongs to this method.
    PoolDelete(node);
    return kGraphNoMemory;
  }
  InvalidateRoutes();
  return kGraphOk;
}

EGraphResult DefaultRouterHelper::AddLink(uint64 first, uint64 second) {
  MeshNode* a = FindNode(first);
  MeshNode* b = FindNode(second);
  if (a == nullptr || b == nullptr) return kGraphNodeMissing;
  if (a == b) {
    MeshLog().Warning("graph: node %llu cannot be linked to itself", LogId(first));
    return kGraphRefused;
  }
  if (a->m_links.count(second) != 0) return kGraphLinked;
  // One object serves both directions: a metric changed through either end is seen from the other,
  // and it must be deleted once only.
  MeshLink* link = PoolNew<MeshLink>();
  if (link == nullptr) {
    MeshLog().Error("graph: the NET pool is exhausted, link %llu - %llu is not added", LogId(first), LogId(second));
    return kGraphNoMemory;
  }
  link->m_first = first;
  link->m_second = second;
  try {
    a->m_links.emplace(second, link);
    try {
      b->m_links.emplace(first, link);
    } catch (const std::bad_alloc&) {
      // Undoes the first half before the outer handler deletes the link; otherwise the first node
      // would keep a dangling pointer.
      a->m_links.erase(second);
      throw;
    }
  } catch (const std::bad_alloc&) {
    MeshLog().Error("graph: the NET pool is exhausted, link %llu - %llu is not added", LogId(first), LogId(second));
    PoolDelete(link);
    return kGraphNoMemory;
  }
  InvalidateRoutes();
  return kGraphOk;
}

EGraphResult DefaultRouterHelper::RemoveLink(uint64 first, uint64 second) {
  MeshLink* link = FindLink(first, second);
  if (link == nullptr) return kGraphNoLink;
  MeshNode* a = FindNode(first);
  MeshNode* b = FindNode(second);
  // Nothing has been changed at this point; RemoveNodeAndLinks relies on that when it cleans up a
  // one-sided link itself.
  if (a == nullptr || b == nullptr) return kGraphNodeMissing;
  a->m_links.erase(second);
  b->m_links.erase(first);
  PoolDelete(link);
  InvalidateRoutes();
  // Only the second node is examined, so the order of the arguments matters to a caller that acts
  // on kGraphLastLinkGone.
  return b->m_links.empty() ? kGraphLastLinkGone : kGraphOk;
}

EGraphResult DefaultRouterHelper::RemoveNodeAndLinks(uint64 id) {
  auto at = m_graph->find(id);
  if (at == m_graph->end()) return kGraphNodeMissing;
  MeshNode* node = at->second;
  // Each removal erases from this map: take the first neighbour until none is left.
  while (!node->m_links.empty()) {
    // The key is passed by value, so it outlives the map entry that RemoveLink erases. RemoveLink
    // changes only link maps, which keeps the graph iterator valid for the erase below.
    if (RemoveLink(id, node->m_links.begin()->first) == kGraphNodeMissing) {
      // A neighbour that is not in the graph: the link is only in this map.
      PoolDelete(node->m_links.begin()->second);
      node->m_links.erase(node->m_links.begin());
    }
  }
  m_graph->erase(at);
  PoolDelete(node);
  InvalidateRoutes();
  return kGraphOk;
}

void DefaultRouterHelper::ClearGraph() {
  while (!m_graph->empty()) RemoveNodeAndLinks(m_graph->begin()->first);
}

// Unlike ClearGraph, this also forgets who the local and host nodes are; the local name stays.
void DefaultRouterHelper::ResetRoutes() {
  m_localNode = 0;
  m_hostNode = 0;
  m_routesValid = false;
  m_nextHops.clear();
  m_costs.clear();
  ClearGraph();
}

void DefaultRouterHelper::SetLocalName(const char* name) {
  // A temporary node puts the name through the constructor that graph nodes use, so both are
  // stored in the same form.
  MeshNode holder(0, name);
  std::memcpy(m_localName, holder.m_name, sizeof(m_localName));
}

bool DefaultRouterHelper::ListLocalNeighbours(PoolVector<uint64>& neighbours) const {
  neighbours.clear();
  const MeshNode* local = FindNode(m_localNode);
  // No local node in the graph means no neighbours, which is a valid answer; false is kept for an
  // exhausted pool.
  if (local == nullptr) return true;
  try {
    neighbours.reserve(local->m_links.size());
    for (const auto& entry : local->m_links) neighbours.push_back(entry.first);
  } catch (const std::bad_alloc&) {
    MeshLog().Error("graph: the NET pool is exhausted, no neighbour list");
    neighbours.clear();
    return false;
  }
  return true;
}

// The sample feeds both the local node's link weights and the next FillGraphRefresh. It leaves the
// route tables valid, so computed routes change only at the next recomputation.
void DefaultRouterHelper::SetLocalStatistics(const LinkStatsSample& sample) {
  MeshNode* local = FindNode(m_localNode);
  if (local == nullptr) return;
  local->m_statistics.m_node = m_localNode;
  local->m_statistics.m_bytesSent = sample.bytesSent;
  local->m_statistics.m_bytesReceived = sample.bytesReceived;
  local->m_statistics.m_datagramsSent = sample.datagramsSent;
  local->m_statistics.m_datagramsReceived = sample.datagramsReceived;
}

bool DefaultRouterHelper::ApplyEdgeList(const MsgEdgeList& list) {
  InvalidateRoutes();
  bool whole = true;
  // Nodes go in before the pairs, because AddLink refuses a link whose ends are not both in the
  // graph.
  for (uint64 node : list.m_nodes) {
    const EGraphResult result = AddNode(node, "");
    if (result != kGraphOk && result != kGraphNodePresent) whole = false;
  }
  for (KIV::uint16 pair : list.m_pairs) {
    // The low byte is the first index and the high byte the second: 0x0201 links entry 1 to entry
    // 2. A bad pair is skipped and the rest still applied.
    const size_t from = pair & 0xFF;
    const size_t to = pair >> 8;
    if (from >= list.m_nodes.size() || to >= list.m_nodes.size()) {
      MeshLog().Warning("graph: edge list pair %zu - %zu names a node past the %zu listed", from, to,
                        list.m_nodes.size());
      whole = false;
      continue;
    }
    const EGraphResult result = AddLink(list.m_nodes[from], list.m_nodes[to]);
    if (result != kGraphOk && result != kGraphLinked) whole = false;
  }
  return whole;
}

bool DefaultRouterHelper::BuildEdgeList(MsgEdgeList& list) const {
  list.Clear();
  // Indices are narrowed to one byte below, so the node count is checked before anything is
  // listed.
  if (m_graph->size() > MsgEdgeList::kMaxEntries) {
    MeshLog().Warning("graph: %zu nodes do not fit an edge list", m_graph->size());
    return false;
  }
  try {
    list.m_nodes.reserve(m_graph->size());
    for (const auto& entry : *m_graph) list.m_nodes.push_back(entry.first);
    // The nodes are listed in ascending order, so a link is met first from its end of lower index:
    // listing it there only lists each connection once.
    for (size_t index = 0; index < list.m_nodes.size(); ++index) {
      const MeshNode* node = FindNode(list.m_nodes[index]);
      for (const auto& [neighbour, link] : node->m_links) {
        auto at = m_graph->find(neighbour);
        if (at == m_graph->end()) continue;
        // The position in the graph equals the index in m_nodes, since the list was filled in map
        // order and the graph has not changed since.
        const size_t other = static_cast<size_t>(std::distance(m_graph->begin(), at));
        if (other <= index) continue;
        if (list.m_pairs.size() == MsgEdgeList::kMaxEntries) {
          MeshLog().Warning("graph: more than %u links do not fit an edge list", MsgEdgeList::kMaxEntries);
          // Cleared so that a caller cannot send a list that lacks some of the links.
          list.Clear();
          return false;
        }
        list.m_pairs.push_back(MsgEdgeList::Pair(static_cast<KIV::uint8>(index), static_cast<KIV::uint8>(other)));
      }
    }
  } catch (const std::bad_alloc&) {
    MeshLog().Error("graph: the NET pool is exhausted, no edge list");
    list.Clear();
    return false;
  }
  return true;
}

bool DefaultRouterHelper::WriteEdgeList(BitStream& stream) const {
  MsgEdgeList list;
  // The stream is left untouched when the list cannot be built.
  return BuildEdgeList(list) && list.Write(stream);
}

EGraphResult DefaultRouterHelper::AddNodeFromMessage(const MsgNewNode& message) {
  InvalidateRoutes();
  return AddNode(message.m_node, "");
}

bool DefaultRouterHelper::ApplyGraphRefresh(const MsgGraphRefresh& message) {
  InvalidateRoutes();
  // The local node's figures are the transport's own; a refresh claiming them is not ours.
  if (message.m_sender == m_localNode && m_localNode != 0) {
    MeshLog().Warning("graph: a refresh names the local node %llu as its sender", LogId(m_localNode));
    return false;
  }
  MeshNode* sender = FindNode(message.m_sender);
  // A refresh from a node not in the graph is ignored and still counts as applied.
  if (sender == nullptr) return true;
  sender->m_statistics = message.m_statistics;
  // The sender's id replaces whatever node id the copied statistics carried.
  sender->m_statistics.m_node = message.m_sender;
  for (const auto& [neighbour, metrics] : message.m_links) {
    // Links to the local node keep their present figures. The others are only updated, not
    // created; as both ends share the link, the latest refresh from either end wins.
    if (neighbour == m_localNode) continue;
    MeshLink* link = FindLink(message.m_sender, neighbour);
    if (link == nullptr) continue;
    link->m_latency = metrics.m_latency;
    link->m_loss = metrics.m_loss;
    link->m_traffic = metrics.m_traffic;
  }
  return true;
}

bool DefaultRouterHelper::FillGraphRefresh(MsgGraphRefresh& message) const {
  message.Clear();
  message.m_sender = m_localNode;
  message.m_statistics.m_node = m_localNode;
  const MeshNode* local = FindNode(m_localNode);
  if (local == nullptr) return true;
  message.m_statistics = local->m_statistics;
  // Set again because the copy above overwrote it.
  message.m_statistics.m_node = m_localNode;
  try {
    for (const auto& [neighbour, link] : local->m_links) {
      message.m_links.emplace(neighbour, MeshLinkMetrics{link->m_latency, link->m_loss, link->m_traffic});
    }
  } catch (const std::bad_alloc&) {
    MeshLog().Error("graph: the NET pool is exhausted, no graph refresh");
    message.m_links.clear();
    return false;
  }
  return true;
}

// Asks the router for a path from the local node to each other node. The tables are marked valid
// only at the end, so after a failure they are empty and the next query tries again.
bool DefaultRouterHelper::RecomputeRoutes() {
  m_routesValid = false;
  m_nextHops.clear();
  m_costs.clear();
  const PoolVector<uint64> none;
  try {
    for (const auto& entry : *m_graph) {
      if (entry.first == m_localNode) continue;
      float cost = -1.0f;
      const RouteHop hop = m_router.RouteTo(*m_graph, m_localNode, none, entry.first, &cost);
      // Unreachable nodes get no entry in either table, so queries find no hop and take
      // kUnknownCost.
      if (hop.m_nextHop == 0) continue;
      m_nextHops[entry.first] = hop.m_nextHop;
      m_costs[entry.first] = cost;
    }
  } catch (const std::bad_alloc&) {
    MeshLog().Error("routing: the NET pool is exhausted, no route table");
    m_nextHops.clear();
    m_costs.clear();
    return false;
  }
  m_routesValid = true;
  return true;
}

RouteInfo DefaultRouterHelper::GetRoute(uint64 destination, uint64 origin, uint64 sender) {
  if (!m_routesValid) RecomputeRoutes();
  RouteInfo route;
  auto hop = m_nextHops.find(destination);
  const uint64 nextHop = hop != m_nextHops.end() ? hop->second : 0;
  auto costAt = m_costs.find(destination);
  int64 cost = TruncatedCost(costAt != m_costs.end() ? costAt->second : kUnknownCost);
  // For a relayed datagram the cost covers both legs: 42.9 to the destination and 30.2 to the
  // origin give 42 + 30 = 72, or 542 when the origin has no recorded route.
  if (origin != m_localNode) {
    auto originAt = m_costs.find(origin);
    cost += TruncatedCost(originAt != m_costs.end() ? originAt->second : kUnknownCost);
  }
  if (nextHop == 0) {
    route.nextHop = 0;
    route.metric = kNoRouteMetric;
    return route;
  }
  // A hop that is neither the origin nor the sender cannot send the datagram straight back, so the
  // recorded route is used.
  if (nextHop != origin && nextHop != sender) {
    route.nextHop = nextHop;
    route.metric = cost;
    return route;
  }
  // The recorded route leads back where the datagram came from: find one that avoids them.
  PoolVector<uint64> excluded;
  try {
    // The local node is where the search starts, so it is not excluded when it is also the origin.
    if (origin != m_localNode) excluded.push_back(origin);
    if (sender != 0) excluded.push_back(sender);
  } catch (const std::bad_alloc&) {
    MeshLog().Error("routing: the NET pool is exhausted, no route around %llu", LogId(sender));
    route.nextHop = 0;
    route.metric = kNoRouteMetric;
    return route;
  }
  float fresh = kUnknownCost;
  // Searched afresh on each such query and not stored, because the exclusions hold for this
  // datagram only. The metric here covers the way to the destination alone, without the origin's
  // leg.
  const RouteHop around = m_router.RouteTo(*m_graph, m_localNode, excluded, destination, &fresh);
  route.nextHop = around.m_nextHop;
  route.metric = TruncatedCost(fresh);
  return route;
}

int32 DefaultRouterHelper::GetRouteCost(uint64 node) {
  if (!m_routesValid) RecomputeRoutes();
  // A node outside the graph, one without a route and the local node itself all answer 500, so the
  // result does not tell them apart.
  if (FindNode(node) == nullptr) return static_cast<int32>(kUnknownCost);
  auto at = m_costs.find(node);
  return static_cast<int32>(TruncatedCost(at != m_costs.end() ? at->second : kUnknownCost));
}

}  // namespace NET
