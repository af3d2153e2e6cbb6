#pragma once
// The triangle geometry of one node at one geometry level: 32-bit indices, vertex data in typed
// layers (per vertex, and shared per original vertex for the skinning influences) and submeshes,
// each a range drawn with one material and skinned by a short list of bones.
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/mcore/Matrix.h"
#include "animation/mcore/Ray.h"
#include "animation/mcore/Vector.h"

namespace AnimKit {

class Actor;
class Mesh;
class Node;
class SkinningInfoVertexAttributeLayer;
class VertexAttributeLayer;
struct AABB;

class SubMesh {
 public:
  MCORE_MEMORYOBJECTCATEGORY(202)

  SubMesh(Mesh* mesh, uint32_t startVertex, uint32_t startIndex, uint32_t numVertices, uint32_t numIndices,
          uint32_t materialNr, uint32_t numBones);
  SubMesh* Clone(Mesh* newMesh) const;
  // The distinct nodes that skin the range, from the influences of its vertices' original vertices.
  void ReinitBonesArray(const SkinningInfoVertexAttributeLayer* skinLayer);

  Mesh* GetParentMesh() const { return m_mesh; }
  uint32_t GetStartVertex() const { return m_startVertex; }
  uint32_t GetStartIndex() const { return m_startIndex; }
  uint32_t GetNumVertices() const { return m_numVertices; }
  uint32_t GetNumIndices() const { return m_numIndices; }
  uint32_t GetMaterial() const { return m_materialNr; }
  void SetStartVertex(uint32_t v) { m_startVertex = v; }
  void SetStartIndex(uint32_t i) { m_startIndex = i; }
  void SetNumVertices(uint32_t n) { m_numVertices = n; }
  void SetNumIndices(uint32_t n) { m_numIndices = n; }
  void SetMaterial(uint32_t m) { m_materialNr = m; }
  MCore::Array<uint32_t>& GetBones() { return m_bones; }
  const MCore::Array<uint32_t>& GetBones() const { return m_bones; }
  uint32_t GetNumBones() const { return m_bones.GetLength(); }

 private:
  MCore::Array<uint32_t> m_bones;
  uint32_t m_startVertex;
  uint32_t m_startIndex;
  uint32_t m_numVertices;
  uint32_t m_numIndices;
  uint32_t m_materialNr;
  Mesh* m_mesh;
};

class Mesh {
 public:
  MCORE_MEMORYOBJECTCATEGORY(202)

  Mesh();
  // No index block for 0 triangles.
  Mesh(uint32_t numVertices, uint32_t numTriangles, uint32_t numOrgVertices);
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  void Allocate(uint32_t numVertices, uint32_t numTriangles, uint32_t numOrgVertices);
  void ReleaseData();
  Mesh* Clone(Actor* actor, Node* node) const;

  uint32_t GetNumVertices() const { return m_numVertices; }
  uint32_t GetNumOrgVertices() const { return m_numOrgVertices; }
  uint32_t GetNumIndices() const { return m_numIndices; }
  uint32_t GetNumTriangles() const { return m_numIndices / 3; }
  uint32_t* GetIndices() { return m_indices; }
  const uint32_t* GetIndices() const { return m_indices; }

  // Submeshes and layers are owned.
  void AddSubMesh(SubMesh* subMesh) { m_subMeshes.Add(subMesh); }
  void InsertSubMesh(uint32_t index, SubMesh* subMesh) { m_subMeshes.Insert(index, subMesh); }
  void RemoveSubMesh(uint32_t index, bool deleteIt);
  uint32_t GetNumSubMeshes() const { return m_subMeshes.GetLength(); }
  SubMesh* GetSubMesh(uint32_t i) const { return m_subMeshes[i]; }
  void AddVertexAttributeLayer(VertexAttributeLayer* layer) { m_layers.Add(layer); }
  void AddSharedVertexAttributeLayer(VertexAttributeLayer* layer) { m_sharedLayers.Add(layer); }
  void RemoveVertexAttributeLayer(uint32_t index);
  void RemoveSharedVertexAttributeLayer(uint32_t index);
  void RemoveAllVertexAttributeLayers();
  void RemoveAllSharedVertexAttributeLayers();
  uint32_t GetNumVertexAttributeLayers() const { return m_layers.GetLength(); }
  VertexAttributeLayer* GetVertexAttributeLayer(uint32_t i) const { return m_layers[i]; }
  uint32_t GetNumSharedVertexAttributeLayers() const { return m_sharedLayers.GetLength(); }
  VertexAttributeLayer* GetSharedVertexAttributeLayer(uint32_t i) const { return m_sharedLayers[i]; }

  // Layers by type id and occurrence within the type; -1 or null when there is none.
  int32_t FindVertexAttributeLayerNumber(uint32_t type, uint32_t occurrence = 0) const;
  int32_t FindSharedVertexAttributeLayerNumber(uint32_t type, uint32_t occurrence = 0) const;
  VertexAttributeLayer* FindVertexAttributeLayer(uint32_t type, uint32_t occurrence = 0) const;
  VertexAttributeLayer* FindSharedVertexAttributeLayer(uint32_t type, uint32_t occurrence = 0) const;
  void* FindVertexData(uint32_t type, uint32_t occurrence = 0) const;
  void* FindOriginalVertexData(uint32_t type, uint32_t occurrence = 0) const;
  uint32_t CalcNumAttributeLayers(uint32_t type) const;
  uint32_t CalcNumUVLayers() const { return CalcNumAttributeLayers(3); }
  void ResetToOriginalData();
  void SwapVertex(uint32_t a, uint32_t b);

  // Geometry. Indices and original numbers beyond their layers are skipped.
  void CalcAABB(AABB& out, const MCore::Matrix& matrix, uint32_t step) const;
  bool Intersects(const MCore::Matrix& matrix, const MCore::Ray& ray) const;
  bool Intersects(const MCore::Matrix& matrix, const MCore::Ray& ray, MCore::Vector3* point, float* u, float* v,
                  uint32_t* startIndex) const;
  void CalcNormals(bool perVertex);
  void CalcTangents(uint32_t uvSet);
  void ExtractOriginalVertexPositions(MCore::Array<MCore::Vector3>& out) const;
  void Create32BitColors();
  uint32_t RemoveDegenerateTriangles(bool removeEmptySubMeshes);
  void RemoveVertices(uint32_t first, uint32_t last, bool changeIndexBuffer, bool removeEmptySubMeshes);
  uint32_t RemoveEmptySubMeshes(bool onlyWhenBothZero);
  // Rewrites the block as 16-bit indices and lets go of it (the caller took its address); false
  // without a block or when an index does not fit (it becomes 0xFFFF).
  bool ConvertTo16BitIndices();

  // Skinning.
  SkinningInfoVertexAttributeLayer* GetSkinningLayer() const;
  uint32_t CalcMaxNumInfluences() const;
  uint32_t CalcInfluenceHistogram(MCore::Array<uint32_t>& counts) const;
  uint32_t CalcMaxNumInfluencesForFace(uint32_t startIndex) const;
  void GatherBonesForFace(uint32_t startIndex, MCore::Array<Node*>& outNodes, const Actor* actor) const;
  // 0 static, 1 deformed on the processor, 2 skinned on the graphics device (the limits are the
  // renderer's).
  static uint32_t DetermineSkinningPath(uint32_t lod, Node* node, bool forceCPU, uint32_t maxInfluences, uint32_t maxBones);

  void Log() const;

  // The original vertex number of a vertex, or -1 when it lies beyond the layers.
  int64_t OrgVertexOf(uint32_t vertex) const;

 private:
  // All three indices below both counts.
  bool ValidTriangle(uint32_t first, uint32_t numVertices) const;

  MCore::Array<SubMesh*> m_subMeshes;
  uint32_t* m_indices = nullptr;
  uint32_t m_numOrgVertices = 0;
  uint32_t m_numVertices = 0;
  uint32_t m_numIndices = 0;
  MCore::Array<VertexAttributeLayer*> m_sharedLayers;
  MCore::Array<VertexAttributeLayer*> m_layers;
};

}  // namespace AnimKit
