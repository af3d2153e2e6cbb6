#pragma once
// GameData::ChampionshipContainer: a championship, up to 22 weekends played in the order of its
// configuration. Between weekends it points the player choice at the coming weekend, hands each
// weekend the championship's riders, adds each weekend's points into the championship table and
// sorts it again; when the calendar played is the official calendar of the player's category it
// raises "GameLogic/OfficialChampionshipFinished" at the end. While it has results they are
// published for the screens under "GameLogic.Containers.Championship.Results".
#include "gamedata/events/EventConfig.h"
#include "gamedata/events/EventContainer.h"

namespace GameData {

extern const char* const kChampionshipResultsEntry;    // "GameLogic.Containers.Championship.Results"
extern const char* const kOfficialChampionshipEvent;   // "GameLogic/OfficialChampionshipFinished"

class ChampionshipContainer : public EventContainer {
 public:
  static constexpr int kMaxWeekends = 22;

  // The weekends to play: always 22 slots, the first WeekendCount in playing order, the others the
  // null id.
  class Config : public EventConfig {
   public:
    Config();
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;
    ~Config() override;
    // "ChampionshipContainerConfig", an EventConfig: the save tells it from a plain one.
    static const ClassID s_ClassID;
    const ClassID& GetClassID() const override { return s_ClassID; }

    void Init();
    void Clear() { Init(); }
    // False (nothing stored) when all 22 slots are in use.
    bool AddId(const CObjectId& id);
    // -1 / false for the null id, although every unused slot holds it.
    int IndexOfId(const CObjectId& id) const;
    bool ContainsId(const CObjectId& id) const { return IndexOfId(id) >= 0; }
    const CObjectId& GetWeekendAt(int index) const { return m_vWeekends[index]; }
    KIV::uint32 GetWeekendCount() const { return m_uiWeekendCount; }

    static KIV::Metadata::Class* GetMetadata();

    KIV::CGrowableArray<CObjectId> m_vWeekends;
    KIV::uint32 m_uiWeekendCount = 0;
  };

  ChampionshipContainer();
  ~ChampionshipContainer() override;

  const ClassID& GetClassID() const override;
  void OnResultsChanged(EventResult* results) override;
  StandingsFunctor* GetResultFunction() override;
  bool IsInstantiable() const override { return true; }
  bool Reset() override;
  // After the last weekend: that weekend's own answer (true when none is found); else false.
  bool IsCompleted() const override;
  void OnEventStarted() override;
  void OnSubEventStarted() override;
  void OnSubEventEnded() override;
  void OnEventEnded() override;

  // Kept, and made the championship's event configuration.
  void SetChampionshipConfig(Config* config) {
    m_pChampionshipConfig = config;
    m_pEventConfig = config;
  }
  KIV::uint32 GetWeekendCount() const { return m_pChampionshipConfig != nullptr ? m_pChampionshipConfig->m_uiWeekendCount : 0; }

  static KIV::Metadata::Class* GetMetadata();

  Config* m_pChampionshipConfig = nullptr;  // "m_pChampionshipConfig", borrowed
  EventConfig m_oSubEventConfig;            // "m_oSubEventConfig"

 private:
  // The weekends played are the category's official calendar, slot by slot.
  bool PlayedOfficialCalendar() const;
};

}  // namespace GameData
