/*
 * Carries one piece of file work and the status that several threads share while it runs. Every
 * status method takes the same recursive lock, and the two Fire methods run their callback with it
 * held, so no other thread can change the status meanwhile. The request manages the targets hung
 * on it, whose fate follows its ownership flag whenever the lists are cleared.
 */
#include "savesystem/core/Operation.h"

#include <cctype>

#include "genericlib/MemoryHelpers.h"
#include "savesystem/targets/Targets.h"

namespace SaveSystem {

// An empty name passes, so a caller that needs a name tests for that too.
bool IsValidInstanceName(const char* name) {
  if (name == nullptr) return false;
  int length = 0;
  for (const char* c = name; *c != '\0'; ++c, ++length) {
    if (length >= InstanceName::MaxLength()) return false;
    if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '-' && *c != '_') return false;
  }
  return true;
}

void OperationStatus::SetStatus(EResult status) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_eStatus = status;
}

EResult OperationStatus::GetStatus() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_eStatus;
}

void OperationStatus::RequestCancel(bool cancel) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_bCancelRequested = cancel;
}

bool OperationStatus::IsCancelRequested() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_bCancelRequested;
}

void OperationStatus::Reset() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_bCancelRequested = false;
  m_eStatus = NONE;
  m_pProgress = nullptr;
  m_pEnd = nullptr;
}

void OperationStatus::SetEndCallback(EndCallback* callback) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_pEnd = callback;
}

void OperationStatus::SetProgressCallback(KIV::GFunctor* callback) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_pProgress = callback;
}

// The recursive lock lets the callback use this status again on its own thread. Another thread
// that clears the callback waits until a running one has returned.
void OperationStatus::FireEnd() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_pEnd != nullptr) (*m_pEnd)(m_eStatus);
}

void OperationStatus::FireProgress() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_pProgress != nullptr) (*m_pProgress)();
}

bool OperationParams::FilterHas(const CObjectId& id) const {
  // No filter accepts every id; an empty filter accepts none.
  if (m_pFileFilter == nullptr) return true;
  for (const CObjectId& entry : *m_pFileFilter) {
    if (entry == id) return true;
  }
  return false;
}

OperationRequest::~OperationRequest() { ClearTargets(); }

void OperationRequest::ClearTargets() {
  // A target may stand in one of the two lists only, or it would be destroyed twice.
  if (m_bOwnsTargets) {
    for (BaseTarget* target : m_Targets) MemDelete(target);
    for (auto& entry : m_TextTargets) MemDelete(entry.value);
  }
  m_Targets.Clear();
  m_TextTargets.Clear();
}

void OperationRequest::Reset() {
  // Comes before the ownership flag goes back to true below; the other way round, borrowed targets
  // would be destroyed.
  ClearTargets();
  m_PackageId = CObjectId();
  m_pStatus = nullptr;
  m_iDeviceKind = kDeviceNone;
  m_iKind = kNone;
  m_pParams = nullptr;
  m_InstanceName.Clear();
  m_GroupId = CObjectId();
  m_uiSize = 0;
  m_uiFreeBytes = 0;
  m_iCount = 0;
  m_iSlot = -1;
  m_iTypeMask = kMaskBody;
  m_bOwnsTargets = true;
  m_pEnumerationSink = nullptr;
  m_pEnumerationList = nullptr;
}

TextDeviceTarget* OperationRequest::FindTextTarget(const CObjectId& id) const {
  TextDeviceTarget* const* found = m_TextTargets.Find(id);
  return found != nullptr ? *found : nullptr;
}

}  // namespace SaveSystem
