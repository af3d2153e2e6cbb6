// The PC's game-clip helper and the RESTful response dispatcher.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/CRN_GameClipHelperImpl.h"
#include "net/GameClipHelper.h"
#include "net/OnlineServiceManager.h"

namespace {

using PlatformServiceLayer::OnlineServiceManager;
using PlatformServiceLayer::RESTfulResponse;
using PlatformServiceLayer::RESTfulResponseHolder;

TEST(GameClipHelper, RecordsNothingOnPc) {
  NET::GameClipHelper helper("clips");
  EXPECT_STREQ(helper.GetName(), "clips");
  EXPECT_EQ(helper.GetRoom(), 16);
  ASSERT_NE(helper.GetImpl(), nullptr);
  NET::GameClipHelperImpl& impl = *helper.GetImpl();
  // Called first on purpose: the answers below must stay the same after a request to record.
  impl.StartRecording();
  EXPECT_FALSE(impl.IsAvailable());
  EXPECT_FALSE(impl.IsRecording());
  EXPECT_FALSE(impl.IsClipReady());
  EXPECT_FALSE(impl.SaveClip());
  EXPECT_EQ(impl.GetState(), 21u);
  EXPECT_EQ(impl.GetClipId(), 0u);
  // The count starts at 7 so that a 0 afterwards proves the call wrote it, not that the variable
  // was left alone. The call itself still reports success.
  uint32_t count = 7;
  EXPECT_TRUE(impl.GetPendingClipCount(&count));
  EXPECT_EQ(count, 0u);
  count = 7;
  EXPECT_TRUE(impl.GetSavedClipCount(&count));
  EXPECT_EQ(count, 0u);
}

// Keeps every id it was served, so a second delivery would show. A response without a body is
// stored as empty text instead of being dereferenced.
struct Handler : PlatformServiceLayer::IRESTfulResponseHandler {
  void OnRESTfulResponse(const RESTfulResponse& response, uint32_t requestId) override {
    served.push_back(requestId);
    body = response.body != nullptr ? *response.body : "";
  }
  std::vector<uint32_t> served;
  std::string body;
};

// Holds nothing but the pointer it was given; the functor stays with the manager, which has to
// take it back before it goes.
struct Service : PlatformServiceLayer::IRESTfulService {
  void SetResponseFunctor(PlatformServiceLayer::ResponseFunctor* f) override { functor = f; }
  PlatformServiceLayer::ResponseFunctor* functor = nullptr;
};

TEST(RESTfulDispatch, ServesTheWaitingRequestOnceByItsId) {
  OnlineServiceManager manager;
  Handler handler;
  RESTfulResponseHolder holder;
  // One handler waits under two ids, 1 and 3. Serving id 1 must therefore remove that one request
  // and not everything the handler is waiting for.
  manager.AddRequest(1, &handler);
  manager.AddRequest(2, &holder);
  manager.AddRequest(3, &handler);
  RESTfulResponse response;
  response.type = 4;
  response.header = std::make_shared<const std::string>("h");
  response.body = std::make_shared<const std::string>("{\"b\":1}");
  response.value = 9;

  manager.OnResponse(response, 99);  // nobody waits for it
  EXPECT_EQ(manager.GetPendingCount(), 3);
  manager.OnResponse(response, 1);
  EXPECT_EQ(handler.served, std::vector<uint32_t>{1});
  EXPECT_EQ(handler.body, "{\"b\":1}");
  // The first delivery has removed the request, so the second finds nobody, just like the unknown
  // id 99.
  manager.OnResponse(response, 1);
  EXPECT_EQ(handler.served.size(), 1u) << "served once";

  // Through the functor a service would call.
  (*manager.GetFunctor())(response, 2);
  EXPECT_TRUE(holder.done);
  EXPECT_EQ(holder.requestId, 2u);
  EXPECT_EQ(holder.response.type, 4);
  EXPECT_EQ(holder.response.value, 9u);
  EXPECT_EQ(holder.response.body, response.body) << "the holder shares the body";
  // The two owners are this response and the holder's copy. The handler copied the text itself,
  // and a third owner would mean the manager had kept the response.
  EXPECT_EQ(response.body.use_count(), 2);
  manager.OnResponse(response, 3);
  EXPECT_EQ(handler.served, (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(manager.GetPendingCount(), 0);
}

TEST(RESTfulDispatch, RegisterHandsTheFunctorToAServiceOnlyWhenOneIsSet) {
  OnlineServiceManager manager;
  manager.Register();  // PC: no service, nothing happens
  Service service;
  {
    // The inner scope ends the manager while the service still lives, which makes the pointer's
    // reset visible afterwards. In the other order the manager would be calling a destroyed
    // service.
    OnlineServiceManager attached;
    attached.SetService(&service);
    attached.Register();
    EXPECT_EQ(service.functor, attached.GetFunctor());
  }
  EXPECT_EQ(service.functor, nullptr) << "taken back when the dispatcher goes";
}

}  // namespace
