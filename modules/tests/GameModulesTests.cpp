// The small game modules: the next event's weather, the skip-time counter, session skipping, the
// bikes' damage kept between sessions, the real-events table and the race event converter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "flow/macro/BaseRaceMacroController.h"
#include "gamedata/options/WeatherConditions.h"
#include "gamelib/tests/RaceElementTestSupport.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "modules/game/BikeDamageModule.h"
#include "modules/game/ChallengesModule.h"
#include "modules/game/ShowRoomModule.h"
#include "kiv/input/InputManager.h"
#include "xmllib/tests/XmlTestSupport.h"
#include "net/BitStream.h"
#include "modules/game/EventConverterModule.h"
#include "modules/game/LeaveBoxDispatcher.h"
#include "gamelib/raceelements/RaceController.h"
#include "gamelib/race/VehicleData.h"
#include "modules/game/RealEventsModule.h"
#include "modules/game/SkipSessionsModule.h"
#include "modules/game/SkipTimeModule.h"
#include "modules/game/WeatherConditionsModule.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/damage/DamageComponent.h"

namespace game_modules_tests {

TEST(WeatherConditionsModuleTest, APeriodOfTheMapGivesItsWeatherAndAnyOtherGivesNothing) {
  GameData::WeatherConditions conditions;
  conditions.WeatherMap[2].TimePeriod = CObjectId("AFTERNOON");
  conditions.WeatherMap[2].Weather.WeatherId = CObjectId("RAIN");
  conditions.WeatherMap[2].Weather.WindSpeed = 25;
  conditions.WeatherMap[2].Weather.AirTemperature = 14;
  conditions.WeatherMap[2].Weather.WindDirection = CObjectId("NW");
  WeatherConditionsModule weather(&conditions);
  EXPECT_EQ(weather.GetWeatherId(CObjectId("AFTERNOON")), CObjectId("RAIN"));
  EXPECT_EQ(weather.GetWindSpeed(CObjectId("AFTERNOON")), 25);
  EXPECT_EQ(weather.GetAirTemperature(CObjectId("AFTERNOON")), 14);
  EXPECT_EQ(weather.GetWindDirection(CObjectId("AFTERNOON")), CObjectId("NW"));
  EXPECT_EQ(weather.GetWindSpeed(CObjectId("NIGHT")), 0);
  EXPECT_TRUE(weather.GetWeatherId(CObjectId("NIGHT")).IsEmpty());
  WeatherConditionsModule none;
  EXPECT_EQ(none.GetWindSpeed(CObjectId("AFTERNOON")), 0);
}

class GameModulesRaceTest : public elementtest::ElementRaceTest {};

// The race's time running out while the player waits in his box reaches the dispatcher once: the
// race's own check sends it once, a request is taken once and only while enabled (one made while
// disabled waits), and only the subscribed race's message counts.
TEST_F(GameModulesRaceTest, TheTimeRunningOutInTheBoxIsOneLeaveRequest) {
  LeaveBoxDispatcher dispatcher;
  dispatcher.Subscribe();  // no race yet
  EXPECT_EQ(dispatcher.GetSubscribedRace(), nullptr);
  Make({{elementtest::kHuman, 0}});
  dispatcher.Subscribe();
  ASSERT_EQ(dispatcher.GetSubscribedRace(), m_race.get());
  EXPECT_FALSE(dispatcher.TakeLeaveRequest());

  m_race->SetPause(true, CAbsRace::ePAUSETYPE_INBOX);
  EXPECT_TRUE(m_race->CheckEndInBox());
  EXPECT_TRUE(m_race->CheckEndInBox());
  EXPECT_TRUE(m_race->EndRaceInBox);
  EXPECT_TRUE(dispatcher.TakeLeaveRequest());
  EXPECT_FALSE(dispatcher.TakeLeaveRequest()) << "one request for one message, however often the race checks";

  dispatcher.Disable();
  m_race->Notify(LeaveBoxDispatcher::kTimeOutInBoxMessage, 0);
  EXPECT_FALSE(dispatcher.TakeLeaveRequest());
  EXPECT_TRUE(dispatcher.IsRequested());
  dispatcher.Enable();
  EXPECT_TRUE(dispatcher.TakeLeaveRequest()) << "the request waited for the dispatcher to be enabled";

  struct Case {
    const char* name;
    bool fromRace;
    int code;
  };
  IObject other;
  for (const Case& c : {Case{"another message of the race", true, 225}, Case{"message 226 of another sender", false, 226}}) {
    SCOPED_TRACE(c.name);
    if (c.fromRace) {
      m_race->Notify(c.code, 0);
    } else {
      other.AddObserver(&dispatcher);
      other.Notify(c.code, 0);
      other.RemoveObserver(&dispatcher);
    }
    EXPECT_FALSE(dispatcher.TakeLeaveRequest());
  }

  dispatcher.Unsubscribe();
  m_race->Notify(LeaveBoxDispatcher::kTimeOutInBoxMessage, 0);
  EXPECT_FALSE(dispatcher.TakeLeaveRequest()) << "no longer subscribed";
  dispatcher.Subscribe();
  Clear();  // the race ends with its fakes detached first
  EXPECT_FALSE(dispatcher.TakeLeaveRequest());
  dispatcher.Unsubscribe();  // the race went first
}

TEST_F(GameModulesRaceTest, SkippedTimeCountsOnlyWhenAllowedEnabledAndCountingInARace) {
  SkipTimeModule skip;
  skip.SetAllowed(true);
  skip.SetEnabled(true);
  skip.StartCounting();
  skip.AddTime(5.0f);  // no race
  EXPECT_FLOAT_EQ(skip.GetTime(), 0.0f);
  Make({{elementtest::kHuman, 0}});
  skip.AddTime(5.0f);
  skip.AddTime(2.5f);
  EXPECT_FLOAT_EQ(skip.GetTime(), 7.5f);
  skip.SetAllowed(false);
  skip.AddTime(1.0f);
  skip.SetAllowed(true);
  skip.SetEnabled(false);
  skip.AddTime(1.0f);
  EXPECT_FLOAT_EQ(skip.GetTime(), 7.5f);
  skip.SetEnabled(true);
  skip.StopCounting();
  EXPECT_FLOAT_EQ(skip.GetTime(), 0.0f);
  skip.AddTime(1.0f);
  EXPECT_FLOAT_EQ(skip.GetTime(), 0.0f);
}

TEST_F(GameModulesRaceTest, TheDamageOfTheFirstThreeBikesIsKeptBetweenSessionsAndGoneWhenRepaired) {
  Make({{elementtest::kHuman, 0}, {elementtest::kAI, 1}, {elementtest::kAI, 2}, {elementtest::kAI, 3}});
  CZL_BaseVehicleManager* vehicles = m_race->GetVehicleManager();
  ASSERT_NE(vehicles, nullptr);
  ASSERT_EQ(vehicles->GetVehicleCount(), 4);
  // Each bike's damage component, with two scratch levels (what its settings would give it).
  DamageComponent damages[4];
  for (int v = 0; v < 4; ++v) {
    damages[v].GetDamageData().ScratchEffects.Resize(2);
    damages[v].GetDamageData().ScratchEffects[1] = 20.0f * static_cast<float>(v + 1);
    damages[v].SetHasTechnicalProblems();
    vehicles->GetItem(v)->SetDamageComponent(&damages[v]);
  }
  BikeDamageModule damage;
  damage.RestoreDamage();  // no race
  damage.SetRace(m_race.get());
  damage.StoreDamage();
  EXPECT_EQ(damage.GetRecord(0).stores, 1);
  EXPECT_GT(damage.GetRecord(0).bytes, 0);

  // The next session starts with repaired bikes; the stored damage comes back on the first three.
  for (DamageComponent& d : damages) {
    d.GetDamageData().ScratchEffects[1] = 0.0f;
    d.HasTechnicalProblems = false;
  }
  damage.RestoreDamage();
  EXPECT_FLOAT_EQ(damages[0].GetScratchLevel(1), 20.0f);
  EXPECT_FLOAT_EQ(damages[2].GetScratchLevel(1), 60.0f);
  EXPECT_TRUE(damages[1].GetHasTechnicalProblems());
  EXPECT_FLOAT_EQ(damages[3].GetScratchLevel(1), 0.0f) << "fourth place keeps nothing";
  EXPECT_FALSE(damages[3].GetHasTechnicalProblems());

  // Repaired in the pits, then cleared between weekends: a restore changes nothing.
  damages[0].GetDamageData().ScratchEffects[1] = 0.0f;
  damage.ClearDamage();
  EXPECT_EQ(damage.GetRecord(0).stores, 0);
  damage.RestoreDamage();
  EXPECT_FLOAT_EQ(damages[0].GetScratchLevel(1), 0.0f);

  // Two bikes in the next race: two records are written, the third keeps what it had.
  damage.StoreDamage();
  vehicles->GetItem(2)->SetDamageComponent(nullptr);
  damages[1].GetDamageData().ScratchEffects[1] = 5.0f;
  damage.StoreDamage();
  EXPECT_EQ(damage.GetRecord(1).stores, 2);
  EXPECT_EQ(damage.GetRecord(2).stores, 1) << "no damage component in third place";
  for (int v = 0; v < 4; ++v) vehicles->GetItem(v)->SetDamageComponent(nullptr);
}

TEST_F(GameModulesRaceTest, TheRaceStartRepairsEveryBikeThatHasADamageComponent) {
  Make({{elementtest::kHuman, 0}, {elementtest::kAI, 1}, {elementtest::kAI, 2}});
  CZL_BaseVehicleManager* vehicles = m_race->GetVehicleManager();
  ASSERT_NE(vehicles, nullptr);
  ASSERT_EQ(vehicles->GetVehicleCount(), 3);
  // The second bike has no damage model: it is passed over.
  DamageComponent damages[2];
  for (DamageComponent& d : damages) {
    d.GetDamageData().ScratchEffects.Resize(2);
    d.GetDamageData().ScratchEffects[1] = 40.0f;
    d.SetHasTechnicalProblems();
  }
  vehicles->GetItem(0)->SetDamageComponent(&damages[0]);
  vehicles->GetItem(2)->SetDamageComponent(&damages[1]);
  ResetAllDamage(*m_race);
  for (const DamageComponent& d : damages) {
    EXPECT_FLOAT_EQ(d.GetScratchLevel(1), 0.0f);
    EXPECT_FALSE(d.GetHasTechnicalProblems());
  }
  for (int v = 0; v < 3; ++v) vehicles->GetItem(v)->SetDamageComponent(nullptr);
}

TEST_F(GameModulesRaceTest, TheKeptDamageIsThatOfTheFirstThreeClassifiedNotOfTheTableNorTheLiveStandings) {
  Make({{elementtest::kHuman, 0}, {elementtest::kAI, 1}, {elementtest::kAI, 2}, {elementtest::kAI, 3}});
  CZL_BaseVehicleManager* vehicles = m_race->GetVehicleManager();
  CZL_PlayManager* play = CZL_PlayManager::Existing(*vehicles);
  ASSERT_NE(play, nullptr);
  CZL_PlayComponent components[4];
  DamageComponent damages[4];
  for (int v = 0; v < 4; ++v) {
    vehicles->GetItem(v)->m_poPlayComponent = &components[v];
    components[v].Results = m_race->VehicleData[v]->Results;
    damages[v].GetDamageData().ScratchEffects.Resize(2);
    damages[v].GetDamageData().ScratchEffects[1] = 10.0f * static_cast<float>(v + 1);
    vehicles->GetItem(v)->SetDamageComponent(&damages[v]);
  }
  auto standings = [&](std::initializer_list<int> order) {
    KIV::uint8 buffer[8] = {};
    NET::BitStream out;
    out.SetBuffer(buffer, sizeof(buffer));
    for (int index : order) out.WriteInt32Bits(index, 6);
    NET::BitStream in = NET::BitStream::BitStreamOnBuffer(buffer, sizeof(buffer));
    return play->ReadStandings(in);
  };
  // The last vehicle of the table won, the first came in fourth; then, riding on past the line, the
  // live standings turn round while the classification stays.
  ASSERT_TRUE(standings({3, 2, 1, 0}));
  m_race->OnVehicleEvent(m_race->VehicleData[0], CAbsRace::kVehiclePositionsChanged, nullptr);
  ASSERT_EQ(m_race->VehicleData[3]->Results->iPos, 0);
  ASSERT_TRUE(standings({0, 1, 2, 3}));
  ASSERT_EQ(m_race->GetVehicleInPosition(0), vehicles->GetItem(0));

  BikeDamageModule damage;
  damage.SetRace(m_race.get());
  damage.StoreDamage();
  for (DamageComponent& d : damages) d.GetDamageData().ScratchEffects[1] = 0.0f;
  damage.RestoreDamage();
  EXPECT_FLOAT_EQ(damages[3].GetScratchLevel(1), 40.0f) << "the winner's bike";
  EXPECT_FLOAT_EQ(damages[2].GetScratchLevel(1), 30.0f);
  EXPECT_FLOAT_EQ(damages[1].GetScratchLevel(1), 20.0f);
  EXPECT_FLOAT_EQ(damages[0].GetScratchLevel(1), 0.0f) << "fourth place keeps nothing";
  for (int v = 0; v < 4; ++v) {
    vehicles->GetItem(v)->SetDamageComponent(nullptr);
    vehicles->GetItem(v)->m_poPlayComponent = nullptr;
  }
}

struct Skipper {
  std::vector<CObjectId> skipped;
  int remaining = 0;
  void Skip(CObjectId session) { skipped.push_back(session); }
  void Remaining() { ++remaining; }
};

TEST(SkipSessionsModuleTest, TheGameModesCallbacksSkipToASessionAndSimulateTheRest) {
  Skipper skipper;
  KIV::GFunctor1C<Skipper, CObjectId> skip(&skipper, &Skipper::Skip);
  KIV::GFunctorC<Skipper> remaining(&skipper, &Skipper::Remaining);
  SkipSessionsModule module(&skip, &remaining);
  module.SkipSessions(CObjectId("SESSION_RACE_2"));
  module.SkipRemaining();
  EXPECT_EQ(skipper.skipped, std::vector<CObjectId>{CObjectId("SESSION_RACE_2")});
  EXPECT_EQ(skipper.remaining, 1);
  SkipSessionsModule unbound(nullptr, nullptr);
  unbound.SkipSessions(CObjectId("SESSION_RACE_2"));
  unbound.SkipRemaining();
}

TEST(RealEventsModuleTest, TheTableGivesItsRecordsByIndexAndNothingOutsideIt) {
  alignas(RealEventRecord) unsigned char table[RealEventsModule::kHeaderSize + 2 * RealEventsModule::kRecordSize] = {};
  const KIV::int32 count = 2;
  std::memcpy(table, &count, sizeof count);
  table[RealEventsModule::kHeaderSize + RealEventsModule::kRecordSize] = 0x5A;
  RealEventsModule events(table);
  EXPECT_EQ(events.GetRealEventCount(), 2);
  ASSERT_NE(events.GetRealEvent(1), nullptr);
  EXPECT_EQ(*static_cast<const unsigned char*>(events.GetRealEvent(1)), 0x5A);
  EXPECT_EQ(events.GetRealEvent(2), nullptr);
  // The player's choice stays within the table and a new table forgets it.
  events.SelectRealEvent(1);
  EXPECT_EQ(events.GetSelectedRealEvent(), 1);
  events.SelectRealEvent(2);
  EXPECT_EQ(events.GetSelectedRealEvent(), -1);
  events.SelectRealEvent(0);
  events.SetTable(table);
  EXPECT_EQ(events.GetSelectedRealEvent(), -1);
  RealEventsModule none;
  EXPECT_EQ(none.GetRealEventCount(), 0);
  EXPECT_EQ(none.GetRealEvent(0), nullptr);
}

struct Heard {
  std::vector<std::string> names;
  void On(const char* name) { names.push_back(name != nullptr ? name : "(null)"); }
  void OnVoid() { names.push_back("void"); }
};

TEST_F(GameModulesRaceTest, RaceNotificationsBecomeNamedUIEvents) {
  Make({{elementtest::kHuman, 0}});
  RaceController controller;
  IObject other;
  EventConverterModule converter;
  Heard heard;
  RegistryMethodHandler<Heard, const char*> handler;
  handler.Bind(&heard, &Heard::On);
  handler.Subscribe(EventConverterModule::kEventPath);
  converter.Start(m_race.get());
  EXPECT_TRUE(converter.IsStarted());
  controller.Notify(215, 2);  // the pause request, by kind
  m_race->Notify(204, 0);     // in the table, from any source
  converter.OnNotify(&other, 204, 0);
  m_race->Notify(228, 3);     // a race state
  m_race->Notify(228, 9);     // no such state
  controller.Notify(228, 3);  // a race state from the overlay's controller: nothing
  m_race->Notify(999, 0);     // unknown
  EXPECT_EQ(heard.names, (std::vector<std::string>{"RACE_REQUEST_PAUSE_2", "RACE_CROSSED_FINISH_LINE",
                                                    "RACE_CROSSED_FINISH_LINE", "RACE_STATE_RACE_STARTED"}));
  converter.Stop();
  controller.Notify(215, 0);
  m_race->Notify(204, 0);
  EXPECT_EQ(heard.names.size(), 4u) << "nothing once stopped";
}

// Started on the race macro controller, the module names its end sequence and its end scene, and
// still hears the current race's own events.
TEST_F(GameModulesRaceTest, TheRaceNotifiersEndSequenceAndEndSceneAreNamed) {
  Make({{elementtest::kHuman, 0}});
  IObject notifier;
  EventConverterModule converter;
  Heard heard;
  RegistryMethodHandler<Heard, const char*> handler;
  handler.Bind(&heard, &Heard::On);
  handler.Subscribe(EventConverterModule::kEventPath);
  converter.Start(&notifier);
  notifier.Notify(0, 0);
  notifier.Notify(1, 0);
  m_race->Notify(228, 4);
  EXPECT_EQ(heard.names, (std::vector<std::string>{"RACE_END_SEQUENCE", "RACE_FINISHED", "RACE_STATE_RACE_FINISHED"}));
  converter.Stop();
  notifier.Notify(1, 0);
  EXPECT_EQ(heard.names.size(), 3u) << "nothing once stopped";
}

// A local human player's finish is announced under the player's index, as an offline race's rider
// set-up leaves him (controller flags and player index; the player record's local flag only online
// records set); a remote human's and a computer rider's are not.
TEST_F(GameModulesRaceTest, ALocalPlayersFinishRaisesItsPlayerEventOnce) {
  Make({{elementtest::kHuman, 0}, {elementtest::kAI, -1}, {elementtest::kHuman | CVehicleCfg::kFlagRemote, 1}});
  const CAbsVehicleData* human = m_race->GetVehicleData(0);
  ASSERT_TRUE(human != nullptr && human->m_pConfig != nullptr);
  EXPECT_FALSE(human->IsLocalHuman()) << "an offline rider's player record is not marked local";
  EventConverterModule converter;
  converter.Start(m_race.get());
  Heard zero;
  Heard one;
  RegistryMethodHandler<Heard, void> playerZero;
  RegistryMethodHandler<Heard, void> playerOne;
  playerZero.Bind(&zero, &Heard::OnVoid);
  playerZero.Subscribe("UI/Player/0/FinishRace");
  playerOne.Bind(&one, &Heard::OnVoid);
  playerOne.Subscribe("UI/Player/1/FinishRace");
  for (int vehicle : {1, 2, 0}) {
    const CAbsVehicleData* data = m_race->GetVehicleData(vehicle);
    ASSERT_NE(data, nullptr);
    CAbsRace::VehicleEventParams params(vehicle, data->GetParticipantHashId());
    EventRegistry::GetInstance()->RaiseEvent("Race/Vehicle/Finished", CAbsRace::VehicleEventParams::GetMetadata(),
                                             &params);
  }
  EXPECT_EQ(zero.names.size(), 1u) << "the human rider is player 0";
  EXPECT_TRUE(one.names.empty()) << "the remote human's index is another machine's";
}

TEST(ChallengesModuleTest, TheListIsReadFromTheServiceBlockAndADamagedBlockLeavesNoChallenges) {
  GameData::ChallengeList sent;
  sent.m_Entries.PushBack(GameData::ChallengeSettings());
  sent.m_Entries.PushBack(GameData::ChallengeSettings());
  sent.m_Entries[1].m_FirstId = CObjectId("TRK_SAMPLE");
  NET::BitStream block;
  sent.Serialize(block);

  ChallengesModule challenges;
  EXPECT_FALSE(challenges.HasChallenges());
  const NET::BitStream in = NET::BitStream::BitStreamOnBuffer(block.GetData(), block.GetByteLength());
  ASSERT_TRUE(challenges.ReadChallengeList(in));
  ASSERT_TRUE(challenges.HasChallenges());
  ASSERT_EQ(challenges.GetChallengeList()->GetCount(), 2);
  EXPECT_EQ(challenges.GetChallengeList()->GetAt(1).m_FirstId, CObjectId("TRK_SAMPLE"));
  challenges.ClearChallenges();
  EXPECT_FALSE(challenges.HasChallenges());

  // The block cut short: its count promises more records than it holds.
  ASSERT_TRUE(challenges.ReadChallengeList(NET::BitStream::BitStreamOnBuffer(block.GetData(), block.GetByteLength())));
  const NET::BitStream cut = NET::BitStream::BitStreamOnBuffer(block.GetData(), block.GetByteLength() - 10);
  EXPECT_FALSE(challenges.ReadChallengeList(cut));
  EXPECT_FALSE(challenges.HasChallenges());
}


// The showroom camera as the showroom page would hold it: every view it was shown.
class RecordingShowRoomView : public IShowRoomViewTarget {
 public:
  struct View {
    float rotation, zoom, tilt;
  };
  void SetView(float rotation, float zoom, float tilt) override { views.push_back({rotation, zoom, tilt}); }
  void Activate() override { ++activations; }
  void SetCockpitMode(bool cockpit, bool) override { cockpitModes.push_back(cockpit); }
  std::vector<View> views;
  std::vector<bool> cockpitModes;
  int activations = 0;
};

class ShowRoomTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    std::filesystem::copy(std::filesystem::path(ZEPH_SAMPLE_DATA) / "ShowRoomConfig.xml", "ShowRoomConfig.xml");
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  }
  // One input's value, as its analogue item reports it.
  static void Report(ShowRoomModule& module, const char* command, float value) {
    for (Input::InputItem* item : module.GetData()->InputItems) {
      auto* input = dynamic_cast<ShowRoomModule::AnalogInput*>(item);
      if (input == nullptr || input->m_CommandName != CObjectId(command)) continue;
      Input::AnalogicEventParams params;
      params.m_fValue = value;
      input->OnValue(&params);
      return;
    }
    module.GetData()->OnInput(CObjectId(command), value);  // a command no item reports
  }
};

TEST_F(ShowRoomTest, TheShippedConfigurationBindsTheThreeActions) {
  ShowRoomModule module("ShowRoomConfig.xml");
  ShowRoomModule::ShowRoomData* data = module.GetData();
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->InputItems.Count(), 3);
  ASSERT_EQ(data->InputBindings.Count(), 3);
  EXPECT_FLOAT_EQ(data->ZoomSpeed, 6.0f);
  for (Input::InputItem* item : data->InputItems) {
    auto* input = dynamic_cast<ShowRoomModule::AnalogInput*>(item);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->m_pOwner, data);
  }
  EXPECT_EQ(data->ActionOf(CObjectId("SHOWROOM_ZOOM")), CObjectId("ZOOM"));
  ShowRoomModule missing("NoSuchShowRoom.xml");
  EXPECT_EQ(missing.GetData(), nullptr);
  missing.ResetView();  // nothing to drive, nothing fails
  missing.Update(0.016f);
}

TEST_F(ShowRoomTest, RotationAccumulatesTiltAndZoomFollowTheInputAndTheCockpitKeepsOnlyTheRotation) {
  ShowRoomModule module("ShowRoomConfig.xml");
  ASSERT_NE(module.GetData(), nullptr);
  Report(module, "SHOWROOM_ROTATE", 0.5f);  // no view yet: nothing happens
  RecordingShowRoomView view;
  module.SetTarget(&view);
  EXPECT_TRUE(view.views.empty());

  Report(module, "SHOWROOM_ROTATE", 0.5f);
  Report(module, "SHOWROOM_ROTATE", 0.25f);
  Report(module, "SHOWROOM_TILT", 3.0f);
  Report(module, "SHOWROOM_TILT", 5.0f);
  Report(module, "SHOWROOM_ZOOM", 12.0f);
  Report(module, "SHOWROOM_NOT_BOUND", 9.0f);
  ASSERT_EQ(view.views.size(), 6u);
  EXPECT_FLOAT_EQ(view.views[1].rotation, 0.75f) << "rotation adds up";
  EXPECT_FLOAT_EQ(view.views[3].tilt, 5.0f) << "tilt takes the last value";
  EXPECT_FLOAT_EQ(view.views[4].zoom, 12.0f);
  // An unbound command changes nothing but shows the view again.
  EXPECT_FLOAT_EQ(view.views[5].rotation, 0.75f);
  EXPECT_FLOAT_EQ(view.views[5].zoom, 12.0f);
  EXPECT_FLOAT_EQ(view.views[5].tilt, 5.0f);

  module.SetCockpit(true);
  Report(module, "SHOWROOM_TILT", 18.0f);
  Report(module, "SHOWROOM_ROTATE", 1.0f);
  ASSERT_EQ(view.views.size(), 8u);
  EXPECT_FLOAT_EQ(view.views[6].tilt, 5.0f) << "the cockpit keeps the tilt";
  EXPECT_FLOAT_EQ(view.views[7].rotation, 1.75f);

  module.Activate();
  EXPECT_EQ(view.activations, 1);
  ASSERT_FALSE(view.cockpitModes.empty());
  EXPECT_FALSE(view.cockpitModes.back()) << "the target's mode is the cockpit flag negated";
  module.ResetView();
  ASSERT_EQ(view.views.size(), 9u);
  EXPECT_FLOAT_EQ(view.views[8].rotation, 0.0f);
  EXPECT_FLOAT_EQ(view.views[8].zoom, 15.0f);
  EXPECT_FLOAT_EQ(view.views[8].tilt, 8.0f);
  EXPECT_FALSE(view.cockpitModes.back());
}

// The shipped configuration over the shipped menu script, as the showroom page drives it: pad 0's
// inputs held for a number of frames of 1/60 s.
class PadShowRoom {
 public:
  PadShowRoom() : m_Module("ShowRoomConfig.xml") {
    std::ifstream scriptFile(std::string(ZEPH_SAMPLE_DATA) + "/JoyMenuScript.qdl", std::ios::binary);
    const std::string script((std::istreambuf_iterator<char>(scriptFile)), std::istreambuf_iterator<char>());
    m_bReady = !script.empty() && m_Input.RegisterDeviceKind(KIV::kInputDeviceKindPad) && m_Input.ConnectPad(0) &&
               m_Input.ReloadActionMapText("FLINX_MENU_SCRIPT", script.data(), script.size(), 0, "JoyMenuScript.qdl") >= 0 &&
               m_Module.GetData() != nullptr;
  }
  bool Ready() const { return m_bReady; }
  ShowRoomModule& Module() { return m_Module; }
  // The page's entry: the camera is the view, out of the cockpit.
  void Enter() {
    m_Module.SetTarget(&view);
    m_Module.SetCockpit(false);
    m_Module.Activate();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) m_Module.Update(1.0f / 60.0f);
  }
  void Hold(const char* padInput, int count) {
    const KIV::SInputData* data = KIV::FindInputDataByName(padInput, KIV::kInputDeviceTypePad);
    ASSERT_NE(data, nullptr) << padInput;
    ASSERT_TRUE(m_Input.SetInputState(0, data->m_iCode, KIV::kInputFullValue));
    m_Input.Update(0.0f);
    Input::InputUpdateParams params;
    params.m_pInputManager = &m_Input;
    params.m_fFrameTime = 1.0f / 60.0f;
    for (int i = 0; i < count; ++i) {
      for (Input::InputItem* item : m_Module.GetData()->InputItems) item->Update(&params);
    }
    ASSERT_TRUE(m_Input.SetInputState(0, data->m_iCode, 0));
    m_Input.Update(0.0f);
  }
  // A frame with nothing held, so the last value settles.
  void Release(int count = 1) { Hold("PAD_A", count); }
  const RecordingShowRoomView::View& Last() const { return view.views.back(); }

  RecordingShowRoomView view;

 private:
  KIV::CInputManager m_Input;
  ShowRoomModule m_Module;
  bool m_bReady = false;
};

// The right stick and shoulders reach the view (the inputs named an action map and commands that no
// script held).
TEST_F(ShowRoomTest, ThePadsRightStickAndShouldersMoveTheViewThroughTheShippedMenuScript) {
  PadShowRoom pad;
  ASSERT_TRUE(pad.Ready());
  pad.Enter();
  pad.Hold("PAD_RIGHT_STICK_RIGHT", 10);
  ASSERT_FALSE(pad.view.views.empty());
  const float turned = pad.Last().rotation;
  EXPECT_GT(turned, 0.0f) << "the stick's right turns the bike";
  EXPECT_FLOAT_EQ(pad.Last().zoom, 15.0f);
  EXPECT_FLOAT_EQ(pad.Last().tilt, 8.0f);
  pad.Hold("PAD_RIGHT_STICK_LEFT", 40);
  EXPECT_LT(pad.Last().rotation, turned) << "and its left turns it back";
  pad.Hold("PAD_RIGHT_STICK_UP", 30);
  EXPECT_GT(pad.Last().tilt, 8.0f);
  EXPECT_LE(pad.Last().tilt, 20.0f) << "the tilt stays within its range";
  pad.Hold("PAD_RIGHT_SHOULDER", 30);
  const float out = pad.Last().zoom;
  EXPECT_GT(out, 15.0f) << "the right shoulder zooms out";
  EXPECT_LE(out, 25.0f);
  pad.Hold("PAD_LEFT_SHOULDER", 30);
  EXPECT_LT(pad.Last().zoom, out) << "the left one zooms in";
}

// The view moves at a pace a player can follow at 60 frames a second: a held input takes more than
// a second to cross its whole range (the sample's steps once crossed it in a few frames), a tap moves
// it a little, and the stick turns the bike by about a degree a frame.
TEST_F(ShowRoomTest, AHeldInputCrossesItsRangeInOverASecondAndATapMovesTheViewALittle) {
  struct Case {
    const char* up;
    const char* down;
    float RecordingShowRoomView::View::*value;
    float min, max;
  };
  const Case cases[] = {
      {"PAD_RIGHT_STICK_UP", "PAD_RIGHT_STICK_DOWN", &RecordingShowRoomView::View::tilt, 2.0f, 20.0f},
      {"PAD_RIGHT_SHOULDER", "PAD_LEFT_SHOULDER", &RecordingShowRoomView::View::zoom, 8.0f, 25.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.up);
    const float range = c.max - c.min;
    PadShowRoom pad;
    ASSERT_TRUE(pad.Ready());
    pad.Enter();
    pad.Hold(c.down, 300);
    pad.Release(30);
    ASSERT_NEAR(pad.Last().*c.value, c.min, 0.01f) << "held, it stops at the range's end";
    pad.Hold(c.up, 6);  // a tenth of a second
    pad.Release(30);
    const float tapped = pad.Last().*c.value - c.min;
    EXPECT_GT(tapped, 0.5f) << "a tap moves the view";
    EXPECT_LT(tapped, 0.25f * range) << "a tap moves it a little";
    pad.Hold(c.up, 54);  // a second in all
    EXPECT_LT(pad.Last().*c.value, c.max - 0.1f * range) << "not across yet";
    pad.Hold(c.up, 120);
    pad.Release(30);
    EXPECT_NEAR(pad.Last().*c.value, c.max, 0.01f);
  }
  PadShowRoom pad;
  ASSERT_TRUE(pad.Ready());
  pad.Enter();
  pad.Hold("PAD_RIGHT_STICK_RIGHT", 60);
  pad.Release(30);
  EXPECT_NEAR(pad.Last().rotation, 60.0f, 2.0f) << "a second of full stick turns the bike by 60";
}

// The page's entry starts the camera from the rest position of the tilt and zoom, whatever the last
// visit left (the page calls only the activation on entry).
TEST_F(ShowRoomTest, EnteringThePageAgainBringsTheTiltAndZoomBackToTheirRest) {
  PadShowRoom pad;
  ASSERT_TRUE(pad.Ready());
  pad.Enter();
  pad.Hold("PAD_RIGHT_STICK_UP", 40);
  pad.Hold("PAD_LEFT_SHOULDER", 40);
  pad.Release(30);
  ASSERT_GT(pad.Last().tilt, 12.0f);
  ASSERT_LT(pad.Last().zoom, 11.0f);
  pad.Module().ClearInputs();  // the page is left
  pad.Enter();
  EXPECT_EQ(pad.view.activations, 2);
  pad.Release();
  EXPECT_FLOAT_EQ(pad.Last().tilt, 8.0f);
  EXPECT_FLOAT_EQ(pad.Last().zoom, 15.0f);
}

}  // namespace game_modules_tests
