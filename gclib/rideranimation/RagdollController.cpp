/*
 * Lets a physics ragdoll take over an actor instance's pose and hand it back. The constructor
 * pairs the actor's nodes with ragdoll bodies by name; Start places those bodies in the current
 * animated pose and adds them to the world, Update copies their transforms back into the node
 * matrices, and Stop takes them out again. SetStart has to come before Start, which reads the
 * velocity and placement it stored. The blend weight fades the ragdoll's influence in and out, so
 * it can outlast the active state.
 */
#include "gclib/rideranimation/RagdollController.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/Node.h"
#include "physics/world/World.h"

namespace GCLib {

namespace {

MCore::Matrix ToKitMatrix(const KIV::GMatrix& m) {
  MCore::Matrix r;
  // A raw copy, which relies on both matrix types having the same element layout, with the
  // translation in row 3.
  std::memcpy(r.m, m.m, sizeof r.m);
  return r;
}

// Rotation and translation of a body transform, its rows made unit length (scale 1).
MCore::Matrix Rigid(const MCore::Matrix& m) {
  MCore::Matrix r = m;
  for (int row = 0; row < 3; ++row) {
    MCore::Vector3 axis = r.GetRow(row);
    // A row of nearly zero length is left alone, as it has no direction to normalize; a row (0, 2,
    // 0) becomes (0, 1, 0).
    if (axis.Length() > 1e-6f) r.SetRow(row, axis.Normalized());
  }
  r.m[0][3] = r.m[1][3] = r.m[2][3] = 0.0f;
  r.m[3][3] = 1.0f;
  return r;
}

// Non-owning list of the live controllers: the constructor adds each one and the destructor
// removes it, so AnyDriving meets no stale pointer.
std::vector<const RagdollController*> g_controllers;

}  // namespace

RagdollController::RagdollController(Physics::World* world, AnimKit::ActorInstance* instance)
    : AnimKit::WorldSpaceController(instance), m_instance(instance), m_world(world) {
  g_controllers.push_back(this);
  for (uint32_t i = 0; i < m_nodeBytes.GetLength(); ++i) m_nodeBytes[i] = 1;
  m_buffer.CopyFromActorInstance(instance);
  if (m_world != nullptr) m_ragdoll = m_world->CreateRagdoll();
  const AnimKit::Actor* actor = instance->GetActor();
  const uint32_t count = actor->GetNumNodes();
  m_nodeBodies.reserve(count);
  for (uint32_t node = 0; node < count; ++node) {
    const char* name = actor->GetNode(node)->GetName();
    const int body = HasRagdoll() ? m_world->FindRagdollBody(m_ragdoll, name) : -1;
    // Nodes without a body are pushed too, as a negative value, so that the list can be indexed by
    // node number.
    m_nodeBodies.push_back(body);
    if (std::strcmp(name, kPelvisName) == 0) {
      m_pelvisNode = static_cast<int>(node);
      m_pelvisBody = body;
    }
  }
}

RagdollController::~RagdollController() { std::erase(g_controllers, this); }

bool RagdollController::AnyDriving() {
  for (const RagdollController* c : g_controllers) {
    // The weight is tested as well because Stop clears m_active at once while the weight may still
    // be fading to 0.
    if (c->m_active || c->GetWeight() > 0.0f) return true;
  }
  return false;
}

AnimKit::WorldSpaceController* RagdollController::Clone(AnimKit::ActorInstance* instance) {
  // The clone gets a ragdoll of its own from the constructor; the start velocity and placement are
  // not copied here.
  auto* clone = new RagdollController(m_world, instance);
  if (clone != nullptr) clone->CopyBlendState(*this);
  return clone;
}

void RagdollController::SetStart(const MCore::Vector3& velocity, const MCore::Matrix* placement) {
  m_startVelocity = velocity;
  // Only the pointer is kept, so the matrix must stay alive until Start has read it. Start uses a
  // default matrix when it is null.
  m_placement = placement;
}

bool RagdollController::GetPelvisTranslation(MCore::Vector3& out) const {
  // On false, the output is left untouched; callers must check the result before using it.
  if (!HasRagdoll() || m_pelvisBody < 0) return false;
  KIV::GMatrix body = KIV::GMatrix::IDENTITY;
  m_world->GetRagdollBodyMatrix(m_ragdoll, m_pelvisBody, body);
  out = {body.m[3][0], body.m[3][1], body.m[3][2]};
  return true;
}

bool RagdollController::GetPelvisMatrix(MCore::Matrix& out) const {
  if (!HasRagdoll() || m_pelvisBody < 0) return false;
  KIV::GMatrix body = KIV::GMatrix::IDENTITY;
  m_world->GetRagdollBodyMatrix(m_ragdoll, m_pelvisBody, body);
  // Unlike GetPelvisTranslation this gives the orientation too, with any scale in the body's rows
  // removed.
  out = Rigid(ToKitMatrix(body));
  return true;
}

bool RagdollController::GetPelvisVelocity(MCore::Vector3& out) const {
  if (!HasRagdoll() || m_pelvisBody < 0) return false;
  KIV::GVector3 v;
  m_world->GetRagdollVelocity(m_ragdoll, m_pelvisBody, v);
  out = MCore::Vector3(v.x, v.y, v.z);
  return true;
}

bool RagdollController::GetPelvisClearance(float& height) const {
  if (!HasRagdoll() || m_pelvisBody < 0) return false;
  return m_world->GetRagdollBodyClearance(m_ragdoll, m_pelvisBody, height);
}

bool RagdollController::GetLowestClearance(float& height) const {
  if (!HasRagdoll()) return false;
  bool found = false;
  for (int body : m_nodeBodies) {
    float h = 0.0f;
    if (body < 0 || !m_world->GetRagdollBodyClearance(m_ragdoll, body, h)) continue;
    // The first measured body sets the height and later ones can only lower it: 0.8, then no
    // result, then 0.3 gives 0.3. The caller's initial value is not read.
    height = found ? std::min(height, h) : h;
    found = true;
  }
  return found;
}

void RagdollController::Start(float blendTime) {
  // A call made while the weight is still above 0, such as during the fade after Stop, does
  // nothing.
  if (GetWeight() > 0.0f) return;
  // The matrices must be current before they are copied, since the bodies are placed from that
  // copy.
  m_instance->UpdateLocalAndGlobalMatrices();
  m_buffer.CopyFromActorInstance(m_instance);
  if (HasRagdoll()) {
    const MCore::Matrix placement = m_placement != nullptr ? *m_placement : MCore::Matrix();
    const KIV::GVector3 velocity{m_startVelocity.x, m_startVelocity.y, m_startVelocity.z};
    for (uint32_t node = 0; node < m_nodeBodies.size(); ++node) {
      if (m_nodeBodies[node] < 0 || node >= m_buffer.GetNumMatrices()) continue;
      // The node's matrix comes first, then the placement: without rotation, a node at (0, 1, 0)
      // and a placement moved by (10, 0, 5) put the body at (10, 1, 5).
      const MCore::Matrix placed = m_buffer.GetMatrix(node) * placement;
      m_world->SetRagdollBodyMatrix(m_ragdoll, m_nodeBodies[node], placed);
    }
    for (int body : m_nodeBodies) {
      if (body >= 0) m_world->SetRagdollVelocity(m_ragdoll, body, velocity);
    }
    // Bodies enter the world only after they have their pose and velocity, so the simulation
    // begins from the animated pose; the joints connecting them follow.
    m_world->AddRagdollBodies(m_ragdoll);
    m_world->AddRagdollJoints(m_ragdoll);
  }
  m_active = true;
  SetWeight(1.0f, blendTime);
}

void RagdollController::Stop(float blendTime) {
  m_active = false;
  SetWeight(0.0f, blendTime);
  if (HasRagdoll()) {
    m_world->RemoveRagdollBodies(m_ragdoll);
    m_world->RemoveRagdollJoints(m_ragdoll);
  }
  // Undoes what Update did when it moved the instance onto the pelvis; the quaternion (0, 0, 0, 1)
  // means no rotation.
  m_instance->SetLocalPosition(MCore::Vector3(0.0f, 0.0f, 0.0f));
  m_instance->SetLocalRotation(MCore::Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
  // The instance's world matrix back to the origin as well, the global walk building the placement
  // again (its nodes are posed again next frame). Riders of one actor share its local matrices, which
  // hold the pose of whichever rider was updated last: the walk makes them again from this rider's
  // own local transforms.
  m_instance->UpdateLocalAndGlobalMatrices();
}

void RagdollController::Update(AnimKit::NodeMatrixBuffer& globals, float) {
  const AnimKit::Actor* actor = m_instance->GetActor();
  // The smaller of the two sizes, so that a node index is valid in both the buffer and the body
  // list.
  const uint32_t count = globals.GetNumMatrices() < m_nodeBodies.size() ? globals.GetNumMatrices()
                                                                       : static_cast<uint32_t>(m_nodeBodies.size());
  for (uint32_t node = 0; node < count; ++node) {
    const int body = m_nodeBodies[node];
    if (body < 0 || !HasRagdoll()) {
      const int32_t parent = actor->GetNode(node)->GetParentIndex();
      if (parent >= 0 && static_cast<uint32_t>(parent) < count) {
        // A node without a body hangs from its parent: unrotated, a local offset (0, 1, 0) under a
        // parent at (10, 2, 5) gives (10, 3, 5). This counts on parents having lower indices than
        // their children, so the parent's matrix is already this frame's. A node with no parent
        // keeps the matrix it came with.
        globals.GetMatrix(node) = m_instance->GetLocalTransform(node).ToMatrix() * globals.GetMatrix(static_cast<uint32_t>(parent));
      }
      continue;
    }
    KIV::GMatrix bodyMatrix = KIV::GMatrix::IDENTITY;
    m_world->GetRagdollBodyMatrix(m_ragdoll, body, bodyMatrix);
    const MCore::Matrix world = Rigid(ToKitMatrix(bodyMatrix));
    globals.GetMatrix(node) = world;
    // The instance itself follows the pelvis, so its own position and rotation keep up with the
    // fallen body.
    if (static_cast<int>(node) == m_pelvisNode) {
      m_instance->SetLocalPosition(world.GetTranslation());
      m_instance->SetLocalRotation(world.GetRotation());
    }
  }
}

}  // namespace GCLib
