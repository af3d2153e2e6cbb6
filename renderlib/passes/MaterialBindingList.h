#pragma once
// MaterialBindingList: the world's global shader parameters. Each binding is one semantic of one
// target kind with its setter, the materials bound to it and where its value comes from (a value
// given once, or a function asked per material). A semantic and kind are bound once.
#include <memory>
#include <vector>

#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "renderlib/world/MaterialSetters.h"

namespace KIV {
class Material;
class Object;
}  // namespace KIV

namespace RenderLib {

struct MaterialBinding {
  using ValueFunction = KIV::Object* (*)(KIV::Material* material);
  MaterialBinding() = default;
  MaterialBinding(const MaterialBinding&) = delete;
  MaterialBinding& operator=(const MaterialBinding&) = delete;
  ~MaterialBinding();

  bool enabled = true;
  std::vector<KIV::Material*> materials;  // counted
  std::vector<int> counts;                // times each material was bound
  KIV::uint32 semantic = 0;
  KIV::int32 kind = 0;
  KIV::uint32 reserved = 0;
  std::unique_ptr<MaterialSetter> setter;
  ValueFunction valueFunction = nullptr;  // null: the setter's own value
  bool notRegistered = false;
};

class MaterialBindingList {
 public:
  MaterialBindingList() = default;
  MaterialBindingList(const MaterialBindingList&) = delete;
  MaterialBindingList& operator=(const MaterialBindingList&) = delete;
  ~MaterialBindingList();

  // Each appends a binding unless one of the same semantic and kind exists; the index of the last
  // binding either way (-1 when there is none).
  int AddFloat(KIV::int32 kind, KIV::uint32 semantic, float value);
  int AddVector2(KIV::int32 kind, KIV::uint32 semantic, const KIV::GVector2& value);
  int AddVector4(KIV::int32 kind, KIV::uint32 semantic, const KIV::GVector4& value);
  int AddResource(KIV::int32 kind, KIV::uint32 semantic, MaterialBinding::ValueFunction value);

  int Count() const { return m_bindings.Count(); }
  int Capacity() const { return m_bindings.Capacity(); }
  MaterialBinding* GetAt(int index) const {
    return index >= 0 && index < Count() ? m_bindings[index] : nullptr;
  }
  // The binding of the semantic and kind, or null.
  MaterialBinding* Find(KIV::uint32 semantic, KIV::int32 kind) const;
  // The binding of the semantic (any kind), or null.
  MaterialBinding* FindSemantic(KIV::uint32 semantic) const;
  // Every material that takes the semantic gets the value now.
  bool Bind(int index, KIV::Material* material);
  // One binding of the material is undone; it leaves when its count is spent (false when the
  // binding does not hold it).
  bool Unbind(int index, KIV::Material* material);
  void Clear();

 private:
  int Append(KIV::int32 kind, KIV::uint32 semantic, std::unique_ptr<MaterialSetter> setter,
             MaterialBinding::ValueFunction value);
  KIV::CGrowableArray<MaterialBinding*> m_bindings;  // owned
};

}  // namespace RenderLib
