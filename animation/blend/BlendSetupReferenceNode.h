#pragma once
// Outputs the pose of another node of the same blend setup, named in its attribute, by evaluating
// that node in a nested instance rooted at it; a reference that would evaluate this node again is
// refused (the bind pose instead).
#include <cstdint>

#include "animation/actor/Pose.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupUniqueData.h"

namespace AnimKit {

class ReferenceNodeUniqueData : public NodeUniqueData {
 public:
  explicit ReferenceNodeUniqueData(BlendSetupObject* object) : NodeUniqueData(object) {}
  // Destroys the nested instance.
  ~ReferenceNodeUniqueData() override;
  void DestroyNested();

  BlendSetupInstance* nested = nullptr;  // owned
  BlendSetupNode* excludedNode = nullptr;
  bool needsRebuild = true;

 protected:
  // The nested instance is live state: a loaded record builds it again at its next use.
  void WriteFields(UniqueDataWriter& out) const override;
  void ReadFields(UniqueDataReader& in) override;
};

class BlendSetupReferenceNode : public BlendSetupNode {
 public:
  static constexpr uint32_t TYPE_ID = 0xA0A;
  enum : uint32_t { OUTPUTPORT_POSE = 0 };
  enum : uint32_t { ATTRIB_REFNODE = 0 };

  BlendSetupReferenceNode(BlendSetup* blendSetup, const char* name);
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendSetupReferenceNode"; }
  const char* GetPaletteName() const override { return "Reference"; }
  uint32_t GetPaletteCategory() const override { return 0; }
  uint32_t GetVisualColor() const override { return 0xFF32C832u; }
  bool HasOutputPose() const override { return true; }
  bool HasOutputPorts() const override { return true; }
  void RegisterAttributes() override;
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  void OnUpdateAttributes() override;
  void OnRenamedNode(BlendSetup*, BlendSetupNode*, const char*) override {}
  void OnCreatedNode(BlendSetup* blendSetup, BlendSetupNode* node) override;
  void OnRemoveNode(BlendSetup* blendSetup, BlendSetupNode* node) override;
  void InitForInstance(BlendSetupInstance* instance) override;
  void UpdateUniqueData(BlendSetupInstance* instance) override;
  void Output(BlendSetupInstance* instance) override;
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  void TopDownUpdate(BlendSetupInstance* instance, float timeDelta) override;
  void PostUpdate(BlendSetupInstance* instance, float timeDelta) override;
  void UpdateMotionExtractionDelta(BlendSetupInstance* instance) override;
  void SetCurrentPlayTime(BlendSetupInstance* instance, float seconds) override;
  void SetPlaySpeed(BlendSetupInstance* instance, float factor) override;
  void Rewind(BlendSetupInstance* instance) override;
  void CopyOutputPose(Pose& pose) override { pose = m_outputPose; }
  // The nested instance of an instance (null when there is none).
  BlendSetupInstance* GetNestedInstance(BlendSetupInstance* instance) const;

 private:
  ReferenceNodeUniqueData* Data(BlendSetupInstance* instance) const;
  // Whether the node or a node below it carries this node's name.
  bool ContainsThisNode(BlendSetupNode* node) const;
  void Rebuild(BlendSetupInstance* instance, ReferenceNodeUniqueData& d);
  BlendSetupNode* NestedStart(BlendSetupInstance* instance) const;

  Pose m_outputPose;
};

}  // namespace AnimKit
