#pragma once
// The behaviours that need no more than the base: the visibility behaviours (each view's hidden
// value from the input to every item), the physics-position behaviour (the input's physics matrix to
// every object of every item) and the level-of-detail behaviours.
#include <vector>

#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicItem.h"
#include "kiv/core/GrowableArray.h"

namespace KIV {
class CObject3d;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace GCLib {

class GraphicComponent;

// The hidden value of view v for each visibility class.
template <class X>
class OnInputHiddenBehaviour : public GraphicBehaviourInterface {
 public:
  OnInputHiddenBehaviour() { m_uiExecutionFlags = IF_BEHAVIOUR_INPUT_EXISTS; }
  KIV::uint32 GetClassId() const override { return X::kClassId; }
  void Update(BehaviourInput* input) override {
    if (input == nullptr) return;
    // Every view's stores of every item under one hold of the buffers' lock.
    const BufferLock held;
    for (const GraphicItem* item : m_GraphicItems) item->PrefetchControllers();
    for (int v = 0; v < input->m_iViewCount && v < BehaviourInput::kMaxViews; ++v) {
      const bool hidden = X::IsHidden(*input, v);
      for (GraphicItem* item : m_GraphicItems) item->SetHidden(held, hidden, v);
    }
  }
};

class HiddenBehaviour : public OnInputHiddenBehaviour<HiddenBehaviour> {
 public:
  static constexpr KIV::uint32 kClassId = 0x6EDE3FB3u;
  static bool IsHidden(const BehaviourInput& input, int v) { return input.m_bHide[v]; }
};

class VisibleBehaviour : public OnInputHiddenBehaviour<VisibleBehaviour> {
 public:
  static constexpr KIV::uint32 kClassId = 0x40B7A55Du;
  static bool IsHidden(const BehaviourInput& input, int v) { return !input.m_bHide[v]; }
};

class AlwaysHiddenBehaviour : public OnInputHiddenBehaviour<AlwaysHiddenBehaviour> {
 public:
  static constexpr KIV::uint32 kClassId = 0xEC48C9F2u;
  static bool IsHidden(const BehaviourInput&, int) { return true; }
};

class AlwaysVisibleBehaviour : public OnInputHiddenBehaviour<AlwaysVisibleBehaviour> {
 public:
  static constexpr KIV::uint32 kClassId = 0xFDAEE13Cu;
  static bool IsHidden(const BehaviourInput&, int) { return false; }
};

class VisibleAndActiveBehaviour : public OnInputHiddenBehaviour<VisibleAndActiveBehaviour> {
 public:
  static constexpr KIV::uint32 kClassId = 0xDBF14155u;
  static bool IsHidden(const BehaviourInput& input, int v) { return !(input.m_bOwnerActive && input.m_bHide[v]); }
};

// Stores the matrix through an object's buffer controller.
struct SetUpdateLocalMatrixFunctor {
  void operator()(const BufferLock& held, KIV::CObject3d* object, BufferController* controller, const KIV::GMatrix& matrix) const {
    if (controller == nullptr) controller = GetOrCreateBufferController(object);
    StoreMatrix(held, controller, matrix);
  }
};

template <class F, KIV::uint32 Id>
class SetPhysicMatrixBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = Id;
  SetPhysicMatrixBehaviour() { m_uiExecutionFlags = IF_BEHAVIOUR_INPUT_EXISTS; }
  KIV::uint32 GetClassId() const override { return Id; }
  void Update(BehaviourInput* input) override {
    if (input == nullptr) return;
    const KIV::GMatrix matrix = input->m_PhysicsMatrix;
    const F store;
    // Every object's store under one hold of the buffers' lock.
    const BufferLock held;
    for (const GraphicItem* item : m_GraphicItems) item->PrefetchControllers();
    for (GraphicItem* item : m_GraphicItems) {
      for (int i = 0; i < item->GetObjectCount(); ++i) {
        const GraphicItem::ObjectEntry& entry = item->GetObjectEntry(i);
        store(held, entry.object, entry.Controller(), matrix);
      }
    }
  }
};

class SetPhysicPositionBehaviour : public SetPhysicMatrixBehaviour<SetUpdateLocalMatrixFunctor, 1357535028u> {};

class LodSelectionBehaviour : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0x5DB59987u;

  // Reflected as "LodSelectionBehaviour::LodInfo".
  struct LodInfo {
    static KIV::Metadata::Class* GetMetadata();
    bool m_bForceLodLevel = false;
    KIV::uint32 m_uiForcedLodLevel = 0xFFFFFFFFu;
  };

  LodSelectionBehaviour();
  ~LodSelectionBehaviour() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  void Reset() override;
  void Update(BehaviourInput* input) override;

  void SetForcedLod(KIV::uint32 level, bool automatic);
  // -1 without a collected object, and while the items have changed since the last collection (a
  // removed model may be freed already).
  KIV::int32 GetNumLods() const;
  KIV::int32 GetLodLevelBySquareDistance(float squareDistance, float projectionFactor) const;

  const LodInfo& GetLodInfo() const { return m_LodInfo; }
  bool IsRecursive() const { return m_bRecursive; }
  void SetRecursive(bool recursive) { m_bRecursive = recursive; }
  int GetModelCount() const { return m_Models.Count(); }

 private:
  void Collect();

  // The models the recursive store reaches from a controller's object, gathered while the hierarchy
  // stamp held `stamp`: while it holds it no parent link has changed, so a walk would reach the same
  // models in the same order.
  struct LodWalk {
    KIV::CObject3d* object = nullptr;
    KIV::uint64 stamp = 0;
    bool known = false;
    KIV::CGrowableArray<KIV::CObject3d*> models;
  };

  LodInfo m_LodInfo;
  bool m_bRecursive = true;
  // The level-of-detail objects of the items, each with its buffer controller.
  KIV::CGrowableArray<ControlledObject> m_Models;
  std::vector<LodWalk> m_Walks;  // one for each model
};

class LodBehaviourDebug : public GraphicBehaviourInterface {
 public:
  static constexpr KIV::uint32 kClassId = 0xAAA2C270u;

  LodBehaviourDebug();
  ~LodBehaviourDebug() override;
  KIV::uint32 GetClassId() const override { return kClassId; }
  bool Attach(GraphicComponentInterface* component) override;
  void Update(BehaviourInput* input) override;

  // What the debugging tools set.
  void SetDebug(bool on) { m_bDebug = on; }
  void SetForcedLevel(bool forced, KIV::uint32 level) {
    m_bForced = forced;
    m_uiForcedLevel = level;
  }
  // Counted while it is the target.
  void SetTarget(KIV::CObject3d* target);
  void SetPlacement(float distance, float angleDegrees) {
    m_fDistance = distance;
    m_fAngle = angleDegrees;
  }
  const KIV::GMatrix& GetDebugMatrix() const { return m_DebugMatrix; }
  int GetRootObjectCount() const { return m_RootObjects.Count(); }

 private:
  bool m_bDebug = false;
  bool m_bForced = false;
  KIV::uint32 m_uiForcedLevel = 0;
  KIV::CObject3d* m_pTarget = nullptr;  // counted
  KIV::GMatrix m_DebugMatrix = KIV::GMatrix::IDENTITY;
  float m_fDistance = 0.0f;
  float m_fAngle = 0.0f;
  KIV::TString<char> m_ComponentName;
  // Lets the collected roots go.
  void ReleaseRoots();

  // The component's roots when it was attached, each counted: the component may free one it removes
  // while it is still placed here.
  KIV::CGrowableArray<KIV::CObject3d*> m_RootObjects;
};

// Registers the behaviours of this file under their identifiers (done at start-up; safe again).
void RegisterSimpleBehaviours();

}  // namespace GCLib
