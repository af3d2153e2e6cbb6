#pragma once
// The sample track's race of 22 riders on the real race objects: the play side, the bikes' physics on
// the terrain, the AI manager and every rider's motocross AI (the local human taken over by it), at a
// fixed step with nothing on screen. The AI race start-up tests share it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

#include "ai/AIComponent.h"
#include "ai/AIConfig.h"
#include "ai/AIManager.h"
#include "ai/MotoXAIFSM.h"
#include "app/ZL_App.h"
#include "challenges/RacePhysicsAccess.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "kiv/core/Singleton.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "screens/common/CommonHelpers.h"
#include "tests/startup/tests/SampleTrackTest.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace ai_race {

constexpr int kRiders = 22;
constexpr float kStep = 1.0f / 60.0f;

// The rider's current state by name, "-" without one.
inline const char* StateName(const CZL_BaseVehicle& vehicle) {
  return startuptest::AIStateName(vehicle, MotoXAIFSM::kStateNames);
}

inline int StateIndex(const CZL_BaseVehicle& vehicle) {
  const char* name = StateName(vehicle);
  for (int i = 0; i < int(std::size(MotoXAIFSM::kStateNames)); ++i) {
    if (std::strcmp(name, MotoXAIFSM::kStateNames[i]) == 0) return i;
  }
  return -1;
}

inline float RaceDistance(CZL_BaseVehicle& vehicle) {
  const auto* play = dynamic_cast<const CZL_PlayComponent*>(vehicle.GetPlayComponent());
  return play != nullptr ? play->RaceDistance : 0.0f;
}

// FNV-1a over the bytes of a value.
template <class T>
void Mix(KIV::uint64& h, const T& value) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
  for (size_t i = 0; i < sizeof(T); ++i) h = (h ^ bytes[i]) * 1099511628211ull;
}

// One frame of the race: the AI manager's generator word, then each rider's position, input record
// and AI state.
inline KIV::uint64 FrameDigest(CZL_AIManager& ai, CZL_BaseVehicleManager& vehicles) {
  KIV::uint64 digest = 1469598103934665603ull;
  KIV::uint32 word = 0;
  ai.GetRandomState(word);
  Mix(digest, word);
  for (int i = 0; i < vehicles.GetVehicleCount(); ++i) {
    CZL_BaseVehicle& v = *vehicles.GetItem(i);
    const CZL_PhysicsComponent* bike = v.GetPhysicsComponent();
    if (bike == nullptr) continue;
    Mix(digest, bike->m_reference.m_position.x);
    Mix(digest, bike->m_reference.m_position.y);
    Mix(digest, bike->m_reference.m_position.z);
    Mix(digest, bike->m_sInput.cThrottle);
    Mix(digest, bike->m_sInput.cSteer);
    Mix(digest, bike->m_sInput.cFrontBrake);
    Mix(digest, bike->m_sInput.cRearBrake);
    Mix(digest, StateIndex(v));
  }
  return digest;
}

class AIRaceFixture : public startuptest::SampleTrackTest {
 protected:
  using FrameCheck = std::function<bool(int, CRace&, CZL_BaseVehicleManager&, CZL_AIManager&)>;
  using RaceSetUp = std::function<void(CRace&, CZL_BaseVehicleManager&)>;

  void SetUp() override {
    SampleTrackTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    LoadAIData("MX2");
  }

  // Local humans ridden by the automation's autopilot rather than taken over by the AI.
  bool m_bIdlePlayerAutopilot = false;

  // A race of this many laps on the sample track, the human ridden by the AI: frame(index, race,
  // vehicles, AI manager) after every frame, until it answers false or the frames run out.
  void Ride(int laps, int frames, const FrameCheck& frame) {
    std::vector<racetest::Rider> riders(kRiders, racetest::Rider{CVehicleCfg::kFlagAI});
    riders[0] = {CVehicleCfg::kFlagHuman, 0};
    Ride(riders, laps, frames, frame);
  }
  // The same race with these riders; without the automatic respawn a rider off the track is left to
  // find his own way back.
  void Ride(const std::vector<racetest::Rider>& riders, int laps, int frames, const FrameCheck& frame,
            bool autoRespawn = true, const RaceSetUp& beforeStart = {}) {
    CAbsRaceSettings* settings = racetest::MakeSettings(riders);
    for (int i = 0; i < int(riders.size()); ++i) {
      settings->Partecipant[i]->Vehicle = CObjectId("MX250");
      settings->Partecipant[i]->PhysicsVehicleProperties = CObjectId("MX250");
    }
    settings->Track = CObjectId("SampleTrack");
    settings->GameMode = CObjectId("QuickRace");
    settings->Category = CObjectId("MX2");
    settings->UseLowFreqWorld = false;
    racetest::AddLapSession(*settings, laps);
    RideWith(settings, frames, frame, autoRespawn, beforeStart);
    racetest::DeleteSettings(settings);
  }

  // The race of these settings on the sample track, every local human ridden by the AI; the caller
  // keeps them. beforeStart, when given, runs once the vehicles are made, just before the race starts.
  // Runs once after the ride's last frame, while the race and its vehicles still stand (objects a
  // test made over the vehicles go first).
  std::function<void()> m_BeforeTeardown;

  void RideWith(CAbsRaceSettings* settings, int frames, const FrameCheck& frame, bool autoRespawn = true,
                const RaceSetUp& beforeStart = {}) {
    racetest::LoadedRaceConfigs configs;
    if (!autoRespawn) startuptest::SwitchOffAutomaticRespawn(*RaceConfigManager::GetInstance()->GetSet());
    const int count = settings->NumVehicles;
    {
      CRace race;
      race.MakeCurrent();
      race.SetTerrain(static_cast<CollisionLib::Terrain*>(&m_map));  // as the race construction hands it the track's terrain before its start-up
      EXPECT_TRUE(race.Init(settings, nullptr));
      CZL_BaseVehicleManager* vehicles = race.GetVehicleManager();
      EXPECT_NE(vehicles, nullptr);
      if (vehicles == nullptr || vehicles->GetVehicleCount() != count) {
        ADD_FAILURE() << "the race has not its " << count << " vehicles";
        return;
      }
      for (int i = 0; i < count; ++i) {
        EXPECT_NE(vehicles->GetItem(i)->GetPhysicsComponent(), nullptr) << i;
        vehicles->GetItem(i)->AttachComponents();
      }
      ResourceManagement::SceneFileTable files;
      EXPECT_TRUE(files.AddLabel("BufFile", "buf"));
      EXPECT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
      race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", &files);
      if (beforeStart) beforeStart(race, *vehicles);
      // As the menu automation rides the player's bike: the AI takes it over at the start and keeps
      // the participant a player riding (what his HUD shows him).
      if (m_bIdlePlayerAutopilot) CZL_AIComponent::SetIdlePlayerAutopilot(true);
      race.Start("SampleTrack", true);
      race.ResetStateMachine();
      for (int i = 0; i < count && !m_bIdlePlayerAutopilot; ++i) {
        const CVehicleCfg* config = vehicles->GetItem(i)->GetConfig();
        if (config == nullptr || !config->IsLocalHuman()) continue;
        auto* human = dynamic_cast<CZL_AIComponent*>(vehicles->GetItem(i)->GetAIComponent());
        EXPECT_NE(human, nullptr);
        if (human != nullptr) {
          human->TakeOverByAI();
          human->ResumeDriving();
        }
      }
      CZL_AIManager* ai = CZL_AIManager::Of(*vehicles);
      EXPECT_NE(ai, nullptr);
      for (int f = 0; f < frames && ai != nullptr; ++f) {
        race.Update(kStep, kStep, 0.0f);
        race.RunScheduledFrame();
        if (!frame(f, race, *vehicles, *ai)) break;
      }
      if (m_BeforeTeardown) {
        m_BeforeTeardown();
        m_BeforeTeardown = nullptr;
      }
      CZL_AIComponent::SetIdlePlayerAutopilot(false);
    }
  }
};

}  // namespace ai_race
