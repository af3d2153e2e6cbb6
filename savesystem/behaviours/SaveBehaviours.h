#pragma once
// The behaviours that write, read and remove saved data:
//   BaseSaveBehaviour    checks space, saves the necessary packages and the flow's package, deletes
//                        a damaged instance and saves again; its questions are its subclass's
//     AutoSaveBehaviour
//   AutoLoadBehaviour    loads the flow's package, offers to delete a damaged instance
//   AutoDeleteBehaviour  deletes the flow's instance
// Each is a numbered step machine: a state's entry actions run once when the machine enters it, its
// polling part every step.
#include "savesystem/behaviours/BaseBehaviour.h"

namespace SaveSystem {

// The three state numbers of a step machine.
struct StepStates {
  KIV::int32 m_iPrevious = -1;
  KIV::int32 m_iCurrent = -1;
  KIV::int32 m_iNext = -1;

  // Moves to the next state; true when its entry actions are due.
  bool Enter() {
    m_iCurrent = m_iNext;
    return m_iPrevious != m_iCurrent;
  }
  void Leave() { m_iPrevious = m_iCurrent; }
  void Reset() { m_iPrevious = m_iCurrent = m_iNext = -1; }
};

class BaseSaveBehaviour : public CoreBaseBehaviour {
 public:
  enum EAnswer : KIV::int32 { kAnswerNone = 0, kAnswerDone = 1, kAnswerAbort = 2, kAnswerDeleteAndSave = 4,
                              kAnswerSelectDevice = 5, kAnswerFreeSpace = 6 };
  static const ClassID s_ClassID;

  BaseSaveBehaviour() = default;
  ~BaseSaveBehaviour() override;
  const ClassID& GetClassID() const override { return s_ClassID; }
  bool Init(const EResult* previous) override;
  bool Step() override;
  bool OnFinish() override { return true; }
  void Reset() override;

  virtual void ShowProgress() = 0;
  virtual void AskCorrupted() = 0;
  virtual void CloseProgress() = 0;
  virtual void AskNotEnoughSpace() = 0;
  virtual void AskNotEnoughSpaceWithNecessary() = 0;
  virtual void AskNotEnoughSpaceForPackage() = 0;
  virtual void AskNotEnoughSpaceForAll() = 0;

  void SetAnswer(KIV::int32 answer) { m_iAnswer = answer; }
  // The bytes the space questions show.
  KIV::uint64 GetRequiredSize() const { return m_Request.m_uiSize; }

 protected:
  bool m_bNecessaryOnNewDevice = false;
  bool m_bCheckNecessary = false;
  bool m_bSaveNecessary = false;
  bool m_bChekPackageWithNecessary = false;
  bool m_bSavePackage = true;
  bool m_bStoreInstanceName = false;
  bool m_bDeleteBkg = false;
  bool m_bProgressShown = false;
  KIV::uint64 m_uiBkgDialog = BehaviourDialogs::kNoDialog;
  BehaviourDialogs m_OwnDialogs;  // its holder closes the background dialog
  KIV::int32 m_iAnswer = kAnswerNone;
  StepStates m_States;
  KIV::uint16 m_uiNecessaryIndex = 0;
  KIV::uint64 m_uiRequiredBytes = 0;
  KIV::uint64 m_uiPackageBytes = 0;
  KIV::uint64 m_uiFreeBytes = 0;
  EResult m_eOperationStatus = NONE;
  bool m_bFinishedEarly = false;

 private:
  void StateSave(bool entry);
  void StateCheckNecessary();
  void StateCheckPackage(bool entry);
  void StateCompare();
  void StateSaveNecessary(bool entry);
  void SpaceAnswer();
  void AfterDelete(EResult status);
  void AfterFree(EResult status);
  // The selection of a multi-instance or multi-slot package; false when it lacks its name or slot.
  bool SelectionOf(const PackageDescriptor& package, const char*& name, int& slot);
  // A request the core refuses ends the behaviour at once.
  void FinishEarly(EResult status);
  void CloseBackground();
  bool BackgroundClosed() const;

  InstanceName m_SelectionName;
};

class AutoSaveBehaviour : public BaseSaveBehaviour {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
  bool Init(const EResult* previous) override;
  bool Step() override;
  void Reset() override;

  void ShowProgress() override;
  void AskCorrupted() override;
  void CloseProgress() override;
  void AskNotEnoughSpace() override;
  void AskNotEnoughSpaceWithNecessary() override { AskNotEnoughSpace(); }
  void AskNotEnoughSpaceForPackage() override { AskNotEnoughSpace(); }
  void AskNotEnoughSpaceForAll() override { AskNotEnoughSpace(); }

 private:
  bool m_bProgressOpened = false;
  bool m_bCorruptQuestion = false;
  bool m_bDeleteConfirmation = false;
  bool m_bProgressClosing = false;
  KIV::int32 m_iNoSpaceQuestion = 0;
  KIV::uint64 m_uiProgressDialog = BehaviourDialogs::kNoDialog;
  KIV::uint64 m_uiQuestionDialog = BehaviourDialogs::kNoDialog;
  BehaviourDialogs m_Dialogs;
};

class AutoLoadBehaviour : public CoreBaseBehaviour {
 public:
  static const ClassID s_ClassID;
  ~AutoLoadBehaviour() override;
  const ClassID& GetClassID() const override { return s_ClassID; }
  bool Init(const EResult* previous) override;
  bool Step() override;
  bool OnFinish() override { return true; }
  void Reset() override;

 private:
  void AfterDelete(EResult status);
  // Waits for the question's answer; -1 while none of the responses came.
  int Answer(std::initializer_list<CObjectId> responses) const;

  bool m_bShowLoadIcon = false;
  bool m_bDeleteBkg = false;
  bool m_bOnFNFContinue = false;
  bool m_bLoadBothTypesOfFiles = false;
  bool m_bLoadHeader = false;
  bool m_bOnCorruptContinue = false;
  StepStates m_States;
  KIV::uint64 m_uiBkgDialog = BehaviourDialogs::kNoDialog;
  KIV::uint64 m_uiLoadDialog = BehaviourDialogs::kNoDialog;
  KIV::uint64 m_uiQuestionDialog = BehaviourDialogs::kNoDialog;
  EResult m_eOperationStatus = NONE;
  BehaviourDialogs m_Dialogs;
};

class AutoDeleteBehaviour : public CoreBaseBehaviour {
 public:
  static const ClassID s_ClassID;
  ~AutoDeleteBehaviour() override;
  const ClassID& GetClassID() const override { return s_ClassID; }
  bool Init(const EResult* previous) override;
  bool Step() override;
  bool OnFinish() override { return true; }
  void Reset() override;

 private:
  void Decide(EResult status);

  bool m_bDeleteBkg = false;
  bool m_bOnFNFContinue = false;
  StepStates m_States;
  KIV::uint64 m_uiProgressDialog = BehaviourDialogs::kNoDialog;
  KIV::uint64 m_uiBkgDialog = BehaviourDialogs::kNoDialog;
  KIV::uint64 m_uiQuestionDialog = BehaviourDialogs::kNoDialog;
  EResult m_eOperationStatus = NONE;
  BehaviourDialogs m_Dialogs;
};

}  // namespace SaveSystem
