#pragma once
// The match-maker bound to the online service: its session is the service's (a row on the
// match-making host, NAT paths through the punch-through server), its voice object the one without
// a device, the mesh learns members' addresses through the session's NAT punch-through, and the
// local machine is known by the back-end peer's GUID. The local player's id is new at every start:
// the hash of the first network adapter's hardware address and a random number. It answers the statistics
// manager's write through its result word, reported to the owner at the next Update.
#include <cstdint>
#include <memory>
#include <string>

#include "net/ZL_ProfileNotify.h"
#include "net/matchmaker/NATAddressResolver.h"
#include "net/matchmaker/NetMatchMakerBase.h"

namespace NET {

class CRN_Session;
class Null_NetVoice;

class CRN_NetMatchMaker : public NetMatchMakerBase, public CZL_ProfileNotify {
 public:
  // The statistics result word: none pending, succeeded, failed.
  static constexpr int32_t kStatsNone = -2;
  static constexpr int32_t kStatsSucceeded = 0;
  static constexpr int32_t kStatsFailed = -1;

  CRN_NetMatchMaker();
  ~CRN_NetMatchMaker() override;

  struct SessionInfo {
    uint64_t hostNode = 0;
    uint64_t rowId = 0;
    uint64_t sessionId = 0;
  };

  int Init(CNetMatchMakingCallback* callback, int32_t reserved, int32_t protocolId) override;
  void Update(float seconds) override;
  void ResetState() override;
  int SetLocalProfile(CZL_Profile* profile) override;
  CNetPlayerBase* FindPlayerAlias(uint64_t playerId) const { return FindPlayer(playerId); }
  // Zeros without a session or a host.
  void GetSessionInfo(SessionInfo& out) const;
  // The outcome reaches OnStatsResult through Update.
  void WriteSessionStats(const StatsWriteSet* writeSet);

  uint8_t OnProfileEvent(uint32_t eventCode, int32_t argument) override {
    (void)eventCode;
    (void)argument;
    return 1;
  }

  uint64_t GetOwnGuid() const { return m_ownGuid; }
  NATAddressResolver& GetResolver() { return m_resolver; }

  // The identity text the player id is the hash of: the adapter's six bytes as upper-case
  // hexadecimal, "_" and the hash of the random number's decimal text; without an adapter the random
  // number's decimal text alone.
  static std::string IdentityText(const uint8_t* adapterAddress, int32_t random);
  // The random number of the identity, drawn from the clock second and the process: two programs of
  // one machine (one adapter) that sign in within the same second must not become one player.
  static int32_t IdentityNumber(int64_t clockSeconds, uint32_t processId);
  // The hardware address of the first network adapter that is not the loopback; false without one.
  static bool ReadAdapterAddress(uint8_t (&address)[6]);
  int32_t GetStatsResult() const { return m_statsResult; }
  CRN_Session* GetServiceSession() const { return m_serviceSession.get(); }

 protected:
  void RunTasks(float seconds) override;
  void InitLocalPlayer() override;

 private:
  void ReadOwnGuid();

  std::unique_ptr<CRN_Session> m_serviceSession;
  NATAddressResolver m_resolver;
  std::unique_ptr<Null_NetVoice> m_nullVoice;
  int32_t m_statsResult = kStatsNone;
  uint64_t m_ownGuid = 0;
};

}  // namespace NET
