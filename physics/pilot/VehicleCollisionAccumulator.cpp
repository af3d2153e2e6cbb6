/*
 * Folds contacts into two slots that are built once and reused. OnCollision opens a slot or merges
 * into one. Flush publishes the filled ones and empties them, so contacts of different steps blend
 * if it does not run in between.
 */
#include "physics/pilot/VehicleCollisionAccumulator.h"

#include "physics/vehicle/VectorMath.h"

using namespace physics_math;

namespace Physics {

// Flags of a slot that holds no contact yet.
static constexpr KIV::uint32 kEmptySlotFlags = 5;

VehicleCollisionAccumulator::VehicleCollisionAccumulator() : m_subscription(this) {
  m_slots.Reserve(kSlotCount);
  for (int i = 0; i < kSlotCount; ++i) {
    CollisionSlot slot;
    const KIV::GVector3 zero;
    slot.record.Set(zero, zero, zero, zero, 0.0f, kEmptySlotFlags, NoCollisionMaterial(), nullptr, nullptr);
    m_slots.PushBack(slot);
  }
}

VehicleCollisionAccumulator::~VehicleCollisionAccumulator() {
  m_subscription.UnsubscribeAll();
  m_slots.Free();
}

// The first free slot ends the search, so slots fill in order. A contact far from both filled
// slots is dropped, as is one without a positive impulse.
void VehicleCollisionAccumulator::OnCollision(const CollisionInfo& record) {
  CollisionSlot* target = nullptr;
  for (CollisionSlot& slot : m_slots) {
    if (!slot.pending ||
        slot.mergeRadiusSquared >= LengthSquared(record.contactPoint - slot.record.contactPoint)) {
      target = &slot;
      break;
    }
  }
  if (target == nullptr || !(record.impulse > 0.0f)) return;
  if (!target->pending) {
    target->record = record;
    target->pending = true;
    return;
  }
  // Impulses 1 and 3 at x 0 and 0.8 give x 0.6 and impulse 4; the other fields stay those of the
  // first contact.
  CollisionInfo& merged = target->record;
  const float w0 = merged.impulse;
  const float w1 = record.impulse;
  const float sum = w0 + w1;
  const float m = sum > 0.0f ? 1.0f / sum : 1.0f;
  merged.contactPoint = (merged.contactPoint * w0 + record.contactPoint * w1) * m;
  merged.localContactPoint = (merged.localContactPoint * w0 + record.localContactPoint * w1) * m;
  merged.impulse = sum;
}

void VehicleCollisionAccumulator::Flush() {
  for (CollisionSlot& slot : m_slots) {
    if (slot.pending) {
      const CollisionInfo& record = slot.record;
      m_publisher.Notify([&record](VehicleCollisionsObserver& observer) { observer.OnCollision(record); });
    }
    slot.pending = false;
  }
}

}  // namespace Physics
