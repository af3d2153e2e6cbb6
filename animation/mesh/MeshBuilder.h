#pragma once
// Builds a kit Mesh from triangles given per original vertex (the modelling tool's vertices):
// attribute seams split vertices, triangles are grouped into submeshes by material and by bone and
// vertex limits, triangle orders can be tuned for the vertex cache and skinning influences are
// cleaned before they become the mesh's skinning layer.
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/mcore/Memory.h"

namespace AnimKit {

class Mesh;
class MeshBuilder;

// One typed attribute of the vertices: the distinct values met at every original vertex (its
// duplicates) and the current value of the vertex being added.
class MeshBuilderVertexAttributeLayer {
 public:
  MCORE_MEMORYOBJECTCATEGORY(704)

  // Element size 4, 8, 12 or 16 bytes; float kinds compare within 1e-5 per component, the others
  // (32-bit colours, original vertex numbers) exactly.
  MeshBuilderVertexAttributeLayer(uint32_t numOrgVertices, uint32_t typeID, uint32_t attribSize, bool isFloat,
                                  bool keepOriginals);
  virtual ~MeshBuilderVertexAttributeLayer() = default;
  MeshBuilderVertexAttributeLayer(const MeshBuilderVertexAttributeLayer&) = delete;
  MeshBuilderVertexAttributeLayer& operator=(const MeshBuilderVertexAttributeLayer&) = delete;

  virtual uint32_t GetAttributeSizeInBytes() const { return m_attribSize; }
  virtual uint32_t GetNumOrgVertices() const { return m_values.GetLength(); }
  virtual uint32_t GetNumDuplicates(uint32_t orgVertex) const { return m_values[orgVertex].GetLength() / m_attribSize; }
  virtual uint32_t CalcLayerSizeInBytes() const { return CalcNumVertices() * m_attribSize; }
  virtual uint32_t CalcNumVertices() const;
  virtual bool CheckIfIsVertexEqual(uint32_t orgVertex, uint32_t duplicate) const;
  virtual void SetCurrentVertexValue(const void* value);
  virtual void AddVertex(uint32_t orgVertex) { AddVertexValue(orgVertex, m_current); }
  virtual void AddVertexValue(uint32_t orgVertex, const void* value);
  virtual void Finish() {}
  virtual const void* GetVertexValue(uint32_t orgVertex, uint32_t duplicate) const;
  virtual void ConvertEndian(uint32_t fromOrder, uint32_t toOrder);
  virtual void ConvertEndian(void* value, uint32_t fromOrder, uint32_t toOrder) const;

  uint32_t GetTypeID() const { return m_typeId; }
  bool GetKeepOriginals() const { return m_keepOriginals; }

 private:
  // Per original vertex its duplicates' bytes, back to back.
  MCore::Array<MCore::Array<uint8_t>> m_values;
  uint8_t m_current[16] = {};
  uint32_t m_typeId;
  uint32_t m_attribSize;
  bool m_isFloat;
  bool m_keepOriginals;
};

struct MeshBuilderInfluence {
  float weight = 0.0f;
  int32_t nodeNr = 0;
};

class MeshBuilderSkinningInfo {
 public:
  MCORE_MEMORYOBJECTCATEGORY(701)

  explicit MeshBuilderSkinningInfo(uint32_t numOrgVertices);

  // False for a vertex outside the table or one that already has 255 influences.
  bool AddInfluence(uint32_t orgVertex, float weight, int32_t nodeNr);
  uint32_t GetNumOrgVertices() const { return m_starts.GetLength(); }
  uint32_t GetNumInfluences(uint32_t orgVertex) const { return m_counts[orgVertex]; }
  const MeshBuilderInfluence& GetInfluence(uint32_t orgVertex, uint32_t i) const {
    return m_influences[m_starts[orgVertex] + i];
  }
  // Cleans every vertex's influences (OptimizeInfluences) and sorts them heaviest first.
  void Optimize(uint32_t maxInfluences, float minWeight);

  static void OptimizeInfluences(MCore::Array<MeshBuilderInfluence>& influences, float minWeight, uint32_t maxInfluences);
  static void SortInfluences(MCore::Array<MeshBuilderInfluence>& influences);

 private:
  MCore::Array<MeshBuilderInfluence> m_influences{701};
  MCore::Array<uint32_t> m_starts{701};
  MCore::Array<uint8_t> m_counts{701};
};

struct MeshBuilderVertexPair {
  int32_t orgVertex = -1;
  int32_t duplicate = -1;
};

class MeshBuilderSubMesh {
 public:
  MCORE_MEMORYOBJECTCATEGORY(702)

  MeshBuilderSubMesh(int32_t materialIndex, MeshBuilder* builder);

  void GenerateVertexOrder();
  bool CanHandlePolygon(const MCore::Array<int32_t>& bones, uint32_t maxBones, uint32_t maxVertices, bool skinned) const;
  uint32_t CalcNumSimilarBones(const MCore::Array<int32_t>& bones) const;
  void AddPolygon(const MeshBuilderVertexPair* pairs, const MCore::Array<int32_t>& bones);
  // The submesh's local index of (v, d), or -1 when it has none.
  int32_t FindLocalIndex(int32_t orgVertex, int32_t duplicate) const;

  int32_t GetMaterial() const { return m_material; }
  uint32_t GetNumVertices() const { return m_numVertices; }
  uint32_t GetNumIndices() const { return m_polygonVertices.GetLength(); }
  uint32_t GetNumBones() const { return m_bones.GetLength(); }
  const MCore::Array<int32_t>& GetBones() const { return m_bones; }
  const MCore::Array<MeshBuilderVertexPair>& GetPolygonVertices() const { return m_polygonVertices; }
  MCore::Array<MeshBuilderVertexPair>& GetPolygonVertices() { return m_polygonVertices; }
  const MCore::Array<MeshBuilderVertexPair>& GetVertexOrder() const { return m_vertexOrder; }

 private:
  MCore::Array<MeshBuilderVertexPair> m_polygonVertices{702};
  MCore::Array<MeshBuilderVertexPair> m_vertexOrder{702};
  MCore::Array<int32_t> m_bones{702};
  int32_t m_material;
  uint32_t m_numVertices = 0;
  MeshBuilder* m_builder;
};

class MeshBuilder {
 public:
  MCORE_MEMORYOBJECTCATEGORY(700)

  struct LookupEntry {
    int32_t index = -1;
    int32_t duplicate = 0;
    MeshBuilderSubMesh* subMesh = nullptr;
  };

  MeshBuilder(int32_t nodeNr, uint32_t numOrgVertices, int32_t maxBonesPerSubMesh, int32_t maxVerticesPerSubMesh,
              bool isCollisionMesh);
  ~MeshBuilder();
  MeshBuilder(const MeshBuilder&) = delete;
  MeshBuilder& operator=(const MeshBuilder&) = delete;

  // The builder owns added layers and skinning info.
  void AddLayer(MeshBuilderVertexAttributeLayer* layer) { m_layers.Add(layer); }
  MeshBuilderVertexAttributeLayer* FindLayer(uint32_t typeID, uint32_t occurrence = 0) const;
  uint32_t CalcNumLayers(uint32_t typeID) const;
  uint32_t GetNumLayers() const { return m_layers.GetLength(); }
  MeshBuilderVertexAttributeLayer* GetLayer(uint32_t i) const { return m_layers[i]; }
  void SetSkinningInfo(MeshBuilderSkinningInfo* info);
  MeshBuilderSkinningInfo* GetSkinningInfo() const { return m_skinningInfo; }

  void BeginPolygon(int32_t materialIndex);
  // False (nothing added) for an original vertex beyond the builder's count or a fourth vertex.
  bool AddPolygonVertex(uint32_t orgVertex);
  // False when the polygon does not have three vertices.
  bool EndPolygon();
  void FinishLayers();
  void OptimizeTriangleLists();
  Mesh* ConvertToMesh();

  uint32_t CalcNumVertices() const;
  uint32_t CalcNumIndices() const;
  uint32_t GetNumSubMeshes() const { return m_subMeshes.GetLength(); }
  MeshBuilderSubMesh* GetSubMesh(uint32_t i) const { return m_subMeshes[i]; }
  uint32_t GetNumOrgVertices() const { return m_numOrgVertices; }
  void ConvertEndian(uint32_t fromOrder, uint32_t toOrder);
  void LogInfo() const;

  MCore::Array<LookupEntry>& GetLookup(uint32_t orgVertex) { return m_vertexLookup[orgVertex]; }
  const MCore::Array<LookupEntry>& GetLookup(uint32_t orgVertex) const { return m_vertexLookup[orgVertex]; }

 private:
  void CollectPolygonBones();

  MCore::Array<MCore::Array<LookupEntry>> m_vertexLookup{700};
  MCore::Array<int32_t> m_polyBones{700};
  MCore::Array<MeshBuilderSubMesh*> m_subMeshes{700};
  MCore::Array<MeshBuilderVertexAttributeLayer*> m_layers{700};
  MeshBuilderSkinningInfo* m_skinningInfo = nullptr;
  MeshBuilderSubMesh* m_lastSubMesh = nullptr;
  int32_t m_nodeNr;
  MeshBuilderVertexPair m_polyPairs[3];
  uint32_t m_polyOrgVertices[3] = {};
  uint32_t m_polyCount = 0;
  int32_t m_polyMaterial = 0;
  int32_t m_maxBones;
  int32_t m_maxVertices;
  uint32_t m_numOrgVertices;
  bool m_isCollisionMesh;
};

}  // namespace AnimKit
