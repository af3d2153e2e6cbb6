#pragma once
// CZL_FlinxPreloader: the menu resources loaded ahead of use, in named groups (preload contexts) read
// from preload files by content package ("Data\PreloadFiles.xml" under the default content, and the
// "MenuPreload" files of content packages). One kind of resource of one context is preloaded or
// unloaded on request: files into the RAM drive, movie pages, textures and sprite libraries, fonts
// and text dictionaries. The preloader keeps no notion of a loaded context: callers keep preloads
// and unloads of a context balanced.
#include <map>
#include <string>

#include "genericlib/CObjectId.h"
#include "genericlib/modules/ModuleInterfaces.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Singleton.h"
#include "kiv/core/Types.h"

class CZL_RamDrive;
class CZL_ZPlayer;
class CZL_XmlElement;

// One preloadable resource; which fields count depends on its list.
struct CZL_PreloadedResourceInfo {
  std::string name;
  // Pages: the preloaded movie's id (0: none) and the page type (0-3).
  KIV::int32 handle = 0;
  KIV::int32 pageType = 0;
  // Textures: 0 sprite library, 1 direct texture, 2 texture set.
  KIV::int32 textureKind = 0;
  // Textures: the name's identifier; fonts: the loaded font's (the empty-name one until loaded).
  CObjectId identifier;
  KIV::uint8 loaded = 0;
};

class CZL_PreloadedResourceInfoArray {
 public:
  using Callback = void (*)(CZL_PreloadedResourceInfo& entry);

  CZL_PreloadedResourceInfoArray() = default;
  CZL_PreloadedResourceInfoArray(Callback preload, Callback unload) : m_preload(preload), m_unload(unload) {}

  void Add(const CZL_PreloadedResourceInfo& entry);
  // The list's callback over its entries in order (nothing without one).
  void Preload();
  void Unload();
  int Count() const { return m_entries.Count(); }
  CZL_PreloadedResourceInfo& operator[](int index) { return m_entries[index]; }
  const CZL_PreloadedResourceInfo& operator[](int index) const { return m_entries[index]; }

 private:
  KIV::CGrowableArray<CZL_PreloadedResourceInfo> m_entries;
  Callback m_preload = nullptr;
  Callback m_unload = nullptr;
};

struct CZL_PreloadContext {
  CObjectId key;
  CZL_PreloadedResourceInfoArray files;
  CZL_PreloadedResourceInfoArray pages;
  CZL_PreloadedResourceInfoArray textures;
  CZL_PreloadedResourceInfoArray fonts;
  CZL_PreloadedResourceInfoArray texts;

  // Empty lists with their fixed callbacks.
  CZL_PreloadContext();
};

class CZL_FlinxPreloader : public IDataContentList {
 public:
  static constexpr const char* kFileName = "Data\\PreloadFiles.xml";
  static constexpr const char* kContentKind = "MenuPreload";
  static constexpr int kMaxKeyLength = 31;
  // A page listed more often than this is refused (a typing error would allocate without end).
  static constexpr int kMaxInstances = 256;
  enum PageType { kFilesNoRes = 0, kFilesAndRes = 1, kPageInMemory = 2, kLibrary = 3 };
  enum TextureKind { kSpriteLibrary = 0, kDirectTexture = 1, kTextureSet = 2 };

  static CZL_FlinxPreloader* GetInstance() { return KIV::TSingleton<CZL_FlinxPreloader>::GetInstance(); }

  CZL_FlinxPreloader() = default;
  ~CZL_FlinxPreloader() override;
  CZL_FlinxPreloader(const CZL_FlinxPreloader&) = delete;
  CZL_FlinxPreloader& operator=(const CZL_FlinxPreloader&) = delete;

  // The player and RAM drive the callbacks use (process-wide).
  static void SetPlayer(CZL_ZPlayer* player, CZL_RamDrive* drive);
  static CZL_ZPlayer* GetPlayer();
  static CZL_RamDrive* GetRamDrive();

  // Reads a preload file into the content's contexts (they replace what the content held when the
  // file has at least one). Nothing is loaded. False when the file cannot be read.
  bool LoadContent(const char* fileName, const CObjectId& content, const char* unused);
  // Unloads everything of the content and forgets it.
  void UnloadContent(const CObjectId& content);
  bool LoadPackage(const char* path, const CObjectId& package, const char* elementName) override {
    return LoadContent(path, package, elementName);
  }
  void RemovePackage(const CObjectId& package) override { UnloadContent(package); }

  // One list of the context of that key, in every content that has it, in content order.
  void PreloadFiles(const CObjectId& key);
  void PreloadPages(const CObjectId& key);
  void PreloadResources(const CObjectId& key);
  void PreloadFonts(const CObjectId& key);
  void PreloadTexts(const CObjectId& key);
  void UnloadFiles(const CObjectId& key);
  void UnloadPages(const CObjectId& key);
  void UnloadResources(const CObjectId& key);
  void UnloadFonts(const CObjectId& key);
  void UnloadTexts(const CObjectId& key);
  void UnloadAll();

  int GetContentCount() const { return static_cast<int>(m_contents.size()); }
  // Null when the content has no context of that key.
  CZL_PreloadContext* FindContext(const CObjectId& content, const CObjectId& key);

  // The callbacks of the lists.
  static void PreloadFile(CZL_PreloadedResourceInfo& entry);
  static void UnloadFile(CZL_PreloadedResourceInfo& entry);
  static void PreloadPage(CZL_PreloadedResourceInfo& entry);
  static void UnloadPage(CZL_PreloadedResourceInfo& entry);
  static void PreloadTexture(CZL_PreloadedResourceInfo& entry);
  static void UnloadTexture(CZL_PreloadedResourceInfo& entry);
  static void PreloadFont(CZL_PreloadedResourceInfo& entry);
  static void UnloadFont(CZL_PreloadedResourceInfo& entry);
  static void PreloadText(CZL_PreloadedResourceInfo& entry);
  static void UnloadText(CZL_PreloadedResourceInfo& entry);

 private:
  using Contexts = std::map<CObjectId, CZL_PreloadContext, CObjectIdLess>;
  using ListOf = CZL_PreloadedResourceInfoArray CZL_PreloadContext::*;
  void ForKey(const CObjectId& key, ListOf list, bool preload);
  static void UnloadContexts(Contexts& contexts);
  static void ReadEntry(CZL_XmlElement* element, const char* fileName, CZL_PreloadContext& context);

  std::map<CObjectId, Contexts, CObjectIdLess> m_contents;
};
