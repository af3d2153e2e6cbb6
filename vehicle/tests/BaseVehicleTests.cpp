// The race vehicle with its component slots, the components file and its look-up, and the vehicle
// manager's look-ups and passes.
#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "gamelib/play/PlayComponent.h"
#include "ai/AIComponent.h"
#include "ai/AIManager.h"
#include "challenges/PhysicsSimulation.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/RaceSettings.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "net/BitStream.h"
#include "vehicle/ComponentsManager.h"
#include "vehicle/GameObjectComponent.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/VehicleSetupFiles.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace basevehicle_tests {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Two component classes of the tests' own: a kind and a class derived from it.
class KindComponent : public GameObjectComponent {
 public:
  // Answers with the same number that GetMetadata passes on as the class's id, so an instance and
  // its description cannot disagree. The static is computed from the name on the first call.
  const KIV::uint64& GetClassID() const override { return StaticId(); }
  static const KIV::uint64& StaticId() {
    static const KIV::uint64 s_id = CObjectId::ValueOfName("TestKindComponent");
    return s_id;
  }
  // The record is exactly one 32-bit value, which the state tests count on when they lay out the
  // bytes they expect. The casts carry a negative value through unchanged.
  void WriteState(NET::BitStream& stream) const override { stream.WriteUInt32(static_cast<KIV::uint32>(value)); }
  void ReadState(NET::BitStream& stream) override { value = static_cast<int>(stream.ReadUInt32()); }
  // Describing value as a property at its offset is what lets the value attribute of the XML file
  // reach the field. The class is not standard layout, hence the silenced offsetof warning around
  // it.
  static KIV::Metadata::Class* GetMetadata() {
    return DescribeClass<KindComponent, 1>(
        {"TestKindComponent", GameObjectComponent::GetMetadata(), StaticId(), "ClassID"},
        [](ClassProperties& p) { p.Add<GInt>("value", offsetof(KindComponent, value), sizeof(GInt)); });
  }
  int value = 0;
};
// Adds no state of its own: value and its reading and writing come from KindComponent. It differs
// by its class id, and its metadata names KindComponent's as the parent, so that a look-up of the
// parent's kind can accept it.
class DerivedComponent : public KindComponent {
 public:
  const KIV::uint64& GetClassID() const override {
    static const KIV::uint64 s_id = CObjectId::ValueOfName("TestDerivedComponent");
    return s_id;
  }
  static KIV::Metadata::Class* GetMetadata() {
    return DescribeClass<DerivedComponent>(
        {"TestDerivedComponent", KindComponent::GetMetadata(), CObjectId::ValueOfName("TestDerivedComponent"), "ClassID"});
  }
};
#pragma GCC diagnostic pop

// Gives each test a fresh components file with three configurations: one without any ids (value
// 10), one for TEAM_A holding the derived class (30) and one for TEAM_B (99). The different values
// tell a test which configuration answered.
class ComponentsFileTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    // Describes both test classes before a test loads the file that names them: building the
    // derived description asks for KindComponent's as its parent.
    DerivedComponent::GetMetadata();
    ASSERT_TRUE(MakeImage("data/ComponentsConfiguration.xml", R"(<?xml version="1.0"?>
<ComponentsManager>
  <Configuration>
    <Component ClassID="TestKindComponent" value="10"/>
  </Configuration>
  <Configuration vehicleID="BIKE_A" pilotID="PIL_A" teamID="TEAM_A">
    <Component ClassID="TestDerivedComponent" value="30"/>
  </Configuration>
  <Configuration vehicleID="BIKE_A" pilotID="PIL_A" teamID="TEAM_B">
    <Component ClassID="TestKindComponent" value="99"/>
  </Configuration>
</ComponentsManager>)"));
  }
};

TEST_F(ComponentsFileTest, ScoresAndTheBestConfigurationsComponent) {
  ComponentsManager* manager = ComponentsManager::Load();
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->Configuration.Count(), 3);
  const ComponentsConfiguration& fallback = *manager->Configuration[0];
  const ComponentsConfiguration& exact = *manager->Configuration[1];
  const CObjectId bike("BIKE_A"), pilot("PIL_A"), team("TEAM_A"), other("TEAM_C");
  // One point for each id that agrees. A configuration that names no ids fits everybody with 0,
  // while a single id that differs gives -1 however many others agree: TEAM_C fails here although
  // the bike and the pilot match.
  EXPECT_EQ(fallback.MatchScore(bike, pilot, team), 0);
  EXPECT_EQ(exact.MatchScore(bike, pilot, team), 3);
  EXPECT_EQ(manager->Configuration[2]->MatchScore(bike, pilot, team), -1);  // another team: skipped
  EXPECT_EQ(exact.MatchScore(bike, pilot, other), -1);

  const CObjectId kind("TestKindComponent");
  // The configurations score 0, 3 and -1 for this rider, so the one with 3 points answers. The
  // cast is valid for either class, since DerivedComponent is a KindComponent.
  auto* found = static_cast<KindComponent*>(manager->FindComponent(bike, pilot, team, kind));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->value, 30);  // the derived class answers for its ancestor's kind
  // For TEAM_C both team configurations score -1, which leaves the one without ids and its value
  // 10.
  found = static_cast<KindComponent*>(manager->FindComponent(bike, pilot, other, kind));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->value, 10);
  // A rider with a matching configuration still gets null for a kind that none of the
  // configurations contains.
  EXPECT_EQ(manager->FindComponent(bike, pilot, team, CObjectId("Damage")), nullptr);
  // What Load returns is the caller's to destroy. The components found through it are not used
  // after this.
  DestroyComponentsManager(manager);
  EXPECT_EQ(ComponentsManager::Load("missing.xml"), nullptr);
}

// Vehicles set up together read the file from one parse of it, each making components of its own;
// the parse is that of the file when first read, and only the scope's thread, inside the scope,
// takes it.
TEST_F(ComponentsFileTest, VehiclesSetUpTogetherShareOneParseOfTheFile) {
  const CObjectId bike("BIKE_A"), pilot("PIL_A"), team("TEAM_A"), kind("TestKindComponent");
  // Loads, looks up, copies the number and destroys the manager again, so that each call is a
  // complete reading. The results -1 (no manager) and -2 (no component) cannot be mistaken for a
  // value from the file.
  auto valueRead = [&]() {
    ComponentsManager* manager = ComponentsManager::Load();
    if (manager == nullptr) return -1;
    auto* found = static_cast<KindComponent*>(manager->FindComponent(bike, pilot, team, kind));
    const int value = found != nullptr ? found->value : -2;
    DestroyComponentsManager(manager);
    return value;
  };
  // Replaces the whole file by a single configuration, so the number read back tells which state
  // of the file was parsed. A failing ASSERT_TRUE leaves just this lambda, not the test that calls
  // it.
  auto rewrite = [&](int value) {
    ASSERT_TRUE(MakeImage("data/ComponentsConfiguration.xml",
                          "<ComponentsManager><Configuration vehicleID=\"BIKE_A\" pilotID=\"PIL_A\" teamID=\"TEAM_A\">"
                          "<Component ClassID=\"TestDerivedComponent\" value=\"" +
                              std::to_string(value) + "\"/></Configuration></ComponentsManager>"));
  };
  {
    // The scope refers to files, so it is declared second and therefore ends first.
    VehicleSetupFiles files;
    const VehicleSetupFiles::Scope scope(files);
    ComponentsManager* first = ComponentsManager::Load();
    ComponentsManager* second = ComponentsManager::Load();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Two managers were loaded but one document is held: the second Load took the parse of the
    // first.
    EXPECT_EQ(files.GetDocumentCount(), 1);
    auto* a = static_cast<KindComponent*>(first->FindComponent(bike, pilot, team, kind));
    auto* b = static_cast<KindComponent*>(second->FindComponent(bike, pilot, team, kind));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b) << "each vehicle its own component";
    // Sharing the parse must not mean sharing components: changing one vehicle's value leaves the
    // other's as the file gave it.
    a->value = 31;
    EXPECT_EQ(b->value, 30);
    DestroyComponentsManager(first);
    DestroyComponentsManager(second);

    // The file on disk now says 40, yet a reading inside the scope still gives 30, because the
    // document was parsed before the change.
    rewrite(40);
    EXPECT_EQ(valueRead(), 30) << "the scope's parse";
    // Starts at a number that valueRead cannot return here. The join ends the thread before the
    // check, so reading other is free of a race.
    int other = 0;
    std::thread([&] { other = valueRead(); }).join();
    EXPECT_EQ(other, 40) << "another thread reads the file itself";
    {
      // A nested scope with files of its own starts without any document, so it parses the changed
      // file and gives 40. Its end must put the outer scope back in force rather than leave none,
      // which the next reading shows by giving 30 again.
      VehicleSetupFiles inner;
      const VehicleSetupFiles::Scope innerScope(inner);
      EXPECT_EQ(valueRead(), 40);
    }
    EXPECT_EQ(valueRead(), 30) << "the outer scope is back";
    for (int i = 0; i < 2; ++i) EXPECT_EQ(ComponentsManager::Load("missing.xml"), nullptr) << i;
    // One document for the components file and one for the missing file, although the missing one
    // was asked for twice. The inner scope's parse does not count here, as it went into the inner
    // files.
    EXPECT_EQ(files.GetDocumentCount(), 2) << "the missing file is kept, without a root, for the second reader";
  }
  EXPECT_EQ(valueRead(), 40) << "after the scope the file is read again";
}

TEST_F(ComponentsFileTest, SetupTakesTheVehiclesComponents) {
  CVehicleCfg cfg;
  // These ids score 3 with the TEAM_A configuration, whose only component is of the tests' own
  // kind, so the set-up finds a configuration but nothing for the slots it fills.
  cfg.Vehicle = CObjectId("BIKE_A");
  cfg.Pilot = CObjectId("PIL_A");
  cfg.Team = CObjectId("TEAM_A");
  cfg.Flags = CVehicleCfg::kFlagHuman;
  CAbsRaceSettings settings;
  CZL_BaseVehicle vehicle;
  vehicle.SetUpComponents(&cfg, &settings);
  EXPECT_TRUE(vehicle.IsSetUp());
  EXPECT_TRUE(vehicle.IsLocalHuman());
  EXPECT_EQ(vehicle.PilotId, cfg.Pilot);
  EXPECT_EQ(vehicle.GetSlotCount(), CZL_BaseVehicle::kSlotCount);
  // No configuration names the kinds the vehicle asks for: every slot stays empty.
  for (int slot = 0; slot < CZL_BaseVehicle::kSlotCount; ++slot) EXPECT_EQ(vehicle.GetComponent(slot), nullptr) << slot;
  // The race's physics side makes the vehicle's physics component, driven by the human.
  ASSERT_NE(vehicle.GetPhysicsComponent(), nullptr);
  // Compares the whole flags word instead of testing one bit, so any further flag set during the
  // set-up fails too.
  EXPECT_EQ(vehicle.GetPhysicsComponent()->m_uiFlags, CZL_PhysicsComponent::kFlagHuman);
  EXPECT_EQ(vehicle.GetEventSender(), vehicle.GetPhysicsComponent());
}

// SetActive writes both flags, visibility following activity, while SetVisible can show only an
// active vehicle. Hiding an active vehicle lasts until the next SetActive(true), even when that
// changes nothing else.
TEST(BaseVehicleTest, ActiveAndVisible) {
  CZL_BaseVehicle vehicle;
  EXPECT_TRUE(vehicle.IsActive && vehicle.IsVisible);
  vehicle.SetActive(false);
  EXPECT_FALSE(vehicle.IsActive || vehicle.IsVisible);
  vehicle.SetVisible(true);  // inactive: stays invisible
  EXPECT_FALSE(vehicle.IsVisible);
  vehicle.SetActive(true);
  EXPECT_TRUE(vehicle.IsVisible);
  vehicle.SetVisible(false);
  vehicle.SetActive(true);  // the same value still sets the visibility
  EXPECT_TRUE(vehicle.IsVisible);
  // The reflected actions.
  const KIV::Metadata::Action* deactivate = CZL_BaseVehicle::GetMetadata()->GetAction("Deactivate");
  ASSERT_NE(deactivate, nullptr);
  // The action is found by its name in the metadata and invoked on the object, and must have the
  // same effect as the direct call.
  deactivate->Invoke(&vehicle);
  EXPECT_FALSE(vehicle.IsActive);
  CZL_BaseVehicle::GetMetadata()->GetAction("Activate")->Invoke(&vehicle);
  EXPECT_TRUE(vehicle.IsActive);
}

// A component handed to the vehicle is the vehicle's: the one it replaces leaves the race's simulation
// and is freed (the sanitizer build sees a leak or a double free), and the race hears the new one.
TEST(BaseVehicleTest, AReplacedPhysicsComponentLeavesTheSimulationAndTheRaceHearsItsSuccessor) {
  PhysicsSimulation simulation(4);
  CZL_BaseVehicle vehicle;
  auto* first = MemNew<CZL_PhysicsComponent>(CObjectId("TB"), false);
  vehicle.SetPhysicsComponent(first);
  // Makes the first component the event sender as well, so that the checks below can see the
  // sender move to the successor and then to null.
  vehicle.SetEventSender(first);
  simulation.AddVehicle(first);
  ASSERT_EQ(simulation.GetVehicleCount(), 1);
  auto* second = MemNew<CZL_PhysicsComponent>(CObjectId("TB"), false);
  vehicle.SetPhysicsComponent(second);
  EXPECT_EQ(vehicle.GetPhysicsComponent(), second);
  // The replaced component was the simulation's one vehicle, and its successor is not entered in
  // its place: a caller that wants it simulated has to add it.
  EXPECT_EQ(simulation.GetVehicleCount(), 0);
  EXPECT_EQ(vehicle.GetEventSender(), second);
  // Setting the component already held must not be treated as a replacement, which would free the
  // object the vehicle goes on using.
  vehicle.SetPhysicsComponent(second);  // the same one again stays
  EXPECT_EQ(vehicle.GetPhysicsComponent(), second);
  // Null takes the component away without a successor. The event sender has to go with it, or it
  // would point at a freed object.
  vehicle.SetPhysicsComponent(nullptr);
  EXPECT_EQ(vehicle.GetPhysicsComponent(), nullptr);
  EXPECT_EQ(vehicle.GetEventSender(), nullptr);
}

// Stands in for a control device: hands out its two values and takes them back in the same order,
// so that an exchange of the two on the way through the stream shows up in the fields.
class TwoValues : public InputPeripheral::Handler {
 public:
  void GetLastInputs(float& a, float& b) const override {
    a = first;
    b = second;
  }
  void SetLastInputs(float a, float b) override {
    first = a;
    second = b;
  }
  float first = 0.0f, second = 0.0f;
};

TEST(BaseVehicleTest, StateRoundTripRestoresEachValueToItsPlace) {
  CZL_BaseVehicle vehicle;
  vehicle.InitComponentSlots();
  TwoValues handler;
  handler.first = 0.25f;
  handler.second = -0.75f;
  InputPeripheral peripheral;
  peripheral.SetHandler(&handler);
  vehicle.SetInputPeripheral(&peripheral);
  KindComponent damage;
  damage.value = 7;
  vehicle.SetDamageComponent(&damage);
  EXPECT_EQ(vehicle.GetInputPeripheral(), &peripheral);
  EXPECT_EQ(vehicle.GetDamageComponent(), &damage);

  KIV::uint8 buffer[64] = {};
  NET::BitStream out;
  out.SetBuffer(buffer, sizeof(buffer));
  // The component records come first and the active flag last, as a single bit. Reading has to
  // keep this order, because the stream holds no marks between the parts.
  vehicle.WriteState(out);
  vehicle.WriteActiveState(out);
  // The peripheral writes the second value first.
  EXPECT_EQ(std::bit_cast<float>(static_cast<KIV::uint32>(buffer[0] | buffer[1] << 8 | buffer[2] << 16 | buffer[3] << 24)),
            -0.75f);
  // Wipes the live values and deactivates the vehicle, so that the checks below can pass only with
  // what comes out of the buffer.
  handler.first = handler.second = 0.0f;
  damage.value = 0;
  vehicle.SetActive(false);
  NET::BitStream in = NET::BitStream::BitStreamOnBuffer(buffer, sizeof(buffer));
  vehicle.ReadState(in);
  EXPECT_EQ(handler.first, 0.25f);
  EXPECT_EQ(handler.second, -0.75f);
  EXPECT_EQ(damage.value, 7);
  vehicle.ReadActiveState(in, false);  // only consumes the bit
  EXPECT_FALSE(vehicle.IsActive);
  NET::BitStream again = NET::BitStream::BitStreamOnBuffer(buffer, sizeof(buffer));
  // The position counts bits and the active flag was the last one written, so one step back from
  // the writer's end lands on it. This time the second argument is true and the bit is applied.
  again.SetPosition(out.GetPosition() - 1);
  vehicle.ReadActiveState(again, true);
  EXPECT_TRUE(vehicle.IsActive);
}

// With every slot filled, the record holds the records of the slots that keep state, in slot order
// (the AI, the peripheral's two values, the co-driver, the damage), and nothing of the others.
TEST(BaseVehicleTest, TheRecordHoldsTheStateSlotsInSlotOrder) {
  CZL_BaseVehicle vehicle;
  vehicle.InitComponentSlots();
  TwoValues handler;
  handler.first = 0.25f;
  handler.second = -0.75f;
  InputPeripheral peripheral;
  peripheral.SetHandler(&handler);
  // One class serves for all three slots, so only the values 3, 6 and 10 tell the records apart in
  // the stream.
  KindComponent ai, codriver, damage;
  ai.value = 3;
  codriver.value = 6;
  damage.value = 10;
  // The setters run in another order than the slots: the damage is set first but recorded last,
  // and the AI the other way round. This shows that the slot decides the place in the record, not
  // the time of setting.
  vehicle.SetDamageComponent(&damage);
  vehicle.SetSoundComponent(nullptr);
  vehicle.SetCodriverComponent(&codriver);
  vehicle.SetGraphicComponent(nullptr);
  vehicle.SetInputPeripheral(&peripheral);
  vehicle.SetSoundInputProvider(nullptr);
  vehicle.SetAIComponent(&ai);
  vehicle.SetGrassManager(nullptr);
  // Four of the eight setters above were given null, and still each of these entries must be
  // there: an entry says that the slot is filled, not that it has a component.
  for (int slot : {0, 3, 5, 6, 7, 8, 9, 10}) EXPECT_NE(vehicle.m_Slots[slot], nullptr) << slot;

  NET::BitStream out;
  vehicle.WriteState(out);
  ASSERT_FALSE(out.HasFailed());
  NET::BitStream expected;
  // The expected stream is AI 3, the peripheral's second value, its first, co-driver 6 and damage
  // 10. The floats are written as their bit patterns, since the comparison is made on raw bytes.
  for (KIV::uint32 value : {3u, std::bit_cast<KIV::uint32>(-0.75f), std::bit_cast<KIV::uint32>(0.25f), 6u, 10u}) {
    expected.WriteUInt32(value);
  }
  // Equal positions are required first, so a record that is too long or too short stops the test
  // before the bytes are compared.
  ASSERT_EQ(out.GetPosition(), expected.GetPosition());
  EXPECT_EQ(std::vector<KIV::uint8>(out.GetData(), out.GetData() + out.GetByteLength()),
            std::vector<KIV::uint8>(expected.GetData(), expected.GetData() + expected.GetByteLength()));
}

// A manager's vehicles from settings built in code.
CAbsRaceSettings* Settings(const std::vector<KIV::uint8>& flags) {
  // The caller owns the result and frees it with MemDelete, after the manager that was set up from
  // it has gone.
  auto* settings = MemNew<CAbsRaceSettings>();
  for (size_t i = 0; i < flags.size(); ++i) {
    auto* cfg = MemNew<CVehicleCfg>();
    cfg->Flags = flags[i];
    // Participants are called P0, P1 and so on by their place in the list, which makes FindVehicle
    // with P2 answer with item 2.
    cfg->ParticipantHash = ParticipantId::ParticipantIdFromId(CObjectId(("P" + std::to_string(i)).c_str()));
    settings->Partecipant.PushBack(cfg);
  }
  // The count is a field of its own beside the list and has to be set to agree with it.
  settings->NumVehicles = static_cast<int>(flags.size());
  return settings;
}

TEST(BaseVehicleManagerTest, LookupsAndBounds) {
  // In order: an AI rider, a remote human, another AI rider and two local humans. Item 3 is
  // therefore the first local vehicle, although item 4 would qualify as well.
  CAbsRaceSettings* settings = Settings({0x20, 0x03, 0x20, 0x01, 0x01});
  {
    CZL_BaseVehicleManager manager;
    // The manager enters itself in the registry when constructed. The inner block ends its life
    // before the last check, which expects the entry to be gone.
    EXPECT_EQ(KIV::MetadataRegistry::GetInstance()->GetEntry("Race.VehicleManager")->m_pObject, &manager);
    manager.SetVehicles(settings, false);
    ASSERT_EQ(manager.GetVehicleCount(), 5);
    EXPECT_EQ(manager.GetItem(-1), nullptr);
    EXPECT_EQ(manager.GetItem(5), nullptr);
    ASSERT_NE(manager.GetItem(4), nullptr);
    EXPECT_STREQ(manager.GetItem(4)->UniqueName.c_str(), "Vehicle_4");
    EXPECT_EQ(manager.GetItem(2)->GetIndex(), 2);
    // The remote human (flags 3) and the AI rider are passed over.
    EXPECT_EQ(manager.FindFirstLocalVehicle(), manager.GetItem(3));
    EXPECT_EQ(manager.FindVehicle(CObjectId("P2")), manager.GetItem(2));
    EXPECT_EQ(manager.FindVehicle(CObjectId("P9")), nullptr);
    EXPECT_EQ(manager.FindVehicleIndex(nullptr), -1);
    EXPECT_EQ(manager.GetHighestLap(), 0);
    // Standings in vehicle order while there is no play manager.
    EXPECT_EQ(manager.GetVehicleAhead(0, false, false), -1);
    // The second argument lets the search go round the end of the standings: ahead of the first
    // vehicle there is nobody (-1) without it, and the last one, 4, with it.
    EXPECT_EQ(manager.GetVehicleAhead(0, true, false), 4);
    EXPECT_EQ(manager.GetVehicleBehind(4, false, false), -1);
    // The third argument passes over inactive vehicles: 1 is directly behind 0 but switched off,
    // so the answer is 2.
    manager.GetItem(1)->SetActive(false);
    EXPECT_EQ(manager.GetVehicleBehind(0, false, true), 2);
    for (int i = 0; i < 5; ++i) manager.GetItem(i)->SetActive(i == 2);
    EXPECT_EQ(manager.GetVehicleBehind(2, true, true), -1);  // round once without another active one
    manager.StartRace(true, 1.0f);
    manager.PostPhysicsUpdate(0.5f);
    manager.PostPhysicsUpdate(0.25f);
    EXPECT_FLOAT_EQ(manager.GetAccumulatedTime(), 0.75f);
    manager.StartRace(true, 1.0f);  // a new start puts the time back
    EXPECT_EQ(manager.GetAccumulatedTime(), 0.0f);
    // Linear between the two times: 1 + (3 - 1) * 0.25 = 1.5, replacing the accumulated time
    // rather than adding to it.
    manager.InterpolateAccumulatedTime(1.0f, 3.0f, 0.25f);
    EXPECT_FLOAT_EQ(manager.GetAccumulatedTime(), 1.5f);
  }
  EXPECT_EQ(KIV::MetadataRegistry::GetInstance()->GetEntry("Race.VehicleManager"), nullptr);
  MemDelete(settings);
}

TEST(BaseVehicleManagerTest, GhostsNeverTakeLoopsPastTheVehicles) {
  CZL_GenericManager manager;
  KIV::CGrowableArray<CZL_BaseVehicle*> vehicles;
  vehicles.PushBack(nullptr);
  vehicles.PushBack(nullptr);
  // Two vehicles and three ghosts give 5 processed, but the loop count stays at the 2 entries the
  // list really has. The entries may be null here because only the counts are checked.
  manager.Init(2, 3, true, &vehicles);
  EXPECT_EQ(manager.GetProcessedCount(), 5);
  EXPECT_EQ(manager.GetLoopCount(), 2);
  EXPECT_EQ(manager.GetItem(2), nullptr);
  // Without a list there is nothing to loop over, so the loop count is 0 while the processed count
  // is still the 2 asked for. The second Init replaces the first one's counts.
  manager.Init(2, 3, false, nullptr);
  EXPECT_EQ(manager.GetProcessedCount(), 2);
  EXPECT_EQ(manager.GetLoopCount(), 0);
  vehicles.Free();
}

TEST(BaseVehicleManagerTest, TooManyVehiclesAreCutToTwentyNine) {
  // 31 participants are two more than the manager takes. Its count and its list must be cut
  // together, or a loop over the count would run past the list.
  CAbsRaceSettings* settings = Settings(std::vector<KIV::uint8>(31, 0x20));
  {
    CZL_BaseVehicleManager manager;
    manager.SetVehicles(settings, false);
    EXPECT_EQ(manager.GetVehicleCount(), CZL_BaseVehicleManager::kMaxVehicles);
    EXPECT_EQ(manager.GetVehicles().Count(), CZL_BaseVehicleManager::kMaxVehicles);
  }
  MemDelete(settings);
}

// The frame's order as the AI sees it: the AI's update comes before the play manager's update
// (which gives the components the race time).
constexpr float kNoRaceTime = -1.0f;
// Writes one log line per update, saying whether the owner's play component still has the race
// time the test put there. If it has, the play manager has not updated the component yet. The
// other overrides do nothing.
class OrderAI : public CZL_AIComponent {
 public:
  explicit OrderAI(std::vector<std::string>& log) : m_log(log) {}
  void SetHumanControlled() override {}
  void StartAIDriving() override {}
  void SetRemoteGhost() override {}
  KIV::int8 ComputeSteer(const CZL_SplineInfo*, float) override { return 0; }
  void RequestRespawn(const CZL_SplineInfo*, int) override {}
  void BuildStateMachine() override {}
  void Update(KIV::int32*, float) override {
    const CZL_BaseVehicle* vehicle = GetOwner();
    // Without an owner or a play component the shorter text is logged, which the test does not
    // accept.
    const CZL_PlayComponent* play = vehicle != nullptr ? CZL_PlayComponent::Of(*vehicle) : nullptr;
    m_log.push_back(play != nullptr && play->RaceTime == kNoRaceTime ? "AI update before the play update" : "AI update");
  }

 private:
  std::vector<std::string>& m_log;
};

TEST(BaseVehicleManagerTest, TheAIRunsBetweenThePlayPreUpdateAndThePlayUpdate) {
  std::vector<std::string> log;
  OrderAI ai(log);
  CAbsRaceSettings* settings = Settings({0x20});
  {
    CZL_BaseVehicleManager manager;
    manager.SetVehicles(settings, false);
    // A rider off any line: the tracking finds no side distance.
    CZL_PlayComponent component;
    component.SideDistanceFromSpline = 5.0f;
    component.RaceTime = kNoRaceTime;
    manager.GetItem(0)->m_poPlayComponent = &component;
    manager.GetItem(0)->SetAIComponent(&ai);
    // The AI finds the play component through its owner, so the owner is set here explicitly.
    ai.SetOwner(manager.GetItem(0));
    // Drops whatever the set-up may have logged, leaving the lines of the one frame below.
    log.clear();
    manager.PrePhysicsUpdate(1.0f / 60.0f);
    EXPECT_NE(component.RaceTime, kNoRaceTime) << "the play manager updated the component";
    // The play component is declared after the manager and so destroyed before it. Taking both
    // pointers back keeps the vehicle from holding objects of the test when the manager is
    // destroyed.
    manager.GetItem(0)->m_poPlayComponent = nullptr;
    manager.GetItem(0)->SetAIComponent(nullptr);
  }
  MemDelete(settings);
  // Comparing the whole log also checks that the AI was updated exactly once in the frame.
  EXPECT_EQ(log, (std::vector<std::string>{"AI update before the play update"}));
}

// The race's vehicle set-up: every vehicle numbered in its components, the wet track on every bike,
// then the AI manager and the play manager with the settings' ghosts (counted only when asked for).
TEST(BaseVehicleManagerTest, SetVehiclesNumbersEveryVehicleThenSetsUpTheManagersWithTheGhosts) {
  CAbsRaceSettings* settings = Settings({0x01, 0x20});
  // The settings name three ghosts in both passes. Whether they count depends on the argument
  // alone: 2 processed without them, 2 + 3 = 5 with them, while the vehicle count stays 2.
  settings->NumGhosts = 3;
  for (bool addGhosts : {false, true}) {
    CZL_BaseVehicleManager manager;
    manager.SetVehicles(settings, addGhosts);
    const CZL_AIManager* ai = CZL_AIManager::Existing(manager);
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->GetVehicleCount(), 2);
    EXPECT_EQ(ai->GetProcessedCount(), addGhosts ? 5 : 2);
    const CZL_PlayManager* play = CZL_PlayManager::Existing(manager);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->GetVehicleCount(), 2);
    EXPECT_EQ(play->GetProcessedCount(), addGhosts ? 5 : 2);
    ASSERT_EQ(play->GetVehicles().Count(), 2);
    // The play manager must hold the same vehicle objects as the vehicle manager, not others of
    // equal content.
    EXPECT_EQ(play->GetItem(1), manager.GetItem(1));
    EXPECT_STREQ(manager.GetItem(1)->UniqueName.c_str(), "Vehicle_1");
  }
  MemDelete(settings);
}

}  // namespace basevehicle_tests
