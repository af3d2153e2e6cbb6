#pragma once
// CZL_ZPlayerSndMng: the menu sound libraries of all movies (one slot, shared by reference count)
// and five slots for voices that keep playing after their movie let them go (a button's click
// still heard while the next page opens).
#include <array>
#include <string>
#include <vector>

class CZL_Sound;
class CZL_SoundLib;
class CZL_SoundTemplate;

class CZL_ZPlayerSndMng {
 public:
  static constexpr int kLibrarySlots = 1;
  static constexpr int kHandOverSlots = 5;
  static constexpr const char* kCommonLibrary = "Sfx\\Common.xml";
  static constexpr const char* kLibraryList = "Sfx\\List.xml";

  CZL_ZPlayerSndMng() = default;
  ~CZL_ZPlayerSndMng();
  CZL_ZPlayerSndMng(const CZL_ZPlayerSndMng&) = delete;
  CZL_ZPlayerSndMng& operator=(const CZL_ZPlayerSndMng&) = delete;

  // The library of that name with one more reference, loaded through the audio manager when no slot
  // holds it. Null when no slot is free or the library cannot be made.
  CZL_SoundLib* LoadLibrary(const char* name, int flags);
  // Reads the names of a library list ("DictionaryList", each child's "name"); false, with the list
  // kept as it was, when the file cannot be loaded.
  bool LoadFileList(const char* fileName);
  // The slot of a loaded library of exactly that name, -1 when none.
  int FindLoadedLibrary(const char* name) const;
  // The first template of that name in the loaded libraries, in slot order; null when none.
  CZL_SoundTemplate* FindSound(const char* name) const;
  // Whether the template belongs to a loaded library.
  bool IsLoadedTemplate(const CZL_SoundTemplate* sound) const;
  // Destroys every library held.
  void UnloadLibraries();
  // Frees the handed-over voices, then the libraries.
  void UnloadAll();

  // Takes a playing voice into the first free hand-over slot; false when all five are taken.
  bool HandOver(CZL_Sound* voice);
  // Updates the handed-over voices and frees each that stopped.
  void Update(float seconds);
  CZL_Sound* GetHandOver(int slot) const;
  int CountHandedOver() const;

  int GetLibraryReferences(int slot) const;
  CZL_SoundLib* GetLibrary(int slot) const;
  const std::vector<std::string>& GetFileList() const { return m_fileList; }

 private:
  struct SLibrarySlot {
    CZL_SoundLib* library = nullptr;
    int references = 0;
  };
  std::array<SLibrarySlot, kLibrarySlots> m_libraries{};
  std::vector<std::string> m_fileList;
  std::array<CZL_Sound*, kHandOverSlots> m_handOver{};
};
