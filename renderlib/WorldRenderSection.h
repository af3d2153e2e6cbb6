#pragma once
// RenderLib::CWorldRenderSection: one render pass of a world's scenes, headless. A section is kept by
// name and class identifier with its active and allowed masks (active = bits AND allowed; allowed 3
// when the section is enabled), its skip flag, clip-plane and photo-mode flags, per-viewport records
// and the render functions run before and after it.
#include <memory>
#include <string>
#include <vector>

#include "kiv/core/Hash.h"
#include "kiv/core/Registry.h"
#include "kiv/core/Types.h"
#include "kiv/render/Manager.h"

namespace KIV {
class CObject3d;
class CRenderDevice;
class Material;
}  // namespace KIV

namespace RenderLib {

class Base3dWorld;
class CWRSPlugInInterface;
class IRenderFunction;
struct RenderStateItem;

// The category bits a pass asks of its objects, by "ObjectFilter" name (ignoring case); any other
// name, or none, asks nothing.
struct CastCategory {
  KIV::uint32 required = 0;  // at least one of them
  KIV::uint32 excluded = 0;  // none of them
  static CastCategory FromName(const char* name);
};

// Class identifiers of the section kinds: the 32-bit hash of their class names.
namespace SectionClass {
inline constexpr KIV::uint32 kDefault = KIV::Hash32("RenderLib::CWorldRenderSection");
inline constexpr KIV::uint32 kPVS = KIV::Hash32("RenderLib::PVSRenderSection");
inline constexpr KIV::uint32 kGrassPVS = KIV::Hash32("RenderLib::GrassPVSRenderSection");
inline constexpr KIV::uint32 kTessellablePVS = KIV::Hash32("RenderLib::TessellablePVSRenderSection");
inline constexpr KIV::uint32 kEnvmapPVS = KIV::Hash32("RenderLib::EnvmapPVSRenderSection");
inline constexpr KIV::uint32 kShadow = KIV::Hash32("RenderLib::ShadowRenderSection");
inline constexpr KIV::uint32 kShadowLowRes = KIV::Hash32("RenderLib::ShadowLowResRenderSection");
inline constexpr KIV::uint32 kCloud = KIV::Hash32("RenderLib::CloudRenderSection");
inline constexpr KIV::uint32 kSkyGradient = KIV::Hash32("RenderLib::SkyGradientRenderSection");
inline constexpr KIV::uint32 kPlanarShadow = KIV::Hash32("RenderLib::PlanarShadowRenderSection");
inline constexpr KIV::uint32 kParticle = KIV::Hash32("RenderLib::ParticleRenderSection");
// The particle-to-texture section reports its own fixed identifier.
inline constexpr KIV::uint32 kParticleToTexture = 0x843D490Du;
inline constexpr KIV::uint32 kInteractiveWater = KIV::Hash32("RenderLib::InteractiveWaterRenderSection");
}  // namespace SectionClass

class CWorldRenderSection {
 public:
  // A low-resolution shadow section's per-viewport record, or any section's viewport marker.
  struct ViewportRecord {
    float values[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    bool enabled = false;
    float value = 0.0f;
  };
  // A particle section's clipper capsule.
  struct Capsule {
    float start[3] = {0.0f, 0.0f, 0.0f};
    float axis[3] = {0.0f, 0.0f, 0.0f};
    float length = 0.0f;
    float radius = 0.0f;
  };

  // Section kinds by class id; built on first use, lives for the process.
  using Registry = KIV::TRegistry<CWorldRenderSection, KIV::uint32>;
  static Registry* GetRegistry();

  explicit CWorldRenderSection(const char* name = "", KIV::uint32 classId = 0);
  virtual ~CWorldRenderSection();
  CWorldRenderSection(const CWorldRenderSection&) = delete;
  CWorldRenderSection& operator=(const CWorldRenderSection&) = delete;

  // Keeps the world and initialises the plug-in; 1 when the pass is usable. A kind answers -1
  // when what it needs is missing, and the world drops it.
  virtual int Initialize(KIV::CRenderDevice* device, Base3dWorld* world);
  Base3dWorld* GetWorld() const { return m_pWorld; }

  void SetName(const char* name);
  const std::string& GetName() const { return m_name; }
  KIV::uint64 GetNameId() const { return m_nameId; }
  KIV::uint32 GetClassId() const { return m_classId; }
  // Visibility sections take the photo mode and have cells; the environment-map one does not count.
  bool IsVisibilitySection() const;

  KIV::uint32 GetActiveMask() const { return m_activeMask; }
  KIV::uint32 GetAllowedMask() const { return m_allowedMask; }
  void SetAllowedMask(KIV::uint32 mask) { m_allowedMask = mask; }
  // Active mask = bits AND the allowed mask.
  void SetMask(KIV::uint32 bits) { m_activeMask = bits & m_allowedMask; }
  bool IsSkipped() const { return m_bSkip; }
  void SetSkip(bool skip) { m_bSkip = skip; }
  void EnableClipPlane(bool on) { m_bClipPlane = on; }
  bool IsClipPlaneEnabled() const { return m_bClipPlane; }
  void SetPhotoMode(bool on);
  bool GetPhotoMode() const { return m_bPhotoMode; }
  // Visibility cells: all of them are marked for a refresh by the photo-mode switch.
  void SetCellCount(int count) { m_cellRefresh.assign(static_cast<size_t>(count), false); }
  int GetCellCount() const { return static_cast<int>(m_cellRefresh.size()); }
  bool IsCellMarked(int cell) const { return cell >= 0 && cell < GetCellCount() && m_cellRefresh[static_cast<size_t>(cell)]; }

  std::vector<ViewportRecord>& GetViewportRecords() { return m_viewportRecords; }
  const std::vector<ViewportRecord>& GetViewportRecords() const { return m_viewportRecords; }
  void SetClipperCapsule(const Capsule& capsule) {
    m_capsule = capsule;
    ++m_capsuleCount;
  }
  const Capsule& GetClipperCapsule() const { return m_capsule; }
  int GetClipperCapsuleCount() const { return m_capsuleCount; }
  void SetBendingCentre(const float centre[3]) {
    for (int i = 0; i < 3; ++i) m_bendingCentre[i] = centre[i];
  }
  const float* GetBendingCentre() const { return m_bendingCentre; }
  void SetWaterData(const void* data) { m_waterData = data; }
  const void* GetWaterData() const { return m_waterData; }
  void ResetFocusVolume() { ++m_focusResets; }
  int GetFocusVolumeResets() const { return m_focusResets; }

  // The objects the pass draws, in adding order (a reference held on each).
  using ObjectList = KIV::TManager<KIV::CObject3d>;
  void SetCastCategory(const CastCategory& category) { m_cast = category; }
  const CastCategory& GetCastCategory() const { return m_cast; }
  // Whether the object's flag word passes the cast category.
  bool Accepts(const KIV::CObject3d* object) const;
  virtual bool Contains(const KIV::CObject3d* object) const;
  // False for a null object, one the cast category refuses, or one already held.
  virtual bool AddObject(KIV::CObject3d* object);
  // False when the section does not hold the object.
  virtual bool RemoveObject(KIV::CObject3d* object);
  virtual void RemoveAll();
  const ObjectList& GetObjects() const { return m_objects; }
  bool HaveObjectsChanged() const { return m_bObjectsChanged; }
  void SetObjectsChanged(bool changed) { m_bObjectsChanged = changed; }

  // The sorting plug-in (owned; it points back to the section).
  void SetPlugIn(CWRSPlugInInterface* plugIn);
  CWRSPlugInInterface* GetPlugIn() const { return m_pPlugIn.get(); }

  // What the section's record configures.
  struct RenderStateOverride {
    KIV::uint32 kind = 0;
    KIV::uint32 state = 0;
    KIV::uint32 value = 0;
  };
  void SetRenderStates(const std::vector<RenderStateItem>& items);
  const std::vector<RenderStateOverride>& GetRenderStates() const { return m_renderStates; }
  void SetReflectionMode(KIV::int32 mode) { m_reflectionMode = mode; }
  KIV::int32 GetReflectionMode() const { return m_reflectionMode; }
  void SetFovOverride(bool on) { m_bFovOverride = on; }
  bool GetFovOverride() const { return m_bFovOverride; }
  void SetLightingCategory(KIV::uint64 id) { m_lightingCategory = id; }
  KIV::uint64 GetLightingCategory() const { return m_lightingCategory; }
  void SetMipmapBias(float bias) { m_fMipmapBias = bias; }
  float GetMipmapBias() const { return m_fMipmapBias; }
  void SetRepeatMode(KIV::int32 mode) { m_repeatMode = mode; }
  KIV::int32 GetRepeatMode() const { return m_repeatMode; }
  void SetOverrideMaterial(KIV::Material* material, bool gamma) {
    m_pOverrideMaterial = material;
    m_bOverrideGamma = gamma;
  }
  KIV::Material* GetOverrideMaterial() const { return m_pOverrideMaterial; }
  bool GetOverrideGamma() const { return m_bOverrideGamma; }
  void SetLowQualityModels(bool on) { m_bLowQualityModels = on; }
  bool GetLowQualityModels() const { return m_bLowQualityModels; }
  void SetLowQualityDistanceSquared(float d2) { m_fLowQualityDistanceSquared = d2; }
  float GetLowQualityDistanceSquared() const { return m_fLowQualityDistanceSquared; }
  void SetLowQualityLODFlag(KIV::uint64 id) {
    m_lodFlag = id;
    m_bHasLodFlag = true;
  }
  bool HasLowQualityLODFlag() const { return m_bHasLodFlag; }
  KIV::uint64 GetLowQualityLODFlag() const { return m_lodFlag; }
  void SetLowQualityShading(bool on) { m_bLowQualityShading = on; }
  bool GetLowQualityShading() const { return m_bLowQualityShading; }
  void SetHDREncoding(bool on) { m_bHDREncoding = on; }
  bool GetHDREncoding() const { return m_bHDREncoding; }
  void SetAlphaMask(bool on, KIV::uint32 source = 0, KIV::uint32 destination = 0) {
    m_bAlphaMask = on;
    m_alphaMaskValues[0] = source;
    m_alphaMaskValues[1] = destination;
  }
  bool GetAlphaMask() const { return m_bAlphaMask; }
  const KIV::uint32* GetAlphaMaskValues() const { return m_alphaMaskValues; }
  void SetRendersDynamicObjects(bool on) { m_bRendersDynamic = on; }
  bool RendersDynamicObjects() const { return m_bRendersDynamic; }
  void SetRendersStaticObjects(bool on) { m_bRendersStatic = on; }
  bool RendersStaticObjects() const { return m_bRendersStatic; }
  // The visibility kinds' frame-rate recovery thresholds.
  void SetVisibilityThresholds(KIV::uint8 lower, KIV::uint8 upper) {
    m_visibilityThresholds[0] = lower;
    m_visibilityThresholds[1] = upper;
  }
  const KIV::uint8* GetVisibilityThresholds() const { return m_visibilityThresholds; }

  // Render functions run before and after the pass (not owned: the world holds them).
  void AddPreFunction(IRenderFunction* function) { m_pre.push_back(function); }
  void AddPostFunction(IRenderFunction* function) { m_post.push_back(function); }
  const std::vector<IRenderFunction*>& GetPreFunctions() const { return m_pre; }
  const std::vector<IRenderFunction*>& GetPostFunctions() const { return m_post; }

 private:
  std::string m_name;
  KIV::uint64 m_nameId;
  KIV::uint32 m_classId;
  KIV::uint32 m_activeMask = 3;
  KIV::uint32 m_allowedMask = 3;
  bool m_bSkip = false;
  bool m_bClipPlane = false;
  bool m_bPhotoMode = false;
  std::vector<bool> m_cellRefresh;
  std::vector<ViewportRecord> m_viewportRecords;
  Capsule m_capsule;
  int m_capsuleCount = 0;
  float m_bendingCentre[3] = {0.0f, 0.0f, 0.0f};
  const void* m_waterData = nullptr;
  int m_focusResets = 0;
  std::vector<IRenderFunction*> m_pre;
  std::vector<IRenderFunction*> m_post;

  Base3dWorld* m_pWorld = nullptr;
  CastCategory m_cast;
  ObjectList m_objects;
  bool m_bObjectsChanged = false;
  std::unique_ptr<CWRSPlugInInterface> m_pPlugIn;
  std::vector<RenderStateOverride> m_renderStates;
  KIV::int32 m_reflectionMode = 0;
  bool m_bFovOverride = false;
  KIV::uint64 m_lightingCategory = 0x33FF64F132C2B49Dull;
  float m_fMipmapBias = 0.0f;
  KIV::int32 m_repeatMode = 0;
  KIV::Material* m_pOverrideMaterial = nullptr;  // the world's
  bool m_bOverrideGamma = false;
  bool m_bLowQualityModels = false;
  float m_fLowQualityDistanceSquared = -1.0f;
  KIV::uint64 m_lodFlag = 0;
  bool m_bHasLodFlag = false;
  bool m_bLowQualityShading = false;
  bool m_bHDREncoding = false;
  bool m_bAlphaMask = false;
  KIV::uint32 m_alphaMaskValues[2] = {0, 0};
  bool m_bRendersDynamic = false;
  bool m_bRendersStatic = false;
  KIV::uint8 m_visibilityThresholds[2] = {0, 0};
};

}  // namespace RenderLib
