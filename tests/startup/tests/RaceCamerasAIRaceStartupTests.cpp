// The race cameras over the sample track's AI race at a fixed step: the sample camera files load, the
// chase camera follows the first human, then every 2 s the main view is told to follow the leader
// (reset); every frame the engine camera shows the look-at of the cameras' context from behind the
// followed bike; the camera change walks the game cameras, the replay, highlights and warm-up sets
// each show one of their cameras, then the track's TV set, then the
// game cameras again, each switch blended or cut by the sample smoothing categories; two runs of the
// race give the same matrices until the highlight reel's random choice.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

#include "cameralib/CameraData.h"
#include "cameralib/CameraSet.h"
#include "cameralib/race/RaceCameraAccess.h"
#include "cameralib/race/RaceCameraManager.h"
#include "cameralib/race/RaceViewManager.h"
#include "cameralib/targets/CameraTargetBuilder.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/RaceServices.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/raceelements/ZeCameraTarget.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/Subscriber.h"
#include "kiv/render/Camera.h"
#include "modules/RaceHudCameras.h"
#include "physics/pilot/Rider.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "renderlib/world/Base3dWorld.h"
#include "tests/startup/tests/AIRaceFixture.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace race_cameras_ai_race {

class RaceCamerasAIRace : public ai_race::AIRaceFixture {
 protected:
  void SetUp() override {
    // The race states' camera setters (the start lights' camera) act through the program's camera
    // access, which an earlier start-up in this process may have left installed. This race starts
    // riding without the lights, so it runs without that access, whatever ran before it.
    m_previousCameraAccess = RaceServices::GetRaceCameraAccess();
    RaceServices::SetRaceCameraAccess(nullptr);
    AIRaceFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    cameralib::CZL_CameraTargetBuilder::Install(&m_builder);
  }
  void TearDown() override {
    cameralib::CZL_CameraTargetBuilder::Install(nullptr);
    AIRaceFixture::TearDown();
    RaceServices::SetRaceCameraAccess(m_previousCameraAccess);
  }
  RaceServices::IRaceCameraAccess* m_previousCameraAccess = nullptr;

  struct Seen {
    std::vector<std::vector<float>> matrices;
    std::vector<int> gameCameras;
    int followedLeader = 0;
    bool replayShown = false;
    bool highlightsShown = false;
    bool warmupShown = false;
    bool tvShown = false;
    // What the race pages' camera access answered: sets, the internal camera before and after the
    // camera change.
    int hudSets = -1;
    bool hudSecondSet = true;
    bool hudInternalBefore = true;
    bool hudInternalAfter = false;
    bool gameShown = false;
    // Per switch of the test: whether the view blended (a transition running two frames on) and
    // whether it cut (a cut reported within those frames).
    std::vector<std::pair<bool, bool>> switches;
  };

  // Counts the manager's cuts.
  struct CutCounter : cameralib::CZL_CameraMng::Listener {
    int cuts = 0;
    void OnCut() override { ++cuts; }
  };

  Seen RideWithCameras(int frames) {
    Seen seen;
    RenderLib::Base3dWorld world("RaceCamerasAIWorld");
    world.Initialize(1);
    KIV::CCamera camera(0);
    camera.SetViewport(0, 0, 1280, 720, 0.0f, 1.0f);
    world.SetCurrentCamera(&camera, 0);
    RaceHudCameras hud;
    CutCounter cutCounter;
    SubscriberHelper<cameralib::CZL_CameraMng::Listener> subscription{&cutCounter};
    RaceCameraManager* listened = nullptr;
    int cutsAtSwitch = 0;
    // The track's files, as the race construction reads them: the TV cameras among them.
    ResourceManagement::SceneFileTable files;
    EXPECT_TRUE(files.AddLabel("CamFile", "cam"));
    EXPECT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
    std::vector<racetest::Rider> riders(ai_race::kRiders, racetest::Rider{CVehicleCfg::kFlagAI});
    riders[0] = {CVehicleCfg::kFlagHuman, 0};
    Ride(riders, 1, frames,
         [&](int frame, CRace& race, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
           CZL_RaceViewManger* views = race.GetRaceViews();
           RaceCameraManager* manager = views != nullptr ? views->GetRaceManager(0) : nullptr;
           if (manager == nullptr) {
             ADD_FAILURE() << "no race camera manager";
             return false;
           }
           if (listened == nullptr) {
             listened = manager;
             subscription.Subscribe(&manager->GetListeners());
           }
           const float* w = camera.GetWorldMatrix();
           seen.matrices.emplace_back(w, w + 16);
           seen.gameCameras.push_back(manager->GetGameCameraIndex());
           for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(w[i])) << "frame " << frame;
           const cameralib::SZL_CameraData& c = manager->GetCameraData();
           CZL_BaseVehicle* followed = manager->GetFollowedVehicle();
           if (frame == 0) {
             EXPECT_EQ(followed, race.GetHumanParticipants()[0]->Vehicle) << "the first human first";
           }
           // The engine camera stands at the context's eye (until the replay's cameras take over).
           if (frame > 0 && frame < 540) {
             EXPECT_NEAR(w[12], c.m_vPosition.x, 1e-3f) << "frame " << frame;
             EXPECT_NEAR(w[13], c.m_vPosition.y, 1e-3f) << "frame " << frame;
             EXPECT_NEAR(w[14], c.m_vPosition.z, 1e-3f) << "frame " << frame;
           }
           // The chase camera: behind the followed bike, within its range.
           if (frame > 0 && frame < 480 && followed != nullptr && followed->GetCameraTarget() != nullptr) {
             const KIV::GMatrix& bike = followed->GetCameraTarget()->GetMatrix(0);
             const float dx = c.m_vPosition.x - bike.m[3][0], dy = c.m_vPosition.y - bike.m[3][1],
                         dz = c.m_vPosition.z - bike.m[3][2];
             const float behind = -(dx * bike.m[2][0] + dy * bike.m[2][1] + dz * bike.m[2][2]);
             const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
             if (frame % 120 > 30) {  // past the cut's settling
               EXPECT_GT(behind, 0.5f) << "frame " << frame << ": behind the bike";
               EXPECT_LT(distance, 8.0f) << "frame " << frame << ": within the chase range";
             }
           }
           if (frame > 0 && frame % 120 == 0 && frame < 480) {
             for (int i = 0; i < vehicles.GetVehicleCount(); ++i) {
               const auto* play = dynamic_cast<const CZL_PlayComponent*>(vehicles.GetItem(i)->GetPlayComponent());
               if (play != nullptr && play->GetPosition() == 1) {
                 manager->FollowVehicle(vehicles.GetItem(i), true);
                 ++seen.followedLeader;
               }
             }
           }
           // A switch of the test is judged two frames after it was asked for.
           auto markSwitch = [&]() { cutsAtSwitch = cutCounter.cuts; };
           auto judgeSwitch = [&]() {
             // A blend of this switch started within these two frames (an older one may still run).
             const auto& transition = manager->GetCameraData().m_SmoothTransition;
             seen.switches.emplace_back(transition.IsRunning() && transition.m_fElapsed < 0.1f,
                                        cutCounter.cuts > cutsAtSwitch);
           };
           if (frame == 470) {
             seen.hudSets = hud.GetLocalCameraSetCount(race);
             seen.hudSecondSet = hud.HasCameraSet(race, 1);
             seen.hudInternalBefore = hud.IsPendingLeafCamera(race, 0, CObjectId("InternalCamera"));
           }
           if (frame == 481) seen.hudInternalAfter = hud.IsPendingLeafCamera(race, 0, CObjectId("InternalCamera"));
           if (frame == 480) {
             manager->CycleGameCamera();
             markSwitch();
           }
           if (frame == 482) judgeSwitch();
           // Each set in turn, its leaf checked 15 frames on.
           auto shows = [&](cameralib::CZL_CameraSet* set) {
             cameralib::CZL_Camera* leaf = manager->GetLeafCamera();
             if (leaf == nullptr || leaf == set) return false;
             for (cameralib::CZL_Camera* up = leaf; up != nullptr; up = up->GetParent()) {
               if (up == set) return true;
             }
             return false;
           };
           if (frame == 540 || frame == 556 || frame == 572 || frame == 588 || frame == 604) markSwitch();
           if (frame == 542 || frame == 558 || frame == 574 || frame == 590 || frame == 606) judgeSwitch();
           // The replay page's switch, through the race pages' access to the current race.
           if (frame == 540) hud.UseReplayCameras();
           if (frame == 555) seen.replayShown = shows(manager->GetReplaySet());
           if (frame == 556) manager->UseHighlightsCameras();
           if (frame == 571) seen.highlightsShown = shows(manager->GetHighlightsSet());
           if (frame == 572) manager->UseWarmupCameras();
           if (frame == 587) seen.warmupShown = shows(manager->GetWarmupSet());
           if (frame == 588) {
             manager->ClearSpecialCameraMode();
             cameralib::CZL_CameraMng* managers[] = {manager};
             cameralib::CZL_CameraMng::SelectTvCamerasInSets(managers, 1);
           }
           if (frame == 603) {
             cameralib::CZL_Camera* tv = manager->FindByPath("Tv Cameras");
             seen.tvShown = tv != nullptr && tv->IsSet() && shows(static_cast<cameralib::CZL_CameraSet*>(tv));
           }
           if (frame == 604) manager->UseGameCameras();
           if (frame == 619) seen.gameShown = shows(manager->GetGameSet());
           return true;
         },
         true,
         [&](CRace& race, CZL_BaseVehicleManager&) {
           auto* views = MemNew<CZL_RaceViewManger>();
           const CZL_PlayManager* play = CZL_PlayManager::OfRace(race);
           views->LoadRaceCameras(&race, 1, play != nullptr ? play->GetSpline(0) : nullptr, &world, &files, nullptr);
           race.SetRaceViews(views);
         });
    world.SetCurrentCamera(nullptr, 0);
    return seen;
  }

  ZeCameraTargetBuilder m_builder;
};

TEST_F(RaceCamerasAIRace, TheCamerasFollowTheHumanThenTheLeaderWalkTheGameCamerasAndRepeat) {
  const Seen first = RideWithCameras(620);
  ASSERT_EQ(first.matrices.size(), 620u);
  EXPECT_EQ(first.followedLeader, 3) << "at 2, 4 and 6 s";
  EXPECT_EQ(first.gameCameras[470], 0) << "the chase camera";
  EXPECT_EQ(first.gameCameras[530], 1) << "the camera change steps to the next game camera";
  EXPECT_EQ(first.hudSets, 1) << "one local player, one camera set";
  EXPECT_FALSE(first.hudSecondSet);
  EXPECT_FALSE(first.hudInternalBefore) << "the chase camera";
  EXPECT_TRUE(first.hudInternalAfter) << "the camera change's next game camera is the rider's-eye one";
  EXPECT_TRUE(first.replayShown) << "the replay set shows one of its cameras";
  EXPECT_TRUE(first.highlightsShown) << "then the highlights set";
  EXPECT_TRUE(first.warmupShown) << "then the warm-up set";
  EXPECT_TRUE(first.tvShown) << "then the track's TV cameras";
  EXPECT_TRUE(first.gameShown) << "and the game cameras again";
  // Within one smoothing category ("GameCameras", "ReelCameras") a switch blends; across categories,
  // or into the TV set that has none, it cuts.
  struct Expected {
    const char* what;
    bool blends;
  };
  const Expected expected[] = {{"chase to the next game camera", true}, {"game cameras to the replay", false},
                               {"replay to highlights", true},          {"highlights to warm-up", true},
                               {"warm-up to the TV set", false},        {"TV set to the game cameras", false}};
  ASSERT_EQ(first.switches.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(first.switches[i].first, expected[i].blends) << expected[i].what << ": blends";
    EXPECT_EQ(first.switches[i].second, !expected[i].blends) << expected[i].what << ": cuts";
  }
  const std::vector<float>& early = first.matrices[100];
  const std::vector<float>& late = first.matrices[470];
  const float moved = std::hypot(late[12] - early[12], late[14] - early[14]);
  EXPECT_GT(moved, 5.0f) << "the view rode with the bikes";
  const Seen second = RideWithCameras(620);
  ASSERT_EQ(second.matrices.size(), first.matrices.size());
  // The highlight reel picks its cameras at random (seeded from the clock): equal up to its start.
  for (size_t f = 0; f < 557; ++f) ASSERT_EQ(second.matrices[f], first.matrices[f]) << "frame " << f;
}

// The race's fall element, through the program's camera access: the human made to fall a second after
// the lights is shown by "FallCamera" (the sample fall camera, looking at the bike from beside it) while
// he is down, and the chase camera comes back once he is up.
TEST_F(RaceCamerasAIRace, AFallenRiderIsShownByTheFallCameraUntilHeIsUp) {
  RaceCameraAccess::Install();
  RenderLib::Base3dWorld world("RaceCamerasFallWorld");
  world.Initialize(1);
  KIV::CCamera camera(0);
  camera.SetViewport(0, 0, 1280, 720, 0.0f, 1.0f);
  world.SetCurrentCamera(&camera, 0);
  ResourceManagement::SceneFileTable files;
  EXPECT_TRUE(files.AddLabel("CamFile", "cam"));
  EXPECT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
  std::vector<racetest::Rider> riders(ai_race::kRiders, racetest::Rider{CVehicleCfg::kFlagAI});
  riders[0] = {CVehicleCfg::kFlagHuman, 0};
  int lightsOut = -1, fellAt = -1, upAt = -1, fallViews = 0, fallViewsUp = 0, backViews = 0;
  CObjectId before;
  float nearest = 1e9f, farthest = 0.0f;
  bool wasFallen = false;
  Ride(riders, 1, 60 * 40,
       [&](int frame, CRace& race, CZL_BaseVehicleManager&, CZL_AIManager&) {
         CZL_RaceViewManger* views = race.GetRaceViews();
         RaceCameraManager* manager = views != nullptr ? views->GetRaceManager(0) : nullptr;
         CZL_BaseVehicle* human = race.GetHumanParticipants()[0]->Vehicle;
         Physics::Rider* rider = human->GetPhysicsComponent()->Rider;
         if (manager == nullptr || rider == nullptr) {
           ADD_FAILURE() << "no race camera manager or rider";
           return false;
         }
         if (race.RaceTime > 0.0f && lightsOut < 0) lightsOut = frame;
         if (lightsOut >= 0 && frame == lightsOut + 60) {
           rider->RequestFall();
           cameralib::CZL_Camera* current = manager->GetLeafCamera();
           before = current != nullptr ? current->GetNameId() : CObjectId();
         }
         const bool fallen = rider->IsFallen();
         if (fallen && !wasFallen && fellAt < 0) fellAt = frame;
         if (!fallen && wasFallen && upAt < 0) upAt = frame;
         wasFallen = fallen;
         cameralib::CZL_Camera* leaf = manager->GetLeafCamera();
         const bool fallView = leaf != nullptr && leaf->GetNameId() == CObjectId("FallCamera");
         if (fallen && fallView) {
           ++fallViews;
           // The eye stays near the bike it looks at.
           const cameralib::SZL_CameraData& c = manager->GetCameraData();
           const KIV::GMatrix& bike = human->GetCameraTarget()->GetMatrix(0);
           const float d = std::hypot(c.m_vPosition.x - bike.m[3][0], c.m_vPosition.z - bike.m[3][2]);
           EXPECT_TRUE(std::isfinite(d)) << "frame " << frame;
           nearest = std::min(nearest, d);
           farthest = std::max(farthest, d);
         }
         if (upAt >= 0 && frame > upAt + 5) {
           if (fallView) ++fallViewsUp;
           if (leaf != nullptr && leaf->GetNameId() == before) ++backViews;
         }
         return upAt < 0 || frame < upAt + 120;
       },
       true,
       [&](CRace& race, CZL_BaseVehicleManager&) {
         auto* views = MemNew<CZL_RaceViewManger>();
         const CZL_PlayManager* play = CZL_PlayManager::OfRace(race);
         views->LoadRaceCameras(&race, 1, play != nullptr ? play->GetSpline(0) : nullptr, &world, &files, nullptr);
         race.SetRaceViews(views);
       });
  world.SetCurrentCamera(nullptr, 0);
  ASSERT_GE(lightsOut, 0) << "the race started";
  ASSERT_GE(fellAt, 0) << "the rider fell";
  EXPECT_GT(fallViews, 30) << "the fall camera shows the fallen rider";
  EXPECT_LT(farthest, 15.0f) << "near the bike";
  EXPECT_GT(nearest, 0.5f) << "not inside it";
  ASSERT_GE(upAt, 0) << "the rider got up within the frames";
  EXPECT_EQ(fallViewsUp, 0) << "once up, the fall camera is gone";
  EXPECT_GT(backViews, 100) << "the camera of before the fall is back";
  EXPECT_NE(before, CObjectId("FallCamera"));
}

}  // namespace race_cameras_ai_race
