// The sample quick race's play elements on the real play side: the human's start is rated when the
// brakes drop at the end of the lights and the stamina takes the gain, a held respawn button counts
// down and respawns the slow human, the first rider through the hole-shot window of the track's
// marker takes the hole shot, and the elimination fixture takes riders out at its tranche times. The
// bikes stand on the terrain with the physics the application starts; the test writes the human's
// controls itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ai/AIComponent.h"
#include "app/ZL_App.h"
#include "challenges/RacePhysicsAccess.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/RaceServices.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/play/flags/FlagAI.h"
#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/playelements/BurningStart.h"
#include "gamelib/playelements/Eliminator.h"
#include "gamelib/playelements/PlayElementAI.h"
#include "gamelib/playelements/Respawn.h"
#include "gamelib/playelements/Stamina.h"
#include "gamelib/raceelements/CheatsRaceElement.h"
#include "gamelib/raceelements/ScrubVehicleElement.h"
#include "gamelib/play/MotoXPlayComponent.h"
#include "physics/pilot/Rider.h"
#include "physics/world/Object.h"
#include "tests/startup/tests/KinematicRace.h"
#include "db/cheats/Cheats.h"
#include "kiv/input/InputManager.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"  // the race set-up helpers
#include "gamelibs/resources/Resource.h"
#include "gamelibs/resources/ResourceFiles.h"
#include "gamelibs/resources/ResourceParam.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/audio/AudioDevice.h"
#include "kiv/audio/WaveBank.h"
#include "kiv/engine/Engine.h"
#include "kiv/engine/EngineParams.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/data/WorldFactory.h"
#include "physics/splines/SampledSpline.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "sound/game/EventSoundManager.h"
#include "sound/game/SoundEventHandler.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_AudioManager.h"
#include "sound/library/ZL_Mixer.h"
#include "tests/startup/tests/SampleTrackTest.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace play_elements_startup {

constexpr int kRiders = 22;
constexpr float kStep = 1.0f / 60.0f;
// Keeps the race from reading the human's pad: the test writes the input itself.
constexpr KIV::uint16 kNoPadInput = 0x20;

// Every code the race tells its observers.
class Notifications : public IObject {
 public:
  void OnNotify(IObject*, int code, int) override { codes.push_back(code); }
  int IndexOf(int code) const {
    for (size_t i = 0; i < codes.size(); ++i) {
      if (codes[i] == code) return int(i);
    }
    return -1;
  }
  std::vector<int> codes;
};

class PlayElementsStartupTest : public startuptest::SampleTrackTest {
 protected:
  void SetUp() override {
    SampleTrackTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::vector<racetest::Rider> riders(kRiders, racetest::Rider{CVehicleCfg::kFlagAI});
    riders[0] = {CVehicleCfg::kFlagHuman, 0};
    m_settings = racetest::MakeSettings(riders);
    m_settings->UseLowFreqWorld = false;
    for (CVehicleCfg* cfg : m_settings->Partecipant) {
      cfg->Vehicle = CObjectId("MX250");
      cfg->PhysicsVehicleProperties = CObjectId("MX250");
    }
    m_settings->Track = CObjectId("SampleTrack");
    m_settings->GameMode = CObjectId("QuickRace");
    racetest::AddLapSession(*m_settings, 3);
    m_configs = std::make_unique<racetest::LoadedRaceConfigs>();
    ASSERT_TRUE(m_configs->IsLoaded());
  }
  void TearDown() override {
    m_configs.reset();
    if (m_settings != nullptr) racetest::DeleteSettings(m_settings);
    SampleTrackTest::TearDown();
  }
  // The sample race built and started; the human's pad is not read.
  bool Start(CRace& race) {
    race.MakeCurrent();
    if (!race.Init(m_settings, nullptr)) return false;
    ResourceManagement::SceneFileTable files;
    if (!files.AddLabel("BufFile", "buf") || !files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn")) return false;
    race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", &files);
    race.Start("SampleTrack", true);
    race.ResetStateMachine();
    race.AddObserver(&m_notifications);
    Human(race).m_uiFlags |= kNoPadInput;
    return true;
  }
  static CZL_PhysicsComponent& Human(CRace& race) { return *race.GetVehicleManager()->GetItem(0)->GetPhysicsComponent(); }
  static CZL_PlayComponent& HumanPlay(CRace& race) { return *CZL_PlayComponent::Of(*race.GetVehicleManager()->GetItem(0)); }
  static bool InState(CRace& race, const char* name) {
    const RaceState* state = race.GetCurrentRaceState();
    return state != nullptr && state->GetName() == CObjectId(name);
  }
  // Frames until done answers true (at most limit frames); before is called ahead of each frame.
  static int Run(CRace& race, int limit, const std::function<bool()>& done, const std::function<void()>& before = {}) {
    for (int frame = 0; frame < limit; ++frame) {
      if (done()) return frame;
      if (before) before();
      race.Update(kStep, kStep, 0.0f);
      race.RunScheduledFrame();
    }
    return limit;
  }
  void Finish(CRace& race) {
    race.RemoveObserver(&m_notifications);
  }

  CAbsRaceSettings* m_settings = nullptr;
  std::unique_ptr<racetest::LoadedRaceConfigs> m_configs;
  Notifications m_notifications;
};

struct StartLevels {
  StartLevels() {
    handler.Bind(this, &StartLevels::OnStart);
    handler.Subscribe("Race/BurningStart/Vehicle_0", BurningStart::BurningStartEventParams::GetMetadata());
  }
  void OnStart(BurningStart::BurningStartEventParams& p) { levels.push_back(p.m_fLevel); }
  std::vector<float> levels;
  RegistryMethodHandler<StartLevels, BurningStart::BurningStartEventParams> handler;
};

TEST_F(PlayElementsStartupTest, ABrakeReleaseAtTheEndOfTheLightsIsRatedAndGivesStamina) {
  StartLevels log;
  {
    CRace race;
    ASSERT_TRUE(Start(race));
    CZL_PhysicsComponent& human = Human(race);
    auto* stamina = static_cast<Stamina*>(HumanPlay(race).FindPlayElement(CObjectId("Stamina")));
    ASSERT_NE(stamina, nullptr);
    ASSERT_EQ(stamina->GetClassID(), Stamina::StaticClassID());
    Physics::Vehicle::Input input{};
    auto hold = [&](int brakes) {
      input.cFrontBrake = input.cRearBrake = KIV::uint8(brakes);
      human.SetInput(input);
      human.GetEngine().m_sData.fRps = 6000.0f / BurningStart::kRpmPerRadPerSecond;
    };
    // Brakes held through the lights, let go in the first frame of the race.
    const int lights = Run(race, 900, [&] { return InState(race, "Game"); }, [&] { hold(127); });
    ASSERT_LT(lights, 900) << "the lights end";
    const float before = stamina->CurAmount;
    Run(race, 30, [] { return false; }, [&] { hold(0); });
    ASSERT_EQ(log.levels.size(), 1u);
    EXPECT_FLOAT_EQ(log.levels[0], 1.0f) << "dropped within the best error";
    EXPECT_GT(stamina->CurAmount, before + 0.25f) << "the start's gain, 0.3 x the level, less half a second's drain";
    Finish(race);
  }
}

TEST_F(PlayElementsStartupTest, AHeldRespawnButtonCountsDownAndRespawnsTheSlowHuman) {
  CRace race;
  ASSERT_TRUE(Start(race));
  ASSERT_LT(Run(race, 900, [&] { return InState(race, "Game"); }), 900);
  CZL_PhysicsComponent& human = Human(race);
  GameObjectComponent* component = race.GetVehicleManager()->GetItem(0)->GetAIComponent();
  ASSERT_NE(component, nullptr);
  const CZL_AIComponent* ai = FlagAI::AsAI(component);
  ASSERT_NE(ai, nullptr);
  m_notifications.codes.clear();
  // The human's AI takes the request into its waiting state (which puts the bike back on the track
  // when its wait is over): seen in some frame, with the configuration's displacement.
  bool waited = false;
  int value = -1;
  Run(race, 90, [] { return false; }, [&] {
    human.m_sInput.bRespawn = 1;
    human.m_fSpeed = 0.0f;
    if (!waited && ai->GetFSM().GetCurrentState()->GetNameId() == CObjectId("WaitToRespawn")) {
      waited = true;
      value = ai->GetRespawnValue();
    }
  });
  const int countdown = m_notifications.IndexOf(Respawn::kNotifyCountdownStarted);
  const int respawned = m_notifications.IndexOf(Respawn::kNotifyManualRespawn);
  ASSERT_GE(countdown, 0);
  ASSERT_GT(respawned, countdown) << "the countdown, then the respawn after the pressing time";
  EXPECT_TRUE(waited);
  EXPECT_EQ(value, 0) << "the configuration's displacement";
  Finish(race);
}

// A human whose rider comes off the bike is respawned once he has lain for the configuration's wait
// (2 s): his AI takes the request into its waiting state then, not before.
TEST_F(PlayElementsStartupTest, AFallenHumanIsRespawnedAfterTheWait) {
  CRace race;
  ASSERT_TRUE(Start(race));
  ASSERT_LT(Run(race, 900, [&] { return InState(race, "Game"); }), 900);
  CZL_PhysicsComponent& human = Human(race);
  ASSERT_NE(human.Rider, nullptr) << "the sample bike carries its rider";
  GameObjectComponent* component = race.GetVehicleManager()->GetItem(0)->GetAIComponent();
  ASSERT_NE(component, nullptr);
  const CZL_AIComponent* ai = FlagAI::AsAI(component);
  ASSERT_NE(ai, nullptr);
  human.Rider->RequestFall();
  const int fallen = Run(race, 120, [&] { return human.Rider->IsFallen(); });
  ASSERT_LT(fallen, 120) << "the rider comes off";
  const int waited = Run(race, 300, [&] { return ai->GetFSM().GetCurrentState()->GetNameId() == CObjectId("WaitToRespawn"); });
  ASSERT_LT(waited, 300) << "respawned after the wait";
  EXPECT_GE(waited, 110) << "not before about two seconds on the ground";
  Finish(race);
}

TEST_F(PlayElementsStartupTest, TheFirstRiderThroughTheMarkersWindowTakesTheHoleShot) {
  struct Taken {
    Taken() {
      handler.Bind(this, &Taken::OnEvent);
      handler.Subscribe("Race/HoleShot", CAbsRace::VehicleEventParams::GetMetadata());
    }
    void OnEvent(CAbsRace::VehicleEventParams& p) { riders.push_back(p.m_iVehicleIndex); }
    std::vector<int> riders;
    RegistryMethodHandler<Taken, CAbsRace::VehicleEventParams> handler;
  } taken;
  CRace race;
  ASSERT_TRUE(Start(race));
  auto* play = dynamic_cast<CZL_PlayManager*>(race.GetVehicleManager()->GetPlayManager());
  ASSERT_NE(play, nullptr);
  const float h = play->GetHoleShotDistance();
  ASSERT_GT(h, 0.0f) << "the track's \"HoleShot\" marker";
  ASSERT_LT(Run(race, 900, [&] { return InState(race, "Game"); }), 900);
  EXPECT_TRUE(taken.riders.empty()) << "nobody is near it on the grid";
  // Rider 3, then rider 5, put on the main spline's sample of the point.
  const CZL_SampledSpline* main = play->GetSpline(0);
  const CZL_SplineInfo* point = nullptr;
  for (int i = 0; i < main->SampleCount && point == nullptr; ++i) {
    if (std::fabs(main->Sample[i].EndDistance - h) < 1.0f) point = &main->Sample[i];
  }
  ASSERT_NE(point, nullptr);
  for (int rider : {3, 5}) {
    CZL_PhysicsComponent& bike = *race.GetVehicleManager()->GetItem(rider)->GetPhysicsComponent();
    Run(race, 3, [] { return false; }, [&] { bike.m_reference.m_position = point->Point; });
  }
  EXPECT_EQ(taken.riders, std::vector<int>{3});
  Finish(race);
}

// The elimination fixture: the quick race's configuration with an eliminator taking two riders out
// 4 s after the start and three more at 8 s, every rider a computer rider.
TEST_F(PlayElementsStartupTest, TheEliminationFixtureTakesRidersOutAtTheTrancheTimes) {
  struct Announced {
    Announced() {
      handler.Bind(this, &Announced::OnEvent);
      handler.Subscribe("Race/Elimination", Eliminator::EliminationEventParams::GetMetadata());
    }
    void OnEvent(Eliminator::EliminationEventParams& p) { events.push_back({p.m_uiPosition, p.m_uiEliminatedItemNumber}); }
    std::vector<std::pair<int, int>> events;
    RegistryMethodHandler<Announced, Eliminator::EliminationEventParams> handler;
  } announced;
  for (RaceConfig& config : RaceConfigManager::GetInstance()->GetSet()->Configs) {
    if (config.Mode != CObjectId("QuickRace")) continue;
    auto* params = MemNew<Eliminator::Params>();
    params->EliminationTranche.PushBack({4.0f, 2});
    params->EliminationTranche.PushBack({8.0f, 3});
    config.PlayElement.PushBack(params);
  }
  m_settings->Partecipant[0]->Flags = CVehicleCfg::kFlagAI;
  CRace race;
  ASSERT_TRUE(Start(race));
  ASSERT_LT(Run(race, 900, [&] { return InState(race, "Game"); }), 900);
  auto out = [&] {
    int n = 0;
    for (CZL_BaseVehicle* vehicle : race.GetVehicleManager()->GetVehicles()) n += vehicle->IsActive ? 0 : 1;
    return n;
  };
  // Each tranche's riders leave in the update after its time, the last places first; the last safe
  // place announces it.
  const int before = Run(race, 600, [&] { return race.RaceTime > 4.0f; });
  ASSERT_LT(before, 600);
  EXPECT_EQ(out(), 0) << "nobody out before the first time";
  EXPECT_TRUE(announced.events.empty());
  Run(race, 2, [] { return false; });
  EXPECT_EQ(out(), 2);
  ASSERT_EQ(announced.events.size(), 1u);
  EXPECT_EQ(announced.events[0], std::make_pair(kRiders - 3, 2));
  for (int i = 0; i < kRiders; ++i) {
    CZL_BaseVehicle* vehicle = race.GetVehicleManager()->GetItem(i);
    const CAbsVehicleResults* results = race.VehicleData[i]->Results;
    if (vehicle->IsActive) continue;
    EXPECT_GE(results->iPos, kRiders - 2) << i;
    const CZL_AIComponent* ai = FlagAI::AsAI(vehicle->GetAIComponent());
    ASSERT_NE(ai, nullptr);
    EXPECT_TRUE(ai->IsEliminated()) << i;
  }
  ASSERT_LT(Run(race, 600, [&] { return race.RaceTime > 8.0f; }), 600);
  EXPECT_EQ(out(), 2);
  Run(race, 2, [] { return false; });
  EXPECT_EQ(out(), 5);
  ASSERT_EQ(announced.events.size(), 2u);
  EXPECT_EQ(announced.events[1], std::make_pair(kRiders - 6, 3));
  EXPECT_FALSE(race.EndRace);
  Finish(race);
}

// The race's event sounds from the sample settings on the headless audio device: the sound library
// and the game audio start before the race so that every bike gets its sound component, and the
// event sounds of the track are made by their resource as the race's loading makes them.
class RaceEventSounds {
 public:
  RaceEventSounds() {
    g_bAudioDisabled = false;
    KIV::SEngineParams params;
    params.m_uWidth = 640;
    params.m_uHeight = 480;
    params.m_szProductName = "ZEPH";
    KIV::SAudioParams audio;
    std::strcpy(audio.m_szGlobalSettingsFile, "Sfx\\Global.xgs");
    m_ready = m_engine.Initialize(params) == 1 && m_engine.InitAudioDevice(audio) == 1 &&
              CZL_AudioManager::InitManager(&m_engine, false);
    CZL_SoundManager::GetInstance()->AddEventSoundSettingsFile(CZL_SoundManager::kDefaultEventSettingsFile,
                                                               CObjectId("DEFAULT_CONTENT"));
  }
  ~RaceEventSounds() {
    if (m_resource != nullptr) {
      DestroyEventSoundManagerResource(nullptr, m_resource);
      m_resource->Release();
    }
    CZL_SoundManager::DestroyInstance();
    CZL_AudioManager::DestroyInstance();
    SetSoundDevice(nullptr);
    KIV::CXWaveBank::SetFileReader(nullptr);
    m_engine.Terminate();
  }
  RaceEventSounds(const RaceEventSounds&) = delete;
  RaceEventSounds& operator=(const RaceEventSounds&) = delete;

  bool IsReady() const { return m_ready; }
  EventSoundManager* Make(const char* track) {
    static ResourceManagement::ResourceDescription description{CObjectId("EventSounds")};
    m_resource = static_cast<ResourceImpl*>(
        ResourceManagement::NewResource<ResourceImpl>(CObjectId("race_sounds"), &description, nullptr));
    if (m_resource == nullptr) return nullptr;
    ResourceManagement::ResourceParam param;
    param.SetAttribute(CObjectId("TrackName"), track);
    CreateEventSoundManagerResource(nullptr, m_resource, ResourceManagement::ResourceFiles(), param);
    return m_resource->GetObject();
  }
  // One frame of the game audio and of the device.
  void Frame() {
    CZL_SoundManager::GetInstance()->Update(kStep, false);
    CZL_AudioManager::GetInstance()->Update(16);
    m_engine.GetAudioDevice()->AdvanceFrame(16.0);
  }
  static float MusicReference() {
    return CZL_Mixer::GetInstanceSlot()->GetGroupVolumeReference(CObjectId("RaceMusic"));
  }

 private:
  using ResourceImpl = ResourceManagement::ResourceImpl<EventSoundManager>;
  KIV::CEngine m_engine;
  ResourceImpl* m_resource = nullptr;
  bool m_ready = false;
};

TEST_F(PlayElementsStartupTest, TheLightsTheHoleShotAndAFallPlayTheirSoundsAndTheAnnouncerDucksTheMusic) {
  RaceEventSounds audio;
  ASSERT_TRUE(audio.IsReady());
  CRace race;
  ASSERT_TRUE(Start(race));
  race.SetupSounds(nullptr);
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  sound->m_bVehicleSoundsOn = true;
  ASSERT_EQ(sound->GetSoundComponentCount(), kRiders);
  EventSoundManager* events = audio.Make("SampleTrack");
  ASSERT_NE(events, nullptr);
  EXPECT_TRUE(events->IsRaceContext());
  EXPECT_EQ(events->GetSoundLibCount(), 2) << "the race's bank and the announcer's streamed library";
  EXPECT_EQ(events->GetStreamCount(), 2);
  ASSERT_EQ(events->GetHandlerCount(), 6);
  const SoundEventHandler& lights = *events->GetHandler(0);
  const SoundEventHandler& go = *events->GetHandler(1);
  const auto* announcer = dynamic_cast<const StreamSoundEventHandler*>(events->GetHandler(2));
  const auto* holeShot = dynamic_cast<const BankSoundEventHandler*>(events->GetHandler(3));
  const SoundEventHandler& fall = *events->GetHandler(5);
  ASSERT_NE(announcer, nullptr);
  ASSERT_NE(holeShot, nullptr);

  // The lights, then the start, then the announcer chained to the start's end, ducking the music.
  bool lightsHeard = false, goHeard = false, announcerHeard = false;
  float quietest = 1.0f;
  auto listen = [&] {
    audio.Frame();
    lightsHeard = lightsHeard || lights.IsPlaying();
    goHeard = goHeard || go.IsPlaying();
    if (announcer->IsPlaying()) {
      announcerHeard = true;
      quietest = std::min(quietest, RaceEventSounds::MusicReference());
    }
  };
  ASSERT_LT(Run(race, 900, [&] { return InState(race, "Game"); }, listen), 900);
  EXPECT_TRUE(lightsHeard);
  Run(race, 150, [] { return false; }, listen);
  EXPECT_TRUE(goHeard);
  EXPECT_TRUE(announcerHeard) << "the start's end raises the announcer's event";
  EXPECT_NEAR(quietest, 0.3f, 1e-4f) << "ducked while it speaks";
  EXPECT_FALSE(announcer->IsPlaying());
  EXPECT_NEAR(RaceEventSounds::MusicReference(), 1.0f, 1e-4f) << "restored after";

  // Rider 3 takes the hole shot: its sound plays where rider 3 is.
  auto* play = dynamic_cast<CZL_PlayManager*>(race.GetVehicleManager()->GetPlayManager());
  ASSERT_NE(play, nullptr);
  const float h = play->GetHoleShotDistance();
  const CZL_SampledSpline* main = play->GetSpline(0);
  const CZL_SplineInfo* point = nullptr;
  for (int i = 0; i < main->SampleCount && point == nullptr; ++i) {
    if (std::fabs(main->Sample[i].EndDistance - h) < 1.0f) point = &main->Sample[i];
  }
  ASSERT_NE(point, nullptr);
  CZL_PhysicsComponent& third = *race.GetVehicleManager()->GetItem(3)->GetPhysicsComponent();
  bool holeShotHeard = false;
  Run(race, 3, [] { return false; }, [&] {
    third.m_reference.m_position = point->Point;
    audio.Frame();
    holeShotHeard = holeShotHeard || holeShot->IsPlaying();
  });
  EXPECT_TRUE(holeShotHeard);

  // The human's bike reports its rider's fall (the bikes of this race carry no rider body): the
  // crash plays.
  bool fallHeard = false;
  Human(race).OnRiderFallen();
  Run(race, 3, [] { return false; }, [&] {
    audio.Frame();
    fallHeard = fallHeard || fall.IsPlaying();
  });
  EXPECT_TRUE(fallHeard);
  Finish(race);
}

// The sample quick race's cheats element: the win cheat pressed while the pause menu is open ends the
// race with the human first.
TEST_F(PlayElementsStartupTest, TheWinCheatFromThePauseEndsTheRaceWithTheHumanFirst) {
  static constexpr const char* kMap = "device keyboard\naction CHEAT_ENABLE KEY_F12\naction WIN_RACE_CHEAT KEY_F1\n";
  KIV::CInputManager input;
  ASSERT_TRUE(input.RegisterDeviceKind(KIV::kInputDeviceKindKeyboard));
  ASSERT_GT(input.LoadActionMapText(CheatActions::kMapName, kMap, std::strlen(kMap), "cheats"), 0);
  std::string error;
  ASSERT_TRUE(input.GetScriptedSource().LoadText(
      "frame 1: press keyboard KEY_F12\nframe 2: release keyboard KEY_F12\n"
      "frame 3: press keyboard KEY_F1\nframe 4: release keyboard KEY_F1\n",
      "script", &error))
      << error;
  GetCheatActions().SetGate(true);
  {
    CRace race;
    ASSERT_TRUE(Start(race));
    ASSERT_LT(Run(race, 900, [&] { return InState(race, "Game"); }), 900);
    Run(race, 120, [] { return false; });
    ASSERT_FALSE(race.EndRace);
    EventRegistry::GetInstance()->RaiseEvent("UI/Race/Pause/Enter", nullptr, nullptr);
    ASSERT_NE(GetCheatActions().Find(CheatsRaceElement::kWinRace), nullptr) << "the race's cheats element is active";
    testing::internal::CaptureStderr();
    for (KIV::uint32 frame = 1; frame <= 5; ++frame) {
      input.BeginFrame(frame, kStep);
      GetCheatActions().Update(input);
    }
    testing::internal::GetCapturedStderr();
    EventRegistry::GetInstance()->RaiseEvent("UI/Race/Pause/Exit", nullptr, nullptr);
    EXPECT_TRUE(race.EndRace);
    const CAbsVehicleResults* human = race.VehicleData[0]->Results;
    EXPECT_EQ(human->iPos, 0);
    EXPECT_TRUE(human->bFinish);
    EXPECT_FLOAT_EQ(human->fRaceTime, 1.0f);
    EXPECT_EQ(human->iLap, 3) << "the lap session's laps";
    for (int i = 1; i < kRiders; ++i) EXPECT_NE(race.VehicleData[i]->Results->iPos, 0) << i;
    Finish(race);
  }
  GetCheatActions().SetGate(false);
}

// A scrub over the sample track's first tabletop in the quick race: the button pressed just before the
// take-off and held through the first phase, the landing within the (widened) tolerance. The test gives
// the human the turbo modifier the bike model does not fill yet and enables the scrub again; the phases
// are shortened to fit the short flight.
TEST_F(PlayElementsStartupTest, AScriptedScrubOverTheTabletopIsPerfectAndGivesTheTurboAndTheStamina) {
  CRace race;
  ASSERT_TRUE(Start(race));
  ASSERT_LT(Run(race, 900, [&] { return InState(race, "Game"); }), 900);
  CZL_PhysicsComponent& human = Human(race);
  auto* scrub = dynamic_cast<ScrubVehicleElement*>(human.FindElementById(CObjectId("Scrub")));
  ASSERT_NE(scrub, nullptr) << "the sample bike carries the scrub";
  auto* rider = dynamic_cast<Physics::Rider*>(human.FindElementById(CObjectId("Rider")));
  ASSERT_NE(rider, nullptr) << "and its rider";
  auto& record = *static_cast<ScrubVehicleElement::Properties*>(scrub->GetProperties());
  // The record is the sample tuning's, shared by later races: put back at the end.
  struct Restore {
    ~Restore() { record = saved; }
    ScrubVehicleElement::Properties& record;
    ScrubVehicleElement::Properties saved;
  } restore{record, record};
  record.IdealJumpingAnticipation = 0.1f;
  record.FirstPhaseDuration = 0.2f;
  record.SecondPhaseDuration = 0.2f;
  record.LandingTimeTolerance = 2.0f;
  auto* play = dynamic_cast<CZL_MotoXPlayComponent*>(&HumanPlay(race));
  ASSERT_NE(play, nullptr);
  play->GetModifiers().Add(CObjectId("Turbo"), 100);
  scrub->Reset();
  scrub->SetEnabled(true);
  ASSERT_TRUE(scrub->IsScrubEnabled());
  auto* stamina = static_cast<Stamina*>(play->FindPlayElement(CObjectId("Stamina")));
  ASSERT_NE(stamina, nullptr);

  struct Log {
    void On() { names->push_back(name); }
    std::vector<std::string>* names;
    std::string name;
    RegistryMethodHandler<Log, void> handler;
  };
  std::vector<std::string> names;
  std::vector<std::unique_ptr<Log>> logs;
  const std::string vehicleName = race.GetVehicleManager()->GetItem(0)->UniqueName.c_str();
  for (const char* e : {"Init", "Start", "Fail", "Good", "Perfect"}) {
    logs.push_back(std::make_unique<Log>());
    logs.back()->names = &names;
    logs.back()->name = e;
    logs.back()->handler.Bind(logs.back().get(), &Log::On);
    logs.back()->handler.Subscribe((std::string("Race/Scrub/") + e + "/" + vehicleName).c_str());
  }

  const CZL_SampledSpline* line = play->GetMainSpline();
  ASSERT_NE(line, nullptr);
  constexpr int kTop = 189;  // the first tabletop's top
  const KIV::GVector3 p = startuptest::PointAlong(*line, kTop, 0.0f);
  const KIV::GVector3 ahead = startuptest::PointAlong(*line, kTop, 1.0f);
  KIV::GVector3 forward;
  ahead.Subtract(p, forward);
  forward.y = 0.0f;
  const float n = forward.Length();
  ASSERT_GT(n, 0.0f);
  const KIV::GVector3 velocity{forward.x / n * 12.0f, 0.0f, forward.z / n * 12.0f};
  const auto place = [&](float lift) {
    human.PlaceAt(KIV::GVector3{p.x, p.y + lift, p.z}, forward, -1);
    human.m_reference.m_linearVelocity = velocity;
    if (human.GetPhysicsObject() != nullptr) human.GetPhysicsObject()->SetLinearVelocity(velocity);
    human.m_fSpeed = velocity.Length();
    rider->m_speed = velocity;
  };
  bool button = true;
  const auto hold = [&] { human.m_sInput.uiGameData = button ? 0x100 : 0; };
  // Settled on the top, the press, then the launch.
  button = false;
  place(0.3f);
  Run(race, 60, [] { return false; }, hold);
  button = true;
  Run(race, 1, [] { return false; }, hold);
  ASSERT_FALSE(scrub->IsWhip());
  ASSERT_EQ(scrub->GetState(), ScrubVehicleElement::Leaning) << "pressed on the ground";
  const float before = stamina->CurAmount;
  // Thrown up from the top (placing the bike again would count as a respawn).
  const KIV::GVector3 launch{velocity.x, 4.0f, velocity.z};
  human.m_reference.m_linearVelocity = launch;
  if (human.GetPhysicsObject() != nullptr) human.GetPhysicsObject()->SetLinearVelocity(launch);
  rider->m_speed = launch;  // the rider on his spring goes up with the bike
  Run(race, 60, [&] { return scrub->GetState() == ScrubVehicleElement::JumpMiddle; }, hold);
  ASSERT_EQ(scrub->GetState(), ScrubVehicleElement::JumpMiddle);
  button = false;
  Run(race, 120, [&] { return scrub->GetState() == ScrubVehicleElement::Ready; }, hold);
  EXPECT_EQ(names, (std::vector<std::string>{"Init", "Start", "Perfect"}));
  Run(race, 1, [] { return false; }, hold);  // the modifier takes the turbo in the next step
  EXPECT_GT(scrub->GetTurbo(), 0.0f);
  EXPECT_GT(play->GetModifiers().Find(CObjectId("Turbo"))->Value, 0);
  EXPECT_GT(stamina->CurAmount, before + 0.25f) << "the scrub's gain, 0.3, less the drain of the flight";
  Finish(race);
}

}  // namespace play_elements_startup
