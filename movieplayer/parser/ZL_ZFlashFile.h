#pragma once
// CZL_ZFlashFile: one loaded ".kzf" movie with what lives as long as it does: its parser and buffer,
// character dictionary, text dictionary, texture manager (with the movie's sprite library) and the
// shared movies it imported characters from. The player creates, opens and closes movie files.
#include <cstddef>

#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "movieplayer/format/KzfFormat.h"
#include "movieplayer/player/IDrawable2D.h"

class CZL_ZAction;
class CZL_ZBinParser;
class CZL_ZCharacterMng;
class CZL_ZDisplayList;
class CZL_ZValueStack;
class IZL_ZActionScriptInterface;
class IZL_ZMovieHost;
class CZL_ZView;
struct SpritePlayback;
class CZL_ZMemoryPools;
class CZL_ZNavigationMng;
class CZL_ZTransitionMng;
class CZL_ZPlayer;
class CZL_ZTextDictionary;
class CZL_ZSoundMng;
namespace UI {
class TextureManager;
}

class CZL_ZFlashFile : public IDrawable2D {
 public:
  static constexpr int kMaxNameLength = 255;
  static constexpr int kMaxFramesPerUpdate = 0xFFFF;
  // Bounds of the pending action list: actions run in one pass over it (the rest wait for the next
  // update), and actions waiting at once (further ones are dropped).
  static constexpr int kMaxActionsPerPass = 1024;
  static constexpr int kMaxPendingActions = 4096;

  CZL_ZFlashFile(CZL_ZPlayer* player, KIV::int32 fileNumber);
  ~CZL_ZFlashFile() override;
  CZL_ZFlashFile(const CZL_ZFlashFile&) = delete;
  CZL_ZFlashFile& operator=(const CZL_ZFlashFile&) = delete;

  // Loads the movie: its text dictionary, its parts, its sprite library and the file. On failure
  // everything is released again (Close) and the result is false.
  bool Open(const char* name);
  // The same with the file's bytes given (copied); the name is the movie's name all the same.
  bool OpenFromMemory(const char* name, const void* data, std::size_t size);
  // Releases everything Open created; the movie can be opened again.
  void Close();
  bool Draw(float dt) override;

  // The per-frame step: plays the frames due after dt seconds (at least one on the first update,
  // and on every update while the always-step byte is set). False when the movie asks to be closed.
  bool Update(float dt);
  // The main timeline before its first frame, the accumulator at 0, the next update a first one.
  void Restart();
  // The end of the main timeline; false ends the update (the hold-at-end flag decides the rest).
  bool OnMovieEnd();

  // The shared movie of that name among the imported ones (ignoring case), else one the player
  // loads or finds for sharing; null when it cannot be had.
  CZL_ZFlashFile* GetImportedFile(const char* name);
  // Releases every shared movie this one imported from and forgets them.
  void ReleaseSharedFiles();
  int GetImportedCount() const { return m_imported.Count(); }

  // The movie's sprite library name: beside the movie's folder, "GfxPak\" NAME ".lib"; empty for a
  // movie without a folder. False when the name does not fit.
  static bool SpriteLibraryName(const char* movie, char* out, int outSize);
  bool LoadTexture(const char* name, bool flag);
  bool LoadSpriteLibrary(const char* name);

  // Appends the action (with the actions chained after it) at the end of the pending list; the
  // action when the list was empty, else null. Past kMaxPendingActions the actions are dropped.
  CZL_ZAction* QueueAction(CZL_ZAction* action);
  // Runs the pending actions in queue order (actions queued meanwhile too, up to
  // kMaxActionsPerPass): a "Delay" result sets the action aside for the next update, the others go
  // back to the pool.
  void RunPendingActions();
  CZL_ZAction* GetPendingActions() const { return m_pPending; }
  // Every pending and set-aside action goes back to the pool without running (a screen's reset).
  void ReleasePendingActions() { ReleaseActions(); }
  int CountPendingActions() const;
  CZL_ZAction* GetRunningAction() const { return m_pRunning; }
  // Removes the pending stops whose target is that of the action being run (a go-to to a label
  // plays on).
  void CancelPendingStops();
  // A sprite instance's timeline goes: the actions on it with it.
  void RemoveActionsFor(const SpritePlayback* playback);
  // A clip goes: the stack's values naming it become null objects.
  void ForgetObject(const IZL_ZActionScriptInterface* object);
  // Frozen: only the view sees time pass; the navigation's input gate is kept aside and closed.
  void Freeze();
  // The input gate the navigation had when the movie froze.
  bool GetSavedInputEnabled() const { return m_bSavedInputEnabled != 0; }
  void ResetAccumulator() { m_dAccumulator = 0.0; }
  // The movie's sounds stop; with hand over, playing menu voices go on in the player's slots.
  void StopSounds(bool handOver);
  CZL_ZSoundMng* GetSoundMng() const { return m_pSoundMng; }
  // Whether the movie's own stops (at its end, when rewound) hand its voices over (on when made).
  void SetSoundHandOver(bool on) { m_bSoundHandOver = on ? 1 : 0; }

  // The display list and action readers, and those of the later character kinds, take their slots
  // when the parser makes its readers.
  void InstallReaders(CZL_ZBinParser* parser);
  void SetHeaderValues(const Kzf::Header& header);

  const char* GetName() const { return m_pName != nullptr ? m_pName : ""; }
  KIV::int32 GetFileNumber() const { return m_iFileNumber; }
  void SetFileNumber(KIV::int32 number) { m_iFileNumber = number; }
  KIV::uint16 GetFrameCount() const { return m_uFrameCount; }
  float GetFrameRate() const { return m_fFrameRate; }
  CZL_ZPlayer* GetPlayer() const { return m_pPlayer; }
  CZL_ZBinParser* GetParser() const { return m_pParser; }
  CZL_ZCharacterMng* GetCharacterManager() const { return m_pCharacters; }
  CZL_ZTextDictionary* GetTextDictionary() const { return m_pTextDictionary; }
  UI::TextureManager* GetTextureManager() const { return m_pTextures; }
  CZL_ZMemoryPools* GetPools() const { return m_pPools; }
  CZL_ZDisplayList* GetDisplayList() const { return m_pDisplayList; }
  CZL_ZValueStack* GetValueStack() const { return m_pStack; }
  // The pad navigation and the screen transitions of the open movie (null while it is not open).
  CZL_ZNavigationMng* GetNavigationManager() const { return m_pNavigation; }
  CZL_ZTransitionMng* GetTransitionManager() const { return m_pTransitions; }
  IZL_ZMovieHost* GetHost() const { return m_pHost; }
  void SetHost(IZL_ZMovieHost* host) { m_pHost = host; }
  // The movie's view (owned: it goes with the movie); the attached flag says that it was told Init.
  CZL_ZView* GetView() const { return m_pView; }
  // The view held before is released.
  void SetView(CZL_ZView* view);
  bool IsViewAttached() const { return m_bViewAttached != 0; }
  void SetViewAttached(bool on) { m_bViewAttached = on ? 1 : 0; }
  double GetAccumulator() const { return m_dAccumulator; }
  void RequestClose() { m_bCloseRequest = 1; }
  void RequestRemove() { m_bRemoveRequest = 1; }
  bool IsActive() const { return m_bActive != 0; }
  void SetAlwaysStep(bool on) { m_bAlwaysStep = on ? 1 : 0; }
  void SetHoldAtEnd(bool on) { m_bHoldAtEnd = on ? 1 : 0; }
  bool IsHoldingAtEnd() const { return m_bHoldAtEnd != 0; }
  bool IsFrozen() const { return m_bFrozen != 0; }
  void Unfreeze() { m_bFrozen = 0; }
  bool IsCloseRequested() const { return m_bCloseRequest != 0; }
  KIV::int32 GetSharedRefCount() const { return m_iSharedRefCount; }
  void SetSharedRefCount(KIV::int32 count) { m_iSharedRefCount = count; }
  // While true the movie is being loaded for sharing (its first frame is not played yet).
  bool IsLoading() const { return m_bLoading != 0; }
  void SetLoading(bool on) { m_bLoading = on ? 1 : 0; }
  bool IsPreloaded() const { return m_bPreloaded != 0; }
  void SetPreloaded(bool on) { m_bPreloaded = on ? 1 : 0; }
  void SetReleaseCharacters(bool on) { m_bReleaseCharacters = on ? 1 : 0; }
  KIV::int32 GetLayer() const { return m_iLayer; }
  KIV::int32 GetSublayer() const { return m_iSublayer; }
  const KIV::CObjectId& GetRendererId() const { return m_rendererId; }
  void SetLayer(KIV::int32 layer, KIV::int32 sublayer) {
    m_iLayer = layer;
    m_iSublayer = sublayer;
  }
  void SetRendererId(const KIV::CObjectId& id) { m_rendererId = id; }
  bool IsModal() const { return m_bModal != 0; }
  void SetModal(bool on) { m_bModal = on ? 1 : 0; }
  void SetActive(bool on) { m_bActive = on ? 1 : 0; }
  // The lock byte of the movie's navigation: set while a modal movie above holds the input.
  KIV::uint8 GetNavigationLock() const { return m_bNavigationLock; }
  void SetNavigationLock(KIV::uint8 value) { m_bNavigationLock = value; }
  // No frame is pending any more; the next update starts over from the accumulator.
  void StopFrameProcessing() {
    m_bFramePending = 0;
    m_dAccumulator = 0.0;
  }
  // After the player closed it: a movie that is not preloaded is destroyed; a preloaded one is
  // rewound (restarted, its imports released, neither modal nor frozen) so that it opens again.
  void Release();

 private:
  // Open's steps before and after the file is read.
  bool Prepare(const char* name);
  bool Finish(bool opened);
  void ReleaseActions();
  void RestoreSetAside();

  KIV::uint8 m_bAlwaysStep = 0;
  KIV::int32 m_iFileNumber;
  char* m_pName = nullptr;
  KIV::uint16 m_uFrameCount = 0;
  KIV::uint16 m_uHeaderWords1[3] = {};
  KIV::uint16 m_uHeaderWords2[3] = {};
  float m_fFrameRate = 30.0f;
  KIV::uint8 m_bActive = 1;
  KIV::uint8 m_bFrozen = 0;
  KIV::uint8 m_bSavedInputEnabled = 1;
  KIV::uint8 m_bHoldAtEnd = 0;
  KIV::uint8 m_bCloseRequest = 0;
  CZL_ZPlayer* m_pPlayer;
  CZL_ZBinParser* m_pParser = nullptr;
  CZL_ZTextDictionary* m_pTextDictionary = nullptr;
  CZL_ZCharacterMng* m_pCharacters = nullptr;
  CZL_ZDisplayList* m_pDisplayList = nullptr;
  CZL_ZValueStack* m_pStack = nullptr;
  IZL_ZMovieHost* m_pHost = nullptr;
  CZL_ZNavigationMng* m_pNavigation = nullptr;
  CZL_ZTransitionMng* m_pTransitions = nullptr;
  CZL_ZView* m_pView = nullptr;
  KIV::uint8 m_bViewAttached = 0;
  CZL_ZMemoryPools* m_pPools = nullptr;
  // A double: in 32 bits 0.0167 + 0.05 s at 30 frames per second would make one frame, not two.
  double m_dAccumulator = 0.0;
  KIV::uint8 m_bFirstUpdate = 1;
  CZL_ZAction* m_pPending = nullptr;
  KIV::CGrowableArray<CZL_ZAction*> m_setAside;
  CZL_ZAction* m_pRunning = nullptr;
  KIV::uint8 m_bOverflowReported = 0;
  // Set when a pass ran out of its budget: the update runs no further pass.
  KIV::uint8 m_bPassLimitHit = 0;
  KIV::uint8 m_bRemoveRequest = 0;
  KIV::uint8 m_bPreloaded = 0;
  KIV::uint8 m_bReleaseCharacters = 1;
  KIV::int32 m_iLayer = 1;
  KIV::int32 m_iSublayer = 1;
  KIV::CObjectId m_rendererId;
  KIV::uint8 m_bFramePending = 0;
  KIV::uint8 m_bModal = 0;
  KIV::uint8 m_bNavigationLock = 0;
  KIV::int32 m_iSharedRefCount = 0;
  KIV::uint8 m_bLoading = 0;
  KIV::CGrowableArray<CZL_ZFlashFile*> m_imported;
  UI::TextureManager* m_pTextures = nullptr;
  CZL_ZSoundMng* m_pSoundMng = nullptr;
  KIV::uint8 m_bSoundHandOver = 1;
};
