#pragma once
// RenderLib::Base3dWorld: the renderer's 3D world, headless. It owns its scenes (kept in creation
// order) and their render sections, made from a world configuration that names, per configured
// scene, its type and its sections with their classes and render functions; it keeps the cameras,
// the render targets it is attached to, the base-world settings (time scale, focus point, planar-
// shadow flag, reflection option, settings record, adaptive quality) and the per-viewport values.
// Update, SyncRenderState and Render run the scenes' sections in order and write every pass to the
// render device's call log ("Scene <name>", "Section <scene>/<section>"). No pixels.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gamelibs/input/EnGrabber.h"
#include "gamelibs/objects/DeformableCollidableObj3dManager.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"
#include "kiv/render/LightProbes.h"
#include "kiv/render/ShadowmapData.h"
#include "kiv/render/Skeleton.h"
#include "kiv/render/World.h"
#include "kiv/threads/Scheduler.h"
#include "renderlib/passes/MaterialBindingList.h"
#include "renderlib/world/EnvironmentRecord.h"

namespace cameralib {
class CZL_CameraMng;
}

namespace KIV {
template <class T>
class CGrowableArray;
class CCamera;
class CDirectionalLight;
class CEvent;
class CEngine;
class CObject3d;
class CRenderDevice;
class ITexture;
class SkinController;
}  // namespace KIV

class LightProbeSet;

class ThreadCommandManager;

namespace LayeredData {
class DataManager;
}

namespace RenderLib {

struct Lighting;
struct SceneEnvSettings;
struct sWorldXmlConfigXML;
struct sWorldRenderSectionXML;
struct sWorldSceneXML;
class CThreadReflectionMatrix;
class CWorldRenderSection;
class HeatDistortionRenderSection;
class CWorldScene;
class IRenderFunction;
class IHeightMap;
class PrivateRenderTargetManager;

// The game flow's world selection, kept by the world as it is handed over.
struct WorldSelection {
  KIV::uint64 ids[3] = {0, 0, 0};
  KIV::uint32 value = 0;
};

class CZL_AfterEffectsConfig;

// What the world keeps per viewport: the settings waiting for the next viewport update, the
// camera's matrices of the frame, and what the game's camera code writes for the shadows and the
// visibility passes.
struct ViewportRecord {
  // The camera's after-effects configuration and its scene-addressed configurations (not owned),
  // waiting for the next viewport settings update.
  const CZL_AfterEffectsConfig* pendingAfterEffects = nullptr;
  const KIV::CGrowableArray<CZL_AfterEffectsConfig>* pendingSceneSettings = nullptr;
  float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float focusPoint[3] = {0.0f, 0.0f, 0.0f};
  float focusDirection[3] = {0.0f, 0.0f, 0.0f};
  bool focusSet = false;
  KIV::uint32 cascadeOptions[2] = {0, 0};  // the four cascade switches, the half-fov tangent's bits
  float shadowRangeMultiplier = 0.0f;
  bool fixedViewer = false;
  float fixedViewerPosition[3] = {0.0f, 0.0f, 0.0f};
  // The viewport factor the viewport's camera manager hands over every frame.
  float viewportFactor = 1.0f;
  int cuts = 0;  // cuts the viewport's camera reported
  // What the race camera manager writes every frame for its viewport: the ground under the camera
  // (point, reference point, normal, velocity), the eye height (-1 until written), and the four
  // visibility flags and the visibility reference point the visibility passes read.
  float groundPoint[3] = {0.0f, 0.0f, 0.0f};
  float groundReferencePoint[3] = {0.0f, 0.0f, 0.0f};
  float groundNormal[3] = {0.0f, 1.0f, 0.0f};
  float groundVelocity[3] = {0.0f, 0.0f, 0.0f};
  float eyeHeight = -1.0f;
  bool visibilityFlags[4] = {false, false, false, false};
  bool visibilityPointSet = false;
  float visibilityPoint[3] = {0.0f, 0.0f, 0.0f};
};

// False for the engine's cameras, lights and auxiliary objects, and for objects whose properties
// hold "NotRenderable": the world's passes never take those.
bool IsRenderableObject(const KIV::CObject3d* object);

class Base3dWorld : public KIV::CWorld {
 public:
  struct SettingsRecord {
    KIV::uint32 clearColor = 0xFF404040u;
    float lowResShadow[3] = {0.2f, 5.0f, -0.5f};
  };
  struct AdaptiveQuality {
    float frameTime = 0.0f;
    float threshold = 0.0f;
    float decay = 0.0f;
    float rise = 0.0f;
    KIV::int32 frames = 0;
  };

  // What the free debug camera last saw: the only camera fed to it (-1: all), its position, forward
  // direction and their sum, and the field of view of the first camera fed.
  struct EngrabberData {
    KIV::int32 CameraIndex = -1;
    KIV::GVector3 Position;
    KIV::GVector3 Direction;
    KIV::GVector3 Interest;
    float DegFocal = 0.0f;
    float RadFocal = 0.0f;
    static KIV::Metadata::Class* GetMetadata();  // "Base3DWorld_EngrabberData"
  };

  explicit Base3dWorld(const char* name = "");
  ~Base3dWorld() override;

  // The free debug camera (started by whoever wants it) and its record.
  CEnGrabber& GetDebugCamera() { return m_debugCamera; }
  EngrabberData& GetEngrabberData() { return m_engrabberData; }

  // Attaches the world to the engine with the render-target manager.
  void Attach(KIV::CEngine* engine, PrivateRenderTargetManager* targets);
  KIV::CEngine* GetEngine() const { return m_pEngine; }
  PrivateRenderTargetManager* GetRenderTargets() const { return m_pTargets; }

  // The world load: keeps the three paths and the split-screen count, and loads the configuration
  // from them (LoadConfiguration, one viewport per split-screen player).
  bool Load(const char* renderPipe, const char* environment, const char* worldSettings, int splitScreen);

  // The environment, the world settings and the world XML (configPath; "WorldDefaultConfiguration.xml"
  // when empty). False when the world XML gives no record.
  bool LoadConfiguration(const char* configPath, const char* environmentFile, const char* worldSettingsFile,
                         int viewportCount);
  // Replaces the environment settings with the ones the layered environment data builds for the file
  // (layer "Track", "EnvFileName" the file's name without folder and extension); an empty name does
  // nothing, data that gives no record keeps the current settings.
  void LoadEnvironment(const char* file);
  SceneEnvSettings* GetEnvironment() const { return m_pEnvironment; }
  const sWorldXmlConfigXML* GetWorldConfig() const { return m_pWorldConfig; }
  const std::string& GetConfigurationPath() const { return m_configurationPath; }
  const std::string& GetEnvironmentFile() const { return m_environmentFile; }
  // "@" and the environment file's lower-case name without extension and trailing "_env".
  const std::string& GetEnvironmentTag() const { return m_environmentTag; }
  // "World." + world name + ".EnvSettings" once the configuration named the world.
  const std::string& GetEnvironmentEntryName() const { return m_environmentEntry; }
  LayeredData::DataManager* GetEnvironmentData() const { return m_pEnvironmentData; }
  const std::string& GetEnvironmentDataName() const { return m_environmentDataName; }
  // What the height-map generation sections take: the terrain's normal strength and fade-out.
  void SetHeightmapGenParams(float normalStrength, const KIV::GVector2& fadeout);
  float GetHeightmapNormalStrength() const { return m_fHeightmapNormalStrength; }
  const KIV::GVector2& GetHeightmapFadeout() const { return m_HeightmapFadeout; }
  bool TransferResources(KIV::CManagerBase* objects, KIV::CManagerBase* objects2, KIV::CManagerBase* meshes,
                         KIV::CManagerBase* materials, KIV::CManagerBase* textures, KIV::CManagerBase* animations,
                         KIV::CManagerBase* animators, KIV::CManagerBase* skeletons) override;
  bool RemoveResources(KIV::CManagerBase* objects, KIV::CManagerBase* objects2, KIV::CManagerBase* meshes,
                       KIV::CManagerBase* materials, KIV::CManagerBase* textures, KIV::CManagerBase* animations,
                       KIV::CManagerBase* animators, KIV::CManagerBase* skeletons) override;
  // The same for a loaded pack's objects, second objects, meshes, materials, textures, animations
  // and animators (no skeletons); false for a null pack.
  bool TransferResourceSet(KIV::CResourcePack* set);
  bool RemoveResourceSet(KIV::CResourcePack* set);
  // Asynchronous moves: copies of the managers are queued (nothing when all are empty or null) and
  // moved in at the queue's first further step after the command was adopted; the command leaves
  // at the synchronisation after that. 1 when nothing was to move or the command was queued, -1
  // when it could not be made.
  int TransferResourcesAsync(KIV::CManagerBase* objects, KIV::CManagerBase* objects2, KIV::CManagerBase* meshes,
                             KIV::CManagerBase* materials, KIV::CManagerBase* textures, KIV::CManagerBase* animations,
                             KIV::CManagerBase* animators, KIV::CManagerBase* skeletons);
  int RemoveResourcesAsync(KIV::CManagerBase* objects, KIV::CManagerBase* objects2, KIV::CManagerBase* meshes,
                           KIV::CManagerBase* materials, KIV::CManagerBase* textures, KIV::CManagerBase* animations,
                           KIV::CManagerBase* animators, KIV::CManagerBase* skeletons);
  void TransferResourceSetAsync(KIV::CResourcePack* set);
  // One object (also as second object with the flag); a null object answers 1 at once.
  int TransferObjectAsync(KIV::CObject3d* object, int flag);

  // Skinning. A transferred object's skin controller enters the pending tables (software-skinned
  // ones the software adds, palette-fed ones their skeletons' entries); the synchronisation step
  // moves them to the live tables, from which the palette step compiles one palette per skeleton
  // and hands it to every controller of that skeleton.
  void SyncSkinning();
  void CompileSkinPalettes();
  void SetSkinPaletteUseWorker(bool on) { m_bSkinPaletteUseWorker = on; }
  KIV::SkinControllerManager& GetSkinControllers() { return m_skinControllers; }
  int GetLiveSkeletonCount() const { return static_cast<int>(m_liveSkeletons.size()); }
  int GetPendingSkeletonCount() const { return static_cast<int>(m_pendingSkeletons.size()); }
  int GetLiveControllerCount() const { return static_cast<int>(m_liveControllers.size()); }
  bool IsLiveController(const KIV::SkinController* controller) const;
  // The live palette of a skeleton (16 floats per joint) and how many controllers share it; null
  // and 0 for a skeleton not in the live table.
  const float* GetLivePalette(const KIV::CSkeleton* skeleton, int* controllers = nullptr) const;
  int GetPendingSoftwareCount() const { return static_cast<int>(m_pendingSoftware.size()); }
  int GetPendingRemovalCount() const { return static_cast<int>(m_pendingRemovals.size()); }
  bool IsSkinningChanged() const { return m_bSkinningChanged; }
  int GetPaletteCompileCount() const { return m_paletteCompiles; }

  // The resource commands' work, at the synchronisation point: each renderable object goes to (or
  // leaves) the sections filed under its property names (for "KIV_Category", under its value), the
  // "ShadowCast" sections when it casts shadows (0x20), the "ShadowCastCockpit" ones for 0x40 when
  // there are any, else the no-flag section when nothing took it. categories (removal): the
  // "KIV_Category" value saved per object when the removal was asked for.
  void DistributeObjects(const std::vector<KIV::CObject3d*>& objects, bool remove,
                         const std::vector<std::string>* categories);
  static constexpr KIV::uint32 kCastsShadow = 0x20u;
  static constexpr KIV::uint32 kCastsCockpitShadow = 0x40u;
  // The track's light probes along the track: the file's light-probe set replaces the world's; a
  // file that does not read or holds no set leaves the world without one (false).
  bool LoadSHAlongTrack(const char* path);
  bool LoadLightProbes(const char* path);
  LightProbeSet* GetLightProbes() const { return m_pLightProbes; }
  // The lighting hand-over to the device: the light (null: none) becomes its only light; the
  // record (null: nothing more) gives the ambient, specular, environment and diffuse modifiers and
  // the ambient cube (forced, or from the light probes for the current camera).
  void ApplyLighting(KIV::CDirectionalLight* light, const Lighting* record, bool swap);
  void ApplyLighting(KIV::CRenderDevice* device, KIV::CDirectionalLight* light, const Lighting* record, bool swap);
  // A scene's walk: the section's lighting category's light (the dynamic one for a pass of dynamic
  // objects, which also swaps the environment modifier) and its lighting record.
  void ApplySectionLighting(KIV::CRenderDevice* device, const CWorldRenderSection* section);
  // The sun's harmonic probe, added to the device's lights with forced ambient probes.
  void SetSunProbe(const KIV::SHLightProbe& probe) {
    m_sunProbe = probe;
    m_bHasSunProbe = true;
  }
  // The frame render binds the static in-scattering texture instead of the dynamic one.
  void UseStaticSkyInScattering() { m_bDynamicSkyInScattering = false; }
  bool UsesDynamicSkyInScattering() const { return m_bDynamicSkyInScattering; }
  const std::string& GetRenderPipePath() const { return m_renderPipe; }
  const std::string& GetEnvironmentPath() const { return m_environment; }
  const std::string& GetWorldSettingsPath() const { return m_worldSettings; }
  const std::string& GetSHAlongTrackPath() const { return m_shAlongTrack; }
  int GetSplitScreenCount() const { return m_splitScreen; }
  void SetWorldSelection(const WorldSelection& selection) { m_selection = selection; }
  const WorldSelection& GetWorldSelection() const { return m_selection; }
  void SetBaseValue(KIV::uint32 value) { m_uiBaseValue = value; }
  KIV::uint32 GetBaseValue() const { return m_uiBaseValue; }

  // Scenes.
  // A scene named sceneName from the configuration's "Scene" record of that type (ignoring case);
  // nothing without such a record or a kind for its class. The scene joins the world, with its
  // passes and the owner's cameras (ownerData, may be null), when the world's queue runs next.
  void CreateScene(const char* recordName, const char* sceneName, const std::vector<KIV::CCamera*>* ownerData);
  // The command's work: the record's passes and the cameras go to the scene's queue, the scene into
  // the world's map and list.
  bool AddSceneToWorld(CWorldScene* scene, const sWorldSceneXML& record, const std::vector<KIV::CCamera*>& cameras);
  CWorldScene* FindScene(KIV::uint64 nameId) const;
  CWorldScene* FindScene(const char* name) const;
  int GetSceneCount() const { return static_cast<int>(m_scenes.size()); }
  CWorldScene* GetSceneAt(int index) const;

  // Sizes the viewport records for viewportCount viewports (records are never shrunk: a smaller count
  // keeps them and only lowers the count); 1 on success.
  virtual int Initialize(int viewportCount);
  int GetViewportCount() const { return m_viewportCount; }
  // The record of a viewport below the count, else null.
  ViewportRecord* GetViewportRecord(int viewport);
  int GetViewportRecordCapacity() const { return static_cast<int>(m_viewports.size()); }
  // Both are kept for the viewport's next settings update (a viewport beyond the count is ignored);
  // the camera manager hands them over every frame.
  void SetViewportPendingSettings(int viewport, const CZL_AfterEffectsConfig* afterEffects,
                                  const KIV::CGrowableArray<CZL_AfterEffectsConfig>* sceneSettings);
  void SetViewportFactor(int viewport, float factor);
  // The field of view, in degrees, the level of detail reads.
  void SetFieldOfView(float degrees) { m_fFieldOfView = degrees; }
  float GetFieldOfView() const { return m_fFieldOfView; }
  // The view of the viewport jumped: its after-effects restart (counted on the viewport's record).
  virtual void OnViewportCut(int viewport);
  // The camera manager a world keeps of its own (the menu's scene); none in the base.
  virtual cameralib::CZL_CameraMng* GetCameraManager() { return nullptr; }

  // The engine world loaded from the track's or menu's files (one reference held; null releases it).
  // A new world's animators start playing: with their play flags, or flag 1 when they have none.
  // Either way every scene drops its visibility data (made over the previous world).
  void SetSourceWorld(KIV::CWorld* world);
  void SetTrackWorld(KIV::CWorld* world) { SetSourceWorld(world); }
  KIV::CWorld* GetSourceWorld() const { return m_pSourceWorld; }
  // The baked ground shadow tiles from the source world's properties: one "SatelliteShadowTexture"
  // over "SatelliteShadowInfVertex".."SatelliteShadowSupVertex", or "SatelliteShadowTextureSplits" n
  // x n tiles "SatelliteShadowTexture_i_j" (none above kMaxSatelliteSplits). Run when the source world
  // is set.
  static constexpr KIV::uint32 kMaxSatelliteSplits = 64;
  void LoadSatelliteShadowTiles();

  // The colour look-up tables: for each id, in order, the world's texture of that id (ids of
  // textures the world does not hold are left out; a repeated id keeps one entry), then
  // "NeutralRGBTable" when the world holds it.
  void SetColorTables(const std::vector<KIV::uint64>& ids);
  KIV::ITexture* GetColorTable(KIV::uint64 id) const;
  int GetColorTableCount() const { return static_cast<int>(m_colorTables.size()); }
  // Per viewport, written by the bloom pass for the sky passes: the measured light factor and the
  // exposure correction (1 and 1 for a viewport the bloom never wrote).
  void SetViewportBloomValues(int viewport, float lightFactor, float exposure) {
    if (viewport < 0) return;
    if (static_cast<size_t>(viewport) >= m_viewportBloom.size()) m_viewportBloom.resize(static_cast<size_t>(viewport) + 1, {1.0f, 1.0f});
    m_viewportBloom[static_cast<size_t>(viewport)] = {lightFactor, exposure};
  }
  float GetViewportLightFactor(int viewport) const {
    return viewport >= 0 && static_cast<size_t>(viewport) < m_viewportBloom.size() ? m_viewportBloom[static_cast<size_t>(viewport)].first : 1.0f;
  }
  float GetViewportExposure(int viewport) const {
    return viewport >= 0 && static_cast<size_t>(viewport) < m_viewportBloom.size() ? m_viewportBloom[static_cast<size_t>(viewport)].second : 1.0f;
  }

  // This frame's heat sources, for the world's heat-distortion pass (nothing without one). A source
  // whose strength, width or height is not above 0 is ignored.
  void ClearHeatSources();
  void AddHeatSource(const float position[3], float strength, float width, float height, float speed, bool ambient,
                     float maxDistance);

  // The world's global shader parameters.
  MaterialBindingList& GetGlobalParameters() { return m_globalParameters; }
  // Global parameter 0x40815291 takes the texture at once (every material bound to it).
  void SetGlobalTexture(KIV::ITexture* texture);
  KIV::ITexture* GetGlobalTexture() const { return m_pGlobalTexture; }
  static constexpr KIV::uint32 kGlobalTextureSemantic = 0x40815291u;

  // Sections.
  // The pass without object flags that scenes may append: a no-flag section with the default
  // plug-in, named "RenderSectionNoFlag", filed under that name.
  CWorldRenderSection* AddNoFlagRenderSection();
  static constexpr const char* kNoFlagSectionName = "RenderSectionNoFlag";
  // The aspect ratio of the world's cameras (16/9).
  float GetAspectRatio() const { return m_fAspectRatio; }
  void SetAspectRatio(float aspect) { m_fAspectRatio = aspect; }
  // The camera class the world creates its own cameras with.
  static constexpr KIV::uint32 kCameraClassId = 0x31CE52B8u;
  // A configured pass: made by its record's class id through the section registry, given its
  // plug-in and sorter, configured from the record, initialised and filed under its object flags.
  // Null for a class that makes no section here, a record for other platforms, a class without a
  // creator (logged) or a section whose initialisation answers -1.
  CWorldRenderSection* CreateRenderSection(const sWorldRenderSectionXML& record);
  // The sections filed under an object-flag name (ignoring case), in filing order.
  void GetSectionsByFlag(const char* flag, std::vector<CWorldRenderSection*>& out) const;
  // The render context's switches: upscaling (off) and the default mip-map bias (0).
  void SetUpscaling(bool on) { m_bUpscaling = on; }
  bool GetUpscaling() const { return m_bUpscaling; }
  void SetDefaultMipmapBias(float bias) { m_fDefaultMipmapBias = bias; }
  float GetDefaultMipmapBias() const { return m_fDefaultMipmapBias; }
  // The low-resolution override material the sections may draw with (null until one is made).
  KIV::Material* GetLowResMaterial() const { return m_pLowResMaterial; }
  // Replaces it with a material of "LowResMaterial.fx", technique "Generic"; none when the effect
  // does not load.
  void CreateLowResMaterial();

  // The two worker schedulers, started by the construction with one worker per processor.
  KIV::CScheduler& GetScheduler() { return m_scheduler; }
  KIV::CScheduler& GetSecondScheduler() { return m_secondScheduler; }
  bool AreSchedulersStarted() const { return m_bSchedulersStarted; }
  // The culled passes compute their viewports' visibility as a task on the first scheduler when on
  // (off: at once, in the update).
  void SetVisibilityUseWorker(bool on) { m_bVisibilityUseWorker = on; }
  bool VisibilityUsesWorker() const { return m_bVisibilityUseWorker && m_bSchedulersStarted && m_scheduler.IsInitialized(); }
  // Runs the task on the first scheduler when it runs, else at once.
  void RunOrScheduleTask(KIV::CScheduler::TaskFunction task, void* argument);
  // The processors a scheduler's workers are pinned to: n-1 .. 0 (a count below 2 counts as 1).
  static std::vector<KIV::uint32> SchedulerProcessors(KIV::uint32 processorCount);
  // The processor count worlds built afterwards start their schedulers for (0: the machine's).
  static void SetSchedulerProcessorCount(KIV::uint32 count);

  CWorldRenderSection* FindRenderSection(KIV::uint64 nameId) const;
  CWorldRenderSection* FindRenderSection(const char* name) const;
  int GetSectionCount() const { return static_cast<int>(m_sections.size()); }
  CWorldRenderSection* GetSectionAt(int index) const;
  // Every section of that class gets active = bits AND allowed.
  void SetRenderSectionMask(KIV::uint32 classId, KIV::uint32 bits);
  void CollectSections(KIV::uint32 classId, std::vector<CWorldRenderSection*>& out) const;
  void EnableClipPlanes(bool on);

  // Cameras: the world holds a reference to each.
  bool AddCamera(KIV::CCamera* camera);
  int GetNumberOfCameras() const { return static_cast<int>(m_cameras.size()); }
  KIV::CCamera* GetCurrentCamera(int index) const;
  // The camera becomes current camera index (a reference taken, the previous one released; the
  // list grows to the index; null empties the slot).
  void SetCurrentCamera(KIV::CCamera* camera, int index);
  const std::vector<KIV::CCamera*>& GetCameras() const { return m_cameras; }

  // One object into the world, as a transfer of a one-object manager (also as second object when
  // the flag is set); a null object succeeds at once.
  bool TransferObject(KIV::CObject3d* object, int flag);
  // Releases the cameras and queues the world's clear and termination (both run at the next
  // synchronisation point; afterwards the world has no queue and no step).
  void Terminate();
  // Queues the world's emptying: switched off, its scenes, passes, resources, global parameters and
  // source world released; both queues drop every command (the main one too) after that step.
  void Clear();
  // The commands' work.
  void ApplyClear();
  void FinishShutdown();
  bool IsCleared() const { return m_bCleared; }
  bool IsTerminated() const { return m_bTerminated; }
  // The world's look-up textures, in the order given.
  void SetLookUpTextures(const std::vector<KIV::uint64>& ids) { m_lookUpTextures = ids; }
  const std::vector<KIV::uint64>& GetLookUpTextures() const { return m_lookUpTextures; }

  // Base-world settings.
  float GetTimeScale() const { return m_fTimeScale; }
  void SetTimeScale(float scale) { m_fTimeScale = scale; }
  void SetFocusPoint(const float point[3]);
  const float* GetFocusPoint() const { return m_focusPoint; }
  int GetFocusPointUpdates() const { return m_focusUpdates; }
  bool GetPlanarShadow() const { return m_bPlanarShadow; }
  void SetPlanarShadow(bool on) { m_bPlanarShadow = on; }
  bool GetReflectionOption() const { return m_bReflectionOption; }
  void SetReflectionOption(bool on) { m_bReflectionOption = on; }
  SettingsRecord* GetSettingsRecord() { return m_bHasSettings ? &m_settings : nullptr; }
  void SetHasSettingsRecord(bool has) { m_bHasSettings = has; }
  AdaptiveQuality& GetAdaptiveQuality() { return m_quality; }
  float GetViewportValue(int viewport) const { return viewport >= 0 && viewport < 4 ? m_viewportValues[viewport] : 0.0f; }
  bool HasPVSWorld() const { return m_bHasPVSWorld; }
  void SetHasPVSWorld(bool has) { m_bHasPVSWorld = has; }
  // The viewport's pending after-effect configurations reach the after-effect controllers of every
  // scene that has the viewport, with the viewport camera's forward axis (an index outside the
  // records is ignored); each pending pointer is consumed.
  virtual void ApplyViewportSettings(int viewport);
  // The groups of one configuration into the scene's controllers of the viewport.
  void ApplyAfterEffectsConfig(const CZL_AfterEffectsConfig& config, int viewport, CWorldScene* scene,
                               const KIV::GVector3& cameraForward);
  // The after-effect switches by kind (all on after construction).
  enum AfterEffectSwitch : int {
    kSwitchFog = 0,
    kSwitchDepthOfField,
    kSwitchWaterDrops,
    kSwitchBloom,
    kSwitchShadow,
    kSwitchMixer,
    kSwitchUnused,
    kSwitchMotionBlur,
    kSwitchRain,
    kAfterEffectSwitchCount
  };
  void SetAfterEffectSwitch(int which, bool on) {
    if (which >= 0 && which < kAfterEffectSwitchCount) m_afterEffectSwitches[which] = on;
  }
  bool GetAfterEffectSwitch(int which) const {
    return which >= 0 && which < kAfterEffectSwitchCount && m_afterEffectSwitches[which];
  }
  // The dynamic objects' shadow map record the device takes while the world renders.
  const KIV::StaticShadowmapForDynamicsData& GetDynamicShadowData() const { return m_dynamicShadowData; }

  // Environment to shader parameters and lights.
  // The environment reaches the lights (every pair of the table), the render device's shadow fading,
  // the environment-map face period and the global parameters (each written only when changed).
  void ApplyEnvironment();
  // The next synchronisation step applies the environment again, every global parameter pushed to
  // all its materials.
  void RequestEnvironmentRefresh();
  // The dynamic objects' lighting record, filled by ApplyEnvironment; the counter moves whenever an
  // application changes what the record holds (0: never filled), to a value no world had before.
  const EnvironmentRecord& GetEnvironmentRecord() const { return m_environmentRecord; }
  KIV::int32 GetEnvironmentCounter() const { return m_iEnvironmentCounter; }
  bool IsEnvironmentRefreshRequested() const { return m_bEnvironmentRefresh; }
  // ApplyEnvironment, then the viewports' motion blur restarts.
  void ResetAllEffects();
  // A new view starts on the viewport: its camera's world matrix is brought up to date, the frame-
  // rate recovery returns to 0 and every scene of the viewport marks a camera cut (an index outside
  // the records is ignored).
  void PrepareView(int viewport);
  // The game's camera: focus point, direction and the distance from the viewport's camera to the
  // target (an index outside the records is ignored).
  void SetViewportFocus(int viewport, const float focusPoint[3], const float targetPoint[3], const float direction[3],
                        const float velocity[3]);
  float GetViewportFocusDistance(int viewport) const;
  // The light pair of a lighting category: the dynamic one when wanted and present, else the first;
  // a category without lights gets a configured pair first.
  KIV::CDirectionalLight* GetLights(KIV::uint64 id, bool wantDynamic);
  static constexpr KIV::uint64 kDefaultLightId = 0x33FF64F132C2B49Dull;
  KIV::CDirectionalLight* GetMainLight() { return GetLights(kDefaultLightId, false); }
  int GetLightCount() const { return static_cast<int>(m_lights.size()); }
  // The category's dominant light (else the default lighting's) into the pair; either may be null.
  void ApplyLightSettings(KIV::uint64 id, KIV::CDirectionalLight* first, KIV::CDirectionalLight* dynamic) const;
  // The environment-map scenes' face-rotation period for a faces-per-frame setting.
  static int EnvMapFacePeriod(int facesPerFrame);
  int GetEnvMapFacePeriod() const { return m_envMapFacePeriod; }
  int GetEnvironmentRefreshCount() const { return m_environmentRefreshes; }
  // The global parameters, in registration order.
  enum GlobalParameter : int {
    kGpReflectionPerturbation = 0,
    kGpReflectionAmount,
    kGpFresnelRelevance,
    kGpPerturbationRange,
    kGpPerturbationWater,
    kGpShadowColorIntensity,
    kGpScreenSpaceOcclusion,
    kGpBakedDistance,
    kGpShadowExpBias,
    kGpShadowExpStrength,
    kGpGlobalTexture,
    kGpViewportInfo,
    kGpNormalmapStrength,
    kGpShadowFade,
    kGpSkyLight,
    kGpAmbientModulationStatic,
    kGpAmbientModulationDynamic,
    kGpProjectionTerms,
    kGlobalParameterCount
  };
  // The binding of a global parameter (null before Initialize).
  MaterialBinding* GetGlobalParameter(int which) const {
    return which >= 0 && which < kGlobalParameterCount ? m_globalParameters.GetAt(m_globalIndex[which]) : nullptr;
  }

  // Dynamic reflections: an object mirrored by a reflection matrix, at most one matrix per object
  // (a second registration of the object is ignored); the table, sorted by object, holds a reference
  // on each object. Both are queued for the synchronisation point (applied at once before Attach
  // made the queue). Null arguments register nothing; the result is always 0.
  int AddDynamicReflection(KIV::CObject3d* object, CThreadReflectionMatrix* source);
  // Every object registered with that matrix leaves the table.
  void RemoveDynamicReflection(const CThreadReflectionMatrix* source);
  CThreadReflectionMatrix* FindDynamicReflection(const KIV::CObject3d* object) const;
  // The commands' work: a new key joins the table (a key already there changes nothing); every
  // key holding the matrix leaves it. Each "Dynamic" reflection section holding the object hands
  // its objects to its plug-in again.
  void ApplyAddDynamicReflection(KIV::CObject3d* object, CThreadReflectionMatrix* source);
  void ApplyRemoveDynamicReflection(const CThreadReflectionMatrix* source);
  int GetDynamicReflectionCount() const { return static_cast<int>(m_dynamicReflections.size()); }

  // The world's height map: a flat one until a subclass sets its own (a reference held; null keeps
  // the current one).
  IHeightMap* GetHeightMap() const { return m_pHeightMap; }
  void SetHeightMap(IHeightMap* heightMap);

  // The two command queues made by the first Attach: 0 carries the world's commands and its main
  // command, 1 the scenes' commands. The synchronisation point runs both.
  ThreadCommandManager* GetCommandQueue(int index) const {
    return index >= 0 && index < 2 ? m_pQueues[index] : nullptr;
  }
  // Queues switching the whole world: bit 0 the update, bit 1 the rendering (3 on, 0 off).
  void SetEnabledAll(KIV::uint32 mask);
  // The command's work.
  void ApplyEnabledAll(KIV::uint32 mask);
  KIV::uint32 GetEnabledFlags() const { return m_enabledFlags; }
  // A scene's camera command hands each of its sections over (after the viewport count).
  virtual void RegisterRenderSection(CWorldRenderSection* section);
  // The field of view written into every scene at each synchronisation step when above 0.
  void SetFovOverride(float degrees) { m_fFovOverride = degrees; }
  // The projection terms of camera 0 written at the last synchronisation step (row 3 column 2, row
  // 2 column 2, row 0 column 0, row 1 column 1; from the identity without a camera).
  const float* GetProjectionTerms() const { return m_projectionTerms; }
  static constexpr KIV::uint32 kProjectionTermsSemantic = 0x3B47A986u;
  // The accumulated scaled time, the last frame time and the time scale (render copy: at the sync).
  float GetAccumulatedTime() const { return m_fAccumulatedTime; }

  // The frame: the synchronisation point runs the queues (SyncStep is the main command's step),
  // Update the scenes' visibility, Render the enabled scenes; 1 when every scene answered 1.
  int Update(float& time, float& frameTime) override;
  void SyncRenderState() override;
  int Render(KIV::CRenderDevice* device, void* viewport, float frameTime) override;
  virtual void SyncStep();
  // The skin-palette task of the frame is pending (the palette step sets it; the synchronisation
  // step clears it).
  bool IsSkinPalettePending() const { return m_bSkinPalettePending; }
  // The world's deformable 3D objects; the synchronisation step writes their changes.
  CDeformableCollidableObj3dManager& GetDeformableObjects() { return m_deformableObjects; }
  // The queue's first further step: while the update bit is on, the source world's animators run on
  // the scaled frame time, as a task on the first scheduler when the use-worker switch is on (the
  // next Update waits for it), else at once.
  virtual void AnimationStep();
  void SetAnimationUseWorker(bool on) { m_bAnimationUseWorker = on; }
  bool IsAnimationPending() const { return m_bAnimationPending; }
  // The frame-rate recovery of the synchronisation step: slow frames (under 95 % of 30 frames a
  // second) raise the factor towards 1, fifty fast frames in a row let it decay by 1 % a frame; 0
  // without an engine or while the environment's recovery is off.
  void UpdateFrameRateRecovery();
  float GetFrameRateRecoveryFactor() const { return m_fRecoveryFactor; }
  int GetFrameRateRecoveryCounter() const { return m_iRecoveryCounter; }
  // The queue's second further step: while rendering is on, the skin palettes are compiled (as a
  // task on the first scheduler with the use-worker switch on; Render waits for it).
  virtual void SkinPaletteStep();
  int GetUpdateCount() const { return m_updates; }
  int GetSyncCount() const { return m_syncs; }
  int GetRenderCount() const { return m_renders; }

 protected:
  void ReleaseFunctions();
  void StartSchedulers();
  void InsertSection(CWorldRenderSection* section);
  void MarkDynamicReflectionSections(const KIV::CObject3d* object);
  // The clear is about to release the passes and scenes: a subclass drops what it kept of them.
  virtual void OnClear();
  bool m_bCleared = false;
  bool m_bQueuesFinishing = false;
  void RegisterEnvironmentSettings();
  void UnpublishEnvironment();

  KIV::CEngine* m_pEngine = nullptr;
  PrivateRenderTargetManager* m_pTargets = nullptr;  // not owned
  std::map<KIV::uint64, CWorldScene*> m_sceneMap;  // one reference each
  std::vector<CWorldScene*> m_scenes;              // one reference each, in update and render order
  ThreadCommandManager* m_pQueues[2] = {nullptr, nullptr};  // owned
  KIV::uint32 m_enabledFlags = 0;
  KIV::uint32 m_previousFlags = 0;
  float m_fFovOverride = -1.0f;
  float m_projectionTerms[4] = {0.0f, 1.0f, 1.0f, 1.0f};
  float m_fAccumulatedTime = 0.0f;
  float m_fLastFrameTime = 0.0f;
  float m_renderTime[3] = {0.0f, 0.0f, 1.0f};
  KIV::StaticShadowmapForDynamicsData m_dynamicShadowData;
  bool m_afterEffectSwitches[kAfterEffectSwitchCount] = {true, true, true, true, true, true, true, true, true};
  bool m_bSkinPalettePending = false;
  static void AnimationTask(void* world);
  static void SkinPaletteTask(void* world);
  void WaitForSkinPalettes();
  struct SkeletonEntry {
    KIV::CSkeleton* skeleton = nullptr;  // counted
    std::vector<float> palette;          // 16 floats per joint
    std::vector<KIV::SkinController*> controllers;
  };
  static std::vector<SkeletonEntry>::iterator FindSkeleton(std::vector<SkeletonEntry>& table, const KIV::CSkeleton* skeleton);
  static void ReleaseSkeletonTable(std::vector<SkeletonEntry>& table);
  void EnterSkinning(KIV::CObject3d* object);
  void LeaveSkinning(KIV::CObject3d* object);
  void BindGlobalParameters(KIV::CObject3d* object, bool bind);
  void ClearSkinning();
  KIV::SkinControllerManager m_skinControllers;
  std::vector<SkeletonEntry> m_liveSkeletons;     // sorted by skeleton
  std::vector<SkeletonEntry> m_pendingSkeletons;  // sorted by skeleton
  std::vector<KIV::SkinController*> m_liveControllers;   // sorted
  std::vector<KIV::SkinController*> m_pendingSoftware;   // counted
  std::vector<KIV::SkinController*> m_pendingRemovals;   // counted
  bool m_bSkinningChanged = false;
  bool m_bSkinPaletteUseWorker = false;
  KIV::CEvent* m_pSkinPaletteEvent = nullptr;  // owned
  int m_paletteCompiles = 0;
  LightProbeSet* m_pLightProbes = nullptr;  // owned
  bool m_bDynamicSkyInScattering = true;
  const Lighting* m_pLastLighting = nullptr;
  bool m_bAmbientChanged = false;
  bool m_bProbesComputedOnce = false;
  KIV::GVector4 m_ambientCube[6];
  KIV::SHLightProbe m_sunProbe;
  bool m_bHasSunProbe = false;
  EnvironmentRecord m_environmentRecord;
  KIV::int32 m_iEnvironmentCounter = 0;
  void FillEnvironmentRecord(const SceneEnvSettings& env);
  void AnimateAndSkin();
  void WaitForAnimation();
  KIV::CEvent* m_pAnimationEvent = nullptr;  // owned, made by the first task on a worker
  bool m_bAnimationUseWorker = false;
  bool m_bAnimationPending = false;
  int m_iRecoveryCounter = 0;
  float m_fRecoveryFactor = 0.0f;
  CDeformableCollidableObj3dManager m_deformableObjects;
  IHeightMap* m_pHeightMap = nullptr;  // counted
  CEnGrabber m_debugCamera;
  EngrabberData m_engrabberData;
  void FeedDebugCamera(float frameTime);  // the dynamic-object shadow map record the device takes
  std::vector<CWorldRenderSection*> m_sections;  // owned, sorted by address
  // The first heat pass of m_sections, kept as the sections change: every bike adds its heat each frame.
  HeatDistortionRenderSection* m_pHeatPass = nullptr;
  std::vector<std::pair<std::string, CWorldRenderSection*>> m_sectionsByFlag;  // lower-case flag
  bool m_bUpscaling = false;
  float m_fDefaultMipmapBias = 0.0f;
  KIV::Material* m_pLowResMaterial = nullptr;
  bool m_bSchedulersStarted = false;
  bool m_bVisibilityUseWorker = false;
  KIV::CWorld* m_pSourceWorld = nullptr;  // one reference
  std::vector<std::pair<float, float>> m_viewportBloom;
  std::vector<std::pair<KIV::uint64, KIV::ITexture*>> m_colorTables;  // sorted by id; the world's textures
  std::vector<ViewportRecord> m_viewports;
  float m_fFieldOfView = 60.0f;
  int m_viewportCount = 0;
  KIV::CScheduler m_scheduler;        // stops after the second one
  KIV::CScheduler m_secondScheduler;
  std::vector<IRenderFunction*> m_functions;     // a reference held to each
  std::vector<KIV::CCamera*> m_cameras;
  std::string m_renderPipe, m_environment, m_worldSettings, m_shAlongTrack;
  int m_splitScreen = 1;
  WorldSelection m_selection;
  KIV::uint32 m_uiBaseValue = 0;
  bool m_bTerminated = false;
  std::vector<KIV::uint64> m_lookUpTextures;
  float m_fTimeScale = 1.0f;
  float m_focusPoint[3] = {0.0f, 0.0f, 0.0f};
  int m_focusUpdates = 0;
  bool m_bPlanarShadow = false;
  bool m_bReflectionOption = true;
  bool m_bHasSettings = true;
  SettingsRecord m_settings;
  AdaptiveQuality m_quality;
  float m_viewportValues[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  bool m_bHasPVSWorld = true;
  std::vector<std::pair<KIV::CObject3d*, CThreadReflectionMatrix*>> m_dynamicReflections;
  int m_updates = 0;
  int m_syncs = 0;
  int m_renders = 0;

  std::string m_configurationPath = "WorldDefaultConfiguration.xml";
  sWorldXmlConfigXML* m_pWorldConfig = nullptr;   // owned
  SceneEnvSettings* m_pEnvironment = nullptr;     // owned
  std::string m_environmentFile;
  std::string m_environmentTag;
  std::string m_environmentDataName;
  std::string m_environmentEntry;                 // the registry entry, empty while unpublished
  std::string m_worldEntryName;                   // "World." + world name
  LayeredData::DataManager* m_pEnvironmentData = nullptr;  // owned, made by the first environment load
  float m_fHeightmapNormalStrength = 0.0f;
  KIV::GVector2 m_HeightmapFadeout;
  MaterialBindingList m_globalParameters;
  KIV::ITexture* m_pGlobalTexture = nullptr;  // counted
  float m_fAspectRatio = 1.7777778f;
  void CreateViewportCameras(int viewportCount);
  void RegisterGlobalParameters();
  template <class T>
  void WriteGlobal(int which, const T& value);
  struct LightEntry {
    KIV::uint64 id;
    KIV::CDirectionalLight* first;    // counted
    KIV::CDirectionalLight* dynamic;  // counted
  };
  void ReleaseLights();
  std::vector<LightEntry> m_lights;  // sorted by id
  int m_globalIndex[kGlobalParameterCount] = {};
  int m_envMapFacePeriod = 6;
  bool m_bEnvironmentRefresh = false;
  bool m_bPushAllGlobals = false;
  float m_fReflectionPerturbationScale = 0.1f;
  int m_environmentRefreshes = 0;
  std::vector<float> m_focusDistances;  // per viewport record
};

}  // namespace RenderLib
