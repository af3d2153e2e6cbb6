#pragma once
// A suspension joins a wheel to the body: its mount geometry, the compression state integrated in
// time, and the spring-and-damper load that reaches the body. Compression is positive when
// compressed; loads are positive when the suspension pushes body and wheel apart.
//
// Three mount kinds place the wheel: a steered, raked telescopic fork (BikeFork), a swing arm that
// pivots behind the engine (BikeSwingArm) and a vertical car strut (CarVerticalSuspension). Vectors
// named "...ToCM" are body coordinates relative to the centre of mass; body axes are side (x), up
// (y) and forward (z).
#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "physics/wheels/Damper.h"

class CIReference;

namespace Physics {

class Wheel;

// The mount geometry a set-up hands to a suspension.
struct SuspensionGeometry {
  float radius = -1.0f;
  float width = 0.1f;
  KIV::GVector3 handleToChassisOffset;
  KIV::GVector3 suspensionToHandleOffset;
  KIV::GVector3 spokeToSuspensionOffset;
  float maxCompression = 0.0f;
  float armLength = 0.0f;
  float rake = 0.0f;

  static KIV::Metadata::Class* GetMetadata();
};

// The record a race set-up measures from a vehicle's model for one wheel (radius -1 and width 0.1
// until measured).
using WheelGeometry = SuspensionGeometry;

class Suspension {
 public:
  // The suspension tuning inside a wheel's tuning ("suspension"). Owns its damper record.
  class Properties {
   public:
    Properties() = default;
    // Copies the numbers; the damper record becomes a copy of other's (the existing one reused
    // when it has the same type, else replaced).
    Properties(const Properties& other);
    Properties& operator=(const Properties& other);
    ~Properties();

    // Deletes the damper record and takes record (owned, may be null) in its place.
    void ReplaceDamperProperties(Damper::Properties* record);
    // Counts the writes of the damper record through operator= and ReplaceDamperProperties: a
    // suspension bound to this record binds its damper again when the count moved, never reading a
    // freed record. A direct or reflected write of m_damperProperties needs SetProperties again.
    unsigned GetDamperWrites() const { return m_damperWrites; }

    static KIV::Metadata::Class* GetMetadata();

    float m_springStiffness = 50000.0f;
    float m_maxCompression = -0.1f;
    float m_maxSpeed = 10.0f;
    float m_preloadCompression = 0.0f;
    Damper::Properties* m_damperProperties = nullptr;  // owned; null runs the suspension undamped

   private:
    unsigned m_damperWrites = 0;
  };

  struct Backupable {
    float m_compression = 0.0f;
    float m_compressionSpeed = 0.0f;
    float m_efficiency = 1.0f;
    float m_damperEfficiency = 1.0f;

    static KIV::Metadata::Class* GetMetadata();
  };

  Suspension() = default;
  Suspension(const Suspension&) = delete;
  Suspension& operator=(const Suspension&) = delete;
  virtual const CObjectId& GetClassID() const { return GetStaticClassID(); }
  virtual ~Suspension();
  // The wheel's frame for the body state: forward and up axes in the world, the hub in body
  // coordinates relative to the centre of mass. Sets the suspension's world axis.
  virtual void ComputeWheelFrame(const CIReference& body, KIV::GVector3& forward, KIV::GVector3& up,
                                 KIV::GVector3& hub) = 0;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  // Binds the tuning; the damper is kept when its law matches the new damper record, else
  // replaced (none without a damper record).
  void SetProperties(Properties* properties);
  void SetGeometry(const SuspensionGeometry& geometry) { m_geometry = geometry; }
  const SuspensionGeometry& GetGeometry() const { return m_geometry; }
  // The geometry record handed to the wheel (radius, width) and the mount (offsets, stop, rake).
  void ApplyGeometry();
  void CopyGeometry(const Suspension& other) { m_geometry = other.m_geometry; }
  void SetHandleToCMOffset(const KIV::GVector3& v) { m_handleToCMOffset = v; }
  void SetSpokeToCMOffset(const KIV::GVector3& v) { m_spokeToCMOffset = v; }
  void SetSpokeToSuspensionOffset(const KIV::GVector3& v) { m_spokeToSuspensionOffset = v; }
  void SetHandleToChassisOffset(const KIV::GVector3& v) { m_handleToChassisOffset = v; }
  void SetSpokeToSuspensionArm(float length) { m_spokeToSuspensionArm = length; }
  // The static load share: rest compression (0 for a spring without stiffness), stops, preload.
  void SetRestLoad(float load);
  void SetSpringDamage(float damage);
  void SetDamperDamage(float damage);
  // Adds the spring's and the damper's load at the current compression and speed to m_load.
  void AddSpringAndDamperLoad();
  // Integrates the compression over dt under m_load against the wheel's mass (no travel
  // acceleration for a mass of 0 or less), the speed limited by the record.
  void IntegrateCompression(float dt, float wheelMass);
  // Back to rest compression with no motion or load.
  void Reset();
  // The compression that puts the tyre on the ground its wheel found, from the rim point that
  // touches ground of that slope at the neutral position; sets the wheel's ground state.
  void ComputeGroundCompression(const KIV::GVector3& point);
  // Keeps the compression within the stops, the ground pushing the wheel in where it demands more.
  void ResolveLimits();
  // The wheel's axes, lowest point and contact velocity from the body state.
  void UpdateWheelFrame(const CIReference& body);
  // The hub at rest compression, unsteered, and the mount rotation there.
  void ComputeNeutralPosition();

  Properties* GetProperties() const { return m_properties; }
  Damper* GetDamper() const { return m_damper; }
  Wheel* GetWheel() const { return m_wheel; }
  void SetWheel(Wheel* wheel) { m_wheel = wheel; }

  Properties* m_properties = nullptr;  // not owned
  Backupable m_backupable;
  Wheel* m_wheel = nullptr;   // not owned
  Damper* m_damper = nullptr;  // owned
  SuspensionGeometry m_geometry;
  KIV::GVector3 m_wheelNeutralPosition;
  KIV::GVector3 m_direction{0.0f, 1.0f, 0.0f};
  KIV::GVector3 m_worldSpaceDirection{0.0f, 1.0f, 0.0f};
  float m_restLoad = 0.0f;
  float m_restCompression = 0.0f;
  float m_preloadCompression = 0.0f;
  float m_toGroundCompression = 0.0f;
  float m_rake = 0.0f;
  float m_minCompression = 0.0f;
  float m_maxCompression = 0.0f;
  KIV::GVector3 m_handleToCMOffset;
  KIV::GVector3 m_handleToChassisOffset;
  KIV::GVector3 m_suspensionToHandleOffset;
  KIV::GVector3 m_spokeToCMOffset;
  KIV::GVector3 m_spokeToHandleOffset;
  KIV::GVector3 m_spokeToSuspensionOffset;
  KIV::GVector3 m_spokeToWheelOffset;
  KIV::GVector3 m_hubPosition;
  float m_spokeToSuspensionArm = 0.0f;
  KIV::GVector3 m_localRotation[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};  // rows
  KIV::GVector3 m_neutralLocalRotation[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
  float m_damperForce = 0.0f;
  float m_load = 0.0f;
  KIV::GVector3 m_force;

 protected:
  // m_localRotation: the rotation by the steering angle about the suspension axis.
  void SetSteeringRotation(float angle);
  // v in the mount frame (the rows of m_localRotation).
  KIV::GVector3 FromLocal(const KIV::GVector3& v) const;

 private:
  void DestroyDamper();
  // Binds the damper again when the record's damper record was written since it was bound.
  void RefreshDamper() {
    if (m_properties->GetDamperWrites() != m_damperWrites) SetProperties(m_properties);
  }

  CObjectId m_damperLaw;          // the class of the damper record m_damper was made for
  unsigned m_damperWrites = 0;    // the record's damper writes when m_damper was bound
};

// The front fork: the hub slides along the raked axis and turns with the steering about it.
class BikeFork : public Suspension {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  void ComputeWheelFrame(const CIReference& body, KIV::GVector3& forward, KIV::GVector3& up,
                         KIV::GVector3& hub) override;
  static const CObjectId& GetStaticClassID();
};

// The rear swing arm: the hub swings on an arc about the pivot.
class BikeSwingArm : public Suspension {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  void ComputeWheelFrame(const CIReference& body, KIV::GVector3& forward, KIV::GVector3& up,
                         KIV::GVector3& hub) override;
  static const CObjectId& GetStaticClassID();
};

// A car's vertical strut; a steering wheel turns about its axis.
class CarVerticalSuspension : public Suspension {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  void ComputeWheelFrame(const CIReference& body, KIV::GVector3& forward, KIV::GVector3& up,
                         KIV::GVector3& hub) override;
  static const CObjectId& GetStaticClassID();
};

}  // namespace Physics
