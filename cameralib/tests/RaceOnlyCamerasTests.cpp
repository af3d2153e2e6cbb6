// The cameras that exist only for races: the start-light camera stepping its children with the
// lights, the finish camera gliding between two framings, and the helmet view through the rider's
// head joint with its late pass.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ProbeCameras.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraMng.h"
#include "cameralib/cameras/Factories.h"
#include "cameralib/race/CameraConfigFiles.h"
#include "cameralib/race/FinishlineCamera.h"
#include "cameralib/race/RaceCameraBehaviours.h"
#include "kiv/meta/MetadataRegistry.h"
#include "cameralib/race/RiderHeadCamera.h"
#include "cameralib/race/SemaphoreCamera.h"
#include "cameralib/SmoothingBehaviours.h"
#include "cameralib/tracks/TimedCameras.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/queries/QueryResultAccess.h"
#include "screens/CommonHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Action.h"
#include "kiv/render/Camera.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace race_only_cameras_tests {

using namespace cameralib;

// Drives the race cameras, two camera behaviours and the code that loads and queries their
// records, and checks the results against numbers worked out by hand. The fixtures take a record
// from XML or build it in memory, have the game's factory or the camera manager make the camera
// from it, then feed frames through a camera context that carries target, position, interest and
// field of view from one step to the next. Cameras and behaviours keep pointing at their records,
// so a record has to outlive whatever was built from it, and many tests edit a live record between
// two updates to change the outcome.
class RaceOnlyCameraFile : public xmltest::XmlFolderTest {
 protected:
  // P has to be the record type the element describes, because the cast from the reader's result
  // is unchecked. The caller takes over the returned record: it is deleted by hand or handed to a
  // parent set.
  template <class P>
  P* Read(const std::string& element) {
    CZL_XmlDoc* doc = Parse("Data/Cameras/RaceOnly.xml", "<?xml version=\"1.0\"?>\n" + element);
    // Text that does not parse ends here with null, which the callers catch with ASSERT_NE before
    // they use the record.
    if (doc == nullptr) return nullptr;
    XmlMetadataReader reader;
    // The null second argument passes no existing record, so the reader makes a new one from P's
    // metadata instead of filling one in.
    return static_cast<P*>(reader.ReadElement(doc->GetRoot(), nullptr, P::GetMetadata()));
  }
};

// ---- the start-light camera ----

TEST(SemaphoreCamera, TheEasedProgressPassesTheMiddleAndItsSlopes) {
  // The last three arguments here are the record's default speeds 1, 0 and 1, so these checks
  // cover the curve a camera follows when its XML names no speeds.
  EXPECT_FLOAT_EQ(SemaphoreCamera::EaseProgress(0.0f, 1.0f, 0.0f, 1.0f), 0.0f);
  EXPECT_FLOAT_EQ(SemaphoreCamera::EaseProgress(0.5f, 1.0f, 0.0f, 1.0f), 0.5f);
  EXPECT_FLOAT_EQ(SemaphoreCamera::EaseProgress(1.0f, 1.0f, 0.0f, 1.0f), 1.0f);
  // Slope 0 at the middle: the progress pauses there. Each half runs on u = 2h, so a speed of 1 at
  // the ends is a slope of 2 in h.
  const float e = 1e-3f;
  // Measures the slope as a difference quotient between two nearby points. The step of 0.001 is
  // small enough for the 0.01 tolerance and still large enough that float rounding does not swamp
  // the difference.
  const auto slope = [](float h0, float h1) {
    return (SemaphoreCamera::EaseProgress(h1, 1.0f, 0.0f, 1.0f) - SemaphoreCamera::EaseProgress(h0, 1.0f, 0.0f, 1.0f)) /
           (h1 - h0);
  };
  // This one straddles the middle, from 0.499 to 0.501, so both halves of the curve have to
  // flatten out where they join.
  EXPECT_NEAR(slope(0.5f - e, 0.5f + e), 0.0f, 0.01f);
  EXPECT_NEAR(slope(0.0f, e), 2.0f, 0.01f);
  EXPECT_NEAR(slope(1.0f - e, 1.0f), 2.0f, 0.01f);
  // Rising all along.
  float last = -1.0f;
  // Samples 0, 0.05 and so on up to 1. The comparison admits equal neighbours, since the curve is
  // nearly flat around the middle, and the start value of -1 lets the first sample pass.
  for (int i = 0; i <= 20; ++i) {
    const float m = SemaphoreCamera::EaseProgress(i / 20.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_GE(m, last) << i;
    last = m;
  }
}

// Holds one start-light camera and the record it was made from. A test calls Build once, as
// TearDown deletes just the last pair the two pointers refer to.
class SemaphoreTree : public RaceOnlyCameraFile {
 protected:
  // A semaphore camera of grouping g with timed children of the given durations.
  SemaphoreCamera* Build(int grouping, std::initializer_list<float> childDurations) {
    record = MemNew<SemaphoreCamera::SZL_Params>();
    record->SetNameId("SemaphoreCamera");
    record->m_iPhaseGrouping = grouping;
    int i = 0;
    // The order of the durations is the order of the children, and so the group number each child
    // answers to: the first child plays group 0, the second group 1.
    for (float d : childDurations) {
      auto* child = MemNew<CZL_TimedCamera::SZL_Params>();
      child->SetNameId(("Move" + std::to_string(i++)).c_str());
      child->m_fDomainDuration = d;
      record->AddCamera(child);
    }
    // The factory picks the class from the record, and the cast relies on that pick. A null result
    // passes through, so tests check Build's return before touching the camera.
    camera = static_cast<SemaphoreCamera*>(CZL_CameraFactory::Instance()->Create(record));
    return camera;
  }
  // The camera goes before its record because it still refers to it, and the base fixture's own
  // clean-up comes last.
  void TearDown() override {
    DeleteObject(camera);
    DeleteObject(record);
    RaceOnlyCameraFile::TearDown();
  }
  // Gives null when the child is not a timed camera, so a wrong child type shows up as a null
  // pointer and not as a misread object.
  CZL_TimedCamera* Child(int i) const { return dynamic_cast<CZL_TimedCamera*>(camera->GetChild(i)); }

  SemaphoreCamera::SZL_Params* record = nullptr;
  SemaphoreCamera* camera = nullptr;
  SZL_CameraData context;
};

TEST_F(SemaphoreTree, FivePhasesInGroupsOfTwoRunThreeChildrenAtTheEasedTime) {
  ASSERT_NE(Build(2, {8.0f, 8.0f, 8.0f}), nullptr) << "the game's factory makes it";
  ASSERT_EQ(camera->GetChildCount(), 3);
  camera->Activate(context);
  // With a grouping of 2 these make groups of 1 + 2 = 3 s, 1 + 3 = 4 s and 2 s. Five phases do not
  // divide evenly, so the last group holds a single phase.
  const float durations[] = {1.0f, 2.0f, 1.0f, 3.0f, 2.0f};
  // The lengths go in after Activate, which outside a race leaves the list empty, so the test
  // plays the part of the race here.
  for (float d : durations) camera->GetDurations().PushBack(d);

  struct Case {
    int phase;
    float elapsed;
    int group;
    float h;  // progress through the group
  } cases[] = {
      {0, 0.5f, 0, 0.5f / 3.0f}, {1, 1.0f, 0, 2.0f / 3.0f},  // phases 0-1: 3 s
      {2, 0.0f, 1, 0.0f},        {3, 1.0f, 1, 2.0f / 4.0f},  // phases 2-3: 4 s; in phase 3: (1 + 1) / 4
      {4, 1.5f, 2, 0.75f},                                   // phase 4 alone
  };
  for (const Case& c : cases) {
    // The three values are the current phase, the seconds spent in it and the number of phases.
    // Phase 3 belongs to group 3 / 2 = 1, and the 1 s of phase 2 counts as already elapsed there.
    camera->ApplyLights(context, {c.phase, c.elapsed, 5});
    EXPECT_EQ(camera->GetPendingIndex(), static_cast<unsigned>(c.group)) << c.phase;
    EXPECT_EQ(camera->GetLastGroup(), c.group) << c.phase;
    const float m = SemaphoreCamera::EaseProgress(c.h, 1.0f, 0.0f, 1.0f);
    // The child's time is the eased progress times its own 8 s length, not the lights' seconds: a
    // group of 3 s and one of 2 s both play the whole move.
    EXPECT_NEAR(Child(c.group)->GetElapsed(), m * 8.0f, 1e-4f) << c.phase;
  }
  // Child 1 was last set by the phase 3 row, and the phase 4 row that followed drove child 2. Its
  // time is therefore still the eased 0.5 times 8 s = 4 s.
  EXPECT_NEAR(Child(1)->GetElapsed(), 4.0f, 1e-5f) << "halfway through the group is halfway through the move";

  // Past the last group nothing changes.
  camera->ApplyLights(context, {6, 0.0f, 5});
  // Phase 6 falls in group 6 / 2 = 3, and there is no child 3, so both the pending child and the
  // last group stay at 2.
  EXPECT_EQ(camera->GetPendingIndex(), 2u);
  EXPECT_EQ(camera->GetLastGroup(), 2);
}

TEST_F(SemaphoreTree, AGroupingBelowOneAndAGroupOfNoLengthStaySafe) {
  // A grouping of 0 used as it stands would divide the phase number by zero.
  ASSERT_NE(Build(0, {4.0f, 4.0f}), nullptr);
  camera->Activate(context);
  camera->GetDurations().PushBack(2.0f);
  camera->GetDurations().PushBack(0.0f);
  // Phase 1 has a length of 0 s, so its progress would be 0 / 0. It counts as 1 instead, which
  // puts the 4 s child at its end.
  camera->ApplyLights(context, {1, 0.0f, 2});
  EXPECT_EQ(camera->GetPendingIndex(), 1u) << "grouping 0 counts as one phase per child";
  EXPECT_FLOAT_EQ(Child(1)->GetElapsed(), 4.0f) << "a group of no length is complete";
  camera->ApplyLights(context, {0, 1.0f, 2});
  // Group 0 is phase 0 alone: 1 s of 2 s is 0.5, which the easing keeps at 0.5, and 0.5 times 4 s
  // gives 2 s.
  EXPECT_FLOAT_EQ(Child(0)->GetElapsed(), 2.0f);
  // Phases the durations do not list count as absent: no length either.
  camera->GetDurations().Clear();
  camera->ApplyLights(context, {0, 1.0f, 2});
  // Checked before the exact value because a division by the missing length would give infinity or
  // NaN, and this line names that failure plainly.
  EXPECT_TRUE(std::isfinite(Child(0)->GetElapsed()));
  EXPECT_FLOAT_EQ(Child(0)->GetElapsed(), 4.0f);
}

TEST_F(SemaphoreTree, OutsideARaceItIsAPlainSetAndTheRecordReads) {
  // The values all differ from the defaults checked below, so an attribute the reader skipped
  // could not pass unnoticed.
  auto* read = Read<SemaphoreCamera::SZL_Params>(
      "<SemaphoreCamera m_iPhaseGrouping=\"3\" m_fStartSpeed=\"0.5\" m_fMiddleSpeed=\"0.25\" m_fEndSpeed=\"2\"/>");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->m_iPhaseGrouping, 3);
  EXPECT_FLOAT_EQ(read->m_fStartSpeed, 0.5f);
  EXPECT_FLOAT_EQ(read->m_fMiddleSpeed, 0.25f);
  EXPECT_FLOAT_EQ(read->m_fEndSpeed, 2.0f);
  EXPECT_EQ(read->GetClassID(), SemaphoreCamera::TypeId());
  DeleteObject(read);
  SemaphoreCamera::SZL_Params defaults;
  EXPECT_EQ(defaults.m_iPhaseGrouping, 2);
  EXPECT_FLOAT_EQ(defaults.m_fStartSpeed, 1.0f);
  EXPECT_FLOAT_EQ(defaults.m_fMiddleSpeed, 0.0f);
  EXPECT_FLOAT_EQ(defaults.m_fEndSpeed, 1.0f);

  ASSERT_NE(Build(2, {4.0f, 4.0f}), nullptr);
  camera->Activate(context);
  EXPECT_EQ(camera->GetDurations().Count(), 0) << "no race: no lights";
  // Gives the second child a time of its own, so that an update which wrongly drove or rewound the
  // children would show as a change from 1 s.
  Child(1)->SetTime(1.0f, 4.0f);
  camera->Update(context);
  EXPECT_EQ(camera->GetPendingIndex(), 0u) << "nothing picks a group";
  EXPECT_FLOAT_EQ(Child(0)->GetElapsed(), 0.0f);
  EXPECT_FLOAT_EQ(Child(1)->GetElapsed(), 1.0f);
}

// ---- the finish camera ----

class FinishTree : public RaceOnlyCameraFile {
 protected:
  // Reads both framings through the XML reader, so the nested state elements are covered as well,
  // and activates the camera so that a test starts at glide time 0. A fatal check here stops the
  // test before its body runs.
  void SetUp() override {
    RaceOnlyCameraFile::SetUp();
    record = Read<FinishlineCamera::SZL_Params>(R"(<FinishlineCamera m_fTransitionDuration="1.5">
      <m_InitialState m_fDistanceFromTarget="10" m_fHorizontalOffset="6" m_fVerticalOffset="1" m_fDegRoll="0"
                      m_fDegFocal="40" m_vIntereset="0,1,0"/>
      <m_FinalState m_fDistanceFromTarget="20" m_fHorizontalOffset="0" m_fVerticalOffset="3" m_fDegRoll="10"
                    m_fDegFocal="60" m_vIntereset="2,0,4"/>
    </FinishlineCamera>)");
    ASSERT_NE(record, nullptr);
    camera = static_cast<FinishlineCamera*>(CZL_CameraFactory::Instance()->Create(record));
    ASSERT_NE(camera, nullptr) << "the game's factory makes it";
    camera->Activate(context);
  }
  void TearDown() override {
    DeleteObject(camera);
    DeleteObject(record);
    RaceOnlyCameraFile::TearDown();
  }
  // One frame at the finish point (100, 0, 50) with the track along +z.
  void Frame(float step) {
    // The step goes in through the context, and the camera advances its clock by it after showing
    // the current moment. The framing a frame shows is thus the one reached by the steps before
    // it.
    context.m_fTimeStep = step;
    camera->Frame(context, {100.0f, 0.0f, 50.0f}, {0.0f, 0.0f, 1.0f});
  }
  // Looks the action up by name in the record type's metadata and runs it on the record, not on
  // the camera. The camera notices the request at its next update, so a test has to update before
  // it looks at the move time. An unknown name gives false.
  bool InvokeAction(const char* name) {
    const KIV::Metadata::Action* action =
        FinishlineCamera::SZL_Params::GetMetadata()->GetAction(name);
    return action != nullptr && action->Invoke(record);
  }

  FinishlineCamera::SZL_Params* record = nullptr;
  FinishlineCamera* camera = nullptr;
  SZL_CameraData context;
};

TEST_F(FinishTree, HalfwayThroughTheGlideEveryValueIsTheAverage) {
  EXPECT_EQ(record->m_InitialState.m_fDistanceFromTarget, 10.0f);
  EXPECT_EQ(record->m_FinalState.m_vIntereset.z, 4.0f);
  Frame(0.75f);  // shows time 0, then moves on to 0.75 s
  // Side axis (0, 1, 0) x (0, 0, 1) = (1, 0, 0). At 0: J = sqrt(100 - 36) = 8.
  EXPECT_NEAR(context.m_vPosition.x, 106.0f, 1e-4f);
  // The height offset is added on its own and takes no part in the square root: distance 10 and
  // side offset 6 leave 8 along the track whatever the height is.
  EXPECT_NEAR(context.m_vPosition.y, 1.0f, 1e-4f);
  EXPECT_NEAR(context.m_vPosition.z, 58.0f, 1e-4f);
  Frame(0.75f);
  // At 0.75 s of 1.5 s: d 15, h 3, v 2, J = sqrt(225 - 9); interest halfway (1, 0.5, 52).
  EXPECT_NEAR(context.m_vPosition.x, 103.0f, 1e-4f);
  EXPECT_NEAR(context.m_vPosition.y, 2.0f, 1e-4f);
  // The root is taken of the blended values, 15 and 3, which gives 14.697. Blending the two
  // finished positions would instead give (8 + 20) / 2 = 14, so the tolerance tells the two
  // methods apart.
  EXPECT_NEAR(context.m_vPosition.z, 50.0f + std::sqrt(216.0f), 1e-3f);
  // The interest is relative to the finish point: halfway between (0, 1, 0) and (2, 0, 4) is (1,
  // 0.5, 2), and adding (100, 0, 50) gives the expected point.
  EXPECT_NEAR(context.m_vInterest.x, 101.0f, 1e-4f);
  EXPECT_NEAR(context.m_vInterest.y, 0.5f, 1e-4f);
  EXPECT_NEAR(context.m_vInterest.z, 52.0f, 1e-4f);
  // The record holds degrees and the context radians; the average of 40 and 60 degrees is 50.
  EXPECT_NEAR(context.m_fFov, 50.0f * 0.01745329238474369f, 1e-6f);
  EXPECT_NEAR(context.GetRoll(), 5.0f * 0.01745329238474369f, 1e-3f);
  // Past its end the final framing holds.
  for (int i = 0; i < 4; ++i) Frame(0.5f);
  EXPECT_NEAR(context.m_vPosition.x, 100.0f, 1e-4f);
  EXPECT_NEAR(context.m_vPosition.y, 3.0f, 1e-4f);
  // The final state has no side offset, so its whole distance of 20 lies along the track: 50 + 20
  // = 70.
  EXPECT_NEAR(context.m_vPosition.z, 70.0f, 1e-4f);
  EXPECT_NEAR(context.m_fFov, 60.0f * 0.01745329238474369f, 1e-6f);
}

TEST_F(FinishTree, TheActionsRestartJumpAndPause) {
  // The glide starts out playing, so the first call pauses it and the second one further down
  // resumes it.
  EXPECT_TRUE(InvokeAction("PlayPause"));
  EXPECT_FALSE(record->m_bPlaying);
  // "MoveEnd" on a paused glide jumps to the final framing on the next update.
  EXPECT_TRUE(InvokeAction("MoveEnd"));
  camera->Update(context);
  EXPECT_FLOAT_EQ(camera->GetMoveTime(), 1.5f);
  // Shows that the update used up the request: -1 marks that none is pending. A request left in
  // place would send the glide back to the same time on the next update too.
  EXPECT_EQ(record->m_fRestartTime, -1.0f);
  // Besides testing the pause, this leaves a step of 1 s in the context, which the plain Update
  // below reuses.
  Frame(1.0f);
  EXPECT_FLOAT_EQ(camera->GetMoveTime(), 1.5f) << "paused";
  EXPECT_NEAR(context.m_vPosition.z, 70.0f, 1e-4f);
  EXPECT_TRUE(InvokeAction("MoveStart"));
  EXPECT_TRUE(InvokeAction("PlayPause"));
  EXPECT_TRUE(record->m_bPlaying);
  camera->Update(context);
  // The last frame left a step of 1 s, so the expected time is 1 s: the restart to 0 comes first
  // and the step is added in the same update.
  EXPECT_FLOAT_EQ(camera->GetMoveTime(), context.m_fTimeStep) << "restarted at 0, then one step";
  EXPECT_FALSE(InvokeAction("NoSuchAction"));
}

TEST_F(FinishTree, AShortDistanceAndAGlideOfNoLengthStayFinite) {
  // Distance 1 beside an offset of 4: the eye stands beside the finish point.
  record->m_InitialState.m_fDistanceFromTarget = 1.0f;
  record->m_InitialState.m_fHorizontalOffset = 4.0f;
  Frame(0.0f);
  // The distance along the track would be the root of 1 - 16 = -15. It counts as 0, so the eye
  // keeps its side offset of 4 and its z stays that of the finish point.
  EXPECT_NEAR(context.m_vPosition.x, 104.0f, 1e-4f);
  EXPECT_NEAR(context.m_vPosition.z, 50.0f, 1e-4f);
  // No transition time: the final framing at once.
  record->m_fTransitionDuration = 0.0f;
  camera->Activate(context);
  Frame(0.0f);
  EXPECT_NEAR(context.m_vPosition.z, 70.0f, 1e-4f);
  EXPECT_TRUE(std::isfinite(context.m_vPosition.x));
  // A negative length has to behave like zero. The height of 3 is that of the final state; the
  // initial one has 1.
  record->m_fTransitionDuration = -2.0f;
  Frame(0.0f);
  EXPECT_NEAR(context.m_vPosition.y, 3.0f, 1e-4f);
}

TEST_F(FinishTree, AFramedTargetIsSeenInTheMatrixOfTheStart) {
  probe::ScriptedTarget rider;
  rider.Place(7.0f, 1.0f, 9.0f);
  // SetUp activated the camera before there was a target, so the target has to be in place before
  // the second Activate below for its frame to be captured.
  context.m_pTarget = &rider;
  record->m_FinalState.m_bFrameTarget = true;
  record->m_FinalState.m_vIntereset = {0.0f, 1.0f, 0.0f};
  // Without a transition the first frame already shows the final state, the one that frames the
  // target.
  record->m_fTransitionDuration = 0.0f;
  camera->Activate(context);  // the start matrix is the rider's frame now
  // Moves the rider far away after the capture. An interest that followed the live target would
  // end up near x = 500 instead of 7.
  rider.Place(500.0f, 0.0f, 0.0f);
  Frame(0.0f);
  EXPECT_NEAR(context.m_vInterest.x, 7.0f, 1e-4f);
  // The interest (0, 1, 0) is read in the captured frame at (7, 1, 9), which gives (7, 2, 9).
  EXPECT_NEAR(context.m_vInterest.y, 2.0f, 1e-4f);
  EXPECT_NEAR(context.m_vInterest.z, 9.0f, 1e-4f);
}

// ---- the helmet view ----

// A target whose head joint the test moves; a refresh takes the pending joint.
class HeadTarget : public probe::ScriptedTarget {
 public:
  // Null stands for a rider without a head joint, whatever the two matrices hold.
  const KIV::GMatrix* GetJointMatrix() const override { return m_bHasJoint ? &m_Joint : nullptr; }
  // Keeping the pending matrix apart lets a test tell whether a pass asked for a refresh or read
  // the joint left over from the frame before.
  void RefreshJointMatrix() override { m_Joint = m_Pending; }
  KIV::GMatrix m_Joint = KIV::GMatrix::IDENTITY;
  KIV::GMatrix m_Pending = KIV::GMatrix::IDENTITY;
  bool m_bHasJoint = true;
};

// A joint whose right row is r, up row u, forward row f at position p.
KIV::GMatrix Joint(KIV::GVector3 r, KIV::GVector3 u, KIV::GVector3 f, KIV::GVector3 p) {
  // Starting from identity leaves the fourth column at 0, 0, 0, 1, which the loop does not write.
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  const KIV::GVector3 rows[4] = {r, u, f, p};
  for (int i = 0; i < 4; ++i) {
    m.m[i][0] = rows[i].x;
    m.m[i][1] = rows[i].y;
    m.m[i][2] = rows[i].z;
  }
  return m;
}

TEST(RiderHeadCamera, TheFixFactorKeepsOrLevelsTheHeadsPitch) {
  // A head pitched down by 30 degrees; the animation's joint has its right row along the view's up
  // and its up row against the view's right.
  const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
  // Row vectors of a head tilted about the x axis: sin 30 degrees is 0.5, so the forward row is
  // about (0, -0.5, 0.866) and the up row stays perpendicular to it.
  const KIV::GVector3 forward{0.0f, -s, c};
  const KIV::GVector3 viewUp{0.0f, c, s};
  const KIV::GMatrix joint = Joint(viewUp, {-1.0f, 0.0f, 0.0f}, forward, {3.0f, 2.0f, 1.0f});
  struct Case {
    float fix;
    float forwardY;
  } cases[] = {{0.0f, -s}, {1.0f, 0.0f}, {0.5f, -std::sin(0.2617994f)}};
  // The factor works on the angle, not on the sine: half of 30 degrees gives -sin 15 = -0.2588,
  // while half of the sine would be -0.25, far outside the tolerance.
  for (const Case& k : cases) {
    const KIV::GMatrix head = RiderHeadCamera::HeadFrame(joint, k.fix);
    EXPECT_NEAR(head.m[2][1], k.forwardY, 1e-4f) << k.fix;
    EXPECT_NEAR(head.m[3][0], 3.0f, 1e-6f);
    // Orthonormal, the right row along +x.
    EXPECT_NEAR(head.m[0][0], 1.0f, 1e-4f) << k.fix;
    const float dot = head.m[1][0] * head.m[2][0] + head.m[1][1] * head.m[2][1] + head.m[1][2] * head.m[2][2];
    EXPECT_NEAR(dot, 0.0f, 1e-5f) << k.fix;
  }
  // Looking straight down there is no horizontal: the pitch stays.
  const KIV::GMatrix down = Joint({0, 0, -1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 0});
  // The forward row has no horizontal part to level towards, so a fix of 1, which would otherwise
  // bring its y to 0, leaves it at -1.
  EXPECT_NEAR(RiderHeadCamera::HeadFrame(down, 1.0f).m[2][1], -1.0f, 1e-5f);
}

// Runs the helmet camera inside a real camera manager, since its late pass depends on the
// manager's list of late cameras.
class HeadCameraTree : public RaceOnlyCameraFile {
 protected:
  void SetUp() override {
    RaceOnlyCameraFile::SetUp();
    root.SetNameId("Root");
    head = Read<RiderHeadCamera::SZL_Params>(
        R"(<RiderHeadCamera m_vPosition="0,0.1,0" m_fDegFocal="70" m_bShowRider="true" m_bShowHelmet="false"/>)");
    ASSERT_NE(head, nullptr);
    head->SetNameId("Helmet");
    // The record joins the root before the root goes to the manager, so that the whole tree is
    // there when the manager takes it.
    root.AddCamera(head);
    manager.SetParams(&root);
    manager.ReloadBehaviours();
    manager.AttachBehaviours(&manager);
    // The manager's context keeps a bare pointer to the rider. The member order below destroys the
    // manager first, so that pointer stays valid as long as the manager exists.
    manager.GetCameraData().m_pTarget = &rider;
    engineCamera.SetViewport(0, 0, 1280, 720, 0.0f, 1.0f);
  }
  // One update of the manager at 60 frames per second, without the late pass; a test that wants
  // that pass calls RunLateCameras itself.
  void Frame() {
    SZL_CameraFrame frame;
    frame.m_pEngineCamera = &engineCamera;
    frame.m_fRealTimeStep = 1.0f / 60.0f;
    frame.m_fGameTimeStep = 1.0f / 60.0f;
    manager.Update(frame);
  }

  CZL_CameraMng::SZL_Params root;  // outlives the manager
  HeadTarget rider;
  KIV::CCamera engineCamera{0};
  CZL_CameraMng manager{"HeadCams", 0, nullptr};
  RiderHeadCamera::SZL_Params* head = nullptr;
};

TEST_F(HeadCameraTree, ItLooksThroughTheHeadAndItsLatePassTakesTheHeadAsItIsNow) {
  EXPECT_FLOAT_EQ(head->m_vInterest.z, 1.0f) << "looking along the head by default";
  rider.m_Joint = Joint({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10.0f, 1.5f, 20.0f});
  Frame();
  auto* camera = dynamic_cast<RiderHeadCamera*>(manager.GetLeafCamera());
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(manager.GetLateCameraCount(), 1) << "an active helmet view is a late camera";
  const SZL_CameraData& view = manager.GetCameraData();
  EXPECT_NEAR(view.m_vPosition.x, 10.0f, 1e-4f);
  // The joint's height 1.5 plus the record's 0.1 along the head's up axis.
  EXPECT_NEAR(view.m_vPosition.y, 1.6f, 1e-4f);
  EXPECT_NEAR(view.m_vPosition.z, 20.0f, 1e-4f);
  // The default interest (0, 0, 1) is measured from the joint, not from the eye: 20 + 1 = 21, at
  // the joint's height of 1.5.
  EXPECT_NEAR(view.m_vInterest.z, 21.0f, 1e-4f);
  EXPECT_NEAR(view.m_vUp.y, 1.0f, 1e-4f);
  EXPECT_NEAR(view.m_fFov, 70.0f * 0.01745329238474369f, 1e-6f);
  EXPECT_TRUE(view.m_TargetFrame.m_bShowRider);
  EXPECT_FALSE(view.m_TargetFrame.m_bShowHelmet);
  // The XML names neither the cockpit nor the target flag, so these two come from the record's
  // defaults.
  EXPECT_TRUE(view.m_TargetFrame.m_bShowCockpit);
  EXPECT_FALSE(view.m_TargetFrame.m_bShowTarget);

  // The animation moved the head after the cameras ran: the late pass puts the engine camera there.
  rider.m_Pending = Joint({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10.0f, 1.5f, 25.0f});
  manager.RunLateCameras(&engineCamera);
  // Row-major floats: elements 12 to 14 hold the position and 8 to 10 the forward row.
  const float* local = engineCamera.GetLocalMatrix();
  EXPECT_NEAR(local[12], 10.0f, 1e-4f);
  EXPECT_NEAR(local[13], 1.6f, 1e-4f);
  // The joint stood at z = 20 when the manager updated and reaches 25 by a refresh alone, so this
  // value proves that the late pass refreshed the joint before reading it.
  EXPECT_NEAR(local[14], 25.0f, 1e-4f);
  // Towards the interest 0.1 m below the eye and 1 m ahead.
  EXPECT_NEAR(local[10], 1.0f / std::sqrt(1.01f), 1e-4f);
  // Eye to interest is (0, -0.1, 1) with length sqrt(1.01), so the normalised forward row is about
  // (0, -0.0995, 0.995).
  EXPECT_NEAR(local[9], -0.1f / std::sqrt(1.01f), 1e-4f);

  // Leaving the camera takes it off the late list.
  SZL_CameraData& context = manager.GetCameraData();
  camera->Deactivate(context);
  EXPECT_EQ(manager.GetLateCameraCount(), 0);
}

TEST_F(HeadCameraTree, WithoutAHeadJointTheViewAndTheEngineCameraStayAsTheyWere) {
  // Set before the first frame, so the camera starts without a joint and has no earlier head
  // position to fall back on.
  rider.m_bHasJoint = false;
  Frame();
  const KIV::GVector3 before = manager.GetCameraData().m_vPosition;
  Frame();
  EXPECT_EQ(manager.GetCameraData().m_vPosition.x, before.x);
  float kept[16];
  // Copies the numbers, because the pointer refers to the engine camera's own matrix and would
  // show a change on both sides of the comparison.
  for (int i = 0; i < 16; ++i) kept[i] = engineCamera.GetLocalMatrix()[i];
  rider.m_Pending = Joint({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1.0f, 1.0f, 1.0f});
  manager.RunLateCameras(&engineCamera);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(engineCamera.GetLocalMatrix()[i], kept[i]) << i;
  // The stricter case: no target to ask for a joint at all. The view just has to come through with
  // finite numbers.
  manager.GetCameraData().m_pTarget = nullptr;
  Frame();
  EXPECT_TRUE(std::isfinite(manager.GetCameraData().m_vPosition.x));
}

// ---- the helmet matrix ----

// A published offset the helmet behaviour's query finds.
struct HelmetOffset {
  KIV::GVector3 value;
  static KIV::Metadata::Class* GetMetadata();
};
KIV::Metadata::Class* HelmetOffset::GetMetadata() {
  // The count 1 matches the single property added. The name "Value" is what the query text further
  // down ends in, so the two have to change together.
  return DescribeClass<HelmetOffset, 1>({"RaceOnlyCamerasTests::HelmetOffset"}, [](ClassProperties& p) {
    p.Add<GVector3>("Value", offsetof(HelmetOffset, value), sizeof(KIV::GVector3));
  });
}

TEST(HelmetCamBehav, TheViewsFrameWithAFixedAndAQueriedOffset) {
  CZL_HelmetCamBehav::SZL_Params record;
  // Made by the factory, so it goes back through the factory's Destroy at the end of the test.
  CZL_Behaviour* made = CZL_BehaviourFactory::Instance()->Create(&record);
  auto* helmet = dynamic_cast<CZL_HelmetCamBehav*>(made);
  ASSERT_NE(helmet, nullptr) << "the game's behaviour factory makes it";
  // The bike faces +x; the view looks along +z from (1, 2, 3).
  probe::ScriptedTarget bike;
  bike.m_Frame = KIV::GMatrix::IDENTITY;
  // Turns the bike a quarter away from the view, so an offset applied along the view's axes by
  // mistake would land on another coordinate than one applied along the bike's.
  bike.m_Frame.m[0][0] = 0.0f;
  bike.m_Frame.m[0][2] = -1.0f;  // right = -z
  bike.m_Frame.m[2][0] = 1.0f;
  bike.m_Frame.m[2][2] = 0.0f;  // forward = +x
  SZL_CameraData context;
  context.m_pTarget = &bike;
  context.m_vPosition = {1.0f, 2.0f, 3.0f};
  context.m_vInterest = {1.0f, 2.0f, 13.0f};
  helmet->Update(context);
  // Defaults: the plain look-at frame.
  EXPECT_FLOAT_EQ(context.m_HelmetMatrix.m[2][2], 1.0f);
  EXPECT_FLOAT_EQ(context.m_HelmetMatrix.m[1][1], 1.0f);
  EXPECT_FLOAT_EQ(context.m_HelmetMatrix.m[0][0], 1.0f);
  EXPECT_FLOAT_EQ(context.m_HelmetMatrix.m[3][2], 3.0f);

  // A fixed (0, 1, 0) lifts it 1 m whatever the view; a queried (0, 0, 1) moves it 1 m along the
  // bike's forward axis.
  context.m_vInterest = {11.0f, 2.0f, 3.0f};
  record.m_FixedOffset = {0.0f, 1.0f, 0.0f};
  HelmetOffset published{{0.0f, 0.0f, 1.0f}};
  // The registry keeps the address of this local, so the entry has to be removed before the test
  // ends.
  ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("HelmetTests.Offset", &published, HelmetOffset::GetMetadata()));
  record.m_sOffsetQuery = "HelmetTests.Offset/Value";
  helmet->Update(context);
  // The queried 1 m along the bike's forward axis adds to x, 1 + 1 = 2, while the fixed offset
  // adds to y, 2 + 1 = 3.
  EXPECT_NEAR(context.m_HelmetMatrix.m[3][0], 2.0f, 1e-5f);
  EXPECT_NEAR(context.m_HelmetMatrix.m[3][1], 3.0f, 1e-5f);
  EXPECT_NEAR(context.m_HelmetMatrix.m[3][2], 3.0f, 1e-5f);
  EXPECT_NEAR(context.m_HelmetMatrix.m[2][0], 1.0f, 1e-5f) << "looking along +x now";
  // Per-axis factors scale the queried offset; without a target only the fixed offset applies.
  record.m_OffsetAmplitudeMult = {1.0f, 1.0f, 3.0f};
  helmet->Update(context);
  // The z factor 3 turns the queried (0, 0, 1) into (0, 0, 3), which is 3 m along the bike's +x: 1
  // + 3 = 4.
  EXPECT_NEAR(context.m_HelmetMatrix.m[3][0], 4.0f, 1e-5f);
  context.m_pTarget = nullptr;
  helmet->Update(context);
  // The queried offset needs the bike's axes, so it drops out and x is the view's own 1 again.
  EXPECT_NEAR(context.m_HelmetMatrix.m[3][0], 1.0f, 1e-5f);
  // A query that finds nothing, and a view with no direction, stay finite.
  KIV::MetadataRegistry::RemoveEntry("HelmetTests.Offset");
  context.m_pTarget = &bike;
  // Eye and interest coincide, so the look direction has length 0 and normalising it plainly would
  // divide by zero.
  context.m_vInterest = context.m_vPosition;
  helmet->Update(context);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(std::isfinite(context.m_HelmetMatrix.m[r][c]));
  }
  // The fixed offset needs neither the query nor a direction, so it still raises the helmet from 2
  // to 3.
  EXPECT_NEAR(context.m_HelmetMatrix.m[3][1], 3.0f, 1e-5f);
  // The behaviour's own matrix is reflected for queries.
  EXPECT_NE(CZL_HelmetCamBehav::GetMetadata()->GetProperty("m_HelmetMatrix"), nullptr);
  CZL_BehaviourFactory::Instance()->Destroy(made);
}

// ---- the TV operator ----

namespace real_tv {

using cameralib::CZL_RealTvBehaviour;

// One TV behaviour with its record and context, and no manager around it. The record is declared
// before the behaviour that points at it, so it is destroyed after it.
struct TvScene {
  TvScene() {
    // Without the filter the interest shows the behaviour's result in the same frame, so a test
    // can compare it with exact numbers.
    record.m_bFilterInterest = false;
    behaviour.SetParams(&record);
    context.m_fTimeStep = 1.0f / 60.0f;
    context.m_vPosition = {0.0f, 5.0f, -50.0f};
    context.m_vInterest = {0.0f, 0.0f, 0.0f};
  }
  void Points(std::initializer_list<SZL_InterestPoint> points) {
    // The list and the running total of importance are separate fields, so both start from zero
    // before the new points go in. A total left over would shrink the share of each new point.
    context.m_InterestPoints.Clear();
    context.m_fTotalInterestImportance = 0.0f;
    for (const SZL_InterestPoint& p : points) context.AddInterestPoint(p.m_vPosition, p.m_vVelocity, p.m_fImportance);
  }
  CZL_RealTvBehaviour::SZL_Params record;
  CZL_RealTvBehaviour behaviour;
  SZL_CameraData context;
};

TEST(RealTvBehaviour, AfterACutOnePointIsFramedAtOnceAndLedByOneSecondOfItsVelocity) {
  TvScene tv;
  // Leaves the field of view out, so this test deals with the interest alone.
  tv.record.m_bComputeFocal = false;
  tv.Points({{{10.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 5.0f}, 1.0f}});
  tv.behaviour.Activate(tv.context);
  // Marks a cut: the point gets its full weight in this very update instead of fading in.
  tv.context.m_bReset = true;
  tv.behaviour.Update(tv.context);
  ASSERT_EQ(tv.behaviour.GetTargetInfos().Count(), 1);
  EXPECT_FLOAT_EQ(tv.behaviour.GetTargetInfos()[0].m_fWeight, 1.0f);
  EXPECT_NEAR(tv.context.m_vInterest.x, 10.0f, 1e-5f);
  // The point stands at z = 20 and moves at 5 m/s, so a lead of one second aims at 20 + 5 = 25.
  EXPECT_NEAR(tv.context.m_vInterest.z, 25.0f, 1e-5f);
  // No importance to share: nothing is framed and the interest stays.
  tv.Points({{{10.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 5.0f}, 0.0f}});
  tv.context.m_vInterest = {1.0f, 2.0f, 3.0f};
  for (int i = 0; i < 200; ++i) tv.behaviour.Update(tv.context);
  EXPECT_LT(tv.behaviour.GetTargetInfos()[0].m_fWeight, 1e-6f);
  EXPECT_FLOAT_EQ(tv.context.m_vInterest.x, 1.0f);
  // A camera described as "Manual" is left alone.
  auto* record = MemNew<CZL_Camera::SZL_Params>();
  record->m_szDescription = CObjectId("Manual");
  CZL_Camera manual;
  manual.SetParams(record);
  tv.behaviour.SetOwner(nullptr, &manual);
  tv.Points({{{10.0f, 0.0f, 20.0f}, {}, 1.0f}});
  // A cut would frame the new point at x = 10 at once for any other camera, so the unchanged 1
  // shows that the behaviour held back.
  tv.context.m_bReset = true;
  tv.behaviour.Update(tv.context);
  EXPECT_FLOAT_EQ(tv.context.m_vInterest.x, 1.0f);
  // Detaches the record before it is deleted, as the camera itself lives on to the end of the
  // test.
  manual.SetParams(nullptr);
  DeleteObject(record);
}

TEST(RealTvBehaviour, AJumpOfAHundredMetresIsHeldForThreeSecondsWithAFadingWeight) {
  TvScene tv;
  tv.record.m_bComputeFocal = false;
  // Without the lead the interest is the point's own position, which makes it directly comparable
  // with z.
  tv.record.m_fVelocityAnticipationTime = 0.0f;
  const float step = 1.0f / 60.0f;
  float z = 0.0f;
  tv.Points({{{0.0f, 0.0f, z}, {0.0f, 0.0f, 20.0f}, 1.0f}});
  tv.behaviour.Activate(tv.context);
  tv.context.m_bReset = true;
  tv.behaviour.Update(tv.context);
  tv.context.m_bReset = false;
  // Ten frames of steady movement at 20 m/s bring z to about 3.33 m and show that ordinary motion
  // is followed without a hold.
  for (int i = 0; i < 10; ++i) {
    z += 20.0f * step;
    tv.Points({{{0.0f, 0.0f, z}, {0.0f, 0.0f, 20.0f}, 1.0f}});
    tv.behaviour.Update(tv.context);
  }
  const float held = z;
  EXPECT_NEAR(tv.context.m_vInterest.z, held, 1e-4f);
  // The respawn: 100 m ahead in one frame.
  int frames = 0;
  float lastWeight = 1.0f;
  z += 100.0f;
  // The limit of 400 ends the loop if the hold does not run out; the frame count is checked
  // afterwards.
  while (frames < 400) {
    tv.Points({{{0.0f, 0.0f, z}, {0.0f, 0.0f, 20.0f}, 1.0f}});
    tv.behaviour.Update(tv.context);
    const CZL_RealTvBehaviour::TargetInfo& info = tv.behaviour.GetTargetInfos()[0];
    // A negative timer means that no hold is running. The update that ends the hold is left before
    // the checks, so it is not counted.
    if (info.m_fTeleportTimer < 0.0f) break;
    EXPECT_NEAR(tv.context.m_vInterest.z, held, 1e-3f) << "held where it was, frame " << frames;
    EXPECT_LE(info.m_fWeight, lastWeight + 1e-6f) << frames;
    lastWeight = info.m_fWeight;
    // The point goes on moving during the hold, about 60 m in 3 s, so an interest that secretly
    // followed it would miss the held value.
    z += 20.0f * step;
    ++frames;
  }
  // 3 s times 60 frames is 180; the margin of 2 allows for rounding as the timer is counted down
  // in float steps.
  EXPECT_NEAR(frames, 180, 2) << "3 s of 1/60 s frames";
  EXPECT_LT(lastWeight, 0.05f) << "faded out by the end";
  // Afterwards the point is taken afresh where it is now.
  tv.Points({{{0.0f, 0.0f, z}, {0.0f, 0.0f, 20.0f}, 1.0f}});
  tv.behaviour.Update(tv.context);
  EXPECT_NEAR(tv.context.m_vInterest.z, z, 1e-3f);
}

TEST(RealTvBehaviour, OnlyTheMainOfTwoFarPointsIsFramedAndTheFocalStepsEased) {
  TvScene tv;
  // The aim stays fixed at the origin, so a change in the field of view comes from the choice of
  // points alone.
  tv.record.m_bComputeInterest = false;
  tv.context.m_vPosition = {0.0f, 0.0f, -100.0f};
  tv.context.m_vInterest = {0.0f, 0.0f, 0.0f};
  tv.context.m_fTimedFraction = 0.0f;
  // One point alone at the aim, then the same with a second 40 m to its side.
  tv.Points({{{0.0f, 0.0f, 0.0f}, {}, 1.0f}});
  tv.behaviour.Activate(tv.context);
  tv.behaviour.Update(tv.context);
  const float alone = tv.context.m_fFov;
  // A point of radius 2 m seen from 100 m: twice the angle whose tangent is 0.02, about 0.04 rad.
  EXPECT_NEAR(alone, 2.0f * std::atan(2.0f / 100.0f), 1e-5f) << "the point's radius at 100 m";
  // A second scene keeps its decisions apart, so the first one still holds its lone-point focal
  // when the easing is tested below.
  TvScene two;
  two.record.m_bComputeInterest = false;
  two.context.m_vPosition = tv.context.m_vPosition;
  two.context.m_vInterest = tv.context.m_vInterest;
  two.context.m_fTimedFraction = 0.0f;
  two.Points({{{0.0f, 0.0f, 0.0f}, {}, 1.0f}, {{40.0f, 0.0f, 0.0f}, {}, 1.0f}});
  two.context.m_iMainInterestPoint = 0;
  two.behaviour.Activate(two.context);
  two.behaviour.Update(two.context);
  EXPECT_NEAR(two.context.m_fFov, alone, 1e-6f) << "the far point is not framed";
  // A main point past the points reads the first.
  two.context.m_iMainInterestPoint = 7;
  // Activates again so that the focal is decided anew and does not just keep the value of the
  // check before.
  two.behaviour.Activate(two.context);
  two.behaviour.Update(two.context);
  EXPECT_NEAR(two.context.m_fFov, alone, 1e-6f);

  // The points spread: the new focal is decided at most once per 0.5 of the fraction and eased.
  tv.Points({{{0.0f, 0.0f, 0.0f}, {}, 1.0f}, {{5.0f, 0.0f, 0.0f}, {}, 1.0f}});
  std::vector<float> fovs;
  for (int i = 1; i <= 10; ++i) {
    // The fraction is the clock of the easing. At exactly 0.5 no more than half has passed since
    // the decision at 0, so the next decision falls at 0.6.
    tv.context.m_fTimedFraction = 0.1f * i;
    tv.behaviour.Update(tv.context);
    fovs.push_back(tv.context.m_fFov);
  }
  // The half angle has to cover the 5 m offset and the 2 m radius at 100 m: a tangent of 0.07, so
  // about 0.14 rad in full.
  const float wide = 2.0f * std::atan(5.0f / 100.0f + 2.0f / 100.0f);
  // 0.1 .. 0.5 still ease towards the first decision (the lone point), 0.6 decides the spread and starts
  // from the old target; then it eases up with 1 - (1 - x^2)^2 and stays once there.
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(fovs[i], alone, 1e-5f) << i;
  EXPECT_NEAR(fovs[5], alone, 1e-5f) << "a decision starts at the old target";
  EXPECT_NEAR(tv.behaviour.GetTargetFocal(), wide, 1e-4f);
  // Entry 7 belongs to fraction 0.8, which is 0.2 after the decision at 0.6. So x = 0.4, the eased
  // part is 1 - 0.84 * 0.84 = 0.294, and the field of view is about 0.069 rad.
  const float x = 0.2f / 0.5f;
  EXPECT_NEAR(fovs[7], alone + (wide - alone) * (1.0f - (1.0f - x * x) * (1.0f - x * x)), 1e-4f);
  EXPECT_GT(fovs[8], fovs[7]);
  EXPECT_LE(fovs[9], wide + 1e-5f);
}

TEST(RealTvBehaviour, ItsStateAndRecordArePublishedWhileItLives) {
  // Needs an empty entry to begin with, so a behaviour still alive from elsewhere in the process
  // would fail the test here.
  ASSERT_EQ(KIV::MetadataRegistry::GetEntry("Cameras.RaceCameras.TvCameraState"), nullptr);
  {
    TvScene tv;
    const auto* state = KIV::MetadataRegistry::GetEntry("Cameras.RaceCameras.TvCameraState");
    ASSERT_NE(state, nullptr);
    // The registry holds the address of the behaviour itself and not a copy, so a query reads its
    // live state, and the entry has to go when the behaviour does.
    EXPECT_EQ(state->m_pObject, &tv.behaviour);
    {
      TvScene second;  // a second TV camera's behaviour leaves the first published
      EXPECT_EQ(KIV::MetadataRegistry::GetEntry("Cameras.RaceCameras.TvCameraState")->m_pObject, &tv.behaviour);
    }
    // The second scene has just been destroyed. Its destructor must not take away an entry that
    // belongs to the first one.
    EXPECT_NE(KIV::MetadataRegistry::GetEntry("Cameras.RaceCameras.TvCameraState"), nullptr);
    tv.behaviour.Activate(tv.context);
    const auto* params = KIV::MetadataRegistry::GetEntry("Cameras.RaceCameras.TvCameraParams");
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->m_pObject, &tv.record);
  }
  // Both addresses would dangle now that the scene is gone, so both entries have to be withdrawn.
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("Cameras.RaceCameras.TvCameraState"), nullptr);
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("Cameras.RaceCameras.TvCameraParams"), nullptr);
}

}  // namespace real_tv

// ---- camera configuration files ----

TEST_F(RaceOnlyCameraFile, ACameraConfigurationFileReadsAsItsRecordOrNothing) {
  ASSERT_TRUE(MakeImage("Data/Cameras/Rules.xml", R"(<?xml version="1.0"?>
<SmoothTransitionRuleSet><m_oRules m_ToCamera="CrashCamera"><m_TransitionInfo m_fDuration="0.5"/></m_oRules></SmoothTransitionRuleSet>)"));
  // No record is passed in, so the reader makes one and the caller has to destroy it.
  auto* rules = ReadCameraConfigFile<CZL_CameraMng::SZL_SmoothTransitionRuleSet>("Data/Cameras/Rules.xml", nullptr);
  ASSERT_NE(rules, nullptr);
  ASSERT_EQ(rules->m_oRules.Count(), 1);
  EXPECT_EQ(rules->m_oRules[0].m_ToCamera, CObjectId("CrashCamera"));
  // A second read goes into the record given.
  rules->m_oRules[0].m_ToCamera = CObjectId("Other");
  // The name was changed by hand first, so finding the file's name again proves a real second
  // read. The count of 1 shows that the list is replaced, not added to.
  EXPECT_EQ(ReadCameraConfigFile("Data/Cameras/Rules.xml", rules), rules);
  ASSERT_EQ(rules->m_oRules.Count(), 1);
  EXPECT_EQ(rules->m_oRules[0].m_ToCamera, CObjectId("CrashCamera"));
  // Goes back through the metadata's instancer, the counterpart of the creation from metadata in
  // the first read.
  CZL_CameraMng::SZL_SmoothTransitionRuleSet::GetMetadata()->GetInstancer()->Destroy(rules);

  ASSERT_TRUE(MakeImage("Data/Cameras/Set.xml", R"(<?xml version="1.0"?>
<CameraSet m_szCameraName="Cameras"><psCameras m_uiClassId="8079521785965640598" m_szCameraName="SemaphoreCamera"
  m_iPhaseGrouping="3"/></CameraSet>)"));
  auto* set = ReadCameraConfigFile<CZL_CameraSet::SZL_Params>("Data/Cameras/Set.xml", nullptr);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->m_psCameras.Count(), 1);
  // The list holds base records, so the cast checks that the element was created as the derived
  // type. A base record would give null here and would have nowhere to keep the grouping.
  auto* lights = dynamic_cast<SemaphoreCamera::SZL_Params*>(set->m_psCameras[0]);
  ASSERT_NE(lights, nullptr) << "the child's class id picks the start-light camera's record";
  EXPECT_EQ(lights->m_iPhaseGrouping, 3);
  CZL_CameraSet::SZL_Params::GetMetadata()->GetInstancer()->Destroy(set);

  // A name that leads to no file gives null and no empty record, so a caller can tell a missing
  // configuration from one with default values.
  EXPECT_EQ(ReadCameraConfigFile<CZL_CameraMng::SZL_Params>("Data/Cameras/Missing.xml", nullptr), nullptr);
  EXPECT_EQ(ReadCameraConfigFile<CZL_CameraMng::SZL_Params>("", nullptr), nullptr);
  EXPECT_EQ(ReadCameraConfigFile<CZL_CameraMng::SZL_Params>(nullptr, nullptr), nullptr);
}

TEST_F(RaceOnlyCameraFile, AFileListReadsItsPairsOfNamesAndItsClearGivesTheBlockBack) {
  ASSERT_TRUE(MakeImage("Data/Cameras/Extra.xml", R"(<?xml version="1.0"?>
<FileList><Files FileName="Data\Cameras\One.xml" SceneFileKey="OneKey"/><Files FileName="Data\Cameras\Two.xml"/></FileList>)"));
  XmlMetadataReader reader;
  auto* list = static_cast<CZL_CameraSet::FileList*>(reader.ReadFile("Data/Cameras/Extra.xml", nullptr, CZL_CameraSet::FileList::GetMetadata()));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Files.Count(), 2);
  // The raw XML text holds single backslashes, written doubled in this ordinary literal. The path
  // keeps them as they are and is not turned to forward slashes.
  EXPECT_STREQ(list->Files[0].FileName.c_str(), "Data\\Cameras\\One.xml");
  EXPECT_STREQ(list->Files[0].SceneFileKey.c_str(), "OneKey");
  EXPECT_STREQ(list->Files[1].FileName.c_str(), "Data\\Cameras\\Two.xml");
  // The second element has no key attribute, so its key stays empty and does not take over the one
  // read before it.
  EXPECT_EQ(list->Files[1].SceneFileKey.Length(), 0);
  list->Files.Clear();
  EXPECT_EQ(list->Files.Count(), 0);
  // Clear frees the storage as well as the elements, so a list that was once large does not hold
  // on to its memory.
  EXPECT_EQ(list->Files.Capacity(), 0);
  CZL_CameraSet::FileList::GetMetadata()->GetInstancer()->Destroy(list);
}

TEST(MetadataQueryResults, TheObjectsFoundAreAppendedInTheirOrderAfterWhatTheListHeld) {
  CZL_CameraSet::SZL_Params set;
  CZL_Camera::SZL_Params* cameras[3] = {MemNew<CZL_Camera::SZL_Params>(), MemNew<CZL_Camera::SZL_Params>(),
                                        MemNew<CZL_Camera::SZL_Params>()};
  for (CZL_Camera::SZL_Params* camera : cameras) ASSERT_TRUE(set.AddCamera(camera));
  // The registry refers to the local set, so the entry is removed at the end of the test before
  // the set goes out of scope.
  ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("Tests.QueriedSet", &set, CZL_CameraSet::SZL_Params::GetMetadata()));
  int held = 7;
  KIV::CGrowableArray<void*> out;
  // An element put in beforehand shows that results are appended behind it and that the list is
  // not cleared.
  out.PushBack(&held);
  // The return value is the number added, 3, and not the size of the list, which is 4 with the
  // element already held.
  EXPECT_EQ(CollectMetadataQueryResults("Tests.QueriedSet/psCameras", out), 3);
  ASSERT_EQ(out.Count(), 4);
  EXPECT_EQ(out[0], &held);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i + 1], cameras[i]) << i;
  // Asked for camera records, they are taken; asked for camera sets, the same results are not sets.
  KIV::CGrowableArray<CZL_Camera::SZL_Params*> typed;
  EXPECT_EQ(CollectMetadataQueryResults("Tests.QueriedSet/psCameras", typed, CZL_Camera::SZL_Params::GetMetadata()), 3);
  ASSERT_EQ(typed.Count(), 3);
  EXPECT_EQ(typed[2], cameras[2]);
  // The metadata argument acts as a filter on the type: a plain camera record is not a camera set,
  // so nothing is added and the three from the call before remain.
  EXPECT_EQ(CollectMetadataQueryResults("Tests.QueriedSet/psCameras", typed, CZL_CameraSet::SZL_Params::GetMetadata()), 0);
  EXPECT_EQ(typed.Count(), 3);
  // Nothing found, no text, a text that does not parse: the list stays as it was.
  EXPECT_EQ(CollectMetadataQueryResults("Tests.NoSuchEntry/psCameras", out), 0);
  EXPECT_EQ(CollectMetadataQueryResults("", out), 0);
  EXPECT_EQ(CollectMetadataQueryResults(nullptr, out), 0);
  EXPECT_EQ(CollectMetadataQueryResults("Tests.QueriedSet/[[", out), 0);
  // Checked once after the four failing queries, since one that cleared or extended the list would
  // show up here.
  EXPECT_EQ(out.Count(), 4);
  KIV::MetadataRegistry::RemoveEntry("Tests.QueriedSet");
}

TEST(RaceWeatherName, NoRaceIsClear) { EXPECT_STREQ(GetRaceWeatherName(nullptr), "Clear"); }

}  // namespace race_only_cameras_tests
