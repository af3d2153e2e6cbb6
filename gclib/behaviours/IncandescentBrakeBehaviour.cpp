/*
 * Turns the vehicle input's wheel glow into scaled colour values queued for the brake disc
 * materials. Attach gathers the parameter names, and the first update that finds items builds
 * records pairing each matching material parameter with its base value. Each later update takes
 * the highest wheel glow, finds the record for each wheel place and hands the values to the queue
 * through SetGlow. What was last queued is remembered as record pointers plus a glow value, so
 * whatever deletes records or writes the discs outside Update must also reset that memory.
 */
#include "gclib/behaviours/IncandescentBrakeBehaviour.h"

#include <cstring>
#include <utility>

#include "gclib/behaviours/DynamicParamBehaviour.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/component/MaterialSynchronizer.h"
#include "gclib/component/MaterialWithSpecificSemanticContainer.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/RenderObjects.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace GCLib {

namespace {

const KIV::LogContext& BrakeGlowLog() {
  static const KIV::LogContext log("/GCLib/Behaviours/BrakeGlow");
  return log;
}

constexpr KIV::uint64 kDiskBrakeTag = KIV::Hash64("DISKBRAKE");

// Compares pointers place by place, so two wheels that exchange their items count as a change.
// ClearRecords empties the queued list, so a deleted record's address is not compared here.
bool SameRecords(const KIV::CGrowableArray<const IncandescentBrakeBehaviour::BrakeRecord*>& a,
                 const KIV::CGrowableArray<const IncandescentBrakeBehaviour::BrakeRecord*>& b) {
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

IncandescentBrakeBehaviour::IncandescentBrakeBehaviour(bool wheelMode) : m_bWheelMode(wheelMode) {
  (void)MaterialSynchronizerController::GetInstance();
}

IncandescentBrakeBehaviour::~IncandescentBrakeBehaviour() {
  // Must come before m_Records is freed, as that array holds the pointers through which the
  // records are deleted.
  ClearRecords();
  m_Records.Free();
  m_WheelCache.Free();
  m_QueuedRecords.Free();
  m_PlacedRecords.Free();
  m_ParameterNames.Free();
}

bool IncandescentBrakeBehaviour::Attach(GraphicComponentInterface* component) {
  // Without this early return a second call would append all the names again.
  if (m_bAttached) return true;
  if (!WheelsBehaviourInterface::Attach(component)) return false;
  for (int p = 0; p < GetParameterCount(); ++p) {
    const BehaviourParameter& parameter = GetParameterAt(p);
    // This parameter's value is a list of flags, not the name of a material parameter.
    if (parameter.m_Id == kExecutionFlagParam) continue;
    m_ParameterNames.PushBack(parameter.m_Value);
  }
  return true;
}

void IncandescentBrakeBehaviour::ClearRecords() {
  for (BrakeRecord* record : m_Records) delete record;
  m_Records.Clear();
  // The cache points into the records just deleted, so it has to be emptied with them.
  m_WheelCache.Clear();
  // The kept records are gone: the next update writes whatever it finds.
  m_QueuedRecords.Clear();
  m_bGlowQueued = false;
}

// The caller owns the returned record. Its materials and bases run in parallel: entry i of one
// belongs to entry i of the other, which SetGlow relies on.
IncandescentBrakeBehaviour::BrakeRecord* IncandescentBrakeBehaviour::BuildRecord(const GraphicItem* item) const {
  auto* record = new BrakeRecord();
  record->itemId = item->GetId();
  KIV::CGrowableArray<KIV::CObject3d*> discs;
  item->CollectEntriesWithId(discs, kDiskBrakeTag);
  for (const KIV::CObject3d* disc : discs) {
    for (const KIV::TString<char>& name : m_ParameterNames) {
      const KIV::uint32 semantic = KIV::Hash32(name.c_str()) & 0x7FFFFFFFu;
      // Collect appends, so only entries from this index on are new: with 3 entries held and 2
      // added, the loop reads bases for 3 and 4.
      const int first = record->materials.Count();
      record->materials.Collect(disc, semantic);
      for (int i = first; i < record->materials.Count(); ++i) {
        BrakeRecord::Base base{{0, 0, 0, 0}};
        record->materials.Material(i)->GetParamByIndex(record->materials.Index(i), base.v, sizeof base.v);
        record->bases.PushBack(base);
      }
    }
  }
  discs.Free();
  return record;
}

bool IncandescentBrakeBehaviour::ParameterSharedWithAnother() const {
  KIV::CGrowableArray<KIV::uint32> mine;
  // Must use the same hash and mask as BuildRecord, or the identifiers compared would not be those
  // of the parameters written.
  for (const KIV::TString<char>& name : m_ParameterNames) mine.PushBack(KIV::Hash32(name.c_str()) & 0x7FFFFFFFu);
  const bool shared = AnotherBehaviourNames(m_pComponent, this, mine.Data(), mine.Count());
  mine.Free();
  return shared;
}

void IncandescentBrakeBehaviour::BuildRecords() {
  if (m_bWheelMode) {
    // Wheel mode rebuilds after a wheel change, and both modes try again on each update while
    // there are no records.
    if (!m_bWheelsChanged && !m_Records.IsEmpty()) return;
    ClearRecords();
    for (GraphicItem* item : m_WheelItems) m_Records.PushBack(BuildRecord(item));
  } else {
    if (!m_Records.IsEmpty()) return;
    ClearRecords();
    for (GraphicItem* item : m_GraphicItems) {
      if (item != nullptr) m_Records.PushBack(BuildRecord(item));
    }
  }
  // Reached only after a rebuild, so the answer stands until the records are next built.
  m_bParameterShared = ParameterSharedWithAnother();
  int entries = 0;
  for (const BrakeRecord* record : m_Records) entries += record->materials.Count();
  // A wheel without an item makes the base collect the wheels again every frame: log changes only.
  if (entries == m_iLoggedEntries) return;
  m_iLoggedEntries = entries;
  BrakeGlowLog().Info("vehicle %d: brake glow on %d disc parameter(s) of %d record(s)", m_iVehicle, entries,
                      m_Records.Count());
}

IncandescentBrakeBehaviour::BrakeRecord* IncandescentBrakeBehaviour::FindRecord(KIV::uint64 itemId) const {
  for (BrakeRecord* record : m_Records) {
    if (record->itemId == itemId) return record;
  }
  return nullptr;
}

// All four components are scaled: base 2, 0.5, 0, 1 at glow 0.5 queues 1, 0.25, 0, 0.5. The queue
// call stands before "&& taken", so the remaining materials are still written after one is
// refused. A record without materials counts as taken.
bool IncandescentBrakeBehaviour::SetGlow(const BrakeRecord& record, float glow) {
  bool taken = true;
  for (int i = 0; i < record.materials.Count(); ++i) {
    const float* base = record.bases[i].v;
    const float value[4] = {base[0] * glow, base[1] * glow, base[2] * glow, base[3] * glow};
    taken = QueueMaterialVector4(record.materials.Material(i), record.materials.Index(i), value) !=
                MaterialParamSync::FullAnswer(kValueFloat4) &&
            taken;
  }
  return taken;
}

void IncandescentBrakeBehaviour::SetGameObject(void* gameObject) {
  // The pointer must really be a CZL_BaseVehicle, as the cast checks nothing. No vehicle or no
  // physics component gives index -1.
  const auto* vehicle = static_cast<CZL_BaseVehicle*>(gameObject);
  const CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
  m_iVehicle = physics != nullptr ? physics->Index : -1;
}

void IncandescentBrakeBehaviour::Reset() {
  for (const BrakeRecord* record : m_Records) SetGlow(*record, 0.0f);
  // Makes the next update write even at an unchanged glow. If 0.6 was queued before the reset and
  // 0.6 comes in again, the comparison in Update would otherwise find nothing new and leave the
  // discs at 0.
  m_bGlowQueued = false;
  m_fLastGlow = 0.0f;
}

void IncandescentBrakeBehaviour::Update(BehaviourInput* input) {
  // The class check is what permits the cast to BehaviourInputVehicle further down.
  if (input == nullptr || input->GetClassId() != BehaviourInputVehicle::kClassId) return;
  if (m_bReadBack) {
    // The queued values reached the materials at the last synchronisation.
    m_bReadBack = false;
    for (const BrakeRecord* record : m_Records) {
      if (record->materials.IsEmpty()) continue;
      float read[4] = {0, 0, 0, 0};
      record->materials.Material(0)->GetParamByIndex(record->materials.Index(0), read, sizeof read);
      BrakeGlowLog().Info("vehicle %d: brake disc material reads %.3f %.3f %.3f %.3f at glow %.2f", m_iVehicle, read[0],
                          read[1], read[2], read[3], m_fLastGlow);
      break;
    }
  }
  // Has to run before BuildRecords, which reads the wheel items and the wheels-changed flag.
  if (m_bWheelMode) WheelsBehaviourInterface::Update(input);
  BuildRecords();
  const auto& wheels = static_cast<BehaviourInputVehicle*>(input)->m_Wheels;
  float glow = 0.0f;
  // Starting at 0 drops negative values, and a comparison with a NaN is false, so 0.2, 0.7, NaN,
  // 0.4 gives 0.7.
  for (const VehicleWheelInput& wheel : wheels) glow = wheel.m_fBrakeGlow > glow ? wheel.m_fBrakeGlow : glow;
  // A value out of range (or not a number) from the simulation draws as a cold disc or a full glow.
  glow = glow >= 0.0f ? (glow <= 1.0f ? glow : 1.0f) : 0.0f;
  // Matches by item identifier in both modes, so a record whose item no wheel names is not written
  // by Update. A null result means the place is skipped.
  auto recordAt = [this, &wheels](int i) {
    return RecordAtWheelPlace(m_WheelCache, i, wheels[i].m_uiGraphicItemId, &BrakeRecord::itemId,
                              [this](KIV::uint64 item) { return FindRecord(item); });
  };
  // Turns false when a push fails. The placed list is then incomplete and cannot be compared, so
  // the glow is written by walking the wheels directly.
  bool listed = true;
  m_PlacedRecords.Clear();
  for (int i = 0; i < wheels.Count(); ++i) {
    if (const BrakeRecord* record = recordAt(i)) listed = m_PlacedRecords.PushBack(record) && listed;
  }
  // Unless another behaviour names one of the parameters, only this one writes the discs' glow, and
  // every write of a material in one update gives it the same base (read from it) times the glow: the
  // same records at the same glow, all taken last time, would give each material what it holds already.
  if (m_bParameterShared || !listed || !m_bGlowQueued || std::memcmp(&glow, &m_fQueuedGlow, sizeof glow) != 0 ||
      !SameRecords(m_PlacedRecords, m_QueuedRecords)) {
    // Starting from listed keeps m_bGlowQueued false after an incomplete list, so the next update
    // writes again. A refused value has the same effect.
    bool taken = listed;
    if (listed) {
      for (const BrakeRecord* record : m_PlacedRecords) taken = SetGlow(*record, glow) && taken;
    } else {
      for (int i = 0; i < wheels.Count(); ++i) {
        if (const BrakeRecord* record = recordAt(i)) taken = SetGlow(*record, glow) && taken;
      }
    }
    // This update's list becomes the remembered one, and the old one is cleared and refilled next
    // time.
    std::swap(m_QueuedRecords, m_PlacedRecords);
    m_fQueuedGlow = glow;
    m_bGlowQueued = taken;
  }
  m_fLastGlow = glow;
  // Truncates to quarters: 0.74 gives 2, 0.76 gives 3, and only a full glow gives 4. The read-back
  // waits for the next update, since the values queued now have not reached the materials yet.
  const int step = static_cast<int>(glow * 4.0f);
  if (step != m_iLoggedStep) {
    BrakeGlowLog().Info("vehicle %d: brake glow %.2f (quarter %d, was %d)", m_iVehicle, glow, step, m_iLoggedStep);
    m_iLoggedStep = step;
    m_bReadBack = true;
  }
}

}  // namespace GCLib
