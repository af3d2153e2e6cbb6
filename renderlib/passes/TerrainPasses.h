#pragma once
// The tessellated terrain: tiles of height-mesh patches culled like the track, and around the camera
// a grid tile drawn cell by cell in three rings (full, half and quarter density) that the height map
// displaces.
#include <vector>

#include "kiv/core/Types.h"
#include "renderlib/passes/VisibilityPasses.h"

namespace KIV {
class CIndexBuffer;
class CMesh;
class Material;
class TessellatedHMeshController;
}  // namespace KIV

namespace RenderLib {

// The index lists of a tile of across x down cells whose vertex (row r, column c) is r x (across + 1)
// + c, all triangles wound alike. Step below 2: every cell two triangles, diagonals alternating like a
// checkerboard; 2: the border keeps every vertex, the inside every second one; above 2: the border
// keeps every vertex, the inside every step-th one (a lattice with margins of (across mod step) / 2).
void BuildTerrainIndices(int across, int down, int step, std::vector<KIV::uint32>& out);

// A rectangle as corners (x0, z0, x1, z1).
struct TerrainRect {
  float x0 = 0.0f, z0 = 0.0f, x1 = 0.0f, z1 = 0.0f;
};

class TessellablePVSRenderSection : public PVSRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kTessellablePVS;
  static constexpr KIV::uint32 kTerrainModelClass = 0x882313A2u;
  static constexpr int kMaxGridCells = 1024;
  enum Technique { kMain = 0, kDisplace = 1, kDisplaceOpt = 2, kDisplaceOptNMap = 3 };
  static const char* const kTechniqueNames[4];

  TessellablePVSRenderSection() : PVSRenderSection(kClassId) {}
  ~TessellablePVSRenderSection() override;

  // An index buffer of the tile (16-bit indices below 65,536 vertices, else 32-bit) holding
  // BuildTerrainIndices's list; null when it cannot be made or locked.
  static KIV::CIndexBuffer* CreateTerrainIndexBuffer(KIV::CRenderDevice* device, int across, int down, int step);
  static KIV::CIndexBuffer* CreateGridIndexBuffer(KIV::CRenderDevice* device, int across, int down) {
    return CreateTerrainIndexBuffer(device, across, down, 1);
  }
  // The largest rectangle of whole multiples of the span inside the given one.
  static TerrainRect SnapRectToGrid(const TerrainRect& rect, float span);

  // The height-map description from the render-target configuration and the grid tile built from it
  // (GridSize wide, GridSize x CellsPerMeter cells a side); -1 for a side that is not finite or
  // outside 1..1024 cells, or when the grid cannot be made.
  int Initialize(KIV::CRenderDevice* device, Base3dWorld* world) override;
  // Only engine LOD models carrying a tessellated height-mesh controller: their patches by level.
  bool AddObject(KIV::CObject3d* object) override;
  bool RemoveObject(KIV::CObject3d* object) override;
  void RemoveAll() override;
  // The culling, then this parity's patch masks and cells from the first viewport's camera.
  int UpdateVisibility(const std::vector<KIV::CCamera*>& cameras, float time, float frameTime) override;
  void Refresh() override;
  // The near-terrain rings, then the visible patches with "MainTechnique" (what the last update
  // chose); 1.
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;

  // The squares of the medium and low switch half-sizes around the point where the camera's
  // horizontal view leaves the square of half a tile around it, each snapped to the tile span.
  void ComputeTessellationRects(const float position[3], const float direction[3], TerrainRect& inner,
                                TerrainRect& outer) const;
  // Draws the cells of the outer rectangle outside the inner one (cells of the previous parity's
  // arrays, numbered from origin); answers the cells drawn.
  int DrawRing(KIV::CRenderDevice* device, int technique, const float origin[2], const TerrainRect& outer,
               const TerrainRect& inner, float span, KIV::CIndexBuffer* indices);
  // The visible patches of every terrain object with the main technique.
  void DrawObjects(KIV::CRenderDevice* device);
  // The patches of the object whose mask bits are set; answers the patches drawn.
  int DrawPatches(KIV::CRenderDevice* device, int objectIndex, KIV::uint32 mask);

  KIV::CIndexBuffer* GetIndexBuffer(int which) const { return which >= 0 && which < 3 ? m_pIndices[which] : nullptr; }
  KIV::CMesh* GetGridMesh() const { return m_pGrid; }
  int GetGridCells() const { return static_cast<int>(m_cellsX); }
  float GetTileWidth() const { return m_fTileWidth; }
  float GetOuterRange() const { return m_fOuterRange; }
  int GetTerrainCount() const { return static_cast<int>(m_terrains.size()); }
  int GetLODCount() const { return m_lodCount; }
  float GetTileSpan() const { return m_fSpan; }
  int GetTerrainCellsPerSide() const { return m_terrainCells; }
  int GetParity() const { return m_parity; }
  // The patch mask of terrain object i in that parity.
  KIV::uint32 GetNodeMask(int parity, int terrain) const;
  struct Cell {
    KIV::Material* material = nullptr;  // the terrain object's, not counted
    float offset[2] = {0.0f, 0.0f};
  };
  const std::vector<Cell>& GetCells(int parity) const { return m_cells[parity & 1]; }
  // For tests: the region the terrain objects' cells are assigned in.
  void SetRegionOfInterest(const TerrainRect& rect) {
    m_region = rect;
    m_bRegionSet = true;
  }
  int GetRingCellsDrawn(int ring) const { return ring >= 0 && ring < 3 ? m_ringCells[ring] : 0; }
  int GetPatchesDrawn() const { return m_patchesDrawn; }

 private:
  struct Terrain {
    KIV::CObject3d* object = nullptr;  // the pass holds the reference
    KIV::Material* material = nullptr;
    KIV::TessellatedHMeshController* controller = nullptr;
    KIV::uint32 results[2] = {0, 0};  // the patch mask per parity
  };
  void ReleaseGrid();
  bool BuildGrid(KIV::CRenderDevice* device, float gridSize);
  void SelectNodes(int terrain, const TerrainRect& node, const TerrainRect& region, int depth, int index,
                   const float position[3], KIV::CCamera* camera, KIV::uint32& mask) const;
  void AssignCells(int terrain, const TerrainRect& object, const TerrainRect& region);
  void NearTerrain(KIV::CRenderDevice* device, KIV::CCamera* camera);
  int FindTerrain(const KIV::CObject3d* object) const;

  KIV::CMesh* m_pGrid = nullptr;
  KIV::CIndexBuffer* m_pIndices[3] = {nullptr, nullptr, nullptr};
  float m_fTileWidth = 8.0f, m_fTileDepth = 8.0f;
  float m_fOuterRange = 0.0f, m_fFadingRange = 1.0f;
  KIV::uint32 m_cellsX = 64, m_cellsZ = 64;
  KIV::uint32 m_hmWidth = 0, m_hmHeight = 0;
  float m_fCellX = 1.0f, m_fCellZ = 1.0f;
  float m_fOffsetX = 0.0f, m_fOffsetZ = 0.0f;
  float m_fMediumSwitch = 1.0f, m_fLowSwitch = 1.0f;
  float m_fRange = 0.0f;
  std::vector<Terrain> m_terrains;
  std::vector<std::vector<KIV::CMesh*>> m_levelMeshes;  // per LOD level, the patches of every terrain
  int m_lodCount = 0;
  int m_terrainCells = 1;
  float m_fSpan = 1.0f;
  int m_parity = 0;
  std::vector<Cell> m_cells[2];
  TerrainRect m_region;
  bool m_bRegionSet = false;
  int m_ringCells[3] = {0, 0, 0};
  int m_patchesDrawn = 0;
};

}  // namespace RenderLib
