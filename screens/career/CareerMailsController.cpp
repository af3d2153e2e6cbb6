/*
 * Lists the career's mails and shows the details of the one in focus. Fill writes the rows on
 * entry; after that, list events drive the page through OnItemChanged, which moves m_iFocusedMail,
 * fills the details and marks the mail just left as read. OnAction does the same marking for the
 * last focused mail before it passes "BACK" on. The mails themselves stay in the mails module, and
 * rows and mails share one zero-based index.
 */
#include "screens/career/CareerMailsController.h"

#include "screens/career/CareerPageSupport.h"

namespace {

// Both Fill and MarkRead take the row state from here, so a mail marked while the page is open
// looks the same as one already read when the list was filled.
const char* MailState(bool read) { return read ? "State_Readed" : "State_Default"; }

}  // namespace

const ClassID& CareerMailsController::StaticClassId() {
  static const Screens::PageClassId id("CareerMailsController");
  return id;
}

CareerMailsController::CareerMailsController(const ViewControllerCreationArgs& args) : ViewController(args) {
  Screens::SubscribeListEvent(m_ItemChanged, this, Screens::kListItemChanged, &CareerMailsController::OnItemChanged);
}

CareerMailsController::~CareerMailsController() = default;

bool CareerMailsController::Fill() {
  auto* mails = Screens::FindPageModule<ICareerMailsModule>(GetMacroController());
  if (mails == nullptr) return false;
  // Opening the box is what the notification asks for, read or not.
  mails->SetNotification(false);
  // The notification is already cleared at this point, so a missing view makes Fill return false
  // but does not bring the notification back.
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (view == nullptr) return false;
  Widgets::DataView::ModelCommitGuard commit(view);
  Widgets::DataView::IArrayModel* history = Screens::FindArrayChild(view, "MailHistory");
  const KIV::uint32 count = mails->GetMailCount();
  // Sizing the array to the mail count first gives each mail index a row to be written into by the
  // loop.
  if (history != nullptr) history->Resize(count);
  for (KIV::uint32 i = 0; i < count; ++i) {
    TextLib::TextEntry title;
    TextLib::TextEntry name;
    TextLib::TextEntry surname;
    mails->GetMailTitle(i, title);
    // The last argument selects the part of the sender: 0 goes to the name field, 1 to the
    // surname. FillDetails uses the same numbers.
    mails->GetSenderText(i, name, 0);
    mails->GetSenderText(i, surname, 1);
    const bool read = mails->IsMailRead(i);
    CareerPages::Log().Info("mail %u: \"%s\" from %s %s%s", i + 1, CareerPages::ForLog(title).c_str(),
                            CareerPages::ForLog(name).c_str(), CareerPages::ForLog(surname).c_str(),
                            read ? ", read" : "");
    // The row is looked up after the log line, so each mail is logged even when the view has no
    // "MailHistory" or no row for it.
    Widgets::DataView::IModel* row = history != nullptr ? history->GetItem(i) : nullptr;
    if (row == nullptr) continue;
    Screens::SetValue(row, "Title", title);
    Screens::SetValue(row, "SenderName", name);
    Screens::SetValue(row, "SenderSurname", surname);
    Screens::SetValue(row, "State", KIV::TString<char>(MailState(read)));
  }
  CareerPages::Log().Info("mail box: %u mail(s)", count);
  return true;
}

void CareerMailsController::FillDetails(Widgets::DataView::IModel* view, ICareerMailsModule& mails,
                                        KIV::uint32 index) {
  TextLib::TextEntry title;
  TextLib::TextEntry content;
  TextLib::TextEntry name;
  TextLib::TextEntry surname;
  TextLib::TextEntry team;
  mails.GetMailTitle(index, title);
  mails.GetMailContent(index, content);
  mails.GetSenderText(index, name, 0);
  mails.GetSenderText(index, surname, 1);
  mails.GetSenderTeamName(index, team);
  Screens::SetValue(view, "DetailTitle", title);
  Screens::SetValue(view, "DetailContent", content);
  Screens::SetValue(view, "SenderName", name);
  Screens::SetValue(view, "SenderSurname", surname);
  Screens::SetValue(view, "SenderTeam", team);
  if (const char* picture = mails.GetSenderPicture(index)) Screens::SetValue(view, "SenderPic", KIV::TString<char>(picture));
  if (const char* logo = mails.GetSenderTeamLogo(index)) Screens::SetValue(view, "TeamLogo", KIV::TString<char>(logo));
}

// Updates the module and the visible row together, so the list need not be filled again. The index
// is signed because callers pass the focus as it stands: -1, when no mail has had it, returns at
// once, and so does an index at or past the mail count. The sign is tested before the cast, which
// would turn -1 into a huge unsigned number.
void CareerMailsController::MarkRead(ICareerMailsModule& mails, Widgets::DataView::IModel* view, int index) {
  if (index < 0 || static_cast<KIV::uint32>(index) >= mails.GetMailCount()) return;
  mails.MarkMailRead(static_cast<KIV::uint32>(index));
  Widgets::DataView::IArrayModel* history = Screens::FindArrayChild(view, "MailHistory");
  Screens::SetRowValue(history, static_cast<unsigned>(index), "State", KIV::TString<char>(MailState(true)));
}

void CareerMailsController::OnItemChanged(Widgets::ListEventParam& param) {
  if (!Screens::IsListEventFor(param.m_szName, kMailList)) return;
  auto* mails = Screens::FindPageModule<ICareerMailsModule>(GetMacroController());
  if (mails == nullptr || !Screens::IsRowOf(param.m_iItem, static_cast<int>(mails->GetMailCount()))) return;
  // The old focus is kept before it is overwritten, since that is the mail to mark. Moving from
  // row 0 to row 2 shows the details of mail 2 and marks mail 0; mail 2 stays unread until the
  // focus leaves it or the page is left.
  const int previous = m_iFocusedMail;
  m_iFocusedMail = param.m_iItem;
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  FillDetails(view, *mails, static_cast<KIV::uint32>(m_iFocusedMail));
  // An event that repeats the focused row marks nothing, because the player has not left that
  // mail. On the first focus previous is -1, which MarkRead ignores.
  if (previous != m_iFocusedMail) MarkRead(*mails, view, previous);
  CareerPages::Log().Info("mail %d focused", m_iFocusedMail + 1);
}

void CareerMailsController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (!name.Equals("BACK")) return;
  if (auto* mails = Screens::FindPageModule<ICareerMailsModule>(GetMacroController())) {
    Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
    Widgets::DataView::ModelCommitGuard commit(view);
    // The mail still in focus has had no later move to mark it, so it is marked here, before the
    // action leaves the page.
    MarkRead(*mails, view, m_iFocusedMail);
  }
  // Sent even when the mails module is missing, so the player can still go back.
  SendAction("BACK");
}
