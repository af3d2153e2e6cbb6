/*
 * Drives the two-page parameter movie with a small state: which page is shown and whether a scroll
 * is running. A GOTO action starts a scroll, and the matching FRM_ end action changes the page and
 * allows the next scroll. Other actions go to the subclass through HandlePageAction.
 */
#include "screens/online/OL_MatchParamsMainController.h"

#include "modules/ModuleInterfaces.h"
#include "online/MatchData.h"
#include "screens/common/PageContract.h"
#include "screens/online/MatchParamsDataView.h"
#include "widgets/ActionRequest.h"

const ClassID& OL_MatchParamsMainController::StaticClassId() {
  static const Screens::PageClassId id("OL_MatchParamsMainController", OL_BaseController::StaticClassId());
  return id;
}

OL_MatchParamsMainController::OL_MatchParamsMainController(const ViewControllerCreationArgs& args, const char* pageName)
    : OL_BaseController(args), m_PageId(pageName) {}

OL_MatchParamsMainController::~OL_MatchParamsMainController() = default;

// Sends the clip name and then the label, in that order. The scrolling flag is set only after a
// valid request was sent: set without one, it would wait for an end action that no scroll had been
// started to bring, and block further scrolling.
void OL_MatchParamsMainController::PlayScrollLabel(const char* label) {
  ActionRequest request = QueryProvider(CObjectId("GoToLabelAction"), m_PageId);
  if (!request.IsValid()) return;
  KIV::GVariant text;
  text.SetString(kParamsClip);
  request.AddArgument(text);
  text.SetString(label);
  request.AddArgument(text);
  request.Send();
  m_bScrolling = 1;
}

// All the checks come before the first write, so a null result means that nothing was changed.
ONLINE::MatchData* OL_MatchParamsMainController::WriteSwitchesToMatchData() {
  IOnlineMatchParamsModule* module = Screens::FindPageModule<IOnlineMatchParamsModule>(GetMacroController());
  if (module == nullptr || module->GetMatchData() == nullptr || Widgets::DataView::MatchParamsDataView::Find() == nullptr) {
    return nullptr;
  }
  module->WriteSwitches();
  module->GetMatchData()->m_ValueA = 1;
  return module->GetMatchData();
}

void OL_MatchParamsMainController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  const Screens::ActionWords words = Screens::SplitActionWords(name.c_str(), ActionName::MaxLength());
  const std::string& action = words.action;
  if (action == "RESET") {
    if (auto* module = Screens::FindPageModule<IOnlineMatchParamsModule>(GetMacroController())) {
      module->SelectCurrentIndexes(true);
    }
  } else if (action == "GOTO_NEXT") {
    // A repeated press during a scroll, or a press on the second page, is ignored.
    if (m_bScrolling == 0 && m_bOnSecondPage == 0) PlayScrollLabel("FRM_ScrollNext");
  } else if (action == "FRM_NextEnd") {
    // The page changes at the scroll's end and not at its start, so until then the view is still
    // told the old page.
    m_bOnSecondPage = 1;
    m_bScrolling = 0;
  } else if (action == "GOTO_PREV") {
    if (m_bScrolling == 0 && m_bOnSecondPage != 0) PlayScrollLabel("FRM_ScrollPrev");
  } else if (action == "FRM_PrevEnd") {
    m_bOnSecondPage = 0;
    m_bScrolling = 0;
  } else {
    HandlePageAction(words);
  }
  // Runs after the subclass's handling too, whether or not the action was known, and looks the
  // view up afresh.
  if (Widgets::DataView::MatchParamsDataView* view = Widgets::DataView::MatchParamsDataView::Find()) {
    Widgets::DataView::ModelCommitGuard commit(view);
    view->hasDLCPage.SetValue(false);
    view->isDLCPage.SetValue(m_bOnSecondPage != 0);
  }
}
