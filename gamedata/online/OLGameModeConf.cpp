/*
 * Tracks who takes part in an online session and lends remote players a rider record from a fixed
 * set. Records and owners are parallel arrays: the same index names a record and the participant
 * holding it, and a null owner id marks the record as free. The constructor sizes, keys and
 * registers the records; afterwards adding or updating a player may take or free one, and removing
 * him frees his. Taking a record also writes its id into the player's data, so the caller's object
 * changes.
 */
#include "gamedata/online/OLGameModeConf.h"

#include <cstdio>

#include "db/ProfileLookups.h"
#include "db/RaceLookups.h"
#include "db/records/ProfileRecords.h"
#include "db/records/RaceRecords.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/options/ParticipantsList.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"

namespace GameData {

const ClassID OLGameModeConf::s_ClassID("OLGameModeConf", nullptr);

namespace {

// The key of a looked-up record, or the null id.
template <class Record>
CObjectId KeyOrNull(const Record* record) {
  return record != nullptr ? record->m_Key : CObjectId();
}

}  // namespace

OLGameModeConf::OLGameModeConf() {
  m_pParticipantsList = MemNew<ParticipantsList>(kParticipantSlots);
  m_aRemoteCustomRiderRecords.Resize(kRemoteCustomRiders);
  m_aRemoteCustomRiderOwners.Resize(kRemoteCustomRiders);
  m_aRemoteCustomRiders.Reserve(kRemoteCustomRiders);
  // These pointers lead into the record array, so it must not be resized after this point: a
  // reallocation would leave them dangling. The key assignment below also needs the final sizes,
  // since it loops over both arrays.
  for (DynamicPilot& record : m_aRemoteCustomRiderRecords) m_aRemoteCustomRiders.PushBack(&record);
  AssignRemoteCustomPilotKeys(*this);
  RegisterDynamicPilotArray(&m_aRemoteCustomRiders);
}

OLGameModeConf::~OLGameModeConf() {
  MemDelete(m_pParticipantsList);
  m_pParticipantsList = nullptr;
  // The array was registered by address and is a member, so it has to leave the registry before
  // the members are destroyed at the end of this body.
  UnregisterDynamicPilotArray(&m_aRemoteCustomRiders);
}

void OLGameModeConf::AbortEvent() {
  // Both calls are virtual, so a derived mode first handles the finish, with aborted set, and then
  // ends the event.
  OnEventFinished(true);
  EndEvent();
}

void OLGameModeConf::AddPlayer(const ONLINE::PlayerDataRef& reference) {
  const ONLINE::PlayerDataRef player(reference);
  if (!player || m_pParticipantsList == nullptr) return;
  const ParticipantId id(player->Key);
  // The empty participant's key names no player: it would take a slot that reads as free.
  if (id == GetEmptyParticipant()) return;
  Participant* participant = nullptr;
  for (int i = 0; i < m_pParticipantsList->GetUsed(); ++i) {
    Participant* held = m_pParticipantsList->GetParticipant(i);
    if (held != nullptr && held->GetId() == id) {
      participant = held;
      // A player who is added again starts from clean flags; a remote one ends up with 1 + 8 = 9,
      // a local one with 1.
      participant->ClearFlags();
      break;
    }
  }
  if (participant == nullptr) participant = m_pParticipantsList->AddParticipant(id);
  // Without a participant the player gets no rider record either.
  if (participant == nullptr) return;
  participant->AddFlagBits(kFlagHuman);
  if (!player->IsLocal) participant->AddFlagBits(kFlagNotLocal);
  if (auto* data = participant->FindAddOn<ONLINE::OLPlayerDataAddOn>()) data->SetPlayerData(player);
  if (auto* info = participant->FindAddOn<OLParticipantInfoAddOn>()) {
    info->SetPlayerData(player);
    // A returning participant may still be marked as having left.
    info->HasLeft = 0;
  }
  BindRemoteCustomRider(*player.Get());
}

void OLGameModeConf::UpdatePlayer(const ONLINE::PlayerDataRef& reference) {
  const ONLINE::PlayerDataRef player(reference);
  if (player) BindRemoteCustomRider(*player.Get());
}

void OLGameModeConf::RemovePlayer(const ONLINE::PlayerDataRef& reference) {
  const ONLINE::PlayerDataRef player(reference);
  if (!player) return;
  const ParticipantId id(player->Key);
  if (m_pParticipantsList != nullptr) m_pParticipantsList->RemoveParticipant(id);
  ReleaseRemoteCustomRider(id);
}

void OLGameModeConf::BindRemoteCustomRider(ONLINE::PlayerData& player) {
  // This returns before any release, so a record already bound to such a player stays bound.
  if (player.IsLocal || player.BaseValue == 4) return;
  const ParticipantId id(player.Key);
  if (player.PilotId == CObjectId("CUSTOM_PILOT")) {
    AssignRemoteCustomRider(id, player);
  } else {
    ReleaseRemoteCustomRider(id);
  }
}

CObjectId OLGameModeConf::AssignRemoteCustomRider(const ParticipantId& id, ONLINE::PlayerData& player) {
  // The participant's own record is searched for first, so a repeated call refills it instead of
  // taking a second one. With owners A, null, B, participant B gets index 2 and a new C gets index
  // 1.
  int slot = m_aRemoteCustomRiderOwners.Find(id);
  if (slot < 0) slot = m_aRemoteCustomRiderOwners.Find(ParticipantId(CObjectId()));
  if (slot < 0 || slot >= m_aRemoteCustomRiderRecords.Count()) return CObjectId();
  m_aRemoteCustomRiderOwners[slot] = id;
  DynamicPilot& record = m_aRemoteCustomRiderRecords[slot];
  player.PilotId = record.GetId();

  // Every setter below runs even when its lookup finds nothing: the null id then overwrites what
  // the record's previous owner left there.
  record.SetColor(KeyOrNull(DB::GetColorAt(player.ColorIndex)));
  record.SetNationKey(KeyOrNull(DB::FindNation(player.NationId)));
  record.SetHelmetId(KeyOrNull(DB::GetHelmetAt(static_cast<KIV::uint32>(player.HelmetIndex & 0xFFFFFFFFu))));
  record.SetFont(KeyOrNull(DB::GetRiderFontAt(player.FontIndex)));
  record.SetRaceNumber(player.RaceNumber);
  record.SetHeight(player.Height);
  record.SetNickName(player.Name.c_str());
  record.SetRidingStyleId(KeyOrNull(DB::GetRidingStyleAt(player.RidingStyleIndex)));
  const CObjectId teamKey = KeyOrNull(DB::FindTeam(player.TeamId));
  record.SetTeamKey(teamKey);
  // The vehicle follows from the team and is not read from the player's data.
  record.SetVehicleId(GetTeamVehicleId(teamKey));
  return record.GetId();
}

bool OLGameModeConf::ReleaseRemoteCustomRider(const ParticipantId& id) {
  const int slot = m_aRemoteCustomRiderOwners.Find(id);
  if (slot < 0) return false;
  m_aRemoteCustomRiderOwners[slot] = ParticipantId(CObjectId());
  return true;
}

DynamicPilot* OLGameModeConf::GetRemoteCustomRider(int index) {
  return index >= 0 && index < m_aRemoteCustomRiderRecords.Count() ? &m_aRemoteCustomRiderRecords[index] : nullptr;
}

const ParticipantId& OLGameModeConf::GetRemoteCustomRiderOwner(int index) const {
  return index >= 0 && index < m_aRemoteCustomRiderOwners.Count() ? m_aRemoteCustomRiderOwners[index]
                                                                  : GetEmptyParticipant();
}

void AssignRemoteCustomPilotKeys(OLGameModeConf& configuration) {
  char name[32];
  for (int i = 0; i < configuration.m_aRemoteCustomRiderRecords.Count(); ++i) {
    // The eleven shared keys first; a longer roster names its further slots the same way.
    if (i + 1 < GameDataIds::kCustomPilotCount) {
      // Entry 0 of the shared table is passed over: record 0 takes entry 1, record 1 takes entry
      // 2.
      configuration.m_aRemoteCustomRiderRecords[i].Key = GameDataIds::kCustomPilots[i + 1];
      continue;
    }
    // Index 11 would become REMOTE_CUSTOM_PILOT12. The 19 letters, at most 10 digits and the
    // terminator fit in the 32 bytes.
    std::snprintf(name, sizeof name, "REMOTE_CUSTOM_PILOT%d", i + 1);
    configuration.m_aRemoteCustomRiderRecords[i].Key = CObjectId(name);
  }
  // Every binding is dropped here, so a call during a session would free records that players
  // still use.
  for (ParticipantId& owner : configuration.m_aRemoteCustomRiderOwners) owner = ParticipantId(CObjectId());
}

KIV::Metadata::Class* OLGameModeConf::GetMetadata() {
  using T = OLGameModeConf;
  // The class has pure virtual methods, so it is described as not creatable.
  return DescribeClass<T, 1, kNotCreatable>(
      {"GameData::OLGameModeConf", nullptr, CObjectId::ValueOfName("OLGameModeConf"), "ClassID"},
      [](ClassProperties& p) { p.AddGetter<ParticipantId, T>("LocalParticipantId", &T::GetLocalParticipantId); });
}

namespace {
// Initialising this constant builds the class description during static initialisation; nothing
// reads the pointer here, hence the attribute.
[[maybe_unused]] const KIV::Metadata::Class* const g_OLGameModeConfClass = OLGameModeConf::GetMetadata();
}  // namespace

}  // namespace GameData
