#pragma once
// UI::PageManger: the pages of one world render section. It loads pages with their resource
// dictionaries from page lists, updates them every frame and records the visible ones, in load
// order, into its own 2D renderer. Main thread only.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"

namespace KIV {
class CEngine;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace UI {

class MT_Renderer;
class Page;
class ResourceDictionary;
class VertexManager;

class PageManger {
 public:
  // One page file and its resource dictionary file (may be empty).
  struct PageEntry {
    KIV::TString<char> PageFileName;
    KIV::TString<char> ResourceFile;
    static KIV::Metadata::Class* GetMetadata();
  };
  // The pages of one render section, in order.
  struct PageList {
    KIV::TString<char> RenderSection;
    KIV::CGrowableArray<PageEntry> Entries;
    static KIV::Metadata::Class* GetMetadata();
  };
  // The root of a page list file.
  struct PageListCollection {
    KIV::CGrowableArray<PageList> Lists;  // key "PageList"
    static KIV::Metadata::Class* GetMetadata();
  };

  static constexpr const char* kRendererName = "UI_PageManager";
  static constexpr const char* kDefaultRenderSection = "GUI_NO_ZBUFFER";

  PageManger();
  ~PageManger();
  PageManger(const PageManger&) = delete;
  PageManger& operator=(const PageManger&) = delete;

  // managers: the three vertex managers of the renderer's ring.
  bool Init(KIV::CEngine* engine, VertexManager* managers);
  // Loads every entry in order; the ID of each page that loaded is appended to loaded. Returns the
  // number of entries.
  int LoadPageList(const PageList& list, KIV::CGrowableArray<CObjectId>& loaded);
  // The loaded page, or null (nothing is kept then).
  Page* LoadPage(const char* pageFile, const char* resourceFile);
  // The first page in load order with that ID, or null.
  Page* FindPage(const CObjectId& id) const;
  bool RemovePage(const CObjectId& id);
  void UpdateAndDraw(float frameTime);
  void UnloadAll();
  void Shutdown();

  MT_Renderer* GetRenderer() const { return m_pRenderer; }
  int GetPageCount() const { return m_Entries.Count(); }
  Page* GetPage(int index) const { return index >= 0 && index < m_Entries.Count() ? m_Entries[index].page : nullptr; }

 private:
  struct Entry {
    Page* page = nullptr;
    ResourceDictionary* dictionary = nullptr;
  };
  static void Unload(Entry& entry);
  void UnloadEntries();

  KIV::CGrowableArray<Entry> m_Entries;
  KIV::CEngine* m_pEngine = nullptr;
  MT_Renderer* m_pRenderer = nullptr;
};

}  // namespace UI
