#include "widgets/descriptors/WidgetClasses.h"

#include <new>

#include "flow/properties/SetPropertyFunctor.h"
#include "widgets/DataFiller.h"
#include "widgets/behaviours/ActionsTransformationBehaviour.h"
#include "widgets/behaviours/GridNavigationBehaviour.h"
#include "widgets/behaviours/NavFocusBehaviour.h"
#include "widgets/behaviours/NavigationBehaviour.h"
#include "widgets/behaviours/RangeValueBehaviour.h"
#include "widgets/behaviours/SetPropertyBehaviour.h"
#include "widgets/behaviours/TooltipValuesBehaviour.h"
#include "widgets/controls/ControlProperties.h"
#include "widgets/core/Widget.h"
#include "widgets/dataview/DataViewConverterMap.h"
#include "widgets/dataview/MenuDataObjects.h"
#include "widgets/dataview/WrappedArray.h"
#include "widgets/views/View.h"
#include "widgets/descriptors/PageFactory.h"

namespace Widgets {

namespace {

using Descriptors::CPageFactory;

// The element tree deletes its children with delete, so the creators allocate with new; a creator
// that gets no memory answers null.
template <class T>
View* CreateView(CZL_ZFlashFile* movie, const CPageFactory::ViewName& name, View* owner) {
  return new (std::nothrow) T(movie, name.c_str(), owner);
}
template <class T>
Plugin* CreatePlugin(const char* name, View* owner) {
  return new (std::nothrow) T(name, owner);
}
template <class T>
FastWidget* CreateWidget(const char* name) {
  return new (std::nothrow) T(name, nullptr);
}

template <class C, class T>
void Enter(CPropertiesRegister& r, const ClassID& classId, const char* name,
           typename GSetPropretyFunctor1<C, T>::Setter setter, const char* defaultText) {
  auto* functor = NewSetFunctor<GSetPropretyFunctor1<C, T>>(setter);
  if (functor != nullptr) r.InsertProperty(classId.GetId(), name, functor, defaultText);
}

void RegisterKeys(CPropertiesRegister& r) {
  Enter<Plugin, bool>(r, PluginClassId(), "Visible", &Plugin::SetVisible, "true");
  Enter<Plugin, const char*>(r, PluginClassId(), "SaveData", &Plugin::AddSaveDataName, CPropertiesRegister::kNullValue);
  Enter<Behaviour, bool>(r, BehaviourClassId(), "Enabled", &Behaviour::SetEnabled, "true");
  Enter<Behaviour, int>(r, BehaviourClassId(), "Priority", &Behaviour::SetPriority, "0");
  View::RegisterProperties(r);
  RegisterWidgetProperties(r, WidgetClassId());
  RegisterControlProperties(r);
  RegisterDataFillerProperties(r);
  ActionsTransformationBehaviour::RegisterProperties(r);
  NavFocusBehaviour::RegisterProperties(r);
  SetPropertyBehaviour::RegisterProperties(r);
}

}  // namespace

void RegisterWidgetClasses() {
  DataView::RegisterDataViewConverters();
  CPageFactory* factory = CPageFactory::GetInstance();
  if (factory == nullptr) return;
  factory->ClearRegisterTargets();

  factory->RegisterViewCreator(&CreateView<View>, ViewClassId().GetId());
  factory->AddRegisterTarget(ViewClassId());

  const struct {
    const ClassID& classId;
    CPageFactory::PluginCreator creator;
  } plugins[] = {
      {PluginClassId(), &CreatePlugin<Plugin>},
      {RangeRealValueBehaviourClassId(), &CreatePlugin<RangeRealValueBehaviour>},
      {RangeVec2YValueBehaviourClassId(), &CreatePlugin<RangeVec2YValueBehaviour>},
      {RangeIntValueBehaviourClassId(), &CreatePlugin<RangeIntValueBehaviour>},
      {RangeUIntValueBehaviourClassId(), &CreatePlugin<RangeUIntValueBehaviour>},
      {DataFillerClassId(), &CreatePlugin<DataFiller>},
      {ActionsTransformationBehaviourClassId(), &CreatePlugin<ActionsTransformationBehaviour>},
      {NavigationBehaviourClassId(), &CreatePlugin<NavigationBehaviour>},
      {GridNavigationBehaviourClassId(), &CreatePlugin<GridNavigationBehaviour>},
      {NavFocusBehaviourClassId(), &CreatePlugin<NavFocusBehaviour>},
      {SetPropertyBehaviourClassId(), &CreatePlugin<SetPropertyBehaviour>},
      {TooltipValuesBehaviourClassId(), &CreatePlugin<TooltipValuesBehaviour>},
  };
  for (const auto& plugin : plugins) {
    factory->RegisterPluginCreator(plugin.creator, plugin.classId.GetId());
    factory->AddRegisterTarget(plugin.classId);
  }
  factory->RegisterWidgetCreator(&CreateWidget<FastWidget>, FastWidgetClassId().GetId());
  factory->AddRegisterTarget(FastWidgetClassId());
  factory->RegisterWidgetCreator(&CreateWidget<Widget>, WidgetClassId().GetId());
  factory->AddRegisterTarget(WidgetClassId());

  int count = 0;
  const DataView::DataViewCreator* views = DataView::GetDataViewClassCreators(&count);
  for (int i = 0; i < count; ++i) factory->RegisterDataViewCreator(views[i].create, CObjectId(views[i].typeName));
  for (const DataView::DataViewCreator* (*table)(int*) : {&DataView::GetDataViewCreators, &DataView::GetListDataViewCreators}) {
    const DataView::DataViewCreator* creators = table(&count);
    for (int i = 0; i < count; ++i) {
      factory->RegisterWrappedPropertyCreator(creators[i].create, CObjectId(creators[i].typeName));
    }
  }

  RegisterKeys(factory->GetPropertiesRegister());
  factory->ApplyRegisterTargets();
  RegisterTestFiller();
}

}  // namespace Widgets
