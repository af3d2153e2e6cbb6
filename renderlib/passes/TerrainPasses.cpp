/*
 * Draws terrain in two parts: displaced grid rings near the camera, at three densities, and
 * quadtree patches of the terrain meshes. AddObject sorts each model's meshes into shared
 * per-level lists, and the first terrain fixes the span, level count and cell table size for the
 * later ones. UpdateVisibility turns the camera region into a node mask per terrain and a table of
 * cell materials, written to the slot of the current parity. Refresh flips the parity, and Render
 * reads the other slot, so results reach the screen only after UpdateVisibility and then Refresh
 * have run.
 */
#include "renderlib/passes/TerrainPasses.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kiv/render/Buffers.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Frustum.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/RenderContexts.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/TessellatedHMesh.h"
#include "kiv/render/VertexBuffer.h"
#include "renderlib/RenderLibLog.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/world/Base3dWorld.h"

namespace RenderLib {

// Indexed by technique constants such as kMain and kDisplaceOpt, so the order here has to stay in
// step with their values.
const char* const TessellablePVSRenderSection::kTechniqueNames[4] = {"MainTechnique", "DisplaceTechnique",
                                                                      "DisplaceRTTechniqueOpt",
                                                                      "DisplaceRTTechniqueOptNMapPS"};

namespace {

// Material vectors whose x and y are texture offsets kept within one repeat.
constexpr KIV::uint32 kWrappedSemantics[] = {0x22261E2Cu, 0x401A68CDu, 0x5E0EB36Eu, 0x75D055B1u, 0x407155B1u,
                                             0x0B1255B1u, 0x04D15D32u, 0x4F725D32u, 0x20864256u, 0x20864256u,
                                             0x20864256u, 0x3DD41F15u, 0x2932588Au, 0x53BB2C13u, 0x3CE02A1Bu};
// Initialize asks the render target manager for the height map under this number. If it gets null,
// the tile size and cell counts keep the values they already had.
constexpr int kTerrainHeightMapTarget = 61;

// Callers pass the corners in one winding, down a row first and then towards the next column. A
// triangle added with two corners swapped would face the other way from its neighbours.
void Triangle(std::vector<KIV::uint32>& out, KIV::uint32 a, KIV::uint32 b, KIV::uint32 c) {
  out.push_back(a);
  out.push_back(b);
  out.push_back(c);
}

// Emits two triangles per cell over row-major vertices, across + 1 to a row. The diagonal flips
// from cell to cell like a chessboard, so the surface has no common slant. With across = 2, cell
// (0, 0) has p = 0 and q = 3 and gives (0, 3, 1) and (1, 3, 4), while cell (0, 1) has p = 1 and q
// = 4 and gives (1, 4, 5) and (1, 5, 2).
void GridIndices(int across, int down, std::vector<KIV::uint32>& out) {
  const auto row = static_cast<KIV::uint32>(across + 1);
  for (int i = 0; i < down; ++i) {
    for (int j = 0; j < across; ++j) {
      const KIV::uint32 p = static_cast<KIV::uint32>(i) * row + static_cast<KIV::uint32>(j);
      const KIV::uint32 q = p + row;
      if ((i & 1) == (j & 1)) {
        Triangle(out, p, q, p + 1);
        Triangle(out, p + 1, q, q + 1);
      } else {
        Triangle(out, p, q, q + 1);
        Triangle(out, p, q + 1, p + 1);
      }
    }
  }
}

// Halves the interior density but keeps every vertex of the outer border. Since the other two
// patterns keep the border as well, tiles of different density meet without T-junctions. Interior
// vertices sit at odd rows and columns, so the cell counts should be even for the pairs of cells
// to close. A 16 by 16 grid takes 190 triangles here against 512 at full density.
void HalfIndices(int across, int down, std::vector<KIV::uint32>& out) {
  auto V = [across](int r, int c) { return static_cast<KIV::uint32>(r * (across + 1) + c); };
  const int last = down - 1, lastColumn = across - 1;
  for (int i = 0; i < down; ++i) {
    for (int j = 0; j < across; ++j) {
      auto v = [&](int r, int c) { return V(i + r, j + c); };
      const bool firstRow = i == 0, lastRow = i == last, firstCol = j == 0, lastCol = j == lastColumn;
      // Corner cells stay at full density. Their diagonal runs from the grid's own corner to the
      // first interior vertex, or to the last one at the far end.
      if ((firstRow && firstCol) || (lastRow && lastCol)) {
        Triangle(out, v(0, 0), v(1, 1), v(0, 1));
        Triangle(out, v(0, 0), v(1, 0), v(1, 1));
      } else if ((firstRow && lastCol) || (lastRow && firstCol)) {
        Triangle(out, v(0, 0), v(1, 0), v(0, 1));
        Triangle(out, v(1, 0), v(1, 1), v(0, 1));
      } else if (firstRow) {
        // An odd cell covers itself and the next one, so the even cell adds nothing. With across =
        // 4, cell 1 uses border vertices 1, 2 and 3 but only vertices 1 and 3 of the row below.
        // That drop from three vertices to two is the seam between the densities.
        if ((j & 1) == 0) continue;
        Triangle(out, v(0, 0), v(1, 0), v(0, 1));
        Triangle(out, v(0, 1), v(1, 2), v(0, 2));
        Triangle(out, v(1, 0), v(1, 2), v(0, 1));
      } else if (lastRow) {
        if ((j & 1) == 0) continue;
        Triangle(out, v(0, 0), v(1, 0), v(1, 1));
        Triangle(out, v(1, 1), v(1, 2), v(0, 2));
        Triangle(out, v(0, 0), v(1, 1), v(0, 2));
      } else if (firstCol) {
        if ((i & 1) == 0) continue;
        Triangle(out, v(0, 0), v(1, 0), v(0, 1));
        Triangle(out, v(1, 0), v(2, 0), v(2, 1));
        Triangle(out, v(0, 1), v(1, 0), v(2, 1));
      } else if (lastCol) {
        if ((i & 1) == 0) continue;
        Triangle(out, v(0, 0), v(1, 1), v(0, 1));
        Triangle(out, v(1, 1), v(2, 0), v(2, 1));
        Triangle(out, v(0, 0), v(2, 0), v(1, 1));
      } else if ((i & 1) != 0 && (j & 1) != 0) {
        // Each block of two by two cells starts at an odd row and column. Dividing by 2 gives the
        // block number, and its parity flips the diagonal: the block at (1, 1) has 0 ^ 0 = 0 and
        // runs from lower left to upper right, while the one at (1, 3) has 0 ^ 1 = 1 and runs the
        // other way.
        if ((((i / 2) ^ (j / 2)) & 1) != 0) {
          Triangle(out, v(0, 0), v(2, 0), v(2, 2));
          Triangle(out, v(0, 0), v(2, 2), v(0, 2));
        } else {
          Triangle(out, v(0, 0), v(2, 0), v(0, 2));
          Triangle(out, v(0, 2), v(2, 0), v(2, 2));
        }
      }
    }
  }
}

// Covers the interior with squares of k cells and joins them to a border that keeps all its
// vertices. Each border segment forms a triangle with its nearest lattice vertex, and one more
// triangle fills the gap where the nearest vertex changes. For 16 by 16 cells and k = 4 that makes
// 64 border, 12 gap and 18 interior triangles, 94 in all.
void LatticeIndices(int across, int down, int k, std::vector<KIV::uint32>& out) {
  const int h = k / 2;
  int sx = across % k;
  // The margin left over by whole squares is shared between both sides. It must be at least 2, or
  // one side would have no room for the joining band, so a remainder of 0 or 1 borrows a whole
  // square. With across = 16 and k = 4, sx becomes 4, x0 is 2 and xl is 14, and the lattice
  // columns are 2, 6, 10 and 14.
  if (sx < 2) sx += k;
  int sz = down % k;
  if (sz < 2) sz += k;
  const int x0 = sx / 2, xl = across - (sx - x0);
  const int z0 = sz / 2, zl = down - (sz - z0);
  auto V = [across](int r, int c) { return static_cast<KIV::uint32>(r * (across + 1) + c); };
  // The lattice column of an edge cell j, and the next lattice column when the edge crosses over.
  auto column = [&](int j, int& next) {
    next = -1;
    if (j < x0) return x0;
    if (j >= xl) return xl;
    // Adding h before dividing rounds to the nearest lattice column. With x0 = 2, k = 4 and h = 2,
    // cell 3 gives 3 / 4 = 0 and belongs to column 2, but its right end gives 4 / 4 = 1, so next
    // is 6 and the caller adds the gap triangle.
    const int q = (j - x0 + h) / k;
    if ((j - x0 + h + 1) / k != q) next = x0 + k * (q + 1);
    return x0 + k * q;
  };
  for (int i = 0; i < down; ++i) {
    for (int j = 0; j < across; ++j) {
      if (i == 0) {
        int next = 0;
        const int t = column(j, next);
        Triangle(out, V(0, j), V(z0, t), V(0, j + 1));
        if (next >= 0) Triangle(out, V(0, j + 1), V(z0, t), V(z0, next));
        // The first and last rows also carry the end segments of the left and right borders,
        // because the branches for the rows between never see these cells.
        if (j == 0) Triangle(out, V(0, 0), V(1, 0), V(z0, x0));
        if (j == across - 1) Triangle(out, V(0, across), V(z0, xl), V(1, across));
      } else if (i == down - 1) {
        int next = 0;
        const int t = column(j, next);
        Triangle(out, V(down, j), V(down, j + 1), V(zl, t));
        if (next >= 0) Triangle(out, V(zl, t), V(down, j + 1), V(zl, next));
        if (j == 0) Triangle(out, V(down, 0), V(zl, x0), V(down - 1, 0));
        if (j == across - 1) Triangle(out, V(zl, xl), V(down, across), V(down - 1, across));
      } else if (i < z0 || i >= zl) {
        // Rows in the margin lie beyond the lattice, so their side segments all lead to the
        // nearest lattice corner and no crossing can occur.
        const int r = i < z0 ? z0 : zl;
        if (j == 0) Triangle(out, V(i, 0), V(i + 1, 0), V(r, x0));
        if (j == across - 1) Triangle(out, V(i, across), V(r, xl), V(i + 1, across));
      } else {
        // The same rounding as in column, applied to rows for the left and right borders. A
        // crossing is only possible below zl, so row r + k is still on the lattice.
        const int q = (i - z0 + h) / k;
        const int r = z0 + k * q;
        const bool crosses = (i - z0 + h + 1) / k != q;
        if (j == 0) {
          Triangle(out, V(i, 0), V(i + 1, 0), V(r, x0));
          if (crosses) Triangle(out, V(r, x0), V(i + 1, 0), V(r + k, x0));
        }
        if (j == across - 1) {
          Triangle(out, V(i, across), V(r, xl), V(i + 1, across));
          if (crosses) Triangle(out, V(i + 1, across), V(r, xl), V(r + k, xl));
        }
        // A square is emitted once, from the cell at its upper left corner. The margins are at
        // least one cell wide, so such a cell is never in the first or last row, which the
        // branches above handle.
        if (j >= x0 && j < xl && (i - z0) % k == 0 && (j - x0) % k == 0) {
          const KIV::uint32 w = V(i, j), a = V(i + k, j), b = V(i, j + k), c = V(i + k, j + k);
          // Comparing the offsets modulo 2 * k tells even squares from odd ones and alternates the
          // diagonal, as the denser patterns do.
          if ((j - x0) % (2 * k) == (i - z0) % (2 * k)) {
            Triangle(out, w, a, b);
            Triangle(out, b, a, c);
          } else {
            Triangle(out, w, a, c);
            Triangle(out, w, c, b);
          }
        }
      }
    }
  }
}

// The comparisons are strict, so rectangles that only share an edge do not overlap.
bool Overlaps(const TerrainRect& a, const TerrainRect& b) {
  return a.x0 < b.x1 && a.x1 > b.x0 && a.z0 < b.z1 && a.z1 > b.z0;
}

// Disjoint inputs give a rectangle whose end lies before its start. DrawRing accepts that, because
// it clamps negative row and column counts to zero.
TerrainRect Intersect(const TerrainRect& a, const TerrainRect& b) {
  return {std::max(a.x0, b.x0), std::max(a.z0, b.z0), std::min(a.x1, b.x1), std::min(a.z1, b.z1)};
}

// Both differences of the interval ends strictly of one sign: the node neither holds nor lies in the region.
bool SameSign(float a, float b) { return (a > 0.0f && b > 0.0f) || (a < 0.0f && b < 0.0f); }

// Number of quadtree nodes at a depth. AddObject clamps the level count to 16, so the deepest
// value is 4^15 = 2^30, which still fits an int.
int PowerOf4(int depth) { return 1 << (2 * depth); }

}  // namespace

// The output is cleared first, so a grid without cells leaves it empty rather than holding old
// indices.
void BuildTerrainIndices(int across, int down, int step, std::vector<KIV::uint32>& out) {
  out.clear();
  if (across < 1 || down < 1) return;
  if (step < 2) GridIndices(across, down, out);
  else if (step == 2) HalfIndices(across, down, out);
  else LatticeIndices(across, down, step, out);
}

// Returns a buffer that the caller must release, or null if the device is null or creating or
// locking the buffer fails.
KIV::CIndexBuffer* TessellablePVSRenderSection::CreateTerrainIndexBuffer(KIV::CRenderDevice* device, int across,
                                                                          int down, int step) {
  if (device == nullptr) return nullptr;
  std::vector<KIV::uint32> indices;
  BuildTerrainIndices(across, down, step, indices);
  // The test counts vertices, not indices. 254 by 254 cells have 65025 vertices and fit 16 bits,
  // while 255 by 255 have 65536 and switch to 32 bits. The largest 16-bit index is therefore
  // 65534, and 0xFFFF, which graphics APIs may treat as a strip restart, is never written. The
  // cast keeps the product from overflowing an int.
  const bool wide = static_cast<long long>(across + 1) * (down + 1) >= 65536;
  KIV::CIndexBuffer* buffer = device->CreateIndexBuffer(
      static_cast<KIV::uint32>(indices.size()), wide ? KIV::CIndexBuffer::kFormatIndex32 : KIV::CIndexBuffer::kFormatIndex16);
  if (buffer == nullptr) return nullptr;
  if (wide) {
    KIV::uint32* data = buffer->Lock32(KIV::kLockWrite);
    if (data == nullptr) {
      buffer->Release();
      return nullptr;
    }
    std::copy(indices.begin(), indices.end(), data);
  } else {
    KIV::uint16* data = buffer->Lock(KIV::kLockWrite);
    if (data == nullptr) {
      buffer->Release();
      return nullptr;
    }
    for (size_t i = 0; i < indices.size(); ++i) data[i] = static_cast<KIV::uint16>(indices[i]);
  }
  buffer->Unlock();
  return buffer;
}

// Shrinks the rectangle to the whole spans inside it: with a span of 64, the range 10 to 200
// becomes 64 to 192. A range that holds no whole span comes back reversed, as 10 to 50 gives 64 to
// 0, so callers must accept an end before its start.
TerrainRect TessellablePVSRenderSection::SnapRectToGrid(const TerrainRect& rect, float span) {
  // Written as a negation so that a NaN span is caught along with zero and negative ones.
  if (!(span > 0.0f)) return rect;
  return {std::ceil(rect.x0 / span) * span, std::ceil(rect.z0 / span) * span, std::floor(rect.x1 / span) * span,
          std::floor(rect.z1 / span) * span};
}

TessellablePVSRenderSection::~TessellablePVSRenderSection() { ReleaseGrid(); }

// Shared by the destructor and Initialize, so initializing again does not leak the previous grid.
void TessellablePVSRenderSection::ReleaseGrid() {
  KIV::SafeRelease(m_pGrid);
  for (KIV::CIndexBuffer*& buffer : m_pIndices) KIV::SafeRelease(buffer);
}

// Makes one square grid centred on the origin, with three index buffers over the same vertices for
// the three rings. On failure, whatever was already stored stays in the members until ReleaseGrid
// drops it.
bool TessellablePVSRenderSection::BuildGrid(KIV::CRenderDevice* device, float gridSize) {
  const int n = static_cast<int>(m_cellsX);
  const KIV::VertexElement elements[] = {{KIV::kVertexTypeFloat4, KIV::kVertexUsagePosition, 0}, KIV::kVertexElementEnd};
  const auto count = static_cast<KIV::uint32>((n + 1) * (n + 1));
  KIV::IVertexBuffer* vertices = device->CreateVertexBuffer(0, count, elements, 0);
  if (vertices == nullptr) return false;
  auto* data = static_cast<float*>(vertices->LockData(KIV::kLockWrite));
  if (data != nullptr) {
    const float step = gridSize / static_cast<float>(n);
    for (int r = 0; r <= n; ++r) {
      for (int c = 0; c <= n; ++c) {
        // Row-major order, the numbering that the index builders assume. The first two floats are
        // the horizontal position, centred on zero because DrawRing moves the grid to the middle
        // of a cell. The last two run from 0 to 1 across the grid.
        float* v = data + 4 * (r * (n + 1) + c);
        v[0] = -0.5f * gridSize + static_cast<float>(c) * step;
        v[1] = -0.5f * gridSize + static_cast<float>(r) * step;
        v[2] = static_cast<float>(c) / static_cast<float>(n);
        v[3] = static_cast<float>(r) / static_cast<float>(n);
      }
    }
    vertices->UnlockData();
  }
  m_pGrid = KIV::CMeshManager::Create("TessellationGrid");
  if (m_pGrid == nullptr) {
    vertices->Release();
    return false;
  }
  m_pGrid->AddVertexBuffer(vertices);
  // Gives up the local reference. From here on the buffer is reached through the grid mesh.
  vertices->Release();
  m_pGrid->SetPrimitiveType(KIV::CRenderDevice::kPrimitiveTriangleList);
  m_pIndices[0] = CreateGridIndexBuffer(device, n, n);
  m_pIndices[1] = CreateTerrainIndexBuffer(device, n, n, 2);
  m_pIndices[2] = CreateTerrainIndexBuffer(device, n, n, 4);
  if (m_pIndices[0] != nullptr) m_pGrid->SetIndexBuffer(m_pIndices[0]);
  return m_pIndices[0] != nullptr && m_pIndices[1] != nullptr && m_pIndices[2] != nullptr;
}

// Takes sizes and ranges from the height-map configuration if that target exists, then builds the
// grid. Returns -1 if the grid cannot be made and the base class result otherwise. A null device
// skips the build.
int TessellablePVSRenderSection::Initialize(KIV::CRenderDevice* device, Base3dWorld* world) {
  const int result = PVSRenderSection::Initialize(device, world);
  ReleaseGrid();
  PrivateRenderTargetManager* targets = world != nullptr ? world->GetRenderTargets() : nullptr;
  KIV::ITexture* heightMap = targets != nullptr ? targets->GetTarget(kTerrainHeightMapTarget) : nullptr;
  float gridSize = m_fTileWidth;
  if (heightMap != nullptr) {
    const HeightmapTargetSection& group = targets->GetConfiguration()->heightmap;
    m_hmWidth = heightMap->GetWidth();
    m_hmHeight = heightMap->GetHeight();
    const float perMeter = static_cast<float>(group.CellsPerMeter);
    m_fCellX = m_fCellZ = perMeter > 0.0f ? 1.0f / perMeter : 1.0f;
    m_fOffsetX = m_fOffsetZ = 0.0f;
    m_fRange = group.Range;
    // std::clamp needs its upper bound to be no less than the lower one, hence the inner std::max
    // for a negative range.
    m_fMediumSwitch = std::clamp(group.MediumResGridSwitch, 0.0f, std::max(group.Range, 0.0f));
    m_fLowSwitch = std::clamp(group.LowResGridSwitch, 0.0f, std::max(group.Range, 0.0f));
    // Cells along one side of the grid: a size of 32 at 2 cells per meter gives 64. The check
    // below has to come before the cast to an integer, which is undefined for NaN or values out of
    // range.
    const float cells = group.GridSize * perMeter;
    if (!std::isfinite(cells) || cells < 1.0f || cells > static_cast<float>(kMaxGridCells)) {
      RenderLibLog().Warning("terrain pass %s: a grid of %g cells a side cannot be made", GetName().c_str(),
                             static_cast<double>(cells));
      return -1;
    }
    gridSize = group.GridSize;
    m_fTileWidth = m_fTileDepth = m_fFadingRange = gridSize;
    m_fOuterRange = std::max(group.Range - 2.0f * gridSize, 0.0f);
    // The small addition keeps a product that rounds to just under a whole number, such as
    // 63.99999, from being cut down to 63.
    m_cellsX = m_cellsZ = static_cast<KIV::uint32>(cells + 0.0001f);
  }
  if (device != nullptr && !BuildGrid(device, gridSize)) {
    RenderLibLog().Warning("terrain pass %s: the tessellation grid cannot be made", GetName().c_str());
    return -1;
  }
  return result;
}

int TessellablePVSRenderSection::FindTerrain(const KIV::CObject3d* object) const {
  for (size_t i = 0; i < m_terrains.size(); ++i) {
    if (m_terrains[i].object == object) return static_cast<int>(i);
  }
  return -1;
}

// Accepts only a terrain model that has a tessellation controller and at least one mesh. The base
// class is called after these checks, so a rejected object does not enter its list.
bool TessellablePVSRenderSection::AddObject(KIV::CObject3d* object) {
  if (object == nullptr || object->GetClassID() != kTerrainModelClass) return false;
  auto* model = dynamic_cast<KIV::CLODModel3d*>(object);
  auto* controller =
      dynamic_cast<KIV::TessellatedHMeshController*>(object->GetControllerById(KIV::TessellatedHMeshController::kClassId));
  if (model == nullptr || controller == nullptr || model->GetMeshCount() == 0) return false;
  // Has to run before any mesh is read: the first mesh gives the span and material, and the
  // per-level lists rely on the sorted order for their node indices.
  KIV::TessellatedHMeshController::SortModelMeshes(model);
  KIV::CMesh* first = model->GetMeshAt(0);
  if (m_terrains.empty()) {
    const float span = first != nullptr ? first->GetBoundingBox().GetMax()[0] - first->GetBoundingBox().GetMin()[0] : 0.0f;
    // Height-map cells under one span: a span of 64 with cells of 0.5 gives 128. A height map 1024
    // high then makes m_terrainCells 8, and each parity slot gets a table of 8 by 8 cells.
    const long spanCells = std::lround(span / m_fCellX);
    if (!std::isfinite(span) || spanCells <= 0) {
      RenderLibLog().Warning("terrain pass %s: terrain %s spans no height-map cell", GetName().c_str(), object->GetName());
      return false;
    }
    if (!PVSRenderSection::AddObject(object)) return false;
    m_lodCount = std::clamp(controller->GetLODCount(), 1, 16);
    m_fSpan = span;
    m_terrainCells = static_cast<int>(static_cast<long>(m_hmHeight) / spanCells);
    for (std::vector<Cell>& cells : m_cells) cells.assign(static_cast<size_t>(m_terrainCells) * m_terrainCells, Cell());
    m_levelMeshes.assign(static_cast<size_t>(m_lodCount), {});
  } else if (!PVSRenderSection::AddObject(object)) {
    return false;
  }
  Terrain terrain;
  terrain.object = object;
  terrain.material = first != nullptr ? first->GetMaterialAt(0) : nullptr;
  terrain.controller = controller;
  if (terrain.material != nullptr) {
    for (KIV::uint32 semantic : kWrappedSemantics) {
      float v[4];
      if (!terrain.material->GetParameter(semantic, v)) continue;
      // fmod keeps the sign, so 3.25 becomes 0.25 and -1.75 becomes -0.75. Only whole repeats are
      // dropped, and the last two components are written back as they were read.
      v[0] = std::fmod(v[0], 1.0f);
      v[1] = std::fmod(v[1], 1.0f);
      terrain.material->SetParameter(semantic, v);
    }
  }
  m_terrains.push_back(terrain);
  // Meshes are appended in the order of m_terrains. SelectNodes and DrawPatches depend on this: at
  // a depth with P nodes, the patches of terrain t start at t * P.
  for (int level = 0; level < m_lodCount; ++level) {
    for (int i = 0; i < model->GetLevelMeshCount(level); ++i) m_levelMeshes[static_cast<size_t>(level)].push_back(model->GetLevelMesh(level, i));
  }
  return true;
}

// Erasing a terrain shifts the index of those behind it, and the level lists are addressed by that
// index. They are therefore rebuilt from the terrains that remain.
bool TessellablePVSRenderSection::RemoveObject(KIV::CObject3d* object) {
  const int t = FindTerrain(object);
  if (t >= 0) {
    m_terrains.erase(m_terrains.begin() + t);
    for (std::vector<KIV::CMesh*>& level : m_levelMeshes) level.clear();
    for (const Terrain& terrain : m_terrains) {
      // The static cast holds because AddObject stored the object only after a dynamic cast to
      // this type had succeeded.
      const auto* model = static_cast<const KIV::CLODModel3d*>(terrain.object);
      for (int level = 0; level < m_lodCount; ++level) {
        for (int i = 0; i < model->GetLevelMeshCount(level); ++i) m_levelMeshes[static_cast<size_t>(level)].push_back(model->GetLevelMesh(level, i));
      }
    }
  }
  return PVSRenderSection::RemoveObject(object);
}

void TessellablePVSRenderSection::RemoveAll() {
  m_terrains.clear();
  m_levelMeshes.clear();
  // The cells hold material pointers, so both slots are emptied together with the terrains.
  for (std::vector<Cell>& cells : m_cells) std::fill(cells.begin(), cells.end(), Cell());
  PVSRenderSection::RemoveAll();
}

// An index out of range gives an empty mask, and only the lowest bit of parity counts.
KIV::uint32 TessellablePVSRenderSection::GetNodeMask(int parity, int terrain) const {
  return terrain >= 0 && terrain < GetTerrainCount() ? m_terrains[static_cast<size_t>(terrain)].results[parity & 1] : 0u;
}

// Walks the quadtree and sets one mask bit per chosen node. With three levels, a root of 0 to 64
// on both axes and a region of 0 to 32, the root reaches outside the region and is split. Quarter
// 0 matches the region and is taken whole, the other three fall outside, and the mask ends up as
// binary 10.
void TessellablePVSRenderSection::SelectNodes(int terrain, const TerrainRect& node, const TerrainRect& region,
                                              int depth, int index, const float position[3], KIV::CCamera* camera,
                                              KIV::uint32& mask) const {
  if (SameSign(node.x0 - region.x0, node.x1 - region.x1) || SameSign(node.z0 - region.z0, node.z1 - region.z1)) return;
  const bool holdsRegion = node.x0 < region.x0 || node.x1 > region.x1 || node.z0 < region.z0 || node.z1 > region.z1;
  // A node is split only while it sticks out of the region and overlaps it. At the deepest level
  // it is taken as it is.
  if (holdsRegion && Overlaps(node, region) && depth < m_lodCount - 1) {
    const float mx = 0.5f * (node.x0 + node.x1), mz = 0.5f * (node.z0 + node.z1);
    const TerrainRect quarters[4] = {{node.x0, node.z0, mx, mz}, {mx, node.z0, node.x1, mz},
                                     {node.x0, mz, mx, node.z1}, {mx, mz, node.x1, node.z1}};
    for (int q = 0; q < 4; ++q) SelectNodes(terrain, quarters[q], region, depth + 1, index * 4 + q, position, camera, mask);
    return;
  }
  // Depth 0 is the root and uses the last level list, while the deepest nodes use list 0. Child q
  // of node i has index 4 * i + q, and the terrain number skips the patches of earlier terrains.
  const size_t level = static_cast<size_t>(m_lodCount - 1 - depth);
  const size_t at = static_cast<size_t>(index) + static_cast<size_t>(PowerOf4(depth)) * static_cast<size_t>(terrain);
  const KIV::CMesh* mesh = level < m_levelMeshes.size() && at < m_levelMeshes[level].size() ? m_levelMeshes[level][at] : nullptr;
  if (mesh == nullptr) return;
  if (camera != nullptr && camera->GetWorldFrustum().IsBuilt() && !mesh->GetBoundingBox().IsEmpty()) {
    float centre[3], size[3];
    mesh->GetBoundingBox().GetCenter(centre);
    mesh->GetBoundingBox().GetSize(size);
    // The mesh box is in model space and only the translation is added. The sphere has half the
    // box diagonal as its radius, so it encloses the whole box and the test may keep a hidden
    // patch but does not drop a visible one.
    for (int a = 0; a < 3; ++a) centre[a] += position[a];
    const float radius = 0.5f * std::sqrt(size[0] * size[0] + size[1] * size[1] + size[2] * size[2]);
    if (!camera->GetWorldFrustum().IsSphereVisible(centre, radius)) return;
  }
  // Bits are laid out depth by depth, after the (4^d - 1) / 3 nodes above: depth 0 has bit 0,
  // depth 1 bits 1 to 4, depth 2 bits 5 to 20, and depth 3 starts at 21. DrawPatches decodes the
  // same layout. The test keeps the shift within 32 bits.
  const int bit = (PowerOf4(depth) - 1) / 3 + index;
  if (bit < 32) mask |= 1u << bit;
}

// Gives the cells where terrain o and region r overlap their material and texture offset. With
// three levels s is 0.25. For a span of 64, a terrain from 0 to 256 and a region from 64 to 192,
// columns 1 and 2 are filled, with offsets 0 and 0.25.
void TessellablePVSRenderSection::AssignCells(int terrain, const TerrainRect& o, const TerrainRect& r) {
  const float span = m_fSpan;
  const float s = 1.0f / static_cast<float>(1 << std::max(m_lodCount - 1, 0));
  const int n = m_terrainCells;
  std::vector<Cell>& cells = m_cells[m_parity];
  const float lowX = std::max(o.x0, r.x0), lowZ = std::max(o.z0, r.z0);
  const int c0 = static_cast<int>(std::floor((lowX - o.x0) / span));
  const int c1 = static_cast<int>(std::floor((std::min(o.x1, r.x1) - o.x0) / span));
  const int r0 = static_cast<int>(std::floor((lowZ - o.z0) / span));
  const int r1 = static_cast<int>(std::floor((std::min(o.z1, r.z1) - o.z0) / span));
  // Offsets count from the region's edge, not the terrain's. If the region begins one span before
  // the terrain, the first cell already starts at s.
  const float u0 = (lowX - r.x0) / span * s, v0 = (lowZ - r.z0) / span * s;
  for (int row = r0; row < r1; ++row) {
    for (int column = c0; column < c1; ++column) {
      if (row < 0 || column < 0 || row >= n || column >= n) continue;
      Cell& cell = cells[static_cast<size_t>(row) * static_cast<size_t>(n) + static_cast<size_t>(column)];
      cell.material = m_terrains[static_cast<size_t>(terrain)].material;
      cell.offset[0] = u0 + static_cast<float>(column - c0) * s;
      cell.offset[1] = v0 + static_cast<float>(row - r0) * s;
    }
  }
}

int TessellablePVSRenderSection::UpdateVisibility(const std::vector<KIV::CCamera*>& cameras, float time,
                                                  float frameTime) {
  const int result = PVSRenderSection::UpdateVisibility(cameras, time, frameTime);
  // The visibility list read below belongs to the work started by the base class, so that work has
  // to finish first.
  WaitForVisibility();
  // The slot is cleared before the early return, so a frame without a camera or terrain leaves no
  // old nodes or cells behind.
  for (Terrain& terrain : m_terrains) terrain.results[m_parity] = 0;
  std::fill(m_cells[m_parity].begin(), m_cells[m_parity].end(), Cell());
  KIV::CCamera* camera = cameras.empty() ? nullptr : cameras[0];
  if (camera == nullptr || m_terrains.empty()) return result;
  TerrainRect region = m_region;
  if (!m_bRegionSet) {
    // The height map's extent around the camera: where the rings can displace the ground.
    const float* world = camera->GetWorldMatrix();
    const float half = 0.5f * static_cast<float>(m_hmWidth) * m_fCellX;
    region = {world[12] - half, world[14] - half, world[12] + half, world[14] + half};
  }
  region = SnapRectToGrid(region, m_fSpan);
  const std::vector<KIV::uint8>& seen = GetVisibility(0);
  const ObjectList& objects = GetObjects();
  for (size_t t = 0; t < m_terrains.size(); ++t) {
    Terrain& terrain = m_terrains[t];
    int position = -1;
    for (int i = 0; i < objects.GetSize(); ++i) {
      if (objects.GetAt(i) == terrain.object) position = i;
    }
    // Visibility is indexed by position in the base class's object list, which need not match the
    // index in m_terrains; hence the search above. A terrain that is not seen keeps its empty
    // mask.
    if (position < 0 || static_cast<size_t>(position) >= seen.size() || seen[static_cast<size_t>(position)] == 0) continue;
    float world[16];
    terrain.object->ComputeWorldMatrix(world);
    const float* local = terrain.controller->GetRect();
    const TerrainRect root = {local[0] + world[12], local[1] + world[14], local[2] + world[12], local[3] + world[14]};
    const float at[3] = {world[12], world[13], world[14]};
    KIV::uint32 mask = 0;
    SelectNodes(static_cast<int>(t), root, region, 0, 0, at, camera, mask);
    terrain.results[m_parity] = mask;
    if (Overlaps(root, region)) AssignCells(static_cast<int>(t), root, region);
  }
  return result;
}

// Turns the slot just filled by UpdateVisibility into the one that drawing reads. Without this
// call Render would go on using the older results.
void TessellablePVSRenderSection::Refresh() {
  PVSRenderSection::Refresh();
  m_parity ^= 1;
}

void TessellablePVSRenderSection::ComputeTessellationRects(const float position[3], const float direction[3],
                                                           TerrainRect& inner, TerrainRect& outer) const {
  float dx = direction[0], dz = direction[2];
  const float length = std::sqrt(dx * dx + dz * dz);
  // Looking straight up or down there is no horizontal direction: ahead is +z.
  if (std::fabs(position[1] - 1.0f) <= 0.001f || !(length > 1e-6f)) {
    dx = 0.0f;
    dz = 1.0f;
  } else {
    dx /= length;
    dz /= length;
  }
  // Moves the centre of the rings ahead of the camera, to the edge of a square one tile wide. The
  // larger direction component gets the full half tile and the other follows in proportion: with a
  // tile of 64 and a direction of (0.6, 0.8), the shift is (24, 32). The divisor is the larger
  // part of a unit vector and so cannot be zero.
  const float g = 0.5f * m_fTileWidth;
  float ox = 0.0f, oz = 0.0f;
  if (std::fabs(dx) > std::fabs(dz)) {
    ox = std::copysign(g, dx);
    oz = g * dz / std::fabs(dx);
  } else {
    ox = g * dx / std::fabs(dz);
    oz = std::copysign(g, dz);
  }
  const float cx = position[0] + ox, cz = position[2] + oz;
  // Snapping to the span makes the ring borders fall on cell borders, which DrawRing needs to
  // count whole cells. A centre of 24 with a switch distance of 100 covers -76 to 124, and a span
  // of 64 shrinks that to -64 to 64.
  inner = SnapRectToGrid({cx - m_fMediumSwitch, cz - m_fMediumSwitch, cx + m_fMediumSwitch, cz + m_fMediumSwitch}, m_fSpan);
  outer = SnapRectToGrid({cx - m_fLowSwitch, cz - m_fLowSwitch, cx + m_fLowSwitch, cz + m_fLowSwitch}, m_fSpan);
}

// Draws the grid once for each cell that lies in outer but not in inner, and returns how many
// cells were drawn. Cells outside the table or without a material are skipped.
int TessellablePVSRenderSection::DrawRing(KIV::CRenderDevice* device, int technique, const float origin[2],
                                          const TerrainRect& outer, const TerrainRect& inner, float span,
                                          KIV::CIndexBuffer* indices) {
  if (device == nullptr || indices == nullptr || m_pGrid == nullptr || !(span > 0.0f)) return 0;
  // The device keeps no references: the grid is bound for this ring only.
  device->SetVertexBuffer(0, m_pGrid->GetVertexBufferAt(0));
  device->SetIndexBuffer(indices);
  const KIV::uint32 triangles = indices->GetIndexCount() / 3;
  const KIV::uint32 vertices = m_pGrid->GetVertexBufferAt(0) != nullptr ? m_pGrid->GetVertexBufferAt(0)->GetNumElements() : 0;
  const int c0 = static_cast<int>((outer.x0 - origin[0]) / span);
  const int r0 = static_cast<int>((outer.z0 - origin[1]) / span);
  const int columns = std::max(static_cast<int>((outer.x1 - outer.x0) / span), 0);
  const int rows = std::max(static_cast<int>((outer.z1 - outer.z0) / span), 0);
  // An all-zero inner rectangle means that the ring has no hole.
  const bool noInner = inner.x0 == 0.0f && inner.z0 == 0.0f && inner.x1 == 0.0f && inner.z1 == 0.0f;
  // The hole is half open. With outer from -128 to 128, inner from -64 to 64 and a span of 64, ic0
  // is 1 and ic1 is 3, so columns 1 and 2 are left out. A reversed inner rectangle leaves nothing
  // out.
  const int ic0 = static_cast<int>((inner.x0 - outer.x0) / span), ic1 = static_cast<int>((inner.x1 - outer.x0) / span);
  const int ir0 = static_cast<int>((inner.z0 - outer.z0) / span), ir1 = static_cast<int>((inner.z1 - outer.z0) / span);
  // The slot of the other parity, completed before the last Refresh.
  const std::vector<Cell>& cells = m_cells[m_parity ^ 1];
  const int n = m_terrainCells;
  KIV::Material* current = nullptr;
  int drawn = 0;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      if (!noInner && column >= ic0 && column < ic1 && row >= ir0 && row < ir1) continue;
      const int c = c0 + column, r = r0 + row;
      if (c < 0 || r < 0 || c >= n || r >= n) continue;
      const Cell& cell = cells[static_cast<size_t>(r) * static_cast<size_t>(n) + static_cast<size_t>(c)];
      if (cell.material == nullptr) continue;
      const float uv[4] = {0.25f, 0.25f, cell.offset[0], cell.offset[1]};
      device->SetTessellationUVScaleOffset(uv);
      // Passes are opened only when the material changes, so neighbouring cells with the same
      // material share one. The old pass must be closed before the next material begins, and the
      // last one is closed after the loops.
      if (cell.material != current) {
        if (current != nullptr) {
          current->EndPass();
          current->End();
        }
        current = cell.material;
        current->SetTechniqueByName(kTechniqueNames[technique]);
        if (current->Begin(device) > 0) current->BeginPass(0);
      }
      // The half span puts the centred grid in the middle of its cell: with an origin of -128, a
      // span of 64 and c = 1, the centre is -32 and the cell runs from -64 to 0.
      const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0,
                               origin[0] + (static_cast<float>(c) + 0.5f) * span, 0.0f,
                               origin[1] + (static_cast<float>(r) + 0.5f) * span, 1};
      device->SetTransform(0, world);
      device->DrawIndexedPrimitive(KIV::CRenderDevice::kPrimitiveTriangleList, 0, 0, vertices, 0, triangles);
      ++drawn;
    }
  }
  if (current != nullptr) {
    current->EndPass();
    current->End();
  }
  device->SetVertexBuffer(0, nullptr);
  device->SetIndexBuffer(nullptr);
  return drawn;
}

// Draws three rings that follow the height map: a filled centre with the full grid, a middle ring
// with step 2 and an outer ring with step 4. Each ring passes the one inside it as its hole, so no
// cell is drawn by two neighbouring rings.
void TessellablePVSRenderSection::NearTerrain(KIV::CRenderDevice* device, KIV::CCamera* camera) {
  const float g = m_fTileWidth;
  const float local[4] = {-0.5f * g, -0.5f * g, g, g};
  device->SetHeightMapTessellationRect(local);
  device->SetHeightMapTessellationFading(m_fOuterRange, g);
  const float* hm = device->GetHeightMapRectWorldSpace();
  // The device's rectangle is a corner and a size, and is turned into two corners here. The
  // snapped corner is also the origin from which DrawRing counts table cells.
  const TerrainRect h = SnapRectToGrid({hm[0], hm[1], hm[0] + hm[2], hm[1] + hm[3]}, m_fSpan);
  const float origin[2] = {h.x0, h.z0};
  TerrainRect a1, a2;
  const float* view = camera->GetWorldMatrix();
  const float position[3] = {view[12], view[13], view[14]};
  const float direction[3] = {view[8], view[9], view[10]};
  ComputeTessellationRects(position, direction, a1, a2);
  // Clipping to the height map keeps the rings where there is height data to displace them.
  const TerrainRect i1 = Intersect(h, a1), i2 = Intersect(h, a2);
  m_ringCells[0] = DrawRing(device, kDisplaceOpt, origin, i1, TerrainRect(), m_fSpan, m_pIndices[0]);
  m_ringCells[1] = DrawRing(device, kDisplaceOpt, origin, i2, i1, m_fSpan, m_pIndices[1]);
  m_ringCells[2] = DrawRing(device, kDisplaceOptNMap, origin, h, i2, m_fSpan, m_pIndices[2]);
}

// Draws the patches whose bits are set, from the deepest level up to the root, and returns their
// number. Material and transform must already be set by the caller.
int TessellablePVSRenderSection::DrawPatches(KIV::CRenderDevice* device, int objectIndex, KIV::uint32 mask) {
  int drawn = 0;
  for (int k = m_lodCount - 1; k >= 0; --k) {
    const size_t level = static_cast<size_t>(m_lodCount - 1 - k);
    if (level >= m_levelMeshes.size()) continue;
    const int patches = PowerOf4(k);
    const int firstBit = (patches - 1) / 3;
    // Nodes past bit 31 have no place in the mask, so the loop stops before the shift would become
    // undefined.
    for (int n = 0; n < patches && firstBit + n < 32; ++n) {
      if ((mask & (1u << (firstBit + n))) == 0) continue;
      const size_t at = static_cast<size_t>(objectIndex) * static_cast<size_t>(patches) + static_cast<size_t>(n);
      KIV::CMesh* mesh = at < m_levelMeshes[level].size() ? m_levelMeshes[level][at] : nullptr;
      if (mesh == nullptr) continue;
      for (int s = 0; s < mesh->GetVertexBufferCount(); ++s) device->SetVertexBuffer(s, mesh->GetVertexBufferAt(s));
      device->SetIndexBuffer(mesh->GetIndexBuffer());
      const KIV::uint32 indices = mesh->GetIndexBuffer() != nullptr ? mesh->GetIndexBuffer()->GetIndexCount() : 0;
      device->DrawIndexedPrimitive(KIV::CRenderDevice::kPrimitiveTriangleList, 0, 0, mesh->GetVertexCount(), 0, indices / 3);
      ++drawn;
    }
  }
  return drawn;
}

// Draws the chosen patches of each terrain with the plain technique, repeating them for every pass
// of its material. A terrain with an empty mask or no material is skipped.
void TessellablePVSRenderSection::DrawObjects(KIV::CRenderDevice* device) {
  m_patchesDrawn = 0;
  const int previous = m_parity ^ 1;
  for (size_t t = 0; t < m_terrains.size(); ++t) {
    const Terrain& terrain = m_terrains[t];
    if (terrain.results[previous] == 0 || terrain.material == nullptr) continue;
    terrain.material->SetTechniqueByName(kTechniqueNames[kMain]);
    float world[16];
    terrain.object->ComputeWorldMatrix(world);
    device->SetTransform(0, world);
    const int passes = terrain.material->Begin(device);
    for (int pass = 0; pass < passes; ++pass) {
      terrain.material->BeginPass(pass);
      m_patchesDrawn += DrawPatches(device, static_cast<int>(t), terrain.results[previous]);
      terrain.material->EndPass();
    }
    terrain.material->End();
  }
  // The device keeps no references, so patch buffers are unbound here in case their meshes are
  // released before the next draw.
  for (int s = 0; s < 4; ++s) device->SetVertexBuffer(s, nullptr);
  device->SetIndexBuffer(nullptr);
}

// Returns 1 whether or not anything was drawn. Rings come first and patches second, and both read
// the same finished slot.
int TessellablePVSRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport,
                                        const KIV::uint8*, int, float, float) {
  if (device == nullptr || camera == nullptr || !IsPrepared() || GetObjects().GetSize() == 0) return 1;
  KIV::CRenderDeviceStateContext states(device, true);
  device->SetInstanceBuffer(nullptr, 0, 0, 1);
  NearTerrain(device, camera);
  DrawObjects(device);
  RENDERLIB_DEBUG("terrain pass %s: viewport %d rings %d/%d/%d cells, %d patches", GetName().c_str(), viewport,
                  m_ringCells[0], m_ringCells[1], m_ringCells[2], m_patchesDrawn);
  return 1;
}

}  // namespace RenderLib
