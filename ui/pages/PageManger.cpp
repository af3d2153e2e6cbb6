/*
 * Loads UI pages from XML together with their resources, then updates, draws and unloads them as a
 * list of entries. A page file goes through ReadPage, which settles the class to create; LoadPage
 * stores the result as an entry, and Unload undoes a finished load. Fonts and textures go through
 * the shared Resources instance, and that step is skipped when there is none. Init must come
 * before any load, because pages are initialised with the engine it stores.
 */
#include "ui/pages/PageManger.h"

#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/Type.h"
#include "ui/pages/Page.h"
#include "ui/pages/ResourceDictionary.h"
#include "ui/render/MT_Renderer.h"
#include "ui/textures/Resources.h"
#include "ui/widgets/Skin.h"
#include "ui/widgets/Widget.h"
#include "xmllib/ZL_XmlDoc.h"

namespace UI {

namespace {

const KIV::LogContext& PagesLog() {
  static const KIV::LogContext log("/UI/PAGES");
  return log;
}

// The class a page file's root element creates: the page class or one derived from it. Null when its
// "ClassID" names anything else (a widget, an unknown class), so that the file is refused rather than
// read as a plain page.
const KIV::Metadata::Class* PageClassOf(CZL_XmlElement* root) {
  const KIV::Metadata::Class* pageClass = Page::GetMetadata();
  if (!root->HasAttribute(u"ClassID")) return pageClass;
  const KIV::Metadata::Class* resolved = XmlMetadataReader::ResolveElementClass(root, pageClass);
  // Getting the page class back does not prove that the id named it, so that case goes on to
  // compare the id itself.
  if (resolved != pageClass) return resolved;
  const char16_t* wide = root->GetAttributeW(u"ClassID");
  char text[XmlMetadataReader::kKeyTextLength + 1];
  int n = 0;
  // Stopping at kKeyTextLength leaves room for the terminator. Code units from 0x100 up cannot be
  // narrowed and become '?': an A followed by U+0416 gives "A?".
  for (; wide != nullptr && wide[n] != 0 && n < XmlMetadataReader::kKeyTextLength; ++n) {
    text[n] = wide[n] < 0x100 ? static_cast<char>(wide[n]) : '?';
  }
  text[n] = '\0';
  const KIV::Metadata::Property* key = pageClass->GetTypeKeyProperty();
  KIV::uint64 value = 0;
  if (key != nullptr && key->GetTypeHandler() != nullptr) key->GetTypeHandler()->FromString(&value, text, key);
  // Without a type handler value stays 0, which matches only a page class whose own key is 0.
  return value == pageClass->GetTypeKey() ? pageClass : nullptr;
}

Page* ReadPage(const char* path) {
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  if (manager == nullptr || path == nullptr || path[0] == '\0') return nullptr;
  CZL_XmlDoc* doc = manager->OpenDocument(path, true);
  if (doc == nullptr) return nullptr;
  Page* page = nullptr;
  if (manager->ReadOrWrite(doc, false) && doc->GetRoot() != nullptr) {
    const KIV::Metadata::Class* cls = PageClassOf(doc->GetRoot());
    if (cls == nullptr) {
      PagesLog().Warning("\"%s\": its ClassID names no page class", path);
    } else {
      XmlMetadataReader reader;
      // The cast relies on cls being the page class or one derived from it, as PageClassOf
      // requires.
      page = static_cast<Page*>(reader.ReadElement(doc->GetRoot(), nullptr, cls));
    }
  }
  // Reached on every path once the document is open, so a refused or unreadable file is closed
  // too. The elements are no longer needed, as the page has been built by now.
  manager->Close(doc);
  return page;
}

}  // namespace

PageManger::PageManger() : m_pRenderer(MemNew<MT_Renderer>()) {}

// After Shutdown the entry list is already empty, and UnloadEntries then only releases the skin's
// sprites again.
PageManger::~PageManger() {
  MemDelete(m_pRenderer);
  m_pRenderer = nullptr;
  UnloadEntries();
}

bool PageManger::Init(KIV::CEngine* engine, VertexManager* managers) {
  m_pEngine = engine;
  // The null test comes first, so a renderer that could not be allocated makes Init return false.
  return m_pRenderer != nullptr && m_pRenderer->Init(engine, kRendererName, 1024, 1, 1, managers);
}

int PageManger::LoadPageList(const PageList& list, KIV::CGrowableArray<CObjectId>& loaded) {
  for (const PageEntry& entry : list.Entries) {
    // A page that fails is skipped and the rest still load. With three entries, one of them
    // unreadable, two IDs are appended and 3 is returned.
    if (Page* page = LoadPage(entry.PageFileName.c_str(), entry.ResourceFile.c_str())) loaded.PushBack(page->ID);
  }
  return list.Entries.Count();
}

Page* PageManger::LoadPage(const char* pageFile, const char* resourceFile) {
  Resources* resources = Resources::GetInstance();
  ResourceDictionary* dictionary = nullptr;
  if (resourceFile != nullptr && resourceFile[0] != '\0') {
    XmlMetadataReader reader;
    dictionary = static_cast<ResourceDictionary*>(reader.ReadFile(resourceFile, nullptr, ResourceDictionary::GetMetadata()));
    if (dictionary == nullptr) {
      PagesLog().Warning("\"%s\": resource dictionary not read, page \"%s\" not loaded", resourceFile,
                         pageFile != nullptr ? pageFile : "");
      return nullptr;
    }
    // Loaded before the page file is read, so the fonts and textures are already requested when
    // the page's widgets are created.
    if (resources != nullptr) resources->LoadDictionary(*dictionary);
  }
  Page* page = ReadPage(pageFile);
  if (page == nullptr) {
    PagesLog().Warning("\"%s\": page not read", pageFile != nullptr ? pageFile : "");
    // Takes back the load above; no entry exists yet, so Unload cannot do it.
    if (dictionary != nullptr && resources != nullptr) resources->UnloadDictionary(*dictionary);
    MemDelete(dictionary);
    return nullptr;
  }
  if (page->GetResources() != nullptr && resources != nullptr) resources->LoadDictionary(*page->GetResources());
  Entry entry;
  entry.page = page;
  entry.dictionary = dictionary;
  if (!m_Entries.PushBack(entry)) {
    // The entry was not stored, so nothing else would free the page and the dictionary; Unload
    // also releases the resources of both dictionaries.
    Unload(entry);
    return nullptr;
  }
  // Comes last, when both dictionaries are loaded and the entry is in the list, so FindPage
  // already finds the page during its own Init.
  page->Init(m_pEngine);
  return page;
}

Page* PageManger::FindPage(const CObjectId& id) const {
  for (const Entry& entry : m_Entries) {
    if (entry.page != nullptr && entry.page->ID == id) return entry.page;
  }
  return nullptr;
}

bool PageManger::RemovePage(const CObjectId& id) {
  for (int i = 0; i < m_Entries.Count(); ++i) {
    if (m_Entries[i].page == nullptr || !(m_Entries[i].page->ID == id)) continue;
    // The pointers are copied out and the slot erased before unloading, so the list no longer
    // offers the page while it shuts down. Only the first match goes; a second page with the same
    // ID needs another call.
    Entry entry = m_Entries[i];
    m_Entries.EraseAt(i);
    Unload(entry);
    return true;
  }
  return false;
}

void PageManger::UpdateAndDraw(float frameTime) {
  // All pages are updated before any is drawn, invisible ones included, so a page's Update can
  // still change what a page earlier in the list shows this frame.
  for (int i = 0; i < m_Entries.Count(); ++i) {
    if (m_Entries[i].page != nullptr) m_Entries[i].page->Update(frameTime);
  }
  // Before the renderer's Init there are no lists to record into; the updates above have run all
  // the same.
  if (m_pRenderer == nullptr || m_pRenderer->GetRenderer(0) == nullptr) return;
  m_pRenderer->BeginFrame();
  for (int i = 0; i < m_Entries.Count(); ++i) {
    Page* page = m_Entries[i].page;
    if (page == nullptr || !page->Visible) continue;
    page->Prepare();
    Widget* root = page->GetRoot();
    // Tested after Prepare, so layout and scale stay current while the root is hidden. Leaving
    // before PushMatrix keeps pushes and pops paired.
    if (root == nullptr || !root->Visible) continue;
    m_pRenderer->PushMatrix(page->GetMatrix());
    root->Draw(m_pRenderer);
    m_pRenderer->PopMatrix();
  }
  m_pRenderer->EndFrame();
}

void PageManger::Unload(Entry& entry) {
  Resources* resources = Resources::GetInstance();
  // The embedded dictionary belongs to the page and is deleted by its Shutdown, so its resources
  // must be released first.
  if (entry.page != nullptr && entry.page->GetResources() != nullptr && resources != nullptr) {
    resources->UnloadDictionary(*entry.page->GetResources());
  }
  if (entry.dictionary != nullptr && resources != nullptr) resources->UnloadDictionary(*entry.dictionary);
  if (entry.page != nullptr) entry.page->Shutdown();
  MemDelete(entry.dictionary);
  MemDelete(entry.page);
  // Clears the pointers in the caller's entry, so unloading it a second time does nothing.
  entry = Entry();
}

void PageManger::UnloadEntries() {
  // By reference, so that Unload resets the stored entries and not copies.
  for (Entry& entry : m_Entries) Unload(entry);
  m_Entries.Clear();
  // The skin's focus bitmap holds a sprite of the UI texture manager too; it must let it go before
  // that manager is destroyed with the race.
  GameSkin::Instance().ReleaseSprites();
}

void PageManger::UnloadAll() { UnloadEntries(); }

void PageManger::Shutdown() {
  // The lists let go of the vertex managers here, while the renderer itself lives on until the
  // destructor.
  if (m_pRenderer != nullptr) m_pRenderer->DetachVertexManagers();
  UnloadAll();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* PageManger::PageEntry::GetMetadata() {
  using E = PageManger::PageEntry;
  return DescribeClass<E, 2>({"PageEntry"}, [](ClassProperties& p) {
    p.Add<GString>("PageFileName", offsetof(E, PageFileName), sizeof(GString));
    p.Add<GString>("ResourceFile", offsetof(E, ResourceFile), sizeof(GString));
  });
}

KIV::Metadata::Class* PageManger::PageList::GetMetadata() {
  using L = PageManger::PageList;
  return DescribeClass<L, 2>({"PageList"}, [](ClassProperties& p) {
    p.Add<GString>("RenderSection", offsetof(L, RenderSection), sizeof(GString));
    p.AddArray<PageManger::PageEntry>("Entries", offsetof(L, Entries), sizeof(L::Entries));
  });
}

KIV::Metadata::Class* PageManger::PageListCollection::GetMetadata() {
  using C = PageManger::PageListCollection;
  return DescribeClass<C, 1>({"PageListCollection"}, [](ClassProperties& p) {
    // The file key is "PageList" although the field is Lists; the offset must follow the field and
    // the key must follow the files.
    p.AddArray<PageManger::PageList>("PageList", offsetof(C, Lists), sizeof(C::Lists));
  });
}

#pragma GCC diagnostic pop

}  // namespace UI
