/*
 * Sets the news mark on each laptop button by asking the mail or the social module for its
 * notification flag. Fill only reads those flags and never clears them.
 */
#include "screens/career/CareerLaptopController.h"

#include "screens/career/CareerPageSupport.h"

const ClassID& CareerLaptopController::StaticClassId() {
  static const Screens::PageClassId id("CareerLaptopController");
  return id;
}

bool CareerLaptopController::Fill() {
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (view == nullptr) return false;
  Widgets::DataView::ModelCommitGuard commit(view);
  auto* mails = Screens::FindPageModule<ICareerMailsModule>(GetMacroController());
  auto* social = Screens::FindPageModule<ICareerSocialNetworkModule>(GetMacroController());
  Widgets::DataView::IArrayModel* buttons = Screens::FindArrayChild(view, "Buttons");
  if (mails == nullptr || social == nullptr || buttons == nullptr) return false;
  for (unsigned i = 0; i < buttons->GetCount(); ++i) {
    Widgets::DataView::IModel* button = buttons->GetItem(i);
    if (button == nullptr) continue;
    // "NONE" is set before the read because a button without a type has to end up with its mark
    // hidden, not skipped.
    KIV::TString<char> type("NONE");
    Screens::ReadValueAt(button, "NotifyType", type);
    bool visible = false;
    if (type == "EMAIL") {
      visible = mails->HasNotification();
    } else if (type == "SOCIAL") {
      visible = social->HasNotification();
    } else if (!(type == "NONE")) {
      // An unknown type skips the write as well as the log line. "NONE" passes this test and goes
      // on to write visible as false.
      continue;
    }
    Screens::SetValue(button, "NotifyVisible", visible);
    CareerPages::Log().Info("laptop button %u: %s%s", i, type.c_str(), visible ? ", news" : "");
  }
  return true;
}
