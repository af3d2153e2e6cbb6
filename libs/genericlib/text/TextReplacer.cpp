/*
 * Fills the substitution table with bracketed keys, each held once: adding a name again changes
 * its value but keeps its place in the order of application.
 */
#include "genericlib/text/TextReplacer.h"

TextReplacer::TextReplacer(bool upperCase, int capacity) : m_bUpperCase(upperCase) {
  if (capacity > 0) m_Pairs.Reserve(capacity);
}

void TextReplacer::AddKey(const char* name, const char* value) {
  String key("[");
  key.Append(name);
  key.Append(']');
  if (m_bUpperCase) key.ToUpperCase();
  for (Pair& pair : m_Pairs) {
    if (pair.key.Equals(key)) {
      pair.value = value;
      return;
    }
  }
  m_Pairs.PushBack(Pair{key, String(value)});
}
