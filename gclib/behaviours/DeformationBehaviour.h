#pragma once
// GCLib::DeformationBehaviour: bends the skinned body of a vehicle by the offsets of the vehicle's
// deformation data. Binding finds, for each 3D object of the behaviour's items, the deformable
// element the data keeps for it and maps each offset point to the nearest skin bone; an update
// hands the current offsets to every bound element when the data says they changed, or once after
// a reset (which puts every element back at rest).
#include "gclib/behaviours/GraphicBehaviour.h"
#include "kiv/core/GrowableArray.h"

class DeformableElement;

namespace Physics {
class Vehicle;
class VehicleDeformation;
}  // namespace Physics

namespace GCLib {

class DeformationBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0x1CA9F504u;
  // A point farther than this from every bone moves none.
  static constexpr float kBoneSearchStart = 1000000.0f;

  DeformationBehaviour() = default;
  ~DeformationBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  // Puts every bound element at rest; the next update applies the current offsets again.
  void Reset() override;
  // The vehicle's physics and its deformation data.
  void SetGameObject(void* gameObject) override;
  void ClearGameObject() override;
  void Update(BehaviourInput* input) override;

  void SetVehicle(Physics::Vehicle* vehicle) { m_pVehicle = vehicle; }
  Physics::Vehicle* GetVehicle() const { return m_pVehicle; }
  // Releases the bound elements, then binds the data's elements of the items' objects (null: binds
  // none). A skinned object whose bone count differs from the data's offset points ends the binding.
  void BindDeformation(Physics::VehicleDeformation* deformation);
  // The vehicle's set-up side: gives the data an element for each skinned object of the items that
  // it does not deform yet (the body the physics bends); the number added.
  int AddSkinnedObjects(Physics::VehicleDeformation* deformation) const;
  const KIV::CGrowableArray<DeformableElement*>& GetElements() const { return m_Elements; }
  bool IsRestartPending() const { return m_bRestart; }

 private:
  void ReleaseElements();

  Physics::Vehicle* m_pVehicle = nullptr;
  KIV::CGrowableArray<DeformableElement*> m_Elements;
  bool m_bRestart = false;
  int m_iVehicle = -1;
  float m_fLoggedLargest = 0.0f;  // the largest offset last told (nothing told while the body is straight)
};

}  // namespace GCLib
