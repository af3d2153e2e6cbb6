#pragma once
// CollidableObjectManager: turns the 3D objects of a track world into collidable objects. This part
// registers 3D objects as deformable collidable objects (plain objects, breakable groups and the
// instances of instancing models) and moves them; the manager's deformable side
// (CDeformableCollidableObj3dManager) keeps the lists, the groups and the per-frame update.
#include "gamelibs/objects/DeformableCollidableObj3dManager.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV {
class CObject3d;
class CRenderDevice;
}  // namespace KIV

class CDeformableCollidableObj3d;

class CollidableObjectManager : public CDeformableCollidableObj3dManager {
 public:
  static constexpr KIV::uint32 kNoLimit = 0xFFFFFFFFu;
  static constexpr KIV::uint32 kTriggerFlags = 0x40000000u;

  // Registers one 3D object (the pieces under a breakable trigger come with their trigger). False
  // when nothing could be made of it.
  bool RegisterObject3d(KIV::CRenderDevice* device, KIV::CObject3d* object);
  // The deformable object of a plain 3D object (its controller's when it has one), with a
  // reference for the caller; null when it cannot be made.
  CDeformableCollidableObj3d* GetOrCreateDeformable(KIV::CObject3d* object, KIV::uint32 flags);
  // The deformable objects of an instancing model, one per instance up to the limit: the first is
  // returned (with a reference), the others are appended to the out list (with a reference each).
  CDeformableCollidableObj3d* AddDeformableObject(KIV::CRenderDevice* device, KIV::CObject3d* model, KIV::uint32 limit,
                                                  KIV::CGrowableArray<CDeformableCollidableObj3d*>& out,
                                                  KIV::CObject3d* parentModel, KIV::uint32 flags);
  // Moves the deformable object of a listed 3D object; false (and a warning) for an object that is
  // not listed.
  bool SetTransform(const KIV::CObject3d* object, const KIV::GMatrix& matrix);
  // Every listed object back to its initial transform, scaled.
  void ResetAllTransforms();
  // Releases every listed, queued and updated object, the groups' members and the pending removals.
  void Clear();
  // Lists a deformable object made elsewhere (a reference is added; once).
  bool Register(CDeformableCollidableObj3d* object) { return AddObject(object); }
  // Whether an object of the 3D object is listed.
  bool IsRegistered(const KIV::CObject3d* object) const;

 private:
  // Adds the trigger's children (its collision shape excepted) to its group; answers how many.
  int RegisterPieces(KIV::CObject3d* root, KIV::int32 group);
  void Append(CDeformableCollidableObj3d* object);
};
