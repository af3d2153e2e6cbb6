#pragma once
// The reflected classes of the 2D page layer, built before the program's entry runs (in this order)
// so that a page file can name any of them by "ClassID" before code has touched the class.
namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace UI {

extern KIV::Metadata::Class* const g_pWidgetMetadata;
extern KIV::Metadata::Class* const g_pContainerMetadata;
extern KIV::Metadata::Class* const g_pTextWidgetMetadata;
extern KIV::Metadata::Class* const g_pLocalizedTextWidgetMetadata;
extern KIV::Metadata::Class* const g_pBitmapWidgetMetadata;
extern KIV::Metadata::Class* const g_pGaugeWidgetMetadata;
extern KIV::Metadata::Class* const g_pDiscGaugeWidgetMetadata;
extern KIV::Metadata::Class* const g_pLayoutMetadata;
extern KIV::Metadata::Class* const g_pWidgetBehaviourMetadata;

}  // namespace UI
