/*
 * Implements models whose meshes are grouped into distance levels, the factory that creates them
 * by class id, and the matrix helpers they use. Levels are appended by AddLevel and each mesh in
 * them holds a reference until the model is destroyed. GetMeshCount and GetMeshAt present the
 * object's own meshes and those of the levels as one sequence. The instancing model reads its
 * instances from the buffer of mesh 0. Matrices are row-major for row vectors, with the
 * translation in elements 12 to 14.
 */
#include "kiv/render/LODModel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <cstring>

#include "kiv/core/RowProduct.h"
#include "kiv/render/Buffers.h"

namespace KIV {

void MultiplyMatrix(const float* a, const float* b, float* out) {
  // Each element a running sum cleared first: 0 + a[r][0] * b[0][c] + ... in order of k.
  RowProduct4x4(a, b, out, true);
}

// Gauss-Jordan elimination on the matrix with the identity beside it, in doubles. It works on a
// copy and writes out only at the end, so out may be m itself and stays untouched when the answer
// is false.
bool InvertMatrix(const float* m, float* out) {
  double a[4][8];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      a[r][c] = m[r * 4 + c];
      a[r][c + 4] = r == c ? 1.0 : 0.0;
    }
  }
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    // The largest remaining element of the column becomes the pivot, which avoids dividing by zero
    // or by a needlessly small number when a better row exists.
    for (int r = col + 1; r < 4; ++r) {
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    }
    if (std::fabs(a[pivot][col]) < 1e-12) return false;
    if (pivot != col) {
      for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
    }
    const double scale = a[col][col];
    for (int c = 0; c < 8; ++c) a[col][c] /= scale;
    // Clears the column above the pivot as well as below, so no back substitution is needed
    // afterwards.
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      // Saved first, because the loop overwrites a[r][col] on its way.
      const double f = a[r][col];
      for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
    }
  }
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) out[r * 4 + c] = static_cast<float>(a[r][c + 4]);
  }
  return true;
}

CLODModel3d::~CLODModel3d() {
  for (Level& level : m_levels) {
    for (CMesh* mesh : level.meshes) mesh->Release();
  }
  m_levels.clear();
}

// Compares squares to avoid a root, and the last level reached wins, so levels are expected in
// ascending distance. With distances 0, 10 and 25 and a factor of 2, the reaches are 20 and 50: a
// square distance of 900 gives level 1. Level 0 is the fallback whatever its distance, and also
// the answer for a model without levels.
int CLODModel3d::GetLODLevelBySquareDistance(float squareDistance, float projectionFactor) const {
  int level = 0;
  for (int i = 1; i < GetLevelCount(); ++i) {
    const float reach = m_levels[static_cast<size_t>(i)].distance * projectionFactor;
    if (squareDistance >= reach * reach) level = i;
  }
  return level;
}

// A null mesh still creates the level, empty, to be filled through AddLevelMesh.
int CLODModel3d::AddLevel(float distance, CMesh* mesh) {
  m_levels.push_back(Level{distance, {}, 0.0f});
  if (mesh != nullptr) {
    mesh->AddRef();
    m_levels.back().meshes.push_back(mesh);
  }
  return GetLevelCount() - 1;
}

bool CLODModel3d::AddLevelMesh(int level, CMesh* mesh) {
  if (level < 0 || level >= GetLevelCount() || mesh == nullptr) return false;
  mesh->AddRef();
  m_levels[static_cast<size_t>(level)].meshes.push_back(mesh);
  return true;
}

float CLODModel3d::GetLevelDistance(int level) const {
  return level >= 0 && level < GetLevelCount() ? m_levels[static_cast<size_t>(level)].distance : 0.0f;
}

bool CLODModel3d::SetLevelEndDistance(int level, float distance) {
  if (level < 0 || level >= GetLevelCount()) return false;
  m_levels[static_cast<size_t>(level)].endDistance = distance;
  return true;
}

float CLODModel3d::GetLevelEndDistance(int level) const {
  return level >= 0 && level < GetLevelCount() ? m_levels[static_cast<size_t>(level)].endDistance : 0.0f;
}

int CLODModel3d::GetLevelMeshCount(int level) const {
  return level >= 0 && level < GetLevelCount() ? static_cast<int>(m_levels[static_cast<size_t>(level)].meshes.size())
                                               : 0;
}

CMesh* CLODModel3d::GetLevelMesh(int level, int index) const {
  // A bad level has a mesh count of 0, so this one test covers both arguments.
  if (index < 0 || index >= GetLevelMeshCount(level)) return nullptr;
  return m_levels[static_cast<size_t>(level)].meshes[static_cast<size_t>(index)];
}

int CLODModel3d::GetMeshCount() const {
  int count = CObject3d::GetMeshCount();
  for (const Level& level : m_levels) count += static_cast<int>(level.meshes.size());
  return count;
}

CMesh* CLODModel3d::GetMeshAt(int index) const {
  if (index < 0) return nullptr;
  const int own = CObject3d::GetMeshCount();
  if (index < own) return CObject3d::GetMeshAt(index);
  // From here index counts down through the levels. With 2 own meshes and levels of 3 and 1, index
  // 5 becomes 3, then 0 after the first level, which is the second level's only mesh.
  index -= own;
  for (const Level& level : m_levels) {
    if (index < static_cast<int>(level.meshes.size())) return level.meshes[static_cast<size_t>(index)];
    index -= static_cast<int>(level.meshes.size());
  }
  return nullptr;
}

CObject3d* CObjects3dManager::Create(uint32 classId, const char* name) {
  switch (classId) {
    case kClassObject3d:
      return NewObject<CObject3d>(name, classId);
    case CLODModel3d::kClassId:
    case CLODModel3d::kRuntimeClassId:
      // Two ids lead to the same type, so the requested id is passed on.
      return NewObject<CLODModel3d>(name, classId);
    case CInstancingLODModel3d::kClassId:
      return NewObject<CInstancingLODModel3d>(name);
    default:
      return nullptr;
  }
}

void CLODModel3d::GetWorldMatrix(float* out) const {
  std::memcpy(out, GetLocalMatrix(), 16 * sizeof(float));
  // With row vectors each parent multiplies on the right, so the walk goes from the object up to
  // the root.
  for (const CObject3d* up = GetParent(); up != nullptr; up = up->GetParent()) MultiplyMatrix(out, up->GetLocalMatrix(), out);
}

}  // namespace KIV

namespace KIV {

void CLODModel3d::SortLevelMeshesByName() {
  for (Level& level : m_levels) {
    // Stable, so meshes of equal name keep the order they were added in; a null mesh sorts as an
    // empty name.
    std::stable_sort(level.meshes.begin(), level.meshes.end(), [](const CMesh* a, const CMesh* b) {
      return std::string(a != nullptr ? a->GetName() : "") < std::string(b != nullptr ? b->GetName() : "");
    });
  }
}

namespace {

bool FirstMeshInstances(const CInstancingLODModel3d& model, InstanceData& out) {
  const CMesh* mesh = model.GetMeshAt(0);
  return mesh != nullptr && InstanceBufferMaker::GetInstanceData(mesh->GetInstanceBuffer(), out);
}

}  // namespace

int CInstancingLODModel3d::GetInstanceCount() const {
  InstanceData data;
  return FirstMeshInstances(*this, data) ? static_cast<int>(data.count) : 0;
}

bool CInstancingLODModel3d::GetInstanceMatrix(int index, float out[16]) const {
  InstanceData data;
  // The negative test must precede the cast, which would turn -1 into a huge unsigned number.
  if (!FirstMeshInstances(*this, data) || index < 0 || static_cast<uint32>(index) >= data.count) return false;
  const InstanceRecord& record = data.records[index];
  // The flags tell which layout the records have: a full matrix for 0x40, tested first, then
  // position with one uniform scale for 0x800, and otherwise separate rotation, scale and
  // translation.
  if ((data.flags & 0x40u) != 0) {
    // Columns with the translation in their fourth element; out is row-major with row vectors.
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) out[row * 4 + col] = record.matrix[col][row];
      out[row * 4 + 3] = 0.0f;
    }
    for (int i = 0; i < 3; ++i) out[12 + i] = record.matrix[i][3];
    out[15] = 1.0f;
    return true;
  }
  float r[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  float scale[3] = {1, 1, 1};
  const float* position = record.translation;
  if ((data.flags & 0x800u) != 0) {
    position = record.translationScale;
    scale[0] = scale[1] = scale[2] = record.translationScale[3];
  } else {
    // A quaternion, which must have unit length for these terms to form a pure rotation. A quarter
    // turn about z has z = w = 0.7071, so the first row becomes (0, 1, 0): the x axis maps to y.
    const float x = record.rotation[0], y = record.rotation[1], z = record.rotation[2], w = record.rotation[3];
    // Row vectors: row i is the image of axis i.
    const float rows[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),
                           2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                           2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y)};
    for (int i = 0; i < 9; ++i) r[i] = rows[i];
    for (int i = 0; i < 3; ++i) scale[i] = record.scale[i];
  }
  for (int row = 0; row < 3; ++row) {
    // Scaling whole rows applies the scale along the instance's own axes, before the rotation.
    for (int col = 0; col < 3; ++col) out[row * 4 + col] = r[row * 3 + col] * scale[row];
    out[row * 4 + 3] = 0.0f;
  }
  for (int i = 0; i < 3; ++i) out[12 + i] = position[i];
  out[15] = 1.0f;
  return true;
}

}  // namespace KIV
