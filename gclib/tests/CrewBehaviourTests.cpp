// The crew of a crewed car: the animation list files the animator's animations under their groups,
// and the driver's and co-driver's channels play them from the cockpit input (steering, lean, gear,
// handbrake, bumps, crashes, pace notes).
#include <gtest/gtest.h>

#include "gclib/behaviours/CrewBehaviours.h"
#include "gclib/vehiclebehaviours/CockpitBehaviours.h"
#include "gamelibs/tests/ObjectTestSupport.h"
#include "kiv/core/Hash.h"
#include "kiv/render/RenderObjects.h"
#include "physics/pilot/CollisionInfo.h"
#include "vehicle/codriver/CodriverNotifications.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace crew_tests {

using GCLib::CrewAnimationsBehaviour;
using Group = GCLib::CrewAnimationsBehaviour::Group;

// Ten distinct names over eleven entries, three of them edge cases: Drv_Crash appears twice with
// the same tag, Cod_Note has an empty tag, and Missing names an animation that SetUp never gives
// the animator. The group comes from m_szAnimationTag, not from the name, and only the two
// steering entries are delta animations.
constexpr const char* kList = R"(<AnimationsInfoList>
  <m_oAnimationInfoList m_szName="Drv_GearUp" m_szAnimationTag="GearUp" m_bDeltaAnimation="false"/>
  <m_oAnimationInfoList m_szName="Drv_GearDown" m_szAnimationTag="GearDown" m_bDeltaAnimation="false"/>
  <m_oAnimationInfoList m_szName="Drv_Handbrake" m_szAnimationTag="Handbrake" m_bDeltaAnimation="false"/>
  <m_oAnimationInfoList m_szName="Drv_SteerLeft" m_szAnimationTag="SteeringLeft" m_bDeltaAnimation="true"/>
  <m_oAnimationInfoList m_szName="Drv_SteerRight" m_szAnimationTag="SteeringRight" m_bDeltaAnimation="true"/>
  <m_oAnimationInfoList m_szName="Drv_LeanLeft" m_szAnimationTag="BodyLeft" m_bDeltaAnimation="false"/>
  <m_oAnimationInfoList m_szName="Drv_LeanRight" m_szAnimationTag="BodyRight" m_bDeltaAnimation="false"/>
  <m_oAnimationInfoList m_szName="Drv_Crash" m_szAnimationTag="Crash" m_bDeltaAnimation="false"/>
  <m_oAnimationInfoList m_szName="Drv_Crash" m_szAnimationTag="Crash" m_bDeltaAnimation="false"/>
  <m_oAnimationInfoList m_szName="Cod_Note" m_szAnimationTag="" m_bDeltaAnimation="false"/>
  <m_oAnimationInfoList m_szName="Missing" m_szAnimationTag="Bump" m_bDeltaAnimation="false"/>
</AnimationsInfoList>)";

class CrewTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    // Every name in kList except Missing. Adding that one here would fill the bump group and break
    // the count of 0 expected for it.
    for (const char* name : {"Drv_GearUp", "Drv_GearDown", "Drv_Handbrake", "Drv_SteerLeft", "Drv_SteerRight",
                             "Drv_LeanLeft", "Drv_LeanRight", "Drv_Crash", "Cod_Note"}) {
      // Each animation lasts one second, so a time in seconds equals the normalised time, and 40
      // frames of 1/30 s (1.33 s) outlast any of them.
      objtest::Ref<KIV::CAnimation> animation(KIV::NewObject<KIV::CAnimation>(name, 1.0f));
      animator->AddBlendedAnimation(animation);
    }
    input.m_fTimeStep = 1.0f / 30.0f;
    // With a maximum of 1 the steering angle reads directly as the fraction of full lock.
    input.m_fMaxSteeringAngle = 1.0f;
    input.m_fSteeringAngle = 0.0f;
    input.m_iGear = 0;
  }
  void TearDown() override {
    // Both behaviours were given the animator by Make, so they are destroyed before the fixture
    // gives up its reference to it.
    driver.reset();
    codriver.reset();
    KIV::SafeRelease(animator);
    xmltest::XmlFolderTest::TearDown();
  }
  // Names the list file and sets the animator but loads nothing, so a test decides when Crew.xml
  // exists and when LoadAnimations runs.
  template <class Behaviour>
  std::unique_ptr<Behaviour> Make() {
    auto behaviour = std::make_unique<Behaviour>();
    behaviour->AddParameter(KIV::Hash64("AnimationList"), "Crew.xml");
    behaviour->SetAnimator(animator);
    return behaviour;
  }
  // Puts the driver in the state the update tests start from: list written, loaded, then reset.
  // ASSERT_TRUE compiles only in a function returning void, so the driver is handed over through
  // the member.
  void LoadDriver() {
    Write("Crew.xml", kList);
    driver = Make<GCLib::CrewDriverBehaviour>();
    ASSERT_TRUE(driver->LoadAnimations());
    driver->ResetAnimations();
  }
  float Blend(const char* name) const { return animator->GetAnimBlendingFactor(animator->FindAnimationIndex(KIV::Hash64(name))); }
  // The lookup gives a negative index for an animation that is not in the animator. Stopped
  // animations can be taken out during a test, so absence here is a result to check and not a
  // setup error.
  bool Holds(const char* name) const { return animator->FindAnimationIndex(KIV::Hash64(name)) >= 0; }

  KIV::CAnimator* animator = KIV::NewObject<KIV::CAnimator>("Crew");
  GCLib::CockpitBehaviourInput input{1};
  std::unique_ptr<GCLib::CrewDriverBehaviour> driver;
  std::unique_ptr<GCLib::CrewCodriverBehaviour> codriver;
};

// The first load runs before Crew.xml is written. The same object must succeed on the second call,
// so a failure may not be remembered as loaded.
TEST_F(CrewTest, AMissingListFailsAndIsTriedAgain) {
  driver = Make<GCLib::CrewDriverBehaviour>();
  EXPECT_FALSE(driver->LoadAnimations());
  EXPECT_FALSE(driver->IsLoaded());
  Write("Crew.xml", kList);
  ASSERT_TRUE(driver->LoadAnimations());
  EXPECT_EQ(driver->GetGroupSize(Group::kGearUp), 1);
  EXPECT_EQ(driver->GetGroupSize(Group::kCrash), 1) << "a repeated entry is filed once";
  EXPECT_EQ(driver->GetGroupSize(Group::kPacenote), 1) << "the empty group holds the pace notes";
  EXPECT_EQ(driver->GetGroupSize(Group::kBump), 0) << "an animation the animator lacks is skipped";
  EXPECT_TRUE(driver->GetHandle(Group::kSteeringLeft, 0).IsDelta());
  EXPECT_FALSE(driver->GetHandle(Group::kGearUp, 0).IsDelta());
  EXPECT_TRUE(driver->LoadAnimations()) << "loaded once";
}

TEST_F(CrewTest, SteeringPlaysTheSideTurnedToAndCountsAsActiveAboveAFifth) {
  LoadDriver();
  // Negative angles are left. At -0.02 the left animation is already shown at 0.02 although
  // steering does not count as active yet; 1.7 is past the maximum of 1 and is held at time 1.0.
  const struct {
    float steering;
    bool left;
    bool active;
    float time;
  } cases[] = {{-0.02f, true, false, 0.02f}, {-0.3f, true, true, 0.3f}, {0.5f, false, true, 0.5f}, {1.7f, false, true, 1.0f}};
  for (const auto& c : cases) {
    input.m_fSteeringAngle = c.steering;
    // A single 1/30 s update is enough to reach 0.3 or 0.5, because the time follows the angle
    // instead of running with the clock. The third case also needs the right-hand animation put
    // back, since the first one took it out.
    driver->Update(&input);
    EXPECT_EQ(driver->IsTurningLeft(), c.left) << c.steering;
    EXPECT_EQ(driver->IsSteeringActive(), c.active) << c.steering;
    const char* shown = c.left ? "Drv_SteerLeft" : "Drv_SteerRight";
    const char* other = c.left ? "Drv_SteerRight" : "Drv_SteerLeft";
    EXPECT_FLOAT_EQ(Blend(shown), 1.0f) << c.steering;
    EXPECT_FALSE(Holds(other)) << "the delta animation of the other side is taken out";
    const Group g = c.left ? Group::kSteeringLeft : Group::kSteeringRight;
    EXPECT_NEAR(driver->GetHandle(g, 0).GetNormalisedTime(), c.time, 1e-5f) << c.steering;
  }
}

TEST_F(CrewTest, TheLeanIsTheScaledLateralAccelerationPlayedAtMostAtFourTenths) {
  LoadDriver();
  input.m_fLateralAcceleration = 14.715f;
  float highest = 0.0f;
  // The unsmoothed lean must read 1.0 from the first frame on, while the lean output is checked
  // only after the 120 frames. The output ends above 0.4 yet the animation's time never passes
  // 0.4, so the limit applies to the playback and not to the output.
  for (int frame = 0; frame < 120; ++frame) {
    driver->Update(&input);
    EXPECT_FLOAT_EQ(driver->GetLastLean(), 1.0f);
    // The handle's time counts only while the animator holds the animation.
    if (Holds("Drv_LeanLeft")) highest = std::max(highest, driver->GetHandle(Group::kBodyLeft, 0).GetNormalisedTime());
  }
  EXPECT_GT(driver->GetLeanOutput(), 0.4f);
  EXPECT_NEAR(highest, 0.4f, 1e-5f);
  EXPECT_FALSE(Holds("Drv_LeanRight")) << "leaning right the driver's other lean is stopped";
}

// Direction is 0 for no change, 1 for up and 2 for down. It comes from comparing gears between
// updates: 2 to 3 is up, 3 to 1 is down.
TEST_F(CrewTest, AGearChangePlaysOnceUntilItsEnd) {
  LoadDriver();
  input.m_iGear = 2;
  for (int frame = 0; frame < 40; ++frame) driver->Update(&input);  // the change from neutral plays out
  EXPECT_EQ(driver->GetGearDirection(), 0);
  input.m_iGear = 3;
  driver->Update(&input);
  EXPECT_EQ(driver->GetGearDirection(), 1);
  GCLib::CrewAnimation& up = driver->GetHandle(Group::kGearUp, 0);
  const float first = up.GetTime();
  // The update that starts the change also advances it by one time step.
  EXPECT_NEAR(first, 1.0f / 30.0f, 1e-5f);
  driver->Update(&input);
  EXPECT_NEAR(up.GetTime(), 2.0f / 30.0f, 1e-5f) << "the second frame at 3 goes on, it does not start again";
  for (int frame = 0; frame < 40; ++frame) driver->Update(&input);
  EXPECT_EQ(driver->GetGearDirection(), 0);
  EXPECT_FALSE(Holds("Drv_GearUp"));
  input.m_iGear = 1;
  driver->Update(&input);
  EXPECT_EQ(driver->GetGearDirection(), 2);
  EXPECT_TRUE(Holds("Drv_GearDown"));
}

TEST_F(CrewTest, TheHandbrakeHoldsHalfWayAndEndsAfterRelease) {
  LoadDriver();
  input.m_bHandbrakeRequest = true;
  // Unchecked playback would be over after 30 frames. The request stops it at 0.5, reached after
  // about 15, and the release lets the remaining half second run out within the next 40.
  for (int frame = 0; frame < 40; ++frame) driver->Update(&input);
  EXPECT_NEAR(driver->GetHandle(Group::kHandbrake, 0).GetNormalisedTime(), 0.5f, 1e-5f);
  const int updates = animator->GetManualUpdateCount();
  input.m_iGear = 4;
  driver->Update(&input);
  EXPECT_EQ(driver->GetGearDirection(), 0) << "no gear change while the handbrake plays";
  // The frame that ignores the new gear still updates the animator exactly once.
  EXPECT_EQ(animator->GetManualUpdateCount(), updates + 1);
  input.m_bHandbrakeRequest = false;
  for (int frame = 0; frame < 40; ++frame) driver->Update(&input);
  EXPECT_FALSE(Holds("Drv_Handbrake"));
}

TEST_F(CrewTest, ACollisionPlaysTheCrashAndAnotherInputChangesNothing) {
  LoadDriver();
  // A base input without the cockpit values. The driver must leave the animator untouched, which
  // the unchanged update count shows.
  GCLib::BehaviourInput plain(1);
  const int updates = animator->GetManualUpdateCount();
  driver->Update(&plain);
  EXPECT_EQ(animator->GetManualUpdateCount(), updates);
  Physics::CollisionInfo collision;
  collision.impulse = 900.0f;
  // The listener only reports the hit; the crash animation is checked after the next update with a
  // cockpit input.
  driver->GetCollisionListener().OnCollision(collision);
  driver->Update(&input);
  EXPECT_FLOAT_EQ(Blend("Drv_Crash"), 1.0f);
}

TEST_F(CrewTest, TheCodriverPlaysAPaceNoteWhenOneIsCalled) {
  Write("Crew.xml", kList);
  // The co-driver reads the same list, so his leans are the Drv_ animations filed under the body
  // tags.
  codriver = Make<GCLib::CrewCodriverBehaviour>();
  ASSERT_TRUE(codriver->LoadAnimations());
  codriver->ResetAnimations();
  codriver->Update(&input);
  EXPECT_FLOAT_EQ(Blend("Cod_Note"), 0.0f);
  codriver->GetPacenoteListener().OnNotification(CodriverNotification(CodriverNotification::kDamage));
  codriver->Update(&input);
  EXPECT_FLOAT_EQ(Blend("Cod_Note"), 0.0f) << "only pace notes";
  codriver->GetPacenoteListener().OnNotification(CodriverNotification(CodriverNotification::kPacenotes));
  codriver->Update(&input);
  EXPECT_FLOAT_EQ(Blend("Cod_Note"), 1.0f);
  // Leaning left the co-driver shows his left lean at 0.8.
  input.m_fLateralAcceleration = -14.715f;
  // Negative acceleration selects the left lean here, whereas the driver plays his left lean for
  // the positive value. The 60 frames give the blend two seconds to arrive at 0.8.
  for (int frame = 0; frame < 60; ++frame) codriver->Update(&input);
  EXPECT_FLOAT_EQ(Blend("Drv_LeanLeft"), 0.8f);
  EXPECT_FLOAT_EQ(Blend("Drv_LeanRight"), 0.0f);
}

}  // namespace crew_tests
