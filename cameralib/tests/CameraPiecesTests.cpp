// The camera context's roll, raw setters, target-frame step and developer cheats, and the cameras'
// name and kind lookups.
#include <gtest/gtest.h>

#include <cmath>

#include "cameralib/CameraData.h"
#include "cameralib/CameraSet.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/cameras/CameraSetVariants.h"
#include "cameralib/tests/ProbeCameras.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"

namespace camera_pieces_tests {

using namespace cameralib;

// Each case looks from the origin along a different direction, so the roll is measured about the
// view line itself and not about a fixed axis. Positive and negative rolls are both read back.
TEST(CameraDataRoll, ReadsBackTheRollThatWasSetAndClampsNearAQuarterTurn) {
  const struct {
    KIV::GVector3 interest;  // seen from the origin
    float roll;
    float expected;
  } cases[] = {
      {{0.0f, 0.0f, 10.0f}, 0.0f, 0.0f},        {{0.0f, 0.0f, 10.0f}, 0.3f, 0.3f},
      {{5.0f, 2.0f, -3.0f}, -0.7f, -0.7f},      {{0.0f, 0.0f, 10.0f}, 1.5706f, 1.5707964f},
      {{-4.0f, 0.0f, 1.0f}, -1.5706f, -1.5707964f},
  };
  for (const auto& c : cases) {
    // A new context for each case, because SetRoll changes the context and an earlier roll must
    // not lean into the next reading.
    SZL_CameraData context;
    context.m_vPosition = {0.0f, 0.0f, 0.0f};
    context.m_vInterest = c.interest;
    context.SetRoll(c.roll);
    EXPECT_NEAR(context.GetRoll(), c.expected, 2e-4f) << c.roll;
  }
  SZL_CameraData straightUp;
  straightUp.m_vPosition = {0.0f, 0.0f, 0.0f};
  straightUp.m_vInterest = {0.0f, 10.0f, 0.0f};
  // The up vector is turned to Z because the default one could lie along the view line. GetRoll
  // has no side axis to measure against here and must answer exactly zero, not a NaN.
  straightUp.m_vUp = {0.0f, 0.0f, 1.0f};
  EXPECT_EQ(straightUp.GetRoll(), 0.0f) << "no side axis when looking straight up";
}

// The raw setters write one vector and leave the values derived from it alone. The target frame
// instead keeps a history of one matrix, so a second step is needed to see the older value move
// on.
TEST(CameraDataPieces, RawSettersMoveNothingElseAndTheTargetFrameStepsOn) {
  SZL_CameraData context;
  context.SetPosition({1.0f, 2.0f, 3.0f});
  // Copies taken after the ordinary SetPosition, so that the raw call below is compared with what
  // that setter left behind.
  const KIV::GVector3 displacement = context.m_vFrameDisplacement;
  const KIV::GVector3 interest = context.m_vInterest;
  context.SetPositionRaw({9.0f, 9.0f, 9.0f});
  EXPECT_EQ(context.m_vFrameDisplacement.x, displacement.x);
  EXPECT_EQ(context.m_vInterest.x, interest.x) << "the interest stays where it was";
  context.SetInterestRaw({4.0f, 0.0f, 0.0f});
  context.SetUpRaw({0.0f, 0.0f, 1.0f});
  EXPECT_EQ(context.m_vInterest.x, 4.0f);
  EXPECT_EQ(context.m_vUp.z, 1.0f);

  SZL_TargetFrame& frame = context.m_TargetFrame;
  frame.RefreshReference();
  KIV::GMatrix moved = KIV::GMatrix::IDENTITY;
  moved.m[3][0] = 5.0f;
  // The current matrix becomes the previous one before the new one is stored: 0 and 5 after this
  // call, then 5 and 7 after the next. Storing first would make both matrices equal and lose the
  // movement between them.
  frame.SetTargetMatrix(moved);
  EXPECT_EQ(frame.m_Matrix.m[3][0], 5.0f);
  EXPECT_EQ(frame.m_PreviousMatrix.m[3][0], 0.0f);
  EXPECT_TRUE(frame.m_bReferenceStale) << "the local frame is rebuilt from the new matrix";
  moved.m[3][0] = 7.0f;
  frame.SetTargetMatrix(moved);
  EXPECT_EQ(frame.m_PreviousMatrix.m[3][0], 5.0f);
}

// The cheats are found by their text names in the class record and invoked on an object, so
// renaming an action breaks its callers without a compile error. The null checks are assertions
// because the later lines dereference the results.
TEST(CameraDataPieces, TheCheatActionsOfTheContextRecordChangeCollisionsAndControlSpeed) {
  const KIV::Metadata::Class* cls = SZL_CameraData::GetMetadata();
  ASSERT_NE(cls, nullptr);
  EXPECT_STREQ(cls->GetName(), "CameraData");
  EXPECT_EQ(cls->GetPropertyCount(), 3);
  const KIV::Metadata::ActionContainerBase* actions = cls->GetActionContainer();
  ASSERT_NE(actions, nullptr);
  const KIV::Metadata::Action* slower = actions->FindAction("CheatInputSlower");
  const KIV::Metadata::Action* faster = actions->FindAction("CheatInputFaster");
  const KIV::Metadata::Action* collisions = actions->FindAction("CheatDisableCollisions");
  ASSERT_NE(slower, nullptr);
  ASSERT_NE(faster, nullptr);
  ASSERT_NE(collisions, nullptr);

  SZL_CameraData context;
  EXPECT_EQ(context.m_fInputSpeedMultiplier, 1.0f);
  // Starts between the limit and the default, so that one slower step reaches the floor: 0.3
  // becomes 0.2, the next call leaves 0.2, and one faster step gives 0.4.
  context.m_fInputSpeedMultiplier = 0.3f;
  ASSERT_TRUE(slower->Invoke(&context));
  EXPECT_FLOAT_EQ(context.m_fInputSpeedMultiplier, 0.2f);
  slower->Invoke(&context);
  EXPECT_FLOAT_EQ(context.m_fInputSpeedMultiplier, 0.2f) << "never below 0.2";
  faster->Invoke(&context);
  EXPECT_FLOAT_EQ(context.m_fInputSpeedMultiplier, 0.4f);
  // BeginFrame resets the state of a single frame. The speed multiplier is a setting and must
  // survive it.
  context.BeginFrame();
  EXPECT_FLOAT_EQ(context.m_fInputSpeedMultiplier, 0.4f) << "kept across frames";

  EXPECT_FALSE(context.m_bCollisionOff);
  collisions->Invoke(&context);
  EXPECT_TRUE(context.m_bCollisionOff);
  // Called directly this time: the action and the method toggle the same flag, and the result is
  // false once collisions are on again.
  EXPECT_FALSE(context.CheatDisableCollisions()) << "the second toggle turns them back on";
  // Without an object the action reports failure instead of running.
  EXPECT_FALSE(slower->Invoke(nullptr));
}

// A camera's own name wins, then its parent's, and with neither the identifier is empty. The kind
// lookups depend on the record given to SetParams, so a camera without one has no kind.
TEST(CameraPieces, NamesComeFromTheNearestNamedOwnerAndKindsFromTheRecordClass) {
  CZL_CameraSet::SZL_Params setRecord;
  setRecord.SetNameId("Tv");
  CZL_CameraSet set;
  set.SetParams(&setRecord);
  probe::ProbeParams* named = probe::MakeProbe("Crane");
  probe::ProbeParams unnamed;
  // The name is emptied explicitly so that the lookup has to climb to the set, whose record says
  // "Tv".
  unnamed.m_szCameraName = CObjectId();
  probe::ProbeCamera crane;
  crane.SetParams(named);
  // Only the upward link is set. The name lookup needs no more, and the set does not list these
  // stack objects among its children.
  crane.SetParent(&set);
  probe::ProbeCamera anonymous;
  anonymous.SetParams(&unnamed);
  anonymous.SetParent(&set);
  probe::ProbeCamera orphan;
  EXPECT_EQ(crane.GetEffectiveName(), CObjectId("Crane"));
  EXPECT_EQ(anonymous.GetEffectiveName(), CObjectId("Tv"));
  EXPECT_EQ(orphan.GetEffectiveName(), CObjectId());

  CZL_TimedCameraSet::SZL_Params timedRecord;
  CZL_TimedCameraSet timed;
  // The timed set answers to its own kind only: it is neither a timed camera nor a TV camera,
  // although all three questions can be put to it.
  timed.SetParams(&timedRecord);
  EXPECT_EQ(timed.AsTimedCameraSet(), &timed);
  EXPECT_EQ(timed.AsTimedCamera(), nullptr);
  EXPECT_FALSE(timed.IsTvCamera());
  EXPECT_EQ(set.AsTimedCameraSet(), nullptr);
  EXPECT_EQ(orphan.AsTimedCamera(), nullptr) << "no record, no kind";
  EXPECT_FALSE(orphan.IsTvCamera());
  MemDelete(named);
}

}  // namespace camera_pieces_tests
