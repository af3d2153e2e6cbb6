#pragma once
// SaveSystemState: a menu state that runs save operations. Each "SaveOperation" of its descriptor
// (words: flow; package, flow; package, file, flow; ... adapter key, argument) becomes one queued
// operation of the save-system module when the state is entered; the module is driven every frame and
// its outcome posts "PROCEED_MC", "DISABLED_MC", "BACK_MC" or "EMPTY_MC" to the state's machine.
// Disabled (QA setting "SAVEGAME"/"ENABLED_SAVE_GAME" off) the state passes straight on.
#include "flow/states/DefaultState.h"
#include "genericlib/CObjectId.h"
#include "genericlib/text/CsvList.h"
#include "kiv/core/Functor.h"
#include "kiv/core/GrowableArray.h"

class CFSMFactory;
class ISaveSystemModule;

class SaveSystemState : public DefaultState {
 public:
  static const ClassID s_ClassID;  // "SaveSystemState", parent "DefaultState"

  struct SaveOperationEntry {
    CObjectId m_PackageId;
    CObjectId m_FileId;
    CObjectId m_FlowId;
    CObjectId m_AdapterKey;
    CObjectId m_ArgumentId;
  };

  SaveSystemState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller);
  // The state's creator and its "SaveOperation" property, between the factory's Begin- and
  // EndPropertyClasses.
  static void RegisterClass(CFSMFactory* factory);
  ~SaveSystemState() override;
  const ClassID& GetClassID() const override { return s_ClassID; }

  // One "SaveOperation" property: its words make one entry (none for no word).
  void SetSaveOperation(const CsvStringList<64>& words);
  void OnSaveResult(CObjectId outcome);

  bool IsEnabled() const { return m_bEnabled; }
  const KIV::CGrowableArray<SaveOperationEntry>& GetOperations() const { return m_Operations; }

 protected:
  void OnEnterHook() override;
  void OnExitHook() override;
  void OnUpdateHook() override;

 private:
  template <class M>
  M* FindModule() const;
  void SaveStateWaitForCore();

  static constexpr KIV::uint64 kFixedStepWaitLimitMs = 10000;

  KIV::GFunctor1C<SaveSystemState, CObjectId> m_ResultFunctor;
  ISaveSystemModule* m_pModule = nullptr;
  bool m_bEnabled = true;
  bool m_bMissingReported = false;
  bool m_bWaitForOperations = false;  // fixed-step clock: each frame waits for the save worker
  KIV::CGrowableArray<SaveOperationEntry> m_Operations;
};
