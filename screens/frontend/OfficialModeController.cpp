/*
 * Fills the menu's button list when the page opens: kinds 0 to 2 are looked up in the database,
 * and the row of each mode found gets its name, a state and focus. The row number is the mode kind
 * itself, so a button's place in the list decides which mode it names. Without the view's
 * "Buttons" array nothing is written.
 */
#include "screens/frontend/OfficialModeController.h"

#include <cstdio>

#include "db/CrossLookups.h"
#include "db/records/RaceRecords.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/LogContext.h"
#include "modules/ModuleInterfaces.h"

namespace {
const KIV::LogContext& OfficialModeLog() {
  static const KIV::LogContext log("/UI/SCREENS/OFFICIAL_MODES");
  return log;
}
}  // namespace

const ClassID& OfficialModeController::StaticClassId() {
  static const Screens::PageClassId id("OfficialModeController");
  return id;
}

void OfficialModeController::OnEnter() {
  m_pChoices = Screens::FindPageModule<IPlayerChoices>(m_pMacroController);
  FillButtons();
}

void OfficialModeController::FillButtons() {
  Widgets::DataView::IModel* view = Screens::FindDataView("CommonButtonListDataView");
  Widgets::DataView::IArrayModel* buttons = Screens::FindArrayChild(view, "Buttons");
  if (buttons == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  // Every official mode gets its button, whatever rows the view was made with.
  buttons->Resize(kButtonCount);
  unsigned named = 0;
  for (unsigned i = 0; i < kButtonCount; ++i) {
    const DB::GameMode* mode = DB::FindGameModeForKind(static_cast<KIV::int32>(i));
    // A kind without a record leaves its row unwritten but keeps its place: with kind 1 missing,
    // kind 2 is still row 2.
    if (mode == nullptr) continue;
    ++named;
    Screens::SetRowValue(buttons, i, "Text", mode->m_Name);
    Screens::SetRowValue(buttons, i, "State", KIV::TString<char>("State_Default"));
    Screens::SetRowValue(buttons, i, "FocusEnabled", true);
  }
  OfficialModeLog().Info("official modes menu: %u of %u button(s) name a game mode", named, kButtonCount);
}
