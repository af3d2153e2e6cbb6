/*
 * Shows a live picture on marked objects of a world and decides when the render section behind it
 * has to run. LoadConfig must come first, because the ids it stores are what SetWorld searches for
 * once the world notification arrives. SetWorld then hands the shared render target to the marked
 * materials and keeps one world-space sphere per screen. Update compares the cameras with those
 * spheres and switches the section in the race scene when the answer changes.
 */
#include "gclib/modules/RealtimeScreenModule.h"

#include <cmath>
#include <cstddef>

#include "gclib/modules/ModuleConfig.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/Camera.h"
#include "kiv/render/RenderObjects.h"
#include "renderlib/WorldRenderSection.h"
#include "renderlib/WorldScene.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/world/Base3dWorld.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace GraphicModule {

namespace {
const KIV::LogContext& ScreenLog() {
  static const KIV::LogContext log("/GCLib/Modules/RealtimeScreen");
  return log;
}
}  // namespace

KIV::Metadata::Class* RealtimeScreenModule::Configuration::GetMetadata() {
  using C = Configuration;
  return DescribeClass<C, 5>({"RealtimeScreenModule::Configuration"}, [](ClassProperties& p) {
    p.Add<CObjectId>("m_RaceSceneId", offsetof(C, m_RaceSceneId), sizeof(CObjectId));
    p.Add<CObjectId>("m_RenderSectionId", offsetof(C, m_RenderSectionId), sizeof(CObjectId));
    p.Add<CObjectId>("m_PropertyName", offsetof(C, m_PropertyName), sizeof(CObjectId));
    p.Add<CObjectId>("m_PropertyValue", offsetof(C, m_PropertyValue), sizeof(CObjectId));
    p.Add<GReal>("m_MaxDistance", offsetof(C, m_MaxDistance), sizeof(float));
  });
}

void RealtimeScreenModule::Register() {
  ModuleRegistry::Instance().Register(kClassId, []() -> IGraphicModule* { return new RealtimeScreenModule(); });
}

void RealtimeScreenModule::LoadConfig(CZL_XmlElement* element) {
  const std::unique_ptr<Configuration> config = ReadModuleConfig<Configuration>(element);
  m_Config = *config;
  // A distance that does not read as a number would keep the pass on or off for ever.
  if (!std::isfinite(m_Config.m_MaxDistance)) m_Config.m_MaxDistance = 500.0f;
}

void RealtimeScreenModule::OnNotify(const HandleParams& params) {
  // The cast yields null for a world that is not a Base3dWorld, and SetWorld returns on null, so
  // such a world leaves the module unbound.
  if (params.m_iCode == kWorldSet) SetWorld(dynamic_cast<RenderLib::Base3dWorld*>(reinterpret_cast<KIV::CWorld*>(params.m_Argument)));
}

void RealtimeScreenModule::ComputeScale(int cameras, float scale[4]) {
  scale[0] = scale[1] = 1.0f;
  scale[2] = scale[3] = 0.0f;
  if (cameras <= 1) return;
  // The search starts near the square root and widens until the columns divide the cameras evenly,
  // at the latest when they equal the cameras. Two cameras give 1 column and 2 rows, scale (1,
  // 0.5); three start at 2 and end at 3 columns and 1 row, scale (1/3, 1); four give 2 by 2, scale
  // (0.5, 0.5).
  int columns = static_cast<int>(static_cast<float>(static_cast<int>(std::sqrt(static_cast<float>(cameras + 1)))) + 0.001f);
  if (columns < 1) columns = 1;
  while (cameras % columns != 0) ++columns;
  const int rows = cameras / columns;
  scale[0] = 1.0f / static_cast<float>(columns);
  scale[1] = 1.0f / static_cast<float>(rows);
}

void RealtimeScreenModule::SetWorld(RenderLib::Base3dWorld* world) {
  // The found section marks the module as bound. A world without that section leaves it null, so a
  // later world gets another try.
  if (m_pSection != nullptr || world == nullptr) return;
  m_pWorld = world;
  m_pSection = world->FindRenderSection(m_Config.m_RenderSectionId.ToUInt64());
  if (m_pSection == nullptr) return;
  const int cameras = world->GetNumberOfCameras();
  float scale[4];
  ComputeScale(cameras, scale);
  RenderLib::PrivateRenderTargetManager* targets = RenderLib::PrivateRenderTargetManager::GetShared();
  KIV::ITexture* picture = targets != nullptr ? targets->GetTarget(kScreenTarget) : nullptr;
  KIV::TManager<KIV::CObject3d>& objects = world->GetObjects();
  for (int i = 0; i < objects.GetSize(); ++i) {
    KIV::CObject3d* object = objects.GetAt(i);
    if (object == nullptr) continue;
    const char* value = nullptr;
    for (int p = 0; p < object->GetPropertyCount() && value == nullptr; ++p) {
      const auto& property = object->GetPropertyAt(p);
      // Names are compared as ids, and the loop ends at the first property with the wanted name; a
      // later one of the same name is not looked at.
      if (CObjectId(property.first.c_str()) == m_Config.m_PropertyName) value = property.second.c_str();
    }
    if (value == nullptr || KIV::Hash64(value) != m_Config.m_PropertyValue.ToUInt64()) continue;
    bool first = true;
    for (int m = 0; m < object->GetMeshCount(); ++m) {
      KIV::CMesh* mesh = object->GetMeshAt(m);
      if (mesh == nullptr) continue;
      for (int k = 0; k < mesh->GetMaterialCount(); ++k) {
        KIV::Material* material = mesh->GetMaterialAt(k);
        if (material == nullptr) continue;
        material->SetResource(kTextureSemantic, picture);
        // With one camera the material keeps the scale it already has.
        if (cameras > 1) material->SetParameter(kScaleSemantic, scale);
        // The picture goes to each material, but the sphere is stored once per object, at its
        // first material. An object without materials adds none and is not counted as a screen.
        if (first) {
          first = false;
          float matrix[16];
          object->ComputeWorldMatrix(matrix);
          const float* s = object->GetLocalBoundingSphere();
          float centre[3];
          KIV::TransformPoint(matrix, s, centre);
          float axis = 0.0f;
          for (int r = 0; r < 3; ++r) {
            const float length = std::sqrt(matrix[r * 4] * matrix[r * 4] + matrix[r * 4 + 1] * matrix[r * 4 + 1] +
                                           matrix[r * 4 + 2] * matrix[r * 4 + 2]);
            // The longest matrix row is the largest axis scale, so the sphere still encloses an
            // unevenly scaled object: rows of length 1, 2 and 1 turn a radius of 3 into 6.
            if (length > axis) axis = length;
          }
          m_Spheres.insert(m_Spheres.end(), {centre[0], centre[1], centre[2], s[3] * axis});
        }
      }
    }
  }
  ScreenLog().Info("%d realtime screen(s) show target %d (%s), %d camera(s)", GetScreenCount(), kScreenTarget,
                   picture != nullptr ? "present" : "missing", cameras);
}

void RealtimeScreenModule::Update(float, float) {
  if (m_pSection == nullptr || m_pWorld == nullptr) return;
  // The scene is looked up again in each update until it is found; no state is recorded before
  // that.
  if (m_pScene == nullptr) m_pScene = m_pWorld->FindScene(m_Config.m_RaceSceneId.ToUInt64());
  if (m_pScene == nullptr) return;
  // Wanted is -1 or 1 while the applied state starts at 0, so the first update that has a scene
  // applies a state in either case. Without spheres it stays -1 and the section is turned off.
  int wanted = -1;
  for (KIV::CCamera* camera : m_pWorld->GetCameras()) {
    if (camera == nullptr || wanted > 0) continue;
    const float* m = camera->GetCachedWorldMatrix();
    for (size_t s = 0; s + 3 < m_Spheres.size(); s += 4) {
      const float dx = m[12] - m_Spheres[s], dy = m[13] - m_Spheres[s + 1], dz = m[14] - m_Spheres[s + 2];
      // The distance counts from the sphere's surface, not its centre: with a radius of 10 and a
      // maximum of 500 the pass runs for a camera closer than 510 to the centre. Comparing squares
      // spares the root.
      const float reach = m_Spheres[s + 3] + m_Config.m_MaxDistance;
      if (dx * dx + dy * dy + dz * dz < reach * reach) {
        wanted = 1;
        break;
      }
    }
  }
  if (wanted == m_iState) return;
  m_iState = wanted;
  for (int i = 0; i < m_pScene->GetSectionCount(); ++i) {
    RenderLib::CWorldRenderSection* section = m_pScene->GetSectionAt(i);
    if (section == nullptr || section->GetNameId() != m_Config.m_RenderSectionId.ToUInt64()) continue;
    m_pScene->SetRenderSectionEnabled(i, wanted > 0 ? 3u : 0u);
    ScreenLog().Info("the screen pass is %s", wanted > 0 ? "on: a camera is near a screen" : "off: no camera near a screen");
    break;
  }
}

}  // namespace GraphicModule
