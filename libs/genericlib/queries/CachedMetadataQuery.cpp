/*
 * Rebuilds a failed query from its kept text, then accepts exactly one result; zero or several
 * reset the stored pointer to null.
 */
#include "genericlib/queries/CachedMetadataQuery.h"

void CachedMetadataQuery::SetText(const char* text) {
  m_query.Init(text);
  m_text.Assign(text);
}

bool CachedMetadataQuery::ResolveSingle() {
  if (!m_query.Execute(m_result)) {
    m_query.Init(m_text.c_str());
    m_query.Execute(m_result);
  }
  m_pSingle = m_result.GetNumOfResults() == 1 ? m_result.GetResult(0) : nullptr;
  return m_pSingle != nullptr;
}
