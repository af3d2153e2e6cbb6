#pragma once
// TextsManager: how game code reaches the global text dictionaries; DefaultTextsManager answers over a
// CZL_ZTextDictionaryList (the movie player's), which it does not own.
//
// The application start creates the default manager and makes it current (TextLib::SetTextsManager);
// code without a list of its own asks TextLib::GetTextsManager().
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class CZL_ZTextDictionaryList;

namespace TextLib {
class TextEntry;
}

class TextsManager {
 public:
  // The entry's BuildText with the global dictionaries.
  virtual void BuildText(TextLib::TextEntry* entry) = 0;
  // BuildText, then the entry's own (built) text, or null when it has none.
  virtual const char16_t* GetBuiltText(TextLib::TextEntry* entry) = 0;
  // The text of the identifier made of the two 32-bit halves, or the undefined marker.
  virtual const char16_t* GetStringById(KIV::uint32 low, KIV::uint32 high, KIV::uint32 row) = 0;
  // The text of the key of the name (the empty-name identifier for null or ""), or the undefined marker.
  virtual const char16_t* GetString(const char* keyName, KIV::uint32 row) = 0;
  virtual bool HasString(const char* keyName, KIV::uint32 row) = 0;
  virtual ~TextsManager();
};

class DefaultTextsManager : public TextsManager {
 public:
  explicit DefaultTextsManager(CZL_ZTextDictionaryList* list) : m_list(list) {}

  void BuildText(TextLib::TextEntry* entry) override;
  const char16_t* GetBuiltText(TextLib::TextEntry* entry) override;
  const char16_t* GetStringById(KIV::uint32 low, KIV::uint32 high, KIV::uint32 row) override;
  const char16_t* GetString(const char* keyName, KIV::uint32 row) override;
  bool HasString(const char* keyName, KIV::uint32 row) override;

  CZL_ZTextDictionaryList* GetList() const { return m_list; }
  // The clash report of the loaded dictionaries, slot 0 first: for every key a dictionary holds more
  // than once, its identifier and the dictionary's name are appended to the caller's lists (reserved
  // by the caller; they grow when more clashes are found). Nothing without a list.
  void CollectClashes(KIV::CGrowableArray<CObjectId>* keys, KIV::CGrowableArray<const char*>* names) const;

 private:
  CZL_ZTextDictionaryList* m_list;
};
