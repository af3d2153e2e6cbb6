#include "vehicle/CollidableObjectsForwarder.h"

#include "challenges/PhysicsSimulation.h"
#include "collidables/CollidableObjectManager.h"

CollidableObjectManager* CollidableObjectsForwarder::Manager() const {
  return m_simulation != nullptr ? m_simulation->GetCollidableObjectManager() : nullptr;
}

bool CollidableObjectsForwarder::WriteDynamicsState(NET::BitStream& stream) const {
  CollidableObjectManager* manager = Manager();
  return manager != nullptr && manager->WriteDynamicsState(stream);
}

bool CollidableObjectsForwarder::ReadDynamicsState(NET::BitStream& stream) const {
  CollidableObjectManager* manager = Manager();
  return manager != nullptr && manager->ReadDynamicsState(stream);
}

void CollidableObjectsForwarder::WriteGraphicsState(NET::BitStream& stream) const {
  if (CollidableObjectManager* manager = Manager()) manager->WriteGraphicsState(stream);
}

void CollidableObjectsForwarder::ReadGraphicsState(NET::BitStream& stream) const {
  if (CollidableObjectManager* manager = Manager()) manager->ReadGraphicsState(stream);
}

void CollidableObjectsForwarder::InterpolateGraphicsState(NET::BitStream& a, NET::BitStream& b, float t, bool flag,
                                                          int rewindEffect) const {
  if (CollidableObjectManager* manager = Manager()) manager->InterpolateGraphicsState(a, b, t, flag, rewindEffect);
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
