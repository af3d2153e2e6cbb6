/*
 * Forwards each call to the manager given at construction and, when that pointer is null, answers
 * false, zero, null or the empty identifier instead.
 */
#include "gamelibs/resources/SetManagerWrapper.h"

namespace ResourceManagement {

bool SetManagerWrapper::ApplySetData(const ResourceRequestSet& request) {
  if (m_pManager == nullptr || !m_pManager->IsInitialised()) return false;
  // The null callback means the caller gets no notice when the queued work has run.
  return m_pManager->ApplySetData(request.setId, request.requests, request.synchronous, nullptr);
}

unsigned SetManagerWrapper::ListResources(const CObjectId& typeId, std::vector<CObjectId>& out) {
  if (m_pManager == nullptr) return 0;
  return m_pManager->GetResourcesOfType(typeId, out);
}

const ResourceParam* SetManagerWrapper::FindResourceParam(const CObjectId& typeId, const CObjectId& resourceId) {
  return m_pManager != nullptr ? m_pManager->FindTrackedParam(typeId, resourceId) : nullptr;
}

CObjectId SetManagerWrapper::GetCurrentSetId() {
  return m_pManager != nullptr ? m_pManager->GetCurrentSetId() : CObjectId("");
}

CObjectId SetManagerWrapper::GetTypeOwner(const CObjectId& typeId) {
  if (m_pManager == nullptr) return CObjectId("");
  // Ownership is judged against the current set alone: a type listed only by another set yields
  // the empty identifier.
  const CObjectId current = m_pManager->GetCurrentSetId();
  const ResourceSet* set = m_pManager->FindSet(current);
  return set != nullptr && set->FindEntry(typeId) != nullptr ? set->id : CObjectId("");
}

}  // namespace ResourceManagement
