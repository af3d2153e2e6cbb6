#pragma once
// The state of an offline game mode while it runs: who takes part, what the player chose, the race
// options and weather, the pool of event containers that plays the weekend or championship, and its
// results. The quick race and the real events play one weekend, the championship a calendar of
// weekends, the time attack one session. The save system writes the first three with their
// reflected members and runs their "OnPreSave" / "OnPostLoad" actions around it.
#include "gamedata/events/ChampionshipContainer.h"
#include "gamedata/events/EventPool.h"
#include "gamedata/events/TimedSessionContainers.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/options/WeatherConditions.h"
#include "gamedata/profile/DynamicRoster.h"
#include "gamedata/results/EventResult.h"
#include "kiv/core/Functor.h"

namespace GameData {

// The clock, in microseconds, the game modes take their events' random seeds from; null (the default)
// takes the performance counter. Reproducible runs install the engine's fixed clock.
using ModeSeedClock = long long (*)();
void SetModeSeedClock(ModeSeedClock clock);
// That clock now, kept as 32 bits: the seed of a new event container or weather record.
KIV::uint32 ModeSeedMicroseconds();

class InRaceResults;
class Options;

// What the weekend of a mode is doing: kEventFinished once no session is left (or there is no weekend).
inline constexpr int kEventRunning = 0;
inline constexpr int kEventFinished = 2;
// The answers of the advance to the next session: a session to play, one that is simulated
// (advance again), none left.
inline constexpr int kAdvanceReady = 0;
inline constexpr int kAdvanceSkipped = 1;
inline constexpr int kAdvanceNoneLeft = 2;

// The name the running quick-race or real-events configuration is published under.
extern const char* const kQuickRaceConfigEntry;  // "GameData.QuickRaceConfig"

// The grid of the player choice in the championship's reserve buffer: a 32-bit count, then 12 bytes
// a slot (participant id low and high word, position), little-endian; never past the buffer.
void WriteGridToBuffer(const StartingGrid& grid, KIV::uint8* buffer, KIV::uint32 size);
// A grid of count empty slots, filled from the buffer only when the count stored there is count.
void ReadGridFromBuffer(const KIV::uint8* buffer, KIV::uint32 size, const StartingGrid& current, StartingGrid& out);

// The last weekend of the database on the track; the null id when none.
CObjectId FindLastWeekendOfTrack(const CObjectId& trackId);

class QuickRaceConfig {
 public:
  static constexpr int kSafeBufferSize = 10240;
  static constexpr int kMaxParticipants = 32;

  QuickRaceConfig();
  QuickRaceConfig(const QuickRaceConfig&) = delete;
  QuickRaceConfig& operator=(const QuickRaceConfig&) = delete;
  virtual ~QuickRaceConfig();

  // Participants, a reset and seeded weekend, the champion mark, then the weekend runs on through
  // its simulated leading sessions and stops at the first one to be played.
  void StartNew();
  int Start();
  int Update();
  void AddPlayerParticipants();
  void AddRosterParticipants();
  bool IsChosenByPlayer(const CObjectId& riderId) const;
  void MarkChampion();
  void SelectWeekendOfTrack(const CObjectId& trackId);
  void SkipToSession(CObjectId sessionId);

  // kEventFinished once the weekend is over or abandoned (or there is none), else kEventRunning.
  int GetEventStatus() const;
  // After the session in progress was played: it ends, then the weekend moves to its next session
  // (kAdvanceReady), a simulated one (kAdvanceSkipped: call again) or its end (kAdvanceNoneLeft).
  int AdvanceEvent();
  // The weekend is given up where it stands: it counts as finished.
  void AbandonEvent();
  // The number of sessions a weekend can hold (the bound of any walk over them).
  int GetSessionCapacity() const;
  // The in-race record of the weekend as it stands (one left from before is deleted first); null
  // without a weekend. Kept in m_pInRaceResults until DestroyInRaceResults.
  InRaceResults* CreateInRaceResults();
  void DestroyInRaceResults();

  bool OnPreSave();
  void OnPostLoad();

  static KIV::Metadata::Class* GetMetadata();

  KIV::uint8 SafeBuffer[kSafeBufferSize] = {};
  bool IsStarted = false;
  ParticipantsList ParticipantsList_{kMaxParticipants};
  PlayerChoice m_PlayerChoice;
  WeatherConditions m_WeatherConditions;
  EventResult m_oWeekendResults;
  EventContainer* m_pWeekendContainer = nullptr;
  EventPool m_oEventPool;
  Options* m_pOptions = nullptr;
  RaceOptions m_oRaceOptions;
  KIV::int32 m_Progress[2] = {0, 0};
  KIV::GFunctor1C<QuickRaceConfig, CObjectId> m_SkipToSessionCallback;
  StartingGrid StartingGridPos;
  // The in-race copy of the weekend while a session is raced (made and owned by the in-race results
  // module); the game mode publishes the address of this pointer for the race.
  InRaceResults* m_pInRaceResults = nullptr;

 protected:
  // The real-events configuration: the same weekend without saved grid.
  struct RealEventsTag {};
  explicit QuickRaceConfig(RealEventsTag);
  void Construct(bool trackGrid);
  void HandOptionsToContainers();
};

class RealEventsConfig : public QuickRaceConfig {
 public:
  RealEventsConfig();
  ~RealEventsConfig() override;

  void OnRealEventsPostLoad() { HandOptionsToContainers(); }

  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<CObjectId> m_FurtherArray;
};

class ChampionshipConfig {
 public:
  static constexpr int kSafeBufferSize = 10240;
  static constexpr int kMaxParticipants = 32;

  ChampionshipConfig();
  ChampionshipConfig(const ChampionshipConfig&) = delete;
  ChampionshipConfig& operator=(const ChampionshipConfig&) = delete;
  ~ChampionshipConfig();

  void StartNew();
  int Start();
  int Update();
  void AddPlayerParticipants();
  void AddRosterParticipants();
  bool IsChosenByPlayer(const CObjectId& riderId) const;
  // Before the first weekend: last year's champion of the category; then the championship leader.
  void MarkChampion();
  void EnableStartingGridTracking() { m_PlayerChoice.SetStartingGridTracking(true); }
  void SelectWeekendOfTrack(const CObjectId& trackId);
  int GetCurrentEventIndex() const;
  KIV::uint32 GetWeekendCount() const;
  void SkipToSession(CObjectId sessionId);
  void SkipWeekend();

  // The championship moves on as it is read: the session played ends, and each container that
  // completes on the way is closed. kEventFinished when the part in progress finished, -1 while it runs.
  int ReadEventStatus() { return Update(); }
  // The next session: kAdvanceReady, kAdvanceSkipped (simulated: read and advance again) or
  // kAdvanceNoneLeft (also when the tree has nothing to play).
  int AdvanceEvent();
  // The season is given up where it stands: it counts as finished.
  void AbandonEvent();
  // The state of the championship container (FSM_END once the season is over); FSM_NONE without one.
  int GetChampionshipState() const;
  // Between two weekends: the champion's flag goes to the championship's leader.
  void SetUpNextWeekend() { MarkChampion(); }
  // The session in progress is the weekend's last race; true without a weekend.
  bool IsLastRaceOfWeekend() const;
  // The number of sessions the whole season can hold (the bound of any walk over them).
  int GetSessionCapacity() const;
  // As the quick race's: the in-race record of the season as it stands, kept in m_pInRaceResults.
  InRaceResults* CreateInRaceResults();
  void DestroyInRaceResults();

  bool OnPreSave();
  void OnPostLoad();

  static KIV::Metadata::Class* GetMetadata();

  // The event-configuration path: a node that stays empty.
  struct EventConfigPath {
    EventConfigPath* Parent = nullptr;
    EventConfigPath* Child = nullptr;  // owned
    CObjectId Id;
    void* Object = nullptr;
    KIV::int32 Position = -1;
    void ReleaseChild();
  };

  KIV::uint8 SafeBuffer[kSafeBufferSize] = {};
  bool IsStarted = false;
  ParticipantsList ParticipantsList_{kMaxParticipants};
  PlayerChoice m_PlayerChoice;
  WeatherConditions m_WeatherConditions;
  EventResult m_oChampResult;
  ChampionshipContainer* m_pChampionshipContainer = nullptr;
  ChampionshipContainer::Config m_oChampionshipContainerConfig;
  EventPool m_oEventPool;
  Options* m_pOptions = nullptr;
  RaceOptions m_oRaceOptions;
  KIV::int32 m_Progress[2] = {0, 0};
  EventConfigPath m_EventConfigPath;
  DynamicRosterAddon m_DynamicRosterAddon{1, kMaxParticipants};
  KIV::GFunctor1C<ChampionshipConfig, CObjectId> m_SkipToSessionCallback;
  KIV::GFunctorC<ChampionshipConfig> m_SkipWeekendCallback;
  // The in-race copy of the season while a session is raced (see QuickRaceConfig).
  InRaceResults* m_pInRaceResults = nullptr;
};

class TimeAttackConfig {
 public:
  TimeAttackConfig();
  TimeAttackConfig(const TimeAttackConfig&) = delete;
  TimeAttackConfig& operator=(const TimeAttackConfig&) = delete;
  ~TimeAttackConfig();

  // The player alone in the time-attack session, weather, a seed of its own; answers Advance's code
  // (0: the session is played).
  int StartTimeAttack();
  int Update() { return m_Container.Update(); }
  void AddPlayerParticipant();
  void MarkChampion();
  // After the session was driven: it ends and its result stays with the configuration.
  void RecordSession();
  // The session is given up: it counts as finished.
  void AbandonEvent() { m_Container.Terminate(); }
  // The in-race record of the session (one left from before is deleted first), kept in
  // m_pInRaceResults until DestroyInRaceResults.
  InRaceResults* CreateInRaceResults();
  void DestroyInRaceResults();

  RaceResult m_Results;
  TimeAttackContainer m_Container;
  KIV::int32 m_Reserved = 0;
  ParticipantsList ParticipantsList_{1};
  PlayerChoice m_PlayerChoice;
  KIV::int32 m_Progress[2] = {0, 0};
  RaceOptions m_oRaceOptions;
  WeatherConditions m_WeatherConditions;
  Options* m_pOptions = nullptr;
  InRaceResults* m_pInRaceResults = nullptr;
};

}  // namespace GameData
