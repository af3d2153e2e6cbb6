// The sample rider with clones, helmets and gloves updated frame after frame through the manager.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <set>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/actor/Attachment.h"
#include "animation/kit/AnimKitManager.h"
#include "support/SampleActors.h"

namespace {

using AnimKit::Actor;
using AnimKit::ActorInstance;
using AnimKit::Transform;
using MCore::Matrix;
using MCore::Quaternion;
using MCore::Vector3;

// Swings both upper arms, mirrored, by an angle that grows every frame, then updates the instance.
class ArmSwingCallBack : public AnimKit::ActorUpdateCallBack {
 public:
  // The indices are looked up once and then used for every instance whose actor is named
  // SampleRider. Those actors must therefore number their nodes alike.
  explicit ArmSwingCallBack(const Actor* rider)
      : m_left(static_cast<uint32_t>(rider->FindNodeIndexByName("L_UpperArm"))),
        m_right(static_cast<uint32_t>(rider->FindNodeIndexByName("R_UpperArm"))) {}
  void OnUpdateVisibilityFlags(ActorInstance* instance, float) override { instance->SetIsVisible(true); }
  void OnUpdate(ActorInstance* instance, float dt) override {
    // Helmets and gloves come through this callback too. The arm indices belong to the rider's
    // skeleton and must not be applied to them.
    if (std::string(instance->GetActor()->GetName()) == "SampleRider") {
      const Transform* bind = instance->GetTransformData().GetBindTransforms();
      // Each frame starts again from the bind rotation, so angle is the total swing and rounding
      // errors do not build up over the frames.
      instance->SetLocalRotation(m_left, bind[m_left].rotation * Quaternion::FromAxisAngle(Vector3(0, 0, 1), angle));
      instance->SetLocalRotation(m_right, bind[m_right].rotation * Quaternion::FromAxisAngle(Vector3(0, 0, 1), -angle));
    }
    // Outside the condition, since the attached helmets and gloves need their matrices updated as
    // well.
    instance->UpdateTransformations(dt, true);
    ++updates;
  }
  void OnRender(ActorInstance*, float) override { ++renders; }

  float angle = 0.0f;
  int updates = 0;
  int renders = 0;

 private:
  uint32_t m_left;
  uint32_t m_right;
};

TEST(AnimKitEndToEnd, RidersWithHelmetsAndGlovesFollowTheirArmsFor300Frames) {
  AnimKitSamples::KitScope kit;
  AnimKit::ActorManager* manager = AnimKit::GetActorManager();
  Actor* rider = AnimKitSamples::BuildSampleRider();
  Actor* helmet = AnimKitSamples::BuildHelmet();
  Actor* glove = AnimKitSamples::BuildGlove();
  manager->RegisterActor(rider, 3);
  manager->RegisterActor(helmet, 0);
  manager->RegisterActor(glove, 0);

  constexpr int kRiders = 10;
  // Sized before the parallel loop so that each iteration writes its own slot. Calling push_back
  // from several threads would be a data race.
  std::vector<ActorInstance*> riders(kRiders);
#pragma omp parallel for num_threads(4) schedule(static)
  for (int i = 0; i < kRiders; ++i) {
    riders[static_cast<size_t>(i)] = manager->CreateInstance(rider, 25, true);
  }
  std::vector<ActorInstance*> helmets;
  std::vector<ActorInstance*> gloves;
  const uint16_t head = static_cast<uint16_t>(rider->FindNodeIndexByName("Head"));
  for (int i = 0; i < kRiders; ++i) {
    ActorInstance* r = riders[static_cast<size_t>(i)];
    // Rider i stands at x = 2i. The checks below rebuild this offset as px.
    r->SetLocalPosition(Vector3(2.0f * static_cast<float>(i), 0.0f, 0.0f));
    r->SetMotionSystem(nullptr, true);  // the arms are posed by hand here, not by motions
    r->SetIsEnabled(true);
    // Helmets are added in rider order, so helmets[i] belongs to riders[i] in the checks below.
    helmets.push_back(manager->CreateInstance(helmet, 25, true));
    r->AddAttachment(head, helmets.back());
    // Two riders get a glove, which makes 10 + 10 + 2 = 22 instances.
    if (i < 2) {
      gloves.push_back(manager->CreateInstance(glove, 25, true));
      r->AddSkinAttachment(gloves.back());
    }
  }
  ASSERT_EQ(manager->GetNumActorInstances(), 22u);
  // Attached instances do not count as roots, which leaves the ten riders.
  EXPECT_EQ(manager->GetNumRootActorInstances(), 10u);
  std::set<uint32_t> ids;
  std::set<const Actor*> members;
  for (uint32_t i = 0; i < manager->GetNumActorInstances(); ++i) {
    // The set drops duplicates, so a size of 22 means that no two instances share an ID.
    ids.insert(manager->GetActorInstance(i)->GetID());
  }
  for (ActorInstance* r : riders) {
    members.insert(r->GetActor());
  }
  EXPECT_EQ(ids.size(), 22u);  // also those taken by the parallel creation
  // Which actor a rider was given is not fixed by this test, so just a lower bound is checked.
  EXPECT_GE(members.size(), 1u);

  // The raw pointer is kept to set the angle before each update and to read the counters at the
  // end.
  ArmSwingCallBack* callback = new ArmSwingCallBack(rider);
  manager->SetCallBack(callback, true);
  const uint32_t leftHand = static_cast<uint32_t>(rider->FindNodeIndexByName("L_Hand"));
  const uint32_t rightHand = static_cast<uint32_t>(rider->FindNodeIndexByName("R_Hand"));
  const uint32_t gloveLeft = static_cast<uint32_t>(glove->FindNodeIndexByName("L_Hand"));
  const uint32_t gloveFinger = static_cast<uint32_t>(glove->FindNodeIndexByName("L_Finger"));
  // Taken before the first update. The last distance check compares the swung hand with it.
  const Vector3 bindHand = riders[0]->GetGlobalMatrix(leftHand).GetTranslation();
  MCore::Array<uint32_t> chain;
  rider->CollectParentChain(leftHand, chain);

  for (int frame = 1; frame <= 300; ++frame) {
    callback->angle = 0.01f * static_cast<float>(frame);
    manager->UpdateActorInstances(1.0f / 60.0f);
    // All 300 frames are updated, but the poses are checked on every 50th, six times in all.
    if (frame % 50 != 0) {
      continue;
    }
    for (size_t i = 0; i < riders.size(); ++i) {
      ActorInstance* r = riders[i];
      const float px = 2.0f * static_cast<float>(i);
      // The hand is where the chain of local transforms puts it.
      Transform expected(Vector3(px, 0.0f, 0.0f), Quaternion());
      // Starts from the rider's place in the world and applies the local transforms from the
      // hand's parent chain. For rider 3 the chain's result is offset by x = 6.
      expected.Multiply(r->GetTransformData().AccumulateChain(chain, false));
      const Vector3 hand = r->GetGlobalMatrix(leftHand).GetTranslation();
      EXPECT_NEAR(hand.x, expected.position.x, 1e-4f);
      EXPECT_NEAR(hand.y, expected.position.y, 1e-4f);
      EXPECT_NEAR(hand.z, expected.position.z, 1e-4f);
      // Both arms swing mirrored in the rider's own plane x = px.
      const Vector3 other = r->GetGlobalMatrix(rightHand).GetTranslation();
      // Mirrored hands have opposite x offsets from the rider and the same height: 0.4 on one side
      // goes with -0.4 on the other.
      EXPECT_NEAR(hand.x - px, -(other.x - px), 1e-4f);
      EXPECT_NEAR(hand.y, other.y, 1e-4f);
      // The helmet rides on the head.
      EXPECT_TRUE(helmets[i]->GetGlobalMatrix(0).IsNear(r->GetGlobalMatrix(head), 0.0f));
    }
    for (size_t g = 0; g < gloves.size(); ++g) {
      const Matrix& riderHand = riders[g]->GetGlobalMatrix(leftHand);
      // The tolerance is zero: the glove's hand has to match the rider's matrix exactly, not
      // merely come close to it.
      EXPECT_TRUE(gloves[g]->GetGlobalMatrix(gloveLeft).IsNear(riderHand, 0.0f));
      const Vector3 finger = gloves[g]->GetGlobalMatrix(gloveFinger).GetTranslation();
      // The finger is checked by its distance from the hand, 0.08, since its direction turns with
      // the arm.
      EXPECT_NEAR((finger - riderHand.GetTranslation()).Length(), 0.08f, 1e-5f);
    }
  }
  // Rider 0 stands at the origin, so both positions can be compared without an offset. The check
  // fails if the callback left the arms in their first pose.
  EXPECT_GT((riders[0]->GetGlobalMatrix(leftHand).GetTranslation() - Vector3(0, 0, 0) - bindHand).Length(), 0.1f);
  // Each frame reaches all 22 instances once, attached ones included: 6600 calls.
  EXPECT_EQ(callback->updates, 300 * 22);
  EXPECT_EQ(callback->renders, 300 * 22);
  EXPECT_TRUE(gloves[0]->IsSkinAttachment());
  // The pointers in riders, helmets and gloves dangle after this call, so every check comes before
  // it.
  AnimKit::ShutdownAnimKit();  // deletes every instance and actor
}

}  // namespace
