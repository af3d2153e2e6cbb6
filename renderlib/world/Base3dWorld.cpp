/*
 * Builds a world of render sections, scenes, lights and cameras from an XML configuration and an
 * environment file, and carries it through its frames. Attach supplies the engine, the targets and
 * the command queues that Load and its sections use afterwards. Structural changes such as new
 * scenes, objects for the sections, masks, clearing and termination travel as commands, which
 * SyncRenderState runs between frames, or which run at once when there is no queue. A frame goes
 * Update, SyncRenderState, Render: the synchronisation copies the times Render uses and starts the
 * animation and palette work that later steps wait for. Shared objects are reference-counted,
 * while sections are owned by the world alone and pointed at by the scenes.
 */
#include "renderlib/world/Base3dWorld.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <functional>

#include "gamelibs/data/LayeredData.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/CachedCast.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/GVariant.h"
#include "kiv/meta/PropertyCollection.h"
#include "kiv/render/Camera.h"
#include "kiv/render/DirectionalLight.h"
#include "kiv/render/Effect.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/engine/Engine.h"
#include "kiv/threads/Event.h"
#include "kiv/threads/Thread.h"
#include "renderlib/RenderFunction.h"
#include "renderlib/scene/SortingPlugIns.h"
#include "renderlib/RenderLibLog.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/WorldRenderSection.h"
#include "renderlib/scene/WorldScene.h"
#include "renderlib/scene/EnvMapScene.h"
#include "renderlib/scene/SceneEnvSettings.h"
#include "renderlib/scene/Lighting.h"
#include "renderlib/world/WorldConfigXml.h"
#include "renderlib/passes/AfterEffectPasses.h"
#include "renderlib/passes/HeightmapPasses.h"
#include "renderlib/passes/PlanarShadowPass.h"
#include "renderlib/passes/SkyPasses.h"
#include "renderlib/passes/UtilityPasses.h"
#include "renderlib/passes/VisibilityPasses.h"
#include "renderlib/passes/WaterPasses.h"
#include "renderlib/world/HeightMap.h"
#include "genericlib/meta/DescribeClass.h"
#include <cstddef>
#include "gamelibs/resources/ThreadCommandManager.h"
#include <strings.h>
#include "genericlib/qa/OfficialQAMode.h"
#include "gamelibs/objects/LightProbeSet.h"
#include "kiv/render/Archive.h"
#include "kiv/render/Controller.h"
#include "kiv/render/TypeRegistry.h"
#include "renderlib/world/WorldOperations.h"
#include "renderlib/afx/ZL_AfterEffectsConfig.h"
#include "renderlib/afx/ZL_DepthInverter.h"
#include "renderlib/VignettingRenderSection.h"
#include "renderlib/passes/HeatDistortionPass.h"
#include "renderlib/ParticleToTextureRenderSection.h"

namespace RenderLib {

namespace {

// The world's persistent main command: the synchronisation step and the two further steps.
class Base3dWorldMainCmd : public CThreadCommand {
 public:
  explicit Base3dWorldMainCmd(Base3dWorld* world) : m_pWorld(world) {}
  bool Execute() override {
    m_pWorld->SyncStep();
    // False keeps the command in its queue, so the step runs again at the next synchronisation.
    // The one-shot commands below return true and are finished after one run.
    return false;
  }
  // The hooks follow SyncStep within one synchronisation, since SyncRenderState processes the
  // queue first and then runs its two phases. The palettes are therefore compiled from the
  // skeleton tables that SyncSkinning has just brought up to date.
  void RunFirstHook() override { m_pWorld->AnimationStep(); }
  void RunSecondHook() override { m_pWorld->SkinPaletteStep(); }

 private:
  Base3dWorld* m_pWorld;  // the queue dies with the world
};

// Carries a mask to the synchronisation point, so that sections and scenes with a queue behind
// them do not change their masks in the middle of an update or a render.
class SetEnabledAllCmd : public CThreadCommand {
 public:
  SetEnabledAllCmd(Base3dWorld* world, KIV::uint32 mask) : m_pWorld(world), m_mask(mask) {}
  bool Execute() override {
    m_pWorld->ApplyEnabledAll(m_mask);
    return true;
  }

 private:
  Base3dWorld* m_pWorld;
  KIV::uint32 m_mask;
};

// Holds a reference on the scene and on every camera that is not null until it is destroyed,
// because CreateScene drops its own scene reference right after queuing. The record is only
// pointed at, so the world's configuration must stay loaded until the command has run.
class AddSceneToWorldCmd : public CThreadCommand {
 public:
  AddSceneToWorldCmd(Base3dWorld* world, CWorldScene* scene, const sWorldSceneXML* record,
                     const std::vector<KIV::CCamera*>* cameras)
      : m_pWorld(world), m_pScene(scene), m_pRecord(record) {
    m_pScene->AddRef();
    if (cameras != nullptr) m_cameras = *cameras;
    for (KIV::CCamera* camera : m_cameras) {
      if (camera != nullptr) camera->AddRef();
    }
  }
  ~AddSceneToWorldCmd() override {
    for (KIV::CCamera*& camera : m_cameras) KIV::SafeRelease(camera);
    m_pScene->Release();
  }
  bool Execute() override { return m_pWorld->AddSceneToWorld(m_pScene, *m_pRecord, m_cameras); }

 private:
  Base3dWorld* m_pWorld;
  CWorldScene* m_pScene;
  const sWorldSceneXML* m_pRecord;  // the world's configuration
  std::vector<KIV::CCamera*> m_cameras;
};

// The entries arrive by move with one reference on each pre and post function, and the destructor
// gives those references back. The scene is held as well, since the command waits in the scene's
// queue for an unknown time.
class AddWRSectionsCmd : public CThreadCommand {
 public:
  AddWRSectionsCmd(CWorldScene* scene, std::vector<SceneSectionEntry>&& entries)
      : m_pScene(scene), m_entries(std::move(entries)) {
    m_pScene->AddRef();
  }
  ~AddWRSectionsCmd() override {
    for (SceneSectionEntry& entry : m_entries) {
      KIV::SafeRelease(entry.pre);
      KIV::SafeRelease(entry.post);
    }
    m_pScene->Release();
  }
  bool Execute() override {
    m_pScene->AddEntries(m_entries);
    return true;
  }

 private:
  CWorldScene* m_pScene;
  std::vector<SceneSectionEntry> m_entries;
};

// The objects of a 3D-object manager, one reference each (other kinds are skipped).
std::vector<KIV::CObject3d*> CopyObjects(KIV::CManagerBase* manager) {
  std::vector<KIV::CObject3d*> objects;
  if (manager == nullptr) return objects;
  objects.reserve(static_cast<size_t>(manager->GetCount()));
  for (int i = 0; i < manager->GetCount(); ++i) {
    auto* object = dynamic_cast<KIV::CObject3d*>(manager->GetObjectAt(i));
    if (object == nullptr) continue;
    // Whoever receives the list must release each entry. The commands do so in their destructors,
    // and RemoveResources does so after the objects have left the skinning.
    object->AddRef();
    objects.push_back(object);
  }
  return objects;
}

// User properties are looked up by the 64-bit hash of their name. DistributeObjects uses the same
// id to recognise the category entry while it walks an object's other properties.
constexpr KIV::uint64 kCategoryId = KIV::Hash64("KIV_Category");
// The scopes of the global parameters.
constexpr KIV::int32 kScopeStatic = 0;
// This value and kScopeStatic equal what ScopeOf returns for a dynamic and a static category, so
// BindGlobalParameters compares them directly. Change them together.
constexpr KIV::int32 kScopeDynamic = 1;
constexpr KIV::int32 kScopeAll = 2;

// The text of the object's "KIV_Category" property, empty when it has none.
std::string CategoryOf(const KIV::CObject3d* object) {
  const KIV::GVariant* value = object->FindUserProperty(kCategoryId);
  // A category property that is not a string counts as no category at all, so its object is
  // treated like one that lacks the property.
  if (value == nullptr || value->GetType() != KIV::kVariantString) return std::string();
  return value->GetString().c_str();
}

// Hands a copy of the transferred objects to the world's sections at the synchronisation point.
class TransferResourcesCmd : public CThreadCommand {
 public:
  // The objects are copied now because the caller's manager may be gone when the command runs:
  // TransferObject, for one, passes a manager that lives on its own stack.
  TransferResourcesCmd(Base3dWorld* world, KIV::CManagerBase* objects)
      : m_pWorld(world), m_objects(CopyObjects(objects)) {}
  ~TransferResourcesCmd() override {
    for (KIV::CObject3d*& object : m_objects) KIV::SafeRelease(object);
  }
  bool Execute() override {
    // With no saved categories, DistributeObjects reads each object's category at the moment the
    // command runs.
    m_pWorld->DistributeObjects(m_objects, false, nullptr);
    return true;
  }

 private:
  Base3dWorld* m_pWorld;  // the queue dies with the world
  std::vector<KIV::CObject3d*> m_objects;
};

// Takes the removed objects out of the world's sections; their categories are read when the
// removal is asked for (the objects may lose their properties before the synchronisation point).
class RemoveResourcesCmd : public CThreadCommand {
 public:
  RemoveResourcesCmd(Base3dWorld* world, KIV::CManagerBase* objects)
      : m_pWorld(world), m_objects(CopyObjects(objects)) {
    // Entry i is the category of m_objects[i]. DistributeObjects indexes both lists with the same
    // number, so they must keep the same length and order.
    m_categories.reserve(m_objects.size());
    for (const KIV::CObject3d* object : m_objects) m_categories.push_back(CategoryOf(object));
  }
  ~RemoveResourcesCmd() override {
    for (KIV::CObject3d*& object : m_objects) KIV::SafeRelease(object);
  }
  bool Execute() override {
    m_pWorld->DistributeObjects(m_objects, true, &m_categories);
    return true;
  }

 private:
  Base3dWorld* m_pWorld;
  std::vector<KIV::CObject3d*> m_objects;
  std::vector<std::string> m_categories;
};

// An asynchronous move of resources: adopted at a synchronisation, it moves its copies of the
// managers at the queue's next first further step and leaves at the synchronisation after that.
class AsyncResourcesCmd : public CThreadCommand {
 public:
  // The slots follow the argument order of TransferResources and RemoveResources: slot 0 holds the
  // objects, slot 6 the animators and slot 7 the skeletons, an argument both methods leave unnamed
  // and unused.
  static constexpr int kManagers = 8;
  AsyncResourcesCmd(Base3dWorld* world, bool remove, KIV::CManagerBase* const managers[kManagers])
      : m_pWorld(world), m_bRemove(remove) {
    for (int i = 0; i < kManagers; ++i) {
      // Absent and empty managers both leave a null copy, so the later move receives null in their
      // place.
      if (managers[i] == nullptr || managers[i]->IsEmpty()) continue;
      m_copies[i] = MemNew<KIV::TManager<KIV::NamedObject>>();
      if (m_copies[i] == nullptr) continue;
      for (int k = 0; k < managers[i]->GetCount(); ++k) m_copies[i]->AddObject(managers[i]->GetObjectAt(k));
    }
  }
  ~AsyncResourcesCmd() override {
    for (KIV::TManager<KIV::NamedObject>*& copy : m_copies) {
      MemDelete(copy);
      copy = nullptr;
    }
  }
  bool Execute() override { return m_bDone; }
  void RunFirstHook() override {
    // The hook may be called again before the next Execute removes the command. Without this test
    // the resources would be moved, counted and handed to the sections a second time.
    if (m_bDone) return;
    KIV::CManagerBase* m[kManagers];
    for (int i = 0; i < kManagers; ++i) m[i] = m_copies[i];
    if (m_bRemove) {
      m_pWorld->RemoveResources(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7]);
    } else {
      m_pWorld->TransferResources(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7]);
    }
    m_bDone = true;
  }

 private:
  Base3dWorld* m_pWorld;
  bool m_bRemove;
  bool m_bDone = false;
  KIV::TManager<KIV::NamedObject>* m_copies[kManagers] = {};
};

// Returns 1 when there is nothing to move and when the move is queued or done at once, and -1 when
// the command cannot be allocated. The command is added as persistent because its work sits in a
// hook and not in Execute.
int QueueAsync(Base3dWorld* world, ThreadCommandManager* queue, bool remove, KIV::CManagerBase* const managers[8]) {
  bool any = false;
  for (int i = 0; i < 8; ++i) any |= managers[i] != nullptr && !managers[i]->IsEmpty();
  if (!any) return 1;
  auto* command = MemNew<AsyncResourcesCmd>(world, remove, managers);
  if (command == nullptr) return -1;
  // The queue may be held with the render, which would take the command a frame early.
  KIV::CEngine::FinishHeldRender();
  if (queue != nullptr && queue->AddCommand(command, ThreadCommandManager::kPersistent)) return 1;
  // Before Attach (or on a finished queue) the move happens at once.
  command->RunFirstHook();
  // A command that the queue refused still belongs to the caller and must be deleted here, whereas
  // an accepted one belongs to the queue.
  MemDelete(command);
  return 1;
}

// The world empties itself at the synchronisation point, where nothing renders or runs a task.
class ClearWorldCmd : public CThreadCommand {
 public:
  explicit ClearWorldCmd(Base3dWorld* world) : m_pWorld(world) {}
  bool Execute() override {
    m_pWorld->ApplyClear();
    return true;
  }

 private:
  Base3dWorld* m_pWorld;
};

// Terminate queues this right behind a ClearWorldCmd, so FinishShutdown finds a world that has
// already been emptied.
class TerminateWorldCmd : public CThreadCommand {
 public:
  explicit TerminateWorldCmd(Base3dWorld* world) : m_pWorld(world) {}
  bool Execute() override {
    m_pWorld->FinishShutdown();
    return true;
  }

 private:
  Base3dWorld* m_pWorld;
};

// A dynamic reflection joins the world's table at the synchronisation point.
class AddDynamicReflectionCmd : public CThreadCommand {
 public:
  AddDynamicReflectionCmd(Base3dWorld* world, KIV::CObject3d* object, CThreadReflectionMatrix* source)
      : m_pWorld(world), m_pObject(object), m_pSource(source) {
    m_pObject->AddRef();
  }
  ~AddDynamicReflectionCmd() override { KIV::SafeRelease(m_pObject); }
  bool Execute() override {
    m_pWorld->ApplyAddDynamicReflection(m_pObject, m_pSource);
    return true;
  }

 private:
  Base3dWorld* m_pWorld;
  KIV::CObject3d* m_pObject;
  // Unlike the object, the source is not counted. It must stay alive until a removal for it has
  // been carried out, because the world's table keeps the same plain pointer.
  CThreadReflectionMatrix* m_pSource;
};

// The source serves only as a key that is compared with the table's entries. It is not read, so no
// reference to it is needed.
class RemoveDynamicReflectionCmd : public CThreadCommand {
 public:
  RemoveDynamicReflectionCmd(Base3dWorld* world, const CThreadReflectionMatrix* source)
      : m_pWorld(world), m_pSource(source) {}
  bool Execute() override {
    m_pWorld->ApplyRemoveDynamicReflection(m_pSource);
    return true;
  }

 private:
  Base3dWorld* m_pWorld;
  const CThreadReflectionMatrix* m_pSource;
};

// Declared early because the world's destructor calls it. The definition stands with the
// light-probe code.
void DestroyProbeSet(LightProbeSet* set);

// Runs the command on the queue, or at once without one.
void QueueOrRun(ThreadCommandManager* queue, CThreadCommand* command) {
  // A failed allocation arrives here as null and the request is dropped. RemoveResources also
  // passes null when none of the world's objects leave.
  if (command == nullptr) return;
  // The queue may be held with the render, which would take the command a frame early.
  KIV::CEngine::FinishHeldRender();
  if (queue != nullptr && queue->AddCommand(command, ThreadCommandManager::kOneShot)) return;
  command->Execute();
  MemDelete(command);
}

// Creates the function registered under the hash of the name. A null or empty name means that no
// function is wanted and gives null. The caller owns one reference to the result and must release
// it.
IRenderFunction* MakeRenderFunction(const char* name, Base3dWorld* world) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  return IRenderFunction::Create(KIV::Hash32(name), name, world);
}

}  // namespace

namespace {
// Zero means that nothing was set, and StartSchedulers then asks the platform for its processor
// count. The value is shared by all worlds and read when a world starts its schedulers, so a later
// change does not reach a world already built.
std::atomic<KIV::uint32> g_schedulerProcessors{0};
constexpr const char* kLowResEffect = "Media\\Shaders\\LowResMaterial.fx";
}

// Lists processor numbers from the highest down to 0, one for each worker. A count of 4 gives 3,
// 2, 1, 0, while counts of 0 and 1 both give a single 0, so the list is not empty.
std::vector<KIV::uint32> Base3dWorld::SchedulerProcessors(KIV::uint32 processorCount) {
  const KIV::uint32 n = processorCount < 2 ? 1 : processorCount;
  std::vector<KIV::uint32> list;
  list.reserve(n);
  // The test looks at i before the decrement, so 0 is still pushed and the loop ends without using
  // a wrapped unsigned number.
  for (KIV::uint32 i = n; i-- > 0;) list.push_back(i);
  return list;
}

void Base3dWorld::SetSchedulerProcessorCount(KIV::uint32 count) { g_schedulerProcessors.store(count); }

// Both pools get one worker for each processor in the list. The second pool runs at the lowest
// priority, so its tasks give way to those of the first where they compete for a processor.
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

// Without a running pool the task runs on the calling thread before this returns, so a caller must
// not hold a lock the task needs. With a pool the argument has to stay valid until the task has
// ended.
void Base3dWorld::RunOrScheduleTask(KIV::CScheduler::TaskFunction task, void* argument) {
  if (task == nullptr) return;
  if (m_bSchedulersStarted && m_scheduler.IsInitialized()) {
    m_scheduler.PushTask(task, argument);
  } else {
    task(argument);
  }
}

// The kinds have to be registered before a configuration is loaded, because CreateRenderSection
// and CreateScene look them up by class id and give up on an unknown one. The height map starts as
// a NullHeightMap, and SetHeightMap refuses null, so a map once set stays set until the
// destructor.
Base3dWorld::Base3dWorld(const char* name) : KIV::CWorld(name) {
  StartSchedulers();
  // The section kinds built so far, once per process.
  RegisterSorters();
  RegisterUtilityPasses();
  RegisterAfterEffectPasses();
  RegisterVisibilityPasses();
  RegisterHeightmapPasses();
  RegisterSkyPasses();
  RegisterPlanarShadowPass();
  RegisterSceneKinds();
  m_pHeightMap = KIV::NewObject<NullHeightMap>();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Ties each property name to a field by its offset and size. A field that is renamed or changes
// its type must be changed here as well, or readers by property name would see the wrong bytes.
KIV::Metadata::Class* Base3dWorld::EngrabberData::GetMetadata() {
  using C = EngrabberData;
  return DescribeClass<C, 6, kNotCreatable>({"Base3DWorld_EngrabberData"}, [](ClassProperties& p) {
    p.Add<GInt>("CameraIndex", offsetof(C, CameraIndex), sizeof(C::CameraIndex));
    p.Add<GVector3>("Position", offsetof(C, Position), sizeof(C::Position));
    p.Add<GVector3>("Direction", offsetof(C, Direction), sizeof(C::Direction));
    p.Add<GVector3>("Interest", offsetof(C, Interest), sizeof(C::Interest));
    p.Add<GReal>("DegFocal", offsetof(C, DegFocal), sizeof(C::DegFocal));
    p.Add<GReal>("RadFocal", offsetof(C, RadFocal), sizeof(C::RadFocal));
  });
}
#pragma GCC diagnostic pop

// Feeds the debug camera with one viewport camera or with all of them. With two cameras, index 1
// feeds camera 1 alone, while -1 or 5 feeds cameras 0 and 1. The data is refreshed just while the
// debug camera is active, and the field of view comes from the first camera fed.
void Base3dWorld::FeedDebugCamera(float frameTime) {
  const int cameras = GetNumberOfCameras();
  if (cameras == 0) return;
  // One camera when the index names one, else every camera.
  const int index = m_engrabberData.CameraIndex;
  const int first = index >= 0 && index < cameras ? index : 0;
  const int last = index >= 0 && index < cameras ? index : cameras - 1;
  for (int i = first; i <= last; ++i) m_debugCamera.Update(GetCurrentCamera(i), frameTime);
  if (!m_debugCamera.IsActive()) return;
  const KIV::GMatrix& view = m_debugCamera.GetMatrix();
  EngrabberData& data = m_engrabberData;
  // Row 3 of the matrix is the position and row 2 the forward axis. Their sum, the interest, is a
  // point on the line of sight one axis length ahead of the camera.
  data.Position = {view.m[3][0], view.m[3][1], view.m[3][2]};
  data.Direction = {view.m[2][0], view.m[2][1], view.m[2][2]};
  data.Interest = {data.Position.x + data.Direction.x, data.Position.y + data.Direction.y,
                   data.Position.z + data.Direction.z};
  if (KIV::CCamera* camera = GetCurrentCamera(first)) {
    data.DegFocal = camera->GetVerticalFOVDeg();
    data.RadFocal = camera->GetVerticalFOVRad();
  }
}

void Base3dWorld::SetHeightMap(IHeightMap* heightMap) {
  if (heightMap == nullptr) return;
  // The new reference is taken before the old one is dropped, so setting the map that is already
  // set cannot destroy it.
  heightMap->AddRef();
  KIV::SafeRelease(m_pHeightMap);
  m_pHeightMap = heightMap;
}

Base3dWorld::~Base3dWorld() {
  // The metadata registry points at the environment object, so its entry has to go before the
  // object is destroyed.
  UnpublishEnvironment();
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
  KIV::SafeRelease(m_pGlobalTexture);
  KIV::SafeRelease(m_pHeightMap);
  ReleaseFunctions();
  ReleaseLights();
  // The queued commands hold the scenes: they go first.
  for (ThreadCommandManager*& queue : m_pQueues) {
    if (queue == nullptr) continue;
    queue->ClearAll();
    MemDelete(queue);
    queue = nullptr;
  }
  for (auto& entry : m_sceneMap) entry.second->Release();
  m_sceneMap.clear();
  for (CWorldScene* scene : m_scenes) scene->Release();
  m_scenes.clear();
  // Tasks the passes (and the animation step) pushed may still use them.
  m_scheduler.WaitForEndOfAllTasks();
  MemDelete(m_pAnimationEvent);
  m_pAnimationEvent = nullptr;
  // ClearSkinning may wait on m_pSkinPaletteEvent, so the event is deleted after it and not
  // before.
  ClearSkinning();
  m_skinControllers.RemoveAll();
  MemDelete(m_pSkinPaletteEvent);
  m_pSkinPaletteEvent = nullptr;
  DestroyProbeSet(m_pLightProbes);
  m_pLightProbes = nullptr;
  if (m_pSourceWorld != nullptr) m_pSourceWorld->Release();
  m_pSourceWorld = nullptr;
  if (m_pLowResMaterial != nullptr) m_pLowResMaterial->Release();
  m_pLowResMaterial = nullptr;
  // The scenes' entries hold plain pointers to the sections, and the scheduler's tasks may use
  // them. Both are finished above, which is why the sections are deleted last.
  for (CWorldRenderSection* section : m_sections) MemDelete(section);
}

int Base3dWorld::Initialize(int viewportCount) {
  if (viewportCount < 0) viewportCount = 0;
  // The record list grows but does not shrink. Going from four viewports to two keeps four
  // records, and m_viewportCount alone limits access. Growth may move the records, so pointers
  // taken from GetViewportRecord earlier must not be used afterwards.
  if (static_cast<size_t>(viewportCount) > m_viewports.size()) m_viewports.resize(static_cast<size_t>(viewportCount));
  m_viewportCount = viewportCount;
  if (m_focusDistances.size() < m_viewports.size()) m_focusDistances.resize(m_viewports.size(), 0.0f);
  RegisterGlobalParameters();
  return 1;
}

ViewportRecord* Base3dWorld::GetViewportRecord(int viewport) {
  // The test uses the current viewport count and not the size of the list, so records left from a
  // larger set-up read as absent.
  return viewport >= 0 && viewport < m_viewportCount ? &m_viewports[static_cast<size_t>(viewport)] : nullptr;
}

void Base3dWorld::SetViewportFactor(int viewport, float factor) {
  if (ViewportRecord* record = GetViewportRecord(viewport)) record->viewportFactor = factor;
}

void Base3dWorld::OnViewportCut(int viewport) {
  if (ViewportRecord* record = GetViewportRecord(viewport)) ++record->cuts;
}

// Keeps the two pointers without copying what they point at. They must stay valid until
// ApplyViewportSettings has used them in the next synchronisation step that has rendering on,
// after which they are reset to null. A second call before that replaces the first.
void Base3dWorld::SetViewportPendingSettings(int viewport, const CZL_AfterEffectsConfig* afterEffects,
                                             const KIV::CGrowableArray<CZL_AfterEffectsConfig>* sceneSettings) {
  ViewportRecord* record = GetViewportRecord(viewport);
  if (record == nullptr) return;
  record->pendingAfterEffects = afterEffects;
  record->pendingSceneSettings = sceneSettings;
}

// Leaves m_pLowResMaterial null when the material or its effect cannot be made. LoadConfiguration
// calls this before it creates the sections, because CreateRenderSection hands the material to
// those whose record asks for it.
void Base3dWorld::CreateLowResMaterial() {
  if (m_pLowResMaterial != nullptr) m_pLowResMaterial->Release();
  m_pLowResMaterial = nullptr;
  KIV::CRenderDevice* device = m_pEngine != nullptr ? m_pEngine->GetRenderDevice() : nullptr;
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
  effect->Release();
  material->SetTechniqueByName("Generic");
  m_pLowResMaterial = material;
}

void Base3dWorld::SetSourceWorld(KIV::CWorld* world) {
  WaitForAnimation();  // the task animates the current source world
  // The reference is taken before the previous world is released, so setting the current source
  // world again does not destroy it.
  if (world != nullptr) world->AddRef();
  KIV::CWorld* previous = m_pSourceWorld;
  m_pSourceWorld = world;
  if (previous != nullptr) previous->Release();
  if (world != nullptr) {
    KIV::TManager<KIV::CAnimator>& animators = world->GetAnimators();
    for (int i = 0; i < animators.GetSize(); ++i) {
      KIV::CAnimator* animator = animators.GetAt(i);
      const KIV::uint32 flags = animator->GetPlayFlags();
      // An animator that already has play flags is restarted with them, and one that has none is
      // started with flag 1.
      animator->Play(static_cast<int>(flags != 0 ? flags : 1u));
    }
  }
  for (CWorldScene* scene : m_scenes) scene->ReleaseVisibility();
  LoadSatelliteShadowTiles();
}

// Turns the source world's satellite shadow properties into tiles for the dynamic objects' shadow
// map: one tile over the whole area, or a square grid of n by n tiles. The old tiles are cleared
// first, so each early return leaves the map without tiles.
void Base3dWorld::LoadSatelliteShadowTiles() {
  m_dynamicShadowData.tiles.clear();
  const KIV::PropertyCollection* properties = m_pSourceWorld != nullptr ? m_pSourceWorld->GetProperties() : nullptr;
  if (properties == nullptr) return;
  float inf[3] = {0.0f, 0.0f, 0.0f}, sup[3] = {0.0f, 0.0f, 0.0f};
  const KIV::GVariant* low = properties->Find("SatelliteShadowInfVertex");
  const KIV::GVariant* high = properties->Find("SatelliteShadowSupVertex");
  // Both corners must be present with all three components. Otherwise there is no area to map and
  // no tile is added.
  if (low == nullptr || high == nullptr || low->GetVector(inf, 3) < 3 || high->GetVector(sup, 3) < 3) return;
  float sx = sup[0] - inf[0], sz = sup[2] - inf[2];
  // The negated comparison also catches a value that is not a number. An extent of at least 1
  // keeps the reciprocal scales below finite.
  if (!(sx > 1.0f)) sx = 1.0f;
  if (!(sz > 1.0f)) sz = 1.0f;
  const SceneEnvSettings::SShadowParams defaults;
  // Without an environment the intensity comes from the default values of the shadow settings. The
  // byte becomes a fraction, so 255 gives 1 and 51 gives 0.2.
  const SceneEnvSettings::SShadowParams& shadow = m_pEnvironment != nullptr ? m_pEnvironment->m_sShadowSettings : defaults;
  const float intensity = static_cast<float>(shadow.ShadowColorIntensity) / 255.0f;
  // A name the world does not hold falls back on the device's placeholder.
  auto texture = [this](const char* name) -> KIV::ITexture* {
    const KIV::uint64 id = KIV::Hash64(name);
    // The world's own texture wins over one of the same name in the source world, which is
    // searched second.
    KIV::TManager<KIV::ITexture>& textures = GetTextures();
    for (int i = 0; i < textures.GetSize(); ++i) {
      if (textures.GetAt(i)->GetNameId() == id) return textures.GetAt(i);
    }
    KIV::TManager<KIV::ITexture>& source = m_pSourceWorld->GetTextures();
    for (int i = 0; i < source.GetSize(); ++i) {
      if (source.GetAt(i)->GetNameId() == id) return source.GetAt(i);
    }
    KIV::CRenderDevice* device = m_pEngine != nullptr ? m_pEngine->GetRenderDevice() : nullptr;
    return device != nullptr ? device->GetPlaceholderTexture() : nullptr;
  };
  auto tile = [&](const char* name, float x0, float z0, float w, float d) {
    KIV::StaticShadowmapForDynamicsData::Tile t;
    t.texture = texture(name);
    t.scaleOffset[0] = x0;
    t.scaleOffset[1] = z0;
    t.scaleOffset[2] = 1.0f / w;
    t.scaleOffset[3] = 1.0f / d;
    t.rect[0] = x0;
    t.rect[1] = z0;
    t.rect[2] = x0 + w;
    t.rect[3] = z0 + d;
    t.intensity = intensity;
    m_dynamicShadowData.AddTile(t);
  };
  // A single texture takes precedence: when this property is a string, the split count is not
  // looked at.
  if (const KIV::GVariant* single = properties->Find("SatelliteShadowTexture");
      single != nullptr && single->GetType() == KIV::kVariantString) {
    tile(single->GetString().c_str(), inf[0], inf[2], sx, sz);
    return;
  }
  const KIV::GVariant* splits = properties->Find("SatelliteShadowTextureSplits");
  if (splits == nullptr) return;
  // A count of 0 adds no tile, because neither loop below runs and the tile sizes go unused.
  const KIV::uint32 n = splits->GetUInt();
  if (n > kMaxSatelliteSplits) {
    RenderLibLog().Warning("world %s: %u satellite shadow splits a side are too many (at most %u): no tile", GetName(),
                           n, kMaxSatelliteSplits);
    return;
  }
  // Example: corners (0, 0, 0) and (100, 0, 200) with 2 splits give w = 50 and d = 100. Tile 1_0
  // then starts at x 50, z 0 and ends at x 100, z 100, with scales 0.02 and 0.01. The first number
  // in a tile's name counts along x, the second along z.
  const float w = sx / static_cast<float>(n), d = sz / static_cast<float>(n);
  for (KIV::uint32 i = 0; i < n; ++i) {
    for (KIV::uint32 j = 0; j < n; ++j) {
      char name[64];
      std::snprintf(name, sizeof name, "SatelliteShadowTexture_%u_%u", i, j);
      tile(name, inf[0] + static_cast<float>(i) * w, inf[2] + static_cast<float>(j) * d, w, d);
    }
  }
}

// Rebuilds the table from the world's textures, sorted by id and without duplicates. An id with no
// texture is skipped, and the neutral table joins whatever the caller asked for. The entries are
// plain pointers, so the table has to be set again when its textures leave the world.
void Base3dWorld::SetColorTables(const std::vector<KIV::uint64>& ids) {
  m_colorTables.clear();
  const auto enter = [this](KIV::uint64 id) {
    KIV::TManager<KIV::ITexture>& textures = GetTextures();
    KIV::ITexture* texture = nullptr;
    for (int i = 0; i < textures.GetSize() && texture == nullptr; ++i) {
      if (textures.GetAt(i)->GetNameId() == id) texture = textures.GetAt(i);
    }
    if (texture == nullptr) return;
    auto it = std::lower_bound(m_colorTables.begin(), m_colorTables.end(), id,
                               [](const std::pair<KIV::uint64, KIV::ITexture*>& e, KIV::uint64 key) { return e.first < key; });
    if (it != m_colorTables.end() && it->first == id) {
      it->second = texture;
    } else {
      m_colorTables.insert(it, {id, texture});
    }
  };
  for (KIV::uint64 id : ids) enter(id);
  enter(KIV::Hash64("NeutralRGBTable"));
}

KIV::ITexture* Base3dWorld::GetColorTable(KIV::uint64 id) const {
  for (const auto& entry : m_colorTables) {
    if (entry.first == id) return entry.second;
  }
  return nullptr;
}

namespace {
HeatDistortionRenderSection* FindFirstHeatPass(const std::vector<CWorldRenderSection*>& sections) {
  for (CWorldRenderSection* section : sections) {
    if (auto* heat = dynamic_cast<HeatDistortionRenderSection*>(section)) return heat;
  }
  return nullptr;
}
}  // namespace

// The list is ordered by address, not by file order or drawing order; the order of the passes
// lives in the scenes' entries. The heat pass is looked up again because the new section may come
// before the one found so far.
void Base3dWorld::InsertSection(CWorldRenderSection* section) {
  m_sections.insert(std::lower_bound(m_sections.begin(), m_sections.end(), section), section);
  m_pHeatPass = FindFirstHeatPass(m_sections);
}

// Turns one XML record into a section that the world owns, or returns null and leaves nothing
// behind. The caller must not delete the result. The configuration and the low-resolution material
// have to be in place already, since both are read here.
CWorldRenderSection* Base3dWorld::CreateRenderSection(const sWorldRenderSectionXML& record) {
  KIV::uint32 classId = static_cast<KIV::uint32>(record.ClassId);
  const char* name = record.WRSectionName != nullptr ? record.WRSectionName : "";
  // 1. Classes that make no section here; the final copy is the upscaler or a plain blit.
  if (classId == kNoSectionClassId) return nullptr;
  if (classId == kUpscalerClassId && !m_bUpscaling) return nullptr;
  // From here on the local classId counts and not the record's. A final copy is thus created,
  // logged and compared with the switches as the kind it has become.
  if (classId == kFinalCopyClassId) classId = m_bUpscaling ? kUpscalerClassId : kBlitToViewportClassId;
  // 2. Passes of other platforms.
  if (!record.ExistsOnThisPlatform()) return nullptr;
  // 3. The kind, its plug-in and its sorter.
  CWorldRenderSection* section = CWorldRenderSection::GetRegistry()->Create(classId);
  if (section == nullptr) {
    RenderLibLog().Warning("render section %s: no section kind 0x%08X", name, classId);
    return nullptr;
  }
  // An after-effect whose world switch is off starts disabled.
  if (auto* afterEffect = dynamic_cast<IAfterEffectRenderSection*>(section)) {
    struct KindSwitch {
      KIV::uint32 classId;
      int which;
    };
    static constexpr KindSwitch kSwitches[] = {
        {SectionClass::kFog, kSwitchFog},       {SectionClass::kDepthOfField, kSwitchDepthOfField},
        {SectionClass::kWaterDrop, kSwitchWaterDrops}, {SectionClass::kBloom, kSwitchBloom},
        {SectionClass::kAfxMixer, kSwitchMixer}, {SectionClass::kMotionBlur, kSwitchMotionBlur},
        {SectionClass::kRain, kSwitchRain}};
    // Only the kinds in the table have a world switch. Any other after-effect keeps the state it
    // was created with.
    for (const KindSwitch& entry : kSwitches) {
      if (entry.classId == classId && !GetAfterEffectSwitch(entry.which)) afterEffect->SetDisabled(true);
    }
  }
  // A record without a Sorting value gets the sort plug-in with sorter 0, and its SortingFunctor
  // is ignored even when it is set.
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
  // Asks for both bits. Elsewhere in the world and its scenes bit 0 lets the update work run and
  // bit 1 the rendering, as the tests in Update, AnimationStep, SyncStep and Render show.
  section->SetMask(3);
  section->SetFovOverride(record.EnableFovOverride);
  section->SetLightingCategory(record.LightingCategory.ToUInt64());
  section->SetMipmapBias(record.GetMipmapBias(m_fDefaultMipmapBias));
  section->SetRepeatMode(static_cast<KIV::int32>(record.RepeatMode));
  if (record.EnableLowResMaterial) section->SetOverrideMaterial(m_pLowResMaterial, record.EnableGammaOnLowRes);
  section->SetLowQualityModels(record.EnableLowQualityModels);
  section->SetLowQualityDistanceSquared(record.GetLowQualityDistanceSquared());
  if (record.LowQualityLODFlag != nullptr && record.LowQualityLODFlag[0] != '\0') {
    section->SetLowQualityLODFlag(KIV::Hash64(record.LowQualityLODFlag));
  }
  section->SetCastCategory(CastCategory::FromName(record.ObjectFilter));
  section->SetLowQualityShading(record.EnableLowQualityShading);
  section->SetHDREncoding(record.EnableHDREncoding);
  // 5. Render-state overrides.
  std::vector<RenderStateItem> states;
  record.BuildRenderStates(states);
  section->SetRenderStates(states);
  // 6. Alpha masking: the motion blur takes the switch as is; any other kind only with separate
  // alpha blending on, and then with its two alpha blend values (the last override of each wins).
  if (classId == kMotionBlurClassId) {
    section->SetAlphaMask(record.AlphaMask);
  } else if (record.AlphaMask) {
    // Example: overrides 37 = 1, 38 = 5 and 39 = 6 give SetAlphaMask(true, 5, 6). A missing 38 or
    // 39 leaves its value at 0, and without a non-zero 37 the section gets no mask although the
    // record asks for one.
    bool separate = false;
    KIV::uint32 values[2] = {0, 0};
    for (const RenderStateItem& item : states) {
      if (item.state == 37) separate = item.value != 0;
      if (item.state == 38) values[0] = item.value;
      if (item.state == 39) values[1] = item.value;
    }
    if (separate) section->SetAlphaMask(true, values[0], values[1]);
  }
  // 7. Initialisation, then the section list and the flag names.
  KIV::CRenderDevice* device = m_pEngine != nullptr ? m_pEngine->GetRenderDevice() : nullptr;
  if (section->Initialize(device, this) == -1) {
    RenderLibLog().Warning("render section %s (0x%08X) cannot be used", name, classId);
    // The section has not entered any list yet, so deleting it here leaves no pointer behind.
    MemDelete(section);
    return nullptr;
  }
  InsertSection(section);
  RenderLibLog().Info("render section %s: kind 0x%08X", name, classId);
  for (int i = 0; i < record.ObjectFlag.Count(); ++i) {
    const char* flag = record.ObjectFlag[i].c_str();
    // The key is stored in lower case because GetSectionsByFlag lowers the flag it is asked for.
    // The configuration is asked with the spelling of the record.
    std::string key(flag);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    m_sectionsByFlag.emplace_back(key, section);
    if (m_pWorldConfig == nullptr || key == "undefined") continue;
    // The dynamic and the static test are independent, so a section whose flags name both sorts of
    // category renders both sorts of object.
    if (m_pWorldConfig->IsDynamicCategory(flag)) {
      section->SetRendersDynamicObjects(true);
      section->AttachLighting(this);
    }
    if (m_pWorldConfig->IsStaticCategory(flag)) section->SetRendersStaticObjects(true);
  }
  return section;
}

// Adds to the list without clearing it, so a caller that reuses a vector has to clear it first.
// The comparison ignores case. A section whose record names the same flag twice is added twice.
void Base3dWorld::GetSectionsByFlag(const char* flag, std::vector<CWorldRenderSection*>& out) const {
  if (flag == nullptr) return;
  std::string key(flag);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& entry : m_sectionsByFlag) {
    if (entry.first == key) out.push_back(entry.second);
  }
}

void Base3dWorld::ReleaseFunctions() {
  for (IRenderFunction*& function : m_functions) KIV::SafeRelease(function);
  m_functions.clear();
}

void Base3dWorld::Attach(KIV::CEngine* engine, PrivateRenderTargetManager* targets) {
  m_pEngine = engine;
  m_pTargets = targets;
  m_debugCamera.m_pInputManager = engine != nullptr ? engine->GetInputManager() : nullptr;
  // A second call replaces the engine and the targets but keeps the existing queues and their
  // commands. Queue 0 is the world's and queue 1 the scenes'.
  if (m_pQueues[0] != nullptr) return;
  m_pQueues[0] = MemNew<ThreadCommandManager>();
  m_pQueues[1] = MemNew<ThreadCommandManager>();
  if (m_pQueues[0] == nullptr) return;
  auto* main = MemNew<Base3dWorldMainCmd>(this);
  // The main command must be in queue 0 for SyncStep, AnimationStep and SkinPaletteStep to run,
  // because SyncRenderState calls none of them directly once this queue exists.
  if (main != nullptr && !m_pQueues[0]->AddCommand(main, ThreadCommandManager::kPersistent)) MemDelete(main);
}

// Keeps copies of the arguments, so the caller's strings need not outlive the call. The
// split-screen number is stored as given, while the configuration gets at least one viewport: 0
// and 1 both give one, 4 gives four.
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
  // Example: "Env\Night_Env.xml" gives "Night_Env". The folder is removed before the extension, so
  // a dot in a folder name cannot cut the file name, and just the last extension goes: "a.b.xml"
  // gives "a.b".
  std::string name(file);
  const size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

}  // namespace

// Publishes the settings as the world's entry name followed by ".EnvSettings". LoadEnvironment
// calls this when that name may still be empty, and LoadConfiguration calls it again once the
// configuration has supplied it. The entry is remembered only if the registry took it, so nothing
// else is removed later.
void Base3dWorld::RegisterEnvironmentSettings() {
  UnpublishEnvironment();
  if (m_pEnvironment == nullptr || m_worldEntryName.empty()) return;
  const std::string name = m_worldEntryName + ".EnvSettings";
  if (KIV::MetadataRegistry::AddEntry(name.c_str(), m_pEnvironment, SceneEnvSettings::GetMetadata())) {
    m_environmentEntry = name;
  }
}

void Base3dWorld::UnpublishEnvironment() {
  // An empty name means that nothing is published, which makes repeated calls harmless.
  if (m_environmentEntry.empty()) return;
  KIV::MetadataRegistry::RemoveEntry(m_environmentEntry.c_str());
  m_environmentEntry.clear();
}

// Builds new settings before it gives up the old ones, so a file that yields nothing leaves the
// world with its former settings, although the stored file name and tag are then empty. A null or
// empty file name changes nothing at all.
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
    for (CWorldRenderSection* section : m_sections) section->AttachLighting(this);
    return;
  }
  // The order matters: the registry entry points at the settings that the next line destroys, and
  // the new ones are published after they have taken their place.
  UnpublishEnvironment();
  SceneEnvSettings::GetMetadata()->GetInstancer()->Destroy(m_pEnvironment);
  m_pEnvironment = built;
  RegisterEnvironmentSettings();
  m_pEnvironment->Normalize();
  m_environmentFile = file;
  std::string tag = stem;
  for (char& c : tag) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Example: the stem "Night_Env" is lowered to "night_env", loses its last four characters and
  // becomes the tag "@night". A stem without that ending is kept whole.
  if (tag.size() >= 4 && tag.compare(tag.size() - 4, 4, "_env") == 0) tag.erase(tag.size() - 4);
  m_environmentTag = "@" + tag;
  m_pEnvironment->AttachWorld(this);
  RenderLibLog().Info("environment %s loaded from layer Track (%s)", m_environmentTag.c_str(), file);
  // The sections' lighting comes from the environment, and the former one has just been destroyed,
  // so each section has to attach to the new one.
  for (CWorldRenderSection* section : m_sections) section->AttachLighting(this);
}

// Loads the environment first and the configuration after it, then builds the sections, viewports
// and cameras from both. When it returns false the environment may already be replaced and the
// former configuration is destroyed, so the old state cannot be taken up again.
bool Base3dWorld::LoadConfiguration(const char* configPath, const char* environmentFile,
                                    const char* worldSettingsFile, int viewportCount) {
  // 1-2. The environment and its world settings; a world without environment data keeps the defaults.
  LoadEnvironment(environmentFile);
  if (m_pEnvironment == nullptr) {
    m_pEnvironment = static_cast<SceneEnvSettings*>(SceneEnvSettings::GetMetadata()->CreateInstance());
  }
  if (m_pEnvironment != nullptr) {
    m_pEnvironment->LoadWorldSettings(worldSettingsFile);
    m_pEnvironment->AttachWorld(this);
  }
  // 3. The world XML.
  m_configurationPath = configPath != nullptr && configPath[0] != '\0' ? configPath : kDefaultConfiguration;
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
  m_worldEntryName = std::string("World.") + worldName;
  RegisterEnvironmentSettings();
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
      // The upper threshold is not allowed below the lower one: a minimum of 80 with a maximum of
      // 50 gives 80 and 80. The casts to bytes rely on LimitThresholds having run before the loop.
      const int lower = recovery.PVSMinThreshold;
      const int upper = std::max(recovery.PVSMinThreshold, recovery.PVSMaxThreshold);
      section->SetVisibilityThresholds(static_cast<KIV::uint8>(lower), static_cast<KIV::uint8>(upper));
    }
  }
  // 9. In the QA mode a scene may ask for the pass without flags.
  if (IsOfficialQAMode()) {
    for (int i = 0; i < m_pWorldConfig->Scene.Count(); ++i) {
      // One section serves however many scenes ask for it, so the search ends at the first.
      // AddSceneToWorld later finds it by name for each scene whose record has this option.
      if (!m_pWorldConfig->Scene[i].AddNoFlagRenderSection) continue;
      AddNoFlagRenderSection();
      break;
    }
  }
  // 10-11. The viewports, for the world and its targets.
  if (Initialize(viewportCount) != 1) {
    RenderLibLog().Error("world %s: %d viewports cannot be set up", worldName, viewportCount);
    return false;
  }
  if (m_pTargets != nullptr) m_pTargets->SetViewportCount(viewportCount);
  // 12. The viewports' cameras.
  CreateViewportCameras(viewportCount);
  RenderLibLog().Info("world %s: configuration %s with %d sections and %d scenes, environment %s", worldName,
                      m_configurationPath.c_str(), m_pWorldConfig->WorldRenderSection.Count(),
                      m_pWorldConfig->Scene.Count(), m_environmentEntry.c_str());
  return true;
}

void Base3dWorld::CreateViewportCameras(int viewportCount) {
  KIV::CCamera* first = KIV::CCameraManager::Create(kCameraClassId, 0);
  if (first == nullptr) return;
  if (m_pTargets != nullptr) {
    const KIV::SViewport* viewport = m_pTargets->GetViewport();
    first->SetViewport(viewport->x, viewport->y, viewport->width, viewport->height, 0.0f, 1.0f);
  }
  float fov = 60.0f, nearPlane = 0.1f, farPlane = 1000.0f;
  if (m_pEnvironment != nullptr) {
    const SceneEnvSettings::SCamera& camera = m_pEnvironment->m_sCamera;
    fov = camera.GetVerticalFOVDeg();
    nearPlane = camera.fNearPlane;
    farPlane = camera.fFarPlane;
  }
  first->SetProjPerspectiveDeg(fov, m_fAspectRatio, nearPlane, farPlane);
  SetCurrentCamera(first, 0);
  for (int v = 1; v < viewportCount; ++v) {
    KIV::CCamera* copy = KIV::CCameraManager::Create(kCameraClassId, 0);
    // A copy that cannot be created leaves its viewport without a camera, and the remaining
    // viewports are still served.
    if (copy == nullptr) continue;
    copy->Copy(*first);
    SetCurrentCamera(copy, v);
    copy->Release();
  }
  first->Release();
}

// Puts a camera, or null, into a viewport's slot and then trims empty slots off the end. With
// cameras in slots 0 and 1, clearing slot 1 leaves one slot, but clearing slot 0 leaves two with a
// null in front. Whoever walks the list therefore has to test each camera.
void Base3dWorld::SetCurrentCamera(KIV::CCamera* camera, int index) {
  if (index < 0) return;
  if (static_cast<size_t>(index) >= m_cameras.size()) {
    if (camera == nullptr) return;
    m_cameras.resize(static_cast<size_t>(index) + 1, nullptr);
  }
  // The reference comes before the slot's old camera is released, so putting the same camera back
  // does not destroy it.
  if (camera != nullptr) camera->AddRef();
  KIV::CCamera*& slot = m_cameras[static_cast<size_t>(index)];
  // The world drawn with the viewport's camera goes on with the one that replaces it, never with a
  // camera its viewport let go of.
  if (slot != nullptr && KIV::CWorld::GetCurrentCamera() == slot) KIV::CWorld::SetCurrentCamera(camera);
  KIV::SafeRelease(slot);
  slot = camera;
  while (!m_cameras.empty() && m_cameras.back() == nullptr) m_cameras.pop_back();
}

// Creates the section for objects that no other section claims. DistributeObjects finds it by its
// name and gives it the objects left over. On failure the section is deleted and null returned.
CWorldRenderSection* Base3dWorld::AddNoFlagRenderSection() {
  CWorldRenderSection* section = CWorldRenderSection::GetRegistry()->Create(NoFlagRenderSection::kClassId);
  if (section == nullptr) return nullptr;
  section->SetPlugIn(CWRSPlugInInterface::Create(CWRSPlugInInterface::kSortId, 0));
  section->SetReflectionMode(0);
  section->SetName(kNoFlagSectionName);
  section->SetMipmapBias(m_fDefaultMipmapBias);
  section->SetCastCategory(CastCategory::FromName("MainRender"));
  KIV::CRenderDevice* device = m_pEngine != nullptr ? m_pEngine->GetRenderDevice() : nullptr;
  if (section->Initialize(device, this) == -1) {
    MemDelete(section);
    return nullptr;
  }
  section->SetMask(section->GetActiveMask() & 3u);
  // Entered in lower case by hand, because GetSectionsByFlag lowers the flag it looks for before
  // it compares.
  m_sectionsByFlag.emplace_back("rendersectionnoflag", section);
  InsertSection(section);
  return section;
}

void Base3dWorld::SetGlobalTexture(KIV::ITexture* texture) {
  // ApplyEnvironment passes the texture that is already held back into this method. Releasing it
  // before taking the new reference could destroy it.
  if (texture != nullptr) texture->AddRef();
  KIV::SafeRelease(m_pGlobalTexture);
  m_pGlobalTexture = texture;
  MaterialBinding* binding = m_globalParameters.FindSemantic(kGlobalTextureSemantic);
  // Before the parameters are registered there is no binding, and the texture is just kept.
  // ApplyEnvironment sets it again later, which pushes it to the materials.
  if (binding == nullptr) return;
  binding->setter = std::make_unique<MaterialResourceSetter>(texture);
  binding->valueFunction = nullptr;
  for (KIV::Material* material : binding->materials) binding->setter->Apply(kGlobalTextureSemantic, material);
}

void Base3dWorld::SetHeightmapGenParams(float normalStrength, const KIV::GVector2& fadeout) {
  m_fHeightmapNormalStrength = normalStrength;
  m_HeightmapFadeout = fadeout;
  // The card's kind first, then the processor's.
  for (KIV::uint32 kind : {HeightmapGenRenderSectionGPU::kClassId, HeightmapGenRenderSectionPhysics::kClassId}) {
    for (CWorldRenderSection* section : m_sections) {
      auto* heightmap = section->GetClassId() == kind ? dynamic_cast<HeightmapGenRenderSectionBase*>(section) : nullptr;
      if (heightmap == nullptr) continue;
      heightmap->SetNormalStrength(normalStrength);
      heightmap->SetDeformFading(fadeout);
    }
  }
}

// Adds the resources to the world's managers at once, while the sections receive the objects
// through a command at the synchronisation point. Objects count as new for the parameters and the
// skinning only if the world does not hold them yet.
bool Base3dWorld::TransferResources(KIV::CManagerBase* objects, KIV::CManagerBase* objects2, KIV::CManagerBase* meshes,
                                    KIV::CManagerBase* materials, KIV::CManagerBase* textures,
                                    KIV::CManagerBase* animations, KIV::CManagerBase* animators,
                                    KIV::CManagerBase*) {
  // The world settings bind the materials of the objects they target.
  if (m_pEnvironment != nullptr && objects != nullptr) m_pEnvironment->AddObjects(objects);
  // Objects new to the world: global parameters by scope, and skinning.
  if (objects != nullptr) {
    for (int i = 0; i < objects->GetCount(); ++i) {
      auto* object = dynamic_cast<KIV::CObject3d*>(objects->GetObjectAt(i));
      // This test works only before the merge below, after which the world would contain each
      // object. Objects already held are skipped, since binding them again would raise the counts
      // on their materials and one removal would no longer free them.
      if (object == nullptr || m_objects.ContainsObject(object)) continue;
      BindGlobalParameters(object, true);
      EnterSkinning(object);
    }
  }
  // A failed merge clears the result but does not stop the ones after it, so false can mean that
  // part of the resources were taken.
  int ok = 1;
  ok &= MergeResources(&m_objects, objects) == 1 ? 1 : 0;
  ok &= MergeResources(&m_objects2, objects2) == 1 ? 1 : 0;
  ok &= MergeResources(&m_meshes, meshes) == 1 ? 1 : 0;
  ok &= MergeResources(&m_materials, materials) == 1 ? 1 : 0;
  ok &= MergeResources(&m_textures, textures) == 1 ? 1 : 0;
  ok &= MergeResources(&m_animations, animations) == 1 ? 1 : 0;
  if (animators != nullptr) ok &= MergeResources(&m_animators, animators) == 1 ? 1 : 0;
  CountTransfer();
  // The sections take the objects at the next synchronisation point.
  if (objects != nullptr && !objects->IsEmpty()) QueueOrRun(m_pQueues[0], MemNew<TransferResourcesCmd>(this, objects));
  return ok == 1;
}

// Undoes TransferResources for the objects the world really holds. The managers, bindings and
// pending skinning lists change now, and the sections let go of the objects at the synchronisation
// point. As with a transfer, false means that at least one removal failed while the others were
// still tried.
bool Base3dWorld::RemoveResources(KIV::CManagerBase* objects, KIV::CManagerBase* objects2, KIV::CManagerBase* meshes,
                                  KIV::CManagerBase* materials, KIV::CManagerBase* textures,
                                  KIV::CManagerBase* animations, KIV::CManagerBase* animators,
                                  KIV::CManagerBase*) {
  // Only the objects the world holds leave it, as only those were bound, skinned and handed to the
  // sections: the others would unbind shared materials and reach the sections as removals.
  KIV::TManager<KIV::NamedObject> ours;
  if (objects != nullptr) {
    for (int i = 0; i < objects->GetCount(); ++i) {
      KIV::NamedObject* object = objects->GetObjectAt(i);
      if (m_objects.ContainsObject(object)) ours.AddObject(object);
    }
    // From here on the name stands for the filtered list, so each later step sees the world's own
    // objects and not the caller's full set.
    objects = &ours;
    const auto none = [](const KIV::CManagerBase* m) { return m == nullptr || m->IsEmpty(); };
    if (ours.IsEmpty() && none(objects2) && none(meshes) && none(materials) && none(textures) && none(animations) &&
        none(animators)) {
      return true;  // nothing of the world's: no removal to count
    }
  }
  // The command keeps its own references: the removal below may drop the last holder's.
  RemoveResourcesCmd* command =
      objects != nullptr && !objects->IsEmpty() ? MemNew<RemoveResourcesCmd>(this, objects) : nullptr;
  // These references keep the objects alive to the end of the method: unbinding and LeaveSkinning
  // still read them after the world's manager has let them go.
  std::vector<KIV::CObject3d*> held = CopyObjects(objects);
  int ok = RemoveMergedResources(&m_objects, objects) == 1 ? 1 : 0;
  if (objects != nullptr) {
    if (m_pEnvironment != nullptr) m_pEnvironment->RemoveObjects(objects);
    for (KIV::CObject3d* object : held) BindGlobalParameters(object, false);
  }
  ok &= RemoveMergedResources(&m_objects2, objects2) == 1 ? 1 : 0;
  ok &= RemoveMergedResources(&m_meshes, meshes) == 1 ? 1 : 0;
  ok &= RemoveMergedResources(&m_materials, materials) == 1 ? 1 : 0;
  ok &= RemoveMergedResources(&m_textures, textures) == 1 ? 1 : 0;
  ok &= RemoveMergedResources(&m_animations, animations) == 1 ? 1 : 0;
  ok &= RemoveMergedResources(&m_animators, animators) == 1 ? 1 : 0;
  CountRemoval();
  for (KIV::CObject3d*& object : held) {
    LeaveSkinning(object);
    object->Release();
  }
  QueueOrRun(m_pQueues[0], command);
  return ok == 1;
}

bool Base3dWorld::TransferResourceSet(KIV::CResourcePack* set) {
  if (set == nullptr) return false;
  return TransferResources(&set->GetObjects(0), &set->GetObjects(1), &set->GetMeshes(), &set->GetMaterials(),
                           &set->GetTextures(), &set->GetAnimations(), &set->GetAnimators(), nullptr);
}

bool Base3dWorld::RemoveResourceSet(KIV::CResourcePack* set) {
  if (set == nullptr) return false;
  return RemoveResources(&set->GetObjects(0), &set->GetObjects(1), &set->GetMeshes(), &set->GetMaterials(),
                         &set->GetTextures(), &set->GetAnimations(), &set->GetAnimators(), nullptr);
}

// The managers are copied before this returns, so the caller may empty or destroy them straight
// away. The move itself happens in a later synchronisation, or at once when the world has no queue
// to take it. The result is that of QueueAsync, 1 or -1.
int Base3dWorld::TransferResourcesAsync(KIV::CManagerBase* objects, KIV::CManagerBase* objects2,
                                        KIV::CManagerBase* meshes, KIV::CManagerBase* materials,
                                        KIV::CManagerBase* textures, KIV::CManagerBase* animations,
                                        KIV::CManagerBase* animators, KIV::CManagerBase* skeletons) {
  KIV::CManagerBase* const managers[8] = {objects, objects2, meshes, materials, textures, animations, animators, skeletons};
  return QueueAsync(this, m_pQueues[0], false, managers);
}

int Base3dWorld::RemoveResourcesAsync(KIV::CManagerBase* objects, KIV::CManagerBase* objects2,
                                      KIV::CManagerBase* meshes, KIV::CManagerBase* materials,
                                      KIV::CManagerBase* textures, KIV::CManagerBase* animations,
                                      KIV::CManagerBase* animators, KIV::CManagerBase* skeletons) {
  KIV::CManagerBase* const managers[8] = {objects, objects2, meshes, materials, textures, animations, animators, skeletons};
  return QueueAsync(this, m_pQueues[0], true, managers);
}

void Base3dWorld::TransferResourceSetAsync(KIV::CResourcePack* set) {
  if (set == nullptr) return;
  TransferResourcesAsync(&set->GetObjects(0), &set->GetObjects(1), &set->GetMeshes(), &set->GetMaterials(),
                         &set->GetTextures(), &set->GetAnimations(), &set->GetAnimators(), nullptr);
}

int Base3dWorld::TransferObjectAsync(KIV::CObject3d* object, int flag) {
  if (object == nullptr) return 1;
  // The manager may leave scope at the end of this method because the command copies its contents.
  // A non-zero flag puts the object into the second object list as well as the first.
  KIV::TManager<KIV::CObject3d> one;
  one.Add(object);
  return TransferResourcesAsync(&one, flag != 0 ? &one : nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// ---- skinning -------------------------------------------------------------------------------------

namespace {
// The world-scope of an object's parameters: 1 dynamic, 0 static, -1 neither.
int ScopeOf(const sWorldXmlConfigXML* config, const KIV::CObject3d* object) {
  if (config == nullptr) return -1;
  const std::string category = CategoryOf(object);
  if (category.empty()) return -1;
  // The dynamic list is asked first, so a category that stands in both lists counts as dynamic.
  if (config->IsDynamicCategory(category.c_str())) return 1;
  if (config->IsStaticCategory(category.c_str())) return 0;
  return -1;
}

// Visits each use of a material and not each material once: one shared by three meshes of the
// object is visited three times. Binding and unbinding both go through here, so their counts
// match.
template <class F>
void ForObjectMaterials(const KIV::CObject3d* object, F&& f) {
  for (int m = 0; m < object->GetMeshCount(); ++m) {
    KIV::CMesh* mesh = object->GetMeshAt(m);
    if (mesh == nullptr) continue;
    for (int k = 0; k < mesh->GetMaterialCount(); ++k) {
      if (KIV::Material* material = mesh->GetMaterialAt(k)) f(material);
    }
  }
}

// std::less gives a total order even for pointers to unrelated objects, which the plain comparison
// operator does not promise. The sorted insert, erase and search must all use this same order.
bool ControllerBefore(const KIV::SkinController* a, const KIV::SkinController* b) {
  return std::less<const KIV::SkinController*>()(a, b);
}

// Keeps the list sorted and free of duplicates, as the binary search in IsLiveController needs. No
// reference is taken, unlike in TakeOnce.
void InsertSorted(std::vector<KIV::SkinController*>& set, KIV::SkinController* controller) {
  auto at = std::lower_bound(set.begin(), set.end(), controller, ControllerBefore);
  if (at == set.end() || *at != controller) set.insert(at, controller);
}

bool EraseSorted(std::vector<KIV::SkinController*>& set, KIV::SkinController* controller) {
  auto at = std::lower_bound(set.begin(), set.end(), controller, ControllerBefore);
  if (at == set.end() || *at != controller) return false;
  set.erase(at);
  return true;
}

// A counted list: one reference per entry.
bool TakeOnce(std::vector<KIV::SkinController*>& list, KIV::SkinController* controller) {
  if (std::find(list.begin(), list.end(), controller) != list.end()) return false;
  controller->AddRef();
  list.push_back(controller);
  return true;
}

bool DropOnce(std::vector<KIV::SkinController*>& list, KIV::SkinController* controller) {
  auto it = std::find(list.begin(), list.end(), controller);
  if (it == list.end()) return false;
  // The entry leaves the list before the reference is dropped, so the list does not name a
  // controller that the release has just destroyed.
  list.erase(it);
  controller->Release();
  return true;
}

void ReleaseAll(std::vector<KIV::SkinController*>& list) {
  std::vector<KIV::SkinController*> held;
  // The swap empties the caller's list first, so code that a controller's destruction sets off
  // finds it already empty.
  held.swap(list);
  for (KIV::SkinController* controller : held) controller->Release();
}

// The lookup by class id is what makes the static cast valid. An object without a skin gives null.
KIV::SkinController* SkinOf(const KIV::CObject3d* object) {
  return static_cast<KIV::SkinController*>(object->GetControllerById(KIV::SkinController::kClassId));
}

// The starting matrix for each joint of a new palette, so a skeleton that has not been compiled
// yet leaves its vertices where the mesh has them.
const float kIdentity16[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}  // namespace

void Base3dWorld::BindGlobalParameters(KIV::CObject3d* object, bool bind) {
  // The scope matters for binding alone. Unbinding ignores it and goes through each binding,
  // because an object's category may have changed since it was bound; -2 just matches no scope.
  const int scope = bind ? ScopeOf(m_pWorldConfig, object) : -2;
  const bool envStatic = !IsNotEnvStaticObject(object);
  for (int i = 0; i < m_globalParameters.Count(); ++i) {
    MaterialBinding* binding = m_globalParameters.GetAt(i);
    if (bind) {
      // An object of a dynamic category takes the bindings of kind 2 and 1, one of a static
      // category those of kind 2 and 0, and one in neither category, with scope -1, those of kind
      // 2 alone.
      if (binding->kind != kScopeAll && binding->kind != scope) continue;
      if (binding->semantic == kGlobalTextureSemantic && envStatic) continue;
      ForObjectMaterials(object, [&](KIV::Material* material) { m_globalParameters.Bind(i, material); });
    } else {
      // Every binding lets go: a material bound several times stays until its count is spent.
      ForObjectMaterials(object, [&](KIV::Material* material) { m_globalParameters.Unbind(i, material); });
    }
  }
}

// Returns the first entry that does not come before the skeleton. It may be the end or belong to
// another skeleton, so callers must test both before using it. The same position is where a new
// entry has to be inserted.
std::vector<Base3dWorld::SkeletonEntry>::iterator Base3dWorld::FindSkeleton(std::vector<SkeletonEntry>& table,
                                                                          const KIV::CSkeleton* skeleton) {
  return std::lower_bound(table.begin(), table.end(), skeleton, [](const SkeletonEntry& entry, const KIV::CSkeleton* s) {
    return std::less<const KIV::CSkeleton*>()(entry.skeleton, s);
  });
}

void Base3dWorld::ReleaseSkeletonTable(std::vector<SkeletonEntry>& table) {
  for (SkeletonEntry& entry : table) KIV::SafeRelease(entry.skeleton);
  table.clear();
}

// Notes a new object's skin in the pending lists, which SyncSkinning later moves into the live
// ones, so a palette task that is still running does not see its tables change. Controllers are
// grouped by skeleton, and those on the same skeleton share one palette.
void Base3dWorld::EnterSkinning(KIV::CObject3d* object) {
  KIV::SkinController* skin = SkinOf(object);
  if (skin == nullptr) return;
  if (skin->IsSoftwareSkinned()) {
    skin->SetCompilesPaletteAtRender(false);
    TakeOnce(m_pendingSoftware, skin);
    // Cancels a removal asked for since the last synchronisation. SyncSkinning adds first and
    // removes afterwards, so a removal left here would take the controller straight out again.
    DropOnce(m_pendingRemovals, skin);
    m_bSkinningChanged = true;
    return;
  }
  if (!skin->TakesWorldPalette()) return;
  int skeletons = 0;
  for (int k = 0; k < skin->GetSkeletonCount(); ++k) {
    KIV::CSkeleton* skeleton = skin->GetSkeleton(k);
    if (skeleton == nullptr) continue;
    ++skeletons;
    auto at = FindSkeleton(m_pendingSkeletons, skeleton);
    if (at == m_pendingSkeletons.end() || at->skeleton != skeleton) {
      SkeletonEntry entry;
      skeleton->AddRef();
      entry.skeleton = skeleton;
      // The palette holds 16 floats for each joint, so 50 joints give 800.
      for (int j = 0; j < skeleton->GetJointCount(); ++j) entry.palette.insert(entry.palette.end(), kIdentity16, kIdentity16 + 16);
      at = m_pendingSkeletons.insert(at, std::move(entry));
    }
    if (std::find(at->controllers.begin(), at->controllers.end(), skin) == at->controllers.end()) {
      at->controllers.push_back(skin);
    }
  }
  m_bSkinningChanged = true;
  if (skeletons > 0) DropOnce(m_pendingRemovals, skin);
}

void Base3dWorld::LeaveSkinning(KIV::CObject3d* object) {
  KIV::SkinController* skin = SkinOf(object);
  if (skin == nullptr) return;
  m_bSkinningChanged = true;
  // The pending removal owns a reference, because the object and its hold on the controller may be
  // gone before SyncSkinning gets to it.
  TakeOnce(m_pendingRemovals, skin);
  DropOnce(m_pendingSoftware, skin);
  for (int k = 0; k < skin->GetSkeletonCount(); ++k) {
    auto at = FindSkeleton(m_pendingSkeletons, skin->GetSkeleton(k));
    // Null skeletons are not entered into the table, so one from the controller matches nothing
    // and is skipped here.
    if (at == m_pendingSkeletons.end() || at->skeleton != skin->GetSkeleton(k)) continue;
    at->controllers.erase(std::remove(at->controllers.begin(), at->controllers.end(), skin), at->controllers.end());
    if (at->controllers.empty()) {
      KIV::SafeRelease(at->skeleton);
      m_pendingSkeletons.erase(at);
    }
  }
}

// Brings the pending skinning changes into the live tables: software adds, then skeletons, then
// removals. SyncStep calls it after WaitForSkinPalettes, because the palette task walks
// m_liveSkeletons and an insert or erase under it would move the entries.
void Base3dWorld::SyncSkinning() {
  m_skinControllers.Synchronize();
  if (!m_bSkinningChanged) return;
  // 1. Software adds.
  for (KIV::SkinController* controller : m_pendingSoftware) {
    if (!m_skinControllers.Contains(controller)) m_skinControllers.Add(controller);
  }
  ReleaseAll(m_pendingSoftware);
  // 2. Pending skeletons into the live table.
  for (SkeletonEntry& pending : m_pendingSkeletons) {
    auto live = FindSkeleton(m_liveSkeletons, pending.skeleton);
    if (live == m_liveSkeletons.end() || live->skeleton != pending.skeleton) {
      SkeletonEntry entry;
      entry.skeleton = pending.skeleton;
      // With its pointer null, the release of the pending table below skips this entry, so the
      // live table ends up with exactly the reference that was taken in EnterSkinning.
      pending.skeleton = nullptr;  // the reference moves
      entry.palette = pending.palette;
      entry.controllers = pending.controllers;
      live = m_liveSkeletons.insert(live, std::move(entry));
    } else {
      for (KIV::SkinController* controller : pending.controllers) {
        if (std::find(live->controllers.begin(), live->controllers.end(), controller) == live->controllers.end()) {
          live->controllers.push_back(controller);
        }
      }
    }
    for (KIV::SkinController* controller : pending.controllers) InsertSorted(m_liveControllers, controller);
  }
  ReleaseSkeletonTable(m_pendingSkeletons);
  // 3. Removals.
  for (KIV::SkinController* controller : m_pendingRemovals) {
    if (controller->IsSoftwareSkinned()) {
      m_skinControllers.Remove(controller);
      continue;
    }
    EraseSorted(m_liveControllers, controller);
    // The world stops supplying a palette for this controller, so it has to compile its own at
    // render again, in case its object is drawn elsewhere.
    controller->SetCompilesPaletteAtRender(true);
    for (int k = 0; k < controller->GetSkeletonCount(); ++k) {
      auto live = FindSkeleton(m_liveSkeletons, controller->GetSkeleton(k));
      if (live == m_liveSkeletons.end() || live->skeleton != controller->GetSkeleton(k)) continue;
      live->controllers.erase(std::remove(live->controllers.begin(), live->controllers.end(), controller),
                              live->controllers.end());
      if (live->controllers.empty()) {
        KIV::SafeRelease(live->skeleton);
        m_liveSkeletons.erase(live);
      }
    }
  }
  ReleaseAll(m_pendingRemovals);
  m_bSkinningChanged = false;
  RenderLibLog().Info("world %s: %d skin palettes for %d controllers, %d skinned in software", GetName(),
                      GetLiveSkeletonCount(), GetLiveControllerCount(), m_skinControllers.GetCount());
}

void Base3dWorld::ClearSkinning() {
  WaitForSkinPalettes();
  ReleaseAll(m_pendingRemovals);
  ReleaseAll(m_pendingSoftware);
  // This list holds plain pointers and is simply cleared. The lists around it own references to
  // controllers or skeletons and have to release them.
  m_liveControllers.clear();
  ReleaseSkeletonTable(m_liveSkeletons);
  ReleaseSkeletonTable(m_pendingSkeletons);
  m_bSkinningChanged = false;
}

bool Base3dWorld::IsLiveController(const KIV::SkinController* controller) const {
  return std::binary_search(m_liveControllers.begin(), m_liveControllers.end(), const_cast<KIV::SkinController*>(controller),
                            ControllerBefore);
}

// Gives the palette of a live skeleton, 16 floats for each joint, or null with a controller count
// of 0. The pointer belongs to the table and holds until the skeleton leaves it or its palette is
// resized, so it should not be kept across a synchronisation.
const float* Base3dWorld::GetLivePalette(const KIV::CSkeleton* skeleton, int* controllers) const {
  auto& table = const_cast<std::vector<SkeletonEntry>&>(m_liveSkeletons);
  auto at = FindSkeleton(table, skeleton);
  const bool found = at != table.end() && at->skeleton == skeleton;
  if (controllers != nullptr) *controllers = found ? static_cast<int>(at->controllers.size()) : 0;
  return found ? at->palette.data() : nullptr;
}

// Starts the frame's palettes on a worker, or compiles them here when no worker, event or running
// pool is available. Nothing happens while the render bit is off.
void Base3dWorld::SkinPaletteStep() {
  if ((m_enabledFlags & 2u) == 0) return;
  if (m_bSkinPaletteUseWorker) {
    if (m_pSkinPaletteEvent == nullptr) m_pSkinPaletteEvent = MemNew<KIV::CEvent>(true, false);
    if (m_pSkinPaletteEvent != nullptr) {
      m_bSkinPalettePending = true;
      // The pending mark and the reset come before the push. Otherwise a quick task could set the
      // event first, the reset would erase that signal, and the next wait would not end.
      m_pSkinPaletteEvent->Reset();
      if (m_bSchedulersStarted && m_scheduler.IsInitialized()) {
        m_scheduler.PushTask(&Base3dWorld::SkinPaletteTask, this);
        return;
      }
    }
  }
  // This is also reached with the event reset but no pool to run the task. CompileSkinPalettes
  // sets the event itself, so the wait before rendering then returns at once.
  CompileSkinPalettes();
}

void Base3dWorld::SkinPaletteTask(void* world) { static_cast<Base3dWorld*>(world)->CompileSkinPalettes(); }

// Compiles one palette for each live skeleton and points all its controllers at it. The
// controllers receive the address of the table's own storage, not a copy.
void Base3dWorld::CompileSkinPalettes() {
  for (SkeletonEntry& entry : m_liveSkeletons) {
    const int joints = entry.skeleton->GetJointCount();
    // The size follows the joint count at each compile. The resize must come before the pointer is
    // handed out below, since it may move the data.
    entry.palette.resize(static_cast<size_t>(joints) * 16);
    entry.skeleton->CompileSkinMatrixPalette(entry.palette.data());
    for (KIV::SkinController* controller : entry.controllers) {
      if (controller->TakesWorldPalette()) controller->SetSkinMatrixPalette(entry.palette.data(), joints);
    }
  }
  ++m_paletteCompiles;
  // Set last, so that whoever waits finds all palettes complete and handed over.
  if (m_bSkinPaletteUseWorker && m_pSkinPaletteEvent != nullptr) m_pSkinPaletteEvent->Set();
}

// The mark makes the wait happen once for each compile: a second call in the same frame returns
// immediately. SyncStep calls it before the tables change and Render before anything is drawn.
void Base3dWorld::WaitForSkinPalettes() {
  if (!m_bSkinPalettePending) return;
  if (m_pSkinPaletteEvent != nullptr) m_pSkinPaletteEvent->Wait();
  m_bSkinPalettePending = false;
}

// ---- light probes and the lighting hand-over -------------------------------------------------------

namespace {
// The set came out of an archive by its type id, so it is destroyed with the function that the
// type registry holds under that id. Null is accepted.
void DestroyProbeSet(LightProbeSet* set) {
  if (set == nullptr) return;
  KIV::TypeRegistryEntry entry;
  if (KIV::TypeRegistry::Instance().Find(LightProbeSet::kTypeId, entry) && entry.destroy != nullptr) {
    entry.destroy(set);
  } else {
    set->Clear();
  }
}
}  // namespace

bool Base3dWorld::LoadSHAlongTrack(const char* path) {
  m_shAlongTrack = path != nullptr ? path : "";
  return LoadLightProbes(path);
}

// Gives up the old probes before it reads the new ones, so false leaves the world without any, and
// ApplyLighting then goes on with the last ambient cube. A null or empty path serves to unload the
// set and also returns false.
bool Base3dWorld::LoadLightProbes(const char* path) {
  DestroyProbeSet(m_pLightProbes);
  m_pLightProbes = nullptr;
  m_bProbesComputedOnce = false;
  // Forgets the last lighting record, so that ApplyLighting hands its scales to the new set even
  // when the same record comes next.
  m_pLastLighting = nullptr;
  if (path == nullptr || path[0] == '\0') return false;
  KIV::Archive archive;
  const KIV::eArchiveResult result = archive.BeginLoad(path, nullptr);
  if (result != KIV::kArchiveOk) {
    RenderLibLog().Error("light probes %s: the archive does not read (result %d)", path, static_cast<int>(result));
    return false;
  }
  KIV::Object* object = archive.GetDynamicObject(KIV::CResourcePack::kClassId);
  if (auto* pack = dynamic_cast<KIV::CResourcePack*>(object)) {
    // Taking the set out of the pack makes the world its owner, so the release of the pack below
    // does not end it.
    m_pLightProbes = static_cast<LightProbeSet*>(pack->TakeTypedObject(LightProbeSet::kTypeId));
  }
  KIV::SafeRelease(object);
  archive.EndLoad();
  if (m_pLightProbes == nullptr) {
    RenderLibLog().Error("light probes %s: no light-probe set in the archive", path);
    return false;
  }
  RenderLibLog().Info("world %s: %d light probes from %s", GetName(), m_pLightProbes->GetPointCount(), path);
  return true;
}

// Decides whether an object may enter any section. Objects of the listed class ids are refused,
// and so are null and objects marked by a user property.
bool IsRenderableObject(const KIV::CObject3d* object) {
  if (object == nullptr) return false;
  switch (object->GetClassID()) {
    case 0x0D70B9A2u:
    case 0x101715AFu:
    case 0x1C27D012u:
    case 0x49096B62u:
    case 0xD15EC710u:
      return false;
    default:
      break;
  }
  static const KIV::uint64 kNotRenderable = KIV::Hash64("NotRenderable");
  // The presence of the property counts and not its value, so an object that carries it with a
  // value of 0 is refused too.
  return object->FindUserProperty(kNotRenderable) == nullptr;
}

// Gives objects to the sections, or takes them out, by flag. The names of an object's properties,
// the text of its category and its shadow bits each select sections, and what nothing selects goes
// to the section without flags. An object can land in several sections, and the logged number
// counts each placement.
void Base3dWorld::DistributeObjects(const std::vector<KIV::CObject3d*>& objects, bool remove,
                                    const std::vector<std::string>* categories) {
  if (m_sectionsByFlag.empty()) return;
  CWorldRenderSection* noFlag = FindRenderSection(KIV::Hash64(kNoFlagSectionName));
  std::vector<CWorldRenderSection*> shadow, cockpit, flagged;
  GetSectionsByFlag("ShadowCast", shadow);
  GetSectionsByFlag("ShadowCastCockpit", cockpit);
  int placed = 0;
  auto give = [remove, &placed](const std::vector<CWorldRenderSection*>& sections, KIV::CObject3d* object) {
    for (CWorldRenderSection* section : sections) {
      if (remove ? section->RemoveObject(object) : section->AddObject(object)) ++placed;
    }
    // Tells whether there were sections for the flag, not whether they accepted the object. A
    // removal therefore takes the same route as the transfer did and reaches the same sections,
    // even if one of them no longer holds the object.
    return !sections.empty();
  };
  for (size_t i = 0; i < objects.size(); ++i) {
    KIV::CObject3d* object = objects[i];
    if (!IsRenderableObject(object)) continue;
    if (remove) m_deformableObjects.QueueRemoval(object);
    bool taken = false;
    // The category is the one saved when a removal was asked for: the object may have lost it since.
    const std::string category =
        categories != nullptr ? (i < categories->size() ? (*categories)[i] : std::string()) : CategoryOf(object);
    if (const auto* properties = dynamic_cast<const KIV::PropertyCollection*>(object->GetUserData())) {
      for (int p = 0; p < properties->GetCount(); ++p) {
        const KIV::PropertyCollection::Entry& entry = properties->GetAt(p);
        // For other properties the name is the flag, but for the category it is the text. It is
        // handled on its own below, where the text saved at the removal request can be used.
        if (entry.nameId == kCategoryId) continue;
        flagged.clear();
        GetSectionsByFlag(entry.name.c_str(), flagged);
        taken |= give(flagged, object);
      }
    }
    if (!category.empty()) {
      flagged.clear();
      GetSectionsByFlag(category.c_str(), flagged);
      taken |= give(flagged, object);
    }
    if ((object->GetFlags() & kCastsShadow) != 0) taken |= give(shadow, object);
    // An object with this bit goes to the cockpit shadow sections when there are any, and then
    // stays out of the section without flags even if nothing else took it.
    if ((object->GetFlags() & kCastsCockpitShadow) != 0 && !cockpit.empty()) {
      give(cockpit, object);
    } else if (!taken && noFlag != nullptr) {
      give({noFlag}, object);
    }
  }
  for (auto& entry : m_sceneMap) entry.second->ReleaseObjectLists();
  RenderLibLog().Info("world %s: %d objects %s, %d placed", GetName(), static_cast<int>(objects.size()),
                      remove ? "taken out of its passes" : "given to its passes", placed);
  if (remove) {
    // The removals queued in the loop above are carried out now rather than at the next step of
    // the main command.
    m_deformableObjects.Update(m_pEngine != nullptr ? m_pEngine->GetRenderDevice() : nullptr);
    return;
  }
  // The flares are drawn over the objects that the after-effect mask holds.
  CWorldRenderSection* mask = FindRenderSection(KIV::Hash64("AFXMaskSection"));
  if (mask != nullptr && mask->GetObjects().GetSize() > 0) {
    if (CWorldRenderSection* flare = FindRenderSection(KIV::Hash64("Flare"))) {
      for (int i = 0; i < mask->GetObjects().GetSize(); ++i) flare->AddObject(mask->GetObjects().GetAt(i));
    }
    mask->Refresh();
  }
}

CWorldScene* Base3dWorld::FindScene(KIV::uint64 nameId) const {
  auto it = m_sceneMap.find(nameId);
  return it != m_sceneMap.end() ? it->second : nullptr;
}

CWorldScene* Base3dWorld::FindScene(const char* name) const { return FindScene(KIV::Hash64(name != nullptr ? name : "")); }

CWorldScene* Base3dWorld::GetSceneAt(int index) const {
  return index >= 0 && index < GetSceneCount() ? m_scenes[static_cast<size_t>(index)] : nullptr;
}

// Returns the first section with this name. The list is in address order, so section names should
// be unique if a certain one is meant.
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

// Acts at once on the sections of one kind and does not go through the queue, unlike
// SetEnabledAll.
void Base3dWorld::SetRenderSectionMask(KIV::uint32 classId, KIV::uint32 bits) {
  for (CWorldRenderSection* section : m_sections) {
    if (section->GetClassId() == classId) section->SetMask(bits);
  }
}

void Base3dWorld::CollectSections(KIV::uint32 classId, std::vector<CWorldRenderSection*>& out) const {
  for (CWorldRenderSection* section : m_sections) {
    if (section->GetClassId() == classId) out.push_back(section);
  }
}

void Base3dWorld::EnableClipPlanes(bool on) {
  for (CWorldRenderSection* section : m_sections) section->EnableClipPlane(on);
}

// Appends the camera, so its index is the number of slots before the call. SetCurrentCamera is the
// way to replace the camera of a given viewport.
bool Base3dWorld::AddCamera(KIV::CCamera* camera) {
  if (camera == nullptr) return false;
  camera->AddRef();
  m_cameras.push_back(camera);
  return true;
}

KIV::CCamera* Base3dWorld::GetCurrentCamera(int index) const {
  return index >= 0 && index < GetNumberOfCameras() ? m_cameras[static_cast<size_t>(index)] : nullptr;
}

// Moves a single object through the normal transfer. A non-zero flag enters it into the second
// object list too, and null counts as done.
bool Base3dWorld::TransferObject(KIV::CObject3d* object, int flag) {
  if (object == nullptr) return true;
  KIV::TManager<KIV::CObject3d> one;
  one.Add(object);
  return TransferResources(&one, flag != 0 ? &one : nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Releases the cameras immediately, so later camera lookups give null, but leaves the emptying and
// the end of the queues to commands. Without a queue the clearing runs at once, and the probes and
// the material wait for the destructor.
void Base3dWorld::Terminate() {
  for (KIV::CCamera*& camera : m_cameras) KIV::SafeRelease(camera);
  m_cameras.clear();
  m_bTerminated = true;
  // Both run in the same synchronisation step: the world empties, then its queues end.
  Clear();
  if (m_pQueues[0] != nullptr) QueueOrRun(m_pQueues[0], MemNew<TerminateWorldCmd>(this));
}

void Base3dWorld::Clear() { QueueOrRun(m_pQueues[0], MemNew<ClearWorldCmd>(this)); }

// Called from ApplyClear after all masks are zero and before the scenes and sections are released.
void Base3dWorld::OnClear() {}

void Base3dWorld::ApplyClear() {
  // 1. Everything off (the scenes' switch commands die with their queue below).
  m_enabledFlags = 0;
  m_previousFlags = 0;
  for (CWorldRenderSection* section : m_sections) section->SetMask(0);
  OnClear();
  // 2. The scenes: those of the map lose their queue first, so that nothing more is queued there.
  for (CWorldScene*& scene : m_scenes) KIV::SafeRelease(scene);
  m_scenes.clear();
  for (auto& entry : m_sceneMap) {
    entry.second->DetachCommandQueue();
    entry.second->Release();
  }
  m_sceneMap.clear();
  // 3. The scenes' queue drops what is left (it runs after this one, so at once is the same).
  if (m_pQueues[1] != nullptr) m_pQueues[1]->ClearAll();
  // 4. The passes.
  m_sectionsByFlag.clear();
  // The scenes, and the queued commands with section entries, hold plain pointers to the sections.
  // That is why both were dropped in the steps above before this loop deletes them.
  for (CWorldRenderSection* section : m_sections) MemDelete(section);
  m_sections.clear();
  m_pHeatPass = nullptr;
  // 5. The skinning tables.
  ClearSkinning();
  // 6. The dynamic-object shadow map.
  m_dynamicShadowData.Reset();
  // 7. The world's own resources.
  RemoveAll();
  m_skinControllers.RemoveAll();
  // 8. The global parameters.
  m_globalParameters.Clear();
  // The numbers were positions in the list just cleared. -1 marks each parameter as not registered
  // until Initialize registers them again.
  for (int& index : m_globalIndex) index = -1;
  KIV::SafeRelease(m_pGlobalTexture);
  ReleaseLights();
  // 10. The source world.
  KIV::SafeRelease(m_pSourceWorld);
  for (auto& reflection : m_dynamicReflections) KIV::SafeRelease(reflection.first);
  m_dynamicReflections.clear();
  // 12. The world's queue drops the main command and every other one at the end of this step.
  if (m_pQueues[0] != nullptr) m_pQueues[0]->SetClearAfterRun(true);
  // 13. The configuration's render functions.
  ReleaseFunctions();
  // Tells SyncRenderState not to run SyncStep directly on an emptied world that has no queues.
  m_bCleared = true;
  RenderLibLog().Info("world %s cleared", GetName());
}

void Base3dWorld::FinishShutdown() {
  DestroyProbeSet(m_pLightProbes);
  m_pLightProbes = nullptr;
  KIV::SafeRelease(m_pLowResMaterial);
  for (ThreadCommandManager* queue : m_pQueues) {
    if (queue != nullptr) queue->SetFinishing(true);
  }
  // The queues are only marked, because this runs from inside queue 0. SyncRenderState deletes
  // them after both phases of the same synchronisation have ended.
  m_bQueuesFinishing = true;
}

void Base3dWorld::ClearHeatSources() {
  if (m_pHeatPass != nullptr) m_pHeatPass->ClearHeatSources();
}

void Base3dWorld::AddHeatSource(const float position[3], float strength, float width, float height, float speed,
                                bool ambient, float maxDistance) {
  HeatDistortionRenderSection* heat = m_pHeatPass;
  // The negated comparisons refuse zero and negative sizes as well as values that are not numbers.
  if (heat == nullptr || !(strength > 0.0f) || !(width > 0.0f) || !(height > 0.0f)) return;
  HeatSource source;
  for (int i = 0; i < 3; ++i) source.position[i] = position[i];
  source.strength = strength;
  source.scale[0] = width;
  source.scale[1] = height;
  source.speed = speed;
  source.ambient = ambient;
  source.maxDistance = maxDistance;
  heat->AddHeatSource(source);
}

void Base3dWorld::SetFocusPoint(const float point[3]) {
  std::memcpy(m_focusPoint, point, sizeof m_focusPoint);
  ++m_focusUpdates;
}

// Applies the settings left by SetViewportPendingSettings. The camera's configuration goes to each
// scene that has this viewport, and the list for single scenes comes second, so its entries win
// where both name a scene. Both pointers are then cleared, so one request is applied once.
void Base3dWorld::ApplyViewportSettings(int viewport) {
  ViewportRecord* record = GetViewportRecord(viewport);
  if (record == nullptr) return;
  KIV::GVector3 forward{0.0f, 0.0f, 1.0f};
  if (KIV::CCamera* camera = GetCurrentCamera(viewport)) {
    const float* world = camera->GetWorldMatrix();
    // Elements 8 to 10 are the third row of the world matrix, its forward axis. Without a camera
    // the direction stays (0, 0, 1).
    forward = KIV::GVector3{world[8], world[9], world[10]};
  }
  using S = CWorldScene;
  if (const CZL_AfterEffectsConfig* config = record->pendingAfterEffects) {
    RENDERLIB_DEBUG("world %s: viewport %d takes the camera's after-effects (depth of field %.2f, motion blur %s)",
                    GetName(), viewport, config->Dof.Intensity, config->MotionBlur.Active ? "on" : "off");
    for (CWorldScene* scene : m_scenes) {
      if (viewport >= scene->GetViewportCount()) continue;
      ApplyAfterEffectsConfig(*config, viewport, scene, forward);
      if (auto* blur =
              KIV::CachedDynamicCast<CZL_MotionBlur>(scene->GetAfterEffectController(S::kSlotMotionBlur, viewport))) {
        const bool off = !blur->IsActive();
        for (CWorldRenderSection* section : m_sections) {
          if (viewport < section->GetViewportCount()) section->SetMotionBlurOff(viewport, off);
        }
      }
      const float frameTime = m_renderTime[1];
      if (auto* flare = KIV::CachedDynamicCast<CZL_Flare>(scene->GetAfterEffectController(S::kSlotFlare, viewport))) {
        flare->SetFrameTime(frameTime);
      }
      for (int slot : {S::kSlotWaterDrop, S::kSlotWaterDropCockpit}) {
        if (auto* drops = KIV::CachedDynamicCast<CZL_DropManager>(scene->GetAfterEffectController(slot, viewport))) {
          drops->SetFrameTime(frameTime);
        }
      }
      // The heat distortion is drawn for one viewport only.
      if (scene->GetViewportCount() > 1) {
        if (CWorldRenderSection* heat = scene->GetAfterEffectSection(S::kSlotHeatDistortion)) heat->SetMask(0);
      }
    }
    record->pendingAfterEffects = nullptr;
  }
  if (const KIV::CGrowableArray<CZL_AfterEffectsConfig>* list = record->pendingSceneSettings) {
    for (int i = 0; i < list->Count(); ++i) {
      const CZL_AfterEffectsConfig& entry = (*list)[i];
      // An entry names its scene by the hash of the scene's name. Entries for scenes the world
      // does not have are passed over.
      CWorldScene* scene = FindScene(entry.m_Id.ToUInt64());
      if (scene != nullptr && viewport < scene->GetViewportCount()) ApplyAfterEffectsConfig(entry, viewport, scene, forward);
    }
    record->pendingSceneSettings = nullptr;
  }
}

// Hands each group of the configuration to the matching controller of one scene and viewport. A
// scene without a certain effect gives null for its slot, and that group is skipped. The mixer has
// to come last because it draws on what the bloom was given.
void Base3dWorld::ApplyAfterEffectsConfig(const CZL_AfterEffectsConfig& config, int viewport, CWorldScene* scene,
                                          const KIV::GVector3& cameraForward) {
  if (scene == nullptr) return;
  using S = CWorldScene;
  auto controller = [scene, viewport](int slot) { return scene->GetAfterEffectController(slot, viewport); };
  if (auto* heat = KIV::CachedDynamicCast<CZL_Heat>(controller(S::kSlotHeatDistortion))) heat->SetParams(config.Heat);
  if (auto* vignetting =
          KIV::CachedDynamicCast<VignettingRenderSection>(scene->GetAfterEffectSection(S::kSlotVignetting))) {
    vignetting->SetViewportParams(viewport, config.Vignetting);
    // The section serves all viewports, so its mask goes to 0 only when none of them uses
    // vignetting, and not just because this one has stopped.
    vignetting->SetMask(vignetting->IsAnyViewportActive() ? (vignetting->GetAllowedMask() & 3u) : 0u);
  }
  if (auto* blur = KIV::CachedDynamicCast<CZL_MotionBlur>(controller(S::kSlotMotionBlur)))
    blur->SetParams(config.MotionBlur);
  if (auto* rain = KIV::CachedDynamicCast<CZL_Rain>(controller(S::kSlotRain))) rain->SetParams(config.Rain);
  if (auto* ssao = KIV::CachedDynamicCast<CZL_Ssao>(controller(S::kSlotSsao))) ssao->SetParams(config.Ssao);
  if (auto* inverter = KIV::CachedDynamicCast<CZL_DepthInverter>(controller(S::kSlotDepthInverter))) {
    inverter->SetActive(config.Ssao.SsaoActive);
  }
  auto* mixer = KIV::CachedDynamicCast<CZL_AfxMixer>(controller(S::kSlotMixer));
  if (auto* bloom = KIV::CachedDynamicCast<CZL_Bloom>(controller(S::kSlotBloom))) {
    bloom->SetTextureList(&GetTextures());
    bloom->SetParams(config.Bloom, cameraForward);
    if (mixer != nullptr) mixer->SetBloomValues(bloom->GetLDRExposure(), bloom->GetLightFactor());
  }
  if (GetAfterEffectSwitch(kSwitchDepthOfField)) {
    if (auto* dof = KIV::CachedDynamicCast<CZL_DepthOfField>(controller(S::kSlotDof))) dof->SetParams(config.Dof);
  }
  const bool fog = GetAfterEffectSwitch(kSwitchFog);
  if (fog) {
    // The combining pass draws the haze: the fog's own controller keeps the values, switched off.
    if (auto* haze = KIV::CachedDynamicCast<CZL_Fog>(controller(S::kSlotFog))) {
      CZL_Fog::HazeParamGroup values = config.Haze;
      values.HazeActive = false;
      haze->SetParams(values);
    }
  }
  if (auto* drops = KIV::CachedDynamicCast<CZL_DropManager>(controller(S::kSlotWaterDrop)))
    drops->SetWaterParams(config.Drops, true);
  if (auto* drops = KIV::CachedDynamicCast<CZL_DropManager>(controller(S::kSlotWaterDropCockpit))) {
    drops->SetWaterParams(config.Drops, false);
  }
  if (auto* flare = KIV::CachedDynamicCast<CZL_Flare>(controller(S::kSlotFlare))) {
    // The lens flares' textures are the world's, as the bloom's colour tables are.
    flare->SetTextureList(&GetTextures());
    flare->SetParams(config.Flare);
  }
  if (mixer != nullptr) {
    // The mixer's block last: it combines what the others were given.
    const float ldr = mixer->m_fLDRExposure;
    // Both values are read before SetParams and put back after it, so the exposure and light
    // factor that came from the bloom controller above are the ones that remain.
    const float light = mixer->m_fLightFactor;
    // The mixer combines what the groups give: the haze, the bloom block, the flare and (with its
    // switch) the depth of field over the configuration's own mixer record.
    CZL_AfxMixer::MixerParams combined = config.Mixer;
    combined.Haze = config.Haze;
    combined.Bloom = config.Bloom;
    combined.Flare = config.Flare;
    if (GetAfterEffectSwitch(kSwitchDepthOfField)) combined.Dof = config.Dof;
    mixer->SetParams(combined);
    mixer->SetBloomValues(ldr, light);
    if (!fog) mixer->SetHazeOff();
    auto* particles =
        KIV::CachedDynamicCast<ParticleToTextureRenderSection>(scene->GetAfterEffectSection(S::kSlotParticleToTexture));
    const bool rendered = particles != nullptr && particles->WasRenderedThisFrame();
    const int state = rendered ? 1 : 0;
    // In a scene with several mixers the first is on just while the particle texture was rendered
    // in the frame. Its mask is written when that state changes, so a mask set elsewhere stays
    // until the next change.
    if (scene->GetMixerCount() > 1 && state != mixer->m_iLastParticleState) {
      if (CWorldRenderSection* first = scene->GetAfterEffectSection(S::kSlotMixer)) first->SetMask(rendered ? 3u : 0u);
    }
    mixer->m_iLastParticleState = state;
    mixer->SetParticlesRendered(rendered);
  }
}

// ---- environment to shader parameters and lights ------------------------------------------------

namespace {

// Numbers at or below this count as not given. It lies slightly under zero so that a real 0 is
// still a given value, while -1 is not.
constexpr float kNotGiven = -0.001f;

bool IsZero(const KIV::GVector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
// All three colour channels must be unset: (0, -1, -1) counts as given. The fourth component is
// not looked at.
bool ColorNotGiven(const KIV::GVector4& c) { return c.x <= kNotGiven && c.y <= kNotGiven && c.z <= kNotGiven; }

// Turns a channel into a byte at its place in the packed colour: 0.5 gives 127 and 1 gives 255,
// and a shift of 8 moves the latter to 0xFF00. The small excess over 255 keeps a value such as
// 100/255 from being cut to 99 by rounding.
KIV::uint32 PackChannel(float value, int shift) {
  value = std::clamp(value, 0.0f, 1.0f);  // a negative channel would wrap around the byte
  return static_cast<KIV::uint32>(value * 255.01f) << shift;
}

// Rows right, up, forward of an orientation looking along the direction; the up axis is Y unless
// the direction is within about 18 degrees of vertical, then Z (when Z exceeds X) or X.
void OrientationAlong(const KIV::GVector3& direction, float out[16]) {
  const float d[3] = {direction.x, direction.y, direction.z};
  const float length2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  float up[3] = {0.0f, 1.0f, 0.0f};
  // An up axis parallel to the direction would make the cross product below zero and the division
  // by its length invalid. Example: straight down, (0, -1, 0), passes this test, takes X as up and
  // gives right (0, 0, -1), up (1, 0, 0) and forward (0, -1, 0).
  if (0.9f * length2 <= d[1] * d[1]) {
    up[1] = 0.0f;
    if (d[2] > d[0]) {
      up[2] = 1.0f;
    } else {
      up[0] = 1.0f;
    }
  }
  // The direction must not be zero. ApplyLightSettings sees to that by putting (1, -1, 1) in place
  // of a zero vector.
  const float inv = 1.0f / std::sqrt(length2);
  const float f[3] = {d[0] * inv, d[1] * inv, d[2] * inv};
  float r[3] = {up[1] * f[2] - up[2] * f[1], up[2] * f[0] - up[0] * f[2], up[0] * f[1] - up[1] * f[0]};
  const float rl = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  for (float& c : r) c /= rl;
  // The up row is computed again from forward and right, so the three rows stand at right angles
  // even when the chosen axis did not.
  const float u[3] = {f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]};
  const float m[16] = {r[0], r[1], r[2], 0, u[0], u[1], u[2], 0, f[0], f[1], f[2], 0, 0, 0, 0, 1};
  std::memcpy(out, m, sizeof(m));
}

}  // namespace

// Enters the shader parameters that the world shares among materials and notes each one's place
// for WriteGlobal. The values start at zero until ApplyEnvironment fills them. Objects are bound
// when they are transferred, by walking this list, so the parameters have to be registered before
// the first transfer.
void Base3dWorld::RegisterGlobalParameters() {
  MaterialBindingList& list = m_globalParameters;
  const KIV::GVector4 zero4{0.0f, 0.0f, 0.0f, 0.0f};
  const KIV::GVector2 zero2{0.0f, 0.0f};
  int* index = m_globalIndex;
  index[kGpReflectionPerturbation] = list.AddVector2(kScopeAll, 0x729320CCu, zero2);
  index[kGpReflectionAmount] = list.AddFloat(kScopeAll, 0x5018EAB8u, 0.0f);
  index[kGpFresnelRelevance] = list.AddFloat(kScopeAll, 0x482E9E8Fu, 0.0f);
  index[kGpPerturbationRange] = list.AddVector2(kScopeAll, 0x148ACCF4u, zero2);
  index[kGpPerturbationWater] = list.AddFloat(kScopeAll, 0x6A76627Du, 0.0f);
  index[kGpShadowColorIntensity] = list.AddFloat(kScopeAll, 0x6B0FCF91u, 0.0f);
  index[kGpScreenSpaceOcclusion] = list.AddFloat(kScopeAll, 0x53F6F73Bu, 0.0f);
  index[kGpBakedDistance] = list.AddVector2(kScopeAll, 0x4AD7E4EFu, zero2);
  index[kGpShadowExpBias] = list.AddFloat(kScopeAll, 0x06C86816u, 0.0f);
  index[kGpShadowExpStrength] = list.AddFloat(kScopeAll, 0x483A33A9u, 0.0f);
  index[kGpGlobalTexture] = list.AddResource(kScopeDynamic, kGlobalTextureSemantic, nullptr);
  // The hash loses its top bit, as the grass wind parameter's does in ApplyEnvironment. The ids
  // written as numbers here have that bit clear too.
  index[kGpViewportInfo] = list.AddVector4(kScopeAll, KIV::Hash32("g_ViewportInfo") & 0x7FFFFFFFu, zero4);
  index[kGpNormalmapStrength] = list.AddFloat(kScopeAll, 0x4D5D681Bu, 0.0f);
  index[kGpShadowFade] = list.AddVector4(kScopeStatic, 0x219CBFCBu, zero4);
  index[kGpSkyLight] = list.AddVector4(kScopeStatic, 0x535329EBu, zero4);
  index[kGpAmbientModulationStatic] = list.AddVector4(kScopeStatic, 0x012E0385u, zero4);
  // The same semantic as the line before, entered a second time under another scope. Static and
  // dynamic objects can thus be given different values for one shader parameter.
  index[kGpAmbientModulationDynamic] = list.AddVector4(kScopeDynamic, 0x012E0385u, zero4);
  index[kGpProjectionTerms] = list.AddVector4(kScopeAll, kProjectionTermsSemantic, zero4);
}

// Stores a value and applies it to the bound materials. T must be the type the parameter was
// registered with, otherwise the cast gives null and nothing is written. Values with identical
// bytes are skipped, which saves touching the materials, unless m_bPushAllGlobals asks for a full
// push.
template <class T>
void Base3dWorld::WriteGlobal(int which, const T& value) {
  MaterialBinding* binding = GetGlobalParameter(which);
  if (binding == nullptr) return;
  auto* setter = dynamic_cast<MaterialParameterSetter<T>*>(binding->setter.get());
  if (setter == nullptr || (!m_bPushAllGlobals && std::memcmp(&setter->GetValue(), &value, sizeof(T)) == 0)) return;
  setter->SetValue(value);
  for (KIV::Material* material : binding->materials) setter->Apply(binding->semantic, material);
}

// The number of frames needed to draw the six faces of a cube map, 6 divided by the faces per
// frame and rounded up: 1 gives 6, 2 gives 3, 4 gives 2 and 6 gives 1. Zero and negative numbers
// count as 1 face.
int Base3dWorld::EnvMapFacePeriod(int facesPerFrame) {
  if (facesPerFrame <= 1) return 6;
  if (facesPerFrame == 2) return 3;
  if (facesPerFrame <= 5) return 2;
  return 1;
}

void Base3dWorld::ApplyLighting(KIV::CDirectionalLight* light, const Lighting* record, bool swap) {
  ApplyLighting(m_pEngine != nullptr ? m_pEngine->GetRenderDevice() : nullptr, light, record, swap);
}

// The section's category picks the pair of lights. Whether it renders dynamic objects picks the
// light within the pair and also the swapped reflection modifier.
void Base3dWorld::ApplySectionLighting(KIV::CRenderDevice* device, const CWorldRenderSection* section) {
  if (section == nullptr) return;
  const bool dynamic = section->RendersDynamicObjects();
  ApplyLighting(device, GetLights(section->GetLightingCategory(), dynamic), section->GetLighting(), dynamic);
}

// Loads the device with the light, the ambient terms and the ambient cube for the next draws. A
// null light leaves the device's light as it is, and a null record ends the work after the light.
// The cube is kept in m_ambientCube between calls, so it can be sent again without being computed
// again.
void Base3dWorld::ApplyLighting(KIV::CRenderDevice* device, KIV::CDirectionalLight* light, const Lighting* record,
                                bool swap) {
  if (device == nullptr) return;
  // 1. The light.
  if (light != nullptr) {
    device->SetLightsNum(1);
    device->SetLight(0, light);
  }
  if (record == nullptr) return;
  // 2. Ambient, specular and the two modifiers.
  const KIV::GVector4& ambient = record->AmbientLighting.ConstantAmbient.Color;
  device->SetGlobalAmbient(ByteColor::FromFloatColor(ambient.x, ambient.y, ambient.z, ambient.w).Packed());
  device->SetSpecularIntensity(record->SpecularIntensity.Intensity);
  const KIV::GVector4& env = record->EnvironmentReflections.EnvModifier;
  // With swap set, the z value takes the place of x, so one environment record carries separate
  // reflection factors for static and dynamic objects.
  const float modifier[4] = {swap ? env.z : env.x, env.y, env.z, env.w};
  device->SetEnvModifier(modifier);
  const KIV::GVector4& diffuse = record->DiffuseTextureModifier;
  const float diffuseModifier[4] = {diffuse.x, diffuse.y, diffuse.z, diffuse.w};
  device->SetDiffuseTextureModifier(diffuseModifier);
  // 3. The ambient cube: forced, or from the light probes for the current camera.
  const AmbientLighting& lighting = record->AmbientLighting;
  auto sum = [](const KIV::GVector3& a, const KIV::GVector3& b) { return KIV::GVector4{a.x + b.x, a.y + b.y, a.z + b.z, 0.0f}; };
  if (lighting.ForceAmbientProbes) {
    // Records are compared by address, so a run of sections with the same lighting computes the
    // cube once. Values edited inside the current record are not noticed here until another record
    // has been used or the pointer is reset.
    if (record != m_pLastLighting) {
      m_pLastLighting = record;
      const AmbientProbeModifiers& forced = lighting.ForcedAmbientProbes;
      const KIV::GVector4 side = sum(forced.Ambient6XMultSide, forced.Ambient6XBiasSide);
      // Faces 0, 1, 4 and 5 are the four sides and share one colour. Face 2 is the top and face 3
      // the bottom. Each colour is the multiplier plus the bias, so 0.5 and 0.25 give 0.75.
      m_ambientCube[0] = m_ambientCube[1] = m_ambientCube[4] = m_ambientCube[5] = side;
      m_ambientCube[2] = sum(forced.Ambient6XMultPosY, forced.Ambient6XBiasPosY);
      m_ambientCube[3] = sum(forced.Ambient6XMultNegY, forced.Ambient6XBiasNegY);
      KIV::SHLighting& harmonics = device->GetSHLighting();
      harmonics.Clear();
      if (m_bHasSunProbe) {
        const float lights[3] = {forced.SHLightsIntensityScaleRGB.x, forced.SHLightsIntensityScaleRGB.y,
                                 forced.SHLightsIntensityScaleRGB.z};
        const float probes[3] = {forced.SHLightProbesIntensityScaleRGB.x, forced.SHLightProbesIntensityScaleRGB.y,
                                 forced.SHLightProbesIntensityScaleRGB.z};
        harmonics.SetLightsIntensityScaleRGB(lights);
        harmonics.SetLightProbesIntensityScaleRGB(probes);
        harmonics.AddSHLight(m_sunProbe);
      }
    }
  } else if (m_pLightProbes != nullptr && !m_bProbesComputedOnce) {
    if (record != m_pLastLighting) {
      m_pLastLighting = record;
      const AmbientProbeModifiers& scales = lighting.AmbientProbeMultipliers;
      const float lights[3] = {scales.SHLightsIntensityScaleRGB.x, scales.SHLightsIntensityScaleRGB.y,
                               scales.SHLightsIntensityScaleRGB.z};
      const float probes[3] = {scales.SHLightProbesIntensityScaleRGB.x, scales.SHLightProbesIntensityScaleRGB.y,
                               scales.SHLightProbesIntensityScaleRGB.z};
      m_pLightProbes->SetIntensityScales(lights, probes);
      const float up[3] = {scales.Ambient6XMultPosY.x, scales.Ambient6XMultPosY.y, scales.Ambient6XMultPosY.z};
      const float down[3] = {scales.Ambient6XMultNegY.x, scales.Ambient6XMultNegY.y, scales.Ambient6XMultNegY.z};
      const float side[3] = {scales.Ambient6XMultSide.x, scales.Ambient6XMultSide.y, scales.Ambient6XMultSide.z};
      m_pLightProbes->SetAmbientScales(up, down, side);
      const float upBias[3] = {scales.Ambient6XBiasPosY.x, scales.Ambient6XBiasPosY.y, scales.Ambient6XBiasPosY.z};
      const float downBias[3] = {scales.Ambient6XBiasNegY.x, scales.Ambient6XBiasNegY.y, scales.Ambient6XBiasNegY.z};
      const float sideBias[3] = {scales.Ambient6XBiasSide.x, scales.Ambient6XBiasSide.y, scales.Ambient6XBiasSide.z};
      m_pLightProbes->SetAmbientBiases(upBias, downBias, sideBias);
      m_bAmbientChanged = true;
    }
    if (m_bAmbientChanged) {
      device->GetSHLighting().Clear();
      KIV::GVector3 position{0.0f, 0.0f, 0.0f};
      if (KIV::CCamera* camera = GetCurrentCamera(0)) {
        const float* world = camera->GetWorldMatrix();
        // Elements 12 to 14 of the world matrix are the translation, here the camera's position.
        // Without a camera the probes are taken at the origin.
        position = KIV::GVector3{world[12], world[13], world[14]};
      }
      m_pLightProbes->UpdateProbes(&device->GetSHLighting(), position, m_ambientCube);
      // With several cameras the probes are computed one time, at camera 0's position, and later
      // calls skip this branch. With one camera the cube goes on following it. LoadLightProbes
      // clears the mark.
      if (GetNumberOfCameras() > 1) m_bProbesComputedOnce = true;
    }
  }
  // 4. The six colours: side, side, top, bottom, side, side (the probe set's order).
  float colours[6][4];
  for (int f = 0; f < 6; ++f) {
    colours[f][0] = m_ambientCube[f].x;
    colours[f][1] = m_ambientCube[f].y;
    colours[f][2] = m_ambientCube[f].z;
    colours[f][3] = m_ambientCube[f].w;
  }
  device->SetAmbientLightProbeFromColors(colours);
}

// Fills a pair of lights from the lighting of one category. Each value falls back in turn from the
// category's own record to the default lighting and then to a fixed value, so a custom lighting
// needs to state only what differs. Either light may be null.
void Base3dWorld::ApplyLightSettings(KIV::uint64 id, KIV::CDirectionalLight* first,
                                     KIV::CDirectionalLight* dynamic) const {
  static const Lighting kNoEnvironment;
  const Lighting& fallback = m_pEnvironment != nullptr ? m_pEnvironment->Lighting.DefaultLighting : kNoEnvironment;
  const Lighting* lighting = &fallback;
  if (m_pEnvironment != nullptr) {
    const KIV::CGrowableArray<CustomLighting>& custom = m_pEnvironment->Lighting.CustomLightings;
    // The first custom lighting with this category wins. A category without one uses the default
    // lighting for everything.
    for (int i = 0; i < custom.Count(); ++i) {
      if (custom[i].Category.ToUInt64() == id) {
        lighting = &custom[i];
        break;
      }
    }
  }
  const LightProperties& own = lighting->DominantLight;
  const LightProperties& base = fallback.DominantLight;
  // Example: an own value of -1 with a default of 0.8 gives 0.8, and -1 in both gives 1. An own
  // value of 0 is kept, since 0 counts as given.
  const auto given = [](float own, float base) {
    if (own <= kNotGiven) own = base;
    return own <= kNotGiven ? 1.0f : own;
  };
  const float intensity = given(own.Intensity, base.Intensity);
  const float multiplier = given(own.IntensityMultiplierForDynamic, base.IntensityMultiplierForDynamic);
  // A colour still not given after the default lighting lights white (also (-1, -1, -1, -1)).
  KIV::GVector4 color = ColorNotGiven(own.DiffuseColor) ? base.DiffuseColor : own.DiffuseColor;
  if (ColorNotGiven(color)) color = KIV::GVector4{1.0f, 1.0f, 1.0f, 1.0f};
  KIV::GVector3 direction = IsZero(own.Direction) ? base.Direction : own.Direction;
  if (IsZero(direction)) direction = KIV::GVector3{1.0f, -1.0f, 1.0f};
  const KIV::uint32 packed = PackChannel(color.x, 0) | PackChannel(color.y, 8) | PackChannel(color.z, 16) |
                             PackChannel(color.w, 24);
  float orientation[16];
  OrientationAlong(direction, orientation);
  if (first != nullptr) {
    first->SetIntensity(intensity);
    first->SetColor(packed);
    first->SetLocalMatrix(orientation);
  }
  if (dynamic != nullptr) {
    // Only the intensity differs between the two lights: 0.8 with a multiplier of 1.5 lights
    // dynamic objects with 1.2. Colour and orientation are shared.
    dynamic->SetIntensity(intensity * multiplier);
    dynamic->SetColor(packed);
    dynamic->SetLocalMatrix(orientation);
  }
}

// Returns one light of the category's pair and creates the pair at the first request. The table is
// kept sorted by id for the search. The world owns the lights, so the caller gets no reference of
// its own, and ReleaseLights ends them. Null means that a light could not be allocated.
KIV::CDirectionalLight* Base3dWorld::GetLights(KIV::uint64 id, bool wantDynamic) {
  auto it = std::lower_bound(m_lights.begin(), m_lights.end(), id,
                             [](const LightEntry& entry, KIV::uint64 key) { return entry.id < key; });
  if (it != m_lights.end() && it->id == id && it->first != nullptr) {
    return wantDynamic && it->dynamic != nullptr ? it->dynamic : it->first;
  }
  auto* first = MemNew<KIV::CDirectionalLight>();
  auto* dynamic = MemNew<KIV::CDirectionalLight>();
  if (first == nullptr || dynamic == nullptr) {
    KIV::SafeRelease(first);
    KIV::SafeRelease(dynamic);
    return nullptr;
  }
  ApplyLightSettings(id, first, dynamic);
  // Reached when an entry exists without its first light. The new pair takes its place, which
  // keeps the ids in the table unique.
  if (it != m_lights.end() && it->id == id) {
    KIV::SafeRelease(it->dynamic);
    it->first = first;
    it->dynamic = dynamic;
  } else {
    m_lights.insert(it, LightEntry{id, first, dynamic});
  }
  return wantDynamic ? dynamic : first;
}

void Base3dWorld::ReleaseLights() {
  for (LightEntry& entry : m_lights) {
    KIV::SafeRelease(entry.first);
    KIV::SafeRelease(entry.dynamic);
  }
  m_lights.clear();
}

namespace {
// Every byte of the colour / 255, red first.
void OutlineColourFloats(const KIV::GColor& color, float out[4]) {
  out[0] = static_cast<float>(color.r) / 255.0f;
  out[1] = static_cast<float>(color.g) / 255.0f;
  out[2] = static_cast<float>(color.b) / 255.0f;
  out[3] = static_cast<float>(color.a) / 255.0f;
}
}  // namespace

// Pushes the environment to the device, lights, scenes, shader parameters, sections and materials.
// It runs from ResetAllEffects when rendering comes on or a refresh was requested, not in each
// frame. Without an environment the lights alone are refreshed, from the built-in lighting.
void Base3dWorld::ApplyEnvironment() {
  // 1. The lights.
  ++m_environmentRefreshes;
  // The lights come first because the flares and the clouds below read the main light's direction.
  for (LightEntry& entry : m_lights) ApplyLightSettings(entry.id, entry.first, entry.dynamic);
  if (m_pEnvironment == nullptr) return;
  const SceneEnvSettings& env = *m_pEnvironment;
  const SceneEnvSettings::SShadowParams& shadow = env.m_sShadowSettings;
  // 2. The dynamic objects' shadow fading.
  if (KIV::CRenderDevice* device = m_pEngine != nullptr ? m_pEngine->GetRenderDevice() : nullptr) {
    device->SetDynamicShadowFadingParams(shadow.m_dynamicShadowFadingParams);
  }
  // 3. The environment-map scenes' face period.
  m_envMapFacePeriod = EnvMapFacePeriod(env.PerformanceData.EnvironmentPerformanceData.FacesPerFrame);
  for (CWorldScene* scene : m_scenes) {
    if (auto* envMap = dynamic_cast<CEnvMapScene*>(scene)) {
      envMap->SetFacePeriod(m_envMapFacePeriod);
      envMap->SetFarDistance(env.PerformanceData.EnvironmentPerformanceData.FarPlaneDistance);
    }
  }
  // 4. The main light's direction reaches every scene's flare handles.
  if (KIV::CDirectionalLight* sun = GetMainLight()) {
    const float* f = sun->GetForward();
    const KIV::GVector3 direction{f[0], f[1], f[2]};
    for (CWorldScene* scene : m_scenes) {
      for (int v = 0; v < scene->GetViewportCount(); ++v) {
        if (auto* flare = dynamic_cast<CZL_Flare*>(scene->GetAfterEffectController(CWorldScene::kSlotFlare, v))) {
          flare->SetLightDirection(direction);
        }
      }
    }
  }
  // 5. The global parameters.
  const SceneEnvSettings::SDynamicReflection& reflection = env.m_sDynamicReflection;
  const Lighting& lighting = env.Lighting.DefaultLighting;
  WriteGlobal(kGpReflectionPerturbation,
              KIV::GVector2{reflection.fPerturbationReduction, m_fReflectionPerturbationScale});
  WriteGlobal(kGpReflectionAmount, reflection.fReflectionAmount);
  WriteGlobal(kGpFresnelRelevance, reflection.fFresnelReflRelevance);
  WriteGlobal(kGpPerturbationRange,
              KIV::GVector2{reflection.Perturbation_Min_Max_Range_0_1[0], reflection.Perturbation_Min_Max_Range_0_1[1]});
  WriteGlobal(kGpPerturbationWater, reflection.Perturbation_Water_Range_0_1);
  WriteGlobal(kGpShadowColorIntensity, static_cast<float>(shadow.ShadowColorIntensity) / 255.0f);
  WriteGlobal(kGpScreenSpaceOcclusion, static_cast<float>(shadow.MaxScreenSpaceOcclusion) / 255.0f);
  WriteGlobal(kGpBakedDistance, shadow.m_bakedDist);
  WriteGlobal(kGpShadowExpBias, shadow.ShadowExpBias);
  WriteGlobal(kGpShadowExpStrength, shadow.ShadowExpStrength);
  // The texture is the one already held. Setting it again applies it to all the materials now
  // bound, including those bound since the last time.
  if (m_pGlobalTexture != nullptr) SetGlobalTexture(m_pGlobalTexture);
  WriteGlobal(kGpNormalmapStrength, lighting.NormalmapStrength);
  WriteGlobal(kGpShadowFade, KIV::GVector4{shadow.m_v2ShadowFade.x, shadow.m_v2ShadowFade.y, 0.0f, 0.0f});
  WriteGlobal(kGpSkyLight, lighting.AmbientLighting.SkyLight.Color);
  const KIV::GVector4 modulation{lighting.AmbientModulation.RgbMultiplier.x, lighting.AmbientModulation.RgbMultiplier.y,
                                 lighting.AmbientModulation.RgbMultiplier.z, lighting.AmbientModulation.RgbBias};
  WriteGlobal(kGpAmbientModulationStatic, modulation);
  WriteGlobal(kGpAmbientModulationDynamic, modulation);
  FillEnvironmentRecord(env);
  WriteGlobal(kGpProjectionTerms,
              KIV::GVector4{m_projectionTerms[0], m_projectionTerms[1], m_projectionTerms[2], m_projectionTerms[3]});
  // The full push covers this one application. Afterwards WriteGlobal goes back to skipping values
  // that have not changed, until the next RequestEnvironmentRefresh.
  m_bPushAllGlobals = false;
  // 6. The grass of the track sways with the wind.
  if (m_pSourceWorld != nullptr) {
    static const KIV::uint32 kGrassWind = KIV::Hash32("g_v2GrassWindData") & 0x7FFFFFFFu;
    const float wind[2] = {env.WindSettings.GrassSpeed, env.WindSettings.GrassFlex};
    KIV::TManager<KIV::Material>& materials = m_pSourceWorld->GetMaterials();
    for (int i = 0; i < materials.GetSize(); ++i) {
      KIV::Material* material = materials.GetAt(i);
      if (material->HasParam(kGrassWind) || material->HasUnknownParam(kGrassWind)) {
        material->SetParamRaw(kGrassWind, wind, sizeof wind);
      }
    }
  }
  // The grass drops its shadows from the performance radius on, when the optimisation is on; the
  // sky dome and the clouds take the dynamic sky (the clouds also the sun's direction).
  {
    const GrassPerformanceSettings& grass = m_pEnvironment->PerformanceData.GrassPerformaceSettings;
    float sunDirection[3] = {0.0f, 0.0f, 1.0f};
    if (KIV::CDirectionalLight* sun = GetMainLight()) {
      const float* f = sun->GetForward();
      for (int a = 0; a < 3; ++a) sunDirection[a] = f[a];
    }
    for (CWorldRenderSection* section : m_sections) {
      if (auto* pass = dynamic_cast<GrassPVSRenderSection*>(section)) {
        pass->SetDistanceMode(grass.bEnableOptimization, grass.fShadowRadius);
      } else if (auto* sky = dynamic_cast<SkyGradientRenderSection*>(section)) {
        sky->ApplySky(env);
      } else if (auto* clouds = dynamic_cast<CloudRenderSection*>(section)) {
        clouds->ApplySky(env, sunDirection);
      } else if (auto* outline = dynamic_cast<OutlineRenderSection*>(section)) {
        // 8. The outline takes the environment's kernel, blur, thickness and both colours.
        const SceneEnvSettings::SOutline& look = env.Outline;
        OutlineRenderSection::Settings& settings = outline->GetSettings();
        settings.Use5x5Kernel = look.Use5x5Kernel;
        settings.Blur = look.Blur;
        settings.Thickness = look.Thickness;
        OutlineColourFloats(look.InsideColor, settings.InsideColor);
        OutlineColourFloats(look.OutlineColor, settings.OutlineColor);
      } else if (auto* planar = dynamic_cast<PlanarShadowRenderSection*>(section)) {
        // 7. The lamps' pass takes the scene's lighting from texture.
        planar->SetSourceLighting(env.Lighting.LightingFromTexture);
        // Until the cube maps are initialised the source lighting is only stored. Once they are, a
        // change has to be applied to them explicitly.
        if (planar->GetCubeMapManager().IsInitialized()) planar->ApplySourceLighting();
      }
    }
  }
  // 10. The dynamic objects' shadow map stops at the static one's height.
  m_dynamicShadowData.SetMaxHeight(shadow.StaticShadowMaxHeight);
  // 9. The world settings, then the terrain, reach their materials.
  m_pEnvironment->AttachWorld(this);
  m_pEnvironment->ApplyWorldSettings();
  RenderLibLog().Info("world %s: environment applied (%d), %d light pairs", GetName(), m_environmentRefreshes,
                      GetLightCount());
}

// Collects the ten floats of lighting for the dynamic objects and raises the version when any of
// them differs exactly from the last record. A counter of 0 means that no record exists yet, so
// the first call publishes its values whatever they are.
void Base3dWorld::FillEnvironmentRecord(const SceneEnvSettings& env) {
  const Lighting& lighting = env.Lighting.DefaultLighting;
  const SceneEnvSettings::SShadowParams& shadow = env.m_sShadowSettings;
  EnvironmentRecord fresh;
  fresh.m_Extra[0] = static_cast<float>(shadow.ShadowColorIntensity) / 255.0f;
  fresh.m_Extra[1] = static_cast<float>(shadow.MaxScreenSpaceOcclusion) / 255.0f;
  const KIV::GVector4& sky = lighting.AmbientLighting.SkyLight.Color;
  const KIV::GVector3& multiplier = lighting.AmbientModulation.RgbMultiplier;
  const float values[8] = {sky.x, sky.y, sky.z, sky.w, multiplier.x, multiplier.y, multiplier.z,
                           lighting.AmbientModulation.RgbBias};
  for (int i = 0; i < 8; ++i) fresh.m_Lighting[i] = values[i];
  // The counter says "new values": an application that changes nothing leaves the objects' materials
  // alone (their behaviours write only when it moves).
  bool same = m_iEnvironmentCounter != 0;
  for (int i = 0; i < 2 && same; ++i) same = fresh.m_Extra[i] == m_environmentRecord.m_Extra[i];
  for (int i = 0; i < 8 && same; ++i) same = fresh.m_Lighting[i] == m_environmentRecord.m_Lighting[i];
  if (same) return;
  m_environmentRecord = fresh;
  // Versions are counted over every world of the program: the next race's world never repeats the
  // version its bikes' behaviours applied from the last one.
  static KIV::int32 s_versions = 0;
  m_iEnvironmentCounter = ++s_versions;
  RenderLibLog().Info("world %s: the dynamic objects' lighting is version %d: sky light (%.2f, %.2f, %.2f, %.2f), ambient "
                      "modulation (%.2f, %.2f, %.2f) + %.2f, shadow colour %.2f, occlusion %.2f",
                      GetName(), m_iEnvironmentCounter, values[0], values[1], values[2], values[3], values[4], values[5],
                      values[6], values[7], fresh.m_Extra[0], fresh.m_Extra[1]);
}

// Applies the environment and restarts the motion blur of every scene and viewport, so that the
// blur does not carry on from before the break in rendering.
void Base3dWorld::ResetAllEffects() {
  ApplyEnvironment();
  for (CWorldScene* scene : m_scenes) {
    for (int v = 0; v < scene->GetViewportCount(); ++v) {
      if (auto* blur = dynamic_cast<CZL_MotionBlur*>(scene->GetAfterEffectController(CWorldScene::kSlotMotionBlur, v))) {
        blur->Restart();
      }
    }
  }
}

// Only leaves two marks. The work is done in the next synchronisation step that has rendering on,
// so several requests before it cost one application. The second mark makes WriteGlobal write
// unchanged values as well.
void Base3dWorld::RequestEnvironmentRefresh() {
  m_bEnvironmentRefresh = true;
  m_bPushAllGlobals = true;
}

// Readies a viewport for a view that does not continue the last one, by restarting what the
// scenes' effects carry over from earlier frames. The camera's matrix is brought up to date first,
// since the drops restart at its position.
void Base3dWorld::PrepareView(int viewport) {
  if (GetViewportRecord(viewport) == nullptr) return;
  if (KIV::CCamera* camera = GetCurrentCamera(viewport)) camera->UpdateWorldMatrix();
  KIV::CCamera* camera = GetCurrentCamera(viewport);
  // The recovery state belongs to the whole world, so preparing one viewport resets it for all of
  // them.
  m_iRecoveryCounter = 0;
  m_fRecoveryFactor = 0.0f;
  KIV::GVector3 position{0.0f, 0.0f, 0.0f};
  if (camera != nullptr) {
    const float* world = camera->GetWorldMatrix();
    position = KIV::GVector3{world[12], world[13], world[14]};
  }
  using S = CWorldScene;
  for (CWorldScene* scene : m_scenes) {
    if (viewport >= scene->GetViewportCount()) continue;
    scene->SetCameraCut(viewport);
    if (auto* blur = dynamic_cast<CZL_MotionBlur*>(scene->GetAfterEffectController(S::kSlotMotionBlur, viewport))) {
      blur->Restart();
    }
    if (auto* bloom = dynamic_cast<CZL_Bloom*>(scene->GetAfterEffectController(S::kSlotBloom, viewport))) bloom->Restart();
    for (int slot : {S::kSlotWaterDrop, S::kSlotWaterDropCockpit}) {
      if (auto* drops = dynamic_cast<CZL_DropManager*>(scene->GetAfterEffectController(slot, viewport))) {
        drops->Restart(position);
      }
    }
    if (auto* flare = dynamic_cast<CZL_Flare*>(scene->GetAfterEffectController(S::kSlotFlare, viewport))) flare->Restart();
  }
}

// Takes two points for two uses. The focus point and the direction are stored for Update, which
// passes them to the shadow and lamp sections, while the target point only gives the focus
// distance for the depth of field and the mixer.
void Base3dWorld::SetViewportFocus(int viewport, const float focusPoint[3], const float targetPoint[3],
                                   const float direction[3], const float velocity[3]) {
  ViewportRecord* record = GetViewportRecord(viewport);
  if (record == nullptr) return;
  for (int i = 0; i < 3; ++i) {
    record->focusPoint[i] = focusPoint[i];
    record->focusDirection[i] = direction[i];
  }
  record->focusSet = true;
  // The distance is the straight line from the camera to the target: a camera at the origin and a
  // target at (3, 0, 4) give 5. Without a camera it stays 0.
  float distance = 0.0f;
  if (KIV::CCamera* camera = GetCurrentCamera(viewport)) {
    const float* world = camera->GetWorldMatrix();
    const float d[3] = {targetPoint[0] - world[12], targetPoint[1] - world[13], targetPoint[2] - world[14]};
    distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  }
  m_focusDistances[static_cast<size_t>(viewport)] = distance;
  using S = CWorldScene;
  // The motion per frame at 30 frames a second.
  const KIV::GVector3 perFrame{velocity[0] / 30.0f, velocity[1] / 30.0f, velocity[2] / 30.0f};
  for (CWorldScene* scene : m_scenes) {
    if (auto* dof = KIV::CachedDynamicCast<CZL_DepthOfField>(scene->GetAfterEffectController(S::kSlotDof, viewport))) {
      dof->SetFocusDistance(distance);
    }
    if (auto* mixer = KIV::CachedDynamicCast<CZL_AfxMixer>(scene->GetAfterEffectController(S::kSlotMixer, viewport))) {
      mixer->SetFocusDistance(distance);
    }
    if (auto* blur =
            KIV::CachedDynamicCast<CZL_MotionBlur>(scene->GetAfterEffectController(S::kSlotMotionBlur, viewport))) {
      blur->SetVelocity(perFrame);
    }
  }
}

float Base3dWorld::GetViewportFocusDistance(int viewport) const {
  return viewport >= 0 && viewport < m_viewportCount ? m_focusDistances[static_cast<size_t>(viewport)] : 0.0f;
}

// Builds a scene from the first record whose Type matches the name, ignoring case, and queues its
// entry into the world. An unknown record name or a missing configuration does nothing. The scene
// is fully set up before it is queued, so the synchronisation step only has to attach its sections
// and cameras.
void Base3dWorld::CreateScene(const char* recordName, const char* sceneName,
                              const std::vector<KIV::CCamera*>* ownerData) {
  if (m_pWorldConfig == nullptr || recordName == nullptr) return;
  sWorldSceneXML* record = nullptr;
  for (int i = 0; i < m_pWorldConfig->Scene.Count() && record == nullptr; ++i) {
    sWorldSceneXML& candidate = m_pWorldConfig->Scene[i];
    if (candidate.Type != nullptr && strcasecmp(candidate.Type, recordName) == 0) record = &candidate;
  }
  if (record == nullptr) return;
  // The default kind is written back into the record, so later scenes from the same record find it
  // filled in.
  if (record->ClassId == 0) record->ClassId = KIV::Hash32("Default");
  CWorldScene* scene = CWorldScene::GetRegistry()->Create(record->ClassId);
  if (scene == nullptr) {
    RenderLibLog().Warning("scene %s (%s): no scene kind 0x%08X", sceneName != nullptr ? sceneName : "", recordName,
                           record->ClassId);
    return;
  }
  KIV::CRenderDevice* device = m_pEngine != nullptr ? m_pEngine->GetRenderDevice() : nullptr;
  KIV::CThreadManager* threads = m_pEngine != nullptr ? m_pEngine->GetThreadManager() : nullptr;
  scene->Initialize(device, threads, m_pTargets, this, record->Params);
  scene->SetName(sceneName);
  scene->SetConfiguredName(record->Type);
  scene->m_bSkipBeginScene = record->SkipBeginScene;
  scene->m_bSkipCameraUpdate = record->SkipCameraUpdate;
  scene->m_bAutoResolve = record->EnableRenderTargetsAutoResolve;
  scene->m_bSupportSplitScreen = record->SupportSplitScreen;
  IRenderFunction* pre = MakeRenderFunction(record->PreRenderFunction, this);
  IRenderFunction* post = MakeRenderFunction(record->PostRenderFunction, this);
  scene->SetRenderFunctions(pre, post);
  KIV::SafeRelease(pre);
  KIV::SafeRelease(post);
  scene->m_fFovOverride = record->FovOverride;
  scene->m_bMainScene = record->MainScene;
  // Joining the world is left to the synchronisation point because it changes m_scenes, which
  // Update and Render walk. The command holds its own reference to the scene, so the creating one
  // can be released after it.
  QueueOrRun(m_pQueues[0], MemNew<AddSceneToWorldCmd>(this, scene, record, ownerData));
  scene->Release();
}

// Resolves the record's section names into entries, in the record's order, and adds the scene to
// the world's two collections. It returns true in every case, so the command that calls it is
// finished after one run.
bool Base3dWorld::AddSceneToWorld(CWorldScene* scene, const sWorldSceneXML& record,
                                  const std::vector<KIV::CCamera*>& cameras) {
  std::vector<SceneSectionEntry> entries;
  for (int i = 0; i < record.RenderSectionName.Count(); ++i) {
    const sRenderSectionNameXML& name = record.RenderSectionName[i];
    CWorldRenderSection* section = FindRenderSection(KIV::Hash64(name.Name != nullptr ? name.Name : ""));
    // Names without a section are passed over, for instance passes of another platform or ones
    // that failed to initialise. The count logged below shows it, as in 5 of its 6 passes.
    if (section == nullptr) continue;
    // A sky box scales by the environment-map multiplier in the environment map, else blends by light.
    if (auto* skybox = dynamic_cast<SkyboxRenderSection*>(section)) {
      const bool envMap = scene->GetClassId() == KIV::Hash32("EnvMap");
      skybox->SetBlendMode(!envMap, envMap);
    }
    SceneSectionEntry entry;
    entry.section = section;
    entry.visibilityCheck = name.VisibilityCheckType;
    entry.pre = MakeRenderFunction(name.PreRenderFunction, this);
    entry.post = MakeRenderFunction(name.PostRenderFunction, this);
    // Without upscaling the back buffer stands for the scene target without multisampling.
    const auto target = [this](KIV::int32 value) { return !m_bUpscaling && value == kColorBackBuffer ? kColorDefaultNoAA : value; };
    entry.outputColour = target(name.OutputRenderTarget);
    entry.outputDepth = name.OutputDepthTarget;
    entry.inputColour = target(name.InputRenderTarget);
    entry.inputDepth = name.InputDepthTarget;
    entry.inputShadowMap = name.InputShadowMap;
    entries.push_back(std::move(entry));
  }
  if (record.AddNoFlagRenderSection) {
    if (CWorldRenderSection* noFlag = FindRenderSection(KIV::Hash64(kNoFlagSectionName))) {
      SceneSectionEntry entry;
      entry.section = noFlag;
      entry.visibilityCheck = kRootObject;
      entries.push_back(std::move(entry));
    }
  }
  // The map and the list each hold a reference of their own. When a second scene has a name that
  // is already in the map, it joins just the list, so a lookup by name keeps giving the first.
  if (m_sceneMap.find(scene->GetNameId()) == m_sceneMap.end()) {
    scene->AddRef();
    m_sceneMap[scene->GetNameId()] = scene;
  }
  if (std::find(m_scenes.begin(), m_scenes.end(), scene) == m_scenes.end()) {
    scene->AddRef();
    m_scenes.push_back(scene);
  }
  RenderLibLog().Info("scene %s: %d of its %d passes", scene->GetName().c_str(), static_cast<int>(entries.size()),
                      record.RenderSectionName.Count() + (record.AddNoFlagRenderSection ? 1 : 0));
  QueueOrRun(scene->GetCommandQueue(), MemNew<AddWRSectionsCmd>(scene, std::move(entries)));
  scene->ApplyCamerasLater(cameras);
  return true;
}

void Base3dWorld::SetEnabledAll(KIV::uint32 mask) { QueueOrRun(m_pQueues[0], MemNew<SetEnabledAllCmd>(this, mask)); }

// Sets one mask on the sections, the scenes and the scenes' queue. Bit 0 governs update work and
// bit 1 rendering. When bit 1 comes back on, the next SyncStep still sees it off in
// m_previousFlags and so applies the environment again.
void Base3dWorld::ApplyEnabledAll(KIV::uint32 mask) {
  m_enabledFlags = mask;
  for (CWorldRenderSection* section : m_sections) section->SetMask(mask);
  for (auto& entry : m_sceneMap) {
    CWorldScene* scene = entry.second;
    scene->SetMask(mask);
    for (int i = 0; i < scene->GetSectionCount(); ++i) scene->SetRenderSectionEnabled(i, mask);
  }
  if (m_pQueues[1] != nullptr) m_pQueues[1]->SetEnableFlags(mask);
}

void Base3dWorld::RegisterRenderSection(CWorldRenderSection*) {}

// The hand-over between updating and rendering, and the place where queued changes take effect.
// Commands run first, including SyncStep through the main command. Phase one then starts the
// animation and moves asynchronous resources, and phase two starts the palettes. Commands that are
// queued during the phases wait for the next synchronisation.
void Base3dWorld::SyncRenderState() {
  ++m_syncs;
  if (m_pQueues[0] != nullptr) {
    // The world's commands and its step, then the scenes'.
    m_pQueues[0]->Process();
    if (m_pQueues[1] != nullptr) m_pQueues[1]->Process();
    m_pQueues[0]->RunPhaseOne();
    if (m_pQueues[1] != nullptr) m_pQueues[1]->RunPhaseOne();
    m_pQueues[0]->RunPhaseTwo();
    if (m_pQueues[1] != nullptr) m_pQueues[1]->RunPhaseTwo();
    // A terminated world forgets its finished queues once their last step ran.
    if (m_bQueuesFinishing) {
      for (ThreadCommandManager*& queue : m_pQueues) {
        if (queue == nullptr) continue;
        queue->ClearAll();
        MemDelete(queue);
        queue = nullptr;
      }
      m_bQueuesFinishing = false;
    }
  } else if (!m_bCleared) {
    // Without queues there is no main command, so the step is called directly. The animation and
    // palette steps are hooks of that command and do not run on this path.
    SyncStep();
  }
  // After the environment's values: the world settings write into their materials.
  if (m_pEnvironment != nullptr) m_pEnvironment->ApplyWorldSettings();
}

// The world's own part of the synchronisation. It takes over the times, the environment, the
// skinning changes and the viewport settings for the frame to be drawn. With rendering off it
// still settles the skinning tables, so that pending lists and their references do not pile up.
void Base3dWorld::SyncStep() {
  // 1. Rendering off: only the flags are remembered.
  // The previous frame's palette task has ended before the tables change.
  WaitForSkinPalettes();
  if ((m_enabledFlags & 2u) == 0) {
    m_bSkinPalettePending = false;
    SyncSkinning();
    // Remembering the flags with the render bit off is what lets the next step notice that
    // rendering has been switched on again.
    m_previousFlags = m_enabledFlags;
    return;
  }
  // 2. The render copy of the times; the environment is applied when rendering has just been
  // switched on or a refresh was asked for.
  m_renderTime[0] = m_fAccumulatedTime;
  m_renderTime[1] = m_fLastFrameTime;
  m_renderTime[2] = m_fTimeScale;
  // A refresh is due when one was requested or when the render bit was off at the last step. The
  // first step after ApplyEnabledAll turns rendering on therefore applies the environment without
  // being asked.
  const bool refresh = m_bEnvironmentRefresh || (m_previousFlags & 2u) == 0;
  m_bEnvironmentRefresh = false;
  m_previousFlags = m_enabledFlags;
  if (refresh) ResetAllEffects();
  // 3.
  SyncSkinning();
  // 4. The field-of-view override.
  if (m_fFovOverride > 0.0f) {
    for (auto& entry : m_sceneMap) entry.second->m_fFovOverride = m_fFovOverride;
  }
  // 5. The world's own animators run on the scaled frame time.
  const float step = m_fTimeScale * m_fLastFrameTime;
  // These are the animators in the world's own manager. Those of the source world are advanced in
  // AnimateAndSkin. Both use the same scaled step, so a time scale of 0.5 turns a frame of 0.04
  // seconds into 0.02.
  KIV::TManager<KIV::CAnimator>& animators = GetAnimators();
  for (int i = 0; i < animators.GetSize(); ++i) animators.GetAt(i)->Update(step);
  // 6. The deformable objects' pending changes reach their buffers and materials.
  m_deformableObjects.Update(m_pEngine != nullptr ? m_pEngine->GetRenderDevice() : nullptr);
  // 8.
  UpdateFrameRateRecovery();
  // 9. Camera 0's projection terms.
  KIV::CCamera* camera = GetCurrentCamera(0);
  static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float* p = kIdentity;
  if (camera != nullptr) {
    if (camera->IsProjMatrixDirty()) camera->UpdateProjMatrix();
    p = camera->GetProjMatrix();
  }
  // Keeps the two depth terms and then the horizontal and vertical scale of the projection, in the
  // order the shader parameter expects them. Without a camera the identity gives (0, 1, 1, 1).
  m_projectionTerms[0] = p[14];
  m_projectionTerms[1] = p[10];
  m_projectionTerms[2] = p[0];
  m_projectionTerms[3] = p[5];
  // 7. The viewports take their pending after-effect settings.
  for (int index = 0; index < GetNumberOfCameras(); ++index) ApplyViewportSettings(index);
  // 10.
  m_bSkinPalettePending = false;
}

// Keeps a factor between 0 and 1 that rises quickly when frames are slow and falls slowly when
// they are fast again. A frame is slow when the ratio of 1/30 second to its time is below 0.95, so
// at 0.04 seconds the ratio is 0.83 and the frame counts as slow.
void Base3dWorld::UpdateFrameRateRecovery() {
  if (m_pEngine == nullptr || m_pEnvironment == nullptr || !m_pEnvironment->PerformanceData.FrameRateRecovery.Enabled) {
    m_fRecoveryFactor = 0.0f;
    return;
  }
  // The frame time of the synchronisation's snapshot; a frame that took no time is not slow.
  const double frameTime = m_renderTime[1];
  const float ratio = frameTime > 0.0 ? static_cast<float>((1.0 / 30.0) / frameTime) : 1.0f;
  if (0.95f > ratio) {
    // The sign of the counter tells the kind of run: negative counts slow frames in a row and
    // positive counts fast ones. The first slow frame only starts a run, so a single hitch does
    // not raise the factor.
    if (m_iRecoveryCounter >= 0) {
      m_iRecoveryCounter = -1;
    } else {
      --m_iRecoveryCounter;
      // Moves the factor 80 percent of the way to 1. From 0 the second slow frame gives 0.8, the
      // third 0.96 and the fourth 0.992, which the last line then rounds to 1.
      m_fRecoveryFactor = m_fRecoveryFactor * (1.0f - 0.8f) + 0.8f;
    }
  } else {
    m_iRecoveryCounter = m_iRecoveryCounter > 0 ? m_iRecoveryCounter + 1 : 1;
    // The factor starts to fall after 50 fast frames in a row and then loses one percent a frame
    // until it is set to 0 below 0.01. The long wait keeps it from swinging back and forth.
    if (m_iRecoveryCounter >= 50) m_fRecoveryFactor *= 1.0f - 0.01f;
  }
  if (m_fRecoveryFactor < 0.01f) m_fRecoveryFactor = 0.0f;
  if (m_fRecoveryFactor > 0.99f) m_fRecoveryFactor = 1.0f;
}

// Waits for the source world's animators and for nothing else, since the task sets the event
// before it starts the software skinning. With no task pending it returns at once.
void Base3dWorld::WaitForAnimation() {
  if (!m_bAnimationPending) return;
  if (m_pAnimationEvent != nullptr) m_pAnimationEvent->Wait();
  m_bAnimationPending = false;
}

// Starts the source world's animation for the frame, on a worker when one is available and on this
// thread otherwise. The update bit switches it off. The water surface is chosen before the task
// starts.
void Base3dWorld::AnimationStep() {
  if ((m_enabledFlags & 1u) == 0) return;
  // Two synchronisations without an update between: the last task ends before the next one starts.
  WaitForAnimation();
  // The water surface under the first camera takes this frame's wheels.
  KIV::CCamera* camera = GetCurrentCamera(0);
  if (camera != nullptr) {
    // The first water section in list order, found in place rather than gathered into a list.
    CWorldRenderSection* first = nullptr;
    for (CWorldRenderSection* section : m_sections) {
      if (section->GetClassId() == WaterInteractionRenderSection::kClassId) {
        first = section;
        break;
      }
    }
    if (first != nullptr) {
      if (auto* section = dynamic_cast<WaterInteractionRenderSection*>(first)) {
        // Offset 12 is where the position begins in the world matrix. The absolute value keeps the
        // step positive when the time scale runs backwards.
        section->SelectWaterObject(camera->GetWorldMatrix() + 12, std::fabs(m_fTimeScale * m_fLastFrameTime));
      }
    }
  }
  if (!m_bAnimationUseWorker) {
    AnimateAndSkin();
    return;
  }
  if (m_pAnimationEvent == nullptr) m_pAnimationEvent = MemNew<KIV::CEvent>(true, false);
  if (m_pAnimationEvent == nullptr) {
    AnimateAndSkin();
    return;
  }
  // As with the palettes, the reset and the pending mark come before the push, so that the signal
  // of a quick task is not lost. When the work runs on this thread instead, it sets the event
  // itself and the next wait returns at once.
  m_pAnimationEvent->Reset();
  m_bAnimationPending = true;
  if (m_bSchedulersStarted && m_scheduler.IsInitialized()) {
    m_scheduler.PushTask(&Base3dWorld::AnimationTask, this);
  } else {
    AnimateAndSkin();
  }
}

void Base3dWorld::AnimationTask(void* world) { static_cast<Base3dWorld*>(world)->AnimateAndSkin(); }

void Base3dWorld::AnimateAndSkin() {
  if (m_pSourceWorld != nullptr) {
    const float step = m_fTimeScale * m_fLastFrameTime;
    KIV::TManager<KIV::CAnimator>& animators = m_pSourceWorld->GetAnimators();
    for (int i = 0; i < animators.GetSize(); ++i) animators.GetAt(i)->Update(step);
  }
  // Signalled between the animators and the skinning, so those who need the animated state do not
  // wait for the vertices. The end of the skinning is covered by the scheduler wait at the end of
  // Update.
  if (m_bAnimationUseWorker && m_pAnimationEvent != nullptr) m_pAnimationEvent->Set();
  // Software skinning runs once when any controller is skinned on the processor.
  auto software = [](const KIV::SkinController* c) { return !c->TakesWorldPalette() && !c->CompilesPaletteAtRender(); };
  bool any = false;
  for (int i = 0; i < m_skinControllers.GetCount() && !any; ++i) any = software(m_skinControllers.GetAt(i));
  for (size_t i = 0; i < m_liveControllers.size() && !any; ++i) any = software(m_liveControllers[i]);
  if (any) m_skinControllers.DoSoftwareSkinning(m_bSchedulersStarted && m_scheduler.IsInitialized() ? &m_scheduler : nullptr);
}

// Advances the clock and prepares the next synchronisation: shadow and lamp focus, cameras and the
// scenes' visibility. The result is 0 when any scene's visibility fails, but the remaining scenes
// are still updated.
int Base3dWorld::Update(float&, float& frameTime) {
  ++m_updates;
  // 1. The animation task of the last synchronisation has ended before its state is read.
  WaitForAnimation();
  m_fLastFrameTime = frameTime;
  // The total is kept in scaled time, while m_fLastFrameTime stays unscaled. Users of the frame
  // time therefore multiply it by the time scale themselves.
  m_fAccumulatedTime += m_fTimeScale * frameTime;
  // 3. The shadow focus of every viewport reaches the shadow pass's entry for the next frame.
  if (m_pEnvironment != nullptr) {
    for (CWorldRenderSection* section : m_sections) {
      if (section->GetClassId() != ShadowRenderSection::kClassId) continue;
      auto* shadow = static_cast<ShadowRenderSection*>(section);
      for (int v = 0; v < shadow->GetShadowViewportCount() && static_cast<size_t>(v) < m_viewports.size(); ++v) {
        const ViewportRecord& record = m_viewports[static_cast<size_t>(v)];
        shadow->SetShadowParams(v, m_pEnvironment->m_sShadowSettings);
        ShadowRenderSection::SShadowData* entry = shadow->GetWriteData(v);
        for (int c = 0; c < 3; ++c) {
          entry->m_oShadowPlane.m_vPoint[c] = record.focusPoint[c];
          entry->m_oShadowPlane.m_vNormal[c] = record.focusDirection[c];
        }
        entry->m_oShadowPlane.m_bValid = record.focusSet;
        // The camera code may not have written a multiplier yet (0): the distances stay as they are.
        const float multiplier = record.shadowRangeMultiplier;
        // A multiplier of zero, a negative one, an infinite one or one that is not a number
        // becomes 1, which leaves the shadow range unchanged.
        entry->m_fZRangeMultiplier = std::isfinite(multiplier) && multiplier > 0.0f ? multiplier : 1.0f;
        // Cascade words never written (a zero tangent) keep the pass's own options.
        if (record.cascadeOptions[1] != 0u) {
          ShadowRenderSection::CascadeOptions& options = entry->m_CascadeOptions;
          // Four switches packed into the low bits of one word. A value of 5, for example, centres
          // the first cascade and moves the second one's near plane back, and leaves the other two
          // off.
          const KIV::uint32 bits = record.cascadeOptions[0];
          options.m_centerFirstCascadeOnInterestVolume = (bits & 1u) != 0;
          options.m_enableShadowInterestVolumeFrustumCheck = (bits & 2u) != 0;
          options.m_moveBackSecondCascadeNear = (bits & 4u) != 0;
          options.m_enableShadowCameraFOVLimiter = (bits & 8u) != 0;
          float tangent = 0.0f;
          // The second word holds the bits of a float. Copying the bytes reads it without
          // converting the number and without breaking the language's aliasing rules.
          std::memcpy(&tangent, &record.cascadeOptions[1], sizeof tangent);
          options.m_maxShadowHorizHalfFOVTangent = tangent;
        }
      }
    }
  }
  // The lamps light the surroundings of each viewport's focus point.
  for (CWorldRenderSection* section : m_sections) {
    if (section->GetClassId() != PlanarShadowRenderSection::kClassId) continue;
    auto* planar = static_cast<PlanarShadowRenderSection*>(section);
    for (int v = 0; v < 2 && static_cast<size_t>(v) < m_viewports.size() && v < m_viewportCount; ++v) {
      planar->SetInterestPoint(v, m_viewports[static_cast<size_t>(v)].focusPoint);
    }
  }
  // The debug camera is fed before the loop below copies the cameras, so the viewport records hold
  // the matrices as they stand after it.
  FeedDebugCamera(frameTime);
  // The viewport records take the cameras of the frame.
  for (int v = 0; v < GetNumberOfCameras() && v < m_viewportCount; ++v) {
    KIV::CCamera* camera = GetCurrentCamera(v);
    if (camera == nullptr) continue;
    ViewportRecord& record = m_viewports[static_cast<size_t>(v)];
    if (camera->IsProjMatrixDirty()) camera->UpdateProjMatrix();
    std::memcpy(record.world, camera->GetWorldMatrix(), sizeof record.world);
    camera->GetViewMatrix(record.view);
    std::memcpy(record.projection, camera->GetProjMatrix(), sizeof record.projection);
  }
  int result = 1;
  for (CWorldScene* scene : m_scenes) {
    if ((scene->GetMask() & 1u) == 0) continue;
    if (scene->UpdateVisibility(m_fAccumulatedTime, m_fTimeScale * frameTime) != 1) result = 0;
  }
  // The visibility pass and the software skinning may have left tasks in the pool. They must end
  // here, because the synchronisation that follows changes the scenes, sections and tables they
  // read.
  if (m_bSchedulersStarted) m_scheduler.WaitForEndOfAllTasks();
  return result;
}

// Draws the scenes whose render bit is set with the times copied at the synchronisation, so that a
// later Update does not shift the clock of the frame. The device's own times are saved and
// restored. The result is 0 without a device or when any scene fails, though the others are still
// drawn.
int Base3dWorld::Render(KIV::CRenderDevice* device, void*, float frameTime) {
  ++m_renders;
  if (device == nullptr) return 0;
  const float savedTime = device->m_fTime;
  const float savedFrameTime = device->m_fFrameTime;
  device->m_fTime = m_renderTime[0];
  // The scaled frame time, taken as positive: 0.04 seconds at a time scale of -0.5 gives 0.02.
  device->m_fFrameTime = std::fabs(m_renderTime[1] * m_renderTime[2]);
  if (m_pTargets != nullptr) m_pTargets->ResetViewportShadowMaps();
  device->SetDynamicReflectionMap(nullptr);
  device->SetDynamicShadowmap(&m_dynamicShadowData);
  device->SetShadowmapEnabled(true);
  // 3. The frame's palettes are compiled before anything skinned is drawn.
  WaitForSkinPalettes();
  int result = 1;
  for (CWorldScene* scene : m_scenes) {
    if ((scene->GetMask() & 2u) == 0) continue;
    if (scene->Render(device, m_renderTime[0], m_renderTime[2] * frameTime) != 1) result = 0;
  }
  device->m_fTime = savedTime;
  device->m_fFrameTime = savedFrameTime;
  // The shadow data belongs to this world, so the device must not keep a pointer to it after the
  // frame, when another world may draw or this one may end.
  device->SetDynamicReflectionMap(nullptr);
  device->SetDynamicShadowmap(nullptr);
  device->SetShadowmapEnabled(true);
  return result;
}

}  // namespace RenderLib

namespace RenderLib {

namespace {
// Orders the table by object address. Insertion and lookup both use it, so the table has to be
// changed through the two Apply methods to stay searchable.
bool ReflectionBefore(const std::pair<KIV::CObject3d*, CThreadReflectionMatrix*>& entry, const KIV::CObject3d* object) {
  return std::less<const KIV::CObject3d*>()(entry.first, object);
}
}  // namespace

// The pair enters the table at the synchronisation point, so with a queue FindDynamicReflection
// does not see it directly after this call. Null arguments are ignored.
int Base3dWorld::AddDynamicReflection(KIV::CObject3d* object, CThreadReflectionMatrix* source) {
  if (object == nullptr || source == nullptr) return 0;
  QueueOrRun(m_pQueues[0], MemNew<AddDynamicReflectionCmd>(this, object, source));
  return 0;
}

void Base3dWorld::RemoveDynamicReflection(const CThreadReflectionMatrix* source) {
  if (source == nullptr) return;
  QueueOrRun(m_pQueues[0], MemNew<RemoveDynamicReflectionCmd>(this, source));
}

// Flags the sections that draw this object with dynamic reflections as changed, so that adding or
// removing its matrix source does not go unnoticed there.
void Base3dWorld::MarkDynamicReflectionSections(const KIV::CObject3d* object) {
  for (CWorldRenderSection* section : m_sections) {
    if (section->GetReflectionMode() == CWorldRenderSection::kReflectionDynamic && section->Contains(object)) {
      section->SetObjectsChanged(true);
    }
  }
}

void Base3dWorld::ApplyAddDynamicReflection(KIV::CObject3d* object, CThreadReflectionMatrix* source) {
  auto at = std::lower_bound(m_dynamicReflections.begin(), m_dynamicReflections.end(), object, ReflectionBefore);
  // The first source for an object wins. A second one is ignored until the first has been removed.
  if (at != m_dynamicReflections.end() && at->first == object) return;
  object->AddRef();
  m_dynamicReflections.insert(at, {object, source});
  MarkDynamicReflectionSections(object);
}

// Removes all objects that use the source and closes the gaps in place, which keeps the order the
// search needs: of A with s, B with t and C with s, removing s leaves B with t. The sections are
// marked before the release, because that may end the object they are asked about.
void Base3dWorld::ApplyRemoveDynamicReflection(const CThreadReflectionMatrix* source) {
  auto kept = m_dynamicReflections.begin();
  for (auto& entry : m_dynamicReflections) {
    if (entry.second == source) {
      MarkDynamicReflectionSections(entry.first);
      KIV::SafeRelease(entry.first);
    } else {
      *kept++ = entry;
    }
  }
  m_dynamicReflections.erase(kept, m_dynamicReflections.end());
}

CThreadReflectionMatrix* Base3dWorld::FindDynamicReflection(const KIV::CObject3d* object) const {
  auto at = std::lower_bound(m_dynamicReflections.begin(), m_dynamicReflections.end(), object, ReflectionBefore);
  return at != m_dynamicReflections.end() && at->first == object ? at->second : nullptr;
}

}  // namespace RenderLib
