#pragma once
// MenuWorld: the 3D world behind the front-end menus (the rider and bike on show). It is made by the
// engine's world registry under kClassId, initialised from the menu's scene descriptor, loads its
// configuration and scenes once, and steps the animation kit's actor instances every frame (the menu
// world is updated only outside races, so the kit steps once per frame).
#include <string>

#include "cameralib/menu/MenuCameraMng.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "kiv/core/Types.h"
#include "renderlib/Base3dWorld.h"

namespace KIV {
class ITexture;
}

class MenuWorld : public RenderLib::Base3dWorld {
 public:
  static constexpr KIV::uint32 kClassId = 0x92D81390u;
  // The instancing level-of-detail models prepared for the view's camera.
  static constexpr KIV::uint32 kInstancingLodClassId = 0x882424B3u;
  // The section switched to mode 1 while the temporary mask runs.
  static constexpr KIV::uint32 kMaskedSectionClassId = 0xBE811119u;
  static constexpr const char* kCameraFile = "Data\\Cameras\\MenuCamera.xml";

  // The registered creator: a new world, or null.
  static KIV::CWorld* Create();

  MenuWorld();
  ~MenuWorld() override;

  KIV::uint32 GetClassID() const override { return kClassId; }

  // Reads the menu's scene descriptor into the file list ("EnvFile", "SeqFile", "ScnFile0",
  // "RenderPipeFile", "AfxFlowFile", "WorldSettings"); the dynamic environment map goes off. False
  // when the descriptor cannot be read.
  bool InitFromScene(const char* scenePath);
  const ResourceManagement::SceneFileTable& GetFiles() const { return m_Files; }

  // Only while the world has no configuration: the configuration from the files of "WorldSettings",
  // "EnvFile" and "RenderPipeFile" with one viewport, one scene per configured scene record named
  // after it, the camera set of kCameraFile with the after-effect categories of "AfxFlowFile"; the
  // world announces "MenuWorld/WorldLoaded". False when no configuration loads.
  bool Load();
  bool IsLoaded() const { return m_bLoaded; }

  // The "Reflection" scene's reflections are reset, the base update runs, then the kit's actor
  // instances step by max(frame time, 0) under the animation lock while the kit runs.
  int Update(float& time, float& frameTime) override;
  // The clear colour of the world settings, the "Static" models prepared for view 0's camera, and
  // the temporary section mask while its frame counter runs.
  int Render(KIV::CRenderDevice* device, void* viewport, float frameTime) override;
  // The base's, then the fixed render settings of every scene view at that index.
  void ApplyViewportSettings(int viewport) override;

  cameralib::CZL_CameraMng* GetCameraManager() override { return &m_Cameras; }
  cameralib::MenuCameraMng& GetMenuCameras() { return m_Cameras; }

  // Runs the temporary section mask for that many rendered frames.
  void StartSectionMask(int frames) { m_iMaskFrames = frames > 0 ? frames : 0; }
  int GetSectionMaskFrames() const { return m_iMaskFrames; }
  // The instancing models of the "Static" category prepared by the last render.
  int GetPreparedModelCount() const { return m_iPreparedModels; }
  // The step the kit got at the last update (negative steps reach it as 0).
  float GetLastKitStep() const { return m_fLastKitStep; }

  // The world's environment cube (a reference is held) and the flag telling it changed.
  void SetEnvironmentCube(KIV::ITexture* texture);
  KIV::ITexture* GetEnvironmentCube() const { return m_pEnvironmentCube; }
  bool IsEnvironmentChanged() const { return m_bEnvironmentChanged; }
  void ClearEnvironmentChanged() { m_bEnvironmentChanged = false; }
  bool IsDynamicEnvMapOn() const { return m_bDynamicEnvMap; }

 private:
  std::string ResolvedPath(const char* label) const;
  // The camera file's camera into the manager's set, the flow file's categories bound to it.
  void LoadCameras();

  ResourceManagement::SceneFileTable m_Files;
  bool m_bStaticLookedUp = false;
  int m_iPreparedModels = 0;
  int m_iMaskFrames = 0;
  bool m_bLoaded = false;
  float m_fLastKitStep = 0.0f;
  int m_iKitInstances = 0;  // logged when it changes
  KIV::ITexture* m_pEnvironmentCube = nullptr;  // counted
  bool m_bEnvironmentChanged = false;
  bool m_bDynamicEnvMap = true;
  cameralib::MenuCameraMng m_Cameras;
};
