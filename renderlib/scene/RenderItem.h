#pragma once
// What a render section's sorting plug-in hands its draw loop: one render item per mesh to draw (or
// one for an object that draws itself), with the per-object record the items share.
#include <vector>

#include "kiv/core/Types.h"

namespace KIV {
class CLODModel3d;
class CMesh;
class CObject3d;
class Controller;
}  // namespace KIV

namespace RenderLib {

struct PlugInObjectRecord {
  KIV::CObject3d* object = nullptr;  // not counted: the section's object list holds it
  KIV::int32 depthKey = 0;           // view-space depth x 1000, rounded, saturated; the sort plug-in
                                     // writes it only for a sorter that reads it (the presort always
                                     // does), so it is stale or 0 otherwise
  KIV::uint8 visible = 0;
  KIV::uint8 lodModel = 0;
  KIV::uint8 plainLodClass = 0;     // the object's class is the plain LOD model's (skinning by class)
  const KIV::CLODModel3d* lodView = nullptr;  // the object as the LOD model it is (lodModel 1), else null
  KIV::uint8 ownMeshOnly = 0;        // no LOD model of any class: the object's mesh is all its meshes
  KIV::int32 priority = 0xFFFF;      // "AlphaSortPriority", 0xFFFF without one
  KIV::int32 index = 0;              // position in the object list
  const float* reflectionMatrix = nullptr;
  KIV::uint32 dynamicReflection = 0;
};

struct RenderItem {
  KIV::CMesh* mesh = nullptr;  // null: the object draws itself
  KIV::CObject3d* object = nullptr;
  const float* reflectionMatrix = nullptr;
  KIV::uint32 dynamicReflection = 0;
  PlugInObjectRecord* record = nullptr;
  KIV::Controller* skinController = nullptr;
  KIV::uint32 techniqueIndex = 0;
  KIV::uint8 customDraw = 0;
  KIV::uint8 enabled = 1;
  KIV::uint32 sortedPosition = 0;
};

// A count and the items in draw order.
struct RenderList {
  int count = 0;
  RenderItem** items = nullptr;
};

}  // namespace RenderLib
