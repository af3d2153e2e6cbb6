/*
 * Runs a nested graph as if it were one node, by sending its passes to the node that
 * GetRealFinalNode() picks. Update, the passes after it and Output each test and set a flag of
 * their own on the instance, so a repeated call does nothing while that flag is set. Timing is
 * copied up from the final node in Update, and the pose is taken or copied from it in Output.
 * While the tree is off, Update resets the timing, PostUpdate empties the events and Output gives
 * the bind pose.
 */
#include "animation/blend/BlendTree.h"

#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupUniqueData.h"
#include "animation/blend/BlendTreeFinalNode.h"

namespace AnimKit {

BlendTree::BlendTree(BlendSetup* blendSetup, const char* name) : BlendSetupNode(blendSetup, name) {
  SetNumOutputPorts(1);
  SetOutputPortAsPose("Output Pose", 0, &m_outputPose, PORTID_OUTPUT_POSE);
}

BlendSetupNode* BlendTree::GetRealFinalNode() const {
  // The virtual node wins even with nothing connected to it; the connection test applies to the
  // final node alone.
  if (m_virtualFinalNode) {
    return m_virtualFinalNode;
  }
  return m_finalNode && m_finalNode->GetNumConnections() > 0 ? m_finalNode : nullptr;
}

void BlendTree::OnRemoveNode(BlendSetup* blendSetup, BlendSetupNode* node) {
  // One node can be behind both links, so each is tested by itself. Relink also takes back the
  // pose reader count, which a plain assignment of null would leave on the old node.
  if (node == m_virtualFinalNode) {
    Relink(m_virtualFinalNode, nullptr);
  }
  if (node == m_finalNode) {
    Relink(m_finalNode, nullptr);
  }
  BlendSetupNode::OnRemoveNode(blendSetup, node);
}

void BlendTree::Update(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_UPDATE)) {
    return;
  }
  NodeUniqueData* own = FindUniqueNodeData(instance);
  if (IsOff()) {
    if (own) {
      own->ResetTiming();
    }
    return;
  }
  // Not null here, because IsOff() has already returned for a tree without a real final node. The
  // child updates first, so the timing copied up is that of this update.
  BlendSetupNode* real = GetRealFinalNode();
  real->Update(instance, timeDelta);
  if (own) {
    own->CopyTimingFrom(instance, real);
  }
}

void BlendTree::TopDownUpdate(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_TOPDOWNUPDATE)) {
    return;
  }
  BlendSetupNode* real = GetRealFinalNode();
  if (!real) {
    return;
  }
  // Syncing is skipped when the instance has no record of the tree, but the child's own pass runs
  // either way.
  if (const NodeUniqueData* own = FindUniqueNodeData(instance)) {
    SyncChild(instance, this, real, *own);
  }
  real->TopDownUpdate(instance, timeDelta);
}

void BlendTree::PostUpdate(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_POSTUPDATE)) {
    return;
  }
  NodeUniqueData* own = FindUniqueNodeData(instance);
  if (IsOff()) {
    if (own) {
      own->GetEventBuffer().Clear();
    }
    return;
  }
  PostUpdateFrom(GetRealFinalNode(), instance, timeDelta);
}

void BlendTree::UpdateMotionExtractionDelta(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_MOTIONEXTRACTION)) {
    return;
  }
  TakeMotionExtractionFrom(GetRealFinalNode(), instance);
}

void BlendTree::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  if (IsOff()) {
    OutputBindPose(instance, m_outputPose);
    return;
  }
  BlendSetupNode* real = GetRealFinalNode();
  real->Output(instance);
  // A final node hands on its source's pose, which the tree takes when nothing else reads it.
  BlendSetupNode* source =
      real->GetType() == BlendTreeFinalNode::TYPE_ID ? static_cast<BlendTreeFinalNode*>(real)->PoseSource() : nullptr;
  // The plain copy below serves a final node of another type, one without a source, and a source
  // that offers no rewritten pose.
  if (const Pose* pose = source ? source->GetRewrittenOutputPose() : nullptr) {
    TakeOrCopy(source, *pose, m_outputPose);
  } else {
    real->CopyOutputPose(m_outputPose);
  }
}

void BlendTree::Rewind(BlendSetupInstance* instance) {
  // Rewinds all children, including those that do not lead to the final node.
  for (uint32_t i = 0; i < GetNumChildNodes(); ++i) {
    GetChildNode(i)->Rewind(instance);
  }
  BlendSetupNode::Rewind(instance);
}

void BlendTree::SetUniqueDataFlagsRecursive(BlendSetupInstance* instance, uint32_t mask, bool enable) {
  if (enable) {
    instance->EnableObjectFlags(this, mask);
  } else {
    instance->DisableObjectFlags(this, mask);
  }
  if (BlendSetupNode* real = GetRealFinalNode()) {
    real->SetUniqueDataFlagsRecursive(instance, mask, enable);
  }
}

}  // namespace AnimKit
