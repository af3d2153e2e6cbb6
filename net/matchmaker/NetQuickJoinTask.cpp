/*
 * Drives a quick join as a numbered step machine: each Step call does the work of the current
 * step, and a step that has to wait returns and is called again. Steps 2 and 3 fill m_found
 * through the task's own search, 6 to 8 try its hosts one at a time, and 9 to 12 create a session.
 * Joining and creating are done by the match-maker's own join and create tasks, switched to
 * embedded and run from inside this one. Reset hands both back and frees the list, so both
 * successful ends call it.
 */
#include "net/matchmaker/NetQuickJoinTask.h"

#include "net/matchmaker/NetCreateTask.h"
#include "net/matchmaker/NetJoinTask.h"
#include "net/matchmaker/NetMatchMakerBase.h"
#include "net/matchmaker/NetSearchTask.h"
#include "net/session/CRN_NetHostList.h"
#include "net/session/CRN_NetSessionQueryFormat.h"
#include "net/session/NetSession.h"
#include "net/session/NetSessionSearch.h"

namespace NET {

void RunOperation(NetSessionOperation& task, float seconds) {
  if (task.GetStep() == NetSessionOperation::kStepFailed) {
    task.Fail();
  } else if (task.GetStep() != NetSessionOperation::kStepIdle) {
    task.Step(seconds);
  }
}

NetQuickJoinTask::NetQuickJoinTask(NetMatchMakerBase& owner, std::unique_ptr<NetSessionSearch> search)
    : NetSessionOperation(owner, "QuickJoinTask"), m_search(std::move(search)) {}

NetQuickJoinTask::~NetQuickJoinTask() { DestroyFound(); }

// Null when the match-maker holds no task of this kind or one of another type, so callers check
// before use.
NetCreateTask* NetQuickJoinTask::CreateTask() const {
  return dynamic_cast<NetCreateTask*>(Owner().GetTask(NetMatchMakerBase::kCreateTask));
}

NetJoinTask* NetQuickJoinTask::JoinTask() const {
  return dynamic_cast<NetJoinTask*>(Owner().GetTask(NetMatchMakerBase::kJoinTask));
}

void NetQuickJoinTask::DestroyFound() {
  CRN_NetHostList::DestroyWithHosts(m_found);
  m_found = nullptr;
}

// The host stays owned by m_found, so the pointer holds only until DestroyFound, which a new
// search or Reset calls.
const INetHost* NetQuickJoinTask::GetCandidate() const {
  return m_found != nullptr ? m_found->GetHost(m_candidate) : nullptr;
}

void NetQuickJoinTask::Begin() {
  m_query = Arguments().queryFormat;
  m_createFormat = Arguments().createFormat;
  // Permission without a format counts as not allowed, so step 10 is not reached with a null
  // m_createFormat.
  m_createAllowed = Arguments().createAllowed && m_createFormat != nullptr;
  m_comparator = Arguments().comparator != nullptr ? Arguments().comparator : DefaultHostOrder;
  // The state must be read before SetState below replaces kLeaving: step 1 finishes that leave,
  // step 2 goes straight to the search.
  SetStep(Owner().GetState() == NetMatchMakerBase::kLeaving ? 1 : 2);
  m_candidate = 0;
  Owner().SetState(NetMatchMakerBase::kQuickJoinSearching);
  m_cancelled = false;
  m_proceed = false;
  m_waiting = false;
}

// Creating still needs the owner's go-ahead, since step 9 comes first. A silent give-up replaces
// the caller's code and detail with kErrorJoin and 15.
void NetQuickJoinTask::CreateOrFail(uint32_t code, int32_t detail) {
  if (m_createAllowed) {
    SetStep(9);
    return;
  }
  if (m_silent) return SetFailed(NetMatchMakerBase::kErrorJoin, 15);
  SetFailed(code, detail);
}

// Runs on each call of steps 6 and 9. A cancel wins over a go-ahead. After Proceed a busy session
// still holds the step, and m_proceed stays set so the owner need not give it twice.
void NetQuickJoinTask::WaitForOwner(uint32_t next) {
  if (m_cancelled) return LeaveOnCancel();
  if (!m_proceed) {
    m_waiting = true;
    return;
  }
  const NetSession* session = Owner().GetSession();
  if (session != nullptr && session->IsBusy()) return;
  // Both flags are cleared so that one go-ahead covers one wait: the next candidate, or the
  // create, needs its own.
  m_waiting = false;
  m_proceed = false;
  SetStep(next);
}

void NetQuickJoinTask::LeaveOnCancel() {
  NetMatchMakerBase::Log().Info("quick join cancelled: leaving");
  Owner().Leave();
}

void NetQuickJoinTask::Step(float seconds) {
  NetMatchMakerBase& owner = Owner();
  NetSession* session = owner.GetSession();
  switch (GetStep()) {
    case 1: {
      NetSessionOperation* leave = owner.GetTask(NetMatchMakerBase::kLeaveTask);
      if (leave != nullptr && leave->IsRunning()) {
        RunOperation(*leave, seconds);
        if (leave->IsRunning()) return;
      }
      // The leave's cleanup reset this task: start over with the operation's own arguments.
      const NetTaskArguments again = Arguments();
      // The values come from Arguments() because Reset has already nulled m_query and
      // m_createFormat.
      if (again.createAllowed && again.queryFormat != nullptr && again.createFormat != nullptr) {
        owner.QuickJoinOrCreate(again.queryFormat, again.comparator, again.createFormat);
      } else {
        owner.QuickJoin(again.queryFormat, again.comparator);
      }
      return;
    }
    case 2:
      if (session != nullptr) session->Reset();
      owner.StartVoice();
      // The search is given the address of m_found, so a list from an earlier run is freed before
      // its pointer can be overwritten.
      DestroyFound();
      if (m_query != nullptr && m_search != nullptr &&
          m_search->Search(&owner, m_query, kWantedCount, &m_found, owner.GetLocalPlayer()) != NetSessionSearch::kFailed) {
        m_elapsed = 0.0f;
        SetStep(3);
        return;
      }
      NetMatchMakerBase::Log().Info("quick join: the search was refused");
      return CreateOrFail(NetMatchMakerBase::kErrorSearch, 1);
    case 3: {
      if (m_cancelled) {
        m_search->Cancel();
        return LeaveOnCancel();
      }
      const int result = m_search->Update();
      if (result == NetSessionSearch::kRunning) {
        // Time counts only while the search answers kRunning: with frames of 0.25 s the 40th such
        // answer ends it, as 10.0 is no longer below the limit.
        m_elapsed += seconds;
        if (m_elapsed < kSearchLimitSeconds) return;
        NetMatchMakerBase::Log().Info("quick join: no search answer within 10 s");
        m_search->Cancel();
      } else if (result == NetSessionSearch::kFinished && m_found != nullptr && m_found->GetCount() > 0) {
        SortHosts(m_found, m_comparator);
        m_candidate = 0;
        SetStep(6);
        return;
      }
      // A timeout, a failed search and a finished one without hosts all end here.
      return CreateOrFail(NetMatchMakerBase::kErrorNoSession, 1);
    }
    case 6:
      return WaitForOwner(7);
    case 7: {
      NetJoinTask* join = JoinTask();
      const INetHost* host = GetCandidate();
      if (join == nullptr || host == nullptr) return CreateOrFail(NetMatchMakerBase::kErrorNoSession, 1);
      CRN_NetClient& local = owner.GetLobby().Members().Local();
      local.SetPrivateSlot(false);
      local.SetPrivateSlotRequest(false);
      join->SetEmbedded(true, false);
      join->SetHost(host);
      NetTaskArguments arguments;
      // The join's stored arguments now point at a host inside m_found, so the list must outlive
      // the join.
      arguments.host = host;
      join->Start(arguments);
      SetStep(8);
      return;
    }
    case 8: {
      NetJoinTask* join = JoinTask();
      if (join == nullptr) return CreateOrFail(NetMatchMakerBase::kErrorNoSession, 1);
      if (m_cancelled) {
        join->Abort();
        join->Reset();
        return LeaveOnCancel();
      }
      RunOperation(*join, seconds);
      if (join->IsRunning()) return;
      if (join->GetStep() == kStepFailed) {
        const uint32_t code = join->GetErrorCode();
        const int32_t detail = join->GetErrorDetail();
        NetMatchMakerBase::Log().Info("quick join: host %d refused (%x/%d)", m_candidate, code, detail);
        if (session != nullptr) session->Reset();
        join->Reset();
        ++m_candidate;
        // With three hosts found m_candidate runs 0, 1, 2; the third failure makes it 3, equal to
        // the count, and the list is used up. Until then each next host goes back to step 6 and
        // waits for the owner again.
        if (m_found != nullptr && m_candidate < m_found->GetCount()) {
          SetStep(6);
          return;
        }
        if (m_createAllowed) {
          SetStep(9);
          return;
        }
        // Silent passes on the last host's own code and detail; otherwise the whole run is
        // reported as kErrorNoSession.
        if (m_silent) return SetFailed(code, detail);
        return SetFailed(NetMatchMakerBase::kErrorNoSession, 1);
      }
      SetRunning(false);
      Reset();
      return;
    }
    case 9:
      return WaitForOwner(10);
    case 10: {
      NetCreateTask* create = CreateTask();
      if (create == nullptr) return SetFailed(NetMatchMakerBase::kErrorCreate, 13);
      owner.GetLobby().ResetSlots(true);
      // Match-maker and peer are both marked as host before the create task is started.
      owner.SetHosting(true);
      if (owner.GetPeer() != nullptr) owner.GetPeer()->SetIsHost(true);
      owner.SetState(NetMatchMakerBase::kQuickJoinCreating);
      create->SetEmbedded(true);
      NetTaskArguments arguments;
      arguments.createFormat = m_createFormat;
      create->Start(arguments);
      SetStep(11);
      return;
    }
    case 11: {
      NetCreateTask* create = CreateTask();
      if (create == nullptr) return SetFailed(NetMatchMakerBase::kErrorCreate, 13);
      RunOperation(*create, seconds);
      if (create->IsRunning()) return;
      if (create->GetStep() == kStepFailed) {
        const uint32_t code = create->GetErrorCode();
        const int32_t detail = create->GetErrorDetail();
        create->Reset();
        return SetFailed(code, detail);
      }
      // Falling through enters the lobby in the same call that saw the create finish.
      SetStep(12);
      [[fallthrough]];
    }
    case 12:
      owner.SetState(NetMatchMakerBase::kLobby);
      owner.SetJoinable(true);
      SetRunning(false);
      Reset();
      return;
    default:
      return;
  }
}

void NetQuickJoinTask::Reset() {
  m_candidate = 0;
  m_silent = false;
  m_createAllowed = false;
  m_cancelled = false;
  m_proceed = false;
  m_waiting = false;
  m_query = nullptr;
  m_createFormat = nullptr;
  // Only a join or create that is embedded is stopped; one started on its own keeps running.
  if (NetJoinTask* join = JoinTask()) {
    if (join->IsEmbedded()) {
      join->SetRunning(false);
      join->Reset();
      join->SetEmbedded(false, true);
    }
  }
  if (NetCreateTask* create = CreateTask()) {
    if (create->IsEmbedded()) {
      create->SetRunning(false);
      create->Reset();
      create->SetEmbedded(false);
    }
  }
  if (m_search != nullptr) m_search->Reset();
  // Freed after the join's reset, since an embedded join works on a host from this list.
  DestroyFound();
  NetSessionOperation::Reset();
}

}  // namespace NET
