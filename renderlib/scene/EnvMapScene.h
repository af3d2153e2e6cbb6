#pragma once
// RenderLib::CEnvMapScene: renders its passes into the faces of the environment cube map around a
// point its owner moves, a few faces per frame, the static objects of each face limited to those the
// visibility world sees from there. Face choice, box and caster lists are double-buffered: the update
// step writes one set, the synchronisation step swaps them and the render reads the other.
#include <vector>

#include "kiv/core/Hash.h"
#include "kiv/core/Types.h"
#include "kiv/render/CubeMapManager.h"
#include "kiv/render/OOBoundingBox.h"
#include "renderlib/scene/WorldScene.h"

namespace RenderLib {

class CEnvMapScene : public CWorldScene {
 public:
  static constexpr KIV::uint32 kClassId = KIV::Hash32("EnvMap");
  static constexpr int kFaceCount = 6;
  static constexpr KIV::uint8 kAllFaces = 63;
  // The object categories of environment casters and of objects left out of the main render.
  static constexpr KIV::uint32 kEnvCastBit = 0x100000u;
  static constexpr KIV::uint32 kNotMainRenderBit = 0x80000u;

  CEnvMapScene();
  ~CEnvMapScene() override;
  // False without the "Environment" target group, target 14, or when the cube renderer does not
  // start on targets 14 and 15.
  bool Initialize(KIV::CRenderDevice* device, KIV::CThreadManager* threads, PrivateRenderTargetManager* targets,
                  Base3dWorld* world, const char* params) override;
  // The face choice, the base update, then the faces' visibility (on the world's scheduler when it runs).
  int UpdateVisibility(float time, float frameTime) override;
  // The base step, the roles exchanged, the static range found once and the face arrays filled.
  int UpdateSections() override;
  // The faces of the read role around the read role's box.
  int Render(KIV::CRenderDevice* device, float time, float frameTime) override;

  // The owner's cube-map position goes into the write role's box.
  void SetEnvMapPosition(const KIV::GVector3& point);
  // The faces counter, counter + period, ... below 6 (all six after a camera cut of viewport 0).
  void SelectFaces();
  void ComputeFaceVisibility();
  static bool IsEnvMapCaster(const KIV::CObject3d* object);
  // The world's environment: faces per frame as a period and the far distance.
  void SetFacePeriod(int period) { m_period = period < 1 ? 1 : (period > 6 ? 6 : period); }
  void SetFarDistance(float distance);

  int GetFacePeriod() const { return m_period; }
  int GetFaceCounter() const { return m_counter; }
  KIV::uint8 GetWriteMask() const { return m_masks[m_write]; }
  KIV::uint8 GetReadMask() const { return m_masks[m_read]; }
  const KIV::COOBoundingBox& GetReadBox() const { return m_boxes[m_read]; }
  const KIV::COOBoundingBox& GetWriteBox() const { return m_boxes[m_write]; }
  float GetFarDistance() const { return m_fFar; }
  int GetStaticFirst() const { return m_first; }
  int GetStaticLast() const { return m_last; }
  int GetFaceVisibilityRuns() const { return m_visibilityRuns; }
  const std::vector<KIV::uint32>& GetFaceCasters(int face) const { return m_faceCasters[face]; }
  const std::vector<KIV::uint8>& GetFaceVisibility(int face) const { return m_faceVisibility[face]; }
  KIV::CCubeMapManager& GetCubeMapManager() { return m_cubeMap; }
  KIV::CCamera* GetCubeCamera() const { return m_pCubeCamera; }

 private:
  static int RenderFace(void* scene, KIV::CRenderDevice* device, KIV::CCamera* camera, int face);
  static void FaceVisibilityTask(void* scene);
  void PlaceCubeCamera(int face, const KIV::GVector3& centre);
  void FindStaticRange();
  void ResetFaces();

  KIV::CCubeMapManager m_cubeMap;
  KIV::CCamera* m_pCubeCamera = nullptr;  // counted
  float m_fFar = 50.0f;
  KIV::COOBoundingBox m_boxes[2];
  KIV::uint8 m_masks[2] = {kAllFaces, kAllFaces};
  int m_write = 0;
  int m_read = 1;
  int m_counter = 0;
  int m_period = 3;
  int m_first = -1;
  int m_last = -1;
  bool m_bRangeChanged = false;
  std::vector<KIV::uint8> m_casterBytes;
  std::vector<KIV::uint32> m_faceCasters[kFaceCount];
  std::vector<KIV::uint8> m_faceVisibility[kFaceCount];
  float m_frameTimes[2] = {0.0f, 0.0f};
  int m_visibilityRuns = 0;
  bool m_bInitialized = false;
  Base3dWorld* m_pWorldForTasks = nullptr;
};

}  // namespace RenderLib
