#pragma once
// CZL_PlayManager: the per-race manager of the play components ("Race.PlayManager"). It holds the
// track's sampled splines (at most 32, spline 0 the main track spline), marks the checkpoint sectors
// on the main spline, keeps the finish lines, creates every vehicle's play elements from the race
// configuration, keeps the standings and the vehicles' track neighbours and drives every play
// component once per simulation step in a fixed order. Main thread only.
#include <map>

#include "gamelib/play/HighlightsManager.h"
#include "gamelib/play/MarkerList.h"
#include "gamelib/play/PlayElement.h"
#include "genericlib/CObjectId.h"
#include "genericlib/math/ValueRanges.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "physics/splines/SampledSpline.h"
#include "vehicle/ZL_BaseVehicleManager.h"

class CAbsRace;
class CAbsRaceSettings;
class CZL_ChallengeSettings;
class CZL_PlayComponent;
class MarkerSection;

namespace NET {
class BitStream;
}

class CZL_PlayManager : public CZL_GenericManager {
 public:
  static constexpr int kMaxSplines = 32;
  static constexpr int kMaxCheckpoints = 10;
  static constexpr int kMaxStandings = 29;
  static constexpr int kSplineNameSize = 260;

  struct Standing {
    KIV::int32 VehicleIndex = 0;
    KIV::int32 Position = 0;
    float Score = 0.0f;
  };

  // Entered as "Race.PlayManager".
  CZL_PlayManager();
  ~CZL_PlayManager() override;
  void WriteState(NET::BitStream& stream) const override;
  // Refused whole (false, standings kept) when an index is outside the vehicles or repeated.
  void ReadState(NET::BitStream& stream) override;
  bool ReadStandings(NET::BitStream& stream);

  // The manager registered as "Race.PlayManager", or null.
  static CZL_PlayManager* GetCurrent();
  // The vehicle manager's play manager, made on first use and sized to its vehicles (null only when
  // it cannot be made); the vehicle manager owns it.
  static CZL_PlayManager* Of(CZL_BaseVehicleManager& manager);
  // The one the vehicle manager holds already, or null.
  static CZL_PlayManager* Existing(const CZL_BaseVehicleManager& manager);
  // The play manager of the race's vehicle manager (null without vehicles).
  static CZL_PlayManager* OfRace(const CAbsRace& race);
  // The main spline's length of the race's play manager, 0 without one.
  static float MainSplineLengthOf(const CAbsRace& race);

  // ---- splines ----
  // The package beside the track path (its extension replaced by ".buf"). False for a path the name
  // buffer cannot hold or a package that cannot be read (no spline loaded then).
  bool LoadSplines(const char* trackPath);
  // The same from package bytes in memory.
  bool LoadSplinesFromBuffer(const void* data, size_t size);
  CZL_SampledSpline* GetSpline(int index) const;
  // Spline 0's length, 0 without one (a cleared spline keeps -1).
  float GetMainSplineLength() const;
  CZL_SampledSpline* FindSpline(const CObjectId& id) const;
  int GetSplineIndex(const CObjectId& id) const;
  int GetSplineCount() const { return m_iNOfSplines; }
  // The spline package last asked for ("" before any).
  const char* GetSplineName() const { return m_szSplineName; }
  const CZL_SplineLinkTable* GetSplinePackage() const { return &m_Links; }
  // Renewed whenever the splines are cleared or loaded: a load refills the same objects, so what
  // was worked out from the old samples is told apart by the stamp, not by the spline's address.
  KIV::uint32 GetSplineStamp() const { return m_uSplineStamp; }

  // ---- set-up ----
  void SetFinishLine(const KIV::GVector3& position, int index);
  void SetFinishLineCount(int count);
  int GetFinishLineCount() const { return m_iNOfFinishLines; }
  const CZL_SplineInfo* GetFinishLine(int index) const;
  // The finish line a vehicle's configuration names; line 0 for an index past the lines.
  const CZL_SplineInfo* GetVehicleFinishLine(int vehicle) const;
  void SetupSplines(const CAbsRaceSettings* settings);
  // The race's first start: every vehicle's component takes its index, vehicle, results, the race's
  // play record and its rider's input device; then the vehicles' challenge settings and the splines.
  void SetupForRace(CZL_BaseVehicleManager& vehicles, const CAbsRaceSettings& settings);
  void SetupCheckpoints();
  void OptimizeMainSpline(CZL_SampledSpline& spline);
  void AddPlayElements(const KIV::CGrowableArray<PlayElement::Params*>& list);
  void AddPlayElement(const PlayElement::Params& params);
  void SetPlayElementState(const char* name, bool enabled);
  void InitStartDistances();
  void InitStandings();
  void SetChallengeSettings(CZL_ChallengeSettings* settings);
  void SetPlayHighlights(bool on) { m_bPlayHighlights = on; }
  bool GetPlayHighlights() const { return m_bPlayHighlights; }
  void SetEnableStats(bool on) { m_bEnableStats = on; }
  void SetCheckpointSwitch(bool on) { m_bCheckpointSwitch = on; }
  // The jump lists of every loaded spline from the track's "Jumps" points.
  void BuildJumpLists(const MarkerSection& points);
  const MarkerList* FindMarkerList(const CObjectId& splineId) const;
  // From one count for the whole process, given as the manager is made and whenever its jump lists
  // are cleared (each load of the splines clears them first): no other manager holds it, and a list
  // found under it is the same object, refilled by each build, while it holds.
  KIV::uint32 GetJumpListsStamp() const { return m_uJumpListsStamp; }
  void BuildAutodriveZones(const MarkerSection& points);
  // The hole-shot point from the section's first marker: the "EndDistance" of the main spline's
  // sample there. Nothing changes without markers, main spline or sample.
  void SetHoleShotDistance(const MarkerSection& section);
  float GetHoleShotDistance() const { return m_fHoleShotDistance; }
  const AutodriveZoneList& GetAutodriveZones() const { return m_AutodriveZones; }
  // The stretches where computer riders may leave the change lines for the ideal line: the track's
  // "ChangeZone" points in pairs on the main spline (nothing without one).
  void SetChangeZones(const MarkerSection& points);
  const AutodriveZoneList& GetChangeZones() const { return m_ChangeZones; }
  // The stretches without pace notes: the track's "IgnorePaceNotes" points in pairs on the main spline,
  // each the distances to the end at its first and second point (nothing without a main spline).
  void SetIgnorePaceNotesZones(const MarkerSection& points);
  const KIV::CGrowableArray<ValueRange>& GetIgnorePaceNotesZones() const { return m_IgnorePaceNotesZones; }
  bool IsInIgnorePaceNotesZone(float distanceToEnd) const {
    return IsValueInRanges(m_IgnorePaceNotesZones, distanceToEnd);
  }

  // The standings' restart flags: a restart flags them and clears the grid restart; a pending
  // restart of the race hands over whether it goes back to the grid.
  void FlagRestart() {
    m_bRestart = true;
    m_bGridRestart = false;
  }
  void SetGridRestart(bool grid) { m_bGridRestart = grid; }
  bool IsRestartFlagged() const { return m_bRestart; }
  bool IsGridRestart() const { return m_bGridRestart; }

  // An empty highlight list, or the reel started when the highlights play.
  void ResetHighlights();
  HighlightsManager& GetHighlights() { return m_Highlights; }

  // ---- per step ----
  void UpdateGapMatrix(float dt);
  void Update(float dt, float raceTime);
  void UpdateStandings(float dt);
  void FreezeStandingScore(int index, CZL_BaseVehicle* vehicle);

  // ---- queries ----
  void GetPositions(int* out) const;
  int GetVehicleAhead(int vehicle, bool wrap, bool activeOnly) const;
  int GetVehicleBehind(int vehicle, bool wrap, bool activeOnly) const;
  int GetStandingsCount() const { return m_iStandingsCount; }
  const Standing& GetStanding(int i) const { return m_Standings[i]; }
  int GetHumanIndex() const { return m_iHumanIndex; }
  int GetCheckpointCount() const { return m_iCheckPointNum; }
  const CZL_SplineInfo* GetCheckpointSample(int c) const {
    return c >= 0 && c < m_iCheckPointNum ? m_pCheckpointSamples[c] : nullptr;
  }
  const float* GetCheckpointDistances() const { return m_pfNextCheckPointDistance; }
  CZL_PlayComponent* GetComponent(int vehicle) const;
  const CAbsRaceSettings* GetRaceSettings() const { return m_pSettings; }

  static KIV::Metadata::Class* GetMetadata();

  KIV::uint8 m_iCheckPointNum = 0;
  float* m_pfNextCheckPointDistance = nullptr;  // owned
  char m_szSplineName[kSplineNameSize] = {};
  KIV::int32 m_iNOfSplines = 0;
  KIV::int32 m_iHumanIndex = -1;
  bool m_bEnableStats = true;
  bool m_bPlayHighlights = false;
  bool m_bAlreadyOptimizedSpline = false;
  KIV::int32 m_iNOfFinishLines = 1;
  static constexpr float kNoHoleShotDistance = 0.0f;
  float m_fHoleShotDistance = kNoHoleShotDistance;  // from the end of the main spline

 private:
  // The play component of each vehicle index below count (the standings' count for a pass over the
  // standings), looked up once (null where a vehicle has none).
  void StandingComponents(CZL_PlayComponent** components, int count) const;
  void SortStandings(float* pairs, CZL_PlayComponent* const* components);
  // UpdateStandings over the standings' components already looked up.
  void UpdateStandingsOf(float dt, CZL_PlayComponent* const* components);
  // Each vehicle's ahead and behind from pairs[vehicle] (its lap distance), ordered as the standings
  // are: equal ones keep their vehicle order, and a list holding a distance that is not a number
  // goes through the stable sort.
  void SortNeighbours(const float* pairs, int count, CZL_PlayComponent* const* components);
  int StepPlace(int vehicle, int direction, bool wrap, bool activeOnly) const;
  bool AllStandings() const { return m_iStandingsCount == m_iVehicleCount && m_iVehicleCount > 0; }
  void ClearSplines();

  const CZL_SplineInfo* m_pCheckpointSamples[kMaxCheckpoints] = {};
  CZL_SampledSpline m_Splines[kMaxSplines];
  CZL_SplineLinkTable m_Links;
  KIV::uint32 m_uSplineStamp = 0;
  Standing m_Standings[kMaxStandings];
  int m_iStandingsCount = 0;
  KIV::CGrowableArray<const CZL_SplineInfo*> m_FinishLines;
  std::map<KIV::uint64, MarkerList> m_JumpLists;
  static KIV::uint32 NewJumpListsStamp();
  KIV::uint32 m_uJumpListsStamp = NewJumpListsStamp();
  AutodriveZoneList m_AutodriveZones;
  AutodriveZoneList m_ChangeZones;
  KIV::CGrowableArray<ValueRange> m_IgnorePaceNotesZones;
  bool m_bRestart = false;
  bool m_bGridRestart = false;
  HighlightsManager m_Highlights;
  CZL_ChallengeSettings* m_pChallengeSettings = nullptr;
  const CAbsRaceSettings* m_pSettings = nullptr;
  bool m_bCheckpointSwitch = false;
};

// The main track spline's length (the current race's play manager, spline 0) less a distance to its
// end: how far that point lies from the finish. Past the length it is negative; without a race or a
// main spline the length is 0.
float GetDistanceToFinish(float distance);
