#pragma once
// KIV::COverlayObj: a 3D object drawn from one of two mesh lists, used in turn, so that the renderer
// draws one list while the game fills the other (skid trails, deformable objects' geometry).
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Object.h"
#include "kiv/core/Types.h"
#include "kiv/render/RenderObjects.h"

class IGraphicResourceSource;

namespace KIV {

class CRenderDevice;
struct VertexElement;

class COverlayObj : public CObject3d, public ISerializable {
 public:
  static constexpr float kNeverCulledRadius = 1000000.0f;

  explicit COverlayObj(const char* name = "");
  // Releases the meshes of both lists.
  ~COverlayObj() override;

  // Two meshes of that name, each with the material and the draw order; the local sphere is made so
  // large that nothing culls the object before its first refit.
  bool CreateMeshes(const char* name, Material* material, uint32 drawOrder);
  // One vertex buffer of `count` vertices in the default layout for each mesh.
  bool CreateVertexBuffers(IGraphicResourceSource* source, uint32 count);
  bool AddVertexBuffers(IGraphicResourceSource* source, uint32 count, const VertexElement* layout);
  // One index buffer per mesh when separate, else one shared by both.
  bool AddIndexBuffers(IGraphicResourceSource* source, uint32 count, bool separate);

  // Draws the first mesh of the current list with the object's matrix.
  void Render(CRenderDevice* device);

  int GetCurrentList() const { return m_iCurrent; }
  void SetCurrentList(int list) { m_iCurrent = list & 1; }
  const CGrowableArray<CMesh*>& GetMeshes() const { return m_Meshes[m_iCurrent]; }
  CGrowableArray<CMesh*>& GetMeshes(int list) { return m_Meshes[list & 1]; }
  // The first mesh of a list, or null.
  CMesh* GetFirstMesh(int list) const;

 private:
  int m_iCurrent = 0;
  CGrowableArray<CMesh*> m_Meshes[2];
};

}  // namespace KIV
