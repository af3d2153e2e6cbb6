/*
 * Executes a stored metadata query on demand and passes the result to a bound receiver.
 */
#include "widgets/core/QueryableValueWrap.h"

#include "kiv/meta/MetadataQuery.h"

namespace Widgets {

bool QueryableValueWrap::Run() {
  // Set before the empty check, so an empty query counts as run too and Update does not try it
  // again.
  m_executed = true;
  if (m_query.IsEmpty()) return false;
  const KIV::MetadataQuery query(m_query.c_str(), nullptr);
  m_found = query.IsValid() && query.Execute(m_result);
  if (m_found && m_pReceiver != nullptr) m_pReceiver->AssignFromMetadata(m_result);
  return m_found;
}

void QueryableValueWrap::Update() {
  if (!m_executed) {
    Run();
    return;
  }
  if (m_updateEachFrame && m_found && m_pReceiver != nullptr) m_pReceiver->AssignFromMetadata(m_result);
}

}  // namespace Widgets
