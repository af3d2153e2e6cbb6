// The free-camera grabber: toggling by request and by its command, the cool-down, flying the game
// camera, and its entry in the metadata registry.
#include <gtest/gtest.h>

#include <string>

#include "gamelibs/input/EnGrabber.h"
#include "kiv/input/InputManager.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/render/Camera.h"
#include "kiv/render/FPSCamera.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

// Drives a free-camera grabber with simulated keys and quarter-second frames, and checks when it
// switches and how far it moves a camera. The fixture holds the input manager, the camera and a
// grabber given that manager; a test writes the map, starts the grabber, sets keys and runs
// frames. Key states persist until they are set again. The map has to be on disk before the first
// Start, because a failed load is remembered.
constexpr const char* kMap =
    "<ActionMap Name=\"FPSCameraActions\">"
    "<Action Name=\"TOGGLE_ENGRABBER\"><Input Name=\"KEY_F9\"/></Action>"
    "<Action Name=\"CAM_FAST\"><Input Name=\"KEY_LSHIFT\"/></Action>"
    "<Action Name=\"CAM_FASTER\"><Input Name=\"KEY_LCONTROL\"/></Action>"
    "<Action Name=\"MOVE_FORWARD\"><Input Name=\"KEY_W\"/></Action>"
    "</ActionMap>";

}  // namespace

class EnGrabberTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    m_camera = KIV::CCameraManager::Create(0, 0);
    m_input.RegisterDeviceKind(KIV::kInputDeviceKindKeyboard);
  }
  // Runs also after tests that have stopped the grabber themselves, so Stop must accept a second
  // call. It withdraws the registry entry, which the first test expects to be absent when it
  // begins.
  void TearDown() override {
    m_grabber.Stop();
    KIV::SafeRelease(m_camera);
    xmltest::XmlFolderTest::TearDown();
  }
  void WriteMap() { Write("Media/ActionMaps/KIV_EnGrabberActionMap.xml", kMap); }
  void Key(const char* key, KIV::int32 value) {
    m_input.SetInputState(KIV::kInputKeyboardDevice, KIV::FindInputDataByName(key, 0)->m_iCode, value);
  }
  // One frame of 0.25 s.
  void Frame() {
    // Input goes first, so that a key set just before this call reaches the grabber in the same
    // frame.
    m_input.Update(0.25f);
    m_grabber.Update(m_camera, 0.25f);
  }
  float CameraZ() const { return m_camera->GetLocalMatrix()[14]; }

  KIV::CInputManager m_input;
  KIV::CCamera* m_camera = nullptr;
  // Declared after m_input, whose address it is given, so it is destroyed before it.
  CEnGrabber m_grabber{&m_input};
};

TEST_F(EnGrabberTest, StartPublishesAndStopWithdraws) {
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry(CEnGrabber::kRegistryName), nullptr);
  m_grabber.Start(nullptr);
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry(CEnGrabber::kRegistryName);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->m_pObject, &m_grabber);
  EXPECT_STREQ(CEnGrabber::GetMetadata()->GetName(), "EnGrabber");
  ASSERT_NE(m_grabber.GetFPSCamera(), nullptr);
  m_grabber.Stop();
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry(CEnGrabber::kRegistryName), nullptr);
  EXPECT_EQ(m_grabber.GetFPSCamera(), nullptr);
  Frame();  // stopped: disabled, nothing happens
  EXPECT_FALSE(m_grabber.IsActive());
}

TEST_F(EnGrabberTest, CommandTogglesAtMostOncePerSecond) {
  WriteMap();
  m_grabber.Start(nullptr);
  Frame();
  ASSERT_TRUE(m_grabber.IsActionMapLoaded());
  Key("KEY_F9", 128);
  Frame();
  EXPECT_TRUE(m_grabber.IsActive());
  Key("KEY_F9", 0);
  Frame();
  Key("KEY_F9", 128);
  Frame();  // the second press, 0.5 s after the first
  EXPECT_TRUE(m_grabber.IsActive()) << "within the cool-down";
  Key("KEY_F9", 0);
  Frame();
  Frame();
  // The refused press at 0.5 s must not restart the cool-down: counted from there, this press
  // would come after only 0.75 s and be refused too.
  Key("KEY_F9", 128);
  Frame();  // 1.25 s after the first
  EXPECT_FALSE(m_grabber.IsActive());
}

TEST_F(EnGrabberTest, RequestsActDuringTheCooldown) {
  WriteMap();
  m_grabber.Start(nullptr);
  Frame();
  Key("KEY_F9", 128);
  Frame();
  ASSERT_TRUE(m_grabber.IsActive());
  // F9 is still held and the last toggle is one frame old, so both requests fall inside the
  // cool-down.
  m_grabber.RequestToggle(-1);
  Frame();
  EXPECT_FALSE(m_grabber.IsActive());
  m_grabber.RequestToggle(1);
  Frame();
  EXPECT_TRUE(m_grabber.IsActive()) << "a request needs no cool-down";
  EXPECT_TRUE(m_grabber.IsActiveThisFrame());
  m_grabber.Reset();
  EXPECT_FALSE(m_grabber.IsActive());
  EXPECT_FLOAT_EQ(m_grabber.GetToggleCooldown(), -1.0f);
}

// Switched on, the grabber takes the game camera's view; then its keys move the game camera, relative
// to the camera's parent, faster with CAM_FAST and CAM_FASTER.
TEST_F(EnGrabberTest, FliesTheGameCamera) {
  WriteMap();
  KIV::CCamera* parent = KIV::CCameraManager::Create(0, 0);
  // Translation sits in the last row, elements 12 to 14, so the parent stands at z = 100; CameraZ
  // reads the same element 14.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 100, 1};
  parent->SetLocalMatrix(m);
  m_camera->SetParent(parent);
  m_grabber.Start(nullptr);
  m_grabber.RequestToggle(1);
  Frame();
  EXPECT_FLOAT_EQ(m_grabber.GetMatrix().m[3][2], 100.0f) << "the view of the game camera";
  EXPECT_FLOAT_EQ(m_grabber.GetGameCameraWorld().m[3][2], 100.0f);

  // W alone gives 15 * 0.03 = 0.45 in a frame. CAM_FAST doubles that to 0.9, and CAM_FASTER
  // multiplies it by four more, to 3.6.
  struct Step {
    const char* held;
    float move;  // 0.03 per 1/60 s, 15 steps a frame
  } steps[] = {{"", 0.0f}, {"KEY_W", 0.45f}, {"KEY_W KEY_LSHIFT", 0.9f}, {"KEY_W KEY_LSHIFT KEY_LCONTROL", 3.6f}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.held);
    const std::string held = step.held;
    for (const char* key : {"KEY_W", "KEY_LSHIFT", "KEY_LCONTROL"}) Key(key, held.find(key) != std::string::npos ? 128 : 0);
    const float before = CameraZ();
    Frame();
    EXPECT_NEAR(CameraZ() - before, step.move, 1e-4f);
  }
  // The steps add up to 0.45 + 0.9 + 3.6 = 4.95, on top of the parent's 100.
  EXPECT_NEAR(m_camera->GetWorldMatrix()[14], 100.0f + 4.95f, 1e-3f) << "the local matrix is relative to the parent";
  // The local matrix property is the view relative to the reference matrix.
  m_grabber.m_ReferenceMatrix.m[3][2] = 100.0f;
  EXPECT_NEAR(m_grabber.GetLocalMatrix().m[3][2], 4.95f, 1e-3f);
  // The camera lives on until TearDown, so it is detached before the test gives up its parent.
  m_camera->SetParent(nullptr);
  parent->Release();
}

TEST_F(EnGrabberTest, WithoutTheMapFileItSwitchesButNeverMoves) {
  m_grabber.Start(nullptr);
  Frame();
  EXPECT_FALSE(m_grabber.IsActionMapLoaded());
  Key("KEY_W", 128);
  m_grabber.RequestToggle(1);
  Frame();
  EXPECT_TRUE(m_grabber.IsActive());
  // With a map, four frames of held W would move the camera by 4 * 0.45 = 1.8.
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_FLOAT_EQ(CameraZ(), 0.0f);
  // A failed load is not tried again at the next start.
  WriteMap();
  m_grabber.Stop();
  m_grabber.Start(nullptr);
  Frame();
  EXPECT_FALSE(m_grabber.IsActionMapLoaded());
}
