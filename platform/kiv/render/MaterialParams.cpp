/*
 * Maps material parameter semantics to a main semantic, a size limit and an optional type, and
 * holds the fixed tables of resource kinds and built-in parameters. Names become semantics through
 * SemanticFromName; registrations then overwrite the entry of that semantic, and lookups fall back
 * to permissive answers for unknown ones. One mutex guards the map, and each change raises the
 * generation so that readers can tell when cached answers are stale.
 */
#include "kiv/render/MaterialParams.h"

#include <cstdlib>
#include <cstring>

#include "kiv/core/Hash.h"
#include "kiv/render/HeatDistorsionMaterial.h"
#include "kiv/render/RenderObjects.h"

namespace KIV {

const SMaterialResourceDesc g_aMaterialResourceDesc[kMaterialResourceDescCount] = {
    {"DiffuseMap", Hash32("DiffuseMap")},   {"NormalMap", Hash32("NormalMap")},
    {"SpecularMap", Hash32("SpecularMap")}, {"EnvironmentMap", Hash32("EnvironmentMap")},
    {"LightMap", Hash32("LightMap")},       {"DetailMap", Hash32("DetailMap")},
};

MaterialParamsRegistry* MaterialParamsRegistry::Instance() {
  static MaterialParamsRegistry s_registry;
  return &s_registry;
}

// Leaves the entry's type at 0, so FindParamDesc answers false for it even if the semantic had a
// type before.
void MaterialParamsRegistry::Register(uint32 semantic, uint32 mainSemantic, uint32 byteSize) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_entries[semantic] = Entry{mainSemantic, byteSize};
  m_generation.fetch_add(1, std::memory_order_acq_rel);
}

namespace {
uint32 TypeSize(uint32 type) {
  switch (type) {
    case MaterialParamsRegistry::kTypeFloat: return 4;
    case MaterialParamsRegistry::kTypeFloat2: return 8;
    case MaterialParamsRegistry::kTypeFloat3: return 12;
    case MaterialParamsRegistry::kTypeFloat4: return 16;
    // Resource types end here; SizeLimit reads 0 as no limit.
    default: return 0;
  }
}
}  // namespace

void MaterialParamsRegistry::RegisterParam(uint32 semantic, uint32 type) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_entries[semantic] = Entry{semantic, TypeSize(type), type};
  m_generation.fetch_add(1, std::memory_order_acq_rel);
}

bool MaterialParamsRegistry::SemanticFromName(const char* name, uint32& semantic) {
  if (name == nullptr || name[0] == '\0') return false;
  // A bare "0x" has no digits and is hashed like any other name.
  if (name[0] == '0' && (name[1] == 'x' || name[1] == 'X') && name[2] != '\0') {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(name + 2, &end, 16);
    // Text with other characters after the digits, or a value above 32 bits such as "0x1FFFFFFFF",
    // falls through to the hash. An accepted literal keeps bit 31.
    if (end != nullptr && *end == '\0' && value <= 0xFFFFFFFFull) {
      semantic = static_cast<uint32>(value);
      return true;
    }
  }
  semantic = Hash32(name) & 0x7FFFFFFFu;
  return true;
}

bool MaterialParamsRegistry::RegisterParamByName(const char* name, uint32 type) {
  uint32 semantic = 0;
  if (!SemanticFromName(name, semantic)) return false;
  RegisterParam(semantic, type);
  return true;
}

bool MaterialParamsRegistry::FindParamDesc(uint32 semantic, ParamDesc& out) const {
  std::lock_guard<std::mutex> lock(m_lock);
  const auto found = m_entries.find(semantic);
  if (found == m_entries.end() || found->second.type == 0) return false;
  out.semantic = semantic;
  out.type = found->second.type;
  out.byteSize = found->second.byteSize;
  return true;
}

void MaterialParamsRegistry::Clear() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_entries.clear();
  m_generation.fetch_add(1, std::memory_order_acq_rel);
}

uint32 MaterialParamsRegistry::GetMainSemantic(uint32 semantic) const {
  std::lock_guard<std::mutex> lock(m_lock);
  const auto found = m_entries.find(semantic);
  // One step only: the main semantic is not looked up in turn.
  return found != m_entries.end() ? found->second.mainSemantic : semantic;
}

bool MaterialParamsRegistry::IsRegistered(uint32 semantic) const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_entries.count(semantic) != 0;
}

bool MaterialParamsRegistry::AcceptsSize(uint32 semantic, uint32 byteCount) const {
  // Takes no lock itself, since SizeLimit locks the same non-recursive mutex. A three-float
  // semantic accepts 12 bytes and refuses 13.
  return byteCount <= SizeLimit(semantic);
}

uint32 MaterialParamsRegistry::SizeLimit(uint32 semantic) const {
  std::lock_guard<std::mutex> lock(m_lock);
  const auto found = m_entries.find(semantic);
  return found == m_entries.end() || found->second.byteSize == 0 ? 0xFFFFFFFFu : found->second.byteSize;
}

}  // namespace KIV

namespace KIV {

// These semantics equal what SemanticFromName gives for the same names; 16 bytes are four floats.
const InternalMaterialParamDesc g_aInternalMaterialParamDesc[kInternalMaterialParamCount] = {
    {"MaterialAmbient", Hash32("MaterialAmbient") & 0x7FFFFFFFu, 16},
    {"MaterialDiffuse", Hash32("MaterialDiffuse") & 0x7FFFFFFFu, 16},
};

// A class identifier other than the one tested gives a plain Material; the pipeline does not
// affect the choice.
Material* CMaterialManager::Create(uint32 classId, int) {
  if (classId == IHeatDistorsionMaterial::kClassId) return NewObject<IHeatDistorsionMaterial>();
  return NewObject<Material>();
}

}  // namespace KIV
