// Fuzz target: any bytes as a ".ztd" text dictionary.
//
// The bytes are read twice: from memory as a movie file's own dictionary (falling back to the list),
// and as a file on the RAM drive that the dictionary list loads by name through the game's file
// system. The first byte's low bit picks the QA texts mode, so the '@' marks are read both ways. Every
// accepted dictionary is then used the way the game uses it: every record is walked and its rows read
// to their terminator, each record's key is looked up (through the dictionary and the list, whose
// cache is filled and hit), fixed names and keys next to the held ones are asked for, and duplicates
// are collected.
#include <cstdint>
#include <cstring>

#include "genericlib/CObjectId.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/RamDrive.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/ZL_ZTextDictionary.h"
#include "genericlib/text/ZL_ZTextDictionaryList.h"
#include "kiv/core/GrowableArray.h"

namespace {

volatile std::uint32_t g_textDictionarySink = 0;

void TextDictionaryFuzzIgnoreIOError(const char*) {}

// Units an input may read through its texts: records may share one long text, which read again for
// each row of each record would keep an input for a minute.
constexpr long kTextDictionaryFuzzTouchBudget = 1L << 24;
long g_textDictionaryFuzzTouchLeft = 0;

// Reads a text to its terminator, so a text that runs off its block is caught by the sanitizer.
std::uint32_t TextDictionaryFuzzTouch(const char16_t* text) {
  if (text == nullptr) return 1;
  std::uint32_t sum = 0;
  for (int i = 0; text[i] != 0 && i < (1 << 20) && g_textDictionaryFuzzTouchLeft > 0; ++i) {
    sum += text[i];
    --g_textDictionaryFuzzTouchLeft;
  }
  return sum;
}

CObjectId TextDictionaryFuzzKey(std::uint32_t folded) {
  CObjectId id;
  id.m_low = folded;
  id.m_high = 0;
  return id;
}

void TextDictionaryFuzzUse(CZL_ZTextDictionaryList* list, const CZL_ZTextDictionary* dictionary) {
  std::uint32_t sink = 0;
  const int count = dictionary->GetEntryCount();
  for (int i = 0; i < count; ++i) {
    const CZL_ZTextInfo info = dictionary->GetEntry(i);
    const std::uint32_t rows = info.GetTextCount();
    for (std::uint32_t row = 0; row < rows && row < 64; ++row) sink += TextDictionaryFuzzTouch(info.GetText(row));
    sink += TextDictionaryFuzzTouch(info.GetText(rows));  // past the last row: null

    // Lookups of the key held, of its neighbours (misses between sorted keys) and past the rows.
    const std::uint32_t key = info.GetKey();
    for (const std::uint32_t probe : {key, key - 1, key + 1}) {
      const CObjectId id = TextDictionaryFuzzKey(probe);
      sink += static_cast<std::uint32_t>(dictionary->FindEntry(id));
      sink += TextDictionaryFuzzTouch(dictionary->GetString(id, 0));
      sink += TextDictionaryFuzzTouch(dictionary->GetString(id, rows));
      sink += dictionary->HasString(id, 0) ? 1 : 0;
      sink += dictionary->HasString(id, rows) ? 1 : 0;
      if (list != nullptr) sink += TextDictionaryFuzzTouch(list->GetString(id, 0));
    }
    if (i >= 256) break;  // the rest is the same work again; keep each input quick
  }
  for (const char* name : {"", "EMPTY_STRING", "INVALID_STRING", "NUMBER_SUFFIX", "MISSING_KEY"}) {
    const CObjectId id(name);
    sink += TextDictionaryFuzzTouch(dictionary->GetString(id, 0));
    sink += TextDictionaryFuzzTouch(dictionary->GetString(id, 3));
    sink += dictionary->HasString(id, 1) ? 1 : 0;
  }
  for (const std::uint32_t probe : {0u, 0xFFFFFFFFu, 0x80000000u}) {
    sink += TextDictionaryFuzzTouch(dictionary->GetString(TextDictionaryFuzzKey(probe), 0));
  }
  sink += dictionary->GetMostPlaceholders();
  KIV::CGrowableArray<CObjectId> keys;
  KIV::CGrowableArray<const char*> names;
  dictionary->CollectDuplicateKeys(&keys, &names);
  sink += static_cast<std::uint32_t>(keys.Count());
  g_textDictionarySink = g_textDictionarySink + sink;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  SetIOErrorCallback(TextDictionaryFuzzIgnoreIOError);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  TextLib::QATexts = size > 0 && (data[0] & 1) != 0;
  g_textDictionaryFuzzTouchLeft = kTextDictionaryFuzzTouchBudget;

  CZL_ZTextDictionaryList list;
  // The file path: the list loads "Fuzz.ztd" (the name's extension is replaced) from the RAM drive.
  unsigned char* block = CZL_RamDrive::AllocateBlock(static_cast<int>(size));
  if (size > 0 && block == nullptr) return 0;
  if (size > 0) std::memcpy(block, data, size);
  if (CZL_RamDrive::GetInstance()->Insert("Fuzz.ztd", block, static_cast<int>(size), 1, nullptr)) {
    list.AddDictionary("Fuzz.xml");
    if (const CZL_ZTextDictionary* loaded = list.GetSlot(0)) TextDictionaryFuzzUse(&list, loaded);
  }

  // The memory path, as a movie file's own dictionary that asks the list for keys it lacks.
  CZL_ZTextDictionary* owned =
      CZL_ZTextDictionary::FromImage(&list, "Menu\\Fuzz.kzf", nullptr, data, static_cast<KIV::uint32>(size));
  if (owned != nullptr) {
    TextDictionaryFuzzUse(&list, owned);
    owned->Unload();
  }

  list.UnloadAll();
  CZL_RamDrive::GetInstance()->ReleaseAll();
  return 0;
}
