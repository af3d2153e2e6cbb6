/*
 * Walks the text with position alone: Next copies one token out and then skips the delimiters
 * behind it. Position therefore rests on the first character of a token or on the terminator, and
 * for "a,b," the call after "b" reports the end at once.
 */
#include "genericlib/StringTokenizer.h"

void CStringTokenizer::Set(const char* newText, const char* newDelimiters) {
  text = newText;
  int n = 0;
  if (newDelimiters != nullptr) {
    for (; n < kDelimiterSize - 1 && newDelimiters[n] != '\0'; ++n) delimiters[n] = newDelimiters[n];
  }
  delimiters[n] = '\0';
  Reset();
}

bool CStringTokenizer::IsDelimiter(char c) const {
  // The terminator is never a delimiter, so the skipping loops stop at the end of the text.
  if (c == '\0') return false;
  for (int i = 0; i < kDelimiterSize && delimiters[i] != '\0'; ++i) {
    if (delimiters[i] == c) return true;
  }
  return false;
}

void CStringTokenizer::Reset() {
  position = text != nullptr ? text : "";
  token[0] = '\0';
  atEnd = false;
  while (IsDelimiter(*position)) ++position;
  Next();
}

void CStringTokenizer::Next() {
  if (position == nullptr || *position == '\0') {
    atEnd = true;
    token[0] = '\0';
    return;
  }
  int n = 0;
  while (*position != '\0' && !IsDelimiter(*position)) {
    if (n < kTokenSize - 1) token[n++] = *position;
    ++position;
  }
  token[n] = '\0';
  while (IsDelimiter(*position)) ++position;
}
