// Event histories with their pools and rows, and the standings functions over them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/events/Standings.h"
#include "gamedata/results/EventHistory.h"
#include "kiv/meta/Class.h"
#include "net/BitStream.h"
#include "ResultsTestSupport.h"

namespace {

using namespace GameData;

using gamedatatest::Rider;

// The weekend's pools as the weekend container registers them.
void RegisterWeekendPools(EventHistory& history) {
  // Each of these pools holds one item, so a session can be drawn once before Reset. A false
  // return would mean that the container id already has a pool.
  EXPECT_TRUE(history.RegisterItemPool<FreePracticeHistoryItem>(CObjectId("FreePracticeContainer"), 1));
  EXPECT_TRUE(history.RegisterItemPool<UniqueQualifyingHistoryItem>(CObjectId("UniqueQualifyingContainer"), 1));
  EXPECT_TRUE(history.RegisterItemPool<OLUniqueQualifyingHistoryItem>(CObjectId("OLUniqueQualifyingContainer"), 1));
  EXPECT_TRUE(history.RegisterItemPool<Race1HistoryItem>(CObjectId("Race1Container"), 1));
  EXPECT_TRUE(history.RegisterItemPool<Race2HistoryItem>(CObjectId("Race2Container"), 1));
  EXPECT_TRUE(history.RegisterItemPool<OnlineQuickRaceHistoryItem>(CObjectId("OnlineQuickRaceContainer"), 1));
}

TEST(EventHistoryTest, PoolsHandOutItemsInOrderUntilExhausted) {
  EventHistory history(5);
  RegisterWeekendPools(history);
  // The container id already has a pool, so the second registration is refused, and the first pool
  // goes on serving the calls below.
  EXPECT_FALSE(history.RegisterItemPool<FreePracticeHistoryItem>(CObjectId("FreePracticeContainer"), 1));
  // SetRow takes its item from the pool and places it in the row. It uses up the only practice
  // item, which is why the direct AcquireItem for the same container then gets null.
  EventHistoryItem* practice = history.SetRow(0, CObjectId("FreePracticeContainer"));
  ASSERT_NE(practice, nullptr);
  // GetItemCount is the number of places the results have, here 32 with no rider added yet.
  // GetUsedCount is the number of participants.
  EXPECT_EQ(practice->GetResults().GetItemCount(), 32);
  EXPECT_EQ(history.AcquireItem(CObjectId("FreePracticeContainer")), nullptr);  // a pool of 1
  EXPECT_EQ(history.AcquireItem(CObjectId("Nowhere")), nullptr);
  // This lookup runs the other way, from an item's class id to the container its pool was
  // registered under. An unknown class gives the INVALID_EVENT id.
  EXPECT_EQ(history.GetEventClassOf(Race1HistoryItem::s_ClassID.GetId()), CObjectId("Race1Container"));
  EXPECT_EQ(history.GetEventClassOf(CObjectId("Other")), CObjectId("INVALID_EVENT"));
  EXPECT_EQ(history.AcquireItem(CObjectId("OLUniqueQualifyingContainer"))->GetResults().GetItemCount(), 12);

  // The rider is added so that Reset has something to clear. Reset empties the rows but does not
  // destroy the items, so the same pointer comes back from the pool and can still be read.
  practice->GetResults().AddParticipant(Rider(1));
  history.Reset();
  EXPECT_EQ(history.GetItem(0), nullptr);
  EXPECT_EQ(history.AcquireItem(CObjectId("FreePracticeContainer")), practice);
  EXPECT_EQ(practice->GetResults().GetUsedCount(), 0);  // handed back emptied

  // With more than one item in the pool the order shows: two calls give two different items, and
  // after Reset the pool starts again from the first.
  EventHistory championship(22);
  ASSERT_TRUE(championship.RegisterItemPool<WeekendHistoryItem>(CObjectId("WeekendContainer"), 22));
  EventHistoryItem* first = championship.AcquireItem(CObjectId("WeekendContainer"));
  EventHistoryItem* second = championship.AcquireItem(CObjectId("WeekendContainer"));
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  championship.Reset();
  EXPECT_EQ(championship.AcquireItem(CObjectId("WeekendContainer")), first);
}

TEST(EventHistoryTest, AWeekendTravelsRowByRow) {
  EventHistory history(5);
  RegisterWeekendPools(history);
  history.SetRow(0, CObjectId("FreePracticeContainer"))->GetResults().AddParticipant(Rider(1));
  history.SetRow(1, CObjectId("UniqueQualifyingContainer"));
  EventHistoryItem* race = history.SetRow(2, CObjectId("Race1Container"));
  race->GetResults().AddParticipant(Rider(2));
  race->GetResults().AddParticipant(Rider(3));
  // Index 1 is the second participant added, Rider(3). The 7 laps are the mark looked for after
  // the trip.
  race->GetResults().GetQuickRaceItemResults(1)->LapsDone = 7;

  NET::BitStream out;
  history.Serialize(out);
  EventHistory back(5);
  // The reader needs its own pools registered before Deserialize, because the rows it reads are
  // filled with items drawn from them.
  RegisterWeekendPools(back);
  const NET::BitStream in = NET::BitStream::BitStreamOnBuffer(out.GetData(), out.GetByteLength());
  back.Deserialize(in);
  EXPECT_FALSE(in.HasFailed());
  ASSERT_NE(back.GetItem(2), nullptr);
  EXPECT_TRUE(back.GetItem(2)->IsA(Race1HistoryItem::s_ClassID));
  EXPECT_EQ(back.GetItem(2)->GetResults().GetQuickRaceItemResults(1)->LapsDone, 7);
  EXPECT_EQ(back.GetItem(0)->GetResults().GetUsedCount(), 1);
  // Rows 3 and 4 were never set, so they must come back empty instead of being given an item.
  EXPECT_EQ(back.GetItem(3), nullptr);
  EXPECT_EQ(back.GetItem(4), nullptr);

  // A reader whose pools cannot supply a row fails and keeps nothing.
  EventHistory poorer(5);
  // Row 0 could be supplied from this pool, but row 1 needs a qualifying item that is not there.
  // The row already read is dropped too, so a failed read leaves no half-filled weekend.
  ASSERT_TRUE(poorer.RegisterItemPool<FreePracticeHistoryItem>(CObjectId("FreePracticeContainer"), 1));
  const NET::BitStream again = NET::BitStream::BitStreamOnBuffer(out.GetData(), out.GetByteLength());
  poorer.Deserialize(again);
  EXPECT_TRUE(again.HasFailed());
  EXPECT_EQ(poorer.GetItem(0), nullptr);
}

TEST(EventHistoryTest, ReflectedClassesAndCloning) {
  EXPECT_STREQ(EventHistory::GetMetadata()->GetPropertyAt(1)->GetName(), "EventMap");
  EXPECT_EQ(Race2HistoryItem::GetMetadata()->GetParent(), RaceHistoryItemBase::GetQuickRaceMetadata());
  EXPECT_STREQ(WeekendHistoryItem::GetMetadata()->GetPropertyAt(0)->GetName(), "EventResult");
  EXPECT_TRUE(Race1HistoryItem().IsA(RaceHistoryItemBase::s_QuickRaceClassID));
  // The online quick race does not count as the quick race base class, so a test on that class id
  // accepts Race1 items and passes over these.
  EXPECT_FALSE(OnlineQuickRaceHistoryItem().IsA(RaceHistoryItemBase::s_QuickRaceClassID));

  Race1HistoryItem item;
  item.RandomSeed = 9;
  item.GetResults().AddParticipant(Rider(4));
  EventHistoryItem* clone = item.Clone();
  ASSERT_NE(clone, nullptr);
  // A clone takes over the results but not the seed: 9 in the source becomes 0 in the copy.
  EXPECT_EQ(clone->RandomSeed, 0);
  EXPECT_EQ(clone->GetResults().GetItem(0)->GetParticipant(), Rider(4));
  // The clone belongs to no pool, so no Reset takes it back and the caller must delete it.
  DeleteHistoryItem(clone);
}

// A championship's weekend rows with their riders' weekend classification and points.
struct ChampionshipFixture {
  // The items list holds plain pointers to items that belong to this history, so both have to live
  // together in the fixture.
  EventHistory history{22};
  HistoryItems items;
  ChampionshipFixture() { history.RegisterItemPool<WeekendHistoryItem>(CObjectId("WeekendContainer"), 22); }
  // One weekend row: riders in classification order, each with its total points.
  void AddWeekend(const std::vector<std::pair<int, unsigned>>& classification) {
    // The next row index is the number of weekends added so far, which keeps row numbers and
    // positions in items equal. The history has room for 22.
    EventHistoryItem* item = history.SetRow(static_cast<int>(items.Count()), CObjectId("WeekendContainer"));
    ASSERT_NE(item, nullptr);
    EventResult& results = item->GetResults();
    for (const auto& [rider, points] : classification) {
      results.AddParticipant(Rider(rider));
      // GetUsedCount() - 1 is the entry of the rider just added. A rider's place comes from his
      // position in the list, not from these points, so a weekend worth 0 points still counts for
      // places.
      results.GetWeekendItem(results.GetUsedCount() - 1)->Points[0] = points;
    }
    items.PushBack(item);
  }
  std::vector<ParticipantId> Table(int index) {
    EventResult table;
    table.InitForChampionship(32);
    // The functor is reached by reference and keeps its arguments between calls, so all three are
    // set before it runs. The second is the index of the last row that counts, itself included.
    StandingsFunctor& standings = GetChampionshipStandingsFunctor();
    standings.SetArg1(&items);
    standings.SetArg2(index);
    standings.SetArg3(&table);
    standings();
    std::vector<ParticipantId> order;
    for (int i = 0; i < table.GetUsedCount(); ++i) order.push_back(table.GetItem(i)->GetParticipant());
    // Keeps the leader's points for the test to read after the call, or 0 when the table is empty.
    // Each call to Table overwrites it.
    last = table.GetUsedCount() > 0 ? table.GetChampItem(0)->ChampPoints : 0;
    return order;
  }
  unsigned last = 0;
};

TEST(StandingsTest, ChampionshipPointsThenPlaceCountsThenTheLatestBestPlace) {
  {
    // Equal points, R2 with one second more: R2 first although it is listed second.
    ChampionshipFixture f;
    // Both riders end on 30 points with two wins. R2 has three second places (rows 1, 2 and 4)
    // against two for R1 (rows 0 and 3), which decides it. R3 has a win but only 10 points.
    f.AddWeekend({{2, 10}, {1, 10}});
    f.AddWeekend({{1, 10}, {2, 10}});
    f.AddWeekend({{1, 10}, {2, 10}});
    f.AddWeekend({{2, 0}, {1, 0}});
    f.AddWeekend({{3, 10}, {2, 0}, {1, 0}});
    const std::vector<ParticipantId> order = f.Table(4);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], Rider(2));
    EXPECT_EQ(order[1], Rider(1));
    EXPECT_EQ(order[2], Rider(3));
  }
  {
    ChampionshipFixture f;
    // Points come before wins: R2 collects 20 + 20 + 30 = 70 with one win, R1 25 + 25 = 50 with
    // two.
    f.AddWeekend({{1, 25}, {2, 20}});
    f.AddWeekend({{1, 25}, {2, 20}});
    f.AddWeekend({{2, 30}, {1, 0}, {3, 0}});
    f.AddWeekend({{3, 5}, {2, 0}, {1, 0}});
    f.AddWeekend({{3, 0}, {2, 0}, {1, 0}});
    // R1: 50, wins 2. R2: 70.
    EXPECT_EQ(f.Table(4)[0], Rider(2));
    EXPECT_EQ(f.last, 70u);
    // Only the first row counts.
    EXPECT_EQ(f.Table(0)[0], Rider(1));
    EXPECT_EQ(f.last, 25u);
  }
  {
    // Identical counts: the rider who most recently reached the best place ranks first.
    ChampionshipFixture f;
    // Both have 20 points, one win and one second. R2 won in row 1 and R1 in row 0, so the later
    // win puts R2 ahead.
    f.AddWeekend({{1, 10}, {2, 10}});
    f.AddWeekend({{2, 10}, {1, 10}});
    EXPECT_EQ(f.Table(1)[0], Rider(2));
  }
}

TEST(StandingsTest, CountbackWinsBeatSeconds) {
  ChampionshipFixture f;
  // Equal points: R1 with wins 2 and seconds 0, R2 with wins 1 and seconds 4.
  f.AddWeekend({{1, 10}, {2, 0}});
  f.AddWeekend({{1, 10}, {2, 0}});
  // These 20 points bring R2 level with R1's 10 + 10. R1 is placed third here and below, so he
  // never gains a second place.
  f.AddWeekend({{2, 20}, {3, 0}, {1, 0}});
  f.AddWeekend({{3, 0}, {2, 0}, {1, 0}});
  f.AddWeekend({{3, 0}, {2, 0}, {1, 0}});
  const std::vector<ParticipantId> order = f.Table(4);
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[0], Rider(1));
  EXPECT_EQ(order[1], Rider(2));
}

TEST(StandingsTest, QuickRaceAndWeekendTables) {
  StandingsFunctor& quick = GetQuickRaceStandingsFunctor();
  quick.SetArg3(nullptr);
  quick();  // a null result: nothing

  EventResult race;
  race.InitQuickRaceResults(3);
  for (int i = 0; i < 3; ++i) race.AddParticipant(Rider(i));
  // Rider(2) was added last but is the only one with a valid time and laps done, so sorting must
  // lift him from index 2 to the top.
  race.GetQuickRaceItemResults(2)->IsTimeValid = true;
  race.GetQuickRaceItemResults(2)->LapsDone = 3;
  QuickRaceStandings(nullptr, 0, &race);
  EXPECT_EQ(race.GetItem(0)->GetParticipant(), Rider(2));

  // A weekend whose two races are not scored (no database points): the last race's order decides.
  EventHistory weekend(5);
  RegisterWeekendPools(weekend);
  EventHistoryItem* first = weekend.SetRow(0, CObjectId("Race1Container"));
  for (int i : {1, 2, 3}) first->GetResults().AddParticipant(Rider(i));
  EventHistoryItem* second = weekend.SetRow(1, CObjectId("Race2Container"));
  for (int i : {3, 1, 2}) second->GetResults().AddParticipant(Rider(i));
  HistoryItems items;
  weekend.GetItems(items);
  EventResult table;
  table.InitForWeekend(32);
  // An index of -1 selects no row: the table receives the riders but keeps them as seeded, with
  // Rider(1) first.
  WeekendStandings(&items, -1, &table);
  ASSERT_EQ(table.GetUsedCount(), 3);  // seeded only, not sorted
  EXPECT_EQ(table.GetItem(0)->GetParticipant(), Rider(1));
  // The same table is used again, now up to row 1. That race finished 3, 1, 2, so Rider(3) moves
  // ahead of Rider(1).
  WeekendStandings(&items, 1, &table);
  EXPECT_EQ(table.GetItem(0)->GetParticipant(), Rider(3));
  EXPECT_EQ(table.GetItem(1)->GetParticipant(), Rider(1));
}

}  // namespace
