#pragma once
// The local box of a model object: its own box when it has one, else the box around its meshes (a
// model of several levels carries its bounds on the level meshes only).
#include "kiv/render/BoundingBox.h"
#include "kiv/render/RenderObjects.h"

namespace GraphicModule {

inline KIV::CAABoundingBox ObjectLocalBox(const KIV::CObject3d* object) {
  KIV::CAABoundingBox box;
  if (object == nullptr) return box;
  if (object->HasBoundingBox()) {
    box.Set(object->GetBoundingBoxMin(), object->GetBoundingBoxMax());
    return box;
  }
  if (!object->GetBoundingBox().IsEmpty()) return object->GetBoundingBox();
  for (int i = 0; i < object->GetMeshCount(); ++i) {
    if (const KIV::CMesh* mesh = object->GetMeshAt(i)) box.Merge(mesh->GetBoundingBox());
  }
  return box;
}

}  // namespace GraphicModule
