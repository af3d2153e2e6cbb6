#pragma once
// CMacroController: the base of every game-phase and game-mode controller (main menu, start-up phase,
// game modes, races, online). A controller owns the game modules of its phase, drives the menu machine
// that its game-flow state builds for it (labels and named parameters) and decides the exit transition
// with which that machine is left.
//
// All live controllers form one process-wide chain, newest first: a controller pushes itself when it
// is constructed and pops itself when it is destroyed (in the reverse order of creation). Module
// lookups and per-frame updates run from a controller towards the older ones, so a game-mode
// controller sees the modules of the main-menu controller created before it.
#include "flow/menu/MenuInterfaces.h"
#include "flow/menu/MenuTexts.h"
#include "genericlib/CObjectId.h"
#include "genericlib/ClassID.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "flow/macro/PackageDecorator.h"
#include "modules/Module.h"

class DynamicMetadataClass;

namespace KIV {
class GVariant;
}

// The controller side that menu code sees without knowing the concrete controller.
class IMacroController {
 public:
  virtual ~IMacroController() = default;
};

// A task that a task-polling menu state waits for; its state is a boolean "done".
class IMacroControllerTask {
 public:
  virtual ~IMacroControllerTask() = default;
  virtual void GetState(KIV::GVariant& state) = 0;
};

using FSMText32Notification = KIV::TString<char, KIV::FixedArray<char, 32>>;

class CMacroController : public IModuleHandler, public IMacroController {
 public:
  // "CMacroController", no parent.
  static const ClassID s_ClassID;

  // The context is the information package of the state the phase was entered from; the base ignores
  // it, derived controllers read it (their "FSMParams", ...).
  explicit CMacroController(DynamicMetadataClass* context);
  CMacroController(const CMacroController&) = delete;
  CMacroController& operator=(const CMacroController&) = delete;
  ~CMacroController() override;

  // IModuleHandler. A lookup tries this controller's map, then the older controllers' (never the
  // newer ones), so a newer controller hides an older one's module of the same interface.
  IModule* FindModule(const ClassID& interfaceId) override { return FindModule(interfaceId.GetId()); }
  virtual IModule* FindModule(const CObjectId& interfaceId);
  // Removes the first entry holding the module (one per call); false when none does.
  bool RemoveModule(IModule* module) override;
  // Removes the entries of every module interface of the class; true.
  virtual bool RemoveModulesOfClass(const ClassID& classId);
  bool RemoveModuleInterfaces(const ClassID& classId) override { return RemoveModulesOfClass(classId); }

  virtual const ClassID& GetClassID() const { return s_ClassID; }
  virtual void OnMenuEnter() {}
  virtual void OnMenuExit() {}
  // Called by the creator right after construction, and before destruction.
  virtual void Start() {}
  virtual void Stop() {}
  // This controller's Update, then the older neighbour's UpdateChain: the whole chain, newest first.
  virtual void UpdateChain(float elapsed);
  virtual void SetLabelHandler(IFSMLabelHandler* handler) { m_pLabelHandler = handler; }
  virtual void SetParameterHandler(IFSMParameterHandler* handler) { m_pParameterHandler = handler; }
  // The state was entered with this label: the exit transition is emptied.
  virtual bool ClearExitTransition(const char* entryLabel);
  // The menu machine is being left with the label: out (and the exit transition) receive the
  // transition to take; false when the label may not leave.
  virtual bool HandleMenuLabel(const char* label, FSMText64& out);
  // Adds the "ExitTransition" text (64 characters, held in the record) to the record class, once.
  virtual void DeclareExitTransitionProperty(DynamicMetadataClass* record);
  // Writes the exit transition into the record's "ExitTransition", then tells the decorator.
  virtual void StoreExitTransition(DynamicMetadataClass* record, IPackageDecorator* decorator);
  // The controller's own per-frame work.
  virtual void Update(float /*elapsed*/) {}
  // Jump at once to "ProfileChangeLabel" / "InviteRequestLabel" (an error without a label handler).
  virtual void OnProfileChange();
  virtual void OnInvite();
  // Post the same labels for the machine's next update, once the open dialogs are closed (an error
  // without a label handler).
  virtual void OnProfileChangeRequest();
  virtual void OnInviteRequest();
  virtual void OnRaceHook() {}
  // The context identifiers of this controller and the older ones, newest first.
  virtual void CollectMenuContexts(KIV::CGrowableArray<CObjectId>& out);
  virtual bool GetMenuContext(CObjectId& out) const;
  // Hands the notification to the older (towards true) or newer neighbour; without one the direction.
  virtual int PassAlongChain(const FSMText32Notification& name, bool towardsOlder);

  // Registers the module under each of its module interfaces; this controller becomes its handler.
  // False, and nothing registered, for a null module or one whose class is not an IModule.
  bool AddModule(IModule* module);
  // The menu machine jumps to the label now (nothing without a label handler).
  void SendLabel(const char* label);
  // Sets a parameter of the menu machine (non-zero is true): 1 when set, 0 without a parameter handler.
  int SetFSMParameter(const char* name, int value);
  // Whether the task registered under the key reports done; false, with an error, for an unknown key.
  bool PollTask(KIV::uint32 key);
  // Adds or replaces the task of the key (kept sorted by key); false when memory ran out.
  bool AddTask(KIV::uint32 key, IMacroControllerTask* task);
  // The module map of this controller alone.
  const ModuleMap& GetModules() const { return m_Modules; }

  IFSMLabelHandler* GetLabelHandler() const { return m_pLabelHandler; }
  IFSMParameterHandler* GetParameterHandler() const { return m_pParameterHandler; }
  const FSMText64& GetExitTransition() const { return m_szExitTransition; }
  CMacroController* GetOlder() const { return m_pOlder; }
  CMacroController* GetNewer() const { return m_pNewer; }
  // The newest live controller, or null.
  static CMacroController* GetChainHead();

 private:
  struct TaskEntry {
    KIV::uint32 key;
    IMacroControllerTask* task;
  };
  TaskEntry* LowerBoundTask(KIV::uint32 key);

  CMacroController* m_pOlder = nullptr;
  CMacroController* m_pNewer = nullptr;
  IFSMLabelHandler* m_pLabelHandler = nullptr;
  IFSMParameterHandler* m_pParameterHandler = nullptr;
  KIV::CGrowableArray<TaskEntry> m_Tasks;
  ModuleMap m_Modules;
  FSMText64 m_szExitTransition;

  // The newest live controller (constant-initialised, so it is null before any start-up code runs).
  static CMacroController* s_pChainHead;
};
