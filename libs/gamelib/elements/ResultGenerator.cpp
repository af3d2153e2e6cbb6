/*
 * Writes generated lap times into the riders' results and announces them. Laps come from the
 * end-of-lap event of an AI rider, from direct calls, and from the pre-end event, which simulates
 * the riders still out with the same two lap methods. Each lap draws three splits from the
 * generator, the third being used as the time of the whole lap, then changes the results and ends
 * in Announce. Setup has to find the session before the pre-end event can simulate anyone.
 */
#include "gamelib/elements/ResultGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "ai/RaceAISide.h"
#include "gamedata/events/Opponents.h"
#include "gamelib/RaceServices.h"
#include "gamelib/elements/SessionRaceElements.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

// The lap counter is a 16-bit value: no simulation runs a rider past it.
constexpr int kMaxSimulatedLaps = 32767;
// The physics vehicle's finished bit.
constexpr KIV::uint16 kPhysicsFinished = 0x100;

}  // namespace

const KIV::uint64& ResultGenerator::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("ResultGenerator");
  return s_id;
}

const KIV::uint64& ResultGenerator::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("ResultGeneratorConfig");
  return s_id;
}

const CObjectId& ResultGenerator::Settings::StaticClassID() {
  // The settings are identified by a CObjectId, where the element and its configuration use the
  // plain 64-bit value.
  static const CObjectId s_id("ResultGeneratorSettings");
  return s_id;
}

RaceElement* ResultGenerator::Config::CreateElement() const { return MemNew<ResultGenerator>(); }

ResultGenerator::~ResultGenerator() {
  // The node is released here and not in Deactivate, which only ends the subscriptions. A direct
  // call to GenerateLap after Deactivate can therefore still fire the event.
  EventRegistry::GetInstance()->ReleaseNode(m_pLapTimeNode);
  m_pLapTimeNode = nullptr;
}

void ResultGenerator::Setup(CAbsRace* race) {
  // The race passed in wins over the stored one. With neither, the session becomes null and
  // OnRacePreEnd returns early.
  CAbsRace* owner = race != nullptr ? race : m_pRace;
  m_pSession = owner != nullptr ? owner->GetSessionElement() : nullptr;
}

void ResultGenerator::Activate(void*) {
  EventRegistry::GetInstance()->AssignNode(m_pLapTimeNode, "Race/ResultGenerator/LapTimeGenerated");
  // The node is given the same parameter type that Announce passes when it fires.
  if (m_pLapTimeNode != nullptr) m_pLapTimeNode->SetParams(CAbsRace::EndLapEventParams::GetMetadata());
  m_PreEndHandler.Bind(this, &ResultGenerator::OnRacePreEnd);
  m_PreEndHandler.Subscribe("Race/LifeTime/PreEnd");
  m_EndLapHandler.Bind(this, &ResultGenerator::OnSessionEndLap);
  m_EndLapHandler.Subscribe("Race/Session/Vehicle/EndLap");
}

int ResultGenerator::Deactivate(void*) {
  m_PreEndHandler.Leave();
  m_EndLapHandler.Leave();
  return 0;
}

// ---- one lap ----------------------------------------------------------------------------------

bool ResultGenerator::DrawSplits(CZL_BaseVehicle& vehicle, float splits[3]) const {
  if (m_pGenerator == nullptr) return false;
  const float factor = m_pRace != nullptr ? m_pRace->GetResultGenerationFactor() : 0.0f;
  m_pGenerator->GenerateLapTimes(factor, vehicle.PilotId, splits);
  // Splits are checked and rounded in place one by one, so a refusal at the second leaves the
  // first already rounded. Callers must not use the array after false.
  for (int i = 0; i < 3; ++i) {
    // A generator's time that is no time is refused: the lap is not generated.
    if (!std::isfinite(splits[i]) || splits[i] < 0.0f) return false;
    // 31.2341 is kept as 31.234, so the best lap and partial times taken from here hold three
    // decimals.
    splits[i] = RoundTo3Decimals(splits[i]);
  }
  // Nor is a lap of no time (a generator without reference times).
  return splits[2] > 0.0f;
}

void ResultGenerator::AdvanceLapCounters(CZL_BaseVehicle& vehicle, CAbsVehicleResults& results) const {
  CZL_PlayComponent* play = CZL_PlayComponent::Of(vehicle);
  // The play component holds the counter and the highest lap; without one, iLap stands in for
  // both.
  int counter = play != nullptr ? play->GetLap() : results.iLap;
  int highest = play != nullptr ? play->GetHighestLap() : results.iLap;
  // At the limit the counter stays at 32767, no longer exceeds the highest lap, and iLap stops
  // moving.
  counter = std::min(counter + 1, kMaxSimulatedLaps);
  // The counter may run behind the highest lap. With counter 3 and highest 5 the counter becomes 4
  // and iLap stays; with both at 5, both become 6 and iLap follows.
  if (counter > highest) {
    highest = counter;
    results.iLap = highest;
  }
  if (play != nullptr) play->SetLaps(counter, highest);
}

void ResultGenerator::Announce(CAbsVehicleData& data, float lapTime, bool improved) {
  // The standings are renewed before the event is fired, so listeners already find this lap
  // counted in the order.
  if (m_pSession != nullptr) m_pSession->UpdateStandings();
  CAbsRace::EndLapEventParams params(data.Index);
  params.m_ParticipantId = data.GetParticipantHashId();
  params.lapValid = true;
  params.lapTime = lapTime;
  params.bestPersonalLap = improved;
  // Results is used untested because both callers have checked it. They also advance the counters
  // first, so an advanced lap is announced with its new count.
  params.lap = data.Results->iLap;
  if (m_pLapTimeNode != nullptr) m_pLapTimeNode->Fire(CAbsRace::EndLapEventParams::GetMetadata(), &params);
}

void ResultGenerator::GenerateLap(CZL_BaseVehicle* vehicle, bool advanceLap) {
  CAbsVehicleData* data = m_pRace != nullptr && vehicle != nullptr ? m_pRace->GetVehicleDataOf(vehicle) : nullptr;
  if (data == nullptr || data->Results == nullptr) return;
  float splits[3];
  // Nothing has been written up to here, so a refused draw leaves the results as they were and
  // raises no event.
  if (!DrawSplits(*vehicle, splits)) return;
  CAbsVehicleResults& r = *data->Results;
  const float lapTime = splits[2];
  if (advanceLap) {
    // The precise total is summed and the rounded one derived from it each time, so rounding
    // errors do not add up over many laps.
    r.fPreciseRaceTime += lapTime;
    r.fRaceTime = RoundTo3Decimals(r.fPreciseRaceTime);
    AdvanceLapCounters(*vehicle, r);
    r.fPrevLapTime = r.fLapTime;
    r.fPreciseLapTime = 0.0f;
    r.fLapTime = 0.0f;
  }
  // Zero or less means no best lap yet, so the first lap improves it. With a best of 92.5, a lap
  // of 91.8 moves 92.5 to the backup and becomes the best; another 92.5 changes nothing.
  const bool improved = r.fBestLap <= 0.0f || r.fBestLap > lapTime;
  if (improved) {
    r.fBestLapBackup = r.fBestLap;
    r.fBestLap = lapTime;
    for (int i = 0; i < 3; ++i) r.fBestPartialTime[i] = splits[i];
  }
  Announce(*data, lapTime, improved);
}

void ResultGenerator::CompleteCurrentLap(CZL_BaseVehicle* vehicle) {
  CAbsVehicleData* data = m_pRace != nullptr && vehicle != nullptr ? m_pRace->GetVehicleDataOf(vehicle) : nullptr;
  if (data == nullptr || data->Results == nullptr) return;
  // A rider in the box or pit lane has no lap on track to complete, so his results stay as they
  // are.
  if (RaceAISide::IsInBoxOrPitLane(*vehicle)) return;
  float splits[3];
  if (!DrawSplits(*vehicle, splits)) return;
  CAbsVehicleResults& r = *data->Results;
  const CZL_PlayComponent* component = CZL_PlayComponent::Of(*vehicle);
  // Without a play component, or with a negative distance, nothing remains and the lap closes with
  // the time it already has.
  const float remaining = component != nullptr ? std::max(component->DistanceFromFinishLine, 0.0f) : 0.0f;
  // The rest of the lap costs its share of a generated lap: 90 seconds with 1000 of 4000 left
  // gives 90 * 1000 / 4000 = 22.5, added to the time already run.
  const float length = CZL_PlayManager::MainSplineLengthOf(*m_pRace);
  // Without a main spline there is no part of a lap to add.
  const float part = length > 0.0f ? splits[2] * remaining / length : 0.0f;
  r.fPreciseRaceTime += part;
  r.fPreciseLapTime += part;
  r.fRaceTime = RoundTo3Decimals(r.fPreciseRaceTime);
  r.fLapTime = RoundTo3Decimals(r.fPreciseLapTime);
  // This must be read before AdvanceLapCounters raises iLap. With iLap 3 and OnExitPitLapsDone 3
  // the lap does not count for the best lap; read afterwards, 4 > 3 would let it in.
  const bool counted = r.iLap > (component != nullptr ? component->OnExitPitLapsDone : 0);
  AdvanceLapCounters(*vehicle, r);
  // The finished time is moved before it is cleared, and the best-lap test and the announcement
  // below read it from fPrevLapTime.
  r.fPrevLapTime = r.fLapTime;
  r.fPreciseLapTime = 0.0f;
  r.fLapTime = 0.0f;
  const bool improved = counted && (r.fBestLap <= 0.0f || r.fBestLap > r.fPrevLapTime);
  if (improved) {
    r.fBestLapBackup = r.fBestLap;
    r.fBestLap = r.fPrevLapTime;
  }
  Announce(*data, r.fPrevLapTime, improved);
}

// ---- race events ------------------------------------------------------------------------------

void ResultGenerator::OnSessionEndLap(CAbsRace::EndLapEventParams& params) {
  const Config* config = GetGeneratorConfig();
  if (!params.lapValid || config == nullptr || !config->GenerateAITimesOnEndLap || m_pRace == nullptr) return;
  CAbsVehicleData* data = m_pRace->GetVehicleData(params.m_iVehicleIndex);
  if (data == nullptr || data->Vehicle == nullptr || !SessionRaceElement::IsAIData(data)) return;
  if (!m_pRace->AcceptsGeneratedResults(data->ParticipantHash)) return;
  // The driven lap keeps its race time and count; the generated one can only improve the best lap.
  // It is announced under another event name, so it does not lead back into this handler.
  GenerateLap(data->Vehicle, false);
}

// The caller must have checked m_pRace and m_pSession, as both are used here without a test.
void ResultGenerator::SimulateRider(CZL_BaseVehicle& vehicle) {
  CAbsVehicleData* data = m_pRace->GetVehicleDataOf(&vehicle);
  if (data == nullptr || data->Results == nullptr) return;
  if (const auto* laps = dynamic_cast<const LapSessionRaceElement*>(m_pSession)) {
    CompleteCurrentLap(&vehicle);
    const LapSessionRaceElement::Settings* settings = laps->GetLapSettings();
    // Without settings the total is 0, and no lap is added after the current one.
    const int total = settings != nullptr ? std::min<int>(settings->Laps, kMaxSimulatedLaps) : 0;
    // iLap is read after the current lap was completed: 3 of 5 becomes 4, and one more lap is
    // generated. The loop counts by itself, so it ends even when draws are refused and iLap stands
    // still.
    for (int lap = std::max(data->Results->iLap, 0); lap < total; ++lap) GenerateLap(&vehicle, true);
  } else if (const auto* timed = dynamic_cast<const TimedSessionRaceElement*>(m_pSession)) {
    GenerateLap(&vehicle, true);
    float minTime = 0.0f;
    float maxTime = 0.0f;
    if (!RaceAISide::GetQualifyingTimesOnTrack(vehicle, minTime, maxTime)) minTime = maxTime = 0.0f;
    // The middle of the rider's range is taken: 90 and 94 give 92. The floor of one second keeps
    // the countdown below moving when no times are known.
    const float estimate = std::max(1.0f, minTime + (maxTime - minTime) * 0.5f);
    // An endless session is simulated by its one lap.
    float remaining = timed->IsInfiniteTime() ? 0.0f : timed->GetRemainingTime();
    // A lap is generated while any time is left: 200 seconds at 92 go to 108, 16 and -76, so three
    // laps follow the one above.
    for (int lap = 0; remaining > 0.0f && lap < kMaxSimulatedLaps; ++lap) {
      remaining -= estimate;
      GenerateLap(&vehicle, true);
    }
  } else {
    // In any other kind of session the rider is not marked as finished.
    return;
  }
  // The flag is set first, so it already stands in the results when FinishVehicle runs.
  data->Results->m_bFinishedOnTrack = true;
  m_pSession->FinishVehicle(&vehicle);
}

void ResultGenerator::OnRacePreEnd(CAbsRace::RaceEventParams&) {
  const Config* config = GetGeneratorConfig();
  if (config == nullptr || !config->SimulateSessionEndResults || m_pGenerator == nullptr || m_pRace == nullptr) return;
  if (m_pSession == nullptr) return;
  CZL_BaseVehicleManager* manager = m_pRace->GetVehicleManager();
  // Without a manager the loop has no pass, but the standings are still renewed below.
  for (int i = 0; manager != nullptr && i < manager->GetVehicleCount(); ++i) {
    CZL_BaseVehicle* vehicle = manager->GetItem(i);
    if (vehicle == nullptr) continue;
    const CVehicleCfg* cfg = vehicle->GetConfig();
    // A vehicle without a configuration is not taken for a human and goes on to the next tests.
    if (cfg != nullptr && cfg->IsHuman()) continue;
    const CZL_PhysicsComponent* physics = vehicle->GetPhysicsComponent();
    if (physics != nullptr && (physics->m_uiFlags & kPhysicsFinished) != 0) continue;
    const CAbsVehicleData* data = m_pRace->GetVehicleDataOf(vehicle);
    // Riders who are wrecked or have finished keep their results; otherwise simulated laps would
    // be added on top of them.
    if (data == nullptr || data->Results == nullptr || data->Results->bWreck || data->Results->bFinish) continue;
    SimulateRider(*vehicle);
  }
  m_pSession->UpdateStandings();
}

// ---- reflection -------------------------------------------------------------------------------

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ResultGenerator::GetMetadata() {
  using E = ResultGenerator;
  return DescribeClass<E, 1>({"ResultGenerator", RaceElement::GetMetadata(), StaticClassID(), "ClassID"},
                             [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(E, Dummy), sizeof(GBool)); });
}

KIV::Metadata::Class* ResultGenerator::Config::GetMetadata() {
  using C = ResultGenerator::Config;
  return DescribeClass<C, 2>(
      {"ResultGeneratorConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        // The property names are strings, so renaming a field does not change them.
        p.Add<GBool>("SimulateSessionEndResults", offsetof(C, SimulateSessionEndResults), sizeof(GBool));
        p.Add<GBool>("GenerateAITimesOnEndLap", offsetof(C, GenerateAITimesOnEndLap), sizeof(GBool));
      });
}

KIV::Metadata::Class* ResultGenerator::Settings::GetMetadata() {
  using S = ResultGenerator::Settings;
  return DescribeClass<S, 1>(
      {"ResultGeneratorSettings", RaceElement::Settings::GetMetadata(), StaticClassID().ToUInt64()},
      [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(S, Dummy), sizeof(GBool)); });
}

#pragma GCC diagnostic pop
