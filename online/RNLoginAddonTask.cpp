/*
 * Gives the login task an empty wrapper, replacing one made earlier.
 */
#include "online/RNLoginAddonTask.h"

namespace ONLINE {

void RNLoginAddonTask::CreateTaskWrapper() { m_pWrapper = std::make_unique<RNTaskWrapper>(); }

}  // namespace ONLINE
