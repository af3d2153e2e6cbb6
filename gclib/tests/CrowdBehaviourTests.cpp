// The trackside crowd on a straight 200 m track: spectators indexed by their place along the track,
// the busy and collision reactions blended against the idle animation with their rest afterwards, the
// photographers' flashes handed out in turn and fired inside the photo, and the crowd level hiding the
// "Medium" and "High" groups.
#include <gtest/gtest.h>

#include <cmath>
#include <new>

#include "gclib/behaviours/CrowdBehaviours.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/tests/support/CrowdScene.h"
#include "kiv/engine/Engine.h"
#include "kiv/tests/RaceFrameBehaviour.h"
#include "kiv/render/Buffers.h"
#include "kiv/core/Hash.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/world/Object.h"

namespace crowd_tests {

using GCLib::CrowdReactionController;
using crowdtest::CrowdScene;
using crowdtest::Group;

int AnimationIndex(const KIV::CAnimator* animator, const char* name) { return animator->FindAnimationIndex(KIV::Hash64(name)); }

TEST(CrowdKeys, InstancesAreKeyedByTheirTrackDistanceAndSharedKeysMoveUp) {
  CrowdScene scene;
  // Two at x = 50 (150 m from the end), one at x = 120 placed off the line.
  scene.AddGroup("ReactionBehaviour3", {"StartBusyAnim"}, {{50, 0, 3}, {120, 0, -4}, {50, 0, -3}});
  CrowdReactionController controller("StartBusyAnim", 0.1f, 120);
  controller.SetSpline(&scene.spline);
  ASSERT_EQ(controller.Index(scene.world, "ReactionBehaviour3", CrowdReactionController::kKeyScale), 3);
  EXPECT_EQ(controller.GetInstance(0).key, 8000u);
  EXPECT_EQ(controller.GetInstance(1).key, 15000u);
  EXPECT_EQ(controller.GetInstance(2).key, 15001u) << "the second instance at one distance takes the next key";
  EXPECT_EQ(controller.GetInstance(2).animationIndex, AnimationIndex(scene.world->GetAnimators().GetAt(0), "StartBusyAnim"));
  // Another category's models are not indexed.
  EXPECT_EQ(controller.Index(scene.world, "ReactionBehaviour1", 100), 0);
}

TEST(CrowdKeys, EveryInstanceLayoutGivesItsPosition) {
  // The same instance, 60 m along and 1 m up, turned a quarter about y and scaled by 2, in the three
  // layouts of an instance buffer.
  const float half = std::sqrt(0.5f);
  const struct {
    KIV::uint32 flags;
    float xDirection[3];  // where the model's x axis points
  } cases[] = {{0x40u, {0, 0, -2}}, {0x800u, {2, 0, 0}}, {0x7u, {0, 0, -2}}};
  for (const auto& c : cases) {
    CrowdScene scene;
    Group group = scene.AddGroup("ReactionBehaviour3", {"StartBusyAnim"}, {});
    objtest::Ref<KIV::IVertexBuffer> buffer(KIV::InstanceBufferMaker::Create(nullptr, c.flags, 1));
    const float columns[3][4] = {{0, 0, 2, 60}, {0, 2, 0, 1}, {-2, 0, 0, 0}};
    KIV::InstanceBufferMaker::SetTransform(buffer, 0, columns);
    const float translationScale[4] = {60, 1, 0, 2};
    KIV::InstanceBufferMaker::SetTranslationAndMaxScale(buffer, 0, translationScale);
    const float position[3] = {60, 1, 0};
    const float rotation[4] = {0, half, 0, half};
    const float scale[3] = {2, 2, 2};
    KIV::InstanceBufferMaker::SetTranslation(buffer, 0, position);
    KIV::InstanceBufferMaker::SetRotation(buffer, 0, rotation);
    KIV::InstanceBufferMaker::SetScale(buffer, 0, scale);
    group.instances->GetMeshAt(0)->SetInstanceBuffer(buffer);
    ASSERT_EQ(group.instances->GetInstanceCount(), 1);
    float m[16];
    ASSERT_TRUE(group.instances->GetInstanceMatrix(0, m));
    EXPECT_FALSE(group.instances->GetInstanceMatrix(1, m));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m[k], c.xDirection[k], 1e-5f) << std::hex << c.flags;
    EXPECT_NEAR(m[12], 60.0f, 1e-5f);
    EXPECT_NEAR(m[13], 1.0f, 1e-5f);
    CrowdReactionController controller("StartBusyAnim", 0.1f, 120);
    controller.SetSpline(&scene.spline);
    ASSERT_EQ(controller.Index(scene.world, "ReactionBehaviour3", 100), 1);
    EXPECT_EQ(controller.GetInstance(0).key, 14000u);
  }
}

TEST(CrowdKeys, SplineDistanceKeyTruncatesAndClamps) {
  CZL_SplineInfo sample;
  const struct {
    float distance;
    KIV::uint32 resolution;
    KIV::uint32 key;
  } cases[] = {{12.349f, 100, 1234}, {12.349f, 1, 12}, {-3.0f, 100, 0}, {NAN, 100, 0}, {1.0e9f, 100, 0xFFFFFFFFu}};
  for (const auto& c : cases) {
    sample.EndDistance = c.distance;
    EXPECT_EQ(GCLib::SplineDistanceKey(c.resolution, sample), c.key) << c.distance;
  }
}

// A physics body of 100 kg: an impulse of 100 x v is a speed of v.
class Body : public Physics::Object {
 public:
  float GetInverseMass() const override { return 0.01f; }
};

TEST(CrowdCollisions, OnlyAFastCollisionCloseToAnInstanceStartsItsGroup) {
  const struct {
    float speed;
    float offset;  // of the instance from the contact, across the track
    bool reacts;
  } cases[] = {{5.0f, 30.0f, false}, {6.0f, 30.0f, true}, {6.0f, 32.0f, false}};
  for (const auto& c : cases) {
    CrowdScene scene;
    Group group = scene.AddGroup("ReactionBehaviour1", {"StartCollisionAnim"}, {{100, 0, c.offset}});
    GCLib::CrowdCollAnimBehaviour behaviour;
    behaviour.SetTrackSpline(&scene.spline);
    ASSERT_TRUE(behaviour.Attach(scene.component.get()));
    ASSERT_EQ(behaviour.GetController().GetInstanceCount(), 1);
    Body body;
    Physics::CollisionInfo collision;
    collision.contactPoint = KIV::GVector3{100, 0, 0};
    collision.impulse = c.speed * 100.0f;
    collision.ownObject = &body;
    behaviour.OnVehicleCollision(collision);
    EXPECT_EQ(behaviour.GetController().GetPlayingCount(), c.reacts ? 1 : 0) << c.speed << " m/s, " << c.offset << " m";
    EXPECT_TRUE(behaviour.IsActive());
    if (!c.reacts) continue;
    // The reaction plays its 3 s and ends; the behaviour then rests inactive.
    GCLib::BehaviourInput input(1);
    for (int i = 0; i < 200 && behaviour.IsActive(); ++i) {
      scene.Advance(1.0f / 30.0f);
      behaviour.Update(&input);
    }
    EXPECT_FALSE(behaviour.IsActive());
    EXPECT_EQ(behaviour.GetController().GetCooldownCount(), 0) << "the collision reaction has no rest";
    EXPECT_FLOAT_EQ(group.animator->GetAnimBlendingFactor(AnimationIndex(group.animator, "Idle")), 1.0f);
  }
}

TEST(CrowdCollisions, ACollisionWithoutABodyOrWithoutCrowdIsHarmless) {
  CrowdScene scene;
  GCLib::CrowdCollAnimBehaviour behaviour;
  ASSERT_TRUE(behaviour.Attach(scene.component.get()));  // no spline yet: nothing indexed
  Physics::CollisionInfo collision;
  collision.impulse = 1.0e9f;
  behaviour.OnVehicleCollision(collision);
  Body body;
  collision.ownObject = &body;
  behaviour.OnVehicleCollision(collision);
  EXPECT_EQ(behaviour.GetController().GetPlayingCount(), 0);
}

class BusyCrowd : public ::testing::Test {
 protected:
  void SetUp() override {
    group = scene.AddGroup("ReactionBehaviour3", {"StartBusyAnim"}, {{100, 0, 5}, {125, 0, 5}});
    behaviour.SetTrackSpline(&scene.spline);
    ASSERT_TRUE(behaviour.Attach(scene.component.get()));
    ASSERT_EQ(behaviour.GetController().GetInstanceCount(), 2);
    busy = AnimationIndex(group.animator, "StartBusyAnim");
    idle = AnimationIndex(group.animator, "Idle");
  }
  // One frame with the vehicle at x.
  void Frame(float x) {
    scene.Advance(1.0f / 30.0f);
    input.m_PhysicsMatrix.m[3][0] = x;
    behaviour.Update(&input);
  }
  CrowdScene scene;
  Group group;
  GCLib::CrowdReactionBehaviour behaviour;
  GCLib::BehaviourInput input{1};
  int busy = -1;
  int idle = -1;
};

TEST_F(BusyCrowd, APassingVehicleBlendsTheReactionInAndOutThenTheGroupRests) {
  Frame(100.0f);
  const CrowdReactionController& controller = behaviour.GetController();
  ASSERT_EQ(controller.GetPlayingCount(), 1);
  EXPECT_EQ(controller.GetPlaying(0).instances.Count(), 1) << "the one 25 m on is outside the 20 m window";
  EXPECT_NEAR(group.animator->GetAnimBlendingFactor(busy), 0.1f, 1e-6f) << "one blend step in the start frame";
  Frame(200.0f);  // the vehicle has gone; the reaction plays on
  EXPECT_NEAR(group.animator->GetAnimBlendingFactor(busy), 0.2f, 1e-6f);
  EXPECT_NEAR(group.animator->GetAnimBlendingFactor(idle), 0.8f, 1e-6f);
  float highest = 0.0f;
  int frames = 0;
  while (controller.GetPlayingCount() > 0 && frames < 300) {
    Frame(200.0f);
    highest = std::max(highest, group.animator->GetAnimBlendingFactor(busy));
    ++frames;
  }
  EXPECT_FLOAT_EQ(highest, 1.0f);
  EXPECT_NEAR(frames, 90, 2) << "a 3 s reaction at 30 frames a second";
  EXPECT_FLOAT_EQ(group.animator->GetAnimBlendingFactor(idle), 1.0f);
  // Resting: the animator does not react again for 120 updates.
  GCLib::CrowdReactionController& writable = behaviour.GetController();
  int refused = 0;
  while (!writable.StartReaction(0) && refused < 500) {
    writable.Update();
    ++refused;
  }
  EXPECT_EQ(refused, 121) << "refused right after the end and through the 120 updates of its rest";
}

// A collision in the race step starts a reaction only once the render held beside the step is done:
// that render's world synchronisation advances the crowd's animators, which the reaction reads and
// changes.
TEST_F(BusyCrowd, AReactionStartedInTheRaceStepFinishesTheHeldRenderFirst) {
  KIV::CEngine engine;
  ASSERT_EQ(kivtest::InitRaceEngine(engine, 4, true), 1);
  ASSERT_TRUE(engine.AddWorld(scene.world));
  bool heldBefore = false, started = false, heldAfter = true;
  auto* frames = new kivtest::RaceFrameBehaviour();
  frames->inStep = [&](KIV::uint32 frame) {
    if (frame != 3) return;
    heldBefore = engine.IsRenderHeld();
    started = behaviour.GetController().StartReaction(0);
    heldAfter = engine.IsRenderHeld();
  };
  ASSERT_TRUE(engine.GetEntityManager()->AddBehaviour(frames, "Frames"));
  frames->Release();
  ASSERT_EQ(engine.Run(), 1);
  EXPECT_TRUE(heldBefore) << "the last frame's render runs beside the step";
  EXPECT_TRUE(started);
  EXPECT_FALSE(heldAfter);
  EXPECT_EQ(behaviour.GetController().GetPlayingCount(), 1);
  engine.RemoveWorld(scene.world);
}

TEST_F(BusyCrowd, AHiddenModelDoesNotReactAndAVehicleBeforeTheFirstStartsNothing) {
  group.instances->SetFlags(1u);
  Frame(100.0f);
  EXPECT_EQ(behaviour.GetController().GetPlayingCount(), 0);
  group.instances->SetFlags(0u);
  Frame(90.0f);  // 10 m before the first: no instance has a key at or above the vehicle's
  EXPECT_EQ(behaviour.GetController().GetPlayingCount(), 0);
  Frame(110.0f);  // 10 m past the first, 15 m before the second
  ASSERT_EQ(behaviour.GetController().GetPlayingCount(), 1);
  EXPECT_EQ(behaviour.GetController().GetPlaying(0).instances.Count(), 2);
}

TEST(Photographers, FlashesGoToThePhotographersInTurnAndFireInsideThePhoto) {
  CrowdScene scene;
  const std::vector<std::string> bones = {"Bip01_Spine", "Bip01_R_Hand.anim_photogr_snow"};
  // A second group whose skeleton has no camera hand is not indexed (its bones have names of their own).
  Group group = scene.AddGroup("ReactionBehaviour2", {"StartPhotoAnim"}, {{100, 0, 4}, {102, 0, 4}, {104, 0, 4}}, 5.0f, bones);
  scene.AddGroup("ReactionBehaviour2", {"StartPhotoAnim"}, {{101, 0, 4}});
  KIV::Particle::Emitter* flashes[3] = {scene.AddEmitter("Flash0", 40, 2), scene.AddEmitter("Flash1", 50, 3), scene.AddEmitter("Flash2", 60, 4)};
  GCLib::PhotographersBehaviour behaviour;
  behaviour.SetTrackSpline(&scene.spline);
  ASSERT_TRUE(behaviour.Attach(scene.component.get()));
  ASSERT_EQ(behaviour.GetFlashEmitterCount(), 3);
  for (KIV::Particle::Emitter* flash : flashes) EXPECT_FLOAT_EQ(flash->GetEmissionRate(), 0.0f) << "dark until a photo";
  ASSERT_EQ(behaviour.GetController().GetInstanceCount(), 3);

  GCLib::BehaviourInput input(1);
  input.m_PhysicsMatrix.m[3][0] = 99.0f;  // before the first photographer: nothing
  behaviour.Update(&input);
  EXPECT_EQ(behaviour.GetController().GetPlayingCount(), 0);
  input.m_PhysicsMatrix.m[3][0] = 100.0f;
  behaviour.Update(&input);
  const CrowdReactionController& controller = behaviour.GetController();
  ASSERT_EQ(controller.GetPlayingCount(), 1);
  const auto& reaction = controller.GetPlaying(0);
  ASSERT_EQ(reaction.flashes.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(reaction.flashes[i].emitter, behaviour.GetFlashEmitter(i)) << "photographer " << i;
  }
  EXPECT_EQ(controller.GetNextFlash(), 0);
  // The flashes fire from 1.5 s after the start to 1 s before the end of the 5 s photo.
  input.m_PhysicsMatrix.m[3][0] = 300.0f;
  float firstFire = -1.0f, lastFire = -1.0f;
  for (int frame = 1; frame <= 180 && controller.GetPlayingCount() > 0; ++frame) {
    scene.Advance(1.0f / 30.0f);
    behaviour.Update(&input);
    if (flashes[0]->GetEmissionRate() > 0.0f) {
      if (firstFire < 0.0f) firstFire = frame / 30.0f;
      lastFire = frame / 30.0f;
      EXPECT_FLOAT_EQ(flashes[0]->GetEmissionRate(), 40.0f);
      EXPECT_FLOAT_EQ(flashes[2]->GetEmissionRateSpread(), 4.0f);
    }
  }
  EXPECT_NEAR(firstFire, 1.5f, 0.05f);
  EXPECT_NEAR(lastFire, 4.0f, 0.05f);
  EXPECT_FLOAT_EQ(flashes[1]->GetEmissionRate(), 0.0f);
  // Placed in the photographer's hand: 0.1, 0.1, 0.2 from the instance.
  const float* m = flashes[1]->GetLocalMatrix();
  EXPECT_NEAR(m[12], 102.1f, 1e-4f);
  EXPECT_NEAR(m[14], 4.2f, 1e-4f);
  (void)group;
}

// The busy spectators of one track and the photographers of another, shifted 50 m along it, updated
// at the same point in the same frame in either order: each reacts by the nearest sample of its own
// spline, although the second may take the first's answer when both ask of the same spline.
TEST(CrowdFrames, BehavioursOnTwoSplinesInOneFrameEachReactByTheirOwnSpline) {
  for (const bool photographersFirst : {false, true}) {
    SCOPED_TRACE(photographersFirst ? "photographers first" : "spectators first");
    CrowdScene busyScene;
    busyScene.AddGroup("ReactionBehaviour3", {"StartBusyAnim"}, {{100, 0, 5}});
    GCLib::CrowdReactionBehaviour busy;
    busy.SetTrackSpline(&busyScene.spline);
    ASSERT_TRUE(busy.Attach(busyScene.component.get()));

    CrowdScene photoScene;
    for (int i = 0; i < photoScene.spline.SampleCount; ++i) photoScene.spline.Sample[i].Point.x += 50.0f;
    photoScene.AddGroup("ReactionBehaviour2", {"StartPhotoAnim"}, {{100, 0, 4}}, 5.0f,
                        {"Bip01_Spine", "Bip01_R_Hand.anim_photogr_snow"});
    photoScene.AddEmitter("Flash0", 40, 2);
    GCLib::PhotographersBehaviour photographers;
    photographers.SetTrackSpline(&photoScene.spline);
    ASSERT_TRUE(photographers.Attach(photoScene.component.get()));
    ASSERT_EQ(photographers.GetController().GetInstanceCount(), 1);

    GCLib::BehaviourInput input(1);
    input.m_fTime = 2.0f;
    input.m_PhysicsMatrix.m[3][0] = 100.0f;
    if (photographersFirst) photographers.Update(&input);
    busy.Update(&input);
    if (!photographersFirst) photographers.Update(&input);
    EXPECT_EQ(busy.GetController().GetPlayingCount(), 1);
    EXPECT_EQ(photographers.GetController().GetPlayingCount(), 1) << "50 m from the spectators' sample, at its own";
  }
}

// The track's spline freed after the busy spectators' update and another one made in its place in
// the same frame (the same object address, the same sample array, 50 m further along): the
// photographers react by the new spline's nearest sample, not by the one found on the freed spline.
TEST(CrowdFrames, ASplineMadeAtAFreedOnesAddressIsNotAnsweredFromTheFreedOne) {
  CrowdScene busyScene;
  busyScene.AddGroup("ReactionBehaviour3", {"StartBusyAnim"}, {{100, 0, 5}});
  GCLib::CrowdReactionBehaviour busy;
  CZL_SampledSpline& track = busyScene.spline;
  busy.SetTrackSpline(&track);
  ASSERT_TRUE(busy.Attach(busyScene.component.get()));
  GCLib::BehaviourInput input(1);
  input.m_fTime = 2.0f;
  input.m_PhysicsMatrix.m[3][0] = 100.0f;
  busy.Update(&input);
  EXPECT_EQ(busy.GetController().GetPlayingCount(), 1);

  CZL_SplineInfo* samples = track.Sample;
  const int count = track.SampleCount;
  track.Sample = nullptr;  // the samples outlive the spline, as a new array at the same address would
  track.~CZL_SampledSpline();
  new (&track) CZL_SampledSpline();
  track.Setup("Main", 200.0f, false);
  track.Sample = samples;
  track.SampleCount = count;
  track.Length = 200.0f;
  for (int i = 0; i < count; ++i) samples[i].Point.x += 50.0f;

  CrowdScene photoScene;
  photoScene.AddGroup("ReactionBehaviour2", {"StartPhotoAnim"}, {{100, 0, 4}}, 5.0f,
                      {"Bip01_Spine", "Bip01_R_Hand.anim_photogr_snow"});
  photoScene.AddEmitter("Flash0", 40, 2);
  GCLib::PhotographersBehaviour photographers;
  photographers.SetTrackSpline(&track);
  ASSERT_TRUE(photographers.Attach(photoScene.component.get()));
  ASSERT_EQ(photographers.GetController().GetInstanceCount(), 1);
  photographers.Update(&input);
  EXPECT_EQ(photographers.GetController().GetPlayingCount(), 1) << "at the new spline's sample";
}

class CrowdLevel : public ::testing::TestWithParam<int> {};

TEST_P(CrowdLevel, HidesTheGroupsOfItsLevel) {
  const int level = GetParam();
  CrowdScene scene;
  objtest::Ref<KIV::CObject3d> medium(KIV::NewObject<KIV::CObject3d>("Medium0"));
  objtest::Ref<KIV::CObject3d> high(KIV::NewObject<KIV::CObject3d>("High0"));
  objtest::Ref<KIV::CObject3d> low(KIV::NewObject<KIV::CObject3d>("Low0"));
  const float at[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 5, 6, 7, 1};
  for (KIV::CObject3d* object : {medium.get(), high.get(), low.get()}) {
    object->SetLocalMatrix(at);
    scene.world->GetObjects().Add(object);
  }
  GCLib::GraphicItem stands;
  stands.AddObject(medium, "Medium", nullptr, 0);
  stands.AddObject(high, "High", nullptr, 0);
  stands.AddObject(low, "Low", nullptr, 0);
  GCLib::GraphicItem more;
  more.AddObject(high, "High", nullptr, 0);  // listed twice, collected once
  GCLib::CrowdLevelBehaviour behaviour;
  EXPECT_FALSE(behaviour.IsActive());
  behaviour.AddGraphicItem(&stands);
  behaviour.AddGraphicItem(&more);
  if (level >= 0) behaviour.AddParameter(KIV::Hash64("Level"), std::to_string(level).c_str());
  ASSERT_TRUE(behaviour.Attach(scene.component.get()));
  EXPECT_EQ(behaviour.GetGroup(0).Count(), 1);
  EXPECT_EQ(behaviour.GetGroup(1).Count(), 1);
  const bool highHidden = level != 1;  // the default level is 2
  const bool mediumHidden = level == 2 || level < 0;
  auto hidden = [](const KIV::CObject3d* object) { return object->GetLocalMatrix()[12] == -10000.0f; };
  EXPECT_EQ(hidden(high), highHidden);
  EXPECT_EQ(hidden(medium), mediumHidden);
  EXPECT_FALSE(hidden(low));
  EXPECT_FLOAT_EQ(high->GetLocalMatrix()[2], 1.0f) << "a hidden object keeps its orientation";
  EXPECT_FLOAT_EQ(high->GetLocalMatrix()[14], highHidden ? -10000.0f : 7.0f);
}

// -1: the "Level" parameter left out.
INSTANTIATE_TEST_SUITE_P(Levels, CrowdLevel, ::testing::Values(-1, 0, 1, 2));

TEST(CrowdRegistry, TheFourBehavioursAreCreatedByClassId) {
  GCLib::RegisterCrowdBehaviours();
  for (KIV::uint32 id : {0xB26EFD57u, 0x74490EBCu, 0x8D2AA628u, 0xA7B8ADD0u}) {
    GCLib::GraphicBehaviourInterface* behaviour = GCLib::GraphicBehaviourRegistry::Instance().Create(id);
    ASSERT_NE(behaviour, nullptr) << std::hex << id;
    EXPECT_EQ(behaviour->GetClassId(), id);
    EXPECT_EQ(behaviour->IsActive(), id != 0xA7B8ADD0u);
    delete behaviour;
  }
}

}  // namespace crowd_tests
