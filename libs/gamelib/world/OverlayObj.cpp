/*
 * Holds the same drawable twice, as two mesh lists, so that one can be drawn while the other is
 * written. CreateMeshes has to come first: the buffer methods attach to the first mesh of each
 * list and report false where there is none. A failure on one list does not stop work on the
 * other, so a false result can leave the object half built. Render reads only the current list.
 */
#include "gamelib/world/OverlayObj.h"

#include "gamelib/world/GraphicResourceSource.h"
#include "gamelib/world/VertexLayout.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/VertexBuffer.h"

namespace KIV {

COverlayObj::COverlayObj(const char* name) : CObject3d(name) {}

COverlayObj::~COverlayObj() {
  for (CGrowableArray<CMesh*>& list : m_Meshes) {
    for (CMesh* mesh : list) {
      if (mesh != nullptr) mesh->Release();
    }
    list.Free();
  }
}

CMesh* COverlayObj::GetFirstMesh(int list) const {
  // The mask keeps the index within the two lists: 2 means list 0 and 3 means list 1.
  const CGrowableArray<CMesh*>& meshes = m_Meshes[list & 1];
  return meshes.IsEmpty() ? nullptr : meshes[0];
}

bool COverlayObj::CreateMeshes(const char* name, Material* material, uint32 drawOrder) {
  SetLocalBoundingSphere(0.0f, 0.0f, 0.0f, kNeverCulledRadius);
  bool ok = true;
  for (CGrowableArray<CMesh*>& list : m_Meshes) {
    CMesh* mesh = CMeshManager::Create(name);
    if (mesh == nullptr) {
      ok = false;
      continue;
    }
    if (material != nullptr) mesh->AddMaterial(material);
    if (!list.PushBack(mesh)) {
      // A stored mesh keeps its creation reference for the destructor to release; one that found
      // no place is released here instead.
      mesh->Release();
      ok = false;
    }
  }
  SetDrawSetting(drawOrder);
  return ok;
}

bool COverlayObj::CreateVertexBuffers(IGraphicResourceSource* source, uint32 count) {
  return AddVertexBuffers(source, count, VertexLayout::PositionTexColour());
}

bool COverlayObj::AddVertexBuffers(IGraphicResourceSource* source, uint32 count, const VertexElement* layout) {
  if (source == nullptr) return false;
  bool ok = true;
  for (int list = 0; list < 2; ++list) {
    CMesh* mesh = GetFirstMesh(list);
    if (mesh == nullptr) {
      ok = false;
      continue;
    }
    IVertexBuffer* buffer = source->CreateVertexBuffer(0, count, layout);
    if (buffer == nullptr) {
      ok = false;
      continue;
    }
    mesh->AddVertexBuffer(buffer);
    buffer->Release();
  }
  return ok;
}

bool COverlayObj::AddIndexBuffers(IGraphicResourceSource* source, uint32 count, bool separate) {
  if (source == nullptr) return false;
  CIndexBuffer* shared = nullptr;
  bool ok = true;
  for (int list = 0; list < 2; ++list) {
    CMesh* mesh = GetFirstMesh(list);
    if (mesh == nullptr) {
      ok = false;
      continue;
    }
    CIndexBuffer* buffer = separate ? source->CreateIndexBuffer(count) : shared;
    // The first list with a mesh creates the shared buffer and the second reuses it; if creation
    // failed, the second list tries again. Its single reference is given back after the loop.
    if (!separate && shared == nullptr) buffer = shared = source->CreateIndexBuffer(count);
    if (buffer == nullptr) {
      ok = false;
      continue;
    }
    mesh->SetIndexBuffer(buffer);
    if (separate) buffer->Release();
  }
  if (shared != nullptr) shared->Release();
  return ok;
}

void COverlayObj::Render(CRenderDevice* device) {
  if (device == nullptr) return;
  device->SetTransform(0, GetLocalMatrix());
  device->SetRenderState(0, 43, 0);
  CMesh* mesh = GetFirstMesh(m_iCurrent);
  IVertexBuffer* buffer = mesh != nullptr ? mesh->GetVertexBufferAt(0) : nullptr;
  // A strip of n vertices makes n - 2 triangles, 10 giving 8, so below three there is nothing to
  // draw.
  if (buffer == nullptr || buffer->GetNumElements() < 3) return;
  device->SetVertexBuffer(0, buffer);
  device->DrawPrimitive(CRenderDevice::kPrimitiveTriangleStrip, 0, buffer->GetNumElements() - 2);
  device->SetVertexBuffer(0, nullptr);
}

}  // namespace KIV
