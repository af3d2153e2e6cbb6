/*
 * Charges penalties through three counters of its own, next to the one in the base class. Update
 * times wrong-way and reverse riding, builds up a potential penalty past each tolerance and
 * commits it when the riding stops. Rewinds take another path: OnRewind sets a flag, and a later
 * Update charges the next entry of the penalty list. Points from the three extra counters go
 * through one shared handler into the base class's results. Init must run before Update, which
 * does nothing without settings and a tracked vehicle.
 */
#include "challenges/MalusManouver.h"

#include <cstddef>

#include "cameralib/race/RaceViewManager.h"
#include "challenges/ManouverTracker.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

const CObjectId& MalusManouver::Params::StaticClassID() {
  static const CObjectId s_id("MalusManouverParams");
  return s_id;
}
const CObjectId& MalusManouver::Settings::StaticClassID() {
  static const CObjectId s_id("MalusManouverSettings");
  return s_id;
}
const CObjectId& MalusManouver::StaticClassID() {
  static const CObjectId s_id("MalusManouver");
  return s_id;
}

Manouver* MalusManouver::Params::CreateManouver() const { return MemNew<MalusManouver>(); }

MalusManouver::MalusManouver() {
  // All three handlers lead to the same method, so the results record sums the penalties without
  // telling their sources apart.
  for (auto& handler : m_extraPointsHandlers) handler.Bind(this, &MalusManouver::HandleExtraPoints);
}

// The base Init stores the settings and tracker and finds the results record that the extra
// handlers write to. Reset comes last, so timers, flag and counters start from zero on a repeated
// Init as well.
void MalusManouver::Init(const Manouver::Params* params, const Manouver::Settings* settings, ManouverTracker* tracker) {
  Manouver::Init(params, settings, tracker);
  m_oRewindActionCounter.SubscribePoints(&m_extraPointsHandlers[0]);
  m_oWrongWayActionCounter.SubscribePoints(&m_extraPointsHandlers[1]);
  m_oReverseActionCounter.SubscribePoints(&m_extraPointsHandlers[2]);
  Reset();
}

void MalusManouver::Reset() {
  Manouver::Reset();
  m_uiRewindCounter = 0;
  m_fWrongWay = 0.0f;
  m_fReverse = 0.0f;
  m_bRewindStarted = false;
  m_oRewindActionCounter.Reset();
  m_oWrongWayActionCounter.Reset();
  m_oReverseActionCounter.Reset();
}

namespace {

// Adds in double and rounds to float once, which limits the loss when many tiny per-frame amounts
// pile up.
void AddPotential(ActionCounter& counter, double amount) {
  counter.SetPotentialIncrement(static_cast<float>(counter.GetPotentialIncrement() + amount));
}

// Compares with zero instead of testing for a positive value, because penalties are negative.
bool CounterRunning(const ActionCounter& counter) {
  return counter.GetAccumulator() != 0.0f || counter.GetPotentialIncrement() != 0.0f;
}

}  // namespace

void MalusManouver::Update(float dt) {
  const Settings* s = OwnSettings();
  const CZL_PhysicsComponent* vehicle = m_pTracker != nullptr ? m_pTracker->GetVehicle() : nullptr;
  if (s == nullptr || vehicle == nullptr) return;

  // The old time is kept because the next line may zero it; the commit further down needs to know
  // whether the stretch had passed the tolerance.
  const float prevWrong = m_fWrongWay;
  // Time counts only while the warning is up and the speed is above 3. Dropping to 3 or less
  // zeroes it, so the tolerance has to run out again before more is charged.
  m_fWrongWay = IsWrongWayRaised() && vehicle->m_fSpeed > 3.0f ? static_cast<float>(double(m_fWrongWay) + dt) : 0.0f;
  // Time within the tolerance is free and is not charged later. With a tolerance of 2, a malus
  // speed of -10 and steps of 0.5, the updates up to 2.0 cost nothing and the one reaching 2.5
  // adds -5.
  if (m_fWrongWay > s->WrongWayTolerance && CanScore()) {
    AddPotential(m_oWrongWayActionCounter, static_cast<double>(s->WrongWayMalusSpeed) * dt);
  }
  const float prevReverse = m_fReverse;
  m_fReverse = IsReversing() ? static_cast<float>(double(m_fReverse) + dt) : 0.0f;
  if (m_fReverse > s->ReverseTolerance && CanScore()) {
    AddPotential(m_oReverseActionCounter, static_cast<double>(s->ReverseMalusSpeed) * dt);
  }
  // Commits on the update where riding in reverse ends, and only if the stretch had gone past the
  // tolerance. A shorter one has built up nothing to commit.
  if (m_fReverse == 0.0f && prevReverse > s->ReverseTolerance) m_oReverseActionCounter.CommitPotential(1.0f);
  if (m_fWrongWay == 0.0f && prevWrong > s->WrongWayTolerance) m_oWrongWayActionCounter.CommitPotential(1.0f);

  // The penalty waits while the race's views still follow the rewind.
  const CAbsRace* race = GetCurrentRace();
  const CZL_RaceViewManger* views = race != nullptr ? race->GetRaceViews() : nullptr;
  // Without race views there is nothing to wait for and the charge is made at once. As the flag is
  // a bool, several rewinds before this point cost one penalty.
  if (m_bRewindStarted && (views == nullptr || !views->IsRewinding())) {
    m_bRewindStarted = false;
    const int n = s->RewindMalus.Count();
    if (n == 0) return;
    // With a list of -100, -200, -300, four rewinds cost -100, -200, -300 and -300, and the
    // counter stops at 3. It also advances when CanScore refuses, so that entry is skipped without
    // being charged.
    if (m_uiRewindCounter < static_cast<KIV::uint32>(n)) {
      if (CanScore()) m_oRewindActionCounter.AddPhasePoints(s->RewindMalus[static_cast<int>(m_uiRewindCounter)], false);
      ++m_uiRewindCounter;
    } else if (CanScore()) {
      // Every rewind past the list costs its last entry again.
      m_oRewindActionCounter.AddPhasePoints(s->RewindMalus[n - 1], false);
    }
  }
}

// OnRaceEnd reaches this through the virtual call, so a wrong-way or reverse stretch still open at
// the finish is charged too. CanScore is not asked, as it already refuses by then.
void MalusManouver::Commit() {
  m_oActionCounter.CommitPotential(1.0f);
  m_oRewindActionCounter.CommitPotential(1.0f);
  m_oWrongWayActionCounter.CommitPotential(1.0f);
  m_oReverseActionCounter.CommitPotential(1.0f);
}

// The base test looks for values above zero and would miss a pending penalty, hence the separate
// checks on the extra counters.
bool MalusManouver::IsRunning() const {
  return Manouver::IsRunning() || CounterRunning(m_oRewindActionCounter) || CounterRunning(m_oWrongWayActionCounter) ||
         CounterRunning(m_oReverseActionCounter);
}

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* MalusManouver::Params::GetMetadata() {
  using P = MalusManouver::Params;
  return DescribeClass<P, 1>(
      {"MalusManouverParams", Manouver::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(P, Dummy), sizeof(GBool)); });
}

KIV::Metadata::Class* MalusManouver::Settings::GetMetadata() {
  using S = MalusManouver::Settings;
  return DescribeClass<S, 5>(
      {"MalusManouverSettings", Manouver::Settings::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        // The size is that of the array object itself, not of the entries it holds.
        p.AddArray<GReal, float>("RewindMalus", offsetof(S, RewindMalus), sizeof(S::RewindMalus));
        p.Add<GReal>("WrongWayMalusSpeed", offsetof(S, WrongWayMalusSpeed), sizeof(GReal));
        p.Add<GReal>("ReverseMalusSpeed", offsetof(S, ReverseMalusSpeed), sizeof(GReal));
        p.Add<GReal>("WrongWayTolerance", offsetof(S, WrongWayTolerance), sizeof(GReal));
        p.Add<GReal>("ReverseTolerance", offsetof(S, ReverseTolerance), sizeof(GReal));
      });
}

KIV::Metadata::Class* MalusManouver::GetMetadata() {
  using M = MalusManouver;
  return DescribeClass<M, 7>({"MalusManouver", Manouver::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GInt>("m_uiRewindCounter", offsetof(M, m_uiRewindCounter), sizeof(GInt));
                               p.Add<GReal>("m_fWrongWay", offsetof(M, m_fWrongWay), sizeof(GReal));
                               p.Add<GReal>("m_fReverse", offsetof(M, m_fReverse), sizeof(GReal));
                               p.Add<GBool>("m_bRewindStarted", offsetof(M, m_bRewindStarted), sizeof(GBool));
                               p.Add<ActionCounter>("m_oRewindActionCounter", offsetof(M, m_oRewindActionCounter),
                                                    sizeof(ActionCounter));
                               p.Add<ActionCounter>("m_oWrongWayActionCounter", offsetof(M, m_oWrongWayActionCounter),
                                                    sizeof(ActionCounter));
                               p.Add<ActionCounter>("m_oReverseActionCounter", offsetof(M, m_oReverseActionCounter),
                                                    sizeof(ActionCounter));
                             });
}

#pragma GCC diagnostic pop
