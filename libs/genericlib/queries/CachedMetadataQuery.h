#pragma once
// CachedMetadataQuery: a query kept with its text, for callers that expect exactly one value and
// whose target may be registered only later (sound inputs, behaviours that follow a vehicle).
#include "kiv/core/TString.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"

class CachedMetadataQuery {
 public:
  CachedMetadataQuery() = default;

  // Compiles text over the global registry and keeps a copy of it.
  void SetText(const char* text);
  // Runs the query; when it finds nothing, compiles it again from the kept text and runs it once
  // more. True, with the value kept in single, when exactly one value was found; otherwise single is
  // null and the answer false.
  bool ResolveSingle();

  void* GetSingle() const { return m_pSingle; }
  const KIV::MetadataQueryResult& GetResult() const { return m_result; }
  const KIV::TString<char>& GetText() const { return m_text; }

  KIV::MetadataQueryResult m_result;
  KIV::MetadataQuery m_query;
  void* m_pSingle = nullptr;
  KIV::TString<char> m_text;
};
