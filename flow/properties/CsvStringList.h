#pragma once
// CsvStringList<N>: a list of texts of at most N - 1 characters read from a comma-separated text,
// the form of the list properties of menu states ("PROCEED,!IsOnline,MainMenu").
//
// Each element is cut to its width; spaces and tabs around an element are dropped; empty elements
// are kept, so that positions keep their meaning. An empty text gives an empty list. The unsigned
// list reader does the same for unsigned 32-bit numbers (an unreadable element reads 0).
#include "kiv/core/FixedArray.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

template <int N>
class CsvStringList {
 public:
  using Text = KIV::TString<char, KIV::FixedArray<char, N>>;
  static constexpr int kWidth = N;

  CsvStringList() = default;
  explicit CsvStringList(const char* text) { Read(text); }

  // Replaces the content with the elements of text.
  void Read(const char* text) {
    m_items.Clear();
    if (text == nullptr || text[0] == '\0') return;
    const char* p = text;
    for (;;) {
      const char* end = p;
      while (*end != '\0' && *end != ',') ++end;
      const char* first = p;
      const char* last = end;
      while (first < last && (*first == ' ' || *first == '\t')) ++first;
      while (last > first && (last[-1] == ' ' || last[-1] == '\t')) --last;
      m_items.PushBack(Text(first, static_cast<int>(last - first)));
      if (*end == '\0') break;
      p = end + 1;
    }
  }

  int Count() const { return m_items.Count(); }
  bool IsEmpty() const { return m_items.IsEmpty(); }
  const Text& operator[](int index) const { return m_items[index]; }
  const char* GetText(int index) const { return index >= 0 && index < m_items.Count() ? m_items[index].c_str() : ""; }

 private:
  KIV::CGrowableArray<Text> m_items;
};

// The comma-separated list of unsigned 32-bit numbers.
class CsvUIntList {
 public:
  CsvUIntList() = default;
  explicit CsvUIntList(const char* text) { Read(text); }

  void Read(const char* text);

  int Count() const { return m_values.Count(); }
  KIV::uint32 operator[](int index) const { return m_values[index]; }

 private:
  KIV::CGrowableArray<KIV::uint32> m_values;
};
