/*
 * Knocks vehicles out of the race in timed groups, the tranches, counted from the back of the
 * field. Init copies the tranche list, Update compares the race time with the time of the next
 * tranche, and Eliminate applies that tranche to this vehicle. An instance judges only its own
 * vehicle, by its place in the results, so the riders' instances agree only if they step through
 * the same tranches. Past the end of the list, the default interval and size continue the series.
 */
#include "gamelib/playelements/Eliminator.h"

#include <algorithm>
#include <climits>
#include <cstddef>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/playelements/PlayElementAI.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "kiv/core/LogContext.h"
#include "gamelib/RaceLogContexts.h"

namespace {
const KIV::LogContext g_eliminatorLog("/GAME/ELIMINATOR");
}  // namespace

const KIV::LogContext& EliminatorLog() { return g_eliminatorLog; }

const CObjectId& EliminatorSettings::StaticClassID() {
  static const CObjectId s_id("EliminatorSettings");
  return s_id;
}

const CObjectId& Eliminator::Params::StaticClassID() {
  static const CObjectId s_id("EliminatorParams");
  return s_id;
}

const CObjectId& Eliminator::StaticClassID() {
  static const CObjectId s_id("Eliminator");
  return s_id;
}

Eliminator::~Eliminator() {
  // Detaches from the shared elimination node before the copied list is freed.
  if (EventRegistry* events = EventRegistry::GetInstance()) events->AssignNode(m_pEvent, nullptr);
  m_Tranches.Free();
}

void Eliminator::Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
                      const PlayElement::Settings* settings, const PlayElement::Params* params) {
  PlayElement::Init(component, vehicle, ai, settings, params);
  // Settings win over the params whenever they are present, even with an empty list; the defaults
  // then apply from the first tranche.
  const EliminatorSettings* own = SettingsAs<EliminatorSettings>();
  const KIV::CGrowableArray<Tranche>& source =
      own != nullptr ? own->EliminationTranches : ParamsAs<Params>().EliminationTranche;
  // Cleared first so that a repeated Init replaces the list instead of extending it.
  m_Tranches.Clear();
  for (int i = 0; i < source.Count(); ++i) m_Tranches.PushBack(source[i]);
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    if (events->AssignNode(m_pEvent, "Race/Elimination") != nullptr) m_pEvent->SetParams(EliminationEventParams::GetMetadata());
  }
  m_uiNextTranche = 0;
}

float Eliminator::TrancheTime(KIV::uint32 k) const {
  const KIV::uint32 n = KIV::uint32(m_Tranches.Count());
  if (k < n) return m_Tranches[int(k)].Time;
  // Past the list every default interval; an empty list counts from 0.
  const float last = n > 0 ? m_Tranches[int(n - 1)].Time : 0.0f;
  // With two entries, the last at 60, and an interval of 30, k = 2 gives 90 and k = 3 gives 120.
  // For an empty list k = 0 gives 30. The unsigned k - n cannot wrap, as k >= n here.
  return last + ParamsAs<Params>().DefaultInterval * float(k - n + 1);
}

int Eliminator::TrancheSize(KIV::uint32 k) const {
  // Switches to the default at the same k as TrancheTime, so a tranche's time and size come from
  // the same source.
  return k < KIV::uint32(m_Tranches.Count()) ? m_Tranches[int(k)].NumEliminated : ParamsAs<Params>().DefaultNumToKill;
}

// Includes tranche k itself: sizes 1 and 2 with a default of 1 give 1, 3 and 4 for k = 0, 1 and 2.
int Eliminator::EliminatedUpTo(KIV::uint32 k) const {
  // Summed wide: configured sizes are not checked.
  long long total = 0;
  for (KIV::uint32 i = 0; i <= k; ++i) total += TrancheSize(i);
  return int(std::clamp<long long>(total, INT_MIN, INT_MAX));
}

void Eliminator::Update(float, CZL_BaseVehicle* const*, int count) {
  const CAbsRace* race = GetCurrentRace();
  if (race == nullptr) return;
  const float time = TrancheTime(m_uiNextTranche);
  // Turns negative in the update that eliminates; the time to the following tranche shows from the
  // next update on.
  m_fTimeToNext = time - race->RaceTime;
  // At most one tranche is handled per update, so overdue ones, or an entry timed before its
  // predecessor, follow one by one in later updates.
  if (race->RaceTime > time) Eliminate(count);
}

void Eliminator::Eliminate(int count) {
  const CAbsVehicleResults* results = m_pPlayComponent != nullptr ? m_pPlayComponent->GetResults() : nullptr;
  // Places count from 0 for the leader, and a vehicle without results is treated as the leader.
  const int p = results != nullptr ? results->iPos : 0;
  const int total = EliminatedUpTo(m_uiNextTranche);
  // The total covers earlier tranches too, so count has to be the full field and not just those
  // still riding. With 8 vehicles and 3 eliminated so far, safe is 5: places 5 to 7 go out and
  // place 4 announces it.
  const long long safe = static_cast<long long>(count) - total;
  if (p >= safe) {
    PlayElementAI::SetEliminated(m_pAIComponent, true);
    // For the local human the whole race ends; other vehicles are only switched off and the race
    // goes on.
    if (IsLocalHuman()) {
      EndCurrentRace();
    } else if (CZL_BaseVehicle* owner = m_pPlayComponent != nullptr ? m_pPlayComponent->GetVehicle() : nullptr) {
      owner->SetActive(false);
    }
  } else if (p == safe - 1) {
    // The last safe place announces the tranche; with only the leader left the race is over.
    if (safe == 1) EndCurrentRace();
    EliminationEventParams params;
    params.m_uiPosition = p;
    // The size of this tranche alone, not the running total.
    params.m_uiEliminatedItemNumber = TrancheSize(m_uiNextTranche);
    if (m_pEvent != nullptr) m_pEvent->Fire(EliminationEventParams::GetMetadata(), &params);
  }
  // Advances for unaffected vehicles too; otherwise the same tranche would be applied, and its
  // event fired, again on each update.
  ++m_uiNextTranche;
}

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* EliminatorSettings::EliminationTranche::GetMetadata() {
  using T = EliminatorSettings::EliminationTranche;
  // This entry record serves the arrays of both the settings and the params.
  return DescribeClass<T, 2>({"EliminationTranche"}, [](ClassProperties& p) {
    p.Add<GReal>("Time", offsetof(T, Time), sizeof(GReal));
    p.Add<GInt>("NumEliminated", offsetof(T, NumEliminated), sizeof(GInt));
  });
}

KIV::Metadata::Class* EliminatorSettings::GetMetadata() {
  using S = EliminatorSettings;
  return DescribeClass<S, 1>(
      {"EliminatorSettings", PlayElement::Settings::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.AddArray<EliminatorSettings::EliminationTranche>("EliminationTranches", offsetof(S, EliminationTranches), sizeof(S::EliminationTranches));
      });
}

KIV::Metadata::Class* Eliminator::Params::GetMetadata() {
  using P = Eliminator::Params;
  return DescribeClass<P, 3>({"EliminatorParams", PlayElement::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GReal>("DefaultInterval", offsetof(P, DefaultInterval), sizeof(GReal));
                               p.Add<GInt>("DefaultNumToKill", offsetof(P, DefaultNumToKill), sizeof(GInt));
                               // The list is named in the singular here and in the plural in the
                               // settings, so the two property names are not interchangeable.
                               p.AddArray<Tranche>("EliminationTranche", offsetof(P, EliminationTranche),
                                                   sizeof(P::EliminationTranche));
                             });
}

KIV::Metadata::Class* Eliminator::EliminationEventParams::GetMetadata() {
  using R = Eliminator::EliminationEventParams;
  // The registered name is shorter than the C++ one; Init and Eliminate both pass this record to
  // the event node.
  return DescribeClass<R, 2>({"EliminationParams"}, [](ClassProperties& p) {
    p.Add<GInt>("m_uiPosition", offsetof(R, m_uiPosition), sizeof(GInt));
    p.Add<GInt>("m_uiEliminatedItemNumber", offsetof(R, m_uiEliminatedItemNumber), sizeof(GInt));
  });
}

KIV::Metadata::Class* Eliminator::GetMetadata() {
  // Adds no fields of its own, so there is no count and no callback.
  return DescribeClass<Eliminator>({"Eliminator", PlayElement::GetMetadata(), StaticClassID().ToUInt64(), nullptr});
}

// Start-up objects: the play element records exist before the first race file is read.
extern const KIV::Metadata::Class* const g_forcedEliminatorClasses[];
// The entries are evaluated from top to bottom while globals are being initialised.
const KIV::Metadata::Class* const g_forcedEliminatorClasses[] = {
    EliminatorSettings::GetMetadata(),
    EliminatorSettings::EliminationTranche::GetMetadata(),
    Eliminator::Params::GetMetadata(),
    Eliminator::EliminationEventParams::GetMetadata()};

#pragma GCC diagnostic pop
