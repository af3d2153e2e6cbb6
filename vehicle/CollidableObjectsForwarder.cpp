/*
 * Looks up the manager and the cloths from the simulation on every call, so nothing is cached and
 * SetSimulation takes effect at once. Dynamics and graphics samples share one stream order, torn
 * states and then the manager's state, which each read must repeat exactly. Objects samples and
 * clears go straight to the manager.
 */
#include "vehicle/CollidableObjectsForwarder.h"

#include "challenges/PhysicsSimulation.h"
#include "collidables/ClothManager.h"
#include "collidables/CollidableObjectManager.h"

CollidableObjectManager* CollidableObjectsForwarder::Manager() const {
  return m_simulation != nullptr ? m_simulation->GetCollidableObjectManager() : nullptr;
}

PhysicsAnimators::ClothManager* CollidableObjectsForwarder::Cloths() const {
  // Requires a manager as well, so torn states are never handled for a simulation whose collidable
  // objects cannot follow them in the stream.
  return m_simulation != nullptr && Manager() != nullptr ? m_simulation->GetClothManager() : nullptr;
}

// The cloths' torn states lead the manager's own in the dynamics and graphics samples.
bool CollidableObjectsForwarder::WriteDynamicsState(NET::BitStream& stream) const {
  CollidableObjectManager* manager = Manager();
  if (manager == nullptr) return false;
  // Nothing in the stream marks whether torn states were written, so the reader must have cloths
  // exactly when the writer had them; otherwise the manager would start reading at the wrong
  // place.
  if (PhysicsAnimators::ClothManager* cloths = Cloths()) cloths->SaveTornStates(stream);
  // The result is the manager's alone: torn states in the stream do not make it true.
  return manager->WriteDynamicsState(stream);
}

bool CollidableObjectsForwarder::ReadDynamicsState(NET::BitStream& stream) const {
  CollidableObjectManager* manager = Manager();
  if (manager == nullptr) return false;
  if (PhysicsAnimators::ClothManager* cloths = Cloths()) cloths->RestoreTornStates(stream);
  return manager->ReadDynamicsState(stream);
}

void CollidableObjectsForwarder::WriteGraphicsState(NET::BitStream& stream) const {
  CollidableObjectManager* manager = Manager();
  if (manager == nullptr) return;
  if (PhysicsAnimators::ClothManager* cloths = Cloths()) cloths->SaveTornStates(stream);
  manager->WriteGraphicsState(stream);
}

void CollidableObjectsForwarder::ReadGraphicsState(NET::BitStream& stream) const {
  CollidableObjectManager* manager = Manager();
  if (manager == nullptr) return;
  if (PhysicsAnimators::ClothManager* cloths = Cloths()) cloths->RestoreTornStates(stream);
  manager->ReadGraphicsState(stream);
}

void CollidableObjectsForwarder::InterpolateGraphicsState(NET::BitStream& a, NET::BitStream& b, float t, bool flag,
                                                          int rewindEffect) const {
  CollidableObjectManager* manager = Manager();
  if (manager == nullptr) return;
  // The later sample's tears, then the earlier one's: a tear not yet in the earlier sample is mended.
  if (PhysicsAnimators::ClothManager* cloths = Cloths()) {
    // Both streams are read, not just the one whose tears should stand, because the manager
    // expects a and b to be past their torn states. The last restore wins, so the order decides
    // which tears remain.
    cloths->RestoreTornStates(b);
    cloths->RestoreTornStates(a);
  }
  manager->InterpolateGraphicsState(a, b, t, flag, rewindEffect);
}

void CollidableObjectsForwarder::WriteObjectsState(NET::BitStream& stream) const {
  if (CollidableObjectManager* manager = Manager()) manager->WriteObjectsState(stream);
}

void CollidableObjectsForwarder::ReadObjectsState(NET::BitStream& stream, bool flag) const {
  if (CollidableObjectManager* manager = Manager()) manager->ReadObjectsState(stream, flag);
}

void CollidableObjectsForwarder::ClearStates(bool all) const {
  CollidableObjectManager* manager = Manager();
  if (manager == nullptr) return;
  if (all) {
    manager->ClearAllStates();
  } else {
    manager->ClearPendingStates();
  }
}
