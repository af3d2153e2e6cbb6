// The cut-track detector on a square loop of 1000 samples (corners at samples 250, 500, 750): a
// rider leaves the track, rides a path given point by point and comes back.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "FlagTestSupport.h"
#include "gamelib/play/flags/CutTrackDetector.h"
#include "gamelib/play/flags/WrongWayFlag.h"
#include "gamelib/race/VehicleResults.h"
#include "net/BitStream.h"

namespace {

using flagtest::FakeFlagAI;
using playtest::V3;

// Cut events with their severity.
class CutLog {
 public:
  CutLog() {
    m_handler.Bind(this, &CutLog::OnCut);
    m_handler.Subscribe("Race/Vehicle/CutTrack", CutTrackDetector::TrackCutEventParams::GetMetadata());
  }
  void OnCut(CutTrackDetector::TrackCutEventParams& params) { severities.push_back(params.m_fCutSeverity); }
  std::vector<float> severities;

 private:
  RegistryMethodHandler<CutLog, CutTrackDetector::TrackCutEventParams> m_handler;
};

struct CutField {
  explicit CutField(KIV::uint16 flags = CZL_PhysicsComponent::kFlagHuman) : bike(0, flags) {
    playtest::BuildSpline(spline, playtest::Square(1000), true, "Square");
    // Sharp corners around the first corner and around sample 100.
    for (int i = 240; i <= 260; ++i) spline.Sample[i].InvRadius = 0.1f;
    for (int i = 95; i <= 105; ++i) spline.Sample[i].InvRadius = 0.1f;
    ai.profile.assign(1000, 20.0f);
    bike.play->VehicleIndex = 0;
    bike.physics->m_fSpeed = 20.0f;
    race.RaceStarted = true;
    params.CutMinDistance = 5.0f;
    params.CutLateralDist = 0.0f;
  }
  CutTrackDetector* Make(GameObjectComponent* aiComponent) {
    ai.UseProfile(spline);
    auto* detector = static_cast<CutTrackDetector*>(params.CreateElement());
    detector->Init(bike.play.get(), bike.physics, aiComponent, nullptr, &params);
    bike.play->PlayElements.PushBack(detector);
    return detector;
  }
  CutTrackDetector* Make() { return Make(&component); }
  // The rider at p at race time t, both followers on the loop; then the detector's step.
  void Step(CutTrackDetector* detector, const V3& p, float t) {
    bike.MoveTo(p);
    bike.play->GetFollower().Attach(&spline, nullptr, p);
    bike.play->UpdateTracking(p);
    aiFollower.Attach(&spline, nullptr, p);
    bike.play->RaceTime = t;
    detector->Update(0.1f, nullptr, 0);
  }
  // Points ridden 0.2 s apart from t = 0; the answer is the last step's detection (after Update).
  void Ride(CutTrackDetector* detector, const std::vector<V3>& path) {
    float t = 0.0f;
    for (const V3& p : path) {
      Step(detector, p, t);
      t += 0.2f;
    }
  }

  racetest::TestRace race;
  CZL_SampledSpline spline;
  playtest::PlayVehicle<> bike;
  FakeFlagAI ai;
  FakeFlagAI& component = ai;
  CZL_CurveFollower& aiFollower = ai.Follower();
  CutTrackDetector::Params params;
  CutLog log;
};

// Inside the first corner: off the track at sample 235, back on the second side at sample 270.
const std::vector<V3> kCornerCut = {{230, 0, 0}, {235, 0, 6}, {243, 0, 11}, {247, 0, 20}};

TEST(CutTrackDetector, ACornerCutCountsAndIsReportedWithTheTimeGained) {
  CutField field;
  CutTrackDetector* detector = field.Make();
  field.Ride(detector, kCornerCut);
  ASSERT_EQ(field.log.severities.size(), 1u);
  // Riding the 35 samples at 20 m/s takes about 1.75 s; the cut took 0.4 s.
  EXPECT_NEAR(field.log.severities[0], 1.75f - 0.4f, 0.1f);
  EXPECT_EQ(field.bike.results.iNOfCuts, 1);
  EXPECT_FALSE(detector->WasOutOfTrack);
}

TEST(CutTrackDetector, TheEstimateTakesTheProfileRowOfTheRacesWetness) {
  // Dry 10 m/s, wet 20 m/s: a wet race estimates as the 20 m/s corner cut above, a dry one slower.
  struct Case {
    float asphaltWet;
    bool asFastCorner;
  } cases[] = {{1.0f, true}, {0.0f, false}, {std::numeric_limits<float>::quiet_NaN(), false}};
  for (const Case& c : cases) {
    CutField field;
    field.ai.profile.assign(1000, 10.0f);
    field.ai.wetProfile.assign(1000, 20.0f);
    field.race.GetWeatherStatus().AsphaltWet = c.asphaltWet;
    CutTrackDetector* detector = field.Make();
    field.Ride(detector, kCornerCut);
    ASSERT_EQ(field.log.severities.size(), 1u) << c.asphaltWet;
    if (c.asFastCorner) {
      EXPECT_NEAR(field.log.severities[0], 1.75f - 0.4f, 0.1f);
    } else {
      EXPECT_GT(field.log.severities[0], 1.75f) << c.asphaltWet << ": the dry row, slower";
    }
  }
}

TEST(CutTrackDetector, ExcursionsThatAreNoCut) {
  struct Case {
    const char* name;
    std::vector<V3> path;
  } cases[] = {
      // Out and back along a straight: no sample of it is a corner passed wide.
      {"straight", {{150, 0, 0}, {152, 0, -8}, {170, 0, -8}, {190, 0, -8}, {200, 0, 0}}},
      // Across the loop: more than half of the track along it.
      {"over half the track", {{230, 0, 0}, {235, 0, 6}, {243, 0, 11}, {240, 0, 200}, {120, 0, 238}, {0, 0, 200}}},
      // Back on the same sample: nothing gained.
      {"same sample", {{100, 0, 0}, {100, 0, 6}, {100, 0, 3}}},
  };
  for (const Case& c : cases) {
    CutField field;
    CutTrackDetector* detector = field.Make();
    field.Ride(detector, c.path);
    EXPECT_TRUE(field.log.severities.empty()) << c.name;
    EXPECT_EQ(field.bike.results.iNOfCuts, 0) << c.name;
  }
}

TEST(CutTrackDetector, BackOnTheSameSampleTheEstimateIsZero) {
  CutField field;
  field.params.CutMinDistance = 0.0f;
  field.params.CutMinTimeGained = -10.0f;
  CutTrackDetector* detector = field.Make();
  field.Step(detector, {100, 0, 0}, 0.0f);
  field.Step(detector, {100, 0, 6}, 1.0f);
  field.bike.MoveTo({100, 0, 3});
  field.bike.play->UpdateTracking({100, 0, 3});
  field.aiFollower.Attach(&field.spline, nullptr, {100, 0, 3});
  field.bike.play->RaceTime = 1.5f;
  EXPECT_FLOAT_EQ(detector->Detect(), -0.5f) << "nothing estimated: the gain is minus the time off the track";
}

TEST(CutTrackDetector, ThePitLaneAndARaisedWrongWayFlagCancelTheCut) {
  {
    CutField field;
    CutTrackDetector* detector = field.Make();
    field.Step(detector, kCornerCut[0], 0.0f);
    field.Step(detector, kCornerCut[1], 0.2f);
    field.ai.inPitLane = true;
    field.Step(detector, kCornerCut[2], 0.4f);
    EXPECT_TRUE(detector->InvalidateCutCheck);
    field.ai.inPitLane = false;
    field.Step(detector, kCornerCut[3], 0.6f);
    EXPECT_TRUE(field.log.severities.empty()) << "pit lane";
    EXPECT_FALSE(detector->InvalidateCutCheck);
  }
  {
    CutField field;
    CutTrackDetector* detector = field.Make();
    WrongWayFlag::Params wrongWayParams;
    wrongWayParams.Id = CObjectId("WrongWayFlag");
    auto* flag = static_cast<WrongWayFlag*>(wrongWayParams.CreateElement());
    flag->Init(field.bike.play.get(), field.bike.physics, nullptr, nullptr, &wrongWayParams);
    field.bike.play->PlayElements.PushBack(flag);
    field.bike.play->OnPlayElementsCreated();
    flag->Raise();
    field.Ride(detector, kCornerCut);
    EXPECT_TRUE(field.log.severities.empty()) << "wrong way";
  }
}

TEST(CutTrackDetector, AnOverLongShortcutIsReportedWithTheMinimumTimeGained) {
  CutField field;
  field.params.CutMaxSpaceGainedLimit = 5.0f;
  field.params.CutMinTimeGained = 0.5f;
  CutTrackDetector* detector = field.Make();
  field.Ride(detector, kCornerCut);
  EXPECT_EQ(field.log.severities, std::vector<float>{0.5f});
}

TEST(CutTrackDetector, ARemoteVehicleCountsTheCutButRaisesNothing) {
  CutField field(CZL_PhysicsComponent::kFlagHuman | CZL_PhysicsComponent::kFlagRemote);
  CutTrackDetector* detector = field.Make();
  field.Ride(detector, kCornerCut);
  EXPECT_EQ(field.bike.results.iNOfCuts, 1);
  EXPECT_TRUE(field.log.severities.empty());
}

TEST(CutTrackDetector, WithoutAIComponentOrSpeedProfileNoCutIsReported) {
  {
    CutField field;
    CutTrackDetector* detector = field.Make(nullptr);
    field.Ride(detector, kCornerCut);
    EXPECT_FALSE(detector->WasOutOfTrack);
  }
  {
    CutField field;
    field.ai.profile.clear();
    CutTrackDetector* detector = field.Make();
    field.Ride(detector, kCornerCut);
    EXPECT_TRUE(field.log.severities.empty());
    EXPECT_EQ(field.bike.results.iNOfCuts, 0);
  }
}

TEST(CutTrackDetector, StateRoundTripsAndBadInputRestoresNoSample) {
  CutField field;
  CutTrackDetector* detector = field.Make();
  field.Step(detector, kCornerCut[0], 0.0f);
  field.Step(detector, kCornerCut[1], 0.2f);
  ASSERT_TRUE(detector->WasOutOfTrack);
  NET::BitStream stream;
  detector->WriteState(stream);
  stream.SetPosition(0);
  CutTrackDetector* copy = field.Make();
  copy->ReadState(stream);
  EXPECT_FALSE(stream.HasFailed());
  EXPECT_TRUE(copy->WasOutOfTrack);
  EXPECT_FLOAT_EQ(copy->ExitPoint.z, 6.0f);
  EXPECT_FLOAT_EQ(copy->ExitRaceTime, 0.2f);
  EXPECT_EQ(copy->CutOnStraight, detector->CutOnStraight);
  // The copy finishes the cut as the original would.
  field.Step(copy, kCornerCut[3], 0.4f);
  EXPECT_EQ(field.log.severities.size(), 1u);

  // A sample index beyond the spline restores as no sample: the re-entry then estimates nothing.
  NET::BitStream bad;
  bad.WriteBit(true);
  for (int i = 0; i < 6; ++i) bad.WriteUInt32(0);
  bad.WriteUInt32(5000);
  bad.WriteUInt32(KIV::uint32(-7));
  for (int i = 0; i < 4; ++i) bad.WriteBit(false);
  bad.SetPosition(0);
  CutTrackDetector* other = field.Make();
  other->ReadState(bad);
  EXPECT_FALSE(bad.HasFailed());
  EXPECT_TRUE(other->WasOutOfTrack);

  // A stream that runs out changes nothing.
  NET::BitStream cut;
  cut.WriteBit(false);
  cut.WriteUInt32(0);
  cut.SetPosition(0);
  other->ReadState(cut);
  EXPECT_TRUE(other->WasOutOfTrack);
}

}  // namespace
