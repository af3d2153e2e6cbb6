/*
 * Runs one kit-animated actor on a scene object, from creation to teardown. Initialize makes the
 * actor instance, wraps its blend parameters as properties and binds the object's skin to a
 * palette held here. From then on the kit's callback drives each frame: OnUpdate feeds bound
 * inputs into the properties, advances the pose and fills the palette, and OnUpdateVisibilityFlags
 * finds the root node's place. Results for render objects go through AnimationHandOver, since the
 * advance may run beside the race on another thread. Creation, placing by script and teardown take
 * the animation lock, so they can't overlap an advance.
 */
#include "gclib/rideranimation/AnimKitObject3d.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "animation/actor/ActorInstance.h"
#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "gamelibs/resources/Resource.h"
#include "gclib/component/BufferController.h"
#include "gclib/rideranimation/AKITProject.h"
#include "gclib/rideranimation/AnimKitModule.h"
#include "gclib/rideranimation/AnimationKit.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/Controller.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/Skeleton.h"

namespace AnimKit {

namespace {

const KIV::LogContext& ScriptActorLog() {
  static const KIV::LogContext log("/GAME3D/ANIMKIT");
  return log;
}

const char* ScriptActorName(const KIV::CObject3d* object) { return object != nullptr ? object->GetName() : ""; }

// The elements are copied as they lie in memory, without a transpose: both matrix types must keep
// the same float count and row order.
MCore::Matrix KitMatrixOf(const KIV::GMatrix& m) {
  MCore::Matrix r;
  std::memcpy(r.m, m.m, sizeof r.m);
  return r;
}

KIV::GMatrix EngineMatrixOf(const MCore::Matrix& m) {
  KIV::GMatrix r;
  std::memcpy(r.m, m.m, sizeof r.m);
  return r;
}

// A null object gives the identity, so an actor without one is placed at the origin.
KIV::GMatrix ScriptActorWorldOf(const KIV::CObject3d* object) {
  KIV::GMatrix world = KIV::GMatrix::IDENTITY;
  if (object != nullptr) GCLib::ComputeWorldMatrix(world, object);
  return world;
}

// Angles about x, y and z (radians) of the rotation rows of m (scale removed).
MCore::Vector3 EulerAnglesOf(const KIV::GMatrix& m) {
  float rows[3][3];
  // Each row is divided by its length, so a row (0, 2, 0) counts as (0, 1, 0). A row of length
  // zero stays zero instead of dividing by it.
  for (int r = 0; r < 3; ++r) {
    const float length = std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]);
    for (int c = 0; c < 3; ++c) rows[r][c] = length > 0.0f ? m.m[r][c] / length : 0.0f;
  }
  // Rounding can leave the element slightly beyond 1, where asin would return NaN, hence the
  // clamp. For a quarter turn about z the first row is (0, 1, 0) and the third (0, 0, 1), which
  // gives the angles (0, 0, pi/2).
  const float sinY = std::fmax(-1.0f, std::fmin(1.0f, -rows[0][2]));
  return {std::atan2(rows[1][2], rows[2][2]), std::asin(sinY), std::atan2(rows[0][1], rows[0][0])};
}

// The property starts at the attribute's present value, and its listener writes later values
// through to the attribute. The cast to A is unchecked: the caller must have matched A to the
// attribute's GetType(). The functor is owned by the list it is pushed to, not by the property.
template <class A, class T>
void AddScriptProperty(MCore::Attribute* attribute, KIV::uint64 id, std::vector<KIV::GFunctor*>& functors,
                       KIV::PropertyArray& properties) {
  auto* typed = static_cast<A*>(attribute);
  auto* functor = new AKITPropertyArrayParameters::AKITParamFunctor<A, T>(typed);
  auto* property = new KIV::TProperty<T>(id, typed->GetValue());
  property->AddListener(functor);
  functors.push_back(functor);
  properties.Add(property);
}

}  // namespace

AnimKitObject3d::AnimKitObject3d(KIV::CObject3d* root, ResourceManagement::Resource* resource, GCLib::AKITProject* project)
    : m_pRoot(root), m_pResource(resource), m_pProject(project) {
  if (m_pRoot != nullptr) {
    m_pRoot->AddRef();
    // OnUpdateVisibilityFlags replaces this sphere while the actor runs; Terminate puts back the
    // one taken here.
    std::memcpy(m_SavedSphere, m_pRoot->GetLocalBoundingSphere(), sizeof m_SavedSphere);
  }
  if (m_pResource != nullptr) m_pResource->AddRef();
  m_CallBack.SetOwner(this);
}

AnimKitObject3d::~AnimKitObject3d() {
  // Must come first: it still needs the root, to restore its sphere, and the instance must be gone
  // before the callback loses its owner. Bone attachments survive a Terminate and are let go only
  // here.
  Terminate();
  m_CallBack.SetOwner(nullptr);
  for (BoneAttachment& attachment : m_Attachments) KIV::SafeRelease(attachment.outer);
  m_Attachments.clear();
  ClearProperties();
  KIV::SafeRelease(m_pRoot);
  KIV::SafeRelease(m_pResource);
}

bool AnimKitObject3d::Initialize() {
  KIV::SafeRelease(m_pParent);
  if (m_pProject == nullptr || m_pRoot == nullptr) return false;
  std::lock_guard<std::recursive_mutex> lock(GCLib::GetAnimationLock());
  m_Actor.DestroyInstance();
  if (!m_Actor.CreateFromProject(*m_pProject, "Start", false)) {
    ScriptActorLog().Warning("script actor on \"%s\": its project has no actor, motion set or blend setup", ScriptActorName(m_pRoot));
    return false;
  }
  ActorInstance* instance = m_Actor.GetActorInstance();
  instance->SetCustomCallBack(&m_CallBack);
  m_Actor.Place(KitMatrixOf(ScriptActorWorldOf(m_pRoot)));
  // Needs the new instance, as the property writers point straight at its parameter values.
  BuildProperties();

  m_pSkinController = GCLib::GetOrCreateBufferController(m_pRoot);
  auto* skin = static_cast<KIV::SkinController*>(m_pRoot->GetController(KIV::SkinController::kClassId));
  // Skeleton 1 is preferred, with skeleton 0 as the fallback. With neither, the row stays -1: the
  // actor still animates and Initialize succeeds, but no palette is handed over and
  // BindObjectWithBone refuses.
  const KIV::CSkeleton* skeleton = skin != nullptr ? (skin->GetSkeleton(1) != nullptr ? skin->GetSkeleton(1) : skin->GetSkeleton(0)) : nullptr;
  m_iRow = -1;
  m_Palette.Clear();
  if (skin != nullptr && skeleton != nullptr) {
    // The palette is written from here on, never compiled by the renderer.
    m_Palette.Resize(skeleton->GetJointCount());
    // Starting from the controller's current matrices keeps the present pose in the palette until
    // the first update; joints without one start at the identity.
    for (int j = 0; j < m_Palette.Count(); ++j) {
      const float* current = skin->GetPaletteMatrix(j);
      if (current != nullptr) {
        std::memcpy(m_Palette[j].m, current, sizeof m_Palette[j].m);
      } else {
        m_Palette[j] = KIV::GMatrix::IDENTITY;
      }
    }
    skin->SetCompilesPaletteAtRender(false);
    // The row keeps writing to this address, so m_Palette must not be resized while it is bound.
    m_iRow = m_Actor.BindModel(*skeleton, m_Palette.IsEmpty() ? nullptr : &m_Palette[0].m[0][0], {});
  }
  ScriptActorLog().Info("script actor on \"%s\": %d parameter(s), %s", ScriptActorName(m_pRoot), m_Properties.Count(),
                        m_iRow >= 0 ? "skin bound" : "no skin");
  return true;
}

void AnimKitObject3d::Terminate() {
  {
    std::lock_guard<std::recursive_mutex> lock(GCLib::GetAnimationLock());
    // Deferred actions carry a bare pointer to this object, so they are dropped before anything
    // they use goes away.
    GCLib::AnimationHandOver::Forget(this);
    // The properties stay for the script, but their writers held the instance's parameter values,
    // which go with it: a later "setProperty" wrote into freed memory (or another actor's).
    for (KIV::GFunctor* functor : m_Functors) {
      // AttributeWriter is a separate base beside the functor's own, so a dynamic_cast is needed
      // to cross over from GFunctor.
      if (auto* writer = dynamic_cast<AKITPropertyArrayParameters::AttributeWriter*>(functor)) writer->Detach();
    }
    m_Actor.DestroyInstance();
  }
  if (m_pRoot != nullptr) m_pRoot->SetLocalBoundingSphere(m_SavedSphere[0], m_SavedSphere[1], m_SavedSphere[2], m_SavedSphere[3]);
  KIV::SafeRelease(m_pParent);
  ReleaseInputs();
}

void AnimKitObject3d::ReleaseInputs() {
  for (InputBinding& binding : m_Inputs) KIV::SafeRelease(binding.object);
  m_Inputs.clear();
}

void AnimKitObject3d::ClearProperties() {
  // Properties go before the functors, which they still refer to as listeners.
  m_Properties.Clear();
  for (KIV::GFunctor* functor : m_Functors) delete functor;
  m_Functors.clear();
}

void AnimKitObject3d::BuildProperties() {
  ClearProperties();
  BlendSetupInstance* setup = m_Actor.GetBlendSetupInstance();
  BlendSetup* blend = setup != nullptr ? setup->GetBlendSetup() : nullptr;
  if (blend == nullptr) return;
  // Definition and value are paired by index, so the shorter list sets the end: 5 parameters with
  // 3 values give properties for 0, 1 and 2 at most.
  for (uint32_t i = 0; i < blend->GetNumParameters() && i < setup->GetNumParameterValues(); ++i) {
    MCore::Attribute* value = setup->GetParameterValue(i);
    const MCore::AttributeSettings* parameter = blend->GetParameter(i);
    if (value == nullptr || parameter == nullptr) continue;
    // The property id is the hash of the parameter's name; callers must pass the same hash to the
    // setters and to BindInput.
    const KIV::uint64 id = KIV::Hash64(parameter->GetName());
    switch (value->GetType()) {
      case MCore::AttributeInt32::TYPE_ID_VALUE:
        AddScriptProperty<MCore::AttributeInt32, int>(value, id, m_Functors, m_Properties);
        break;
      case MCore::AttributeFloat::TYPE_ID_VALUE:
        AddScriptProperty<MCore::AttributeFloat, float>(value, id, m_Functors, m_Properties);
        break;
      case MCore::AttributeBool::TYPE_ID_VALUE:
        AddScriptProperty<MCore::AttributeBool, bool>(value, id, m_Functors, m_Properties);
        break;
      case MCore::AttributeVector2::TYPE_ID_VALUE:
        AddScriptProperty<MCore::AttributeVector2, MCore::Vector2>(value, id, m_Functors, m_Properties);
        break;
      case MCore::AttributeVector3::TYPE_ID_VALUE:
        AddScriptProperty<MCore::AttributeVector3, MCore::Vector3>(value, id, m_Functors, m_Properties);
        break;
      case MCore::AttributeVector4::TYPE_ID_VALUE:
        AddScriptProperty<MCore::AttributeVector4, MCore::Vector4>(value, id, m_Functors, m_Properties);
        break;
      default:
        break;  // no script property for the other kinds
    }
  }
}

// True means only that the property exists, not that it changed: NaN or infinity leaves a float
// property as it was, while an integer or boolean one gets 0 or false.
bool AnimKitObject3d::SetNumberProperty(KIV::uint64 propertyId, double value) {
  KIV::IProperty* property = m_Properties.Find(propertyId);
  if (property == nullptr) return false;
  const float single = static_cast<float>(value);
  if (auto* real = dynamic_cast<KIV::TProperty<float>*>(property)) {
    if (std::isfinite(single)) real->SetValue(single);
    return true;
  }
  // The nearest integer, ties to even (the default rounding); out of range saturates.
  const float rounded = std::isfinite(single) ? std::nearbyint(single) : 0.0f;
  if (auto* integer = dynamic_cast<KIV::TProperty<int>*>(property)) {
    int result = 0;
    // 2147483647 has no exact float, so the test is against 2^31, the first value too large for an
    // int; casting it would be undefined. 3e9 therefore gives 2147483647.
    if (rounded >= 2147483648.0f) {
      result = 2147483647;
    } else if (rounded <= -2147483648.0f) {
      result = -2147483647 - 1;
    } else {
      result = static_cast<int>(rounded);
    }
    integer->SetValue(result);
  } else if (auto* boolean = dynamic_cast<KIV::TProperty<bool>*>(property)) {
    // Tested after rounding: 0.5 goes to 0 and sets false, 0.6 goes to 1 and sets true.
    boolean->SetValue(rounded != 0.0f);
  }
  return true;
}

bool AnimKitObject3d::SetBoolProperty(KIV::uint64 propertyId, bool value) {
  KIV::IProperty* property = m_Properties.Find(propertyId);
  if (property == nullptr) return false;
  if (auto* integer = dynamic_cast<KIV::TProperty<int>*>(property)) {
    integer->SetValue(value ? 1 : 0);
  } else if (auto* boolean = dynamic_cast<KIV::TProperty<bool>*>(property)) {
    boolean->SetValue(value);
  }
  return true;
}

// The id isn't checked here: OnUpdate skips a binding whose id names no vector-3 property. If two
// bindings share an id, the later one wins, as they are applied in order.
void AnimKitObject3d::BindInput(KIV::CObject3d* object, KIV::uint64 propertyId, InputKind kind) {
  if (object == nullptr) return;
  object->AddRef();
  m_Inputs.push_back({object, propertyId, kind});
}

void AnimKitObject3d::SetModelMatrix(KIV::CObject3d* object) {
  if (object == nullptr) return;
  std::lock_guard<std::recursive_mutex> lock(GCLib::GetAnimationLock());
  // Places the actor once; with a parent object set, the next OnUpdate places it anew.
  m_Actor.Place(KitMatrixOf(ScriptActorWorldOf(object)));
}

void AnimKitObject3d::SetParentObject(KIV::CObject3d* object) {
  // The new reference is taken before the old one is dropped, so passing the current parent again
  // can't destroy it.
  if (object != nullptr) object->AddRef();
  KIV::SafeRelease(m_pParent);
  m_pParent = object;
}

bool AnimKitObject3d::BindObjectWithBone(KIV::CObject3d* object, KIV::CObject3d* bone) {
  if (object == nullptr || bone == nullptr || m_pRoot == nullptr || m_iRow < 0) return false;
  // The root or one of its parents below the root would close a loop in the hierarchy.
  for (const KIV::CObject3d* up = m_pRoot; up != nullptr; up = up->GetParent()) {
    if (up == object) return false;
  }
  int node = -1;
  if (!m_Actor.FindNodeById(bone->GetNameId(), &node) || node < 0) return false;
  const std::vector<float*>& palettes = m_Actor.GetRowDestinations(m_iRow);
  const std::vector<const float*>& binds = m_Actor.GetRowBindMatrices(m_iRow);
  const size_t at = static_cast<size_t>(node);
  // Every check on the bone comes before the object is detached, so a refusal leaves the hierarchy
  // untouched.
  if (at >= palettes.size() || at >= binds.size() || palettes[at] == nullptr || binds[at] == nullptr) return false;
  auto* inner = KIV::NewObject<KIV::CObject3d>("", kIntermediateClassId);
  auto* outer = KIV::NewObject<KIV::CObject3d>("", kIntermediateClassId);
  if (inner == nullptr || outer == nullptr) {
    KIV::SafeRelease(inner);
    KIV::SafeRelease(outer);
    return false;
  }
  object->AddRef();  // kept alive across the move to its new parent
  object->Detach();
  inner->AddChild(object);
  object->Release();
  outer->AddChild(inner);
  inner->Release();  // its parent holds it now
  m_pRoot->AddChild(outer);
  KIV::GMatrix bind;
  std::memcpy(bind.m, binds[at], sizeof bind.m);
  // The chain is root, outer, inner, object. Outer receives the bone's palette matrix each frame,
  // which includes the bind matrix; inner's constant inverse cancels that part, so the object
  // follows the bone itself.
  const KIV::GMatrix inverse = EngineMatrixOf(KitMatrixOf(bind).Inversed());
  inner->SetLocalMatrix(&inverse.m[0][0]);
  m_Attachments.push_back({outer, palettes[at]});  // the reference NewObject gave
  return true;
}

void AnimKitObject3d::OnUpdate(ActorInstance* instance, float timeStep) {
  if (instance == nullptr) return;
  // Inputs are written before the transformations update, because setting a property passes the
  // value to the kit's parameter at once and this step should already use it.
  for (const InputBinding& binding : m_Inputs) {
    const KIV::GMatrix world = ScriptActorWorldOf(binding.object);
    // Row 3 of the world matrix holds the translation.
    MCore::Vector3 value{world.m[3][0], world.m[3][1], world.m[3][2]};
    if (binding.kind == kRotationInput) {
      const MCore::Vector3 radians = EulerAnglesOf(world);
      value = {radians.x * kRadiansToDegrees, radians.y * kRadiansToDegrees, radians.z * kRadiansToDegrees};
    }
    if (auto* property = m_Properties.FindAs<MCore::Vector3>(binding.id)) property->SetValue(value);
  }
  instance->UpdateTransformations(timeStep, true);
  if (m_pParent != nullptr) m_Actor.Place(KitMatrixOf(ScriptActorWorldOf(m_pParent)));
  if (!m_bFirstUpdateTold) {
    m_bFirstUpdateTold = true;
    ScriptActorLog().Info("script actor on \"%s\" animated by the kit (step %.4f)", ScriptActorName(m_pRoot), timeStep);
  }
  if (m_iRow >= 0 && m_pSkinController != nullptr) m_Actor.UpdateRow(m_iRow, nullptr, m_Actor.GetInversePlacement());
  // The palette and the attachments reach the render's buffers once the kit's advance is over.
  GCLib::AnimationHandOver::Defer([](void* owner, const char*) { static_cast<AnimKitObject3d*>(owner)->HandOverPose(); }, this);
}

void AnimKitObject3d::HandOverPose() {
  // Runs at the hand-over, after the advance has finished writing m_Palette.
  if (m_iRow >= 0 && m_pSkinController != nullptr) GCLib::StoreSkinPalette(m_pSkinController, m_Palette);
  for (const BoneAttachment& attachment : m_Attachments) {
    KIV::GMatrix matrix;
    // The pointer leads to the row's live destination, so this reads the matrix of the latest
    // update.
    std::memcpy(matrix.m, attachment.palette, sizeof matrix.m);
    GCLib::UpdateObjectBufferController(matrix, attachment.outer);
  }
}

void AnimKitObject3d::OnUpdateVisibilityFlags(ActorInstance* instance, float) {
  if (instance == nullptr) return;
  MCore::Matrix root;
  if (m_pRoot != nullptr && m_Actor.GetRootNodeMatrix(true, &root)) {
    // Stored in a member because a deferred action carries only its owner and a text; the action
    // reads it back at the hand-over.
    m_RootCentre = root.GetTranslation();
    GCLib::AnimationHandOver::Defer(
        [](void* owner, const char*) {
          auto* self = static_cast<AnimKitObject3d*>(owner);
          if (self->m_pRoot != nullptr) self->m_pRoot->SetLocalBoundingSphere(self->m_RootCentre.x, self->m_RootCentre.y, self->m_RootCentre.z, 5000.0f);
        },
        this);
  }
  instance->SetIsEnabled(true);
  // The flags are read after SetIsEnabled, so whatever it changed in them is kept and only the
  // visible bit is cleared.
  instance->SetFlags(static_cast<uint8_t>(instance->GetFlags() & ~ActorInstance::FLAG_VISIBLE));
}

}  // namespace AnimKit
