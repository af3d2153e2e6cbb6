/*
 * Runs browsing jobs for registered clients and keeps the content sources they read from. Each
 * client works on one job at a time and destroys jobs and items at the end of its Step, not at the
 * moment they are handed over. LoadSources creates the sources and then feeds them their
 * configuration. After that, Update has to be called every frame to step the clients, update the
 * sources and delete released clients once they are idle.
 */
#include "savesystem/content/ContentBrowser.h"

#include "db/XmlColumns.h"
#include "genericlib/MemoryHelpers.h"
#include "savesystem/content/ContentCategory.h"
#include "savesystem/content/ContentIds.h"
#include "savesystem/content/ContentItem.h"
#include "savesystem/content/DiscContentSource.h"
#include "savesystem/content/SaveContentSource.h"

namespace {

ContentItem* ContentBrowserMakePicture(const char* name) { return PictureContent::Create(name); }

}  // namespace

ContentBrowsingJob::~ContentBrowsingJob() = default;

// --- clients

ContentBrowsingClient::~ContentBrowsingClient() {
  // Jobs handed over through Delete are owned and end here. Jobs still queued or finished are just
  // dropped from their lists and remain with whoever queued them.
  for (ContentBrowsingJob* job : m_Deleted) {
    job->OnEnded();
    MemDelete(job);
  }
  // Items still in the incoming list have to be moved first, or ReleaseItems would miss them.
  MoveIncomingReleases();
  ReleaseItems();
  m_Queue.Free();
  m_Finished.Free();
  m_Deleted.Free();
  m_ReleaseList.Free();
  m_IncomingReleases.Free();
}

bool ContentBrowsingClient::Queue(ContentBrowsingJob* job) { return job != nullptr && m_Queue.PushBack(job); }

// Takes ownership, but destroys the job later, in Step or the destructor. The job leaves the
// current slot and the other lists so that nothing reaches it after that. Handing over the same
// job twice is harmless and answers true.
bool ContentBrowsingClient::Delete(ContentBrowsingJob* job) {
  if (job == nullptr) return false;
  // A job handed over for deletion runs no more.
  if (job == m_pCurrent) m_pCurrent = nullptr;
  const int queued = m_Queue.Find(job);
  if (queued >= 0) m_Queue.EraseAt(queued);
  const int finished = m_Finished.Find(job);
  if (finished >= 0) m_Finished.EraseAt(finished);
  return m_Deleted.Find(job) >= 0 || m_Deleted.PushBack(job);
}

// The item is only noted here; the end of the next Step unloads and destroys it. A null item is
// dropped on the way.
bool ContentBrowsingClient::Release(ContentItem* item) { return m_IncomingReleases.PushBack(item); }

// Starting and updating are alternatives, so a Step does one or the other. A job that is done in
// frame 10 lets the next one start in frame 11 at the earliest, and later if the resource is still
// busy.
void ContentBrowsingClient::Step(float frameTime) {
  if (m_pCurrent != nullptr) {
    m_pCurrent->Update(frameTime);
    if (m_pCurrent->IsDone()) {
      m_Finished.PushBack(m_pCurrent);
      m_pCurrent = nullptr;
    }
  } else if (!m_Queue.IsEmpty() && !IsResourceBusy()) {
    m_pCurrent = m_Queue[0];
    m_Queue.EraseAt(0);
    m_pCurrent->Start(m_pSource);
  }
  while (!m_Finished.IsEmpty()) {
    ContentBrowsingJob* job = m_Finished[0];
    // The job leaves the list before OnEnded runs, so a callback that calls Delete on it finds it
    // in no list but the one for deletion, which is emptied next.
    m_Finished.EraseAt(0);
    job->OnEnded();
  }
  while (!m_Deleted.IsEmpty()) {
    ContentBrowsingJob* job = m_Deleted[0];
    m_Deleted.EraseAt(0);
    // A job that finished earlier has already had OnEnded and gets it again here, so an override
    // must cope with two calls.
    job->OnEnded();
    MemDelete(job);
  }
  MoveIncomingReleases();
  ReleaseItems();
}

void ContentBrowsingClient::MoveIncomingReleases() {
  while (!m_IncomingReleases.IsEmpty()) {
    ContentItem* item = m_IncomingReleases[0];
    if (item != nullptr) m_ReleaseList.PushBack(item);
    m_IncomingReleases.EraseAt(0);
  }
}

void ContentBrowsingClient::ReleaseItems() {
  while (!m_ReleaseList.IsEmpty()) {
    ContentItem* item = m_ReleaseList[0];
    m_ReleaseList.EraseAt(0);
    if (item == nullptr) continue;
    // Unload comes before destruction, while the item is still whole.
    item->Unload();
    MemDelete(item);
  }
}

// --- the browser

ContentBrowser::ContentBrowser() {
  m_Loaders.Reserve(4);
  m_ReleaseList.Reserve(4);
}

// Clients waiting for release are destroyed without further delay, and before the sources, so
// their jobs' OnEnded runs while the sources still exist. Clients still in m_Loaders are not owned
// and are left alone.
ContentBrowser::~ContentBrowser() {
  for (ReleaseEntry& entry : m_ReleaseList) MemDelete(entry.m_pObject);
  for (auto& entry : m_Sources) MemDelete(entry.value);
  m_Sources.Free();
  m_SourceCreators.Free();
  m_ItemCreators.Free();
  m_Loaders.Free();
  m_ReleaseList.Free();
}

// A later creator for the same class ID replaces the earlier one; a null creator is refused, which
// lets CreateItem call what it finds without a test.
bool ContentBrowser::RegisterItemCreator(const CObjectId& itemClassId, ItemCreator creator) {
  return creator != nullptr && m_ItemCreators.InsertOrAssign(itemClassId, creator) != nullptr;
}

bool ContentBrowser::RegisterSourceCreator(const CObjectId& sourceClassId, SourceCreator creator) {
  return creator != nullptr && m_SourceCreators.InsertOrAssign(sourceClassId, creator) != nullptr;
}

ContentItem* ContentBrowser::CreateItem(const CObjectId& itemClassId, const char* name) {
  ItemCreator* creator = m_ItemCreators.Find(itemClassId);
  return creator != nullptr ? (*creator)(name) : nullptr;
}

ContentSource* ContentBrowser::GetSource(const CObjectId& sourceClassId) const {
  ContentSource* const* source = m_Sources.Find(sourceClassId);
  return source != nullptr ? *source : nullptr;
}

// The creators receive m_pEngine, so it must be set before this runs. A second run replaces each
// source, which makes pointers obtained from GetSource invalid.
void ContentBrowser::CreateSources() {
  RegisterSourceCreator(DiscContentSource::s_ClassID.GetId(), &DiscContentSource::Create);
  RegisterSourceCreator(SaveContentSource::s_ClassID.GetId(), &SaveContentSource::CreateSource);
  for (auto& creator : m_SourceCreators) {
    ContentSource* source = creator.value(this, m_pEngine);
    if (source == nullptr) {
      ContentBrowserLog().Error("no memory for a content source");
      continue;
    }
    if (ContentSource** earlier = m_Sources.Find(creator.key)) {
      MemDelete(*earlier);
      *earlier = source;
    } else if (!m_Sources.Insert(creator.key, source).second) {
      MemDelete(source);
    }
  }
}

// The sources are created before the document is opened, because its entries are matched against
// existing sources. False therefore means that the sources exist but have no configuration.
bool ContentBrowser::LoadSources(KIV::CEngine* engine, const char* path) {
  m_pEngine = engine;
  RegisterItemCreator(PictureContent::s_ClassID.GetId(), &ContentBrowserMakePicture);
  CreateSources();

  CZL_XmlElement* root = nullptr;
  CZL_XmlDoc* document = path != nullptr ? DB::OpenXmlDocument(path, &root) : nullptr;
  if (document == nullptr) {
    ContentBrowserLog().Warning("%s cannot be read: the content sources have no categories", path != nullptr ? path : "");
    return false;
  }
  DB::ForEachChild(root, [this](CZL_XmlElement* child) {
    if (!ContentConfig::IsNamed(child, u"ContentSource")) return;
    const CObjectId key = ContentConfig::IdOf(ContentConfig::AttributeOf(child, u"key"));
    // An entry whose key matches no source is ignored.
    if (ContentSource* source = GetSource(key)) source->LoadConfig(child);
  });
  DB::CloseXmlDocument(document);
  return true;
}

// A client already in the list counts as success and is not added again, so it is stepped once per
// frame.
bool ContentBrowser::AddLoader(ContentBrowsingClient* client) {
  return client != nullptr && (m_Loaders.Find(client) >= 0 || m_Loaders.PushBack(client));
}

// Hands the client over for deletion. It leaves m_Loaders at once and gets no further Step; Update
// destroys it later. A client that was never added is accepted too.
bool ContentBrowser::ReleaseLoader(ContentBrowsingClient* client) {
  if (client == nullptr) return false;
  const int at = m_Loaders.Find(client);
  if (at >= 0) m_Loaders.EraseAt(at);
  ReleaseEntry entry;
  entry.m_pObject = client;
  return m_ReleaseList.PushBack(entry);
}

void ContentBrowser::Update(float frameTime) {
  for (int i = 0; i < m_Loaders.Count(); ++i) m_Loaders[i]->Step(frameTime);
  for (auto& source : m_Sources) source.value->Update(frameTime);
  for (int i = 0; i < m_ReleaseList.Count();) {
    ReleaseEntry& entry = m_ReleaseList[i];
    if (entry.m_pObject == nullptr) {
      m_ReleaseList.EraseAt(i);
      continue;
    }
    // Frames in which the client is busy do not count. With a counter starting at 0, an idle
    // client reaches 1 in the first Update and is deleted in the second.
    if (!entry.m_pObject->IsResourceBusy() && ++entry.m_uFrames >= 2) {
      // The entry is a reference into the array, so the pointer is copied before EraseAt makes
      // that reference stale. The index stays put because the next entry moves into this place.
      ContentBrowsingClient* client = entry.m_pObject;
      m_ReleaseList.EraseAt(i);
      MemDelete(client);
      continue;
    }
    ++i;
  }
}
