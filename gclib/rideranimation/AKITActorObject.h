#pragma once
// AKITActorObject: one animated actor made from a loaded animation project (its first actor, motion
// set and blend setup), placed in the world, switched between blend-setup states by name, bound by
// node names to the engine's skinned models, and written into their palettes each frame. Riders and
// script actors share it.
#include <cstdint>
#include <string>
#include <vector>

#include "animation/mcore/Matrix.h"

namespace AnimKit {
class ActorInstance;
class BlendSetupInstance;
}  // namespace AnimKit

namespace KIV {
class CAABoundingBox;
class CSkeleton;
}  // namespace KIV

namespace Physics {
class World;
}

namespace GCLib {

class AKITProject;
class AnimKitEventHandler;
class RagdollController;

class AKITActorObject {
 public:
  AKITActorObject() = default;
  // Destroys the instance if it still lives.
  ~AKITActorObject();
  AKITActorObject(const AKITActorObject&) = delete;
  AKITActorObject& operator=(const AKITActorObject&) = delete;

  // Under the animation lock: the instance with its blend setup instance, every transition
  // condition tested once, the entry state (when given) active, and the object's motion-event
  // handler in the kit's event manager. False, creating nothing, for a project without an actor, a
  // motion set or a blend setup.
  bool CreateFromProject(const AKITProject& project, const char* entryState, bool ragdollAllowed);
  // A child state of the root named so (any case) becomes active; false when none.
  bool ActivateStateByName(const char* name);
  // "Stand", then every state machine back to its entry state.
  void ResetToStand();
  // The actor goes to the rotation and translation of m (scale ignored).
  void Place(const MCore::Matrix& m);
  // The old controller goes; a new one for the ragdoll of the physics world (null: none) is added
  // when the ragdoll is allowed.
  void SetRagdoll(Physics::World* ragdollWorld);

  // Binds a skinned model: per actor node the palette matrix and bind matrix of the skeleton joint
  // of the node's key, or none; palette holds one matrix (16 floats) per skeleton joint. Answers the
  // row index.
  int BindModel(const KIV::CSkeleton& skeleton, float* palette, const std::vector<std::string>& boxNodeNames);
  // The row's palette from the current pose and, when box is given, the row's bounding box in the
  // view's frame.
  void UpdateRow(int row, KIV::CAABoundingBox* box, const MCore::Matrix& viewMatrix);
  // The same with only the palette matrices at the count given destinations (each the start of a
  // palette matrix) written, as the whole update writes them; the others keep what they hold.
  void UpdateRowEntries(int row, KIV::CAABoundingBox* box, const MCore::Matrix& viewMatrix, const float* const* entries,
                        int count);

  bool FindNodeByName(const char* name, int* index) const;
  bool FindNodeById(uint64_t nameId, int* index) const;
  MCore::Matrix GetNodeMatrix(int index, bool withPlacement) const;
  // Nothing (false) while no model is bound.
  bool GetRootNodeMatrix(bool withPlacement, MCore::Matrix* out) const;

  void DestroyInstance();
  void Clear();

  // The key a node name binds by: letters and "_" may start it, letters, digits, "-", "." and "_"
  // follow; anything else becomes "_".
  static std::string MakeJointKey(const char* nodeName);

  AnimKit::ActorInstance* GetActorInstance() const { return m_actorInstance; }
  AnimKit::BlendSetupInstance* GetBlendSetupInstance() const { return m_blendSetupInstance; }
  RagdollController* GetRagdollController() const { return m_ragdoll; }
  AnimKitEventHandler* GetEventHandler() const { return m_eventHandler; }
  int GetRootNodeIndex() const { return m_rootNodeIndex; }
  bool IsRagdollAllowed() const { return m_ragdollAllowed; }
  const MCore::Matrix& GetInversePlacement() const { return m_inversePlacement; }
  int GetRowCount() const { return static_cast<int>(m_destinations.size()); }
  const std::vector<float*>& GetRowDestinations(int row) const { return m_destinations[static_cast<size_t>(row)]; }
  // Per node the bind matrix (16 floats) of its joint in the row, or null.
  const std::vector<const float*>& GetRowBindMatrices(int row) const { return m_bindMatrices[static_cast<size_t>(row)]; }
  const std::vector<int>& GetRowBoxNodes(int row) const { return m_boxNodes[static_cast<size_t>(row)]; }

 private:
  void UpdatePalette(size_t row, const float* const* entries, int count);
  // The positions of the nodes whose destinations are among the count entries, in order.
  const std::vector<uint32_t>& EntryPositions(size_t row, const float* const* entries, int count);
  void UpdateBox(size_t row, KIV::CAABoundingBox* box, const MCore::Matrix& viewMatrix) const;

  std::vector<std::vector<float*>> m_destinations;
  std::vector<std::vector<const float*>> m_bindMatrices;
  std::vector<std::vector<int>> m_nodeIndices;
  std::vector<std::vector<int>> m_boxNodes;
  // Per row, the entries UpdatePalette was last asked to write alone and the positions (in the
  // row's lists, in order) of the nodes whose destinations are among them: asked for the same
  // entries again, it writes those nodes without searching every node's destination.
  struct EntryNodes {
    std::vector<const float*> entries;
    std::vector<uint32_t> positions;
    bool known = false;
  };
  std::vector<EntryNodes> m_entryNodes;
  int m_rootNodeIndex = -1;
  bool m_ragdollAllowed = false;
  MCore::Matrix m_inversePlacement;
  RagdollController* m_ragdoll = nullptr;
  AnimKit::ActorInstance* m_actorInstance = nullptr;
  AnimKit::BlendSetupInstance* m_blendSetupInstance = nullptr;
  AnimKitEventHandler* m_eventHandler = nullptr;  // in the kit's event manager while the instance lives
};

}  // namespace GCLib
