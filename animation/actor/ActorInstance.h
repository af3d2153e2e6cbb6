#pragma once
// One animated copy of an actor: its placement, per-node transforms (owned or shared with the
// actor), attachments, world-space controllers, morph weights, enabled nodes, bounds and flags.
#include <cstdint>

#include "animation/actor/MorphSetup.h"
#include "animation/actor/TransformData.h"
#include "animation/kit/SharedObjectHandle.h"
#include "animation/mcore/AttributeSet.h"
#include "animation/mcore/Matrix.h"
#include "animation/mcore/Ray.h"

namespace AnimKit {

class Actor;
class ActorUpdateCallBack;
class Attachment;
class BlendSetupInstance;
class EyeBlinker;
class MotionLayerSystem;
class Node;
class Pose;
class WorldSpaceController;

// Objects a game hangs on an instance; cloned with it on request, deleted with it.
class ActorInstanceExtension {
 public:
  virtual ~ActorInstanceExtension() = default;
  virtual ActorInstanceExtension* Clone(ActorInstance* newInstance, uint32_t flags) = 0;
};

// What a detailed ray test found.
struct RayHit {
  MCore::Vector3 point;
  MCore::Vector3 normal;  // set when the mesh has normals
  float uv[2] = {0.0f, 0.0f};  // set when the mesh has UV coordinates
  float u = 0.0f;
  float v = 0.0f;
  uint32_t startIndex = 0;
  bool hasNormal = false;
  bool hasUV = false;
};

struct AABB {
  MCore::Vector3 min{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
  MCore::Vector3 max{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
  void Init() { *this = AABB(); }
  bool IsValid() const { return min.x <= max.x && min.y <= max.y && min.z <= max.z; }
  void Encapsulate(const MCore::Vector3& p);
};

class ActorInstance {
 public:
  MCORE_MEMORYOBJECTCATEGORY(402)

  enum : uint8_t {
    FLAG_BOUNDSUPDATE = 1,
    FLAG_ENABLED = 2,
    FLAG_VISIBLE = 4,
    FLAG_MOTIONLOD_MAXERROR = 8,
  };
  enum : uint32_t { BOUNDS_NODES = 0, BOUNDS_STATIC = 5 };

  struct Dependency {
    Actor* actor = nullptr;
    uint32_t type = 0;
  };

  // Registers itself at the actor manager.
  ActorInstance(Actor* actor, uint32_t cloneFlags, bool initialUpdate);
  ~ActorInstance();
  ActorInstance(const ActorInstance&) = delete;
  ActorInstance& operator=(const ActorInstance&) = delete;

  Actor* GetActor() const { return m_actor; }
  uint32_t GetID() const { return m_id; }
  uint8_t GetFlags() const { return m_flags; }
  void SetFlags(uint8_t flags) { m_flags = flags; }
  bool GetIsEnabled() const { return (m_flags & FLAG_ENABLED) != 0; }
  bool GetIsVisible() const { return (m_flags & FLAG_VISIBLE) != 0; }
  void SetIsVisible(bool visible);
  void SetIsEnabled(bool enabled);
  uint32_t GetThreadIndex() const { return m_threadIndex; }
  void SetThreadIndex(uint32_t index) { m_threadIndex = index; }
  ActorUpdateCallBack* GetCustomCallBack() const { return m_callback; }
  void SetCustomCallBack(ActorUpdateCallBack* callback) { m_callback = callback; }
  MCore::AttributeSet& GetAttributeSet() { return m_attributes; }
  MotionLayerSystem* GetMotionSystem() const { return m_motionSystem; }
  // Null leaves the instance's pose to whoever writes its local transforms.
  void SetMotionSystem(MotionLayerSystem* system, bool deletePrevious);
  BlendSetupInstance* GetBlendSetupInstance() const { return m_blendSetupInstance; }
  // Owned from then on; while set it drives the pose instead of the motion system.
  void SetBlendSetupInstance(BlendSetupInstance* instance, bool deletePrevious);
  EyeBlinker* GetEyeBlinker() const { return m_eyeBlinker; }
  // Takes ownership; a blinker set before is deleted.
  void SetEyeBlinker(EyeBlinker* blinker);
  MorphSetupInstance& GetMorphSetupInstance() { return m_morphSetupInstance; }
  const MorphSetupInstance& GetMorphSetupInstance() const { return m_morphSetupInstance; }

  // Placement.
  void SetLocalPosition(const MCore::Vector3& p) {
    m_position = p;
    m_localWorldStale = true;
  }
  void SetLocalRotation(const MCore::Quaternion& q) {
    m_rotation = q;
    m_localWorldStale = true;
  }
  void SetLocalScale(const MCore::Vector3& s) {
    m_scale = s;
    m_localWorldStale = true;
  }
  const MCore::Vector3& GetLocalPosition() const { return m_position; }
  const MCore::Quaternion& GetLocalRotation() const { return m_rotation; }
  const MCore::Vector3& GetLocalScale() const { return m_scale; }
  // Built again first when the placement was written since: a read never sees the old placement.
  const MCore::Matrix& GetLocalWorldMatrix() {
    UpdateLocalWorldMatrix();
    return m_localWorldMatrix;
  }
  const MCore::Matrix& GetWorldMatrix() const { return m_worldMatrix; }
  const MCore::Matrix& GetParentWorldMatrix() const { return m_parentWorldMatrix; }
  // The placement matrix, built again after any write of the placement, times the parent's world matrix: kept
  // until either changes, as the chains made for the solves, the solves' bend directions and the
  // global walk ask for it within one frame.
  const MCore::Matrix& PlacedWorldMatrix();
  void SetParentWorldMatrix(const MCore::Matrix& m) {
    m_parentWorldMatrix = m;
    m_placedWorldKnown = false;
  }

  // Node transforms.
  TransformData& GetTransformData() { return m_transformData; }
  const TransformData& GetTransformData() const { return m_transformData; }
  const MCore::Matrix& GetGlobalMatrix(uint32_t node) const { return m_transformData.GetGlobalMatrices()[node]; }
  const Transform& GetLocalTransform(uint32_t node) const { return m_transformData.GetLocalTransforms()[node]; }
  void SetLocalTransform(uint32_t node, const Transform& t);
  // Ignored when it changes less than the threshold, for an instance that owns its local matrices
  // and local transforms.
  void SetLocalPosition(uint32_t node, const MCore::Vector3& p);
  void SetLocalRotation(uint32_t node, const MCore::Quaternion& q);
  void MakeLocalMatrix(uint32_t node, MCore::Matrix& out) const;
  void UpdateLocalWorldMatrix();
  void UpdateLocalMatrices();
  void UpdateGlobalMatrices();
  // UpdateLocalMatrices then UpdateGlobalMatrices, in one walk of the enabled nodes.
  void UpdateLocalAndGlobalMatrices();
  void UpdateSkinGlobalMatrices();
  void SetGlobalMatrixRecursive(uint32_t node, const MCore::Matrix* m, MCore::Matrix* globals);
  void CalcGlobalMatrices(const Pose& pose, MCore::Array<MCore::Matrix>& outLocal, MCore::Array<MCore::Matrix>& outGlobal);
  // Local and world matrices of the nodes of a parent chain (node first, root last) from the pose;
  // the chain's root hangs on the instance's world matrix. With applyMotionExtraction the
  // extraction node's motion is moved onto the trajectory node for this computation only. The last
  // 'knownTop' nodes of the chain (its root end) already hold their matrices in outGlobal; their
  // outLocal entries are left as they are.
  void UpdateGlobalMatricesForNodes(const Pose& pose, MCore::Array<MCore::Matrix>& outLocal,
                                    MCore::Array<MCore::Matrix>& outGlobal, const MCore::Array<uint32_t>& chain,
                                    bool applyMotionExtraction, uint32_t knownTop = 0);
  // The node's local transform as UpdateGlobalMatricesForNodes makes its local matrix from the pose.
  Transform GetChainTransform(const Pose& pose, uint32_t node, bool applyMotionExtraction) const;
  // Its position alone, with no rotation made or copied.
  MCore::Vector3 GetChainPosition(const Pose& pose, uint32_t node, bool applyMotionExtraction) const;
  void CopyLocalTransformsTo(Pose& pose) const;
  // The pose's skeleton as lines through the event manager's handlers.
  void DrawSkeleton(const Pose& pose, uint32_t colour, bool foldTrajectory);
  void ApplyTrajectoryNode();
  void ApplyMotionExtractionDelta(const Transform& delta);
  void ApplyMotionExtractionDelta() { ApplyMotionExtractionDelta(m_motionExtractionDelta); }
  void SetMotionExtractionDelta(const Transform& delta) { m_motionExtractionDelta = delta; }
  const Transform& GetMotionExtractionDelta() const { return m_motionExtractionDelta; }
  MCore::Array<MCore::Vector3>& GetNodeScales();
  void FillNodeScales(MCore::Array<MCore::Vector3>& scales);

  // The per-frame update.
  void UpdateTransformations(float timeDelta, bool updateMatrices);
  void UpdateMeshDeformers(float timeDelta);
  void ApplyMorphTargets();
  void UpdateWorldSpaceControllers(float timeDelta);
  void UpdateAttachments();
  // The automatic bounds (flag bit 0) on their timer, with the instance's own bounds type: the
  // timer grows by timeDelta and, once it reaches the update interval, the bounds are recomputed and
  // the timer starts again.
  void AdvanceBoundsTimer(float timeDelta);

  // Attachments.
  void AddAttachment(Attachment* attachment);
  void AddAttachment(int32_t parentNode, ActorInstance* instance);
  void AddSkinAttachment(ActorInstance* instance);
  void RemoveAttachment(uint32_t position, bool deleteRecord);
  bool RemoveAttachment(ActorInstance* instance, bool deleteRecord);
  void RemoveAllAttachments(bool deleteRecords);
  int32_t FindAttachmentIndex(const ActorInstance* instance) const;
  uint32_t GetNumAttachments() const { return m_attachments.GetLength(); }
  Attachment* GetAttachment(uint32_t i) const { return m_attachments[i]; }
  bool IsSkinAttachment() const;
  ActorInstance* GetAttachedTo() const { return m_parent; }
  Attachment* GetSelfAttachment() const { return m_selfAttachment; }
  uint8_t GetAttachCount() const { return m_attachCount; }
  ActorInstance* FindAttachmentRoot();

  // World-space controllers (owned) and extension objects (owned).
  void AddWorldSpaceController(WorldSpaceController* controller) { m_controllers.Add(controller); }
  void RemoveWorldSpaceController(WorldSpaceController* controller, bool deleteIt);
  void RemoveWorldSpaceController(uint32_t position, bool deleteIt);
  void RemoveAllWorldSpaceControllers(bool deleteThem);
  uint32_t GetNumWorldSpaceControllers() const { return m_controllers.GetLength(); }
  WorldSpaceController* GetWorldSpaceController(uint32_t i) const { return m_controllers[i]; }
  bool HasWorldSpaceControllerOfType(uint32_t type) const { return FindWorldSpaceControllerIndexByType(type) >= 0; }
  WorldSpaceController* FindWorldSpaceControllerByType(uint32_t type) const;
  int32_t FindWorldSpaceControllerIndexByType(uint32_t type) const;
  void CloneWorldSpaceControllersFrom(const ActorInstance* other);
  void AddExtensionObject(ActorInstanceExtension* object) { m_extensions.Add(object); }
  uint32_t GetNumExtensionObjects() const { return m_extensions.GetLength(); }
  void RemoveExtensionObject(ActorInstanceExtension* object, bool deleteIt);
  void RemoveExtensionObject(uint32_t position, bool deleteIt);
  void RemoveAllExtensionObjects(bool deleteThem);
  void CloneExtensionObjectsFrom(const ActorInstance* other, uint32_t flags);

  // Dependencies: (own actor, 2), then the actor's.
  void UpdateDependencies();
  uint32_t GetNumDependencies() const { return m_dependencies.GetLength(); }
  const Dependency& GetDependency(uint32_t i) const { return m_dependencies[i]; }

  // Enabled nodes and levels of detail.
  const MCore::Array<uint16_t>& GetEnabledNodes() const { return m_enabledNodes; }
  uint32_t GetNumEnabledNodes() const { return m_enabledNodes.GetLength(); }
  // Moves on at every change of the enabled nodes, so a list made from them can tell it is stale.
  uint32_t GetEnabledNodesStamp() const { return m_enabledNodesStamp; }
  void EnableNode(uint16_t node);
  void DisableNode(uint16_t node);
  void EnableAllNodes();
  void ReleaseEnabledNodes() {
    m_enabledNodes.Free();
    ++m_enabledNodesStamp;
  }
  void SetLODLevel(uint32_t level);
  uint32_t GetLODLevel() const { return m_lodLevel; }
  uint32_t GetSkeletalLODLevel() const { return m_skeletalLODLevel; }
  void SetSkeletalLODLevel(uint32_t level) { m_skeletalLODLevel = level > 31 ? 31 : level; }
  void RebuildEnabledNodes();
  // True when each enabled node is enabled in the skeletal level of detail; worked out again only
  // after the enabled nodes, that level or the actor's node masks changed.
  bool AreEnabledNodesInSkeletalLOD();
  uint32_t CalcNumDisabledNodes(uint32_t level) const;
  uint32_t CalcNumSkeletalLODLevels() const;

  // Materials (shared with the actor at construction).
  uint32_t GetNumMaterials(uint32_t lod) const { return m_materials[lod].GetLength(); }
  void ReleaseMaterials();
  // Every held material replaced by an own copy.
  void CloneMaterials();
  const SharedObjectHandle& GetMaterialHandle(uint32_t lod, uint32_t i) const { return m_materials[lod][i]; }

  // Bounds.
  void SetupAutoBoundsUpdate(float interval, uint32_t boundsType, uint32_t itemFrequency);
  void UpdateBounds(uint32_t geomLOD, uint32_t boundsType, uint32_t itemFrequency);
  void CalcStaticBounds();
  const AABB& GetBounds() const { return m_bounds; }
  const AABB& GetStaticBounds() const { return m_staticBounds; }
  float GetBoundsUpdateTimer() const { return m_boundsTimer; }
  float GetBoundsUpdateInterval() const { return m_boundsInterval; }
  uint32_t GetBoundsType() const { return m_boundsType; }
  // Ray tests against the meshes (enabled nodes, list order) or collision meshes (all nodes, index
  // order) at a geometry level: the first node hit, or null.
  Node* IntersectsMesh(uint32_t geomLOD, const MCore::Ray& ray) const;
  Node* IntersectsCollisionMesh(uint32_t geomLOD, const MCore::Ray& ray) const;
  // The closest hit over the enabled nodes, with its point, normal, UV and barycentric values.
  Node* IntersectsMeshDetailed(uint32_t geomLOD, const MCore::Ray& ray, RayHit& hit) const {
    return IntersectsDetailed(geomLOD, false, ray, hit);
  }
  Node* IntersectsCollisionMeshDetailed(uint32_t geomLOD, const MCore::Ray& ray, RayHit& hit) const {
    return IntersectsDetailed(geomLOD, true, ray, hit);
  }
  int32_t FindMaterialIndexByName(uint32_t geomLOD, const char* name) const;
  float GetMotionLODDistance() const { return m_motionLODDistance; }
  float GetMotionLODFactor() const { return m_motionLODFactor; }
  void SetMotionLODDistance(float distance) { m_motionLODDistance = distance; }
  void SetMotionLODFactor(float factor) { m_motionLODFactor = factor; }

 private:
  friend class Attachment;
  friend class NodeMatrixBuffer;
  // The placement and the enabled nodes' global matrices, with their local matrices first when asked.
  template <bool makeLocals>
  void MakeGlobalMatrices();
  void UpdateNodeBounds(uint32_t itemFrequency);
  // The type-0 bounds on their timer, at the end of the transform update.
  void UpdateNodeBoundsTimer(float timeDelta);
  void UpdateMeshBounds(uint32_t geomLOD, bool collision, uint32_t itemFrequency);
  void UpdateNodeBoxBounds(bool extremesOnly, uint32_t itemFrequency);
  Node* IntersectsDetailed(uint32_t geomLOD, bool collision, const MCore::Ray& ray, RayHit& hit) const;
  // Whether a chain made with motion extraction folds the node: the trajectory or extraction node.
  static bool IsFoldedNode(uint32_t node, int32_t traj, int32_t extr) {
    return node == static_cast<uint32_t>(traj) || node == static_cast<uint32_t>(extr);
  }
  // The folded transform of the trajectory or extraction node (both given): the extraction node's
  // motion moved onto the trajectory node.
  Transform FoldedTransform(const Pose& pose, uint32_t node, int32_t traj, int32_t extr) const;
  // The node's transform in a chain: the pose's own, or, when `applyMotionExtraction` holds and the
  // actor has both nodes, the folded one made into `scratch` for the trajectory and extraction nodes.
  const Transform& ChainTransformOf(const Pose& pose, uint32_t node, bool applyMotionExtraction, int32_t traj,
                                    int32_t extr, Transform& scratch) const;

  TransformData m_transformData;
  Actor* m_actor;
  MCore::Matrix m_localWorldMatrix;
  MCore::Matrix m_worldMatrix;
  MCore::Matrix m_parentWorldMatrix;
  AABB m_bounds;
  AABB m_staticBounds;
  MCore::Vector3 m_position;
  MCore::Vector3 m_scale{1.0f, 1.0f, 1.0f};
  MCore::Quaternion m_rotation;
  // Set by every write of the placement: the IK chains ask for m_localWorldMatrix several times a
  // frame with the placement unchanged, and it is built again only after a write.
  bool m_localWorldStale = true;
  // m_localWorldMatrix x m_parentWorldMatrix, valid while m_placedWorldKnown: cleared when either is
  // written.
  MCore::Matrix m_placedWorld;
  bool m_placedWorldKnown = false;
  MCore::AttributeSet m_attributes;
  MCore::Array<Attachment*> m_attachments;
  MCore::Array<Dependency> m_dependencies;
  MCore::Array<ActorInstanceExtension*> m_extensions;
  MCore::Array<WorldSpaceController*> m_controllers;
  MorphSetupInstance m_morphSetupInstance;
  MCore::Array<uint16_t> m_enabledNodes;
  MCore::Array<MCore::Array<SharedObjectHandle>> m_materials;
  Transform m_motionExtractionDelta;
  ActorInstance* m_parent = nullptr;
  Attachment* m_selfAttachment = nullptr;
  MotionLayerSystem* m_motionSystem = nullptr;
  EyeBlinker* m_eyeBlinker = nullptr;
  BlendSetupInstance* m_blendSetupInstance = nullptr;
  ActorUpdateCallBack* m_callback = nullptr;
  float m_boundsInterval = 0.1f;
  float m_boundsTimer = 0.0f;
  float m_motionLODDistance = -1.0f;
  float m_motionLODFactor = 0.8f;
  uint32_t m_lodLevel = 0;
  uint32_t m_skeletalLODLevel = 0;
  uint32_t m_enabledNodesStamp = 0;
  // What AreEnabledNodesInSkeletalLOD worked out, and from what.
  struct SkeletalLODCheck {
    uint32_t enabledNodesStamp = 0;
    uint32_t level = 0;
    uint32_t actorStamp = 0;
    bool valid = false;
    bool allEnabled = false;
  } m_skeletalLODCheck;
  uint32_t m_boundsItemFrequency = 1;
  uint32_t m_id = 0;
  uint32_t m_threadIndex = 0;
  uint32_t m_boundsType = BOUNDS_NODES;
  uint8_t m_attachCount = 0;
  uint8_t m_flags = FLAG_BOUNDSUPDATE | FLAG_VISIBLE | FLAG_MOTIONLOD_MAXERROR;
};

}  // namespace AnimKit
