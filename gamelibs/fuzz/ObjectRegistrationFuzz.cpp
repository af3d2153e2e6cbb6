// Fuzz target: any bytes as a graphic content archive whose objects (with their properties,
// levels and instance data) are registered as collidable objects, then broken, moved, reset and
// updated for two frames.
#include <cstddef>
#include <cstdint>

#include "collidables/CollidableObjectManager.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "kiv/render/Archive.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KIV::Archive archive;
  if (archive.BeginLoad(data, size, nullptr) != KIV::kArchiveOk) return 0;
  auto* pack = dynamic_cast<KIV::CResourcePack*>(archive.GetDynamicObject(KIV::CResourcePack::kClassId));
  archive.EndLoad();
  if (pack == nullptr) return 0;
  {
    CollidableObjectManager manager;
    KIV::TManager<KIV::CObject3d>& objects = pack->GetObjects(0);
    for (int i = 0; i < objects.GetCount(); ++i) manager.RegisterObject3d(KIV::CRenderDevice::GetDefault(), objects.GetAt(i));
    for (int i = 0; i < manager.GetObjects().Count(); ++i) {
      CDeformableCollidableObj3d* object = manager.GetObjects()[i];
      if (i % 3 == 0) object->MarkBroken(i % 4);
      if (i % 3 == 1) object->SetHidden(0);
    }
    manager.Update(nullptr);
    if (objects.GetCount() > 0) manager.SetTransform(objects.GetAt(0), KIV::GMatrix::IDENTITY);
    manager.ResetAllTransforms();
    manager.RefreshAll();
    manager.Update(nullptr);
    manager.DetachGroupChildren();
  }
  pack->Release();
  return 0;
}
