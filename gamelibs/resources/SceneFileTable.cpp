/*
 * Turns labels into file paths by reading one value per label from a scene descriptor and
 * resolving it. Labels are added first, LoadFromScene then fills the path of each entry through
 * ResolvePath, and GetPath only looks up the result. SetGamePath has to run before the load,
 * because values with the game path tag are resolved during it. A label added after a load keeps
 * an empty path until the next one.
 */
#include "gamelibs/resources/SceneFileTable.h"

#include <cstring>
#include <strings.h>

#include "genericlib/CObjectId.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/PathHelpers.h"
#include "genericlib/ini/ZL_IniFile.h"
#include "kiv/core/LogContext.h"
#include "gamelibs/GameLibraryLogs.h"

// The function-local static is built on the first call, so start-up code elsewhere can log before
// this file's own statics exist.
const KIV::LogContext& Game3dResourcesLog() {
  static const KIV::LogContext log("/GAME3D/RESOURCES");
  return log;
}

// Built at start-up with the other log contexts.
[[maybe_unused]] static const KIV::LogContext& g_game3dResourcesLogAtStartUp = Game3dResourcesLog();

namespace ResourceManagement {

namespace {
const KIV::LogContext& SceneLog() {
  return ::Game3dResourcesLog();
}

// out needs capacity + 1 bytes, because the terminator follows the last copied character: with
// capacity 8, a text of 10 characters fills out[0] to out[7] and ends at out[8]. Null text gives
// an empty string.
void CopyCut(char* out, const char* text, int capacity) {
  int n = 0;
  if (text != nullptr) {
    for (; n < capacity && text[n] != '\0'; ++n) out[n] = text[n];
  }
  out[n] = '\0';
}

constexpr char kGamePathTag[] = "[GamePath]";
constexpr int kGamePathTagLength = sizeof(kGamePathTag) - 1;
}  // namespace

SceneFileTable::~SceneFileTable() { Clear(); }

const char* SceneFileTable::GetSectionName(int section) {
  static const char* const kNames[] = {"SceneDatabase", "GameCustom"};
  return section >= 0 && section < 2 ? kNames[section] : nullptr;
}

bool SceneFileTable::AddLabel(const char* label, const char* defaultExtension, int section) {
  Entry entry;
  CopyCut(entry.label, label, kLabelLength);
  CopyCut(entry.defaultExtension, defaultExtension, kExtensionLength);
  entry.section = section;
  // Made from the cut label, which is also the INI key, so a longer label is found by its first 32
  // characters.
  entry.labelId = CObjectId(entry.label).ToUInt64();
  return m_entries.PushBack(entry);
}

void SceneFileTable::SetGamePath(const char* path) { CopyCut(m_gamePath, path, kPathLength); }

bool SceneFileTable::LoadFromScene(const char* path) {
  if (path == nullptr || path[0] == '\0') return false;
  // Relative values resolve against the descriptor named last, even when it then fails to load.
  CopyCut(m_scenePath, path, kPathLength);
  char extension[kPathLength + 1];
  SplitPath(path, nullptr, 0, nullptr, 0, nullptr, 0, extension, sizeof(extension));
  if (strcasecmp(extension, ".scn") != 0) {
    SceneLog().Error("Unable to detect the type of the file from the extension \"%s\"",
                     extension[0] == '.' ? extension + 1 : extension);
    return false;
  }
  // The new descriptor is loaded apart and replaces the old one only on success, so a failed load
  // leaves m_descriptor usable.
  CZL_IniFile* descriptor = MemNew<CZL_IniFile>();
  if (descriptor == nullptr) return false;
  if (!descriptor->Load(path)) {
    MemDelete(descriptor);
    return false;
  }
  if (m_descriptor != nullptr) MemDelete(m_descriptor);
  m_descriptor = descriptor;
  for (Entry& entry : m_entries) {
    char value[kPathLength + 1] = {};
    const char* section = GetSectionName(entry.section);
    if (section == nullptr || !m_descriptor->GetString(section, entry.label, value, sizeof(value)) || value[0] == '\0') {
      // Emptied so that a label this descriptor lacks does not keep the path of the scene before.
      entry.path[0] = '\0';
      continue;
    }
    ResolvePath(entry.path, value, sizeof(entry.path));
  }
  return true;
}

const char* SceneFileTable::GetPath(const char* label) const {
  const KIV::uint64 id = CObjectId(label).ToUInt64();
  for (const Entry& entry : m_entries) {
    if (entry.labelId == id) return entry.path;
  }
  return "";
}

bool SceneFileTable::GetSceneDatabaseEntry(const char* key, char* out, int size) const {
  if (m_descriptor == nullptr || out == nullptr || size <= 0) return false;
  char value[kPathLength + 1] = {};
  if (!m_descriptor->GetString(GetSectionName(0), key, value, sizeof(value))) return false;
  return ResolvePath(out, value, size);
}

bool SceneFileTable::ResolvePath(char* out, const char* value, int size) const {
  if (out == nullptr || size <= 0) return false;
  out[0] = '\0';
  if (value == nullptr) return true;
  const char* colon = std::strchr(value, ':');
  const char* backslash = std::strchr(value, '\\');
  int used = 0;
  auto put = [&](char c) {
    // One byte stays reserved for the terminator: a size of 4 holds 3 characters.
    if (used + 1 >= size) return false;
    out[used++] = c;
    out[used] = '\0';
    return true;
  };
  auto putText = [&](const char* text) {
    for (; *text != '\0'; ++text) {
      if (!put(*text)) return false;
    }
    return true;
  };
  if (colon != nullptr && (backslash == nullptr || colon < backslash)) return putText(value);
  if (strncasecmp(value, kGamePathTag, kGamePathTagLength) == 0) {
    const char* rest = value + kGamePathTagLength;
    if (*rest == '\\') ++rest;
    if (!putText(m_gamePath)) return false;
    const int gameLength = static_cast<int>(std::strlen(m_gamePath));
    // The value's own leading backslash was skipped above, so one is added only if the game path
    // lacks it: D:\game and [GamePath]\env\a.ini give D:\game\env\a.ini.
    if (gameLength > 0 && m_gamePath[gameLength - 1] != '\\' && !put('\\')) return false;
    return putText(rest);
  }
  char drive[kPathLength + 1];
  char folder[kPathLength + 1];
  SplitPath(m_scenePath, drive, sizeof(drive), folder, sizeof(folder), nullptr, 0, nullptr, 0);
  if (!putText(drive) || !putText(folder)) return false;
  if (used > 0 && out[used - 1] != '\\' && out[used - 1] != '/' && !put('\\')) return false;
  for (const char* c = value; *c != '\0';) {
    if (std::strncmp(c, "..\\", 3) == 0) {
      // Back to the character after the separator before the last folder.
      int end = used - 1;  // the separator that ends the last folder
      int start = end - 1;
      while (start >= 0 && out[start] != '\\' && out[start] != '/') --start;
      used = start >= 0 ? start + 1 : 0;
      out[used] = '\0';
      c += 3;
    } else if (std::strncmp(c, ".\\", 2) == 0) {
      c += 2;
    } else {
      if (!put(*c)) return false;
      ++c;
    }
  }
  return true;
}

// Leaves the scene and game paths as they are. The pointer is nulled because the destructor calls
// this again.
void SceneFileTable::Clear() {
  if (m_descriptor != nullptr) MemDelete(m_descriptor);
  m_descriptor = nullptr;
  m_entries.Clear();
}

}  // namespace ResourceManagement
