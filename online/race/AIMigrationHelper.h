#pragma once
// ONLINE::AIMigrationHelper: decides which peer drives and replicates each AI rider of an online
// race. The host spreads the AI riders over the peers once the start is agreed (armed), two at a
// time to the peer with the best score (link figure, a bonus of 2 for a peer that does not host,
// minus the riders it drives already), takes a leaving peer's riders over and spreads them again,
// and tells everybody the table (message 144). Every peer hands a rider over when the table names a
// new owner: the new owner's AI drives it, the others follow its replicated state.
//
// Main thread only.
#include <vector>

#include "kiv/core/Types.h"

class Synchronizable;

namespace ONLINE {

class NetRaceMng;
struct NetAIOwnershipTable;

class AIMigrationHelper {
 public:
  // Entry flag that keeps an AI rider on the host.
  static constexpr KIV::uint32 kFlagKeepOnHost = 0x10;
  // Riders one pick hands out at most.
  static constexpr int kRidersPerPick = 2;
  // The last seconds of extra time in which no rider is spread.
  static constexpr float kLateExtraTime = 5.0f;

  struct Candidate {
    int m_Entry = -1;
    int m_LinkFigure = 0;
    int m_Load = 0;
    bool m_Host = false;
    int Score() const { return m_LinkFigure + (m_Host ? 0 : 2) - m_Load; }
  };

  explicit AIMigrationHelper(NetRaceMng& manager) : m_Manager(manager) {}

  // From the manager's handler registration: on the host, every AI entry waits for an owner.
  void Register();
  void Arm() { m_bArmed = true; }
  bool IsArmed() const { return m_bArmed; }
  void Clear();
  // The host takes the AI riders the leaving player drove and spreads them again.
  void OnParticipantLeft(KIV::uint64 playerId);
  // Every frame: on the armed host, pending riders get owners and the table goes out.
  void Tick();
  // The host's table (already checked to come from the host): every listed AI rider known here
  // gets its owner; rows naming an unknown rider or an owner who is not a racing human are refused
  // with a log line. False when a row was refused.
  bool OnOwnershipTable(const NetAIOwnershipTable& table);
  // Hands the rider to the player: the synchroniser's owner, then the AI or remote driving and, for
  // a rider taken over here, the results it had reached.
  void AssignOwner(Synchronizable* object, KIV::uint64 owner);

  // The host's candidates now (racing humans known to the match-maker), with their loads.
  std::vector<Candidate> GatherCandidates() const;
  const std::vector<int>& GetPending() const { return m_Pending; }

 private:
  void Redistribute();
  void BroadcastOwners();
  Synchronizable* ObjectOf(int entry) const;
  int HostEntryIndex() const;

  NetRaceMng& m_Manager;
  std::vector<int> m_Pending;  // entry indices
  bool m_bArmed = false;
  bool m_bChanged = false;  // an owner changed since the last table went out
};

}  // namespace ONLINE
