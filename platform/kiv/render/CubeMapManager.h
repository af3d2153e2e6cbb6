#pragma once
// KIV::CCubeMapManager: renders the six faces of a cube texture around a point. Per face two render
// switches, a far value and a background colour are configured; Render aims the manager's face
// camera at each switched-on face in turn (90 degrees, aspect 1), binds the face and hands the camera
// to the face callback, which draws into it. Headless: the faces drawn are counted and logged.
#include <vector>

#include "kiv/core/Types.h"
#include "kiv/render/OOBoundingBox.h"

namespace KIV {

class CCamera;
class CObject3d;
class CRenderDevice;
class ITexture;

class KIV_API CCubeMapManager {
 public:
  using FaceCallback = int (*)(void* user, CRenderDevice* device, CCamera* camera, int face);
  struct Config {
    bool faceSwitches[6][2] = {{true, true}, {true, true}, {true, true}, {true, true}, {true, true}, {true, true}};
    float farValue = 50.0f;
    uint32 backgroundColor = 0;
  };

  CCubeMapManager() = default;
  ~CCubeMapManager();
  CCubeMapManager(const CCubeMapManager&) = delete;
  CCubeMapManager& operator=(const CCubeMapManager&) = delete;

  // False without a cube texture; the textures gain a reference.
  bool Initialize(CRenderDevice* device, ITexture* cube, ITexture* depth);
  void Uninitialize();
  bool IsInitialized() const { return m_cube != nullptr; }
  void SetRenderToFaceCallback(FaceCallback callback, void* user) {
    m_callback = callback;
    m_user = user;
  }
  Config& TempGetConfig() { return m_config; }
  // The faces whose both switches are on, around the box's centre, in face order; the number drawn.
  int Render(CRenderDevice* device, const std::vector<CObject3d*>& objects, const COOBoundingBox& box);
  // The view axes of face f (rows right, up, forward) as the cube faces are laid out.
  static void FaceAxes(int face, float right[3], float up[3], float forward[3]);

  int GetFaceRenderCount(int face) const { return face >= 0 && face < 6 ? m_faceRenders[face] : 0; }
  int GetLastRenderedFaces() const { return m_lastFaces; }
  CCamera* GetFaceCamera() const { return m_camera; }

 private:
  ITexture* m_cube = nullptr;   // counted
  ITexture* m_depth = nullptr;  // counted
  CCamera* m_camera = nullptr;  // counted
  FaceCallback m_callback = nullptr;
  void* m_user = nullptr;
  Config m_config;
  int m_faceRenders[6] = {0, 0, 0, 0, 0, 0};
  int m_lastFaces = 0;
};

}  // namespace KIV
