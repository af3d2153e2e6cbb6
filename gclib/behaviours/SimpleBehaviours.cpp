/*
 * Registers the behaviours under their class identifiers during static initialisation, then
 * implements level-of-detail selection and its debugging aid. Selection keeps a list of the items'
 * models, collected again once the items change, and stores a level for each view through the
 * buffer controllers. The debugging behaviour overwrites the forced level in the component's
 * selection behaviours, which they use at their next update, and moves the component's roots
 * relative to a target.
 */
#include "gclib/behaviours/SimpleBehaviours.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "genericlib/CObjectId.h"
#include "genericlib/meta/DescribeClass.h"
#include "gclib/component/GraphicComponent.h"
#include "kiv/core/CachedCast.h"
#include "kiv/render/HierarchyStamp.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/RenderObjects.h"

namespace GCLib {

namespace {

template <class T>
GraphicBehaviourInterface* NewBehaviour() {
  return new T();
}

// T needs its own kClassId and a default constructor.
template <class T>
void Register() {
  GraphicBehaviourRegistry::Instance().Register(T::kClassId, &NewBehaviour<T>);
}

const bool g_behavioursRegistered = [] {
  RegisterSimpleBehaviours();
  return true;
}();

// The record's reflection exists before the first frame, as the level-of-detail module reads it.
const KIV::Metadata::Class* const g_lodInfoMetadata = LodSelectionBehaviour::LodInfo::GetMetadata();

constexpr double kDegreesToRadians = 0.01745329238474369;

}  // namespace

// Offsets follow the struct when its fields move, but the names are plain strings that a renamed
// field leaves behind.
KIV::Metadata::Class* LodSelectionBehaviour::LodInfo::GetMetadata() {
  using L = LodSelectionBehaviour::LodInfo;
  return DescribeClass<L, 2>(
      {"LodSelectionBehaviour::LodInfo", nullptr, CObjectId::ValueOfName("LodSelectionBehaviour::LodInfo"), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GBool>("m_bForceLodLevel", offsetof(L, m_bForceLodLevel), sizeof(bool));
        p.Add<GInt>("m_uiForcedLodLevel", offsetof(L, m_uiForcedLodLevel), sizeof(KIV::uint32));
      });
}

void RegisterSimpleBehaviours() {
  (void)g_behavioursRegistered;
  Register<HiddenBehaviour>();
  Register<VisibleBehaviour>();
  Register<AlwaysHiddenBehaviour>();
  Register<AlwaysVisibleBehaviour>();
  Register<VisibleAndActiveBehaviour>();
  Register<LodSelectionBehaviour>();
  Register<LodBehaviourDebug>();
  Register<SetPhysicPositionBehaviour>();
}

// ---- level-of-detail selection ----------------------------------------------------------------------

LodSelectionBehaviour::LodSelectionBehaviour() {
  m_uiExecutionFlags = IF_INSIDE_HORIZ_FOV;
  m_Models.Reserve(16);
}

LodSelectionBehaviour::~LodSelectionBehaviour() { m_Models.Free(); }

void LodSelectionBehaviour::Collect() {
  m_Models.Clear();
  for (GraphicItem* item : m_GraphicItems) {
    for (int i = 0; i < item->GetObjectCount(); ++i) {
      const GraphicItem::ObjectEntry& entry = item->GetObjectEntry(i);
      // Later code stores through the controller, so a model that has none yet is left out until
      // the next collection.
      if (!IsLodModelClass(entry.object->GetClassID()) || GetBufferController(entry.object) == nullptr) continue;
      m_Models.PushBack(entry);
    }
  }
  // Clearing before resizing resets every walk to unknown; resizing alone would keep walks that
  // belong to the previous models at the same indices.
  m_Walks.clear();
  m_Walks.resize(static_cast<size_t>(m_Models.Count()));
}

void LodSelectionBehaviour::Reset() {
  SetItemsChanged(false);  // collected now: the next update need not collect again
  Collect();
}

void LodSelectionBehaviour::Update(BehaviourInput* input) {
  if (TakeItemsChanged()) Collect();
  if (m_Models.IsEmpty() || input == nullptr) return;
  const BufferLock held;
  for (int v = 0; v < input->m_iViewCount && v < BehaviourInput::kMaxViews; ++v) {
    // A forced level goes to every view as it is. Otherwise each view follows its own request:
    // with requests -1 and 2, view 0 gets LODLEVEL_AUTO and view 1 gets level 2.
    KIV::int32 level = static_cast<KIV::int32>(m_LodInfo.m_uiForcedLodLevel);
    if (!m_LodInfo.m_bForceLodLevel) {
      level = input->m_iRequestedLod[v] == -1 ? KIV::CLODModel3d::LODLEVEL_AUTO : input->m_iRequestedLod[v];
    }
    for (int c = 0; c < m_Models.Count(); ++c) {
      KIV::CObject3d* object = m_Models[c].object;
      BufferController* controller = m_Models[c].Controller();
      if (controller == nullptr) continue;
      // The slot returned is kept in the controller and handed back on the next store, so later
      // views and updates continue with it.
      controller->m_uiLodSlot = controller->GetManager()->StoreLod(held, object, controller->m_uiLodSlot, level, v);
      if (!m_bRecursive) continue;
      LodWalk& walk = m_Walks[static_cast<size_t>(c)];
      const KIV::uint64 stamp = KIV::HierarchyStamp();
      // The stamp was read before the walk, so a hierarchy change during the walk leaves an
      // outdated stamp and forces another one. A failed walk stays unknown and is tried again for
      // the next view.
      if (!walk.known || walk.object != object || walk.stamp != stamp) {
        walk.known = CollectLodModels(object, walk.models);
        walk.object = object;
        walk.stamp = stamp;
      }
      if (walk.known) {
        // The walk starts at the object, whose level was stored just above in the same slot: only
        // the models below it are left to store. A refused store left no slot: the walk stores the
        // object again, and that refusal is counted too.
        assert(!walk.models.IsEmpty() && walk.models[0] == object);
        // With four models in the walk, a stored object leaves three to store, starting at index
        // 1; a refused one leaves all four.
        const int own = controller->m_uiLodSlot != BufferController::kNoSlot ? 1 : 0;
        SetLodDeferred(held, walk.models.Data() + own, walk.models.Count() - own, level, v);
      } else {
        SetLodDeferred(held, object, level, v);
      }
    }
  }
}

// Only the record changes here; Update passes it on. Going back to automatic keeps the old forced
// level in the record, unused.
void LodSelectionBehaviour::SetForcedLod(KIV::uint32 level, bool automatic) {
  if (automatic) {
    m_LodInfo.m_bForceLodLevel = false;
    return;
  }
  m_LodInfo.m_bForceLodLevel = true;
  m_LodInfo.m_uiForcedLodLevel = level;
}

// The first collected model answers for all of them.
KIV::int32 LodSelectionBehaviour::GetNumLods() const {
  if (m_bItemsChanged || m_Models.IsEmpty()) return -1;
  const auto* model = KIV::CachedDynamicCast<const KIV::CLODModel3d>(m_Models[0].object);
  return model != nullptr ? model->GetNumLODs() : -1;
}

KIV::int32 LodSelectionBehaviour::GetLodLevelBySquareDistance(float squareDistance, float projectionFactor) const {
  if (m_bItemsChanged || m_Models.IsEmpty()) return -1;
  const auto* model = KIV::CachedDynamicCast<const KIV::CLODModel3d>(m_Models[0].object);
  return model != nullptr ? model->GetLODLevelBySquareDistance(squareDistance, projectionFactor) : -1;
}

// ---- level-of-detail debugging ----------------------------------------------------------------------

LodBehaviourDebug::LodBehaviourDebug() { m_uiExecutionFlags = 0; }

LodBehaviourDebug::~LodBehaviourDebug() {
  ReleaseRoots();
  m_RootObjects.Free();
  KIV::SafeRelease(m_pTarget);
}

// The list is emptied after the releases, so calling this twice in a row releases nothing twice.
void LodBehaviourDebug::ReleaseRoots() {
  for (KIV::CObject3d*& root : m_RootObjects) KIV::SafeRelease(root);
  m_RootObjects.Clear();
}

void LodBehaviourDebug::SetTarget(KIV::CObject3d* target) { HoldInstead(m_pTarget, target); }

// When already attached, this skips the base call and ignores the argument: it only collects the
// roots of the current component afresh, after letting the old ones go.
bool LodBehaviourDebug::Attach(GraphicComponentInterface* component) {
  if (!m_bAttached && !GraphicBehaviourInterface::Attach(component)) return false;
  ReleaseRoots();
  if (m_pComponent != nullptr) m_pComponent->CollectRootObjects3d(m_RootObjects);
  for (KIV::CObject3d* root : m_RootObjects) HoldObject(root);
  // The component's name comes with its model-names configuration, when it has one.
  m_ComponentName = "";
  return true;
}

// While debugging is on, the forced setting is written again at every update, so it replaces what
// other callers of SetForcedLod chose. Without a target the roots still receive the last matrix,
// identity at first.
void LodBehaviourDebug::Update(BehaviourInput*) {
  if (!m_bDebug) return;
  if (auto* component = dynamic_cast<GraphicComponent*>(m_pComponent)) {
    KIV::CGrowableArray<GraphicBehaviourInterface*> lods;
    component->CollectBehavioursByClassId(LodSelectionBehaviour::kClassId, lods);
    for (GraphicBehaviourInterface* behaviour : lods) {
      static_cast<LodSelectionBehaviour*>(behaviour)->SetForcedLod(m_uiForcedLevel, !m_bForced);
    }
  }
  if (m_pTarget != nullptr) {
    KIV::GMatrix placed;
    // Works on a copy, so the offset below never moves the target itself.
    std::memcpy(&placed.m[0][0], m_pTarget->GetLocalMatrix(), sizeof placed.m);
    KIV::GVector3 axis{placed.m[2][0], placed.m[2][1], placed.m[2][2]};
    const float length = axis.Length();
    // Dividing by the length makes m_fDistance independent of the target's scale: an axis of (0,
    // 0, 2) and a distance of 5 move the position by (0, 0, 5). A zero or non-finite axis gives no
    // direction, so the offset is skipped.
    if (length > 0.0f && std::isfinite(length)) {
      placed.m[3][0] += axis.x / length * m_fDistance;
      placed.m[3][1] += axis.y / length * m_fDistance;
      placed.m[3][2] += axis.z / length * m_fDistance;
    }
    KIV::GMatrix rotation;
    KIV::GMatrix::FromUnitAxisAngle(KIV::GVector3{0.0f, 1.0f, 0.0f}, rotation,
                                    static_cast<float>(m_fAngle * kDegreesToRadians));
    rotation.Multiply(m_DebugMatrix, placed);
  }
  for (KIV::CObject3d* object : m_RootObjects) UpdateObjectBufferController(m_DebugMatrix, object);
}

}  // namespace GCLib
