// The flag protocol: raise and lower by the rule once the race runs, only for local humans, the
// confirmation of states read back, the QA switch, and per-vehicle event filters.
#include <gtest/gtest.h>

#include <filesystem>

#include "FlagTestSupport.h"
#include "gamelib/play/flags/WrongWayFlag.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "net/BitStream.h"

namespace {

using flagtest::FlagEventLog;
using flagtest::FlagRider;

// A flag whose rule the test sets.
class RuleFlag : public VehicleFlag {
 public:
  // The base Init runs first, then the two event names are declared. TestLog and Vehicle3Handler
  // repeat the last parts of these paths, so a renamed event has to change in all three places.
  void Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
            const PlayElement::Settings* settings, const PlayElement::Params* params) override {
    VehicleFlag::Init(component, vehicle, ai, settings, params);
    DeclareFlagEvents("Race/Vehicle/Flags/TestFlagRaised", "Race/Vehicle/Flags/TestFlagLowered");
  }
  // The arguments are ignored, which is why the tests can call Update with a null vehicle list and
  // a count of 0.
  bool ShouldBeRaised(float, CZL_BaseVehicle* const*, int) override { return rule; }
  bool rule = false;
};

// Init runs inside this helper, so whatever a flag takes in at Init, such as the QA switch, has to
// be in place before the call. The flag joins the rider's PlayElements and the tests never delete
// it themselves.
RuleFlag* AddRuleFlag(FlagRider& rider) {
  auto* flag = MemNew<RuleFlag>();
  flag->Init(rider.bike.play.get(), rider.bike.physics, nullptr, nullptr, nullptr);
  rider.bike.play->PlayElements.PushBack(flag);
  return flag;
}

FlagEventLog TestLog() { return FlagEventLog({"TestFlagRaised", "TestFlagLowered"}); }

TEST(VehicleFlag, RaisesAndLowersByTheRuleOnlyOnceTheRaceHasStarted) {
  FlagRider rider;
  RuleFlag* flag = AddRuleFlag(rider);
  FlagEventLog log = TestLog();
  rider.race.RaceStarted = false;
  flag->rule = true;
  flag->Update(0.1f, nullptr, 0);
  EXPECT_FALSE(flag->IsRaised()) << "before the start";
  EXPECT_TRUE(log.events.empty());
  rider.race.RaceStarted = true;
  flag->Update(0.1f, nullptr, 0);
  // A second update under an unchanged rule must not send a second raise event; the log at the end
  // of the test would show it.
  flag->Update(0.1f, nullptr, 0);
  EXPECT_TRUE(flag->IsRaised());
  flag->rule = false;
  flag->Update(0.1f, nullptr, 0);
  EXPECT_FALSE(flag->IsRaised());
  EXPECT_EQ(log.events, (std::vector<std::string>{"TestFlagRaised", "TestFlagLowered"})) << "one event a change";
}

TEST(VehicleFlag, ADisabledFlagStaysLoweredAndSilentButCanBeLowered) {
  FlagRider rider;
  RuleFlag* flag = AddRuleFlag(rider);
  FlagEventLog log = TestLog();
  flag->rule = true;
  // Disabled before its first update, so a true rule has nothing to act on.
  flag->SetEnabled(false);
  flag->Update(0.1f, nullptr, 0);
  EXPECT_FALSE(flag->IsRaised());
  EXPECT_TRUE(log.events.empty());
  flag->SetEnabled(true);
  flag->Update(0.1f, nullptr, 0);
  // Now the flag is disabled while raised. Lower still has to work and report it, so the log ends
  // with two events: the raise from the enabled update and this lowering.
  flag->SetEnabled(false);
  flag->Lower();
  EXPECT_FALSE(flag->IsRaised());
  EXPECT_EQ(log.events.size(), 2u);
}

TEST(VehicleFlag, FlagsOfAIAndRemoteVehiclesNeverRise) {
  // The three values are a computer rider, a human who is remote, and no bits at all. The last
  // shows that lacking the AI and remote bits is not enough: the human bit is needed.
  for (KIV::uint16 flags : {KIV::uint16(CZL_PhysicsComponent::kFlagAI),
                            KIV::uint16(CZL_PhysicsComponent::kFlagHuman | CZL_PhysicsComponent::kFlagRemote),
                            KIV::uint16(0)}) {
    FlagRider rider(0, flags);
    RuleFlag* flag = AddRuleFlag(rider);
    FlagEventLog log = TestLog();
    flag->rule = true;
    flag->Update(0.1f, nullptr, 0);
    // Raise is called directly as well, since a check made in Update alone would leave this way
    // open.
    flag->Raise();
    EXPECT_FALSE(flag->IsRaised()) << flags;
    EXPECT_TRUE(log.events.empty()) << flags;
  }
}

TEST(VehicleFlag, AReadStateIsConfirmedByTwoRaisedBitsAndLoweredByOne) {
  FlagRider rider;
  RuleFlag* flag = AddRuleFlag(rider);
  FlagEventLog log = TestLog();
  NET::BitStream stream;
  // Bit by bit: the first true waits for a second, the false cancels it, the next true waits
  // again, the fourth bit confirms it and raises the flag, and the last false lowers it at once.
  for (bool bit : {true, false, true, true, false}) stream.WriteBit(bit);
  stream.SetPosition(0);
  std::vector<bool> seen;
  for (int i = 0; i < 5; ++i) {
    flag->ReadState(stream);
    seen.push_back(flag->IsRaised());
  }
  EXPECT_EQ(seen, (std::vector<bool>{false, false, false, true, false}));
  EXPECT_EQ(log.events, (std::vector<std::string>{"TestFlagRaised", "TestFlagLowered"}));
  // A read without a bit must neither raise the flag nor add a third event.
  flag->ReadState(stream);  // the stream has run out
  EXPECT_FALSE(flag->IsRaised());
  EXPECT_EQ(log.events.size(), 2u);
}

TEST(VehicleFlag, ResetLowersSilently) {
  FlagRider rider;
  RuleFlag* flag = AddRuleFlag(rider);
  flag->rule = true;
  flag->Update(0.1f, nullptr, 0);
  ASSERT_TRUE(flag->IsRaised());
  // The log is made after the raise, so it can hold only what Reset sends.
  FlagEventLog log = TestLog();
  flag->Reset();
  EXPECT_FALSE(flag->IsRaised());
  EXPECT_TRUE(log.events.empty());
}

// Events for vehicle 3 only.
class Vehicle3Handler {
 public:
  Vehicle3Handler() {
    // The handler is bound to this object's address, so the object has to stay where it was built.
    m_handler.Bind(this, &Vehicle3Handler::OnEvent);
    m_handler.Subscribe("Race/Vehicle/Flags/TestFlagRaised[m_iVehicleIndex=3]",
                        CAbsRace::VehicleEventParams::GetMetadata());
  }
  void OnEvent(CAbsRace::VehicleEventParams& params) { indices.push_back(params.m_iVehicleIndex); }
  std::vector<int> indices;

 private:
  // Declared after indices and therefore destroyed before it, so the subscription goes before the
  // vector its callback writes to.
  RegistryMethodHandler<Vehicle3Handler, CAbsRace::VehicleEventParams> m_handler;
};

TEST(VehicleFlag, AHandlerFilteredForAVehicleHearsOnlyThatVehicle) {
  FlagRider rider;
  playtest::PlayVehicle<> second(3, CZL_PhysicsComponent::kFlagHuman);
  second.play->VehicleIndex = 3;
  RuleFlag* first = AddRuleFlag(rider);
  auto* third = MemNew<RuleFlag>();
  third->Init(second.play.get(), second.physics, nullptr, nullptr, nullptr);
  second.play->PlayElements.PushBack(third);
  Vehicle3Handler handler;
  // Both flags send the same event name; only the index in the parameters differs, so a result of
  // exactly one 3 proves the filter.
  first->Raise();
  third->Raise();
  EXPECT_EQ(handler.indices, std::vector<int>{3});
}

// The QA marker in a scratch working folder, read as a loose file.
class QAFlags : public ::testing::Test {
 protected:
  // The old device and folder are saved before they are replaced. The process id in the folder
  // name keeps parallel runs apart, and the QA mode is reset last so that it is read afresh from
  // the scratch folder.
  void SetUp() override {
    m_previousDevice = GetDefaultFileDevice();
    CMixerFileSystem::Create();
    SetDefaultFileDevice(kFileDeviceFolders);
    m_saved = std::filesystem::current_path();
    m_root = std::filesystem::temp_directory_path() / ("flagqa_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_root / "data");
    std::filesystem::current_path(m_root);
    ResetOfficialQAModeForTests();
  }
  // The working folder is restored before the scratch folder is removed, so the process never
  // stands in a deleted folder.
  void TearDown() override {
    ResetOfficialQAModeForTests();
    std::filesystem::current_path(m_saved);
    std::filesystem::remove_all(m_root);
    SetDefaultFileDevice(m_previousDevice);
  }
  // The path is relative and lands in the scratch folder only after SetUp. A failed ASSERT_NE
  // leaves this helper, not the calling test.
  void Marker(const char* text) {
    FILE* f = std::fopen("data/OfficQA.qaf", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
  }
  std::filesystem::path m_saved, m_root;
  int m_previousDevice = 0;
};

TEST_F(QAFlags, DisableRaceFlagsDisablesEveryFlagAtInit) {
  Marker("[CONFIG]\nDISABLE_RACE_FLAGS = true\n");
  FlagRider rider;
  RuleFlag* flag = AddRuleFlag(rider);
  WrongWayFlag::Params params;
  WrongWayFlag* wrongWay = rider.MakeFlag<WrongWayFlag>(params);
  EXPECT_FALSE(flag->IsEnabled());
  EXPECT_FALSE(wrongWay->IsEnabled());
}

TEST_F(QAFlags, OtherSwitchesLeaveFlagsEnabled) {
  // The marker file exists here but holds false, so its mere presence must not disable the flags.
  Marker("[CONFIG]\nDISABLE_RACE_FLAGS = false\n");
  FlagRider rider;
  EXPECT_TRUE(AddRuleFlag(rider)->IsEnabled());
}

}  // namespace
