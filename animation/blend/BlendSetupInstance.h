#pragma once
// One actor instance's state of a blend setup: parameter values, one record and one flag word per
// object of the setup (indexed by object index), the motion set in use, its own event handlers
// and the pose it evaluates to. A nested instance (made by a reference node) starts at one of its
// setup's nodes and shares the parameter values of its outer instance.
#include <cstdint>

#include "animation/actor/Pose.h"
#include "animation/blend/BlendSetupObject.h"
#include "animation/mcore/Array.h"
#include "animation/mcore/Memory.h"

namespace MCore {
class Attribute;
}

namespace AnimKit {

class ActorInstance;
class BlendSetup;
class BlendSetupInstance;
class BlendSetupNode;
class BlendSetupObject;
class BlendSetupUniqueData;
class MotionSet;

// Told of state changes of one instance; owned by the instance once added.
class BlendSetupInstanceEventHandler {
 public:
  MCORE_MEMORYOBJECTCATEGORY(313)
  virtual ~BlendSetupInstanceEventHandler() = default;
  virtual void OnStateEntered(BlendSetupInstance*, BlendSetupObject*) {}
  virtual void OnStateEntering(BlendSetupInstance*, BlendSetupObject*) {}
  virtual void OnStateExiting(BlendSetupInstance*, BlendSetupObject*) {}
  virtual void OnStateExited(BlendSetupInstance*, BlendSetupObject*) {}
  virtual void OnTransitionStarted(BlendSetupInstance*, BlendSetupObject*) {}
  virtual void OnTransitionEnded(BlendSetupInstance*, BlendSetupObject*) {}
};

class BlendSetupInstance {
 public:
  MCORE_MEMORYOBJECTCATEGORY(552)

  // A nested instance's start: the node every pass starts at, the instance whose parameter values
  // it shares, and a sibling of the start node left out of its set-up.
  struct StartInfo {
    BlendSetupNode* startNode = nullptr;
    BlendSetupInstance* outerInstance = nullptr;
    BlendSetupNode* excludedNode = nullptr;
  };

  // Null (with an error) when there is no node to start at: a top-level instance needs a setup
  // with a root state machine, a nested one a start node.
  static BlendSetupInstance* Create(BlendSetup* blendSetup, ActorInstance* actorInstance, MotionSet* motionSet,
                                    const StartInfo* startInfo = nullptr);
  ~BlendSetupInstance();
  BlendSetupInstance(const BlendSetupInstance&) = delete;
  BlendSetupInstance& operator=(const BlendSetupInstance&) = delete;

  BlendSetup* GetBlendSetup() const { return m_blendSetup; }
  ActorInstance* GetActorInstance() const { return m_actorInstance; }
  BlendSetupInstance* GetOuterInstance() const { return m_outerInstance; }
  BlendSetupNode* GetExcludedNode() const { return m_excludedNode; }
  bool GetAutoUnregister() const { return m_registered != 0; }
  void SetAutoUnregister(bool flag) { m_registered = flag ? 1 : 0; }
  // Whether motion nodes may retarget their motions onto this actor (on by default).
  bool GetRetargetingEnabled() const { return m_retargeting != 0; }
  void SetRetargetingEnabled(bool flag) { m_retargeting = flag ? 1 : 0; }
  // The setup went first; the instance keeps nothing of it.
  void OnBlendSetupDestroyed();

  // Per frame.
  void Update(float timeDelta);
  void Evaluate();
  // Evaluate right after Update with nothing run in between, as the actor instance does each frame.
  void EvaluateAfterUpdate();
  // A record read from a saved form may hold any trajectory delta: the next update runs the extraction
  // pass whatever the actor.
  void NoteRecordLoaded() { m_deltasAreIdentity = false; }
  // True inside Update, or inside EvaluateAfterUpdate, while no event handler has run since Update
  // began: the parameter values are still the ones the parameter nodes copied during that Update.
  bool ParametersUnchangedSinceUpdate() const;
  void TriggerEvents();
  const Pose& GetOutputPose() const { return m_outputPose; }
  Pose& GetOutputPose() { return m_outputPose; }

  // Parameters.
  uint32_t GetNumParameterValues() const { return m_parameterValues.GetLength(); }
  MCore::Attribute* GetParameterValue(uint32_t i) const { return m_parameterValues[i]; }
  MCore::Attribute* FindParameterValue(const char* name) const;
  void InitParameterValues();
  void AddMissingParameterValues();
  void AddParameterValue();
  void InsertParameterValue(uint32_t index);
  void ResetParameterValue(uint32_t index);
  void RemoveParameterValue(uint32_t index, bool deleteIt);
  void RemoveAllParameterValues(bool deleteThem);
  void SwapParameterValues(uint32_t a, uint32_t b);
  bool SharesParameterValues() const { return m_outerInstance != nullptr; }

  // Records (owned) and flag words, by object index.
  // Inline with the flag words below: every node asks for them several times in each pass.
  BlendSetupUniqueData* GetUniqueData(const BlendSetupObject* object) const {
    const int32_t i = object ? object->GetObjectIndex() : -1;
    return i < 0 ? nullptr : GetUniqueData(static_cast<uint32_t>(i));
  }
  BlendSetupUniqueData* GetUniqueData(uint32_t objectIndex) const {
    return objectIndex < m_uniqueData.GetLength() ? m_uniqueData[objectIndex] : nullptr;
  }
  // Into the slot of the record's object; a record already there is deleted.
  void SetUniqueData(BlendSetupUniqueData* record);
  // The object's record in this instance, of the object's own record class; one is made (`new
  // Record(object)`) when there is none and the object belongs to a blend setup, else null.
  template <class Record, class Object>
  Record* FindOrCreateUniqueData(Object* object) {
    auto* record = static_cast<Record*>(GetUniqueData(object));
    if (!record && object->GetObjectIndex() >= 0) {
      record = new Record(object);
      SetUniqueData(record);
    }
    return record;
  }
  uint32_t GetNumUniqueDataSlots() const { return m_uniqueData.GetLength(); }
  uint32_t GetNumFlagWords() const { return m_flags.GetLength(); }
  void InitUniqueDataTables();
  void OnObjectAdded();
  void RemoveUniqueDataSlot(BlendSetupUniqueData* record, bool deleteIt);
  void RemoveUniqueDataSlot(uint32_t objectIndex, bool deleteIt);
  void RemoveAllUniqueData(bool deleteThem);
  void RecursiveUpdateUniqueData();

  uint32_t GetObjectFlags(const BlendSetupObject* object) const {
    const uint32_t* word = FindFlagWord(object);
    return word ? *word : 0;
  }
  void SetObjectFlags(const BlendSetupObject* object, uint32_t flags) {
    if (uint32_t* word = FindFlagWord(object)) {
      *word = flags;
    }
  }
  void EnableObjectFlags(const BlendSetupObject* object, uint32_t mask) {
    SetObjectFlags(object, GetObjectFlags(object) | mask);
  }
  void DisableObjectFlags(const BlendSetupObject* object, uint32_t mask) {
    SetObjectFlags(object, GetObjectFlags(object) & ~mask);
  }
  bool GetIsObjectFlagEnabled(const BlendSetupObject* object, uint32_t mask) const {
    return (GetObjectFlags(object) & mask) != 0;
  }
  // True when one of the mask's bits was set already; otherwise sets them and answers false. One
  // look at the object's word, for the passes that ask this first of every node they visit.
  bool TestAndSetObjectFlags(const BlendSetupObject& object, uint32_t mask) {
    uint32_t* word = FindFlagWord(&object);
    if (!word) {
      return false;
    }
    if ((*word & mask) != 0) {
      return true;
    }
    *word |= mask;
    return false;
  }
  // Sets (enable) or clears the mask's bits of the object's word and answers true, unless they are
  // all so already (or the mask is empty): false then, with nothing written. An object without a
  // word answers as one whose bits are clear. One look at the word, for the recursive marking.
  bool ChangeObjectFlags(const BlendSetupObject& object, uint32_t mask, bool enable) {
    uint32_t* word = FindFlagWord(&object);
    if (!word) {
      return enable && mask != 0;
    }
    const uint32_t bits = *word & mask;
    if (enable ? bits == mask : bits == 0) {  // an empty mask is both
      return false;
    }
    *word = enable ? *word | mask : *word & ~mask;
    return true;
  }
  void ClearFlags(uint32_t mask);
  void ClearNodeFlags(uint32_t mask);
  void ResetAllFlags();
  void ResetUniqueDataFlagsRecursive(uint32_t mask);

  // Nodes and states.
  BlendSetupNode* GetStartNode() const;
  bool ActivateState(const char* stateName);
  bool TransitionToState(const char* stateName);
  void ActivateEntryStates(BlendSetupNode* node);
  void ResetAllStateMachines();
  void ResetStateMachines(BlendSetupNode* node);
  // typeId -1: every type.
  void CollectActiveNodes(MCore::Array<BlendSetupNode*>& out, uint32_t typeId = 0xFFFFFFFFu);
  void RecursiveInitForInstance();
  // Level 0 is the own actor instance; each level up follows its attachment.
  ActorInstance* GetParentActorInstance(uint32_t level) const;

  // Motion set (not owned).
  void SetMotionSet(MotionSet* motionSet);
  MotionSet* GetMotionSet() const { return m_motionSet; }
  void PreloadMotions();

  // Event handlers (owned once added).
  void AddEventHandler(BlendSetupInstanceEventHandler* handler) { m_eventHandlers.Add(handler); }
  int32_t FindEventHandlerIndex(const BlendSetupInstanceEventHandler* handler) const;
  bool RemoveEventHandler(BlendSetupInstanceEventHandler* handler, bool deleteIt);
  void RemoveEventHandler(uint32_t index, bool deleteIt);
  void RemoveAllEventHandlers(bool deleteThem);
  uint32_t GetNumEventHandlers() const { return m_eventHandlers.GetLength(); }
  BlendSetupInstanceEventHandler* GetEventHandler(uint32_t i) const { return m_eventHandlers[i]; }
  void OnStateEntered(BlendSetupObject* state);
  void OnStateEntering(BlendSetupObject* state);
  void OnStateExiting(BlendSetupObject* state);
  void OnStateExited(BlendSetupObject* state);
  void OnTransitionStarted(BlendSetupObject* transition);
  void OnTransitionEnded(BlendSetupObject* transition);

 private:
  BlendSetupInstance(BlendSetup* blendSetup, ActorInstance* actorInstance, MotionSet* motionSet, const StartInfo* startInfo);
  // The object's flag word, or null for no object or one without a word (index -1 lands past the end).
  const uint32_t* FindFlagWord(const BlendSetupObject* object) const {
    const uint32_t i = object ? static_cast<uint32_t>(object->GetObjectIndex()) : ~0u;
    return i < m_flags.GetLength() ? &m_flags[i] : nullptr;
  }
  uint32_t* FindFlagWord(const BlendSetupObject* object) {
    return const_cast<uint32_t*>(static_cast<const BlendSetupInstance*>(this)->FindFlagWord(object));
  }
  template <typename F>
  void ForEachHandler(F call) {
    const uint32_t count = m_eventHandlers.GetLength();
    for (uint32_t i = 0; i < count && i < m_eventHandlers.GetLength(); ++i) {
      call(m_eventHandlers[i]);
    }
  }
  bool SwitchToNamedState(const char* stateName, bool transition);
  MCore::Attribute* CloneParameterDefault(uint32_t index) const;

  BlendSetup* m_blendSetup;
  ActorInstance* m_actorInstance;
  MCore::Array<MCore::Attribute*> m_parameterValues{552};
  MCore::Array<BlendSetupUniqueData*> m_uniqueData{560};
  MCore::Array<uint32_t> m_flags{552};
  MCore::Array<BlendSetupInstanceEventHandler*> m_eventHandlers{552};
  MotionSet* m_motionSet;
  BlendSetupNode* m_startNode = nullptr;
  BlendSetupInstance* m_outerInstance = nullptr;
  BlendSetupNode* m_excludedNode = nullptr;
  Pose m_outputPose;
  uint8_t m_registered = 1;
  uint8_t m_retargeting = 1;
  // Inside Update or EvaluateAfterUpdate.
  bool m_inUpdatePass = false;
  // Every record's trajectory delta is the identity: as made, and after any extraction pass for an
  // actor that extracts nothing.
  bool m_deltasAreIdentity = true;
  // The event manager's forward count when the last Update began.
  uint32_t m_forwardsAtUpdate = 0;
};

}  // namespace AnimKit
