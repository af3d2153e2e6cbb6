/*
 * Turns an actor's pose into matrices for one placed instance, and keeps its attachments, bounds,
 * materials and list of enabled nodes in step with it. An update runs from motion system, blend
 * setup or recording to local transforms, then local matrices, then global matrices, which
 * controllers may still change before attachments and bounds read them. The matrix walks go over
 * the enabled-node list and read the parent's global matrix first, so that list has to hold
 * ancestors before descendants. The placement is cached behind stale flags, while the scratch
 * matrix buffer lives in the shared actor. A parent instance only pushes matrices to what is
 * attached to it, so it has to be updated before them.
 */
#include "animation/actor/ActorInstance.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorManager.h"
#include "animation/actor/Attachment.h"
#include "animation/actor/NodeGroup.h"
#include "animation/actor/Pose.h"
#include "animation/actor/EyeBlinker.h"
#include "animation/actor/WorldSpaceController.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Core.h"
#include "animation/mcore/Log.h"
#include "animation/mcore/QuaternionLanes.h"
#include "animation/mesh/Material.h"
#include "animation/mesh/Mesh.h"
#include "animation/mesh/MeshDeformerStack.h"
#include "animation/mesh/VertexAttributeLayer.h"
#include "animation/motion/EventManager.h"
#include "animation/motion/MotionLayerSystem.h"
#include "animation/recorder/Recorder.h"
#include "kiv/core/RowProduct.h"

namespace AnimKit {
namespace {

constexpr uint16_t kInstanceCategory = 402;

// Without a kit manager time runs at its normal rate, as the factor is then 1.
float TimeFactor() {
  const AnimKitManager* kit = GetAnimKitManager();
  return kit ? kit->GetGlobalTimeFactor() : 1.0f;
}

// The node's local matrix made from its transform, and its global matrix local x parent, both
// stored. The local rows are Transform::ToMatrix's, made in lanes and kept in registers; the product
// is RowProduct4x4's, each local element broadcast from its row: the same products summed in the
// same order. Rows 0 to 2 end in +0, whose product with the parent's row 3 is made once for the
// three.
[[gnu::always_inline]] inline void MakeLocalAndGlobal(const Transform& t, const MCore::Matrix& parent, MCore::Matrix& local,
                                                      MCore::Matrix& global) {
  // The rotation's w lies at byte 12, so a 16-byte load from there covers bytes 12 to 27 and ends
  // exactly with the 28-byte struct. Any change to the layout would mix up the components or read
  // past the end of the transform array.
  static_assert(offsetof(Transform, position) == 16 && sizeof(Transform) == 28,
                "the rotation's w and the position are loaded as one 16-byte block");
  const __m128 b0 = _mm_loadu_ps(parent.m[0]);
  const __m128 b1 = _mm_loadu_ps(parent.m[1]);
  const __m128 b2 = _mm_loadu_ps(parent.m[2]);
  const __m128 b3 = _mm_loadu_ps(parent.m[3]);
  __m128 l0, l1, l2;
  MCore::RotationRowsLanes(_mm_loadu_ps(&t.rotation.x), l0, l1, l2);
  const __m128 wp = _mm_loadu_ps(&t.rotation.w);  // (w, px, py, pz)
  const __m128 z1 = _mm_shuffle_ps(wp, _mm_set1_ps(1.0f), _MM_SHUFFLE(0, 0, 3, 3));  // (pz, pz, 1, 1)
  const __m128 l3 = _mm_shuffle_ps(wp, z1, _MM_SHUFFLE(2, 0, 2, 1));  // (px, py, pz, 1)
  _mm_storeu_ps(local.m[0], l0);
  _mm_storeu_ps(local.m[1], l1);
  _mm_storeu_ps(local.m[2], l2);
  _mm_storeu_ps(local.m[3], l3);
  // Kept although it is zero for a finite parent: an infinity or NaN in the parent's row 3 then
  // shows up here just as it would in the full product.
  const __m128 zeroTimesB3 = _mm_mul_ps(_mm_setzero_ps(), b3);
  const auto rotationRow = [&](__m128 r) __attribute__((always_inline)) {
    __m128 sum = _mm_mul_ps(KIV::RowElement<0>(r), b0);
    sum = _mm_add_ps(sum, _mm_mul_ps(KIV::RowElement<1>(r), b1));
    sum = _mm_add_ps(sum, _mm_mul_ps(KIV::RowElement<2>(r), b2));
    return _mm_add_ps(sum, zeroTimesB3);
  };
  _mm_storeu_ps(global.m[0], rotationRow(l0));
  _mm_storeu_ps(global.m[1], rotationRow(l1));
  _mm_storeu_ps(global.m[2], rotationRow(l2));
  // Row 3 ends in 1, whose product with the parent's row 3 is that row itself.
  __m128 sum = _mm_mul_ps(KIV::RowElement<0>(l3), b0);
  sum = _mm_add_ps(sum, _mm_mul_ps(KIV::RowElement<1>(l3), b1));
  sum = _mm_add_ps(sum, _mm_mul_ps(KIV::RowElement<2>(l3), b2));
  _mm_storeu_ps(global.m[3], _mm_add_ps(sum, b3));
}

}  // namespace

// The two tests are separate, not an else-if, because a point put into a box whose min lies above
// its max may have to set both sides. A NaN coordinate fails both and leaves its axis alone.
void AABB::Encapsulate(const MCore::Vector3& p) {
  for (int i = 0; i < 3; ++i) {
    if (p[i] < min[i]) min[i] = p[i];
    if (p[i] > max[i]) max[i] = p[i];
  }
}

// The order of the steps matters: the enabled-node list comes first because the matrix walk runs
// over it, the transform data next, then one update that fills the matrices from which the inverse
// matrices and the static bounds are taken.
ActorInstance::ActorInstance(Actor* actor, uint32_t cloneFlags, bool initialUpdate)
    : m_actor(actor),
      m_attachments(kInstanceCategory),
      m_dependencies(kInstanceCategory),
      m_extensions(kInstanceCategory),
      m_controllers(kInstanceCategory),
      m_enabledNodes(kInstanceCategory),
      m_materials(kInstanceCategory) {
  const uint32_t numNodes = actor->GetNumNodes();
  if (MCore::UniqueIdGenerator* ids = MCore::GetIdGenerator()) {
    m_id = ids->GenerateUniqueId();
  }
  EnableAllNodes();
  for (uint32_t i = 0; i < actor->GetNumNodeGroups(); ++i) {
    const NodeGroup* group = actor->GetNodeGroup(i);
    if (!group->GetIsEnabledOnDefault()) {
      group->DisableNodes(this);
    }
  }
  // Applied after the node groups and only ever switching nodes off, so a node stays enabled here
  // only if its groups and its mask for level 0 both allow it.
  for (uint32_t i = 0; i < numNodes; ++i) {
    if (!actor->GetNode(i)->IsEnabledInSkeletalLOD(0)) {
      DisableNode(static_cast<uint16_t>(i));
    }
  }
  // Instances created together start with different timers, so their first bounds updates do not
  // all land on the same frame. A random value of 16384, for example, starts the timer at about
  // 1.0.
  m_boundsTimer = static_cast<float>(MCore::GetRandom()) * 2.0f * (1.0f / 32767.0f);
  m_transformData.InitForActor(actor, cloneFlags, nullptr);
  m_motionSystem = new MotionLayerSystem(this);
  // The second argument has to be true: with false the update returns before it makes any matrix,
  // and the loop below would invert matrices that were never filled.
  UpdateTransformations(0.0f, true);
  MCore::Matrix* globals = m_transformData.GetGlobalMatrices();
  MCore::Matrix* inverse = m_transformData.GetInvBindPoseMatrices();
  for (uint32_t i = 0; i < numNodes; ++i) {
    inverse[i] = globals[i].Inversed();
  }
  UpdateDependencies();
  // The instance holds its own handles, level by level, so CloneMaterials and ReleaseMaterials can
  // change them without touching the actor's lists.
  m_materials.Resize(actor->GetNumLODLevels());
  for (uint32_t lod = 0; lod < actor->GetNumLODLevels(); ++lod) {
    m_materials[lod].SetMemoryCategory(kInstanceCategory);
    for (uint32_t m = 0; m < actor->GetNumMaterials(lod); ++m) {
      m_materials[lod].Add(actor->GetMaterialHandle(lod, m));
    }
  }
  // The weights are set up from level 0 but looked up by name ID later, so ApplyMorphTargets can
  // use them with the morph setup of whichever level is current.
  m_morphSetupInstance.InitFromMorphSetup(actor->GetMorphSetup(0));
  if (initialUpdate) {
    UpdateMeshDeformers(0.0f);
  }
  CalcStaticBounds();
  // Registered last, so the manager gets to know the instance only once its matrices, materials
  // and bounds exist.
  if (ActorManager* manager = GetActorManager()) {
    manager->RegisterActorInstance(this);
  }
}

// Deletes what the instance owns, but not the instances attached to it: those are detached and
// live on. Extensions and controllers go first, while the motion system and blend setup they may
// refer to still exist.
ActorInstance::~ActorInstance() {
  RemoveAllExtensionObjects(true);
  RemoveAllWorldSpaceControllers(true);
  delete m_motionSystem;
  m_motionSystem = nullptr;
  delete m_blendSetupInstance;
  m_blendSetupInstance = nullptr;
  delete m_eyeBlinker;
  m_eyeBlinker = nullptr;
  ActorManager* manager = GetActorManager();
  for (Attachment* a : m_attachments) {
    ActorInstance* attached = a->GetAttachedInstance();
    // The links are cleared before RefreshRootList, so the manager sees the attached instance as
    // one without a parent.
    attached->m_parent = nullptr;
    attached->m_selfAttachment = nullptr;
    --attached->m_attachCount;
    if (manager) {
      manager->RefreshRootList(attached);
    }
    delete a;
  }
  // These records are deleted by now. The list has to be empty before the parent's
  // RemoveAttachment runs its recursive scheduler calls from the root above this instance.
  m_attachments.Free();
  if (m_parent) {
    m_parent->RemoveAttachment(this, true);
  }
  if (manager) {
    manager->UnregisterActorInstance(this);
  }
  // A recording must not sample this instance after it is gone.
  if (Recorder* recorder = GetRecorder()) {
    recorder->RemoveActorInstance(this);
  }
  if (EventManager* events = GetEventManager()) {
    events->OnDeleteActorInstance(this);
  }
}

// The instance owns the system it is given and deletes it in its destructor. With deletePrevious
// false the old one passes to the caller; setting the same pointer again deletes nothing.
void ActorInstance::SetMotionSystem(MotionLayerSystem* system, bool deletePrevious) {
  if (deletePrevious && system != m_motionSystem) {
    delete m_motionSystem;
  }
  m_motionSystem = system;
}

void ActorInstance::SetIsVisible(bool visible) {
  m_flags = visible ? (m_flags | FLAG_VISIBLE) : (m_flags & ~FLAG_VISIBLE);
}

// The early return keeps the instance from being put into the schedule twice or taken out twice.
// Without a manager only the flag changes.
void ActorInstance::SetIsEnabled(bool enabled) {
  if (enabled == GetIsEnabled()) {
    return;
  }
  m_flags = enabled ? (m_flags | FLAG_ENABLED) : (m_flags & ~FLAG_ENABLED);
  ActorManager* manager = GetActorManager();
  if (!manager) {
    return;
  }
#pragma omp critical(AnimKitInstanceEnable)
  {
    // The named critical section lets one thread at a time change the schedule, as instances may
    // be switched on or off from several OpenMP threads.
    if (enabled) {
      manager->GetScheduler()->RecursiveInsertActorInstance(this, 0);
    } else {
      manager->GetScheduler()->RecursiveRemoveActorInstance(this, 0);
    }
  }
}

// --- Transforms --------------------------------------------------------------------------------

void ActorInstance::SetLocalTransform(uint32_t node, const Transform& t) { m_transformData.GetLocalTransforms()[node] = t; }

// Moves with a squared length of at most 1e-5 are dropped, without marking the node as changed:
// 0.003 units gives 9e-6 and is ignored, 0.004 gives 1.6e-5 and is stored. The comparison is with
// the stored position, so a slow drift gets through once its total is large enough.
void ActorInstance::SetLocalPosition(uint32_t node, const MCore::Vector3& p) {
  Transform& t = m_transformData.GetLocalTransforms()[node];
  if (m_transformData.Owns(TransformData::OWN_LOCAL_MATRICES | TransformData::OWN_LOCAL_TRANSFORMS) &&
      (p - t.position).SquareLength() <= 1e-5f) {
    return;
  }
  t.position = p;
  m_transformData.GetChangeFlags()[node] |= TransformData::CHANGED_LOCAL;
}

// Works like SetLocalPosition, but compares each component with a tolerance of 1e-5. A quaternion
// and its negation describe the same rotation yet differ here, so a flipped sign is stored and
// marks the node as changed.
void ActorInstance::SetLocalRotation(uint32_t node, const MCore::Quaternion& q) {
  Transform& t = m_transformData.GetLocalTransforms()[node];
  if (m_transformData.Owns(TransformData::OWN_LOCAL_MATRICES | TransformData::OWN_LOCAL_TRANSFORMS)) {
    const MCore::Quaternion& o = t.rotation;
    if (std::fabs(q.x - o.x) <= 1e-5f && std::fabs(q.y - o.y) <= 1e-5f && std::fabs(q.z - o.z) <= 1e-5f &&
        std::fabs(q.w - o.w) <= 1e-5f) {
      return;
    }
  }
  t.rotation = q;
  m_transformData.GetChangeFlags()[node] |= TransformData::CHANGED_LOCAL;
}

void ActorInstance::MakeLocalMatrix(uint32_t node, MCore::Matrix& out) const {
  out = m_transformData.GetLocalTransforms()[node].ToMatrix();
}

// Rebuilds the instance's own matrix only when it is marked stale, so code that changes scale,
// rotation or position has to set m_localWorldStale. The product with the parent's matrix depends
// on it and is dropped along with it.
void ActorInstance::UpdateLocalWorldMatrix() {
  if (!m_localWorldStale) {
    return;
  }
  m_localWorldMatrix = MCore::Matrix::FromScaleRotTrans(m_scale, m_rotation, m_position);
  m_localWorldStale = false;
  m_placedWorldKnown = false;
}

// The instance's matrix times the matrix of what it hangs on, worked out once and then reused.
// Whoever changes m_parentWorldMatrix has to clear m_placedWorldKnown, or the old placement is
// returned. The reference is to a member, so a later placement change alters what it shows.
const MCore::Matrix& ActorInstance::PlacedWorldMatrix() {
  UpdateLocalWorldMatrix();
  if (!m_placedWorldKnown) {
    m_placedWorld = m_localWorldMatrix * m_parentWorldMatrix;
    m_placedWorldKnown = true;
  }
  return m_placedWorld;
}

// Used where the global matrices cannot follow at once, because a skin attachment first has to
// take matrices from its parent. Nodes that are not enabled keep their previous local matrices.
void ActorInstance::UpdateLocalMatrices() {
  UpdateLocalWorldMatrix();
  MCore::Matrix* locals = m_transformData.GetLocalMatrices();
  const Transform* transforms = m_transformData.GetLocalTransforms();
  for (uint16_t n : m_enabledNodes) {
    locals[n] = transforms[n].ToMatrix();
  }
}

template <bool makeLocals>
void ActorInstance::MakeGlobalMatrices() {
  // A world-space controller may move the placement after the local matrices were made (a ragdoll
  // follows its pelvis) and then asks for the global matrices again: the placement is the current one.
  m_worldMatrix = PlacedWorldMatrix();
  MCore::Matrix* locals = m_transformData.GetLocalMatrices();
  MCore::Matrix* globals = m_transformData.GetGlobalMatrices();
  const Transform* transforms = m_transformData.GetLocalTransforms();
  Node* const* nodes = m_actor->GetNodes();
  const MCore::Matrix& world = m_worldMatrix;
  // The parent's global matrix must already be the new one, which holds as long as the list has
  // ancestors first. A parent that is not in the list is read as it was last stored.
  for (uint16_t n : m_enabledNodes) {
    const int32_t parent = nodes[n]->GetParentIndex();
    const MCore::Matrix& above = parent < 0 ? world : globals[parent];
    if constexpr (makeLocals) {
      MakeLocalAndGlobal(transforms[n], above, locals[n], globals[n]);
    } else {
      // Writes into its first argument. The local matrix is used as stored, so changes made
      // straight to the matrices survive this walk, while the other variant overwrites them from
      // the transforms.
      locals[n].Multiply(globals[n], above);
    }
  }
}

void ActorInstance::UpdateGlobalMatrices() { MakeGlobalMatrices<false>(); }

// One walk: a node's global matrix reads its own local matrix and its parent's global one, never
// another node's local matrix, so making each local matrix just before its product gives what the
// two walks gave.
void ActorInstance::UpdateLocalAndGlobalMatrices() { MakeGlobalMatrices<true>(); }

// Unlike the full walk it leaves nodes without a parent alone: they keep the global matrix already
// stored and are not multiplied by the instance's placement.
void ActorInstance::UpdateSkinGlobalMatrices() {
  MCore::Matrix* locals = m_transformData.GetLocalMatrices();
  MCore::Matrix* globals = m_transformData.GetGlobalMatrices();
  for (uint16_t n : m_enabledNodes) {
    const int32_t parent = m_actor->GetNode(n)->GetParentIndex();
    if (parent >= 0) {
      locals[n].Multiply(globals[n], globals[parent]);
    }
  }
}

// With a matrix given, the node takes it as its global one and its local one is worked back from
// the parent; the children are then called with null and get local times parent. With a parent at
// x = 1 and a matrix at x = 3, neither rotated, the local matrix ends up at x = 2. The walk
// follows child links, so it also reaches nodes that are not enabled.
void ActorInstance::SetGlobalMatrixRecursive(uint32_t node, const MCore::Matrix* m, MCore::Matrix* globals) {
  const int32_t parent = m_actor->GetNode(node)->GetParentIndex();
  MCore::Matrix* locals = m_transformData.GetLocalMatrices();
  if (m) {
    globals[node] = *m;
    locals[node] = parent < 0 ? *m : *m * globals[parent].Inversed();
  } else if (parent >= 0) {
    locals[node].Multiply(globals[node], globals[parent]);
  }
  const Node* n = m_actor->GetNode(node);
  for (uint32_t i = 0; i < n->GetNumChildNodes(); ++i) {
    SetGlobalMatrixRecursive(n->GetChildIndex(i), nullptr, globals);
  }
}

// Works on the caller's arrays and leaves the instance's own matrices as they are. Both arrays get
// an entry per node, but only the entries of enabled nodes are filled.
void ActorInstance::CalcGlobalMatrices(const Pose& pose, MCore::Array<MCore::Matrix>& outLocal,
                                       MCore::Array<MCore::Matrix>& outGlobal) {
  const uint32_t n = m_actor->GetNumNodes();
  outLocal.Resize(n);
  outGlobal.Resize(n);
  for (uint16_t node : m_enabledNodes) {
    outLocal[node] = pose.GetTransform(node).ToMatrix();
  }
  const MCore::Matrix& world = PlacedWorldMatrix();
  for (uint16_t node : m_enabledNodes) {
    const int32_t parent = m_actor->GetNode(node)->GetParentIndex();
    outLocal[node].Multiply(outGlobal[node], parent < 0 ? world : outGlobal[static_cast<uint32_t>(parent)]);
  }
}

Transform ActorInstance::FoldedTransform(const Pose& pose, uint32_t node, int32_t traj, int32_t extr) const {
  // The extraction node's motion moved onto the trajectory node, for a chain computation only.
  const Transform* bind = m_transformData.GetBindTransforms();
  const Transform& lt = pose.GetTransform(static_cast<uint32_t>(traj));
  const Transform& lx = pose.GetTransform(static_cast<uint32_t>(extr));
  // With the trajectory at (5, 0, 0), the extraction node at (5, 0, 1) and the trajectory's bind
  // position at the origin, the result is (0, 0, 1): the distance travelled is gone and the sway
  // stays.
  if (node == static_cast<uint32_t>(extr)) {
    Transform t;
    // The conjugate stands in for the inverse, which holds only for unit quaternions, so the
    // pose's rotations have to be normalized.
    t.rotation = lt.rotation.Conjugate() * bind[extr].rotation * lx.rotation;
    t.position = bind[traj].position + (lx.position - lt.position);
    return t;
  }
  // Any other node gets the trajectory's bind transform, so callers must ask IsFoldedNode first
  // and pass only the two folded nodes.
  return bind[traj];
}

// Returns a reference into the pose where nothing has to be folded, and one to scratch otherwise.
// The result is therefore good only while both live and until scratch is used for the next node.
const Transform& ActorInstance::ChainTransformOf(const Pose& pose, uint32_t node, bool applyMotionExtraction,
                                                int32_t traj, int32_t extr, Transform& scratch) const {
  if (applyMotionExtraction && traj >= 0 && extr >= 0 && IsFoldedNode(node, traj, extr)) {
    scratch = FoldedTransform(pose, node, traj, extr);
    return scratch;
  }
  return pose.GetTransform(node);
}

Transform ActorInstance::GetChainTransform(const Pose& pose, uint32_t node, bool applyMotionExtraction) const {
  Transform scratch;
  // Returned by value, so the result is copied before the local scratch goes out of scope.
  return ChainTransformOf(pose, node, applyMotionExtraction, m_actor->GetTrajectoryNodeIndex(),
                          m_actor->GetMotionExtractionNodeIndex(), scratch);
}

MCore::Vector3 ActorInstance::GetChainPosition(const Pose& pose, uint32_t node, bool applyMotionExtraction) const {
  const int32_t traj = m_actor->GetTrajectoryNodeIndex();
  const int32_t extr = m_actor->GetMotionExtractionNodeIndex();
  // Has to make the same choice as ChainTransformOf; it is repeated here so that an ordinary node
  // costs only the reading of its position.
  if (applyMotionExtraction && traj >= 0 && extr >= 0 && IsFoldedNode(node, traj, extr)) {
    return FoldedTransform(pose, node, traj, extr).position;
  }
  return pose.GetTransform(node).position;
}

// Flattened: the matrix product of every node in the chain is then made in place, not called.
[[gnu::flatten]] void ActorInstance::UpdateGlobalMatricesForNodes(const Pose& pose, MCore::Array<MCore::Matrix>& outLocal,
                                            MCore::Array<MCore::Matrix>& outGlobal, const MCore::Array<uint32_t>& chain,
                                            bool applyMotionExtraction, uint32_t knownTop) {
  // With all links known, or an empty chain, there is nothing to make, and the output arrays are
  // not even resized.
  if (chain.GetLength() <= knownTop) {
    return;
  }
  const uint32_t n = m_actor->GetNumNodes();
  // When knownTop is above 0, the global matrices of those top links are read from these arrays,
  // so the caller has to pass the same arrays, already one entry per node, that an earlier call
  // filled for the same pose.
  outLocal.Resize(n);
  outGlobal.Resize(n);
  const int32_t traj = m_actor->GetTrajectoryNodeIndex();
  const int32_t extr = m_actor->GetMotionExtractionNodeIndex();
  // Only the trajectory and extraction nodes fold; every other node's matrix is made straight from
  // the pose's transform, with no copy of it on the way.
  Transform folded;
  // Only a node hanging on the instance itself reads the instance's world matrix: a chain has one,
  // at its top.
  const MCore::Matrix& world = PlacedWorldMatrix();
  // The arrays are sized above: their places are read once, not again after every matrix stored.
  Node* const* nodes = m_actor->GetNodes();
  MCore::Matrix* locals = outLocal.GetPtr();
  MCore::Matrix* globals = outGlobal.GetPtr();
  const uint32_t* links = chain.GetPtr();
  const uint32_t length = chain.GetLength();
  // The chain lists the lowest node first and the topmost last, so it is walked backwards. With
  // the chain 9, 4, 1 and knownTop 1, the walk makes node 4 and then node 9, and reads node 1's
  // global matrix as already made.
  for (uint32_t i = length - knownTop; i > 0; --i) {
    const uint32_t node = links[i - 1];
    const int32_t parent = nodes[node]->GetParentIndex();
    // The first test is true only for the last link when knownTop is 0. That link hangs on the
    // instance even if it has a parent, since the parent is not part of the chain and its matrix
    // may be unset.
    const MCore::Matrix& above = i == length || parent < 0 ? world : globals[static_cast<uint32_t>(parent)];
    MakeLocalAndGlobal(ChainTransformOf(pose, node, applyMotionExtraction, traj, extr, folded), above, locals[node],
                       globals[node]);
  }
}

void ActorInstance::DrawSkeleton(const Pose& pose, uint32_t colour, bool foldTrajectory) {
  EventManager* events = GetEventManager();
  if (!events) {
    return;
  }
  MCore::Array<MCore::Matrix> locals(1, 16);
  MCore::Array<MCore::Matrix> globals(1, 16);
  if (foldTrajectory) {
    // The whole hierarchy as one chain per node would be quadratic: fold once into a copy instead.
    Pose folded = pose;
    const int32_t traj = m_actor->GetTrajectoryNodeIndex();
    const int32_t extr = m_actor->GetMotionExtractionNodeIndex();
    if (traj >= 0 && extr >= 0) {
      const Transform* bind = m_transformData.GetBindTransforms();
      const Transform lt = pose.GetTransform(static_cast<uint32_t>(traj));
      const Transform lx = pose.GetTransform(static_cast<uint32_t>(extr));
      // The same folding as in FoldedTransform and ApplyTrajectoryNode; a change to one has to be
      // made in all three, or the drawn skeleton parts from the animated one.
      folded.GetTransform(static_cast<uint32_t>(extr)).rotation = lt.rotation.Conjugate() * bind[extr].rotation * lx.rotation;
      folded.GetTransform(static_cast<uint32_t>(extr)).position = bind[traj].position + (lx.position - lt.position);
      folded.GetTransform(static_cast<uint32_t>(traj)) = bind[traj];
    }
    CalcGlobalMatrices(folded, locals, globals);
  } else {
    CalcGlobalMatrices(pose, locals, globals);
  }
  for (uint16_t n : m_enabledNodes) {
    const int32_t parent = m_actor->GetNode(n)->GetParentIndex();
    if (parent >= 0) {
      events->OnDrawLine(globals[n].GetTranslation(), globals[static_cast<uint32_t>(parent)].GetTranslation(), colour);
    }
  }
}

// Nodes that are not enabled keep what the pose held before. On the slower path the pose's size is
// not checked, so it needs an entry for each enabled node.
void ActorInstance::CopyLocalTransformsTo(Pose& pose) const {
  const Transform* transforms = m_transformData.GetLocalTransforms();
  const uint32_t numNodes = m_actor->GetNumNodes();
  // A node is listed at most once, so a full list holds every node: the pose takes them in one block.
  if (m_enabledNodes.GetLength() == numNodes && pose.GetNumTransforms() >= numNodes) {
    std::copy_n(transforms, numNodes, pose.GetTransforms());
    return;
  }
  for (uint16_t n : m_enabledNodes) {
    pose.GetTransform(n) = transforms[n];
  }
}

// Folds the travelled motion out of the live local transforms and puts the trajectory node back to
// its bind transform. Meant to run once for each evaluated pose: a second run would multiply the
// bind rotations into the extraction node again.
void ActorInstance::ApplyTrajectoryNode() {
  const int32_t traj = m_actor->GetTrajectoryNodeIndex();
  const int32_t extr = m_actor->GetMotionExtractionNodeIndex();
  if (traj < 0 || extr < 0) {
    return;
  }
  const Transform* local = m_transformData.GetLocalTransforms();
  const Transform* bind = m_transformData.GetBindTransforms();
  const Transform lt = local[traj];
  const Transform lx = local[extr];
  SetLocalRotation(static_cast<uint32_t>(extr), lt.rotation.Conjugate() * bind[extr].rotation * lx.rotation);
  SetLocalPosition(static_cast<uint32_t>(extr), bind[traj].position + (lx.position - lt.position));
  // Written straight into the array, with neither a tolerance nor a change flag, so the trajectory
  // node always holds its exact bind transform afterwards.
  SetLocalTransform(static_cast<uint32_t>(traj), bind[traj]);
}

// Moves the instance itself by the motion taken out of the pose. The step is scaled per axis, so a
// delta of 1 along x at scale 2 moves it by 2. Without the stale flag the next update would go on
// using the old placement matrix.
void ActorInstance::ApplyMotionExtractionDelta(const Transform& delta) {
  if (m_actor->GetTrajectoryNodeIndex() < 0 || m_actor->GetMotionExtractionNodeIndex() < 0) {
    return;
  }
  m_position += MCore::Vector3(delta.position.x * m_scale.x, delta.position.y * m_scale.y, delta.position.z * m_scale.z);
  m_rotation = m_rotation * delta.rotation;
  m_localWorldStale = true;
}

// The array belongs to the actor's buffer, which the actor's instances share, so its content holds
// only until another instance fills it.
MCore::Array<MCore::Vector3>& ActorInstance::GetNodeScales() {
  MCore::Array<MCore::Vector3>& scales = m_actor->GetNodeMatrixBuffer().GetScales();
  if (scales.IsEmpty()) {
    scales.Resize(m_actor->GetNumNodes());
    FillNodeScales(scales);
  }
  return scales;
}

void ActorInstance::FillNodeScales(MCore::Array<MCore::Vector3>& scales) {
  // The parent comes first on purpose: if both instances use the same actor they write to the same
  // array, and this instance's scale has to be the one left in it. Skin attachments do not go up
  // to their parent.
  if (m_parent && m_selfAttachment && !m_selfAttachment->IsSkinAttachment()) {
    NodeMatrixBuffer& parentBuffer = m_parent->GetActor()->GetNodeMatrixBuffer();
    parentBuffer.CopyFromActorInstance(m_parent);
    m_parent->FillNodeScales(parentBuffer.GetScales());
  }
  if (scales.GetLength() < m_actor->GetNumNodes()) {
    scales.Resize(m_actor->GetNumNodes());
  }
  for (MCore::Vector3& s : scales) {
    s = m_scale;
  }
}

// --- Update ------------------------------------------------------------------------------------

void ActorInstance::UpdateTransformations(float timeDelta, bool updateMatrices) {
  // Advances the animation by the scaled time and, if updateMatrices is set, carries it through to
  // matrices, controllers, attachments and bounds. With it false, and outside playback, only the
  // animation time moves on and the function returns early, leaving matrices and attachments as
  // they were.
  const float dt = timeDelta * TimeFactor();
  const bool skin = IsSkinAttachment();
  // Such an attachment has no pose of its own: its motion system still advances in time but is
  // told not to produce a pose, and the steps for morph targets, local matrices and controllers
  // are skipped.
  const bool allFromParent = skin && m_selfAttachment->TakesAllMatricesFromParent();
  // In playback the recorder places the instance and its nodes instead of the motions; a played
  // back blend-setup state is evaluated so that its pose buffers follow it.
  const Recorder* recorder = GetRecorder();
  if (recorder && recorder->IsInPlayMode() && recorder->HasRecorded(this)) {
    if (recorder->GetRecordBlendSetupStates() && m_blendSetupInstance) {
      m_blendSetupInstance->Evaluate();
    }
    const float time = recorder->GetPlaybackTime();
    recorder->PlayBackPlacement(time, this);
    if (recorder->GetRecordTransforms()) {
      recorder->PlayBackNodes(time, this);
    }
    UpdateLocalAndGlobalMatrices();
    m_transformData.ClearChangeFlags();
    UpdateAttachments();
    UpdateNodeBoundsTimer(dt);
    return;
  }
  // A blend setup takes the place of the motion system: while one is set, the motion system is not
  // updated here.
  if (m_blendSetupInstance) {
    m_blendSetupInstance->Update(dt);
    if (!updateMatrices) {
      return;
    }
    m_blendSetupInstance->EvaluateAfterUpdate();
    // A pose shorter than the skeleton (nothing evaluated into it) leaves the nodes as they are.
    const Pose& pose = m_blendSetupInstance->GetOutputPose();
    if (pose.GetNumTransforms() >= m_actor->GetNumNodes()) {
      pose.ApplyToActorInstance(this);
    }
    ApplyTrajectoryNode();
  } else {
    if (m_motionSystem) {
      m_motionSystem->Update(dt, updateMatrices && !allFromParent);
    }
    if (!updateMatrices) {
      return;
    }
  }
  if (m_eyeBlinker) {
    m_eyeBlinker->Update(dt);
  }
  if (!skin) {
    // Morph targets run before the matrices are made because they may change local transforms.
    // Controllers run after, as they work on global matrices. The change flags are cleared last,
    // when nothing in this update needs them any more.
    ApplyMorphTargets();
    UpdateLocalAndGlobalMatrices();
    UpdateWorldSpaceControllers(dt);
    m_transformData.ClearChangeFlags();
  } else {
    if (!allFromParent) {
      ApplyMorphTargets();
      UpdateLocalMatrices();
    }
    // Built already by the local matrices, if any; without them its placement still moves it.
    m_worldMatrix = PlacedWorldMatrix();
    // Relies on the matrices which the parent's UpdateAttachments copied into the skin entries, so
    // the parent has to be updated first or the skin follows it one update late.
    m_selfAttachment->ApplySkinMatrices();
    if (!allFromParent) {
      // The matrices taken over may have replaced local ones, so nodes below them need new global
      // matrices before the controllers run.
      UpdateSkinGlobalMatrices();
      UpdateWorldSpaceControllers(dt);
      m_transformData.ClearChangeFlags();
    }
  }
  // Runs after the controllers so that attached instances receive the final matrices.
  UpdateAttachments();
  UpdateNodeBoundsTimer(dt);
}

void ActorInstance::SetBlendSetupInstance(BlendSetupInstance* instance, bool deletePrevious) {
  if (deletePrevious && instance != m_blendSetupInstance) {
    delete m_blendSetupInstance;
  }
  m_blendSetupInstance = instance;
}

// The previous blinker is always deleted, as there is no flag to keep it. Passing null removes the
// blinker.
void ActorInstance::SetEyeBlinker(EyeBlinker* blinker) {
  if (blinker != m_eyeBlinker) {
    delete m_eyeBlinker;
  }
  m_eyeBlinker = blinker;
}

// Covers only bounds made from node positions, which need no more than the matrices just made.
// Mesh-based bounds are left to UpdateMeshDeformers.
void ActorInstance::UpdateNodeBoundsTimer(float dt) {
  if ((m_flags & FLAG_BOUNDSUPDATE) && m_boundsType == BOUNDS_NODES) {
    m_boundsTimer += dt;
    if (m_boundsTimer >= m_boundsInterval) {
      UpdateBounds(m_lodLevel, BOUNDS_NODES, m_boundsItemFrequency);
      // The timer restarts at zero and the excess is dropped: with an interval of 0.1 and a timer
      // at 0.25 there is one update, not two.
      m_boundsTimer = 0.0f;
    }
  }
}

// For a caller that drives the timer itself: it serves every bounds type and takes the time as
// given, without the global time factor.
void ActorInstance::AdvanceBoundsTimer(float dt) {
  if ((m_flags & FLAG_BOUNDSUPDATE) == 0) return;
  m_boundsTimer += dt;
  if (m_boundsTimer >= m_boundsInterval) {
    UpdateBounds(m_lodLevel, m_boundsType, m_boundsItemFrequency);
    m_boundsTimer = 0.0f;
  }
}

void ActorInstance::UpdateMeshDeformers(float timeDelta) {
  const float dt = timeDelta * TimeFactor();
  // Deforming comes before the bounds, so that bounds measured from meshes see this frame's
  // vertices.
  m_actor->UpdateMeshDeformers(this, dt);
  if (m_flags & FLAG_BOUNDSUPDATE) {
    m_boundsTimer += dt;
    if (m_boundsTimer >= m_boundsInterval) {
      UpdateBounds(m_lodLevel, m_boundsType, m_boundsItemFrequency);
      m_boundsTimer = 0.0f;
    }
  }
}

void ActorInstance::ApplyMorphTargets() {
  const MorphSetup* setup = m_actor->GetMorphSetup(m_lodLevel);
  if (!setup) {
    return;
  }
  for (uint32_t i = 0; i < setup->GetNumMorphTargets(); ++i) {
    PMorphTarget* target = setup->GetMorphTarget(i);
    const MorphSetupInstance::MorphTarget* weight = m_morphSetupInstance.FindMorphTargetByID(target->GetNameID());
    // A target is skipped if the instance has no weight for it or the weight is within 0.0001 of
    // zero. The absolute value lets negative weights through.
    if (weight && std::fabs(weight->weight) > 1e-4f) {
      target->Apply(this, weight->weight);
    }
  }
}

void ActorInstance::UpdateWorldSpaceControllers(float timeDelta) {
  bool scalesFilled = false;
  NodeMatrixBuffer& buffer = m_actor->GetNodeMatrixBuffer();
  for (WorldSpaceController* c : m_controllers) {
    // The blend advances before the weight is tested. Otherwise a controller fading in from 0
    // would be skipped each time and never start.
    c->UpdateBlend(timeDelta);
    if (c->GetWeight() <= 0.0f) {
      continue;
    }
    // Copied afresh for each active controller, so each one works on the result of those before it
    // and their order in the list matters.
    buffer.CopyFromActorInstance(this);
    if (!scalesFilled) {
      FillNodeScales(buffer.GetScales());
      scalesFilled = true;
    }
    // The controller writes only to the shared buffer; the next call mixes that into the instance
    // by the controller's weight and its per-node bytes.
    c->Update(buffer, timeDelta);
    buffer.BlendIntoActorInstance(this, c->GetWeight(), c->GetNodeBytes());
  }
}

void ActorInstance::UpdateAttachments() {
  const MCore::Matrix* globals = m_transformData.GetGlobalMatrices();
  const MCore::Matrix* locals = m_transformData.GetLocalMatrices();
  for (Attachment* a : m_attachments) {
    ActorInstance* attached = a->GetAttachedInstance();
    if (!a->IsSkinAttachment()) {
      // An ordinary attachment is placed by a single node's global matrix. A skin attachment takes
      // the whole instance's placement and, below, a matrix pair for each node it shares with the
      // parent.
      attached->SetParentWorldMatrix(globals[a->GetParentNodeIndex()]);
      continue;
    }
    attached->SetParentWorldMatrix(m_worldMatrix);
    for (uint32_t i = 0; i < a->GetNumSkinEntries(); ++i) {
      Attachment::SkinEntry& e = a->GetSkinEntry(i);
      if (e.parentNode) {
        const uint32_t p = static_cast<uint32_t>(e.parentNode->GetNodeIndex());
        e.localMatrix = locals[p];
        e.globalMatrix = globals[p];
      }
    }
  }
}

// --- Attachments -------------------------------------------------------------------------------

ActorInstance* ActorInstance::FindAttachmentRoot() {
  // Returns the instance itself when it is not attached. The parent links must not form a ring, or
  // the walk would not end.
  ActorInstance* i = this;
  while (i->m_parent) {
    i = i->m_parent;
  }
  return i;
}

// Takes over the record and links both instances. The root is taken out of the schedule before the
// tree changes and is not put back here; the two overloads below do that afterwards.
void ActorInstance::AddAttachment(Attachment* attachment) {
  ActorManager* manager = GetActorManager();
  ActorInstance* root = FindAttachmentRoot();
  if (manager) {
    manager->GetScheduler()->RecursiveRemoveActorInstance(root, 0);
  }
  m_attachments.Add(attachment);
  ActorInstance* attached = attachment->GetAttachedInstance();
  ++attached->m_attachCount;
  attached->m_parent = this;
  if (manager) {
    manager->RefreshRootList(attached);
  }
}

void ActorInstance::AddAttachment(int32_t parentNode, ActorInstance* instance) {
  AddAttachment(new Attachment(this, parentNode, instance));
  ActorInstance* root = FindAttachmentRoot();
  // The root goes back into the schedule only if it is enabled, so attaching something to a
  // disabled tree does not start updating it.
  if (ActorManager* manager = GetActorManager(); manager && root->GetIsEnabled()) {
    manager->GetScheduler()->RecursiveInsertActorInstance(root, 0);
  }
}

void ActorInstance::AddSkinAttachment(ActorInstance* instance) {
  AddAttachment(new Attachment(this, instance));
  ActorInstance* root = FindAttachmentRoot();
  if (ActorManager* manager = GetActorManager(); manager && root->GetIsEnabled()) {
    manager->GetScheduler()->RecursiveInsertActorInstance(root, 0);
  }
}

// The tree is taken out of the schedule while its links still show its old shape, then relinked
// and put back.
void ActorInstance::RemoveAttachment(uint32_t position, bool deleteRecord) {
  ActorManager* manager = GetActorManager();
  ActorInstance* root = FindAttachmentRoot();
  if (manager) {
    manager->GetScheduler()->RecursiveRemoveActorInstance(root, 0);
  }
  Attachment* record = m_attachments[position];
  ActorInstance* detached = record->GetAttachedInstance();
  --detached->m_attachCount;
  detached->m_selfAttachment = nullptr;
  detached->m_parent = nullptr;
  if (manager) {
    manager->RefreshRootList(detached);
  }
  // Drops the last matrix pushed by the former parent, which would otherwise go on placing the
  // detached instance.
  detached->SetParentWorldMatrix(MCore::Matrix());
  if (deleteRecord) {
    delete record;
  }
  m_attachments.Remove(position);
  if (manager) {
    manager->GetScheduler()->RecursiveInsertActorInstance(root, 0);
    // Only a caller that keeps the record gets the detached instance scheduled on its own. The
    // destructor passes true, so an instance about to disappear is not put back.
    if (!deleteRecord) {
      manager->GetScheduler()->RecursiveInsertActorInstance(detached, 0);
    }
  }
}

bool ActorInstance::RemoveAttachment(ActorInstance* instance, bool deleteRecord) {
  const int32_t i = FindAttachmentIndex(instance);
  if (i < 0) {
    return false;
  }
  RemoveAttachment(static_cast<uint32_t>(i), deleteRecord);
  return true;
}

void ActorInstance::RemoveAllAttachments(bool deleteRecords) {
  // Taking the last one each time means no remaining record has to move up, and no position is
  // skipped as the list shrinks.
  while (!m_attachments.IsEmpty()) {
    RemoveAttachment(m_attachments.GetLength() - 1, deleteRecords);
  }
}

int32_t ActorInstance::FindAttachmentIndex(const ActorInstance* instance) const {
  for (uint32_t i = 0; i < m_attachments.GetLength(); ++i) {
    if (m_attachments[i]->GetAttachedInstance() == instance) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

bool ActorInstance::IsSkinAttachment() const { return m_selfAttachment && m_selfAttachment->IsSkinAttachment(); }

// --- Controllers and extension objects ---------------------------------------------------------

void ActorInstance::RemoveWorldSpaceController(WorldSpaceController* controller, bool deleteIt) {
  // A controller that is not in this list is left alone, and is not deleted even with deleteIt
  // set.
  const int32_t i = m_controllers.Find(controller);
  if (i >= 0) {
    RemoveWorldSpaceController(static_cast<uint32_t>(i), deleteIt);
  }
}

void ActorInstance::RemoveWorldSpaceController(uint32_t position, bool deleteIt) {
  if (deleteIt) {
    delete m_controllers[position];
  }
  m_controllers.Remove(position);
}

// With deleteThem false the pointers are simply forgotten, so the caller has to hold them already
// and becomes their owner.
void ActorInstance::RemoveAllWorldSpaceControllers(bool deleteThem) {
  if (deleteThem) {
    for (WorldSpaceController* c : m_controllers) {
      delete c;
    }
  }
  m_controllers.Free();
}

WorldSpaceController* ActorInstance::FindWorldSpaceControllerByType(uint32_t type) const {
  const int32_t i = FindWorldSpaceControllerIndexByType(type);
  return i < 0 ? nullptr : m_controllers[static_cast<uint32_t>(i)];
}

// Gives the first match in list order if several controllers share a type, and -1 if none has it.
int32_t ActorInstance::FindWorldSpaceControllerIndexByType(uint32_t type) const {
  for (uint32_t i = 0; i < m_controllers.GetLength(); ++i) {
    if (m_controllers[i]->GetType() == type) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

// The clones are bound to this instance and added after the controllers it already has; nothing is
// replaced or checked for duplicates.
void ActorInstance::CloneWorldSpaceControllersFrom(const ActorInstance* other) {
  for (WorldSpaceController* c : other->m_controllers) {
    m_controllers.Add(c->Clone(this));
  }
}

void ActorInstance::RemoveExtensionObject(ActorInstanceExtension* object, bool deleteIt) {
  const int32_t i = m_extensions.Find(object);
  if (i >= 0) {
    RemoveExtensionObject(static_cast<uint32_t>(i), deleteIt);
  }
}

void ActorInstance::RemoveExtensionObject(uint32_t position, bool deleteIt) {
  if (deleteIt) {
    delete m_extensions[position];
  }
  m_extensions.Remove(position);
}

void ActorInstance::RemoveAllExtensionObjects(bool deleteThem) {
  if (deleteThem) {
    for (ActorInstanceExtension* e : m_extensions) {
      delete e;
    }
  }
  m_extensions.Free();
}

void ActorInstance::CloneExtensionObjectsFrom(const ActorInstance* other, uint32_t flags) {
  for (ActorInstanceExtension* e : other->m_extensions) {
    m_extensions.Add(e->Clone(this, flags));
  }
}

// Rebuilt from scratch with the instance's own actor first, then the entries that actor lists
// itself; the dependencies of those actors are not followed. It has to be called again when the
// actor's list changes.
void ActorInstance::UpdateDependencies() {
  m_dependencies.Clear(false);
  m_dependencies.Add(Dependency{m_actor, 2});
  for (uint32_t i = 0; i < m_actor->GetNumDependencies(); ++i) {
    const Actor::Dependency& d = m_actor->GetDependency(i);
    m_dependencies.Add(Dependency{d.actor, d.type});
  }
}

// --- Enabled nodes and levels of detail --------------------------------------------------------

void ActorInstance::EnableNode(uint16_t node) {
  if (m_enabledNodes.Contains(node)) {
    return;
  }
  // Inserting right behind the nearest enabled ancestor keeps ancestors first: the node's own
  // enabled descendants already stand further back. With 0, 3, 5 enabled and node 4 a child of 3,
  // the list becomes 0, 3, 4, 5.
  for (const Node* p = m_actor->GetNode(node)->GetParentNode(); p; p = p->GetParentNode()) {
    const int32_t at = m_enabledNodes.Find(static_cast<uint16_t>(p->GetNodeIndex()));
    if (at >= 0) {
      m_enabledNodes.Insert(static_cast<uint32_t>(at) + 1, node);
      ++m_enabledNodesStamp;
      return;
    }
  }
  // With no enabled ancestor the front is the one place sure to come before any enabled
  // descendant.
  m_enabledNodes.Insert(0, node);
  ++m_enabledNodesStamp;
}

// The stamp moves only if the node was really in the list, so needless calls leave cached answers
// valid. Descendants stay enabled.
void ActorInstance::DisableNode(uint16_t node) {
  if (m_enabledNodes.RemoveValue(node)) {
    ++m_enabledNodesStamp;
  }
}

// Index order is a valid order here because nodes are added to the actor with parents before
// children. Indices are stored in 16 bits, which limits an actor to 65536 nodes.
void ActorInstance::EnableAllNodes() {
  m_enabledNodes.Resize(m_actor->GetNumNodes());
  for (uint32_t i = 0; i < m_enabledNodes.GetLength(); ++i) {
    m_enabledNodes[i] = static_cast<uint16_t>(i);
  }
  ++m_enabledNodesStamp;
}

void ActorInstance::SetLODLevel(uint32_t level) {
  // The node masks cover levels 0 to 31, so higher requests use level 31.
  const uint32_t b = level > 31 ? 31 : level;
  if (b != m_lodLevel) {
    for (uint32_t i = 0; i < m_actor->GetNumNodes(); ++i) {
      const Node* n = m_actor->GetNode(i);
      const bool now = n->IsEnabledInSkeletalLOD(b);
      // Only nodes whose mask differs between the two levels are switched, so nodes turned on or
      // off by hand keep their state where the mask is the same.
      if (now != n->IsEnabledInSkeletalLOD(m_lodLevel)) {
        if (now) {
          EnableNode(static_cast<uint16_t>(i));
        } else {
          DisableNode(static_cast<uint16_t>(i));
        }
      }
    }
  }
  // The geometry level has its own limit, the actor's number of levels. For a request of 5 on an
  // actor with 3 levels, the masks of level 5 are used together with the meshes of level 2.
  const uint32_t maxLevel = m_actor->GetNumLODLevels() - 1;
  m_lodLevel = level < maxLevel ? level : maxLevel;
  // The motion code skips nodes by this level.
  m_skeletalLODLevel = b;
}

// Returns the first node hit in list order, not the nearest one, which suits a plain yes-or-no
// test. IntersectsDetailed finds the nearest.
Node* ActorInstance::IntersectsMesh(uint32_t geomLOD, const MCore::Ray& ray) const {
  const MCore::Matrix* globals = m_transformData.GetGlobalMatrices();
  for (uint16_t n : m_enabledNodes) {
    Node* node = m_actor->GetNode(n);
    const Mesh* mesh = geomLOD < node->GetNumLODLevels() ? node->GetLOD(geomLOD).mesh.Get<Mesh>() : nullptr;
    if (mesh && mesh->Intersects(globals[n], ray)) {
      return node;
    }
  }
  return nullptr;
}

Node* ActorInstance::IntersectsCollisionMesh(uint32_t geomLOD, const MCore::Ray& ray) const {
  const MCore::Matrix* globals = m_transformData.GetGlobalMatrices();
  // Goes through all nodes, unlike the visible-mesh test, so collision meshes on nodes switched
  // off by level of detail are still hit, at their last stored matrices.
  for (uint32_t n = 0; n < m_actor->GetNumNodes(); ++n) {
    Node* node = m_actor->GetNode(n);
    const Mesh* mesh = geomLOD < node->GetNumLODLevels() ? node->GetLOD(geomLOD).collisionMesh.Get<Mesh>() : nullptr;
    if (mesh && mesh->Intersects(globals[n], ray)) {
      return node;
    }
  }
  return nullptr;
}

Node* ActorInstance::IntersectsDetailed(uint32_t geomLOD, bool collision, const MCore::Ray& ray, RayHit& hit) const {
  const MCore::Matrix* globals = m_transformData.GetGlobalMatrices();
  Node* best = nullptr;
  const Mesh* bestMesh = nullptr;
  float bestDistance = 0.0f;
  for (uint16_t n : m_enabledNodes) {
    Node* node = m_actor->GetNode(n);
    if (geomLOD >= node->GetNumLODLevels()) {
      continue;
    }
    const Mesh* mesh = (collision ? node->GetLOD(geomLOD).collisionMesh : node->GetLOD(geomLOD).mesh).Get<Mesh>();
    RayHit h;
    if (!mesh || !mesh->Intersects(globals[n], ray, &h.point, &h.u, &h.v, &h.startIndex)) {
      continue;
    }
    const float d = (h.point - ray.origin).SquareLength();
    // Squared distances are enough for comparing and save a square root. At equal distance the
    // earlier node stays; hit is written only when something was struck.
    if (!best || d < bestDistance) {
      best = node;
      bestMesh = mesh;
      bestDistance = d;
      hit = h;
    }
  }
  if (!best) {
    return nullptr;
  }
  const uint32_t* indices = bestMesh->GetIndices();
  const uint32_t i0 = indices[hit.startIndex];
  const uint32_t i1 = indices[hit.startIndex + 1];
  const uint32_t i2 = indices[hit.startIndex + 2];
  // The weight of the triangle's first corner is what u and v leave over: u = 0.25 and v = 0.5
  // give 0.25, 0.25 and 0.5 for the three corners.
  const float w0 = 1.0f - hit.u - hit.v;
  const auto* normalLayer = bestMesh->FindVertexAttributeLayer(VertexAttributeLayerAbstractData::TYPE_NORMALS);
  // All three corners must lie inside the layer. If not, the hit is still returned, but without a
  // normal computed here.
  if (normalLayer && normalLayer->GetNumAttributes() > i0 && normalLayer->GetNumAttributes() > i1 &&
      normalLayer->GetNumAttributes() > i2) {
    const MCore::Vector3* nrm = static_cast<const MCore::Vector3*>(bestMesh->FindVertexData(VertexAttributeLayerAbstractData::TYPE_NORMALS));
    const MCore::Vector3 blended = nrm[i0] * w0 + nrm[i1] * hit.u + nrm[i2] * hit.v;
    // Both blending and a scaled matrix change the length, so the normal is brought back to unit
    // length after the transform.
    hit.normal = globals[best->GetNodeIndex()].TransformVector(blended).Normalized();
    hit.hasNormal = true;
  }
  const auto* uvLayer = bestMesh->FindVertexAttributeLayer(VertexAttributeLayerAbstractData::TYPE_UVCOORDS);
  if (uvLayer && uvLayer->GetNumAttributes() > i0 && uvLayer->GetNumAttributes() > i1 && uvLayer->GetNumAttributes() > i2) {
    const float* uv = static_cast<const float*>(bestMesh->FindVertexData(VertexAttributeLayerAbstractData::TYPE_UVCOORDS));
    // The coordinates are stored as pairs, so vertex 3 has its u at float 6 and its v at float 7.
    hit.uv[0] = uv[2 * i0] * w0 + uv[2 * i1] * hit.u + uv[2 * i2] * hit.v;
    hit.uv[1] = uv[2 * i0 + 1] * w0 + uv[2 * i1 + 1] * hit.u + uv[2 * i2 + 1] * hit.v;
    hit.hasUV = true;
  }
  return best;
}

int32_t ActorInstance::FindMaterialIndexByName(uint32_t geomLOD, const char* name) const {
  if (geomLOD >= m_materials.GetLength()) {
    return -1;
  }
  for (uint32_t i = 0; i < m_materials[geomLOD].GetLength(); ++i) {
    const Material* m = m_materials[geomLOD][i].Get<Material>();
    // The match is exact, including case, and a null name counts as an empty one. Empty handles
    // are passed over but keep their index.
    if (m && std::strcmp(m->GetName(), name ? name : "") == 0) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

// Sets each node to what its mask says for the current level, which undoes switching by hand or by
// node groups. Nodes already in the right state do not move the stamp.
void ActorInstance::RebuildEnabledNodes() {
  for (uint32_t i = 0; i < m_actor->GetNumNodes(); ++i) {
    if (m_actor->GetNode(i)->IsEnabledInSkeletalLOD(m_lodLevel)) {
      EnableNode(static_cast<uint16_t>(i));
    } else {
      DisableNode(static_cast<uint16_t>(i));
    }
  }
}

bool ActorInstance::AreEnabledNodesInSkeletalLOD() {
  SkeletalLODCheck& c = m_skeletalLODCheck;
  const uint32_t actorStamp = m_actor->GetSkeletalLODStamp();
  // The answer depends on the enabled list, the level and the masks, and there is a key for each.
  // Code that changes one of them without moving its stamp would get an outdated answer back.
  if (c.valid && c.enabledNodesStamp == m_enabledNodesStamp && c.level == m_skeletalLODLevel && c.actorStamp == actorStamp) {
    return c.allEnabled;
  }
  // An empty list counts as all enabled.
  bool all = true;
  for (uint16_t n : m_enabledNodes) {
    all = all && m_actor->GetNode(n)->IsEnabledInSkeletalLOD(m_skeletalLODLevel);
  }
  c = SkeletalLODCheck{m_enabledNodesStamp, m_skeletalLODLevel, actorStamp, true, all};
  return all;
}

uint32_t ActorInstance::CalcNumDisabledNodes(uint32_t level) const {
  uint32_t count = 0;
  for (uint32_t i = 0; i < m_actor->GetNumNodes(); ++i) {
    // Levels wrap around instead of being limited, so level 33 reads the mask bit of level 1.
    if (!m_actor->GetNode(i)->IsEnabledInSkeletalLOD(level % 32)) {
      ++count;
    }
  }
  return count;
}

// Stops at the first level that disables as many nodes as the one before. Counts of 0, 4, 9, 9
// give 3 levels, and a skeleton whose masks switch nothing off gives 1. Only the counts are
// compared, not which nodes they are.
uint32_t ActorInstance::CalcNumSkeletalLODLevels() const {
  uint32_t previous = CalcNumDisabledNodes(0);
  for (uint32_t level = 1; level < 32; ++level) {
    const uint32_t count = CalcNumDisabledNodes(level);
    if (count == previous) {
      return level;
    }
    previous = count;
  }
  return 32;
}

void ActorInstance::CloneMaterials() {
  for (MCore::Array<SharedObjectHandle>& lod : m_materials) {
    for (SharedObjectHandle& h : lod) {
      // The copy comes from the actor's material, which this handle may share.
      const SharedObjectHandle held = h;
      // The copy in held still refers to the material, so it stays alive until it has been cloned.
      // An empty handle stays empty.
      h.Release();
      if (const Material* material = held.Get<Material>()) {
        h = material->Clone();
      }
    }
  }
}

// Only the handles are emptied. The arrays keep their lengths, so material indices still fit
// afterwards.
void ActorInstance::ReleaseMaterials() {
  for (MCore::Array<SharedObjectHandle>& lod : m_materials) {
    for (SharedObjectHandle& h : lod) {
      h.Release();
    }
  }
}

// --- Bounds ------------------------------------------------------------------------------------

void ActorInstance::SetupAutoBoundsUpdate(float interval, uint32_t boundsType, uint32_t itemFrequency) {
  // The running timer is not reset, so the first automatic update may come sooner than one full
  // interval.
  m_boundsInterval = interval;
  m_boundsType = boundsType;
  m_boundsItemFrequency = itemFrequency;
  m_flags |= FLAG_BOUNDSUPDATE;
}

void ActorInstance::UpdateNodeBounds(uint32_t itemFrequency) {
  m_bounds.Init();
  const MCore::Matrix* globals = m_transformData.GetGlobalMatrices();
  // On a skin attachment only nodes driven by a node of the parent count, and neither the item
  // frequency nor the include flag is looked at.
  if (IsSkinAttachment()) {
    for (uint16_t n : m_enabledNodes) {
      if (m_selfAttachment->GetSkinEntry(n).parentNode) {
        m_bounds.Encapsulate(globals[n].GetTranslation());
      }
    }
    return;
  }
  // A frequency of 0 has to become 1, or the loop would never advance. A step of 3 over ten
  // enabled nodes takes list positions 0, 3, 6 and 9, so the result depends on the list's order
  // and can be too small.
  const uint32_t step = itemFrequency ? itemFrequency : 1;
  for (uint32_t i = 0; i < m_enabledNodes.GetLength(); i += step) {
    const uint16_t n = m_enabledNodes[i];
    if (m_actor->GetNode(n)->GetIncludeInBounds()) {
      m_bounds.Encapsulate(globals[n].GetTranslation());
    }
  }
}

void ActorInstance::UpdateMeshBounds(uint32_t geomLOD, bool collision, uint32_t itemFrequency) {
  m_bounds.Init();
  const MCore::Matrix* globals = m_transformData.GetGlobalMatrices();
  for (uint16_t n : m_enabledNodes) {
    Node* node = m_actor->GetNode(n);
    if (!node->GetIncludeInBounds() || geomLOD >= node->GetNumLODLevels()) {
      continue;
    }
    const Mesh* mesh = (collision ? node->GetLOD(geomLOD).collisionMesh : node->GetLOD(geomLOD).mesh).Get<Mesh>();
    if (!mesh) {
      continue;
    }
    AABB box;
    mesh->CalcAABB(box, globals[n], itemFrequency ? itemFrequency : 1);
    // A mesh that yields no valid box must not be added, as its unset corners would spoil the
    // bounds. For a valid one, two opposite corners are enough because both boxes are aligned to
    // the same axes.
    if (box.IsValid()) {
      m_bounds.Encapsulate(box.min);
      m_bounds.Encapsulate(box.max);
    }
  }
}

void ActorInstance::UpdateNodeBoxBounds(bool extremesOnly, uint32_t itemFrequency) {
  m_bounds.Init();
  const MCore::Matrix* globals = m_transformData.GetGlobalMatrices();
  const uint32_t step = itemFrequency ? itemFrequency : 1;
  for (uint32_t i = 0; i < m_enabledNodes.GetLength(); i += step) {
    const uint16_t n = m_enabledNodes[i];
    const Node* node = m_actor->GetNode(n);
    const OrientedBox& box = node->GetOBB();
    // A negative extent marks a node without a usable box, which is skipped.
    if (!node->GetIncludeInBounds() || box.extents.x < 0.0f || box.extents.y < 0.0f || box.extents.z < 0.0f) {
      continue;
    }
    for (int corner = 0; corner < 8; ++corner) {
      // Corners 0 and 7 are the all-negative and all-positive ones. Using just these two is
      // cheaper, but on a rotated node the other six may lie further out, so the box can come out
      // too small.
      if (extremesOnly && corner != 0 && corner != 7) {
        continue;
      }
      // Each bit of the corner number picks the sign for one axis: corner 5 is binary 101 and
      // gives +x, -y, +z.
      const MCore::Vector3 e((corner & 1) ? box.extents.x : -box.extents.x, (corner & 2) ? box.extents.y : -box.extents.y,
                             (corner & 4) ? box.extents.z : -box.extents.z);
      const MCore::Vector3 local = box.center + box.transform.TransformVector(e);
      m_bounds.Encapsulate(globals[n].TransformPoint(local));
    }
  }
}

void ActorInstance::UpdateBounds(uint32_t geomLOD, uint32_t boundsType, uint32_t itemFrequency) {
  switch (boundsType) {
    case BOUNDS_NODES:
      UpdateNodeBounds(itemFrequency);
      break;
    case 1:
    case 2:
      UpdateMeshBounds(geomLOD, boundsType == 2, itemFrequency);
      break;
    case 3:
    case 4:
      UpdateNodeBoxBounds(boundsType == 4, itemFrequency);
      break;
    case BOUNDS_STATIC: {
      // The length of a row of the world matrix is the scale along that axis, since a rotation
      // does not change lengths. Tiny values become exactly 0.
      auto axisLength = [&](int row) {
        const float sq = m_worldMatrix.GetRow(row).SquareLength();
        return sq <= 1e-6f ? 0.0f : std::sqrt(sq);
      };
      MCore::Vector3 offset = m_position;
      if (m_parent) {
        offset += m_parentWorldMatrix.GetTranslation();
      }
      for (int i = 0; i < 3; ++i) {
        const float len = axisLength(i);
        // No mesh or node is visited, only the stored box is scaled and moved: a static min of -1
        // with a scale of 2 and an offset of 10 gives 8.
        m_bounds.min[i] = m_staticBounds.min[i] * len + offset[i];
        m_bounds.max[i] = m_staticBounds.max[i] * len + offset[i];
      }
      break;
    }
    default:
      // An unknown type is logged and leaves the previous bounds in place.
      MCore::LogError("*** ActorInstance::UpdateBounds() - Unknown boundsType specified! (%d) ***", static_cast<int>(boundsType));
      break;
  }
}

void ActorInstance::CalcStaticBounds() {
  // The bounds functions write to m_bounds, so it serves as a work area here and is put back
  // before returning. They read the current global matrices, which therefore have to be up to
  // date.
  const AABB saved = m_bounds;
  if (m_actor->HasMeshes()) {
    UpdateMeshBounds(0, false, 1);
  } else {
    UpdateNodeBounds(1);
  }
  AABB box = m_bounds;
  m_bounds = saved;
  // With nothing to measure, the invalid box is stored as it is, so that later users can still
  // tell it is empty.
  if (!box.IsValid()) {
    m_staticBounds = box;
    return;
  }
  const MCore::Vector3 c = (box.min + box.max) * 0.5f;
  const MCore::Vector3 e = box.max - box.min;
  // The box becomes a cube around the same centre, with half the longest side as its reach: a box
  // of 2 by 4 by 1 becomes 4 by 4 by 4. Quarter turns about the centre therefore leave it
  // unchanged.
  float h = e.x > e.y ? e.x : e.y;
  h = (h > e.z ? h : e.z) * 0.5f;
  m_staticBounds.min = c - MCore::Vector3(h, h, h);
  m_staticBounds.max = c + MCore::Vector3(h, h, h);
}

}  // namespace AnimKit
