// The play component: laps, checkpoints and challenge checks, overtakes and burn-outs, its state
// stream, and its play elements.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "PlayTestSupport.h"
#include "gamelib/config/GameConfig.h"
#include "gamelib/play/MotoXPlayComponent.h"
#include "gamelib/race/ChallengeSettings.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "net/BitStream.h"

namespace playcomponent_tests {

using playtest::PlayVehicle;
using playtest::V3;

// A closed loop of 100 samples, 1000 units long; samples 0-29 are sector 0, 30-59 sector 1 and
// 60-99 sector 2 (two checkpoints).
class LoopTest : public ::testing::Test {
 protected:
  LoopTest() {
    playtest::BuildSpline(m_spline, playtest::LoopPoints(100, 1000.0f), true, "AIGuidanceSpline");
    for (int i = 0; i < 100; ++i) m_spline.Sample[i].CheckpointSector = static_cast<KIV::uint8>(i < 30 ? 0 : (i < 60 ? 1 : 2));
    m_splines.PushBack(&m_spline);
  }
  ~LoopTest() override { m_splines.Free(); }

  template <class C>
  void Setup(PlayVehicle<C>& v, int sample = 0) {
    v.MoveTo(m_spline.Sample[sample].Point);
    v.play->SetupSplines(m_splines, nullptr, 4, m_spline.Sample[sample].Point, nullptr);
  }
  // The follower walks sample by sample to the sample, counting checkpoints on the way.
  template <class C>
  void DriveTo(PlayVehicle<C>& v, int from, int to, int step) {
    for (int i = from; i != to; i += step) {
      const int s = (i + step + 100) % 100;
      v.MoveTo(m_spline.Sample[s].Point);
      v.play->UpdateTracking(m_spline.Sample[s].Point);
      v.play->UpdateCheckpoints(0.04f);
    }
  }

  CZL_SampledSpline m_spline;
  KIV::CGrowableArray<CZL_SampledSpline*> m_splines;
};

// ---- laps

TEST_F(LoopTest, LapPassagesByDistanceJump) {
  struct Case {
    float previous, now;
    int lapsAfter;
  };
  const float L = m_spline.Length;
  // Forwards is a jump below -0.8 L; backwards a jump in (0.5 L, L].
  const Case cases[] = {
      {10.0f, L - 5.0f, 1},        // forwards over the line
      {0.0f, 0.8f * L, 0},         // exactly 0.8 L: no passage
      {0.0f, 0.8f * L + 0.5f, 1},  // just beyond
      {0.5f * L, 0.0f, 0},         // exactly 0.5 L backwards: none
      {0.5f * L + 0.5f, 0.0f, -1}, // beyond 0.5 L
      {L, 0.0f, -1},               // L backwards still counts
      {L + 0.5f, 0.0f, 0},         // beyond L: none
  };
  for (const Case& c : cases) {
    PlayVehicle<CZL_PlayComponent> v(0);
    Setup(v);
    v.play->SetLaps(0, 0);
    v.play->PreviousDistanceFromFinishLine = c.previous;
    v.play->DistanceFromFinishLine = c.now;
    v.play->UpdateLap();
    EXPECT_EQ(v.play->GetLap(), c.lapsAfter) << c.previous << " -> " << c.now;
  }
}

TEST_F(LoopTest, BackOverTheLineAndForwardAgainCountsNoLap) {
  PlayVehicle<CZL_PlayComponent> v(0);
  Setup(v);
  v.play->SetLaps(2, 2);
  auto jump = [&](float from, float to) {
    v.play->PreviousDistanceFromFinishLine = from;
    v.play->DistanceFromFinishLine = to;
    v.play->UpdateLap();
  };
  jump(990.0f, 5.0f);  // backwards
  EXPECT_EQ(v.play->GetLap(), 1);
  EXPECT_EQ(v.play->WrongWayLapsDone, 0);
  EXPECT_EQ(v.results.iMaxWrongWayLapsDone, 0);
  jump(5.0f, 990.0f);  // forwards again
  EXPECT_EQ(v.play->GetLap(), 2);
  EXPECT_EQ(v.play->GetHighestLap(), 2);
  EXPECT_EQ(v.codes.Count(100), 0);
  EXPECT_EQ(v.codes.Count(115), 0);
  jump(5.0f, 990.0f);  // a new lap
  EXPECT_EQ(v.play->GetHighestLap(), 3);
  ASSERT_EQ(v.codes.Count(100), 1);
  EXPECT_EQ(v.codes.codes.back().code, 100);
  EXPECT_EQ(v.codes.codes.back().value, 3);
}

TEST_F(LoopTest, StartBehindTheLineReachesLapZeroWithoutALapEvent) {
  PlayVehicle<CZL_PlayComponent> v(0);
  Setup(v);
  v.play->InitLaps();
  EXPECT_EQ(v.play->GetLap(), -1);
  v.results.fLapTime = 3.0f;
  v.play->PreviousDistanceFromFinishLine = 3.0f;
  v.play->DistanceFromFinishLine = 998.0f;
  v.play->UpdateLap();
  EXPECT_EQ(v.play->GetLap(), 0);
  EXPECT_EQ(v.play->GetHighestLap(), 0);
  ASSERT_EQ(v.codes.codes.size(), 1u);
  EXPECT_EQ(v.codes.codes[0].code, 115);
  EXPECT_EQ(v.codes.codes[0].value, 0);
  EXPECT_EQ(v.results.fLapTime, 0.0f);  // the lap times start at the line
  EXPECT_EQ(v.play->NextCheckPoint, 1);
  EXPECT_EQ(v.play->CurrentSector, 0);
}

TEST_F(LoopTest, OpenCourseEndsItsSingleLapAtTheLine) {
  CZL_SampledSpline line;
  playtest::BuildSpline(line, playtest::LinePoints(50, 10.0f), false, "AIGuidanceSpline");
  KIV::CGrowableArray<CZL_SampledSpline*> list;
  list.PushBack(&line);
  PlayVehicle<CZL_PlayComponent> v(0);
  v.play->SetupSplines(list, nullptr, 1, line.Sample[0].Point, nullptr);
  v.play->FinishLineDistanceFromEnd = 100.0f;
  v.play->InitLaps();
  EXPECT_EQ(v.play->GetLap(), 0);
  v.play->UpdateTracking(line.Sample[30].Point);
  v.play->UpdateLap();
  EXPECT_EQ(v.play->GetLap(), 0);  // 190 from the end: before the line
  for (int i = 31; i <= 45; ++i) v.play->UpdateTracking(line.Sample[i].Point);
  v.play->UpdateLap();
  EXPECT_EQ(v.play->GetLap(), 1);
  EXPECT_EQ(v.codes.Count(115), 1);
  EXPECT_EQ(v.codes.Count(104), 1);
  ASSERT_EQ(v.codes.Count(100), 1);
  EXPECT_EQ(v.codes.codes.back().value, 1);
  list.Free();
}

// ---- checkpoints

TEST_F(LoopTest, CheckpointsCountForwardsOnly) {
  PlayVehicle<CZL_PlayComponent> v(0);
  Setup(v, 20);
  v.play->SetLaps(0, 0);
  v.play->InitCheckpoints(0, 2);
  v.play->NextCheckPoint = 1;
  v.play->CurrentSector = 0;
  v.play->UpdateTracking(m_spline.Sample[20].Point);
  v.play->UpdateCheckpoints(0.04f);
  DriveTo(v, 20, 35, 1);  // over the first boundary
  ASSERT_EQ(v.codes.Count(104), 1);
  EXPECT_EQ(v.codes.codes.back().value, 0);
  EXPECT_EQ(v.play->CurrentSector, 1);
  EXPECT_EQ(v.play->NextCheckPoint, 2);
  EXPECT_TRUE(v.play->PassedFirstCheckPoint);
  EXPECT_EQ(v.results.iNOfSectors, 0);  // booked only for a running challenge
  DriveTo(v, 35, 25, -1);  // back over it
  DriveTo(v, 25, 35, 1);   // and forwards again: sector 1 is not the next checkpoint any more
  EXPECT_EQ(v.codes.Count(104), 1);
  DriveTo(v, 35, 65, 1);
  EXPECT_EQ(v.codes.Count(104), 2);
  EXPECT_EQ(v.play->CurrentSector, 2);
}

TEST_F(LoopTest, NoCheckpointsOnALapAlreadyDrivenOrWithoutCheckpoints) {
  for (bool withoutCheckpoints : {false, true}) {
    PlayVehicle<CZL_PlayComponent> v(0);
    Setup(v, 20);
    if (withoutCheckpoints) {
      v.play->SetLaps(0, 0);
      v.play->InitCheckpoints(255, 0);
    } else {
      v.play->SetLaps(0, 1);  // lap below the highest lap
      v.play->InitCheckpoints(0, 2);
      v.play->NextCheckPoint = 1;
      v.play->CurrentSector = 0;
    }
    v.play->UpdateTracking(m_spline.Sample[20].Point);
    v.play->UpdateCheckpoints(0.04f);
    DriveTo(v, 20, 99, 1);
    EXPECT_EQ(v.codes.Count(104), 0) << withoutCheckpoints;
  }
}

TEST_F(LoopTest, ChallengeLostFreezesTheVehicleAfterItsGraceTime) {
  PlayVehicle<CZL_PlayComponent> v(0, CZL_PlayComponent::kFlagHuman);
  Setup(v);
  CZL_ChallengeSettings challenge;
  challenge.CheckDistanceFromSpline = true;
  challenge.MaxDistanceFromSpline = 1.0f;
  v.play->SetChallengeSettings(&challenge);
  v.play->SideDistanceFromSpline = -2.0f;
  v.play->UpdateCheckpoints(0.04f);
  EXPECT_EQ(v.results.eChallengeReason, 7);
  EXPECT_FLOAT_EQ(v.play->ChallengeTime, -1.1f);
  v.play->UpdateCheckpoints(0.04f);
  v.play->UpdateCheckpoints(0.04f);
  EXPECT_EQ(v.codes.Count(102), 0);  // 0.08 s
  v.play->UpdateCheckpoints(0.04f);  // the first step 0.1 s after the end
  EXPECT_EQ(v.codes.Count(102), 1);
  EXPECT_NE(v.physics->m_uiFlags & CZL_PlayComponent::kFlagFinished, 0);
  for (int i = 0; i < 5; ++i) v.play->UpdateCheckpoints(0.05f);
  EXPECT_EQ(v.codes.Count(102), 1);
  EXPECT_FLOAT_EQ(v.play->ChallengeTime, -0.5f);
}

TEST_F(LoopTest, HeldPositionTimeResetsWhenTheRiderFallsBehind) {
  PlayVehicle<CZL_PlayComponent> v(0, CZL_PlayComponent::kFlagHuman);
  Setup(v);
  CZL_ChallengeSettings challenge;
  challenge.CheckPosition = true;
  challenge.Position = 0;
  challenge.MaxRaceTime = 10.0f;
  v.play->SetChallengeSettings(&challenge);
  v.play->SetPosition(0);
  for (int i = 0; i < 5; ++i) v.play->UpdateCheckpoints(0.5f);
  EXPECT_FLOAT_EQ(v.play->ChallengeTime, 2.5f);
  v.play->SetPosition(1);
  v.play->UpdateCheckpoints(0.5f);
  EXPECT_FLOAT_EQ(v.play->ChallengeTime, 0.0f);
  v.play->SetPosition(0);
  for (int i = 0; i < 21; ++i) v.play->UpdateCheckpoints(0.5f);
  EXPECT_EQ(v.results.eChallengeReason, 12);
}

// ---- gaps

// A pair writes this one's gap into its slot j and the other's back into slot self, and only into
// slots that exist: a negative slot is written nowhere, with or without a list to write it in.
TEST_F(LoopTest, GapPairsWriteOnlyTheSlotsBothSidesHave) {
  struct Case {
    const char* name;
    int ownSlots;  // 0: no list at all
    int self, j;
    std::vector<float> ownAfter, otherAfter;
  };
  const Case cases[] = {
      {"both slots", 4, 0, 1, {0.0f, 60.0f, 0.0f, 0.0f}, {-60.0f, 0.0f, 0.0f, 0.0f}},
      {"no own list, negative slots", 0, -1, -1, {}, {0.0f, 0.0f, 0.0f, 0.0f}},
      {"own list, negative slot j", 4, 0, -1, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
      {"negative slot self", 4, -1, 1, {0.0f, 60.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
      {"slot j past the own list", 2, 0, 2, {0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayVehicle<CZL_PlayComponent> a(0), b(1);
    a.play->SetupSplines(m_splines, nullptr, c.ownSlots, m_spline.Sample[0].Point, nullptr);
    Setup(b);
    a.play->DistanceFromFinishLine = 100.0f;
    b.play->DistanceFromFinishLine = 40.0f;
    a.play->UpdateGapWith(c.self, c.j, *b.play);
    ASSERT_EQ(a.play->NumOpponentSlots(), static_cast<int>(c.ownAfter.size()));
    for (int k = 0; k < a.play->NumOpponentSlots(); ++k) EXPECT_FLOAT_EQ(a.play->OpponentDistance[k], c.ownAfter[k]) << k;
    for (int k = 0; k < b.play->NumOpponentSlots(); ++k) EXPECT_FLOAT_EQ(b.play->OpponentDistance[k], c.otherAfter[k]) << k;
  }
}

// The whole list's rows at once write, bit for bit, what every pair after pair writes, with lists
// shorter than the field (the zeros past them sent back as minus zero) and one with no list at all;
// a list with a null in it is refused before anything is written.
TEST_F(LoopTest, GapListWritesWhatThePairsWrite) {
  const int slots[] = {4, 2, 0, 3};
  const float distances[] = {10.0f, 30.0f, 700.0f, 400.0f};
  constexpr int n = 4;
  std::vector<std::unique_ptr<PlayVehicle<CZL_PlayComponent>>> pairs, list;
  CZL_PlayComponent* listed[n] = {};
  for (int i = 0; i < n; ++i) {
    for (auto* field : {&pairs, &list}) {
      field->push_back(std::make_unique<PlayVehicle<CZL_PlayComponent>>(i));
      PlayVehicle<CZL_PlayComponent>& v = *field->back();
      v.MoveTo(m_spline.Sample[0].Point);
      v.play->SetupSplines(m_splines, nullptr, slots[i], m_spline.Sample[0].Point, nullptr);
      v.play->DistanceFromFinishLine = distances[i];
      for (int k = 0; k < v.play->NumOpponentSlots(); ++k) v.play->OpponentDistance[k] = 7.0f;
    }
    listed[i] = list.back()->play.get();
  }
  CZL_PlayComponent* withNull[n] = {listed[0], listed[1], nullptr, listed[3]};
  EXPECT_FALSE(CZL_PlayComponent::UpdateGapsOfList(withNull, n));
  EXPECT_EQ(std::bit_cast<uint32_t>(listed[0]->OpponentDistance[1]), std::bit_cast<uint32_t>(7.0f));
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) pairs[i]->play->UpdateGapWith(i, j, *pairs[j]->play);
  }
  ASSERT_TRUE(CZL_PlayComponent::UpdateGapsOfList(listed, n));
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < slots[i]; ++k) {
      EXPECT_EQ(std::bit_cast<uint32_t>(listed[i]->OpponentDistance[k]),
                std::bit_cast<uint32_t>(pairs[i]->play->OpponentDistance[k]))
          << i << " to " << k << ": " << listed[i]->OpponentDistance[k] << " against " << pairs[i]->play->OpponentDistance[k];
    }
  }
  EXPECT_TRUE(std::signbit(listed[3]->OpponentDistance[2]));  // vehicle 2 has no slot for 3
}

// Fields of 5, 13 and 22 on two laps of different lengths (each row folds by its own lap), with
// lists longer than the field, as long, shorter, of a single slot and none at all, distances that
// fold either way or lie on a half lap, and one that is not a number: the whole list's rows write,
// bit for bit, what every pair after pair writes, in every slot, the lanes' runs and their tails.
TEST_F(LoopTest, GapListWritesWhatThePairsWriteInLargerFields) {
  CZL_SampledSpline shorter;
  playtest::BuildSpline(shorter, playtest::LoopPoints(60, 400.0f), true, "AIGuidanceSpline");
  KIV::CGrowableArray<CZL_SampledSpline*> shorterLap;
  shorterLap.PushBack(&shorter);
  const float lengths[] = {m_spline.Length, shorter.Length};
  for (int n : {5, 13, 22}) {
    SCOPED_TRACE(n);
    std::vector<std::unique_ptr<PlayVehicle<CZL_PlayComponent>>> pairs, list;
    std::vector<CZL_PlayComponent*> listed;
    std::vector<int> slots;
    for (int i = 0; i < n; ++i) {
      const int pattern[] = {n + 3, n, 0, 3, 7, n - 1, 1, 9, 2 * n, 5, 4, 8};
      slots.push_back(pattern[i % 12]);
      const bool onShorter = i % 3 == 1;
      const float lap = lengths[onShorter ? 1 : 0];
      // Spread over more than a lap, the half laps of both lengths among them.
      float distance = lap * static_cast<float>((i * 7) % 11) / 8.0f - 0.3f * lap;
      if (i == 4) distance = 0.5f * lengths[0];
      if (i == 6) distance = 0.5f * lengths[1];
      if (i == 11) distance = std::nanf("");
      for (auto* field : {&pairs, &list}) {
        field->push_back(std::make_unique<PlayVehicle<CZL_PlayComponent>>(i));
        PlayVehicle<CZL_PlayComponent>& v = *field->back();
        const CZL_SampledSpline& spline = onShorter ? shorter : m_spline;
        v.MoveTo(spline.Sample[0].Point);
        v.play->SetupSplines(onShorter ? shorterLap : m_splines, nullptr, slots[i], spline.Sample[0].Point, nullptr);
        v.play->DistanceFromFinishLine = distance;
        for (int k = 0; k < v.play->NumOpponentSlots(); ++k) v.play->OpponentDistance[k] = 7.0f;
      }
      listed.push_back(list.back()->play.get());
    }
    for (int i = 0; i < n; ++i) {
      for (int j = i + 1; j < n; ++j) pairs[i]->play->UpdateGapWith(i, j, *pairs[j]->play);
    }
    ASSERT_TRUE(CZL_PlayComponent::UpdateGapsOfList(listed.data(), n));
    int folded = 0;
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(listed[i]->NumOpponentSlots(), slots[i]);
      for (int k = 0; k < slots[i]; ++k) {
        const float got = listed[i]->OpponentDistance[k], want = pairs[i]->play->OpponentDistance[k];
        EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want)) << i << " to " << k << ": " << got << " against " << want;
        if (k < n && k != i && std::fabs(want) < std::fabs(listed[i]->DistanceFromFinishLine - listed[k]->DistanceFromFinishLine)) ++folded;
      }
    }
    EXPECT_GT(folded, 0);  // some gaps were folded into the lap
  }
  shorterLap.Free();
}

// ---- overtakes and burn-outs

TEST_F(LoopTest, OvertakeCountersStopAt255) {
  PlayVehicle<CZL_PlayComponent> a(0);
  PlayVehicle<CZL_PlayComponent> b(1);
  Setup(a);
  Setup(b);
  CZL_BaseVehicle* vehicles[] = {a.vehicle.get(), b.vehicle.get()};
  a.results.iNOfOvertakes = 255;
  b.results.iNOfSufferedOvertakes = 254;
  a.play->m_uiPendingOvertakes = 1u << 1;
  a.play->OpponentDistance[1] = -5.0f;
  bool overtook = false;
  a.play->DetectOvertakes(0.04f, vehicles, static_cast<int>(std::size(vehicles)), overtook);
  EXPECT_TRUE(overtook);
  EXPECT_EQ(a.play->m_uiPendingOvertakes, 0u);
  EXPECT_EQ(a.results.iNOfOvertakes, 255);
  EXPECT_EQ(b.results.iNOfSufferedOvertakes, 255);
}

// The overtakes a component announces, as (overtaking, overtaken) in the order they arrive.
struct OvertakeLog {
  OvertakeLog() {
    handler.Bind(this, &OvertakeLog::On);
    handler.Subscribe("Race/Vehicle/Overtake", CAbsRace::VehiclePairEventParams::GetMetadata());
  }
  void On(CAbsRace::VehiclePairEventParams& p) { pairs.emplace_back(p.m_iVehicleIndex, p.secondVehicleIndex); }
  std::vector<std::pair<int, int>> pairs;
  RegistryMethodHandler<OvertakeLog, CAbsRace::VehiclePairEventParams> handler;
};

// Only the pending opponents now behind are booked, announced lowest index first, and cleared; one
// not yet passed stays pending, and a bit past the opponent slots is neither read nor cleared.
TEST_F(LoopTest, OvertakesAreBookedForThePendingOpponentsPassedOnly) {
  OvertakeLog announced;
  PlayVehicle<CZL_PlayComponent> a(0), b(1), c(2), d(3);
  for (auto* v : {&a, &b, &c, &d}) Setup(*v);
  CZL_BaseVehicle* vehicles[] = {a.vehicle.get(), b.vehicle.get(), c.vehicle.get(), d.vehicle.get()};
  ASSERT_EQ(a.play->NumOpponentSlots(), 4);
  a.play->m_uiPendingOvertakes = 0x1Eu;  // b, c, d and a fifth slot the component does not have
  a.play->OpponentDistance[1] = -5.0f;
  a.play->OpponentDistance[2] = 3.0f;
  a.play->OpponentDistance[3] = -2.0f;
  bool overtook = false;
  a.play->DetectOvertakes(0.04f, vehicles, static_cast<int>(std::size(vehicles)), overtook);
  EXPECT_TRUE(overtook);
  EXPECT_EQ(a.play->m_uiPendingOvertakes, 0x14u);
  EXPECT_EQ(announced.pairs, (std::vector<std::pair<int, int>>{{0, 1}, {0, 3}}));
  EXPECT_EQ(a.results.iNOfOvertakes, 2);
  EXPECT_EQ(b.results.iNOfSufferedOvertakes, 1);
  EXPECT_EQ(c.results.iNOfSufferedOvertakes, 0);
  EXPECT_EQ(d.results.iNOfSufferedOvertakes, 1);
}

// A record read for a larger field leaves overtakes pending against slots the list handed in does not
// reach: only the vehicles in the list are judged, and the other bits stay as they were.
TEST_F(LoopTest, PendingOvertakesPastTheHandedVehiclesAreLeftAlone) {
  PlayVehicle<CZL_PlayComponent> a(0), b(1);
  for (auto* v : {&a, &b}) Setup(*v);
  a.play->m_uiPendingOvertakes = 0xEu;  // b and two slots of vehicles this field does not have
  a.play->OpponentDistance[1] = -5.0f;
  a.play->OpponentDistance[2] = -4.0f;
  a.play->OpponentDistance[3] = -3.0f;
  // On the heap and exactly as long as the field, so a read past it is caught.
  const std::vector<CZL_BaseVehicle*> vehicles{a.vehicle.get(), b.vehicle.get()};
  bool overtook = false;
  a.play->DetectOvertakes(0.04f, vehicles.data(), static_cast<int>(vehicles.size()), overtook);
  EXPECT_TRUE(overtook);
  EXPECT_EQ(a.play->m_uiPendingOvertakes, 0xCu);
  EXPECT_EQ(a.results.iNOfOvertakes, 1);
  EXPECT_EQ(b.results.iNOfSufferedOvertakes, 1);
}

class BurningOut : public IPlayVehicleModelAccess {
 public:
  bool IsZeroBurnOut(const CZL_PhysicsComponent&) override { return on; }
  int GetDriveState(const CZL_PhysicsComponent&) override { return 1; }
  float GetSlideMeasure(const CZL_PhysicsComponent&) override { return slide; }
  float GetSlideThreshold(const CZL_PhysicsComponent&) override { return 0.5f; }
  bool GetSetupMark(const CZL_PhysicsComponent&) override { return false; }
  void SetWreckedMark(CZL_PhysicsComponent&) override {}
  bool on = false;
  float slide = 0.0f;
};

TEST_F(LoopTest, BurnOutTurnsCountWhole) {
  BurningOut model;
  SetPlayVehicleModelAccess(&model);
  PlayVehicle<CZL_PlayComponent> v(0, CZL_PlayComponent::kFlagHuman);
  Setup(v);
  CZL_BaseVehicle* vehicles[] = {v.vehicle.get()};
  bool overtook = false;
  model.on = true;
  v.physics->m_reference.m_angularVelocity = {0.0f, 1.9f * 6.2831855f, 0.0f};
  v.play->DetectOvertakes(1.0f, vehicles, 1, overtook);
  model.on = false;
  v.play->DetectOvertakes(1.0f, vehicles, 1, overtook);
  EXPECT_EQ(v.results.iNOfZeroBurnOuts, 1);
  SetPlayVehicleModelAccess(nullptr);
}

// ---- state stream

TEST_F(LoopTest, StateReadBackRestoresLapsCheckpointsAndFollower) {
  PlayVehicle<CZL_PlayComponent> a(0);
  PlayVehicle<CZL_PlayComponent> b(0);
  Setup(a, 40);
  Setup(b, 0);
  a.play->SetLaps(2, 3);
  a.play->NextCheckPoint = 2;
  a.play->CurrentSector = 1;
  a.play->ChallengeTime = 1.5f;
  a.play->FallTime = 7.0f;
  a.play->m_uiPendingOvertakes = 0x5;
  a.play->m_fWheelieTime = 0.7f;
  NET::BitStream stream;
  a.play->WriteState(stream);
  stream.SetPosition(0);
  b.play->ReadState(stream);
  EXPECT_FALSE(stream.HasFailed());
  EXPECT_EQ(b.play->GetLap(), 2);
  EXPECT_EQ(b.play->GetHighestLap(), 3);
  EXPECT_EQ(b.play->NextCheckPoint, 2);
  EXPECT_EQ(b.play->CurrentSector, 1);
  EXPECT_FLOAT_EQ(b.play->ChallengeTime, 1.5f);
  EXPECT_FLOAT_EQ(b.play->FallTime, 7.0f);
  EXPECT_EQ(b.play->m_uiPendingOvertakes, 0x5u);
  EXPECT_FLOAT_EQ(b.play->m_fWheelieTime, 0.7f);
  EXPECT_EQ(b.play->GetFollower().GetCurrentSample(), a.play->GetFollower().GetCurrentSample());
  // The lap grew from -1 to 3 and the sector changed: 101 and 105.
  ASSERT_EQ(b.codes.Count(101), 1);
  ASSERT_EQ(b.codes.Count(105), 1);
  EXPECT_EQ(b.codes.codes[0].value, 2);  // the lap grew: the completed lap
  EXPECT_EQ(b.codes.codes[0].decreased, 0);
}

TEST_F(LoopTest, StateWithASplineOutsideThePackageRestoresNoFollower) {
  PlayVehicle<CZL_PlayComponent> a(0);
  PlayVehicle<CZL_PlayComponent> b(0);
  Setup(a, 40);
  Setup(b, 10);
  NET::BitStream stream;
  a.play->WriteState(stream);
  // The spline index lies after the fixed header: find it by writing a state with no spline.
  KIV::GVector3 unused;
  const CZL_SplineInfo* before = b.play->GetFollower().GetCurrentSample();
  KIV::CGrowableArray<CZL_SampledSpline*> none;
  PlayVehicle<CZL_PlayComponent> c(0);
  c.play->SetupSplines(none, nullptr, 1, unused, nullptr);
  NET::BitStream noSpline;
  c.play->WriteState(noSpline);
  noSpline.SetPosition(0);
  b.play->ReadState(noSpline);
  EXPECT_FALSE(noSpline.HasFailed());
  EXPECT_EQ(b.play->GetFollower().GetCurrentSample(), before);
  none.Free();
}

TEST_F(LoopTest, TruncatedStatesChangeNothing) {
  PlayVehicle<CZL_PlayComponent> a(0);
  Setup(a, 40);
  a.play->SetLaps(2, 3);
  NET::BitStream full;
  a.play->WriteState(full);
  for (KIV::uint32 bytes = 0; bytes + 1 < full.GetByteLength(); bytes += 3) {
    PlayVehicle<CZL_PlayComponent> b(0);
    Setup(b, 0);
    NET::BitStream cut = NET::BitStream::BitStreamOnBuffer(full.GetData(), bytes);
    b.play->ReadState(cut);
    EXPECT_EQ(b.play->GetHighestLap(), -1) << bytes;
  }
}

// ---- play elements

class CountingElement : public PlayElement {
 public:
  class Params : public PlayElement::Params {
   public:
    PlayElement* CreateElement() const override { return MemNew<CountingElement>(); }
  };
  void Reset() override { ++resets; }
  void Update(float, CZL_BaseVehicle* const*, int) override { ++updates; }
  void WriteFields(NET::BitRun& run) const override { run.UInt8(static_cast<KIV::uint8>(updates)); }
  void ReadState(NET::BitStream& stream) override { updates = stream.ReadUInt8(); }
  void OnPlayElementsCreated() override { ++created; }
  int resets = 0;
  int updates = 0;
  int created = 0;
};

TEST_F(LoopTest, DisabledElementsAreResetAndSerialisedButNotUpdated) {
  PlayVehicle<CZL_PlayComponent> v(0);
  Setup(v);
  CountingElement::Params params;
  params.Id = CObjectId("Counter");
  PlayElement::Settings off;
  off.Id = params.Id;
  off.Enabled = false;
  v.play->AddPlayElement(params.CreateElement(), &off, &params);
  v.play->AddPlayElement(params.CreateElement(), nullptr, &params);
  v.play->OnPlayElementsCreated();
  auto* first = static_cast<CountingElement*>(v.play->GetPlayElements()[0]);
  auto* second = static_cast<CountingElement*>(v.play->GetPlayElements()[1]);
  EXPECT_EQ(v.play->FindPlayElement(params.Id), first);
  EXPECT_FALSE(first->Enabled);
  EXPECT_TRUE(second->Enabled);
  EXPECT_EQ(first->GetPlayComponent(), v.play.get());
  EXPECT_EQ(first->GetVehicle(), v.physics);
  v.play->Reset();
  v.play->UpdatePlayElements(0.04f, nullptr, 0);
  EXPECT_EQ(first->resets, 1);
  EXPECT_EQ(first->updates, 0);
  EXPECT_EQ(second->updates, 1);
  first->updates = 9;
  NET::BitStream stream;
  v.play->WriteState(stream);
  first->updates = 0;
  second->updates = 0;
  stream.SetPosition(0);
  v.play->ReadState(stream);
  EXPECT_EQ(first->updates, 9);
  EXPECT_EQ(second->updates, 1);
  v.play->DeletePlayElements();
  EXPECT_EQ(v.play->GetPlayElements().Count(), 0);
}

TEST_F(LoopTest, RandomSamplePlacementNeedsSamples) {
  PlayVehicle<CZL_PlayComponent> v(0);
  CZL_SampledSpline empty;
  empty.Setup("AIGuidanceSpline", 0.0f, true);
  KIV::CGrowableArray<CZL_SampledSpline*> list;
  list.PushBack(&empty);
  KIV::GVector3 origin;
  v.play->SetupSplines(list, nullptr, 1, origin, nullptr);
  KIV::int32 seed = 7;
  EXPECT_FALSE(v.play->PlaceAtRandomSample(seed));
  const CZL_SplineInfo* sample = nullptr;
  KIV::GVector3 direction;
  EXPECT_FALSE(v.play->FindSampleAhead(10.0f, sample, direction));
  EXPECT_EQ(sample, nullptr);
  PlayVehicle<CZL_PlayComponent> w(1);
  Setup(w);
  EXPECT_TRUE(w.play->PlaceAtRandomSample(seed));
  EXPECT_NE(w.play->GetFollower().GetCurrentSample(), nullptr);
  list.Free();
}

// ---- the vehicle's play component

// A play class under an identifier no class description has: not of the play kind.
class UndescribedPlay : public CZL_PlayComponent {
 public:
  const KIV::uint64& GetClassID() const override {
    static const KIV::uint64 s_id = CObjectId::ValueOfName("UndescribedPlayTestComponent");
    return s_id;
  }
};
// A play class keeping the play identifier: of the play kind, as its own type.
class SameIdPlay : public CZL_PlayComponent {};

// Of answers for the component the vehicle holds now, whatever it answered before: a type found to
// be a play component lets through neither another object nor a refused class of the same family.
TEST(PlayComponentOfTest, AnswersForTheHeldComponentWhateverWasAskedBefore) {
  CZL_MotoXPlayComponent moto, otherMoto;
  CZL_PlayComponent play;
  UndescribedPlay undescribed;
  SameIdPlay sameId;
  GameObjectComponent plain;
  struct Case {
    GameObjectComponent* component;
    bool isPlay;
  };
  // A class refused twice in a row is refused again: a refusal is never kept as an answer.
  const Case cases[] = {{&moto, true},         {&otherMoto, true},    {&undescribed, false},
                        {&undescribed, false}, {&moto, true},         {&sameId, true},
                        {&plain, false},       {&plain, false},       {nullptr, false},
                        {&play, true},         {&undescribed, false}, {&otherMoto, true}};
  CZL_BaseVehicle vehicle;
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", case " << (&c - cases));
      vehicle.m_poPlayComponent = c.component;
      EXPECT_EQ(CZL_PlayComponent::Of(vehicle), c.isPlay ? static_cast<CZL_PlayComponent*>(c.component) : nullptr);
    }
  }
  vehicle.m_poPlayComponent = nullptr;
  EXPECT_EQ(CZL_PlayComponent::Of(vehicle), nullptr);
}

}  // namespace playcomponent_tests
