/*
 * Holds a text either as a dictionary key and row or as a text of its own, and builds the final
 * wording from a pattern with "%%name%%" placeholders and a list of parameters sorted by name.
 * Setters change the key, text or parameters and raise flags; the two build methods test these
 * flags, fetch the pattern, substitute in a work buffer and store the result as the entry's own
 * text, which later reads prefer to a lookup. Parameters belong after the key, because a key
 * change drops them.
 */
#include "genericlib/text/TextEntry.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "genericlib/TextHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/ZL_ZTextDictionary.h"
#include "genericlib/text/ZL_ZTextDictionaryList.h"
#include "kiv/core/Allocator.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "xmllib/ZL_XmlDoc.h"

namespace TextEntryDetail {

// Start-up objects: the identifiers of the letter-case transformations.
inline constexpr CObjectId kUpperCaseId{"UpperCase"};
inline constexpr CObjectId kLowerCaseId{"LowerCase"};

using Placeholder = KIV::TString<char16_t, KIV::FixedArray<char16_t, 32>>;

// "%%" + name + "%%".
inline Placeholder MakePlaceholder(const char16_t* name) {
  // The percent signs go in as arguments, because inside the format string a doubled one would
  // come out single: "LAP" gives "%%LAP%%". The 32 characters leave 27 for the name beside four
  // signs and the terminator.
  Placeholder placeholder;
  placeholder.Format(u"%ls%ls%ls", u"%%", name, u"%%");
  return placeholder;
}

inline bool Contains(const char16_t* text, const char16_t* part) {
  if (text == nullptr || part == nullptr) return false;
  const int n = WStrLen(part);
  for (const char16_t* p = text;; ++p) {
    if (WStrCompareN(p, part, n) == 0) return true;
    if (*p == 0) return false;
  }
}

// "#UNDEF#" ignoring case (lower-cased comparison).
inline bool IsUndefinedMarkText(const char16_t* text) {
  static constexpr char16_t kMark[] = u"#undef#";
  for (int i = 0;; ++i) {
    if (KIV::ToLowerLatin1(text[i]) != kMark[i]) return false;
    if (kMark[i] == 0) return true;
  }
}

}  // namespace TextEntryDetail

namespace TextLib {

// Constant initialisation: ready for the start-up objects of every unit.
constinit const TextEntry InvalidStringEntry(CObjectId("INVALID_STRING"), 0);
constinit const TextEntry EmptyStringEntry(CObjectId("EMPTY_STRING"), 0);

// --- ParamValue

TextEntry::ParamValue::ParamValue(const char16_t* literal) : kind(kParamText), text(literal) {}

TextEntry::ParamValue::ParamValue(const char* keyName, KIV::int32 keyRow)
    : kind(kParamReference), row(keyRow), key(keyName) {}

// An entry with text becomes a text parameter. One without keeps key and row, which Substitute
// looks up at build time in the same source as the pattern.
TextEntry::ParamValue::ParamValue(const TextEntry& entry) {
  if (entry.HasText()) {
    kind = kParamText;
    text = entry.m_text->c_str();
  } else {
    kind = kParamReference;
    row = entry.m_row;
    key = entry.m_key;
  }
}

bool TextEntry::ParamValue::Differs(const ParamValue& other) const {
  if (kind == kParamText) return !text.Equals(other.text);
  return key != other.key || row != other.row;
}

// --- construction

TextEntry TextEntry::FromKey(const char* keyName, KIV::uint16 row) { return TextEntry(CObjectId(keyName), row); }

TextEntry TextEntry::FromId(const CObjectId& key, KIV::uint16 row) { return TextEntry(key, row); }

// The cached pattern is left out of the copy. The text gets a separate object, since each
// destructor frees the one it points to; if the allocation fails, the copy has no text.
TextEntry::TextEntry(const TextEntry& other)
    : m_params(other.m_params),
      m_paramsChanged(other.m_paramsChanged),
      m_key(other.m_key),
      m_row(other.m_row),
      m_reservedLength(other.m_reservedLength),
      m_textChanged(other.m_textChanged),
      m_keyChanged(other.m_keyChanged) {
  if (other.m_text != nullptr) {
    if (Text* text = EnsureText()) text->Assign(*other.m_text);
  }
}

TextEntry::~TextEntry() {
  if (m_text != nullptr) {
    m_text->~Text();
    KIV::IAllocator::Instance()->Free(m_text, "", 0, "", KIV::kAllocObject);
    m_text = nullptr;
  }
  DestroyParams();
}

// Creates the text object on first need. The result is null when the allocator gives no memory, so
// callers test it or m_text before use.
TextEntry::Text* TextEntry::EnsureText() {
  if (m_text == nullptr) {
    void* memory = KIV::IAllocator::Instance()->Allocate(sizeof(Text), "", 0, "", KIV::kAllocObject);
    if (memory != nullptr) m_text = new (memory) Text();
  }
  return m_text;
}

bool TextEntry::StoreText(const char16_t* text) {
  ReserveText(static_cast<KIV::uint32>(WStrLen(text)));
  if (m_text == nullptr) return false;
  m_text->Assign(text);
  m_textChanged = true;
  return true;
}

void TextEntry::ReplaceKeyKeepingText(const CObjectId& key) {
  if (key == m_key) return;
  m_key = key;
  m_keyChanged = true;
}

// --- copying and comparing

bool TextEntry::Assign(const TextEntry& other) {
  if (&other == this) return m_textChanged;
  // The comparison has to be finished before any member is overwritten. Own text counts as a
  // difference when just one side has it; otherwise key, row and text decide.
  const bool mine = HasText();
  const bool theirs = other.HasText();
  bool changed = mine != theirs;
  if (!changed) {
    if (m_key != other.m_key || m_row != other.m_row) {
      changed = true;
    } else if (other.m_text == nullptr) {
      changed = false;
    } else if (m_text == nullptr) {
      changed = true;
    } else {
      changed = !m_text->Equals(*other.m_text);
    }
  }
  // A pattern fetched for another key or row must not serve the new ones.
  if (m_key != other.m_key || m_row != other.m_row) m_keyChanged = true;
  m_keyChanged = m_keyChanged || other.m_keyChanged;
  m_key = other.m_key;
  m_row = other.m_row;
  // Pending changes on either side survive the copy; otherwise the next build would skip work that
  // is still due.
  m_paramsChanged = m_paramsChanged || other.m_paramsChanged;
  m_reservedLength = other.m_reservedLength;
  CopyParams(other);
  if (other.m_text == nullptr) {
    if (m_text != nullptr) m_text->Clear();
  } else if (changed) {
    ReserveText(static_cast<KIV::uint32>(other.m_text->Length()));
    if (m_text != nullptr) m_text->Assign(*other.m_text);
  }
  if (m_textChanged || changed) {
    m_textChanged = true;
    return true;
  }
  return false;
}

// Two entries without key and text are equal whatever their rows and parameters. Own texts are
// compared alone, so "Go" stored under different keys is equal; without texts, parameter values,
// key and row must match.
bool TextEntry::operator==(const TextEntry& other) const {
  const bool mine = HasText();
  const bool theirs = other.HasText();
  if (m_key.IsEmpty() && other.m_key.IsEmpty() && !mine && !theirs) return true;
  if (mine != theirs) return false;
  if (mine) return m_text->Equals(*other.m_text);
  if (m_params.Count() != other.m_params.Count()) return false;
  for (int i = 0; i < m_params.Count(); ++i) {
    if (m_params[i].value.Differs(other.m_params[i].value)) return false;
  }
  return m_key == other.m_key && m_row == other.m_row;
}

// --- key and literal text

void TextEntry::SetKey(const CObjectId& key, KIV::uint16 row) {
  const bool changed = HasText() || key != m_key || row != m_row;
  m_textChanged = m_textChanged || changed;
  m_key = key;
  m_row = row;
  m_keyChanged = m_textChanged;
  // m_textChanged may also stem from an earlier change, so the parameters can go even when the
  // same key is set again.
  if (m_textChanged) m_params.Clear();
  if (m_text != nullptr) m_text->Clear();
}

void TextEntry::SetKeyName(const char* keyName, KIV::uint16 row) { SetKey(CObjectId(keyName), row); }

void TextEntry::SetLiteral(const char16_t* text) {
  if (text == nullptr) return;
  // Equal text is not stored again and raises no flag; this includes an empty text given to an
  // entry without one. Key and row stay in place.
  if (WStrCompare(m_text != nullptr ? m_text->c_str() : u"", text) == 0) return;
  StoreText(text);
}

void TextEntry::Clear() {
  m_key = CObjectId();
  m_row = 0;
  m_keyChanged = true;
  m_paramsChanged = false;
  if (m_text != nullptr) m_text->Clear();
  m_params.Clear();
  m_textChanged = true;
}

// Records the largest length asked for or held, and never lowers it: 10 followed by 4 stays 10.
// The text object is created even when n is 0.
void TextEntry::ReserveText(KIV::uint32 n) {
  if (EnsureText() == nullptr || n == 0) return;
  const KIV::uint32 length = static_cast<KIV::uint32>(m_text->Length());
  if (n > m_reservedLength) m_reservedLength = n;
  if (length > m_reservedLength) m_reservedLength = length;
}

bool TextEntry::ReadFromXml(CZL_XmlElement* element, const char16_t* tag) {
  if (element == nullptr || tag == nullptr) return false;
  // Each refusal comes before SetKey, so an element with another name or an overlong key leaves
  // the entry unchanged. Tag names match regardless of case.
  if (WStrCompareNoCase(element->GetNameW(), tag) != 0) return false;
  char keyName[128];
  if (WStrToMultiByte(element->GetAttributeW(u"entry"), keyName, sizeof keyName) < 0) {
    TextLog().Error("text entry name longer than %d characters", static_cast<int>(sizeof keyName) - 1);
    return false;
  }
  const KIV::uint16 row = static_cast<KIV::uint16>(WStrToInt(element->GetAttributeW(u"row")));
  SetKey(CObjectId(keyName), row);
  return true;
}

// --- reading and building

const char16_t* TextEntry::Source::GetString(const CObjectId& key, KIV::uint32 row) const {
  // The build methods each fill in just one of the two pointers. With both null the answer is
  // UndefinedText, which lets FetchPattern fall back to the entry's own text.
  if (dictionary != nullptr) return dictionary->GetString(key, row);
  if (list != nullptr) return list->GetString(key, row);
  return UndefinedText;
}

const char16_t* TextEntry::FetchPattern(const Source& source) {
  // The looked-up pattern is kept and used again while key and dictionary generation stay the
  // same. It is held apart from m_text so that a changed parameter finds the placeholders again
  // after an earlier build.
  if (m_keyChanged || m_pattern == nullptr || m_patternGeneration != GetDictionaryGeneration()) {
    m_pattern = source.GetString(m_key, m_row);
    m_patternGeneration = GetDictionaryGeneration();
    m_keyChanged = false;
  }
  // A literal text serves as the pattern only when the lookup finds nothing; a known key wins over
  // it.
  if (HasText() && WStrCompare(m_pattern, UndefinedText) == 0) return m_text->c_str();
  return m_pattern;
}

void TextEntry::Substitute(const Source& source, const char16_t* pattern, char16_t* buffer) const {
  int n = 0;
  if (pattern != nullptr) {
    for (; n < kWorkBufferSize - 1 && pattern[n] != 0; ++n) buffer[n] = pattern[n];
  }
  buffer[n] = 0;
  // Parameters are applied one after another to the same buffer, so a value that contains the
  // placeholder of a later name has that replaced too.
  for (const Param& param : m_params) {
    const char16_t* replacement = nullptr;
    if (param.value.kind == kParamText) {
      replacement = param.value.text.c_str();
    } else if (param.value.kind == kParamReference) {
      replacement = source.GetString(param.value.key, static_cast<KIV::uint32>(param.value.row));
    } else {
      continue;
    }
    const TextEntryDetail::Placeholder placeholder = TextEntryDetail::MakePlaceholder(param.name.c_str());
    ReplaceAll(buffer, kWorkBufferSize, placeholder.c_str(), replacement);
  }
}

const char16_t* TextEntry::GetText(CZL_ZTextDictionaryList* list) const {
  if (HasText()) return m_text->c_str();
  return list != nullptr ? list->GetString(m_key, m_row) : nullptr;
}

const char16_t* TextEntry::Resolve(const CZL_ZTextDictionary* dictionary) {
  const char16_t* result =
      HasText() ? m_text->c_str() : (dictionary != nullptr ? dictionary->GetString(m_key, m_row) : nullptr);
  if (!IsUndefinedText(result) || UndefinedText[0] == 0) return result;
  if (m_key.IsEmpty()) return result;
  char marker[kUndefinedTextSize];
  if (WStrToMultiByte(UndefinedText, marker, sizeof marker) >= 0 && m_key == CObjectId(marker)) return result;
  Text* text = EnsureText();
  if (text == nullptr) return result;
  // Shows the key's number in hexadecimal, such as "#1f4#" for 500. It is written directly into
  // the text object, so m_textChanged is not raised.
  text->Format(u"#%llx#", static_cast<unsigned long long>(m_key.ToUInt64()));
  return text->c_str();
}

void TextEntry::BuildText(CZL_ZTextDictionaryList* list) {
  if (m_params.IsEmpty() || !m_paramsChanged) return;
  const Source source{list, nullptr};
  const char16_t* pattern = FetchPattern(source);
  char16_t buffer[kWorkBufferSize];
  Substitute(source, pattern, buffer);
  if (m_text == nullptr || WStrCompare(m_text->c_str(), buffer) != 0) StoreText(buffer);
  m_paramsChanged = false;
}

void TextEntry::BuildDisplayText(const CZL_ZTextDictionary* dictionary, const CObjectId& caseId) {
  if (!((!m_params.IsEmpty() && m_paramsChanged) || m_caseChanged || m_textChanged)) return;
  const Source source{nullptr, dictionary};
  const char16_t* pattern = FetchPattern(source);
  char16_t buffer[kWorkBufferSize];
  Substitute(source, pattern, buffer);
  // The case change comes after substitution: it covers the parameter values too, and placeholders
  // such as "%%name%%" would no longer match in upper case. Any other id leaves the letters alone.
  if (caseId == TextEntryDetail::kUpperCaseId) {
    for (char16_t* p = buffer; *p != 0; ++p) *p = KIV::ToUpperLatin1(*p);
  } else if (caseId == TextEntryDetail::kLowerCaseId) {
    for (char16_t* p = buffer; *p != 0; ++p) *p = KIV::ToLowerLatin1(*p);
  }
  m_caseChanged = false;
  // The QA marker is never shown as the entry's own text.
  if (!TextEntryDetail::IsUndefinedMarkText(buffer) &&
      (m_text == nullptr || WStrCompare(m_text->c_str(), buffer) != 0)) {
    StoreText(buffer);
  }
  m_paramsChanged = false;
}

bool TextEntry::HasParamPlaceholder(const CZL_ZTextDictionary* dictionary, const ParamName& name) {
  ParamText placeholder;
  placeholder.Format(u"%ls%ls%ls", u"%%", name.c_str(), u"%%");
  // Looks at the pattern before substitution, since the built text no longer holds the
  // placeholder; the fetch refreshes the cache, hence no const.
  const char16_t* pattern = FetchPattern(Source{nullptr, dictionary});
  return TextEntryDetail::Contains(pattern, placeholder.c_str());
}

// --- parameters

int TextEntry::FindParamPosition(const ParamName& name) const {
  // Names before lo are smaller and names from hi on are not, so the loop ends at the insertion
  // position. With a, c, e and the name d: mid 1 moves lo to 2, mid 2 moves hi to 2, and 2 is
  // returned.
  int lo = 0;
  int hi = m_params.Count();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (m_params[mid].name < name) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

int TextEntry::FindParam(const ParamName& name) const {
  const int position = FindParamPosition(name);
  if (position < m_params.Count() && m_params[position].name == name) return position;
  // A missing name is reported as the count, never as -1; the setters test for that.
  return m_params.Count();
}

void TextEntry::StoreParam(int position, const Param& param) {
  if (position < m_params.Count() && m_params[position].name == param.name) {
    m_params[position] = param;
    return;
  }
  // FindParam gives the count for a new name, and adding there would break the order that the
  // binary search needs, so the sorted place is looked up.
  const int sorted = FindParamPosition(param.name);
  if (sorted < m_params.Count() && m_params[sorted].name == param.name) {
    m_params[sorted] = param;
  } else {
    m_params.Insert(sorted, param);
  }
}

void TextEntry::ReserveParams() {
  if (MaxTextParams > static_cast<KIV::uint32>(m_params.Capacity()) && MaxTextParams <= 0x7FFFFFFFu) {
    m_params.Reserve(static_cast<int>(MaxTextParams));
  }
}

void TextEntry::SetParam(const ParamName& name, const ParamValue& value) {
  ReserveParams();
  const int position = FindParam(name);
  if (position == m_params.Count()) {
    m_paramsChanged = true;
  } else {
    const ParamValue& current = m_params[position].value;
    if (current.kind == kParamText ? !current.text.Equals(value.text)
                                   : (current.key != value.key || current.row != value.row)) {
      m_paramsChanged = true;
    }
  }
  if (m_paramsChanged) StoreParam(position, Param{name, value});
}

void TextEntry::SetParamText(const ParamName& name, const ParamText& text) {
  ReserveParams();
  const ParamValue value(text.c_str());
  const int position = FindParam(name);
  if (position == m_params.Count()) {
    m_paramsChanged = true;
  } else {
    const ParamValue& current = m_params[position].value;
    if (current.kind != kParamText || !current.text.Equals(value.text)) m_paramsChanged = true;
  }
  if (m_paramsChanged) StoreParam(position, Param{name, value});
}

void TextEntry::SetParamEntry(const ParamName& name, const TextEntry& entry) {
  ReserveParams();
  const ParamValue value(entry);
  const int position = FindParam(name);
  if (position == m_params.Count()) {
    m_paramsChanged = true;
  } else {
    const ParamValue& current = m_params[position].value;
    // Only a reference with the same key and row counts as unchanged, so setting an entry that has
    // text asks for a rebuild each time.
    if (current.kind != kParamReference || current.row != static_cast<KIV::int32>(entry.m_row) ||
        current.key != entry.m_key) {
      m_paramsChanged = true;
    }
  }
  if (m_paramsChanged) StoreParam(position, Param{name, value});
}

void TextEntry::CopyParamsIfChanged(const TextEntry& other) {
  ReserveParams();
  if (m_params.Count() != other.m_params.Count()) {
    m_paramsChanged = true;
  } else {
    // Both lists are sorted by name, so comparing equal positions is enough; the first difference,
    // or a change already pending, ends the loop.
    for (int i = 0; i < m_params.Count() && !m_paramsChanged; ++i) {
      const Param& mine = m_params[i];
      const Param& theirs = other.m_params[i];
      const bool sameValue = mine.value.kind == kParamText
                                 ? mine.value.text.Equals(theirs.value.text)
                                 : (mine.value.key == theirs.value.key && mine.value.row == theirs.value.row);
      if (!mine.name.Equals(theirs.name) || !sameValue) m_paramsChanged = true;
    }
  }
  if (m_paramsChanged) CopyParams(other);
}

void TextEntry::CopyParams(const TextEntry& other) {
  if (&other != this) m_params = other.m_params;
}

void TextEntry::DestroyParams() { m_params.Free(); }

// --- reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
KIV::Metadata::Class* TextEntry::GetMetadata() {
  // Reflection covers the key and row alone; text, parameters and flags are not described.
  return DescribeClass<TextEntry, 2, kNotCreatable>({"TextEntry"}, [](ClassProperties& p) {
    p.Add<CObjectId>("ID", offsetof(TextEntry, m_key), sizeof(CObjectId));
    p.Add<GInt16>("Row", offsetof(TextEntry, m_row), sizeof(KIV::uint16));
  });
}
#pragma GCC diagnostic pop

// Start-up object: the class is built before main.
KIV::Metadata::Class* g_pTextEntryMetadata = TextEntry::GetMetadata();

}  // namespace TextLib
