#pragma once
// The records of "Data/Physics/CollidableObjects.xml": the processors to create with their
// parameters, the physics templates of track objects, and the settings of the deformable manager,
// the breakable processor and the distance filter. Created by the metadata reader with the defaults
// below; the collidable-object manager reads the file, consumes the record and deletes it.
#include <string>

#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "physics/data/ObjectProperties.h"

namespace KIV::Metadata {
class Class;
}
class CZL_SampledSpline;
class CZL_SplineLinkTable;
class CollidableObjectsProcessor;

namespace PhysicsAnimators {
struct DeformableManagerSettings {
  float minCollisionThreshold = 0.0f;
  float maxCollisionThreshold = 0.0f;
  float maxDeformationValue = 0.0f;
  float deformationRadius = 0.0f;
  static KIV::Metadata::Class* GetMetadata();
};
}  // namespace PhysicsAnimators

struct BreakableObjectsSettings {
  KIV::int32 poolSize = 50;
  float mass = 5.0f;
  float angularDamping = 0.0f;
  float linearDamping = 0.0f;
  KIV::GVector3 partCollisionShapeScale{1.0f, 1.0f, 1.0f};
  static KIV::Metadata::Class* GetMetadata();
};

struct CollidableObjectsSettings {
  struct FixedObjectsSettings {
    KIV::int32 fixedObjectsSamplesRange = 0;
    // Objects farther than this from the track get no body; 0 turns the filter off.
    float fixedObjectsMinDistance = 0.0f;
    static KIV::Metadata::Class* GetMetadata();
  };
  FixedObjectsSettings fixedObjectsSettings;
  static KIV::Metadata::Class* GetMetadata();
};

// One processor of the file; the concrete class ("ClassID") chooses what CreateProcessor makes.
class CollidableProcessorParameters {
 public:
  CollidableProcessorParameters() = default;
  CollidableProcessorParameters(const CollidableProcessorParameters&) = default;
  CollidableProcessorParameters& operator=(const CollidableProcessorParameters&) = default;
  virtual const KIV::uint64& GetClassID() const { return StaticClassID(); }
  virtual ~CollidableProcessorParameters() = default;
  // A new processor (engine allocator) built from these arguments; null when it cannot be made.
  virtual CollidableObjectsProcessor* CreateProcessor(const CZL_SampledSpline* spline,
                                                      const CZL_SplineLinkTable* splineUserData, const CObjectId& id,
                                                      KIV::int32 poolSize, float minDim, float maxDim,
                                                      KIV::uint64 behaviourType) const = 0;
  static const KIV::uint64& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::int32 poolSize = 0;
  KIV::int32 onlinePoolSize = 0;
  float minDim = 0.0f;  // inclusive bound of an object's largest dimension
  float maxDim = 0.0f;  // exclusive bound
  bool notify = false;
  bool skipSync = false;
  KIV::uint64 behaviourType = 0;  // 0 accepts every category mask
  CObjectId Id;
};

class StaticProcessorParameters : public CollidableProcessorParameters {
 public:
  const KIV::uint64& GetClassID() const override { return StaticClassID(); }
  CollidableObjectsProcessor* CreateProcessor(const CZL_SampledSpline* spline, const CZL_SplineLinkTable* splineUserData,
                                              const CObjectId& id, KIV::int32 poolSize, float minDim, float maxDim,
                                              KIV::uint64 behaviourType) const override;
  static const KIV::uint64& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();
};

class FixedProcessorParameters : public CollidableProcessorParameters {
 public:
  const KIV::uint64& GetClassID() const override { return StaticClassID(); }
  CollidableObjectsProcessor* CreateProcessor(const CZL_SampledSpline* spline, const CZL_SplineLinkTable* splineUserData,
                                              const CObjectId& id, KIV::int32 poolSize, float minDim, float maxDim,
                                              KIV::uint64 behaviourType) const override;
  static const KIV::uint64& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();
};

// The movable objects' processor (cones, hay bales): bodies that riders push.
class DynamicProcessorParameters : public CollidableProcessorParameters {
 public:
  const KIV::uint64& GetClassID() const override { return StaticClassID(); }
  CollidableObjectsProcessor* CreateProcessor(const CZL_SampledSpline* spline, const CZL_SplineLinkTable* splineUserData,
                                              const CObjectId& id, KIV::int32 poolSize, float minDim, float maxDim,
                                              KIV::uint64 behaviourType) const override;
  static const KIV::uint64& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();
};

class CollidableObjectPropertyArray {
 public:
  CollidableObjectPropertyArray() = default;
  CollidableObjectPropertyArray(const CollidableObjectPropertyArray&) = delete;
  CollidableObjectPropertyArray& operator=(const CollidableObjectPropertyArray&) = delete;
  // Deletes every processor record, then frees both arrays.
  ~CollidableObjectPropertyArray();
  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<CollidableProcessorParameters*> processorParameters;  // owned
  KIV::CGrowableArray<Physics::ObjectProperties> collidableObject;
  PhysicsAnimators::DeformableManagerSettings deformableManagerSettings;
  BreakableObjectsSettings breakableObjectsSettings;
  CollidableObjectsSettings collidableObjectsSettings;
};

// Reads "Data/Physics/CollidableObjects.xml" into a new record; null when the file cannot be read or
// a number of it is not finite (a NaN damping or size went into the track objects' bodies).
CollidableObjectPropertyArray* ReadCollidableObjectsFile(const char* path = "Data/Physics/CollidableObjects.xml");
// Why the last read refused its file: "the collidable-object settings \"<path>\" are refused: \"<field
// path>\" is not a finite number"; "" after a read that did not refuse it.
const std::string& CollidableObjectsFileRefusal();
// Deletes a record made by the reader (null is ignored).
void DeleteCollidableObjectsFile(CollidableObjectPropertyArray* record);
