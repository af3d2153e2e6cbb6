/*
 * Gives the abstract session record's virtual destructor its out-of-line definition.
 */
#include "online/records/BaseSessionData.h"

namespace ONLINE {

BaseSessionData::~BaseSessionData() = default;

}  // namespace ONLINE
