// Action-map files: the text layout is described in kiv/input/InputManager.h.
#include <cstring>
#include <string>
#include <vector>

#include "kiv/core/LogContext.h"
#include "kiv/files/FileSystem.h"
#include "kiv/input/InputManager.h"

namespace KIV {

namespace {

const LogContext g_actionMapFileLog("/ENGINE/INPUT/MAPFILE");

struct ActionMapFileAction {
  std::string name;
  std::vector<std::string> inputs;
  int line = 0;
};

// Splits a line at blanks; a '#' ends it.
std::vector<std::string> ActionMapFileWords(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size() && line[i] != '#') {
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

}  // namespace

int CInputManager::LoadActionMap(const char* name, const char* path) {
  if (path == nullptr || path[0] == '\0') return -1;
  GFile* file = KIV::fopen(path, kFileRead);
  if (file == nullptr) {
    g_actionMapFileLog.Error("action map \"%s\": \"%s\" cannot be opened", name != nullptr ? name : "", path);
    return -1;
  }
  const int64 size = fsize(file);
  std::string text;
  bool read = size >= 0 && size <= static_cast<int64>(kInputMaxActionMapFileSize);
  if (read && size > 0) {
    text.resize(static_cast<size_t>(size));
    read = KIV::fread(text.data(), 1, text.size(), file) == text.size();
  }
  KIV::fclose(file);
  if (!read) {
    g_actionMapFileLog.Error("action map file \"%s\" cannot be read or is larger than %u bytes", path,
                             kInputMaxActionMapFileSize);
    return -1;
  }
  return LoadActionMapText(name, text.data(), text.size(), path);
}

int CInputManager::LoadActionMapText(const char* name, const char* text, size_t length, const char* sourceName) {
  const char* source = sourceName != nullptr ? sourceName : "";
  if (text == nullptr && length != 0) return -1;
  if (length > kInputMaxActionMapFileSize) {
    g_actionMapFileLog.Error("action map file \"%s\" is larger than %u bytes", source, kInputMaxActionMapFileSize);
    return -1;
  }
  int device = kInputKeyboardDevice;
  bool deviceGiven = false;
  std::vector<ActionMapFileAction> actions;
  const std::string all(text != nullptr ? text : "", length);
  size_t start = 0;
  int lineNumber = 0;
  while (start <= all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    ++lineNumber;
    const std::string line = all.substr(start, end - start);
    start = end + 1;
    if (line.find('\0') != std::string::npos) {
      g_actionMapFileLog.Error("action map file \"%s\", line %d: a zero byte", source, lineNumber);
      return -1;
    }
    const std::vector<std::string> words = ActionMapFileWords(line);
    if (words.empty()) continue;
    if (words[0] == "device") {
      if (words.size() != 2 || deviceGiven || !actions.empty() || !FindInputDeviceByName(words[1].c_str(), device)) {
        g_actionMapFileLog.Error(
            "action map file \"%s\", line %d: expected one \"device keyboard|pad0..pad3\" before the actions", source,
            lineNumber);
        return -1;
      }
      deviceGiven = true;
    } else if (words[0] == "action" && words.size() >= 2 &&
               words.size() - 2 <= static_cast<size_t>(kInputMaxBindings)) {
      ActionMapFileAction action;
      action.name = words[1];
      action.inputs.assign(words.begin() + 2, words.end());
      action.line = lineNumber;
      actions.push_back(std::move(action));
    } else {
      g_actionMapFileLog.Error("action map file \"%s\", line %d: expected \"action NAME [INPUT ...]\" with at most %d inputs",
                               source, lineNumber, kInputMaxBindings);
      return -1;
    }
  }
  if (FindActionMap(name, device) >= 0) {
    g_actionMapFileLog.Error("action map \"%s\" of device %d exists already", name != nullptr ? name : "", device);
    return -1;
  }
  // Nothing is made until every line has been checked; a refused action takes the new map away
  // again, so that a refused file leaves no trace.
  const int map = CreateActionMap(name, device);
  if (map < 0) return -1;
  for (const ActionMapFileAction& action : actions) {
    std::vector<const char*> inputs;
    for (const std::string& input : action.inputs) inputs.push_back(input.c_str());
    if (!AddBoundAction(map, action.name.c_str(), inputs.data(), inputs.size())) {
      g_actionMapFileLog.Error("action map file \"%s\", line %d: action \"%s\" is refused", source, action.line,
                               action.name.c_str());
      m_maps.pop_back();
      return -1;
    }
  }
  return map;
}

}  // namespace KIV
