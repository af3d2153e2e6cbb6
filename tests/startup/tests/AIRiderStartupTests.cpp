// A computer rider on the sample track, on the real race objects at a fixed step: alone he waits at the
// gate, leaves with the race along the starting line onto his ideal line, flies both tabletops and
// completes his lap; with others on the track he passes a slow rider, brakes for one standing on his
// line and rides back after he was pushed off it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ai/MotoXAIComponent.h"
#include "tests/startup/tests/AIRaceFixture.h"

namespace ai_race {

namespace {

// What one rider went through, frame by frame.
struct Log {
  struct Change {
    int frame;
    std::string state;
    KIV::GVector3 at;
  };
  std::vector<Change> changes;      // each change of state once
  std::vector<std::string> splines;  // each change of followed line once
  int lightsOut = -1;
  int lapDone = -1;

  void Record(int frame, CZL_BaseVehicle& v) {
    const std::string state = StateName(v);
    const KIV::GVector3& p = v.GetPhysicsComponent()->m_reference.m_position;
    if (changes.empty() || changes.back().state != state) changes.push_back({frame, state, p});
    const auto* ai = dynamic_cast<const MotoXAIComponent*>(v.GetAIComponent());
    const CZL_SampledSpline* line = ai != nullptr ? ai->GetFollower().GetSpline() : nullptr;
    std::string name = line != nullptr ? "?" : "-";
    for (const char* known : {"AIStartingSpline", "AIIdealSpline", "AIChangeSpline", "AIChangeSpline2",
                              "AIPaddockSpline", "AIGuidanceSpline"}) {
      if (line != nullptr && line->Id.EqualsName(known)) name = known;
    }
    if (splines.empty() || splines.back() != name) splines.push_back(name);
  }
  std::string Text() const {
    std::string out;
    char buffer[96];
    for (const Change& c : changes) {
      std::snprintf(buffer, sizeof buffer, " %d:%s(%.0f,%.0f)", c.frame, c.state.c_str(), c.at.x, c.at.z);
      out += buffer;
    }
    out += " |";
    for (const std::string& s : splines) out += " " + s;
    return out;
  }
};

}  // namespace

class AIRiderTest : public AIRaceFixture {
 protected:
  static std::vector<racetest::Rider> Computers(int n) { return std::vector<racetest::Rider>(n, racetest::Rider{CVehicleCfg::kFlagAI}); }
  static const CZL_PlayComponent& Play(CZL_BaseVehicle& v) { return *dynamic_cast<const CZL_PlayComponent*>(v.GetPlayComponent()); }
  static MotoXAIComponent& AI(CZL_BaseVehicle& v) { return *dynamic_cast<MotoXAIComponent*>(v.GetAIComponent()); }
};

// The sample track's two tabletops, by the middle of their tops.
constexpr float kTabletops[2][2] = {{44.0f, -65.0f}, {-20.0f, 65.0f}};

TEST_F(AIRiderTest, OneRiderWaitsStartsOntoTheIdealLineFliesBothTabletopsAndFinishesALap) {
  if (IsSkipped() || HasFatalFailure()) return;
  Log log;
  Ride(Computers(1), 1, 60 * 200, [&](int frame, CRace& race, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
    if (log.lightsOut < 0 && race.RaceTime > 0.0f) log.lightsOut = frame;
    CZL_BaseVehicle& v = *vehicles.GetItem(0);
    log.Record(frame, v);
    if (Play(v).GetLap() >= 1 && log.lapDone < 0) log.lapDone = frame;
    return log.lapDone < 0;
  });
  SCOPED_TRACE(log.Text());
  ASSERT_GE(log.lightsOut, 60) << "the lights take their time";
  ASSERT_GE(log.changes.size(), 3u);
  EXPECT_EQ(log.changes[0].state, "OnStartGrid");
  EXPECT_EQ(log.changes[1].state, "FollowStartSpline");
  EXPECT_GE(log.changes[1].frame, log.lightsOut) << "left the gate with the race, not before";
  EXPECT_LT(log.changes[1].frame, log.lightsOut + 60);
  // Off the starting line onto the ideal line (through the change line nearest his side, which the
  // first change zone takes him off again).
  ASSERT_FALSE(log.splines.empty());
  EXPECT_EQ(log.splines[0], "AIStartingSpline");
  EXPECT_NE(std::find(log.splines.begin() + 1, log.splines.end(), "AIIdealSpline"), log.splines.end());
  for (const auto& top : kTabletops) {
    SCOPED_TRACE(top[0]);
    bool flown = false;
    for (size_t i = 0; i + 1 < log.changes.size(); ++i) {
      const Log::Change& c = log.changes[i];
      if (c.state == "Flying" && std::hypot(c.at.x - top[0], c.at.z - top[1]) < 15.0f) {
        flown = true;
        EXPECT_EQ(log.changes[i + 1].state, "FollowRacingLine") << "landed and rode on";
      }
    }
    EXPECT_TRUE(flown) << "took off from the tabletop";
  }
  ASSERT_GE(log.lapDone, 0) << "the lap not completed";
  EXPECT_LT(log.lapDone - log.lightsOut, 60 * 150);
}

// The far ramps of the two tabletops along the direction of travel (x from, x to; z of the line), and
// the way the riders cross them.
struct FarRamp {
  float from, to, z, direction;
};
constexpr FarRamp kFarRamps[2] = {{50.5f, 58.5f, -65.0f, 1.0f}, {-31.0f, -42.7f, 65.0f, -1.0f}};

// One rider over a lap: he takes each tabletop at a speed that lands him on the tabletop, its top or
// its far ramp, not beyond it on the flat (where a bike dropping from that height bounces onto its
// front wheel, slews round and falls), and rides on with his rider aboard.
TEST_F(AIRiderTest, ALoneRiderLandsOnEachTabletopNotBeyondItAndRidesOn) {
  if (IsSkipped() || HasFatalFailure()) return;
  struct Flight {
    float takeOffSpeed = -1.0f, landedAt = 0.0f;
    int landedFrame = -1;
    bool fellAfter = false;
  };
  Flight flights[2];
  int airFrames = 0, lapDone = -1;
  float takeOff = 0.0f;
  Ride(Computers(1), 1, 60 * 150, [&](int frame, CRace&, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
    CZL_BaseVehicle& v = *vehicles.GetItem(0);
    const CZL_PhysicsComponent& bike = *v.GetPhysicsComponent();
    const KIV::GVector3& p = bike.m_reference.m_position;
    if (bike.CountWheelsOnGround() == 0) {
      if (airFrames++ == 0) takeOff = bike.m_fSpeed;
    } else {
      for (int t = 0; t < 2; ++t) {
        const FarRamp& r = kFarRamps[t];
        const bool near = std::fabs(p.z - r.z) < 8.0f && (p.x - r.from) * r.direction > -25.0f && (p.x - r.to) * r.direction < 25.0f;
        if (airFrames > 15 && near && flights[t].landedFrame < 0) {
          flights[t].takeOffSpeed = takeOff;
          flights[t].landedAt = p.x;
          flights[t].landedFrame = frame;
        }
        if (flights[t].landedFrame >= 0 && frame < flights[t].landedFrame + 120 && bike.IsRiderFallen()) flights[t].fellAfter = true;
      }
      airFrames = 0;
    }
    if (Play(v).GetLap() >= 1 && lapDone < 0) lapDone = frame;
    return lapDone < 0;
  });
  ASSERT_GE(lapDone, 0) << "the lap not completed";
  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE(t);
    const FarRamp& r = kFarRamps[t];
    std::printf("tabletop %d: took off at %.1f m/s, landed at x %.1f (its far ramp %.1f to %.1f)\n", t + 1,
                flights[t].takeOffSpeed, flights[t].landedAt, r.from, r.to);
    ASSERT_GE(flights[t].landedFrame, 0) << "never flew the tabletop";
    EXPECT_GT(flights[t].takeOffSpeed, 8.0f) << "jumped it at speed";
    // The bike's centre lands a little ahead of its rear wheel.
    EXPECT_LT((flights[t].landedAt - r.to) * r.direction, 1.0f) << "landed beyond the tabletop, on the flat";
    EXPECT_FALSE(flights[t].fellAfter) << "and rode on";
  }
}

// Two riders; eight seconds after the lights the one in front is slowed to a crawl of his pace: the
// other is ahead of him before either has completed the lap.
TEST_F(AIRiderTest, ASlowRiderAheadIsOvertakenWithinTheLap) {
  if (IsSkipped() || HasFatalFailure()) return;
  Log logs[2];
  int slow = -1, slowedAt = -1, passedAt = -1, lapDone = -1;
  float gapAtSlowing = 0.0f;
  Ride(Computers(2), 1, 60 * 240, [&](int frame, CRace& race, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
    for (int i = 0; i < 2; ++i) logs[i].Record(frame, *vehicles.GetItem(i));
    if (race.RaceTime <= 8.0f) return true;
    if (slow < 0) {
      slow = Play(*vehicles.GetItem(0)).GetPosition() == 0 ? 0 : 1;
      slowedAt = frame;
      gapAtSlowing = RaceDistance(*vehicles.GetItem(slow)) - RaceDistance(*vehicles.GetItem(1 - slow));
      AI(*vehicles.GetItem(slow)).SetSpeedMultiplier(0.15f);
    }
    CZL_BaseVehicle& fast = *vehicles.GetItem(1 - slow);
    CZL_BaseVehicle& crawler = *vehicles.GetItem(slow);
    if (passedAt < 0 && Play(fast).GetPosition() == 0 && RaceDistance(fast) > RaceDistance(crawler) + 5.0f) passedAt = frame;
    if (Play(fast).GetLap() >= 1 || Play(crawler).GetLap() >= 1) lapDone = frame;
    return lapDone < 0;
  });
  ASSERT_GE(slow, 0);
  const Log& passer = logs[1 - slow];
  SCOPED_TRACE(passer.Text());
  ASSERT_GE(passedAt, 0) << "never got past";
  ASSERT_GE(lapDone, 0);
  EXPECT_GT(gapAtSlowing, 0.0f) << "the slowed rider was ahead";
  EXPECT_GT(passedAt, slowedAt);
  EXPECT_LT(passedAt, lapDone) << "passed within the lap";
}

// Two riders. A first run finds where the second of them is two seconds after he turns onto the
// back straight; in a second run the other's bike is put standing there at that moment and braked:
// the rider takes the avoiding state, brakes hard in it (as hard as his lean leaves grip for) and
// then gets past the bike without touching it.
TEST_F(AIRiderTest, ARiderStoppedOnTheLineMakesTheFollowerAvoidAndBrake) {
  if (IsSkipped() || HasFatalFailure()) return;
  struct Outcome {
    int trigger = -1;
    int rider = -1;
    KIV::GVector3 later;  // where the rider is two seconds after the trigger
    Log log;
    int avoidFrames = 0, brakingFrames = 0;
    float speedIn = -1.0f, slowest = 1e9f;
    float closest = 1e9f;  // between the two bikes' centres once the bike stands
    bool passed = false;
  };
  auto run = [&](const KIV::GVector3* spot) {
    Outcome o;
    Ride(Computers(2), 1, 60 * 150, [&](int frame, CRace& race, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
      if (race.RaceTime < 5.0f) return true;
      if (o.trigger < 0) {
        const int second = Play(*vehicles.GetItem(0)).GetPosition() == 1 ? 0 : 1;
        const KIV::GVector3& p = vehicles.GetItem(second)->GetPhysicsComponent()->m_reference.m_position;
        // The back straight runs towards -x along z = 65.
        if (!(p.z > 55.0f && p.x < 120.0f && p.x > 90.0f)) return true;
        o.trigger = frame;
        o.rider = second;
      }
      CZL_BaseVehicle& rider = *vehicles.GetItem(o.rider);
      const CZL_PhysicsComponent& bike = *rider.GetPhysicsComponent();
      const KIV::GVector3& p = bike.m_reference.m_position;
      if (spot == nullptr) {
        if (frame < o.trigger + 120) return true;
        o.later = p;
        return false;
      }
      CZL_BaseVehicle& stopped = *vehicles.GetItem(1 - o.rider);
      CZL_PhysicsComponent& standing = *stopped.GetPhysicsComponent();
      if (frame == o.trigger) {
        standing.PlaceAt({spot->x, spot->y + 0.3f, spot->z}, {-1.0f, 0.0f, 0.0f}, -1);
        AI(stopped).RequestStateByName("Retiring");
      }
      standing.m_sInput.Clear();
      standing.m_sInput.cFrontBrake = standing.m_sInput.cRearBrake = 127;
      o.log.Record(frame, rider);
      const KIV::GVector3& at = standing.m_reference.m_position;
      if (frame > o.trigger) o.closest = std::min(o.closest, std::hypot(p.x - at.x, p.z - at.z));
      if (o.log.changes.back().state == "Avoid") {
        if (o.avoidFrames++ == 0) o.speedIn = bike.m_fSpeed;
        // Hard, within the grip his lean leaves as he steers round it.
        if (bike.m_fSpeed > 4.0f && bike.m_sInput.cFrontBrake >= 64 && bike.m_sInput.cRearBrake >= 64) ++o.brakingFrames;
        o.slowest = std::min(o.slowest, bike.m_fSpeed);
      }
      if (p.x < at.x - 10.0f) {
        o.passed = true;
        return false;
      }
      return true;
    });
    return o;
  };
  const Outcome first = run(nullptr);
  ASSERT_GE(first.trigger, 0) << "never on the back straight";
  const Outcome o = run(&first.later);
  SCOPED_TRACE(o.log.Text());
  EXPECT_EQ(o.trigger, first.trigger) << "both runs alike up to the stop";
  ASSERT_GT(o.avoidFrames, 0) << "never avoided the standing bike";
  EXPECT_GE(o.brakingFrames, o.avoidFrames * 3 / 4) << "braking hard while avoiding";
  // He steers round it within a second while braking, so he loses a fifth of his speed, not half.
  EXPECT_LT(o.slowest, o.speedIn * 0.9f) << "and slowing down";
  EXPECT_GT(o.closest, 1.0f) << "never ran into it";
  EXPECT_TRUE(o.passed) << "then rode on past it";
}

// One rider pushed three metres beyond the track's edge while riding on it ten seconds or more after
// the lights, with no automatic respawn: he goes out of the track, rides back onto it by himself and
// on along it.
TEST_F(AIRiderTest, ARiderPushedOffTheTrackReturnsThroughOutOfTrack) {
  if (IsSkipped() || HasFatalFailure()) return;
  Log log;
  int pushed = -1, back = -1;
  float outside = 0.0f, distanceBack = 0.0f, distanceLater = 0.0f;
  Ride(Computers(1), 1, 60 * 90, [&](int frame, CRace& race, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
    CZL_BaseVehicle& v = *vehicles.GetItem(0);
    const CZL_PlayComponent& play = Play(v);
    CZL_PhysicsComponent& bike = *v.GetPhysicsComponent();
    if (pushed < 0) {
      const bool riding = std::string(StateName(v)) == "FollowRacingLine" && play.GetLeftMargin() > 1.0f &&
                          play.GetRightMargin() > 1.0f && bike.m_fSpeed > 5.0f;
      if (race.RaceTime < 10.0f || !riding) return true;
      const CZL_SplineInfo* at = CZL_PlayComponent::CurrentSampleOf(&v);
      if (at == nullptr) return false;
      // The sample's side points across the track towards its left edge.
      const KIV::GVector3& p = bike.m_reference.m_position;
      const float aside = play.GetLeftMargin() + 3.0f;
      bike.PlaceAt({p.x + at->Side.x * aside, p.y + 0.5f, p.z + at->Side.z * aside}, bike.m_reference.GetAxis(2), -1);
      pushed = frame;
      return true;
    }
    log.Record(frame, v);
    if (frame == pushed + 2) outside = std::min(play.GetRightMargin(), play.GetLeftMargin());
    if (back < 0 && frame > pushed + 2 && play.GetRightMargin() > 0.0f && play.GetLeftMargin() > 0.0f &&
        log.changes.back().state != "OutOfTrack") {
      back = frame;
      distanceBack = RaceDistance(v);
    }
    if (back >= 0 && frame == back + 600) {
      distanceLater = RaceDistance(v);
      return false;
    }
    return true;
  }, false);
  SCOPED_TRACE(log.Text());
  ASSERT_GE(pushed, 0);
  EXPECT_LT(outside, -1.0f) << "the push put him beyond a track edge";
  ASSERT_GE(log.changes.size(), 2u);
  EXPECT_EQ(log.changes[0].state, "OutOfTrack");
  EXPECT_EQ(log.changes[1].state, "FollowRacingLine") << "back by himself, not respawned";
  ASSERT_GE(back, 0) << "never back on the track";
  EXPECT_LT(back - pushed, 60 * 10);
  EXPECT_GT(distanceLater - distanceBack, 20.0f) << "rode on along the track";
}

}  // namespace ai_race
