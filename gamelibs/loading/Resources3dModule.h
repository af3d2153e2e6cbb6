#pragma once
#include <mutex>
// Resources3dModule: loads and unloads the 3D world, riders and bikes of the menus and of the race.
//
// It owns the race construction (the race factory and its five steps: the build group loads, hands
// the world over and sets it up; the tear-down group puts the physics positions back and destroys),
// the race data of the race being built ("Race.Data" in the metadata registry while it exists), the
// records the graphic scripts read ("Menu.MenuRiders", "Race.ParcFerme", for the module's life) and
// the photo mode's state. The race flow reaches it through IResources3dModule: LoadRaceAsync preloads
// the field's riders and bikes (the "PreLoadTrack" resource set), CreateRaceData makes the race's
// requests and builds the race from the set-up the game mode gave it (its loading step applies the
// "Race" set), UnloadRaceAsync releases it.
#include <string>
#include <vector>

#include "gamelib/construction/RaceConstruction.h"
#include "gamelib/construction/WorkSequence.h"
#include "gamelibs/loading/CustomizationData.h"
#include "gamelibs/loading/CustomParams.h"
#include "gamelibs/resources/SetManager.h"
#include "gamelibs/resources/WorkingThread.h"
#include "genericlib/CObjectId.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/meta/BasicTypes.h"
#include "modules/ModuleInterfaces.h"

#include "genericlib/math/GColor.h"

class CAbsRaceSettings;
namespace KIV {
class CWorld;
class ITexture;
namespace Metadata {
class Class;
}
}  // namespace KIV
namespace RenderLib {
struct WorldSelection;
}

// One rider of the menus' rider selection ("MenuRiderData").
struct OfficialPilotMetadata {
  CObjectId CategoryId;
  CObjectId RiderId;
  CObjectId BikeId;
  CObjectId TeamId;
  KIV::GBool IsCustom = false;
  CObjectId Font;
  CObjectId SuitId;
  CObjectId HelmetId;
  KIV::GColor NumberColor;
  KIV::GColor PartsColor;
  KIV::GColor RimsLineColor;
  KIV::GColor BootsColor;
  KIV::GColor GlovesColor;
  KIV::GWString Nickname;
  KIV::GInt Number = 0;
  static KIV::Metadata::Class* GetMetadata();
};

// "Menu.MenuRiders" ("MenuRiders").
struct MenuSelectionData {
  KIV::GInt SelectionIndex = 0;
  KIV::CGrowableArray<OfficialPilotMetadata> RiderData;
  static KIV::Metadata::Class* GetMetadata();
};

// One bike and rider of the parc fermé ("BikeAndRiderData").
struct RaceBikeAndRiderParams {
  CObjectId ParticipantIdHash;
  KIV::GString ParticipantId;
  KIV::GString CategoryId;
  KIV::GString RiderId;
  KIV::GString BikeModel;
  CObjectId TeamId;
  KIV::GString BikeTeamId;
  KIV::GString SuitTextureId;
  KIV::GString HelmetModelId;
  KIV::GString HelmetTextureId;
  KIV::GString NumberId;
  KIV::GString FontType;
  KIV::GString Wet;
  KIV::GString TyreType;
  KIV::GString TyreCondition;
  KIV::GString Nick;
  KIV::GString Color;
  KIV::GString Font;
  static KIV::Metadata::Class* GetMetadata();
};

// "Race.ParcFerme" ("ParcFermeDatas").
struct ParcFermeData {
  KIV::CGrowableArray<RaceBikeAndRiderParams> BikeAndRiderDatas;
  // Destroys the surplus records or appends new ones.
  bool Resize(int count);
  static KIV::Metadata::Class* GetMetadata();
};

// The record of the race being built.
class ZeRaceData : public RaceConstruction::RaceData {
 public:
  ZeRaceData();
  static KIV::Metadata::Class* GetMetadata();
  // Row-major 4 x 4, the identity when the record is made.
  KIV::GReal m_BoxRootInverse[16];
};

// Converts the source texture into the target texture on the render device on its fourth call.
class Ze_CustomizationCompressionStep : public WorkSequence::SequenceStep {
 public:
  Ze_CustomizationCompressionStep() : SequenceStep(kMainThreadFirstHook) {}
  KIV::int32 Execute(WorkSequence::SequenceData* data) override;
  void Setup(KIV::ITexture* source, KIV::ITexture* target, KIV::uint32 format);

  KIV::int32 m_iCountdown = 3;
  bool m_bStarted = false;
  KIV::ITexture* m_pSource = nullptr;
  KIV::ITexture* m_pTarget = nullptr;
  KIV::uint32 m_uTargetFormat = 0;
};

// Drops the references of the two customisation objects of the job.
class Ze_CustomizationPostStep : public WorkSequence::SequenceStep {
 public:
  Ze_CustomizationPostStep() : SequenceStep(kMainThreadFirstHook) {}
  KIV::int32 Execute(WorkSequence::SequenceData* data) override;

  KIV::ITexture* m_pObjects[2] = {nullptr, nullptr};
};

namespace Resources3d {
// The application's list of the worlds it renders, as the menu world joins and leaves it. The
// application installs its side once it keeps such a list; with nothing installed the menu world is
// only held.
class IWorldRenderListAccess {
 public:
  virtual ~IWorldRenderListAccess() = default;
  virtual void AddWorld(KIV::CWorld* world) = 0;
  virtual void RemoveWorld(KIV::CWorld* world) = 0;
};
IWorldRenderListAccess* GetWorldRenderListAccess();
// Returns the access it replaces.
IWorldRenderListAccess* SetWorldRenderListAccess(IWorldRenderListAccess* access);

// "%f,%f,%f,%f" into four floats; a missing value is 0.
void ReadVectorAttribute(const char* text, float out[4]);
// The font resource name of a number font (large or small table); empty for any other id.
const char* NumberFontName(const CObjectId& font, bool large);
}  // namespace Resources3d

// The module is also the showroom's camera: the showroom page hands it to the showroom module as the
// view its input turns, tilts and zooms.
class Resources3dModule : public IResources3dModule,
                          public IShowRoomViewTarget,
                          private RaceConstruction::IRaceResourceManager {
 public:
  // "Resources3dModule", parent "IResources3dModule".
  static const ClassID s_ClassID;
  static constexpr const char* kRaceDataEntry = "Race.Data";
  static constexpr const char* kMenuRidersEntry = "Menu.MenuRiders";
  static constexpr const char* kParcFermeEntry = "Race.ParcFerme";
  static constexpr int kPhotoTargetIndex = 64;
  static constexpr KIV::uint32 kPhotoFormat = 3;
  static constexpr KIV::uint32 kPhotoQuality = 90;
  static constexpr const char* kScriptLibrary = "Resource3dModule";
  static constexpr const char* kStartupScript = "data/graphic/scripts/startup.lua";

  // The resource group whose world is the menus' world.
  static constexpr const char* kMenuWorldGroup = "MenuWorld";
  static constexpr const char* kMenuSet = "Menu";
  static constexpr const char* kAfterEffectsSet = "AfterEffects";
  // The animation resource the menu rider's script animates him with.
  static constexpr const char* kAnimationResource = "AnimKitResource";

  // Follows the "MenuWorld" group of the resource set manager: a world resource that arrives becomes
  // the module's menu world, its removal lets the menu world go.
  class MenuResourceObserver : public ResourceManagement::SetManager::Groups::GroupObserver {
   public:
    explicit MenuResourceObserver(Resources3dModule* module) : m_pModule(module) {}
    void OnItemAdded(const CObjectId& group, const CObjectId& item) override;
    void OnItemRemoved(const CObjectId& group, const CObjectId& item) override;
    void OnItemFailed(const CObjectId&, const CObjectId&) override {}

   private:
    Resources3dModule* m_pModule;
  };

  Resources3dModule();
  ~Resources3dModule() override;
  Resources3dModule(const Resources3dModule&) = delete;
  Resources3dModule& operator=(const Resources3dModule&) = delete;

  const ClassID& GetClassID() const override { return s_ClassID; }

  // The start-game initialisation (once the game data is loading): with the Lua module of its
  // controller, the graphic scripts' libraries and "Resource3dModule" are opened and the graphic
  // start-up script runs.
  void Init();
  // The "Menu" set with the menu world's request ("MenuWorld" with the menu world settings) and the
  // animation resource's ("AnimKitResource"); true when
  // the set manager took it. The group observer makes the built world the menu world.
  bool ApplyMenuSet();
  ResourceManagement::MenuWorldSettingParam& GetMenuWorldSettings() { return m_MenuWorldSettings; }
  // The libraries into the state, then "data/graphic/scripts/startup.lua"; true when it ran.
  bool OpenScripts(ILuaModule& lua);
  bool IsInitialised() const { return m_bInitialised; }

  // The race's set-up, from the game mode that leaves for the race: what CreateRaceData builds.
  void SetRaceSetup(const CAbsRaceSettings& settings, const RenderLib::WorldSelection& selection) override;
  bool HasRaceSetup() const { return m_pSettings != nullptr; }

  // IResources3dModule. The race's player-made riders get their suits first (one customisation run
  // per suit that does not exist yet, one after the other), then the race's riders and bikes are
  // preloaded ("PreLoadTrack"); the race's loading step applies the race's set.
  void LoadRaceAsync(IResources3dCallback* callback) override;
  void CreateRaceData() override;
  bool IsRaceReady() override;
  const char* GetRaceLoadError() const override;
  bool IsIdle() override;
  bool HasRaceResources() override;
  void UnloadRaceAsync(IResources3dCallback* callback) override;
  void SetMenuResources(bool keep) override { m_bMenuResources = keep; }
  bool GetMenuResources() const override { return m_bMenuResources; }
  void RequestMenuResourceSet(int value) override;
  bool IsFirstGroupDone() const override;
  bool IsSecondGroupDone() const override;
  void ReleaseRace() override;
  void SetPhotoParams(float value, KIV::int32 first, KIV::int32 second) override;
  void ClearPhotoState() override;

  // The suits the race's player-made riders need and do not have yet: their parameters (the custom
  // rider attributes with the rider's configuration), in participant order; the number of custom
  // riders seen.
  static int CollectSuitRequests(const CAbsRaceSettings& settings, const ResourceManagement::GraphicResourceManagerBase& manager,
                                 std::vector<ResourceManagement::ResourceParam>& suits);
  // Starts the customisations of the race's suits; false (nothing started) without a suit to make.
  bool PreloadRace(const CAbsRaceSettings& settings);
  // One record per suit, queued in order; the first one runs. False when none could start.
  bool StartCustomizations(const std::vector<ResourceManagement::ResourceParam>& suits);
  bool IsCustomizing() const { return m_iCustomIndex >= 0; }
  int GetCustomizationCount() const { return m_CustomQueue.Count(); }
  WorkSequence::Sequence& GetCustomizationSequence() { return m_Customization; }

  // The render target of index 64 of the shared render targets, or null.
  KIV::ITexture* GetPhotoTarget() const;
  // In the picture format 3 at quality 90; a failed save is tried once more.
  bool SavePhotoTarget(KIV::CGrowableArray<KIV::uint8>& image) override;
  float GetPhotoValue() const { return m_fPhotoValue; }
  KIV::int32 GetPhotoFirst() const { return m_iPhotoFirst; }
  KIV::int32 GetPhotoSecond() const { return m_iPhotoSecond; }

  ZeRaceData* GetRaceData() const { return m_pRaceData; }
  // The menus' world (a reference is held), null without one. A new world replaces the held one:
  // the held world leaves the render list, its global texture is cleared and its reference goes;
  // the new one joins the render list and takes the "AfterEffects" resource when that set exists.
  // A real-time run changes it on the resource worker, the main thread may too: one change at a time.
  KIV::CWorld* GetMenuWorld() const {
    std::lock_guard<std::recursive_mutex> lock(m_MenuWorldLock);
    return m_pMenuWorld;
  }
  void SetMenuWorld(KIV::CWorld* world);
  MenuSelectionData& GetMenuRiders() override { return m_MenuRiders; }
  ParcFermeData& GetParcFerme() override { return m_ParcFerme; }
  RaceConstruction::RaceFactory& GetFactory() { return m_Factory; }

  // IShowRoomViewTarget: the showroom camera's view (logged when it moves).
  struct ShowRoomView {
    float rotation = 0.0f;
    float zoom = 15.0f;
    float tilt = 8.0f;
    bool active = false;
    bool cockpitMode = false;
  };
  void SetView(float rotation, float zoom, float tilt) override;
  void Activate() override;
  void SetCockpitMode(bool cockpit, bool immediate) override;
  const ShowRoomView& GetShowRoomView() const { return m_ShowRoomView; }

  // Tests: the engine the construction synchronises with and the worker of its worker steps (the
  // application's and the shared worker otherwise); the resource set manager's worker stays its own.
  void SetEngine(KIV::CEngine* engine) { m_pEngine = engine; }
  void SetWorker(WorkingThread* worker) { m_Factory.SetWorker(worker); }

 private:
  // IRaceResourceManager: the race construction's reach into the game's resources.
  KIV::CEngine* GetEngine() override;
  void ReleaseResource(const CObjectId& id) override;
  ResourceManagement::GraphicResourceManagerBase* GetGraphicResources() override;
  bool ParseParticleList(const char* path, std::vector<std::string>& names) override;
  bool AcquireParticleResource(const char* name, CGameWorld* world, CObjectId& id) override;
  // The track's scene pack from the graphic resource pool; the pool's slot is kept until the race is
  // torn down (ReleaseTrackScene), so the next race of the same track finds it loaded if it is held.
  KIV::CPVSWorld* AcquireTrackWorld(const char* sceneFile) override;
  void ReleaseTrackScene();

  void OnRaceSetApplied(unsigned int ticket, WorkingThread::eWorkResult result, const unsigned int* value);
  // The customisation records go; the race's bike-and-rider requests are applied to the set
  // "PreLoadTrack", and the load's caller hears when they are built.
  void PreLoadTrack();
  // The customisation sequence ended for the record in progress: the next one runs, or the race's
  // riders and bikes are preloaded after the last.
  void OnCustomizationDone(WorkSequence::SequenceData* data);
  void ClearCustomizations();
  void OnTakePicture();
  void OnEndRace() {}
  // Tells the unload's caller once the tear-down group has finished.
  void CheckUnloaded();

  RaceConstruction::RaceFactory m_Factory;
  Ze_LoadingStep m_LoadingStep;
  RaceConstruction::TransferStep m_TransferStep;
  Ze_SetupStep m_SetupStep;
  Ze_RestorePhysicsPositionStep m_RestoreStep;
  RaceConstruction::DestroyStep m_DestroyStep;

  ZeRaceData* m_pRaceData = nullptr;
  MenuResourceObserver m_MenuObserver{this};
  KIV::CWorld* m_pMenuWorld = nullptr;
  mutable std::recursive_mutex m_MenuWorldLock;
  CAbsRaceSettings* m_pSettings = nullptr;           // owned copy
  RenderLib::WorldSelection* m_pSelection = nullptr;  // owned copy
  bool m_bRaceResources = false;
  bool m_bRaceSetPending = false;
  int m_iPreloadedPairs = 0;
  bool m_bBuildReportPending = false;
  IResources3dCallback* m_pLoadCallback = nullptr;
  IResources3dCallback* m_pUnloadCallback = nullptr;
  WorkingThread::ResultFunctorC<Resources3dModule> m_RaceSetApplied;
  KIV::CEngine* m_pEngine = nullptr;
  // The pool slot of the track's scene pack (loaded on the resource worker, released on the main thread).
  std::mutex m_TrackSceneLock;
  KIV::uint64 m_TrackSceneHandle = ~static_cast<KIV::uint64>(0);

  // The suits' customisation: load, compress, drop the textures; the records, the one in progress.
  Ze_LoadCustomizationDataStep m_CustomLoadStep;
  Ze_CustomizationCompressionStep m_CompressionStep;
  Ze_CustomizationPostStep m_CustomPostStep;
  WorkSequence::Sequence m_Customization;
  KIV::CGrowableArray<ZeCustomizationData*> m_CustomQueue;  // owned
  int m_iCustomIndex = -1;
  KIV::GFunctor1C<Resources3dModule, WorkSequence::SequenceData*> m_CustomizationDone;

  ResourceManagement::MenuWorldSettingParam m_MenuWorldSettings;
  MenuSelectionData m_MenuRiders;
  ParcFermeData m_ParcFerme;
  ShowRoomView m_ShowRoomView;
  bool m_bMenuResources = true;
  bool m_bInitialised = false;
  float m_fPhotoValue = 0.0f;
  KIV::int32 m_iPhotoFirst = 0;
  KIV::int32 m_iPhotoSecond = 0;

  RegistryMethodHandler<Resources3dModule, void> m_TakePicture;
  RegistryMethodHandler<Resources3dModule, void> m_EndRace;
};
