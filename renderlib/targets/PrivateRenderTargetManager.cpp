/*
 * Creates, hands out and clears a fixed table of numbered render targets that the render passes
 * share. Configure settles sizes and formats first; CreateTargets then fills the slots group by
 * group, queues one clear with the thread manager and builds the depth-copy table. For a pass,
 * BuildTargetSet turns target names into textures from the table, switching scene colours when the
 * pass reads and writes the scene, and ApplyTargetSet binds the result. A filled slot owns one
 * reference, so one texture may sit in several slots; the shadow records and depth copies only
 * borrow pointers, which ReleaseAll nulls.
 */
#include "renderlib/targets/PrivateRenderTargetManager.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/engine/Engine.h"
#include "kiv/engine/EngineParams.h"
#include "kiv/render/RenderContexts.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/threads/ThreadManager.h"
#include "renderlib/RenderLibLog.h"
#include "renderlib/targets/ClearRenderTargetsHelper.h"
#include "renderlib/targets/RenderTargetSet.h"

namespace RenderLib {

namespace {

constexpr KIV::uint32 kFormatColour = KIV::kEngineFormatA8R8G8B8;
constexpr KIV::uint32 kFormatR32F = KIV::kEngineFormatR32F;
// The two masks below combined: 1 | 6 = 7, so colour, depth and stencil go in one call.
constexpr KIV::uint32 kClearAll = 7;
constexpr KIV::uint32 kClearColour = 1;
constexpr KIV::uint32 kClearDepthStencil = 6;
constexpr KIV::uint32 kResolveAll = 31;

bool IsDepthStencil(const KIV::ITexture* texture) {
  // The cast gives null for a null texture or another texture class, and both then count as not
  // depth-stencil.
  const auto* render = dynamic_cast<const KIV::CRenderTexture*>(texture);
  return render != nullptr && render->IsDepthStencil();
}

}  // namespace

RenderTargetInterface::~RenderTargetInterface() = default;

void RenderTargetInterface::ReleaseMenuReflectionTargets() {}

PrivateRenderTargetManager::PrivateRenderTargetManager() : m_pTextureUtils(std::make_unique<KIV::TextureUtils>()) {}

// A queued sync can outlive the manager. Clearing its pointer first makes its phase two skip the
// clear and keeps its destructor from calling ForgetClearSync on a destroyed object.
PrivateRenderTargetManager::~PrivateRenderTargetManager() {
  if (m_pClearSync != nullptr) {
    static_cast<CClearRenderTargetsHelper::CClearRenderTargetsHelperSync*>(m_pClearSync)->SetManager(nullptr);
  }
  ReleaseAll();
}

PrivateRenderTargetManager* PrivateRenderTargetManager::GetShared() {
  // Lives until the process ends; exit does not run its destructor, so no target outlives the engine's
  // allocator. The service singleton's destruction releases the targets (ReleaseAll).
  static PrivateRenderTargetManager* shared = new PrivateRenderTargetManager();
  return shared;
}

KIV::CRenderDevice* PrivateRenderTargetManager::Device() const {
  return m_pEngine != nullptr ? m_pEngine->GetRenderDevice() : nullptr;
}

// An id outside the table gives null, the same answer as an empty slot, so callers need one test
// for both.
KIV::ITexture* PrivateRenderTargetManager::GetTarget(int id) const {
  return id >= 0 && id < kTargetCount ? m_targets[id] : nullptr;
}

// Shares a texture that somebody else owns: the slot adds a reference of its own. Store is the
// counterpart for a texture just created, whose reference the slot takes over.
void PrivateRenderTargetManager::SetTarget(int id, KIV::ITexture* texture) {
  if (id < 0 || id >= kTargetCount) return;
  // Counted before the old texture is released. If the slot already holds this same texture with
  // its last reference, the other order would destroy it before it is stored again.
  if (texture != nullptr) texture->AddRef();
  KIV::SafeRelease(m_targets[id]);
  m_targets[id] = texture;
}

// Takes over the caller's reference without adding one, so the caller must not release the texture
// afterwards. The id indexes the table directly and must lie inside it. Null empties the slot and
// logs nothing.
void PrivateRenderTargetManager::Store(int id, KIV::ITexture* texture) {
  KIV::SafeRelease(m_targets[id]);
  m_targets[id] = texture;
  if (texture != nullptr) {
    RenderLibLog().Info("render target %d \"%s\" %ux%u format %u", id, texture->GetName(), texture->GetWidth(),
                        texture->GetHeight(), texture->GetFormat());
  }
}

// Makes slot id a second owner of the texture in slot from, so either slot can be released without
// harming the other. An empty source empties the destination.
void PrivateRenderTargetManager::Reference(int id, int from) {
  KIV::ITexture* texture = m_targets[from];
  if (texture != nullptr) texture->AddRef();
  KIV::SafeRelease(m_targets[id]);
  m_targets[id] = texture;
}

void PrivateRenderTargetManager::GetSize(KIV::uint32& width, KIV::uint32& height) const {
  width = m_config.width;
  height = m_config.height;
}

const KIV::uint64* PrivateRenderTargetManager::GetCameraSetup() const {
  const auto pack = [](KIV::uint32 low, KIV::uint32 high) {
    return static_cast<KIV::uint64>(low) | (static_cast<KIV::uint64>(high) << 32);
  };
  // Copies the float's bit pattern instead of converting its value: 1.0f becomes 0x3F800000, not
  // 1.
  const auto bits = [](float value) {
    KIV::uint32 out = 0;
    static_assert(sizeof out == sizeof value);
    __builtin_memcpy(&out, &value, sizeof out);
    return out;
  };
  m_cameraSetup[0] = pack(static_cast<KIV::uint32>(m_viewport.x), static_cast<KIV::uint32>(m_viewport.y));
  m_cameraSetup[1] = pack(static_cast<KIV::uint32>(m_viewport.width), static_cast<KIV::uint32>(m_viewport.height));
  m_cameraSetup[2] = pack(bits(m_viewport.minZ), bits(m_viewport.maxZ));
  return m_cameraSetup;
}

// Fills m_config in a fixed order: sizes from the parameters, the 16:9 correction, the group
// table, then the supersampling override. It creates nothing, so it has to run before
// CreateTargets for the values to count.
void PrivateRenderTargetManager::Configure(const RenderTargetParams& params) {
  m_config.supersampling = params.supersampling;
  m_config.wide = params.wide;
  m_config.colourFormat = kFormatColour;
  m_config.depthFormat = KIV::kEngineFormatD24S8;
  // The scene size and the device size part here: with a fixed internal size a 1920x1080 request
  // gives a 1024x576 scene while deviceWidth and deviceHeight stay 1920x1080.
  m_config.width = params.fixedInternalSize ? 1024 : params.width;
  m_config.height = params.fixedInternalSize ? 576 : params.height;
  m_config.deviceWidth = params.width;
  m_config.deviceHeight = params.height;
  // The widths stay and the heights are replaced, in integer arithmetic that rounds down: 1280
  // gives 720, and 1366 gives 768 (12294 / 16 = 768.375).
  if (params.force16x9) {
    m_config.height = m_config.width * 9 / 16;
    m_config.deviceHeight = m_config.deviceWidth * 9 / 16;
    m_config.wide = true;
  }

  bool read = false;
  if (params.configPath != nullptr) {
    sRenderTargetConfigurationXML record;
    XmlMetadataReader reader;
    // A null result means the file could not be used; read then stays false and the built-in table
    // is taken, just as for a null path.
    if (reader.ReadFile(params.configPath, &record, sRenderTargetConfigurationXML::GetMetadata()) != nullptr) {
      m_config.ReadGroups(record, params.configPath);
      read = true;
      RenderLibLog().Info("render-target groups from \"%s\": %d generic, %d shadow, height map %s", params.configPath,
                          static_cast<int>(m_config.generic.size()), static_cast<int>(m_config.shadow.size()),
                          m_config.heightmap.Enabled ? "on" : "off");
    }
  }
  if (!read) {
    m_config.SetDefaults();
    RenderLibLog().Info("render-target groups: the built-in table");
  }
  // Applied last, so it wins over the supersampling value taken from the parameters at the top.
  if (params.noSupersampling) m_config.supersampling = 0;
}

// Answers whether a group is wanted and how large its targets are. False means absent or disabled,
// which the callers treat as success with nothing to create; w and h are then untouched. The
// initial size is only the starting value that ComputeSize adjusts for the entry.
bool PrivateRenderTargetManager::GroupSize(KIV::int32 group, KIV::uint32 initialW, KIV::uint32 initialH,
                                           KIV::uint32& w, KIV::uint32& h) const {
  const RenderTargetSectionEntry* entry = m_config.FindTarget(group);
  if (entry == nullptr || !entry->Enabled) return false;
  w = initialW;
  h = initialH;
  m_config.ComputeSize(*entry, w, h);
  return true;
}

// Returns a named texture whose single reference the caller must store or release, or null. A
// texture whose Create does not answer 1 is released here, so a failure leaves nothing behind.
KIV::ITexture* PrivateRenderTargetManager::MakeTexture2d(KIV::uint32 format, KIV::uint32 width, KIV::uint32 height,
                                                         KIV::uint32 levels, KIV::uint32 flags,
                                                         KIV::uint32 multisample, const char* name) {
  KIV::CRenderTexture* texture = KIV::CTextureManager::Create(KIV::kTextureType2d);
  if (texture == nullptr) return nullptr;
  if (texture->Create(width, height, levels, format, 0, 1, flags, 0, multisample) != 1) {
    texture->Release();
    return nullptr;
  }
  texture->SetName(name);
  return texture;
}

// Follows the same ownership rule as MakeTexture2d, with the depth format taken from the
// configuration. Only the surfaces of CreateFlinx2dTargets hand over the device; the other calls
// here pass null instead.
KIV::ITexture* PrivateRenderTargetManager::MakeDepthStencil(KIV::uint32 width, KIV::uint32 height, KIV::uint32 flags,
                                                            KIV::uint32 multisample, bool passDevice,
                                                            const char* name) {
  KIV::CRenderTexture* surface = KIV::CTextureManager::Create(KIV::kTextureTypeDepthStencil);
  if (surface == nullptr) return nullptr;
  if (surface->CreateDepthStencil(width, height, flags, m_config.depthFormat, multisample,
                                  passDevice ? Device() : nullptr) != 1) {
    surface->Release();
    return nullptr;
  }
  surface->SetName(name);
  return surface;
}

// Creates one texture and stores it. On failure it releases the whole table, the texture helper
// included, so a caller has to stop at once and pass the false on.
bool PrivateRenderTargetManager::CreateTarget(int id, KIV::uint32 format, KIV::uint32 width, KIV::uint32 height,
                                              KIV::uint32 levels, KIV::uint32 multisample, bool shared,
                                              const char* name) {
  // Starts from 4, adds 1 for a mip chain and 16 for a shared target: four levels unshared give 5,
  // one level shared gives 20.
  const KIV::uint32 flags = 4 + (levels > 1 ? 1 : 0) + (shared ? 16 : 0);
  KIV::ITexture* texture = MakeTexture2d(format, width, height, levels, flags, multisample, name);
  if (texture == nullptr) {
    RenderLibLog().Error("render target %d \"%s\" (%ux%u) cannot be created", id, name, width, height);
    ReleaseAll();
    return false;
  }
  Store(id, texture);
  return true;
}

// The depth-stencil twin of CreateTarget: a failure empties the whole table here too.
bool PrivateRenderTargetManager::MakeDepth(int id, KIV::uint32 width, KIV::uint32 height, KIV::uint32 flags,
                                           const char* name) {
  KIV::ITexture* surface = MakeDepthStencil(width, height, flags, 0, false, name);
  if (surface == nullptr) {
    RenderLibLog().Error("depth-stencil target %d \"%s\" (%ux%u) cannot be created", id, name, width, height);
    ReleaseAll();
    return false;
  }
  Store(id, surface);
  return true;
}

// Makes count colour targets and one matching depth surface as a unit. Unlike CreateTarget, a
// failure releases only the colours of this unit, and the caller decides about the rest of the
// table.
bool PrivateRenderTargetManager::CreateTargetsWithDepth(const int* colourIds, int depthId, int count,
                                                        KIV::uint32 colourFormat, KIV::uint32 depthFormat,
                                                        KIV::uint32 width, KIV::uint32 height, KIV::uint32 levels,
                                                        KIV::uint32 multisample, bool shared, const char* name) {
  (void)depthFormat;  // the configuration's depth format, which MakeDepthStencil uses
  const KIV::uint32 flags = 4 + (levels > 1 ? 1 : 0) + (shared ? 16 : 0);
  for (int i = 0; i < count; ++i) {
    KIV::ITexture* texture = MakeTexture2d(colourFormat, width, height, levels, flags, multisample, name);
    if (texture == nullptr) {
      // Only the slots before i were filled by this call, so only they are undone; a failure at i
      // = 1 releases the first colour alone.
      for (int j = 0; j < i; ++j) KIV::SafeRelease(m_targets[colourIds[j]]);
      RenderLibLog().Error("render target \"%s\" (%ux%u) cannot be created", name, width, height);
      return false;
    }
    Store(colourIds[i], texture);
  }
  char depthName[64];
  // "SceneTarget" becomes "SceneTargetDepth". A longer name is cut to the 63 characters that fit,
  // and the plain name serves if formatting fails.
  const int written = std::snprintf(depthName, sizeof depthName, "%sDepth", name);
  KIV::ITexture* surface =
      MakeDepthStencil(width, height, shared ? 16 : 0, multisample, false, written > 0 ? depthName : name);
  if (surface == nullptr) {
    // All the colours exist by now, so the whole unit is undone; colour targets without their
    // depth would be of no use to the scene.
    for (int j = 0; j < count; ++j) KIV::SafeRelease(m_targets[colourIds[j]]);
    RenderLibLog().Error("depth-stencil target \"%s\" (%ux%u) cannot be created", depthName, width, height);
    return false;
  }
  Store(depthId, surface);
  return true;
}

// Puts the device's own display and depth buffers in slots 12 and 13 through SetTarget, so the
// table holds its own references to them. Without a device the slots are left as they are and
// creation goes on.
bool PrivateRenderTargetManager::AcquireBackBuffers(KIV::CRenderDevice* device) {
  if (device == nullptr) return true;
  SetTarget(12, device->GetDisplayBuffer(0, 0, 1));
  SetTarget(13, device->GetDepthStencilBuffer(1));
  return true;
}

// Fills slots 0 to 7: two scene colours with one depth surface, the linear depth texture, and
// second names for the same textures. It also derives the viewport that GetCameraSetup and
// CopyDepth use.
bool PrivateRenderTargetManager::CreateSceneTargets() {
  const KIV::uint32 W = m_config.width;
  const KIV::uint32 H = m_config.height;
  const KIV::uint32 ss = m_config.supersampling;
  KIV::uint32 SW = W;
  KIV::uint32 SH = H;
  // Supersampling is done by size here, with multisample 0: for a 1280x720 scene, mode 1 gives
  // 2560x720 and modes 2 and 3 give 2560x1440.
  if (ss == 1) SW = W * 2;
  if (ss == 2 || ss == 3) {
    SW = W * 2;
    SH = H * 2;
  }
  static constexpr int kSceneColours[2] = {0, 1};
  if (!CreateTargetsWithDepth(kSceneColours, 2, 2, m_config.colourFormat, m_config.depthFormat, SW, SH, 1, 0, true,
                              "SceneTarget")) {
    ReleaseAll();
    return false;
  }
  // The no-AA slots 3 to 5 share the textures of 0 to 2 instead of having their own.
  // ClearAllRenderTargets compares the pointers so as not to clear a texture twice.
  Reference(3, 0);
  Reference(4, 1);
  Reference(5, 2);
  // The scene is letter-boxed to 16:9 inside its targets.
  const KIV::uint32 w = ss == 1 ? W : SW;
  // Mode 1 stretches the width only, so the 16:9 height is worked out from the size before
  // doubling. A 1280x1024 scene in mode 1 gives h = 720 and y = (1024 - 720) / 2 = 152, while the
  // viewport is the full 2560 wide.
  const KIV::uint32 sh = ss == 1 ? H : SH;
  // Sides beyond the 32-bit signed range only come from a broken set-up; the viewport saturates.
  const auto clamp = [](double value) { return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0)); };
  const int h = clamp(static_cast<double>(w) * 9.0 / 16.0);
  m_viewport.x = 0;
  m_viewport.width = clamp(static_cast<double>(SW));
  m_viewport.height = h;
  m_viewport.y = clamp((static_cast<double>(sh) - h) * 0.5);
  m_viewport.minZ = 0.0f;
  m_viewport.maxZ = 1.0f;
  const KIV::ITexture* scene = m_targets[0];
  // Sized from the finished scene texture, not from the configuration, because BuildTargetSet
  // binds it as second colour beside the scene colour and the two have to match.
  if (!CreateTarget(6, kFormatR32F, scene->GetWidth(), scene->GetHeight(), 1, 0, false, "SceneDepthForAFXs")) return false;
  Reference(7, 6);
  return true;
}

// Makes a full-size picture in slot 59 and an icon in slot 60. The group's size applies to the
// icon only; the group's switch applies to both.
bool PrivateRenderTargetManager::CreateScreenshotTargets() {
  KIV::uint32 w = 0, h = 0;
  if (!GroupSize(kGroupScreenshot, 320, 176, w, h)) return true;
  KIV::uint32 shotW = m_config.width;
  KIV::uint32 shotH = m_config.height;
  KIV::SEngineParams params;
  m_pEngine->GetEngineParameters(params);
  // A fixed internal size makes m_config smaller than the output, so the full-size picture takes
  // the engine's width and height instead.
  if (params.m_bFixedInternalSize != 0) {
    shotW = params.m_uWidth;
    shotH = params.m_uHeight;
  }
  return CreateTarget(59, kFormatColour, shotW, shotH, 1, 0, false, "Screenshot") &&
         CreateTarget(60, kFormatColour, w, h, 1, 0, false, "IconScreenShot");
}

bool PrivateRenderTargetManager::CreateAuxiliaryTargets() {
  KIV::uint32 w = 0, h = 0;
  if (!GroupSize(kGroupAuxiliaryTargets, m_config.width / 2, m_config.height / 2, w, h)) return true;
  // The chain stops at the first failure. CreateTarget has emptied the table by then, and another
  // create would put a lone texture into it.
  return CreateTarget(16, m_config.colourFormat, w, h, 1, 0, false, "HalfScene") &&
         CreateTarget(17, m_config.colourFormat, w, h, 1, 0, false, "HalfSceneAux") &&
         CreateTarget(19, kFormatR32F, w, h, 1, 0, false, "HalfSceneDepth");
}

// Makes a cube map and one depth surface that its six faces share. A cube face is square, so only
// the group's width is used, for both.
bool PrivateRenderTargetManager::CreateEnvironmentTargets() {
  KIV::uint32 w = 0, h = 0;
  if (!GroupSize(kGroupEnvironment, 128, 128, w, h)) return true;
  KIV::CRenderTexture* cube = KIV::CTextureManager::Create(KIV::kTextureTypeCube);
  if (cube == nullptr || cube->CreateCube(w, 1, kFormatColour, 0, 1, 4, 0, 0) != 1) {
    // Reached both when no object was made and when its creation failed; the second case still
    // holds a reference that must go.
    KIV::SafeRelease(cube);
    RenderLibLog().Error("render target 14 \"EnvironmentMap\" (%u) cannot be created", w);
    ReleaseAll();
    return false;
  }
  cube->SetName("EnvironmentMap");
  Store(14, cube);
  return MakeDepth(15, w, w, 2, "EnvironmentDepth");
}

// Fills slots 35 to 41: the full shadow map, the placeholder and the low-resolution map. Each map
// has its own configuration entry, and the work buffer is made only when that entry asks for
// blurring, so slots 37 and 41 may be empty while their maps exist.
bool PrivateRenderTargetManager::CreateShadowTargets() {
  KIV::CRenderDevice* device = Device();
  KIV::ITexture* placeholder = device != nullptr ? device->GetPlaceholderTexture() : nullptr;
  // Slot 38 stands for "no shadow": BuildTargetSet and ResetViewportShadowMaps hand it out. The
  // texture belongs to the device, hence SetTarget with its added reference.
  SetTarget(38, placeholder);
  if (const ShadowTargetSectionEntry* hiRes = m_config.FindShadow(kGroupShadow); hiRes != nullptr && hiRes->Enabled) {
    KIV::ITexture* map = nullptr;
    KIV::ITexture* depth = nullptr;
    if (!KIV::CShadowmapManager::CreateShadowmaps(device, false, static_cast<KIV::uint32>(hiRes->Width),
                                                  static_cast<KIV::uint32>(hiRes->Height),
                                                  static_cast<KIV::uint32>(hiRes->DepthBits), map, depth)) {
      RenderLibLog().Error("the shadow map (%dx%d) cannot be created", hiRes->Width, hiRes->Height);
      return false;
    }
    // Map and depth arrive with references of their own, which the slots take over. The work
    // buffer below is made compatible with a stored texture, so this has to come first.
    Store(35, map);
    Store(36, depth);
    if (hiRes->Blurring) {
      KIV::ITexture* work = m_pTextureUtils->CreateCompatibleWorkBuffer(m_targets[36]);
      if (work == nullptr) {
        RenderLibLog().Error("the shadow map's work buffer cannot be created");
        return false;
      }
      work->SetName("ShadowMapBlur");
      Store(37, work);
    }
  }
  if (const ShadowTargetSectionEntry* lowRes = m_config.FindShadow(kGroupLowResShadow);
      lowRes != nullptr && lowRes->Enabled) {
    // The same steps for slots 39 to 41, with true as the second argument of the creation.
    KIV::ITexture* map = nullptr;
    KIV::ITexture* depth = nullptr;
    if (!KIV::CShadowmapManager::CreateShadowmaps(device, true, static_cast<KIV::uint32>(lowRes->Width),
                                                  static_cast<KIV::uint32>(lowRes->Height),
                                                  static_cast<KIV::uint32>(lowRes->DepthBits), map, depth)) {
      RenderLibLog().Error("the low-resolution shadow map (%dx%d) cannot be created", lowRes->Width, lowRes->Height);
      return false;
    }
    Store(39, map);
    Store(40, depth);
    if (lowRes->Blurring) {
      KIV::ITexture* work = m_pTextureUtils->CreateCompatibleWorkBuffer(m_targets[39]);
      if (work == nullptr) {
        RenderLibLog().Error("the low-resolution shadow map's work buffer cannot be created");
        return false;
      }
      work->SetName("ShadowMapWorkBlurLowRes");
      Store(41, work);
    }
  }
  return true;
}

bool PrivateRenderTargetManager::CreateBonnetTarget() {
  KIV::uint32 w = 0, h = 0;
  if (!GroupSize(kGroupBonnetReflection, m_config.width / 2, m_config.height / 2, w, h)) return true;
  return CreateTarget(42, kFormatColour, w, h, 1, 0, false, "Bonnet");
}

// Fills slots 23 to 27, starting from about a third of the scene on each side. The 2x2 texture in
// slot 27 stands in as input for a pass that writes the reflection itself.
bool PrivateRenderTargetManager::CreateDynamicReflectionTargets() {
  KIV::uint32 w = 0, h = 0;
  if (!GroupSize(kGroupDynamicReflection, ClosestPowerOf2(m_config.width / 3), ClosestPowerOf2(m_config.height / 3), w,
                 h)) {
    return true;
  }
  return CreateTarget(23, kFormatColour, w, h, 4, 0, false, "DynamicReflection") &&
         CreateTarget(24, kFormatColour, w, h, 4, 0, false, "DynamicReflectionBlur") &&
         CreateTarget(27, kFormatColour, 2, 2, 1, 0, false, "DynamicReflectionLowRes") &&
         MakeDepth(25, w, h, 1, "DynamicReflectionDepth") &&
         CreateTarget(26, kFormatR32F, w, h, 1, 0, false, "DynamicReflectionDepth");
}

// Goes through the after-effect groups one by one. A disabled group is skipped and the walk goes
// on; only a failed creation ends it with false.
bool PrivateRenderTargetManager::CreateAfterEffectTargets() {
  const KIV::uint32 W = m_config.width;
  const KIV::uint32 H = m_config.height;
  KIV::uint32 w = 0, h = 0;
  if (GroupSize(kGroupSSAO, W, H, w, h) && !CreateTarget(58, kFormatR32F, w, h, 1, 0, false, "DepthInverter")) return false;
  if (GroupSize(kGroupAfxGlows, 512, 256, w, h) &&
      !(CreateTarget(43, kFormatColour, w, h, 1, 0, false, "Glows") &&
        CreateTarget(44, kFormatColour, w, h, 1, 0, false, "Halo"))) {
    return false;
  }
  // ClosestPowerOf2 is kept away from tiny sizes: as soon as either half is below 3, both sides
  // become 1. A 1280x4 scene has halves 640 and 2, so the start size is 1x1.
  const KIV::uint32 bloomW = W / 2 < 3 || H / 2 < 3 ? 1 : ClosestPowerOf2(W / 2);
  const KIV::uint32 bloomH = W / 2 < 3 || H / 2 < 3 ? 1 : ClosestPowerOf2(H / 2);
  if (GroupSize(kGroupBloomAndDOF, bloomW, bloomH, w, h)) {
    if (!CreateTarget(45, kFormatColour, w, h, 1, 0, false, "BloomAux1") ||
        !CreateTarget(46, kFormatColour, w, h, 1, 0, false, "BloomAux2")) {
      return false;
    }
    KIV::ITexture* const bloom[4] = {
        KIV::AFX_EffectBased_Bloom::InitializeLuminanceTarget(nullptr, 64),
        KIV::AFX_EffectBased_Bloom::InitializeLuminanceTarget(nullptr, 64),
        KIV::AFX_EffectBased_Bloom::InitializeLuminanceLockableTexture(nullptr, 64),
        KIV::AFX_EffectBased_Bloom::InitializeCLUTTarget(nullptr, 2),
    };
    bool all = true;
    // All four results are stored before any is judged, so those that were made belong to their
    // slots and ReleaseAll can free them even when another is null.
    for (int i = 0; i < 4; ++i) {
      Store(47 + i, bloom[i]);
      all = all && bloom[i] != nullptr;
    }
    if (!all) {
      RenderLibLog().Error("the bloom's luminance and colour-table targets cannot be created");
      return false;
    }
    // w and h still hold the bloom's size: at 512x256, slot 52 is 512x256 while slots 51 and 53
    // are 256x128.
    if (!CreateTarget(51, kFormatColour, w / 2, h / 2, 1, 0, false, "DOFAux") ||
        !CreateTarget(52, kFormatColour, w, h, 1, 0, false, "DOFAuxBlur1") ||
        !CreateTarget(53, kFormatColour, w / 2, h / 2, 1, 0, false, "DOFAuxBlur2")) {
      return false;
    }
  }
  const KIV::uint32 glowSide = ClosestPowerOf2(H / 2);
  // Both flare textures are squares of side h, which is why the start size is taken from the
  // scene's height.
  if (GroupSize(kGroupRadialGlow, glowSide, glowSide, w, h) &&
      !(CreateTarget(54, kFormatColour, h, h, 1, 0, false, "FlareAux1") &&
        CreateTarget(55, kFormatColour, h, h, 1, 0, false, "FlareAux2"))) {
    return false;
  }
  if (GroupSize(kGroupWindshieldDropsAndDirt, ClosestPowerOf2(W / 3), ClosestPowerOf2(H / 3), w, h)) {
    // The minimum is applied after the group's own size, so a configuration cannot go below it:
    // 256x128 becomes 512x256, and 1024x128 becomes 1024x256.
    w = std::max<KIV::uint32>(w, 512);
    h = std::max<KIV::uint32>(h, 256);
    if (!CreateTarget(56, kFormatColour, w, h, 1, 0, false, "Drops") ||
        !CreateTarget(57, kFormatColour, w, h, 1, 0, false, "Dirt")) {
      return false;
    }
  }
  KIV::SEngineParams params;
  m_pEngine->GetEngineParameters(params);
  // Needed only when the scene is smaller than the output. It has the output's width but the
  // scene's height: a 1024x576 scene for a 1920x1080 output gives 1920x576.
  if (params.m_bFixedInternalSize != 0 &&
      !CreateTarget(63, kFormatColour, params.m_uWidth, H, 1, 0, false, "Upscaler")) {
    return false;
  }
  return true;
}

bool PrivateRenderTargetManager::CreateNightTargets() {
  KIV::uint32 w = 0, h = 0;
  if (!GroupSize(kGroupNight, 256, 128, w, h)) return true;
  return CreateTarget(32, kFormatColour, w, h, 1, 0, false, "NightReflection") &&
         MakeDepth(33, w, h, 1, "NightDynamicReflectionDepth") &&
         CreateTarget(34, kFormatR32F, w, h, 1, 0, false, "NightDynamicReflectionDepth");
}

// Colour, depth and linear depth are squares of the group's width; the height is worked out but
// not used.
bool PrivateRenderTargetManager::CreateRearViewTargets() {
  KIV::uint32 w = 0, h = 0;
  if (!GroupSize(kGroupRearView, 256, 256, w, h)) return true;
  return CreateTarget(20, kFormatColour, w, w, 1, 0, false, "RearviewMirror") &&
         MakeDepth(21, w, w, 2, "RearviewMirrorDepth") &&
         CreateTarget(22, kFormatR32F, w, w, 1, 0, false, "RearviewMirrorDepth");
}

// Makes two colour and depth pairs at the device's size, not the scene's, so a fixed internal size
// does not shrink them. The first pair uses the supersampling value as its multisample argument,
// the second uses 0.
bool PrivateRenderTargetManager::CreateFlinx2dTargets() {
  const KIV::uint32 W0 = m_config.deviceWidth;
  const KIV::uint32 H0 = m_config.deviceHeight;
  const KIV::uint32 ss = m_config.supersampling;
  const struct {
    int id;
    bool depth;
    KIV::uint32 multisample;
    const char* name;
  } kTargets[4] = {{8, false, ss, "Flinx2dColorTextureAA"},
                   {9, true, ss, "Flinx2dDepthTextureAA"},
                   {10, false, 0, "Flinx2dColorTextureNoAA"},
                   {11, true, 0, "Flinx2dDepthTextureNoAA"}};
  for (const auto& target : kTargets) {
    // Flags 20 equal what CreateTarget would work out for a shared texture with one level, 4 + 16.
    // The helpers are called directly because CreateTarget cannot make depth surfaces or pass the
    // device.
    KIV::ITexture* texture = target.depth ? MakeDepthStencil(W0, H0, 16, target.multisample, true, target.name)
                                          : MakeTexture2d(m_config.colourFormat, W0, H0, 1, 20, target.multisample,
                                                          target.name);
    if (texture == nullptr) {
      RenderLibLog().Error("render target %d \"%s\" (%ux%u) cannot be created", target.id, target.name, W0, H0);
      ReleaseAll();
      return false;
    }
    Store(target.id, texture);
  }
  return true;
}

// Two equal square textures, with the configured Width as side; the second is the work buffer of
// the first.
bool PrivateRenderTargetManager::CreateHeightMapTargets() {
  if (!m_config.heightmap.Enabled) return true;
  const auto side = static_cast<KIV::uint32>(m_config.heightmap.Width);
  return CreateTarget(61, KIV::kEngineFormatA32B32G32R32F, side, side, 1, 0, false, "HeightMap") &&
         CreateTarget(62, KIV::kEngineFormatA32B32G32R32F, side, side, 1, 0, false, "HeightMapWorkBuffer");
}

bool PrivateRenderTargetManager::CreateRealTimeScreenTarget() {
  KIV::uint32 w = 0, h = 0;
  if (!GroupSize(kGroupRealTimeScreen, m_config.width / 2, m_config.height / 2, w, h)) return true;
  return CreateTarget(64, kFormatColour, w, h, 1, 0, false, "RTScreen");
}

// Creates the whole table once; a second call answers true without doing anything until ReleaseAll
// resets the flag. Without an engine it fails before changing any state. After a failure
// m_bTargetsCreated is still false, so the call can be repeated.
bool PrivateRenderTargetManager::CreateTargets(KIV::CEngine* engine) {
  if (m_bTargetsCreated) return true;
  if (engine == nullptr) return false;
  // Set before anything else, because Device() and the creation steps that read the engine's
  // parameters go through it.
  m_pEngine = engine;
  // Makes sure there is one shadow record to work with; a count set earlier is kept.
  if (m_shadowMaps.empty()) SetViewportCount(1);
  KIV::CRenderDevice* device = Device();
  // A manager released before (a world torn down and made again) makes its texture helper anew.
  if (!m_pTextureUtils) m_pTextureUtils = std::make_unique<KIV::TextureUtils>();
  // Has to come before the creation steps: CreateShadowTargets makes its work buffers with this
  // helper.
  if (!m_pTextureUtils->Initialize(device, nullptr, nullptr)) {
    RenderLibLog().Error("the texture helper cannot be initialised");
    return false;
  }
  if (!AcquireBackBuffers(device) || !CreateSceneTargets() || !CreateScreenshotTargets() || !CreateAuxiliaryTargets() ||
      !CreateEnvironmentTargets() || !CreateShadowTargets() || !CreateBonnetTarget() ||
      !CreateDynamicReflectionTargets() || !CreateAfterEffectTargets() || !CreateNightTargets() ||
      !CreateRearViewTargets() || !CreateFlinx2dTargets() || !CreateHeightMapTargets() ||
      !CreateRealTimeScreenTarget()) {
    return false;
  }
  // A clear still pending from an earlier creation clears these targets too: one sync at a time,
  // so that none is left pointing at the manager.
  KIV::CThreadManager* threads = m_pClearSync == nullptr ? engine->GetThreadManager() : nullptr;
  if (threads != nullptr) {
    if (CClearRenderTargetsHelper::CClearRenderTargetsHelperSync* sync = CClearRenderTargetsHelper::CreateSync(threads)) {
      // Both links are in place before Add. If the thread manager refuses the sync, Destroy runs
      // its destructor, which reports to this manager through ForgetClearSync, and the manager
      // must know the sync by then.
      sync->SetManager(this);
      m_pClearSync = sync;
      if (!threads->Add(sync)) KIV::ThreadSync::Destroy(sync);
    }
  }
  // Runs after the slots are filled, because it copies their pointers.
  BuildDepthCopies();
  m_bTargetsCreated = true;
  int count = 0;
  // Counts filled slots, not textures: the scene colour in slots 0 and 3 counts twice.
  for (const KIV::ITexture* texture : m_targets) count += texture != nullptr ? 1 : 0;
  RenderLibLog().Info("render targets created: %d slots, scene %ux%u, supersampling %u", count,
                      m_targets[0] != nullptr ? m_targets[0]->GetWidth() : 0,
                      m_targets[0] != nullptr ? m_targets[0]->GetHeight() : 0, m_config.supersampling);
  return true;
}

// Drops the slots' references and returns to the state before CreateTargets. The shadow records
// and depth copies stay in their lists, but the pointers they borrowed are nulled, since the
// textures may be gone. It also runs in the middle of a creation that fails, so it has to cope
// with a half-filled table.
void PrivateRenderTargetManager::ReleaseAll() {
  for (KIV::ITexture*& texture : m_targets) KIV::SafeRelease(texture);
  for (ViewportShadowMaps& record : m_shadowMaps) record.hiRes = record.lowRes = nullptr;
  for (DepthCopyEntry& entry : m_depthCopies) entry.source = entry.colour = entry.depth = nullptr;
  m_pTextureUtils.reset();
  m_bTargetsCreated = false;
}

// Makes the larger reflection targets of the menu apart from the main creation. Only empty slots
// are filled, so a repeated call creates nothing twice.
bool PrivateRenderTargetManager::CreateMenuReflectionTargets() {
  KIV::uint32 w = 0, h = 0;
  if (!GroupSize(kGroupMenuReflection, ClosestPowerOf2(m_config.width), ClosestPowerOf2(m_config.height), w, h)) {
    return true;
  }
  if (m_targets[28] == nullptr && !CreateTarget(28, kFormatColour, w, h, 4, 0, false, "DynamicReflection")) return false;
  if (m_targets[31] == nullptr) {
    // Made without CreateTarget, so a failure here returns false but leaves the rest of the table
    // standing.
    KIV::ITexture* low = MakeTexture2d(kFormatColour, 2, 2, 1, 4, 0, "DynamicLowResReflection");
    if (low == nullptr) return false;
    Store(31, low);
  }
  if (m_targets[29] == nullptr && !MakeDepth(29, w, h, 1, "DynamicReflectionDepth")) return false;
  if (m_targets[30] == nullptr && !CreateTarget(30, kFormatR32F, w, h, 1, 0, false, "DynamicReflectionDepth")) {
    return false;
  }
  return true;
}

// Frees just the four menu slots; CreateMenuReflectionTargets can make them again later.
void PrivateRenderTargetManager::ReleaseMenuReflectionTargets() {
  for (int id : {28, 31, 29, 30}) KIV::SafeRelease(m_targets[id]);
}

void PrivateRenderTargetManager::SetCurrentSceneTarget(int index) {
  // The mask keeps the index inside the four ping-pong entries: 5 becomes 1.
  m_iSceneIndex = index & 3;
  m_iSceneIndexFrame = m_iSceneIndex;
}

// A negative count becomes 0. Records that remain keep their contents, and those beyond the new
// count are dropped.
void PrivateRenderTargetManager::SetViewportCount(int count) {
  if (count < 0) count = 0;
  // Room for two is reserved at the start, so growing from one viewport to two moves no record.
  if (m_shadowMaps.capacity() < 2) m_shadowMaps.reserve(2);
  m_shadowMaps.resize(static_cast<size_t>(count));
}

KIV::ITexture* PrivateRenderTargetManager::GetViewportShadowTexture(int viewport, bool lowRes) const {
  if (viewport < 0 || viewport >= GetViewportCount()) return nullptr;
  const ViewportShadowMaps& record = m_shadowMaps[static_cast<size_t>(viewport)];
  return lowRes ? record.lowRes : record.hiRes;
}

// Files a finished shadow map under the viewport. The texture itself tells which half it belongs
// to: slots 35 to 37 are the full map, 39 to 41 the low-resolution one, and any other texture is
// ignored. The record takes no reference, as the slot keeps the texture alive.
void PrivateRenderTargetManager::SetViewportShadowMap(int viewport, KIV::ITexture* texture,
                                                      const KIV::ShadowmapShadingData& data) {
  // The null test matters for the comparisons below: a null texture would match an empty slot,
  // such as 37 without blurring.
  if (viewport < 0 || viewport >= GetViewportCount() || texture == nullptr) return;
  ViewportShadowMaps& record = m_shadowMaps[static_cast<size_t>(viewport)];
  if (texture == m_targets[35] || texture == m_targets[36] || texture == m_targets[37]) {
    record.hiRes = texture;
    record.hiResData = data;
  } else if (texture == m_targets[39] || texture == m_targets[40] || texture == m_targets[41]) {
    record.lowRes = texture;
    record.lowResData = data;
  }
}

// Points both halves of every record at the placeholder and resets their shading data, so a pass
// that asks before a new map is filed gets slot 38 and not an old map.
void PrivateRenderTargetManager::ResetViewportShadowMaps() {
  for (ViewportShadowMaps& record : m_shadowMaps) {
    record.hiRes = m_targets[38];
    record.lowRes = m_targets[38];
    record.hiResData.Reset();
    record.lowResData.Reset();
  }
}

// Translates a pass's five target names into textures. It is not a pure lookup: a pass that reads
// and writes the scene advances the scene index, so the call belongs once to each pass, in the
// order the passes render.
void PrivateRenderTargetManager::BuildTargetSet(int viewport, const RenderTargetNames& names, RenderTargetSet& out) {
  // Built in place, with no set copied after: every field is written below, and the references are
  // counted at the end against those the set held, which a pass's set rebuilt each frame mostly keeps.
  const RenderTargetSet::References before = out.TakeReferences();
  RenderTargetSet& set = out;

  // Output colour.
  KIV::ITexture* first = nullptr;
  KIV::ITexture* second = nullptr;
  bool named = true;
  bool flip = false;
  // Read once before any change of index; the input colour further down relies on this same value.
  const int current = m_pingPong[m_iSceneIndex & 3];
  switch (names.output) {
    case kColorDefault:
    case kColorDefaultNoAA: {
      // A pass cannot read the texture it writes, so it gets the other colour of the pair as
      // output. The XOR pairs the indices 0 with 1 and 2 with 3: at index 2 the pass reads entry 2
      // and writes entry 3.
      flip = names.input == kColorDefault || names.input == kColorDefaultNoAA;
      first = GetTarget(flip ? m_pingPong[(m_iSceneIndex ^ 1) & 3] : current);
      // The linear depth goes along as second colour, but only for a pass that has a depth output.
      if (names.outputDepth != kDepthNull) second = GetTarget(6);
      break;
    }
    case kColorScreenshot: first = GetTarget(59); break;
    case kColorScreenshotIcon: first = GetTarget(60); break;
    case kColorEnvMap: first = GetTarget(14); break;
    case kColorHalfScene: first = GetTarget(16); break;
    case kColorHalfSceneAux: first = GetTarget(17); break;
    case kColorShadowMap: first = GetTarget(35); break;
    case kColorNoShadowMap: first = GetTarget(38); break;
    case kColorShadowMapLowRes: first = GetTarget(39); break;
    case kColorReflection:
      first = GetTarget(23);
      second = GetTarget(26);
      break;
    case kColorReflectionHiRes:
      first = GetTarget(28);
      second = GetTarget(30);
      break;
    case kColorNight:
      first = GetTarget(32);
      second = GetTarget(34);
      break;
    case kColorBonnet: first = GetTarget(42); break;
    case kColorGlows: first = GetTarget(43); break;
    case kColorHalo: first = GetTarget(44); break;
    case kColorRearView: first = GetTarget(20); break;
    case kColorInvertedDepth: first = GetTarget(58); break;
    case kColorBackBuffer: {
      KIV::CRenderDevice* device = Device();
      first = device != nullptr ? device->GetDisplayBuffer(0, 0, 1) : nullptr;
      break;
    }
    case kColorHeightmap: first = GetTarget(61); break;
    case kColorWaterDrop: first = GetTarget(56); break;
    case kColorDirt: first = GetTarget(57); break;
    case kColorRTScreen: first = GetTarget(64); break;
    default: named = false; break;
  }
  set.colour[0] = first;
  set.colour[1] = second;
  // An unknown name counts 0, a lone target 1, a pair 2. A known name whose slot is empty still
  // counts 1, with a null colour, while an empty second slot brings a pair down to 1.
  set.colourCount = !named ? 0 : (second != nullptr ? 2 : 1);

  // Output depth.
  switch (names.outputDepth) {
    case kDepthDefault: set.depthStencil = GetTarget(2); break;
    case kDepthDefaultNoAA: set.depthStencil = GetTarget(5); break;
    case kDepthEnvMap: set.depthStencil = GetTarget(15); break;
    case kDepthShadowMap: set.depthStencil = GetTarget(36); break;
    case kDepthShadowMapLowRes: set.depthStencil = GetTarget(40); break;
    case kDepthReflection: set.depthStencil = GetTarget(25); break;
    case kDepthNight: set.depthStencil = GetTarget(33); break;
    case kDepthHalfScene8:
    case kDepthHalfScene: set.depthStencil = GetTarget(18); break;
    case kDepthRearView: set.depthStencil = GetTarget(21); break;
    default: break;
  }

  // Input colour (the current scene, before any flip).
  switch (names.input) {
    case kColorDefault:
    case kColorDefaultNoAA: set.inputColour = GetTarget(current); break;
    case kColorHalfScene: set.inputColour = GetTarget(16); break;
    case kColorHalfSceneAux: set.inputColour = GetTarget(17); break;
    // When the pass writes the same reflection it wants to read, it gets the 2x2 texture instead,
    // slot 27 here and slot 31 for the larger one.
    case kColorReflection: set.inputColour = GetTarget(names.output == kColorReflection ? 27 : 23); break;
    case kColorReflectionHiRes: set.inputColour = GetTarget(names.output == kColorReflectionHiRes ? 31 : 28); break;
    default: break;
  }

  // Input depth: the linear copy, else the surface.
  const auto either = [this](int preferred, int fallback) {
    KIV::ITexture* texture = GetTarget(preferred);
    return texture != nullptr ? texture : GetTarget(fallback);
  };
  switch (names.inputDepth) {
    case kDepthDefault: set.inputDepth = either(6, 2); break;
    case kDepthDefaultNoAA: set.inputDepth = either(7, 5); break;
    case kDepthReflection: set.inputDepth = either(26, 25); break;
    case kDepthNight: set.inputDepth = either(34, 33); break;
    case kDepthHalfScene: set.inputDepth = either(19, 18); break;
    default: break;
  }

  // Shadow map.
  if (names.inputShadowMap != kShadowMapNull && viewport >= 0 && viewport < GetViewportCount()) {
    const ViewportShadowMaps& record = m_shadowMaps[static_cast<size_t>(viewport)];
    const bool low = names.inputShadowMap == kShadowMapLowRes;
    // Texture and shading data must come from the same half of the record, because the data
    // describes that map.
    set.shadowMap = low ? record.lowRes : record.hiRes;
    set.shading = low ? record.lowResData : record.hiResData;
  } else {
    // Two cases end here: a pass that wants no shadow gets the placeholder, while one that wants a
    // shadow for a viewport without a record gets null.
    set.shadowMap = names.inputShadowMap == kShadowMapNull ? GetTarget(38) : nullptr;
    set.shading.Reset();
  }

  // The set holds its own references from here on.
  set.CountReplacing(before);
  set.mode = 0;
  // Done last, when input and output are settled. The next pass that reads the scene then finds
  // the texture this pass writes.
  if (flip) {
    m_iSceneIndex ^= 1;
    m_iSceneIndexFrame = m_iSceneIndex;
  }
}

// Binds a set, and on the first call after a clear was requested also clears it. The clear takes
// two steps because the scene colour and the linear depth need different values.
void PrivateRenderTargetManager::ApplyTargetSet(const RenderTargetSet& set, KIV::CRenderDeviceTargetContext* context) {
  if (!m_bClearRequested) {
    if (context != nullptr) context->SetRenderTargets(set.colour, set.colourCount, set.depthStencil, 0);
    return;
  }
  // Reset before the work, so one request clears one set and later passes keep what was drawn.
  m_bClearRequested = false;
  KIV::CRenderDevice* device = Device();
  // Binds the first colour alone: the background colour must not reach a linear depth texture
  // bound as second colour.
  if (context != nullptr) context->SetRenderTargets(set.colour, set.colour[0] != nullptr ? 1 : 0, set.depthStencil, 0);
  if (device != nullptr) device->ClearRenderTarget(kClearAll, device->GetBackgroundColor(), 1.0f, 0);
  if (KIV::ITexture* depthForAfx = m_targets[6]) {
    if (context != nullptr) context->SetRenderTargets(&depthForAfx, 1, nullptr, 0);
    // All bits set mean 1.0 in each channel, the same far value that the depth surface was just
    // cleared to.
    if (device != nullptr) device->ClearRenderTarget(kClearAll, 0xFFFFFFFFu, 1.0f, 0);
    // Puts the pass's full set back, second colour included, since the clears changed the binding.
    if (context != nullptr) context->SetRenderTargets(set.colour, set.colourCount, set.depthStencil, 0);
  }
}

// The result points into the vector, so it must not be kept across an insertion by
// BuildDepthCopies.
PrivateRenderTargetManager::DepthCopyEntry* PrivateRenderTargetManager::FindDepthCopy(int key) {
  for (DepthCopyEntry& entry : m_depthCopies) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

const PrivateRenderTargetManager::DepthCopyEntry* PrivateRenderTargetManager::FindDepthCopy(int key) const {
  // Casting const away is harmless here, as the other overload only searches.
  return const_cast<PrivateRenderTargetManager*>(this)->FindDepthCopy(key);
}

// Can run again after the targets are remade: a known key keeps its entry and gets fresh pointers,
// a new key is inserted at its sorted place.
void PrivateRenderTargetManager::BuildDepthCopies() {
  const auto enter = [this](int key, int fallback, int colour, int depth) {
    DepthCopyEntry* entry = FindDepthCopy(key);
    if (entry == nullptr) {
      auto it = std::lower_bound(m_depthCopies.begin(), m_depthCopies.end(), key,
                                 [](const DepthCopyEntry& e, int k) { return e.key < k; });
      entry = &*m_depthCopies.insert(it, DepthCopyEntry{});
      entry->key = key;
    }
    // Slot 6, the linear depth, is the source whenever it exists; the fallback surface counts only
    // without it. The pointers are borrowed and no reference is added.
    entry->source = m_targets[6] != nullptr ? m_targets[6] : m_targets[fallback];
    entry->colour = colour >= 0 ? GetTarget(colour) : nullptr;
    entry->depth = GetTarget(depth);
  };
  // The arguments are key, fallback source, colour destination and depth destination. The -1 of
  // key 3 means no colour, so CopyDepth binds its depth surface alone.
  enter(1, 2, 19, 18);
  enter(2, 2, 7, 5);
  enter(3, 5, -1, 2);
}

// Makes every copy pending again; between two resets CopyDepth runs a key at most once.
void PrivateRenderTargetManager::ResetDepthCopies() {
  for (DepthCopyEntry& entry : m_depthCopies) entry.done = false;
}

bool PrivateRenderTargetManager::IsDepthCopyPending(int key) const {
  const DepthCopyEntry* entry = FindDepthCopy(key);
  // An unknown key is not pending, in line with CopyDepth, which ignores it.
  return entry != nullptr && !entry->done;
}

void PrivateRenderTargetManager::CopyDepth(int key, KIV::CRenderDeviceTargetContext* context) {
  DepthCopyEntry* entry = FindDepthCopy(key);
  if (entry == nullptr || entry->done) return;
  if (context != nullptr) context->SetRenderTargets(&entry->colour, entry->colour != nullptr ? 1 : 0, entry->depth, 0);
  KIV::ITexture* source = entry->source;
  // The size test keeps the divisions below away from zero, and the helper is missing after
  // ReleaseAll.
  if (source != nullptr && source->GetWidth() > 0 && source->GetHeight() > 0 && m_pTextureUtils) {
    const float sw = static_cast<float>(source->GetWidth());
    const float sh = static_cast<float>(source->GetHeight());
    const KIV::SViewport& v = m_viewport;
    // Passes the viewport as fractions of the source, so the letter-box bars stay out. In a
    // 1280x1024 source with y 152 and height 720 the rows run from 152 / 1024 = 0.148 to 872 /
    // 1024 = 0.852.
    m_pTextureUtils->BlitDepth(context, source, static_cast<float>(v.x) / sw, static_cast<float>(v.y) / sh,
                               static_cast<float>(v.x + v.width) / sw, static_cast<float>(v.y + v.height) / sh);
  }
  // Set even when there was no source to copy, so the key is not tried again before the next
  // reset.
  entry->done = true;
}

// Binds one colour, one depth or both, clears with depth 1.0 and stencil 0, and resolves while
// they are still bound. The device is used untested, so the caller must have checked it, as
// ClearAllRenderTargets does.
void PrivateRenderTargetManager::ClearTarget(KIV::CRenderDeviceTargetContext& context, KIV::ITexture* colour,
                                             KIV::ITexture* depth, KIV::uint32 flags, KIV::uint32 colourValue) {
  KIV::CRenderDevice* device = Device();
  context.SetRenderTargets(&colour, colour != nullptr ? 1 : 0, depth, 0);
  device->ClearRenderTarget(flags, colourValue, 1.0f, 0);
  device->Resolve(kResolveAll);
}

// Clears the table slot by slot under debugging markers; the sync's phase two calls it. Without a
// device or before the creation has finished it does nothing. Empty slots are skipped, so disabled
// groups need no special care.
void PrivateRenderTargetManager::ClearAllRenderTargets() {
  KIV::CRenderDevice* device = Device();
  if (device == nullptr || !m_bTargetsCreated) return;
  device->BeginScene("ClearAllRenderTargets");
  const KIV::uint32 clear = device->GetClearColor();
  int cleared = 0;
  {
    KIV::CRenderDeviceTargetContext context(device);
    KIV::ITexture* const* t = m_targets;
    const auto plain = [&](KIV::ITexture* colour, KIV::ITexture* depth = nullptr) {
      if (colour == nullptr && depth == nullptr) return;
      ClearTarget(context, colour, depth, kClearAll, clear);
      ++cleared;
    };
    // The work comes in as a lambda, so a return inside it leaves only the body and EndMarker
    // still closes the marker.
    const auto group = [&](const char* label, auto&& body) {
      RenderLibLog().Debug("ClearAllRenderTargets: %s", label);
      device->BeginMarker(label);
      body();
      device->EndMarker();
    };
    const auto single = [&](const char* label, int id) { group(label, [&] { plain(t[id]); }); };
    // Clears only a texture whose usage has the bit of value 4. Slots 38 and 49 need the test
    // because CreateTarget did not make them: one is the device's placeholder, the other comes
    // from the bloom's own creation.
    const auto lockable = [&](const char* label, int id) {
      group(label, [&] {
        if (t[id] != nullptr && (t[id]->GetUsage() & 4u) != 0) plain(t[id]);
      });
    };
    const auto shadowStencil = [&](const char* label, int map, int depth) {
      group(label, [&] {
        // The depth surface decides: without it nothing is cleared. With no colour map beside it,
        // only depth and stencil are cleared.
        if (t[depth] == nullptr) return;
        if (t[map] != nullptr) {
          ClearTarget(context, t[map], t[depth], kClearAll, clear);
        } else {
          ClearTarget(context, nullptr, t[depth], kClearDepthStencil, 0xFFFFFFFFu);
        }
        ++cleared;
      });
    };
    const auto shadowWork = [&](const char* label, int id) {
      group(label, [&] {
        if (t[id] == nullptr) return;
        // The work buffer may be a depth or a colour texture, so its kind picks both the binding
        // and the clear mask.
        if (IsDepthStencil(t[id])) {
          ClearTarget(context, nullptr, t[id], kClearDepthStencil, 0xFFFFFFFFu);
        } else {
          ClearTarget(context, t[id], nullptr, kClearColour, 0xFFFFFFFFu);
        }
        ++cleared;
      });
    };

    group("Clear SceneColorTexture [0] e [1]", [&] {
      // The shared depth surface is cleared along with the first colour, so the second goes
      // without it.
      plain(t[0], t[2]);
      plain(t[1]);
    });
    group("Clear SceneColorTextureNoAA [0] e [1]", [&] {
      // After CreateSceneTargets these slots hold the textures just cleared, and the comparisons
      // skip them.
      if (t[3] != t[0] || t[5] != t[2]) plain(t[3], t[5]);
      if (t[4] != nullptr && t[4] != t[1]) plain(t[4]);
    });
    single("Clear Depth for Afx", 6);
    single("Clear Depth for Afx no AA", 7);
    single("Clear Bonnet", 42);
    group("Clear Glow", [&] {
      plain(t[43]);
      plain(t[44]);
    });
    single("Clear Bloom", 45);
    single("Clear Bloom 2", 46);
    single("Clear Lum 1", 47);
    single("Clear Lum 2", 48);
    lockable("Clear Lum Lockable", 49);
    single("Clear CLUT", 50);
    single("Clear DOF", 51);
    single("Clear DOF AuxBlur 1", 52);
    single("Clear DOF AuxBlur 2", 53);
    single("Clear Flare", 54);
    single("Clear Flare 2", 55);
    single("Clear Drop Aux", 56);
    single("Clear Dirt Aux", 57);
    single("Clear Upscaler Temp Texture", 63);
    group("Clear Half scene color and depth", [&] {
      if (t[16] != nullptr || t[18] != nullptr) {
        // Done by hand because ClearTarget binds a single colour, and here colour and linear depth
        // are cleared together with their depth surface.
        KIV::ITexture* colours[2] = {t[16], t[19]};
        context.SetRenderTargets(colours, t[19] != nullptr ? 2 : 1, t[18], 0);
        device->ClearRenderTarget(kClearAll, clear, 1.0f, 0);
        device->Resolve(kResolveAll);
        ++cleared;
      }
      plain(t[17]);
    });
    single("Clear RTScreen", 64);
    shadowStencil("Clear ShadowMapStencil", 35, 36);
    shadowWork("Clear ShadowMapWork", 37);
    lockable("Clear ShadowMapNullTexture", 38);
    shadowStencil("Clear ShadowMapDepthStencilLowRes", 39, 40);
    shadowWork("Clear ShadowMapWorkLowRes", 41);
    group("Clear DynReflectioTexture and Depth", [&] { plain(t[23], t[25]); });
    single("Clear DynReflectioAuxBlurTexture", 24);
    single("Clear DynReflectioAlowResTexture", 27);
    group("Clear DynBestReflectionTexture and Depth", [&] { plain(t[28], t[29]); });
    single("Clear DynBestReflectionLowResTexture", 31);
    group("Clear NightDynReflectionLowResTexture", [&] { plain(t[32], t[33]); });
    plain(t[26]);
    plain(t[34]);
    group("Clear EnvMap and EnvDepthStencil", [&] {
      auto* cube = dynamic_cast<KIV::CRenderTexture*>(t[14]);
      if (t[14] == nullptr) return;
      for (int face = 0; face < 6; ++face) {
        // A face has to be selected before it is bound, as the binding reaches one face at a time.
        // The faces share slot 15, so its depth is cleared six times, and the counter rises by
        // six.
        if (cube != nullptr) cube->SelectFace(face);
        ClearTarget(context, t[14], t[15], kClearAll, 0);
        ++cleared;
      }
    });
    group("Clear RearviewMirror and Depth", [&] { plain(t[20], t[21]); });
    single("Clear HeightMap", 61);
    single("Clear WorkBufferHeightmap", 62);
    // The context is closed before EndScene, while the scene it was binding targets for is still
    // open.
    context.Close();
  }
  device->EndScene();
  RenderLibLog().Info("ClearAllRenderTargets: %d clears", cleared);
}

}  // namespace RenderLib
