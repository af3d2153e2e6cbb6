/*
 * Loads the cheat configuration and turns the release of a cheat button into a functor call.
 * GlobalCheats reads one CheatConfig, publishes it in the metadata registry and withdraws it on
 * destruction. CheatActions keeps its cheats by id; Update remembers the last button states, polls
 * the input map and runs the cheats whose button went from down to up. The switches that enable
 * and disable cheats are buttons of the same map.
 */
#include "db/cheats/Cheats.h"

#include <cstddef>
#include <string>

#include "db/DBLog.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Functor.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/input/InputManager.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"
#include "os/DebuggerOutput.h"

// The reader, the registry entry and the destructor all use this description. A field added to
// CheatConfig needs its own p.Add to be part of it.
KIV::Metadata::Class* CheatConfig::GetMetadata() {
  return DescribeClass<CheatConfig, 2>({"CheatConfig"}, [](ClassProperties& p) {
    p.Add<GInt>("FastTimeMultiplier", offsetof(CheatConfig, FastTimeMultiplier),
                sizeof(CheatConfig::FastTimeMultiplier), false);
    p.Add<GInt>("CompletedRaces", offsetof(CheatConfig, CompletedRaces), sizeof(CheatConfig::CompletedRaces), false);
  });
}

GlobalCheats::GlobalCheats() {
  XmlMetadataReader reader;
  m_pConfig = static_cast<CheatConfig*>(reader.ReadFile(kConfigFile, nullptr, CheatConfig::GetMetadata()));
  if (m_pConfig == nullptr) {
    DB::DatabaseLog().Info("no cheat configuration in %s", kConfigFile);
    return;
  }
  KIV::MetadataRegistry::AddEntry(kRegistryName, m_pConfig, CheatConfig::GetMetadata());
}

GlobalCheats::~GlobalCheats() {
  if (m_pConfig == nullptr) return;
  // Only our own entry goes: another may have been published under the name since.
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry(kRegistryName);
  // The entry is removed before the object is destroyed, or the registry would be left with a
  // dangling pointer.
  if (entry != nullptr && entry->m_pObject == m_pConfig) KIV::MetadataRegistry::RemoveEntry(kRegistryName);
  CheatConfig::GetMetadata()->GetInstancer()->Destroy(m_pConfig);
}

namespace {

// Whether the action of that name is held in the map.
bool CheatInputDown(const KIV::CInputManager& input, int map, const char* name) {
  const KIV::SInputAction* action = input.GetActionByHash(map, KIV::Hash64(name));
  return action != nullptr && action->m_iValue != 0;
}

// The map of that name in whichever device slot the file gave it.
int FindCheatMap(const KIV::CInputManager& input, const char* name) {
  // Starts at the keyboard slot and goes down to slot 0; the first match wins.
  for (int device = KIV::kInputKeyboardDevice; device >= 0; --device) {
    const int map = input.FindActionMap(name, device);
    if (map >= 0) return map;
  }
  return -1;
}

}  // namespace

CheatActions::CheatActions() : m_MapName(kMapName), m_pActions(&m_Actions) {}

void CheatActions::AddAction(KIV::int32 id, const char* name, KIV::GFunctor* first, KIV::GFunctor* second, bool toggle) {
  Action& action = m_Actions[id];
  action.Id = id;
  action.Name = name != nullptr ? name : "";
  // Just the pointers are kept, so an owner must remove its cheat before destroying the functors.
  action.First = first;
  action.Second = second;
  action.Toggle = toggle;
}

void CheatActions::Add(const Action& action) {
  AddAction(action.Id, action.Name.c_str(), action.First, action.Second, action.Toggle);
}

void CheatActions::Remove(KIV::int32 id) { m_Actions.erase(id); }

const CheatActions::Action* CheatActions::Find(KIV::int32 id) const {
  const auto it = m_Actions.find(id);
  return it != m_Actions.end() ? &it->second : nullptr;
}

void CheatActions::Poll(KIV::CInputManager& input) {
  const int map = FindCheatMap(input, m_MapName.c_str());
  if (map < 0) {
    // One attempt per run: without its map the table stays silent.
    if (!m_bLoadTried) {
      m_bLoadTried = true;
      // The result is picked up by the lookup of a later poll; this one returns with m_States
      // unchanged.
      input.LoadActionMap(kMapName, kMapFile);
    }
    return;
  }
  if (m_bGate) {
    if (CheatInputDown(input, map, "CHEAT_ENABLE")) {
      m_bEnabled = true;
      os::WriteDebuggerOutput("Cheats enabled.\n");
    }
    // Tested after the enable switch, so cheats end up disabled when both are held.
    if (CheatInputDown(input, map, "CHEAT_DISABLE")) {
      m_bEnabled = false;
      os::WriteDebuggerOutput("Cheats disabled.\n");
    }
  }
  if (!m_bEnabled) return;
  for (const auto& [id, action] : *m_pActions) m_States[id] = CheatInputDown(input, map, action.Name.c_str());
}

void CheatActions::Run(KIV::int32 id) {
  const auto it = m_Actions.find(id);
  if (it == m_Actions.end()) return;  // removed since its button went down: nothing to run
  Action& action = it->second;
  // With Toggle starting at false, the first release runs First and logs "- CHEAT", the second
  // runs Second and logs "+ CHEAT", and the third runs First again.
  const bool second = action.Toggle;
  KIV::GFunctor* functor = second ? action.Second : action.First;
  if (functor != nullptr) {
    const std::string line = std::string(second ? "+ CHEAT: " : "- CHEAT: ") + action.Name.c_str() + "\n";
    os::WriteDebuggerOutput(line.c_str());
  }
  // The toggle flips before the call: a functor may remove its own cheat.
  action.Toggle = !second;
  // The call may erase the entry behind action, so action must not be used after it.
  if (functor != nullptr) (*functor)();
}

void CheatActions::Update(KIV::CInputManager& input) {
  if (!m_bActive) return;
  std::map<KIV::int32, bool> previous;
  // On the frame that enables cheats, previous stays empty and nothing runs. A button that was
  // down when cheats were disabled and let go meanwhile therefore does not count as released.
  if (m_bEnabled) previous = m_States;
  Poll(input);
  if (!m_bEnabled) return;
  // Functors may add or remove cheats during this loop. That changes m_Actions, not m_States, so
  // the iteration stays valid.
  for (const auto& [id, down] : m_States) {
    if (down) continue;
    const auto before = previous.find(id);
    if (before != previous.end() && before->second) Run(id);
  }
}

CheatActions& GetCheatActions() {
  static CheatActions s_actions;
  return s_actions;
}
