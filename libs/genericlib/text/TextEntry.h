#pragma once
// TextLib::TextEntry: the value type of every shown text.
//
// An entry refers to a dictionary text by key and row, or holds a literal text, and carries named
// parameters that are substituted into the placeholders "%%name%%" of the dictionary text. Its flags
// tell a display what must be rebuilt or redrawn:
//   text changed    the shown text may have changed; set by construction, Clear, SetKey and Assign on a
//                   change, SetLiteral, every build that stores a new text and the formatting calls;
//                   cleared only by the entry's owner once it has shown the text (ClearTextChanged);
//   key changed     the pattern (the dictionary text of key and row) must be fetched again;
//   params changed  a parameter changed since the last build;
//   case changed    the owner's letter case changed (set by the owner, cleared by BuildDisplayText).
// The fetched pattern is cached by address; it is fetched again after the key changed or after any
// dictionary was unloaded, so a build never reads the text of an unloaded dictionary.
//
// Parameters are kept sorted by name (the engine strings' order); names hold at most 15 characters,
// literal values at most 127. A build works in a fixed buffer of 2,047 characters: longer dictionary
// texts and substitution results are cut there.
//
// The entry is a reflected record (metadata class "TextEntry") with the properties "ID" (the key) and
// "Row": an entry read from reflected XML carries a key and a row only.
#include "genericlib/CObjectId.h"
#include "kiv/core/FixedArray.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

class CZL_XmlElement;
class CZL_ZTextDictionary;
class CZL_ZTextDictionaryList;

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace TextLib {

class TextEntry {
 public:
  using ParamName = KIV::TString<char16_t, KIV::FixedArray<char16_t, 16>>;
  using ParamText = KIV::TString<char16_t, KIV::FixedArray<char16_t, 64>>;
  using ValueText = KIV::TString<char16_t, KIV::FixedArray<char16_t, 128>>;
  using Text = KIV::TString<char16_t>;

  static constexpr int kWorkBufferSize = 2048;

  enum ParamKind : KIV::int32 { kParamUnset = 0, kParamText = 1, kParamReference = 2 };

  // A parameter's value: a literal text (kind 1) or a reference to a dictionary text (kind 2).
  struct ParamValue {
    // Kind unset, row -1, empty text, empty-name key.
    ParamValue() = default;
    // A literal text (kind 1).
    explicit ParamValue(const char16_t* literal);
    // A reference to the key of the name and its row (kind 2).
    ParamValue(const char* keyName, KIV::int32 keyRow);
    // Kind 1 with the entry's text when it is not empty, else kind 2 with its key and row.
    explicit ParamValue(const TextEntry& entry);

    // For a kind-1 value whether the texts differ, otherwise whether key or row differ.
    bool Differs(const ParamValue& other) const;
    const CObjectId& GetKey() const { return key; }

    KIV::int32 kind = kParamUnset;
    KIV::int32 row = -1;
    ValueText text;
    CObjectId key;
  };

  struct Param {
    ParamName name;
    ParamValue value;
  };

  // No parameters, empty-name key, row 0, no text; text changed and key changed set.
  constexpr TextEntry() = default;
  constexpr TextEntry(const CObjectId& key, KIV::uint16 row) : m_key(key), m_row(row) {}
  // An entry of the key of the name.
  static TextEntry FromKey(const char* keyName, KIV::uint16 row);
  static TextEntry FromId(const CObjectId& key, KIV::uint16 row);

  // Copies parameters, flags (but case changed), key, row, reserved length and the text; the pattern
  // is fetched anew.
  TextEntry(const TextEntry& other);
  TextEntry& operator=(const TextEntry& other) {
    Assign(other);
    return *this;
  }
  ~TextEntry();

  // Takes over key, row, parameters and text of other; true when the shown text may have changed.
  bool Assign(const TextEntry& other);
  bool operator==(const TextEntry& other) const;
  bool operator!=(const TextEntry& other) const { return !(*this == other); }

  // --- key and literal text

  void SetKey(const CObjectId& key, KIV::uint16 row);
  void SetKeyName(const char* keyName, KIV::uint16 row);
  // Null, or a text equal to the current one, changes nothing.
  void SetLiteral(const char16_t* text);
  void Clear();
  void ReserveText(KIV::uint32 n);
  // Reads the attributes "entry" (key name, at most 127 characters) and "row" of an element whose tag
  // equals tag ignoring ASCII case. False, and nothing changes, for another tag or a longer name.
  bool ReadFromXml(CZL_XmlElement* element, const char16_t* tag);

  // --- reading and building

  // The entry's text when it is not empty, else the list's text for key and row (null without list).
  const char16_t* GetText(CZL_ZTextDictionaryList* list) const;
  // As GetText with a dictionary; in the QA texts mode a missing text reads as "#<key in hex>#".
  const char16_t* Resolve(const CZL_ZTextDictionary* dictionary);
  // Substitutes the parameters into the pattern when a parameter changed.
  void BuildText(CZL_ZTextDictionaryList* list);
  // Builds what is shown: pattern, parameters and the letter case of caseId ("UpperCase",
  // "LowerCase"); runs when anything changed.
  void BuildDisplayText(const CZL_ZTextDictionary* dictionary, const CObjectId& caseId);
  bool HasParamPlaceholder(const CZL_ZTextDictionary* dictionary, const ParamName& name);

  // --- parameters

  void SetParam(const ParamName& name, const ParamValue& value);
  void SetParamText(const ParamName& name, const ParamText& text);
  void SetParamEntry(const ParamName& name, const TextEntry& entry);
  void CopyParamsIfChanged(const TextEntry& other);

  // --- formatting (own text)

  // The room SetInt reserves for a number when given no size hint.
  static constexpr KIV::uint32 kIntTextLength = 16;

  // The own text becomes value in decimal, the key empty (the row and the parameters stay); room for
  // kIntTextLength characters, or for as many as sizeHint has digits when it is not 0.
  void SetInt(KIV::int32 value, KIV::int32 sizeHint);
  // Whether SetInt(value, 0) would change nothing but set the text-changed mark: the entry has no key,
  // room for kIntTextLength characters and value's decimal digits as its own text.
  bool HoldsInt(KIV::int32 value) const;
  void SetReal(float value);
  void SetIntPadded(KIV::int32 value, KIV::uint16 width);
  // The name of a control or keyboard key (list: the global dictionaries).
  static void SetButtonName(TextEntry& entry, CZL_ZTextDictionaryList* list, KIV::uint32 virtualKey,
                            KIV::uint32 control);

  // --- formatting (parameters)

  void SetParamUInt(const ParamName& name, KIV::uint32 value);
  void SetParamInt(const ParamName& name, KIV::int32 value);
  void SetParamReal1(const ParamName& name, float value);

  // Time flags of SetTime.
  static constexpr KIV::uint32 kTimeMinutes = 1u << 0;
  static constexpr KIV::uint32 kTimeSeconds = 1u << 1;
  static constexpr KIV::uint32 kTimeSign = 1u << 2;

  // Key of keyName and the time parameters "mm", "ss", "ms" and "sign".
  static void SetTime(TextEntry& entry, KIV::uint32 minutes, KIV::uint32 seconds, KIV::uint32 fraction,
                      KIV::uint8 decimals, bool negative, KIV::uint32 flags, const char* keyName, KIV::uint16 row);
  static void SetTimeSeconds(TextEntry& entry, float seconds, KIV::uint8 decimals, const char* keyName,
                             KIV::uint16 row);
  static void SetDaysHoursMinutes(TextEntry& entry, KIV::uint32 days, KIV::uint32 hours, KIV::uint32 minutes,
                                  const char* keyName, KIV::uint16 row);
  // Key of keyName, the number and its suffix ("NUMBER_SUFFIX" row 1, 2, 3 or 0).
  static void SetOrdinal(const char* keyName, KIV::uint16 row, const char16_t* numberParamName,
                         const char16_t* suffixParamName, KIV::uint32 number, TextEntry& entry);

  // --- state

  const CObjectId& GetKey() const { return m_key; }
  KIV::uint16 GetRow() const { return m_row; }
  // The entry's own text (literal or built), or null when it has none.
  const Text* GetOwnText() const { return m_text; }
  bool HasText() const { return m_text != nullptr && !m_text->IsEmpty(); }
  KIV::uint32 GetReservedLength() const { return m_reservedLength; }
  const KIV::CGrowableArray<Param>& GetParams() const { return m_params; }
  bool IsTextChanged() const { return m_textChanged; }
  void ClearTextChanged() { m_textChanged = false; }
  bool IsKeyChanged() const { return m_keyChanged; }
  bool IsParamsChanged() const { return m_paramsChanged; }
  bool IsCaseChanged() const { return m_caseChanged; }
  void SetCaseChanged() { m_caseChanged = true; }

  static KIV::Metadata::Class* GetMetadata();

 private:
  // Where patterns and referenced texts come from: the global list or one dictionary.
  struct Source {
    CZL_ZTextDictionaryList* list;
    const CZL_ZTextDictionary* dictionary;
    const char16_t* GetString(const CObjectId& key, KIV::uint32 row) const;
  };

  const char16_t* FetchPattern(const Source& source);
  // The pattern copied into buffer with every parameter substituted.
  void Substitute(const Source& source, const char16_t* pattern, char16_t* buffer) const;
  // Stores text as the entry's text when it differs; true when it did.
  bool StoreText(const char16_t* text);
  Text* EnsureText();
  // The key changes under a text of the entry's own: the pattern must be fetched again.
  void ReplaceKeyKeepingText(const CObjectId& key);
  int FindParam(const ParamName& name) const;
  int FindParamPosition(const ParamName& name) const;
  void StoreParam(int position, const Param& param);
  void ReserveParams();
  void CopyParams(const TextEntry& other);
  void DestroyParams();

  KIV::CGrowableArray<Param> m_params;
  bool m_paramsChanged = false;
  bool m_caseChanged = false;
  CObjectId m_key;
  KIV::uint16 m_row = 0;
  Text* m_text = nullptr;  // owned, from the engine allocator
  KIV::uint32 m_reservedLength = 0;
  const char16_t* m_pattern = nullptr;  // not owned
  KIV::uint32 m_patternGeneration = 0;
  bool m_textChanged = true;
  bool m_keyChanged = true;
};

// Shared constant entries of "INVALID_STRING" and "EMPTY_STRING", row 0, with constant initialisation.
extern const TextEntry InvalidStringEntry;
extern const TextEntry EmptyStringEntry;

}  // namespace TextLib

// Splits a time in seconds (its absolute value, at most 6,000) into minutes, seconds and thousandths,
// rounded to the nearest thousandth; 100 minutes or more give 99, 59, 999.
void SplitSecondsToMinSecMs(float seconds, KIV::uint32* minutes, KIV::uint32* wholeSeconds,
                            KIV::uint32* thousandths);
// Splits a time in whole seconds into days, hours and minutes.
void SplitSecondsToDaysHoursMinutes(float seconds, KIV::uint32* days, KIV::uint32* hours, KIV::uint32* minutes);
