// The start of a race on the sample track by 22 riders on the real race objects: the play side,
// the bikes' physics on the terrain, the AI manager and every rider's motocross AI (the local human
// taken over by it), at a fixed step with nothing on screen. The riders wait on the grid, leave on
// the lights along the starting line, and two runs tell the same frame for frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "ai/AIComponent.h"
#include "ai/AIManager.h"
#include "ai/MotoXAIComponent.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/play/PlayComponent.h"
#include "genericlib/events/Subscriber.h"
#include "physics/data/CollisionShapeProperties.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/pilot/Rider.h"
#include "physics/reflection/VehicleObservers.h"
#include "physics/world/Object.h"
#include "tests/startup/tests/AIRaceFixture.h"
#include "tests/startup/tests/KinematicRace.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace ai_race {

class AIRaceTest : public AIRaceFixture {
 protected:
  struct Run {
    std::vector<KIV::uint64> digests;   // one a frame
    int lightsOutFrame = -1;
    std::vector<KIV::GVector3> grid;    // where each rider stood at the first frame
    std::vector<float> distanceAtLights;
    std::vector<float> distanceAfter;   // two seconds after the lights
    std::vector<std::vector<std::string>> states;  // each rider's states, each change once
    bool heldOnGrid = true;             // every computer rider kept its rear brake on before the lights
    bool targetsAhead = true;           // every rider on the starting line aimed ahead of itself
    bool changeLinesAtGrid = true;      // every rider's change lines were followed from his grid spot
  };

  Run RunStart();
};

AIRaceTest::Run AIRaceTest::RunStart() {
  Run run;
  Ride(1, 60 * 8, [&](int frame, CRace& race, CZL_BaseVehicleManager& vehicles, CZL_AIManager& ai) {
    if (frame == 0) {
      run.states.resize(kRiders);
      for (int i = 0; i < kRiders; ++i) {
        const KIV::GVector3& at = vehicles.GetItem(i)->GetPhysicsComponent()->m_reference.m_position;
        run.grid.push_back(at);
        // The change lines run within the track, 8 m wide, about the rider's spot.
        const auto* component = dynamic_cast<const CZL_AIComponent*>(vehicles.GetItem(i)->GetAIComponent());
        if (component == nullptr || component->GetChangeFollowers().Count() == 0) run.changeLinesAtGrid = false;
        for (int f = 0; component != nullptr && f < component->GetChangeFollowers().Count(); ++f) {
          const KIV::GVector3& on = component->GetChangeFollowers()[f]->GetPosition();
          if (!(std::hypot(on.x - at.x, on.z - at.z) < 8.0f)) run.changeLinesAtGrid = false;
        }
      }
    }
    const bool started = race.RaceTime > 0.0f;
    if (started && run.lightsOutFrame < 0) {
      run.lightsOutFrame = frame;
      for (int i = 0; i < kRiders; ++i) run.distanceAtLights.push_back(RaceDistance(*vehicles.GetItem(i)));
    }
    if (run.lightsOutFrame >= 0 && frame == run.lightsOutFrame + 120) {
      for (int i = 0; i < kRiders; ++i) run.distanceAfter.push_back(RaceDistance(*vehicles.GetItem(i)));
    }
    run.digests.push_back(FrameDigest(ai, vehicles));
    for (int i = 0; i < kRiders; ++i) {
      CZL_BaseVehicle& v = *vehicles.GetItem(i);
      const CZL_PhysicsComponent& bike = *v.GetPhysicsComponent();
      std::vector<std::string>& seen = run.states[i];
      if (seen.empty() || seen.back() != StateName(v)) seen.push_back(StateName(v));
      if (!started && i > 0 && bike.m_sInput.cRearBrake != 127) run.heldOnGrid = false;
      auto* component = dynamic_cast<CZL_AIComponent*>(v.GetAIComponent());
      const CZL_SampledSpline* line = component != nullptr ? component->GetFollower().GetSpline() : nullptr;
      const CZL_SplineInfo* target = component != nullptr ? component->GetTargetSample() : nullptr;
      const CZL_SplineInfo* at = component != nullptr ? component->GetFollower().GetCurrentSample() : nullptr;
      if (started && line != nullptr && line->Id.EqualsName("AIStartingSpline") && target != nullptr && at != nullptr &&
          target->EndDistance > at->EndDistance) {
        run.targetsAhead = false;
      }
    }
    return true;
  });
  return run;
}

TEST_F(AIRaceTest, TwentyTwoRidersWaitOnTheGridLeaveOnTheLightsAndTwoRunsTellTheSame) {
  if (IsSkipped() || HasFatalFailure()) return;
  const Run run = RunStart();
  ASSERT_EQ(run.grid.size(), size_t(kRiders));
  ASSERT_GE(run.lightsOutFrame, 60) << "the lights take their time";
  ASSERT_EQ(run.distanceAfter.size(), size_t(kRiders));
  EXPECT_TRUE(run.heldOnGrid);
  EXPECT_TRUE(run.targetsAhead);
  EXPECT_TRUE(run.changeLinesAtGrid);
  for (int i = 0; i < kRiders; ++i) {
    SCOPED_TRACE(i);
    // Waiting on the grid until the lights, then off along the starting line.
    ASSERT_GE(run.states[i].size(), 2u);
    EXPECT_EQ(run.states[i][0], "OnStartGrid");
    EXPECT_EQ(run.states[i][1], "FollowStartSpline");
    EXPECT_GT(run.distanceAfter[i] - run.distanceAtLights[i], 1.0f);
  }
  const Run again = RunStart();
  EXPECT_EQ(again.lightsOutFrame, run.lightsOutFrame);
  ASSERT_EQ(again.digests.size(), run.digests.size());
  for (size_t f = 0; f < run.digests.size(); ++f) ASSERT_EQ(again.digests[f], run.digests[f]) << "frame " << f;
}

// A two-lap race: every rider leaves the grid on the lights and completes the first lap (the play
// side's lap count) within four minutes of them, each crossing counted once; while no one has finished,
// the play side's places follow the distances covered.
TEST_F(AIRaceTest, TwentyTwoRidersEachCompleteALapAndThePlacesFollowTheDistances) {
  if (IsSkipped() || HasFatalFailure()) return;
  constexpr int kLimit = 60 * 240;
  int lightsOut = -1;
  std::vector<int> lapDone(kRiders, -1);
  std::vector<int> lapSeen(kRiders, 0);
  std::vector<bool> earlyStart(kRiders, false);
  std::vector<bool> leftOnLights(kRiders, false);
  int placeChecks = 0;
  std::string misplaced;
  Ride(2, 60 * 10 + kLimit, [&](int frame, CRace& race, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
    if (lightsOut < 0 && race.RaceTime > 0.0f) lightsOut = frame;
    bool anyFinished = false;
    bool allDone = true;
    for (int i = 0; i < kRiders; ++i) {
      CZL_BaseVehicle& v = *vehicles.GetItem(i);
      const auto* play = dynamic_cast<const CZL_PlayComponent*>(v.GetPlayComponent());
      if (play == nullptr) return false;
      const bool onGrid = std::strcmp(StateName(v), "OnStartGrid") == 0;
      if (lightsOut < 0 && !onGrid) earlyStart[i] = true;
      if (lightsOut >= 0 && std::strcmp(StateName(v), "FollowStartSpline") == 0) leftOnLights[i] = true;
      const int lap = play->GetLap();
      if (lap > lapSeen[i]) {
        EXPECT_EQ(lap, lapSeen[i] + 1) << "rider " << i << " counted one crossing twice";
        lapSeen[i] = lap;
        if (lap == 1) lapDone[i] = frame;
      }
      anyFinished = anyFinished || lap >= 2;
      allDone = allDone && lapDone[i] >= 0;
    }
    if (lightsOut >= 0 && !anyFinished && (frame - lightsOut) % 300 == 150) {
      ++placeChecks;
      for (int i = 0; i < kRiders; ++i) {
        for (int j = 0; j < kRiders; ++j) {
          CZL_BaseVehicle& a = *vehicles.GetItem(i);
          CZL_BaseVehicle& b = *vehicles.GetItem(j);
          const int pa = dynamic_cast<const CZL_PlayComponent*>(a.GetPlayComponent())->GetPosition();
          const int pb = dynamic_cast<const CZL_PlayComponent*>(b.GetPlayComponent())->GetPosition();
          if (RaceDistance(a) > RaceDistance(b) + 1.0f && pa > pb) {
            misplaced += " t" + std::to_string(frame) + ":" + std::to_string(i) + "/" + std::to_string(j);
          }
        }
      }
    }
    return !allDone;
  });
  ASSERT_GE(lightsOut, 60) << "the lights take their time";
  for (int i = 0; i < kRiders; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(earlyStart[i]) << "waited on the grid for the lights";
    EXPECT_TRUE(leftOnLights[i]) << "and left along the starting line";
    ASSERT_GE(lapDone[i], 0) << "the first lap not completed";
    EXPECT_LT(lapDone[i] - lightsOut, kLimit);
  }
  EXPECT_GE(placeChecks, 10);
  EXPECT_EQ(misplaced, "") << "a rider further on behind one he has passed";
}

// Ten seconds after the lights a rider is thrown twelve metres off the track: the race puts him back
// on the track and he rides on along it.
TEST_F(AIRaceTest, ARiderThrownOffTheTrackIsPutBackAndRidesOn) {
  if (IsSkipped() || HasFatalFailure()) return;
  constexpr int kRider = 5;
  int lightsOut = -1;
  int thrown = -1;
  int back = -1;
  float distanceBack = 0.0f;
  float distanceLater = 0.0f;
  float outside = 0.0f;
  Ride(1, 60 * 60, [&](int frame, CRace& race, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
    if (lightsOut < 0 && race.RaceTime > 0.0f) lightsOut = frame;
    if (lightsOut < 0) return true;
    CZL_BaseVehicle& rider = *vehicles.GetItem(kRider);
    CZL_PhysicsComponent& bike = *rider.GetPhysicsComponent();
    const auto* play = dynamic_cast<const CZL_PlayComponent*>(rider.GetPlayComponent());
    if (play == nullptr) return false;
    const bool inside = play->GetRightMargin() > 0.0f && play->GetLeftMargin() > 0.0f;
    if (thrown < 0 && frame == lightsOut + 600) {
      const CZL_SplineInfo* at = CZL_PlayComponent::CurrentSampleOf(&rider);
      if (at == nullptr) return false;
      const KIV::GVector3& p = bike.m_reference.m_position;
      const KIV::GVector3 off{p.x + at->Side.x * 12.0f, p.y + 0.5f, p.z + at->Side.z * 12.0f};
      bike.PlaceAt(off, bike.m_reference.GetAxis(2), -1);
      // Where the throw left him, before the race may have put him back within the next step.
      float right = 0.0f, left = 0.0f;
      if (!play->ComputeMargins(off, false, right, left)) return false;
      outside = std::min(right, left);
      thrown = frame;
      return true;
    }
    if (thrown >= 0 && back < 0 && frame > thrown + 1 && inside) {
      back = frame;
      distanceBack = RaceDistance(rider);
    }
    if (back >= 0 && frame == back + 600) {
      distanceLater = RaceDistance(rider);
      return false;
    }
    return true;
  });
  ASSERT_GE(thrown, 0);
  EXPECT_LT(outside, 0.0f) << "the throw put him beyond a track edge";
  ASSERT_GE(back, 0) << "never back on the track";
  EXPECT_LT(back - thrown, 60 * 10);
  EXPECT_GT(distanceLater - distanceBack, 20.0f) << "rode on along the track";
}

// A bike that topples at walking pace lies on its side with no wheel on the ground: the race sees
// its rider fall at once, not a rider sitting on a fallen bike until his AI gives up on him, and he
// is put back on his wheels and rides on.
TEST_F(AIRaceTest, ARiderWhoseBikeToppledOntoItsSideFallsAndIsPutBackToRideOn) {
  if (IsSkipped() || HasFatalFailure()) return;
  constexpr int kRider = 7;
  int lightsOut = -1;
  int toppled = -1;
  int fell = -1;
  int back = -1;
  float distanceBack = 0.0f;
  float distanceLater = 0.0f;
  Ride(1, 60 * 60, [&](int frame, CRace& race, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
    if (lightsOut < 0 && race.RaceTime > 0.0f) lightsOut = frame;
    if (lightsOut < 0) return true;
    CZL_PhysicsComponent& bike = *vehicles.GetItem(kRider)->GetPhysicsComponent();
    if (toppled < 0 && frame == lightsOut + 600) {
      const KIV::GVector3 f = bike.m_reference.GetAxis(2);
      const KIV::GVector3& p = bike.m_reference.m_position;
      bike.PlaceAt(KIV::GVector3{p.x, p.y + 0.2f, p.z}, KIV::GVector3{0.0f, std::atan2(f.x, f.z), 1.5f},
                   bike.GetPhysicsObject() != nullptr ? bike.GetPhysicsObject()->GetMaterial() : nullptr);
      toppled = frame;
      return true;
    }
    if (toppled < 0) return true;
    if (fell < 0 && bike.IsRiderFallen()) fell = frame;
    const bool riding = !bike.IsRiderFallen() && bike.m_reference.GetAxis(1).y > 0.8f;
    if (fell >= 0 && back < 0 && riding) {
      back = frame;
      distanceBack = RaceDistance(*vehicles.GetItem(kRider));
    }
    if (back >= 0 && frame == back + 600) {
      distanceLater = RaceDistance(*vehicles.GetItem(kRider));
      return false;
    }
    return frame < toppled + 60 * 20;
  });
  ASSERT_GE(toppled, 0);
  ASSERT_GE(fell, 0) << "the rider stayed on his bike lying on its side";
  EXPECT_LT(fell - toppled, 60) << "he fell as the bike came to rest on its side";
  ASSERT_GE(back, 0) << "never put back on his wheels";
  EXPECT_LT(back - fell, 60 * 6);
  EXPECT_GT(distanceLater - distanceBack, 20.0f) << "rode on along the track";
}

// Counts one bike's contacts with one other object.
class ContactCounter : public Physics::VehicleCollisionsObserver {
 public:
  void OnCollision(const Physics::CollisionInfo& collision) override {
    if (other != nullptr && collision.otherObject == other) ++count;
  }
  const Physics::Object* other = nullptr;
  int count = 0;
};

// A bike's body hull as its physics entry gives it, in the body's frame (x across the bike).
std::vector<KIV::GVector3> BodyHull(const CZL_PhysicsComponent& bike) {
  std::vector<KIV::GVector3> points;
  const Physics::VehicleProperties* entry = bike.GetCatalogEntry();
  const auto* hull = entry != nullptr ? dynamic_cast<const Physics::ConvexHullCollisionShapeProperties*>(
                                            entry->physics.collisionShapeProperties)
                                      : nullptr;
  if (hull != nullptr) {
    for (const KIV::GVector3& p : hull->vertices) points.push_back(p);
  }
  return points;
}

// The room between two bikes' bodies, or less: the widest gap between the two hulls along any axis of
// either body (along any one direction two bodies are no farther apart than they are); 0 when their
// extents overlap along every one of them.
float BodyGap(const CZL_PhysicsComponent& a, const std::vector<KIV::GVector3>& hullA, const CZL_PhysicsComponent& b,
              const std::vector<KIV::GVector3>& hullB) {
  KIV::GMatrix ma, mb;
  a.GetPhysicsObject()->GetMatrix(ma);
  b.GetPhysicsObject()->GetMatrix(mb);
  auto world = [](const KIV::GMatrix& m, const KIV::GVector3& p) {
    return KIV::GVector3{m.m[0][0] * p.x + m.m[1][0] * p.y + m.m[2][0] * p.z + m.m[3][0],
                         m.m[0][1] * p.x + m.m[1][1] * p.y + m.m[2][1] * p.z + m.m[3][1],
                         m.m[0][2] * p.x + m.m[1][2] * p.y + m.m[2][2] * p.z + m.m[3][2]};
  };
  std::vector<KIV::GVector3> pa, pb;
  for (const KIV::GVector3& p : hullA) pa.push_back(world(ma, p));
  for (const KIV::GVector3& p : hullB) pb.push_back(world(mb, p));
  float gap = 0.0f;
  for (const KIV::GMatrix* m : {&ma, &mb}) {
    for (int row = 0; row < 3; ++row) {
      const KIV::GVector3 axis{m->m[row][0], m->m[row][1], m->m[row][2]};
      float loA = 1e9f, hiA = -1e9f, loB = 1e9f, hiB = -1e9f;
      for (const KIV::GVector3& p : pa) {
        const float d = p.x * axis.x + p.y * axis.y + p.z * axis.z;
        loA = std::min(loA, d);
        hiA = std::max(hiA, d);
      }
      for (const KIV::GVector3& p : pb) {
        const float d = p.x * axis.x + p.y * axis.y + p.z * axis.z;
        loB = std::min(loB, d);
        hiB = std::max(hiB, d);
      }
      gap = std::max({gap, loB - hiA, loA - hiB});
    }
  }
  return gap;
}

// The AI manager's seed of a draw of the field.
KIV::int64 g_passSeed = 0;
KIV::int64 PassSeed() { return g_passSeed; }

// Some seconds after the lights, once the leader rides along his line, the last rider's bike stands
// still some metres ahead of him, on the very path he rides (found by a first ride without it), at the
// end of a straight clear of jumps: the leader takes the avoiding state, passes it, never runs into it
// and leaves daylight between the two bodies. Over several draws of the field and spots on the lap:
// how close one pass comes is a draw of its own.
TEST_F(AIRaceTest, TheLeaderSteersRoundABikeStandingOnHisLine) {
  if (IsSkipped() || HasFatalFailure()) return;
  struct Pass {
    int leader = -1;
    int standing = -1;
    int chosenAt = -1;
    bool avoided = false;
    bool passed = false;
    float closest = 1e9f;    // between the two bikes' centres
    float room = 1e9f;       // between their bodies
    float halfWidth = 0.0f;  // of the standing bike's body
    int contacts = 0;        // of the leader's bike with the standing one
    bool heldColliding = true;  // the standing bike collided with the others throughout
    float travelled = 0.0f;  // by the leader since he was chosen
    float straight = 0.0f;   // of it, the last metres along a straight
    KIV::GVector3 last;
    KIV::GVector3 spot;      // where the bike stands (the second ride)
    KIV::GVector3 facing;
  };
  struct Spot {
    KIV::int64 seed;  // of the AI manager
    int afterLights;  // seconds
    float ahead;      // metres the leader rides from then to the spot
  };
  // The AI's own measure of a straight (a curvature below 1/200 m), and how long a straight the leader
  // rides up to the bike: on the approach to a bend he reads the riders ahead by their places across
  // the track as they stand, and a line that moves over to where the bike stands shows it to him late.
  constexpr float kStraight = 0.005f;
  constexpr float kStraightRun = 30.0f;
  // Nor is a bike passed that stands by a jump's face: the passing push is held within 20 m of one.
  constexpr float kJumpReach = 20.0f;
  // Without a spot, rides on until the leader has gone that far, the last of it along a straight, and
  // keeps where he was then.
  auto ride = [&](const Spot& at, Pass& pass, bool placeBike) {
    int lightsOut = -1;
    ContactCounter contacts;
    SubscriberHelper<Physics::VehicleCollisionsObserver> subscription(&contacts);
    std::vector<KIV::GVector3> leaderHull, standingHull;
    Ride(1, 60 * 90, [&](int frame, CRace& race, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
      if (lightsOut < 0 && race.RaceTime > 0.0f) lightsOut = frame;
      if (lightsOut < 0 || frame < lightsOut + 60 * at.afterLights) return true;
      auto place = [&](int i) { return dynamic_cast<const CZL_PlayComponent*>(vehicles.GetItem(i)->GetPlayComponent())->GetPosition(); };
      if (pass.chosenAt < 0) {
        // The standing bike is the last one that collides with the others: a rider just put back
        // rides through them for a while.
        for (int i = 0; i < kRiders; ++i) {
          if (place(i) == 0) pass.leader = i;
        }
        for (int want = kRiders - 1; want > 0 && pass.standing < 0; --want) {
          for (int i = 0; i < kRiders; ++i) {
            if (place(i) == want && vehicles.GetItem(i)->GetPhysicsComponent()->m_enableCollisionsBetweenVehicles) pass.standing = i;
          }
        }
        if (pass.leader < 0 || pass.standing < 0) return false;
        const auto* ai = dynamic_cast<const CZL_AIComponent*>(vehicles.GetItem(pass.leader)->GetAIComponent());
        const CZL_SampledSpline* line = ai != nullptr ? ai->GetFollower().GetSpline() : nullptr;
        if (line == nullptr) return false;
        // The leader rides along his line (not, say, swinging back onto it after a re-placement), the
        // ideal line, which he keeps (from a change line he may move over to it on the way).
        const CZL_BaseVehicle& first = *vehicles.GetItem(pass.leader);
        if (std::strcmp(StateName(first), "FollowRacingLine") != 0 || first.GetPhysicsComponent()->m_fSpeed < 8.0f ||
            std::fabs(ai->GetLateralOffset()) > 0.3f || !(line->Id == CObjectId("AIIdealSpline"))) {
          pass.leader = pass.standing = -1;
          return true;
        }
        pass.chosenAt = frame;
        pass.last = first.GetPhysicsComponent()->m_reference.m_position;
      }
      CZL_BaseVehicle& rider = *vehicles.GetItem(pass.leader);
      const CZL_PhysicsComponent& bike = *rider.GetPhysicsComponent();
      const KIV::GVector3& p = bike.m_reference.m_position;
      if (!placeBike) {
        const float step = std::hypot(p.x - pass.last.x, p.z - pass.last.z);
        pass.travelled += step;
        pass.last = p;
        const CZL_SplineInfo* on = CZL_PlayComponent::CurrentSampleOf(&rider);
        const auto* moto = dynamic_cast<const MotoXAIComponent*>(rider.GetAIComponent());
        const bool jumpAhead = moto == nullptr || (moto->m_fNextJumpDistance >= 0.0f && moto->m_fNextJumpDistance < kJumpReach);
        const bool clear = on != nullptr && std::fabs(on->InvRadius) < kStraight && !jumpAhead &&
                           std::strcmp(StateName(rider), "Flying") != 0;
        pass.straight = clear ? pass.straight + step : 0.0f;
        if (pass.travelled < at.ahead || pass.straight < kStraightRun) return true;
        const KIV::GVector3& forward = bike.m_reference.GetAxis(2);
        pass.spot = {p.x, p.y + 0.3f, p.z};
        pass.facing = {forward.x, 0.0f, forward.z};
        return false;
      }
      CZL_BaseVehicle& standing = *vehicles.GetItem(pass.standing);
      CZL_PhysicsComponent& still = *standing.GetPhysicsComponent();
      still.PlaceAt(pass.spot, pass.facing, -1);
      // Held there: its own rider would find himself stuck and have the bike put back on the line,
      // out of the way and through the others for a while.
      if (auto* own = dynamic_cast<CZL_AIComponent*>(standing.GetAIComponent())) own->ClearBlockedCounter();
      pass.heldColliding = pass.heldColliding && still.m_enableCollisionsBetweenVehicles;
      // Moved there as a re-placement moves a bike: its play side follows it to the spot at once.
      if (frame == pass.chosenAt) {
        CZL_PlayComponent::Of(standing)->RelocateOnSpline(pass.spot, false);
        contacts.other = still.GetPhysicsObject();
        vehicles.GetItem(pass.leader)->GetPhysicsComponent()->SubscribeCollisionsObserver(subscription);
        leaderHull = BodyHull(bike);
        standingHull = BodyHull(still);
        for (const KIV::GVector3& q : standingHull) pass.halfWidth = std::max(pass.halfWidth, std::fabs(q.x));
        if (leaderHull.empty() || standingHull.empty() || bike.GetPhysicsObject() == nullptr ||
            still.GetPhysicsObject() == nullptr) {
          return false;
        }
      }
      pass.contacts = contacts.count;
      pass.closest = std::min(pass.closest, std::hypot(p.x - pass.spot.x, p.z - pass.spot.z));
      if (frame > pass.chosenAt) pass.room = std::min(pass.room, BodyGap(bike, leaderHull, still, standingHull));
      pass.avoided = pass.avoided || std::strcmp(StateName(rider), "Avoid") == 0;
      // Past it: 10 m beyond the standing bike along the way it faces, and still by it (the lap may
      // come back past its line farther away).
      const float along = ((p.x - pass.spot.x) * pass.facing.x + (p.z - pass.spot.z) * pass.facing.z) /
                          std::hypot(pass.facing.x, pass.facing.z);
      if (frame > pass.chosenAt + 2 && along > 10.0f && std::hypot(p.x - pass.spot.x, p.z - pass.spot.z) < 15.0f) {
        pass.passed = true;
        return false;
      }
      return true;
    });
  };
  // Between the hulls at the closest, in every pass.
  constexpr float kTightest = 0.15f;
  std::vector<float> rooms;
  float halfWidth = 0.0f;
  for (const Spot& at : {Spot{5000000, 20, 40.0f}, Spot{1000000, 25, 30.0f}, Spot{2718281, 30, 50.0f},
                         Spot{3141592, 35, 60.0f}, Spot{4669201, 40, 40.0f}, Spot{5772156, 20, 30.0f},
                         Spot{6180339, 25, 50.0f}, Spot{7071067, 30, 60.0f}}) {
    SCOPED_TRACE("seed " + std::to_string(at.seed) + ", " + std::to_string(at.afterLights) + " s after the lights, " +
                 std::to_string(int(at.ahead)) + " m on");
    g_passSeed = at.seed;
    CZL_AIManager::SetSeedClock(&PassSeed);
    Pass path;
    ride(at, path, false);
    Pass run;
    run.spot = path.spot;
    run.facing = path.facing;
    ride(at, run, true);
    CZL_AIManager::SetSeedClock(nullptr);
    ASSERT_GE(path.leader, 0);
    ASSERT_GE(path.travelled, at.ahead);
    ASSERT_EQ(run.leader, path.leader) << "the same leader, chosen at the same moment";
    ASSERT_EQ(run.chosenAt, path.chosenAt);
    ASSERT_GT(run.halfWidth, 0.0f) << "the bikes' body hulls";
    ASSERT_TRUE(run.heldColliding) << "the standing bike stood where it was put, colliding";
    EXPECT_TRUE(run.passed) << "the leader got past the standing bike";
    EXPECT_TRUE(run.avoided) << "taking the avoiding state";
    EXPECT_EQ(run.contacts, 0) << "without running into it";
    // The rider reacts to a bike within his collision corridor (centres 0.7 m apart across the track):
    // he swerves and brakes, then rides back towards his line until the bike is in the corridor
    // again. A pass that ends on the corridor's edge leaves about 0.2 m between the hulls; which
    // passes end there is the draw's.
    EXPECT_GE(run.room, kTightest) << "brushed past it: centres " << run.closest << " m apart at the closest";
    rooms.push_back(run.room);
    halfWidth = run.halfWidth;
    std::printf("pass: seed %lld, room between the bodies %.3f m (half width %.3f), centres %.3f m\n",
                static_cast<long long>(at.seed), run.room, run.halfWidth, run.closest);
  }
  // The hull is the body alone: the bars and the rider's knees and elbows stand out beyond its sides.
  // Half the passes or more leave half a body's width of daylight between the hulls or more (the
  // others end on the corridor's edge; four of these eight since the sand is planned slower, five
  // before).
  ASSERT_EQ(rooms.size(), 8u);
  std::sort(rooms.begin(), rooms.end());
  EXPECT_GE(rooms[rooms.size() / 2], halfWidth) << "the passes mostly brushed past";
}

// The launch from the grid, full throttle on the sample bike: once the riders' first seconds of
// leaning over the bars are over, each one's weight shift keeps his front wheel down. Over several
// draws of the start, no bike rears up past a wheelie's height and no rider loops out and falls.
TEST_F(AIRaceTest, RidersLaunchingOffTheGridKeepTheirFrontWheelsDown) {
  if (IsSkipped() || HasFatalFailure()) return;
  // The nose's height above level with the front wheel up and the rear one on the ground (degrees):
  // a launch that reared up past it looped out a moment later.
  constexpr float kWheelie = 45.0f;
  float highest = 0.0f;
  std::string reared, fell;
  for (const KIV::int64 seed : {5000000ll, 1000000ll, 2718281ll, 3141592ll, 4669201ll}) {
    g_passSeed = seed;
    CZL_AIManager::SetSeedClock(&PassSeed);
    int lightsOut = -1;
    Ride(1, 60 * 20, [&](int frame, CRace& race, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
      if (lightsOut < 0 && race.RaceTime > 0.0f) lightsOut = frame;
      if (lightsOut < 0) return true;
      for (int i = 0; i < kRiders; ++i) {
        const CZL_PhysicsComponent& bike = *vehicles.GetItem(i)->GetPhysicsComponent();
        const std::string who = " " + std::to_string(seed) + "/" + std::to_string(i);
        if (bike.IsRiderFallen() && bike.Rider != nullptr && bike.Rider->m_fallKind == Physics::Rider::kFallWheelie &&
            fell.find(who) == std::string::npos) {
          fell += who;
        }
        if (bike.GetNumWheels() < 2 || bike.GetWheel(0)->m_bOnGround || !bike.GetWheel(1)->m_bOnGround) continue;
        const float pitch = std::asin(std::clamp(bike.m_reference.GetAxis(2).y, -1.0f, 1.0f)) * 57.29578f;
        highest = std::max(highest, pitch);
        if (pitch > kWheelie && reared.find(who) == std::string::npos) reared += who;
      }
      return frame < lightsOut + 60 * 8;
    });
    CZL_AIManager::SetSeedClock(nullptr);
    ASSERT_GE(lightsOut, 0);
  }
  std::printf("launch: the highest nose %.1f degrees\n", highest);
  EXPECT_EQ(reared, "") << "reared up past " << kWheelie << " degrees (seed/rider); the highest " << highest;
  EXPECT_EQ(fell, "") << "looped out (seed/rider)";
}

// Two computer riders, some seconds after the lights: the one ahead is slowed to four fifths of his
// pace, so the one behind, on the same line, gains on him. He closes in and then rides behind him or
// past him, but not into him: their bodies touch for a moment at most, never ride in contact.
TEST_F(AIRaceTest, ARiderGainingOnTheOneAheadOnHisLineDoesNotRideIntoHim) {
  if (IsSkipped() || HasFatalFailure()) return;
  const std::vector<racetest::Rider> riders(2, racetest::Rider{CVehicleCfg::kFlagAI});
  // Hulls this close touch: each bike's body collides a margin of 4 cm out from its hull.
  constexpr float kTouch = 0.08f;
  int lightsOut = -1, slowed = -1;
  int touching = 0, longestTouch = 0, touchFrames = 0;
  float nearest = 1e9f, least = 1e9f;
  std::vector<KIV::GVector3> hulls[2];
  Ride(riders, 3, 60 * 200, [&](int frame, CRace& race, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
    if (lightsOut < 0 && race.RaceTime > 0.0f) lightsOut = frame;
    if (lightsOut < 0 || frame < lightsOut + 60 * 15) return true;
    CZL_BaseVehicle* v[2] = {vehicles.GetItem(0), vehicles.GetItem(1)};
    if (slowed < 0) {
      const int ahead = RaceDistance(*v[0]) > RaceDistance(*v[1]) ? 0 : 1;
      auto* ai = dynamic_cast<CZL_AIComponent*>(v[ahead]->GetAIComponent());
      if (ai == nullptr) return false;
      ai->SetSpeedMultiplier(0.8f);
      slowed = frame;
      for (int i = 0; i < 2; ++i) hulls[i] = BodyHull(*v[i]->GetPhysicsComponent());
      if (hulls[0].empty() || hulls[1].empty()) return false;
    }
    for (CZL_BaseVehicle* rider : v) {
      if ((rider->GetPhysicsComponent()->m_uiFlags & CZL_PlayComponent::kFlagFinished) != 0) return false;
    }
    const CZL_PhysicsComponent& a = *v[0]->GetPhysicsComponent();
    const CZL_PhysicsComponent& b = *v[1]->GetPhysicsComponent();
    if (!a.m_enableCollisionsBetweenVehicles || !b.m_enableCollisionsBetweenVehicles) {
      touching = 0;
      return true;
    }
    const KIV::GVector3& pa = a.m_reference.m_position;
    const KIV::GVector3& pb = b.m_reference.m_position;
    nearest = std::min(nearest, std::hypot(pa.x - pb.x, pa.z - pb.z));
    const float room = BodyGap(a, hulls[0], b, hulls[1]);
    least = std::min(least, room);
    touching = room < kTouch ? touching + 1 : 0;
    if (touching > 0) ++touchFrames;
    longestTouch = std::max(longestTouch, touching);
    return true;
  });
  ASSERT_GE(slowed, 0) << "the race was ridden";
  std::printf("two riders: nearest %.2f m, least room %.3f m, touching %d frames, longest %d\n", nearest, least, touchFrames, longestTouch);
  EXPECT_LT(nearest, 4.0f) << "the rider behind caught up with the slowed one";
  EXPECT_LE(longestTouch, 30) << "rode in contact with him for " << longestTouch << " frames";
}

// A one-lap race. Riders who cross the line before the human are finished there, each at his own
// crossing, and ride on. The human is the only one: his finish ends the race, and the riders still
// out are classified at once where they are (the session's simulated results); they too are handed
// the finished state and ride on, at four fifths of the throttle, rather than stop where they are.
// The places follow: crossing order first, then the distance ridden.
TEST_F(AIRaceTest, RidersFinishAtTheLineAndTheHumansFinishEndsTheRaceWithTheRestRidingOn) {
  if (IsSkipped() || HasFatalFailure()) return;
  std::vector<int> finishedAt(kRiders, -1);
  std::vector<float> distanceAtFinish(kRiders, 0.0f);
  std::vector<int> lapsAtFinish(kRiders, -1);
  std::vector<KIV::GVector3> whereFinished(kRiders);
  std::vector<float> moved(kRiders, -1.0f);
  std::vector<std::string> stateAfter(kRiders);
  int endedAt = -1;
  KIV::GVector3 gridSpot, gridFacing, lateSpot, lateFacing;
  std::vector<int> placeAtEnd(kRiders, 0);
  // The human misses the start: his bike stands on its grid spot for the first seconds of the race,
  // so that riders are ahead of him at the line, whoever wins. One computer rider misses it by far
  // longer, so that one at least is still out when the human finishes, however tight the field.
  const float kStall = 5.0f, kLateStall = 4.0f * kStall;
  constexpr int kLate = kRiders - 1;
  Ride(1, 60 * 400, [&](int frame, CRace& race, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
    if (race.EndRace && endedAt < 0) endedAt = frame;
    CZL_PhysicsComponent& human = *vehicles.GetItem(0)->GetPhysicsComponent();
    CZL_PhysicsComponent& late = *vehicles.GetItem(kLate)->GetPhysicsComponent();
    if (frame == 0) {
      const KIV::GVector3& forward = human.m_reference.GetAxis(2);
      gridSpot = human.m_reference.m_position;
      gridFacing = {forward.x, 0.0f, forward.z};
      const KIV::GVector3& lateForward = late.m_reference.GetAxis(2);
      lateSpot = late.m_reference.m_position;
      lateFacing = {lateForward.x, 0.0f, lateForward.z};
    }
    if (race.RaceTime > 0.0f && race.RaceTime < kStall) human.PlaceAt(gridSpot, gridFacing, -1);
    if (race.RaceTime > 0.0f && race.RaceTime < kLateStall) late.PlaceAt(lateSpot, lateFacing, -1);
    bool all = true;
    for (int i = 0; i < kRiders; ++i) {
      CZL_BaseVehicle& v = *vehicles.GetItem(i);
      const auto* play = dynamic_cast<const CZL_PlayComponent*>(v.GetPlayComponent());
      const CZL_PhysicsComponent& bike = *v.GetPhysicsComponent();
      if (play == nullptr) return false;
      if (finishedAt[i] < 0 && (bike.m_uiFlags & CZL_PlayComponent::kFlagFinished) != 0) {
        finishedAt[i] = frame;
        distanceAtFinish[i] = RaceDistance(v);
        lapsAtFinish[i] = play->GetLap();
        whereFinished[i] = bike.m_reference.m_position;
      }
      if (frame == endedAt) placeAtEnd[i] = play->GetPosition();
      if (finishedAt[i] >= 0 && frame == finishedAt[i] + 60 * 10) {
        const KIV::GVector3& p = bike.m_reference.m_position;
        moved[i] = std::hypot(p.x - whereFinished[i].x, p.z - whereFinished[i].z);
        stateAfter[i] = StateName(v);
      }
      all = all && moved[i] >= 0.0f;
    }
    return !all;
  });
  ASSERT_GE(finishedAt[0], 0) << "the human never finished";
  EXPECT_EQ(endedAt, finishedAt[0]) << "his finish ends the race";
  EXPECT_EQ(lapsAtFinish[0], 1);
  int onTheLine = 0;
  int classified = 0;
  for (int i = 0; i < kRiders; ++i) {
    SCOPED_TRACE(i);
    ASSERT_GE(finishedAt[i], 0);
    EXPECT_LE(finishedAt[i], finishedAt[0]);
    if (i > 0 && finishedAt[i] < finishedAt[0]) {
      ++onTheLine;
      EXPECT_EQ(lapsAtFinish[i], 1) << "finished at his own crossing";
      EXPECT_NEAR(distanceAtFinish[i], distanceAtFinish[0], 1.0f) << "on the line";
    } else if (i > 0) {
      ++classified;
      EXPECT_EQ(lapsAtFinish[i], 0) << "classified where he was";
      // Short of the line, or alongside the human (in another draw a rider level with him reached the
      // line in the frame his finish ended the race, after him in the update order): no further on
      // than a frame's ride past the human.
      EXPECT_LT(distanceAtFinish[i], distanceAtFinish[0] + 0.5f) << "short of the line";
    }
    // The finished state hands over to avoiding a bike ahead and takes the rider back afterwards.
    EXPECT_TRUE(stateAfter[i] == "RaceFinished" || stateAfter[i] == "Avoid") << stateAfter[i];
    EXPECT_GT(moved[i], 15.0f) << "rode on after his finish";
  }
  EXPECT_GE(onTheLine, 1);
  EXPECT_GE(classified, 1);
  EXPECT_LT(distanceAtFinish[kLate], distanceAtFinish[0] - 1.0f) << "the late starter is still out";
  // The order the results show: riders on the line by their crossing, the human at his, then the
  // riders still out by how far they had come.
  std::vector<int> order(kRiders);
  for (int i = 0; i < kRiders; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    if (finishedAt[a] != finishedAt[b]) return finishedAt[a] < finishedAt[b];
    return distanceAtFinish[a] > distanceAtFinish[b];
  });
  for (int place = 0; place < kRiders; ++place) EXPECT_EQ(placeAtEnd[order[place]], place) << "rider " << order[place];
}


namespace {
// Whether two bikes' bodies overlap seen from above: their bounding boxes, each along its heading.
bool BodiesOverlapFromAbove(const CZL_PhysicsComponent& a, const CZL_PhysicsComponent& b) {
  struct Box {
    float cx, cz, ax, az, halfLength, halfWidth;
  };
  auto box = [](const CZL_PhysicsComponent& bike) {
    KIV::GVector3 lo, hi;
    bike.GetPhysicsObject()->GetLocalBounds(lo, hi);
    const KIV::GVector3& forward = bike.m_reference.GetAxis(2);
    const float n = std::hypot(forward.x, forward.z);
    return Box{bike.m_reference.m_position.x, bike.m_reference.m_position.z, forward.x / n, forward.z / n,
               0.5f * (hi.z - lo.z), 0.5f * (hi.x - lo.x)};
  };
  const Box p = box(a), q = box(b);
  const float dx = q.cx - p.cx, dz = q.cz - p.cz;
  // The four axes of the two rectangles: along and across each heading.
  const float axes[4][2] = {{p.ax, p.az}, {-p.az, p.ax}, {q.ax, q.az}, {-q.az, q.ax}};
  for (const auto& axis : axes) {
    const auto reach = [&](const Box& r) {
      return r.halfLength * std::fabs(r.ax * axis[0] + r.az * axis[1]) +
             r.halfWidth * std::fabs(-r.az * axis[0] + r.ax * axis[1]);
    };
    if (std::fabs(dx * axis[0] + dz * axis[1]) > reach(p) + reach(q)) return false;
  }
  return true;
}
}  // namespace

// Two riders are put back on the track at one spot, one after the other: the second is never
// dropped onto the first, who rides untouchable until the space about him is free, whether the
// second follows in the same frame, in the next, or once the first rides off (then where he rides;
// the put-back gives the first the speed a "Place" with a respawn speed gives). Put back elsewhere a
// frame before and given a speed, the first comes to the spot still untouchable (nothing about his
// body changes but its place) and too fast to count as standing there: the second's test of the
// place must meet his body where it now is, before any step has moved it.
TEST_F(AIRaceTest, TwoRidersPutBackAtOneSpotInTurnAreNotDroppedOnEachOther) {
  if (IsSkipped() || HasFatalFailure()) return;
  struct Case {
    const char* what;
    int at;            // seconds after the lights
    int gap;           // frames between the two put-backs
    float speed;       // the first rides off at this speed
    bool whereHeRides; // the second goes where the first then rides, else where the first went
    bool before = false;  // the first was put back elsewhere the frame before
  } cases[] = {
      {"in the same frame", 10, 0, 0.0f, false},
      {"in the next frame", 20, 1, 0.0f, false},
      {"a quarter second after the first rode off at 10 m/s, where he rides", 30, 15, 10.0f, true},
      {"in the same frame, the first put back elsewhere the frame before and given 10 m/s", 40, 0, 10.0f, false, true},
  };
  // The two are the last two riders; the spot lies ahead of the leader, where nobody rides yet.
  constexpr int kAhead = 40;
  int lightsOut = -1;
  size_t next = 0;
  const CZL_SplineInfo* spot = nullptr;
  const CZL_SampledSpline* spline = nullptr;
  int firstAt = -1, first = -1, second = -1;
  std::vector<std::string> overlaps(std::size(cases));
  std::vector<bool> done(std::size(cases), false), untouchable(std::size(cases), false);
  std::vector<float> speedThen(std::size(cases), 0.0f);
  Ride(2, 60 * 60, [&](int frame, CRace& race, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
    if (lightsOut < 0 && race.RaceTime > 0.0f) lightsOut = frame;
    if (lightsOut < 0) return true;
    if (next >= std::size(cases)) return false;
    const Case& c = cases[next];
    const int at = lightsOut + 60 * c.at;
    if (frame == at - (c.before ? 1 : 0)) {
      std::vector<int> order(kRiders);
      for (int i = 0; i < kRiders; ++i) order[i] = i;
      std::sort(order.begin(), order.end(),
                [&](int a, int b) { return RaceDistance(*vehicles.GetItem(a)) > RaceDistance(*vehicles.GetItem(b)); });
      first = order[kRiders - 1];
      second = order[kRiders - 2];
      const CZL_PlayComponent* leader = CZL_PlayComponent::Of(*vehicles.GetItem(order[0]));
      spline = leader->GetFollower().GetSpline();
      spot = leader->GetFollower().GetCurrentSample()->GetNeighbour(*spline, kAhead);
      if (c.before) {
        CZL_PhysicsComponent& one = *vehicles.GetItem(first)->GetPhysicsComponent();
        EXPECT_TRUE(one.RespawnVehicleOnSpline(true, 0, spot->GetNeighbour(*spline, kAhead), spline)) << c.what;
      }
    }
    if (frame == at) {
      CZL_PhysicsComponent& one = *vehicles.GetItem(first)->GetPhysicsComponent();
      EXPECT_TRUE(one.RespawnVehicleOnSpline(true, 0, spot, spline)) << c.what;
      if (c.speed > 0.0f) one.SetInitialSpeed(c.speed);
      firstAt = frame;
    }
    if (firstAt < 0 || frame != firstAt + c.gap) return true;
    CZL_BaseVehicle& firstRider = *vehicles.GetItem(first);
    const CZL_PhysicsComponent& one = *firstRider.GetPhysicsComponent();
    CZL_PhysicsComponent& other = *vehicles.GetItem(second)->GetPhysicsComponent();
    untouchable[next] = !one.CollidesWithVehicles();
    speedThen[next] = one.m_fSpeed;
    EXPECT_TRUE(other.RespawnVehicleOnSpline(true, 0, c.whereHeRides ? CZL_PlayComponent::CurrentSampleOf(&firstRider) : spot, spline))
        << c.what;
    if (BodiesOverlapFromAbove(one, other)) {
      char line[160];
      std::snprintf(line, sizeof line, "the first at (%.2f, %.2f), %.1f m/s, the second at (%.2f, %.2f)",
                    one.m_reference.m_position.x, one.m_reference.m_position.z, one.m_fSpeed,
                    other.m_reference.m_position.x, other.m_reference.m_position.z);
      overlaps[next] = line;
    }
    done[next] = true;
    firstAt = -1;
    ++next;
    return true;
  });
  for (size_t i = 0; i < std::size(cases); ++i) {
    ASSERT_TRUE(done[i]) << cases[i].what;
    EXPECT_TRUE(untouchable[i]) << cases[i].what << ": the first rides untouchable";
    EXPECT_EQ(overlaps[i], "") << cases[i].what << ": the second dropped onto the first";
  }
  EXPECT_GT(speedThen[2], 5.0f) << "too fast to count as standing on the spot";
}

// The sample track's sand (430-560 m along its centre line: the second bend's last 74 m and the
// back straight beyond) is planned slower by the track's performance modifier, dry and wet, on every
// line the riders follow: against the same point of the first bend, on dirt, a bend sample on the
// sand takes the square root of the sand's tyre grip times the modifier's over the dirt's. (The
// modifier's stretch is given as distances to the spline's end; given the other way round it never
// matched and the sand was planned at the terrain's grip alone.)
TEST_F(AIRaceTest, RidersPlanTheSandOfTheSecondBendSlowerByTheTracksModifier) {
  if (IsSkipped() || HasFatalFailure()) return;
  // 37 m before the end of each bend (radius 65 about x = +-150), on the line across from each other.
  const KIV::GVector3 onSand{185.0f, 0.0f, 54.8f}, onDirt{-185.0f, 0.0f, -54.8f};
  auto nearest = [](const CZL_SampledSpline& spline, const KIV::GVector3& at) {
    int best = -1;
    float bestD = 1e30f;
    for (int i = 0; i < spline.SampleCount; ++i) {
      const float d = std::hypot(spline.Sample[i].Point.x - at.x, spline.Sample[i].Point.z - at.z);
      if (d < bestD) bestD = d, best = i;
    }
    return bestD < 3.0f ? best : -1;
  };
  int lines = 0;
  Ride(1, 1, [&](int, CRace&, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
    const auto* ai = dynamic_cast<const CZL_AIComponent*>(vehicles.GetItem(1)->GetAIComponent());
    const CZL_PhysicsComponent* bike = vehicles.GetItem(1)->GetPhysicsComponent();
    if (ai == nullptr || bike == nullptr) return false;
    float sand[4], dirt[4];
    bike->GetTyreGripOnTerrain(sand, CObjectId("SAND"));
    bike->GetTyreGripOnTerrain(dirt, CObjectId("DIRT"));
    EXPECT_GT(dirt[0], 0.0f);
    for (const char* id : {"AIIdealSpline", "AIChangeSpline", "AIChangeSpline2"}) {
      const CZL_SampledSpline* spline = ai->FindSpline(CObjectId(id));
      const CZL_AIComponent::SpeedTable* table = ai->FindParamsById(CObjectId(id));
      if (spline == nullptr || table == nullptr) {
        ADD_FAILURE() << id << ": no line or no speed plan";
        continue;
      }
      const int s = nearest(*spline, onSand), d = nearest(*spline, onDirt);
      if (s < 0 || d < 0) {
        ADD_FAILURE() << id << ": no sample at the bends";
        continue;
      }
      ++lines;
      const float dry = std::sqrt(sand[0] * 0.85f / dirt[0]), wet = std::sqrt(sand[0] * 0.8f / dirt[0]);
      EXPECT_NEAR(table->Row(0)[s] / table->Row(0)[d], dry, 0.01f) << id << " dry: " << table->Row(0)[s] << " on sand, "
                                                                  << table->Row(0)[d] << " on dirt";
      EXPECT_NEAR(table->Row(1)[s] / table->Row(1)[d], wet, 0.01f) << id << " wet: " << table->Row(1)[s] << " on sand, "
                                                                  << table->Row(1)[d] << " on dirt";
    }
    return false;
  });
  EXPECT_EQ(lines, 3);
}

}  // namespace ai_race
