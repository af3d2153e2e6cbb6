// The camera-switch behaviour driven by the pad: a button steps to the next rider with the camera
// taken down and up round the change, another shows the next camera, and leaving the camera gives
// back the rider it started with.
#include <gtest/gtest.h>

#include <cstring>

#include "cameralib/CameraData.h"
#include "cameralib/CameraMng.h"
#include "cameralib/TrackBehaviours.h"
#include "cameralib/tests/ProbeCameras.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/input/InputManager.h"
#include "kiv/input/InputTypes.h"
#include "kiv/meta/TypeHandlers.h"

namespace camera_switch_input_tests {

using namespace cameralib;

constexpr const char* kMap =
    "device pad0\n"
    "action CAM_NEXT_RIDER PAD_RIGHT_THUMB\n"
    "action CAM_NEXT_CAMERA PAD_LEFT_THUMB\n"
    "action CAM_PREV_RIDER PAD_LEFT_SHOULDER\n";

class TwoRiderManager : public CZL_CameraMng {
 public:
  TwoRiderManager() : CZL_CameraMng("SwitchInput", 0, nullptr) {}
  // Two riders in a ring: next and previous both give the other one.
  CZL_BaseTarget* GetNeighbourTarget(int) override { return GetCameraData().m_pTarget == m_pFirst ? m_pSecond : m_pFirst; }
  bool FollowTarget(CZL_BaseTarget* target) override {
    GetCameraData().SetPendingTarget(target);
    ApplyPendingTarget();
    return true;
  }
  CZL_BaseTarget* m_pFirst = nullptr;
  CZL_BaseTarget* m_pSecond = nullptr;
};

class CameraSwitchInput : public ::testing::Test {
 protected:
  void SetUp() override {
    input.RegisterDeviceKind(4);
    ASSERT_TRUE(input.ConnectPad(0));
    ASSERT_GT(input.LoadActionMapText("SwitchCamera", kMap, std::strlen(kMap), "test map"), 0);
    context = &manager.GetCameraData();
    context->SetInputManager(&input);
    context->m_pManager = &manager;
    manager.m_pFirst = &first;
    manager.m_pSecond = &second;
    context->m_pTarget = &first;
    context->m_pPendingTarget = &first;
  }
  static void Bind(CZL_ToogleInput::SZL_Params& toggle, const char* command) {
    char map[] = "SwitchCamera";
    char buffer[32];
    std::strncpy(buffer, command, sizeof(buffer) - 1);
    buffer[sizeof(buffer) - 1] = '\0';
    toggle.m_szActionMap = KIV::Metadata::AllocateText(map);
    toggle.m_szCommandName = KIV::Metadata::AllocateText(buffer);
  }
  void Hold(const char* name, int value, bool update = true) {
    const KIV::SInputData* data = KIV::FindInputDataByName(name, KIV::kInputDeviceTypePad);
    ASSERT_NE(data, nullptr) << name;
    ASSERT_TRUE(input.SetInputState(0, data->m_iCode, value));
    if (update) input.Update(1.0f / 60.0f);
  }

  KIV::CInputManager input;
  probe::ScriptedTarget first;
  probe::ScriptedTarget second;
  CZL_CameraMng::SZL_Params root;  // outlives the manager
  TwoRiderManager manager;
  SZL_CameraData* context = nullptr;
};

TEST_F(CameraSwitchInput, TheButtonsStepRidersAndCamerasAndLeavingGivesTheFirstRiderBack) {
  probe::ProbeParams* front = probe::MakeProbe("Front");
  auto* record = MemNew<CZL_BehavCameraSwitch::SZL_Params>();
  Bind(record->m_sNextTargetConfig, "CAM_NEXT_RIDER");
  Bind(record->m_sNextCameraConfig, "CAM_NEXT_CAMERA");
  Bind(record->m_sPrevTargetConfig, "CAM_PREV_RIDER");
  front->m_oBehaviours.PushBack(record);
  root.AddCamera(front);
  root.AddCamera(probe::MakeProbe("Side"));
  manager.SetParams(&root);
  manager.ReloadBehaviours();
  manager.AttachBehaviours(&manager);
  auto* camera = dynamic_cast<probe::ProbeCamera*>(manager.FindByPath("Front"));
  ASSERT_NE(camera, nullptr);
  ASSERT_EQ(camera->GetBehaviourCount(), 1);
  auto* sw = dynamic_cast<CZL_BehavCameraSwitch*>(camera->GetBehaviour(0));
  ASSERT_NE(sw, nullptr) << "the factory makes the switch";

  manager.ApplyPendingCamera(0u);  // the front camera on screen (activates it)
  ASSERT_EQ(manager.GetLeafCamera(), camera);
  EXPECT_EQ(sw->GetStartTarget(), &first);
  const int activations = camera->m_iActivations;
  const int deactivations = camera->m_iDeactivations;

  // Next and previous rider pressed in the same frame: nothing steps, the camera stays up.
  Hold("PAD_RIGHT_THUMB", 0);
  sw->Update(*context);
  Hold("PAD_LEFT_SHOULDER", 128, false);
  Hold("PAD_RIGHT_THUMB", 128);
  sw->Update(*context);
  EXPECT_EQ(context->m_pTarget, &first);
  EXPECT_EQ(camera->m_iDeactivations, deactivations) << "no switch was made";
  Hold("PAD_LEFT_SHOULDER", 0, false);
  Hold("PAD_RIGHT_THUMB", 0);
  sw->Update(*context);

  // Next rider: one press, one step, the camera down and up round it, the start rider kept.
  Hold("PAD_RIGHT_THUMB", 128);
  sw->Update(*context);
  EXPECT_EQ(context->m_pTarget, &second);
  EXPECT_EQ(camera->m_iActivations, activations + 1);
  EXPECT_EQ(camera->m_iDeactivations, deactivations + 1);
  EXPECT_FALSE(context->m_bSwitchInProgress);
  EXPECT_EQ(sw->GetStartTarget(), &first) << "the step does not restart the switch";
  sw->Update(*context);
  EXPECT_EQ(context->m_pTarget, &second) << "held, not pressed again";

  // Next camera: the set makes the side camera pending.
  Hold("PAD_LEFT_THUMB", 128);
  sw->Update(*context);
  EXPECT_EQ(manager.GetPendingLeafCamera(), manager.FindByPath("Side"));

  // Leaving the camera gives back the first rider.
  camera->Deactivate(*context);
  EXPECT_EQ(context->m_pPendingTarget, &first);
  manager.ApplyPendingTarget();
  EXPECT_EQ(context->m_pTarget, &first);
}

}  // namespace camera_switch_input_tests
