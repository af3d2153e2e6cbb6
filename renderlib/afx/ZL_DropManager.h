#pragma once
// RenderLib::CZL_DropManager: water drops and dirt splats on the lens of one viewport.
//
// Water drops are born from the camera's forward motion, its upward tilt, splashes and still rain,
// slide under gravity and with the camera, streak when fast and die by age or by leaving the lens.
// Dirt splats are born from splashes and a steady rate and never move. Up to two wiper blades sweep
// both away. Each layer is stamped into the engine's water-drop effect; the composing manager also
// draws the effect onto the frame.
#include "genericlib/math/GVector.h"
#include "kiv/meta/BasicTypes.h"
#include "renderlib/afx/ZL_AbstractAfx.h"

namespace GCLib {
struct WiperItem;
}

namespace KIV {
class AFX_EffectBased_WaterDrops;
class Object;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace RenderLib {

class CZL_DropManager : public CZL_AbstractAfx {
 public:
  static constexpr int kLayerCapacity = 2000;
  static constexpr int kMaxStamps = 4096;

  struct WaterParamGroup {
    float SpeedExitFactor = 6.0f;
    float Friction = 0.1f;
    float InclinationNewDrops = 5.0f;
    float SpeedNewDrops = 5.0f;
    float StillNewDrops = 5.0f;
    float SplashNewDrops = 10.0f;
    KIV::int32 TextureCount = 1;
    float MaxSize = 2.0f;
    float MinSize = 0.3f;
    float Gravity = 0.2f;
    float AirDensity = 0.0f;  // read by nothing
    bool DoRender = false;
    bool DoDropBorn = false;
    bool KillAllOnReset = false;
    float Alpha = 1.0f;
    float SpecularExp = 50.0f;
    float SpecularPower = 0.8f;
    float NormalPersistence = 0.05f;
    float AlphaPersistence = 0.1f;
    float DistortionConstant = 0.2f;
    float Noise = 0.008f;
    bool KillWhenExitBounds = true;
    float MaxLife = 0.0f;
    KIV::GString WaterDropName{"waterdrop"};

    void BlendTowards(const WaterParamGroup& other, float t);
    void CopyLayered(const WaterParamGroup& other);
    static KIV::Metadata::Class* GetMetadata();
  };

  struct DirtParamGroup {
    float StillNewDrops = 0.0f;
    float SplashNewDrops = 100.0f;
    float MinSize = 1.0f;
    float MaxSize = 2.0f;
    KIV::int32 TextureCount = 1;
    bool DoRender = false;
    bool DoDropBorn = false;
    bool KillAllOnReset = false;
    float Alpha = 1.0f;
    float Decay = 0.01f;
    float MaxLife = -1.0f;
    KIV::GString DirtDropName{"dirtdrop"};

    void BlendTowards(const DirtParamGroup& other, float t);
    void CopyLayered(const DirtParamGroup& other);
    static KIV::Metadata::Class* GetMetadata();
  };

  // A wiper blade of the vehicle, in lens coordinates.
  struct WiperBlade {
    float pivot[2] = {0.0f, 0.0f};
    float start[2] = {0.0f, 0.0f};  // offsets from the pivot
    float end[2] = {0.0f, 0.0f};
    float angle = 0.0f;      // radians
    float direction = 1.0f;  // the sweep: positive or not
    bool active = false;
    const GCLib::WiperItem* item = nullptr;
  };

  // Where a blade lies this frame and where it lay the frame before.
  struct WiperSegment {
    float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
    float px1 = 0.0f, py1 = 0.0f, px2 = 0.0f, py2 = 0.0f;
    bool active = false;
  };

  // A drop on the lens: position in [-1, 1] (y down), velocity per second, its cell of the drop
  // texture, its size (negative: a free slot) and age.
  struct LensDrop {
    float x = 0.0f, y = 0.0f;
    float vx = 0.0f, vy = 0.0f;
    float left = 0.0f, top = 0.0f, right = 1.0f, bottom = 1.0f;
    float size = -1.0f;
    float age = 0.0f;
  };

  struct DropLayer {
    int count = 0;
    float carry = 0.0f;
    KIV::int32 random = 0;
    LensDrop drops[kLayerCapacity];
    const WiperSegment* segments = nullptr;
    KIV::AFX_EffectBased_WaterDrops* effect = nullptr;  // the manager's

    // Every slot free.
    void Empty();
    // Uniform in [0, 0.9999).
    float Uniform();
    // Moves a drop touching an active blade to the blade's tip at half size; true when one did.
    bool Wipe(LensDrop& drop) const;
    // Stamps the live drops (with trails above a speed threshold); at most kMaxStamps + 1 stamps.
    void Draw(float threshold, float alpha) const;
  };

  CZL_DropManager();
  ~CZL_DropManager() override;

  void Advance(KIV::CCamera*, float) override {}
  void Render(KIV::CRenderDevice* device, KIV::CCamera* camera, KIV::SViewport* viewport, KIV::uint32 index,
              KIV::uint32 count) override;
  // Requested values take effect, the blades move, a requested reset runs.
  void Update() override;

  // A new engine effect, both layers empty and bound, no blades.
  void Initialize();
  void Release();
  // The vehicle's blades (not owned).
  void SetWipers(const WiperBlade* first, const WiperBlade* second);
  const WiperBlade* GetWiper(int index) const { return m_pBlades[index & 1]; }
  // Objects the game world hands over, kept alive while held.
  void SetExtraReferences(KIV::Object* first, KIV::Object* second);
  // The windscreen objects the drops are drawn on (first, second; null when not set).
  KIV::Object* GetExtraReference(int i) const { return i >= 0 && i < 2 ? m_pExtra[i] : nullptr; }
  KIV::AFX_EffectBased_WaterDrops* GetEffect() const { return m_pEffect; }
  const DropLayer& GetWaterLayer() const { return m_Water; }
  const DropLayer& GetDirtLayer() const { return m_Dirt; }
  DropLayer& GetWaterLayer() { return m_Water; }
  DropLayer& GetDirtLayer() { return m_Dirt; }
  const WiperSegment& GetSegment(int i) const { return m_Segments[i]; }
  KIV::uint32 GetCurrentMask() const { return m_CurrentMask; }
  // Both layers' random states (tests and reproducible runs).
  void SeedLayers(KIV::int32 seed);

  // The configuration's drops; composing: this manager draws the composed layers (the scene's first
  // drop manager of a viewport).
  void SetWaterParams(const WaterParamGroup& params, bool composing) {
    m_WaterParams = params;
    m_bComposing = composing;
  }
  void SetFrameTime(float frameTime) { m_fFrameTime = frameTime; }
  // The drops restart around the camera's new position.
  void Restart(const KIV::GVector3& cameraPosition) {
    m_bReset = true;
    m_ResetCameraPosition = cameraPosition;
  }

  WaterParamGroup m_WaterParams;
  DirtParamGroup m_DirtParams;
  KIV::uint32 m_RequestedMask = 0xffff;  // bit 0 water, bit 1 dirt
  bool m_bReset = false;
  bool m_bComposing = true;
  KIV::GVector3 m_ResetCameraPosition;
  float m_fRequestedSplash = 0.0f;
  float m_fRequestedVisibility = 1.0f;
  float m_fFrameTime = 0.0f;

 private:
  void RenderDrops(KIV::CRenderDevice* device, KIV::CCamera* camera);
  void Simulate(KIV::CCamera* camera);
  void StepWater(float dt, float splash, const KIV::GVector3& d, const float* m);
  void StepDirt(float dt, float splash);
  void ResetDrops();
  bool WaterOn() const { return m_WaterParams.DoRender && (m_CurrentMask & 1u) != 0; }
  bool DirtOn() const { return m_DirtParams.DoRender && (m_CurrentMask & 2u) != 0; }

  DropLayer m_Water;
  DropLayer m_Dirt;
  const WiperBlade* m_pBlades[2] = {nullptr, nullptr};
  WiperSegment m_Segments[2];
  KIV::uint32 m_CurrentMask = 0xffff;
  KIV::AFX_EffectBased_WaterDrops* m_pEffect = nullptr;
  KIV::Object* m_pExtra[2] = {nullptr, nullptr};
  KIV::GVector3 m_PreviousCameraPosition;
  float m_fSplash = 0.0f;
  float m_fVisibility = 1.0f;
};

}  // namespace RenderLib
