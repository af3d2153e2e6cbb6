#include "net/mesh/DijkstraRouter.h"

#include <algorithm>
#include <new>

namespace NET {

using KIV::uint64;

namespace {

bool Contains(const PoolVector<uint64>& list, uint64 node) {
  return std::find(list.begin(), list.end(), node) != list.end();
}

}  // namespace

DijkstraRouter::Entry* DijkstraRouter::Find(uint64 node) {
  auto at = std::lower_bound(m_entries.begin(), m_entries.end(), node,
                             [](const Entry& entry, uint64 id) { return entry.m_node < id; });
  return at != m_entries.end() && at->m_node == node ? &*at : nullptr;
}

bool DijkstraRouter::Search(const MeshGraph& graph, uint64 source, const PoolVector<uint64>& excluded,
                            uint64 destination) {
  m_entries.clear();
  try {
    m_entries.reserve(graph.size());
    for (const auto& [id, node] : graph) {
      if (!Contains(excluded, id)) m_entries.push_back(Entry{id, node, -1.0f, 0, false});
    }
  } catch (const std::bad_alloc&) {
    MeshLog().Error("routing: the NET pool is exhausted");
    m_entries.clear();
    return false;
  }
  if (Entry* start = Find(source)) start->m_distance = 0.0f;
  for (size_t round = 0; round < m_entries.size(); ++round) {
    Entry* picked = nullptr;
    for (Entry& entry : m_entries) {
      if (entry.m_visited) continue;
      if (picked == nullptr || (entry.m_distance >= 0.0f &&
                                (picked->m_distance < 0.0f || entry.m_distance < picked->m_distance))) {
        picked = &entry;
      }
    }
    if (picked == nullptr || picked->m_distance < 0.0f) break;  // the rest is unreachable
    picked->m_visited = true;
    if (destination != 0 && picked->m_node == destination) break;
    if (picked->m_graphNode == nullptr) continue;
    for (const auto& [neighbour, link] : picked->m_graphNode->m_links) {
      Entry* next = Find(neighbour);  // none for an excluded node
      if (next == nullptr) continue;
      const float candidate = m_helper->LinkWeightToNode(link, next->m_graphNode) + picked->m_distance;
      if (candidate >= 0.0f && (next->m_distance < 0.0f || candidate < next->m_distance)) {
        next->m_distance = candidate;
        next->m_previous = picked->m_node;
      }
    }
  }
  return true;
}

uint64 DijkstraRouter::FirstStep(uint64 source, uint64 destination) {
  uint64 step = 0;
  uint64 node = destination;
  // Bounded by the entries: a chain of previous nodes never holds more.
  for (size_t walked = 0; node != source && walked <= m_entries.size(); ++walked) {
    const Entry* entry = Find(node);
    if (entry == nullptr || entry->m_previous == 0) break;
    step = node;
    node = entry->m_previous;
  }
  return node == source ? step : 0;
}

RouteHop DijkstraRouter::RouteTo(const MeshGraph& graph, uint64 source, const PoolVector<uint64>& excluded,
                                 uint64 destination, float* cost) {
  if (Contains(excluded, destination)) return RouteHop();
  const bool searched = Search(graph, source, excluded, destination);
  const Entry* target = searched ? Find(destination) : nullptr;
  if (cost != nullptr) *cost = target != nullptr ? target->m_distance : -1.0f;
  const uint64 step = searched ? FirstStep(source, destination) : 0;
  return step != 0 ? RouteHop{step, destination} : RouteHop();
}

bool DijkstraRouter::RouteToAll(const MeshGraph& graph, uint64 source, const PoolVector<uint64>& excluded,
                                const PoolVector<uint64>& destinations, PoolVector<RouteHop>& routes) {
  routes.clear();
  if (!Search(graph, source, excluded, 0)) return false;
  try {
    for (uint64 destination : destinations) {
      if (Contains(excluded, destination)) continue;
      const uint64 step = FirstStep(source, destination);
      if (step != 0) routes.push_back(RouteHop{step, destination});
    }
  } catch (const std::bad_alloc&) {
    MeshLog().Error("routing: the NET pool is exhausted");
    routes.clear();
    return false;
  }
  return true;
}

}  // namespace NET
