#pragma once
// TextReplacer: a table of substitutions whose keys are names in square brackets ("[NAME]"), applied to
// templates such as file paths and shown texts.
//
// Pairs are applied in insertion order, each one everywhere in the text before the next: a value that
// holds another key is substituted again by a later pair, not by an earlier one. With the upper-case
// flag, keys are stored upper-cased and the text is upper-cased before substitution, so a key matches
// whatever the case it is written in (the values are inserted as they were given).
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"

class TextReplacer {
 public:
  using String = KIV::TString<char>;
  struct Pair {
    String key;
    String value;
  };

  // With a capacity other than 0, room for exactly that many pairs is taken at once.
  TextReplacer(bool upperCase, int capacity);
  ~TextReplacer() { Clear(); }
  TextReplacer(const TextReplacer&) = delete;
  TextReplacer& operator=(const TextReplacer&) = delete;

  // Stores "[" name "]" with its value; an equal key (exact comparison) gets the new value.
  void AddKey(const char* name, const char* value);

  template <class Storage>
  void Apply(KIV::TString<char, Storage>& text) const {
    if (m_bUpperCase) text.ToUpperCase();
    for (const Pair& pair : m_Pairs) ReplaceEvery(text, pair.key, pair.value);
  }

  // Destroys every pair and frees the storage.
  void Clear() { m_Pairs.Free(); }

  int GetCount() const { return m_Pairs.Count(); }
  const Pair& GetPair(int index) const { return m_Pairs[index]; }
  bool IsUpperCase() const { return m_bUpperCase; }

 private:
  // Every occurrence of key, left to right; the search resumes after each inserted value.
  template <class Storage>
  static void ReplaceEvery(KIV::TString<char, Storage>& text, const String& key, const String& value) {
    if (key.IsEmpty()) return;
    int found = text.Find(key.c_str());
    if (found < 0) return;
    KIV::TString<char, Storage> result;
    int position = 0;
    while (found >= 0) {
      result.Append(text.c_str() + position, found - position);
      result.Append(value);
      position = found + key.Length();
      found = text.Find(key.c_str(), position);
    }
    result.Append(text.c_str() + position);
    text = result;
  }

  KIV::CGrowableArray<Pair> m_Pairs;
  bool m_bUpperCase;
};
