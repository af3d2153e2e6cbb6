/*
 * Enters creators for the control classes in the page factory under their class ids. Two tables
 * drive it, one for widgets made without an owner view and one for plugins made with one. The
 * target list is emptied, filled from both tables and applied last.
 */
#include "widgets/controls/ControlClasses.h"

#include <new>

#include "widgets/bars/StaticMenuBar.h"
#include "widgets/behaviours/ButtonControlBehaviour.h"
#include "widgets/behaviours/Interpolation.h"
#include "widgets/controls/Button.h"
#include "widgets/controls/FillBar.h"
#include "widgets/controls/List.h"
#include "widgets/controls/OldButton.h"
#include "widgets/controls/PivotBar.h"
#include "widgets/controls/Progress.h"
#include "widgets/controls/ProgressBar.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/dialogs/DynamicWrapper.h"

namespace Widgets {

namespace {

using Descriptors::CPageFactory;

// The element tree deletes its children with delete: the creators allocate with new.
template <class T>
FastWidget* CreateControl(const char* name) {
  // The creator has no view to pass, so the widget starts with a null owner. A failed allocation
  // yields null instead of an exception.
  return new (std::nothrow) T(name, nullptr);
}
template <class T>
Plugin* CreateControlPlugin(const char* name, View* owner) {
  return new (std::nothrow) T(name, owner);
}

}  // namespace

void RegisterControlClasses() {
  CPageFactory* factory = CPageFactory::GetInstance();
  if (factory == nullptr) return;
  // Starts from an empty list, so that only the classes added below are applied.
  factory->ClearRegisterTargets();
  const struct {
    const ClassID& classId;
    CPageFactory::WidgetCreator creator;
  } widgets[] = {
      {ButtonClassId(), &CreateControl<Button>},
      {FrameButtonClassId(), &CreateControl<FrameButton>},
      {OldButtonClassId(), &CreateControl<OldButton>},
      {ListClassId(), &CreateControl<List>},
      {ProgressClassId(), &CreateControl<Progress>},
      {ProgressBarClassId(), &CreateControl<ProgressBar>},
      {CircularProgressBarClassId(), &CreateControl<CircularProgressBar>},
      {FillBarClassId(), &CreateControl<FillBar>},
      {PivotBarClassId(), &CreateControl<PivotBar>},
      {DynamicWrapperClassId(), &CreateControl<DynamicWrapper>},
  };
  for (const auto& widget : widgets) {
    factory->RegisterWidgetCreator(widget.creator, widget.classId.GetId());
    // A creator and a target are separate entries: a new class in the table gets both from this
    // loop.
    factory->AddRegisterTarget(widget.classId);
  }
  const struct {
    const ClassID& classId;
    CPageFactory::PluginCreator creator;
  } plugins[] = {
      {InterpolationClassId(), &CreateControlPlugin<Interpolation>},
      {ButtonControlBehaviourClassId(), &CreateControlPlugin<ButtonControlBehaviour>},
      {StaticMenuBarClassId(), &CreateControlPlugin<StaticMenuBar>},
  };
  for (const auto& plugin : plugins) {
    factory->RegisterPluginCreator(plugin.creator, plugin.classId.GetId());
    factory->AddRegisterTarget(plugin.classId);
  }
  // No menu bar is made as such, but its keys pass to the bars below it.
  factory->AddRegisterTarget(MenuBarClassId());
  // Runs after the last AddRegisterTarget, since a target added later would miss this pass.
  factory->ApplyRegisterTargets();
}

}  // namespace Widgets
