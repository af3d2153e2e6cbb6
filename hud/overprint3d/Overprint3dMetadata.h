#pragma once
// The reflected classes of the 3D overprint, built before the program's entry runs so that the pages
// of "Data/Overprint3d/Overprints.xml" can name any of them by "ClassID".
namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

extern KIV::Metadata::Class* const g_pColorInterpolationBehaviourMetadata;
extern KIV::Metadata::Class* const g_pOverprintIndicatorBehaviourMetadata;
extern KIV::Metadata::Class* const g_pSplineBehaviourMetadata;
extern KIV::Metadata::Class* const g_pGaugeNeedleWidgetBehaviourMetadata;
extern KIV::Metadata::Class* const g_pNearVehicleInfoMetadata;
extern KIV::Metadata::Class* const g_pOverprintDataSourceMetadata;
extern KIV::Metadata::Class* const g_pRaceOverprintPageBehaviourMetadata;
extern KIV::Metadata::Class* const g_pRaceOverprintWidgetBehaviourMetadata;
extern KIV::Metadata::Class* const g_pVisibleMatrixAnchorWidgetMetadata;
extern KIV::Metadata::Class* const g_pDriverNamesInfoMetadata;
extern KIV::Metadata::Class* const g_pDriverNamesWidgetBehaviourMetadata;
extern KIV::Metadata::Class* const g_pVehicle3DOverprintMetadata;
extern KIV::Metadata::Class* const g_pMatrixAnchorPageBehaviourMetadata;
extern KIV::Metadata::Class* const g_pVeihicleAnchorPageBehaviourMetadata;
