#pragma once
// GCLib::AntennaBehaviour: up to three whip antennas ("AntennaA", "AntennaB", "AntennaC", each of the
// bones "BONE_ANTENNA_00" (base) to "BONE_ANTENNA_03") sway as the vehicle moves: a longitudinal and a
// lateral damped spring per antenna follow how far its foot moved along the vehicle's forward and side
// axes, and their deflection bends every bone by an equal share. A part "Damaged Antenna" damaged
// beyond half breaks the antennas off (the "AntennaRoot" item is hidden, the poses freeze) until it
// is repaired. Each antenna's tuning is published as "Physics.AntennaA", "B" and "C".
#include "gclib/behaviours/AntennaPhysics.h"
#include "gclib/component/ItemDamageSwitch.h"
#include "gclib/behaviours/GraphicBehaviour.h"
#include "genericlib/math/GMatrix.h"

class DamageComponent;

namespace KIV {
class CObject3d;
}

namespace GCLib {

class GraphicItem;

class AntennaBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0x8BD1E4A2u;
  static constexpr int kAntennas = 3;
  static constexpr int kBones = 4;
  static constexpr float kBreakDamage = 0.5f;

  struct Antenna {
    bool enabled = false;
    bool restart = true;
    AntennaSpring longitudinal, lateral;
    KIV::CObject3d* bones[kBones] = {nullptr, nullptr, nullptr, nullptr};
    KIV::GMatrix rest[kBones] = {KIV::GMatrix::IDENTITY, KIV::GMatrix::IDENTITY, KIV::GMatrix::IDENTITY,
                                 KIV::GMatrix::IDENTITY};
    float bend = 1.0f;    // 1 / the bones found
    float length = 1.0f;  // from the base to the tip
    KIV::GVector3 reference{0, 0, 0};  // the foot, in the vehicle's frame
    KIV::GVector3 last{0, 0, 0};       // the foot's last world position
    AntennaPhysicData data;   // the published tuning
    AntennaPhysicData sound;  // the last tuning that kept the step finite
  };

  AntennaBehaviour();
  ~AntennaBehaviour() override;
  AntennaBehaviour(const AntennaBehaviour&) = delete;
  AntennaBehaviour& operator=(const AntennaBehaviour&) = delete;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  // Every spring starts again; the antennas are whole.
  void Reset() override;
  void SetGameObject(void* gameObject) override;
  void ClearGameObject() override { m_pDamage = nullptr; }
  void Update(BehaviourInput* input) override;

  void BindDamage(const DamageComponent* damage) { m_pDamage = damage; }
  const Antenna& GetAntenna(int i) const { return m_Antennas[i]; }
  Antenna& GetAntenna(int i) { return m_Antennas[i]; }
  bool IsDamaged() const { return m_rootSwitch.IsDamaged(); }
  const ItemDamageSwitch& GetRootSwitch() const { return m_rootSwitch; }
  // The registry names of the tuning blocks.
  static const char* const kRegistryNames[kAntennas];

 private:
  void SetupAntenna(Antenna& antenna, const GraphicItem* item, const KIV::GVector3& root);

  Antenna m_Antennas[kAntennas];
  const DamageComponent* m_pDamage = nullptr;
  // The "AntennaRoot" item between its intact and its broken-off form; it also holds whether the
  // antennas are broken when the vehicle has no such item.
  ItemDamageSwitch m_rootSwitch;
  int m_iUpdates = 0;  // counts the updates, for the sway's log every second
};

}  // namespace GCLib
