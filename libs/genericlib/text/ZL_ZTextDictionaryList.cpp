/*
 * Answers text look-ups over a fixed array of dictionary slots, walked from slot 0 up, so the
 * position of a dictionary decides which of two texts for one key wins. AddDictionary, called by
 * name or for the entries of the list document, fills the first free slot; RemoveDictionary and
 * UnloadAll free slots again. GetString puts what it finds into a small cache of borrowed text
 * pointers, so a change of the slots must be followed by ClearCache before the next look-up.
 */
#include "genericlib/text/ZL_ZTextDictionaryList.h"

#include "genericlib/TextHelpers.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/ZL_ZTextDictionary.h"
#include "xmllib/ZL_XmlDoc.h"

CZL_ZTextDictionaryList::CZL_ZTextDictionaryList() = default;

CZL_ZTextDictionaryList::~CZL_ZTextDictionaryList() { UnloadAll(); }

void CZL_ZTextDictionaryList::AddDictionary(const char* name) {
  for (CZL_ZTextDictionary* dictionary : m_slots) {
    if (dictionary != nullptr && dictionary->GetFileName() != nullptr && dictionary->MatchesName(name)) return;
  }
  for (CZL_ZTextDictionary*& slot : m_slots) {
    if (slot != nullptr) continue;
    // A failed load stores null here, so the slot stays free and the cache can be kept.
    slot = CZL_ZTextDictionary::Load(this, nullptr, name);
    // A new dictionary may take precedence over texts cached from later slots.
    if (slot != nullptr) ClearCache();
    return;
  }
  TextLib::TextLog().Warning("no free dictionary slot for %s", name != nullptr ? name : "(null)");
}

void CZL_ZTextDictionaryList::RemoveDictionary(const char* name) {
  for (CZL_ZTextDictionary*& slot : m_slots) {
    if (slot == nullptr || !slot->MatchesName(name)) continue;
    slot->Unload();
    // Unload has freed the object, so the pointer must go too. Later slots do not move up, and a
    // dictionary added next may take this earlier position in the search.
    slot = nullptr;
    ClearCache();
    return;
  }
}

void CZL_ZTextDictionaryList::LoadDictionaryList(const char* xmlFileName) {
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  if (manager == nullptr || xmlFileName == nullptr) return;
  CZL_XmlDoc* document = manager->OpenDocument(xmlFileName, true);
  if (document == nullptr) return;
  if (manager->ReadOrWrite(document, false) && document->GetRoot() != nullptr) {
    for (CZL_XmlElement* child = document->GetRoot()->GetFirstChild(); child != nullptr; child = child->GetNext()) {
      if (child->IsText() || child->IsComment()) continue;
      if (WStrCompareNoCase(child->GetNameW(), u"Dictionary") != 0) continue;
      char name[kMaxListedNameLength + 1];
      if (WStrToMultiByte(child->GetAttributeW(u"file"), name, sizeof name) < 0) {
        TextLib::TextLog().Error("%s: a dictionary name is longer than %d characters", xmlFileName,
                                 kMaxListedNameLength);
        continue;
      }
      AddDictionary(name);
    }
  } else {
    TextLib::TextLog().Error("%s: the dictionary list cannot be read", xmlFileName);
    // There (as text or as its binary image) but unreadable: its dictionaries are out of reach.
    if (DocumentFileExists(xmlFileName)) {
      TextLib::NoteDamagedDictionary(xmlFileName, "the list of the dictionaries does not read back as a document");
    }
  }
  manager->Close(document);
}

int CZL_ZTextDictionaryList::UnloadAll() {
  for (int i = kSlotCount - 1; i >= 0; --i) {
    if (m_slots[i] == nullptr) continue;
    m_slots[i]->Unload();
    m_slots[i] = nullptr;
  }
  ClearCache();
  return 0;
}

const char16_t* CZL_ZTextDictionaryList::GetString(const CObjectId& key, KIV::uint32 row) {
  if (key.IsEmpty()) return TextLib::UndefinedText;
  // A hit stays where it is, so a full cache drops the entry inserted first, not the one used
  // least recently.
  for (KIV::uint32 i = 0; i < m_cacheCount; ++i) {
    if (m_cache[i].key == key && m_cache[i].row == row) return m_cache[i].text;
  }
  for (CZL_ZTextDictionary* dictionary : m_slots) {
    if (dictionary == nullptr) continue;
    const char16_t* text = dictionary->GetString(key, row);
    // A dictionary that has the key but not the row does not end the search. A text found nowhere
    // is not cached, so asking again walks the slots again.
    if (text == nullptr || TextLib::IsUndefinedText(text)) continue;
    // Newest first; the oldest falls out of a full cache.
    const KIV::uint32 kept = m_cacheCount < kCacheSize ? m_cacheCount : kCacheSize - 1;
    // Runs from the back so that no entry is overwritten before it has moved. With 32 entries kept
    // is 31: entry 30 lands on 31, whose text drops out, and the count stays 32.
    for (KIV::uint32 j = kept; j > 0; --j) m_cache[j] = m_cache[j - 1];
    m_cache[0].key = key;
    m_cache[0].row = row;
    m_cache[0].text = text;
    m_cacheCount = kept + 1;
    return text;
  }
  return TextLib::UndefinedText;
}

bool CZL_ZTextDictionaryList::HasString(const CObjectId& key, KIV::uint32 row) const {
  for (const CZL_ZTextDictionary* dictionary : m_slots) {
    if (dictionary != nullptr && dictionary->HasString(key, row)) return true;
  }
  return false;
}

void CZL_ZTextDictionaryList::CollectDuplicateKeys(KIV::CGrowableArray<CObjectId>* keys,
                                                   KIV::CGrowableArray<const char*>* names) const {
  for (const CZL_ZTextDictionary* dictionary : m_slots) {
    if (dictionary != nullptr) dictionary->CollectDuplicateKeys(keys, names);
  }
}
