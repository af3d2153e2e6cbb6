/*
 * Gives the front end's smaller pages their class identifiers and their entry, re-entry and action
 * handlers, and registers them, together with pages defined elsewhere, in one factory. The
 * parameter pages copy a view parameter into a member on entry, and only after testing the
 * variant's type. The background page writes to the shared "MainBkgDV" view instead: it draws a
 * picture or video on entry and can switch its look on re-entry. The photo page keeps a module
 * pointer from entry to destruction, so what it does on leaving depends on what entry found.
 */
#include "screens/frontend/MenuPageControllers.h"

#include "screens/frontend/ChampionshipController.h"
#include "screens/frontend/EditChampionshipController.h"
#include "screens/frontend/MyZEStatsController.h"
#include "screens/frontend/TextsCheckController.h"

#include "db/RaceLookups.h"
#include "gamedata/profile/DynamicPreset.h"
#include "genericlib/math/Ran0Random.h"
#include "kiv/core/SeedClock.h"
#include "kiv/input/InputManager.h"
#include "kiv/input/InputTypes.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/MetadataRegistry.h"
#include "modules/ModuleInterfaces.h"

// ---- class identifiers

#define MENU_PAGE_CLASS(Class, Name)                  \
  const ClassID& Class::StaticClassId() {            \
    static const Screens::PageClassId id(Name);      \
    return id;                                       \
  }
// Each identifier is a function-local static: it is built on the first call and every later call
// returns the same object. The macro passes a name alone, so it suits the pages that derive
// directly from ViewController; those derived from another page are written out below because they
// also pass their parent's identifier.
MENU_PAGE_CLASS(BkgController, "BkgController")
MENU_PAGE_CLASS(CustomRiderItemGridController, "CustomRiderItemGridController")
MENU_PAGE_CLASS(CustomRiderPersonalDataController, "CustomRiderPersonalDataController")
MENU_PAGE_CLASS(GrandPrixResultController, "GrandPrixResultController")
MENU_PAGE_CLASS(MyZEMainMenuController, "MyZEMainMenuController")
MENU_PAGE_CLASS(MyZEPicturesController, "MyZEPicturesController")
MENU_PAGE_CLASS(PhotoModeSaveController, "PhotoModeSaveController")
#undef MENU_PAGE_CLASS

const ClassID& MenuVideoBkgController::StaticClassId() {
  // Asking the parent for its identifier inside the initialiser builds that one first, whichever
  // page is asked for first.
  static const Screens::PageClassId id("MenuVideoBkgController", BkgController::StaticClassId());
  return id;
}
const ClassID& MyZEMultimediaController::StaticClassId() {
  static const Screens::PageClassId id("MyZEMultimediaController", MyZEMainMenuController::StaticClassId());
  return id;
}
const ClassID& MyZEVideosController::StaticClassId() {
  static const Screens::PageClassId id("MyZEVideosController", MyZEMainMenuController::StaticClassId());
  return id;
}
const ClassID& ShowPictureVideoController::StaticClassId() {
  static const Screens::PageClassId id("ShowPictureVideoController", MyZEMainMenuController::StaticClassId());
  return id;
}

// ---- the backgrounds

namespace {

KIV::LogContext& BackgroundLog() {
  static KIV::LogContext s_log("/UI/SCREENS/BACKGROUND");
  return s_log;
}

}  // namespace

// Draws one entry of the named list and copies its text to the target property. Each test that can
// fail comes before the commit guard, so a failed draw leaves the view untouched.
bool BkgController::ChooseBackground(const char* list, const char* target) {
  Widgets::DataView::IModel* view = Screens::FindDataView("MainBkgDV");
  Widgets::DataView::IArrayModel* items = Screens::FindArrayChild(view, list);
  if (items == nullptr) return false;
  // The draw works on a local copy, so a seed given through SetSeed stays as it was set for later
  // draws.
  KIV::int32 state = m_seeded ? m_seed : static_cast<KIV::int32>(KIV::SeedTimeMicroseconds());
  const int index = RandomIndex(state, static_cast<int>(items->GetCount()));
  // An empty list has a count of 0, which no index is below, so it ends as a null item and a false
  // result. The sign is tested before the cast because a negative index would turn into a large
  // unsigned number.
  Widgets::DataView::IModel* item = index >= 0 && static_cast<unsigned>(index) < items->GetCount()
                                        ? items->GetItem(static_cast<unsigned>(index))
                                        : nullptr;
  // The cast below is unchecked; this type comparison is what makes it valid, and an entry that
  // holds something other than a string is refused.
  if (item == nullptr || item->GetValueTypeId() != Widgets::DataView::ValueTraits<KIV::TString<char>>::TypeId()) {
    return false;
  }
  const KIV::TString<char> chosen = static_cast<Widgets::DataView::WrappedProperty<KIV::TString<char>>*>(item)->GetValue();
  Widgets::DataView::ModelCommitGuard commit(view);
  Screens::SetValue(view, target, chosen);
  // The log counts from one: index 0 in a list of 12 reads "1 of 12".
  BackgroundLog().Info("the menu background shows \"%s\" (%d of %u)", chosen.c_str(), index + 1, items->GetCount());
  return true;
}

void BkgController::OnReenter() {
  Widgets::DataView::IModel* view = Screens::FindDataView("MainBkgDV");
  if (view == nullptr) return;
  KIV::GVariant value;
  // A parameter that is missing or not a flag counts as false, so coming back without it returns
  // the background to its usual look.
  const bool own = GetParam("IsMyZE", value) && value.GetType() == KIV::kVariantBool && value.GetBool();
  Widgets::DataView::ModelCommitGuard commit(view);
  Screens::SetValue(view, "IsMyZE", own);
  // The view is written on each re-entry, but the log only gets a line when the look differs from
  // the last one.
  if (own != m_ownLook) {
    m_ownLook = own;
    BackgroundLog().Info("the menu background takes %s look", own ? "the player's own" : "its usual");
  }
}

// ---- parameters and actions

void CustomRiderItemGridController::OnEnter() {
  KIV::GVariant value;
  // Without a usable identifier the member keeps its previous value.
  if (GetParam("ItemType", value) && value.GetType() == KIV::kVariantObjectId) m_itemType = value.GetId();
}

void GrandPrixResultController::OnEnter() {
  KIV::GVariant value;
  if (GetParam("IsInChamp", value) && value.GetType() == KIV::kVariantBool) m_inChampionship = value.GetBool();
}

void CustomRiderPersonalDataController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  // While back is not allowed the request is dropped, not queued: allowing back later does not
  // send it, and the player has to ask again.
  if (!name.Equals("BACK_REQUEST") || !m_backAllowed) return;
  SendAction("BACK");
  m_backRequested = true;
}

void CustomRiderPersonalDataController::OnItemChanged(const CObjectId& item) {
  // These four items return before the counter moves; a change of any other item counts as one
  // refresh.
  for (const char* kept : {"AGE", "HEIGHT", "FONT", "NUMBER"}) {
    if (item == CObjectId(kept)) return;
  }
  ++m_refreshes;
}

// ---- the photo page

namespace {

const KIV::LogContext& PhotoSaveLog() {
  static const KIV::LogContext log("/UI/SCREENS/PHOTO_SAVE");
  return log;
}

}  // namespace

void PhotoModeSaveController::OnEnter() {
  // The pointer is kept for the destructor, which has to undo the mode set here, so the module
  // must outlive the page.
  m_pFreeCamera = Screens::FindPageModule<IFreeCameraModule>(m_pMacroController);
  if (m_pFreeCamera != nullptr) m_pFreeCamera->SetMode(2);
  PhotoSaveLog().Info("photo save page: %s", m_pFreeCamera != nullptr ? "the free camera holds the picture"
                                                                       : "no free camera");
}

PhotoModeSaveController::~PhotoModeSaveController() {
  // Null when the page was never entered or entry found no camera; the mode is then left alone
  // because this page did not change it.
  if (m_pFreeCamera == nullptr) return;
  m_pFreeCamera->SetMode(1);
  PhotoSaveLog().Info("photo save page: left, the free camera takes the controls again");
}

// ---- the controller options

bool ActionMapData::ApplyTo(KIV::CInputManager* input, int device) const {
  if (input == nullptr || block.IsEmpty()) return false;
  const int map = input->FindActionMap("GameActionMap", device);
  // A negative index means the device has no such map; index 0 is a valid one.
  if (map < 0) return false;
  return input->SetPrivateData(map, block.Data(), static_cast<KIV::uint32>(block.Count()));
}

// Other white space, such as a carriage return or a no-break space, is not a blank here and stays
// in the name.
bool IsTrimmedBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

void SetTextEntryKey(TextLib::TextEntry& entry, const char* keyName) { entry.SetKeyName(keyName, 0); }

// ---- registration

void RegisterMenuPageControllers(CFSMFactory* factory) {
  // Without a factory nothing is registered and the caller gets no sign of it. A new page class
  // needs its own line below, since deriving from a registered page does not register it.
  if (factory == nullptr) return;
  Screens::RegisterPage<BikeComponentSettingsController>(factory);
  Screens::RegisterPage<BikeRepairController>(factory);
  Screens::RegisterPage<BikeSettingsController>(factory);
  Screens::RegisterPage<BikeSettingsLoadSaveController>(factory);
  Screens::RegisterPage<BkgController>(factory);
  Screens::RegisterPage<CustomRiderItemGridController>(factory);
  Screens::RegisterPage<CustomRiderPersonalDataController>(factory);
  Screens::RegisterPage<DLCResultController>(factory);
  Screens::RegisterPage<DynamicNavBarController>(factory);
  Screens::RegisterPage<GrandPrixResultController>(factory);
  Screens::RegisterPage<ChampRaceResultController>(factory);
  Screens::RegisterPage<ChampionshipController>(factory);
  Screens::RegisterPage<EditChampionshipController>(factory);
  Screens::RegisterPage<HighlightsController>(factory);
  Screens::RegisterPage<MenuVideoBkgController>(factory);
  Screens::RegisterPage<MotorhomeIntroController>(factory);
  Screens::RegisterPage<MyZEMainMenuController>(factory);
  Screens::RegisterPage<MyZEMultimediaController>(factory);
  Screens::RegisterPage<MyZEPicturesController>(factory);
  Screens::RegisterPage<MyZEStatsController>(factory);
  Screens::RegisterPage<MyZEVideosController>(factory);
  Screens::RegisterPage<ParcFermeController>(factory);
  Screens::RegisterPage<ParcFermeResultController>(factory);
  Screens::RegisterPage<PhotoModeSaveController>(factory);
  Screens::RegisterPage<ShowPictureVideoController>(factory);
  Screens::RegisterPage<TextsCheckController>(factory);
}
