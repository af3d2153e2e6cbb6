#pragma once
// The structural state behaviours: ProceedStateBehaviour raises "PROCEED" once its inner behaviour
// is done; SerialStatesBehaviour runs its children one after another; ParallelStatesBehaviour runs
// them side by side. Composites own their children and pass the listener and context on to them.
#include "flow/states/StateBehaviour.h"
#include "kiv/core/GrowableArray.h"

class ProceedStateBehaviour : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "ProceedStateBehaviour", parent StateBehaviour

  ProceedStateBehaviour() = default;
  ~ProceedStateBehaviour() override;

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override;
  // Without an inner behaviour the first update proceeds.
  void Update() override;
  bool IsDone() override { return m_bDone; }
  // Replaces (and destroys) the inner behaviour.
  void AddChild(StateBehaviour* child) override;
  void SetListener(IFSMTransitionHandler* listener) override;
  void SetContext(CMacroController* context) override;

  StateBehaviour* GetInner() const { return m_pInner; }

  static StateBehaviour* Create();

 private:
  StateBehaviour* m_pInner = nullptr;
  bool m_bDone = false;
};

// The common part of the two composites: owned children, passed the listener and the context.
class CompositeStatesBehaviour : public StateBehaviour {
 public:
  ~CompositeStatesBehaviour() override;

  void AddChild(StateBehaviour* child) override;
  void SetListener(IFSMTransitionHandler* listener) override;
  void SetContext(CMacroController* context) override;

  int GetChildCount() const { return m_Children.Count(); }

 protected:
  KIV::CGrowableArray<StateBehaviour*> m_Children;
};

class SerialStatesBehaviour : public CompositeStatesBehaviour {
 public:
  static const ClassID s_ClassID;  // "SerialStatesBehaviour", parent StateBehaviour

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override;
  // A done child is left and the next one entered before the current child is updated.
  void Update() override;
  bool IsDone() override;
  bool IsReady() override;

  int GetCurrentIndex() const { return m_iCurrent; }

  static StateBehaviour* Create();

 private:
  StateBehaviour* Current() const;
  bool IsLast() const { return m_iCurrent >= m_Children.Count() - 1; }

  KIV::int32 m_iCurrent = 0;
};

class ParallelStatesBehaviour : public CompositeStatesBehaviour {
 public:
  static const ClassID s_ClassID;  // "ParallelStatesBehaviour", parent StateBehaviour

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override;
  void Update() override;
  // Once every child has reported done the answer is kept without asking again.
  bool IsDone() override;
  bool IsReady() override;

  static StateBehaviour* Create();

 private:
  bool m_bDone = false;
};
