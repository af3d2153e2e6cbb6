#pragma once
// Small 3D-object fixtures of the object-property and deformable-object tests: typed properties,
// materials whose effect asks for morph parameters, meshes with boxes and instancing models.
#include <initializer_list>
#include <string>

#include "kiv/core/Hash.h"
#include "kiv/meta/GVariant.h"
#include "kiv/meta/PropertyCollection.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/Effect.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"

namespace objtest {

// Holds one reference and drops it at the end of the scope.
template <class T>
class Ref {
 public:
  explicit Ref(T* object = nullptr) : m_object(object) {}
  ~Ref() { KIV::SafeRelease(m_object); }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  T* get() const { return m_object; }
  T* operator->() const { return m_object; }
  operator T*() const { return m_object; }

 private:
  T* m_object;
};

constexpr KIV::uint32 Semantic(const char* name) { return KIV::Hash32(name) & 0x7FFFFFFFu; }

inline void SetProperty(KIV::CObject3d* object, const char* name, const KIV::GVariant& value) {
  if (object->GetUserData() == nullptr) {
    KIV::Object* data = KIV::CUserDataRegistry::Create(KIV::PropertyCollection::kClassId);
    object->SetUserData(data);
    data->Release();
  }
  static_cast<KIV::PropertyCollection*>(object->GetUserData())->Insert(name, value);
}

inline void SetString(KIV::CObject3d* object, const char* name, const char* text) {
  KIV::GVariant value;
  value.SetString(text);
  SetProperty(object, name, value);
}

// A material whose effect declares the parameters; each is declared on the material too, so that
// constants written to it can be read back.
inline KIV::Material* MakeMaterial(const char* name, std::initializer_list<const char*> params) {
  KIV::Material* material = KIV::NewObject<KIV::Material>(name);
  std::string text;
  for (const char* p : params) {
    text += std::string("param ") + p + "\n";
    material->DeclareParam(Semantic(p), 0);
  }
  KIV::EffectWrapper* effect = KIV::NewObject<KIV::EffectWrapper>();
  effect->Parse(text);
  material->BindEffect(effect, 0);
  effect->Release();
  return material;
}

inline KIV::CMesh* MakeMesh(const char* name, const float* min, const float* max, KIV::Material* material = nullptr) {
  KIV::CMesh* mesh = KIV::NewObject<KIV::CMesh>(name, 8u);
  mesh->GetBoundingBox().Set(min, max);
  if (material != nullptr) mesh->AddMaterial(material);
  return mesh;
}

// An instancing model of one level whose mesh draws `count` instances placed at x = 10 * i.
inline KIV::CInstancingLODModel3d* MakeInstancedModel(const char* name, KIV::uint32 count, KIV::CMesh* mesh,
                                                      KIV::uint32 flags = 0x101u) {
  KIV::CInstancingLODModel3d* model = KIV::NewObject<KIV::CInstancingLODModel3d>(name);
  model->AddLevel(1.0f, mesh);
  KIV::IVertexBuffer* buffer = KIV::InstanceBufferMaker::Create(KIV::CRenderDevice::GetDefault(), flags, count);
  KIV::InstanceData data;
  KIV::InstanceBufferMaker::GetInstanceData(buffer, data);
  for (KIV::uint32 i = 0; i < count; ++i) {
    data.records[i].translation[0] = 10.0f * static_cast<float>(i);
    data.records[i].identifier = 100 + i;
  }
  mesh->SetInstanceBuffer(buffer);
  buffer->Release();
  return model;
}

}  // namespace objtest
