// The vehicle camera target over a rider of the play fixtures: its frames follow the vehicle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "PlayElementTestSupport.h"
#include "cameralib/CameraData.h"
#include "cameralib/cameras/Factories.h"
#include "cameralib/CameraMng.h"
#include "cameralib/race/CameraConfigFiles.h"
#include "cameralib/race/CrashEffectBehaviour.h"
#include "cameralib/race/RaceCameraBehaviours.h"
#include "cameralib/tracks/TimedCameras.h"
#include "cameralib/race/RaceViewManager.h"
#include "cameralib/targets/HvrCameraTarget.h"
#include "cameralib/targets/HvrTargetList.h"
#include "gclib/rideranimation/AnimKitModule.h"
#include "gamelib/race/VehicleData.h"
#include "genericlib/events/EventParams.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/meta/MetadataRegistry.h"
#include "physics/pilot/CollisionInfo.h"

namespace {

using cameralib::CZL_HvrCameraTarget;
using KIV::GVector3;

GVector3 Row(const KIV::GMatrix& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

// A bike standing upright along +z with its front (wheel 0) and rear (wheel 1) contacts on the ground.
struct TargetBike {
  TargetBike() {
    rider.AddWheels();
    Place({0.0f, 0.0f, 50.0f});
  }
  void Place(const GVector3& p) {
    rider.MoveTo(p);
    Physics::Wheel* front = rider.bike.physics->GetWheel(0);
    Physics::Wheel* rear = rider.bike.physics->GetWheel(1);
    front->m_sContact.m_positionBump = {p.x, p.y, p.z + 0.7f};
    rear->m_sContact.m_positionBump = {p.x, p.y, p.z - 0.7f};
    front->m_bOnGround = rear->m_bOnGround = true;
  }
  elementtest::ElementRider<> rider;
};

TEST(HvrCameraTarget, FollowsItsVehicle) {
  TargetBike b;
  CZL_HvrCameraTarget target(b.rider.bike.vehicle.get());
  cameralib::SZL_CameraData context;
  context.m_fTimeStep = 1.0f / 60.0f;
  target.UpdateParts(context);
  EXPECT_FLOAT_EQ(Row(target.GetMatrix(0), 3).z, 50.0f);
  // The contact frame runs from the rear contact to the front one, at their middle.
  EXPECT_NEAR(Row(target.GetMatrix(1), 2).z, 1.0f, 1e-5f);
  EXPECT_NEAR(Row(target.GetMatrix(1), 3).z, 50.0f, 1e-5f);

  b.Place({3.0f, 1.0f, 80.0f});
  b.rider.bike.physics->m_fSpeed = 10.0f;
  target.UpdateParts(context);
  const GVector3 at = Row(target.GetMatrix(0), 3);
  EXPECT_FLOAT_EQ(at.x, 3.0f);
  EXPECT_FLOAT_EQ(at.y, 1.0f);
  EXPECT_FLOAT_EQ(at.z, 80.0f);
  for (int part : {2, 4, 6, 7}) EXPECT_FLOAT_EQ(Row(target.GetMatrix(part), 3).z, 80.0f) << "part " << part;
  const cameralib::BaseStateVar* velocity = target.FindStateVar(CObjectId("Velocity"));
  ASSERT_NE(velocity, nullptr);
  EXPECT_FLOAT_EQ(velocity->GetValue(target), 36.0f);
}

// Moving sideways at v m/s while facing +z: the heading frame turns towards the velocity by
// (v - 2) / 4 between 2 and 6 m/s, and fully above.
TEST(HvrCameraTarget, HeadingTurnsTowardsTheVelocityWithSpeed) {
  const struct {
    float speed;
    float x, z;  // the heading before normalisation
  } cases[] = {{1.0f, 0.0f, 1.0f}, {4.0f, 0.5f, 0.5f}, {8.0f, 1.0f, 0.0f}};
  for (const auto& c : cases) {
    TargetBike b;
    b.rider.bike.physics->m_reference.m_linearVelocity = {c.speed, 0.0f, 0.0f};
    CZL_HvrCameraTarget target(b.rider.bike.vehicle.get());
    cameralib::SZL_CameraData context;
    target.UpdateParts(context);
    const GVector3 forward = Row(target.GetMatrix(2), 2);
    const float length = std::sqrt(c.x * c.x + c.z * c.z);
    EXPECT_NEAR(forward.x, c.x / length, 1e-5f) << c.speed;
    EXPECT_NEAR(forward.z, c.z / length, 1e-5f) << c.speed;
  }
}

TEST(HvrCameraTarget, ARespawnOpensTheGraceWindowAndWithoutWheelsPartOneIsTheBodyFrame) {
  elementtest::ElementRider<> rider;  // no wheels
  CZL_HvrCameraTarget target(rider.bike.vehicle.get());
  rider.bike.physics->GetRespawnPublisher().Notify([](Physics::VehicleRespawnObserver& o) { o.OnRespawn(); });
  EXPECT_FLOAT_EQ(target.GetRespawnCountdown(), 0.5f);
  cameralib::SZL_CameraData context;
  context.m_fTimeStep = 0.25f;
  target.UpdateParts(context);
  EXPECT_FLOAT_EQ(target.GetRespawnCountdown(), 0.25f);
  EXPECT_FLOAT_EQ(Row(target.GetMatrix(1), 2).z, 1.0f);
  EXPECT_FLOAT_EQ(Row(target.GetMatrix(1), 3).z, 50.0f);
  EXPECT_FALSE(std::isnan(Row(target.GetMatrix(1), 0).x));
}

// The body frame is the pose's rotation rows at the body's position, whatever the pose's fourth
// column and row hold.
TEST(HvrCameraTarget, TheBodyFrameIsThePosesRowsAtTheBodysPosition) {
  TargetBike b;
  CZL_HvrCameraTarget target(b.rider.bike.vehicle.get());
  auto& body = b.rider.bike.physics->m_reference;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) body.m_pose.m[r][c] = static_cast<float>(r * 4 + c + 1);
  }
  body.m_position = {-2.0f, 3.0f, 70.0f};
  const KIV::GMatrix& frame = target.GetMatrix(0);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(frame.m[r][c], static_cast<float>(r * 4 + c + 1)) << r << c;
    EXPECT_FLOAT_EQ(frame.m[r][3], 0.0f) << r;
  }
  EXPECT_FLOAT_EQ(frame.m[3][0], -2.0f);
  EXPECT_FLOAT_EQ(frame.m[3][1], 3.0f);
  EXPECT_FLOAT_EQ(frame.m[3][2], 70.0f);
  EXPECT_FLOAT_EQ(frame.m[3][3], 1.0f);
}

// Publishes a joint matrix in an animation module's record of a vehicle slot, as the rider animation does.
void PublishJoint(GraphicModule::AnimKitModule& module, int slot, const KIV::GMatrix& m) {
  std::memcpy(static_cast<void*>(&module.JointWorldMatrix[slot]), &m, sizeof(m));
}

// The target's eighth part matrix is the rider animation's joint matrix of the vehicle's slot: a
// copy taken at each update, so neither a later change of the published record nor its end reaches
// the camera in between, and without a record the last copy stays.
TEST(HvrCameraTarget, PartEightCopiesTheRidersJointMatrixAndKeepsItWhenTheAnimationGoes) {
  TargetBike b;
  CZL_HvrCameraTarget target(b.rider.bike.vehicle.get());
  cameralib::SZL_CameraData context;
  context.m_fTimeStep = 1.0f / 60.0f;
  target.UpdateParts(context);
  EXPECT_FLOAT_EQ(Row(target.GetMatrix(8), 3).x, 0.0f) << "the identity before any animation";

  const int slot = b.rider.bike.vehicle->GetIndex();
  ASSERT_GE(slot, 0);
  ASSERT_LT(slot, GraphicModule::AnimKitModule::kVehicleSlots);
  auto animation = std::make_unique<GraphicModule::AnimKitModule>();
  KIV::GMatrix joint = KIV::GMatrix::IDENTITY;
  joint.m[3][0] = 4.0f;
  joint.m[3][1] = 1.5f;
  joint.m[3][2] = 51.0f;
  PublishJoint(*animation, slot, joint);
  target.UpdateParts(context);
  EXPECT_FLOAT_EQ(Row(target.GetMatrix(8), 3).x, 4.0f);
  EXPECT_FLOAT_EQ(Row(target.GetMatrix(8), 3).z, 51.0f);

  KIV::GMatrix moved = joint;
  moved.m[3][0] = -7.0f;
  PublishJoint(*animation, slot, moved);
  EXPECT_FLOAT_EQ(Row(target.GetMatrix(8), 3).x, 4.0f) << "a copy, not the record's matrix";
  target.UpdateParts(context);
  EXPECT_FLOAT_EQ(Row(target.GetMatrix(8), 3).x, -7.0f);

  animation.reset();
  target.UpdateParts(context);
  EXPECT_FLOAT_EQ(Row(target.GetMatrix(8), 3).x, -7.0f) << "the last copy outlives the record";
  EXPECT_FLOAT_EQ(Row(target.GetMatrix(8), 3).y, 1.5f);
}

// The helmet view's late pass asks the animation again without the rest of the target's update.
TEST(HvrCameraTarget, TheJointIsOfferedAndARefreshTakesTheAnimationsLatestHead) {
  TargetBike b;
  CZL_HvrCameraTarget target(b.rider.bike.vehicle.get());
  cameralib::SZL_CameraData context;
  target.UpdateParts(context);
  EXPECT_EQ(target.GetJointMatrix(), nullptr) << "no head before any animation";
  const int slot = b.rider.bike.vehicle->GetIndex();
  ASSERT_GE(slot, 0);
  auto animation = std::make_unique<GraphicModule::AnimKitModule>();
  KIV::GMatrix joint = KIV::GMatrix::IDENTITY;
  joint.m[3][2] = 12.0f;
  PublishJoint(*animation, slot, joint);
  target.RefreshJointMatrix();
  ASSERT_NE(target.GetJointMatrix(), nullptr);
  EXPECT_FLOAT_EQ(target.GetJointMatrix()->m[3][2], 12.0f);
  EXPECT_FLOAT_EQ(Row(target.GetMatrix(8), 3).z, 0.0f) << "the parts wait for the next update";
  animation.reset();
  target.RefreshJointMatrix();
  ASSERT_NE(target.GetJointMatrix(), nullptr) << "the copy stays when the animation goes";
  EXPECT_FLOAT_EQ(target.GetJointMatrix()->m[3][2], 12.0f);
}

// The target keeps where it found the records between updates: a module published over the first
// one, and a vehicle given another slot, must be followed at the next update.
TEST(HvrCameraTarget, TheJointFollowsANewlyPublishedAnimationAndAChangedSlot) {
  TargetBike b;
  CZL_HvrCameraTarget target(b.rider.bike.vehicle.get());
  cameralib::SZL_CameraData context;
  const int slot = b.rider.bike.vehicle->GetIndex();
  ASSERT_GE(slot, 0);
  ASSERT_LT(slot + 1, GraphicModule::AnimKitModule::kVehicleSlots);
  auto write = [](GraphicModule::AnimKitModule& module, int at, float x) {
    KIV::GMatrix m = KIV::GMatrix::IDENTITY;
    m.m[3][0] = x;
    PublishJoint(module, at, m);
  };
  GraphicModule::AnimKitModule first;
  write(first, slot, 1.0f);
  write(first, slot + 1, 2.0f);
  target.UpdateParts(context);
  EXPECT_FLOAT_EQ(Row(target.GetMatrix(8), 3).x, 1.0f);

  {
    GraphicModule::AnimKitModule second;  // takes the name over while the first one lives on
    write(second, slot, 3.0f);
    target.UpdateParts(context);
    EXPECT_FLOAT_EQ(Row(target.GetMatrix(8), 3).x, 3.0f) << "the module now published";
  }
  // The second one's end removed the name: the copy stays until a module is published again.
  target.UpdateParts(context);
  EXPECT_FLOAT_EQ(Row(target.GetMatrix(8), 3).x, 3.0f);
  ASSERT_TRUE(KIV::MetadataRegistry::AddEntry(GraphicModule::AnimKitModule::kRegistryName, &first,
                                              GraphicModule::AnimKitModule::GetMetadata()));
  target.UpdateParts(context);
  EXPECT_FLOAT_EQ(Row(target.GetMatrix(8), 3).x, 1.0f);

  b.rider.bike.vehicle->SetIndex(slot + 1);
  target.UpdateParts(context);
  EXPECT_FLOAT_EQ(Row(target.GetMatrix(8), 3).x, 2.0f) << "the matrix of the vehicle's new slot";
  b.rider.bike.vehicle->SetIndex(slot);
}

// Counts the events of one path and keeps the last payload.
struct CollisionEvents : EventRegistry::AbstractHandler {
  explicit CollisionEvents(const char* path) { Subscribe(path); }
  void OnEvent(EventRegistry::EventNode*, const KIV::Metadata::Class*, void* params) override {
    ++count;
    if (params != nullptr) last = static_cast<VectorEventParams*>(params)->Value;
  }
  int count = 0;
  GVector3 last;
};

Physics::CollisionInfo Hit(float impulse, KIV::uint32 kind, const GVector3& velocity = {0.0f, 0.0f, 2.0f}) {
  Physics::CollisionInfo info;
  info.impulse = impulse;
  info.collisionFlags = kind;
  info.contactVelocity = velocity;
  return info;
}

void Collide(elementtest::ElementRider<>& rider, const Physics::CollisionInfo& info) {
  rider.bike.physics->GetCollisionAccumulator().GetPublisher().Notify(
      [&](Physics::VehicleCollisionsObserver& o) { o.OnCollision(info); });
}

// The collisions reach the target through the vehicle's collision publisher: ignored just after a
// respawn, the first after Bind taken raw, then rises at once and falls halving every 0.1 s.
TEST(HvrCameraTarget, CollisionIntensityFollowsTheHitsAfterBind) {
  elementtest::ElementRider<> rider;
  rider.bike.physics->m_reference.m_mass = 100.0f;
  CZL_HvrCameraTarget target(rider.bike.vehicle.get());
  CollisionEvents obstacle(CZL_HvrCameraTarget::kObstacleEvent);
  cameralib::SZL_CameraData context;
  context.m_fTimeStep = 0.1f;

  rider.bike.physics->GetRespawnPublisher().Notify([](Physics::VehicleRespawnObserver& o) { o.OnRespawn(); });
  Collide(rider, Hit(50.0f, 0));
  EXPECT_EQ(obstacle.count, 0) << "inside the respawn window";
  EXPECT_FLOAT_EQ(target.GetCollisionIntensity(), 0.0f);
  context.m_fTimeStep = 0.6f;
  target.UpdateParts(context);  // the window closes

  context.m_fTimeStep = 0.1f;
  target.Bind(context);
  Collide(rider, Hit(40.0f, 0));
  EXPECT_FLOAT_EQ(target.GetCollisionIntensity(), 40.0f);
  const cameralib::BaseStateVar* intensity = target.FindStateVar(CObjectId("CollisionIntestity"));
  ASSERT_NE(intensity, nullptr);
  EXPECT_FLOAT_EQ(intensity->GetValue(target), 40.0f);
  Collide(rider, Hit(10.0f, 0));
  EXPECT_FLOAT_EQ(target.GetCollisionIntensity(), 25.0f) << "one halving of the fall";
  Collide(rider, Hit(80.0f, 2));
  EXPECT_FLOAT_EQ(target.GetCollisionIntensity(), 80.0f) << "rises at once";
  EXPECT_EQ(obstacle.count, 3);
  // The payload: the velocity times impulse / mass.
  EXPECT_FLOAT_EQ(obstacle.last.z, 2.0f * 80.0f / 100.0f);
}

TEST(HvrCameraTarget, CollisionKindsRaiseTheirEventsAndAMasslessBodyCarriesNoPayload) {
  elementtest::ElementRider<> rider;
  rider.bike.physics->m_reference.m_mass = 0.0f;
  CZL_HvrCameraTarget target(rider.bike.vehicle.get());
  CollisionEvents obstacle(CZL_HvrCameraTarget::kObstacleEvent);
  CollisionEvents vehicle(CZL_HvrCameraTarget::kVehicleEvent);
  const struct {
    KIV::uint32 kind;
    int obstacles, vehicles;
  } cases[] = {{0, 1, 0}, {1, 1, 1}, {2, 2, 1}, {3, 2, 1}, {7, 2, 1}};
  for (const auto& c : cases) {
    Collide(rider, Hit(30.0f, c.kind, {1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(obstacle.count, c.obstacles) << "kind " << c.kind;
    EXPECT_EQ(vehicle.count, c.vehicles) << "kind " << c.kind;
  }
  EXPECT_FLOAT_EQ(vehicle.last.x, 0.0f);
  EXPECT_FLOAT_EQ(vehicle.last.z, 0.0f);
  EXPECT_FALSE(std::isnan(obstacle.last.y));
}

TEST(HvrCameraTarget, PublishesItsStateVariables) {
  TargetBike b;
  CZL_HvrCameraTarget target(b.rider.bike.vehicle.get());
  b.rider.bike.physics->m_reference.m_linearAcceleration = {0.0f, -3.0f, 4.0f};  // facing +z
  const struct {
    const char* name;
    float value;
  } cases[] = {{"Acceleration", 4.0f}, {"AccelerationY", 3.0f}, {"Deceleration", -4.0f}, {"RpmFactor", 0.0f},
               {"TorqueFactor", 0.0f}, {"FallTimeRatio", -1.0f},  {"Fall", 0.0f},          {"Dazement", 0.0f},
               {"RacePause", 0.0f},    {"TuckedIn", 0.0f},        {"RiderMovement", 0.0f}, {"RiderWeight", 0.0f},
               {"Scrub", 0.0f},        {"CollisionIntestity", 0.0f}};
  for (const auto& c : cases) {
    const cameralib::BaseStateVar* var = target.FindStateVar(CObjectId(c.name));
    ASSERT_NE(var, nullptr) << c.name;
    EXPECT_FLOAT_EQ(var->GetValue(target), c.value) << c.name;
  }
}

TEST(HvrCameraTarget, RacePauseIsHiddenWhileTheTuningPageIsOpen) {
  racetest::TestRace race;
  elementtest::ElementRider<> rider;
  CZL_HvrCameraTarget target(rider.bike.vehicle.get());
  const cameralib::BaseStateVar* pause = target.FindStateVar(CObjectId("RacePause"));
  ASSERT_NE(pause, nullptr);
  race.Pause = true;
  EXPECT_FLOAT_EQ(pause->GetValue(target), 1.0f);
  EventRegistry* events = EventRegistry::GetInstance();
  events->RaiseEvent("3thPersonTuning/Enter", nullptr, nullptr);
  EXPECT_FLOAT_EQ(pause->GetValue(target), 0.0f);
  events->RaiseEvent("3thPersonTuning/Exit", nullptr, nullptr);
  EXPECT_FLOAT_EQ(pause->GetValue(target), 1.0f);
  events->RaiseEvent("3thPersonTuning/Enter", nullptr, nullptr);
  events->RaiseEvent("Race/LifeTime/Destroy", nullptr, nullptr);
  EXPECT_FLOAT_EQ(pause->GetValue(target), 1.0f) << "the race's end closes the page";
  race.Pause = false;
  EXPECT_FLOAT_EQ(pause->GetValue(target), 0.0f);
}

// The rider's play component follows the straight guidance spline along +z; the track frame is
// taken where the body is this frame.
TEST(HvrCameraTarget, TrackQueriesFollowThePlayComponentsFollower) {
  TargetBike b;
  b.rider.MoveTo({0.3f, 0.0f, 30.0f});
  CZL_HvrCameraTarget target(b.rider.bike.vehicle.get());
  ASSERT_NE(target.GetTrackFollower(), nullptr);
  EXPECT_TRUE(target.FollowsGuidanceSpline());
  EXPECT_NEAR(target.GetTrackDirection().z, 1.0f, 1e-5f);
  EXPECT_NEAR(target.GetTrackCentre().z, 30.0f, 1.0f);
  KIV::GMatrix frame;
  ASSERT_TRUE(target.GetTrackFrame(frame));
  EXPECT_NEAR(Row(frame, 2).z, 1.0f, 1e-5f);
  EXPECT_NEAR(Row(frame, 1).y, 1.0f, 1e-5f);

  // The body moves on 40 m while the play component's follower stays behind (as in a replay, where
  // the play component does not step it): the frame stands where the body is, not where it was.
  b.rider.bike.MoveTo({0.3f, 0.0f, 70.0f});
  ASSERT_NEAR(target.GetTrackFollower()->GetPosition().z, 30.0f, 1.0f);
  ASSERT_TRUE(target.GetTrackFrame(frame));
  EXPECT_NEAR(frame.m[3][2], 70.0f, 1.0f);
  EXPECT_NEAR(Row(frame, 2).z, 1.0f, 1e-5f);
  EXPECT_NEAR(target.GetTrackFollower()->GetPosition().z, 30.0f, 1.0f) << "the play component's own is left alone";

  elementtest::ElementRider<> off;
  off.bike.play->GetFollower().Attach(nullptr, nullptr, {0.0f, 0.0f, 0.0f});
  CZL_HvrCameraTarget lost(off.bike.vehicle.get());
  EXPECT_EQ(lost.GetTrackFollower(), nullptr);
  EXPECT_FALSE(lost.GetTrackFrame(frame));
  EXPECT_FLOAT_EQ(lost.GetTrackSide().x, 1.0f);
  EXPECT_FLOAT_EQ(lost.GetTrackDirection().z, 1.0f);
}

// Three riders of a race, each with its target; rider 1 is the first human.
struct TargetRace {
  TargetRace() {
    for (int i = 0; i < 3; ++i) {
      riders.push_back(std::make_unique<elementtest::ElementRider<>>(i));
      riders[i]->bike.vehicle->SetCameraTarget(MemNew<CZL_HvrCameraTarget>(riders[i]->bike.vehicle.get()));
      data[i].Vehicle = riders[i]->bike.vehicle.get();
      data[i].Index = i;
      race.VehicleData[i] = &data[i];
    }
    race.SetParticipants(3, &data[1]);
    list.SetRace(&race);
  }
  ~TargetRace() {
    for (CAbsVehicleData*& d : race.VehicleData) d = nullptr;  // the fixture's own, not the race's
  }
  cameralib::CZL_BaseTarget* Target(int i) const { return riders[i]->bike.vehicle->GetCameraTarget(); }
  void Hide(int i) { riders[i]->bike.vehicle->IsVisible = false; }

  struct Race : racetest::TestRace {
    void SetParticipants(int count, CAbsVehicleData* human) {
      m_iParticipantCount = count;
      m_HumanParticipants.PushBack(human);
    }
  } race;
  CAbsVehicleData data[3];
  std::vector<std::unique_ptr<elementtest::ElementRider<>>> riders;
  CZL_HvrTargetList list;
};

TEST(HvrTargetList, WalksTheVisibleRidersByIndexBeforeTheStart) {
  TargetRace r;
  EXPECT_EQ(r.list.GetCount(), 3);
  EXPECT_EQ(r.list.GetTarget(0), r.Target(0));
  EXPECT_EQ(r.list.GetTarget(3), nullptr);
  EXPECT_EQ(r.list.GetDefaultTarget(), r.Target(1));
  EXPECT_EQ(r.list.GetPreviousTarget(r.Target(0)), r.Target(2)) << "wraps to the last";
  EXPECT_EQ(r.list.GetNextTarget(r.Target(2)), r.Target(0));
  r.Hide(1);
  EXPECT_EQ(r.list.GetTarget(1), nullptr);
  EXPECT_EQ(r.list.GetNextTarget(r.Target(0)), r.Target(2)) << "the hidden rider is passed over";
  r.Hide(0);
  r.Hide(2);
  EXPECT_EQ(r.list.GetNextTarget(r.Target(0)), r.Target(1)) << "none visible: the first human's";
}

TEST(HvrTargetList, RewindFollowsTheRaceCameraHolder) {
  TargetRace r;
  const cameralib::BaseStateVar* rewind = r.list.FindStateVar(CObjectId("Rewind"));
  ASSERT_NE(rewind, nullptr);
  EXPECT_FLOAT_EQ(rewind->GetValue(r.list), 0.0f);
  auto* views = MemNew<CZL_RaceViewManger>();
  r.race.SetRaceViews(views);
  views->SetRewinding(true);
  EXPECT_FLOAT_EQ(rewind->GetValue(r.list), 1.0f);
  CZL_HvrTargetList alone;
  EXPECT_FLOAT_EQ(alone.FindStateVar(CObjectId("Rewind"))->GetValue(alone), 0.0f);
  EXPECT_EQ(alone.GetNextTarget(r.Target(0)), nullptr);
}

// The riders offered to the TV direction: the followed one (rider 1) at rest weighs 200, another
// 15 m away 50, one 30 m away 0; the total is their sum.
TEST(MultipleTargetsCamBehaviour, RidersWeighByTheirDistanceFromTheFollowedOneAndTheirAcceleration) {
  TargetRace r;
  r.riders[0]->MoveTo({15.0f, 0.0f, 50.0f});
  r.riders[1]->MoveTo({0.0f, 0.0f, 50.0f});
  r.riders[2]->MoveTo({0.0f, 0.0f, 80.0f});
  cameralib::MultipleTargetsCamBehaviour::SZL_Params record;
  cameralib::MultipleTargetsCamBehaviour behaviour;
  behaviour.SetParams(&record);
  cameralib::SZL_CameraData context;
  const CZL_BaseVehicle* followed = r.riders[1]->bike.vehicle.get();
  struct Case {
    const char* what;
    float maxDistance;
    const CZL_BaseVehicle* followed;
    float acceleration;  // rider 0's, along z
    float expected[3];
  } cases[] = {
      {"at rest", 30.0f, followed, 0.0f, {50.0f, 200.0f, 0.0f}},
      {"rider 0 accelerating", 30.0f, followed, 2.0f, {0.5f * (500.0f * 2.0f + 100.0f), 200.0f, 0.0f}},
      {"no distance limit", 0.0f, followed, 0.0f, {0.0f, 200.0f, 0.0f}},
      {"nobody followed", 30.0f, nullptr, 2.0f, {500.0f * 2.0f + 100.0f, 100.0f, 100.0f}},
  };
  for (const Case& c : cases) {
    record.m_fMaxDistanceFromHighlighted = c.maxDistance;
    r.riders[0]->bike.physics->m_reference.m_linearAcceleration = {0.0f, 0.0f, c.acceleration};
    context.m_iMainInterestPoint = 7;
    behaviour.FillInterestPoints(context, r.list, c.followed);
    ASSERT_EQ(context.m_InterestPoints.Count(), 3) << c.what;
    float total = 0.0f;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(context.m_InterestPoints[i].m_fImportance, c.expected[i], 1e-3f) << c.what << " rider " << i;
      total += c.expected[i];
    }
    EXPECT_NEAR(context.m_fTotalInterestImportance, total, 1e-3f) << c.what;
    EXPECT_EQ(context.m_iMainInterestPoint, c.followed != nullptr ? 1 : 7) << c.what << ": kept without a followed rider";
  }
  EXPECT_FLOAT_EQ(context.m_InterestPoints[2].m_vPosition.z, 80.0f);
  // A second frame starts the list again.
  behaviour.FillInterestPoints(context, r.list, followed);
  EXPECT_EQ(context.m_InterestPoints.Count(), 3);
  // The game's behaviour factory makes it from its record.
  cameralib::CZL_Behaviour* made = cameralib::CZL_BehaviourFactory::Instance()->Create(&record);
  EXPECT_NE(dynamic_cast<cameralib::MultipleTargetsCamBehaviour*>(made), nullptr);
  cameralib::CZL_BehaviourFactory::Instance()->Destroy(made);
}

// A race with one rider followed by a manager whose tree holds a chase stand-in and the crash camera
// (and, when asked, a stand-in of the fallen rider's camera).
struct CrashScene {
  explicit CrashScene(bool fallCamera = false) {
    auto* chase = MemNew<cameralib::CZL_TimedCamera::SZL_Params>();
    chase->SetNameId("Chase");
    root.AddCamera(chase);
    auto* crash = MemNew<cameralib::CZL_TimedCamera::SZL_Params>();
    crash->SetNameId("CrashCamera");
    root.AddCamera(crash);
    if (fallCamera) {
      auto* fall = MemNew<cameralib::CZL_TimedCamera::SZL_Params>();
      fall->SetNameId("FallCamera");
      root.AddCamera(fall);
    }
    manager.SetParams(&root);
    manager.ReloadBehaviours();
    manager.AttachBehaviours(&manager);
    manager.GetCameraData().m_pTarget = &target;
    record.m_CrashCamera = "CrashCamera";
    behaviour.SetParams(&record);
  }
  cameralib::SZL_CameraData& Context() { return manager.GetCameraData(); }
  // The bike at 10 m/s along z, braking at `braking` and spinning at `spin` degrees a second.
  void Move(float braking, float spinDegrees) {
    auto& body = bike.rider.bike.physics->m_reference;
    body.m_linearVelocity = {0.0f, 0.0f, 10.0f};
    body.m_linearAcceleration = {0.0f, 0.0f, -braking};
    body.m_angularVelocity = {0.0f, spinDegrees / 57.295776f, 0.0f};
  }

  racetest::TestRace race;  // the current race while it lives
  TargetBike bike;
  CZL_HvrCameraTarget target{bike.rider.bike.vehicle.get()};
  cameralib::CZL_CameraMng::SZL_Params root;
  cameralib::CZL_CameraMng manager{"CrashCams", 0, nullptr};
  cameralib::CrashEffectBehaviour::SZL_Params record;
  cameralib::CrashEffectBehaviour behaviour;
};

TEST(CrashEffectBehaviour, AHardStopFromTheThresholdOnPushesTheCrashCameraFoundOnce) {
  struct Case {
    float braking;  // x 10 m/s: the deceleration
    bool pushes;
  } cases[] = {{13.0f, true}, {12.99f, false}, {0.0f, false}, {-20.0f, false}};
  for (const Case& c : cases) {
    CrashScene scene;
    scene.behaviour.Activate(scene.Context());
    ASSERT_NE(scene.behaviour.GetCrashCamera(), nullptr);
    scene.Move(c.braking, 0.0f);
    scene.behaviour.Update(scene.Context());
    EXPECT_EQ(scene.behaviour.IsSwitched(), c.pushes) << c.braking;
    EXPECT_EQ(scene.manager.GetPendingIndex(), c.pushes ? 1u : 0u) << c.braking;
    if (c.pushes) {
      EXPECT_EQ(scene.behaviour.GetLastTrigger(), cameralib::CrashEffectBehaviour::Trigger::Deceleration);
      EXPECT_TRUE(scene.manager.IsPushPending());
    }
    scene.behaviour.Activate(scene.Context());
    EXPECT_EQ(scene.behaviour.GetResolveCount(), 1) << "the crash camera is resolved once";
    EXPECT_FALSE(scene.behaviour.IsSwitched()) << "every activation starts afresh";
  }
}

TEST(CrashEffectBehaviour, ASpinAHardHitOrNothingAndThePauseDecide) {
  {
    CrashScene scene;
    scene.behaviour.Activate(scene.Context());
    scene.Move(0.0f, 180.0f);
    scene.behaviour.Update(scene.Context());
    EXPECT_EQ(scene.behaviour.GetLastTrigger(), cameralib::CrashEffectBehaviour::Trigger::AngularVelocity);
  }
  {
    CrashScene scene;
    scene.behaviour.Activate(scene.Context());
    scene.Move(0.0f, 0.0f);
    Collide(scene.bike.rider, Hit(999.0f, 0));
    scene.behaviour.Update(scene.Context());
    EXPECT_FALSE(scene.behaviour.IsSwitched());
    Collide(scene.bike.rider, Hit(1000.0f, 0));
    EXPECT_FLOAT_EQ(scene.behaviour.GetCollisionStrength(), 1000.0f);
    scene.behaviour.Update(scene.Context());
    EXPECT_EQ(scene.behaviour.GetLastTrigger(), cameralib::CrashEffectBehaviour::Trigger::Collision);
    EXPECT_FLOAT_EQ(scene.behaviour.GetCollisionStrength(), 0.0f) << "cleared by the switch";
    Collide(scene.bike.rider, Hit(5000.0f, 0));
    EXPECT_FLOAT_EQ(scene.behaviour.GetCollisionStrength(), 0.0f) << "hits are not counted while switched";
  }
  // A paused race and a race playing back its recording block the cut: in a replay the bodies'
  // rates are rebuilt from recorded frames and the viewer picked the camera himself.
  for (const bool replay : {false, true}) {
    CrashScene scene;
    scene.race.Pause = !replay;
    scene.race.Replay = replay;
    scene.behaviour.Activate(scene.Context());
    scene.Move(50.0f, 500.0f);
    Collide(scene.bike.rider, Hit(5000.0f, 0));
    scene.behaviour.Update(scene.Context());
    EXPECT_FALSE(scene.behaviour.IsSwitched()) << (replay ? "a replay" : "a paused race") << " cuts to nothing";
    EXPECT_FALSE(scene.manager.IsPushPending());
    // Back to the live race, unpaused: the same hard stop cuts.
    scene.race.Pause = false;
    scene.race.Replay = false;
    scene.behaviour.Update(scene.Context());
    EXPECT_TRUE(scene.behaviour.IsSwitched());
  }
  {
    // No crash camera named: the switch happens, nothing is pushed.
    CrashScene scene;
    scene.record.m_CrashCamera = "";
    scene.behaviour.Activate(scene.Context());
    EXPECT_EQ(scene.behaviour.GetCrashCamera(), nullptr);
    scene.Move(50.0f, 0.0f);
    scene.behaviour.Update(scene.Context());
    EXPECT_TRUE(scene.behaviour.IsSwitched());
    EXPECT_EQ(scene.manager.GetPendingIndex(), 0u);
    EXPECT_FALSE(scene.manager.IsPushPending());
  }
}

TEST(CrashEffectBehaviour, OnceTheSpinDropsTheViewGlidesBackWithTheEasedStep) {
  // Start speed 0: l = 3g^2 - 2g^3; start speed 1: the step starts with slope 3.
  for (float g : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
    EXPECT_NEAR(cameralib::CrashEffectBehaviour::BlendFactor(1.0f - g, 0.0f), 3 * g * g - 2 * g * g * g, 1e-6f) << g;
  }
  EXPECT_NEAR(cameralib::CrashEffectBehaviour::BlendFactor(0.999f, 1.0f) / 0.001f, 3.0f, 0.01f);
  EXPECT_NEAR(cameralib::CrashEffectBehaviour::BlendFactor(0.0f, 0.5f), 1.0f, 1e-6f);

  CrashScene scene;
  cameralib::SZL_CameraData& context = scene.Context();
  scene.behaviour.Activate(context);
  scene.Move(0.0f, 400.0f);
  scene.behaviour.Update(context);
  ASSERT_TRUE(scene.behaviour.IsSwitched());
  // Still spinning above 80 degrees a second: the crash camera stays.
  scene.Move(0.0f, 100.0f);
  scene.behaviour.Update(context);
  EXPECT_TRUE(scene.behaviour.IsSwitched());
  // Calm: the crash camera's view is kept as the start of the glide back.
  const KIV::GVector3 bikeAt = Row(scene.target.GetMatrix(0), 3);
  context.m_vPosition = {bikeAt.x + 10.0f, bikeAt.y + 2.0f, bikeAt.z};
  context.m_vInterest = bikeAt;
  scene.Move(0.0f, 10.0f);
  scene.behaviour.Update(context);
  EXPECT_FALSE(scene.behaviour.IsSwitched());
  EXPECT_FLOAT_EQ(scene.behaviour.GetProgress(), 1.0f);
  // The game camera now places the eye behind the bike: the first glide frame still shows the crash
  // camera's view (l = 0), later frames turn round the bike towards the game camera's.
  context.m_fRealTimeStep = 1.0f / 60.0f;
  context.m_vPosition = {bikeAt.x, bikeAt.y + 2.0f, bikeAt.z - 10.0f};
  context.m_vInterest = bikeAt;
  scene.behaviour.Update(context);
  EXPECT_NEAR(context.m_vPosition.x, bikeAt.x + 10.0f, 1e-3f);
  EXPECT_LT(scene.behaviour.GetProgress(), 1.0f);
  float lastProgress = scene.behaviour.GetProgress();
  int frames = 0;
  while (scene.behaviour.GetProgress() >= 0.0f && frames < 600) {
    context.m_vPosition = {bikeAt.x, bikeAt.y + 2.0f, bikeAt.z - 10.0f};
    context.m_vInterest = bikeAt;
    scene.behaviour.Update(context);
    ASSERT_TRUE(std::isfinite(context.m_vPosition.x));
    // On the circle round the bike all the way.
    const float dx = context.m_vPosition.x - bikeAt.x, dz = context.m_vPosition.z - bikeAt.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 10.0f, 0.05f) << frames;
    if (scene.behaviour.GetProgress() >= 0.0f) {
      EXPECT_LT(scene.behaviour.GetProgress(), lastProgress);
    }
    lastProgress = scene.behaviour.GetProgress();
    ++frames;
  }
  EXPECT_LT(frames, 600) << "the glide ends";
  EXPECT_NEAR(context.m_vPosition.z, bikeAt.z - 10.0f, 0.05f) << "back on the game camera's view";
  EXPECT_FALSE(scene.behaviour.IsSwitched());
}

// Another camera pushed over the crash camera (the fallen rider's) while the crash effect lets go:
// when that camera is popped the view is the one the crash camera had left, not the crash camera,
// which nothing would pop again. A crash camera pushed and let go before it showed is taken back.
TEST(CrashEffectBehaviour, LettingGoUnderAnotherPushedCameraGivesTheViewBackToTheCameraTheCrashLeft) {
  {
    CrashScene scene(true);
    cameralib::SZL_CameraData& context = scene.Context();
    scene.behaviour.Activate(context);
    scene.manager.ApplyPendingCamera(context);
    cameralib::CZL_Camera* chase = scene.manager.GetCurrentChild();
    ASSERT_NE(chase, nullptr);
    scene.Move(0.0f, 400.0f);
    scene.behaviour.Update(context);
    scene.manager.ApplyPendingCamera(context);
    ASSERT_EQ(scene.manager.GetCurrentChild(), scene.behaviour.GetCrashCamera());
    cameralib::CZL_Camera* fallen = scene.manager.FindByPath("FallCamera");
    ASSERT_NE(fallen, nullptr);
    ASSERT_TRUE(scene.manager.PushCamera(fallen));
    scene.manager.ApplyPendingCamera(context);
    scene.Move(0.0f, 10.0f);
    scene.behaviour.Update(context);
    EXPECT_FALSE(scene.behaviour.IsSwitched());
    EXPECT_EQ(scene.manager.GetCurrentChild(), fallen) << "the fallen rider's camera stays while he is down";
    ASSERT_TRUE(scene.manager.PopCamera(fallen));
    scene.manager.ApplyPendingCamera(context);
    EXPECT_EQ(scene.manager.GetCurrentChild(), chase);
    EXPECT_EQ(scene.manager.GetHistory(0), nullptr);
  }
  {
    CrashScene scene;
    cameralib::SZL_CameraData& context = scene.Context();
    scene.behaviour.Activate(context);
    scene.manager.ApplyPendingCamera(context);
    cameralib::CZL_Camera* chase = scene.manager.GetCurrentChild();
    scene.Move(0.0f, 400.0f);
    scene.behaviour.Update(context);
    ASSERT_TRUE(scene.manager.IsPushPending());
    scene.Move(0.0f, 10.0f);
    scene.behaviour.Update(context);
    scene.manager.ApplyPendingCamera(context);
    EXPECT_EQ(scene.manager.GetCurrentChild(), chase);
    EXPECT_EQ(scene.manager.GetHistory(0), nullptr);
  }
}

// The race's weather by name, for the camera loader.
TEST(RaceWeatherName, TheFourWeathersByNameAnyOtherClear) {
  struct WeatherRace : racetest::TestRace {
    void SetSettingsForTest(CAbsRaceSettings* settings) { m_pSettings = settings; }
  } race;
  EXPECT_STREQ(GetRaceWeatherName(&race), "Clear") << "no settings";
  CAbsRaceSettings* settings = MemNew<CAbsRaceSettings>();
  race.SetSettingsForTest(settings);
  const struct {
    const char* weather;
    const char* name;
  } cases[] = {{"Rain", "Rain"}, {"Wet", "Wet"}, {"Cloudy", "Cloudy"}, {"Clear", "Clear"}, {"", "Clear"}, {"Snow", "Clear"}};
  for (const auto& c : cases) {
    settings->Weather = CObjectId(c.weather);
    EXPECT_STREQ(GetRaceWeatherName(&race), c.name) << c.weather;
  }
  settings->Weather = CObjectId();
  EXPECT_STREQ(GetRaceWeatherName(&race), "Clear") << "unset";
  race.SetSettingsForTest(nullptr);
  MemDelete(settings);
}

}  // namespace
