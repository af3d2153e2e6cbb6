// The options record's parts through the buffer stream's ISettingsStream side: the controller
// configurations with the device switcher, saved as a record of the save base and read back into
// another engine's input manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/VEKSettings.h"
#include "app/ZL_App.h"
#include "app/input/ControllerConfig.h"
#include "app/input/InputServices.h"
#include "app/input/ZL_InputDeviceSwitcher.h"
#include "gamedata/common/SavedMembers.h"
#include "gamedata/options/Options.h"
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

// The options' save keeps the key bindings: saved with the settings' bindings record, read back into
// an engine whose keyboard map binds the action to another key. A save without the record (as older
// saves are) reads back with the options and leaves the default bindings; the next save has them.
class OptionsBindingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeBindings(m_engine, "KEY_UP");
    m_app.SetEngine(&m_engine);
    CZL_App::SetApp(&m_app);
    CZL_InputDeviceSwitcher::GetInstance()->SwapTo(4);
    ASSERT_TRUE(SaveSystem::Serializable::RegisterSerializer(m_registry));
    // The options are saved as a part of the game progression, whose members are all flagged saved.
    GameData::FlagSavedMembers(GameData::Options::GetMetadata());
  }
  void TearDown() override {
    CZL_InputDeviceSwitcher::GetInstance()->SwapTo(0);
    CZL_App::SetApp(nullptr);
  }
  std::vector<KIV::uint8> Save(GameData::Options& options) {
    const KIV::int32 size = m_context.CalculateSize(GameData::Options::GetMetadata(), &options);
    std::vector<KIV::uint8> bytes(static_cast<size_t>(size > 0 ? size : 0));
    EXPECT_EQ(m_context.Serialize(GameData::Options::GetMetadata(), &options, bytes.data(),
                                  static_cast<KIV::uint32>(bytes.size())),
              0);
    return bytes;
  }
  KIV::int32 Load(GameData::Options& options, std::vector<KIV::uint8>& bytes) {
    return m_context.Deserialize(GameData::Options::GetMetadata(), &options, bytes.data(),
                                 static_cast<KIV::uint32>(bytes.size()));
  }
  // The second start of the game: its own engine, whose keyboard map has the default key.
  void Restart() {
    CZL_InputDeviceSwitcher::GetInstance()->SwapTo(0);
    MakeBindings(m_restarted, "KEY_W");
    m_app.SetEngine(&m_restarted);
    CZL_InputDeviceSwitcher::GetInstance()->SwapTo(4);
    const KIV::SInputAction* accelerate =
        m_restarted.GetInputManager()->FindInputAction(kGameActionMapName, KIV::Hash64("Accelerate"), 0);
    m_defaultKey = accelerate != nullptr ? accelerate->GetBinding(0) : nullptr;
  }

  KIV::CEngine m_engine;
  KIV::CEngine m_restarted;
  const KIV::SInputData* m_defaultKey = nullptr;
  CZL_App m_app;
  SaveSystem::SerializerRegistry m_registry;
  SaveSystem::SerializerContext m_context{&m_registry, true, 0};
};

TEST_F(OptionsBindingsTest, TheOptionsSaveKeepsTheKeyBindings) {
  CVEKSettings settings;
  GameData::Options saved;
  saved.SetControllerConfig(&settings);
  saved.m_SoundOptions.EngineVolume = 37;
  std::vector<KIV::uint8> bytes = Save(saved);
  ASSERT_GT(bytes.size(), 5u * SControllerConfig::kBufferSize);

  Restart();
  GameData::Options loaded;
  loaded.SetControllerConfig(&settings);
  ASSERT_EQ(FirstBinding(*m_restarted.GetInputManager()), "KEY_W");
  EXPECT_EQ(Load(loaded, bytes), 0);
  EXPECT_TRUE(loaded.KeepControllerBindingsSaved());
  EXPECT_EQ(loaded.m_SoundOptions.EngineVolume, 37);
  EXPECT_EQ(FirstBinding(*m_restarted.GetInputManager()), "KEY_UP");
  EXPECT_EQ(CZL_InputDeviceSwitcher::GetInstance()->GetDevice(), 4);

  KIV::CInputManager& input = *m_restarted.GetInputManager();
  const KIV::SInputData* defaults[] = {m_defaultKey};
  ASSERT_NE(m_defaultKey, nullptr);

  // A save cut inside the bindings fails and leaves the bindings as they were.
  ASSERT_TRUE(input.ChangeInputAction(kGameActionMapName, KIV::Hash64("Accelerate"), 0, defaults, 1));
  std::vector<KIV::uint8> cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
  GameData::Options broken;
  broken.SetControllerConfig(&settings);
  EXPECT_NE(Load(broken, cut), 0);
  EXPECT_EQ(FirstBinding(input), "KEY_W");
}

// Bindings the engine refuses cost the player that device's remapping only: every other option is
// read back, the keyboard keeps the bindings it starts with, and the next save holds good ones.
TEST_F(OptionsBindingsTest, RefusedBindingsKeepTheDefaultsAndEveryOtherOption) {
  CVEKSettings settings;
  GameData::Options saved;
  saved.SetControllerConfig(&settings);
  saved.m_SoundOptions.EngineVolume = 37;
  saved.m_SoundOptions.MusicMenuVolume = 12;
  std::vector<KIV::uint8> bytes = Save(saved);
  // The keyboard's block is the last of the five; an unknown version makes the engine refuse it.
  const KIV::uint8 mark[] = {'K', 'I', 'P', 'D'};
  auto last = std::find_end(bytes.begin(), bytes.end(), std::begin(mark), std::end(mark));
  ASSERT_NE(last, bytes.end());
  last[4] = 0x7E;

  Restart();
  GameData::Options loaded;
  loaded.SetControllerConfig(&settings);
  EXPECT_EQ(Load(loaded, bytes), 0);
  EXPECT_EQ(loaded.m_SoundOptions.EngineVolume, 37);
  EXPECT_EQ(loaded.m_SoundOptions.MusicMenuVolume, 12);
  EXPECT_TRUE(loaded.KeepControllerBindingsSaved());
  EXPECT_EQ(FirstBinding(*m_restarted.GetInputManager()), "KEY_W") << "the keyboard keeps its default key";
  EXPECT_EQ(CZL_InputDeviceSwitcher::GetInstance()->GetDevice(), 4) << "the saved device is still read";

  // Saved again, the bindings are whole and read back.
  std::vector<KIV::uint8> again = Save(loaded);
  GameData::Options reread;
  reread.SetControllerConfig(&settings);
  EXPECT_EQ(Load(reread, again), 0);
  EXPECT_EQ(FirstBinding(*m_restarted.GetInputManager()), "KEY_W");
}

TEST_F(OptionsBindingsTest, AnOlderSaveWithoutBindingsKeepsTheDefaults) {
  GameData::Options older;  // no settings linked: the saved field is null, as in older saves
  older.m_SoundOptions.MusicMenuVolume = 12;
  std::vector<KIV::uint8> bytes = Save(older);

  Restart();
  CVEKSettings settings;
  GameData::Options loaded;
  loaded.SetControllerConfig(&settings);
  EXPECT_EQ(Load(loaded, bytes), 0);
  EXPECT_EQ(loaded.m_SoundOptions.MusicMenuVolume, 12);
  EXPECT_FALSE(loaded.KeepControllerBindingsSaved());
  EXPECT_EQ(FirstBinding(*m_restarted.GetInputManager()), "KEY_W");
  // The next save holds the bindings again.
  EXPECT_GT(Save(loaded).size(), 5u * SControllerConfig::kBufferSize);
  EXPECT_TRUE(loaded.KeepControllerBindingsSaved());
}

}  // namespace
