// The "GhostChallenge" race configuration of the game folder with its rider's settings and the
// sample track's animated opponents: the ghost mechanic reads the sectors file, finds both
// opponents among the animators of the track's scene (taken into the race's world as its scene
// step would), circles the preview before the lights and rides the opponent sector by sector.
#include <gtest/gtest.h>

#include <memory>

#include "challenges/ChallengePlayElement.h"
#include "challenges/GhostMechanic.h"
#include "challenges/tests/ChallengeTestSupport.h"
#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/world/GameWorld.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Hash.h"
#include "kiv/render/Archive.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"
#include "tests/startup/tests/ChallengeConfigTest.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/VehicleCfg.h"

namespace ghost_challenge_startup {

constexpr const char kRiderFile[] = "Data\\Race\\Challenges\\GhostChallengeRider.xml";
constexpr const char kScene[] = "Data\\Tracks\\SampleTrack\\SampleTrack.bin";

class GhostChallengeStartupTest : public startuptest::ChallengeConfigTest {
 protected:
  GhostChallengeStartupTest() : ChallengeConfigTest("GhostChallenge", kRiderFile) {}
  void TearDown() override {
    m_mechanic.reset();
    if (m_race.race != nullptr) m_race.race->SetWorld(nullptr);
    m_world.reset();
    KIV::SafeRelease(m_pack);
    ChallengeConfigTest::TearDown();
  }
  const ChallengePlayElement::Params* Challenge() const {
    return dynamic_cast<const ChallengePlayElement::Params*>(Params("GhostChallenge"));
  }
  const ChallengePlayElementSettings* RiderChallenge() const {
    return dynamic_cast<const ChallengePlayElementSettings*>(m_rider->FindPlayElement(CObjectId("GhostChallenge")));
  }
  // The track's scene archive: its animators join the race's world with the bodies they animate.
  void LoadSceneIntoWorld() {
    KIV::Archive archive;
    ASSERT_EQ(archive.BeginLoad(kScene, nullptr), KIV::kArchiveOk);
    m_pack = dynamic_cast<KIV::CResourcePack*>(archive.GetDynamicObject(KIV::CResourcePack::kClassId));
    ASSERT_NE(m_pack, nullptr);
    archive.EndLoad();
    m_world = std::make_unique<CGameWorld>();
    for (int i = 0; i < m_pack->GetAnimators().GetCount(); ++i) {
      KIV::CAnimator* animator = m_pack->GetAnimators().GetAt(i);
      if (KIV::CObject3d* body = m_pack->GetObjects().Find(KIV::Hash64(animator->GetTargetName()))) {
        animator->AddTarget(body);
      }
      m_world->GetAnimators().AddObject(animator);
    }
    m_race.race->SetWorld(m_world.get());
  }

  challengetest::CurrentRace m_race;
  challengetest::TrackedVehicle m_v;
  KIV::CResourcePack* m_pack = nullptr;
  std::unique_ptr<CGameWorld> m_world;
  ChallengePlayElement m_element;
  std::unique_ptr<GhostMechanic> m_mechanic;
};

TEST_F(GhostChallengeStartupTest, TheConfigurationAndTheRidersSettingsNameTheOpponentsAndTheSectors) {
  if (IsSkipped()) return;
  const ChallengePlayElement::Params* challenge = Challenge();
  ASSERT_NE(challenge, nullptr);
  ASSERT_EQ(challenge->Mechanics.Count(), 1);
  const auto* params = dynamic_cast<const GhostMechanic::Params*>(challenge->Mechanics[0]);
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(params->ResetRaceStateName, CObjectId("SemaphoreCounting"));
  const ChallengePlayElementSettings* settings = RiderChallenge();
  ASSERT_NE(settings, nullptr);
  ASSERT_EQ(settings->Mechanic.Count(), 1);
  const auto* ghost = dynamic_cast<const GhostMechanic::Settings*>(settings->Mechanic[0]);
  ASSERT_NE(ghost, nullptr);
  EXPECT_EQ(ghost->WinnerBonus, 750.0f);
  EXPECT_EQ(ghost->OpponentObjectId, CObjectId("GhostOpponent"));
  EXPECT_EQ(ghost->PreviewOpponentObjectId, CObjectId("GhostPreviewOpponent"));
  EXPECT_EQ(ghost->CounterSettings.Phase.Count(), 2);
}

TEST_F(GhostChallengeStartupTest, TheMechanicRidesTheTracksOpponentSectorBySector) {
  if (IsSkipped()) return;
  LoadSceneIntoWorld();
  ASSERT_NE(m_world, nullptr);
  KIV::CAnimator* opponent = m_world->GetAnimators().Find(CObjectId("GhostOpponent").ToUInt64());
  KIV::CAnimator* preview = m_world->GetAnimators().Find(CObjectId("GhostPreviewOpponent").ToUInt64());
  ASSERT_NE(opponent, nullptr);
  ASSERT_NE(preview, nullptr);
  ASSERT_EQ(opponent->GetTargetCount(), 1);

  const ChallengePlayElement::Params* challenge = Challenge();
  const ChallengePlayElementSettings* settings = RiderChallenge();
  ASSERT_TRUE(challenge != nullptr && settings != nullptr);
  m_element.Init(m_v.vehicle.play.get(), m_v.vehicle.physics, nullptr, settings, challenge);
  m_v.vehicle.play->StartPosDistanceFromFinish = 1000.0f;
  m_v.vehicle.play->DistanceFromFinishLine = 1000.0f;
  m_mechanic = std::make_unique<GhostMechanic>();
  m_mechanic->Init(challenge->Mechanics[0], settings->Mechanic[0], &m_element);
  GhostMechanic& m = *m_mechanic;

  // The sectors file: three sectors of the two-minute lap.
  ASSERT_NE(m.GetConfig(), nullptr);
  ASSERT_EQ(m.GetConfig()->SectorList.Sectors.Count(), 3);
  EXPECT_EQ(m.GetConfig()->SectorList.Sectors[2].End, 120.0f);
  // Before the lights: the preview circles at half speed, the opponent waits hidden.
  EXPECT_EQ(m.GetOpponent(), opponent);
  EXPECT_EQ(m.GetPreviewOpponent(), preview);
  EXPECT_TRUE(preview->IsPlaying());
  EXPECT_EQ(preview->GetPlaybackSpeed(), 0.5f);
  EXPECT_EQ(opponent->GetTargetAt(0)->GetFlags() & 1u, 1u);

  // The race: the opponent plays, its first sector (40 s of animation in 36 s) and the next.
  m.OnLifeTimeStart();
  EXPECT_TRUE(opponent->IsPlaying());
  m.Update(0.1f);
  EXPECT_FLOAT_EQ(m.GetCurrentGhostSpeed(), 40.0f / 36.0f);
  EXPECT_EQ(m.GetCurrentSector(), 0);
  opponent->SetCurrentPlayTime(40.0f);
  m.Update(0.1f);
  EXPECT_EQ(m.GetCurrentSector(), 1);
  EXPECT_FLOAT_EQ(m.GetCurrentGhostSpeed(), 40.0f / 44.0f);
}

}  // namespace ghost_challenge_startup
