/*
 * Orders the riders of a session by best lap or by race time, using static comparisons that are
 * handed to the session. Setup installs the standings comparison, Activate subscribes to race
 * events, and the event handlers or the per-step update then ask the session to sort. Each
 * comparison is a chain of tests: the first value that differs decides, and equal values pass on
 * to the next test. While m_pSession is null the handlers and the update do nothing.
 */
#include "gamelib/elements/RankingRaceElements.h"

#include <cstddef>

#include "gamelib/play/PlayComponent.h"
#include "gamelib/RaceServices.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace {

// A test of one value: decided when a and b differ in it (the answer in *before), else undecided.
bool DecidedByFlag(bool a, bool b, bool trueFirst, bool* before) {
  // Past this test the two values differ, so one of them alone gives the answer. With trueFirst
  // false the flag counts against its holder: a true and b false give *before = b = false, and a
  // goes behind. On a tie *before is left untouched.
  if (a == b) return false;
  *before = trueFirst ? a : b;
  return true;
}

// Steps 1 to 5 of the race-time orders.
bool DecidedByRaceState(const CAbsVehicleResults& A, const CAbsVehicleResults& B, bool* before) {
  // Being connected outweighs everything after it: a black-flagged rider who is still connected
  // stands before a disconnected one, whatever their laps.
  if (DecidedByFlag(A.bDisconnected, B.bDisconnected, false, before)) return true;
  if (DecidedByFlag(A.bBlackFlag, B.bBlackFlag, false, before)) return true;
  // Laps come before the finish flag, so a rider with 5 laps who is still riding stands before a
  // finished one with 4. The tests below are reached only with equal laps.
  if (A.iLap != B.iLap) {
    *before = A.iLap > B.iLap;
    return true;
  }
  if (DecidedByFlag(A.bFinish, B.bFinish, true, before)) return true;
  return DecidedByFlag(A.m_bFinishedOnTrack, B.m_bFinishedOnTrack, true, before);
}

int StartOrderIndex(const CAbsVehicleData* data) {
  // The configuration kept in the vehicle data wins, and the vehicle's own is the fallback. With
  // neither, the index is 0.
  const CVehicleCfg* cfg = data->m_pConfig != nullptr ? data->m_pConfig
                           : data->Vehicle != nullptr ? data->Vehicle->GetConfig()
                                                      : nullptr;
  return cfg != nullptr ? cfg->GetGridSlot() : 0;
}

float RaceDistanceOf(const CAbsVehicleData* data) {
  // A rider without a vehicle or play component counts as having covered no distance, so he stands
  // behind everyone with a positive one.
  CZL_PlayComponent* play = data->Vehicle != nullptr ? CZL_PlayComponent::Of(*data->Vehicle) : nullptr;
  return play != nullptr ? play->GetRaceDistance() : 0.0f;
}

// Entries without results (never in a race's list) stand behind the others.
bool DecidedByPresence(const CAbsVehicleData* a, const CAbsVehicleData* b, bool* before) {
  const bool hasA = a != nullptr && a->Results != nullptr;
  const bool hasB = b != nullptr && b->Results != nullptr;
  // This is the one undecided case, and the callers rely on it: they dereference Results of both
  // entries straight afterwards. When both are missing the answer is false whichever comes first,
  // so the two tie, as a strict sort order needs.
  if (hasA && hasB) return false;
  *before = hasA && !hasB;
  return true;
}

}  // namespace

// ---- best lap ---------------------------------------------------------------------------------

const KIV::uint64& BestLapRankingRaceElement::StaticClassID() {
  // Computed on the first call and kept for the life of the program, which is why GetClassID can
  // hand out its address.
  static const KIV::uint64 s_id = CObjectId::ValueOfName("BestLapRankingRaceElement");
  return s_id;
}

const KIV::uint64& BestLapRankingRaceElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("BestLapRankingRaceElementConfig");
  return s_id;
}

RaceElement* BestLapRankingRaceElement::Config::CreateElement() const { return MemNew<BestLapRankingRaceElement>(); }

bool BestLapRankingRaceElement::Compare(const CAbsVehicleData* a, const CAbsVehicleData* b) {
  bool before = false;
  if (DecidedByPresence(a, b, &before)) return before;
  const CAbsVehicleResults& A = *a->Results;
  const CAbsVehicleResults& B = *b->Results;
  if (DecidedByFlag(A.bDisconnected, B.bDisconnected, false, &before)) return before;
  // A best lap of zero or less means none. This comes before the black flag, so a black-flagged
  // rider with a 92.5 lap stands before an unflagged one without a lap.
  if (DecidedByFlag(A.fBestLap > 0.0f, B.fBestLap > 0.0f, true, &before)) return before;
  // Past this test both riders have a lap or neither has. 91.2 against 91.5 then puts the 91.2
  // rider first, and equal laps give false both ways.
  if (DecidedByFlag(A.bBlackFlag, B.bBlackFlag, false, &before)) return before;
  // Two riders without a best lap tie, whatever value stands for "none".
  return A.fBestLap > 0.0f && B.fBestLap > A.fBestLap;
}

void BestLapRankingRaceElement::Setup(CAbsRace* race) {
  RankingRaceElement::Setup(race);
  // The comparison is static, so it carries no element state and depends only on the two entries
  // it is given.
  if (m_pSession != nullptr) m_pSession->SetStandingsComparison(&Compare);
}

void BestLapRankingRaceElement::Activate(void*) {
  m_EndLapHandler.Bind(this, &BestLapRankingRaceElement::OnSessionEndLap);
  m_EndLapHandler.Subscribe("Race/Session/Vehicle/EndLap");
}

int BestLapRankingRaceElement::Deactivate(void*) {
  m_EndLapHandler.Leave();
  return 0;
}

void BestLapRankingRaceElement::OnSessionEndLap(CAbsRace::EndLapEventParams&) {
  // The order is renewed at the end of a lap and not on each step, as it reads no value that
  // stands for the position on track.
  if (m_pSession != nullptr) m_pSession->UpdateStandings();
}

// ---- race time --------------------------------------------------------------------------------

const KIV::uint64& RaceTimeRankingRaceElement::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("RaceTimeRankingRaceElement");
  return s_id;
}

const KIV::uint64& RaceTimeRankingRaceElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("RaceTimeRankingRaceElementConfig");
  return s_id;
}

RaceElement* RaceTimeRankingRaceElement::Config::CreateElement() const { return MemNew<RaceTimeRankingRaceElement>(); }

bool RaceTimeRankingRaceElement::CompareFinal(const CAbsVehicleData* a, const CAbsVehicleData* b) {
  bool before = false;
  if (DecidedByPresence(a, b, &before)) return before;
  if (DecidedByRaceState(*a->Results, *b->Results, &before)) return before;
  // The shorter time wins between riders whose laps and flags are all equal. Equal times give
  // false both ways, which is a tie.
  return b->Results->fRaceTime > a->Results->fRaceTime;
}

bool RaceTimeRankingRaceElement::CompareLive(const CAbsVehicleData* a, const CAbsVehicleData* b) {
  bool before = false;
  if (DecidedByPresence(a, b, &before)) return before;
  const CAbsVehicleResults& A = *a->Results;
  const CAbsVehicleResults& B = *b->Results;
  if (DecidedByRaceState(A, B, &before)) return before;
  // The state tests left this flag equal for both riders, so past this line neither has finished
  // on track and the race time no longer matters.
  if (A.m_bFinishedOnTrack && B.m_bFinishedOnTrack) return B.fRaceTime > A.fRaceTime;
  // A static comparison has no element to ask for its race, hence the global lookup. Until the
  // race has started the lower grid slot stands first; after that, or without a current race, the
  // greater distance does.
  const CAbsRace* race = GetCurrentRace();
  if (race != nullptr && !race->RaceStarted) return StartOrderIndex(a) < StartOrderIndex(b);
  return RaceDistanceOf(a) > RaceDistanceOf(b);
}

void RaceTimeRankingRaceElement::Setup(CAbsRace* race) {
  RankingRaceElement::Setup(race);
  // Only the final order is installed for the standings. The live one is passed to SortResults by
  // Update, for that sort alone.
  if (m_pSession != nullptr) m_pSession->SetStandingsComparison(&CompareFinal);
}

void RaceTimeRankingRaceElement::Activate(void*) {
  m_EndLapHandler.Bind(this, &RaceTimeRankingRaceElement::OnSessionEndLap);
  m_EndLapHandler.Subscribe("Race/Session/Vehicle/EndLap");
  m_EndHandler.Bind(this, &RaceTimeRankingRaceElement::OnSessionEnd);
  m_EndHandler.Subscribe("Race/Session/End");
}

int RaceTimeRankingRaceElement::Update(const StepInfo*) {
  CAbsRace* race = m_pRace;
  // Once either end flag is set the live sorting stops, so the order by distance no longer
  // replaces the one made by UpdateStandings.
  if (m_pSession == nullptr || race == nullptr || race->EndRace || race->EndRaceInBox) return 0;
  m_pSession->SortResults(&CompareLive);
  return 0;
}

int RaceTimeRankingRaceElement::Deactivate(void*) {
  m_EndLapHandler.Leave();
  m_EndHandler.Leave();
  return 0;
}

void RaceTimeRankingRaceElement::OnSessionEnd(CAbsRace::RaceEventParams&) {
  if (m_pSession != nullptr) m_pSession->UpdateStandings();
}

// ---- reflection -------------------------------------------------------------------------------

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* BestLapRankingRaceElement::GetMetadata() {
  using E = BestLapRankingRaceElement;
  // The number in the template arguments equals the count of properties added in the lambda, so a
  // new property has to raise it. The class has virtual methods, for which offsetof is only
  // conditionally supported, hence the silenced warning around these methods.
  return DescribeClass<E, 1>(
      {"BestLapRankingRaceElement", RankingRaceElement::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GBool>("Dummy2", offsetof(E, Dummy2), sizeof(GBool)); });
}

KIV::Metadata::Class* BestLapRankingRaceElement::Config::GetMetadata() {
  using C = BestLapRankingRaceElement::Config;
  // The offset is taken in C, the configuration, and not in the element, which has a Dummy2 of its
  // own.
  return DescribeClass<C, 1>(
      {"BestLapRankingRaceElementConfig", RankingRaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GBool>("Dummy2", offsetof(C, Dummy2), sizeof(GBool)); });
}

KIV::Metadata::Class* RaceTimeRankingRaceElement::GetMetadata() {
  using E = RaceTimeRankingRaceElement;
  return DescribeClass<E, 1>(
      {"RaceTimeRankingRaceElement", RankingRaceElement::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GBool>("Dummy2", offsetof(E, Dummy2), sizeof(GBool)); });
}

KIV::Metadata::Class* RaceTimeRankingRaceElement::Config::GetMetadata() {
  using C = RaceTimeRankingRaceElement::Config;
  return DescribeClass<C, 1>(
      {"RaceTimeRankingRaceElementConfig", RankingRaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GBool>("Dummy2", offsetof(C, Dummy2), sizeof(GBool)); });
}

#pragma GCC diagnostic pop
