/*
 * Declares one constant pointer for each reflected class of the page layer, covering widgets,
 * layouts, pages, behaviours and the records that queries yield. The pointers themselves cannot be
 * reseated, while the class objects behind them stay writable. Code that only passes a pointer on
 * needs nothing more than this header.
 */
#pragma once
// The reflected classes of the 2D page layer, built before the program's entry runs (in this order)
// so that a page file can name any of them by "ClassID" before code has touched the class.
namespace KIV {
namespace Metadata {
// A forward declaration is enough to declare the pointers; code that calls into a class through
// one must include kiv/meta/Class.h.
class Class;
}
}  // namespace KIV

namespace UI {

// A const object at namespace scope has internal linkage unless it is declared extern, so the
// definitions must see these declarations or repeat the keyword; otherwise users of the pointers
// would not link.
extern KIV::Metadata::Class* const g_pWidgetMetadata;
extern KIV::Metadata::Class* const g_pContainerMetadata;
extern KIV::Metadata::Class* const g_pMetaContainerMetadata;
extern KIV::Metadata::Class* const g_pTextWidgetMetadata;
extern KIV::Metadata::Class* const g_pLocalizedTextWidgetMetadata;
extern KIV::Metadata::Class* const g_pComboWidgetMetadata;
extern KIV::Metadata::Class* const g_pBitmapWidgetMetadata;
extern KIV::Metadata::Class* const g_pSplineHelperDataMetadata;
extern KIV::Metadata::Class* const g_pSplineHelperWidgetMetadata;
// ShapeData and Triangle are nested in DebugShapeWidget, and their reflected names run outer and
// inner name together, as in "DebugShapeWidgetTriangle".
extern KIV::Metadata::Class* const g_pDebugShapeWidgetShapeDataMetadata;
extern KIV::Metadata::Class* const g_pDebugShapeWidgetTriangleMetadata;
extern KIV::Metadata::Class* const g_pDebugShapeWidgetMetadata;
extern KIV::Metadata::Class* const g_pGaugeWidgetMetadata;
extern KIV::Metadata::Class* const g_pDiscGaugeWidgetMetadata;
extern KIV::Metadata::Class* const g_pTransformWidgetMetadata;
extern KIV::Metadata::Class* const g_pMatrixAnchorWidgetMetadata;
extern KIV::Metadata::Class* const g_pLayoutMetadata;
extern KIV::Metadata::Class* const g_pStreamLayoutMetadata;
extern KIV::Metadata::Class* const g_pHorizontalStreamLayoutMetadata;
extern KIV::Metadata::Class* const g_pVerticalStreamLayoutMetadata;
extern KIV::Metadata::Class* const g_pVerticalSortedStreamLayoutMetadata;
extern KIV::Metadata::Class* const g_pPageMetadata;
extern KIV::Metadata::Class* const g_pPageEntryMetadata;
extern KIV::Metadata::Class* const g_pPageListMetadata;
extern KIV::Metadata::Class* const g_pPageListCollectionMetadata;
extern KIV::Metadata::Class* const g_pWidgetBehaviourMetadata;
extern KIV::Metadata::Class* const g_pWidgetParameterBehaviourMetadata;
extern KIV::Metadata::Class* const g_pWidgetBoolParameterBehaviourMetadata;
extern KIV::Metadata::Class* const g_pWidgetVisibleBehaviourMetadata;
extern KIV::Metadata::Class* const g_pPageBehaviourMetadata;
extern KIV::Metadata::Class* const g_pEnablePageBehaviourMetadata;
extern KIV::Metadata::Class* const g_pResourceDictionaryMetadata;
extern KIV::Metadata::Class* const g_pResourceDictionaryFileMetadata;
extern KIV::Metadata::Class* const g_pEffectTransformBehaviourMetadata;
extern KIV::Metadata::Class* const g_pShakeEffectBehaviourMetadata;
extern KIV::Metadata::Class* const g_pPulseEffectBehaviourMetadata;
// SplineData is a plain record nested in SplineWidget: its description names no base class and no
// "ClassID", unlike the widget's own.
extern KIV::Metadata::Class* const g_pSplineDataMetadata;
extern KIV::Metadata::Class* const g_pSplineWidgetMetadata;

}  // namespace UI
