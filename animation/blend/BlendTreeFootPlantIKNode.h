#pragma once
// Keeps both feet on the ground: rays cast down from each leg through the event manager's
// handlers find the ground, a leg whose foot would sink below it is bent with the two-bone solve,
// and the pelvis can move so that the feet reach. Without a handler that reports hits the pose
// passes unchanged.
#include <cstdint>

#include "animation/actor/Pose.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupUniqueData.h"
#include "animation/mcore/Array.h"
#include "animation/mcore/Matrix.h"

namespace AnimKit {

struct FootPlantLeg {
  int32_t hip = -1;
  int32_t knee = -1;
  int32_t foot = -1;
  int32_t endEffector = -1;
  int32_t bendDir = -1;
  MCore::Array<uint32_t> effectorChain{560};
  MCore::Array<uint32_t> bendDirChain{560};
  MCore::Array<uint32_t> effectorList{560};
  bool valid = false;
};

class FootPlantIKUniqueData : public NodeUniqueData {
 public:
  explicit FootPlantIKUniqueData(BlendSetupObject* object) : NodeUniqueData(object) {}
  FootPlantLeg legs[2];
  int32_t pelvis = -1;
  bool needsLookup = true;

 protected:
  // Node indices and lists belong to the actor at hand: a loaded record looks them up again.
  void WriteFields(UniqueDataWriter& out) const override;
  void ReadFields(UniqueDataReader& in) override;
};

class BlendTreeFootPlantIKNode : public BlendSetupNode {
 public:
  static constexpr uint32_t TYPE_ID = 0x2253;
  // Input index and port id differ for the two number inputs.
  enum : uint32_t { INPUTPORT_POSE = 0, INPUTPORT_FOOTOFFSET = 1, INPUTPORT_WEIGHT = 2, OUTPUTPORT_POSE = 0 };
  enum : uint32_t { PORTID_FOOTOFFSET = 2, PORTID_WEIGHT = 1 };
  enum : uint32_t {
    ATTRIB_LEFTFOOT = 0,
    ATTRIB_LEFTENDEFFECTOR = 1,
    ATTRIB_LEFTBENDDIR = 2,
    ATTRIB_RIGHTFOOT = 3,
    ATTRIB_RIGHTENDEFFECTOR = 4,
    ATTRIB_RIGHTBENDDIR = 5,
    ATTRIB_PELVIS = 6,
    ATTRIB_DISPLACEPELVIS = 7,
  };

  BlendTreeFootPlantIKNode(BlendSetup* blendSetup, const char* name);
  uint32_t GetType() const override { return TYPE_ID; }
  const char* GetTypeString() const override { return "BlendTreeFootPlantIKNode"; }
  const char* GetPaletteName() const override { return "FootPlant IK"; }
  uint32_t GetPaletteCategory() const override { return 2; }
  uint32_t GetVisualColor() const override { return 0xFFFF0000u; }
  bool HasOutputPose() const override { return true; }
  bool HasOutputPorts() const override { return true; }
  bool GetSupportsDisable() const override { return true; }
  void RegisterAttributes() override;
  BlendSetupObject* CreateNew(BlendSetup* blendSetup) override;
  void UpdateUniqueData(BlendSetupInstance* instance) override;
  void InitForInstance(BlendSetupInstance* instance) override;
  void Output(BlendSetupInstance* instance) override;
  void CopyOutputPose(Pose& pose) override { pose = m_outputPose; }

 private:
  FootPlantIKUniqueData* Data(BlendSetupInstance* instance) const;
  void LookUp(BlendSetupInstance* instance, FootPlantIKUniqueData& d) const;
  // A ray from 'from' straight down along the up axis to 'downTo' (its up component); false
  // without a hit.
  static bool CastDown(ActorInstance* actor, const MCore::Vector3& from, float downTo, MCore::Vector3& hit);
  void PlantLeg(ActorInstance* actor, FootPlantLeg& leg, const Pose* input, float offset, float weight);

  Pose m_outputPose;
  MCore::Array<MCore::Matrix> m_locals{560};
  MCore::Array<MCore::Matrix> m_globals{560};
};

}  // namespace AnimKit
