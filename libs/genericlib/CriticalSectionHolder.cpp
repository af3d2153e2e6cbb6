/*
 * Ties one StartupLock's initialisation and teardown to an object's lifetime.
 */
#include "genericlib/CriticalSectionHolder.h"

CriticalSectionHolder::CriticalSectionHolder(unsigned /*spinCount*/, const char* /*name*/) { m_lock.Init(); }

CriticalSectionHolder::~CriticalSectionHolder() { m_lock.Teardown(); }
