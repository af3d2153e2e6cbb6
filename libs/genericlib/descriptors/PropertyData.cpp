/*
 * Creates property entries and stores their texts for the whole run. Texts go through
 * CopyToDescriptorStringPool, which tries the shared pool first and falls back to separate engine
 * blocks. Entries made by PropertyData::New and the fallback blocks are each pushed onto a
 * lock-free list that is only ever added to. PropertyDataSet holds plain pointers to entries, so
 * removing one from a set shortens that set's array and leaves the entry intact for other holders.
 */
#include "genericlib/descriptors/PropertyData.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>

#include "genericlib/BufferMemoryAllocator.h"
#include "genericlib/CriticalSectionLock.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/TString.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Enum.h"

namespace {

// The one shared empty text. Writable because entries write shorter values over their own text; an
// equal text (the only one not longer than "") is never written.
char g_DescriptorEmptyText[1] = {'\0'};

// Copies that did not fit in the pool: linked from here so that they stay reachable until exit.
struct DescriptorPoolOverflow {
  DescriptorPoolOverflow* next;
};
std::atomic<DescriptorPoolOverflow*> g_DescriptorPoolOverflow{nullptr};
std::atomic<PropertyData*> g_KeptPropertyData{nullptr};

// Created on first use and never destroyed: pooled texts are read until the very end of the run.
KIV::CBufferMemoryAllocator* DescriptorStringPool() {
  // The initialiser of a function-local static runs once even when several threads arrive
  // together. If the pool object cannot be allocated, the null result is kept too, and later
  // copies go to the engine allocator.
  static KIV::CBufferMemoryAllocator* s_pool = [] {
    static CriticalSectionRecord s_installLock;
    CriticalSectionLock::Init(s_installLock, 0, "DescriptorStringPool");
    KIV::IAllocator* engine = KIV::IAllocator::Instance();
    void* block = engine->Allocate(sizeof(KIV::CBufferMemoryAllocator), "", 0, "", KIV::kAllocObject);
    if (block == nullptr) return static_cast<KIV::CBufferMemoryAllocator*>(nullptr);
    auto* pool = new (block) KIV::CBufferMemoryAllocator();
    void* buffer = engine->Allocate(kDescriptorStringPoolSize, "", 0, "", KIV::kAllocRaw);
    CriticalSectionLock guard(s_installLock);
    if (buffer != nullptr) pool->InstallBuffer(buffer, kDescriptorStringPoolSize);
    return pool;
  }();
  return s_pool;
}

// The size includes the terminating zero. The block holds the list link followed directly by the
// text: with 8-byte pointers, "abc" (size 4) takes 12 bytes.
char* CopyDescriptorTextToEngine(const char* text, size_t size) {
  void* block = KIV::IAllocator::Instance()->Allocate(sizeof(DescriptorPoolOverflow) + size, "", 0, "",
                                                      KIV::kAllocRaw);
  if (block == nullptr) return nullptr;
  auto* node = static_cast<DescriptorPoolOverflow*>(block);
  node->next = g_DescriptorPoolOverflow.load(std::memory_order_relaxed);
  // A failed exchange reloads node->next with the current head, so the loop needs no body. Nodes
  // are never taken off the list, so a head that was read cannot be freed meanwhile.
  while (!g_DescriptorPoolOverflow.compare_exchange_weak(node->next, node, std::memory_order_release,
                                                         std::memory_order_relaxed)) {
  }
  char* copy = reinterpret_cast<char*>(node + 1);
  std::memcpy(copy, text, size);
  return copy;
}

bool DescriptorTextEqualsNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (KIV::ToLowerLatin1(*a) != KIV::ToLowerLatin1(*b)) return false;
    // Testing one side is enough, since the characters have just compared equal. "Add" against
    // "AddX" already fails at the fourth character, zero against x.
    if (*a == '\0') return true;
  }
}

// The numbers repeat the values of MergeAction and have to change together with them.
const KIV::Metadata::XmlEnumItem kMergeActionItems[] = {
    {"None", 0}, {"Add", 1}, {"OverwriteByValue", 2}, {"Remove", 3}, {"RemoveByValue", 4},
};

}  // namespace

// The unnamed parameter only selects the overload; its value is not read.
const KIV::Metadata::Enum* GetEnumMetadata(MergeAction) {
  static const KIV::Metadata::Enum s_enum("MergeAction", kMergeActionItems,
                                          static_cast<int>(sizeof(kMergeActionItems) / sizeof(kMergeActionItems[0])));
  return &s_enum;
}

MergeAction ParseMergeAction(const char* text) {
  if (text == nullptr) return MergeAction::None;
  if (DescriptorTextEqualsNoCase(text, "Add")) return MergeAction::Add;
  if (DescriptorTextEqualsNoCase(text, "OverwriteByValue")) return MergeAction::OverwriteByValue;
  if (DescriptorTextEqualsNoCase(text, "Remove")) return MergeAction::Remove;
  if (DescriptorTextEqualsNoCase(text, "RemoveByValue")) return MergeAction::RemoveByValue;
  return MergeAction::None;
}

char* CopyToDescriptorStringPool(const char* text) {
  if (text == nullptr) return nullptr;
  if (text[0] == '\0') return g_DescriptorEmptyText;
  const size_t size = std::strlen(text) + 1;
  KIV::CBufferMemoryAllocator* pool = DescriptorStringPool();
  // Alignment 1 is enough for characters and asks for no padding between texts.
  void* copy = pool != nullptr ? pool->AllocateAligned(size, 1, "", 0, "", KIV::kAllocRaw) : nullptr;
  if (copy == nullptr) return CopyDescriptorTextToEngine(text, size);
  std::memcpy(copy, text, size);
  return static_cast<char*>(copy);
}

bool DescriptorTextsEqual(const char* a, const char* b) {
  // With at least one side null, comparing the pointers is true only when both are, and strcmp
  // never receives a null.
  if (a == nullptr || b == nullptr) return a == b;
  return std::strcmp(a, b) == 0;
}

// ---- PropertyData ----

PropertyData::PropertyData(const char* name, const char* value, const char* path, MergeAction action)
    : m_oName(name),
      m_szValue(CopyToDescriptorStringPool(value)),
      m_szPath(CopyToDescriptorStringPool(path)),
      m_eMergeAction(action) {}

PropertyData::PropertyData(const CObjectId& name, const char* value, const char* path, MergeAction action)
    : m_oName(name),
      m_szValue(CopyToDescriptorStringPool(value)),
      m_szPath(CopyToDescriptorStringPool(path)),
      m_eMergeAction(action) {}

PropertyData* PropertyData::New(const char* name, const char* value, const char* path, MergeAction action) {
  return New(CObjectId(name), value, path, action);
}

// The constructor copies value and path, so the caller's buffers need not outlive the call. The
// entry is fully built before it is published on the kept list.
PropertyData* PropertyData::New(const CObjectId& name, const char* value, const char* path, MergeAction action) {
  void* block = KIV::IAllocator::Instance()->Allocate(sizeof(PropertyData), "", 0, "", KIV::kAllocObject);
  if (block == nullptr) return nullptr;
  auto* entry = new (block) PropertyData(name, value, path, action);
  entry->m_pNextKept = g_KeptPropertyData.load(std::memory_order_relaxed);
  while (!g_KeptPropertyData.compare_exchange_weak(entry->m_pNextKept, entry, std::memory_order_release,
                                                   std::memory_order_relaxed)) {
  }
  return entry;
}

// Entries are shared by pointer, so a new value shows in every set that holds this entry.
void PropertyData::SetValue(const char* text) {
  if (text == nullptr || m_szValue == nullptr) {
    // Nothing to compare with or to write over: the entry takes a copy, or loses its value.
    m_szValue = CopyToDescriptorStringPool(text);
    return;
  }
  if (std::strcmp(text, m_szValue) == 0) return;
  const size_t length = std::strlen(text);
  // The limit is the length of the current text, not the room it once had. Over "250", "10" is
  // written in place; a following "300" is longer than "10" and gets a new copy, although the old
  // place had room for it.
  if (length <= std::strlen(m_szValue)) {
    std::memmove(m_szValue, text, length + 1);  // the new text may be a part of the old one
  } else {
    m_szValue = CopyToDescriptorStringPool(text);
  }
}

KIV::Metadata::Class* PropertyData::GetMetadata() {
  // The count 3 matches the three Add calls below; the path is not among the reflected members.
  return DescribeClass<PropertyData, 3, kNotCreatable>({"PropertyData"}, [](ClassProperties& p) {
    p.Add<CObjectId>("m_oName", offsetof(PropertyData, m_oName), sizeof(CObjectId));
    p.Add<GChar*>("m_szValue", offsetof(PropertyData, m_szValue), sizeof(char*));
    p.Add<MergeAction>("m_eMergeAction", offsetof(PropertyData, m_eMergeAction), sizeof(MergeAction), false);
  });
}

// ---- PropertyDataSet ----

PropertyDataSet::~PropertyDataSet() { m_Properties.Free(); }

PropertyData* PropertyDataSet::Append(PropertyData* entry) {
  if (entry != nullptr) m_Properties.PushBack(entry);
  return entry;
}

PropertyData* PropertyDataSet::AddProperty(const char* name, const char* value, const char* path,
                                           MergeAction action) {
  return Append(PropertyData::New(name, value, path, action));
}

PropertyData* PropertyDataSet::AddPropertyById(const CObjectId& name, const char* value, const char* path,
                                               MergeAction action) {
  return Append(PropertyData::New(name, value, path, action));
}

PropertyData* PropertyDataSet::AddPropertyText(const char* name, const char* value, const char* path,
                                               const char* mergeAction) {
  return AddProperty(name, value, path, ParseMergeAction(mergeAction));
}

// Stops after the first hit, so further entries of the same name stay in the set.
void PropertyDataSet::RemoveById(const CObjectId& name) {
  for (int i = 0; i < m_Properties.Count(); ++i) {
    if (m_Properties[i]->m_oName == name) {
      m_Properties.EraseAt(i);
      return;
    }
  }
}

// Compares contents, not pointers, so entry may be a separate object with the same texts. The
// merge action is not compared.
void PropertyDataSet::RemoveExact(const PropertyData& entry) {
  for (int i = 0; i < m_Properties.Count(); ++i) {
    const PropertyData* candidate = m_Properties[i];
    if (candidate->m_oName == entry.m_oName && DescriptorTextsEqual(candidate->m_szPath, entry.m_szPath) &&
        DescriptorTextsEqual(candidate->m_szValue, entry.m_szValue)) {
      m_Properties.EraseAt(i);
      return;
    }
  }
}

// The pointers handed out are the entries' own texts, not copies: a later SetValue may rewrite
// them in place. An entry without a value contributes a null.
void PropertyDataSet::GetValues(const char* name, KIV::CGrowableArray<const char*>& out) const {
  out.Clear();
  const CObjectId id(name);
  for (const PropertyData* entry : m_Properties) {
    if (entry->m_oName == id) out.PushBack(entry->m_szValue);
  }
}
