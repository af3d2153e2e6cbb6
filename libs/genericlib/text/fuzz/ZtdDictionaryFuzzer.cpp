// Fuzz target: any bytes as a ".ztd" text dictionary.
//
// The bytes go through the dictionary reader as a global dictionary and as a movie file's own one (in
// and out of the QA texts mode); an accepted dictionary is then read in every way the game reads it:
// every row of every record, lookups of the keys it holds and of keys it lacks, the list's lookups and
// cache, and the duplicate-key scan.
#include <cstddef>
#include <cstdint>

#include "genericlib/text/TextLib.h"
#include "genericlib/text/ZL_ZTextDictionary.h"
#include "genericlib/text/ZL_ZTextDictionaryList.h"

namespace {

volatile std::size_t g_sink = 0;

// Units an input may read through its texts: records may share one long text, which read again for
// each row of each record would keep an input for minutes.
constexpr long kTouchBudget = 1L << 24;
long g_touchLeft = 0;

// Reads a text to its terminator (or the budget's end), so a text that runs off its block is caught.
std::size_t Touch(const char16_t* text) {
  if (text == nullptr) return 1;
  std::size_t length = 0;
  while (g_touchLeft > 0 && text[length] != 0) {
    ++length;
    --g_touchLeft;
  }
  return length;
}

void ReadAll(CZL_ZTextDictionaryList* list, CZL_ZTextDictionary* dictionary) {
  std::size_t sink = 0;
  g_touchLeft = kTouchBudget;
  for (int i = 0; i < dictionary->GetEntryCount(); ++i) {
    const CZL_ZTextInfo info = dictionary->GetEntry(i);
    const KIV::uint32 rows = info.GetTextCount();
    for (KIV::uint32 row = 0; row < rows && row < 64; ++row) sink += Touch(info.GetText(row));
    CObjectId key;
    key.m_low = info.GetKey();
    key.m_high = 0;
    sink += Touch(dictionary->GetString(key, 0));
    sink += Touch(dictionary->GetString(key, rows));
    sink += dictionary->HasString(key, 0) ? 1 : 0;
    sink += Touch(list->GetString(key, 0));
  }
  sink += Touch(dictionary->GetString(CObjectId("MISSING_KEY"), 0));
  KIV::CGrowableArray<CObjectId> keys;
  KIV::CGrowableArray<const char*> names;
  dictionary->CollectDuplicateKeys(&keys, &names);
  sink += static_cast<std::size_t>(keys.Count());
  g_sink = sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  TextLib::QATexts = (size % 2) != 0;
  CZL_ZTextDictionaryList list;
  CZL_ZTextDictionary* global =
      CZL_ZTextDictionary::FromImage(&list, nullptr, "Fuzz.ztd", data, static_cast<KIV::uint32>(size));
  if (global != nullptr) ReadAll(&list, global);
  CZL_ZTextDictionary* owned =
      CZL_ZTextDictionary::FromImage(&list, "Menu\\Fuzz.kzf", nullptr, data, static_cast<KIV::uint32>(size));
  if (owned != nullptr) {
    ReadAll(&list, owned);
    owned->Unload();
  }
  if (global != nullptr) global->Unload();
  return 0;
}
