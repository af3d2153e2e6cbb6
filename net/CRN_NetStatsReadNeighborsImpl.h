#pragma once
// The page of a statistics table around the signed-in player, in three searches: his own row (for
// his key value), the number of rows ranked before or with him, then the page centred on him. A
// player without a row gets an empty result, which is a success.
#include <string>

#include "net/CRN_NetStatsReadTaskImpl.h"

namespace NET {

class CRN_NetStatsReadNeighborsImpl : public CRN_NetStatsReadTaskImpl {
 public:
  // The nick is the signed-in profile's user id as it is now (empty without one).
  explicit CRN_NetStatsReadNeighborsImpl(const StatsReadRequest& request);
  int Start() override;
  // One step a call.
  int Poll() override;
  uint32_t GetTimeoutMs() const override { return 25000; }

  int GetStep() const { return m_step; }
  bool HasOwnRow() const { return m_ownRow; }
  uint64_t GetKeyValue() const { return m_keyValue; }
  uint64_t GetRankCount() const { return m_rankCount; }
  // The page's offset for the player's rank count: centred on him, from 0 near the top.
  static uint64_t CentredOffset(uint64_t rankCount, int32_t pageSize);

 private:
  enum Step { kSendOwnRow = 1, kWaitOwnRow, kSendRank, kWaitRank, kSendPage, kWaitPage, kFail, kDone };

  int SendStep(const std::string& expression, const std::string& limitFields, Step next);
  int ReadOwnRow(const json_t* document);
  int ReadRank(const json_t* document);

  std::string m_nick;
  bool m_ownRow = false;
  uint64_t m_keyValue = 0;
  uint64_t m_rankCount = 0;
  int m_step = 0;
};

}  // namespace NET
