// Forced metadata of the 3D overprint, in the catalogue's order.
#include "hud/overprint3d/Overprint3dMetadata.h"

#include "gclib/overprint/OverprintDataSource.h"
#include "gclib/overprint/OverprintIndicatorBehaviours.h"
#include "gclib/overprint/OverprintAnchorBehaviours.h"
#include "hud/overprint3d/RaceOverprintBehaviours.h"

// Each pointer is filled by a GetMetadata call during static initialisation, from top to bottom in
// this file, so the order of these lines is the order of the calls. The header must stay included:
// its extern declarations give these const pointers external linkage, which a const at namespace
// scope would otherwise lack.
KIV::Metadata::Class* const g_pColorInterpolationBehaviourMetadata = ColorInterpolationBehaviour::GetMetadata();
KIV::Metadata::Class* const g_pOverprintIndicatorBehaviourMetadata = OverprintIndicatorBehaviour::GetMetadata();
KIV::Metadata::Class* const g_pSplineBehaviourMetadata = SplineBehaviour::GetMetadata();
KIV::Metadata::Class* const g_pGaugeNeedleWidgetBehaviourMetadata = GaugeNeedleWidgetBehaviour::GetMetadata();
KIV::Metadata::Class* const g_pNearVehicleInfoMetadata = OverprintDataSource::NearVehicleInfo::GetMetadata();
KIV::Metadata::Class* const g_pOverprintDataSourceMetadata = OverprintDataSource::GetMetadata();
KIV::Metadata::Class* const g_pRaceOverprintPageBehaviourMetadata = RaceOverprintPageBehaviour::GetMetadata();
KIV::Metadata::Class* const g_pRaceOverprintWidgetBehaviourMetadata = RaceOverprintWidgetBehaviour::GetMetadata();
KIV::Metadata::Class* const g_pVisibleMatrixAnchorWidgetMetadata = VisibleMatrixAnchorWidget::GetMetadata();
KIV::Metadata::Class* const g_pDriverNamesInfoMetadata = DriverNamesWidgetBehaviour::DriverNamesInfo::GetMetadata();
KIV::Metadata::Class* const g_pDriverNamesWidgetBehaviourMetadata = DriverNamesWidgetBehaviour::GetMetadata();
KIV::Metadata::Class* const g_pVehicle3DOverprintMetadata = Vehicle3DOverprint::GetMetadata();
KIV::Metadata::Class* const g_pMatrixAnchorPageBehaviourMetadata = MatrixAnchorPageBehaviour::GetMetadata();
// The spelling has to match the header's declaration. Under another name this would be a separate
// pointer private to the file, and code using the declared one would fail to link. The same holds
// for a new entry, which needs its extern line too.
KIV::Metadata::Class* const g_pVeihicleAnchorPageBehaviourMetadata = VeihicleAnchorPageBehaviour::GetMetadata();
