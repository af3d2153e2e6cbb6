#include "flow/macro/MacroController.h"

#include <algorithm>

#include "flow/dialogs/DialogManager.h"
#include "flow/fsm/DynamicMetadataClass.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/GVariant.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/TypeHandlers.h"

const ClassID CMacroController::s_ClassID("CMacroController", nullptr);

CMacroController* CMacroController::s_pChainHead = nullptr;

static const KIV::LogContext& MacroControllerLog() {
  static const KIV::LogContext log("/GAME/MACRO_CONTROLLER");
  return log;
}

// Where a game-flow state's data package keeps the exit transition: a text of the exit transition's
// own size inside the record, so that the package owns its copy whatever becomes of the controller.
static const char* const kMacroExitTransitionProperty = "ExitTransition";

CMacroController::CMacroController(DynamicMetadataClass* /*context*/) {
  m_pOlder = s_pChainHead;
  s_pChainHead = this;
  if (m_pOlder != nullptr) m_pOlder->m_pNewer = this;
}

CMacroController::~CMacroController() {
  // Controllers go in the reverse order of their creation; unlinking from both sides keeps the chain
  // whole even when one goes out of turn.
  if (m_pNewer != nullptr) m_pNewer->m_pOlder = m_pOlder;
  if (m_pOlder != nullptr) m_pOlder->m_pNewer = m_pNewer;
  if (s_pChainHead == this) s_pChainHead = m_pOlder;
  m_pOlder = nullptr;
  m_pNewer = nullptr;

  // The derived controllers delete their modules first; one still registered here must not reach
  // this controller when it goes later.
  for (const auto& entry : m_Modules.GetMap()) {
    if (entry.value != nullptr && entry.value->handler == this) entry.value->handler = nullptr;
  }
  m_Tasks.Free();
}

CMacroController* CMacroController::GetChainHead() { return s_pChainHead; }

IModule* CMacroController::FindModule(const CObjectId& interfaceId) {
  if (IModule* module = m_Modules.Find(interfaceId)) return module;
  return m_pOlder != nullptr ? m_pOlder->FindModule(interfaceId) : nullptr;
}

bool CMacroController::RemoveModule(IModule* module) {
  if (!m_Modules.RemoveModule(module)) return false;
  // A module that has no entry left here no longer reaches back to this controller when it is
  // destroyed: the controller may be gone by then.
  if (module->handler == this) {
    bool held = false;
    for (const auto& entry : m_Modules.GetMap()) held = held || entry.value == module;
    if (!held) module->handler = nullptr;
  }
  return true;
}

bool CMacroController::RemoveModulesOfClass(const ClassID& classId) { return m_Modules.RemoveByInterfaces(classId); }

bool CMacroController::AddModule(IModule* module) {
  if (module == nullptr) return false;
  module->handler = this;
  return m_Modules.AddByInterfaces(module);
}

void CMacroController::UpdateChain(float elapsed) {
  Update(elapsed);
  if (m_pOlder != nullptr) m_pOlder->UpdateChain(elapsed);
}

bool CMacroController::ClearExitTransition(const char* /*entryLabel*/) {
  m_szExitTransition.Clear();
  return true;
}

bool CMacroController::HandleMenuLabel(const char* label, FSMText64& out) {
  out.Assign(label != nullptr ? label : "");
  m_szExitTransition.Assign(out);
  return true;
}

void CMacroController::DeclareExitTransitionProperty(DynamicMetadataClass* record) {
  if (record == nullptr) return;
  // A second declaration would grow the class past a record that is already allocated.
  if (record->FindProperty(kMacroExitTransitionProperty) != nullptr) return;
  KIV::Metadata::Property property(kMacroExitTransitionProperty, KIV::Metadata::kXmlText);
  property.SetTypeHandler(KIV::Metadata::MetadataTypeHandler<KIV::GChar*>::Instance());
  property.SetCount(FSMText64::MaxLength() + 1);
  if (record->AddProperty(property) == 0) {
    MacroControllerLog().Error("CMacroController::DeclareExitTransitionProperty: %s could not take the property",
                               record->GetName());
  }
}

void CMacroController::StoreExitTransition(DynamicMetadataClass* record, IPackageDecorator* decorator) {
  if (record == nullptr) return;
  const KIV::Metadata::Class* recordClass = record->Update();
  void* instance = record->GetInstance();
  if (recordClass != nullptr && instance != nullptr &&
      !KIV::MetadataQuery::SetData(recordClass, instance, kMacroExitTransitionProperty, m_szExitTransition.c_str())) {
    MacroControllerLog().Warning("CMacroController::StoreExitTransition: %s has no exit transition to write",
                                 record->GetName());
  }
  if (decorator != nullptr) decorator->DecoratePackage(record);
}

void CMacroController::OnProfileChange() {
  if (m_pLabelHandler == nullptr) {
    MacroControllerLog().Error("CMacroController::OnProfileChange: no menu machine attached");
    return;
  }
  m_pLabelHandler->JumpToLabel("ProfileChangeLabel");
}

void CMacroController::OnInvite() {
  if (m_pLabelHandler == nullptr) {
    MacroControllerLog().Error("CMacroController::OnInvite: no menu machine attached");
    return;
  }
  m_pLabelHandler->JumpToLabel("InviteRequestLabel");
}

void CMacroController::OnProfileChangeRequest() {
  // Every open dialog is closed first.
  if (DialogManager* dialogs = DialogManager::GetInstance()) dialogs->CloseAllMessages();
  if (m_pLabelHandler == nullptr) {
    MacroControllerLog().Error("CMacroController::OnProfileChangeRequest: no menu machine attached");
    return;
  }
  m_pLabelHandler->PostJumpLabel("ProfileChangeLabel");
}

void CMacroController::OnInviteRequest() {
  // Every open dialog is closed first.
  if (DialogManager* dialogs = DialogManager::GetInstance()) dialogs->CloseAllMessages();
  if (m_pLabelHandler == nullptr) {
    MacroControllerLog().Error("CMacroController::OnInviteRequest: no menu machine attached");
    return;
  }
  m_pLabelHandler->PostJumpLabel("InviteRequestLabel");
}

void CMacroController::CollectMenuContexts(KIV::CGrowableArray<CObjectId>& out) {
  out.Clear();
  const CMacroController* controller = this;
  while (controller != nullptr) {
    CObjectId id;
    if (controller->GetMenuContext(id)) out.PushBack(id);
    controller = controller->m_pOlder;
    if (controller != nullptr && !controller->GetClassID().IsA(s_ClassID)) break;
  }
}

bool CMacroController::GetMenuContext(CObjectId& /*out*/) const { return false; }

int CMacroController::PassAlongChain(const FSMText32Notification& name, bool towardsOlder) {
  CMacroController* next = towardsOlder ? m_pOlder : m_pNewer;
  if (next == nullptr) return towardsOlder ? 1 : 0;
  return next->PassAlongChain(name, towardsOlder);
}

void CMacroController::SendLabel(const char* label) {
  if (m_pLabelHandler != nullptr) m_pLabelHandler->JumpToLabel(label);
}

int CMacroController::SetFSMParameter(const char* name, int value) {
  if (m_pParameterHandler == nullptr) return 0;
  m_pParameterHandler->SetParameter(name, value != 0);
  return 1;
}

// The first entry whose key is not below the key (the entries ascend by unsigned key).
CMacroController::TaskEntry* CMacroController::LowerBoundTask(KIV::uint32 key) {
  return std::lower_bound(m_Tasks.begin(), m_Tasks.end(), key,
                          [](const TaskEntry& entry, KIV::uint32 wanted) { return entry.key < wanted; });
}

bool CMacroController::AddTask(KIV::uint32 key, IMacroControllerTask* task) {
  TaskEntry* entry = LowerBoundTask(key);
  if (entry != m_Tasks.end() && entry->key == key) {
    entry->task = task;
    return true;
  }
  return m_Tasks.Insert(static_cast<int>(entry - m_Tasks.begin()), TaskEntry{key, task});
}

bool CMacroController::PollTask(KIV::uint32 key) {
  const TaskEntry* entry = LowerBoundTask(key);
  if (entry == m_Tasks.end() || entry->key != key || entry->task == nullptr) {
    MacroControllerLog().Error("CMacroController::PollTask: no task under the key 0x%08X", key);
    return false;
  }
  KIV::GVariant state;
  entry->task->GetState(state);
  const bool done = state.GetBool();
  state.ClearValue();
  return done;
}
