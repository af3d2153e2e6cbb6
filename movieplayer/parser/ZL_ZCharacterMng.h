#pragma once
// CZL_ZCharacterMng: the character dictionary of one movie (the character with id n at index n - 1),
// its export table, the ids bound to characters imported from other movies, and the head of the
// deferred-release list.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class CZL_ZCharacter;
class CZL_ZFlashFile;
class CZL_ZGarbage;

class CZL_ZExportAssets {
 public:
  static constexpr int kMaxEntries = 128;
  static constexpr int kNameSize = 64;

  // Nothing when the id is exported already or the table is full; the name is cut to 63 characters.
  void AddAssets(KIV::uint16 id, const char* name);
  // The id of the first entry with exactly that name, 0 when none.
  KIV::uint16 FindAsset(const char* name) const;
  int GetCount() const { return m_uCount; }
  KIV::uint16 GetId(int index) const { return m_entries[index].id; }
  const char* GetName(int index) const { return m_entries[index].name; }

 private:
  struct Entry {
    KIV::uint16 id = 0;
    char name[kNameSize] = {};
  };
  KIV::uint16 m_uCount = 0;
  Entry m_entries[kMaxEntries];
};

class CZL_ZCharacterMng {
 public:
  explicit CZL_ZCharacterMng(CZL_ZFlashFile* file);
  ~CZL_ZCharacterMng();
  CZL_ZCharacterMng(const CZL_ZCharacterMng&) = delete;
  CZL_ZCharacterMng& operator=(const CZL_ZCharacterMng&) = delete;

  // Sizes the dictionary to count empty entries; nothing when it has entries already.
  void SetNFlashDefinedChars(KIV::uint16 count);
  // Called by every character's constructor: enters it under its id (replacing one held there).
  void AddCharacter(CZL_ZCharacter* character);
  // Null for 0 or an id past the end.
  CZL_ZCharacter* GetCharacter(KIV::uint32 id) const;
  // Binds a character of another movie under id unless the entry holds one already.
  void AddImportedCharacter(KIV::uint16 id, CZL_ZCharacter* character);
  bool IsImported(KIV::uint16 id) const;
  // Uninitialises the characters of the deferred-release list, destroys every character the movie
  // owns (not the imported ones) and empties the dictionary.
  void Clear();

  CZL_ZFlashFile* GetFlashFile() const { return m_pFile; }
  CZL_ZExportAssets& GetExports() { return m_exports; }
  const CZL_ZExportAssets& GetExports() const { return m_exports; }
  CZL_ZGarbage** GetGarbageHead() { return &m_pGarbageHead; }
  CZL_ZGarbage* GetFirstReleased() const { return m_pGarbageHead; }
  int GetEntryCount() const { return m_characters.Count(); }
  KIV::uint16 GetDefinedCount() const { return m_uDefinedCount; }

 private:
  bool Grow(KIV::uint32 id);

  CZL_ZFlashFile* m_pFile;
  KIV::CGrowableArray<CZL_ZCharacter*> m_characters;
  KIV::uint16 m_uDefinedCount = 0;
  KIV::uint16 m_uSetting = 0;
  CZL_ZGarbage* m_pGarbageHead = nullptr;
  CZL_ZExportAssets m_exports;
  KIV::CGrowableArray<KIV::uint16> m_imported;
};
