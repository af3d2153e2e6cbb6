// The discipline play components: the motocross component's distances from the start gate's
// lead-in spline and without one, the rally component's power slides, and the road-racing
// component's race distance from the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PlayFieldSupport.h"
#include "gamelib/config/GameConfig.h"
#include "gamelib/play/HvrPlayComponent.h"
#include "gamelib/play/MotoXPlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/play/TarvexPlayComponent.h"
#include "gamelib/race/RaceSettings.h"

namespace playdiscipline_tests {

using playtest::Field;
using playtest::Square;
using playtest::V3;

constexpr float kDt = 0.25f;

// The loop of 1000 units one unit per sample as "AIGuidanceSpline", with the finish line at sample
// `finish`; the vehicles start where placed.
template <class C>
void Prepare(Field<C>& field, int finish) {
  CAbsRaceSettings settings;
  field.manager.SetFinishLine(field.manager.GetSpline(0)->Sample[finish].Point, 0);
  field.manager.SetupSplines(&settings);
  field.manager.InitStartDistances();
  for (auto& v : field.vehicles) {
    v->play->Reset();
    v->play->InitLaps();
  }
  field.manager.InitStandings();
  field.manager.UpdateGapMatrix(kDt);  // tracked on the grid before the start, as in a race
}

// Rides the vehicle to p in steps of at most 8 units (the follower moves at most 16 samples a step).
template <class C>
void StepTo(Field<C>& field, int vehicle, const V3& p) {
  const V3 from = field.vehicles[vehicle]->physics->m_reference.m_position;
  const V3 d{p.x - from.x, p.y - from.y, p.z - from.z};
  const int steps = std::max(1, static_cast<int>(std::ceil(d.Length() / 8.0f)));
  for (int i = 1; i <= steps; ++i) {
    const float t = float(i) / float(steps);
    field.vehicles[vehicle]->MoveTo({from.x + d.x * t, from.y + d.y * t, from.z + d.z * t});
    field.manager.UpdateGapMatrix(kDt);
    field.manager.Update(kDt, 1.0f);
  }
}

// The lead-in spline from the gate at (130, 0, -50) runs 45 units to (130, 0, -5), next to the main
// spline's sample 130 (870 from its end); the finish line is sample 0.
TEST(MotoXPlay, OnTheLeadInSplineTheDistanceIncludesItsRest) {
  std::vector<V3> lead;
  for (int k = 0; k <= 45; ++k) lead.push_back({130.0f, 0.0f, -50.0f + float(k)});
  const std::string package = trackmake::WriteSplinePackage(
      {playtest::SplineRecord("AIGuidanceSpline", Square(1000), true), playtest::SplineRecord("AIStartingSpline", lead, false)},
      {});
  Field<CZL_MotoXPlayComponent> field(1, package);
  field.vehicles[0]->MoveTo({130.0f, 0.0f, -50.0f});
  field.vehicles[0]->play->StartingPosition = {130.0f, 0.0f, -50.0f};
  Prepare(field, 0);
  CZL_MotoXPlayComponent& play = field.Play(0);
  EXPECT_FLOAT_EQ(play.StartPosDistanceFromFinish, 915.0f);
  EXPECT_EQ(play.GetLap(), 0);  // the gate lies more than half a lap from the line

  struct Case {
    V3 at;
    float distance;  // from the finish line
  };
  const Case cases[] = {
      {{130.0f, 0.0f, -50.0f}, 915.0f},  // the whole lead-in and 870 on the loop
      {{130.0f, 0.0f, -30.0f}, 895.0f},
      {{130.0f, 0.0f, -2.0f}, 870.0f},  // handed over to the loop at its end
      {{150.0f, 0.0f, 0.0f}, 850.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    StepTo(field, 0, c.at);
    EXPECT_NEAR(play.DistanceFromFinishLine, c.distance, 1.01f);
  }
  EXPECT_EQ(play.GetFollower().GetSpline(), field.manager.GetSpline(0));
  EXPECT_EQ(play.GetLap(), 0);
  EXPECT_EQ(field.vehicles[0]->codes.Count(CAbsRace::kVehicleLapCompleted), 0);
}

// Without a lead-in spline the motocross component takes its start from the loop's sample nearest
// the grid and starts its checkpoints as the base.
TEST(MotoXPlay, WithoutALeadInSplineItStartsOnTheLoopAsTheBase) {
  const std::string package = playtest::Package("AIGuidanceSpline", Square(1000), true);
  Field<CZL_MotoXPlayComponent> moto(1, package);
  Field<CZL_PlayComponent> base(1, package);
  const V3 start{0.0f, 0.0f, 20.0f};  // 20 before the line on the loop's last side
  moto.vehicles[0]->MoveTo(start);
  base.vehicles[0]->MoveTo(start);
  moto.Play(0).StartingPosition = base.Play(0).StartingPosition = start;
  Prepare(moto, 0);
  Prepare(base, 0);
  const CZL_MotoXPlayComponent& m = moto.Play(0);
  const CZL_PlayComponent& b = base.Play(0);
  EXPECT_FLOAT_EQ(m.StartPosDistanceFromEnd, 20.0f);
  EXPECT_FLOAT_EQ(m.StartPosDistanceFromFinish, 20.0f);
  EXPECT_EQ(m.GetLap(), -1);  // the first passage starts lap 0
  EXPECT_EQ(m.FirstCheckPoint, b.FirstCheckPoint);
  EXPECT_EQ(m.NextCheckPoint, b.NextCheckPoint);
  EXPECT_EQ(m.CurrentSector, b.CurrentSector);
  EXPECT_EQ(m.NumOfCheckPoint, b.NumOfCheckPoint);
  StepTo(moto, 0, {0.0f, 0.0f, 10.0f});
  EXPECT_NEAR(m.DistanceFromFinishLine, 10.0f, 1.01f);
  StepTo(moto, 0, {10.0f, 0.0f, 0.0f});
  EXPECT_EQ(m.GetLap(), 0);
  EXPECT_EQ(moto.vehicles[0]->codes.Count(CAbsRace::kVehicleLapCompleted), 0);
}

// A vehicle model that slides while told to.
class SlidingModel : public IPlayVehicleModelAccess {
 public:
  bool IsZeroBurnOut(const CZL_PhysicsComponent&) override { return false; }
  int GetDriveState(const CZL_PhysicsComponent&) override { return 0; }
  float GetSlideMeasure(const CZL_PhysicsComponent&) override { return sliding ? 1.0f : 0.0f; }
  float GetSlideThreshold(const CZL_PhysicsComponent&) override { return 0.5f; }
  bool GetSetupMark(const CZL_PhysicsComponent&) override { return false; }
  void SetWreckedMark(CZL_PhysicsComponent&) override {}
  bool sliding = false;
};

// Slides of 0.5 s and 1 s against the shortest booked slide of 0.5 s: only the longer one counts.
TEST(HvrPlay, OnlySlidesLongerThanTheShortestAreBooked) {
  SlidingModel model;
  SetPlayVehicleModelAccess(&model);
  Field<CZL_HvrPlayComponent> field(1, playtest::Package("AIGuidanceSpline", Square(1000), true));
  CZL_GameConfig record;
  record.m_Thresholds.PowerSlideThreshold = 0.5f;
  Prepare(field, 0);
  field.Play(0).SetRaceVehicleData(&record);
  field.vehicles[0]->physics->m_fSpeed = 10.0f;
  auto slide = [&](int steps) {
    model.sliding = true;
    for (int i = 0; i < steps; ++i) field.manager.Update(kDt, 1.0f);
    model.sliding = false;
    field.manager.Update(kDt, 1.0f);
  };
  slide(2);
  EXPECT_FLOAT_EQ(field.vehicles[0]->results.fSecondsPowerSlide, 0.0f);
  slide(4);
  EXPECT_NEAR(field.vehicles[0]->results.fSecondsPowerSlide, 1.0f, 1e-4f);
  SetPlayVehicleModelAccess(nullptr);
}

// The grid places the start before the race binds the splines, while the bike still stands where
// it was built (sample 0): the start is measured from the grid, not from the bike.
TEST(TarvexPlay, TheStartIsTheGridNotWhereTheBikeStoodAtSetUp) {
  Field<TarvexPlayComponent> field(1, playtest::Package("AIGuidanceSpline", Square(1000), true));
  field.vehicles[0]->MoveTo({0.0f, 0.0f, 0.0f});
  field.vehicles[0]->play->StartingPosition = {250.0f, 0.0f, 150.0f};  // sample 400
  Prepare(field, 500);
  EXPECT_FLOAT_EQ(field.Play(0).StartPosDistanceFromFinish, 100.0f);
}

// The grid lies 100 before the line at sample 500: the race distance grows from 0 on the way to
// the line and goes on past it.
TEST(TarvexPlay, RaceDistanceGrowsFromZeroBeforeTheLine) {
  Field<TarvexPlayComponent> field(1, playtest::Package("AIGuidanceSpline", Square(1000), true));
  const V3 grid{250.0f, 0.0f, 150.0f};  // sample 400
  field.vehicles[0]->MoveTo(grid);
  field.vehicles[0]->play->StartingPosition = grid;
  Prepare(field, 500);
  TarvexPlayComponent& play = field.Play(0);
  EXPECT_FLOAT_EQ(play.StartPosDistanceFromFinish, 100.0f);
  EXPECT_EQ(play.GetLap(), -1);
  struct Case {
    V3 at;
    float race;
  };
  const Case cases[] = {
      {{250.0f, 0.0f, 150.0f}, 0.0f},
      {{250.0f, 0.0f, 200.0f}, 50.0f},
      {{250.0f, 0.0f, 240.0f}, 90.0f},
      {{240.0f, 0.0f, 250.0f}, 110.0f},  // past the line: lap 0
      {{100.0f, 0.0f, 250.0f}, 250.0f},
  };
  float before = -1.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.race);
    StepTo(field, 0, c.at);
    const float r = play.GetRaceDistance();
    EXPECT_NEAR(r, c.race, 1.01f);
    EXPECT_GE(r, before);
    before = r;
  }
  EXPECT_EQ(play.GetLap(), 0);
}

}  // namespace playdiscipline_tests
