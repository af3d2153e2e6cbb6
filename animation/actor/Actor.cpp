/*
 * Builds, edits, copies and tears down a skeletal actor: a node array whose indices are shared by
 * the bind transforms, mirror table, retarget table and data slot counts. Code that adds nodes
 * must therefore extend those parallel arrays, and index-based tables have to be rebuilt when the
 * node list changes. Parents are expected at lower indices than their children, which lets the
 * matrix passes run once from front to back. Materials and morph setups are held per detail level
 * beside the level slots inside each node, so level edits touch both sides. After loading,
 * PostCreateInit settles the trajectory node, scratch poses, skinning, deformers and bounding
 * boxes, in that order.
 */
#include "animation/actor/Actor.h"

#include <cmath>
#include <cstring>

#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/actor/AffineDecomposition.h"
#include "animation/actor/MorphSetup.h"
#include "animation/actor/NodeGroup.h"
#include "animation/actor/NodeMap.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Core.h"
#include "animation/mcore/Log.h"
#include "animation/mesh/Material.h"
#include "animation/mesh/Mesh.h"
#include "animation/mesh/MeshDeformerStack.h"
#include "animation/mesh/VertexAttributeLayer.h"
#include "animation/motion/EventManager.h"

namespace AnimKit {
namespace {

constexpr uint16_t kActorCategory = 401;

// Rotations compared by axis and angle; q and -q are one rotation, so both are taken with w >= 0.
void CanonicalAxisAngle(MCore::Quaternion q, MCore::Vector3& axis, float& angle) {
  // Negating all four components keeps the rotation but flips both axis and angle form, so without
  // this step q and -q would compare as different.
  if (q.w < 0.0f) {
    q = -q;
  }
  q.Normalize();
  q.ToAxisAngle(axis, angle);
}

// Compares angles first, then the axes component by component, each with a tolerance of 0.000001.
// Both inputs go through CanonicalAxisAngle, so the order of the arguments and the sign of either
// quaternion do not affect the result.
bool RotationsDiffer(const MCore::Quaternion& a, const MCore::Quaternion& b) {
  MCore::Vector3 axisA;
  MCore::Vector3 axisB;
  float angleA;
  float angleB;
  CanonicalAxisAngle(a, axisA, angleA);
  CanonicalAxisAngle(b, axisB, angleB);
  if (std::fabs(angleA - angleB) > 0.000001f) {
    return true;
  }
  // With no turn the axis says nothing.
  if (angleA == 0.0f && angleB == 0.0f) {
    return false;
  }
  return std::fabs(axisA.x - axisB.x) > 0.000001f || std::fabs(axisA.y - axisB.y) > 0.000001f ||
         std::fabs(axisA.z - axisB.z) > 0.000001f;
}

}  // namespace

Actor::Actor(const char* name)
    : m_nodes(kActorCategory),
      m_dependencies(kActorCategory),
      m_name(name),
      m_rootNodes(kActorCategory),
      m_motionExtractionChain(1),
      m_materials(kActorCategory),
      m_morphSetups(kActorCategory),
      m_nodeMotionSources(kActorCategory),
      m_dataSlotCounts(kActorCategory, 16),
      m_classNodes(kActorCategory, 16),
      m_otherNodes(kActorCategory, 16),
      m_retargetMap(kActorCategory) {
  // The actor starts with one detail level: one material list and one morph setup handle. The
  // inner material list is created by Resize without a memory category, so the category is set by
  // hand, as it is wherever a level is added.
  m_materials.Reserve(4);
  m_materials.Resize(1);
  m_materials[0].SetMemoryCategory(kActorCategory);
  m_morphSetups.Reserve(4);
  m_morphSetups.Resize(1);
  MCore::UniqueIdGenerator* ids = MCore::GetIdGenerator();
  // Without an id generator the id is 0, so several actors created that way share it.
  m_id = ids ? ids->GenerateUniqueId() : 0;
  m_transformData.SetOwner(this);
}

// Release does the teardown that needs nodes, groups and managers; the lines after it only give
// back the containers. It returns at once if it has already run, so calling it before destruction
// is allowed.
Actor::~Actor() {
  Release();
  m_attributes.Clear();
  m_nodeGroups.Free();
  m_morphSetups.Free();
  m_materials.Free();
  m_motionExtractionChain.Free();
  m_rootNodes.Free();
  m_dependencies.Free();
  m_nodes.Free();
  m_nodeMatrixBuffer.Clear();
  m_transformData.Release();
}

void Actor::Release() {
  if (m_released) {
    return;
  }
  // Set before any teardown, so a nested or repeated call returns at once instead of deleting the
  // nodes and groups a second time.
  m_released = true;
  RemoveNodeMotionSources();
  m_dataSlotCounts.Free();
  m_classNodes.Free();
  m_otherNodes.Free();
  RemoveAllMaterials();
  m_retargetMap.Free();
  // The actor owns its nodes and deletes them here. The list is cleared straight afterwards so
  // that no later step in this method can walk over dangling pointers.
  for (Node* n : m_nodes) {
    delete n;
  }
  m_nodes.Clear(true);
  OnSkeletalLODChanged();
  RemoveAllMorphSetups(true);
  for (NodeGroup* g : m_nodeGroups) {
    delete g;
  }
  m_nodeGroups.Clear(true);
  // Either manager may be absent, for example during shutdown, hence the null checks. Nodes,
  // materials and groups are already gone at this point, so handlers of the delete event can use
  // the actor's identity but not its skeleton.
  if (ActorManager* manager = GetActorManager()) {
    manager->UnregisterActor(this);
  }
  if (EventManager* events = GetEventManager()) {
    events->OnDeleteActor(this);
  }
}

// --- Nodes -------------------------------------------------------------------------------------

uint32_t Actor::AddNode(Node* node) {
  // The length before the append becomes the node's index. The node is brought to the actor's
  // detail level count, and the transform data grows by one entry to stay parallel to the node
  // list. The parent has to be added earlier, because its index is looked up in the list here; a
  // negative parent index makes the node a root.
  const uint32_t index = m_nodes.GetLength();
  node->SetNodeIndex(static_cast<int32_t>(index));
  node->SetActor(this);
  if (node->GetNumLODLevels() != m_numLODLevels) {
    node->SetNumLODLevels(m_numLODLevels);
  }
  m_nodes.Add(node);
  OnSkeletalLODChanged();
  m_transformData.AddNode();
  const int32_t parent = node->GetParentIndex();
  if (parent < 0) {
    m_rootNodes.Add(index);
  } else {
    m_nodes[static_cast<uint32_t>(parent)]->AddChild(index);
  }
  return index;
}

// Writes the local transform as well as the bind transform, so the node's current pose starts out
// equal to its bind pose. The index is used unchecked and must belong to an added node.
void Actor::SetBindTransform(uint32_t node, const Transform& t) {
  m_transformData.GetBindTransforms()[node] = t;
  m_transformData.GetLocalTransforms()[node] = t;
}

Node* Actor::FindNodeByName(const char* name) const {
  // strcmp needs a valid pointer, so null is replaced first. The scan runs in index order, which
  // means that of several nodes with the same name the lowest index wins.
  const char* n = name ? name : "";
  for (Node* node : m_nodes) {
    if (std::strcmp(node->GetName(), n) == 0) {
      return node;
    }
  }
  return nullptr;
}

Node* Actor::FindNodeByNameNoCase(const char* name) const {
  const char* n = name ? name : "";
  for (Node* node : m_nodes) {
    if (strcasecmp(node->GetName(), n) == 0) {
      return node;
    }
  }
  return nullptr;
}

int32_t Actor::FindNodeIndexByName(const char* name) const {
  const Node* n = FindNodeByName(name);
  return n ? n->GetNodeIndex() : -1;
}

// Lists the node itself first, then each ancestor up to its root. If node 5 has parent 2 and node
// 2 has parent 0, the result is 5, 2, 0. The loop variable is signed because the parent index of a
// root is negative and ends the walk.
void Actor::CollectParentChain(uint32_t nodeIndex, MCore::Array<uint32_t>& out) const {
  out.Clear(false);
  for (int32_t i = static_cast<int32_t>(nodeIndex); i >= 0; i = m_nodes[static_cast<uint32_t>(i)]->GetParentIndex()) {
    out.Add(static_cast<uint32_t>(i));
  }
}

// Starts at the parent, so the node's own state in that level is not considered. The nearest
// enabled ancestor wins; -1 means the walk passed the root without finding one.
int32_t Actor::FindEnabledParent(uint32_t level, uint32_t nodeIndex) const {
  for (int32_t p = m_nodes[nodeIndex]->GetParentIndex(); p >= 0; p = m_nodes[static_cast<uint32_t>(p)]->GetParentIndex()) {
    if (m_nodes[static_cast<uint32_t>(p)]->IsEnabledInSkeletalLOD(level)) {
      return p;
    }
  }
  return -1;
}

// Rewrites only the index stored in each node from the start position on. Parent indices, child
// lists, root list and index tables are left as they are, so a caller that moved nodes has to
// correct those separately.
void Actor::UpdateNodeIndexValues(uint32_t start) {
  for (uint32_t i = start; i < m_nodes.GetLength(); ++i) {
    m_nodes[i]->SetNodeIndex(static_cast<int32_t>(i));
  }
}

void Actor::CalcLocalBindPoseMatrices(MCore::Array<MCore::Matrix>& out) const {
  out.Resize(m_nodes.GetLength());
  const Transform* bind = m_transformData.GetBindTransforms();
  for (uint32_t i = 0; i < m_nodes.GetLength(); ++i) {
    out[i] = bind[i].ToMatrix();
  }
}

// Each local matrix is multiplied by the finished global matrix of its parent, with the parent on
// the right. This single pass depends on every parent having a lower index than its child;
// otherwise it would read a parent entry that is not computed yet.
void Actor::CalcGlobalMatrices(const MCore::Array<MCore::Matrix>& local, MCore::Array<MCore::Matrix>& out) const {
  out.Resize(m_nodes.GetLength());
  for (uint32_t i = 0; i < m_nodes.GetLength(); ++i) {
    const int32_t parent = m_nodes[i]->GetParentIndex();
    out[i] = parent < 0 ? local[i] : local[i] * out[static_cast<uint32_t>(parent)];
  }
}

void Actor::CalcBindPoseGlobalMatrices(MCore::Array<MCore::Matrix>& out) const {
  MCore::Array<MCore::Matrix> local(1, 16);
  CalcLocalBindPoseMatrices(local);
  CalcGlobalMatrices(local, out);
}

void Actor::CalcLocalMatrix(uint32_t index, const Transform* transforms, MCore::Matrix& out) const {
  out = transforms[index].ToMatrix();
}

// Joins each node to its parent using the positions exactly as passed, so all transforms must
// already be in one common space. Parent-relative local transforms would draw bones around the
// origin. Roots have no parent and draw no line.
void Actor::DrawSkeleton(const Transform* transforms, uint32_t colour) const {
  EventManager* events = GetEventManager();
  if (!events) {
    return;
  }
  for (uint32_t i = 0; i < m_nodes.GetLength(); ++i) {
    const int32_t parent = m_nodes[i]->GetParentIndex();
    if (parent >= 0) {
      events->OnDrawLine(transforms[i].position, transforms[parent].position, colour);
    }
  }
}

void Actor::LogNodes() const {
  for (uint32_t i = 0; i < m_nodes.GetLength(); ++i) {
    MCore::LogInfo("%d = '%s'", static_cast<int>(i), m_nodes[i]->GetName());
  }
}

// --- Motion extraction and trajectory ----------------------------------------------------------

void Actor::SetMotionExtractionNodeIndex(int32_t index, bool updateTrajectory, bool collectChain) {
  // The index is stored first because both optional steps read it. With collectChain false the
  // chain still describes the previous node until ReinitMotionExtractionChain runs.
  m_motionExtractionNode = index;
  if (updateTrajectory) {
    UpdateTrajectoryBindPose();
  }
  if (collectChain) {
    ReinitMotionExtractionChain();
  }
}

void Actor::SetMotionExtractionNode(Node* node, bool updateTrajectory) {
  SetMotionExtractionNodeIndex(node ? node->GetNodeIndex() : -1, updateTrajectory, true);
}

// Refills the list of nodes from the extraction node up to its root. With no extraction node the
// chain is emptied, so it cannot keep entries of an earlier choice.
void Actor::ReinitMotionExtractionChain() {
  if (m_motionExtractionNode < 0) {
    m_motionExtractionChain.Clear(false);
    return;
  }
  CollectParentChain(static_cast<uint32_t>(m_motionExtractionNode), m_motionExtractionChain);
}

int32_t Actor::FindRootWithMostDescendants() const {
  int32_t best = -1;
  uint32_t bestCount = 0;
  for (uint32_t root : m_rootNodes) {
    const uint32_t count = m_nodes[root]->CountDescendants();
    // The test for best < 0 accepts the first root even when it has no descendants. The strict
    // comparison keeps the earlier root on a tie: counts 3, 40 and 40 pick the second root. An
    // actor without roots gives -1.
    if (best < 0 || count > bestCount) {
      best = static_cast<int32_t>(root);
      bestCount = count;
    }
  }
  return best;
}

void Actor::AutoSetMotionExtractionNode() {
  m_motionExtractionNode = FindRootWithMostDescendants();
  UpdateTrajectoryBindPose();
  ReinitMotionExtractionChain();
}

void Actor::SetTrajectoryNode(Node* node, bool update) { SetTrajectoryNodeIndex(node ? node->GetNodeIndex() : -1, update); }

void Actor::SetTrajectoryNodeIndex(int32_t index, bool update) {
  m_trajectoryNode = index;
  if (update) {
    UpdateTrajectoryBindPose();
  }
}

void Actor::CreateTrajectoryNode() {
  // An index that already points at a node means there is nothing to do, so calling this
  // repeatedly adds one node at most.
  if (m_trajectoryNode >= 0 && static_cast<uint32_t>(m_trajectoryNode) < m_nodes.GetLength()) {
    return;
  }
  const uint32_t n = m_nodes.GetLength();
  m_nodes.Reserve(n + 1);
  m_rootNodes.Reserve(m_rootNodes.GetLength() + 1);
  // An empty table means that no mirroring is set up and must stay empty. A filled one has one
  // entry per node, so the new node, which will get index n, is entered as its own source.
  if (!m_nodeMotionSources.IsEmpty()) {
    m_nodeMotionSources.Add(static_cast<uint16_t>(n));
  }
  Node* node = new Node("AKIT_Trajectory", this);
  node->SetNumLODLevels(m_numLODLevels);
  // AddNode has to come before the transform calls, since it is what creates entry n in the
  // transform data.
  AddNode(node);
  m_transformData.SetLocalPosition(n, MCore::Vector3());
  m_transformData.SetLocalRotation(n, MCore::Quaternion());
  m_transformData.SetBindTransform(n, Transform());
  m_trajectoryNode = static_cast<int32_t>(n);
}

// Derives the trajectory bind pose by dropping the extraction node onto the ground plane: height
// is removed from the position, and only the turn about the up axis is kept from the rotation. It
// does nothing unless both nodes are set.
void Actor::UpdateTrajectoryBindPose() {
  if (m_motionExtractionNode < 0 || m_trajectoryNode < 0) {
    return;
  }
  const MCore::CoordinateSystemConverter* cs = MCore::GetCoordinateSystem();
  // Without a coordinate system converter, component 1 (y) is taken as up.
  const int up = cs ? static_cast<int>(cs->GetUpIndex()) : 1;
  const Transform& x = m_transformData.GetBindTransforms()[m_motionExtractionNode];
  Transform t;
  t.position = x.position;
  t.position[up] = 0.0f;
  float v[3] = {0.0f, 0.0f, 0.0f};
  const float q[3] = {x.rotation.x, x.rotation.y, x.rotation.z};
  // Keeping w and the up component and normalizing isolates the turn about the up axis. With up =
  // 1, the rotation (0.5, 0.5, 0.5, 0.5) becomes (0, 0.5, 0, 0.5), normalized to about (0, 0.707,
  // 0, 0.707), which is a 90 degree turn about y.
  v[up] = q[up];
  t.rotation = MCore::Quaternion(v[0], v[1], v[2], x.rotation.w).Normalize();
  const uint32_t traj = static_cast<uint32_t>(m_trajectoryNode);
  m_transformData.GetLocalTransforms()[traj] = t;
  m_transformData.SetBindTransform(traj, t);
}

// --- Mirroring ---------------------------------------------------------------------------------

uint16_t* Actor::AllocateNodeMotionSources() {
  // The table is created on first use with every node as its own source, so nodes that are never
  // paired mirror onto themselves. An existing table is returned unchanged, keeping earlier pairs.
  // Entries are 16 bits wide, and 0xFFFF is used elsewhere to mean no node.
  if (m_nodeMotionSources.IsEmpty()) {
    m_nodeMotionSources.Resize(m_nodes.GetLength());
    for (uint32_t i = 0; i < m_nodes.GetLength(); ++i) {
      m_nodeMotionSources[i] = static_cast<uint16_t>(i);
    }
  }
  return m_nodeMotionSources.GetPtr();
}

void Actor::RemoveNodeMotionSources() { m_nodeMotionSources.Free(); }

bool Actor::MapNodeMotionSource(const char* nameA, const char* nameB) {
  const Node* a = FindNodeByNameNoCase(nameA);
  const Node* b = FindNodeByNameNoCase(nameB);
  // Checked before the table is allocated, so a failed lookup leaves an unmirrored actor without a
  // table.
  if (!a || !b) {
    return false;
  }
  uint16_t* sources = AllocateNodeMotionSources();
  // The pairing is written in both directions: if node 4 is paired with node 9, entry 4 holds 9
  // and entry 9 holds 4.
  sources[a->GetNodeIndex()] = static_cast<uint16_t>(b->GetNodeIndex());
  sources[b->GetNodeIndex()] = static_cast<uint16_t>(a->GetNodeIndex());
  return true;
}

// Looks for a node whose name equals nodeName with one occurrence of a replaced by b. For
// "Hand_L_01" with a "_L_" and b "_R_", the node "Hand_R_01" is found. The lowest matching index
// is returned, or 0xFFFF if there is none.
uint16_t Actor::FindBestMatchingMotionSource(const char* nodeName, const char* a, const char* b, bool tryBothWays) const {
  const char* name = nodeName ? nodeName : "";
  const size_t lenA = a ? std::strlen(a) : 0;
  const size_t lenB = b ? std::strlen(b) : 0;
  const size_t lenN = std::strlen(name);
  // An empty or null pattern is skipped here. strstr finds an empty pattern at every position, so
  // the search would not be a real substitution.
  if (lenA > 0 && lenB > 0) {
    for (uint32_t m = 0; m < m_nodes.GetLength(); ++m) {
      const char* candidateName = m_nodes[m]->GetName();
      // The replaced name must contain b, so candidates without it are passed over before any
      // string is built.
      if (!std::strstr(candidateName, b)) {
        continue;
      }
      // Each occurrence of a is tried on its own, and the search resumes one character further on,
      // so overlapping occurrences count too. In "L_Leg_L" with a "L" and b "R", the tries are
      // "R_Leg_L", "L_Reg_L" and "L_Leg_R".
      for (const char* at = std::strstr(name, a); at; at = std::strstr(at + 1, a)) {
        // Candidates that do not fit the 1024-byte buffer are skipped.
        const size_t prefix = static_cast<size_t>(at - name);
        // The subtraction cannot wrap, because a was found inside the name and so is not longer
        // than it. A result of 1023 characters still fits, as the terminating zero takes the last
        // byte; 1024 does not.
        if (lenN - lenA + lenB >= 1024) {
          continue;
        }
        char candidate[1024];
        std::memcpy(candidate, name, prefix);
        std::memcpy(candidate + prefix, b, lenB);
        std::strcpy(candidate + prefix + lenB, at + lenA);
        if (std::strcmp(candidateName, candidate) == 0) {
          return static_cast<uint16_t>(m);
        }
      }
    }
  }
  if (tryBothWays) {
    // The second attempt swaps the patterns so that a right-side name finds its left-side partner.
    // Passing false ends the recursion after this one step.
    return FindBestMatchingMotionSource(nodeName, b, a, false);
  }
  return 0xFFFF;
}

// Pairs nodes by swapping the two name patterns, in either direction. A pair is normally met
// twice, once from each side, and the second visit writes the same two entries again. Nodes
// without a partner keep whatever source they have.
void Actor::MatchNodeMotionSources(const char* a, const char* b) {
  for (uint32_t i = 0; i < m_nodes.GetLength(); ++i) {
    const uint16_t match = FindBestMatchingMotionSource(m_nodes[i]->GetName(), a, b, true);
    if (match == 0xFFFF) {
      continue;
    }
    MCore::LogDetailedInfo("%s <---> %s", m_nodes[i]->GetName(), m_nodes[match]->GetName());
    MapNodeMotionSource(m_nodes[i]->GetName(), m_nodes[match]->GetName());
  }
}

// Mirrors the bind transform of each node's motion source and compares it with the node's own bind
// transform. Both flags are reset first and then gathered over the whole actor, so one call logs
// every mismatch rather than stopping at the first.
void Actor::CheckMirrorCompatibility(const MCore::Vector3& n, bool& hasProblems, bool& hasSolidMeshes) const {
  hasProblems = false;
  hasSolidMeshes = false;
  const Transform* bind = m_transformData.GetBindTransforms();
  for (uint32_t i = 0; i < m_nodes.GetLength(); ++i) {
    const Node* node = m_nodes[i];
    if (node->GetFlags() & Node::FLAG_EXCLUDE_FROM_MIRRORING) {
      continue;
    }
    const uint16_t s = m_nodeMotionSources.IsEmpty() ? 0xFFFF : m_nodeMotionSources[i];
    // A node with no table, no source or itself as source is a centre node and is compared with
    // its own mirror image. Any other node is compared with the mirror image of its partner.
    const bool centre = s == 0xFFFF || s == i;
    Transform m;
    bind[centre ? i : s].MirrorInto(n, m);
    // The limit applies to the squared length, so offsets up to 0.001 units are accepted.
    const bool translationBad = (m.position - bind[i].position).SquareLength() > 0.000001f;
    const bool rotationBad = RotationsDiffer(m.rotation, bind[i].rotation);
    if (centre) {
      if (translationBad) {
        MCore::LogWarning("Center node '%s' does not have a mirror-compatible translation on bind pose for motion mirroring.",
                          node->GetName());
      }
      if (rotationBad) {
        MCore::LogWarning("Center node '%s' does not have a mirror-compatible rotation on bind pose for motion mirroring.",
                          node->GetName());
      }
    } else {
      if (translationBad) {
        MCore::LogWarning("Node '%s' does not have the mirrored translation of '%s', on bind pose.", node->GetName(),
                          m_nodes[s]->GetName());
      }
      if (rotationBad) {
        MCore::LogWarning("Node '%s' does not have the mirrored rotation of '%s', on bind pose.", node->GetName(),
                          m_nodes[s]->GetName());
      }
    }
    // Solid meshes are only looked for on nodes whose bind pose failed the test, so hasSolidMeshes
    // can be true only if hasProblems is too.
    if (!translationBad && !rotationBad) {
      continue;
    }
    hasProblems = true;
    if (!node->HasMesh()) {
      continue;
    }
    for (uint32_t lod = 0; lod < node->GetNumLODLevels(); ++lod) {
      const Node::LODSlot& slot = node->GetLOD(lod);
      // A mesh without a deformer stack is solid: it would not follow a mirrored pose.
      if (!slot.mesh.IsEmpty() && slot.meshDeformerStack.IsEmpty()) {
        MCore::LogWarning("Node '%s' has a solid mesh to be fixed on LOD #%d", node->GetName(), static_cast<int>(lod));
        hasSolidMeshes = true;
      }
    }
  }
}

// --- Data slots, node classes, retargeting -----------------------------------------------------

void Actor::AssignDataSlotNumbers() {
  if (m_dataSlotCounts.GetLength() != m_nodes.GetLength()) {
    m_dataSlotCounts.Resize(m_nodes.GetLength());
  }
  // Numbers run on across nodes rather than restarting at each one. Nodes with 2, 0 and 3 entries
  // get the numbers 0-1, none and 2-4, and the counts 2, 0 and 3. Adding nodes or entries makes
  // the numbering stale until this runs again.
  int32_t number = 0;
  for (uint32_t i = 0; i < m_nodes.GetLength(); ++i) {
    Node* node = m_nodes[i];
    for (uint32_t e = 0; e < node->GetNumEntries(); ++e) {
      node->GetEntry(e).number = number++;
    }
    m_dataSlotCounts[i] = static_cast<uint16_t>(node->GetNumEntries());
  }
}

uint32_t Actor::CalcNumDataSlots() const {
  uint32_t total = 0;
  for (const Node* n : m_nodes) {
    total += n->GetNumEntries();
  }
  return total;
}

// Returns a node index and an entry position within that node, not the running number given by
// AssignDataSlotNumbers. If several nodes share the name id, the search goes on past those that
// lack the slot. On failure both outputs are 0xFFFF.
bool Actor::FindDataSlot(int32_t nodeNameId, int32_t slotId, uint16_t& outNode, uint16_t& outSlot) const {
  for (uint32_t i = 0; i < m_nodes.GetLength(); ++i) {
    const Node* node = m_nodes[i];
    if (node->GetNameId() != nodeNameId) {
      continue;
    }
    for (uint32_t e = 0; e < node->GetNumEntries(); ++e) {
      if (node->GetEntry(e).nameId == slotId) {
        outNode = static_cast<uint16_t>(i);
        outSlot = static_cast<uint16_t>(e);
        return true;
      }
    }
  }
  outNode = 0xFFFF;
  outSlot = 0xFFFF;
  return false;
}

void Actor::CountNodeClasses() {
  // Both lists are rebuilt from scratch, so this can be repeated after node changes. Every node
  // index lands in exactly one of them, in ascending order.
  m_classNodes.Clear(true);
  m_otherNodes.Clear(true);
  for (uint32_t i = 0; i < m_nodes.GetLength(); ++i) {
    (m_nodes[i]->IsNodeClass() ? m_classNodes : m_otherNodes).Add(static_cast<uint16_t>(i));
  }
  m_classNodes.Shrink();
  m_otherNodes.Shrink();
  m_numClassNodes = static_cast<uint16_t>(m_classNodes.GetLength());
  m_numOtherNodes = static_cast<uint16_t>(m_otherNodes.GetLength());
}

void Actor::SetRetargetNodeMap(NodeMap* map) {
  // Without a map or a source actor there is nothing to look up, so any earlier retargeting is
  // removed instead of being left half replaced.
  if (!map || !map->GetSourceActor()) {
    RemoveRetargetNodeMap();
    return;
  }
  m_nodeMap = map;
  m_retargetSource = map->GetSourceActor();
  m_retargetMap.Resize(m_nodes.GetLength());
  for (uint32_t i = 0; i < m_nodes.GetLength(); ++i) {
    // Each entry takes this actor's node index to a node index in the source actor, going through
    // the names in the map. 0xFFFF stays where the map has no entry for the node or the source
    // actor has no node of the mapped name.
    m_retargetMap[i] = 0xFFFF;
    const int32_t entry = map->FindEntryIndexByFirstName(m_nodes[i]->GetName());
    if (entry < 0) {
      continue;
    }
    const Node* source = m_retargetSource->FindNodeByName(map->GetSecondName(static_cast<uint32_t>(entry)));
    if (source) {
      m_retargetMap[i] = static_cast<uint16_t>(source->GetNodeIndex());
    }
  }
}

void Actor::RemoveRetargetNodeMap() {
  m_retargetMap.Free();
  m_retargetSource = nullptr;
  m_nodeMap = nullptr;
}

// Appends the other actor's dependencies and then, recursively, those of the actors they refer to.
// Entries are not checked for duplicates, so an actor reached by two routes is listed twice.
void Actor::AddDependenciesOf(const Actor* actor) {
  for (const Dependency& d : actor->m_dependencies) {
    m_dependencies.Add(d);
    // An actor that depends on itself would repeat the same call without end, and walking this
    // actor's own list would read the array that is being appended to.
    if (d.actor && d.actor != actor && d.actor != this) {
      AddDependenciesOf(d.actor);
    }
  }
}

// --- Levels of detail, materials, morph setups -------------------------------------------------

void Actor::RemoveAllMaterials() {
  // Empties the list of each level but keeps the lists themselves, so the number of material
  // levels does not change.
  for (MCore::Array<SharedObjectHandle>& lod : m_materials) {
    while (!lod.IsEmpty()) {
      lod.RemoveLast();
    }
  }
}

MorphSetup* Actor::GetMorphSetup(uint32_t lod) const {
  return lod < m_morphSetups.GetLength() ? m_morphSetups[lod].Get<MorphSetup>() : nullptr;
}

void Actor::SetMorphSetup(uint32_t lod, MorphSetup* setup) { m_morphSetups[lod].Set(setup); }

void Actor::RemoveAllMorphSetups(bool removeMorphDeformers) {
  for (SharedObjectHandle& h : m_morphSetups) {
    h.Release();
  }
  if (!removeMorphDeformers) {
    return;
  }
  for (Node* node : m_nodes) {
    for (uint32_t lod = 0; lod < node->GetNumLODLevels(); ++lod) {
      SharedObjectHandle& handle = node->GetLOD(lod).meshDeformerStack;
      if (MeshDeformerStack* stack = handle.Get<MeshDeformerStack>()) {
        stack->RemoveDeformersByType(2);
        // A stack that has lost its last deformer is dropped altogether. CheckMirrorCompatibility
        // recognizes a solid mesh by an empty handle, so an empty stack left behind would hide it.
        if (stack->GetNumDeformers() == 0) {
          handle.Release();
        }
      }
    }
  }
}

Material* Actor::GetMaterial(uint32_t lod, uint32_t i) const { return m_materials[lod][i].Get<Material>(); }

bool Actor::HasMeshes() const {
  for (const Node* n : m_nodes) {
    if (n->HasMesh()) {
      return true;
    }
  }
  return false;
}

// --- Post-create, clone ------------------------------------------------------------------------

void Actor::PostCreateInit(bool createTrajectoryNode, bool makeGeomLODsCompatible, bool generateNodeBoxes) {
  // Comes first because it may add a node, and both the chain and the scratch poses below depend
  // on the final node list.
  if (createTrajectoryNode) {
    CreateTrajectoryNode();
  }
  ReinitMotionExtractionChain();
  m_scratchPoses[0].SetNumTransforms(m_nodes.GetLength(), true);
  m_scratchPoses[1].SetNumTransforms(m_nodes.GetLength(), true);
  if (makeGeomLODsCompatible) {
    MakeGeomLODsCompatibleWithSkeletalLODs();
  }
  // Runs after the skinning pass, which can redirect influences to other nodes, so that all
  // deformers are set up from the final influences.
  ReinitializeDeformers();
  // Must come before the boxes, as they are computed from bind pose matrices that include the
  // trajectory node.
  UpdateTrajectoryBindPose();
  if (generateNodeBoxes) {
    for (uint32_t lod = 0; lod < m_numLODLevels; ++lod) {
      UpdateNodeBoxes(lod);
    }
  }
}

// Makes a new actor with its own nodes, node groups and morph setups. Meshes, collision meshes,
// node attributes and materials are duplicated only if their flag is set. Steps that look nodes
// up, such as CountNodeClasses, AssignDataSlotNumbers and SetRetargetNodeMap, come after the node
// loop.
Actor* Actor::Clone(uint32_t flags) const {
  Actor* clone = new Actor(m_name.AsChar());
  clone->m_fileName = m_fileName;
  clone->m_numLODLevels = m_numLODLevels;
  clone->m_multiplicationOrder = m_multiplicationOrder;
  clone->m_rootNodes.CopyFrom(m_rootNodes);
  clone->m_trajectoryNode = m_trajectoryNode;
  clone->m_motionExtractionNode = m_motionExtractionNode;
  clone->m_motionExtractionChain.CopyFrom(m_motionExtractionChain);
  clone->m_attributes.CopyFrom(m_attributes);

  // A clone that does not get its own meshes goes on using those of this actor, and the dependency
  // records that.
  if (!(flags & CLONE_MESHES) && HasMeshes()) {
    clone->AddDependency(const_cast<Actor*>(this), DEPENDENCY_MESHES);
  }
  clone->AddDependenciesOf(this);

  for (const NodeGroup* g : m_nodeGroups) {
    clone->m_nodeGroups.Add(g->Clone());
  }

  clone->m_materials.Resize(m_materials.GetLength());
  for (uint32_t lod = 0; lod < m_materials.GetLength(); ++lod) {
    clone->m_materials[lod].SetMemoryCategory(kActorCategory);
    for (const SharedObjectHandle& h : m_materials[lod]) {
      const Material* material = h.Get<Material>();
      // Without the flag, or for a handle that does not hold a material, the same handle is added,
      // so both actors refer to one object.
      clone->m_materials[lod].Add((flags & CLONE_MATERIALS) && material ? material->Clone() : h);
    }
  }

  uint32_t nodeFlags = 0;
  if (flags & CLONE_NODEATTRIBUTES) nodeFlags |= 1;
  if (flags & CLONE_MESHES) nodeFlags |= 8;
  if (flags & CLONE_COLLISIONMESHES) nodeFlags |= 16;
  clone->m_nodes.Reserve(m_nodes.GetLength());
  for (const Node* n : m_nodes) {
    // Nodes are appended directly instead of through AddNode, which would add each root to the
    // root list a second time, since that list was copied above.
    clone->m_nodes.Add(n->Clone(clone, nodeFlags));
  }
  clone->OnSkeletalLODChanged();

  clone->m_morphSetups.Resize(m_morphSetups.GetLength());
  for (uint32_t lod = 0; lod < m_morphSetups.GetLength(); ++lod) {
    if (const MorphSetup* setup = m_morphSetups[lod].Get<MorphSetup>()) {
      clone->m_morphSetups[lod].Set(setup->Clone());
    }
  }

  clone->m_numClassNodes = m_numClassNodes;
  clone->m_numOtherNodes = m_numOtherNodes;
  clone->CountNodeClasses();
  clone->m_transformData.InitForActor(const_cast<Actor*>(this), TransformData::OWN_ALL, clone);
  clone->m_scratchPoses[0].SetNumTransforms(m_nodes.GetLength(), true);
  clone->m_scratchPoses[1].SetNumTransforms(m_nodes.GetLength(), true);
  if (!m_nodeMotionSources.IsEmpty()) {
    clone->AllocateNodeMotionSources();
    clone->m_nodeMotionSources.CopyFrom(m_nodeMotionSources);
  }
  clone->AssignDataSlotNumbers();
  clone->SetRetargetNodeMap(m_nodeMap);
  return clone;
}

// --- Geometry levels ---------------------------------------------------------------------------

void Actor::SetNumLODLevels(uint32_t count) {
  // Changes the actor's own per-level lists only. Nodes already present keep their level count;
  // AddNode applies the new count to nodes added later.
  m_numLODLevels = count;
  const uint32_t old = m_materials.GetLength();
  while (m_materials.GetLength() > count) {
    m_materials.RemoveLast();
  }
  m_materials.Resize(count);
  // Runs only when the count grows. Going from 1 to 3 levels sets the category of lists 1 and 2,
  // while shrinking skips the loop.
  for (uint32_t lod = old; lod < count; ++lod) {
    m_materials[lod].SetMemoryCategory(kActorCategory);
  }
  m_morphSetups.Resize(count);
}

void Actor::AddLODLevel(bool copyFromLastLevel) {
  for (Node* node : m_nodes) {
    node->AddLODLevel(copyFromLastLevel);
  }
  m_materials.Resize(m_materials.GetLength() + 1);
  m_materials.GetLast().SetMemoryCategory(kActorCategory);
  m_morphSetups.Resize(m_morphSetups.GetLength() + 1);
  if (copyFromLastLevel && m_numLODLevels > 0) {
    // The counter is still the old one here, so it names the new last level. With 2 levels, level
    // 1 is copied to level 2, and only then does the count become 3. The lists must already have
    // grown, because CopyLODLevel ignores targets beyond their length.
    CopyLODLevel(this, m_numLODLevels - 1, m_numLODLevels, true, false);
  }
  ++m_numLODLevels;
}

void Actor::InsertLODLevel(uint32_t index) {
  // An index equal to the current count is accepted and appends a level at the end.
  if (index > m_numLODLevels) {
    return;
  }
  for (Node* node : m_nodes) {
    node->InsertLODLevel(index);
  }
  m_materials.Insert(index, MCore::Array<SharedObjectHandle>(kActorCategory));
  m_morphSetups.Insert(index, SharedObjectHandle());
  ++m_numLODLevels;
}

void Actor::RemoveLODLevel(uint32_t index) {
  if (index >= m_numLODLevels) {
    return;
  }
  for (Node* node : m_nodes) {
    // Nodes may have fewer levels than the actor, so each one is checked on its own before a slot
    // is removed.
    if (index < node->GetNumLODLevels()) {
      node->RemoveLODLevel(index);
    }
  }
  m_materials.Remove(index);
  m_morphSetups.Remove(index);
  --m_numLODLevels;
}

void Actor::RemoveAllLODLevelsAboveOne() {
  // Removes from the end, so the levels that stay keep their numbers. With 4 levels, level 3 goes
  // first and then level 2.
  while (m_numLODLevels > 2) {
    RemoveLODLevel(m_numLODLevels - 1);
  }
}

// Fills level t of this actor from level a of the source, which may be this actor. Nodes are
// matched by name id, and the first match counts. Meshes are shared through their handles, while
// deformer stacks are cloned because they are tied to one actor.
void Actor::CopyLODLevel(Actor* source, uint32_t a, uint32_t t, bool copySkeletalMasks, bool deleteSource) {
  if (source && a < source->m_materials.GetLength() && t < m_materials.GetLength()) {
    for (Node* node : m_nodes) {
      if (t >= node->GetNumLODLevels()) {
        continue;
      }
      Node::LODSlot& to = node->GetLOD(t);
      const Node* match = nullptr;
      for (const Node* s : source->m_nodes) {
        if (s->GetNameId() == node->GetNameId()) {
          match = s;
          break;
        }
      }
      // A node without a counterpart has its target slot cleared, so it does not keep an old mesh
      // among the new level's data.
      if (!match || a >= match->GetNumLODLevels()) {
        to.Clear();
        continue;
      }
      // Copy first: source and target may be the same slot.
      const Node::LODSlot from = match->GetLOD(a);
      to.mesh = from.mesh;
      to.collisionMesh = from.collisionMesh;
      const MeshDeformerStack* stack = from.meshDeformerStack.Get<MeshDeformerStack>();
      const MeshDeformerStack* collisionStack = from.collisionMeshDeformerStack.Get<MeshDeformerStack>();
      to.meshDeformerStack.Release();
      to.collisionMeshDeformerStack.Release();
      if (stack) {
        to.meshDeformerStack.Set(stack->Clone(to.mesh.Get<Mesh>(), this));
      }
      if (collisionStack) {
        to.collisionMeshDeformerStack.Set(collisionStack->Clone(to.collisionMesh.Get<Mesh>(), this));
      }
      if (copySkeletalMasks) {
        // Moves one bit of the skeletal mask from position a to position t and leaves the others
        // alone. With a = 1, t = 2, a source mask of 0x2 and a node mask of 0xB, the bit is 1 and
        // the result is 0xF. Masking with 31 keeps the shift within the 32-bit mask.
        const uint32_t bit = (match->GetSkeletalLODMask() >> (a & 31)) & 1u;
        const uint32_t mask = (node->GetSkeletalLODMask() & ~(1u << (t & 31))) | (bit << (t & 31));
        node->SetSkeletalLODMask(mask);
      }
    }
    // The list is copied before the target is cleared, as both are the same list when a level is
    // copied onto itself.
    const MCore::Array<SharedObjectHandle> materials = source->m_materials[a];
    m_materials[t].Clear(false);
    for (const SharedObjectHandle& h : materials) {
      m_materials[t].Add(h);
    }
    const SharedObjectHandle morph = source->m_morphSetups[a];
    m_morphSetups[t] = morph;
  }
  // Independent of the range check above: a source handed over for deletion is deleted even if
  // nothing was copied. This actor itself is never deleted here.
  if (deleteSource && source != this) {
    delete source;
  }
}

void Actor::MakeGeomLODsCompatibleWithSkeletalLODs() {
  const uint32_t numNodes = m_nodes.GetLength();
  for (uint32_t lod = 0; lod < m_numLODLevels; ++lod) {
    for (Node* node : m_nodes) {
      Mesh* mesh = lod < node->GetNumLODLevels() ? node->GetLOD(lod).mesh.Get<Mesh>() : nullptr;
      SkinningInfoVertexAttributeLayer* skin = mesh ? mesh->GetSkinningLayer() : nullptr;
      if (!skin) {
        continue;
      }
      // Skinning is stored per original vertex, and several mesh vertices can share one. Values
      // outside the skin layer become -1 and are skipped by both passes below.
      const auto orgOf = [&](uint32_t v) -> int64_t {
        const int64_t o = mesh->OrgVertexOf(v);
        return o >= 0 && o < static_cast<int64_t>(skin->GetNumAttributes()) ? o : -1;
      };
      for (uint32_t s = 0; s < mesh->GetNumSubMeshes(); ++s) {
        SubMesh* sub = mesh->GetSubMesh(s);
        const uint32_t first = sub->GetStartVertex();
        const uint32_t last = first + sub->GetNumVertices();
        for (uint32_t v = first; v < last; ++v) {
          const int64_t o = orgOf(v);
          if (o < 0) {
            continue;
          }
          for (uint32_t k = 0; k < skin->GetNumInfluences(static_cast<uint32_t>(o)); ++k) {
            SkinInfluence& influence = skin->GetInfluence(static_cast<uint32_t>(o), k);
            // Influences on enabled nodes stay as they are. This also makes shared original
            // vertices harmless: on a second visit the influence already points at an enabled
            // node.
            if (influence.nodeNr >= numNodes || m_nodes[influence.nodeNr]->IsEnabledInSkeletalLOD(lod)) {
              continue;
            }
            // Moves the influence to the nearest ancestor that is still active in this level. If
            // node 5 is disabled and its parent 2 is enabled, a vertex tied to 5 and 2 ends up
            // with two entries for 2, which the next pass collapses. Without such an ancestor the
            // influence is left unchanged and a warning is logged.
            const int32_t parent = FindEnabledParent(lod, influence.nodeNr);
            if (parent < 0) {
              MCore::LogWarning(
                  "Actor::MakeGeomLODsCompatibleWithSkeletalLODs() - Failed to find an enabled parent for node '%s' in "
                  "skeletal LOD %d of actor '%s' (0x%x)",
                  node->GetName(), static_cast<int>(lod), GetFileName(),
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
              continue;
            }
            influence.nodeNr = static_cast<uint16_t>(parent);
          }
        }
        // Collapsing is a separate pass because it can change the number of influences, which the
        // loop above is still counting through.
        for (uint32_t v = first; v < last; ++v) {
          const int64_t o = orgOf(v);
          if (o >= 0) {
            skin->CollapseSameNodeInfluences(static_cast<uint32_t>(o));
          }
        }
        // The bone list of a submesh is derived from the influences, so it is rebuilt only after
        // redirecting and collapsing are finished.
        sub->ReinitBonesArray(skin);
      }
      Node::LODSlot& slot = node->GetLOD(lod);
      if (MeshDeformerStack* stack = slot.meshDeformerStack.Get<MeshDeformerStack>()) {
        stack->ReinitializeDeformers(this, node, lod);
      }
      if (MeshDeformerStack* stack = slot.collisionMeshDeformerStack.Get<MeshDeformerStack>()) {
        stack->ReinitializeDeformers(this, node, lod);
      }
    }
  }
}

// Sets a flag of 1 for each node that influences a mesh of the geometry level but is disabled in
// the skeletal level. The two levels are separate arguments, so any combination can be tested. All
// flags are cleared first, so old contents of the array do not matter.
void Actor::FindSkinnedNodesDisabledInSkeletalLOD(MCore::Array<uint8_t>& outFlags, uint32_t skeletalLevel,
                                                  uint32_t geomLevel) const {
  const uint32_t numNodes = m_nodes.GetLength();
  outFlags.Resize(numNodes);
  for (uint8_t& f : outFlags) {
    f = 0;
  }
  for (const Node* node : m_nodes) {
    const Mesh* mesh = geomLevel < node->GetNumLODLevels() ? node->GetLOD(geomLevel).mesh.Get<Mesh>() : nullptr;
    const SkinningInfoVertexAttributeLayer* skin = mesh ? mesh->GetSkinningLayer() : nullptr;
    for (uint32_t o = 0; skin && o < skin->GetNumAttributes(); ++o) {
      for (uint32_t k = 0; k < skin->GetNumInfluences(o); ++k) {
        const uint16_t n = skin->GetInfluence(o, k).nodeNr;
        if (n < numNodes && !m_nodes[n]->IsEnabledInSkeletalLOD(skeletalLevel)) {
          outFlags[n] = 1;
        }
      }
    }
  }
}

// --- Meshes and deformers ----------------------------------------------------------------------

void Actor::UpdateMeshDeformers(ActorInstance* instance, float timeDelta) {
  // Works only on the nodes enabled for this instance and on its current level. Nodes without that
  // level are skipped. The render mesh stack and the collision mesh stack are updated
  // independently, so either may be missing.
  const uint32_t lod = instance->GetLODLevel();
  for (uint16_t n : instance->GetEnabledNodes()) {
    Node* node = m_nodes[n];
    if (lod >= node->GetNumLODLevels()) {
      continue;
    }
    const Node::LODSlot& slot = node->GetLOD(lod);
    if (MeshDeformerStack* stack = slot.meshDeformerStack.Get<MeshDeformerStack>()) {
      stack->Update(instance, node, timeDelta);
    }
    if (MeshDeformerStack* stack = slot.collisionMeshDeformerStack.Get<MeshDeformerStack>()) {
      stack->Update(instance, node, timeDelta);
    }
  }
}

void Actor::ReinitializeDeformers() {
  for (Node* node : m_nodes) {
    for (uint32_t lod = 0; lod < node->GetNumLODLevels(); ++lod) {
      const Node::LODSlot& slot = node->GetLOD(lod);
      if (MeshDeformerStack* stack = slot.meshDeformerStack.Get<MeshDeformerStack>()) {
        stack->ReinitializeDeformers(this, node, lod);
      }
      if (MeshDeformerStack* stack = slot.collisionMeshDeformerStack.Get<MeshDeformerStack>()) {
        stack->ReinitializeDeformers(this, node, lod);
      }
    }
  }
}

bool Actor::HasDeformableMeshes(uint32_t lod) const {
  for (const Node* node : m_nodes) {
    if (node->HasDeformableMesh(lod)) {
      return true;
    }
  }
  return false;
}

bool Actor::HasDeformableCollisionMeshes(uint32_t lod) const {
  for (const Node* node : m_nodes) {
    if (node->HasDeformableCollisionMesh(lod)) {
      return true;
    }
  }
  return false;
}

namespace {

// 0 every mesh, 1 meshes without deformers, 2 meshes with deformers.
void SumMeshes(const MCore::Array<Node*>& nodes, uint32_t lod, int which, uint32_t* outVertices, uint32_t* outIndices) {
  // Sums into locals, so either output may be null and the outputs are written even when no mesh
  // qualifies. For one level, the totals of kinds 1 and 2 add up to those of kind 0.
  uint32_t vertices = 0;
  uint32_t indices = 0;
  for (const Node* node : nodes) {
    const Mesh* mesh = lod < node->GetNumLODLevels() ? node->GetLOD(lod).mesh.Get<Mesh>() : nullptr;
    if (!mesh || (which == 1 && node->HasDeformableMesh(lod)) || (which == 2 && !node->HasDeformableMesh(lod))) {
      continue;
    }
    vertices += mesh->GetNumVertices();
    indices += mesh->GetNumIndices();
  }
  if (outVertices) *outVertices = vertices;
  if (outIndices) *outIndices = indices;
}

// Returns null both when the node lacks the level and when the slot holds no mesh, so callers need
// a single check.
const Mesh* MeshAt(const Node* node, uint32_t lod, bool collision) {
  if (lod >= node->GetNumLODLevels()) {
    return nullptr;
  }
  return (collision ? node->GetLOD(lod).collisionMesh : node->GetLOD(lod).mesh).Get<Mesh>();
}

}  // namespace

void Actor::CalcMeshTotals(uint32_t lod, uint32_t* outVertices, uint32_t* outIndices) const {
  SumMeshes(m_nodes, lod, 0, outVertices, outIndices);
}

void Actor::CalcStaticMeshTotals(uint32_t lod, uint32_t* outVertices, uint32_t* outIndices) const {
  SumMeshes(m_nodes, lod, 1, outVertices, outIndices);
}

void Actor::CalcDeformableMeshTotals(uint32_t lod, uint32_t* outVertices, uint32_t* outIndices) const {
  SumMeshes(m_nodes, lod, 2, outVertices, outIndices);
}

uint32_t Actor::CalcMaxNumInfluences(uint32_t lod) const {
  uint32_t most = 0;
  for (const Node* node : m_nodes) {
    if (const Mesh* mesh = MeshAt(node, lod, false)) {
      const uint32_t n = mesh->CalcMaxNumInfluences();
      most = n > most ? n : most;
    }
  }
  return most;
}

// Adds the histograms of all meshes of a level element by element and returns the highest value
// that a mesh reports. Counts of 0, 10, 5 and 0, 4, 0, 8 give 0, 14, 5, 8.
uint32_t Actor::CalcInfluenceHistogram(uint32_t lod, MCore::Array<uint32_t>& outCounts) const {
  outCounts.Clear(false);
  uint32_t most = 0;
  MCore::Array<uint32_t> counts(1);
  for (const Node* node : m_nodes) {
    const Mesh* mesh = MeshAt(node, lod, false);
    if (!mesh) {
      continue;
    }
    const uint32_t n = mesh->CalcInfluenceHistogram(counts);
    most = n > most ? n : most;
    if (outCounts.GetLength() < counts.GetLength()) {
      const uint32_t old = outCounts.GetLength();
      outCounts.Resize(counts.GetLength());
      // Cells gained by growing are zeroed explicitly because the loop below adds to them.
      for (uint32_t k = old; k < outCounts.GetLength(); ++k) {
        outCounts[k] = 0;
      }
    }
    for (uint32_t k = 0; k < counts.GetLength(); ++k) {
      outCounts[k] += counts[k];
    }
  }
  return most;
}

void Actor::ExtractBoneList(uint32_t lod, MCore::Array<uint16_t>& outList) const {
  outList.Clear(false);
  for (const Node* node : m_nodes) {
    const Mesh* mesh = MeshAt(node, lod, false);
    if (const SkinningInfoVertexAttributeLayer* skin = mesh ? mesh->GetSkinningLayer() : nullptr) {
      skin->CollectNodes(outList, false);
    }
  }
}

bool Actor::MeshUsesMaterial(const Mesh* mesh, uint32_t materialNr) {
  // The null test sits in the loop condition, so a missing mesh simply counts as not using the
  // material. CheckIfIsMaterialUsed relies on this when it passes on the result of MeshAt.
  for (uint32_t s = 0; mesh && s < mesh->GetNumSubMeshes(); ++s) {
    if (mesh->GetSubMesh(s)->GetMaterial() == materialNr) {
      return true;
    }
  }
  return false;
}

bool Actor::CheckIfIsMaterialUsed(uint32_t lod, uint32_t materialNr) const {
  for (const Node* node : m_nodes) {
    if (MeshUsesMaterial(MeshAt(node, lod, false), materialNr) || MeshUsesMaterial(MeshAt(node, lod, true), materialNr)) {
      return true;
    }
  }
  return false;
}

void Actor::RemoveAllMeshes() {
  for (Node* node : m_nodes) {
    node->RemoveMeshes();
  }
}

uint32_t Actor::RemoveMeshesWithoutMorphDeformer(uint32_t lod) {
  uint32_t removed = 0;
  for (Node* node : m_nodes) {
    if (lod >= node->GetNumLODLevels() || node->HasMorphDeformer(lod)) {
      continue;
    }
    node->RemoveMesh(lod);
    ++removed;
  }
  return removed;
}

// The bind pose matrices are computed once for the whole skeleton, and each node then receives the
// inverse of its own global matrix. Boxes therefore go stale when bind transforms change.
void Actor::UpdateNodeBoxes(uint32_t lod) {
  MCore::Array<MCore::Matrix> globals(1);
  CalcBindPoseGlobalMatrices(globals);
  for (uint32_t i = 0; i < m_nodes.GetLength(); ++i) {
    m_nodes[i]->CalcOBB(lod, globals[i].Inversed());
  }
}

namespace {

// Turns the first three floats of every element of a layer; positions need no translation here.
void RotateLayer(VertexAttributeLayer* layer, const MCore::Matrix& m) {
  if (!layer || !layer->IsAbstractData()) {
    return;
  }
  auto* data = static_cast<VertexAttributeLayerAbstractData*>(layer);
  const uint32_t size = data->GetAttributeSizeInBytes();
  // Twelve bytes hold the three floats that are turned. Larger elements are stepped over by their
  // full size, and anything after the third float stays untouched.
  if (size < 12) {
    return;
  }
  uint8_t* blocks[2] = {static_cast<uint8_t*>(data->GetOriginalData()), static_cast<uint8_t*>(data->GetData())};
  // Original and current data may be one buffer. Processing it twice would apply the rotation
  // twice.
  const int count = blocks[0] == blocks[1] ? 1 : 2;
  for (int b = 0; b < count; ++b) {
    for (uint32_t v = 0; blocks[b] && v < data->GetNumAttributes(); ++v) {
      float* f = reinterpret_cast<float*>(blocks[b] + static_cast<size_t>(v) * size);
      const MCore::Vector3 r = m.TransformVector(MCore::Vector3(f[0], f[1], f[2]));
      f[0] = r.x;
      f[1] = r.y;
      f[2] = r.z;
    }
  }
}

}  // namespace

// Gives nodes a bind pose without rotation while their global positions stay the same. Rigid
// meshes are turned the other way round, so they keep their place. For each node, out receives the
// matrix that, multiplied by the old global matrix, yields the new one.
void Actor::RemoveBindPoseRotations(MCore::Array<MCore::Matrix>& out) {
  const uint32_t count = m_nodes.GetLength();
  MCore::Array<MCore::Matrix> bindGlobals(1);
  // Taken before the loop, which overwrites the bind transforms these matrices are computed from.
  CalcBindPoseGlobalMatrices(bindGlobals);
  MCore::Array<MCore::Matrix> plain(1);
  plain.Resize(count);
  out.Resize(count);
  MCore::Matrix* globals = m_transformData.GetGlobalMatrices();
  MCore::Matrix* locals = m_transformData.GetLocalMatrices();
  MCore::Matrix* invBind = m_transformData.GetInvBindPoseMatrices();
  Transform* bind = m_transformData.GetBindTransforms();
  uint32_t* changes = m_transformData.GetChangeFlags();
  for (uint32_t i = 0; i < count; ++i) {
    Node* node = m_nodes[i];
    const MCore::Matrix& g = bindGlobals[i];
    MCore::Matrix n;
    if (node->GetFlags() & Node::FLAG_EXCLUDE_FROM_MIRRORING) {
      // Excluded nodes keep their full matrix, so for them the mesh turn below comes out as the
      // identity.
      n = g;
    } else {
      n.SetTranslation(g.GetTranslation());
    }
    plain[i] = n;
    const int32_t parent = node->GetParentIndex();
    // Uses the new global matrix of the parent, which is ready because parents come first. With
    // the parent at (0, 2, 0) and the child at (1, 2, 0), both without rotation, the child's local
    // offset is (1, 0, 0). Under an excluded parent, the child's local rotation cancels that of
    // the parent.
    const MCore::Matrix local = parent < 0 ? n : n * plain[static_cast<uint32_t>(parent)].Inversed();
    if (globals) globals[i] = n;
    if (locals) locals[i] = local;
    const AffineDecomposition parts(local);
    // Only translation and rotation are passed on; the other parts of the decomposition are not
    // carried into the bind transform.
    bind[i] = Transform(parts.GetTranslation(), parts.GetRotation());
    if (changes) changes[i] &= ~1u;
    const MCore::Matrix inverse = n.Inversed();
    out[i] = n * g.Inversed();
    if (invBind) invBind[i] = inverse;
    if (!node->HasMesh()) {
      continue;
    }
    // A vertex v placed by the old matrix g must land on the same spot under n, so it becomes v *
    // g * inverse(n). Both matrices have the same translation, so only a rotation should remain,
    // and the next line removes any rounding residue.
    MCore::Matrix turn = g * inverse;
    turn.SetTranslation(MCore::Vector3());
    for (uint32_t lod = 0; lod < node->GetNumLODLevels(); ++lod) {
      Mesh* mesh = node->GetLOD(lod).mesh.Get<Mesh>();
      // Meshes with deformers are left as they are; only rigid meshes have their stored vertices
      // turned.
      if (!mesh || node->HasDeformableMesh(lod)) {
        continue;
      }
      for (uint32_t l = 0; l < mesh->GetNumVertexAttributeLayers(); ++l) {
        VertexAttributeLayer* layer = mesh->GetVertexAttributeLayer(l);
        const uint32_t type = layer->GetType();
        if (type == VertexAttributeLayerAbstractData::TYPE_POSITIONS || type == VertexAttributeLayerAbstractData::TYPE_NORMALS ||
            type == VertexAttributeLayerAbstractData::TYPE_TANGENTS) {
          RotateLayer(layer, turn);
        }
      }
    }
  }
}

}  // namespace AnimKit
