// The sample flyby of the game folder ("Data\Cameras\Tracks\SampleFlyby.trk"), read once by name
// through the camera library's track registry and played round a rider moving along a line: at 0, 0.5
// and 1 of the track the camera stands at the first, middle and last key frame, carried by the rider.
#include <gtest/gtest.h>

#include <cmath>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/VcrTrack.h"
#include "kiv/core/Hash.h"
#include "tests/startup/tests/StartupTestSupport.h"

namespace camera_track {

using namespace cameralib;
using V3 = KIV::GVector3;

constexpr const char* kFlyby = "Data\\Cameras\\Tracks\\SampleFlyby.trk";

class CameraTrackTest : public startuptest::GameImagesTest {
 protected:
  void TearDown() override {
    m_registry.Clear();
    startuptest::GameImagesTest::TearDown();
  }
  VcrTrackRegistry m_registry;
};

// Where a local point of the flyby stands round a rider at `at` heading along +x.
V3 AroundRider(const V3& local, const V3& at) { return {at.x + local.z, at.y + local.y, at.z - local.x}; }

void PutRider(SZL_CameraData& context, const V3& at) {
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  m.m[0][0] = 0.0f;  // right -z, forward +x
  m.m[0][2] = -1.0f;
  m.m[2][0] = 1.0f;
  m.m[2][2] = 0.0f;
  m.m[3][0] = at.x;
  m.m[3][1] = at.y;
  m.m[3][2] = at.z;
  context.m_TargetFrame.m_Matrix = m;
  context.m_TargetFrame.m_bReferenceStale = true;
}

TEST_F(CameraTrackTest, TheSampleFlybyPlaysRoundAMovingRider) {
  if (IsSkipped()) return;
  BaseVcrTrack* track = m_registry.GetOrLoad(kFlyby);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(m_registry.GetOrLoad(kFlyby), track);  // loaded once
  EXPECT_EQ(m_registry.GetCount(), 1);
  EXPECT_EQ(track->GetId(), KIV::Hash64(kFlyby));
  auto* flyby = dynamic_cast<LocalVcrTrack*>(track);
  ASSERT_NE(flyby, nullptr);
  const auto& keys = flyby->GetFrames();
  ASSERT_EQ(keys.size(), 40u) << "the flyby of the game folder";
  EXPECT_FLOAT_EQ(track->GetLength(), 8.0f);

  CZL_BaseTarget rider;  // world-up rider
  SZL_CameraData context;
  context.m_pTarget = &rider;
  VcrTrackCursor cursor;
  cursor.SetRegistry(&m_registry);
  cursor.SelectTrack(KIV::Hash64(kFlyby));
  ASSERT_EQ(cursor.GetCurrentTrack(), track);
  cursor.Play();
  context.m_fTimeStep = 0.1f;

  // The rider rides 10 m/s along +x; the camera is checked at 0, 0.5 and 1 of the track (time 0, 4
  // and 8): the first key frame, key frame 20 and, once the track has run out, the last.
  struct Check {
    int step;
    size_t key;
  } checks[] = {{0, 0}, {40, 20}, {80, 39}};
  int next = 0;
  for (int step = 0; step <= 85; ++step) {
    const V3 at{step * 1.0f, 0.5f, 3.0f};
    PutRider(context, at);
    cursor.Update(context);
    if (next < 3 && checks[next].step == step) {
      const V3 want = AroundRider(keys[checks[next].key].LocalPos, at);
      EXPECT_NEAR(context.m_vPosition.x, want.x, 2e-3f) << step;
      EXPECT_NEAR(context.m_vPosition.y, want.y, 2e-3f) << step;
      EXPECT_NEAR(context.m_vPosition.z, want.z, 2e-3f) << step;
      const V3 look = AroundRider(keys[checks[next].key].LocalInterest, at);
      EXPECT_NEAR(context.m_vInterest.x, look.x, 2e-3f) << step;
      EXPECT_NEAR(context.m_fFov, 0.9f, 1e-6f);
      // Always 6 m from the rider's centre line, 2 m over its frame.
      const float dx = context.m_vPosition.x - at.x, dz = context.m_vPosition.z - at.z;
      EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 6.0f, 2e-3f) << step;
      ++next;
    }
  }
  EXPECT_EQ(next, 3);
  // The track ran out at 8 s: the cursor stopped with a cut.
  EXPECT_EQ(cursor.GetState(), VcrTrackCursor::eStopped);
  EXPECT_TRUE(context.m_bReset);
}

}  // namespace camera_track
