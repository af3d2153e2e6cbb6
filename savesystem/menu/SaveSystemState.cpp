/*
 * Turns the "SaveOperation" properties of a menu state into a batch for the save-system module and
 * the batch's outcome into a transition label. The factory fills m_Operations through
 * SetSaveOperation; entering the state resets the module, queues the entries and installs the
 * result functor. Each update then drives the module until it calls OnSaveResult, and leaving the
 * state resets the module again. Invites and online saving are held between enter and exit.
 */
#include "savesystem/menu/SaveSystemState.h"

#include <cstring>

#include "flow/factory/FSMFactory.h"
#include "flow/macro/MacroController.h"
#include "flow/menu/MenuFSM.h"
#include "flow/properties/SetPropertyFunctor.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "kiv/core/Hash.h"
#include "app/ZL_App.h"
#include "kiv/engine/Engine.h"
#include "modules/OnlineSaveModules.h"
#include "os/PerformanceCounter.h"
#include "savesystem/SaveSystemIds.h"
#include "savesystem/layer/SaveSystemLayer.h"
#include "savesystem/module/SaveSystemModule.h"

const ClassID SaveSystemState::s_ClassID("SaveSystemState", &DefaultState::s_ClassID);

namespace Ids = SaveSystem::Ids;

// The save-system module is looked up once, here, so the controller must already hold it when the
// state is created; otherwise OnUpdateHook takes its missing-module path. The invite and online
// modules are looked up anew at each enter and exit.
SaveSystemState::SaveSystemState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller)
    : DefaultState(labelHandler, name, controller), m_ResultFunctor(this, &SaveSystemState::OnSaveResult) {
  m_pModule = FindModule<ISaveSystemModule>();
  m_bEnabled = true;
  if (CZL_App* app = CZL_App::GetApp()) {
    KIV::CEngine* engine = app->GetEngine();
    m_bWaitForOperations = engine != nullptr && engine->GetClockMode() == KIV::EClockMode::FixedStep;
  }
  // The setting is read in QA mode only; outside it the state stays enabled.
  if (IsOfficialQAMode()) QASettingsIni.GetBool("SAVEGAME", "ENABLED_SAVE_GAME", m_bEnabled);
}

SaveSystemState::~SaveSystemState() = default;

static State* SaveSystemStateCreate(MenuFSM* machine, const char* name, CMacroController* controller) {
  return MemNew<SaveSystemState>(static_cast<IFSMTransitionHandler*>(machine), name, controller);
}

void SaveSystemState::RegisterClass(CFSMFactory* factory) {
  if (factory == nullptr) return;
  factory->GetPropertiesRegister().RegisterProperty<SaveSystemState, CsvStringList<64>>(
      "SaveOperation", &SaveSystemState::SetSaveOperation, "");
  factory->RegisterState(&SaveSystemStateCreate, s_ClassID.GetId());
  factory->AddPropertyClass(s_ClassID);
}

// Finds the module by M's class id, then checks the type with dynamic_cast. The result is null
// without a controller, without such a module, or if the module found is not an M, so callers test
// it.
template <class M>
M* SaveSystemState::FindModule() const {
  CMacroController* controller = GetMacroController();
  return controller != nullptr ? dynamic_cast<M*>(controller->FindModule(M::s_ClassID)) : nullptr;
}

// The number of words decides their meaning. "Career", "Save" gives package Career and flow Save;
// "Career", "NULL", "Save" gives the same entry, its file id left empty. A fourth word is the
// adapter key, a fifth its argument, and further words are ignored.
void SaveSystemState::SetSaveOperation(const CsvStringList<64>& words) {
  const int count = words.Count();
  if (count == 0) return;
  // An empty word gives the empty identifier; "NULL" as the file (second of three or more) any file.
  const auto id = [&words](int index) {
    const char* word = words.GetText(index);
    return word[0] != '\0' ? CObjectId(word) : CObjectId();
  };
  SaveOperationEntry entry;
  if (count == 1) {
    entry.m_FlowId = id(0);
  } else if (count == 2) {
    entry.m_PackageId = id(0);
    entry.m_FlowId = id(1);
  } else {
    entry.m_PackageId = id(0);
    if (std::strcmp(words.GetText(1), "NULL") != 0) entry.m_FileId = id(1);
    entry.m_FlowId = id(2);
    if (count >= 4) entry.m_AdapterKey = id(3);
    if (count >= 5) entry.m_ArgumentId = id(4);
  }
  m_Operations.PushBack(entry);
}

// The module's Reset empties the queue and drops the result listener, so queueing and
// SetResultListener have to follow it. Invites and online saving are switched before the module is
// checked, and OnExitHook undoes them under the same conditions.
void SaveSystemState::OnEnterHook() {
  if (!m_bEnabled) return;
  m_bMissingReported = false;
  if (IInviteModule* invites = FindModule<IInviteModule>()) invites->Suspend();
  if (IOnlineSaveSupport* online = FindModule<IOnlineSaveSupport>()) online->BeginSave();
  if (m_pModule == nullptr) return;
  m_pModule->Reset();
  for (const SaveOperationEntry& entry : m_Operations) {
    // Without an adapter key the operation goes in with slot -1 and no instance name. With a key,
    // the adapter must be registered by now: for an unknown key nothing is queued and the batch
    // runs without that entry.
    if (entry.m_AdapterKey.IsEmpty()) {
      m_pModule->QueueOperation(entry.m_PackageId, entry.m_FileId, entry.m_FlowId, nullptr, -1, nullptr, CObjectId());
    } else {
      m_pModule->QueueAdaptedOperation(entry.m_PackageId, entry.m_FileId, entry.m_FlowId, entry.m_AdapterKey,
                                       entry.m_ArgumentId);
    }
  }
  // The module keeps a pointer to this member until its next Reset, which OnExitHook makes.
  m_pModule->SetResultListener(&m_ResultFunctor);
}

void SaveSystemState::OnUpdateHook() {
  if (!m_bEnabled) {
    OnSaveResult(Ids::kOutcomeSuccess);
    return;
  }
  if (m_pModule != nullptr) {
    m_pModule->Update();
    // Waits after the module's update, because that call may just have started the flow.
    if (m_bWaitForOperations) SaveStateWaitForCore();
    return;
  }
  // No save system to ask: the flow goes on as after a disabled save.
  if (m_bMissingReported) return;
  // Makes the error and the label happen once per entry; OnEnterHook clears the flag.
  m_bMissingReported = true;
  SaveSystem::SaveSystemLog().Error("the save state 0x%016llx finds no save-system module",
                                    static_cast<unsigned long long>(GetId().ToUInt64()));
  RaiseLabel("DISABLED_MC");
}

// A fixed-step run takes the same frames for a save every time: the operation the flow started on the
// save worker ends within the frame (bounded, so a stuck device cannot hang the game).
void SaveSystemState::SaveStateWaitForCore() {
  if (!KIV::TSingleton<SaveSystem::SaveSystemLayer>::HasInstance()) return;
  SaveSystem::SaveSystemCore* core = SaveSystem::SaveSystemLayer::GetInstance()->GetCore();
  if (core == nullptr) return;
  // Polls once a millisecond for at most 10000 ms. On a time-out the method just returns, and the
  // next update waits again with a new start time.
  const KIV::uint64 start = os::MonotonicMilliseconds();
  while (core->IsBusy() && os::MonotonicMilliseconds() - start < kFixedStepWaitLimitMs) os::SleepMilliseconds(1);
}

// Once reset, the module no longer calls m_ResultFunctor. A flow already running in the layer is
// not aborted here.
void SaveSystemState::OnExitHook() {
  if (!m_bEnabled) return;
  if (m_pModule != nullptr) m_pModule->Reset();
  if (IInviteModule* invites = FindModule<IInviteModule>()) invites->Resume();
  if (IOnlineSaveSupport* online = FindModule<IOnlineSaveSupport>()) online->EndSave();
}

// Several outcomes share a label: a skipped save proceeds like a successful one, and a deleted
// save leads back. An outcome matching none of the tests is only logged, and the state stays where
// it is.
void SaveSystemState::OnSaveResult(CObjectId outcome) {
  const char* label = nullptr;
  if (outcome == Ids::kOutcomeSuccess || outcome == Ids::kOutcomeSkipped) {
    label = "PROCEED_MC";
  } else if (outcome == Ids::kOutcomeAborted || outcome == Ids::kOutcomeDisabled) {
    label = "DISABLED_MC";
  } else if (outcome == Ids::kOutcomeDeleted || outcome == Ids::kOutcomeBack) {
    label = "BACK_MC";
  } else if (outcome == Ids::kOutcomeEmpty) {
    label = "EMPTY_MC";
  }
  SaveSystem::SaveSystemLog().Info("the save state 0x%016llx ends: %s", static_cast<unsigned long long>(GetId().ToUInt64()),
                                   label != nullptr ? label : "no label");
  if (label != nullptr) RaiseLabel(label);
}
