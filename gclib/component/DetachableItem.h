#pragma once
// GCLib::DetachableItem: parts that ride with an anchor until they come off (a number plate, a
// mudguard). While attached the "Dummy" objects take the "Anchor" object's world matrix; once the
// attachable-part module reports the part detached they take the simulated part's matrix; a hidden
// part is moved out of sight. GCLib::DetachableParticleItem adds the particle emitters among its
// "Dummy" objects, which puff for ten updates when the part comes off.
#include "gclib/component/GraphicItem.h"
#include "gclib/component/KeptBufferController.h"

namespace KIV::Particle {
class Emitter;
}

namespace GCLib {

class IAttachablePartObserver {
 public:
  virtual ~IAttachablePartObserver() = default;
  virtual void OnAttachChanged(bool attached) = 0;
  virtual void SetDetached(bool detached) = 0;
};

class DetachableItem : public GraphicItem, public IAttachablePartObserver {
 public:
  static constexpr KIV::uint32 kClassId = 0x7C907942u;

  DetachableItem();
  ~DetachableItem() override;
  // False without the anchor or without a part.
  bool Setup() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  virtual void Reset() {}
  virtual void Update(const KIV::GMatrix& parent);

  void OnAttachChanged(bool attached) override;
  void SetDetached(bool detached) override { m_bDetached = detached; }
  // The anchor or a part whose entry is taken out is let go: the component may free a removed object.
  void RemoveObjectEntry(int index) override;

  // What the attachable-part module hands over each frame.
  void SetPartMatrix(const KIV::GMatrix& matrix) { m_PartMatrix = matrix; }
  void SetPartHidden(bool hidden) { m_bHidden = hidden; }
  void SetParentMatrixApplies(bool applies) { m_bParentApplies = applies; }
  bool IsDetached() const { return m_bDetached; }
  int GetPartCount() const { return m_Parts.Count(); }
  KIV::CObject3d* GetAnchor() const { return m_pAnchor; }

 protected:
  // Each part stores through its object's controller kept counted, renewed once the object replaced it.
  using Part = ControlledObject;

  bool m_bParentApplies = true;
  bool m_bDetached = false;
  bool m_bHidden = false;
  KIV::CObject3d* m_pAnchor = nullptr;
  // The anchor's entry was taken out: an attached part then stays where it was last stored.
  bool m_bAnchorGone = false;
  KIV::CGrowableArray<Part> m_Parts;
  KIV::GMatrix m_PartMatrix = KIV::GMatrix::IDENTITY;
};

class DetachableParticleItem : public DetachableItem {
 public:
  // Registered apart from the plain item, but answering the plain item's class.
  static constexpr KIV::uint32 kRegistryKey = 0x8A2DE0A8u;
  static constexpr int kPuffUpdates = 10;
  static constexpr float kPuffRate = 50.0f;

  DetachableParticleItem();
  ~DetachableParticleItem() override;
  bool Setup() override;
  void Reset() override;
  void Update(const KIV::GMatrix& parent) override;
  void OnAttachChanged(bool attached) override;

  int GetEmitterCount() const { return m_Emitters.Count(); }
  int GetPuffCounter() const { return m_iPuff; }

 private:
  void SetRates(float rate);
  // An emitter among the parts goes with its entry.
  void RemoveObjectEntry(int index) override;

  KIV::CGrowableArray<KIV::Particle::Emitter*> m_Emitters;
  int m_iPuff = -1;
};

// Registers the vehicle item classes with the item registry (done at start-up; safe again).
void RegisterVehicleItems();

}  // namespace GCLib
