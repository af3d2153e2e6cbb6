#pragma once
// The kit's mesh simplifier: builds reduced geometry levels of a whole actor by collapsing
// vertices onto neighbours in order of cost (progressive meshes), so that any detail percentage can
// be cut from one simplification.
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/mcore/Matrix.h"
#include "animation/mcore/Memory.h"
#include "animation/mcore/Vector.h"

namespace AnimKit {

class Actor;
class Mesh;
class LODGenerator;
class LODGeneratorMesh;

struct LODGeneratorNodeSetting {
  uint32_t nodeIndex = 0;
  float weight = 1.0f;
  uint8_t remove = 0;
};

struct LODGeneratorInitSettings {
  float curvatureWeight = 1.0f;
  float edgeLengthWeight = 1.0f;
  float influenceCountWeight = 1.0f;
  // Meshes whose box half-diagonal is shorter take no part.
  float minHalfExtentLength = 0.0f;
  float vertexColorWeight = 0.0f;
  uint32_t sourceLODLevel = 0;
  uint32_t colorLayerOccurrence = 0;
  bool useVertexColors = false;
  bool keepBordersLast = false;
  // Picks randomly among vertices of equal cost (the kit's generator).
  bool randomPick = false;
  MCore::Array<LODGeneratorNodeSetting> nodeSettings{602};
};

struct LODGeneratorGenerateSettings {
  float detailPercentage = 50.0f;
  uint32_t maxInfluences = 4;
  float minInfluenceWeight = 0.0001f;
  bool recalcNormals = false;
  bool smoothNormals = false;
  bool recalcTangents = false;
  bool builderTangents = false;
  bool dualQuatSkinning = false;
  // Name ids of morph targets left out of the generated level.
  MCore::Array<uint32_t> excludedMorphTargets{602};
};

struct LODGeneratorTriangle;

struct LODGeneratorVertex {
  float cost = 0.0f;
  LODGeneratorVertex* collapseTarget = nullptr;
  bool border = false;
  float influenceFactor = 1.0f;
  uint32_t index = 0;
  LODGeneratorMesh* mesh = nullptr;
  float weight = 1.0f;
  MCore::Array<LODGeneratorTriangle*> faces{602};
  MCore::Array<LODGeneratorVertex*> neighbours{602};
  // Node-space position and grid cell.
  MCore::Vector3 position;
  uint32_t cell = 0;
  bool deleted = false;

  void RemoveIfNonNeighbour(LODGeneratorVertex* n);
};

struct LODGeneratorTriangle {
  LODGeneratorVertex* vertices[3] = {nullptr, nullptr, nullptr};
  MCore::Vector3 normal;
  bool removed = false;

  bool HasVertex(const LODGeneratorVertex* v) const { return vertices[0] == v || vertices[1] == v || vertices[2] == v; }
  void ComputeNormal();
};

// The simplification model of one mesh.
class LODGeneratorMesh {
 public:
  MCORE_MEMORYOBJECTCATEGORY(602)

  LODGeneratorMesh(LODGenerator* generator, Actor* referenceActor, Mesh* mesh, uint32_t nodeIndex, uint32_t vertexOffset,
                   float nodeWeight);
  LODGeneratorMesh(const LODGeneratorMesh&) = delete;
  LODGeneratorMesh& operator=(const LODGeneratorMesh&) = delete;

  // Vertex and triangle records, neighbours and weights.
  void InitModel(const LODGeneratorInitSettings& settings);
  void ComputeAllCosts();
  void ComputeVertexCost(LODGeneratorVertex* v);
  float ComputeEdgeCost(LODGeneratorVertex* u, LODGeneratorVertex* v);
  void BuildGrid();
  // Null when every vertex is gone.
  LODGeneratorVertex* FindCheapestVertex();
  void MarkCellDirty(uint32_t cell) { m_cells[cell].dirty = true; }
  // Moves u onto v (null: u is only deleted).
  void Collapse(LODGeneratorVertex* u, LODGeneratorVertex* v, MCore::Array<uint32_t>& scratch);
  // Collapse maps through the permutation, the inverse permutation, permuted source indices.
  void Finish();

  // The record's vertex count at a target step count of the whole actor.
  uint32_t GetNumVerticesAt(uint32_t targetSteps) const;
  // The reduced mesh at a target step count (possibly without vertices); the caller owns it.
  Mesh* BuildReducedMesh(uint32_t targetSteps, const LODGeneratorGenerateSettings& settings) const;

  uint32_t GetNumVertices() const { return m_vertices.GetLength(); }
  uint32_t GetCurrentNumVertices() const { return m_currentNumVertices; }
  uint32_t GetNodeIndex() const { return m_nodeIndex; }
  uint32_t GetVertexOffset() const { return m_vertexOffset; }
  Mesh* GetMesh() const { return m_mesh; }
  LODGeneratorVertex& GetVertex(uint32_t i) { return m_vertices[i]; }
  MCore::Array<uint32_t>& GetVerticesPerStep() { return m_verticesPerStep; }
  uint32_t GetGridWidth() const { return m_gridWidth; }
  void SetGlobalMatrix(const MCore::Matrix& m) { m_globalMatrix = m; }
  const MCore::Matrix& GetGlobalMatrix() const { return m_globalMatrix; }
  // Grid width for a vertex count: truncate(0.4 * fourth root), clamped to 1..25.
  static uint32_t CalcGridWidth(uint32_t numVertices);

 private:
  struct Cell {
    MCore::Array<LODGeneratorVertex*> vertices{602};
    LODGeneratorVertex* cheapest = nullptr;
    bool dirty = true;
  };
  void RemoveTriangle(LODGeneratorTriangle* t);
  void ReplaceVertex(LODGeneratorTriangle* t, LODGeneratorVertex* oldV, LODGeneratorVertex* newV);
  void DeleteVertex(LODGeneratorVertex* u);

  LODGenerator* m_generator;
  Actor* m_referenceActor;
  Mesh* m_mesh;
  uint32_t m_nodeIndex;
  uint32_t m_vertexOffset;
  float m_nodeWeight;
  MCore::Array<LODGeneratorVertex> m_vertices{602};
  MCore::Array<LODGeneratorTriangle> m_triangles{602};
  MCore::Array<int32_t> m_permutation{602};
  MCore::Array<int32_t> m_collapseMap{602};
  MCore::Array<uint32_t> m_inversePermutation{602};
  MCore::Array<uint32_t> m_permutedIndices{602};
  MCore::Array<uint32_t> m_verticesPerStep{602};
  MCore::Array<Cell> m_cells{602};
  uint32_t m_gridWidth = 1;
  uint32_t m_currentNumVertices = 0;
  MCore::Matrix m_globalMatrix;
  const LODGeneratorInitSettings* m_settings = nullptr;
};

class LODGenerator {
 public:
  MCORE_MEMORYOBJECTCATEGORY(602)
  // The layer of source vertex numbers the generated meshes carry until their morphs are rebuilt.
  enum : uint32_t { TYPE_SOURCE_VERTEX = 0xFADE };

  LODGenerator();
  ~LODGenerator();
  LODGenerator(const LODGenerator&) = delete;
  LODGenerator& operator=(const LODGenerator&) = delete;

  void Release();
  // Clones the actor and simplifies all its meshes of the source level.
  void Init(Actor* sourceActor, const LODGeneratorInitSettings& settings);
  // Gives the work actor's level 0 the meshes at the settings' detail; nothing before Init.
  void GenerateMesh(const LODGeneratorGenerateSettings& settings);
  // The work actor's level 0 as a new level of the actor, or in place of one of its levels.
  void AddToActor(Actor* actor);
  void ReplaceLODLevel(Actor* actor, uint32_t level);

  uint32_t GetNumMeshes() const { return m_meshes.GetLength(); }
  LODGeneratorMesh* GetMesh(uint32_t i) const { return m_meshes[i]; }
  Actor* GetWorkActor() const { return m_workActor; }
  Actor* GetReferenceActor() const { return m_referenceActor; }
  uint32_t GetTotalNumSteps() const { return m_totalNumSteps; }
  const LODGeneratorInitSettings& GetInitSettings() const { return m_settings; }

 private:
  void Simplify();
  void RebuildMorphSetup(const LODGeneratorGenerateSettings& settings);

  MCore::Array<LODGeneratorMesh*> m_meshes{602};
  MCore::Array<uint32_t> m_neighbourScratch{602};
  MCore::Array<MCore::Matrix> m_globalMatrices{602};
  // Kept with the generator; nothing fills it.
  MCore::Array<uint32_t> m_fourthList{602};
  Actor* m_referenceActor = nullptr;
  Actor* m_workActor = nullptr;
  uint32_t m_totalNumSteps = 0;
  uint32_t m_remainingSteps = 0;
  LODGeneratorInitSettings m_settings;
};

}  // namespace AnimKit
