// The choice of every device's controller scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kiv/input/InputManager.h"
#include "modules/input/ControllerScripts.h"

namespace {

using ControllerScripts::DeviceScripts;
using ControllerScripts::KnownWheel;

// A single input manager holds all the pads, and each device number is put to it against the same
// list of known wheels, so the expected differences come only from how each device was registered.
TEST(ControllerScripts, EachDeviceGetsItsGameAndCameraScripts) {
  KIV::CInputManager input;
  input.RegisterDeviceKind(KIV::kInputDeviceKindPad);
  const std::vector<KnownWheel> wheels = {{u"Club Wheel", "Data\\Input\\ClubWheel.qdl"},
                                          {u"Headless Racing Wheel", "Data\\Input\\WheelScript.qdl"}};
  // Pad 1 is a known wheel, pad 2 a wheel nobody knows, pad 3 a plain pad; pad 0 is absent.
  for (int pad : {1, 2, 3}) ASSERT_GE(input.CreateActionMap(ControllerScripts::kGameMap, pad), 0);
  // This name equals the second row of wheels, so device 1 is expected to get that row's script,
  // WheelScript.qdl. "Garage Wheel" below matches no row and falls back to
  // WheelGameScript_Default.qdl.
  ASSERT_TRUE(input.ConnectPad(1, KIV::SInputPadDesc{true, u"Headless Racing Wheel"}));
  ASSERT_TRUE(input.ConnectPad(2, KIV::SInputPadDesc{true, u"Garage Wheel"}));
  ASSERT_TRUE(input.ConnectPad(3));
  const struct {
    int device;
    const char* game;
    const char* wheel;
    const char* orbit;
  } cases[] = {
      {0, "Data\\JoyGameScript1.qdl", "Data\\WheelGameScript_Default.qdl", "Data\\OrbitScript.qdl"},
      {1, "Data\\JoyGameScript1.qdl", "Data\\Input\\WheelScript.qdl", "Data\\OrbitScript.qdl"},
      {2, "Data\\JoyGameScript1.qdl", "Data\\WheelGameScript_Default.qdl", "Data\\OrbitScript.qdl"},
      {3, "Data\\JoyGameScript1.qdl", "Data\\WheelGameScript_Default.qdl", "Data\\OrbitScript.qdl"},
      // The keyboard never gets a wheel script.
      {4, "Data\\JoyKeyboardScript.qdl", "", "Data\\Keyboard_OrbitScript.qdl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    // A fresh object for each device, so a script left over from the device before cannot satisfy
    // the checks.
    DeviceScripts scripts;
    ASSERT_TRUE(ControllerScripts::ChooseScripts(input, c.device, wheels, scripts));
    EXPECT_EQ(scripts.gameScript, c.game);
    EXPECT_EQ(scripts.gameAlternative, c.wheel);
    EXPECT_EQ(scripts.orbitScript, c.orbit);
    // The orbit alternative does not follow the wheel's name: device 1 has its own game
    // alternative and still shares this one with pads 0, 2 and 3.
    EXPECT_EQ(scripts.orbitAlternative, c.device == 4 ? "" : "Data\\Wheel_OrbitScript.qdl");
  }
  // The numbers just outside the valid range 0 to 4 are refused.
  DeviceScripts none;
  EXPECT_FALSE(ControllerScripts::ChooseScripts(input, 5, wheels, none));
  EXPECT_FALSE(ControllerScripts::ChooseScripts(input, -1, wheels, none));
}

}  // namespace
