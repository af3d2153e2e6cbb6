#pragma once
// Bends a two-bone chain (upper arm and forearm, thigh and shin) so that its end reaches a goal,
// optionally turning the end to a goal orientation, and blends the result with the incoming pose
// by a weight. The chain helpers below are shared with the foot-plant node.
#include <cmath>
#include <cstdint>

#include "animation/actor/Actor.h"
#include "animation/actor/Node.h"
#include "animation/actor/Pose.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupUniqueData.h"
#include "animation/mcore/Array.h"
#include "animation/mcore/Matrix.h"

namespace AnimKit {

class ActorInstance;

namespace IKChain {

// The shortest rotation turning direction u onto v, as a matrix without translation; the identity
// when the squared length of u x v is below 1e-6 (opposite directions included).
MCore::Matrix TurnMatrix(const MCore::Vector3& u, const MCore::Vector3& v);
// Turns a joint's world matrix (rotation rows and translation row) so that direction 'from'
// becomes 'to', then puts its translation back where it was.
void TurnJoint(MCore::Matrix& world, const MCore::Vector3& from, const MCore::Vector3& to);
// World matrices of an effector list (bottom first) again from their local matrices, top-down.
// Inline, as a chain whose end node is its effector has an empty list and the solves update it
// twice each.
inline void UpdateEffectorList(const Actor* actor, const MCore::Array<uint32_t>& list,
                               const MCore::Array<MCore::Matrix>& locals, MCore::Array<MCore::Matrix>& globals) {
  for (uint32_t i = list.GetLength(); i > 0; --i) {
    const uint32_t node = list[i - 1];
    const int32_t parent = actor->GetNode(node)->GetParentIndex();
    if (parent >= 0) {
      globals[node] = locals[node] * globals[static_cast<uint32_t>(parent)];
    }
  }
}
// The nodes from the end effector up to, not including, the end node (bottom first); false when
// the root is passed without meeting the end node.
bool BuildEffectorList(const Actor* actor, uint32_t endEffector, uint32_t endNode, MCore::Array<uint32_t>& out);
// local = world x inverse(parent world), decomposed into the pose's transform of the node.
void WriteLocal(Pose& pose, uint32_t node, const MCore::Matrix& world, const MCore::Matrix& parentWorld,
                MCore::Array<MCore::Matrix>& locals);
// The same with the parent's inverse world matrix given.
void WriteLocalUnder(Pose& pose, uint32_t node, const MCore::Matrix& world, const MCore::Matrix& parentInverse,
                     MCore::Array<MCore::Matrix>& locals);
// The same into the pose only; the local matrix is returned.
MCore::Matrix WritePoseLocal(Pose& pose, uint32_t node, const MCore::Matrix& world, const MCore::Matrix& parentInverse);
[[gnu::always_inline]] inline MCore::Vector3 Normalized(const MCore::Vector3& v) {
  const float sq = v.SquareLength();
  return sq > 0.0f ? v * (1.0f / std::sqrt(sq)) : v;
}

}  // namespace IKChain

class TwoLinkIKUniqueData : public NodeUniqueData {
 public:
  explicit TwoLinkIKUniqueData(BlendSetupObject* object) : NodeUniqueData(object) {}
  int32_t startNode = -1;
  int32_t middleNode = -1;
  int32_t endNode = -1;
  int32_t endEffectorNode = -1;
  int32_t alignNode = -1;
  int32_t bendDirNode = -1;
  MCore::Array<uint32_t> effectorList{560};
  MCore::Array<uint32_t> effectorChain{560};
  // The middle node's parent chain: the end's without the end.
  MCore::Array<uint32_t> middleChain{560};
  MCore::Array<uint32_t> alignChain{560};
  MCore::Array<uint32_t> bendDirChain{560};
  // The align setting's parent depth at the lookup, the actor instance it reached and that one's
  // actor: the align node's index (and chain) belong to them, so at a depth above the own instance
  // an attachment made or changed later calls for a new lookup.
  int32_t alignDepth = -1;
  ActorInstance* alignOwner = nullptr;
  const Actor* alignActor = nullptr;
  bool needsLookup = true;
  bool valid = false;

 protected:
  // Node indices and lists belong to the actor at hand: a loaded record looks them up again.
  void WriteFields(UniqueDataWriter& out) const override;
  void ReadFields(UniqueDataReader& in) override;
};

class BlendTreeTwoLinkIKNode : public BlendSetupNode {
 public:
  static constexpr uint32_t TYPE_ID = 0x1286;
  enum : uint32_t {
    INPUTPORT_POSE = 0,
    INPUTPORT_GOALPOS = 1,
    INPUTPORT_GOALROT = 2,
    INPUTPORT_BENDDIR = 3,
    INPUTPORT_WEIGHT = 4,
    OUTPUTPORT_POSE = 0,
  };
  enum : uint32_t {
    ATTRIB_ENDNODE = 0,
    ATTRIB_ENDEFFECTOR = 1,
    ATTRIB_ALIGNNODE = 2,
    ATTRIB_BENDDIRNODE = 3,
    ATTRIB_ROTATIONENABLED = 4,
    ATTRIB_RELATIVEBENDDIR = 5,
    ATTRIB_EXTRACTBENDDIR = 6,
  };

  BlendTreeTwoLinkIKNode(BlendSetup* blendSetup, const char* name);
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendTreeTwoLinkIKNode"; }
  const char* GetPaletteName() const override { return "TwoLink IK"; }
  uint32_t GetPaletteCategory() const override { return 2; }
  uint32_t GetVisualColor() const override { return 0xFFFF0000u; }
  bool HasOutputPose() const override { return true; }
  bool HasOutputPorts() const override { return true; }
  bool GetSupportsDisable() const override { return true; }
  void RegisterAttributes() override;
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  void UpdateUniqueData(BlendSetupInstance* instance) override;
  void InitForInstance(BlendSetupInstance* instance) override;
  void Output(BlendSetupInstance* instance) override;
  void CopyOutputPose(Pose& pose) override { pose = m_outputPose; }
  Pose* GetRewrittenOutputPose() override { return &m_outputPose; }

 private:
  TwoLinkIKUniqueData* Data(BlendSetupInstance* instance) const;
  // The align setting's parent depth up the attachments (-1: none), and the actor instance a depth
  // reaches from the instance's own (null: none).
  int32_t AlignDepth() const;
  static ActorInstance* AlignOwner(BlendSetupInstance* instance, int32_t depth);
  void LookUp(BlendSetupInstance* instance, TwoLinkIKUniqueData& d) const;
  // 'takenSolve': the feeding node of this type whose solve for this instance made the pose this node
  // took (null: none).
  void Solve(BlendSetupInstance* instance, TwoLinkIKUniqueData& d, const Pose* input,
             const BlendTreeTwoLinkIKNode* takenSolve, float weight);
  // When the node feeding this one's pose is a node of this type whose last solve made that pose for
  // 'actor' (its own still, or taken by this node: 'takenSolve'), copies from it the world matrices of
  // the joints above both start joints, which its solve left as they are, and returns it with their
  // number in 'shared' (the top entries of the chains).
  const BlendTreeTwoLinkIKNode* TakeSharedTop(BlendSetupInstance* instance, const ActorInstance* actor, const Pose* input,
                                              const BlendTreeTwoLinkIKNode* takenSolve, const TwoLinkIKUniqueData& d,
                                              uint32_t& shared);

  Pose m_outputPose;
  MCore::Array<MCore::Matrix> m_locals{560};
  MCore::Array<MCore::Matrix> m_globals{560};
  // The actor instance the last solve made m_outputPose and the matrices for; null as soon as the
  // output pose is written in any other way. The matrices are shared by every instance of the node:
  // a node fed by this one reads them only while they belong to the pose it is fed. A node that takes
  // the pose clears this, keeping the matrices for itself.
  const ActorInstance* m_solvedFor = nullptr;
  // The start joint's parent in that solve and the inverse of its world matrix (-1: none).
  int32_t m_startParent = -1;
  MCore::Matrix m_startParentInverse;
};

}  // namespace AnimKit
