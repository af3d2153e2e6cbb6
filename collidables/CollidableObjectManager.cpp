/*
 * Turns 3D objects into deformable collidable objects and keeps the list in which they are found
 * again by their 3D object. RegisterObject3d is the entry point: it picks a group and flags, sends
 * instancing models to AddDeformableObject and other objects to GetOrCreateDeformable, then lists
 * the result through Append. A trigger also has its children registered by RegisterPieces. The
 * creating calls hand their caller one reference, which the registering code releases once the
 * object is listed. SetTransform, ResetAllTransforms and IsRegistered work on that same list, and
 * Clear empties it together with the queues and the group members.
 */
#include "collidables/CollidableObjectManager.h"

#include <cstring>
#include <vector>

#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "gamelibs/objects/ObjectProperties.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"

namespace {

KIV::LogContext g_log("/LIBS/KIVUtils/DefCollObj3d");
constexpr KIV::uint64 kCollisionShape = KIV::Hash64("COLLISIONSHAPE");

// The walk starts at the parent, so a trigger does not count as lying under itself and still gets
// registered.
bool UnderBreakableTrigger(const KIV::CObject3d* object) {
  for (const KIV::CObject3d* up = object->GetParent(); up != nullptr; up = up->GetParent()) {
    if (HasPhyTriggerProperty(up)) return true;
  }
  return false;
}

// The first mesh speaks for the whole model; a null model, one without meshes or one with a null
// first mesh gives null.
KIV::IVertexBuffer* FirstMeshInstances(const KIV::CObject3d* model) {
  if (model == nullptr || model->GetMeshCount() == 0 || model->GetMeshAt(0) == nullptr) return nullptr;
  return model->GetMeshAt(0)->GetInstanceBuffer();
}

}  // namespace

void CollidableObjectManager::Append(CDeformableCollidableObj3d* object) {
  if (object == nullptr) return;
  AddObject(object);
}

CDeformableCollidableObj3d* CollidableObjectManager::GetOrCreateDeformable(KIV::CObject3d* object, KIV::uint32 flags) {
  if (object == nullptr) return nullptr;
  CDeformableCollidableObj3d* existing = FindDeformableOf(object);
  if (existing != nullptr) {
    // The found object gets an extra reference, so the caller owes exactly one Release whether the
    // object was found or created.
    existing->AddRef();
    existing->SetManager(this);
    return existing;
  }
  CDeformableCollidableObj3d* created = KIV::NewObject<CDeformableCollidableObj3d>();
  if (created == nullptr) return nullptr;
  created->Init(object, flags);
  created->SetManager(this);
  return created;
}

CDeformableCollidableObj3d* CollidableObjectManager::AddDeformableObject(
    KIV::CRenderDevice* device, KIV::CObject3d* model, KIV::uint32 limit,
    KIV::CGrowableArray<CDeformableCollidableObj3d*>& out, KIV::CObject3d* parentModel, KIV::uint32 flags) {
  if (model == nullptr) return nullptr;
  // 1. The parent's instances, placed in the world.
  std::vector<KIV::GMatrix> parentMatrices;
  KIV::InstanceData parentData;
  if (parentModel != nullptr && KIV::InstanceBufferMaker::GetInstanceData(FirstMeshInstances(parentModel), parentData)) {
    const KIV::GMatrix parentWorld = WorldMatrixOf(parentModel);
    for (KIV::uint32 i = 0; i < parentData.count; ++i) {
      KIV::GMatrix instance;
      InstanceDataToMatrix(parentData.flags, parentData.records[i], instance);
      KIV::GMatrix placed;
      instance.Multiply(placed, parentWorld);
      parentMatrices.push_back(placed);
    }
  }

  // 2. The model's own instances.
  KIV::IVertexBuffer* buffer = FirstMeshInstances(model);
  KIV::InstanceData data;
  // Fails before anything is created, so the out list is still untouched when null is returned
  // here.
  if (!KIV::InstanceBufferMaker::GetInstanceData(buffer, data) || data.count == 0) return nullptr;

  // 3. A limit below the instance count keeps the first instances only, in a buffer of their own.
  const KIV::uint32 n = data.count < limit ? data.count : limit;
  if (n == 0) return nullptr;
  if (n < data.count) {
    KIV::IVertexBuffer* smaller = KIV::InstanceBufferMaker::Create(device, data.flags, n);
    if (smaller == nullptr) return nullptr;
    // Both buffers use the same flags and record type, so the leading records can be copied as raw
    // bytes. With 10 instances and a limit of 3, n is 3 and records 0 to 2 are kept.
    std::memcpy(smaller->GetData(), buffer->GetData(), static_cast<size_t>(n) * sizeof(KIV::InstanceRecord));
    // Meshes that shared the old buffer move to the smaller one; a mesh with a different instance
    // buffer keeps it.
    for (int i = 0; i < model->GetMeshCount(); ++i) {
      KIV::CMesh* mesh = model->GetMeshAt(i);
      if (mesh != nullptr && mesh->GetInstanceBuffer() == buffer) mesh->SetInstanceBuffer(smaller);
    }
    smaller->Release();  // the meshes hold it now
    buffer = FirstMeshInstances(model);
    // The data view was taken from the old buffer, so it is read again before its records are used
    // below.
    if (!KIV::InstanceBufferMaker::GetInstanceData(buffer, data)) return nullptr;
  }

  // 4. The first object from instance 0.
  CDeformableCollidableObj3d* first = KIV::NewObject<CDeformableCollidableObj3d>();
  if (first == nullptr) return nullptr;
  first->SetManager(this);
  const KIV::GMatrix& parent0 = parentMatrices.empty() ? KIV::GMatrix::IDENTITY : parentMatrices[0];
  if (!first->InitInstanced(model, buffer, nullptr, parent0, flags)) {
    first->Release();
    return nullptr;
  }

  // 5. Copies for the other instances, each with its own instance data. An instance beyond the
  // parent's count has no parent matrix and is read as it stands.
  for (KIV::uint32 i = 1; i < n; ++i) {
    CDeformableCollidableObj3d* copy = KIV::NewObject<CDeformableCollidableObj3d>();
    // Running out of memory here is not a failure of the call: the first object and the copies
    // made so far are still delivered.
    if (copy == nullptr) break;
    first->Copy(copy);
    copy->SetManager(this);
    if (i < parentMatrices.size()) {
      copy->SetFromInstanceData(data.flags, data, static_cast<int>(i), parentMatrices[i]);
    } else {
      copy->ReadInstanceData(data.flags, data, static_cast<int>(i));
    }
    if (!out.PushBack(copy)) {
      // The list did not take the copy, so the reference meant for the caller is dropped here.
      copy->Release();
      break;
    }
  }
  return first;
}

// Takes direct children only. The result counts the pieces AddGroupMember accepted, and the caller
// stores it as the size of one set of pieces.
int CollidableObjectManager::RegisterPieces(KIV::CObject3d* root, KIV::int32 group) {
  int added = 0;
  for (int i = 0; i < root->GetChildCount(); ++i) {
    KIV::CObject3d* child = root->GetChildAt(i);
    if (child->GetNameId() == kCollisionShape) continue;
    // Pieces are made with flags 0; the trigger's own flags are not passed down to them.
    CDeformableCollidableObj3d* piece = GetOrCreateDeformable(child, 0);
    if (piece != nullptr) {
      piece->SetGroupIndex(group);
      Append(piece);
      if (AddGroupMember(group, piece)) ++added;
      piece->Release();
    }
  }
  return added;
}

bool CollidableObjectManager::RegisterObject3d(KIV::CRenderDevice* device, KIV::CObject3d* object) {
  if (object == nullptr) return false;
  // 1. Pieces of a breakable object come with their trigger.
  if (UnderBreakableTrigger(object)) return true;

  // 2. Group and accepted bits.
  KIV::int32 group = -1;
  KIV::uint32 flags = 0;
  const bool trigger = HasPhyTriggerProperty(object);
  if (trigger) {
    group = RegisterTrigger(object);
    flags = kTriggerFlags;
  } else if (IsDeformableObject3d(object) && GetCollidableObjectClass(object) == -1) {
    // A deformable object gets a group only when GetCollidableObjectClass answers -1; otherwise
    // the group stays -1 and no group is joined below.
    group = RegisterDeformable(object);
  }

  // 3. The deformable objects.
  CDeformableCollidableObj3d* registered = nullptr;
  if (object->GetClassID() == KIV::CInstancingLODModel3d::kClassId) {
    KIV::CGrowableArray<CDeformableCollidableObj3d*> others;
    registered = AddDeformableObject(device, object, kNoLimit, others, nullptr, flags);
    for (CDeformableCollidableObj3d* other : others) {
      other->SetGroupIndex(group);
      Append(other);
      other->Release();
    }
  } else {
    registered = GetOrCreateDeformable(object, flags);
  }
  // AddDeformableObject returns null only before it fills the out list, so no other instances have
  // been listed when this returns false.
  if (registered == nullptr) return false;
  registered->SetGroupIndex(group);

  // 4. Listed; the local reference goes. A deformable object also joins its group, whose members
  // the deformable skeleton pools lend out.
  Append(registered);
  if (!trigger && group >= 0) AddGroupMember(group, registered);
  registered->Release();

  // A trigger brings its pieces: one set of them per trigger in its group.
  if (trigger && group >= 0) {
    const int pieces = RegisterPieces(object, group);
    if (pieces > 0) SetGroupPieceCount(group, pieces);
  }
  return true;
}

bool CollidableObjectManager::SetTransform(const KIV::CObject3d* object, const KIV::GMatrix& matrix) {
  // A linear search by pointer that stops at the first match.
  for (CDeformableCollidableObj3d* listed : m_objects) {
    if (listed->GetObject3d() == object) {
      listed->SetScaledTransform(matrix);
      return true;
    }
  }
  g_log.Warning("SetTransform: \"%s\" is not a listed collidable object", object != nullptr ? object->GetName() : "");
  return false;
}

void CollidableObjectManager::ResetAllTransforms() {
  for (CDeformableCollidableObj3d* listed : m_objects) listed->ResetTransform();
}

void CollidableObjectManager::Clear() {
  UnlockBuffers();
  ReleaseAll(m_removals);
  ReleaseAll(m_updated);
  ReleaseAll(m_dirty);
  // The objects are detached before their references go, so one that is still held elsewhere does
  // not keep a pointer to this manager.
  for (CDeformableCollidableObj3d* object : m_objects) object->SetManager(nullptr);
  ReleaseAll(m_objects);
  // Only the members are released; the group records stay in m_groups.
  for (DeformableGroupRecord* group : m_groups) ReleaseAll(group->m_members);
}

bool CollidableObjectManager::IsRegistered(const KIV::CObject3d* object) const {
  for (CDeformableCollidableObj3d* listed : m_objects) {
    if (listed->GetObject3d() == object) return true;
  }
  return false;
}
