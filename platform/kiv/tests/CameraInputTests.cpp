// Cameras with parents, the first-person camera, and action maps read from XML.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kiv/core/Hash.h"
#include "kiv/input/InputManager.h"
#include "kiv/render/Camera.h"
#include "kiv/render/FPSCamera.h"

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Puts the offset into elements 12 to 14, where the tests also read a camera's world position. The
// size is taken from kIdentity because m is only a pointer here.
void Translation(float m[16], float x, float y, float z) {
  std::memcpy(m, kIdentity, sizeof kIdentity);
  m[12] = x;
  m[13] = y;
  m[14] = z;
}

// Covers an action with two keys, one with a single key and one with none; without a Device
// attribute the map belongs to the keyboard.
constexpr const char* kCameraMap =
    "<ActionMap Name=\"FPSCameraActions\">"
    "<Action Name=\"MOVE_FORWARD\"><Input Name=\"KEY_W\"/><Input Name=\"KEY_UP\"/></Action>"
    "<Action Name=\"LOOK_RIGHT\"><Input Name=\"KEY_RIGHT\"/></Action>"
    "<Action Name=\"LATER\"/>"
    "</ActionMap>";

// Sets the key's state and runs one input update, so the value is taken in before a camera reads
// its actions. The lookup result is used unchecked, so the key name must be a known one. A key
// stays down until it is pressed again with 0.
void Press(KIV::CInputManager& input, const char* key, KIV::int32 value) {
  input.SetInputState(KIV::kInputKeyboardDevice, KIV::FindInputDataByName(key, 0)->m_iCode, value);
  input.Update(0.0f);
}

}  // namespace

TEST(CameraMatrixTest, WorldFollowsLocalAndParent) {
  KIV::CCamera* parent = KIV::CCameraManager::Create(0, 0);
  KIV::CCamera* child = KIV::CCameraManager::Create(0, 0);
  float m[16];
  Translation(m, 1, 2, 3);
  parent->SetLocalMatrix(m);
  Translation(m, 10, 0, 0);
  child->SetLocalMatrix(m);
  child->SetParent(parent);
  EXPECT_TRUE(child->IsWorldMatrixDirty());
  // Asking for the world matrix is what recomputes it: the child's own 10 plus the parent's 1
  // gives 11, and the dirty flag clears.
  EXPECT_FLOAT_EQ(child->GetWorldMatrix()[12], 11.0f);
  EXPECT_FLOAT_EQ(child->GetWorldMatrix()[13], 2.0f);
  EXPECT_FALSE(child->IsWorldMatrixDirty());
  // A parent that moves makes its children stale.
  Translation(m, 0, 5, 0);
  parent->SetLocalMatrix(m);
  EXPECT_TRUE(child->IsWorldMatrixDirty());
  EXPECT_FLOAT_EQ(child->GetCachedWorldMatrix()[13], 2.0f) << "the cache stays until asked";
  EXPECT_FLOAT_EQ(child->GetWorldMatrix()[13], 5.0f);
  parent->SetParent(child);  // a loop is refused
  EXPECT_EQ(parent->GetParent(), nullptr);
  child->Release();
  parent->Release();
}

TEST(ActionMapXmlTest, MakesTheNamedMap) {
  KIV::CInputManager input;
  const int map = input.LoadActionMapXmlText(kCameraMap, std::strlen(kCameraMap), "camera.xml");
  ASSERT_GT(map, 0);
  EXPECT_EQ(input.FindActionMap("FPSCameraActions", KIV::kInputKeyboardDevice), map);
  const KIV::SInputAction* forward = input.GetActionByHash(map, KIV::Hash64("MOVE_FORWARD"));
  ASSERT_NE(forward, nullptr);
  EXPECT_EQ(forward->GetBindingCount(), 2);
  EXPECT_NE(input.GetActionByHash(map, KIV::Hash64("LATER")), nullptr);
  EXPECT_EQ(input.LoadActionMapXmlText(kCameraMap, std::strlen(kCameraMap), "again"), -1) << "the map exists";

  // Device "pad2" gives the map device number 2, and on that device a pad button is a valid input
  // name.
  const std::string pad = "<ActionMap Name=\"PadMap\" Device=\"pad2\"><Action Name=\"GO\"><Input Name=\"PAD_A\"/></Action></ActionMap>";
  EXPECT_EQ(input.FindActionMap("PadMap", 2), input.LoadActionMapXmlText(pad.data(), pad.size(), "pad"));
}

TEST(ActionMapXmlTest, RefusesBadFilesWhole) {
  // Nine distinct, valid keys on one action, so the number of inputs is the only reason left to
  // refuse the map.
  const std::string nine = [] {
    std::string inputs;
    for (const char* key : {"KEY_A", "KEY_B", "KEY_C", "KEY_D", "KEY_E", "KEY_F", "KEY_G", "KEY_H", "KEY_I"}) {
      inputs += std::string("<Input Name=\"") + key + "\"/>";
    }
    return "<ActionMap Name=\"M\"><Action Name=\"X\">" + inputs + "</Action></ActionMap>";
  }();
  // Each text has one fault. The last one is 21 characters of XML plus a zero byte, and the
  // explicit length of 22 keeps that byte in the string; built from the literal alone, the string
  // would end before it.
  const std::string cases[] = {
      "",
      "<ActionMap Name=\"M\"><Action Name=\"X\">",                                // not well-formed
      "<Map Name=\"M\"/>",                                                        // another root
      "<ActionMap/>",                                                             // no name
      "<ActionMap Name=\"M\" Device=\"pad7\"/>",                                  // unknown device
      "<ActionMap Name=\"M\"><Button Name=\"X\"/></ActionMap>",                   // another element
      "<ActionMap Name=\"M\"><Action/></ActionMap>",                              // an action without a name
      "<ActionMap Name=\"M\"><Action Name=\"X\"><Input/></Action></ActionMap>",   // an input without a name
      "<ActionMap Name=\"M\"><Action Name=\"X\"><Input Name=\"KEY_NONE\"/></Action></ActionMap>",
      "<ActionMap Name=\"M\"><Action Name=\"X\"/><Action Name=\"X\"/></ActionMap>",  // named twice
      "<ActionMap Name=\"M\"><Action Name=\"X\"><Input Name=\"PAD_A\"/></Action></ActionMap>",  // not a key
      nine,
      std::string("<ActionMap Name=\"M\"/>\0", 22),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    // Every case gets a new manager, because all the maps are called "M" and a map left by one
    // case would make the next fail for the wrong reason.
    KIV::CInputManager input;
    EXPECT_EQ(input.LoadActionMapXmlText(text.data(), text.size(), "bad.xml"), -1);
    EXPECT_EQ(input.FindActionMap("M", KIV::kInputKeyboardDevice), -1) << "a refused file leaves no map";
  }
  KIV::CInputManager input;
  EXPECT_EQ(input.LoadActionMapXmlText(nullptr, 0, "null"), -1);
}

TEST(FPSCameraTest, CopiesAViewThenFliesWithItsActions) {
  KIV::CInputManager input;
  input.RegisterDeviceKind(KIV::kInputDeviceKindKeyboard);
  KIV::CCamera* parent = KIV::CCameraManager::Create(0, 0);
  KIV::CCamera* game = KIV::CCameraManager::Create(0, 0);
  float m[16];
  Translation(m, 0, 10, 0);
  parent->SetLocalMatrix(m);
  Translation(m, 5, 0, 0);
  game->SetLocalMatrix(m);
  game->SetParent(parent);
  const float frustum[6] = {2, -2, 1, -1, 0.5f, 500};
  game->SetFrustumParams(frustum);

  KIV::CFPSCamera camera;
  // The copy takes the world placement and drops the parent: the game camera's local x of 5 and
  // its parent's y of 10 both end up in the free camera.
  camera.CopyCamera(*game);
  EXPECT_EQ(camera.GetParent(), nullptr);
  EXPECT_FLOAT_EQ(camera.GetWorldMatrix()[12], 5.0f);
  EXPECT_FLOAT_EQ(camera.GetWorldMatrix()[13], 10.0f);
  EXPECT_FLOAT_EQ(camera.GetFrustumParams()[5], 500.0f);

  // With neither a readable file nor a loaded map this fails, so it has to run before the map text
  // is loaded below. Once the map exists, the same call succeeds without the file.
  EXPECT_FALSE(camera.LoadActionMap(&input, "no/such/file.xml"));
  camera.Update(&input, 1.0f / 60.0f);  // no map: stays
  EXPECT_FLOAT_EQ(camera.GetWorldMatrix()[12], 5.0f);
  ASSERT_GT(input.LoadActionMapXmlText(kCameraMap, std::strlen(kCameraMap), "camera.xml"), 0);
  EXPECT_TRUE(camera.LoadActionMap(&input, "no/such/file.xml")) << "the map is there already";

  // Looking along +x from (0, 0, 0), a full press moves by the speed per 1/60 s along the view.
  const float origin[3] = {0, 0, 0};
  // Only the direction matters: the length of 2 does not show up in the distance moved.
  const float alongX[3] = {2, 0, 0};
  camera.LookFrom(origin, alongX);
  camera.SetMovementSpeeds(0.5f, 0.5f, 0.5f);
  Press(input, "KEY_W", 128);
  // Two sixtieths of a second at 0.5 per sixtieth move the camera by exactly 1.0 along x, so
  // movement scales with the elapsed time and not with the number of updates.
  camera.Update(&input, 2.0f / 60.0f);
  EXPECT_NEAR(camera.GetWorldMatrix()[12], 1.0f, 1e-5f);
  EXPECT_NEAR(camera.GetWorldMatrix()[14], 0.0f, 1e-5f);
  // A quarter turn to the right (90 degrees per step here) now looks along -z.
  Press(input, "KEY_W", 0);
  // The forward key was released first, so this update only turns the camera.
  Press(input, "KEY_RIGHT", 128);
  camera.SetRotationSpeeds(90.0f, 90.0f);
  camera.Update(&input, 1.0f / 60.0f);
  // Elements 8 to 10 hold the viewing direction, which has turned from +x to -z.
  EXPECT_NEAR(camera.GetWorldMatrix()[8], 0.0f, 1e-5f);
  EXPECT_NEAR(camera.GetWorldMatrix()[10], -1.0f, 1e-5f);
  game->Release();
  parent->Release();
}
