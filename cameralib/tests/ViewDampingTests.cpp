// The general and the screen-space smorzers on a camera context: how far the view lags, what the
// record's flags and limits let through, cuts, rewinds, zero steps, and that nothing not finite
// reaches the view.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraMng.h"
#include "cameralib/SmoothingBehaviours.h"

namespace viewdamping_tests {

using namespace cameralib;
using V3 = KIV::GVector3;

bool Finite(const V3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
float Dist(const V3& a, const V3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// A target whose state variable "Velocity" answers a fixed value.
class DampingTarget : public CZL_BaseTarget {
 public:
  const KIV::GMatrix& GetMatrix(int) const override { return m_Matrix; }
  KIV::GMatrix m_Matrix = KIV::GMatrix::IDENTITY;
};

class Smorzer : public ::testing::Test {
 protected:
  void SetUp() override {
    m_context.m_pManager = &m_manager;
    m_context.m_pTarget = &m_target;
    m_context.m_vPosition = {0.0f, 2.0f, -5.0f};
    m_context.m_vInterest = {0.0f, 1.0f, 0.0f};
    m_context.m_fTimeStep = m_context.m_fRealTimeStep = 1.0f / 60.0f;
    // The camera computes a view that follows the target; the smorzer damps it.
    m_record.m_bUseGameTime = false;  // the filters see the view's own change (no target velocity)
  }
  void Start() {
    m_smorzer.SetParams(&m_record);
    m_smorzer.Activate(m_context);
  }
  // One frame: the camera puts the eye at `eye`, the smorzer runs; the damped eye.
  V3 Frame(const V3& eye) {
    m_context.m_vPosition = eye;
    m_context.m_vInterest = {eye.x, eye.y - 1.0f, eye.z + 5.0f};
    m_context.m_bReset = false;
    m_smorzer.Update(m_context);
    return m_context.m_vPosition;
  }

  CZL_CameraMng m_manager{"DampingTest", 0, nullptr};
  DampingTarget m_target;
  SZL_CameraData m_context;
  CZL_BehavSmorzer::SZL_Params m_record;
  CZL_BehavSmorzer m_smorzer;
};

TEST_F(Smorzer, TheEyeLagsAStepOfTheCameraAndSettlesOnIt) {
  Start();
  const V3 moved{2.0f, 2.0f, -5.0f};
  const V3 first = Frame(moved);
  EXPECT_GT(Dist(first, moved), 1.0f) << "the first frame after a 2 m jump stays near the old place";
  EXPECT_LT(first.x, 1.0f);
  V3 eye = first;
  for (int i = 0; i < 600; ++i) eye = Frame(moved);
  EXPECT_LT(Dist(eye, moved), 0.01f);
  EXPECT_FLOAT_EQ(eye.y, 2.0f);
}

TEST_F(Smorzer, AClampedLagStaysWithinItsLimitAlongTheTargetsAxes) {
  m_record.m_bClampLocalPosition = true;
  m_record.m_vLocalPositionClamping = {0.5f, 0.5f, 0.5f};
  Start();
  // The target's right axis is world x: a 2 m jump sideways lags by 0.5 m at most.
  const V3 eye = Frame({2.0f, 2.0f, -5.0f});
  EXPECT_NEAR(eye.x, 1.5f, 1e-4f);
  const V3 next = Frame({2.0f, 2.0f, -5.0f});
  EXPECT_GE(next.x, 1.5f - 1e-4f);
}

TEST_F(Smorzer, AMaskedAxisPassesTheCamerasValue) {
  m_record.m_bPositionApplyYAxis = false;
  Start();
  const V3 eye = Frame({2.0f, 5.0f, -5.0f});
  EXPECT_FLOAT_EQ(eye.y, 5.0f);
  EXPECT_LT(eye.x, 1.0f) << "x is still damped";
}

TEST_F(Smorzer, TheMinimumDistanceFromTheInterestPushesAlongTheViewOrAlongZ) {
  m_record.m_bApplyOnPosition = false;
  m_record.m_bApplyOnUp = false;
  m_record.m_fMinDistFromInterest = 3.0f;
  Start();
  m_context.m_vInterest = {1.0f, 1.0f, 1.0f};
  m_context.m_vPosition = {1.0f, 1.0f, 1.0f};  // the camera on its interest
  m_smorzer.Update(m_context);
  EXPECT_NEAR(Dist(m_context.m_vPosition, {1.0f, 1.0f, 4.0f}), 0.0f, 1e-5f);
  m_context.m_vPosition = {2.0f, 1.0f, 1.0f};
  m_smorzer.Update(m_context);
  EXPECT_NEAR(Dist(m_context.m_vPosition, {4.0f, 1.0f, 1.0f}), 0.0f, 1e-5f);
}

TEST_F(Smorzer, ADependencyStuckAtZeroNeverAppliesTheExtraFactors) {
  m_record.m_fExtraNaturalFrequency = 50.0f;  // would follow almost at once
  m_record.m_sDependency.m_sInputName = "Velocity";  // the target has no such variable: 0
  Start();
  const V3 eye = Frame({2.0f, 2.0f, -5.0f});
  EXPECT_LT(eye.x, 1.0f) << "the base frequency still damps";
}

TEST_F(Smorzer, ACutFromTheManagerOrTheContextRestartsOnTheView) {
  Start();
  Frame({2.0f, 2.0f, -5.0f});
  m_manager.GetListeners().Notify([](CZL_CameraMng::Listener& l) { l.OnCut(); });
  EXPECT_TRUE(m_smorzer.IsCutPending());
  const V3 eye = Frame({10.0f, 2.0f, -5.0f});
  EXPECT_FLOAT_EQ(eye.x, 10.0f);
  EXPECT_FALSE(m_smorzer.IsCutPending());
  m_context.m_vPosition = {-4.0f, 2.0f, -5.0f};
  m_context.m_bReset = true;
  m_smorzer.Update(m_context);
  EXPECT_FLOAT_EQ(m_context.m_vPosition.x, -4.0f);
  // Deactivated, the smorzer hears no more cuts.
  m_smorzer.Deactivate(m_context);
  m_manager.GetListeners().Notify([](CZL_CameraMng::Listener& l) { l.OnCut(); });
  EXPECT_FALSE(m_smorzer.IsCutPending());
}

TEST_F(Smorzer, AZeroStepFreezesTheViewAndARewindRunsTheFiltersBackwards) {
  m_record.m_bUseGameTime = true;
  Start();
  std::vector<V3> forward;
  for (int i = 1; i <= 30; ++i) forward.push_back(Frame({0.1f * i, 2.0f, -5.0f}));
  m_context.m_fTimeStep = 0.0f;
  const V3 frozen = Frame({9.0f, 2.0f, -5.0f});
  EXPECT_NEAR(Dist(frozen, forward.back()), 0.0f, 1e-5f);
  // The replay rewinds: the filters step backwards through their other set of states, and the view
  // stays finite and near the camera's path.
  m_context.m_fTimeStep = 1.0f / 60.0f;
  m_context.m_bClockBackwards = true;
  for (int i = 29; i >= 10; --i) {
    const V3 back = Frame({0.1f * i, 2.0f, -5.0f});
    ASSERT_TRUE(Finite(back)) << "frame " << i;
    EXPECT_LT(std::fabs(back.x - 0.1f * i), 2.5f) << "frame " << i;
  }
  EXPECT_TRUE(m_smorzer.GetFilter(0).m_bBackward);
  EXPECT_TRUE(m_smorzer.GetFilter(2).m_bBackward);
  m_context.m_bClockBackwards = false;
  Frame({1.0f, 2.0f, -5.0f});
  EXPECT_FALSE(m_smorzer.GetFilter(0).m_bBackward);
}

TEST_F(Smorzer, WorkingOnNegativeTimeKeepsTheFiltersRunningForwards) {
  m_record.m_bUseGameTime = true;
  m_record.m_bWorkOnNegativeTime = true;
  Start();
  for (int i = 1; i <= 30; ++i) Frame({0.1f * i, 2.0f, -5.0f});
  m_context.m_bClockBackwards = true;
  V3 eye;
  for (int i = 0; i < 600; ++i) eye = Frame({5.0f, 2.0f, -5.0f});
  EXPECT_LT(Dist(eye, {5.0f, 2.0f, -5.0f}), 0.05f) << "forwards the filter settles on the view";
  EXPECT_FALSE(m_smorzer.GetFilter(0).m_bBackward);
}

TEST_F(Smorzer, BadFrequenciesAndNonFiniteViewsNeverReachTheView) {
  struct Case {
    float frequency, extra;
  } cases[] = {{0.0f, -1.0f}, {-3.0f, -1.0f}, {1.0f, NAN}, {INFINITY, -1.0f}, {NAN, -1.0f}};
  for (const Case& c : cases) {
    CZL_BehavSmorzer::SZL_Params record;
    record.m_fNaturalFrequency = c.frequency;
    record.m_fExtraNaturalFrequency = c.extra;
    record.m_bApplyOnTarget = true;
    CZL_BehavSmorzer smorzer;
    smorzer.SetParams(&record);
    SZL_CameraData context;
    context.m_fTimeStep = context.m_fRealTimeStep = 1.0f / 60.0f;
    smorzer.Activate(context);
    for (int i = 0; i < 30; ++i) {
      context.m_vPosition = {0.3f * i, 2.0f, -5.0f};
      context.m_vInterest = {0.3f * i, 1.0f, 0.0f};
      smorzer.Update(context);
      ASSERT_TRUE(Finite(context.m_vPosition) && Finite(context.m_vInterest) && Finite(context.m_vUp))
          << "frequency " << c.frequency << " frame " << i;
    }
    if (!(c.frequency > 0.0f) && std::isfinite(c.frequency)) {
      EXPECT_FLOAT_EQ(context.m_vPosition.x, 0.3f * 29) << "no usable frequency: the view passes";
    }
  }
  Start();
  m_context.m_vPosition = {NAN, 0.0f, 0.0f};
  m_smorzer.Update(m_context);
  const V3 eye = Frame({1.0f, 2.0f, -5.0f});
  EXPECT_TRUE(Finite(eye)) << "a non-finite camera frame leaves the filters unharmed";
}

// ---- screen-space smorzer

class ScreenSpace : public ::testing::Test {
 protected:
  void SetUp() override {
    m_context.m_pTarget = &m_target;
    m_context.m_vPosition = {0.0f, 0.0f, -10.0f};
    m_context.m_vInterest = {0.0f, 0.0f, 0.0f};
    m_context.m_fTimeStep = m_context.m_fRealTimeStep = 1.0f / 60.0f;
  }
  void Start() {
    m_smorzer.SetParams(&m_record);
    m_smorzer.Activate(m_context);
    m_smorzer.Update(m_context);  // the first frame is a cut
  }
  DampingTarget m_target;
  SZL_CameraData m_context;
  CZL_BehavScreenSpaceSmorzer::SZL_Params m_record;
  CZL_BehavScreenSpaceSmorzer m_smorzer;
};

TEST_F(ScreenSpace, TheMoveFactorSharesTheTargetsScreenOffsetBetweenCameraAndView) {
  struct Case {
    float factor;
    float expectedX;  // where the interest lands with the target 1 m to the side
  } cases[] = {{1.0f, 0.0f}, {0.0f, 1.0f}, {0.5f, 0.5f}};
  for (const Case& c : cases) {
    m_record.m_fCameraMoveFactor = c.factor;
    CZL_BehavScreenSpaceSmorzer smorzer;
    smorzer.SetParams(&m_record);
    SZL_CameraData context;
    context.m_pTarget = &m_target;
    context.m_vPosition = m_context.m_vPosition;
    context.m_vInterest = m_context.m_vInterest;
    m_target.m_Matrix.m[3][0] = 1.0f;  // right of the view centre
    smorzer.Activate(context);
    smorzer.Update(context);  // a cut: the filter takes the screen point as it is
    EXPECT_NEAR(context.m_vInterest.x, c.expectedX, 1e-4f) << "factor " << c.factor;
    EXPECT_NEAR(context.m_vInterest.z, 0.0f, 1e-4f);
  }
  m_target.m_Matrix.m[3][0] = 0.0f;
}

TEST_F(ScreenSpace, DistanceAndRollFiltersDampAndAZeroStepFreezes) {
  m_record.m_bFilterPos = false;
  m_record.m_bFilterDist = true;
  m_record.m_bFilterRoll = true;
  Start();
  // The camera jumps 5 m further back and rolls: both lag.
  m_context.m_vPosition = {0.0f, 0.0f, -15.0f};
  m_context.m_vUp = {std::sin(0.5f), std::cos(0.5f), 0.0f};
  m_smorzer.Update(m_context);
  EXPECT_GT(m_context.m_vPosition.z, -14.0f);
  EXPECT_LT(std::fabs(m_context.m_vUp.x), std::sin(0.5f) * 0.5f);
  const V3 eye = m_context.m_vPosition;
  m_context.m_fTimeStep = 0.0f;
  m_context.m_vPosition = {0.0f, 0.0f, -30.0f};
  m_smorzer.Update(m_context);
  EXPECT_NEAR(Dist(m_context.m_vPosition, eye), 0.0f, 1e-4f);
  EXPECT_TRUE(Finite(m_context.m_vUp));
}

TEST_F(ScreenSpace, ATargetBehindTheCameraOrAnEyeOnItChangesNothing) {
  Start();
  m_target.m_Matrix.m[3][2] = -20.0f;  // behind the eye
  m_smorzer.Update(m_context);
  EXPECT_TRUE(Finite(m_context.m_vInterest));
  EXPECT_FLOAT_EQ(m_context.m_vInterest.z, 0.0f);
  m_record.m_bFilterDist = true;
  m_target.m_Matrix.m[3][2] = -10.0f;  // on the eye
  m_smorzer.Update(m_context);
  EXPECT_TRUE(Finite(m_context.m_vPosition));
  m_target.m_Matrix.m[3][2] = 0.0f;
}

}  // namespace viewdamping_tests
