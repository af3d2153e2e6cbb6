// Old-format TV cameras: the old-TV file read into a set record, the key frames along the track, the
// view a camera places on its stretch, and the set following the rider from stretch to stretch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "ProbeCameras.h"
#include "cameralib/CameraMng.h"
#include "cameralib/ShakeBehaviours.h"
#include "cameralib/SmoothingBehaviours.h"
#include "cameralib/tv/OldTvCameras.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/render/Camera.h"
#include "renderlib/Base3dWorld.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace old_tv_tests {

using namespace cameralib;
using TvRecord = CZL_OldTvCamera::SZL_Params;

// Read by the first test and by the last one, so a change here moves numbers in both. The tags mix
// upper and lower case, a foreign child stands between the cameras, one focal node is too short to
// use, and the last camera lists its behaviours in another order than they are read into.
const char* const kSampleFile = R"(<?xml version="1.0"?>
<TvCameras>
  <Version>2</Version>
  <DEFAULT_GROUP>
    <CAMERA index="0">
      <szName>Gate</szName>
      <vPosition>10, 3, 0</vPosition>
    </CAMERA>
    <Comment>not a camera</Comment>
    <camera index="1">
      <szName>Crane</szName>
      <vPosition>0, 8, 100</vPosition>
      <fStartPos>100</fStartPos>
      <fStopPos>200</fStopPos>
      <bIgnoreTarget>TRUE</bIgnoreTarget>
      <vRotation>0, 1.5707964, 0</vRotation>
      <ExternalBehaviour>
        <ModeTV>
          <vPosOffset>10, 0, 0</vPosOffset>
          <vKFFocalNode>0.8, 200, 5</vKFFocalNode>
          <vKFFocalNode>0.9</vKFFocalNode>
          <vKFFocalNode>1.0, 150</vKFFocalNode>
          <vKFFocalNode>1.2, 100, -5</vKFFocalNode>
        </ModeTV>
      </ExternalBehaviour>
    </camera>
    <CAMERA index="2">
      <szName>Fly</szName>
      <VcrTrackFileName>Fly.trk</VcrTrackFileName>
      <ExternalBehaviour>
        <TargetNoise><fAmplitudeBase>0.7</fAmplitudeBase></TargetNoise>
        <Vibration><vSpring0>30, 0.1, 2</vSpring0><fMaxVibTime>1.5</fMaxVibTime></Vibration>
        <Anticipation><fMultInit>3</fMultInit></Anticipation>
        <ModeTV><vKFFocalNode>1, 20</vKFFocalNode><vKFFocalNode>1, 0</vKFFocalNode></ModeTV>
      </ExternalBehaviour>
    </CAMERA>
  </DEFAULT_GROUP>
</TvCameras>
)";

class OldTvFile : public xmltest::XmlFolderTest {
 protected:
  // False stands for either step failing, the image or the read, so a test expecting true covers
  // both.
  bool Load(const std::string& text, CZL_OldTvCameraSet::SZL_Params& set) {
    if (!MakeImage("Tv.tvc", text)) return false;
    return set.LoadFromXml("Tv.tvc", CObjectId("Tv Cameras"));
  }
  // The cast gives null when the record at that place is of another type. The argument is the
  // place in the set, not the index written in the file.
  const TvRecord* Camera(const CZL_OldTvCameraSet::SZL_Params& set, int i) {
    return dynamic_cast<const TvRecord*>(set.m_psCameras[i]);
  }
};

TEST_F(OldTvFile, ReadsEveryCameraOfTheDefaultGroupWithItsKeyFramesAndBehaviours) {
  CZL_OldTvCameraSet::SZL_Params set;
  ASSERT_TRUE(Load(kSampleFile, set));
  EXPECT_EQ(set.m_uiVersion, 2u);
  EXPECT_EQ(set.m_szCameraName, CObjectId("Tv Cameras"));
  EXPECT_EQ(set.m_szDescription, CObjectId("CAMERA_TV"));
  ASSERT_EQ(set.m_psCameras.Count(), 3) << "names compare without case; other children are skipped";

  // No focal nodes: two equal key frames at 0 and 1, 60 degrees.
  const TvRecord* gate = Camera(set, 0);
  // A fatal check, since the lines below read through the pointer.
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(gate->m_iId, 0);
  EXPECT_EQ(gate->m_szCameraName, CObjectId("Gate"));
  EXPECT_EQ(gate->m_uiFramesCount, 2u);
  EXPECT_EQ(gate->m_aoKeyFrames[0].m_fSplinePos, 0.0f);
  EXPECT_EQ(gate->m_aoKeyFrames[1].m_fSplinePos, 1.0f);
  EXPECT_EQ(gate->m_aoKeyFrames[1].m_vPosition.x, 10.0f);
  // 60 degrees in radians, with no focal value in the file to take it from.
  EXPECT_FLOAT_EQ(gate->m_aoKeyFrames[1].m_fRadFocal, 1.0471976f);
  EXPECT_FALSE(gate->m_bIgnoreTarget);
  EXPECT_STREQ(gate->m_szAfxVirtualCameraName, "Track");

  // Three usable nodes (one gives a single number); positions move by the offset over the stretch.
  const TvRecord* crane = Camera(set, 1);
  ASSERT_NE(crane, nullptr);
  EXPECT_TRUE(crane->m_bIgnoreTarget);
  EXPECT_FLOAT_EQ(crane->m_vRotation.y, 1.5707964f);
  // The file has four nodes for this camera. The one holding only 0.9 has no track position and
  // makes no key frame.
  ASSERT_EQ(crane->m_uiFramesCount, 3u);
  // The second number of each node, in file order. The distances fall because the stretch is
  // crossed from 200 down to 100.
  const float positions[] = {200.0f, 150.0f, 100.0f};
  // Frame 1: w = (150 - 100) / 100 = 0.5, times the offset of 10 gives 5. Frame 2: w = 0 gives 0.
  // Frame 0 would get w = 1 and x = 10 if it were moved like the others.
  const float xs[] = {0.0f, 5.0f, 0.0f};  // frame 0 keeps its position; w = (s - 100) / 100
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(crane->m_aoKeyFrames[k].m_fSplinePos, positions[k]) << k;
    EXPECT_FLOAT_EQ(crane->m_aoKeyFrames[k].m_vPosition.x, xs[k]) << k;
  }
  // The roll is the third number of a node, and the next check shows it is 0 where the node stops
  // after two.
  EXPECT_FLOAT_EQ(crane->m_aoKeyFrames[0].m_fRoll, 5.0f);
  EXPECT_EQ(crane->m_aoKeyFrames[1].m_fRoll, 0.0f);
  // The last node of the file lands in frame 2, so the skipped node leaves no gap in the array.
  EXPECT_FLOAT_EQ(crane->m_aoKeyFrames[2].m_fRadFocal, 1.2f);

  // The outside behaviours in the fixed order vibration, anticipation, noise.
  const TvRecord* fly = Camera(set, 2);
  ASSERT_NE(fly, nullptr);
  EXPECT_STREQ(fly->m_sTrackFileName.c_str(), "Fly.trk");
  ASSERT_EQ(fly->m_oBehaviours.Count(), 3);
  // The file writes noise, vibration, anticipation. Each cast gives null if the record at that
  // place is of another kind, so the three together check the order.
  auto* vibration = dynamic_cast<CZL_BehavVibration::SZL_Params*>(fly->m_oBehaviours[0]);
  auto* anticipation = dynamic_cast<CZL_BehavAnticipation::SZL_Params*>(fly->m_oBehaviours[1]);
  auto* noise = dynamic_cast<CZL_BehavTargetNoise::SZL_Params*>(fly->m_oBehaviours[2]);
  ASSERT_TRUE(vibration != nullptr && anticipation != nullptr && noise != nullptr);
  EXPECT_FLOAT_EQ(vibration->vSpring[0].x, 30.0f);
  EXPECT_FLOAT_EQ(vibration->fMaxVibTime, 1.5f);
  EXPECT_FLOAT_EQ(anticipation->m_fMultInit, 3.0f);
  EXPECT_FLOAT_EQ(anticipation->m_fMultMax, 15.0f) << "absent values keep the defaults";
  EXPECT_FLOAT_EQ(noise->m_fAmplitudeBase, 0.7f);
}

TEST_F(OldTvFile, VersionOneFilesAndBrokenFiles) {
  CZL_OldTvCameraSet::SZL_Params set;
  std::string nodes;
  // Ten nodes at 100, 90, down to 10, two more than a record keeps.
  for (int i = 0; i < 10; ++i) nodes += "<vKFFocalNode>1," + std::to_string(100 - i * 10) + "</vKFFocalNode>";
  // The first camera says type 0 and bIgnoreTarget false, which contradict each other, so the
  // result shows which of them a version 1 file is read by. The indices 4 and 5 do not set the
  // places in the set: the records are found at 0 and 1.
  ASSERT_TRUE(Load("<?xml version=\"1.0\"?><R><Version>1</Version><DEFAULT_GROUP>"
                   "<CAMERA index=\"4\"><dwType>0</dwType><bIgnoreTarget>false</bIgnoreTarget>"
                   "<ExternalBehaviour><ModeTV><vPosOffset>1,0,0</vPosOffset>" + nodes +
                   "</ModeTV></ExternalBehaviour></CAMERA>"
                   "<CAMERA index=\"5\"><dwType>1</dwType></CAMERA>"
                   "</DEFAULT_GROUP></R>",
                   set));
  ASSERT_EQ(set.m_psCameras.Count(), 2);
  const TvRecord* first = Camera(set, 0);
  EXPECT_TRUE(first->m_bIgnoreTarget) << "type 0 ignores the target; bIgnoreTarget is not read before 2";
  EXPECT_FALSE(Camera(set, 1)->m_bIgnoreTarget);
  EXPECT_EQ(first->m_uiFramesCount, 8u) << "at most eight key frames";
  // Frame 1 is the node at 90: offset 1 times 90 gives x = 90, with no vPosition in the file to
  // add to it. There is no division by a stretch length as in version 2.
  EXPECT_FLOAT_EQ(first->m_aoKeyFrames[1].m_vPosition.x, 90.0f) << "version 1: the offset by the position itself";

  CZL_OldTvCameraSet::SZL_Params none;
  EXPECT_FALSE(Load("<?xml version=\"1.0\"?><R><Version>2</Version></R>", none)) << "no DEFAULT_GROUP";
  EXPECT_FALSE(none.LoadFromXml("Missing.tvc", CObjectId("Tv Cameras")));
  // Neither failed read leaves a camera behind in the set.
  EXPECT_EQ(none.m_psCameras.Count(), 0);
}

// ---- key frames ----

void Frames(TvRecord& record, std::initializer_list<std::pair<float, float>> positionAndX) {
  // Starting from zero lets a record be filled again. The list must not be longer than the eight
  // key frames a record holds, as nothing here checks it.
  record.m_uiFramesCount = 0;
  for (const auto& [s, x] : positionAndX) {
    TvRecord::SZL_KeyFrame& key = record.m_aoKeyFrames[record.m_uiFramesCount++];
    key.m_fSplinePos = s;
    key.m_vPosition = {x, 0.0f, 0.0f};
    // The focal value repeats x, so one expected number checks the blending of both position and
    // focal. A test that needs a real angle sets it afterwards.
    key.m_fRadFocal = x;
  }
}

TEST(OldTvKeyFrames, InterpolateAlongTheTrackAndAcrossItsStart) {
  // The index is that of the frame opening the pair, and x is blended by the way covered from it.
  // At 125 between 200 and 100 that is 75 / 100, so x = 10 + 0.75 * 10 = 17.5. On a 1000 m track
  // the pair 10 and 990 is 20 m apart across the start. At 995 the rider is 15 m past 10, again
  // 0.75 and 17.5.
  struct Case {
    const char* what;
    std::initializer_list<std::pair<float, float>> frames;
    float distance;
    int index;
    float x;
  } cases[] = {
      {"one frame everywhere", {{500.0f, 7.0f}}, 20.0f, 0, 7.0f},
      {"descending, inside", {{300.0f, 0.0f}, {200.0f, 10.0f}, {100.0f, 20.0f}}, 250.0f, 0, 5.0f},
      {"descending, second pair", {{300.0f, 0.0f}, {200.0f, 10.0f}, {100.0f, 20.0f}}, 125.0f, 1, 17.5f},
      {"descending, past the last", {{300.0f, 0.0f}, {200.0f, 10.0f}, {100.0f, 20.0f}}, 50.0f, 2, 20.0f},
      {"across the start", {{50.0f, 0.0f}, {10.0f, 10.0f}, {990.0f, 20.0f}, {950.0f, 30.0f}}, 1000.0f - 5.0f, 1, 17.5f},
      {"before the start", {{50.0f, 0.0f}, {10.0f, 10.0f}, {990.0f, 20.0f}, {950.0f, 30.0f}}, 30.0f, 0, 5.0f},
      {"end of the stretch", {{50.0f, 0.0f}, {10.0f, 10.0f}, {990.0f, 20.0f}, {950.0f, 30.0f}}, 970.0f, 2, 25.0f},
  };
  for (const Case& c : cases) {
    TvRecord record;
  Frames(record, c.frames);
    CZL_OldTvCamera camera;
    camera.SetParams(&record);
    TvRecord::SZL_KeyFrame out;
    EXPECT_EQ(camera.InterpolateKeyFrames(out, c.distance, 1000.0f, true, nullptr), c.index) << c.what;
    EXPECT_NEAR(out.m_vPosition.x, c.x, 1e-3f) << c.what;
    EXPECT_NEAR(out.m_fRadFocal, c.x, 1e-3f) << c.what;
  }
  TvRecord record;
  Frames(record, {{300.0f, 0.0f}, {200.0f, 10.0f}, {100.0f, 20.0f}});
  CZL_OldTvCamera camera;
  camera.SetParams(&record);
  // 250 lies 50 m into the 200 m from 300 down to 100, hence 0.25. At 400 the first frame is not
  // reached yet, and the progress stays at 0 instead of going negative.
  EXPECT_FLOAT_EQ(camera.GetProgress(250.0f, 1000.0f, true), 0.25f);
  EXPECT_FLOAT_EQ(camera.GetProgress(400.0f, 1000.0f, true), 0.0f);
  // Measured between the key frames' positions, x from 0 to 20, and not along the 200 m of track.
  EXPECT_FLOAT_EQ(camera.GetKeyFrameSpan(), 20.0f);
  record.m_uiFramesCount = 20;  // more than the record holds: read as eight, never past them
  TvRecord::SZL_KeyFrame out;
  // 7 is the last index of eight frames, so a larger result would mean the count of 20 was
  // believed.
  EXPECT_LE(camera.InterpolateKeyFrames(out, 150.0f, 1000.0f, true, nullptr), 7);
  TvRecord empty;
  Frames(empty, {});
  camera.SetParams(&empty);
  // With no key frames there is no index to give, and -1 says so. Callers have to check for it
  // before using the index.
  EXPECT_EQ(camera.InterpolateKeyFrames(out, 150.0f, 1000.0f, true, nullptr), -1);
}

// ---- the view on a stretch ----

TEST(OldTvCamera, PlacesTheViewOnItsStretchOnly) {
  struct Case {
    float focalDeg;
    float nearPlane;
  } cases[] = {{50.0f, 0.65f}, {80.0f, 0.5f}};
  for (const Case& c : cases) {
    TvRecord record;
  Frames(record, {{300.0f, 0.0f}, {200.0f, 20.0f}});
    // The id is matched against the rider's TV camera index, which decides whether the camera acts
    // at all.
    record.m_iId = 3;
    // Replaces the focal values that Frames took from x. All frames get the same one, so the angle
    // does not depend on the place along the stretch.
    for (auto& key : record.m_aoKeyFrames) key.m_fRadFocal = c.focalDeg * 0.017453292f;
    CZL_OldTvCamera camera;
    camera.SetParams(&record);
    SZL_CameraData context;
    context.m_TargetFrame.m_Matrix.m[3][0] = 10.0f;  // the rider 10 m along x, facing +z
    context.m_TargetFrame.m_iTvCameraIndex = 3;
    // Half way from 300 to 200, so the position is x = 10, the same as the rider's.
    context.m_TargetFrame.m_fTrackDistance = 250.0f;
    context.m_TargetFrame.m_fTrackLength = 1000.0f;
    // Raised beforehand, so that finding it false after the update shows the camera cleared it.
    context.m_AfterEffects.MotionBlur.TargetModeSpeed = true;
    camera.Activate(context);
    EXPECT_TRUE(camera.IsShortStretch()) << "frames 20 m apart";
    camera.Update(context);
    EXPECT_NEAR(context.m_vPosition.x, 10.0f, 1e-4f);
    EXPECT_NEAR(context.m_vInterest.x, 10.0f, 1e-4f);
    EXPECT_NEAR(context.m_vInterest.y, 0.6f, 1e-4f);
    // The rider faces +z from z = 0, so the aim point is 1.5 m in front and 0.6 m up.
    EXPECT_NEAR(context.m_vInterest.z, 1.5f, 1e-4f) << "ahead of the rider";
    EXPECT_NEAR(context.m_fNear, c.nearPlane, 1e-4f) << c.focalDeg;
    EXPECT_FALSE(context.m_AfterEffects.MotionBlur.TargetModeSpeed);

    // Another stretch: the view stays as it was.
    context.m_TargetFrame.m_iTvCameraIndex = 4;
    // A place this stretch cannot give, so any write by the camera would show.
    context.m_vPosition = {-1.0f, -1.0f, -1.0f};
    camera.Update(context);
    EXPECT_EQ(context.m_vPosition.x, -1.0f);
  }

  // Aiming along a fixed rotation a quarter turn about y: along +x.
  TvRecord record;
  // 100 m between the two positions, against 20 m above, which makes this stretch a long one.
  Frames(record, {{300.0f, 0.0f}, {200.0f, 100.0f}});
  record.m_iId = 1;
  record.m_bIgnoreTarget = true;
  record.m_vRotation = {0.0f, 1.5707964f, 0.0f};
  // Both frames have the same roll, so blending cannot change it. The record holds degrees and the
  // context gives radians: 10 degrees come back as about 0.1745.
  record.m_aoKeyFrames[0].m_fRoll = 10.0f;
  record.m_aoKeyFrames[1].m_fRoll = 10.0f;
  CZL_OldTvCamera camera;
  camera.SetParams(&record);
  SZL_CameraData context;
  context.m_TargetFrame.m_iTvCameraIndex = 1;
  context.m_TargetFrame.m_fTrackDistance = 300.0f;
  context.m_TargetFrame.m_fTrackLength = 1000.0f;
  camera.Activate(context);
  EXPECT_FALSE(camera.IsShortStretch());
  camera.Update(context);
  EXPECT_TRUE(context.m_bTargetIgnored);
  // The difference is the viewing direction, one unit long, whatever the camera's position.
  EXPECT_NEAR(context.m_vInterest.x - context.m_vPosition.x, 1.0f, 1e-4f);
  EXPECT_NEAR(context.GetRoll(), 10.0f * 0.017453292f, 1e-4f);
}

// ---- the set in a manager ----

// A rider whose track sample names a TV camera.
class TvRider : public probe::ScriptedTarget {
 public:
  // The base goes first, so that what it writes cannot replace the two values set here.
  void UpdateParts(SZL_CameraData& context) override {
    ScriptedTarget::UpdateParts(context);
    context.m_TargetFrame.m_iTvCameraIndex = m_iTvIndex;
    context.m_TargetFrame.m_fTrackLength = 1000.0f;
  }
  // -1 matches no camera's id, so a new rider is off every stretch.
  int m_iTvIndex = -1;
};

// Writes eleven keys behind a header of count, length and speed. A failed check returns from this
// function only, and the calling test goes on.
void WriteTrack(const char* path) {
  FILE* f = std::fopen(path, "wb");
  ASSERT_NE(f, nullptr);
  // Four bytes are copied whatever the pointer refers to, so only 4-byte ints and floats may be
  // passed.
  auto put = [&](const void* p) { std::fwrite(p, 4, 1, f); };
  const int count = 11, one = 1;
  const float length = 10.0f, speed = 1.0f;
  put(&count);
  put(&length);
  put(&speed);
  for (int i = 0; i < count; ++i) {
    const float x = static_cast<float>(i);
    // x is the key's number, so a replayed x tells directly which key was reached.
    const float v[12] = {x, 2, 0, x, 0, 5, 0, 1, 0, 0.5f, 1, 100};
    put(&one);
    // Three groups of three values, each behind its own count of one. The last three values follow
    // without a count.
    for (int s = 0; s < 3; ++s) {
      put(&one);
      for (int j = 0; j < 3; ++j) put(&v[s * 3 + j]);
    }
    for (int j = 9; j < 12; ++j) put(&v[j]);
  }
  std::fclose(f);
}

TEST_F(OldTvFile, TheSetFollowsTheRiderFromStretchToStretchAndReplaysTheTrackOnItsStretch) {
  // The track has to exist before the manager is set up, because it is loaded there and not on the
  // first replay.
  WriteTrack("Fly.trk");
  // Declared before the manager, like the rider and the world, so these are destroyed after it and
  // its pointers to them hold to the end.
  CZL_CameraMng::SZL_Params root;
  auto* set = MemNew<CZL_OldTvCameraSet::SZL_Params>();
  ASSERT_TRUE(MakeImage("Tv.tvc", kSampleFile));
  ASSERT_TRUE(set->LoadFromXml("Tv.tvc", CObjectId("Tv Cameras")));
  // The crane's stretch runs from 200 down to 100, the flying camera's from 20 down to 0.
  root.AddCamera(set);
  TvRider rider;
  KIV::CCamera engineCamera{0};
  engineCamera.SetViewport(0, 0, 1280, 720, 0.0f, 1.0f);
  RenderLib::Base3dWorld world{"OldTvWorld"};
  world.Initialize(1);
  CZL_CameraMng manager("OldTv", 0, nullptr);
  manager.GetCameraData().m_pTarget = &rider;
  manager.SetParams(&root);
  manager.ReloadBehaviours();
  manager.AttachBehaviours(&manager);
  // Only the Fly camera names a track file, hence one entry.
  EXPECT_EQ(manager.GetCameraData().m_TrackRegistry.GetCount(), 1) << "the replayed track is loaded at set-up";
  // Each call is one frame with real and game time advancing by the same step. The rider's fields
  // are changed between calls and take effect on the next one.
  auto frame = [&](float step) {
    SZL_CameraFrame f;
    f.m_pEngineCamera = &engineCamera;
    f.m_fRealTimeStep = step;
    f.m_fGameTimeStep = step;
    f.m_pWorld = &world;
    manager.Update(f);
  };
  auto* tv = dynamic_cast<CZL_OldTvCameraSet*>(manager.FindByPath("Tv Cameras"));
  ASSERT_NE(tv, nullptr);
  // A path is the name given to LoadFromXml, a backslash and the camera's szName.
  CZL_Camera* gate = manager.FindByPath("Tv Cameras\\Gate");
  CZL_Camera* crane = manager.FindByPath("Tv Cameras\\Crane");
  CZL_Camera* fly = manager.FindByPath("Tv Cameras\\Fly");
  ASSERT_TRUE(gate != nullptr && crane != nullptr && fly != nullptr);

  // Off every stretch the set does nothing, not even its first camera's frame.
  manager.GetCameraData().m_vPosition = {-5.0f, -5.0f, -5.0f};
  frame(0.1f);
  EXPECT_EQ(tv->GetMode(), 1);
  rider.m_iTvIndex = 0;
  rider.m_bOnTrack = true;
  frame(0.1f);
  EXPECT_EQ(manager.GetLeafCamera(), gate);
  EXPECT_NEAR(manager.GetCameraData().m_vPosition.x, 10.0f, 1e-4f) << "the gate camera's place";

  // Onto the crane's stretch, 150 m along: its key frame 1 at x 5, aiming along +x.
  rider.m_iTvIndex = 1;
  rider.m_fTrackDistance = 150.0f;
  frame(0.1f);
  frame(0.1f);
  EXPECT_EQ(manager.GetLeafCamera(), crane);
  EXPECT_NEAR(manager.GetCameraData().m_vPosition.x, 5.0f, 1e-3f);
  // The crane's offset is along x only, so z stays at the 100 of its vPosition.
  EXPECT_NEAR(manager.GetCameraData().m_vPosition.z, 100.0f, 1e-3f);

  // The flying camera replays its track while the rider crosses its stretch.
  rider.m_iTvIndex = 2;
  // Half way through the stretch from 20 down to 0, which picks the middle of the track by place
  // and not by time passed.
  rider.m_fTrackDistance = 10.0f;
  // Away from the origin, so a track replayed in world space would give 5.5 and one carried by the
  // rider 100 + 5.5.
  rider.Place(100.0f, 0.0f, 0.0f);
  frame(0.1f);
  frame(0.1f);
  EXPECT_EQ(manager.GetLeafCamera(), fly);
  // Half of the 10 s track: 5 s is key frame 5.5 of 11 frames a tenth of the length apart each.
  EXPECT_NEAR(manager.GetCameraData().m_vPosition.x, 105.5f, 1e-3f) << "carried by the rider";
}

}  // namespace old_tv_tests
