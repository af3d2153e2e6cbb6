#pragma once
// What a race knows about each participant's result. CAbsVehicleResults is the main record (laps,
// times, splits, place, finish and penalty state, per-race statistics, the mode-specific results);
// VehicleResults is a small reflected summary, CustomVehicleResults the base of mode-specific
// results, PlayerInfo the player description at the head of a vehicle configuration. The rounding
// functions are the program-wide way race times and gaps are rounded for display and comparison.
#include "genericlib/ClassID.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "kiv/meta/BasicTypes.h"

namespace KIV {
namespace Metadata {
class Class;
class Enum;
}  // namespace Metadata
}  // namespace KIV

class CZL_BaseVehicle;

// Mode-specific results (challenges, manoeuvres, tricks, career); derived classes live with their
// modes.
class CustomVehicleResults {
 public:
  CustomVehicleResults() = default;
  virtual const ClassID& GetClassID() const;
  virtual ~CustomVehicleResults() = default;
  virtual void OnHook1(void*) {}
  virtual void OnHook2(void*) {}
  // Clears the mode's values.
  virtual void Reset() = 0;
  // A new copy from the engine allocator, owned by the caller.
  virtual CustomVehicleResults* Clone() const = 0;

  const CObjectId& GetId() const { return m_Id; }
  // The class identifier as a 64-bit value (the reflected "ClassID").
  const CObjectId& GetClassKey() const { return GetClassID().GetId(); }

  // The class's identifier, made on first use and kept (derived classes may need it before the
  // statics of this unit are built).
  static const ClassID& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  CObjectId m_Id;
};

// Owns its entries.
class CustomVehicleResultsList : public KIV::CGrowableArray<CustomVehicleResults*> {
 public:
  static KIV::Metadata::Class* GetMetadata();
};

// Deletes a custom result made by Clone (engine allocator).
void DeleteCustomVehicleResults(CustomVehicleResults* results);

enum EZL_WreckReason : KIV::int32 {
  EZL_WR_INVALID = -1,
  EZL_WR_RIDER_INJURED = 0,
  EZL_WR_BIKE_DAMAGED = 1,
};
const KIV::Metadata::Enum* GetEnumMetadata(EZL_WreckReason);

class CAbsVehicleResults {
 public:
  CAbsVehicleResults() { Reset(); }
  ~CAbsVehicleResults() { ReleaseEntries(); }
  CAbsVehicleResults(const CAbsVehicleResults& other) {
    Reset();
    *this = other;
  }
  // Member-wise copy; the custom results are copied deeply (the target's own are deleted first).
  CAbsVehicleResults& operator=(const CAbsVehicleResults& other);

  // Every member 0 or false; the custom results list emptied without deleting its entries.
  void Reset();
  // Deletes every custom result and frees the list.
  void ReleaseEntries();
  // Closes the current lap; true when it improves the best lap (the caller updates fBestLap).
  bool EndLap(bool mayBeBest, bool countLap);
  // Split 0 to 2: the current lap and race times at that split point; other values are ignored.
  void SetSplit(int split);
  void ResetRaceStatistics();
  // Finished on track, 0 < race time < 3600, no black flag, finished.
  bool HasValidTime() const;
  void SetWrecked(int reason);
  void ClearWreck();

  static KIV::Metadata::Class* GetMetadata();

  KIV::int32 iLap;
  float fRaceTime;
  float fPrevRaceTime;
  float fLapTime;
  float fPrevLapTime;
  float fBestLap;
  float fBestLapBackup;
  float fPartialRaceTime[3];
  float fPartialLapTime[3];
  float fBestPartialTime[3];
  float fLapTimeHistory[16];
  float m_LapEndRaceTime[16];
  float fPenaltyTime;
  KIV::int32 iPos;
  bool bFinish;
  bool bDisconnected;
  float fDistanceRun;
  bool bBlackFlag;
  bool bTechnicalProblems;
  bool bFastForwardUsed;
  // Set by the session elements when the session is over for this vehicle by completing the race
  // distance (lap count reached or chequered flag shown).
  bool m_bFinishedOnTrack;
  KIV::uint8 eChallengeReason;
  KIV::uint8 iNOfOvertakes;
  KIV::uint8 iNOfSufferedOvertakes;
  KIV::uint8 iFallCount;
  KIV::uint8 iNOfCuts;
  KIV::uint8 iNOfSectors;
  KIV::int16 iNOfZeroBurnOuts;
  KIV::int16 iMaxWrongWayLapsDone;
  float fSecondsWheelie;
  float fSecondsStoppie;
  float fSecondsPowerSlide;
  float m_fFurtherStatistic;
  KIV::int32 m_FurtherValues[5];
  float fDistanceFromEnd;
  float fMaxSpeed;
  float fChallengeSpeed[15];
  float fRealDistanceFromEnd;
  KIV::int32 m_Reserved;
  float fPreciseLapTime;
  float fPreciseRaceTime;
  bool bWreck;
  EZL_WreckReason eWreckReason;
  CustomVehicleResultsList m_CustomResults;
};

class VehicleResults {
 public:
  VehicleResults() = default;
  virtual const ClassID& GetClassID() const;
  virtual ~VehicleResults() = default;

  static const ClassID s_ClassID;
  static KIV::Metadata::Class* GetMetadata();

  // The race vehicle.
  CZL_BaseVehicle* Vehicle = nullptr;
  KIV::int32 Position = 1;
  KIV::int32 Lap = 1;
  float RaceTime = -1.0f;
  float CurrentLapTime = -1.0f;
  float BestLapTime = -1.0f;
  float PrevLapTime = -1.0f;
  bool FinishedRace = false;
  float m_fFurtherTime1 = -1.0f;
  float m_fFurtherTime2 = -1.0f;
};

// The player description at the head of a vehicle configuration.
struct PlayerInfo {
  // The leading, unreflected part: the player's name, participant key and computer-controlled flag.
  KIV::TString<char16_t> m_Name;
  KIV::uint64 m_ParticipantKey = 0;
  bool m_bComputerControlled = false;
  bool LocalPlayer = false;
  bool LocalReplica = false;
  KIV::int32 Index = 0;
  KIV::uint32 Color = 0;  // the engine colour's four bytes, red in the low byte
  bool IsSpecialOpponent = false;

  static KIV::Metadata::Class* GetMetadata();
};

float PowerOfTen(unsigned n);
void RoundToDecimals(float x, float* out, unsigned decimals);
// Kept to three decimals, as times are stored.
inline float RoundTo3Decimals(float x) {
  float rounded = x;
  RoundToDecimals(x, &rounded, 3);
  return rounded;
}
void RoundDifferenceToDecimals(float a, float b, float* out, unsigned decimals);
// False, out untouched, when a or b is 0 or less.
bool RoundPositiveDifferenceToDecimals(float a, float b, float* out, unsigned decimals);
// Lap difference lapsB - lapsA; with equal laps the rounded positive time difference.
bool ComputeGap(int lapsA, int lapsB, float timeA, float timeB, int* lapDifference, float* timeDifference,
                unsigned decimals);
