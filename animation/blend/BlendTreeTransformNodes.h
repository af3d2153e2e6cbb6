#pragma once
// Nodes that change one bone's local transform in the pose flowing through a blend tree: an offset
// picked between a minimum and a maximum by two inputs, or a rotation and translation accumulated
// over time at a speed the inputs steer.
#include <cstdint>

#include "animation/actor/Pose.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupUniqueData.h"

namespace AnimKit {

class TransformNodeUniqueData : public NodeUniqueData {
 public:
  explicit TransformNodeUniqueData(BlendSetupObject* object) : NodeUniqueData(object) {}
  int32_t nodeIndex = -1;
  bool needsLookup = true;
  bool found = false;

 protected:
  // The node index belongs to the actor at hand: a loaded record looks it up again.
  void WriteFields(UniqueDataWriter& out) const override;
  void ReadFields(UniqueDataReader& in) override;
};

class AccumTransformUniqueData : public NodeUniqueData {
 public:
  explicit AccumTransformUniqueData(BlendSetupObject* object) : NodeUniqueData(object) {}
  Transform accumulated;
  int32_t nodeIndex = -1;
  float timeStep = 0.0f;
  bool needsLookup = true;
  bool found = false;

 protected:
  void WriteFields(UniqueDataWriter& out) const override;
  void ReadFields(UniqueDataReader& in) override;
};

class BlendTreeTransformNode : public BlendSetupNode {
 public:
  static constexpr uint32_t TYPE_ID = 0x12345;
  enum : uint32_t { INPUTPORT_POSE = 0, INPUTPORT_TRANSLATION = 1, INPUTPORT_ROTATION = 2, INPUTPORT_SCALE = 3 };
  enum : uint32_t { OUTPUTPORT_POSE = 0 };
  enum : uint32_t {
    ATTRIB_NODE = 0,
    ATTRIB_MINTRANSLATION = 1,
    ATTRIB_MAXTRANSLATION = 2,
    ATTRIB_MINROTATION = 3,
    ATTRIB_MAXROTATION = 4,
    ATTRIB_MINSCALE = 5,
    ATTRIB_MAXSCALE = 6,
  };

  BlendTreeTransformNode(BlendSetup* blendSetup, const char* name);
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendTreeTransformNode"; }
  const char* GetPaletteName() const override { return "Transform"; }
  uint32_t GetPaletteCategory() const override { return 2; }
  uint32_t GetVisualColor() const override { return 0xFFFF0000u; }
  bool HasOutputPose() const override { return true; }
  bool HasOutputPorts() const override { return true; }
  void RegisterAttributes() override;
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  void InitForInstance(BlendSetupInstance* instance) override;
  void UpdateUniqueData(BlendSetupInstance* instance) override;
  void Output(BlendSetupInstance* instance) override;
  void CopyOutputPose(Pose& pose) override { pose = m_outputPose; }
  // The quaternion of Euler angles in radians (x, y, z), in the kit's order.
  static MCore::Quaternion EulerToQuaternion(const MCore::Vector3& radians);

 private:
  Pose m_outputPose;
};

class BlendTreeAccumTransformNode : public BlendSetupNode {
 public:
  static constexpr uint32_t TYPE_ID = 0x12346;
  enum : uint32_t { INPUTPORT_POSE = 0, INPUTPORT_TRANSLATION = 1, INPUTPORT_ROTATION = 2, INPUTPORT_SCALE = 3 };
  enum : uint32_t { OUTPUTPORT_POSE = 0 };
  enum : uint32_t {
    ATTRIB_NODE = 0,
    ATTRIB_TRANSLATEAXIS = 1,
    ATTRIB_ROTATEAXIS = 2,
    ATTRIB_SCALEAXIS = 3,
    ATTRIB_TRANSLATESPEED = 4,
    ATTRIB_ROTATESPEED = 5,
    ATTRIB_SCALESPEED = 6,
    ATTRIB_INVERTTRANSLATE = 7,
    ATTRIB_INVERTROTATE = 8,
    ATTRIB_INVERTSCALE = 9,
  };

  BlendTreeAccumTransformNode(BlendSetup* blendSetup, const char* name);
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendTreeAccumTransformNode"; }
  const char* GetPaletteName() const override { return "AccumTransform"; }
  uint32_t GetPaletteCategory() const override { return 2; }
  uint32_t GetVisualColor() const override { return 0xFFFF0000u; }
  bool HasOutputPose() const override { return true; }
  bool HasOutputPorts() const override { return true; }
  void RegisterAttributes() override;
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  void UpdateUniqueData(BlendSetupInstance* instance) override;
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  void Output(BlendSetupInstance* instance) override;
  void CopyOutputPose(Pose& pose) override { pose = m_outputPose; }

 private:
  Pose m_outputPose;
  // The axes last seen, shared by every instance: the first instance updated after a change
  // restarts its accumulation.
  int32_t m_lastAxes[3] = {0, 0, 0};
};

}  // namespace AnimKit
