#pragma once
// The material parameters of one semantic over some 3D objects: the (material, parameter index)
// pairs collected from the objects' meshes, written together through the material synchroniser.
// The blurred wheel keeps one per kind of wheel material (sharp, blurred, radial blur).
// CountedMaterials holds each listed material by one reference; IndexedMaterials adds one parameter
// index per material, and QueueEach writes one value into every such parameter.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV {
class CObject3d;
class Material;
}  // namespace KIV

namespace GCLib {

class GraphicItem;

// Appends the object's materials (every mesh's) that have a parameter of the semantic, with that
// parameter's index; answers how many were appended.
int ApplyMaterialParamToObject3d(const KIV::CObject3d* object, KIV::uint32 semantic,
                                 KIV::CGrowableArray<KIV::Material*>& materials, KIV::CGrowableArray<KIV::int32>& indices);

// Materials each held by one reference while listed: a removed item or a swapped mesh may free the
// materials its objects held, and a list written at every update must never reach a freed one.
class CountedMaterials {
 public:
  CountedMaterials() = default;
  ~CountedMaterials();
  CountedMaterials(const CountedMaterials&) = delete;
  CountedMaterials& operator=(const CountedMaterials&) = delete;

  // What ApplyMaterialParamToObject3d appends, each material counted.
  int Collect(const KIV::CObject3d* object, KIV::uint32 semantic, KIV::CGrowableArray<KIV::int32>& indices);
  // The same materials, without their indices.
  int Collect(const KIV::CObject3d* object, KIV::uint32 semantic);
  // The same over each of the item's objects in turn.
  int Collect(const GraphicItem* item, KIV::uint32 semantic);
  // Counts a non-null material in; false (nothing held) when it cannot be listed.
  bool PushBack(KIV::Material* material);
  // Lets every material go.
  void Clear();
  // Whether every listed material is a plain one: a component made as a clone has its own copies of
  // those, while a material of a class of its own stays shared with the other clones.
  bool AllPlain() const;

  int Count() const { return m_Materials.Count(); }
  bool IsEmpty() const { return m_Materials.IsEmpty(); }
  KIV::Material* operator[](int i) const { return m_Materials[i]; }
  KIV::Material* const* begin() const { return m_Materials.begin(); }
  KIV::Material* const* end() const { return m_Materials.end(); }

 private:
  KIV::CGrowableArray<KIV::Material*> m_Materials;
};

// Counted materials each with the index of one of its parameters: material i, parameter Index(i).
class IndexedMaterials {
 public:
  // The object's materials that have a parameter of the semantic, with its index; answers how many
  // were appended.
  int Collect(const KIV::CObject3d* object, KIV::uint32 semantic) { return m_Materials.Collect(object, semantic, m_Indices); }
  // The same over each of the item's objects in turn.
  int Collect(const GraphicItem* item, KIV::uint32 semantic);
  // Lists a non-null material with its index, counted; false (nothing listed) when it cannot be.
  bool PushBack(KIV::Material* material, KIV::int32 index);
  // Lets every material go.
  void Clear();
  bool AllPlain() const { return m_Materials.AllPlain(); }

  int Count() const { return m_Materials.Count(); }
  bool IsEmpty() const { return m_Materials.IsEmpty(); }
  KIV::Material* Material(int i) const { return m_Materials[i]; }
  KIV::int32 Index(int i) const { return m_Indices[i]; }

 private:
  CountedMaterials m_Materials;
  KIV::CGrowableArray<KIV::int32> m_Indices;
};

// Each listed parameter, in list order, takes the value through the queue call of its kind.
template <class Value, class Queue>
void QueueEach(const IndexedMaterials& materials, Value value, Queue queue) {
  for (int i = 0; i < materials.Count(); ++i) queue(materials.Material(i), materials.Index(i), value);
}

class IMaterialWithSpecificSemanticContainer {
 public:
  virtual ~IMaterialWithSpecificSemanticContainer() = default;
  // Answers how many parameters the object added.
  virtual int Collect(const KIV::CObject3d* object) = 0;
  // 1 - value into each parameter whose flag is set, 0 into the others (one flag per parameter).
  virtual void ApplyInverted(float value, const KIV::CGrowableArray<bool>& flags) = 0;
  virtual void Apply(float value) = 0;
  virtual KIV::uint32 GetSemantic() const = 0;
};

class MaterialWithSpecificSemanticContainer : public IMaterialWithSpecificSemanticContainer {
 public:
  explicit MaterialWithSpecificSemanticContainer(KIV::uint32 semantic) : m_uiSemantic(semantic) {}

  int Collect(const KIV::CObject3d* object) override;
  void ApplyInverted(float value, const KIV::CGrowableArray<bool>& flags) override;
  void Apply(float value) override;
  KIV::uint32 GetSemantic() const override { return m_uiSemantic; }

  int GetCount() const { return m_Materials.Count(); }
  KIV::Material* GetMaterial(int i) const { return m_Materials.Material(i); }
  KIV::int32 GetIndex(int i) const { return m_Materials.Index(i); }
  // Lets the materials go.
  void Clear() { m_Materials.Clear(); }
  bool AllPlain() const { return m_Materials.AllPlain(); }

 private:
  KIV::uint32 m_uiSemantic;
  IndexedMaterials m_Materials;
};

}  // namespace GCLib
