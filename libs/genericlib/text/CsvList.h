#pragma once
// Comma-separated lists as property values: CsvStringList<N> (fixed strings of N characters with the
// terminator, N = 32, 64, 128 or 256), CsvIntList (32-bit integers) and CsvUIntList (unsigned 32-bit
// integers).
//
// The text is split at the separator with CStringTokenizer: runs of separators separate items, so no
// item comes from an empty token; each item is trimmed of surrounding blanks. The first item of a
// string list loses two leading backslashes ("\\name" gives "name"); later items keep theirs. A token
// longer than 511 characters keeps its first 511, and a string item longer than its fixed string keeps
// what fits.
#include "genericlib/StringTokenizer.h"
#include "kiv/core/FixedArray.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/meta/GVariant.h"

template <int N>
class CsvStringList : public KIV::GVariant {
  static_assert(N == 32 || N == 64 || N == 128 || N == 256, "string lists hold 32, 64, 128 or 256 characters");

 public:
  using Item = KIV::TString<char, KIV::FixedArray<char, N>>;

  // An empty list, for members that a property setter assigns later.
  CsvStringList() { ClearValue(); }
  explicit CsvStringList(const char* text) {
    ClearValue();
    Parse(text, ',');
  }

  // Appends the items of text split at separator.
  void Parse(const char* text, char separator) {
    const char separators[2] = {separator, '\0'};
    CStringTokenizer tokenizer(text, separators);
    for (bool first = true; !tokenizer.atEnd; tokenizer.Next(), first = false) {
      const char* token = tokenizer.token;
      if (first && token[0] == '\\' && token[1] == '\\') token += 2;
      Item item(token);
      item.trim();
      m_List.PushBack(item);
    }
  }

  int Count() const { return m_List.Count(); }
  const Item& operator[](int index) const { return m_List[index]; }
  // The text of an item, or an empty text past the end (optional items of property values).
  const char* GetText(int index) const { return index >= 0 && index < m_List.Count() ? m_List[index].c_str() : ""; }
  const KIV::CGrowableArray<Item>& GetItems() const { return m_List; }

 private:
  KIV::CGrowableArray<Item> m_List;
};

class CsvIntList : public KIV::GVariant {
 public:
  explicit CsvIntList(const char* text);

  // Appends the items of text split at separator, each read as a decimal integer (optional sign and
  // leading digits; 0 when there are none; values past the 32-bit range saturate).
  void Parse(const char* text, char separator);

  int Count() const { return m_List.Count(); }
  KIV::int32 operator[](int index) const { return m_List[index]; }
  const KIV::CGrowableArray<KIV::int32>& GetItems() const { return m_List; }

 private:
  KIV::CGrowableArray<KIV::int32> m_List;
};

class CsvUIntList : public KIV::GVariant {
 public:
  CsvUIntList() { ClearValue(); }
  explicit CsvUIntList(const char* text);

  // Appends the items of text split at separator, each read as a decimal integer like CsvIntList and
  // kept as its 32-bit pattern, so "-1" gives 0xFFFFFFFF; unsigned values up to 0xFFFFFFFF read as
  // written, larger ones saturate to 0xFFFFFFFF and values below the signed 32-bit range to 0x80000000.
  void Parse(const char* text, char separator);

  int Count() const { return m_List.Count(); }
  KIV::uint32 operator[](int index) const { return m_List[index]; }
  const KIV::CGrowableArray<KIV::uint32>& GetItems() const { return m_List; }

 private:
  KIV::CGrowableArray<KIV::uint32> m_List;
};
