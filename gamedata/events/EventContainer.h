#pragma once
// GameData::EventContainer: one node of the event tree a game mode plays (championship, weekend,
// race session). Every node is a state machine with a sub-event in progress, the sub-event that
// ended last, a history with one row per sub-event slot and borrowed links to the data the tree
// shares. Sub-events come from the tree's pool and go back to it, reset, when the node moves on.
// The concrete kinds fill in the virtual hooks.
#include "gamedata/results/EventHistory.h"
#include "gamedata/events/Standings.h"
#include "gamelib/race/ParticipantId.h"
#include "genericlib/ListenableObj.h"
#include "net/SerializableInterface.h"

namespace KIV::Metadata {
class Class;
class Enum;
}  // namespace KIV::Metadata

namespace GameData {

class EventConfig;
class EventPool;
class Options;
class ParticipantsList;
class PlayerChoice;
class RaceEvent;
class RaceEventBehaviour;
class RaceOptions;
class WeatherConditions;

enum EventFsmState : KIV::int32 { FSM_NONE = -1, FSM_IDLE = 0, FSM_MAIN = 1, FSM_EVENT = 2, FSM_END = 3 };
const KIV::Metadata::Enum* GetEnumMetadata(EventFsmState);

class EventContainer : public NET::SerializableInterface {
 public:
  struct CallBackInfo {};
  using Listeners = ListenableObj<CallBackInfo>;

  // A fixed-capacity set of participant ids: the first Size entries are used, the others hold the
  // empty participant.
  class EventParticipants {
   public:
    explicit EventParticipants(KIV::uint32 capacity = 0) { Init(capacity); }

    void Init(KIV::uint32 capacity);
    void Clear();
    const ParticipantId& GetAt(KIV::uint32 index) const;
    bool Contains(const ParticipantId& id) const;
    // Capacity when absent; Size for the empty participant.
    KIV::uint32 IndexOf(const ParticipantId& id) const;
    // False for the empty participant, an id held already, or a full set.
    bool Add(const ParticipantId& id);
    bool Remove(const ParticipantId& id);

    static KIV::Metadata::Class* GetMetadata();

    KIV::uint32 Size = 0;
    KIV::uint32 Capacity = 0;
    KIV::CGrowableArray<ParticipantId> ParticipantIds;
  };

  // The number of history rows (0 for a race session, 5 for a weekend, 22 for a championship).
  explicit EventContainer(int historyRows);
  EventContainer(const EventContainer&) = delete;
  EventContainer& operator=(const EventContainer&) = delete;
  ~EventContainer() override;

  // --- virtual operations, in slot order
  // CurrentEvent, NextEvent and the three states in 8 bits each, the two sub-events (presence bit,
  // class 64 bits, their own fields), then the history.
  void Serialize(NET::BitStream& stream) const override;
  // A sub-event whose class the pool cannot supply, or a history row it refuses, fails the read
  // (the stream is marked failed) and leaves this container's tree reset.
  void Deserialize(const NET::BitStream& stream) override;
  virtual const ClassID& GetClassID() const = 0;
  virtual RaceEventBehaviour* GetRaceEventBehaviour() { return nullptr; }
  virtual void OnAllParticipantsListChanged(ParticipantsList*) {}
  virtual void OnEventParticipantsChanged(EventParticipants*) {}
  virtual void OnOptionsChanged(Options*) {}
  virtual void OnRaceOptionsChanged(RaceOptions*) {}
  virtual void OnPlayerChoiceChanged(PlayerChoice*) {}
  virtual void OnWeatherConditionsChanged(WeatherConditions*) {}
  virtual void OnResultsChanged(EventResult*) {}
  virtual void OnRandomSeedChanged(KIV::uint32) {}
  virtual void OnPoolChanged(EventPool*) {}
  virtual StandingsFunctor* GetResultFunction() { return nullptr; }
  virtual void* GetExtraData() { return nullptr; }
  virtual bool IsInstantiable() const = 0;
  virtual bool Reset();
  virtual void ComputeEventResult(const ClassID& classId, EventResult& result, int index);
  virtual void GetSubEventResult(const ClassID& classId, const CObjectId& eventClass, EventResult& result, int occurrence);
  virtual void GetHistoryResult(const ClassID& classId, EventResult& result, int index);
  virtual void Terminate();
  virtual KIV::uint32 GetHistorySize() const { return static_cast<KIV::uint32>(History.GetRowCount()); }
  virtual bool IsCompleted() const = 0;
  // The participants of "AllParticipantsList": count in 8 bits, then per participant its object id,
  // GUID and key (64 bits each) and one bit (has a GUID).
  virtual void SerializeParticipants(NET::BitStream& stream) const;
  virtual void DeserializeParticipants(const NET::BitStream& stream);
  virtual void OnRefresh() {}
  virtual int Start(RaceEvent*& raceEvent);
  virtual void OnMainState() {}
  virtual void OnEventStarted() {}
  virtual void OnSubEventStarted() {}
  virtual void OnSubEventEnded() {}
  virtual void OnEventEnded() {}
  virtual void GetHistoryItems(HistoryItems& out) const;

  // --- setters: each stores the value, then calls its hook
  void SetAllParticipantsList(ParticipantsList* list);
  void SetEventParticipants(EventParticipants* participants);
  void SetOptions(Options* options);
  void SetRaceOptions(RaceOptions* raceOptions);
  void SetPlayerChoice(PlayerChoice* playerChoice);
  void SetWeatherConditions(WeatherConditions* weather);
  void SetResults(EventResult* results);
  void SetRandomSeed(KIV::uint32 seed);
  void SetPool(EventPool* pool);

  // --- the tree
  // Moves to the next leaf and answers its Start code; -1 when there is nothing to play.
  int Advance(RaceEvent*& raceEvent);
  // After the leaf was played: 2 when a container completed on the way, else -1.
  int Update();
  // Steps the tree back so that the event in progress is played again by the next Advance: the leaf
  // goes back to idle, each container above it back one event (to idle, history reset, before its
  // first). True only for the leaf itself.
  bool Rewind();
  void ApplyState();
  void ReleaseSubEvents();
  EventContainer* AcquireSubEvent(const ClassID& classId);
  void ApplyOptions(RaceOptions* raceOptions, Options* options);
  bool FindHistoryItems(const ClassID& classId, HistoryItems& out) const;
  RaceEventBehaviour* BuildBehaviourChain();
  EventContainer* FindWeekend();
  // This container when it is of the class (or derives from it), else the same search down the
  // sub-events in progress; null at the end of the chain.
  EventContainer* FindActiveContainer(const ClassID& classId);
  // The current event index of the first container of the class (or deriving from it) from this one
  // down the sub-events (the one in progress, else the one that ended); -1 when the chain holds none.
  int GetCurrentEventIndex(const ClassID& classId) const;
  bool IsWeekendCompleted();
  // The weekend on the chain from this container (the sub-event in progress, else the one that
  // ended) is at its last race; true without a weekend.
  bool IsLastRace() const;
  void ComputeChampionshipResult(EventResult& result, int index);

  bool IsA(const ClassID& classId) const { return GetClassID().IsA(classId); }
  const CObjectId& GetClassKey() const { return GetClassID().GetId(); }
  // The sub-event in progress, else the one that ended; null when neither.
  EventContainer* GetActiveSubEvent() const { return EventInProgress != nullptr ? EventInProgress : EventEnded; }
  // The results record of a history row; null for an empty or missing row.
  EventResult* GetRowResults(int row) const;

  static KIV::Metadata::Class* GetMetadata();

  EventContainer* ParentEvent = nullptr;
  EventContainer* EventInProgress = nullptr;
  EventContainer* EventEnded = nullptr;
  EventResult* Results = nullptr;
  EventPool* Pool = nullptr;
  PlayerChoice* m_pPlayerChoice = nullptr;
  WeatherConditions* m_pWeatherConditions = nullptr;
  ParticipantsList* AllParticipantsList = nullptr;
  EventConfig* m_pEventConfig = nullptr;
  EventParticipants* m_pEventParticipants = nullptr;
  EventParticipants* SubEventParticipants = nullptr;
  KIV::uint32 RandomSeed = 0;
  bool IsEnded = false;
  KIV::int32 CurrentEvent = -1;
  KIV::int32 NextEvent = -1;
  EventFsmState PreviousState = FSM_IDLE;
  EventFsmState CurrentState = FSM_IDLE;
  EventFsmState NextState = FSM_IDLE;
  EventHistory History;
  Options* m_pOptions = nullptr;
  RaceOptions* m_pRaceOptions = nullptr;

  KIV::int32 PreviousEvent = -1;
  CallBackInfo m_CallBackInfo;
  Listeners StartedListeners{16};
  Listeners EndedListeners{16};
  Listeners SubEventStartedListeners{16};
  Listeners SubEventEndedListeners{16};
  Listeners MainStateListeners{16};

 protected:
  // One participant of the participants' wire form: object identifier, GUID, key (64 bits each) and
  // whether it has a GUID; read back, the id is rebuilt from the GUID.
  static constexpr KIV::uint32 kParticipantFieldBits = 64 * 3 + 1;
  static void WriteParticipantFields(NET::BitStream& stream, const ParticipantId& id);
  static ParticipantId ReadParticipantFields(const NET::BitStream& stream);

 private:
  // Gives one sub-event back to the pool after releasing its own sub-events.
  void ReleaseSubEvent(EventContainer*& member);
  // Links a new sub-event to this container's shared data.
  void LinkSubEvent(EventContainer& sub);
  // Reads one sub-event slot; false when the stream failed or no container could be had.
  bool DeserializeSubEvent(const NET::BitStream& stream, EventContainer*& member);
  // After a failed read: sub-events back to the pool, states idle, indices unset, history empty.
  void ResetAfterFailedRead();
};

// The results of the first container of the class on the active chain from container; null when
// none.
EventResult* FindEventResult(EventContainer* container, const ClassID& classId);

}  // namespace GameData
