#pragma once
// The tuning records of the transmission tree: a root record family selected in data by its "type"
// key, a wheel leaf and a differential that joins two sub-trees. The vehicle record embeds three
// differential records and may point to a whole tree. The tree's parts (speeds, inertia, the torque
// split) are built from these records by the drivetrain.
#include "genericlib/CObjectId.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace NET {
class BitStream;
}

namespace Physics {

class Vehicle;
class Wheel;

class TransmissionPart {
 public:
  class Properties;

  virtual const CObjectId& GetClassID() const { return GetStaticClassID(); }
  virtual ~TransmissionPart() = default;
  // Speed (rad/s), slip (>= 0) and inertia of the sub-tree at this node's input.
  virtual float GetAngularVelocity() const = 0;
  virtual float GetSlip() const = 0;
  virtual float GetInertia() const = 0;
  virtual float GetReactionTorque() const = 0;
  virtual void AddTorque(float torque) = 0;
  virtual void SetAngularMomentum(float momentum) = 0;
  virtual void WriteNetState(NET::BitStream&) const {}
  virtual void ReadNetState(NET::BitStream&) {}
  virtual void WriteCompactNetState(NET::BitStream&) const {}
  virtual void ReadCompactNetState(NET::BitStream&) {}
  virtual void Update(float) {}
  virtual void AddAngularImpulse(float impulse) { SetAngularMomentum(GetAngularVelocity() * GetInertia() + impulse); }

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();
};

class TransmissionPart::Properties {
 public:
  virtual const CObjectId& GetClassID() const { return GetStaticClassID(); }
  virtual ~Properties() = default;
  // The node and its sub-tree for this vehicle; null (logged) when the record names a wheel the
  // vehicle does not have or a differential lacks a part.
  virtual TransmissionPart* CreatePart(Vehicle& vehicle) const = 0;
  // A deep copy of the record tree (null when out of memory).
  virtual Properties* Clone() const = 0;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  // Deletes every record of the trees below roots once, whatever references the data made among
  // them (a record reached twice, or from below itself, is deleted once); the records in keep (the
  // caller, records embedded in it) are never deleted. The children of every record reached are
  // cleared first.
  static void DestroyTrees(Properties* const* roots, int rootCount, const void* const* keep, int keepCount);
};

// One driven wheel (not owned: the vehicle owns its wheels).
class WheelTransmissionPart : public TransmissionPart {
 public:
  class Properties;
  explicit WheelTransmissionPart(Wheel* wheel) : m_wheel(wheel) {}
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  float GetAngularVelocity() const override;
  float GetSlip() const override;
  float GetInertia() const override;
  float GetReactionTorque() const override;
  void AddTorque(float torque) override;
  void SetAngularMomentum(float momentum) override;
  Wheel* GetWheel() const { return m_wheel; }

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  Wheel* m_wheel;
};

class WheelTransmissionPart::Properties : public TransmissionPart::Properties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  TransmissionPart* CreatePart(Vehicle& vehicle) const override;
  TransmissionPart::Properties* Clone() const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  int wheel = 0;  // index in the vehicle's wheel array
};

// Joins two sub-trees: splits torque by a balance that follows their slip and can add a locking
// torque that grows with their speed difference.
class Differential : public TransmissionPart {
 public:
  class Properties;
  // Takes both items (deleted with it, the second first).
  Differential(const Properties* properties, TransmissionPart* first, TransmissionPart* second);
  ~Differential() override;
  Differential(const Differential&) = delete;
  Differential& operator=(const Differential&) = delete;

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  float GetAngularVelocity() const override;
  float GetSlip() const override;
  float GetInertia() const override;
  float GetReactionTorque() const override;
  void AddTorque(float torque) override;
  void SetAngularMomentum(float momentum) override;
  void AddAngularImpulse(float impulse) override;
  void Update(float dt) override;
  void WriteNetState(NET::BitStream& stream) const override;
  void ReadNetState(NET::BitStream& stream) override;
  void WriteCompactNetState(NET::BitStream& stream) const override;
  void ReadCompactNetState(NET::BitStream& stream) override;
  // The second item's share for a driving (negative false) or braking torque.
  float ComputeBalance(bool negative) const;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  const Properties* m_properties;  // "Properties", not owned
  TransmissionPart* m_firstItem;   // "FirstItem", owned
  TransmissionPart* m_secondItem;  // "SecondItem", owned
  float m_torque = 0.0f;           // "Torque": the last locking torque, positive when it slows the first item
  float m_deltaRps = 0.0f;         // "DeltaRps"
  float m_balance = 0.0f;          // "Balance": the second item's share
};

class Differential::Properties : public TransmissionPart::Properties {
 public:
  Properties() = default;
  Properties(const Properties&) = delete;
  Properties& operator=(const Properties&) = delete;
  // Owns both sub-trees: the second is deleted first.
  ~Properties() override;

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  TransmissionPart* CreatePart(Vehicle& vehicle) const override;
  TransmissionPart::Properties* Clone() const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float Balance = 0.5f;
  float BalanceLimit = 0.0f;
  float ReleaseBalance = 0.0f;
  float ReleaseBalanceLimit = 0.0f;
  float TorqueFactor = 0.0f;
  float TorqueExponential = 1.0f;
  float SmoothFactor = 0.0f;
  TransmissionPart::Properties* FirstPart = nullptr;
  TransmissionPart::Properties* SecondPart = nullptr;
};

}  // namespace Physics
