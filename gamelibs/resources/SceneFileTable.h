#pragma once
// ResourceManagement::SceneFileTable: the files of a scene by label ("EnvFile", "AdjFile",
// "ScnFile0" ...), read from a scene descriptor: an INI file (".scn") whose section
// "SceneDatabase" names one path per label. A path is absolute when a ':' comes before the first
// '\', starts with "[GamePath]", or is relative to the descriptor's folder (".\" and "..\" allowed).
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class CZL_IniFile;

namespace ResourceManagement {

class SceneFileTable {
 public:
  static constexpr int kLabelLength = 32;
  static constexpr int kPathLength = 260;
  static constexpr int kExtensionLength = 8;

  struct Entry {
    KIV::uint64 labelId = 0;
    int section = 0;  // 0 "SceneDatabase", 1 "GameCustom"
    char label[kLabelLength + 1] = {};
    char path[kPathLength + 1] = {};
    char defaultExtension[kExtensionLength + 1] = {};
  };

  SceneFileTable() = default;
  ~SceneFileTable();
  SceneFileTable(const SceneFileTable&) = delete;
  SceneFileTable& operator=(const SceneFileTable&) = delete;

  // The name of a section index, or null.
  static const char* GetSectionName(int section);

  // Appends an entry (the label cut to 32 characters, the extension to 8), its path empty.
  bool AddLabel(const char* label, const char* defaultExtension, int section = 0);
  // Reads the descriptor and fills every entry's path (empty for a label it does not name). False
  // for an empty path, another extension than ".scn" (any case) or an unreadable file; the paths
  // are left as they were then.
  bool LoadFromScene(const char* path);
  // The path of the first entry with that label, or an empty text.
  const char* GetPath(const char* label) const;
  // A further key of "SceneDatabase" of the loaded descriptor, resolved; false (out untouched)
  // without a descriptor or when the key is missing.
  bool GetSceneDatabaseEntry(const char* key, char* out, int size) const;
  // Resolves a value against the descriptor's folder or the game folder; false when the result does
  // not fit (out then holds it cut and terminated).
  bool ResolvePath(char* out, const char* value, int size) const;
  // Drops the descriptor and every entry.
  void Clear();

  void SetGamePath(const char* path);
  const char* GetGamePath() const { return m_gamePath; }
  const char* GetScenePath() const { return m_scenePath; }
  int GetEntryCount() const { return m_entries.Count(); }
  const Entry& GetEntryAt(int index) const { return m_entries[index]; }

 private:
  KIV::CGrowableArray<Entry> m_entries;
  char m_scenePath[kPathLength + 1] = {};
  char m_gamePath[kPathLength + 1] = {};
  CZL_IniFile* m_descriptor = nullptr;  // owned
};

}  // namespace ResourceManagement
