#pragma once
// CZL_ZPlayer: the program's one movie player. It owns what the movies share: the text
// dictionaries (each movie loads its own from the text folder "Text\"), the object pools, the
// "ZPlayer" texture manager with the asynchronous texture loader, and the movies loaded by name for
// sharing (imported by other movies), each with a reference count.
#include "genericlib/text/ZL_ZTextDictionaryList.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "movieplayer/player/ZL_ZMemoryPools.h"
#include "movieplayer/skins/ZL_ZColorTable.h"

namespace KIV {
class CEngine;
}
namespace UI {
class TextureManager;
class TextureManagerAsyncLoader;
}  // namespace UI
class CZL_ZFlashFile;
class CZL_Z2dManager;

class CZL_ZPlayer {
 public:
  static constexpr int kMaxPathLength = 255;

  // Creates the 2D manager through the engine's world registry and hands it to the engine's worlds
  // at the next synchronisation point.
  explicit CZL_ZPlayer(KIV::CEngine* engine);
  ~CZL_ZPlayer();
  CZL_ZPlayer(const CZL_ZPlayer&) = delete;
  CZL_ZPlayer& operator=(const CZL_ZPlayer&) = delete;

  // The shared movie of that name ("/" read as "\", case ignored) with one more reference, or a
  // new one loaded and played to its first frame. Null when it cannot be loaded, and while the movie
  // of that name is itself being loaded (movies that import each other bind nothing of the other).
  CZL_ZFlashFile* LoadSharedFlashFile(const char* name);
  // Drops one reference of the first shared movie of that name; the last one destroys it. False
  // when no shared movie has that name.
  bool ReleaseSharedFlashFile(const char* name);
  int GetSharedFileCount() const { return m_shared.Count(); }
  CZL_ZFlashFile* GetSharedFile(int index) const { return m_shared[index]; }

  // Takes the next file number.
  KIV::int32 TakeFileNumber() { return m_iNextFileNumber++; }
  KIV::int32 GetNextFileNumber() const { return m_iNextFileNumber; }

  KIV::CEngine* GetEngine() const { return m_pEngine; }
  CZL_ZTextDictionaryList& GetTextDictionaries() { return m_textDictionaries; }
  CZL_ZMemoryPools& GetPools() { return m_pools; }
  UI::TextureManager* GetTextureManager() const { return m_pTextures; }
  UI::TextureManagerAsyncLoader* GetAsyncLoader() const { return m_pAsyncLoader; }
  CZL_Z2dManager* Get2dManager() const { return m_p2dManager; }
  // Filled by the application from CZL_ZColorTable::kFileName.
  CZL_ZColorTable& GetColorTable() { return m_colorTable; }

  // The application switches asynchronous texture loading on before it creates the player.
  static void SetAsyncTextureLoading(bool on);
  static bool IsAsyncTextureLoading();

 private:
  KIV::CEngine* m_pEngine;
  UI::TextureManager* m_pTextures = nullptr;
  UI::TextureManagerAsyncLoader* m_pAsyncLoader = nullptr;
  CZL_ZTextDictionaryList m_textDictionaries;
  KIV::CGrowableArray<CZL_ZFlashFile*> m_shared;
  KIV::int32 m_iNextFileNumber = 1;
  CZL_ZMemoryPools m_pools;
  CZL_ZColorTable m_colorTable;
  CZL_Z2dManager* m_p2dManager = nullptr;
};
