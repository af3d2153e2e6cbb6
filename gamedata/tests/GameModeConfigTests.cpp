// The offline game-mode configurations: how they are put together, who takes part from the chosen
// roster, the champion mark, the championship's grid in its reserve buffer, the load hand-over, and
// the starts that run the simulated sessions on by themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "db/RaceLookups.h"
#include "db/save/ObjectIdSerializer.h"
#include "gamedata/common/EventTreeQueries.h"
#include "gamedata/common/RaceLimits.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/InRaceResults.h"
#include "gamedata/events/QuickRaceContainers.h"
#include "gamedata/events/WeekendContainer.h"
#include "gamedata/options/GameModeConfigs.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "gamedata/results/EventHistory.h"
#include "gamedata/results/EventResultsNode.h"
#include "gamedata/tests/SampleDbTest.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "savesystem/stream/Serializer.h"

namespace {

using namespace GameData;

// Makes the participant id that a computer-controlled rider goes by: his own key, wrapped. Players
// go by GetPlayerId(n) instead, so this does not find a rider whom a player has chosen.
ParticipantId GmId(const char* name) { return ParticipantId::ParticipantIdFromId(CObjectId(name)); }

// Fixture over the sample database with two additions: a roster of twenty riders and a second
// weekend on an existing track. Its helpers fill a PlayerChoice and flatten a participants list
// into plain values that can be compared.
class GameModeTest : public gdtest::SampleDbTest {
 protected:
  // Patches the database text by inserting new elements just before a closing tag, so they come
  // after the elements already in the file. Tests below depend on that place and on the number of
  // riders.
  void EditDatabase() override {
    std::string big = "  <Roster Key=\"ROSTER_BIG\">\n";
    for (int i = 1; i <= 20; ++i) {
      char key[16];
      // Two digits with a leading zero match the sample keys: 1 gives PIL_01 and 20 gives PIL_20,
      // six characters and a terminator in a buffer of 16.
      std::snprintf(key, sizeof key, "PIL_%02d", i);
      big += std::string("    <RosterItem Pilot_Key=\"") + key + "\" Fixed_Val=\"no\"/>\n";
    }
    // The Roster element opened in big is closed here, once its twenty items are in it.
    InsertBeforeClose("DB_Rosters.xml", "</Rosters>", big + "  </Roster>\n");
    // Being inserted last makes this the later weekend of TRK_ALDORIA_HILLS, which is the one
    // SelectWeekendOfTrack is expected to pick. Another weekend added after it on the same track
    // would change that test's answer.
    InsertBeforeClose("DB_Weekends.xml", "</Weekends>",
                      "  <Weekend Key=\"WE_ALDORIA_DUSK\" Track_Key=\"TRK_ALDORIA_HILLS\" LightCondition_Key=\"LIGHT_DAY\"/>\n");
  }

  // Fills the choice as the menus would leave it, one player per rider in the list. Pass at most
  // two riders: slot 2 keeps nothing, as the slot test shows, while NumPlayers would still be set
  // to the length of the list.
  static void Choose(PlayerChoice& choice, const char* roster, std::vector<const char*> riders) {
    choice.SetCategoryId(CObjectId("MX1"));
    choice.RosterId = CObjectId(roster);
    choice.NumPlayers = static_cast<KIV::int32>(riders.size());
    for (int i = 0; i < static_cast<int>(riders.size()); ++i) choice.SetPilotId(i, CObjectId(riders[i]));
  }
  // One participant reduced to what the tests compare. The rider is held as the decimal text of
  // his id, so two entries can be matched with a plain string comparison.
  struct Entry {
    std::string rider;
    KIV::uint8 flags;
    bool player;
  };
  // Lists the participants in list order. A participant without the vehicle add-on gives an empty
  // rider text. Whether he is a player is taken from his id and not from his flags, so a test can
  // check the flags against it.
  static std::vector<Entry> Entries(const ParticipantsList& list) {
    std::vector<Entry> out;
    for (int i = 0; i < list.GetUsed(); ++i) {
      const Participant* p = list.GetParticipant(i);
      const auto* info = p->FindAddOn<DefaultVehicleInfoAddOn>();
      out.push_back({info != nullptr ? std::to_string(info->GetRiderId().ToUInt64()) : "", p->flags,
                     GetPlayerIndex(p->GetId().GetId()) >= 0});
    }
    return out;
  }
  // Gives the same decimal text that Entries stores, so expected riders can be written as keys.
  static std::string R(const char* rider) { return std::to_string(CObjectId(rider).ToUInt64()); }
};

// Checks what the constructors alone set up, before any rider, weekend or session is chosen. It
// also checks that the published registry entry lives exactly as long as its configuration.
TEST_F(GameModeTest, NewConfigurationsAreReadyToStart) {
  {
    // The quick race sits in a block of its own so that its destructor has run before the entry is
    // looked up again below.
    QuickRaceConfig quick;
    ASSERT_NE(quick.m_pWeekendContainer, nullptr);
    EXPECT_TRUE(quick.m_pWeekendContainer->IsA(ContainerClass::WeekendContainer));
    // The array has one slot for each possible race member from the start, and the slots are empty
    // until a grid is saved into them.
    EXPECT_EQ(quick.StartingGridPos.Count(), GetRaceMemberSlotCount());
    for (const ParticipantStartingPos& slot : quick.StartingGridPos) EXPECT_TRUE(slot.Partecipant.IsEmpty());
    EXPECT_TRUE(quick.m_PlayerChoice.IsTrackingStartingGrid());
    const auto* entry = KIV::MetadataRegistry::GetEntry(kQuickRaceConfigEntry);
    ASSERT_NE(entry, nullptr);
    // The entry holds the address of the live object, so an entry left behind after the destructor
    // would point at a dead configuration.
    EXPECT_EQ(entry->m_pObject, &quick);
    EXPECT_EQ(entry->m_pClass, QuickRaceConfig::GetMetadata());
    // One free practice container is waiting in the pool, so none has been taken out yet.
    EXPECT_EQ(quick.m_oEventPool.CountFree(ContainerClass::FreePracticeContainer), 1);
  }
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry(kQuickRaceConfigEntry), nullptr) << "removed with the configuration";
  {
    // Also scoped, because it publishes under the quick race's entry name. The class in the entry
    // is what tells the two modes apart, and the entry must be gone before the championship check
    // further down.
    RealEventsConfig real;
    const auto* entry = KIV::MetadataRegistry::GetEntry(kQuickRaceConfigEntry);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_pClass, RealEventsConfig::GetMetadata()) << "published under the same name";
    EXPECT_EQ(real.StartingGridPos.Count(), 0);
  }
  ChampionshipConfig champ;
  ASSERT_NE(champ.m_pChampionshipContainer, nullptr);
  // The container points at members of its own configuration, here the results and below the pool,
  // so those links are good no longer than champ itself.
  EXPECT_EQ(champ.m_pChampionshipContainer->Results, &champ.m_oChampResult);
  EXPECT_EQ(champ.m_pChampionshipContainer->Pool, &champ.m_oEventPool);
  ASSERT_NE(champ.m_DynamicRosterAddon.GetRosterAt(0), nullptr);
  EXPECT_EQ(champ.m_DynamicRosterAddon.GetRosterAt(0)->GetId(), CObjectId("CUSTOM_ROSTER"));
  // The custom roster exists from the start but counts no riders. The 32 checked below are item
  // slots set aside, not riders in use.
  EXPECT_EQ(champ.m_DynamicRosterAddon.GetRosterAt(0)->GetCount(), 0u);
  EXPECT_EQ(champ.m_DynamicRosterAddon.GetRosterAt(0)->m_RosterItem.Count(), 32);
  EXPECT_EQ(champ.m_oChampionshipContainerConfig.m_vWeekends.Count(), 22);
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry(kQuickRaceConfigEntry), nullptr) << "the championship is not published";
  const KIV::Metadata::Class* cls = ChampionshipConfig::GetMetadata();
  EXPECT_NE(cls->GetAction("OnPreSave"), nullptr);
  EXPECT_NE(cls->GetAction("OnPostLoad"), nullptr);
}

// Counts players and computer riders for each kind of choice. It covers a roster that is missing,
// a rider who is not in the roster, the custom rider, and the quick race's limit on the field.
TEST_F(GameModeTest, ParticipantsComeFromTheChosenRoster) {
  struct Case {
    const char* name;
    const char* roster;
    std::vector<const char*> riders;
    int players;  // local players added
    int ai;       // computer-controlled riders added
  };
  // Worked from the sample rosters: ROSTER_MX1 has 23 riders, so choosing one of them leaves 22
  // for the computer. PIL_21 is not among them, so no player is added and all 23 ride.
  // CUSTOM_PILOT takes nobody's place, giving 1 + 23. From the twenty of ROSTER_BIG two are
  // chosen, and of the remaining 18 just four are added.
  const Case cases[] = {
      {"no roster", "", {"PIL_01"}, 0, 0},
      {"unknown roster", "NO_SUCH_ROSTER", {"PIL_01"}, 0, 0},
      {"one player", "ROSTER_MX1", {"PIL_02"}, 1, 22},
      {"rider outside the roster", "ROSTER_MX1", {"PIL_21"}, 0, 23},
      {"custom rider", "ROSTER_MX1", {"CUSTOM_PILOT"}, 1, 23},
      {"two players, big roster", "ROSTER_BIG", {"PIL_01", "PIL_07"}, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new configuration for each case keeps the participants of the case before out of the
    // count.
    QuickRaceConfig quick;
    Choose(quick.m_PlayerChoice, c.roster, c.riders);
    // Players are added first, so they stand at the front of the list. The champion test relies on
    // this when it takes participant 0 for the player.
    quick.AddPlayerParticipants();
    quick.AddRosterParticipants();
    int players = 0;
    int ai = 0;
    for (const Entry& e : Entries(quick.ParticipantsList_)) {
      if (e.player) {
        ++players;
        // Bit 0x01 is expected on players and bit 0x02 on computer riders. Masking leaves the
        // other bits free to hold anything.
        EXPECT_EQ(e.flags & 0x01, 0x01);
      } else {
        ++ai;
        EXPECT_EQ(e.flags & 0x02, 0x02);
        for (const char* chosen : c.riders) EXPECT_NE(e.rider, R(chosen)) << "a chosen rider never rides as AI";
      }
    }
    EXPECT_EQ(players, c.players);
    EXPECT_EQ(ai, c.ai);
  }
  // The championship has no limit of four.
  ChampionshipConfig champ;
  Choose(champ.m_PlayerChoice, "ROSTER_BIG", {"PIL_01", "PIL_07"});
  champ.AddPlayerParticipants();
  champ.AddRosterParticipants();
  // With the same choice that gave the quick race six riders, the championship takes the whole
  // roster: 2 players and 18 computer riders.
  EXPECT_EQ(champ.ParticipantsList_.GetUsed(), 20);
  EXPECT_TRUE(champ.IsChosenByPlayer(CObjectId("PIL_07")));
  // PIL_07 is still stored in slot 1 here. Lowering the count is enough to take him out of the
  // game, so old slots need no clearing.
  champ.m_PlayerChoice.NumPlayers = 1;
  EXPECT_FALSE(champ.IsChosenByPlayer(CObjectId("PIL_07"))) << "only the players in the game count";
}

// Checks the limits of the pilot slots, and how choosing a track fills in the weekend that goes
// with it.
TEST_F(GameModeTest, PlayerChoiceSlotsAndTheWeekendOfATrack) {
  QuickRaceConfig quick;
  PlayerChoice& choice = quick.m_PlayerChoice;
  choice.SetPilotId(1, CObjectId("PIL_03"));
  // Slot 2 lies beyond the last one. The call is accepted but stores nothing, and reading the slot
  // back gives an empty id.
  choice.SetPilotId(2, CObjectId("PIL_04"));
  EXPECT_EQ(choice.GetPilotId(1), CObjectId("PIL_03"));
  EXPECT_TRUE(choice.GetPilotId(2).IsEmpty());
  quick.SelectWeekendOfTrack(CObjectId("TRK_ALDORIA_HILLS"));
  EXPECT_EQ(choice.WeekendId, CObjectId("WE_ALDORIA_DUSK")) << "the later of the track's two weekends";
  EXPECT_EQ(choice.TrackId, CObjectId("TRK_ALDORIA_HILLS"));
  // An unknown track clears both ids, so the weekend and track of the choice before do not linger
  // as a mismatched pair.
  quick.SelectWeekendOfTrack(CObjectId("NO_TRACK"));
  EXPECT_TRUE(choice.WeekendId.IsEmpty());
  EXPECT_TRUE(choice.TrackId.IsEmpty());
}

// Follows the champion mark through its sources: last year's champion while the championship has
// not begun, then the head of its table, and no mark at all when the category is unknown.
TEST_F(GameModeTest, ChampionMarkFollowsLastYearThenTheLeader) {
  // Collects the marked riders as text, so a test sees at once if two carry the mark or none does.
  // It reads the add-on without a null check, so it suits lists whose participants all have one.
  auto marked = [](const ParticipantsList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetUsed(); ++i) {
      const auto* info = list.GetParticipant(i)->FindAddOn<DefaultVehicleInfoAddOn>();
      if (info->m_bChampion) out.push_back(std::to_string(info->GetRiderId().ToUInt64()));
    }
    return out;
  };
  ChampionshipConfig champ;
  Choose(champ.m_PlayerChoice, "ROSTER_MX1", {"PIL_01"});
  champ.AddPlayerParticipants();
  champ.AddRosterParticipants();
  champ.MarkChampion();
  EXPECT_EQ(marked(champ.ParticipantsList_), std::vector<std::string>{R("PIL_04")}) << "last year's champion";
  // Once the championship has played, the leader of its table carries the mark.
  champ.m_oChampResult.AddParticipant(GmId("PIL_02"));
  // PIL_04 goes in second, behind PIL_02, and neither has points, so the order of adding decides
  // who leads. Putting last year's champion second shows that the mark moves away from him.
  champ.m_oChampResult.AddParticipant(GmId("PIL_04"));
  // An index of 0 stands for a championship under way and -1 for one not begun. The index makes
  // MarkChampion look at the table, so filling the table alone would not show the change.
  champ.m_pChampionshipContainer->CurrentEvent = 0;
  champ.MarkChampion();
  EXPECT_EQ(marked(champ.ParticipantsList_), std::vector<std::string>{R("PIL_02")});
  // Put back to the value of a championship not begun, because no event was really started behind
  // the index.
  champ.m_pChampionshipContainer->CurrentEvent = -1;

  QuickRaceConfig quick;
  // The player takes last year's champion here, so the mark has to land on a player's entry, which
  // is found by its rider and not by its participant id.
  Choose(quick.m_PlayerChoice, "ROSTER_MX1", {"PIL_04"});
  quick.AddPlayerParticipants();
  quick.AddRosterParticipants();
  quick.MarkChampion();
  EXPECT_EQ(marked(quick.ParticipantsList_), std::vector<std::string>{R("PIL_04")}) << "the player's rider";
  quick.m_PlayerChoice.CategoryId = CObjectId("NO_CATEGORY");
  // Takes the mark of the first call off by hand. With the list clean, the empty result below
  // shows that MarkChampion adds nothing without a category.
  quick.ParticipantsList_.GetParticipant(0)->FindAddOn<DefaultVehicleInfoAddOn>()->m_bChampion = false;
  quick.MarkChampion();
  EXPECT_TRUE(marked(quick.ParticipantsList_).empty()) << "nothing without a category";
}

// Checks the stored form of the grid byte for byte, then the reader's rule for a count that does
// not match, then the writer's limit. It works on plain memory, so it needs no database.
TEST(GameModeGridTest, GridInTheReserveBuffer) {
  StartingGrid grid;
  grid.PushBack({CObjectId("Player0"), 1});
  // An empty slot in the grid is stored like the others and not skipped, so that the slots behind
  // it keep their places.
  grid.PushBack({CObjectId(), 0});
  KIV::uint8 buffer[ChampionshipConfig::kSafeBufferSize] = {};
  WriteGridToBuffer(grid, buffer, sizeof buffer);
  // The exact bytes are pinned because a writer and a reader changed together would still agree
  // with each other, while grids in existing saves could no longer be read.
  const KIV::uint8 expected[] = {0x02, 0x00, 0x00, 0x00, 0xB0, 0x3E, 0xD9, 0x9B, 0xB3, 0x09, 0x85, 0x0F, 0x01, 0x00,
                                 0x00, 0x00, 0x9D, 0xB4, 0xC2, 0x32, 0xF1, 0x64, 0xFF, 0x33, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);
  // The buffer was zeroed beforehand, so this byte shows that nothing but zero stands right behind
  // the two slots.
  EXPECT_EQ(buffer[sizeof expected], 0);

  // The reader takes the wanted number of slots from this grid. Its riders differ from the stored
  // ones on purpose, so the checks below can tell which of the two came back.
  StartingGrid current;
  current.PushBack({CObjectId("Player1"), 5});
  current.PushBack({CObjectId("PIL_02"), 6});
  StartingGrid read;
  ReadGridFromBuffer(buffer, sizeof buffer, current, read);
  ASSERT_EQ(read.Count(), 2);
  EXPECT_EQ(read[0].Partecipant, CObjectId("Player0"));
  EXPECT_EQ(read[0].Pos, 1);
  EXPECT_TRUE(read[1].Partecipant.IsEmpty());
  // Now three slots are wanted while two are stored. The reader does not fill in the part it has:
  // it drops the stored grid and returns three empty slots, replacing what read held before.
  current.PushBack({CObjectId("PIL_03"), 7});
  ReadGridFromBuffer(buffer, sizeof buffer, current, read);
  ASSERT_EQ(read.Count(), 3) << "a stored count that differs gives empty slots";
  for (const ParticipantStartingPos& slot : read) {
    EXPECT_TRUE(slot.Partecipant.IsEmpty());
    EXPECT_EQ(slot.Pos, 0);
  }

  // A grid larger than the buffer holds writes 853 slots and never past the end.
  StartingGrid huge;
  // More slots than the 853 that fit, with the position equal to the index.
  for (int i = 0; i < 900; ++i) huge.PushBack({CObjectId("PIL_01"), i});
  // Sixteen marker bytes follow the buffer's stated size. Any write past the end would change one
  // of them.
  std::vector<KIV::uint8> guarded(ChampionshipConfig::kSafeBufferSize + 16, 0xEE);
  WriteGridToBuffer(huge, guarded.data(), ChampionshipConfig::kSafeBufferSize);
  // The count stands at the front with its low byte first: 853 is 0x355, so the bytes are 0x55 and
  // 0x03, and 85 + 3 * 256 gives 853.
  EXPECT_EQ(guarded[0] | guarded[1] << 8, 853);
  for (int i = ChampionshipConfig::kSafeBufferSize; i < static_cast<int>(guarded.size()); ++i) EXPECT_EQ(guarded[i], 0xEE);
  ReadGridFromBuffer(guarded.data(), ChampionshipConfig::kSafeBufferSize, huge, read);
  EXPECT_EQ(read.Count(), 900);
  EXPECT_TRUE(read[0].Partecipant.IsEmpty()) << "853 stored, 900 asked";
}

// Runs the save and load actions by name through the metadata, with no stream between them. That
// isolates two duties: keeping the starting grid, and linking the containers to the options again.
TEST_F(GameModeTest, SaveActionsKeepTheGridAndHandOptionsDown) {
  ChampionshipConfig champ;
  Choose(champ.m_PlayerChoice, "ROSTER_MX1", {"PIL_01"});
  // This is a copy, so the edits below reach the choice only through SetStartingGrid. The same
  // copy serves the quick race further down.
  StartingGrid grid = champ.m_PlayerChoice.GetStartingGrid();
  // Slots 0 and 1 are written next, so the test stops here if the grid is shorter.
  ASSERT_GE(grid.Count(), 2);
  grid[0] = {CObjectId("Player0"), 1};
  grid[1] = {CObjectId("PIL_03"), 2};
  champ.m_PlayerChoice.SetStartingGrid(grid);
  const KIV::Metadata::Class* cls = ChampionshipConfig::GetMetadata();
  ASSERT_TRUE(cls->GetAction("OnPreSave")->Invoke(&champ));
  // With the live grid wiped, the riders found after the load can only come from what OnPreSave
  // put aside.
  champ.m_PlayerChoice.ClearStartingGrid();
  Options options;
  // Set before the load action runs, because the action hands on whatever pointer the
  // configuration holds at that moment.
  champ.m_pOptions = &options;
  ASSERT_TRUE(cls->GetAction("OnPostLoad")->Invoke(&champ));
  EXPECT_EQ(champ.m_PlayerChoice.GetStartingGrid()[1].Partecipant, CObjectId("PIL_03"));
  EXPECT_EQ(champ.m_PlayerChoice.GetStartingGrid()[1].Pos, 2);
  EXPECT_EQ(champ.m_pChampionshipContainer->m_pOptions, &options);
  // The race options and the container settings are the configuration's own members, so the links
  // are compared by address and not by content.
  EXPECT_EQ(champ.m_pChampionshipContainer->m_pRaceOptions, &champ.m_oRaceOptions);
  EXPECT_EQ(champ.m_pChampionshipContainer->m_pChampionshipConfig, &champ.m_oChampionshipContainerConfig);

  // The quick race saves its grid in its own array and takes it back after a load; every container
  // of its chain gets the options.
  QuickRaceConfig quick;
  Choose(quick.m_PlayerChoice, "ROSTER_MX1", {"PIL_01"});
  quick.m_PlayerChoice.SetWeekendId(CObjectId("WE_ALDORIA"));
  quick.m_oRaceOptions.SetWeekendSession(CObjectId("SESSION_SET_RACE"));
  // Starting gives the weekend a running session, so there is a chain of two containers for the
  // load action to walk.
  quick.StartNew();
  ASSERT_NE(quick.m_pWeekendContainer->EventInProgress, nullptr);
  quick.m_PlayerChoice.SetStartingGrid(grid);
  ASSERT_TRUE(QuickRaceConfig::GetMetadata()->GetAction("OnPreSave")->Invoke(&quick));
  // The quick race keeps its grid in an ordinary array member, so it can be checked here before
  // the load, unlike the championship's buffer.
  EXPECT_EQ(quick.StartingGridPos[1].Partecipant, CObjectId("PIL_03"));
  quick.m_PlayerChoice.ClearStartingGrid();
  quick.m_pOptions = &options;
  ASSERT_TRUE(QuickRaceConfig::GetMetadata()->GetAction("OnPostLoad")->Invoke(&quick));
  EXPECT_EQ(quick.m_PlayerChoice.GetStartingGrid()[1].Partecipant, CObjectId("PIL_03"));
  int chained = 0;
  // Walks down from the weekend through the running sub-events. The count of 2 below, the weekend
  // and its race, keeps the loop from passing with the session left out.
  for (EventContainer* c = quick.m_pWeekendContainer; c != nullptr; c = c->EventInProgress, ++chained) {
    EXPECT_EQ(c->m_pOptions, &options);
    EXPECT_EQ(c->m_pRaceOptions, &quick.m_oRaceOptions);
  }
  EXPECT_EQ(chained, 2);
}

// With the race-only session set, practice and qualifying are simulated inside StartNew, which
// returns once a session needs the player.
TEST_F(GameModeTest, NewQuickRaceRunsTheSimulatedSessionsAndStopsAtTheFirstPlayed) {
  QuickRaceConfig quick;
  Choose(quick.m_PlayerChoice, "ROSTER_MX1", {"PIL_01"});
  quick.m_PlayerChoice.SetWeekendId(CObjectId("WE_ALDORIA"));
  quick.m_oRaceOptions.SetWeekendSession(CObjectId("SESSION_SET_RACE"));
  quick.StartNew();
  EXPECT_TRUE(quick.IsStarted);
  auto* weekend = static_cast<WeekendContainer*>(quick.m_pWeekendContainer);
  // Rows count from 0: practice is 0, qualifying 1 and the first race 2, so an index of 2 means
  // both earlier sessions are done.
  EXPECT_EQ(weekend->CurrentEvent, 2) << "practice and qualifying simulated";
  EXPECT_EQ(quick.m_PlayerChoice.CurrentWeekendSessionId, CObjectId("Race1"));
  ASSERT_NE(weekend->EventInProgress, nullptr);
  EXPECT_TRUE(weekend->EventInProgress->IsA(ContainerClass::Race1Container));
  EXPECT_NE(weekend->EventInProgress->CurrentState, FSM_END) << "waits for the player";
  EXPECT_TRUE(weekend->SubEventParticipants->Contains(ParticipantId::ParticipantIdFromId(GetPlayerId(0))));
  // Row 1 is qualifying. Comparing with the size of the list shows that the simulation left no
  // rider out, the player included.
  EXPECT_EQ(weekend->History.GetItem(1)->GetResults().GetUsedCount(), quick.ParticipantsList_.GetUsed())
      << "qualifying has every rider's time";
}

// A started weekend saved by the save stream reads back into a new configuration: the tree's shared
// links (parent, results, participants, pool, options) are references to objects the configuration
// holds, so they meet the new configuration's own objects.
TEST_F(GameModeTest, AStartedWeekendReadsBackIntoANewConfiguration) {
  // The context keeps the registry's address, so the registry is declared first and outlives it.
  // The id serializer is registered before any size is worked out or data written.
  SaveSystem::SerializerRegistry registry;
  DB::ObjectIdSerializer::Register(registry);
  SaveSystem::SerializerContext context{&registry, true, 0};
  Options options;
  QuickRaceConfig quick;
  quick.m_pOptions = &options;
  Choose(quick.m_PlayerChoice, "ROSTER_MX1", {"PIL_01"});
  quick.m_PlayerChoice.SetWeekendId(CObjectId("WE_ALDORIA"));
  quick.m_oRaceOptions.SetWeekendSession(CObjectId("SESSION_SET_RACE"));
  quick.StartNew();
  // The buffer is sized from the object as it stands now, so quick must not change between this
  // call and Serialize. A result of 0 from Serialize and Deserialize is success, not a byte count.
  const KIV::int32 size = context.CalculateSize(QuickRaceConfig::GetMetadata(), &quick);
  ASSERT_GT(size, 0);
  std::vector<KIV::uint8> bytes(static_cast<size_t>(size));
  ASSERT_EQ(context.Serialize(QuickRaceConfig::GetMetadata(), &quick, bytes.data(), static_cast<KIV::uint32>(size)), 0);

  // A new configuration already has its own weekend, pool and lists. These are the objects that
  // the links in the saved tree must end up pointing to.
  QuickRaceConfig loaded;
  // The data is checked against the class first, and the test stops there if it does not fit,
  // before anything is read into loaded.
  ASSERT_TRUE(context.Verify(QuickRaceConfig::GetMetadata(), &loaded, bytes.data(), static_cast<KIV::uint32>(size)));
  ASSERT_EQ(context.Deserialize(QuickRaceConfig::GetMetadata(), &loaded, bytes.data(), static_cast<KIV::uint32>(size)), 0);
  EXPECT_TRUE(loaded.IsStarted);
  EXPECT_EQ(loaded.m_PlayerChoice.CurrentWeekendSessionId, CObjectId("Race1"));
  auto* weekend = static_cast<WeekendContainer*>(loaded.m_pWeekendContainer);
  EXPECT_EQ(weekend->CurrentEvent, 2);
  ASSERT_NE(weekend->EventInProgress, nullptr);
  EXPECT_TRUE(weekend->EventInProgress->IsA(ContainerClass::Race1Container));
  // From here on addresses are compared, not values. A link that still led to an object of quick
  // would hold equal data and pass a comparison by content.
  EXPECT_EQ(weekend->EventInProgress->ParentEvent, weekend);
  EXPECT_EQ(weekend->EventInProgress->Pool, &loaded.m_oEventPool);
  EXPECT_EQ(weekend->EventInProgress->m_pEventParticipants, weekend->SubEventParticipants);
  EXPECT_EQ(weekend->SubEventParticipants, &weekend->m_SubEventParticipants);
  EXPECT_EQ(weekend->m_pPlayerChoice, &loaded.m_PlayerChoice);
  // The options record is the game's, not the configuration's: the new configuration keeps none.
  EXPECT_EQ(loaded.m_pOptions, nullptr);
  // The pointer is checked before the row is read, since a history row that did not come back
  // would be null.
  ASSERT_NE(weekend->History.GetItem(1), nullptr);
  EXPECT_EQ(weekend->History.GetItem(1)->GetResults().GetUsedCount(),
            static_cast<QuickRaceConfig&>(quick).m_pWeekendContainer->History.GetItem(1)->GetResults().GetUsedCount());
  // Equal counts would also hold if both tables were empty, so the loaded one must have at least
  // one row.
  EXPECT_GT(weekend->History.GetItem(1)->GetResults().GetUsedCount(), 0);
}

// A weekend read back from its save goes on to its next race with the whole field: the loaded tree
// is linked again to the configuration's participants, as the weekend that was never saved.
TEST_F(GameModeTest, ALoadedWeekendsNextRaceHasTheWholeField) {
  SaveSystem::SerializerRegistry registry;
  DB::ObjectIdSerializer::Register(registry);
  SaveSystem::SerializerContext context{&registry, true, 0};
  Options options;
  QuickRaceConfig quick;
  quick.m_pOptions = &options;
  // One player from the 23 riders of ROSTER_MX1, so the field has 23 participants before any limit
  // of the race is applied.
  Choose(quick.m_PlayerChoice, "ROSTER_MX1", {"PIL_01"});
  quick.m_PlayerChoice.SetWeekendId(CObjectId("WE_ALDORIA"));
  quick.m_oRaceOptions.SetWeekendSession(CObjectId("SESSION_SET_RACE"));
  quick.StartNew();
  // The first race is over: the weekend is saved as the player leaves it.
  quick.Update();
  const KIV::int32 size = context.CalculateSize(QuickRaceConfig::GetMetadata(), &quick);
  ASSERT_GT(size, 0);
  std::vector<KIV::uint8> bytes(static_cast<size_t>(size));
  ASSERT_EQ(context.Serialize(QuickRaceConfig::GetMetadata(), &quick, bytes.data(), static_cast<KIV::uint32>(size)), 0);

  QuickRaceConfig loaded;
  // This brings back the stored values alone. The options pointer is still null and the action has
  // not run, so the weekend is not ready to go on until the next two steps are done.
  ASSERT_EQ(context.Deserialize(QuickRaceConfig::GetMetadata(), &loaded, bytes.data(), static_cast<KIV::uint32>(size)), 0);
  // The pointer comes first and the action second, as the action passes the pointer down the tree.
  loaded.m_pOptions = &options;
  ASSERT_TRUE(QuickRaceConfig::GetMetadata()->GetAction("OnPostLoad")->Invoke(&loaded));
  ASSERT_NE(loaded.m_pWeekendContainer, nullptr);
  // The weekend must look at the loaded configuration's own list. This is the link that gives its
  // next race a full field.
  EXPECT_EQ(loaded.m_pWeekendContainer->AllParticipantsList, &loaded.ParticipantsList_);

  // Both weekends move on to the second race; each race is set up from its own configuration.
  const int field = std::min(quick.ParticipantsList_.GetUsed(), static_cast<int>(DB::GetRaceMaxMembersCount()));
  // A race takes no more than the database's member limit, so the expected number is the smaller
  // of the two. More than one rider is required, or a field of the player alone would pass.
  ASSERT_GT(field, 1);
  // The weekend that was not saved goes through the same steps as a control: if both fail the
  // fault lies in the advance, if just the loaded one does it lies in the save or the load.
  for (QuickRaceConfig* config : {&quick, &loaded}) {
    SCOPED_TRACE(config == &quick ? "never saved" : "loaded");
    ASSERT_EQ(config->AdvanceEvent(), kAdvanceReady);
    EXPECT_EQ(config->m_PlayerChoice.CurrentWeekendSessionId, CObjectId("Race2"));
    // The order matters: the record copies the event, PrepareResultEntries sets up its rows, and
    // FillRaceSettings then builds the race from them.
    InRaceResults* record = config->CreateInRaceResults();
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->PrepareResultEntries());
    CAbsRaceSettings settings;
    ASSERT_TRUE(record->FillRaceSettings(settings));
    EXPECT_EQ(settings.Partecipant.Count(), field) << "every rider on the line";
    ASSERT_GT(settings.Partecipant.Count(), 0);
    int chosen = 0;
    // Adds one for each entry ridden by PIL_01. Two would mean the chosen rider was also given to
    // the computer, and none would mean that the player was lost.
    for (const CVehicleCfg* entry : settings.Partecipant) chosen += entry->GetDriverId() == CObjectId("PIL_01") ? 1 : 0;
    EXPECT_EQ(chosen, 1) << "the player's rider rides once";
    config->DestroyInRaceResults();
  }
}

// A raced session's places and times are in the save: the table read back from it is the one the
// race ended with.
TEST_F(GameModeTest, ARacedSessionsPlacesAndTimesReadBack) {
  SaveSystem::SerializerRegistry registry;
  DB::ObjectIdSerializer::Register(registry);
  SaveSystem::SerializerContext context{&registry, true, 0};
  QuickRaceConfig quick;
  Choose(quick.m_PlayerChoice, "ROSTER_MX1", {"PIL_01"});
  quick.m_PlayerChoice.SetWeekendId(CObjectId("WE_ALDORIA"));
  quick.m_oRaceOptions.SetWeekendSession(CObjectId("SESSION_SET_RACE"));
  quick.StartNew();
  // Row 2 is the first race. It is not raced here: the loop below writes a result straight into
  // its rows.
  EventResult* raced = quick.m_pWeekendContainer->GetRowResults(2);
  ASSERT_NE(raced, nullptr);
  ASSERT_GT(raced->GetUsedCount(), 1);
  for (int i = 0; i < raced->GetUsedCount(); ++i) {
    auto* item = static_cast<QuickRaceItemResults*>(raced->GetItem(i));
    // The class is checked because the static cast above does not do so, and the fields written
    // below exist in this kind of row.
    ASSERT_TRUE(item->GetClassID().IsA(QuickRaceItemResults::s_ClassID));
    // Places run against the row order, so a load that numbered the rows afresh would be noticed.
    // With 23 rows, row 0 gets place 22 and a total of 322 seconds, and row 22 gets place 0 and
    // 300 seconds.
    item->Position = raced->GetUsedCount() - 1 - i;
    item->TotalTime = 300.0f + static_cast<float>(item->Position);
    item->BestLapTime = 60.5f;
    item->LapsDone = 5;
    item->IsTimeValid = true;
  }
  const KIV::int32 size = context.CalculateSize(QuickRaceConfig::GetMetadata(), &quick);
  ASSERT_GT(size, 0);
  std::vector<KIV::uint8> bytes(static_cast<size_t>(size));
  ASSERT_EQ(context.Serialize(QuickRaceConfig::GetMetadata(), &quick, bytes.data(), static_cast<KIV::uint32>(size)), 0);
  QuickRaceConfig loaded;
  ASSERT_EQ(context.Deserialize(QuickRaceConfig::GetMetadata(), &loaded, bytes.data(), static_cast<KIV::uint32>(size)), 0);
  ASSERT_NE(loaded.m_pWeekendContainer, nullptr);
  const EventResult* back = loaded.m_pWeekendContainer->GetRowResults(2);
  ASSERT_NE(back, nullptr);
  // The row counts must agree before the loop, which uses the same index into both tables.
  ASSERT_EQ(back->GetUsedCount(), raced->GetUsedCount());
  for (int i = 0; i < back->GetUsedCount(); ++i) {
    const auto* item = static_cast<const QuickRaceItemResults*>(back->GetItem(i));
    ASSERT_TRUE(item->GetClassID().IsA(QuickRaceItemResults::s_ClassID)) << i;
    EXPECT_EQ(item->GetParticipant(), raced->GetItem(i)->GetParticipant()) << i;
    // Worked out again from the row's index and not read from raced, so it checks the value that
    // was written before the save.
    EXPECT_EQ(item->Position, back->GetUsedCount() - 1 - i) << i;
    EXPECT_FLOAT_EQ(item->TotalTime, 300.0f + static_cast<float>(item->Position)) << i;
    EXPECT_FLOAT_EQ(item->BestLapTime, 60.5f) << i;
    EXPECT_EQ(item->LapsDone, 5) << i;
    EXPECT_TRUE(item->IsTimeValid) << i;
  }
  // The saved participants keep no rider of their own: after the load's action each rides his again,
  // the player the rider he chose, as before the save.
  ASSERT_TRUE(QuickRaceConfig::GetMetadata()->GetAction("OnPostLoad")->Invoke(&loaded));
  // The sizes are compared here because the last loop stops at the shorter list and would not
  // notice a missing participant.
  EXPECT_EQ(Entries(loaded.ParticipantsList_).size(), Entries(quick.ParticipantsList_).size());
  for (const Entry& entry : Entries(loaded.ParticipantsList_)) {
    if (entry.player) {
      EXPECT_EQ(entry.rider, R("PIL_01"));
    }
  }
  const std::vector<Entry> before = Entries(quick.ParticipantsList_);
  const std::vector<Entry> after = Entries(loaded.ParticipantsList_);
  // Compares rider by rider in list order, so two participants who had swapped riders would fail
  // even with the same riders present.
  for (size_t i = 0; i < before.size() && i < after.size(); ++i) EXPECT_EQ(after[i].rider, before[i].rider) << i;
}

// The race runs on a copy of the weekend that is committed back at its end: the sessions raced
// before keep their best laps and retirements in it.
TEST_F(GameModeTest, TheInRaceCopyKeepsTheEarlierSessionsWhole) {
  QuickRaceConfig quick;
  Choose(quick.m_PlayerChoice, "ROSTER_MX1", {"PIL_01"});
  quick.m_PlayerChoice.SetWeekendId(CObjectId("WE_ALDORIA"));
  quick.m_oRaceOptions.SetWeekendSession(CObjectId("SESSION_SET_RACE"));
  quick.StartNew();
  // As in the test before, row 2 is filled by hand to stand for a finished race.
  EventResult* raced = quick.m_pWeekendContainer->GetRowResults(2);
  ASSERT_NE(raced, nullptr);
  ASSERT_GT(raced->GetUsedCount(), 1);
  for (int i = 0; i < raced->GetUsedCount(); ++i) {
    auto* item = static_cast<QuickRaceItemResults*>(raced->GetItem(i));
    item->Position = i;
    item->TotalTime = 300.0f + static_cast<float>(i);
    // The best lap differs from row to row, 59 seconds, then 60, then 61, so a row copied to the
    // wrong place shows up.
    item->BestLapTime = 59.0f + static_cast<float>(i);
    item->LapsDone = 5;
    item->IsTimeValid = true;
    // Just the second row is retired. A copy that lost the flag, or set it for the whole table,
    // would fail either way.
    item->Retired = i == 1;
  }
  // The weekend is copied at this call, so the rows have to be filled before it.
  InRaceResults* record = quick.CreateInRaceResults();
  ASSERT_NE(record, nullptr);
  ASSERT_NE(record->GetResultsContainer(), nullptr);
  // Fetched from the record's container and not from the weekend, so the comparisons below read
  // the copy.
  const EventResult* copied = record->GetResultsContainer()->GetRowResults(2);
  ASSERT_NE(copied, nullptr);
  ASSERT_EQ(copied->GetUsedCount(), raced->GetUsedCount());
  for (int i = 0; i < copied->GetUsedCount(); ++i) {
    const auto* item = static_cast<const QuickRaceItemResults*>(copied->GetItem(i));
    EXPECT_EQ(item->GetParticipant(), raced->GetItem(i)->GetParticipant()) << i;
    EXPECT_FLOAT_EQ(item->BestLapTime, 59.0f + static_cast<float>(i)) << i;
    EXPECT_EQ(item->Retired, i == 1) << i;
  }
  // The record is given up once the comparisons are over, because copied points into it.
  quick.DestroyInRaceResults();
}

// Counts how often the official championship event is sent. It is subscribed for exactly as long
// as it exists.
class ChampionshipProbe : public EventRegistry::AbstractHandler {
 public:
  ChampionshipProbe() { Subscribe(kOfficialChampionshipEvent); }
  // Leaves the registry in its own destructor, so that no event can reach a handler that is
  // already gone.
  ~ChampionshipProbe() override { Leave(); }
  void OnEvent(EventRegistry::EventNode*, const KIV::Metadata::Class*, void*) override { ++count; }
  int count = 0;
};

// Runs a whole championship inside one StartNew call, with the player's sessions simulated as
// well, and checks the number of weekends, the final state, the event sent and the table.
TEST_F(GameModeTest, SimulatedOfficialChampionshipRunsToItsEnd) {
  // Declared before the championship starts, since the event is sent during StartNew and a later
  // subscriber would miss it.
  ChampionshipProbe probe;
  ChampionshipConfig champ;
  Choose(champ.m_PlayerChoice, "ROSTER_MX1", {"PIL_01"});
  champ.m_PlayerChoice.m_ChampionshipWeekends.PushBack(CObjectId("WE_ALDORIA"));
  // The entry with the key Empty stands between two real weekends, so this also shows that the
  // list is closed up and not cut off at the gap.
  champ.m_PlayerChoice.m_ChampionshipWeekends.PushBack(CObjectId("Empty"));
  champ.m_PlayerChoice.m_ChampionshipWeekends.PushBack(CObjectId("WE_BRENNLAND"));
  champ.m_oRaceOptions.SetWeekendSession(CObjectId("SESSION_SET_FULL"));
  // Without this StartNew would stop at the first session the player rides, as it does in the
  // quick race. With it the championship runs to FSM_END.
  champ.m_oChampionshipContainerConfig.EventSimulationRequired = true;
  champ.StartNew();
  EXPECT_EQ(champ.GetWeekendCount(), 2u) << "the empty entry is left out";
  EXPECT_EQ(champ.m_pChampionshipContainer->CurrentState, FSM_END);
  // One event for the whole championship, not one for each weekend or session.
  EXPECT_EQ(probe.count, 1);
  // 23 rows: the player's rider and the 22 others of ROSTER_MX1, with nobody entered twice.
  ASSERT_EQ(champ.m_oChampResult.GetUsedCount(), 23);
  EXPECT_GT(champ.m_oChampResult.GetChampItem(0)->ChampPoints, 0u);
  EXPECT_NE(champ.m_oChampResult.FindParticipant(ParticipantId::ParticipantIdFromId(GetPlayerId(0))), nullptr)
      << "the player's rider stands in the table as the player";
}

}  // namespace

namespace {

using namespace GameData;

// A time attack has at most one participant, the player. The session, its sequence and its weather
// are set even when his rider is refused.
TEST_F(GameModeTest, TimeAttackRacesThePlayerAlone) {
  struct Case {
    const char* name;
    const char* roster;
    const char* rider;
    bool added;
  };
  // The second case leaves the roster empty, so the rider is looked up in the roster that the mode
  // has for the category. In the third PIL_21 is in no roster that applies, and the list stays
  // empty.
  for (const Case& c : {Case{"chosen roster", "ROSTER_MX1", "PIL_02", true},
                        Case{"the mode's roster of the category", "", "PIL_03", true},
                        Case{"rider outside the roster", "ROSTER_MX1", "PIL_21", false}}) {
    SCOPED_TRACE(c.name);
    TimeAttackConfig attack;
    Choose(attack.m_PlayerChoice, c.roster, {c.rider});
    attack.m_PlayerChoice.SetWeekendId(CObjectId("WE_ALDORIA"));
    const int code = attack.StartTimeAttack();
    EXPECT_EQ(attack.m_PlayerChoice.CurrentWeekendSessionId, CObjectId("TimeAttack"));
    EXPECT_EQ(attack.m_PlayerChoice.WeekendSessionSequenceId, CObjectId("TimeAttackSessionSeq"));
    EXPECT_EQ(attack.m_oRaceOptions.WeekendSession, CObjectId("SESSION_SET_TIME_ATTACK"));
    EXPECT_FALSE(attack.m_PlayerChoice.CurrentWeather.IsEmpty()) << "the session's weather";
    EXPECT_EQ(attack.m_Container.Results, &attack.m_Results);
    ASSERT_EQ(attack.ParticipantsList_.GetUsed(), c.added ? 1 : 0);
    // The remaining checks read participant 0, which does not exist when the rider was refused.
    // The returned code is not checked for that case.
    if (!c.added) continue;
    EXPECT_EQ(code, 0) << "the time attack is played";
    const Participant* player = attack.ParticipantsList_.GetParticipant(0);
    EXPECT_EQ(player->GetId(), ParticipantId::ParticipantIdFromId(GetPlayerId(0)));
    EXPECT_EQ(player->flags & 0x01, 0x01);
    EXPECT_EQ(player->FindAddOn<DefaultVehicleInfoAddOn>()->GetRiderId(), CObjectId(c.rider));
  }
}

// The in-race record of a mode's event: a copy where the kind allows one, the race's settings from
// the session the event stands at, nothing between sessions.
TEST_F(GameModeTest, TheInRaceRecordCopiesTheEventAndFillsTheRaceFromItsSession) {
  // Not started, so its weekend has no sub-event. This gives the record an event to copy but no
  // session to set a race up from.
  QuickRaceConfig quick;
  {
    // Making a record before the start is allowed: it holds a copy of the weekend with nothing in
    // progress, and just the two steps that need a session report false.
    InRaceResults* idle = quick.CreateInRaceResults();
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(quick.m_pInRaceResults, idle);
    ASSERT_NE(idle->GetResultsContainer(), nullptr);
    EXPECT_EQ(idle->GetResultsContainer()->EventInProgress, nullptr);
    EXPECT_EQ(idle->GetEventId(), CObjectId("WeekendContainer"));
    CAbsRaceSettings settings;
    EXPECT_FALSE(idle->PrepareResultEntries()) << "no session started";
    EXPECT_FALSE(idle->FillRaceSettings(settings));
    // The call also sets the configuration's pointer back to null, so idle must not be used after
    // it.
    quick.DestroyInRaceResults();
    EXPECT_EQ(quick.m_pInRaceResults, nullptr);
  }
  // A session kind without a creator has no copy unless one is handed in; its session still fills
  // the race.
  TimeAttackConfig attack;
  Options options;
  attack.m_pOptions = &options;
  Choose(attack.m_PlayerChoice, "ROSTER_MX1", {"PIL_02"});
  attack.m_PlayerChoice.SetWeekendId(CObjectId("WE_ALDORIA"));
  // A result of 0 means the time attack is waiting for the player, so there is a session to fill
  // the race from.
  ASSERT_EQ(attack.StartTimeAttack(), 0);
  // Built directly from the event, with no container handed in to copy into. As this kind has no
  // creator the record ends up without a container, which callers have to expect.
  InRaceResults bare(attack.m_Container);
  EXPECT_EQ(bare.GetResultsContainer(), nullptr);
  InRaceResults* record = attack.CreateInRaceResults();
  ASSERT_NE(record, nullptr);
  ASSERT_NE(record->GetResultsContainer(), nullptr);
  // The record has to work on another object than the real container, with the same state copied
  // over, so that the race can change its results apart from the real ones.
  EXPECT_NE(record->GetResultsContainer(), &attack.m_Container);
  EXPECT_EQ(record->GetResultsContainer()->CurrentState, attack.m_Container.CurrentState);
  EXPECT_TRUE(record->PrepareResultEntries());
  CAbsRaceSettings settings;
  ASSERT_TRUE(record->FillRaceSettings(settings));
  EXPECT_EQ(settings.Partecipant.Count(), 1) << "the player alone";
  EXPECT_EQ(settings.Track, attack.m_PlayerChoice.TrackId);
  EXPECT_FALSE(settings.Track.IsEmpty());
  // The kind of race comes from the session as well, and not just the riders and the track.
  EXPECT_TRUE(settings.IsTimeAttack());
  // A second record replaces the first.
  EXPECT_NE(attack.CreateInRaceResults(), nullptr);
  // Reads the second record through the configuration's pointer, which must lead to the new one
  // and not to the one it replaced.
  EXPECT_FALSE(attack.m_pInRaceResults->IsMarked());
}

}  // namespace

namespace {

using namespace GameData;

// Asks a started weekend what is running and what is completed, then takes it back by one event
// and starts it again.
TEST_F(GameModeTest, TreeQueriesAndRewind) {
  QuickRaceConfig quick;
  Choose(quick.m_PlayerChoice, "ROSTER_MX1", {"PIL_01"});
  quick.m_PlayerChoice.SetWeekendId(CObjectId("WE_ALDORIA"));
  quick.m_oRaceOptions.SetWeekendSession(CObjectId("SESSION_SET_RACE"));
  quick.StartNew();
  EventContainer* weekend = quick.m_pWeekendContainer;
  ASSERT_EQ(weekend->CurrentEvent, 2);
  EventContainer* race = weekend->EventInProgress;
  ASSERT_NE(race, nullptr);

  struct Case {
    const ClassID* kind;
    bool running;
    bool completed;
  };
  // The race is found both by its own class and by the class it derives from. Qualifying was
  // simulated earlier, yet it counts as neither running nor completed while race 1 is in progress.
  // The championship is not in this tree, so both answers are false.
  for (const Case& c : {Case{&ContainerClass::Race1Container, true, false},
                        Case{&ContainerClass::RaceEventContainer, true, false},
                        Case{&ContainerClass::UniqueQualifyingContainer, false, false},
                        Case{&ContainerClass::WeekendContainer, true, false},
                        Case{&ContainerClass::ChampionshipContainer, false, false}}) {
    SCOPED_TRACE(c.kind->GetId().ToUInt64());
    EXPECT_EQ(IsEventRunning(weekend, *c.kind), c.running);
    EXPECT_EQ(IsEventCompleted(weekend, *c.kind), c.completed);
  }
  // The weekend is still running, so it is not reported as ended.
  EXPECT_EQ(FindEndedWeekendContainer(weekend), nullptr);

  // Rewound, race 1 is played again by the next start, with its riders chosen again.
  EXPECT_FALSE(weekend->Rewind());
  // The index goes back from 2 to 1 and not to -1, so the next start steps on to 2 and the
  // simulated sessions are not run a second time.
  EXPECT_EQ(weekend->CurrentEvent, 1);
  EXPECT_EQ(weekend->CurrentState, FSM_MAIN);
  EXPECT_EQ(weekend->EventInProgress, nullptr);
  EXPECT_NE(weekend->History.GetItem(1), nullptr) << "the history stays";
  // The result 0 means that a session waits for the player again.
  EXPECT_EQ(quick.Start(), 0);
  EXPECT_EQ(weekend->CurrentEvent, 2);
  ASSERT_NE(weekend->EventInProgress, nullptr);
  // The session's riders are checked again because the rewind threw the running race away, and the
  // new one needs the player among its participants.
  EXPECT_TRUE(weekend->SubEventParticipants->Contains(ParticipantId::ParticipantIdFromId(GetPlayerId(0))));
  EXPECT_TRUE(IsEventRunning(weekend, ContainerClass::Race1Container));
}

// Links containers by hand into a tree that has an ended and a running sub-event at the same
// level, a state that shows which of the two links each query follows.
TEST(EventTreeQueryTest, AnEndedSubEventCountsWhileAnotherOfItsKindRuns) {
  WeekendContainer weekend;
  UniqueQualifyingContainer qualifying;
  Race1Container race;
  ChampionshipContainer championship;
  championship.CurrentState = FSM_EVENT;
  championship.EventInProgress = &weekend;
  weekend.CurrentState = FSM_EVENT;
  // Qualifying hangs on the ended link and the race on the one in progress. Both derive from the
  // race event class, so asking for that class can find either of them.
  weekend.EventEnded = &qualifying;
  weekend.EventInProgress = &race;
  qualifying.CurrentState = FSM_END;
  race.CurrentState = FSM_MAIN;
  EXPECT_TRUE(IsEventCompleted(&championship, ContainerClass::RaceEventContainer)) << "qualifying ended, race 1 runs";
  EXPECT_TRUE(IsEventRunning(&championship, ContainerClass::RaceEventContainer));
  EXPECT_FALSE(IsEventCompleted(&championship, ContainerClass::Race1Container)) << "the walk follows the ended one";
  EXPECT_FALSE(IsEventCompleted(&championship, ContainerClass::WeekendContainer));
  EXPECT_EQ(FindEndedWeekendContainer(&championship), nullptr);
  // Just this link changes. The weekend's own state is still FSM_EVENT, so being on its parent's
  // ended link is what makes it count as completed.
  championship.EventEnded = &weekend;
  EXPECT_EQ(FindEndedWeekendContainer(&championship), &weekend);
  EXPECT_TRUE(IsEventCompleted(&championship, ContainerClass::WeekendContainer));
  // The search goes down from the container it is given, so the championship above the weekend is
  // not found.
  EXPECT_FALSE(IsEventRunning(&weekend, ContainerClass::ChampionshipContainer)) << "nothing above the start";
  // The containers are locals, destroyed in reverse order: weekend was declared first and goes
  // last, after race and qualifying. Clearing the links keeps it from pointing at objects that no
  // longer exist.
  championship.EventEnded = championship.EventInProgress = nullptr;
  weekend.EventEnded = weekend.EventInProgress = nullptr;
}

// Checks which branch the search for a kind goes down at each level: the sub-event in progress if
// there is one, otherwise the one that ended.
TEST(EventTreeQueryTest, TheCurrentEventIndexOfAKindFollowsTheSubEventInProgressElseTheEndedOne) {
  ChampionshipContainer championship;
  WeekendContainer weekend;
  Race1Container race;
  // Three different indexes, so the number returned tells which container gave the answer.
  championship.CurrentEvent = 3;
  weekend.CurrentEvent = 1;
  race.CurrentEvent = 0;
  EXPECT_EQ(championship.GetCurrentEventIndex(ContainerClass::ChampionshipContainer), 3) << "the start itself";
  // The value -1 covers a kind that is not found, and it is also the index of a container that has
  // not begun, so callers cannot tell the two apart by it.
  EXPECT_EQ(championship.GetCurrentEventIndex(ContainerClass::WeekendContainer), -1) << "no sub-event";

  championship.EventEnded = &weekend;  // the round just finished, the next not begun
  weekend.EventInProgress = &race;
  EXPECT_EQ(championship.GetCurrentEventIndex(ContainerClass::WeekendContainer), 1);
  // The search passes through the ended weekend to its running race and stops at the first
  // container of the kind, whose index is 0.
  EXPECT_EQ(championship.GetCurrentEventIndex(ContainerClass::RaceEventContainer), 0) << "a kind deriving from it";

  WeekendContainer next;
  next.CurrentEvent = 0;
  // The ended weekend stays linked, so its race could still be reached that way. The check for
  // race 1 below gives -1 because the search does not come back to it.
  championship.EventInProgress = &next;
  EXPECT_EQ(championship.GetCurrentEventIndex(ContainerClass::WeekendContainer), 0) << "the one in progress first";
  EXPECT_EQ(championship.GetCurrentEventIndex(ContainerClass::Race1Container), -1) << "the ended branch is left";
  // The championship is declared first and destroyed last, when both weekends and the race are
  // already gone, so its links are cleared beforehand.
  championship.EventEnded = championship.EventInProgress = nullptr;
  weekend.EventInProgress = nullptr;
}

// The other side of the rewind above: with no earlier event to go back to, the weekend returns to
// idle and loses its history, where a rewind from race 1 keeps it.
TEST_F(GameModeTest, RewindBeforeTheFirstEventGoesBackToIdle) {
  QuickRaceConfig quick;
  Choose(quick.m_PlayerChoice, "ROSTER_MX1", {"PIL_01"});
  quick.m_PlayerChoice.SetWeekendId(CObjectId("WE_ALDORIA"));
  // The full set makes free practice a session the player rides, so the start stops at row 0 with
  // nothing simulated before it.
  quick.m_oRaceOptions.SetWeekendSession(CObjectId("SESSION_SET_FULL"));
  quick.StartNew();
  EventContainer* weekend = quick.m_pWeekendContainer;
  ASSERT_EQ(weekend->CurrentEvent, 0) << "free practice is played";
  EXPECT_FALSE(weekend->Rewind());
  EXPECT_EQ(weekend->CurrentState, FSM_IDLE);
  EXPECT_EQ(weekend->CurrentEvent, -1);
  EXPECT_EQ(weekend->History.GetItem(0), nullptr) << "history reset";
  // From idle it takes two starts to reach the session. The result of this first one is left
  // unchecked, and the second returns 0 with practice waiting.
  quick.Start();  // the weekend starts over
  EXPECT_EQ(quick.Start(), 0) << "and plays free practice again";
  EXPECT_EQ(weekend->CurrentEvent, 0);
  EXPECT_NE(weekend->History.GetItem(0), nullptr);
}

}  // namespace

// --- the in-race results tree over a championship chain

namespace {

using namespace GameData;

// Fixture with a championship stopped at race 1 of its first weekend, and a separate race result
// in which every rider has finished. The tests put that result into a results tree and see how far
// up it counts.
class ResultsTreeTest : public GameModeTest {
 protected:
  // The base set-up comes first, since starting the championship looks up riders, weekends and
  // sessions in the sample database. A failed ASSERT in here keeps the test body from running.
  void SetUp() override {
    GameModeTest::SetUp();
    Choose(champ.m_PlayerChoice, "ROSTER_MX1", {"PIL_01"});
    champ.m_PlayerChoice.m_ChampionshipWeekends.PushBack(CObjectId("WE_ALDORIA"));
    champ.m_PlayerChoice.m_ChampionshipWeekends.PushBack(CObjectId("WE_BRENNLAND"));
    // Just the races are played in this set, so both qualifying and practice are simulated and the
    // weekend already has rows for them.
    champ.m_oRaceOptions.SetWeekendSession(CObjectId("SESSION_SET_RACE"));
    champ.StartNew();
    ASSERT_NE(champ.m_pChampionshipContainer->EventInProgress, nullptr);
    ASSERT_NE(champ.m_pChampionshipContainer->EventInProgress->EventInProgress, nullptr) << "race 1 waits";
    // Race 1 as it stands: every rider in list order, the first one leading.
    race.InitRace1Results(32);
    // Rider i finishes in place i + 1 after 600 + 10 * i seconds: the first with 600 in place 1,
    // the second with 610 in place 2. Time and place agree, so sorting by either gives the same
    // order.
    for (int i = 0; i < champ.ParticipantsList_.GetUsed(); ++i) {
      const ParticipantId id = champ.ParticipantsList_.GetParticipant(i)->GetId();
      CAbsVehicleResults record;
      record.bFinish = record.m_bFinishedOnTrack = true;
      record.fRaceTime = 600.0f + 10.0f * static_cast<float>(i);
      record.iPos = i + 1;
      record.iLap = 3;
      // The participant needs a row in the table before his result can be put into it.
      race.AddParticipant(id);
      race.SetParticipantResult(id, record, false);
      // The rider of index 0 is remembered, as the tests follow his points up through the tree.
      if (i == 0) leader = id;
    }
  }
  // A rider who is missing counts as 0 points, the same as one who scored none. The cast is
  // unchecked, so pass just a result whose rows are weekend rows.
  static KIV::uint32 WeekendPoints(const EventResult& result, const ParticipantId& id) {
    const ItemResults* item = result.FindParticipant(id);
    return item != nullptr ? static_cast<const WeekendItemResults*>(item)->GetTotalPoints() : 0;
  }
  // The same for a championship table, whose rows are of another class. Using it on a weekend's
  // table would read the wrong type.
  static KIV::uint32 ChampPoints(const EventResult& result, const ParticipantId& id) {
    const ItemResults* item = result.FindParticipant(id);
    return item != nullptr ? static_cast<const ChampItemResults*>(item)->ChampPoints : 0;
  }

  ChampionshipConfig champ;
  RaceResult race;
  ParticipantId leader;
  const CObjectId kChamp{"ChampionshipContainer"};
  const CObjectId kWeekend{"WeekendContainer"};
};

// Checks that the tree has one node for each container of the running chain, and that its history
// rows are copies.
TEST_F(ResultsTreeTest, ChainIsCopiedFromTheRootToTheSession) {
  EventResultsNode tree(*champ.m_pChampionshipContainer);
  ASSERT_NE(tree.Child, nullptr);
  ASSERT_NE(tree.Child->Child, nullptr);
  EXPECT_EQ(tree.Child->Child->Child, nullptr);
  // The committed indexes are those of the real containers: the first weekend of the championship,
  // and race 1 as row 2 of the weekend.
  EXPECT_EQ(tree.GetCommittedIndex(kChamp), 0);
  EXPECT_EQ(tree.GetCommittedIndex(kWeekend), 2);
  // The sizes count the rows set aside, not those filled: 22 weekends in the championship, though
  // two were chosen, and five sessions in the weekend.
  EXPECT_EQ(tree.GetNodeHistorySize(kChamp), 22);
  EXPECT_EQ(tree.GetNodeHistorySize(kWeekend), 5);
  EXPECT_TRUE(tree.HasNode(CObjectId("RaceEventContainer"))) << "by class";
  EXPECT_FALSE(tree.HasNode(CObjectId("TimeAttackContainer")));
  // A missing node and a rider in first place both give 0. Ask HasNode first where the difference
  // matters.
  EXPECT_EQ(tree.IndexInNode(CObjectId("TimeAttackContainer"), leader), 0) << "no such node, like the winner";
  EXPECT_NE(tree.Child->GetRowItem(1), nullptr);
  EXPECT_NE(tree.Child->GetRowItem(1), champ.m_pChampionshipContainer->EventInProgress->History.GetItem(1))
      << "clones, not the real rows";
}

// Puts a race into the deepest node and checks how far it counts: the weekend takes it in at once,
// while the championship waits for the weekend to finish.
TEST_F(ResultsTreeTest, ProjectedRaceLeavesTheCurrentRowOut) {
  EventResultsNode tree(*champ.m_pChampionshipContainer);
  tree.SetLeafResultAndPropagate(race);
  EXPECT_EQ(tree.GetDeepest()->NodeResults.IndexOfParticipant(leader), 0) << "the race sorted";
  // A session is complete in itself: the weekend counts it in its current row.
  EXPECT_EQ(tree.GetWorkingIndex(kWeekend), 2);
  // The weekend's row for the race counts, so its points reach the weekend's table without the
  // weekend being finished.
  EXPECT_GT(WeekendPoints(tree.Child->NodeResults, leader), 0u);
  EXPECT_EQ(tree.Child->NodeResults.IndexOfParticipant(leader), 0);
  // The weekend is not: the championship leaves the weekend's row out of its table.
  EXPECT_EQ(tree.GetWorkingIndex(kChamp), 0);
  // Still no points here, since a weekend half done would otherwise stand in the championship
  // table like a complete one.
  EXPECT_EQ(ChampPoints(tree.NodeResults, leader), 0u);
  EXPECT_EQ(tree.GetRowItem(0)->GetResults().FindParticipant(leader) != nullptr
                ? WeekendPoints(tree.GetRowItem(0)->GetResults(), leader)
                : 0u,
            0u);
  EXPECT_FALSE(tree.IsNodeCompleted(kWeekend));
  EXPECT_EQ(champ.m_pChampionshipContainer->EventInProgress->CurrentEvent, 2) << "the real tree is untouched";
}

// Finishes the weekend inside the tree, follows the points from the race to the championship
// table, then undoes it all and checks that no trace of it is left.
TEST_F(ResultsTreeTest, FinishedWeekendIsRecordedInTheChampionshipAndRevertRestoresEveryNode) {
  EventResultsNode tree(*champ.m_pChampionshipContainer);
  tree.FinishNode(kWeekend, race);
  const EventHistoryItem* raceRow = tree.Child->GetRowItem(2);
  ASSERT_NE(raceRow, nullptr);
  EXPECT_EQ(raceRow->GetResults().IndexOfParticipant(leader), 0) << "the sorted race in the weekend's row";
  // Five rows counted from 0, so a working index of 4 takes in the last one. While the weekend was
  // running it stood at 2.
  EXPECT_EQ(tree.GetWorkingIndex(kWeekend), 4) << "all rows count";
  EXPECT_TRUE(tree.Child->Completed);
  const KIV::uint32 weekendPoints = WeekendPoints(tree.Child->NodeResults, leader);
  EXPECT_GT(weekendPoints, 0u);
  EXPECT_EQ(tree.Child->NodeResults.IndexOfParticipant(leader), 0);
  const EventHistoryItem* weekendRow = tree.GetRowItem(0);
  ASSERT_NE(weekendRow, nullptr);
  // The championship's row for this weekend must hold the same points as the weekend's own table,
  // as its standings are added up from these rows.
  EXPECT_EQ(WeekendPoints(weekendRow->GetResults(), leader), weekendPoints) << "recorded in the championship's row";
  EXPECT_EQ(tree.GetWorkingIndex(kChamp), 0);
  // This is the first weekend, so there is nothing to add to it and the championship total equals
  // the weekend's points.
  EXPECT_EQ(ChampPoints(tree.NodeResults, leader), weekendPoints);
  EXPECT_EQ(tree.IndexInHistory(kChamp, leader, 0), 0);
  EventResult copy;
  // The copy must be given weekend rows before it is filled, since WeekendPoints casts its rows to
  // that class.
  copy.InitForWeekend(32);
  tree.GetHistoryResult(kChamp, copy, 0, false);
  EXPECT_EQ(WeekendPoints(copy, leader), weekendPoints);

  tree.RevertFromLeaf();
  // Goes down the whole chain, as FinishNode changed the nodes above the weekend too. A revert of
  // the deepest node alone would leave their working indexes and flags altered.
  for (const EventResultsNode* node = &tree; node != nullptr; node = node->Child) {
    EXPECT_EQ(node->WorkingIndex, node->CommittedIndex);
    EXPECT_EQ(node->Completed, node->CommittedCompleted);
  }
  // Checks the row itself and not just the indexes. Points left in it would count again as soon as
  // the index took the row in.
  EXPECT_EQ(WeekendPoints(tree.GetRowItem(0)->GetResults(), leader), 0u) << "the recorded projection is cleared";
}

}  // namespace
