#pragma once
// CGameWorld: the 3D world of a race, the race's specialisation of the renderer's world. It makes
// the race's named scenes from the world configuration, switches render sections from six graphics
// switches during the first frames after loading, keeps the world clock in step with the race clock,
// runs the 3D sounds attached to track objects, hands per-frame game data (capsule occluder, bender
// volume, focus point, evolving-track amounts, photo mode) to the render side at the
// synchronisation point and clips particles inside the nearest no-particle volume of the track.
//
// Created through the engine's world registry under kClassId by the race loading step; announced
// ready by "GameWorld/WorldLoaded" when the race calls OnWorldLoaded. Until then Update and Render do
// nothing and answer 1.
#include <vector>

#include "kiv/core/Types.h"
#include "kiv/render/BoundingBox.h"
#include "kiv/render/Manager.h"
#include "kiv/render/RenderObjects.h"
#include "collidables/CollidableObjectManager.h"
#include "genericlib/math/GVector.h"
#include "renderlib/Base3dWorld.h"

namespace KIV {
class CObject3d;
class ITexture;
class ThreadSync;
}  // namespace KIV

namespace RenderLib {
class CWorldRenderSection;
class CWorldScene;
}  // namespace RenderLib

class CThreadWorldData;

class CGameWorld : public RenderLib::Base3dWorld {
 public:
  static constexpr KIV::uint32 kClassId = 0xF388812Bu;

  // The graphics switches, in their order.
  enum GfxSwitch {
    kShadows = 0,
    kLowResShadows,
    kClouds,
    kSkyGradient,
    kPlanarShadows,
    kDynamicReflection,
    kGfxSwitchCount
  };

  struct MobileSound {
    KIV::CObject3d* object = nullptr;  // not owned
    bool valid[2] = {false, false};
    float position[2][3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    void* instance = nullptr;  // owned copy of the sound entry (an EnvironmentMovingSound)
  };
  struct CapsuleOccluder {
    bool enabled = false;
    float radius = 0.001f;
    float halfHeight = 0.001f;
    float axis[3] = {0.0f, 0.0f, 1.0f};
    float centre[3] = {0.0f, 0.0f, 0.0f};
  };
  struct BenderVolume {
    bool enabled = false;
    float scale[3] = {1.0f, 1.0f, 1.0f};
    float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  };

  // How the bikes' wheels dig the terrain's height map: factors on the ruts' width, depth and
  // strength, the brush shape, the longest and shortest stroke steps and the depth normaliser.
  struct TerrainDeformationSettings {
    float factors[3] = {1.0f, 1.0f, 0.0f};
    float shape[4] = {4.0f, 0.75f, 0.25f, 0.0f};
    float maxDistance = 5.0f;
    float minDistance = 0.1f;
    float normaliser = 4500.0f;
  };

  // A mirror: the target takes the reflection through the plane of the source's position plus the
  // offset, with the normal (neither object owned).
  struct Mirror {
    KIV::CObject3d* source = nullptr;
    float offset[3] = {0.0f, 0.0f, 0.0f};
    float normal[3] = {0.0f, 1.0f, 0.0f};
    KIV::CObject3d* target = nullptr;
  };

  // The registered creator: a new world, or null.
  static KIV::CWorld* Create();

  CGameWorld();
  ~CGameWorld() override;

  KIV::uint32 GetClassID() const override { return kClassId; }

  bool TransferResources(KIV::CManagerBase* objects, KIV::CManagerBase* objects2, KIV::CManagerBase* meshes,
                         KIV::CManagerBase* materials, KIV::CManagerBase* textures, KIV::CManagerBase* animations,
                         KIV::CManagerBase* animators, KIV::CManagerBase* skeletons) override;
  int Update(float& time, float& frameTime) override;
  void SyncRenderState() override;
  int Render(KIV::CRenderDevice* device, void* viewport, float frameTime) override;
  void ApplyViewportSettings(int viewport) override;
  // The world's clear releases its passes and scenes: the ones kept here are forgotten.
  void OnClear() override;

  virtual bool SetupRaceScenes();
  void OnWorldLoaded();

  // The scenes made by SetupRaceScenes join the world at a synchronisation point: bounds given before
  // "RaceReflection" is there are kept and handed to it when the world is loaded.
  void SetRaceReflectionBounds(const float minimum[3], const float maximum[3]);
  // transform: the object's 4x4 matrix (row 3 the position); the box is the object's local box
  // (owned by the caller).
  void SetCapsuleOccluder(const float transform[16], const float* boxMin, const float* boxMax, float radiusScale,
                          float heightScale, const float offset[3]);
  void SetBenderVolume(const BenderVolume& volume) { m_BenderVolume = volume; }
  // The world's own rut settings; null when it has none (the deformation module's defaults hold).
  const TerrainDeformationSettings* GetTerrainDeformationSettings() const {
    return m_bHasDeformationSettings ? &m_DeformationSettings : nullptr;
  }
  void SetTerrainDeformationSettings(const TerrainDeformationSettings* settings) {
    m_bHasDeformationSettings = settings != nullptr;
    if (settings != nullptr) m_DeformationSettings = *settings;
  }
  const BenderVolume& GetBenderVolume() const { return m_BenderVolume; }
  // The vehicle the race camera looks at: its world matrix (row 3 the position), its chassis box
  // (copied), the occluder's radius and height factors and the offset.
  void SetObservedVehicle(const float matrix[16], const KIV::CAABoundingBox* box, float radiusScale, float heightScale,
                          const float offset[3]);
  bool IsObservedVehicleSet() const { return m_bObservedSet; }
  const float* GetObservedMatrix() const { return m_afOccluderTransform; }
  const KIV::CAABoundingBox& GetObservedBox() const { return m_ObservedBox; }
  float GetObservedRadiusScale() const { return m_fRadiusScale; }
  float GetObservedHeightScale() const { return m_fHeightScale; }
  const float* GetObservedOffset() const { return m_afOffset; }
  // Every vehicle wheel's contact as (x, y, z, speed): kept, and its positions handed to the water
  // interaction pass (when the world has one) for the surface it simulates next.
  void SetWaterInteractionPoints(const std::vector<KIV::GVector4>& points);
  const std::vector<KIV::GVector4>& GetWaterInteractionPoints() const { return m_WaterPoints; }
  void AddMirror(const Mirror& mirror) { m_Mirrors.push_back(mirror); }
  // Every mirror's target matrix becomes the planar reflection of its plane (row vectors); a mirror
  // without both objects or with a zero normal leaves its target as it is.
  void UpdateMirrors();
  void SetWaterInteractionData(const void* data);
  // Stored (and flagged changed) only when it moved more than 0.001 on some axis.
  void SetFocusPoint(const float point[3]);
  bool IsFocusPointChanged() const { return m_bFocusChanged; }
  void AddThreadSync(KIV::ThreadSync* sync);
  int GetPendingSyncCount() const { return static_cast<int>(m_PendingSyncs.size()); }
  CThreadWorldData* EnsureThreadWorldData();
  CThreadWorldData* GetThreadWorldData() const { return m_pThreadData; }
  // Takes the thread world data off the thread manager (destroyed there) and forgets it.
  void DropThreadWorldData();
  void SetViewPoint(const float cameraPosition[3], const float lookAt[3]);
  void SetPhotoModeOnSections(bool value);
  void CreateMobileSounds();
  void DestroyMobileSounds();
  void CollectNoParticleVolumes(KIV::CManagerBase* objects);
  // The materials of every mesh of the objects that carry the property "Skid" join the skid
  // materials (once each); every skid material's colour is opaque white.
  void CreateSkidMaterials(KIV::CManagerBase* objects);

  // The track's visibility world with its static models (a reference is held; null drops it); the
  // world reports whether it has one.
  void SetPVSWorld(KIV::CWorld* world);
  KIV::CWorld* GetPVSWorld() const { return m_pPVSWorld; }
  CollidableObjectManager& GetCollidableObjects() { return m_CollidableObjects; }
  // The race set-up's physics objects: the "PhyFile" document when one is named and it opens and
  // parses; otherwise every collidable object of the world by the default rule.
  void SetupPhysicsObjects(const char* path);
  // False without a visibility world, for a document that does not load, or for an "object" whose
  // "index" is absent, out of range or names no model (the objects registered up to it stay).
  bool LoadPhysicsObjectsFile(const char* path);
  // Every 3D object of the world and of the visibility world that has a collidable class.
  void RegisterDefaultCollidables();
  KIV::TManager<KIV::Material>& GetSkidMaterials() { return m_SkidMaterials; }
  const std::vector<KIV::uint32>& GetSkidColours() const { return m_SkidColours; }

  // The render functions' work.
  int PreWholeRender(KIV::CRenderDevice* device);
  int FillAlphaMask(KIV::CRenderDevice* device);

  // The race's destroy step: not loaded, the seen counts and the frame counter back to 0.
  void ResetLoadedState();

  void SetGfxSwitch(int which, bool on) {
    if (which >= 0 && which < kGfxSwitchCount) m_abGfxSwitch[which] = on;
  }
  bool GetGfxSwitch(int which) const { return which >= 0 && which < kGfxSwitchCount && m_abGfxSwitch[which]; }
  void SetReflectionEnabled(bool on) { m_bReflectionEnabled = on; }
  void RequestPhotoMode(bool on) { m_bPhotoModeRequested = on; }
  float GetEvolvingTrackAmount(int i) const { return i >= 0 && i < 3 ? m_afEvolving[i] : 0.0f; }
  void SetEvolvingTrackAmounts(float a, float b, float c) {
    m_afEvolving[0] = a;
    m_afEvolving[1] = b;
    m_afEvolving[2] = c;
  }
  void SetRenderDevice(KIV::CRenderDevice* device) { m_pRenderDevice = device; }
  void ClearLoaded() { m_bLoaded = false; }

  bool IsLoaded() const { return m_bLoaded; }
  KIV::uint32 GetFrameCounter() const { return m_uiFrameCounter; }
  const CapsuleOccluder& GetCapsuleOccluder() const { return m_CapsuleOccluder; }
  const std::vector<MobileSound*>& GetMobileSounds() const { return m_MobileSounds; }
  KIV::TManager<KIV::CObject3d>& GetNoParticleVolumes() { return m_NoParticleVolumes; }
  KIV::CObject3d* FindNearestVolume(const float position[3]) const;
  float GetWorldTime() const { return m_fWorldTime; }

 private:
  void ApplyGfxSwitches();
  void ApplyNoParticleCapsule();
  void ClearCurrentTarget(KIV::CRenderDevice* device, KIV::uint32 colour);

  bool m_bLoaded = false;
  bool m_bLoadedRender = false;
  bool m_bReflectionEnabled = true;
  bool m_bPhotoModeApplied = true;
  bool m_bPhotoModeRequested = true;
  RenderLib::CWorldRenderSection* m_pGrassSection = nullptr;
  RenderLib::CWorldRenderSection* m_pWaterSection = nullptr;
  std::vector<MobileSound*> m_MobileSounds;
  std::vector<KIV::ThreadSync*> m_PendingSyncs;
  CThreadWorldData* m_pThreadData = nullptr;
  CThreadWorldData* m_pThreadDataRender = nullptr;
  bool m_abGfxSwitch[kGfxSwitchCount] = {true, true, true, true, false, true};
  KIV::int32 m_iSceneCountSeen = 0;
  KIV::int32 m_iCameraCountSeen = 0;
  std::vector<KIV::CCamera*> m_CamerasSeen;
  KIV::uint32 m_uiFrameCounter = 0;
  KIV::uint32 m_uiFrameCounterRender = 0;
  std::vector<RenderLib::CWorldRenderSection*> m_ParticleSections;
  KIV::ITexture* m_apClearTargets[4] = {nullptr, nullptr, nullptr, nullptr};
  bool m_bClearTargetsTaken = false;
  RenderLib::CWorldScene* m_pEnvMapScene = nullptr;
  RenderLib::CWorldScene* m_pPhotoModeScene = nullptr;
  bool m_bReflectionBoundsPending = false;
  float m_afReflectionBounds[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  KIV::CRenderDevice* m_pRenderDevice = nullptr;
  float m_afEvolving[3] = {0.0f, 0.0f, 1.0f};
  float m_afEvolvingRender[3] = {0.0f, 0.0f, 1.0f};
  float m_fRadiusScale = 0.0f;
  float m_fHeightScale = 0.0f;
  float m_afOffset[3] = {0.0f, 0.0f, 0.0f};
  const float* m_pBoxMin = nullptr;
  const float* m_pBoxMax = nullptr;
  float m_afOccluderTransform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  CapsuleOccluder m_CapsuleOccluder;
  BenderVolume m_BenderVolume;
  TerrainDeformationSettings m_DeformationSettings;
  bool m_bHasDeformationSettings = false;
  bool m_bObservedSet = false;
  KIV::CAABoundingBox m_ObservedBox;
  std::vector<KIV::GVector4> m_WaterPoints;
  std::vector<Mirror> m_Mirrors;
  bool m_bFocusChanged = true;
  float m_afFocus[3] = {0.0f, 0.0f, 0.0f};
  KIV::TManager<KIV::CObject3d> m_NoParticleVolumes;
  enum class PhysicsFileResult { kNotLoaded, kFailed, kLoaded };
  PhysicsFileResult ReadPhysicsObjectsFile(const char* path);
  void RegisterWorldCollidables();

  KIV::CWorld* m_pPVSWorld = nullptr;
  CollidableObjectManager m_CollidableObjects;
  KIV::TManager<KIV::Material> m_SkidMaterials;
  std::vector<KIV::uint32> m_SkidColours;
  bool m_bBonnetApplied = false;
  float m_fWorldTime = 0.0f;
  float m_fClockOffset = 0.0f;

  // A replay as the world plays it: from the race's first frame in replay (not paused) to the first
  // frame that is not, the frames, those in which the clock moved on (a jump above 2 s counts as
  // none), the frames in which every playing animator of the world moved on, and those in which the
  // only ones that did not stood at the start of their play window again (started anew twice
  // running, as a flag zone's start or end does to the marshals); logged at its end.
  struct ReplayWatch {
    bool on = false;
    int frames = 0, clockMoved = 0, jumps = 0, animatorsMoved = 0, animatorsRestarted = 0, animators = 0;
    float from = 0.0f, to = 0.0f;
    std::vector<float> playTimes;  // each animator's play time last frame, negative when not playing
  };
  void WatchReplayClock(bool replaying, float step, bool jump);
  void WatchReplayAnimators();
  ReplayWatch m_ReplayWatch;
};
