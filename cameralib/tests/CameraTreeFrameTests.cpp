// A race-shaped camera tree run frame by frame: what the player sees is the leaf camera the script
// selected, each frame runs that chain in order, and sets switch only through their pending child.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "CameraTreeSupport.h"
#include "kiv/render/World.h"

namespace cameratreeframe_tests {

using cameralib::CZL_CameraSet;
using cameratree::Log;

// Builds a manager with a gameplay set, a single crash camera and a highlight set. A path selects
// a camera, Frame runs the chain from the manager to the leaf, and the shared log records which
// pieces ran and in what order.
class RaceShapedTree : public ::testing::Test {
 protected:
  void SetUp() override {
    Log().clear();
    gameplay = &tree.AddSet(manager, "GameplayCameras");
    third = &tree.AddCamera(*gameplay, "CAM_3RD_PERS");
    // Only this camera has a target provider, which must run before the camera reads its target.
    // Its chain therefore has one entry more in front.
    third->SetTargetProvider(MemNew<cameratree::RecordingProvider>("provider"));
    tree.AddBehaviour(*third, "smorzer", cameralib::ECameraType::BehavSmorzer);
    tree.AddBehaviour(*third, "shake3");
    first = &tree.AddCamera(*gameplay, "CAM_1ST_PERS");
    tree.AddBehaviour(*first, "shake1");
    crash = &tree.AddCamera(manager, "CrashCamera");
    highlights = &tree.AddSet(manager, "Highlights");
    // The order fixes the indexes: HL_TrackSide is 2 and HL_Chase is 3, so one step back from the
    // chase camera gives the track side.
    for (const char* name : {"HL_Gate", "HL_Helicopter", "HL_TrackSide", "HL_Chase"}) tree.AddCamera(*highlights, name);
    manager.SetManager(&manager, &manager);
    // Attached last, once all cameras and behaviour records are in the tree.
    manager.AttachBehaviours(&manager);
  }

  // One fixed-step frame of the race cameras: the frame reset, the frame record's steps, the tree.
  void Frame() {
    cameralib::SZL_CameraData& data = manager.GetCameraData();
    const cameralib::SZL_CameraFrame record(&world, 0, 1.0f / 60.0f);
    // The reset comes first, because the time steps and the aspect ratio written below belong to
    // this frame and the cameras read them during Run.
    data.BeginFrame();
    // A frozen manager still runs its tree, only with zero time steps, so the cameras keep drawing
    // a picture that does not move on.
    data.m_fTimeStep = manager.IsFrozen() ? 0.0f : record.m_fGameTimeStep;
    data.m_fRealTimeStep = manager.IsFrozen() ? 0.0f : record.m_fRealTimeStep;
    data.m_fAspectRatio = record.m_fAspectRatio;
    cameralib::CZL_Camera::Run(&manager, data);
    data.m_iCurrentCameraMode = manager.GetMode();
  }

  KIV::CWorld world;
  cameralib::CZL_CameraMng manager;
  cameratree::TreeBuilder tree{manager};
  CZL_CameraSet* gameplay = nullptr;
  CZL_CameraSet* highlights = nullptr;
  cameratree::RecordingCamera* third = nullptr;
  cameratree::RecordingCamera* first = nullptr;
  cameratree::RecordingCamera* crash = nullptr;
};

// The script shows the third-person camera for frames 0 to 59, first person to 119, third person
// to 149, the crash camera to 199, the chase to 239, the track side to 269 and third person again
// to the end. That makes seven switches, counting the first one from nothing.
TEST_F(RaceShapedTree, ThreeHundredFramesShowTheScriptedCamerasEachRunInOrder) {
  // What the player should see from each scripted frame on, and the frame chain of each camera.
  const std::map<std::string, std::vector<std::string>> chains = {
      {"CAM_3RD_PERS", {"provider.Update", "CAM_3RD_PERS.Camera", "smorzer.Update", "shake3.Update"}},
      {"CAM_1ST_PERS", {"CAM_1ST_PERS.Camera", "shake1.Update"}},
      {"CrashCamera", {"CrashCamera.Camera"}},
      {"HL_Chase", {"HL_Chase.Camera"}},
      {"HL_TrackSide", {"HL_TrackSide.Camera"}},
  };
  std::map<std::string, int> framesShown;
  std::string shown;
  float clock = 0.0f;
  int switches = 0;

  for (int frame = 0; frame < 300; ++frame) {
    // Without a scripted event the camera of the last frame is expected again.
    std::string expected = shown;
    if (frame == 0 || frame == 270) {
      ASSERT_TRUE(manager.SelectByPath("GameplayCameras\\CAM_3RD_PERS"));
      expected = "CAM_3RD_PERS";
    } else if (frame == 60 || frame == 120) {
      // The set has two cameras, so the same call goes from index 0 to 1 at frame 60 and wraps
      // back to 0 at frame 120.
      gameplay->SelectNextChild();
      expected = expected == "CAM_3RD_PERS" ? "CAM_1ST_PERS" : "CAM_3RD_PERS";
    } else if (frame == 150) {
      ASSERT_TRUE(manager.SelectByPath("CrashCamera"));
      expected = "CrashCamera";
    } else if (frame == 200) {
      ASSERT_TRUE(manager.SelectByPath("Highlights\\HL_Chase"));
      expected = "HL_Chase";
    } else if (frame == 240) {
      // Steps inside the highlight set only; the manager already has that set as its current
      // child.
      highlights->SelectPreviousChild();
      expected = "HL_TrackSide";
    }
    // A selection only marks the pending child: the shown camera changes with the next frame.
    if (!shown.empty()) {
      // Checked after the selection and before Frame, when the old camera must still be the leaf.
      // Skipped on the first frame, as nothing has been shown yet.
      ASSERT_EQ(manager.GetLeafCamera()->GetNameId(), CObjectId(shown.c_str())) << frame;
    }

    // The camera to be shown is activated when it is not its set's current child already.
    cameralib::CZL_Camera* next = manager.FindByPath(expected == "CAM_3RD_PERS" || expected == "CAM_1ST_PERS"
                                                         ? ("GameplayCameras\\" + expected).c_str()
                                                         : expected.rfind("HL_", 0) == 0 ? ("Highlights\\" + expected).c_str()
                                                                                         : expected.c_str());
    ASSERT_NE(next, nullptr) << expected;
    // Must be worked out before Frame, which changes the current child. At frame 270 it is false:
    // the gameplay set has kept the third-person camera as its current child since frame 120,
    // though the manager was showing other cameras.
    const bool activates = next->GetParent()->GetCurrentChild() != next;

    Log().clear();
    Frame();
    clock += manager.GetCameraData().m_fTimeStep;

    ASSERT_EQ(manager.GetLeafCamera()->GetNameId(), CObjectId(expected.c_str())) << "frame " << frame;
    std::vector<std::string> run;
    std::vector<std::string> activations;
    for (const std::string& entry : Log()) {
      // The shortened word matches both "Activate" and "Deactivate", so neither kind of entry
      // lands in the list compared with the chain.
      const bool activation = entry.find("ctivate") != std::string::npos;
      (activation ? activations : run).push_back(entry);
    }
    // Compared whole, so a behaviour that runs twice, out of order or for a hidden camera fails
    // the frame.
    EXPECT_EQ(run, chains.at(expected)) << "frame " << frame;
    if (expected != shown) {
      ++switches;
      if (activates) {
        ASSERT_FALSE(activations.empty()) << "frame " << frame << ": a switch activates the new camera";
        // Searched for anywhere in the list, since entries for the camera being left may stand
        // before it.
        EXPECT_NE(std::find(activations.begin(), activations.end(), expected + ".CameraActivate"), activations.end())
            << "frame " << frame;
      }
    } else {
      EXPECT_TRUE(activations.empty()) << "frame " << frame << ": no switch, no activation";
    }
    ++framesShown[expected];
    shown = expected;
  }
  EXPECT_EQ(switches, 7);
  EXPECT_EQ(framesShown["CAM_3RD_PERS"], 60 + 30 + 30);
  EXPECT_EQ(framesShown["CAM_1ST_PERS"], 60);
  EXPECT_EQ(framesShown["CrashCamera"], 50);
  // The counters match the frames shown: a camera runs once in each frame it is visible and not at
  // all while hidden.
  EXPECT_EQ(third->m_updates, 120);
  EXPECT_EQ(first->m_updates, 60);
  EXPECT_EQ(crash->m_updates, 50);
  // The steps are summed in float, so the total is compared with a tolerance.
  EXPECT_NEAR(clock, 5.0f, 1e-4f) << "300 steps of 1/60 s";
  EXPECT_EQ(manager.GetCameraData().m_iCurrentCameraMode, cameralib::MODE_REAR_NEAR);
}

// Freezing stops time and not the tree: the crash camera's count still rises to 2 on the frozen
// frame. The step returns to its full length in the first frame after Unfreeze, with no catching
// up.
TEST_F(RaceShapedTree, AFrozenManagerStillShowsItsCameraWithTimeStandingStill) {
  ASSERT_TRUE(manager.SelectByPath("CrashCamera"));
  Frame();
  manager.Freeze();
  Frame();
  EXPECT_EQ(manager.GetCameraData().m_fTimeStep, 0.0f);
  EXPECT_EQ(manager.GetCameraData().m_fRealTimeStep, 0.0f);
  EXPECT_EQ(crash->m_updates, 2);
  manager.Unfreeze();
  Frame();
  EXPECT_FLOAT_EQ(manager.GetCameraData().m_fTimeStep, 1.0f / 60.0f);
}

}  // namespace cameratreeframe_tests
