// The "TrickRace" race end to end on the sample track, on the physics: the computer rides the
// human's bike round the lap while the keyboard, through the game folder's controller script,
// enters a trick in the air over a tabletop; the trick set of the race's "Tricks" element
// recognises it in flight, and the jump's points reach the bike's trick results once the bike has
// landed cleanly and the assignment delay has run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ai/AIComponent.h"
#include "app/ZL_App.h"
#include "app/input/InputServices.h"
#include "challenges/Trick.h"
#include "challenges/TrickPlayElement.h"
#include "challenges/TrickRaceElement.h"
#include "challenges/TrickVehicleElement.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "genericlib/events/Subscriber.h"
#include "kiv/engine/Engine.h"
#include "kiv/input/InputTypes.h"
#include "kiv/input/InputManager.h"
#include "kiv/meta/MetadataRegistry.h"
#include "tests/startup/tests/SampleTrackTest.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "physics/pilot/Rider.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace trick_race {

constexpr float kStep = 1.0f / 60.0f;

// What the scoring tells the presentation: the tricks scored and the jumps' points assigned.
struct Scores : TrickPlayElement::NotificationHandler {
  explicit Scores(std::vector<TrickPlayElement::PointsUpdateParams>& into) : into(into) {}
  void Call(const KIV::Metadata::Class*, const TrickPlayElement::PointsUpdateParams* record) override {
    if (record != nullptr) into.push_back(*record);
  }
  std::vector<TrickPlayElement::PointsUpdateParams>& into;
};

// The tricks the container commits, with whether the bike was airborne then.
struct Commits : TrickContainer::Listener {
  explicit Commits(const TrickVehicleElement& tricks) : tricks(tricks), subscription(this) {}
  void OnSessionStarted() override { ++sessions; }
  void OnTrickAdded(const TrickContainer::Notification& n) override {
    committed.push_back((*n.m_pCombo)[n.m_pCombo->Count() - 1]);
    inFlight.push_back(tricks.IsAirborne());
  }
  void OnTrickEnded(const TrickContainer::Notification&) override {}
  void OnSessionEnded(const TrickContainer::Notification&) override {}
  void OnFall() override {}
  const TrickVehicleElement& tricks;
  int sessions = 0;
  std::vector<const Trick*> committed;
  std::vector<bool> inFlight;
  SubscriberHelper<TrickContainer::Listener> subscription;
};

class TrickRaceTest : public startuptest::SampleTrackTest {
 protected:
  void SetUp() override {
    SampleTrackTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(m_engine.RegisterInputDevice(KIV::kInputDeviceKindKeyboard));
    m_app.SetEngine(&m_engine);
    CZL_App::SetApp(&m_app);
    ASSERT_EQ(GetAppInputManager(), m_engine.GetInputManager());
  }
  void TearDown() override {
    CZL_App::SetApp(nullptr);
    SampleTrackTest::TearDown();
  }
  KIV::CInputManager& Input() { return *m_engine.GetInputManager(); }
  void Key(const char* name, bool down) {
    Input().SetInputState(KIV::kInputKeyboardDevice, KIV::FindInputDataByName(name, 0)->m_iCode, down ? 128 : 0);
  }

  KIV::CEngine m_engine;
  CZL_App m_app;
};

TEST_F(TrickRaceTest, ATrickEnteredOverATabletopIsRecognisedInFlightAndItsPointsReachTheResults) {
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_NE(Input().LoadActionMap(kGameActionMapName, "Data\\Input\\KeyboardScript.qdl"), 0);
  LoadAIData("MX2");
  CAbsRaceSettings* settings = racetest::MakeSettings({{CVehicleCfg::kFlagHuman, 0}});
  settings->Partecipant[0]->Vehicle = CObjectId("MX250");
  settings->Partecipant[0]->PhysicsVehicleProperties = CObjectId("MX250");
  settings->Track = CObjectId("SampleTrack");
  settings->GameMode = CObjectId("TrickRace");
  settings->Category = CObjectId("MX2");
  settings->UseLowFreqWorld = false;
  settings->MaxRaceTime = -1.0f;
  settings->MaxRaceExtraTime = -1.0f;
  racetest::AddLapSession(*settings, 1);
  racetest::LoadedRaceConfigs configs;
  ASSERT_TRUE(configs.IsLoaded());
  {
    CRace race;
    race.MakeCurrent();
    ASSERT_TRUE(race.Init(settings, nullptr));
    CZL_BaseVehicle* vehicle = race.GetVehicleManager()->GetItem(0);
    ASSERT_NE(vehicle, nullptr);
    CZL_PhysicsComponent* bike = vehicle->GetPhysicsComponent();
    ASSERT_NE(bike, nullptr);
    vehicle->AttachComponents();
    ResourceManagement::SceneFileTable files;
    ASSERT_TRUE(files.AddLabel("BufFile", "buf"));
    ASSERT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
    race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", &files);
    race.Start("SampleTrack", true);
    race.ResetStateMachine();

    // The computer rides the human's bike. Handing it over re-applies the bike's properties, which
    // builds its elements again: the "TRICKS" element is taken after that.
    auto* rider = dynamic_cast<CZL_AIComponent*>(vehicle->GetAIComponent());
    ASSERT_NE(rider, nullptr);
    rider->TakeOverByAI();
    rider->ResumeDriving();

    // The race published its trick set; the bike carries the "TRICKS" element and the scoring.
    const KIV::MetadataRegistryContext::Entry* published = KIV::MetadataRegistry::GetEntry("race.Tricks");
    ASSERT_NE(published, nullptr);
    auto* set = static_cast<TrickContainer*>(published->m_pObject);
    ASSERT_EQ(set->GetTrickCount(), 4);
    auto* tricks = dynamic_cast<TrickVehicleElement*>(bike->FindElementById(CObjectId("TRICKS")));
    ASSERT_NE(tricks, nullptr);
    CZL_PlayComponent* play = CZL_PlayComponent::Of(*vehicle);
    ASSERT_NE(play, nullptr);
    auto* scoring = dynamic_cast<TrickPlayElement*>(play->FindPlayElement(CObjectId("TrickPlayElement")));
    ASSERT_NE(scoring, nullptr);
    std::vector<TrickPlayElement::PointsUpdateParams> scored, assigned;
    Scores scoredLog(scored), assignedLog(assigned);
    scoring->TrickScored.Add(&scoredLog);
    scoring->PointsAssigned.Add(&assignedLog);
    Commits commits(*tricks);
    commits.subscription.Subscribe(&set->GetListeners());

    KIV::uint32 frameId = 1;
    const auto frame = [&] {
      Input().BeginFrame(++frameId, kStep);
      race.UpdateInputs();
      race.RunScheduledFrame();
      race.Update(kStep, kStep, 0.0f);
    };
    for (int i = 0; i < 60 * 10 && !race.RaceStarted; ++i) frame();
    ASSERT_TRUE(race.RaceStarted);
    EXPECT_EQ(tricks->GetContainer(), set) << "the race hands its trick set to the bike";

    // The keyboard's "2" (the second trick button) pressed for six frames and let go, once per
    // flight, from its second frame in the window: the "NacNac", which plays for 0.4 s.
    int airborneFrames = 0;
    int pressedAt = -1;
    int frames = 0;
    for (; frames < 60 * 200 && !race.EndRace && assigned.empty(); ++frames) {
      frame();
      if (!tricks->IsAirborne() && airborneFrames > 5) std::printf("a flight of %d frames\n", airborneFrames);
      airborneFrames = tricks->IsAirborne() ? airborneFrames + 1 : 0;
      if (airborneFrames == 2 && pressedAt < 0 && set->AreJumpConditionsMet()) pressedAt = frames;
      if (pressedAt >= 0) {
        Key("KEY_2", frames - pressedAt < 6);
        if (frames - pressedAt > 6 && !tricks->IsAirborne()) pressedAt = -1;
      }
    }
    std::printf("%d frames, %d sessions, %zu tricks committed, %zu scored, %zu jumps assigned\n", frames,
                commits.sessions, commits.committed.size(), scored.size(), assigned.size());
    EXPECT_GT(commits.sessions, 0) << "the bike left the ground";
    ASSERT_FALSE(commits.committed.empty()) << "no trick recognised";
    EXPECT_TRUE(commits.committed[0]->m_Name.EqualsName("NacNac"));
    EXPECT_TRUE(commits.inFlight[0]) << "recognised in flight";
    ASSERT_FALSE(scored.empty());
    EXPECT_EQ(scored[0].m_uCurrTrickPoints, 100u);  // its difficulty, first time, first of the combo
    ASSERT_FALSE(assigned.empty()) << "the jump's points were never assigned";
    EXPECT_GE(assigned[0].m_uSessionPoints, 100u);
    TrickResults* results = scoring->GetResults();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->TrickPoints, static_cast<KIV::int32>(assigned[0].m_uTotalPoints));
    EXPECT_GE(results->TrickPoints, 100);
    EXPECT_FALSE(bike->Rider != nullptr && bike->Rider->IsFallen()) << "landed cleanly";
    Key("KEY_2", false);
  }
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("race.Tricks"), nullptr) << "the race's end releases the set";
  racetest::DeleteSettings(settings);
}

}  // namespace trick_race
