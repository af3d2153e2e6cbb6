/*
 * Keeps the state of the input devices and turns it, once per Update, into the values of named
 * actions. SetInputState stores raw values per device slot; Update takes the strongest bound input
 * of each action, keeps the previous value beside it, and then calls the device listeners. A
 * device counts only when it is connected and its kind is registered, a condition that input,
 * forces and events share. Update skips maps whose result cannot have changed, which works only if
 * whatever alters devices, bindings or switches calls NoteChange. Bindings can also be written to
 * and read from a checksummed byte block.
 */
#include "kiv/input/InputManager.h"

#include "kiv/input/Keyboard.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"

namespace KIV {

namespace {

const LogContext g_inputManagerLog("/ENGINE/INPUT");

constexpr uint8 kInputPrivateDataMark[4] = {'K', 'I', 'P', 'D'};
constexpr uint16 kInputPrivateDataVersion = 1;
// The header holds the mark at 0, the version at 4, the device type at 6, a zero at 7, the action
// count at 8, two zero bytes at 10 and the checksum at 12, which makes 16 bytes.
constexpr uint32 kInputPrivateDataHeaderSize = 16;

// FNV-1a in 32 bits: xor first, then multiply, with the product wrapping. The order of these two
// steps is part of the stored format. For no bytes the result is the starting value, so a block
// without actions is still checked.
uint32 InputPrivateDataChecksum(const uint8* bytes, size_t count) {
  uint32 h = 0x811C9DC5u;
  for (size_t i = 0; i < count; ++i) {
    h ^= bytes[i];
    h *= 0x01000193u;
  }
  return h;
}

// Numbers are written byte by byte, lowest first, so the block does not depend on the machine's
// byte order and out needs no alignment: 0x1234 becomes 34 12.
void InputPutU16(uint8* out, uint16 value) {
  out[0] = static_cast<uint8>(value);
  out[1] = static_cast<uint8>(value >> 8);
}
void InputPutU32(uint8* out, uint32 value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8>(value >> (8 * i));
}
void InputPutU64(uint8* out, uint64 value) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8>(value >> (8 * i));
}
uint16 InputGetU16(const uint8* in) { return static_cast<uint16>(in[0] | (in[1] << 8)); }
uint32 InputGetU32(const uint8* in) {
  uint32 value = 0;
  // The byte is widened before the shift; otherwise a shift by 24 would work on a signed int and
  // could reach its sign bit.
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32>(in[i]) << (8 * i);
  return value;
}
uint64 InputGetU64(const uint8* in) {
  uint64 value = 0;
  for (int i = 0; i < 8; ++i) value |= static_cast<uint64>(in[i]) << (8 * i);
  return value;
}

}  // namespace

const SInputData* SInputAction::GetBinding(int index) const {
  if (index < 0 || index >= GetBindingCount()) return nullptr;
  return m_bindings[static_cast<size_t>(index)];
}

// The keyboard is connected from the start, while pad slots wait for ConnectPad. Connected is not
// yet live: it still needs its kind registered before its inputs count.
CInputManager::CInputManager() {
  m_devices[kInputKeyboardDevice].m_bConnected = true;
  m_devices[kInputKeyboardDevice].m_iType = kInputDeviceTypeKeyboard;
  m_devices[kInputKeyboardDevice].m_name = u"Keyboard";
  // The text entry's keyboard reads the keys the first manager holds (those the input script presses).
  if (CKeyboard::Get().GetFollowedInputManager() == nullptr) CKeyboard::Get().FollowInputManager(this);
}

CInputManager::~CInputManager() {
  // Only the manager being followed lets go, so destroying a second manager does not cut the
  // keyboard off from the first.
  if (CKeyboard::Get().GetFollowedInputManager() == this) CKeyboard::Get().FollowInputManager(nullptr);
}

// ---- device kinds -------------------------------------------------------------------------------

int CInputManager::KindOfDevice(int device) {
  if (device == kInputKeyboardDevice) return kInputDeviceKindKeyboard;
  if (device >= 0 && device < kInputPadSlotCount) return kInputDeviceKindPad;
  return -1;
}

bool CInputManager::RegisterDeviceKind(int kind) {
  if (kind < 0) return false;
  // A repeated registration succeeds without queueing the connected events again.
  if (IsDeviceKindRegistered(kind)) return true;
  m_kinds.push_back(kind);
  // Redundant, kept as a safeguard: no map of a kind not registered was live, so none holds a current
  // steady mark.
  NoteChange();
  // Devices already there are found when their kind is enumerated.
  for (int device = 0; device < kInputDeviceCount; ++device) {
    if (KindOfDevice(device) == kind && m_devices[static_cast<size_t>(device)].m_bConnected) {
      QueueEvent(device, kInputDeviceConnected);
    }
  }
  return true;
}

bool CInputManager::IsDeviceKindRegistered(int kind) const {
  return std::find(m_kinds.begin(), m_kinds.end(), kind) != m_kinds.end();
}

bool CInputManager::IsDeviceLive(int device) const {
  if (device < 0 || device >= kInputDeviceCount) return false;
  return m_devices[static_cast<size_t>(device)].m_bConnected && IsDeviceKindRegistered(KindOfDevice(device));
}

void CInputManager::QueueEvent(int device, eEngineInputDeviceEvent event) {
  // Events of a kind not yet registered are dropped, not stored. RegisterDeviceKind makes up for
  // it by queueing a connected event for each device of that kind present at that time.
  if (!IsDeviceKindRegistered(KindOfDevice(device))) return;
  m_pending.push_back({device, event});
}

// ---- devices ------------------------------------------------------------------------------------

bool CInputManager::SetKeyboardConnected(bool connected) {
  SDevice& keyboard = m_devices[kInputKeyboardDevice];
  if (keyboard.m_bConnected == connected) return false;
  keyboard.m_bConnected = connected;
  keyboard.m_inputs.fill(0);
  // The note as the keyboard goes is the one that matters: gone and back between two Updates, its
  // inputs are zeroed while its maps stay live, and a steady map would keep its old values. The note
  // as it comes back is redundant, the one made as it went having already outdated those marks.
  NoteChange();
  QueueEvent(kInputKeyboardDevice, connected ? kInputDeviceConnected : kInputDeviceDisconnected);
  return true;
}

// All checks come before the first write, so a refused call leaves the slot free. A connected
// device has to be disconnected before its slot can be used again.
bool CInputManager::ConnectPad(int slot, const SInputPadDesc& desc) {
  if (slot < 0 || slot >= kInputPadSlotCount) {
    g_inputManagerLog.Error("ConnectPad: no pad slot %d", slot);
    return false;
  }
  SDevice& pad = m_devices[static_cast<size_t>(slot)];
  if (pad.m_bConnected) {
    g_inputManagerLog.Warning("ConnectPad: pad slot %d is already in use", slot);
    return false;
  }
  const char16_t* name = desc.m_szName;
  if (name == nullptr) name = desc.m_bWheel ? kInputDefaultWheelName : kInputDefaultPadName;
  const std::u16string nameText(name);
  // The name must leave room for the terminating zero in the fixed array that GetDeviceInfos
  // fills, hence >= and not >.
  if (nameText.size() >= static_cast<size_t>(kInputDeviceNameSize)) {
    g_inputManagerLog.Error("ConnectPad: the name of the device for slot %d is longer than %d units", slot,
                            kInputDeviceNameSize - 1);
    return false;
  }
  pad.m_bConnected = true;
  pad.m_iType = desc.m_bWheel ? kInputDeviceTypeWheel : kInputDeviceTypePad;
  pad.m_eManufacturer = desc.m_eManufacturer;
  pad.m_uVendorId = desc.m_uVendorId;
  pad.m_uProductId = desc.m_uProductId;
  pad.m_name = nameText;
  pad.m_inputs.fill(0);
  // Conservative: the slot's maps were not live while it was free, and DisconnectPad's note outdated
  // any steady mark they held before.
  NoteChange();
  QueueEvent(slot, kInputDeviceConnected);
  return true;
}

bool CInputManager::DisconnectPad(int slot) {
  if (slot < 0 || slot >= kInputPadSlotCount) return false;
  SDevice& pad = m_devices[static_cast<size_t>(slot)];
  if (!pad.m_bConnected) return false;
  // The whole slot is reset, so no held button, motor or force state carries over to the next
  // device in it.
  pad = SDevice();
  NoteChange();
  QueueEvent(slot, kInputDeviceDisconnected);
  return true;
}

// Refuses codes that the table for the device's type does not have, so with a pad code 3 returns
// false and changes nothing. Values outside the range are accepted but clamped: -5 is stored as 0.
bool CInputManager::SetInputState(int device, int code, int32 value) {
  if (!IsDeviceLive(device)) return false;
  SDevice& state = m_devices[static_cast<size_t>(device)];
  if (code < 0 || code >= kInputCodeCount || FindInputData(code, state.m_iType) == nullptr) return false;
  int32& input = state.m_inputs[static_cast<size_t>(code)];
  const int32 clamped = std::clamp<int32>(value, 0, kInputFullValue);
  // Only a real change is noted. Sources may report a held key every frame, and noting each report
  // would stop Update from ever skipping a map.
  if (input != clamped) NoteChange();
  input = clamped;
  return true;
}

int32 CInputManager::GetInputState(int device, int code) const {
  if (!IsDeviceLive(device) || code < 0 || code >= kInputCodeCount) return 0;
  return m_devices[static_cast<size_t>(device)].m_inputs[static_cast<size_t>(code)];
}

// ---- device queries -----------------------------------------------------------------------------

bool CInputManager::IsDeviceConnected(int kind, int index) const {
  if (kind == kInputDeviceKindKeyboard) return index == 0 && IsDeviceLive(kInputKeyboardDevice);
  if (kind == kInputDeviceKindPad) return index >= 0 && index < kInputPadSlotCount && IsDeviceLive(index);
  return false;
}

bool CInputManager::GetDeviceInfos(int device, SInputDeviceInfos& out) const {
  if (!IsDeviceLive(device)) return false;
  const SDevice& state = m_devices[static_cast<size_t>(device)];
  // Filled in a local first, so out is written only on success.
  SInputDeviceInfos infos;
  infos.m_iKind = KindOfDevice(device);
  infos.m_iType = state.m_iType;
  infos.m_eManufacturer = state.m_eManufacturer;
  infos.m_uVendorId = state.m_uVendorId;
  infos.m_uProductId = state.m_uProductId;
  const size_t length = std::min(state.m_name.size(), static_cast<size_t>(kInputDeviceNameSize - 1));
  std::copy_n(state.m_name.data(), length, infos.m_szName);
  infos.m_szName[length] = 0;
  out = infos;
  return true;
}

bool CInputManager::IsPadWheel(const char* mapName, int device) const {
  const SActionMap* map = FindMap(mapName, device);
  if (map == nullptr) return false;
  // The question is about the device the map reads now, not the slot it is named for: after
  // SwapDevice the two can differ.
  const int physical = map->m_content.m_iPhysicalDevice;
  if (KindOfDevice(physical) != kInputDeviceKindPad || !IsDeviceLive(physical)) return false;
  return m_devices[static_cast<size_t>(physical)].m_iType == kInputDeviceTypeWheel;
}

// ---- device events ------------------------------------------------------------------------------

bool CInputManager::RegisterDeviceEventListener(InputDeviceEventListener* listener) {
  if (listener == nullptr) return false;
  if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end()) return false;
  m_listeners.push_back(listener);
  return true;
}

bool CInputManager::UnregisterDeviceEventListener(InputDeviceEventListener* listener) {
  if (listener == nullptr) return false;
  auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
  if (it == m_listeners.end()) return false;
  // While the listeners are being called the list keeps its shape; the hole is removed afterwards.
  if (m_dispatching) {
    *it = nullptr;
  } else {
    m_listeners.erase(it);
  }
  return true;
}

// A listener that calls Update gets here again while events are being handed out; the
// m_dispatching test then returns at once instead of starting a nested round.
void CInputManager::DispatchEvents() {
  if (m_dispatching || m_pending.empty()) return;
  m_dispatching = true;
  // Events raised by the listeners themselves wait for the next Update.
  std::vector<SPendingEvent> events;
  events.swap(m_pending);
  for (const SPendingEvent& event : events) {
    // The size is read anew each time and the list is indexed rather than iterated, because a
    // listener may register another one and make the vector move. A listener added this way still
    // receives the event in progress. Entries set to null by an unregister are skipped.
    for (size_t i = 0; i < m_listeners.size(); ++i) {
      InputDeviceEventListener* listener = m_listeners[i];
      if (listener != nullptr) (*listener)(event.m_iDevice, event.m_eEvent);
    }
  }
  m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), nullptr), m_listeners.end());
  m_dispatching = false;
}

// ---- action maps --------------------------------------------------------------------------------

CInputManager::SActionMap* CInputManager::MapOfHandle(int map) {
  if (map < 1 || static_cast<size_t>(map) > m_maps.size()) return nullptr;
  return m_maps[static_cast<size_t>(map) - 1].get();
}

const CInputManager::SActionMap* CInputManager::MapOfHandle(int map) const {
  if (map < 1 || static_cast<size_t>(map) > m_maps.size()) return nullptr;
  return m_maps[static_cast<size_t>(map) - 1].get();
}

const CInputManager::SActionMap* CInputManager::FindMap(const char* name, int device) const {
  const int handle = FindActionMap(name, device);
  return handle < 0 ? nullptr : MapOfHandle(handle);
}

// There are just two binding types. A map on a wheel uses the pad type, so its bindings and saved
// blocks fit pads as well.
int CInputManager::InputTypeOf(const SMapContent& content) {
  return content.m_iPhysicalDevice == kInputKeyboardDevice ? kInputDeviceTypeKeyboard : kInputDeviceTypePad;
}

// Each action takes 8 bytes of id, 1 of input count and 2 per input. Two actions with 1 and 3
// inputs need 16 + 11 + 15 = 42 bytes.
uint32 CInputManager::PrivateDataSizeOf(const SMapContent& content) {
  uint32 size = kInputPrivateDataHeaderSize;
  for (const auto& action : content.m_actions) size += 9u + 2u * static_cast<uint32>(action->m_bindings.size());
  return size;
}

// m_byId is sorted by id and holds positions in m_actions, so a lookup is a binary search while
// the actions keep the order they were added in. The positions stay right because actions are
// appended and not removed singly.
SInputAction* CInputManager::ActionOf(const SMapContent& content, uint64 actionId) {
  const auto at = std::lower_bound(content.m_byId.begin(), content.m_byId.end(), actionId,
                                   [](const std::pair<uint64, uint32>& entry, uint64 id) { return entry.first < id; });
  if (at == content.m_byId.end() || at->first != actionId) return nullptr;
  return content.m_actions[at->second].get();
}

// The device slot need not be connected; a map may be made ahead of its device. A name may be used
// once per slot, so the same name on slots 0 and 1 is two maps with two handles.
int CInputManager::CreateActionMap(const char* name, int device) {
  if (name == nullptr || name[0] == '\0' || std::strlen(name) > static_cast<size_t>(kInputMaxMapNameLength)) {
    g_inputManagerLog.Error("CreateActionMap: an action map needs a name of 1 to %d characters",
                            kInputMaxMapNameLength);
    return -1;
  }
  if (device < 0 || device >= kInputDeviceCount) {
    g_inputManagerLog.Error("CreateActionMap: \"%s\": no device slot %d", name, device);
    return -1;
  }
  if (FindActionMap(name, device) >= 0) {
    g_inputManagerLog.Error("CreateActionMap: \"%s\" of device %d exists already", name, device);
    return -1;
  }
  auto map = std::make_unique<SActionMap>();
  map->m_name = name;
  map->m_iDevice = device;
  map->m_content.m_iPhysicalDevice = device;
  m_maps.push_back(std::move(map));
  return static_cast<int>(m_maps.size());
}

// Asked by name every frame: the name is measured once, and only a map of the same length compares it.
int CInputManager::FindActionMap(const char* name, int device) const {
  if (name == nullptr) return -1;
  const std::string_view wanted(name);
  for (size_t i = 0; i < m_maps.size(); ++i) {
    const SActionMap& map = *m_maps[i];
    if (map.m_iDevice == device && wanted == map.m_name) {
      return static_cast<int>(i) + 1;
    }
  }
  return -1;
}

int CInputManager::GetMainPhysicalDevice(int map) const {
  const SActionMap* target = MapOfHandle(map);
  return target != nullptr ? target->m_content.m_iPhysicalDevice : -1;
}

int CInputManager::GetDeviceType(int map) const {
  const SActionMap* target = MapOfHandle(map);
  if (target == nullptr) return -1;
  const int physical = target->m_content.m_iPhysicalDevice;
  // A map whose device is gone gives -1, the same answer as an unknown handle.
  if (!IsDeviceLive(physical)) return -1;
  if (KindOfDevice(physical) != kInputDeviceKindPad) return kInputDeviceTypeKeyboard;
  return m_devices[static_cast<size_t>(physical)].m_iType;
}

bool CInputManager::AddAction(int map, const char* name, std::initializer_list<const char*> inputs) {
  return AddBoundAction(map, name, inputs.begin(), inputs.size());
}

// Replaces the bindings of one action. Everything is checked before the assignment, so a refused
// call keeps the old ones; a count of 0 is valid and leaves the action without inputs.
bool CInputManager::ChangeInputAction(const char* mapName, uint64 actionId, int device, const SInputData* const* inputs,
                                      int count) {
  const SActionMap* found = FindMap(mapName, device);
  if (found == nullptr || count < 0 || count > kInputMaxBindings || (count > 0 && inputs == nullptr)) return false;
  SActionMap* target = const_cast<SActionMap*>(found);
  SInputAction* action = ActionOf(target->m_content, actionId);
  if (action == nullptr) return false;
  const int type = InputTypeOf(target->m_content);
  for (int i = 0; i < count; ++i) {
    // Compares pointers, not only codes: the entry must be the one from the table for this map's
    // type. A keyboard entry with code 16 is refused on a pad map although the pad table has a
    // code 16.
    if (inputs[i] == nullptr || FindInputData(inputs[i]->m_iCode, type) != inputs[i]) {
      g_inputManagerLog.Error("ChangeInputAction: \"%s\" of \"%s\": an input of another device", action->m_name.c_str(),
                              target->m_name.c_str());
      return false;
    }
  }
  // The size after the change: the action's old inputs are taken off and the new ones added. With
  // 42 bytes in use, going from 3 inputs to 1 gives 42 - 6 + 2 = 38.
  const uint32 size = PrivateDataSizeOf(target->m_content) - 2u * static_cast<uint32>(action->m_bindings.size()) +
                      2u * static_cast<uint32>(count);
  if (size > kInputPrivateDataCapacity) return false;
  action->m_bindings.assign(inputs, inputs + count);
  NoteChange();
  return true;
}

bool CInputManager::AddBoundAction(int map, const char* name, const char* const* inputs, size_t count) {
  SActionMap* target = MapOfHandle(map);
  if (target == nullptr || name == nullptr || name[0] == '\0') return false;
  SMapContent& content = target->m_content;
  const uint64 id = Hash64(name);
  // Actions are told apart by the hash of their name alone, so a second name with the same hash
  // would be refused as well.
  if (ActionOf(content, id) != nullptr) {
    g_inputManagerLog.Error("AddAction: \"%s\" is already in \"%s\" of device %d", name, target->m_name.c_str(),
                            target->m_iDevice);
    return false;
  }
  if (count > static_cast<size_t>(kInputMaxBindings)) return false;
  auto action = std::make_unique<SInputAction>();
  action->m_uId = id;
  action->m_name = name;
  const int type = InputTypeOf(content);
  for (size_t i = 0; i < count; ++i) {
    const char* input = inputs[i];
    const SInputData* data = FindInputDataByName(input, type);
    if (data == nullptr) {
      g_inputManagerLog.Error("AddAction: \"%s\": device %d of \"%s\" has no input \"%s\"", name,
                              content.m_iPhysicalDevice, target->m_name.c_str(), input != nullptr ? input : "");
      return false;
    }
    action->m_bindings.push_back(data);
  }
  // The same 9 + 2n bytes that PrivateDataSizeOf counts, tested before the action is added, so a
  // refusal leaves the map unchanged.
  if (PrivateDataSizeOf(content) + 9u + 2u * static_cast<uint32>(count) > kInputPrivateDataCapacity) {
    g_inputManagerLog.Error("AddAction: \"%s\" has no room for more actions", target->m_name.c_str());
    return false;
  }
  // The action goes in first, so that no entry ever names an action that is not there.
  const std::pair<uint64, uint32> entry(id, static_cast<uint32>(content.m_actions.size()));
  content.m_actions.push_back(std::move(action));
  // Inserted at its sorted place, which ActionOf's binary search relies on. Ids are unique within
  // a map, so the position in the pair never decides the order.
  content.m_byId.insert(std::lower_bound(content.m_byId.begin(), content.m_byId.end(), entry), entry);
  NoteChange();
  return true;
}

const SInputAction* CInputManager::FindInputAction(const char* mapName, uint64 actionId, int device) const {
  return GetActionByHash(FindActionMap(mapName, device), actionId);
}

bool CInputManager::ActionExist(int map, uint64 actionId) const { return GetActionByHash(map, actionId) != nullptr; }

int CInputManager::GetActionCount(int map) const {
  const SActionMap* found = MapOfHandle(map);
  return found != nullptr ? static_cast<int>(found->m_content.m_actions.size()) : 0;
}

const SInputAction* CInputManager::GetActionByHash(int map, uint64 actionId) const {
  const SActionMap* found = MapOfHandle(map);
  return found != nullptr ? ActionOf(found->m_content, actionId) : nullptr;
}

// Makes the action read as fully pressed in the next Update, whatever its inputs hold. On a map
// that is switched off the call still returns true, but the trigger is not set.
bool CInputManager::TriggerActionByName(int map, uint64 actionId, int device) {
  SActionMap* found = MapOfHandle(map);
  if (found == nullptr || found->m_iDevice != device) return false;
  SInputAction* action = ActionOf(found->m_content, actionId);
  if (action == nullptr) return false;
  action->m_bTriggered = found->m_bEnabled;
  // A quiet map without a live device would be skipped by Update and the trigger never taken;
  // clearing the flag brings the map back into the loop.
  found->m_content.m_bQuiet = false;
  NoteChange();
  return true;
}

bool CInputManager::EnableActionMap(int map, bool on) {
  SActionMap* found = MapOfHandle(map);
  if (found == nullptr) return false;
  found->m_bEnabled = on;
  NoteChange();
  return true;
}

bool CInputManager::IsActionMapEnabled(int map) const {
  const SActionMap* found = MapOfHandle(map);
  return found != nullptr && found->m_bEnabled;
}

// Exchanges what two slots do under one map name. For slots 0 and 1 the actions, values and
// physical device change places, while name, slot, handle and on/off switch stay. An action
// pointer taken earlier thus belongs to the other slot's map afterwards. A swap of a slot with
// itself succeeds and moves nothing.
bool CInputManager::SwapDevice(const char* mapName, int deviceA, int deviceB) {
  const int handleA = FindActionMap(mapName, deviceA);
  const int handleB = FindActionMap(mapName, deviceB);
  if (handleA < 0 || handleB < 0) return false;
  if (handleA != handleB) std::swap(MapOfHandle(handleA)->m_content, MapOfHandle(handleB)->m_content);
  NoteChange();
  return true;
}

// Meant to be called twice: first with a null buffer to learn the size, then with a buffer of at
// least that size. A buffer that is too small is not written to; the call returns false with the
// needed size. On success size is what was written.
bool CInputManager::GetPrivateData(int map, void* buffer, uint32& size) const {
  const SActionMap* source = MapOfHandle(map);
  if (source == nullptr) return false;
  const SMapContent& content = source->m_content;
  const uint32 needed = PrivateDataSizeOf(content);
  if (buffer == nullptr) {
    size = needed;
    return true;
  }
  if (size < needed) {
    size = needed;
    return false;
  }
  uint8* out = static_cast<uint8*>(buffer);
  std::memcpy(out, kInputPrivateDataMark, 4);
  InputPutU16(out + 4, kInputPrivateDataVersion);
  out[6] = static_cast<uint8>(InputTypeOf(content));
  out[7] = 0;
  InputPutU16(out + 8, static_cast<uint16>(content.m_actions.size()));
  InputPutU16(out + 10, 0);
  uint8* p = out + kInputPrivateDataHeaderSize;
  for (const auto& action : content.m_actions) {
    InputPutU64(p, action->m_uId);
    p[8] = static_cast<uint8>(action->m_bindings.size());
    p += 9;
    for (const SInputData* input : action->m_bindings) {
      InputPutU16(p, static_cast<uint16>(input->m_iCode));
      p += 2;
    }
  }
  // Written last because it covers the actions, which have to be in place; the header itself is
  // not covered.
  InputPutU32(out + 12, InputPrivateDataChecksum(out + kInputPrivateDataHeaderSize, needed - kInputPrivateDataHeaderSize));
  size = needed;
  return true;
}

// Reads the whole block into a separate list and checks it to the end before touching the map, so
// a refused block leaves the bindings as they were. An id the map does not have is ignored, and an
// action the block does not name keeps its inputs.
bool CInputManager::SetPrivateData(int map, const void* buffer, uint32 size) {
  SActionMap* target = MapOfHandle(map);
  if (target == nullptr || buffer == nullptr) return false;
  const auto refuse = [&](const char* why) {
    g_inputManagerLog.Error("SetPrivateData: the block for \"%s\" of device %d is refused: %s", target->m_name.c_str(),
                            target->m_iDevice, why);
    return false;
  };
  if (size < kInputPrivateDataHeaderSize || size > kInputPrivateDataCapacity) return refuse("bad size");
  const uint8* in = static_cast<const uint8*>(buffer);
  if (std::memcmp(in, kInputPrivateDataMark, 4) != 0) return refuse("not a binding block");
  if (InputGetU16(in + 4) != kInputPrivateDataVersion) return refuse("unknown version");
  SMapContent& content = target->m_content;
  const int type = in[6];
  if (type != kInputDeviceTypeKeyboard && type != kInputDeviceTypePad) return refuse("unknown device type");
  // The codes mean different inputs in the two tables, so a keyboard block must not be applied to
  // a pad map.
  if (type != InputTypeOf(content)) return refuse("made for another device type");
  if (in[7] != 0 || InputGetU16(in + 10) != 0) return refuse("damaged header");

  struct ParsedAction {
    uint64 id;
    std::vector<const SInputData*> bindings;
  };
  std::vector<ParsedAction> parsed;
  const uint32 count = InputGetU16(in + 8);
  uint32 offset = kInputPrivateDataHeaderSize;
  for (uint32 i = 0; i < count; ++i) {
    // The offset never passes size, so the unsigned subtraction cannot wrap. In the 42-byte block
    // the offset goes 16, 27, 42, with at least 9 bytes left before each action and its inputs
    // tested separately.
    if (size - offset < 9) return refuse("cut short");
    ParsedAction action{InputGetU64(in + offset), {}};
    const uint32 inputs = in[offset + 8];
    offset += 9;
    if (inputs > static_cast<uint32>(kInputMaxBindings)) return refuse("too many inputs for one action");
    if (size - offset < 2 * inputs) return refuse("cut short");
    for (uint32 k = 0; k < inputs; ++k) {
      const SInputData* data = FindInputData(InputGetU16(in + offset), type);
      if (data == nullptr) return refuse("unknown input");
      action.bindings.push_back(data);
      offset += 2;
    }
    parsed.push_back(std::move(action));
  }
  if (InputPrivateDataChecksum(in + kInputPrivateDataHeaderSize, offset - kInputPrivateDataHeaderSize) !=
      InputGetU32(in + 12)) {
    return refuse("checksum mismatch");
  }
  // A block may come in a larger buffer as long as the rest is zero; the checksum covers only the
  // parsed actions, so these bytes are tested here.
  for (uint32 i = offset; i < size; ++i) {
    if (in[i] != 0) return refuse("data after the last action");
  }

  for (ParsedAction& source : parsed) {
    if (SInputAction* action = ActionOf(content, source.id)) action->m_bindings = source.bindings;
  }
  NoteChange();
  return true;
}

// ---- frames -------------------------------------------------------------------------------------

int CInputManager::GetMotorCount(int device) const {
  if (!IsDeviceLive(device)) return 0;
  // Only the pad type has motors; for a wheel or the keyboard the count is 0 and SetMotors returns
  // false.
  return m_devices[static_cast<size_t>(device)].m_iType == kInputDeviceTypePad ? kInputPadMotorCount : 0;
}

bool CInputManager::SetMotors(int device, int count, const float* values, uint32 milliseconds) {
  const int motors = GetMotorCount(device);
  if (motors == 0) return false;
  SMotorState& state = m_devices[static_cast<size_t>(device)].m_motors;
  for (int i = 0; i < kInputMaxMotors; ++i) {
    // Motors the caller gives no value for are set to 0 and do not keep their last one, so each
    // call describes all motors.
    const float value = i < motors && i < count && values != nullptr ? values[i] : 0.0f;
    state.m_given[static_cast<size_t>(i)] = value;
    // With 0 milliseconds the motors stop at once, while m_given still records what was asked for.
    state.m_values[static_cast<size_t>(i)] = milliseconds > 0 ? value : 0.0f;
  }
  state.m_uDuration = milliseconds;
  state.m_fRemaining = static_cast<float>(milliseconds) / 1000.0f;
  ++state.m_uCalls;
  return true;
}

// Clears the running motor values and the forces, but leaves m_given and the last duration as a
// record of the last SetMotors call.
bool CInputManager::StopAllForces(int device) {
  if (!IsDeviceLive(device)) return false;
  SMotorState& state = m_devices[static_cast<size_t>(device)].m_motors;
  state.m_values.fill(0.0f);
  state.m_fRemaining = 0.0f;
  ++state.m_uStops;
  for (SForceState& force : m_devices[static_cast<size_t>(device)].m_forces) {
    force.m_args.fill(0.0f);
    force.m_bActive = false;
  }
  return true;
}

// ---- forces -----------------------------------------------------------------------------------

bool CInputManager::PlayForce(int device, eEngineInputForce force, float a, float b, float c) {
  if (!IsDeviceLive(device)) return false;
  SForceState& state = m_devices[static_cast<size_t>(device)].m_forces[static_cast<size_t>(force)];
  state.m_args = {a, b, c};
  state.m_bActive = true;
  ++state.m_uCalls;
  return true;
}

bool CInputManager::StopForce(int device, eEngineInputForce force) {
  if (!IsDeviceLive(device)) return false;
  // Only the active flag goes; the arguments and the call count stay readable through
  // GetForceState.
  m_devices[static_cast<size_t>(device)].m_forces[static_cast<size_t>(force)].m_bActive = false;
  return true;
}

bool CInputManager::PlaySpringForce(int device, float offset, float coefficient, float saturation) {
  return PlayForce(device, kInputForceSpring, offset, coefficient, saturation);
}
bool CInputManager::PlayDamperForce(int device, float coefficient) {
  return PlayForce(device, kInputForceDamper, coefficient, 0.0f, 0.0f);
}
bool CInputManager::PlayConstantForce(int device, float magnitude) {
  return PlayForce(device, kInputForceConstant, magnitude, 0.0f, 0.0f);
}
bool CInputManager::StopConstantForce(int device) { return StopForce(device, kInputForceConstant); }
bool CInputManager::PlayCarAirborne(int device) { return PlayForce(device, kInputForceAirborne, 0.0f, 0.0f, 0.0f); }
bool CInputManager::StopCarAirborne(int device) { return StopForce(device, kInputForceAirborne); }
bool CInputManager::PlayFrontalCollisionForce(int device, float magnitude) {
  return PlayForce(device, kInputForceFrontalCollision, magnitude, 0.0f, 0.0f);
}
bool CInputManager::PlaySideCollisionForce(int device, float magnitude) {
  return PlayForce(device, kInputForceSideCollision, magnitude, 0.0f, 0.0f);
}
bool CInputManager::PlayLeds(int device, float value) { return PlayForce(device, kInputForceLeds, value, 0.0f, 0.0f); }

CInputManager::SForceState CInputManager::GetForceState(int device, eEngineInputForce force) const {
  // Asks only for a valid slot and force, not for a live device, and returns a copy, so the caller
  // holds no reference into the slot.
  if (device < 0 || device >= kInputDeviceCount || force < 0 || force >= kInputForceCount) return SForceState();
  return m_devices[static_cast<size_t>(device)].m_forces[static_cast<size_t>(force)];
}

CInputManager::SMotorState CInputManager::GetMotorState(int device) const {
  if (device < 0 || device >= kInputDeviceCount) return SMotorState();
  return m_devices[static_cast<size_t>(device)].m_motors;
}

void CInputManager::Update(float elapsed) {
  for (SDevice& device : m_devices) {
    SMotorState& motors = device.m_motors;
    if (motors.m_fRemaining <= 0.0f) continue;
    // A negative elapsed time counts as 0, so it cannot lengthen the run. A motor set for 250 ms
    // and updated in steps of 0.1 s goes 0.25, 0.15, 0.05 and stops in the third Update.
    motors.m_fRemaining -= elapsed > 0.0f ? elapsed : 0.0f;
    if (motors.m_fRemaining <= 0.0f) {
      motors.m_fRemaining = 0.0f;
      motors.m_values.fill(0.0f);
    }
  }
  for (const auto& map : m_maps) {
    SMapContent& content = map->m_content;
    const bool live = map->m_bEnabled && IsDeviceLive(content.m_iPhysicalDevice);
    // A map that is not live gives every action 0: once each value and previous value is 0, an Update
    // moves nothing until a trigger or the map being live again.
    if (!live && content.m_bQuiet) continue;
    // Nothing has changed since this map last produced the same values twice, so current and
    // previous values are already what this pass would compute.
    if (live && content.m_uSteadyAt == m_uChanges) continue;
    bool quiet = !live;
    bool steady = live;
    for (const auto& action : content.m_actions) {
      // The old value is saved before the new one is worked out; comparing the two shows a press
      // or a release, which lasts for one Update.
      action->m_iPrevValue = action->m_iValue;
      int32 value = 0;
      if (live) {
        const SDevice& device = m_devices[static_cast<size_t>(content.m_iPhysicalDevice)];
        for (const SInputData* input : action->m_bindings) {
          // The strongest input wins and values are not added: two inputs at 40 and 90 give 90. An
          // action without inputs stays at 0.
          value = std::max(value, device.m_inputs[static_cast<size_t>(input->m_iCode)]);
        }
      }
      // A triggered value lasts one Update, so a map that took one is not steady.
      steady = steady && !action->m_bTriggered && action->m_iPrevValue == value;
      // Only the map's switch is asked here, not its device, so a trigger also works with the
      // device unplugged.
      if (action->m_bTriggered && map->m_bEnabled) value = kInputFullValue;
      action->m_bTriggered = false;
      action->m_iValue = value;
      quiet = quiet && (action->m_iPrevValue | value) == 0;
    }
    content.m_bQuiet = quiet;
    // For a key pressed at change count 7, the first Update sees the value move and stores 0, the
    // second sees it repeat and stores 7, and later ones skip the map until the count moves on.
    content.m_uSteadyAt = steady ? m_uChanges : 0;
  }
  // Listeners run after all maps are up to date, so what they read belongs to this frame.
  DispatchEvents();
}

void CInputManager::BeginFrame(uint32 frameId, float elapsed) {
  // Scripted events are applied before Update, so a key the script presses for this frame already
  // shows in this frame's action values.
  m_script.ApplyUpTo(frameId, *this);
  Update(elapsed);
}

bool CInputManager::SetWheelConfig(int index, bool fullRangeSteering, int32 degrees, bool combinePedals) {
  if (index < 0 || index >= kInputPadSlotCount) return false;
  // Kept outside m_devices, so a setting can be made before a wheel is connected and survives
  // DisconnectPad.
  m_wheelConfigs[static_cast<size_t>(index)] = SWheelConfig{fullRangeSteering, degrees, combinePedals, true};
  return true;
}

CInputManager::SWheelConfig CInputManager::GetWheelConfig(int index) const {
  if (index < 0 || index >= kInputPadSlotCount) return SWheelConfig();
  return m_wheelConfigs[static_cast<size_t>(index)];
}

}  // namespace KIV
