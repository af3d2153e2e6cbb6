/*
 * Keeps render targets as bookkeeping objects: size, format and flags are stored, and texel memory
 * exists only for locked R32F textures. A texture is made in two steps, an empty object from
 * CTextureManager::Create and then one of its own create calls, which go through Begin and
 * PassCreation, where attempts are numbered and one can be made to fail. The shadow-map, bloom and
 * work-buffer makers build on those steps and release a half-made object when the second fails.
 * The device makes its own surfaces on first request under its draw lock, outside that numbering.
 */
#include "kiv/render/RenderTargets.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "kiv/render/RenderContexts.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/afx/AfterFX.h"

namespace KIV {

namespace {

// Counts attempts that reach PassCreation, the failing one included; calls refused earlier leave
// it alone.
std::atomic<int> g_creations{0};
std::atomic<int> g_failAt{0};  // the creation number that fails; 0: none

// Runs its body once per process, even with several threads creating textures. A valid number in
// the environment replaces a switch set in code before the first creation.
void ReadFailureSwitchOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    const char* text = std::getenv("ZEPH_FAIL_TEXTURE_CREATION");
    if (text == nullptr || *text == '\0') return;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // The whole text has to parse, so "3x" is ignored rather than read as 3.
    if (end != nullptr && *end == '\0' && n > 0 && n < 1000000) CTextureManager::SetFailingCreation(static_cast<int>(n));
  });
}

}  // namespace

// Turns a relative n into an absolute creation number: after 10 creations, n = 3 stores 13, so the
// 11th and 12th pass, the 13th fails and the 14th passes again. Zero or less clears the switch.
void CTextureManager::SetFailingCreation(int n) {
  g_failAt.store(n > 0 ? g_creations.load() + n : 0);
}

bool CTextureManager::PassCreation() {
  // Has to come before the increment: the switch is set relative to the current count, so n = 1
  // means this very creation.
  ReadFailureSwitchOnce();
  const int number = ++g_creations;
  return number != g_failAt.load();
}

int CTextureManager::GetCreationCount() { return g_creations.load(); }

CRenderTexture* CTextureManager::Create(uint32 type) {
  if (type != kTextureType2d && type != kTextureTypeCube && type != kTextureTypeDepthStencil) return nullptr;
  return NewObject<CRenderTexture>(type);
}

// A wrong type or a second creation is refused before PassCreation and uses up no number. After a
// forced failure m_created is still false, so the same object can be tried again.
bool CRenderTexture::Begin(uint32 type) {
  if (m_type != type || m_created) return false;
  return CTextureManager::PassCreation();
}

int CRenderTexture::Create(uint32 width, uint32 height, uint32 levels, uint32 format, uint32, uint32, uint32 flags,
                           uint32, uint32 multisample) {
  // The zero test stands first so that an empty size does not reach Begin and is not counted.
  if (width == 0 || height == 0 || !Begin(kTextureType2d)) return 0;
  m_width = width;
  m_height = height;
  m_levels = levels == 0 ? 1 : levels;
  m_format = format;
  m_usage = flags;
  m_multisample = multisample;
  m_created = true;
  return 1;
}

void* CRenderTexture::LockRect(int level, int* pitch) {
  if (!m_created || m_locked || level != 0 || m_format != kEngineFormatR32F || m_type != kTextureType2d) return nullptr;
  // Allocated zeroed at the first lock and kept afterwards, so a later lock sees what was written
  // before. Widening to size_t first keeps a large width times height from wrapping in 32 bits.
  if (m_texels.empty()) m_texels.assign(static_cast<size_t>(m_width) * m_height, 0.0f);
  m_locked = true;
  // Rows are tightly packed: a width of 256 gives a pitch of 1024 bytes.
  if (pitch != nullptr) *pitch = static_cast<int>(m_width * sizeof(float));
  return m_texels.data();
}

bool CRenderTexture::UnlockRect() {
  if (!m_locked) return false;
  m_locked = false;
  return true;
}

int CRenderTexture::CreateCube(uint32 edge, uint32 levels, uint32 format, uint32, uint32, uint32 flags, uint32, uint32) {
  if (edge == 0 || !Begin(kTextureTypeCube)) return 0;
  m_width = edge;
  m_height = edge;
  m_levels = levels == 0 ? 1 : levels;
  m_format = format;
  m_usage = flags;
  m_created = true;
  return 1;
}

int CRenderTexture::CreateDepthStencil(uint32 width, uint32 height, uint32 flags, uint32 format, uint32 multisample,
                                       CRenderDevice*) {
  if (width == 0 || height == 0 || !Begin(kTextureTypeDepthStencil)) return 0;
  m_width = width;
  m_height = height;
  m_levels = 1;
  m_format = format;
  m_usage = flags;
  m_multisample = multisample;
  m_created = true;
  return 1;
}

void CRenderTexture::SelectFace(int face) {
  if (face >= 0 && face < GetFaceCount()) m_face = face;
}

bool TextureUtils::Initialize(CRenderDevice* device, void*, void*) {
  m_device = device;
  return device != nullptr;
}

ITexture* TextureUtils::CreateCompatibleWorkBuffer(ITexture* source) {
  if (source == nullptr || m_device == nullptr) return nullptr;
  // A source that is not a CRenderTexture carries no type or creation flags to copy, so it is
  // treated as a 2D texture with flags 4.
  const auto* render = dynamic_cast<const CRenderTexture*>(source);
  const uint32 type = render != nullptr ? render->GetTextureType() : kTextureType2d;
  CRenderTexture* work = CTextureManager::Create(type);
  if (work == nullptr) return nullptr;
  const uint32 flags = render != nullptr ? render->GetCreationFlags() : 4;
  int result = 0;
  if (type == kTextureTypeDepthStencil) {
    result = work->CreateDepthStencil(source->GetWidth(), source->GetHeight(), flags, source->GetFormat(), 0, m_device);
  } else if (type == kTextureTypeCube) {
    // A cube keeps the source's level count, while the 2D case below makes a single level. Neither
    // the 2D nor the depth-stencil buffer takes over the source's multisample value.
    result = work->CreateCube(source->GetWidth(), source->GetLevelCount(), source->GetFormat(), 0, 1, flags, 0, 0);
  } else {
    result = work->Create(source->GetWidth(), source->GetHeight(), 1, source->GetFormat(), 0, 1, flags, 0, 0);
  }
  if (result != 1) {
    work->Release();
    return nullptr;
  }
  work->SetName((std::string(source->GetName()) + "Work").c_str());
  return work;
}

void TextureUtils::BlitDepth(CRenderDeviceTargetContext*, ITexture* source, float left, float top, float right,
                             float bottom) {
  // Counted before the log test, so the count holds even when no log is kept or there is no
  // device.
  ++m_blits;
  if (m_device == nullptr || !CRenderDevice::LogsKept()) return;
  char line[256];
  std::snprintf(line, sizeof line, "BlitDepth %s %g %g %g %g", source != nullptr ? source->GetName() : "-",
                static_cast<double>(left), static_cast<double>(top), static_cast<double>(right),
                static_cast<double>(bottom));
  m_device->LogCall(line);
}

void TextureUtils::Blur(ITexture* target, ITexture* work, int passes) {
  ++m_blurs;
  if (m_device == nullptr || !CRenderDevice::LogsKept()) return;
  m_device->LogCall(std::string("Blur ") + (target != nullptr ? target->GetName() : "-") + " " +
                    (work != nullptr ? work->GetName() : "-") + " " + std::to_string(passes));
}

void ShadowmapShadingData::Reset() {
  // Made for every render entry each frame: copied from one identity block made once.
  static const auto kIdentities = [] {
    std::array<float, kMaxCascades * 16> m{};
    // i % 16 is the place within one matrix, and the diagonal places 0, 5, 10 and 15 are the
    // multiples of 5. For i = 21 the place is 5, which gives 1; for i = 20 it is 4, which gives 0.
    for (size_t i = 0; i < m.size(); ++i) m[i] = (i % 16) % 5 == 0 ? 1.0f : 0.0f;
    return m;
  }();
  static_assert(sizeof kIdentities == sizeof matrices);
  std::memcpy(matrices, kIdentities.data(), sizeof matrices);
  for (float& split : splits) split = 0.0f;
  cascadeCount = 0;
}

// Compares bytes, not numbers: 0.0 and -0.0 count as different. Splits past cascadeCount are
// compared too, which is why Reset and CShadowmapManager::Generate set the unused ones to zero.
bool ShadowmapShadingData::operator==(const ShadowmapShadingData& other) const {
  return cascadeCount == other.cascadeCount && std::memcmp(matrices, other.matrices, sizeof matrices) == 0 &&
         std::memcmp(splits, other.splits, sizeof splits) == 0;
}

bool CShadowmapManager::CreateShadowmaps(CRenderDevice* device, bool colour, uint32 width, uint32 height, uint32,
                                         ITexture*& texture, ITexture*& depthStencil) {
  // Both outputs are cleared first, without releasing what they held, so every failure leaves them
  // null.
  texture = nullptr;
  depthStencil = nullptr;
  CRenderTexture* map = CTextureManager::Create(kTextureType2d);
  CRenderTexture* depth = CTextureManager::Create(kTextureTypeDepthStencil);
  // Evaluation stops at the first failure: if the map cannot be created, the depth-stencil is not
  // attempted and only one creation number is used.
  const bool made = map != nullptr && depth != nullptr &&
                    map->Create(width, height, 1, colour ? kEngineFormatA8R8G8B8 : kEngineFormatR32F, 0, 1, 4, 0, 0) == 1 &&
                    depth->CreateDepthStencil(width, height, 0, kEngineFormatD24S8, 0, device) == 1;
  if (!made) {
    SafeRelease(map);
    SafeRelease(depth);
    return false;
  }
  map->SetName(colour ? "ShadowMap" : "ShadowMapDepth");
  depth->SetName("ShadowMapStencil");
  texture = map;
  depthStencil = depth;
  return true;
}

namespace {

// Returns a created, named texture whose reference passes to the caller, or null when a side is
// zero or the creation fails.
ITexture* MakeBloomTarget(const char* name, uint32 width, uint32 height, uint32 format, uint32 flags) {
  CRenderTexture* texture = CTextureManager::Create(kTextureType2d);
  if (texture == nullptr) return nullptr;
  if (texture->Create(width, height, 1, format, 0, 1, flags, 0, 0) != 1) {
    texture->Release();
    return nullptr;
  }
  texture->SetName(name);
  return texture;
}

}  // namespace

ITexture* AFX_EffectBased_Bloom::InitializeLuminanceTarget(ITexture*, uint32 size) {
  return MakeBloomTarget("BloomLuminance", size, size, kEngineFormatR32F, 4);
}

ITexture* AFX_EffectBased_Bloom::InitializeLuminanceLockableTexture(ITexture*, uint32 size) {
  return MakeBloomTarget("BloomLuminanceLockable", size, size, kEngineFormatR32F, 0);
}

ITexture* AFX_EffectBased_Bloom::InitializeCLUTTarget(ITexture*, uint32 tables) {
  // Tables are stacked vertically, 16 rows each: 3 tables give 256 x 48, and 0 is treated as 1.
  return MakeBloomTarget("BloomCLUT", 256, 16 * (tables == 0 ? 1 : tables), kEngineFormatA8R8G8B8, 4);
}

CRenderDevice::~CRenderDevice() {
  for (IVertexBuffer*& buffer : m_vertexBuffers) SafeRelease(buffer);
  for (CObject3d*& light : m_lightSlots) SafeRelease(light);
  SafeRelease(m_displayBuffer);
  SafeRelease(m_displayDepth);
  SafeRelease(m_placeholder);
}

// The display getters rebuild only when their member is null, so dropping both surfaces here is
// what brings in the new size. They hand out pointers without adding a reference, so a pointer
// fetched before a size change must be fetched again.
void CRenderDevice::SetDisplaySize(uint32 width, uint32 height) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  if (width == 0 || height == 0 || (width == m_displayWidth && height == m_displayHeight)) return;
  m_displayWidth = width;
  m_displayHeight = height;
  // Made again at the new size when next asked for.
  SafeRelease(m_displayBuffer);
  SafeRelease(m_displayDepth);
}

ITexture* CRenderDevice::GetDisplayBuffer(int, int, int) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  if (m_displayBuffer == nullptr) {
    m_displayBuffer = NewObject<ITexture2d>("BackBuffer", m_displayWidth, m_displayHeight, 1, kEngineFormatA8R8G8B8);
    if (m_displayBuffer != nullptr) m_displayBuffer->SetUsage(kUsageRenderTarget);
  }
  return m_displayBuffer;
}

ITexture* CRenderDevice::GetDepthStencilBuffer(int) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  if (m_displayDepth == nullptr) {
    CRenderTexture* depth = NewObject<CRenderTexture>(kTextureTypeDepthStencil);
    // The device's own surface exists with the device: it does not count as a creation.
    if (depth != nullptr) {
      depth->SetName("BackBufferDepth");
      m_displayDepth = depth;
      // Sets the size without passing through Begin, so the failure switch cannot hit this
      // surface. It also marks the texture as created, so a later CreateDepthStencil on it returns
      // 0.
      depth->ForceSize(m_displayWidth, m_displayHeight, kEngineFormatD24S8);
    }
  }
  return m_displayDepth;
}

ITexture* CRenderDevice::GetPlaceholderTexture() {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  // Its size does not depend on the display, so SetDisplaySize leaves it in place.
  if (m_placeholder == nullptr) m_placeholder = NewObject<ITexture2d>("NoShadowTexture", 1, 1, 1, kEngineFormatA8R8G8B8);
  return m_placeholder;
}

bool CShadowmapManager::Initialize(ITexture* depthSurface, ITexture* shadowMap, uint32, const char*) {
  if (depthSurface == nullptr) return false;
  // Without a separate shadow map the depth surface itself serves as the map. The pointer is
  // stored without taking a reference, so the texture has to outlive its use here.
  m_shadowMap = shadowMap != nullptr ? shadowMap : depthSurface;
  m_initialized = true;
  return true;
}

// Only checks the size and does not store it; GetShadowMap returns null after this form.
bool CShadowmapManager::Initialize(uint32 width, uint32 height, uint32, uint32, const char*) {
  if (width == 0 || height == 0) return false;
  m_shadowMap = nullptr;
  m_initialized = true;
  return true;
}

}  // namespace KIV
