#pragma once
// CDeformableCollidableObj3dManager: collects the deformable collidable objects of a world, the
// ones with pending changes, and the breakable groups (a trigger object and the pieces it shows
// when broken). Its Update, once per frame, completes queued removals, propagates each group
// trigger's state to its pieces and writes every pending change into the instance buffers and
// materials.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV {
class CObject3d;
class CRenderDevice;
class IVertexBuffer;
}  // namespace KIV

class CDeformableCollidableObj3d;

struct DeformableGroupRecord {
  CObjectId m_nameId;
  // Pieces one trigger shows or hides, and the members the group holds (a multiple of the pieces
  // when several triggers share the group).
  KIV::int32 m_pieceCount = 0;
  KIV::int32 m_memberCount = 0;
  // Each member holds a reference, so that a piece removed from the world stays valid here.
  KIV::CGrowableArray<CDeformableCollidableObj3d*> m_members;
};

class CDeformableCollidableObj3dManager {
 public:
  struct LockedBuffer {
    KIV::IVertexBuffer* main = nullptr;
    KIV::IVertexBuffer* shadow = nullptr;
    void* data = nullptr;
  };

  CDeformableCollidableObj3dManager() = default;
  virtual ~CDeformableCollidableObj3dManager();
  CDeformableCollidableObj3dManager(const CDeformableCollidableObj3dManager&) = delete;
  CDeformableCollidableObj3dManager& operator=(const CDeformableCollidableObj3dManager&) = delete;

  void Update(KIV::CRenderDevice* device);
  // Moves the objects of that 3D object to the removal list; the next Update completes it.
  void QueueRemoval(const KIV::CObject3d* object);
  // Every listed object gets this manager and is marked with all bits.
  void RefreshAll();
  // The 3D objects of grouped objects drop their children.
  void DetachGroupChildren();

  // -1 unless every mesh material of the object has "g_vMorphJoints"; otherwise the group named by
  // the manager's group name (created when missing).
  KIV::int32 RegisterDeformable(const KIV::CObject3d* object);
  // The group of a breakable trigger object, named by the trigger (created when missing).
  KIV::int32 RegisterTrigger(const KIV::CObject3d* object);
  void SetGroupName(const char* name) { m_groupName = CObjectId(name); }
  // Appends a piece to a group: one more member (and one more piece for a new trigger's set).
  bool AddGroupMember(KIV::int32 group, CDeformableCollidableObj3d* object);
  void SetGroupPieceCount(KIV::int32 group, KIV::int32 count);

  int GetGroupCount() const { return m_groups.Count(); }
  DeformableGroupRecord* GetGroup(int index);
  int GetGroupObjectCount(int index) const;
  CDeformableCollidableObj3d* GetGroupObject(int group, int index) const;

  // Lists the object with a reference added (once).
  bool AddObject(CDeformableCollidableObj3d* object);
  // Called by SetDirty: queues the object (with a reference) unless it is queued.
  void QueueDirty(CDeformableCollidableObj3d* object);

  const KIV::CGrowableArray<CDeformableCollidableObj3d*>& GetObjects() const { return m_objects; }
  const KIV::CGrowableArray<CDeformableCollidableObj3d*>& GetDirtyObjects() const { return m_dirty; }
  const KIV::CGrowableArray<CDeformableCollidableObj3d*>& GetUpdatedObjects() const { return m_updated; }
  const KIV::CGrowableArray<CDeformableCollidableObj3d*>& GetRemovals() const { return m_removals; }

 protected:
  static void ReleaseAll(KIV::CGrowableArray<CDeformableCollidableObj3d*>& list);
  KIV::int32 FindOrCreateGroup(const CObjectId& name);
  void PropagateGroups();
  void LockBuffers();
  void UnlockBuffers();

  KIV::CGrowableArray<CDeformableCollidableObj3d*> m_objects;
  KIV::CGrowableArray<CDeformableCollidableObj3d*> m_dirty;
  KIV::CGrowableArray<CDeformableCollidableObj3d*> m_updated;
  KIV::CGrowableArray<CDeformableCollidableObj3d*> m_removals;
  KIV::CGrowableArray<LockedBuffer> m_locked;
  KIV::CGrowableArray<DeformableGroupRecord*> m_groups;
  CObjectId m_groupName{"DeformableObjects"};
};
