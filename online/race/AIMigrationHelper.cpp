/*
 * Keeps a list of pending AI entries on the host and empties it by giving each rider's
 * synchronised object a new owner. Register and a leaving player fill the list; Tick, which does
 * nothing until the helper is armed, spreads the riders and then sends the owners out. Host and
 * clients both go through AssignOwner, which switches the local driving to match and raises the
 * changed flag that Tick reads after spreading. On a client the work starts from a received table
 * instead, and the pending list plays no part.
 */
#include "online/race/AIMigrationHelper.h"

#include <algorithm>

#include "gamelib/AbsRace/AbsRace.h"
#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "online/race/NetRaceAccess.h"
#include "online/race/NetRaceMessages.h"
#include "online/race/NetRaceMng.h"
#include "online/session/OnlineSessionBase.h"
#include "online/session/SessionMatchMakerAccess.h"

namespace ONLINE {

namespace {

// Built on the first call, so no other file's static initialisation has to run before it.
const KIV::LogContext& MigrationLog() {
  static const KIV::LogContext log("/GAME/ONLINE/RACE");
  return log;
}

// The %llx in the log lines needs exactly unsigned long long, whatever type KIV::uint64 is on the
// platform.
unsigned long long MigrationHex(KIV::uint64 value) { return static_cast<unsigned long long>(value); }

// Codes handed to NotifyResultsTakenOver. The finish is tested first, so one takeover sends at
// most one of them.
constexpr int kNoteFinishedElsewhere = 201;
constexpr int kNoteLapsElsewhere = 203;

}  // namespace

// The list is emptied before the host test, so a repeated call adds no entry twice and a client
// ends with none pending.
void AIMigrationHelper::Register() {
  m_Pending.clear();
  if (!m_Manager.IsHost()) return;
  for (int i = 0; i < m_Manager.GetEntryCount(); ++i) {
    const NetRaceMng::Entry* entry = m_Manager.GetEntry(i);
    if (entry != nullptr && entry->IsAI()) m_Pending.push_back(i);
  }
}

void AIMigrationHelper::Clear() {
  m_Pending.clear();
  m_bArmed = false;
  m_bChanged = false;
}

Synchronizable* AIMigrationHelper::ObjectOf(int entry) const {
  const NetRaceMng::Entry* found = m_Manager.GetEntry(entry);
  return found != nullptr ? m_Manager.GetSynchronizer().FindObject(found->m_SyncKey) : nullptr;
}

int AIMigrationHelper::HostEntryIndex() const { return m_Manager.GetHostEntryIndex(); }

// Each rider goes to the host at once and is also listed as pending, so he has an owner while no
// candidate exists or the helper is not armed yet. The closing Tick spreads him in the same call
// if it can.
void AIMigrationHelper::OnParticipantLeft(KIV::uint64 playerId) {
  if (!m_Manager.IsHost()) return;
  const NetRaceMng::Entry* host = m_Manager.GetHostEntry();
  const KIV::uint64 hostPlayer = host != nullptr ? host->m_Id.m_PlayerId : m_Manager.GetHostId();
  for (int i = 0; i < m_Manager.GetEntryCount(); ++i) {
    const NetRaceMng::Entry* entry = m_Manager.GetEntry(i);
    if (entry == nullptr || !entry->IsAI()) continue;
    Synchronizable* object = ObjectOf(i);
    if (object == nullptr || object->GetOwner() != playerId) continue;
    // A rider may already be pending from Register; listed twice, he would be handed out twice and
    // count twice in the loads.
    if (std::find(m_Pending.begin(), m_Pending.end(), i) == m_Pending.end()) m_Pending.push_back(i);
    AssignOwner(object, hostPlayer);
  }
  Tick();
}

void AIMigrationHelper::Tick() {
  if (!m_bArmed || !m_Manager.IsHost()) return;
  // Spreading comes first because it may raise the changed flag; the new owners then go out in the
  // same call.
  if (!m_Pending.empty()) Redistribute();
  if (m_bChanged) BroadcastOwners();
}

std::vector<AIMigrationHelper::Candidate> AIMigrationHelper::GatherCandidates() const {
  std::vector<Candidate> candidates;
  OnlineSessionBase* session = m_Manager.GetSession();
  ISessionMatchMakerAccess* matchMaker = session != nullptr ? session->GetMatchMaker() : nullptr;
  if (matchMaker == nullptr) return candidates;
  // Indexed by entry. It is filled through the driver's m_Index and read by loop position below,
  // so the two must stay equal.
  std::vector<int> load(static_cast<size_t>(m_Manager.GetEntryCount()), 0);
  for (int i = 0; i < m_Manager.GetEntryCount(); ++i) {
    const NetRaceMng::Entry* entry = m_Manager.GetEntry(i);
    // A pending rider is about to be given away, so he must not count against the player who holds
    // him for now.
    if (entry == nullptr || !entry->IsAI() || std::find(m_Pending.begin(), m_Pending.end(), i) != m_Pending.end()) {
      continue;
    }
    const Synchronizable* object = ObjectOf(i);
    if (object == nullptr) continue;
    NetParticipantKey owner;
    owner.m_PlayerId = object->GetOwner();
    if (const NetRaceMng::Entry* driver = m_Manager.FindParticipant(owner)) ++load[static_cast<size_t>(driver->m_Index)];
  }
  for (int i = 0; i < m_Manager.GetEntryCount(); ++i) {
    const NetRaceMng::Entry* entry = m_Manager.GetEntry(i);
    if (entry == nullptr || entry->IsAI() || entry->m_LocalReplica || !entry->IsConnected()) continue;
    const SessionPlayerEntry* player = matchMaker->GetEntry(entry->m_Id.m_PlayerId);
    if (player == nullptr) continue;
    Candidate candidate;
    candidate.m_Entry = i;
    candidate.m_LinkFigure = player->m_LinkFigure;
    candidate.m_Load = load[static_cast<size_t>(i)];
    candidate.m_Host = i == HostEntryIndex();
    candidates.push_back(candidate);
  }
  return candidates;
}

void AIMigrationHelper::Redistribute() {
  INetRaceOnlineAccess* race = m_Manager.GetRace();
  // Without a race the value is -1, which counts as not late. With the limit at 5 seconds, 4.9 is
  // late and 5.0 is not.
  const float extraTime = race != nullptr ? race->GetMaxRaceExtraTime() : -1.0f;
  // Too late in the race to hand a rider to a machine that has to pick him up first.
  const bool late = extraTime >= 0.0f && extraTime < kLateExtraTime;
  const NetRaceMng::Entry* host = m_Manager.GetHostEntry();
  const KIV::uint64 hostPlayer = host != nullptr ? host->m_Id.m_PlayerId : m_Manager.GetHostId();
  std::vector<int> stay;
  for (int index : m_Pending) {
    const NetRaceMng::Entry* entry = m_Manager.GetEntry(index);
    Synchronizable* object = ObjectOf(index);
    // Such an entry is dropped from the list for good, not tried again on the next Tick.
    if (entry == nullptr || object == nullptr) continue;  // nothing to hand over
    if (late || entry->Has(kFlagKeepOnHost)) {
      AssignOwner(object, hostPlayer);
    } else {
      stay.push_back(index);
    }
  }
  m_Pending.swap(stay);

  std::vector<Candidate> candidates = GatherCandidates();
  // The riders left in the list wait here, and a later Tick tries them again.
  if (candidates.empty()) return;
  // The scores are compared afresh after each pick. Say five riders wait, and the candidates are a
  // client, first in the list, and the host, both with link figure 3 and no load. The client
  // scores 5 against 3 and takes two; at 3 against 3 the earlier candidate wins, so it takes two
  // more; at 1 against 3 the host takes the last.
  while (!m_Pending.empty()) {
    Candidate* best = &candidates.front();
    for (Candidate& candidate : candidates) {
      if (candidate.Score() > best->Score()) best = &candidate;
    }
    const NetRaceMng::Entry* driver = m_Manager.GetEntry(best->m_Entry);
    const int count = std::min<int>(static_cast<int>(m_Pending.size()), kRidersPerPick);
    for (int n = 0; n < count; ++n) {
      const int index = m_Pending.back();
      m_Pending.pop_back();
      AssignOwner(ObjectOf(index), driver->m_Id.m_PlayerId);
    }
    // GatherCandidates is not run again within the loop, so the load is raised here; otherwise the
    // same candidate would win every pick.
    best->m_Load += count;
  }
}

// Sends the whole table, not just the changes, with each row at its entry's index.
void AIMigrationHelper::BroadcastOwners() {
  NetAIOwnershipTable table;
  const int count = std::clamp(m_Manager.GetEntryCount(), 0, NetAIOwnershipTable::kMaxEntries);
  table.m_Count = count;
  for (int i = 0; i < count && i < NetAIOwnershipTable::kMaxEntries; ++i) {
    const NetRaceMng::Entry* entry = m_Manager.GetEntry(i);
    NetAIOwnershipTable::Row& row = table.m_Rows[i];
    row.m_AI = entry != nullptr && entry->IsAI();
    if (!row.m_AI) continue;
    const Synchronizable* object = ObjectOf(i);
    // The rider is named by his key, not his present owner, so receivers can look him up whoever
    // drives him now. Only the low byte of the serial word travels: 0x0134 goes out as 0x34.
    row.m_CreationOwner = entry->m_SyncKey.m_uOwnerId;
    row.m_Serial = static_cast<KIV::uint8>(entry->m_SyncKey.m_uSerialWord & 0xFFu);
    row.m_NewOwner = object != nullptr ? object->GetOwner() : entry->m_SyncKey.m_uOwnerId;
  }
  NET::BitStream stream;
  if (WriteRaceMessage(kMsgRaceAIOwnership, table, stream)) m_Manager.Broadcast(stream, kRaceDeliveryReliable);
  m_bChanged = false;
}

// Rows are judged one by one: a refused row is skipped and the rest still apply, so false does not
// mean that nothing changed.
bool AIMigrationHelper::OnOwnershipTable(const NetAIOwnershipTable& table) {
  bool allTaken = true;
  for (int i = 0; i < table.m_Count && i < NetAIOwnershipTable::kMaxEntries; ++i) {
    const NetAIOwnershipTable::Row& row = table.m_Rows[i];
    if (!row.m_AI) continue;
    Synchronizable* object = m_Manager.GetSynchronizer().FindByHeader(row.m_CreationOwner, row.m_Serial);
    NetParticipantKey owner;
    owner.m_PlayerId = row.m_NewOwner;
    const NetRaceMng::Entry* driver = m_Manager.FindParticipant(owner);
    if (object == nullptr) {
      MigrationLog().Warning("AI ownership row %d refused: no rider %llx/%u in this race", i,
                             MigrationHex(row.m_CreationOwner), static_cast<unsigned>(row.m_Serial));
      allTaken = false;
      continue;
    }
    // Only AI riders change hands: a player's own rider taken from him would stop following his machine.
    const NetRaceMng::Entry* rider = nullptr;
    for (int e = 0; e < m_Manager.GetEntryCount() && rider == nullptr; ++e) {
      const NetRaceMng::Entry* candidate = m_Manager.GetEntry(e);
      if (candidate != nullptr && candidate->m_SyncKey == object->GetKey()) rider = candidate;
    }
    if (rider == nullptr || !rider->IsAI()) {
      MigrationLog().Warning("AI ownership row %d refused: rider %llx/%u is no AI rider", i,
                             MigrationHex(row.m_CreationOwner), static_cast<unsigned>(row.m_Serial));
      allTaken = false;
      continue;
    }
    if (driver == nullptr || driver->IsAI() || !driver->IsConnected()) {
      MigrationLog().Warning("AI ownership row %d refused: owner %llx is not a racing player", i,
                             MigrationHex(row.m_NewOwner));
      allTaken = false;
      continue;
    }
    // A row that names the present owner does nothing, so receiving the same table again does not
    // repeat the results takeover.
    if (object->GetOwner() != row.m_NewOwner) AssignOwner(object, row.m_NewOwner);
  }
  return allTaken;
}

// The owner changes first, because IsOwnedLocally below must answer for the new one. If
// ChangeOwner refuses, neither the flag nor the driving is touched.
void AIMigrationHelper::AssignOwner(Synchronizable* object, KIV::uint64 owner) {
  if (object == nullptr || !m_Manager.GetSynchronizer().ChangeOwner(object, owner)) return;
  m_bChanged = true;
  NetRaceMng::Entry* entry = nullptr;
  for (int i = 0; i < m_Manager.GetEntryCount() && entry == nullptr; ++i) {
    NetRaceMng::Entry* candidate = m_Manager.GetEntry(i);
    if (candidate != nullptr && candidate->m_SyncKey == object->GetKey()) entry = candidate;
  }
  if (entry == nullptr) return;
  MigrationLog().Info("AI rider %d is driven by %llx now", entry->m_Index, MigrationHex(owner));
  INetRaceOnlineAccess* race = m_Manager.GetRace();
  if (race == nullptr) return;
  if (!object->IsOwnedLocally()) {
    race->SetAIDriving(entry->m_Vehicle, false);
    return;
  }
  race->SetAIDriving(entry->m_Vehicle, true);
  // The kept record replaces the local one only when it is further on: kept lap 3 over local lap 2
  // is copied, while 3 against 3 leaves the local record alone.
  CAbsVehicleResults* record = entry->m_pRaceResults;
  if (record == nullptr) return;
  // The last result another machine reported goes on here.
  if (entry->m_Kept.bFinish && !record->bFinish) {
    *record = entry->m_Kept;
    race->NotifyResultsTakenOver(entry->m_Vehicle, kNoteFinishedElsewhere);
  } else if (entry->m_Kept.iLap > record->iLap) {
    *record = entry->m_Kept;
    race->NotifyResultsTakenOver(entry->m_Vehicle, kNoteLapsElsewhere);
  }
  const bool ended = race->GetFlag(INetRaceOnlineAccess::kEndRace);
  const bool extraTimeOver = race->GetRaceState() == ERaceState_RaceStarted && race->HasExtraTimeCountdownRun() &&
                             race->GetMaxRaceExtraTime() <= 0.0f;
  // Tested after the copy above, so a rider whose kept result was already a finish is not marked
  // again.
  if ((ended || extraTimeOver) && !record->bFinish) race->MarkFinished(entry->m_Vehicle);
}

}  // namespace ONLINE
