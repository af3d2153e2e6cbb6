/*
 * Lets the player change the three names of the custom rider, one text dialog at a time. OnAction
 * picks the name, notes its dialog in m_editedDialog and opens the dialog with m_response as the
 * place for the answer. Update looks at m_response every frame, writes an entered text to the
 * profile through the matching setter and calls Refresh, which copies the names from the profile
 * to the data view. The page keeps no copy of the names, so the profile must be written before
 * Refresh runs.
 */
#include "screens/frontend/RiderEditController.h"

#include <utility>

#include "flow/dialogs/DialogManager.h"
#include "gamedata/profile/DynamicPilot.h"
#include "genericlib/TextHelpers.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/LogContext.h"
#include "modules/ModuleInterfaces.h"
#include "screens/common/TextInputDialog.h"

namespace {

const KIV::LogContext& RiderEditLog() {
  static const KIV::LogContext log("/UI/SCREENS/RIDER_EDIT");
  return log;
}

constexpr const char* kNameDialog = "RiderNameDlg";
constexpr const char* kSurnameDialog = "RiderSurnameDlg";
constexpr const char* kNicknameDialog = "RiderNickNameDlg";

// A null text becomes an empty literal, so a name the profile does not have clears its field.
TextLib::TextEntry LiteralText(const char16_t* text) {
  TextLib::TextEntry entry;
  entry.SetLiteral(text != nullptr ? text : u"");
  return entry;
}

}  // namespace

const ClassID& RiderEditController::StaticClassId() {
  static const Screens::PageClassId id("RiderEditController");
  return id;
}

RiderEditController::~RiderEditController() {
  // A dialog still open must not answer into a page that is gone.
  if (DialogManager* dialogs = DialogManager::GetInstance()) dialogs->ForgetResponse(&m_response);
}

void RiderEditController::OnEnter() {
  KIV::GVariant creating;
  // A missing parameter, or one that is not a bool, leaves m_creating at its earlier value, which
  // is false on a new page.
  if (GetParam("IsCreating", creating) && creating.GetType() == KIV::kVariantBool) m_creating = creating.GetBool();
  Refresh();
}

void RiderEditController::Refresh() {
  Widgets::DataView::IModel* view = Screens::FindDataView("RiderEditDV");
  if (view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  if (auto* profile = Screens::FindPageModule<IMyZEProfile>(m_pMacroController)) {
    const std::pair<const char*, const char16_t*> names[] = {{"RiderName", profile->GetRiderName()},
                                                             {"RiderSurname", profile->GetRiderSurname()},
                                                             {"RiderNickname", profile->GetRiderNickname()}};
    for (const auto& [model, text] : names) {
      // A name is written only where the view has a model for it, so a layout with fewer fields
      // still works.
      if (view->FindByPath(model) != nullptr) Screens::SetValue(view, model, LiteralText(text));
    }
  }
  bool creating = false;
  // The read only tests whether the view has this value; what it holds is dropped and replaced by
  // m_creating.
  if (Screens::ReadValueAt(view, "IsCreating", creating)) Screens::SetValue(view, "IsCreating", m_creating);
}

void RiderEditController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  auto* profile = Screens::FindPageModule<IMyZEProfile>(m_pMacroController);
  if (profile == nullptr) return;
  const char* dialog = nullptr;
  const char16_t* current = nullptr;
  if (name.Equals("EDIT_NAME")) {
    dialog = kNameDialog;
    current = profile->GetRiderName();
  } else if (name.Equals("EDIT_SURNAME")) {
    dialog = kSurnameDialog;
    current = profile->GetRiderSurname();
  } else if (name.Equals("EDIT_NICKNAME")) {
    dialog = kNicknameDialog;
    current = profile->GetRiderNickname();
  }
  // An action other than the three edits ends here, before m_editedDialog and m_response are
  // touched, so an edit under way is not disturbed.
  if (dialog == nullptr) return;
  // Update has only this identifier to tell which name an answer belongs to, so it must be set
  // along with each dialog.
  m_editedDialog = CObjectId(dialog);
  // The answer of an earlier edit is not applied to this one.
  m_response.Reset();
  Screens::ShowTextInputDialog(&m_response, dialog, current, dialog, GameData::DynamicPilot::kTextSize - 1);
}

void RiderEditController::Update(float frameTime) {
  (void)frameTime;
  if (m_response.GetResponseId() != DialogResponses::kTextEntered) return;
  auto* profile = Screens::FindPageModule<IMyZEProfile>(m_pMacroController);
  // This return comes before the reset, so the answer stays in m_response and is tried again on
  // the next frame.
  if (profile == nullptr) return;
  const KIV::GVariant value = m_response.GetValue();
  // The text is copied out before the record is emptied. An answer that is not a wide string
  // counts as an empty text and is still written to the profile.
  const KIV::TString<char16_t> text(value.GetType() == KIV::kVariantWString ? value.GetWString().c_str() : u"");
  // Applied once: the record is emptied, so a later frame does not write the same answer again.
  m_response.Reset();
  if (m_editedDialog == CObjectId(kNameDialog)) {
    profile->SetRiderName(text.c_str());
  } else if (m_editedDialog == CObjectId(kSurnameDialog)) {
    profile->SetRiderSurname(text.c_str());
  } else if (m_editedDialog == CObjectId(kNicknameDialog)) {
    profile->SetRiderNickname(text.c_str());
  } else {
    return;
  }
  char shown[256];
  // This narrow copy serves only the log line. When the conversion fails the log shows an empty
  // name, while the profile already has the full text.
  if (WStrToMultiByte255(text.c_str(), shown) < 0) shown[0] = '\0';
  RiderEditLog().Info("custom rider's %s edited: \"%s\"", m_editedDialog == CObjectId(kNameDialog) ? "name"
                                                          : m_editedDialog == CObjectId(kSurnameDialog) ? "surname"
                                                                                                       : "nickname",
                      shown);
  Refresh();
}
