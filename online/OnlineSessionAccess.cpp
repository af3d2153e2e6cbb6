/*
 * Holds one host test and one message identifier for the whole program; the test runs at each
 * question and its answer is not stored.
 */
#include "online/OnlineSessionAccess.h"

namespace ONLINE {

namespace {
HostQuery g_hostQuery = nullptr;
KIV::uint8 g_shortStatsMessageId = 93;
}  // namespace

void SetHostQuery(HostQuery query) { g_hostQuery = query; }
bool IsLocalMachineHost() { return g_hostQuery != nullptr && g_hostQuery(); }

void SetShortStatsMessageId(KIV::uint8 id) { g_shortStatsMessageId = id; }
KIV::uint8 GetShortStatsMessageId() { return g_shortStatsMessageId; }

}  // namespace ONLINE
