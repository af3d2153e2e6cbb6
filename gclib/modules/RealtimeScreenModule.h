#pragma once
// GraphicModule::RealtimeScreenModule: track objects marked as screens show a live picture: their
// materials take the "RTScreen" render target, and the pass that draws that picture runs only while
// a camera is near one of the screens.
#include <vector>

#include "gclib/modules/GraphicModule.h"
#include "genericlib/CObjectId.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace RenderLib {
class Base3dWorld;
class CWorldRenderSection;
class CWorldScene;
}  // namespace RenderLib

namespace GraphicModule {

class RealtimeScreenModule : public IGraphicModule {
 public:
  static constexpr KIV::uint64 kClassId = ClassIds::kRealtimeScreenModule;
  static constexpr int kScreenTarget = 64;  // "RTScreen"
  static constexpr KIV::uint32 kTextureSemantic = 0x264084FEu;
  static constexpr KIV::uint32 kScaleSemantic = 0x22261E2Cu;

  // Reflected as "RealtimeScreenModule::Configuration".
  struct Configuration {
    static KIV::Metadata::Class* GetMetadata();
    CObjectId m_RaceSceneId{"RaceScene"};
    CObjectId m_RenderSectionId{"BlitRealTimeScreen"};
    CObjectId m_PropertyName{"TextureSwitch"};
    CObjectId m_PropertyValue{"RealtimeScreen"};
    float m_MaxDistance = 500.0f;
  };

  void OnNotify(const HandleParams& params) override;
  bool IsReady() const override { return m_pSection != nullptr; }
  KIV::uint64 GetClassId() const override { return kClassId; }
  void LoadConfig(CZL_XmlElement* element) override;
  void Update(float time, float deltaTime) override;

  // Binds the screen pass and the screens' materials (once: later worlds change nothing).
  void SetWorld(RenderLib::Base3dWorld* world);
  // The split-screen grid's scale for n cameras: (1, 1) for one.
  static void ComputeScale(int cameras, float scale[4]);

  const Configuration& GetConfig() const { return m_Config; }
  int GetScreenCount() const { return static_cast<int>(m_Spheres.size()) / 4; }
  int GetAppliedState() const { return m_iState; }

  static void Register();

 private:
  Configuration m_Config;
  RenderLib::Base3dWorld* m_pWorld = nullptr;
  RenderLib::CWorldRenderSection* m_pSection = nullptr;
  RenderLib::CWorldScene* m_pScene = nullptr;
  std::vector<float> m_Spheres;  // centre x, y, z and radius per screen, in the world
  int m_iState = 0;
  int m_iCountdown = 0;
  int m_iForcedView = -1;
};

}  // namespace GraphicModule
