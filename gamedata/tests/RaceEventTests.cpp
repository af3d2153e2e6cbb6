// The offline participant add-ons, the race session leaf and its race event: a session prepares its
// riders, fills the race's settings and keeps its results, on the sample database and set-ups.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "db/DBLookups.h"
#include "db/tests/DbTestSupport.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/events/EventConfig.h"
#include "gamedata/events/RaceElementSettings.h"
#include "gamedata/events/RaceEventContainer.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/profile/DynamicPilot.h"
#include "gamedata/results/EventResult.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/setup/SettingsPropertiesCatalog.h"
#include "genericlib/MemoryHelpers.h"
#include "vehicle/VehicleCfg.h"

namespace {

using namespace GameData;

// The same name gives the same id, so a participant added under a name can be looked up again by
// that name.
ParticipantId RiderParticipant(const char* rider) { return ParticipantId::ParticipantIdFromId(CObjectId(rider)); }

// A session kind of its own: the leaf itself is abstract.
class TestSession : public RaceEventContainer {
 public:
  bool IsInstantiable() const override { return true; }
};

// Counts its calls; answers what it is told.
class CountingBehaviour : public RaceEventBehaviour {
 public:
  // The comma counts the call first and then returns the configured answer, so a call is counted
  // even when it answers false.
  bool Prepare(RaceEventData&) override { return ++prepares, answer; }
  bool AfterSimulation(RaceEventData&) override { return ++simulations, answer; }
  bool ResetResults(RaceEventData&) override { return ++resets, answer; }
  int prepares = 0;
  int simulations = 0;
  int resets = 0;
  bool answer = true;
};

// --- add-ons without a database

TEST(ParticipantAddOnsTest, EveryParticipantObjectCarriesEachKind) {
  ParticipantsList list(32);
  // The add-ons go onto the list's prepared participant objects, in use or not: none is used yet,
  // and each already has one.
  ASSERT_TRUE(list.AttachDefaultVehicleInfoAddOns());
  EXPECT_EQ(list.GetUsed(), 0);
  for (const auto& pair : list.Participants) {
    ASSERT_EQ(pair.m_pParticipant->GetAddOnCount(), 1);
    EXPECT_NE(pair.m_pParticipant->FindAddOn<DefaultVehicleInfoAddOn>(), nullptr);
  }
  ASSERT_TRUE(list.AttachParticipantInfoAddOns());
  EXPECT_EQ(list.Participants.Count(), 32);
  // Uses up all 32 prepared objects, so that the next participant needs a new one.
  for (int i = 0; i < 32; ++i) ASSERT_NE(list.AddParticipant(RiderParticipant(("R" + std::to_string(i)).c_str())), nullptr);
  // The list grows by one instead of refusing. The new object has to carry both add-on kinds too,
  // although the attach calls ran before it existed.
  Participant* extra = list.AddParticipant(RiderParticipant("R32"));
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(list.GetMax(), 33);
  EXPECT_EQ(extra->GetAddOnCount(), 2);
  auto* info = extra->FindAddOn<ParticipantInfoAddOn>();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->QualifyingItem, nullptr);
  EXPECT_EQ(info->HasLeft, 0);
  // The same object is found under its base class, which is how code that knows only the base
  // reaches it.
  EXPECT_EQ(extra->FindAddOn<BaseParticipantInfoAddOn>(), info) << "found by its base class";

  auto* vehicle = extra->FindAddOn<DefaultVehicleInfoAddOn>();
  vehicle->gameobj = CObjectId("PIL_01");
  extra->AddFlagBits(0x01);
  // Put together from two places: the rider comes from the vehicle add-on, the flags from the
  // participant that carries both add-ons.
  const ParticipantInfo told = info->GetParticipantInfo();
  EXPECT_EQ(told.m_RiderId, CObjectId("PIL_01"));
  EXPECT_EQ(told.m_StatusFlags, 0x01);
  // Made outside any list, so no add-on is attached beforehand. With only the participant
  // information there is no rider to report, and that must not fail.
  Participant bare;
  ParticipantInfoAddOn* lonely = static_cast<ParticipantInfoAddOn*>(CreateParticipantInfoAddOn());
  ASSERT_TRUE(bare.AddAddOn(lonely));
  EXPECT_EQ(lonely->GetParticipantInfo().m_RiderId, CObjectId()) << "no vehicle information: an empty record";
}

// --- the sample database and set-ups

class RaceEventTest : public dbtest::DbFolderTest {
 protected:
  // The database has to be loaded before the catalog and the race event are used. The last lines
  // give the event pointers to the fixture's members, which is why a test can change an option
  // after this and still have the event see it.
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    namespace fs = std::filesystem;
    fs::create_directories("Data/DB");
    fs::create_directories("Data/Physics");
    fs::copy(fs::path(ZEPH_SAMPLE_DATA) / "DB", "Data/DB", fs::copy_options::recursive);
    // The two physics files describe the bike set-up and the riding aids. The settings of a
    // vehicle configuration are built from them.
    for (const char* file : {"BoxSettings.xml", "SkillSettings.xml"}) {
      fs::copy_file(fs::path(ZEPH_SAMPLE_DATA) / "Physics" / file, fs::path("Data/Physics") / file);
    }
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::LoadDataContents();
    DB::Load();
    DB::InitServices();
    SettingsPropertiesCatalog* catalog = SettingsPropertiesCatalog::GetInstance();
    ASSERT_TRUE(catalog->AddSettingsFile("Data/Physics/BoxSettings.xml"));
    ASSERT_TRUE(catalog->AddSettingsFile("Data/Physics/SkillSettings.xml"));

    // Attached before any participant is added, since the helpers below write the rider into an
    // add-on without a check.
    ASSERT_TRUE(list.AttachDefaultVehicleInfoAddOns());
    ASSERT_TRUE(list.AttachParticipantInfoAddOns());
    results.InitQuickRaceResults(8);
    data().AllParticipantsList = &list;
    data().Results = &results;
    data().m_pPlayerChoice = &choice;
    data().m_pRaceOptions = &raceOptions;
    data().m_pOptions = &options;
  }
  void TearDown() override {
    // The event lets go of its configurations first, while the catalog that their settings were
    // built from is still filled.
    raceEvent.Reset();
    for (PilotArray* array : m_registered) UnregisterDynamicPilotArray(array);
    // The catalog is one shared object, so its contents have to go before the next test adds the
    // same files again.
    SettingsPropertiesCatalog::GetInstance()->Clear();
    dbtest::DbFolderTest::TearDown();
  }

  // Gives access to the event's live data. After raceEvent.Reset the pointers set in SetUp are
  // cleared, so a test that goes on would have to set them again.
  RaceEventData& data() { return raceEvent.m_Data; }

  // A participant of the list riding the rider; its configuration among the racing vehicles with the
  // flags given.
  ParticipantId AddRacer(const char* participant, const char* rider, KIV::uint8 flags) {
    const ParticipantId id = RiderParticipant(participant);
    Participant* p = list.AddParticipant(id);
    // The rider is set before the vehicle is added, because the configuration is filled from this
    // add-on at that moment.
    p->FindAddOn<DefaultVehicleInfoAddOn>()->gameobj = CObjectId(rider);
    EXPECT_TRUE(raceEvent.AddRacingVehicle(id));
    EXPECT_TRUE(raceEvent.AddSessionParticipant(id));
    // Written last, over the flags that adding the vehicle took from the participant's bits. The
    // test thereby decides alone what kind of rider the race sees.
    raceEvent.FindVehicleConfiguration(id)->Flags = flags;
    return id;
  }
  // A session participant that only the list knows: simulated.
  ParticipantId AddSimulated(const char* rider) {
    const ParticipantId id = RiderParticipant(rider);
    // No racing vehicle is added, and that is what makes the rider a simulated one: Prepare builds
    // a configuration for it among SimulatedVehicles.
    list.AddParticipant(id)->FindAddOn<DefaultVehicleInfoAddOn>()->gameobj = CObjectId(rider);
    EXPECT_TRUE(raceEvent.AddSessionParticipant(id));
    return id;
  }
  void Register(PilotArray* array) {
    RegisterDynamicPilotArray(array);
    m_registered.push_back(array);
  }

  ParticipantsList list{32};
  RaceResult results;
  PlayerChoice choice;
  RaceOptions raceOptions;
  Options options;
  RaceEvent raceEvent;
  std::vector<PilotArray*> m_registered;
};

// The add-on stores little more than the rider's id. Team, vehicle and looks are found through the
// rider's record each time a configuration is filled.
TEST_F(RaceEventTest, VehicleInformationFillsTheConfiguration) {
  const ParticipantId player = RiderParticipant("Player0");
  Participant* owner = list.AddParticipant(player);
  owner->AddFlagBits(0x01);
  auto* info = owner->FindAddOn<DefaultVehicleInfoAddOn>();
  info->gameobj = CObjectId("PIL_01");
  info->m_bChampion = true;

  CVehicleCfg config;
  // Two ids are at play. The one passed in ends up in m_OwnerId, while ParticipantHash is the
  // participant that carries the add-on.
  info->FillVehicleInfo(RiderParticipant("SOURCE"), config);
  EXPECT_EQ(config.Pilot, CObjectId("PIL_01"));
  EXPECT_EQ(config.GfxPilot, CObjectId("GFX_PIL_01"));
  EXPECT_EQ(config.Team, CObjectId("TEAM_VORTA"));
  EXPECT_EQ(config.Vehicle, CObjectId("VEH_VORTA_450"));
  EXPECT_EQ(config.ParticipantHash, player) << "the owner is the participant";
  EXPECT_EQ(config.m_OwnerId, RiderParticipant("SOURCE"));
  EXPECT_EQ(config.PlayerIndex, 0);
  EXPECT_EQ(config.m_StatusFlags, 0x01);
  EXPECT_TRUE(config.m_bChampion);
  EXPECT_FALSE(config.m_CustomRider.m_bCustom);

  // A rider the database lacks, or whose team it lacks, changes nothing.
  DynamicPilot teamless;
  teamless.Key = CObjectId("REMOTE_CUSTOM_PILOT1");
  teamless.TeamKey = CObjectId("NO_SUCH_TEAM");
  PilotArray riders;
  riders.PushBack(&teamless);
  Register(&riders);
  for (const char* rider : {"NO_SUCH_RIDER", "REMOTE_CUSTOM_PILOT1"}) {
    SCOPED_TRACE(rider);
    info->gameobj = CObjectId(rider);
    // A new configuration each round, so that the defaults checked below can't be left from the
    // round before. Even m_bChampion, still true in the add-on, must not be copied.
    CVehicleCfg untouched;
    info->FillVehicleInfo(player, untouched);
    EXPECT_EQ(untouched.Pilot, CObjectId());
    EXPECT_EQ(untouched.ParticipantHash, CVehicleCfg().ParticipantHash);
    EXPECT_EQ(untouched.PlayerIndex, -1);
    EXPECT_FALSE(untouched.m_bChampion);
  }

  // A custom rider with a database rider's id is the one used.
  DynamicPilot shadow;
  shadow.Key = CObjectId("PIL_01");
  shadow.TeamKey = CObjectId("TEAM_KESTREL");
  shadow.HelmetId = CObjectId("HELMET_RED");
  shadow.RaceNumber = 77;
  // The array is registered already. The new rider is found without registering again, because the
  // registry refers to the array itself.
  riders.PushBack(&shadow);
  info->gameobj = CObjectId("PIL_01");
  CVehicleCfg custom;
  info->FillVehicleInfo(player, custom);
  EXPECT_EQ(custom.Team, CObjectId("TEAM_KESTREL"));
  EXPECT_TRUE(custom.m_CustomRider.m_bCustom);
  EXPECT_EQ(custom.m_CustomRider.m_Helmet, CObjectId("HELMET_RED"));
  EXPECT_EQ(custom.m_CustomRider.m_RaceNumber, 77);
}

// The race tells humans from computer riders by the configuration's flags alone: the list's player
// bit makes the local player's rider human, the computer bit a computer rider.
TEST_F(RaceEventTest, ARacingVehicleCarriesTheHumanOrComputerFlagOfItsParticipant) {
  struct Case {
    const char* participant;
    const char* rider;
    // The bits set on the participant in the list; the other field is what the configuration must
    // carry after the translation.
    KIV::uint8 listBits;
    KIV::uint8 expected;
  };
  // The last row sets neither bit, and the rider then counts as neither human nor computer: no
  // kind is assumed by default.
  const Case cases[] = {
      {"Player0", "PIL_01", 0x01, CVehicleCfg::kFlagHuman},
      {"PIL_04", "PIL_04", 0x02, CVehicleCfg::kFlagAI},
      {"PIL_05", "PIL_05", 0x00, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.participant);
    const ParticipantId id = RiderParticipant(c.participant);
    Participant* p = list.AddParticipant(id);
    ASSERT_NE(p, nullptr);
    p->FindAddOn<DefaultVehicleInfoAddOn>()->gameobj = CObjectId(c.rider);
    // Set before AddRacingVehicle, which reads the bits while it makes the configuration.
    p->AddFlagBits(c.listBits);
    ASSERT_TRUE(raceEvent.AddRacingVehicle(id));
    const CVehicleCfg* config = raceEvent.FindVehicleConfiguration(id);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->Flags, c.expected);
  }
  EXPECT_TRUE(raceEvent.FindVehicleConfiguration(RiderParticipant("Player0"))->IsLocalHuman());
  EXPECT_EQ(raceEvent.FindVehicleConfiguration(RiderParticipant("Player0"))->PlayerIndex, 0);
  EXPECT_TRUE(raceEvent.FindVehicleConfiguration(RiderParticipant("PIL_04"))->IsAI());
}

TEST_F(RaceEventTest, RacingVehiclesAndSessionParticipants) {
  const ParticipantId a = AddRacer("Player0", "PIL_01", 0x01);
  const ParticipantId b = AddRacer("PIL_04", "PIL_04", 0x20);
  // Adding a racer twice reports success and changes nothing, whereas adding a session participant
  // twice, below, reports false. Callers can't treat the two answers alike.
  EXPECT_TRUE(raceEvent.AddRacingVehicle(a)) << "racing already: nothing new";
  EXPECT_EQ(data().RacingVehicles.Count(), 2);
  EXPECT_EQ(raceEvent.FindVehicleConfiguration(b)->GetGridSlot(), 1);
  EXPECT_EQ(raceEvent.FindSessionParticipant(a)->m_RiderId, CObjectId("PIL_01"));
  EXPECT_FALSE(raceEvent.AddSessionParticipant(a)) << "the results hold it already";
  EXPECT_EQ(results.GetUsedCount(), 2);

  // Without a participants list the rider comes from the configuration.
  data().AllParticipantsList = nullptr;
  // Put straight into the other vehicles with a configuration made here. With the list gone, its
  // Pilot field is the only place the rider can come from.
  data().OtherVehicles.PushBack(VehicleEntry{RiderParticipant("OTHER"), MemNew<CVehicleCfg>()});
  data().OtherVehicles.Back().m_pConfig->Pilot = CObjectId("PIL_02");
  EXPECT_TRUE(raceEvent.AddSessionParticipant(RiderParticipant("OTHER")));
  EXPECT_EQ(raceEvent.FindSessionParticipant(RiderParticipant("OTHER"))->m_RiderId, CObjectId("PIL_02"));

  KIV::CGrowableArray<ParticipantId> order;
  // UNKNOWN has no configuration but still uses up a place: OTHER gets 0, UNKNOWN stands at 1, b
  // gets 2 and a gets 3.
  for (const ParticipantId& id : {RiderParticipant("OTHER"), RiderParticipant("UNKNOWN"), b, a}) order.PushBack(id);
  raceEvent.SetStartingOrder(order);
  EXPECT_EQ(data().GridOrder.Count(), 4);
  EXPECT_EQ(raceEvent.FindVehicleConfiguration(RiderParticipant("OTHER"))->m_GridSlotCopy, 0);
  EXPECT_EQ(raceEvent.FindVehicleConfiguration(b)->GetGridSlot(), 2);
  EXPECT_EQ(raceEvent.FindVehicleConfiguration(a)->GetGridSlot(), 3);
  EXPECT_FALSE(raceEvent.SetGridSlot(RiderParticipant("UNKNOWN"), 5));

  // Lent configurations outlive the reset.
  raceEvent.OwnsVehicles = false;
  // Kept from before the reset, since the event can no longer find the vehicle afterwards.
  CVehicleCfg* lent = raceEvent.FindVehicleConfiguration(a);
  raceEvent.Reset();
  EXPECT_EQ(data().RacingVehicles.Count(), 0);
  EXPECT_EQ(data().Results, nullptr);
  EXPECT_EQ(data().RandomSeed, -1);
  // Two racing vehicles and one other vehicle. As the event does not own them, it passes them on
  // through this list instead of deleting them.
  ASSERT_EQ(raceEvent.ReleasedVehicles.Count(), 3);
  EXPECT_EQ(raceEvent.ReleasedVehicles[0], lent);
  // Ownership is now the test's, so it deletes them, and then empties the list so that no pointer
  // to a deleted configuration stays in the event.
  for (CVehicleCfg* config : raceEvent.ReleasedVehicles) MemDelete(config);
  raceEvent.ReleasedVehicles.Clear();
}

// Six session participants are built up: two racers, two known simulated riders, one without a
// team, and one pushed in directly without a results item.
TEST_F(RaceEventTest, PrepareFillsResultsAndSimulatesTheOthers) {
  const ParticipantId a = AddRacer("Player0", "PIL_01", 0x01);
  const ParticipantId b = AddRacer("PIL_04", "PIL_04", 0x20);
  AddSimulated("PIL_02");
  AddSimulated("PIL_05");
  // A simulated rider whose team is unknown gets no configuration.
  DynamicPilot teamless;
  teamless.Key = CObjectId("REMOTE_CUSTOM_PILOT2");
  teamless.TeamKey = CObjectId("NO_SUCH_TEAM");
  PilotArray riders;
  riders.PushBack(&teamless);
  Register(&riders);
  AddSimulated("REMOTE_CUSTOM_PILOT2");
  // A session participant without an item gets one.
  data().SessionParticipants.PushBack(SessionParticipant{RiderParticipant("PIL_06"), CObjectId("PIL_06")});
  // The results list b before a: the grid order puts them back.
  results.SwapItems(0, 1);
  // After the swap, a's item is at index 1. The time stored here has to travel to a's
  // configuration during Prepare.
  results.GetQuickRaceItemResults(1)->TotalTime = 95.5f;  // a's stored time
  raceOptions.DisciplinaryFlags = true;

  raceEvent.Prepare();
  EXPECT_FLOAT_EQ(raceEvent.FindVehicleConfiguration(a)->Results.fRaceTime, 95.5f) << "stored results written back";
  // The first five participants got their items when they were added. The missing one is appended
  // at the end, at index 5.
  EXPECT_EQ(results.IndexOfParticipant(RiderParticipant("PIL_06")), 5);
  ASSERT_EQ(data().SimulatedVehicles.Count(), 3) << "PIL_02, PIL_05, PIL_06; the teamless rider gets none";
  const CVehicleCfg* simulated = data().SimulatedVehicles[0];
  EXPECT_EQ(simulated->ParticipantHash, RiderParticipant("PIL_02"));
  EXPECT_EQ(simulated->Team, CObjectId("TEAM_VORTA"));
  EXPECT_EQ(simulated->Flags, 2);
  EXPECT_TRUE(results.FindParticipant(RiderParticipant("PIL_02"))->IsStatic()) << "simulated results taken";
  // The two racers return to grid order, a in slot 0 and b in slot 1, undoing the swap made above.
  EXPECT_EQ(results.IndexOfParticipant(a), 0);
  EXPECT_EQ(results.IndexOfParticipant(b), 1);
  ASSERT_EQ(raceEvent.FlagSettings.Count(), DB::GetDisciplinaryFlagsIdCount());
  // One entry for each disciplinary flag in the database, made because the option was switched on.
  ASSERT_EQ(raceEvent.FlagSettings.Count(), 2);
  EXPECT_EQ(raceEvent.FlagSettings[0]->Id, CObjectId("FLAG_BLUE"));
  EXPECT_TRUE(raceEvent.FlagSettings[1]->Enabled);

  // The teamless rider leaves one configuration short: the next preparation builds them again.
  const CVehicleCfg* first = data().SimulatedVehicles[0];
  // Four riders are to be simulated but only three configurations exist, so the counts differ and
  // the whole set is built again.
  raceEvent.Prepare();
  ASSERT_EQ(data().SimulatedVehicles.Count(), 3);
  EXPECT_NE(data().SimulatedVehicles[0], first);
  EXPECT_EQ(raceEvent.FlagSettings.Count(), 2) << "built anew, not appended";
  // As many configurations as simulated riders: they stay.
  data().SessionParticipants.PopBack();
  // Without PIL_06, three simulated riders remain: PIL_02, PIL_05 and the teamless one. There are
  // three configurations, so the set is kept. Only the counts are compared, not which rider each
  // configuration belongs to.
  const CVehicleCfg* kept = data().SimulatedVehicles[0];
  raceEvent.Prepare();
  EXPECT_EQ(data().SimulatedVehicles[0], kept);
}

TEST_F(RaceEventTest, BehavioursReplaceTheSimulatedResults) {
  AddRacer("Player0", "PIL_01", 0x01);
  AddSimulated("PIL_02");
  // Two linked behaviours with different answers, root true and leaf false, so that each check
  // shows how the answers along the chain are combined.
  CountingBehaviour root;
  CountingBehaviour leaf;
  root.m_pNext = &leaf;
  leaf.answer = false;
  // A chain takes over what the event would otherwise do itself with the simulated results. The
  // configurations are still built.
  raceEvent.BehaviourChain = &root;
  raceEvent.Prepare();
  EXPECT_EQ(root.prepares + leaf.prepares, 2);
  ASSERT_EQ(data().SimulatedVehicles.Count(), 1);
  EXPECT_FALSE(results.FindParticipant(RiderParticipant("PIL_02"))->IsStatic()) << "not taken with a chain";

  // True and false give false. The false answer does not cut the chain short, as the two counted
  // calls show.
  EXPECT_FALSE(raceEvent.ResetResults()) << "every behaviour runs, the answers and-ed";
  EXPECT_EQ(root.resets + leaf.resets, 2);
  raceEvent.NotifyAfterSimulation();
  EXPECT_EQ(leaf.simulations, 1);
  // Prepare does not and the answers; it returns that of the last behaviour, here the leaf's
  // false.
  EXPECT_FALSE(CallBehaviourPrepare(&root, data())) << "the last behaviour's answer";
  // An empty chain answers false for Prepare but true for ResetResults: nothing was prepared,
  // while having nothing to reset is no failure.
  EXPECT_FALSE(CallBehaviourPrepare(nullptr, data()));
  EXPECT_TRUE(CallBehaviourResetResults(nullptr, data()));

  // The session's own behaviour keeps the static items.
  raceEvent.BehaviourChain = nullptr;
  // Prepared again without the chain, and this time the event takes the simulated results itself
  // and marks the item static.
  raceEvent.Prepare();
  ItemResults* item = results.FindParticipant(RiderParticipant("PIL_02"));
  ASSERT_TRUE(item->IsStatic());
  static_cast<QuickRaceItemResults*>(item)->TotalTime = 80.0f;
  DefaultRaceEventBehaviour own;
  // Reports success though it leaves the item alone. A static item has no race to fill it again,
  // so clearing it would lose the simulated time.
  EXPECT_TRUE(own.ResetResults(data()));
  EXPECT_FLOAT_EQ(static_cast<QuickRaceItemResults*>(item)->TotalTime, 80.0f);
}

TEST_F(RaceEventTest, NoResultsRecordSkipsTheResultSteps) {
  // Cleared before the helpers run, so that participants are added without results as well. Both
  // helpers still succeed, which shows that the results are optional there.
  data().Results = nullptr;
  const ParticipantId a = AddRacer("Player0", "PIL_01", 0x01);
  AddSimulated("PIL_02");
  raceEvent.Prepare();
  // The simulated rider still gets his configuration; only the steps that write results are left
  // out.
  EXPECT_EQ(data().SimulatedVehicles.Count(), 1);
  // Filling with nothing to fill counts as success, while resetting without results does not. The
  // handle below passes both answers on.
  EXPECT_TRUE(raceEvent.FillResultsFromRace(nullptr));
  EXPECT_FALSE(raceEvent.ResetResults());
  RaceEventHandle handle;
  // The handle has no event yet and answers false instead of failing.
  EXPECT_FALSE(handle.ResetResults());
  handle.Set(&raceEvent);
  EXPECT_TRUE(handle.FillResultsFromRace());
  EXPECT_NE(raceEvent.FindVehicleConfiguration(a), nullptr);
}

// Filling the settings joins four sources: the event's vehicles, the options, the player's choice
// and the database's set-ups. Human and computer riders get different values from them, which the
// tables below compare side by side.
TEST_F(RaceEventTest, FillRaceSettingsOnTheSampleData) {
  const ParticipantId human = AddRacer("Player0", "PIL_01", CVehicleCfg::kFlagHuman);
  const ParticipantId ai = AddRacer("PIL_04", "PIL_04", CVehicleCfg::kFlagAI);
  const ParticipantId hidden = AddRacer("PIL_02", "PIL_02", 0x80);  // a negative flags byte
  const ParticipantId other = RiderParticipant("PIL_03");
  data().OtherVehicles.PushBack(VehicleEntry{other, MemNew<CVehicleCfg>()});
  raceOptions.DisciplinaryFlags = true;
  raceOptions.TyreWear = true;
  raceOptions.SetTechProblem(CObjectId("TECH_AI"));
  options.SetSimulationLevelId(CObjectId("SIM_PRO"), 0);  // forces joint brakes and auto brake off
  // Switched on only to be overruled. The 0 expected for JoinedBrakes and Autobrake shows that the
  // simulation level wins over the player's own options.
  options.SetJointBrakes(true, 0);
  options.SetAutoBrake(1, 0);
  options.SetAutoTransmission(false, 0);
  options.SetSteeringHelp(false, 0);
  // These three reach the human rider only: they come out below as SixAxisEnabled 1,
  // SixAxisSensibility 7 and MoveSensibility 3, and as 0 for the computer rider.
  options.SetPlayerFlag(true, 0);
  options.SetPlayerValueA(7, 0);
  options.SetPlayerValueB(3, 0);
  choice.TrackId = CObjectId("TRK_ALDORIA_HILLS");
  choice.CurrentWeather = CObjectId("WC_RAIN");  // the track's wet set-up
  choice.m_bWeatherChanged = true;
  CAbsRaceSettings session;
  session.TyresCatalog = CObjectId("TYRES_MX");
  // The session's own settings are a source for the filling, not its target: the tyre catalog is
  // read from here and written into the vehicles.
  data().RaceSettings = &session;
  raceEvent.Prepare();

  CAbsRaceSettings race;
  ASSERT_TRUE(raceEvent.FillRaceSettings(race));
  // The entries are the event's configurations, lent to the race. The race must not delete them,
  // and they have to stay alive as long as it uses them.
  EXPECT_FALSE(race.OwnsEntries());
  // The counted vehicles are fewer than the listed ones: the other vehicle is in the list and not
  // in this number, so the number can't serve as the list's length.
  EXPECT_EQ(race.NumVehicles, 2);
  ASSERT_EQ(race.Partecipant.Count(), 3) << "two counted racers, then the other vehicle";
  EXPECT_EQ(race.Partecipant[0], raceEvent.FindVehicleConfiguration(human));
  EXPECT_EQ(race.Partecipant[1], raceEvent.FindVehicleConfiguration(ai));
  EXPECT_EQ(race.Partecipant[2], raceEvent.FindVehicleConfiguration(other));
  EXPECT_EQ(race.Partecipant[0]->m_TyresCatalog, CObjectId("TYRES_MX"));

  struct Expected {
    const char* setting;
    int human;
    int ai;
  };
  // Each row names a setting, then the value for the human and for the computer rider. The human's
  // riding aids follow the options, whereas the computer rider keeps transmission and brakes
  // automatic whatever the player chose.
  const Expected kRealism[] = {{"AutomaticTransmission", 0, 1}, {"JoinedBrakes", 0, 1}, {"Autobrake", 0, 2},
                               {"AutoRider", 1, 1},             {"SteeringAssistance", 0, 1},
                               {"SixAxisEnabled", 1, 0},        {"SixAxisSensibility", 7, 0},
                               {"MoveSensibility", 3, 0},       {"TyreDecay", 1, 0},
                               {"DistanceFactor", 6, 0},        {"TechnicalProblem", 0, 1},
                               {"TeamReliability", 80, 85}};
  const CVehicleCfg* humanConfig = raceEvent.FindVehicleConfiguration(human);
  const CVehicleCfg* aiConfig = raceEvent.FindVehicleConfiguration(ai);
  // Fatal on null, since the table's loop looks the settings up through these pointers.
  ASSERT_NE(humanConfig->m_pPhysicsRealismSettings, nullptr);
  ASSERT_NE(aiConfig->m_pPhysicsRealismSettings, nullptr);
  for (const Expected& e : kRealism) {
    SCOPED_TRACE(e.setting);
    EXPECT_EQ(humanConfig->m_pPhysicsRealismSettings->FindSetting(CObjectId(e.setting))->GetValue(), e.human);
    EXPECT_EQ(aiConfig->m_pPhysicsRealismSettings->FindSetting(CObjectId(e.setting))->GetValue(), e.ai);
  }
  // The set-ups: the bike's group with the track's wet set-up (the AI value for the AI rider).
  ASSERT_NE(humanConfig->m_pBoxSettings, nullptr);
  EXPECT_EQ(humanConfig->m_pBoxSettings->GetProperties()->id, CObjectId("BOX_VORTA_450"));
  EXPECT_EQ(humanConfig->m_pBoxSettings->FindSetting(CObjectId("RearSuspension"))->GetValue(), 3);
  EXPECT_EQ(aiConfig->m_pBoxSettings->GetProperties()->id, CObjectId("BOX_KESTREL_450"));
  // Each rider gets the set-up for the wet track on his own bike's group, with 3 for the human and
  // 2 for the computer rider.
  EXPECT_EQ(aiConfig->m_pBoxSettings->FindSetting(CObjectId("RearSuspension"))->GetValue(), 2);
  // Filling the settings also writes to the choice: with the weather changed, the track's stored
  // set-up becomes the player's current one.
  EXPECT_EQ(choice.GetPreset(0)->GetId(), CObjectId("SETUP_MX1_WET")) << "the player's current set-up";
  // The hidden rider is neither listed nor counted, but set up all the same.
  const CVehicleCfg* hiddenConfig = raceEvent.FindVehicleConfiguration(hidden);
  ASSERT_NE(hiddenConfig->m_pPhysicsRealismSettings, nullptr);
  EXPECT_EQ(hiddenConfig->m_PlayElements.Count(), 2);
  EXPECT_EQ(humanConfig->FindPlayElement(CObjectId("FLAG_BLACK"))->Enabled, true);

  // Half the race length; split screen; a challenge.
  raceOptions.SetRaceLengthPercentage(0.5f);
  choice.NumPlayers = 2;
  choice.m_bWeatherChanged = false;
  // Done after the first filling, which had put the wet set-up here. With the weather no longer
  // marked as changed, this dry one has to survive, and its 4 for the rear suspension is checked
  // below.
  choice.GetPreset(0)->CopySettings(*DB::FindIdealSettings(CObjectId("SETUP_MX1_DRY")));
  // The event points to this object, so the change reaches the next filling without being set
  // again.
  session.RaceType = EChallenge;
  CAbsRaceSettings second;
  ASSERT_TRUE(raceEvent.FillRaceSettings(second));
  // Read from the configuration again, since a second filling may have put other settings there
  // than the first.
  const BoxSettings* humanRealism = humanConfig->m_pPhysicsRealismSettings;
  EXPECT_EQ(humanRealism->FindSetting(CObjectId("DistanceFactor"))->GetValue(), 2);
  EXPECT_EQ(humanRealism->FindSetting(CObjectId("Autobrake"))->GetValue(), 0);
  EXPECT_EQ(aiConfig->m_pPhysicsRealismSettings->FindSetting(CObjectId("TechnicalProblem"))->GetValue(), 0)
      << "no technical problems in split screen";
  EXPECT_EQ(humanConfig->m_pBoxSettings->FindSetting(CObjectId("RearSuspension"))->GetValue(), 4)
      << "the player's own set-up";
  // A tiny race length clamps to the highest position.
  raceOptions.SetRaceLengthPercentage(1e-30f);
  CAbsRaceSettings tiny;
  ASSERT_TRUE(raceEvent.FillRaceSettings(tiny));
  EXPECT_EQ(humanConfig->m_pPhysicsRealismSettings->FindSetting(CObjectId("DistanceFactor"))->GetValue(), 10);
}

// A track that stores no set-up for the session's conditions leaves the player on his own set-up,
// even when the weather changed: the bike does not start with every setting at its first position.
TEST_F(RaceEventTest, AChangedWeatherOnATrackWithoutStoredSetUpsKeepsThePlayersOwn) {
  const ParticipantId human = AddRacer("Player0", "PIL_01", CVehicleCfg::kFlagHuman);
  // A track without stored set-ups for the conditions. The changed weather alone would otherwise
  // replace the player's set-up, as it does for TRK_ALDORIA_HILLS in the test above.
  choice.TrackId = CObjectId("SampleTrack");
  choice.CurrentWeather = CObjectId("WC_RAIN");
  choice.m_bWeatherChanged = true;
  // A recognisable set-up whose rear suspension is 3, so that its survival can be told from
  // settings left at their first position.
  choice.GetPreset(0)->CopySettings(*DB::FindIdealSettings(CObjectId("SETUP_MX1_WET")));
  raceEvent.Prepare();
  CAbsRaceSettings race;
  ASSERT_TRUE(raceEvent.FillRaceSettings(race));
  const CVehicleCfg* config = raceEvent.FindVehicleConfiguration(human);
  ASSERT_NE(config->m_pBoxSettings, nullptr);
  EXPECT_EQ(config->m_pBoxSettings->FindSetting(CObjectId("RearSuspension"))->GetValue(), 3)
      << "the player's own wet set-up";
}

// A running race whose entries are set by the test.
class EntriesRace : public racetest::TestRace {
 public:
  // Appends an entry the way a running race holds them, with the count as the next free index. The
  // results stay the caller's: the test declares them before the race, so they outlive it.
  void AddEntry(const ParticipantId& participant, CAbsVehicleResults* results) {
    auto* data = MemNew<CAbsVehicleData>();
    data->ParticipantHash = participant;
    data->Results = results;
    VehicleData[m_iParticipantCount++] = data;
  }
};

// The times travel from the race's entries to the stored items, matched by participant. Filling
// can be limited to some participants, and a reset brings the items back to no time.
TEST_F(RaceEventTest, ResultsFromTheRunningRace) {
  const ParticipantId a = AddRacer("Player0", "PIL_01", 0x01);
  const ParticipantId b = AddRacer("PIL_04", "PIL_04", 0x20);
  EXPECT_TRUE(raceEvent.FillResultsFromRace(nullptr)) << "no race: nothing filled";
  EXPECT_FLOAT_EQ(results.GetQuickRaceItemResults(0)->TotalTime, -1.0f);

  // Both results are marked as finished as well as timed, so the entries stand for riders who
  // completed the race.
  CAbsVehicleResults first;
  first.fRaceTime = 120.0f;
  first.bFinish = true;
  first.m_bFinishedOnTrack = true;
  CAbsVehicleResults second;
  second.fRaceTime = 125.0f;
  second.bFinish = true;
  second.m_bFinishedOnTrack = true;
  EntriesRace race;
  race.AddEntry(a, &first);
  race.AddEntry(b, &second);
  KIV::CGrowableArray<ParticipantId> filter;
  // Only b is let through. Its time of 125 is stored, while a's item stays at -1 even though the
  // race has 120 for it.
  filter.PushBack(b);
  RaceEventHandle handle(&raceEvent);
  EXPECT_TRUE(handle.FillResultsFromRace(filter));
  EXPECT_FLOAT_EQ(results.GetQuickRaceItemResults(0)->TotalTime, -1.0f) << "filtered out";
  EXPECT_FLOAT_EQ(results.GetQuickRaceItemResults(1)->TotalTime, 125.0f);
  // Without a filter every entry counts, so a's 120 arrives now.
  EXPECT_TRUE(handle.FillResultsFromRace());
  EXPECT_FLOAT_EQ(results.GetQuickRaceItemResults(0)->TotalTime, 120.0f);
  EXPECT_TRUE(handle.ResetResults());
  EXPECT_FLOAT_EQ(results.GetQuickRaceItemResults(0)->TotalTime, -1.0f);
}

// --- the session leaf

TEST_F(RaceEventTest, SessionStartsPlayedOrSimulated) {
  // The test's own kind, usable because it answers true to IsInstantiable.
  TestSession session;
  EXPECT_TRUE(session.GetClassID().IsA(ContainerClass::RaceEventContainer));
  EXPECT_TRUE(session.IsCompleted());
  RaceEvent* started = nullptr;
  EXPECT_EQ(session.Advance(started), 0) << "no configuration: played";
  EXPECT_EQ(started, &session.GetRaceEvent());
  // Advancing also connects the event to the session: its behaviours, and below its settings.
  // Until then the event can't be relied on to have either.
  EXPECT_EQ(session.GetRaceEvent().BehaviourChain, session.GetRaceEventBehaviour());
  EXPECT_EQ(session.GetRaceEvent().GetData().RaceSettings, &session.GetRaceSettings());
  // A session starts once. It takes a refresh to make it idle again, and applying the options
  // further down does just that.
  EXPECT_EQ(session.Advance(started), -1) << "started already";
  session.ApplyOptions(&raceOptions, &options);
  EXPECT_EQ(session.CurrentState, FSM_IDLE);
  EXPECT_EQ(session.GetRaceEvent().GetData().m_pRaceOptions, &raceOptions);
  EXPECT_EQ(session.Advance(started), 0) << "refreshed: started anew";

  EventConfig config;
  session.m_pEventConfig = &config;
  // Start answers from the configuration each time it is called, without the once-only rule of
  // Advance: 0 to play, 1 once simulation is required.
  EXPECT_EQ(session.Start(started), 0);
  config.EventSimulationRequired = true;
  EXPECT_EQ(session.Start(started), 1);

  session.SetResults(&results);
  EXPECT_EQ(session.GetRaceEvent().GetData().Results, &results);
  EventResult plain;
  // Results of a plain event don't fit a race. The event's pointer becomes null, so the race's
  // results set before do not linger in it.
  session.SetResults(&plain);
  EXPECT_EQ(session.GetRaceEvent().GetData().Results, nullptr) << "not a race's results";
  // A local object whose members get listed in the session's settings. Reset has to forget them
  // without deleting them, because they are not separate allocations.
  RaceElementSettings elements;
  elements.ApplyTimedSession(&session.GetRaceSettings(), &choice);
  EXPECT_EQ(session.GetRaceSettings().m_RaceElements.Count(), 1);
  EXPECT_TRUE(session.Reset());
  EXPECT_EQ(session.GetRaceSettings().m_RaceElements.Count(), 0) << "emptied, its records left alone";
}

// --- the race-element settings

TEST_F(RaceEventTest, StartingGridInSlotOrderCountedFromOne) {
  const ParticipantId ids[] = {AddRacer("A", "PIL_01", 0), AddRacer("B", "PIL_02", 0), AddRacer("C", "PIL_03", 0)};
  // A starts from slot 2, B from 0 and C from 1, so the grid must read B, C, A. The vehicles' own
  // order would give A, B, C.
  const int slots[] = {2, 0, 1};
  for (int i = 0; i < 3; ++i) raceEvent.SetGridSlot(ids[i], slots[i]);
  RaceElementSettings elements;
  CAbsRaceSettings race;
  // Called before anything is listed: the elements are members of another object, so the settings
  // must not treat them as their own to delete.
  race.BorrowEntries();
  elements.FillStartingGrid(&race, data().RacingVehicles);
  const auto& order = elements.m_StartingGrid.StartingOrder;
  ASSERT_EQ(order.Count(), 3);
  const ParticipantId expected[] = {ids[1], ids[2], ids[0]};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(order[i].Participant, expected[i].GetId());
    // Slots count from 0 and grid positions from 1, so B in slot 0 starts from position 1.
    EXPECT_EQ(order[i].Position, i + 1);
    EXPECT_EQ(order[i].RunningLap, 0);
  }
  ASSERT_EQ(race.m_RaceElements.Count(), 1);
  EXPECT_EQ(race.m_RaceElements[0], &elements.m_StartingGrid);
  // Filled a second time to show it can be repeated: the order is built anew with 3 entries, and
  // the element is not listed again.
  elements.FillStartingGrid(&race, data().RacingVehicles);
  EXPECT_EQ(race.m_RaceElements.Count(), 1) << "listed once";
  EXPECT_EQ(order.Count(), 3) << "emptied first";
}

TEST_F(RaceEventTest, LapSessionWeatherAndRidingAids) {
  RaceElementSettings elements;
  CAbsRaceSettings race;
  race.BorrowEntries();
  // Null race options are allowed and leave the settings as they were, with nothing listed.
  elements.ApplyLapSession(&race, &choice, nullptr);
  EXPECT_EQ(race.m_RaceElements.Count(), 0) << "nothing without race options";
  choice.SetCategoryId(CObjectId("MX1"));
  choice.SetWeekendId(CObjectId("WE_BRENNLAND"));
  // The full length, so that the weekend's 6 laps come out unscaled.
  raceOptions.SetRaceLengthPercentage(1.0f);
  elements.ApplyLapSession(&race, &choice, &raceOptions);
  EXPECT_EQ(elements.m_LapSession.Laps, 6) << "the championship's laps of the weekend";
  raceOptions.SetLapsCount(9);
  elements.ApplyLapSession(&race, &choice, &raceOptions);
  EXPECT_EQ(elements.m_LapSession.Laps, 9) << "forced laps";
  choice.SetWeekendId(CObjectId("NO_SUCH_WEEKEND"));
  // Choosing a length replaces the forced 9 laps. The count is then worked out again, and an
  // unknown weekend gives 3.
  raceOptions.SetRaceLengthPercentage(1.0f);
  elements.ApplyLapSession(&race, &choice, &raceOptions);
  EXPECT_EQ(elements.m_LapSession.Laps, 3) << "an unknown weekend";

  // An empty weather in the choice makes the race options decide. Once the choice has one of its
  // own, below, it is used even with no race options at all.
  choice.CurrentWeather = CObjectId();
  raceOptions.SetWeatherCondition(CObjectId("WC_RAIN"));
  elements.ApplyWeather(&race, &choice, &raceOptions, nullptr);
  // The choice and the options name a weather condition, WC_RAIN, while the race gets the weather
  // that the condition refers to, along with whether the track is wet.
  EXPECT_EQ(race.Weather, CObjectId("Rain"));
  EXPECT_TRUE(race.WetCondition);
  choice.CurrentWeather = CObjectId("WC_SUNNY");
  elements.ApplyWeather(&race, &choice, nullptr, nullptr);
  EXPECT_EQ(race.Weather, CObjectId("Sunny"));
  EXPECT_FALSE(race.WetCondition);

  // The level is set first to one that locks nothing, as SIM_PRO does in the settings test, so the
  // player's own choice about the markers counts.
  options.SetSimulationLevelId(CObjectId("SIM_STANDARD"), 0);  // nothing locked
  // Switched off for the second player only, since the markers are kept per player; the first
  // keeps them on.
  options.SetIdealTrajectoryEnabled(false, 1);
  elements.ApplyRidingAids(&race, &options);
  EXPECT_TRUE(elements.m_SplineHelper.Active[0].Active);
  EXPECT_FALSE(elements.m_SplineHelper.Active[1].Active);
  // The lap session and the weather were applied several times each and still count once.
  EXPECT_EQ(race.m_RaceElements.Count(), 3) << "laps, weather and markers";
  EXPECT_EQ(elements.m_LapSession.Id, CObjectId("RaceSession"));
}

}  // namespace
