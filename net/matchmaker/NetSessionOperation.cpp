/*
 * Holds the life cycle the match-maker's tasks share: Start clears the last error and begins,
 * SetFailed records a new one, Fail reports it and resets.
 */
#include "net/matchmaker/NetSessionOperation.h"

#include "net/matchmaker/NetMatchMakerBase.h"

namespace NET {

NetSessionOperation::NetSessionOperation(NetMatchMakerBase& owner, const char* name)
    : m_owner(owner), m_name(name != nullptr ? name : "UnnamedTask") {}

NetSessionOperation::~NetSessionOperation() = default;

void NetSessionOperation::Fail() {
  m_owner.EnterErrorState(m_errorCode, static_cast<uint32_t>(m_errorDetail));
  m_running = false;
  Reset();
}

void NetSessionOperation::Start(const NetTaskArguments& arguments) {
  m_arguments = arguments;
  m_step = 0;
  m_errorCode = 0;
  m_errorDetail = 0;
  m_running = true;
  Begin();
}

// The task stays marked as running, so the next RunOperation call sees kStepFailed and calls Fail.
void NetSessionOperation::SetFailed(uint32_t code, int32_t detail) {
  m_errorCode = code;
  m_errorDetail = detail;
  m_step = kStepFailed;
}

}  // namespace NET
