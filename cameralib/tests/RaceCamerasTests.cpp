// The race's cameras: the game camera's looking back, the chase camera's placement between its near
// and far ends, the on-bike cameras' views and focal rules, and the race camera holder loading the
// sample camera files into one manager per view.
#include <gtest/gtest.h>
#include "cameralib/TrackBehaviours.h"
#include "cameralib/KeyFramedFunction.h"
#include "cameralib/tracks/TimedCameras.h"
#include "cameralib/cameras/FixedCameras.h"
#include "cameralib/cameras/OrbitCamera.h"
#include "cameralib/MotionRecords.h"
#include "cameralib/ShakeBehaviours.h"
#include "cameralib/FramingBehaviours.h"
#include "cameralib/CollisionBehaviours.h"
#include "cameralib/SmoothingBehaviours.h"

#include <cmath>
#include <set>
#include <fstream>
#include <sstream>
#include <string>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraSet.h"
#include "cameralib/cameras/CameraSetVariants.h"
#include "cameralib/cameras/GameCameraPieces.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "cameralib/cameras/OnBikeCameras.h"
#include "cameralib/race/FinishlineCamera.h"
#include "cameralib/race/RaceViewManager.h"
#include "kiv/render/Camera.h"
#include "cameralib/GlobalSettings.h"
#include "kiv/input/InputManager.h"
#include "kiv/input/InputTypes.h"
#include <cstring>
#include "cameralib/CameraTypeIds.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "renderlib/world/Base3dWorld.h"
#include "genericlib/MemoryHelpers.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace racecameras_tests {

using namespace cameralib;

// A bike standing at a place, facing along a heading (radians about Y), optionally rolled over.
class StandingBike : public CZL_BaseTarget {
 public:
  // The default place lies off the origin. Tests that compare the eye with a camera's local offset
  // pass {0, 0, 0} instead, so that world and local coordinates agree for an unturned bike.
  explicit StandingBike(float heading = 0.0f, KIV::GVector3 position = {10.0f, 1.0f, 20.0f}) {
    Place(heading, position);
  }
  // Starting from the identity also undoes an earlier TurnOver. Row 2 is the forward axis (sin, 0,
  // cos) and row 0 the right axis (cos, 0, -sin): heading 0 faces +z, and heading 0.5 faces about
  // (0.479, 0, 0.878).
  void Place(float heading, KIV::GVector3 position) {
    m_Matrix = KIV::GMatrix::IDENTITY;
    const float c = std::cos(heading), s = std::sin(heading);
    m_Matrix.m[0][0] = c;
    m_Matrix.m[0][2] = -s;
    m_Matrix.m[2][0] = s;
    m_Matrix.m[2][2] = c;
    m_Matrix.m[3][0] = position.x;
    m_Matrix.m[3][1] = position.y;
    m_Matrix.m[3][2] = position.z;
  }
  // Negates the right and up axes, which is half a turn about the forward axis for a bike of
  // heading 0. With another heading m[0][2] is not zero and would have to be negated too. Call it
  // once after Place, and before a BikeContext copies the matrix.
  void TurnOver() {
    m_Matrix.m[1][1] = -1.0f;
    m_Matrix.m[0][0] = -m_Matrix.m[0][0];
  }
  // The index is ignored: whichever part of the target a camera asks for, it gets the bike's own
  // frame.
  const KIV::GMatrix& GetMatrix(int) const override { return m_Matrix; }
  KIV::GMatrix m_Matrix;
};

// A context on a bike, with a running clock.
struct BikeContext {
  // The frame's matrix and velocity are copies taken here, while the target is a pointer. A bike
  // moved later shows through m_pTarget only, so a test that turns it must also update the
  // velocity, and the bike must outlive the context. The velocity points along the forward axis:
  // heading 0 at speed 20 gives (0, 0, 20).
  explicit BikeContext(StandingBike& bike, float speed = 0.0f) {
    data.m_pTarget = &bike;
    data.m_TargetFrame.m_Matrix = bike.m_Matrix;
    data.m_TargetFrame.m_fSpeed = speed;
    data.m_TargetFrame.m_vVelocity = {bike.m_Matrix.m[2][0] * speed, 0.0f, bike.m_Matrix.m[2][2] * speed};
    data.m_fTimeStep = 1.0f / 60.0f;
    data.m_fRealTimeStep = 1.0f / 60.0f;
  }
  SZL_CameraData data;
};

template <class Camera>
struct OneCamera {
  // The camera gets the record while it still holds its defaults. Tests then change the fields
  // through the record pointer, before they activate the camera.
  OneCamera() {
    record = MemNew<typename Camera::SZL_Params>();
    camera.SetParams(record);
  }
  ~OneCamera() { MemDelete(record); }
  typename Camera::SZL_Params* record;
  Camera camera;
};

// ---- the chase camera ---------------------------------------------------------------------------

struct ChaseCase {
  const char* name;
  float factor;
  float linearity;
  // The height follows near + (far - near) * factor^linearity. With heights 1 and 5, factor 0.5
  // and linearity 2 this is 1 + 4 * 0.25 = 2.
  float expectedEyeY;  // relative to the bike, before turning (pitch 0, vertical angle 0)
};

// Empty on purpose: it only ties the case type to the parameterised test below.
class ChaseFactor : public ::testing::TestWithParam<ChaseCase> {};

TEST_P(ChaseFactor, TheEyeLiesBetweenTheNearAndTheFarPlacement) {
  const ChaseCase& c = GetParam();
  OneCamera<CZL_Plx2001Camera> chase;
  auto& p = *chase.record;
  p.m_fCustomCameraTest = c.factor;
  p.m_fPositionInterpolationLinearity = c.linearity;
  // Both placements are cleared before their positions are set, and the speed offset is zeroed
  // below. With the bike at rest at the origin, the eye's coordinates are then exactly the blend
  // of the two local positions.
  p.m_PositionNear = {};
  p.m_PositionFar = {};
  p.m_PositionNear.m_vLocalPos = {0.0f, 1.0f, -3.0f};
  p.m_PositionFar.m_vLocalPos = {0.0f, 5.0f, -7.0f};
  p.m_vSpeedLocalPosOffset = {};
  StandingBike bike(0.0f, {0.0f, 0.0f, 0.0f});
  BikeContext context(bike);
  chase.camera.Activate(context.data);
  chase.camera.Update(context.data);
  EXPECT_NEAR(context.data.m_vPosition.y, c.expectedEyeY, 1e-4f) << c.name;
  // The linearity exponent bends the height only. At factor 0.5 the depth is -3 - 4 * 0.5 = -5,
  // half way, although the height has covered a quarter of its range.
  EXPECT_NEAR(context.data.m_vPosition.z, -3.0f - 4.0f * c.factor, 1e-4f) << c.name << ": z is linear in the factor";
  EXPECT_FLOAT_EQ(context.data.m_fFov, p.m_fStillRadFocal) << "at rest the focal angle is the still one";
}

INSTANTIATE_TEST_SUITE_P(RaceCameras, ChaseFactor,
                         ::testing::Values(ChaseCase{"near", 0.0f, 1.0f, 1.0f}, ChaseCase{"far", 1.0f, 1.0f, 5.0f},
                                           ChaseCase{"quarter of the way up", 0.5f, 2.0f, 2.0f}));

TEST(RaceCameras, TheChaseCameraStaysBehindTheBikeAndItsHeadingLandsOnTheCourse) {
  OneCamera<CZL_Plx2001Camera> chase;
  chase.record->m_fCustomCameraTest = 0.0f;
  chase.record->m_fAngleAccuracy = 1.0f;
  StandingBike bike(0.0f);
  BikeContext context(bike, 20.0f);
  chase.camera.Activate(context.data);
  chase.camera.Update(context.data);
  const KIV::GVector3 eye = context.data.m_vPosition;
  EXPECT_LT(eye.z, bike.m_Matrix.m[3][2] - 2.0f) << "behind a bike facing +z";
  EXPECT_GT(eye.y, bike.m_Matrix.m[3][1]) << "above it";
  // The bike turns by 0.5 rad: sqrt(0.5) = 0.707 shrinks by 1/60 per frame, so the heading creeps
  // towards the course and lands on it exactly once the rest fits in one step.
  bike.Place(0.5f, {10.0f, 1.0f, 20.0f});
  // Place changes only the bike's own matrix. The context's velocity is a copy, so it is turned
  // here by hand to the new course, with the speed still 20.
  context.data.m_TargetFrame.m_vVelocity = {std::sin(0.5f) * 20.0f, 0.0f, std::cos(0.5f) * 20.0f};
  float previous = chase.camera.GetYaw();
  bool landed = false;
  // The limit leaves ample room: 0.7071 shrinking by 1/60 per frame is used up after 42.4 steps,
  // so the landing falls near frame 43. Half a second in, the rest is (0.7071 - 0.5)^2 = 0.043
  // rad.
  for (int frame = 0; frame < 120 && !landed; ++frame) {
    chase.camera.Update(context.data);
    ASSERT_GE(chase.camera.GetYaw(), previous) << "frame " << frame;
    previous = chase.camera.GetYaw();
    // The exact comparison is intended. A heading that merely came close to 0.5 would leave the
    // flag false when the frames run out.
    landed = chase.camera.GetYaw() == 0.5f;
  }
  EXPECT_TRUE(landed) << "the heading ends exactly on the course, not near it";
  // The focal angle grows in proportion to speed: 20 / 41.666668 = 0.48 of the way from 1.0472 to
  // 1.3963 rad, which is about 1.2147.
  EXPECT_NEAR(context.data.m_fFov, 1.0471976f + (20.0f / 41.666668f) * (1.3962634f - 1.0471976f), 1e-5f);
}

// ---- the game camera's looking back ------------------------------------------------------------

TEST(RaceCameras, ForcedLookBackShowsTheNamedCameraButNotWhilePaused) {
  // The tree is built by hand, so the test owns both records and the root. The look-back camera is
  // given by name, "Back", and has to be found among the set's cameras.
  auto* root = MemNew<CZL_CameraSet>();
  auto* rearRecord = MemNew<CZL_RearCamera::SZL_Params>();
  rearRecord->SetNameId("Front");
  rearRecord->m_bForceLookBack = true;
  rearRecord->m_LookBackCamera = "Back";
  auto* backRecord = MemNew<CZL_RearCamera::SZL_Params>();
  backRecord->SetNameId("Back");
  backRecord->m_vLocalPos = {0.0f, 1.0f, 5.0f};
  backRecord->m_vLocalInterest = {0.0f, 1.0f, -5.0f};
  auto* front = MemNew<CZL_RearCamera>();
  front->SetParams(rearRecord);
  auto* back = MemNew<CZL_RearCamera>();
  back->SetParams(backRecord);
  ASSERT_TRUE(root->AddChild(front));
  ASSERT_TRUE(root->AddChild(back));
  // Comes after both AddChild calls, because the name "Back" can only be resolved once that camera
  // is in the set. The assert below checks the result before any update relies on it.
  front->AttachBehaviours(root);
  ASSERT_EQ(front->GetLookBackCamera(), back);

  StandingBike bike(0.0f, {0.0f, 0.0f, 0.0f});
  BikeContext context(bike);
  front->Activate(context.data);
  // A time step of 0 stands for a paused game. Activation alone has not started the look back, and
  // this update must not start it either, although the record forces it.
  context.data.m_fTimeStep = 0.0f;
  front->Update(context.data);
  EXPECT_FALSE(front->IsLookBackCameraShown()) << "a paused game does not start looking back";
  EXPECT_LT(context.data.m_vPosition.z, 0.0f) << "the front camera's own view";

  context.data.m_fTimeStep = 1.0f / 60.0f;
  // Cleared first, so that the true value checked below can only have been written by the update
  // that follows.
  context.data.m_bLookBack = false;
  front->Update(context.data);
  EXPECT_TRUE(front->IsLookBackCameraShown());
  EXPECT_TRUE(context.data.m_bLookBack);
  EXPECT_FLOAT_EQ(context.data.m_vPosition.z, 5.0f) << "the look-back camera's view, in front of the bike";
  // The children go before the set that holds them, and the records last, since the cameras were
  // given pointers to them.
  root->DestroyChildren();
  MemDelete(root);
  MemDelete(rearRecord);
  MemDelete(backRecord);
}

// The entry is chosen by the model hash in the target's frame. The hash is changed between two
// updates without a new activation, so the lookup has to follow the bike being shown now and not
// the one seen on activation.
TEST(RaceCameras, AModelEntryPlacesTheCameraForThatBikeOnly) {
  OneCamera<CZL_RearCamera> rear;
  auto* quad = MemNew<CZL_RearCamera::SZL_Params>();
  quad->m_vLocalPos = {0.0f, 9.0f, -9.0f};
  CZL_GameCamera::SZL_ModelParams entry;
  entry.m_piModelNameHash = CObjectId("QUAD");
  entry.m_psParams = quad;
  ASSERT_TRUE(rear.record->m_psModelParams.PushBack(entry));
  StandingBike bike(0.0f, {0.0f, 0.0f, 0.0f});
  BikeContext context(bike);
  rear.camera.Activate(context.data);
  rear.camera.Update(context.data);
  // The height of 2.2 is the rear camera record's own default, while the entry's 9 shows that the
  // other record was used.
  EXPECT_FLOAT_EQ(context.data.m_vPosition.y, 2.2f) << "no entry for this bike: the camera's own record";
  context.data.m_TargetFrame.m_ModelHash = CObjectId("QUAD");
  rear.camera.Update(context.data);
  EXPECT_FLOAT_EQ(context.data.m_vPosition.y, 9.0f);
}

// ---- the on-bike cameras -----------------------------------------------------------------------

struct FocalCase {
  const char* name;
  float speed, minSpeed, maxSpeed;
  // The test runs the rule between angles 1 and 2, so the share is simply the result less 1.
  float expected;  // share of the way from the still to the widest angle
};

class OnBikeFocalRule : public ::testing::TestWithParam<FocalCase> {};

// The share is speed / (maximum - minimum), held between 0 and 1. For 19.444445 the range is
// 38.88889 and the share 0.5; for 39 the quotient is 1.003 and is cut to 1, although the maximum
// speed is not reached.
TEST_P(OnBikeFocalRule, TheFocalAngleWidensWithSpeed) {
  const FocalCase& c = GetParam();
  const float focal = OnBikeFocal(c.speed, 1.0f, 2.0f, c.minSpeed, c.maxSpeed);
  // With equal minimum and maximum the range is 0, and a plain division would give infinity when
  // moving and not-a-number at rest. The last three cases expect 1 when moving and 0 at rest
  // instead.
  EXPECT_TRUE(std::isfinite(focal)) << c.name;
  EXPECT_NEAR(focal, 1.0f + c.expected, 1e-5f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    RaceCameras, OnBikeFocalRule,
    ::testing::Values(FocalCase{"at rest", 0.0f, 2.7777779f, 41.666668f, 0.0f},
                      FocalCase{"the speed is not reduced by the minimum", 19.444445f, 2.7777779f, 41.666668f, 0.5f},
                      FocalCase{"widest before the maximum speed", 39.0f, 2.7777779f, 41.666668f, 1.0f},
                      FocalCase{"no speed range, moving", 5.0f, 10.0f, 10.0f, 1.0f},
                      FocalCase{"no speed range, at rest", 0.0f, 10.0f, 10.0f, 0.0f},
                      FocalCase{"a maximum of 0", 5.0f, 0.0f, 0.0f, 1.0f}));

TEST(RaceCameras, TheInternalCameraAtRestLooksAlongTheBikeAndUprightHasNoSidewaysOffset) {
  OneCamera<CZL_InternalCamera> inside;
  inside.record->m_bPLX2001 = true;
  // The sideways part of 0.7 would put the eye clearly off the centre line if it were applied,
  // which is what the side check further down looks for.
  inside.record->m_vRiderFrontOffset = {0.7f, 0.0f, 0.0f};
  StandingBike bike(0.3f, {0.0f, 0.0f, 0.0f});
  BikeContext context(bike);
  inside.camera.Activate(context.data);
  inside.camera.Update(context.data);
  // The height difference is dropped, so only the heading is compared and a pitch of the view does
  // not matter. In atan2(x, z) an angle of 0 is +z, the same convention as in StandingBike::Place.
  const KIV::GVector3 view{context.data.m_vInterest.x - context.data.m_vPosition.x, 0.0f,
                           context.data.m_vInterest.z - context.data.m_vPosition.z};
  EXPECT_NEAR(std::atan2(view.x, view.z), 0.3f, 1e-4f) << "at rest the heading is the bike's";
  EXPECT_FLOAT_EQ(context.data.m_fFov, inside.record->m_fStillRadFocal);
  // Upright (no lean): the sign of the lean is 0, so the eye stays on the bike's centre line.
  const float side = context.data.m_vPosition.x * std::cos(0.3f) - context.data.m_vPosition.z * std::sin(0.3f);
  // The side value is the eye projected on the bike's right axis (cos, 0, -sin), which works
  // because the bike stands at the origin. It measures the offset across the bike for any heading.
  EXPECT_NEAR(side, 0.0f, 1e-5f);
  // The view from inside shows the cockpit and the helmet and hides the bike as seen from outside;
  // the three flags have to be set together.
  EXPECT_TRUE(context.data.m_TargetFrame.m_bShowCockpit);
  EXPECT_TRUE(context.data.m_TargetFrame.m_bShowHelmet);
  EXPECT_FALSE(context.data.m_TargetFrame.m_bShowTarget);
}

TEST(RaceCameras, ThePhysicsCockpitFollowsTheCockpitMotionByItsShare) {
  // The two ends of the range: with share 0 the eye stays at 0.6 while the cockpit moves, and with
  // share 1 it takes the whole shake and ends at 0.85.
  for (float share : {0.0f, 1.0f}) {
    OneCamera<CZL_PhysicCockpitCamera> cockpit;
    cockpit.record->m_fMovementPercentage = share;
    cockpit.record->m_bLookToApex = false;
    StandingBike bike(0.0f, {0.0f, 0.0f, 0.0f});
    BikeContext context(bike);
    context.data.m_HeadFrame.m_CockpitPhysics.m[3][1] = 0.25f;  // the cockpit shaken up by 25 cm
    cockpit.camera.Activate(context.data);
    cockpit.camera.Update(context.data);
    EXPECT_NEAR(context.data.m_vPosition.y, 0.6f + 0.25f * share, 1e-5f) << "share " << share;
    // Only the height of the cockpit was shaken, so the depth must be the same for both shares.
    EXPECT_NEAR(context.data.m_vPosition.z, -0.3f, 1e-5f);
  }
}

TEST(RaceCameras, ThePhysicsCockpitTurnedOverReachesItsUpsideDownNearPlane) {
  OneCamera<CZL_PhysicCockpitCamera> cockpit;
  cockpit.record->m_fUpDownNearPlane = 0.7f;
  cockpit.record->m_fUpDownIncrementalHeight = 1.5f;
  StandingBike bike(0.0f, {0.0f, 5.0f, 0.0f});
  // The bike is turned over before the context is made, because the context copies the matrix.
  bike.TurnOver();
  BikeContext context(bike);
  context.data.m_fNear = 0.1f;
  cockpit.camera.Activate(context.data);
  cockpit.camera.Update(context.data);
  // One update is enough to get from the 0.1 set above to the record's 0.7, so the near plane is
  // not eased in here.
  EXPECT_FLOAT_EQ(context.data.m_fNear, 0.7f);
  EXPECT_FALSE(context.data.m_TargetFrame.m_bShowTarget);
  // The pivot lies 0.6 along the bike's up axis, which now points down: 5 - 0.6 = 4.4. The
  // incremental height of 1.5 is added in the world's up direction and gives 5.9.
  EXPECT_NEAR(context.data.m_vPosition.y, 5.0f - 0.6f + 1.5f, 1e-5f) << "the pivot below the bike, raised";
}

TEST(RaceCameras, TheRearCameraIsWidestAtItsTopSpeed) {
  OneCamera<CZL_RearCamera> rear;
  rear.record->m_fMaxRadFocal = 1.4f;
  rear.record->m_fFocalDamperHalvingTime = 0.0f;  // no damping: the target focal shows at once
  StandingBike bike(0.0f, {0.0f, 0.0f, 0.0f});
  // The speed is taken from the record itself, so the share of the focal range is 1 whatever the
  // record's default top speed is.
  BikeContext context(bike, rear.record->m_fMaxFocalMsSpeed);
  rear.camera.Activate(context.data);
  for (int frame = 0; frame < 3; ++frame) rear.camera.Update(context.data);
  EXPECT_FLOAT_EQ(context.data.m_fFov, 1.4f) << "the filter passes its input within a step";
  // The bike is at the origin and unturned, so 2.2 and -3 are the record's local position; the
  // speed of the bike changes the focal angle but not the place.
  EXPECT_FLOAT_EQ(context.data.m_vPosition.y, 2.2f);
  EXPECT_FLOAT_EQ(context.data.m_vPosition.z, -3.0f);
}

// ---- the race camera holder ----------------------------------------------------------------------

std::string RaceSampleText(const char* name) {
  // A file that cannot be opened gives an empty string and no error here. The tests notice it
  // later, through a text that is not found or a camera that is absent.
  std::ifstream in(std::string(CAMERALIB_SAMPLE_DATA) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test gets its own copies of the sample files under Data/Cameras, and the manager loads
// those. A test can therefore replace one file with changed text without touching the samples.
class RaceCameraFiles : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    XmlFolderTest::SetUp();
    for (const char* name : {"RaceCameraManager.xml", "RaceSmoothingRules.xml", "Cameras.xml", "CamerasSplit.xml",
                             "ExtraBehaviours.xml", "TvNearPlaneAdjuster.xml", "TvExtraBehaviours.xml"}) {
      // A fatal failure in SetUp keeps the test body from running, so no test goes on with only
      // part of the files.
      ASSERT_TRUE(MakeImage((std::string("Data/Cameras/") + name).c_str(), RaceSampleText(name))) << name;
    }
  }
};

// The first manager has the plain name and the second gets its index appended. Both point to the
// same main record, so a change made to it would show in both views.
TEST_F(RaceCameraFiles, SplitScreenGivesTwoManagersOverOneRecordWithTheSampleGameCameras) {
  CZL_RaceViewManger views;
  views.LoadRaceCameras(nullptr, 2, nullptr);
  ASSERT_EQ(views.GetManagerCount(), 2);
  EXPECT_STREQ(views.GetManager(0)->GetName(), "RaceCameras");
  EXPECT_STREQ(views.GetManager(1)->GetName(), "RaceCameras1");
  EXPECT_EQ(views.GetManager(0)->GetParams(), views.GetManager(1)->GetParams()) << "one shared main record";
  // The argument counts from 0 and the entry's name from 1, so index 1 gives the name that ends in
  // 2.
  EXPECT_EQ(RaceCameraManager::HighlightedEntryName(1), KIV::GString("Physics.Vehicles.Highlighed2"));
  for (int v = 0; v < 2; ++v) {
    RaceCameraManager* manager = views.GetRaceManager(v);
    ASSERT_NE(manager->GetGameSet(), nullptr) << "viewport " << v;
    // A split screen has five game cameras; with a single view the same sample files give six, as
    // the chase camera test below shows.
    EXPECT_EQ(manager->GetGameSet()->GetChildCount(), 5);
    EXPECT_NE(manager->GetHighlightsSet(), nullptr);
    EXPECT_NE(manager->GetWarmupSet(), nullptr);
    EXPECT_NE(manager->GetReplaySet(), nullptr);
  }
  // The extra behaviours moved into the main record (and are freed once, with it).
  const CZL_Camera::SZL_Params* main = views.GetMainRecord();
  ASSERT_NE(main, nullptr);
  // The near-plane adjuster is found by its type id among the main record's behaviours, which
  // shows that the content of the extra file was merged in.
  EXPECT_NE(main->FindBehaviourRecord(GetCameraTypeId(ECameraType::NearplaneAdjuster)), nullptr);
  // Releasing must drop both managers as well as the record they share, hence the count of 0
  // afterwards.
  views.ReleaseRaceCameras();
  EXPECT_EQ(views.GetManagerCount(), 0);
}

// A camera file with a number that is not finite is left out as it is read, and the load keeps the
// first such file as its refusal, naming the field by its path in the file; the sample files give none.
TEST_F(RaceCameraFiles, ACameraFileWithANumberThatIsNotFiniteIsLeftOutAndNamed) {
  const struct {
    const char* file;
    const char* shipped;
    const char* patched;
    // The expected text is compared as a beginning only. The entry for the smoothing rules stops
    // after "is refused: " and so leaves open which field is named.
    const char* refusal;  // "" for the sample files
  } cases[] = {
      {"Cameras.xml", "m_fMaxFocalMsSpeed=\"41.666668\"", "m_fMaxFocalMsSpeed=\"41.666668\"", ""},
      {"Cameras.xml", "m_fMaxFocalMsSpeed=\"41.666668\"", "m_fMaxFocalMsSpeed=\"nan\"",
       "the race camera file \"Data\\Cameras\\Cameras.xml\" is refused: \"psCameras[0]/psCameras[0]/m_fMaxFocalMsSpeed\" "
       "is not a finite number"},
      {"RaceCameraManager.xml", "m_ActivationDeceleration=\"2500\"", "m_ActivationDeceleration=\"inf\"",
       "the race camera file \"Data\\Cameras\\RaceCameraManager.xml\" is refused: "
       "\"m_oBehaviours/m_ActivationDeceleration\" is not a finite number"},
      {"ExtraBehaviours.xml", "m_MaxNearPlane=\"1\"", "m_MaxNearPlane=\"-inf\"",
       "the race camera file \"Data\\Cameras\\ExtraBehaviours.xml\" is refused: \"m_oBehaviours/m_MaxNearPlane\" is "
       "not a finite number"},
      {"RaceSmoothingRules.xml", "m_fDuration=\"0.5\"", "m_fDuration=\"nan\"",
       "the race camera file \"Data\\Cameras\\RaceSmoothingRules.xml\" is refused: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patched);
    std::string text = RaceSampleText(c.file);
    const size_t at = text.find(c.shipped);
    ASSERT_NE(at, std::string::npos);
    // Only the first occurrence is replaced, so one number per file is bad. The first case
    // replaces the text with itself and shows that an unchanged file is not refused.
    text.replace(at, std::string(c.shipped).size(), c.patched);
    ASSERT_TRUE(MakeImage((std::string("Data/Cameras/") + c.file).c_str(), text));
    CZL_RaceViewManger views;
    views.LoadRaceCameras(nullptr, 1, nullptr);
    // With an empty expectation this compares two empty strings and would pass for any refusal;
    // the next check, on whether there is one at all, closes that gap.
    EXPECT_EQ(views.GetLoadRefusal().substr(0, std::strlen(c.refusal)), c.refusal);
    EXPECT_EQ(views.GetLoadRefusal().empty(), c.refusal[0] == '\0');
    ASSERT_EQ(views.GetManagerCount(), 1) << "the race still has its camera manager";
    const bool gameCameras = views.GetRaceManager(0)->GetGameSet() != nullptr;
    // The game set is absent only when Cameras.xml was the refused file. A refusal of the other
    // three leaves the game cameras in place.
    EXPECT_EQ(gameCameras, std::string(c.file) != "Cameras.xml" || c.refusal[0] == '\0') << "the refused set is left out";
    // Puts the sample text back, because the folder is shared by all the cases and a bad file
    // would otherwise still be there in the next one.
    ASSERT_TRUE(MakeImage((std::string("Data/Cameras/") + c.file).c_str(), RaceSampleText(c.file)));
  }
}

TEST_F(RaceCameraFiles, TheChaseCameraDampsCollidesAndShakes) {
  CZL_RaceViewManger views;
  views.LoadRaceCameras(nullptr, 1, nullptr);
  RaceCameraManager* manager = views.GetRaceManager(0);
  ASSERT_NE(manager, nullptr);
  CZL_Camera* chase = manager->GetGameSet()->GetChild(0);
  ASSERT_NE(chase, nullptr);
  // The count is asserted before the behaviours are fetched by index. The checks below fix their
  // order too: damping first, then collision, then the shake.
  ASSERT_EQ(chase->GetBehaviourCount(), 3);
  EXPECT_NE(dynamic_cast<CZL_BehavSmorzer*>(chase->GetBehaviour(0)), nullptr);
  EXPECT_NE(dynamic_cast<CZL_BehavCollision*>(chase->GetBehaviour(1)), nullptr);
  EXPECT_NE(dynamic_cast<CZL_BehavShake*>(chase->GetBehaviour(2)), nullptr);
  const auto* smorzer = static_cast<const CZL_BehavSmorzer::SZL_Params*>(chase->GetBehaviour(0)->GetParams());
  EXPECT_EQ(smorzer->m_sDependency.m_sInputName, KIV::GString("Velocity"));
  EXPECT_FLOAT_EQ(smorzer->m_fExtraNaturalFrequency, 2.4f);
  const auto* shake = static_cast<const CZL_BehavShake::SZL_Params*>(chase->GetBehaviour(2)->GetParams());
  EXPECT_EQ(shake->m_sFrequencyDependency.m_sInputName, KIV::GString("AccelerationY"));
  // The last game camera follows the track behind the rider: half his way off the centre line.
  ASSERT_EQ(manager->GetGameSet()->GetChildCount(), 6);
  // The along-track camera is the sixth and last game camera, which is why the count of 6 is
  // asserted just before index 5 is used.
  auto* alongTrack = dynamic_cast<CZL_SplineCamera*>(manager->GetGameSet()->GetChild(5));
  ASSERT_NE(alongTrack, nullptr);
  const auto* alongRecord = static_cast<const CZL_SplineCamera::SZL_Params*>(alongTrack->GetParams());
  EXPECT_FLOAT_EQ(alongRecord->m_vSplinePos.z, -6.0f);
  EXPECT_FLOAT_EQ(alongRecord->m_fCameraSideFactor, 0.5f);

  // The replay's cameras: the flying camera's reel, the TV cameras, the camera waiting beside the
  // track (kept inside the terrain's edge), the one turned round the rider, the camera beside the bike,
  // the frozen view, the crane (a timed camera on its own curve in the rider's frame) and the track's
  // special shot, its curve-driven TV cameras and the finish line by reference. The flying camera:
  // switch, turn, roll, zoom, replay zoom, world focal, modifier, sway.
  CZL_CameraSet* replay = manager->GetReplaySet();
  // The indices used below depend on the order of the cameras in the sample file. A camera
  // inserted there shifts the later ones, and this count is the first check to report it.
  ASSERT_EQ(replay->GetChildCount(), 10);
  EXPECT_TRUE(IsCameraType(&replay->GetChild(7)->GetClassID(), GetCameraTypeId(ECameraType::CameraReferenceSet)));
  ASSERT_TRUE(replay->GetChild(6)->IsSet());
  // The crane is not a direct child of the replay set. Child 6 is a set of its own, and the crane
  // is the first camera in it.
  CZL_Camera* crane = static_cast<CZL_CameraSet*>(replay->GetChild(6))->GetChild(0);
  ASSERT_NE(dynamic_cast<CZL_TimedCamera*>(crane), nullptr);
  ASSERT_EQ(crane->GetBehaviourCount(), 3);
  // The types of behaviours 0 and 2 are asserted because their records are read further down
  // through a static_cast, which does not check anything itself. The offset between them is only
  // expected, since its record is not read.
  ASSERT_NE(dynamic_cast<CZL_BehavAnimPosition*>(crane->GetBehaviour(0)), nullptr);
  EXPECT_NE(dynamic_cast<CZL_BehavAnimOffset*>(crane->GetBehaviour(1)), nullptr);
  ASSERT_NE(dynamic_cast<CZL_BehavAnimZoom*>(crane->GetBehaviour(2)), nullptr);
  const auto* zoom = static_cast<const CZL_BehavAnimZoom::SZL_Params*>(crane->GetBehaviour(2)->GetParams());
  ASSERT_NE(zoom->m_pZoomFunction, nullptr);
  // The narrowest frame over the rider, in radians.
  EXPECT_NEAR(zoom->m_pZoomFunction->Evaluate(0.5f), 0.6981317f, 1e-4f);
  const auto* swing = static_cast<const CZL_BehavAnimPosition::SZL_Params*>(crane->GetBehaviour(0)->GetParams());
  ASSERT_NE(swing->m_pPositionFunction, nullptr);
  EXPECT_EQ(swing->m_pPositionFunction->m_KeyFrames.Count(), 3);
  EXPECT_EQ(swing->m_ePositionTargetType, eTargetRider);
  EXPECT_TRUE(IsCameraType(&replay->GetChild(1)->GetClassID(), GetCameraTypeId(ECameraType::CameraReferenceSet)));
  ASSERT_NE(dynamic_cast<CZL_SplineTVCamera*>(replay->GetChild(2)), nullptr);
  ASSERT_EQ(replay->GetChild(2)->GetBehaviourCount(), 2);
  EXPECT_NE(dynamic_cast<CZL_BehavCollision*>(replay->GetChild(2)->GetBehaviour(0)), nullptr);
  ASSERT_NE(dynamic_cast<CZL_BehavProximityShaker*>(replay->GetChild(2)->GetBehaviour(1)), nullptr);
  const auto* passBy =
      static_cast<const CZL_BehavProximityShaker::SZL_Params*>(replay->GetChild(2)->GetBehaviour(1)->GetParams());
  // The camera that the riders pass carries two behaviours: the collision at index 0, and this
  // shake at index 1.
  EXPECT_EQ(passBy->m_ShakeType, Vibrate);
  EXPECT_FLOAT_EQ(passBy->m_fDuration, 1.0f);
  const auto* tv = static_cast<const CZL_SplineTVCamera::SZL_Params*>(replay->GetChild(2)->GetParams());
  EXPECT_FLOAT_EQ(tv->m_fSideDisplacement, 16.0f);
  EXPECT_FLOAT_EQ(tv->m_fFocalWidth, 8.0f);
  auto* orbit = dynamic_cast<CZL_OrbitCamera*>(replay->GetChild(3));
  ASSERT_NE(orbit, nullptr);
  EXPECT_EQ(static_cast<const CZL_OrbitCamera::SZL_Params*>(orbit->GetParams())->m_HorizController.m_szPositiveCmdName,
            KIV::GString("CAM_ROTATE_RIGHT"));
  // The left stick: the mover lifts the eye only (a lift that stays), the quick watch looks from the side.
  ASSERT_EQ(orbit->GetBehaviourCount(), 2);
  ASSERT_NE(dynamic_cast<CZL_BehavMover*>(orbit->GetBehaviour(0)), nullptr);
  const auto* lift = static_cast<const CZL_BehavMover::SZL_Params*>(orbit->GetBehaviour(0)->GetParams());
  // The mover can act on the eye, on the point of interest or on both. Here it moves the eye
  // alone, so the view tilts towards the rider as the eye rises.
  EXPECT_TRUE(lift->m_bApplyOnPosition);
  EXPECT_FALSE(lift->m_bApplyOnInterest);
  EXPECT_TRUE(lift->m_sVerticalMoveConfig.m_bCumulative);
  EXPECT_EQ(lift->m_sVerticalMoveConfig.m_szPositiveCmdName, KIV::GString("CAM_MOVE_UP"));
  ASSERT_NE(dynamic_cast<CZL_BehavQuickWatch*>(orbit->GetBehaviour(1)), nullptr);
  const auto* side = static_cast<const CZL_BehavQuickWatch::SZL_Params*>(orbit->GetBehaviour(1)->GetParams());
  EXPECT_STREQ(side->m_szPositiveCommand, "CAM_WATCH_RIGHT");
  EXPECT_FLOAT_EQ(side->m_vLocalPosition.x, 5.0f);
  EXPECT_NE(dynamic_cast<CZL_FixedCamera*>(replay->GetChild(4)), nullptr);
  EXPECT_NE(dynamic_cast<CZL_FreezeCamera*>(replay->GetChild(5)), nullptr);
  ASSERT_TRUE(replay->GetChild(0)->IsSet());
  CZL_Camera* flyby = static_cast<CZL_CameraSet*>(replay->GetChild(0))->GetChild(0);
  ASSERT_NE(flyby, nullptr);
  // The eight behaviours are checked one by one in the order listed in the comment above, so the
  // index of a failing line tells which one has moved.
  ASSERT_EQ(flyby->GetBehaviourCount(), 8);
  EXPECT_NE(dynamic_cast<CZL_BehavCameraSwitch*>(flyby->GetBehaviour(0)), nullptr);
  EXPECT_NE(dynamic_cast<CZL_BehavRotation*>(flyby->GetBehaviour(1)), nullptr);
  EXPECT_NE(dynamic_cast<CZL_BehavRoll*>(flyby->GetBehaviour(2)), nullptr);
  EXPECT_NE(dynamic_cast<CZL_BehavZoom*>(flyby->GetBehaviour(3)), nullptr);
  EXPECT_NE(dynamic_cast<CZL_BehavReplayZoom*>(flyby->GetBehaviour(4)), nullptr);
  EXPECT_NE(dynamic_cast<CZL_BehavExtraFocal*>(flyby->GetBehaviour(5)), nullptr);
  EXPECT_NE(dynamic_cast<CZL_BehavCameraModifier*>(flyby->GetBehaviour(6)), nullptr);
  EXPECT_NE(dynamic_cast<CZL_BehavWaveEffect*>(flyby->GetBehaviour(7)), nullptr);
  const auto* sway = static_cast<const CZL_BehavWaveEffect::SZL_Params*>(flyby->GetBehaviour(7)->GetParams());
  EXPECT_EQ(sway->m_Waves.Count(), 2);
}

TEST_F(RaceCameraFiles, TheGameCamerasCycleAndThePitForcesTheHelmetView) {
  CZL_RaceViewManger views;
  views.LoadRaceCameras(nullptr, 1, nullptr);
  RaceCameraManager* manager = views.GetRaceManager(0);
  ASSERT_NE(manager, nullptr);
  CZL_CameraSet* game = manager->GetGameSet();
  ASSERT_NE(game, nullptr);
  // The cameras are nested: the manager holds the main set, which holds the game and replay sets.
  // No update runs in this test, so it compares the pending choice at each level and not the
  // camera being shown.
  EXPECT_EQ(manager->GetChild(manager->GetPendingIndex()), manager->GetMainSet()) << "the game cameras are in use";
  manager->SetGameCameraIndex(1);
  EXPECT_EQ(game->GetPendingIndex(), 1u);
  // With six game cameras the last valid index is 5. An index of 7 is neither clamped nor wrapped
  // round, and the earlier choice of 1 stays.
  manager->SetGameCameraIndex(7);
  EXPECT_EQ(game->GetPendingIndex(), 1u) << "an index beyond the cameras changes nothing";
  manager->UseReplayCameras();
  EXPECT_EQ(manager->GetSpecialCameraMode(), CObjectId("Replay"));
  // The replay mode changes the choice inside the main set, one level below the manager. Clearing
  // the mode, next, resets the mode's id to the empty one.
  EXPECT_EQ(manager->GetMainSet()->GetChild(manager->GetMainSet()->GetPendingIndex()), manager->GetReplaySet());
  manager->ClearSpecialCameraMode();
  EXPECT_EQ(manager->GetSpecialCameraMode(), CObjectId());
  EXPECT_EQ(manager->ChooseVehicle(nullptr, 2), nullptr) << "no participants: no vehicle";
}

TEST_F(RaceCameraFiles, ACrashCameraTransitionIsCustomForHalfASecond) {
  CZL_RaceViewManger views;
  views.LoadRaceCameras(nullptr, 1, nullptr);
  RaceCameraManager* manager = views.GetRaceManager(0);
  ASSERT_NE(manager, nullptr);
  auto* record = MemNew<CZL_RearCamera::SZL_Params>();
  record->SetNameId("CrashCamera");
  // This camera is a local object outside the manager's tree and is never activated. The call only
  // asks how a change from the chase camera to it would be blended.
  CZL_RearCamera crash;
  crash.SetParams(record);
  CZL_CameraMng::SZL_SmoothTransition transition;
  manager->GetSmoothTransition(manager->GetGameSet()->GetChild(0), &crash, transition);
  // The transition struct is filled in by the call. The custom flag has to be set along with the
  // duration, type and function, which are checked as plain numbers.
  EXPECT_TRUE(transition.m_bCustomSmooth);
  EXPECT_FLOAT_EQ(transition.m_fDuration, 0.5f);
  EXPECT_EQ(static_cast<int>(transition.m_eInterpolationType), 2);
  EXPECT_EQ(static_cast<int>(transition.m_eInterpolationFunction), 4);
  MemDelete(record);
}

}  // namespace racecameras_tests

namespace racecameras_tests {

// The track's own TV camera file, named by the scene descriptor under "CamFile".
class RaceTrackCameraFiles : public RaceCameraFiles {
 protected:
  // Puts a track in place as a scene names it: the camera file, then the descriptor that refers to
  // it under CamFile. The label is registered before the scene is read, so that the table knows
  // the entry. The file's name is used exactly as given, capitals included.
  void LoadWithTrackFile(const char* camFile, const std::string& text) {
    ASSERT_TRUE(MakeImage(std::string("Tracks/T1/") + camFile, text));
    Write("Tracks/T1/Track.scn", std::string("[SceneDatabase]\nCamFile = ") + camFile + "\n");
    m_Files.AddLabel("CamFile", "xml");
    ASSERT_TRUE(m_Files.LoadFromScene("Tracks\\T1\\Track.scn"));
    m_Views.LoadRaceCameras(nullptr, 1, nullptr, nullptr, &m_Files, nullptr);
  }
  void TearDown() override {
    // The cameras are released before the base class tears down the folder, and while the scene
    // file table they were loaded with still exists.
    m_Views.ReleaseRaceCameras();
    RaceCameraFiles::TearDown();
  }
  ResourceManagement::SceneFileTable m_Files;
  CZL_RaceViewManger m_Views;
};

// The file lists TV1 (a chase camera), TV2, and TV1 again (a set). The earlier TV1 is dropped and
// the rest keep their order, so TV2 moves to index 0 and the second TV1 to index 1, with a count
// of 2.
TEST_F(RaceTrackCameraFiles, AnXmlTrackFileInCapitalsIsTheTvSetAndOfTwoNamesakesTheLaterStays) {
  // Two cameras named "TV1": a chase camera first, a set later; "TV2" once.
  LoadWithTrackFile("Cams.XML",
                    "<CameraSet m_uiClassId=\"9435308642590117014\" m_szCameraName=\"Tv Cameras\">"
                    "<psCameras m_uiClassId=\"13197596686745345373\" m_szCameraName=\"TV1\"/>"
                    "<psCameras m_uiClassId=\"13197596686745345373\" m_szCameraName=\"TV2\"/>"
                    "<psCameras m_uiClassId=\"9435308642590117014\" m_szCameraName=\"TV1\"/>"
                    "</CameraSet>");
  const CZL_CameraMng::SZL_Params* main = m_Views.GetMainRecord();
  ASSERT_NE(main, nullptr);
  const CZL_CameraSet::SZL_Params* tv = nullptr;
  for (const CZL_Camera::SZL_Params* camera : main->m_psCameras) {
    // The set is picked by its name and then cast without a check, so the test relies on the root
    // element of the track's file being a camera set.
    if (camera != nullptr && camera->m_szCameraName == CObjectId("Tv Cameras")) tv = static_cast<const CZL_CameraSet::SZL_Params*>(camera);
  }
  ASSERT_NE(tv, nullptr) << "the track's set is among the main record's cameras";
  EXPECT_STREQ(tv->m_szAfxVirtualCameraName, "TvCameras");
  EXPECT_EQ(tv->m_szDescription, CObjectId("CAMERA_TV"));
  ASSERT_EQ(tv->m_psCameras.Count(), 2);
  EXPECT_EQ(tv->m_psCameras[0]->m_szCameraName, CObjectId("TV2"));
  EXPECT_EQ(tv->m_psCameras[1]->m_szCameraName, CObjectId("TV1"));
  EXPECT_EQ(tv->m_psCameras[1]->GetClassID(), GetCameraTypeId(ECameraType::CameraSet)) << "the later TV1 remains";
  // The description is given to the set and to each camera in it, although the track's file gives
  // none.
  for (const CZL_Camera::SZL_Params* camera : tv->m_psCameras) EXPECT_EQ(camera->m_szDescription, CObjectId("CAMERA_TV"));
  EXPECT_NE(tv->FindBehaviourRecord(GetCameraTypeId(ECameraType::NearplaneAdjuster)), nullptr) << "the TV near-plane adjuster";
}

// The player's saved mode picks the first game camera of its kind; the cockpit mode leaves the choice
// to the saved camera id.
TEST_F(RaceCameraFiles, TheSavedModeChoosesTheFirstGameCameraExceptInTheCockpitMode) {
  CZL_GlobalSettings::Settings& defaults = CZL_GlobalSettings::GetInstance()->GetDefaultSettings();
  // The default settings belong to a single instance for the whole program. The mode is saved here
  // and put back at the end, or the tests that run later would load their cameras with the last
  // mode tried.
  const EZL_Mode saved = defaults.m_DefalultMode;
  const struct {
    EZL_Mode mode;
    unsigned pending;
  } cases[] = {{MODE_INSIDE, 1u}, {MODE_COCKPIT, 0u}, {MODE_REAR_NEAR, 0u}};
  for (const auto& c : cases) {
    // Set before the cameras are loaded, and the pending index is read straight afterwards with no
    // update between, so the load itself has to make the choice. For the cockpit mode index 0 is
    // where the choice rests when the mode does not decide it.
    defaults.m_DefalultMode = c.mode;
    CZL_RaceViewManger views;
    views.LoadRaceCameras(nullptr, 1, nullptr);
    RaceCameraManager* manager = views.GetRaceManager(0);
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->GetGameSet(), nullptr);
    EXPECT_EQ(manager->GetGameSet()->GetPendingIndex(), c.pending) << "mode " << static_cast<int>(c.mode);
  }
  defaults.m_DefalultMode = saved;
}

// A render world whose view 0 draws with an engine camera: the managers run only with one.
struct RaceCameraWorld {
  RaceCameraWorld() {
    world.Initialize(1);
    camera.SetViewport(0, 0, 1280, 720, 0.0f, 1.0f);
    // The world is given a pointer to the camera member, for view 0, the only one it was
    // initialised with.
    world.SetCurrentCamera(&camera, 0);
  }
  // The camera is declared after the world and so is destroyed first. Taking it out of the view
  // here keeps the world from holding a pointer to a camera that is gone.
  ~RaceCameraWorld() { world.SetCurrentCamera(nullptr, 0); }
  RenderLib::Base3dWorld world{"RaceCamerasWorld"};
  KIV::CCamera camera{0};
};

// Clock steps: a jump beyond 0.2 s runs as one 30 Hz frame; a small backward step runs the cameras
// backwards by its size.
TEST_F(RaceCameraFiles, ALongBackwardStepIsOneFrameAndAShortOneRunsBackwards) {
  RaceCameraWorld w;
  CZL_RaceViewManger views;
  views.LoadRaceCameras(nullptr, 1, nullptr, &w.world, nullptr, nullptr);
  RaceCameraManager* manager = views.GetRaceManager(0);
  ASSERT_NE(manager, nullptr);
  views.Update(1.0f);
  // Update takes the absolute time, not a step. From 1.0 to 0.5 is a jump of -0.5 s, beyond the
  // 0.2 s limit, so it counts as one forward frame of 1/30 s and the backwards flag stays off.
  views.Update(0.5f);
  EXPECT_FLOAT_EQ(manager->GetCameraData().m_fTimeStep, 0.033333335f);
  EXPECT_FALSE(manager->GetCameraData().m_bClockBackwards);
  views.Update(0.4f);
  // From 0.5 to 0.4 is within the limit. The time step is kept as a positive size, 0.1, and the
  // direction is told by the flag alone.
  EXPECT_NEAR(manager->GetCameraData().m_fTimeStep, 0.1f, 1e-6f);
  EXPECT_TRUE(manager->GetCameraData().m_bClockBackwards);
}

// The start light's camera: the camera-change command goes to the second game camera.
TEST_F(RaceCameraFiles, FromTheSemaphoreCameraTheCameraChangeGoesToTheSecondGameCamera) {
  ASSERT_TRUE(MakeImage("Data/Cameras/Semaphore.xml",
                        "<Camera m_uiClassId=\"13197596686745345373\" m_szCameraName=\"SemaphoreCamera\"/>"));
  RaceCameraWorld w;
  CZL_RaceViewManger views;
  // The extra entry is registered before the load, because the load is what turns it into a camera
  // of the manager.
  ASSERT_TRUE(views.AddExtraCameraEntry("Data\\Cameras\\Semaphore.xml", "", CObjectId()));
  views.LoadRaceCameras(nullptr, 1, nullptr, &w.world, nullptr, nullptr);
  RaceCameraManager* manager = views.GetRaceManager(0);
  ASSERT_NE(manager, nullptr);
  CZL_Camera* semaphore = nullptr;
  // The extra camera's position among the children is not fixed, so it is searched for by its
  // name.
  for (int i = 0; i < manager->GetChildCount(); ++i) {
    CZL_Camera* child = manager->GetChild(static_cast<unsigned>(i));
    if (child != nullptr && child->GetNameId() == CObjectId("SemaphoreCamera")) semaphore = child;
  }
  ASSERT_NE(semaphore, nullptr) << "the registered extra camera is one of the manager's";
  manager->SetNextCamera(semaphore);
  // SetNextCamera only notes the request. This update makes the semaphore camera current, which
  // the test needs as its starting point for the camera change.
  views.Update(0.0f);
  ASSERT_EQ(manager->GetCurrentChild(), semaphore);
  manager->CycleGameCamera();
  // The change has to be set at three levels, the manager, the main set and the game set. The
  // semaphore camera is outside the main set, so choosing a game camera alone would not leave it.
  EXPECT_EQ(manager->GetChild(manager->GetPendingIndex()), manager->GetMainSet());
  EXPECT_EQ(manager->GetMainSet()->GetChild(manager->GetMainSet()->GetPendingIndex()), manager->GetGameSet());
  EXPECT_EQ(manager->GetGameSet()->GetPendingIndex(), 1u);
}

}  // namespace racecameras_tests

namespace racecameras_tests {

// The look-back command held at half its travel starts looking back; a little less does not.
TEST(RaceCameras, TheLookBackCommandLooksBackFromHalfItsTravel) {
  // The map ties the command to one pad and one control, and the front camera's record below uses
  // the same map and command names. If they differed, the camera would find no command to read.
  constexpr const char* kMap = "device pad0\naction CAM_LOOK_BACK PAD_RIGHT_THUMB\n";
  KIV::CInputManager input;
  input.RegisterDeviceKind(4);
  ASSERT_TRUE(input.ConnectPad(0));
  // The pad is registered and connected before the map that refers to it is loaded. A result of 0
  // or less means that no action was read.
  ASSERT_GT(input.LoadActionMapText("LookBackTest", kMap, std::strlen(kMap), "test map"), 0);
  const KIV::SInputData* thumb = KIV::FindInputDataByName("PAD_RIGHT_THUMB", KIV::kInputDeviceTypePad);
  ASSERT_NE(thumb, nullptr);
  const struct {
    // The control's full travel is 128, so 64 is exactly one half (0.5) and 63 is 0.492, just
    // below the threshold.
    int held;  // of 128
    bool lookingBack;
  } cases[] = {{63, false}, {64, true}, {128, true}};
  // The cameras are built anew for each case, so a look back started in one cannot carry over to
  // the next. The input manager is shared, and its state is overwritten each time.
  for (const auto& c : cases) {
    auto* root = MemNew<CZL_CameraSet>();
    auto* frontRecord = MemNew<CZL_RearCamera::SZL_Params>();
    frontRecord->SetNameId("Front");
    frontRecord->m_LookBackCamera = "Back";
    frontRecord->m_LookBackInput.m_szActionMap = "LookBackTest";
    frontRecord->m_LookBackInput.m_szPositiveCmdName = "CAM_LOOK_BACK";
    auto* backRecord = MemNew<CZL_RearCamera::SZL_Params>();
    backRecord->SetNameId("Back");
    auto* front = MemNew<CZL_RearCamera>();
    front->SetParams(frontRecord);
    auto* back = MemNew<CZL_RearCamera>();
    back->SetParams(backRecord);
    ASSERT_TRUE(root->AddChild(front));
    ASSERT_TRUE(root->AddChild(back));
    front->AttachBehaviours(root);
    StandingBike bike(0.0f, {0.0f, 0.0f, 0.0f});
    BikeContext context(bike);
    // The context needs the input manager before the camera is activated. The record does not
    // force the look back here, so the command alone can start it.
    context.data.SetInputManager(&input);
    front->Activate(context.data);
    ASSERT_TRUE(input.SetInputState(0, thumb->m_iCode, c.held));
    // The order matters: the state is set on the pad, the input manager then takes it in, and only
    // after that does the camera's update read the command.
    input.Update(1.0f / 60.0f);
    front->Update(context.data);
    EXPECT_EQ(front->IsLookBackCameraShown(), c.lookingBack) << "held " << c.held << " of 128";
    front->Deactivate(context.data);
    root->DestroyChildren();
    MemDelete(root);
    MemDelete(frontRecord);
    MemDelete(backRecord);
  }
}

}  // namespace racecameras_tests

namespace racecameras_tests {

// The track's presentation from the sample files: its pans play one after another, each for its
// items' length, and the race hears the end event once it has played (the race then moves on to
// its own cameras, as a race state would).
struct PreviewEnds {
  // Counts the calls and does not just note one, so that an event raised twice is noticed.
  int count = 0;
  void OnEnd() { ++count; }
};

TEST_F(RaceCameraFiles, TheTrackPreviewPansInTurnAndTellsTheRaceWhenItHasPlayed) {
  // The list of extra cameras and the preview it brings in are not among the files that the
  // fixture's SetUp writes.
  for (const char* name : {"ExtraCameras.xml", "TrackPreview.xml"}) {
    ASSERT_TRUE(MakeImage((std::string("Data/Cameras/") + name).c_str(), RaceSampleText(name))) << name;
  }
  PreviewEnds ends;
  RegistryMethodHandler<PreviewEnds, void> handler;
  // The handler subscribes and is bound before the cameras are loaded, so no end event can be
  // missed. The object it calls is declared before it and therefore outlives it.
  handler.Subscribe(CZL_RaceViewManger::kTrackPreviewEndEvent);
  handler.Bind(&ends, &PreviewEnds::OnEnd);
  RaceCameraWorld w;
  CZL_RaceViewManger views;
  views.LoadRaceCameras(nullptr, 1, nullptr, &w.world, nullptr, nullptr);
  RaceCameraManager* manager = views.GetRaceManager(0);
  ASSERT_NE(manager, nullptr);
  auto* preview = dynamic_cast<CZL_TimedCameraSet*>(manager->FindByPath("TrackPreview"));
  ASSERT_NE(preview, nullptr) << "the extra camera file's timed set joins the race cameras";
  ASSERT_EQ(preview->GetChildCount(), 3);
  EXPECT_FLOAT_EQ(preview->SumDurations(3), 6.0f) << "three pans of 2 s";

  views.Update(0.0f);
  // Selects the preview in its parent set and in each set above, so that the manager really shows
  // it. The update before this has already given the manager its first time.
  CZL_CameraSet::SelectInParents(preview);
  struct Seen {
    int frame;
    const char* camera;
  };
  // At 30 frames per second the pans of 2 s change at frames 60 and 120. The samples lie a frame
  // or two to either side of each change, and near the end of the last pan at 178.
  const Seen seen[] = {{30, "PreviewStartStraight"}, {59, "PreviewStartStraight"}, {62, "PreviewFirstTurn"},
                       {118, "PreviewFirstTurn"}, {122, "PreviewBackJump"}, {178, "PreviewBackJump"}};
  const SZL_CameraData& c = manager->GetCameraData();
  // Starts far below any place on the straight, so the first comparison passes and the later ones
  // check that x does not fall.
  float lastStraightX = -1000.0f;
  int endedAt = -1;
  int next = 0;
  for (int frame = 1; frame <= 240; ++frame) {
    views.Update(static_cast<float>(frame) / 30.0f);
    ASSERT_TRUE(std::isfinite(c.m_vPosition.x) && std::isfinite(c.m_vPosition.z)) << "frame " << frame;
    CZL_Camera* leaf = manager->GetLeafCamera();
    // The table is read in step with the frames, so its rows must rise by frame number. The 6 is
    // its length.
    if (next < 6 && frame == seen[next].frame) {
      ASSERT_NE(leaf, nullptr);
      EXPECT_EQ(leaf->GetNameId(), CObjectId(seen[next].camera)) << "frame " << frame;
      ++next;
    }
    // Past the blends into each pan.
    if (frame >= 30 && leaf != nullptr && leaf->GetNameId() == CObjectId("PreviewStartStraight")) {
      EXPECT_GE(c.m_vPosition.x, lastStraightX) << "the straight's pan moves along it, frame " << frame;
      lastStraightX = c.m_vPosition.x;
    }
    // The second pan begins at about frame 60, so by frame 95 it has run for more than a second
    // and the blend from the first no longer moves the eye.
    if (frame >= 95 && leaf != nullptr && leaf->GetNameId() == CObjectId("PreviewFirstTurn")) {
      EXPECT_NEAR(c.m_vPosition.x, 240.0f, 0.01f) << "from the turn's outside, frame " << frame;
      EXPECT_LT(c.m_vInterest.x, c.m_vPosition.x) << "looking into the turn";
    }
    if (ends.count > 0 && endedAt < 0) {
      endedAt = frame;
      // The test plays the part of the race state here and leaves the preview at the first event.
      // The loop runs on to frame 240, two seconds more, in which a second event would still be
      // counted.
      manager->UseGameCameras();
    }
  }
  EXPECT_GT(lastStraightX, 90.0f) << "the straight's pan reached its end";
  EXPECT_EQ(ends.count, 1) << "raised once: the race left the preview";
  // Three pans of 2 s end at frame 180. Two further frames are allowed for the set to notice the
  // end and raise the event.
  EXPECT_GE(endedAt, 180);
  EXPECT_LE(endedAt, 182) << "just after the 6 s of pans";
  CZL_Camera* leaf = manager->GetLeafCamera();
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf, manager->GetGameSet()->GetLeafCamera()) << "back on the game cameras";
  // Ends the subscription before the local objects go out of scope.
  handler.Leave();
}

// Without the race's naming a timed set ends silently: only the set named "TrackPreview" carries the
// race's end event, and only when it is a timed set.
TEST_F(RaceCameraFiles, OnlyATimedSetNamedTrackPreviewCarriesTheRacesEndEvent) {
  // The list names the two files written just below. A holds the right name on the wrong kind of
  // set, and B the right kind under another name, so each fails exactly one of the two conditions.
  ASSERT_TRUE(MakeImage("Data/Cameras/ExtraCameras.xml",
                        "<FileList><Files FileName=\"Data\\Cameras\\A.xml\"/><Files FileName=\"Data\\Cameras\\B.xml\"/>"
                        "</FileList>"));
  // A plain set named "TrackPreview" and a timed set of another name.
  ASSERT_TRUE(MakeImage("Data/Cameras/A.xml",
                        "<Camera m_uiClassId=\"9435308642590117014\" m_szCameraName=\"TrackPreview\"/>"));
  ASSERT_TRUE(MakeImage("Data/Cameras/B.xml",
                        "<Camera m_uiClassId=\"826088796733081013\" m_szCameraName=\"Preview\" m_bRepeat=\"0\"/>"));
  CZL_RaceViewManger views;
  views.LoadRaceCameras(nullptr, 1, nullptr);
  const CZL_CameraMng::SZL_Params* main = views.GetMainRecord();
  ASSERT_NE(main, nullptr);
  int found = 0;
  for (const CZL_Camera::SZL_Params* camera : main->m_psCameras) {
    if (camera == nullptr) continue;
    if (camera->m_szCameraName == CObjectId("TrackPreview") || camera->m_szCameraName == CObjectId("Preview")) ++found;
    // The cast picks out the timed sets whatever their names are, and each one found must have an
    // empty end event name.
    if (const auto* timed = dynamic_cast<const CZL_TimedCameraSet::SZL_Params*>(camera)) {
      EXPECT_TRUE(timed->m_sEndEventName.IsEmpty()) << "a timed set of another name keeps no end event";
    }
  }
  // Makes sure that both sets were loaded. Without this the loop above would also pass if neither
  // file had been read.
  EXPECT_EQ(found, 2);
  views.ReleaseRaceCameras();
}

}  // namespace racecameras_tests

namespace racecameras_tests {

// The highlight reel shows each clip on the camera its event chose among its detector's cameras: every
// name the sample highlight events give is a camera of the highlights set, in one view and in two, and
// leads to a camera that places the view (the finish line, the flying camera, the TV cameras, the chase
// camera), not to the set itself.
TEST_F(RaceCameraFiles, EveryCameraTheHighlightEventsChooseIsInTheHighlightsSet) {
  // The names are taken from the events file itself, so a camera name added there without a camera
  // to match makes this test fail.
  const std::string events = RaceSampleText("../Race/Highlights/HighlightEvents.xml");
  std::set<std::string> names;
  const std::string key = "CameraName=\"";
  for (size_t at = events.find(key); at != std::string::npos; at = events.find(key, at + 1)) {
    // The name runs from just behind the key to the next quote: CameraName="HL_Gate" gives
    // HL_Gate. The set keeps a name once, however many events use it.
    names.insert(events.substr(at + key.size(), events.find('"', at + key.size()) - at - key.size()));
  }
  // Also catches an events file that was not read: it would give no names at all, and the loops
  // below would pass without checking anything.
  ASSERT_EQ(names, (std::set<std::string>{"HL_Chase", "HL_Gate", "HL_Helicopter", "HL_TrackSide"}));
  for (int viewports : {1, 2}) {
    CZL_RaceViewManger views;
    views.LoadRaceCameras(nullptr, viewports, nullptr);
    for (int v = 0; v < viewports; ++v) {
      RaceCameraManager* manager = views.GetRaceManager(v);
      ASSERT_NE(manager, nullptr);
      CZL_CameraSet* highlights = manager->GetHighlightsSet();
      ASSERT_NE(highlights, nullptr);
      for (const std::string& name : names) {
        SCOPED_TRACE(name + ", " + std::to_string(viewports) + " view(s), view " + std::to_string(v));
        ASSERT_TRUE(highlights->SetNextCameraById(CObjectId(name.c_str())));
        // No update runs, so the pending leaf is asked for: the camera at the end of the chain
        // that the selection would show next.
        CZL_Camera* leaf = highlights->GetPendingLeafCamera();
        ASSERT_NE(leaf, nullptr);
        EXPECT_NE(leaf, static_cast<CZL_Camera*>(highlights));
        if (name == "HL_Gate") {
          EXPECT_NE(dynamic_cast<FinishlineCamera*>(leaf), nullptr);
        }
        if (name == "HL_Chase") {
          // The same object is expected, not a second camera with equal settings: the highlights
          // set leads to the chase camera that the game set holds.
          EXPECT_EQ(leaf, manager->GetGameSet()->GetChild(0)) << "the chase camera";
        }
      }
    }
  }
}

// The replay set's last steps show the race's special replay shot, a camera of the main record that
// the set holds by reference: stepping there shows that very camera.
TEST_F(RaceCameraFiles, TheReplaysLastStepsShowTheRacesSpecialShotAndItsCurveDrivenTvCameras) {
  for (const char* name : {"ExtraCameras.xml", "ReplaySpecialCamera.xml", "SampleTrack_CurveTvCameras.xml"}) {
    ASSERT_TRUE(MakeImage((std::string("Data/Cameras/") + name).c_str(), RaceSampleText(name))) << name;
  }
  RaceCameraWorld w;
  CZL_RaceViewManger views;
  views.LoadRaceCameras(nullptr, 1, nullptr, &w.world, nullptr, nullptr);
  RaceCameraManager* manager = views.GetRaceManager(0);
  ASSERT_NE(manager, nullptr);
  CZL_Camera* special = manager->FindByPath("ReplaySpecialCamera");
  ASSERT_NE(special, nullptr);
  ASSERT_NE(dynamic_cast<CZL_SplineTVCamera*>(special), nullptr);
  CZL_CameraSet* replay = manager->GetReplaySet();
  ASSERT_NE(replay, nullptr);
  ASSERT_EQ(replay->GetChildCount(), 10);
  auto* reference = dynamic_cast<CZL_CameraReferenceSet*>(replay->GetChild(7));
  ASSERT_NE(reference, nullptr);
  // The reference set has one child, which is the manager's own camera object. Its parent remains
  // the manager, so the reference can show the camera without taking it over.
  ASSERT_EQ(reference->GetChildCount(), 1);
  EXPECT_EQ(reference->GetChild(0), special);
  EXPECT_EQ(special->GetParent(), static_cast<CZL_CameraSet*>(manager)) << "it stays the race's own";

  views.Update(0.0f);
  manager->UseReplayCameras();
  for (int frame = 1; frame <= 3; ++frame) views.Update(static_cast<float>(frame) / 30.0f);
  // Each step is followed by an update, because the change takes effect there. Starting from child
  // 0, seven steps reach child 7, while the time moves on by one frame each, from 4/30 to 10/30 s.
  for (int step = 0; step < 7; ++step) {
    manager->NextReplayCamera();
    views.Update(static_cast<float>(4 + step) / 30.0f);
  }
  EXPECT_EQ(replay->GetCurrentChild(), reference);
  // The leaf is followed through the reference, so it is the special camera itself and not the set
  // that refers to it.
  EXPECT_EQ(manager->GetLeafCamera(), special);
  // The step after it shows the track's curve-driven TV cameras, a set of the race's own too: its
  // sixteen spline-attached cameras, each with its eye path in the frame of the rider's place on the
  // track, its offset and its zoom.
  auto* curveTv = dynamic_cast<CZL_SplineCameraSet*>(manager->FindByPath("CurveTvCameras"));
  ASSERT_NE(curveTv, nullptr);
  ASSERT_EQ(curveTv->GetChildCount(), 16);
  // Looks at the records and not at running cameras. Each must have its path, offset and zoom, and
  // the path must be relative to the spline, or the eye would not follow the rider along the
  // track.
  for (int i = 0; i < curveTv->GetChildCount(); ++i) {
    const auto* camera = dynamic_cast<const CZL_SplineAttachedCamera::SZL_Params*>(curveTv->GetChild(static_cast<unsigned>(i))->GetParams());
    ASSERT_NE(camera, nullptr) << i;
    const auto* path = dynamic_cast<const CZL_BehavAnimPosition::SZL_Params*>(
        camera->FindBehaviourRecord(GetCameraTypeId(ECameraType::BehavAnimPosition)));
    ASSERT_NE(path, nullptr) << i;
    EXPECT_EQ(path->m_ePositionTargetType, eTargetSpline) << i;
    EXPECT_NE(camera->FindBehaviourRecord(GetCameraTypeId(ECameraType::BehavAnimOffset)), nullptr) << i;
    EXPECT_NE(camera->FindBehaviourRecord(GetCameraTypeId(ECameraType::BehavAnimZoom)), nullptr) << i;
  }
  manager->NextReplayCamera();
  // The clock carries on from the loop's last 10/30 s in single frames. A repeated or earlier time
  // would bring in the rules for backward steps.
  views.Update(11.0f / 30.0f);
  auto* curveReference = dynamic_cast<CZL_CameraReferenceSet*>(replay->GetChild(8));
  ASSERT_NE(curveReference, nullptr);
  EXPECT_EQ(replay->GetCurrentChild(), curveReference);
  ASSERT_EQ(curveReference->GetChildCount(), 1);
  EXPECT_EQ(curveReference->GetChild(0), curveTv);
  // The last step shows the main record's finish-line camera, the race's own as well.
  manager->NextReplayCamera();
  views.Update(12.0f / 30.0f);
  auto* finishReference = dynamic_cast<CZL_CameraReferenceSet*>(replay->GetChild(9));
  ASSERT_NE(finishReference, nullptr);
  EXPECT_EQ(replay->GetCurrentChild(), finishReference);
  CZL_Camera* finish = manager->FindByPath("FinishlineCamera");
  ASSERT_NE(dynamic_cast<FinishlineCamera*>(finish), nullptr);
  ASSERT_EQ(finishReference->GetChildCount(), 1);
  EXPECT_EQ(finishReference->GetChild(0), finish);
  EXPECT_EQ(manager->GetLeafCamera(), finish);
  // One step more comes back to the flying camera's reel.
  manager->NextReplayCamera();
  views.Update(13.0f / 30.0f);
  // The replay set has ten children, so the step after index 9 wraps round to 0.
  EXPECT_EQ(replay->GetCurrentIndex(), 0u);
}

}  // namespace racecameras_tests
