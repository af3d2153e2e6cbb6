/*
 * Keeps a list of materials with cached records of the parameters asked for on each, and hands the
 * cached values to the synchroniser's queues. A material has to be registered before its index can
 * be used; acquiring a parameter then appends a record, which ReadCurrentValue fills from the
 * material. Entries and records are only appended until Clear drops them all together, so indices
 * and handles keep their meaning up to that point. The table holds one reference for each
 * registered material and one for each non-null cached object, and does no locking of its own.
 */
#include "gclib/component/MaterialParamTable.h"

#include "kiv/core/Hash.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/RenderObjects.h"

namespace GCLib {

namespace {
constexpr int kRecordCapacity = 8;
}

// Registering a material again takes no second reference, which matches the single Release per
// entry in Clear. With two entries present, a new material gets index 2.
KIV::int32 MaterialParamTable::RegisterMaterial(KIV::Material* material) {
  if (material == nullptr) return -1;
  const KIV::int32 known = FindMaterialIndex(material->GetNameId());
  if (known >= 0) return known;
  Entry entry;
  entry.material = material;
  entry.records.Reserve(kRecordCapacity);
  // The reference is taken only once the entry is stored, so a failed append has nothing to give
  // back.
  if (!m_Entries.PushBack(entry)) return -1;
  material->AddRef();
  return m_Entries.Count() - 1;
}

KIV::int32 MaterialParamTable::FindMaterialIndex(KIV::uint64 materialId) const {
  for (int i = 0; i < m_Entries.Count(); ++i) {
    if (m_Entries[i].material->GetNameId() == materialId) return i;
  }
  return -1;
}

KIV::int32 MaterialParamTable::FindMaterialIndexByName(const char* name) const {
  return FindMaterialIndex(KIV::Hash64(name != nullptr ? name : ""));
}

KIV::Material* MaterialParamTable::GetMaterial(int index) const {
  return index >= 0 && index < m_Entries.Count() ? m_Entries[index].material : nullptr;
}

void MaterialParamTable::ReleaseValue(MaterialParamRecord& record) {
  // The object pointer shares its storage with the number words, so the kind has to be tested
  // before the pointer is used. The reset below puts the kind back to -1, and a second call then
  // releases nothing.
  if (record.value.kind == kValueObject && record.value.object != nullptr) record.value.object->Release();
  record.value = MaterialParamValue();
}

// With a null material, a semantic without a description or a type outside the cases below, the
// value read earlier stays in the record.
void MaterialParamTable::ReadCurrentValue(KIV::Material* material, MaterialParamRecord& record) {
  if (material == nullptr) return;
  KIV::MaterialParamsRegistry::ParamDesc desc;
  if (!KIV::MaterialParamsRegistry::Instance()->FindParamDesc(record.semantic, desc)) return;
  // A cached index that names another parameter now is looked up again.
  if (record.paramIndex != -1 && material->GetParamSemantic(record.paramIndex) != record.semantic) {
    record.paramIndex = material->GetParamIndex(record.semantic);
  }
  int words = 0;
  KIV::int32 kind = -1;
  switch (desc.type) {
    case KIV::MaterialParamsRegistry::kTypeFloat: kind = kValueFloat, words = 1; break;
    case KIV::MaterialParamsRegistry::kTypeFloat2: kind = kValueFloat2, words = 2; break;
    case KIV::MaterialParamsRegistry::kTypeFloat4: kind = kValueFloat4, words = 4; break;
    case KIV::MaterialParamsRegistry::kTypeFirstResource: {
      ReleaseValue(record);
      if (record.resourceIndex == -1) record.resourceIndex = material->GetResourceIndex(record.semantic);
      record.value.kind = kValueObject;
      record.value.object = material->GetResourceByIndex(record.resourceIndex);
      // The record needs a reference of its own because ReleaseValue gives one back later.
      if (record.value.object != nullptr) record.value.object->AddRef();
      return;
    }
    default:
      return;
  }
  // The unknown parameters are asked only after the ordinary lookup fails. If both give -1, the
  // record still gets its kind, with all words zero.
  if (record.paramIndex == -1) {
    record.paramIndex = material->GetParamIndex(record.semantic);
    if (record.paramIndex == -1) {
      record.paramIndex = material->GetUnknownParamIndex(record.semantic);
      record.known = false;
    }
  }
  ReleaseValue(record);
  record.value.kind = kind;
  if (record.paramIndex != -1) {
    // The size is in bytes: a float2 has 2 words, so 8 bytes are asked for.
    material->GetParamByIndex(record.paramIndex, record.value.words, static_cast<KIV::uint32>(words * 4));
  }
}

MaterialParamHandle MaterialParamTable::FindMaterialParam(KIV::int32 materialIndex, KIV::uint32 semantic) const {
  if (materialIndex < 0 || materialIndex >= m_Entries.Count()) return {};
  const auto& records = m_Entries[materialIndex].records;
  for (int i = 0; i < records.Count(); ++i) {
    if (records[i].semantic == semantic) return {materialIndex, i};
  }
  return {};
}

MaterialParamHandle MaterialParamTable::AcquireMaterialParam(KIV::int32 materialIndex, KIV::uint32 semantic) {
  if (materialIndex < 0 || materialIndex >= m_Entries.Count()) return {};
  KIV::MaterialParamsRegistry::ParamDesc desc;
  if (!KIV::MaterialParamsRegistry::Instance()->FindParamDesc(semantic, desc)) return {};
  const MaterialParamHandle found = FindMaterialParam(materialIndex, semantic);
  if (found.IsValid()) return found;
  Entry& entry = m_Entries[materialIndex];
  MaterialParamRecord record;
  record.semantic = semantic;
  ReadCurrentValue(entry.material, record);
  // The stored copy takes over the object reference that the read took. Only when the append fails
  // must the local record give it back.
  if (!entry.records.PushBack(record)) {
    ReleaseValue(record);
    return {};
  }
  return {materialIndex, entry.records.Count() - 1};
}

// A semantic with a record has its cached value refreshed here, which also changes what
// ResubmitAll sends; one without a record is read through a temporary and nothing is cached. An
// object in the result is borrowed, so a caller that keeps it must take its own reference.
void MaterialParamTable::GetMaterialParam(KIV::int32 materialIndex, KIV::uint32 semantic, MaterialParamValue& out) {
  out = MaterialParamValue();
  if (materialIndex < 0 || materialIndex >= m_Entries.Count()) return;
  Entry& entry = m_Entries[materialIndex];
  const MaterialParamHandle handle = FindMaterialParam(materialIndex, semantic);
  if (handle.IsValid()) {
    MaterialParamRecord& record = entry.records[handle.record];
    ReadCurrentValue(entry.material, record);
    out = record.value;
    return;
  }
  MaterialParamRecord temporary;
  temporary.semantic = semantic;
  ReadCurrentValue(entry.material, temporary);
  out = temporary.value;
  // The caller gets no reference of its own.
  ReleaseValue(temporary);
  if (out.kind == kValueObject) out.object = entry.material->GetResourceByIndex(entry.material->GetResourceIndex(semantic));
}

// A handle holds positions, not pointers, so later appends do not disturb it. After Clear the same
// positions may name other records, so old handles must be dropped.
MaterialParamRecord* MaterialParamTable::GetRecord(const MaterialParamHandle& handle) {
  if (handle.material < 0 || handle.material >= m_Entries.Count()) return nullptr;
  auto& records = m_Entries[handle.material].records;
  return handle.record >= 0 && handle.record < records.Count() ? &records[handle.record] : nullptr;
}

void MaterialParamTable::GetMaterialResource(KIV::int32 materialIndex, KIV::uint32 semantic, KIV::Object*& out) {
  MaterialParamValue value;
  GetMaterialParam(materialIndex, semantic, value);
  // For any other kind the caller's pointer is left as it was.
  if (value.kind == kValueObject) out = value.object;
}

void MaterialParamTable::ResubmitAll() const {
  for (const Entry& entry : m_Entries) {
    for (const MaterialParamRecord& record : entry.records) {
      // Resources and parameters are numbered separately, so the kind decides which index goes
      // along. An index of -1 or a value never read queues nothing.
      QueueMaterialParam(entry.material, record.value.kind == kValueObject ? record.resourceIndex : record.paramIndex,
                         record.value);
    }
  }
}

void MaterialParamTable::Clear() {
  for (Entry& entry : m_Entries) {
    // Entries and records do not release what they point to, so the references have to go before
    // the arrays are freed.
    for (MaterialParamRecord& record : entry.records) ReleaseValue(record);
    entry.records.Free();
    if (entry.material != nullptr) entry.material->Release();
    entry.material = nullptr;
  }
  m_Entries.Free();
}

}  // namespace GCLib
