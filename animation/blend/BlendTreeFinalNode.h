#pragma once
// The output of a blend tree: the pose that reaches its one input is the tree's pose.
#include "animation/actor/Pose.h"
#include "animation/blend/BlendSetupNode.h"

namespace AnimKit {

class BlendTreeFinalNode : public BlendSetupNode {
 public:
  static constexpr uint32_t TYPE_ID = 1;
  static constexpr uint32_t PORTID_INPUT_POSE = 0;

  explicit BlendTreeFinalNode(BlendSetup* blendSetup);

  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendTreeFinalNode"; }
  const char* GetPaletteName() const override { return "Final Output"; }
  uint32_t GetPaletteCategory() const override { return 6; }
  uint32_t GetVisualColor() const override { return 0xFFFF0000u; }
  bool HasOutputPose() const override { return true; }
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override { return new BlendTreeFinalNode(blendSetup); }

  // Without an incoming connection: the common timing reset, identity delta, the bind pose.
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  void UpdateMotionExtractionDelta(BlendSetupInstance* instance) override;
  void Output(BlendSetupInstance* instance) override;
  // Its tree, the one reader of its pose, copies it right after its output: a connected source with
  // an output pose hands its pose on itself, without a copy of the node's own in between; any other
  // source writes no pose, so the node's own pose is given, as it stands.
  void CopyOutputPose(Pose& pose) override;
  // The source whose pose CopyOutputPose hands on; null when the node's own pose is given.
  BlendSetupNode* PoseSource() const;

 private:
  BlendSetupNode* Source() const;

  // The bind pose once the node is output without a source, which only a direct caller does: its tree
  // outputs it only while it has a connection. Empty until then.
  Pose m_outputPose;
};

}  // namespace AnimKit
