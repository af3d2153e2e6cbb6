/*
 * Takes the application into and out of its loading state through the shared CZL_LoadingManager,
 * and copies player values into a shared data view. The opening controller sets the manager's
 * flags, blocks profile changes and invitations and raises the loading counter. The closing
 * controller clears the flags on entry, lifts the blocks in Finish and lowers the counter on exit.
 * What the first takes only the second gives back, so the two pages must run as a pair. Both
 * listen to the manager from OnEnter on and act on its notifications.
 */
#include "flow/controllers/LoadingControllers.h"

#include <cstddef>

#include "flow/controllers/LoadingManager.h"
#include "flow/layers/LayerManager.h"
#include "flow/macro/MacroController.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Class.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"
#include "modules/OnlineSaveModules.h"
#include "sound/game/ZL_SoundManager.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/IModel.h"

// A function-local static is built at the first call, so the parent identifier exists by then, in
// whatever order the source files are initialised.
const ClassID& OpenLoadingPageMainControllerClassId() {
  static const ClassID id("OpenLoadingPageMainController", &ViewControllerClassId());
  return id;
}

const ClassID& CloseLoadingPageMainControllerClassId() {
  static const ClassID id("CloseLoadingPageMainController", &ViewControllerClassId());
  return id;
}

const ClassID& CurrentPlayerInfoControllerClassId() {
  static const ClassID id("CurrentPlayerInfoController", &ViewControllerClassId());
  return id;
}

// Start-up objects: the class identifiers exist before main.
[[maybe_unused]] static const ClassID* const g_pViewControllerClassIds[] = {
    &ViewControllerClassId(), &OpenLoadingPageMainControllerClassId(), &CloseLoadingPageMainControllerClassId(),
    &CurrentPlayerInfoControllerClassId()};

// Describes the record by field offset and size, which lets RaiseEvent take a plain pointer to it.
// A new field needs its own Add.
KIV::Metadata::Class* SCloseLoadingFinishedParam::GetMetadata() {
  return DescribeClass<SCloseLoadingFinishedParam, 1, kNotCreatable>({"SCloseLoadingFinishedParam"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Id", offsetof(SCloseLoadingFinishedParam, Id), sizeof(CObjectId), false);
  });
}

namespace {

// Profile changes and invitations wait while a loading page is up.
void BlockProfileAndInvites(CMacroController* macro, bool block) {
  if (macro == nullptr) return;
  // The modules are looked up one by one, so a missing one does not keep the other from being
  // switched.
  if (auto* profiles = FindModuleOf<IProfileChangeModule>(macro)) {
    if (block) {
      profiles->Block();
    } else {
      profiles->Unblock();
    }
  }
  if (auto* invites = FindModuleOf<IInviteModule>(macro)) {
    if (block) {
      invites->Suspend();
    } else {
      invites->Resume();
    }
  }
}

}  // namespace

// ---- OpenLoadingPageMainController

OpenLoadingPageMainController::~OpenLoadingPageMainController() {
  // FindInstance, unlike GetInstance, does not create a manager just to leave it. This also covers
  // a controller destroyed without OnExit.
  if (CZL_LoadingManager* manager = CZL_LoadingManager::FindInstance()) manager->RemoveObserver(this);
}

void OpenLoadingPageMainController::OnEnter() {
  CZL_LoadingManager* manager = CZL_LoadingManager::GetInstance();
  if (manager != nullptr) {
    // Added before Notify, so that this controller hears its own kPageOpened and answers with
    // "PROCEED". If the page was open already, nothing is notified here.
    manager->AddObserver(this);
    if (!manager->IsOpen()) {
      // The flags are set first: an observer of the notification must find the page open.
      manager->SetOpen(true);
      manager->SetBusy(true);
      manager->Notify(CZL_LoadingManager::kPageOpened, 0);
    }
  }
  // From here on the steps run at every entry, even if the page was open already. The counter
  // therefore rises once per entry and needs one closing page's exit for each.
  if (CZL_SoundManager* sound = CZL_SoundManager::FindInstance()) sound->EnableGameSounds(false);
  BlockProfileAndInvites(m_pMacroController, true);
  LoadingHooks::EnterLoadingMode();
  LoadingHooks::RaiseLoadingCounter();
}

// Leaving only ends the listening. The open flag, the blocks and the counter stay, because the
// loading goes on until a closing page ends it.
void OpenLoadingPageMainController::OnExit() {
  if (CZL_LoadingManager* manager = CZL_LoadingManager::FindInstance()) manager->RemoveObserver(this);
}

void OpenLoadingPageMainController::OnNotify(IObject* source, int kind, int value) {
  (void)value;
  // The null test matters: without a manager FindInstance is null too, and a null source would
  // pass the comparison.
  if (source == nullptr || source != CZL_LoadingManager::FindInstance()) return;
  if (kind == CZL_LoadingManager::kPageOpened) SendAction("PROCEED");
}

// ---- CloseLoadingPageMainController

CloseLoadingPageMainController::~CloseLoadingPageMainController() {
  if (CZL_LoadingManager* manager = CZL_LoadingManager::FindInstance()) manager->RemoveObserver(this);
}

void CloseLoadingPageMainController::OnEnter() {
  // The same controller may be entered again, and Finish must then work once more.
  m_bFinished = false;
  KIV::GVariant finished;
  // A parameter of another type is ignored and the identifier keeps its former value.
  if (GetParam("LoadingFinishedParamId", finished) && finished.GetType() == KIV::kVariantObjectId) {
    m_oLoadingFinished = finished.GetId();
  }
  if (CZL_LoadingManager* manager = CZL_LoadingManager::GetInstance()) {
    manager->AddObserver(this);
    // The flags are cleared before the notification, since CloseHeldView does nothing while the
    // page counts as open.
    manager->SetOpen(false);
    manager->SetBusy(false);
    manager->Notify(CZL_LoadingManager::kCloseRequested, 0);
  }
  LoadingHooks::LeaveLoadingMode();
}

void CloseLoadingPageMainController::HandleAction(const ActionName& name, const KIV::GVariant& argument,
                                                  const CObjectId& source) {
  (void)argument;
  (void)source;
  // The base version is not called, so other actions end here.
  if (name.Equals("PROCEED")) SendAction("PROCEED");
}

void CloseLoadingPageMainController::OnExit() {
  if (CZL_LoadingManager* manager = CZL_LoadingManager::FindInstance()) {
    manager->RemoveObserver(this);
    // If another loading page has opened in the meantime, the flag is set again and the held view
    // stays up for it.
    if (manager->GetHeldView() != nullptr && !manager->IsOpen()) manager->CloseHeldView();
  }
  LoadingHooks::LowerLoadingCounter();
}

void CloseLoadingPageMainController::OnNotify(IObject* source, int kind, int value) {
  (void)value;
  if (source == nullptr || source != CZL_LoadingManager::FindInstance()) return;
  if (kind == CZL_LoadingManager::kCloseRequested) {
    KIV::GVariant useNewView;
    // Without the parameter, or with false, the page waits for kCloseDone.
    if (GetParam("UseNewView", useNewView) && useNewView.GetBool()) Finish();
  } else if (kind == CZL_LoadingManager::kCloseDone) {
    Finish();
  }
}

void CloseLoadingPageMainController::Finish() {
  // Once per page: the view's end and the new view may both report it.
  if (m_bFinished) return;
  // Set before the event and the action go out, so that a call coming back from either stops at
  // the test above.
  m_bFinished = true;
  if (EventRegistry* registry = EventRegistry::GetInstance()) {
    SCloseLoadingFinishedParam param{m_oLoadingFinished};
    registry->RaiseEvent("CloseLoadingFinished", SCloseLoadingFinishedParam::GetMetadata(), &param);
  }
  SendAction("PROCEED");
  BlockProfileAndInvites(m_pMacroController, false);
}

// ---- CurrentPlayerInfoController

void CurrentPlayerInfoController::Refresh() {
  auto* profiles = m_pMacroController != nullptr ? FindModuleOf<IPlayerProfileModule>(m_pMacroController) : nullptr;
  if (profiles == nullptr) return;
  KIV::CGrowableArray<KIV::GVariant> values;
  if (!profiles->GetCurrentPlayerValues(values)) return;
  Layers::LayerManager* layers = Layers::g_pLayerManager;
  Widgets::DataView::IModel* view =
      layers != nullptr ? layers->FindSharedDataViewOf(CObjectId("CurrentPlayerInfoDV")) : nullptr;
  if (view == nullptr) return;
  // dynamic_cast of null gives null, so a missing child and one that is not an array end the same
  // way.
  auto* players = dynamic_cast<Widgets::DataView::IArrayModel*>(view->GetChild(CObjectId("CurrentPlayers")));
  if (players == nullptr) return;
  // The smaller count bounds the loop: with 4 items and 2 values, items 0 and 1 are written and 2
  // and 3 keep their text; with 6 values the last two are not used.
  const unsigned count = players->GetCount() < static_cast<unsigned>(values.Count()) ? players->GetCount()
                                                                                      : static_cast<unsigned>(values.Count());
  for (unsigned i = 0; i < count; ++i) {
    Widgets::DataView::IModel* item = players->GetItem(i);
    KIV::TString<char> text;
    // A value without a text form leaves its item as it was and unmarked.
    if (item == nullptr || !values[static_cast<int>(i)].ToString(text)) continue;
    item->SetFromString(text.c_str());
    item->SetChanged(true);
  }
  // One commit after the loop covers all the items marked in it.
  view->Commit();
}

// ---- registration

void RegisterMenuViewControllers(CFSMFactory* factory) {
  if (factory == nullptr) return;
  // Each creator goes in under the identifier of the class it makes. A new controller needs its
  // own identifier function and a call here.
  factory->RegisterViewController(&ViewController::Create<ViewController>, ViewControllerClassId().GetId());
  factory->RegisterViewController(&ViewController::Create<OpenLoadingPageMainController>,
                                  OpenLoadingPageMainControllerClassId().GetId());
  factory->RegisterViewController(&ViewController::Create<CloseLoadingPageMainController>,
                                  CloseLoadingPageMainControllerClassId().GetId());
  factory->RegisterViewController(&ViewController::Create<CurrentPlayerInfoController>,
                                  CurrentPlayerInfoControllerClassId().GetId());
}
