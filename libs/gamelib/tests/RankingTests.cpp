// The best-lap and race-time rankings: their comparisons and when they sort the session's results.
#include <gtest/gtest.h>

#include <algorithm>

#include "gamelib/elements/RankingRaceElements.h"
#include "gamelib/elements/SessionRaceElements.h"
#include "gamelib/tests/RaceElementTestSupport.h"

namespace ranking_tests {

using elementtest::kAI;
using elementtest::kHuman;

// Two entries with results of the test's making.
struct Pair {
  // The results are declared before the entries, so they are destroyed after them.
  CAbsVehicleResults ra;
  CAbsVehicleResults rb;
  CAbsVehicleData a;
  CAbsVehicleData b;
  Pair() {
    // The entries normally get results from elsewhere; here they borrow the members above. The
    // destructor takes the pointers back so that the entries' own destructors do not see them.
    a.Results = &ra;
    b.Results = &rb;
  }
  ~Pair() {
    a.Results = nullptr;
    b.Results = nullptr;
  }
};

TEST(RankingComparison, BestLapOrder) {
  // The rows fix the precedence. A lap time of 0 or below counts as none, so 0 and -1 tie. A
  // flagged 40 still beats a rider without a time, but falls behind an unflagged 45. A
  // disconnected 30 also falls behind 45.
  struct Case {
    const char* name;
    float bestA, bestB;
    bool flagA, flagB;
    bool discA, discB;
    bool aFirst, bFirst;
  };
  const Case cases[] = {
      {"faster best lap first", 40.0f, 41.0f, false, false, false, false, true, false},
      {"equal best laps tie", 40.0f, 40.0f, false, false, false, false, false, false},
      {"no best laps tie", 0.0f, -1.0f, false, false, false, false, false, false},
      {"a best lap before none, even black-flagged", 40.0f, 0.0f, true, false, false, false, true, false},
      {"black flag behind", 40.0f, 45.0f, true, false, false, false, false, true},
      {"disconnected behind a slower one", 30.0f, 45.0f, false, false, true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pair p;
    p.ra.fBestLap = c.bestA;
    p.rb.fBestLap = c.bestB;
    p.ra.bBlackFlag = c.flagA;
    p.rb.bBlackFlag = c.flagB;
    p.ra.bDisconnected = c.discA;
    p.rb.bDisconnected = c.discB;
    // Asked both ways, because a tie has to answer false both times; a single call could not tell
    // a tie from "behind".
    EXPECT_EQ(BestLapRankingRaceElement::Compare(&p.a, &p.b), c.aFirst);
    EXPECT_EQ(BestLapRankingRaceElement::Compare(&p.b, &p.a), c.bFirst);
  }
}

TEST(RankingComparison, FinalRaceTimeOrder) {
  // Each row lets the lower criteria favour the other rider: 3 laps in 300 s beat 2 laps in 100 s.
  // The order is laps, bFinish, m_bFinishedOnTrack, then the smaller time, and a disconnected
  // rider comes last even with 5 laps against 3.
  struct Case {
    const char* name;
    int lapA, lapB;
    bool finA, finB;
    bool compA, compB;
    bool discA;
    float timeA, timeB;
    bool aFirst;
  };
  const Case cases[] = {
      {"more laps first, even slower", 3, 2, false, false, false, false, false, 300.0f, 100.0f, true},
      {"laps before the finished flag", 2, 3, true, false, false, false, false, 100.0f, 300.0f, false},
      {"finished first on the same lap", 3, 3, true, false, false, false, false, 300.0f, 100.0f, true},
      {"completed first", 3, 3, true, true, true, false, false, 300.0f, 100.0f, true},
      {"then the time", 3, 3, true, true, true, true, false, 100.0f, 300.0f, true},
      {"a disconnected rider on more laps last", 5, 3, false, false, false, false, true, 100.0f, 300.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pair p;
    p.ra.iLap = c.lapA;
    p.rb.iLap = c.lapB;
    p.ra.bFinish = c.finA;
    p.rb.bFinish = c.finB;
    p.ra.m_bFinishedOnTrack = c.compA;
    p.rb.m_bFinishedOnTrack = c.compB;
    p.ra.bDisconnected = c.discA;
    p.ra.fRaceTime = c.timeA;
    p.rb.fRaceTime = c.timeB;
    EXPECT_EQ(RaceTimeRankingRaceElement::CompareFinal(&p.a, &p.b), c.aFirst);
    // The negation works only because no row is a tie; a tied row would answer false both ways and
    // fail here.
    EXPECT_EQ(RaceTimeRankingRaceElement::CompareFinal(&p.b, &p.a), !c.aFirst);
    EXPECT_EQ(RaceTimeRankingRaceElement::CompareLive(&p.a, &p.b), c.aFirst);
  }
}

// Runs a ranking against a real lap session. The session holds the result list and the installed
// comparison; the ranking decides when that list is sorted.
class RankingTest : public elementtest::ElementRaceTest {
 protected:
  // A lap session and the ranking, set up and active.
  template <class Ranking>
  Ranking& Start(typename Ranking::Config& config) {
    // The session comes first throughout: it is made and given to the race before the ranking
    // exists, and it is set up and activated before it, since the ranking works on the session's
    // list.
    m_session = &Add<LapSessionRaceElement>(m_sessionConfig, &m_sessionSettings);
    m_race->SetSessionElement(m_session);
    Ranking& ranking = Add<Ranking>(config, nullptr);
    m_session->Setup(m_race.get());
    ranking.Setup(m_race.get());
    m_session->Activate(nullptr);
    ranking.Activate(nullptr);
    return ranking;
  }
  // Lists rider indices by place: {1, 3, 0, 2} means that rider 1 leads and rider 2 is last.
  std::vector<int> Order() const {
    std::vector<int> order;
    for (const CAbsVehicleData* data : m_session->GetResults()) order.push_back(data->Index);
    return order;
  }

  LapSessionRaceElement::Config m_sessionConfig;
  LapSessionRaceElement::Settings m_sessionSettings;
  LapSessionRaceElement* m_session = nullptr;
};

TEST_F(RankingTest, LiveOrderIsTheStartOrderBeforeTheStartThenTheDistance) {
  Make({{kHuman, 0}, {kAI}, {kAI}, {kAI}});
  // grid[i] is the slot of rider i. Slot 0 belongs to rider 1, slot 1 to rider 3, slot 2 to rider
  // 0 and slot 3 to rider 2, which gives 1, 3, 0, 2.
  const int grid[] = {2, 0, 3, 1};
  for (int i = 0; i < 4; ++i) D(i).m_pConfig->SetGridSlot(grid[i]);
  RaceTimeRankingRaceElement::Config config;
  auto& ranking = Start<RaceTimeRankingRaceElement>(config);
  ranking.Update(nullptr);
  EXPECT_EQ(Order(), (std::vector<int>{1, 3, 0, 2}));
  // The sort also writes the places, counted from 0.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(R(Order()[i]).iPos, i);
  m_race->StartRace();
  // The longest distance leads: 70, 50, 30, 10 gives riders 2, 0, 3, 1. This differs from the grid
  // order, so a sort still using the slots would fail.
  const float distance[] = {50.0f, 10.0f, 70.0f, 30.0f};
  for (int i = 0; i < 4; ++i) m_play[i].RaceDistance = distance[i];
  ranking.Update(nullptr);
  EXPECT_EQ(Order(), (std::vector<int>{2, 0, 3, 1}));
  // The installed comparison stays the final one; once the race has ended the live sort stops.
  EXPECT_EQ(m_session->GetStandingsComparison(), &RaceTimeRankingRaceElement::CompareFinal);
  m_race->EndRace = true;
  // With 500 rider 1 would take the lead if the update still sorted.
  m_play[1].RaceDistance = 500.0f;
  ranking.Update(nullptr);
  EXPECT_EQ(Order(), (std::vector<int>{2, 0, 3, 1}));
}

TEST_F(RankingTest, TheSessionEndSortsByTheFinalOrder) {
  Make({{kHuman, 0}, {kAI}, {kAI}});
  RaceTimeRankingRaceElement::Config config;
  Start<RaceTimeRankingRaceElement>(config);
  m_race->StartRace();
  // Rider 0 is a lap down and comes last. Riders 1 and 2 are equal in laps and both flags, so the
  // time decides: 190 before 200.
  R(0).iLap = 2;
  R(1).iLap = 3;
  R(1).bFinish = true;
  R(2).iLap = 3;
  R(2).bFinish = true;
  R(1).fRaceTime = 200.0f;
  R(2).fRaceTime = 190.0f;
  R(1).m_bFinishedOnTrack = R(2).m_bFinishedOnTrack = true;
  // The ranking's Update is not called, so the new order has to come from the end of the race
  // itself.
  m_race->EndRaceNow(false);
  EXPECT_EQ(Order(), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(R(2).iPos, 0);
  EXPECT_EQ(R(0).iPos, 2);
}

TEST_F(RankingTest, BestLapRankingSortsAtEveryEndOfLap) {
  Make({{kHuman, 0}, {kAI}, {kAI}});
  BestLapRankingRaceElement::Config config;
  Start<BestLapRankingRaceElement>(config);
  EXPECT_EQ(m_session->GetStandingsComparison(), &BestLapRankingRaceElement::Compare);
  m_race->StartRace();
  // The first lap time puts rider 2 in front, while riders 0 and 1, both without one, keep their
  // order. Then 44 beats 45 and rider 1 leads. No Update runs in between, so each sort comes from
  // the end of the lap.
  Pass(2, 1, 45.0f);
  EXPECT_EQ(Order(), (std::vector<int>{2, 0, 1}));
  Pass(1, 1, 44.0f);
  EXPECT_EQ(Order(), (std::vector<int>{1, 2, 0}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(R(Order()[i]).iPos, i);
}

// A comparison that answers true both ways: the sort stays inside the list and keeps every entry.
bool AlwaysBefore(const CAbsVehicleData*, const CAbsVehicleData*) { return true; }

TEST_F(RankingTest, AnInconsistentComparisonKeepsEveryEntry) {
  Make({{kHuman, 0}, {kAI}, {kAI}, {kAI}, {kAI}});
  RaceTimeRankingRaceElement::Config config;
  Start<RaceTimeRankingRaceElement>(config);
  // std::sort has undefined behaviour with such a comparison, so the session's own sort must cope
  // without relying on a consistent answer.
  m_session->SortResults(&AlwaysBefore);
  std::vector<int> order = Order();
  // The resulting order means nothing here. Sorting the indices shows whether an entry was lost or
  // doubled.
  std::sort(order.begin(), order.end());
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

}  // namespace ranking_tests
