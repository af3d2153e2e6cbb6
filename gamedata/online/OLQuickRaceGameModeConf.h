#pragma once
// GameData::OLQuickRaceGameModeConf: the game data of an online quick race, one weekend (an optional
// qualifying, then one race) under a "WeekendContainer" root. It is also what the quick race's
// session module drives: the participants kept in step with the session's players, the grid the
// host orders and the clients take, the state a joining player reads.
#include "gamedata/online/OLRaceGameModeConf.h"
#include "gamedata/online/OLSessionInfo.h"
#include "gamedata/events/EventPool.h"
#include "gamedata/events/RaceSessionSetup.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "online/session/GameModeConfAccess.h"

namespace GameData {

// The container of the kind in an online mode's tree: the root, an ended sub-event, or down the
// chain in progress; null when none.
EventContainer* FindOnlineContainer(EventContainer* root, const ClassID& kind);

// What the online race configurations share with their session module: the host's grid, the
// clients' copy of it and the start time.
class OLRaceModeAccess : public ONLINE::IGameModeConfAccess {
 public:
  explicit OLRaceModeAccess(OLRaceGameModeConf& owner) : m_Owner(owner) {}

  void AddPlayer(const ONLINE::PlayerDataRef& player) override { m_Owner.AddPlayer(player); }
  // A player the configuration does not hold yet (his record was made before his data came) joins.
  void UpdatePlayer(const ONLINE::PlayerDataRef& player) override;
  void RemovePlayer(const ONLINE::PlayerDataRef& player) override { m_Owner.RemovePlayer(player); }
  void SetLocalParticipantId(const ParticipantId& id) override { m_Owner.SetLocalParticipantId(id); }
  void OnInitEnd() override {}
  KIV::uint8 GetAllAgainInLobbyByte() const override { return 0; }
  void WriteState(NET::BitStream& stream) const override;
  bool ReadState(const NET::BitStream& stream) override;
  // The running event's riders (the participants list's without one) who are still in the session, in
  // the configuration's start order; the event takes the order.
  void BuildGrid() override;
  const KIV::CGrowableArray<ParticipantId>* GetParticipantList() const override { return &m_aGridKeys; }
  // The host's order goes to the running event, or waits for the next event prepared.
  void SetParticipantOrder(const KIV::CGrowableArray<ParticipantId>& order) override;
  void SetStartTime(KIV::uint32 microseconds) override { m_StartTime = microseconds; }
  KIV::uint64 GetCurrentStepId() const override;
  bool IsUniqueQualifyingRunning() override { return m_Owner.IsUniqueQualifyingRunning(); }
  bool IsUniqueQualifyingCompleted() override { return m_Owner.IsUniqueQualifyingCompleted(); }
  bool IsQuickRaceRunning() override { return m_Owner.IsQuickRaceRunning(); }
  bool IsSeasonRaceRunning() override { return false; }
  void WriteQualifyingResults(NET::BitStream& stream) const override;
  bool ReadQualifyingResults(const NET::BitStream& stream) override;
  // Only the championship has championship results: a bit 0, and nothing is read.
  void WriteChampionshipResults(NET::BitStream& stream) const override;
  bool ReadChampionshipResults(const NET::BitStream& stream) override { (void)stream; return true; }

  KIV::uint32 GetStartTime() const { return m_StartTime; }
  bool IsGridPending() const { return m_bGridPending; }
  const KIV::CGrowableArray<ParticipantId>& GetPendingGridKeys() const { return m_aPendingGridKeys; }
  // Takes the host's order once (false when none waits).
  bool TakePendingGrid(KIV::CGrowableArray<ParticipantId>& order);
  // The order that waits goes to the event now prepared.
  void ApplyPendingGrid();

 private:
  OLRaceGameModeConf& m_Owner;
  KIV::CGrowableArray<ParticipantId> m_aGridKeys;
  KIV::CGrowableArray<ParticipantId> m_aPendingGridKeys;
  KIV::uint32 m_StartTime = 0;
  bool m_bGridPending = false;
};

class OLQuickRaceGameModeConf : public OLRaceGameModeConf {
 public:
  static constexpr int kResultItems = 12;

  // The race grid after a qualifying: by qualifying time.
  class OL_RaceParticipantSorter {
   public:
    OL_RaceParticipantSorter(const ParticipantsList* list, const EventResult* qualifying)
        : m_pList(list), m_pQualifying(qualifying) {}
    bool operator()(const ParticipantId& a, const ParticipantId& b) const {
      return QualifyingTimeGrid(m_pList, m_pQualifying, a, b);
    }

   private:
    const ParticipantsList* m_pList;
    const EventResult* m_pQualifying;
  };
  // The qualifying's grid, and the race's without a qualifying: players first.
  class OL_QualifyParticipantSorter {
   public:
    explicit OL_QualifyParticipantSorter(const ParticipantsList* list) : m_pList(list) {}
    bool operator()(const ParticipantId& a, const ParticipantId& b) const { return PlayersFirstGrid(m_pList, a, b); }

   private:
    const ParticipantsList* m_pList;
  };
  // Which AI riders race: the quickest qualifiers, then the roster's order.
  class OL_RaceAIPrioritySorter : public OL_ParticipantSorterFunc {
   public:
    void Bind(OLQuickRaceGameModeConf* owner, const EventResult* qualifying) {
      m_pOwner = owner;
      m_pQualifying = qualifying;
    }
    bool operator()(const Participant* a, const Participant* b) const override;

   private:
    OLQuickRaceGameModeConf* m_pOwner = nullptr;
    const EventResult* m_pQualifying = nullptr;
  };
  // Which AI riders qualify: the roster's order.
  class OL_QualifyAIPrioritySorter : public OL_ParticipantSorterFunc {
   public:
    void Bind(OLQuickRaceGameModeConf* owner) { m_pOwner = owner; }
    bool operator()(const Participant* a, const Participant* b) const override;

   private:
    OLQuickRaceGameModeConf* m_pOwner = nullptr;
  };

  // The pool's three containers, the weekend and qualifying results prepared, the session info
  // pointed at this configuration's records under "Online_QuickRace".
  OLQuickRaceGameModeConf();
  ~OLQuickRaceGameModeConf() override;

  const ClassID& GetClassId() const override { return s_ClassID; }
  // The session info follows the session, then the root is bound.
  void Activate() override;
  // The weekend ran its step: the qualifying's result is kept, and after a race the local player's
  // line of it.
  void OnEventFinished(bool aborted) override;
  bool GetLocalBestTime(float& seconds) const override;
  void MarkEventForRewind(KIV::int32 value, bool ignored) override;
  // While the weekend runs the participant stays (marked as left) for the results.
  void RemovePlayer(const ONLINE::PlayerDataRef& player) override;
  OLPlayerChoice* GetPlayerChoice() override { return &m_oPlayerChoice; }
  RaceEvent** GetCurrentRaceEventCell() override { return &m_pCurrentRaceEvent; }
  void EndEvent() override;
  RaceOptions* GetRaceOptions() override { return m_pRaceOptions; }
  EventContainer* GetEventContainer() override { return m_pWeekendContainer; }
  OLSessionInfo* GetSessionInfo() override { return &m_oSessionInfo; }
  virtual void BindEventContainer();
  // Attaches a weekend when none runs and advances it to its next event; a grid the host sent
  // meanwhile is applied.
  void PrepareNextEvent() override;

  // The match's settings: the session info, player choice and race options, then the AI riders.
  void Setup(const CObjectId& categoryId, const CObjectId& trackId, const CObjectId& sessionId, KIV::int32 laps,
             const CObjectId& aiDifficultyId, const CObjectId& simulationLevelId, bool qualifying, bool collisions,
             const CObjectId& trackSelectionPolicyId);
  // The category's "Official_Championship" roster.
  void FillWithAIRiders() override;
  // By qualifying time while the race follows a qualifying, else players first.
  void SortStartingGrid(KIV::CGrowableArray<ParticipantId>& ids) override;

  ONLINE::IGameModeConfAccess& GetAccess() { return m_Access; }
  const EventResult& GetQualifyingResult() const { return m_oQualifyingResult; }
  EventResult& GetQualifyingResult() { return m_oQualifyingResult; }
  // The AI priorities handed to the race and qualifying containers.
  const OL_ParticipantSorterFunc& GetRaceAIPriority() const { return m_oRaceAIPrioritySorter; }
  const OL_ParticipantSorterFunc& GetQualifyAIPriority() const { return m_oQualifyAIPrioritySorter; }
  const EventResult& GetWeekendResult() const { return m_oWeekendResult; }
  // The local player's records of the last race and qualifying.
  const QuickRaceItemResults& GetLocalRaceItem() const { return m_oLocalRaceItem; }
  const UniqueQualifyingItemResults& GetLocalQualifyingItem() const { return m_oLocalQualifyingItem; }

  static const ClassID s_ClassID;  // "OLQuickRaceGameModeConf"

 private:
  EventContainer* m_pWeekendContainer = nullptr;  // from the pool
  EventResult m_oWeekendResult;
  EventPool m_oEventPool;
  EventResult m_oQualifyingResult;
  UniqueQualifyingItemResults m_oLocalQualifyingItem;
  QuickRaceItemResults m_oLocalRaceItem;
  OLPlayerChoice m_oPlayerChoice;
  OLSessionInfo m_oSessionInfo;
  OL_RaceAIPrioritySorter m_oRaceAIPrioritySorter;
  OL_QualifyAIPrioritySorter m_oQualifyAIPrioritySorter;
  bool m_bRewindPending = false;
  bool m_bInEvent = false;
  OLRaceModeAccess m_Access;
};

}  // namespace GameData
