// The photo camera of the game folder ("PhotoMode_1" of "Data\Cameras\PhotoCamera.xml") over the sample track: flown
// round the track on a scripted path that dips under the ground, strays off the track's borders and
// through a wall beside the start straight, it never goes below its least height, never beyond the
// borders and its near plane never through the wall; and its look-around turns the view to either
// side of the rider and back while the stand-in's scripted pad holds the stick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "cameralib/BaseTarget.h"
#include "cameralib/Camera.h"
#include "cameralib/CameraActionMaps.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CameraSet.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/CollisionBehaviours.h"
#include "cameralib/FramingBehaviours.h"
#include "cameralib/MotionRecords.h"
#include "cameralib/race/PhotoModeExtraEffectBehaviour.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/input/InputManager.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "physics/splines/CurveFollower.h"
#include "physics/splines/SampledSpline.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "tests/startup/tests/StartupTestSupport.h"

namespace photo_camera {

using namespace cameralib;
using V3 = KIV::GVector3;

constexpr float kStep = 1.0f / 60.0f;
// The wall: the plane z = -62 beside the start straight (the line runs along +x at z = -65; the
// wall stands 3 m inside it, within the track's 4 m border), from x -60 to 60, up to 10 m high.
constexpr float kWallZ = -62.0f;

class WallManager : public CZL_CameraMng {
 public:
  WallManager() : CZL_CameraMng("PhotoTest", 0, nullptr) {}
  bool RayQuery(const V3& start, const V3& end, V3& hit, V3& normal) override {
    const float a = start.z - kWallZ, b = end.z - kWallZ;
    if ((a > 0.0f) == (b > 0.0f)) return false;
    const float t = a / (a - b);
    const V3 at{start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t, kWallZ};
    if (at.x < -60.0f || at.x > 60.0f || at.y > 10.0f) return false;
    hit = at;
    normal = {0.0f, 0.0f, a > 0.0f ? 1.0f : -1.0f};
    ++m_iHits;
    return true;
  }
  int m_iHits = 0;
};

// The rider: on the main line, 1 m over it, with its follower along the line.
class LineRider : public CZL_BaseTarget {
 public:
  const KIV::GMatrix& GetMatrix(int) const override { return m_Matrix; }
  const CZL_CurveFollower* GetTrackFollower() const override { return &m_Follower; }
  void Put(const CZL_SplineInfo& sample) {
    m_Matrix = KIV::GMatrix::IDENTITY;
    m_Matrix.m[2][0] = sample.Tangent.x;
    m_Matrix.m[2][1] = 0.0f;
    m_Matrix.m[2][2] = sample.Tangent.z;
    m_Matrix.m[0][0] = sample.Tangent.z;
    m_Matrix.m[0][2] = -sample.Tangent.x;
    m_Matrix.m[3][0] = sample.Point.x;
    m_Matrix.m[3][1] = sample.Point.y + 1.0f;
    m_Matrix.m[3][2] = sample.Point.z;
    m_Follower.Update(sample.Point, 4);
  }
  V3 Position() const { return {m_Matrix.m[3][0], m_Matrix.m[3][1], m_Matrix.m[3][2]}; }
  KIV::GMatrix m_Matrix = KIV::GMatrix::IDENTITY;
  CZL_CurveFollower m_Follower;
};

// A camera placed where the test's flight puts it each frame.
class FlightCamera : public CZL_Camera {
 public:
  void Update(SZL_CameraData& context) override {
    CZL_Camera::Update(context);
    context.m_vPosition = m_vPosition;
    context.m_vInterest = m_vInterest;
    context.m_vUp = {0.0f, 1.0f, 0.0f};
  }
  V3 m_vPosition;
  V3 m_vInterest;
};

class PhotoCameraTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    GameImagesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    ASSERT_EQ(m_map.Load("Data\\Tracks\\SampleTrack\\SampleTrack.adj"), 0);
    for (int i = 0; i < 4; ++i) m_slots[i] = &m_splines[i];
    ASSERT_EQ(CZL_SampledSpline::LoadPackage("Data\\Tracks\\SampleTrack\\SampleTrack.buf", m_slots, 4, &m_links), 4);
    XmlMetadataReader reader;
    m_record = static_cast<CZL_Camera::SZL_Params*>(
        reader.ReadFile("Data\\Cameras\\PhotoCamera.xml", nullptr, CZL_Camera::SZL_Params::GetMetadata()));
    ASSERT_NE(m_record, nullptr) << "the photo cameras of the game folder";
    ASSERT_EQ(m_record->GetClassID(), GetCameraTypeId(ECameraType::CameraSet));
    const auto* set = static_cast<const CZL_CameraSet::SZL_Params*>(m_record);
    const CZL_Camera::SZL_Params* cameras = set->FindCamera(CObjectId("PhotoModeCameras"));
    ASSERT_TRUE(cameras != nullptr && cameras->GetClassID() == GetCameraTypeId(ECameraType::CameraSet));
    m_cameraRecord = static_cast<const CZL_CameraSet::SZL_Params*>(cameras)->FindCamera(CObjectId("PhotoMode_1"));
    ASSERT_NE(m_cameraRecord, nullptr) << "the free photo camera";
    ASSERT_NE(set->FindCamera(CObjectId("NoMovement")), nullptr);
    m_camera.SetParams(m_cameraRecord);
    m_camera.ReloadBehaviours();
    ASSERT_EQ(m_camera.GetBehaviourCount(), 3);
    // The presets lie over the whole set.
    m_setCamera.SetParams(m_record);
    m_setCamera.ReloadBehaviours();
    ASSERT_EQ(m_setCamera.GetBehaviourCount(), 1);
    m_presets = dynamic_cast<PhotoModeExtraEffectBehaviour*>(m_setCamera.GetBehaviour(0));
    m_look = dynamic_cast<CZL_Behav2DQuickWatch*>(m_camera.GetBehaviour(0));
    // The walk sits between the look-around and the collision: the ground and the borders hold
    // wherever the player walks the camera.
    ASSERT_NE(dynamic_cast<CZL_BehavMover*>(m_camera.GetBehaviour(1)), nullptr) << "the walk on the left stick";
    m_photo = dynamic_cast<CZL_BehavPhotoModeCollision*>(m_camera.GetBehaviour(2));
    ASSERT_TRUE(m_look != nullptr && m_photo != nullptr);
    m_photoRecord = static_cast<const CZL_BehavPhotoModeCollision::SZL_Params*>(m_photo->GetParams());
    m_ground.reset(m_map.CreateFollowerAt(Line().Sample[0].Point.x, Line().Sample[0].Point.z));
    ASSERT_NE(m_ground, nullptr);
    SZL_CameraData& context = Context();
    context.m_pCollisionWorld = &m_map;
    context.m_pTarget = &m_rider;
    context.m_fNear = m_cameraRecord->m_fNearPlane;
  }
  void TearDown() override {
    m_camera.DeleteBehaviours();
    m_camera.SetParams(nullptr);
    m_setCamera.DeleteBehaviours();
    m_setCamera.SetParams(nullptr);
    if (m_record != nullptr) CZL_Camera::SZL_Params::GetMetadata()->GetInstancer()->Destroy(m_record);
    m_ground.reset();
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    GameImagesTest::TearDown();
  }
  const CZL_SampledSpline& Line() const { return m_splines[0]; }
  SZL_CameraData& Context() { return m_manager.GetCameraData(); }
  float GroundAt(const V3& p) {
    m_ground->MoveTo({p.x, p.y + 100.0f, p.z});
    return m_ground->GetPosition().y;
  }
  void Frame() {
    SZL_CameraData& context = Context();
    context.m_fTimeStep = kStep;
    context.m_fRealTimeStep = kStep;
    CZL_Camera::Run(&m_camera, context);
  }

  CZL_AdjMap m_map;
  CZL_SampledSpline m_splines[4];
  CZL_SampledSpline* m_slots[4];
  CZL_SplineLinkTable m_links;
  CZL_Camera::SZL_Params* m_record = nullptr;
  CZL_Camera::SZL_Params* m_cameraRecord = nullptr;
  CZL_Camera m_setCamera;
  FlightCamera m_camera;
  CZL_Behav2DQuickWatch* m_look = nullptr;
  CZL_BehavPhotoModeCollision* m_photo = nullptr;
  const CZL_BehavPhotoModeCollision::SZL_Params* m_photoRecord = nullptr;
  PhotoModeExtraEffectBehaviour* m_presets = nullptr;
  WallManager m_manager;
  LineRider m_rider;
  std::unique_ptr<CollisionLib::TerrainFollower> m_ground;
};

TEST_F(PhotoCameraTest, FlownRoundTheTrackItKeepsOverTheGroundInsideTheBordersAndOutOfTheWall) {
  if (IsSkipped() || HasFatalFailure()) return;
  const CZL_SampledSpline& line = Line();
  ASSERT_TRUE(line.Closed);
  const float least = m_photoRecord->m_fMinHeightFromTerrain;
  const float border = 4.0f - m_photoRecord->m_fSplineBorderMargin;
  ASSERT_FLOAT_EQ(line.Sample[10].LeftDistance, 4.0f);

  m_rider.m_Follower.AttachAtSample(&line, &line.Sample[0], nullptr, line.Sample[0].Point);
  m_rider.Put(line.Sample[0]);
  SZL_CameraData& context = Context();
  context.m_vPosition = {line.Sample[0].Point.x - 6.0f, line.Sample[0].Point.y + 2.0f, line.Sample[0].Point.z};
  context.m_vInterest = m_rider.Position();
  m_camera.Activate(context);

  CZL_CurveFollower cameraOnLine;
  cameraOnLine.AttachAtSample(&line, &line.Sample[0], nullptr, line.Sample[0].Point);
  // The flight: 6 samples behind the rider, swinging 8 m to either side of the line and from 1 m
  // under the ground to 3.5 m over it, once round the track at half a sample per frame.
  const int frames = 2 * line.SampleCount;
  float lowest = 1e9f, widest = 0.0f;
  int wanted_under = 0, wanted_outside = 0, wanted_through_wall = 0;
  for (int frame = 0; frame < frames; ++frame) {
    const int s = frame / 2;
    m_rider.Put(line.Sample[s]);
    const CZL_SplineInfo& behind = line.Sample[(s - 6 + line.SampleCount) % line.SampleCount];
    const float lateral = 8.0f * std::sin(0.013f * float(frame));
    V3 wanted{behind.Point.x + behind.Side.x * lateral, 0.0f, behind.Point.z + behind.Side.z * lateral};
    const float over = 1.25f + 2.25f * std::sin(0.031f * float(frame));
    wanted.y = GroundAt(wanted) + over;
    wanted_under += over < least;
    wanted_outside += std::fabs(lateral) > border;
    const bool besideWall = wanted.x > -55.0f && wanted.x < 55.0f && std::fabs(wanted.z + 65.0f) < 10.0f;
    wanted_through_wall += besideWall && wanted.z > kWallZ;
    m_camera.m_vPosition = wanted;
    m_camera.m_vInterest = m_rider.Position();
    Frame();

    const V3& p = context.m_vPosition;
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "frame " << frame;
    // Over the ground: the near plane's corners keep the least height; the camera stands a corner's
    // half height (at most 0.06 m here) above them.
    const float height = p.y - GroundAt(p);
    lowest = std::min(lowest, height);
    ASSERT_GE(height, least - 0.07f) << "frame " << frame;
    // Inside the borders, less the margin, up to the near plane's half width.
    cameraOnLine.Update(p, 16);
    const CZL_SplineInfo* at = cameraOnLine.GetCurrentSample();
    ASSERT_NE(at, nullptr);
    const float across = (p.x - at->Point.x) * at->Side.x + (p.z - at->Point.z) * at->Side.z;
    widest = std::max(widest, std::fabs(across));
    ASSERT_LE(std::fabs(across), border + 0.15f) << "frame " << frame;
    // The near plane never reaches through the wall.
    if (besideWall) {
      V3 view{context.m_vInterest.x - p.x, context.m_vInterest.y - p.y, context.m_vInterest.z - p.z};
      const float l = view.Length();
      const float nearZ = p.z + view.z / l * context.m_fNear;
      ASSERT_LT(nearZ, kWallZ) << "frame " << frame;
    }
  }
  std::printf("photo flight: %d frames, the flight dipped under the least height %d times, left the borders %d times "
              "and went through the wall %d times; lowest %.3f m, widest %.3f m off the line, %d wall hits\n",
              frames, wanted_under, wanted_outside, wanted_through_wall, lowest, widest, m_manager.m_iHits);
  EXPECT_GT(wanted_under, 100) << "the flight asked for the ground";
  EXPECT_GT(wanted_outside, 100);
  EXPECT_GT(wanted_through_wall, 10);
  EXPECT_GT(m_manager.m_iHits, 10);
  EXPECT_GE(context.m_fHeightAboveTerrain, least - 0.07f);
}

// The photo presets: the first ones keep the track's look, the second vignetting preset darkens the
// view's four edges.
TEST_F(PhotoCameraTest, ThePhotoPresetsKeepTheTracksLookFirstAndVignetteOnTheSecond) {
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_NE(m_presets, nullptr);
  EXPECT_EQ(m_presets->GetClutPresetCount(), 1);
  ASSERT_EQ(m_presets->GetVignettingPresetCount(), 2);
  SZL_CameraData& context = Context();
  context.m_AfterEffects.Bloom.CLUT.CLUTTexture = "track.dds";
  m_presets->Update(context);
  EXPECT_STREQ(context.m_AfterEffects.Bloom.CLUT.CLUTTexture.c_str(), "track.dds");
  EXPECT_FALSE(context.m_AfterEffects.Vignetting.VignettingActive);
  m_presets->SetVignettingPreset(1);
  m_presets->Update(context);
  EXPECT_TRUE(context.m_AfterEffects.Vignetting.VignettingActive);
  EXPECT_TRUE(context.m_AfterEffects.Vignetting.Top && context.m_AfterEffects.Vignetting.Bottom);
  EXPECT_FLOAT_EQ(context.m_AfterEffects.Vignetting.Extent, 0.5f);
}

TEST_F(PhotoCameraTest, TheLookAroundTurnsToEitherSideOnTheScriptedPadAndBack) {
  if (IsSkipped() || HasFatalFailure()) return;
  KIV::CInputManager input;
  input.RegisterDeviceKind(1);
  input.RegisterDeviceKind(4);
  ASSERT_EQ(LoadCameraActionMaps(input), 2);
  std::string error;
  ASSERT_TRUE(input.GetScriptedSource().LoadText("frame 1: connect pad0\n"
                                                 "frame 20: press pad0 PAD_RIGHT_STICK_RIGHT\n"
                                                 "frame 100: release pad0 PAD_RIGHT_STICK_RIGHT\n"
                                                 "frame 160: press pad0 PAD_RIGHT_STICK_LEFT\n"
                                                 "frame 240: release pad0 PAD_RIGHT_STICK_LEFT\n",
                                                 "look script", &error))
      << error;
  const CZL_SampledSpline& line = Line();
  const CZL_SplineInfo& stand = line.Sample[40];
  m_rider.m_Follower.AttachAtSample(&line, &stand, nullptr, stand.Point);
  m_rider.Put(stand);
  SZL_CameraData& context = Context();
  context.SetInputManager(&input);
  // The look-around alone: the rider stands mid-track, the collision would keep the camera off the
  // apron beside it.
  m_photo->SetActive(false);
  const V3 rider = m_rider.Position();
  m_camera.m_vPosition = {rider.x - 6.0f * stand.Tangent.x, rider.y + 1.0f, rider.z - 6.0f * stand.Tangent.z};
  m_camera.m_vInterest = rider;
  context.m_vPosition = m_camera.m_vPosition;
  context.m_vInterest = rider;
  m_camera.Activate(context);

  float angle[320] = {};
  V3 seen[320];
  for (KIV::uint32 frame = 1; frame < 320; ++frame) {
    input.BeginFrame(frame, kStep);
    Frame();
    angle[frame] = m_look->GetAngle() * 57.29578f;
    // Where the camera looks from, across the track (+ on the side axis) or along it (+ ahead).
    const V3 d{context.m_vPosition.x - rider.x, 0.0f, context.m_vPosition.z - rider.z};
    seen[frame] = {d.x * stand.Side.x + d.z * stand.Side.z, 0.0f, d.x * stand.Tangent.x + d.z * stand.Tangent.z};
  }
  EXPECT_FLOAT_EQ(angle[19], 0.0f) << "still before the stick moves";
  EXPECT_NEAR(std::fabs(angle[99]), 90.0f, 0.5f) << "held to one side: a quarter turn";
  EXPECT_NEAR(std::fabs(seen[99].x), 6.0f, 0.1f) << "the camera beside the rider";
  EXPECT_NEAR(seen[99].z, 0.0f, 0.1f);
  EXPECT_NEAR(angle[159], 0.0f, 0.5f) << "back behind the rider once let go";
  EXPECT_NEAR(seen[159].z, -6.0f, 0.1f);
  EXPECT_NEAR(angle[239], -angle[99], 0.5f) << "the other side";
  EXPECT_NEAR(seen[239].x, -seen[99].x, 0.1f);
  EXPECT_NEAR(angle[319], 0.0f, 0.5f);
  for (int f = 22; f < 99; ++f) EXPECT_GE(std::fabs(angle[f + 1]), std::fabs(angle[f]) - 1e-3f) << "turning smoothly";
  EXPECT_LT(std::fabs(angle[22]), 45.0f) << "filtered, not a jump";
}

}  // namespace photo_camera
