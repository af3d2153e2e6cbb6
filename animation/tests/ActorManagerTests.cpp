// The actor manager: groups with clones, instance creation, the default callback and the order of
// the frame update.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Core.h"
#include "support/SampleActors.h"

namespace {

using AnimKit::Actor;
using AnimKit::ActorInstance;
using AnimKit::ActorManager;
using AnimKitSamples::KitScope;

// Checks the actor manager with a sample rider built afresh for each fixture test. The tests
// register actors as groups, make instances through Create and then drive the manager, often by
// running frames with UpdateActorInstances. The default callback is judged by the messages that
// the kit scope collects, a replacement by the call order it records. TearDown deletes the listed
// instances before the rider they were made from, so a test that deletes one itself has to take it
// out of the list. The shutdown test stands outside the fixture because it leaves its objects to
// the kit.
class ActorManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager = AnimKit::GetActorManager();
    rider = AnimKitSamples::BuildSampleRider();
  }
  void TearDown() override {
    for (ActorInstance* i : instances) {
      delete i;
    }
    delete rider;
  }
  // The actor has to be registered first: CreateInstance returns null for an unregistered one, and
  // the label is set on the result without a check. The label is what RecordingCallBack later
  // prints, and the list entry is what makes TearDown delete the instance.
  ActorInstance* Create(const char* label, Actor* actor = nullptr) {
    ActorInstance* i = manager->CreateInstance(actor ? actor : rider, 25, true);
    i->GetAttributeSet().SetStringAttribute("label", label);
    instances.push_back(i);
    return i;
  }

  // As a member, the kit is up before SetUp runs and goes down only after TearDown, so the rider
  // and the instances are deleted while it still exists.
  KitScope kit;
  ActorManager* manager = nullptr;
  Actor* rider = nullptr;
  std::vector<ActorInstance*> instances;
};

TEST_F(ActorManagerTest, GroupsOfOneAndFourSpreadInstancesByOneRandPerCreation) {
  Actor* single = AnimKitSamples::BuildHelmet();
  manager->RegisterActor(single, 0);
  manager->RegisterActor(rider, 3);
  ASSERT_EQ(manager->GetNumActorGroups(), 2u);
  EXPECT_EQ(manager->GetActorGroupSize(0), 1u);
  ASSERT_EQ(manager->GetActorGroupSize(1), 4u);
  EXPECT_EQ(manager->FindActorGroupIndex(rider), 1);
  EXPECT_EQ(manager->FindActorGroupIndexByName("SampleRider"), 1);
  EXPECT_EQ(manager->FindActorGroupIndexByName("samplerider"), -1);
  EXPECT_EQ(manager->FindActorGroupIndexByFileName("SampleRider.actor"), 1);
  Actor* clone = manager->GetActorGroupMember(1, 2);
  EXPECT_EQ(manager->FindActorByID(clone->GetID()), clone);

  // Each creation draws the member, then the instance draws its bounds timer.
  MCore::SeedRandom(1234);
  // Eight creations at two draws each need 16 numbers. The even places choose the group member and
  // the odd ones go to the bounds timers, so creation 3 is checked against draws[6], taken modulo
  // the four members.
  std::vector<int> draws;
  for (int i = 0; i < 16; ++i) {
    draws.push_back(static_cast<int>(MCore::GetRandom()));
  }
  MCore::SeedRandom(1234);
  for (int i = 0; i < 8; ++i) {
    ActorInstance* instance = Create("r");
    EXPECT_EQ(instance->GetActor(), manager->GetActorGroupMember(1, static_cast<uint32_t>(draws[2 * i]) % 4)) << i;
    EXPECT_FLOAT_EQ(instance->GetBoundsUpdateTimer() >= 0.0f, true);
  }
  MCore::SeedRandom(99);
  const int next = static_cast<int>(MCore::GetRandom());
  MCore::SeedRandom(99);
  EXPECT_EQ(Create("h", single)->GetActor(), single);
  MCore::SeedRandom(99);
  EXPECT_EQ(static_cast<int>(MCore::GetRandom()), next);  // the group of one drew as well
  // Instances are requested through the registered actor. One of its clones is refused, even
  // though it sits in the group.
  EXPECT_EQ(manager->CreateInstance(clone, 25, true), nullptr);
  // The refused creation added nothing to the list, so the last entry is still the helmet's
  // instance. It goes before its actor is deleted below.
  delete instances.back();
  instances.pop_back();
  for (ActorInstance* i : instances) {
    delete i;
  }
  instances.clear();
  delete single;
}

TEST_F(ActorManagerTest, UnregisteringAGroupDeletesTheClonesButNotTheActor) {
  // The rider already exists here, so its blocks are part of the baseline. Coming back to exactly
  // these figures means that the two clones were released and the rider was left alone.
  const MCore::CategoryStats before = MCore::GetCategoryStats(401);
  manager->RegisterActor(rider, 2);
  EXPECT_GT(MCore::GetCategoryStats(401).blocksInUse, before.blocksInUse);
  EXPECT_EQ(manager->UnregisterActor(rider), 0);
  EXPECT_EQ(manager->GetNumActorGroups(), 0u);
  EXPECT_EQ(MCore::GetCategoryStats(401).blocksInUse, before.blocksInUse);
  EXPECT_EQ(MCore::GetCategoryStats(401).bytesInUse, before.bytesInUse);
  EXPECT_EQ(rider->GetNumNodes(), 23u);
  EXPECT_EQ(manager->UnregisterActor(rider), -1);
  EXPECT_EQ(manager->CreateInstance(rider, 25, true), nullptr);
}

TEST_F(ActorManagerTest, DefaultCallbackLogsPerInstanceAndStep) {
  manager->RegisterActor(rider, 0);
  ActorInstance* a = Create("a");
  ActorInstance* b = Create("b");
  a->SetIsEnabled(true);
  // At this point b is neither enabled nor visible. The first frame still gives it a visibility
  // call; enabling it later adds its update but no render, which is why the second frame counts
  // two updates and one render.
  b->SetIsVisible(false);
  kit.messages.clear();
  manager->UpdateActorInstances(0.016f);
  EXPECT_EQ(kit.CountContaining("ActorUpdateCallBack::OnUpdateVisibilityFlags() - You have to implement your own "
                                "ActorUpdateCallBack inherited class and use AKIT_ACTORMANAGER.SetCallBack( new "
                                "YourCallBack() ) to activate it!"),
            2u);
  EXPECT_EQ(kit.CountContaining("ActorUpdateCallBack::OnUpdate() - "), 1u);  // b is not enabled
  EXPECT_EQ(kit.CountContaining("ActorUpdateCallBack::OnRender() - "), 1u);
  b->SetIsEnabled(true);
  kit.messages.clear();
  manager->UpdateActorInstances(0.016f);
  EXPECT_EQ(kit.CountContaining("ActorUpdateCallBack::OnUpdate() - "), 2u);
  EXPECT_EQ(kit.CountContaining("ActorUpdateCallBack::OnRender() - "), 1u);  // b is not visible
}

// Writes each call down as "step:label", for example "upd:child", so that one comparison of lists
// covers both which calls were made and their order.
class RecordingCallBack : public AnimKit::ActorUpdateCallBack {
 public:
  void OnUpdateVisibilityFlags(ActorInstance* i, float) override { Record("vis", i); }
  void OnUpdate(ActorInstance* i, float) override { Record("upd", i); }
  void OnRender(ActorInstance* i, float) override { Record("ren", i); }
  void Record(const char* step, ActorInstance* i) {
    order.push_back(std::string(step) + ":" + i->GetAttributeSet().GetStringAttribute("label", "?"));
    EXPECT_EQ(i->GetThreadIndex(), 0u);
  }
  std::vector<std::string> order;
};

TEST_F(ActorManagerTest, FrameVisitsRootsThenAttachmentsDepthFirstEnabledOrNot) {
  manager->RegisterActor(rider, 0);
  Actor* helmet = AnimKitSamples::BuildHelmet();
  manager->RegisterActor(helmet, 0);
  ActorInstance* first = Create("first");
  ActorInstance* second = Create("second");
  ActorInstance* child = Create("child", helmet);
  ActorInstance* grandchild = Create("grandchild", helmet);
  ActorInstance* off = Create("off");
  EXPECT_FALSE(off->GetIsEnabled());
  // The callback expects thread index 0 on every call, so this 5 must be replaced before the frame
  // makes its first callback.
  first->SetThreadIndex(5);
  first->AddAttachment(rider->FindNodeIndexByName("Head"), child);
  child->AddAttachment(0, grandchild);
  // Five instances exist and two are attached, which leaves first, second and off as roots.
  EXPECT_EQ(manager->GetNumRootActorInstances(), 3u);
  first->SetIsEnabled(true);
  second->SetIsEnabled(true);
  second->SetIsVisible(false);
  RecordingCallBack* callback = new RecordingCallBack();
  manager->SetCallBack(callback, true);
  manager->UpdateActorInstances(0.02f);
  // The visibility pass follows creation order and ignores attachment. After it, each instance is
  // updated and rendered before its own attachments are reached. The test never enables child or
  // grandchild; they get their calls through first.
  const std::vector<std::string> expected = {
      "vis:first", "vis:second", "vis:child", "vis:grandchild", "vis:off",  // every registered instance
      "upd:first", "ren:first", "upd:child", "ren:child", "upd:grandchild", "ren:grandchild",
      "upd:second"};  // not visible: no render; "off" is not enabled
  EXPECT_EQ(callback->order, expected);

  // Detaching puts the instance back among the roots.
  EXPECT_TRUE(first->RemoveAttachment(child, true));
  // The count rises from 3 to 4, not 5, because grandchild stays attached to child.
  EXPECT_EQ(manager->GetNumRootActorInstances(), 4u);
  EXPECT_EQ(child->GetAttachedTo(), nullptr);
  EXPECT_FALSE(first->RemoveAttachment(child, true));
  // Two of these instances use the helmet, so all go before it is deleted. Clearing the list keeps
  // TearDown from deleting them a second time.
  for (ActorInstance* i : instances) {
    delete i;
  }
  instances.clear();
  delete helmet;
}

TEST_F(ActorManagerTest, NoCallbackNoWork) {
  manager->RegisterActor(rider, 0);
  ActorInstance* a = Create("a");
  a->SetIsEnabled(true);
  manager->SetCallBack(nullptr, true);
  kit.messages.clear();
  manager->UpdateActorInstances(0.016f);
  EXPECT_TRUE(kit.messages.empty());
  manager->SetCallBack(new AnimKit::ActorUpdateCallBack(), false);
  manager->UpdateActorInstances(0.016f);
  // One enabled, visible instance yields one message each for the visibility, update and render
  // steps.
  EXPECT_EQ(kit.messages.size(), 3u);
}

TEST_F(ActorManagerTest, InstancesAreFoundByIdAndLeaveTheListsWhenDeleted) {
  manager->RegisterActor(rider, 0);
  ActorInstance* a = Create("a");
  ActorInstance* b = Create("b");
  EXPECT_NE(a->GetID(), b->GetID());
  EXPECT_EQ(manager->FindActorInstanceByID(b->GetID()), b);
  EXPECT_EQ(manager->GetNumActorInstances(), 2u);
  delete a;
  // The first entry is a, which was created first; left in place, it would be deleted again in
  // TearDown.
  instances.erase(instances.begin());
  EXPECT_EQ(manager->GetNumActorInstances(), 1u);
  EXPECT_EQ(manager->GetNumRootActorInstances(), 1u);
  EXPECT_EQ(manager->GetActorInstance(0), b);
  EXPECT_STREQ(manager->GetScheduler()->GetTypeString(), "SingleProcessorScheduler");
  EXPECT_EQ(manager->GetScheduler()->GetType(), 1u);
}

TEST(ActorManagerShutdown, DeletesTheInstancesAndActorsLeftBehind) {
  KitScope kit;
  Actor* rider = AnimKitSamples::BuildSampleRider();
  AnimKit::GetActorManager()->RegisterActor(rider, 1);
  ActorInstance* instance = AnimKit::GetActorManager()->CreateInstance(rider, 25, true);
  // Two live instances, one attached to the other, and an actor with a clone are left for the
  // shutdown to release, so it has to cope with attachments as well as roots.
  instance->AddAttachment(0, AnimKit::GetActorManager()->CreateInstance(rider, 25, true));
  AnimKit::ShutdownAnimKit();  // nothing leaks (the sanitizer run checks)
  EXPECT_EQ(MCore::GetCategoryStats(401).blocksInUse, 0u);
  EXPECT_EQ(MCore::GetCategoryStats(402).blocksInUse, 0u);
  EXPECT_EQ(MCore::GetCategoryStats(500).blocksInUse, 0u);
}

}  // namespace
