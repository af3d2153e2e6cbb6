#pragma once
// Hands the responses of a platform's RESTful service to the requests waiting for them. The PC build
// attaches no service, so no response arrives; the dispatcher exists so that the application's
// start-up and any later service find it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kiv/core/Functor.h"

namespace PlatformServiceLayer {

// A response: its type, the shared header and body texts (copies share them) and a value.
struct RESTfulResponse {
  int32_t type = 0;
  std::shared_ptr<const std::string> header;
  std::shared_ptr<const std::string> body;
  uint32_t value = 0;
};

// Told of the response to its request (requests of kind 0).
class IRESTfulResponseHandler {
 public:
  virtual ~IRESTfulResponseHandler() = default;
  virtual void OnRESTfulResponse(const RESTfulResponse& response, uint32_t requestId) = 0;
};

// Keeps the response to its request (requests of kind 1).
struct RESTfulResponseHolder {
  RESTfulResponse response;
  uint32_t requestId = 0;
  bool done = false;
};

using ResponseFunctor = KIV::GFunctor2<const RESTfulResponse&, uint32_t>;

// A platform service that answers requests through the functor it was given.
class IRESTfulService {
 public:
  virtual ~IRESTfulService() = default;
  virtual void SetResponseFunctor(ResponseFunctor* functor) = 0;
};

class OnlineServiceManager {
 public:
  enum EKind : int32_t { kHandler = 0, kHolder = 1 };

  OnlineServiceManager();
  ~OnlineServiceManager();
  OnlineServiceManager(const OnlineServiceManager&) = delete;
  OnlineServiceManager& operator=(const OnlineServiceManager&) = delete;

  // Hands the bound functor to the service, when one is set (none on PC).
  void Register();
  void SetService(IRESTfulService* service) { m_service = service; }
  IRESTfulService* GetService() const { return m_service; }
  ResponseFunctor* GetFunctor() { return &m_functor; }

  // A request now waiting for its response.
  void AddRequest(uint32_t requestId, IRESTfulResponseHandler* handler);
  void AddRequest(uint32_t requestId, RESTfulResponseHolder* holder);
  int GetPendingCount() const { return static_cast<int>(m_pending.size()); }

  // The response to a request: the waiting request of that id is taken off the list and served; a
  // response nobody waits for is dropped.
  void OnResponse(const RESTfulResponse& response, uint32_t requestId);

 private:
  struct Pending {
    int32_t kind;
    void* handler;
    uint32_t requestId;
  };
  std::vector<Pending> m_pending;
  KIV::GFunctor2C<OnlineServiceManager, const RESTfulResponse&, uint32_t> m_functor;
  IRESTfulService* m_service = nullptr;
};

}  // namespace PlatformServiceLayer
