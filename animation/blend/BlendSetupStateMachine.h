#pragma once
// A node that plays one of its children (its states) at a time and moves between them through
// transitions: a transition starts when its conditions hold, blends the source state into the
// target state and hands over when done. Every blend setup has one as its root; they nest.
#include <cstdint>

#include "animation/actor/Pose.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupUniqueData.h"
#include "animation/mcore/Array.h"

namespace AnimKit {

class BlendSetupDefaultTransition;

class StateMachineUniqueData : public NodeUniqueData {
 public:
  explicit StateMachineUniqueData(BlendSetupObject* object) : NodeUniqueData(object) {}
  void Reset() override {
    activeTransition = nullptr;
    currentState = nullptr;
    targetState = nullptr;
    previousState = nullptr;
    reachedExit = 0;
  }

  BlendSetupDefaultTransition* activeTransition = nullptr;
  BlendSetupNode* currentState = nullptr;  // the source state while a transition runs
  BlendSetupNode* targetState = nullptr;
  BlendSetupNode* previousState = nullptr;
  uint8_t reachedExit = 0;

 protected:
  void WriteFields(UniqueDataWriter& out) const override;
  // What is no longer a state of the machine is dropped by the machine's UpdateUniqueData.
  void ReadFields(UniqueDataReader& in) override;
};

class BlendSetupStateMachine : public BlendSetupNode {
 public:
  MCORE_MEMORYOBJECTCATEGORY(555)
  static constexpr uint32_t TYPE_ID = TYPE_STATEMACHINE;
  static constexpr uint32_t TYPE_EXITNODE = 0x32521069;
  static constexpr uint32_t PORTID_OUTPUT_POSE = 0;
  enum : uint32_t { ATTRIB_ACTIVATEINENTRYSTATE = 0 };

  BlendSetupStateMachine(BlendSetup* blendSetup, const char* name);
  ~BlendSetupStateMachine() override;

  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendSetupStateMachine"; }
  const char* GetPaletteName() const override { return "State Machine"; }
  uint32_t GetPaletteCategory() const override { return 0; }
  uint32_t GetVisualColor() const override { return 0xFF6E9EFFu; }
  void RegisterAttributes() override;
  // A new machine with the same name.
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  bool CanActAsState() const override { return true; }
  bool GetSupportsDisable() const override { return true; }
  bool HasOutputPose() const override { return true; }
  bool HasOutputPorts() const override { return true; }
  bool IsContainer() const override { return true; }
  bool CanHaveChildren() const override { return true; }
  uint32_t GetNumTransitions() const override { return m_transitions.GetLength(); }
  BlendSetupObject* GetTransition(uint32_t i) const override;
  BlendSetupDefaultTransition* GetStateTransition(uint32_t i) const { return m_transitions[i]; }

  // The entry index is the custom data (an int32).
  uint32_t GetCustomDataSize() const override { return 4; }
  bool WriteCustomData(MCore::Stream& stream, bool swapToBigEndian) const override;
  bool ReadCustomData(MCore::Stream& stream, uint32_t version, uint32_t streamEndian) override;

  // Entry state.
  BlendSetupNode* GetEntryState();
  void SetEntryState(BlendSetupNode* node);
  int32_t GetEntryStateIndex() const { return m_entryStateIndex; }
  void SetEntryStateIndex(int32_t index) {
    m_entryStateIndex = index;
    m_entryState = nullptr;
  }

  // Per instance.
  BlendSetupNode* GetCurrentState(BlendSetupInstance* instance);
  bool IsTransitioning(BlendSetupInstance* instance) const;
  BlendSetupDefaultTransition* GetActiveTransition(BlendSetupInstance* instance) const;
  void GetActiveStates(BlendSetupInstance* instance, BlendSetupNode** outA, BlendSetupNode** outB) const;
  bool HasReachedExitState(BlendSetupInstance* instance) const;
  void SwitchToState(BlendSetupInstance* instance, BlendSetupNode* state);
  // Starts the best transition from the current state, else switches directly.
  void TransitionToState(BlendSetupInstance* instance, BlendSetupNode* state);
  BlendSetupDefaultTransition* FindTransition(BlendSetupInstance* instance, BlendSetupNode* from, BlendSetupNode* to) const;
  void StartTransition(BlendSetupInstance* instance, StateMachineUniqueData* record, BlendSetupDefaultTransition* t);

  // Transitions (owned).
  void AddTransition(BlendSetupDefaultTransition* transition) { m_transitions.Add(transition); }
  void RemoveTransition(uint32_t index, bool deleteIt);
  void RemoveAllTransitions();
  int32_t FindTransitionIndex(const BlendSetupDefaultTransition* transition) const;
  int32_t FindTransitionIndexById(uint32_t id) const;
  BlendSetupDefaultTransition* FindTransitionById(uint32_t id) const;
  uint32_t CountTransitionsTo(const BlendSetupNode* state) const;
  uint32_t CountWildcardTransitionsTo(const BlendSetupNode* state) const;
  uint32_t CountTransitionsFrom(const BlendSetupNode* state) const;
  bool HasWildcardTransitionTo(const BlendSetupNode* state) const;

  // Hierarchy notifications: transitions first, then the children.
  void OnRemoveNode(BlendSetup* blendSetup, BlendSetupNode* node) override;
  void OnRenamedNode(BlendSetup* blendSetup, BlendSetupNode* node, const char* oldName) override;
  void OnCreatedNode(BlendSetup* blendSetup, BlendSetupNode* node) override;
  void RecursiveInitForInstance(BlendSetupInstance* instance) override;

  // Passes.
  void InitForInstance(BlendSetupInstance* instance) override;
  void UpdateUniqueData(BlendSetupInstance* instance) override;
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  void TopDownUpdate(BlendSetupInstance* instance, float timeDelta) override;
  void PostUpdate(BlendSetupInstance* instance, float timeDelta) override;
  void UpdateMotionExtractionDelta(BlendSetupInstance* instance) override;
  void Output(BlendSetupInstance* instance) override;
  void Rewind(BlendSetupInstance* instance) override;
  void CopyOutputPose(Pose& pose) override { pose = m_outputPose; }
  void ResetUniqueDataFlagsRecursive(BlendSetupInstance* instance, uint32_t mask) override;
  void SetUniqueDataFlagsRecursive(BlendSetupInstance* instance, uint32_t mask, bool enable) override;
  void RecursiveCollectActiveNodes(BlendSetupInstance* instance, MCore::Array<BlendSetupNode*>& out,
                                   uint32_t typeId) override;

 private:
  StateMachineUniqueData* Data(BlendSetupInstance* instance) const;
  // Made with the entry state (as cached now) as current state when the instance has none.
  StateMachineUniqueData* FindOrCreateData(BlendSetupInstance* instance);
  bool StartsFrom(const BlendSetupDefaultTransition* t, const BlendSetupNode* state) const;
  void ResetConditionsFrom(BlendSetupInstance* instance, const BlendSetupNode* state);
  void UpdateConditions(BlendSetupInstance* instance, BlendSetupNode* from, StateMachineUniqueData* record,
                        float timeDelta);
  void CheckTransitions(BlendSetupInstance* instance, BlendSetupNode* from, StateMachineUniqueData* record,
                        bool allowStart);
  bool IsChild(const BlendSetupNode* node) const { return node && FindChildNodeIndex(node) >= 0; }

  MCore::Array<BlendSetupDefaultTransition*> m_transitions{555};
  BlendSetupNode* m_entryState = nullptr;
  int32_t m_entryStateIndex = -1;
  Pose m_outputPose;
  Pose m_sourcePose;
  Pose m_targetPose;
};

}  // namespace AnimKit
