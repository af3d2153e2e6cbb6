// The input devices: the device observer and its notifications, the device switcher and its saved
// device, and the per-device key bindings saved and loaded through a save stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ZL_App.h"
#include "app/input/ControllerConfig.h"
#include "app/input/InputDeviceObserver.h"
#include "app/input/InputServices.h"
#include "app/input/ZL_InputDeviceSwitcher.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "kiv/core/Hash.h"
#include "kiv/engine/Engine.h"
#include "kiv/input/InputManager.h"
#include "modules/DefaultInputChoice.h"

namespace inputdevicetest {

// A save stream over a byte vector: values little-endian in call order, names recorded.
class MemoryStream : public ISettingsStream {
 public:
  MemoryStream(int mode, std::vector<KIV::uint8>* bytes) : m_mode(mode), m_bytes(bytes) {}

  int GetMode() const override { return m_mode; }
  void SetError(int bits) override { m_errors |= bits; }
  void SerializeValue(const char* name, KIV::int32& value) override {
    KIV::uint32 bits = static_cast<KIV::uint32>(value);
    Word(name, bits, 4);
    value = static_cast<KIV::int32>(bits);
  }
  void SerializeValue(const char* name, KIV::uint32& value) override { Word(name, value, 4); }
  void SerializeByteValue(const char* name, KIV::uint8& value) override {
    KIV::uint32 bits = value;
    Word(name, bits, 1);
    value = static_cast<KIV::uint8>(bits);
  }
  bool SerializeBytes(const char* name, void* data, KIV::uint32 length) override {
    m_names.push_back(name);
    m_blockLengths.push_back(length);
    if (m_mode == kModeMeasure) {
      m_size += length;
      return false;
    }
    if (m_mode == kModeSave) {
      const KIV::uint8* p = static_cast<const KIV::uint8*>(data);
      m_bytes->insert(m_bytes->end(), p, p + length);
      return true;
    }
    if (m_position + length > m_bytes->size()) {
      SetError(1);
      return false;
    }
    std::memcpy(data, m_bytes->data() + m_position, length);
    m_position += length;
    return true;
  }
  void SerializeObject(const char* name, ISettingsSerializable& object) override {
    m_names.push_back(name);
    object.Serialize(*this);
  }

  int GetErrors() const { return m_errors; }
  size_t GetMeasuredSize() const { return m_size; }
  const std::vector<std::string>& GetNames() const { return m_names; }
  const std::vector<KIV::uint32>& GetBlockLengths() const { return m_blockLengths; }

 private:
  void Word(const char* name, KIV::uint32& value, int bytes) {
    m_names.push_back(name);
    if (m_mode == kModeMeasure) {
      m_size += static_cast<size_t>(bytes);
    } else if (m_mode == kModeSave) {
      for (int i = 0; i < bytes; ++i) m_bytes->push_back(static_cast<KIV::uint8>(value >> (8 * i)));
    } else if (m_position + static_cast<size_t>(bytes) > m_bytes->size()) {
      SetError(1);
    } else {
      value = 0;
      for (int i = 0; i < bytes; ++i) value |= static_cast<KIV::uint32>((*m_bytes)[m_position++]) << (8 * i);
    }
  }

  int m_mode;
  std::vector<KIV::uint8>* m_bytes;
  size_t m_position = 0;
  size_t m_size = 0;
  int m_errors = 0;
  std::vector<std::string> m_names;
  std::vector<KIV::uint32> m_blockLengths;
};

class EventLog : public InputDeviceObserver::IInputDeviceEvent {
 public:
  void OnDeviceConnected(const InputDeviceEntry& entry) override { events.push_back({true, entry}); }
  void OnDeviceDisconnected(const InputDeviceEntry& entry) override { events.push_back({false, entry}); }

  struct Event {
    bool connected;
    InputDeviceEntry entry;
  };
  std::vector<Event> events;
};

std::u16string Wide(const KIV::TString<char16_t>& text) { return std::u16string(text.c_str()); }

// Points the application at another engine until the end of the scope.
class EngineSwitch {
 public:
  EngineSwitch(CZL_App& app, KIV::CEngine& to, KIV::CEngine& back) : m_app(app), m_back(back) { app.SetEngine(&to); }
  ~EngineSwitch() { m_app.SetEngine(&m_back); }
  EngineSwitch(const EngineSwitch&) = delete;
  EngineSwitch& operator=(const EngineSwitch&) = delete;

 private:
  CZL_App& m_app;
  KIV::CEngine& m_back;
};

// A headless engine with the keyboard and the pads registered, reached through the application
// object as the game reaches it; the switcher starts at device 0.
class InputDeviceTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(m_engine.RegisterInputDevice(KIV::kInputDeviceKindKeyboard));
    ASSERT_TRUE(m_engine.RegisterInputDevice(KIV::kInputDeviceKindPad));
    m_app.SetEngine(&m_engine);
    CZL_App::SetApp(&m_app);
    ASSERT_EQ(GetAppInputManager(), m_engine.GetInputManager());
    Switcher()->SwapTo(0);
  }
  void TearDown() override {
    KIV::TSingleton<InputDeviceObserver>::DestroyInstance();
    SetControllerScriptAccess(nullptr);
    Switcher()->SwapTo(0);
    CZL_App::SetApp(nullptr);
  }

  KIV::CInputManager& Input() { return *m_engine.GetInputManager(); }
  static CZL_InputDeviceSwitcher* Switcher() { return CZL_InputDeviceSwitcher::GetInstance(); }

  // Both maps for every device slot, each holding an action that names its device ("Own0" ..
  // "Own4"), bound to an input of the device.
  void MakeMaps() {
    for (const char* name : {kGameActionMapName, kOrbitScriptMapName}) {
      for (int device = 0; device < 5; ++device) {
        const int map = Input().CreateActionMap(name, device);
        ASSERT_GT(map, 0);
        const std::string own = "Own" + std::to_string(device);
        ASSERT_TRUE(Input().AddAction(map, own.c_str(), {device == 4 ? "KEY_UP" : "PAD_A"}));
      }
    }
  }
  // The device whose maps a slot holds (-1 when it holds none of them).
  int HolderOf(const char* map, int slot) {
    for (int device = 0; device < 5; ++device) {
      const std::string own = "Own" + std::to_string(device);
      if (Input().FindInputAction(map, KIV::Hash64(own.c_str()), slot) != nullptr) return device;
    }
    return -1;
  }
  void ConnectPads(const std::vector<int>& slots, int wheel = -1) {
    for (int slot : slots) {
      KIV::SInputPadDesc desc;
      desc.m_bWheel = slot == wheel;
      ASSERT_TRUE(Input().ConnectPad(slot, desc));
    }
  }

  KIV::CEngine m_engine;
  CZL_App m_app;
};

// --- the observer

TEST_F(InputDeviceTest, SavedWheelPadIsListedWithItsDeviceName) {
  MakeMaps();
  ConnectPads({0, 1}, 1);
  ASSERT_TRUE(Switcher()->SwapTo(1));  // pad 1's maps into slot 0
  InputDeviceObserver* observer = InputDeviceObserver::GetInstance();
  ASSERT_NE(observer, nullptr);
  observer->AttachInputManager(&Input());
  observer->Update(true);
  const auto& devices = observer->GetCurrentDevices();
  ASSERT_EQ(devices.Count(), 3);
  EXPECT_EQ(devices[0], (InputDeviceEntry{u"Keyboard", 4, 0}));
  EXPECT_EQ(devices[1], (InputDeviceEntry{u"DefaultPad", 0, 0}));
  EXPECT_EQ(devices[2], (InputDeviceEntry{KIV::kInputDefaultWheelName, 1, 1}));
  // The first device names the active one.
  EXPECT_EQ(Wide(observer->GetActiveDevice().name), u"Keyboard");
  ASSERT_NE(observer->FindEntry(1), nullptr);
  EXPECT_EQ(observer->FindEntry(1)->isWheel, 1);
  EXPECT_EQ(observer->FindEntry(3), nullptr);

  // A wheel that is not the saved device is a plain pad.
  ASSERT_TRUE(Switcher()->SwapTo(0));
  observer->Update(true);
  EXPECT_EQ(devices[2], (InputDeviceEntry{u"DefaultPad", 1, 0}));
}

TEST_F(InputDeviceTest, PluggingAndUnpluggingNotifiesOnce) {
  InputDeviceObserver* observer = InputDeviceObserver::GetInstance();
  EventLog log;
  SubscriberHelper<InputDeviceObserver::IInputDeviceEvent> subscription(&log);
  observer->Subscribe(&subscription);
  observer->AttachInputManager(&Input());
  observer->Update(false);
  ASSERT_EQ(log.events.size(), 1u);  // the keyboard, found by the first update
  EXPECT_TRUE(log.events[0].connected);
  EXPECT_EQ(log.events[0].entry.key, 4);

  ConnectPads({0, 1});
  Input().Update(0.0f);  // connections wait for the frame's update
  EXPECT_EQ(log.events.size(), 1u);
  observer->Update(false);
  ASSERT_EQ(log.events.size(), 2u);
  EXPECT_TRUE(log.events[1].connected);
  EXPECT_EQ(log.events[1].entry, (InputDeviceEntry{u"DefaultPad", 0, 0}));
  observer->Update(false);
  EXPECT_EQ(log.events.size(), 2u);

  // The engine's disconnection event updates at once, and the frame's update adds nothing.
  ASSERT_TRUE(Input().DisconnectPad(1));
  Input().Update(0.0f);
  ASSERT_EQ(log.events.size(), 3u);
  EXPECT_FALSE(log.events[2].connected);
  EXPECT_EQ(log.events[2].entry, (InputDeviceEntry{u"DefaultPad", 1, 0}));
  observer->Update(false);
  EXPECT_EQ(log.events.size(), 3u);

  ConnectPads({1});
  Input().Update(0.0f);
  observer->Update(false);
  ASSERT_EQ(log.events.size(), 4u);
  EXPECT_TRUE(log.events[3].connected);
  EXPECT_EQ(log.events[3].entry.key, 1);
}

TEST_F(InputDeviceTest, ReplacingAPadKeepsTheCountAndTellsNobody) {
  ConnectPads({0});
  InputDeviceObserver* observer = InputDeviceObserver::GetInstance();
  observer->AttachInputManager(&Input());
  observer->Update(false);
  EventLog log;
  SubscriberHelper<InputDeviceObserver::IInputDeviceEvent> subscription(&log);
  observer->Subscribe(&subscription);

  ASSERT_TRUE(Input().DisconnectPad(0));
  ConnectPads({2});
  Input().Update(0.0f);
  observer->Update(false);
  EXPECT_TRUE(log.events.empty());
  ASSERT_NE(observer->FindEntry(2), nullptr);
  EXPECT_EQ(observer->FindEntry(0), nullptr);
  // The previous list stays as it was at the last change of count.
  const auto& previous = observer->GetPreviousDevices();
  ASSERT_EQ(previous.Count(), 2);
  EXPECT_EQ(previous[1].key, 0);
}

TEST_F(InputDeviceTest, RestoringTheSavedDevice) {
  ConnectPads({0, 2});
  InputDeviceObserver* observer = InputDeviceObserver::GetInstance();
  observer->AttachInputManager(&Input());

  // A saved device of 0 restores the keyboard, not pad 0.
  observer->RestoreSavedDevice();
  EXPECT_EQ(observer->GetActiveDevice(), (InputDeviceEntry{u"Keyboard", 4, 0}));
  Switcher()->SwapTo(2);
  observer->RestoreSavedDevice();
  EXPECT_EQ(observer->GetActiveDevice(), (InputDeviceEntry{u"DefaultPad", 2, 0}));
  // A device without an entry leaves the active one.
  Switcher()->SwapTo(3);
  observer->RestoreSavedDevice();
  EXPECT_EQ(observer->GetActiveDevice().key, 2);
}

TEST_F(InputDeviceTest, ObserverWaitsForItsInputManager) {
  ConnectPads({0});
  InputDeviceObserver* observer = InputDeviceObserver::GetInstance();
  EventLog log;
  SubscriberHelper<InputDeviceObserver::IInputDeviceEvent> subscription(&log);
  observer->Subscribe(&subscription);
  observer->Update(true);
  observer->RestoreSavedDevice();
  EXPECT_EQ(observer->CountConnectedDevices(), 0);
  EXPECT_TRUE(observer->GetCurrentDevices().IsEmpty());
  EXPECT_TRUE(log.events.empty());
  // Detaching gives the engine's callback back: the manager's events no longer reach the observer.
  observer->AttachInputManager(&Input());
  observer->Update(false);
  EXPECT_EQ(observer->GetCurrentDevices().Count(), 2);
  observer->AttachInputManager(nullptr);
  ASSERT_TRUE(Input().DisconnectPad(0));
  Input().Update(0.0f);
  EXPECT_EQ(observer->GetCurrentDevices().Count(), 2);
}

// --- the switcher

TEST_F(InputDeviceTest, SwappingMovesBothMapsThroughSlotZero) {
  MakeMaps();
  EXPECT_TRUE(Switcher()->SwapTo(2));
  EXPECT_TRUE(Switcher()->SwapTo(2));  // the same device twice leaves both maps on it
  for (const char* map : {kGameActionMapName, kOrbitScriptMapName}) {
    EXPECT_EQ(HolderOf(map, 0), 2) << map;
    EXPECT_EQ(HolderOf(map, 2), 0) << map;
  }
  EXPECT_EQ(Switcher()->GetDevice(), 2);
  EXPECT_TRUE(Switcher()->SwapTo(4));
  for (const char* map : {kGameActionMapName, kOrbitScriptMapName}) {
    EXPECT_EQ(HolderOf(map, 0), 4) << map;
    EXPECT_EQ(HolderOf(map, 2), 2) << map;
    EXPECT_EQ(HolderOf(map, 4), 0) << map;
  }
  // Devices outside 0 to 4 are refused.
  EXPECT_FALSE(Switcher()->SwapTo(5));
  EXPECT_FALSE(Switcher()->SwapTo(-1));
  EXPECT_EQ(Switcher()->GetDevice(), 4);
  EXPECT_EQ(HolderOf(kGameActionMapName, 0), 4);
}

TEST_F(InputDeviceTest, LoadedSavedDeviceMustBeAConnectedPadOrTheKeyboard) {
  struct Case {
    KIV::int32 saved;
    std::vector<int> pads;
    KIV::int32 loaded;
  };
  const Case cases[] = {
      {2, {0, 1}, 4},       {2, {0, 1, 2}, 2}, {2, {0, 2}, 4},     {0, {}, 4},        {0, {0}, 0},
      {3, {0, 1, 2, 3}, 3}, {4, {}, 4},        {-1, {0, 1, 2}, 4}, {-7, {}, 4},       {7, {0, 1, 2, 3}, 4},
      {5, {0, 1, 2, 3}, 4}, {1, {1, 2}, 4},
  };
  for (const Case& c : cases) {
    for (int slot = 0; slot < 4; ++slot) Input().DisconnectPad(slot);
    ConnectPads(c.pads);
    std::vector<KIV::uint8> bytes;
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<KIV::uint8>(static_cast<KIV::uint32>(c.saved) >> (8 * i)));
    MemoryStream load(ISettingsStream::kModeLoad, &bytes);
    Switcher()->Serialize(load);
    EXPECT_EQ(Switcher()->GetDevice(), c.loaded) << "saved " << c.saved;
    EXPECT_EQ(load.GetNames(), (std::vector<std::string>{"m_iPrevDevice"}));
  }
  // Saving writes the device as it is, whatever is connected.
  for (int slot = 0; slot < 4; ++slot) Input().DisconnectPad(slot);
  Switcher()->SwapTo(3);
  std::vector<KIV::uint8> bytes;
  MemoryStream save(ISettingsStream::kModeSave, &bytes);
  Switcher()->Serialize(save);
  EXPECT_EQ(bytes, (std::vector<KIV::uint8>{3, 0, 0, 0}));
  EXPECT_EQ(Switcher()->GetDevice(), 3);
}

TEST_F(InputDeviceTest, SwapInputDevicesReloadsTheScriptsOfTheFirstDevice) {
  MakeMaps();
  struct Scripts : IControllerScriptAccess {
    InputDeviceTest* test = nullptr;
    std::vector<int> devices;
    int holderOfSlotTwo = -2;
    bool reload = false;
    void SelectControllerScripts(CVEKSettings* /*settings*/, int device, bool reloadScripts) override {
      devices.push_back(device);
      reload = reloadScripts;
      holderOfSlotTwo = test->HolderOf(kGameActionMapName, 2);
    }
  } scripts;
  scripts.test = this;
  SetControllerScriptAccess(&scripts);
  ASSERT_TRUE(Input().SetInputState(4, KIV::FindInputDataByName("KEY_UP", 0)->m_iCode, 128));

  SwapInputDevices(4, 2);
  EXPECT_EQ(scripts.devices, (std::vector<int>{4}));
  EXPECT_TRUE(scripts.reload);
  EXPECT_EQ(scripts.holderOfSlotTwo, 4);  // the keyboard's maps in slot 2 while its scripts load
  for (const char* map : {kGameActionMapName, kOrbitScriptMapName}) {
    for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(HolderOf(map, slot), slot) << map << " " << slot;
  }
  // The input manager updated its actions.
  const KIV::SInputAction* action = Input().FindInputAction(kGameActionMapName, KIV::Hash64("Own4"), 4);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->m_iValue, 128);
}

// --- saved bindings

// A keyboard action map with two actions; the second engine binds them differently.
void MakeBindings(KIV::CInputManager& input, const char* accelerate, const char* brake) {
  const int map = input.CreateActionMap(kGameActionMapName, 4);
  ASSERT_GT(map, 0);
  ASSERT_TRUE(input.AddAction(map, "Accelerate", {accelerate}));
  ASSERT_TRUE(input.AddAction(map, "Brake", {brake, "KEY_SPACE"}));
}

std::string FirstBinding(KIV::CInputManager& input, const char* action) {
  const KIV::SInputAction* found = input.FindInputAction(kGameActionMapName, KIV::Hash64(action), 4);
  if (found == nullptr || found->GetBinding(0) == nullptr) return "<none>";
  return found->GetBinding(0)->m_szName;
}

// Measures, then saves, the record the way the save system does.
std::vector<KIV::uint8> SaveRecord(ISettingsSerializable& record, int* errors) {
  std::vector<KIV::uint8> bytes;
  MemoryStream measure(ISettingsStream::kModeMeasure, &bytes);
  record.Serialize(measure);
  MemoryStream save(ISettingsStream::kModeSave, &bytes);
  record.Serialize(save);
  *errors = measure.GetErrors() | save.GetErrors();
  EXPECT_EQ(measure.GetMeasuredSize(), bytes.size());
  return bytes;
}

TEST_F(InputDeviceTest, BindingsAreSavedAndLoadedBack) {
  MakeBindings(Input(), "KEY_UP", "KEY_DOWN");
  SControllerConfig saved;
  saved.SetActionMap(kGameActionMapName, 4);
  saved.iControllerCfg = 2;
  saved.iNotVibration = 1;
  int errors = 0;
  std::vector<KIV::uint8> bytes = SaveRecord(saved, &errors);
  EXPECT_EQ(errors, 0);
  ASSERT_EQ(bytes.size(), 4u + SControllerConfig::kBufferSize + 2u);
  const KIV::uint32 length = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<KIV::uint32>(bytes[3]) << 24;
  EXPECT_EQ(length, saved.GetBufferSize());
  EXPECT_GT(length, 16u);
  EXPECT_EQ(bytes[4 + SControllerConfig::kBufferSize], 1);      // "iNotVibration"
  EXPECT_EQ(bytes[4 + SControllerConfig::kBufferSize + 1], 2);  // "iControllerCfg"

  // Another engine whose map binds the actions to other keys gets the saved bindings.
  KIV::CEngine other;
  ASSERT_TRUE(other.RegisterInputDevice(KIV::kInputDeviceKindKeyboard));
  MakeBindings(*other.GetInputManager(), "KEY_W", "KEY_S");
  SControllerConfig loaded;
  loaded.SetActionMap(kGameActionMapName, 4);
  MemoryStream load(ISettingsStream::kModeLoad, &bytes);
  {
    EngineSwitch use(m_app, other, m_engine);
    loaded.Serialize(load);
  }
  EXPECT_EQ(load.GetErrors(), 0);
  EXPECT_EQ(load.GetNames(),
            (std::vector<std::string>{"m_uiBufferSize_WIP", "m_pBuffer_WIP", "iNotVibration", "iControllerCfg"}));
  EXPECT_EQ(load.GetBlockLengths(), (std::vector<KIV::uint32>{SControllerConfig::kBufferSize}));
  EXPECT_EQ(FirstBinding(*other.GetInputManager(), "Accelerate"), "KEY_UP");
  EXPECT_EQ(FirstBinding(*other.GetInputManager(), "Brake"), "KEY_DOWN");
  EXPECT_EQ(loaded.iControllerCfg, 2);
  EXPECT_EQ(loaded.iNotVibration, 1);
  EXPECT_EQ(loaded.GetBufferSize(), length);
}

// Damaged bindings are skipped, not fatal: the stream stays in step (the rest of the save loads) and
// the device keeps the bindings it had. Only a save cut before the bindings fails the load.
TEST_F(InputDeviceTest, DamagedOrOversizedBindingsAreSkippedAndACutSaveFails) {
  MakeBindings(Input(), "KEY_UP", "KEY_DOWN");
  SControllerConfig saved;
  saved.SetActionMap(kGameActionMapName, 4);
  saved.iControllerCfg = 3;
  saved.iNotVibration = 1;
  int errors = 0;
  const std::vector<KIV::uint8> good = SaveRecord(saved, &errors);
  ASSERT_EQ(errors, 0);
  const KIV::uint32 length = saved.GetBufferSize();

  KIV::CEngine other;
  ASSERT_TRUE(other.RegisterInputDevice(KIV::kInputDeviceKindKeyboard));
  MakeBindings(*other.GetInputManager(), "KEY_W", "KEY_S");
  EngineSwitch use(m_app, other, m_engine);

  struct Damage {
    const char* what;
    size_t offset;
    KIV::uint8 value;
  };
  const Damage damages[] = {
      {"a changed binding", 4 + length - 1, 0x7F},
      {"a changed mark", 4, 'X'},
      {"a length past the buffer", 1, 0x19},  // 6144 + 256 and more
      {"a length of 4 GB", 3, 0xFF},
      {"a length shorter than the data", 0, static_cast<KIV::uint8>(length - 2)},
  };
  for (const Damage& damage : damages) {
    std::vector<KIV::uint8> bytes = good;
    bytes[damage.offset] = damage.value;
    SControllerConfig loaded;
    loaded.SetActionMap(kGameActionMapName, 4);
    MemoryStream load(ISettingsStream::kModeLoad, &bytes);
    loaded.Serialize(load);
    EXPECT_EQ(load.GetErrors(), 0) << damage.what;
    EXPECT_EQ(FirstBinding(*other.GetInputManager(), "Accelerate"), "KEY_W") << damage.what;
    EXPECT_EQ(FirstBinding(*other.GetInputManager(), "Brake"), "KEY_S") << damage.what;
    EXPECT_LE(loaded.GetBufferSize(), SControllerConfig::kBufferSize) << damage.what;
    // What follows the bindings is still read.
    EXPECT_EQ(loaded.iNotVibration, saved.iNotVibration) << damage.what;
    EXPECT_EQ(loaded.iControllerCfg, saved.iControllerCfg) << damage.what;
  }
  // A cut save fails the same way.
  std::vector<KIV::uint8> cut(good.begin(), good.begin() + 100);
  SControllerConfig loaded;
  loaded.SetActionMap(kGameActionMapName, 4);
  MemoryStream load(ISettingsStream::kModeLoad, &cut);
  loaded.Serialize(load);
  EXPECT_NE(load.GetErrors(), 0);
  EXPECT_EQ(FirstBinding(*other.GetInputManager(), "Accelerate"), "KEY_W");

  // A save that ends after the length: the record's buffer still holds its earlier (valid) bindings,
  // which must not be handed over as loaded ones.
  std::vector<KIV::uint8> lengthOnly(good.begin(), good.begin() + 4);
  MemoryStream stale(ISettingsStream::kModeLoad, &lengthOnly);
  saved.Serialize(stale);
  EXPECT_NE(stale.GetErrors(), 0);
  EXPECT_EQ(FirstBinding(*other.GetInputManager(), "Accelerate"), "KEY_W");
  EXPECT_EQ(FirstBinding(*other.GetInputManager(), "Brake"), "KEY_S");
}

TEST_F(InputDeviceTest, FirstSaveGetsAZeroedBufferAndAMissingMapFails) {
  MakeBindings(Input(), "KEY_UP", "KEY_DOWN");
  SControllerConfig config;
  config.SetActionMap(kGameActionMapName, 4);
  EXPECT_EQ(config.GetBuffer(), nullptr);
  std::vector<KIV::uint8> bytes;
  MemoryStream save(ISettingsStream::kModeSave, &bytes);
  config.Serialize(save);
  EXPECT_EQ(save.GetErrors(), 0);
  ASSERT_NE(config.GetBuffer(), nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(config.GetBuffer()) % SControllerConfig::kBufferAlignment, 0u);
  const KIV::uint32 length = config.GetBufferSize();
  for (KIV::uint32 i = length; i < SControllerConfig::kBufferSize; ++i) ASSERT_EQ(config.GetBuffer()[i], 0) << i;

  // Measuring and saving fail for a map the engine does not have; loading into it skips the
  // bindings (nothing takes them) and reads on.
  SControllerConfig missing;
  missing.SetActionMap(kOrbitScriptMapName, 4);
  for (int mode : {ISettingsStream::kModeMeasure, ISettingsStream::kModeSave}) {
    std::vector<KIV::uint8> out;
    MemoryStream stream(mode, &out);
    missing.Serialize(stream);
    EXPECT_EQ(stream.GetErrors(), 1) << mode;
  }
  MemoryStream load(ISettingsStream::kModeLoad, &bytes);
  missing.Serialize(load);
  EXPECT_EQ(load.GetErrors(), 0);
  EXPECT_EQ(load.GetNames().back(), "iControllerCfg");
}

TEST_F(InputDeviceTest, ContainerSavesEveryDeviceAtItsOwnSlot) {
  MakeMaps();
  SControllerConfigContainer container;
  for (int device = 0; device < 5; ++device) {
    container.GetConfig(device)->SetActionMap(kGameActionMapName, device);
    container.GetConfig(device)->iControllerCfg = static_cast<KIV::uint8>(10 + device);
  }
  EXPECT_EQ(container.GetConfig(5), nullptr);
  EXPECT_EQ(container.GetConfig(-1), nullptr);
  ConnectPads({0, 1, 2});
  ASSERT_TRUE(Switcher()->SwapTo(2));
  int errors = 0;
  std::vector<KIV::uint8> bytes = SaveRecord(container, &errors);
  EXPECT_EQ(errors, 0);
  // Each record fetched its own device's bindings; slot 0 holds device 2's maps again.
  EXPECT_EQ(HolderOf(kGameActionMapName, 0), 2);
  EXPECT_EQ(HolderOf(kOrbitScriptMapName, 0), 2);

  // Loaded with pad 2 gone, the saved device becomes the keyboard, whose maps move into slot 0.
  ASSERT_TRUE(Input().DisconnectPad(2));
  SControllerConfigContainer loaded;
  for (int device = 0; device < 5; ++device) loaded.GetConfig(device)->SetActionMap(kGameActionMapName, device);
  MemoryStream load(ISettingsStream::kModeLoad, &bytes);
  loaded.Serialize(load);
  EXPECT_EQ(load.GetErrors(), 0);
  std::vector<std::string> names;
  for (int device = 0; device < 5; ++device) {
    names.insert(names.end(), {"sControllerCfg_uiPhysicPad", "m_uiBufferSize_WIP", "m_pBuffer_WIP", "iNotVibration",
                               "iControllerCfg"});
  }
  names.insert(names.end(), {"roSwitcher", "m_iPrevDevice"});
  EXPECT_EQ(load.GetNames(), names);
  for (int device = 0; device < 5; ++device) EXPECT_EQ(loaded.GetConfig(device)->iControllerCfg, 10 + device);
  EXPECT_EQ(Switcher()->GetDevice(), 4);
  EXPECT_EQ(HolderOf(kGameActionMapName, 0), 4);
  EXPECT_EQ(HolderOf(kOrbitScriptMapName, 0), 4);
  EXPECT_EQ(HolderOf(kGameActionMapName, 2), 2);
  EXPECT_EQ(HolderOf(kGameActionMapName, 4), 0);
  Switcher()->SwapTo(0);
}

TEST_F(InputDeviceTest, CopiedRecordsShareTheBuffer) {
  MakeBindings(Input(), "KEY_UP", "KEY_DOWN");
  SControllerConfigContainer current;
  current.GetConfig(4)->SetActionMap(kGameActionMapName, 4);
  current.GetConfig(4)->iNotVibration = 1;
  std::vector<KIV::uint8> bytes;
  MemoryStream save(ISettingsStream::kModeSave, &bytes);
  current.GetConfig(4)->Serialize(save);
  {
    SControllerConfigContainer kept;
    kept.CopyValues(current);
    EXPECT_EQ(kept.GetConfig(4)->GetBuffer(), current.GetConfig(4)->GetBuffer());
    EXPECT_EQ(kept.GetConfig(4)->iNotVibration, 1);
    EXPECT_STREQ(kept.GetConfig(4)->GetActionMapName(), kGameActionMapName);
    EXPECT_EQ(kept.GetConfig(4)->GetDeviceIndex(), 4);
  }
  // The copy did not free the shared buffer: the record still saves from it.
  MemoryStream again(ISettingsStream::kModeSave, &bytes);
  current.GetConfig(4)->Serialize(again);
  EXPECT_EQ(again.GetErrors(), 0);
}


// --- the device the game starts with

// Runs in a folder of its own, with the QA marker file when given, read as a loose file whatever
// the tests before it left the file layer on; the QA answer is looked for again.
class DefaultInputFolder {
 public:
  explicit DefaultInputFolder(const char* marker) : m_previousDevice(GetDefaultFileDevice()) {
    CMixerFileSystem::Create();
    SetDefaultFileDevice(kFileDeviceFolders);
    char pattern[] = "/tmp/zeph_default_input_XXXXXX";
    if (::mkdtemp(pattern) != nullptr) m_folder = pattern;
    m_previous = std::filesystem::current_path();
    if (m_folder.empty()) return;
    std::filesystem::current_path(m_folder);
    if (marker != nullptr) {
      std::filesystem::create_directories("data");
      std::ofstream("data/OfficQA.qaf") << marker;
    }
    ResetOfficialQAModeForTests();
  }
  ~DefaultInputFolder() {
    ResetOfficialQAModeForTests();
    std::filesystem::current_path(m_previous);
    if (!m_folder.empty()) std::filesystem::remove_all(m_folder);
    SetDefaultFileDevice(m_previousDevice);
  }
  DefaultInputFolder(const DefaultInputFolder&) = delete;
  DefaultInputFolder& operator=(const DefaultInputFolder&) = delete;
  bool IsReady() const { return !m_folder.empty(); }

 private:
  int m_previousDevice;
  std::filesystem::path m_previous;
  std::string m_folder;
};

TEST_F(InputDeviceTest, TheGameStartsOnPadZeroWhenItIsConnectedUnlessQAModeSaysKeyboard) {
  struct Case {
    const char* marker;  // the QA marker file, or none (not QA mode)
    bool padConnected;
    bool answer;
    int device;  // the active device afterwards
  };
  const Case cases[] = {
      {nullptr, true, true, 0},
      {nullptr, false, true, 4},
      {"[CONFIG]\n", true, true, 0},  // a missing key counts as true
      {"[CONFIG]\nDEFAULT_INPUT_IS_PAD = true\n", true, true, 0},
      {"[CONFIG]\nDEFAULT_INPUT_IS_PAD = false\n", true, false, 4},
  };
  MakeMaps();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker != nullptr ? c.marker : "outside QA mode");
    DefaultInputFolder folder(c.marker);
    ASSERT_TRUE(folder.IsReady());
    if (c.padConnected) {
      ConnectPads({0});
    }
    ASSERT_TRUE(Switcher()->SwapTo(4));  // the options make the keyboard the device first
    EXPECT_EQ(GetDefaultInputIsPad(), c.answer);
    EXPECT_EQ(Switcher()->GetDevice(), c.device);
    EXPECT_EQ(HolderOf(kGameActionMapName, 0), c.device);
    EXPECT_EQ(HolderOf(kOrbitScriptMapName, 0), c.device);
    if (c.padConnected) {
      ASSERT_TRUE(Input().DisconnectPad(0));
    }
  }
}

TEST_F(InputDeviceTest, TheStartUpWorkOnlyAsksForTheDefaultDeviceAndTheMainThreadMakesTheChoiceOnce) {
  MakeMaps();
  DefaultInputFolder folder(nullptr);
  ASSERT_TRUE(folder.IsReady());
  // A start-up run earlier in this process may have asked and never presented a frame.
  ApplyRequestedDefaultInputChoice();
  ConnectPads({0});
  ASSERT_TRUE(Switcher()->SwapTo(4));
  EXPECT_FALSE(ApplyRequestedDefaultInputChoice());  // nothing asked yet
  RequestDefaultInputChoice();
  EXPECT_EQ(Switcher()->GetDevice(), 4);  // asking swaps nothing
  EXPECT_TRUE(ApplyRequestedDefaultInputChoice());
  EXPECT_EQ(Switcher()->GetDevice(), 0);
  ASSERT_TRUE(Switcher()->SwapTo(4));
  EXPECT_FALSE(ApplyRequestedDefaultInputChoice());  // made once
  EXPECT_EQ(Switcher()->GetDevice(), 4);
  ASSERT_TRUE(Input().DisconnectPad(0));
}

}  // namespace inputdevicetest
