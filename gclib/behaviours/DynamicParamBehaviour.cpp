/*
 * Carries the lighting that a vehicle or rider input points at into material parameters. Attach
 * and Reset gather, for each entry, the materials that have a parameter of the entry's semantic.
 * Update copies the input's record into the entry values, derives a ground plane from the wheels
 * and queues everything through WriteEntries. The input's world counter gates this work, so an
 * unchanged counter writes nothing. The two free functions answer whether something else on a
 * component drives the same parameters.
 */
#include "gclib/behaviours/DynamicParamBehaviour.h"

#include <cmath>

#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/component/MaterialSynchronizer.h"
#include "gclib/component/MaterialWithSpecificSemanticContainer.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/RenderObjects.h"

namespace GCLib {

namespace {
const KIV::uint64 kNullTag = KIV::Hash64("__NullTag__");

const KIV::LogContext& DynamicParamsLog() {
  static const KIV::LogContext log("/GCLib/Behaviours/DynamicParams");
  return log;
}
}  // namespace

bool AnotherBehaviourNames(const GraphicComponentInterface* component, const GraphicBehaviourInterface* self,
                           const KIV::uint32* semantics, int count) {
  if (component == nullptr) return false;
  auto named = [semantics, count](KIV::uint32 semantic) {
    for (int i = 0; i < count; ++i) {
      if (semantics[i] == semantic) return true;
    }
    return false;
  };
  for (int b = 0; b < component->GetBehaviourCount(); ++b) {
    GraphicBehaviourInterface* other = component->GetBehaviourAt(b);
    if (other == nullptr || other == self) continue;
    for (int p = 0; p < other->GetParameterCount(); ++p) {
      const BehaviourParameter& parameter = other->GetParameterAt(p);
      // The top bit of the hash is dropped before comparing, so 0x80000001 is looked up as
      // 0x00000001; a caller's semantics must have that bit clear to match. The execution flag's
      // value is left out of the comparison.
      if (parameter.m_Id != kExecutionFlagParam && named(KIV::Hash32(parameter.m_Value.c_str()) & 0x7FFFFFFFu)) return true;
    }
    // This class keeps its semantics in entries set up by its constructor, not in parameter
    // strings, so the loop above cannot see them. The class id check is what makes the static_cast
    // valid.
    if (other->GetClassId() == DynamicParamBehaviour::kClassId) {
      auto* lighting = static_cast<DynamicParamBehaviour*>(other);
      for (int e = 0; e < DynamicParamBehaviour::kEnvironmentEntries; ++e) {
        if (named(lighting->GetEnvironmentEntry(e).semantic)) return true;
      }
      if (named(lighting->GetExtraEntry().semantic)) return true;
    }
  }
  return false;
}

// Classes are compared by id, and self is excluded by address. A null component or null self gives
// false.
bool AnotherOfItsClass(const GraphicComponentInterface* component, const GraphicBehaviourInterface* self) {
  if (component == nullptr || self == nullptr) return false;
  for (int b = 0; b < component->GetBehaviourCount(); ++b) {
    const GraphicBehaviourInterface* other = component->GetBehaviourAt(b);
    if (other != nullptr && other != self && other->GetClassId() == self->GetClassId()) return true;
  }
  return false;
}

DynamicParamBehaviour::DynamicParamBehaviour() {
  // Update fills the entries by index: 0 and 1 from the record's lighting, 3 with the ground
  // plane. Reordering these semantics would send values to the wrong parameters.
  const KIV::uint32 semantics[kEnvironmentEntries] = {0x6D428C0Bu, 0x56379498u, 0x7B73FD5Eu, 0x59823035u};
  for (int i = 0; i < kEnvironmentEntries; ++i) {
    m_Environment[i].semantic = semantics[i];
    m_Environment[i].tag = kNullTag;
  }
  // Entry 2 is limited to items tagged "Occlusion"; the null tag on the others makes CollectEntry
  // accept every item.
  m_Environment[2].tag = KIV::Hash64("Occlusion");
  m_Extra.semantic = 0x28C2542Fu;
  m_Extra.tag = kNullTag;
  // Two components make WriteEntries queue this entry as a vector2; Update sets just value[0] and
  // value[1].
  m_Extra.components = 2;
}

bool DynamicParamBehaviour::Attach(GraphicComponentInterface* component) {
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  (void)MaterialSynchronizerController::GetInstance();
  // Comes after the base class has accepted the component, because collecting walks the
  // behaviour's item list.
  Collect();
  return true;
}

void DynamicParamBehaviour::CollectEntry(Entry& entry) {
  // Emptied first, so that collecting again on Reset does not list a material twice.
  entry.materials.Clear();
  // 0 stands for "no name filter"; otherwise a material's name id must equal the hash of the
  // configured name.
  const KIV::uint64 wanted = entry.material.IsEmpty() ? 0 : KIV::Hash64(entry.material.c_str());
  for (GraphicItem* item : m_GraphicItems) {
    if (entry.tag != kNullTag && !item->HasTag(entry.tag)) continue;
    for (int o = 0; o < item->GetObjectCount(); ++o) {
      KIV::CGrowableArray<KIV::Material*> materials;
      KIV::CGrowableArray<KIV::int32> indices;
      // Fills two parallel arrays: indices[m] is the place of the parameter within materials[m].
      // The pair is stored together because writing and reading back need both.
      ApplyMaterialParamToObject3d(item->GetObject(o), entry.semantic, materials, indices);
      for (int m = 0; m < materials.Count(); ++m) {
        if (wanted != 0 && materials[m]->GetNameId() != wanted) continue;
        entry.materials.PushBack(materials[m], indices[m]);
      }
      materials.Free();
      indices.Free();
    }
  }
}

void DynamicParamBehaviour::Collect() {
  for (Entry& entry : m_Environment) CollectEntry(entry);
  CollectEntry(m_Extra);
}

void DynamicParamBehaviour::Update(BehaviourInput* input) {
  if (input == nullptr) return;
  const EnvironmentRecord* record = nullptr;
  KIV::int32 version = 0;
  const BehaviourInputVehicle* vehicle = nullptr;
  if (input->GetClassId() == BehaviourInputVehicle::kClassId) {
    vehicle = static_cast<const BehaviourInputVehicle*>(input);
    record = static_cast<const EnvironmentRecord*>(vehicle->m_pWorldEnvironment);
    version = vehicle->m_iWorldCounter;
  } else if (input->GetClassId() == RiderBehaviourInput::kClassId) {
    const auto* rider = static_cast<const RiderBehaviourInput*>(input);
    record = static_cast<const EnvironmentRecord*>(rider->m_pWorldEnvironment);
    version = rider->m_iWorldCounter;
  } else {
    return;
  }
  // The stored version starts at -1, so a first counter of 0 still counts as a change. The pending
  // read-back waits for an update with an unchanged counter, which means no newer values were
  // queued in between.
  if (version == m_iLastVersion) {
    if (m_bReadBackPending) ReadBack();
    return;
  }
  m_iLastVersion = version;
  // Without a record the entries keep their earlier values, and those are still written out below.
  if (record != nullptr) {
    m_Extra.value[0] = record->m_Extra[0];
    m_Extra.value[1] = record->m_Extra[1];
    // Eight floats are split over two entries: 0 to 3 go to entry 0, 4 to 7 to entry 1.
    for (int k = 0; k < 4; ++k) {
      m_Environment[0].value[k] = record->m_Lighting[k];
      m_Environment[1].value[k] = record->m_Lighting[4 + k];
    }
  }
  if (vehicle != nullptr && vehicle->m_Wheels.Count() > 0) {
    // The ground plane under the bike: the wheels' mean contact and summed normals.
    float n[3] = {0, 0, 0}, p[3] = {0, 0, 0};
    for (const VehicleWheelInput& w : vehicle->m_Wheels) {
      for (int k = 0; k < 3; ++k) {
        n[k] += w.m_ContactNormal[k];
        p[k] += w.m_ContactPosition[k];
      }
    }
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // The summed normals can be zero, for instance when they cancel out. Then n is (0, 0, 0) and
    // setting y to 1 gives a unit normal pointing up, without a division by zero.
    if (length > 0.0f) {
      for (float& c : n) c /= length;
    } else {
      n[1] = 1.0f;
    }
    for (float& c : p) c /= static_cast<float>(vehicle->m_Wheels.Count());
    float* plane = m_Environment[3].value;
    plane[0] = n[0];
    plane[1] = n[1];
    plane[2] = n[2];
    // The fourth term makes the plane equation zero at the mean contact point. Normal (0, 1, 0)
    // with mean contact (3, 2, 5) gives (0, 1, 0, -2), and a point at height 2 yields 2 - 2 = 0.
    plane[3] = -(n[0] * p[0] + n[1] * p[1] + n[2] * p[2]);
  }
  WriteEntries();
  // The first values of each world: what went out, then, a frame later, what the materials hold.
  if (record != nullptr && version != 0 && record != m_pReportedRecord) {
    m_pReportedRecord = record;
    m_bReadBackPending = true;
    int slots = m_Extra.materials.Count();
    for (const Entry& entry : m_Environment) slots += entry.materials.Count();
    DynamicParamsLog().Info("the world's lighting version %d into %d material slot(s): sky light (%.2f, %.2f, %.2f, %.2f), "
                            "ambient modulation (%.2f, %.2f, %.2f, %.2f)",
                            version, slots, m_Environment[0].value[0], m_Environment[0].value[1], m_Environment[0].value[2],
                            m_Environment[0].value[3], m_Environment[1].value[0], m_Environment[1].value[1],
                            m_Environment[1].value[2], m_Environment[1].value[3]);
  }
}

void DynamicParamBehaviour::ReadBack() {
  // Cleared before the walk, so one report leads to one read-back.
  m_bReadBackPending = false;
  for (int i = 0; i < kEnvironmentEntries; ++i) {
    const Entry& entry = m_Environment[i];
    for (int m = 0; m < entry.materials.Count(); ++m) {
      float held[4] = {0, 0, 0, 0};
      // When the material returns no value, the log prints the entry's own value as the expected
      // one. Only the environment entries are read back, not the extra one.
      const bool written = entry.materials.Material(m)->GetParamByIndex(entry.materials.Index(m), held, sizeof held);
      DynamicParamsLog().Info("entry %d: material %s %s (%.2f, %.2f, %.2f, %.2f)", i, entry.materials.Material(m)->GetName(),
                              written ? "holds" : "was never written, expected", written ? held[0] : entry.value[0],
                              written ? held[1] : entry.value[1], written ? held[2] : entry.value[2],
                              written ? held[3] : entry.value[3]);
    }
  }
}

void DynamicParamBehaviour::WriteEntries() {
  // Counts rounds of writing, not materials: one call adds 1 however many slots it fills.
  ++m_iWrites;
  auto write = [](const Entry& entry) {
    // Any component count other than 2 goes out as a vector4, so value must hold four meaningful
    // floats in that case.
    QueueEach(entry.materials, entry.value, entry.components == 2 ? QueueMaterialVector2 : QueueMaterialVector4);
  };
  for (const Entry& entry : m_Environment) write(entry);
  write(m_Extra);
}

}  // namespace GCLib
