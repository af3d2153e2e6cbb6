// The race start's graphic module: each race state raises its gate and box events once, moves the
// gate's tagged nodes, and gives the riders the animation set of the moment; the local riders go to
// the box and take the park-ferme end animations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gclib/modules/StartingRaceEventModule.h"
#include "libs/gamelib/tests/RaceTestSupport.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace starting_race_tests {

using GraphicModule::IStartingRaceAnimationAccess;
using GraphicModule::StartingRaceEventModule;

// Records what the module asks of the vehicles' animation.
class FakeAnimation : public IStartingRaceAnimationAccess {
 public:
  // Adds one node per vehicle, and only for the gate's tag. With the fixture's two vehicles the
  // module therefore holds two nodes, and each gate move is logged twice.
  void CollectTaggedNodes(CZL_BaseVehicle*, KIV::uint64 tag, KIV::CGrowableArray<Node>& out) override {
    if (tag == StartingRaceEventModule::kGateNodeTag) out.PushBack(&gate);
  }
  Node FindDriverEntry(CZL_BaseVehicle*) override { return &gate; }
  // State and value are joined without a separator: state 0 with value 1 reads "node 01".
  void SetNodeState(Node, int state, int value) override { log.push_back("node " + std::to_string(state) + std::to_string(value)); }
  // The set is recognised by its hash. Any hash other than these two is logged as "set race", so
  // that entry says only that the set was neither of them.
  void SetAnimationSet(CZL_BaseVehicle*, KIV::uint64 set) override {
    log.push_back(set == KIV::Hash64("GateSelection") ? "set gate" : set == KIV::Hash64("EndRace") ? "set end" : "set race");
  }
  void HoldAnimation(CZL_BaseVehicle*) override { log.push_back("hold"); }
  // The prefix comes from the vehicle's config, so a config must be attached. Playing "Box" with
  // mode 2 on the human's vehicle gives "local Box2".
  void PlayAnimation(CZL_BaseVehicle* vehicle, const char* name, int mode) override {
    log.push_back(std::string(vehicle->GetConfig()->IsLocalHuman() ? "local " : "ai ") + name + std::to_string(mode));
  }
  void PlaceInBox(CZL_BaseVehicle*) override { log.push_back("box"); }
  void SetVehicleActive(CZL_BaseVehicle* vehicle, bool active) override {
    log.push_back(std::string(vehicle->GetConfig()->IsLocalHuman() ? "local " : "ai ") + (active ? "on" : "off"));
  }
  // Only its address is used, as a node handle that is not null; the number is never read.
  int gate = 0;
  std::vector<std::string> log;
};

// All six handlers append to one list, so a test sees the order across the event paths as well as
// an event raised twice.
struct EventLog {
  void Hide() { events.push_back("hide"); }
  void Show() { events.push_back("show"); }
  void Reset() { events.push_back("reset"); }
  void Begin() { events.push_back("begin"); }
  void End() { events.push_back("end"); }
  void Down() { events.push_back("down"); }
  std::vector<std::string> events;
};

// The module is declared last and so destroyed first, while the vehicles, handlers and event log
// it worked with still exist.
class StartingRaceEventModuleTest : public ::testing::Test {
 protected:
  StartingRaceEventModuleTest() {
    GraphicModule::SetStartingRaceAnimationAccess(&m_Animation);
    m_Local.Flags = CVehicleCfg::kFlagHuman;
    m_Ai.Flags = CVehicleCfg::kFlagAI;
    m_LocalVehicle.SetConfig(&m_Local);
    m_AiVehicle.SetConfig(&m_Ai);
    Subscribe(m_Hide, "/Box/Hide", &EventLog::Hide);
    Subscribe(m_Show, "/Box/Show", &EventLog::Show);
    Subscribe(m_Reset, "/Race/StartSequence/GateReset", &EventLog::Reset);
    Subscribe(m_Begin, "/Race/StartSequence/GateSelection/Begin", &EventLog::Begin);
    Subscribe(m_End, "/Race/StartSequence/GateSelection/End", &EventLog::End);
    Subscribe(m_Down, "/Race/StartSequence/GateDown", &EventLog::Down);
  }
  // The access is shared by the whole program, while the fake lives only as long as one test. It
  // is cleared here so that no pointer to a dead fake is left for the next test.
  ~StartingRaceEventModuleTest() override {
    m_LocalVehicle.SetConfig(nullptr);
    m_AiVehicle.SetConfig(nullptr);
    GraphicModule::SetStartingRaceAnimationAccess(nullptr);
  }

  void Subscribe(RegistryMethodHandler<EventLog, void>& handler, const char* path, void (EventLog::*method)()) {
    handler.Subscribe(path);
    handler.Bind(&m_Events, method);
  }

  // The vehicle travels as an integer holding its address. The local one goes in first, which is
  // why its entries come before the AI's in the expected logs.
  void AddVehicles() {
    m_Module.OnNotify(GraphicModule::NotifyParams<0>(nullptr, reinterpret_cast<std::uintptr_t>(&m_LocalVehicle)));
    m_Module.OnNotify(GraphicModule::NotifyParams<0>(nullptr, reinterpret_cast<std::uintptr_t>(&m_AiVehicle)));
  }

  // The race machine entering the state of that name.
  void Enter(const char* name) {
    // Calls the module directly, without a race or a state machine. Both logs are emptied just
    // before the call, so what a test reads afterwards belongs to this one state.
    RaceState::Config config;
    config.Name = CObjectId(name);
    RaceState state;
    state.SetConfig(&config);
    RaceFsm::EventParams params;
    params.newState = &state;
    m_Animation.log.clear();
    m_Events.events.clear();
    m_Module.OnRaceStateChanged(params);
    // Detaches the config while both locals are still alive.
    state.SetConfig(nullptr);
  }

  FakeAnimation m_Animation;
  CVehicleCfg m_Local;
  CVehicleCfg m_Ai;
  CZL_BaseVehicle m_LocalVehicle;
  CZL_BaseVehicle m_AiVehicle;
  EventLog m_Events;
  RegistryMethodHandler<EventLog, void> m_Hide, m_Show, m_Reset, m_Begin, m_End, m_Down;
  StartingRaceEventModule m_Module;
};

TEST_F(StartingRaceEventModuleTest, EachStartStateRaisesItsEventsAndMovesTheGate) {
  AddVehicles();
  EXPECT_EQ(m_Module.GetVehicleCount(), 2);
  EXPECT_EQ(m_Module.GetNodeCount(), 2) << "one tagged node per vehicle";
  EXPECT_EQ(m_Module.GetRiderCount(), 2);

  Enter("GateSelection");
  EXPECT_EQ(m_Events.events, (std::vector<std::string>{"hide", "reset", "begin"}));
  EXPECT_EQ(m_Animation.log, (std::vector<std::string>{"node 00", "node 00", "set gate", "set gate"}));

  Enter("BeforeSemaphore");
  // The gate is reset a second time here, but the selection ends instead of beginning.
  EXPECT_EQ(m_Events.events, (std::vector<std::string>{"hide", "reset", "end"}));

  Enter("Game");
  EXPECT_EQ(m_Events.events, (std::vector<std::string>{"hide", "down"}));
  // The value goes from 0 in the gate selection to 1 now, once for each vehicle's node.
  EXPECT_EQ(m_Animation.log, (std::vector<std::string>{"node 01", "node 01", "set race", "set race"}));

  Enter("TrackPreview");
  EXPECT_TRUE(m_Events.events.empty());
  EXPECT_EQ(m_Animation.log, (std::vector<std::string>{"hold", "hold"}));
}

TEST_F(StartingRaceEventModuleTest, TheBoxTakesTheLocalRiderAndTheParkFermeEndsEveryone) {
  AddVehicles();
  Enter("BoxState");
  EXPECT_EQ(m_Events.events, (std::vector<std::string>{"show"}));
  // Both vehicles get the set first; then only the local one plays the animation and is placed.
  EXPECT_EQ(m_Animation.log, (std::vector<std::string>{"set race", "set race", "local Box2", "box"}));

  Enter("ParkFermeState");
  // Each vehicle is switched on or off before its animation starts, and the AI gets its own one
  // although it is switched off.
  EXPECT_EQ(m_Animation.log,
            (std::vector<std::string>{"set end", "set end", "local on", "local EndRace2", "ai off", "ai EndRaceNPC2"}));
}

TEST_F(StartingRaceEventModuleTest, ItIsReadyOnlyWithItsWorldAndRaceAndCreatedByItsClassId) {
  EXPECT_FALSE(m_Module.IsReady());
  m_Module.OnNotify(GraphicModule::NotifyParams<4>(nullptr, 1));
  EXPECT_FALSE(m_Module.IsReady()) << "no race yet";
  // This vehicle was never added, so the count has to stay at 0 and not fall below it.
  m_Module.OnNotify(GraphicModule::NotifyParams<1>(nullptr, reinterpret_cast<std::uintptr_t>(&m_AiVehicle)));
  EXPECT_EQ(m_Module.GetVehicleCount(), 0);

  // Registration must come before the creation by number below.
  StartingRaceEventModule::Register();
  GraphicModule::IGraphicModule* made = GraphicModule::ModuleRegistry::Instance().Create(0xFB832631EF181604ull);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetClassId(), StartingRaceEventModule::kClassId);
  // The created module belongs to the caller.
  delete made;
}

TEST_F(StartingRaceEventModuleTest, TheRacesStateChangesReachItOnceItIsAttached) {
  racetest::TestRace race;
  RaceFsm& fsm = race.BareFsm();
  RaceState::Config config;
  config.Name = CObjectId("BoxState");
  RaceState box;
  box.SetConfig(&config);

  m_Module.OnNotify(GraphicModule::NotifyParams<6>(nullptr, reinterpret_cast<std::uintptr_t>(&race)));
  m_Module.OnNotify(GraphicModule::NotifyParams<4>(nullptr, 1));
  EXPECT_TRUE(m_Module.IsReady());
  EXPECT_EQ(m_Module.GetRace(), &race);
  // A second subscription to the same race would make the one state change below log "show" twice.
  m_Module.OnNotify(GraphicModule::NotifyParams<6>(nullptr, reinterpret_cast<std::uintptr_t>(&race)));  // again
  fsm.SetState(&box);
  EXPECT_EQ(m_Events.events, (std::vector<std::string>{"show"})) << "told once, however often the race was set";
  // The machine is declared before the state and outlives it, so it has to let go of the state
  // first.
  fsm.SetState(nullptr);
  box.SetConfig(nullptr);
}

}  // namespace starting_race_tests
