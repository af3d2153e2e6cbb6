#pragma once
// AnimKitObject3d: an animated actor the graphic scripts put on a scene object that is no rider (a
// menu character). It owns an actor instance made from a project of an animation resource, skins
// the object with it, offers the blend setup's parameters as named properties, drives vector
// parameters from other objects' positions or rotations, hangs objects on bones and may follow a
// parent object. The kit reaches it through its per-instance callback.
#include <vector>

#include "gclib/rideranimation/AKITActorObject.h"
#include "gclib/rideranimation/ActorInstanceCallbacks.h"
#include "kiv/core/Functor.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/meta/TProperty.h"
#include "genericlib/math/GMatrix.h"

namespace KIV {
class CObject3d;
}
namespace ResourceManagement {
class Resource;
}
namespace GCLib {
class AKITProject;
class BufferController;
}  // namespace GCLib
namespace MCore {
class Attribute;
}

namespace AKITPropertyArrayParameters {

// A writer of a kit attribute that can be cut off from it.
class AttributeWriter {
 public:
  virtual ~AttributeWriter() = default;
  virtual void Detach() = 0;
};

// Writes the values it is handed into one kit attribute (A holding a T).
template <class A, class T>
class AKITParamFunctor : public KIV::GFunctor1<T>, public AttributeWriter {
 public:
  explicit AKITParamFunctor(A* attribute) : m_attribute(attribute) {}
  using KIV::GFunctor1<T>::operator();
  void operator()(T value) override {
    if (m_attribute != nullptr) m_attribute->SetValue(value);
  }
  // The attribute belongs to the actor instance: once that is gone the values go nowhere.
  void Detach() override { m_attribute = nullptr; }
  A* GetAttribute() const { return m_attribute; }

 private:
  A* m_attribute;
};

}  // namespace AKITPropertyArrayParameters

namespace AnimKit {

class AnimKitObject3d {
 public:
  static constexpr KIV::uint32 kIntermediateClassId = 0x1C27D012u;
  // Rotations reach vector parameters in degrees with this factor (a little below 180/pi).
  static constexpr float kRadiansToDegrees = 57.2957763671875f;
  enum InputKind : int { kPositionInput = 0, kRotationInput = 1 };

  // Holds a reference on the object and the resource; the project belongs to the resource.
  AnimKitObject3d(KIV::CObject3d* root, ResourceManagement::Resource* resource, GCLib::AKITProject* project);
  // Terminates, lets go of the object and the resource.
  ~AnimKitObject3d();
  AnimKitObject3d(const AnimKitObject3d&) = delete;
  AnimKitObject3d& operator=(const AnimKitObject3d&) = delete;

  // The actor instance ("Start", no ragdoll) placed at the object, the parameters as properties,
  // the object's skin bound. Nothing for a project without actor, motion set or blend setup (false).
  bool Initialize();
  // The instance goes; the object gets back its bounding sphere; no parent, no input bindings.
  void Terminate();

  // The object hangs on the bone of that name below two intermediate objects; false (nothing done)
  // when the bone's node has no palette or bind matrix in the bound model.
  bool BindObjectWithBone(KIV::CObject3d* object, KIV::CObject3d* bone);
  // Each frame the object's world position or rotation (degrees) becomes the vector-3 property.
  void BindInput(KIV::CObject3d* object, KIV::uint64 propertyId, InputKind kind);
  // False, changing nothing, when no property has that name. A number reaches an integer property
  // rounded to the nearest integer (ties to even) after single precision, a boolean one as "not 0",
  // a float one unconverted; a vector property is left as it is.
  bool SetNumberProperty(KIV::uint64 propertyId, double value);
  // An integer property takes 0 or 1, a boolean one the value; float and vector ones are left alone.
  bool SetBoolProperty(KIV::uint64 propertyId, bool value);
  void SetModelMatrix(KIV::CObject3d* object);
  // The actor follows the object each frame (a reference held); null stops following.
  void SetParentObject(KIV::CObject3d* object);

  // The callback's two passes.
  void OnUpdate(ActorInstance* instance, float timeStep);
  void OnUpdateVisibilityFlags(ActorInstance* instance, float timeStep);
  // What the update made for the render: the palette, the bone attachments' matrices.
  void HandOverPose();

  KIV::CObject3d* GetRootObject() const { return m_pRoot; }
  KIV::CObject3d* GetParentObject() const { return m_pParent; }
  const GCLib::AKITActorObject& GetActor() const { return m_Actor; }
  const KIV::PropertyArray& GetProperties() const { return m_Properties; }
  int GetInputBindingCount() const { return static_cast<int>(m_Inputs.size()); }
  int GetBoneAttachmentCount() const { return static_cast<int>(m_Attachments.size()); }
  KIV::CObject3d* GetBoneAttachment(int index) const { return m_Attachments[static_cast<size_t>(index)].outer; }
  const LuaForKiv::details::ActorCallBack& GetCallBack() const { return m_CallBack; }
  int GetRow() const { return m_iRow; }
  const KIV::CGrowableArray<KIV::GMatrix>& GetPalette() const { return m_Palette; }

 private:
  struct InputBinding {
    KIV::CObject3d* object;  // counted
    KIV::uint64 id;
    InputKind kind;
  };
  struct BoneAttachment {
    KIV::CObject3d* outer;  // counted
    const float* palette;
  };

  void BuildProperties();
  void ClearProperties();
  void ReleaseInputs();

  KIV::CObject3d* m_pRoot;                    // counted
  ResourceManagement::Resource* m_pResource;  // counted
  GCLib::AKITProject* m_pProject;
  GCLib::AKITActorObject m_Actor;
  LuaForKiv::details::ActorCallBack m_CallBack;
  GCLib::BufferController* m_pSkinController = nullptr;
  KIV::CGrowableArray<KIV::GMatrix> m_Palette;
  MCore::Vector3 m_RootCentre{0.0f, 0.0f, 0.0f};  // the root node's place the bounds are centred on
  int m_iRow = -1;
  std::vector<InputBinding> m_Inputs;
  std::vector<KIV::GFunctor*> m_Functors;  // owned
  KIV::PropertyArray m_Properties;
  std::vector<BoneAttachment> m_Attachments;
  KIV::CObject3d* m_pParent = nullptr;  // counted
  float m_SavedSphere[4] = {0, 0, 0, 0};
  bool m_bFirstUpdateTold = false;
};

}  // namespace AnimKit
