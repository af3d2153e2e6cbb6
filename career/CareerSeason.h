#pragma once
// The current career season: which season record it plays, where it stands in its events, one
// championship per career category (taken from its own pool of event containers), the transfer
// windows and the weather of its events.
#include "career/CareerPlayerData.h"
#include "gamedata/events/ChampionshipContainer.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/events/EventPool.h"
#include "gamedata/options/WeatherConditions.h"
#include "gamedata/results/EventResult.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/Functor.h"

namespace GameData {

class Options;
class ParticipantsList;
class PlayerChoice;
class RaceOptions;
class RaceEvent;

class CareerSeason {
 public:
  static constexpr int kChampionshipCount = 2;
  static constexpr int kChampionshipParticipants = 32;

  enum EState { eNone = -1, eInProgress = 0, eEnded = 1 };

  class CareerChampionshipData {
   public:
    CareerChampionshipData();
    CareerChampionshipData(const CareerChampionshipData&) = delete;
    CareerChampionshipData& operator=(const CareerChampionshipData&) = delete;

    static KIV::Metadata::Class* GetMetadata();

    CObjectId m_oCategoryId;  // the null id: an unused entry
    ChampionshipContainer* m_pChampionshipContainer = nullptr;  // taken from the season's pool
    ChampionshipContainer::Config m_oChampionshipContainerConfig;
    EventResult m_oCareerChampResults;
    EventResult m_oPrevSeasonCareerChampResults;
    EventContainer::EventParticipants m_oEventParticipants{kChampionshipParticipants};
  };

  struct TransferWindowsEventIndex {
    static KIV::Metadata::Class* GetMetadata();
    CObjectId m_oCareerTransferWindowId;
    KIV::uint32 m_uiCareerEventIndex = 22;
  };

  // The championships of the first two categories the career game mode lists.
  CareerSeason();
  CareerSeason(const CareerSeason&) = delete;
  CareerSeason& operator=(const CareerSeason&) = delete;
  ~CareerSeason();

  // What the season's containers play with; the getters answer the player's category and the current
  // weekend's actual special opponent.
  void Link(Options* options, ParticipantsList* participants, PlayerChoice* playerChoice, RaceOptions* raceOptions,
            RaceEvent** sessionSlot, KIV::GRetFunctor<CObjectId>* playerCategory,
            KIV::GRetFunctor<CObjectId>* specialOpponent);

  // The null id for a negative index or one past the season record's events.
  CObjectId GetEventWeekendId(KIV::int32 eventIndex) const;
  CObjectId GetCurrentEventWeekendId() const { return GetEventWeekendId(m_iCurrentCareerEventIndex); }
  CareerChampionshipData* FindChampionshipData(const CObjectId& categoryId);
  const CareerChampionshipData* FindChampionshipData(const CObjectId& categoryId) const;
  void AddChampionship(const CObjectId& categoryId);
  bool IsEventInChampionship(const CObjectId& categoryId, KIV::int32 eventIndex) const;
  bool IsCurrentEventInChampionship(const CareerChampionshipData* entry) const;
  // -1 when the event's weekend is not in the entry's championship.
  int IndexOfEventInChampionship(const CareerChampionshipData* entry, KIV::int32 eventIndex) const;
  bool IsTransferWindowEvent(KIV::int32 eventIndex) const;
  // The next event, or the season's end after its last event; the state unchanged for an unknown
  // season record.
  EState AdvanceEvent();
  // The player's event of the current weekend, run on to the first session he plays: 0 a session waits
  // for him, 2 his event has finished, -1 nothing was started.
  KIV::int32 StartPlayerEvent();
  // Every other category plays the whole current event without the player.
  void PlayOtherCategoriesEvent();
  void BuildChampionshipConfig(CareerChampionshipData& entry);
  // A new season on the season record: no event yet, each championship's standings become the
  // previous season's, its container starts over on the record's weekends of its category, and the
  // record's transfer windows are listed. In progress afterwards.
  void StartSeason(const CObjectId& seasonId);
  // Every championship container gets the race options, the options and its configuration again.
  void PrepareContainers();

  ChampionshipContainer* GetChampionshipContainer(const CObjectId& categoryId);
  EventContainer::EventParticipants* GetChampionshipParticipants(const CObjectId& categoryId);
  bool AddChampionshipParticipant(const CObjectId& categoryId, const ParticipantId& participant);
  bool RemoveChampionshipParticipant(const CObjectId& categoryId, const ParticipantId& participant);
  void SetChampionshipResults(const CObjectId& categoryId, EventResult* results);
  // Copies into out: the result of the weekend of event n (-1: the weekend now running), the standings
  // after event n (-1: the current standings), the previous season's final standings. An event the
  // championship does not race counts as the nearest earlier one it races; false (out untouched) when
  // there is none, or no such championship.
  bool CopyWeekendResult(const CObjectId& categoryId, KIV::int32 eventIndex, EventResult& out) const;
  bool CopyStandings(const CObjectId& categoryId, KIV::int32 eventIndex, EventResult& out) const;
  bool CopyPrevSeasonStandings(const CObjectId& categoryId, EventResult& out) const;
  // The result of the category's race session of the class, of the weekend running or ended last;
  // false (out untouched) when the championship holds no such weekend.
  bool CopySessionResult(const CObjectId& categoryId, const ClassID& sessionClass, EventResult& out) const;

  static KIV::Metadata::Class* GetMetadata();

  CareerChampionshipData m_aoCareerChampionshipDataList[kChampionshipCount];
  CObjectId m_oCareerSeasonId;
  KIV::int32 m_iCurrentCareerEventIndex = -1;
  EState m_eState = eNone;
  KIV::CGrowableArray<TransferWindowsEventIndex> m_aoTransferWindowsEventIndexList;
  KIV::int32 m_iRandomSeed = 0;
  EventPool m_oEventPool;
  Options* m_pOptions = nullptr;
  PlayerChoice* m_pPlayerChoices = nullptr;
  RaceOptions* m_pRaceOptions = nullptr;
  WeatherConditions m_oWeatherConditions;

 private:
  CObjectId PlayerCategory() const { return m_pPlayerCategory != nullptr ? m_pPlayerCategory->Call() : CObjectId(); }
  void SetUpEntryRoster(const CareerChampionshipData& entry);
  // The championship's index of event n, or of the nearest earlier event it races; -1 when none.
  int ChampionshipIndexAtOrBefore(const CareerChampionshipData* entry, KIV::int32 eventIndex) const;
  void OnPlayerCategoryChanged(CareerPlayerData::CategoryChangedEventParams& params);
  void LinkContainer(CareerChampionshipData& entry);

  ParticipantsList* m_pParticipants = nullptr;
  RaceEvent** m_pSessionSlot = nullptr;
  KIV::GRetFunctor<CObjectId>* m_pPlayerCategory = nullptr;
  KIV::GRetFunctor<CObjectId>* m_pSpecialOpponent = nullptr;
  RegistryMethodHandler<CareerSeason, CareerPlayerData::CategoryChangedEventParams> m_CategoryChangedHandler;
};

const KIV::Metadata::Enum* GetEnumMetadata(CareerSeason::EState);

}  // namespace GameData
