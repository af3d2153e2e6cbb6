#pragma once
// Turns one bone (a head, an eye) so that its forward axis points at a goal, optionally within
// swing and twist limits, following the goal with a speed-controlled lag, and blends the result
// with the incoming pose by a weight.
#include <cstdint>

#include "animation/actor/Pose.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupUniqueData.h"
#include "animation/mcore/Array.h"
#include "animation/mcore/Matrix.h"

namespace AnimKit {

class LookAtUniqueData : public NodeUniqueData {
 public:
  explicit LookAtUniqueData(BlendSetupObject* object) : NodeUniqueData(object) {}
  MCore::Array<uint32_t> parentChain{560};
  MCore::Quaternion rotation;
  float timeStep = 0.0f;
  int32_t nodeIndex = -1;
  bool needsLookup = true;
  bool found = false;
  bool firstFrame = true;

 protected:
  // The followed rotation and time step are kept; the node and its chain are looked up again.
  void WriteFields(UniqueDataWriter& out) const override;
  void ReadFields(UniqueDataReader& in) override;
};

class BlendTreeLookAtNode : public BlendSetupNode {
 public:
  static constexpr uint32_t TYPE_ID = 0x40360;
  enum : uint32_t { INPUTPORT_POSE = 0, INPUTPORT_GOALPOS = 1, INPUTPORT_WEIGHT = 2, OUTPUTPORT_POSE = 0 };
  enum : uint32_t {
    ATTRIB_NODE = 0,
    ATTRIB_CONSTRAINTROTATION = 1,
    ATTRIB_LIMITANGLES = 2,
    ATTRIB_POSTROTATION = 3,
    ATTRIB_SPEED = 4,
    ATTRIB_ENABLECONSTRAINTS = 5,
    ATTRIB_VIZCONSTRAINTS = 6,
  };

  BlendTreeLookAtNode(BlendSetup* blendSetup, const char* name);
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendTreeLookAtNode"; }
  const char* GetPaletteName() const override { return "LookAt"; }
  uint32_t GetPaletteCategory() const override { return 2; }
  uint32_t GetVisualColor() const override { return 0xFFFF0000u; }
  bool HasOutputPose() const override { return true; }
  bool HasOutputPorts() const override { return true; }
  bool GetSupportsDisable() const override { return true; }
  void RegisterAttributes() override;
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  void OnUpdateAttributes() override {}
  void UpdateUniqueData(BlendSetupInstance* instance) override;
  void InitForInstance(BlendSetupInstance* instance) override;
  void Update(BlendSetupInstance* instance, float timeDelta) override;
  void Output(BlendSetupInstance* instance) override;
  void CopyOutputPose(Pose& pose) override { pose = m_outputPose; }

  // A swing (two rotation-vector components, radians) into the ellipse of half-axes ha, hb: a
  // point outside moves to the nearest point on it; with a half-axis within 0.05 rad each
  // component is clamped to its own half-axis instead.
  static void ClampSwing(float& a, float& b, float ha, float hb);
  // The world orientation sending the coordinate system's forward axis from p towards the goal,
  // its up axis as close as possible to world up; false when the goal is at p.
  static bool AimRotation(const MCore::Vector3& p, const MCore::Vector3& goal, MCore::Matrix& out);

 private:
  LookAtUniqueData* Data(BlendSetupInstance* instance) const;
  void LookUp(BlendSetupInstance* instance, LookAtUniqueData& d) const;
  // Applies the limits to an aimed world orientation.
  MCore::Matrix Constrain(const MCore::Matrix& aim, const MCore::Matrix& parentRotation, const MCore::Matrix& bindRotation) const;

  Pose m_outputPose;
  MCore::Array<MCore::Matrix> m_locals{560};
  MCore::Array<MCore::Matrix> m_globals{560};
};

}  // namespace AnimKit
