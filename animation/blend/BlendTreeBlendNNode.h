#pragma once
// Blends the two neighbouring connected pose inputs (of ten) that a weight in [0, 1] falls
// between, synchronising their play times and handing each its share of the weight.
#include <bit>

#include "animation/actor/Pose.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupUniqueData.h"

namespace AnimKit {

class BlendNUniqueData;

class BlendTreeBlendNNode : public BlendSetupNode {
 public:
  static constexpr uint32_t TYPE_ID = 0x13;
  static constexpr uint32_t NUM_POSES = 10;
  enum : uint32_t { INPUTPORT_WEIGHT = 10, OUTPUTPORT_POSE = 0 };
  enum : uint32_t { ATTRIB_SYNC = 0, ATTRIB_EVENTMODE = 1 };

  // The pair a weight selects: A and B (the same node at the ends), their ports and B's share.
  struct Pick {
    BlendSetupNode* nodeA = nullptr;
    BlendSetupNode* nodeB = nullptr;
    int32_t indexA = -1;
    int32_t indexB = -1;
    float weight = 0.0f;
  };

  BlendTreeBlendNNode(BlendSetup* blendSetup, const char* name);

  void RegisterAttributes() override;
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendTreeBlendNNode"; }
  const char* GetPaletteName() const override { return "Blend N"; }
  uint32_t GetPaletteCategory() const override { return 1; }
  uint32_t GetVisualColor() const override { return 0xFF9F51FFu; }
  bool GetSupportsDisable() const override { return true; }
  bool HasOutputPose() const override { return true; }
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  // Old files stored a bool "syncMotions": true is event track sync, false none.
  bool ConvertAttribute(int32_t index, const MCore::Attribute* attribute, const char* internalName) override;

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
  // The pair for the weight read now. A record keeps the pair with the weight and input stamp it
  // was found for, and it is searched again only when one of them differs: every pass of a frame
  // asks, mostly with the same weight.
  Pick FindBlendNodes(BlendNUniqueData* record = nullptr) const;

 private:
  BlendNUniqueData* Data(BlendSetupInstance* instance) const;
  Pick PickFor(float weight) const;
  BlendSetupNode* SourceAt(uint32_t port) const;
  // The connected pose inputs as bits, walked lowest port first: the passes visit the inputs in
  // port order and skip the unconnected ones.
  uint32_t PoseInputs() const { return GetConnectedInputMask() & ((1u << NUM_POSES) - 1u); }
  static uint32_t LowestPort(uint32_t bits) { return static_cast<uint32_t>(std::countr_zero(bits)); }
  const Pose* PoseAt(int32_t port) const;
  uint32_t GetIntAttribute(uint32_t index) const;

  Pose m_outputPose;
};

class BlendNUniqueData : public NodeUniqueData {
 public:
  explicit BlendNUniqueData(BlendSetupObject* object) : NodeUniqueData(object) {}
  int32_t lastIndexA = -1;
  int32_t lastIndexB = -1;
  KeptPick<BlendTreeBlendNNode::Pick> kept;

 protected:
  void WriteFields(UniqueDataWriter& out) const override;
  void ReadFields(UniqueDataReader& in) override;
};

}  // namespace AnimKit
