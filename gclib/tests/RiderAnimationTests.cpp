// The rider animation: its shared tuning file, the mapping of a rider's input to blend-setup
// parameters, and the behaviour on the sample rider.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gclib/rideranimation/RiderAnimationParams.h"
#include "kiv/core/Hash.h"
#include "xmllib/tests/XmlTestSupport.h"

using GCLib::rideranim::AnimationParams;

namespace {

class RiderAnimationParamsFile : public xmltest::XmlFolderTest {};

TEST_F(RiderAnimationParamsFile, WithoutTheFileEveryDefaultHolds) {
  AnimationParams params;
  params.LoadFrom("Data\\AnimationParams.xml");
  EXPECT_TRUE(params.m_bLoaded);
  EXPECT_EQ(params.Player.Lean_Anim_Damper, 5);
  EXPECT_EQ(params.Player.Bike_Lean_Anim_Damper, 1);
  EXPECT_EQ(params.AKIT_MaxLodIndexWithSkinning, 3);
  EXPECT_EQ(params.AKIT_MaxLodIndexWithIK, 1);
  EXPECT_FLOAT_EQ(params.TuckInPressSpeed, 10000.0f);
  EXPECT_FLOAT_EQ(params.RiderBikeDecoupleAngleLimit, 1.0f) << "the cosine of the default 0";
  EXPECT_EQ(AnimationParams::LookupAnimType(params.AKIT_Fallypes, KIV::Hash64("ZL_FORCE_HI_SIDE"), -7), -7);
}

TEST_F(RiderAnimationParamsFile, TheFileSetsRecordsAnglesAndFallKindsWhoseFirstEntryWins) {
  ASSERT_TRUE(MakeImage("Data/AnimationParams.xml",
                        "<AnimationParams Skid_Limit_Angle=\"90\" RiderBikeDecoupleAngleLimit=\"90\" TuckInPressTime=\"0.2\">"
                        "<Player Lean_Anim_Damper=\"7\" ChangeGear_Damper=\"3\"/>"
                        "<AKIT_Fallypes name=\"ZL_FORCE_LO_SIDE\" value=\"3\"/>"
                        "<AKIT_Fallypes name=\"ZL_FORCE_LO_SIDE\" value=\"9\"/>"
                        "<AKIT_Fallypes name=\"ZL_FORCE_WHEELIE\" value=\"4\"/>"
                        "</AnimationParams>"));
  AnimationParams params;
  params.LoadFrom("Data\\AnimationParams.xml");
  EXPECT_NEAR(params.Skid_Limit_Angle, 1.5707964f, 1e-5f) << "degrees in the file";
  EXPECT_NEAR(params.RiderBikeDecoupleAngleLimit, 0.0f, 1e-6f) << "the cosine of a right angle";
  EXPECT_FLOAT_EQ(params.TuckInPressTime, 0.2f);
  EXPECT_EQ(params.Player.Lean_Anim_Damper, 7);
  EXPECT_FLOAT_EQ(params.Player.ChangeGear_Damper, 3.0f);
  EXPECT_EQ(params.Player.Bike_Lean_Anim_Damper, 1) << "a key missing from the file keeps its default";
  EXPECT_EQ(params.AI.Lean_Anim_Damper, 5);
  EXPECT_EQ(AnimationParams::LookupAnimType(params.AKIT_Fallypes, KIV::Hash64("ZL_FORCE_LO_SIDE"), 0), 3);
  EXPECT_EQ(AnimationParams::LookupAnimType(params.AKIT_Fallypes, KIV::Hash64("ZL_FORCE_WHEELIE"), 0), 4);
  EXPECT_EQ(AnimationParams::LookupAnimType(params.AKIT_Fallypes, KIV::Hash64("ZL_FORCE_STOPPIE"), 0), 0);
  // A second load does nothing.
  params.Player.Lean_Anim_Damper = 2;
  params.Load();
  EXPECT_EQ(params.Player.Lean_Anim_Damper, 2);
}

#if defined(ZEPH_DATA_DIR)
TEST_F(RiderAnimationParamsFile, TheSampleFileGivesEachFallKindItsAnimation) {
  ASSERT_TRUE(MakeImage("Data/AnimationParams.xml", ReadHost(std::string(ZEPH_DATA_DIR) + "/Data/AnimationParams.xml")));
  AnimationParams params;
  params.LoadFrom("Data\\AnimationParams.xml");
  const char* kinds[] = {"ZL_FORCE_HI_SIDE", "ZL_FORCE_COLLISION", "ZL_FORCE_LO_SIDE", "ZL_FORCE_WHEELIE", "ZL_FORCE_STOPPIE"};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(AnimationParams::LookupAnimType(params.AKIT_Fallypes, KIV::Hash64(kinds[k]), 0), k + 1) << kinds[k];
  EXPECT_EQ(params.Player.Lean_Anim_Damper, 5);
  EXPECT_GT(params.Skid_Limit_Angle, 0.5f);
}
#endif

}  // namespace
