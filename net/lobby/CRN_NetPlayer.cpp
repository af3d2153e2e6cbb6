/*
 * Extends the base reset by dropping the profile pointer without deleting it.
 */
#include "net/lobby/CRN_NetPlayer.h"

namespace NET {

void CRN_NetPlayer::Reset() {
  CNetPlayerBase::Reset();
  m_profile = nullptr;
}

}  // namespace NET
