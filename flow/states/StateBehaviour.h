#pragma once
// StateBehaviour: the base of the small parts that a state descriptor attaches to a menu state.
//
// A "StateBehaviour" child of a state element names the behaviour class; the state creates the
// behaviour on entry (through the machine factory), runs it while active (OnEnter after the state's
// own entry, Update after each of the state's updates) and destroys it when the machine leaves the
// state (after OnExit). A behaviour reports its result by posting a label to its listener.
//
// Behaviours live in engine-allocator memory (object kind): creators make them with MemNew, and
// Destroy gives them back.
#include "genericlib/ClassID.h"

class CMacroController;
class Descriptor;
class IFSMTransitionHandler;

class StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "StateBehaviour", no parent

  StateBehaviour() = default;
  StateBehaviour(const StateBehaviour&) = delete;
  StateBehaviour& operator=(const StateBehaviour&) = delete;

  virtual const ClassID& GetClassID() const { return s_ClassID; }
  virtual ~StateBehaviour() = default;
  virtual void OnEnter() = 0;
  virtual void OnExit() = 0;
  virtual void Update() = 0;
  virtual bool IsDone() { return true; }
  virtual bool IsReady() { return true; }
  // The base keeps no children: it destroys the behaviour it is given.
  virtual void AddChild(StateBehaviour* child);
  virtual void SetListener(IFSMTransitionHandler* listener) { m_pListener = listener; }
  virtual void SetContext(CMacroController* context) { m_pContext = context; }
  virtual void SetDescriptor(const Descriptor* descriptor) { m_pDescriptor = descriptor; }

  // Posts the label to the listener, which processes it at the end of its update.
  void SignalResult(const char* label);
  // The first text of the named property of the behaviour's descriptor; false when there is none.
  bool GetDescriptorValue(const char* name, const char** out) const;

  IFSMTransitionHandler* GetListener() const { return m_pListener; }
  CMacroController* GetContext() const { return m_pContext; }
  const Descriptor* GetDescriptor() const { return m_pDescriptor; }

  // Destroys a behaviour made by a creator (null is ignored).
  static void Destroy(StateBehaviour* behaviour);

 protected:
  IFSMTransitionHandler* m_pListener = nullptr;
  CMacroController* m_pContext = nullptr;
  const Descriptor* m_pDescriptor = nullptr;
};
