/*
 * Answers text queries by forwarding them to the borrowed dictionary list, after turning a name or
 * two 32-bit halves into a CObjectId. Without a list, lookups give the undefined marker, HasString
 * is false and no clashes are collected.
 */
#include "genericlib/text/TextsManager.h"

#include "genericlib/CObjectId.h"
#include "genericlib/text/TextEntry.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/ZL_ZTextDictionaryList.h"

// This is the one virtual that is neither pure nor inline, so ABIs with key functions emit the
// class's vtable here.
TextsManager::~TextsManager() = default;

void DefaultTextsManager::BuildText(TextLib::TextEntry* entry) {
  // Only the entry is checked; a null list is passed on as it is.
  if (entry != nullptr) entry->BuildText(m_list);
}

const char16_t* DefaultTextsManager::GetBuiltText(TextLib::TextEntry* entry) {
  if (entry == nullptr) return nullptr;
  entry->BuildText(m_list);
  return entry->Resolve(nullptr);
}

const char16_t* DefaultTextsManager::GetStringById(KIV::uint32 low, KIV::uint32 high, KIV::uint32 row) {
  CObjectId key;
  key.m_low = low;
  key.m_high = high;
  return m_list != nullptr ? m_list->GetString(key, row) : TextLib::UndefinedText;
}

const char16_t* DefaultTextsManager::GetString(const char* keyName, KIV::uint32 row) {
  return m_list != nullptr ? m_list->GetString(CObjectId(keyName), row) : TextLib::UndefinedText;
}

bool DefaultTextsManager::HasString(const char* keyName, KIV::uint32 row) {
  return m_list != nullptr && m_list->HasString(CObjectId(keyName), row);
}

void DefaultTextsManager::CollectClashes(KIV::CGrowableArray<CObjectId>* keys,
                                         KIV::CGrowableArray<const char*>* names) const {
  if (m_list != nullptr) m_list->CollectDuplicateKeys(keys, names);
}
