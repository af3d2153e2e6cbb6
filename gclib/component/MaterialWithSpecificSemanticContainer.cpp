/*
 * Gathers the materials of 3D objects that have a parameter with a given semantic, and queues
 * float values for them. A scan over meshes and materials yields two parallel arrays, materials
 * and parameter indices, which the collections build on. Values go through the queue functions, so
 * the materials change at the synchronisation point and not during the call.
 */
#include "gclib/component/MaterialWithSpecificSemanticContainer.h"

#include <typeinfo>

#include "gclib/component/GraphicItem.h"
#include "gclib/component/MaterialSynchronizer.h"
#include "kiv/render/RenderObjects.h"

namespace GCLib {

// Only finds and appends, taking no references and setting no values. A material shared by two
// meshes is appended twice and counts as 2.
int ApplyMaterialParamToObject3d(const KIV::CObject3d* object, KIV::uint32 semantic,
                                 KIV::CGrowableArray<KIV::Material*>& materials, KIV::CGrowableArray<KIV::int32>& indices) {
  if (object == nullptr) return 0;
  int added = 0;
  for (int m = 0; m < object->GetMeshCount(); ++m) {
    const KIV::CMesh* mesh = object->GetMeshAt(m);
    if (mesh == nullptr) continue;
    for (int k = 0; k < mesh->GetMaterialCount(); ++k) {
      KIV::Material* material = mesh->GetMaterialAt(k);
      if (material == nullptr) continue;
      const int index = material->GetParamIndex(semantic);
      if (index < 0) continue;
      materials.PushBack(material);
      indices.PushBack(index);
      ++added;
    }
  }
  return added;
}

CountedMaterials::~CountedMaterials() { Clear(); }

int CountedMaterials::Collect(const KIV::CObject3d* object, KIV::uint32 semantic,
                              KIV::CGrowableArray<KIV::int32>& indices) {
  const int first = m_Materials.Count();
  const int added = ApplyMaterialParamToObject3d(object, semantic, m_Materials, indices);
  // Only the new tail gets references; the earlier elements already have theirs. With 3 held and 2
  // added, elements 3 and 4 are counted.
  for (int i = first; i < m_Materials.Count(); ++i) m_Materials[i]->AddRef();
  return added;
}

int CountedMaterials::Collect(const KIV::CObject3d* object, KIV::uint32 semantic) {
  KIV::CGrowableArray<KIV::int32> indices;
  const int added = Collect(object, semantic, indices);
  indices.Free();
  return added;
}

int CountedMaterials::Collect(const GraphicItem* item, KIV::uint32 semantic) {
  int added = 0;
  // The item must not be null, while a null object in it adds 0.
  for (int o = 0; o < item->GetObjectCount(); ++o) added += Collect(item->GetObject(o), semantic);
  return added;
}

bool CountedMaterials::PushBack(KIV::Material* material) {
  if (material == nullptr || !m_Materials.PushBack(material)) return false;
  material->AddRef();
  return true;
}

void CountedMaterials::Clear() {
  // Releases once per element, so a material listed twice gives back both of its references.
  for (KIV::Material* material : m_Materials) material->Release();
  m_Materials.Clear();
}

bool CountedMaterials::AllPlain() const {
  for (const KIV::Material* material : m_Materials) {
    // Compares the exact dynamic type, so an object of a derived class makes the answer false. An
    // empty collection answers true.
    if (typeid(*material) != typeid(KIV::Material)) return false;
  }
  return true;
}

int IndexedMaterials::Collect(const GraphicItem* item, KIV::uint32 semantic) {
  int added = 0;
  for (int o = 0; o < item->GetObjectCount(); ++o) added += Collect(item->GetObject(o), semantic);
  return added;
}

bool IndexedMaterials::PushBack(KIV::Material* material, KIV::int32 index) {
  if (material == nullptr || !m_Indices.PushBack(index)) return false;
  if (m_Materials.PushBack(material)) return true;
  // Takes the index back out when the material cannot be stored, since element i of one array must
  // belong to element i of the other.
  m_Indices.PopBack();
  return false;
}

void IndexedMaterials::Clear() {
  m_Materials.Clear();
  m_Indices.Clear();
}

int MaterialWithSpecificSemanticContainer::Collect(const KIV::CObject3d* object) {
  return m_Materials.Collect(object, m_uiSemantic);
}

void MaterialWithSpecificSemanticContainer::ApplyInverted(float value, const KIV::CGrowableArray<bool>& flags) {
  for (int i = 0; i < m_Materials.Count(); ++i) {
    // Materials beyond the end of the flags count as not set. With value 0.25, a set flag queues
    // 0.75 and a clear or absent one 0.
    const bool set = i < flags.Count() && flags[i];
    QueueMaterialFloat(m_Materials.Material(i), m_Materials.Index(i), set ? 1.0f - value : 0.0f);
  }
}

void MaterialWithSpecificSemanticContainer::Apply(float value) {
  QueueEach(m_Materials, value, QueueMaterialFloat);
}

}  // namespace GCLib
