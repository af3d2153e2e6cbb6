#include "kiv/render/MaterialParams.h"

#include "kiv/render/RenderObjects.h"

namespace KIV {

MaterialParamsRegistry* MaterialParamsRegistry::Instance() {
  static MaterialParamsRegistry s_registry;
  return &s_registry;
}

void MaterialParamsRegistry::Register(uint32 semantic, uint32 mainSemantic, uint32 byteSize) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_entries[semantic] = Entry{mainSemantic, byteSize};
}

void MaterialParamsRegistry::Clear() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_entries.clear();
}

uint32 MaterialParamsRegistry::GetMainSemantic(uint32 semantic) const {
  std::lock_guard<std::mutex> lock(m_lock);
  const auto found = m_entries.find(semantic);
  return found != m_entries.end() ? found->second.mainSemantic : semantic;
}

bool MaterialParamsRegistry::IsRegistered(uint32 semantic) const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_entries.count(semantic) != 0;
}

bool MaterialParamsRegistry::AcceptsSize(uint32 semantic, uint32 byteCount) const {
  std::lock_guard<std::mutex> lock(m_lock);
  const auto found = m_entries.find(semantic);
  return found == m_entries.end() || found->second.byteSize == 0 || byteCount <= found->second.byteSize;
}

}  // namespace KIV

namespace KIV {

Material* CMaterialManager::Create(uint32, int) { return NewObject<Material>(); }

}  // namespace KIV
