#pragma once
// MultiInstanceSelectionBehaviour: decides which instance (named save or slot) of the flow's package
// the rest of the flow works on. It keeps an earlier choice when asked to, counts the instances, lets
// the player pick one on the item-selection screen while they are enumerated into its own list, and
// records the choice in the package's selection, from which save, load and delete take their target.
//
// CheckSpaceBehaviour: checks that the flow's package fits on the device and asks the player when it
// does not.
#include "savesystem/behaviours/SaveBehaviours.h"
#include "savesystem/core/Enumeration.h"
#include "savesystem/selection/ItemSelectionUI.h"

namespace SaveSystem {

class MultiInstanceSelectionBehaviour : public CoreBaseBehaviour {
 public:
  static const ClassID s_ClassID;
  ~MultiInstanceSelectionBehaviour() override;
  const ClassID& GetClassID() const override { return s_ClassID; }
  // NOT_STARTED, DELETED, 15 and SUCCESS: the flow may come back after a later step deleted an instance.
  bool AcceptPreviousResult(EResult previous) override;
  bool Init(const EResult* previous) override;
  bool Step() override;
  bool OnFinish() override { return true; }

  const EnumerationList& GetItems() const { return m_Items; }

 private:
  IItemSelectionUI* GetUI() const { return m_pContext != nullptr ? m_pContext->m_pItemSelectionUI : nullptr; }
  void WriteSelection(const char* name, int slot);
  // The selection of a new instance: "NewSaveInstance" for a multi-instance package, slot 0 for a
  // multi-slot one.
  void WriteNewInstanceSelection();
  void OpenScreen();
  void ReleaseScreen();

  bool m_bNeedOverwriteConfirm = false;
  bool m_bSkipOnAlreadySelected = false;
  bool m_bSelectFirstOnEmpty = false;
  bool m_bLetSelectCorruptedItems = false;
  bool m_bAddNewInstanceInList = false;
  bool m_bDeviceLost = false;
  bool m_bScreenOpen = false;
  KIV::int32 m_iInstanceCount = 0;
  IItemSelectionUI::IItemSelectionResponse* m_pResponse = nullptr;
  IItemSelectionUI::IItemSelectionUIOptions* m_pOptions = nullptr;
  EnumerationList m_Items;
  StepStates m_States;
  KIV::uint64 m_uiQuestionDialog = BehaviourDialogs::kNoDialog;
  BehaviourDialogs m_Dialogs;
};

class CheckSpaceBehaviour : public CoreBaseBehaviour {
 public:
  static const ClassID s_ClassID;
  ~CheckSpaceBehaviour() override;
  const ClassID& GetClassID() const override { return s_ClassID; }
  bool Init(const EResult* previous) override;
  bool Step() override;
  bool OnFinish() override { return true; }

 private:
  // After the space was freed: check again on SUCCESS or BACK, else finish with the status.
  void AfterFree(EResult status);

  bool m_bDeleteFromAListBkg = false;
  EResult m_eFreeStatus = NONE;
  KIV::uint64 m_uiRequiredBytes = 0;
  KIV::uint64 m_uiBkgDialog = BehaviourDialogs::kNoDialog;
  KIV::uint64 m_uiQuestionDialog = BehaviourDialogs::kNoDialog;
  BehaviourDialogs m_Dialogs;
  StepStates m_States;
};

}  // namespace SaveSystem
