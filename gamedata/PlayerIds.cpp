/*
 * Maps local player indexes to identifiers and uses the first two of them to rank players ahead of
 * riders in a sort.
 */
#include "gamedata/PlayerIds.h"

#include "db/DBLookups.h"

namespace GameData {

CObjectId GetPlayerId(int localPlayer) {
  static const CObjectId kPlayers[] = {CObjectId("Player0"), CObjectId("Player1"), CObjectId("Player2"),
                                       CObjectId("Player3")};
  return localPlayer >= 0 && localPlayer < 4 ? kPlayers[localPlayer] : CObjectId();
}

namespace {
// 0 or 1 for the first two local players, -1 otherwise.
int FrontPlayerIndex(const CObjectId& id) {
  if (id == GetPlayerId(0)) return 0;
  if (id == GetPlayerId(1)) return 1;
  return -1;
}
}  // namespace

bool LessByPlayerOrder(const CObjectId& a, const CObjectId& b) {
  const int playerA = FrontPlayerIndex(a);
  const int playerB = FrontPlayerIndex(b);
  if (playerA >= 0 && playerB >= 0) return playerA < playerB;
  if (playerA >= 0) return true;
  if (playerB >= 0) return false;
  // The unsigned cast sends a negative index to the end: -1 becomes 4294967295. Players 2 and 3
  // are ranked here too, like riders.
  return static_cast<unsigned>(DB::GetPilotIndex(a)) < static_cast<unsigned>(DB::GetPilotIndex(b));
}

}  // namespace GameData
