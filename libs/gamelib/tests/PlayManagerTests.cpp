// The play manager: standings and their scores, checkpoint sectors, the racing-line optimisation,
// jump lists, play-element creation and its state stream.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "PlayFieldSupport.h"
#include "SplineWriter.h"
#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/track/Checkpoints.h"
#include "gamelib/track/Markers.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/meta/MetadataRegistry.h"
#include "net/BitStream.h"
#include "vehicle/VehicleCfg.h"

namespace playmanager_tests {

using playtest::Field;
using playtest::Package;
using playtest::PlayVehicle;
using playtest::Square;
using playtest::V3;


// ---- standings

TEST(PlayManagerStandings, OneVehicleIsNotSorted) {
  Field<> field(1, Package("AIGuidanceSpline", Square(), true));
  field.manager.SetupSplines(nullptr);
  field.manager.InitStandings();
  field.Play(0).m_iVehicleAhead = 5;
  field.manager.UpdateStandings(0.04f);
  EXPECT_EQ(field.Play(0).m_iVehicleAhead, 5);
  EXPECT_EQ(field.manager.GetStanding(0).VehicleIndex, 0);
}

TEST(PlayManagerStandings, SortedByRemainingDistanceKeepingTheOrderOfEqualOnes) {
  Field<> field(3, Package("AIGuidanceSpline", Square(), true));
  field.manager.SetupSplines(nullptr);
  field.manager.InitStandings();
  const float remaining[][3] = {{50, 40, 10}, {50, 50, 10}};
  field.Play(0).RealDistanceFromFinishLine = remaining[0][0];
  field.Play(1).RealDistanceFromFinishLine = remaining[0][1];
  field.Play(2).RealDistanceFromFinishLine = remaining[0][2];
  field.manager.UpdateStandings(0.04f);
  int positions[3];
  field.manager.GetPositions(positions);
  EXPECT_EQ(positions[2], 0);
  EXPECT_EQ(positions[1], 1);
  EXPECT_EQ(positions[0], 2);
  EXPECT_EQ(field.vehicles[0]->codes.Count(103), 1);  // vehicle 0 hears of the change
  // Vehicle 1 moved ahead of 0: it must still pass it on the track.
  EXPECT_NE(field.Play(1).m_uiPendingOvertakes & 1u, 0u);
  field.Play(1).RealDistanceFromFinishLine = remaining[1][1];
  field.manager.UpdateStandings(0.04f);
  field.manager.GetPositions(positions);
  EXPECT_EQ(positions[1], 1);  // level with 0: stays ahead of it
  EXPECT_EQ(positions[0], 2);
  EXPECT_EQ(field.Play(1).GetPosition(), 1);
}

// One step of a field: the distances to the finish (the standings) and the lap distances (the
// neighbours) in vehicle order, then the standings and the vehicles by lap distance, the first behind
// the last, that the step must give.
struct StandingsStep {
  std::vector<float> remaining;
  std::vector<float> lap;
  std::vector<int> standings;
  std::vector<int> neighbours;
};

// Plays the steps one after the other on a field as large as their lists.
void ExpectStandingsSteps(const std::vector<StandingsStep>& steps) {
  const int count = static_cast<int>(steps.front().remaining.size());
  Field<> field(count, Package("AIGuidanceSpline", Square(), true));
  field.manager.SetupSplines(nullptr);
  field.manager.InitStandings();
  for (size_t step = 0; step < steps.size(); ++step) {
    const StandingsStep& c = steps[step];
    SCOPED_TRACE(testing::Message() << "step " << step);
    for (int i = 0; i < count; ++i) {
      field.Play(i).RealDistanceFromFinishLine = c.remaining[i];
      field.Play(i).DistanceFromFinishLine = c.lap[i];
    }
    field.manager.UpdateStandings(0.04f);
    for (int place = 0; place < count; ++place) {
      EXPECT_EQ(field.manager.GetStanding(place).VehicleIndex, c.standings[place]) << "place " << place;
      EXPECT_EQ(field.Play(c.standings[place]).GetPosition(), place);
      const int vehicle = c.neighbours[place];
      EXPECT_EQ(field.Play(vehicle).m_iVehicleAhead, c.neighbours[(place + count - 1) % count]) << vehicle;
      EXPECT_EQ(field.Play(vehicle).m_iVehicleBehind, c.neighbours[(place + 1) % count]) << vehicle;
    }
  }
}

// Each step sorts the standings from the last step's order by the distance to the finish and the
// neighbours from the vehicle order by the lap distance, equal ones keeping their order: a field level
// throughout keeps last step's standings, and the reversed field turns both round.
TEST(PlayManagerStandings, EachStepSortsFromTheLastOrderAndTheNeighboursFromTheVehicleOrder) {
  ExpectStandingsSteps({
      {{30, 10, 20, 10, 40}, {30, 10, 20, 10, 40}, {1, 3, 2, 0, 4}, {1, 3, 2, 0, 4}},
      {{10, 10, 10, 10, 10}, {7, 7, 7, 7, 7}, {1, 3, 2, 0, 4}, {0, 1, 2, 3, 4}},
      {{50, 40, 30, 20, 10}, {1, 1, 0, 0, 2}, {4, 3, 2, 1, 0}, {2, 3, 0, 1, 4}},
      {{50, 40, 30, 25, 10}, {4, 3, 2, 1, 0}, {4, 3, 2, 1, 0}, {4, 3, 2, 1, 0}},
  });
}

// A distance that is not a number (a follower's state comes bit for bit from the stream) orders
// against no other: both lists then come out as a stable merge sort leaves them, which a sort by
// insertion does not match here.
TEST(PlayManagerStandings, ADistanceThatIsNotANumberLeavesTheStableSortsOrder) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ExpectStandingsSteps({{{1, nan, 0, -1}, {1, nan, 0, -1}, {3, 2, 0, 1}, {3, 2, 0, 1}}});
}

// A field larger than the library's insertion threshold, with ties in both lists: equal ones keep
// their order, which an unstable sort of this size does not.
TEST(PlayManagerStandings, ALargeFieldKeepsTheOrderOfEqualOnes) {
  StandingsStep step;
  for (int i = 0; i < 20; ++i) {
    step.remaining.push_back(static_cast<float>((i * 7) % 4));
    step.lap.push_back(static_cast<float>(i % 3));
  }
  step.standings = {0, 4, 8, 12, 16, 3, 7, 11, 15, 19, 2, 6, 10, 14, 18, 1, 5, 9, 13, 17};
  step.neighbours = {0, 3, 6, 9, 12, 15, 18, 1, 4, 7, 10, 13, 16, 19, 2, 5, 8, 11, 14, 17};
  ExpectStandingsSteps({step});
}

TEST(PlayManagerStandings, FinishScoresAndDisconnection) {
  Field<> field(4, Package("AIGuidanceSpline", Square(), true));
  field.manager.SetupSplines(nullptr);
  field.manager.InitStandings();
  field.manager.FreezeStandingScore(0, field.vehicles[2]->vehicle.get());
  EXPECT_FLOAT_EQ(field.manager.GetStanding(0).Score, 40000.0f);
  EXPECT_NE(field.vehicles[2]->physics->m_uiFlags & CZL_PlayComponent::kFlagFinished, 0);
  field.manager.FreezeStandingScore(0, field.vehicles[2]->vehicle.get());  // once only
  EXPECT_FLOAT_EQ(field.manager.GetStanding(0).Score, 40000.0f);
  const float before = field.manager.GetStanding(3).Score;
  field.vehicles[1]->results.bDisconnected = true;
  field.manager.FreezeStandingScore(3, field.vehicles[1]->vehicle.get());
  EXPECT_FLOAT_EQ(field.manager.GetStanding(3).Score, before - 100000.0f);
}

TEST(PlayManagerStandings, TheOnlyHumanAgainstOthers) {
  struct Case {
    std::vector<KIV::uint16> flags;
    int human;
  };
  const Case cases[] = {{{1, 0, 0}, 0}, {{0, 1}, 1}, {{1, 1}, -1}, {{1}, -1}, {{0, 0}, -1}};
  for (const Case& c : cases) {
    Field<> field(int(c.flags.size()), Package("AIGuidanceSpline", Square(), true));
    for (size_t i = 0; i < c.flags.size(); ++i) field.vehicles[i]->physics->m_uiFlags = c.flags[i];
    field.manager.SetupSplines(nullptr);
    field.manager.InitStandings();
    EXPECT_EQ(field.manager.GetHumanIndex(), c.human) << c.flags.size();
  }
}

TEST(PlayManagerStandings, StateReadBackAndRefusedStates) {
  Field<> field(3, Package("AIGuidanceSpline", Square(), true));
  field.manager.SetupSplines(nullptr);
  field.manager.InitStandings();
  NET::BitStream good;
  for (int v : {2, 0, 1}) good.WriteInt32Bits(v, 6);
  good.SetPosition(0);
  EXPECT_TRUE(field.manager.ReadStandings(good));
  int positions[3];
  field.manager.GetPositions(positions);
  EXPECT_EQ(positions[2], 0);
  EXPECT_EQ(positions[0], 1);
  NET::BitStream written;
  field.manager.WriteState(written);
  for (const std::vector<int>& bad : {std::vector<int>{2, 2, 1}, std::vector<int>{0, 3, 1}, std::vector<int>{-1, 0, 1}}) {
    NET::BitStream stream;
    for (int v : bad) stream.WriteInt32Bits(v, 6);
    stream.SetPosition(0);
    EXPECT_FALSE(field.manager.ReadStandings(stream));
    field.manager.GetPositions(positions);
    EXPECT_EQ(positions[2], 0);  // the standings stay
  }
  written.SetPosition(0);
  EXPECT_EQ(written.ReadInt32Bits(6), 2);
}

// The standings' record, written after leads of every bit offset into buffers of every size up to
// the whole record, is what the indices' single writes give: the same bytes, position and failure.
TEST(PlayManagerStandings, TheRecordIsTheIndicesSingleWritesAtAnyOffsetAndRoom) {
  for (int count : {1, 3, 12}) {
    Field<> field(count, Package("AIGuidanceSpline", Square(), true));
    field.manager.SetupSplines(nullptr);
    field.manager.InitStandings();
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = (i * 5 + 2) % count;  // a new order
    if (count == 12) {
      NET::BitStream standings;
      for (int v : order) standings.WriteInt32Bits(v, 6);
      standings.SetPosition(0);
      ASSERT_TRUE(field.manager.ReadStandings(standings));
    }
    // The vehicle at each place, from the places of the vehicles.
    int positions[32] = {};
    field.manager.GetPositions(positions);
    std::vector<int> byPlace(static_cast<size_t>(count), -1);
    for (int v = 0; v < count; ++v) {
      ASSERT_TRUE(positions[v] >= 0 && positions[v] < count);
      byPlace[static_cast<size_t>(positions[v])] = v;
    }
    if (count == 12) {
      EXPECT_EQ(byPlace, order);
    }
    const KIV::uint32 recordBytes = (7 + 6 * static_cast<KIV::uint32>(count) + 7) / 8;
    for (KIV::uint32 lead = 0; lead < 8; ++lead) {
      for (KIV::uint32 capacity = 0; capacity <= recordBytes; ++capacity) {
        const auto write = [&](bool single) {
          std::vector<KIV::uint8> bytes(capacity + 1, 0xA5);
          NET::BitStream stream = NET::BitStream::BitStreamOnWritableBuffer(bytes.data(), capacity);
          if (lead > 0) stream.WriteUIntBits(0x55, lead);
          if (single) {
            for (int v : byPlace) stream.WriteInt32Bits(v, 6);
          } else {
            field.manager.WriteState(stream);
          }
          bytes.push_back(static_cast<KIV::uint8>(stream.GetPosition()));
          bytes.push_back(stream.HasFailed() ? 1 : 0);
          return bytes;
        };
        EXPECT_EQ(write(false), write(true)) << count << " riders after " << lead << " bits in " << capacity << " bytes";
      }
    }
  }
}

TEST(PlayManagerStandings, SignedSixBitField) {
  NET::BitStream stream;
  stream.WriteInt32Bits(-3, 6);
  EXPECT_EQ(stream.GetLength(), 6u);
  EXPECT_EQ(stream.GetData()[0], 0xF4);  // 111101, then zeros
  stream.SetPosition(0);
  EXPECT_EQ(stream.ReadInt32Bits(6), -3);
  for (KIV::uint32 n : {0u, 32u}) {
    NET::BitStream whole;
    whole.WriteInt32Bits(-3, n);
    EXPECT_EQ(whole.GetLength(), 32u);
  }
}

// ---- checkpoints

// ---- gaps

// Every pair's gap along the lap, folded into half a lap either way, and each rider's gap to the
// other the exact opposite of the other's to him.
TEST(PlayManagerGaps, EveryPairFoldedIntoHalfALapAndOppositeBothWays) {
  Field<> field(3, Package("AIGuidanceSpline", Square(), true));
  field.manager.SetupSplines(nullptr);
  const float L = field.manager.GetMainSplineLength();
  ASSERT_GT(L, 100.0f);
  const float distances[] = {10.0f, 30.0f, L - 5.0f};
  for (int i = 0; i < 3; ++i) {
    ASSERT_GE(field.Play(i).NumOpponentSlots(), 3);
    field.Play(i).DistanceFromFinishLine = distances[i];
  }
  field.manager.UpdateGapMatrix(0.04f);
  struct Case {
    int from, to;
    float gap;
  };
  for (const Case& c : {Case{0, 1, -20.0f}, Case{0, 2, 15.0f}, Case{1, 2, 35.0f}}) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    const float gap = field.Play(c.from).GetOpponentDistance(c.to);
    EXPECT_NEAR(gap, c.gap, 1e-3f);
    EXPECT_EQ(std::bit_cast<uint32_t>(field.Play(c.to).GetOpponentDistance(c.from)), std::bit_cast<uint32_t>(-gap));
  }
}

// The checkpoint record of "Track": one segment "S1" of checkpoints at 300, 455 and 700.
void FillCheckpoints(Checkpoints& record, Checkpoints::TrackEntry& entry) {
  entry.Segment1 = CObjectId("S1");
  record.TrackEntries.Insert(CObjectId("Track"), entry);
  Checkpoints::Segment segment;
  for (float d : {300.0f, 455.0f, 700.0f}) {
    Checkpoints::Checkpoint c;
    c.Distance = d;
    segment.Checkpoints.PushBack(c);
  }
  record.Segments.Insert(CObjectId("S1"), segment);
}

TEST(PlayManagerCheckpoints, SectorsFromTheTrackDistancesSkippingUnmatchedOnes) {
  Checkpoints record;
  Checkpoints::TrackEntry entry;
  FillCheckpoints(record, entry);
  CAbsRaceSettings settings;
  settings.Track = CObjectId("Track");
  Field<> field(1, Package("AIGuidanceSpline", Square(), true));
  field.manager.SetFinishLine(field.manager.GetSpline(0)->Sample[0].Point, 0);
  field.manager.SetupSplines(&settings);
  ASSERT_EQ(field.manager.GetCheckpointCount(), 2);
  const CZL_SampledSpline& main = *field.manager.GetSpline(0);
  EXPECT_EQ(field.manager.GetCheckpointSample(0), &main.Sample[30]);
  EXPECT_EQ(field.manager.GetCheckpointSample(1), &main.Sample[70]);
  EXPECT_EQ(main.Sample[29].CheckpointSector, 0);
  EXPECT_EQ(main.Sample[30].CheckpointSector, 1);
  EXPECT_EQ(main.Sample[69].CheckpointSector, 1);
  EXPECT_EQ(main.Sample[70].CheckpointSector, 2);
  EXPECT_EQ(main.Sample[99].CheckpointSector, 2);
  EXPECT_EQ(main.Sample[5].CheckpointSector, 0);
  field.manager.InitStartDistances();
  EXPECT_EQ(field.Play(0).FirstCheckPoint, 0);
  EXPECT_EQ(field.Play(0).NumOfCheckPoint, 2);
  // "Segment2" is ridden backwards: L minus its distances, last first.
  KIV::CGrowableArray<float> distances;
  entry.Segment2 = CObjectId("S1");
  record.TrackEntries.Insert(CObjectId("Track2"), entry);
  ASSERT_TRUE(record.GetDistances(CObjectId("Track2"), 1000.0f, distances));
  ASSERT_EQ(distances.Count(), 6);
  EXPECT_FLOAT_EQ(distances[3], 300.0f);
  EXPECT_FLOAT_EQ(distances[5], 700.0f);
  distances.Free();
}

// A checkpoint distance of the file that is not finite lies on no sample: it is left out like an
// unmatched one, and the sectors are those of the sound distances.
TEST(PlayManagerCheckpoints, ADistanceThatIsNotFiniteIsLeftOut) {
  Checkpoints record;
  Checkpoints::TrackEntry entry;
  FillCheckpoints(record, entry);
  Checkpoints::Segment& segment = *record.Segments.Find(CObjectId("S1"));
  for (float d : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity()}) {
    Checkpoints::Checkpoint c;
    c.Distance = d;
    segment.Checkpoints.PushBack(c);
  }
  CAbsRaceSettings settings;
  settings.Track = CObjectId("Track");
  Field<> field(1, Package("AIGuidanceSpline", Square(), true));
  field.manager.SetFinishLine(field.manager.GetSpline(0)->Sample[0].Point, 0);
  field.manager.SetupSplines(&settings);
  ASSERT_EQ(field.manager.GetCheckpointCount(), 2);
  const CZL_SampledSpline& main = *field.manager.GetSpline(0);
  EXPECT_EQ(field.manager.GetCheckpointSample(0), &main.Sample[30]);
  EXPECT_EQ(field.manager.GetCheckpointSample(1), &main.Sample[70]);
  EXPECT_EQ(main.Sample[99].CheckpointSector, 2);
  KIV::CGrowableArray<float> distances;
  entry.Segment2 = CObjectId("S1");
  record.TrackEntries.Insert(CObjectId("Track2"), entry);
  ASSERT_TRUE(record.GetDistances(CObjectId("Track2"), 1000.0f, distances));
  ASSERT_EQ(distances.Count(), 6) << "three sound distances of each segment";
  for (int i = 0; i < distances.Count(); ++i) EXPECT_TRUE(std::isfinite(distances[i])) << i;
  distances.Free();
}

// A track's finish-line section sets the count, then each line: a second, smaller section leaves
// none of the first one's further lines readable.
TEST(PlayManagerCheckpoints, ASmallerFinishLineSectionLeavesNoOldLine) {
  Field<> field(1, Package("AIGuidanceSpline", Square(), true));
  const CZL_SampledSpline* spline = field.manager.GetSpline(0);
  const auto section = [&field, spline](std::initializer_list<int> samples) {
    field.manager.SetFinishLineCount(static_cast<int>(samples.size()));
    int index = 0;
    for (int sample : samples) field.manager.SetFinishLine(spline->Sample[sample].Point, index++);
  };
  section({4, 10, 16});
  ASSERT_EQ(field.manager.GetFinishLine(2), &spline->Sample[16]);
  section({10});
  EXPECT_EQ(field.manager.GetFinishLineCount(), 1);
  EXPECT_EQ(field.manager.GetFinishLine(0), &spline->Sample[10]);
  EXPECT_EQ(field.manager.GetFinishLine(1), nullptr);
  EXPECT_EQ(field.manager.GetFinishLine(2), nullptr);
}

TEST(PlayManagerCheckpoints, WithoutCheckpointDataEverySampleIsSectorZero) {
  Field<> field(1, Package("AIGuidanceSpline", Square(), true));
  field.manager.SetupSplines(nullptr);
  EXPECT_EQ(field.manager.GetCheckpointCount(), 0);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(field.manager.GetSpline(0)->Sample[i].CheckpointSector, 0);
  field.manager.InitStartDistances();
  EXPECT_EQ(field.Play(0).FirstCheckPoint, 255);
}

// ---- racing line

// A manager made again, at the same address or not, never hands out a stamp an earlier one gave.
TEST(PlayManagerSplines, EveryLoadInTheProcessHasItsOwnStamp) {
  const std::string bytes = Package("AIGuidanceSpline", playtest::LinePoints(4, 10.0f), false);
  std::vector<KIV::uint32> stamps;
  for (int made = 0; made < 2; ++made) {
    auto manager = std::make_unique<CZL_PlayManager>();
    for (int load = 0; load < 2; ++load) {
      ASSERT_TRUE(manager->LoadSplinesFromBuffer(bytes.data(), bytes.size()));
      for (KIV::uint32 given : stamps) EXPECT_NE(manager->GetSplineStamp(), given);
      stamps.push_back(manager->GetSplineStamp());
    }
  }
}

TEST(PlayManagerRacingLine, AStraightSplineMovesToOneSideThenSmooths) {
  std::vector<V3> points = playtest::LinePoints(20, 10.0f);
  Field<> field(1, Package("AIGuidanceSpline", points, false));
  CZL_SampledSpline& spline = *field.manager.GetSpline(0);
  spline.Sample[0].LeftDistance = 2.8f;  // moving it would leave 2.2: it stays
  field.manager.OptimizeMainSpline(spline);
  // The side points towards the left border; +0.6 moves every other sample to the right.
  EXPECT_FLOAT_EQ(spline.Sample[0].Point.x, 0.0f);
  // Pass 1 only (its side follows the moved sample before it, so the move is nearly along x).
  EXPECT_NEAR(spline.Sample[19].Point.x, 0.6f, 0.01f);
  EXPECT_FLOAT_EQ(spline.Sample[19].RightDistance, 5.6f);
  EXPECT_FLOAT_EQ(spline.Sample[19].LeftDistance, 4.4f);
  EXPECT_GT(spline.Sample[1].Point.x, 0.0f);
  EXPECT_LT(spline.Sample[1].Point.x, 0.6f);  // drawn towards the first sample by the smoothing
  EXPECT_NEAR(spline.Sample[10].Point.x, 0.6f, 0.05f);
  for (int i = 0; i < 19; ++i) {  // the moves run across the line: the borders follow them
    EXPECT_NEAR(spline.Sample[i].RightDistance - 5.0f, spline.Sample[i].Point.x, 1e-4f) << i;
  }
}

// The racing line is made once for a set of splines: set-up again keeps it, and a reloaded set,
// back to the points of its file, gets its own.
TEST(PlayManagerRacingLine, MadeOnceForEachLoadedSetOfSplines) {
  const std::string package = Package("AIGuidanceSpline", playtest::LinePoints(20, 10.0f), false);
  Field<> field(1, package);
  CAbsRaceSettings settings;
  settings.AutoOptimizeMainSpline = true;
  const auto lastX = [&field] { return field.manager.GetSpline(0)->Sample[19].Point.x; };
  field.manager.SetupSplines(&settings);
  ASSERT_NEAR(lastX(), 0.6f, 0.01f);
  const float optimized = lastX();
  field.manager.SetupSplines(&settings);
  EXPECT_EQ(lastX(), optimized);
  ASSERT_TRUE(field.manager.LoadSplinesFromBuffer(package.data(), package.size()));
  ASSERT_EQ(lastX(), 0.0f);
  field.manager.SetupSplines(&settings);
  EXPECT_EQ(lastX(), optimized);
}

// ---- jump lists

MarkerSection JumpPoints(const std::vector<std::pair<V3, V3>>& pairs, bool oddExtra = false) {
  MarkerSection section;
  for (const auto& [a, b] : pairs) {
    Marker ma;
    ma.Position = a;
    Marker mb;
    mb.Position = b;
    mb.CustomParam = "JumpScrub";
    section.Point.PushBack(ma);
    section.Point.PushBack(mb);
  }
  if (oddExtra) {
    Marker m;
    m.Position = {0, 0, 300};
    section.Point.PushBack(m);
  }
  return section;
}

TEST(PlayManagerJumps, SortedInDrivingOrderWithDistancesAndDirections) {
  Field<> field(1, Package("AIGuidanceSpline", playtest::LinePoints(101, 10.0f), false));
  // Centres at 500, 100 and 900 along the line: "EndDistance" 500, 900 and 100.
  MarkerSection points = JumpPoints({{{-2, 0, 500}, {2, 0, 501}}, {{-2, 0, 100}, {2, 0, 100}}, {{-2, 0, 900}, {2, 0, 900}},
                                     {{2, 0, 600}, {-2, 0, 600}}},  // the wrong way across: left out
                                    true);
  field.manager.BuildJumpLists(points);
  const MarkerList* list = field.manager.FindMarkerList(CObjectId("AIGuidanceSpline"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetEntries().Count(), 3);
  EXPECT_FLOAT_EQ(list->GetEntries()[0].Marker, 900.0f);
  EXPECT_FLOAT_EQ(list->GetEntries()[1].Marker, 500.0f);
  EXPECT_FLOAT_EQ(list->GetEntries()[2].Marker, 100.0f);
  EXPECT_TRUE(list->GetEntries()[0].ScrubJump);
  EXPECT_FLOAT_EQ(list->GetEntries()[0].RightExtent, 2.0f);
  EXPECT_FLOAT_EQ(list->DistanceToNext(600.0f), 100.0f);
  const V3 direction = list->GetNextDirection(600.0f);
  EXPECT_FLOAT_EQ(direction.x, list->GetEntries()[1].Direction.x);
  EXPECT_LT(direction.x, 0.0f);  // the tilted jump at 500
  EXPECT_EQ(list->FindNext(600.0f), &list->GetEntries()[1]);
  // The one walk answers both questions, past the last marker too.
  for (float x : {600.0f, 950.0f, 100.0f, 50.0f}) {
    float distance = -7.0f;
    EXPECT_EQ(list->FindNext(x, distance), list->FindNext(x)) << x;
    EXPECT_EQ(distance, list->DistanceToNext(x)) << x;
  }
  const V3 none = list->GetNextDirection(50.0f);  // nothing below 50 on an open line
  EXPECT_FLOAT_EQ(none.z, 1.0f);
}

// On a closed line the next marker past the last one of a lap is the first of the next; on an
// open line there is none and the direction is unit Z.
TEST(PlayManagerJumps, TheNextDirectionWrapsRoundAClosedLineOnly) {
  for (bool closed : {true, false}) {
    SCOPED_TRACE(closed);
    Field<> field(1, Package("AIGuidanceSpline", playtest::LinePoints(101, 10.0f), closed));
    // Jumps at 800 (tilted) and 990 (straight across) along the line.
    field.manager.BuildJumpLists(JumpPoints({{{-2, 0, 800}, {2, 0, 801}}, {{-2, 0, 990}, {2, 0, 990}}}));
    const MarkerList* list = field.manager.FindMarkerList(CObjectId("AIGuidanceSpline"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetEntries().Count(), 2);
    // The tilted jump lies first along the line (the larger distance), the straight one after it.
    const float first = list->GetEntries()[0].Marker, second = list->GetEntries()[1].Marker;
    ASSERT_NEAR(first - second, 190.0f, 10.0f);
    EXPECT_EQ(list->GetNextDirection(0.5f * (first + second)).x, list->GetEntries()[1].Direction.x)
        << "between the two, the second lies ahead";
    const V3 past = list->GetNextDirection(second - 5.0f);
    if (closed) {
      EXPECT_EQ(past.x, list->GetEntries()[0].Direction.x) << "the first marker of the next lap";
      EXPECT_LT(past.x, 0.0f);
    } else {
      EXPECT_EQ(past.z, 1.0f);
      EXPECT_EQ(past.x, 0.0f);
    }
  }
  Field<> none(1, Package("AIGuidanceSpline", playtest::LinePoints(101, 10.0f), true));
  EXPECT_EQ(none.manager.FindMarkerList(CObjectId("NoSuchSpline")), nullptr);
}

TEST(PlayManagerJumps, OnePointGivesNoJumpAndNoZone) {
  Field<> field(1, Package("AIPaddockSpline", playtest::LinePoints(101, 10.0f), false));
  MarkerSection one = JumpPoints({}, true);
  field.manager.BuildJumpLists(one);
  field.manager.BuildAutodriveZones(one);
  EXPECT_EQ(field.manager.FindMarkerList(CObjectId("AIPaddockSpline"))->GetEntries().Count(), 0);
  EXPECT_EQ(field.manager.GetAutodriveZones().GetZones().Count(), 0);
  EXPECT_FLOAT_EQ(field.manager.FindMarkerList(CObjectId("AIPaddockSpline"))->DistanceToNext(10.0f), -1.0f);
  float distance = 0.0f;
  EXPECT_EQ(field.manager.FindMarkerList(CObjectId("AIPaddockSpline"))->FindNext(10.0f, distance), nullptr);
  EXPECT_FLOAT_EQ(distance, -1.0f);
  MarkerSection pair = JumpPoints({{{0, 0, 100}, {0, 0, 300}}});
  field.manager.BuildAutodriveZones(pair);
  ASSERT_EQ(field.manager.GetAutodriveZones().GetZones().Count(), 1);
  EXPECT_FLOAT_EQ(field.manager.GetAutodriveZones().GetZones()[0].StartDistance, 900.0f);
  EXPECT_EQ(field.manager.GetAutodriveZones().GetZones()[0].EndSample, 30);
}

// The "IgnorePaceNotes" points in pairs on the main spline: each pair the distances to the end at its
// points, with the spline's closed flag; a pair running over a closed lap's end holds both ends.
TEST(PlayManagerZones, PaceNotesZonesArePairsOfDistancesToTheEndOnTheMainSpline) {
  Field<> line(1, Package("AIGuidanceSpline", playtest::LinePoints(101, 10.0f), false));
  const MarkerSection none;
  line.manager.SetIgnorePaceNotesZones(JumpPoints({{{0, 0, 100}, {0, 0, 300}}}, true));  // the odd point: no pair
  ASSERT_EQ(line.manager.GetIgnorePaceNotesZones().Count(), 1);
  EXPECT_FLOAT_EQ(line.manager.GetIgnorePaceNotesZones()[0].Upper, 900.0f);
  EXPECT_FLOAT_EQ(line.manager.GetIgnorePaceNotesZones()[0].Lower, 700.0f);
  EXPECT_FALSE(line.manager.GetIgnorePaceNotesZones()[0].Wrap);
  struct Case {
    float distanceToEnd;
    bool inside;
  };
  for (const Case& c : {Case{900.0f, true}, Case{800.0f, true}, Case{700.0f, true}, Case{650.0f, false}, Case{950.0f, false}}) {
    EXPECT_EQ(line.manager.IsInIgnorePaceNotesZone(c.distanceToEnd), c.inside) << c.distanceToEnd;
  }
  line.manager.SetIgnorePaceNotesZones(none);  // rebuilt: empty
  EXPECT_EQ(line.manager.GetIgnorePaceNotesZones().Count(), 0);
  EXPECT_FALSE(line.manager.IsInIgnorePaceNotesZone(800.0f));

  // A closed square of 1000 units: from 100 units before the line to 100 units after it.
  Field<> loop(1, Package("AIGuidanceSpline", playtest::Square(1000), true));
  loop.manager.SetIgnorePaceNotesZones(JumpPoints({{{0, 0, 100}, {100, 0, 0}}}));
  ASSERT_EQ(loop.manager.GetIgnorePaceNotesZones().Count(), 1);
  EXPECT_TRUE(loop.manager.GetIgnorePaceNotesZones()[0].Wrap);
  for (const Case& c : {Case{50.0f, true}, Case{950.0f, true}, Case{500.0f, false}}) {
    EXPECT_EQ(loop.manager.IsInIgnorePaceNotesZone(c.distanceToEnd), c.inside) << c.distanceToEnd;
  }

  // Without a main spline nothing is built.
  CZL_PlayManager bare;
  bare.SetIgnorePaceNotesZones(JumpPoints({{{0, 0, 100}, {0, 0, 300}}}));
  EXPECT_EQ(bare.GetIgnorePaceNotesZones().Count(), 0);
}

// ---- reloading the splines

// Reloaded splines free the samples the finish line and the checkpoints were found on: until the
// new track's markers set them again there are none, and the start distances read no freed sample.
TEST(PlayManagerSplines, AReloadForgetsTheFinishLineAndCheckpointsOfTheOldSplines) {
  Checkpoints record;
  Checkpoints::TrackEntry entry;
  FillCheckpoints(record, entry);
  CAbsRaceSettings settings;
  settings.Track = CObjectId("Track");
  const std::string package = Package("AIGuidanceSpline", Square(), true);
  Field<> field(1, package);
  field.manager.SetFinishLine(field.manager.GetSpline(0)->Sample[10].Point, 0);
  field.manager.SetupSplines(&settings);
  ASSERT_NE(field.manager.GetFinishLine(0), nullptr);
  ASSERT_EQ(field.manager.GetCheckpointCount(), 2);
  field.manager.InitStartDistances();
  const float lineBefore = field.Play(0).FinishLineDistanceFromEnd;
  ASSERT_TRUE(field.manager.LoadSplinesFromBuffer(package.data(), package.size()));
  EXPECT_EQ(field.manager.GetFinishLine(0), nullptr);
  EXPECT_EQ(field.manager.GetVehicleFinishLine(0), nullptr);
  EXPECT_EQ(field.manager.GetCheckpointCount(), 0);
  EXPECT_EQ(field.manager.GetCheckpointSample(0), nullptr);
  field.manager.InitStartDistances();
  EXPECT_EQ(field.Play(0).FinishLineDistanceFromEnd, lineBefore);
  EXPECT_EQ(field.Play(0).FirstCheckPoint, 255);
  // The new track's line is found on the new samples.
  field.manager.SetFinishLine(field.manager.GetSpline(0)->Sample[10].Point, 0);
  EXPECT_EQ(field.manager.GetFinishLine(0), &field.manager.GetSpline(0)->Sample[10]);
}

// The jumps, the zones and the hole-shot point were measured along the freed splines: a new track
// whose markers have no such section has none of them.
TEST(PlayManagerSplines, AReloadForgetsTheJumpsAndZonesOfTheOldSplines) {
  const std::vector<V3> line = playtest::LinePoints(101, 10.0f);
  const std::string package = trackmake::WriteSplinePackage(
      {playtest::SplineRecord("AIGuidanceSpline", line, false), playtest::SplineRecord("AIPaddockSpline", line, false)}, {});
  Field<> field(1, package);
  const MarkerSection pair = JumpPoints({{{-2, 0, 500}, {2, 0, 501}}});
  const MarkerSection zone = JumpPoints({{{0, 0, 100}, {0, 0, 300}}});
  const float neverLoadedHoleShot = CZL_PlayManager().GetHoleShotDistance();
  field.manager.BuildJumpLists(pair);
  field.manager.SetChangeZones(pair);
  field.manager.BuildAutodriveZones(zone);
  field.manager.SetIgnorePaceNotesZones(zone);
  field.manager.SetHoleShotDistance(pair);
  ASSERT_NE(field.manager.FindMarkerList(CObjectId("AIGuidanceSpline")), nullptr);
  ASSERT_EQ(field.manager.GetChangeZones().GetZones().Count(), 1);
  ASSERT_EQ(field.manager.GetAutodriveZones().GetZones().Count(), 1);
  ASSERT_EQ(field.manager.GetIgnorePaceNotesZones().Count(), 1);
  ASSERT_NE(field.manager.GetHoleShotDistance(), neverLoadedHoleShot);
  ASSERT_TRUE(field.manager.LoadSplinesFromBuffer(package.data(), package.size()));
  EXPECT_EQ(field.manager.FindMarkerList(CObjectId("AIGuidanceSpline")), nullptr);
  EXPECT_EQ(field.manager.GetChangeZones().GetZones().Count(), 0);
  EXPECT_EQ(field.manager.GetAutodriveZones().GetZones().Count(), 0);
  EXPECT_EQ(field.manager.GetIgnorePaceNotesZones().Count(), 0);
  EXPECT_FALSE(field.manager.IsInIgnorePaceNotesZone(800.0f));
  EXPECT_EQ(field.manager.GetHoleShotDistance(), neverLoadedHoleShot);
  // The new track's markers are measured on the new samples.
  field.manager.BuildJumpLists(pair);
  const MarkerList* list = field.manager.FindMarkerList(CObjectId("AIGuidanceSpline"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetEntries().Count(), 1);
}

// ---- play elements

class MarkElement : public PlayElement {
 public:
  class Params : public PlayElement::Params {
   public:
    PlayElement* CreateElement() const override { return MemNew<MarkElement>(); }
  };
  void Update(float, CZL_BaseVehicle* const*, int) override { ++updates; }
  int updates = 0;
};

TEST(PlayManagerElements, CreatedPerVehicleFromTheGlobalAndTheRaceLists) {
  auto* set = MemNew<RaceConfSet>();
  auto add = [](KIV::CGrowableArray<PlayElement::Params*>& list, const char* id) {
    auto* params = MemNew<MarkElement::Params>();
    params->Id = CObjectId(id);
    list.PushBack(params);
  };
  add(set->GlobalPlayElement, "Twice");
  add(set->GlobalPlayElement, "Twice");
  set->Configs.PushBack(RaceConfig());
  set->Configs.Back().Mode = CObjectId("Mode");
  add(set->Configs.Back().PlayElement, "Off");
  RaceConfigManager::GetInstance()->Adopt(set);

  CAbsRaceSettings settings;
  settings.GameMode = CObjectId("Mode");
  for (int i = 0; i < 2; ++i) settings.Partecipant.PushBack(MemNew<CVehicleCfg>());
  auto* off = MemNew<PlayElement::Settings>();
  off->Id = CObjectId("Off");
  off->Enabled = false;
  settings.Partecipant[0]->AddPlayElement(off);
  auto* unmatched = MemNew<PlayElement::Settings>();
  unmatched->Id = CObjectId("Nobody");
  unmatched->Enabled = false;
  settings.Partecipant[0]->AddPlayElement(unmatched);

  Field<> field(2, Package("AIGuidanceSpline", Square(), true));
  field.manager.SetupSplines(&settings);
  field.manager.SetupSplines(&settings);  // a repeated set-up starts empty
  for (int v = 0; v < 2; ++v) {
    const auto& elements = field.Play(v).GetPlayElements();
    ASSERT_EQ(elements.Count(), 3);
    EXPECT_EQ(elements[0]->GetId(), CObjectId("Twice"));
    EXPECT_EQ(elements[1]->GetId(), CObjectId("Twice"));
    EXPECT_EQ(elements[2]->GetId(), CObjectId("Off"));
    EXPECT_EQ(elements[2]->Enabled, v != 0);  // participant 0's settings switch it off
    EXPECT_TRUE(elements[0]->Enabled);
  }
  field.manager.SetPlayElementState("Twice", false);
  EXPECT_FALSE(field.Play(1).GetPlayElements()[0]->Enabled);
  EXPECT_TRUE(field.Play(1).GetPlayElements()[1]->Enabled);
  field.manager.Update(0.04f, 1.0f);
  EXPECT_EQ(static_cast<MarkElement*>(field.Play(1).GetPlayElements()[1])->updates, 1);
  EXPECT_EQ(static_cast<MarkElement*>(field.Play(1).GetPlayElements()[0])->updates, 0);
  EXPECT_FLOAT_EQ(field.Play(1).RaceTime, 1.0f);

  for (int v = 0; v < 2; ++v) field.Play(v).DeletePlayElements();
  RaceConfigManager::GetInstance()->Adopt(nullptr);
  RaceConfSet::Destroy(set);
}

// ---- the current manager

// A thread that lives through a whole test and answers GetCurrent when asked, so that what it kept
// from one question must follow the changes made on the test's thread before the next.
class CurrentAsker {
 public:
  CurrentAsker() : m_thread([this] { Run(); }) {}
  ~CurrentAsker() {
    {
      const std::lock_guard<std::mutex> hold(m_lock);
      m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
  }
  CZL_PlayManager* Ask() {
    std::unique_lock<std::mutex> hold(m_lock);
    ++m_asked;
    m_wake.notify_all();
    m_wake.wait(hold, [this] { return m_answered == m_asked; });
    return m_seen;
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
      m_wake.wait(hold, [this] { return m_stop || m_asked > m_answered; });
      if (m_stop) return;
      m_seen = CZL_PlayManager::GetCurrent();
      ++m_answered;
      m_wake.notify_all();
    }
  }

  std::mutex m_lock;
  std::condition_variable m_wake;
  int m_asked = 0;
  int m_answered = 0;
  bool m_stop = false;
  CZL_PlayManager* m_seen = nullptr;
  std::thread m_thread;  // last: it starts once the rest is made
};

TEST(PlayManagerCurrent, FollowsTheRegistryOnEveryThread) {
  CurrentAsker asker;
  auto onOtherThread = [&asker] { return asker.Ask(); };
  auto first = std::make_unique<CZL_PlayManager>();
  EXPECT_EQ(CZL_PlayManager::GetCurrent(), first.get());
  EXPECT_EQ(CZL_PlayManager::GetCurrent(), first.get());  // asked again with no change between
  EXPECT_EQ(onOtherThread(), first.get());

  auto second = std::make_unique<CZL_PlayManager>();  // the newer one takes the name
  EXPECT_EQ(CZL_PlayManager::GetCurrent(), second.get());
  EXPECT_EQ(onOtherThread(), second.get());

  second.reset();  // takes the name with it: the first is not entered again
  EXPECT_EQ(CZL_PlayManager::GetCurrent(), nullptr);
  EXPECT_EQ(onOtherThread(), nullptr);

  int other = 0;  // an object of another class under the name is no play manager
  ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("Race.PlayManager", &other, nullptr));
  EXPECT_EQ(CZL_PlayManager::GetCurrent(), nullptr);
  ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("Race.PlayManager", first.get(), CZL_PlayManager::GetMetadata()));
  EXPECT_EQ(CZL_PlayManager::GetCurrent(), first.get());
  // A change of another name leaves the answer as it was.
  ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("playmanager_tests.Other", &other, nullptr));
  EXPECT_EQ(CZL_PlayManager::GetCurrent(), first.get());
  EXPECT_TRUE(KIV::MetadataRegistry::RemoveEntry("playmanager_tests.Other"));
  EXPECT_EQ(onOtherThread(), first.get());

  first.reset();
  EXPECT_EQ(CZL_PlayManager::GetCurrent(), nullptr);
  EXPECT_EQ(onOtherThread(), nullptr);
}

}  // namespace playmanager_tests
