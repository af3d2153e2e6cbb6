/*
 * Keeps the state of the save-slot page and reports the player's choices to the selection UI
 * through three callbacks. Rows are collected first and Refresh then makes them current. Each
 * focus change goes through NotifyFocus, which clears what belonged to the old row, lets the focus
 * callback set elements and details for the new one, and writes the page. Accept relies on those
 * elements and details, and NotifyClosed ends all callbacks.
 */
#include "screens/frontend/SaveSelectionPageView.h"

#include <cstdio>

#include "kiv/core/LogContext.h"
#include "screens/common/PageContract.h"
#include "screens/common/SmallHelpers.h"
#include "widgets/dataview/IModel.h"

const KIV::LogContext& SaveSlotsLog() {
  static const KIV::LogContext log("/UI/SCREENS/SAVES");
  return log;
}

namespace {

// Row 2 with field "Text" gives "Rows/2/Text". The buffer takes 63 characters and a longer path
// would be cut.
std::string RowPath(int row, const char* field) {
  char path[64];
  std::snprintf(path, sizeof path, "Rows/%d/%s", row, field);
  return path;
}

// The row as the player reads it: its text with the parameters put in.
std::string RowText(const TextLib::TextEntry& row) {
  std::string text = Screens::ShownTextUtf8(row);
  for (const TextLib::TextEntry::Param& param : row.GetParams()) {
    const std::string name = "%%" + std::string(KIV::TStringW(param.name.c_str()).ToUtf8().c_str()) + "%%";
    std::string value;
    if (param.value.kind == TextLib::TextEntry::kParamText) {
      value = KIV::TStringW(param.value.text.c_str()).ToUtf8().c_str();
    } else {
      value = Screens::ShownTextUtf8(TextLib::TextEntry::FromId(param.value.key, static_cast<KIV::uint16>(param.value.row)));
    }
    // The search goes on behind the inserted value, so a value that itself contains the marker is
    // not replaced again and the loop ends.
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
      text.replace(at, name.size(), value);
    }
  }
  return text;
}

}  // namespace

// With three rows, position 1 inserts before the second row, while 3, -1 and 7 all add at the end.
// The page is not written here; new rows appear with the next write, such as the one Refresh
// causes.
void SaveSelectionPageView::AddRow(const TextLib::TextEntry& text, int position) {
  if (position < 0 || position > GetRowCount()) {
    m_Rows.push_back(text);
  } else {
    m_Rows.insert(m_Rows.begin() + position, text);
  }
}

void SaveSelectionPageView::AddSpecialRow(const CObjectId& /*id*/, int position) {
  // The only special row is the new save's.
  TextLib::TextEntry text;
  text.SetKeyName("SAVESLOT_NEW", 0);
  AddRow(text, position);
}

// The details also matter to Accept: a row with any details is treated as holding a save.
void SaveSelectionPageView::ShowDetails(const SaveGame::SaveDetailTexts& details) {
  m_Details = details;
  WritePage();
}

void SaveSelectionPageView::SetElementEnabled(const CObjectId& elementId, bool enabled) {
  for (auto& element : m_Elements) {
    if (element.first == elementId) {
      element.second = enabled;
      WritePage();
      return;
    }
  }
  // An element not seen before is remembered, so no list of elements has to be set up first.
  m_Elements.emplace_back(elementId, enabled);
  WritePage();
}

bool SaveSelectionPageView::IsElementEnabled(const char* elementId) const {
  const CObjectId id(elementId);
  for (const auto& element : m_Elements) {
    if (element.first == id) return element.second;
  }
  // An element nobody has set counts as disabled, so no row can be accepted until
  // "SelectionButton" has been enabled.
  return false;
}

bool SaveSelectionPageView::Refresh() {
  // The focus is pulled back into the list when it has become shorter: focus 4 with three rows
  // becomes 2, and an empty list gives 0.
  if (m_iFocus >= GetRowCount()) m_iFocus = GetRowCount() > 0 ? GetRowCount() - 1 : 0;
  std::string rows;
  for (int i = 0; i < GetRowCount(); ++i) {
    rows += (i > 0 ? "; " : "") + RowText(m_Rows[static_cast<size_t>(i)]);
  }
  SaveSlotsLog().Info("save slot page: %d row(s): %s", GetRowCount(), rows.c_str());
  NotifyFocus();
  return true;
}

bool SaveSelectionPageView::MoveFocus(int delta) {
  const int next = m_iFocus + delta;
  // The focus does not wrap. On the last of three rows, 2 + 1 gives 3 and the move is refused
  // without calling the UI.
  if (m_bClosed || next < 0 || next >= GetRowCount()) return false;
  m_iFocus = next;
  NotifyFocus();
  return true;
}

bool SaveSelectionPageView::Accept() {
  // An empty list keeps the focus at 0, so the comparison with the row count also refuses a choice
  // when there are no rows.
  if (m_bClosed || m_iFocus >= GetRowCount()) return false;
  // A row that cannot be taken (an empty slot to load, a damaged save) keeps the page open.
  if (!IsElementEnabled("SelectionButton")) {
    SaveSlotsLog().Info("save slot page: row %d cannot be chosen", m_iFocus);
    return false;
  }
  const KIV::GVariant confirm =
      m_pOptions != nullptr ? m_pOptions->GetOption(CObjectId("NeedOverwriteConfirm")) : KIV::GVariant();
  // The first OK on a row with details sets m_bConfirming and returns false; the second finds it
  // set and goes on to the chosen callback. Without the option, or when it is not a true bool, the
  // first OK chooses at once.
  if (!m_bConfirming && !m_Details.IsEmpty() && confirm.GetType() == KIV::kVariantBool && confirm.GetBool()) {
    m_bConfirming = true;
    SetElementEnabled(CObjectId("OverwriteMessage"), true);
    SaveSlotsLog().Info("save slot page: row %d holds a save, OK again overwrites it", m_iFocus);
    return false;
  }
  SaveSlotsLog().Info("save slot page: row %d chosen", m_iFocus);
  if (m_pChosen != nullptr) (*m_pChosen)(m_iFocus);
  return true;
}

void SaveSelectionPageView::Back() {
  if (m_bClosed) return;
  SaveSlotsLog().Info("save slot page: left");
  // -1 can never be a row, so it marks leaving without a choice. The view does not close itself
  // here; that state changes only in NotifyClosed.
  if (m_pChosen != nullptr) (*m_pChosen)(-1);
}

void SaveSelectionPageView::NotifyClosed() {
  if (m_bClosed) return;
  m_bClosed = true;
  // The closed flag is set and the members are cleared before the call, so a callback that comes
  // back into this view finds it closed and cannot be called twice. The local copy keeps the
  // pointer for that one call.
  KIV::GFunctor* closed = m_pClosed;
  m_pFocus = m_pChosen = nullptr;
  m_pClosed = nullptr;
  if (closed != nullptr) (*closed)();
}

void SaveSelectionPageView::NotifyFocus() {
  // The UI decides what the focused row allows and shows; an overwrite asked about is forgotten.
  m_bConfirming = false;
  SetElementEnabled(CObjectId("OverwriteMessage"), false);
  // The old details must go before the callback runs. Cleared afterwards, they would take the new
  // row's details with them; not cleared at all, a row without details would seem to hold a save.
  m_Details.Clear();
  if (m_pFocus != nullptr && GetRowCount() > 0) (*m_pFocus)(m_iFocus);
  // The page is written once more because the callback may be absent or may have changed nothing.
  WritePage();
}

void SaveSelectionPageView::WritePage() const {
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  Screens::SetValue<int>(view, "Focus", m_iFocus);
  Screens::SetValue<int>(view, "NumRows", GetRowCount());
  for (const char* element :
       {"SelectionButton", "CorruptMessage", "MissingDLCMessage", "NewItemMessage", "OverwriteMessage"}) {
    view->SetBoolAt(element, IsElementEnabled(element));
  }
  for (int i = 0; i < GetRowCount() && i < kMaxRows; ++i) {
    Screens::SetValue(view, RowPath(i, "Text").c_str(), m_Rows[static_cast<size_t>(i)]);
    view->SetStringAt(RowPath(i, "State").c_str(),
                      KIV::TString<char>(i == m_iFocus ? "State_Focus" : "State_Default"));
  }
  // Only the "State" and "Rider" details have a place on the page; other fields are passed over.
  for (const SaveGame::SaveDetailText& detail : m_Details) {
    if (detail.m_FieldId == CObjectId("State")) Screens::SetValue(view, "DetailState", detail.m_Text);
    if (detail.m_FieldId == CObjectId("Rider")) Screens::SetValue(view, "DetailRider", detail.m_Text);
  }
}
