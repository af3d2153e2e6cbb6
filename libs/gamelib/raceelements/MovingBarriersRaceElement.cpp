/*
 * Moves two groups of barriers in opposite directions as the race clock advances. Setup subscribes
 * the element to the collidable-object processors, whose bind and release calls keep two sorted
 * lists of barriers up to date. Update turns the race time into a progress value and places every
 * active body relative to its stored rest transform. Because nothing is accumulated between steps,
 * a race clock that is set back also takes the barriers back.
 */
#include "gamelib/raceelements/MovingBarriersRaceElement.h"

#include <cstddef>
#include <functional>

#include "collidables/CollidableMath.h"
#include "collidables/CollidableObjectManager.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/raceelements/CollidableObjectManagerRaceElement.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/world/Object.h"

namespace {

// Below this the movement is instantaneous.
constexpr float kMinAnimationTime = 0.00001f;

// An unknown category gives 0, which matches no body in the mask tests, so that kind of barrier
// simply does not occur.
KIV::uint64 BehaviourMask(const char* name) {
  const Physics::CollisionCategory* category = Physics::CollisionCategoryTable::Find(CObjectId(name));
  return category != nullptr ? category->mask : 0;
}

// The index of the entry of the object, or where it would be inserted (negative: -(slot + 1)).
int FindEntry(const KIV::CGrowableArray<MovingBarriersRaceElement::BarrierEntry>& list, const void* object) {
  // A lower-bound search. For B in the list A, C it ends at slot 1 and returns -2, which Activate
  // turns back into 1. The extra 1 keeps "insert at slot 0" (-1) apart from "found at 0".
  int low = 0;
  int high = list.Count();
  while (low < high) {
    const int mid = low + (high - low) / 2;
    // std::less gives a total order over unrelated pointers, which the built-in comparison does
    // not promise.
    if (std::less<const void*>()(list[mid].object, object)) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low < list.Count() && list[low].object == object ? low : -(low + 1);
}

}  // namespace

const KIV::uint64& MovingBarriersRaceElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("MovingBarriersRaceElementConfig");
  return s_id;
}
RaceElement* MovingBarriersRaceElement::Config::CreateElement() const { return MemNew<MovingBarriersRaceElement>(); }

MovingBarriersRaceElement::~MovingBarriersRaceElement() {
  // Unsubscribing comes first, so that no bind or release call reaches the lists while they are
  // being freed.
  m_Subscription.UnsubscribeAll();
  m_StartBarriers.Free();
  m_RaceBarriers.Free();
}

void MovingBarriersRaceElement::Setup(CAbsRace* race) {
  RaceElement::Setup(race);
  // Dropping the old subscriptions first keeps a repeated Setup from subscribing twice, and leaves
  // the element unsubscribed when the race is null. The barrier lists are kept.
  m_Subscription.UnsubscribeAll();
  m_Subscription.SetObserver(this);
  if (race == nullptr) return;
  if (CollidableObjectManager* manager = GetRaceCollidableObjectManager(*race)) {
    manager->SubscribeToNotifyingProcessors(m_Subscription);
  }
}

const MovingBarriersRaceElement::BehaviourMasks& MovingBarriersRaceElement::Masks() {
  if (!m_Masks.looked) {
    // Set before the lookup and whatever its result, so a category that is not found is not
    // searched for again by this element.
    m_Masks.looked = true;
    m_Masks.startBarrier = BehaviourMask("StartBarrier");
    m_Masks.raceBarrier = BehaviourMask("RaceBarrier");
  }
  return m_Masks;
}

void MovingBarriersRaceElement::Activate(KIV::CGrowableArray<BarrierEntry>& list, const void* object,
                                         Physics::Object& body) {
  const int found = FindEntry(list, object);
  if (found >= 0) {
    // The rest transform is left as first recorded: the body may have been moved by Place since,
    // and reading it again could take a displaced pose for the rest pose.
    list[found].body = &body;
    list[found].active = true;
    return;
  }
  BarrierEntry entry;
  entry.object = object;
  entry.body = &body;
  KIV::GVector3 position;
  body.GetTransform(position, entry.restOrientation);
  entry.restOrientation.ToMatrix(entry.restTransform);
  // The translation sits in the fourth row of the matrix, beside the rotation taken from the
  // quaternion.
  entry.restTransform.m[3][0] = position.x;
  entry.restTransform.m[3][1] = position.y;
  entry.restTransform.m[3][2] = position.z;
  entry.active = true;
  // Inserting at the slot the search returned keeps the list in pointer order, which FindEntry
  // depends on.
  list.Insert(-(found + 1), entry);
}

void MovingBarriersRaceElement::Deactivate(KIV::CGrowableArray<BarrierEntry>& list, const void* object) {
  const int found = FindEntry(list, object);
  if (found >= 0) {
    // The entry stays in the list, because its rest transform is needed when the object is bound
    // again.
    list[found].active = false;
    list[found].body = nullptr;  // the processor may hand the body to another object
  }
}

namespace {
// Bind and release must arrive at the same key for a slot, or the release finds no entry to switch
// off.
const void* KeyOf(const CollidablePoolSlot& slot) {
  return slot.object != nullptr ? static_cast<const void*>(slot.object) : static_cast<const void*>(slot.body);
}
}  // namespace

void MovingBarriersRaceElement::OnObjectBound(CollidablePoolSlot& slot) {
  if (slot.body == nullptr) return;
  const KIV::uint64 mask = slot.body->GetBehaviourMask();
  const BehaviourMasks& masks = Masks();
  // The tests are independent: a body with both behaviours gets an entry in each list.
  if ((mask & masks.startBarrier) != 0) Activate(m_StartBarriers, KeyOf(slot), *slot.body);
  if ((mask & masks.raceBarrier) != 0) Activate(m_RaceBarriers, KeyOf(slot), *slot.body);
}

void MovingBarriersRaceElement::OnObjectReleased(CollidablePoolSlot& slot) {
  if (slot.body == nullptr) return;
  // Both lists are tried without looking at the mask; an object that is not in a list is ignored
  // there.
  Deactivate(m_StartBarriers, KeyOf(slot));
  Deactivate(m_RaceBarriers, KeyOf(slot));
}

float MovingBarriersRaceElement::GetProgress(float raceTime) const {
  const auto* config = static_cast<const Config*>(m_pConfig);
  if (config == nullptr) return 0.0f;
  // With a delay of 30 and a time of 3, race time 31.5 gives 0.5. A time near zero gives 1
  // directly and avoids the division.
  float t = config->AnimationTime < kMinAnimationTime ? 1.0f : (raceTime - config->Delay) / config->AnimationTime;
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  // Applied after the clamp, so a fixed factor is used as it is, even above 1; 0 and negative
  // values leave the clock in charge.
  if (config->PositionFactor > 0.0f) t = config->PositionFactor;
  return t;
}

void MovingBarriersRaceElement::Place(const KIV::CGrowableArray<BarrierEntry>& list, const KIV::GVector3& offset) {
  const float local[3] = {offset.x, offset.y, offset.z};
  for (const BarrierEntry& entry : list) {
    if (!entry.active || entry.body == nullptr) continue;
    // The offset is taken through the rest transform, so it follows the barrier's own axes.
    // Starting from rest each time keeps repeated calls from adding up.
    entry.body->SetTransform(collidables_math::TransformPoint(entry.restTransform, local), entry.restOrientation);
  }
}

int MovingBarriersRaceElement::Update(const StepInfo*) {
  const auto* config = static_cast<const Config*>(m_pConfig);
  if (config == nullptr || m_pRace == nullptr) return 0;
  const float t = GetProgress(m_pRace->RaceTime);
  const KIV::GVector3& offset = config->AnimationOffset;
  // The race list after the start list: an object in both ends at its race-barrier place.
  Place(m_StartBarriers, {offset.x * t, offset.y * t, offset.z * t});
  // The race barriers run the other way: with offset y = -1 and t = 0.25, start barriers are at
  // -0.25 and race barriers at -0.75.
  const float back = 1.0f - t;
  Place(m_RaceBarriers, {offset.x * back, offset.y * back, offset.z * back});
  return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* MovingBarriersRaceElement::Config::GetMetadata() {
  using C = MovingBarriersRaceElement::Config;
  return DescribeClass<C, 4>(
      {"MovingBarriersraceElementConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GReal>("Delay", offsetof(C, Delay), sizeof(GReal));
        p.Add<GReal>("AnimationTime", offsetof(C, AnimationTime), sizeof(GReal));
        p.Add<GVector3>("AnimationOffset", offsetof(C, AnimationOffset), sizeof(KIV::GVector3));
        p.Add<GReal>("PositionFactor", offsetof(C, PositionFactor), sizeof(GReal));
      });
}

#pragma GCC diagnostic pop

// The record exists before the first race configuration is read.
extern KIV::Metadata::Class* const g_pMovingBarriersConfigMetadata;
// Runs during static initialisation, so everything GetMetadata calls has to work before main. The
// extern declaration gives the constant external linkage, which a namespace-scope const lacks by
// default.
KIV::Metadata::Class* const g_pMovingBarriersConfigMetadata = MovingBarriersRaceElement::Config::GetMetadata();
