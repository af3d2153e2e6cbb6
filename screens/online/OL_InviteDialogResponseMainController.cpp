/*
 * Converts the answer of an invitation's password dialog into a password on the match-maker, then
 * lets the menu continue. Each of the two dialog actions leaves through the same "REENTER", and
 * what differs is whether the typed password's hash or the failure password was stored before it.
 */
#include "screens/online/OL_InviteDialogResponseMainController.h"

#include "kiv/core/LogContext.h"
#include "online/OnlineManagerBase.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlinePages.h"
#include "screens/online/OnlinePagesAccess.h"
#include "screens/online/OnlinePassword.h"

namespace {

ONLINE::IOnlineMatchMakerAccess* FindMatchMaker() {
  ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager();
  return manager != nullptr ? manager->GetOnlineMatchMaker() : nullptr;
}

}  // namespace

const ClassID& OL_InviteDialogResponseMainController::StaticClassId() {
  static const Screens::PageClassId id("OL_InviteDialogResponseMainController", OL_BaseController::StaticClassId());
  return id;
}

const std::u16string& OL_InviteDialogResponseMainController::GetFailurePassword() {
  static const std::u16string text(u"~zeph-no-session-pass~00");
  return text;
}

OL_InviteDialogResponseMainController::~OL_InviteDialogResponseMainController() = default;

void OL_InviteDialogResponseMainController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  const Screens::ActionWords words = Screens::SplitActionWords(name.c_str(), ActionName::MaxLength());
  if (words.action != "OL_PASS_GOT_TEXT" && words.action != "OL_PASS_CANCEL") return;
  // The password goes first: the state that takes "REENTER" may join at once.
  ONLINE::IOnlineMatchMakerAccess* matchMaker = FindMatchMaker();
  std::u16string password;
  // The conditions run from left to right, so the argument is only read once it is known to exist
  // and to be uncut.
  if (words.action == "OL_PASS_GOT_TEXT" && words.hasArgument && !words.maybeCut &&
      Screens::ReadTypedPassword(words.argument, password)) {
    // Without a match-maker nothing is stored, yet "REENTER" is still sent so that the dialog's
    // state can move on.
    if (matchMaker != nullptr) matchMaker->SetSessionPasswordHash(Screens::HashWideName(password));
  } else {
    // Only text that was typed and then refused is worth a warning; a cancelled or empty dialog
    // takes this branch silently.
    if (words.action == "OL_PASS_GOT_TEXT" && words.hasArgument) {
      OnlinePagesLog().Warning("invitation: the typed password was refused, the join will fail");
    }
    if (matchMaker != nullptr) matchMaker->SetSessionPassword(GetFailurePassword());
  }
  SendAction("REENTER");
}
