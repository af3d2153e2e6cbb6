// The graphic modules' handle on the resource sets: lists, parameters, the current set, the owner of a
// type and applying a whole request set, over a real set manager.
#include <gtest/gtest.h>

#include "gamelibs/resources/SetManagerWrapper.h"
#include "gamelibs/tests/SetManagerTestSupport.h"

namespace {

using settest::SetManagerTest;

// Drives the wrapper over the fixture's real manager, then over no manager at all. The first test
// follows one request from ApplySetData through Settle to the queries: beforehand Rider has no
// owner, afterwards Menu owns it and both riders are listed with their parameters. Ownership
// covers only the types the current set lists, and an unknown set is refused.
TEST_F(SetManagerTest, TheWrapperForwardsAndNamesTheCurrentSetAsTheOwnerOfItsTypes) {
  ResourceManagement::SetManagerWrapper wrapper(m_sets.get());
  EXPECT_TRUE(wrapper.GetTypeOwner(CObjectId("Rider")).IsEmpty()) << "no current set yet";

  ResourceManagement::ResourceRequestSet request;
  request.setId = CObjectId("Menu");
  // The two requests differ only in RiderId and still count as two resources. Menu allows up to
  // eight riders, so both fit.
  request.requests.push_back(Request("Rider", "RiderId", "R1"));
  request.requests.push_back(Request("Rider", "RiderId", "R2"));
  request.synchronous = true;
  ASSERT_TRUE(wrapper.ApplySetData(request));
  Settle();
  EXPECT_EQ(wrapper.GetCurrentSetId(), CObjectId("Menu"));
  EXPECT_EQ(wrapper.GetTypeOwner(CObjectId("Rider")), CObjectId("Menu"));
  EXPECT_TRUE(wrapper.GetTypeOwner(CObjectId("Unknown")).IsEmpty()) << "a type the set does not list has no owner";

  std::vector<CObjectId> riders;
  ASSERT_EQ(wrapper.ListResources(CObjectId("Rider"), riders), 2u);
  for (const CObjectId& id : riders) {
    const ResourceManagement::ResourceParam* param = wrapper.FindResourceParam(CObjectId("Rider"), id);
    ASSERT_NE(param, nullptr);
    EXPECT_TRUE(param->HasAttribute(CObjectId("RiderId")));
  }
  EXPECT_EQ(wrapper.FindResourceParam(CObjectId("Rider"), CObjectId("nobody")), nullptr);

  request.setId = CObjectId("NoSuchSet");
  EXPECT_FALSE(wrapper.ApplySetData(request)) << "a set that does not exist is refused";
}

// With a null manager each call made here gives the empty result of its kind: 0, false, an empty
// id or null.
TEST(SetManagerWrapperTest, WithoutAManagerNothingIsListedOrApplied) {
  ResourceManagement::SetManagerWrapper wrapper(nullptr);
  std::vector<CObjectId> ids;
  EXPECT_EQ(wrapper.ListResources(CObjectId("Rider"), ids), 0u);
  EXPECT_FALSE(wrapper.ApplySetData(ResourceManagement::ResourceRequestSet()));
  EXPECT_TRUE(wrapper.GetTypeOwner(CObjectId("Rider")).IsEmpty());
  EXPECT_EQ(wrapper.FindResourceParam(CObjectId("Rider"), CObjectId("x")), nullptr);
}

}  // namespace
