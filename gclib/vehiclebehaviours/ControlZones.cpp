/*
 * Turns the control zones of a vehicle's settings file into points and planes in the space of its
 * model. Load reads and checks the settings, Bind names the component and matches zones to slots,
 * and PlaceZones scales the zones over the model's bounding box and then notifies the observers.
 * Positions in the file are fractions of that box, and the placed geometry is kept in separate
 * members, so placing again starts from the file's values. Callers read the results by slot as
 * four floats.
 */
#include "gclib/vehiclebehaviours/ControlZones.h"

#include <cstddef>

#include "gclib/component/GraphicComponent.h"
#include "gclib/modules/ObjectBox.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/meta/RecordNumbers.h"
#include "kiv/meta/Class.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/RenderObjects.h"
#include "vehicle/VehicleSetupFiles.h"

// The position in this table is the slot number that m_Slots and the slot constants use, so its
// order must agree with those constants.
const char* const ControlZonesSettings::kSlotNames[kSlotCount] = {
    "FRONT_LEFT", "FRONT_CENTER", "FRONT_RIGHT", "MIDDLE_LEFT", "MIDDLE_RIGHT", "REAR_LEFT",
    "REAR_CENTER", "REAR_RIGHT",  "TOP_CENTER",  "FRONT",       "REAR",         "MEDIAN"};

// ---- zones ----

const KIV::uint64& ControlZone::StaticClassId() {
  // The id is computed on first use, so it is ready even when the start-up objects at the end of
  // the file ask for the metadata before other statics exist.
  static const KIV::uint64 s_id = CObjectId::ValueOfName("ControlZone");
  return s_id;
}
const KIV::uint64& ControlZone::GetClassId() const { return StaticClassId(); }

// The metadata records are laid out by member offsets of these polymorphic classes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
KIV::Metadata::Class* ControlZone::GetMetadata() {
  using C = ControlZone;
  return DescribeClass<C, 3, kNotCreatable>({"ControlZone", nullptr, StaticClassId(), "ZoneType"},
                                            [](ClassProperties& p) {
                                              // The getter is virtual, so the property reports the
                                              // id of the actual zone class, that of "Point" or
                                              // "Plane", and not that of the base.
                                              p.AddGetter<GUInt64, C>("ZoneType", &C::GetClassId);
                                              p.Add<CObjectId>("ID", offsetof(C, ID), sizeof(CObjectId));
                                              p.Add<GBool>("DrawDebugInfo", offsetof(C, DrawDebugInfo), sizeof(GBool));
                                            });
}

const KIV::uint64& ControlPoint::StaticClassId() {
  // The id is made from "Point", while the metadata record is called "ControlPoint"; the two names
  // are not interchangeable.
  static const KIV::uint64 s_id = CObjectId::ValueOfName("Point");
  return s_id;
}
const KIV::uint64& ControlPoint::GetClassId() const { return StaticClassId(); }

void ControlPoint::Place(const float scale[3], const float offset[3], bool sideways) {
  const float position[3] = {Position.x, Position.y, Position.z};
  // The scale is the box's size and the offset its minimum corner. On a box from -0.4 to 0.4 in x,
  // a position of 0.5 gives -0.4 + 0.8 * 0.5 = 0, the middle.
  for (int i = 0; i < 3; ++i) m_placed[i] = offset[i] + scale[i] * position[i];
  // A point has no plane distance, but it fills the same four values as a plane.
  m_placed[3] = 0.0f;
  // Zones across the vehicle measure their radius on the box's length, the others on its width.
  m_placedRadius = Radius * (sideways ? scale[2] : scale[0]);
}

void ControlPoint::GetGeometry(float out[4]) const {
  for (int i = 0; i < 4; ++i) out[i] = m_placed[i];
}

KIV::Metadata::Class* ControlPoint::GetMetadata() {
  using C = ControlPoint;
  // Asking for the base record here makes sure that it exists before the derived one refers to it.
  return DescribeClass<C, 2>({"ControlPoint", ControlZone::GetMetadata(), StaticClassId()}, [](ClassProperties& p) {
    p.Add<GVector3>("Position", offsetof(C, Position), sizeof(KIV::GVector3));
    p.Add<GReal>("Radius", offsetof(C, Radius), sizeof(GReal));
  });
}

const KIV::uint64& ControlPlane::StaticClassId() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("Plane");
  return s_id;
}
const KIV::uint64& ControlPlane::GetClassId() const { return StaticClassId(); }

void ControlPlane::Place(const float scale[3], const float offset[3], bool sideways) {
  // The distance d is a fraction of a single side of the box: x for a sideways plane, z for the
  // others.
  if (sideways) {
    m_plane[0] = -1.0f;
    m_plane[1] = 0.0f;
    m_plane[2] = 0.0f;
    m_plane[3] = -(scale[0] * d + offset[0]);
  } else {
    // The normal points along z, and the fourth value is the negated position, so a point on the
    // plane satisfies z + m_plane[3] = 0. With a box from -1 to 1 in z and d = 0.75 the plane lies
    // at z = 0.5 and the fourth value is -0.5.
    m_plane[0] = 0.0f;
    m_plane[1] = 0.0f;
    m_plane[2] = 1.0f;
    m_plane[3] = -(scale[2] * d + offset[2]);
  }
}

void ControlPlane::GetGeometry(float out[4]) const {
  for (int i = 0; i < 4; ++i) out[i] = m_plane[i];
}

KIV::Metadata::Class* ControlPlane::GetMetadata() {
  using C = ControlPlane;
  return DescribeClass<C, 1>({"ControlPlane", ControlZone::GetMetadata(), StaticClassId()},
                             [](ClassProperties& p) { p.Add<GReal>("d", offsetof(C, d), sizeof(GReal)); });
}

// ---- settings ----

ControlZonesSettings::ControlZonesSettings() {
  for (int& slot : m_Slots) slot = kSlotCount;
}

ControlZonesSettings::~ControlZonesSettings() {
  // The settings own their zones, so a zone in this list must not be deleted elsewhere.
  for (int i = Zones.Count() - 1; i >= 0; --i) MemDelete(Zones[i]);
  Zones.Free();
}

void ControlZonesSettings::ResolveSlots() {
  CObjectId names[kSlotCount];
  // The slot names are turned into ids once, so the loops below compare ids instead of strings.
  for (int s = 0; s < kSlotCount; ++s) names[s] = CObjectId(kSlotNames[s]);
  for (int i = 0; i < Zones.Count(); ++i) {
    // Null entries are skipped. A zone whose id matches no slot name gets no slot, but PlaceZones
    // still places it.
    if (Zones[i] == nullptr) continue;
    for (int s = 0; s < kSlotCount; ++s) {
      if (Zones[i]->ID == names[s]) {
        m_Slots[s] = i;  // a later zone of the same name takes the slot
        break;
      }
    }
  }
  m_bSlotsResolved = true;
}

void ControlZonesSettings::Bind(GCLib::GraphicComponentInterface* object) {
  // Slots are matched on the first Bind only; zones added to the list after that are not given
  // one. Binding does not compute any geometry, which is left to PlaceZones.
  if (!m_bSlotsResolved) ResolveSlots();
  m_pBound = object;
}

// On false the outputs are left untouched, so a caller has to set them beforehand if it goes on
// without a box.
bool ControlZonesSettings::GetBoundBox(float min[3], float max[3]) const {
  if (m_pBound == nullptr) return false;
  KIV::CAABoundingBox box;
  // A model of several levels carries its bounds on its level meshes only.
  auto add = [&box](const KIV::CObject3d* object) {
    if (object == nullptr) return;
    const KIV::CAABoundingBox local = GraphicModule::ObjectLocalBox(object);
    // An empty box is left out so that it cannot affect the merged bounds.
    if (!local.IsEmpty()) box.Merge(local);
  };
  // The whole model's box: its root objects', else the component's main object's.
  KIV::CGrowableArray<KIV::CObject3d*> roots;
  m_pBound->CollectRootObjects3d(roots);
  for (KIV::CObject3d* root : roots) add(root);
  roots.Free();
  if (box.IsEmpty()) add(m_pBound->GetMainObject3d());
  if (box.IsEmpty()) return false;
  for (int i = 0; i < 3; ++i) {
    min[i] = box.GetMin()[i];
    max[i] = box.GetMax()[i];
  }
  return true;
}

namespace {

const KIV::LogContext& ControlZonesLog() {
  static const KIV::LogContext log("/GCLib/VehicleBehaviours");
  return log;
}

}  // namespace

void ControlZonesSettings::PlaceZones() {
  // Without a bound component nothing is placed and no observer is told.
  if (m_pBound == nullptr) return;
  float min[3] = {0.0f, 0.0f, 0.0f}, max[3] = {0.0f, 0.0f, 0.0f};
  // A model without a box places its zones at its origin.
  const bool boxed = GetBoundBox(min, max);
  // Without a box all extents and offsets are 0, so points collapse onto the origin with radius 0.
  const float extents[3] = {max[0] - min[0], max[1] - min[1], max[2] - min[2]};
  for (int i = 0; i < Zones.Count(); ++i) {
    if (Zones[i] == nullptr) continue;
    // These three slots use the sideways form of Place: a point takes its radius from the length,
    // and a plane faces along x instead of z.
    const bool sideways = i == m_Slots[kMiddleLeft] || i == m_Slots[kMiddleRight] || i == m_Slots[kMedian];
    Zones[i]->Place(extents, min, sideways);
  }
  float front[4], rear[4], median[4], nose[4];
  GetZoneGeometry(kFront, front);
  GetZoneGeometry(kRear, rear);
  GetZoneGeometry(kMedian, median);
  GetZoneGeometry(kFrontCenter, nose);
  ControlZonesLog().Info("control zones placed over %s (%.2f, %.2f, %.2f)..(%.2f, %.2f, %.2f): FRONT plane (%.0f, %.0f, %.0f, %.2f), "
                         "REAR plane (%.0f, %.0f, %.0f, %.2f), MEDIAN plane (%.0f, %.0f, %.0f, %.2f), FRONT_CENTER at (%.2f, %.2f, %.2f)",
                         boxed ? "the model box" : "no box", min[0], min[1], min[2], max[0], max[1], max[2], front[0], front[1], front[2],
                         front[3], rear[0], rear[1], rear[2], rear[3], median[0], median[1], median[2], median[3], nose[0], nose[1], nose[2]);
  // Observers are told last, so they can read the new geometry of every zone from within the
  // callback.
  m_Observers.Notify([](ControlZoneObserver& observer) { observer.OnControlZonesPlaced(); });
}

ControlZone* ControlZonesSettings::GetSlotZone(int slot) const {
  // A slot number outside the table gives null, and the result can also be null where the list
  // itself holds a null entry.
  if (slot < 0 || slot >= kSlotCount) return nullptr;
  const int index = m_Slots[slot];
  return index >= 0 && index < Zones.Count() ? Zones[index] : nullptr;
}

void ControlZonesSettings::GetControlPlanes(float out[3][4]) const {
  // The order is fixed as front, rear, median, and callers index the result by it.
  GetZoneGeometry(kFront, out[0]);
  GetZoneGeometry(kRear, out[1]);
  GetZoneGeometry(kMedian, out[2]);
}

void ControlZonesSettings::GetZoneGeometry(int slot, float out[4]) const {
  // Zeroed first, so a slot without a zone yields four zeros and not stale values.
  for (int i = 0; i < 4; ++i) out[i] = 0.0f;
  if (const ControlZone* zone = GetSlotZone(slot)) zone->GetGeometry(out);
}

// Returns a new object that the caller gives back through Destroy, or null on failure. The
// instance is created before reading, so both later failure paths have to destroy it. Only a
// failed number check records a reason in LoadRefusal.
ControlZonesSettings* ControlZonesSettings::Load(const char* path) {
  if (path == nullptr) return nullptr;
  const KIV::Metadata::Class* cls = GetMetadata();
  auto* settings = static_cast<ControlZonesSettings*>(cls->CreateInstance());
  if (settings == nullptr) return nullptr;
  if (VehicleSetupFiles::ReadFile(path, settings, cls) == nullptr) {
    Destroy(settings);
    return nullptr;
  }
  // A NaN plane distance or radius puts NaN into the bike's control planes and the effects placed
  // with them: the vehicle gets no zones, and the race load ends saying why.
  std::string error;
  if (!CheckRecordNumbers(settings, cls, error)) {
    LoadRefusal() = std::string("the control zone settings \"") + path + "\" are refused: " + error;
    Destroy(settings);
    return nullptr;
  }
  // A successful load erases the reason left by an earlier refusal.
  LoadRefusal().clear();
  return settings;
}

std::string& ControlZonesSettings::LoadRefusal() {
  // One string serves all loads, and it is returned by reference so that Load can write to it.
  static std::string s_refusal;
  return s_refusal;
}

void ControlZonesSettings::Destroy(ControlZonesSettings* settings) {
  // Goes through the instancer of the same metadata class that created the object in Load, rather
  // than a plain delete. Null is accepted.
  if (settings != nullptr) GetMetadata()->GetInstancer()->Destroy(settings);
}

KIV::Metadata::Class* ControlZonesSettings::GetMetadata() {
  using C = ControlZonesSettings;
  return DescribeClass<C, 2>({"GraphicsManager.ControlZonesSettings"}, [](ClassProperties& p) {
    // The zones are marked as owned here, in keeping with the destructor, which deletes them.
    p.AddArray<::ControlZone*>("ControlZone", offsetof(C, Zones), sizeof(C::Zones))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    p.Add<GBool>("ForceUpdate", offsetof(C, ForceUpdate), sizeof(GBool));
  });
}
#pragma GCC diagnostic pop

// Start-up objects: the zone classes exist before the first vehicle reads its zone file.
extern const KIV::Metadata::Class* const g_forcedControlZoneClasses[];
// A const array at namespace scope has internal linkage by default; the extern declaration before
// it makes it visible to other units. Building the array is what runs the GetMetadata calls. The
// base comes first, but the derived records would request it themselves.
const KIV::Metadata::Class* const g_forcedControlZoneClasses[] = {
    ControlZone::GetMetadata(), ControlPoint::GetMetadata(), ControlPlane::GetMetadata(),
    ControlZonesSettings::GetMetadata()};
