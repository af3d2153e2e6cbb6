/*
 * Keeps a participant's race results: it resets and copies the record, files laps and splits,
 * tells whether the time counts, and describes the result classes for reflection. The running lap
 * and race times are read from the record itself; SetSplit stores them at a split, and EndLap
 * moves them to the history and clears the splits for the next lap. The custom results are held as
 * bare owned pointers, so copying clones them and releasing deletes them one by one. Free
 * functions round times and work out the gap between two participants.
 */
#include "gamelib/race/VehicleResults.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Allocator.h"
#include "vehicle/ZL_BaseVehicle.h"

const ClassID& CustomVehicleResults::GetStaticClassID() {
  // Constructed on the first call, so it can be used from another file's static initialiser,
  // whereas s_ClassID below exists only once this file's own statics have been initialised.
  static const ClassID s_id("CustomVehicleResults", nullptr);
  return s_id;
}
const ClassID VehicleResults::s_ClassID("VehicleResults", nullptr);

const ClassID& CustomVehicleResults::GetClassID() const { return GetStaticClassID(); }
const ClassID& VehicleResults::GetClassID() const { return s_ClassID; }

// Runs the destructor and returns the memory by hand, so an entry must come from the KIV
// allocator, and so must the copies Clone makes. Null is accepted.
void DeleteCustomVehicleResults(CustomVehicleResults* results) {
  if (results == nullptr) return;
  results->~CustomVehicleResults();
  KIV::IAllocator::Instance()->Free(results, "", 0, "", KIV::kAllocObject);
}

// --- CAbsVehicleResults

void CAbsVehicleResults::Reset() {
  // Every value member is a number or a flag: zero them, then empty the list without deleting.
  iLap = 0;
  fRaceTime = fPrevRaceTime = fLapTime = fPrevLapTime = fBestLap = fBestLapBackup = 0.0f;
  // All bits zero is 0.0f, so clearing bytes is enough for the float arrays.
  std::memset(fPartialRaceTime, 0, sizeof fPartialRaceTime);
  std::memset(fPartialLapTime, 0, sizeof fPartialLapTime);
  std::memset(fBestPartialTime, 0, sizeof fBestPartialTime);
  std::memset(fLapTimeHistory, 0, sizeof fLapTimeHistory);
  std::memset(m_LapEndRaceTime, 0, sizeof m_LapEndRaceTime);
  fPenaltyTime = 0.0f;
  iPos = 0;
  bFinish = bDisconnected = false;
  fDistanceRun = 0.0f;
  bBlackFlag = bTechnicalProblems = bFastForwardUsed = m_bFinishedOnTrack = false;
  eChallengeReason = iNOfOvertakes = iNOfSufferedOvertakes = iFallCount = iNOfCuts = iNOfSectors = 0;
  iNOfZeroBurnOuts = iMaxWrongWayLapsDone = 0;
  fSecondsWheelie = fSecondsStoppie = fSecondsPowerSlide = m_fFurtherStatistic = 0.0f;
  std::memset(m_FurtherValues, 0, sizeof m_FurtherValues);
  fDistanceFromEnd = fMaxSpeed = 0.0f;
  std::memset(fChallengeSpeed, 0, sizeof fChallengeSpeed);
  fRealDistanceFromEnd = 0.0f;
  m_Reserved = 0;
  fPreciseLapTime = fPreciseRaceTime = 0.0f;
  bWreck = false;
  // This is the enum's zero value, not a statement that the rider is hurt; the reason means
  // something only while bWreck is set. ClearWreck stores EZL_WR_INVALID instead.
  eWreckReason = EZL_WR_RIDER_INJURED;
  // The pointers are dropped here, so entries this record owns have to be released beforehand with
  // ReleaseEntries.
  m_CustomResults.Clear();
}

// The array holds plain pointers and does not delete what they point to, so the entries go first
// and the storage after them.
void CAbsVehicleResults::ReleaseEntries() {
  for (CustomVehicleResults* results : m_CustomResults) DeleteCustomVehicleResults(results);
  m_CustomResults.Free();
}

CAbsVehicleResults& CAbsVehicleResults::operator=(const CAbsVehicleResults& other) {
  // Needed for correctness, not just speed: assigning a record to itself would delete the custom
  // results below and then have nothing left to clone.
  if (this == &other) return *this;
  // Members are copied one by one because the list at the end needs cloning. A new member has to
  // be added here and in Reset, or it silently keeps its old value.
  iLap = other.iLap;
  fRaceTime = other.fRaceTime;
  fPrevRaceTime = other.fPrevRaceTime;
  fLapTime = other.fLapTime;
  fPrevLapTime = other.fPrevLapTime;
  fBestLap = other.fBestLap;
  fBestLapBackup = other.fBestLapBackup;
  std::memcpy(fPartialRaceTime, other.fPartialRaceTime, sizeof fPartialRaceTime);
  std::memcpy(fPartialLapTime, other.fPartialLapTime, sizeof fPartialLapTime);
  std::memcpy(fBestPartialTime, other.fBestPartialTime, sizeof fBestPartialTime);
  std::memcpy(fLapTimeHistory, other.fLapTimeHistory, sizeof fLapTimeHistory);
  std::memcpy(m_LapEndRaceTime, other.m_LapEndRaceTime, sizeof m_LapEndRaceTime);
  fPenaltyTime = other.fPenaltyTime;
  iPos = other.iPos;
  bFinish = other.bFinish;
  bDisconnected = other.bDisconnected;
  fDistanceRun = other.fDistanceRun;
  bBlackFlag = other.bBlackFlag;
  bTechnicalProblems = other.bTechnicalProblems;
  bFastForwardUsed = other.bFastForwardUsed;
  m_bFinishedOnTrack = other.m_bFinishedOnTrack;
  eChallengeReason = other.eChallengeReason;
  iNOfOvertakes = other.iNOfOvertakes;
  iNOfSufferedOvertakes = other.iNOfSufferedOvertakes;
  iFallCount = other.iFallCount;
  iNOfCuts = other.iNOfCuts;
  iNOfSectors = other.iNOfSectors;
  iNOfZeroBurnOuts = other.iNOfZeroBurnOuts;
  iMaxWrongWayLapsDone = other.iMaxWrongWayLapsDone;
  fSecondsWheelie = other.fSecondsWheelie;
  fSecondsStoppie = other.fSecondsStoppie;
  fSecondsPowerSlide = other.fSecondsPowerSlide;
  m_fFurtherStatistic = other.m_fFurtherStatistic;
  std::memcpy(m_FurtherValues, other.m_FurtherValues, sizeof m_FurtherValues);
  fDistanceFromEnd = other.fDistanceFromEnd;
  fMaxSpeed = other.fMaxSpeed;
  std::memcpy(fChallengeSpeed, other.fChallengeSpeed, sizeof fChallengeSpeed);
  fRealDistanceFromEnd = other.fRealDistanceFromEnd;
  m_Reserved = other.m_Reserved;
  fPreciseLapTime = other.fPreciseLapTime;
  fPreciseRaceTime = other.fPreciseRaceTime;
  bWreck = other.bWreck;
  eWreckReason = other.eWreckReason;
  // The old entries are deleted before the list is emptied, since Clear alone would lose them.
  for (CustomVehicleResults* results : m_CustomResults) DeleteCustomVehicleResults(results);
  m_CustomResults.Clear();
  // Makes room for all clones at once, so the loop below does not have to grow the array.
  if (m_CustomResults.Capacity() < other.m_CustomResults.Count()) m_CustomResults.Reserve(other.m_CustomResults.Count());
  for (const CustomVehicleResults* results : other.m_CustomResults) {
    // Null entries and failed clones are left out, so the copy may be shorter than the source and
    // positions may shift: a list of three with a null in the middle becomes two entries.
    if (results == nullptr) continue;
    if (CustomVehicleResults* copy = results->Clone()) m_CustomResults.PushBack(copy);
  }
  return *this;
}

// Closes the running lap and returns whether it beats the best one. fBestLap itself is not changed
// here; on true, only the best split times have been taken over, and storing the new best lap is
// left to the caller.
bool CAbsVehicleResults::EndLap(bool mayBeBest, bool countLap) {
  // k is the history slot of the lap. With iLap 3, a counted lap goes to slot 3 and iLap becomes
  // 4; an uncounted one overwrites slot 2 and iLap stays 3. Before the first lap both cases use
  // slot 0.
  int k = countLap ? iLap : iLap - 1;
  if (k < 1) k = 0;
  // The history takes slots 0 to 15. Later laps still advance iLap and update the previous times,
  // but leave no entry.
  if (k <= 15) {
    fLapTimeHistory[k] = fLapTime;
    m_LapEndRaceTime[k] = fRaceTime;
  }
  if (countLap) iLap = k + 1;
  // The running time must be saved before it is zeroed below; the best-lap test then works on the
  // saved value.
  fPrevLapTime = fLapTime;
  fPreciseLapTime = 0.0f;
  fPrevRaceTime = fRaceTime;
  fLapTime = 0.0f;
  bool best = false;
  // A best lap of 0 or less means none has been set yet, so any lap passes. With a best of 92.0, a
  // lap of 91.5 passes and another 92.0 does not.
  if (mayBeBest && (fBestLap <= 0.0f || fBestLap > fPrevLapTime)) {
    // Has to happen before the split times are cleared below, otherwise the best splits would be
    // zeros.
    std::memcpy(fBestPartialTime, fPartialLapTime, sizeof fBestPartialTime);
    best = true;
  }
  // A zero marks a split not yet reached, so the new lap must start with all of them cleared.
  std::memset(fPartialLapTime, 0, sizeof fPartialLapTime);
  std::memset(fPartialRaceTime, 0, sizeof fPartialRaceTime);
  return best;
}

// Stores the running lap and race times under a split index of 0 to 2; other indices are ignored.
// Call it before EndLap, which zeroes the lap time and the splits.
void CAbsVehicleResults::SetSplit(int split) {
  if (split < 0 || split > 2) return;
  fPartialLapTime[split] = fLapTime;
  fPartialRaceTime[split] = fRaceTime;
}

// Clears the statistics of a run but keeps the lap count, the lap and race times, the position and
// the finish flag, which Reset would wipe. The custom results stay in the list and are reset in
// place, so pointers to them remain usable.
void CAbsVehicleResults::ResetRaceStatistics() {
  ClearWreck();
  fSecondsWheelie = fSecondsStoppie = fSecondsPowerSlide = m_fFurtherStatistic = 0.0f;
  fMaxSpeed = fDistanceFromEnd = fRealDistanceFromEnd = 0.0f;
  bBlackFlag = bTechnicalProblems = bFastForwardUsed = m_bFinishedOnTrack = false;
  eChallengeReason = iNOfSufferedOvertakes = iFallCount = iNOfCuts = iNOfSectors = 0;
  iNOfZeroBurnOuts = iMaxWrongWayLapsDone = 0;
  // Starts from a high value here, while Reset leaves these speeds at 0.
  for (float& speed : fChallengeSpeed) speed = 999999.0f;
  for (CustomVehicleResults* results : m_CustomResults) {
    if (results != nullptr) results->Reset();
  }
}

bool CAbsVehicleResults::HasValidTime() const {
  // All conditions must hold, and both time limits are exclusive: 3599.9 passes, 3600.0 does not.
  // A participant who finished without m_bFinishedOnTrack set has no valid time.
  return m_bFinishedOnTrack && fRaceTime > 0.0f && fRaceTime < 3600.0f && !bBlackFlag && bFinish;
}

void CAbsVehicleResults::SetWrecked(int reason) {
  bWreck = true;
  // The number is cast without a range check, so callers pass one of the EZL_WreckReason values.
  eWreckReason = static_cast<EZL_WreckReason>(reason);
}

// Restores both members together, so that a cleared wreck does not leave an old reason behind.
void CAbsVehicleResults::ClearWreck() {
  bWreck = false;
  eWreckReason = EZL_WR_INVALID;
}

// --- rounding

float PowerOfTen(unsigned n) {
  // The table answers 0 to 5 decimals exactly and without calling pow: 3 gives 1000. Larger counts
  // are computed in double.
  static const float kTable[] = {1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f, 100000.0f};
  if (n <= 5) return kTable[n];
  const double value = std::pow(10.0, static_cast<double>(n));
  return value > 1.0 ? static_cast<float>(value) : 1.0f;
}

void RoundToDecimals(float x, float* out, unsigned decimals) {
  const float f = PowerOfTen(decimals);
  // Scales, adds a half and cuts the fraction. For 12.3456 with 3 decimals: 12345.6 + 0.5 =
  // 12346.1, cut to 12346, giving 12.346. Working in double keeps digits that a float product of a
  // long race time would lose.
  const double scaled = static_cast<double>(f) * static_cast<double>(x) + 0.5;
  *out = static_cast<float>(std::trunc(scaled) / static_cast<double>(f));
}

// Rounds the difference, not the two times, so the error of rounding is made once.
void RoundDifferenceToDecimals(float a, float b, float* out, unsigned decimals) {
  const float difference = static_cast<float>(static_cast<double>(a) - static_cast<double>(b));
  RoundToDecimals(difference, out, decimals);
}

// The word positive applies to the two inputs: a time of 0 or less counts as not set. In that case
// the function returns false and does not write to out, so the caller must not read it. The
// difference itself may have either sign.
bool RoundPositiveDifferenceToDecimals(float a, float b, float* out, unsigned decimals) {
  if (a <= 0.0f || b <= 0.0f) return false;
  RoundDifferenceToDecimals(a, b, out, decimals);
  return true;
}

// Gives the gap of A to B in laps, or in time when they are on the same lap. The subtractions run
// in opposite directions so that both results are positive when B leads: A on lap 5 and B on lap 7
// gives 2, and on equal laps 101.5 against 100.25 gives 1.25 with 2 decimals.
bool ComputeGap(int lapsA, int lapsB, float timeA, float timeB, int* lapDifference, float* timeDifference,
                unsigned decimals) {
  *lapDifference = lapsB - lapsA;
  // timeDifference is written only on equal laps with two positive times. On different laps the
  // function returns true and leaves it alone, so callers look at lapDifference first.
  if (lapsA == lapsB) return RoundPositiveDifferenceToDecimals(timeA, timeB, timeDifference, decimals);
  return true;
}

// --- reflection (the polymorphic records: g++ gives the offsets with single inheritance)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

const KIV::Metadata::Enum* GetEnumMetadata(EZL_WreckReason) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"EZL_WR_INVALID", -1}, {"EZL_WR_RIDER_INJURED", 0}, {"EZL_WR_BIKE_DAMAGED", 1}};
  // The 3 is the length of the table above and has to grow with it.
  static const KIV::Metadata::Enum s_enum("EZL_WreckReason", kItems, 3);
  return &s_enum;
}

KIV::Metadata::Class* CAbsVehicleResults::GetMetadata() {
  using R = CAbsVehicleResults;
  return DescribeClass<R, 46>({"CAbsVehicleResults"}, [](ClassProperties& p) {
    int i = 0;
// Takes the property name, offset and size from one member name, so renaming a member also renames
// its property for whoever looks it up by name. For array members the size covers the whole array.
// The index i advances with each use, which makes the order of these lines the order of the
// properties.
#define ZEPH_RESULT_PROPERTY(T, name) MakeProperty<T>(p[i++], #name, offsetof(R, name), sizeof(R::name), false)
    ZEPH_RESULT_PROPERTY(GInt, iLap);
    ZEPH_RESULT_PROPERTY(GReal, fRaceTime);
    ZEPH_RESULT_PROPERTY(GReal, fPrevRaceTime);
    ZEPH_RESULT_PROPERTY(GReal, fLapTime);
    ZEPH_RESULT_PROPERTY(GReal, fPrevLapTime);
    ZEPH_RESULT_PROPERTY(GReal, fBestLap);
    ZEPH_RESULT_PROPERTY(GReal, fBestLapBackup);
    ZEPH_RESULT_PROPERTY(GReal, fPartialRaceTime);
    ZEPH_RESULT_PROPERTY(GReal, fPartialLapTime);
    ZEPH_RESULT_PROPERTY(GReal, fBestPartialTime);
    ZEPH_RESULT_PROPERTY(GReal, fLapTimeHistory);
    ZEPH_RESULT_PROPERTY(GReal, fPenaltyTime);
    ZEPH_RESULT_PROPERTY(GInt, iPos);
    ZEPH_RESULT_PROPERTY(GBool, bFinish);
    ZEPH_RESULT_PROPERTY(GBool, bDisconnected);
    ZEPH_RESULT_PROPERTY(GReal, fDistanceRun);
    ZEPH_RESULT_PROPERTY(GBool, bBlackFlag);
    ZEPH_RESULT_PROPERTY(GBool, bTechnicalProblems);
    ZEPH_RESULT_PROPERTY(GBool, bFastForwardUsed);
    // The type is written by hand while the size comes from the member, so widening one of these
    // counters means changing its type here as well.
    ZEPH_RESULT_PROPERTY(GUInt8, eChallengeReason);
    ZEPH_RESULT_PROPERTY(GUInt8, iNOfOvertakes);
    ZEPH_RESULT_PROPERTY(GUInt8, iNOfSufferedOvertakes);
    ZEPH_RESULT_PROPERTY(GUInt8, iFallCount);
    ZEPH_RESULT_PROPERTY(GUInt8, iNOfCuts);
    ZEPH_RESULT_PROPERTY(GUInt8, iNOfSectors);
    ZEPH_RESULT_PROPERTY(GInt16, iNOfZeroBurnOuts);
    ZEPH_RESULT_PROPERTY(GInt16, iMaxWrongWayLapsDone);
    ZEPH_RESULT_PROPERTY(GReal, fSecondsWheelie);
    ZEPH_RESULT_PROPERTY(GReal, fSecondsStoppie);
    ZEPH_RESULT_PROPERTY(GReal, fSecondsPowerSlide);
    ZEPH_RESULT_PROPERTY(GReal, fDistanceFromEnd);
    ZEPH_RESULT_PROPERTY(GReal, fMaxSpeed);
    ZEPH_RESULT_PROPERTY(GReal, fChallengeSpeed);
    ZEPH_RESULT_PROPERTY(GReal, fRealDistanceFromEnd);
    ZEPH_RESULT_PROPERTY(GReal, fPreciseLapTime);
    ZEPH_RESULT_PROPERTY(GReal, fPreciseRaceTime);
    ZEPH_RESULT_PROPERTY(GBool, bWreck);
    ZEPH_RESULT_PROPERTY(EZL_WreckReason, eWreckReason);
#undef ZEPH_RESULT_PROPERTY
  });
}

// Describes the base of the custom results. The class key comes from a getter since it is computed
// rather than stored, and its property name is repeated in the class header, so the two spellings
// must stay the same.
KIV::Metadata::Class* CustomVehicleResults::GetMetadata() {
  return DescribeClass<CustomVehicleResults, 2, kNotCreatable>(
      {"CustomVehicleResults", nullptr, 0, "ClassID"}, [](ClassProperties& p) {
        p.AddGetter<GUInt64, CustomVehicleResults>("ClassID", &CustomVehicleResults::GetClassKey);
        p.Add<CObjectId>("Id", offsetof(CustomVehicleResults, m_Id), sizeof(CObjectId));
      });
}

KIV::Metadata::Class* CustomVehicleResultsList::GetMetadata() {
  return DescribeClass<CustomVehicleResultsList, 1, kNotCreatable>(
      {"CustomVehicleResultsList"}, [](ClassProperties& p) {
        // The offset is a literal 0, so the array has to remain the first member of the list
        // class. The owned flag matches the record's handling of the entries, which it clones and
        // deletes itself.
        p.AddArray<CustomVehicleResults*>("CustomResults", 0, sizeof(KIV::CGrowableArray<CustomVehicleResults*>), false)
            .SetFlag(KIV::Metadata::kPropertyOwned, true);
      });
}

KIV::Metadata::Class* VehicleResults::GetMetadata() {
  // The 8 must equal the number of properties added below.
  return DescribeClass<VehicleResults, 8>({"VehicleResults"}, [](ClassProperties& p) {
    p.Add<CZL_BaseVehicle*>("Vehicle", offsetof(VehicleResults, Vehicle), sizeof(CZL_BaseVehicle*));
    p.Add<GInt>("Position", offsetof(VehicleResults, Position), sizeof(GInt));
    p.Add<GInt>("Lap", offsetof(VehicleResults, Lap), sizeof(GInt));
    p.Add<GReal>("RaceTime", offsetof(VehicleResults, RaceTime), sizeof(GReal));
    p.Add<GReal>("CurrentLapTime", offsetof(VehicleResults, CurrentLapTime), sizeof(GReal));
    p.Add<GReal>("BestLapTime", offsetof(VehicleResults, BestLapTime), sizeof(GReal));
    p.Add<GReal>("PrevLapTime", offsetof(VehicleResults, PrevLapTime), sizeof(GReal));
    p.Add<GBool>("FinishedRace", offsetof(VehicleResults, FinishedRace), sizeof(GBool));
  });
}

KIV::Metadata::Class* PlayerInfo::GetMetadata() {
  return DescribeClass<PlayerInfo, 5>({"PlayerInfo"}, [](ClassProperties& p) {
    // The flag CAbsVehicleData::IsLocalHuman reads from the player record in the configuration.
    p.Add<GBool>("LocalPlayer", offsetof(PlayerInfo, LocalPlayer), sizeof(GBool));
    p.Add<GBool>("LocalReplica", offsetof(PlayerInfo, LocalReplica), sizeof(GBool));
    p.Add<GInt>("Index", offsetof(PlayerInfo, Index), sizeof(GInt));
    // The member is registered as a colour but sized as one 32-bit integer, so its storage must
    // stay that wide.
    p.Add<GColor>("Color", offsetof(PlayerInfo, Color), sizeof(KIV::uint32));
    p.Add<GBool>("IsSpecialOpponent", offsetof(PlayerInfo, IsSpecialOpponent), sizeof(GBool));
  });
}

#pragma GCC diagnostic pop

// The extern declarations give the const pointers external linkage. Their initialisers build the
// class descriptions during static initialisation, in the order written here.
extern KIV::Metadata::Class* const g_pCAbsVehicleResultsMetadata;
KIV::Metadata::Class* const g_pCAbsVehicleResultsMetadata = CAbsVehicleResults::GetMetadata();
extern KIV::Metadata::Class* const g_pVehicleResultsMetadata;
KIV::Metadata::Class* const g_pVehicleResultsMetadata = VehicleResults::GetMetadata();
extern KIV::Metadata::Class* const g_pCustomVehicleResultsListMetadata;
KIV::Metadata::Class* const g_pCustomVehicleResultsListMetadata = CustomVehicleResultsList::GetMetadata();
extern KIV::Metadata::Class* const g_pPlayerInfoMetadata;
KIV::Metadata::Class* const g_pPlayerInfoMetadata = PlayerInfo::GetMetadata();
