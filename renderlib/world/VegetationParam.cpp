/*
 * Pushes the vegetation's shared colours and each tree model's own values into the materials that
 * model holds, and describes both records to the metadata system. A registry change reaches the
 * listener, which calls the owner's ApplyToMaterials; that walks the models in key order, and each
 * model writes to its materials. The vegetation owns its models and its listener, while a model
 * holds one reference for each material it was given. Setting a member alone does not touch a
 * material: the value arrives with the next ApplyToMaterials.
 */
#include "renderlib/world/VegetationParam.h"

#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/render/RenderObjects.h"
#include "renderlib/world/WorldSettings.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// Expands to two arguments, the member's offset and its size, so both follow the member when its
// type or place changes.
#define VEGETATION_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

namespace RenderLib {

namespace {

// The count is in floats but the material takes bytes: 4 values are passed on as 16.
void WriteVegetationValue(KIV::Material* material, KIV::uint32 id, const float* values, int count) {
  const int index = material->GetParamIndex(id);
  if (index >= 0) material->SetParamByIndex(index, values, static_cast<KIV::uint32>(count * sizeof(float)));
}

}  // namespace

VegetationParam::TreeModelParam::~TreeModelParam() {
  for (KIV::Material* material : m_materials) material->Release();
  m_materials.Clear();
}

bool VegetationParam::TreeModelParam::AddMaterial(KIV::Material* material) {
  // The reference is taken only once the pointer is in the list, so a failed push leaves the count
  // untouched. Duplicates are not looked for: a material added twice holds two references and the
  // destructor releases both.
  if (material == nullptr || !m_materials.PushBack(material)) return false;
  material->AddRef();
  return true;
}

void VegetationParam::TreeModelParam::ApplyToMaterials(const VegetationParam& vegetation) const {
  // Worked out at the first call and kept for the later ones, which pass the same names.
  static const KIV::uint32 kRadialMin = MaterialParamId("RADIAL_OCCLUSION_MIN");
  static const KIV::uint32 kRadialFalloff = MaterialParamId("RADIAL_OCCLUSION_FALLOFF");
  const float encodeN[4] = {vegetation.m_EncodeColorN.x, vegetation.m_EncodeColorN.y, vegetation.m_EncodeColorN.z,
                            vegetation.m_EncodeColorN.w};
  const float encodeD[4] = {vegetation.m_EncodeColorD.x, vegetation.m_EncodeColorD.y, vegetation.m_EncodeColorD.z,
                            vegetation.m_EncodeColorD.w};
  const float radii[3] = {m_FoliageRadii.x, m_FoliageRadii.y, m_FoliageRadii.z};
  for (KIV::Material* material : m_materials) {
    WriteVegetationValue(material, 1750101103u, encodeN, 4);
    WriteVegetationValue(material, 1750098543u, encodeD, 4);
    WriteVegetationValue(material, 153150640u, radii, 3);
    WriteVegetationValue(material, 277094332u, &FoliageCenter_BaseHeight, 1);
    WriteVegetationValue(material, kRadialMin, &OCC_RadialMinOcclusion, 1);
    WriteVegetationValue(material, kRadialFalloff, &OCC_RadialFalloff, 1);
    WriteVegetationValue(material, 2095867276u, &NFrond_geometryRelevance, 1);
    WriteVegetationValue(material, 1042531955u, &NRadial_coneRelevance, 1);
    WriteVegetationValue(material, 1753736331u, &N_up_relevance, 1);
    WriteVegetationValue(material, 434385309u, &m_LightWrapRelevance, 1);
    WriteVegetationValue(material, 580126790u, &WindNoiseAmplitude, 1);
    WriteVegetationValue(material, 273498330u, &WindNoiseFrequency, 1);
  }
}

KIV::Metadata::Class* VegetationParam::TreeModelParam::GetMetadata() {
  using C = TreeModelParam;
  // 10 matches the number of properties added below; change the two together.
  return DescribeClass<C, 10, kNotCreatable>({"TreeModelParam"}, [](ClassProperties& p) {
    p.Add<GVector3>("m_FoliageRadii", VEGETATION_MEMBER(C, m_FoliageRadii));
    p.Add<GReal>("FoliageCenter_BaseHeight", VEGETATION_MEMBER(C, FoliageCenter_BaseHeight));
    p.Add<GReal>("OCC_RadialMinOcclusion", VEGETATION_MEMBER(C, OCC_RadialMinOcclusion));
    p.Add<GReal>("OCC_RadialFalloff", VEGETATION_MEMBER(C, OCC_RadialFalloff));
    p.Add<GReal>("NFrond_geometryRelevance", VEGETATION_MEMBER(C, NFrond_geometryRelevance));
    p.Add<GReal>("NRadial_coneRelevance", VEGETATION_MEMBER(C, NRadial_coneRelevance));
    p.Add<GReal>("N_up_relevance", VEGETATION_MEMBER(C, N_up_relevance));
    p.Add<GReal>("m_LightWrapRelevance", VEGETATION_MEMBER(C, m_LightWrapRelevance));
    p.Add<GReal>("Wind:NoiseAmplitude", VEGETATION_MEMBER(C, WindNoiseAmplitude));
    p.Add<GReal>("Wind:NoiseFrequency", VEGETATION_MEMBER(C, WindNoiseFrequency));
  });
}

void VegetationParam::MetadataListener::EntryChanged(KIV::MetadataRegistryContext*, const char*) {
  if (m_pOwner != nullptr) m_pOwner->ApplyToMaterials();
}

VegetationParam::VegetationParam() { m_pListener = MemNew<MetadataListener>(this); }

VegetationParam::~VegetationParam() {
  for (Entry& entry : m_models) MemDelete(entry.model);
  m_models.Clear();
  MemDelete(m_pListener);
  m_pListener = nullptr;
}

// The scan stops at the first key not below the new one, which keeps the list sorted: with keys 10
// and 30, key 20 stops at index 1 and goes in between.
bool VegetationParam::AddTreeModel(KIV::uint64 key, TreeModelParam* model) {
  if (model == nullptr) return false;
  int at = 0;
  while (at < m_models.Count() && m_models[at].key < key) ++at;
  if (at < m_models.Count() && m_models[at].key == key) {
    // The replaced model is deleted here, so a pointer that FindTreeModel gave earlier for this
    // key is no longer valid.
    MemDelete(m_models[at].model);
    m_models[at].model = model;
    return true;
  }
  return m_models.Insert(at, Entry{key, model});
}

VegetationParam::TreeModelParam* VegetationParam::FindTreeModel(KIV::uint64 key) const {
  for (const Entry& entry : m_models) {
    if (entry.key == key) return entry.model;
  }
  return nullptr;
}

void VegetationParam::ApplyToMaterials() const {
  for (const Entry& entry : m_models) entry.model->ApplyToMaterials(*this);
}

KIV::Metadata::Class* VegetationParam::GetMetadata() {
  using C = VegetationParam;
  return DescribeClass<C, 2>({"Vegetation"}, [](ClassProperties& p) {
    p.Add<GVector4>("m_EncodeColorN", VEGETATION_MEMBER(C, m_EncodeColorN));
    p.Add<GVector4>("m_EncodeColorD", VEGETATION_MEMBER(C, m_EncodeColorD));
  });
}

// Initialising these globals runs both GetMetadata functions at load, without a caller having to
// ask for the classes.
KIV::Metadata::Class* g_pVegetationParamMetadata = VegetationParam::GetMetadata();
KIV::Metadata::Class* g_pTreeModelParamMetadata = VegetationParam::TreeModelParam::GetMetadata();

}  // namespace RenderLib
