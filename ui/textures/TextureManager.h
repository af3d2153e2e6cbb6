#pragma once
// UI::TextureManager: the sprites of one client, handed out by reference count. Sprites come from
// texture files (one whole-texture sprite named by the path), sprite libraries (".lib" tables that cut
// texture pages into named sprites) and textures made by code. With an asynchronous loader, files can
// be read on the resource worker thread; they become sprites in Update. Main thread only.
//
// Process-wide: the texture folder that relative texture paths are read from ("GfxPak" in the game)
// and, in official QA mode, a placeholder sprite answered for its id.
#include <string>

#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Types.h"
#include "ui/textures/TextureManagerAsyncLoader.h"

namespace KIV {
class CRenderDevice;
class ITexture;
}  // namespace KIV

namespace UI {

class SpriteEntry;
class SpriteTable;

class TextureManager {
 public:
  static constexpr int kEntryCapacity = 32;
  static constexpr int kLibraryCapacity = 32;
  static constexpr int kResultCapacity = 8;

  TextureManager(KIV::CRenderDevice* device, const char* name, TextureManagerAsyncLoader* loader);
  ~TextureManager();
  TextureManager(const TextureManager&) = delete;
  TextureManager& operator=(const TextureManager&) = delete;

  bool LoadTexture(const char* path, int flags, bool async);
  bool LoadTextureWithId(const char* path, const KIV::CObjectId& id, int flags, bool async);
  // Loads a library and its pages, or adds one reference to each sprite of a loaded one.
  bool LoadSpriteLibrary(const char* path, int flags, bool async);
  bool UnloadSpriteLibrary(const KIV::CObjectId& libraryId);
  // With one reference added; null for the empty id or an unknown one.
  SpriteEntry* FindSprite(const KIV::CObjectId& id);
  bool ReleaseTexture(const KIV::CObjectId& id);
  // A known id gets one more reference and the answer is false (the texture is not used).
  bool RegisterTexture(KIV::ITexture* texture, const KIV::CObjectId& id);
  bool IsPending(const KIV::CObjectId& id) const;
  bool IsTexturePending(const KIV::CObjectId& id) const { return IsPending(id); }
  // Turns finished asynchronous loads into sprites; once per frame.
  void Update();
  void UnloadAll();

  static void SetTextureFolder(const char* folder);
  static const char* GetTextureFolder();
  // The entry comes from FindSprite; the placeholder holds no reference of it.
  static void SetPlaceholder(const char* name, SpriteEntry* entry);
  static SpriteEntry* GetPlaceholder();
  static bool IsPlaceholder(const KIV::CObjectId& id);
  // The file a texture path is read from (the texture folder rule).
  static std::string PrefixedPath(const char* path);

  const char* GetName() const { return m_name.c_str(); }
  KIV::uint64 GetSerial() const { return m_serial; }
  int GetEntryCount() const { return m_entries.Count(); }
  // The entry's count, 0 for an unknown id (no reference taken).
  int GetCount(const KIV::CObjectId& id) const;
  bool IsLibraryLoaded(const KIV::CObjectId& libraryId) const { return m_libraries.Find(libraryId) != nullptr; }
  int GetPendingIdCount() const { return m_pending.Count(); }

 private:
  KIV::ITexture* LoadTextureFile(const char* path, const KIV::CObjectId& id, int flags, bool async, bool* queued);
  SpriteEntry* AddSprite(KIV::ITexture* texture, const KIV::CObjectId& id, const KIV::GVector2& uv0,
                         const KIV::GVector2& uv1, bool rotated, bool skinned);
  void MakePageSprites(const SpriteTable& table, int page, KIV::ITexture* texture);
  SpriteEntry* Entry(const KIV::CObjectId& id) const;
  void Destroy(const KIV::CObjectId& id);
  void RemovePending(const KIV::CObjectId& id);
  bool IsPendingId(const KIV::CObjectId& id) const;

  KIV::MapArray<KIV::CObjectId, SpriteEntry*, ::CObjectIdLess> m_entries;
  KIV::MapArray<KIV::CObjectId, bool, ::CObjectIdLess> m_libraries;
  KIV::CGrowableArray<KIV::CObjectId> m_pending;
  KIV::CRenderDevice* m_device;
  std::string m_name;
  KIV::uint64 m_serial;
  TextureManagerAsyncLoader* m_loader;
  KIV::CGrowableArray<TextureLoadResult> m_results;
};

}  // namespace UI
