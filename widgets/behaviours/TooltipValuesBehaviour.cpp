/*
 * Registers its four properties as elements on construction and offers the same four as descriptor
 * keys.
 */
#include "widgets/behaviours/TooltipValuesBehaviour.h"

#include <initializer_list>

#include "widgets/behaviours/BoundPropertyKey.h"

namespace Widgets {

namespace {
[[maybe_unused]] const bool g_tooltipIdsBuilt =
    (TooltipValuesBehaviourClassId(), CObjectId("UPDATE_NEEDED"), CObjectId("UPDATE_FINISHED"), true);
}

const ClassID& TooltipValuesBehaviourClassId() {
  static const ClassID s_id("TooltipValuesBehaviour", &BehaviourClassId());
  return s_id;
}

TooltipValuesBehaviour::TooltipValuesBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  // The properties have different value types, so the loop reaches them through their common
  // binder base.
  for (DataView::IModelBinder* property :
       std::initializer_list<DataView::IModelBinder*>{&coefX, &coefY, &targetObject, &rootHierarchy}) {
    RegisterElement(property);
  }
}

// The properties are members and still exist while this body runs, so the elements are cleared
// before they are destroyed.
TooltipValuesBehaviour::~TooltipValuesBehaviour() { ClearElements(); }

void TooltipValuesBehaviour::RegisterProperties(CPropertiesRegister& r) {
  // The two coefficients have the same default here as in their member initialisers.
  RegisterBoundPropertyKeys(r, TooltipValuesBehaviourClassId(),
                            {{"CoefX", "1.0"}, {"CoefY", "1.0"}, {"TargetObject", ""}, {"RootHierarchy", ""}});
}

}  // namespace Widgets
