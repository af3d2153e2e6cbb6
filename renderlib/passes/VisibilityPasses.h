#pragma once
// The geometry passes that cull their objects per viewport before drawing: the track (and its
// environment-map, grass and tessellated-terrain forms), the shadow casters and the particles.
#include <map>
#include <string>
#include <vector>

#include "kiv/core/Types.h"
#include "kiv/render/BoundingBox.h"
#include "kiv/render/RenderTargets.h"
#include "renderlib/passes/UtilityPasses.h"
#include "renderlib/scene/SceneEnvSettings.h"

namespace KIV {
class CEvent;
class CPVSVisibility;
class CWorld;
}  // namespace KIV

namespace RenderLib {

class PVSRenderSection : public DefaultRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kPVS;
  explicit PVSRenderSection(KIV::uint32 classId = kClassId) : DefaultRenderSection(classId) {
    SetVisibilityThresholds(0, 40);
  }
  ~PVSRenderSection() override;
  // An object shows only when the include mask is 0 or shares a bit with its flags, and the exclude
  // mask is 0 or shares none.
  void SetIncludeMask(KIV::uint32 mask) { m_includeMask = mask; }
  void SetExcludeMask(KIV::uint32 mask) { m_excludeMask = mask; }
  bool PassesMasks(const KIV::CObject3d* object) const;
  bool AddObject(KIV::CObject3d* object) override;
  bool RemoveObject(KIV::CObject3d* object) override;
  void RemoveAll() override;
  // One byte per object and viewport, 1 for what the viewport sees. Objects the scene's PVS world
  // holds and that pass the masks are asked of the viewport's PVS query (aimed with the camera and
  // the threshold the frame-rate recovery factor picks between the two thresholds); without a query,
  // and for objects the PVS world does not hold, the bounding sphere is tested against the camera's
  // frustum (a camera without a built frustum sees everything). Hidden objects and objects failing
  // the masks are never seen. The classification is rebuilt after the object list changed; objects
  // added later stay undrawn until the next update. With the world's visibility worker switch the
  // computation runs on its first scheduler; everything that reads the result waits for it.
  int UpdateVisibility(const std::vector<KIV::CCamera*>& cameras, float time, float frameTime) override;
  // The PVS indices the last update found visible in the viewport (empty for an unknown viewport).
  const std::vector<KIV::uint32>& GetVisibleList(int viewport) const;
  // The classification: registered (PVS indices), failed-mask and unknown (object positions).
  const std::vector<KIV::uint32>& GetRegistered() const { return m_registered; }
  const std::vector<int>& GetFailedMask() const { return m_failedMask; }
  const std::vector<int>& GetUnknown() const { return m_unknown; }
  bool IsPrepared() const { return m_bPrepared; }
  // The computations run on a worker so far.
  int GetWorkerRuns() const { return m_workerRuns; }
  // After the base: objects unknown to the PVS world keep their frustum test, and the instanced LOD
  // models are prepared in a round robin of five: each frame the models at positions of the current
  // slot (mod 5), and every model seen last frame that is not seen now; none unseen last frame.
  void UpdateObjectLists() override;
  static constexpr int kRoundRobin = 5;
  int GetRoundRobinSlot() const { return m_roundRobinSlot; }
  void SetPrepareInstancedLODs(bool on) { m_bPrepareInstancedLODs = on; }
  // The objects the last update saw in this viewport (and the entry's own filter, when given), sorted
  // by the plug-in; 1 also when nothing was drawn.
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;
  void ReleaseVisibility() override;
  // Blocks until the last update's computation (on a worker) has ended.
  void WaitForVisibility();
  // Empty for a viewport the last update did not reach.
  const std::vector<KIV::uint8>& GetVisibility(int viewport) const;
  int CountVisible(int viewport) const;

 protected:
  // Render's two halves. Culled: the objects both the last update and the entry's filter let through
  // in the viewport, after the pass's log line of how many they are, listed by the plug-in (not
  // listed without a plug-in or a device, and nothing logged then). Drawn: the list, 1 also when it
  // is empty or missing.
  struct Culled {
    bool listed = false;
    int drawable = 0;
    int count = 0;
    const RenderList* list = nullptr;
  };
  Culled Cull(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility);
  // The log line Cull wrote for the same culling, when it wrote one.
  void LogCulled(int viewport, const Culled& culled) const;
  int DrawCulled(const Culled& culled, KIV::CRenderDevice* device);

 private:
  void Classify(const KIV::CWorld* pvsWorld);
  // Fills every viewport's visible list (PVS indices).
  void ComputeVisibility(const std::vector<KIV::CCamera*>& cameras);
  KIV::uint8 CurrentThreshold() const;
  // The visible lists, then the bytes, for m_taskCameras.
  void ComputeAll();
  static void VisibilityTask(void* pass);

  std::vector<std::vector<KIV::uint8>> m_visibility;
  std::vector<std::vector<KIV::uint8>> m_previous;  // the frame before's bytes
  bool m_bResetPrevious = true;
  int m_roundRobinSlot = 0;
  bool m_bPrepareInstancedLODs = true;
  std::vector<KIV::uint8> m_combined;
  // Rebuilt when the object list or the PVS world changes.
  bool m_bPrepared = false;
  const KIV::CWorld* m_classifiedWorld = nullptr;
  std::vector<int> m_slotOfPVSIndex;  // per PVS index: the object's position, or -1
  std::vector<KIV::uint32> m_registered;
  std::vector<int> m_failedMask;
  std::vector<int> m_unknown;
  std::vector<std::vector<KIV::uint32>> m_visibleLists;
  std::vector<KIV::CPVSVisibility*> m_registeredWith;  // per viewport: the query last given the objects
  std::vector<KIV::CCamera*> m_taskCameras;              // the scene's, held by it for the frame
  KIV::CEvent* m_pDone = nullptr;                        // owned; set when the worker's computation ends
  bool m_bPending = false;
  int m_workerRuns = 0;
  KIV::uint32 m_includeMask = 0;
  KIV::uint32 m_excludeMask = 0;
};

class EnvmapPVSRenderSection : public PVSRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kEnvmapPVS;
  EnvmapPVSRenderSection() : PVSRenderSection(kClassId) {}
};

// Grass far from the viewer drops its shadows: in distance mode each object's materials take the
// unshadowed technique from the shadow radius on, the shadowed one nearer.
class GrassPVSRenderSection : public PVSRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kGrassPVS;
  GrassPVSRenderSection() : PVSRenderSection(kClassId) {}
  // Enters the technique pair of the object's first material ("Grass"/"Grass_NoShadows",
  // "GrassBillboard"/"GrassBillboard_NoShadows") when its effect has both.
  bool AddObject(KIV::CObject3d* object) override;
  void SetDistanceMode(bool on, float shadowRadius) {
    m_bDistanceMode = on;
    m_fShadowRadius = shadowRadius;
  }
  // Distance mode: the techniques by distance from the camera, then the culled draw. Mode switched
  // off: every material back to its shadowed technique first.
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;
  // The unshadowed technique of a shadowed one (empty when unknown), and the reverse.
  std::string UnshadowedOf(const std::string& technique) const;
  std::string ShadowedOf(const std::string& technique) const;

 private:
  void SetTechniques(KIV::CObject3d* object, bool shadowed);
  std::map<std::string, std::string> m_toUnshadowed;
  std::map<std::string, std::string> m_toShadowed;
  float m_fShadowRadius = -1.0f;
  bool m_bDistanceMode = false;
  bool m_bWasDistanceMode = false;
};

// The tessellated-terrain form lives in renderlib/passes/TerrainPasses.h.
// True for the track pass and its three forms.
bool IsPVSRenderSection(const CWorldRenderSection* section);

// The shadow casters, culled like the track, drawn once per cascade the shadow-map manager generates.
// Each viewport has two shadow data entries: the world fills the write one for the next frame while
// the read one is rendered; Refresh swaps them.
class ShadowRenderSection : public PVSRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kShadow;
  // A reference plane and point of interest; used only when valid.
  struct ShadowPlane {
    float m_vPoint[3] = {0.0f, 0.0f, 0.0f};
    float m_vNormal[3] = {0.0f, 1.0f, 0.0f};
    bool m_bValid = false;
  };
  // How the first cascade and the shadow camera's frustum are adjusted.
  struct CascadeOptions {
    bool m_centerFirstCascadeOnInterestVolume = true;
    bool m_enableShadowInterestVolumeFrustumCheck = true;
    bool m_moveBackSecondCascadeNear = true;
    bool m_enableShadowCameraFOVLimiter = true;
    float m_maxShadowHorizHalfFOVTangent = 0.7002075f;  // tan 35 degrees
  };
  struct SShadowData {
    bool m_bUseShadowParams = false;  // false: default shadow parameters
    SceneEnvSettings::SShadowParams m_oShadowParams;
    ShadowPlane m_oShadowPlane;
    bool m_bReceiversConvexBodyValid = false;
    float m_fViewportScale = 1.0f;     // scales the height of the normalised viewport
    float m_fZRangeMultiplier = 1.0f;  // scales every cascade's distances
    CascadeOptions m_CascadeOptions;
    // Not reflected: the body the section computes for the entry and the receivers body its owner
    // supplies (used while m_bReceiversConvexBodyValid).
    KIV::SimpleConvexBody m_interestBody;
    KIV::SimpleConvexBody m_receiversBody;
  };

  // The render-target group and targets (shadow map, depth surface, blur work buffer) of the kind.
  static constexpr int kNoShadowTarget = 38;
  static constexpr KIV::uint32 kDefaultAlphaThreshold = 16;
  static constexpr KIV::uint32 kRenderFlags = 10;

  explicit ShadowRenderSection(KIV::uint32 classId = kClassId) : PVSRenderSection(classId) {}
  ~ShadowRenderSection() override;
  // The manager on the kind's group of targets (7: 35, 36, 37; low resolution 8: 39, 40, 41); -1
  // when the group is missing or off, or the manager cannot start. Its alpha threshold: the pass's
  // last "RENDERSTATE_ALPHAREF" override limited to 0..255, else 16.
  int Initialize(KIV::CRenderDevice* device, Base3dWorld* world) override;
  // The manager from a shadow-parameter set, the camera's viewport (x, y, width, height as fractions)
  // and a depth-range multiplier: near and far, biases, alpha threshold (its low byte), push value,
  // the normalised viewport placed in the camera's, the cascade count (1..4) and every cascade, whose
  // distances the multiplier scales.
  static void SetManagerParams(KIV::CShadowmapManager& manager, const SceneEnvSettings::SShadowParams& params,
                               const float viewport[4], float zRangeMultiplier);
  // An object whose "DoNotCastDynamicShadow" property is true casts no shadow: refused.
  bool AddObject(KIV::CObject3d* object) override;
  // Two entries per viewport, emptied when the count changes.
  void SetViewportCount(int count, Base3dWorld* world) override;
  // The write entry of the viewport uses these parameters (nothing for an unknown viewport).
  void SetShadowParams(int viewport, const SceneEnvSettings::SShadowParams& params);
  // The entry being filled for the next frame and the one rendered now; null for an unknown viewport.
  SShadowData* GetWriteData(int viewport) { return Entry(viewport, m_writeIndex); }
  const SShadowData* GetReadData(int viewport) const {
    return const_cast<ShadowRenderSection*>(this)->Entry(viewport, m_readIndex);
  }
  // The write entry of the viewport shades only what the body holds (nothing for an unknown viewport).
  void SetReceiversBody(int viewport, const KIV::SimpleConvexBody& body);
  // The box the shadow camera is fitted around: with the entry in use and its plane valid, the box of
  // "m_fOOBBSide" across standing from "m_fOOBBBottom" to "m_fOOBBTop" along the plane's normal over
  // its point; otherwise the casters' bounds, or without any the camera-centred box of those sizes.
  static void ComputeInterestBody(const SShadowData& entry, KIV::CCamera* camera,
                                  const KIV::CAABoundingBox& objectsBounds, KIV::SimpleConvexBody& out);
  // While the pass updates (bit 0 of its mask): each viewport's write entry takes its interest body
  // from the viewport's camera, then the base computes the visibility.
  int UpdateVisibility(const std::vector<KIV::CCamera*>& cameras, float time, float frameTime) override;
  // The viewports the entries are kept for.
  int GetShadowViewportCount() const { return static_cast<int>(m_shadowData.size() / 2); }
  // World shadows on: swaps the entries (each new write entry starts unused, with no plane and no
  // receivers body, and keeps the viewport scale) and, unless the pass draws, gives the device the
  // no-shadow texture (target 38). World shadows off: that texture, cleared to white when it can be
  // drawn into, is the device's shadow map and the pass is switched off.
  void Refresh() override;
  // The manager from the viewport's read entry (the defaults without one) with the camera's viewport
  // as a fraction of the scene's, the first cascade centred on the plane's point when the options
  // ask, the shadow camera's width limited, the cascades generated, the casters drawn into each and
  // the map published to the render-target manager's slot of the viewport (and the slots after the
  // last viewport).
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;
  // The entry's parameters (or the defaults) with its viewport scale and range multiplier, then the
  // first cascade moved onto the plane's point when the options and the camera's distance allow.
  void ApplyShadowParams(KIV::CCamera* camera, const SShadowData& entry);
  const KIV::CShadowmapManager& GetManager() const { return m_manager; }
  // The camera the cascades are generated for: the viewport's, its width limited.
  const KIV::CCamera* GetShadowCamera() const { return m_pShadowCamera; }
  // The union of the objects' world boxes (empty: none has one).
  const KIV::CAABoundingBox& GetObjectsBounds() const { return m_objectsBounds; }
  void UpdateObjectLists() override;

 private:
  void ComputeObjectsBounds();
  void ApplyFovLimiter(const CascadeOptions& options);
  SShadowData* Entry(int viewport, int index) {
    const size_t at = static_cast<size_t>(2 * viewport + index);
    return viewport >= 0 && at < m_shadowData.size() ? &m_shadowData[at] : nullptr;
  }
  KIV::CShadowmapManager m_manager;
  KIV::CRenderDevice* m_pDevice = nullptr;
  KIV::CCamera* m_pShadowCamera = nullptr;  // owned
  KIV::CAABoundingBox m_objectsBounds;
  bool m_bBoundsDirty = false;
  std::vector<SShadowData> m_shadowData;
  int m_writeIndex = 0;
  int m_readIndex = 1;
};

class ShadowLowResRenderSection : public ShadowRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kShadowLowRes;
  ShadowLowResRenderSection() : ShadowRenderSection(kClassId) {}
};

// The particle pass lives in renderlib/passes/ParticlePasses.h.

// The creators of the kinds above in the section registry, each once per process.
void RegisterVisibilityPasses();

}  // namespace RenderLib
