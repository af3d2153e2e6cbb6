/*
 * Collects pending changes of deformable objects and writes them out once per Update, so an object
 * marked several times is processed from one queue entry. Update drops removed objects, passes
 * trigger state on to group pieces, locks the instance buffers, lets the objects apply their
 * changes, then copies to the shadow buffers and unlocks. That order matters, because each step
 * works on what the one before left in the dirty list or the buffers. Every object list and group
 * holds its own reference per entry, so one object may be held by several at once.
 */
#include "gamelibs/objects/DeformableCollidableObj3dManager.h"

#include <cstring>

#include "kiv/render/Buffers.h"
#include "kiv/render/Controller.h"
#include "kiv/render/Effect.h"
#include "kiv/render/RenderObjects.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"

namespace {

// Equals kTranslation (0x1), kFullMatrix (0x40) and kTranslationMaxScale (0x800). Unlike
// kTransformChange (0x847) it leaves out rotation (0x2) and scale (0x4), so those bits alone do
// not count as a move.
constexpr KIV::uint32 kMoveBits = 0x841u;

// Gives up the list's reference along with the entry. The release comes last because it may
// destroy the object.
void Drop(KIV::CGrowableArray<CDeformableCollidableObj3d*>& list, int index) {
  CDeformableCollidableObj3d* object = list[index];
  list.EraseAt(index);
  object->Release();
}

}  // namespace

CDeformableCollidableObj3dManager::~CDeformableCollidableObj3dManager() {
  UnlockBuffers();
  ReleaseAll(m_removals);
  ReleaseAll(m_updated);
  ReleaseAll(m_dirty);
  // Objects may still be reached through their 3D objects: they must not call back into us.
  for (CDeformableCollidableObj3d* object : m_objects) object->SetManager(nullptr);
  ReleaseAll(m_objects);
  for (DeformableGroupRecord* group : m_groups) {
    ReleaseAll(group->m_members);
    delete group;
  }
  m_groups.Free();
}

// Expects one reference per entry; a list whose references were handed elsewhere must not come
// through here.
void CDeformableCollidableObj3dManager::ReleaseAll(KIV::CGrowableArray<CDeformableCollidableObj3d*>& list) {
  for (CDeformableCollidableObj3d* object : list) object->Release();
  list.Free();
}

// Refuses null and duplicates, so an object has one entry and one reference here. The object's
// manager pointer is not set by this call; RefreshAll sets it.
bool CDeformableCollidableObj3dManager::AddObject(CDeformableCollidableObj3d* object) {
  if (object == nullptr || m_objects.Find(object) >= 0) return false;
  if (!m_objects.PushBack(object)) return false;
  object->AddRef();
  return true;
}

void CDeformableCollidableObj3dManager::QueueDirty(CDeformableCollidableObj3d* object) {
  if (object == nullptr || m_dirty.Find(object) >= 0) return;
  if (m_dirty.PushBack(object)) object->AddRef();
}

// Takes out every listed object that uses this 3D object, since several instances can share one
// model. The dirty and updated lists keep their entries until the next Update.
void CDeformableCollidableObj3dManager::QueueRemoval(const KIV::CObject3d* object) {
  for (int i = 0; i < m_objects.Count();) {
    CDeformableCollidableObj3d* listed = m_objects[i];
    if (listed->GetObject3d() != object) {
      ++i;
      continue;
    }
    // The list's reference moves to the removal list.
    if (!m_removals.PushBack(listed)) {
      ++i;
      continue;
    }
    // No Release here, as the reference went to m_removals. The index stays put because another
    // entry now fills this slot.
    m_objects.EraseAt(i);
  }
}

void CDeformableCollidableObj3dManager::RefreshAll() {
  for (int i = 0; i < m_objects.Count(); ++i) {
    // Must precede SetDirty, which queues the object on its manager.
    m_objects[i]->SetManager(this);
    m_objects[i]->SetDirty(CDeformableCollidableObj3d::kAllChanges);
  }
}

void CDeformableCollidableObj3dManager::DetachGroupChildren() {
  for (CDeformableCollidableObj3d* object : m_objects) {
    if (object->IsInGroup() && object->GetObject3d() != nullptr) object->GetObject3d()->RemoveAllChildren();
  }
}

// Returns the index of the group with this name, adding an empty one if needed, or -1 when the
// list cannot grow. New groups go at the end, so indices already handed out stay valid.
KIV::int32 CDeformableCollidableObj3dManager::FindOrCreateGroup(const CObjectId& name) {
  for (int i = 0; i < m_groups.Count(); ++i) {
    if (m_groups[i]->m_nameId == name) return i;
  }
  DeformableGroupRecord* group = new DeformableGroupRecord();
  group->m_nameId = name;
  if (!m_groups.PushBack(group)) {
    delete group;
    return -1;
  }
  return m_groups.Count() - 1;
}

// Accepts an object only if it has at least one material and all of them have an effect with
// g_vMorphJoints. A null mesh is skipped, but a null material or missing effect rejects the whole
// object with -1. Accepted objects share the group named m_groupName.
KIV::int32 CDeformableCollidableObj3dManager::RegisterDeformable(const KIV::CObject3d* object) {
  if (object == nullptr) return -1;
  int materials = 0;
  for (int i = 0; i < object->GetMeshCount(); ++i) {
    const KIV::CMesh* mesh = object->GetMeshAt(i);
    if (mesh == nullptr) continue;
    for (int m = 0; m < mesh->GetMaterialCount(); ++m) {
      const KIV::Material* material = mesh->GetMaterialAt(m);
      const KIV::EffectWrapper* effect = material != nullptr ? material->GetEffect() : nullptr;
      if (effect == nullptr || !effect->HasParam("g_vMorphJoints")) return -1;
      ++materials;
    }
  }
  if (materials == 0) return -1;
  return FindOrCreateGroup(m_groupName);
}

// Uses the object's own name as the group name, so a trigger meets the deformable pieces only when
// that name equals m_groupName.
KIV::int32 CDeformableCollidableObj3dManager::RegisterTrigger(const KIV::CObject3d* object) {
  if (object == nullptr) return -1;
  return FindOrCreateGroup(CObjectId::FromUInt64(object->GetNameId()));
}

// Order of adding matters: a trigger's first piece is an index into this member list. Duplicates
// are not filtered.
bool CDeformableCollidableObj3dManager::AddGroupMember(KIV::int32 group, CDeformableCollidableObj3d* object) {
  if (group < 0 || group >= m_groups.Count() || object == nullptr) return false;
  DeformableGroupRecord* record = m_groups[group];
  if (!record->m_members.PushBack(object)) return false;
  object->AddRef();
  record->m_memberCount = record->m_members.Count();
  return true;
}

void CDeformableCollidableObj3dManager::SetGroupPieceCount(KIV::int32 group, KIV::int32 count) {
  if (group >= 0 && group < m_groups.Count()) m_groups[group]->m_pieceCount = count;
}

DeformableGroupRecord* CDeformableCollidableObj3dManager::GetGroup(int index) {
  return index >= 0 && index < m_groups.Count() ? m_groups[index] : nullptr;
}

int CDeformableCollidableObj3dManager::GetGroupObjectCount(int index) const {
  return index >= 0 && index < m_groups.Count() ? m_groups[index]->m_members.Count() : 0;
}

CDeformableCollidableObj3d* CDeformableCollidableObj3dManager::GetGroupObject(int group, int index) const {
  if (index < 0 || index >= GetGroupObjectCount(group)) return nullptr;
  return m_groups[group]->m_members[index];
}

void CDeformableCollidableObj3dManager::PropagateGroups() {
  // Pieces marked here join the dirty list behind the triggers; their first piece is reset, so
  // they toggle nothing themselves.
  for (int i = 0; i < m_dirty.Count(); ++i) {
    CDeformableCollidableObj3d* trigger = m_dirty[i];
    const KIV::int32 groupIndex = trigger->GetGroupIndex();
    if (groupIndex < 0 || groupIndex >= m_groups.Count()) continue;
    if ((trigger->GetPendingBits() &
         (CDeformableCollidableObj3d::kVisibility | CDeformableCollidableObj3d::kTriggerState)) == 0) {
      continue;
    }
    DeformableGroupRecord* group = m_groups[groupIndex];
    // 64-bit sums keep kNoPiece (0x7FFFFFFF) plus the count from overflowing, so the range test
    // below rejects it. With 12 members and 4 pieces per trigger, first piece 8 gives 8 + 4 = 12
    // and passes, covering members 8 to 11; first piece 9 gives 13 and is skipped.
    const KIV::int64 first = trigger->GetFirstPiece();
    const KIV::int64 count = group->m_pieceCount;
    if (first < 0 || first + count > group->m_memberCount || first + count > group->m_members.Count()) continue;
    // Pieces replace the trigger only while it is broken and visible; a whole or hidden trigger
    // hides them.
    const bool show = trigger->IsBroken() && trigger->IsVisible();
    for (KIV::int64 p = first; p < first + count; ++p) {
      CDeformableCollidableObj3d* piece = group->m_members[static_cast<int>(p)];
      piece->SetUvShift(trigger->GetUvShift());
      piece->SetDirty(CDeformableCollidableObj3d::kUvShift);
      piece->SetVisibleFlag(show);
      piece->SetFirstPiece(CDeformableCollidableObj3d::kNoPiece);
      piece->SetDirty(CDeformableCollidableObj3d::kVisibility);
      // Tests the piece's own pending bits, not the trigger's, so a shown piece without a pending
      // move keeps its transform.
      if (show && (piece->GetPendingBits() & kMoveBits) != 0) {
        // The pieces take the trigger's place, each with its own scale.
        KIV::GMatrix placed = trigger->GetCurrentTransform();
        for (int r = 0; r < 3; ++r) {
          // Scales rows 0 to 2 and leaves row 3 as the trigger has it. A piece scale of 2 for row
          // 0 doubles all four values of that row.
          for (int c = 0; c < 4; ++c) placed.m[r][c] *= piece->GetScale()[r];
        }
        piece->SetCurrentTransform(placed);
        piece->SetDirty(CDeformableCollidableObj3d::kTransformChange);
      }
    }
  }
}

// Runs after PropagateGroups so that buffers of newly queued pieces are included. Instances of one
// model share a buffer, hence the search through m_locked before locking.
void CDeformableCollidableObj3dManager::LockBuffers() {
  for (CDeformableCollidableObj3d* object : m_dirty) {
    if (!object->IsInstanced() || object->GetObject3d() == nullptr) continue;
    KIV::CObject3d* model = object->GetObject3d();
    KIV::CMesh* mesh = model->GetMeshCount() > 0 ? model->GetMeshAt(0) : nullptr;
    KIV::IVertexBuffer* buffer = mesh != nullptr ? mesh->GetInstanceBuffer() : nullptr;
    if (buffer == nullptr) continue;
    bool locked = false;
    for (const LockedBuffer& entry : m_locked) locked = locked || entry.main == buffer;
    if (locked) continue;
    LockedBuffer entry;
    entry.main = buffer;
    entry.data = buffer->LockData(KIV::kLockRead);
    auto* shadow = static_cast<KIV::ShadowInstanceBufferController*>(
        model->GetController(KIV::ShadowInstanceBufferController::kClassId));
    if (shadow != nullptr) {
      // Fetched before SwapActive, so the entry keeps the buffer that was active until now;
      // UnlockBuffers fills that one.
      entry.shadow = shadow->GetActiveBuffer();
      shadow->SwapActive();
    }
    // The references keep both buffers alive until UnlockBuffers, and are given back at once if
    // the entry cannot be stored.
    buffer->AddRef();
    if (entry.shadow != nullptr) entry.shadow->AddRef();
    if (!m_locked.PushBack(entry)) {
      if (entry.data != nullptr) buffer->UnlockData();
      KIV::SafeRelease(entry.main);
      KIV::SafeRelease(entry.shadow);
    }
  }
}

// Copies to the shadow while the main buffer is still locked and referenced. Clearing the list at
// the end makes a second call, such as the destructor's, do nothing.
void CDeformableCollidableObj3dManager::UnlockBuffers() {
  for (LockedBuffer& entry : m_locked) {
    if (entry.shadow != nullptr) {
      void* target = entry.shadow->LockData(KIV::kLockWrite);
      const size_t mainBytes = static_cast<size_t>(entry.main->GetNumElements()) * entry.main->GetStride();
      const size_t shadowBytes = static_cast<size_t>(entry.shadow->GetNumElements()) * entry.shadow->GetStride();
      // The smaller size limits the copy: 100 main elements of 64 bytes (6400) into a shadow of 80
      // (5120) copies 5120 bytes.
      if (target != nullptr) std::memcpy(target, entry.main->GetData(), mainBytes < shadowBytes ? mainBytes : shadowBytes);
      if (target != nullptr) entry.shadow->UnlockData();
      entry.shadow->Release();
    }
    if (entry.data != nullptr) entry.main->UnlockData();
    entry.main->Release();
  }
  m_locked.Clear();
}

void CDeformableCollidableObj3dManager::Update(KIV::CRenderDevice*) {
  // 1. Removals.
  for (CDeformableCollidableObj3d* removed : m_removals) {
    const KIV::CObject3d* object = removed->GetObject3d();
    // Walks backwards so that erasing an entry does not make the loop skip one. Matching is by 3D
    // object, so other instances of the same model leave too.
    for (int i = m_dirty.Count() - 1; i >= 0; --i) {
      if (m_dirty[i]->GetObject3d() == object) Drop(m_dirty, i);
    }
    for (int i = m_updated.Count() - 1; i >= 0; --i) {
      if (m_updated[i]->GetObject3d() == object) Drop(m_updated, i);
    }
  }
  ReleaseAll(m_removals);

  // 2. Group triggers to their pieces.
  PropagateGroups();

  // 3. Instance buffers, locked once each.
  LockBuffers();

  // 4. Every pending change; an object that is done leaves the dirty list.
  for (int i = 0; i < m_dirty.Count();) {
    CDeformableCollidableObj3d* object = m_dirty[i];
    if (object->ApplyChanges()) {
      ++i;
      continue;
    }
    // The last entry fills the gap, so the list order is not kept, and i stays so that the moved
    // entry is handled next. The release waits until the entry is gone.
    m_dirty[i] = m_dirty[m_dirty.Count() - 1];
    m_dirty.PopBack();
    object->Release();
  }

  // 5. Shadow copies, unlock.
  UnlockBuffers();

  // 6. What still waits is remembered as updated.
  for (CDeformableCollidableObj3d* object : m_dirty) {
    // The updated list takes its own reference, separate from the dirty list's, and holds an
    // object once however many updates it waits.
    if (m_updated.Find(object) < 0 && m_updated.PushBack(object)) object->AddRef();
  }
}
