#pragma once
// RenderLib::CWorldScene: one walk over an ordered list of render passes for one or more cameras.
// The world creates a scene from a "Scene" record; commands on the world's second queue fill its
// entries and give it its cameras, a persistent command refreshes it at every synchronisation step,
// and the world renders it every frame: the viewports in a grid, one frustum test per object and
// viewport shared by every pass (object groups), the passes between two split-screen markers once
// per viewport, and a final copy of the main texture to the pass's destination. Every rendered
// entry writes a pass record to the device's call log:
//   "Pass <scene> <section> 0x<class> viewport <v> out <colour>/<depth> in <colour>/<depth>/<shadow> resolve <flags>"
// CDefaultWorldScene is the kind of every record without a class.
#include <mutex>
#include <string>
#include <vector>

#include "kiv/core/Hash.h"
#include "kiv/core/Registry.h"
#include "kiv/core/Types.h"
#include "kiv/render/Object.h"

class ThreadCommandManager;

namespace KIV {
class CCamera;
class CObject3d;
class CPVSVisibility;
class CRenderDevice;
class CThreadManager;
}  // namespace KIV

namespace RenderLib {

class Base3dWorld;
class CWorldRenderSection;
class CZL_AbstractAfx;
class IRenderFunction;
class PrivateRenderTargetManager;
class RenderTargetSet;

enum eVisibilityCheckType : KIV::int32 {
  kVisibilityNone = 0,
  kSkipVisibility = 1,
  kRootObject = 2,
  kEachObject = 3,
};

// One pass of a scene (the section is the world's; the functions are counted).
struct SceneSectionEntry {
  CWorldRenderSection* section = nullptr;
  KIV::int32 visibilityCheck = 0;
  IRenderFunction* pre = nullptr;
  IRenderFunction* post = nullptr;
  KIV::int32 outputColour = 0, outputDepth = 0, inputColour = 0, inputDepth = 0, inputShadowMap = 0;
  KIV::uint32 resolveFlags = 0;
  KIV::uint32 enabledMask = 3;
  // One byte per object of the section and viewport: 1 when the object is in the viewport's frustum.
  std::vector<std::vector<KIV::uint8>> visibility;
};

class CWorldScene : public KIV::Object {
 public:
  using ViewHook = int (*)(int view);
  using Registry = KIV::TRegistry<CWorldScene, KIV::uint32>;
  static Registry* GetRegistry();
  // "Default", "EnvMap", "Reflection", "RearviewMirror" are registered under the hash of the name.
  static constexpr KIV::uint32 kCameraClassId = 0x31CE52B8u;

  struct Viewport {
    KIV::CCamera* source = nullptr;  // counted
    KIV::CCamera* render = nullptr;  // counted
    float x = 0.0f, width = 1.0f, y = 0.0f, height = 1.0f;
    float savedFrustum[6] = {0, 0, 0, 0, 0, 0};
    int savedViewport[4] = {0, 0, 0, 0};
    float savedDepth[2] = {0.0f, 1.0f};
    // The object groups: each group's object (counted; all tested in one call), the visibility bytes
    // its answer goes to (group after group in one block, a group's run ending at its entry of
    // groupEnds, at the same index), the answers of the last test and the answers the bytes hold
    // (none while the groups are new). A kind that writes an entry's bytes itself calls
    // ForgetWrittenAnswers so the next culling writes every group again.
    std::vector<KIV::CObject3d*> groupObjects;
    std::vector<KIV::uint8*> groupBytes;
    std::vector<size_t> groupEnds;
    std::vector<KIV::uint8> groupVisible;
    std::vector<KIV::uint8> groupWritten;
    KIV::CPVSVisibility* pvs = nullptr;  // owned; made by the visibility update over the world's PVS world
    bool pvsUpdated = false;
    bool cameraCut = false;
    // The view's render settings a world may fix (the menu world does).
    struct RenderSettings {
      bool enabled = false;
      KIV::int32 mode = 0;
      float scales[3] = {0.0f, 0.0f, 0.0f};
      float offsets[2] = {0.0f, 0.0f};
      KIV::uint16 flag = 0;
      KIV::uint8 secondFlag = 0;
    } renderSettings;
  };

  CWorldScene();
  ~CWorldScene() override;

  KIV::uint32 GetClassId() const { return m_classId; }
  // Keeps the device, thread manager, targets and world, takes the world's second queue and queues
  // the persistent main command there.
  virtual bool Initialize(KIV::CRenderDevice* device, KIV::CThreadManager* threads, PrivateRenderTargetManager* targets,
                          Base3dWorld* world, const char* params);
  // The frame walk; 1 when every pass answered 1.
  virtual int Render(KIV::CRenderDevice* device, float time, float frameTime);
  // Every pass whose flags have bit 0 updates its visibility; 1 when every one answered 1.
  virtual int UpdateVisibility(float time, float frameTime);
  // Destroys the viewports' PVS visibility, then every pass releases its own.
  virtual void ReleaseVisibility();
  // Aims the viewport's PVS query (a PVS pass's work, under the scene's lock when workers run): the
  // camera height when 0 or more, the threshold, then the query from the viewer position (with the
  // camera's world frustum) or from the camera; the viewport counts as updated until the next
  // UpdateSections. Nothing for a viewport without a PVS visibility.
  void AimViewportQuery(int viewport, KIV::CCamera* camera, const float* viewer, float cameraHeight,
                        KIV::uint8 threshold);
  KIV::CPVSVisibility* GetPVSVisibility(int viewport) const {
    const Viewport* v = GetViewport(viewport);
    return v != nullptr ? v->pvs : nullptr;
  }
  // Held by the PVS passes while they aim and read a viewport's visibility on a worker.
  std::recursive_mutex& GetLock() { return m_lock; }
  // The per-step refresh: render cameras from the owner's, camera cuts to the passes.
  virtual int UpdateSections();

  void SetName(const char* name);
  const std::string& GetName() const { return m_name; }
  KIV::uint64 GetNameId() const { return m_nameId; }
  // The record the scene was made from ("Type").
  void SetConfiguredName(const char* name) { m_configuredName = name != nullptr ? name : ""; }
  const std::string& GetConfiguredName() const { return m_configuredName; }

  // Bit 0 the update, bit 1 the rendering; 0 until the world enables the scene.
  KIV::uint32 GetMask() const { return m_flags; }
  void SetMask(KIV::uint32 flags) { m_flags = flags; }
  // Every pass's active mask := bits AND its allowed mask, at once.
  void SetRenderSectionMask(KIV::uint32 bits);

  // The record's switches.
  bool m_bSkipBeginScene = false;
  bool m_bSkipCameraUpdate = false;
  bool m_bAutoResolve = false;
  bool m_bSupportSplitScreen = false;
  bool m_bMainScene = false;
  bool m_bResetReflections = false;
  float m_fFovOverride = 90.0f;
  // Counted; null: none.
  void SetRenderFunctions(IRenderFunction* pre, IRenderFunction* post);

  // Entries.
  int GetSectionCount() const { return static_cast<int>(m_entries.size()); }
  CWorldRenderSection* GetSectionAt(int index) const {
    return index >= 0 && index < GetSectionCount() ? m_entries[static_cast<size_t>(index)].section : nullptr;
  }
  // The entry, or null for an index outside the entries.
  SceneSectionEntry* GetSectionEntry(int index) {
    return index >= 0 && index < GetSectionCount() ? &m_entries[static_cast<size_t>(index)] : nullptr;
  }
  // Appended in order (the command's work).
  void AddEntries(std::vector<SceneSectionEntry>& entries);
  // Queues the entry's enabled mask (an index outside the entries is ignored when it runs).
  void SetRenderSectionEnabled(int index, KIV::uint32 mask);
  void ApplyRenderSectionEnabled(int index, KIV::uint32 mask);

  // Cameras: queued; the viewports follow when the command runs.
  void SetCamera(const std::vector<KIV::CCamera*>& cameras);
  void ApplyCameras(const std::vector<KIV::CCamera*>& cameras);
  // The world's scene set-up queues the owner's cameras the same way (not counted as an update).
  void ApplyCamerasLater(const std::vector<KIV::CCamera*>& cameras);
  const std::vector<KIV::CCamera*>& GetCameras() const { return m_sourceCameras; }
  int GetCameraUpdateCount() const { return m_cameraUpdates; }
  int GetViewportCount() const { return static_cast<int>(m_viewports.size()); }
  Viewport* GetViewportForUpdate(int index) {
    return index >= 0 && index < GetViewportCount() ? &m_viewports[static_cast<size_t>(index)] : nullptr;
  }
  const Viewport* GetViewport(int index) const {
    return index >= 0 && index < GetViewportCount() ? &m_viewports[static_cast<size_t>(index)] : nullptr;
  }
  void SetCameraCut(int viewport) {
    if (viewport >= 0 && viewport < GetViewportCount()) m_viewports[static_cast<size_t>(viewport)].cameraCut = true;
  }
  // The targets of an entry's pass in a viewport, built into `set` over what it held (empty without a
  // target manager). A pass that writes no depth (its render states switch depth writes off) writes no
  // linear depth either: its second colour target is dropped and the colour count follows; true when
  // that happened.
  bool GetSectionTargets(int viewport, const SceneSectionEntry& entry, RenderTargetSet& set) const;
  // Some pass that renders gets an output target in the viewport.
  bool HasRenderableSections(int viewport) const;
  // The parity of the rendering passes that read and write the same scene target (1 or 2), handed
  // to the target manager: the scene's last colour ends in the target the next pass reads.
  int UpdateSceneColorParity();
  // The grid of n viewports: columns from sqrt(n + 1), rows n / columns, widened until they fit.
  static void ComputeViewportGrid(int n, int& columns, int& rows);

  // One frustum test per object and viewport, written into every pass's visibility bytes.
  void CullObjects(int viewport);
  void RebuildObjectGroups();
  int GetGroupCount(int viewport) const {
    const Viewport* v = GetViewport(viewport);
    return v != nullptr ? static_cast<int>(v->groupEnds.size()) : 0;
  }
  // One walk over the entries for one camera (the environment map's faces).
  int RenderSectionsForCamera(KIV::CRenderDevice* device, KIV::CCamera* camera, float time, float frameTime, int face);

  // The after-effect passes by kind: the first section of each kind's class among the entries.
  static constexpr int kAfterEffectSlotCount = 14;
  CWorldRenderSection* GetAfterEffectSection(int slot) const {
    return slot >= 0 && slot < kAfterEffectSlotCount ? m_afterEffects[slot].section : nullptr;
  }
  // The slot section's controller for the viewport (null for the slots without controllers).
  // Asked of the section each time: a pass shared by scenes of other viewport counts remakes its
  // controllers when one of them resizes it.
  CZL_AbstractAfx* GetAfterEffectController(int slot, int viewport) const;
  enum AfterEffectSlot : int {
    kSlotMotionBlur = 0,
    kSlotRain,
    kSlotFog,
    kSlotBloom,
    kSlotDof,
    kSlotDepthInverter,
    kSlotWaterDrop,
    kSlotWaterDropCockpit,
    kSlotFlare,
    kSlotVignetting,
    kSlotSsao,
    kSlotMixer,
    kSlotParticleToTexture,
    kSlotHeatDistortion,
  };
  int GetMixerCount() const { return m_mixerCount; }

  // The two hooks run before each entry of the walk with the viewport index (null: none).
  void SetViewHooks(ViewHook lod, ViewHook hidden) {
    m_lodHook = lod;
    m_hiddenHook = hidden;
  }
  // Each slot on its own (null empties it).
  void SetFirstViewHook(ViewHook hook) { m_lodHook = hook; }
  void SetSecondViewHook(ViewHook hook) { m_hiddenHook = hook; }
  bool HasViewHooks() const { return m_lodHook != nullptr || m_hiddenHook != nullptr; }
  void RunViewHooks(int view) const {
    if (m_lodHook != nullptr) m_lodHook(view);
    if (m_hiddenHook != nullptr) m_hiddenHook(view);
  }

  // What the race keeps on its scenes: the reflection bounds, the capture volume frame (16 floats,
  // row 3 the position) and per-viewport markers reset by the viewport settings.
  void SetBounds(const float minimum[3], const float maximum[3]);
  const float* GetBoundsMin() const { return m_boundsMin; }
  const float* GetBoundsMax() const { return m_boundsMax; }
  bool HasBounds() const { return m_hasBounds; }
  void SetCaptureFrame(const float frame[16]);
  const float* GetCaptureFrame() const { return m_captureFrame; }
  std::vector<int>& GetViewportMarkers() { return m_viewportMarkers; }

  ThreadCommandManager* GetCommandQueue() const { return m_pQueue; }
  Base3dWorld* GetWorld() const { return m_pWorld; }
  // The sections' objects changed: every viewport's object groups are released and rebuilt at the
  // next culling.
  void ReleaseObjectLists() { ClearGroups(); }
  // The world's clear: the scene's commands run at once from now on (its main command goes with the
  // queue's flush).
  void DetachCommandQueue() { m_pQueue = nullptr; }

 protected:
  KIV::uint32 m_classId = 0;
  // What the kinds built on the scene walk with.
  PrivateRenderTargetManager* GetTargets() const { return m_pTargets; }
  IRenderFunction* GetPreFunction() const { return m_pPre; }
  IRenderFunction* GetPostFunction() const { return m_pPost; }
  KIV::CCamera* GetRenderCamera(int viewport) const {
    const Viewport* v = GetViewport(viewport);
    return v != nullptr ? v->render : nullptr;
  }
  // The viewport's camera cut, before the next UpdateSections hands it to the passes.
  bool HasCameraCut(int viewport) const {
    const Viewport* v = GetViewport(viewport);
    return v != nullptr && v->cameraCut;
  }
  // The entries in walk order, for the kinds that walk them themselves.
  std::vector<SceneSectionEntry>& Entries() { return m_entries; }
  void LogEntryPass(KIV::CRenderDevice* device, const SceneSectionEntry& entry, int viewport) const {
    LogPass(device, entry, viewport);
  }
  // The visibility bytes of an entry for a viewport (null when the entry skips visibility).
  static const KIV::uint8* EntryVisibility(const SceneSectionEntry& entry, int viewport);
  // Visibility bytes were written outside the culling: its next pass writes every group's answer.
  void ForgetWrittenAnswers();

 private:
  void SaveCameraStates();
  void RestoreCameraStates();
  void SetViewportRectangle(int viewport, const int reference[4], KIV::CCamera* camera);
  void ComputeAutoResolve();
  void BuildAfterEffectSlots();
  void CountMixers();
  void ConnectMixerInputs();
  void DestroyVisibility();
  void LogPass(KIV::CRenderDevice* device, const SceneSectionEntry& entry, int viewport) const;
  void ReleaseViewports();
  void ClearGroups();

  std::string m_name;
  std::string m_configuredName;
  KIV::uint64 m_nameId;
  KIV::uint32 m_flags = 0;
  std::vector<SceneSectionEntry> m_entries;
  std::vector<Viewport> m_viewports;
  std::vector<KIV::CCamera*> m_sourceCameras;  // one per viewport (the viewports hold the references)
  bool m_bGroupsDirty = true;
  int m_cameraUpdates = 0;
  ThreadCommandManager* m_pQueue = nullptr;
  KIV::CThreadManager* m_pThreads = nullptr;
  PrivateRenderTargetManager* m_pTargets = nullptr;
  Base3dWorld* m_pWorld = nullptr;
  IRenderFunction* m_pPre = nullptr;
  IRenderFunction* m_pPost = nullptr;
  struct AfterEffectSlotData {
    CWorldRenderSection* section = nullptr;     // the world's
    std::vector<CZL_AbstractAfx*> controllers;  // the section's, one per viewport
  };
  AfterEffectSlotData m_afterEffects[kAfterEffectSlotCount];
  std::recursive_mutex m_lock;
  int m_mixerCount = 0;
  ViewHook m_lodHook = nullptr;
  ViewHook m_hiddenHook = nullptr;
  float m_boundsMin[3] = {0.0f, 0.0f, 0.0f};
  float m_boundsMax[3] = {0.0f, 0.0f, 0.0f};
  bool m_hasBounds = false;
  float m_captureFrame[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::vector<int> m_viewportMarkers;
  // What the last resolve was worked out from (each rendering entry's index and targets) and the
  // flags it gave every entry: the same rendering passes with the same targets resolve alike.
  struct ResolveInput {
    int index;
    KIV::int32 outputColour, outputDepth, inputColour, inputDepth;
    bool operator==(const ResolveInput& other) const {
      return index == other.index && outputColour == other.outputColour && outputDepth == other.outputDepth &&
             inputColour == other.inputColour && inputDepth == other.inputDepth;
    }
  };
  std::vector<ResolveInput> m_resolveInputs;
  std::vector<ResolveInput> m_resolveScratch;
  std::vector<KIV::uint32> m_resolveFlags;
};

class CDefaultWorldScene : public CWorldScene {
 public:
  static constexpr KIV::uint32 kClassId = KIV::Hash32("Default");
  CDefaultWorldScene();
};

// The scene kinds of this folder, each registered when absent.
void RegisterSceneKinds();

}  // namespace RenderLib
