/*
 * Finds an action by exact, case-sensitive name with a linear scan of the container's table; null
 * entries are skipped and the first match wins.
 */
#include "kiv/meta/Action.h"

#include <cstring>

namespace KIV {
namespace Metadata {

Action::~Action() = default;
ActionContainerBase::~ActionContainerBase() = default;

const Action* ActionContainerBase::FindAction(const char* name) const {
  if (name == nullptr) return nullptr;
  for (int i = 0; i < m_count; ++i) {
    const Action* action = m_actions[i];
    if (action != nullptr && std::strcmp(action->GetName(), name) == 0) return action;
  }
  return nullptr;
}

}  // namespace Metadata
}  // namespace KIV
