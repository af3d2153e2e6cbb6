#pragma once
// TextEntryParser: a text entry from its text form, "key" or "key,index" (the key name as written,
// the index's low 16 bits; further items are ignored). Used by the value models and by the property
// setters of descriptors.
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"
#include "kiv/meta/GVariant.h"

namespace Widgets::DataView {

namespace wrapped_detail {

template <class Entry>
class TextEntryParser {
 public:
  explicit TextEntryParser(const char* text);
  const Entry& Get() const { return m_entry; }

 private:
  static KIV::uint32 ReadUInt(const char* text) {
    KIV::GVariant variant;
    variant.FromString(text, KIV::kVariantUInt);
    return variant.GetUInt();
  }

  Entry m_entry;
};

}  // namespace wrapped_detail

namespace wrapped_detail {

template <class Entry>
TextEntryParser<Entry>::TextEntryParser(const char* text) {
  const char* source = text != nullptr ? text : "";
  const char* comma = source;
  while (*comma != '\0' && *comma != ',') ++comma;
  const KIV::TString<char> key(source, static_cast<int>(comma - source));
  KIV::uint16 index = 0;
  if (*comma == ',') {
    // The second item ends at the next comma; further items are ignored.
    const char* end = comma + 1;
    while (*end != '\0' && *end != ',') ++end;
    const KIV::TString<char> item(comma + 1, static_cast<int>(end - comma - 1));
    index = static_cast<KIV::uint16>(ReadUInt(item.c_str()) & 0xFFFFu);
  }
  m_entry.SetKeyName(key.c_str(), index);
}

}  // namespace wrapped_detail

}  // namespace Widgets::DataView
