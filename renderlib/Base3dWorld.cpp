/*
 * Builds a render world from XML and environment data and draws its scenes. Load goes through
 * LoadConfiguration, which prepares the environment, the world XML, the low-resolution material,
 * the sections and the viewports in that order, as later steps use the results of earlier ones.
 * CreateScene adds scenes from a WorldConfiguration, and Render walks them. One address-ordered
 * list owns the sections, and scenes only refer to them. The environment is also published in the
 * metadata registry, so its entry is withdrawn before the object is replaced or destroyed. Attach
 * belongs before Load, which takes the device and targets from it.
 */
#include "renderlib/Base3dWorld.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <functional>

#include "gamelibs/data/LayeredData.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Effect.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/engine/Engine.h"
#include "kiv/threads/Thread.h"
#include "renderlib/RenderFunction.h"
#include "renderlib/scene/SortingPlugIns.h"
#include "renderlib/RenderLibLog.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/WorldRenderSection.h"
#include "renderlib/WorldScene.h"
#include "renderlib/scene/SceneEnvSettings.h"
#include "renderlib/world/WorldConfigXml.h"

namespace RenderLib {

namespace {

// Compares without regard to case. A null name equals nothing, and differing lengths are rejected
// first, so the loop can index both strings with one counter.
bool WorldNameEquals(const std::string& a, const char* b) {
  if (b == nullptr || a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter because tolower is undefined for negative values, which a plain char can
    // hold for characters beyond ASCII.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

// Returns the first scene whose name matches in any case, so a later scene with the same name
// cannot be reached. The pointer refers into the scenes container and is valid only while that
// stays unchanged.
const WorldConfiguration::Scene* WorldConfiguration::Find(const char* name) const {
  for (const Scene& scene : scenes) {
    if (WorldNameEquals(scene.name, name)) return &scene;
  }
  return nullptr;
}

namespace {
// Zero means that no count was set and the machine is asked instead.
std::atomic<KIV::uint32> g_schedulerProcessors{0};
constexpr const char* kLowResEffect = "Media\\Shaders\\LowResMaterial.fx";
}

// Lists the processors from the highest index down to 0, one entry for each worker. A count of 4
// gives 3, 2, 1, 0, and counts of 0 and 1 both give the single entry 0, so there is at least one
// worker.
std::vector<KIV::uint32> Base3dWorld::SchedulerProcessors(KIV::uint32 processorCount) {
  const KIV::uint32 n = processorCount < 2 ? 1 : processorCount;
  std::vector<KIV::uint32> list;
  list.reserve(n);
  // The test compares before it decrements, so the body sees n-1 down to 0 and the unsigned
  // counter cannot wrap inside the loop.
  for (KIV::uint32 i = n; i-- > 0;) list.push_back(i);
  return list;
}

// The value is read when a world is constructed, so a change affects worlds made afterwards and
// not the schedulers of existing ones. Setting 0 returns to the machine's own count.
void Base3dWorld::SetSchedulerProcessorCount(KIV::uint32 count) { g_schedulerProcessors.store(count); }

// Starts two schedulers with the same number of workers and the same processor order. They differ
// in priority: the first runs at normal and the second at the lowest.
void Base3dWorld::StartSchedulers() {
  KIV::uint32 n = g_schedulerProcessors.load();
  if (n == 0) n = KIV::CThread::GetProcessorsInfo().processorCount;
  const std::vector<KIV::uint32> first = SchedulerProcessors(n);
  const std::vector<KIV::uint32> second = SchedulerProcessors(n);
  m_bSchedulersStarted = true;
  const KIV::uint32 workers = static_cast<KIV::uint32>(first.size());
  m_scheduler.Initialize("Base3dWorldScheduler", workers, first.data(), KIV::CThread::kPriorityNormal, -1);
  m_secondScheduler.Initialize("Base3dWorldSecondScheduler", workers, second.data(), KIV::CThread::kPriorityLowest,
                               -1);
}

// Pushes the task to the first scheduler, or runs it at once on the calling thread when that
// scheduler is not up. Callers must cope with both: the task may be finished on return or still
// waiting, so its argument has to stay alive until it has run.
void Base3dWorld::RunOrScheduleTask(KIV::CScheduler::TaskFunction task, void* argument) {
  if (task == nullptr) return;
  if (m_bSchedulersStarted && m_scheduler.IsInitialized()) {
    m_scheduler.PushTask(task, argument);
  } else {
    task(argument);
  }
}

Base3dWorld::Base3dWorld(const char* name) : KIV::CWorld(name) { StartSchedulers(); }

// The order of release matters here. The registry entry goes before the environment it points to,
// and the scheduler is drained before the sections are deleted.
Base3dWorld::~Base3dWorld() {
  UnpublishEnvironment();
  // The environment and the configuration were made through their metadata, so they are destroyed
  // through its instancer and not with MemDelete.
  SceneEnvSettings::GetMetadata()->GetInstancer()->Destroy(m_pEnvironment);
  m_pEnvironment = nullptr;
  sWorldXmlConfigXML::GetMetadata()->GetInstancer()->Destroy(m_pWorldConfig);
  m_pWorldConfig = nullptr;
  MemDelete(m_pEnvironmentData);
  m_pEnvironmentData = nullptr;
  for (auto& reflection : m_dynamicReflections) KIV::SafeRelease(reflection.first);
  m_dynamicReflections.clear();
  for (KIV::CCamera*& camera : m_cameras) KIV::SafeRelease(camera);
  m_cameras.clear();
  ReleaseFunctions();
  for (CWorldScene* scene : m_scenes) MemDelete(scene);
  // Tasks the passes pushed may still use them.
  m_scheduler.WaitForEndOfAllTasks();
  if (m_pSourceWorld != nullptr) m_pSourceWorld->Release();
  m_pSourceWorld = nullptr;
  if (m_pLowResMaterial != nullptr) m_pLowResMaterial->Release();
  m_pLowResMaterial = nullptr;
  // This list holds the sections from CreateRenderSection as well as those from CreateScene, so
  // each is deleted once, here.
  for (CWorldRenderSection* section : m_sections) MemDelete(section);
}

// The record list grows but does not shrink: going from 4 viewports to 2 keeps four records and
// makes only the first two reachable. Growing may move the records, so pointers from
// GetViewportRecord must not be kept across this call. A negative count is taken as 0.
int Base3dWorld::Initialize(int viewportCount) {
  if (viewportCount < 0) viewportCount = 0;
  if (static_cast<size_t>(viewportCount) > m_viewports.size()) m_viewports.resize(static_cast<size_t>(viewportCount));
  m_viewportCount = viewportCount;
  return 1;
}

// Checks against the current viewport count, not the size of the list, so records left from a
// larger count stay hidden. The viewport setters rely on the null answer to ignore bad indices.
ViewportRecord* Base3dWorld::GetViewportRecord(int viewport) {
  return viewport >= 0 && viewport < m_viewportCount ? &m_viewports[static_cast<size_t>(viewport)] : nullptr;
}

// Keeps the two pointers as given, so what they point to must outlive their use by the viewport.
void Base3dWorld::SetViewportAfterEffects(int viewport, const CZL_AfterEffectsConfig* config, const void* blocks) {
  ViewportRecord* record = GetViewportRecord(viewport);
  if (record == nullptr) return;
  record->afterEffects = config;
  record->extraAfterEffects = blocks;
}

void Base3dWorld::SetViewportFactor(int viewport, float factor) {
  if (ViewportRecord* record = GetViewportRecord(viewport)) record->viewportFactor = factor;
}

// Counts the cuts instead of setting a flag, so several cuts between two readings can still be
// told apart.
void Base3dWorld::OnViewportCut(int viewport) {
  if (ViewportRecord* record = GetViewportRecord(viewport)) ++record->cuts;
}

// The pending settings have their own fields, and the current after-effects of the viewport stay
// as they are.
void Base3dWorld::SetViewportPendingSettings(int viewport, CZL_AfterEffectsConfig* afterEffects,
                                             const void* sceneSettings) {
  ViewportRecord* record = GetViewportRecord(viewport);
  if (record == nullptr) return;
  record->pendingAfterEffects = afterEffects;
  record->pendingSceneSettings = sceneSettings;
}

// Replaces the material that CreateRenderSection hands to low-resolution passes, and therefore has
// to run before the sections are created. The member is cleared first, so every failure leaves it
// null and not pointing to a released material.
void Base3dWorld::CreateLowResMaterial() {
  if (m_pLowResMaterial != nullptr) m_pLowResMaterial->Release();
  m_pLowResMaterial = nullptr;
  KIV::CRenderDevice* device = m_pEngine != nullptr ? m_pEngine->GetRenderDevice() : nullptr;
  // A world without an engine falls back to the default device.
  if (device == nullptr) device = KIV::CRenderDevice::GetDefault();
  KIV::Material* material = KIV::CMaterialManager::Create(0x6B56496Eu, 1);
  if (material == nullptr) return;
  KIV::EffectWrapper* effect = device->LoadEffect(kLowResEffect, KIV::SInitEffectParams::DEFAULT);
  if (effect == nullptr) {
    RenderLibLog().Warning("the low-resolution material has no effect: %s does not load", kLowResEffect);
    material->Release();
    return;
  }
  material->BindEffect(effect, 0);
  // Gives up the reference from LoadEffect once the effect is bound to the material.
  effect->Release();
  material->SetTechniqueByName("Generic");
  m_pLowResMaterial = material;
}

void Base3dWorld::SetSourceWorld(KIV::CWorld* world) {
  // The new world is referenced before the previous one is released. If both are the same world,
  // the opposite order could drop its last reference and destroy it.
  if (world != nullptr) world->AddRef();
  KIV::CWorld* previous = m_pSourceWorld;
  m_pSourceWorld = world;
  if (previous != nullptr) previous->Release();
  if (world == nullptr) return;
  KIV::TManager<KIV::CAnimator>& animators = world->GetAnimators();
  for (int i = 0; i < animators.GetSize(); ++i) {
    KIV::CAnimator* animator = animators.GetAt(i);
    const KIV::uint32 flags = animator->GetPlayFlags();
    // Animators are restarted with the flags they already have. An animator whose flags are 0 is
    // played with 1 instead.
    animator->Play(static_cast<int>(flags != 0 ? flags : 1u));
  }
}

// Rebuilds the table from the textures the world holds at this moment. Identifiers without a
// texture are skipped silently, so textures have to be there before this call. The entries hold no
// reference of their own, so they must be rebuilt when those textures go away.
void Base3dWorld::SetColorTables(const std::vector<KIV::uint64>& ids) {
  m_colorTables.clear();
  const auto enter = [this](KIV::uint64 id) {
    KIV::TManager<KIV::ITexture>& textures = GetTextures();
    KIV::ITexture* texture = nullptr;
    for (int i = 0; i < textures.GetSize() && texture == nullptr; ++i) {
      if (textures.GetAt(i)->GetNameId() == id) texture = textures.GetAt(i);
    }
    if (texture == nullptr) return;
    // Finds the place that keeps the entries ordered by identifier. An identifier listed twice
    // updates its entry and does not add a second one.
    auto it = std::lower_bound(m_colorTables.begin(), m_colorTables.end(), id,
                               [](const std::pair<KIV::uint64, KIV::ITexture*>& e, KIV::uint64 key) { return e.first < key; });
    if (it != m_colorTables.end() && it->first == id) {
      it->second = texture;
    } else {
      m_colorTables.insert(it, {id, texture});
    }
  };
  for (KIV::uint64 id : ids) enter(id);
  // The neutral table is entered whether or not the caller listed it, and is missing only if its
  // texture is.
  enter(KIV::Hash64("NeutralRGBTable"));
}

KIV::ITexture* Base3dWorld::GetColorTable(KIV::uint64 id) const {
  for (const auto& entry : m_colorTables) {
    if (entry.first == id) return entry.second;
  }
  return nullptr;
}

// Keeps the sections ordered by address, not by creation or file order. An index passed to
// GetSectionAt therefore says nothing about drawing order and may mean another section after an
// insertion.
void Base3dWorld::InsertSection(CWorldRenderSection* section) {
  m_sections.insert(std::lower_bound(m_sections.begin(), m_sections.end(), section), section);
}

// Turns one record of the world XML into a section, or returns null if the record makes none on
// this platform or in this setup. A section enters the world's lists only after it has
// initialised, so the failure paths leave nothing registered. The low-resolution material and
// default mipmap bias must be set beforehand.
CWorldRenderSection* Base3dWorld::CreateRenderSection(const sWorldRenderSectionXML& record) {
  KIV::uint32 classId = static_cast<KIV::uint32>(record.ClassId);
  const char* name = record.WRSectionName != nullptr ? record.WRSectionName : "";
  // 1. Classes that make no section here; the final copy is the upscaler or a plain blit.
  if (classId == kNoSectionClassId) return nullptr;
  if (classId == kUpscalerClassId && !m_bUpscaling) return nullptr;
  // With upscaling on, the final copy becomes the upscaler, and otherwise the plain blit. Later
  // steps, including the motion blur test and the warnings, see the replaced identifier.
  if (classId == kFinalCopyClassId) classId = m_bUpscaling ? kUpscalerClassId : kBlitToViewportClassId;
  // 2. Passes of other platforms.
  if (!record.ExistsOnThisPlatform()) return nullptr;
  // 3. The kind, its plug-in and its sorter.
  CWorldRenderSection* section = CWorldRenderSection::GetRegistry()->Create(classId);
  if (section == nullptr) {
    RenderLibLog().Warning("render section %s: no section kind 0x%08X", name, classId);
    return nullptr;
  }
  // Without a sorting kind the default plug-in is used with sorter 0, and the record's sorting
  // functor is ignored even if it is set.
  const KIV::uint32 plugInId = record.Sorting != 0 ? static_cast<KIV::uint32>(record.Sorting)
                                                    : CWRSPlugInInterface::kSortId;
  const KIV::uint32 sorterId = record.Sorting != 0 ? static_cast<KIV::uint32>(record.SortingFunctor) : 0u;
  CWRSPlugInInterface* plugIn = CWRSPlugInInterface::Create(plugInId, sorterId);
  if (plugIn == nullptr) {
    RenderLibLog().Warning("render section %s: no plug-in kind 0x%08X, default one taken", name, plugInId);
    plugIn = CWRSPlugInInterface::Create(CWRSPlugInInterface::kSortId, 0);
  }
  section->SetPlugIn(plugIn);
  section->SetReflectionMode(record.Reflection);
  // 4. The record's values.
  section->SetName(name);
  section->SetAllowedMask(record.GetActiveMask());
  section->SetMask(3);
  section->SetFovOverride(record.EnableFovOverride);
  section->SetLightingCategory(record.LightingCategory.ToUInt64());
  section->SetMipmapBias(record.GetMipmapBias(m_fDefaultMipmapBias));
  section->SetRepeatMode(static_cast<KIV::int32>(record.RepeatMode));
  if (record.EnableLowResMaterial) section->SetOverrideMaterial(m_pLowResMaterial, record.EnableGammaOnLowRes);
  section->SetLowQualityModels(record.EnableLowQualityModels);
  section->SetLowQualityDistanceSquared(record.GetLowQualityDistanceSquared());
  // A missing or empty flag name leaves the section's own value alone, because hashing an empty
  // text would set a flag that nobody named.
  if (record.LowQualityLODFlag != nullptr && record.LowQualityLODFlag[0] != '\0') {
    section->SetLowQualityLODFlag(KIV::Hash64(record.LowQualityLODFlag));
  }
  section->SetCastCategory(CastCategory::FromName(record.ObjectFilter));
  section->SetLowQualityShading(record.EnableLowQualityShading);
  section->SetHDREncoding(record.EnableHDREncoding);
  // 5. Render-state overrides.
  std::vector<RenderStateItem> states;
  record.BuildRenderStates(states);
  // The same list is read again below for the alpha mask, so it has to be complete by now.
  section->SetRenderStates(states);
  // 6. Alpha masking: the motion blur takes the switch as is; any other kind only with separate
  // alpha blending on, and then with its two alpha blend values (the last override of each wins).
  if (classId == kMotionBlurClassId) {
    section->SetAlphaMask(record.AlphaMask);
  } else if (record.AlphaMask) {
    bool separate = false;
    KIV::uint32 values[2] = {0, 0};
    // Later items overwrite earlier ones. With the items 37=1, 38=5, 39=6, 38=2 the mask is set
    // with the values 2 and 6. If 37 is missing or its last value is 0, the mask is not set at
    // all.
    for (const RenderStateItem& item : states) {
      if (item.state == 37) separate = item.value != 0;
      if (item.state == 38) values[0] = item.value;
      if (item.state == 39) values[1] = item.value;
    }
    if (separate) section->SetAlphaMask(true, values[0], values[1]);
  }
  // 7. Initialisation, then the section list and the flag names.
  KIV::CRenderDevice* device = m_pEngine != nullptr ? m_pEngine->GetRenderDevice() : nullptr;
  // The answer -1 is the failure. The section is in no list yet, so it can be deleted directly.
  if (section->Initialize(device, this) == -1) {
    RenderLibLog().Warning("render section %s (0x%08X) cannot be used", name, classId);
    MemDelete(section);
    return nullptr;
  }
  InsertSection(section);
  for (int i = 0; i < record.ObjectFlag.Count(); ++i) {
    const char* flag = record.ObjectFlag[i].c_str();
    std::string key(flag);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Flags are stored in lower case so that GetSectionsByFlag can match them in any case. A
    // section gets one entry for each flag of its record.
    m_sectionsByFlag.emplace_back(key, section);
    // The flag "undefined" stays searchable but says nothing about static or dynamic objects. A
    // flag found in both categories switches both on.
    if (m_pWorldConfig == nullptr || key == "undefined") continue;
    if (m_pWorldConfig->IsDynamicCategory(flag)) section->SetRendersDynamicObjects(true);
    if (m_pWorldConfig->IsStaticCategory(flag)) section->SetRendersStaticObjects(true);
  }
  return section;
}

// Appends to the list without clearing it, so results of several flags can be gathered. A section
// whose record repeats a flag appears once for each repetition.
void Base3dWorld::GetSectionsByFlag(const char* flag, std::vector<CWorldRenderSection*>& out) const {
  if (flag == nullptr) return;
  std::string key(flag);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& entry : m_sectionsByFlag) {
    if (entry.first == key) out.push_back(entry.second);
  }
}

// Drops the references that CreateScene stored here. The sections still hold the bare function
// pointers afterwards, so they must not be rendered again after this.
void Base3dWorld::ReleaseFunctions() {
  for (IRenderFunction*& function : m_functions) KIV::SafeRelease(function);
  m_functions.clear();
}

// Stores both pointers without taking a reference, so the engine and the targets have to outlive
// their use by this world.
void Base3dWorld::Attach(KIV::CEngine* engine, PrivateRenderTargetManager* targets) {
  m_pEngine = engine;
  m_pTargets = targets;
}

// Copies the names first, with null stored as empty text, so the world does not depend on the
// caller's strings. The split-screen value is kept as given, while the viewport count is at least
// 1: values of 0 and 1 give one viewport, and 4 gives four.
bool Base3dWorld::Load(const char* renderPipe, const char* environment, const char* worldSettings, int splitScreen) {
  m_renderPipe = renderPipe != nullptr ? renderPipe : "";
  m_environment = environment != nullptr ? environment : "";
  m_worldSettings = worldSettings != nullptr ? worldSettings : "";
  m_splitScreen = splitScreen;
  return LoadConfiguration(m_renderPipe.c_str(), m_environment.c_str(), m_worldSettings.c_str(),
                           splitScreen > 1 ? splitScreen : 1);
}

namespace {

constexpr const char* kEnvironmentLayout = "Data\\EnvSettingsDataLayout.xml";
constexpr const char* kDefaultConfiguration = "WorldDefaultConfiguration.xml";

// The file's name without its folder and extension.
std::string FileStem(const char* file) {
  // The folder is cut before the extension, so a dot in a folder name cannot shorten the result.
  // "Data\a.b\Lake_Env.xml" becomes "Lake_Env".
  std::string name(file);
  const size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

}  // namespace

// Does nothing until LoadConfiguration has named the world. For a world called Lake the entry is
// "World.Lake.EnvSettings".
void Base3dWorld::PublishEnvironment() {
  UnpublishEnvironment();
  if (m_pEnvironment == nullptr || m_worldEntryName.empty()) return;
  const std::string name = m_worldEntryName + ".EnvSettings";
  if (KIV::MetadataRegistry::AddEntry(name.c_str(), m_pEnvironment, SceneEnvSettings::GetMetadata())) {
    // The name is remembered only if the registry accepted it, so UnpublishEnvironment does not
    // remove an entry that this world did not add.
    m_environmentEntry = name;
  }
}

// Uses the remembered name and not the current world name, which may have changed since the entry
// was added. Calling it twice is harmless.
void Base3dWorld::UnpublishEnvironment() {
  if (m_environmentEntry.empty()) return;
  KIV::MetadataRegistry::RemoveEntry(m_environmentEntry.c_str());
  m_environmentEntry.clear();
}

// Builds new settings from the file and swaps them in only if that worked. An empty name changes
// nothing. On failure the previous settings and their registry entry remain, but the stored file
// name and tag are already cleared.
void Base3dWorld::LoadEnvironment(const char* file) {
  if (file == nullptr || file[0] == '\0') return;
  m_environmentFile.clear();
  m_environmentTag.clear();
  // The data starts empty for every environment: its layers, documents and keys are the file's.
  MemDelete(m_pEnvironmentData);
  m_pEnvironmentData = MemNew<LayeredData::DataManager>();
  const std::string stem = FileStem(file);
  SceneEnvSettings* built = nullptr;
  if (m_pEnvironmentData != nullptr) {
    // The key carries the file's stem into the data manager and has to be there before the layers
    // are loaded.
    m_pEnvironmentData->AddPathKey("EnvFileName", stem.c_str());
    // The layout is read from its image in the archives, where no file of its own name exists: the
    // reader tells whether it is there.
    if (m_pEnvironmentData->LoadLayers(kEnvironmentLayout, true)) {
      built = static_cast<SceneEnvSettings*>(
          m_pEnvironmentData->ApplyLayerByName(CObjectId("Track"), SceneEnvSettings::GetMetadata(), nullptr));
    }
  }
  if (built == nullptr) {
    RenderLibLog().Warning("the environment %s gives no settings: the world keeps its own", file);
    return;
  }
  // The old object is withdrawn from the registry before it is destroyed, and the new one is
  // published only after the member points to it.
  UnpublishEnvironment();
  SceneEnvSettings::GetMetadata()->GetInstancer()->Destroy(m_pEnvironment);
  m_pEnvironment = built;
  PublishEnvironment();
  m_pEnvironment->Normalize();
  m_environmentFile = file;
  std::string tag = stem;
  for (char& c : tag) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // For "Data\Lake_Env.xml" the stem is lowered to "lake_env", loses its last four characters and
  // ends as "@lake". The length test keeps the subtraction from wrapping on shorter names.
  if (tag.size() >= 4 && tag.compare(tag.size() - 4, 4, "_env") == 0) tag.erase(tag.size() - 4);
  m_environmentTag = "@" + tag;
  m_pEnvironment->AttachWorld(this);
  RenderLibLog().Info("environment %s loaded from layer Track (%s)", m_environmentTag.c_str(), file);
}

// Returns false if the world XML cannot be read or the viewports cannot be set up. Steps already
// done are not undone, so after a failure the environment may be the new one.
bool Base3dWorld::LoadConfiguration(const char* configPath, const char* environmentFile,
                                    const char* worldSettingsFile, int viewportCount) {
  // 1-2. The environment and its world settings; a world without environment data keeps the defaults.
  LoadEnvironment(environmentFile);
  // Defaults are created only when there is no environment at all. If a reload fails to build one,
  // the earlier settings stay in use.
  if (m_pEnvironment == nullptr) {
    m_pEnvironment = static_cast<SceneEnvSettings*>(SceneEnvSettings::GetMetadata()->CreateInstance());
  }
  if (m_pEnvironment != nullptr) {
    m_pEnvironment->LoadWorldSettings(worldSettingsFile);
    m_pEnvironment->AttachWorld(this);
  }
  // 3. The world XML.
  m_configurationPath = configPath != nullptr && configPath[0] != '\0' ? configPath : kDefaultConfiguration;
  // The old configuration goes before the new one is read, so a failed read leaves the member
  // null. CreateRenderSection tests for that.
  sWorldXmlConfigXML::GetMetadata()->GetInstancer()->Destroy(m_pWorldConfig);
  XmlMetadataReader reader;
  m_pWorldConfig = static_cast<sWorldXmlConfigXML*>(
      reader.ReadFile(m_configurationPath.c_str(), nullptr, sWorldXmlConfigXML::GetMetadata()));
  if (m_pWorldConfig == nullptr) {
    RenderLibLog().Error("the world configuration %s cannot be read", m_configurationPath.c_str());
    return false;
  }
  // 4. The override material of the low-resolution passes.
  CreateLowResMaterial();
  // 5-6. The world's identifier and the names of its environment.
  const char* worldName = m_pWorldConfig->GetWorldName();
  SetId(KIV::Hash64(worldName));
  m_environmentDataName = std::string(worldName) + "_ENV";
  // On a first load LoadEnvironment had no entry name yet and published nothing. Once the name is
  // known the environment is published below, and a reload replaces its entry under the current
  // name.
  m_worldEntryName = std::string("World.") + worldName;
  PublishEnvironment();
  // 7. The sections keep the visibility thresholds as bytes.
  if (m_pEnvironment != nullptr) m_pEnvironment->PerformanceData.FrameRateRecovery.LimitThresholds();
  // 8. The passes, in file order; with frame-rate recovery the visibility kinds get its thresholds.
  for (int i = 0; i < m_pWorldConfig->WorldRenderSection.Count(); ++i) {
    CWorldRenderSection* section = CreateRenderSection(m_pWorldConfig->WorldRenderSection[i]);
    if (section == nullptr || m_pEnvironment == nullptr) continue;
    const auto& recovery = m_pEnvironment->PerformanceData.FrameRateRecovery;
    const KIV::uint32 kind = section->GetClassId();
    const bool visibilityKind = kind == 0x0C9C58E9u || kind == 0x93A35542u || kind == 0x93A35543u ||
                                kind == 0x9A43A223u;  // PVS, environment-map, grass, tessellable
    if (recovery.Enabled && visibilityKind) {
      const int lower = recovery.PVSMinThreshold;
      // The upper threshold is raised to the lower one if the settings have them reversed: a
      // minimum of 40 with a maximum of 20 gives 40 and 40. The casts to bytes rely on
      // LimitThresholds having run before the loop.
      const int upper = std::max(recovery.PVSMinThreshold, recovery.PVSMaxThreshold);
      section->SetVisibilityThresholds(static_cast<KIV::uint8>(lower), static_cast<KIV::uint8>(upper));
    }
  }
  // 10-11. The viewports, for the world and its targets.
  if (Initialize(viewportCount) != 1) {
    RenderLibLog().Error("world %s: %d viewports cannot be set up", worldName, viewportCount);
    return false;
  }
  if (m_pTargets != nullptr) m_pTargets->SetViewportCount(viewportCount);
  RenderLibLog().Info("world %s: configuration %s with %d sections and %d scenes, environment %s", worldName,
                      m_configurationPath.c_str(), m_pWorldConfig->WorldRenderSection.Count(),
                      m_pWorldConfig->Scene.Count(), m_environmentEntry.c_str());
  return true;
}

void Base3dWorld::SetHeightmapGenParams(float normalStrength, const KIV::GVector2& fadeout) {
  m_fHeightmapNormalStrength = normalStrength;
  m_HeightmapFadeout = fadeout;
}

bool Base3dWorld::TransferResources(KIV::CManagerBase* objects, KIV::CManagerBase* objects2, KIV::CManagerBase* meshes,
                                    KIV::CManagerBase* materials, KIV::CManagerBase* textures,
                                    KIV::CManagerBase* animations, KIV::CManagerBase* animators,
                                    KIV::CManagerBase* skeletons) {
  // The base class takes over the resources first, and the environment then sees the objects. Only
  // the first object manager is passed on to it, not the second.
  const bool result = KIV::CWorld::TransferResources(objects, objects2, meshes, materials, textures, animations,
                                                     animators, skeletons);
  // The world settings bind the materials of the objects they target.
  if (m_pEnvironment != nullptr && objects != nullptr) m_pEnvironment->AddObjects(objects);
  return result;
}

bool Base3dWorld::RemoveResources(KIV::CManagerBase* objects, KIV::CManagerBase* objects2, KIV::CManagerBase* meshes,
                                  KIV::CManagerBase* materials, KIV::CManagerBase* textures,
                                  KIV::CManagerBase* animations, KIV::CManagerBase* animators,
                                  KIV::CManagerBase* skeletons) {
  // Mirror image of TransferResources: the environment lets go of the objects before the base
  // class removes them.
  if (m_pEnvironment != nullptr && objects != nullptr) m_pEnvironment->RemoveObjects(objects);
  return KIV::CWorld::RemoveResources(objects, objects2, meshes, materials, textures, animations, animators,
                                      skeletons);
}

bool Base3dWorld::LoadSHAlongTrack(const char* path) {
  // Only the path is stored here, with null as empty text, and nothing is read from it.
  m_shAlongTrack = path != nullptr ? path : "";
  return true;
}

// Creates a scene under a new name from the configuration entry found by the configured name, or
// returns null if there is no such entry. Each call makes its own sections and functions, so two
// scenes built from one entry share none. Sections or functions that cannot be created are left
// out and the rest goes on.
CWorldScene* Base3dWorld::CreateScene(const char* configuredName, const char* newName,
                                      const WorldConfiguration& configuration) {
  const WorldConfiguration::Scene* config = configuration.Find(configuredName);
  if (config == nullptr) return nullptr;
  CWorldScene* scene = MemNew<CWorldScene>(configuredName, newName, config->classId);
  if (scene == nullptr) return nullptr;
  for (const WorldConfiguration::Section& sectionConfig : config->sections) {
    CWorldRenderSection* section = MemNew<CWorldRenderSection>(sectionConfig.name.c_str(), sectionConfig.classId);
    if (section == nullptr) continue;
    const auto bind = [&](const std::vector<std::string>& names, bool pre) {
      for (const std::string& functionName : names) {
        IRenderFunction* function = IRenderFunction::Create(KIV::Hash32(functionName.c_str()), functionName.c_str(), this);
        if (function == nullptr) continue;
        // The world keeps the reference from Create and releases it in ReleaseFunctions. The
        // section below only gets the pointer.
        m_functions.push_back(function);
        if (pre) section->AddPreFunction(function);
        else section->AddPostFunction(function);
      }
    };
    bind(sectionConfig.preFunctions, true);
    bind(sectionConfig.postFunctions, false);
    // The section goes into two lists: this one owns it, and the scene's list gives the drawing
    // order of the configuration.
    InsertSection(section);
    scene->AddSection(section);
  }
  m_scenes.push_back(scene);
  return scene;
}

// Returns the first scene created under the name, so a duplicate made later is hidden behind it.
CWorldScene* Base3dWorld::FindScene(KIV::uint64 nameId) const {
  for (CWorldScene* scene : m_scenes) {
    if (scene->GetNameId() == nameId) return scene;
  }
  return nullptr;
}

CWorldScene* Base3dWorld::FindScene(const char* name) const { return FindScene(KIV::Hash64(name != nullptr ? name : "")); }

CWorldScene* Base3dWorld::GetSceneAt(int index) const {
  return index >= 0 && index < GetSceneCount() ? m_scenes[static_cast<size_t>(index)] : nullptr;
}

// The search runs in address order, so which of several sections with the same name is found is
// not predictable.
CWorldRenderSection* Base3dWorld::FindRenderSection(KIV::uint64 nameId) const {
  for (CWorldRenderSection* section : m_sections) {
    if (section->GetNameId() == nameId) return section;
  }
  return nullptr;
}

CWorldRenderSection* Base3dWorld::FindRenderSection(const char* name) const {
  return FindRenderSection(KIV::Hash64(name != nullptr ? name : ""));
}

CWorldRenderSection* Base3dWorld::GetSectionAt(int index) const {
  return index >= 0 && index < GetSectionCount() ? m_sections[static_cast<size_t>(index)] : nullptr;
}

// Sets the mask for all sections of the kind, those of scenes included, and replaces the previous
// bits instead of adding to them.
void Base3dWorld::SetRenderSectionMask(KIV::uint32 classId, KIV::uint32 bits) {
  for (CWorldRenderSection* section : m_sections) {
    if (section->GetClassId() == classId) section->SetMask(bits);
  }
}

// Appends in address order and does not clear the list first.
void Base3dWorld::CollectSections(KIV::uint32 classId, std::vector<CWorldRenderSection*>& out) const {
  for (CWorldRenderSection* section : m_sections) {
    if (section->GetClassId() == classId) out.push_back(section);
  }
}

void Base3dWorld::EnableClipPlanes(bool on) {
  for (CWorldRenderSection* section : m_sections) section->EnableClipPlane(on);
}

// The world holds one reference for each entry. A camera added twice is listed twice and released
// twice.
bool Base3dWorld::AddCamera(KIV::CCamera* camera) {
  if (camera == nullptr) return false;
  camera->AddRef();
  m_cameras.push_back(camera);
  return true;
}

// The camera is returned without an extra reference, so a caller that keeps it past Terminate has
// to take its own.
KIV::CCamera* Base3dWorld::GetCurrentCamera(int index) const {
  return index >= 0 && index < GetNumberOfCameras() ? m_cameras[static_cast<size_t>(index)] : nullptr;
}

// A null object counts as success, and the second parameter has no effect: objects go into group
// 0.
bool Base3dWorld::TransferObject(KIV::CObject3d* object, int) {
  if (object == nullptr) return true;
  return GetObjects(0).Add(object);
}

// Releases only the cameras. Scenes, sections and environment stay until the destructor, which
// then finds the camera list empty.
void Base3dWorld::Terminate() {
  for (KIV::CCamera*& camera : m_cameras) KIV::SafeRelease(camera);
  m_cameras.clear();
  m_bTerminated = true;
}

// The caller must supply three floats. The counter rises even if the point is the same as before.
void Base3dWorld::SetFocusPoint(const float point[3]) {
  std::memcpy(m_focusPoint, point, sizeof m_focusPoint);
  ++m_focusUpdates;
}

void Base3dWorld::ApplyViewportSettings(int) {}

// Counts the call and leaves both arguments unchanged.
int Base3dWorld::Update(float&, float&) {
  ++m_updates;
  return 0;
}

void Base3dWorld::SyncRenderState() {
  ++m_syncs;
  // After the environment's values: the world settings write into their materials.
  if (m_pEnvironment != nullptr) m_pEnvironment->ApplyWorldSettings();
}

// Runs the scenes in creation order and the sections in the order of their scene, with pre
// functions before and post functions after the logged section. The call is counted even without a
// device, although nothing is drawn then.
int Base3dWorld::Render(KIV::CRenderDevice* device, void*, float) {
  ++m_renders;
  if (device == nullptr) return 0;
  // The headless passes draw once for all views; the view hooks still run view by view, the first
  // view last, so that what stays on the objects between frames is the first view's.
  const int views = m_splitScreen >= 2 ? 2 : 1;
  for (CWorldScene* scene : m_scenes) {
    if ((scene->GetMask() & 2u) == 0) continue;
    for (int view = views - 1; view >= 0; --view) scene->RunViewHooks(view);
    device->LogCall("Scene " + scene->GetName());
    for (int i = 0; i < scene->GetSectionCount(); ++i) {
      CWorldRenderSection* section = scene->GetSectionAt(i);
      // A section with an empty active mask is passed over together with its functions, not just
      // its own log entry.
      if (section->IsSkipped() || section->GetActiveMask() == 0) continue;
      for (IRenderFunction* function : section->GetPreFunctions()) function->Execute(device);
      device->LogCall("Section " + scene->GetName() + "/" + section->GetName());
      for (IRenderFunction* function : section->GetPostFunctions()) function->Execute(device);
    }
  }
  return 0;
}

}  // namespace RenderLib

namespace RenderLib {

namespace {
bool ReflectionBefore(const std::pair<KIV::CObject3d*, CThreadReflectionMatrix*>& entry, const KIV::CObject3d* object) {
  // std::less gives a total order for pointers to unrelated objects, which the plain operator does
  // not promise. The binary searches below need that order.
  return std::less<const KIV::CObject3d*>()(entry.first, object);
}
}  // namespace

// Keeps the list sorted by object, with one entry each. A second source for a listed object is
// ignored, so it has to be removed first to be replaced. The answer is 0 in all cases and does not
// tell whether an entry was added.
int Base3dWorld::AddDynamicReflection(KIV::CObject3d* object, CThreadReflectionMatrix* source) {
  if (object == nullptr || source == nullptr) return 0;
  auto at = std::lower_bound(m_dynamicReflections.begin(), m_dynamicReflections.end(), object, ReflectionBefore);
  if (at != m_dynamicReflections.end() && at->first == object) return 0;
  // The object is kept alive by this reference, but the source is not, so it must be removed here
  // before it is destroyed.
  object->AddRef();
  m_dynamicReflections.insert(at, {object, source});
  return 0;
}

// One source may serve several objects, so all its entries are dropped in a single pass. The
// remaining ones move forward in their old order, which keeps the list sorted: sources A, B, A, C
// without A become B, C.
void Base3dWorld::RemoveDynamicReflection(const CThreadReflectionMatrix* source) {
  if (source == nullptr) return;
  auto kept = m_dynamicReflections.begin();
  for (auto& entry : m_dynamicReflections) {
    if (entry.second == source) {
      KIV::SafeRelease(entry.first);
    } else {
      *kept++ = entry;
    }
  }
  // Cuts off the tail left behind by the move, whose entries were either released or already
  // copied forward.
  m_dynamicReflections.erase(kept, m_dynamicReflections.end());
}

CThreadReflectionMatrix* Base3dWorld::FindDynamicReflection(const KIV::CObject3d* object) const {
  // The search returns the first entry not before the object, which may be a different one, hence
  // the equality test that follows.
  auto at = std::lower_bound(m_dynamicReflections.begin(), m_dynamicReflections.end(), object, ReflectionBefore);
  return at != m_dynamicReflections.end() && at->first == object ? at->second : nullptr;
}

}  // namespace RenderLib
