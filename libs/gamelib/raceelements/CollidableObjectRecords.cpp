/*
 * Describes the collidable-object settings to the metadata system, then reads a settings file into
 * those records. Each GetMetadata lists the fields by offset and size, so that the reader can fill
 * them by name. The concrete parameter classes act as factories, each making its own kind of
 * processor. ReadCollidableObjectsFile checks the numbers of what was read and either hands the
 * record to the caller or destroys it and keeps the reason. A record that is handed out goes back
 * through DeleteCollidableObjectsFile.
 */
#include "gamelib/raceelements/CollidableObjectRecords.h"

#include <cstddef>

#include "collidables/DynamicObjectsProcessor.h"
#include "collidables/SplineCollidableObjectsProcessor.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/meta/RecordNumbers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Hash.h"

const KIV::uint64& CollidableProcessorParameters::StaticClassID() {
  // A function-local static is built on first use. That matters because the globals further down
  // call GetMetadata, and through it this function, during static initialisation.
  static const KIV::uint64 s_id = KIV::Hash64("CollidableProcessorParameters");
  return s_id;
}
const KIV::uint64& StaticProcessorParameters::StaticClassID() {
  static const KIV::uint64 s_id = KIV::Hash64("StaticProcessorParameters");
  return s_id;
}
const KIV::uint64& FixedProcessorParameters::StaticClassID() {
  static const KIV::uint64 s_id = KIV::Hash64("FixedProcessorParameters");
  return s_id;
}

// Works from its arguments alone and does not look at the record's own fields. The caller
// therefore decides which pool size, bounds and behaviour apply, and may pass values that differ
// from those in the file.
CollidableObjectsProcessor* StaticProcessorParameters::CreateProcessor(const CZL_SampledSpline* spline,
                                                                       const CZL_SplineLinkTable* splineUserData,
                                                                       const CObjectId& id, KIV::int32 pool,
                                                                       float minimum, float maximum,
                                                                       KIV::uint64 behaviour) const {
  return MemNew<StaticObjectsProcessor>(spline, splineUserData, id, pool, minimum, maximum, behaviour);
}

CollidableObjectsProcessor* FixedProcessorParameters::CreateProcessor(const CZL_SampledSpline* spline,
                                                                      const CZL_SplineLinkTable* splineUserData,
                                                                      const CObjectId& id, KIV::int32 pool,
                                                                      float minimum, float maximum,
                                                                      KIV::uint64 behaviour) const {
  return MemNew<FixedObjectsProcessor>(spline, splineUserData, id, pool, minimum, maximum, behaviour);
}

const KIV::uint64& DynamicProcessorParameters::StaticClassID() {
  static const KIV::uint64 s_id = KIV::Hash64("DynamicProcessorParameters");
  return s_id;
}

// Same contract as the static and fixed versions; only the processor class differs. A further kind
// of processor needs its own parameter class, class id and metadata, plus a call in
// CollidableObjectPropertyArray::GetMetadata.
CollidableObjectsProcessor* DynamicProcessorParameters::CreateProcessor(const CZL_SampledSpline* spline,
                                                                        const CZL_SplineLinkTable* splineUserData,
                                                                        const CObjectId& id, KIV::int32 pool,
                                                                        float minimum, float maximum,
                                                                        KIV::uint64 behaviour) const {
  return MemNew<DynamicObjectsProcessor>(spline, splineUserData, id, pool, minimum, maximum, behaviour);
}

CollidableObjectPropertyArray::~CollidableObjectPropertyArray() {
  // The array holds plain pointers, so the records are deleted before its storage goes; freeing it
  // first would lose them. Deleting through the base pointer reaches the concrete class because
  // the base destructor is virtual.
  for (CollidableProcessorParameters* parameters : processorParameters) MemDelete(parameters);
  processorParameters.Free();
  collidableObject.Free();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// Expands to two arguments, the member's offset and its size. In DeformableManagerSettings, four
// floats in a row, maxDeformationValue gives 8 and 4. Taking the size from the member keeps it
// right if the field's type changes, but the type named in Add must still be changed by hand.
#define RECORD_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

KIV::Metadata::Class* PhysicsAnimators::DeformableManagerSettings::GetMetadata() {
  using C = PhysicsAnimators::DeformableManagerSettings;
  // A plain value record: no base class, no class id and no id property. The 4 is the number of
  // properties added, and the other descriptions here keep the same match.
  return DescribeClass<C, 4>({"DeformableManagerSettings", nullptr, 0, nullptr}, [](ClassProperties& p) {
    p.Add<GReal>("minCollisionThreshold", RECORD_MEMBER(C, minCollisionThreshold));
    p.Add<GReal>("maxCollisionThreshold", RECORD_MEMBER(C, maxCollisionThreshold));
    p.Add<GReal>("maxDeformationValue", RECORD_MEMBER(C, maxDeformationValue));
    p.Add<GReal>("deformationRadius", RECORD_MEMBER(C, deformationRadius));
  });
}

KIV::Metadata::Class* BreakableObjectsSettings::GetMetadata() {
  using C = BreakableObjectsSettings;
  return DescribeClass<C, 5>({"BreakableObjectsSettings", nullptr, 0, nullptr}, [](ClassProperties& p) {
    p.Add<GInt>("poolSize", RECORD_MEMBER(C, poolSize));
    p.Add<GReal>("mass", RECORD_MEMBER(C, mass));
    // Listed in a different order from the struct, which does not affect where values land, since
    // each entry carries its own offset: linearDamping is at 12 and angularDamping at 8.
    p.Add<GReal>("linearDamping", RECORD_MEMBER(C, linearDamping));
    p.Add<GReal>("angularDamping", RECORD_MEMBER(C, angularDamping));
    p.Add<GVector3>("partCollisionShapeScale", RECORD_MEMBER(C, partCollisionShapeScale));
  });
}

KIV::Metadata::Class* CollidableObjectsSettings::FixedObjectsSettings::GetMetadata() {
  using C = CollidableObjectsSettings::FixedObjectsSettings;
  return DescribeClass<C, 2>({"CollidableObjectsSettings::FixedObjectsSettings", nullptr, 0, nullptr},
                             [](ClassProperties& p) {
                               p.Add<GInt>("fixedObjectsSamplesRange", RECORD_MEMBER(C, fixedObjectsSamplesRange));
                               p.Add<GReal>("fixedObjectsMinDistance", RECORD_MEMBER(C, fixedObjectsMinDistance));
                             });
}

KIV::Metadata::Class* CollidableObjectsSettings::GetMetadata() {
  using C = CollidableObjectsSettings;
  return DescribeClass<C, 1>({"CollidableObjectsSettings", nullptr, 0, nullptr}, [](ClassProperties& p) {
    // Held by value, so the nested settings live inside this record and need no separate deletion.
    p.Add<C::FixedObjectsSettings>("fixedObjectsSettings", RECORD_MEMBER(C, fixedObjectsSettings));
  });
}

KIV::Metadata::Class* CollidableProcessorParameters::GetMetadata() {
  using C = CollidableProcessorParameters;
  // Marked as not creatable because CreateProcessor is pure virtual, so only the derived classes
  // can be instantiated. The 9 counts the ClassID getter and the eight fields.
  return DescribeClass<C, 9, kNotCreatable>(
      {"CollidableProcessorParameters", nullptr, StaticClassID(), "ClassID"}, [](ClassProperties& p) {
        // Read through a virtual getter instead of an offset, so a record held by base pointer
        // reports the id of its concrete class.
        p.AddGetter<GUInt64, C>("ClassID", &C::GetClassID);
        p.Add<GInt>("poolSize", RECORD_MEMBER(C, poolSize));
        p.Add<GInt>("onlinePoolSize", RECORD_MEMBER(C, onlinePoolSize));
        p.Add<GReal>("minDim", RECORD_MEMBER(C, minDim));
        p.Add<GReal>("maxDim", RECORD_MEMBER(C, maxDim));
        p.Add<GBool>("notify", RECORD_MEMBER(C, notify));
        p.Add<GBool>("skipSync", RECORD_MEMBER(C, skipSync));
        p.Add<GUInt64>("behaviourType", RECORD_MEMBER(C, behaviourType));
        p.Add<CObjectId>("Id", RECORD_MEMBER(C, Id));
      });
}

KIV::Metadata::Class* StaticProcessorParameters::GetMetadata() {
  using C = StaticProcessorParameters;
  // Only the getter is added here; pool sizes, bounds, flags, behaviour and Id come from the base
  // description passed as parent.
  return DescribeClass<C, 1>({"StaticProcessorParameters", CollidableProcessorParameters::GetMetadata(),
                              StaticClassID(), nullptr},
                             [](ClassProperties& p) { p.AddGetter<GUInt64, C>("ClassID", &C::GetClassID); });
}

KIV::Metadata::Class* FixedProcessorParameters::GetMetadata() {
  using C = FixedProcessorParameters;
  return DescribeClass<C, 1>({"FixedProcessorParameters", CollidableProcessorParameters::GetMetadata(),
                              StaticClassID(), nullptr},
                             [](ClassProperties& p) { p.AddGetter<GUInt64, C>("ClassID", &C::GetClassID); });
}

KIV::Metadata::Class* DynamicProcessorParameters::GetMetadata() {
  using C = DynamicProcessorParameters;
  return DescribeClass<C, 1>({"DynamicProcessorParameters", CollidableProcessorParameters::GetMetadata(),
                              StaticClassID(), nullptr},
                             [](ClassProperties& p) { p.AddGetter<GUInt64, C>("ClassID", &C::GetClassID); });
}

// Describes the root record of the file. Its processorParameters entries can be of different
// classes, so those classes must be known before a read starts; ReadCollidableObjectsFile ensures
// this by calling here first.
KIV::Metadata::Class* CollidableObjectPropertyArray::GetMetadata() {
  // The concrete parameter classes join the family before any file names them.
  StaticProcessorParameters::GetMetadata();
  FixedProcessorParameters::GetMetadata();
  DynamicProcessorParameters::GetMetadata();
  using C = CollidableObjectPropertyArray;
  return DescribeClass<C, 5>({"CollidableObjectPropertyArray", nullptr, 0, nullptr}, [](ClassProperties& p) {
    // The reader fills it with records it creates; the array owns them.
    p.AddArray<CollidableProcessorParameters*>("processorParameters", RECORD_MEMBER(C, processorParameters))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    // These elements are stored by value, unlike the pointers above, so no ownership flag is set.
    p.AddArray<Physics::ObjectProperties>("collidableObject", RECORD_MEMBER(C, collidableObject));
    p.Add<PhysicsAnimators::DeformableManagerSettings>("deformableManagerSettings",
                                                       RECORD_MEMBER(C, deformableManagerSettings));
    p.Add<BreakableObjectsSettings>("breakableObjectsSettings", RECORD_MEMBER(C, breakableObjectsSettings));
    p.Add<CollidableObjectsSettings>("collidableObjectsSettings", RECORD_MEMBER(C, collidableObjectsSettings));
  });
}

#undef RECORD_MEMBER
#pragma GCC diagnostic pop

// Registered before the first frame, so that a settings file can name them.
KIV::Metadata::Class* g_pDynamicProcessorParametersMetadata = DynamicProcessorParameters::GetMetadata();
KIV::Metadata::Class* g_pBreakableObjectsSettingsMetadata = BreakableObjectsSettings::GetMetadata();

namespace {
// One string shared by all reads, so it describes only the latest one.
std::string& CollidablesRefusal() {
  static std::string s_refusal;
  return s_refusal;
}
}  // namespace

// Returns a record that the caller owns and must pass to DeleteCollidableObjectsFile, or null.
// After a null, the refusal text tells the cases apart: empty means no record could be read,
// filled means the record was read but a number in it failed the check.
CollidableObjectPropertyArray* ReadCollidableObjectsFile(const char* path) {
  const KIV::Metadata::Class* cls = CollidableObjectPropertyArray::GetMetadata();
  XmlMetadataReader reader;
  auto* record = static_cast<CollidableObjectPropertyArray*>(reader.ReadFile(path, nullptr, cls));
  // Cleared before the check, so that a reason left by an earlier file cannot be taken for this
  // one's.
  CollidablesRefusal().clear();
  std::string error;
  // The null test comes first because there is nothing to check when the read failed.
  if (record != nullptr && !CheckRecordNumbers(record, cls, error)) {
    CollidablesRefusal() = std::string("the collidable-object settings \"") + path + "\" are refused: " + error;
    // The caller gets null and could not free the record, so it is destroyed here, together with
    // the processor records it owns.
    DeleteCollidableObjectsFile(record);
    return nullptr;
  }
  return record;
}

// Returns a reference to the shared string, whose text changes with the next read; copy it to keep
// it longer.
const std::string& CollidableObjectsFileRefusal() { return CollidablesRefusal(); }

void DeleteCollidableObjectsFile(CollidableObjectPropertyArray* record) {
  // Destroys through the class's instancer rather than MemDelete, so pass only records that came
  // from the reader.
  if (record != nullptr) CollidableObjectPropertyArray::GetMetadata()->GetInstancer()->Destroy(record);
}
