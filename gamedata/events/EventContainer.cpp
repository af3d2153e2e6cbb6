/*
 * Runs a tree of nested events, each container being a small state machine: idle, main (choosing
 * the next sub-event), event (one in progress) and end. Advance moves down the tree, taking
 * sub-events from the pool and linking them to their parent, while Update carries endings back up.
 * Both set NextState and call ApplyState, which runs listeners and hooks according to the state
 * left behind. A sub-event works on the results of its parent's history row, so the row must
 * outlive it. The tree can also be written to a bit stream and read back, in exactly the same
 * field order.
 */
#include "gamedata/events/EventContainer.h"

#include "gamedata/GameDataLog.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventPool.h"
#include "gamedata/events/RaceEventBehaviour.h"
#include "gamedata/events/WeekendContainer.h"
#include "gamedata/options/ParticipantsList.h"
#include "kiv/core/LogContext.h"
#include "net/BitStream.h"

namespace GameData {

// --- participants of an event

void EventContainer::EventParticipants::Init(KIV::uint32 capacity) {
  // Fills the list with empty ids up to the capacity, so that Add can write by index. If an
  // element cannot be stored, the capacity shrinks to what was: a failure on the fifth leaves 4.
  Size = 0;
  Capacity = capacity;
  ParticipantIds.Clear();
  ParticipantIds.Reserve(static_cast<int>(capacity));
  for (KIV::uint32 i = 0; i < capacity; ++i) {
    if (!ParticipantIds.PushBack(GetEmptyParticipant())) {
      Capacity = i;
      break;
    }
  }
}

// Empties the slots but keeps them, so the capacity stays and Add works again at once.
void EventContainer::EventParticipants::Clear() {
  for (ParticipantId& id : ParticipantIds) id = GetEmptyParticipant();
  Size = 0;
}

const ParticipantId& EventContainer::EventParticipants::GetAt(KIV::uint32 index) const {
  return index < Size && index < static_cast<KIV::uint32>(ParticipantIds.Count()) ? ParticipantIds[static_cast<int>(index)]
                                                                                   : GetEmptyParticipant();
}

bool EventContainer::EventParticipants::Contains(const ParticipantId& id) const {
  // The unused slots hold the empty id, so without this test a search for it would succeed.
  if (id == GetEmptyParticipant()) return false;
  for (const ParticipantId& held : ParticipantIds) {
    if (held == id) return true;
  }
  return false;
}

// A failed search gives no -1: the empty id yields Size and an unknown id yields Capacity. Both
// are at least Size, so callers test the answer against Size, as Remove does.
KIV::uint32 EventContainer::EventParticipants::IndexOf(const ParticipantId& id) const {
  if (id == GetEmptyParticipant()) return Size;
  for (int i = 0; i < ParticipantIds.Count(); ++i) {
    if (ParticipantIds[i] == id) return static_cast<KIV::uint32>(i);
  }
  return Capacity;
}

// Refuses the empty id, a duplicate and a full list. The used ids therefore stay unique and packed
// at the front.
bool EventContainer::EventParticipants::Add(const ParticipantId& id) {
  if (id == GetEmptyParticipant() || Contains(id) || Size >= Capacity ||
      Size >= static_cast<KIV::uint32>(ParticipantIds.Count()))
    return false;
  ParticipantIds[static_cast<int>(Size++)] = id;
  return true;
}

bool EventContainer::EventParticipants::Remove(const ParticipantId& id) {
  if (id == GetEmptyParticipant()) return false;
  const KIV::uint32 index = IndexOf(id);
  if (index >= Size) return false;
  // Closes the gap and keeps the order: removing A from A, B, C gives B, C and an empty slot, with
  // Size 2.
  for (KIV::uint32 i = index; i + 1 < Size; ++i) ParticipantIds[static_cast<int>(i)] = ParticipantIds[static_cast<int>(i + 1)];
  ParticipantIds[static_cast<int>(Size - 1)] = GetEmptyParticipant();
  --Size;
  return true;
}

// --- the container

EventContainer::EventContainer(int historyRows) : History(historyRows) {}

// Named with its class because overrides can no longer run here: the derived part is already
// destroyed. Sub-events still held go back to the pool.
EventContainer::~EventContainer() { EventContainer::Reset(); }

// Like the setters below, stores the value first and then calls the hook, so an override can rely
// on the member as well as the argument.
void EventContainer::SetAllParticipantsList(ParticipantsList* list) {
  AllParticipantsList = list;
  OnAllParticipantsListChanged(list);
}
void EventContainer::SetEventParticipants(EventParticipants* participants) {
  m_pEventParticipants = participants;
  OnEventParticipantsChanged(participants);
}
void EventContainer::SetOptions(Options* options) {
  m_pOptions = options;
  OnOptionsChanged(options);
}
void EventContainer::SetRaceOptions(RaceOptions* raceOptions) {
  m_pRaceOptions = raceOptions;
  OnRaceOptionsChanged(raceOptions);
}
void EventContainer::SetPlayerChoice(PlayerChoice* playerChoice) {
  m_pPlayerChoice = playerChoice;
  OnPlayerChoiceChanged(playerChoice);
}
void EventContainer::SetWeatherConditions(WeatherConditions* weather) {
  m_pWeatherConditions = weather;
  OnWeatherConditionsChanged(weather);
}
void EventContainer::SetResults(EventResult* results) {
  Results = results;
  OnResultsChanged(results);
}
void EventContainer::SetRandomSeed(KIV::uint32 seed) {
  RandomSeed = seed;
  OnRandomSeedChanged(seed);
}
void EventContainer::SetPool(EventPool* pool) {
  Pool = pool;
  OnPoolChanged(pool);
}

EventResult* EventContainer::GetRowResults(int row) const {
  EventHistoryItem* item = History.GetItem(row);
  return item != nullptr ? &item->GetResults() : nullptr;
}

// The base has nothing to race and answers -1. Advance calls this when a container leaves idle.
int EventContainer::Start(RaceEvent*&) { return -1; }

void EventContainer::GetHistoryItems(HistoryItems& out) const {
  // Rows without an item are added as null, so an index in the list is also the row number.
  // Readers must check the entry for null.
  for (int row = 0; row < History.GetRowCount(); ++row) out.PushBack(History.GetItem(row));
}

// Makes NextState current and runs what belongs to the transition. PreviousState is updated last,
// so a repeated call in the same state does not run the start or end hooks again; the main state's
// listeners and OnMainState do run on each call.
void EventContainer::ApplyState() {
  CurrentState = NextState;
  switch (CurrentState) {
    case FSM_MAIN:
      if (PreviousState == FSM_IDLE) {
        StartedListeners.Notify(m_CallBackInfo);
        OnEventStarted();
      } else if (PreviousState == FSM_EVENT) {
        SubEventEndedListeners.Notify(m_CallBackInfo);
        // The hook runs while the sub-event is still EventInProgress, so an override can reach it
        // before it becomes EventEnded.
        OnSubEventEnded();
        // A sub-event that ended before stays in the pool's hands only through this member.
        if (EventEnded != nullptr && EventEnded != EventInProgress) ReleaseSubEvent(EventEnded);
        EventEnded = EventInProgress;
        EventInProgress = nullptr;
      }
      MainStateListeners.Notify(m_CallBackInfo);
      OnMainState();
      break;
    case FSM_EVENT:
      if (PreviousState == FSM_MAIN) {
        SubEventStartedListeners.Notify(m_CallBackInfo);
        OnSubEventStarted();
      }
      break;
    case FSM_END:
      if (PreviousState == FSM_MAIN) {
        EndedListeners.Notify(m_CallBackInfo);
        OnEventEnded();
      }
      break;
    default:
      break;
  }
  PreviousState = CurrentState;
}

// Hands the parent's settings down. The participants come from SubEventParticipants, not from the
// parent's own list. Results and seed are left out, because they depend on the history row.
void EventContainer::LinkSubEvent(EventContainer& sub) {
  sub.ParentEvent = this;
  sub.SetPlayerChoice(m_pPlayerChoice);
  sub.SetWeatherConditions(m_pWeatherConditions);
  sub.SetOptions(m_pOptions);
  sub.SetRaceOptions(m_pRaceOptions);
  sub.SetAllParticipantsList(AllParticipantsList);
  sub.SetEventParticipants(SubEventParticipants);
  sub.SetPool(Pool);
}

// Each call takes one step down the tree. An idle container only enters main and answers with
// Start; the next call picks the sub-event and advances that one in turn. The answer comes from
// the deepest container reached, and -1 also covers having nothing to play.
int EventContainer::Advance(RaceEvent*& raceEvent) {
  switch (CurrentState) {
    case FSM_IDLE:
      NextState = FSM_MAIN;
      ApplyState();
      return Start(raceEvent);
    case FSM_MAIN: {
      // Given back before the next one is acquired, so the pool can supply the same container
      // again.
      ReleaseSubEvents();
      if (NextEvent == -1) return -1;
      EventHistoryItem* item = History.GetItem(NextEvent);
      const CObjectId itemClass = item != nullptr ? item->GetClassKey() : CObjectId();
      // The row's item class selects the container class through the history, so the kind of row
      // set at the start decides what is played.
      const ClassID subEventClass = ClassID::FromId(History.GetEventClassOf(itemClass), nullptr);
      EventContainer* sub = AcquireSubEvent(subEventClass);
      if (sub == nullptr) {
        // Descending into nothing would leave the tree in FSM_EVENT with no leaf to play.
        GameDataLog().Error("no free container of class %016llX for event %d",
                            static_cast<unsigned long long>(subEventClass.GetId().ToUInt64()), NextEvent);
        return -1;
      }
      PreviousEvent = CurrentEvent;
      // Set before ApplyState, because OnSubEventStarted looks up its event by CurrentEvent.
      // NextEvent is left alone here and is moved on by hooks such as OnSubEventEnded.
      CurrentEvent = NextEvent;
      EventInProgress = sub;
      sub->ParentEvent = this;
      // The sub-event gets the address of the row's results, so what it records is already in the
      // history when it ends.
      sub->SetResults(item != nullptr ? &item->GetResults() : nullptr);
      sub->SetRandomSeed(item != nullptr ? static_cast<KIV::uint32>(item->RandomSeed) : 0u);
      LinkSubEvent(*sub);
      NextState = FSM_EVENT;
      ApplyState();
      return EventInProgress != nullptr ? EventInProgress->Advance(raceEvent) : -1;
    }
    case FSM_EVENT:
      ApplyState();
      return EventInProgress != nullptr ? EventInProgress->Advance(raceEvent) : -1;
    default:
      return -1;
  }
}

// An ending climbs one level per call. When a race ends, its weekend returns to main in the same
// call; the next Update lets the weekend end and its championship return to main; the one after
// that can end the championship. A parent passes on its child's answer, so 2 from the root does
// not by itself mean that the root has ended.
int EventContainer::Update() {
  switch (CurrentState) {
    case FSM_MAIN:
      if (IsCompleted()) {
        IsEnded = true;
        NextState = FSM_END;
        // Sub-events are kept through this call, so OnEventEnded can still question the last one.
        // They are released by the next Update.
        ApplyState();
        return 2;
      }
      ApplyState();
      return -1;
    case FSM_EVENT: {
      int result = -1;
      if (EventInProgress != nullptr) {
        result = EventInProgress->Update();
        if (EventInProgress->CurrentState == FSM_END) NextState = FSM_MAIN;
      } else {
        NextState = FSM_MAIN;  // nothing in progress: back to choosing the next sub-event
      }
      ApplyState();
      return result;
    }
    case FSM_END:
      ReleaseSubEvents();
      ApplyState();
      return 2;
    default:
      ApplyState();
      return -1;
  }
}

// Steps back from the deepest container upwards. A parent moves only once its child is idle again,
// and true comes only from a container that had no sub-event in progress and went from main to
// idle.
bool EventContainer::Rewind() {
  // The states are set directly, no hook runs; the previous state follows, so that the next Advance
  // runs the hooks of the event it plays again.
  auto setState = [this](EventFsmState state) { PreviousState = CurrentState = NextState = state; };
  if (EventInProgress != nullptr) {
    EventInProgress->Rewind();
    if (EventInProgress->CurrentState != FSM_IDLE) return false;
    // With event 3 in progress after event 2, CurrentEvent becomes 2 and PreviousEvent 1.
    // NextEvent still says 3, so the next Advance plays that event again.
    CurrentEvent = PreviousEvent;
    if (CurrentEvent >= 0) PreviousEvent = CurrentEvent - 1;
    ReleaseSubEvents();
    // The first event was rewound, so the container itself goes back to idle. Its history is
    // emptied, and the next Advance runs OnEventStarted, where the rows can be laid out again.
    if (CurrentEvent == -1) {
      setState(FSM_IDLE);
      History.Reset();
    } else {
      setState(FSM_MAIN);
    }
    return false;
  }
  if (CurrentState != FSM_MAIN) return false;
  CurrentEvent = PreviousEvent;
  setState(FSM_IDLE);
  History.Reset();
  return true;
}

// Clears the caller's pointer first, then returns the sub-event's own children while it still has
// its pool. If there is no pool, or the pool does not take it, at least its link to this parent is
// cut.
void EventContainer::ReleaseSubEvent(EventContainer*& member) {
  EventContainer* sub = member;
  member = nullptr;
  if (sub == nullptr) return;
  sub->ReleaseSubEvents();
  if (Pool == nullptr || !Pool->Release(sub)) sub->ParentEvent = nullptr;
}

void EventContainer::ReleaseSubEvents() {
  ReleaseSubEvent(EventEnded);
  ReleaseSubEvent(EventInProgress);
}

EventContainer* EventContainer::AcquireSubEvent(const ClassID& classId) {
  return Pool != nullptr ? Pool->Acquire(classId) : nullptr;
}

// Sets the options along the chain in progress and repeats the other hooks with unchanged values,
// OnRefresh last. Hooks must therefore tolerate being called again for a value they already know.
void EventContainer::ApplyOptions(RaceOptions* raceOptions, Options* options) {
  for (EventContainer* c = this; c != nullptr; c = c->EventInProgress) {
    c->SetOptions(options);
    c->SetRaceOptions(raceOptions);
    c->OnPoolChanged(c->Pool);
    c->OnPlayerChoiceChanged(c->m_pPlayerChoice);
    c->OnWeatherConditionsChanged(c->m_pWeatherConditions);
    c->OnResultsChanged(c->Results);
    c->OnRandomSeedChanged(c->RandomSeed);
    c->OnAllParticipantsListChanged(c->AllParticipantsList);
    c->OnEventParticipantsChanged(c->m_pEventParticipants);
    c->OnRefresh();
  }
}

// Asks the deepest container first, so where several on the chain match the class, the innermost
// one supplies the rows. Without a match the list stays as it was.
bool EventContainer::FindHistoryItems(const ClassID& classId, HistoryItems& out) const {
  if (const EventContainer* sub = GetActiveSubEvent()) {
    if (sub->FindHistoryItems(classId, out)) return true;
  }
  if (!IsA(classId)) return false;
  GetHistoryItems(out);
  return true;
}

// Links the behaviours from the root down to the deepest event, whichever container is asked.
// Containers without one are skipped: with none on the championship, the weekend's comes first and
// the race's follows.
RaceEventBehaviour* EventContainer::BuildBehaviourChain() {
  EventContainer* root = this;
  while (root->ParentEvent != nullptr) root = root->ParentEvent;
  RaceEventBehaviour* first = nullptr;
  RaceEventBehaviour* last = nullptr;
  for (EventContainer* c = root; c != nullptr; c = c->EventInProgress) {
    RaceEventBehaviour* behaviour = c->GetRaceEventBehaviour();
    if (behaviour == nullptr) continue;
    behaviour->m_pPrevious = last;
    // Cuts links left from an earlier chain, which may lead to an event no longer in progress.
    behaviour->m_pNext = nullptr;
    if (last != nullptr) last->m_pNext = behaviour;
    if (first == nullptr) first = behaviour;
    last = behaviour;
  }
  return first;
}

// Also follows a sub-event that has ended where none is in progress, so the weekend is still found
// between two events. FindActiveContainer below follows only what is in progress.
EventContainer* EventContainer::FindWeekend() {
  for (EventContainer* c = this; c != nullptr; c = c->GetActiveSubEvent()) {
    if (c->IsA(ContainerClass::WeekendContainer)) return c;
  }
  return nullptr;
}

EventContainer* EventContainer::FindActiveContainer(const ClassID& classId) {
  for (EventContainer* c = this; c != nullptr; c = c->EventInProgress) {
    if (c->IsA(classId)) return c;
  }
  return nullptr;
}

// A result of -1 means either that no container of the class is on the chain or that the one found
// has not begun an event.
int EventContainer::GetCurrentEventIndex(const ClassID& classId) const {
  for (const EventContainer* c = this; c != nullptr; c = c->GetActiveSubEvent()) {
    if (c->IsA(classId)) return c->CurrentEvent;
  }
  return -1;
}

bool EventContainer::IsWeekendCompleted() {
  EventContainer* weekend = FindWeekend();
  return weekend == nullptr || weekend->IsCompleted();
}

bool EventContainer::IsLastRace() const {
  for (const EventContainer* c = this; c != nullptr; c = c->GetActiveSubEvent()) {
    // The class test is what makes the cast valid. With no weekend on the chain the race counts as
    // the last.
    if (c->IsA(ContainerClass::WeekendContainer)) return static_cast<const WeekendContainer*>(c)->IsLastRace();
  }
  return true;
}

void EventContainer::ComputeChampionshipResult(EventResult& result, int index) {
  HistoryItems items;
  GetHistoryItems(items);
  ChampionshipStandings(&items, index, &result);
}

// Goes down to the first container of the class and lets its own functor compute. An index outside
// the rows leaves the result untouched.
void EventContainer::ComputeEventResult(const ClassID& classId, EventResult& result, int index) {
  if (index < 0) return;
  if (!IsA(classId)) {
    if (EventContainer* sub = GetActiveSubEvent()) sub->ComputeEventResult(classId, result, index);
    return;
  }
  HistoryItems items;
  GetHistoryItems(items);
  if (index >= items.Count()) return;
  // The functor works on a copy of the list, so changes it makes to the list do not reach the
  // original. The arguments are addresses of locals and are set anew before each Invoke.
  HistoryItems copy(items);
  if (StandingsFunctor* function = GetResultFunction()) {
    function->SetArg1(&copy);
    function->SetArg2(index);
    function->SetArg3(&result);
    function->Invoke();
  }
}

void EventContainer::GetHistoryResult(const ClassID& classId, EventResult& result, int index) {
  if (index < 0) return;
  HistoryItems items;
  if (!FindHistoryItems(classId, items)) return;
  if (index < items.Count() && items[index] != nullptr) result.Assign(items[index]->GetResults());
}

// The occurrence counts from 0 among rows of the wanted event class: if rows 2 and 4 match,
// occurrence 1 copies row 4. If there are too few matches, the result stays as it was.
void EventContainer::GetSubEventResult(const ClassID& classId, const CObjectId& eventClass, EventResult& result,
                                       int occurrence) {
  if (!IsA(classId)) {
    if (EventContainer* sub = GetActiveSubEvent()) sub->GetSubEventResult(classId, eventClass, result, occurrence);
    return;
  }
  int match = 0;
  for (int row = 0; row < History.GetRowCount(); ++row) {
    EventHistoryItem* item = History.GetItem(row);
    const CObjectId itemClass = item != nullptr ? item->GetClassKey() : CObjectId();
    if (History.GetEventClassOf(itemClass) != eventClass) continue;
    if (match++ == occurrence && item != nullptr) result.Assign(item->GetResults());
  }
}

// Returns the container to its unused state. The members are cleared directly and no change hook
// runs, so a derived class that reacts to a change must do its own clean-up in its override.
bool EventContainer::Reset() {
  if (EventInProgress != nullptr) EventInProgress->Reset();
  // Must come before Pool is cleared below, or the sub-events could not be given back.
  ReleaseSubEvents();
  EventInProgress = nullptr;
  ParentEvent = nullptr;
  Results = nullptr;
  m_pPlayerChoice = nullptr;
  m_pWeatherConditions = nullptr;
  AllParticipantsList = nullptr;
  m_pEventParticipants = nullptr;
  SubEventParticipants = nullptr;
  Pool = nullptr;
  m_pEventConfig = nullptr;
  m_pRaceOptions = nullptr;
  m_pOptions = nullptr;
  IsEnded = false;
  PreviousEvent = CurrentEvent = NextEvent = -1;
  PreviousState = CurrentState = NextState = FSM_IDLE;
  History.Reset();
  return true;
}

// Ends the tree from the deepest event upwards. The state is set without ApplyState, so neither
// the end listeners nor OnEventEnded run.
void EventContainer::Terminate() {
  if (EventInProgress != nullptr) {
    EventInProgress->Terminate();
    ReleaseSubEvent(EventInProgress);
  }
  CurrentState = FSM_END;
}

// --- wire form

void EventContainer::WriteParticipantFields(NET::BitStream& stream, const ParticipantId& id) {
  stream.WriteUInt64(id.GetId().ToUInt64());
  stream.WriteUInt64(id.GetGuid());
  stream.WriteUInt64(id.GetKey());
  stream.WriteBit(id.HasGuid());
}
// Rebuilds the id from the guid alone. The other fields are read merely to keep the stream in step
// with WriteParticipantFields.
ParticipantId EventContainer::ReadParticipantFields(const NET::BitStream& stream) {
  stream.ReadUInt64();
  const KIV::uint64 guid = stream.ReadUInt64();
  stream.ReadUInt64();
  stream.ReadBit();
  return ParticipantId(guid);
}

void EventContainer::Serialize(NET::BitStream& stream) const {
  // Indices and states travel as one byte: -1 is sent as 255, and Deserialize turns it back
  // through int8. An index above 127 would come back negative.
  stream.WriteUInt8(static_cast<KIV::uint8>(CurrentEvent));
  stream.WriteUInt8(static_cast<KIV::uint8>(NextEvent));
  stream.WriteUInt8(static_cast<KIV::uint8>(CurrentState));
  stream.WriteUInt8(static_cast<KIV::uint8>(PreviousState));
  stream.WriteUInt8(static_cast<KIV::uint8>(NextState));
  for (const EventContainer* sub : {EventInProgress, EventEnded}) {
    stream.WriteBit(sub != nullptr);
    if (sub == nullptr) continue;
    stream.WriteUInt64(sub->GetClassKey().ToUInt64());
    sub->Serialize(stream);
  }
  History.Serialize(stream);
}

// Brings one sub-event in line with the stream. False means that the stream has failed and the
// caller must drop the tree.
bool EventContainer::DeserializeSubEvent(const NET::BitStream& stream, EventContainer*& member) {
  const bool present = stream.ReadBit();
  if (stream.HasFailed()) return false;
  if (!present) {
    // The sender has no sub-event here: one left from before would not belong to the tree read.
    ReleaseSubEvent(member);
    return true;
  }
  const CObjectId classKey = CObjectId::FromUInt64(stream.ReadUInt64());
  if (stream.HasFailed()) return false;
  if (member != nullptr && member->GetClassKey() == classKey) {
    // The same event read again (the race's results committed back into the game mode's weekend):
    // read in place, so what refers into it (the running race's entries and their results) stays valid.
    member->Deserialize(stream);
    return !stream.HasFailed();
  }
  ReleaseSubEvent(member);
  EventContainer* sub = AcquireSubEvent(ClassID::FromId(classKey, nullptr));
  if (sub == nullptr) {
    // Its fields cannot be skipped without its class: the rest would be read out of step.
    GameDataLog().Error("received a sub-event of class %016llX that the pool cannot supply",
                        static_cast<unsigned long long>(classKey.ToUInt64()));
    stream.MarkFailed();
    return false;
  }
  // Stored before its fields are read, so a failed read can still release it. Linking also comes
  // first, because the sub-event needs the pool to acquire its own children while reading.
  member = sub;
  LinkSubEvent(*sub);
  sub->Deserialize(stream);
  return !stream.HasFailed();
}

void EventContainer::Deserialize(const NET::BitStream& stream) {
  CurrentEvent = static_cast<KIV::int8>(stream.ReadUInt8());
  NextEvent = static_cast<KIV::int8>(stream.ReadUInt8());
  CurrentState = static_cast<EventFsmState>(static_cast<KIV::int8>(stream.ReadUInt8()));
  PreviousState = static_cast<EventFsmState>(static_cast<KIV::int8>(stream.ReadUInt8()));
  NextState = static_cast<EventFsmState>(static_cast<KIV::int8>(stream.ReadUInt8()));
  bool ok = !stream.HasFailed() && DeserializeSubEvent(stream, EventInProgress) && DeserializeSubEvent(stream, EventEnded);
  if (ok) {
    History.Deserialize(stream);
    ok = !stream.HasFailed();
  }
  if (!ok) {
    // The mark makes each enclosing Deserialize fail as well, so the whole tree is reset and not
    // left half read.
    stream.MarkFailed();
    ResetAfterFailedRead();
    return;
  }
  // Done after the history is read, since the results belong to its rows. A sub-event in progress
  // and one just ended both belong to CurrentEvent, because Advance releases the old ones before
  // it moves on.
  EventResult* rowResults = GetRowResults(CurrentEvent);
  if (EventInProgress != nullptr) EventInProgress->SetResults(rowResults);
  if (EventEnded != nullptr) EventEnded->SetResults(rowResults);
}

// Unlike Reset, keeps the parent, the pool and the settings, so the container can be started or
// read into again.
void EventContainer::ResetAfterFailedRead() {
  ReleaseSubEvents();
  IsEnded = false;
  PreviousEvent = CurrentEvent = NextEvent = -1;
  PreviousState = CurrentState = NextState = FSM_IDLE;
  History.Reset();
}

void EventContainer::SerializeParticipants(NET::BitStream& stream) const {
  const int used = AllParticipantsList != nullptr ? AllParticipantsList->GetUsed() : 0;
  // The count is one byte, so of 300 participants the first 255 are sent. A missing participant is
  // written as the empty id, which keeps the count true.
  const int count = used < 255 ? used : 255;
  stream.WriteUInt8(static_cast<KIV::uint8>(count));
  for (int i = 0; i < count; ++i) {
    const Participant* participant = AllParticipantsList->GetParticipant(i);
    WriteParticipantFields(stream, participant != nullptr ? participant->GetId() : GetEmptyParticipant());
  }
}

void EventContainer::DeserializeParticipants(const NET::BitStream& stream) {
  const KIV::uint32 count = stream.ReadUInt8();
  if (stream.HasFailed()) return;
  // Checks the size promised by the count before reading, so a list that is too short is refused
  // before any participant is added.
  if (count * kParticipantFieldBits > stream.GetRemainingBits()) {
    stream.MarkFailed();
    return;
  }
  for (KIV::uint32 i = 0; i < count; ++i) {
    const ParticipantId id = ReadParticipantFields(stream);
    if (stream.HasFailed()) return;
    // Only adds: participants already listed are neither repeated nor removed. Without a list the
    // fields are still read, so the stream stays in step.
    if (AllParticipantsList != nullptr && !AllParticipantsList->Contains(id)) AllParticipantsList->AddParticipant(id);
  }
}

// Searches from the top, so the outermost match answers, even when its results are null.
EventResult* FindEventResult(EventContainer* container, const ClassID& classId) {
  for (EventContainer* c = container; c != nullptr; c = c->GetActiveSubEvent()) {
    if (c->IsA(classId)) return c->Results;
  }
  return nullptr;
}

}  // namespace GameData
