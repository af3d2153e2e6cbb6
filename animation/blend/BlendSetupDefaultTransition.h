#pragma once
// A state transition of a state machine: starts when all its conditions hold, blends the source
// state's pose into the target state's over its blend time (linearly or on an ease curve), may
// synchronise the two states and filters their events. A wildcard transition may start from any
// state its filter allows.
#include <cstdint>

#include "animation/blend/BlendSetupObject.h"
#include "animation/blend/BlendSetupUniqueData.h"
#include "animation/mcore/Array.h"

namespace AnimKit {

class BlendSetupNode;
class BlendSetupTransitionCondition;
class Pose;

class TransitionUniqueData : public BlendSetupUniqueData {
 public:
  explicit TransitionUniqueData(BlendSetupObject* object) : BlendSetupUniqueData(object) {}
  void Reset() override {
    wildcardSource = nullptr;
    blendWeight = 0.0f;
    elapsedTime = 0.0f;
    done = 0;
  }

  BlendSetupNode* wildcardSource = nullptr;
  float blendWeight = 0.0f;
  float elapsedTime = 0.0f;
  uint8_t done = 0;

 protected:
  void WriteFields(UniqueDataWriter& out) const override;
  void ReadFields(UniqueDataReader& in) override;
};

class BlendSetupDefaultTransition : public BlendSetupObject {
 public:
  MCORE_MEMORYOBJECTCATEGORY(563)
  static constexpr uint32_t TYPE_ID = 0x1000;
  enum : uint32_t {
    ATTRIB_DISABLED = 0,
    ATTRIB_PRIORITY = 1,
    ATTRIB_CANBEINTERRUPTED = 2,
    ATTRIB_CANINTERRUPTOTHERS = 3,
    ATTRIB_ALLOWSELFINTERRUPTION = 4,
    ATTRIB_ALLOWTRANSITIONSFROM = 5,
    ATTRIB_BLENDTIME = 6,
    ATTRIB_SYNC = 7,
    ATTRIB_EVENTMODE = 8,
    ATTRIB_INTERPOLATION = 9,
    ATTRIB_EASEIN = 10,
    ATTRIB_EASEOUT = 11,
  };

  // Added to the blend setup when one is given; destruction deletes the conditions and takes the
  // transition out of the setup.
  explicit BlendSetupDefaultTransition(BlendSetup* blendSetup);
  ~BlendSetupDefaultTransition() override;

  uint32_t GetType() const override { return TYPE_ID; }
  uint32_t GetBaseType() const final { return BASETYPE_TRANSITION; }
  const char* GetTypeString() const override { return "BlendSetupDefaultTransition"; }
  const char* GetPaletteName() const override { return "Transition"; }
  void RegisterAttributes() override;
  // Default attributes, with sync off and both states' events.
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  // Old files stored a bool "sync": true is event track sync, false none.
  bool ConvertAttribute(int32_t index, const MCore::Attribute* attribute, const char* internalName) override;
  void RecursiveCollectObjects(MCore::Array<BlendSetupObject*>& objects) override;
  void RecursiveInitForInstance(BlendSetupInstance* instance) override;
  void RecursiveOnChangeMotionSet(BlendSetupInstance* instance, MotionSet* motionSet) override;
  void OnUpdateAttributes() override;
  void OnRenamedNode(BlendSetup* blendSetup, BlendSetupNode* node, const char* oldName) override;
  void OnCreatedNode(BlendSetup* blendSetup, BlendSetupNode* node) override;
  // A removed source or target state is let go of; the conditions are told too.
  void OnRemoveNode(BlendSetup* blendSetup, BlendSetupNode* node) override;
  void UpdateUniqueData(BlendSetupInstance* instance) override;

  // Attributes.
  bool IsDisabled() const;
  int32_t GetPriority() const;
  bool CanBeInterrupted() const;
  bool CanInterruptOthers() const;
  bool CanInterruptItself() const;
  float GetBlendTime() const;
  uint32_t GetSyncMode() const;
  uint32_t GetEventFilterMode() const;
  // Whether a wildcard may start from the state (its filter's groups and nodes; empty allows all).
  bool IsAllowedFrom(const BlendSetupNode* state) const;

  // Per instance.
  bool CheckConditions(BlendSetupInstance* instance);
  void ResetConditions(BlendSetupInstance* instance);
  void OnStart(BlendSetupInstance* instance);
  void SetFinished(BlendSetupInstance* instance);
  bool IsDone(BlendSetupInstance* instance) const;
  // The raw progress, without easing.
  float GetBlendWeight(BlendSetupInstance* instance) const;
  void SetWildcardSource(BlendSetupInstance* instance, BlendSetupNode* state);
  // The state a wildcard transition started from in the instance, else the source state.
  BlendSetupNode* GetSourceNode(BlendSetupInstance* instance) const;
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  // out = source blended toward target by the eased weight.
  void BlendPoses(BlendSetupInstance* instance, const Pose& sourcePose, const Pose& targetPose, Pose& outPose) const;
  void BlendMotionExtractionDelta(BlendSetupInstance* instance, Transform& outDelta) const;
  float ApplyInterpolation(float weight) const;

  // States and conditions.
  BlendSetupNode* GetSourceState() const { return m_sourceState; }
  void SetSourceState(BlendSetupNode* node) { m_sourceState = node; }
  BlendSetupNode* GetTargetState() const { return m_targetState; }
  void SetTargetState(BlendSetupNode* node) { m_targetState = node; }
  bool GetIsWildcard() const { return m_wildcard != 0; }
  void SetWildcard(bool flag) { m_wildcard = flag ? 1 : 0; }
  uint32_t GetId() const { return m_id; }
  void SetLayout(int32_t a, int32_t b, int32_t c, int32_t d) {
    m_layout[0] = a;
    m_layout[1] = b;
    m_layout[2] = c;
    m_layout[3] = d;
  }
  const int32_t* GetLayout() const { return m_layout; }
  uint32_t GetNumConditions() const { return m_conditions.GetLength(); }
  BlendSetupTransitionCondition* GetCondition(uint32_t i) const { return m_conditions[i]; }
  void AddCondition(BlendSetupTransitionCondition* condition) { m_conditions.Add(condition); }
  void InsertCondition(BlendSetupTransitionCondition* condition, uint32_t index);
  void ReserveConditions(uint32_t count) { m_conditions.Reserve(count); }
  void RemoveCondition(uint32_t index, bool deleteIt);
  void RemoveAllConditions(bool deleteThem);

 private:
  TransitionUniqueData* Data(BlendSetupInstance* instance) const;
  float GetFloat(uint32_t index) const;

  MCore::Array<BlendSetupTransitionCondition*> m_conditions{563};
  BlendSetupNode* m_sourceState = nullptr;
  BlendSetupNode* m_targetState = nullptr;
  int32_t m_layout[4] = {0, 0, 0, 0};
  uint32_t m_id;
  uint8_t m_wildcard = 0;
};

}  // namespace AnimKit
