// The play side over a whole race: 22 bikes ridden round a square loop with three checkpoints at
// their own speeds for three laps, the play manager driving their motocross components each step.
// Laps, checkpoints, standings and overtakes come from the riders' positions alone; a state written
// mid-race and read into a fresh field restores every component and the standings; a second run
// tells the same.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PlayTestSupport.h"
#include "RaceTestSupport.h"
#include "SplineWriter.h"
#include "gamelib/elements/SessionRaceElement.h"
#include "gamelib/play/MotoXPlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/track/Checkpoints.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "net/BitStream.h"

namespace playrace_tests {

using playtest::PlayVehicle;
using playtest::V3;

constexpr int kRiders = 22;
constexpr float kLap = 1000.0f;
constexpr float kStep = 0.04f;

// A session that knows the race's length.
class LengthSession : public SessionRaceElement {
 public:
  explicit LengthSession(float length) { m_fLengthFromStartToFinishLine = length; }
};

class PlayRace : public racetest::TestRace {
 public:
  void SetSession(SessionRaceElement* session) { m_pSessionElement = session; }
};

// The square loop of 1000 samples 1 unit apart (the nearest-sample walk expects about 1), driven from (0, 0, 0) along x.
V3 PointAt(float along) {
  float s = std::fmod(along, kLap);
  if (s < 0.0f) s += kLap;
  const int side = static_cast<int>(s / 250.0f) % 4;
  const float t = s - 250.0f * static_cast<float>(side);
  const V3 corner[4] = {{0, 0, 0}, {250, 0, 0}, {250, 0, 250}, {0, 0, 250}};
  const V3 dir[4] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
  return {corner[side].x + dir[side].x * t, 0.0f, corner[side].z + dir[side].z * t};
}

std::string SquarePackage() {
  trackmake::SplineOut out;
  out.name = "AIGuidanceSpline";
  out.length = kLap;
  out.closed = true;
  for (int i = 0; i < 1000; ++i) {
    trackmake::SplineSampleOut s;
    const V3 p = PointAt(static_cast<float>(i));
    s.point[0] = p.x;
    s.point[2] = p.z;
    s.endDistance = kLap - static_cast<float>(i);
    s.left = s.right = 5.0f;
    out.samples.push_back(s);
  }
  return trackmake::WriteSplinePackage({out}, {});
}

// Riders from 5 units behind the line, 3 units apart; their speeds are shuffled so that they pass.
float StartOf(int i) { return -5.0f - 3.0f * static_cast<float>(i); }
float SpeedOf(int i) { return 20.0f + 0.3f * static_cast<float>((i * 7) % kRiders); }

struct Field {
  Field() : session(3.0f * kLap + 100.0f) {
    race.SetSession(&session);
    Checkpoints::TrackEntry entry;
    entry.Segment1 = CObjectId("Loop");
    checkpoints.TrackEntries.Insert(CObjectId("Square"), entry);
    Checkpoints::Segment segment;
    for (float d : {250.0f, 500.0f, 750.0f}) {
      Checkpoints::Checkpoint c;
      c.Distance = d;
      segment.Checkpoints.PushBack(c);
    }
    checkpoints.Segments.Insert(CObjectId("Loop"), segment);
    settings.Track = CObjectId("Square");
    const std::string package = SquarePackage();
    manager.LoadSplinesFromBuffer(package.data(), package.size());
    for (int i = 0; i < kRiders; ++i) {
      riders.push_back(std::make_unique<PlayVehicle<CZL_MotoXPlayComponent>>(i));
      riders.back()->MoveTo(PointAt(StartOf(i)));
      riders.back()->play->StartingPosition = PointAt(StartOf(i));
      list.PushBack(riders.back()->vehicle.get());
      data[i].Vehicle = riders.back()->vehicle.get();
      data[i].Results = &riders.back()->results;
      data[i].Index = i;
      race.VehicleData[i] = &data[i];
    }
    manager.Init(kRiders, 0, false, &list);
    manager.SetFinishLine(PointAt(0.0f), 0);
    manager.SetupSplines(&settings);
    manager.InitStartDistances();
    for (auto& r : riders) {
      r->play->Reset();
      r->play->InitLaps();
    }
    manager.InitStandings();
    overtakes.Bind(this, &Field::OnOvertake);
    overtakes.Subscribe("Race/Vehicle/Overtake", CAbsRace::VehiclePairEventParams::GetMetadata());
  }
  ~Field() {
    overtakes.Leave();
    for (auto*& d : race.VehicleData) d = nullptr;
    race.SetSession(nullptr);
    list.Free();
  }

  void OnOvertake(CAbsRace::VehiclePairEventParams& p) {
    log.push_back("O" + std::to_string(p.m_iVehicleIndex) + ">" + std::to_string(p.secondVehicleIndex));
  }

  // One step: riders not yet through three laps move on; a rider completing its third lap is
  // frozen at its place.
  void Step() {
    ++steps;
    for (int i = 0; i < kRiders; ++i) {
      if (finished[i]) continue;
      riders[i]->MoveTo(PointAt(StartOf(i) + SpeedOf(i) * kStep * static_cast<float>(steps)));
    }
    manager.UpdateGapMatrix(kStep);
    manager.Update(kStep, kStep * static_cast<float>(steps));
    for (int i = 0; i < kRiders; ++i) {
      auto& codes = riders[i]->codes.codes;
      for (size_t c = seen[i]; c < codes.size(); ++c) {
        log.push_back(std::to_string(i) + ":" + std::to_string(codes[c].code) + "/" + std::to_string(codes[c].value));
        if (codes[c].code == 100 && codes[c].value == 3 && !finished[i]) {
          finished[i] = true;
          manager.FreezeStandingScore(finishCount++, riders[i]->vehicle.get());
          finishOrder.push_back(i);
        }
      }
      seen[i] = codes.size();
    }
  }
  bool AllFinished() const { return finishCount == kRiders; }

  PlayRace race;
  LengthSession session;
  Checkpoints checkpoints;
  CAbsRaceSettings settings;
  CZL_PlayManager manager;
  std::vector<std::unique_ptr<PlayVehicle<CZL_MotoXPlayComponent>>> riders;
  KIV::CGrowableArray<CZL_BaseVehicle*> list;
  CAbsVehicleData data[kRiders];
  RegistryMethodHandler<Field, CAbsRace::VehiclePairEventParams> overtakes;
  std::vector<std::string> log;
  std::vector<int> finishOrder;
  bool finished[kRiders] = {};
  size_t seen[kRiders] = {};
  int finishCount = 0;
  int steps = 0;
};

std::vector<std::string> RunRace(std::vector<int>* order = nullptr) {
  Field field;
  for (int s = 0; s < 20000 && !field.AllFinished(); ++s) field.Step();
  EXPECT_TRUE(field.AllFinished());
  if (order != nullptr) *order = field.finishOrder;
  return field.log;
}

int Count(const std::vector<std::string>& log, const std::string& suffix) {
  int n = 0;
  for (const std::string& e : log) {
    if (e.size() >= suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0) ++n;
  }
  return n;
}

TEST(PlayRace, TwentyTwoBikesRideThreeLapsTwiceTheSame) {
  std::vector<int> order;
  const std::vector<std::string> log = RunRace(&order);
  int overtakes = 0;
  for (int i = 0; i < kRiders; ++i) {
    SCOPED_TRACE(i);
    const std::string me = std::to_string(i) + ":";
    std::vector<std::string> mine;
    for (const std::string& e : log) {
      if (e.rfind(me, 0) == 0 && e.compare(me.size(), 4, "103/") != 0) mine.push_back(e.substr(me.size()));
    }
    // The first pass of the line starts lap 0 silently; each later one starts a lap and ends one,
    // with three checkpoints in every lap (position changes are left aside).
    const std::vector<std::string> lap1 = {"104/0", "104/1", "104/2", "115/1", "104/3", "100/1"};
    ASSERT_GE(mine.size(), 16u);
    EXPECT_EQ(mine[0], "115/0");
    EXPECT_EQ(std::vector<std::string>(mine.begin() + 1, mine.begin() + 7), lap1);
    EXPECT_EQ(Count(mine, "115/3"), 1);
    EXPECT_EQ(Count(mine, "100/3"), 1);
  }
  for (const std::string& e : log) overtakes += e[0] == 'O' ? 1 : 0;
  EXPECT_GT(overtakes, 0);
  // Standings by distance: the fastest finish first (a rider of equal speed who started ahead
  // before one behind).
  ASSERT_EQ(order.size(), static_cast<size_t>(kRiders));
  for (size_t p = 1; p < order.size(); ++p) {
    const float before = (3.0f * kLap - StartOf(order[p - 1])) / SpeedOf(order[p - 1]);
    const float after = (3.0f * kLap - StartOf(order[p])) / SpeedOf(order[p]);
    EXPECT_LE(before, after + 2.0f * kStep) << p;
  }
  EXPECT_EQ(RunRace(), log);
}

TEST(PlayRace, AWrittenStateRestoresEveryComponentAndTheStandings) {
  Field a;
  for (int s = 0; s < 2000; ++s) a.Step();
  NET::BitStream stream = NET::BitStream::BitStreamSized(16384);
  for (auto& r : a.riders) r->play->WriteState(stream);
  a.manager.WriteState(stream);
  ASSERT_FALSE(stream.HasFailed());

  Field b;
  stream.SetPosition(0);
  for (auto& r : b.riders) r->play->ReadState(stream);
  b.manager.ReadState(stream);
  ASSERT_FALSE(stream.HasFailed());
  int pa[kRiders];
  int pb[kRiders];
  a.manager.GetPositions(pa);
  b.manager.GetPositions(pb);
  for (int i = 0; i < kRiders; ++i) {
    SCOPED_TRACE(i);
    const CZL_MotoXPlayComponent& x = *a.riders[i]->play;
    const CZL_MotoXPlayComponent& y = *b.riders[i]->play;
    EXPECT_EQ(y.GetLap(), x.GetLap());
    EXPECT_EQ(y.GetHighestLap(), x.GetHighestLap());
    EXPECT_EQ(y.NextCheckPoint, x.NextCheckPoint);
    EXPECT_EQ(y.CurrentSector, x.CurrentSector);
    EXPECT_EQ(y.m_uiPendingOvertakes, x.m_uiPendingOvertakes);
    EXPECT_EQ(b.manager.GetSpline(0)->IndexOf(y.GetFollower().GetCurrentSample()),
              a.manager.GetSpline(0)->IndexOf(x.GetFollower().GetCurrentSample()));
    EXPECT_FLOAT_EQ(y.DistanceFromFinishLine, x.DistanceFromFinishLine);
    EXPECT_FLOAT_EQ(y.RaceDistance, x.RaceDistance);
    EXPECT_EQ(pb[i], pa[i]);
  }
}

// After laps of riding every component has counted its laps and its race distance and hands its
// results to the vehicle; a new start moves the start distances; a vehicle without a component reads
// nothing.
TEST(PlayRace, TheComponentsCountTheLapsAndTakeANewStart) {
  Field field;
  for (int s = 0; s < 1500; ++s) field.Step();
  for (int i = 0; i < kRiders; ++i) {
    SCOPED_TRACE(i);
    CZL_BaseVehicle& vehicle = *field.riders[i]->vehicle;
    CZL_MotoXPlayComponent& play = *field.riders[i]->play;
    EXPECT_EQ(CZL_PlayComponent::LapOf(vehicle), play.GetLap());
    EXPECT_GE(play.GetLap(), 1);
    EXPECT_GE(play.GetHighestLap(), play.GetLap());
    EXPECT_GT(play.GetRaceDistance(), kLap);
    EXPECT_EQ(vehicle.GetPlayResults(), &field.riders[i]->results);
  }
  // The sample 20 units beyond the last rider's start (68 units before the line) lies on the
  // loop's last side, pointing along it.
  const int last = kRiders - 1;
  const CZL_SplineInfo* ahead = nullptr;
  KIV::GVector3 direction;
  ASSERT_TRUE(field.riders[last]->play->FindSampleAhead(20.0f, ahead, direction));
  ASSERT_NE(ahead, nullptr);
  const KIV::GVector3 point = ahead->Point;
  EXPECT_NEAR(point.x, 0.0f, 0.01f);
  EXPECT_NEAR(point.z, PointAt(StartOf(last) + 20.0f).z, 1.5f);
  EXPECT_LT(direction.z, 0.0f);
  // A start moved 30 units on is 30 units nearer the line.
  const float before = field.riders[last]->play->StartPosDistanceFromFinish;
  field.riders[last]->play->SetStartingPosition(PointAt(StartOf(last) + 30.0f));
  EXPECT_EQ(field.riders[last]->play->StartingPosition.z, PointAt(StartOf(last) + 30.0f).z);
  EXPECT_NEAR(field.riders[last]->play->StartPosDistanceFromFinish, before - 30.0f, 1.5f);

  CZL_BaseVehicle bare;
  EXPECT_EQ(CZL_PlayComponent::LapOf(bare), 0);
  EXPECT_EQ(bare.GetPlayResults(), nullptr);
}

}  // namespace playrace_tests
