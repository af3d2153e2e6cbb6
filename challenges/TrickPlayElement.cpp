/*
 * Turns the callbacks of the trick container into points for one vehicle. Update looks for the
 * container behind the vehicle's "TRICKS" element, then checks for a fall and runs the countdown.
 * OnTrickAdded sums the points of a jump, OnSessionEnded starts the countdown, and AssignPoints
 * moves the sum into the total and the results record. A negative m_fCountdown means that no
 * assignment is waiting. The repetition count lives in the Trick objects, which the container
 * holds too, so scoring writes into shared state.
 */
#include "challenges/TrickPlayElement.h"

#include <cstddef>

#include "challenges/CustomResultsLookup.h"
#include "challenges/TrickVehicleElement.h"
#include "gamelib/play/PlayComponent.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/pilot/Rider.h"

// --- results

const ClassID& TrickResults::GetStaticClassID() {
  // Built on first use, so the metadata globals at the end can ask for it during start-up,
  // whatever the order of initialisation.
  static const ClassID s_id("TrickResults", &CustomVehicleResults::GetStaticClassID());
  return s_id;
}

const CObjectId& TrickResults::StaticResultsId() {
  static const CObjectId s_id("TrickResults");
  return s_id;
}

// The copy takes this record's Id along with its points, not the default one.
CustomVehicleResults* TrickResults::Clone() const { return MemNew<TrickResults>(m_Id, TrickPoints); }

// --- notification lists

void TrickPlayElement::NotificationList::Remove(NotificationHandler* handler) {
  const int at = m_handlers.Find(handler);
  // A handler that is not in the list is ignored.
  if (at >= 0) m_handlers.EraseAt(at);
}

// Handlers run in list order, inside the caller's call. The record is a local variable of the
// method that raises it, so a handler must copy what it wants to keep.
void TrickPlayElement::NotificationList::Raise(const PointsUpdateParams* record) const {
  for (int i = 0; i < m_handlers.Count(); ++i) m_handlers[i]->Call(m_pClass, record);
}

// --- params and element

const CObjectId& TrickPlayElement::Params::StaticClassID() {
  static const CObjectId s_id("TrickPlayElementParams");
  return s_id;
}

TrickPlayElement::Params::Params() { Id = TrickPlayElement::StaticClassID(); }

const CObjectId& TrickPlayElement::StaticClassID() {
  static const CObjectId s_id("TrickPlayElement");
  return s_id;
}

// Each list hands its metadata class to its handlers along with the record. SessionStarted has
// neither, so its class is null.
TrickPlayElement::TrickPlayElement()
    : SessionStarted(nullptr),
      TrickScored(PointsUpdateParams::GetMetadata()),
      TrickEnded(PointsUpdateParams::GetMetadata()),
      PointsAssigned(PointsUpdateParams::GetMetadata()),
      m_subscription(this) {
  m_combo.Reserve(16);
}

// Unsubscribing first keeps the container from calling a listener that is being destroyed.
TrickPlayElement::~TrickPlayElement() { m_subscription.UnsubscribeAll(); }

// Compares addresses, so two tricks with equal contents still count as different.
bool TrickPlayElement::InList(const KIV::CGrowableArray<Trick*>& list, const Trick* trick) {
  for (const Trick* entry : list) {
    if (entry == trick) return true;
  }
  return false;
}

void TrickPlayElement::Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
                            const PlayElement::Settings* settings, const PlayElement::Params* params) {
  PlayElement::Init(component, vehicle, ai, settings, params);
  m_combo.Clear();
  m_FallTimes = 0;
  m_uiCurrSessionPoints = 0;
  m_uiTotalPoints = 0;
  m_uiConsecutiveGoodJumps = 0;
  m_pResults = nullptr;
  // The results record is made when the vehicle has none, so that a trick race always shows points.
  CAbsVehicleResults* results = component != nullptr ? component->GetResults() : nullptr;
  // With no component or no results m_pResults stays null: points are still counted, but no record
  // is written.
  if (results != nullptr) {
    m_pResults = FindOrCreateCustomResults<TrickResults>(results->m_CustomResults, TrickResults::StaticResultsId(), 0);
  }
  // The record may be one found from an earlier run, so its points are cleared here.
  if (m_pResults != nullptr) m_pResults->Reset();
  m_bSession = false;
  m_fCountdown = -1.0f;
}

void TrickPlayElement::Listen(TrickContainer& container) {
  // Drops the earlier subscription, so that only one container reports to this element.
  m_subscription.UnsubscribeAll();
  m_subscription.Subscribe(&container.GetListeners());
  m_pContainer = &container;
}

void TrickPlayElement::Update(float dt, CZL_BaseVehicle* const*, int) {
  // Tried again each frame until it succeeds, because TrickRaceElement::Update may not yet have
  // given the element its container. A direct call to Listen ends the search as well.
  if (m_pTrickVehicleElement == nullptr && !m_subscription.IsSubscribed() && m_pVehicle != nullptr) {
    auto* element = dynamic_cast<TrickVehicleElement*>(m_pVehicle->FindElementById(CObjectId("TRICKS")));
    if (element != nullptr && element->GetContainer() != nullptr) {
      m_pTrickVehicleElement = element;
      Listen(*element->GetContainer());
    }
  }
  const Physics::Rider* rider = m_pVehicle != nullptr ? m_pVehicle->Rider : nullptr;
  // The fall is checked before the countdown: a fall in the very frame in which the delay would
  // run out still cancels the assignment.
  if (rider != nullptr && (rider->IsFallen() || rider->m_fallRequested)) OnFall();
  if (m_fCountdown >= 0.0f) {
    // With a delay of 0.3 and frames of 0.016 the points are assigned in the 19th frame (0.304). A
    // delay of 0 still waits for the next Update.
    m_fCountdown -= dt;
    if (m_fCountdown < 0.0f) {
      AssignPoints();
      m_fCountdown = -1.0f;
    }
  }
}

void TrickPlayElement::OnSessionStarted() {
  // The last jump's points are still waiting, so they are assigned before the new session sets the
  // sum to zero.
  if (m_fCountdown >= 0.0f) {
    AssignPoints();
    m_fCountdown = -1.0f;
  }
  m_uiCurrSessionPoints = 0;
  SessionStarted.Raise(nullptr);
  m_bSession = true;
  m_fCountdown = -1.0f;
}

void TrickPlayElement::OnTrickAdded(const TrickContainer::Notification& notification) {
  const KIV::CGrowableArray<Trick*>* combo = notification.m_pCombo;
  // Without a point config the trick scores nothing, and its repetition is not counted either.
  if (combo == nullptr || combo->IsEmpty() || m_pPointConfig == nullptr) return;
  // The newest trick stands last in the combo.
  Trick* trick = (*combo)[combo->Count() - 1];
  if (trick == nullptr) return;
  trick->RepetionCount += 1.0f;
  KIV::uint32 base = trick->DifficultyPoints;
  // The steady decrement can leave fractions in the count. The small addition keeps a value such
  // as 1.9999 from being cut down to 1.
  const float counted = trick->RepetionCount + 0.001f;
  const int repetitions = counted > 0.0f ? static_cast<int>(counted) : 0;
  const KIV::CGrowableArray<float>& multipliers = OwnParams().RepetitionMultipliers;
  if (repetitions >= 1 && !multipliers.IsEmpty()) {
    // The first repetition uses entry 0, and counts beyond the list keep its last entry. With 100
    // points, multipliers {1.0, 0.5} and a second repetition, 100 * 0.5 + 0.5 is cut to 50; as
    // third trick of the combo it scores 150. An empty list leaves the difficulty unscaled.
    const int entry = (repetitions < multipliers.Count() ? repetitions : multipliers.Count()) - 1;
    const double scaled = static_cast<double>(base) * multipliers[entry] + 0.5;
    // Negative results become 0, since converting them to an unsigned type is not defined.
    base = scaled > 0.0 ? static_cast<KIV::uint32>(scaled) : 0u;
  }
  const KIV::uint32 length = static_cast<KIV::uint32>(combo->Count());
  const KIV::uint32 points = base * length;
  m_uiCurrSessionPoints += points;
  const PointsUpdateParams record{m_uiCurrSessionPoints, trick, points, length, m_uiConsecutiveGoodJumps, 0, 0};
  TrickScored.Raise(&record);
}

void TrickPlayElement::OnTrickEnded(const TrickContainer::Notification& notification) {
  const KIV::CGrowableArray<Trick*>* combo = notification.m_pCombo;
  if (combo == nullptr || combo->IsEmpty()) return;
  // Reports the sum so far with no trick; total and bonus stay 0 because nothing is assigned yet.
  const PointsUpdateParams record{m_uiCurrSessionPoints, nullptr, 0, static_cast<KIV::uint32>(combo->Count()),
                                  m_uiConsecutiveGoodJumps, 0, 0};
  TrickEnded.Raise(&record);
}

void TrickPlayElement::OnSessionEnded(const TrickContainer::Notification& notification) {
  const KIV::CGrowableArray<Trick*>* combo = notification.m_pCombo;
  // A jump without tricks starts no countdown, so it neither earns a bonus nor changes the streak.
  if (combo == nullptr || combo->IsEmpty() || !m_bSession) return;
  // Copied because AssignPoints needs the combo after the delay, when the container's list may
  // have changed.
  m_combo = *combo;
  m_fCountdown = OwnParams().PointsAssignmentDelay;
}

// Update calls this in every frame in which the rider is down. Clearing m_bSession at the end
// keeps the session part from running again until a new session starts.
void TrickPlayElement::OnFall() {
  m_fCountdown = -1.0f;
  m_uiConsecutiveGoodJumps = 0;
  m_uiCurrSessionPoints = 0;
  if (m_bSession) {
    for (Trick* trick : m_combo) {
      if (trick == nullptr) continue;
      // Takes back the 1 that OnTrickAdded counted, but never goes below zero: 2 becomes 1, 0.5
      // becomes 0.
      trick->RepetionCount = trick->RepetionCount - 1.0f > 0.0f ? trick->RepetionCount - 1.0f : 0.0f;
    }
    // Emptied before AssignPoints, so its record shows a combo of 0 and the steady decrement
    // reaches every trick.
    m_combo.Clear();
    AssignPoints();
  }
  m_bSession = false;
}

void TrickPlayElement::AssignPoints() {
  const Params& params = OwnParams();
  const KIV::uint32 previous = m_uiConsecutiveGoodJumps;
  KIV::uint32 bonus = 0;
  if (!params.BonusStreaks.IsEmpty()) {
    const KIV::uint32 last = static_cast<KIV::uint32>(params.BonusStreaks.Count() - 1);
    // The streak before this jump picks the bonus, and long streaks keep the last entry: with {0,
    // 50, 100} a streak of 1 gives 50 and a streak of 5 gives 100.
    bonus = params.BonusStreaks[static_cast<int>(previous < last ? previous : last)];
  }
  m_uiCurrSessionPoints += bonus;
  m_uiTotalPoints += m_uiCurrSessionPoints;
  m_uiConsecutiveGoodJumps += 1;
  if (m_pResults != nullptr) m_pResults->TrickPoints = static_cast<KIV::int32>(m_uiTotalPoints);
  // Filled after the increment, so handlers see the streak with this jump included.
  const PointsUpdateParams record{m_uiCurrSessionPoints, nullptr, 0, static_cast<KIV::uint32>(m_combo.Count()),
                                  m_uiConsecutiveGoodJumps, m_uiTotalPoints, bonus};
  PointsAssigned.Raise(&record);
  // m_pContainer is not cleared when the subscription ends, so it is read only while subscribed.
  TrickContainer* container = m_subscription.IsSubscribed() ? m_pContainer : nullptr;
  if (container != nullptr) {
    for (int i = 0; i < container->GetTrickCount(); ++i) {
      Trick* trick = container->GetTrick(i);
      // Tricks left out of this combo recover: their count falls by the steady decrement, down to
      // zero, and they score closer to full value next time. This needs m_combo, which is
      // therefore cleared last.
      if (trick == nullptr || InList(m_combo, trick)) continue;
      const float decreased = trick->RepetionCount - params.RepetitionSteadyDecrement;
      trick->RepetionCount = decreased > 0.0f ? decreased : 0.0f;
    }
  }
  m_uiCurrSessionPoints = 0;
  m_combo.Clear();
}

void TrickPlayElement::Reset() {
  m_uiCurrSessionPoints = 0;
  m_uiTotalPoints = 0;
  m_FallTimes = 0;
  // Cleared before OnFall, which then only drops the countdown, the streak and the jump's points.
  // With a session set it would go on to AssignPoints and notify the handlers.
  m_bSession = false;
  OnFall();
  TrickContainer* container = m_subscription.IsSubscribed() ? m_pContainer : nullptr;
  if (container != nullptr) {
    for (int i = 0; i < container->GetTrickCount(); ++i) {
      // The counts belong to the container's tricks and would otherwise carry over into the next
      // run.
      if (Trick* trick = container->GetTrick(i)) trick->RepetionCount = 0.0f;
    }
  }
  if (m_pResults != nullptr) m_pResults->Reset();
}

// --- reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define MEMBER(T, m) offsetof(T, m), sizeof(T::m)

KIV::Metadata::Class* TrickResults::GetMetadata() {
  using R = TrickResults;
  return DescribeClass<R, 1>({"TrickResults", CustomVehicleResults::GetMetadata(), GetStaticClassID().GetId().ToUInt64()},
                             [](ClassProperties& p) { p.Add<GInt>("TrickPoints", MEMBER(R, TrickPoints)); });
}

KIV::Metadata::Class* TrickPlayElement::Params::GetMetadata() {
  using P = TrickPlayElement::Params;
  return DescribeClass<P, 4>(
      {"TrickPlayElementParams", PlayElement::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.AddArray<GReal>("RepetitionMultipliers", MEMBER(P, RepetitionMultipliers));
        p.AddArray<GInt>("BonusStreaks", MEMBER(P, BonusStreaks));
        p.Add<GReal>("PointsAssignmentDelay", MEMBER(P, PointsAssignmentDelay));
        p.Add<GReal>("RepetitionSteadyDecrement", MEMBER(P, RepetitionSteadyDecrement));
      });
}

KIV::Metadata::Class* TrickPlayElement::PointsUpdateParams::GetMetadata() {
  using R = TrickPlayElement::PointsUpdateParams;
  // The three fields marked as not reflected in the header are left out; handlers can read them
  // only from the struct itself.
  return DescribeClass<R, 4>({"TrickPlayElementUpdateParams"}, [](ClassProperties& p) {
    p.Add<GInt>("m_uSessionPoints", MEMBER(R, m_uSessionPoints));
    p.Add<Trick*>("m_Trick", offsetof(R, m_Trick), sizeof(void*));
    p.Add<GInt>("m_uCurrTrickPoints", MEMBER(R, m_uCurrTrickPoints));
    p.Add<GInt>("m_uSizeCombo", MEMBER(R, m_uSizeCombo));
  });
}

KIV::Metadata::Class* TrickPlayElement::GetMetadata() {
  using E = TrickPlayElement;
  return DescribeClass<E, 5, kNotCreatable>(
      {"TrickPlayElement", PlayElement::GetMetadata(), StaticClassID().ToUInt64(), nullptr}, [](ClassProperties& p) {
        p.Add<TrickVehicleElement*>("m_pTrickVehicleElement", offsetof(E, m_pTrickVehicleElement), sizeof(void*));
        p.Add<GInt>("m_FallTimes", MEMBER(E, m_FallTimes));
        p.Add<GInt>("m_uiCurrSessionPoints", MEMBER(E, m_uiCurrSessionPoints));
        p.Add<GInt>("m_uiTotalPoints", MEMBER(E, m_uiTotalPoints));
        p.Add<GInt>("m_uiConsecutiveGoodJumps", MEMBER(E, m_uiConsecutiveGoodJumps));
      });
}

#undef MEMBER
#pragma GCC diagnostic pop

// Initialising these globals builds the class descriptions at program start-up.
KIV::Metadata::Class* g_pTrickResultsMetadata = TrickResults::GetMetadata();
KIV::Metadata::Class* g_pTrickPlayElementParamsMetadata = TrickPlayElement::Params::GetMetadata();
KIV::Metadata::Class* g_pTrickPlayElementUpdateParamsMetadata = TrickPlayElement::PointsUpdateParams::GetMetadata();
KIV::Metadata::Class* g_pTrickPlayElementMetadata = TrickPlayElement::GetMetadata();
