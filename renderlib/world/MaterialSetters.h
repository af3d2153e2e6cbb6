#pragma once
// Material setters: one value or resource that a render section pushes into the materials it draws,
// by the parameter's semantic.
#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"

namespace KIV {
class Material;
class Object;
class ITexture;
}  // namespace KIV

namespace RenderLib {

class MaterialSetter {
 public:
  virtual ~MaterialSetter() = default;
  // Writes the value into the material's parameter; false when the material has none.
  virtual bool Apply(KIV::uint32 semantic, KIV::Material* material) = 0;
  // The material has the parameter (known or held apart as unknown).
  virtual bool Accepts(KIV::uint32 semantic, const KIV::Material* material) const;
  virtual void EmptyHook(void*) {}
  // A new setter with the same value (the caller deletes it).
  virtual MaterialSetter* Clone() const = 0;
};

template <class T>
class MaterialParameterSetter : public MaterialSetter {
 public:
  explicit MaterialParameterSetter(const T& value = T()) : m_value(value) {}
  bool Apply(KIV::uint32 semantic, KIV::Material* material) override;
  MaterialSetter* Clone() const override { return new MaterialParameterSetter<T>(m_value); }
  const T& GetValue() const { return m_value; }
  void SetValue(const T& value) { m_value = value; }

 private:
  T m_value;
};

extern template class MaterialParameterSetter<float>;
extern template class MaterialParameterSetter<KIV::GVector2>;
extern template class MaterialParameterSetter<KIV::GVector4>;

// A counted resource (a texture; may be null).
class MaterialResourceSetter : public MaterialSetter {
 public:
  explicit MaterialResourceSetter(KIV::Object* resource = nullptr);
  ~MaterialResourceSetter() override;
  MaterialResourceSetter(const MaterialResourceSetter&) = delete;
  MaterialResourceSetter& operator=(const MaterialResourceSetter&) = delete;

  bool Apply(KIV::uint32 semantic, KIV::Material* material) override;
  bool Accepts(KIV::uint32 semantic, const KIV::Material* material) const override;
  MaterialSetter* Clone() const override { return new MaterialResourceSetter(m_pResource); }
  KIV::Object* GetResource() const { return m_pResource; }

 private:
  KIV::Object* m_pResource;
};

// The material's resource of row `index` of the engine's resource table; null when the material has
// none there or the index is outside the table.
KIV::ITexture* GetMaterialResourceByIndex(const KIV::Material* material, int index);

}  // namespace RenderLib
