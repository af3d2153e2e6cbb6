#pragma once
// A container node: the graph of its children ends in a final node, and the pose that reaches it
// is the tree's own. Every pass goes to the real final node only, so children that do not lead
// to it are never evaluated.
#include "animation/actor/Pose.h"
#include "animation/blend/BlendSetupNode.h"

namespace AnimKit {

class BlendTree : public BlendSetupNode {
 public:
  MCORE_MEMORYOBJECTCATEGORY(553)
  static constexpr uint32_t TYPE_ID = 6;
  static constexpr uint32_t PORTID_OUTPUT_POSE = 0;

  BlendTree(BlendSetup* blendSetup, const char* name);

  uint32_t GetType() const override { return TYPE_ID; }
  static_assert(TYPE_ID == TYPE_BLENDTREE);
  const char* GetTypeString() const override { return "BlendTree"; }
  const char* GetPaletteName() const override { return "Blend Tree"; }
  uint32_t GetPaletteCategory() const override { return 0; }
  uint32_t GetVisualColor() const override { return 0xFF35AA35u; }
  uint32_t GetHasChildIndicatorColor() const override { return 0xFF01C144u; }
  bool CanActAsState() const override { return true; }
  bool GetSupportsDisable() const override { return true; }
  bool HasOutputPose() const override { return true; }
  bool HasOutputPorts() const override { return true; }
  bool IsContainer() const override { return true; }
  bool CanHaveChildren() const override { return true; }
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override { return new BlendTree(blendSetup, nullptr); }

  BlendSetupNode* GetFinalNode() const { return m_finalNode; }
  void SetFinalNode(BlendSetupNode* node) { Relink(m_finalNode, node); }
  BlendSetupNode* GetVirtualFinalNode() const { return m_virtualFinalNode; }
  void SetVirtualFinalNode(BlendSetupNode* node) { Relink(m_virtualFinalNode, node); }
  // The virtual final node when set, else the final node once something feeds it, else null.
  BlendSetupNode* GetRealFinalNode() const;

  void OnRemoveNode(BlendSetup* blendSetup, BlendSetupNode* node) override;
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  void TopDownUpdate(BlendSetupInstance* instance, float timeDelta) override;
  void PostUpdate(BlendSetupInstance* instance, float timeDelta) override;
  void UpdateMotionExtractionDelta(BlendSetupInstance* instance) override;
  void Output(BlendSetupInstance* instance) override;
  void Rewind(BlendSetupInstance* instance) override;
  void SetUniqueDataFlagsRecursive(BlendSetupInstance* instance, uint32_t mask, bool enable) override;
  void CopyOutputPose(Pose& pose) override { pose = m_outputPose; }
  // Written in full by every output whose final node has a pose, and by an output while off.
  Pose* GetRewrittenOutputPose() override {
    return IsOff() || GetRealFinalNode()->HasOutputPose() ? &m_outputPose : nullptr;
  }

 private:
  bool IsOff() const { return GetIsDisabled() || !GetRealFinalNode(); }
  // Points 'link' at 'node', moving the pose reader the link counts as from the old node to it.
  static void Relink(BlendSetupNode*& link, BlendSetupNode* node) {
    CountPoseReader(link, -1);
    link = node;
    CountPoseReader(node, 1);
  }

  BlendSetupNode* m_finalNode = nullptr;
  BlendSetupNode* m_virtualFinalNode = nullptr;
  Pose m_outputPose;
};

}  // namespace AnimKit
