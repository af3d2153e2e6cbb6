#pragma once
// KIV::CLODModel3d: a 3D object with levels of detail; headless, it keeps the meshes of its levels
// and gives the world matrix that places them. KIV::CInstancingLODModel3d draws its meshes once per
// instance of the instance buffer of its first mesh. KIV::CObjects3dManager creates 3D objects by
// engine class.
#include <vector>

#include "kiv/core/Types.h"
#include "kiv/render/RenderObjects.h"

namespace KIV {

class CCamera;

class KIV_API CLODModel3d : public CObject3d {
 public:
  static constexpr uint32 kClassId = 0x4361A4F6u;
  // The model class built at run time for generated geometry; it behaves as a plain LOD model.
  static constexpr uint32 kRuntimeClassId = 0x882313A2u;
  explicit CLODModel3d(const char* name = "", uint32 classId = kClassId) : CObject3d(name, classId) {}
  ~CLODModel3d() override;

  // The local matrices of the object and its parents combined (row vectors: local first).
  void GetWorldMatrix(float* out) const;

  // A new level at the switch distance, holding a reference to the mesh (null: an empty level).
  // Answers the level's index.
  int AddLevel(float distance, CMesh* mesh);
  // False for a level outside the model or a null mesh.
  bool AddLevelMesh(int level, CMesh* mesh);
  int GetLevelCount() const { return static_cast<int>(m_levels.size()); }

  // The level drawn: a level index, or LODLEVEL_AUTO to choose it by distance when drawn.
  static constexpr int LODLEVEL_AUTO = 0x7FFFFFFF;
  void SetActiveLOD(int level) { m_activeLod = level; }
  int GetActiveLOD() const { return m_activeLod; }
  int GetNumLODs() const { return GetLevelCount(); }
  // The last level whose switch distance, scaled by the projection factor, the distance has
  // reached: levels are ordered by distance; 0 without levels.
  int GetLODLevelBySquareDistance(float squareDistance, float projectionFactor) const;
  float GetLevelDistance(int level) const;
  // The distance beyond which a level is no longer drawn (0 until set); false outside the levels.
  bool SetLevelEndDistance(int level, float distance);
  float GetLevelEndDistance(int level) const;
  int GetLevelMeshCount(int level) const;
  CMesh* GetLevelMesh(int level, int index) const;
  // A level's meshes where the model keeps them, `count` of them (none outside the levels): what
  // GetLevelMesh answers for each index, without a call and a range check per mesh.
  CMesh* const* GetLevelMeshes(int level, int& count) const {
    if (level < 0 || level >= GetLevelCount()) {
      count = 0;
      return nullptr;
    }
    const std::vector<CMesh*>& meshes = m_levels[static_cast<size_t>(level)].meshes;
    count = static_cast<int>(meshes.size());
    return meshes.data();
  }
  // Each level's meshes in the order of their names.
  void SortLevelMeshesByName();

  int GetMeshCount() const override;
  CMesh* GetMeshAt(int index) const override;

 private:
  struct Level {
    float distance;
    std::vector<CMesh*> meshes;
    float endDistance = 0.0f;
  };
  std::vector<Level> m_levels;
  int m_activeLod = LODLEVEL_AUTO;
};

class KIV_API CInstancingLODModel3d : public CLODModel3d {
 public:
  static constexpr uint32 kClassId = 0x882424B3u;
  explicit CInstancingLODModel3d(const char* name = "") : CLODModel3d(name, kClassId) {}
  // Chooses every instance's level for the cameras (here: counted).
  void PrepareForRendering(const std::vector<CCamera*>& cameras) {
    (void)cameras;
    ++m_prepared;
  }
  int GetPrepareCount() const { return m_prepared; }
  // A static model keeps the levels it was prepared with.
  void SetStatic(bool on) { m_static = on; }
  bool IsStatic() const { return m_static; }

  // The instances: the records of its first mesh's instance buffer (none without one). An instance's
  // world matrix comes from its record by the buffer's flags: the full matrix (0x40), else the
  // position with a uniform scale (0x800), else position, rotation and scale composed.
  int GetInstanceCount() const;
  // False (out untouched) for an index outside the instances.
  bool GetInstanceMatrix(int index, float out[16]) const;

 private:
  int m_prepared = 0;
  bool m_static = false;
};

class KIV_API CObjects3dManager {
 public:
  // A new 3D object of the engine class with one reference: a plain object, a LOD model (either
  // model class) or an instancing model; null for another class.
  static CObject3d* Create(uint32 classId, const char* name = "");
};

// 4 x 4 row-major matrices.
KIV_API void MultiplyMatrix(const float* a, const float* b, float* out);
// False (out untouched) for a singular matrix.
KIV_API bool InvertMatrix(const float* m, float* out);

}  // namespace KIV
