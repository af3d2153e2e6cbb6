/*
 * Draws heat shimmer as one textured quad per heat source, over a copy of the scene. Initialize
 * builds the material, the shared quad mesh and the controller, and looks up the mask and noise
 * textures, a search that Refresh repeats until all are found. Sources gather in a write list;
 * Refresh swaps it with the read list, and Render draws from the read list. The active mask links
 * the two: bit 0 says the pass is on, bit 1 that there is something to draw.
 */
#include "renderlib/passes/HeatDistortionPass.h"

#include <cmath>

#include "gamelibs/textures/DrawTexturedQuad.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Effect.h"
#include "kiv/render/HeatDistorsionMaterial.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/RenderContexts.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/VertexBuffer.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/RenderLibLog.h"
#include "renderlib/afx/ZL_Heat.h"
#include "renderlib/passes/AfterEffectSupport.h"

namespace RenderLib {

namespace {

constexpr int kHeatSamplerPointClamp = 0;


}  // namespace

HeatDistortionRenderSection::HeatDistortionRenderSection() : IAfterEffectRenderSection(kClassId) {}

// Each slot holds its own reference, so all are released separately even when both masks are the
// same texture.
HeatDistortionRenderSection::~HeatDistortionRenderSection() {
  delete m_pController;
  KIV::SafeRelease(m_pMaterial);
  KIV::SafeRelease(m_pMesh);
  KIV::SafeRelease(m_pAmbientMask);
  KIV::SafeRelease(m_pParticleMask);
  KIV::SafeRelease(m_pNoise[0]);
  KIV::SafeRelease(m_pNoise[1]);
}

// Returns a mesh whose reference belongs to the caller, or null when the device, the mesh or
// either buffer is missing; whatever was created by then is released first.
KIV::CMesh* HeatDistortionRenderSection::CreateQuadMesh(KIV::CRenderDevice* device, const char* name,
                                                        KIV::Material* material) {
  if (device == nullptr) return nullptr;
  KIV::CMesh* mesh = KIV::CMeshManager::Create(name != nullptr ? name : "");
  if (mesh == nullptr) return nullptr;
  mesh->SetPrimitiveType(kQuadStrip);
  static constexpr KIV::VertexElement kLayout[] = {{KIV::kVertexTypeFloat4, KIV::kVertexUsagePosition, 0},
                                                   {KIV::kVertexTypeFloat2, KIV::kVertexUsageTexCoord, 0},
                                                   KIV::kVertexElementEnd};
  KIV::IVertexBuffer* vertices = device->CreateVertexBuffer(KIV::kVertexBufferClass, 4, kLayout, 0);
  KIV::CIndexBuffer* indices = device->CreateIndexBuffer(4, KIV::CIndexBuffer::kFormatIndex16);
  if (vertices == nullptr || indices == nullptr) {
    KIV::SafeRelease(vertices);
    KIV::SafeRelease(indices);
    mesh->Release();
    return nullptr;
  }
  if (auto* v = static_cast<float*>(vertices->LockData(KIV::kLockWrite))) {
    // (x, y, z, w, u, v): a unit square facing the camera, texture v downwards.
    static constexpr float kQuad[4][6] = {
        {-0.5f, -0.5f, 0, 1, 0, 1}, {-0.5f, 0.5f, 0, 1, 0, 0}, {0.5f, -0.5f, 0, 1, 1, 1}, {0.5f, 0.5f, 0, 1, 1, 0}};
    // Six floats per vertex match the layout of a float4 position and a float2 coordinate, so
    // vertex 2 starts at v[12]. The order is lower left, upper left, lower right, upper right,
    // which a strip turns into two triangles: 0, 1, 2 and 1, 2, 3.
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 6; ++j) v[i * 6 + j] = kQuad[i][j];
    }
    vertices->UnlockData();
  }
  if (KIV::uint16* i = indices->Lock(KIV::kLockWrite)) {
    for (KIV::uint16 k = 0; k < 4; ++k) i[k] = k;
    indices->Unlock();
  }
  mesh->AddVertexBuffer(vertices);
  mesh->SetIndexBuffer(indices);
  if (material != nullptr) mesh->AddMaterial(material);
  // The mesh keeps the buffers from here on; these calls give up only the local references from
  // creation.
  vertices->Release();
  indices->Release();
  return mesh;
}

// Rebuilds the material and mesh on each call but keeps an existing controller. Every failure
// returns -1 and leaves the material or mesh null, which Ready then reports as not drawable.
// Missing textures are no failure, as they may arrive later.
int HeatDistortionRenderSection::Initialize(KIV::CRenderDevice* device, Base3dWorld* world) {
  CWorldRenderSection::Initialize(device, world);
  KIV::CRenderDevice* loader = device != nullptr ? device : KIV::CRenderDevice::GetDefault();
  KIV::SafeRelease(m_pMaterial);
  m_pMaterial = dynamic_cast<KIV::IHeatDistorsionMaterial*>(KIV::CMaterialManager::Create(kMaterialClassId, 0));
  if (m_pMaterial == nullptr) return -1;
  KIV::EffectWrapper* effect = loader->LoadEffect(kEffectFile, KIV::SInitEffectParams::DEFAULT);
  if (effect == nullptr) {
    RenderLibLog().Warning("render section %s: %s does not load", GetName().c_str(), kEffectFile);
    KIV::SafeRelease(m_pMaterial);
    return -1;
  }
  m_pMaterial->BindEffect(effect, 0);
  m_pMaterial->SetTechniqueByName("HeatDistortion");
  // The material holds the effect once bound, so the reference from loading is dropped.
  effect->Release();
  KIV::SafeRelease(m_pMesh);
  m_pMesh = CreateQuadMesh(loader, "HeatDistortion", m_pMaterial);
  if (m_pMesh == nullptr) return -1;
  LookUpTextures();
  m_fTime = 0.0f;
  m_fTimeScale = 0.8f;
  if (m_pController == nullptr) m_pController = new CZL_Heat();
  return 1;
}

// Each mask prefers its own texture and falls back to the shared one, so a world with only
// "HeatMask" fills both slots with it. The noise textures have no fallback. One empty slot among
// the four keeps the search pending, and a name no longer found empties its slot.
void HeatDistortionRenderSection::LookUpTextures() {
  Base3dWorld* world = GetWorld();
  KIV::ITexture* shared = FindWorldTexture(world, "HeatMask");
  KIV::ITexture* ambient = FindWorldTexture(world, "HeatMaskAmbient");
  KIV::ITexture* particle = FindWorldTexture(world, "HeatMaskParticle");
  HoldReference<KIV::ITexture>(m_pAmbientMask, ambient != nullptr ? ambient : shared);
  HoldReference<KIV::ITexture>(m_pParticleMask, particle != nullptr ? particle : shared);
  HoldReference<KIV::ITexture>(m_pNoise[0], FindWorldTexture(world, "HeatNoise01"));
  HoldReference<KIV::ITexture>(m_pNoise[1], FindWorldTexture(world, "HeatNoise02"));
  m_bTexturesPending = m_pAmbientMask == nullptr || m_pParticleMask == nullptr || m_pNoise[0] == nullptr ||
                       m_pNoise[1] == nullptr;
}

CZL_AbstractAfx* HeatDistortionRenderSection::GetEffect(int viewport) const {
  return viewport == 0 ? m_pController : nullptr;
}

void HeatDistortionRenderSection::BindInputs() {
  if (m_pMaterial == nullptr) return;
  m_pMaterial->SetSceneTexture(GetInputTargets().inputColour);
  m_pMaterial->SetSceneDepth(GetInputTargets().inputDepth);
}

bool HeatDistortionRenderSection::Ready() const {
  return m_pMaterial != nullptr && m_pMesh != nullptr && !m_bTexturesPending;
}

// The lists are swapped before the on/off test, so sources submitted while the pass is off are
// dropped rather than piling up. The swap exchanges storage without copying, and the clear leaves
// an empty list for the next frame's sources.
void HeatDistortionRenderSection::Refresh() {
  if (m_bTexturesPending && GetWorld() != nullptr) LookUpTextures();
  m_lists[kReadList].swap(m_lists[kWriteList]);
  m_lists[kWriteList].clear();
  if (IsDisabled() || (GetActiveMask() & 1u) == 0) {
    SetMask(0);
  } else {
    // 3 means on with something to draw; 1 means on but idle, with no sources or a texture
    // missing. Keeping bit 0 set while idle lets a later refresh go back to 3.
    SetMask(Ready() && !m_lists[kReadList].empty() ? 3u : 1u);
  }
  IAfterEffectRenderSection::Refresh();
}

int HeatDistortionRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int, const KIV::uint8*, int,
                                        float, float frameTime) {
  // Leaves before the scene copy as well, so an idle pass writes nothing to its output.
  if ((GetActiveMask() & 2u) == 0 || device == nullptr || !Ready()) return 1;
  // Blending is off so that the copy replaces what the output held. The copy covers the full
  // rectangle because the quads change only the spots they cover.
  device->SetRenderState(KIV::eRenderStateBlend, kAfxBlendState, 0);
  DrawTextureRect(device, GetInputTargets().inputColour, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu,
                  kHeatSamplerPointClamp, false, nullptr);
  BindInputs();
  // Advances once per Render, not per source, so all quads share one clock: with the scale of 0.8,
  // a frame time of 0.02 adds 0.016.
  m_fTime += m_fTimeScale * frameTime;
  float eye[3] = {0.0f, 0.0f, 0.0f};
  if (camera != nullptr) {
    // Elements 12 to 14 are the translation of the camera's world matrix. Without a camera,
    // distances are measured from the origin.
    const float* world = camera->GetWorldMatrix();
    eye[0] = world[12];
    eye[1] = world[13];
    eye[2] = world[14];
  }
  KIV::IVertexBuffer* vertices = m_pMesh->GetVertexBufferAt(0);
  int drawn = 0;
  for (const HeatSource& source : m_lists[kReadList]) {
    const float dx = source.position[0] - eye[0], dy = source.position[1] - eye[1], dz = source.position[2] - eye[2];
    // A source must be strictly nearer than its limit: one offset by (3, 4, 0) is at distance 5,
    // so it draws with a limit of 6 but not with 5. Written as a negated less-than, the test also
    // skips a source whose distance is not a number.
    if (!(std::sqrt(dx * dx + dy * dy + dz * dz) < source.maxDistance)) continue;
    ++drawn;
    m_pMaterial->SetNoiseTextures(m_pNoise[0], m_pNoise[1]);
    m_pMaterial->SetMaskTexture(source.ambient ? m_pAmbientMask : m_pParticleMask);
    // Translation only, in the last row; the quad's size goes separately through SetScale.
    const float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, source.position[0], source.position[1], source.position[2], 1};
    m_pMaterial->SetWorldTransform(transform);
    m_pMaterial->SetSpeed(source.speed);
    m_pMaterial->SetScale(source.scale[0], source.scale[1]);
    m_pMaterial->SetTimeScale(m_fTime);
    m_pMaterial->SetStrength(source.strength);
    // The push and pop enclose each source, so states changed by the material's passes do not
    // carry over to the next one.
    device->PushRenderStates();
    device->SetTransform(0, transform);
    device->SetVertexBuffer(0, vertices);
    device->SetIndexBuffer(m_pMesh->GetIndexBuffer());
    const int passes = m_pMaterial->Begin(device);
    for (int pass = 0; pass < passes; ++pass) {
      m_pMaterial->BeginPass(pass);
      // Four vertices and two primitives, as laid out by CreateQuadMesh.
      device->DrawIndexedPrimitive(static_cast<int>(m_pMesh->GetPrimitiveType()), 0, 0, 4, 0, 2);
      m_pMaterial->EndPass();
    }
    // End is called only when Begin reported passes to run.
    if (passes > 0) m_pMaterial->End();
    device->PopRenderStates();
  }
  RENDERLIB_DEBUG("heat pass %s: %d of %d sources drawn", GetName().c_str(), drawn,
                  static_cast<int>(m_lists[kReadList].size()));
  return 1;
}

}  // namespace RenderLib
