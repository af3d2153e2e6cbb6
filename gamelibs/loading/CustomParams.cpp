/*
 * Copies each custom parameter as its own concrete type, so cloning through a CustomParamBase
 * pointer keeps the derived fields, such as records and colours.
 */
#include "gamelibs/loading/CustomParams.h"

#include "genericlib/MemoryHelpers.h"

namespace ResourceManagement {

CustomParamBase* VehicleConfigParam::Clone() const { return MemNew<VehicleConfigParam>(*this); }
CustomParamBase* TrackConfigParam::Clone() const { return MemNew<TrackConfigParam>(*this); }
CustomParamBase* PilotConfigParam::Clone() const { return MemNew<PilotConfigParam>(*this); }
CustomParamBase* MenuWorldSettingParam::Clone() const { return MemNew<MenuWorldSettingParam>(*this); }

}  // namespace ResourceManagement
