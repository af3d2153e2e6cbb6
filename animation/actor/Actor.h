#pragma once
// The shared, unanimated description of a character or object: its node hierarchy with bind pose,
// trajectory and motion-extraction nodes, mirror set-up, node groups, data slots, retargeting,
// per-level materials and morph setups, and its dependencies. Instances animate it.
#include <cstdint>

#include "animation/actor/Node.h"
#include "animation/actor/Pose.h"
#include "animation/actor/TransformData.h"
#include "animation/actor/WorldSpaceController.h"
#include "animation/kit/SharedObjectHandle.h"
#include "animation/mcore/AttributeSet.h"
#include "animation/mcore/String.h"

namespace AnimKit {

class ActorInstance;
class Material;
class Mesh;
class MorphSetup;
class NodeGroup;
class NodeMap;

class Actor {
 public:
  MCORE_MEMORYOBJECTCATEGORY(401)

  enum : uint32_t {
    CLONE_MATERIALS = 1,
    CLONE_NODEATTRIBUTES = 2,
    CLONE_MESHES = 8,
    CLONE_COLLISIONMESHES = 16,
    CLONE_ALL = 31,
  };
  enum : uint32_t { DEPENDENCY_MESHES = 8 };

  struct Dependency {
    Actor* actor = nullptr;
    uint32_t type = 0;
    bool operator==(const Dependency& o) const { return actor == o.actor && type == o.type; }
  };

  explicit Actor(const char* name);
  virtual ~Actor();
  Actor(const Actor&) = delete;
  Actor& operator=(const Actor&) = delete;

  // Identity.
  void SetName(const char* name) { m_name = name; }
  const char* GetName() const { return m_name.AsChar(); }
  void SetFileName(const char* name) { m_fileName = name; }
  const char* GetFileName() const { return m_fileName.AsChar(); }
  void SetMultiplicationOrder(uint32_t value) { m_multiplicationOrder = value; }
  uint32_t GetMultiplicationOrder() const { return m_multiplicationOrder; }
  uint32_t GetID() const { return m_id; }
  MCore::AttributeSet& GetAttributeSet() { return m_attributes; }

  // Finishing step after loading (or building in code).
  void PostCreateInit(bool createTrajectoryNode, bool makeGeomLODsCompatible, bool generateNodeBoxes);

  // Nodes. AddNode appends a node (parents before children), links it to its parent, lists a root
  // and grows the transform block; SetBindTransform sets a node's bind pose and local transform.
  uint32_t AddNode(Node* node);
  void SetBindTransform(uint32_t node, const Transform& t);
  uint32_t GetNumNodes() const { return m_nodes.GetLength(); }
  Node* GetNode(uint32_t index) const { return m_nodes[index]; }
  // The node array itself, for a walk that stores matrices between reads and would otherwise
  // read the array's place again at every node.
  Node* const* GetNodes() const { return m_nodes.GetPtr(); }
  Node* FindNodeByName(const char* name) const;
  Node* FindNodeByNameNoCase(const char* name) const;
  int32_t FindNodeIndexByName(const char* name) const;
  uint32_t GetNumRootNodes() const { return m_rootNodes.GetLength(); }
  // Moves on when nodes are added or removed or a node's skeletal level-of-detail mask changes, so
  // what an instance worked out from the masks can tell it is stale.
  uint32_t GetSkeletalLODStamp() const { return m_skeletalLODStamp; }
  void OnSkeletalLODChanged() { ++m_skeletalLODStamp; }
  uint32_t GetRootNodeIndex(uint32_t i) const { return m_rootNodes[i]; }
  void CollectParentChain(uint32_t nodeIndex, MCore::Array<uint32_t>& out) const;
  int32_t FindEnabledParent(uint32_t skeletalLODLevel, uint32_t nodeIndex) const;
  void UpdateNodeIndexValues(uint32_t start);
  void CalcLocalBindPoseMatrices(MCore::Array<MCore::Matrix>& out) const;
  void CalcGlobalMatrices(const MCore::Array<MCore::Matrix>& local, MCore::Array<MCore::Matrix>& out) const;
  void CalcBindPoseGlobalMatrices(MCore::Array<MCore::Matrix>& out) const;
  void CalcLocalMatrix(uint32_t index, const Transform* transforms, MCore::Matrix& out) const;
  void LogNodes() const;
  // A line from every node with a parent to its parent, through the event manager's handlers.
  void DrawSkeleton(const Transform* transforms, uint32_t colour) const;

  // Motion extraction and trajectory.
  void SetMotionExtractionNodeIndex(int32_t index, bool updateTrajectory = true, bool collectChain = true);
  void SetMotionExtractionNode(Node* node, bool updateTrajectory = true);
  void ReinitMotionExtractionChain();
  void AutoSetMotionExtractionNode();
  int32_t FindRootWithMostDescendants() const;
  void SetTrajectoryNode(Node* node, bool update);
  void SetTrajectoryNodeIndex(int32_t index, bool update);
  void CreateTrajectoryNode();
  void UpdateTrajectoryBindPose();
  int32_t GetTrajectoryNodeIndex() const { return m_trajectoryNode; }
  int32_t GetMotionExtractionNodeIndex() const { return m_motionExtractionNode; }
  const MCore::Array<uint32_t>& GetMotionExtractionChain() const { return m_motionExtractionChain; }

  // Mirroring: per node the node whose motion it plays when a motion is mirrored.
  uint16_t* AllocateNodeMotionSources();
  void RemoveNodeMotionSources();
  const uint16_t* GetNodeMotionSources() const { return m_nodeMotionSources.IsEmpty() ? nullptr : m_nodeMotionSources.GetPtr(); }
  bool MapNodeMotionSource(const char* nameA, const char* nameB);
  uint16_t FindBestMatchingMotionSource(const char* nodeName, const char* subStringA, const char* subStringB,
                                        bool tryBothWays) const;
  void MatchNodeMotionSources(const char* subStringA, const char* subStringB);
  void CheckMirrorCompatibility(const MCore::Vector3& planeNormal, bool& hasProblems, bool& hasSolidMeshes) const;

  // Data slots (the nodes' entries), node classes and retargeting.
  void AssignDataSlotNumbers();
  uint32_t CalcNumDataSlots() const;
  const uint16_t* GetDataSlotCounts() const { return m_dataSlotCounts.IsEmpty() ? nullptr : m_dataSlotCounts.GetPtr(); }
  bool FindDataSlot(int32_t nodeNameId, int32_t slotId, uint16_t& outNode, uint16_t& outSlot) const;
  void CountNodeClasses();
  uint16_t GetNumNodeClassNodes(bool ofClass) const { return ofClass ? m_numClassNodes : m_numOtherNodes; }
  const MCore::Array<uint16_t>& GetNodeClassIndices(bool ofClass) const { return ofClass ? m_classNodes : m_otherNodes; }
  void SetRetargetNodeMap(NodeMap* map);
  void RemoveRetargetNodeMap();
  const uint16_t* GetRetargetNodeMap() const { return m_retargetMap.IsEmpty() ? nullptr : m_retargetMap.GetPtr(); }
  Actor* GetRetargetSourceActor() const { return m_retargetSource; }
  NodeMap* GetNodeMap() const { return m_nodeMap; }

  // Node groups (owned).
  void AddNodeGroup(NodeGroup* group) { m_nodeGroups.Add(group); }
  uint32_t GetNumNodeGroups() const { return m_nodeGroups.GetLength(); }
  NodeGroup* GetNodeGroup(uint32_t i) const { return m_nodeGroups[i]; }

  // Dependencies.
  void AddDependency(Actor* actor, uint32_t type) { m_dependencies.Add(Dependency{actor, type}); }
  uint32_t GetNumDependencies() const { return m_dependencies.GetLength(); }
  const Dependency& GetDependency(uint32_t i) const { return m_dependencies[i]; }
  void AddDependenciesOf(const Actor* actor);

  // Levels of detail, materials and morph setups (the holders; their contents are the mesh and
  // material code's).
  uint32_t GetNumLODLevels() const { return m_numLODLevels; }
  uint32_t GetNumMaterials(uint32_t lod) const { return m_materials[lod].GetLength(); }
  const SharedObjectHandle& GetMaterialHandle(uint32_t lod, uint32_t i) const { return m_materials[lod][i]; }
  void AddMaterial(uint32_t lod, const SharedObjectHandle& material) { m_materials[lod].Add(material); }
  Material* GetMaterial(uint32_t lod, uint32_t i) const;
  void RemoveAllMaterials();
  void RemoveMaterial(uint32_t lod, uint32_t index) { m_materials[lod].Remove(index); }
  MorphSetup* GetMorphSetup(uint32_t lod) const;
  const SharedObjectHandle& GetMorphSetupHandle(uint32_t lod) const { return m_morphSetups[lod]; }
  void SetMorphSetup(uint32_t lod, MorphSetup* setup);
  // With removeMorphDeformers the morph deformers leave every stack too; stacks left empty go.
  void RemoveAllMorphSetups(bool removeMorphDeformers);
  bool HasMeshes() const;

  // Geometry levels. SetNumLODLevels leaves the nodes alone (their loader adds their entries).
  void SetNumLODLevels(uint32_t count);
  void AddLODLevel(bool copyFromLastLevel);
  void InsertLODLevel(uint32_t index);
  void RemoveLODLevel(uint32_t index);
  void RemoveAllLODLevelsAboveOne();
  // Level targetLevel takes sourceActor's level sourceLevel, node by node matched by name: meshes and
  // materials shared, deformer stacks cloned; unmatched nodes end up empty there.
  void CopyLODLevel(Actor* sourceActor, uint32_t sourceLevel, uint32_t targetLevel, bool copySkeletalMasks,
                    bool deleteSource);
  // Influences of nodes switched off at a level move to their nearest enabled ancestor.
  void MakeGeomLODsCompatibleWithSkeletalLODs();
  void FindSkinnedNodesDisabledInSkeletalLOD(MCore::Array<uint8_t>& outFlags, uint32_t skeletalLevel,
                                             uint32_t geomLevel) const;

  // Meshes and deformers per geometry level.
  void UpdateMeshDeformers(ActorInstance* instance, float timeDelta);
  void ReinitializeDeformers();
  bool HasDeformableMeshes(uint32_t lod) const;
  bool HasDeformableCollisionMeshes(uint32_t lod) const;
  // Either output may be null.
  void CalcMeshTotals(uint32_t lod, uint32_t* outVertices, uint32_t* outIndices) const;
  void CalcStaticMeshTotals(uint32_t lod, uint32_t* outVertices, uint32_t* outIndices) const;
  void CalcDeformableMeshTotals(uint32_t lod, uint32_t* outVertices, uint32_t* outIndices) const;
  uint32_t CalcMaxNumInfluences(uint32_t lod) const;
  uint32_t CalcInfluenceHistogram(uint32_t lod, MCore::Array<uint32_t>& outCounts) const;
  void ExtractBoneList(uint32_t lod, MCore::Array<uint16_t>& outList) const;
  bool CheckIfIsMaterialUsed(uint32_t lod, uint32_t materialNr) const;
  static bool MeshUsesMaterial(const Mesh* mesh, uint32_t materialNr);
  void RemoveAllMeshes();
  uint32_t RemoveMeshesWithoutMorphDeformer(uint32_t lod);
  void UpdateNodeBoxes(uint32_t lod);
  // Bind pose without rotations (nodes flagged 2 keep theirs); out gets per node the correction
  // matrix, and undeformed meshes are turned to match.
  void RemoveBindPoseRotations(MCore::Array<MCore::Matrix>& outCorrections);

  // Clone flags: CLONE_*; the clone is registered nowhere.
  Actor* Clone(uint32_t flags) const;
  // Frees everything the actor holds and leaves the registries (the destructor's first step).
  void Release();

  TransformData& GetTransformData() { return m_transformData; }
  const TransformData& GetTransformData() const { return m_transformData; }
  const Transform* GetBindPose() const { return m_transformData.GetBindTransforms(); }
  Pose& GetScratchPose(uint32_t i) { return m_scratchPoses[i]; }
  NodeMatrixBuffer& GetNodeMatrixBuffer() { return m_nodeMatrixBuffer; }

 private:
  bool m_released = false;
  TransformData m_transformData;
  Pose m_scratchPoses[3];
  NodeMatrixBuffer m_nodeMatrixBuffer;
  MCore::Array<Node*> m_nodes;
  MCore::Array<Dependency> m_dependencies;
  MCore::String m_name;
  MCore::String m_fileName;
  MCore::Array<uint32_t> m_rootNodes;
  MCore::Array<uint32_t> m_motionExtractionChain;
  MCore::Array<MCore::Array<SharedObjectHandle>> m_materials;
  MCore::Array<SharedObjectHandle> m_morphSetups;
  MCore::Array<NodeGroup*> m_nodeGroups;
  MCore::AttributeSet m_attributes;
  int32_t m_trajectoryNode = -1;
  int32_t m_motionExtractionNode = -1;
  uint32_t m_numLODLevels = 1;
  uint32_t m_id;
  MCore::Array<uint16_t> m_nodeMotionSources;
  MCore::Array<uint16_t> m_dataSlotCounts;
  MCore::Array<uint16_t> m_classNodes;
  MCore::Array<uint16_t> m_otherNodes;
  uint16_t m_numClassNodes = 0;
  uint16_t m_numOtherNodes = 0;
  MCore::Array<uint16_t> m_retargetMap;
  Actor* m_retargetSource = nullptr;
  NodeMap* m_nodeMap = nullptr;
  uint32_t m_multiplicationOrder = 1;
  uint32_t m_skeletalLODStamp = 0;
};

}  // namespace AnimKit
