#pragma once
// The content browser: one source per source class (files on disc, saves), configured from
// "Data/ContentBrowser.xml", and the browsing clients (loaders) of the menus, stepped once per frame
// after the save system.
//   ContentBrowsingJob     one browsing request a client runs on its source;
//   ContentBrowsingClient  runs its queued jobs one at a time on its source, then ends and destroys
//                          the items handed over for release, in the order they came;
//   ContentBrowser         the singleton: creators, sources, clients and the clients being released.
// Main thread.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Singleton.h"
#include "kiv/core/Types.h"
#include "savesystem/content/ContentSource.h"

namespace KIV {
class CEngine;
}

class ContentBrowsingJob {
 public:
  virtual ~ContentBrowsingJob();
  // The job becomes the client's current one: it starts its operation on the source.
  virtual void Start(ContentSource* source) = 0;
  virtual void Update(float frameTime) = 0;
  virtual bool IsDone() const = 0;
  virtual void OnEnded() {}
};

class ContentBrowsingClient {
 public:
  explicit ContentBrowsingClient(ContentSource* source) : m_pSource(source) {}
  ContentBrowsingClient(const ContentBrowsingClient&) = delete;
  ContentBrowsingClient& operator=(const ContentBrowsingClient&) = delete;
  // Ends and destroys what is still handed over; queued jobs stay their owners'.
  virtual ~ContentBrowsingClient();

  // Runs the job after those queued before it (the client does not own it).
  bool Queue(ContentBrowsingJob* job);
  // Hands a job over to be ended and destroyed in the next step (it came from MemNew).
  bool Delete(ContentBrowsingJob* job);
  // Hands an item over to be ended and destroyed in the next step (null is accepted and skipped).
  bool Release(ContentItem* item);

  // The current job or the next one, the finished and deleted jobs, then the items handed over.
  void Step(float frameTime);
  // The items handed over since the last step join the release list, in order (nulls dropped).
  void MoveIncomingReleases();
  // Every item of the release list is ended (ContentItem::Unload), destroyed and freed, in order.
  void ReleaseItems();

  bool IsResourceBusy() const { return m_pSource != nullptr && m_pSource->IsBusy(); }
  ContentSource* GetSource() const { return m_pSource; }
  ContentBrowsingJob* GetCurrentJob() const { return m_pCurrent; }
  int GetQueuedCount() const { return m_Queue.Count(); }

 private:
  ContentSource* m_pSource;
  ContentBrowsingJob* m_pCurrent = nullptr;
  KIV::CGrowableArray<ContentBrowsingJob*> m_Queue;
  KIV::CGrowableArray<ContentBrowsingJob*> m_Finished;
  KIV::CGrowableArray<ContentBrowsingJob*> m_Deleted;
  KIV::CGrowableArray<ContentItem*> m_ReleaseList;
  KIV::CGrowableArray<ContentItem*> m_IncomingReleases;
};

class ContentBrowser : public KIV::TSingleton<ContentBrowser>, public IContentCreator {
 public:
  using SourceCreator = ContentSource* (*)(IContentCreator* creator, KIV::CEngine* engine);
  using ItemCreator = ContentItem* (*)(const char* name);
  static constexpr const char* kConfigFile = "Data/ContentBrowser.xml";

  ContentBrowser();
  ~ContentBrowser() override;
  ContentBrowser(const ContentBrowser&) = delete;
  ContentBrowser& operator=(const ContentBrowser&) = delete;

  // Registers the creators, makes one source per source creator and lets the configuration file
  // configure the sources it names. False when the file cannot be read (the sources stay without
  // categories).
  bool LoadSources(KIV::CEngine* engine, const char* path);
  // Registers the disc and save source creators, then makes one source per source creator, in
  // identifier order, replacing a source made earlier under the same identifier.
  void CreateSources();
  // The clients, the sources, then the clients being released (each destroyed on the second frame
  // in which its source is idle).
  void Update(float frameTime);

  ContentItem* CreateItem(const CObjectId& itemClassId, const char* name) override;

  ContentSource* GetSource(const CObjectId& sourceClassId) const;
  int GetSourceCount() const { return m_Sources.Count(); }
  bool RegisterItemCreator(const CObjectId& itemClassId, ItemCreator creator);
  bool RegisterSourceCreator(const CObjectId& sourceClassId, SourceCreator creator);

  // A client stepped every frame (the browser does not own it until it is released).
  bool AddLoader(ContentBrowsingClient* client);
  // Stops stepping the client and destroys it once its source has been idle for two frames (it
  // came from MemNew).
  bool ReleaseLoader(ContentBrowsingClient* client);
  int GetLoaderCount() const { return m_Loaders.Count(); }
  int GetReleasingCount() const { return m_ReleaseList.Count(); }

 private:
  struct ReleaseEntry {
    ContentBrowsingClient* m_pObject = nullptr;
    KIV::uint32 m_uFrames = 0;
  };

  KIV::MapArray<CObjectId, ContentSource*, CObjectIdLess> m_Sources;
  KIV::MapArray<CObjectId, SourceCreator, CObjectIdLess> m_SourceCreators;
  KIV::MapArray<CObjectId, ItemCreator, CObjectIdLess> m_ItemCreators;
  KIV::CGrowableArray<ContentBrowsingClient*> m_Loaders;
  KIV::CGrowableArray<ReleaseEntry> m_ReleaseList;
  KIV::CEngine* m_pEngine = nullptr;
};
