/*
 * Owns what the 2D pages need to reach the screen: four renderers sharing one set of vertex
 * managers, three pairs of targets, a pool of lendable render targets and the sorted draw lists.
 * Create makes the instance, Init must follow before the renderers have buffers, and Render then
 * runs once per frame. Render fills the lent textures first, draws the default renderer into the
 * pair chosen by m_bAntialias, or straight into the device's target, and fits the result into a
 * centred 16:9 rectangle. Textures and cameras are reference counted, and the pool reads a
 * texture's count to tell whether it is free.
 */
#include "movieplayer/player/ZL_Z2dManager.h"

#include <algorithm>

#include "kiv/engine/Engine.h"
#include "kiv/render/Camera.h"
#include "kiv/render/RenderContexts.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderTargets.h"
#include "movieplayer/player/FlinxRenderSection.h"
#include "movieplayer/player/ZL_ZPlayerCfg.h"
#include "movieplayer/player/ZL_ZPlayerLog.h"
#include "movieplayer/player/ZL_ZScreenMetrics.h"
#include "ui/render/MT_Renderer.h"
#include "ui/render/Renderer.h"

const KIV::CObjectId CZL_Z2dManager::kBackgroundRenderer("BKG_RENDER_SECTION");
const KIV::CObjectId CZL_Z2dManager::kFrontRenderer("FRONT_RENDER_SECTION");
const KIV::CObjectId CZL_Z2dManager::kDefaultRenderer("DEFAULT_2D_RENDERER");
const KIV::CObjectId CZL_Z2dManager::kTextureRenderer("RenderToTextureRenderSection");

namespace {

CZL_Z2dManager* g_instance = nullptr;
int g_initialPoolTextures = 0;

// key finds the renderer in the map, objectName is set on the object at construction, and initName
// is handed over in Init. The three may differ, so a lookup has to use key.
struct RendererRow {
  const char* key;
  const char* objectName;
  const char* initName;
};
// In their order of creation and initialisation.
constexpr RendererRow kRenderers[4] = {
    {"BKG_RENDER_SECTION", "BackgroundFlinx", "FlinxBackgroundRenderer"},
    {"FRONT_RENDER_SECTION", "FrontFlinx", "FlinxFronRenderer"},
    {"DEFAULT_2D_RENDERER", "DEFAULT_2D_RENDERER", "DEFAULT_2D_RENDERER"},
    {"RenderToTextureRenderSection", "RenderToTextureFlinx", "FlinxTextureRenderer"},
};
constexpr KIV::uint32 kVertexCounts[2] = {5000, 13000};

// The engine registers the manager's creator before the first frame.
struct WorldRegistration {
  WorldRegistration() { KIV::CWorldManager::Register(CZL_Z2dManager::kClassId, &CZL_Z2dManager::Create); }
} g_worldRegistration;

using KIV::eRenderStateBlend;
using KIV::eRenderStateMisc;
using KIV::eRenderStatePixelTest;

}  // namespace

KIV::CWorld* CZL_Z2dManager::Create() {
  CZL_Z2dManager* manager = KIV::NewObject<CZL_Z2dManager>();
  // Set after the constructor has run, so code called from the constructor still gets the previous
  // instance, or null. A second Create takes over the global, which is why the destructor clears
  // it only when it still points to itself.
  g_instance = manager;
  return manager;
}

CZL_Z2dManager* CZL_Z2dManager::GetInstance() { return g_instance; }

// Takes effect through Init, so a call after Init changes nothing. The clamp keeps the count
// within the pool's slots, as Init uses it to index m_pool.
void CZL_Z2dManager::SetInitialPoolTextures(int count) { g_initialPoolTextures = std::clamp(count, 0, kPoolSize); }

CZL_Z2dManager::Viewport CZL_Z2dManager::Centered169(KIV::uint32 width, KIV::uint32 height) {
  Viewport v;
  // Works in 64 bits so that the products cannot overflow. The full width is tried first:
  // 1920x1200 gives a height of 1080, hence y = 60. For 2560x1080 the height would be 1440, more
  // than there is, so the height stays 1080, the width becomes 1920 and x = 320. One of x and y is
  // therefore zero in either case.
  const KIV::int64 w = width, h = height;
  KIV::int64 vw = w, vh = w * 9 / 16;
  if (vh > h) {
    vh = h;
    vw = h * 16 / 9;
  }
  v.x = static_cast<KIV::int32>((w - vw) / 2);
  v.y = static_cast<KIV::int32>((h - vh) / 2);
  v.width = static_cast<KIV::int32>(vw);
  v.height = static_cast<KIV::int32>(vh);
  return v;
}

CZL_Z2dManager::CZL_Z2dManager() : KIV::CWorld("Z2dManager") {
  SetWorldFlags(kFlagDrawing);
  for (const RendererRow& row : kRenderers) {
    UI::MT_Renderer* renderer = KIV::NewObject<UI::MT_Renderer>();
    // A renderer that cannot be made is left out of the map, so every GetRenderer caller has to
    // expect null, even for the four built-in ids.
    if (renderer == nullptr) continue;
    renderer->SetName(row.objectName);
    m_renderers[KIV::CObjectId(row.key).ToUInt64()] = renderer;
  }
  m_pCurrentRenderer = GetRenderer(kDefaultRenderer);
  m_bAntialias = CZL_ZPlayerCfg::IsAntialiasAllowed() ? 1 : 0;
  FlinxRenderSection::RegisterCreators();
}

CZL_Z2dManager::~CZL_Z2dManager() {
  // Gives up the pool's own references. A texture still lent out lives on until its borrower
  // releases it.
  for (int i = 0; i < kPoolSize; ++i) {
    KIV::SafeRelease(m_pool[i]);
    KIV::SafeRelease(m_poolCameras[i]);
  }
  for (auto& pair : m_targets) {
    KIV::SafeRelease(pair[0]);
    KIV::SafeRelease(pair[1]);
  }
  KIV::SafeRelease(m_pSceneTexture);
  for (auto& [id, renderer] : m_renderers) {
    // The renderers were given m_vertexManagers in Init, so they let go of them before the
    // managers themselves are released below.
    renderer->DetachVertexManagers();
    KIV::SafeRelease(renderer);
  }
  m_renderers.clear();
  for (UI::VertexManager& manager : m_vertexManagers) manager.Release();
  if (g_instance == this) g_instance = nullptr;
}

void CZL_Z2dManager::Init(KIV::CEngine* engine) {
  m_pEngine = engine;
  SetWorldFlags(GetWorldFlags() | kFlagDrawing);
  // All the textures are acquired before the first is released. A lent texture is not free, so
  // each pass has to make a new one; releasing inside this loop would lend the same texture again
  // and leave the pool with one.
  for (int i = 0; i < g_initialPoolTextures; ++i) {
    if (AcquireRenderTarget(1024, 1024, "Z2dManager", KIV::CObjectId()) == nullptr) break;
  }
  for (int i = 0; i < g_initialPoolTextures; ++i) {
    // Drops the loan while the pool keeps its own reference, so the texture stays in its slot
    // ready for the next request of 1024x1024. Slots left empty by an early break are skipped.
    if (m_pool[i] != nullptr) ReleaseRenderTarget(m_pool[i]);
  }
  // Comes before the renderers' Init, which receives this array.
  for (UI::VertexManager& manager : m_vertexManagers) {
    if (!manager.Init(engine, "FlinxRenderer", kVertexCounts, 2, 2)) {
      ZPlayerLog().Error("the 2D manager's vertex buffers cannot be made");
    }
  }
  for (const RendererRow& row : kRenderers) {
    if (UI::MT_Renderer* renderer = GetRenderer(KIV::CObjectId(row.key))) {
      renderer->Init(engine, row.initName, 0, 0, 0, m_vertexManagers);
    }
  }
  m_active.Reserve(1);
  // The active list decides which renderers SetGamma reaches. Render does not consult it: it looks
  // up the texture and default renderers by id.
  SetRendererActive(kDefaultRenderer, true);
  SetupCamera();
}

// ---- targets and camera --------------------------------------------------------------------------

void CZL_Z2dManager::SetPair(int pair, KIV::ITexture* colour, KIV::ITexture* depth) {
  // The new references are taken before the old ones are dropped, so setting the same texture
  // again cannot destroy it in between.
  if (colour != nullptr) colour->AddRef();
  if (depth != nullptr) depth->AddRef();
  KIV::SafeRelease(m_targets[pair][0]);
  KIV::SafeRelease(m_targets[pair][1]);
  m_targets[pair][0] = colour;
  m_targets[pair][1] = depth;
  // Pairs 0 and 1 can be drawn into by Render and so need a viewport; a 1280x1024 colour texture
  // gets 1280x720 at y = 152. A null colour leaves the old viewport in place, which does no harm,
  // as Render tests the colour texture before using it.
  if (pair < 2 && colour != nullptr) m_viewports[pair] = Centered169(colour->GetWidth(), colour->GetHeight());
}

void CZL_Z2dManager::SetAntialiasedTargets(KIV::ITexture* colour, KIV::ITexture* depth) { SetPair(0, colour, depth); }
void CZL_Z2dManager::SetPlainTargets(KIV::ITexture* colour, KIV::ITexture* depth) { SetPair(1, colour, depth); }
void CZL_Z2dManager::SetExtraTargets(KIV::ITexture* colour, KIV::ITexture* depth) { SetPair(2, colour, depth); }

void CZL_Z2dManager::GetTargets(KIV::ITexture** colour, KIV::ITexture** depth) const {
  // The same choice as in Render. The pointers are handed out without an added reference, and are
  // null when the pair has not been set.
  const int pair = m_bAntialias != 0 ? 0 : 1;
  if (colour != nullptr) *colour = m_targets[pair][0];
  if (depth != nullptr) *depth = m_targets[pair][1];
}

void CZL_Z2dManager::SetupCamera() {
  KIV::CCamera* camera = GetCurrentCamera();
  if (camera == nullptr) {
    camera = KIV::CCameraManager::Create(kCameraClassId, 0);
    if (camera == nullptr) return;
    SetCurrentCamera(camera);
    // Gives up the creation reference; from here the camera lives by the world's hold on it, and
    // the pointer is still used below.
    camera->Release();
  }
  // The projection covers the configured view size, not the target's pixels. Render sets the
  // viewport each frame, and that scales the view to the target.
  camera->SetOrthographic(0.0f, 0.0f, CZL_ZPlayerCfg::GetViewWidth(), CZL_ZPlayerCfg::GetViewHeight(), 0.0f, 1.0f);
  camera->SetCoordSystemType(0);
  camera->SetLocalMatrix(KIV::GMatrix::IDENTITY.m[0]);
}

bool CZL_Z2dManager::SetAntialias(bool on) {
  // A request to switch on is refused when the configuration does not allow it, so callers should
  // go by the returned state rather than by what they asked for.
  m_bAntialias = on && CZL_ZPlayerCfg::IsAntialiasAllowed() ? 1 : 0;
  return m_bAntialias != 0;
}

void CZL_Z2dManager::SetSceneTexture(KIV::ITexture* texture, KIV::int32 count, KIV::int32 value) {
  // Takes the new reference first, as SetPair does. Null is allowed: Render then takes the
  // device's target as its source.
  if (texture != nullptr) texture->AddRef();
  KIV::SafeRelease(m_pSceneTexture);
  m_pSceneTexture = texture;
  m_iSceneCount = count;
  m_iSceneValue = value;
}

KIV::ITexture* CZL_Z2dManager::GetSceneTexture(KIV::int32* count) const {
  if (count != nullptr) *count = m_iSceneCount;
  return m_pSceneTexture;
}

// ---- renderers -----------------------------------------------------------------------------------

UI::MT_Renderer* CZL_Z2dManager::GetRenderer(const KIV::CObjectId& id) const {
  auto it = m_renderers.find(id.ToUInt64());
  return it != m_renderers.end() ? it->second : nullptr;
}

UI::MT_Renderer* CZL_Z2dManager::GetRendererAt(int index, KIV::CObjectId* id) const {
  // Indexes follow the map's order, not the order of the kRenderers table, so the id should be
  // read back through the parameter instead of being assumed.
  if (index < 0 || index >= GetRendererCount()) return nullptr;
  auto it = m_renderers.begin();
  std::advance(it, index);
  if (id != nullptr) *id = KIV::CObjectId::FromUInt64(it->first);
  return it->second;
}

void CZL_Z2dManager::SetCurrentRenderer(const KIV::CObjectId& id) {
  // An unknown id leaves the current renderer as it was.
  if (UI::MT_Renderer* renderer = GetRenderer(id)) m_pCurrentRenderer = renderer;
}

void CZL_Z2dManager::SetRendererActive(const KIV::CObjectId& id, bool on) {
  UI::MT_Renderer* renderer = GetRenderer(id);
  if (renderer == nullptr) return;
  if (on) {
    if (m_active.Find(renderer) < 0) m_active.PushBack(renderer);
  } else {
    m_active.Remove(renderer);
  }
}

void CZL_Z2dManager::PushTransform(const KIV::GMatrix& m) {
  // The matrix goes to whichever renderer is current at this moment. Changing the current renderer
  // between a push and its pop would unbalance the stacks of both.
  if (m_pCurrentRenderer != nullptr) m_pCurrentRenderer->PushMatrix(m);
}

void CZL_Z2dManager::PopTransform() {
  if (m_pCurrentRenderer != nullptr) m_pCurrentRenderer->PopMatrix();
}

void CZL_Z2dManager::SetGamma(float value) {
  if (m_active.Count() == 0) return;
  // The lists receive the reciprocal, so the value is kept away from zero: 2.0 gives 0.5, while 0
  // or a negative value gives 1000.
  const float v = value > 0.001f ? value : 0.001f;
  for (UI::MT_Renderer* renderer : m_active) {
    // Every list of the ring gets the value; otherwise the gamma would change from frame to frame
    // as the ring turns.
    for (KIV::uint32 i = 0; i < UI::MT_Renderer::kRingSize; ++i) {
      if (UI::Renderer* list = renderer->GetRenderer(i)) list->SetGamma(1.0f / v);
    }
  }
}

// ---- draw lists ----------------------------------------------------------------------------------

void CZL_Z2dManager::AddToDrawList(CZL_ZFlashFile* file, const KIV::CObjectId& id, KIV::int32 layer,
                                   KIV::int32 sublayer) {
  std::vector<DrawEntry>& list = m_drawLists[id.ToUInt64()];
  // Finds the first entry that sorts after the new one, so files of equal layer and sublayer keep
  // the order they were added in. With (0,0), (1,0), (1,2) in the list, a new (1,0) goes in third,
  // before (1,2). A file already listed is not looked for and would be listed twice.
  auto at = std::find_if(list.begin(), list.end(), [&](const DrawEntry& e) {
    return e.layer > layer || (e.layer == layer && e.sublayer > sublayer);
  });
  list.insert(at, DrawEntry{file, layer, sublayer});
}

void CZL_Z2dManager::RemoveFromDrawLists(CZL_ZFlashFile* file) {
  for (auto& [id, list] : m_drawLists) {
    list.erase(std::remove_if(list.begin(), list.end(), [file](const DrawEntry& e) { return e.file == file; }),
               list.end());
  }
}

void CZL_Z2dManager::MoveToDrawList(CZL_ZFlashFile* file, const KIV::CObjectId& id) {
  for (auto& [key, list] : m_drawLists) {
    // A file that is already in the wanted list alone is left where it is, and one found in no
    // list is not added.
    if (key == id.ToUInt64()) continue;
    auto it = std::find_if(list.begin(), list.end(), [file](const DrawEntry& e) { return e.file == file; });
    if (it == list.end()) continue;
    // Copied because the erase below invalidates the iterator. Layer and sublayer move along, so
    // the file takes its sorted place in the new list.
    const DrawEntry entry = *it;
    list.erase(it);
    AddToDrawList(entry.file, id, entry.layer, entry.sublayer);
    // Leaving at once matters: AddToDrawList may have added a new list to the map this loop is
    // walking.
    return;
  }
}

const std::vector<CZL_Z2dManager::DrawEntry>* CZL_Z2dManager::GetDrawList(const KIV::CObjectId& id) const {
  auto it = m_drawLists.find(id.ToUInt64());
  // A list emptied by removals is still returned, so callers have to handle an empty list as well
  // as null.
  return it != m_drawLists.end() ? &it->second : nullptr;
}

void CZL_Z2dManager::LockVertexManagers() {
  for (UI::VertexManager& manager : m_vertexManagers) manager.Lock();
}

void CZL_Z2dManager::UnlockVertexManagers() {
  for (UI::VertexManager& manager : m_vertexManagers) manager.Unlock();
}

// ---- the render-target pool ----------------------------------------------------------------------

void CZL_Z2dManager::SetupSlotCamera(int slot, KIV::uint32 width, KIV::uint32 height) {
  // The camera is made once per slot and this first reference belongs to the pool. If that fails
  // the slot works without one, and the texture is still lent.
  if (m_poolCameras[slot] == nullptr) m_poolCameras[slot] = KIV::CCameraManager::Create(kCameraClassId, 0);
  KIV::CCamera* camera = m_poolCameras[slot];
  if (camera == nullptr) return;
  camera->SetOrthographic(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, 1.0f);
  camera->SetViewport(0, 0, static_cast<int>(width), static_cast<int>(height), 0.0f, 1.0f);
  camera->SetLocalMatrix(KIV::GMatrix::IDENTITY.m[0]);
}

void CZL_Z2dManager::NotifyLent(KIV::ITexture* texture, const KIV::CObjectId& id) {
  // Remembered so that ReleaseRenderTarget can give observers the same id when the texture comes
  // back.
  m_textureNames[texture] = id;
  const TextureEvent event{texture, id};
  m_observers.Notify([&event](ZRTTextureObserver& observer) { observer.OnTextureLent(event); });
}

KIV::ITexture* CZL_Z2dManager::AcquireRenderTarget(KIV::uint32 width, KIV::uint32 height, const char* name,
                                                   const KIV::CObjectId& id) {
  const char* label = name != nullptr ? name : "";
  for (int i = 0; i < kPoolSize; ++i) {
    KIV::ITexture* t = m_pool[i];
    // A count of 1 means that the pool alone holds the texture. The size has to match exactly; a
    // larger free texture is not used instead.
    if (t == nullptr || t->GetWidth() != width || t->GetHeight() != height || t->GetRefCount() != 1) continue;
    // This second reference is the loan, which ReleaseRenderTarget takes back. The slot's camera
    // is counted in step with it.
    t->AddRef();
    if (m_poolCameras[i] != nullptr) m_poolCameras[i]->AddRef();
    t->SetName(label);
    NotifyLent(t, id);
    return t;
  }
  int slot = -1;
  KIV::uint64 bytes = 0;
  for (int i = 0; i < kPoolSize; ++i) {
    if (m_pool[i] == nullptr) {
      if (slot < 0) slot = i;
    } else {
      // Lent and free textures both count, at four bytes a pixel: one of 1024x1024 adds 4194304
      // bytes. The cast comes first so that the product is made in 64 bits.
      bytes += static_cast<KIV::uint64>(m_pool[i]->GetWidth()) * m_pool[i]->GetHeight() * 4u;
    }
  }
  if (slot < 0) {
    ZPlayerLog().Warning("no render target of %ux%u can be lent: the pool is full", width, height);
    return nullptr;
  }
  // The limit is in units of 1000 bytes, so that one texture counts as 4194. What the pool already
  // holds is tested, without the texture being asked for.
  if (bytes / 1000u >= kPoolMemoryLimit) {
    ZPlayerLog().Warning("no render target of %ux%u can be lent: the pool holds %llu bytes", width, height,
                         static_cast<unsigned long long>(bytes));
    return nullptr;
  }
  KIV::CRenderTexture* texture = KIV::CTextureManager::Create(kRenderTargetClassId);
  // A texture the engine cannot set up is never kept nor lent.
  if (texture == nullptr || texture->Create(width, height, 1, 2, 0, 1, 4, 0, 0) != 1) {
    ZPlayerLog().Error("the render target of %ux%u cannot be made", width, height);
    if (texture != nullptr) texture->Release();
    return nullptr;
  }
  texture->SetName("Z2dManager");
  // The creation reference becomes the pool's own; the AddRef below is the borrower's.
  m_pool[slot] = texture;
  SetupSlotCamera(slot, width, height);
  texture->AddRef();
  if (m_poolCameras[slot] != nullptr) m_poolCameras[slot]->AddRef();
  texture->SetName(label);
  NotifyLent(texture, id);
  return texture;
}

void CZL_Z2dManager::ReleaseRenderTarget(KIV::ITexture* texture) {
  if (texture == nullptr) return;
  int slot = -1;
  for (int i = 0; i < kPoolSize && slot < 0; ++i) {
    if (m_pool[i] == texture) slot = i;
  }
  // Textures that did not come from the pool are ignored, and their references are left untouched.
  if (slot < 0) return;
  KIV::CObjectId id;
  auto it = m_textureNames.find(texture);
  if (it != m_textureNames.end()) {
    id = it->second;
    m_textureNames.erase(it);
  }
  const TextureEvent event{texture, id};
  // Observers hear of it before the reference is dropped, so the texture is still valid in their
  // callback.
  m_observers.Notify([&event](ZRTTextureObserver& observer) { observer.OnTextureReturned(event); });
  // A count of 2 is the pool plus the last borrower, so the texture is about to become free. With
  // more holders it keeps its label.
  if (texture->GetRefCount() == 2) texture->SetName("UNUSED");
  // The pool keeps its reference: the slot lends the texture again.
  if (texture->GetRefCount() > 1) texture->Release();
  if (m_poolCameras[slot] != nullptr && m_poolCameras[slot]->GetRefCount() > 1) m_poolCameras[slot]->Release();
}

KIV::CCamera* CZL_Z2dManager::GetRenderTargetCamera(const KIV::ITexture* texture) const {
  if (texture == nullptr) return nullptr;
  for (int i = 0; i < kPoolSize; ++i) {
    // The camera is returned without a new reference; it is covered by the loan of its texture.
    if (m_pool[i] == texture) return m_poolCameras[i];
  }
  return nullptr;
}

// ---- the render step -----------------------------------------------------------------------------

void CZL_Z2dManager::SetBlendStates(KIV::CRenderDeviceStateContext& context) {
  context.SetRenderState(eRenderStateBlend, 37, 0);
  context.SetRenderState(eRenderStateBlend, 40, 0);
  context.SetRenderState(eRenderStateBlend, 38, 4);
  context.SetRenderState(eRenderStateBlend, 39, 5);
}

void CZL_Z2dManager::ClearBars(KIV::CRenderDevice* device, const Viewport& r, KIV::uint32 width, KIV::uint32 height) {
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  // A frame that fills the target has no bars (a one-pixel bar would cut its first row).
  if (r.x == 0 && r.y == 0 && r.width == w && r.height == h) return;
  // Opens the viewport to the whole target, since the bars lie outside the frame's rectangle.
  device->SetViewport(0, 0, w, h);
  // Only one direction can have bars, as Centered169 fills the other. For 1920x1200 the top bar
  // covers rows 0 to 60, overlapping the frame by one row, and the bottom one starts at 1140 and
  // is 60 high.
  if (r.x != 0) {
    device->ClearRect(0, 0, r.x + 1, h, 0xFF000000u);
    device->ClearRect(r.x + r.width, 0, r.x, h, 0xFF000000u);
  } else {
    device->ClearRect(0, 0, w, r.y + 1, 0xFF000000u);
    device->ClearRect(0, r.y + r.height, w, r.y, 0xFF000000u);
  }
}

void CZL_Z2dManager::DrawMousePointer(KIV::CRenderDevice* device) {
  if (!m_mouse.visible || m_mouse.texture == nullptr) return;
  KIV::uint32 width = 0, height = 0;
  device->GetTargetSize(width, height);
  // The pointer is kept in base-screen units and scaled to the bound target. With a base width of
  // 1280 and a target 1920 wide, sx is 1.5, so a 32-pixel texture at x = 100 covers 150 to 198. A
  // base size that is not set yet gives a factor of 1 instead of a division by zero.
  const float sx = ZScreenMetrics::g_fBaseWidth > 0.0f ? static_cast<float>(width) / ZScreenMetrics::g_fBaseWidth : 1.0f;
  const float sy = ZScreenMetrics::g_fBaseHeight > 0.0f ? static_cast<float>(height) / ZScreenMetrics::g_fBaseHeight : 1.0f;
  KIV::CRenderDeviceStateContext context(device, false);
  context.SetRenderState(eRenderStateBlend, 33, 1);
  context.SetRenderState(eRenderStateBlend, 34, 4);
  context.SetRenderState(eRenderStateBlend, 35, 5);
  context.SetRenderState(eRenderStatePixelTest, 20, 0);
  context.SetRenderState(eRenderStatePixelTest, 1, 0);
  context.SetRenderState(eRenderStateMisc, 43, 0);
  device->Begin2d();
  const float tw = static_cast<float>(m_mouse.texture->GetWidth()), th = static_cast<float>(m_mouse.texture->GetHeight());
  device->DrawSprite(m_mouse.texture, m_mouse.x * sx, m_mouse.y * sy, (m_mouse.x + tw) * sx, (m_mouse.y + th) * sy, 0.0f,
                     0.0f, 1.0f, 1.0f, 0xFFFFFFFFu, KIV::MinMagMip_Linear_UVW_Clamp);
  device->End2d();
}

int CZL_Z2dManager::Render(KIV::CRenderDevice* device, void*, float) {
  if (device == nullptr) return 1;
  if (m_uFramesRendered++ == 0) ZPlayerLog().Info("the 2D manager renders its first frame");
  // 1. The device's target, and the manager's states.
  KIV::ITexture* deviceTarget = device->GetRenderTarget(0);
  // Measured before the pair is bound, so these are the sizes of the device's own target. The
  // fallback viewport and, without compositing, the bars depend on them.
  KIV::uint32 targetWidth = 0, targetHeight = 0;
  device->GetTargetSize(targetWidth, targetHeight);
  KIV::CRenderDeviceStateContext context(device, device->KeepsStateStacks());
  KIV::CCamera* camera = GetCurrentCamera();
  // 2. The render-to-texture pages go into their lent textures.
  SetBlendStates(context);
  // Runs ahead of the default renderer, so a page that shows a lent texture finds this frame's
  // picture in it.
  if (UI::MT_Renderer* textures = GetRenderer(kTextureRenderer)) textures->Render(context, camera, 0);
  // A replay gives back the states it found, so the blend states are as just set: they are set again
  // only for a kept log's sake.
  if (KIV::CRenderDevice::LogsKept()) SetBlendStates(context);
  // 3. The source under the 2D frame and the pair drawn into.
  KIV::ITexture* source = m_pSceneTexture != nullptr ? m_pSceneTexture : deviceTarget;
  const int pair = m_bAntialias != 0 ? 0 : 1;
  // Without a pair the frame goes to the device's target, in its centred 16:9 rectangle.
  m_currentViewport = m_targets[pair][0] != nullptr ? m_viewports[pair] : Centered169(targetWidth, targetHeight);
  if (camera != nullptr) {
    // Set anew each frame, because the antialias switch or a new pair may have changed the
    // rectangle since the last one.
    camera->SetViewport(m_currentViewport.x, m_currentViewport.y, m_currentViewport.width, m_currentViewport.height,
                        0.0f, 1.0f);
  }
  // 4.
  KIV::ITexture* colour = m_targets[pair][0];
  if (colour != nullptr) {
    device->SetRenderTarget(0, colour);
    device->SetDepthStencil(m_targets[pair][1]);
  } else {
    // The frame goes straight into the device's own target: only the further targets are cleared.
    device->ResetRenderTargets(1);
  }
  // 5. Without a pair of its own the frame went straight to the device: nothing to composite.
  const bool copy = source != nullptr && source != device->GetRenderTarget(0) &&
                    (source->GetUsage() & kCopyableTarget) != 0 && source->GetClassID() == kRenderTargetClassId;
  // Read back after the binding above. Compositing needs both a colour texture of the manager's
  // and a bound target that is not of the device's own texture class; otherwise the picture is
  // already where it will be shown.
  KIV::ITexture* current = device->GetRenderTarget(0);
  const bool composite = colour != nullptr && (current == nullptr || current->GetClassID() != kDeviceTextureClassId);
  // 6.
  device->SetClearColor(device->GetBackgroundColor());
  device->BeginScene("2dManager");
  if (camera != nullptr) camera->BeginUpdate(device);
  // 7. The picture drawn before lies under the 2D frame.
  if (copy) {
    // The copy test excluded a source that is itself the bound target, since a texture cannot be
    // sampled while it is drawn into. With neither a pair nor a scene texture the two are the
    // same, and the earlier picture simply stays in place.
    device->Begin2d();
    device->DrawSprite(source, 0.0f, 0.0f, static_cast<float>(targetWidth), static_cast<float>(targetHeight), 0.0f, 0.0f,
                       1.0f, 1.0f, 0xFFFFFFFFu, KIV::MinMagMip_Linear_UVW_Clamp);
    device->End2d();
  }
  // 8.
  device->ClearRenderTarget(4, 0, 1.0f, 0);
  context.SetRenderState(eRenderStateMisc, 43, 0);
  context.SetRenderState(eRenderStatePixelTest, 1, 0);
  context.SetRenderState(eRenderStatePixelTest, 3, 7);
  context.SetRenderState(eRenderStatePixelTest, 2, 0);
  context.SetRenderState(eRenderStateBlend, 33, 1);
  context.SetRenderState(eRenderStateBlend, 37, 0);
  context.SetRenderState(eRenderStateBlend, 34, 4);
  context.SetRenderState(eRenderStateBlend, 35, 5);
  context.SetRenderState(eRenderStatePixelTest, 20, 0);
  context.SetRenderState(eRenderStateMisc, 48, 0);
  device->SetTransform(0, KIV::GMatrix::IDENTITY.m[0]);
  // 9, 10.
  if (UI::MT_Renderer* renderer = GetRenderer(kDefaultRenderer)) renderer->Render(context, camera, 0);
  // Drawn after the pages so that it lies on top, and before compositing so that it is scaled
  // together with the frame.
  DrawMousePointer(device);
  // 11. The frame goes into the device's target as the largest 16:9 rectangle, with black bars.
  KIV::uint32 displayWidth = targetWidth, displayHeight = targetHeight;
  if (composite) {
    // The frame is resolved while its texture is still bound; below it is read as a sprite.
    device->Resolve(0x10002);
    // Back to the device's own target, the one it had before the step.
    device->SetRenderTarget(0, deviceTarget);
    device->SetDepthStencil(nullptr);
    device->GetTargetSize(displayWidth, displayHeight);
    // Computed from the display's size, not from m_currentViewport, which belongs to the pair: a
    // 1280x720 frame on a 1920x1200 display is stretched to 1920x1080 at y = 60.
    const Viewport rect = Centered169(displayWidth, displayHeight);
    device->Begin2d();
    device->DrawSprite(colour, static_cast<float>(rect.x), static_cast<float>(rect.y),
                       static_cast<float>(rect.x + rect.width), static_cast<float>(rect.y + rect.height), 0.0f, 0.0f,
                       1.0f, 1.0f, 0xFFFFFFFFu, KIV::MinMagMip_Linear_UVW_Clamp);
    device->End2d();
    ClearBars(device, rect, displayWidth, displayHeight);
    device->Resolve(0x10002);
  } else {
    // Updated on frames that are not composited; a composited frame leaves the earlier value
    // standing.
    m_pLastTarget = device->GetRenderTarget(0);
  }
  // 12.
  if (camera != nullptr) camera->EndUpdate(device);
  // Without compositing the bars come last, and cover whatever the pages drew outside the 16:9
  // rectangle.
  if (!composite) ClearBars(device, Centered169(displayWidth, displayHeight), displayWidth, displayHeight);
  device->EndScene();
  return 1;
}
