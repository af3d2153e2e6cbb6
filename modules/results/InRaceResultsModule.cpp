#include "modules/results/InRaceResultsModule.h"

#include <vector>

#include "gamedata/events/EventContainer.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/InRaceResults.h"
#include "gamedata/events/WeekendContainer.h"
#include "gamedata/results/EventResult.h"
#include "kiv/core/LogContext.h"
#include "modules/results/ResultsModule.h"
#include "net/BitStream.h"

const ClassID InRaceResultsModule::s_ClassID("InRaceResultsModule", &IInRaceResults::s_ClassID);

InRaceResultsModule::InRaceResultsModule() : m_NameId("invalid") {}

InRaceResultsModule::~InRaceResultsModule() { DropWorkingCopy(); }

void InRaceResultsModule::SetCreator(std::unique_ptr<ICreator> creator) {
  // A copy goes back to the creator that made it.
  if (m_pCopy != nullptr) DropWorkingCopy();
  m_pCreator = std::move(creator);
}

bool InRaceResultsModule::CreateWorkingCopy() {
  m_bCommitWithName = false;
  if (m_pCreator == nullptr) return false;
  if (m_pCopy != nullptr) m_pCreator->DestroyCopy(m_pCopy);
  m_pCopy = m_pCreator->CreateCopy();
  return m_pCopy != nullptr;
}

void InRaceResultsModule::DropWorkingCopy() {
  if (m_pCopy != nullptr && m_pCreator != nullptr) m_pCreator->DestroyCopy(m_pCopy);
  m_pCopy = nullptr;
  m_pTarget = nullptr;
}

namespace {
constexpr KIV::uint32 kFirstCommitBytes = 16 * 1024;
constexpr KIV::uint32 kLargestCommitBytes = 4 * 1024 * 1024;
}  // namespace

bool InRaceResultsModule::Commit() {
  if (m_pCopy == nullptr || m_pTarget == nullptr) return false;
  static const KIV::LogContext log("/GAME/MODULES/RESULTS");
  // A whole field's results outgrow a small buffer: the wire form goes to a larger one until it fits,
  // and a form that fits nowhere leaves the game mode's event as it was.
  for (KIV::uint32 capacity = kFirstCommitBytes;; capacity *= 2) {
    NET::BitStream stream = NET::BitStream::BitStreamSized(capacity);
    m_pCopy->Serialize(stream);
    if (stream.HasFailed()) {
      if (capacity < kLargestCommitBytes) continue;
      log.Error("the race's results could not be committed: their wire form is larger than %u bytes", capacity);
      return false;
    }
    const NET::BitStream in = NET::BitStream::BitStreamOnBuffer(stream.GetData(), stream.GetByteLength());
    m_pTarget->Deserialize(in);
    if (in.HasFailed()) {
      log.Error("the race's results could not be committed: the game mode's event was reset");
      return false;
    }
    break;
  }
  // The wire form carries what the network needs of a result (no best laps, retirements or flags):
  // the results themselves are copied whole along the two trees, which now have the same shape.
  CopyResultsAlong(m_pCopy, m_pTarget);
  return true;
}

void InRaceResultsModule::CopyResultsAlong(const GameData::EventContainer* from, GameData::EventContainer* to) {
  GameData::CopyEventResultsAlong(from, to);
}

GameData::EventContainer* InRaceResultsModule::Find(const ClassID& eventId) const {
  return ResultsAccess::FindEvent(m_pCopy, eventId);
}

bool InRaceResultsModule::HasParticipantResult(const ClassID& eventId, int index) {
  const GameData::EventContainer* container = Find(eventId);
  return container != nullptr && container->Results != nullptr && container->Results->GetItem(index) != nullptr;
}

bool InRaceResultsModule::HoldsEvent(const ClassID& eventId, bool) { return Find(eventId) != nullptr; }

int InRaceResultsModule::GetNextSessionIndex(const ClassID& eventId) {
  const GameData::EventContainer* container = Find(eventId);
  return container != nullptr ? container->NextEvent : 0;
}

int InRaceResultsModule::GetCurrentSessionIndex(const ClassID& eventId) {
  const GameData::EventContainer* container = Find(eventId);
  return container != nullptr ? container->CurrentEvent : 0;
}

int InRaceResultsModule::GetCompletedSessions(const ClassID& eventId) {
  const GameData::EventContainer* container = Find(eventId);
  return container != nullptr ? ResultsAccess::CountPlayedSessions(*container) : 0;
}

GameData::ItemResults* InRaceResultsModule::FindParticipantResult(const ClassID& eventId, const ParticipantId& participant) {
  const GameData::EventContainer* container = Find(eventId);
  return container != nullptr && container->Results != nullptr ? container->Results->FindParticipant(participant) : nullptr;
}

GameData::ItemResults* InRaceResultsModule::FindParticipantSessionResult(const ClassID& eventId,
                                                                        const ParticipantId& participant,
                                                                        int sessionIndex) {
  const GameData::EventContainer* container = Find(eventId);
  const GameData::EventResult* row = container != nullptr ? container->GetRowResults(sessionIndex) : nullptr;
  return row != nullptr ? row->FindParticipant(participant) : nullptr;
}

bool InRaceResultsModule::GetSessionResult(const ClassID& eventId, GameData::EventResult* out, int sessionIndex, bool force) {
  const GameData::EventContainer* container = Find(eventId);
  if (container == nullptr || out == nullptr) return false;
  // A session not played yet has no result unless asked for anyway.
  if (!force && sessionIndex > container->CurrentEvent) return false;
  return ResultsAccess::CopyResult(container->GetRowResults(sessionIndex), out);
}

bool InRaceResultsModule::RunResultGenerator(const ClassID& eventId, GameData::EventResult* data, int value) {
  return ResultsAccess::ComputeResult(m_pCopy, eventId, data, value);
}

bool InRaceResultsModule::GetEventResult(const ClassID& eventId, GameData::EventResult* out, bool) {
  const GameData::EventContainer* container = Find(eventId);
  if (container == nullptr || !ResultsAccess::CopyResult(container->Results, out)) return false;
  // The copy's weekend takes a race's points only as the session ends, after the race is left:
  // the pages over the race (the parc ferme's) read it as that end will leave it.
  if (container->IsA(GameData::ContainerClass::WeekendContainer)) {
    static_cast<const GameData::WeekendContainer*>(container)->ProjectRunningSession(*out);
  }
  return true;
}

void InRaceResultsModule::AdvanceSessions() {
  std::vector<GameData::EventContainer*> chain;
  for (GameData::EventContainer* node = m_pCopy; node != nullptr; node = node->EventInProgress) chain.push_back(node);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if ((*it)->CurrentState != (*it)->NextState) (*it)->ApplyState();
  }
}
