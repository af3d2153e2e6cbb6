#pragma once
// Physics::VehicleProperties: one vehicle model of the catalog (its physics object, detachable
// parts, wheel count, tuning file names); Physics::VehiclePropertiesCatalog: the entries read at
// start-up from "Data/Physics/VehicleProperties.xml", read-only afterwards except for the shapes
// that vehicles build and ReleaseInstances deletes between races.
#include <string>

#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "physics/data/DetachablePartProperties.h"
#include "physics/data/ObjectProperties.h"
#include "physics/wheels/Suspension.h"

namespace Physics {

class VehicleProperties {
 public:
  static KIV::Metadata::Class* GetMetadata();

  ObjectProperties physics;
  KIV::CGrowableArray<DetachablePartProperties> detachablePart;
  KIV::int32 numWheels = 0;
  KIV::TString<char> defaultVehicleTuningFile;
  KIV::TString<char> overridingVehicleTuningFile;
  KIV::TString<char> deformableSkeletonFile;
  float heightLowerLimit = 0.0f;  // every entry of the file gives it
  KIV::GVector3 collisionShapeReduction;
  KIV::GVector3 collisionShapeClamp;
  // The mounts of the suspensions in wheel order, as the race set-up would measure them on the
  // vehicle's model; optional (a vehicle without them keeps its built-in mounts).
  KIV::CGrowableArray<SuspensionGeometry> wheelGeometry;
};

class VehiclePropertiesCatalog {
 public:
  class VehiclePropertiesCollection {
   public:
    static KIV::Metadata::Class* GetMetadata();
    KIV::CGrowableArray<VehicleProperties> vehicle;
  };

  VehiclePropertiesCatalog() = default;
  VehiclePropertiesCatalog(const VehiclePropertiesCatalog&) = delete;
  VehiclePropertiesCatalog& operator=(const VehiclePropertiesCatalog&) = delete;
  ~VehiclePropertiesCatalog() { Clear(); }

  // Reads the catalog, resolves the materials of the entries and publishes the collection as
  // "Physics.VehicleProperties". A file that cannot be read leaves the catalog empty. False then.
  bool Load(const char* fileName);
  // The entry whose physics "id" is id; else the first entry; null when there is none.
  VehicleProperties* Find(const CObjectId& id) const;
  // Deletes the shapes built from the entries, and the shape descriptions made from graphics.
  void ReleaseInstances();
  // Forgets the collection (its registry entry withdrawn).
  void Clear();

  VehiclePropertiesCollection* GetCollection() const { return m_collection; }
  // The file of the last Load, read or not; "" before any and once cleared.
  const char* GetFileName() const { return m_fileName.c_str(); }

  // The program's catalog.
  static VehiclePropertiesCatalog& GetInstance();

 private:
  VehiclePropertiesCollection* m_collection = nullptr;  // owned
  std::string m_fileName;
};

}  // namespace Physics
