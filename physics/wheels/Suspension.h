#pragma once
// A suspension joins a wheel to the body: its mount geometry, the compression state integrated in
// time, and the spring-and-damper load that reaches the body. Compression is positive when
// compressed; loads are positive when the suspension pushes body and wheel apart.
//
// This file holds the tuning record, the geometry record and the suspension's own state and laws
// (rest load, load, compression integration, damage, reset); the mount kinds, the ground probe and
// the wheel frame join with the wheel.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "physics/wheels/Damper.h"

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
};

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

    static KIV::Metadata::Class* GetMetadata();

    float m_springStiffness = 50000.0f;
    float m_maxCompression = -0.1f;
    float m_maxSpeed = 10.0f;
    float m_preloadCompression = 0.0f;
    Damper::Properties* m_damperProperties = nullptr;  // owned; null runs the suspension undamped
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
  virtual ~Suspension();

  // Binds the tuning; the damper is kept when its law matches the new damper record, else
  // replaced (none without a damper record).
  void SetProperties(Properties* properties);
  void SetGeometry(const SuspensionGeometry& geometry) { m_geometry = geometry; }
  const SuspensionGeometry& GetGeometry() const { return m_geometry; }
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

  Properties* GetProperties() const { return m_properties; }
  Damper* GetDamper() const { return m_damper; }
  Wheel* GetWheel() const { return m_wheel; }
  void SetWheel(Wheel* wheel) { m_wheel = wheel; }

  Properties* m_properties = nullptr;  // not owned
  Backupable m_backupable;
  Wheel* m_wheel = nullptr;   // not owned
  Damper* m_damper = nullptr;  // owned
  SuspensionGeometry m_geometry;
  KIV::GVector3 m_worldSpaceDirection{0.0f, 1.0f, 0.0f};
  float m_restLoad = 0.0f;
  float m_restCompression = 0.0f;
  float m_preloadCompression = 0.0f;
  float m_toGroundCompression = 0.0f;
  float m_minCompression = 0.0f;
  float m_maxCompression = 0.0f;
  float m_damperForce = 0.0f;
  float m_load = 0.0f;
  KIV::GVector3 m_force;

 private:
  void DestroyDamper();
};

}  // namespace Physics
