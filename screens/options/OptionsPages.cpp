/*
 * Handles the career reset request of the options hub, keeps the description panel on the option
 * and value in focus, and registers the options pages with their factories. For the panel, OnEnter
 * reads from the view which list moves the focus and which options have several descriptions, and
 * subscribes to list events if it finds either. OnListItemChanged then compares each event's id
 * with what OnEnter stored and turns it into the two indices the view shows, so it depends on
 * OnEnter having run.
 */
#include "screens/options/OptionsPages.h"

#include "db/DBLookups.h"
#include "db/records/KitRecords.h"
#include "modules/ModuleInterfaces.h"
#include "screens/options/AudioOptionsController.h"
#include "screens/options/ControlSchemeControllers.h"
#include "screens/options/ControllerOptionsController.h"
#include "screens/options/ControllerOptionsView.h"
#include "widgets/descriptors/ClassCreators.h"
#include "widgets/descriptors/PageFactory.h"
#include "screens/options/GammaCameraOptionsControllers.h"
#include "screens/options/OptionLists.h"
#include "screens/options/RaceOptionsControllers.h"
#include "screens/options/RidingHelpsOptionsController.h"

namespace {
constexpr const char* kOptionContentView = "OptionContentDataView";
}

const ClassID& OptionsController::StaticClassId() {
  // A local static is built on the first call, so code asking for the id during start-up does not
  // depend on the order in which source files initialise their globals.
  static const Screens::PageClassId id("OptionsController");
  return id;
}

void OptionsController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (!Screens::OptionActionIs(name.c_str(), "CONFIRM_RESET_CAREER")) return;
  CMacroController* macro = GetMacroController();
  // Only a request is left on the profile; the reset is not carried out here. The voice-over is
  // looked up separately, so its history is cleared even when no profile is found.
  if (auto* profile = Screens::FindPageModule<IMyZEProfile>(macro)) {
    profile->SetNeedCareerReset(true);
    Screens::OptionsPageLog().Info("the career is to be reset");
  }
  // The career lines already heard may be said again in the new career.
  if (auto* voiceOver = Screens::FindPageModule<IVoiceOver>(macro)) voiceOver->ClearHistory();
}

const ClassID& OptionsContentController::StaticClassId() {
  static const Screens::PageClassId id("OptionsContentController");
  return id;
}

OptionsContentController::OptionsContentController(const ViewControllerCreationArgs& args) : ViewController(args) {}

OptionsContentController::~OptionsContentController() = default;

bool OptionsContentController::HasContent(const CObjectId& id) const {
  for (int i = 0; i < m_ContentIds.Count(); ++i) {
    if (m_ContentIds[i] == id) return true;
  }
  return false;
}

void OptionsContentController::OnEnter() {
  Widgets::DataView::IModel* view = Screens::FindDataView(kOptionContentView);
  if (view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  bool found = false;
  KIV::TString<char> focus;
  if (Screens::ReadValueAt(view, "FocusChangedEvent", focus)) {
    m_FocusEvent = CObjectId(focus.c_str());
    found = true;
  }
  if (Widgets::DataView::IArrayModel* content = Screens::FindArrayChild(view, "OptionContent")) {
    for (unsigned i = 0; i < content->GetCount(); ++i) {
      Widgets::DataView::IModel* option = content->GetItem(i);
      Widgets::DataView::IArrayModel* descriptions = Screens::FindArrayChild(option, "DescriptionList");
      KIV::TString<char> contentId;
      // An option with one description never changes it.
      if (descriptions == nullptr || descriptions->GetCount() <= 1 || !Screens::ReadValueAt(option, "OptionContentID", contentId)) {
        // The id of a skipped option is not stored, so events from its value list are ignored
        // unless another entry brought in the same id.
        continue;
      }
      const CObjectId id(contentId.c_str());
      found = true;
      // m_ContentIds is not emptied on entry, so this test keeps out ids from an earlier OnEnter
      // as well as an id shared by two options.
      if (HasContent(id)) continue;
      CObjectIdLess less;
      // Finds the first position whose id does not sort before the new one. With two ids held and
      // a new one that sorts between them, at stops at 1 and the second moves to 2, which keeps
      // the array sorted.
      int at = 0;
      while (at < m_ContentIds.Count() && less(m_ContentIds[at], id)) ++at;
      m_ContentIds.Insert(at, id);
    }
  }
  // Without a focus event and without an option that has several descriptions, no list event could
  // change the panel, so none is subscribed to.
  if (found) {
    Screens::SubscribeListEvent(m_ItemChanged, this, Screens::kListItemChanged, &OptionsContentController::OnListItemChanged);
    m_bSubscribed = true;
    Screens::OptionsPageLog().Info("the option descriptions follow \"%s\" and %d option(s) with descriptions", focus.c_str(),
                                   m_ContentIds.Count());
  }
  KIV::TString<char> image;
  auto* choices = Screens::FindPageModule<IPlayerChoices>(GetMacroController());
  // Only an image property that exists and is empty is filled, so an image already set in the view
  // is kept. Without a chosen category, or a record for it, the property stays empty.
  if (choices != nullptr && Screens::ReadValueAt(view, "Image", image) && image.IsEmpty()) {
    const CObjectId* categoryId = choices->GetCategoryId();
    const DB::Category* category = categoryId != nullptr ? DB::FindCategory(*categoryId) : nullptr;
    if (category != nullptr) Screens::SetValue(view, "Image", category->m_Logo);
  }
}

void OptionsContentController::OnListItemChanged(Widgets::ListEventParam& param) {
  const CObjectId id(param.m_szName != nullptr ? param.m_szName : "");
  Widgets::DataView::IModel* view = Screens::FindDataView(kOptionContentView);
  if (view == nullptr) return;
  const unsigned item = static_cast<unsigned>(param.m_iItem);
  // Moving the focus to item 2 gives context 2, description 0. Choosing item 1 in that option's
  // value list then changes only the description, giving context 2, description 1. The reset to 0
  // keeps the previous option's description index from being applied to the new one.
  if (id == m_FocusEvent) {
    Widgets::DataView::ModelCommitGuard commit(view);
    Screens::SetValue(view, "ContextIndex", item);
    Screens::SetValue(view, "DescriptionIndex", 0u);
  } else if (HasContent(id)) {
    Widgets::DataView::ModelCommitGuard commit(view);
    Screens::SetValue(view, "DescriptionIndex", item);
  } else {
    return;
  }
  // A value list event carries no context, so both indices are read back from the view for the
  // log.
  unsigned context = 0, description = 0;
  Screens::ReadValueAt(view, "ContextIndex", context);
  Screens::ReadValueAt(view, "DescriptionIndex", description);
  Screens::OptionsPageLog().Info("the option descriptions show option %u, description %u", context, description);
}

// Covers the controllers only; the view of the controller page is registered separately by
// RegisterOptionsViews.
void RegisterOptionsPageControllers(CFSMFactory* factory) {
  if (factory == nullptr) return;
  Screens::RegisterPage<OptionsController>(factory);
  Screens::RegisterPage<OptionsContentController>(factory);
  Screens::RegisterPage<RaceOptionsController>(factory);
  Screens::RegisterPage<RealismOptionsController>(factory);
  Screens::RegisterPage<RidingHelpsOptionsController>(factory);
  Screens::RegisterPage<GammaOptionsController>(factory);
  Screens::RegisterPage<CameraOptionsController>(factory);
  Screens::RegisterPage<AudioOptionsController>(factory);
  Screens::RegisterPage<CfgControllerOptionsController>(factory);
  Screens::RegisterPage<ControllerOptionsExtraController>(factory);
  Screens::RegisterPage<ControllerOptionsController>(factory);
}

// The creator is stored under the id of ControllerOptionsView's class, and the same class is also
// handed over as a property class.
void RegisterOptionsViews(Widgets::Descriptors::CPageFactory* pages) {
  if (pages == nullptr) return;
  pages->RegisterViewCreator(&Widgets::Descriptors::CreateViewOf<ControllerOptionsView>,
                             ControllerOptionsView::StaticClassId().GetId());
  pages->AddPropertyClass(ControllerOptionsView::StaticClassId());
}
