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

namespace Physics {

class TransmissionPart {
 public:
  class Properties;

  virtual const CObjectId& GetClassID() const { return GetStaticClassID(); }
  virtual ~TransmissionPart() = default;
  static const CObjectId& GetStaticClassID();
};

class TransmissionPart::Properties {
 public:
  virtual const CObjectId& GetClassID() const { return GetStaticClassID(); }
  virtual ~Properties() = default;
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

class WheelTransmissionPart : public TransmissionPart {
 public:
  class Properties;
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  static const CObjectId& GetStaticClassID();
};

class WheelTransmissionPart::Properties : public TransmissionPart::Properties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  TransmissionPart::Properties* Clone() const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  int wheel = 0;  // index in the vehicle's wheel array
};

class Differential : public TransmissionPart {
 public:
  class Properties;
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  static const CObjectId& GetStaticClassID();
};

class Differential::Properties : public TransmissionPart::Properties {
 public:
  Properties() = default;
  Properties(const Properties&) = delete;
  Properties& operator=(const Properties&) = delete;
  // Owns both sub-trees: the second is deleted first.
  ~Properties() override;

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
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
