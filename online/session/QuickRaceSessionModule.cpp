/*
 * Sends the qualifying's results from the host, loads them into a spectator's configuration, and
 * tells the base's race-setup handling whether this machine runs the step the host named.
 */
#include "online/session/QuickRaceSessionModule.h"

#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "online/session/GameModeConfAccess.h"
#include "online/session/OnlineSessionBase.h"

namespace ONLINE {

const ClassID QuickRaceSessionModule::s_ClassID("QuickRaceSessionModule", &BaseGameModeSessionModule::s_ClassID);

bool QuickRaceSessionModule::RunsStep(KIV::uint64 stepId) {
  // Needs a configuration; OnRaceSetup returns before calling this when there is none.
  if (stepId == s_QualifyingStep.ToUInt64()) return m_pConfiguration->IsUniqueQualifyingRunning();
  if (stepId == s_RaceStep.ToUInt64()) return m_pConfiguration->IsQuickRaceRunning();
  // A step other than these two counts as run, so it does not make the client leave the session.
  return true;
}

void QuickRaceSessionModule::SendRaceResults() {
  if (m_pSession == nullptr || m_pConfiguration == nullptr || !m_pSession->IsHost()) return;
  NET::BitStream stream;
  stream.WriteUInt8(kMsgRaceResults);
  const bool completed = m_pConfiguration->IsUniqueQualifyingCompleted();
  // The bit is sent even when the qualifying is not complete: the message is then 9 bits long and
  // the receiver accepts it with nothing to load.
  stream.WriteBit(completed);
  if (completed) m_pConfiguration->WriteQualifyingResults(stream);
  if (!stream.HasFailed()) m_pSession->SendToAll(stream);
}

bool QuickRaceSessionModule::OnRaceResults(const NET::BitStream& stream, KIV::uint64 sender) {
  if (!FromHost(sender, "race results")) return false;
  // True means the message was acceptable, not that results were loaded; a player who races
  // ignores it unread.
  if (m_pSession == nullptr || !m_pSession->IsLocalSpectator() || m_pConfiguration == nullptr) return true;
  const bool present = stream.ReadBit();
  if (stream.HasFailed()) return false;
  if (!present || !m_pConfiguration->IsUniqueQualifyingRunning()) return true;
  if (m_pConfiguration->ReadQualifyingResults(stream) && !stream.HasFailed()) return true;
  static const KIV::LogContext log("/GAME/ONLINE/SESSION/MODE");
  log.Warning("quick race results of %u bytes from the host do not read: refused", stream.GetByteLength());
  return false;
}

}  // namespace ONLINE
