#pragma once
// GameData::OLSprintSeasonGameModeConf: ranked online races inside a ladder of divisions. After each
// race the local player's standing (division, races run, points) moves in his online statistics,
// with promotion at the division's promotion points and relegation below its demotion points at the
// end of a season.
#include "gamedata/online/OLQuickRaceGameModeConf.h"

namespace DB {
struct SprintSeasonDivision;
}

namespace ZEPHStats {
struct OnlineStats;
}

namespace GameData {

struct SprintSeasonState {
  struct Standing {
    KIV::uint8 Division = 0;
    KIV::uint8 Races = 0;
    KIV::int32 Points = 0;
    bool operator==(const Standing&) const = default;
  };
  enum Outcome : KIV::int32 { kPromoted = 0, kSeasonOver = 1, kRelegated = 2, kGoesOn = 3 };

  Standing Before;
  Standing After;
  KIV::int32 Outcome = kGoesOn;
  KIV::int32 PointsGained = 0;
  KIV::int32 Position = 0;
  bool Counted = false;
  bool Highlight = false;
};

class OLSprintSeasonGameModeConf : public OLRaceGameModeConf {
 public:
  static constexpr int kResultItems = 12;

  // Every sprint-season grid: players first.
  class OL_RaceParticipantSorter {
   public:
    explicit OL_RaceParticipantSorter(const ParticipantsList* list) : m_pList(list) {}
    bool operator()(const ParticipantId& a, const ParticipantId& b) const { return PlayersFirstGrid(m_pList, a, b); }

   private:
    const ParticipantsList* m_pList;
  };
  // AI riders by key. Kept bound but handed to no container: the season's race takes its AI riders
  // in the participants list's order, which is the season roster's.
  class OL_RaceAIPrioritySorter : public OL_ParticipantSorterFunc {
   public:
    void Bind(OLSprintSeasonGameModeConf* owner) { m_pOwner = owner; }
    bool operator()(const Participant* a, const Participant* b) const override;

   private:
    OLSprintSeasonGameModeConf* m_pOwner = nullptr;
  };

  OLSprintSeasonGameModeConf();
  ~OLSprintSeasonGameModeConf() override;

  const ClassID& GetClassId() const override { return s_ClassID; }
  // The session info follows the session, the root is bound, the standing is read.
  void Activate() override;
  // A finished race leaves the local rider's result, pending, and the standing before it; the
  // season's module moves the standing when it records the result.
  void OnEventFinished(bool aborted) override;
  void MarkEventForRewind(KIV::int32 value, bool ignored) override;
  void RemovePlayer(const ONLINE::PlayerDataRef& player) override;
  OLPlayerChoice* GetPlayerChoice() override { return &m_oPlayerChoice; }
  RaceEvent** GetCurrentRaceEventCell() override { return &m_pCurrentRaceEvent; }
  void EndEvent() override;
  RaceOptions* GetRaceOptions() override { return m_pRaceOptions; }
  EventContainer* GetEventContainer() override { return m_pWeekendContainer; }
  OLSessionInfo* GetSessionInfo() override { return &m_oSessionInfo; }

  void BindEventContainer();
  void PrepareNextEvent() override;
  // The division's session: its category and AI difficulty, the track, three laps with collisions, no
  // qualifying, a random track policy and no imposed simulation level; then the AI riders and the
  // player's standing. A division the database lacks gives the null category (no AI riders).
  void Setup(KIV::int32 divisionIndex, const CObjectId& trackId);
  // The category's "Online_Season" roster.
  void FillWithAIRiders() override;
  // Players first.
  void SortStartingGrid(KIV::CGrowableArray<ParticipantId>& ids) override;
  // The root is reset, every participant's remote rider released, the list emptied.
  void ClearParticipants();
  // The standing of the player's statistics; nothing without them.
  void LoadSeasonState();
  // The last race (m_oLocalRaceItem) moves the standing; nothing without statistics or division.
  void UpdateSeasonEvolution();
  // The same over given statistics and divisions, for the callers that hold them.
  void UpdateSeasonEvolution(ZEPHStats::OnlineStats& stats, const DB::SprintSeasonDivision& division,
                             int divisionCount);

  bool IsSprintSeasonRaceRunning();

  ONLINE::IGameModeConfAccess& GetAccess() { return m_Access; }
  SprintSeasonState& GetSeasonState() { return m_oSeasonState; }
  QuickRaceItemResults& GetLocalRaceItem() { return m_oLocalRaceItem; }
  // The local race item is a result not yet counted into the standing.
  bool IsRaceResultPending() const { return m_bRaceResultPending; }
  void SetRaceResultPending(bool pending) { m_bRaceResultPending = pending; }

  static const ClassID s_ClassID;  // "OLSprintSeasonGameModeConf"

 private:
  class Access : public OLRaceModeAccess {
   public:
    explicit Access(OLSprintSeasonGameModeConf& owner) : OLRaceModeAccess(owner), m_Season(owner) {}
    // Always players first; the race test is the season's own.
    bool IsSeasonRaceRunning() override { return m_Season.IsSprintSeasonRaceRunning(); }

   private:
    OLSprintSeasonGameModeConf& m_Season;
  };

  QuickRaceItemResults m_oLocalRaceItem;
  EventContainer* m_pWeekendContainer = nullptr;  // from the pool
  EventResult m_oWeekendResult;
  EventPool m_oEventPool;
  OLPlayerChoice m_oPlayerChoice;
  OLSessionInfo m_oSessionInfo;
  bool m_bRewindPending = false;
  bool m_bInEvent = false;
  bool m_bRaceResultPending = false;
  OL_RaceAIPrioritySorter m_oRaceAIPrioritySorter;
  SprintSeasonState m_oSeasonState;
  Access m_Access;
};

}  // namespace GameData
