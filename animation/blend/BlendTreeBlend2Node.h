#pragma once
// Blends "Pose 1" towards "Pose 2" by a weight, optionally additively and optionally only on the
// nodes of a mask, synchronising the two inputs' play times.
#include "animation/actor/Pose.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupUniqueData.h"
#include "animation/mcore/Array.h"

namespace AnimKit {

class Blend2UniqueData;

class BlendTreeBlend2Node : public BlendSetupNode {
 public:
  static constexpr uint32_t TYPE_ID = 4;
  enum : uint32_t { INPUTPORT_POSE_A = 0, INPUTPORT_POSE_B = 1, INPUTPORT_WEIGHT = 2, OUTPUTPORT_POSE = 0 };
  enum : uint32_t { ATTRIB_SYNC = 0, ATTRIB_EVENTMODE = 1, ATTRIB_MASK = 2, ATTRIB_ADDITIVE = 3 };

  // The inputs a weight selects: A alone or A blended towards B by the weight, with the ports
  // whose poses they show (portB only with a B).
  struct Pick {
    BlendSetupNode* nodeA = nullptr;
    BlendSetupNode* nodeB = nullptr;
    uint32_t portA = INPUTPORT_POSE_A;
    uint32_t portB = INPUTPORT_POSE_B;
    float weight = 0.0f;
  };

  BlendTreeBlend2Node(BlendSetup* blendSetup, const char* name);

  void RegisterAttributes() override;
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendTreeBlend2Node"; }
  const char* GetPaletteName() const override { return "Blend Two"; }
  uint32_t GetPaletteCategory() const override { return 1; }
  uint32_t GetVisualColor() const override { return 0xFF9F51FFu; }
  bool GetSupportsDisable() const override { return true; }
  bool HasOutputPose() const override { return true; }
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  // Old files stored a bool "syncMotions": true is event track sync, false none.
  bool ConvertAttribute(int32_t index, const MCore::Attribute* attribute, const char* internalName) override;
  // The mask is resolved again in every instance that has a record of this node.
  void OnUpdateAttributes() override;

  void InitForInstance(BlendSetupInstance* instance) override;
  void UpdateUniqueData(BlendSetupInstance* instance) override;
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  void TopDownUpdate(BlendSetupInstance* instance, float timeDelta) override;
  void PostUpdate(BlendSetupInstance* instance, float timeDelta) override;
  void UpdateMotionExtractionDelta(BlendSetupInstance* instance) override;
  void Output(BlendSetupInstance* instance) override;
  void CopyOutputPose(Pose& pose) override { pose = m_outputPose; }
  Pose* GetRewrittenOutputPose() override { return &m_outputPose; }

  // The weight on the "Weight" input clamped to [0, 1]; 0 unconnected or not a finite number.
  float ReadWeight() const;
  // The inputs for the weight read now. The instance's record keeps the pick with the weight, the
  // mask's use and the input stamp it was made for, and it is made again only when one of them
  // differs: every pass of a frame asks, mostly with the same weight.
  Pick FindBlendNodes(BlendSetupInstance* instance) const;

 private:
  Blend2UniqueData* Data(BlendSetupInstance* instance) const;
  Pick PickFor(float weight, bool masked) const;
  BlendSetupNode* SourceAt(uint32_t port) const;
  const Pose* PoseAt(uint32_t port) const;
  uint32_t GetIntAttribute(uint32_t index) const;
  bool IsAdditive() const;
  void ResolveMask(BlendSetupInstance* instance, Blend2UniqueData& data) const;

  Pose m_outputPose;
};

class Blend2UniqueData : public NodeUniqueData {
 public:
  explicit Blend2UniqueData(BlendSetupObject* object) : NodeUniqueData(object) {}
  MCore::Array<int32_t> maskNodeIndices{560};
  BlendSetupNode* lastMaster = nullptr;
  bool maskDirty = true;
  KeptPick<BlendTreeBlend2Node::Pick> kept;

 protected:
  void WriteFields(UniqueDataWriter& out) const override;
  void ReadFields(UniqueDataReader& in) override;
};

}  // namespace AnimKit
