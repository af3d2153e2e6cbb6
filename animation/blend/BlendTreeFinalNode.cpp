/*
 * Passes the work on to the one connected source and mirrors its timing and trajectory delta in
 * this node's own record. The pose is not mirrored: Output leaves it in the source and
 * CopyOutputPose fetches it from there, so Output has to run first.
 */
#include "animation/blend/BlendTreeFinalNode.h"

#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupNodeConnection.h"
#include "animation/blend/BlendSetupUniqueData.h"

namespace AnimKit {

BlendTreeFinalNode::BlendTreeFinalNode(BlendSetup* blendSetup) : BlendSetupNode(blendSetup, nullptr) {
  SetNumInputPorts(1);
  SetInputPort("Input Pose", 0, AttributePose::TYPE_ID_VALUE, PORTID_INPUT_POSE);
}

BlendSetupNode* BlendTreeFinalNode::Source() const {
  return GetNumConnections() > 0 ? GetConnection(0)->GetSourceNode() : nullptr;
}

void BlendTreeFinalNode::Update(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_UPDATE)) {
    return;
  }
  NodeUniqueData* own = FindUniqueNodeData(instance);
  BlendSetupNode* source = Source();
  if (source) {
    source->Update(instance, timeDelta);
    // The source is updated before this, as the copy takes the timing it has just worked out. A
    // node without a record still updates its source.
    if (own) {
      own->CopyTimingFrom(instance, source);
    }
  } else if (own) {
    own->ResetTiming();
  }
}

void BlendTreeFinalNode::UpdateMotionExtractionDelta(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_MOTIONEXTRACTION)) {
    return;
  }
  NodeUniqueData* own = FindUniqueNodeData(instance);
  BlendSetupNode* source = Source();
  const NodeUniqueData* from = nullptr;
  if (source) {
    source->UpdateMotionExtractionDelta(instance);
    from = source->FindUniqueNodeData(instance);
  }
  if (own) {
    // The source may have no record for this instance; the delta is then a default Transform, as
    // it is without a source.
    own->SetTrajectoryDelta(from ? from->GetTrajectoryDelta() : Transform());
  }
}

void BlendTreeFinalNode::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  if (BlendSetupNode* source = Source()) {
    source->Output(instance);
  } else {
    OutputBindPose(instance, m_outputPose);
  }
}

BlendSetupNode* BlendTreeFinalNode::PoseSource() const {
  BlendSetupNode* source = Source();
  return source && source->HasOutputPose() ? source : nullptr;
}

void BlendTreeFinalNode::CopyOutputPose(Pose& pose) {
  if (BlendSetupNode* source = PoseSource()) {
    source->CopyOutputPose(pose);
  } else {
    pose = m_outputPose;
  }
}

}  // namespace AnimKit
