#pragma once
// The match-maker bound to the online service: its session is the service's (a row on the
// match-making host, NAT paths through the punch-through server), its voice object the one without
// a device, and the local machine is known by the back-end peer's GUID. It answers the statistics
// manager's write through its result word, reported to the owner at the next Update.
#include <cstdint>
#include <memory>

#include "net/ZL_ProfileNotify.h"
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
  int32_t GetStatsResult() const { return m_statsResult; }
  CRN_Session* GetServiceSession() const { return m_serviceSession.get(); }

 protected:
  void RunTasks(float seconds) override;
  void InitLocalPlayer() override;

 private:
  void ReadOwnGuid();

  std::unique_ptr<CRN_Session> m_serviceSession;
  std::unique_ptr<Null_NetVoice> m_nullVoice;
  int32_t m_statsResult = kStatsNone;
  uint64_t m_ownGuid = 0;
};

}  // namespace NET
