#pragma once
// What every page controller of the screens shares.
//
// - Identity: a page's class identifier is the hash of its class name with ViewController's
//   identifier as parent (PageClassId). The controller factory creates a page by that identifier
//   with the four arguments of ViewController (view, registry context, action handler, macro
//   controller), through RegisterPage.
// - Modules are found through the macro controller in OnEnter, never in the constructor; a missing
//   module, data view or model only disables the step that needs it.
// - Data views are found by name among the shared data views of the screen layers; every fill ends
//   with one commit of the view's root (Widgets::DataView::ModelCommitGuard).
// - The list and progress events ("UI/LIST/ITEM_CHANGED", "UI/LIST/ITEM_SELECTED",
//   "UI/PROGRESS/CHANGED", "UI/PROGRESS/SELECTED") come from every list of every page: a page's
//   handler first checks the list's name (IsListEventFor) and, for lists, that the item is one of the
//   page's rows (IsRowOf) before it reads its own arrays.
// - A reflected page publishes itself in its registry context as "Controller" for the life of the
//   page (PublishedController), so that its view reads "Controller/<Property>".
#include "flow/controllers/ViewController.h"
#include "flow/factory/FSMFactory.h"
#include "flow/macro/MacroController.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/TString.h"
#include "modules/Module.h"
#include "widgets/controls/List.h"
#include "widgets/controls/Progress.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/IModel.h"
#include "widgets/dataview/WrappedProperty.h"

class IOptionsModule;
class IRaceOptionsModule;

namespace KIV {
class MetadataRegistryContext;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace Screens {

// The event paths of the lists and progress bars.
inline constexpr const char* kListItemChanged = "UI/LIST/ITEM_CHANGED";
inline constexpr const char* kListItemSelected = "UI/LIST/ITEM_SELECTED";
inline constexpr const char* kProgressChanged = "UI/PROGRESS/CHANGED";
inline constexpr const char* kProgressSelected = "UI/PROGRESS/SELECTED";

// A page's handler of one list or progress event path: a member of the page, unsubscribed when it
// is destroyed.
template <class Page>
using ListHandler = RegistryMethodHandler<Page, Widgets::ListEventParam>;
template <class Page>
using ProgressHandler = RegistryMethodHandler<Page, Widgets::ProgressEventParam>;

// Binds the handler to the page's member and subscribes it to the path (again: it leaves its node
// first, so a page entered twice is told once).
template <class Page>
void SubscribeListEvent(ListHandler<Page>& handler, Page* page, const char* path, void (Page::*method)(Widgets::ListEventParam&)) {
  handler.Leave();
  handler.Bind(page, method);
  handler.Subscribe(path, Widgets::ListEventParam::GetMetadata());
}
template <class Page>
void SubscribeProgressEvent(ProgressHandler<Page>& handler, Page* page, const char* path,
                            void (Page::*method)(Widgets::ProgressEventParam&)) {
  handler.Leave();
  handler.Bind(page, method);
  handler.Subscribe(path, Widgets::ProgressEventParam::GetMetadata());
}

// The event was raised by the list (or progress bar) of that name: exact, case-sensitive.
bool IsListEventFor(const char* eventListName, const char* listName);
// The event's item is a row of the page: 0 <= item < rows.
inline bool IsRowOf(KIV::int32 item, int rows) { return item >= 0 && item < rows; }

// The class identifier of a page class named name, with ViewController's identifier as parent.
// Built once per class and kept for the program's life.
class PageClassId {
 public:
  explicit PageClassId(const char* name) : m_Id(name, &ViewControllerClassId()) {}
  // A page class derived from another page class.
  PageClassId(const char* name, const ClassID& parent) : m_Id(name, &parent) {}
  const ClassID& Get() const { return m_Id; }
  operator const ClassID&() const { return m_Id; }

 private:
  ClassID m_Id;
};

// Registers the creator of Page under its class identifier (Page::StaticClassId()). The creator
// allocates through the engine allocator and constructs the page with the four arguments in order.
template <class Page>
void RegisterPage(CFSMFactory* factory) {
  if (factory == nullptr) return;
  factory->RegisterViewController(&ViewController::Create<Page>, Page::StaticClassId().GetId());
}

// The module of the interface through the page's macro controller; null without either.
template <class Interface>
Interface* FindPageModule(CMacroController* macroController) {
  return macroController != nullptr ? FindModuleOf<Interface>(static_cast<IModuleHandler*>(macroController)) : nullptr;
}

// The root model of the data view of that name among the screen layers' shared data views; null
// without the layers or such a data view.
Widgets::DataView::IModel* FindDataView(const char* name);
// The child of that name when it is an array model; null otherwise.
Widgets::DataView::IArrayModel* FindArrayChild(Widgets::DataView::IModel* parent, const char* name);
// The int value of the child of that name; false when there is no such child or it is not an int
// model.
bool ReadIntChild(Widgets::DataView::IModel* parent, const char* name, int& out);
// The value of the model at path, of the type T; false without such a model of that type.
template <class T>
bool ReadValueAt(Widgets::DataView::IModel* parent, const char* path, T& out) {
  if (parent == nullptr) return false;
  Widgets::DataView::IModel* model = parent->FindByPath(path);
  if (model == nullptr || model->GetValueTypeId() != Widgets::DataView::ValueTraits<T>::TypeId()) return false;
  auto* wrapped = static_cast<Widgets::DataView::WrappedProperty<T>*>(model);
  out = wrapped->GetValue();
  return true;
}

// Writes one value of a row: "<row>/<name>" below the array model.
template <class T>
void SetRowValue(Widgets::DataView::IArrayModel* rows, unsigned row, const char* name, const T& value) {
  if (rows == nullptr) return;
  Widgets::DataView::IModel* item = rows->GetItem(row);
  if (item != nullptr) item->SetValueAt<T>(name, &value);
}
template <class T>
void SetValue(Widgets::DataView::IModel* model, const char* path, const T& value) {
  if (model != nullptr) model->SetValueAt<T>(path, &value);
}

// "StartingIndex" of a list: the current index less the list's "FocusIndex", wrapped into the rows
// by adding the row count while negative; 0 when the list view has no int "FocusIndex" (or no rows).
int ComputeStartingIndex(Widgets::DataView::IModel* listView, int current, int rows);

// The player's riding helps as the options module applies them: "SimulationLevel" (the level's
// name), "AutoBrake", "JointsBrake", "AutoRiderWeight" and "AutoTrasmission" below the view; a level
// the database does not know leaves its name as it was. Nothing without either.
void FillRidingHelpsData(Widgets::DataView::IModel* view, IOptionsModule* options);

// The race option rows of a pre-race summary below the view: "Simulation" (the simulation level's
// text), "Difficulty" (the AI level's name, levels past the last have none) and "Session" (the weekend
// session set's name); a value the database does not know leaves its row as it was. Returns the AI
// difficulty the race options hold (-1 without them).
KIV::int32 FillRaceOptionRows(Widgets::DataView::IModel* view, IOptionsModule* options, IRaceOptionsModule* raceOptions);

// Asks the page's default provider to load `image` as a texture directly (the pictures the game makes
// itself, such as the custom rider's); false when no provider takes the request.
bool LoadTextureDirectly(ViewController& page, const KIV::TString<char>& image);

// The focus of a list whose view keeps "CurrentIndex" moved to `item`: the view's values restart (the
// provider's reset-all, when there is one) and the index follows. False, with nothing changed, when
// the view has no index or `item` is already current; `was` gets the index before, `restarted`
// whether a provider took the reset.
bool MoveListFocus(ViewController& page, Widgets::DataView::IModel* view, unsigned item, unsigned& was, bool& restarted);

// A reflected page's entry "Controller" in its registry context: added on construction, removed on
// destruction. Without a context or a class nothing is published.
class PublishedController {
 public:
  PublishedController(KIV::MetadataRegistryContext* context, void* page, KIV::Metadata::Class* metadata);
  ~PublishedController();
  PublishedController(const PublishedController&) = delete;
  PublishedController& operator=(const PublishedController&) = delete;
  static constexpr const char* kEntryName = "Controller";

 private:
  KIV::MetadataRegistryContext* m_pContext;
};

}  // namespace Screens
