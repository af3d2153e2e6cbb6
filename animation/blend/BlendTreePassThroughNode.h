#pragma once
// Shows, inside a state, the pose of whichever state is current in the enclosing state machine:
// during a transition into its state, the state it is entered from.
#include "animation/actor/Pose.h"
#include "animation/blend/BlendSetupNode.h"

namespace AnimKit {

class BlendTreePassThroughNode : public BlendSetupNode {
 public:
  static constexpr uint32_t TYPE_ID = 0x38020071;
  static constexpr uint32_t OUTPUTPORT_POSE = 0;

  BlendTreePassThroughNode(BlendSetup* blendSetup, const char* name);

  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendTreePassThroughNode"; }
  const char* GetPaletteName() const override { return "Pass Through"; }
  uint32_t GetPaletteCategory() const override { return 0; }
  uint32_t GetVisualColor() const override { return 0xFF32C832u; }
  bool HasOutputPose() const override { return true; }
  bool IsPassThrough() const override { return true; }
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  void InitForInstance(BlendSetupInstance* instance) override;
  void Output(BlendSetupInstance* instance) override;
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  void TopDownUpdate(BlendSetupInstance* instance, float timeDelta) override;
  void PostUpdate(BlendSetupInstance* instance, float timeDelta) override;
  void UpdateMotionExtractionDelta(BlendSetupInstance* instance) override;
  void CopyOutputPose(Pose& pose) override { pose = m_outputPose; }

  // The current state of the state machine around the node's state, unless that is its own state.
  BlendSetupNode* FindSource(BlendSetupInstance* instance) const;

 private:
  Pose m_outputPose;
};

}  // namespace AnimKit
