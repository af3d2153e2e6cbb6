// The pan camera over its items: the item time against the item's or the record's length, the key
// frames blended by that time, the focal ends standing in for each other, the finish event raised
// once, looping, and items of no length.
#include <gtest/gtest.h>

#include <cmath>

#include "cameralib/CameraData.h"
#include "cameralib/cameras/Factories.h"
#include "cameralib/cameras/PanCamera.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/math/CameraMath.h"

namespace pan_camera_tests {

using namespace cameralib;

constexpr float kStep = 0.125f;  // exact in binary: the item ends fall on known frames
constexpr const char* kFinish = "Camera/Test/PanCameraFinished";

struct Finishes {
  int count = 0;
  void OnFinish() { ++count; }
};

KIV::GMatrix Look(float x, float y, float z, float tx, float ty, float tz) {
  KIV::GMatrix m;
  LookAtFrame::Set(m, {x, y, z}, {tx, ty, tz}, {0.0f, 1.0f, 0.0f});
  return m;
}

class PanCameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    record = MemNew<CZL_PanCamera::SZL_Params>();
    handler.Subscribe(kFinish);
    handler.Bind(&finishes, &Finishes::OnFinish);
    c.m_fTimeStep = kStep;
  }
  void TearDown() override {
    handler.Leave();
    MemDelete(record);
  }
  PanCameraItem& AddItem(float duration) {
    record->m_aCameraItems.PushBack(PanCameraItem{});
    PanCameraItem& item = record->m_aCameraItems[record->m_aCameraItems.Count() - 1];
    item.fDuration = duration;
    return item;
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) camera.Update(c);
  }

  CZL_PanCamera::SZL_Params* record = nullptr;
  CZL_PanCamera camera;
  SZL_CameraData c;
  Finishes finishes;
  RegistryMethodHandler<Finishes, void> handler;
};

TEST_F(PanCameraTest, AnItemOfNoLengthTakesTheRecordsAndIsHalfWayAfterHalfOfIt) {
  PanCameraItem& item = AddItem(0.0f);  // 3 s, the record's
  item.mFrom = Look(0.0f, 2.0f, 0.0f, 0.0f, 2.0f, 10.0f);
  item.mTo = Look(10.0f, 2.0f, 0.0f, 20.0f, 2.0f, 0.0f);
  item.fFromFocal = 0.5f;  // to the record's 60 degrees
  camera.SetParams(record);
  camera.Activate(c);
  Run(12);
  EXPECT_NEAR(camera.GetItemTime(), 1.5f, 1e-4f);
  EXPECT_NEAR(c.m_vPosition.x, 5.0f, 1e-3f) << "t = 0.5";
  // Half way from looking along +z to looking along +x.
  const float s = std::sqrt(0.5f);
  EXPECT_NEAR(c.m_vInterest.x - c.m_vPosition.x, s, 1e-3f);
  EXPECT_NEAR(c.m_vInterest.z - c.m_vPosition.z, s, 1e-3f);
  EXPECT_NEAR(c.m_vUp.y, 1.0f, 1e-4f);
  EXPECT_NEAR(c.m_fFov, 0.5f + (1.0471976f - 0.5f) * 0.5f, 1e-4f);
}

TEST_F(PanCameraTest, ANonLoopingPanRaisesItsFinishOnceAndKeepsItsLastView) {
  record->m_szFinishEventName = kFinish;
  AddItem(1.0f).mTo = Look(4.0f, 0.0f, 0.0f, 4.0f, 0.0f, 1.0f);
  PanCameraItem& last = AddItem(0.5f);
  last.mFrom = Look(8.0f, 0.0f, 0.0f, 8.0f, 0.0f, 1.0f);
  last.mTo = Look(9.0f, 0.0f, 0.0f, 9.0f, 0.0f, 1.0f);
  camera.SetParams(record);
  camera.Activate(c);
  Run(9);
  EXPECT_EQ(camera.GetItemIndex(), 1) << "past 1 s: the second item";
  EXPECT_TRUE(c.m_bReset) << "the change of item is a cut";
  EXPECT_NEAR(c.m_vPosition.x, 8.0f, 1e-3f);
  Run(4);
  EXPECT_EQ(finishes.count, 0);
  Run(1);
  EXPECT_EQ(finishes.count, 1) << "on the frame the last item ends";
  const float kept = c.m_vPosition.x;
  Run(30);
  EXPECT_EQ(finishes.count, 1);
  EXPECT_FLOAT_EQ(c.m_vPosition.x, kept);
  // A new activation starts again from the first item.
  camera.Activate(c);
  Run(1);
  EXPECT_EQ(camera.GetItemIndex(), 0);
}

TEST_F(PanCameraTest, ALoopingPanStartsAgainAndRaisesItsFinishEachRound) {
  record->m_szFinishEventName = kFinish;
  record->m_bLoop = true;
  AddItem(0.5f);
  camera.SetParams(record);
  camera.Activate(c);
  Run(12);
  EXPECT_EQ(finishes.count, 2) << "at 0.625 s and 1.25 s";
  EXPECT_EQ(camera.GetItemIndex(), 0);
}

TEST_F(PanCameraTest, ItemsOfNoLengthAtAllEndAtOnceWithoutNaN) {
  record->m_fDuration = 0.0f;
  PanCameraItem& item = AddItem(0.0f);
  item.mTo = Look(3.0f, 0.0f, 0.0f, 3.0f, 0.0f, 1.0f);
  camera.SetParams(record);
  camera.Activate(c);
  c.m_fTimeStep = 0.0f;  // a paused frame: time 0 of length 0
  Run(1);
  EXPECT_FLOAT_EQ(c.m_vPosition.x, 3.0f) << "t = 1";
  EXPECT_TRUE(std::isfinite(c.m_fFov));
}

TEST_F(PanCameraTest, ATargetQueryThatFindsNothingLeavesThePanInTheWorld) {
  record->m_szTargetQuery = "NoSuchEntry.Matrix";
  AddItem(1.0f).bFromFrameTarget = true;
  camera.SetParams(record);
  camera.Activate(c);
  Run(1);
  EXPECT_EQ(camera.GetTargetMatrix(), nullptr);
  EXPECT_TRUE(std::isfinite(c.m_vPosition.x));
}

TEST(PanCamera, TheCameraFactoryMakesItFromItsRecord) {
  CZL_PanCamera::SZL_Params record;
  CZL_Camera* made = CZL_CameraFactory::Instance()->Create(&record);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetParams(), &record);
  CZL_CameraFactory::Instance()->Destroy(made);
}

// In a timed set a pan lasts one pass over its items: an item without a length takes the record's,
// one of negative or no finite length adds nothing.
TEST_F(PanCameraTest, APanLastsThePassOverItsItems) {
  EXPECT_FLOAT_EQ(camera.GetDuration(), 0.0f) << "no record";
  camera.SetParams(record);
  EXPECT_FLOAT_EQ(camera.GetDuration(), 0.0f) << "no items";
  AddItem(2.0f);
  AddItem(0.0f);
  AddItem(-1.0f);
  AddItem(std::nanf(""));
  EXPECT_FLOAT_EQ(camera.GetDuration(), 5.0f) << "2 s and the record's 3 s";
  camera.SetDuration(40.0f);
  EXPECT_FLOAT_EQ(camera.GetDuration(), 5.0f) << "the items give the length";
  EXPECT_TRUE(camera.SetTime(5.0f, camera.GetDuration()));
  EXPECT_FALSE(camera.SetTime(5.1f, camera.GetDuration()));
}

}  // namespace pan_camera_tests
