/*
 * Renders the world's sections for a dynamic reflection and hands the resulting colour texture to
 * the device as the reflection map. Initialize checks that the targets exist and takes counted
 * references to one of two sets of four textures; UpdateSections exchanges the set when another
 * quality was requested. Render sets up the camera, culls, clears, draws the matching sections and
 * lets DrawCloudShadows write into the alpha channel. While it draws, the low-resolution texture
 * serves as the reflection map, because the colour texture is then the target.
 */
#include "renderlib/scene/ReflectionScene.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <strings.h>

#include "kiv/render/Buffers.h"
#include "kiv/render/Camera.h"
#include "kiv/render/DirectionalLight.h"
#include "kiv/render/RenderContexts.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/VertexBuffer.h"
#include "kiv/render/World.h"
#include "kiv/render/afx/AfterFX.h"
#include "renderlib/RenderFunction.h"
#include "renderlib/RenderLibLog.h"
#include "renderlib/WorldRenderSection.h"
#include "renderlib/passes/AfterEffectSupport.h"
#include "renderlib/passes/SkyPasses.h"
#include "renderlib/scene/Lighting.h"
#include "renderlib/scene/SceneEnvSettings.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/targets/RenderTargetConfigurationXML.h"
#include "renderlib/targets/RenderTargetSet.h"
#include "renderlib/world/Base3dWorld.h"

namespace RenderLib {

namespace {

constexpr int kReflectionBlurTarget = 24;
constexpr KIV::uint32 kReflectionDepthInverter = 0x1E3DDF92u;
// The hash of the parameter's name with its top bit cleared. DrawCloudShadows tries this id beside
// kCloudShadowUVParam, since a material may hold the value under either.
constexpr KIV::uint32 kCloudShadowUVByName = KIV::Hash32("g_cloudsShadowUVScaleOffset") & 0x7FFFFFFFu;

// The smallest power of two not below value: 5 gives 8, 8 stays 8, and 0 or less gives 1. The cap
// ends the loop at 1 << 20 before the shift could overflow.
int NextPowerOfTwo(int value) {
  int p = 1;
  while (p < value && p < (1 << 20)) p <<= 1;
  return p;
}

}  // namespace

CReflectionScene::CReflectionScene() { m_classId = kClassId; }

// Gives back every counted reference taken in this class: the four textures, the depth inverter
// and the two shadow buffers.
CReflectionScene::~CReflectionScene() {
  ReleaseTextures();
  KIV::SafeRelease(m_pDepthInverter);
  KIV::SafeRelease(m_pShadowVertices);
  KIV::SafeRelease(m_pShadowIndices);
}

// The loops run over references so that the members themselves are changed. An id of -1 marks a
// slot without a target.
void CReflectionScene::ReleaseTextures() {
  for (KIV::ITexture*& texture : m_textures) KIV::SafeRelease(texture);
  for (int& id : m_textureIds) id = -1;
}

// Replaces the texture set: 1 selects the best targets, any other value the normal ones. The slot
// order is fixed, as Render reads 0 as colour, 1 as depth-stencil, 2 as low resolution and 3 as
// linear depth. A target that isn't there leaves a null slot, which Render checks for.
void CReflectionScene::TakeTextures(int quality) {
  ReleaseTextures();
  const int* ids = quality == 1 ? kBestTargets : kNormalTargets;
  PrivateRenderTargetManager* targets = GetTargets();
  for (int i = 0; i < 4; ++i) {
    m_textureIds[i] = ids[i];
    KIV::ITexture* texture = targets != nullptr ? targets->GetTarget(ids[i]) : nullptr;
    // The scene's own reference, given back by ReleaseTextures.
    if (texture != nullptr) texture->AddRef();
    m_textures[i] = texture;
  }
  m_quality = quality;
}

bool CReflectionScene::Initialize(KIV::CRenderDevice* device, KIV::CThreadManager* threads,
                                  PrivateRenderTargetManager* targets, Base3dWorld* world, const char* params) {
  // Tested before the base class is initialized, so a configuration without this group leaves the
  // scene untouched.
  if (targets == nullptr || !targets->GetConfiguration()->HasTarget(kGroupDynamicReflection)) {
    RenderLibLog().Warning("reflection scene: the \"DynamicReflection\" targets are off");
    return false;
  }
  if (!CWorldScene::Initialize(device, threads, targets, world, params)) return false;
  // Drops the effect of an earlier Initialize, so the call can be repeated without losing a
  // reference.
  KIV::SafeRelease(m_pDepthInverter);
  m_pDepthInverter = CreateEngineEffect<KIV::AFX_EffectBased_DepthInverter>(kReflectionDepthInverter);
  if (m_pDepthInverter == nullptr) {
    RenderLibLog().Warning("reflection scene: no depth inverter");
    return false;
  }
  m_pDepthInverter->Initialize(targets->GetTarget(kReflectionBlurTarget));
  m_pDepthInverter->SetFlags(true, false);
  // The comparison ignores case; null or any other text selects the normal set.
  const bool best = params != nullptr && strcasecmp(params, "BestReflection") == 0;
  TakeTextures(best ? 1 : 2);
  // Makes the next Render blacken the low-resolution texture before its passes sample it.
  m_bFirstRender = true;
  return true;
}

int CReflectionScene::UpdateSections() {
  const int result = CWorldScene::UpdateSections();
  // The exchange waits for this step instead of happening at the request, so Render finds one
  // complete set. A request for the current quality costs nothing, and 0 means that none is
  // pending.
  if (m_requestedQuality != 0 && m_requestedQuality != m_quality) TakeTextures(m_requestedQuality);
  m_requestedQuality = 0;
  return result;
}

// Makes room for the given number of quads and returns whether the buffers exist. New buffers are
// created before the old ones are released, so a failure leaves the old pair and its capacity as
// they were.
bool CReflectionScene::ReserveCloudShadows(KIV::CRenderDevice* device, int clouds) {
  if (clouds <= m_shadowCapacity) return m_pShadowVertices != nullptr;
  if (device == nullptr) return false;
  // Growing by powers of two avoids a new pair for each added cloud: 5 clouds give a capacity of
  // 8, with 32 vertices and 48 indices.
  const int capacity = NextPowerOfTwo(clouds);
  static const KIV::VertexElement kShadowLayout[] = {{KIV::kVertexTypeFloat3, KIV::kVertexUsagePosition, 0},
                                                     {KIV::kVertexTypeColor, KIV::kVertexUsageColor, 0},
                                                     {KIV::kVertexTypeFloat2, KIV::kVertexUsageTexCoord, 0},
                                                     KIV::kVertexElementEnd};
  KIV::IVertexBuffer* vertices =
      device->CreateVertexBuffer(KIV::kVertexBufferClass, static_cast<KIV::uint32>(capacity) * 4u, kShadowLayout, 0);
  KIV::CIndexBuffer* indices =
      device->CreateIndexBuffer(static_cast<KIV::uint32>(capacity) * 6u, KIV::CIndexBuffer::kFormatIndex16);
  // Both or neither: if one creation fails the other buffer is released too, which keeps the pair
  // the same size.
  if (vertices == nullptr || indices == nullptr) {
    KIV::SafeRelease(vertices);
    KIV::SafeRelease(indices);
    return false;
  }
  KIV::SafeRelease(m_pShadowVertices);
  KIV::SafeRelease(m_pShadowIndices);
  m_pShadowVertices = vertices;
  m_pShadowIndices = indices;
  m_shadowCapacity = capacity;
  return true;
}

// Projects each active cloud along the sun's direction onto the plane y = 0 and draws it as a
// square in the alpha of the bound target, with the scene box stretched over the whole target. The
// materials' mapping is set before the test for active clouds, so it is in place even when there
// is nothing to draw.
void CReflectionScene::DrawCloudShadows(KIV::CRenderDevice* device) {
  Base3dWorld* world = GetWorld();
  if (world == nullptr) return;
  auto* clouds = dynamic_cast<CloudRenderSection*>(world->FindRenderSection(KIV::Hash64("CloudSection")));
  if (clouds == nullptr) return;
  // The race's reflection bounds are the box the shadows are mapped over, unless one was given.
  if (m_sceneBox.IsEmpty() && HasBounds()) {
    m_sceneBox.Set(GetBoundsMin(), GetBoundsMax());
    m_bRecomputeUV = true;
  }
  const float width = m_sceneBox.GetMax()[0] - m_sceneBox.GetMin()[0];
  const float depth = m_sceneBox.GetMax()[2] - m_sceneBox.GetMin()[2];
  // Width and depth are divisors below, so a box that is flat in x or z counts as unusable. The
  // recompute flag then stays set and the mapping is tried again on a later call.
  const bool boxUsable = !m_sceneBox.IsEmpty() && width > 0.0f && depth > 0.0f;
  // The ground's materials map the shadow texture over the scene box (once).
  if (m_bRecomputeUV && boxUsable) {
    // Scale and offset are the two terms of the u = (x - min) / width used for the quads. With x
    // from -100 to 300 the scale is 0.0025 and the offset -0.25, so x = 100 gives 0.25 + 0.25 =
    // 0.5.
    const float uv[4] = {1.0f / width, 1.0f / depth, m_sceneBox.GetMin()[0] / width, m_sceneBox.GetMin()[2] / depth};
    if (KIV::CWorld* source = world->GetSourceWorld()) {
      KIV::TManager<KIV::Material>& materials = source->GetMaterials();
      for (int i = 0; i < materials.GetSize(); ++i) {
        KIV::Material* material = materials.GetAt(i);
        for (KIV::uint32 semantic : {kCloudShadowUVParam, kCloudShadowUVByName}) {
          // A material has two kinds of parameter store, and each is written only where it knows
          // the id.
          if (material->HasParam(semantic)) material->SetParamRaw(semantic, uv, sizeof uv);
          if (material->HasParameter(semantic)) material->SetParameter(semantic, uv);
        }
      }
    }
    m_bRecomputeUV = false;
  }
  const SceneEnvSettings* env = world->GetEnvironment();
  const float intensity = env != nullptr ? env->Lighting.DefaultLighting.CloudShadowIntensity : 0.0f;
  const std::vector<int>& active = clouds->GetActiveClouds();
  const int count = static_cast<int>(active.size());
  if (count == 0 || clouds->GetShadowTexture() == nullptr || intensity == 0.0f || !boxUsable) return;
  if (!ReserveCloudShadows(device, count)) return;
  // Without a main light the shadows fall straight down, directly below their clouds.
  float d[3] = {0.0f, -1.0f, 0.0f};
  if (KIV::CDirectionalLight* sun = world->GetMainLight()) {
    const float* f = sun->GetForward();
    for (int a = 0; a < 3; ++a) d[a] = f[a];
  }
  if (std::fabs(d[1]) < 1e-4f) return;  // a grazing sun throws no shadow on the box
  // Clamped before the cast, because converting a negative or too large float to an unsigned
  // integer is undefined. An intensity of 0.5 gives 127, placed in the top byte above white.
  const KIV::uint32 alpha = static_cast<KIV::uint32>(std::clamp(intensity * 255.0f, 0.0f, 255.0f));
  const KIV::uint32 colour = (alpha << 24) | 0x00FFFFFFu;
  struct ShadowVertex {
    float position[3];
    KIV::uint32 colour;
    float uv[2];
  };
  auto* vertices = static_cast<ShadowVertex*>(m_pShadowVertices->LockData(KIV::kLockWrite));
  KIV::uint16* indices = m_pShadowIndices->Lock(KIV::kLockWrite);
  // The draw calls below read this list. It is a member so that clear() keeps its storage for the
  // next frame.
  std::vector<KIV::CRenderDevice::Vertex2d>& quads = m_shadowQuads;
  quads.clear();
  quads.reserve(static_cast<size_t>(count) * 4u);
  for (int c = 0; c < count; ++c) {
    const CloudRenderSection::CloudRuntime& cloud = clouds->GetRuntime().List[active[static_cast<size_t>(c)]];
    // The distance along the light to y = 0, positive whichever way the light's y points. For a
    // cloud at height 200 and a direction of (0.6, -0.8, 0) it is 250, which moves the shadow 150
    // along x.
    const float t = std::fabs(cloud.Position.y / d[1]);
    const float px = cloud.Position.x + t * d[0], pz = cloud.Position.z + t * d[2];
    // Half the side of the square, a fifth of the diagonal of Size: 300 by 400 gives 100.
    const float r = std::sqrt(cloud.Size.x * cloud.Size.x + cloud.Size.y * cloud.Size.y) * 0.2f;
    const float corners[4][2] = {{px + r, pz + r}, {px - r, pz + r}, {px - r, pz - r}, {px + r, pz - r}};
    const float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
      const float u = (corners[k][0] - m_sceneBox.GetMin()[0]) / width;
      const float v = (corners[k][1] - m_sceneBox.GetMin()[2]) / depth;
      // From 0..1 to the -1..1 of clip space. The second axis is flipped, as texture v runs down
      // while clip y runs up: the box's smallest z lands at y = 1.
      const float x = 2.0f * u - 1.0f, y = 2.0f * (1.0f - v) - 1.0f;
      if (vertices != nullptr) vertices[c * 4 + k] = {{x, y, 0.0f}, colour, {st[k][0], st[k][1]}};
      quads.push_back({x, y, st[k][0], st[k][1], colour});
    }
    if (indices != nullptr) {
      const KIV::uint16 base = static_cast<KIV::uint16>(c * 4);
      // Two triangles sharing a diagonal; the second cloud gets 4, 5, 6 and 4, 6, 7.
      const KIV::uint16 quad[6] = {base, static_cast<KIV::uint16>(base + 1), static_cast<KIV::uint16>(base + 2),
                                   base, static_cast<KIV::uint16>(base + 2), static_cast<KIV::uint16>(base + 3)};
      for (int k = 0; k < 6; ++k) indices[c * 6 + k] = quad[k];
    }
  }
  if (vertices != nullptr) m_pShadowVertices->UnlockData();
  if (indices != nullptr) m_pShadowIndices->Unlock();
  // Paired with the pop after the draws, so the alpha-only write mask and the disabled depth test
  // don't reach later drawing.
  device->PushRenderStates();
  device->SetRenderState(0, 168, 8);  // colour writes: alpha only
  device->SetRenderState(0, 22, 1);   // culling off
  device->SetRenderState(0, 7, 0);    // depth test off
  device->SetRenderState(0, 14, 0);   // depth writes off
  device->SetRenderState(0, 27, 1);   // blending on
  device->SetRenderState(0, 171, 2);  // blend operation
  device->SetRenderState(0, 19, 1);   // source factor
  device->SetRenderState(0, 20, 1);   // destination factor
  static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The corners are already in clip space, so the transforms must leave them as they are.
  for (int transform = 0; transform < 3; ++transform) device->SetTransform(transform, kIdentity);
  device->SetSamplerState(0, clouds->GetShadowTexture(), 0);
  for (int c = 0; c < count; ++c) {
    device->DrawIndexedPrimitiveUP(3, quads.data() + c * 4, 4, 2, colour, 0);
  }
  device->PopRenderStates();
  ++m_shadowDraws;
}

// Returns 1 when there is nothing to do as well as on success, and 0 when a section's render
// returned anything but 1. The sections after a failed one are still drawn.
int CReflectionScene::Render(KIV::CRenderDevice* device, float time, float frameTime) {
  if ((GetMask() & 2u) == 0 || device == nullptr || GetViewportCount() == 0) return 1;
  Base3dWorld* world = GetWorld();
  const SceneEnvSettings* env = world != nullptr ? world->GetEnvironment() : nullptr;
  const float farPlane = env != nullptr ? env->m_sDynamicReflection.fReflectionCameraFarPlane : 100.0f;
  const float fadingStart = env != nullptr ? env->m_sDynamicReflection.ReflectionFadingStart : 0.8f;
  KIV::ITexture* colour = m_textures[0];
  KIV::ITexture* depthStencil = m_textures[1];
  KIV::ITexture* lowRes = m_textures[2];
  KIV::ITexture* linearDepth = m_textures[3];
  // 1. The reflection camera covers the colour texture and reaches the reflection's far plane.
  KIV::CCamera* camera = GetRenderCamera(0);
  if (camera != nullptr) {
    if (colour != nullptr) {
      camera->SetViewport(0, 0, static_cast<int>(colour->GetWidth()), static_cast<int>(colour->GetHeight()), 0.0f, 1.0f);
    }
    float frustum[6];
    for (int i = 0; i < 6; ++i) frustum[i] = camera->GetFrustumParams()[i];
    const float halfFov = camera->GetVerticalFOVRad() * 0.5f;
    // Pushes the far plane out by the cosine of half the field of view: 100 at 60 degrees becomes
    // about 115.5. The fading below uses the uncorrected 100, so it ends before the camera clips.
    const float correction = halfFov > 0.0f ? 1.0f / std::cos(halfFov) : 1.0f;
    frustum[5] = farPlane * correction;
    camera->SetFrustumParams(frustum);
    camera->UpdateProjMatrix();
  }
  // Culling follows the projection update because that has just changed the far plane.
  CullObjects(0);
  // 2. The previous frame's low-resolution reflection for the passes, faded at the far plane.
  device->SetDynamicReflectionMap(lowRes);
  // With the fallback values the fade runs from 80 to 100.
  device->SetDynamicReflectionFadingParams(farPlane * fadingStart, farPlane);
  // 3. Begin.
  device->BeginScene(GetName().c_str());
  if (KIV::CRenderDevice::LogsKept()) device->LogCall("Scene " + GetName());
  if (camera != nullptr) camera->BeginCameraUpdate(device);
  if (IRenderFunction* pre = GetPreFunction()) pre->Execute(device);
  device->PushRenderTargets();
  int result = 1;
  {
    KIV::CRenderDeviceTargetContext context(device);
    // 4. The low-resolution reflection starts black, once.
    if (m_bFirstRender && lowRes != nullptr) {
      context.SetOnlyTarget(lowRes);
      device->ClearRenderTarget(1u, 0xFF000000u, 1.0f, 0);
      device->Resolve(0x10002u);
      m_bFirstRender = false;
    }
    // 5. Linear depth far, colour black with depth 1, then both bound together.
    if (linearDepth != nullptr) {
      // Cleared on its own because it needs another value than the colour texture, and one clear
      // call takes a single colour.
      context.SetOnlyTarget(linearDepth);
      device->ClearRenderTarget(1u, 0xFFFFFFFFu, 1.0f, 0);
    }
    KIV::ITexture* single[1] = {colour};
    context.SetRenderTargets(single, 1, depthStencil, 0);
    device->ClearRenderTarget(depthStencil != nullptr ? 3u : 1u, 0xFF000000u, 1.0f, 0);
    KIV::ITexture* both[2] = {colour, linearDepth};
    context.SetRenderTargets(both, linearDepth != nullptr ? 2 : 1, depthStencil, 0);
    // 6. The passes for viewport 0.
    const CWorldRenderSection* last = nullptr;
    int passes = 0;
    for (SceneSectionEntry& entry : Entries()) {
      CWorldRenderSection* section = entry.section;
      if ((section->MatchesFlags(entry) & 2u) == 0) continue;
      section->RebuildInputTargets(device, [&](RenderTargetSet& targets) { GetSectionTargets(0, entry, targets); });
      // Lighting is applied only when it differs from that of the section drawn before: sections
      // with lightings A, A, B cause two applications.
      if ((last == nullptr || last->GetLighting() != section->GetLighting()) && world != nullptr) {
        world->ApplySectionLighting(device, section);
      }
      last = section;
      device->SetGlobalTextureLODBias(section->GetMipmapBias());
      if (entry.pre != nullptr) entry.pre->Execute(device);
      LogEntryPass(device, entry, 0);
      if (section->Render(device, camera, 0, EntryVisibility(entry, 0), 0, time, frameTime) != 1) result = 0;
      ++passes;
      if (entry.post != nullptr) entry.post->Execute(device);
      // Undoes the section's own bias before the next one is set up.
      device->ResetGlobalTextureLODBiasToDefault();
    }
    // 7. The clouds' shadows in the alpha, with a single camera only.
    device->SetLightsNum(0);
    const int shadowsBefore = m_shadowDraws;
    if (world != nullptr && world->GetNumberOfCameras() == 1) DrawCloudShadows(device);
    context.Close();
    RENDERLIB_DEBUG("reflection %s: %d passes into %s, cloud shadows %s", GetName().c_str(), passes,
                    colour != nullptr ? colour->GetName() : "-", m_shadowDraws > shadowsBefore ? "drawn" : "none");
  }
  // 8. End: the new reflection for the scenes that follow.
  device->ResetDynamicReflectionFadingParams();
  device->Resolve(0x10006u);
  device->PopRenderTargets();
  if (IRenderFunction* post = GetPostFunction()) post->Execute(device);
  if (camera != nullptr) camera->EndCameraUpdate(device);
  device->EndScene();
  if (KIV::CRenderDevice::LogsKept()) device->LogCall("EndScene " + GetName());
  // Published only after the targets were popped, so the texture isn't sampled while this scene
  // still renders into it.
  device->SetDynamicReflectionMap(colour);
  return result;
}

}  // namespace RenderLib
