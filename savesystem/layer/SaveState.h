#pragma once
// SaveSystem::SaveState: the autosave switch and the game's current choice of package, group and
// instance.
#include "genericlib/CObjectId.h"
#include "kiv/core/FixedArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

namespace SaveSystem {

struct PackageSelection {
  KIV::TString<char, KIV::FixedArray<char, 32>> m_InstanceName;
  KIV::int32 m_iSlot = -1;
};

class SaveState {
 public:
  // Autosave on, first flow pending, every known package on, every selection emptied, current ids
  // null and the current instance name empty.
  void Reset();

  bool m_bAutosaveEnabled = true;
  bool m_bFirstFlowPending = true;
  KIV::MapArray<CObjectId, bool, CObjectIdLess> m_KnownPackages;
  KIV::MapArray<CObjectId, PackageSelection, CObjectIdLess> m_Selections;
  CObjectId m_CurrentPackageId;
  CObjectId m_CurrentGroupId;
  KIV::TString<char, KIV::FixedArray<char, 256>> m_CurrentInstanceName;
};

}  // namespace SaveSystem
