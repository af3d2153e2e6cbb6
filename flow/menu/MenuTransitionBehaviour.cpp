#include "flow/menu/MenuTransitionBehaviour.h"

#include "flow/menu/MenuFSM.h"

int CZL_ZDefaultTransitionBehaviour::CanGoTo(const char* /*label*/) { return 0; }
bool CZL_ZDefaultTransitionBehaviour::RaiseLabel(const char* /*label*/) { return true; }

int CZL_ZFSMMenuTransitionBehaviour::CanGoTo(const char* label) {
  return m_pMachine != nullptr && m_pMachine->HandleLabel(label) ? 1 : 0;
}

bool CZL_ZFSMMenuTransitionBehaviour::RaiseLabel(const char* label) {
  if (m_pMachine != nullptr) m_pMachine->GoTo(label);
  return true;
}

// Constant initialisation: the shared behaviour exists from load time, whatever unit reaches it first.
static constinit CZL_ZFSMMenuTransitionBehaviour g_MenuTransitionBehaviour;

CZL_ZFSMMenuTransitionBehaviour& CZL_ZFSMMenuTransitionBehaviour::GetShared() { return g_MenuTransitionBehaviour; }
