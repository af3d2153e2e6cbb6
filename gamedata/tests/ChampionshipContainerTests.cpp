// The championship: weekends played in the calendar's order, points added and sorted after each
// weekend, the official calendar's closing event, the published standings; its calendar slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/events/ChampionshipContainer.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventConfig.h"
#include "gamedata/events/EventPool.h"
#include "gamedata/events/WeekendContainer.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/results/EventHistory.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "gamedata/tests/SampleDbTest.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/meta/MetadataRegistry.h"

namespace {

using namespace GameData;

ParticipantId ChId(const char* name) { return ParticipantId::ParticipantIdFromId(CObjectId(name)); }

// Counts the official-championship events and checks the table is sorted when one comes.
class OfficialEventProbe : public EventRegistry::AbstractHandler {
 public:
  // The table is borrowed and read at each event, so it has to outlive the probe.
  explicit OfficialEventProbe(const EventResult* table) : m_table(table) { Subscribe(kOfficialChampionshipEvent); }
  ~OfficialEventProbe() override { Leave(); }
  void OnEvent(EventRegistry::EventNode*, const KIV::Metadata::Class*, void*) override {
    ++count;
    // Only neighbours are compared and equal points count as sorted. The flag is never set back to
    // true, so one unsorted event is enough to fail the test.
    for (int i = 1; i < m_table->GetUsedCount(); ++i) {
      if (m_table->GetChampItem(i - 1)->ChampPoints < m_table->GetChampItem(i)->ChampPoints) sortedWhenRaised = false;
    }
  }
  int count = 0;
  bool sortedWhenRaised = true;

 private:
  const EventResult* m_table;
};

class ChampionshipTest : public gdtest::SampleDbTest {
 protected:
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    // The add-ons are attached before any rider is added, because the loop below dereferences each
    // rider's add-on without a null check.
    ASSERT_TRUE(list.AttachDefaultVehicleInfoAddOns());
    ASSERT_TRUE(list.AttachParticipantInfoAddOns());
    for (const char* rider : {"PIL_01", "PIL_02", "PIL_03", "PIL_04", "PIL_05"}) {
      Participant* p = list.AddParticipant(ChId(rider));
      p->FindAddOn<DefaultVehicleInfoAddOn>()->gameobj = CObjectId(rider);
      p->AddFlagBits(0x02);
      table.AddParticipant(ChId(rider));
    }
    choice.SetCategoryId(CObjectId("MX1"));
    choice.CurrentWeather = CObjectId("WC_SUNNY");
    choice.RosterId = CObjectId("ROSTER_MX1");
    raceOptions.SetWeekendSession(CObjectId("SESSION_SET_FULL"));
    for (const ClassID* kind : {&ContainerClass::FreePracticeContainer, &ContainerClass::UniqueQualifyingContainer,
                                &ContainerClass::Race1Container, &ContainerClass::Race2Container,
                                &ContainerClass::WeekendContainer}) {
      pool.AddEventType(*kind, 1, 0);
    }
    simulated.EventSimulationRequired = true;
  }
  // Reset comes first, while the pool and the table still exist: it also takes the published
  // standings out of the metadata registry, so no entry is left pointing at the fixture's table.
  void TearDown() override {
    champ.Reset();
    pool.Clear();
    gdtest::SampleDbTest::TearDown();
  }
  // Weekends are appended to the calendar, so a test that starts twice has to call calendar.Init()
  // in between. The championship gets pointers to the fixture's members.
  void Start(const std::vector<const char*>& weekends) {
    for (const char* w : weekends) calendar.AddId(CObjectId(w));
    champ.SetChampionshipConfig(&calendar);
    champ.SetPool(&pool);
    champ.SetAllParticipantsList(&list);
    champ.SetPlayerChoice(&choice);
    champ.SetRaceOptions(&raceOptions);
    champ.SetOptions(&options);
    champ.SetResults(&table);
    // The rows derive their seeds from this one: the second weekend is expected to get 2 * 4242 =
    // 8484.
    champ.SetRandomSeed(4242);
    // The event config is a separate object with the simulation flag set, while the calendar stays
    // the championship's own config.
    champ.m_pEventConfig = &simulated;
  }
  // True when the deepest container on the chain waits in its main state with nothing left to play.
  bool LeafContainerCompleted() const {
    // The walk goes down only through containers that are playing an event. If the championship
    // itself is not, it is the leaf.
    const EventContainer* c = &champ;
    while (c->CurrentState == FSM_EVENT && c->EventInProgress != nullptr) c = c->EventInProgress;
    return c->CurrentState == FSM_MAIN && c->IsCompleted();
  }
  // Plays until weekendsToPlay weekends have ended (or the championship has).
  void Run(int weekendsToPlay = 99) {
    RaceEvent* raceEvent = nullptr;
    int ended = 0;
    // The guard bounds the steps, so a championship that stops moving fails the test's state
    // checks and does not hang the run.
    for (int guard = 0; guard < 400 && champ.CurrentState != FSM_END; ++guard) {
      if (LeafContainerCompleted()) {
        // This has to be read before Update, which moves the states on. The completed leaf is the
        // weekend itself when the championship is in its event and the weekend is back in its main
        // state. The weekend counts as ended only if the championship then returns to its own main
        // state.
        const bool weekendEnds = champ.CurrentState == FSM_EVENT && champ.EventInProgress != nullptr &&
                                 champ.EventInProgress->CurrentState == FSM_MAIN;
        champ.Update();
        if (weekendEnds && champ.CurrentState == FSM_MAIN && ++ended == weekendsToPlay) return;
        continue;
      }
      // A leaf with something left to play is advanced first and then updated; a completed one
      // gets the Update alone. The race event handed back is not used, as the weekends are
      // simulated.
      champ.Advance(raceEvent);
      champ.Update();
    }
  }
  // A missing row or rider reads as 0, so callers can add up rows without checking them. The cast
  // relies on the championship's rows holding weekend results.
  KIV::uint32 RowPoints(int row, const char* rider) const {
    const EventHistoryItem* item = champ.History.GetItem(row);
    const ItemResults* entry = item != nullptr ? item->GetResults().FindParticipant(ChId(rider)) : nullptr;
    return entry != nullptr ? static_cast<const WeekendItemResults*>(entry)->GetTotalPoints() : 0;
  }

  ParticipantsList list{8};
  PlayerChoice choice;
  RaceOptions raceOptions;
  Options options;
  EventPool pool;
  EventConfig simulated;
  ChampionshipContainer::Config calendar;
  ChampionshipContainer champ;
  EventResult table;

 public:
  // The table gets its eight championship rows before SetUp adds the five riders to it.
  ChampionshipTest() { table.InitForChampionship(8); }
};

TEST_F(ChampionshipTest, OfficialCalendarEndsWithOneEventAfterTheFinalSort) {
  OfficialEventProbe probe(&table);
  Start({"WE_ALDORIA", "WE_BRENNLAND"});
  Run();
  ASSERT_EQ(champ.CurrentState, FSM_END);
  EXPECT_EQ(probe.count, 1);
  // The flag starts as true, so it means something only together with the count of one above.
  EXPECT_TRUE(probe.sortedWhenRaised);
  EXPECT_EQ(choice.WeekendId, CObjectId("WE_BRENNLAND")) << "the last weekend was set on the player choice";
  EXPECT_EQ(choice.TrackId, CObjectId("TRK_BRENNLAND_QUARRY"));
  ASSERT_EQ(table.GetUsedCount(), 5);
  KIV::uint32 total = 0;
  for (const char* rider : {"PIL_01", "PIL_02", "PIL_03", "PIL_04", "PIL_05"}) {
    const auto* item = static_cast<const ChampItemResults*>(table.FindParticipant(ChId(rider)));
    ASSERT_NE(item, nullptr);
    // The points are added up again from the two history rows, independently of the table's own
    // sum.
    EXPECT_EQ(item->ChampPoints, RowPoints(0, rider) + RowPoints(1, rider)) << rider;
    total += item->ChampPoints;
  }
  // Without this, a season in which nobody scored would pass the comparisons above as 0 == 0.
  EXPECT_GT(total, 0u);
  EXPECT_EQ(champ.History.GetItem(1)->RandomSeed, static_cast<KIV::int32>(2u * 4242u));
}

TEST_F(ChampionshipTest, CustomCalendarsRaiseNothing) {
  // The first calendar has the official weekends in the other order and the second has only one of
  // them, so neither the right set nor a right beginning is enough to raise the event.
  for (const std::vector<const char*>& weekends :
       {std::vector<const char*>{"WE_BRENNLAND", "WE_ALDORIA"}, std::vector<const char*>{"WE_ALDORIA"}}) {
    SCOPED_TRACE(weekends.size());
    OfficialEventProbe probe(&table);
    // Without Init the second round would play three weekends, its own one after the two of the
    // first.
    calendar.Init();
    table.ResetResults(true);
    Start(weekends);
    Run();
    EXPECT_EQ(champ.CurrentState, FSM_END);
    EXPECT_EQ(probe.count, 0);
    champ.Reset();
  }
}

TEST_F(ChampionshipTest, PlayedWeekendsAloneCountAndTheTableIsPublishedOnce) {
  Start({"WE_ALDORIA", "WE_BRENNLAND", "WE_ALDORIA", "WE_BRENNLAND", "WE_ALDORIA"});
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry(kChampionshipResultsEntry);
  ASSERT_NE(entry, nullptr);
  // The registry holds the address of the table itself, so readers of the entry see later changes
  // to the standings.
  EXPECT_EQ(entry->m_pObject, &table);
  const int entries = KIV::MetadataRegistry::GetInstance()->GetEntryCount();
  champ.SetResults(&table);
  EXPECT_EQ(KIV::MetadataRegistry::GetInstance()->GetEntryCount(), entries) << "replaced, not added";

  Run(4);
  // The index starts at 0, so after four weekends it is 3. The fifth is still to come, which is
  // why the championship waits in its main state without being completed.
  ASSERT_EQ(champ.CurrentEvent, 3);
  EXPECT_EQ(champ.CurrentState, FSM_MAIN);
  EXPECT_FALSE(champ.IsCompleted());
  for (int i = 0; i < table.GetUsedCount(); ++i) {
    const auto* item = table.GetChampItem(i);
    const char* names[] = {"PIL_01", "PIL_02", "PIL_03", "PIL_04", "PIL_05"};
    for (const char* rider : names) {
      // The table is sorted by points and not by rider, so the name belonging to the row is looked
      // up first.
      if (item->GetParticipant() != ChId(rider)) continue;
      KIV::uint32 sum = 0;
      for (int row = 0; row < 4; ++row) sum += RowPoints(row, rider);
      EXPECT_EQ(item->ChampPoints, sum) << rider;
      EXPECT_EQ(RowPoints(4, rider), 0u) << "the fifth weekend is not played yet";
    }
    if (i > 0) { EXPECT_GE(table.GetChampItem(i - 1)->ChampPoints, item->ChampPoints) << "sorted"; }
  }
  champ.Reset();
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry(kChampionshipResultsEntry), nullptr);
}

TEST(ChampionshipConfigTest, CalendarSlots) {
  ChampionshipContainer::Config config;
  // The array keeps its 22 slots whatever is in use; m_uiWeekendCount tells how many are.
  EXPECT_EQ(config.m_vWeekends.Count(), 22);
  EXPECT_EQ(config.IndexOfId(CObjectId()), -1) << "unused slots hold the null id";
  EXPECT_FALSE(config.ContainsId(CObjectId()));
  EXPECT_TRUE(config.AddId(CObjectId("WE_A")));
  EXPECT_TRUE(config.AddId(CObjectId("WE_B")));
  // A weekend may appear more than once. Each AddId takes a new slot, and IndexOfId answers the
  // first match, here 0 and not 2.
  EXPECT_TRUE(config.AddId(CObjectId("WE_A")));
  EXPECT_EQ(config.IndexOfId(CObjectId("WE_A")), 0);
  EXPECT_EQ(config.IndexOfId(CObjectId("WE_B")), 1);
  EXPECT_TRUE(config.ContainsId(CObjectId("WE_B")));
  EXPECT_FALSE(config.ContainsId(CObjectId("WE_C")));
  EXPECT_EQ(config.GetWeekendAt(2), CObjectId("WE_A"));
  // Three slots are taken, so these 19 fill the calendar exactly and the next AddId is refused
  // without changing the count.
  for (int i = 3; i < 22; ++i) EXPECT_TRUE(config.AddId(CObjectId("WE_C")));
  EXPECT_FALSE(config.AddId(CObjectId("WE_D"))) << "all 22 slots in use";
  EXPECT_EQ(config.m_uiWeekendCount, 22u);
  EXPECT_EQ(config.m_vWeekends.Count(), 22);
  config.Init();
  EXPECT_EQ(config.m_uiWeekendCount, 0u);
  EXPECT_EQ(config.IndexOfId(CObjectId("WE_A")), -1);
}

TEST(ChampionshipConfigTest, ThePoolMakesChampionships) {
  EventPool pool;
  pool.AddEventType(ContainerClass::ChampionshipContainer, 1, 0);
  EventContainer* made = pool.Acquire(ContainerClass::ChampionshipContainer);
  ASSERT_NE(made, nullptr);
  // The history has one row for each of the calendar's 22 slots.
  EXPECT_EQ(made->GetHistorySize(), 22u);
  EXPECT_EQ(made->GetClassKey(), CObjectId("ChampionshipContainer"));
  pool.Clear();
}

}  // namespace
