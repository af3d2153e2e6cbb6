/*
 * Keeps the session's player records by passing calls on to one owned container, and adds what the
 * container does not do: a status limit on received records and the mark on the local player's
 * own. A received record is parsed twice from the same position, first into a throwaway probe,
 * then by the container.
 */
#include "online/session/PlayerDataSessionModule.h"

#include "online/session/OnlineSessionBase.h"
#include "online/session/SessionMatchMakerAccess.h"

namespace ONLINE {

const ClassID IPlayerDataSessionModule::s_ClassID("IPlayerDataSessionModule", &ISessionModule::s_ClassID);
const ClassID PlayerDataSessionModule::s_ClassID("PlayerDataSessionModule", &IPlayerDataSessionModule::s_ClassID);


PlayerDataSessionModule::PlayerDataSessionModule(OnlineSessionBase* session)
    : IPlayerDataSessionModule(session), m_pContainer(std::make_unique<TPlayerDataContainer<PlayerData>>()) {}

PlayerDataSessionModule::~PlayerDataSessionModule() = default;

void PlayerDataSessionModule::RemovePlayer(KIV::uint64 id) { m_pContainer->Remove(id); }

bool PlayerDataSessionModule::ReadPlayerData(const NET::BitStream& stream, KIV::uint64& id, bool& existed) {
  // The record comes from another machine: its status is checked before a held record takes it.
  const KIV::uint32 start = stream.GetPosition();
  PlayerData probe;
  probe.Deserialize(stream);
  if (stream.HasFailed()) return false;
  if (probe.BaseValue > kMaxStatus) {
    // Failing the stream as well shows the refusal to code that looks only at the stream. Status 6
    // still passes, 7 does not.
    stream.MarkFailed();
    return false;
  }
  // The probe has consumed the record; without going back, the container would parse whatever
  // follows it.
  stream.SetPosition(start);
  if (!m_pContainer->ReadRecord(stream, id, existed)) return false;
  if (PlayerDataRef record = m_pContainer->Find(id)) {
    // Set on the held record after both an insert and an update, so the mark rests on this
    // machine's own peer id.
    record->IsLocal = m_pSession != nullptr && id == m_pSession->GetLocalPeerId();
  }
  return true;
}

PlayerDataRef PlayerDataSessionModule::GetPlayerData(KIV::uint64 id) const { return m_pContainer->Find(id); }

PlayerDataRef PlayerDataSessionModule::GetLocalPlayerData() const {
  if (m_pSession == nullptr) return PlayerDataRef();
  const SessionPlayerEntry* local = m_pSession->GetLocalEntry();
  return local != nullptr ? m_pContainer->Find(local->m_Id) : PlayerDataRef();
}

void PlayerDataSessionModule::Clear() { m_pContainer->Clear(); }

void PlayerDataSessionModule::SetContainer(TPlayerDataContainer<PlayerData>* container) {
  // Takes ownership and deletes the old container; its records are not carried over. Resetting to
  // the pointer already held would delete the container still in use, hence the second test.
  if (container != nullptr && container != m_pContainer.get()) m_pContainer.reset(container);
}

}  // namespace ONLINE
