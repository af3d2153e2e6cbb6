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

class CZL_ZBinParser;
class CZL_ZCharacterMng;
class CZL_ZMemoryPools;
class CZL_ZPlayer;
class CZL_ZTextDictionary;
namespace UI {
class TextureManager;
}

class CZL_ZFlashFile : public IDrawable2D {
 public:
  static constexpr int kMaxNameLength = 255;
  static constexpr int kMaxFramesPerUpdate = 0xFFFF;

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

  // The readers of the later character kinds are installed here when the parser makes its readers.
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
  bool IsActive() const { return m_bActive != 0; }
  void SetAlwaysStep(bool on) { m_bAlwaysStep = on ? 1 : 0; }
  void SetHoldAtEnd(bool on) { m_bHoldAtEnd = on ? 1 : 0; }
  bool IsFrozen() const { return m_bFrozen != 0; }
  KIV::int32 GetSharedRefCount() const { return m_iSharedRefCount; }
  void SetSharedRefCount(KIV::int32 count) { m_iSharedRefCount = count; }
  // While true the movie is being loaded for sharing (its first frame is not played yet).
  bool IsLoading() const { return m_bLoading != 0; }
  void SetLoading(bool on) { m_bLoading = on ? 1 : 0; }
  bool IsPreloaded() const { return m_bPreloaded != 0; }
  void SetPreloaded(bool on) { m_bPreloaded = on ? 1 : 0; }
  KIV::int32 GetLayer() const { return m_iLayer; }
  KIV::int32 GetSublayer() const { return m_iSublayer; }
  const KIV::CObjectId& GetRendererId() const { return m_rendererId; }

 private:
  // Open's steps before and after the file is read.
  bool Prepare(const char* name);
  bool Finish(bool opened);

  KIV::uint8 m_bAlwaysStep = 0;
  KIV::int32 m_iFileNumber;
  char* m_pName = nullptr;
  KIV::uint16 m_uFrameCount = 0;
  KIV::uint16 m_uHeaderWords1[3] = {};
  KIV::uint16 m_uHeaderWords2[3] = {};
  float m_fFrameRate = 30.0f;
  KIV::uint8 m_bActive = 1;
  KIV::uint8 m_bFrozen = 0;
  KIV::uint8 m_bHoldAtEnd = 0;
  KIV::uint8 m_bCloseRequest = 0;
  CZL_ZPlayer* m_pPlayer;
  CZL_ZBinParser* m_pParser = nullptr;
  CZL_ZTextDictionary* m_pTextDictionary = nullptr;
  CZL_ZCharacterMng* m_pCharacters = nullptr;
  CZL_ZMemoryPools* m_pPools = nullptr;
  float m_fAccumulator = 0.0f;
  KIV::uint8 m_bFirstUpdate = 1;
  KIV::uint8 m_bRemoveRequest = 0;
  KIV::uint8 m_bPreloaded = 0;
  KIV::uint8 m_bReleaseCharacters = 1;
  KIV::int32 m_iLayer = 1;
  KIV::int32 m_iSublayer = 1;
  KIV::CObjectId m_rendererId;
  KIV::uint8 m_bFramePending = 0;
  KIV::uint8 m_bModal = 0;
  KIV::int32 m_iSharedRefCount = 0;
  KIV::uint8 m_bLoading = 0;
  KIV::CGrowableArray<CZL_ZFlashFile*> m_imported;
  UI::TextureManager* m_pTextures = nullptr;
};
