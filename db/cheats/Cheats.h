#pragma once
// The debug cheats: the cheat configuration published by the global cheats object, and the table of
// numbered cheats bound to the buttons of the input action map "CheatActions".
//
// Cheats stay off until "CHEAT_ENABLE" is pressed while the start page is shown (the gate); each
// release of a cheat's button then runs one of its two functors and writes "- CHEAT: NAME" or
// "+ CHEAT: NAME" to the debugger output. The race rules, the menu cheat module and the online
// manager register and remove their own cheats; the application's logic step runs the table once
// per frame in official QA mode. Main thread only.
#include <map>

#include "kiv/core/Singleton.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"
#include "kiv/meta/BasicTypes.h"

namespace KIV {
class CInputManager;
class GFunctor;
namespace Metadata {
class Class;
}
}  // namespace KIV

// Two tuning values of the cheats, read from "Data\\CheatConfig.xml".
struct CheatConfig {
  static KIV::Metadata::Class* GetMetadata();
  KIV::GInt FastTimeMultiplier = 3;
  KIV::GInt CompletedRaces = 145;
};

// Reads the configuration at construction and publishes it as "CheatConfig" in the metadata
// registry; without a readable file there is no record and nothing is published.
class GlobalCheats : public KIV::TSingleton<GlobalCheats> {
 public:
  static constexpr const char* kConfigFile = "Data\\CheatConfig.xml";
  static constexpr const char* kRegistryName = "CheatConfig";

  GlobalCheats();
  virtual ~GlobalCheats();
  GlobalCheats(const GlobalCheats&) = delete;
  GlobalCheats& operator=(const GlobalCheats&) = delete;

  const CheatConfig* GetConfig() const { return m_pConfig; }

 private:
  CheatConfig* m_pConfig = nullptr;
};

class CheatActions {
 public:
  static constexpr const char* kMapName = "CheatActions";
  static constexpr const char* kMapFile = "data\\CheatActionMap.qdl";

  // A cheat: the functors are the owner's (either may be null); Toggle chooses the next one.
  struct Action {
    KIV::int32 Id = 0;
    KIV::TString<char> Name;  // the input action of the map, also written to the debugger output
    KIV::GFunctor* First = nullptr;
    KIV::GFunctor* Second = nullptr;
    bool Toggle = false;
  };

  CheatActions();
  CheatActions(const CheatActions&) = delete;
  CheatActions& operator=(const CheatActions&) = delete;

  // Stores the action under its id, replacing the fields of one stored there.
  void AddAction(KIV::int32 id, const char* name, KIV::GFunctor* first, KIV::GFunctor* second, bool toggle);
  void Add(const Action& action);
  // Nothing when the id has no action.
  void Remove(KIV::int32 id);
  const Action* Find(KIV::int32 id) const;

  // Whether "CHEAT_ENABLE" / "CHEAT_DISABLE" are looked at (true while the start page exists).
  void SetGate(bool gate) { m_bGate = gate; }
  bool IsEnabled() const { return m_bEnabled; }
  void SetActive(bool active) { m_bActive = active; }

  // The per-frame step: loads the action map once when the input manager lacks it, polls the
  // switches and the cheats' buttons, and runs the cheats whose button was released this frame.
  void Update(KIV::CInputManager& input);

 private:
  void Poll(KIV::CInputManager& input);
  void Run(KIV::int32 id);

  bool m_bGate = false;
  KIV::TString<char> m_MapName;
  std::map<KIV::int32, bool> m_States;  // whether each cheat's button was down at the last poll
  std::map<KIV::int32, Action>* m_pActions;
  bool m_bLoadTried = false;
  bool m_bEnabled = false;
  std::map<KIV::int32, Action> m_Actions;
  bool m_bActive = true;
};

// The program's one table, made on first use and destroyed at exit.
CheatActions& GetCheatActions();
