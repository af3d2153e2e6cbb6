#include "gamedata/events/InRaceResults.h"

#include "gamedata/GameDataLog.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/events/RaceEventContainer.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/MapArray.h"
#include "net/BitStream.h"

namespace GameData {

namespace {

using KindCounts = KIV::MapArray<ClassID, int, EventPool::ClassIDLess>;

// The copy's wire form starts in a buffer this large and may grow to the largest.
constexpr KIV::uint32 kFirstInRaceCopyBytes = 16 * 1024;
constexpr KIV::uint32 kLargestInRaceCopyBytes = 4 * 1024 * 1024;

// Every container below the node (in progress and ended, all the way down), counted by kind.
void CountSubEvents(const EventContainer& node, KindCounts& counts) {
  for (const EventContainer* sub : {node.EventInProgress, node.EventEnded}) {
    if (sub == nullptr) continue;
    if (int* count = counts.Find(sub->GetClassID())) {
      ++*count;
    } else {
      counts.Insert(sub->GetClassID(), 1);
    }
    CountSubEvents(*sub, counts);
  }
}

}  // namespace

InRaceResults::InRaceResults(EventContainer& event, EventContainer* emptyCopy) : m_pEvent(&event) {
  if (!BuildCopy(emptyCopy)) {
    GameDataLog().Error("the race's copy of event %016llX could not be made: the race writes no in-race results",
                        static_cast<unsigned long long>(event.GetClassKey().ToUInt64()));
  }
}

InRaceResults::~InRaceResults() {
  if (m_pCopy != nullptr) {
    m_pCopy->ReleaseSubEvents();
    MemDelete(m_pCopy);
    m_pCopy = nullptr;
  }
  m_Pool.Clear();
}

CObjectId InRaceResults::GetEventId() const { return m_pEvent->GetClassKey(); }

bool InRaceResults::BuildCopy(EventContainer* emptyCopy) {
  EventContainer& event = *m_pEvent;
  EventContainer* copy = emptyCopy != nullptr ? emptyCopy : CreateEventContainer(event.GetClassID());
  if (copy == nullptr) return false;
  if (copy->GetClassKey() != event.GetClassKey()) {
    MemDelete(copy);
    return false;
  }
  // The copy's pool holds as many containers of each kind as the event's tree uses.
  KindCounts counts;
  CountSubEvents(event, counts);
  for (const KindCounts::Entry& entry : counts) m_Pool.AddEventType(entry.key, entry.value);
  // The shared records are the event's; the results are the copy's own.
  copy->SetPool(&m_Pool);
  copy->SetPlayerChoice(event.m_pPlayerChoice);
  copy->SetWeatherConditions(event.m_pWeatherConditions);
  copy->SetOptions(event.m_pOptions);
  copy->SetRaceOptions(event.m_pRaceOptions);
  copy->SetAllParticipantsList(event.AllParticipantsList);
  copy->SetEventParticipants(event.m_pEventParticipants);
  copy->SubEventParticipants = event.SubEventParticipants;
  copy->m_pEventConfig = event.m_pEventConfig;
  copy->SetRandomSeed(event.RandomSeed);
  if (event.Results != nullptr) {
    event.Results->CopyTo(m_Results);
    copy->SetResults(&m_Results);
  }
  // The tree's state through its wire form: the same sessions, history and counters. A whole field's
  // weekend outgrows a small buffer: the form goes to a larger one until it fits.
  bool copied = false;
  for (KIV::uint32 capacity = kFirstInRaceCopyBytes;; capacity *= 2) {
    NET::BitStream stream = NET::BitStream::BitStreamSized(capacity);
    event.Serialize(stream);
    if (stream.HasFailed()) {
      if (capacity < kLargestInRaceCopyBytes) continue;
      break;
    }
    const NET::BitStream in = NET::BitStream::BitStreamOnBuffer(stream.GetData(), stream.GetByteLength());
    copy->Deserialize(in);
    copied = !in.HasFailed();
    break;
  }
  if (!copied) {
    copy->ReleaseSubEvents();
    MemDelete(copy);
    return false;
  }
  // The race then runs on the copy and is committed from it: the earlier sessions' results are kept
  // whole, best laps and retirements included.
  CopyEventResultsAlong(&event, copy);
  copy->IsEnded = event.IsEnded;
  m_pCopy = copy;
  return true;
}

void CopyEventResultsAlong(const EventContainer* from, EventContainer* to) {
  for (int depth = 0; from != nullptr && to != nullptr && depth < 64; ++depth) {
    if (from->GetClassKey() != to->GetClassKey()) return;
    if (from->Results != nullptr && to->Results != nullptr && from->Results != to->Results) from->Results->CopyTo(*to->Results);
    const int rows = static_cast<int>(from->GetHistorySize() < to->GetHistorySize() ? from->GetHistorySize() : to->GetHistorySize());
    for (int row = 0; row < rows; ++row) {
      const EventResult* source = from->GetRowResults(row);
      EventResult* target = to->GetRowResults(row);
      if (source != nullptr && target != nullptr && source != target) source->CopyTo(*target);
    }
    if (from->EventEnded != nullptr && to->EventEnded != nullptr && from->EventEnded != from->EventInProgress) {
      CopyEventResultsAlong(from->EventEnded, to->EventEnded);
    }
    from = from->EventInProgress;
    to = to->EventInProgress;
  }
}

RaceEvent* InRaceResults::GetCurrentRaceEvent() const {
  RaceEventContainer* session = nullptr;
  for (EventContainer* node = m_pEvent; node != nullptr; node = node->EventInProgress) {
    if (node->IsA(ContainerClass::RaceEventContainer)) session = static_cast<RaceEventContainer*>(node);
  }
  return session != nullptr ? &session->GetRaceEvent() : nullptr;
}

bool InRaceResults::PrepareResultEntries() {
  RaceEvent* race = GetCurrentRaceEvent();
  if (race == nullptr) return false;
  race->Prepare();
  return true;
}

bool InRaceResults::FillRaceSettings(CAbsRaceSettings& settings) {
  RaceEvent* race = GetCurrentRaceEvent();
  return race != nullptr && race->FillRaceSettings(settings);
}

void InRaceResults::ReleaseItems() {
  if (m_pCopy == nullptr) return;
  m_pCopy->ReleaseSubEvents();
  m_pCopy->History.Reset();
}

}  // namespace GameData
