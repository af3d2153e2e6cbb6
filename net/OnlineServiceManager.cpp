#include "net/OnlineServiceManager.h"

namespace PlatformServiceLayer {

OnlineServiceManager::OnlineServiceManager() : m_functor(this, &OnlineServiceManager::OnResponse) {}

OnlineServiceManager::~OnlineServiceManager() {
  if (m_service != nullptr) m_service->SetResponseFunctor(nullptr);
}

void OnlineServiceManager::Register() {
  if (m_service != nullptr) m_service->SetResponseFunctor(&m_functor);
}

void OnlineServiceManager::AddRequest(uint32_t requestId, IRESTfulResponseHandler* handler) {
  if (handler != nullptr) m_pending.push_back(Pending{kHandler, handler, requestId});
}

void OnlineServiceManager::AddRequest(uint32_t requestId, RESTfulResponseHolder* holder) {
  if (holder != nullptr) m_pending.push_back(Pending{kHolder, holder, requestId});
}

void OnlineServiceManager::OnResponse(const RESTfulResponse& response, uint32_t requestId) {
  size_t index = 0;
  while (index < m_pending.size() && m_pending[index].requestId != requestId) ++index;
  if (index == m_pending.size()) return;
  const Pending request = m_pending[index];
  // The last entry takes the served one's place.
  m_pending[index] = m_pending.back();
  m_pending.pop_back();
  if (request.kind == kHandler) {
    static_cast<IRESTfulResponseHandler*>(request.handler)->OnRESTfulResponse(response, requestId);
  } else if (request.kind == kHolder) {
    auto* holder = static_cast<RESTfulResponseHolder*>(request.handler);
    holder->response = response;
    holder->requestId = requestId;
    holder->done = true;
  }
}

}  // namespace PlatformServiceLayer
