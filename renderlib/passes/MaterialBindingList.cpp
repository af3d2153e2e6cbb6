/*
 * Keeps a list of material parameters, each identified by a semantic and a kind, and writes their
 * values to the materials bound to them. The Add methods wrap a value in a setter and store it
 * through Append; Bind applies that value to a material, and Unbind ends one use. A binding holds
 * one reference per distinct material and counts repeated binds separately.
 */
#include "renderlib/passes/MaterialBindingList.h"

#include "genericlib/MemoryHelpers.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/RenderObjects.h"

namespace RenderLib {

MaterialBinding::~MaterialBinding() {
  // One release per distinct material, whatever its bind count, because Bind takes only one
  // reference.
  for (KIV::Material*& material : materials) KIV::SafeRelease(material);
}

MaterialBindingList::~MaterialBindingList() { Clear(); }

void MaterialBindingList::Clear() {
  // The list stores plain pointers and owns them, so each binding is freed before the list is
  // emptied.
  for (int i = 0; i < m_bindings.Count(); ++i) MemDelete(m_bindings[i]);
  m_bindings.Clear();
}

MaterialBinding* MaterialBindingList::Find(KIV::uint32 semantic, KIV::int32 kind) const {
  for (int i = 0; i < m_bindings.Count(); ++i) {
    if (m_bindings[i]->semantic == semantic && m_bindings[i]->kind == kind) return m_bindings[i];
  }
  return nullptr;
}

// Ignores the kind, so if several bindings share a semantic, the one added first is returned.
MaterialBinding* MaterialBindingList::FindSemantic(KIV::uint32 semantic) const {
  for (int i = 0; i < m_bindings.Count(); ++i) {
    if (m_bindings[i]->semantic == semantic) return m_bindings[i];
  }
  return nullptr;
}

int MaterialBindingList::Append(KIV::int32 kind, KIV::uint32 semantic, std::unique_ptr<MaterialSetter> setter,
                                MaterialBinding::ValueFunction value) {
  // A pair already in the list keeps its first value, and the new setter is destroyed with its
  // unique_ptr.
  if (Find(semantic, kind) != nullptr) return m_bindings.Count() - 1;
  auto* binding = MemNew<MaterialBinding>();
  if (binding == nullptr) return m_bindings.Count() - 1;
  binding->semantic = semantic;
  binding->kind = kind;
  binding->setter = std::move(setter);
  binding->valueFunction = value;
  KIV::MaterialParamsRegistry::ParamDesc desc;
  // Only whether the semantic is known matters; the description itself is discarded.
  binding->notRegistered = !KIV::MaterialParamsRegistry::Instance()->FindParamDesc(semantic, desc);
  // If the list cannot take the binding, nothing else owns it, so it is freed here.
  if (!m_bindings.PushBack(binding)) MemDelete(binding);
  return m_bindings.Count() - 1;
}

int MaterialBindingList::AddFloat(KIV::int32 kind, KIV::uint32 semantic, float value) {
  return Append(kind, semantic, std::make_unique<MaterialParameterSetter<float>>(value), nullptr);
}

int MaterialBindingList::AddVector2(KIV::int32 kind, KIV::uint32 semantic, const KIV::GVector2& value) {
  return Append(kind, semantic, std::make_unique<MaterialParameterSetter<KIV::GVector2>>(value), nullptr);
}

int MaterialBindingList::AddVector4(KIV::int32 kind, KIV::uint32 semantic, const KIV::GVector4& value) {
  return Append(kind, semantic, std::make_unique<MaterialParameterSetter<KIV::GVector4>>(value), nullptr);
}

int MaterialBindingList::AddResource(KIV::int32 kind, KIV::uint32 semantic, MaterialBinding::ValueFunction value) {
  // The setter holds no resource. When a material is first bound, Bind calls the value function to
  // get the resource for that material.
  return Append(kind, semantic, std::make_unique<MaterialResourceSetter>(nullptr), value);
}

bool MaterialBindingList::Bind(int index, KIV::Material* material) {
  MaterialBinding* binding = GetAt(index);
  if (binding == nullptr || material == nullptr || binding->setter == nullptr) return false;
  // Checked before anything is counted or referenced, so a refused material leaves the binding
  // unchanged.
  if (!binding->setter->Accepts(binding->semantic, material)) return false;
  // Keeps the two vectors the same length; a material without a count is taken as bound once.
  binding->counts.resize(binding->materials.size(), 1);
  for (size_t i = 0; i < binding->materials.size(); ++i) {
    if (binding->materials[i] != material) continue;
    ++binding->counts[i];
    return binding->setter->Apply(binding->semantic, material);
  }
  material->AddRef();
  binding->materials.push_back(material);
  binding->counts.push_back(1);
  if (binding->valueFunction != nullptr) {
    MaterialResourceSetter setter(binding->valueFunction(material));
    return setter.Apply(binding->semantic, material);
  }
  return binding->setter->Apply(binding->semantic, material);
}

bool MaterialBindingList::Unbind(int index, KIV::Material* material) {
  MaterialBinding* binding = GetAt(index);
  if (binding == nullptr || material == nullptr) return false;
  binding->counts.resize(binding->materials.size(), 1);
  for (size_t i = 0; i < binding->materials.size(); ++i) {
    if (binding->materials[i] != material) continue;
    // After two binds the count is 2: the first Unbind leaves 1 and keeps the material, the second
    // reaches 0 and drops it.
    if (--binding->counts[i] > 0) return true;
    binding->materials.erase(binding->materials.begin() + static_cast<std::ptrdiff_t>(i));
    // Both vectors lose the same index, since position is all that links a material to its count.
    binding->counts.erase(binding->counts.begin() + static_cast<std::ptrdiff_t>(i));
    material->Release();
    return true;
  }
  return false;
}

}  // namespace RenderLib
