#include "gamedata/online/OLRaceGameModeConf.h"

#include "gamedata/common/EventTreeQueries.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/events/EventPool.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/online/OLSessionInfo.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/ParticipantsList.h"
#include "net/BitStream.h"

namespace GameData {

namespace {

// The smallest brief record: header (97 bits) and rider (64 bits), the name left out.
constexpr KIV::uint32 kMinBriefPlayerBits = 161;

bool HasPlayerLeft(const Participant& participant) {
  const auto* info = participant.FindAddOn<OLParticipantInfoAddOn>();
  return info != nullptr && info->HasLeft != 0;
}

}  // namespace

OLRaceGameModeConf::OLRaceGameModeConf() {
  if (ParticipantsList* list = GetParticipantsList()) {
    list->AttachOLPlayerDataAddOns();
    list->AttachOLParticipantInfoAddOns();
  }
}

OLRaceGameModeConf::~OLRaceGameModeConf() {
  if (m_pOptions != nullptr) {
    for (int i = 0; i < m_pOptions->GetPlayerCount(); ++i) {
      if (Options::PlayerOptions* player = m_pOptions->GetPlayerOptions(i)) player->m_bIsOnline = false;
    }
  }
  m_SharedReference.Reset();
}

void OLRaceGameModeConf::Activate() {
  if (OLSessionInfo* info = GetSessionInfo()) info->StartSynchronization();
}

void OLRaceGameModeConf::RemoveLeftParticipants() {
  ParticipantsList* list = GetParticipantsList();
  if (list == nullptr) return;
  int index = 0;
  while (index < list->GetUsed()) {
    Participant* participant = list->GetParticipant(index);
    if (participant == nullptr) break;
    // Removing moves the freed participant to the end: the next one is then at the same index.
    if (HasPlayerLeft(*participant) && list->RemoveParticipant(participant->GetId())) continue;
    ++index;
  }
}

void OLRaceGameModeConf::WriteParticipants(NET::BitStream& stream) const {
  KIV::CGrowableArray<const OLParticipantInfoAddOn*> left;
  if (const ParticipantsList* list = GetParticipantsList()) {
    for (int i = 0; i < list->GetUsed(); ++i) {
      const Participant* participant = list->GetParticipant(i);
      if (participant != nullptr && HasPlayerLeft(*participant)) {
        left.PushBack(participant->FindAddOn<OLParticipantInfoAddOn>());
      }
    }
  }
  // A record that a participant no longer holds cannot be written: it is not counted either.
  KIV::CGrowableArray<const ONLINE::PlayerData*> records;
  for (const OLParticipantInfoAddOn* info : left) {
    if (info->GetPlayerData()) records.PushBack(info->GetPlayerData().Get());
  }
  stream.WriteRaw16(static_cast<KIV::uint16>(records.Count()));
  for (const ONLINE::PlayerData* record : records) record->SerializeBrief(stream);
}

bool OLRaceGameModeConf::ReadPlayerDataList(const NET::BitStream& stream) {
  const KIV::uint32 count = stream.ReadRaw16();
  if (stream.HasFailed()) return false;
  if (count == 0) return true;
  if (stream.GetRemainingBits() / kMinBriefPlayerBits < count) {
    stream.MarkFailed();
    return false;
  }
  ParticipantsList* list = GetParticipantsList();
  for (KIV::uint32 i = 0; i < count; ++i) {
    ONLINE::PlayerDataRef record = ONLINE::MakePlayerData();
    if (!record) return false;
    record->DeserializeBrief(stream);
    if (stream.HasFailed()) return false;
    if (list == nullptr) continue;
    const ParticipantId id(record->Key);
    // The key of the empty participant would make a participant that looks like a free slot.
    if (id == GetEmptyParticipant() || list->Contains(id)) continue;
    Participant* participant = list->AddParticipant(id);
    if (participant == nullptr) continue;
    participant->AddFlagBits(kFlagHuman | kFlagNotLocal);
    if (auto* data = participant->FindAddOn<ONLINE::OLPlayerDataAddOn>()) data->SetPlayerData(record);
    if (auto* info = participant->FindAddOn<OLParticipantInfoAddOn>()) {
      info->HasLeft = 1;
      info->SetPlayerData(record);
    }
  }
  return true;
}

void OLRaceGameModeConf::CollectParticipantFlags(const KIV::CGrowableArray<ParticipantId>& ids,
                                                 KIV::CGrowableArray<ParticipantFlagEntry>& result) const {
  result.Clear();
  const ParticipantsList* list = GetParticipantsList();
  for (const ParticipantId& id : ids) {
    ParticipantFlagEntry entry;
    entry.m_Key = id.GetKey();
    if (list != nullptr && list->Contains(id)) {
      const Participant* participant = list->FindParticipant(id);
      entry.m_Flag = participant != nullptr && participant->HasAllFlagBits(kFlagAI) ? 1 : 0;
    }
    result.PushBack(entry);
  }
}

void OLRaceGameModeConf::BindWeekendRoot(EventContainer* root, EventPool& pool, EventResult& results,
                                         OLPlayerChoice& choice) {
  if (OLSessionInfo* info = GetSessionInfo()) info->m_pRaceOptions = m_pRaceOptions;
  if (root == nullptr) return;
  root->Reset();
  root->SetPool(&pool);
  root->SetOptions(m_pOptions);
  root->SetAllParticipantsList(GetParticipantsList());
  root->SetRaceOptions(m_pRaceOptions);
  root->SetResults(&results);
  root->SetPlayerChoice(&choice);
  root->SetWeatherConditions(&m_oWeatherConditions);
}

bool OLRaceGameModeConf::AdvanceWeekendRoot(EventContainer*& root, EventPool& pool, EventResult& results,
                                            OLPlayerChoice& choice) {
  if (root != nullptr && !IsEventRunning(root, ContainerClass::WeekendContainer)) {
    root->Reset();
    pool.Release(root);
    root = nullptr;
  }
  if (root != nullptr) {
    root->Advance(m_pCurrentRaceEvent);
    return true;
  }
  root = pool.Acquire(ContainerClass::WeekendContainer);
  if (root == nullptr) return false;
  BindWeekendRoot(root, pool, results, choice);
  root->Advance(m_pCurrentRaceEvent);
  if (root->Advance(m_pCurrentRaceEvent) == 1) {
    // A session to simulate: it runs to its end before the next one is reached.
    root->Update();
    root->Update();
    root->Advance(m_pCurrentRaceEvent);
  }
  return true;
}

void OLRaceGameModeConf::ReleaseWeekendRoot(EventContainer*& root, EventPool& pool) {
  if (root != nullptr) root->Reset();
  root = nullptr;
  pool.Clear();
}

bool OLRaceGameModeConf::IsQuickRaceRunning() {
  return IsEventRunning(GetEventContainer(), ContainerClass::OnlineQuickRaceContainer);
}
bool OLRaceGameModeConf::IsUniqueQualifyingRunning() {
  return IsEventRunning(GetEventContainer(), ContainerClass::OLUniqueQualifyingContainer);
}
bool OLRaceGameModeConf::IsUniqueQualifyingCompleted() {
  return IsEventCompleted(GetEventContainer(), ContainerClass::OLUniqueQualifyingContainer);
}
bool OLRaceGameModeConf::IsWeekendRunning() {
  return IsEventRunning(GetEventContainer(), ContainerClass::WeekendContainer);
}

}  // namespace GameData
