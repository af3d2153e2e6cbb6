/*
 * Writes one value or counted resource into a material, turning the semantic into that material's
 * own index at each call, so one setter can serve materials with different layouts.
 */
#include "renderlib/world/MaterialSetters.h"

#include "kiv/render/MaterialParams.h"
#include "kiv/render/RenderObjects.h"

namespace RenderLib {

// Unknown parameters count too, yet Apply needs a valid index, so true alone promises no write.
bool MaterialSetter::Accepts(KIV::uint32 semantic, const KIV::Material* material) const {
  return material != nullptr && (material->HasParam(semantic) || material->HasUnknownParam(semantic));
}

template <class T>
bool MaterialParameterSetter<T>::Apply(KIV::uint32 semantic, KIV::Material* material) {
  if (material == nullptr) return false;
  const int index = material->GetParamIndex(semantic);
  if (index < 0 || index >= material->GetParamCount()) return false;
  return material->SetParamByIndex(index, &m_value, sizeof m_value);
}

// The template body lives here and the header declares these extern, so another value type needs a
// line in both.
template class MaterialParameterSetter<float>;
template class MaterialParameterSetter<KIV::GVector2>;
template class MaterialParameterSetter<KIV::GVector4>;

// Holds one reference for the setter's lifetime; Clone comes through here too, so each copy has
// its own.
MaterialResourceSetter::MaterialResourceSetter(KIV::Object* resource) : m_pResource(resource) {
  if (m_pResource != nullptr) m_pResource->AddRef();
}

MaterialResourceSetter::~MaterialResourceSetter() { KIV::SafeRelease(m_pResource); }

bool MaterialResourceSetter::Apply(KIV::uint32 semantic, KIV::Material* material) {
  if (material == nullptr) return false;
  const int index = material->GetResourceIndex(semantic);
  return index >= 0 && material->SetResourceByIndex(index, m_pResource);
}

bool MaterialResourceSetter::Accepts(KIV::uint32 semantic, const KIV::Material* material) const {
  return material != nullptr && material->GetResourceIndex(semantic) >= 0;
}

KIV::ITexture* GetMaterialResourceByIndex(const KIV::Material* material, int index) {
  if (material == nullptr || index < 0 || index >= KIV::kMaterialResourceDescCount) return nullptr;
  // A table row is not a slot: the row gives a semantic, and the semantic gives the slot in this
  // material.
  const int slot = material->GetResourceIndex(KIV::g_aMaterialResourceDesc[index].semantic);
  return slot >= 0 ? material->GetResourceByIndex(slot) : nullptr;
}

}  // namespace RenderLib
