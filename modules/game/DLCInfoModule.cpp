#include "modules/game/DLCInfoModule.h"

#include <algorithm>

const ClassID DLCInfoModule::s_ClassID("DLCInfoModule", &IDLCInfoModule::s_ClassID);

void DLCInfoModule::SetLoadReport(const DLCNameList& names) {
  m_Names = names;
  m_Names.count = std::min<KIV::uint32>(names.count, DLCNameList::kMaxEntries);
  // A name that fills its whole room still ends with a zero.
  for (DLCNameList::Entry& entry : m_Names.entries) entry.name[DLCNameList::kNameLength - 1] = 0;
}
