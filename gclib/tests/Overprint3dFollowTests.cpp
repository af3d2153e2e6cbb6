// The 3D overprint's behaviours that follow a rider along the track: the spline samples ahead of it,
// the anchor's heading at its speed limits and with a "DistFactor" of 0, the vehicle page's combo and
// the name tags of the riders around it.
#include <gtest/gtest.h>

#include <cmath>

#include "gamelib/tests/PlayElementTestSupport.h"
#include "kiv/meta/MetadataRegistry.h"
#include "gclib/overprint/OverprintIndicatorBehaviours.h"
#include "gclib/overprint/OverprintAnchorBehaviours.h"
#include "hud/overprint3d/RaceOverprintBehaviours.h"
#include "ui/pages/Page.h"
#include "ui/widgets/ComboWidget.h"
#include "ui/widgets/Widget.h"

namespace overprint3d_follow_tests {

constexpr const char* kRider = "Overprint3dFollowTest.Rider";

struct FollowTest : ::testing::Test {
  FollowTest() { KIV::MetadataRegistry::AddEntry(kRider, rider.bike.vehicle.get(), CZL_BaseVehicle::GetMetadata()); }
  ~FollowTest() override { KIV::MetadataRegistry::RemoveEntry(kRider); }
  // The bike's body at `position` with its nose along `forward` (on the ground plane) and a velocity.
  void Pose(const KIV::GVector3& position, const KIV::GVector3& forward, const KIV::GVector3& velocity) {
    rider.MoveTo(position);
    auto& body = rider.bike.physics->m_reference;
    body.m_pose = KIV::GMatrix::IDENTITY;
    body.m_pose.m[0][0] = forward.z;
    body.m_pose.m[0][2] = -forward.x;
    body.m_pose.m[2][0] = forward.x;
    body.m_pose.m[2][2] = forward.z;
    body.m_position = position;
    body.m_linearVelocity = velocity;
    rider.bike.physics->m_fSpeed = velocity.Length();
  }
  elementtest::ElementRider<> rider;  // on a line of 200 samples along +z, one unit apart
};

// ---- spline samples ----

TEST_F(FollowTest, FortySamplesTwoApartCoverEightySamplesEndingAtTheRidersOwn) {
  Pose({0.0f, 0.0f, 50.0f}, {0.0f, 0.0f, 1.0f}, {});
  ASSERT_EQ(rider.bike.play->GetFollower().GetCurrentSample(), rider.spline.GetSample(50));
  SplineBehaviour samples;
  samples.Vehicle = kRider;
  samples.NumSamples = 40;
  samples.Step = 2;
  samples.SplineID = rider.spline.Id;
  UI::Widget widget;
  samples.Attach(&widget);
  ASSERT_EQ(samples.List.Count(), 40);
  samples.Update(0.0f);
  EXPECT_TRUE(samples.CorrectSpline);
  EXPECT_FLOAT_EQ(samples.List[39].Matrix.m[3][2], 50.0f) << "the rider's own sample";
  EXPECT_FLOAT_EQ(samples.List[38].Matrix.m[3][2], 52.0f);
  EXPECT_FLOAT_EQ(samples.List[0].Matrix.m[3][2], 50.0f + 2.0f * 39.0f) << "80 samples of spline";
  EXPECT_FLOAT_EQ(samples.List[0].Left, 1.0f);
  EXPECT_FLOAT_EQ(samples.List[0].Right, 1.0f);
  // Each frame faces across the track: (-tz, ty, tx) of the +z tangent is -x.
  EXPECT_NEAR(samples.List[20].Matrix.m[2][0], -1.0f, 1e-5f);
  EXPECT_NEAR(samples.List[20].Matrix.m[1][1], 1.0f, 1e-5f);

  // Another spline expected; the start moved on by StartOffset x Step; the positions scaled.
  samples.SplineID = CObjectId("OtherSpline");
  samples.StartOffset = 3;
  samples.Scale = 0.5f;
  samples.Update(0.0f);
  EXPECT_FALSE(samples.CorrectSpline);
  EXPECT_FLOAT_EQ(samples.List[39].Matrix.m[3][2], (50.0f + 6.0f) * 0.5f);
}

TEST_F(FollowTest, ASampleMovedInPlaceOrReachedFromAnotherStartIsFacedAfresh) {
  Pose({0.0f, 0.0f, 50.0f}, {0.0f, 0.0f, 1.0f}, {});
  SplineBehaviour samples;
  samples.Vehicle = kRider;
  samples.NumSamples = 40;
  samples.Step = 2;
  UI::Widget widget;
  samples.Attach(&widget);
  samples.Update(0.0f);
  // Sample 52 moved aside and turned to +x: its frame follows, facing (-tz, ty, tx) = +z.
  CZL_SplineInfo* moved = rider.spline.GetSample(52);
  moved->Point.x = 3.0f;
  moved->Tangent = {1.0f, 0.0f, 0.0f};
  samples.Update(0.0f);
  EXPECT_FLOAT_EQ(samples.List[38].Matrix.m[3][0], 3.0f);
  EXPECT_NEAR(samples.List[38].Matrix.m[2][2], 1.0f, 1e-5f);
  EXPECT_NEAR(samples.List[37].Matrix.m[2][0], -1.0f, 1e-5f) << "its neighbours keep theirs";
  // The rider one sample on: every entry moves to an odd sample, sample 52 is no longer listed.
  Pose({0.0f, 0.0f, 51.0f}, {0.0f, 0.0f, 1.0f}, {});
  ASSERT_EQ(rider.bike.play->GetFollower().GetCurrentSample(), rider.spline.GetSample(51));
  samples.Update(0.0f);
  for (int i = 0; i < 40; ++i) {
    EXPECT_FLOAT_EQ(samples.List[i].Matrix.m[3][2], 51.0f + 2.0f * (39 - i)) << i;
    EXPECT_FLOAT_EQ(samples.List[i].Matrix.m[3][0], 0.0f) << i;
  }
}

TEST_F(FollowTest, SamplesStopAtTheEndOfAnOpenSplineAndLocalOnesAreSeenFromTheRider) {
  Pose({0.0f, 0.0f, 190.0f}, {0.0f, 0.0f, 1.0f}, {});
  SplineBehaviour samples;
  samples.Vehicle = kRider;
  samples.NumSamples = 20;
  samples.LocalCoordinate = true;
  UI::Widget widget;
  samples.Attach(&widget);
  samples.Update(0.0f);
  // The line ends at sample 199: the last ten entries walk up to it, the first ten stay there.
  EXPECT_NEAR(samples.List[19].Matrix.m[3][2], 0.0f, 1e-4f) << "the rider's sample, seen from the rider";
  EXPECT_NEAR(samples.List[10].Matrix.m[3][2], 9.0f, 1e-4f);
  EXPECT_NEAR(samples.List[0].Matrix.m[3][2], 9.0f, 1e-4f);
  // Turned a quarter to the left, the rider sees the line along its right: x.
  Pose({0.0f, 0.0f, 190.0f}, {-1.0f, 0.0f, 0.0f}, {});
  samples.Update(0.0f);
  EXPECT_NEAR(samples.List[10].Matrix.m[3][0], 9.0f, 1e-4f);
  EXPECT_NEAR(samples.List[10].Matrix.m[3][2], 0.0f, 1e-4f);
}

TEST_F(FollowTest, WithoutARiderTheSplineIsNotCorrectAndANegativeCountListsNothing) {
  SplineBehaviour samples;
  samples.Vehicle = "Overprint3dFollowTest.Nobody";
  samples.NumSamples = -4;
  UI::Widget widget;
  samples.Attach(&widget);
  EXPECT_EQ(samples.List.Count(), 0);
  EXPECT_TRUE(samples.CorrectSpline);
  samples.Update(0.0f);
  EXPECT_FALSE(samples.CorrectSpline);
}

// ---- the vehicle anchor ----

TEST_F(FollowTest, TheAnchorFollowsTheHeadingUpToItsLimitAndTheVelocityFromTheOther) {
  // Heading +z, travelling along +x: the yaw of +z is pi (row 0 = -x), that of +x is pi / 2.
  struct Case {
    float kmh;
    float row0x;  // the page's x axis along x: -1 heading, 0 velocity, between for a blend
  } const cases[] = {{6.0f, -1.0f}, {10.0f, 0.0f}, {3.0f, -1.0f}, {20.0f, 0.0f}};
  VeihicleAnchorPageBehaviour anchor;
  anchor.TargetName = kRider;
  anchor.AlignToDirMaxSpeed = 6.0f;
  anchor.AlignToSpeedMinSpeed = 10.0f;
  UI::Page page;
  anchor.Attach(&page);
  for (const Case& c : cases) {
    Pose({0.0f, 0.0f, 50.0f}, {0.0f, 0.0f, 1.0f}, {c.kmh / 3.6f, 0.0f, 0.0f});
    anchor.Update(0.0f);
    EXPECT_NEAR(page.m_Transform.m[0][0], c.row0x, 1e-4f) << c.kmh;
  }
  // Halfway between the limits the smooth step is a half: halfway from the nose (0, 1) to the
  // velocity (2.22, 0) is (1.11, 0.5).
  Pose({0.0f, 0.0f, 50.0f}, {0.0f, 0.0f, 1.0f}, {8.0f / 3.6f, 0.0f, 0.0f});
  anchor.Update(0.0f);
  const float dx = 0.5f * 8.0f / 3.6f, dz = 0.5f;
  EXPECT_NEAR(page.m_Transform.m[0][0], std::cos(std::atan2(dz, -dx) + 3.14159265f / 2.0f), 1e-4f);
}

TEST(OverprintAnchorMatrix, ADistFactorOfZeroFacingTheCameraKeepsTheOffsetAsItIs) {
  const KIV::GVector3 at{1.0f, 2.0f, 3.0f};
  const KIV::GMatrix m = OverprintAnchorMatrix(at, 0.0f, 1.0f, {0.0f, 1.5f, 0.0f}, true, 10.0f, 0.0f, 0.0f);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(m.m[r][c])) << r << c;
  }
  EXPECT_NEAR(m.m[3][1], 3.5f, 1e-5f);
  EXPECT_NEAR(m.m[1][1], 1.0f, 1e-5f) << "the page keeps its size";
  // A factor of 0.1 at 10 units: scale 1, the offset divided by 1.
  const KIV::GMatrix scaled = OverprintAnchorMatrix(at, 0.0f, 1.0f, {0.0f, 1.5f, 0.0f}, true, 10.0f, 0.1f, 0.0f);
  EXPECT_NEAR(scaled.m[3][1], 3.5f, 1e-5f);
  const KIV::GMatrix doubled = OverprintAnchorMatrix(at, 0.0f, 1.0f, {0.0f, 1.5f, 0.0f}, true, 20.0f, 0.1f, 0.0f);
  EXPECT_NEAR(doubled.m[1][1], 2.0f, 1e-5f);
  EXPECT_NEAR(doubled.m[3][1], 3.5f, 1e-5f) << "the offset stands at the same place whatever the scale";
}

// ---- the vehicle page ----

TEST_F(FollowTest, TheVehiclePageStepsItsComboAfterThirtyOneUpdatesAndLiesUnderTheBike) {
  Pose({4.0f, 1.0f, 50.0f}, {0.0f, 0.0f, 1.0f}, {});
  Vehicle3DOverprint page;
  UI::ComboWidget combo;
  combo.Domain.PushBack(KIV::TString<char>("x"));
  combo.Domain.PushBack(KIV::TString<char>("x"));
  combo.Domain.PushBack(KIV::TString<char>("x"));
  page.m_poComboWidget = &combo;
  page.Update(0.0f);
  EXPECT_EQ(page.m_uiTimer, 0u) << "no vehicle: nothing runs";
  page.m_pTarget = rider.bike.vehicle.get();
  const int first = combo.GetSelected();
  for (int update = 0; update < 30; ++update) page.Update(0.0f);
  EXPECT_EQ(combo.GetSelected(), first);
  page.Update(0.0f);
  EXPECT_EQ(combo.GetSelected(), (first + 1) % 3);
  EXPECT_EQ(page.m_uiTimer, 0u);
  // Flat under the bike: the page's own (0, -1, -0.2) turned with it, in the bike's vertical plane.
  const float dy = page.m_Transform.m[3][1] - 1.0f, dz = page.m_Transform.m[3][2] - 50.0f;
  EXPECT_NEAR(page.m_Transform.m[3][0], 4.0f, 1e-4f);
  EXPECT_NEAR(dy * dy + dz * dz, 1.04f, 1e-4f);
  EXPECT_NEAR(std::fabs(page.m_Transform.m[1][1]), 0.0f, 1e-5f) << "lying flat";
  page.m_poComboWidget = nullptr;
}

}  // namespace overprint3d_follow_tests
