#pragma once
// RenderLib::VegetationParam ("Vegetation"): the values written into the materials of the tree
// models: two encoding colours for every model, and per model (TreeModelParam) the foliage shape,
// occlusion, lighting relevance and wind noise. Its registry listener writes them again whenever
// the published record is changed through the registry.
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/meta/BasicTypes.h"
#include "kiv/core/Types.h"
#include "kiv/meta/MetadataRegistry.h"

namespace KIV {
class Material;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace RenderLib {

class VegetationParam {
 public:
  struct TreeModelParam {
    KIV::uint8 m_reserved[12] = {};
    KIV::GVector3 m_FoliageRadii;
    float FoliageCenter_BaseHeight = 0.0f;
    float OCC_RadialMinOcclusion = 0.0f;
    float OCC_RadialFalloff = 0.0f;
    float NFrond_geometryRelevance = 0.0f;
    float NRadial_coneRelevance = 0.0f;
    float N_up_relevance = 0.0f;
    float m_LightWrapRelevance = 0.0f;
    float WindNoiseAmplitude = 0.0f;  // "Wind:NoiseAmplitude"
    float WindNoiseFrequency = 0.0f;  // "Wind:NoiseFrequency"

    TreeModelParam() = default;
    TreeModelParam(const TreeModelParam&) = delete;
    TreeModelParam& operator=(const TreeModelParam&) = delete;
    ~TreeModelParam();

    // The model's materials, one reference held on each.
    bool AddMaterial(KIV::Material* material);
    int GetMaterialCount() const { return m_materials.Count(); }
    // The vegetation's two colours, then the model's ten values, into each material in order; a
    // material without a parameter is left alone there.
    void ApplyToMaterials(const VegetationParam& vegetation) const;
    static KIV::Metadata::Class* GetMetadata();  // "TreeModelParam", made only by its owner

    KIV::GString m_name;

   private:
    KIV::CGrowableArray<KIV::Material*> m_materials;
  };

  class MetadataListener : public KIV::MetadataRegistryListener {
   public:
    explicit MetadataListener(VegetationParam* owner) : m_pOwner(owner) {}
    void EntryChanged(KIV::MetadataRegistryContext* context, const char* name) override;

   private:
    VegetationParam* m_pOwner;
  };

  VegetationParam();
  VegetationParam(const VegetationParam&) = delete;
  VegetationParam& operator=(const VegetationParam&) = delete;
  ~VegetationParam();

  // Takes the model (owned from then on) under its key, replacing a model of the same key.
  bool AddTreeModel(KIV::uint64 key, TreeModelParam* model);
  int GetTreeModelCount() const { return m_models.Count(); }
  TreeModelParam* FindTreeModel(KIV::uint64 key) const;
  // Every model, in key order.
  void ApplyToMaterials() const;
  MetadataListener* GetListener() const { return m_pListener; }
  static KIV::Metadata::Class* GetMetadata();  // "Vegetation"

  KIV::GVector4 m_EncodeColorN;
  KIV::GVector4 m_EncodeColorD;

 private:
  struct Entry {
    KIV::uint64 key;
    TreeModelParam* model;
  };
  KIV::CGrowableArray<Entry> m_models;  // sorted by key
  MetadataListener* m_pListener = nullptr;
  KIV::GString m_name;
};

}  // namespace RenderLib
