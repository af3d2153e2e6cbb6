#pragma once
// Quick join: search, then try the found hosts in the comparator's order, each once the owner lets
// it go on, until one accepts; when none can be joined (none found, the search failed or took too
// long) a session is created when that is allowed, otherwise the quick join fails. It may start
// while a leave is still running: it then finishes the leave first and starts over.
#include <memory>

#include "net/matchmaker/NetSessionOperation.h"

namespace NET {

class NetCreateTask;
class NetJoinTask;
class NetSessionSearch;

class NetQuickJoinTask : public NetSessionOperation {
 public:
  static constexpr float kSearchLimitSeconds = 10.0f;
  static constexpr uint32_t kWantedCount = 20;

  NetQuickJoinTask(NetMatchMakerBase& owner, std::unique_ptr<NetSessionSearch> search);
  ~NetQuickJoinTask() override;

  void Begin() override;
  void Step(float seconds) override;
  void Reset() override;
  void Cancel() override { m_cancelled = true; }
  const INetHost* GetCandidate() const override;
  // Given its go-ahead, it no longer waits for one (only, perhaps, for a busy session).
  bool IsWaiting() const override { return m_waiting && !m_proceed; }
  void Proceed() override { m_proceed = true; }
  void SetGiveUpSilently(bool silent) { m_silent = silent; }

 private:
  NetCreateTask* CreateTask() const;
  NetJoinTask* JoinTask() const;
  // Creating when allowed, otherwise the failure with the given loud code and detail.
  void CreateOrFail(uint32_t code, int32_t detail);
  // Waiting at a candidate or before creating: on only once the owner proceeds.
  void WaitForOwner(uint32_t next);
  void LeaveOnCancel();
  void DestroyFound();

  int32_t m_candidate = 0;
  bool m_silent = false;
  bool m_createAllowed = false;
  bool m_cancelled = false;
  float m_elapsed = 0.0f;
  const CRN_NetSessionQueryFormat* m_query = nullptr;
  const CRN_NetSessionCreateFormat* m_createFormat = nullptr;
  NetHostComparator m_comparator = nullptr;
  std::unique_ptr<NetSessionSearch> m_search;
  CNetHostListBase* m_found = nullptr;
  bool m_proceed = false;
  bool m_waiting = false;
};

// Runs a task the way the match-maker does: its failure when failed, else a step unless idle.
void RunOperation(NetSessionOperation& task, float seconds);

}  // namespace NET
