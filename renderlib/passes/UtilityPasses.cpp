/*
 * Draws the small passes of a world: sorted object draws, clears, full-viewport copies, a one-shot
 * capture, an outline and the glows. The object passes, apart from the pulsing one, go through one
 * helper that asks the section's plug-in for a render list and hands it to the shared draw loop.
 * Full-viewport work binds a texture to sampler 0 first and then draws a quad or fullscreen effect
 * that reads it. Shared targets come from the world's target manager, which may be absent, so
 * helpers and passes check for null. Passes that switch targets do so inside a device target
 * context and come back to their own target afterwards. The registration function at the end makes
 * the kinds creatable by class id.
 */
#include "renderlib/passes/UtilityPasses.h"

#include <cmath>

#include "genericlib/MemoryHelpers.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Effect.h"
#include "kiv/render/RenderContexts.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/RenderLibLog.h"
#include "renderlib/scene/SortingPlugIns.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/targets/RenderTargetConfiguration.h"
#include "renderlib/targets/RenderTargetConfigurationXML.h"

namespace RenderLib {

namespace {

// Bits joined with | for ClearRenderTarget: colour together with depth and stencil gives 3.
constexpr KIV::uint32 kPassClearColour = 1;
constexpr KIV::uint32 kPassClearDepthStencil = 2;
constexpr KIV::uint32 kInputDepthResource = 0x0D8FE120u;
// Numbers passed to the target manager's GetTarget. The glow pass asks for 19 first and takes 18
// when that one is null.
constexpr int kHalfSceneTarget = 16;
constexpr int kBackBufferTarget = 12;
constexpr int kSceneDepthTarget = 2;
constexpr int kSceneDepthNoAATarget = 5;
constexpr int kHalfSceneDepthTarget = 19;
constexpr int kHalfSceneDepthFallback = 18;

// Null when the section has no world yet, so a section has to be initialized before this can find
// anything.
PrivateRenderTargetManager* TargetsOf(const CWorldRenderSection& section) {
  return section.GetWorld() != nullptr ? section.GetWorld()->GetRenderTargets() : nullptr;
}

// A missing world or target manager counts as a disabled group, which makes the Initialize methods
// below answer -1 instead of dereferencing null.
bool GroupEnabled(const CWorldRenderSection& section, KIV::int32 group) {
  PrivateRenderTargetManager* targets = TargetsOf(section);
  return targets != nullptr && targets->GetConfiguration()->HasTarget(group);
}

// A quad over the whole viewport in white.
void FullViewportQuad(KIV::CRenderDevice* device) {
  // Position and texture coordinate are equal at each corner, so the texture on sampler 0 is
  // stretched exactly once over the viewport. Callers bind that texture beforehand.
  const KIV::CRenderDevice::Vertex2d quad[4] = {{0.0f, 0.0f, 0.0f, 0.0f, 0xFFFFFFFFu},
                                                {1.0f, 0.0f, 1.0f, 0.0f, 0xFFFFFFFFu},
                                                {0.0f, 1.0f, 0.0f, 1.0f, 0xFFFFFFFFu},
                                                {1.0f, 1.0f, 1.0f, 1.0f, 0xFFFFFFFFu}};
  device->DrawIndexedPrimitiveUP(3, quad, 4, 2, 0xFFFFFFFFu, 0);
}

// The objects through the plug-in's list and the shared draw loop.
int DrawSorted(CWorldRenderSection& section, KIV::CRenderDevice* device, KIV::CCamera* camera,
               const KIV::uint8* visibility, int viewport) {
  CWRSPlugInInterface* plugIn = section.GetPlugIn();
  // 1 is the answer for "nothing to draw" here and below; otherwise the result of the draw loop is
  // passed on.
  if (plugIn == nullptr) return 1;
  PlugInFilter filter;
  // The flags are read by object position, so the count has to match the section's list. Null
  // visibility passes no filter at all rather than an empty one.
  filter.count = section.GetObjects().GetSize();
  filter.flags = visibility;
  RenderList* list = plugIn->GetRenderList(visibility != nullptr ? &filter : nullptr, 0, device, camera);
  // A pass holding objects tells how many it holds and how many of their items it drew.
  if (filter.count > 0) {
    RENDERLIB_DEBUG("sorted pass %s: viewport %d, %d objects, %d items drawn", section.GetName().c_str(), viewport,
                    filter.count, list != nullptr ? list->count : 0);
  }
  if (list == nullptr || list->count == 0) return 1;
  return section.DrawPrimitiveList(list, device, section.GetOverrideMaterial() != nullptr);
}

// Walks object, mesh and material, since the depth is a resource of the material. Null meshes and
// materials are skipped. A null depth is handed on as well, replacing the texture given earlier.
void GiveDepthToObjects(const CWorldRenderSection& section, KIV::ITexture* depth) {
  const CWorldRenderSection::ObjectList& objects = section.GetObjects();
  const int count = objects.GetSize();
  for (int i = 0; i < count; ++i) {
    KIV::CObject3d* object = objects.AtUnchecked(i);
    for (int m = 0; m < object->GetMeshCount(); ++m) {
      KIV::CMesh* mesh = object->GetMeshAt(m);
      if (mesh == nullptr) continue;
      for (int k = 0; k < mesh->GetMaterialCount(); ++k) {
        if (KIV::Material* material = mesh->GetMaterialAt(k)) material->SetResource(kInputDepthResource, depth);
      }
    }
  }
}

}  // namespace

int DefaultRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport,
                                 const KIV::uint8* visibility, int, float, float) {
  // The lowered levels must be in place before the render list is built and put back after the
  // draw. An early return between the two would leave the objects at low quality for later passes.
  if (GetLowQualityModels()) ApplyLowQualityLODs(camera);
  const int result = DrawSorted(*this, device, camera, visibility, viewport);
  if (GetLowQualityModels()) RestoreLODs();
  return result;
}

int ClearRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera*, int, const KIV::uint8*, int, float, float) {
  if (device == nullptr) return 1;
  const RenderTargetSet& set = GetInputTargets();
  // The bits follow the bound targets: colour alone gives 1, depth-stencil alone 2, both 3. With
  // neither, the device is not called.
  KIV::uint32 flags = 0;
  if (set.colour[0] != nullptr) flags |= kPassClearColour;
  if (set.depthStencil != nullptr) flags |= kPassClearDepthStencil;
  if (flags != 0) device->ClearRenderTarget(flags, 0x00000000u, 1.0f, 0);
  return 1;
}

int NoFlagRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera*, int, const KIV::uint8*, int, float, float) {
  // Bit 2 of the active mask switches drawing on. It is tested before the pulse moves, so a
  // switched-off pass keeps its pulse, while a null device still lets it advance.
  if ((GetActiveMask() & 2u) == 0) return 1;
  // The pulse runs 0, 5, 10 up to 250 and then returns to 0, because 255 % 255 is 0; a full cycle
  // takes 51 draws.
  m_pulse = static_cast<KIV::uint8>((m_pulse + 5) % 255);
  if (device == nullptr) return 1;
  // The multiplication copies the pulse into all four bytes: a pulse of 5 gives 0x05050505, so
  // each channel blends by the same amount.
  const KIV::uint32 factor = 0x01010101u * m_pulse;
  device->PushRenderStates();
  device->SetRenderState(0, 193, factor);  // RENDERSTATE_BLENDFACTOR1
  device->SetRenderState(0, 27, 1);        // RENDERSTATE_BLENDENABLE
  device->SetRenderState(0, 19, 13);       // RENDERSTATE_SRCBLEND: BLENDFACTOR_BLENDFACTOR
  device->SetRenderState(0, 20, 14);       // RENDERSTATE_DSTBLEND: BLENDFACTOR_INVBLENDFACTOR
  const ObjectList& objects = GetObjects();
  const int count = objects.GetSize();
  const KIV::uint64 meshChanges = KIV::CObject3d::MeshChangeCount();
  // The kept positions hold as long as neither counter has moved. Both start at ~0, which differs
  // from any ordinary count, so the first draw builds the list.
  if (m_meshedAtMeshChanges != meshChanges || m_meshedAtListChanges != GetObjectListChanges()) {
    m_meshed.clear();
    for (int i = 0; i < count; ++i) {
      if (objects.AtUnchecked(i)->GetMesh() != nullptr) m_meshed.push_back(i);
    }
    m_meshedAtMeshChanges = meshChanges;
    m_meshedAtListChanges = GetObjectListChanges();
  }
  {
    const auto hold = device->HoldCalls();  // one lock for the loop's transforms and draws
    float scratch[16];
    if (!KIV::CRenderDevice::LogsKept()) {
      // Without a log the draws record nothing and only the last object's transform stays: the
      // device is left where the loop below would leave it.
      for (auto at = m_meshed.rbegin(); at != m_meshed.rend(); ++at) {
        if (*at >= count) continue;
        const KIV::CObject3d* object = objects.AtUnchecked(*at);
        if (object->GetMesh() == nullptr) continue;
        device->SetTransform(hold, 0, object->World(scratch));
        break;
      }
    } else {
      for (const int i : m_meshed) {
        if (i >= count) break;  // the positions rise: none past the list's end is read
        KIV::CObject3d* object = objects.AtUnchecked(i);
        KIV::CMesh* mesh = object->GetMesh();
        if (mesh == nullptr) continue;
        device->SetTransform(hold, 0, object->World(scratch));
        device->DrawIndexedPrimitive(static_cast<int>(mesh->GetPrimitiveType()), 0, 0, mesh->GetVertexCount(), 0,
                                     mesh->GetVertexCount() / 3);
      }
    }
  }
  device->PopRenderStates();
  return 1;
}

void BlitTextureToViewportRenderSection::Blit(KIV::CRenderDevice* device, KIV::ITexture* source) {
  device->SetSamplerState(0, source, 0);
  FullViewportQuad(device);
}

int BlitTextureToViewportRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera*, int, const KIV::uint8*, int,
                                               float, float) {
  if ((GetActiveMask() & 2u) == 0 || device == nullptr) return 1;
  const RenderTargetSet& set = GetInputTargets();
  // The colour goes first; the early returns below concern the depth copy alone, so a pass without
  // depth still shows its picture.
  Blit(device, set.inputColour);
  PrivateRenderTargetManager* targets = TargetsOf(*this);
  if (targets == nullptr || set.inputDepth == nullptr || set.depthStencil == nullptr) return 1;
  KIV::CRenderDeviceTargetContext context(device);
  // The bound depth-stencil selects the copy: target 5 takes copy 2, target 2 takes copy 3. Any
  // other depth is left as it is.
  if (set.depthStencil == targets->GetTarget(kSceneDepthNoAATarget)) {
    targets->CopyDepth(2, &context);
  } else if (set.depthStencil == targets->GetTarget(kSceneDepthTarget)) {
    targets->CopyDepth(3, &context);
  }
  return 1;
}

ScreenCaptureRenderSection::~ScreenCaptureRenderSection() { Drop(); }

// Gives back both references and forgets the receiver, which is not owned. A caller that still
// needs the receiver must copy the pointer first.
void ScreenCaptureRenderSection::Drop() {
  KIV::SafeRelease(m_pCapture);
  KIV::SafeRelease(m_pSecond);
  m_pReceiver = nullptr;
}

void ScreenCaptureRenderSection::RequestCapture(KIV::ITexture* texture, KIV::ITexture* second, IReceiver* receiver) {
  // The new references are taken before the old ones are dropped. Asking again with the texture
  // already held could otherwise release its last reference before it is stored.
  if (texture != nullptr) texture->AddRef();
  if (second != nullptr) second->AddRef();
  Drop();
  m_pCapture = texture;
  m_pSecond = second;
  m_pReceiver = receiver;
  // Sets bit 2, which Render clears again once the capture is done, so one request yields one
  // capture.
  SetMask(3);
}

int ScreenCaptureRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera*, int, const KIV::uint8*, int, float,
                                       float) {
  if (m_pCapture == nullptr) {
    SetMask(GetActiveMask() & ~2u);
    return 1;
  }
  // The request stays pending here: textures, receiver and mask are untouched, and a later call
  // with a device serves it.
  if (device == nullptr) return 1;
  const RenderTargetSet& set = GetInputTargets();
  device->SetRenderState(0, 193, 0xFFFFFFFFu);  // blend factor all ones
  if (set.inputColour != nullptr) {
    device->SetRenderState(0, 168, 0xF);  // colour write: all channels
    // Alpha is set to 0xFF while all channels are writable. The mask is then narrowed to colour,
    // so the blit cannot overwrite it and the captured picture stays opaque.
    device->ClearRenderTarget(kPassClearColour, 0xFF000000u, 1.0f, 0);
    device->SetRenderState(0, 168, 0x7);  // red, green and blue
    Blit(device, set.inputColour);
  } else {
    FullViewportQuad(device);
  }
  // Resolved before the loop below samples this target as its source.
  device->Resolve(0);
  // The pass's own colour target is preferred, as it holds the picture just drawn; the input
  // colour stands in when none is bound.
  KIV::ITexture* source = set.colour[0] != nullptr ? set.colour[0] : set.inputColour;
  KIV::CRenderDeviceTargetContext context(device);
  // Both destinations are filled from the same source, one after the other. The second may be null
  // and is then skipped.
  for (KIV::ITexture* destination : {m_pCapture, m_pSecond}) {
    if (destination == nullptr) continue;
    context.SetOnlyTarget(destination);
    device->SetSamplerState(0, source, 0);
    FullViewportQuad(device);
    device->Resolve(0);
  }
  context.Close();
  SetMask(GetActiveMask() & ~2u);
  // The receiver is copied because Drop clears it, and it is called last, with the pass already
  // off and empty. It may therefore call RequestCapture from inside OnCaptured, and the new
  // request is not wiped.
  IReceiver* receiver = m_pReceiver;
  Drop();
  if (receiver != nullptr) receiver->OnCaptured(source);
  return 1;
}

OutlineRenderSection::~OutlineRenderSection() { KIV::SafeRelease(m_pEffect); }

// The sign of the thickness does not matter, and the 0.1 keeps the divisor above zero. A thickness
// of 0.8 gives 1 / 3.3, about 0.30; 0 gives the largest value, 10.
float OutlineRenderSection::AlphaPower(float thickness) { return 1.0f / (std::fabs(thickness) * 4.0f + 0.1f); }

int OutlineRenderSection::Initialize(KIV::CRenderDevice* device, Base3dWorld* world) {
  // The base class goes first because the group check below reads the section's world.
  CWorldRenderSection::Initialize(device, world);
  if (!GroupEnabled(*this, kGroupAuxiliaryTargets)) return -1;
  KIV::CRenderDevice* loader = device != nullptr ? device : KIV::CRenderDevice::GetDefault();
  // Releases the effect of an earlier Initialize, so a repeated call does not leak it.
  KIV::SafeRelease(m_pEffect);
  m_pEffect = loader->LoadEffect("Media\\Shaders\\Outline.fx", KIV::SInitEffectParams::DEFAULT);
  if (m_pEffect == nullptr) {
    RenderLibLog().Warning("render section %s: Outline.fx does not load", GetName().c_str());
    return -1;
  }
  return 1;
}

int OutlineRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
                                 int, float, float) {
  if (device == nullptr) return 1;
  PrivateRenderTargetManager* targets = TargetsOf(*this);
  KIV::ITexture* half = targets != nullptr ? targets->GetTarget(kHalfSceneTarget) : nullptr;
  {
    // 1-2. The objects' alpha into the half-size target.
    KIV::CRenderDeviceTargetContext context(device);
    context.SetOnlyTarget(half);
    device->ClearRenderTarget(kPassClearColour, 0, 1.0f, 0);
    // The alpha-only write mask must not outlast the object draw: the ring below needs the colour
    // channels again.
    device->PushRenderStates();
    device->SetRenderState(0, 168, 8);  // RENDERSTATE_COLORWRITEENABLE: alpha only
    DrawSorted(*this, device, camera, visibility, viewport);
    device->PopRenderStates();
    // Resolved while the half-size target is still set, since the next step samples it.
    device->Resolve(0);
  }
  // 3. The ring on the pass's own target.
  device->ClearRenderTarget(kPassClearColour, 0, 1.0f, 0);
  device->SetSamplerState(0, half, 0);
  device->DrawFullscreenQuad2d(0.0f, 0.0f, m_settings.Use5x5Kernel ? "Outline5x5" : "Outline3x3");
  if (m_settings.Blur && targets != nullptr && targets->GetTextureUtils() != nullptr) device->Resolve(0);
  return 1;
}

int GlowsRenderSection::Initialize(KIV::CRenderDevice* device, Base3dWorld* world) {
  CWorldRenderSection::Initialize(device, world);
  if (!GroupEnabled(*this, kGroupAfxGlows)) return -1;
  m_bRebind = false;
  return 1;
}

void GlowsRenderSection::RebindDepth() {
  KIV::ITexture* depth = GetInputTargets().inputDepth;
  // Walking all materials is skipped while the depth is unchanged and no rebind is asked for. New
  // objects need the walk even with the same depth, as their materials have not received it.
  if (!m_bRebind && depth == m_pDepth) return;
  GiveDepthToObjects(*this, depth);
  m_pDepth = depth;
  m_bRebind = false;
}

void GlowsRenderSection::Refresh() {
  if (HaveObjectsChanged()) m_bRebind = true;
  RebindDepth();
  CWorldRenderSection::Refresh();
}

void GlowsRenderSection::UpdateObjectLists() {
  // The change is noted before the base class updates the lists, and the depth is handed out
  // afterwards, so the walk sees the updated list.
  if (HaveObjectsChanged()) m_bRebind = true;
  CWorldRenderSection::UpdateObjectLists();
  RebindDepth();
}

int GlowsRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
                               int, float, float) {
  if ((GetActiveMask() & 2u) == 0 || device == nullptr) return 1;
  PrivateRenderTargetManager* targets = TargetsOf(*this);
  const RenderTargetSet& set = GetInputTargets();
  if (set.inputDepth != nullptr && targets != nullptr) {
    KIV::ITexture* halfDepth = targets->GetTarget(kHalfSceneDepthTarget);
    if (halfDepth == nullptr) halfDepth = targets->GetTarget(kHalfSceneDepthFallback);
    // The half-size depth is filled on demand: the copy runs if this pass reads that very target
    // and the copy is still pending. It has to precede the draw, whose materials sample it.
    if (set.inputDepth == halfDepth && targets->IsDepthCopyPending(1)) {
      device->PushRenderTargets();
      device->PushRenderStates();
      // Blending is off so the copy replaces the old values instead of mixing with them.
      device->SetRenderState(0, 27, 0);
      KIV::CRenderDeviceTargetContext context(device);
      targets->CopyDepth(1, &context);
      // The context is closed before the pops, undoing the changes in reverse order, so the clear
      // and draw below reach the pass's own target.
      context.Close();
      device->PopRenderStates();
      device->PopRenderTargets();
    }
  }
  (void)kBackBufferTarget;
  // Without the clear, the glows are drawn over what the target already holds.
  if (m_bClear) device->ClearRenderTarget(kPassClearColour, 0, 1.0f, 0);
  DrawSorted(*this, device, camera, visibility, viewport);
  device->Resolve(0);
  return 1;
}

namespace {

template <class T>
CWorldRenderSection* CreatePass() {
  // Needs a default constructor in each registered kind; the address of this function serves as
  // the registry's creator.
  return MemNew<T>();
}

template <class T>
void RegisterPass() {
  CWorldRenderSection::Registry* registry = CWorldRenderSection::GetRegistry();
  // The check makes repeated registration harmless: a second call finds each id present and
  // changes nothing.
  if (!registry->Contains(T::kClassId)) registry->Register(T::kClassId, &CreatePass<T>);
}

}  // namespace

void RegisterUtilityPasses() {
  // A kind already registered (by a test, say) keeps its creator.
  {
    RegisterPass<DefaultRenderSection>();
    RegisterPass<ClearRenderSection>();
    RegisterPass<SplitScreenRenderSection>();
    RegisterPass<NoFlagRenderSection>();
    RegisterPass<BlitTextureToViewportRenderSection>();
    RegisterPass<ScreenCaptureRenderSection>();
    RegisterPass<OutlineRenderSection>();
    RegisterPass<GlowsRenderSection>();
    RegisterPass<GlowsRenderSectionNoClear>();
  }
}

}  // namespace RenderLib
