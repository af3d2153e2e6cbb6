/*
 * Reads the event's challenge list from a received block; if the stream reports a failed read, the
 * partly filled list is emptied and the caller gets false.
 */
#include "modules/game/ChallengesModule.h"

#include "kiv/core/LogContext.h"
#include "net/BitStream.h"

const ClassID ChallengesModule::s_ClassID("ChallengesModule", &IChallengesModule::s_ClassID);

bool ChallengesModule::ReadChallengeList(const NET::BitStream& stream) {
  m_List.Deserialize(stream);
  if (!stream.HasFailed()) return true;
  static const KIV::LogContext log("/GAME/MODULES/CHALLENGES");
  log.Warning("the challenge list received is damaged: the event has no challenges");
  m_List.m_Entries.Clear();
  return false;
}
