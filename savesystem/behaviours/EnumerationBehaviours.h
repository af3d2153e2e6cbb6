#pragma once
// The behaviours that tell the game what is stored:
//   CountBehaviour                 the number of instances of the flow's package, into the requester
//   EnumerateBehaviour             lists them into the requester's EnumerationList while the worker
//                                  thread still produces them; the one behaviour that can be cancelled
//   FillEnumerationMapBehaviour    has the device read its saves into its instance map
//   CleanEnumerationMapBehaviour   empties that map
#include "kiv/core/Functor.h"
#include "savesystem/behaviours/SaveBehaviours.h"

namespace SaveSystem {

class CountBehaviour : public CoreBaseBehaviour {
 public:
  static const ClassID s_ClassID;
  ~CountBehaviour() override;
  const ClassID& GetClassID() const override { return s_ClassID; }
  bool Init(const EResult* previous) override;
  bool Step() override;
  bool OnFinish() override { return true; }

 private:
  StepStates m_States;
};

class EnumerateBehaviour : public CoreBaseBehaviour {
 public:
  static const ClassID s_ClassID;
  EnumerateBehaviour();
  ~EnumerateBehaviour() override;
  const ClassID& GetClassID() const override { return s_ClassID; }
  bool Init(const EResult* previous) override;
  bool Step() override;
  bool OnFinish() override { return true; }
  bool IsCancellable() const override { return true; }
  bool Cancel() override {
    m_bCancel = true;
    return true;
  }

  // Runs on the worker thread whenever the device reports progress.
  void OnProgress();

 private:
  bool m_bCancel = false;
  bool m_bPureEnumeration = false;
  bool m_bStreaming = false;
  EnumerationList* m_pList = nullptr;
  KIV::GFunctorC<EnumerateBehaviour>* m_pProgress = nullptr;
  StepStates m_States;
};

class FillEnumerationMapBehaviour : public CoreBaseBehaviour {
 public:
  static const ClassID s_ClassID;
  ~FillEnumerationMapBehaviour() override;
  const ClassID& GetClassID() const override { return s_ClassID; }
  bool AcceptPreviousResult(EResult previous) override;
  bool Init(const EResult* previous) override;
  bool Step() override;
  bool OnFinish() override { return true; }

 private:
  StepStates m_States;
  KIV::uint64 m_uiProgressDialog = BehaviourDialogs::kNoDialog;
  BehaviourDialogs m_Dialogs;
};

class CleanEnumerationMapBehaviour : public CoreBaseBehaviour {
 public:
  static const ClassID s_ClassID;
  ~CleanEnumerationMapBehaviour() override;
  const ClassID& GetClassID() const override { return s_ClassID; }
  bool AcceptPreviousResult(EResult previous) override;
  bool Init(const EResult* previous) override;
  bool Step() override;
  bool OnFinish() override { return true; }

 private:
  StepStates m_States;
};

}  // namespace SaveSystem
