/*
 * Drives the save system's flows on behalf of the content browser. A request picks its category
 * through StartWith, stores the operation in the slot for its kind, sets up the requester and
 * calls RunFlow. Update then polls the requester's result, passes on list entries while they
 * arrive, and finally reports and calls EndOperation, which clears the state shared by all
 * requests. The operation slots and the lost-source flag are atomic because the save core's worker
 * thread uses them as well.
 */
#include "savesystem/content/SaveContentSource.h"

#include <cstring>
#include <new>

#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Allocator.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "savesystem/binders/Binders.h"
#include "savesystem/content/ContentCategory.h"
#include "savesystem/content/ContentIds.h"
#include "savesystem/content/ContentItem.h"
#include "savesystem/layer/SaveSystemLayer.h"

using SaveSystem::EResult;

const ClassID SaveContentSource::s_ClassID("SaveContentSource", &ContentSource::s_ClassID);

namespace {

// A zeroed block of count elements of size bytes, null when the allocator refuses it (or it is empty).
void* SaveSourceAllocateZeroed(KIV::uint64 count, size_t size) {
  // The division keeps count * size from overflowing: with a 64-bit size_t and 2-byte elements, a
  // count above 9223372036854775807 is refused. It needs a size other than 0.
  if (count == 0 || count > static_cast<KIV::uint64>(SIZE_MAX) / size) return nullptr;
  return KIV::IAllocator::Instance()->AllocateZeroed(static_cast<size_t>(count), size, "", 0, "");
}

// Accepts null, so the error paths in Load can pass whatever they managed to allocate.
void SaveSourceFree(void* block) {
  if (block != nullptr) KIV::IAllocator::Instance()->Free(block, "", 0, "", KIV::kAllocObject);
}

SaveSystem::SaveSystemLayer* SaveSourceLayer() {
  return SaveSystem::SaveSystemLayer::HasInstance() ? SaveSystem::SaveSystemLayer::GetInstance() : nullptr;
}

}  // namespace

SaveContentSource* SaveContentSource::Create(IContentCreator* creator, KIV::CEngine* engine) {
  void* block = KIV::IAllocator::Instance()->Allocate(sizeof(SaveContentSource), "", 0, "", KIV::kAllocObject);
  if (block == nullptr) return nullptr;
  return new (block) SaveContentSource(creator, engine);
}

SaveContentSource::SaveContentSource(IContentCreator* creator, KIV::CEngine* engine)
    : ContentSource(creator, engine), m_Subscription(this) {
  // m_Requester is declared before m_Subscription, so it is constructed first and destroyed after
  // it.
  m_Subscription.Subscribe(&m_Requester);
}

SaveContentSource::~SaveContentSource() {
  // A flow still running keeps the requester: it must not outlive the source.
  if (SaveSystem::SaveSystemLayer* layer = SaveSourceLayer()) {
    if (m_Requester.m_eFlowResult == SaveSystem::NOT_STARTED) {
      ContentSourceLog().Warning("the save source goes while its flow runs: the flow is stopped");
      // The wait must come before EndOperation below, which frees the buffers that the flow's
      // binders fill.
      layer->WaitForOperation();
      layer->Reset();
    }
  }
  EndOperation();
  m_Subscription.UnsubscribeAll();
  m_FileFilter.Free();
  m_NameList.Free();
  m_IndexMap.Free();
  m_Binders.Free();
}

const ClassID& SaveContentSource::GetClassID() const { return s_ClassID; }

ContentCategory* SaveContentSource::CreateCategory() {
  void* block = KIV::IAllocator::Instance()->Allocate(sizeof(SaveCategory), "", 0, "", KIV::kAllocObject);
  return block != nullptr ? new (block) SaveCategory : nullptr;
}

// Takes the first filled slot. It is called from OnCoreOperationEnd on the worker thread, which is
// why the slots are atomic.
ContentOperation* SaveContentSource::CurrentOperation() const {
  if (ContentOperation* op = m_pCountOperation.load()) return op;
  if (ContentOperation* op = m_pPopulateOperation.load()) return op;
  if (ContentOperation* op = m_pLoadOperation.load()) return op;
  return m_pCustomOperation.load();
}

// Gate for every request: true means that m_pCategory is set and the operation is not null, and
// the code after it relies on both. On failure m_pCategory is null and an operation, if given,
// already has its result.
bool SaveContentSource::StartWith(const CObjectId& categoryKey, ContentOperation* operation) {
  m_pCategory = static_cast<SaveCategory*>(FindCategory(categoryKey));
  if (m_pCategory != nullptr && operation != nullptr) {
    m_bBusy = 1;
    return true;
  }
  ContentSourceLog().Warning("the save source has no category %016llx (or no operation)",
                             static_cast<unsigned long long>(categoryKey.ToUInt64()));
  if (operation != nullptr) operation->SetResult(ContentBrowserIds::RESULT_STOP);
  m_pCategory = nullptr;
  return false;
}

// Needs m_pCategory, so call it only after StartWith succeeded. A flow that cannot run is recorded
// as UNAVAILABLE in the requester, so the next Update ends the operation by the same path as a
// finished flow and reports RESULT_STOP.
void SaveContentSource::RunFlow(const CObjectId& flowId, const char* instanceName) {
  SaveSystem::SaveSystemLayer* layer = SaveSourceLayer();
  if (layer == nullptr) {
    m_Requester.m_eFlowResult = SaveSystem::UNAVAILABLE;
    return;
  }
  layer->RunPackageFlow(&m_Requester, m_pCategory->m_PackageId, flowId, instanceName);
  // A flow that cannot start while another runs leaves the requester untouched: it has ended.
  if (m_Requester.m_eFlowResult == SaveSystem::NONE) m_Requester.m_eFlowResult = SaveSystem::UNAVAILABLE;
}

// Keeps the filter sorted and free of duplicates. With 2, 5, 9 in it, adding 7 stops at index 2
// and gives 2, 5, 7, 9; adding 5 stops at index 1 and changes nothing.
void SaveContentSource::AddToFilter(const CObjectId& id) {
  int at = 0;
  CObjectIdLess less;
  while (at < m_FileFilter.Count() && less(m_FileFilter[at], id)) ++at;
  if (at < m_FileFilter.Count() && m_FileFilter[at] == id) return;
  m_FileFilter.Insert(at, id);
}

void SaveContentSource::CountAndCreate(const CObjectId& categoryKey, ContentOperation* operation) {
  if (!StartWith(categoryKey, operation)) return;
  m_uCreatedCount = 0;
  // The slot is filled before the flow starts, since the worker thread may look for the current
  // operation as soon as the flow runs.
  m_pCountOperation = operation;
  m_Requester.m_pEnumerationList = &m_InstanceList;
  RunFlow(m_pCategory->m_CountFlow, nullptr);
}

void SaveContentSource::Populate(const CObjectId& categoryKey, const ItemList& items, ContentOperation* operation) {
  if (!StartWith(categoryKey, operation)) return;
  m_uCreatedCount = 0;
  m_pPopulateOperation = operation;
  // The flow is asked only for the elements that the category's header names.
  for (const auto& header : m_pCategory->m_HeaderStructure) AddToFilter(header.key);
  for (int j = 0; j < items.Count(); ++j) {
    ContentItem* item = items[j];
    // Item j and name j share one index, and FillEntry later pairs list entry j with item j. A
    // null item therefore still takes its place, with an empty name, or all later pairs would
    // shift.
    m_IndexMap.InsertOrAssign(static_cast<KIV::uint32>(j), item);
    m_NameList.PushBack(SaveSystem::InstanceName(item != nullptr ? item->GetName() : ""));
  }
  m_Requester.m_pEnumerationList = &m_InstanceList;
  m_Requester.m_pFileFilter = &m_FileFilter;
  m_Requester.m_pNameList = &m_NameList;
  RunFlow(m_pCategory->m_EnumFlow, nullptr);
}

// Makes one target binder for each body item, registers it and puts its key in the file filter,
// then starts the load flow. The source keeps the text and raw buffers in its own lists until
// EndOperation, as the binders only point at them.
void SaveContentSource::Load(const CObjectId& categoryKey, ContentItem* item, ContentOperation* operation) {
  if (!StartWith(categoryKey, operation)) return;
  m_pLoadOperation = operation;
  m_pItem = item;
  SaveSystem::SaveSystemLayer* layer = SaveSourceLayer();
  bool refused = false;
  for (const auto& body : m_pCategory->m_BodyStructure) {
    const SaveCategory::BodyItem& bodyItem = body.value;
    SaveSystem::BaseTargetBinder* binder = nullptr;
    if (bodyItem.m_TypeId == SaveCategory::kTypeString || bodyItem.m_TypeId == SaveCategory::kTypeWString) {
      const bool wide = bodyItem.m_TypeId == SaveCategory::kTypeWString;
      // m_uiMaxSize counts characters: a wide text of 100 gets 200 bytes where char16_t has 2, and
      // the capacity set below stays 100.
      void* buffer = SaveSourceAllocateZeroed(bodyItem.m_uiMaxSize, wide ? sizeof(char16_t) : 1);
      auto* text = buffer != nullptr ? MemNew<SaveSystem::TextTargetBinder>() : nullptr;
      if (text == nullptr) {
        SaveSourceFree(buffer);
        refused = true;
        ContentSourceLog().Error("no buffer of %llu characters for a save text",
                                 static_cast<unsigned long long>(bodyItem.m_uiMaxSize));
        continue;
      }
      if (wide) {
        text->m_pWideBuffer = static_cast<char16_t*>(buffer);
        m_WideBuffers.PushBack(text->m_pWideBuffer);
      } else {
        text->m_pByteBuffer = static_cast<KIV::uint8*>(buffer);
        m_NarrowBuffers.PushBack(text->m_pByteBuffer);
      }
      text->m_uiCapacity = bodyItem.m_uiMaxSize;
      binder = text;
    } else if (bodyItem.m_TypeId == SaveCategory::kTypeRawBuffer) {
      auto* buffer = static_cast<KIV::uint8*>(SaveSourceAllocateZeroed(bodyItem.m_uiMaxSize, 1));
      auto* sizeOut = buffer != nullptr ? static_cast<KIV::uint64*>(SaveSourceAllocateZeroed(1, sizeof(KIV::uint64))) : nullptr;
      // Each allocation is tried only if the one before it worked, so a null binder covers all
      // three failures and the cleanup frees what exists.
      auto* raw = sizeOut != nullptr ? MemNew<SaveSystem::RawBufferTargetBinder>() : nullptr;
      if (raw == nullptr) {
        SaveSourceFree(buffer);
        SaveSourceFree(sizeOut);
        refused = true;
        ContentSourceLog().Error("no buffer of %llu bytes for a save's raw data",
                                 static_cast<unsigned long long>(bodyItem.m_uiMaxSize));
        continue;
      }
      raw->SetBuffer(buffer, bodyItem.m_uiMaxSize, sizeOut);
      m_RawBuffers.PushBack(buffer);
      // Pushed together with the buffer, so both lists use the same index. The size starts at 0
      // because its block is zeroed.
      m_SizeOuts.PushBack(sizeOut);
      binder = raw;
    } else if (bodyItem.m_TypeId == SaveCategory::kTypeMetadata) {
      void* object = nullptr;
      const KIV::Metadata::Class* type = nullptr;
      KIV::MetadataRegistry::GetInstance()->FindEntry(bodyItem.m_CustomTypeId.ToUInt64(), &object, &type);
      auto* metadata = type != nullptr && type->GetInstancer() != nullptr ? MemNew<SaveSystem::MetadataTargetBinder>() : nullptr;
      // Does not set refused: a load whose only items are skipped here still runs its flow, with
      // an empty filter.
      if (metadata == nullptr) {
        ContentSourceLog().Warning("no object can be made for a save's metadata item");
        continue;
      }
      metadata->SetObject(nullptr, type, true);
      binder = metadata;
    } else {
      continue;
    }
    if (layer != nullptr && layer->RegisterBinder(m_pCategory->m_PackageId, body.key, binder)) {
      // Only keys with a registered binder enter the filter, so the flow is not asked for data
      // that has no target.
      AddToFilter(body.key);
      m_Binders.PushBack(binder);
    } else if (layer != nullptr) {
      layer->UnregisterBinder(binder);  // destroys a binder the registry does not hold
    } else {
      MemDelete(binder);
    }
  }
  // Stops early only if an allocation failed and no item was registered; with one item left the
  // flow still runs. The return is needed because EndOperation clears m_pCategory, which RunFlow
  // uses.
  if (refused && m_FileFilter.IsEmpty()) {
    operation->SetResult(ContentBrowserIds::RESULT_STOP);
    EndOperation();
    return;
  }
  m_Requester.m_pFileFilter = &m_FileFilter;
  RunFlow(m_pCategory->m_LoadFlow, item != nullptr ? item->GetName() : nullptr);
}

void SaveContentSource::RunCustom(const CObjectId& categoryKey, ContentItem* item, ContentOperation* operation) {
  if (!StartWith(categoryKey, operation)) return;
  m_pCustomOperation = operation;
  // The custom action is the category's delete flow; its DELETED result becomes RESULT_DELETED in
  // ResultWord.
  RunFlow(m_pCategory->m_DeleteFlow, item != nullptr ? item->GetName() : nullptr);
}

void SaveContentSource::RequestRefresh() {
  ContentSource::RequestRefresh();
  // NONE means that no flow was put on the requester, so there is nothing to cancel.
  if (m_Requester.m_eFlowResult != SaveSystem::NONE) m_Requester.m_bCancelRequested = true;
}

bool SaveContentSource::IsBusy() const {
  if (m_bBusy != 0) return true;
  SaveSystem::SaveSystemLayer* layer = SaveSourceLayer();
  // Asks about the layer as a whole, not about this requester, so the source can be busy with no
  // operation of its own.
  return layer != nullptr && layer->IsFlowRunning();
}

// Handles only the entries that arrived since the last call: with m_uCreatedCount at 3 and a count
// of 5 it visits 3 and 4, then stores 5. Skipped entries count as visited and are not tried again.
// Items keep their entry's index, so a skipped entry leaves a gap.
void SaveContentSource::CreateNewItems(int count) {
  ContentOperation* operation = m_pCountOperation.load();
  for (int i = static_cast<int>(m_uCreatedCount); i < count; ++i) {
    const SaveSystem::SaveListEntry* entry = m_InstanceList.GetAt(static_cast<unsigned>(i));
    if (entry == nullptr || m_pCreator == nullptr) continue;
    ContentItem* item = m_pCreator->CreateItem(m_pCategory->m_ContentClassId, entry->GetInstanceName());
    if (item == nullptr) continue;
    if (entry->m_iState == SaveSystem::SaveListEntry::kNotPresent) {
      MemDelete(item);
      continue;
    }
    if (entry->m_iState == SaveSystem::SaveListEntry::kDamaged) item->SetCorrupted(true);
    operation->AddItem(static_cast<KIV::uint32>(i), item);
  }
  if (count > static_cast<int>(m_uCreatedCount)) m_uCreatedCount = static_cast<KIV::uint32>(count);
}

void SaveContentSource::FillEntry(int index) {
  ContentOperation* operation = m_pPopulateOperation.load();
  const int at = m_IndexMap.IndexOf(static_cast<KIV::uint32>(index));
  // No item was given for this index, or it was null: there is nothing to fill.
  if (at < 0 || m_IndexMap[at].value == nullptr) return;
  ContentItem* item = m_IndexMap[at].value;
  const SaveSystem::SaveListEntry* entry = m_InstanceList.GetAt(static_cast<unsigned>(index));
  if (entry == nullptr) return;
  if (entry->m_iState == SaveSystem::SaveListEntry::kValid) {
    ContentOperation::HeaderFieldList fields;
    // An entry of another kind gives null here; its fields then carry just their ids.
    const auto* instance = dynamic_cast<const SaveSystem::EnumeratedInstance*>(entry);
    for (const auto& header : m_pCategory->m_HeaderStructure) {
      ContentOperation::HeaderField field;
      field.m_ItemId = header.key;
      if (instance != nullptr) {
        // Points into the entry's own buffer, which lives until the instance list is emptied in
        // EndOperation.
        field.m_pData = instance->GetElementData(header.key);
        field.m_uiSize = instance->GetElementSize(header.key);
      }
      fields.PushBack(field);
    }
    // The header is read before the item is marked ready, so a ready item already has its data.
    operation->ReadHeader(item, fields);
    operation->MarkReady(static_cast<KIV::uint32>(index));
  } else if (entry->m_iState == SaveSystem::SaveListEntry::kNotPresent) {
    // Leaves the map before it is deleted, so that the map holds no pointer to a dead item.
    m_IndexMap.EraseAt(at);
    MemDelete(item);
  } else {
    // Reached for kDamaged and also for kUnset, the state an entry has until one is assigned.
    item->SetCorrupted(true);
    operation->MarkReady(static_cast<KIV::uint32>(index));
  }
}

// Shares m_uCreatedCount with CreateNewItems, which is why both CountAndCreate and Populate set it
// to 0 first.
void SaveContentSource::FillNewEntries(int count) {
  for (int i = static_cast<int>(m_uCreatedCount); i < count; ++i) FillEntry(i);
  if (count > static_cast<int>(m_uCreatedCount)) m_uCreatedCount = static_cast<KIV::uint32>(count);
}

const CObjectId& SaveContentSource::ResultWord(EResult result, bool sourceLost) {
  // A lost source outranks the flow's own result, even SUCCESS.
  if (sourceLost) return ContentBrowserIds::RESULT_SOURCE_INVALID;
  if (result == SaveSystem::SUCCESS) return ContentBrowserIds::RESULT_PROCEED;
  if (result == SaveSystem::DELETED) return ContentBrowserIds::RESULT_DELETED;
  return ContentBrowserIds::RESULT_STOP;
}

void SaveContentSource::Report(ContentOperation* operation, EResult result) {
  // An aborted flow also switches autosave off, before the operation gets its result.
  if (result == SaveSystem::ABORTED) {
    if (SaveSystem::SaveSystemLayer* layer = SaveSourceLayer()) layer->SetAutosaveEnabled(false, false);
  }
  if (operation != nullptr) operation->SetResult(ResultWord(result, m_bSourceLost.load() != 0));
}

void SaveContentSource::Update(float) {
  ContentOperation* count = m_pCountOperation.load();
  ContentOperation* populate = m_pPopulateOperation.load();
  if (count != nullptr && count->m_bIgnore == 0) CreateNewItems(m_InstanceList.Count());
  if (populate != nullptr && populate->m_bIgnore == 0) FillNewEntries(m_InstanceList.Count());
  const EResult result = m_Requester.m_eFlowResult;
  // NONE means no flow and NOT_STARTED one that has not ended; any other value is final.
  if (result == SaveSystem::NONE || result == SaveSystem::NOT_STARTED) return;

  if (count != nullptr) {
    // Looks at the list again because entries may have arrived between the first look and the
    // reading of the result. If 4 were there and a fifth came just before SUCCESS, it is picked up
    // here. An ignored operation gets no items but still gets its result.
    if (count->m_bIgnore == 0 && result == SaveSystem::SUCCESS) CreateNewItems(m_InstanceList.Count());
    Report(count, result);
  } else if (populate != nullptr) {
    if (populate->m_bIgnore == 0 && result == SaveSystem::SUCCESS) FillNewEntries(m_InstanceList.Count());
    Report(populate, result);
  } else if (ContentOperation* load = m_pLoadOperation.load()) {
    // The buffer is handed over only if the load had exactly one raw item; with two, neither is
    // passed on.
    if (load->m_bIgnore == 0 && result == SaveSystem::SUCCESS && m_RawBuffers.Count() == 1) {
      load->ReceiveBuffer(m_pItem, m_RawBuffers[0], *m_SizeOuts[0]);
    }
    Report(load, result);
  } else if (ContentOperation* custom = m_pCustomOperation.load()) {
    Report(custom, result);
  }
  // Must come last: it frees the raw buffers and clears m_bSourceLost, which Report has just read.
  EndOperation();
}

void SaveContentSource::OnCoreOperationEnd(EResult result) {
  // Only these three results mean that the device is gone; all others are left to Update.
  if (result != SaveSystem::SELECT_DEVICE && result != SaveSystem::NO_DEVICE && result != SaveSystem::DEVICE_NOT_READY) return;
  ContentOperation* operation = CurrentOperation();
  if (operation == nullptr) return;
  operation->m_bAborted = 1;
  if (operation->m_pAbortListener != nullptr) operation->m_pAbortListener->OnSourceLost();
  m_bSourceLost = 1;
}

// Call it only after the binders are unregistered, since they point into these buffers.
void SaveContentSource::FreeLoadBuffers() {
  for (KIV::uint8* buffer : m_NarrowBuffers) SaveSourceFree(buffer);
  for (char16_t* buffer : m_WideBuffers) SaveSourceFree(buffer);
  for (KIV::uint8* buffer : m_RawBuffers) SaveSourceFree(buffer);
  for (KIV::uint64* size : m_SizeOuts) SaveSourceFree(size);
  m_NarrowBuffers.Free();
  m_WideBuffers.Free();
  m_RawBuffers.Free();
  m_SizeOuts.Free();
}

void SaveContentSource::EndOperation() {
  ContentSource::EndOperation();
  SaveSystem::SaveSystemLayer* layer = SaveSourceLayer();
  for (SaveSystem::BaseTargetBinder* binder : m_Binders) {
    if (layer != nullptr) layer->UnregisterBinder(binder);
  }
  m_Binders.Clear();
  m_InstanceList.DeleteAll();
  // The merge brings in entries that were still held back, and the second DeleteAll removes those
  // too; a single pass would leave them behind.
  m_InstanceList.MergePending();
  m_InstanceList.DeleteAll();
  m_InstanceList.EndStreaming();
  m_pCountOperation = nullptr;
  m_pPopulateOperation = nullptr;
  m_pLoadOperation = nullptr;
  m_pCustomOperation = nullptr;
  m_pCategory = nullptr;
  m_pItem = nullptr;
  m_FileFilter.Clear();
  m_NameList.Clear();
  m_IndexMap.Clear();
  m_uCreatedCount = 0;
  m_bSourceLost = 0;
  m_Requester.Reset();
  FreeLoadBuffers();
}
