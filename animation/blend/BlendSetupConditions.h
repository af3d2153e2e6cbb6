/*
 * Five conditions answer TestCondition for one instance at a time, so the condition objects hold
 * only attributes and what was resolved from them. Three of them, for time, states and motions,
 * add a record per instance to carry something from one call to the next. The state and motion
 * conditions are fed by callbacks: a handler added to the instance or motion instance notes what
 * happened in the record, and a later test reads it. Handler and record point at each other and
 * can die in either order, so whichever goes first must clear the other's pointer.
 */
#pragma once
// The kit's transition conditions: a node's play time, a count-down, another state's progress, a
// motion's progress or events, and a parameter's value. Names are resolved into references when
// the attributes change; whatever a condition remembers per instance lives in its record there.
#include <cstdint>

#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupTransitionCondition.h"
#include "animation/blend/BlendSetupUniqueData.h"
#include "animation/motion/MotionInstance.h"

namespace AnimKit {

class BlendSetupNode;

// Keeps no record of its own: the answer comes from the watched node and the attributes, so this
// class declares neither UpdateUniqueData nor Reset.
class BlendSetupPlayTimeCondition : public BlendSetupTransitionCondition {
 public:
  MCORE_MEMORYOBJECTCATEGORY(562)
  static constexpr uint32_t TYPE_ID = 0x29610;
  // Attribute numbers are local to each condition class: 0 is a node here but the count-down in
  // BlendSetupTimeCondition, so a number means nothing without its type.
  enum : uint32_t { ATTRIB_NODE = 0, ATTRIB_PLAYTIME = 1, ATTRIB_MODE = 2 };
  enum : uint32_t { MODE_REACHEDTIME = 0, MODE_REACHEDEND = 1, MODE_TIMELEFT = 2 };

  explicit BlendSetupPlayTimeCondition(BlendSetup* blendSetup) : BlendSetupTransitionCondition(blendSetup) {}
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendSetupPlayTimeCondition"; }
  const char* GetPaletteName() const override { return "Play Time Condition"; }
  uint32_t GetPaletteCategory() const override { return 11; }
  void RegisterAttributes() override;
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  MCore::String GetSummary() const override;
  MCore::String GetTooltip() const override;
  void OnUpdateAttributes() override;
  // The attribute refers to the node by name, and oldName is what that stored name can be compared
  // with to tell whether this condition is affected.
  void OnRenamedNode(BlendSetup* blendSetup, BlendSetupNode* node, const char* oldName) override;
  // A reference kept past this call could point at a deleted node, so m_node must not go on naming
  // the removed one.
  void OnRemoveNode(BlendSetup* blendSetup, BlendSetupNode* node) override;
  bool TestCondition(BlendSetupInstance* instance) override;
  BlendSetupNode* GetNode() const { return m_node; }

 private:
  // Not owned, and null until a name has been resolved, so users of GetNode have to allow for
  // null.
  BlendSetupNode* m_node = nullptr;
};

// Both times live here and not in the condition, because several instances can run the same
// condition with different progress.
class TimeConditionUniqueData : public BlendSetupUniqueData {
 public:
  explicit TimeConditionUniqueData(BlendSetupObject* object) : BlendSetupUniqueData(object) {}
  float elapsedTime = 0.0f;
  // The length in force for this run. With randomisation it cannot be worked out again from the
  // attributes, so it has to be stored and saved with the elapsed time.
  float countDownTime = 0.0f;

 protected:
  // WriteFields and ReadFields form a pair: a field added to the record survives saving and
  // loading only if both handle it.
  void WriteFields(UniqueDataWriter& out) const override;
  void ReadFields(UniqueDataReader& in) override;
};

class BlendSetupTimeCondition : public BlendSetupTransitionCondition {
 public:
  MCORE_MEMORYOBJECTCATEGORY(562)
  static constexpr uint32_t TYPE_ID = 0x5210;
  enum : uint32_t { ATTRIB_COUNTDOWN = 0, ATTRIB_RANDOMIZATION = 1, ATTRIB_MINRANDOM = 2, ATTRIB_MAXRANDOM = 3 };

  explicit BlendSetupTimeCondition(BlendSetup* blendSetup) : BlendSetupTransitionCondition(blendSetup) {}
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendSetupTimeCondition"; }
  const char* GetPaletteName() const override { return "Time Condition"; }
  uint32_t GetPaletteCategory() const override { return 11; }
  void RegisterAttributes() override;
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  MCore::String GetSummary() const override;
  MCore::String GetTooltip() const override;
  void UpdateUniqueData(BlendSetupInstance* instance) override;
  // The only condition here that overrides Update: its clock is its own, while the others look at
  // a node, motion or parameter that changes without them.
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  bool TestCondition(BlendSetupInstance* instance) override;
  // Restarts the count-down (a new random length with randomisation).
  void Reset(BlendSetupInstance* instance) override;

 private:
  TimeConditionUniqueData* Data(BlendSetupInstance* instance);
};

// Declared ahead because the record points at the handler, and the handler at both the record and
// the condition.
class BlendSetupStateCondition;
class StateConditionEventHandler;

class StateConditionUniqueData : public BlendSetupUniqueData {
 public:
  // Lies just past the condition's FUNCTION_ numbers 0 to 5, so a record with no event yet equals
  // none of them.
  enum : int32_t { EVENT_NONE = 6 };
  explicit StateConditionUniqueData(BlendSetupObject* object) : BlendSetupUniqueData(object) {}
  // Takes the handler out of the instance it was added to, and deletes it.
  ~StateConditionUniqueData() override;
  // Separate from the destructor so that the binding can be dropped while the record lives on. The
  // handler's own destructor can reach back into the record, which is why Detach exists to cut
  // that link first.
  void Release();

  // Remembered because the handler can only be taken out of the instance it was added to. It is
  // set and cleared together with handler.
  BlendSetupInstance* boundInstance = nullptr;
  StateConditionEventHandler* handler = nullptr;  // owned by the bound instance
  int32_t lastEvent = EVENT_NONE;
  // Callbacks arrive between tests, so the flag holds the result until TestCondition looks at it.
  bool triggered = false;

 protected:
  // The binding is live state: a loaded record binds again at its next test.
  void WriteFields(UniqueDataWriter& out) const override;
  void ReadFields(UniqueDataReader& in) override;
};

class StateConditionEventHandler : public BlendSetupInstanceEventHandler {
 public:
  MCORE_MEMORYOBJECTCATEGORY(562)
  StateConditionEventHandler(BlendSetupStateCondition* condition, StateConditionUniqueData* record)
      : m_condition(condition), m_record(record) {}
  // Runs also when the instance deletes its handlers itself; the record must then forget the
  // handler, or its Release would use a deleted object.
  ~StateConditionEventHandler() override;
  // The four notifications have the same arguments and differ only in which event they stand for,
  // which Note takes as a number.
  void OnStateEntered(BlendSetupInstance* instance, BlendSetupObject* state) override;
  void OnStateEntering(BlendSetupInstance* instance, BlendSetupObject* state) override;
  void OnStateExiting(BlendSetupInstance* instance, BlendSetupObject* state) override;
  void OnStateExited(BlendSetupInstance* instance, BlendSetupObject* state) override;
  // After this the handler has no record, so code that uses m_record must check it for null.
  void Detach() { m_record = nullptr; }

 private:
  void Note(BlendSetupInstance* instance, BlendSetupObject* state, int32_t event);

  BlendSetupStateCondition* m_condition;
  StateConditionUniqueData* m_record;
};

class BlendSetupStateCondition : public BlendSetupTransitionCondition {
 public:
  MCORE_MEMORYOBJECTCATEGORY(562)
  static constexpr uint32_t TYPE_ID = 0x9502005;
  enum : uint32_t { ATTRIB_STATE = 0, ATTRIB_TESTFUNCTION = 1, ATTRIB_PLAYTIME = 2 };
  // No notification reports a play time, so FUNCTION_PLAYTIME has to be worked out when the
  // condition is tested, using ATTRIB_PLAYTIME.
  enum : int32_t {
    FUNCTION_EXITSTATES = 0,
    FUNCTION_ENTERING = 1,
    FUNCTION_ENTER = 2,
    FUNCTION_EXIT = 3,
    FUNCTION_END = 4,
    FUNCTION_PLAYTIME = 5,
  };

  explicit BlendSetupStateCondition(BlendSetup* blendSetup) : BlendSetupTransitionCondition(blendSetup) {}
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendSetupStateCondition"; }
  const char* GetPaletteName() const override { return "State Condition"; }
  uint32_t GetPaletteCategory() const override { return 11; }
  void RegisterAttributes() override;
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  MCore::String GetSummary() const override;
  MCore::String GetTooltip() const override;
  void OnUpdateAttributes() override;
  void OnRenamedNode(BlendSetup* blendSetup, BlendSetupNode* node, const char* oldName) override;
  void OnRemoveNode(BlendSetup* blendSetup, BlendSetupNode* node) override;
  void UpdateUniqueData(BlendSetupInstance* instance) override;
  bool TestCondition(BlendSetupInstance* instance) override;
  // Acts on one instance's record only. An event noted earlier would otherwise still count when
  // the transition is considered again.
  void Reset(BlendSetupInstance* instance) override;
  BlendSetupNode* GetState() const { return m_state; }
  // No member caches the function, so it is obtained at each call, unlike in
  // BlendSetupParameterCondition.
  int32_t GetTestFunction() const;
  // Whether a notified state is the watched one (an empty name watches every state).
  bool Matches(const BlendSetupObject* state) const;

 private:
  StateConditionUniqueData* Data(BlendSetupInstance* instance);

  // Null is an ordinary value here, since an empty name is allowed and resolves to no node.
  BlendSetupNode* m_state = nullptr;
};

class BlendSetupMotionCondition;
class MotionConditionEventHandler;

// Bound to a motion instance rather than to the blend setup instance, and the two need not live
// equally long. The binding can therefore end while the record stays in use.
class MotionConditionUniqueData : public BlendSetupUniqueData {
 public:
  explicit MotionConditionUniqueData(BlendSetupObject* object) : BlendSetupUniqueData(object) {}
  // Takes the handler out of the motion instance it was added to, and deletes it.
  ~MotionConditionUniqueData() override;
  // If the motion instance went first, the handler's destructor has already cleared both pointers,
  // and there is nothing left to take out.
  void Release();

  MotionInstance* boundMotionInstance = nullptr;
  MotionConditionEventHandler* handler = nullptr;  // owned by the bound motion instance
  bool triggered = false;

 protected:
  void WriteFields(UniqueDataWriter& out) const override;
  void ReadFields(UniqueDataReader& in) override;
};

class MotionConditionEventHandler : public MotionInstanceEventHandler {
 public:
  MCORE_MEMORYOBJECTCATEGORY(562)
  MotionConditionEventHandler(BlendSetupMotionCondition* condition, MotionConditionUniqueData* record)
      : m_condition(condition), m_record(record) {}
  // A motion instance deletes its handlers as it goes: the record then holds neither.
  ~MotionConditionEventHandler() override;
  // An event is only passed in at the moment it is raised, so a match has to be noted in the
  // record at once for the later test.
  void OnEvent(const EventInfo& event) override;
  void OnLooped() override;
  void OnFrozenAtEnd() override;
  void Detach() { m_record = nullptr; }

 private:
  BlendSetupMotionCondition* m_condition;
  MotionConditionUniqueData* m_record;
};

class BlendSetupMotionCondition : public BlendSetupTransitionCondition {
 public:
  MCORE_MEMORYOBJECTCATEGORY(562)
  static constexpr uint32_t TYPE_ID = 0x2001;
  enum : uint32_t {
    ATTRIB_MOTION = 0,
    ATTRIB_TESTFUNCTION = 1,
    ATTRIB_NUMLOOPS = 2,
    // One value serves both FUNCTION_PLAYTIME and FUNCTION_PLAYTIMELEFT, so switching between them
    // changes what the same number is measured against.
    ATTRIB_PLAYTIME = 3,
    ATTRIB_EVENTTYPE = 4,
    ATTRIB_EVENTPARAM = 5,
  };
  enum : int32_t {
    FUNCTION_EVENT = 0,
    FUNCTION_HASENDED = 1,
    FUNCTION_HASREACHEDMAXNUMLOOPS = 2,
    FUNCTION_PLAYTIME = 3,
    FUNCTION_PLAYTIMELEFT = 4,
  };

  explicit BlendSetupMotionCondition(BlendSetup* blendSetup) : BlendSetupTransitionCondition(blendSetup) {}
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendSetupMotionCondition"; }
  const char* GetPaletteName() const override { return "Motion Condition"; }
  uint32_t GetPaletteCategory() const override { return 11; }
  void RegisterAttributes() override;
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  MCore::String GetSummary() const override;
  MCore::String GetTooltip() const override;
  void OnUpdateAttributes() override;
  void OnRenamedNode(BlendSetup* blendSetup, BlendSetupNode* node, const char* oldName) override;
  void OnRemoveNode(BlendSetup* blendSetup, BlendSetupNode* node) override;
  void UpdateUniqueData(BlendSetupInstance* instance) override;
  bool TestCondition(BlendSetupInstance* instance) override;
  void Reset(BlendSetupInstance* instance) override;
  BlendSetupNode* GetMotionNode() const { return m_motionNode; }
  int32_t GetTestFunction() const;
  // The handler's event test: the event's type and parameter against the attributes.
  bool EventMatches(const EventInfo& event) const;

 private:
  MotionConditionUniqueData* Data(BlendSetupInstance* instance);

  BlendSetupNode* m_motionNode = nullptr;
};

// Depends on the parameter's present value alone, so it has no record and nothing to reset. It
// refers to no node either, hence no rename or remove hooks.
class BlendSetupParameterCondition : public BlendSetupTransitionCondition {
 public:
  MCORE_MEMORYOBJECTCATEGORY(562)
  static constexpr uint32_t TYPE_ID = 0x2000;
  enum : uint32_t {
    ATTRIB_PARAMETER = 0,
    ATTRIB_TESTVALUE = 1,
    // Read only by float tests 6 and 7; for functions 0 to 5 its value makes no difference.
    ATTRIB_RANGEVALUE = 2,
    ATTRIB_TESTFUNCTION = 3,
    ATTRIB_TESTSTRING = 4,
    ATTRIB_STRINGTESTFUNCTION = 5,
  };

  explicit BlendSetupParameterCondition(BlendSetup* blendSetup) : BlendSetupTransitionCondition(blendSetup) {}
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendSetupParameterCondition"; }
  const char* GetPaletteName() const override { return "Parameter Condition"; }
  uint32_t GetPaletteCategory() const override { return 11; }
  void RegisterAttributes() override;
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  MCore::String GetSummary() const override;
  MCore::String GetTooltip() const override;
  void OnUpdateAttributes() override;
  bool TestCondition(BlendSetupInstance* instance) override;
  int32_t GetParameterIndex() const { return m_parameterIndex; }
  // Returns the cached number, so a changed attribute shows here only after OnUpdateAttributes has
  // run.
  int32_t GetTestFunction() const { return m_testFunction; }
  // The two float tests that read the range value.
  enum : int32_t { TEST_INRANGE = 6, TEST_NOTINRANGE = 7 };
  // The float tests by number (0..7); false for any other.
  static bool TestValue(int32_t function, float value, float testValue, float rangeValue);

 private:
  // -1 means no parameter was found. 0 is a valid index, so test for a negative value before using
  // it.
  int32_t m_parameterIndex = -1;
  // TestValue returns false for a number outside 0 to 7, so a function of 8, say, keeps a float
  // test from ever passing.
  int32_t m_testFunction = 0;
  // Kept apart from m_testFunction because string tests have their own attribute and numbering.
  int32_t m_stringTestFunction = 0;
};

}  // namespace AnimKit
