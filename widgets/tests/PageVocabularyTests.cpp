// The names that page descriptors may set, as the framework's registration leaves them in the page
// factory's register: every class of the table that the register holds accepts every name of its row
// and of the rows it inherits from. Classes that are not built yet have no entry and are skipped; they
// join the check when they land.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "genericlib/properties/PropertiesRegister.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/WidgetClasses.h"

namespace page_vocabulary_tests {

// One class's expectations. The test follows inherits one level only and never looks at the
// inherits of a listed row, so a row has to name its whole chain: StaticMenuBar lists both MenuBar
// and Plugin, because naming MenuBar alone would leave Plugin's "Visible" and "SaveData" unchecked
// for it.
struct Row {
  const char* className;
  // Each entry must equal the className of some row in kRows, since the test looks it up with
  // at(). The root of the chain goes last: NoBehaviourTakesThePluginKeys reads only back() to
  // decide whether a row is a behaviour, so "Behaviour" placed before another name would drop that
  // row from the check.
  std::vector<const char*> inherits;  // the rows whose names the class also takes
  // May be empty, in which case the row still checks what it inherits. A name that also stands in
  // an inherited row is simply looked up twice, as with "Enabled" of OldButton and FastWidget.
  std::vector<const char*> names;     // its own
};

// The FastWidget row copies this list while kRows is being built. Objects at namespace scope in
// one source file are initialised in the order of their definitions, so this one has to stay above
// kRows, or the row would copy a vector that is not constructed yet. The twelve placement keys are
// listed here although they are still expected to be absent; IsWaiting turns the expectation round
// for them. "Is3D" and "RecursiveIs3D" are not among the waiting keys, so they are expected to be
// taken already.
const std::vector<const char*> kFastWidget = {
    "DataContext", "Name",       "SkinOneColor",     "SkinFourColor", "3DPosition",         "3DRotation",
    "3DScale",     "3DXAxis",    "3DYAxis",          "3DZAxis",       "Position3D",         "Rotation3D",
    "Scale3D",     "XAxis3D",    "YAxis3D",          "ZAxis3D",       "Is3D",               "RecursiveIs3D",
    "Position",    "Rotation",   "Scale",            "Visible",       "Enabled",            "SkinningEnabled",
    "Alpha",       "Color",      "Tint",             "State",         "StatesAnimationEnable", "StateAnimationStack",
    "EventName",   "AddDynamicProperty", "SetUIProperty", "StartOnStateChange", "LayerNumber", "FrameState",
    "FrameStatePrefix", "UseFrameStateTransition", "DynamicCharacter", "DynamicClone"};

// The order of the rows is free, because the test indexes all of them by name before it checks the
// first. The class names must be unique: a second row of the same name would replace the first in
// that index, and classes inheriting from it would be checked against the later row only. A row
// with no names of its own is still useful: RangeRealValueBehaviour is checked for the ten names
// of RangeValueBehaviour and the two of Behaviour.
const std::vector<Row> kRows = {
    {"Plugin", {}, {"Visible", "SaveData"}},
    {"Behaviour", {}, {"Enabled", "Priority"}},
    {"MenuBar", {"Plugin"}, {"DynamicAlignment", "AlignmentSpacing", "NumOfButtons"}},
    {"StaticMenuBar", {"MenuBar", "Plugin"}, {"FocusedButton", "CircularNavigation", "ManagePressInput"}},
    {"DynamicMenuBar", {"MenuBar", "Plugin"}, {"Scrolling", "CircularNavigation", "VerticalNavigation", "NumTableWidgets",
                                               "NumTableImages", "NumTableTexts", "NumTableSubRenderer", "TableWidget",
                                               "TableImage", "TableText", "RowsAreButtons", "RowPrefix", "IndexWithFocus",
                                               "FocusedButton", "ScrollButtonsFocus", "RowsCanHaveFocus",
                                               "NumMarginRows", "WindowedImageLoading", "WindowedImageLoadingSize",
                                               "WindowedImageMarginSize", "ModelContainer", "TableName",
                                               "ScrollPrevName", "ScrollNextName", "ScrollInputEnabled",
                                               "ActionPrevButton", "ActionNextButton", "FrameEnableNavigation",
                                               "SendIdOnButtonPressed"}},
    {"NavBar", {"Plugin"}, {"DynamicRealignment"}},
    {"DynamicNavBar", {"Plugin"}, {"ButtonPrefix", "BarPrefix", "SlotPrefix"}},
    {"PanBar", {"Plugin"}, {"PanImages"}},
    {"Switch", {"Plugin"}, {"ModelType", "RootWidget", "SaveModel", "AlwaysVisibleButtons", "ReadOnly", "Value",
                            "CircularNavigation"}},
    {"LabelSwitch", {"Switch", "Plugin"}, {"AutomaticScaleIfTooBig"}},
    {"LabelImageSwitch", {"Switch", "Plugin"}, {}},
    {"Slider", {"Switch", "Plugin"}, {"ShowSlider"}},
    {"DynamicModelContainer", {"Plugin"}, {"DataSource", "StateQuery", "ImageQuery", "TextQuery", "WidgetQuery"}},
    {"DataFiller", {"Plugin"}, {"Resize", "Fill", "FillFunction"}},
    {"TextureLoader", {"Plugin"}, {"AsyncLoading", "Image", "Images"}},
    {"ButtonPressBehaviour", {"Behaviour"}, {"PressAction"}},
    {"ButtonReleaseBehaviour", {"Behaviour"}, {"ReleaseAction"}},
    {"ActionsTransformationBehaviour", {"Behaviour"}, {"TransformAction", "GlobalEventTransform"}},
    {"AnimationBehaviour", {"Behaviour"}, {"AnimationAction", "AnimationActionFrame", "FrameLabelAction"}},
    {"InputBehaviour", {"Behaviour"}, {"VirtualInputPressAction", "InputPressAction", "InputReleaseAction",
                                       "IncludeOnlyInputAction", "ExcludeOnlyInputAction", "CurrentPad", "PressOneAtATime"}},
    {"TextEntryResolver", {"Behaviour"}, {"TextEntry", "Parameter"}},
    {"NavFocusBehaviour", {"Behaviour"}, {"FocusPathAtCurrentIndex", "OverrideFocusPath", "ChangeLayerOnFocus", "StepSize",
                                          "ItemCount", "WindowOffset", "WindowSize", "FocusIndex", "FocusPath"}},
    {"NavigationBehaviour", {"Behaviour"}, {"Offset", "StepSize"}},
    {"UpdaterBehaviour", {"Behaviour"}, {"Offset", "BehavioursDependencies"}},
    {"NoneLinearUpdaterBehaviour", {"Behaviour"}, {"Offset", "AddNoneLinearOffset", "SizeOfLine"}},
    {"RangeValueBehaviour", {"Behaviour"}, {"ExternalStepSize", "StepSize", "TruncValue", "Loop", "RangeTargetName",
                                            "RangeValueName", "MaxValueName", "MinValueName", "MaxValueOffset",
                                            "MinValueOffset"}},
    {"RangeRealValueBehaviour", {"RangeValueBehaviour", "Behaviour"}, {}},
    {"RangeVec2YValueBehaviour", {"RangeValueBehaviour", "Behaviour"}, {}},
    {"RangeIntValueBehaviour", {"RangeValueBehaviour", "Behaviour"}, {}},
    {"RangeUIntValueBehaviour", {"RangeValueBehaviour", "Behaviour"}, {}},
    {"ButtonControlBehaviour", {"Behaviour"}, {}},
    {"ViewControlBehaviour", {"Behaviour"}, {}},
    {"NumberAnimationBehaviour", {"Behaviour"}, {"Value", "StepSize", "TargetProperty"}},
    {"HirarchyPickerBehaviour", {"Behaviour"}, {"IndexPropertyName", "AddHierarchyRoot", "AddMultipleHierarchyRoot",
                                                "KindOfAction", "State", "Labels", "Index", "UseIndexPropertyAsCoef"}},
    {"ActivationOnFocusBehaviour", {"Behaviour"}, {"AddBehaviourManaged"}},
    {"CoefScaleBehaviour", {"Behaviour"}, {"CoefPropertyName", "HandleObjectName", "TargetObjectName", "AxeToScale",
                                           "ForceCache"}},
    {"ComputeScrollCoefBehaviour", {"Behaviour"}, {"IsVertical", "TargetCoef", "ComputeCoef", "MinValueName",
                                                   "MaxValueName", "MinCoefName", "MaxCoefName", "CoefByItem",
                                                   "WindowSize", "SetObjectAtKey"}},
    {"LinkPosObjectBehaviour", {"Behaviour"}, {"AddLinkPosObject", "ForceCache"}},
    {"TooltipValuesBehaviour", {"Behaviour"}, {"CoefX", "CoefY", "TargetObject", "RootHierarchy"}},
    {"GridNavigationBehaviour", {"Behaviour"}, {"OneStepSize", "OneLineSize", "WindowSize", "WindowOffset", "ItemCount",
                                                "FocusPath"}},
    {"SetPropertyBehaviour", {"Behaviour"}, {"AddPropertyToSet", "AddPropertyToSetByReference",
                                             "AddPropertyToSetByFunction", "AddRuntimeLink"}},
    {"LogLabelBehaviour", {"Behaviour"}, {"AddSlot", "PushLog", "AddPathLabelInSlot", "NumberLabelBySlot"}},
    {"FSMBehaviour", {"Behaviour"}, {"AddState", "StartingState", "ActionToSend", "Transition", "TransitionEvaluation",
                                     "TransitionTime", "TransitionCondition", "TimeOut", "OnEnter", "OnEnterFrom",
                                     "OnFrame", "OnExit", "OnExitTo", "TransformAction", "TransformGlobalAction"}},
    {"TickBehaviour", {"Behaviour"}, {"Time", "Count", "ActualCount"}},
    {"ControllerActionBehaviour", {"Behaviour"}, {"AddAction", "AddFSMAction", "AddGlobalAction", "AddPropagateAction"}},
    {"Interpolation", {"Behaviour"}, {"Step"}},
    {"FastWidget", {}, kFastWidget},
    {"Widget", {"FastWidget"}, {}},
    {"Image", {"FastWidget"}, {}},
    {"Box", {"FastWidget"}, {}},
    {"Balloon", {"FastWidget"}, {}},
    {"CircularProgressBar", {"FastWidget"}, {}},
    {"Bitmap", {"FastWidget"}, {"Image", "StretchImage"}},
    {"VideoPlayer", {"Bitmap", "FastWidget"}, {"VideoFileName", "Loop", "QualityWidth", "QualityHeight",
                                               "BackgroundColor", "PlayAudio"}},
    {"OldButton", {"FastWidget"}, {"Image", "Response", "Text", "TextScaleIfTooBig", "AutomaticScaleIfTooBig",
                                   "CanHaveFocus", "Enabled", "Description", "LongDescription", "DescriptionAlignment"}},
    {"Button", {"FastWidget"}, {"Response", "CanHaveFocus"}},
    {"FrameButton", {"FastWidget"}, {"CanHaveFocus", "EnableEnteringAnimation", "CanBePress", "AreaName", "Response"}},
    {"Label", {"FastWidget"}, {"NoLocText", "Text", "TextScaleIfTooBig", "AutomaticScaleIfTooBig", "TextAlignment",
                               "ScrollingSpeed", "VerticalScrool", "TimeBeforeScrolling", "TextOffset",
                               "ForceScrolling", "TextMode", "Case", "ForceBoundWithoutTransform", "Real"}},
    {"ProgressBar", {"FastWidget"}, {"Mode", "Range", "Value", "Vertical", "SliderName"}},
    {"FillBar", {"FastWidget"}, {"Vertical", "BarName", "BkgBarName", "SizeBarName", "BarTopName"}},
    {"List", {"FastWidget"}, {"ItemsPrefix", "ItemsSource", "CurrentIndex", "ComputeIndex", "DataNumber", "FocusIndex",
                              "MaxItem", "NoCheckOfDirtynessForUpdate", "Circular", "CircularData", "Active",
                              "WindowSize"}},
    {"Progress", {"FastWidget"}, {"RangeMin", "RangeMax", "RangeValue", "Range", "MinCoef", "MaxCoef", "IsVertical",
                                  "ObjectName", "IsMaxExclude", "CanUpdateRangeValue", "Coef", "IsFrameProgress",
                                  "FrameNumber"}},
    {"DynamicWrapper", {"FastWidget"}, {"WrapperPlacedObjToInterface"}},
    {"Time", {"FastWidget"}, {"TimeFormat", "TitleName", "TitleText"}},
    {"ClippedImage", {"FastWidget"}, {"DirectionY", "StretchDirection"}},
};

// The widgets' 3D placement keys wait for the widgets' 3D placement: until it lands no widget takes
// them (the check below fails when one does, so that they move back into the table's check).
const std::vector<const char*> kWaitingWidgetKeys = {"3DPosition", "3DRotation", "3DScale", "3DXAxis",
                                                     "3DYAxis",    "3DZAxis",    "Position3D", "Rotation3D",
                                                     "Scale3D",    "XAxis3D",    "YAxis3D",  "ZAxis3D"};

// Keys these behaviours take through their bound properties only (the page factory offers them there
// when the register has no row); their register rows come with their classes' RegisterProperties.
const std::map<std::string, std::vector<std::string>> kBoundOnlyKeys = {};

// Tells whether a name of the table is expected to be absent for now. The placement keys count for
// whichever class is asked about, the bound-only keys just for the class they are filed under.
// ("Label", "Scale3D") is true from the first loop; ("Label", "Scale") matches no whole waiting
// key, finds no entry for Label and is false.
bool IsWaiting(const char* className, const char* name) {
  for (const char* waiting : kWaitingWidgetKeys) {
    // One side is made a std::string so that the characters are compared; == on two const char*
    // would compare addresses.
    if (std::string(waiting) == name) return true;
  }
  const auto bound = kBoundOnlyKeys.find(className);
  // A class without an entry has no exceptions of its own. While kBoundOnlyKeys is empty, each
  // call that gets past the first loop returns here.
  if (bound == kBoundOnlyKeys.end()) return false;
  for (const std::string& key : bound->second) {
    if (key == name) return true;
  }
  return false;
}

// For each registered class the test gathers its own and its inherited names from the table, then
// asks the class's property map for each. The checks are EXPECTs, so one run lists all the names
// that are wrong instead of stopping at the first.
TEST(PageVocabularyTest, EveryRegisteredPageClassTakesTheNamesOfItsRowAndItsAncestors) {
  // Must come before the register is read, since the rows looked up below are put there by the
  // registration. Both tests call it themselves so that either can run alone; in a full run it is
  // therefore called more than once in the same process.
  Widgets::RegisterWidgetClasses();
  const CPropertiesRegister& r = Widgets::Descriptors::CPageFactory::GetInstance()->GetPropertiesRegister();
  std::map<std::string, const Row*> byName;
  // The pointers stay valid because kRows is const and is never resized. The index is complete
  // before the checking loop starts, so a row may inherit from one that stands below it.
  for (const Row& row : kRows) byName[row.className] = &row;
  int checked = 0;
  for (const Row& row : kRows) {
    const CPropertiesRegister::PropertyMap* map = r.FindMap(CObjectId(row.className));
    if (map == nullptr) continue;
    // Unregistered classes are skipped without a message, so the number of rows really checked is
    // kept for the last expectation.
    ++checked;
    // A copy, because the inherited names are appended to it and the table itself is const.
    std::vector<const char*> names = row.names;
    for (const char* base : row.inherits) {
      // The inherited names come from the table and not from the register, so they are demanded
      // even when the base class itself is not registered. at() throws for a base that has no row
      // and so fails the test, where operator[] would insert a null pointer and the next step
      // would read through it.
      const std::vector<const char*>& more = byName.at(base)->names;
      names.insert(names.end(), more.begin(), more.end());
    }
    // For StaticMenuBar this makes eight look-ups: three own names, three of MenuBar and two of
    // Plugin.
    for (const char* name : names) {
      // A waiting name is tested the other way round instead of being left out, so the exception
      // cannot outlive its reason unnoticed.
      if (IsWaiting(row.className, name)) {
        EXPECT_LT(map->Find(CObjectId(name)), 0) << row.className << " takes \"" << name << "\": check it again";
        continue;
      }
      // Find gives a negative number for a name the map does not hold; 0 counts as found.
      EXPECT_GE(map->Find(CObjectId(name)), 0) << row.className << " does not take \"" << name << "\"";
    }
  }
  // Guards against an empty success: if the registration left few or no classes in the register,
  // the loop would skip nearly everything and no other expectation would fail.
  EXPECT_GE(checked, 20);
}

// No behaviour takes a plug-in key: Behaviour passes on only its own.
TEST(PageVocabularyTest, NoBehaviourTakesThePluginKeys) {
  Widgets::RegisterWidgetClasses();
  const CPropertiesRegister& r = Widgets::Descriptors::CPageFactory::GetInstance()->GetPropertiesRegister();
  for (const Row& row : kRows) {
    // The emptiness test has to come first, since back() on an empty vector is undefined. It also
    // leaves out the roots, which inherit nothing, so the Behaviour row itself is not examined
    // here, only the rows that end in it.
    const bool behaviour = !row.inherits.empty() && std::string(row.inherits.back()) == "Behaviour";
    const CPropertiesRegister::PropertyMap* map = r.FindMap(CObjectId(row.className));
    if (!behaviour || map == nullptr) continue;
    // These two names are the whole of the Plugin row. "Visible" is a FastWidget name too, but
    // rows ending in "FastWidget" have been skipped above.
    EXPECT_LT(map->Find(CObjectId("Visible")), 0) << row.className;
    EXPECT_LT(map->Find(CObjectId("SaveData")), 0) << row.className;
  }
}

}  // namespace page_vocabulary_tests
