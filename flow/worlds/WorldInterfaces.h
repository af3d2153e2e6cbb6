#pragma once
// The application's two kinds of movie worlds: UIWorldInterface shows a render world of the engine
// ("MenuWorld", "GameWorld") through its current camera; RTWorldInterface draws into a render texture
// of the movie player's 2D manager ("gauge", "gauge1") through the camera kept for that texture.
#include "flow/worlds/I3dWorld.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/TString.h"

namespace KIV {
class CCamera;
class CEngine;
}  // namespace KIV
class CZL_Z2dManager;

// The matrices of a camera (the projection brought up to date first); identity without one.
KIV::GMatrix CameraViewMatrix(KIV::CCamera* camera);
KIV::GMatrix CameraProjectionMatrix(KIV::CCamera* camera);

class UIWorldInterface : public I3dWorld {
 public:
  // The worlds are those the engine runs; the name picks one.
  UIWorldInterface(KIV::CEngine* engine, const CObjectId& name) : m_pEngine(engine), m_name(name) {}

  KIV::GMatrix GetViewMatrix() override;
  KIV::GMatrix GetProjectionMatrix() override;
  KIV::ITexture* GetRenderTexture() override { return nullptr; }
  // The engine's world whose name has the identifier; null when none.
  KIV::CWorld* GetWorld() override;

 private:
  KIV::CCamera* Camera();

  KIV::CEngine* m_pEngine;
  CObjectId m_name;
};

class RTWorldInterface : public I3dWorld {
 public:
  static constexpr KIV::uint32 kWidth = 512;
  static constexpr KIV::uint32 kHeight = 256;

  // Takes a render texture "RT_Name_<high><low>" of the 2D manager for the identifier, and the camera
  // the manager keeps for it (a camera of its own when the manager has none).
  RTWorldInterface(CZL_Z2dManager* manager, const CObjectId& id);
  // The texture goes back to the 2D manager, an own camera is released.
  ~RTWorldInterface() override;
  RTWorldInterface(const RTWorldInterface&) = delete;
  RTWorldInterface& operator=(const RTWorldInterface&) = delete;

  KIV::GMatrix GetViewMatrix() override { return CameraViewMatrix(m_pCamera); }
  KIV::GMatrix GetProjectionMatrix() override { return CameraProjectionMatrix(m_pCamera); }
  KIV::ITexture* GetRenderTexture() override { return m_pTexture; }
  KIV::CWorld* GetWorld() override { return nullptr; }
  const char* GetTextureName() const { return m_textureName.c_str(); }
  KIV::CCamera* GetCamera() const { return m_pCamera; }
  bool OwnsCamera() const { return m_bOwnsCamera; }

 private:
  KIV::TString<char> m_textureName;
  KIV::ITexture* m_pTexture = nullptr;
  KIV::CCamera* m_pCamera = nullptr;
  bool m_bOwnsCamera = false;
  CObjectId m_id;
  CZL_Z2dManager* m_pManager;
};
