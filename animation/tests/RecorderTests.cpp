// The recorder: sampling on its own clock, keys only for changes, playback between and outside the
// keys, the ownership warnings, instances that leave, the empty save file, and 22 wavelet riders
// recorded for 5 s and played back through the frame update.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/motion/MotionInstance.h"
#include "animation/motion/MotionLayerSystem.h"
#include "animation/recorder/Recorder.h"
#include "animation/wavelet/WaveletSkeletalMotion.h"
#include "animation/kit/AnimKitManager.h"
#include "platform/kiv/tests/TempFolderTest.h"
#include "support/MotionScene.h"

// Named: the unity build joins this file with the other end-to-end tests.
namespace recorder_tests {

using AnimKit::ActorInstance;
using AnimKit::Recorder;
using AnimKit::Transform;
using MCore::Quaternion;
using MCore::Vector3;

class RecorderTest : public ::testing::Test {
 protected:
  ActorInstance* Still(uint32_t cloneFlags = 25) {
    ActorInstance* r = AnimKit::GetActorManager()->CreateInstance(rider, cloneFlags, true);
    // Without a motion system nothing animates the instance, so its nodes move only when a test
    // sets them. That is what makes the expected key counts exact.
    r->SetMotionSystem(nullptr, true);
    return r;
  }
  AnimKitSamples::KitScope kit;
  AnimKit::Actor* rider = nullptr;
  Recorder* recorder = nullptr;
  // The kit member exists by the time this runs, which the sample rider and both managers need.
  // The assertion stops a test from going on without a recorder.
  void SetUp() override {
    rider = AnimKitSamples::BuildSampleRider();
    AnimKit::GetActorManager()->RegisterActor(rider, 0);
    recorder = AnimKit::GetRecorder();
    ASSERT_NE(recorder, nullptr);
  }
};

TEST_F(RecorderTest, SamplesFollowTheirOwnClockAndKeepOnlyChanges) {
  ActorInstance* r = Still();
  AnimKit::RecordSettings settings;
  settings.actorInstances.Add(r);
  recorder->StartRecording(settings);  // the first sample at time 0
  const uint32_t hand = static_cast<uint32_t>(rider->FindNodeIndexByName("L_Hand"));
  std::vector<float> samples;
  for (int frame = 1; frame <= 5; ++frame) {
    r->SetLocalPosition(hand, Vector3(static_cast<float>(frame), 0, 0));
    recorder->Update(0.010f);
    // The two times are equal only on a frame that took a sample, which is how the test sees the
    // recorder's clock from outside. One period at 60 per second is 16.7 ms, so the frame at 10 ms
    // is too early and the one at 20 ms is the first to pass it.
    if (recorder->GetLastSampleTime() == recorder->GetRecordingTime()) {
      samples.push_back(recorder->GetRecordingTime());
    }
  }
  ASSERT_EQ(samples.size(), 2u);  // 10 ms frames at 60 per second: after 20 and 40 ms
  EXPECT_NEAR(samples[0], 0.020f, 1e-6f);
  EXPECT_NEAR(samples[1], 0.040f, 1e-6f);
  const Recorder::InstanceRecord* record = recorder->FindRecord(r);
  ASSERT_NE(record, nullptr);
  // One key from the start and one for each of the two samples. The positions set on the frames in
  // between were never recorded.
  EXPECT_EQ(record->nodes[hand].positions.GetNumKeys(), 3u);
  const uint32_t head = static_cast<uint32_t>(rider->FindNodeIndexByName("Head"));
  EXPECT_EQ(record->nodes[head].positions.GetNumKeys(), 1u);  // still: the first key only
  EXPECT_EQ(record->nodes[head].rotations.GetNumKeys(), 1u);

  // Between keys interpolated; before the first key and after the last, the last key.
  const struct {
    float time;
    float x;
  } cases[] = {{0.010f, 1.125f}, {0.030f, 3.0f}, {-1.0f, 4.0f}, {0.5f, 4.0f}};  // keys 0.25 (bind), 2, 4
  // At 10 ms, half way from the key at 0 to the one at 20 ms, x is 0.25 + (2 - 0.25) / 2 = 1.125.
  // At 30 ms it is half way between 2 and 4. Times outside the keys, on either side, give 4.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    // An arbitrary position is written first, so a correct value afterwards can only come from the
    // playback.
    r->SetLocalPosition(hand, Vector3(99, 99, 99));
    recorder->PlayBackNodes(c.time, r);
    EXPECT_NEAR(r->GetLocalTransform(hand).position.x, c.x, 1e-5f);
    recorder->PlayBackNodes(c.time, r);
    EXPECT_EQ(r->GetLocalTransform(head).position, rider->GetBindPose()[head].position);
  }
  // Keys reserved at the start are given back.
  const uint64_t before = recorder->CalcMemoryUsage();
  recorder->ShrinkTracks();
  EXPECT_LT(recorder->CalcMemoryUsage(), before);
  // The head did not move and has a single key, so shrinking leaves room for just that one.
  EXPECT_EQ(record->nodes[head].positions.GetCapacity(), 1u);
}

TEST_F(RecorderTest, PlacementPlaysBackAndFullTracksGrowByAQuarter) {
  ActorInstance* r = Still();
  AnimKit::RecordSettings settings;
  settings.actorInstances.Add(r);
  settings.numPreAllocTransformKeys = 8;
  // A period of 1 / 8 s matches the step of 0.125 s used below, and both are exact in binary, so
  // every update takes a sample without rounding trouble.
  settings.sampleRate = 8;
  recorder->StartRecording(settings);
  const uint32_t hand = static_cast<uint32_t>(rider->FindNodeIndexByName("R_Hand"));
  for (int frame = 1; frame <= 9; ++frame) {
    // Without a node index these calls place the whole instance; with one, as for the hand, they
    // move a node. Placement and node tracks are recorded separately.
    r->SetLocalPosition(Vector3(0, 0, static_cast<float>(frame)));
    r->SetLocalRotation(Quaternion::FromAxisAngle(Vector3(0, 1, 0), 0.1f * static_cast<float>(frame)));
    r->SetLocalPosition(hand, Vector3(0, static_cast<float>(frame), 0));
    recorder->Update(0.125f);
  }
  const Recorder::InstanceRecord* record = recorder->FindRecord(r);
  // The first sample at the start plus nine updates make ten keys. The ninth key no longer fits in
  // the eight reserved ones and makes the track grow.
  EXPECT_EQ(record->nodes[hand].positions.GetNumKeys(), 10u);
  EXPECT_EQ(record->nodes[hand].positions.GetCapacity(), 10u);  // 8 full: 8 + 8 / 4
  // 0.5625 / 0.125 = 4.5, half way between the fourth and fifth update, so z is 4.5 and the angle
  // is 0.45.
  recorder->PlayBackPlacement(0.5625f, r);
  EXPECT_NEAR(r->GetLocalPosition().z, 4.5f, 1e-3f);
  Vector3 axis;
  float angle;
  r->GetLocalRotation().ToAxisAngle(axis, angle);
  EXPECT_NEAR(angle, 0.45f, 1e-3f);
}

TEST_F(RecorderTest, StartingWarnsForInstancesWithoutTheirOwnTransforms) {
  const ActorInstance* full = Still(25);
  const ActorInstance* bindOnly = Still(8);
  const ActorInstance* localsOnly = Still(16);
  const std::string noUnique = "because it has no unique world space matrices or local space transforms!";
  const std::string noWorld = "because it has no unique world space matrices! Check";
  const std::string noLocal = "using local space transforms, because it has no unique local space transforms!";
  struct Case {
    bool worldSpace;
    size_t noUnique, noWorld, noLocal;
  };
  // No instances are listed in the settings, so all three are recorded. The instance created with
  // flag 8 is warned about in both cases. The one with flag 16 has its local transforms and is
  // warned about only when recording in world space.
  for (const Case& c : {Case{false, 1, 0, 0}, Case{true, 1, 1, 0}}) {
    // Cleared for each case, so that the counts below belong to one recording only.
    kit.messages.clear();
    AnimKit::RecordSettings settings;
    settings.recordInWorldSpace = c.worldSpace;
    recorder->StartRecording(settings);
    EXPECT_EQ(recorder->GetNumActorInstances(), 3u);
    EXPECT_EQ(kit.CountContaining(noUnique), c.noUnique);
    EXPECT_EQ(kit.CountContaining(noWorld), c.noWorld);
    EXPECT_EQ(kit.CountContaining(noLocal), c.noLocal);
    // The comma is part of the text searched for, so that an ID such as 1 does not also match 10
    // or 12.
    EXPECT_EQ(kit.CountContaining("with ID " + std::to_string(full->GetID()) + ","), 0u);
    EXPECT_EQ(kit.CountContaining("with ID " + std::to_string(bindOnly->GetID()) + ","), 1u);
    EXPECT_EQ(kit.CountContaining("with ID " + std::to_string(localsOnly->GetID()) + ","), c.worldSpace ? 1u : 0u);
  }
}

TEST_F(RecorderTest, AnInstanceDestroyedWhileRecordedLeavesTheRecording) {
  ActorInstance* gone = Still();
  ActorInstance* stays = Still();
  // With default settings the recorder takes every instance there is, here both.
  recorder->StartRecording(AnimKit::RecordSettings());
  ASSERT_TRUE(recorder->HasRecorded(gone));
  // The instance must take itself out of the recording when it is destroyed, without the recording
  // being stopped first.
  delete gone;
  EXPECT_EQ(recorder->GetNumActorInstances(), 1u);
  EXPECT_FALSE(recorder->HasRecorded(gone));
  for (int i = 0; i < 10; ++i) {
    recorder->Update(1.0f / 30.0f);  // would sample the freed instance
  }
  EXPECT_TRUE(recorder->HasRecorded(stays));
  // Clearing drops the recorded instances and also ends the recording that is still running.
  recorder->Clear();
  EXPECT_EQ(recorder->GetNumActorInstances(), 0u);
  EXPECT_FALSE(recorder->IsRecording());
}

TEST(RecorderFrames, BlendSetupFramesAreClampedToTheSavedOnes) {
  const struct {
    float time;
    uint32_t frames;
    int32_t frame;
  } cases[] = {{0.5f, 0, -1}, {-2.0f, 10, 0}, {NAN, 10, 0}, {0.05f, 10, 3}, {5.0f, 10, 9}};
  for (const auto& c : cases) {
    EXPECT_EQ(Recorder::CalcBlendSetupFrame(c.time, 60, c.frames), c.frame) << c.time;
  }
}

class RecorderFiles : public kivtest::TempFolderTest {
 protected:
  // The test runs inside its own temporary folder, so the relative file names it uses resolve
  // there.
  void SetUp() override { EnterTempFolder("/tmp/zeph_recorder_XXXXXX"); }
  void TearDown() override { LeaveTempFolder(); }
  AnimKitSamples::KitScope kit;
};

TEST_F(RecorderFiles, SavingLeavesAnEmptyFileOrLogsForAnUnwritablePath) {
  // The file has content beforehand, so a size of 0 afterwards shows that saving truncated it.
  Write("old.rec", "something");
  EXPECT_TRUE(AnimKit::GetRecorder()->SaveToFile("old.rec"));
  EXPECT_EQ(std::filesystem::file_size("old.rec"), 0u);
  // The parent folder does not exist, so the output file cannot be created. The call reports this
  // by its result and by one logged message.
  EXPECT_FALSE(AnimKit::GetRecorder()->SaveToFile("missing/folder/new.rec"));
  EXPECT_EQ(kit.Count("AnimKit::Recorder::SaveToFile() - Failed to create output file 'missing/folder/new.rec'..."), 1u);
}

// The frame update of the actor manager calls these. The poses are computed in OnUpdate, and
// OnRender stays empty because the test compares transforms and draws nothing.
class RideCallBack : public AnimKit::ActorUpdateCallBack {
 public:
  void OnUpdateVisibilityFlags(ActorInstance* instance, float) override { instance->SetIsVisible(true); }
  void OnUpdate(ActorInstance* instance, float dt) override { instance->UpdateTransformations(dt, true); }
  void OnRender(ActorInstance*, float) override {}
};

TEST(RecorderEndToEnd, TwentyTwoWaveletRidersAreRecordedAndPlayedBack) {
  AnimKitSamples::MotionScene scene;
  auto* wavelet = new AnimKit::WaveletSkeletalMotion("RideWavelet");  // the motion manager owns it
  ASSERT_TRUE(wavelet->InitFromSkeletalMotion(scene.motions.ride, nullptr));
  AnimKit::ActorManager* manager = AnimKit::GetActorManager();
  manager->SetCallBack(new RideCallBack(), true);
  constexpr int kRiders = 22;
  constexpr int kFrames = 300;  // 5 s
  constexpr float kStep = 1.0f / 60.0f;
  std::vector<ActorInstance*> riders;
  for (int i = 0; i < kRiders; ++i) {
    ActorInstance* r = scene.CreateInstance();
    r->SetIsEnabled(true);
    // Each rider gets its own x, equal to its index, which the playback has to restore later.
    r->SetLocalPosition(Vector3(static_cast<float>(i), 0, 0));
    AnimKit::PlayBackInfo info;
    info.blendInTime = 0.0f;
    // The riders start at different phases of the motion. The last one begins at 0.09 * 21 = 1.89
    // s, still inside the 2 s ride, and all of them wrap around during the recording.
    r->GetMotionSystem()->PlayMotion(wavelet, &info)->SetCurrentTime(0.09f * static_cast<float>(i), true);
    riders.push_back(r);
  }
  const uint32_t nodes = scene.rider->GetNumNodes();
  // What each rider showed at each recorder time.
  std::vector<std::vector<Transform>> shown(kFrames + 1, std::vector<Transform>(kRiders * nodes));
  // The transforms of one frame lie in a flat row, rider by rider, so node n of rider i is at i *
  // nodes + n. The extra row holds the state when recording starts.
  auto remember = [&](int frame) {
    for (int i = 0; i < kRiders; ++i) {
      for (uint32_t n = 0; n < nodes; ++n) shown[frame][i * nodes + n] = riders[i]->GetLocalTransform(n);
    }
  };
  // One update before the recording gives the riders an animated pose, so the first sample does
  // not hold the bind pose.
  manager->UpdateActorInstances(kStep);
  AnimKit::Recorder* recorder = AnimKit::GetRecorder();
  recorder->StartRecording(AnimKit::RecordSettings());
  // Starting has just taken the sample at time 0, so row 0 must be stored before the next update
  // moves the riders.
  remember(0);
  for (int f = 1; f <= kFrames; ++f) {
    manager->UpdateActorInstances(kStep);
    remember(f);
  }
  // The test never calls the recorder's own update here: the frame update advances it, and 300
  // steps of 1 / 60 s make 5 s.
  EXPECT_NEAR(recorder->GetRecordingTime(), 5.0f, 1e-3f);
  recorder->StopRecording();
  recorder->SetPlayMode(true);
  recorder->SetPlaybackTime(0.0f);
  // The riders are moved far from their recorded places, so the x values checked below can only
  // come from the recorded placement.
  for (ActorInstance* r : riders) r->SetLocalPosition(Vector3(-50, 0, 0));
  float worstPosition = 0.0f;
  float worstRotation = 0.0f;
  // The loop stops one short of the last row. Each update shows the time before its own step, so
  // pass f shows f / 60 s, the moment stored in row f.
  for (int f = 0; f < kFrames; ++f) {
    manager->UpdateActorInstances(kStep);  // plays the recorder's time of the frame, then advances it
    for (int i = 0; i < kRiders; ++i) {
      EXPECT_NEAR(riders[i]->GetLocalPosition().x, static_cast<float>(i), 1e-6f);
      for (uint32_t n = 0; n < nodes; ++n) {
        const Transform& a = riders[i]->GetLocalTransform(n);
        const Transform& b = shown[f][i * nodes + n];
        worstPosition = std::fmax(worstPosition, (a.position - b.position).Length());
        const float dot = std::fabs(a.rotation.x * b.rotation.x + a.rotation.y * b.rotation.y + a.rotation.z * b.rotation.z +
                                    a.rotation.w * b.rotation.w);
        // The angle between two rotations is twice the arc cosine of their absolute dot product.
        // Rounding can lift the product slightly above 1, where acos gives NaN, so it is capped
        // first.
        worstRotation = std::fmax(worstRotation, 2.0f * std::acos(std::fmin(dot, 1.0f)));
      }
    }
  }
  // Keys are left out for changes up to 0.01 in position from the last key (and 1e-4 in angle and
  // axis), so a played-back position lies within twice that of the recorded path.
  EXPECT_LT(worstPosition, 0.02f);
  EXPECT_LT(worstRotation, 2e-3f);
  // 300 updates have advanced the playback to about 5 s. The margin allows for the rounding of the
  // summed steps.
  EXPECT_GT(recorder->GetPlaybackTime(), 4.99f);
}

// A recorded track is sampled through the same key cache as a motion's: a key appended before the
// last one must leave it unordered, so the cache is not trusted on it.
TEST_F(RecorderTest, AKeyRecordedBackInTimeLeavesTheTrackUnordered) {
  // The track is used on its own, without a recording, because the recorder's clock only moves
  // forward and would not append a key back in time.
  Recorder::RecordTrack<AnimKit::VectorKeyTrack> track;
  track.Append(0.0f, Vector3(0.0f, 0.0f, 0.0f));
  track.Append(0.5f, Vector3(1.0f, 0.0f, 0.0f));
  track.Append(0.5f, Vector3(2.0f, 0.0f, 0.0f));  // an equal time keeps the order
  EXPECT_TRUE(track.IsOrdered());
  // 0.25 lies before the last key at 0.5, so the keys are no longer sorted by time.
  track.Append(0.25f, Vector3(3.0f, 0.0f, 0.0f));
  EXPECT_FALSE(track.IsOrdered());
  track.Append(1.0f, Vector3(4.0f, 0.0f, 0.0f));
  // A later key in proper order does not repair the track. The one out of place is still in it, so
  // the mark has to stay.
  EXPECT_FALSE(track.IsOrdered());
}

}  // namespace recorder_tests
