#pragma once
// Physics::DetachablePart: a piece of bodywork or equipment that is its own body in the physics
// world, held to the vehicle by a joint while attached, pulled by a simple drag, set free or removed
// by the damage model. A part starts dormant (out of the world, drawn attached); Enable simulates
// it, Detach releases its joint, Disable takes it out again, Remove makes it gone until Restore.
// A part whose joint could not be made stays dormant.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GMatrix.h"
#include "physics/data/DetachablePartProperties.h"
#include "physics/reflection/VehicleObservers.h"

namespace NET {
class BitStream;
}

namespace Physics {

class Constraint;
class Object;
class World;

class DetachablePart {
 public:
  // Collision filter of a part body while attached or close to its vehicle (static world and
  // terrain), and when free and away from it (everything).
  static constexpr KIV::uint16 kAttachedMask = 2050;
  static constexpr KIV::uint16 kFreeMask = 0xFFFF;
  // A free part meets vehicles again from this distance to its own.
  static constexpr float kSeparationDistance = 3.0f;

  DetachablePart(Object* vehicleObject, DetachablePartProperties* properties, World* world,
                 PublisherHelper<DetachablePartObserver>* publisher);
  ~DetachablePart();
  DetachablePart(const DetachablePart&) = delete;
  DetachablePart& operator=(const DetachablePart&) = delete;

  // The actions; each answers 0 where it does not apply.
  int Enable();
  void Disable();
  int Attach();
  int Detach();
  int Place();
  void Remove();
  void Restore();
  // Out of the world, joint and body destroyed (the vehicle goes).
  void Release();

  // The distance between the joint's two anchors; 0 while the part is not simulated on its joint.
  float GetStretch() const;
  void SetAttachedCollision();
  void SetFreeCollision();
  float GetRelativeSpin() const;
  void GetTransform(KIV::GVector3& position, KIV::GQuaternion& orientation) const;
  // The body's pose; the identity without a body.
  KIV::GMatrix GetBodyPose() const;
  void ApplyDrag();
  void CheckSeparation();

  // The part's pose in the vehicle's frame (vehicleInverse: the inverse of the vehicle's pose).
  void GetRelativePose(const KIV::GMatrix& vehicleInverse, KIV::GVector3& position, KIV::GQuaternion& orientation) const;
  void WriteNetState(const KIV::GMatrix& vehicleInverse, NET::BitStream& stream) const;
  void WriteCompactNetState(const KIV::GMatrix& vehicleInverse, NET::BitStream& stream) const;
  void ReadNetState(const KIV::GMatrix& vehicleTransform, NET::BitStream& stream);
  void ReadCompactNetState(const KIV::GMatrix& vehicleTransform, NET::BitStream& stream);

  const CObjectId& GetId() const;
  bool IsDormant() const { return m_joint == nullptr || m_body == nullptr; }
  bool IsEnabled() const { return m_enabled; }
  bool IsAttached() const { return m_attached; }
  Object* GetBody() const { return m_body; }

  static KIV::Metadata::Class* GetMetadata();

  Object* m_vehicleObject = nullptr;  // not owned
  Object* m_body = nullptr;           // owned
  Constraint* m_joint = nullptr;      // owned
  DetachablePartProperties* m_properties = nullptr;  // not owned
  PublisherHelper<DetachablePartObserver>* m_publisher = nullptr;  // not owned
  bool m_enabled = false;   // "Enabled"
  bool m_attached = true;   // "Attached"
  World* m_world = nullptr;
  KIV::GVector3 m_savedPosition;
  KIV::GQuaternion m_savedOrientation;
  bool m_savedEnabled = false;
  bool m_detectCollision = false;
  bool m_breakable = false;   // "Breakable"
  bool m_detachable = false;  // "Detachable"
  DragProperties m_drag;      // "DragSetting"
  CObjectId m_id;             // "Id"

 private:
  void ReadPartBlock(const KIV::GMatrix& vehicleTransform, NET::BitStream& stream, bool compact);
  void WritePartBlock(const KIV::GMatrix& vehicleInverse, NET::BitStream& stream, bool compact) const;
};

}  // namespace Physics
