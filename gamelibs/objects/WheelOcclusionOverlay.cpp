/*
 * Builds a box model from constant corner and index tables and tags it with the category its
 * render pass looks for. All parts are created first and checked together, then filled, linked and
 * released in one common ending, so success and failure share the same clean-up.
 */
#include "gamelibs/objects/WheelOcclusionOverlay.h"

#include <cstring>

#include "kiv/meta/GVariant.h"
#include "kiv/meta/PropertyCollection.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"

namespace {

constexpr KIV::uint32 kPositionFormat = 0x5200u;
constexpr KIV::uint32 kTriangleList = 1u;
// The draw setting the overlay pass expects.
constexpr KIV::uint32 kOverlayDrawSetting = 3u;

const float kCorners[8][3] = {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1},
                              {-1, -1, 1},  {-1, 1, 1},  {1, 1, 1},  {1, -1, 1}};
// All twelve triangles share one winding: the cross product of their edges points into the box.
// Corners 0, 3, 2 give (0, 0, 4) on the side z = -1. A changed triangle must keep this, or face
// culling would treat it differently from the rest.
const KIV::uint16 kTriangles[36] = {0, 3, 2, 0, 2, 1, 4, 0, 1, 4, 1, 5, 7, 2, 3, 2, 7, 6,
                                    5, 6, 7, 5, 7, 4, 2, 6, 1, 6, 5, 1, 7, 3, 0, 7, 0, 4};

}  // namespace

KIV::CObject3d* CreateWheelOcclusionOverlay(KIV::CRenderDevice* device) {
  if (device == nullptr) return nullptr;
  const KIV::VertexElement positions[2] = {{KIV::kVertexTypeFloat3, 0, 0}, KIV::kVertexElementEnd};
  KIV::IVertexBuffer* vertices = device->CreateVertexBuffer(KIV::kVertexBufferClass, 8, positions, kPositionFormat);
  KIV::CIndexBuffer* indices = device->CreateIndexBuffer(36, KIV::CIndexBuffer::kFormatIndex16);
  KIV::CMesh* mesh = KIV::CMeshManager::Create("WheelOcclusionOverlay");
  KIV::CObject3d* object = KIV::CObjects3dManager::Create(KIV::CLODModel3d::kRuntimeClassId, "WheelOcclusionOverlay");
  KIV::Object* userData = KIV::CUserDataRegistry::Create(KIV::PropertyCollection::kClassId);
  bool ok = vertices != nullptr && indices != nullptr && mesh != nullptr && object != nullptr && userData != nullptr;
  if (ok) {
    void* v = vertices->LockData(KIV::kLockWrite);
    KIV::uint16* i = indices->Lock(KIV::kLockWrite);
    ok = v != nullptr && i != nullptr;
    if (v != nullptr) std::memcpy(v, kCorners, sizeof kCorners);
    if (i != nullptr) std::memcpy(i, kTriangles, sizeof kTriangles);
    // Each buffer that was locked is unlocked, even when the other lock failed.
    if (v != nullptr) vertices->UnlockData();
    if (i != nullptr) indices->Unlock();
  }
  if (ok) {
    mesh->SetPrimitiveType(kTriangleList);
    mesh->AddVertexBuffer(vertices);
    mesh->SetIndexBuffer(indices);
    // Corners 0 and 6 are the minimum and maximum, so reordering the table would break these
    // bounds.
    mesh->GetBoundingBox().Set(kCorners[0], kCorners[6]);
    static_cast<KIV::CLODModel3d*>(object)->AddLevel(1.0f, mesh);
    KIV::GVariant category;
    ok = category.SetString("StencilWheelOcclusionOverlay") &&
         static_cast<KIV::PropertyCollection*>(userData)->Insert("KIV_Category", category);
    object->SetUserData(userData);
    object->SetDrawSetting(kOverlayDrawSetting);
  }
  KIV::SafeRelease(vertices);
  KIV::SafeRelease(indices);
  KIV::SafeRelease(mesh);
  KIV::SafeRelease(userData);
  // The creation reference goes to the caller on success and is dropped here otherwise.
  if (!ok) KIV::SafeRelease(object);
  return object;
}
