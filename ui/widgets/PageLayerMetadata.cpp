// Forced metadata of the page layer, in the layer's order.
#include "ui/widgets/PageLayerMetadata.h"

#include "ui/pages/Page.h"
#include "ui/pages/PageBehaviour.h"
#include "ui/pages/PageManger.h"
#include "ui/pages/ResourceDictionary.h"
#include "ui/widgets/BitmapWidget.h"
#include "ui/widgets/ComboWidget.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/GaugeWidget.h"
#include "ui/widgets/Layout.h"
#include "ui/widgets/MetaContainer.h"
#include "ui/widgets/SplineWidgets.h"
#include "ui/widgets/StreamLayout.h"
#include "ui/widgets/TextWidget.h"
#include "ui/widgets/WidgetBehaviour.h"
#include "ui/behaviours/WidgetBehaviours.h"

namespace UI {

// Variables in one source file are initialised from top to bottom, so these calls describe the
// classes in the order written. The order against other source files is not fixed: start-up code
// elsewhere should call GetMetadata itself, since a pointer read too early is still null.
KIV::Metadata::Class* const g_pWidgetMetadata = Widget::GetMetadata();
KIV::Metadata::Class* const g_pContainerMetadata = Container::GetMetadata();
// Fetches the description of Container itself while building its own, so the base does not depend
// on the line above having run.
KIV::Metadata::Class* const g_pMetaContainerMetadata = MetaContainer::GetMetadata();
KIV::Metadata::Class* const g_pTextWidgetMetadata = TextWidget::GetMetadata();
KIV::Metadata::Class* const g_pLocalizedTextWidgetMetadata = LocalizedTextWidget::GetMetadata();
KIV::Metadata::Class* const g_pComboWidgetMetadata = ComboWidget::GetMetadata();
KIV::Metadata::Class* const g_pBitmapWidgetMetadata = BitmapWidget::GetMetadata();
// The nested data type is described ahead of the widget that encloses it, as with the debug shape
// types below.
KIV::Metadata::Class* const g_pSplineHelperDataMetadata = SplineHelperWidget::SplineHelperData::GetMetadata();
KIV::Metadata::Class* const g_pSplineHelperWidgetMetadata = SplineHelperWidget::GetMetadata();
KIV::Metadata::Class* const g_pDebugShapeWidgetShapeDataMetadata = DebugShapeWidget::ShapeData::GetMetadata();
KIV::Metadata::Class* const g_pDebugShapeWidgetTriangleMetadata = DebugShapeWidget::Triangle::GetMetadata();
KIV::Metadata::Class* const g_pDebugShapeWidgetMetadata = DebugShapeWidget::GetMetadata();
// The base gauge comes before the disc gauge that derives from it.
KIV::Metadata::Class* const g_pGaugeWidgetMetadata = GaugeWidget::GetMetadata();
KIV::Metadata::Class* const g_pDiscGaugeWidgetMetadata = DiscGaugeWidget::GetMetadata();
// Both this class and the matrix anchor name Container as their base, not MetaContainer, although
// the three are implemented together.
KIV::Metadata::Class* const g_pTransformWidgetMetadata = TransformWidget::GetMetadata();
KIV::Metadata::Class* const g_pMatrixAnchorWidgetMetadata = MatrixAnchorWidget::GetMetadata();
// Layout is described as not creatable, which fits an abstract class. DefaultLayout has no entry
// here because it declares no metadata of its own; a container that names no layout gets it
// anyway.
KIV::Metadata::Class* const g_pLayoutMetadata = Layout::GetMetadata();
KIV::Metadata::Class* const g_pStreamLayoutMetadata = StreamLayout::GetMetadata();
KIV::Metadata::Class* const g_pHorizontalStreamLayoutMetadata = HorizontalStreamLayout::GetMetadata();
KIV::Metadata::Class* const g_pVerticalStreamLayoutMetadata = VerticalStreamLayout::GetMetadata();
KIV::Metadata::Class* const g_pVerticalSortedStreamLayoutMetadata = VerticalSortedStreamLayout::GetMetadata();
KIV::Metadata::Class* const g_pPageMetadata = Page::GetMetadata();
KIV::Metadata::Class* const g_pPageEntryMetadata = PageManger::PageEntry::GetMetadata();
KIV::Metadata::Class* const g_pPageListMetadata = PageManger::PageList::GetMetadata();
KIV::Metadata::Class* const g_pPageListCollectionMetadata = PageManger::PageListCollection::GetMetadata();
KIV::Metadata::Class* const g_pWidgetBehaviourMetadata = WidgetBehaviour::GetMetadata();
KIV::Metadata::Class* const g_pWidgetParameterBehaviourMetadata = WidgetParameterBehaviour::GetMetadata();
KIV::Metadata::Class* const g_pWidgetBoolParameterBehaviourMetadata = WidgetBoolParameterBehaviour::GetMetadata();
KIV::Metadata::Class* const g_pWidgetVisibleBehaviourMetadata = WidgetVisibleBehaviour::GetMetadata();
KIV::Metadata::Class* const g_pPageBehaviourMetadata = PageBehaviour::GetMetadata();
KIV::Metadata::Class* const g_pEnablePageBehaviourMetadata = EnablePageBehaviour::GetMetadata();
KIV::Metadata::Class* const g_pResourceDictionaryMetadata = ResourceDictionary::GetMetadata();
// Describes the nested type Resource, although the variable says File, so a search for the type
// name alone can miss this pointer.
KIV::Metadata::Class* const g_pResourceDictionaryFileMetadata = ResourceDictionary::Resource::GetMetadata();
KIV::Metadata::Class* const g_pEffectTransformBehaviourMetadata = EffectTransformBehaviour::GetMetadata();
KIV::Metadata::Class* const g_pShakeEffectBehaviourMetadata = ShakeEffectBehaviour::GetMetadata();
KIV::Metadata::Class* const g_pPulseEffectBehaviourMetadata = PulseEffectBehaviour::GetMetadata();
// Here too the nested data type precedes its widget. A class added to the list needs its header
// included above, and the call also makes the linker keep the class's code when it comes from a
// static library.
KIV::Metadata::Class* const g_pSplineDataMetadata = SplineWidget::SplineData::GetMetadata();
KIV::Metadata::Class* const g_pSplineWidgetMetadata = SplineWidget::GetMetadata();

}  // namespace UI
