/*
 * Declares the shared pointers through which other units reach the metadata of the replay classes
 * without calling a getter again. The header holds declarations alone; the units that register the
 * classes define the variables and fill them. Initialisation order between units is not fixed by
 * the language, so a static initialiser elsewhere may still read null here, and such code should
 * wait until start-up is done.
 */
#pragma once
// The kept pointers of the replay's reflected classes: each unit registers its classes at start-up and
// keeps what the getter returned (the start-up catalogue checks them).
namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

// Declared at global scope, unlike the rest: code inside namespace Replay finds it unqualified,
// but Replay::g_pPositionEventParamMetadata does not name it.
extern KIV::Metadata::Class* g_pPositionEventParamMetadata;

namespace Replay {
// The definitions must stand in namespace Replay too; one at global scope would be another
// variable and leave this one unresolved at link time.
extern KIV::Metadata::Class* g_pBaseVehicleManagerReplayMetadata;
extern KIV::Metadata::Class* g_pCarSkeletonReplayMetadata;
extern KIV::Metadata::Class* g_pComposedPolicyMetadata;
extern KIV::Metadata::Class* g_pConstantFrameRateElementPropertiesMetadata;
extern KIV::Metadata::Class* g_pConstantFrameRatePolicyMetadata;
extern KIV::Metadata::Class* g_pControllerInputReplayMetadata;
extern KIV::Metadata::Class* g_pDynamicsReplayMetadata;
extern KIV::Metadata::Class* g_pGraphicsReplayMetadata;
extern KIV::Metadata::Class* g_pHighlightReplayElementPropertiesMetadata;
extern KIV::Metadata::Class* g_pObjectsReplayMetadata;
extern KIV::Metadata::Class* g_pOnChangePolicyMetadata;
extern KIV::Metadata::Class* g_pOnImpulsePolicyMetadata;
extern KIV::Metadata::Class* g_pPolicyAndMetadata;
extern KIV::Metadata::Class* g_pPolicyOperatorMetadata;
extern KIV::Metadata::Class* g_pPolicyOrMetadata;
extern KIV::Metadata::Class* g_pRaceEventPolicyMetadata;
extern KIV::Metadata::Class* g_pRaceStateReplayMetadata;
extern KIV::Metadata::Class* g_pRawDataReplayMetadata;
extern KIV::Metadata::Class* g_pRawDataStateBufferMetadata;
extern KIV::Metadata::Class* g_pRealismSettingsReplayMetadata;
extern KIV::Metadata::Class* g_pRecordableMetadata;
extern KIV::Metadata::Class* g_pRecordingPolicyMetadata;
extern KIV::Metadata::Class* g_pReplayControllerPropertiesMetadata;
extern KIV::Metadata::Class* g_pReplayElementMetadata;
extern KIV::Metadata::Class* g_pReplayElementPropertiesMetadata;
extern KIV::Metadata::Class* g_pReplaySettingsMetadata;
extern KIV::Metadata::Class* g_pRunLengthReplayElementPropertiesMetadata;
extern KIV::Metadata::Class* g_pStateBufferMetadata;
extern KIV::Metadata::Class* g_pVariableFrameRateElementPropertiesMetadata;
}  // namespace Replay
