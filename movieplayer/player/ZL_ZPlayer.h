#pragma once
// CZL_ZPlayer: the program's one movie player. It owns what the movies share: the text
// dictionaries (each movie loads its own from the text folder "Text\"), the object pools, the
// "ZPlayer" texture manager with the asynchronous texture loader, and the movies loaded by name for
// sharing (imported by other movies), each with a reference count.
#include <map>
#include <memory>
#include <vector>

#include "gamelibs/util/ScreenFader.h"
#include "genericlib/CObjectId.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/text/ZL_ZTextDictionaryList.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "movieplayer/input/ZL_ZInputMng.h"
#include "movieplayer/navigation/IZL_ZNavigationInput.h"
#include "movieplayer/player/ZL_ZMemoryPools.h"
#include "movieplayer/sound/ZL_ZPlayerSndMng.h"
#include "movieplayer/skins/ZL_ZColorTable.h"

namespace KIV {
class CEngine;
}
namespace UI {
class TextureManager;
class TextureManagerAsyncLoader;
}  // namespace UI
class CZL_ZDefaultTransitionBehaviour;
class CZL_ZFlashFile;
class CZL_MenuPreloadQueue;
class CZL_Z2dManager;
class CZL_ZNavigationMng;
class CZL_ZView;
class I3dWorld;
struct ZGlyphCache;
namespace UI {
class Font;
}

class CZL_ZPlayer {
 public:
  static constexpr int kMaxPathLength = 255;
  // Makes the view of a movie being opened (null: the movie has none).
  using ViewCreator = CZL_ZView* (*)(CZL_ZFlashFile* file, const char* name);
  // Told of every movie that is opened.
  class IFileObserver {
   public:
    virtual ~IFileObserver() = default;
    virtual void OnFileOpened(CZL_ZFlashFile* file) = 0;
  };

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

  // Opens a movie on a layer and sublayer, drawn by the renderer of that identifier (a modal movie
  // takes the navigation input from those under it). The file number; 0 when it cannot be opened,
  // also for a name longer than a path may be (a cut name would open another file).
  // The view comes from the creator given, else from the default one.
  KIV::int32 OpenFlashFile(const char* name, bool modal, ViewCreator creator, KIV::int32 layer,
                           KIV::int32 sublayer, const KIV::CObjectId& renderer);
  KIV::int32 OpenFlashFile(const char* name, bool modal, KIV::int32 layer, KIV::int32 sublayer,
                           const KIV::CObjectId& renderer) {
    return OpenFlashFile(name, modal, nullptr, layer, sublayer, renderer);
  }
  // The default view creator.
  void AttachCBView(ViewCreator creator) { m_pViewCreator = creator; }
  ViewCreator GetViewCreator() const { return m_pViewCreator; }
  CZL_ZFlashFile* FindFlashFileById(KIV::int32 number) const;
  // Nothing happens when no open movie has that number.
  void CloseFlashFile(KIV::int32 number);
  void SetFileLayer(CZL_ZFlashFile* file, KIV::int32 layer, KIV::int32 sublayer);
  void SetFileRenderer(CZL_ZFlashFile* file, const KIV::CObjectId& renderer);
  // The open movies by layer, sublayer and file number, ascending.
  // A movie whose removal was asked for leaves the open list and its draw lists; a view that was told
  // it is active is told it closes. The movie is not released.
  void TakeOffOpenList(CZL_ZFlashFile* file);
  int GetOpenFileCount() const { return m_open.Count(); }
  CZL_ZFlashFile* GetOpenFile(int index) const { return m_open[index]; }
  CZL_ZFlashFile* GetModalFile() const { return m_pModalFile; }

  // The preloaded movies: loaded ahead of use, reused by the first open of their name, rewound when
  // closed. The preload id (0 when the movie cannot be loaded); true when the id was found.
  KIV::int32 LoadInMemory(const char* name, bool releaseCharacters);
  bool UnloadFromMemory(KIV::int32 id);
  int GetPreloadedCount() const { return static_cast<int>(m_preloaded.size()); }

  // The two passes of a frame: the movies' steps (a movie whose step returns false is closed in the
  // same frame), then their drawing into the 2D manager's renderers, the fade over the pages.
  void Update(float dt);
  void Draw(float dt);
  float GetFrameTime() const { return m_fFrameTime; }
  KIV::uint32 GetUpdateCount() const { return m_uUpdates; }
  KIV::uint32 GetDrawCount() const { return m_uDraws; }
  // The fade of "UI/StartFade": to black over 0.1 s and back.
  void OnStartFade();
  ScreenFader& GetFader() { return m_fader; }
  // The menu preload's requests of other threads, carried out at the start of each update.
  CZL_MenuPreloadQueue& GetMenuPreloadQueue() { return *m_pPreloadQueue; }

  void ClearInputLocks();
  void AddFileObserver(IFileObserver* observer);
  void RemoveFileObserver(IFileObserver* observer);

  // Navigation input configurations: by key, the binds of an input code to a navigation object.
  struct NavigationBind {
    KIV::int32 code;
    char object[64];
  };
  static constexpr const char* kNavigationConfigurationsFile = "Data\\UI\\NavigationInputConfigurations.xml";
  // False when the file cannot be read (the table stays as it was).
  bool LoadNavigationInputConfigurations(const char* fileName);
  // The input code of a navigation action name (exact case), -1 for none.
  static KIV::int32 ParseNavigationAction(const char* action);
  // Null when no configuration has that key.
  const std::vector<NavigationBind>* FindNavigationInputConfiguration(const KIV::CObjectId& key) const;
  int GetNavigationInputConfigurationCount() const { return static_cast<int>(m_navigationConfigurations.size()); }

  // The screen transitions' behaviour (not owned; the application installs the game flow's).
  void SetTransitionBehaviour(CZL_ZDefaultTransitionBehaviour* behaviour) { m_pTransitionBehaviour = behaviour; }
  CZL_ZDefaultTransitionBehaviour* GetTransitionBehaviour() const { return m_pTransitionBehaviour; }
  // The pad input the movies' navigation reads: the player's input manager unless another is set
  // (not owned; null: no pad input).
  void SetNavigationInput(IZL_ZNavigationInput* input) { m_pNavigationInput = input; }
  IZL_ZNavigationInput* GetNavigationInput() const { return m_pNavigationInput; }
  // The input filter of every open movie's navigation.
  void SetNavigationFilter(const KIV::CGrowableArray<KIV::int32>& codes, bool refuse);
  // The navigation's shortcuts become the configuration's binds (none when no configuration has
  // that key).
  void ApplyNavigationInputConfiguration(CZL_ZNavigationMng* navigation, const KIV::CObjectId& key) const;

  // The 3D worlds movies are shown in, by the identifier of their name. True when registered (the
  // player owns the world from then on); an identifier registered already keeps its world and the
  // caller keeps the one given.
  bool RegisterWorldInterface(const KIV::CObjectId& id, I3dWorld* world);
  // The world of that identifier, or null.
  I3dWorld* FindRenderTarget(const KIV::CObjectId& id) const;
  int GetWorldInterfaceCount() const { return static_cast<int>(m_worlds.size()); }

  // The glyph cache that the dynamic texts of every movie share for the font, with one more
  // reference (made on first use); null without a font. ReleaseFontTable drops a reference: the last
  // one frees the cache and its entry.
  ZGlyphCache* AcquireFontTable(UI::Font* font);
  void ReleaseFontTable(UI::Font* font);
  int GetFontTableCount() const { return static_cast<int>(m_fontTables.size()); }
  // The references of the font's cache, 0 when it has none.
  KIV::int32 GetFontTableReferences(const UI::Font* font) const;

  // Takes the next file number.
  KIV::int32 TakeFileNumber() { return m_iNextFileNumber++; }
  KIV::int32 GetNextFileNumber() const { return m_iNextFileNumber; }

  KIV::CEngine* GetEngine() const { return m_pEngine; }
  CZL_ZTextDictionaryList& GetTextDictionaries() { return m_textDictionaries; }
  CZL_ZMemoryPools& GetPools() { return m_pools; }
  UI::TextureManager* GetTextureManager() const { return m_pTextures; }
  UI::TextureManagerAsyncLoader* GetAsyncLoader() const { return m_pAsyncLoader; }
  CZL_Z2dManager* Get2dManager() const { return m_p2dManager; }
  // The pad input of all movies, with the mouse. It reads the engine's input manager once the
  // engine has one.
  CZL_ZInputMng& GetInputMng() { return m_inputMng; }
  // The menu sound libraries and the voices movies handed over.
  CZL_ZPlayerSndMng& GetSoundMng() { return m_soundMng; }
  // Filled by the application from CZL_ZColorTable::kFileName.
  CZL_ZColorTable& GetColorTable() { return m_colorTable; }

  // In QA mode "FIX_DELTA_TIME" of "FLINX_DEBUG" (read when the player is made): when not 0 it
  // replaces the frame time of the movies' steps.
  static float GetFixedFrameTime();
  static void SetFixedFrameTime(float seconds);

  // The application switches asynchronous texture loading on before it creates the player.
  static void SetAsyncTextureLoading(bool on);
  static bool IsAsyncTextureLoading();

 private:
  struct LockRecord {
    CZL_ZFlashFile* file;
    KIV::uint8 saved;
  };
  struct PreloadRecord {
    CZL_ZFlashFile* file;
    KIV::int32 id;
  };
  bool IsOpen(const CZL_ZFlashFile* file) const;
  void InsertOpenFile(CZL_ZFlashFile* file);
  void RemoveOpenFile(CZL_ZFlashFile* file);
  // Closing's steps after the movie left the open list: its frame processing stopped, released.
  void FinishClose(CZL_ZFlashFile* file);
  void UpdateInputLocks(CZL_ZFlashFile* file);
  void LockFileInput(CZL_ZFlashFile* file);
  void LockOtherFiles(CZL_ZFlashFile* file);
  void UnlockFileInput(CZL_ZFlashFile* file);
  void UnlockAllFiles();
  void ForgetFileLock(CZL_ZFlashFile* file);
  CZL_ZFlashFile* FindTopModalFile(const CZL_ZFlashFile* except) const;
  void ReleaseModalFile(CZL_ZFlashFile* file);

  struct FontTable;
  KIV::CEngine* m_pEngine;
  std::map<KIV::uint64, FontTable*> m_fontTables;
  KIV::CGrowableArray<CZL_ZFlashFile*> m_open;
  KIV::CGrowableArray<CZL_ZFlashFile*> m_closing;
  float m_fFrameTime = 0.0f;
  KIV::uint32 m_uUpdates = 0;
  KIV::uint32 m_uDraws = 0;
  std::vector<PreloadRecord> m_preloaded;
  KIV::int32 m_iNextPreloadId = 1;
  CZL_ZFlashFile* m_pModalFile = nullptr;
  ViewCreator m_pViewCreator = nullptr;
  CZL_ZDefaultTransitionBehaviour* m_pTransitionBehaviour = nullptr;
  IZL_ZNavigationInput* m_pNavigationInput = nullptr;
  std::vector<LockRecord> m_locks;
  ScreenFader m_fader;
  std::unique_ptr<CZL_MenuPreloadQueue> m_pPreloadQueue;
  CZL_ZInputMng m_inputMng;
  CZL_ZInputMngNavigation m_inputNavigation{&m_inputMng};
  CZL_ZPlayerSndMng m_soundMng;
  EventRegistry::EventNode* m_pShowNode = nullptr;
  EventRegistry::EventNode* m_pHideNode = nullptr;
  RegistryMethodHandler<CZL_ZPlayer, void> m_fadeHandler;
  std::vector<IFileObserver*> m_observers;
  std::map<KIV::uint64, std::vector<NavigationBind>> m_navigationConfigurations;
  std::map<KIV::uint64, I3dWorld*> m_worlds;
  UI::TextureManager* m_pTextures = nullptr;
  UI::TextureManagerAsyncLoader* m_pAsyncLoader = nullptr;
  CZL_ZTextDictionaryList m_textDictionaries;
  KIV::CGrowableArray<CZL_ZFlashFile*> m_shared;
  KIV::int32 m_iNextFileNumber = 1;
  CZL_ZMemoryPools m_pools;
  CZL_ZColorTable m_colorTable;
  CZL_Z2dManager* m_p2dManager = nullptr;
};
