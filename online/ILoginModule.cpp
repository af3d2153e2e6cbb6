/*
 * Defines the login module's class identity and unlists dying listener records.
 */
#include "online/ILoginModule.h"

namespace ONLINE {

const ClassID ILoginModule::s_ClassID("ILoginModule", &IModule::s_ClassID);

LoginListenerRecord::~LoginListenerRecord() {
  if (m_pListedIn != nullptr) m_pListedIn->RemoveListener(this);
}

}  // namespace ONLINE
