/*
 * Holds a game record for each player id and sends the local player's to the others. When the
 * session reports a player, a player-data record is built and put in the player-data module's
 * container, and a fresh game record is made here. Later messages update the game record and
 * notify the session. The fill functor, when set, completes the local player's data before it is
 * stored, and again on joining before it is sent.
 */
#include "online/session/PlayerGameDataSessionModule.h"

#include <algorithm>

#include "db/CrossLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/online/PlayerData.h"
#include "net/BitStream.h"
#include "online/session/OnlineSessionBase.h"
#include "online/session/PlayerDataSessionModule.h"
#include "online/session/SessionMatchMakerAccess.h"

namespace ONLINE {

const ClassID IPlayerGameDataSessionModule::s_ClassID("IPlayerGameDataSessionModule", &ISessionModule::s_ClassID);
const ClassID PlayerGameDataSessionModule::s_ClassID("PlayerGameDataSessionModule",
                                                     &IPlayerGameDataSessionModule::s_ClassID);

namespace {

// The first rider of the match category's roster; the null id when the category or roster is unknown.
CObjectId DefaultRiderOfCategory(const MatchData& matchData) {
  const KIV::int32 number = matchData.GetIntValue("category", -1);
  // -1 stands for a match without a category and must be caught before the cast, which would turn
  // it into 4294967295.
  if (number == -1) return CObjectId();
  const DB::Category* category = DB::FindCategoryByNumber(static_cast<KIV::uint32>(number));
  if (category == nullptr) return CObjectId();
  DB::IRoster* roster = DB::FindDefaultModeCategoryRoster(category->m_Key);
  if (roster == nullptr || roster->GetCount() == 0) return CObjectId();
  const DB::IRosterItem* first = roster->GetAt(0);
  return first != nullptr ? first->GetId() : CObjectId();
}

}  // namespace

PlayerGameDataSessionModule::PlayerGameDataSessionModule(OnlineSessionBase* session)
    : IPlayerGameDataSessionModule(session) {}

PlayerGameDataSessionModule::~PlayerGameDataSessionModule() { m_Records.clear(); }

KIV::uint64 PlayerGameDataSessionModule::LocalId() const {
  // 0 without a session. The broadcast methods test the session too, so a record held under id 0
  // is not sent then.
  return m_pSession != nullptr ? m_pSession->GetLocalPeerId() : 0;
}

// A missing id gets a default record whose m_ParticipantId is still 0, so callers set that field
// themselves. Use Find where a lookup must not create a record.
PlayerGameData& PlayerGameDataSessionModule::Obtain(KIV::uint64 id) { return m_Records[id]; }

PlayerGameData* PlayerGameDataSessionModule::Find(KIV::uint64 id) {
  auto at = m_Records.find(id);
  return at != m_Records.end() ? &at->second : nullptr;
}

const PlayerGameData* PlayerGameDataSessionModule::Find(KIV::uint64 id) const {
  auto at = m_Records.find(id);
  return at != m_Records.end() ? &at->second : nullptr;
}

void PlayerGameDataSessionModule::OnJoined() {
  // The functor changes the held record in place, so it has to run before BroadcastLocalPlayerData
  // for the others to get the filled values.
  FillLocalPlayerData();
  BroadcastShortStats();
  if (m_pSession != nullptr) m_pSession->BroadcastLocalPlayerData();
}

void PlayerGameDataSessionModule::OnLocalPlayerKnown(const SessionPlayerEntry* entry) {
  if (entry == nullptr || m_pSession == nullptr) return;
  PlayerData record;
  record.Key = entry->m_Id;
  // Names longer than the record's fixed text are cut to its maximum length.
  const int length = std::min<int>(static_cast<int>(entry->m_Name.size()), PlayerData::NameText::MaxLength());
  record.Name.Assign(entry->m_Name.c_str(), length);
  record.BaseValue = entry->m_Spectator ? kStatusSessionDefined : kStatusLobby;
  record.PilotId = DefaultRiderOfCategory(m_pSession->GetMatchData());
  const bool local = entry->m_Id == LocalId();
  // Runs after the defaults are set, so the functor can override the status and rider chosen
  // above; other players' records keep those defaults.
  if (local && m_pFillFunctor != nullptr) (*m_pFillFunctor)(&record);
  TPlayerDataContainer<PlayerData>* container = m_pSession->GetPlayerDataModule()->GetContainer();
  if (container->Insert(record, entry->m_Id)) {
    // Insert stores a copy, so the mark goes on the held record, not on the local one. References
    // taken to an earlier record of this id keep the old object.
    if (PlayerDataRef held = container->Find(entry->m_Id)) held->IsLocal = local;
  }
  PlayerGameData& game = Obtain(entry->m_Id);
  // Clears values and statistics left from an earlier entry under the same id; the host value is
  // back at -1.
  game = PlayerGameData();
  game.m_ParticipantId = entry->m_Id;
}

void PlayerGameDataSessionModule::OnGameDataReceived(const PlayerGameData& record) {
  const KIV::uint64 id = record.m_ParticipantId;
  PlayerGameData& held = Obtain(id);
  held.m_ParticipantId = id;
  held.m_Value = record.m_Value;
  const bool host = m_pSession != nullptr && m_pSession->IsHost();
  // The host keeps its own host value whatever a client sends. On a client, the -1 of a record
  // without a host value is skipped, while 0 is taken.
  if (!host && record.m_HostValue >= 0) held.m_HostValue = record.m_HostValue;
  if (id == LocalId()) BroadcastGameData();
  // The pointer is to a local variable, valid only until this method returns; a listener that
  // needs the id later must copy it.
  if (m_pSession != nullptr) m_pSession->NotifyPointer(kNotePlayerChanged, &id);
}

void PlayerGameDataSessionModule::SetShortStats(const OLPlayerShortStats& stats, KIV::uint64 id) {
  PlayerGameData& held = Obtain(id);
  held.m_ParticipantId = id;
  held.m_ShortStats.Assign(stats);
  if (m_pSession != nullptr) m_pSession->NotifyPointer(kNotePlayerChanged, &id);
}

bool PlayerGameDataSessionModule::BroadcastShortStats() {
  const PlayerGameData* local = Find(LocalId());
  if (local == nullptr || m_pSession == nullptr) return false;
  NET::BitStream stream;
  local->m_ShortStats.Serialize(stream);
  return !stream.HasFailed() && m_pSession->SendToAll(stream);
}

bool PlayerGameDataSessionModule::BroadcastGameData() {
  const PlayerGameData* local = Find(LocalId());
  if (local == nullptr || m_pSession == nullptr) return false;
  NET::BitStream stream;
  if (!local->Write(stream, m_pSession->IsHost())) return false;
  return m_pSession->SendToAll(stream);
}

void PlayerGameDataSessionModule::FillLocalPlayerData() {
  if (m_pSession == nullptr || m_pFillFunctor == nullptr) return;
  // The reference shares the container's record, so what the functor writes is seen by other
  // holders of it at once.
  PlayerDataRef local = m_pSession->GetPlayerData(LocalId());
  if (local) (*m_pFillFunctor)(local.Get());
}

}  // namespace ONLINE
