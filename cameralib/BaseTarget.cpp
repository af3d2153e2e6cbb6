/*
 * Looks up a source's state variables by a linear scan and gives two polymorphic classes their
 * out-of-line destructors.
 */
#include "cameralib/BaseTarget.h"

namespace cameralib {

BaseStateVar::~BaseStateVar() = default;
CZL_FunctionalDependencySource::~CZL_FunctionalDependencySource() = default;

BaseStateVar* CZL_FunctionalDependencySource::FindStateVar(const CObjectId& id) const {
  for (BaseStateVar* variable : m_StateVars) {
    // Null entries are skipped because AddStateVar appends whatever pointer it gets.
    if (variable != nullptr && variable->GetId() == id) return variable;
  }
  return nullptr;
}

}  // namespace cameralib
