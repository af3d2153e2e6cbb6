#pragma once
// RagdollController: hands a fallen rider's pose to the physics world's ragdoll and lets the
// ragdoll's bodies drive the actor's nodes. Nodes named as a body take the body's world transform;
// the others follow their parents; the pelvis body ("Base HumanPelvis", exact name) also carries
// the actor instance itself.
#include <cstdint>
#include <vector>

#include "animation/actor/WorldSpaceController.h"
#include "animation/mcore/Vector.h"

namespace Physics {
class World;
}

namespace GCLib {

class RagdollController : public AnimKit::WorldSpaceController {
 public:
  static constexpr uint32_t kTypeId = 0x01056001u;
  static constexpr const char* kPelvisName = "Base HumanPelvis";

  // Builds the world's ragdoll for the instance (a world without ragdolls, or none, gives a
  // controller whose nodes all follow their parents).
  RagdollController(Physics::World* world, AnimKit::ActorInstance* instance);
  ~RagdollController() override;

  uint32_t GetType() const override { return kTypeId; }
  const char* GetTypeString() const override { return "RagdollController"; }
  AnimKit::WorldSpaceController* Clone(AnimKit::ActorInstance* instance) override;
  void Update(AnimKit::NodeMatrixBuffer& globals, float timeDelta) override;

  // The velocity every body gets at the start, and the rider's placement the pose is placed by.
  void SetStart(const MCore::Vector3& velocity, const MCore::Matrix* placement);
  // Nothing while the weight is above 0; else the pose goes to the bodies, which enter the world.
  void Start(float blendTime);
  // The bodies leave the world and the instance goes back to the origin.
  void Stop(float blendTime);

  bool IsActive() const { return m_active; }
  // Whether a controller of any instance has its bodies drive the nodes (the kit's advance then
  // reads the physics world's ragdolls).
  static bool AnyDriving();
  int GetRagdoll() const { return m_ragdoll; }
  int GetPelvisNode() const { return m_pelvisNode; }
  int GetPelvisBody() const { return m_pelvisBody; }
  int GetNodeBody(uint32_t node) const { return node < m_nodeBodies.size() ? m_nodeBodies[node] : -1; }
  // The pelvis body's world translation; false without a pelvis body.
  bool GetPelvisTranslation(MCore::Vector3& out) const;
  // The pelvis body's world matrix (rotation and translation, scale 1) and its velocity; false
  // without a pelvis body.
  bool GetPelvisMatrix(MCore::Matrix& out) const;
  bool GetPelvisVelocity(MCore::Vector3& out) const;
  // The height of the pelvis body's middle above what it lies on; false without a pelvis body or
  // without anything under it.
  bool GetPelvisClearance(float& height) const;
  // The least of those heights over all the bodies (the one lying lowest); false when no body has
  // anything under it.
  bool GetLowestClearance(float& height) const;

 private:
  bool HasRagdoll() const { return m_world != nullptr && m_ragdoll >= 0; }

  AnimKit::ActorInstance* m_instance;
  AnimKit::NodeMatrixBuffer m_buffer;
  const MCore::Matrix* m_placement = nullptr;
  MCore::Vector3 m_startVelocity;
  int m_ragdoll = -1;
  int m_pelvisNode = -1;
  int m_pelvisBody = -1;
  Physics::World* m_world;
  std::vector<int> m_nodeBodies;
  bool m_active = false;
};

}  // namespace GCLib
