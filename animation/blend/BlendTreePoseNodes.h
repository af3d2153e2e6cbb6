/*
 * Declares four graph nodes built on one pattern: each owns a single Pose, and CopyOutputPose
 * hands that pose to the caller. State that belongs to one running instance goes into a record
 * derived from NodeUniqueData instead, and the mask and switch nodes each have such a record.
 * CopyOutputPose takes no instance, so it gives whatever the node's pose holds at that moment;
 * Output has to have run for the wanted instance first.
 */
#pragma once
// Nodes that produce or route whole poses without blending them: a motion sampled at a chosen
// normalised time, the bind pose, a pose assembled from up to four masked inputs, and one of ten
// inputs picked by a decision value.
#include <cstdint>

#include "animation/actor/Pose.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupUniqueData.h"

namespace AnimKit {

class BlendTreeMotionFrameNode : public BlendSetupNode {
 public:
  static constexpr uint32_t TYPE_ID = 24;
  // Inputs and outputs are counted separately, which is why the motion input and the pose output
  // can both be 0.
  enum : uint32_t { INPUTPORT_MOTION = 0, INPUTPORT_TIME = 1, OUTPUTPORT_POSE = 0 };
  enum : uint32_t { ATTRIB_TIMEVALUE = 0 };

  BlendTreeMotionFrameNode(BlendSetup* blendSetup, const char* name);
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendTreeMotionFrameNode"; }
  const char* GetPaletteName() const override { return "Motion Frame"; }
  uint32_t GetPaletteCategory() const override { return 0; }
  uint32_t GetVisualColor() const override { return 0xFF32C832u; }
  bool HasOutputPose() const override { return true; }
  bool HasOutputPorts() const override { return true; }
  void RegisterAttributes() override;
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  void InitForInstance(BlendSetupInstance* instance) override;
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  void Output(BlendSetupInstance* instance) override;
  void PostUpdate(BlendSetupInstance* instance, float timeDelta) override;
  void UpdateMotionExtractionDelta(BlendSetupInstance* instance) override;
  void CopyOutputPose(Pose& pose) override { pose = m_outputPose; }
  // The "Time" input clamped to 0..1 when connected, else the attribute as stored.
  float GetNormalizedTime() const;

 private:
  Pose m_outputPose;
};

// A pure source: it declares no input port, no attribute and no per-instance record, and so
// overrides none of the update methods. It is the one class here that overrides CanActAsState.
class BlendTreeBindPoseNode : public BlendSetupNode {
 public:
  static constexpr uint32_t TYPE_ID = 23;
  enum : uint32_t { OUTPUTPORT_POSE = 0 };

  BlendTreeBindPoseNode(BlendSetup* blendSetup, const char* name);
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendTreeBindPoseNode"; }
  const char* GetPaletteName() const override { return "Bind Pose"; }
  uint32_t GetPaletteCategory() const override { return 0; }
  uint32_t GetVisualColor() const override { return 0xFF32C832u; }
  bool HasOutputPose() const override { return true; }
  bool HasOutputPorts() const override { return true; }
  bool CanActAsState() const override { return true; }
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  void InitForInstance(BlendSetupInstance* instance) override;
  void Output(BlendSetupInstance* instance) override;
  void CopyOutputPose(Pose& pose) override { pose = m_outputPose; }

 private:
  Pose m_outputPose;
};

class PoseMaskUniqueData : public NodeUniqueData {
 public:
  explicit PoseMaskUniqueData(BlendSetupObject* object) : NodeUniqueData(object) {}
  // One list of node indices for each pose input, so the length has to stay equal to NUM_POSES in
  // BlendTreeMaskNode. The initialiser spells out all four elements because an element left off
  // would be built without the argument the others receive.
  MCore::Array<int32_t> masks[4] = {MCore::Array<int32_t>(560), MCore::Array<int32_t>(560), MCore::Array<int32_t>(560),
                                    MCore::Array<int32_t>(560)};
  // Starts true, so a new record marks its lists as still to be resolved.
  bool masksDirty = true;

 protected:
  // The node lists are resolved again against the actor after a load, not trusted from the save.
  void WriteFields(UniqueDataWriter& out) const override;
  // Values come off the reader in sequence, so this has to consume exactly what WriteFields put
  // out, in the same order; otherwise whatever is read next is shifted.
  void ReadFields(UniqueDataReader& in) override;
};

class BlendTreeMaskNode : public BlendSetupNode {
 public:
  static constexpr uint32_t TYPE_ID = 22;
  enum : uint32_t { NUM_POSES = 4, OUTPUTPORT_POSE = 0 };
  // The mask attributes take 0 to 3, one for each of the four poses, and the event attributes
  // start at 4. Input 2 therefore has its mask at 2 and its events at 6. Raising NUM_POSES without
  // moving ATTRIB_EVENTS0 would make the two ranges overlap.
  enum : uint32_t { ATTRIB_MASK0 = 0, ATTRIB_EVENTS0 = 4 };

  BlendTreeMaskNode(BlendSetup* blendSetup, const char* name);
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendTreeMaskNode"; }
  const char* GetPaletteName() const override { return "Pose Mask"; }
  uint32_t GetPaletteCategory() const override { return 1; }
  uint32_t GetVisualColor() const override { return 0xFF32C832u; }
  bool HasOutputPose() const override { return true; }
  bool HasOutputPorts() const override { return true; }
  void RegisterAttributes() override;
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  void OnUpdateAttributes() override;
  void InitForInstance(BlendSetupInstance* instance) override;
  void UpdateUniqueData(BlendSetupInstance* instance) override;
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  void Output(BlendSetupInstance* instance) override;
  void PostUpdate(BlendSetupInstance* instance, float timeDelta) override;
  void UpdateMotionExtractionDelta(BlendSetupInstance* instance) override;
  void CopyOutputPose(Pose& pose) override { pose = m_outputPose; }

 private:
  PoseMaskUniqueData* Data(BlendSetupInstance* instance) const;
  // Const on the node: the resolved lists go into the record passed in, because the same node
  // names can stand for different indices on another instance's actor.
  void ResolveMasks(BlendSetupInstance* instance, PoseMaskUniqueData& data) const;

  Pose m_outputPose;
};

class PoseSwitchUniqueData : public NodeUniqueData {
 public:
  explicit PoseSwitchUniqueData(BlendSetupObject* object) : NodeUniqueData(object) {}
  // No port has this value, as PickPort stays within 0 to 9, so a new record cannot be mistaken
  // for one that already chose port 0.
  int32_t lastDecision = -1;

 protected:
  void WriteFields(UniqueDataWriter& out) const override;
  void ReadFields(UniqueDataReader& in) override;
};

// The choice takes two steps: a decision number becomes a port index, and the port index becomes a
// source node. Neither helper takes an instance, so the result follows what the decision input
// holds at the time of the call.
class BlendTreePoseSwitchNode : public BlendSetupNode {
 public:
  static constexpr uint32_t TYPE_ID = 20;
  // The pose inputs fill ports 0 to 9 and the decision comes right after them, so
  // INPUTPORT_DECISION has to move together with NUM_POSES.
  enum : uint32_t { NUM_POSES = 10, INPUTPORT_DECISION = 10, OUTPUTPORT_POSE = 0 };

  BlendTreePoseSwitchNode(BlendSetup* blendSetup, const char* name);
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendTreePoseSwitchNode"; }
  const char* GetPaletteName() const override { return "Pose Switch"; }
  uint32_t GetPaletteCategory() const override { return 4; }
  uint32_t GetVisualColor() const override { return 0xFF9F51FFu; }
  bool HasOutputPose() const override { return true; }
  bool HasOutputPorts() const override { return true; }
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  void InitForInstance(BlendSetupInstance* instance) override;
  void UpdateUniqueData(BlendSetupInstance* instance) override;
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  void TopDownUpdate(BlendSetupInstance* instance, float timeDelta) override;
  void PostUpdate(BlendSetupInstance* instance, float timeDelta) override;
  void UpdateMotionExtractionDelta(BlendSetupInstance* instance) override;
  void Output(BlendSetupInstance* instance) override;
  void CopyOutputPose(Pose& pose) override { pose = m_outputPose; }
  // The decision truncated toward zero into 0..9 (not a number: 0).
  static uint32_t PickPort(float decision);
  // The source of the chosen pose port, null when the decision or that port is unconnected.
  BlendSetupNode* FindChosenSource(uint32_t* outPort = nullptr) const;

 private:
  Pose m_outputPose;
};

}  // namespace AnimKit
