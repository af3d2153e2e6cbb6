/*
 * Copies a button list from the game database into the rows of the bar's data view and keeps two
 * flags, visible and enabled, that the view reads through a metadata class registered as
 * "Controller". Entering or re-entering the page runs Fill, which rebuilds the rows. Actions are
 * either consumed here or passed to the listeners as messages under the action's own name.
 * Incoming layer messages flip one flag and then send a REFRESH action. The registry entry holds
 * this object's address, so it is taken out again in the destructor.
 */
#include "screens/frontend/DynamicNavBarController.h"

#include <cstddef>
#include <utility>

#include "db/DBLookups.h"
#include "db/records/KitRecords.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "screens/common/PageContract.h"
#include "widgets/controls/Button.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/IModel.h"
#include "widgets/dataview/WrappedProperty.h"

namespace {

const KIV::LogContext& NavBarLog() {
  static const KIV::LogContext log("/UI/SCREENS/NAVBAR");
  return log;
}

}  // namespace

const ClassID& DynamicNavBarController::StaticClassId() {
  static const Screens::PageClassId id("DynamicNavBarController");
  return id;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// Describes the two flags by their byte offset in the object. All statics are built on the first
// call, and keeping the lambda's result in a static makes the properties register once, however
// many controllers are created. A third property needs a larger array and a larger count passed to
// ClassProperties.
KIV::Metadata::Class* DynamicNavBarController::GetMetadata() {
  using R = DynamicNavBarController;
  static KIV::Metadata::Class s_class(sizeof(R), nullptr, 0, "DynamicNavBarController", nullptr,
                                      CObjectId::ValueOfName("DynamicNavBarController"), "ClassID", nullptr, nullptr);
  static KIV::Metadata::Property s_properties[2];
  static const bool s_described = [] {
    ClassProperties p(s_properties, 2, "DynamicNavBarController");
    p.Add<bool>("Visible", offsetof(R, m_bVisible), sizeof(bool));
    p.Add<bool>("Enabled", offsetof(R, m_bEnabled), sizeof(bool));
    s_class.SetProperties(s_properties, p.Count());
    return true;
  }();
  (void)s_described;
  return &s_class;
}

#pragma GCC diagnostic pop

DynamicNavBarController::DynamicNavBarController(const ViewControllerCreationArgs& args) : ViewController(args) {
  // Keeps the result of AddEntry, so that the destructor removes the "Controller" entry only when
  // this object managed to put it there.
  if (m_pRegistryContext != nullptr) m_bRegistered = m_pRegistryContext->AddEntry("Controller", this, GetMetadata());
}

DynamicNavBarController::~DynamicNavBarController() {
  if (m_bRegistered && m_pRegistryContext != nullptr) m_pRegistryContext->RemoveEntry("Controller");
}

bool DynamicNavBarController::Fill() {
  KIV::GVariant param;
  if (!GetParam("NavBarButtonList", param) || param.GetType() != KIV::kVariantObjectId) return false;
  Widgets::DataView::IModel* view = Screens::FindDataView("DynamicNavBarDataView");
  Widgets::DataView::IModel* list = view != nullptr ? view->FindByPath("DynamicButtonList") : nullptr;
  Widgets::DataView::IArrayModel* buttons = Screens::FindArrayChild(list, "Buttons");
  const DB::ButtonList* source = DB::FindButtonList(param.GetId());
  if (buttons == nullptr || source == nullptr) {
    NavBarLog().Warning("navigation bar: %s", buttons == nullptr ? "no \"DynamicNavBarDataView\" to fill"
                                                                 : "the button list is not in the database");
    return false;
  }
  // Taken after the last early return and held to the end of the function, so the guard spans
  // every write to the rows.
  Widgets::DataView::ModelCommitGuard commit(view);
  // Read before the array is emptied, because the "New" flag below compares against the former
  // length: going from 3 to 5 buttons marks rows 3 and 4 if visible, going from 5 to 3 marks none.
  const unsigned old = buttons->GetCount();
  const unsigned count = static_cast<unsigned>(source->m_Buttons.Count());
  buttons->Resize(0);
  buttons->Resize(count);
  KIV::GVariant custom;
  KIV::TString<char> customBar;
  // A missing parameter, or one of another type, leaves the text empty, and it is written all the
  // same, so an earlier custom bar does not linger.
  if (GetParam("NavBarCustomBar", custom) && custom.GetType() == KIV::kVariantString) customBar = custom.GetString();
  list->SetStringAt("CustomBar", customBar);
  for (unsigned i = 0; i < count; ++i) {
    const DB::Button* button = source->m_Buttons[static_cast<int>(i)];
    Widgets::DataView::IModel* row = buttons->GetItem(i);
    // A missing record skips its row without shifting the others: row i still belongs to button i.
    if (button == nullptr || row == nullptr) continue;
    // The row's names point into the database's record, which outlives the bar.
    for (auto [field, text] : {std::pair{"Name", &button->m_Name}, std::pair{"Image", &button->m_Image},
                               std::pair{"Response", &button->m_Response}}) {
      // The value is a bare pointer assigned directly, so the change flag has to be raised by
      // hand. A field that is absent or wraps another type is passed over.
      if (auto* name = dynamic_cast<Widgets::DataView::WrappedProperty<const char*>*>(row->FindByPath(field))) {
        name->value = text->c_str();
        name->SetChanged(true);
      }
    }
    Screens::SetValue(row, "Text", button->m_Text);
    row->SetBoolAt("Visible", button->m_Visible);
    Screens::SetValue(row, "State", Widgets::ParseMultiStateText(button->m_State.c_str()));
    Screens::SetValue(row, "Description", button->m_Description);
    Screens::SetValue(row, "LongDescription", button->m_LongDescription);
    // A button that came with a longer list fades in; the ones the bar had keep their place.
    row->SetBoolAt("New", button->m_Visible && old < count && i >= old);
    row->SetBoolAt("Update", button->m_Visible);
    NavBarLog().Info("navigation bar button %u: %s -> %s%s", i + 1, button->m_Name.c_str(),
                     button->m_Response.c_str(), button->m_Visible ? "" : ", hidden");
  }
  return true;
}

// "VIEW_DISPLAYED" and "FRM_NAV_EN" end here, the latter even when its parameter or the bar's rows
// are not found. Any other name goes out to the listeners.
void DynamicNavBarController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (name.Equals("VIEW_DISPLAYED")) return;
  if (name.Equals("FRM_NAV_EN")) {
    KIV::GVariant stretch;
    // Without a bool parameter the rows keep the scaling they have.
    if (!GetParam("StretchNavBarButtons", stretch) || stretch.GetType() != KIV::kVariantBool) return;
    Widgets::DataView::IModel* view = Screens::FindDataView("DynamicNavBarDataView");
    Widgets::DataView::IModel* list = view != nullptr ? view->FindByPath("DynamicButtonList") : nullptr;
    Widgets::DataView::IArrayModel* buttons = Screens::FindArrayChild(list, "Buttons");
    if (buttons == nullptr) return;
    Widgets::DataView::ModelCommitGuard commit(view);
    for (unsigned i = 0; i < buttons->GetCount(); ++i) {
      if (Widgets::DataView::IModel* row = buttons->GetItem(i)) row->SetBoolAt("AutoScaleIfTooBig", stretch.GetBool());
    }
    return;
  }
  // The pages that own the bar act on its buttons' responses.
  NotifyListeners(CObjectId(name.c_str()), 0, 0, LayerMessageAllTarget());
}

void DynamicNavBarController::OnLayerMessage(const LayerMessage& message) {
  static const CObjectId kHide("NAVBAR_HIDE"), kShow("NAVBAR_SHOW"), kEnable("NAVBAR_ENABLE"), kDisable("NAVBAR_DISABLE");
  if (message.item == kHide) {
    m_bVisible = false;
  } else if (message.item == kShow) {
    m_bVisible = true;
  } else if (message.item == kEnable) {
    m_bEnabled = true;
  } else if (message.item == kDisable) {
    m_bEnabled = false;
  } else {
    // A message meant for someone else leaves before the refresh below. The two flags are
    // independent: hiding the bar does not disable it.
    return;
  }
  // The view reads the flags again.
  KIV::GVariant none;
  ProcessAction(ActionName("REFRESH"), none, CObjectId());
}
