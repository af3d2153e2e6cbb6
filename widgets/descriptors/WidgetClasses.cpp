/*
 * Enters the framework's view, plug-in, widget and data-view classes into the page factory, so
 * that pages can make them by id. Constant tables pair the classes with their creators; the first
 * three kinds go in by class id and also become targets of key inheritance, while data views go in
 * by name. RegisterWidgetClasses keeps a fixed order: targets cleared, creators entered, property
 * keys declared, and only then the inheritance pass over the targets. The same tables can be read
 * from outside through the row getters.
 */
#include "widgets/descriptors/WidgetClasses.h"

#include "flow/properties/SetPropertyFunctor.h"
#include "widgets/DataFiller.h"
#include "widgets/bars/DynamicNavBar.h"
#include "widgets/bars/NavBar.h"
#include "widgets/bars/PanBar.h"
#include "widgets/bars/DynamicMenuBar.h"
#include "widgets/bars/StaticMenuBar.h"
#include "widgets/behaviours/ActionsTransformationBehaviour.h"
#include "widgets/behaviours/Animation3DBehaviour.h"
#include "widgets/behaviours/ActivationOnFocusBehaviour.h"
#include "widgets/behaviours/AnimationBehaviour.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/behaviours/ButtonControlBehaviour.h"
#include "widgets/behaviours/ComputeScrollCoefBehaviour.h"
#include "widgets/behaviours/ButtonPressBehaviour.h"
#include "widgets/behaviours/CoefScaleBehaviour.h"
#include "widgets/behaviours/ControllerActionBehaviour.h"
#include "widgets/behaviours/GridNavigationBehaviour.h"
#include "widgets/behaviours/HirarchyPickerBehaviour.h"
#include "widgets/behaviours/InputBehaviour.h"
#include "widgets/behaviours/LinkPosObjectBehaviour.h"
#include "widgets/behaviours/LinkTo3dObjectBehaviour.h"
#include "widgets/behaviours/Interpolation.h"
#include "widgets/behaviours/LogLabelBehaviour.h"
#include "widgets/behaviours/NavFocusBehaviour.h"
#include "widgets/behaviours/NavigationBehaviour.h"
#include "widgets/behaviours/NumberAnimationBehaviour.h"
#include "widgets/behaviours/RangeValueBehaviour.h"
#include "widgets/behaviours/SetPropertyBehaviour.h"
#include "widgets/behaviours/TextEntryResolver.h"
#include "widgets/behaviours/TickBehaviour.h"
#include "widgets/behaviours/TooltipValuesBehaviour.h"
#include "widgets/behaviours/UpdaterBehaviour.h"
#include "widgets/behaviours/ViewControlBehaviour.h"
#include "widgets/controls/Box.h"
#include "widgets/controls/Button.h"
#include "widgets/controls/ControlProperties.h"
#include "widgets/controls/FillBar.h"
#include "widgets/controls/Image.h"
#include "widgets/controls/Label.h"
#include "widgets/controls/List.h"
#include "widgets/controls/OldButton.h"
#include "widgets/controls/PivotBar.h"
#include "widgets/controls/Progress.h"
#include "widgets/controls/ProgressBar.h"
#include "widgets/controls/TextureLoader.h"
#include "widgets/controls/Time.h"
#include "widgets/controls/VideoPlayer.h"
#include "widgets/core/Widget.h"
#include "widgets/dataview/DataViewConverterMap.h"
#include "widgets/dataview/MenuDataObjects.h"
#include "widgets/dataview/WrappedArray.h"
#include "widgets/descriptors/ClassCreators.h"
#include "widgets/dialogs/DynamicWrapper.h"
#include "widgets/fsm/FSMBehaviour.h"
#include "widgets/plugins/Plugin.h"
#include "widgets/switches/Switch.h"
#include "widgets/racing/Autodrive.h"
#include "widgets/racing/CompositeSpeed.h"
#include "widgets/racing/GenericEvent.h"
#include "widgets/racing/Item.h"
#include "widgets/racing/LastLap.h"
#include "widgets/racing/Position.h"
#include "widgets/racing/RealTimeGap.h"
#include "widgets/racing/WrongWay.h"
#include "widgets/tables/DynamicMetadataModel.h"
#include "widgets/views/DynamicModelView.h"
#include "widgets/views/DynamicTableView.h"
#include "widgets/views/DynamicNavBarView.h"
#include "widgets/views/NavBarView.h"
#include "widgets/views/DynamicMenuBarView.h"
#include "widgets/views/StaticMenuBarView.h"
#include "widgets/views/View.h"

namespace Widgets {

namespace Descriptors {

namespace {

// Registration order. The rows without a class name the framework's classes still to come: each
// fills its row where it lands.
const ViewCreatorRow kViews[] = {
    {"View", &ViewClassId, &CreateViewOf<View>},
    {"DynamicModelView", &DynamicModelViewClassId, &CreateViewOf<DynamicModelView>},
    {"NavBarView", &NavBarViewClassId, &CreateViewOf<NavBarView>},
    {"DynamicNavBarView", &DynamicNavBarViewClassId, &CreateViewOf<DynamicNavBarView>},
    {"StaticMenuBarView", &StaticMenuBarViewClassId, &CreateViewOf<StaticMenuBarView>},
    {"DynamicMenuBarView", &DynamicMenuBarViewClassId, &CreateViewOf<DynamicMenuBarView>},
    {"DynamicTableView", &DynamicTableViewClassId, &CreateViewOf<DynamicTableView>},
};

// A row with a null creator still counts: EnterRows makes its class a target of the inheritance
// pass but gives the factory nothing to build it with. A new plug-in needs a row here, and also a
// call in RegisterKeys if it declares keys of its own.
const PluginCreatorRow kPlugins[] = {
    {"Plugin", &PluginClassId, &CreatePluginOf<Plugin>},
    {"MenuBar", &MenuBarClassId, nullptr},  // abstract: its bars inherit its keys
    {"DynamicMenuBar", &DynamicMenuBarClassId, &CreatePluginOf<DynamicMenuBar>},
    {"StaticMenuBar", &StaticMenuBarClassId, &CreatePluginOf<StaticMenuBar>},
    {"NavBar", &NavBarClassId, &CreatePluginOf<NavBar>},
    {"DynamicNavBar", &DynamicNavBarClassId, &CreatePluginOf<DynamicNavBar>},
    {"PanBar", &PanBarClassId, &CreatePluginOf<PanBar>},
    {"Switch", &SwitchClassId, &CreatePluginOf<Switch>},
    {"LabelSwitch", &LabelSwitchClassId, &CreatePluginOf<LabelSwitch>},
    {"LabelImageSwitch", &LabelImageSwitchClassId, &CreatePluginOf<LabelImageSwitch>},
    {"Slider", &SliderClassId, &CreatePluginOf<Slider>},
    {"DynamicModelContainer", &DynamicModelContainerClassId, &CreatePluginOf<DynamicModelContainer>},
    {"TextureLoader", &TextureLoaderClassId, &CreatePluginOf<TextureLoader>},
    {"Interpolation", &InterpolationClassId, &CreatePluginOf<Interpolation>},
    {"AnimationBehaviour", &AnimationBehaviourClassId, &CreatePluginOf<AnimationBehaviour>},
    {"InputBehaviour", &InputBehaviourClassId, &CreatePluginOf<InputBehaviour>},
    {"NavigationBehaviour", &NavigationBehaviourClassId, &CreatePluginOf<NavigationBehaviour>},
    {"NavFocusBehaviour", &NavFocusBehaviourClassId, &CreatePluginOf<NavFocusBehaviour>},
    {"ButtonControlBehaviour", &ButtonControlBehaviourClassId, &CreatePluginOf<ButtonControlBehaviour>},
    {"ButtonPressBehaviour", &ButtonPressBehaviourClassId, &CreatePluginOf<ButtonPressBehaviour>},
    {"ButtonReleaseBehaviour", &ButtonReleaseBehaviourClassId, &CreatePluginOf<ButtonReleaseBehaviour>},
    {"UpdaterBehaviour", &UpdaterBehaviourClassId, &CreatePluginOf<UpdaterBehaviour>},
    {"NoneLinearUpdaterBehaviour", &NoneLinearUpdaterBehaviourClassId,
     &CreatePluginOf<NoneLinearUpdaterBehaviour>},
    {"ActionsTransformationBehaviour", &ActionsTransformationBehaviourClassId,
     &CreatePluginOf<ActionsTransformationBehaviour>},
    {"RangeValueBehaviour", &RangeValueBehaviourClassId, nullptr},  // abstract: the four below share it
    {"RangeRealValueBehaviour", &RangeRealValueBehaviourClassId, &CreatePluginOf<RangeRealValueBehaviour>},
    {"RangeVec2YValueBehaviour", &RangeVec2YValueBehaviourClassId, &CreatePluginOf<RangeVec2YValueBehaviour>},
    {"RangeIntValueBehaviour", &RangeIntValueBehaviourClassId, &CreatePluginOf<RangeIntValueBehaviour>},
    {"RangeUIntValueBehaviour", &RangeUIntValueBehaviourClassId, &CreatePluginOf<RangeUIntValueBehaviour>},
    {"TextEntryResolver", &TextEntryResolverClassId, &CreatePluginOf<TextEntryResolver>},
    {"ViewControlBehaviour", &ViewControlBehaviourClassId, &CreatePluginOf<ViewControlBehaviour>},
    {"NumberAnimationBehaviour", &NumberAnimationBehaviourClassId, &CreatePluginOf<NumberAnimationBehaviour>},
    {"HirarchyPickerBehaviour", &HirarchyPickerBehaviourClassId, &CreatePluginOf<HirarchyPickerBehaviour>},
    {"ActivationOnFocusBehaviour", &ActivationOnFocusBehaviourClassId,
     &CreatePluginOf<ActivationOnFocusBehaviour>},
    {"CoefScaleBehaviour", &CoefScaleBehaviourClassId, &CreatePluginOf<CoefScaleBehaviour>},
    {"ComputeScrollCoefBehaviour", &ComputeScrollCoefBehaviourClassId, &CreatePluginOf<ComputeScrollCoefBehaviour>},
    {"LinkPosObjectBehaviour", &LinkPosObjectBehaviourClassId, &CreatePluginOf<LinkPosObjectBehaviour>},
    {"TooltipValuesBehaviour", &TooltipValuesBehaviourClassId, &CreatePluginOf<TooltipValuesBehaviour>},
    {"GridNavigationBehaviour", &GridNavigationBehaviourClassId, &CreatePluginOf<GridNavigationBehaviour>},
    {"TickBehaviour", &TickBehaviourClassId, &CreatePluginOf<TickBehaviour>},
    {"ControllerActionBehaviour", &ControllerActionBehaviourClassId,
     &CreatePluginOf<ControllerActionBehaviour>},
    {"Animation3DBehaviour", &Animation3DBehaviourClassId, &CreatePluginOf<Animation3DBehaviour>},
    {"LinkTo3dObjectBehaviour", &LinkTo3dObjectBehaviourClassId, &CreatePluginOf<LinkTo3dObjectBehaviour>},
    {"SetPropertyBehaviour", &SetPropertyBehaviourClassId, &CreatePluginOf<SetPropertyBehaviour>},
    {"FSMBehaviour", &FSMBehaviourClassId, &CreatePluginOf<FSMBehaviour>},
    {"LogLabelBehaviour", &LogLabelBehaviourClassId, &CreatePluginOf<LogLabelBehaviour>},
    {"DataFiller", &DataFillerClassId, &CreatePluginOf<DataFiller>},
};

// The framework's widgets, the leaf controls between them, then the race widgets.
const WidgetCreatorRow kWidgets[] = {
    {"FastWidget", &FastWidgetClassId, &CreateWidgetOf<FastWidget>},
    {"Widget", &WidgetClassId, &CreateWidgetOf<Widget>},
    {"DynamicWrapper", &DynamicWrapperClassId, &CreateWidgetOf<DynamicWrapper>},
    {"OldButton", &OldButtonClassId, &CreateWidgetOf<OldButton>},
    {"Button", &ButtonClassId, &CreateWidgetOf<Button>},
    {"FrameButton", &FrameButtonClassId, &CreateWidgetOf<FrameButton>},
    {"Label", &LabelClassId, &CreateWidgetOf<Label>},
    {"Image", &ImageClassId, &CreateWidgetOf<Image>},
    {"Bitmap", &BitmapClassId, &CreateWidgetOf<Bitmap>},
    {"VideoPlayer", &VideoPlayerClassId, &CreateWidgetOf<VideoPlayer>},
    {"Time", &TimeClassId, &CreateWidgetOf<Time>},
    {"ProgressBar", &ProgressBarClassId, &CreateWidgetOf<ProgressBar>},
    {"ClippedImage", &ClippedImageClassId, &CreateWidgetOf<ClippedImage>},
    {"FillBar", &FillBarClassId, &CreateWidgetOf<FillBar>},
    {"PivotBar", &PivotBarClassId, &CreateWidgetOf<PivotBar>},
    {"Box", &BoxClassId, &CreateWidgetOf<Box>},
    {"Balloon", &BalloonClassId, &CreateWidgetOf<Balloon>},
    {"List", &ListClassId, &CreateWidgetOf<List>},
    {"Progress", &ProgressClassId, &CreateWidgetOf<Progress>},
    {"CircularProgressBar", &CircularProgressBarClassId, &CreateWidgetOf<CircularProgressBar>},
    {"CompositeSpeed", &Racing::CompositeSpeedClassId, &CreateWidgetOf<Racing::CompositeSpeed>},
    {"WrongWay", &Racing::WrongWayClassId, &CreateWidgetOf<Racing::WrongWay>},
    {"Position", &Racing::PositionClassId, &CreateWidgetOf<Racing::Position>},
    {"LastLap", &Racing::LastLapClassId, &CreateWidgetOf<Racing::LastLap>},
    {"RealTimeGap", &Racing::RealTimeGapClassId, &CreateWidgetOf<Racing::RealTimeGap>},
    {"GenericEvent", &Racing::GenericEventClassId, &CreateWidgetOf<Racing::GenericEvent>},
    {"QueuedGenericEvent", &Racing::QueuedGenericEventClassId, &CreateWidgetOf<Racing::QueuedGenericEvent>},
    {"GenericNotification", &Racing::GenericNotificationClassId, &CreateWidgetOf<Racing::GenericNotification>},
    {"QueuedGenericNotification", &Racing::QueuedGenericNotificationClassId, &CreateWidgetOf<Racing::QueuedGenericNotification>},
    {"Item", &Racing::ItemClassId, &CreateWidgetOf<Racing::Item>},
    {"Autodrive", &Racing::AutodriveClassId, &CreateWidgetOf<Racing::Autodrive>},
};

// These rows have no class id: the name itself is the key, so changing a string changes the id
// under which the creator is found. CreateDataViewById asks for these creators only after the
// descriptors, so a loaded data view with the same id takes the place of the one here.
const DataViewCreatorRow kDataViews[] = {
    {"NavBarDataView", &CreateDataViewOf<DataView::NavBarDataView>},
    {"TestDataView", &CreateDataViewOf<DataView::TestDataView>},
    {"DynamicMenuBarDataView", &CreateDataViewOf<DataView::DynamicMenuBarDataView>},
    {"DynamicNavBarDataView", &CreateDataViewOf<DataView::DynamicNavBarDataView>},
    {"DynamicTransformedMenuBarDataView", &CreateDataViewOf<DataView::DynamicTransformedMenuBarDataView>},
    {"DynamicTransformedMenuBarNewDataView", &CreateDataViewOf<DataView::DynamicTransformedMenuBarNewDataView>},
    {"DynamicMenuBarNewDataView", &CreateDataViewOf<DataView::DynamicMenuBarNewDataView>},
    {"DynamicMenuBarPlayerImageDataView", &CreateDataViewOf<DataView::DynamicMenuBarPlayerImageDataView>},
    {"DynamicMenuBarTransformedPlayerImageDataView",
     &CreateDataViewOf<DataView::DynamicMenuBarTransformedPlayerImageDataView>},
};

// N is deduced from the array, so the count follows the table when a row is added or removed. The
// table has to come in by reference; passed as a pointer it would have lost its length.
template <class Row, int N>
const Row* Rows(const Row (&rows)[N], int* count) {
  // A null count is allowed, for a caller that wants only the address of the table.
  if (count != nullptr) *count = N;
  return rows;
}

// Creators, then the class's place among the targets of the inheritance cycle.
template <class Row, int N, class Register>
void EnterRows(CPageFactory& factory, const Row (&rows)[N], Register enter) {
  // The enter argument points to one of the factory's three creator-registering methods, and its
  // creator type must fit the row's. For the PanBar row the loop calls RegisterPluginCreator with
  // PanBar's creator and class id, then adds the class to the targets. The name in the row is not
  // read here.
  for (const Row& row : rows) {
    // A row without a class id function is passed over whole: no creator, no target.
    if (row.classId == nullptr) continue;
    // The tables hold the address of the id function, not the id, so the id is asked for only when
    // registration runs and not while the static tables are set up.
    const ClassID& classId = row.classId();
    if (row.creator != nullptr) (factory.*enter)(row.creator, classId.GetId());
    // Runs for rows without a creator too; otherwise MenuBar, for one, would not be among the
    // classes the pass visits.
    factory.AddRegisterTarget(classId);
  }
}

// Each class enters the keys it declares itself; the cycle gives it its ancestors'.
void RegisterKeys(CPropertiesRegister& r) {
  // Only classes with keys of their own need a call in this list. NavBarView, for example, has a
  // row in kViews but no call, and relies on the inheritance pass.
  View::RegisterProperties(r);
  DynamicModelView::RegisterProperties(r);
  DynamicTableView::RegisterProperties(r);
  StaticMenuBarView::RegisterProperties(r);
  DynamicMenuBarView::RegisterProperties(r);
  DynamicNavBarView::RegisterProperties(r);
  Plugin::RegisterProperties(r);
  // Behaviour has keys but no row in kPlugins, so EnterRows gives it neither a creator nor a place
  // among the targets. Its keys are entered for the classes that derive from it.
  Behaviour::RegisterProperties(r);
  // Entered once for the whole family: the real, Vec2Y, int and uint variants have rows but no
  // calls here.
  RangeValueBehaviour::RegisterProperties(r);
  ActionsTransformationBehaviour::RegisterProperties(r);
  NavigationBehaviour::RegisterProperties(r);
  GridNavigationBehaviour::RegisterProperties(r);
  NavFocusBehaviour::RegisterProperties(r);
  SetPropertyBehaviour::RegisterProperties(r);
  TooltipValuesBehaviour::RegisterProperties(r);
  TextEntryResolver::RegisterProperties(r);
  ComputeScrollCoefBehaviour::RegisterProperties(r);
  FSMBehaviour::RegisterProperties(r);
  LogLabelBehaviour::RegisterProperties(r);
  Animation3DBehaviour::RegisterProperties(r);
  Switch::RegisterProperties(r);
  // LabelImageSwitch has a row in kPlugins but no call here, so this list enters no keys for it
  // directly.
  LabelSwitch::RegisterProperties(r);
  Slider::RegisterProperties(r);
  InputBehaviour::RegisterProperties(r);
  ControllerActionBehaviour::RegisterProperties(r);
  ButtonPressBehaviour::RegisterProperties(r);
  ButtonReleaseBehaviour::RegisterProperties(r);
  ActivationOnFocusBehaviour::RegisterProperties(r);
  TickBehaviour::RegisterProperties(r);
  UpdaterBehaviour::RegisterProperties(r);
  NoneLinearUpdaterBehaviour::RegisterProperties(r);
  HirarchyPickerBehaviour::RegisterProperties(r);
  AnimationBehaviour::RegisterProperties(r);
  NumberAnimationBehaviour::RegisterProperties(r);
  CoefScaleBehaviour::RegisterProperties(r);
  LinkPosObjectBehaviour::RegisterProperties(r);
  LinkTo3dObjectBehaviour::RegisterProperties(r);
  RegisterDataFillerProperties(r);
  // This function is told which class the keys belong to, while the static RegisterProperties
  // calls above receive only the register.
  RegisterWidgetProperties(r, WidgetClassId());
  // The controls are not called by name in this list; their keys come in through this one
  // function.
  RegisterControlProperties(r);
}

}  // namespace

// Hands out the same table that RegisterWidgetClasses enters. It is constant and has static
// lifetime, so the pointer stays valid and must not be freed.
const ViewCreatorRow* GetViewCreatorRows(int* count) { return Rows(kViews, count); }
// Rows without a creator are counted and returned as well, so a caller has to test creator before
// using it: MenuBar and RangeValueBehaviour have none.
const PluginCreatorRow* GetPluginCreatorRows(int* count) { return Rows(kPlugins, count); }
const WidgetCreatorRow* GetWidgetCreatorRows(int* count) { return Rows(kWidgets, count); }
// Covers only kDataViews. The wrapped property types that RegisterWidgetClasses takes from the
// DataView tables are not in it.
const DataViewCreatorRow* GetDataViewCreatorRows(int* count) { return Rows(kDataViews, count); }

}  // namespace Descriptors

// Has to run before the first page is built: CreateView, CreateWidget and CreatePlugin look up the
// creators entered here, and without one they return null.
void RegisterWidgetClasses() {
  using Descriptors::CPageFactory;
  CPageFactory* factory = CPageFactory::GetInstance();
  // Without a factory the whole registration is skipped, including the converters, the test filler
  // and the query kinds at the end, which are not handed the factory.
  if (factory == nullptr) return;
  // Empties the target list first, so a repeated call builds it afresh and does not add to the old
  // one.
  factory->ClearRegisterTargets();
  // Views, plug-ins and widgets add to one common target list, so the single pass further down
  // serves all three kinds.
  Descriptors::EnterRows(*factory, Descriptors::kViews, &CPageFactory::RegisterViewCreator);
  Descriptors::EnterRows(*factory, Descriptors::kPlugins, &CPageFactory::RegisterPluginCreator);
  Descriptors::EnterRows(*factory, Descriptors::kWidgets, &CPageFactory::RegisterWidgetCreator);
  // The keys must be in the register before ApplyRegisterTargets, which hands ancestors' keys down
  // to the targets. A key entered after it would be missing from the derived classes.
  Descriptors::RegisterKeys(factory->GetPropertiesRegister());
  factory->ApplyRegisterTargets();

  // Data views do not go through EnterRows: they have no class id and take no part in key
  // inheritance.
  for (const Descriptors::DataViewCreatorRow& row : Descriptors::kDataViews) {
    factory->RegisterDataViewCreator(row.creator, CObjectId(row.name));
  }
  DataView::RegisterDataViewConverters();
  int count = 0;
  // One loop serves two tables: the list holds their two getter functions, and each call writes
  // the length of its own table into count before the inner loop reads it.
  for (const DataView::DataViewCreator* (*table)(int*) : {&DataView::GetDataViewCreators, &DataView::GetListDataViewCreators}) {
    const DataView::DataViewCreator* creators = table(&count);
    for (int i = 0; i < count; ++i) {
      // The type name becomes the id that data-view descriptors ask for. For "_Type,5"
      // AddDataViewProperty looks up "Type"; for "_Type[3]" AddDataViewArray looks up "list_Type".
      // Single and list types share one register, so an array type is found only if its name here
      // has the "list_" form.
      factory->RegisterWrappedPropertyCreator(creators[i].create, CObjectId(creators[i].typeName));
    }
  }
  RegisterTestFiller();
  ModelQueryFunctions::RegisterQueryKinds();
}

}  // namespace Widgets
