#pragma once
// KIV::CInputManager: the engine's input devices and action maps.
//
// The engine creates one manager when the program registers its first input device kind
// (CEngine::RegisterInputDevice) and hands it out through CEngine::GetInputManager. Devices,
// numbering and input codes are described in kiv/input/InputTypes.h.
//
// Devices. Nothing is polled: the stand-in's devices are state that tests and the scripted source
// (kiv/input/ScriptedInputSource.h) drive. A new manager has the keyboard connected and every pad
// slot empty. Devices of a kind that was not registered (RegisterDeviceKind) read as absent and
// send no events. Connecting or disconnecting a device changes what the queries answer at once; the
// device event is sent to the listeners by the next Update, as the engine's input update does.
// Disconnecting a device lets go of all its inputs.
//
// Action maps. A map has a name and a device slot (0 to 4: the device keys). It holds actions, each
// known by the 64-bit hash of its name (Hash64) and bound to inputs of the map's physical device;
// when a map is made its physical device is the device of its own slot. Each Update sets every
// action's value to the largest state of its bound inputs (0 while the device is absent).
// SwapDevice exchanges what two slots of one map name hold (physical device, actions, bindings):
// the game keeps the active device's maps in slot 0 this way. Map handles (CreateActionMap,
// FindActionMap) are never 0; they name a slot of a map name, whatever device it holds.
// A map can be switched off (EnableActionMap): while it is off its actions read 0 and presses
// given to it are dropped. The switch belongs to the slot and stays there through SwapDevice.
//
// Private data. The bindings of a map, as a byte block of at most kInputPrivateDataCapacity bytes
// that the game saves and hands back (GetPrivateData, SetPrivateData). Layout, little-endian:
//   0  4 bytes  "KIPD"
//   4  u16      version, 1
//   6  u8       device type of the inputs (0 keyboard, 1 pad)
//   7  u8       0
//   8  u16      number of actions
//   10 u16      0
//   12 u32      32-bit FNV-1a of the bytes from offset 16 to the end of the last action
//   16 actions: u64 action identifier, u8 number of inputs (at most kInputMaxBindings), then u16
//      input code per input
// followed by zero bytes up to the size given. Restoring a block replaces the bindings of the
// map's actions that it names; identifiers the map does not have are skipped.
//
// Action-map files (LoadActionMap). A UTF-8 text file, one statement per line:
//
//   device DEVICE                  optional, before the first action: the device slot of the map,
//                                  keyboard (the default), pad0, pad1, pad2 or pad3
//   action NAME [INPUT ...]        an action and the inputs it is bound to (at most
//                                  kInputMaxBindings), by the names of the map's device
//                                  ("KEY_F12", "PAD_A"); an action may have no input yet
//
// Words are separated by blanks and are case-sensitive; blank lines and everything from a '#' to the
// end of the line are skipped. A file larger than kInputMaxActionMapFileSize, a malformed line, an
// unknown device or input, an action named twice, or a map of that name already in the slot makes
// the whole file refused (an error names the file and the line): no map is made.
//
// XML action-map files (LoadActionMapXml) say the same as elements; the map's name is in the file:
//
//   <ActionMap Name="FPSCameraActions" Device="keyboard">    Device optional, as above
//     <Action Name="CAM_FAST"><Input Name="KEY_LSHIFT"/></Action>
//     <Action Name="LATER"/>
//   </ActionMap>
//
// with the same limits and the same refusals (also for any other element).
//
// Main thread only.
#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kiv/core/Types.h"
#include "kiv/core/Functor.h"
#include "kiv/input/InputTypes.h"
#include "kiv/input/ScriptedInputSource.h"

namespace KIV {

class CVirtualWindow;

inline constexpr uint32 kInputPrivateDataCapacity = 6144;
inline constexpr int kInputMaxBindings = 8;
inline constexpr int kInputMaxMapNameLength = 63;
inline constexpr uint32 kInputMaxActionMapFileSize = 65536;

// One action of an action map. The value comes first: programs read it through the pointer that
// FindInputAction gives.
struct KIV_API SInputAction {
  int32 m_iValue = 0;      // this frame: 0 to kInputFullValue
  int32 m_iPrevValue = 0;  // before the last Update
  bool m_bTriggered = false;  // set by TriggerActionByName: fully pressed at the next Update
  uint64 m_uId = 0;        // Hash64 of the name
  std::string m_name;
  // The inputs bound to it, in binding order; the first is the one shown for the action.
  std::vector<const SInputData*> m_bindings;

  int GetBindingCount() const { return static_cast<int>(m_bindings.size()); }
  // Null outside 0 .. count - 1.
  const SInputData* GetBinding(int index) const;
};

using InputDeviceEventListener = GFunctor2<int, eEngineInputDeviceEvent>;

class KIV_API CInputManager {
 public:
  CInputManager();
  ~CInputManager();
  CInputManager(const CInputManager&) = delete;
  CInputManager& operator=(const CInputManager&) = delete;

  // --- device kinds ---------------------------------------------------------------------------
  // Makes the devices of a kind (1 keyboard, 4 pads) visible; those already connected are
  // announced by the next Update. Other kinds are kept and have no devices. False for a negative
  // kind; registering twice is harmless.
  bool RegisterDeviceKind(int kind);
  bool IsDeviceKindRegistered(int kind) const;

  // --- devices (driven by tests and the scripted source) ---------------------------------------
  // False when nothing changes (already in that state).
  bool SetKeyboardConnected(bool connected);
  // Plugs a pad (or a wheel) into slot 0 to 3. False for a bad slot, a slot in use or a name longer
  // than kInputDeviceNameSize - 1 units.
  bool ConnectPad(int slot, const SInputPadDesc& desc = SInputPadDesc());
  bool DisconnectPad(int slot);
  // The state of one input of a connected device (device key 0 to 4), clamped to 0 ..
  // kInputFullValue. False for an absent device or a code the device does not have.
  bool SetInputState(int device, int code, int32 value);
  // 0 for an absent device or an unknown code.
  int32 GetInputState(int device, int code) const;

  // --- device queries --------------------------------------------------------------------------
  // Kind 1 index 0 the keyboard, kind 4 index 0 to 3 the pads; false for anything else.
  bool IsDeviceConnected(int kind, int index) const;
  // Kind, type, maker, identifiers and name of a connected device (device key 0 to 4). False, with
  // `out` left alone, when no such device is connected.
  bool GetDeviceInfos(int device, SInputDeviceInfos& out) const;
  // Whether the device that the map of that name and slot holds is a connected wheel.
  bool IsPadWheel(const char* mapName, int device) const;

  // --- device events ---------------------------------------------------------------------------
  // The listener is called from Update with (device key, event) for every connection and
  // disconnection since the last Update, in the order they happened. The manager keeps the pointer
  // until UnregisterDeviceEventListener; a listener may unregister itself or others while called.
  // False for null or a listener already registered.
  bool RegisterDeviceEventListener(InputDeviceEventListener* listener);
  bool UnregisterDeviceEventListener(InputDeviceEventListener* listener);

  // --- action maps -----------------------------------------------------------------------------
  // A new empty map of that name (1 to kInputMaxMapNameLength characters) for a device slot (0 to
  // 4); its handle, or -1 for bad arguments or when the map already exists.
  int CreateActionMap(const char* name, int device);
  // The handle of the map of that name and device slot, or -1.
  int FindActionMap(const char* name, int device) const;
  // The physical device (device key) the map (a handle) holds now, or -1 for a bad map.
  int GetMainPhysicalDevice(int map) const;
  // The type of the device the map holds (kInputDeviceTypeKeyboard, Pad or Wheel), or -1 for a bad
  // map or an absent device.
  int GetDeviceType(int map) const;
  // The wheels' non-linear steering factor; kept for the force-feedback code.
  void SetWheelNonLinearFactor(float factor) { m_fWheelNonLinearFactor = factor; }
  float GetWheelNonLinearFactor() const { return m_fWheelNonLinearFactor; }
  // Adds an action bound to inputs of the map's device, by input name ("PAD_A", "KEY_RETURN").
  // False, with nothing added, for a bad map, an empty name, an action already in the map, an input
  // the map's device does not have, more than kInputMaxBindings inputs, or when the map's private
  // data would no longer fit kInputPrivateDataCapacity.
  bool AddAction(int map, const char* name, std::initializer_list<const char*> inputs);
  // The action of that identifier in the map of that name and device slot, or null. The pointer
  // stays valid while the map exists; after SwapDevice it is the action of the device it moved to.
  const SInputAction* FindInputAction(const char* mapName, uint64 actionId, int device) const;
  // Whether the map (a handle of CreateActionMap/FindActionMap) has the action of that identifier.
  bool ActionExist(int map, uint64 actionId) const;
  // How many actions the map (a handle) has, 0 for a bad map.
  int GetActionCount(int map) const;
  // The action of that identifier in the map (a handle), or null.
  const SInputAction* GetActionByHash(int map, uint64 actionId) const;
  // Makes the map of that name from an action-map file (layout above), read through the current
  // file system. Its handle, or -1 when the file is missing or refused.
  int LoadActionMap(const char* name, const char* path);
  // The same for a file's text in memory; sourceName names it in errors.
  int LoadActionMapText(const char* name, const char* text, size_t length, const char* sourceName);
  // A device's script (the game's controller scripts): the map of that name for device slot
  // `device` (0 to 4) from an action-map file. The file read is `alternative` when one is given and
  // the slot's pad is a connected wheel, else `path`. The file's "device" line, if any, is not
  // used: the slot's device type decides which inputs bind, and inputs named for the other device
  // type are skipped, so that one file serves the keyboard and the pads (an input no device has
  // still refuses the file). Load: -1 when the map exists already or the file is missing or
  // refused. Reload: the map's actions keep their places (pointers to them stay valid), take the
  // file's bindings, and those the file does not name lose theirs; new actions are added; a
  // missing map is made. The handle, or -1.
  int LoadActionMap(const char* name, const char* path, int device, const char* alternative);
  int ReloadActionMap(const char* name, const char* path, int device, const char* alternative);
  // The same reload from a script's text in memory (no wheel alternative); sourceName names it in
  // errors. A text larger than kInputMaxActionMapFileSize is refused.
  int ReloadActionMapText(const char* name, const char* text, size_t length, int device, const char* sourceName);
  // Makes a map from an XML action-map file (layout above), read through the current file system;
  // the file names the map. Its handle, or -1 when the file is missing or refused.
  int LoadActionMapXml(const char* path);
  int LoadActionMapXmlText(const char* text, size_t length, const char* sourceName);
  // Why the last text action-map load or reload above refused its file (the error it reported);
  // empty after one that made or reloaded its map.
  const std::string& GetMapFileRefusal() const { return m_szMapFileRefusal; }
  // Whether that refusal was of a file that could not be opened at all.
  bool IsMapFileMissing() const { return m_bMapFileMissing; }
  // The file the last device script load or reload (LoadActionMap, ReloadActionMap with a device)
  // read or tried: a wheel's alternative where it took that.
  const std::string& GetDeviceScriptFile() const { return m_szDeviceScriptFile; }
  // Presses the action of the map fully for the next Update, whatever its inputs say (scripted
  // input such as menu automation). False for an unknown map or action, or when the map's slot is
  // not the given device.
  bool TriggerActionByName(int map, uint64 actionId, int device);
  // Switches a map (a handle) on or off; false for a bad map. Maps are made on.
  bool EnableActionMap(int map, bool on);
  // Whether the map is on; false for a bad map.
  bool IsActionMapEnabled(int map) const;
  // Gives the action of that identifier, in the map of that name and device slot, exactly these
  // inputs in this order (the controller page's remapping). False, with nothing changed, for an
  // unknown map or action, more than kInputMaxBindings inputs, a null input, an input of another
  // device type than the map's, or when the map's private data would no longer fit.
  bool ChangeInputAction(const char* mapName, uint64 actionId, int device, const SInputData* const* inputs, int count);
  // Exchanges what the slots deviceA and deviceB of the map hold. True when the map has both slots
  // (the same slot twice changes nothing); false, with nothing changed, otherwise.
  bool SwapDevice(const char* mapName, int deviceA, int deviceB);
  // The map's private data (layout above). With a null buffer, only the size it needs goes into
  // `size`. With a buffer, `size` is its capacity: false, with the needed size in `size`, when it
  // is too small; otherwise the block is written and `size` becomes its length. False for a bad
  // map.
  bool GetPrivateData(int map, void* buffer, uint32& size) const;
  // Restores bindings from a block of `size` bytes (at most kInputPrivateDataCapacity). A block
  // that is damaged (wrong mark, version, checksum or length, an input the map's device does not
  // have, non-zero bytes after the end) or made for another device type is refused and the map is
  // left as it was.
  bool SetPrivateData(int map, const void* buffer, uint32 size);

  // --- wheels --------------------------------------------------------------------------------
  // How the wheel of pad slot `index` (0 to 3) steers and reports its pedals: over its full range of
  // `degrees` or the default range, pedals as one combined axis or apart. The stand-in only keeps
  // the configuration for inspection; false for a bad index.
  struct SWheelConfig {
    bool m_bFullRangeSteering = false;
    int32 m_iFullRangeDegrees = 0;
    bool m_bCombinePedals = false;
    bool m_bSet = false;  // given at least once
  };
  bool SetWheelConfig(int index, bool fullRangeSteering, int32 degrees, bool combinePedals);
  // The configuration last given for the index (not set outside 0 to 3).
  SWheelConfig GetWheelConfig(int index) const;

  // --- motors ----------------------------------------------------------------------------------
  // A pad has kInputPadMotorCount rumble motors; wheels and the keyboard have none. Motor values
  // run for `milliseconds` of engine time (Update's elapsed time) and then fall to 0; a duration of
  // 0 stops them at once. The last values given, their duration and the number of calls are kept
  // for inspection.
  struct SMotorState {
    std::array<float, kInputMaxMotors> m_values{};  // what the motors run at now
    std::array<float, kInputMaxMotors> m_given{};   // as last given to SetMotors
    uint32 m_uDuration = 0;   // milliseconds, as last given
    float m_fRemaining = 0.0f;  // seconds left before the motors fall to 0
    uint32 m_uCalls = 0;      // SetMotors calls taken
    uint32 m_uStops = 0;      // StopAllForces calls taken
  };
  int GetMotorCount(int device) const;
  // False, with nothing kept, for an absent device or one without motors. Values beyond the motor
  // count are ignored; motors beyond `count` fall to 0.
  bool SetMotors(int device, int count, const float* values, uint32 milliseconds);
  // Every motor of the device to 0, and every force (below) stopped with its arguments cleared.
  bool StopAllForces(int device);
  // The kept state of a device key (empty outside 0 to 4).
  SMotorState GetMotorState(int device) const;

  // --- forces ----------------------------------------------------------------------------------
  // A wheel's force effects. The stand-in plays nothing: each call keeps, per device and force, the
  // last arguments, whether the force plays and how many Play calls it took. A Play call starts the
  // force, a Stop call ends it (its arguments stay). False, with nothing kept, for an absent device.
  struct SForceState {
    std::array<float, 3> m_args{};
    bool m_bActive = false;
    uint32 m_uCalls = 0;  // Play calls taken
  };
  bool PlaySpringForce(int device, float offset, float coefficient, float saturation);
  bool PlayDamperForce(int device, float coefficient);
  bool PlayConstantForce(int device, float magnitude);
  bool StopConstantForce(int device);
  bool PlayCarAirborne(int device);
  bool StopCarAirborne(int device);
  bool PlayFrontalCollisionForce(int device, float magnitude);
  bool PlaySideCollisionForce(int device, float magnitude);
  // The LEDs show value (the engine's rpm ratio, 0 to 1); kept as the force kInputForceLeds.
  bool PlayLeds(int device, float value);
  // Empty outside the device keys or the forces.
  SForceState GetForceState(int device, eEngineInputForce force) const;

  // --- frames ----------------------------------------------------------------------------------
  // Sets every action's value from its inputs, then sends the pending device events.
  void Update(float elapsed);
  // The engine's step at the start of each frame: the scripted source's events up to this frame,
  // then Update.
  void BeginFrame(uint32 frameId, float elapsed);
  CScriptedInputSource& GetScriptedSource() { return m_script; }
  // The window whose mouse the scripted source moves and presses (the engine's); may be null.
  void SetWindow(CVirtualWindow* window) { m_pWindow = window; }
  CVirtualWindow* GetWindow() const { return m_pWindow; }
  const CScriptedInputSource& GetScriptedSource() const { return m_script; }

 private:
  struct SDevice {
    bool m_bConnected = false;
    int32 m_iType = kInputDeviceTypePad;
    eEngineInputManufacturer m_eManufacturer = kInputManufacturerUnknown;
    uint32 m_uVendorId = 0;
    uint32 m_uProductId = 0;
    std::u16string m_name;
    std::array<int32, kInputCodeCount> m_inputs{};
    SMotorState m_motors;
    std::array<SForceState, kInputForceCount> m_forces{};
  };
  // What a slot of a map holds; SwapDevice exchanges it whole.
  struct SMapContent {
    int m_iPhysicalDevice = -1;
    std::vector<std::unique_ptr<SInputAction>> m_actions;
    // (identifier, index in m_actions) in identifier order, one per action: actions are asked for by
    // identifier every frame.
    std::vector<std::pair<uint64, uint32>> m_byId;
    // Every action's value and previous value are 0 and none is triggered: an Update while the map
    // is not live would change nothing. A trigger clears it.
    bool m_bQuiet = false;
    // m_uChanges when an Update of the live map left every value equal to its previous one with none
    // triggered (0 otherwise): until anything the values are made from changes, another Update
    // would write the same values.
    uint64 m_uSteadyAt = 0;
  };
  struct SActionMap {
    std::string m_name;
    int m_iDevice = 0;
    bool m_bEnabled = true;
    SMapContent m_content;
  };
  struct SPendingEvent {
    int m_iDevice;
    eEngineInputDeviceEvent m_eEvent;
  };

  // An action as an action-map file gives it (line: where, for errors).
  struct SFileAction {
    std::string name;
    std::vector<std::string> inputs;
    int line = 0;
  };
  int MakeActionMap(const char* name, int device, const std::vector<SFileAction>& actions, const char* source);
  // The lines of an action-map file; false (with the error reported) for a refused file.
  static bool ParseActionMapText(const std::string& all, const char* source, int& device,
                                 std::vector<SFileAction>& actions, std::string* refusal);
  int LoadDeviceScript(const char* name, const char* path, int device, const char* alternative, bool reload);
  // Binds a script's text to the map of that name and slot: made when `existing` is negative,
  // reloaded otherwise.
  int ApplyDeviceScript(const char* name, const std::string& text, const char* file, int device, int existing);
  static int KindOfDevice(int device);
  bool AddBoundAction(int map, const char* name, const char* const* inputs, size_t count);
  bool IsDeviceLive(int device) const;
  bool PlayForce(int device, eEngineInputForce force, float a, float b, float c);
  bool StopForce(int device, eEngineInputForce force);
  void QueueEvent(int device, eEngineInputDeviceEvent event);
  SActionMap* MapOfHandle(int map);
  const SActionMap* MapOfHandle(int map) const;
  const SActionMap* FindMap(const char* name, int device) const;
  static uint32 PrivateDataSizeOf(const SMapContent& content);
  // The action of that identifier in the content, or null.
  static SInputAction* ActionOf(const SMapContent& content, uint64 actionId);
  static int InputTypeOf(const SMapContent& content);
  void DispatchEvents();
  // Something the action values are made from changed: an input, a device, a binding, an action,
  // a map's device or enabling, a trigger.
  void NoteChange() { ++m_uChanges; }

  std::array<SDevice, kInputDeviceCount> m_devices;
  uint64 m_uChanges = 1;
  std::vector<int> m_kinds;
  std::vector<std::unique_ptr<SActionMap>> m_maps;
  std::vector<InputDeviceEventListener*> m_listeners;
  std::vector<SPendingEvent> m_pending;
  bool m_dispatching = false;
  float m_fWheelNonLinearFactor = 1.0f;
  CScriptedInputSource m_script;
  std::string m_szMapFileRefusal;
  bool m_bMapFileMissing = false;
  std::string m_szDeviceScriptFile;
  CVirtualWindow* m_pWindow = nullptr;
  std::array<SWheelConfig, kInputPadSlotCount> m_wheelConfigs{};
};

}  // namespace KIV
