#pragma once
// The two things the game data asks of the online session layer before that layer exists in full:
// whether this machine hosts the current session, and the message identifier of the short
// statistics that the online manager records when it is created. The online layer installs its
// host test; with none installed (no session) this machine is not the host.
#include "kiv/core/Types.h"

namespace ONLINE {

using HostQuery = bool (*)();

// Null removes the test.
void SetHostQuery(HostQuery query);
// ONLINE::OnlineSessionBase::IsHost of the current session; false without a session.
bool IsLocalMachineHost();

// The identifier the short-statistics records are sent with (93 unless the manager records another).
void SetShortStatsMessageId(KIV::uint8 id);
KIV::uint8 GetShortStatsMessageId();

}  // namespace ONLINE
