// The kit's start-up, shutdown, texts, media root folder, time factor and memory categories.
#include <gtest/gtest.h>

#include <string>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Core.h"
#include "support/SampleActors.h"

namespace {

using AnimKitSamples::KitScope;

// The manager address, the actor manager address and a stored setting are all compared across the
// second initialize, so replacing any of them with a fresh object or default would fail here.
TEST(AnimKitStartup, ASecondInitializeKeepsEverythingAndShutdownTwiceIsHarmless) {
  KitScope kit;
  AnimKit::AnimKitManager* root = AnimKit::GetAnimKitManager();
  ASSERT_NE(root, nullptr);
  AnimKit::ActorManager* actors = root->GetActorManager();
  ASSERT_NE(actors, nullptr);
  // A folder name chosen by the test makes a reset visible: had the second initialize cleared the
  // setting, the later read would not give "keep" with its added backslash.
  root->SetMediaRootFolder("keep");
  EXPECT_TRUE(AnimKit::InitializeAnimKit());
  EXPECT_EQ(AnimKit::GetAnimKitManager(), root);
  EXPECT_EQ(root->GetActorManager(), actors);
  EXPECT_STREQ(root->GetMediaRootFolder(), "keep\\");
  // From here root and actors point at objects that are gone, so the test goes back to the global
  // getters, which must give null, and does not touch the old pointers.
  AnimKit::ShutdownAnimKit();
  EXPECT_EQ(AnimKit::GetAnimKitManager(), nullptr);
  EXPECT_EQ(AnimKit::GetActorManager(), nullptr);
  AnimKit::ShutdownAnimKit();
  EXPECT_EQ(AnimKit::GetAnimKitManager(), nullptr);
}

TEST(AnimKitStartup, VersionTextsAndTheInformationBlock) {
  KitScope kit;
  const AnimKit::AnimKitManager* root = AnimKit::GetAnimKitManager();
  EXPECT_STREQ(root->GetVersionString(), "AnimKit v4.0 Beta");
  EXPECT_STREQ(root->GetCompilationDate(), "Jan  8 2014");
  EXPECT_EQ(root->GetHighVersion(), 4);
  EXPECT_EQ(root->GetLowVersion(), 0);
  EXPECT_FLOAT_EQ(root->GetGlobalTimeFactor(), 1.0f);
  const char* expected[] = {"-----------------------------------------------",
                            "AnimKit - Information",
                            "-----------------------------------------------",
                            "Version:          v4.0",
                            "Version string:   AnimKit v4.0 Beta",
                            "Compilation date: Jan  8 2014",
                            "OpenMP supported: Yes",
                            "-----------------------------------------------"};
  // The exact count means start-up logs these eight lines and nothing more. It is an assert
  // because the loop below indexes messages up to 7.
  ASSERT_EQ(kit.messages.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(kit.messages[i].text, expected[i]);
    EXPECT_EQ(kit.messages[i].level, MCore::LOGLEVEL_INFO);
  }
}

TEST(AnimKitManager, MediaRootFolderUsesBackslashesAndEndsInOne) {
  KitScope kit;
  AnimKit::AnimKitManager* root = AnimKit::GetAnimKitManager();
  struct Case {
    const char* given;
    const char* stored;
  };
  // Traced by row: "data/anims" gets its slash turned and one backslash added, a path already in
  // that form gains no second one, and empty or null stays empty instead of becoming a lone
  // backslash, which would name the drive root. One manager serves all rows, so the last two also
  // show that an earlier folder is cleared.
  const Case cases[] = {{"data/anims", "data\\anims\\"},
                        {"data\\anims\\", "data\\anims\\"},
                        {"data/anims/", "data\\anims\\"},
                        {"", ""},
                        {nullptr, ""}};
  for (const Case& c : cases) {
    root->SetMediaRootFolder(c.given);
    EXPECT_STREQ(root->GetMediaRootFolder(), c.stored) << (c.given ? c.given : "(null)");
  }
}

TEST(AnimKitManager, TimeFactorClampsAtZeroAndScalesInstanceSteps) {
  KitScope kit;
  AnimKit::AnimKitManager* root = AnimKit::GetAnimKitManager();
  // A negative factor would run time backwards. It is stored as 0, which freezes instances.
  root->SetGlobalTimeFactor(-2.0f);
  EXPECT_EQ(root->GetGlobalTimeFactor(), 0.0f);
  AnimKit::Actor* rider = AnimKitSamples::BuildSampleRider();
  AnimKit::GetActorManager()->RegisterActor(rider, 0);
  AnimKit::ActorInstance* instance = AnimKit::GetActorManager()->CreateInstance(rider, 25, true);
  instance->SetupAutoBoundsUpdate(100.0f, AnimKit::ActorInstance::BOUNDS_NODES, 1);
  // The timer is measured against this reading, so the test does not depend on the value it starts
  // from.
  const float start = instance->GetBoundsUpdateTimer();
  instance->UpdateTransformations(1.0f, true);
  // A step of 1.0 times factor 0 adds exactly nothing, so exact equality is right here. With
  // factor 0.5 the same step adds 0.5, compared with float tolerance.
  EXPECT_EQ(instance->GetBoundsUpdateTimer(), start);
  root->SetGlobalTimeFactor(0.5f);
  instance->UpdateTransformations(1.0f, true);
  EXPECT_FLOAT_EQ(instance->GetBoundsUpdateTimer(), start + 0.5f);
  // The instance goes before the actor it was created from, and both go while kit, destroyed at
  // the end of the scope, is still alive.
  delete instance;
  delete rider;
}

TEST(AnimKitManager, StatisticsShowTheCategoriesOfInstancesAndTransformArrays) {
  KitScope kit;
  EXPECT_EQ(MCore::GetCategoryStats(606).blocksInUse, 1u);  // the root object
  EXPECT_EQ(MCore::GetCategoryStats(603).blocksInUse >= 2, true);  // the manager and its default callback
  EXPECT_EQ(MCore::GetCategoryStats(604).blocksInUse, 1u);  // the scheduler
  // Both baselines are read before the rider is built, so the checks look at growth and at the
  // return to these numbers. Absolute counts would tie the test to whatever the kit itself
  // allocates in 402 and 500.
  const MCore::CategoryStats instancesBefore = MCore::GetCategoryStats(402);
  const MCore::CategoryStats transformsBefore = MCore::GetCategoryStats(500);
  AnimKit::Actor* rider = AnimKitSamples::BuildSampleRider();
  AnimKit::GetActorManager()->RegisterActor(rider, 0);
  AnimKit::ActorInstance* instance = AnimKit::GetActorManager()->CreateInstance(rider, 25, true);
  EXPECT_EQ(MCore::GetBlockCategory(instance), 402);
  EXPECT_GT(MCore::GetCategoryStats(402).blocksInUse, instancesBefore.blocksInUse);
  const MCore::CategoryStats transforms = MCore::GetCategoryStats(500);
  EXPECT_GT(transforms.blocksInUse, transformsBefore.blocksInUse);
  EXPECT_EQ(transforms.largestAlignment, 32u);
  const auto* globals = instance->GetTransformData().GetGlobalMatrices();
  EXPECT_EQ(MCore::GetBlockCategory(globals), 500);
  // The address itself is tested, since a category's largest alignment does not prove that this
  // block got it. An address ending in 0x20 passes the check by 32, while one ending in 0x10
  // passes only the check by 16 used for the change flags.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(globals) % 32, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(instance->GetTransformData().GetChangeFlags()) % 16, 0u);
  EXPECT_EQ(MCore::GetBlockCategory(rider), 401);
  EXPECT_EQ(MCore::GetBlockCategory(rider->GetNode(0)), 400);
  delete instance;
  delete rider;
  // Equal block counts after both deletes show that nothing in these two categories leaked. Memory
  // still held by the instance or its transform arrays would leave the count higher.
  EXPECT_EQ(MCore::GetCategoryStats(402).blocksInUse, instancesBefore.blocksInUse);
  EXPECT_EQ(MCore::GetCategoryStats(500).blocksInUse, transformsBefore.blocksInUse);
}

}  // namespace
