/*
 * Walks both texts in step and folds each pair of characters, so no copies are made.
 */
#include "gamelibs/util/PathCompare.h"

namespace {

char Folded(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return c == '\\' ? '/' : c;
}

}  // namespace

bool ComparePathsNoCase(const char* a, const char* b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  for (;; ++a, ++b) {
    // Equal only if both end here: a mere prefix does not match.
    if (*a == '\0' || *b == '\0') return *a == *b;
    if (Folded(*a) != Folded(*b)) return false;
  }
}
