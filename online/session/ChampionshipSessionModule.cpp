/*
 * Carries championship results from the host to spectators and answers whether a weekend step
 * runs. The host writes a message id and the results into one stream and sends it to all. A
 * receiver checks the sender before anything else, then reads the results only if it is a
 * spectator.
 */
#include "online/session/ChampionshipSessionModule.h"

#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "online/session/GameModeConfAccess.h"
#include "online/session/OnlineSessionBase.h"

namespace ONLINE {

const ClassID ChampionshipSessionModule::s_ClassID("ChampionshipSessionModule", &BaseGameModeSessionModule::s_ClassID);

bool ChampionshipSessionModule::RunsStep(KIV::uint64 stepId) {
  if (stepId == s_QualifyingStep.ToUInt64()) return m_pConfiguration->IsUniqueQualifyingRunning();
  if (stepId == s_RaceStep.ToUInt64()) return m_pConfiguration->IsQuickRaceRunning();
  // Step ids other than qualifying and race do not depend on the configuration.
  return true;
}

void ChampionshipSessionModule::SendRaceResults() {
  if (m_pSession == nullptr || m_pConfiguration == nullptr || !m_pSession->IsHost()) return;
  NET::BitStream stream;
  stream.WriteUInt8(kMsgRaceResults);
  m_pConfiguration->WriteChampionshipResults(stream);
  // A stream that failed while being written is not sent.
  if (!stream.HasFailed()) m_pSession->SendToAll(stream);
}

bool ChampionshipSessionModule::OnRaceResults(const NET::BitStream& stream, KIV::uint64 sender) {
  if (!FromHost(sender, "race results")) return false;
  // True accepts the message unread; false is kept for a wrong sender or unreadable results.
  if (m_pSession == nullptr || !m_pSession->IsLocalSpectator() || m_pConfiguration == nullptr) return true;
  if (m_pConfiguration->ReadChampionshipResults(stream) && !stream.HasFailed()) return true;
  static const KIV::LogContext log("/GAME/ONLINE/SESSION/MODE");
  log.Warning("championship results of %u bytes from the host do not read: refused", stream.GetByteLength());
  return false;
}

}  // namespace ONLINE
