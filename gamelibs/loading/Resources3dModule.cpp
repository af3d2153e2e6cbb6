/*
 * Runs the graphic side of the menus and of a race: it keeps the menu world, prepares player-made
 * suits, preloads riders and bikes, and builds and tears down the race. SetRaceSetup comes first,
 * since the later stages read its copy. LoadRaceAsync then runs the suits one by one, preloads the
 * riders and bikes and reports through its callback; CreateRaceData starts the build group, and
 * IsRaceReady is polled for its end. UnloadRaceAsync starts the tear-down, whose end is noticed
 * when IsIdle or HasRaceResources is polled. Metadata records, two customisation steps and the
 * photo and showroom state sit beside this flow.
 */
#include "gamelibs/loading/Resources3dModule.h"

#include <algorithm>
#include <cmath>

#include "kiv/render/Particle.h"

#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/ZL_App.h"
#include "gamelibs/loading/Resource3dModuleScripts.h"
#include "gamelibs/lua/LuaGfxKiv.h"
#include "gamelibs/lua/LuaEvent.h"
#include "gamelibs/lua/LuaGmath.h"
#include "gamelibs/lua/LuaMetadata.h"
#include "gamelibs/lua/LuaResourceManager.h"
#include "modules/Module.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/RaceSettings.h"
#include "vehicle/VehicleCfg.h"
#include "gamelib/construction/RaceConstruction.h"
#include "gclib/gfxkiv/GfxKivXml.h"
#include "gclib/script/LuaAnimKit.h"
#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gamelibs/resources/ResourcesManager.h"
#include "gamelibs/resources/SetManager.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/render/ImageSave.h"
#include "kiv/render/Object.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"
#include "renderlib/Base3dWorld.h"
#include "gamelib/world/GameWorld.h"
#include "renderlib/targets/RenderTargetManager.h"

const ClassID Resources3dModule::s_ClassID("Resources3dModule", &IResources3dModule::s_ClassID);

namespace {

// A function-local static is built on first use, so the log can be used from other static
// initialisers whatever their order.
const KIV::LogContext& ResourcesLog() {
  static const KIV::LogContext log("/GAME/MODULES/RESOURCES3D");
  return log;
}

const CObjectId kRaceSetId("Race");
// The riders and bikes of the race, loaded before the race is built.
const CObjectId kPreLoadSetId("PreLoadTrack");

}  // namespace

// ---- the published records -----------------------------------------------------------------------

KIV::Metadata::Class* OfficialPilotMetadata::GetMetadata() {
  using R = OfficialPilotMetadata;
  // The template number equals the count of properties added in the body, 15 here; a new field
  // needs both its own Add line and a higher number. The same holds for the other records below.
  return DescribeClass<R, 15>({"MenuRiderData"}, [](ClassProperties& p) {
    p.Add<CObjectId>("CategoryId", offsetof(R, CategoryId), sizeof(CObjectId));
    p.Add<CObjectId>("RiderId", offsetof(R, RiderId), sizeof(CObjectId));
    p.Add<CObjectId>("BikeId", offsetof(R, BikeId), sizeof(CObjectId));
    p.Add<CObjectId>("TeamId", offsetof(R, TeamId), sizeof(CObjectId));
    p.Add<GBool>("IsCustom", offsetof(R, IsCustom), sizeof(GBool));
    p.Add<CObjectId>("Font", offsetof(R, Font), sizeof(CObjectId));
    p.Add<CObjectId>("SuitId", offsetof(R, SuitId), sizeof(CObjectId));
    p.Add<CObjectId>("HelmetId", offsetof(R, HelmetId), sizeof(CObjectId));
    p.Add<GColor>("NumberColor", offsetof(R, NumberColor), sizeof(GColor));
    p.Add<GColor>("PartsColor", offsetof(R, PartsColor), sizeof(GColor));
    p.Add<GColor>("RimsLineColor", offsetof(R, RimsLineColor), sizeof(GColor));
    p.Add<GColor>("BootsColor", offsetof(R, BootsColor), sizeof(GColor));
    p.Add<GColor>("GlovesColor", offsetof(R, GlovesColor), sizeof(GColor));
    p.Add<GWString>("Nickname", offsetof(R, Nickname), sizeof(GWString));
    p.Add<GInt>("Number", offsetof(R, Number), sizeof(GInt));
  });
}

KIV::Metadata::Class* MenuSelectionData::GetMetadata() {
  using R = MenuSelectionData;
  return DescribeClass<R, 2>({"MenuRiders"}, [](ClassProperties& p) {
    p.Add<GInt>("SelectionIndex", offsetof(R, SelectionIndex), sizeof(GInt));
    p.AddArray<OfficialPilotMetadata>("RiderData", offsetof(R, RiderData), sizeof(R::RiderData));
  });
}

KIV::Metadata::Class* RaceBikeAndRiderParams::GetMetadata() {
  using R = RaceBikeAndRiderParams;
  return DescribeClass<R, 18>({"BikeAndRiderData"}, [](ClassProperties& p) {
    p.Add<CObjectId>("ParticipantIdHash", offsetof(R, ParticipantIdHash), sizeof(CObjectId));
    p.Add<GString>("ParticipantId", offsetof(R, ParticipantId), sizeof(GString));
    p.Add<GString>("CategoryId", offsetof(R, CategoryId), sizeof(GString));
    p.Add<GString>("RiderId", offsetof(R, RiderId), sizeof(GString));
    p.Add<GString>("BikeModel", offsetof(R, BikeModel), sizeof(GString));
    p.Add<CObjectId>("TeamId", offsetof(R, TeamId), sizeof(CObjectId));
    p.Add<GString>("BikeTeamId", offsetof(R, BikeTeamId), sizeof(GString));
    p.Add<GString>("SuitTextureId", offsetof(R, SuitTextureId), sizeof(GString));
    p.Add<GString>("HelmetModelId", offsetof(R, HelmetModelId), sizeof(GString));
    p.Add<GString>("HelmetTextureId", offsetof(R, HelmetTextureId), sizeof(GString));
    p.Add<GString>("NumberId", offsetof(R, NumberId), sizeof(GString));
    p.Add<GString>("FontType", offsetof(R, FontType), sizeof(GString));
    p.Add<GString>("Wet", offsetof(R, Wet), sizeof(GString));
    p.Add<GString>("TyreType", offsetof(R, TyreType), sizeof(GString));
    p.Add<GString>("TyreCondition", offsetof(R, TyreCondition), sizeof(GString));
    p.Add<GString>("Nick", offsetof(R, Nick), sizeof(GString));
    p.Add<GString>("Color", offsetof(R, Color), sizeof(GString));
    p.Add<GString>("Font", offsetof(R, Font), sizeof(GString));
  });
}

// A negative count is treated as 0, which empties the list instead of passing a negative size on.
// The result tells whether the array could be resized.
bool ParcFermeData::Resize(int count) { return BikeAndRiderDatas.Resize(count < 0 ? 0 : count); }

KIV::Metadata::Class* ParcFermeData::GetMetadata() {
  using R = ParcFermeData;
  return DescribeClass<R, 1>({"ParcFermeDatas"}, [](ClassProperties& p) {
    p.AddArray<RaceBikeAndRiderParams>("BikeAndRiderDatas", offsetof(R, BikeAndRiderDatas), sizeof(R::BikeAndRiderDatas));
  });
}

ZeRaceData::ZeRaceData() {
  // Writes the identity matrix: the indices divisible by 5, namely 0, 5, 10 and 15, are the
  // diagonal of a 4 by 4 matrix and get 1, the others 0.
  for (int i = 0; i < 16; ++i) m_BoxRootInverse[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
KIV::Metadata::Class* ZeRaceData::GetMetadata() {
  // Builds on the metadata of RaceConstruction::RaceData, so the base fields are published with
  // this one. The record is marked as not creatable through its metadata; CreateRaceData makes it.
  return DescribeClass<ZeRaceData, 1, kNotCreatable>({"ZeRaceData", RaceConstruction::RaceData::GetMetadata()},
                                                      [](ClassProperties& p) {
                                                        p.Add<GReal>("m_BoxRootInverse",
                                                                     offsetof(ZeRaceData, m_BoxRootInverse),
                                                                     sizeof(ZeRaceData::m_BoxRootInverse));
                                                      });
}
#pragma GCC diagnostic pop

// ---- the customisation steps ----------------------------------------------------------------------

void Ze_CustomizationCompressionStep::Setup(KIV::ITexture* source, KIV::ITexture* target, KIV::uint32 format) {
  // Takes no references: the first Execute does that, so the caller must keep both textures alive
  // until then. Textures given here are also preferred to those of the customisation record.
  m_iCountdown = 3;
  m_bStarted = false;
  m_pSource = source;
  m_pTarget = target;
  m_uTargetFormat = format;
}

// Returns 1 while it waits and 0 once done. From a countdown of 3, calls one to three lower it to
// 2, 1 and 0 and return 1; the fourth converts the texture, lets go of both and returns 0.
KIV::int32 Ze_CustomizationCompressionStep::Execute(WorkSequence::SequenceData* data) {
  if (m_iCountdown == 3 && !m_bStarted) {
    m_bStarted = true;
    // A customisation run compresses its record's working texture into its suit texture.
    if (auto* custom = dynamic_cast<ZeCustomizationData*>(data); custom != nullptr && m_pSource == nullptr &&
                                                                 m_pTarget == nullptr) {
      // Reached only when Setup gave neither texture. The textures are read at the first call, not
      // earlier, so the step that fills the record has to run before this one.
      m_pSource = custom->GetWorkingTexture();
      m_pTarget = custom->GetCompressedTexture();
      m_uTargetFormat = 52;
    }
    // These references keep both textures alive over the waiting calls. They are matched by the
    // two Release calls after the conversion, so neither side may be changed alone.
    if (m_pSource != nullptr) m_pSource->AddRef();
    if (m_pTarget != nullptr) m_pTarget->AddRef();
  }
  if (m_iCountdown > 0) {
    --m_iCountdown;
    return 1;
  }
  // The device of the engine the record's textures were made with, else the application's.
  auto* custom = dynamic_cast<ZeCustomizationData*>(data);
  KIV::CEngine* engine = custom != nullptr && custom->m_pManager != nullptr ? custom->m_pManager->GetPool().GetEngine() : nullptr;
  if (engine == nullptr) {
    CZL_App* app = CZL_App::GetApp();
    engine = app != nullptr ? app->GetEngine() : nullptr;
  }
  KIV::CRenderDevice* device = engine != nullptr ? engine->GetRenderDevice() : nullptr;
  // Without a device or one of the textures the conversion is left out, yet the step still cleans
  // up and ends with 0, so the sequence is not held up.
  if (device != nullptr && m_pSource != nullptr && m_pTarget != nullptr) device->ConvertTexture(m_pSource, m_pTarget);
  if (m_pSource != nullptr) m_pSource->Release();
  if (m_pTarget != nullptr) m_pTarget->Release();
  // Both must be null again before the next run: the first call takes a record's textures only
  // when neither is set, and a leftover pointer would make the next suit use the previous one's
  // textures.
  m_pSource = nullptr;
  m_pTarget = nullptr;
  // Ready for the next record.
  m_iCountdown = 3;
  m_bStarted = false;
  return 0;
}

KIV::int32 Ze_CustomizationPostStep::Execute(WorkSequence::SequenceData* data) {
  // The loop variable is a reference to the pointer, so setting it to null changes the array
  // itself. A second run then finds nulls and releases nothing twice.
  for (KIV::ITexture*& object : m_pObjects) {
    if (object != nullptr) object->Release();  // the last reference destroys it
    object = nullptr;
  }
  if (auto* custom = dynamic_cast<ZeCustomizationData*>(data)) {
    // The record outlives this step, as it stays in the module's queue until the whole run is
    // cleared. Its two texture entries are emptied so that it no longer points at textures already
    // let go.
    custom->SetWorkingTexture(nullptr);
    custom->SetCompressedTexture(nullptr);
  }
  return 0;
}

// ---- helpers of the resource loading --------------------------------------------------------------

namespace Resources3d {

// Parts that are missing or unreadable stay 0: "1,2" gives 1, 2, 0, 0 and "1,x,3" gives 1, 0, 0,
// 0, because reading stops at the first failure. Empty text makes sscanf return a negative count,
// and the copy loop does not run.
void ReadVectorAttribute(const char* text, float out[4]) {
  out[0] = out[1] = out[2] = out[3] = 0.0f;
  if (text == nullptr) return;
  float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  const int read = std::sscanf(text, "%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3]);
  for (int i = 0; i < read && i < 4; ++i) out[i] = v[i];
}

// Looks the font up by identifier and picks one of two names for it: "CustomFont002" gives
// "Octin_College_Free350" when large and "Octin_College_Free26" otherwise. An unknown font gives
// an empty string, never null. The returned text is static and must not be freed.
const char* NumberFontName(const CObjectId& font, bool large) {
  struct Row {
    const char* id;
    const char* large;
    const char* small;
  };
  static const Row kRows[] = {
      {"CustomFont001", "SerpentineSerifEF-BoldIta300", "SerpentineSerifEF-BoldIta20"},
      {"CustomFont002", "Octin_College_Free350", "Octin_College_Free26"},
      {"CustomFont003", "Spire_NBP380", "Spire_NBP26"},
  };
  for (const Row& row : kRows) {
    if (font == CObjectId(row.id)) return large ? row.large : row.small;
  }
  return "";
}

}  // namespace Resources3d

// ---- the module -------------------------------------------------------------------------------------

Resources3dModule::Resources3dModule()
    : m_RaceSetApplied(this, &Resources3dModule::OnRaceSetApplied),
      m_CustomizationDone(this, &Resources3dModule::OnCustomizationDone) {
  // The order matters: the load step provides the textures, the compression step converts them and
  // the post step drops them. The steps are members passed by address, so they live as long as the
  // sequence that uses them.
  m_Customization.AddStep(&m_CustomLoadStep);
  m_Customization.AddStep(&m_CompressionStep);
  m_Customization.AddStep(&m_CustomPostStep);
  // Called at the end of each record's run, not once for the whole queue; OnCustomizationDone
  // starts the next one.
  m_Customization.SetCompletionFunctor(&m_CustomizationDone);
  // The build group, then the tear-down group.
  m_Factory.AddBuildStep(&m_LoadingStep);
  m_Factory.AddBuildStep(&m_TransferStep);
  m_Factory.AddBuildStep(&m_SetupStep);
  m_Factory.AddDestroyStep(&m_RestoreStep);
  m_Factory.AddDestroyStep(&m_DestroyStep);
  m_TakePicture.Bind(this, &Resources3dModule::OnTakePicture);
  m_TakePicture.Subscribe("UI/TakePicture");
  m_EndRace.Bind(this, &Resources3dModule::OnEndRace);
  m_EndRace.Subscribe("SetManager/EndRace");
  // The registry gets the addresses of members of this module, so the destructor has to remove
  // both entries before those members are gone.
  KIV::MetadataRegistry::AddEntry(kMenuRidersEntry, &m_MenuRiders, MenuSelectionData::GetMetadata());
  KIV::MetadataRegistry::AddEntry(kParcFermeEntry, &m_ParcFerme, ParcFermeData::GetMetadata());
  ResourceManagement::SetManager::GetInstance()->GetGroups().AddGroupObserver(CObjectId(kMenuWorldGroup),
                                                                              &m_MenuObserver);
}

Resources3dModule::~Resources3dModule() {
  // The set manager outlives the module: its group must not call a module that is gone.
  ResourceManagement::SetManager::GetInstance()->GetGroups().RemoveGroupObserver(CObjectId(kMenuWorldGroup),
                                                                                 &m_MenuObserver);
  // Gives up the reference on the menu world and takes the world off the render list while the
  // module is still whole.
  SetMenuWorld(nullptr);
  KIV::MetadataRegistry::RemoveEntry(kParcFermeEntry);
  KIV::MetadataRegistry::RemoveEntry(kMenuRidersEntry);
  if (m_pRaceData != nullptr) {
    // A race still built when the program ends (a run stopped mid-race) is torn down here, before
    // the resources its vehicles draw with go: the tear-down group's steps run at once (the
    // construction is not running any more).
    KIV::MetadataRegistry::RemoveEntry(kRaceDataEntry);
    // While either group is running, the construction is still working on the record, so the steps
    // are not executed here and the record is not deleted; only the module's pointer is cleared.
    if (!m_Factory.IsBuildRunning() && !m_Factory.IsDestroyRunning()) {
      ResourcesLog().Info("race construction: the race still built is torn down at the end");
      // Same order as the tear-down group set up in the constructor: restore first, then destroy.
      // The record is deleted only after both have used it.
      m_RestoreStep.Execute(m_pRaceData);
      m_DestroyStep.Execute(m_pRaceData);
      MemDelete(m_pRaceData);
    }
    m_pRaceData = nullptr;
  }
  // The race's resources (riders, bikes and their pairs, the track) go with the module that loaded
  // them: a race torn down keeps them cached for the next race, and the program may end in the race.
  {
    ResourceManagement::SetManager* sets = ResourceManagement::SetManager::GetInstance();
    const int released = sets->IsInitialised() ? sets->ReleaseSetResources(kRaceSetId) : 0;
    if (released > 0) ResourcesLog().Info("%d race resource(s) released at the end", released);
  }
  ReleaseTrackScene();
  // A run still going keeps its record: the sequence goes with the module and never calls back.
  if (m_Customization.IsRunning()) m_Customization.SetSequenceData(nullptr);
  // Comes after the sequence has been detached from its record, because this deletes the records,
  // including the one a run was working on.
  ClearCustomizations();
  MemDelete(m_pSettings);
  MemDelete(m_pSelection);
}

namespace {
Resources3d::IWorldRenderListAccess* g_pWorldRenderListAccess = nullptr;
}

Resources3d::IWorldRenderListAccess* Resources3d::GetWorldRenderListAccess() { return g_pWorldRenderListAccess; }

// Hands back the access it replaces so that a caller can restore it. The pointer is not owned, and
// null means that worlds are not put on any render list.
Resources3d::IWorldRenderListAccess* Resources3d::SetWorldRenderListAccess(IWorldRenderListAccess* access) {
  IWorldRenderListAccess* previous = g_pWorldRenderListAccess;
  g_pWorldRenderListAccess = access;
  return previous;
}

// Swaps the world the module holds: the old one is taken out of use and released, then the new one
// is referenced and put on the render list. Null only lets the old one go. The lock is recursive,
// so the thread that holds it may enter again.
void Resources3dModule::SetMenuWorld(KIV::CWorld* world) {
  // The render list only posts its changes to the synchronisation point, so holding the lock over
  // them waits for no other thread.
  std::lock_guard<std::recursive_mutex> lock(m_MenuWorldLock);
  // Setting the same world twice changes nothing; without this test it would be released and added
  // again, and could be destroyed in between if this was its last reference.
  if (world == m_pMenuWorld) return;
  Resources3d::IWorldRenderListAccess* renderList = Resources3d::GetWorldRenderListAccess();
  if (KIV::CWorld* held = m_pMenuWorld) {
    m_pMenuWorld = nullptr;
    ResourcesLog().Info("the menus' world goes");
    if (renderList != nullptr) renderList->RemoveWorld(held);
    if (auto* rendered = dynamic_cast<RenderLib::Base3dWorld*>(held)) rendered->SetGlobalTexture(nullptr);
    // Released last, because the calls above still use the world and this may be its final
    // reference.
    held->Release();
  }
  if (world == nullptr) return;
  // The module takes a reference of its own, given back when the world is replaced or the module
  // ends.
  world->AddRef();
  m_pMenuWorld = world;
  if (renderList != nullptr) renderList->AddWorld(world);
  ResourcesLog().Info("the menus' world arrives with %d object(s)", world->GetObjects().GetCount());
  ResourceManagement::SetManager* sets = ResourceManagement::SetManager::GetInstance();
  // The after-effects are added only when their set is defined and their resource has already been
  // created; nothing is loaded for them here. A world that arrives before that resource goes
  // without them.
  if (sets->FindSet(CObjectId(kAfterEffectsSet)) == nullptr) return;
  if (ResourceManagement::GraphicResourceManagerBase* resources = CZL_App::GetGraphicResourceManager()) {
    if (ResourceManagement::Resource* effects = resources->FindCreatedResource(CObjectId(kAfterEffectsSet))) {
      effects->TransferToWorld(world, ResourceManagement::Resource::kTransferAll);
    }
  }
}

void Resources3dModule::MenuResourceObserver::OnItemAdded(const CObjectId& /*group*/, const CObjectId& item) {
  ResourceManagement::Resource* resource = ResourceManagement::SetManager::GetInstance()->FindWorld(item);
  if (resource == nullptr) {
    ResourcesLog().Warning("the menu world resource %016llx is not a created world",
                           static_cast<unsigned long long>(item.ToUInt64()));
    return;
  }
  // The cast is not checked at run time, so it holds only as long as FindWorld returns resources
  // that wrap a CWorld.
  auto* world = static_cast<ResourceManagement::ResourceImpl<KIV::CWorld>*>(resource)->GetObject();
  m_pModule->SetMenuWorld(world);
}

void Resources3dModule::MenuResourceObserver::OnItemRemoved(const CObjectId& /*group*/, const CObjectId& /*item*/) {
  // Any removal from the group drops the menu world, whichever item went. This fits a group that
  // holds one world at a time.
  m_pModule->SetMenuWorld(nullptr);
}

// The scripts are opened before the menu set is asked for, so the start-up script has run, or
// failed, by the time the set is applied. The result of OpenScripts is not needed: a failed script
// does not stop the menus.
void Resources3dModule::Init() {
  m_bInitialised = true;
  ResourcesLog().Info("initialised (menu resources %s)", m_bMenuResources ? "kept" : "off");
  if (ILuaModule* lua = FindModuleOf<ILuaModule>(handler)) {
    OpenScripts(*lua);
  } else {
    ResourcesLog().Info("no Lua module: the graphic scripts are not started");
  }
  ApplyMenuSet();
}

// Asks for the menu set together with the two resources it needs, the world and the animations.
// False means that the set is unknown or was refused. When the request is queued, true means only
// that it was accepted: the world comes later through MenuResourceObserver.
bool Resources3dModule::ApplyMenuSet() {
  ResourceManagement::SetManager* sets = ResourceManagement::SetManager::GetInstance();
  const CObjectId menuSet(kMenuSet);
  if (sets == nullptr || !sets->IsInitialised() || sets->FindSet(menuSet) == nullptr) {
    ResourcesLog().Info("no \"%s\" resource set: the menus have no world", kMenuSet);
    return false;
  }
  // The menu world's settings ride on its request.
  auto* settings = MemNew<ResourceManagement::MenuWorldSettingParam>(m_MenuWorldSettings);
  // The rider on show in the menu world is animated: the animation resource comes with the world.
  ResourceManagement::ResourceRequestList requests(2);
  requests[0].typeId = CObjectId("MenuWorld");
  requests[0].param.SetCustom(settings);
  requests[1].typeId = CObjectId(kAnimationResource);
  // A fixed-step run builds it on the calling thread, so that every run reaches the menu in the same
  // frames; otherwise it is queued on the resource worker.
  KIV::CEngine* engine = GetEngine();
  const bool synchronous = engine != nullptr && engine->GetClockMode() == KIV::EClockMode::FixedStep;
  const bool applied = sets->ApplySetData(menuSet, requests, synchronous, nullptr);
  if (applied) {
    ResourcesLog().Info(synchronous ? "the \"%s\" resource set is applied" : "the \"%s\" resource set is loading", kMenuSet);
  } else {
    ResourcesLog().Warning("the \"%s\" resource set cannot be applied", kMenuSet);
  }
  return applied;
}

// The order is fixed by what depends on what: registry values first, then the libraries that look
// them up, and the start-up script last because it may call any of them. False means that the
// script did not load or did not finish.
bool Resources3dModule::OpenScripts(ILuaModule& lua) {
  // What the libraries below find in the registry.
  lua.SetRegistryValue("KIV::Engine", GetEngine());
  lua.SetRegistryValue(LuaForKiv::kGraphicResourcesKey, CZL_App::GetGraphicResourceManager());
  lua.SetRegistryValue(LuaForKiv::kSetManagerKey, ResourceManagement::SetManager::GetInstance());
  lua.RequireLibrary("Gmath", LuaForKiv::OpenGmath, true);
  lua.RequireLibrary("Metadata", LuaForKiv::OpenMetadata, true);
  lua.RequireLibrary("Event", LuaForKiv::OpenEvent, true);
  lua.RequireLibrary("GfxKiv", LuaForKiv::OpenGfxKivLibrary, true);
  lua.RequireLibrary("ResourceManager", LuaForKiv::OpenResourceManager, true);
  lua.RequireLibrary("AnimKit", LuaForKiv::OpenAnimKit, true);
  lua.RegisterLibrary(kScriptLibrary, Resources3d::GetScriptFunctions());
  // A start-up script that does not load is not run; the module works without it.
  if (!lua.LoadFile(kStartupScript)) {
    ResourcesLog().Warning("\"%s\" could not be loaded: the graphic start-up script is not run", kStartupScript);
    return false;
  }
  if (!lua.RunLoaded()) {
    ResourcesLog().Warning("\"%s\" failed", kStartupScript);
    return false;
  }
  ResourcesLog().Info("the graphic start-up script ran");
  return true;
}

// Keeps copies, so the caller's objects may go after the call. The old copies are deleted before
// the new ones are made, so neither argument may be a reference to the module's own copy. If the
// settings cannot be allocated the pointer stays null, and later stages behave as if no race were
// set up.
void Resources3dModule::SetRaceSetup(const CAbsRaceSettings& settings, const RenderLib::WorldSelection& selection) {
  MemDelete(m_pSettings);
  m_pSettings = MemNew<CAbsRaceSettings>();
  if (m_pSettings != nullptr) m_pSettings->CopyFrom(settings);
  MemDelete(m_pSelection);
  m_pSelection = MemNew<RenderLib::WorldSelection>(selection);
}

// An engine set on the module wins over the application's. The result is null when there is
// neither, and callers test for that.
KIV::CEngine* Resources3dModule::GetEngine() {
  if (m_pEngine != nullptr) return m_pEngine;
  CZL_App* app = CZL_App::GetApp();
  return app != nullptr ? app->GetEngine() : nullptr;
}

ResourceManagement::GraphicResourceManagerBase* Resources3dModule::GetGraphicResources() {
  return CZL_App::GetGraphicResourceManager();
}

void Resources3dModule::ReleaseResource(const CObjectId& id) {
  if (ResourceManagement::GraphicResourceManagerBase* resources = CZL_App::GetGraphicResourceManager()) {
    resources->ReleaseResource(id);
  }
}

bool Resources3dModule::ParseParticleList(const char* path, std::vector<std::string>& names) {
  if (!KIV::Particle::Factory::ParseXmlList(path, names)) {
    ResourcesLog().Warning("the particle list %s cannot be read", path != nullptr ? path : "");
    return false;
  }
  ResourcesLog().Info("the particle list %s names %d particle file(s)", path, static_cast<int>(names.size()));
  return true;
}

// Makes or finds the resource of a particle file and, when a world is given, hands its objects to
// that world. The caller's id is written only once the resource exists, so on failure it keeps its
// old value.
bool Resources3dModule::AcquireParticleResource(const char* name, CGameWorld* world, CObjectId& id) {
  ResourceManagement::GraphicResourceManagerBase* resources = CZL_App::GetGraphicResourceManager();
  if (resources == nullptr || name == nullptr) return false;
  ResourceManagement::ResourceParam param;
  param.SetAttribute(CObjectId("ParticleFileName"), name);
  const CObjectId type("ParticleResource");
  const CObjectId resourceId = resources->MakeResourceId(type, &param, 0);
  ResourceManagement::Resource* resource = resources->CreateResourceOfType(resourceId, type, param);
  if (resource == nullptr) {
    ResourcesLog().Warning("the particle resource \"%s\" cannot be made", name);
    return false;
  }
  id = resourceId;
  if (world != nullptr) resource->TransferToWorld(world, ResourceManagement::Resource::kTransferAll);
  // Gives back the reference that CreateResourceOfType returned, after the transfer has used it.
  // The caller is left with the id, which is what ReleaseResource takes.
  resource->Release();
  ResourcesLog().Info("the race's particle resource \"%s\" is loaded", name);
  return true;
}

namespace {
// The participants' looks come from the graphic lists, which the race set imports only as it is
// applied: the first race reads them before it asks for anything.
void ZeReadGraphicLists(ResourceManagement::GraphicResourceManagerBase& manager) {
  // Entries already present mean that the lists were read before, so calling this ahead of every
  // request costs almost nothing after the first time.
  if (!ZE_GfxKivPilotXml::GetInstance()->GetAllEntries().empty()) return;
  const CObjectId listsType("GfxKivXmlFiles");
  const CObjectId listsId = manager.MakeResourceId(listsType, nullptr, 0);
  // The resource is created for what reading it leaves in the shared lists, not for itself, which
  // is why it is let go straight away.
  if (ResourceManagement::Resource* lists = manager.CreateResourceOfType(listsId, listsType, ResourceManagement::ResourceParam())) {
    lists->Release();
    manager.ReleaseResource(listsId);
  }
}
}  // namespace

namespace {

// The graphic scripts' own requests for a race: what their "getParamsForRace" returns, read as
// "changeSet" reads a request table. Nothing when the function is missing, fails or returns no table.
class ZeScriptRaceRequests : public ILuaModule::CallArguments {
 public:
  // The script function gets no arguments and is asked for one result, which ReadResults finds on
  // top of the stack at index -1.
  int Push(lua_State*) override { return 0; }
  int GetResultCount() const override { return 1; }
  void ReadResults(lua_State* state, int) override {
    std::string failure;
    if (!LuaForKiv::ReadRequestList(state, -1, m_Requests, &failure)) {
      ResourcesLog().Warning("the script's race requests cannot be read: %s", failure.c_str());
    }
  }
  ResourceManagement::ResourceRequestList m_Requests;
};

ResourceManagement::ResourceRequestList ZeScriptRequestsOf(ILuaModule* lua) {
  ZeScriptRaceRequests arguments;
  if (lua == nullptr) return arguments.m_Requests;
  ILuaModule::FunctionCall call = lua->GetFunction("getParamsForRace");
  lua_State* state = call.GetState();
  if (state == nullptr) return arguments.m_Requests;
  // Scripts that ask for nothing need not define the function.
  if (!lua_isfunction(state, -1)) {
    // GetFunction leaves a value on the stack even when it is no function. It is popped here, or
    // each race would leave one more value behind.
    lua_pop(state, 1);
    return arguments.m_Requests;
  }
  call(arguments);
  return arguments.m_Requests;
}

// The race's requests (track, event sounds, the scripts' own, each participant's bike, rider and
// rider textures), made here on the main thread before the set is applied: the loading on the worker
// never needs scripts. The loading step keeps each participant's pair and the track's resource to
// find them once built.
ResourceManagement::ResourceRequestList ZeRaceRequestsOf(const CAbsRaceSettings& settings, Ze_LoadingStep& loading,
                                                         ILuaModule* lua) {
  Ze_LoadingStep::RaceRequests requests;
  int scripted = 0;
  if (ResourceManagement::GraphicResourceManagerBase* manager = CZL_App::GetGraphicResourceManager()) {
    ZeReadGraphicLists(*manager);
    // A challenge's races hear the challenge's event sounds.
    const int eventType = settings.ChallengeSettings != nullptr ? 4 : 0;
    Ze_LoadingStep::BuildRaceRequests(settings, eventType, *manager, requests);
    // The scripts' requests come after the track and its event sounds, before the participants.
    const ResourceManagement::ResourceRequestList fromScripts = ZeScriptRequestsOf(lua);
    scripted = static_cast<int>(fromScripts.size());
    // With requests A, B, C, D and script requests x, y the result is A, B, x, y, C, D. The
    // minimum keeps the insertion point inside the list: with a single request the scripts' ones
    // go after it, and with none they stand alone.
    const size_t at = std::min<size_t>(2, requests.requests.size());
    requests.requests.insert(requests.requests.begin() + static_cast<std::ptrdiff_t>(at), fromScripts.begin(),
                             fromScripts.end());
  }
  ResourcesLog().Info("the race asks for %d resources for %d participant(s), %d of them from the scripts",
                      static_cast<int>(requests.requests.size()), static_cast<int>(requests.participants.size()),
                      scripted);
  // Done even without a resource manager, so the loading step then holds an empty list and not the
  // requests of an earlier race. The list includes the scripts' requests.
  loading.SetRaceRequests(requests);
  return requests.requests;
}

// The race's bike-and-rider requests alone, the same the race's set asks for.
ResourceManagement::ResourceRequestList ZePreloadRequestsOf(const CAbsRaceSettings& settings) {
  Ze_LoadingStep::RaceRequests requests;
  if (ResourceManagement::GraphicResourceManagerBase* manager = CZL_App::GetGraphicResourceManager()) {
    ZeReadGraphicLists(*manager);
    // Uses the same builder and the same event type as the full race, then keeps the pairs only.
    // Equal requests are what lets the race's set find the preloaded pairs instead of loading them
    // again. The scripts are not called and the loading step is left alone.
    Ze_LoadingStep::BuildRaceRequests(settings, settings.ChallengeSettings != nullptr ? 4 : 0, *manager, requests);
  }
  ResourceManagement::ResourceRequestList pairs;
  const CObjectId pairType("BikeAndRider");
  for (const ResourceManagement::ResourceRequest& request : requests.requests) {
    if (request.typeId == pairType) pairs.push_back(request);
  }
  return pairs;
}

}  // namespace

// Loads the scene file and returns it as a visibility world with one reference that the caller
// must release. Null means no manager, an empty name, a failed load or a pack of another class.
KIV::CPVSWorld* Resources3dModule::AcquireTrackWorld(const char* sceneFile) {
  ResourceManagement::GraphicResourceManagerBase* resources = CZL_App::GetGraphicResourceManager();
  if (resources == nullptr || sceneFile == nullptr || sceneFile[0] == '\0') return nullptr;
  ResourceManagement::ResourcesManager& pool = resources->GetPool();
  const KIV::uint64 handle = pool.GetOrLoadPack(sceneFile, true, false);
  if (handle == ResourceManagement::ResourcesManager::kInvalidHandle) {
    ResourcesLog().Warning("the track scene %s does not load", sceneFile);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> hold(m_TrackSceneLock);
    // Stored before the class of the pack is known, so ReleaseTrackScene can also let go of a pack
    // that turns out to be no visibility world. The lock covers only the handle, not the loading.
    m_TrackSceneHandle = handle;
  }
  KIV::CResourcePack* pack = pool.AcquireResource(handle);
  auto* world = dynamic_cast<KIV::CPVSWorld*>(pack);
  if (world == nullptr) {
    // The reference from AcquireResource is given back here because the caller gets null; on
    // success it passes to the caller instead.
    KIV::SafeRelease(pack);
    ResourcesLog().Warning("the track scene %s is no visibility world", sceneFile);
    return nullptr;
  }
  ResourcesLog().Info("the track scene %s is loaded", sceneFile);
  return world;
}

// Lets go of the module's hold on the scene pack. The handle is reset only when the pool has
// really dropped the pack; after that, another call does nothing.
void Resources3dModule::ReleaseTrackScene() {
  ResourceManagement::GraphicResourceManagerBase* resources = CZL_App::GetGraphicResourceManager();
  std::lock_guard<std::mutex> hold(m_TrackSceneLock);
  if (resources == nullptr || m_TrackSceneHandle == ResourceManagement::ResourcesManager::kInvalidHandle) return;
  ResourceManagement::ResourcesManager& pool = resources->GetPool();
  pool.ReleaseResource(m_TrackSceneHandle);
  // A pack still held elsewhere keeps its slot: it is let go at the next tear-down.
  if (!pool.IsValid(m_TrackSceneHandle)) m_TrackSceneHandle = ResourceManagement::ResourcesManager::kInvalidHandle;
}

// Returns the number of player-made riders, while the list gets only the suits still to be made.
// With three such riders, one whose team is unknown and one whose suit already exists, the result
// is 3 and one suit is added.
int Resources3dModule::CollectSuitRequests(const CAbsRaceSettings& settings,
                                           const ResourceManagement::GraphicResourceManagerBase& manager,
                                           std::vector<ResourceManagement::ResourceParam>& suits) {
  int customRiders = 0;
  for (int i = 0; i < settings.Partecipant.Count(); ++i) {
    const CVehicleCfg* participant = settings.Partecipant[i];
    if (participant == nullptr || !participant->m_CustomRider.m_bCustom) continue;
    ++customRiders;
    ResourceManagement::ResourceParam suit;
    // A rider whose team the graphic lists lack gets no suit of his own.
    if (!Ze_LoadingStep::BuildCustomRiderParam(*participant, &suit, true)) continue;
    // The presence of the "LowQuality" attribute marks the online kind of suit.
    // StartCustomizations applies the same test, and the two must agree, or the search here would
    // look for another resource type than the one being made.
    const bool online = !suit.GetAttribute(CObjectId("LowQuality")).IsEmpty();
    const CObjectId suitType(Ze_LoadCustomizationDataStep::SuitTypeOf(online));
    if (manager.FindCreatedResource(manager.MakeResourceId(suitType, &suit, 0)) != nullptr) continue;
    suits.push_back(suit);
  }
  return customRiders;
}

// True means that a suit run has started and the riders' preload will follow from its completion.
// False means that nothing is under way, whether there were no such riders, no suit was missing or
// the run could not start, and the caller has to go on by itself.
bool Resources3dModule::PreloadRace(const CAbsRaceSettings& settings) {
  ResourceManagement::GraphicResourceManagerBase* manager = CZL_App::GetGraphicResourceManager();
  if (manager == nullptr) return false;
  ZeReadGraphicLists(*manager);
  std::vector<ResourceManagement::ResourceParam> suits;
  const int customRiders = CollectSuitRequests(settings, *manager, suits);
  if (customRiders == 0) {
    ResourcesLog().Info("the race has no player-made rider: no suit to prepare");
    return false;
  }
  ResourcesLog().Info("the race has %d player-made rider(s), %d suit(s) to prepare", customRiders,
                      static_cast<int>(suits.size()));
  return !suits.empty() && StartCustomizations(suits);
}

bool Resources3dModule::StartCustomizations(const std::vector<ResourceManagement::ResourceParam>& suits) {
  // One run at a time: clearing the queue below would delete the records of a run still going.
  if (IsCustomizing() || m_Customization.IsRunning()) return false;
  ClearCustomizations();
  for (const ResourceManagement::ResourceParam& suit : suits) {
    auto* record = MemNew<ZeCustomizationData>();
    if (record == nullptr) continue;
    record->m_pOwner = this;
    record->m_pRaceData = m_pRaceData;
    record->m_RiderParam = suit;
    record->m_pManager = CZL_App::GetGraphicResourceManager();
    record->m_bOnline = !suit.GetAttribute(CObjectId("LowQuality")).IsEmpty();
    // The queue is the records' only owner, so a record it does not take has to be deleted here.
    // The other suits are still prepared.
    if (!m_CustomQueue.PushBack(record)) MemDelete(record);
  }
  KIV::CEngine* engine = GetEngine();
  if (m_CustomQueue.IsEmpty() || engine == nullptr) {
    ClearCustomizations();
    return false;
  }
  // The index, the synchronisation step and the record must all be in place before Start, because
  // the completion handler reads the index to choose what comes next.
  m_iCustomIndex = 0;
  m_Customization.AddSyncStep(engine);
  if (m_Customization.GetSyncStep() == nullptr) {
    ResourcesLog().Warning("the suits' customisation cannot be synchronised with the engine: no suit is prepared");
    ClearCustomizations();
    return false;
  }
  m_Customization.SetSequenceData(m_CustomQueue[0]);
  m_Customization.Start();
  return true;
}

// Moves the queue on. With two suits the index goes from 0 to 1 and the second run starts; at the
// next completion it becomes 2, which is no longer below the count, and the preload begins.
void Resources3dModule::OnCustomizationDone(WorkSequence::SequenceData* data) {
  auto* record = dynamic_cast<ZeCustomizationData*>(data);
  ResourcesLog().Info("suit %d of %d is prepared (\"%s\")", m_iCustomIndex + 1, m_CustomQueue.Count(),
                      record != nullptr ? record->m_RiderParam.GetAttribute(CObjectId("Nickname")).c_str() : "");
  // An index of -1 is what ClearCustomizations leaves, so a completion that arrives after the
  // queue was cleared starts nothing.
  if (m_iCustomIndex < 0) return;
  ++m_iCustomIndex;
  if (m_iCustomIndex < m_CustomQueue.Count()) {
    m_Customization.SetSequenceData(m_CustomQueue[m_iCustomIndex]);
    // The synchronisation step is asked for again before each record, as it was for the first one
    // in StartCustomizations.
    m_Customization.AddSyncStep(GetEngine());
    m_Customization.Start();
    return;
  }
  // PreLoadTrack clears the queue and deletes the record this call was given, so the record must
  // not be read after this line.
  PreLoadTrack();
}

// Deletes the records and marks the queue as idle with -1. A running sequence must be detached
// from its record first, as the destructor does.
void Resources3dModule::ClearCustomizations() {
  for (ZeCustomizationData* record : m_CustomQueue) MemDelete(record);
  m_CustomQueue.Clear();
  m_iCustomIndex = -1;
}

// The callback is stored before any work starts, since a fixed-step run can reach it before this
// function returns.
void Resources3dModule::LoadRaceAsync(IResources3dCallback* callback) {
  m_pLoadCallback = callback;
  // The suits of the race's player-made riders come first; the riders' and bikes' preload follows
  // their last one.
  if (m_pSettings != nullptr && PreloadRace(*m_pSettings)) return;
  PreLoadTrack();
}

void Resources3dModule::PreLoadTrack() {
  ClearCustomizations();
  IResources3dCallback* callback = m_pLoadCallback;
  ResourceManagement::SetManager* sets = ResourceManagement::SetManager::GetInstance();
  // The preload is made for a race the game mode set up (its participants come with that set-up);
  // without one there is nothing of the race to load. The track, its sounds and the rest of the
  // race's set come with the race's loading step.
  if (m_pSettings != nullptr && sets != nullptr && sets->IsInitialised() && sets->FindSet(kPreLoadSetId) != nullptr) {
    const ResourceManagement::ResourceRequestList pairs = ZePreloadRequestsOf(*m_pSettings);
    // Kept in a member because OnRaceSetApplied reports the number later, when the list itself is
    // gone.
    m_iPreloadedPairs = static_cast<int>(pairs.size());
    // A fixed-step run loads on the calling thread, so that the same run always takes the same frames.
    KIV::CEngine* engine = GetEngine();
    if (engine != nullptr && engine->GetClockMode() == KIV::EClockMode::FixedStep) {
      sets->ApplySetData(kPreLoadSetId, pairs, true, nullptr);
      ResourcesLog().Info("the race's riders and bikes are preloaded (%d pair(s))", m_iPreloadedPairs);
      m_bRaceResources = true;
      // The member is cleared before the callback is called, so a callback that asks for another
      // load at once does not have its new pointer wiped afterwards. The other places that report
      // a result keep this order too.
      m_pLoadCallback = nullptr;
      if (callback != nullptr) callback->OnResourcesDone(0);
      return;
    }
    // Raised before the request is made: if the set is applied quickly, OnRaceSetApplied may come
    // before ApplySetData returns, and it ignores a completion while the flag is down.
    m_bRaceSetPending = true;
    if (sets->ApplySetData(kPreLoadSetId, pairs, false, &m_RaceSetApplied)) {
      ResourcesLog().Info("the race's riders and bikes are loading (%d pair(s))", m_iPreloadedPairs);
      return;
    }
    // The set was refused, so no completion will come. The flag is lowered, or IsIdle would never
    // be true again, and the load is reported as done below.
    m_bRaceSetPending = false;
  }
  // Nothing to load: the race's resources are there.
  ResourcesLog().Info("the race resources are loaded (no preload set to apply)");
  m_bRaceResources = true;
  m_pLoadCallback = nullptr;
  if (callback != nullptr) callback->OnResourcesDone(0);
}

void Resources3dModule::OnRaceSetApplied(unsigned int /*ticket*/, WorkingThread::eWorkResult result,
                                         const unsigned int* /*value*/) {
  // Only a completion that is still being waited for counts, so the callback cannot be called
  // twice for one load.
  if (!m_bRaceSetPending) return;
  m_bRaceSetPending = false;
  m_bRaceResources = true;
  ResourcesLog().Info("the race's riders and bikes are preloaded (%d pair(s))", m_iPreloadedPairs);
  IResources3dCallback* callback = m_pLoadCallback;
  m_pLoadCallback = nullptr;
  // Result 0 of the worker is passed on as 0 and anything else as 1. The resource flag above is
  // raised in both cases, so only this value tells the caller about a failed load.
  if (callback != nullptr) callback->OnResourcesDone(result == WorkingThread::eWorkResult(0) ? 0 : 1);
}

// Starts building the race and returns without waiting for it; IsRaceReady tells when it is
// finished. An earlier race is released first, as there is one record at a time.
void Resources3dModule::CreateRaceData() {
  if (m_pRaceData != nullptr) {
    ResourcesLog().Warning("a race is already built: it is released first");
    ReleaseRace();
  }
  // Raised before the settings are tested, so IsRaceReady logs the end of the build once even when
  // no race could be built.
  m_bBuildReportPending = true;
  if (m_pSettings == nullptr) {
    ResourcesLog().Warning("no race set-up from the game mode: no race is built");
    return;
  }
  m_pRaceData = MemNew<ZeRaceData>();
  if (m_pRaceData == nullptr) {
    ResourcesLog().Error("the race data could not be made");
    return;
  }
  KIV::MetadataRegistry::AddEntry(kRaceDataEntry, m_pRaceData, ZeRaceData::GetMetadata());
  // The race's requests are made here, on the main thread, and applied by the loading step.
  ZeRaceRequestsOf(*m_pSettings, m_LoadingStep, FindModuleOf<ILuaModule>(handler));
  m_Factory.SetupRaceData(m_pSelection != nullptr ? *m_pSelection : RenderLib::WorldSelection(), *m_pSettings, this,
                          CObjectId(), m_pRaceData);
  m_pRaceData->m_iPriority = 200;
  ResourcesLog().Info("race construction: the build group starts");
  m_Factory.Build(m_pRaceData);
}

bool Resources3dModule::IsFirstGroupDone() const { return !m_Factory.IsBuildRunning(); }

// A tear-down that has been asked for but has not begun counts as not done, so the unload callback
// cannot come too early.
bool Resources3dModule::IsSecondGroupDone() const {
  return !m_Factory.IsDestroyRunning() && !m_Factory.IsDestroyPending();
}

bool Resources3dModule::IsRaceReady() {
  if (!IsFirstGroupDone()) return false;
  // The end of the build group is not enough: the record must also be finalised. Without a record
  // there is nothing to wait for and the answer is true, so a race that could not be set up does
  // not block the caller.
  const bool ready = m_pRaceData == nullptr || m_pRaceData->m_bIsFinalized;
  if (ready && m_bBuildReportPending) {
    m_bBuildReportPending = false;
    ResourcesLog().Info(m_pRaceData != nullptr ? "race construction: the build group is done"
                                               : "race construction: the build group is done (no race built)");
  }
  return ready;
}

// Null means either no error or a race that is not finalised yet, so ask after IsRaceReady has
// returned true. The text belongs to the race record and is gone once the race is released.
const char* Resources3dModule::GetRaceLoadError() const {
  if (m_pRaceData == nullptr || !m_pRaceData->m_bIsFinalized || m_pRaceData->m_LoadError.empty()) return nullptr;
  return m_pRaceData->m_LoadError.c_str();
}

bool Resources3dModule::IsIdle() {
  // Polling drives the unload: this is where the end of the tear-down is noticed and the unload
  // callback called. The call comes first because that callback may start new work, which the
  // answer below then takes into account.
  CheckUnloaded();
  return !m_bRaceSetPending && IsFirstGroupDone() && IsSecondGroupDone();
}

bool Resources3dModule::HasRaceResources() {
  CheckUnloaded();
  // A tear-down still running counts as holding resources, even though the record pointer and the
  // flag are already cleared by then.
  return m_bRaceResources || m_pRaceData != nullptr || !IsSecondGroupDone();
}

void Resources3dModule::ReleaseRace() {
  if (m_pRaceData == nullptr) return;
  // The entry is removed while the record still exists, so that nobody finds it through the
  // registry during the tear-down.
  KIV::MetadataRegistry::RemoveEntry(kRaceDataEntry);
  // Nothing of the race is updated or drawn any more while it is torn down.
  if (m_pRaceData->m_pWorld != nullptr) m_pRaceData->m_pWorld->SetEnabledAll(0);
  ResourcesLog().Info("race construction: the tear-down group starts");
  // The construction deletes the record once torn down.
  m_Factory.Destroy(m_pRaceData);
  // Ownership has passed to the construction, so the pointer is only forgotten here. Deleting the
  // record as well would free it twice.
  m_pRaceData = nullptr;
}

void Resources3dModule::UnloadRaceAsync(IResources3dCallback* callback) {
  m_pUnloadCallback = callback;
  ReleaseRace();
  m_bRaceResources = false;
  // With no race built the tear-down group is already done, and the callback comes before this
  // function returns. Otherwise it comes from a later poll.
  CheckUnloaded();
}

void Resources3dModule::CheckUnloaded() {
  if (m_pUnloadCallback == nullptr || !IsSecondGroupDone()) return;
  IResources3dCallback* callback = m_pUnloadCallback;
  // Cleared before anything else happens, so a poll made from inside the callback finds nothing
  // pending and cannot report the same unload again.
  m_pUnloadCallback = nullptr;
  ResourcesLog().Info("race construction: the tear-down group is done");
  // The scene is let go only after the tear-down group is done, because the race's world may use
  // it until then.
  ReleaseTrackScene();
  // Leaving for the menus (not for the weekend's next session) brings their world back: the race's
  // set let it go when it was applied.
  if (m_bMenuResources) {
    ResourcesLog().Info("back to the menus: their resource set is asked for again");
    RequestMenuResourceSet(0);
  }
  callback->OnResourcesDone(0);
}

void Resources3dModule::RequestMenuResourceSet(int /*value*/) {
  if (!m_bMenuResources) return;
  // The set is always applied with the menu world's request: without it the set would let the world go.
  ApplyMenuSet();
}

// Null when there is no render target manager, no shared targets or no photo target;
// SavePhotoTarget then saves nothing.
KIV::ITexture* Resources3dModule::GetPhotoTarget() const {
  RenderLib::RenderTargetManager* targets = RenderLib::RenderTargetManager::GetInstance();
  RenderLib::PrivateRenderTargetManager* shared = targets != nullptr ? targets->GetShared() : nullptr;
  return shared != nullptr ? shared->GetTarget(kPhotoTargetIndex) : nullptr;
}

bool Resources3dModule::SavePhotoTarget(KIV::CGrowableArray<KIV::uint8>& image) {
  KIV::ITexture* target = GetPhotoTarget();
  if (target == nullptr) return false;
  std::vector<KIV::uint8> picture;
  // Saving is tried a second time with the same arguments when the first try does not return 1;
  // the second call is skipped after a success.
  if (KIV::SaveTextureToImage(target, kPhotoFormat, kPhotoQuality, picture) != 1 &&
      KIV::SaveTextureToImage(target, kPhotoFormat, kPhotoQuality, picture) != 1) {
    ResourcesLog().Warning("the photo could not be saved");
    return false;
  }
  if (picture.empty()) return false;
  // The caller's image stays untouched until a picture has been made, so the earlier failures
  // leave its old content. An empty picture is turned away above because element 0 is addressed in
  // the copy below.
  image.Clear();
  if (!image.Resize(static_cast<int>(picture.size()))) return false;
  std::memcpy(&image[0], picture.data(), picture.size());
  return true;
}

void Resources3dModule::SetPhotoParams(float value, KIV::int32 first, KIV::int32 second) {
  m_fPhotoValue = value;
  m_iPhotoFirst = first;
  m_iPhotoSecond = second;
}

void Resources3dModule::ClearPhotoState() { SetPhotoParams(0.0f, 0, 0); }

// ---- the showroom camera

void Resources3dModule::SetView(float rotation, float zoom, float tilt) {
  // A NaN must not get into the view: it is unequal even to itself, so the test for an unchanged
  // view below would fail on every frame and log a line each time.
  if (!std::isfinite(rotation) || !std::isfinite(zoom) || !std::isfinite(tilt)) {
    ResourcesLog().Warning("showroom camera: a view that is not a number is refused");
    return;
  }
  ShowRoomView& view = m_ShowRoomView;
  // Sent every frame while the page is open: only a move is worth a line.
  if (view.rotation == rotation && view.zoom == zoom && view.tilt == tilt) return;
  view.rotation = rotation;
  view.zoom = zoom;
  view.tilt = tilt;
  ResourcesLog().Info("showroom camera: rotation %.2f, zoom %.2f, tilt %.2f", rotation, zoom, tilt);
}

void Resources3dModule::Activate() {
  // Only the flag changes; the camera comes on with the angles and zoom last given to SetView,
  // which are kept while it is off.
  m_ShowRoomView.active = true;
  ResourcesLog().Info("showroom camera on: rotation %.2f, zoom %.2f, tilt %.2f", m_ShowRoomView.rotation,
                      m_ShowRoomView.zoom, m_ShowRoomView.tilt);
}

void Resources3dModule::SetCockpitMode(bool cockpit, bool /*immediate: no blend, the camera jumps*/) {
  m_ShowRoomView.cockpitMode = cockpit;
}

void Resources3dModule::OnTakePicture() {
  // The event can arrive at any time, so it is ignored unless a race is built and running offline.
  if (m_pRaceData == nullptr || m_pRaceData->m_pRace == nullptr || m_pRaceData->m_pRace->IsOnlineRace()) return;
  // The race scene's real-time screen module takes the photo mode once the graphic modules of the
  // race's scene carry it.
  ResourcesLog().Info("photo asked for: the race scene has no real-time screen module");
}
