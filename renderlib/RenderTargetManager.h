#pragma once
// RenderLib::RenderTargetManager: the render targets of the worlds by index, a settings record (the
// height-map switch) and the camera set-up record handed to every camera of a world.
// PrivateRenderTargetManager::GetShared is the process-wide one, made on first use with targets 0 to
// 6 from the headless render device.
#include "kiv/core/Types.h"

namespace KIV {
class ITexture;
}

namespace RenderLib {

class RenderTargetManager {
 public:
  static constexpr int kTargetCount = 16;

  struct Settings {
    bool heightMap = false;
  };

  RenderTargetManager() = default;
  // Drops the references to its targets.
  virtual ~RenderTargetManager();
  RenderTargetManager(const RenderTargetManager&) = delete;
  RenderTargetManager& operator=(const RenderTargetManager&) = delete;

  // Null for an empty slot or an index outside 0..15.
  KIV::ITexture* GetTexture(int index) const;
  // Holds a reference to the texture (null empties the slot).
  void SetTexture(int index, KIV::ITexture* texture);
  // Fills slots 0..count-1 with new device textures named "RenderTarget<n>".
  void CreateTargets(int count, KIV::uint32 width, KIV::uint32 height);

  Settings& GetSettings() { return m_settings; }
  const KIV::uint64* GetCameraSetup() const { return m_cameraSetup; }
  void SetCameraSetup(KIV::uint64 a, KIV::uint64 b, KIV::uint64 c) {
    m_cameraSetup[0] = a;
    m_cameraSetup[1] = b;
    m_cameraSetup[2] = c;
  }

 private:
  KIV::ITexture* m_targets[kTargetCount] = {};
  Settings m_settings;
  KIV::uint64 m_cameraSetup[3] = {1, 2, 3};
};

class PrivateRenderTargetManager : public RenderTargetManager {
 public:
  static PrivateRenderTargetManager* GetShared();
};

}  // namespace RenderLib
