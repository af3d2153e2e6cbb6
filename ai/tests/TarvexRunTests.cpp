// Road-racing riders through a qualifying try on a small circuit moved by a point model: out of the
// box, laps on the racing line, into the pit lane after their laps, parked in the box, out again.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SplineWriter.h"
#include "ai/AIConfig.h"
#include "ai/TarvexAIComponent.h"
#include "ai/TarvexAIFSM.h"
#include "ai/tests/AITestField.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/elements/SessionBehaviours.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/track/Markers.h"
#include "physics/pilot/Rider.h"
#include "physics/vehicle/VectorMath.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"

namespace tarvexrun_tests {

using KIV::GVector3;

constexpr float kPi = 3.14159265f;
// The circuit, the pit road and the boxes lie on circles around one centre, each further in than
// the last.
constexpr float kRadius = 60.0f;
constexpr float kPitRadius = 52.0f;
constexpr float kBoxRadius = 36.0f;
constexpr float kPitFrom = 1.4f * kPi, kPitTo = 1.8f * kPi;
// Angles of the first two boxes; the other two are set 0.04 pi further round.
constexpr float kBoxAt[2] = {1.55f * kPi, 1.65f * kPi};

using aitest::WeekendRace;

class TestRider : public TarvexAIComponent {
 public:
  void SetFrame(float dt) { m_fDt = dt; }
  // The manager's splines and links in place of the known ones of the same ids, the followers put
  // back on them, the state machine left as it is.
  void TakeSplines(const CZL_PlayManager& manager, const GVector3& at) {
    for (auto& entry : m_Splines) {
      // A line whose id the manager does not know keeps its old object.
      if (CZL_SampledSpline* spline = manager.FindSpline(entry.key)) entry.value = spline;
    }
    // The links must come from the same manager as the lines, and both must be in place before the
    // followers are attached again.
    m_pNetwork = manager.GetSplinePackage();
    GVector3 a, b;
    // The two positions handed back are not needed here.
    ReattachFollowers(at, a, b);
  }
};
using Rider = aitest::FieldVehicle<TestRider>;

// Builds an arc as a flat list of x, y, z triples. The radius moves from r0 to r1 over the first
// ramp of angle and back to r0 over the last, so both ends meet a circle of radius r0. The ramp
// must not be zero, and the arc must be long enough for n to be at least 1.
std::vector<float> Arc(float r0, float r1, float from, float to, float ramp) {
  std::vector<float> p;
  // Points lie about 1 apart, counted at the mean radius: the pit road spans 0.4 pi at a mean of
  // 56, which gives n = 70 and 71 points.
  const int n = int((to - from) * 0.5f * (r0 + r1) / 1.0f);
  for (int i = 0; i <= n; ++i) {
    const float t = from + (to - from) * float(i) / float(n);
    // The nearer end decides. On the pit road, with a ramp of 0.08 pi, u reaches 1 at 1.48 pi and
    // starts to fall again at 1.72 pi.
    const float u = std::min({(t - from) / ramp, (to - t) / ramp, 1.0f});
    const float r = r0 + (r1 - r0) * std::clamp(u, 0.0f, 1.0f);
    p.insert(p.end(), {r * std::cos(t), 0.0f, r * std::sin(t)});
  }
  return p;
}
using aitest::Polar;

class TarvexRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AI_Parameters& p = m_params;
    p.PID_SteerDirectionProportional = 1.0f;
    p.ThrottleAccelInterpolationDeltaSpeed = 3.0f;
    p.ThrottleOpenSpeed = p.ThrottleCloseSpeed = 2.0f;
    p.AIBrakeHelp.ThrottleInterpolationMinDelta = 0.05f;
    p.AIBrakeHelp.ThrottleInterpolationMaxDelta = 0.2f;
    p.AIBrakeHelp.BrakeInterpolationMinDelta = 0.1f;
    p.AIBrakeHelp.BrakeInterpolationMaxDelta = 0.3f;
    p.BlockedCheck_Count = 1000.0f;
    p.AINodesAtSpeedZero = 4;
    // Two laps and a wait of 1 to 2 seconds keep a try short enough for a second box visit within
    // the simulated time.
    p.QualifyingBehaviour.MaxLapsPerTry = 2;
    p.QualifyingBehaviour.MinWaitInPit = 1.0f;
    p.QualifyingBehaviour.MaxWaitInPit = 2.0f;
    m_race.UseSettings(&m_settings);

    // The circuit, its paddock road inside the last part of the lap and four boxes off the road.
    using trackmake::SampleAlong;
    std::vector<trackmake::SplineOut> lines;
    std::vector<float> circle;
    // The circumference is about 377, so 188 points lie about 2 apart. The first point is not
    // repeated at the end, as the line is written as a closed one.
    for (int i = 0; i < 188; ++i) {
      const GVector3 q = Polar(kRadius, 2.0f * kPi * float(i) / 188.0f);
      circle.insert(circle.end(), {q.x, q.y, q.z});
    }
    lines.push_back(SampleAlong("AIGuidanceSpline", circle, true, 6.0f, 6.0f, 2.0f));
    lines.push_back(SampleAlong("AIPaddockSpline", Arc(kRadius, kPitRadius, kPitFrom, kPitTo, 0.08f * kPi), false, 4.0f,
                                4.0f, 2.0f));
    std::vector<trackmake::SplineLinkOut> links;
    // A link names the line it leaves, the line it joins, then the sample on each. Lines are named
    // by their position in the list, so the circuit must stay at 0 and the pit road at 1.
    links.push_back({0, 1, aitest::NearestSample(lines[0], Polar(kRadius, kPitFrom)), 0});
    links.push_back({1, 0, int(lines[1].samples.size()) - 1, aitest::NearestSample(lines[0], Polar(kRadius, kPitTo))});
    for (int k = 0; k < 4; ++k) {
      // The four boxes come out at 1.55, 1.65, 1.59 and 1.69 pi. Each exit line joins the road
      // again 0.06 pi beyond its entry.
      const float at = kBoxAt[k % 2] + (k / 2) * 0.04f * kPi;
      const GVector3 a = Polar(kPitRadius, at), box = Polar(kBoxRadius, at), back = Polar(kPitRadius, at + 0.06f * kPi);
      const std::string in = "AISplinePitIn" + std::to_string(k + 1), out = "AISplinePitOut" + std::to_string(k + 1);
      lines.push_back(SampleAlong(in, {a.x, 0.0f, a.z, box.x, 0.0f, box.z}, false, 3.0f, 3.0f, 2.0f));
      lines.push_back(SampleAlong(out, {box.x, 0.0f, box.z, back.x, 0.0f, back.z}, false, 3.0f, 3.0f, 2.0f));
      const int inIndex = int(lines.size()) - 2, outIndex = int(lines.size()) - 1;
      links.push_back({1, inIndex, aitest::NearestSample(lines[1], a), 0});
      links.push_back({outIndex, 1, int(lines[outIndex].samples.size()) - 1, aitest::NearestSample(lines[1], back)});
    }
    // The lines go through the written package and the manager's loader instead of being set up by
    // hand. The bytes are kept, so that a test can load the same lines a second time.
    m_package = trackmake::WriteSplinePackage(lines, links);
    ASSERT_TRUE(m_manager.LoadSplinesFromBuffer(m_package.data(), m_package.size()));
    // The pit-lane zone: the paddock road between its ramps.
    MarkerSection zone;
    zone.ID = CObjectId("AutodriveZone");
    zone.Point.PushBack(Marker{});
    zone.Point.PushBack(Marker{});
    // The zone runs from 1.5 to 1.7 pi, where the road has its full distance from the circuit.
    zone.Point[0].Position = Polar(kPitRadius, kPitFrom + 0.1f * kPi);
    zone.Point[1].Position = Polar(kPitRadius, kPitTo - 0.1f * kPi);
    m_manager.BuildAutodriveZones(zone);
    ASSERT_EQ(m_manager.GetAutodriveZones().GetZones().Count(), 1);

    m_parked.Subscribe("Race/Vehicle/PitParkingFinished", CAbsRace::VehicleEventParams::GetMetadata());
    m_parked.Bind(this, &TarvexRunTest::OnParked);
  }
  // The riders go before the race loses its settings, and before the manager whose lines they ride
  // on.
  void TearDown() override {
    m_riders.clear();
    m_race.UseSettings(nullptr);
    AIConfig::DestroyInstance();
  }
  // A set, so a rider who parks several times is still one entry.
  void OnParked(CAbsRace::VehicleEventParams& params) { m_parkedVehicles.insert(params.m_iVehicleIndex); }

  // Puts count riders on the circuit at angle 0. All of them are created, and the field list
  // filled, before any is initialised: the list's data pointer is handed to each rider, and a
  // later push_back could move the array.
  void Start(int count) {
    std::vector<CZL_SampledSpline*> splines;
    for (int i = 0; i < m_manager.GetSplineCount(); ++i) splines.push_back(m_manager.GetSpline(i));
    KIV::CGrowableArray<CZL_SampledSpline*> main;
    main.PushBack(m_manager.GetSpline(0));
    for (int i = 0; i < count; ++i) m_riders.push_back(std::make_unique<Rider>(i, 2));
    for (auto& r : m_riders) m_field.push_back(r->physics);
    for (int i = 0; i < count; ++i) {
      Rider& r = *m_riders[i];
      r.config.Flags = CVehicleCfg::kFlagAI;
      r.ai.m_poAIParams = &m_params;
      r.ai.SetSpeedMultiplier(0.5f);
      r.play.SetupSplines(main, m_manager.GetSplinePackage(), count, {kRadius, 0.0f, 0.0f}, nullptr);
      r.play.SetLaps(0, 0);
      r.ai.Init(&m_race, splines.data(), int(splines.size()), m_manager.GetSplinePackage(), {kRadius, 0.0f, 0.0f});
      r.ai.SetVehicles(m_field.data(), count, i);
      r.physics->SetControlFlags(CZL_PhysicsComponent::kFlagAI);
      r.ai.SetRandom(&m_random);
      m_heading.push_back(0.0f);
      m_along.push_back(0.0f);
    }
  }
  // Runs one frame in three passes: tracking data for all riders, then every AI, then the
  // movement. Keeping the passes apart means that no rider has moved yet when another one decides.
  void Step(float t) {
    const float dt = 1.0f / 60.0f;
    const int n = int(m_riders.size());
    const CZL_SampledSpline* main = m_manager.GetSpline(0);
    for (int i = 0; i < n; ++i) {
      Rider& r = *m_riders[i];
      const GVector3& pos = r.physics->m_reference.m_position;
      r.play.UpdateTracking(pos);
      r.play.UpdateSideDistance();
      const CZL_SplineInfo* s = main->FindNearestSample(pos);
      // EndDistance is what remains to the end of the line, so this is the distance already
      // covered in the lap.
      const float along = main->Length - s->EndDistance;
      // Only a drop of more than half a lap counts as crossing the line: from 376 back to 1 is a
      // new lap, while sliding back a little is not.
      if (along < m_along[i] - 0.5f * main->Length) r.play.SetLaps(r.play.GetLap() + 1, r.play.GetHighestLap() + 1);
      m_along[i] = along;
      r.play.DistanceFromFinishLine = s->EndDistance;
      for (int j = 0; j < n; ++j) {
        if (j == i) continue;
        float d = m_along[j] - along;
        // Takes the shorter way round. On a lap of 377, an opponent at 370 seen from 5 gives 365,
        // which becomes -12: he is 12 behind, not 365 ahead.
        if (d > 0.5f * main->Length) d -= main->Length;
        if (d < -0.5f * main->Length) d += main->Length;
        r.play.OpponentDistance[j] = d;
      }
      r.ai.SetLateralOffset(r.play.SideDistanceFromSpline);
      r.ai.MoveFollowersTo(pos);
      r.ai.SetClock(t);
    }
    for (int i = 0; i < n; ++i) m_riders[i]->ai.Update(&m_random, dt);
    for (int i = 0; i < n; ++i) {
      Rider& r = *m_riders[i];
      CZL_PhysicsComponent& v = *r.physics;
      // A rider who is not active stays where he is and has his speed cleared, so he does not set
      // off with old speed later.
      if (!r.vehicle.IsActive) {
        v.m_fSpeed = 0.0f;
        v.m_reference.m_linearVelocity = {0.0f, 0.0f, 0.0f};
        continue;
      }
      // Copied before the vehicle is placed and written back at the end, so the AI's commands
      // survive whatever placing does to them.
      const Physics::Vehicle::Input in = v.m_sInput;
      // Full throttle adds 8 per second and full brake takes off 12. The stronger of the two
      // brakes counts, not their sum, and the speed never drops below zero, so there is no
      // reversing.
      const float speed = std::max(0.0f, v.m_fSpeed + (float(in.cThrottle) / 127.0f * 8.0f -
                                                       float(std::max(in.cFrontBrake, in.cRearBrake)) / 127.0f * 12.0f) * dt);
      const GVector3 h0 = v.m_reference.GetAxis(2);
      float heading = std::atan2(h0.x, h0.z);
      // Full steering turns the vehicle by 3 radians per second, 0.05 in a frame, whatever its
      // speed. Positive steering lowers the heading, which is 0 along +z and grows towards +x.
      heading -= float(in.cSteer) / 127.0f * 3.0f * dt;
      const GVector3 h{std::sin(heading), 0.0f, std::cos(heading)};
      const GVector3& at = v.m_reference.m_position;
      v.PlaceAt({at.x + h.x * speed * dt, at.y, at.z + h.z * speed * dt}, h, -1);
      r.Ground(true);
      v.m_fSpeed = speed;
      v.m_reference.m_linearVelocity = {h.x * speed, 0.0f, h.z * speed};
      v.m_velocityDirection = h;
      v.m_travelDirection = h;
      v.m_sInput = in;
    }
  }
  // Gives an empty string without a current state, and "?" for a state that is not among the known
  // names.
  std::string StateOf(int i) const {
    const GameFSMState* s = m_riders[i]->ai.GetFSM().GetCurrentState();
    if (s == nullptr) return "";
    for (const char* name : TarvexAIFSM::kStateNames) {
      if (s->GetNameId() == CObjectId(name)) return name;
    }
    return "?";
  }

  AI_Parameters m_params;
  CAbsRaceSettings m_settings;
  WeekendRace m_race;
  std::string m_package;
  // Owns the lines the riders point to. Declared before m_riders, so it is destroyed after them.
  CZL_PlayManager m_manager;
  std::vector<std::unique_ptr<Rider>> m_riders;
  std::vector<CZL_PhysicsComponent*> m_field;
  std::vector<float> m_heading, m_along;
  // One random state shared by all riders, so each draw depends on the order in which they are
  // updated.
  KIV::int32 m_random = 17;
  RegistryMethodHandler<TarvexRunTest, CAbsRace::VehicleEventParams> m_parked;
  std::set<int> m_parkedVehicles;
};

TEST_F(TarvexRunTest, PitLaneLimitsOnThePaddockRoadAndTheBoxLines) {
  Start(1);
  TestRider& ai = m_riders[0]->ai;
  const CZL_SampledSpline* road = m_manager.FindSpline(CObjectId("AIPaddockSpline"));
  ASSERT_NE(road, nullptr);
  float speed = 0.0f, limit = 0.0f;
  ai.GetSampleSpeedOverride(*road, road->Sample[road->SampleCount / 2], speed, limit);
  // 60 km/h divided by 3.6 is 16.667 m/s; the middle sample lies well away from both ramps.
  EXPECT_FLOAT_EQ(limit, 16.666668f);
  // Towards the road's start the limit blends back to the racing line's speed.
  limit = 0.0f;
  ai.GetSampleSpeedOverride(*road, road->Sample[0], speed, limit);
  EXPECT_GT(limit, 16.666668f);
  const CZL_SampledSpline* box = m_manager.FindSpline(CObjectId("AISplinePitIn1"));
  ai.GetSampleSpeedOverride(*box, box->Sample[0], speed, limit);
  // 25 km/h, the limit on the lines that lead to the boxes.
  EXPECT_FLOAT_EQ(limit, 6.9444447f);
  // On the road inside the zone the rider is in the pit zone; at the circuit's start it is not.
  m_riders[0]->Put(road->Sample[road->SampleCount / 2].Point, 0.0f);
  EXPECT_TRUE(ai.IsInPitZone(true, true));
  m_riders[0]->Put({kRadius, 0.0f, 0.0f}, 0.0f);
  EXPECT_FALSE(ai.IsInPitZone(false, true));
}

// A player in the first half of the pit zone takes the pit lane, and in its second half is put back on
// his line; while his rider is down the pit zone leaves him alone.
TEST_F(TarvexRunTest, APlayerInThePitZoneTakesThePitLaneOnlyWhileHisRiderIsUp) {
  Start(1);
  Rider& r = *m_riders[0];
  TestRider& ai = r.ai;
  const CZL_SampledSpline* road = m_manager.FindSpline(CObjectId("AIPaddockSpline"));
  ASSERT_NE(road, nullptr);
  Physics::Rider pilot;
  // The pilot is a local of this test while the vehicle lives until TearDown, so the pointer is
  // cleared again at the end.
  r.physics->Rider = &pilot;
  r.config.Flags = CVehicleCfg::kFlagHuman;
  // The first sample of the road inside the zone and outside the paddock area, and the last one inside both.
  int entry = -1, paddock = -1;
  // Tries each sample by placing the rider on it. The first match is kept for entry, while paddock
  // is overwritten each time and so ends on the last match.
  for (int i = 0; i < road->SampleCount; ++i) {
    r.Put(road->Sample[i].Point, 0.0f);
    if (!ai.IsInPitZone(true, true)) continue;
    if (!ai.IsInPaddockArea() && entry < 0) entry = i;
    if (ai.IsInPaddockArea()) paddock = i;
  }
  ASSERT_GE(entry, 0);
  ASSERT_GE(paddock, 0);
  for (bool fallen : {false, true}) {
    SCOPED_TRACE(fallen);
    pilot.m_isFallen = fallen;
    r.Put(road->Sample[entry].Point, 0.0f);
    // Cleared before each check, as the flag would otherwise carry over from the step or the pass
    // before.
    ai.SetInPitLane(false);
    ai.RequestStateByName("HumanControlled");
    r.physics->SetControlFlags(CZL_PhysicsComponent::kFlagHuman);
    ai.GetFSM().Tick();
    EXPECT_EQ(ai.IsInPitLane(), !fallen);
    ai.SetInPitLane(false);
    const GVector3 at = road->Sample[paddock].Point;
    using physics_math::operator-;
    r.Put(at, 0.0f);
    ai.RequestStateByName("HumanControlled");
    r.physics->SetControlFlags(CZL_PhysicsComponent::kFlagHuman);
    ai.GetFSM().Tick();
    const float moved = std::sqrt(physics_math::LengthSquared(r.physics->m_reference.m_position - at));
    // More than 1 away after a single tick can only mean that he was put somewhere else. A fallen
    // rider has to stay put.
    EXPECT_EQ(moved > 1.0f, !fallen) << "moved " << moved;
    EXPECT_FALSE(ai.IsInPitLane());
  }
  r.physics->Rider = nullptr;
  r.config.Flags = CVehicleCfg::kFlagAI;
}

// A rider on his way to the box he chose keeps it by its line's id: handed the same lines as other
// objects, the old ones then holding other lines, he turns into his box on the new objects.
TEST_F(TarvexRunTest, ARiderHeadingForHisBoxTurnsIntoItOnReplacedLines) {
  Start(1);
  Rider& r = *m_riders[0];
  r.ai.OnEnterBox();
  int frame = 0;
  // Up to 180 simulated seconds for leaving the box, riding the laps and turning towards the pit.
  for (; frame < 60 * 180 && StateOf(0) != "EnterPit"; ++frame) Step(float(frame) / 60.0f);
  ASSERT_EQ(StateOf(0), "EnterPit");
  // Loaded from the same bytes, so the lines have the same ids but are different objects.
  auto fresh = std::make_unique<CZL_PlayManager>();
  ASSERT_TRUE(fresh->LoadSplinesFromBuffer(m_package.data(), m_package.size()));
  r.ai.TakeSplines(*fresh, r.physics->m_reference.m_position);
  std::set<CObjectId, CObjectIdLess> boxes;
  for (int k = 1; k <= 4; ++k) {
    const std::string name = "AISplinePitIn" + std::to_string(k);
    CZL_SampledSpline* old = m_manager.FindSpline(CObjectId(name.c_str()));
    ASSERT_NE(old, nullptr);
    // The id is noted before Setup gives the old object another name. A pointer kept to the old
    // object would then no longer lead to a line with a box id.
    boxes.insert(old->Id);
    old->Setup(("Unused" + std::to_string(k)).c_str(), old->Length, old->Closed);
  }
  // The frame count goes on from the first loop, so the riders' clock does not jump back; another
  // 60 seconds are allowed.
  for (const int end = frame + 60 * 60; frame < end && StateOf(0) == "EnterPit"; ++frame) Step(float(frame) / 60.0f);
  ASSERT_EQ(StateOf(0), "EnterBox");
  const CObjectId box = r.ai.GetCurrentSplineId();
  EXPECT_EQ(boxes.count(box), 1u);
  // The rider must find the new manager's object under the id of his box.
  EXPECT_EQ(r.ai.FindSpline(box), fresh->FindSpline(box));
  m_riders.clear();  // before the lines they ride on go
}

TEST_F(TarvexRunTest, FourRidersRunAQualifyingTryFromBoxToBox) {
  Start(4);
  std::vector<std::set<std::string>> seen(4);
  std::vector<int> boxVisits(4, 0);
  std::vector<std::string> last(4);
  // 180 simulated seconds. The riders are sent in 90 frames apart, so the fourth one follows at
  // frame 270, 4.5 seconds in.
  for (int frame = 0; frame < 60 * 180; ++frame) {
    for (int i = 0; i < 4; ++i) {
      // Into the box one after another, so that they leave it apart.
      if (frame == i * 90) m_riders[i]->ai.OnEnterBox();
    }
    Step(float(frame) / 60.0f);
    for (int i = 0; i < 4; ++i) {
      const std::string s = StateOf(i);
      seen[i].insert(s);
      // Counts arrivals, not frames spent in the box. The name from the frame before starts empty,
      // so the visit at the start counts too.
      if (s == "InBox" && last[i] != "InBox") ++boxVisits[i];
      if (s == "FollowRacingLine") {
        // 6 is also the side distance the circuit line was built with.
        ASSERT_LT(std::fabs(m_riders[i]->play.SideDistanceFromSpline), 6.0f) << "rider " << i << " off the circuit";
      }
      last[i] = s;
    }
  }
  for (int i = 0; i < 4; ++i) {
    for (const char* s : {"InBox", "ExitBox", "ExitPit", "FollowRacingLine", "EnterPit", "EnterBox"}) {
      EXPECT_TRUE(seen[i].count(s) == 1) << "rider " << i << " never in " << s;
    }
    // One visit from being sent in at the start, and at least one more that the rider reached by
    // himself.
    EXPECT_GE(boxVisits[i], 2) << "rider " << i << " back in the box after its laps";
    EXPECT_TRUE(m_parkedVehicles.count(i) == 1) << i;
    // Matches the two laps per try set for the qualifying behaviour.
    EXPECT_GE(m_riders[i]->play.GetHighestLap(), 2) << i;
  }
}

}  // namespace tarvexrun_tests
