/*
 * Splits text into tokens and appends their identifiers; after a failed append the remaining
 * tokens are still tried.
 */
#include "genericlib/CObjectId.h"

#include "genericlib/StringTokenizer.h"

bool ParseIdList(KIV::CGrowableArray<CObjectId>& out, const char* text, const char* delimiters) {
  CStringTokenizer tokenizer(text, delimiters);
  bool ok = true;
  for (; !tokenizer.atEnd; tokenizer.Next()) {
    if (!out.PushBack(CObjectId(tokenizer.token))) ok = false;
  }
  return ok;
}
