#pragma once
// The transitions of the widget state machine: each state holds a list of them, and at every update
// the machine asks each, in list order, whether it fires. A transition whose target text holds "["
// and "]" names a flag: firing raises the flag and lets the later transitions be tested; any other
// target names the state to enter.
//
// The kinds read what they compare from their owner through three small delegate interfaces; a
// transition never owns its delegate (the owner outlives its transitions).
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"

namespace Widgets {

struct FSM_ActionPair {
  CObjectId action;
  CObjectId sender;
};
using FSM_ActionList = KIV::CGrowableArray<FSM_ActionPair>;
using FSM_FlagMap = KIV::MapArray<CObjectId, bool, CObjectIdLess>;

class FSM_ActionTransitionDelegate {
 public:
  virtual ~FSM_ActionTransitionDelegate() = default;
  // The (action, sender) pairs received since the previous update.
  virtual const FSM_ActionList& GetReceivedActions() = 0;
};

class FSM_TransitionTimeDelegate {
 public:
  virtual ~FSM_TransitionTimeDelegate() = default;
  // Seconds spent in the current state.
  virtual float GetTimeInState() = 0;
};

class FSM_TransitionConditionDelegate {
 public:
  virtual ~FSM_TransitionConditionDelegate() = default;
  virtual const FSM_FlagMap& GetFlags() = 0;
};

// The sender that matches every sender, and the action every update receives.
const CObjectId& FSM_DefaultSenderId();
const CObjectId& FSM_DoNothingId();

class FSM_TransitionInterface {
 public:
  virtual ~FSM_TransitionInterface() = default;
  // True when the transition fires now.
  virtual bool Check() = 0;
  virtual bool TargetsFlag() const { return m_targetIsFlag != 0; }
  virtual const CObjectId& GetTargetState() const { return m_target; }
  // Forgets resolved operands (only evaluations keep any).
  virtual void ClearCache() {}

  // Identifier of the whole target text (brackets included); a flag when it holds "[" and "]".
  void SetTargetText(const char* target);

 protected:
  CObjectId m_target;
  unsigned char m_targetIsFlag = 0;
};

// Fires on a received action: "Sender:Action", or "Action" from any sender ("Default").
class FSM_ActionTransition : public FSM_TransitionInterface {
 public:
  FSM_ActionTransition(const char* senderAndAction, const char* target);
  bool Check() override;
  void SetDelegate(FSM_ActionTransitionDelegate* delegate) { m_delegate = delegate; }
  const CObjectId& GetAction() const { return m_action; }
  const CObjectId& GetSender() const { return m_sender; }

 private:
  CObjectId m_action;
  CObjectId m_sender;
  FSM_ActionTransitionDelegate* m_delegate = nullptr;
};

// Fires once the time in the state reaches the threshold (text that is no number gives 0).
class FSM_TransitionTime : public FSM_TransitionInterface {
 public:
  FSM_TransitionTime(const char* seconds, const char* target);
  bool Check() override;
  void SetDelegate(FSM_TransitionTimeDelegate* delegate) { m_delegate = delegate; }
  float GetThreshold() const { return m_threshold; }

 private:
  float m_threshold = 0.0f;
  FSM_TransitionTimeDelegate* m_delegate = nullptr;
};

// Fires when flags combined strictly left to right ("[A] || [B] && [C]" is (A or B) and C) hold.
class FSM_TransitionCondition : public FSM_TransitionInterface {
 public:
  enum Operator : int { kAnd = 8, kOr = 9, kAndNotAlias = 10, kAndNot = 11, kOrNot = 12, kXor = 13 };

  FSM_TransitionCondition(const char* expression, const char* target);
  bool Check() override;
  void SetDelegate(FSM_TransitionConditionDelegate* delegate) { m_delegate = delegate; }
  int GetFlagCount() const { return m_flags.Count(); }
  int GetOperatorCount() const { return m_operators.Count(); }

 private:
  KIV::CGrowableArray<CObjectId> m_flags;
  KIV::CGrowableArray<int> m_operators;
  FSM_TransitionConditionDelegate* m_delegate = nullptr;
};

}  // namespace Widgets
