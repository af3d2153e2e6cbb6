#pragma once
// RenderLib::CWorldRenderSection: one render pass of a world's scenes, headless. A section is kept by
// name and class identifier with its active and allowed masks (active = bits AND allowed; allowed 3
// when the section is enabled), its skip flag, clip-plane and photo-mode flags, per-viewport records
// and the render functions run before and after it.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kiv/core/Hash.h"
#include "kiv/core/Registry.h"
#include "kiv/core/Types.h"
#include "kiv/render/Manager.h"
#include "renderlib/targets/RenderTargetSet.h"

namespace KIV {
class CCamera;
class CObject3d;
class CRenderDevice;
class Material;
}  // namespace KIV

namespace RenderLib {

class Base3dWorld;
class CWRSPlugInInterface;
class CWorldScene;
class CZL_AbstractAfx;
class IRenderFunction;
struct Lighting;
struct RenderList;
struct RenderStateItem;
struct SceneSectionEntry;

// The category bits a pass asks of its objects, by "ObjectFilter" name (ignoring case); any other
// name, or none, asks nothing.
struct CastCategory {
  KIV::uint32 required = 0;  // at least one of them
  KIV::uint32 excluded = 0;  // none of them
  static CastCategory FromName(const char* name);
};

// Class identifiers of the section kinds.
namespace SectionClass {
inline constexpr KIV::uint32 kDefault = 0xBE811119u;
inline constexpr KIV::uint32 kClear = 0x72ECBF8Eu;
inline constexpr KIV::uint32 kSplitScreen = 0x5CF624C0u;
inline constexpr KIV::uint32 kNoFlag = 0xB91F27B7u;
inline constexpr KIV::uint32 kBlitTextureToViewport = 0xCC79C4D9u;
inline constexpr KIV::uint32 kScreenCapture = 0xDB3C4933u;
inline constexpr KIV::uint32 kOutline = 0x39484B03u;
inline constexpr KIV::uint32 kGlows = 0x915C2637u;
inline constexpr KIV::uint32 kGlowsNoClear = 0x915CBABEu;
inline constexpr KIV::uint32 kPVS = 0x0C9C58E9u;
inline constexpr KIV::uint32 kGrassPVS = 0x93A35543u;
inline constexpr KIV::uint32 kTessellablePVS = 0x9A43A223u;
inline constexpr KIV::uint32 kEnvmapPVS = 0x93A35542u;
inline constexpr KIV::uint32 kShadow = 0xCFCA7A30u;
inline constexpr KIV::uint32 kShadowLowRes = 0xE047585Fu;
inline constexpr KIV::uint32 kCloud = 0xAF11ED57u;
inline constexpr KIV::uint32 kSkybox = 0xAC8CFD6Fu;
inline constexpr KIV::uint32 kSkyGradient = 0xF31C4399u;
inline constexpr KIV::uint32 kPlanarShadow = 0xEB4108C1u;
inline constexpr KIV::uint32 kParticle = 0xFA196B0Fu;
inline constexpr KIV::uint32 kParticleToTexture = 0x843D490Du;
inline constexpr KIV::uint32 kInteractiveWater = 0x15EC6642u;  // the water-interaction kind
inline constexpr KIV::uint32 kWaterInteraction = kInteractiveWater;
inline constexpr KIV::uint32 kVignetting = 0xAE1234EFu;
inline constexpr KIV::uint32 kUpscaler = 0x423CE660u;
inline constexpr KIV::uint32 kMotionBlur = 0xA9F8BBCCu;
inline constexpr KIV::uint32 kRain = 0xA9F8BBCDu;
inline constexpr KIV::uint32 kFog = 0xD243ED08u;
inline constexpr KIV::uint32 kBloom = 0x6B3CA15Cu;
inline constexpr KIV::uint32 kDepthOfField = 0xAA218E0Au;
inline constexpr KIV::uint32 kDepthInverter = 0xAA218E0Bu;
inline constexpr KIV::uint32 kWaterDrop = 0xA031572Bu;
inline constexpr KIV::uint32 kFlare = 0x6F94FDF5u;
inline constexpr KIV::uint32 kSsao = 0xCCC3ED08u;
inline constexpr KIV::uint32 kAfxMixer = 0x26D07A82u;
inline constexpr KIV::uint32 kHeatDistortion = 0x98E0F7F7u;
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

  // The pass for one camera and viewport: 1 on success. visibility holds one byte per object of the
  // section (null: the entry skips visibility). The base draws nothing.
  virtual int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
                     int reserved, float time, float frameTime);
  // False for a kind whose Render never reads its visibility bytes: the scene's culling then tests
  // none of its objects for it, and its bytes stay as they were made (0).
  virtual bool ReadsVisibility() const { return true; }
  // The per-viewport flags follow the scene's viewport count (new ones 0).
  virtual void SetViewportCount(int count, Base3dWorld* world);
  int GetViewportCount() const { return static_cast<int>(m_viewportFlags.size()); }
  // The first per-viewport flag: the viewport's camera cut, copied in by the scene's update.
  void SetViewportFlag(int viewport, KIV::uint8 value) {
    if (viewport >= 0 && viewport < GetViewportCount()) m_viewportFlags[static_cast<size_t>(viewport)] = value;
  }
  KIV::uint8 GetViewportFlag(int viewport) const {
    return viewport >= 0 && viewport < GetViewportCount() ? m_viewportFlags[static_cast<size_t>(viewport)] : 0;
  }
  // Per viewport: the viewport's motion blur is off, so the pass draws without its velocity output
  // (written by the world with each new after-effect configuration).
  void SetMotionBlurOff(int viewport, bool off) {
    if (viewport < 0) return;
    if (static_cast<size_t>(viewport) >= m_motionBlurOff.size()) m_motionBlurOff.resize(static_cast<size_t>(viewport) + 1, false);
    m_motionBlurOff[static_cast<size_t>(viewport)] = off;
  }
  bool IsMotionBlurOff(int viewport) const {
    return viewport >= 0 && static_cast<size_t>(viewport) < m_motionBlurOff.size() && m_motionBlurOff[static_cast<size_t>(viewport)];
  }
  virtual int UpdateVisibility(const std::vector<KIV::CCamera*>& cameras, float time, float frameTime);
  // Run at every pass of the scenes' command queue.
  virtual void Refresh();
  // The queue's first further step; nothing in the base.
  virtual void OnQueueStep() {}
  // The queue's second further step: a changed object list reaches the plug-in.
  virtual void UpdateObjectLists();
  // True for the passes that copy a whole screen (blit, capture, mixer, motion blur, upscaler...).
  virtual bool IsScreenPass() const { return false; }
  virtual void ReleaseVisibility() {}
  // Active mask AND the scene entry's enabled mask: bit 0 the visibility update, bit 1 the drawing.
  KIV::uint32 MatchesFlags(KIV::uint32 entryMask) const { return m_activeMask & entryMask; }
  // The same for one scene entry (a kind may look at the entry's targets).
  virtual KIV::uint32 MatchesFlags(const SceneSectionEntry& entry) const;
  // Called after the scene changed its viewports.
  virtual void OnViewportsChanged() {}
  // The after-effect passes' controller of a viewport (theirs; null in the base and out of range).
  virtual CZL_AbstractAfx* GetEffect(int /*viewport*/) const { return nullptr; }
  // The lighting the pass draws with: the world environment's custom lighting of the pass's lighting
  // category, or its default lighting (none without an environment).
  void AttachLighting(Base3dWorld* world);
  const Lighting* GetLighting() const { return m_pLighting; }
  // The scene that walks the pass (set when the scene takes it).
  void SetScene(CWorldScene* scene) { m_pScene = scene; }
  CWorldScene* GetScene() const { return m_pScene; }
  // The targets the scene resolved for this pass; the device takes its shadow map from them.
  void SetInputTargets(KIV::CRenderDevice* device, const RenderTargetSet& set);
  // The same, the section taking over the set's references (the set is left holding none).
  void SetInputTargets(KIV::CRenderDevice* device, RenderTargetSet&& set);
  // The same, `build(set)` filling the section's own set in place: the scene's walk does it for every
  // pass of every frame, and a set is large.
  template <class Build>
  void RebuildInputTargets(KIV::CRenderDevice* device, Build&& build) {
    build(m_targets);
    HandShadowmapToDevice(device);
  }
  const RenderTargetSet& GetInputTargets() const { return m_targets; }
  // The shared draw loop: every enabled item that does not draw itself is drawn with its mesh's
  // material (or the override material), an instanced mesh once per instance; 1.
  int DrawPrimitiveList(const RenderList* list, KIV::CRenderDevice* device, bool useOverrideMaterial);
  // How many instances the draw loop draws from an instance buffer of `records` records of `stride`
  // bytes: one per record, and one for a buffer without records or without a record size.
  static KIV::uint32 InstanceCount(KIV::uint32 records, KIV::uint32 stride) {
    return stride != 0 && records != 0 ? records : 1u;
  }
  // The reflection matrix kept for an object by the precomputed reflection mode (1), or null; the
  // next Refresh after a rebuild request computes every kept matrix again.
  const float* GetReflectionMatrix(const KIV::CObject3d* object) const;
  void RequestReflectionRebuild() { m_bReflectionRebuild = true; }
  static constexpr KIV::int32 kReflectionPrecomputed = 1;
  static constexpr KIV::int32 kReflectionDynamic = 2;
  // The mirror matrix (rows) of the plane a x + b y + c z + d = 0.
  static void ReflectionMatrixOfPlane(float a, float b, float c, float d, float out[16]);
  // The low-quality levels of detail: the lists are rebuilt from the objects, applied for the
  // camera before a low-quality draw and restored after it.
  void RebuildLODLists();
  void ApplyLowQualityLODs(KIV::CCamera* camera);
  void RestoreLODs();
  struct LodEntry {
    KIV::CObject3d* model = nullptr;  // the section's
    KIV::int32 saved = 0;
    KIV::int32 chosen = 0;
    KIV::int32 distant = 0;
  };
  const std::vector<LodEntry>& GetLodEntries() const { return m_lods; }
  // The LOD mode of the low-quality models (1 coarsest, 2 the flag's level, 3 automatic, 4 the
  // flag's level or the coarsest).
  void SetLodMode(KIV::int32 mode) { m_lodMode = mode; }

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
  // The user clip plane (normal and distance) used while the clip plane is on.
  void SetClipPlane(const float plane[4]) {
    for (int i = 0; i < 4; ++i) m_clipPlane[i] = plane[i];
  }
  const float* GetClipPlane() const { return m_clipPlane; }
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
  // Counts every add and removal of objects: positions in the list learnt at one count hold while it
  // stays the same.
  KIV::uint64 GetObjectListChanges() const { return m_objectListChanges; }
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
  // The device draws with the shadow map of the section's targets.
  void HandShadowmapToDevice(KIV::CRenderDevice* device);

  std::string m_name;
  KIV::uint64 m_nameId;
  KIV::uint32 m_classId;
  KIV::uint32 m_activeMask = 3;
  KIV::uint32 m_allowedMask = 3;
  bool m_bSkip = false;
  bool m_bClipPlane = false;
  float m_clipPlane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  bool m_bPhotoMode = false;
  std::vector<bool> m_cellRefresh;
  std::vector<ViewportRecord> m_viewportRecords;
  Capsule m_capsule;
  int m_capsuleCount = 0;
  float m_bendingCentre[3] = {0.0f, 0.0f, 0.0f};
  const void* m_waterData = nullptr;
  int m_focusResets = 0;
  std::vector<KIV::uint8> m_viewportFlags;
  std::vector<bool> m_motionBlurOff;
  CWorldScene* m_pScene = nullptr;  // not counted
  RenderTargetSet m_targets;
  std::vector<std::pair<const KIV::CObject3d*, std::vector<float>>> m_reflectionMatrices;
  std::vector<LodEntry> m_lods;
  KIV::int32 m_lodMode = 1;
  bool m_bLodRebuild = false;
  bool m_bReflectionRebuild = false;
  const Lighting* m_pLighting = nullptr;  // the world environment's
  void StoreReflectionMatrix(const KIV::CObject3d* object);
  bool m_bChanged[2] = {false, false};
  std::vector<IRenderFunction*> m_pre;
  std::vector<IRenderFunction*> m_post;

  Base3dWorld* m_pWorld = nullptr;
  CastCategory m_cast;
  ObjectList m_objects;
  // Beside the flag, which the list update clears once it has handed the list on (and others set or
  // clear at will): a count that only rises lets a pass keep what it learnt until the list changes.
  KIV::uint64 m_objectListChanges = 0;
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
