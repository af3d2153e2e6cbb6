// Action-map files: the text layout is described in kiv/input/InputManager.h.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "kiv/core/LogContext.h"
#include "kiv/core/Utf8Check.h"
#include "kiv/files/FileSystem.h"
#include "kiv/core/Hash.h"
#include "kiv/input/InputManager.h"

namespace KIV {

namespace {

const LogContext g_actionMapFileLog("/ENGINE/INPUT/MAPFILE");

// Reports why a file is refused and keeps the text for the caller that asks afterwards.
__attribute__((format(printf, 2, 3))) void Refuse(std::string* kept, const char* format, ...) {
  // The message is built in a fixed buffer of 512 bytes; vsnprintf cuts a longer one to 511
  // characters and still ends it with a zero, so a long path or action name in a file cannot
  // overrun it.
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  // The finished text goes through "%s" because it may hold names taken from the file: a percent
  // sign in them must not be read as a format a second time.
  g_actionMapFileLog.Error("%s", text);
  if (kept != nullptr) *kept = text;
}

// Splits a line at blanks; a '#' ends it.
std::vector<std::string> ActionMapFileWords(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  // A '#' counts anywhere, also inside a word: "action JUMP KEY_SPACE#old KEY_UP" gives the three
  // words action, JUMP and KEY_SPACE. A blank line or one with only a remark gives no words, which
  // the parser takes as nothing to do.
  while (i < line.size() && line[i] != '#') {
    // The carriage return counts as a blank, so lines ending in CR LF parse like lines ending in
    // LF alone.
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#') ++i;
    words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The whole file, at most kInputMaxActionMapFileSize bytes, read through the current file system.
// missing tells a file that could not be opened from one that was read and refused.
bool ReadActionMapFile(const char* name, const char* path, std::string& text, std::string* refusal, bool* missing) {
  *missing = false;
  // No path is a plain failure: nothing is logged, no refusal text is kept and missing stays
  // false, unlike a path that fails to open.
  if (path == nullptr || path[0] == '\0') return false;
  GFile* file = KIV::fopen(path, kFileRead);
  if (file == nullptr) {
    *missing = true;
    Refuse(refusal, "action map \"%s\": \"%s\" cannot be opened", name, path);
    return false;
  }
  const int64 size = fsize(file);
  // The size is checked before text is resized, so a huge or failed size (below 0) never leads to
  // an allocation. An empty file passes with text left empty, without any call to fread.
  bool read = size >= 0 && size <= static_cast<int64>(kInputMaxActionMapFileSize);
  if (read && size > 0) {
    text.resize(static_cast<size_t>(size));
    read = KIV::fread(text.data(), 1, text.size(), file) == text.size();
  }
  // The file is closed before the result is looked at, so the refused and the accepted path both
  // release it.
  KIV::fclose(file);
  if (!read) {
    Refuse(refusal, "action map file \"%s\" cannot be read or is larger than %u bytes", path,
           kInputMaxActionMapFileSize);
    return false;
  }
  return true;
}

}  // namespace

// The refusal text and the missing flag are reset before the read, so that what a caller asks for
// afterwards belongs to this load. A read that succeeds hands over to LoadActionMapText; the
// device then comes from the file's "device" line, or is the keyboard without one.
int CInputManager::LoadActionMap(const char* name, const char* path) {
  std::string text;
  m_szMapFileRefusal.clear();
  m_bMapFileMissing = false;
  if (!ReadActionMapFile(name != nullptr ? name : "", path, text, &m_szMapFileRefusal, &m_bMapFileMissing)) return -1;
  return LoadActionMapText(name, text.data(), text.size(), path);
}

int CInputManager::LoadActionMapXml(const char* path) {
  std::string text;
  m_szMapFileRefusal.clear();
  m_bMapFileMissing = false;
  if (!ReadActionMapFile("", path, text, &m_szMapFileRefusal, &m_bMapFileMissing)) return -1;
  return LoadActionMapXmlText(text.data(), text.size(), path);
}

int CInputManager::LoadActionMapText(const char* name, const char* text, size_t length, const char* sourceName) {
  const char* source = sourceName != nullptr ? sourceName : "";
  // A null text is accepted only with length 0, where it stands for an empty file and leads to a
  // map without actions.
  if (text == nullptr && length != 0) return -1;
  m_szMapFileRefusal.clear();
  m_bMapFileMissing = false;
  if (length > kInputMaxActionMapFileSize) {
    Refuse(&m_szMapFileRefusal, "action map file \"%s\" is larger than %u bytes", source, kInputMaxActionMapFileSize);
    return -1;
  }
  int device = kInputKeyboardDevice;
  std::vector<SFileAction> actions;
  const std::string all(text != nullptr ? text : "", length);
  if (!ParseActionMapText(all, source, device, actions, &m_szMapFileRefusal)) return -1;
  return MakeActionMap(name, device, actions, source);
}

// Turns the text into a list of actions and touches no map, so a bad line can be refused with
// nothing to undo. Input names are not looked up here; that happens in ApplyDeviceScript or
// AddBoundAction, and each action keeps its line number for their messages. Without a "device"
// line the caller's device is left as it was passed in.
bool CInputManager::ParseActionMapText(const std::string& all, const char* source, int& device,
                                       std::vector<SFileAction>& actions, std::string* refusal) {
  bool deviceGiven = false;
  size_t start = 0;
  int lineNumber = 0;
  // The comparison is <= so that a last line without a line feed is still read. For "a\n" the
  // second round starts at 2, equal to the size, and sees one empty line; start then becomes 3 and
  // the loop ends.
  while (start <= all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    ++lineNumber;
    const std::string line = all.substr(start, end - start);
    start = end + 1;
    // Refused here because the words are later used as C strings, where a zero byte would silently
    // cut a name short.
    if (line.find('\0') != std::string::npos) {
      Refuse(refusal, "action map file \"%s\", line %d: a zero byte", source, lineNumber);
      return false;
    }
    const std::vector<std::string> words = ActionMapFileWords(line);
    if (words.empty()) continue;
    if (words[0] == "device") {
      // A second "device" line, or one after the first action, is refused: one device holds for
      // the whole file. FindInputDeviceByName stands last in the test, so it runs only for a line
      // that is otherwise in order.
      if (words.size() != 2 || deviceGiven || !actions.empty() || !FindInputDeviceByName(words[1].c_str(), device)) {
        Refuse(refusal, "action map file \"%s\", line %d: expected one \"device keyboard|pad0..pad3\" before the actions",
               source, lineNumber);
        return false;
      }
      deviceGiven = true;
    } else if (words[0] == "action" && words.size() >= 2 &&
               words.size() - 2 <= static_cast<size_t>(kInputMaxBindings)) {
      // An action with no inputs is valid, as "action JUMP" has two words and so none left for
      // inputs. The size test before the subtraction matters, since words.size() - 2 is unsigned
      // and would wrap for a lone "action".
      SFileAction action;
      action.name = words[1];
      action.inputs.assign(words.begin() + 2, words.end());
      action.line = lineNumber;
      actions.push_back(std::move(action));
    } else {
      Refuse(refusal, "action map file \"%s\", line %d: expected \"action NAME [INPUT ...]\" with at most %d inputs",
             source, lineNumber, kInputMaxBindings);
      return false;
    }
  }
  return true;
}

int CInputManager::LoadActionMap(const char* name, const char* path, int device, const char* alternative) {
  return LoadDeviceScript(name, path, device, alternative, false);
}

int CInputManager::ReloadActionMap(const char* name, const char* path, int device, const char* alternative) {
  return LoadDeviceScript(name, path, device, alternative, true);
}

// Shared by the LoadActionMap and ReloadActionMap that take a device. The two differ only when the
// slot already has a map of that name: loading refuses it, reloading rebinds it. Reloading a map
// that does not exist makes it.
int CInputManager::LoadDeviceScript(const char* name, const char* path, int device, const char* alternative,
                                    bool reload) {
  if (name == nullptr || KindOfDevice(device) < 0) return -1;
  // The alternative file is taken only when a wheel is live in the slot at this moment, so a wheel
  // connected later does not change the choice until the next load.
  const bool wheel = device != kInputKeyboardDevice && IsDeviceLive(device) &&
                     m_devices[static_cast<size_t>(device)].m_iType == kInputDeviceTypeWheel;
  const char* file = alternative != nullptr && alternative[0] != '\0' && wheel ? alternative : path;
  // Set before anything can be refused for an existing map or an unreadable file, so it names the
  // file chosen even when the load fails.
  m_szDeviceScriptFile = file != nullptr ? file : "";
  int existing = FindActionMap(name, device);
  m_szMapFileRefusal.clear();
  m_bMapFileMissing = false;
  if (!reload && existing >= 0) {
    Refuse(&m_szMapFileRefusal, "action map \"%s\" of device %d exists already", name, device);
    return -1;
  }
  std::string text;
  if (!ReadActionMapFile(name, file, text, &m_szMapFileRefusal, &m_bMapFileMissing)) return -1;
  return ApplyDeviceScript(name, text, file, device, existing);
}

int CInputManager::ReloadActionMapText(const char* name, const char* text, size_t length, int device,
                                       const char* sourceName) {
  const char* source = sourceName != nullptr ? sourceName : "";
  if (name == nullptr || KindOfDevice(device) < 0 || (text == nullptr && length != 0)) return -1;
  m_szMapFileRefusal.clear();
  m_bMapFileMissing = false;
  if (length > kInputMaxActionMapFileSize) {
    Refuse(&m_szMapFileRefusal, "action map file \"%s\" is larger than %u bytes", source, kInputMaxActionMapFileSize);
    return -1;
  }
  const std::string all = text != nullptr ? std::string(text, length) : std::string();
  return ApplyDeviceScript(name, all, source, device, FindActionMap(name, device));
}

// Brings a parsed script to one device slot, as a new map when existing is below 0 and otherwise
// by rebinding the map behind that handle. The device named in the file itself is parsed but not
// used; the caller's device decides.
int CInputManager::ApplyDeviceScript(const char* name, const std::string& text, const char* file, int device,
                                     int existing) {
  int fileDevice = kInputKeyboardDevice;
  std::vector<SFileAction> actions;
  if (!ParseActionMapText(text, file, fileDevice, actions, &m_szMapFileRefusal)) return -1;
  // The slot's device type binds; names of the other type are skipped, unknown names refuse.
  const int type = device == kInputKeyboardDevice ? kInputDeviceTypeKeyboard : kInputDeviceTypePad;
  const int other = type == kInputDeviceTypeKeyboard ? kInputDeviceTypePad : kInputDeviceTypeKeyboard;
  // One file can serve both device types. With "action JUMP KEY_SPACE PAD_A" the keyboard slot
  // keeps KEY_SPACE and a pad slot keeps PAD_A. This pass ends before any map is touched, so a
  // misspelt input leaves the old bindings in place.
  for (SFileAction& action : actions) {
    std::vector<std::string> kept;
    for (const std::string& input : action.inputs) {
      if (FindInputDataByName(input.c_str(), type) != nullptr) {
        kept.push_back(input);
      } else if (FindInputDataByName(input.c_str(), other) == nullptr) {
        Refuse(&m_szMapFileRefusal, "action map file \"%s\", line %d: no device has the input \"%s\"", file,
               action.line, input.c_str());
        return -1;
      }
    }
    action.inputs = std::move(kept);
  }
  if (existing < 0) return MakeActionMap(name, device, actions, file);
  SActionMap* target = MapOfHandle(existing);
  // The type comes from the map's content and not from the slot, because SwapDevice may have given
  // this map the content of another device.
  const int inputType = InputTypeOf(target->m_content);
  // All bindings are emptied first, so an action the new file no longer lists stays in the map but
  // has no input. The map, its handle and its action objects live on, and pointers to them stay
  // valid.
  for (auto& action : target->m_content.m_actions) action->m_bindings.clear();
  NoteChange();
  for (const SFileAction& action : actions) {
    const uint64 id = Hash64(action.name.c_str());
    SInputAction* found = ActionOf(target->m_content, id);
    if (found == nullptr) {
      std::vector<const char*> inputs;
      for (const std::string& input : action.inputs) inputs.push_back(input.c_str());
      // Unlike in MakeActionMap, a refused new action is only logged and the rest of the file is
      // still applied: the old bindings are already gone, so there is no earlier state to return
      // to.
      if (!AddBoundAction(existing, action.name.c_str(), inputs.data(), inputs.size())) {
        g_actionMapFileLog.Error("action map file \"%s\", line %d: action \"%s\" is refused", file, action.line,
                                 action.name.c_str());
      }
      continue;
    }
    for (const std::string& input : action.inputs) {
      if (const SInputData* data = FindInputDataByName(input.c_str(), inputType)) found->m_bindings.push_back(data);
    }
  }
  return existing;
}

int CInputManager::MakeActionMap(const char* name, int device, const std::vector<SFileAction>& actions,
                                 const char* source) {
  // CreateActionMap would refuse the duplicate too, but it only logs; asking first puts the reason
  // into the text kept for the caller.
  if (FindActionMap(name, device) >= 0) {
    Refuse(&m_szMapFileRefusal, "action map \"%s\" of device %d exists already", name != nullptr ? name : "", device);
    return -1;
  }
  // Nothing is made until every line has been checked; a refused action takes the new map away
  // again, so that a refused file leaves no trace.
  const int map = CreateActionMap(name, device);
  if (map < 0) return -1;
  for (const SFileAction& action : actions) {
    std::vector<const char*> inputs;
    for (const std::string& input : action.inputs) inputs.push_back(input.c_str());
    if (!AddBoundAction(map, action.name.c_str(), inputs.data(), inputs.size())) {
      Refuse(&m_szMapFileRefusal, "action map file \"%s\", line %d: action \"%s\" is refused", source, action.line,
             action.name.c_str());
      // The new map is the last element because CreateActionMap appends, so removing the last one
      // leaves the handles of the other maps unchanged.
      m_maps.pop_back();
      return -1;
    }
  }
  return map;
}

int CInputManager::LoadActionMapXmlText(const char* text, size_t length, const char* sourceName) {
  const char* source = sourceName != nullptr ? sourceName : "";
  // The null test comes first since memchr and the UTF-8 check read the text. Zero bytes are
  // refused because the parser would stop at the first one and accept the part before it.
  if (text == nullptr || length > kInputMaxActionMapFileSize || std::memchr(text, 0, length) != nullptr ||
      !KIV::IsWellFormedUtf8(text, length)) {
    g_actionMapFileLog.Error("action map file \"%s\": no text, a zero byte, not UTF-8, or larger than %u bytes",
                             source, kInputMaxActionMapFileSize);
    return -1;
  }
  const std::string copy(text, length);  // TinyXML reads up to a terminating zero
  TiXmlDocument document;
  // The encoding is given outright, so that TinyXML does not work it out from the text.
  document.Parse(copy.c_str(), nullptr, TIXML_ENCODING_UTF8);
  const TiXmlElement* root = document.Error() ? nullptr : document.RootElement();
  const char* name = root != nullptr ? root->Attribute("Name") : nullptr;
  if (root == nullptr || std::strcmp(root->Value(), "ActionMap") != 0 || name == nullptr) {
    g_actionMapFileLog.Error("action map file \"%s\": expected <ActionMap Name=\"...\"> (%s)", source,
                             document.Error() ? document.ErrorDesc() : "no such root");
    return -1;
  }
  int device = kInputKeyboardDevice;
  const char* deviceName = root->Attribute("Device");
  // The attribute may be left out, which means the keyboard; a name that is given but unknown
  // refuses the file.
  if (deviceName != nullptr && !FindInputDeviceByName(deviceName, device)) {
    g_actionMapFileLog.Error("action map file \"%s\": unknown device \"%s\"", source, deviceName);
    return -1;
  }
  std::vector<SFileAction> actions;
  for (const TiXmlElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
    SFileAction action;
    action.line = e->Row();
    // An element of another name and an Action without a Name end in the same refusal, as both
    // leave actionName null.
    const char* actionName = std::strcmp(e->Value(), "Action") == 0 ? e->Attribute("Name") : nullptr;
    if (actionName == nullptr) {
      g_actionMapFileLog.Error("action map file \"%s\", line %d: expected <Action Name=\"...\">", source, action.line);
      return -1;
    }
    action.name = actionName;
    for (const TiXmlElement* i = e->FirstChildElement(); i != nullptr; i = i->NextSiblingElement()) {
      const char* input = std::strcmp(i->Value(), "Input") == 0 ? i->Attribute("Name") : nullptr;
      // The count is tested before the push, so exactly kInputMaxBindings inputs are accepted and
      // the next one refuses the file.
      if (input == nullptr || action.inputs.size() >= static_cast<size_t>(kInputMaxBindings)) {
        g_actionMapFileLog.Error("action map file \"%s\", line %d: expected at most %d <Input Name=\"...\"/>", source,
                                 i->Row(), kInputMaxBindings);
        return -1;
      }
      action.inputs.push_back(input);
    }
    actions.push_back(std::move(action));
  }
  return MakeActionMap(name, device, actions, source);
}

}  // namespace KIV
