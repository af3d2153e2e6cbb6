#pragma once
// Dampers: a suspension's compression speed (m/s, > 0 compressing) in, a force (N, > 0 resisting
// compression) out. Each law is a pair: a tuning record chosen in data by its "type" and the damper
// it creates. The record belongs to the suspension's tuning; the damper only points at it and keeps
// no state between steps.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"

class CIReference;

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace Physics {

class Damper {
 public:
  class Properties;

  Damper() = default;
  Damper(const Damper&) = delete;
  Damper& operator=(const Damper&) = delete;
  virtual ~Damper() = default;
  virtual const CObjectId& GetClassID() const { return GetStaticClassID(); }
  virtual Properties* GetProperties() const { return m_properties; }
  virtual void SetProperties(Properties* properties) { m_properties = properties; }
  virtual float ComputeForce(float compressionSpeed) const = 0;
  // The bound record, read without a call: a vehicle asks for its line ahead of its step.
  const Properties* BoundProperties() const { return m_properties; }

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 protected:
  Properties* m_properties = nullptr;  // not owned
};

class Damper::Properties {
 public:
  Properties() = default;
  Properties(const Properties&) = default;
  Properties& operator=(const Properties&) = default;
  virtual const CObjectId& GetClassID() const { return GetStaticClassID(); }
  virtual ~Properties() = default;
  // A new damper of this record's law bound to this record; null for the base record.
  virtual Damper* CreateDamper();
  // This record's values written into target when it is a record of the same class, else into a
  // new record of this class (target is then left alone); the record written.
  virtual Properties* Clone(Properties* target) const;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float fCompressionMaxForce = 0.0f;
  float fReboundMaxForce = 0.0f;
};

class DoubleSpeedDamper : public Damper {
 public:
  class Properties;
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  void SetProperties(Damper::Properties* properties) override;
  float ComputeForce(float compressionSpeed) const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  const Properties* m_record = nullptr;  // m_properties as this law's record, or null: set with it
  // Offsets that keep the two-rate curve continuous at the thresholds.
  float m_compressionOffset = 0.0f;
  float m_extensionOffset = 0.0f;
};

class DoubleSpeedDamper::Properties : public Damper::Properties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  Damper* CreateDamper() override;
  Damper::Properties* Clone(Damper::Properties* target) const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float fCompressionSpeedThreshold = 0.1f;
  float fExtensionSpeedThreshold = 0.1f;
  float fSlowCompressionForceRate = 0.0f;
  float fFastCompressionForceRate = 0.0f;
  float fSlowExtensionForceRate = 0.0f;
  float fFastExtensionForceRate = 0.0f;
  float fMaxSpeed = 1000.0f;
};

// Approaches the two limits exponentially.
class SobrandDamper : public Damper {
 public:
  class Properties;
  float ComputeForce(float compressionSpeed) const override;
};

class SobrandDamper::Properties : public Damper::Properties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  Damper* CreateDamper() override;
  Damper::Properties* Clone(Damper::Properties* target) const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float fCompressionSlope = 0.0f;
  float fReboundSlope = 0.0f;
};

// Reaches the limits with zero slope along a quadratic.
class PLX09Damper : public Damper {
 public:
  class Properties;
  float ComputeForce(float compressionSpeed) const override;
};

class PLX09Damper::Properties : public Damper::Properties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  Damper* CreateDamper() override;
  Damper::Properties* Clone(Damper::Properties* target) const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float fCompressionSlope = 0.0f;
  float fReboundSlope = 0.0f;
  float unused = 0.0f;  // carried, not reflected
  bool bIsFrontWheel = true;
  float fWheelUpDamperCoeff = 0.0f;
};

// A three-axis spring-damper evaluated by its user (the driver model) between two bodies: the
// stiffness and damping act along the axes of the second end's frame.
struct DampedSpring {
  KIV::GVector3 m_springStiffness;
  KIV::GVector3 m_dampingCoefficients;
  float m_damperLinearity = 0.0f;
  KIV::GVector3 m_lastGeneratedForceToA;
  CIReference* m_endA = nullptr;  // pulled, not owned
  CIReference* m_endB = nullptr;  // anchor, not owned

  // The force on the first end from the second (zero when either is missing), also kept in
  // m_lastGeneratedForceToA.
  KIV::GVector3 ComputeForce();

  static KIV::Metadata::Class* GetMetadata();
};

}  // namespace Physics
