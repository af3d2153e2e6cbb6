#pragma once
// Reflected records of the menu flow that data files and event handlers name: the parameter of
// "CloseLoadingFinished" and the priority levels (a number of levels, a slot count per level and a
// lock time). The parameter set of a menu machine, FSMParameterList, is in MenuInterfaces.h.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

// The parameter of the event "CloseLoadingFinished", raised when a loading page has closed.
struct CloseLoadingFinishedParam {
  CObjectId EventId;

  static KIV::Metadata::Class* GetMetadata();
};

struct NumSlots {
  KIV::uint32 m_uiNumSlots = 0;

  static KIV::Metadata::Class* GetMetadata();
};

struct PriorityMetadataParams {
  float m_fLockTime = 0.0f;
  KIV::uint32 m_uiNumLevels = 0;
  KIV::CGrowableArray<NumSlots> m_pNumSlots;

  // Has an instancer: instances can be created by name.
  static KIV::Metadata::Class* GetMetadata();
};
