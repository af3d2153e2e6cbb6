#pragma once
// SaveContentSource: lists saves of a package through the save system's flows. Every operation runs
// one flow of its category on the source's requester; Update follows the flow once per frame, hands
// the items and result word to the operation when it ends, and ends the operation itself.
//
// The requester's end events arrive on the save core's worker thread (OnCoreOperationEnd); a lost
// device marks the operation aborted and tells its abort listener there. The instance list is filled
// by the worker thread and read here under its lock.
#include <atomic>

#include "genericlib/events/Subscriber.h"
#include "kiv/core/MapArray.h"
#include "savesystem/content/ContentOperation.h"
#include "savesystem/content/ContentSource.h"
#include "savesystem/core/Enumeration.h"
#include "savesystem/core/Operation.h"

class SaveCategory;

namespace SaveSystem {
class BaseTargetBinder;
}

class SaveContentSource : public ContentSource, public SaveSystem::CoreOperationEndEvent {
 public:
  static const ClassID s_ClassID;

  // The source creator of the browser: null when the engine allocator has no memory.
  static SaveContentSource* Create(IContentCreator* creator, KIV::CEngine* engine);
  static ContentSource* CreateSource(IContentCreator* creator, KIV::CEngine* engine) { return Create(creator, engine); }

  SaveContentSource(IContentCreator* creator, KIV::CEngine* engine);
  ~SaveContentSource() override;
  const ClassID& GetClassID() const override;

  // A key the source does not hold answers "RESULT_STOP" at once (nothing runs).
  void CountAndCreate(const CObjectId& categoryKey, ContentOperation* operation) override;
  void Populate(const CObjectId& categoryKey, const ItemList& items, ContentOperation* operation) override;
  // A body item whose buffer the allocator refuses is skipped (logged); when nothing is left to load
  // the operation answers "RESULT_STOP" at once.
  void Load(const CObjectId& categoryKey, ContentItem* item, ContentOperation* operation) override;
  void RunCustom(const CObjectId& categoryKey, ContentItem* item, ContentOperation* operation) override;
  void RequestRefresh() override;
  // Unregisters the load's binders, empties the instance list, frees the load buffers and forgets the
  // operation.
  void EndOperation() override;
  void Update(float frameTime) override;
  bool IsBusy() const override;
  ContentCategory* CreateCategory() override;

  void OnCoreOperationEnd(SaveSystem::EResult result) override;

  // The word an ended flow reports.
  static const CObjectId& ResultWord(SaveSystem::EResult result, bool sourceLost);

  const SaveSystem::Requester& GetRequester() const { return m_Requester; }
  int GetRegisteredBinderCount() const { return m_Binders.Count(); }

 private:
  ContentOperation* CurrentOperation() const;
  bool StartWith(const CObjectId& categoryKey, ContentOperation* operation);
  void RunFlow(const CObjectId& flowId, const char* instanceName);
  void CreateNewItems(int count);
  void FillNewEntries(int count);
  void FillEntry(int index);
  void Report(ContentOperation* operation, SaveSystem::EResult result);
  void AddToFilter(const CObjectId& id);
  void FreeLoadBuffers();

  SaveSystem::Requester m_Requester;
  SubscriberHelper<SaveSystem::CoreOperationEndEvent> m_Subscription;
  SaveSystem::EnumerationList m_InstanceList;
  SaveCategory* m_pCategory = nullptr;
  std::atomic<ContentOperation*> m_pCountOperation{nullptr};
  std::atomic<ContentOperation*> m_pPopulateOperation{nullptr};
  std::atomic<ContentOperation*> m_pLoadOperation{nullptr};
  std::atomic<ContentOperation*> m_pCustomOperation{nullptr};
  ContentItem* m_pItem = nullptr;
  KIV::uint32 m_uCreatedCount = 0;
  SaveSystem::FileIdList m_FileFilter;
  SaveSystem::InstanceNameList m_NameList;
  KIV::MapArray<KIV::uint32, ContentItem*> m_IndexMap;
  KIV::CGrowableArray<SaveSystem::BaseTargetBinder*> m_Binders;
  KIV::CGrowableArray<KIV::uint8*> m_NarrowBuffers;
  KIV::CGrowableArray<char16_t*> m_WideBuffers;
  KIV::CGrowableArray<KIV::uint8*> m_RawBuffers;
  KIV::CGrowableArray<KIV::uint64*> m_SizeOuts;
  std::atomic<KIV::uint8> m_bSourceLost{0};
};
