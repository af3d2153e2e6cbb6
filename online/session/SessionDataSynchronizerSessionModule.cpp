/*
 * Copies a table of 64-bit values from the host to the clients, sending only those that changed.
 * Update builds the message from the table's changed mask, and OnSessionDataUpdate checks sender,
 * mask and length before the table reads anything. On both sides bit i of the mask stands for
 * value i. The module does not own the table.
 */
#include "online/session/SessionDataSynchronizerSessionModule.h"

#include <bit>

#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "online/session/OnlineSessionBase.h"
#include "online/session/SessionMessages.h"
#include "online/sync/SessionDataSynchronizer.h"

namespace ONLINE {

namespace {

const KIV::LogContext& SyncLog() {
  static const KIV::LogContext log("/GAME/ONLINE/SESSION");
  return log;
}

}  // namespace

const ClassID ISessionDataSynchronizerSessionModule::s_ClassID("ISessionDataSynchronizerSessionModule",
                                                                &ISessionModule::s_ClassID);
const ClassID SessionDataSynchronizerSessionModule::s_ClassID("SessionDataSynchronizerSessionModule",
                                                               &ISessionDataSynchronizerSessionModule::s_ClassID);

SessionDataSynchronizerSessionModule::SessionDataSynchronizerSessionModule(OnlineSessionBase* session)
    : ISessionDataSynchronizerSessionModule(session) {
  RegisterMessage(kMsgSessionDataUpdate,
                  new NET::MsgExecutor<SessionDataSynchronizerSessionModule>(
                      this, &SessionDataSynchronizerSessionModule::OnSessionDataUpdate));
}

SessionDataSynchronizerSessionModule::~SessionDataSynchronizerSessionModule() = default;

void SessionDataSynchronizerSessionModule::Update(float seconds) {
  (void)seconds;
  if (m_pSession == nullptr || !m_pSession->IsHost() || m_pTable == nullptr) return;
  const int count = m_pTable->GetCount();
  if (count == 0) return;
  // Keeps only bits that have a value behind them: a count of 3 gives (1 << 3) - 1, or binary 111.
  // Shifting a 32-bit number by 32 is undefined, so a full table gets all ones separately.
  const KIV::uint32 within = count >= 32 ? ~0u : (1u << count) - 1;
  const KIV::uint32 mask = m_pTable->GetChangedMask() & within;
  if (mask == 0) return;
  NET::BitStream stream;
  stream.WriteUInt8(kMsgSessionDataUpdate);
  stream.WriteUInt32(mask);
  for (int i = 0; i < count; ++i) {
    if ((mask & (1u << i)) != 0) stream.WriteUInt64(m_pTable->GetValue(i).Data);
  }
  m_pSession->SendToAll(stream);
  m_pTable->ClearValues();
}

bool SessionDataSynchronizerSessionModule::OnSessionDataUpdate(const NET::BitStream& stream, KIV::uint64 sender) {
  // The host's own table is the source, so a message that reaches the host is dropped but counts
  // as handled.
  if (m_pSession == nullptr || m_pSession->IsHost()) return true;
  if (sender != m_pSession->GetHostId()) {
    SyncLog().Warning("session data (message 73) from %016llx, which does not host the session: refused",
                      static_cast<unsigned long long>(sender));
    return false;
  }
  if (m_pTable == nullptr) return true;
  const KIV::uint32 mask = stream.ReadUInt32();
  if (stream.HasFailed()) {
    SyncLog().Warning("session data (message 73) of %u bytes has no mask: refused", stream.GetByteLength());
    return false;
  }
  const int count = m_pTable->GetCount();
  // Bits from count upwards must be zero: with a count of 5, mask 0x20 shifts down to 1 and is
  // refused. From 32 on every bit names a value and the shift would be undefined, so it is
  // skipped.
  if (count < 32 && (mask >> count) != 0) {
    SyncLog().Warning("session data (message 73) names values past the %d of the table (mask %08x): refused", count,
                      mask);
    return false;
  }
  // One set bit is one value: mask 0x0B has three, which at 8 bytes each need 192 bits.
  const KIV::uint32 needed = static_cast<KIV::uint32>(std::popcount(mask)) * BaseSessionDataSynchronizer::kWireBytes * 8;
  if (stream.GetRemainingBits() < needed) {
    SyncLog().Warning("session data (message 73) holds %u of the %u bits its mask names: refused",
                      stream.GetRemainingBits(), needed);
    return false;
  }
  // Observers are notified after the table has read the values, so they find the new ones.
  m_pTable->OnReceive(stream, mask);
  m_pSession->Notify(kNoteSessionData, 0);
  return true;
}

}  // namespace ONLINE
