/*
 * Declares the exit state and its per-instance record. The record remembers the state the node was
 * entered from, while the node itself holds the output pose; the passes reach the record through
 * Data and GetSourceState and leave the real work to that source state.
 */
#pragma once
// A state that keeps showing the state it was entered from; a state machine marks its exit as
// reached while it is current or the target of the running transition.
#include "animation/actor/Pose.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupUniqueData.h"

namespace AnimKit {

class ExitNodeUniqueData : public NodeUniqueData {
 public:
  explicit ExitNodeUniqueData(BlendSetupObject* object) : NodeUniqueData(object) {}
  void Reset() override { sourceState = nullptr; }
  // Not owned: Reset and Rewind only clear the pointer. Null means bind pose and reset timing.
  BlendSetupNode* sourceState = nullptr;

 protected:
  void WriteFields(UniqueDataWriter& out) const override;
  void ReadFields(UniqueDataReader& in) override;
};

class BlendSetupExitNode : public BlendSetupNode {
 public:
  MCORE_MEMORYOBJECTCATEGORY(555)
  static constexpr uint32_t TYPE_ID = 0x32521069;

  BlendSetupExitNode(BlendSetup* blendSetup, const char* name) : BlendSetupNode(blendSetup, name) {}

  // ResetUniqueDataFlagsRecursive compares this with TYPE_ID to stop at another exit node, so a
  // subclass answering a different id would be recursed into.
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendSetupExitNode"; }
  const char* GetPaletteName() const override { return "Exit Node"; }
  uint32_t GetPaletteCategory() const override { return 0; }
  uint32_t GetVisualColor() const override { return 0xFFFF0000u; }
  bool CanActAsState() const override { return true; }
  bool HasOutputPose() const override { return true; }
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  void UpdateUniqueData(BlendSetupInstance* instance) override;
  void InitForInstance(BlendSetupInstance* instance) override;
  void OnStateEntering(BlendSetupInstance* instance, BlendSetupNode* previousState, BlendSetupObject* transition) override;
  void Rewind(BlendSetupInstance* instance) override;
  void ResetUniqueDataFlagsRecursive(BlendSetupInstance* instance, uint32_t mask) override;
  void Output(BlendSetupInstance* instance) override;
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  void TopDownUpdate(BlendSetupInstance* instance, float timeDelta) override;
  void PostUpdate(BlendSetupInstance* instance, float timeDelta) override;
  void UpdateMotionExtractionDelta(BlendSetupInstance* instance) override;
  void CopyOutputPose(Pose& pose) override { pose = m_outputPose; }

  BlendSetupNode* GetSourceState(BlendSetupInstance* instance) const;

 private:
  // Null until UpdateUniqueData has made the record, and for a node without an object index.
  ExitNodeUniqueData* Data(BlendSetupInstance* instance) const;

  // One pose for all instances of the setup, rewritten by each Output: take it with CopyOutputPose
  // before another instance evaluates.
  Pose m_outputPose;
};

}  // namespace AnimKit
