/*
 * Carries a game mode's menu parameters across controllers and steers the labels around a race.
 * The constructor copies the package's list into m_Parameters, and attaching a parameter handler
 * replays that copy into it. On the way out, StoreExitTransition puts the handler's list, not
 * m_Parameters, into the record. Race start, race exit and the return label go to virtual hooks
 * that derived modes override.
 */
#include "flow/macro/GameModeMacroController.h"

#include <cstring>

#include "flow/macro/PackageRecords.h"
#include "genericlib/events/EventRegistry.h"

const ClassID GameModeMacroController::s_ClassID("GameModeMacroController", &CMacroController::s_ClassID);

static bool GameModeLabelIs(const char* label, const char* expected) {
  return label != nullptr && std::strcmp(label, expected) == 0;
}

bool RestoreFSMParameters(const DynamicMetadataClass* package, FSMParameterList& into) {
  into.Parameters.Clear();
  const auto* stored = static_cast<const FSMParameterList*>(ReadPackageRecord(package, "FSMParams"));
  // The target is already empty here, so a package pointing at the target itself also yields false
  // and an empty list.
  if (stored == nullptr || stored == &into) return false;
  const int count = stored->Parameters.Count();
  // Only the stored entries are copied, however large either storage is.
  if (!into.Parameters.Reserve(count)) return false;
  for (int i = 0; i < count; ++i) into.Parameters.PushBack(stored->Parameters[i]);
  return true;
}

void ReplayFSMParameters(const FSMParameterList& parameters, IFSMParameterHandler* handler) {
  if (handler == nullptr) return;
  // The handler may be the very list's owner: a copy is replayed.
  const FSMParameterList copy = parameters;
  for (const FSMParameter& parameter : copy.Parameters) handler->SetParameter(parameter.Name.c_str(), parameter.Value);
}

GameModeMacroController::GameModeMacroController(DynamicMetadataClass* context) : CMacroController(context) {
  m_szReturnLabel.Clear();
  RestoreFSMParameters(context, m_Parameters);
}

GameModeMacroController::~GameModeMacroController() {
  if (EventRegistry* registry = EventRegistry::GetInstance()) {
    if (EventRegistry::EventNode* node = registry->AcquireNode("GameModeMacroController/Destroyed", 0, false)) {
      // Fires before the base destructor unlinks the controller, so listeners still find it in the
      // chain, but its derived parts are already destroyed.
      node->Fire(nullptr, nullptr);
      registry->ReleaseNode(node);
    }
  }
  m_Parameters.Parameters.Free();
}

void GameModeMacroController::SetParameterHandler(IFSMParameterHandler* handler) {
  CMacroController::SetParameterHandler(handler);
  ReplayFSMParameters(m_Parameters, handler);
}

bool GameModeMacroController::ClearExitTransition(const char* entryLabel) {
  static const char* const kFromRace[] = {"FromRace", "FromRace_Forced", "FromRace_RetiredFromEvent",
                                          "FromRace_ForcedToMain"};
  for (const char* label : kFromRace) {
    // The whole label must match: "FromRace_Other" sends nothing, although it begins with
    // "FromRace".
    if (GameModeLabelIs(entryLabel, label)) {
      SendReturnLabel();
      break;
    }
  }
  return true;
}

bool GameModeMacroController::HandleMenuLabel(const char* label, FSMText64& out) {
  if (GameModeLabelIs(label, "START_GAME")) {
    StartGame();
    return false;
  }
  if (GameModeLabelIs(label, "EXIT_TO_RACE")) {
    ExitToRace(out);
    return true;
  }
  return CMacroController::HandleMenuLabel(label, out);
}

void GameModeMacroController::DeclareExitTransitionProperty(DynamicMetadataClass* record) {
  DeclarePackageRecord(record, "FSMParams", FSMParameterList::GetMetadata());
  CMacroController::DeclareExitTransitionProperty(record);
}

void GameModeMacroController::StoreExitTransition(DynamicMetadataClass* record, IPackageDecorator* decorator) {
  if (IFSMParameterHandler* parameters = GetParameterHandler()) {
    // The record receives an address, so the handler's list must still exist when
    // RestoreFSMParameters reads it.
    StorePackageRecord(record, "FSMParams", &parameters->GetParameters());
  }
  // The base comes last because it calls the decorator, which then sees the parameters already in
  // place.
  CMacroController::StoreExitTransition(record, decorator);
}
