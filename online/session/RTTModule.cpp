/*
 * Turns the round-trip time the match-maker lists for a player into a quality from 0 to 4; it
 * measures nothing itself.
 */
#include "online/session/RTTModule.h"

#include "online/session/OnlineSessionBase.h"
#include "online/session/SessionMatchMakerAccess.h"

namespace ONLINE {

const ClassID IRTTModule::s_ClassID("IRTTModule", &ISessionModule::s_ClassID);
const ClassID RTTModule::s_ClassID("RTTModule", &IRTTModule::s_ClassID);

int RTTModule::GetConnectionQuality(KIV::uint64 id) const {
  if (m_pSession == nullptr || id == m_pSession->GetLocalPeerId()) return 0;
  ISessionMatchMakerAccess* matchMaker = m_pSession->GetMatchMaker();
  const SessionPlayerEntry* entry = matchMaker != nullptr ? matchMaker->GetEntry(id) : nullptr;
  const KIV::uint32 roundTrip = entry != nullptr ? entry->m_RoundTripMs : 500;
  // The limits are exclusive and the first match wins: 59 gives 4, 60 gives 3, 170 gives 0, as
  // does the 500 of an unlisted player.
  if (roundTrip < 60) return 4;
  if (roundTrip < 80) return 3;
  if (roundTrip < 110) return 2;
  if (roundTrip < 170) return 1;
  return 0;
}

}  // namespace ONLINE
