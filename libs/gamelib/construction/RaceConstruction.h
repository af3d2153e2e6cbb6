#pragma once
// The staged race construction. The race factory owns two work sequences over one race data record:
// the build sequence (loading on the worker thread, the hand-over of the world to the renderer on the
// main thread, the set-up on the worker thread) and the destroy sequence (wholly on the main thread).
// The record carries the race's inputs (settings copy, world selection, track files) and collects
// what the steps make (world, race, terrain, resources to release).
//
// A destroy asked for while the build still runs waits for the build's completion, so the worker
// never shares a record being torn down.
#include "gamelib/construction/WorkSequence.h"
#include "gamelib/construction/RaceConstructionServices.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "gamelibs/resources/SetManager.h"

#include <map>
#include <string>
#include "genericlib/CObjectId.h"
#include "kiv/core/Functor.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class CAbsRace;
class CAbsRaceSettings;
class CZL_GraphicsManager;
class CGameWorld;
class RaceController;

namespace CollisionLib {
class Terrain;
}
namespace KIV {
class CPVSWorld;
namespace Metadata {
class Class;
}
}  // namespace KIV
namespace RenderLib {
struct WorldSelection;
}

namespace RaceConstruction {

class RaceData : public WorkSequence::SequenceData {
 public:
  RaceData();
  // Frees what is still held (a record destroyed without the destroy sequence).
  ~RaceData() override;
  RaceData(const RaceData&) = delete;
  RaceData& operator=(const RaceData&) = delete;

  static KIV::Metadata::Class* GetMetadata();

  IRaceResourceManager* m_pResourceManager = nullptr;
  bool m_bIsFinalized = false;
  ResourceManagement::SceneFileTable m_TrackFiles;
  CAbsRaceSettings* m_pRaceSettings = nullptr;  // owned copy
  RenderLib::WorldSelection* m_pWorldSelection = nullptr;  // owned copy
  CGameWorld* m_pWorld = nullptr;
  CAbsRace* m_pRace = nullptr;
  CollisionLib::Terrain* m_pTerrain = nullptr;  // owned
  // Why the built race cannot be ridden (its track has no ground); empty when it can. Written by the
  // loading step, read on the main thread once the build is done.
  std::string m_LoadError;
  KIV::CPVSWorld* m_pTrackWorld = nullptr;       // counted: the track's scene, its visibility world
  CObjectId m_InitialRaceStateForStreaming;
  KIV::CGrowableArray<CObjectId> m_RaceResources;
  // Made when the build ends while no race controller exists; freed before the race goes.
  RaceController* m_pRaceController = nullptr;
};

class RaceFactory : public KIV::GFunctor1C<RaceFactory, WorkSequence::SequenceData*> {
 public:
  RaceFactory();
  ~RaceFactory() override;
  RaceFactory(const RaceFactory&) = delete;
  RaceFactory& operator=(const RaceFactory&) = delete;

  void AddBuildStep(WorkSequence::SequenceStep* step) { m_BuildSequence.AddStep(step); }
  void AddDestroyStep(WorkSequence::SequenceStep* step) { m_DestroySequence.AddStep(step); }

  void SetupRaceData(const RenderLib::WorldSelection& selection, const CAbsRaceSettings& settings,
                     IRaceResourceManager* resourceManager, const CObjectId& initialRaceState, RaceData* data);
  void Build(RaceData* data);
  void Destroy(RaceData* data);

  void OnRaceBuilt(WorkSequence::SequenceData* data);
  void OnRaceDestroyed(WorkSequence::SequenceData* data);

  bool IsBuildRunning() const { return m_BuildSequence.IsRunning(); }
  bool IsDestroyRunning() const { return m_DestroySequence.IsRunning(); }
  bool IsDestroyPending() const { return m_pPendingDestroy != nullptr; }

  // Tests: the worker that runs the worker steps.
  void SetWorker(WorkingThread* worker) {
    m_BuildSequence.SetWorker(worker);
    m_DestroySequence.SetWorker(worker);
  }

 private:
  void StartSequence(WorkSequence::Sequence& sequence, RaceData* data);

  KIV::GFunctor1C<RaceFactory, WorkSequence::SequenceData*> m_DestroyedFunctor;
  WorkSequence::Sequence m_BuildSequence;
  WorkSequence::Sequence m_DestroySequence;
  RaceData* m_pPendingDestroy = nullptr;
};

// The first build step: turns the settings into a loaded track (Ze_LoadingStep does the work).
class LoadingStep : public WorkSequence::SequenceStep {
 public:
  LoadingStep() : SequenceStep(kWorkerThread) {}
  virtual void FirstGameHook(RaceData* data) { (void)data; }
  virtual void SecondGameHook(RaceData* data) { (void)data; }
};

// The second build step, on the main thread: hands the world to the renderer.
class TransferStep : public WorkSequence::SequenceStep {
 public:
  TransferStep() : SequenceStep(kMainThreadFirstHook) {}
  KIV::int32 Execute(WorkSequence::SequenceData* data) override;
  virtual void TransferHook(RaceData* data) { (void)data; }
};

// The third build step: completes the set-up on the worker thread (Ze_SetupStep does the work).
class SetupStep : public WorkSequence::SequenceStep {
 public:
  SetupStep() : SequenceStep(kWorkerThread) {}
  virtual void FirstGameHook(RaceData* data) { (void)data; }
  virtual void SecondGameHook(RaceData* data) { (void)data; }
};

// The last destroy step, on the main thread: every destroy action is guarded by a null test of its
// object, so a record whose build stopped early can still be destroyed.
class DestroyStep : public WorkSequence::SequenceStep {
 public:
  DestroyStep() : SequenceStep(kMainThreadFirstHook) {}
  KIV::int32 Execute(WorkSequence::SequenceData* data) override;
};

// The shared buffer allocator's fill mark back to the start, when it has a buffer.
void ResetSharedBufferFillMark();

}  // namespace RaceConstruction

class CTrackGfxKiv;
class CVehicleCfg;
namespace KIV {
class CWorld;
}
namespace ResourceManagement {
class GraphicResourceManagerBase;
}

class Ze_LoadingStep : public RaceConstruction::LoadingStep {
 public:
  static constexpr int kPathSize = 260;
  KIV::int32 Execute(WorkSequence::SequenceData* data) override;
  // The vehicles and the track (before the extra data and the checkpoints): the race set's created
  // resources into the world, the track's visibility world into the record's track-world slot (the
  // created track resource's, else the scene pack "ScnFile0" names) with its environment maps, the
  // track's lighting.
  void FirstGameHook(RaceConstruction::RaceData* data) override;
  // Once the race has built its vehicles: LinkVehicleGraphics.
  void SecondGameHook(RaceConstruction::RaceData* data) override;
  // The race's 3D overprint pages: its GUI layers set up on the engine's device and loaded from
  // "Data/Overprint3d/Overprints.xml"; they become the running race's layers.
  static void LoadOverprints(RaceConstruction::RaceData* data);
  // The track file labels with their default extensions, in registration order.
  static void RegisterTrackLabels(ResourceManagement::SceneFileTable& files);
  // base path + the weather's scene file into out; false (out empty) when it does not fit.
  static bool BuildScenePath(char* out, int size, const char* basePath, const char* sceneFile);

  // The race's resource requests, in order: the track, its event sounds, then per participant a
  // bike-and-rider pair, a rider with its textures and a bike with its textures. Each participant's pair identifier goes into
  // the map (the first one stays for a participant listed twice); the track's identifier is kept.
  // The event type 4 is a challenge's.
  struct RaceRequests {
    ResourceManagement::ResourceRequestList requests;
    std::map<KIV::uint64, CObjectId> participants;
    CObjectId trackResourceId;
  };
  static void BuildRaceRequests(const CAbsRaceSettings& settings, int eventType,
                                const ResourceManagement::GraphicResourceManagerBase& manager, RaceRequests& out);
  static void BuildTrackParam(const CTrackGfxKiv* track, ResourceManagement::ResourceParam& out);
  static void BuildBikeParam(const CVehicleCfg& participant, const CTrackGfxKiv* track, const CObjectId& weather,
                             ResourceManagement::ResourceParam& out);
  static void BuildRiderParam(const CVehicleCfg& participant, ResourceManagement::ResourceParam& out);
  static void BuildRiderTexturesParam(const CVehicleCfg& participant, ResourceManagement::ResourceParam& out);
  // A player-made rider's attributes ("Nickname", "Number", "TeamCategoryId", "TeamId", "Color",
  // "Font", "NumberFont") and, when asked, its configuration as the custom parameter. False, and
  // nothing added, without a target, for an official rider or a team the graphic list lacks.
  static bool BuildCustomRiderParam(const CVehicleCfg& participant, ResourceManagement::ResourceParam* out,
                                    bool withCustom);

  // The race's requests, made on the main thread before the race is built (the scripts' requests
  // belong to the main thread): the list the step applies to the race set, the pair identifier of
  // each participant and the track's resource identifier.
  void SetRaceRequests(const RaceRequests& requests);
  const std::map<KIV::uint64, CObjectId>& GetParticipantMap() const { return m_Participants; }
  const CObjectId& GetTrackResourceId() const { return m_TrackResourceId; }
  bool HasRaceRequests() const { return m_bHasRequests; }
  // The handed-over list applied to the "Race" set on the calling thread (the resources exist when it
  // returns), then freed. False, and nothing applied, without a list, a set manager or that set.
  bool ApplyRaceSet(ResourceManagement::SetManager& sets);

  // Every created resource the set manager tracks of the race's kinds ("BikeAndRider" objects only,
  // "Track" objects, materials and textures, the others whole) is given to the world; the count.
  static int AddResourcesToWorld(const ResourceManagement::GraphicResourceManagerBase& resources,
                                 const ResourceManagement::SetManager& sets, KIV::CWorld* world);
  // A night track: planar shadows on, dynamic shadows, clouds and dynamic reflection off, the clip
  // planes and the "NightLampFlares" section on; a day track: planar shadows off. "DisableDynShadow"
  // turns the dynamic shadows off either way.
  static void ApplyTrackLighting(const CTrackGfxKiv* track, CGameWorld& world);
  // Vehicle i takes the graphic component of participant i's pair (a vehicle beyond the participant
  // list, without a pair or whose pair is not a created graphic component keeps none); the map is
  // emptied. The count of vehicles linked.
  int LinkVehicleGraphics(RaceConstruction::RaceData* data);
  // Each ghost participant's pair (after the race's vehicles) becomes the drawn model of its entry in
  // the graphic manager's ghosts' module; the count given. Run by LinkVehicleGraphics, before the
  // map is emptied.
  int LinkGhostGraphics(const CAbsRaceSettings& settings, const ResourceManagement::GraphicResourceManagerBase& resources,
                        CZL_GraphicsManager* graphics);

 private:
  std::map<KIV::uint64, CObjectId> m_Participants;
  CObjectId m_TrackResourceId;
  ResourceManagement::ResourceRequestList m_Requests;
  bool m_bHasRequests = false;
};

class Ze_SetupStep : public RaceConstruction::SetupStep {
 public:
  KIV::int32 Execute(WorkSequence::SequenceData* data) override;
  // RegisterEffectComponents.
  void FirstGameHook(RaceConstruction::RaceData* data) override;
  // Every vehicle of the race joins the vehicle graphic manager, then the graphic components of the
  // race set's "ParticleGraphicComponent" and "RainGraphicComponent" resources; the count of those.
  static int RegisterEffectComponents(RaceConstruction::RaceData* data,
                                      const ResourceManagement::GraphicResourceManagerBase* resources,
                                      const ResourceManagement::SetManager& sets);
  // The track's graphic components, from the documents under "Data/Graphic/Tracks/<track>/": its
  // crowd over the track's scene ("<track>_GraphicConfig.xml" with "<track>_BehaviourConfig.xml")
  // and its effects over the race world, where the track's particle list put their systems
  // ("<track>_FX_GraphicConfig.xml" with "<track>_FX_BehaviourConfig.xml"). They join the vehicle
  // graphic manager, which owns them; the count built.
  static int CreateTrackComponents(RaceConstruction::RaceData* data);
  // SetupCameraFading, the set-up's last action.
  void SecondGameHook(RaceConstruction::RaceData* data) override;
  // Every race vehicle's bike ("Vehicle") and, when the bike has one, rider ("Driver") fading
  // behaviour "AlphaOnCameraCollision" listens to the race's first camera manager and measures the
  // camera's distance to the bike's "ROOT" object; the count of bikes set up.
  static int SetupCameraFading(RaceConstruction::RaceData* data);
};

class Ze_RestorePhysicsPositionStep : public WorkSequence::SequenceStep {
 public:
  Ze_RestorePhysicsPositionStep() : SequenceStep(kMainThreadThirdHook) {}
  KIV::int32 Execute(WorkSequence::SequenceData* data) override;
};
