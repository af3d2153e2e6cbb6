/*
 * Drives the input manager from plugged devices to action values and checks what a game would
 * read. Tests connect pads or the keyboard, set raw input states, call Update and then look at
 * listener events and at the current and previous value of actions in maps. Maps are found by name
 * and device slot, 0 to 3 for pads and 4 for the keyboard, and several tests swap, switch off,
 * reload or save their bindings. Later parts feed the same manager from scripts and map files,
 * first as text, then from disk and through a whole engine run. Most changes to devices and inputs
 * become visible to listeners and actions at the next Update, so the order of the calls matters
 * throughout.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kiv/core/Hash.h"
#include "kiv/engine/Engine.h"
#include "kiv/files/FileSystem.h"
#include "kiv/input/InputActionMap.h"
#include "kiv/engine/VirtualWindow.h"
#include "kiv/input/InputManager.h"
#include "kiv/meta/Enum.h"

namespace {

using KIV::CInputManager;
using KIV::CScriptedInputSource;

using InputTestEvent = std::pair<int, KIV::eEngineInputDeviceEvent>;

// Notes every device event it is called with.
class InputTestListener : public KIV::InputDeviceEventListener {
 public:
  // The event is stored before the callback runs, so a callback that unregisters this listener
  // still leaves the event on record.
  void operator()(int device, KIV::eEngineInputDeviceEvent event) override {
    m_events.emplace_back(device, event);
    if (m_onEvent) m_onEvent();
  }
  // Hands over the events and leaves the list empty, so each check sees what has come since the
  // previous one.
  std::vector<InputTestEvent> Take() { return std::exchange(m_events, {}); }

  std::vector<InputTestEvent> m_events;
  // Optional; when it is left empty, the listener merely records.
  std::function<void()> m_onEvent;
};

constexpr KIV::eEngineInputDeviceEvent kInputTestOn = KIV::kInputDeviceConnected;
constexpr KIV::eEngineInputDeviceEvent kInputTestOff = KIV::kInputDeviceDisconnected;

// Looks a code up by name so that the tests hold no code numbers. An unknown name gives -1. The
// type matters because the code ranges of keyboard and pads overlap.
int InputTestCode(const char* name, int type = KIV::kInputDeviceTypePad) {
  const KIV::SInputData* data = KIV::FindInputDataByName(name, type);
  return data != nullptr ? data->m_iCode : -1;
}

// A manager with both kinds registered and the keyboard's arrival already delivered.
class InputTest : public ::testing::Test {
 protected:
  // The listener is registered before the Update that announces the devices, so it hears of the
  // keyboard. The pads are absent at first, which is why slot 4 is the single event.
  void SetUp() override {
    ASSERT_TRUE(m_input.RegisterDeviceKind(KIV::kInputDeviceKindKeyboard));
    ASSERT_TRUE(m_input.RegisterDeviceKind(KIV::kInputDeviceKindPad));
    ASSERT_TRUE(m_input.RegisterDeviceEventListener(&m_listener));
    m_input.Update(0.0f);
    // Take also empties the list, so a test starts with no events pending.
    ASSERT_EQ(m_listener.Take(), (std::vector<InputTestEvent>{{4, kInputTestOn}}));
  }

  // "GameActionMap" for the four pads (ACCELERATE on PAD_A or the throttle, PAUSE on PAD_START)
  // and the keyboard (ACCELERATE on KEY_UP, PAUSE on KEY_ESCAPE).
  void MakeGameMaps() {
    // One name serves all five slots; the device index tells the maps apart. The tests on swapping
    // depend on this.
    for (int device = 0; device < 4; ++device) {
      const int map = m_input.CreateActionMap("GameActionMap", device);
      ASSERT_GT(map, 0);
      // A pad map accepts wheel inputs too, as wheels share the input table of the pads.
      ASSERT_TRUE(m_input.AddAction(map, "ACCELERATE", {"PAD_A", "WHEEL_THROTTLE"}));
      ASSERT_TRUE(m_input.AddAction(map, "PAUSE", {"PAD_START"}));
    }
    const int keyboard = m_input.CreateActionMap("GameActionMap", 4);
    ASSERT_GT(keyboard, 0);
    ASSERT_TRUE(m_input.AddAction(keyboard, "ACCELERATE", {"KEY_UP"}));
    ASSERT_TRUE(m_input.AddAction(keyboard, "PAUSE", {"KEY_ESCAPE"}));
  }

  // Goes by map name and slot on every call, so after a swap it gives the action that has moved
  // into the slot. The pointer itself stays with the action.
  const KIV::SInputAction* Action(const char* map, const char* action, int device) const {
    return m_input.FindInputAction(map, KIV::Hash64(action), device);
  }
  // Gives "" both for a missing action and for one without inputs, so results can go into a string
  // comparison without a null check. A test that must tell the two apart looks at the action
  // itself.
  const char* FirstBinding(const char* map, const char* action, int device) const {
    const KIV::SInputAction* found = Action(map, action, device);
    if (found == nullptr || found->GetBinding(0) == nullptr) return "";
    return found->GetBinding(0)->m_szName;
  }

  CInputManager m_input;
  InputTestListener m_listener;
};

// ---- input tables -------------------------------------------------------------------------------

TEST(InputDataTest, InputsAreFoundByCodeAndByNameWithinTheirDeviceType) {
  const KIV::SInputData* key = KIV::FindInputData(1, KIV::kInputDeviceTypeKeyboard);
  ASSERT_NE(key, nullptr);
  EXPECT_STREQ(key->m_szName, "KEY_RETURN");
  // The pointers are compared, not the contents: both lookups have to end at the same table entry.
  EXPECT_EQ(KIV::FindInputDataByName("KEY_RETURN", KIV::kInputDeviceTypeKeyboard), key);

  const KIV::SInputData* button = KIV::FindInputDataByName("PAD_A", KIV::kInputDeviceTypePad);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->m_iDeviceType, KIV::kInputDeviceTypePad);
  // Wheels use the pad inputs.
  EXPECT_EQ(KIV::FindInputDataByName("PAD_A", KIV::kInputDeviceTypeWheel), button);

  // Every input of a type is named once and keeps to the type's code range.
  for (int type : {KIV::kInputDeviceTypeKeyboard, KIV::kInputDeviceTypePad}) {
    // Codes 6 to 84 occur in both ranges, so a code alone does not say which input is meant and
    // every lookup needs the device type.
    const int low = type == KIV::kInputDeviceTypeKeyboard ? 0 : 6;
    const int high = type == KIV::kInputDeviceTypeKeyboard ? 143 : 84;
    // Runs past both ends of either range, so the codes just outside are tried as well.
    for (int code = -1; code <= 150; ++code) {
      const KIV::SInputData* data = KIV::FindInputData(code, type);
      if (code < low || code > high) {
        EXPECT_EQ(data, nullptr) << code;
      } else if (data != nullptr) {
        // A code inside the range may have no input; such gaps are passed over. For the others the
        // name has to lead back to the same entry, which would fail if two codes shared a name.
        EXPECT_EQ(data->m_iCode, code);
        EXPECT_EQ(KIV::FindInputDataByName(data->m_szName, type), data) << data->m_szName;
      }
    }
  }

  EXPECT_EQ(KIV::FindInputDataByName("PAD_A", KIV::kInputDeviceTypeKeyboard), nullptr);
  // Names are matched with their case.
  EXPECT_EQ(KIV::FindInputDataByName("key_return", KIV::kInputDeviceTypeKeyboard), nullptr);
  EXPECT_EQ(KIV::FindInputDataByName(nullptr, KIV::kInputDeviceTypePad), nullptr);
  // 7 is no device type, so nothing is found whatever the code.
  EXPECT_EQ(KIV::FindInputData(16, 7), nullptr);
}

// ---- devices and device events ------------------------------------------------------------------

TEST(InputDeviceKindTest, DevicesOfUnregisteredKindsAreAbsentUntilTheirKindIsRegistered) {
  // Uses a manager of its own because the fixture's has both kinds registered already.
  CInputManager input;
  InputTestListener listener;
  ASSERT_TRUE(input.RegisterDeviceEventListener(&listener));
  // The pad is accepted although its kind is not registered. It stays hidden from queries and
  // listeners until RegisterDeviceKind(4) below.
  ASSERT_TRUE(input.ConnectPad(1));
  EXPECT_FALSE(input.IsDeviceConnected(1, 0));
  // The arguments are a kind and an index within that kind: kind 4 is the pads, kind 1 the
  // keyboard. Slots count differently, with the keyboard at 4, so pad 1 is (4, 1) here but 1 in
  // GetDeviceInfos and in events.
  EXPECT_FALSE(input.IsDeviceConnected(4, 1));
  KIV::SInputDeviceInfos infos;
  EXPECT_FALSE(input.GetDeviceInfos(1, infos));
  input.Update(0.0f);
  EXPECT_TRUE(listener.Take().empty());

  EXPECT_FALSE(input.RegisterDeviceKind(-1));
  ASSERT_TRUE(input.RegisterDeviceKind(4));
  // Registering a kind twice succeeds and must not announce its devices twice, as the single event
  // for each device below shows.
  EXPECT_TRUE(input.RegisterDeviceKind(4));
  EXPECT_TRUE(input.IsDeviceConnected(4, 1));
  EXPECT_FALSE(input.IsDeviceConnected(1, 0));
  ASSERT_TRUE(input.RegisterDeviceKind(1));
  EXPECT_TRUE(input.IsDeviceConnected(1, 0));
  // The devices found by the registrations are announced once.
  input.Update(0.0f);
  EXPECT_EQ(listener.Take(), (std::vector<InputTestEvent>{{1, kInputTestOn}, {4, kInputTestOn}}));
  input.Update(0.0f);
  EXPECT_TRUE(listener.Take().empty());
}

TEST_F(InputTest, PadsArePluggedAndUnpluggedAndTheListenersToldAtTheNextUpdate) {
  EXPECT_TRUE(m_input.IsDeviceConnected(1, 0));
  // All four pad slots exist from the start but are empty.
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(m_input.IsDeviceConnected(4, i)) << i;

  ASSERT_TRUE(m_input.ConnectPad(0));
  KIV::SInputPadDesc wheel;
  wheel.m_bWheel = true;
  wheel.m_szName = u"Test Wheel GT";
  wheel.m_uVendorId = 0x1234;
  wheel.m_uProductId = 0x5678;
  ASSERT_TRUE(m_input.ConnectPad(2, wheel));
  // The queries see the change at once, the listeners at the next update.
  EXPECT_TRUE(m_input.IsDeviceConnected(4, 0));
  EXPECT_FALSE(m_input.IsDeviceConnected(4, 1));
  EXPECT_TRUE(m_input.IsDeviceConnected(4, 2));
  // The queries above already know both pads. The events wait for Update, so listeners are not
  // called from inside ConnectPad.
  EXPECT_TRUE(m_listener.m_events.empty());
  m_input.Update(0.0f);
  EXPECT_EQ(m_listener.Take(), (std::vector<InputTestEvent>{{0, kInputTestOn}, {2, kInputTestOn}}));

  KIV::SInputDeviceInfos infos;
  ASSERT_TRUE(m_input.GetDeviceInfos(2, infos));
  EXPECT_EQ(infos.m_iKind, KIV::kInputDeviceKindPad);
  // A wheel is of the pad kind and differs in its type, so code that looks for pads by kind finds
  // wheels as well.
  EXPECT_EQ(infos.m_iType, KIV::kInputDeviceTypeWheel);
  EXPECT_EQ(std::u16string(infos.m_szName), u"Test Wheel GT");
  EXPECT_EQ(infos.m_uVendorId, 0x1234u);
  EXPECT_EQ(infos.m_uProductId, 0x5678u);
  ASSERT_TRUE(m_input.GetDeviceInfos(0, infos));
  EXPECT_EQ(infos.m_iType, KIV::kInputDeviceTypePad);
  // Pad 0 was connected without a description and gets the default pad name.
  EXPECT_EQ(std::u16string(infos.m_szName), KIV::kInputDefaultPadName);
  ASSERT_TRUE(m_input.GetDeviceInfos(4, infos));
  EXPECT_EQ(infos.m_iKind, KIV::kInputDeviceKindKeyboard);
  EXPECT_EQ(infos.m_iType, KIV::kInputDeviceTypeKeyboard);

  // A slot in use, a free slot, slots that do not exist.
  EXPECT_FALSE(m_input.ConnectPad(0));
  // Slot 1 has no pad to take out. Connecting and disconnecting both report false when they would
  // change nothing.
  EXPECT_FALSE(m_input.DisconnectPad(1));
  EXPECT_FALSE(m_input.ConnectPad(-1));
  EXPECT_FALSE(m_input.ConnectPad(4));
  EXPECT_FALSE(m_input.DisconnectPad(4));

  // One pad out and another in within a frame: both are told, in order.
  ASSERT_TRUE(m_input.DisconnectPad(0));
  ASSERT_TRUE(m_input.ConnectPad(3));
  // The removal shows in the queries before any Update, just as the arrival did.
  EXPECT_FALSE(m_input.IsDeviceConnected(4, 0));
  EXPECT_FALSE(m_input.GetDeviceInfos(0, infos));
  m_input.Update(0.0f);
  EXPECT_EQ(m_listener.Take(), (std::vector<InputTestEvent>{{0, kInputTestOff}, {3, kInputTestOn}}));

  ASSERT_TRUE(m_input.SetKeyboardConnected(false));
  // The second call changes nothing and says so, and the Update below therefore announces the
  // keyboard's leaving a single time.
  EXPECT_FALSE(m_input.SetKeyboardConnected(false));
  EXPECT_FALSE(m_input.IsDeviceConnected(1, 0));
  m_input.Update(0.0f);
  EXPECT_EQ(m_listener.Take(), (std::vector<InputTestEvent>{{4, kInputTestOff}}));

  // What is not a device.
  EXPECT_FALSE(m_input.IsDeviceConnected(1, 1));
  EXPECT_FALSE(m_input.IsDeviceConnected(4, 4));
  EXPECT_FALSE(m_input.IsDeviceConnected(4, -1));
  EXPECT_FALSE(m_input.IsDeviceConnected(2, 0));
  EXPECT_FALSE(m_input.IsDeviceConnected(0, 0));
}

TEST_F(InputTest, PadNamesMustFitAndDefaultByKind) {
  // The size counts the terminator, so the longest name that fits is one unit shorter.
  std::u16string longest(KIV::kInputDeviceNameSize - 1, u'w');
  std::u16string tooLong(KIV::kInputDeviceNameSize, u'w');
  KIV::SInputPadDesc desc;
  desc.m_szName = tooLong.c_str();
  // A name that is too long refuses the whole connection instead of being cut, and the slot stays
  // free for the next attempt.
  EXPECT_FALSE(m_input.ConnectPad(0, desc));
  EXPECT_FALSE(m_input.IsDeviceConnected(4, 0));
  desc.m_szName = longest.c_str();
  ASSERT_TRUE(m_input.ConnectPad(0, desc));
  KIV::SInputDeviceInfos infos;
  ASSERT_TRUE(m_input.GetDeviceInfos(0, infos));
  EXPECT_EQ(std::u16string(infos.m_szName), longest);

  // Without a name, the default follows from the wheel flag.
  KIV::SInputPadDesc wheel;
  wheel.m_bWheel = true;
  ASSERT_TRUE(m_input.ConnectPad(1, wheel));
  ASSERT_TRUE(m_input.GetDeviceInfos(1, infos));
  EXPECT_EQ(std::u16string(infos.m_szName), KIV::kInputDefaultWheelName);
}

TEST_F(InputTest, InputStatesBelongToConnectedDevicesAndGoWithThem) {
  const int a = InputTestCode("PAD_A");
  EXPECT_FALSE(m_input.SetInputState(0, a, 128));  // no pad yet
  ASSERT_TRUE(m_input.ConnectPad(0));
  ASSERT_TRUE(m_input.SetInputState(0, a, 128));
  EXPECT_EQ(m_input.GetInputState(0, a), 128);
  // Values outside 0 to kInputFullValue are brought to the nearer end and the call still succeeds:
  // 500 is stored as the full value and -3 as 0.
  ASSERT_TRUE(m_input.SetInputState(0, a, 500));
  EXPECT_EQ(m_input.GetInputState(0, a), KIV::kInputFullValue);
  ASSERT_TRUE(m_input.SetInputState(0, a, -3));
  EXPECT_EQ(m_input.GetInputState(0, a), 0);

  // Codes the device does not have.
  EXPECT_FALSE(m_input.SetInputState(0, InputTestCode("KEY_ESCAPE", 0), 128));  // code 0, not a pad input
  EXPECT_FALSE(m_input.SetInputState(0, 200, 128));
  // There is no slot 5; the keyboard in slot 4 is the last.
  EXPECT_FALSE(m_input.SetInputState(5, a, 128));
  EXPECT_TRUE(m_input.SetInputState(4, InputTestCode("KEY_ESCAPE", 0), 128));

  // Unplugging lets go of everything; the pad comes back at rest.
  ASSERT_TRUE(m_input.SetInputState(0, a, 128));
  ASSERT_TRUE(m_input.DisconnectPad(0));
  // The state has to be dropped at the unplugging. Otherwise a button held at that moment would
  // still be down when a pad comes back to the slot.
  EXPECT_EQ(m_input.GetInputState(0, a), 0);
  ASSERT_TRUE(m_input.ConnectPad(0));
  EXPECT_EQ(m_input.GetInputState(0, a), 0);
}

TEST_F(InputTest, ListenersMayLeaveWhileCalledAndBoundMembersAreCalled) {
  // A plain struct with no listener base. The functor below turns its member function into a
  // listener.
  struct Observer {
    std::vector<InputTestEvent> seen;
    void OnEvent(int device, KIV::eEngineInputDeviceEvent event) { seen.emplace_back(device, event); }
  } observer;
  // The functor calls through the address of observer, so both have to live for as long as the
  // functor is registered.
  KIV::GFunctor2C<Observer, int, KIV::eEngineInputDeviceEvent> bound(&observer, &Observer::OnEvent);
  ASSERT_TRUE(m_input.RegisterDeviceEventListener(&bound));
  // A listener is held once. A second entry would make it hear every event twice.
  EXPECT_FALSE(m_input.RegisterDeviceEventListener(&bound));
  EXPECT_FALSE(m_input.RegisterDeviceEventListener(nullptr));

  // The first listener leaves on its first call: it hears one event, the others hear both.
  m_listener.m_onEvent = [this] { EXPECT_TRUE(m_input.UnregisterDeviceEventListener(&m_listener)); };
  ASSERT_TRUE(m_input.ConnectPad(0));
  ASSERT_TRUE(m_input.ConnectPad(1));
  // m_listener unregisters itself from inside this call, while the list of listeners is being
  // walked. The walk has to bear the change without skipping bound or calling the one that left.
  m_input.Update(0.0f);
  EXPECT_EQ(m_listener.Take(), (std::vector<InputTestEvent>{{0, kInputTestOn}}));
  // Two events from one Update: the listener that stayed heard pad 1 as well.
  EXPECT_EQ(observer.seen, (std::vector<InputTestEvent>{{0, kInputTestOn}, {1, kInputTestOn}}));
  EXPECT_FALSE(m_input.UnregisterDeviceEventListener(&m_listener));

  ASSERT_TRUE(m_input.UnregisterDeviceEventListener(&bound));
  ASSERT_TRUE(m_input.DisconnectPad(0));
  m_input.Update(0.0f);
  // Still the two events from before; the disconnection went unheard.
  EXPECT_EQ(observer.seen.size(), 2u);

  // An unbound functor does nothing.
  KIV::GFunctor2C<Observer, int, KIV::eEngineInputDeviceEvent> unbound;
  unbound(1, kInputTestOn);
}

// ---- action maps --------------------------------------------------------------------------------

TEST_F(InputTest, ActionMapsAreFoundByNameAndDeviceSlot) {
  // Five maps share the name "GameActionMap", one in each slot, so the lookups below have to tell
  // them apart by slot.
  MakeGameMaps();
  // "Orbit" comes first: a lookup taking a map whose name only begins the name asked for would give it
  // for "OrbitScript".
  const int orb = m_input.CreateActionMap("Orbit", 0);
  ASSERT_GT(orb, 0);
  const int orbit = m_input.CreateActionMap("OrbitScript", 0);
  ASSERT_GT(orbit, 0);

  std::vector<int> handles;
  for (int device = 0; device < 5; ++device) {
    const int handle = m_input.FindActionMap("GameActionMap", device);
    EXPECT_GT(handle, 0) << device;  // 0 is never a map
    handles.push_back(handle);
  }
  handles.push_back(orb);
  handles.push_back(orbit);
  // Compares every pair, as two maps with one handle would make a change to one show in the other.
  for (size_t i = 0; i < handles.size(); ++i) {
    for (size_t k = i + 1; k < handles.size(); ++k) EXPECT_NE(handles[i], handles[k]);
  }
  EXPECT_EQ(m_input.FindActionMap("OrbitScript", 0), orbit);

  // "OrbitScript" exists in slot 0 alone; a map is not shared with the slots beside it.
  EXPECT_EQ(m_input.FindActionMap("OrbitScript", 1), -1);
  EXPECT_EQ(m_input.FindActionMap("gameactionmap", 0), -1);
  EXPECT_EQ(m_input.FindActionMap("GameActionMap", 5), -1);
  EXPECT_EQ(m_input.FindActionMap(nullptr, 0), -1);
  // Whole names only, whichever is the longer.
  EXPECT_EQ(m_input.FindActionMap("Orbit", 0), orb);
  // A beginning of a name, one letter too many, one too few, and nothing at all. Each would be
  // found by a comparison that stops at the shorter name.
  for (const char* name : {"Orb", "OrbitScripts", "OrbitScrip", ""}) {
    EXPECT_EQ(m_input.FindActionMap(name, 0), -1) << name;
  }

  // One character over the limit, so it is the length that refuses it.
  const std::string longName(KIV::kInputMaxMapNameLength + 1, 'm');
  // In turn: a name and slot already taken, an empty name, a null name, a slot below and a slot
  // above the range, and a name that is too long.
  const struct {
    const char* name;
    int device;
  } refused[] = {{"GameActionMap", 0}, {"", 0}, {nullptr, 0}, {"Map", -1}, {"Map", 5}, {longName.c_str(), 0}};
  for (const auto& c : refused) {
    EXPECT_EQ(m_input.CreateActionMap(c.name, c.device), -1) << (c.name != nullptr ? c.name : "(null)") << " "
                                                             << c.device;
  }
}

TEST_F(InputTest, ActionsAreBoundToInputsOfTheMapsDevice) {
  MakeGameMaps();
  const KIV::SInputAction* accelerate = Action("GameActionMap", "ACCELERATE", 1);
  ASSERT_NE(accelerate, nullptr);
  // An action is identified by the hash of its name, which is what lookups and triggers take.
  EXPECT_EQ(accelerate->m_uId, KIV::Hash64("ACCELERATE"));
  EXPECT_EQ(accelerate->m_name, "ACCELERATE");
  ASSERT_EQ(accelerate->GetBindingCount(), 2);
  EXPECT_STREQ(accelerate->GetBinding(0)->m_szName, "PAD_A");
  EXPECT_STREQ(accelerate->GetBinding(1)->m_szName, "WHEEL_THROTTLE");
  // Indexes outside the bindings give null on either side. FirstBinding relies on this for an
  // action without inputs.
  EXPECT_EQ(accelerate->GetBinding(2), nullptr);
  EXPECT_EQ(accelerate->GetBinding(-1), nullptr);
  EXPECT_STREQ(FirstBinding("GameActionMap", "ACCELERATE", 4), "KEY_UP");
  EXPECT_EQ(Action("GameActionMap", "BRAKE", 1), nullptr);
  // The fixture makes no "OrbitScript" map, so the lookup ends at the map and the action name is
  // never a match elsewhere.
  EXPECT_EQ(Action("OrbitScript", "ACCELERATE", 1), nullptr);

  const int pad = m_input.FindActionMap("GameActionMap", 0);
  // Refused although the list is empty: a second AddAction does not change the inputs of an action
  // that exists.
  EXPECT_FALSE(m_input.AddAction(pad, "ACCELERATE", {}));        // already there
  EXPECT_FALSE(m_input.AddAction(pad, "STEER", {"KEY_LEFT"}));    // not a pad input
  EXPECT_FALSE(m_input.AddAction(pad, "STEER", {"PAD_Q"}));
  EXPECT_FALSE(m_input.AddAction(pad, "STEER", {"PAD_A", nullptr}));
  EXPECT_FALSE(m_input.AddAction(pad, "", {"PAD_A"}));
  EXPECT_FALSE(m_input.AddAction(pad, nullptr, {"PAD_A"}));
  // 0 is never a handle and 99 has not been given out.
  EXPECT_FALSE(m_input.AddAction(0, "STEER", {"PAD_A"}));
  EXPECT_FALSE(m_input.AddAction(99, "STEER", {"PAD_A"}));
  EXPECT_FALSE(m_input.AddAction(pad, "STEER",
                                 {"PAD_A", "PAD_B", "PAD_X", "PAD_Y", "PAD_START", "PAD_BACK", "PAD_DPAD_UP",
                                  "PAD_DPAD_DOWN", "PAD_DPAD_LEFT"}));  // nine inputs
  // None of the refused attempts may leave "STEER" behind. A half-made action would also make the
  // next call fail, since the name would be taken.
  EXPECT_EQ(Action("GameActionMap", "STEER", 0), nullptr);
  EXPECT_TRUE(m_input.AddAction(pad, "STEER", {}));  // an action may have no input
}

TEST_F(InputTest, UpdateGivesEachActionTheStrongestOfItsInputs) {
  MakeGameMaps();
  ASSERT_TRUE(m_input.ConnectPad(1));
  const KIV::SInputAction* accelerate = Action("GameActionMap", "ACCELERATE", 1);
  ASSERT_NE(accelerate, nullptr);

  // The action is bound to both inputs. 40 and 90 give 90: the greatest counts, not the sum and
  // not the first in the list.
  ASSERT_TRUE(m_input.SetInputState(1, InputTestCode("PAD_A"), 40));
  ASSERT_TRUE(m_input.SetInputState(1, InputTestCode("WHEEL_THROTTLE"), 90));
  EXPECT_EQ(accelerate->m_iValue, 0);  // values change on Update only
  m_input.Update(0.016f);
  EXPECT_EQ(accelerate->m_iValue, 90);
  EXPECT_EQ(accelerate->m_iPrevValue, 0);
  // Other devices' maps do not see pad 1.
  EXPECT_EQ(Action("GameActionMap", "ACCELERATE", 0)->m_iValue, 0);

  ASSERT_TRUE(m_input.SetInputState(1, InputTestCode("WHEEL_THROTTLE"), 0));
  m_input.Update(0.016f);
  // With the throttle at rest the button, still at 40, is the strongest. The previous value is
  // what the last Update gave.
  EXPECT_EQ(accelerate->m_iValue, 40);
  EXPECT_EQ(accelerate->m_iPrevValue, 90);

  // An absent device gives nothing.
  ASSERT_TRUE(m_input.DisconnectPad(1));
  m_input.Update(0.016f);
  // PAD_A was still at 40 when the pad left. An absent device counts as 0 on all its inputs.
  EXPECT_EQ(accelerate->m_iValue, 0);

  ASSERT_TRUE(m_input.SetInputState(4, InputTestCode("KEY_UP", 0), 128));
  m_input.Update(0.016f);
  EXPECT_EQ(Action("GameActionMap", "ACCELERATE", 4)->m_iValue, 128);
}

// A triggered action is fully pressed for one Update, on the map and device it was triggered for.
TEST_F(InputTest, TriggeredActionsArePressedForTheNextUpdateOnly) {
  // The same action exists on five slots, so a trigger that went by action alone would press PAUSE
  // on pad 0 too.
  MakeGameMaps();
  const int keyboard = m_input.FindActionMap("GameActionMap", 4);
  ASSERT_GT(keyboard, 0);
  EXPECT_TRUE(m_input.ActionExist(keyboard, KIV::Hash64("PAUSE")));
  EXPECT_FALSE(m_input.ActionExist(keyboard, KIV::Hash64("JUMP")));
  EXPECT_FALSE(m_input.ActionExist(999, KIV::Hash64("PAUSE")));

  EXPECT_FALSE(m_input.TriggerActionByName(keyboard, KIV::Hash64("JUMP"), 4));
  EXPECT_FALSE(m_input.TriggerActionByName(keyboard, KIV::Hash64("PAUSE"), 0));  // not the map's device
  ASSERT_TRUE(m_input.TriggerActionByName(keyboard, KIV::Hash64("PAUSE"), 4));
  const KIV::SInputAction* pause = Action("GameActionMap", "PAUSE", 4);
  ASSERT_NE(pause, nullptr);
  // A trigger is stored and takes effect in Update, just as raw inputs do.
  EXPECT_EQ(pause->m_iValue, 0);
  m_input.Update(0.016f);
  EXPECT_EQ(pause->m_iValue, KIV::kInputFullValue);
  EXPECT_EQ(Action("GameActionMap", "PAUSE", 0)->m_iValue, 0);
  // Nothing holds the action, so it falls back. Current 0 with a full previous value is the one
  // step at which a release can be seen.
  m_input.Update(0.016f);
  EXPECT_EQ(pause->m_iValue, 0);
  EXPECT_EQ(pause->m_iPrevValue, KIV::kInputFullValue);
}

// A map that is not live (disabled, or its device absent) settles at 0 and is left alone while it stays
// so; a trigger, a press caught as it stops being live, or its device coming back still reach it.
TEST_F(InputTest, AMapThatIsNotLiveSettlesAtZeroAndStillTakesTriggersAndItsDevice) {
  MakeGameMaps();
  const int pad0 = m_input.FindActionMap("GameActionMap", 0);
  ASSERT_GT(pad0, 0);
  const KIV::SInputAction* pause = Action("GameActionMap", "PAUSE", 0);
  const KIV::SInputAction* accelerate = Action("GameActionMap", "ACCELERATE", 0);
  ASSERT_NE(pause, nullptr);
  ASSERT_NE(accelerate, nullptr);
  // No device is connected in slot 0, so the values stay at 0 and the map reaches its settled
  // state.
  for (int i = 0; i < 3; ++i) m_input.Update(0.016f);  // pad 0 is absent: settled

  // Triggered while settled: pressed for the next Update only, then released over one more.
  ASSERT_TRUE(m_input.TriggerActionByName(pad0, KIV::Hash64("PAUSE"), 0));
  // Each row is the value and the previous value after one Update: pressed, released, then two at
  // rest. The third row matters most, since a map that stopped being updated too early would keep
  // a full previous value.
  const int expected[][2] = {{KIV::kInputFullValue, 0}, {0, KIV::kInputFullValue}, {0, 0}, {0, 0}};
  for (const auto& step : expected) {
    m_input.Update(0.016f);
    EXPECT_EQ(pause->m_iValue, step[0]);
    EXPECT_EQ(pause->m_iPrevValue, step[1]);
  }

  // Pressed when the map is disabled: the press ends at the next Update and its previous value after.
  ASSERT_TRUE(m_input.ConnectPad(0));
  ASSERT_TRUE(m_input.SetInputState(0, InputTestCode("PAD_A"), 70));
  // PAD_A holds 70 from here to the end of the test, so what follows depends on the map's switch
  // and not on the button.
  m_input.Update(0.016f);
  ASSERT_EQ(accelerate->m_iValue, 70);
  ASSERT_TRUE(m_input.EnableActionMap(pad0, false));
  m_input.Update(0.016f);
  EXPECT_EQ(accelerate->m_iValue, 0);
  // The press ends with its previous value intact, so a game still sees the release. One more
  // Update is needed before that is 0 as well.
  EXPECT_EQ(accelerate->m_iPrevValue, 70);
  m_input.Update(0.016f);
  EXPECT_EQ(accelerate->m_iPrevValue, 0);
  m_input.Update(0.016f);

  // Enabled again, the settled map reads its device at once.
  ASSERT_TRUE(m_input.EnableActionMap(pad0, true));
  // The pad kept its 70 while the map was off, and no new press is needed to see it.
  m_input.Update(0.016f);
  EXPECT_EQ(accelerate->m_iValue, 70);
  // The value before this Update was the settled 0, so enabling the map reads as a fresh press.
  EXPECT_EQ(accelerate->m_iPrevValue, 0);
}

// A live map whose values stopped moving is left as it is until something its values are made from
// changes: each change is read at the very next Update, and a trigger on two Updates in a row lasts
// both and then lets go.
TEST(InputSteadyMapTest, ASteadyLiveMapReadsEachChangeAtTheNextUpdate) {
  // In the cases below PAD_A or KEY_UP is held at 40 and PAD_B or KEY_DOWN at 77. An expected 40
  // therefore means the old binding, 77 the new one and 0 no input.
  constexpr KIV::int32 kFull = KIV::kInputFullValue;
  const int padA = InputTestCode("PAD_A");
  const int padB = InputTestCode("PAD_B");
  const KIV::SInputData* padBData = KIV::FindInputDataByName("PAD_B", KIV::kInputDeviceTypePad);
  const uint64_t accelerate = KIV::Hash64("ACCELERATE");
  using Change = std::function<void(CInputManager&, int map, const std::vector<uint8_t>& saved, int update)>;
  // Each case makes one kind of change to a map that has come to rest. A kind of change that
  // failed to wake the map would leave its old value standing.
  const struct {
    const char* what;
    // Called with the index of the coming Update, so a case can act once, on several Updates or on
    // a later one.
    Change change;                    // before each Update
    // Its length also sets how many Updates the case runs.
    std::vector<KIV::int32> values;  // the action's value in the map's slot after each Update
    const char* action = "ACCELERATE";
    int device = 0;  // the map's device: a pad (bound to PAD_A, PAD_B) or the keyboard (KEY_UP, KEY_DOWN)
  } cases[] = {
      {"nothing", [](CInputManager&, int, const std::vector<uint8_t>&, int) {}, {40, 40}},
      {"an input",
       [&](CInputManager& in, int, const std::vector<uint8_t>&, int u) {
         // Acts before the first Update alone; the second expected 90 shows that the new value
         // then holds.
         if (u == 0) in.SetInputState(0, padA, 90);
       },
       {90, 90}},
      {"an input set to what it holds",
       [&](CInputManager& in, int, const std::vector<uint8_t>&, int) { in.SetInputState(0, padA, 40); }, {40, 40}},
      {"a binding",
       [&](CInputManager& in, int, const std::vector<uint8_t>&, int u) {
         // No raw input changes here. Only the binding moves, from PAD_A at 40 to PAD_B at 77, and
         // that has to be enough to wake the map.
         if (u == 0) in.ChangeInputAction("GameActionMap", accelerate, 0, &padBData, 1);
       },
       {77, 77}},
      {"an action added",
       [](CInputManager& in, int map, const std::vector<uint8_t>&, int u) {
         // The new action has never been updated, yet PAD_B is already held, so it has to read 77
         // at once.
         if (u == 0) in.AddAction(map, "BRAKE", {"PAD_B"});
       },
       {77, 77},
       "BRAKE"},
      {"saved bindings given back",
       [&](CInputManager& in, int map, const std::vector<uint8_t>& saved, int u) {
         if (u == 0) in.ChangeInputAction("GameActionMap", accelerate, 0, &padBData, 1);
         // The block was saved while the action was bound to PAD_A, so giving it back before the
         // third Update returns the value from 77 to 40.
         if (u == 2) in.SetPrivateData(map, saved.data(), static_cast<uint32_t>(saved.size()));
       },
       {77, 77, 40, 40}},
      {"a script reloading the map",
       [](CInputManager& in, int, const std::vector<uint8_t>&, int u) {
         const std::string script = "action ACCELERATE PAD_B\n";
         // The reload gives the existing action PAD_B in place of PAD_A, with no device or input
         // event to go with it.
         if (u == 0) in.ReloadActionMapText("GameActionMap", script.data(), script.size(), 0, "scheme.qdl");
       },
       {77, 77}},
      {"a trigger",
       [&](CInputManager& in, int map, const std::vector<uint8_t>&, int u) {
         // The press covers the held 40 for one Update, and then the held input shows again.
         if (u == 0) in.TriggerActionByName(map, accelerate, 0);
       },
       {kFull, 40, 40}},
      {"a trigger on two Updates in a row",
       [&](CInputManager& in, int map, const std::vector<uint8_t>&, int u) {
         // On the second Update the value stays full, so nothing appears to move. The map must not
         // be taken as steady there, or the press would never end.
         if (u < 2) in.TriggerActionByName(map, accelerate, 0);
       },
       {kFull, kFull, 40, 40}},
      {"the device going",
       [](CInputManager& in, int, const std::vector<uint8_t>&, int u) {
         if (u == 0) in.DisconnectPad(0);
       },
       {0, 0}},
      {"the device going and coming back",
       [](CInputManager& in, int, const std::vector<uint8_t>&, int u) {
         // The pad leaves and returns between two Updates. At the next one it is connected as
         // before, but its inputs were reset, so 40 must not survive.
         if (u != 0) return;
         in.DisconnectPad(0);
         in.ConnectPad(0);
       },
       {0, 0}},
      {"the keyboard going and coming back",
       [](CInputManager& in, int, const std::vector<uint8_t>&, int u) {
         // The same for the keyboard, whose KEY_UP also comes back at rest.
         if (u != 0) return;
         in.SetKeyboardConnected(false);
         in.SetKeyboardConnected(true);
       },
       {0, 0},
       "ACCELERATE",
       KIV::kInputKeyboardDevice},
      {"the map switched off and on",
       [](CInputManager& in, int map, const std::vector<uint8_t>&, int u) { in.EnableActionMap(map, u != 0); },
       {0, 40, 40}},
      {"the slots swapped",
       [](CInputManager& in, int, const std::vector<uint8_t>&, int u) {
         // Slot 0 now holds the map of pad 1, which is absent, so the slot reads 0.
         if (u == 0) in.SwapDevice("GameActionMap", 0, 1);
       },
       {0, 0}},
  };
  for (const auto& c : cases) {
    const bool keyboard = c.device == KIV::kInputKeyboardDevice;
    const int type = keyboard ? KIV::kInputDeviceTypeKeyboard : KIV::kInputDeviceTypePad;
    // A new manager for each case, as a binding, trigger or swap left over would disturb the next
    // one.
    CInputManager input;
    ASSERT_TRUE(input.RegisterDeviceKind(keyboard ? KIV::kInputDeviceKindKeyboard : KIV::kInputDeviceKindPad));
    const int map = input.CreateActionMap("GameActionMap", c.device);
    ASSERT_GT(map, 0);
    ASSERT_TRUE(input.AddAction(map, "ACCELERATE", {keyboard ? "KEY_UP" : "PAD_A"}));
    // Gives the swap case a second slot to exchange with; the other cases leave it alone.
    const int other = input.CreateActionMap("GameActionMap", 1);  // pad 1 stays absent
    ASSERT_GT(other, 0);
    ASSERT_TRUE(input.AddAction(other, "ACCELERATE", {"PAD_A"}));
    std::vector<uint8_t> saved(KIV::kInputPrivateDataCapacity, 0);
    // Goes in as the room in the buffer and comes back as the bytes used, to which the vector is
    // then cut.
    uint32_t size = static_cast<uint32_t>(saved.size());
    ASSERT_TRUE(input.GetPrivateData(map, saved.data(), size));
    saved.resize(size);
    if (!keyboard) {
      ASSERT_TRUE(input.ConnectPad(0));
    }
    ASSERT_TRUE(input.SetInputState(c.device, keyboard ? InputTestCode("KEY_UP", type) : padA, 40));
    ASSERT_TRUE(input.SetInputState(c.device, keyboard ? InputTestCode("KEY_DOWN", type) : padB, 77));
    // Enough Updates for value and previous value to agree at 40, as the two checks below make
    // sure before the change is made.
    for (int i = 0; i < 3; ++i) input.Update(0.016f);
    const KIV::SInputAction* held = input.FindInputAction("GameActionMap", accelerate, c.device);
    ASSERT_EQ(held->m_iValue, 40) << c.what;
    ASSERT_EQ(held->m_iPrevValue, 40) << c.what;
    for (size_t u = 0; u < c.values.size(); ++u) {
      c.change(input, map, saved, static_cast<int>(u));
      // Looked up after the change: "BRAKE" does not exist before it, and a swap puts another
      // action into the slot.
      const KIV::SInputAction* slot0 = input.FindInputAction("GameActionMap", KIV::Hash64(c.action), c.device);
      ASSERT_NE(slot0, nullptr) << c.what << ", Update " << u;
      // Read just before the Update, so the previous value is checked at every step without a
      // second list of numbers.
      const KIV::int32 prev = slot0->m_iValue;
      input.Update(0.016f);
      EXPECT_EQ(slot0->m_iValue, c.values[u]) << c.what << ", Update " << u;
      EXPECT_EQ(slot0->m_iPrevValue, prev) << c.what << ", Update " << u;
    }
  }
}

// Each of many actions, added in any order, is the one found by its identifier, by every way of asking;
// a swap takes the actions with their slot's content, and an identifier not there finds nothing.
TEST_F(InputTest, ManyActionsAreEachFoundByTheirIdentifier) {
  const int wide = m_input.CreateActionMap("Wide", 0);
  const int narrow = m_input.CreateActionMap("Wide", 1);
  ASSERT_GT(wide, 0);
  ASSERT_GT(narrow, 0);
  std::vector<std::string> names;
  // 17 and 40 share no factor, so i * 17 % 40 gives each number from 0 to 39 once, in mixed order:
  // 0, 17, 34, 11 and so on. No name is added twice.
  for (int i = 0; i < 40; ++i) names.push_back("ACTION_" + std::to_string((i * 17) % 40));
  for (const std::string& name : names) ASSERT_TRUE(m_input.AddAction(wide, name.c_str(), {"PAD_A"})) << name;
  ASSERT_TRUE(m_input.AddAction(narrow, "ONLY", {"PAD_B"}));
  EXPECT_FALSE(m_input.AddAction(wide, "ACTION_7", {"PAD_B"})) << "already there, wherever it sorts";

  // Asks for each action by map handle, by map name with slot, and through a trigger. All three
  // have to agree, so a lookup that goes wrong for some identifiers shows up.
  const auto expectWide = [&](int map, int device) {
    for (const std::string& name : names) {
      const KIV::SInputAction* action = m_input.GetActionByHash(map, KIV::Hash64(name.c_str()));
      ASSERT_NE(action, nullptr) << name;
      EXPECT_EQ(action->m_name, name);
      EXPECT_EQ(Action("Wide", name.c_str(), device), action) << name;
      EXPECT_TRUE(m_input.TriggerActionByName(map, action->m_uId, device)) << name;
    }
    EXPECT_EQ(m_input.GetActionByHash(map, KIV::Hash64("ONLY")), nullptr);
    // The lowest and the highest possible identifier, and the hash of a name one past those added:
    // a search has to end without a match at either edge as well as in between.
    for (KIV::uint64 id : {KIV::uint64(0), ~KIV::uint64(0), KIV::Hash64("ACTION_40")}) {
      EXPECT_FALSE(m_input.ActionExist(map, id)) << id;
    }
  };
  expectWide(wide, 0);
  ASSERT_TRUE(m_input.SwapDevice("Wide", 0, 1));
  // The 40 actions moved to the other slot, so they are now found under the handle narrow and
  // device 1. "ONLY" went the other way.
  expectWide(narrow, 1);
  ASSERT_NE(m_input.GetActionByHash(wide, KIV::Hash64("ONLY")), nullptr);
  EXPECT_EQ(m_input.GetActionByHash(wide, KIV::Hash64("ACTION_0")), nullptr);
}

// ---- swapping -----------------------------------------------------------------------------------

TEST_F(InputTest, SwappingExchangesWhatTwoSlotsOfAMapHold) {
  MakeGameMaps();
  KIV::SInputPadDesc wheel;
  wheel.m_bWheel = true;
  ASSERT_TRUE(m_input.ConnectPad(0));
  ASSERT_TRUE(m_input.ConnectPad(1, wheel));
  const int slot0 = m_input.FindActionMap("GameActionMap", 0);
  // Kept to follow the actions themselves: after the swap the same objects have to turn up in the
  // other slot, not copies of them.
  const KIV::SInputAction* pad0Action = Action("GameActionMap", "ACCELERATE", 0);
  const KIV::SInputAction* pad1Action = Action("GameActionMap", "ACCELERATE", 1);
  EXPECT_FALSE(m_input.IsPadWheel("GameActionMap", 0));
  EXPECT_TRUE(m_input.IsPadWheel("GameActionMap", 1));
  EXPECT_EQ(m_input.GetMainPhysicalDevice(slot0), 0);
  EXPECT_EQ(m_input.GetDeviceType(slot0), KIV::kInputDeviceTypePad);
  // An unknown handle gives -1 from both queries.
  EXPECT_EQ(m_input.GetMainPhysicalDevice(-1), -1);
  EXPECT_EQ(m_input.GetDeviceType(12345), -1);

  ASSERT_TRUE(m_input.SwapDevice("GameActionMap", 0, 1));
  // The handles stay with the slots; what they hold moved.
  EXPECT_EQ(m_input.FindActionMap("GameActionMap", 0), slot0);
  // What moved includes the link to the device, so slot 0 now answers for physical pad 1 and
  // reports its wheel type.
  EXPECT_EQ(m_input.GetMainPhysicalDevice(slot0), 1);
  EXPECT_EQ(m_input.GetDeviceType(slot0), KIV::kInputDeviceTypeWheel);
  EXPECT_EQ(Action("GameActionMap", "ACCELERATE", 0), pad1Action);
  EXPECT_EQ(Action("GameActionMap", "ACCELERATE", 1), pad0Action);
  EXPECT_TRUE(m_input.IsPadWheel("GameActionMap", 0));
  EXPECT_FALSE(m_input.IsPadWheel("GameActionMap", 1));

  // Slot 0 now follows the wheel in pad slot 1.
  ASSERT_TRUE(m_input.SetInputState(1, InputTestCode("PAD_A"), 128));
  // The action of slot 0 follows PAD_A of pad 1, while pad 0, at rest, now drives slot 1.
  m_input.Update(0.0f);
  EXPECT_EQ(Action("GameActionMap", "ACCELERATE", 0)->m_iValue, 128);
  EXPECT_EQ(Action("GameActionMap", "ACCELERATE", 1)->m_iValue, 0);

  // Swapping back restores; a slot with itself changes nothing.
  ASSERT_TRUE(m_input.SwapDevice("GameActionMap", 1, 0));
  // The order of the two slots makes no difference, so (1, 0) undoes (0, 1).
  EXPECT_EQ(Action("GameActionMap", "ACCELERATE", 0), pad0Action);
  EXPECT_TRUE(m_input.SwapDevice("GameActionMap", 0, 0));
  EXPECT_EQ(Action("GameActionMap", "ACCELERATE", 0), pad0Action);

  // The keyboard's maps into slot 0, as the game starts.
  ASSERT_TRUE(m_input.SwapDevice("GameActionMap", 0, 4));
  // The bindings travel with the content, so the pad slot now shows a keyboard input and the
  // keyboard slot a pad input.
  EXPECT_STREQ(FirstBinding("GameActionMap", "ACCELERATE", 0), "KEY_UP");
  EXPECT_STREQ(FirstBinding("GameActionMap", "ACCELERATE", 4), "PAD_A");
  EXPECT_FALSE(m_input.IsPadWheel("GameActionMap", 0));

  // Without both slots nothing moves.
  EXPECT_FALSE(m_input.SwapDevice("OrbitScript", 0, 4));
  // One slot is not enough: the name also has to exist in slot 4, so the swap after this is
  // refused too.
  ASSERT_GT(m_input.CreateActionMap("OrbitScript", 0), 0);
  EXPECT_FALSE(m_input.SwapDevice("OrbitScript", 0, 4));
  EXPECT_FALSE(m_input.SwapDevice("GameActionMap", 0, 7));
  EXPECT_FALSE(m_input.SwapDevice(nullptr, 0, 1));
  // Still the result of the last good swap, so the refused ones moved nothing.
  EXPECT_STREQ(FirstBinding("GameActionMap", "ACCELERATE", 0), "KEY_UP");
  EXPECT_FALSE(m_input.IsPadWheel("NoSuchMap", 1));
}

TEST_F(InputTest, ChangingAnActionGivesItExactlyTheNewInputsOfItsDevice) {
  MakeGameMaps();
  const KIV::SInputData* keyA = KIV::FindInputDataByName("KEY_A", KIV::kInputDeviceTypeKeyboard);
  const KIV::SInputData* keyB = KIV::FindInputDataByName("KEY_B", KIV::kInputDeviceTypeKeyboard);
  const KIV::SInputData* padX = KIV::FindInputDataByName("PAD_X", KIV::kInputDeviceTypePad);
  const KIV::SInputAction* accelerate = Action("GameActionMap", "ACCELERATE", 4);
  const KIV::SInputData* both[] = {keyA, keyB};
  // Replaces the whole list. KEY_UP is gone afterwards, as the count of 2 and the first binding
  // KEY_A show.
  ASSERT_TRUE(m_input.ChangeInputAction("GameActionMap", KIV::Hash64("ACCELERATE"), 4, both, 2));
  EXPECT_EQ(Action("GameActionMap", "ACCELERATE", 4), accelerate) << "the action keeps its place";
  ASSERT_EQ(accelerate->GetBindingCount(), 2);
  EXPECT_STREQ(FirstBinding("GameActionMap", "ACCELERATE", 4), "KEY_A");
  // Presses the second of the new inputs, to show that not just the first one counts.
  ASSERT_TRUE(m_input.SetInputState(4, keyB->m_iCode, 128));
  m_input.Update(0.0f);
  EXPECT_EQ(accelerate->m_iValue, 128);

  // Refused whole: a pad input on the keyboard, an unknown action or map, too many inputs.
  const KIV::SInputData* foreign[] = {keyA, padX};
  EXPECT_FALSE(m_input.ChangeInputAction("GameActionMap", KIV::Hash64("ACCELERATE"), 4, foreign, 2));
  EXPECT_FALSE(m_input.ChangeInputAction("GameActionMap", KIV::Hash64("NO_SUCH_ACTION"), 4, both, 2));
  EXPECT_FALSE(m_input.ChangeInputAction("NoSuchMap", KIV::Hash64("ACCELERATE"), 4, both, 2));
  // One more than an action can hold, each of them a valid keyboard input, so the count alone is
  // the reason for the refusal.
  const KIV::SInputData* many[KIV::kInputMaxBindings + 1] = {};
  for (const KIV::SInputData*& input : many) input = keyA;
  EXPECT_FALSE(m_input.ChangeInputAction("GameActionMap", KIV::Hash64("ACCELERATE"), 4, many, KIV::kInputMaxBindings + 1));
  EXPECT_EQ(accelerate->GetBindingCount(), 2);
  // No input at all unbinds the action.
  ASSERT_TRUE(m_input.ChangeInputAction("GameActionMap", KIV::Hash64("ACCELERATE"), 4, nullptr, 0));
  EXPECT_EQ(accelerate->GetBindingCount(), 0);
}

TEST_F(InputTest, AScriptTextReloadsAMapInPlaceAndATooLongOneIsRefused) {
  MakeGameMaps();
  const KIV::SInputAction* accelerate = Action("GameActionMap", "ACCELERATE", 4);
  // PAD_Y is a known input of another device type and is passed over for the keyboard. An input
  // that no device has, as in the last call of this test, refuses the whole text.
  const std::string script = "action ACCELERATE KEY_W PAD_Y\naction BRAKE KEY_S\n";
  // Returns the handle of the map that was already there, so handles a game has kept stay good.
  EXPECT_EQ(m_input.ReloadActionMapText("GameActionMap", script.data(), script.size(), 4, "scheme.qdl"),
            m_input.FindActionMap("GameActionMap", 4));
  // The action object is reused too, and pointers to it stay valid.
  EXPECT_EQ(Action("GameActionMap", "ACCELERATE", 4), accelerate);
  EXPECT_STREQ(FirstBinding("GameActionMap", "ACCELERATE", 4), "KEY_W") << "the pad input is skipped";
  EXPECT_STREQ(FirstBinding("GameActionMap", "BRAKE", 4), "KEY_S");
  EXPECT_STREQ(FirstBinding("GameActionMap", "PAUSE", 4), "") << "not named by the script";
  // Made of comment signs, so apart from its length there is nothing in it to refuse.
  const std::string huge(KIV::kInputMaxActionMapFileSize + 1, '#');
  EXPECT_EQ(m_input.ReloadActionMapText("GameActionMap", huge.data(), huge.size(), 4, "huge.qdl"), -1);
  // 18 is the length of the text with its newline.
  EXPECT_EQ(m_input.ReloadActionMapText("GameActionMap", "action X KEY_NOPE\n", 18, 4, "bad.qdl"), -1);
  EXPECT_STREQ(FirstBinding("GameActionMap", "ACCELERATE", 4), "KEY_W");
}

// ---- private data -------------------------------------------------------------------------------

class InputPrivateDataTest : public InputTest {
 protected:
  // This SetUp replaces the one of the base, so it has to call it first; the maps need the manager
  // prepared there.
  void SetUp() override {
    InputTest::SetUp();
    MakeGameMaps();
    m_map = m_input.FindActionMap("GameActionMap", 1);
    // With a null buffer the call just reports the size a block needs.
    ASSERT_TRUE(m_input.GetPrivateData(m_map, nullptr, m_size));
    // As long as the largest block and zero-filled, so the same buffer serves for m_size bytes or,
    // with the zeros behind them, for the whole capacity.
    m_block.assign(KIV::kInputPrivateDataCapacity, 0);
    uint32_t size = static_cast<uint32_t>(m_block.size());
    ASSERT_TRUE(m_input.GetPrivateData(m_map, m_block.data(), size));
    ASSERT_EQ(size, m_size);
  }

  // Writes the lowest byte first, whatever the byte order of the machine: 0x01020304 becomes 04 03
  // 02 01.
  static void Store32(std::vector<uint8_t>& block, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) block[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
  }
  // Recomputes the checksum over the actions (from offset 16 to `end`).
  static void Reseal(std::vector<uint8_t>& block, size_t end) {
    // FNV-1a with 32 bits: each byte is mixed in with xor before the multiplication.
    uint32_t h = 0x811C9DC5u;
    for (size_t i = 16; i < end; ++i) {
      h ^= block[i];
      h *= 0x01000193u;
    }
    // The checksum lies at offset 12, in front of the range it covers, so storing it does not
    // change what it is computed from.
    Store32(block, 12, h);
  }

  int m_map = -1;
  // Bytes in use at the front of m_block; the rest of the vector is zeros.
  uint32_t m_size = 0;
  std::vector<uint8_t> m_block;
};

TEST_F(InputPrivateDataTest, BindingsGoOutAndComeBack) {
  // Two actions: 16 bytes of header, then 8 + 1 + 2 per input.
  EXPECT_EQ(m_size, 16u + (9u + 4u) + (9u + 2u));
  // The mark fills bytes 0 to 3, and byte 6 holds the device type the bindings belong to.
  EXPECT_EQ(std::memcmp(m_block.data(), "KIPD", 4), 0);
  EXPECT_EQ(m_block[6], KIV::kInputDeviceTypePad);

  // Another pad's map takes pad 1's bindings from the block; actions it does not name keep theirs,
  // and the block's actions the map lacks are skipped.
  const int other = m_input.CreateActionMap("Remapped", 2);
  // The new map shares ACCELERATE with the block, has HORN besides and lacks PAUSE, which covers
  // the three ways an action can meet a block.
  ASSERT_TRUE(m_input.AddAction(other, "ACCELERATE", {"PAD_X"}));
  ASSERT_TRUE(m_input.AddAction(other, "HORN", {"PAD_Y"}));
  ASSERT_TRUE(m_input.SetPrivateData(other, m_block.data(), m_size));
  const KIV::SInputAction* accelerate = Action("Remapped", "ACCELERATE", 2);
  // Bound to one input before, two now: the list of the block replaces the old one rather than
  // joining it.
  ASSERT_EQ(accelerate->GetBindingCount(), 2);
  EXPECT_STREQ(accelerate->GetBinding(0)->m_szName, "PAD_A");
  EXPECT_STREQ(accelerate->GetBinding(1)->m_szName, "WHEEL_THROTTLE");
  EXPECT_STREQ(FirstBinding("Remapped", "HORN", 2), "PAD_Y");
  EXPECT_EQ(Action("Remapped", "PAUSE", 2), nullptr);

  // The whole buffer, zero after the block, is taken as well (the size a save may carry).
  ASSERT_TRUE(m_input.SetPrivateData(m_map, m_block.data(), KIV::kInputPrivateDataCapacity));
  EXPECT_STREQ(FirstBinding("GameActionMap", "ACCELERATE", 1), "PAD_A");

  // A buffer that is too small gets nothing but the size it needs.
  std::vector<uint8_t> small(m_size - 1, 0xEE);
  uint32_t size = static_cast<uint32_t>(small.size());
  EXPECT_FALSE(m_input.GetPrivateData(m_map, small.data(), size));
  // On a refusal the size comes back as the one needed, so a caller can try again with a buffer
  // that fits.
  EXPECT_EQ(size, m_size);
  EXPECT_EQ(small[0], 0xEE);
  EXPECT_FALSE(m_input.GetPrivateData(-1, nullptr, size));
  EXPECT_FALSE(m_input.SetPrivateData(-1, m_block.data(), m_size));
  EXPECT_FALSE(m_input.SetPrivateData(m_map, nullptr, m_size));
}

TEST_F(InputPrivateDataTest, DamagedOrForeignBlocksAreRefusedAndChangeNothing) {
  // Bindings a damaged block would overwrite.
  const int target = m_input.CreateActionMap("Target", 3);
  // The block binds ACCELERATE to two other inputs, so a block applied even in part would change
  // this binding or the count.
  ASSERT_TRUE(m_input.AddAction(target, "ACCELERATE", {"PAD_B"}));
  const size_t end = m_size;
  // Offset 25: the header is 16 bytes, the identifier 8 and the count of inputs 1.
  const size_t firstCode = 16 + 9;  // the first input of the first action

  struct Case {
    const char* what;
    // Gets the block and its size, as a case may damage either.
    std::function<void(std::vector<uint8_t>&, uint32_t&)> spoil;
  };
  const Case cases[] = {
      {"wrong mark", [](std::vector<uint8_t>& b, uint32_t&) { b[0] = 'X'; }},
      {"unknown version", [](std::vector<uint8_t>& b, uint32_t&) { b[4] = 2; }},
      {"unknown device type", [&](std::vector<uint8_t>& b, uint32_t&) { b[6] = 2; }},
      {"keyboard block", [&](std::vector<uint8_t>& b, uint32_t&) { b[6] = 0; }},
      {"reserved byte", [&](std::vector<uint8_t>& b, uint32_t&) { b[7] = 1; }},
      {"flipped code", [&](std::vector<uint8_t>& b, uint32_t&) { b[firstCode] ^= 0x01; }},
      {"flipped identifier", [&](std::vector<uint8_t>& b, uint32_t&) { b[16] ^= 0x80; }},
      {"cut short", [&](std::vector<uint8_t>&, uint32_t& size) { size = static_cast<uint32_t>(end - 1); }},
      {"count too large",
       [&](std::vector<uint8_t>& b, uint32_t&) {
         // The block holds two actions. A third would start at byte 40, just where the given size
         // ends.
         b[8] = 3;
         // Seals the block again, so the checksum fits the actions and the count is left as the
         // fault.
         Reseal(b, end);
       }},
      {"count too large, whole buffer",
       [&](std::vector<uint8_t>& b, uint32_t& size) {
         // Here the full capacity is given as the size, so the zeros after the block are within
         // reach of a reader that follows the count.
         b[8] = 200;
         size = KIV::kInputPrivateDataCapacity;
       }},
      {"too many inputs",
       [&](std::vector<uint8_t>& b, uint32_t& size) {
         // Offset 24 is the count of inputs of the first action, and 9 is one more than an action
         // can have.
         b[16 + 8] = 9;
         size = KIV::kInputPrivateDataCapacity;
         // Ends at 43: the header, the 9 bytes before the inputs of the action, and nine inputs of
         // 2 bytes.
         Reseal(b, 16 + 9 + 18);
       }},
      {"unknown input, sealed",
       [&](std::vector<uint8_t>& b, uint32_t&) {
         // Pad codes end at 84, so 200 is no input. With a fitting checksum it is the lookup of
         // the code that has to refuse it.
         b[firstCode] = 200;
         Reseal(b, end);
       }},
      {"data after the block", [&](std::vector<uint8_t>& b, uint32_t& size) {
         // Ten bytes past the end, inside the buffer. Zeros there are accepted, as another test
         // shows, so the single 1 is what refuses it.
         b[end + 10] = 1;
         size = KIV::kInputPrivateDataCapacity;
       }},
      {"larger than the capacity",
       [&](std::vector<uint8_t>&, uint32_t& size) { size = KIV::kInputPrivateDataCapacity + 1; }},
      {"smaller than a header", [&](std::vector<uint8_t>&, uint32_t& size) { size = 15; }},
      {"empty", [&](std::vector<uint8_t>&, uint32_t& size) { size = 0; }},
      {"all zero", [&](std::vector<uint8_t>& b, uint32_t&) { std::fill(b.begin(), b.end(), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> block = m_block;
    // One byte longer than the capacity, so the case that claims a size one too large still points
    // at memory the vector owns.
    block.resize(KIV::kInputPrivateDataCapacity + 1, 0);
    uint32_t size = m_size;
    c.spoil(block, size);
    EXPECT_FALSE(m_input.SetPrivateData(target, block.data(), size));
    EXPECT_STREQ(FirstBinding("Target", "ACCELERATE", 3), "PAD_B");
    // Checked along with the first binding: an input that was added would leave PAD_B in front and
    // show in the count alone.
    EXPECT_EQ(Action("Target", "ACCELERATE", 3)->GetBindingCount(), 1);
  }

  // A keyboard map's block does not fit a pad map, nor the other way round.
  const int keyboard = m_input.FindActionMap("GameActionMap", 4);
  std::vector<uint8_t> keys(KIV::kInputPrivateDataCapacity, 0);
  uint32_t keySize = static_cast<uint32_t>(keys.size());
  ASSERT_TRUE(m_input.GetPrivateData(keyboard, keys.data(), keySize));
  // Both blocks are whole and their own maps would take them. They are refused because the device
  // type in the block is not that of the map.
  EXPECT_FALSE(m_input.SetPrivateData(target, keys.data(), keySize));
  EXPECT_FALSE(m_input.SetPrivateData(keyboard, m_block.data(), m_size));
  EXPECT_STREQ(FirstBinding("GameActionMap", "ACCELERATE", 4), "KEY_UP");
}

TEST_F(InputTest, APrivateDataBlockAlwaysFitsTheSaveBuffer) {
  const int map = m_input.CreateActionMap("Big", 0);
  int added = 0;
  for (;; ++added) {
    const std::string name = "ACTION_" + std::to_string(added);
    // Each of these actions takes 8 + 1 + 8 * 2 = 25 bytes in a block. AddAction refuses the one
    // that would no longer fit, which is how a map is kept small enough to be saved.
    if (!m_input.AddAction(map, name.c_str(),
                           {"PAD_A", "PAD_B", "PAD_X", "PAD_Y", "PAD_START", "PAD_BACK", "PAD_DPAD_UP",
                            "PAD_DPAD_DOWN"})) {
      break;
    }
    // Ends the loop with a failure if AddAction never refuses.
    ASSERT_LT(added, 1000);
  }
  uint32_t size = 0;
  ASSERT_TRUE(m_input.GetPrivateData(map, nullptr, size));
  EXPECT_LE(size, KIV::kInputPrivateDataCapacity);
  // The refusal must not come early either: with one more action of 25 bytes the block would be
  // larger than the buffer.
  EXPECT_GT(size + 25u, KIV::kInputPrivateDataCapacity);  // the refused action would not have fitted
  // What the header leaves of the capacity, divided by 25 and rounded down.
  EXPECT_EQ(added, static_cast<int>((KIV::kInputPrivateDataCapacity - 16) / 25));
  // A smaller action may still fit the rest.
  EXPECT_EQ(m_input.AddAction(map, "SMALL", {}), size + 9u <= KIV::kInputPrivateDataCapacity);

  std::vector<uint8_t> block(KIV::kInputPrivateDataCapacity, 0);
  uint32_t got = static_cast<uint32_t>(block.size());
  ASSERT_TRUE(m_input.GetPrivateData(map, block.data(), got));
  // The fullest block is also accepted back, so the limits of writing and reading agree.
  EXPECT_TRUE(m_input.SetPrivateData(map, block.data(), got));
}

// ---- scripted source ----------------------------------------------------------------------------

TEST_F(InputTest, TheScriptedSourceReplaysItsEventsFrameByFrame) {
  MakeGameMaps();
  std::string error;
  CScriptedInputSource& script = m_input.GetScriptedSource();
  // Besides the events, the text has a comment line, an empty line, a '#' inside a quoted name, a
  // carriage return, a space before the colon and a press with a value of its own.
  ASSERT_TRUE(script.LoadText("# a pad and a wheel join, then buttons\n"
                              "\n"
                              "frame 2: connect pad0\n"
                              "frame 2: connect pad1 wheel \"Test Wheel #7\"   # named\n"
                              "frame 3: press pad0 PAD_A\r\n"
                              "frame 3 : press keyboard KEY_UP 64\n"
                              "frame 5: release pad0 PAD_A\n"
                              "frame 6: disconnect pad0\n"
                              "frame 6: press pad0 PAD_A\n",
                              "test.script", &error))
      << error;
  // Comment and empty lines do not count. The last press does, although pad 0 has gone by then.
  EXPECT_EQ(script.GetEventCount(), 7u);

  const KIV::SInputAction* pad = Action("GameActionMap", "ACCELERATE", 0);
  const KIV::SInputAction* keys = Action("GameActionMap", "ACCELERATE", 4);
  std::vector<int> padValues, keyValues;
  std::vector<std::vector<InputTestEvent>> events;
  for (uint32_t frame = 1; frame <= 7; ++frame) {
    // Applies the events due in the frame and brings the actions up to date in one call, so the
    // values read below belong to this same frame.
    m_input.BeginFrame(frame, 1.0f / 60);
    padValues.push_back(pad->m_iValue);
    keyValues.push_back(keys->m_iValue);
    events.push_back(m_listener.Take());
  }
  // Index 0 is frame 1. The press of frame 3 shows at index 2 and the release of frame 5 at index
  // 4. The press of frame 6 follows the disconnection and changes nothing.
  EXPECT_EQ(padValues, (std::vector<int>{0, 0, 128, 128, 0, 0, 0}));
  // The key was pressed at 64 in frame 3 and is never released, so it stays there to the end.
  EXPECT_EQ(keyValues, (std::vector<int>{0, 0, 64, 64, 64, 64, 64}));
  EXPECT_EQ(events[1], (std::vector<InputTestEvent>{{0, kInputTestOn}, {1, kInputTestOn}}));
  EXPECT_EQ(events[5], (std::vector<InputTestEvent>{{0, kInputTestOff}}));
  // The other frames have no change of devices; presses and releases raise no device event.
  for (size_t i : {0u, 2u, 3u, 4u, 6u}) EXPECT_TRUE(events[i].empty()) << i;
  EXPECT_TRUE(m_input.IsPadWheel("GameActionMap", 1));
  KIV::SInputDeviceInfos infos;
  ASSERT_TRUE(m_input.GetDeviceInfos(1, infos));
  // The '#' between the quotes is part of the name, while the one further along that line began a
  // comment.
  EXPECT_EQ(std::u16string(infos.m_szName), u"Test Wheel #7");
  // An event whose device is absent is spent as well, or it would wait for ever.
  EXPECT_EQ(script.GetPendingCount(), 0u);
}

TEST_F(InputTest, EventsOfFramesAlreadyPastAreAppliedAtOnce) {
  std::string error;
  CScriptedInputSource& script = m_input.GetScriptedSource();
  ASSERT_TRUE(script.LoadText("frame 1: connect pad2\nframe 4: press pad2 PAD_B\nframe 9: disconnect pad2\n",
                              "late", &error))
      << error;
  // Frames 1 and 4 are both due by frame 5. They are applied in order, since the press needs the
  // pad that the first event connects. The result counts the events applied.
  EXPECT_EQ(script.ApplyUpTo(5, m_input), 2);
  EXPECT_EQ(m_input.GetInputState(2, InputTestCode("PAD_B")), 128);
  EXPECT_EQ(script.GetPendingCount(), 1u);
  // Nothing lies between frames 5 and 8, and the two events spent earlier are not applied again.
  EXPECT_EQ(script.ApplyUpTo(8, m_input), 0);
  EXPECT_EQ(script.ApplyUpTo(9, m_input), 1);
  EXPECT_FALSE(m_input.IsDeviceConnected(4, 2));
}

TEST(InputScriptTest, MouseLinesMoveAndPressTheManagersWindow) {
  CInputManager manager;
  CScriptedInputSource& script = manager.GetScriptedSource();
  std::string error;
  ASSERT_TRUE(script.LoadText("frame 1: mouse move 640 -20\nframe 2: mouse down LEFT\nframe 2: mouse down RIGHT\n"
                              "frame 3: mouse up LEFT\n",
                              "mouse", &error))
      << error;
  // Without a window the events change nothing (and are spent).
  EXPECT_EQ(script.ApplyUpTo(1, manager), 1);
  KIV::CVirtualWindow window("script", 1280, 720);
  // The manager works on this window from here on, so the window has to outlive the remaining
  // calls to ApplyUpTo.
  manager.SetWindow(&window);
  EXPECT_EQ(script.ApplyUpTo(2, manager), 2);
  int x = 0;
  int y = 0;
  window.GetCursorPosition(x, y);
  EXPECT_EQ(x, 0) << "the move of frame 1 had no window";
  // LEFT is button 0 and RIGHT button 1. Button 2 was not pressed and shows that the others are
  // left alone.
  EXPECT_TRUE(window.IsMouseButtonDown(0));
  EXPECT_TRUE(window.IsMouseButtonDown(1));
  EXPECT_FALSE(window.IsMouseButtonDown(2));
  EXPECT_EQ(script.ApplyUpTo(3, manager), 1);
  EXPECT_FALSE(window.IsMouseButtonDown(0));
  // Releasing LEFT in frame 3 leaves RIGHT down.
  EXPECT_TRUE(window.IsMouseButtonDown(1));

  // Loading another text replaces the script that was held, so just the event of frame 4 is left
  // to run.
  ASSERT_TRUE(script.LoadText("frame 4: mouse move 640 -20\n", "move", &error)) << error;
  script.ApplyUpTo(4, manager);
  window.GetCursorPosition(x, y);
  EXPECT_EQ(x, 640);
  // The position is taken as written and not held inside the 1280 by 720 window.
  EXPECT_EQ(y, -20);
}

TEST(InputScriptTest, DamagedLinesAreRefusedWithTheirLineAndTheOldScriptKept) {
  // 64 letters, one more than a device name may have.
  const std::string tooLongName = "frame 1: connect pad0 \"" + std::string(64, 'n') + "\"";
  // Put together with a char, because a literal holding a zero byte would be cut there when made
  // into a std::string.
  const std::string zeroByte = std::string("frame 1: press pad0 PAD_A") + '\0' + "\n";
  // The text is a std::string so that the case with a zero byte keeps its full length. The message
  // is a part of the error to look for, not the whole of it.
  const struct {
    std::string text;
    int line;
    const char* message;
  } cases[] = {
      {"press pad0 PAD_A", 1, "expected \"frame N: ...\", not \"press\""},
      {"\xEF\xBB\xBF" "frame 1: connect pad0\n", 1, "begins with a UTF-8 byte-order mark"},
      {"frame", 1, "expected a frame number"},
      {"frame 0: press pad0 PAD_A", 1, "is not a number from 1 to 4294967295"},
      {"frame 4294967296: press pad0 PAD_A", 1, "is not a number from 1 to 4294967295"},
      {"frame -3: press pad0 PAD_A", 1, "is not a number"},
      {"frame 5 press pad0 PAD_A", 1, "expected ':' after the frame number"},
      {"frame 5:", 1, "expected press, release, connect, disconnect or mouse"},
      {"frame 3: mouse", 1, "expected \"mouse move X Y\""},
      {"frame 3: mouse move 10", 1, "expected two coordinates"},
      {"frame 3: mouse move 10 40000", 1, "expected two coordinates"},
      {"frame 3: mouse move 1x 2", 1, "expected two coordinates"},
      {"frame 3: mouse down left", 1, "expected LEFT, RIGHT or MIDDLE"},
      {"frame 3: mouse up LEFT now", 1, "unexpected \"now\""},
      {"frame 3: mouse click LEFT", 1, "unknown mouse event \"click\""},
      {"frame 3: jump pad0 PAD_A", 1, "unknown event \"jump\""},
      // A damaged line's bytes are shown escaped; well-formed UTF-8 as it is.
      {"frame 3: ju\x01mp\xff\xc3 pad0 PAD_A", 1, "unknown event \"ju\\x01mp\\xFF\\xC3\" (expected"},
      {"frame 3: press pad0 PAD_\xc3\xa9", 1, "pad0 has no input \"PAD_\xc3\xa9\""},
      {"frame 3: press pad4 PAD_A", 1, "expected a device (keyboard, pad0, pad1, pad2 or pad3), not \"pad4\""},
      {"frame 3: press", 1, "expected a device"},
      {"frame 3: press pad0", 1, "expected the name of an input of pad0"},
      {"frame 3: press pad0 KEY_A", 1, "pad0 has no input \"KEY_A\""},
      {"frame 3: press keyboard PAD_A", 1, "keyboard has no input \"PAD_A\""},
      {"frame 3: press pad0 pad_a", 1, "pad0 has no input \"pad_a\""},
      {"frame 3: press pad0 PAD_A 129", 1, "the value \"129\" is not a number from 1 to 128"},
      {"frame 3: press pad0 PAD_A 0", 1, "the value \"0\""},
      {"frame 3: release pad0 PAD_A 5", 1, "unexpected \"5\" at the end of the line"},
      {"frame 3: disconnect pad0 now", 1, "unexpected \"now\""},
      {"frame 3: connect keyboard wheel", 1, "unexpected \"wheel\""},
      {"frame 3: connect pad0 \"Pad\" wheel", 1, "unexpected \"wheel\""},
      {"frame 3: connect pad0 wheel \"Open", 1, "a quoted name is not closed"},
      {"frame 3: connect pad0 wheel \"A\"x", 1, "a quoted name must be followed by a space"},
      {"frame 3: connect pad0 wh\"eel", 1, "a '\"' inside a word"},
      {"frame 3: connect pad0 wheel \"\"", 1, "an empty device name"},
      {tooLongName, 1, "the device name is longer than 63 UTF-16 units"},
      {zeroByte, 1, "contains a zero byte"},
      {"# start\n\nframe 5: press pad0 PAD_A\nframe 4: release pad0 PAD_A\n", 4,
       "frame 4 comes after frame 5 of line 3; lines must be in frame order"},
      {"frame 1: connect pad0\r\nframe 2: press pad0 PAD_A\r\nframe 3: press pad0 PAD_Z\r\n", 3,
       "pad0 has no input \"PAD_Z\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CScriptedInputSource source;
    std::string error;
    // Loads a good script first, so there is something that the refused one could wrongly replace.
    ASSERT_TRUE(source.LoadText("frame 1: connect pad3\n", "good", &error)) << error;
    error.clear();
    EXPECT_FALSE(source.LoadText(c.text, "bad.script", &error));
    const std::string where = "input script \"bad.script\", line " + std::to_string(c.line) + ": ";
    // rfind with position 0 can match at the very start alone, so this asks whether the error
    // begins with the script name and the line number.
    EXPECT_EQ(error.rfind(where, 0), 0u) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // The script held before stays.
    EXPECT_EQ(source.GetEventCount(), 1u);
    EXPECT_EQ(source.GetSourceName(), "good");
  }
}

// ---- action-map files ---------------------------------------------------------------------------

TEST_F(InputTest, ActionMapFilesMakeTheirMapInTheGivenSlot) {
  // The device line picks the slot. The rest covers a comment behind inputs, a carriage return and
  // an action without inputs.
  const std::string text =
      "# the cheats\n\ndevice pad1\naction FIRE PAD_A PAD_B   # two inputs\r\naction LATER\n";
  // No slot is given in the call, so "device pad1" decides that the map goes to slot 1.
  const int map = m_input.LoadActionMapText("FileMap", text.data(), text.size(), "file");
  ASSERT_GT(map, 0);
  EXPECT_EQ(m_input.FindActionMap("FileMap", 1), map);
  const KIV::SInputAction* fire = m_input.GetActionByHash(map, KIV::Hash64("FIRE"));
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->GetBindingCount(), 2);
  ASSERT_NE(m_input.GetActionByHash(map, KIV::Hash64("LATER")), nullptr);
  EXPECT_EQ(m_input.GetActionByHash(map, KIV::Hash64("later")), nullptr);
  // The action belongs to its own map; the number after its handle leads to nothing.
  EXPECT_EQ(m_input.GetActionByHash(map + 1, KIV::Hash64("FIRE")), nullptr);

  ASSERT_TRUE(m_input.ConnectPad(1));
  // Uses the second of the two inputs, so both names of the line have to be bound.
  ASSERT_TRUE(m_input.SetInputState(1, KIV::FindInputDataByName("PAD_B", KIV::kInputDeviceTypePad)->m_iCode, 64));
  m_input.Update(0.0f);
  EXPECT_EQ(fire->m_iValue, 64);
  // Without a device line the map is the keyboard's.
  const std::string keys = "action OK KEY_RETURN";
  // The slot is seen to be empty first, so the map found afterwards was made by this load.
  EXPECT_EQ(m_input.FindActionMap("Keys", 4), -1);
  // The text does not end with a newline, and its last line still counts.
  const int keyMap = m_input.LoadActionMapText("Keys", keys.data(), keys.size(), "keys");
  ASSERT_GT(keyMap, 0);
  EXPECT_EQ(m_input.FindActionMap("Keys", 4), keyMap);
}

TEST_F(InputTest, ActionMapFilesWithAFaultAreRefusedWhole) {
  // Most of these texts hold a line that is good by itself, so a loader that made the map while
  // still reading would leave one behind.
  const char* const refused[] = {
      "action OK KEY_RETURN\ndevice keyboard\n",  // the device after an action
      "device keyboard\ndevice pad0\n",
      "device pad4\n",
      "device\n",
      "action\n",
      "bind OK KEY_RETURN\n",
      "action OK PAD_A\n",  // a pad input on the keyboard
      "action OK KEY_RETURN\naction OK KEY_SPACE\n",
      "action OK KEY_A KEY_B KEY_C KEY_D KEY_E KEY_F KEY_G KEY_H KEY_I\n",
      "Action OK KEY_RETURN\n",
  };
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    EXPECT_EQ(m_input.LoadActionMapText("Refused", text, std::strlen(text), "refused"), -1);
    // Looks in the keyboard's slot, the default, and in pad 0, which one of the texts names.
    // Neither may hold a map.
    EXPECT_EQ(m_input.FindActionMap("Refused", 4), -1);
    EXPECT_EQ(m_input.FindActionMap("Refused", 0), -1);
    // The reason stays for the caller, naming the file.
    EXPECT_EQ(m_input.GetMapFileRefusal().rfind("action map file \"refused\"", 0), 0u) << m_input.GetMapFileRefusal();
  }
  const std::string twoLines = "action OK KEY_RETURN\nbind BACK KEY_BACK\n";
  EXPECT_EQ(m_input.LoadActionMapText("Refused", twoLines.data(), twoLines.size(), "two"), -1);
  EXPECT_EQ(m_input.GetMapFileRefusal(),
            "action map file \"two\", line 2: expected \"action NAME [INPUT ...]\" with at most 8 inputs");
  EXPECT_EQ(m_input.LoadActionMap("Refused", "no such file.qdl", 0, nullptr), -1);
  EXPECT_EQ(m_input.GetMapFileRefusal(), "action map \"Refused\": \"no such file.qdl\" cannot be opened");
  // Set for a file that could not be opened, so a caller can tell a missing file from one with a
  // fault in it.
  EXPECT_TRUE(m_input.IsMapFileMissing());
  EXPECT_EQ(m_input.GetDeviceScriptFile(), "no such file.qdl");
  // The length is given because the text has a zero byte in it: 9 characters, the zero and 11 more
  // make 21. Without the length the string would end at "action OK", which is a valid line.
  const std::string zero("action OK\0 KEY_RETURN", 21);
  EXPECT_EQ(m_input.LoadActionMapText("Refused", zero.data(), zero.size(), "zero"), -1);
  EXPECT_FALSE(m_input.IsMapFileMissing()) << "a file that was read and refused is not missing";
  const std::string huge(KIV::kInputMaxActionMapFileSize + 1, '#');
  EXPECT_EQ(m_input.LoadActionMapText("Refused", huge.data(), huge.size(), "huge"), -1);
  // A map of that name in that slot is never replaced.
  const std::string good = "action OK KEY_RETURN";
  const int map = m_input.LoadActionMapText("Once", good.data(), good.size(), "once");
  ASSERT_GT(map, 0);
  EXPECT_EQ(m_input.GetMapFileRefusal(), "") << "a load that makes its map clears the reason";
  // The same text as before, which was good. It is refused now because the name is taken in that
  // slot, and the first map stays.
  EXPECT_EQ(m_input.LoadActionMapText("Once", good.data(), good.size(), "again"), -1);
  EXPECT_EQ(m_input.FindActionMap("Once", 4), map);
}

// ---- files and the engine -----------------------------------------------------------------------

class InputScriptFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kiv_input_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_dir = pattern;
    // The options belong to the whole process. They are kept here and put back in TearDown, and
    // each test starts from default ones.
    m_savedOptions = KIV::CEngine::GetStandInOptions();
    KIV::CEngine::SetStandInOptions(KIV::SStandInOptions{});
  }
  void TearDown() override {
    KIV::CEngine::SetStandInOptions(m_savedOptions);
    // The files go first, since rmdir removes a folder when it is empty.
    for (const std::string& file : m_files) std::remove(file.c_str());
    ::rmdir(m_dir.c_str());
  }
  // Returns the full path, which the tests hand on, and remembers it for TearDown.
  std::string Write(const char* name, const std::string& text) {
    const std::string path = m_dir + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value and so cannot be
    // used in a function that returns one.
    EXPECT_NE(file, nullptr);
    if (file != nullptr) {
      std::fwrite(text.data(), 1, text.size(), file);
      std::fclose(file);
    }
    m_files.push_back(path);
    return path;
  }

  std::string m_dir;
  std::vector<std::string> m_files;
  KIV::SStandInOptions m_savedOptions;
};

TEST_F(InputScriptFileTest, ActionMapsAreReadThroughTheFileSystem) {
  // Map files are opened through the current file system, so one has to be mounted before the
  // first load.
  ASSERT_TRUE(KIV::IFileSystem::MountDefaultFileSystem());
  KIV::CInputManager input;
  const std::string path = Write("map.qdl", "action OK KEY_RETURN\n");
  const int map = input.LoadActionMap("FileMap", path.c_str());
  ASSERT_GT(map, 0);
  EXPECT_NE(input.GetActionByHash(map, KIV::Hash64("OK")), nullptr);
  // A missing file and a null name both give -1.
  EXPECT_EQ(input.LoadActionMap("Missing", (m_dir + "/none.qdl").c_str()), -1);
  EXPECT_EQ(input.LoadActionMap("Missing", nullptr), -1);
}

TEST_F(InputScriptFileTest, DeviceScriptsBindTheSlotsOwnInputsAndReloadInPlace) {
  ASSERT_TRUE(KIV::IFileSystem::MountDefaultFileSystem());
  KIV::CInputManager input;
  input.RegisterDeviceKind(KIV::kInputDeviceKindPad);
  // One file for every device: each slot keeps the inputs of its own device type.
  const std::string both = Write("both.qdl", "device pad0\naction OK PAD_A KEY_RETURN\naction LATER\n");
  const std::string wheel = Write("wheel.qdl", "action OK WHEEL_BUTTON_1\n");
  const int pad = input.LoadActionMap("Game", both.c_str(), 2, wheel.c_str());
  ASSERT_GE(pad, 0);
  EXPECT_EQ(input.FindActionMap("Game", 2), pad);
  const KIV::SInputAction* ok = input.GetActionByHash(pad, KIV::Hash64("OK"));
  ASSERT_NE(ok, nullptr);
  // Of PAD_A and KEY_RETURN the pad slot takes just its own. The other is passed over and is no
  // fault, since it is a real input of another device.
  ASSERT_EQ(ok->GetBindingCount(), 1);
  EXPECT_STREQ(ok->GetBinding(0)->m_szName, "PAD_A") << "no wheel in slot 2: the main file";
  const int keys = input.LoadActionMap("Game", both.c_str(), 4, nullptr);
  ASSERT_GE(keys, 0);
  // The same line of the same file gives the keyboard slot the other input.
  EXPECT_STREQ(input.GetActionByHash(keys, KIV::Hash64("OK"))->GetBinding(0)->m_szName, "KEY_RETURN");
  EXPECT_EQ(input.LoadActionMap("Game", both.c_str(), 2, nullptr), -1) << "a load never replaces a map";
  // Slot 5 does not exist.
  EXPECT_EQ(input.LoadActionMap("Game", both.c_str(), 5, nullptr), -1);

  // A wheel in slot 2: the reload reads the alternative into the same action.
  ASSERT_TRUE(input.ConnectPad(2, KIV::SInputPadDesc{true}));
  // The last argument names the file for a wheel. With a wheel now in slot 2 it is read in place
  // of the main file, while the handle of the map stays the same.
  EXPECT_EQ(input.ReloadActionMap("Game", both.c_str(), 2, wheel.c_str()), pad);
  EXPECT_EQ(input.GetActionByHash(pad, KIV::Hash64("OK")), ok) << "actions keep their places";
  ASSERT_EQ(ok->GetBindingCount(), 1);
  EXPECT_STREQ(ok->GetBinding(0)->m_szName, "WHEEL_BUTTON_1");
  // wheel.qdl does not mention LATER. A reload takes inputs away from such an action but does not
  // delete it, so pointers to it remain good.
  ASSERT_NE(input.GetActionByHash(pad, KIV::Hash64("LATER")), nullptr) << "kept, without bindings";
  // A reload of a missing map makes it; an input no device has refuses the file.
  EXPECT_GE(input.ReloadActionMap("Other", both.c_str(), 1, nullptr), 0);
  // KEY_NOPE belongs to no device type, which refuses the file even though PAD_A beside it is
  // good.
  const std::string bad = Write("bad.qdl", "action OK PAD_A KEY_NOPE\n");
  EXPECT_EQ(input.LoadActionMap("Bad", bad.c_str(), 0, nullptr), -1);
  EXPECT_EQ(input.FindActionMap("Bad", 0), -1);
}

TEST_F(InputScriptFileTest, FilesAreReadAndUnreadableOnesRefused) {
  CScriptedInputSource source;
  std::string error;
  const std::string good = Write("good.script", "frame 2: connect pad1\nframe 3: press pad1 PAD_START\n");
  ASSERT_TRUE(source.LoadFile(good.c_str(), &error)) << error;
  EXPECT_EQ(source.GetEventCount(), 2u);
  // The path serves as the name of the source, the same name that errors quote.
  EXPECT_EQ(source.GetSourceName(), good);

  const std::string missing = m_dir + "/missing.script";
  EXPECT_FALSE(source.LoadFile(missing.c_str(), &error));
  EXPECT_EQ(error, "input script \"" + missing + "\": cannot be opened");
  // Opening a folder may succeed on some hosts while reading it does not, so a folder has to be
  // refused in its own right.
  EXPECT_FALSE(source.LoadFile(m_dir.c_str(), &error));  // a folder
  EXPECT_FALSE(source.LoadFile(nullptr, &error));
  // The pointer for the error may be null when the caller does not want the text.
  EXPECT_FALSE(source.LoadFile("", nullptr));
  // None of the failed loads touched the script read at the start.
  EXPECT_EQ(source.GetEventCount(), 2u);
}

TEST_F(InputScriptFileTest, TheCommandLineNamesTheScriptAndABrokenOneStopsTheRun) {
  const std::string good = Write("run.script", "frame 1: connect pad0\nframe 3: press pad0 PAD_A\n");
  // The options stand among others, "-window" included, and parsing still succeeds.
  const char* argv[] = {"zeph", "--frames", "5", "--input-script", good.c_str(), "-window"};
  ASSERT_TRUE(KIV::CEngine::ParseStandInOptions(6, argv));
  EXPECT_EQ(KIV::CEngine::GetStandInOptions().m_inputScript, good);
  EXPECT_EQ(KIV::CEngine::GetStandInOptions().m_frameLimit, 5u);
  const std::string equals = "--input-script=" + good;
  const char* argvEquals[] = {"zeph", equals.c_str()};
  // Back to the defaults, so the script found below comes from the form with "=" and not from the
  // parse before.
  KIV::CEngine::SetStandInOptions(KIV::SStandInOptions{});
  ASSERT_TRUE(KIV::CEngine::ParseStandInOptions(2, argvEquals));
  EXPECT_EQ(KIV::CEngine::GetStandInOptions().m_inputScript, good);

  const std::string bad = Write("bad.script", "frame 1: connect pad0\nframe 2: prss pad0 PAD_A\n");
  const std::string missing = m_dir + "/none.script";
  // In turn: a script with a misspelt event, a missing file, an option without its value, an empty
  // value, and an empty value after "=".
  const std::vector<std::vector<const char*>> refused = {
      {"zeph", "--input-script", bad.c_str()},
      {"zeph", "--input-script", missing.c_str()},
      {"zeph", "--input-script"},
      {"zeph", "--input-script", ""},
      {"zeph", "--input-script="},
  };
  for (const auto& args : refused) {
    SCOPED_TRACE(args.size() > 2 ? args[2] : args[1]);
    // Filled with values that differ from the defaults, so a parse that resets the options or
    // changes some of them before it fails is noticed.
    KIV::SStandInOptions before;
    before.m_inputScript = good;
    before.m_frameLimit = 9;
    KIV::CEngine::SetStandInOptions(before);
    // The script is read while the options are parsed, so a broken one is refused here, before any
    // engine exists.
    EXPECT_FALSE(KIV::CEngine::ParseStandInOptions(static_cast<int>(args.size()), args.data()));
    EXPECT_EQ(KIV::CEngine::GetStandInOptions().m_inputScript, good);
    EXPECT_EQ(KIV::CEngine::GetStandInOptions().m_frameLimit, 9u);
  }
}

// Notes, on every update, what the game would read of pad 0.
class InputTestBehaviour : public KIV::IBehaviourBase {
 public:
  void AddRef() override { ++m_references; }
  // Deletes the object when the last reference is given back, so it has to come from new.
  void Release() override {
    if (--m_references == 0) delete this;
  }
  int Start(KIV::CEngine*) override { return 0; }
  int SecondaryUpdate(float, float) override { return 0; }
  int Update(float, float) override {
    // The engine has to be handed over through SetEngine before the first Update, as this follows
    // the pointer without a check.
    KIV::CInputManager* input = m_engine->GetInputManager();
    m_connected.push_back(input->IsDeviceConnected(4, 0));
    m_pressed.push_back(input->GetInputState(0, KIV::FindInputDataByName("PAD_A", 1)->m_iCode));
    const KIV::SInputAction* action = input->FindInputAction("GameActionMap", KIV::Hash64("ACCELERATE"), 0);
    // -1 stands for an action that was not found, which keeps it apart from one at rest with 0.
    m_action.push_back(action != nullptr ? action->m_iValue : -1);
    return 0;
  }
  void SetEngine(KIV::CEngine* engine) override { m_engine = engine; }
  void SetEnabled(bool) override {}
  bool IsEnabled() const override { return true; }

  std::vector<bool> m_connected;
  std::vector<int> m_pressed;
  std::vector<int> m_action;

 private:
  // Starts at 1 for whoever made the object; that reference is given back with Release.
  int m_references = 1;
  KIV::CEngine* m_engine = nullptr;
};

// Follows one script through the whole path: the command line, the engine, the manager, and what a
// behaviour reads in each frame.
TEST_F(InputScriptFileTest, TheEngineHandsOutItsManagerAndReplaysTheScriptBeforeTheGamesFrame) {
  const std::string script =
      Write("engine.script", "frame 2: connect pad0\nframe 3: press pad0 PAD_A\nframe 5: release pad0 PAD_A\n");
  const char* argv[] = {"zeph", "--input-script", script.c_str(), "--fixed-step"};
  // Parsed before the engine is initialized. The three events counted further down show that the
  // script has reached its manager.
  ASSERT_TRUE(KIV::CEngine::ParseStandInOptions(4, argv));

  KIV::CEngine engine;
  EXPECT_EQ(engine.GetInputManager(), nullptr);
  KIV::SEngineParams params;
  params.m_uWidth = 1280;
  params.m_uHeight = 720;
  params.m_szProductName = "ZEPH";
  ASSERT_EQ(engine.Initialize(params), 1);
  ASSERT_TRUE(engine.RegisterInputDevice(1));
  KIV::CInputManager* input = engine.GetInputManager();
  ASSERT_NE(input, nullptr);
  ASSERT_TRUE(engine.RegisterInputDevice(4));
  // Registering a second kind of device keeps the same manager, so a pointer fetched earlier stays
  // good.
  EXPECT_EQ(engine.GetInputManager(), input);
  EXPECT_TRUE(input->IsDeviceKindRegistered(1));
  EXPECT_TRUE(input->IsDeviceKindRegistered(4));
  EXPECT_EQ(input->GetScriptedSource().GetEventCount(), 3u);
  const int map = input->CreateActionMap("GameActionMap", 0);
  // The action is made before Run, so it is there from the first frame the behaviour notes.
  ASSERT_TRUE(input->AddAction(map, "ACCELERATE", {"PAD_A"}));

  auto* behaviour = new InputTestBehaviour;
  ASSERT_TRUE(engine.GetEntityManager()->AddBehaviour(behaviour, "ZEPH"));
  // One more frame than the script uses, so the frame after the release is seen as well.
  engine.SetFrameLimit(6);
  ASSERT_EQ(engine.Run(), 1);
  // Index 0 is frame 1. The pad joins in frame 2 and is seen by the game in that same frame, so
  // the script is applied before the behaviours update.
  EXPECT_EQ(behaviour->m_connected, (std::vector<bool>{false, true, true, true, true, true}));
  // Pressed in frame 3 and released in frame 5: indexes 2 and 3 read 128, and index 4 is at rest
  // again.
  EXPECT_EQ(behaviour->m_pressed, (std::vector<int>{0, 0, 128, 128, 0, 0}));
  // The actions are up to date when the game's frame runs.
  EXPECT_EQ(behaviour->m_action, (std::vector<int>{0, 0, 128, 128, 0, 0}));
  behaviour->Release();  // the entity manager keeps its own reference
  engine.Terminate();
  // The manager outlives Terminate: code that kept its pointer may still ask it.
  EXPECT_EQ(engine.GetInputManager(), input);
}


TEST_F(InputTest, PadMotorsRunForTheirDurationOfEngineTimeAndStop) {
  KIV::SInputPadDesc wheel;
  wheel.m_bWheel = true;
  ASSERT_TRUE(m_input.ConnectPad(0));
  ASSERT_TRUE(m_input.ConnectPad(1, wheel));
  // Motors belong to pads. A wheel has none and neither does an empty slot, so SetMotors fails for
  // both below.
  EXPECT_EQ(m_input.GetMotorCount(0), KIV::kInputPadMotorCount);
  EXPECT_EQ(m_input.GetMotorCount(1), 0);
  EXPECT_EQ(m_input.GetMotorCount(2), 0);

  const float values[3] = {0.25f, 0.75f, 1.0f};
  EXPECT_FALSE(m_input.SetMotors(1, 2, values, 100));
  EXPECT_FALSE(m_input.SetMotors(2, 2, values, 100));
  ASSERT_TRUE(m_input.SetMotors(0, 3, values, 100));
  // A copy made at the time of the call. It does not follow later changes, so the state is fetched
  // again after each step.
  CInputManager::SMotorState state = m_input.GetMotorState(0);
  EXPECT_FLOAT_EQ(state.m_values[0], 0.25f);
  EXPECT_FLOAT_EQ(state.m_values[1], 0.75f);
  EXPECT_EQ(state.m_uDuration, 100u);
  // The two refused calls went to other slots and are not counted here.
  EXPECT_EQ(state.m_uCalls, 1u);

  // 50 of the 100 milliseconds have passed, so the motors still run. The next 60 bring the total
  // to 110 and stop them.
  m_input.Update(0.05f);
  EXPECT_FLOAT_EQ(m_input.GetMotorState(0).m_values[1], 0.75f);
  m_input.Update(0.06f);
  EXPECT_FLOAT_EQ(m_input.GetMotorState(0).m_values[1], 0.0f);
  // m_values is what runs now and m_given what was last asked for, so a request can still be read
  // after its time is over.
  EXPECT_FLOAT_EQ(m_input.GetMotorState(0).m_given[1], 0.75f);

  // Fewer values than motors: the rest stop; a duration of 0 stops at once.
  ASSERT_TRUE(m_input.SetMotors(0, 1, values, 1000));
  EXPECT_FLOAT_EQ(m_input.GetMotorState(0).m_values[0], 0.25f);
  EXPECT_FLOAT_EQ(m_input.GetMotorState(0).m_values[1], 0.0f);
  ASSERT_TRUE(m_input.SetMotors(0, 2, values, 0));
  state = m_input.GetMotorState(0);
  EXPECT_FLOAT_EQ(state.m_values[0], 0.0f);
  EXPECT_FLOAT_EQ(state.m_given[0], 0.25f);
  // Counts the three calls to SetMotors that were accepted, the one with a duration of 0 among
  // them.
  EXPECT_EQ(state.m_uCalls, 3u);

  ASSERT_TRUE(m_input.SetMotors(0, 2, values, 1000));
  ASSERT_TRUE(m_input.StopAllForces(0));
  EXPECT_FLOAT_EQ(m_input.GetMotorState(0).m_values[0], 0.0f);
  // Stops are counted apart from the calls that set motors.
  EXPECT_EQ(m_input.GetMotorState(0).m_uStops, 1u);
  EXPECT_FALSE(m_input.StopAllForces(3));
  // A slot that does not exist reads as a state with nothing in it.
  EXPECT_EQ(m_input.GetMotorState(-1).m_uCalls, 0u);
}

TEST_F(InputTest, WheelForcesKeepTheirLastArgumentsUntilAllForcesStop) {
  KIV::SInputPadDesc wheel;
  wheel.m_bWheel = true;
  ASSERT_TRUE(m_input.ConnectPad(1, wheel));
  ASSERT_TRUE(m_input.PlaySpringForce(1, 0.0f, 0.4f, 1.0f));
  // Plays the same force again: the new arguments replace the old ones, while the count goes up to
  // 2.
  ASSERT_TRUE(m_input.PlaySpringForce(1, 0.0f, 0.5f, 1.0f));
  ASSERT_TRUE(m_input.PlayConstantForce(1, -0.25f));
  ASSERT_TRUE(m_input.StopConstantForce(1));
  KIV::CInputManager::SForceState spring = m_input.GetForceState(1, KIV::kInputForceSpring);
  EXPECT_FLOAT_EQ(spring.m_args[1], 0.5f);
  EXPECT_TRUE(spring.m_bActive);
  EXPECT_EQ(spring.m_uCalls, 2u);
  const KIV::CInputManager::SForceState constant = m_input.GetForceState(1, KIV::kInputForceConstant);
  EXPECT_FALSE(constant.m_bActive);
  EXPECT_FLOAT_EQ(constant.m_args[0], -0.25f);  // a stop keeps the arguments
  EXPECT_EQ(m_input.GetForceState(1, KIV::kInputForceDamper).m_uCalls, 0u);

  // Goes further than stopping a single force: the arguments are cleared too. The count of calls
  // stays, as the last check of this group shows.
  ASSERT_TRUE(m_input.StopAllForces(1));
  spring = m_input.GetForceState(1, KIV::kInputForceSpring);
  EXPECT_FALSE(spring.m_bActive);
  EXPECT_FLOAT_EQ(spring.m_args[1], 0.0f);
  EXPECT_EQ(spring.m_uCalls, 2u);

  // An absent device keeps nothing; out-of-range queries read empty.
  EXPECT_FALSE(m_input.PlayLeds(2, 0.5f));
  // The refused call left no trace in the slot, not even in the count.
  EXPECT_EQ(m_input.GetForceState(2, KIV::kInputForceLeds).m_uCalls, 0u);
  EXPECT_EQ(m_input.GetForceState(7, KIV::kInputForceLeds).m_uCalls, 0u);
  // kInputForceCount is one past the last force, the first index that is out of range.
  EXPECT_EQ(m_input.GetForceState(1, KIV::kInputForceCount).m_uCalls, 0u);
}

TEST(InputManufacturerTest, TheMetadataTypeNamesTheMakers) {
  const KIV::Metadata::Enum* type = KIV::InputManufacturerType();
  ASSERT_NE(type, nullptr);
  char name[512] = {};
  // ToString reads the value through a pointer, so it needs a variable to point at.
  const KIV::int32 headless = KIV::kInputManufacturerHeadless;
  ASSERT_TRUE(type->ToString(&headless, name, sizeof(name), nullptr));
  EXPECT_STREQ(name, "Headless");
  const KIV::int32 unknown = 42;  // no item: printed as its number
  ASSERT_TRUE(type->ToString(&unknown, name, sizeof(name), nullptr));
  EXPECT_STREQ(name, "42");
}


// A map switched off reads 0 and drops presses; the switch stays with its slot through a swap, and
// the game's action map switches its name's slots together or one by one.
TEST_F(InputTest, ASwitchedOffMapReadsNothingAndTheSwitchStaysWithItsSlot) {
  MakeGameMaps();
  ASSERT_TRUE(m_input.ConnectPad(0));
  ASSERT_TRUE(m_input.ConnectPad(1));
  // The pads hold different values, so every later check also tells which pad drives a slot: 70 is
  // pad 0 and 50 is pad 1.
  ASSERT_TRUE(m_input.SetInputState(0, InputTestCode("PAD_A"), 70));
  ASSERT_TRUE(m_input.SetInputState(1, InputTestCode("PAD_A"), 50));
  const int pad0 = m_input.FindActionMap("GameActionMap", 0);
  const int pad1 = m_input.FindActionMap("GameActionMap", 1);
  const KIV::SInputAction* first = Action("GameActionMap", "ACCELERATE", 0);
  const KIV::SInputAction* second = Action("GameActionMap", "ACCELERATE", 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(m_input.IsActionMapEnabled(pad0)) << "maps are made on";

  KIV::CInputActionMap game("GameActionMap");
  EXPECT_EQ(game.EnableAllActionMaps(false), 0) << "no manager, nothing switched";
  game.SetInputManager(&m_input);
  // The result is the number of slots switched: four pads and the keyboard.
  EXPECT_EQ(game.EnableAllActionMaps(false), 5);
  // Slot 0 alone is turned on again, and the others stay off for the checks that follow.
  EXPECT_TRUE(game.EnableActionMaps(0, true));
  EXPECT_FALSE(game.IsEnabled(1));
  m_input.Update(0.016f);
  EXPECT_EQ(first->m_iValue, 70);
  EXPECT_EQ(second->m_iValue, 0) << "slot 1 is off";
  // A press given to a map that is off is dropped.
  EXPECT_TRUE(m_input.TriggerActionByName(pad1, KIV::Hash64("PAUSE"), 1));
  m_input.Update(0.016f);
  // The trigger itself was accepted, but a map that is switched off lets the press go at the next
  // Update instead of keeping it.
  EXPECT_EQ(Action("GameActionMap", "PAUSE", 1)->m_iValue, 0);

  // Slot 0 keeps its switch whatever device it holds.
  ASSERT_TRUE(m_input.SwapDevice("GameActionMap", 0, 1));
  m_input.Update(0.016f);
  EXPECT_TRUE(game.IsEnabled(0));
  EXPECT_EQ(Action("GameActionMap", "ACCELERATE", 0)->m_iValue, 50) << "pad 1 now drives slot 0";
  // The map of pad 0 now lies in slot 1, whose switch is off, so its held 70 is not read.
  EXPECT_EQ(Action("GameActionMap", "ACCELERATE", 1)->m_iValue, 0);

  EXPECT_EQ(game.EnableAllActionMaps(true), 5);
  m_input.Update(0.016f);
  // With slot 1 on, the 70 of pad 0 appears there. The input was held all the time and the switch
  // alone kept it out.
  EXPECT_EQ(Action("GameActionMap", "ACCELERATE", 1)->m_iValue, 70);
  EXPECT_FALSE(game.EnableActionMaps(5, true)) << "no such slot";
  EXPECT_FALSE(m_input.EnableActionMap(0, true)) << "no such handle";
  EXPECT_FALSE(m_input.IsActionMapEnabled(99));
}

}  // namespace
