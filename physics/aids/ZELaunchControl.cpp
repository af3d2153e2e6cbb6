/*
 * Holds the preload compression of one suspension at a fixed value between a lock and an unlock
 * event, then puts the earlier value back. Attach picks the suspension and subscribes two handlers
 * to the event names in the record. Events, SetLocked and the network state all pass through
 * OnLockEvent and OnUnlockEvent, so m_locked and the saved preload change together. A lock must
 * come before an unlock; repeated calls of either kind do nothing.
 */
#include "physics/aids/ZELaunchControl.h"

#include <algorithm>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "net/BitStream.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/wheels/Suspension.h"

namespace Physics {

PHYSICS_STATIC_CLASS_ID(ZELaunchControl, "ZELaunchControl")
PHYSICS_STATIC_CLASS_ID(ZELaunchControl::Properties, "ZELaunchControl::Properties")

VehicleElement* ZELaunchControl::Properties::CreateElement(Vehicle* vehicle) {
  ZELaunchControl* element = MemNew<ZELaunchControl>();
  if (element != nullptr) element->Attach(vehicle, this);
  return element;
}

VehicleElement::Properties* ZELaunchControl::Properties::Clone() const { return MemNew<Properties>(*this); }

ZELaunchControl::ZELaunchControl() {
  // The handlers are bound to this object once; which events they listen to is settled later, in
  // Attach.
  m_lockHandler.Bind(this, &ZELaunchControl::OnLockEvent);
  m_unlockHandler.Bind(this, &ZELaunchControl::OnUnlockEvent);
}

ZELaunchControl::~ZELaunchControl() {
  // Both handlers call into this object, so they leave their events before it goes away.
  m_lockHandler.Leave();
  m_unlockHandler.Leave();
}

void ZELaunchControl::Attach(Vehicle* vehicle, VehicleElement::Properties* properties) {
  VehicleElement::Attach(vehicle, properties);
  // Only suspension 0 is locked. Without a vehicle the pointer is null, and the handlers then
  // track the lock state without touching a preload.
  m_suspension = vehicle != nullptr ? vehicle->GetSuspension(0) : nullptr;
  const auto* p = dynamic_cast<const Properties*>(properties);
  const char* lock = p != nullptr ? p->LockEventName.c_str() : "";
  const char* unlock = p != nullptr ? p->UnlockEventName.c_str() : "";
  // Subscribe leaves the node held before; an empty name only leaves.
  m_lockHandler.Subscribe(lock[0] != '\0' ? lock : nullptr);
  m_unlockHandler.Subscribe(unlock[0] != '\0' ? unlock : nullptr);
}

void ZELaunchControl::OnLockEvent() {
  // A second lock would save the locked value as if it were the original, and the unlock could no
  // longer restore the real preload.
  if (m_locked) return;
  const auto* p = dynamic_cast<const Properties*>(m_properties);
  const float compression = p != nullptr ? p->LockCompression : 0.0f;
  if (m_suspension != nullptr && compression >= 0.0f) {
    // The old value has to be saved before it is overwritten: with a preload of 0.03 and
    // LockCompression 0.1, 0.03 is kept here and the suspension gets 0.1. A LockCompression of 0
    // counts as a real value; only a negative one skips this.
    m_preloadCompression = m_suspension->m_preloadCompression;
    m_suspension->m_preloadCompression = compression;
  }
  // Set even when no preload was changed, so that the matching unlock is accepted.
  m_locked = true;
}

void ZELaunchControl::OnUnlockEvent() {
  if (!m_locked) return;
  // Cleared before the early return below, so a lock with negative compression can also be
  // released and taken again.
  m_locked = false;
  const auto* p = dynamic_cast<const Properties*>(m_properties);
  // A lock that saved nothing (negative compression) left the preload alone: so does the unlock.
  if (p != nullptr && p->LockCompression < 0.0f) return;
  if (m_suspension != nullptr) {
    // The saved value is held at 0 or above, so an original preload of -0.01 comes back as 0.
    m_suspension->m_preloadCompression = std::max(m_preloadCompression, 0.0f);
    m_preloadCompression = 0.0f;
  }
}

void ZELaunchControl::SetLocked(bool locked) {
  if (locked) {
    OnLockEvent();
  } else {
    OnUnlockEvent();
  }
}

// One bit is enough, because the receiver takes the compression from its own record.
void ZELaunchControl::WriteNetState(NET::BitStream& stream) { stream.WriteBit(m_locked); }

void ZELaunchControl::ReadNetState(NET::BitStream& stream) {
  const bool locked = stream.ReadBit();
  if (stream.HasFailed()) return;
  // Goes through SetLocked instead of writing the flag, so the suspension's preload follows the
  // received state. A failed read returns earlier and changes nothing.
  if (locked != m_locked) SetLocked(locked);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ZELaunchControl::Properties::GetMetadata() {
  using P = Properties;
  return DescribeClass<P, 4>({"Physics::ZELaunchControl::Properties", VehicleElement::Properties::GetMetadata(),
                              GetStaticClassID().ToUInt64()},
                             [](ClassProperties& c) {
                               c.Add<GString>("LockEventName", PHYSICS_MEMBER(P, LockEventName));
                               c.Add<GString>("UnlockEventName", PHYSICS_MEMBER(P, UnlockEventName));
                               c.Add<GReal>("LockCompression", PHYSICS_MEMBER(P, LockCompression));
                               c.Add<GReal>("ReleaseTime", PHYSICS_MEMBER(P, ReleaseTime));
                             });
}

KIV::Metadata::Class* ZELaunchControl::GetMetadata() {
  using E = ZELaunchControl;
  // The saved preload is the only member published here; the lock state is not.
  return DescribeClass<E, 1>(
      {"Physics::ZELaunchControl", VehicleElement::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) { c.Add<GReal>("PreloadCompression", PHYSICS_MEMBER(E, m_preloadCompression)); });
}

#pragma GCC diagnostic pop

}  // namespace Physics
