// Hands random mesh datagrams to a member's mesh, then checks that its graph is still sound.
//
// The input is a run of datagrams, each a length byte and that many bytes (cut at the end of the
// input), from senders 2 to 5 in turn; the mesh is a member's (local node 1, host 2) that knows a
// small graph. Checks after every datagram: every link is entered in both of its nodes' maps as
// the same object, between two different nodes of the graph; the graph holds no more nodes than an
// edge list can name and writes an edge list that reads back; every route's next hop is a
// neighbour of the local node.
#include <cstdint>
#include <cstdlib>

#include "net/BitStream.h"
#include "net/mesh/Peer.h"

namespace {

void MeshFuzzCheck(bool ok) {
  if (!ok) std::abort();
}

// The resolver of a peer whose transport never starts: the mesh's sends and connects go nowhere.
struct Offline : NET::INATAddressResolver {
  KIV::uint32 NewToken(KIV::uint32& token) override { return token = 17; }
  KIV::int32 Resolve(NET::NegotiationRecord* record, KIV::uint32, bool, NET::UGNetAddress&) override {
    return static_cast<KIV::int32>(record->m_node % 3);
  }
  void NegotiationEnded(KIV::uint32) override {}
  bool GetOwnAddress(NET::UGNetAddress&) override { return false; }
};

void CheckGraph(NET::PeerMesh& mesh) {
  NET::DefaultRouterHelper& router = mesh.Router();
  const NET::MeshGraph& graph = router.GetGraph();
  MeshFuzzCheck(graph.size() <= NET::DefaultRouterHelper::kMaxNodes);
  for (const auto& [id, node] : graph) {
    MeshFuzzCheck(id != 0 && node->m_id == id);
    for (const auto& [neighbour, link] : node->m_links) {
      MeshFuzzCheck(neighbour != id);
      MeshFuzzCheck(router.FindLink(neighbour, id) == link);
      MeshFuzzCheck((link->m_first == id && link->m_second == neighbour) ||
                    (link->m_first == neighbour && link->m_second == id));
    }
  }
  NET::BitStream stream = NET::BitStream::BitStreamSized(8192);
  if (router.WriteEdgeList(stream)) {
    stream.SetPosition(0);
    NET::MsgEdgeList list;
    MeshFuzzCheck(list.Read(stream));
    MeshFuzzCheck(list.m_nodes.size() == graph.size());
  }
  for (const auto& entry : graph) {
    const NET::RouteInfo route = router.GetRoute(entry.first, router.GetLocalNode(), 0);
    if (route.nextHop != 0) MeshFuzzCheck(router.FindLink(router.GetLocalNode(), route.nextHop) != nullptr);
    router.GetRouteCost(entry.first);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return 0;
  Offline resolver;
  NET::PeerOwnerCallbacks owner;
  owner.approveNode = [](KIV::uint64 node) { return (node & 1) != 0; };
  NET::PeerConfig config;
  config.m_owner = &owner;
  config.m_meshChannel = 1;
  NET::Peer peer(0);
  peer.Init(config);
  peer.SetAddressResolver(&resolver);
  NET::PeerMesh& mesh = peer.GetMesh();
  NET::DefaultRouterHelper& router = mesh.Router();
  router.SetLocalNode(1);
  router.SetHostNode(2);
  for (KIV::uint64 id = 1; id <= 5; ++id) router.AddNode(id, "");
  router.AddLink(1, 2);
  router.AddLink(2, 3);
  router.AddLink(3, 4);
  router.AddLink(2, 5);
  std::size_t at = 0;
  for (KIV::uint64 turn = 0; at < size; ++turn) {
    const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
    const KIV::uint8* bytes = data + at + 1;
    at += 1 + length;
    if (length == 0) continue;
    const NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(bytes, static_cast<KIV::uint32>(length));
    mesh.HandleMessage(bytes[0], stream, 2 + turn % 4);
    mesh.Tick();
    CheckGraph(mesh);
  }
  peer.Shutdown();
  return 0;
}
