// The ghost mechanic against an animated opponent of the current race's world: sector speeds, lead
// changes and their events, the winner bonus.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "challenges/ChallengePlayElement.h"
#include "challenges/GhostMechanic.h"
#include "challenges/tests/ChallengeTestSupport.h"
#include "gamelib/world/GameWorld.h"
#include "kiv/render/RenderObjects.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

// Counts events that carry no payload. The handler is bound to this object's address, so a counter
// should stay where it was constructed for as long as it listens.
struct RegistryCount {
  explicit RegistryCount(const char* path) {
    handler.Bind(this, &RegistryCount::On);
    handler.Subscribe(path);
  }
  void On() { ++count; }
  RegistryMethodHandler<RegistryCount, void> handler;
  int count = 0;
};

using challengetest::ChallengeElement;

// Sets up a world with two animators, the opponent and the track preview, each moving a body of
// its own whose flags show whether it is hidden. The mechanic finds the animators through the ids
// in the settings, so they must be in the world before Build.
class GhostMechanicTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    XmlFolderTest::SetUp();
    m_world = std::make_unique<CGameWorld>();
    // The race merely borrows the world that the fixture owns, which is why TearDown takes it away
    // again.
    m_race.race->SetWorld(m_world.get());
    m_opponent = KIV::NewObject<KIV::CAnimator>("Opponent");
    m_opponent->AddTarget(&m_body);
    m_world->GetAnimators().AddObject(m_opponent);
    // Gives up the reference from NewObject. The world's list keeps the animator alive, so the raw
    // pointer stays usable while the world exists.
    m_opponent->Release();
    m_preview = KIV::NewObject<KIV::CAnimator>("Preview");
    m_preview->AddTarget(&m_previewBody);
    m_world->GetAnimators().AddObject(m_preview);
    m_preview->Release();
    m_element.Init(m_v.vehicle.play.get(), m_v.vehicle.physics, nullptr, &m_elementSettings, &m_elementParams);
    m_settings.OpponentObjectId = CObjectId("Opponent");
    m_settings.PreviewOpponentObjectId = CObjectId("Preview");
    m_settings.WinnerBonus = 500.0f;
    // Ten points for each second in the lead.
    m_settings.CounterSettings.Phase.PushBack({0.0f, 10.0f, 1.0f});
    // Start distance and current distance are equal, so the player begins with a progress of 0; a
    // distance of 50 would be half of the way.
    m_v.vehicle.play->StartPosDistanceFromFinish = 100.0f;
    m_v.vehicle.play->DistanceFromFinishLine = 100.0f;
  }
  // The mechanic goes first because it works on the animators, and the race lets go of the world
  // before the fixture destroys it.
  void TearDown() override {
    m_mechanic.reset();
    m_race.race->SetWorld(nullptr);
    XmlFolderTest::TearDown();
  }
  // Creates a mechanic from the given document. A further call destroys the previous mechanic, so
  // a reference returned earlier must not be used after it.
  GhostMechanic& Build(const char* config) {
    // Unparsable text leaves no file.
    if (config != nullptr) MakeImage("GhostConfig.xml", config);
    m_settings.GhostConfig = "GhostConfig.xml";
    m_mechanic = std::make_unique<GhostMechanic>();
    m_mechanic->Init(&m_params, &m_settings, &m_element);
    return *m_mechanic;
  }
  // The engine's step: the opponent's animation runs, then the mechanic updates.
  void Step(GhostMechanic& m, float dt) {
    // Advancing first lets the mechanic compare the player with the opponent's position of this
    // step and not of the one before.
    m_opponent->Advance(dt);
    m.Update(dt);
  }

  challengetest::CurrentRace m_race;
  challengetest::TrackedVehicle m_v;
  std::unique_ptr<CGameWorld> m_world;
  KIV::CObject3d m_body;
  KIV::CObject3d m_previewBody;
  KIV::CAnimator* m_opponent = nullptr;
  KIV::CAnimator* m_preview = nullptr;
  ChallengePlayElement m_element;
  ChallengePlayElement::Params m_elementParams;
  ChallengePlayElementSettings m_elementSettings;
  GhostMechanic::Params m_params;
  GhostMechanic::Settings m_settings;
  // Initialised with pointers to the parameters, settings and element above, hence declared after
  // them.
  std::unique_ptr<GhostMechanic> m_mechanic;
};

// A sector's speed is its length divided by its Time: 10 / 5 = 2 and 10 / 20 = 0.5. The first two
// sectors touch at 20, 30 to 40 is covered by none, and the last has a Time of 0, which cannot be
// divided by.
constexpr const char* kSectors = R"(<?xml version="1.0"?>
<GhostMechanicConfig GhostDefaultSpeed="1" TrackPreviewGhostSpeed="0.5">
  <GhostSectorList>
    <GhostSector Start="10" End="20" Time="5"/>
    <GhostSector Start="20" End="30" Time="20"/>
    <GhostSector Start="40" End="50" Time="0"/>
  </GhostSectorList>
</GhostMechanicConfig>)";

TEST_F(GhostMechanicTest, TheConfigurationIsReadAndThePreviewCirclesWhileTheOpponentHides) {
  GhostMechanic& m = Build(kSectors);
  ASSERT_NE(m.GetConfig(), nullptr);
  EXPECT_EQ(m.GetConfig()->SectorList.Sectors.Count(), 3);
  EXPECT_EQ(m.GetOpponent(), m_opponent);
  EXPECT_TRUE(m_preview->IsPlaying());
  EXPECT_EQ(m_preview->GetPlaybackSpeed(), 0.5f);
  // Bit 0 of the flags marks a hidden object: clear on the preview's body, set on the opponent's
  // until the lifetime starts.
  EXPECT_EQ(m_previewBody.GetFlags() & 1u, 0u);
  EXPECT_EQ(m_body.GetFlags() & 1u, 1u);
  EXPECT_FALSE(m_opponent->IsPlaying());
}

TEST_F(GhostMechanicTest, SectorsSetThePlaybackSpeedAndAdjacentOnesEndWithTheSecond) {
  GhostMechanic& m = Build(kSectors);
  m.OnLifeTimeStart();
  EXPECT_TRUE(m_opponent->IsPlaying());
  EXPECT_EQ(m.GetCurrentGhostSpeed(), 1.0f);
  // At 20 one sector ends and the next starts, and the later one wins. At 30 and 50 the default
  // speed returns while the index stays on the sector just left. At 40 the Time of 0 gives 100000
  // instead of a division by zero.
  const struct {
    float playTime, speed;
    int sector;
  } steps[] = {{5.0f, 1.0f, -1}, {10.0f, 2.0f, 0}, {15.0f, 2.0f, 0}, {20.0f, 0.5f, 1},
               {30.0f, 1.0f, 1}, {40.0f, 100000.0f, 2}, {50.0f, 1.0f, 2}};
  for (const auto& s : steps) {
    // Jumps straight to the boundary, so the result does not depend on how far an animation step
    // would have carried the opponent.
    m_opponent->SetCurrentPlayTime(s.playTime);
    m.Update(0.1f);
    EXPECT_FLOAT_EQ(m.GetCurrentGhostSpeed(), s.speed) << s.playTime;
    EXPECT_EQ(m_opponent->GetPlaybackSpeed(), m.GetCurrentGhostSpeed());
    EXPECT_EQ(m.GetCurrentSector(), s.sector) << s.playTime;
  }
}

TEST_F(GhostMechanicTest, EachLeadChangeRaisesItsEventOnceAndTheTimeAheadScores) {
  GhostMechanic& m = Build(kSectors);
  // Subscribed before OnLifeTimeStart, which already raises the first GhostFirst: with both at a
  // progress of 0 the ghost counts as leading.
  RegistryCount playerFirst("Race/Challenge/Ghost/PlayerFirst");
  RegistryCount ghostFirst("Race/Challenge/Ghost/GhostFirst");
  m.OnLifeTimeStart();
  EXPECT_EQ(ghostFirst.count, 1);
  CZL_PlayComponent& play = *m_v.vehicle.play;
  play.DistanceFromFinishLine = 50.0f;  // half way; the opponent at 0
  Step(m, 0.5f);
  // A second step in the same lead raises no further event. Two steps of 0.5 s at ten points a
  // second make the score of 10.
  Step(m, 0.5f);
  EXPECT_EQ(playerFirst.count, 1);
  EXPECT_EQ(m.GetScore(), 10.0f);
  // 40 / 50 = 0.8 against the player's 0.5, so the lead goes back to the ghost and its event is
  // raised a second time.
  m_opponent->SetCurrentPlayTime(40.0f);  // 40 / 50 of its run
  Step(m, 0.5f);
  EXPECT_EQ(ghostFirst.count, 2);
  EXPECT_TRUE(!m.IsPlayerFirst());
}

TEST_F(GhostMechanicTest, TheWinnerBonusNeedsTheLeadAndNoTimeOut) {
  ChallengeElement element(*m_race.race);
  const struct {
    bool timedOut, ahead;
    float score;
  } cases[] = {{false, true, 500.0f}, {true, true, 0.0f}, {false, false, 0.0f}};
  for (const auto& c : cases) {
    GhostMechanic& m = Build(kSectors);
    element.SetTimedOut(c.timedOut);
    // A distance of 0 puts the player at the finish, 100 back at the start. No Update runs in
    // between, so the lead has to be worked out when the lifetime ends.
    m_v.vehicle.play->DistanceFromFinishLine = c.ahead ? 0.0f : 100.0f;
    m.OnLifeTimeEnd();
    EXPECT_EQ(m.GetScore(), c.score) << c.timedOut << c.ahead;
  }
  // The mechanic listens to the race machine the element lends: it goes before the element does.
  m_mechanic.reset();
}

// With no configuration to read, the speed and the progress both stay at 0, even with the
// opponent's time inside what would have been the first sector.
TEST_F(GhostMechanicTest, AnUnreadableConfigurationLeavesNoSectors) {
  GhostMechanic& m = Build("<GhostMechanicConfig");
  EXPECT_EQ(m.GetConfig(), nullptr);
  m.OnLifeTimeStart();
  m_opponent->SetCurrentPlayTime(15.0f);
  m.Update(0.1f);
  EXPECT_EQ(m.GetCurrentGhostSpeed(), 0.0f);
  EXPECT_EQ(m.GetOpponentProgress(), 0.0f);
}

}  // namespace
