// The options record's parts through the buffer stream's ISettingsStream side: the controller
// configurations with the device switcher, saved as a record of the save base and read back into
// another engine's input manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ZL_App.h"
#include "app/input/ControllerConfig.h"
#include "app/input/InputServices.h"
#include "app/input/ZL_InputDeviceSwitcher.h"
#include "kiv/core/Hash.h"
#include "kiv/engine/Engine.h"
#include "kiv/input/InputManager.h"
#include "savesystem/stream/BufferStream.h"
#include "savesystem/stream/Serializable.h"
#include "savesystem/stream/Serializer.h"

namespace {

using SaveSystem::Stream;

// A saved record on the save base that holds the controller configurations as a nested object.
struct ControllerRecord : SaveSystem::Serializable {
  void Serialize(ISettingsStream& stream) override {
    stream.SerializeValue("Version", version);
    stream.SerializeObject("Controllers", container);
  }
  static KIV::Metadata::Class* GetMetadata() {
    static KIV::Metadata::Class s_class(sizeof(ControllerRecord), nullptr, 0, "savetest::ControllerRecord",
                                        SaveSystem::Serializable::GetMetadata(), 0, nullptr, nullptr, nullptr);
    return &s_class;
  }
  KIV::int32 version = 0;
  SControllerConfigContainer container;
};

// The game action map of every device slot; the keyboard's binds "Accelerate" to the key given.
void MakeBindings(KIV::CEngine& engine, const char* accelerate) {
  ASSERT_TRUE(engine.RegisterInputDevice(KIV::kInputDeviceKindKeyboard));
  ASSERT_TRUE(engine.RegisterInputDevice(KIV::kInputDeviceKindPad));
  KIV::CInputManager& input = *engine.GetInputManager();
  for (int device = 0; device < 5; ++device) {
    const int map = input.CreateActionMap(kGameActionMapName, device);
    ASSERT_GT(map, 0);
    ASSERT_GT(input.CreateActionMap(kOrbitScriptMapName, device), 0);
    ASSERT_TRUE(input.AddAction(map, "Accelerate", {device == 4 ? accelerate : "PAD_A"}));
  }
}

void UseMaps(SControllerConfigContainer& container) {
  for (int device = 0; device < 5; ++device) container.GetConfig(device)->SetActionMap(kGameActionMapName, device);
}

// The first binding of "Accelerate" in the map that slot 0 holds (the active device's).
std::string FirstBinding(KIV::CInputManager& input) {
  const KIV::SInputAction* found = input.FindInputAction(kGameActionMapName, KIV::Hash64("Accelerate"), 0);
  if (found == nullptr || found->GetBinding(0) == nullptr) return "<none>";
  return found->GetBinding(0)->m_szName;
}

TEST(SettingsStreamTest, ControllerConfigurationsRoundTripThroughTheSaveBase) {
  KIV::CEngine engine;
  MakeBindings(engine, "KEY_UP");
  CZL_App app;
  app.SetEngine(&engine);
  CZL_App::SetApp(&app);
  CZL_InputDeviceSwitcher::GetInstance()->SwapTo(4);

  SaveSystem::SerializerRegistry registry;
  ASSERT_TRUE(SaveSystem::Serializable::RegisterSerializer(registry));
  SaveSystem::SerializerContext context{&registry, true, 0};
  ControllerRecord saved;
  saved.version = 3;
  UseMaps(saved.container);
  saved.container.GetConfig(4)->iControllerCfg = 6;
  const KIV::int32 size = context.CalculateSize(ControllerRecord::GetMetadata(), &saved);
  ASSERT_GT(size, static_cast<KIV::int32>(5 * SControllerConfig::kBufferSize));
  std::vector<KIV::uint8> bytes(static_cast<size_t>(size));
  ASSERT_EQ(context.Serialize(ControllerRecord::GetMetadata(), &saved, bytes.data(), static_cast<KIV::uint32>(size)), 0);

  // Read back into an input manager whose map binds the action to another key; the maps of the
  // first engine go back to their own slots first.
  CZL_InputDeviceSwitcher::GetInstance()->SwapTo(0);
  KIV::CEngine other;
  MakeBindings(other, "KEY_W");
  app.SetEngine(&other);
  ControllerRecord loaded;
  UseMaps(loaded.container);
  EXPECT_TRUE(context.Verify(ControllerRecord::GetMetadata(), &loaded, bytes.data(), static_cast<KIV::uint32>(size)));
  EXPECT_EQ(context.Deserialize(ControllerRecord::GetMetadata(), &loaded, bytes.data(), static_cast<KIV::uint32>(size)), 0);
  EXPECT_EQ(loaded.version, 3);
  EXPECT_EQ(loaded.container.GetConfig(4)->iControllerCfg, 6);
  EXPECT_EQ(FirstBinding(*other.GetInputManager()), "KEY_UP");
  EXPECT_EQ(CZL_InputDeviceSwitcher::GetInstance()->GetDevice(), 4);

  // A cut save fails.
  ControllerRecord cut;
  UseMaps(cut.container);
  EXPECT_NE(context.Deserialize(ControllerRecord::GetMetadata(), &cut, bytes.data(), 100) & Stream::kErrorMismatch, 0);

  CZL_InputDeviceSwitcher::GetInstance()->SwapTo(0);
  app.SetEngine(&engine);
  CZL_App::SetApp(nullptr);
}

}  // namespace
