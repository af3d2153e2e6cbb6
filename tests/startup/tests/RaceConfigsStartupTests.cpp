// The race configurations of the game folder: one for every race phase the game flow can start, each
// a machine that begins before the start lights with the session and the ranking running.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gamelib/elements/CameraRaceElements.h"
#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/elements/RankingRaceElements.h"
#include "gamelib/elements/ResultGenerator.h"
#include "gamelib/elements/SessionBehaviours.h"
#include "gamelib/elements/SessionRaceElements.h"
#include "gamelib/elements/StateChangeRaceElements.h"
#include "gamelib/elements/states/RaceStates.h"
#include "gamelib/elements/states/SemaphoreRaceState.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/raceelements/EvolvingTrackDeformationRaceElement.h"
#include "gamelib/raceelements/FlagsNotifierRaceElement.h"
#include "gamelib/raceelements/SplineHelperRaceElement.h"
#include "gamelib/raceelements/TrackPreviewRaceElement.h"
#include "gamelib/raceelements/WeatherRaceElement.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/construction/RaceConstruction.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "tests/startup/tests/StartupTestSupport.h"

namespace {

// Fixture for both tests. The configuration manager is a process-wide instance, so whatever a test
// loads into it has to be released before the next test runs.
class RaceConfigsStartupTest : public startuptest::GameImagesTest {
 protected:
  // The order matters: the configuration set is reached through the manager, so it is destroyed
  // while the manager still exists, then the manager goes, then the base fixture. The HasInstance
  // check covers a test that never asked for the manager, such as the weather file one.
  void TearDown() override {
    if (RaceConfigManager::HasInstance()) RaceConfSet::Destroy(RaceConfigManager::GetInstance()->GetSet());
    RaceConfigManager::DestroyInstance();
    startuptest::GameImagesTest::TearDown();
  }
};

// Loads the configuration file once, then for each phase name builds a race with one human rider,
// starts it and compares its state machine with what the name implies. The expectations come from
// flags worked out from the name, so a new phase needs a name that these flags classify correctly.
TEST_F(RaceConfigsStartupTest, EveryRacePhaseHasItsConfiguration) {
  RaceConfigManager* manager = RaceConfigManager::GetInstance();
  ASSERT_TRUE(manager->Load(RaceConfigManager::kFileName));
  // "Quickrace", "Qualification", "OnlineQuickrace" and "OnlineQualification" are the modes the
  // session set-up gives the sessions of a weekend.
  const char* const phases[] = {"QuickRace",
                                "Quickrace",
                                "Qualification",
                                "OnlineQuickrace",
                                "OnlineQualification",
                                "Championship",
                                "FreePracticeSession",
                                "QualifyingSession",
                                "ChampFreePracticeSession",
                                "ChampQualifyingSession",
                                "ChampQuickRace",
                                "CareerChampFreePracticeSession",
                                "CareerChampQualifyingSession",
                                "CareerChampQuickRace",
                                "TimeAttack",
                                "SpeedChallenge",
                                "OnlineRace",
                                "OnlineQualifyQR",
                                "OnlineRaceQR",
                                "OnlineQualifyCH",
                                "OnlineRaceCH",
                                "OnlineRaceSS",
                                "OnlineRaceTD"};
  // The file holds more configurations than the 23 names looked up here, so adding or removing one
  // changes this count even when no listed phase is touched.
  EXPECT_EQ(manager->GetSet()->Configs.Count(), 32);
  for (const char* phase : phases) {
    // Adds the phase name to each failure message in the loop. An ASSERT that fails leaves the
    // whole test, so the phases after it are not checked in that run.
    SCOPED_TRACE(phase);
    RaceConfig* config = manager->FindRaceConfig(CObjectId(phase));
    ASSERT_NE(config, nullptr);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test: "OnlineRaceQR" gives 0 and is online, "QuickRace" gives npos and is not.
    const bool online = std::string(phase).rfind("Online", 0) == 0;
    CAbsRaceSettings* settings = racetest::MakeSettings({{CVehicleCfg::kFlagHuman, 0}});
    // The game mode is what ties the race to the phase. "QuickRace" and "Quickrace" differ only in
    // case, yet they must lead to different configurations, since only the first is expected to
    // open on the presentation.
    settings->GameMode = CObjectId(phase);
    auto race = std::make_unique<racetest::TestRace>();
    ASSERT_TRUE(race->Init(settings, nullptr));
    race->Start("TRK", true);
    ASSERT_NE(race->GetRaceFsm(), nullptr);
    RaceFsm& fsm = *race->GetRaceFsm();
    // Races run laps ranked by time; practice, qualifying and time attack a clock ranked by best lap.
    const std::string kind(phase);
    // "Qualif" is cut short on purpose to match "Qualification", "QualifyingSession" and
    // "OnlineQualifyCH" alike.
    const bool weekend = kind.find("Practice") != std::string::npos || kind.find("Qualif") != std::string::npos;
    const bool timed = weekend || kind == "TimeAttack";
    // Lap races have their weather, the flag zones, the racing-line markers and the track's
    // deformation; offline ones present the track with the game sounds muted, and open on the
    // presentation, but for a quick race weekend's sessions, which go straight to their lights.
    const bool lapRace = !timed && kind != "SpeedChallenge";
    // "SpeedChallenge" is neither timed nor a lap race, so it has no presentation, but it still
    // gets the untimed session and ranking checked below.
    const bool presents = lapRace && !online && kind != "Quickrace";
    // Index of the state that comes before the lights; the later lookups are offset by it.
    // "QuickRace" has five states with the presentation at 0, while "Quickrace" and "OnlineRace"
    // have four and start directly at 0.
    const int first = presents ? 1 : 0;
    ASSERT_EQ(fsm.GetStateCount(), 4 + first);
    if (presents) {
      RaceState* preview = fsm.GetState(0);
      EXPECT_EQ(preview->GetName(), CObjectId("TrackPreview"));
      EXPECT_EQ(preview->GetOldState(), ERaceState_BeforeSemaphore);
      // The dynamic_cast yields null both when the element is missing and when it has another
      // type, so one assertion covers both. It also makes the static_cast of its configuration
      // below valid.
      auto* shot = dynamic_cast<CameraSetterRaceElement*>(preview->GetElements().FindElement(CObjectId("TrackPreviewCameraSetter")));
      ASSERT_NE(shot, nullptr);
      EXPECT_STREQ(static_cast<const CameraSetterRaceElement::Config*>(shot->GetConfig())->CameraPath.c_str(), "TrackPreview");
      auto* leave = dynamic_cast<ChangeStateRaceElement*>(preview->GetElements().FindElement(CObjectId("LeaveTrackPreview")));
      ASSERT_NE(leave, nullptr);
      const auto& change = *static_cast<const ChangeStateRaceElement::Config*>(leave->GetConfig());
      EXPECT_STREQ(change.EventName.c_str(), "Race/Camera/TrackPreview") << "the presentation's end";
      EXPECT_EQ(change.NextState, CObjectId("BeforeSemaphore"));
    }
    // The four states that follow any presentation, in order. Only the first depends on being
    // online, in its name and in its old state value.
    const struct {
      const char* name;
      EOldRaceState old;
    } states[] = {{online ? "OLBeforeSemaphore" : "BeforeSemaphore",
                   online ? ERaceState_WaitingRemotePlayers : ERaceState_BeforeSemaphore},
                  {"SemaphoreCounting", ERaceState_SemaphoreCounting},
                  {"Game", ERaceState_RaceStarted},
                  {"Finished", ERaceState_RaceFinished}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(fsm.GetState(first + i)->GetName(), CObjectId(states[i].name));
      EXPECT_EQ(fsm.GetState(first + i)->GetOldState(), states[i].old);
    }
    // Comparing the test for null with the flag checks both directions: an online race must have
    // this type and an offline one must not. State 0 is the right one to look at because online
    // races never have a presentation in front.
    EXPECT_EQ(dynamic_cast<OLBeforeSemaphoreRaceState*>(fsm.GetState(0)) != nullptr, online);
    auto* lights = dynamic_cast<SemaphoreRaceState*>(fsm.GetState(first + 1));
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->IsOnline(), online);
    EXPECT_EQ(lights->GetPhaseCount(), 5);
    EXPECT_EQ(lights->GetStartPhase(), 4);
    EXPECT_NE(dynamic_cast<GameRaceState*>(fsm.GetState(first + 2)), nullptr);
    EXPECT_NE(dynamic_cast<FinishedRaceState*>(fsm.GetState(first + 3)), nullptr);
    RaceElementManager& elements = fsm.GetElements();
    RaceElement* session = elements.FindElement(CObjectId("RaceSession"));
    EXPECT_EQ(race->GetSessionElement(), session);
    // The casts to void* give both branches of the conditional one type; a null result stays null
    // through them.
    EXPECT_NE(timed ? static_cast<void*>(dynamic_cast<TimedSessionRaceElement*>(session))
                    : static_cast<void*>(dynamic_cast<LapSessionRaceElement*>(session)),
              nullptr);
    RaceElement* ranking = elements.FindElement(CObjectId("Ranking"));
    EXPECT_NE(timed ? static_cast<void*>(dynamic_cast<BestLapRankingRaceElement*>(ranking))
                    : static_cast<void*>(dynamic_cast<RaceTimeRankingRaceElement*>(ranking)),
              nullptr);
    // Narrower than timed: "TimeAttack" runs on a clock but is no weekend session, so it must not
    // have this behaviour.
    EXPECT_EQ(dynamic_cast<WeekendSessionBehaviour*>(elements.FindElement(CObjectId("WeekendSessionBehaviour"))) != nullptr,
              weekend);
    auto* generator = dynamic_cast<ResultGenerator*>(elements.FindElement(CObjectId("ResultGenerator")));
    EXPECT_EQ(generator != nullptr, kind != "TimeAttack");
    EXPECT_EQ(elements.FindElement(CObjectId("StartingGrid")) != nullptr, !timed);
    EXPECT_EQ(race->GetPerformanceFeedbackElement() != nullptr, !timed);
    EXPECT_EQ(dynamic_cast<RaceSessionBehaviour*>(elements.FindElement(CObjectId("SessionBehaviour"))) != nullptr, !timed);
    EXPECT_NE(dynamic_cast<FallCameraRaceElement*>(fsm.GetElements().FindElement(CObjectId("FallCamera"))), nullptr);
    auto* weather = dynamic_cast<WeatherRaceElement*>(elements.FindElement(CObjectId("Weather")));
    EXPECT_EQ(weather != nullptr, lapRace);
    // Null is the correct result outside lap races, so the details are checked only when the
    // element exists.
    if (weather != nullptr) {
      ASSERT_NE(weather->CurrCategory, nullptr) << "the weather file was read";
      EXPECT_EQ(weather->CurrCategory->WheatherId, CObjectId("Clear")) << "no weather: the first session's first";
    }
    auto* zones = dynamic_cast<FlagsNotifierRaceElement*>(elements.FindElement(CObjectId("FlagsNotifier")));
    EXPECT_EQ(zones != nullptr, lapRace);
    if (zones != nullptr) {
      const auto& c = *static_cast<const FlagsNotifierRaceElement::Config*>(zones->GetConfig());
      // Exact comparison works here because 50, 40 and 200 are all representable as floats.
      EXPECT_EQ(c.GreenZoneExtent, 50.0f);
      EXPECT_EQ(c.BlueZoneExtent, 40.0f);
      EXPECT_EQ(c.ChequeredStartDistance, 200.0f);
    }
    EXPECT_EQ(dynamic_cast<SplineHelperRaceElement*>(elements.FindElement(CObjectId("SplineHelper"))) != nullptr, lapRace);
    EXPECT_EQ(dynamic_cast<EvolvingTrackDeformationRaceElement*>(
                  elements.FindElement(CObjectId("EvolvingTrackDeformation"))) != nullptr,
              lapRace);
    // Looked up in the first state's own elements, not the machine's. It is also expected for
    // "Quickrace", which has no presentation state: there state 0 is "BeforeSemaphore" and holds
    // the element itself.
    auto* preview = dynamic_cast<TrackPreviewRaceElement*>(fsm.GetState(0)->GetElements().FindElement(CObjectId("TrackPreview")));
    EXPECT_EQ(preview != nullptr, lapRace && !online);
    if (preview != nullptr) {
      EXPECT_EQ(static_cast<const TrackPreviewRaceElement::Config*>(preview->GetConfig())->SoundGroupToMute,
                CObjectId("GameSounds"));
    }
    // An offline race leaves "BeforeSemaphore" at once: for the lights, or for the race itself in
    // practice, qualifying and time attack. An online race waits for its peers. A race that opens on
    // the presentation waits for it; these races have no cameras to present the track with, so the
    // presentation ends at the race's first step.
    race->ResetStateMachine();
    if (presents) {
      EXPECT_EQ(fsm.GetCurrentState(), fsm.GetState(0));
      // One step at 60 frames a second is enough to leave the presentation, which the line above
      // found still current after the reset.
      fsm.FrameUpdate(1.0f / 60.0f);
    }
    // "QuickRace" ends at 1 + 1 = 2, the lights; "FreePracticeSession" at 0 + 2 = 2, which is
    // "Game" as there is no presentation. Online is tested first, so "OnlineQualifyQR" stays at 0
    // although it is timed.
    EXPECT_EQ(fsm.GetCurrentState(), fsm.GetState(first + (online ? 0 : timed ? 2 : 1)));
    // The race was initialised with the settings pointer, so it is destroyed explicitly before the
    // settings are deleted. Left to the end of the scope, it would outlive them.
    race.reset();
    racetest::DeleteSettings(settings);
  }
}

// The weather file and the sample track's marker sections and deformation table, as the elements read
// them from the game folder.
TEST_F(RaceConfigsStartupTest, TheWeatherAndTheSampleTracksMarkerAndDeformationFilesRead) {
  WeatherRaceElement::GlobalWeatherConfig weather;
  XmlMetadataReader reader;
  ASSERT_NE(reader.ReadFile("Data\\Race\\Weather.xml", &weather, WeatherRaceElement::GlobalWeatherConfig::GetMetadata()),
            nullptr);
  // The counts are asserted, not just expected, because the lines below index into the lists.
  ASSERT_EQ(weather.Sessions.Count(), 2);
  EXPECT_EQ(weather.Sessions[0].SessionId, CObjectId("RACE1"));
  EXPECT_EQ(weather.Sessions[1].SessionId, CObjectId("FP"));
  EXPECT_EQ(weather.RainWetningSpeed, 0.01f);
  // Both sessions must list "Clear" before "Rain". The order counts: the test above expects a race
  // given no weather to end up with "Clear", the first category of the first session.
  for (const WeatherRaceElement::SessionConfig& session : weather.Sessions) {
    ASSERT_EQ(session.WeatherCategories.Count(), 2);
    EXPECT_EQ(session.WeatherCategories[0].WheatherId, CObjectId("Clear"));
    EXPECT_FALSE(session.WeatherCategories[0].DynamicRain);
    EXPECT_EQ(session.WeatherCategories[1].WheatherId, CObjectId("Rain"));
    EXPECT_TRUE(session.WeatherCategories[1].DynamicRain);
  }
  // The rain category of "RACE1". 0.6 has no exact float form, so the comparison allows a few
  // units of rounding.
  EXPECT_FLOAT_EQ(weather.Sessions[0].WeatherCategories[1].FinalStatus.TrackWet, 0.6f);

  ResourceManagement::SceneFileTable files;
  // The labels are registered before the scene is loaded; the "SplineHelpers" and "Deformation"
  // lookups below depend on both steps.
  Ze_LoadingStep::RegisterTrackLabels(files);
  ASSERT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
  SplineHelperRaceElement markers;
  ASSERT_TRUE(markers.ReadSections(files.GetPath("SplineHelpers"), nullptr));
  EXPECT_EQ(markers.m_SectionList.Count(), 2);
  char path[1024] = {};
  ASSERT_TRUE(files.GetSceneDatabaseEntry("Deformation", path, sizeof path));
  EvolvingTrackDeformationRaceElement::Config deformation;
  // The same reader is used again for a second file, this time with the deformation metadata and
  // the path just taken from the scene.
  ASSERT_NE(reader.ReadFile(path, &deformation, EvolvingTrackDeformationRaceElement::Config::GetMetadata()), nullptr);
  EXPECT_EQ(deformation.DeformationForLaps.Count(), 5);
  // Index 2 is the third of the five lap entries. Laps and minutes are separate tables with their
  // own lengths, five and six.
  EXPECT_FLOAT_EQ(deformation.DeformationForLaps[2], 0.35f);
  EXPECT_EQ(deformation.DeformationForMinutes.Count(), 6);
}

}  // namespace
