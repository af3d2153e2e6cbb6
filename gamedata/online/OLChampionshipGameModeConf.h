#pragma once
// GameData::OLChampionshipGameModeConf: the game data of an online championship (several grand prix
// weekends, each an optional qualifying and one race). The championship controller makes it when
// the mode starts and its session module reaches it through IGameModeConfAccess: the host orders
// the grid and sends results, the clients apply the order and read the results into their tree.
#include "gamedata/events/ChampionshipContainer.h"
#include "gamedata/events/EventPool.h"
#include "gamedata/events/RaceSessionSetup.h"
#include "gamedata/online/OLRaceGameModeConf.h"
#include "gamedata/online/OLSessionInfo.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/results/ItemResults.h"
#include "gamedata/results/EventResult.h"
#include "online/session/GameModeConfAccess.h"

namespace GameData {

class OLChampionshipGameModeConf : public OLRaceGameModeConf, public ONLINE::IGameModeConfAccess {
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
  // Every other grid: the championship's last first.
  class OL_InverseChampOrderSorter {
   public:
    OL_InverseChampOrderSorter(const ParticipantsList* list, const EventResult* championship)
        : m_pList(list), m_pChampionship(championship) {}
    bool operator()(const ParticipantId& a, const ParticipantId& b) const {
      return InverseChampionshipGrid(m_pList, m_pChampionship, a, b);
    }

   private:
    const ParticipantsList* m_pList;
    const EventResult* m_pChampionship;
  };
  // Which AI riders race: the fewest championship points, then the quickest qualifiers, then by key.
  class OL_RaceAIPrioritySorter : public OL_ParticipantSorterFunc {
   public:
    void Bind(OLChampionshipGameModeConf* owner, const EventResult* qualifying) {
      m_pOwner = owner;
      m_pQualifying = qualifying;
    }
    bool operator()(const Participant* a, const Participant* b) const override;

   private:
    OLChampionshipGameModeConf* m_pOwner = nullptr;
    const EventResult* m_pQualifying = nullptr;
  };
  // Which AI riders qualify: the most championship points, then by key.
  class OL_QualifyAIPrioritySorter : public OL_ParticipantSorterFunc {
   public:
    void Bind(OLChampionshipGameModeConf* owner) { m_pOwner = owner; }
    bool operator()(const Participant* a, const Participant* b) const override;

   private:
    OLChampionshipGameModeConf* m_pOwner = nullptr;
  };

  OLChampionshipGameModeConf();
  ~OLChampionshipGameModeConf() override;

  // Each time the root comes back to its main state the settings list the weekend of the player
  // choice under the championship's current event, so that they name the weekend each grand prix ran.
  class WeekendListing : public EventContainer::Listeners::Listener {
   public:
    explicit WeekendListing(OLChampionshipGameModeConf& owner) : m_Owner(owner) {}
    void OnNotify(const EventContainer::CallBackInfo& info) override;

   private:
    OLChampionshipGameModeConf& m_Owner;
  };

  const ClassID& GetClassId() const override { return s_ClassID; }
  void Activate() override;
  void SpareHook() override {}
  void OnEventFinished(bool aborted) override;
  void MarkEventForRewind(KIV::int32, bool) override { m_bRewindPending = true; }
  // During an event, or while the championship runs, the player stays in the standings as left.
  void RemovePlayer(const ONLINE::PlayerDataRef& player) override;
  OLPlayerChoice* GetPlayerChoice() override { return &m_oPlayerChoice; }
  RaceEvent** GetCurrentRaceEventCell() override { return &m_pCurrentRaceEvent; }
  void EndEvent() override;
  void ReleaseEvent() override { m_bInEvent = false; }
  RaceOptions* GetRaceOptions() override { return m_pRaceOptions; }
  EventContainer* GetEventContainer() override { return m_pChampionshipContainer; }
  OLSessionInfo* GetSessionInfo() override { return &m_oSessionInfo; }
  virtual void BindEventContainer();
  void PrepareNextEvent() override;

  // The match's settings: the session info, player choice and race options, then the AI riders;
  // the weekend's weather when one runs or the match asks for it.
  void Setup(const CObjectId& categoryId, const CObjectId& trackId, const CObjectId& sessionId, KIV::uint32 raceCount,
             KIV::int32 laps, KIV::int32 currentRace, const CObjectId& aiDifficultyId, const CObjectId& simulationLevelId,
             bool qualifying, bool collisions, const CObjectId& trackSelectionPolicyId, bool weather);
  // The category's "Official_Championship" roster.
  void FillWithAIRiders() override;
  // The ids of the running event's riders still in the session, ordered for the start (host).
  void SortStartingGrid(KIV::CGrowableArray<ParticipantId>& ids) override;

  // Kept within the 1 to 22 grands prix a championship holds.
  void SetRaceCount(KIV::uint32 count);
  // The AI priorities handed to the race and qualifying containers.
  const OL_ParticipantSorterFunc& GetRaceAIPriority() const { return m_oRaceAIPrioritySorter; }
  const OL_ParticipantSorterFunc& GetQualifyAIPriority() const { return m_oQualifyAIPrioritySorter; }
  void UpdateSessionRaceCounters();
  // "CurrentEvent" of the championship container in the tree; -1 without one.
  KIV::int32 GetCurrentChampionshipEventIndex() const;
  KIV::uint32 GetRootWeekendCount() const;
  // Clients: the host's order, kept until the race event exists.
  void ApplyStartingGrid(const KIV::CGrowableArray<ParticipantFlagEntry>& keys);

  // The running qualifying's result, or the last race's: a clear first bit when the championship is
  // not running.
  void WriteResults(NET::BitStream& stream) const;
  // False when the stream runs out; what could not be read leaves the tree's results as they were.
  bool ReadResults(const NET::BitStream& stream);

  // --- the session module's side
  void AddPlayer(const ONLINE::PlayerDataRef& player) override { OLRaceGameModeConf::AddPlayer(player); }
  void UpdatePlayer(const ONLINE::PlayerDataRef& player) override { OLRaceGameModeConf::UpdatePlayer(player); }
  void SetLocalParticipantId(const ParticipantId& id) override { OLRaceGameModeConf::SetLocalParticipantId(id); }
  void OnInitEnd() override {}
  KIV::uint8 GetAllAgainInLobbyByte() const override { return 0; }
  void WriteState(NET::BitStream& stream) const override;
  bool ReadState(const NET::BitStream& stream) override;
  void BuildGrid() override;
  const KIV::CGrowableArray<ParticipantId>* GetParticipantList() const override { return &m_aGridOrder; }
  void SetParticipantOrder(const KIV::CGrowableArray<ParticipantId>& order) override;
  void SetStartTime(KIV::uint32) override {}
  // "Online_Qualifying" or "Online_Race" while one runs; 0 between them.
  KIV::uint64 GetCurrentStepId() const override;
  bool IsUniqueQualifyingRunning() override { return OLRaceGameModeConf::IsUniqueQualifyingRunning(); }
  bool IsUniqueQualifyingCompleted() override { return OLRaceGameModeConf::IsUniqueQualifyingCompleted(); }
  bool IsQuickRaceRunning() override { return OLRaceGameModeConf::IsQuickRaceRunning(); }
  bool IsSeasonRaceRunning() override { return false; }
  void WriteQualifyingResults(NET::BitStream& stream) const override { m_oQualifyingResult.Serialize(stream); }
  bool ReadQualifyingResults(const NET::BitStream& stream) override;
  void WriteChampionshipResults(NET::BitStream& stream) const override { WriteResults(stream); }
  bool ReadChampionshipResults(const NET::BitStream& stream) override { return ReadResults(stream); }

  static const ClassID s_ClassID;  // "OLChampionshipGameModeConf"

  EventContainer* m_pChampionshipContainer = nullptr;  // from m_oEventPool
  ChampionshipContainer::Config m_oChampionshipContainerConfig;
  EventResult m_oChampionshipResult;
  EventPool m_oEventPool;
  EventResult m_oQualifyingResult;
  EventResult m_oRaceResult;
  QuickRaceItemResults m_oLocalRaceItem;          // the local player's record of the last race
  UniqueQualifyingItemResults m_oLocalQualifyingItem;  // and of the last qualifying
  OLPlayerChoice m_oPlayerChoice;
  OLSessionInfo m_oSessionInfo;
  KIV::CGrowableArray<ParticipantFlagEntry> m_aPendingGridKeys;
  KIV::CGrowableArray<ParticipantId> m_aGridOrder;
  bool m_bRewindPending = false;
  bool m_bInEvent = false;
  bool m_bGridPending = false;
  KIV::uint32 m_uRaceCount = 0;
  OL_RaceAIPrioritySorter m_oRaceAIPrioritySorter;
  OL_QualifyAIPrioritySorter m_oQualifyAIPrioritySorter;
  WeekendListing m_oContainerCallback{*this};

 private:
  bool IsChampionshipRunning() const;
  void ApplyGridOrder();
};

}  // namespace GameData
