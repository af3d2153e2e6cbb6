/*
 * Keeps a global pointer to the record constructed last; it is null before the first one and after
 * that one's destruction.
 */
#include "gamedata/SharedRecord.h"

namespace GameData {

namespace {
SharedRecord* g_pSharedRecord = nullptr;
}

SharedRecord::SharedRecord() { g_pSharedRecord = this; }

SharedRecord::~SharedRecord() {
  m_LoadingTips.Free();
  m_PhotoAfxPresets.Free();
  if (g_pSharedRecord == this) g_pSharedRecord = nullptr;
}

SharedRecord* SharedRecord::GetInstance() { return g_pSharedRecord; }

}  // namespace GameData
