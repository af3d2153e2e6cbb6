// What every race-session kind does when its session starts: session defaults, who races and who is
// only simulated, the race settings filled from the player's choices and the results generator set
// up for the simulated riders; on the sample database with a field of 32.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/tests/DbTestSupport.h"
#include "gamedata/events/Opponents.h"
#include "gamedata/events/RaceElementSettings.h"
#include "gamedata/events/RaceEvent.h"
#include "gamedata/events/RaceSessionSetup.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/results/EventResult.h"
#include "gamelib/race/RaceSettings.h"
#include "vehicle/VehicleCfg.h"

namespace {

using namespace GameData;

// Equal names give equal ids, so the tests look riders up by name and need not keep the ids that
// Add produced.
ParticipantId SetupId(const std::string& name) { return ParticipantId::ParticipantIdFromId(CObjectId(name.c_str())); }

// Wires one participants list, result table, player choice and option set into a race event by
// pointer. gtest builds a new fixture object for each test, so changes to these members do not
// carry over to the next one.
class RaceSessionSetupTest : public dbtest::DbFolderTest {
 protected:
  // The order matters: the files have to be in place before the database is created and loaded,
  // and the event is wired up last. A failed ASSERT here ends SetUp, and gtest then skips the test
  // body but still runs TearDown.
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    namespace fs = std::filesystem;
    fs::create_directories("Data/DB");
    // Without an overwrite option, copying onto an existing file is an error, so the working
    // folder must not hold these files yet. The globals file is the exception: it is deliberately
    // truncated and rewritten below.
    fs::copy(fs::path(ZEPH_SAMPLE_DATA) / "DB", "Data/DB", fs::copy_options::recursive);
    fs::copy_file(fs::path(ZEPH_SAMPLE_DATA) / "OLConfig.xml", "Data/OLConfig.xml");  // the online timers
    // A full field: 32 racing places.
    std::ofstream("Data/DB/DB_Globals.xml", std::ios::trunc)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Globals><RaceMaxMembersCount>32</RaceMaxMembersCount></Globals>\n";
    // The 32 written above is element text, not an attribute, so text parsing is switched on
    // before the database reads it.
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::LoadDataContents();
    DB::Load();
    DB::InitServices();
    // The expected places in the offline tests (31, 32, and everything past 32 being simulated)
    // rest on this number, so a wrong value stops here instead of showing up as many odd failures.
    ASSERT_EQ(DB::GetRaceMaxMembersCount(), 32);

    // Add and the online test dereference the add-ons they look up without a null check, so both
    // attachments must succeed before a test body runs.
    ASSERT_TRUE(list.AttachDefaultVehicleInfoAddOns());
    ASSERT_TRUE(list.AttachParticipantInfoAddOns());
    results.InitQuickRaceResults(40);
    // The event data receives plain pointers to the fixture's members. A test that calls
    // raceEvent.Reset() sets AllParticipantsList again before it selects anyone.
    RaceEventData& data = raceEvent.GetData();
    data.AllParticipantsList = &list;
    data.Results = &results;
    data.m_pPlayerChoice = &choice;
    data.m_pRaceOptions = &raceOptions;
    data.m_pOptions = &options;
  }
  // The event is reset while the list, the results and the options it points to are still alive;
  // gtest destroys the members only after TearDown.
  void TearDown() override {
    raceEvent.Reset();
    dbtest::DbFolderTest::TearDown();
  }

  // The rider id goes into the vehicle add-on, where the offline test varies it to get a rider the
  // roster refuses. In the online tests flag 0x01 makes a player, 0x02 an AI rider, and 0 neither.
  Participant* Add(const std::string& id, const char* rider, KIV::uint8 flags = 0) {
    Participant* p = list.AddParticipant(SetupId(id));
    p->FindAddOn<DefaultVehicleInfoAddOn>()->gameobj = CObjectId(rider);
    p->AddFlagBits(flags);
    return p;
  }
  // A vehicle configuration means a racing place. A rider who is only simulated fails this check
  // but still passes InSession, so the tests use the pair to tell the two apart.
  bool Races(const std::string& id) { return raceEvent.FindVehicleConfiguration(SetupId(id)) != nullptr; }
  bool InSession(const std::string& id) { return raceEvent.FindSessionParticipant(SetupId(id)) != nullptr; }
  // The result follows the racing field, not the argument: with R5, R2, R1 racing, asking for R1,
  // R2, R5 returns R5, R2, R1. Names that do not race are missing from the result, and racing
  // vehicles not asked for are ignored.
  std::vector<std::string> RacingOrder(const std::vector<std::string>& names) {
    std::vector<std::string> order;
    for (const VehicleEntry& entry : raceEvent.GetData().RacingVehicles) {
      for (const std::string& name : names) {
        if (entry.m_Id == SetupId(name)) order.push_back(name);
      }
    }
    return order;
  }

  // The 32 does not cap the list in these tests: the offline test adds 35 participants and expects
  // all of them in the session.
  ParticipantsList list{32};
  RaceResult results;
  PlayerChoice choice;
  RaceOptions raceOptions;
  Options options;
  // Declared last so that it is destroyed first, before the objects its data points to.
  RaceEvent raceEvent;
};

TEST_F(RaceSessionSetupTest, LocalPlayersMoveIntoTheRacingPlaces) {
  const struct {
    const char* name;
    std::vector<int> locals;  // places (from 1) of "Player0" and "Player1"
    // Place wanted for the player at the same index in locals. In the last case Player1 already
    // fits at 32 but moves up to 31, because Player0 comes from behind and must stay behind.
    std::vector<int> expected;
  } kCases[] = {
      {"one player at 34 ends at 32", {34}, {32}},
      {"two players at 34 and 35 end at 31 and 32", {34, 35}, {31, 32}},
      {"a player inside the places stays", {5, 33}, {5, 32}},
      {"players at 33 and 32 keep their order", {33, 32}, {32, 31}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    KIV::CGrowableArray<ParticipantId> ids;
    for (int i = 0; i < 35; ++i) ids.PushBack(SetupId("R" + std::to_string(i)));
    // Places count from 1 and the array from 0. The player replaces the rider who was there, so
    // place 34 overwrites R33 and that name is absent from the case.
    for (size_t k = 0; k < c.locals.size(); ++k) ids[c.locals[k] - 1] = SetupId("Player" + std::to_string(k));
    KeepLocalPlayersInRace(ids);
    // Riders are moved, not dropped: those who lose their place stay in the array behind the
    // racing places.
    ASSERT_EQ(ids.Count(), 35);
    for (size_t k = 0; k < c.locals.size(); ++k) {
      // Stays 0 when the player is not found, which matches no expected place, so a lost player
      // fails the check too.
      int place = 0;
      for (int i = 0; i < ids.Count(); ++i) {
        if (ids[i] == SetupId("Player" + std::to_string(k))) place = i + 1;
      }
      EXPECT_EQ(place, c.expected[k]) << "Player" << k;
    }
    // The others keep their order.
    int previous = -1;
    // Only rising numbers are required, not consecutive ones, since the players replaced some
    // riders. The strict comparison also catches a rider who appears twice.
    for (const ParticipantId& id : ids) {
      for (int i = 0; i < 35; ++i) {
        if (id == SetupId("R" + std::to_string(i))) {
          EXPECT_GT(i, previous);
          previous = i;
        }
      }
    }
    ids.Free();
  }
  // A field that fits, and a third local player, are left alone.
  KIV::CGrowableArray<ParticipantId> small;
  for (const char* id : {"A", "B", "Player0"}) small.PushBack(SetupId(id));
  KeepLocalPlayersInRace(small);
  EXPECT_EQ(small[2], SetupId("Player0"));
  small.Free();
  KIV::CGrowableArray<ParticipantId> third;
  for (int i = 0; i < 33; ++i) third.PushBack(SetupId("R" + std::to_string(i)));
  third.PushBack(SetupId("Player2"));
  // Player2 sits at index 33, which is place 34 and beyond the 32 racing places, so any move would
  // show in the next check.
  KeepLocalPlayersInRace(third);
  EXPECT_EQ(third[33], SetupId("Player2"));
  third.Free();
}

TEST_F(RaceSessionSetupTest, OfflineSelectionFillsThePlacesAndSimulatesTheRest) {
  // 35 participants, the local player at place 34; the last rider (PIL_06) is not enabled by the
  // roster.
  for (int i = 0; i < 35; ++i) {
    if (i == 33) {
      Add("Player0", "PIL_01", 0x01);
    } else {
      Add("R" + std::to_string(i), i == 34 ? "PIL_06" : "PIL_02");
    }
  }
  // With no event participants given, the whole list is the field, in the order it was added.
  SelectRaceParticipants(raceEvent, &list, nullptr, true, CObjectId("ROSTER_MX1"));
  const RaceEventData& data = raceEvent.GetData();
  EXPECT_EQ(data.RacingVehicles.Count(), 32);
  EXPECT_EQ(data.SessionParticipants.Count(), 35);
  EXPECT_EQ(results.GetUsedCount(), 35) << "everyone has a result item";
  ASSERT_TRUE(Races("Player0"));
  // Grid slots count from 0, so slot 31 is the 32nd place.
  EXPECT_EQ(raceEvent.FindVehicleConfiguration(SetupId("Player0"))->GetGridSlot(), 31) << "the last racing place";
  // The player is inserted at index 31, which pushes R31 and R32 back by one. R30 at index 30 is
  // the last rider ahead of the player and keeps its place.
  EXPECT_TRUE(Races("R30"));
  // Places 33 to 35 after the move (R31 and R32, passed by the player, and the rider the roster
  // does not enable) only get result items.
  for (const char* simulated : {"R31", "R32", "R34"}) {
    SCOPED_TRACE(simulated);
    EXPECT_FALSE(Races(simulated));
    EXPECT_TRUE(InSession(simulated));
    EXPECT_NE(results.FindParticipant(SetupId(simulated)), nullptr);
  }
  // A rider the roster does not enable gets no racing place even while places are left.
  raceEvent.Reset();
  raceEvent.GetData().AllParticipantsList = &list;
  // The event is empty again, so a lack of places cannot be the reason R34 does not race; only the
  // roster check can.
  SelectRaceParticipant(raceEvent, list.FindParticipant(SetupId("R34")), true, CObjectId("ROSTER_MX1"));
  EXPECT_FALSE(Races("R34"));
  EXPECT_TRUE(InSession("R34"));
  // The same participant is already in the session from the call above; selecting it again without
  // the check still gives it a vehicle.
  SelectRaceParticipant(raceEvent, list.FindParticipant(SetupId("R34")), false, CObjectId("ROSTER_MX1"));
  EXPECT_TRUE(Races("R34")) << "no roster check";

  // Without the roster check everyone races while places are left; event participants choose and
  // order the field; ids the list lacks are skipped.
  raceEvent.Reset();
  RaceEventData& again = raceEvent.GetData();
  again.AllParticipantsList = &list;
  EventContainer::EventParticipants chosen(8);
  for (const char* id : {"R5", "NOT_LISTED", "R2", "R1"}) chosen.Add(SetupId(id));
  SelectRaceParticipants(raceEvent, &list, &chosen, false, CObjectId());
  // The names are passed in another order than the chosen one, so the match shows that the event
  // participants set the order and not the list, where R1 comes first.
  EXPECT_EQ(RacingOrder({"R1", "R2", "R5"}), (std::vector<std::string>{"R5", "R2", "R1"}));
  EXPECT_EQ(again.SessionParticipants.Count(), 3);
  SelectRaceParticipants(raceEvent, nullptr, &chosen, false, CObjectId());
  SelectRaceParticipant(raceEvent, nullptr, false, CObjectId());
  EXPECT_EQ(again.SessionParticipants.Count(), 3) << "nothing without a list or a participant";
}

// Ranks the AI riders by descending id name (the order the test gives them).
class ReverseSorter : public OL_ParticipantSorterFunc {
 public:
  explicit ReverseSorter(std::vector<std::string> order) : m_order(std::move(order)) {}
  // Lower rank sorts first, so the first name in the given order has the highest priority.
  bool operator()(const Participant* a, const Participant* b) const override { return Rank(a) < Rank(b); }

 private:
  // The rank is the position in m_order. Ids that are not named there share the rank after the
  // last one, so they compare as equal to each other and come behind the named ones.
  size_t Rank(const Participant* p) const {
    for (size_t i = 0; i < m_order.size(); ++i) {
      if (p->GetId() == SetupId(m_order[i])) return i;
    }
    return m_order.size();
  }
  std::vector<std::string> m_order;
};

TEST_F(RaceSessionSetupTest, OnlineRacersArePresentPlayersThenAIByPriority) {
  // 14 players: the first 12 race, no AI rider.
  for (int i = 0; i < 14; ++i) Add("NET" + std::to_string(i), "PIL_01", 0x01);
  Add("AI_A", "PIL_02", 0x02);
  // The 14 players alone exceed the racing places, so the AI rider is never needed and no sorter
  // is passed.
  PickOnlineRacers(raceEvent, nullptr);
  EXPECT_EQ(raceEvent.GetData().RacingVehicles.Count(), kOnlineRacers);
  EXPECT_TRUE(Races("NET11"));
  EXPECT_FALSE(Races("NET12"));
  EXPECT_FALSE(Races("AI_A"));

  // Players who left are skipped: the 13th and 14th take two of the places, the AI rider first by
  // priority the third.
  raceEvent.Reset();
  raceEvent.GetData().AllParticipantsList = &list;
  for (const char* gone : {"NET3", "NET4", "NET5"}) {
    // Leaves 11 of the 14 players, so exactly one of the 12 places is open for the three AI
    // riders.
    list.FindParticipant(SetupId(gone))->FindAddOn<BaseParticipantInfoAddOn>()->HasLeft = 1;
  }
  Add("AI_B", "PIL_03", 0x02);
  Add("AI_C", "PIL_04", 0x02);
  const ReverseSorter sorter({"AI_C", "AI_B", "AI_A"});
  PickOnlineRacers(raceEvent, &sorter);
  EXPECT_EQ(raceEvent.GetData().RacingVehicles.Count(), kOnlineRacers);
  EXPECT_FALSE(Races("NET3"));
  EXPECT_TRUE(Races("NET13"));
  // AI_C was added last, so only the sorter can have put it ahead of AI_A and AI_B.
  EXPECT_EQ(RacingOrder({"AI_A", "AI_B", "AI_C"}), (std::vector<std::string>{"AI_C"})) << "the first AI by priority";
}

TEST_F(RaceSessionSetupTest, FewOnlinePlayersWithoutAI) {
  for (int i = 0; i < 8; ++i) Add("NET" + std::to_string(i), "PIL_01", 0x01);
  Add("LOCAL_ONLY", "PIL_02", 0x00);
  // Four of the 12 places stay empty. A participant with neither flag is not used to fill them and
  // does not enter the session either, unlike the offline selection, where riders without a place
  // remain in it.
  PickOnlineRacers(raceEvent, nullptr);
  EXPECT_EQ(raceEvent.GetData().RacingVehicles.Count(), 8);
  EXPECT_EQ(raceEvent.GetData().SessionParticipants.Count(), 8);
  EXPECT_FALSE(InSession("LOCAL_ONLY")) << "neither player nor AI rider";
}

TEST_F(RaceSessionSetupTest, SessionDefaultsPerKind) {
  const struct {
    SessionKind kind;
    const char* gameMode;
    EStartType start;
    ERaceType race;
    bool collisions;
  } kCases[] = {
      {SessionKind::kQuickRace, "Quickrace", ETLight, EQuickRace, true},
      {SessionKind::kOnlineQuickRace, "OnlineQuickrace", ETLight, EOnlineQuickRace, false},
      {SessionKind::kFreePractice, "Qualification", EBox, EQuickRace, true},
      {SessionKind::kQualifying, "Qualification", EBox, EQualifications, true},
      {SessionKind::kOnlineQualifying, "OnlineQualification", EBox, EOnlineQualification, true},
      {SessionKind::kTimeAttack, "TimeAttack", EBox, ETimeAttack, true},
  };
  for (const auto& c : kCases) {
    // Free practice and qualifying share a game mode and so print the same label; the expected
    // race type tells the two rows apart.
    SCOPED_TRACE(c.gameMode);
    CAbsRaceSettings settings;
    // These fields start with values other than the ones expected below, so a default that is not
    // written makes its check fail.
    settings.Weather = CObjectId("Rain");
    settings.WetCondition = true;
    settings.DamageMultiplier = 0.0f;
    settings.MaxRaceTime = 90.0f;
    settings.DifficultyLevel = 3;
    settings.LapSync = true;
    settings.Ghost = true;
    ApplySessionDefaults(settings, c.kind);
    EXPECT_EQ(settings.GameMode, CObjectId(c.gameMode));
    EXPECT_EQ(settings.StartType, c.start);
    EXPECT_EQ(settings.RaceType, c.race);
    EXPECT_EQ(settings.AllowVehicleCollision, c.collisions);
    EXPECT_EQ(settings.Weather, CObjectId("sunny"));
    EXPECT_FALSE(settings.WetCondition);
    EXPECT_FLOAT_EQ(settings.DamageMultiplier, 1.0f);
    EXPECT_FLOAT_EQ(settings.MaxRaceTime, -1.0f);
    EXPECT_EQ(settings.DifficultyLevel, 0);
    EXPECT_FALSE(settings.LapSync || settings.Ghost || settings.TrajectoryHelp);
    EXPECT_TRUE(settings.EnglishUnits);
    EXPECT_EQ(settings.m_pGameConfig, nullptr) << "no game file manager";
    // Only the two online kinds get an extra time. The 30 here and the 45 of the sprint gap below
    // belong to the sample data, so editing the sample changes both expectations.
    const bool online = c.kind == SessionKind::kOnlineQuickRace || c.kind == SessionKind::kOnlineQualifying;
    EXPECT_FLOAT_EQ(settings.MaxRaceExtraTime, online ? 30.0f : -1.0f) << "the sample's online gap";
  }
  CAbsRaceSettings sprint;
  ApplySessionDefaults(sprint, SessionKind::kOnlineQuickRace);
  // Must follow ApplySessionDefaults, which writes the same field: the sprint value replaces the
  // 30 set there.
  ApplySprintGap(sprint);
  EXPECT_FLOAT_EQ(sprint.MaxRaceExtraTime, 45.0f);
}

TEST_F(RaceSessionSetupTest, FillSessionSettingsPerVariant) {
  choice.SetCategoryId(CObjectId("MX1"));
  choice.SetWeekendId(CObjectId("WE_BRENNLAND"));
  choice.TrackId = CObjectId("TRK_ALDORIA_HILLS");  // a track of its own, not the weekend's
  choice.CurrentWeather = CObjectId("WC_RAIN");
  raceOptions.SetAiDifficulty(2);
  raceOptions.SetBikeDamage(CObjectId("DAMAGE_REAL"));
  raceOptions.SetRewindsCount(4);
  // Of the fills below only qualifying follows this choice; the other rows expect collisions to be
  // on in spite of it.
  raceOptions.CollisionsEnabled = false;
  Add("Player0", "PIL_01", 0x01);
  // One racing vehicle, so a filled starting grid holds exactly one entry.
  raceEvent.AddRacingVehicle(SetupId("Player0"));
  // The expected number is read from the options instead of being written out, so the rows follow
  // its default. The two-player row expects 0 instead.
  const int rewinds = options.GetRewindsCount(0, true);

  struct Case {
    SessionFill fill;
    int players;
    // A locked quick race still takes its track, category and rewinds from the choices but adds no
    // race elements and no starting grid.
    bool locked;
    int rewinds;
    bool collisions;
    int elements;  // race-element settings added
    bool grid;
  };
  const Case kCases[] = {
      {SessionFill::kQuickRace, 1, false, rewinds, true, 4, true},
      {SessionFill::kQuickRace, 2, false, 0, true, 4, true},
      {SessionFill::kQuickRace, 1, true, rewinds, true, 0, false},
      {SessionFill::kFreePractice, 1, false, rewinds, true, 3, false},
      {SessionFill::kQualifying, 1, false, rewinds, false, 3, false},
      {SessionFill::kTimeAttack, 1, false, rewinds, true, 2, false},
  };
  for (const Case& c : kCases) {
    // The tens come from the fill's enum value and the last digit from the player count, so the
    // locked row prints the same number as the first row.
    SCOPED_TRACE(static_cast<int>(c.fill) * 10 + c.players);
    choice.NumPlayers = c.players;
    CAbsRaceSettings settings;
    settings.BorrowEntries();
    RaceElementSettings elements;
    FillSessionSettings(c.fill, settings, elements, raceEvent.GetData(), nullptr, c.locked);
    EXPECT_EQ(settings.Track, CObjectId("TRK_ALDORIA_HILLS"));
    EXPECT_EQ(settings.Category, CObjectId("MX1"));
    EXPECT_EQ(settings.DifficultyLevel, 2);
    EXPECT_EQ(settings.NumRewind, c.rewinds);
    EXPECT_FLOAT_EQ(settings.DamageImpulseMultiplier, 1.0f);
    EXPECT_FLOAT_EQ(settings.GraphicalDamageMultiplier, 1.0f);
    EXPECT_EQ(settings.AllowVehicleCollision, c.collisions);
    EXPECT_EQ(settings.SplitScreenPlayers, c.fill == SessionFill::kQuickRace ? c.players : 1);
    EXPECT_EQ(settings.m_RaceElements.Count(), c.elements);
    EXPECT_EQ(elements.m_StartingGrid.StartingOrder.Count(), c.grid ? 1 : 0);
    // elements is declared after settings and is therefore destroyed first, so settings drops its
    // race elements while they still exist.
    settings.ForgetRaceElements();
  }
  // No damage preset: both multipliers 0; a missing input leaves the settings alone.
  raceOptions.SetBikeDamage(CObjectId("NO_SUCH_PRESET"));
  CAbsRaceSettings settings;
  settings.BorrowEntries();
  RaceElementSettings elements;
  FillSessionSettings(SessionFill::kFreePractice, settings, elements, raceEvent.GetData(), nullptr);
  EXPECT_FLOAT_EQ(settings.DamageImpulseMultiplier, 0.0f);
  EXPECT_FLOAT_EQ(settings.GraphicalDamageMultiplier, 0.0f);
  settings.ForgetRaceElements();
  // Only the player choice is set here. It does name a track, so an empty Track afterwards shows
  // that the fill stopped before copying anything from it.
  RaceEventData partial;
  partial.m_pPlayerChoice = &choice;
  CAbsRaceSettings untouched;
  FillSessionSettings(SessionFill::kQuickRace, untouched, elements, partial, nullptr);
  EXPECT_TRUE(untouched.Track.IsEmpty());
}

TEST_F(RaceSessionSetupTest, OpponentsConfiguredForTheSession) {
  choice.TrackId = CObjectId("TRK_ALDORIA_HILLS");
  choice.SetCategoryId(CObjectId("MX1"));
  choice.CurrentWeather = CObjectId("WC_RAIN");
  raceOptions.SetAiDifficulty(1);
  raceEvent.GetData().RandomSeed = 1234;
  // Configures one shared generator, which keeps its values until a later call changes them; the
  // last check of this test relies on that.
  ConfigureOpponents(raceEvent.GetData(), 0);
  const Opponents* generator = Opponents::GetInstance();
  EXPECT_EQ(generator->Seed, 1234);
  EXPECT_EQ(generator->TimeMode, 0);
  EXPECT_EQ(generator->TrackId, CObjectId("TRK_ALDORIA_HILLS"));
  EXPECT_EQ(generator->CategoryId, CObjectId("MX1"));
  EXPECT_EQ(generator->WeatherId, DB::GetWeatherConditionLinkedId(CObjectId("WC_RAIN")));
  // Without this check the comparison above would also pass if the weather had no linked id and
  // both sides were empty.
  EXPECT_FALSE(generator->WeatherId.IsEmpty());
  EXPECT_EQ(generator->Difficulty, 1);

  RaceEventData noOptions;
  noOptions.m_pPlayerChoice = &choice;
  noOptions.RandomSeed = 99;
  // Seed 99 would replace 1234 if the call went ahead, so the old seed proves that the missing
  // race options stopped it.
  ConfigureOpponents(noOptions, 1);
  EXPECT_EQ(generator->Seed, 1234) << "nothing without race options";
}

}  // namespace
