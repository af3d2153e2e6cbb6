/*
 * Steps particle systems, gathers their particles into one buffer per material, orders those
 * against the camera's near plane and draws them. A frame runs UpdateVisibility (step and next
 * sort plane), Refresh (marks a gathering), then Render, which gathers, waits for the sort and
 * draws. The step and the gathering are deferred behind two flags, so the entries that change the
 * groups call FinishGathering first. The sort may run as a task on the world's scheduler; from the
 * push until WaitSortDone returns, the groups' data and the sort plane belong to that task.
 */
#include "renderlib/passes/ParticlePasses.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Hash.h"
#include "kiv/engine/Engine.h"
#include "kiv/meta/GVariant.h"
#include "kiv/meta/PropertyCollection.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Particle.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/threads/Event.h"
#include "kiv/threads/ThreadManager.h"
#include "kiv/threads/ThreadSync.h"
#include "renderlib/RenderLibLog.h"
#include "renderlib/scene/SortingPlugIns.h"
#include "renderlib/world/Base3dWorld.h"
#include "renderlib/world/Sorters.h"

namespace RenderLib {

namespace {

using KIV::Particle::CParticleSystem;
using KIV::Particle::IParticleMaterial;
using KIV::Particle::RenderData;

// The inverse of a rigid transform (rows: x, y, z axes, then the translation).
void InvertRigid(const float m[16], float out[16]) {
  // The transpose inverts the 3x3 part only while its axes are orthonormal, so no scale may come
  // in. The out array must not be m, which is still read after out is partly written.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out[4 * r + c] = m[4 * c + r];
    out[4 * r + 3] = 0.0f;
  }
  // The translation is carried through the inverted axes, so those have to be in out already. With
  // identity axes a translation of (5, 0, 0) becomes (-5, 0, 0).
  for (int c = 0; c < 3; ++c) out[12 + c] = -(m[12] * out[c] + m[13] * out[4 + c] + m[14] * out[8 + c]);
  out[15] = 1.0f;
}

// Matrices act on row vectors: a applies first, then b. The result needs its own array, because a
// and b are read until the last element is written.
void Multiply(const float a[16], const float b[16], float out[16]) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a[4 * r + k] * b[4 * k + c];
      out[4 * r + c] = sum;
    }
  }
}

}  // namespace

// The pass's step, run by the engine's thread manager with the held render (or at the point when the
// render is not held). It goes with the manager, telling the pass, or with the pass.
class ParticleRenderSection::StepSync : public KIV::ThreadSync {
 public:
  explicit StepSync(ParticleRenderSection* pass) : m_pPass(pass) { SetRunsWithRender(true); }
  ~StepSync() override {
    // The link runs both ways: a manager that destroys the object first leaves the pass with a
    // null pointer, and UpdateVisibility then steps all systems at once again.
    if (m_pPass != nullptr) m_pPass->m_pStepSync = nullptr;
  }
  void RunPhaseOne() override {}
  void RunPhaseTwo() override {}
  // The pending flag decides whether there is work, so a call after some entry of the pass has
  // already run the step does nothing.
  bool Synchronize() override {
    if (m_pPass != nullptr) m_pPass->StepIfPending();
    return false;
  }
  ParticleRenderSection* m_pPass;
};

ParticleRenderSection::~ParticleRenderSection() {
  if (m_pStepSync != nullptr) {
    // Its object may be held for the render: a pass with one lives on the game thread, as its world.
    KIV::CEngine::FinishHeldRender();
    StepIfPending();
    // The link is cut before the object is removed or destroyed; otherwise its destructor would
    // write back into a pass that is being torn down.
    m_pStepSync->m_pPass = nullptr;
    if (KIV::CThreadManager* manager = m_pStepSync->GetThreadManager()) {
      manager->Remove(m_pStepSync);
    } else {
      KIV::ThreadSync::Destroy(m_pStepSync);
    }
    m_pStepSync = nullptr;
  }
  // This catches a step left behind when the synchronisation object went with its manager before
  // running it; after the branch above it finds nothing to do.
  StepIfPending();
  // The last reference may go on the thread that draws: no held render to finish here. The world may be
  // on its way out too: a gathering still pending sorts here.
  if (m_bGatherPending) Gather(false);
  // The groups go before the base section drops its references, since they hold bare pointers to
  // the systems. ReleaseGroups also waits for a running sort, which is why the events it signals
  // are deleted last.
  ReleaseGroups();
  DefaultRenderSection::RemoveAll();
  MemDelete(m_pSortStarted);
  MemDelete(m_pSortDone);
}

int ParticleRenderSection::Initialize(KIV::CRenderDevice* device, Base3dWorld* world) {
  FinishGathering();
  m_plane[0] = 0.0f;
  m_plane[1] = 1.0f;
  m_plane[2] = 0.0f;
  m_plane[3] = 0.0f;
  if (m_pSortStarted == nullptr) m_pSortStarted = MemNew<KIV::CEvent>(false, false);
  if (m_pSortDone == nullptr) m_pSortDone = MemNew<KIV::CEvent>(false, false);
  // The sorter's class picks the order. A sorter of some other class matches no branch and leaves
  // the sort flag and direction as they were.
  const CSorter* sorter = GetPlugIn() != nullptr ? GetPlugIn()->GetSorter() : nullptr;
  if (sorter == nullptr || sorter->GetClassId() == CSortMeshesByMaterial::kClassId) {
    m_bSort = false;
  } else if (sorter->GetClassId() == CSortMeshesByInvDist::kClassId) {
    m_bSort = true;
    m_fDirection = 1.0f;
  } else if (sorter->GetClassId() == CSortMeshesByDist::kClassId) {
    m_bSort = true;
    m_fDirection = -1.0f;
  }
  KIV::CThreadManager* manager = world != nullptr && world->GetEngine() != nullptr ? world->GetEngine()->GetThreadManager() : nullptr;
  // Created once, however often Initialize runs. If the manager refuses the object it is destroyed
  // and the pointer stays null, which makes UpdateVisibility step each system itself.
  if (m_pStepSync == nullptr && manager != nullptr) {
    m_pStepSync = manager->CreateSync<StepSync>(this);
    if (m_pStepSync != nullptr && !manager->Add(m_pStepSync)) {
      KIV::ThreadSync::Destroy(m_pStepSync);
      m_pStepSync = nullptr;
    }
  }
  return DefaultRenderSection::Initialize(device, world);
}

bool ParticleRenderSection::IsWeatherSystem(const KIV::CObject3d* object) {
  const auto* data = object != nullptr ? dynamic_cast<const KIV::PropertyCollection*>(object->GetUserData()) : nullptr;
  if (data == nullptr) return false;
  const KIV::GVariant* tags = data->Find("GameTags");
  // This is a substring search, so a longer text such as "Rain;IsWeather" counts too. Missing user
  // data, a missing tag or a tag that is not a string gives false.
  return tags != nullptr && tags->GetType() == KIV::kVariantString &&
         std::strstr(tags->GetString().c_str(), "IsWeather") != nullptr;
}

// Materials are compared by pointer, and null is a key like any other, so systems without a
// material share one group. The index holds only until a group is added or erased.
int ParticleRenderSection::FindGroup(const IParticleMaterial* material) const {
  for (size_t i = 0; i < m_groups.size(); ++i) {
    if (m_groups[i].material == material) return static_cast<int>(i);
  }
  return -1;
}

// Waits on the event only while a task is pending; after WaitSortDone has cleared that flag, a
// call merely marks the sort as collected.
void ParticleRenderSection::WaitSortStarted() {
  if (m_bSortCollected || m_pSortStarted == nullptr) return;
  if (m_bTaskPending && !m_pSortStarted->Wait(kSortWaitMs)) {
    RenderLibLog().Warning("particle pass %s: the sort did not start within %u ms", GetName().c_str(), kSortWaitMs);
  }
  m_bSortCollected = true;
}

// The event resets itself when a wait takes it, so the pending flag is cleared here to keep a
// second call from waiting for a signal already used up.
void ParticleRenderSection::WaitSortDone() {
  if (!m_bTaskPending || m_pSortDone == nullptr) return;
  if (!m_pSortDone->Wait(kSortWaitMs)) {
    RenderLibLog().Warning("particle pass %s: the sort did not end within %u ms", GetName().c_str(), kSortWaitMs);
  }
  m_bTaskPending = false;
}

bool ParticleRenderSection::AddObject(KIV::CObject3d* object) {
  auto* system = object != nullptr && object->GetClassID() == KIV::kClassParticleSystem ? dynamic_cast<CParticleSystem*>(object) : nullptr;
  if (system == nullptr) return false;
  IParticleMaterial* material = system->GetParticleMaterial();
  const KIV::uint32 capacity = system->GetParticleCapacity();
  // The deferred work walks the groups and the sort writes their data, so both must be over before
  // a group grows or the vector of groups reallocates.
  FinishGathering();
  WaitSortDone();
  WaitSortStarted();
  const int at = FindGroup(material);
  if (at >= 0) {
    Group& group = m_groups[static_cast<size_t>(at)];
    if (std::find(group.systems.begin(), group.systems.end(), system) != group.systems.end()) return false;
    // The base section is asked before the group changes, so a refusal leaves the budget and the
    // list as they were.
    if (!DefaultRenderSection::AddObject(object)) return false;
    // The group's budget is the sum of its systems' capacities: 500 with a newcomer of 300 becomes
    // 800. RemoveObject takes the same amount off again.
    group.data->SetNumberOfParticle(group.data->GetCapacity() + capacity);
    group.systems.push_back(system);
    return true;
  }
  if (!DefaultRenderSection::AddObject(object)) return false;
  Group group;
  group.material = material;
  // This reference belongs to the group. Group has no destructor, so copying it into the vector is
  // harmless, but whoever drops a group must release the material and delete the data by hand.
  if (material != nullptr) material->AddRef();
  group.data = MemNew<RenderData>();
  if (group.data != nullptr) group.data->SetNumberOfParticle(capacity);
  group.systems.reserve(16);
  group.systems.push_back(system);
  // Only the first system decides the weather mark; later systems of the same material do not
  // change it.
  group.weather = IsWeatherSystem(object);
  m_groups.push_back(group);
  return true;
}

bool ParticleRenderSection::RemoveObject(KIV::CObject3d* object) {
  // The base section lets go of its reference last: held by the pass alone, the system goes with it,
  // and its budget is read before.
  if (!Contains(object)) return false;
  FinishGathering();
  WaitSortDone();
  WaitSortStarted();
  for (size_t g = 0; g < m_groups.size(); ++g) {
    Group& group = m_groups[g];
    auto it = std::find(group.systems.begin(), group.systems.end(), object);
    if (it == group.systems.end()) continue;
    const KIV::uint32 capacity = (*it)->GetParticleCapacity();
    group.systems.erase(it);
    if (group.systems.empty()) {
      KIV::SafeRelease(group.material);
      MemDelete(group.data);
      // The erase leaves the group reference dangling, so nothing may use it between here and the
      // break below.
      m_groups.erase(m_groups.begin() + static_cast<long>(g));
    } else if (group.data != nullptr) {
      // The budget is unsigned, so the subtraction stops at 0: 200 less 300 gives 0 instead of
      // wrapping to a huge count.
      group.data->SetNumberOfParticle(group.data->GetCapacity() > capacity ? group.data->GetCapacity() - capacity : 0);
    }
    break;
  }
  return DefaultRenderSection::RemoveObject(object);
}

void ParticleRenderSection::RemoveAll() {
  FinishGathering();
  ReleaseGroups();
  DefaultRenderSection::RemoveAll();
}

void ParticleRenderSection::ReleaseGroups() {
  WaitSortDone();
  for (Group& group : m_groups) {
    KIV::SafeRelease(group.material);
    MemDelete(group.data);
  }
  m_groups.clear();
}

// The plane's normal is the camera's z axis, and its last term puts the near point at distance
// zero. A camera at (0, 0, 10) facing (0, 0, 1) with near distance 0.5 gives (0, 0, 1, -10.5); a
// point at z = 12 is then 1.5 in front.
void ParticleRenderSection::CameraSortPlane(KIV::CCamera* camera, float out[4]) {
  const float* world = camera->GetWorldMatrix();
  const float n[3] = {world[8], world[9], world[10]};
  const float nearDistance = camera->GetFrustumParams()[4];
  const float point[3] = {world[12] + n[0] * nearDistance, world[13] + n[1] * nearDistance, world[14] + n[2] * nearDistance};
  out[0] = n[0];
  out[1] = n[1];
  out[2] = n[2];
  out[3] = -(n[0] * point[0] + n[1] * point[1] + n[2] * point[2]);
}

int ParticleRenderSection::UpdateVisibility(const std::vector<KIV::CCamera*>& cameras, float time, float frameTime) {
  KIV::CCamera* camera = cameras.empty() ? nullptr : cameras[0];
  if (camera == nullptr) return 1;
  // A step still pending from the previous call runs now, with its own saved position and times,
  // before those are overwritten below.
  FinishGathering();
  WaitSortDone();
  const float* world = camera->GetWorldMatrix();
  const float position[3] = {world[12], world[13], world[14]};
  // Every 600 steps the log tells how many particles live and how many stand at the world's origin
  // (where an emitter that nothing places emits): that step runs here whole.
  const bool logged = ++m_steps % 600 == 0;
  const bool leaveStep = m_pStepSync != nullptr && !logged;
  for (Group& group : m_groups) {
    for (CParticleSystem* system : group.systems) {
      // Systems that may not step with the render are stepped here in either case; the rest are
      // skipped only when the step is left to the synchronisation object.
      if (!leaveStep || !system->StepsWithRender()) system->Step(position, time, frameTime, 1.0f);
    }
  }
  if (leaveStep) {
    // The position is copied rather than the camera kept, so the later step uses the place the
    // camera had at this call.
    for (int a = 0; a < 3; ++a) m_stepPosition[a] = position[a];
    m_stepTime = time;
    m_stepFrameTime = frameTime;
    m_bStepPending = true;
  }
  if (logged) {
    KIV::uint32 live = 0, atOrigin = 0;
    for (const Group& group : m_groups) {
      for (const CParticleSystem* system : group.systems) {
        const std::vector<float>& p = system->GetPositions();
        live += system->GetParticleCount();
        // Squared distance is compared with 4, the square of 2: a particle at (1, 1, 1) gives 3
        // and counts, one at (2, 0, 0) gives 4 and does not. The bound on i + 2 also copes with an
        // empty array.
        for (size_t i = 0; i + 2 < p.size(); i += 3) atOrigin += p[i] * p[i] + p[i + 1] * p[i + 1] + p[i + 2] * p[i + 2] < 4.0f ? 1u : 0u;
      }
    }
    RenderLibLog().Info("particle pass %s: %u particles live, %u of them within 2 m of the world's origin", GetName().c_str(), live, atOrigin);
  }
  if (m_bSort && !m_groups.empty()) {
    WaitSortStarted();
    // Written to the next plane, not the current one; Gather copies it over when it takes the
    // particles that belong to it.
    CameraSortPlane(camera, m_nextPlane);
  }
  return 1;
}

void ParticleRenderSection::SortGroups() {
  // The order of a group's particles is read only by a cloud material, whose centre sums them in that
  // order, and by the readers of a pass whose devices keep their logs; the draw takes their count and
  // a material keeps where they are without reading them. Else the particles the sort keeps are kept
  // as they were gathered: the same ones, so the same count is drawn.
  const bool logsKept = KIV::CRenderDevice::LogsKept();
  for (Group& group : m_groups) {
    if (group.data == nullptr) continue;
    if (logsKept || (group.material != nullptr && group.material->IsCloud())) {
      group.data->SortAndDropBehind(m_plane, m_fDirection);
    } else {
      group.data->DropBehindUnordered(m_plane, m_fDirection);
    }
    // The budget is applied after the particles behind the plane are dropped, so those do not use
    // it up.
    group.data->KillExceedingParticles();
    // An empty cloud group is left out, and its material keeps the cloud values it had.
    if (group.material != nullptr && group.material->IsCloud() && group.data->GetCount() > 0) {
      float cloud[4];
      CParticleSystem::ComputeCloudParams(group.data->GetPositions().data(), group.data->GetCount(), cloud);
      group.material->SetCloudParams(cloud);
    }
  }
  // The count is raised before the events are set, so a thread released by them reads the new
  // value. Both events come after the last group, so a wait on either covers finished data, and
  // nothing of the pass is touched after the second one.
  ++m_sortRuns;
  if (m_pSortStarted != nullptr) m_pSortStarted->Set();
  if (m_pSortDone != nullptr) m_pSortDone->Set();
}

void ParticleRenderSection::SortTask(void* pass) { static_cast<ParticleRenderSection*>(pass)->SortGroups(); }

// The order matters: a held render may itself run the step and the gathering, so it ends first,
// and the gathering reads particles that the step writes. For the thread that draws, Render calls
// the last two parts directly.
void ParticleRenderSection::FinishGathering() {
  KIV::CEngine::FinishHeldRender();
  StepIfPending();
  GatherIfPending();
}

void ParticleRenderSection::StepIfPending() {
  if (!m_bStepPending) return;
  // Cleared before the loop, so an entry of the pass reached from within a step finds nothing
  // pending and does not step the systems again.
  m_bStepPending = false;
  for (Group& group : m_groups) {
    for (CParticleSystem* system : group.systems) {
      if (system->StepsWithRender()) system->Step(m_stepPosition, m_stepTime, m_stepFrameTime, 1.0f);
    }
  }
}

void ParticleRenderSection::Refresh() {
  // A gathering no draw took since the last Refresh goes first, as it would have run then, with the
  // step before it; a step alone stays for the synchronisation object.
  if (m_bGatherPending) FinishGathering();
  m_bGatherPending = true;
  DefaultRenderSection::Refresh();
}

void ParticleRenderSection::Gather(bool mayUseWorker) {
  m_bGatherPending = false;
  // An earlier sort may still be working on the same buffers that are cleared and refilled below.
  WaitSortDone();
  for (Group& group : m_groups) {
    if (group.data == nullptr) continue;
    group.data->Clear();
    for (CParticleSystem* system : group.systems) {
      // Hidden systems add no particles and are not synchronised either, though they are still
      // stepped.
      if ((system->GetFlags() & KIV::CObject3d::kFlagHidden) != 0) continue;
      group.data->Append(*system);
      system->Synchronize();
    }
  }
  // The plane is settled before the task is pushed, as the worker reads it without a lock.
  for (int i = 0; i < 4; ++i) m_plane[i] = m_nextPlane[i];
  if (m_bSort && !m_groups.empty()) {
    Base3dWorld* world = GetWorld();
    m_bSortCollected = false;
    // Set even when the sort runs on this thread: it signals the events all the same, and the next
    // WaitSortDone must take that signal, or a later wait would return before its own sort ended.
    m_bTaskPending = true;
    // The tests stop at the first that rules a worker out, so PushTask is reached only when one
    // may be used; a refused push also sorts here.
    if (!mayUseWorker || world == nullptr || !world->VisibilityUsesWorker() || !world->GetScheduler().PushTask(&ParticleRenderSection::SortTask, this)) {
      SortGroups();
    }
  }
}

int ParticleRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8*, int,
                                  float, float) {
  // Run ahead of the early return, so an inactive pass still takes its pending work.
  // FinishGathering is not used because this call may be part of the held render it would wait
  // for.
  StepIfPending();
  GatherIfPending();
  if ((GetActiveMask() & 2u) == 0 || device == nullptr || camera == nullptr) return 1;
  if (m_bSort && !m_groups.empty()) {
    WaitSortDone();
    m_bSortCollected = true;
  }
  float view[16];
  camera->GetViewMatrix(view);
  // The camera's movement since the last frame, for the materials that stretch with it.
  float movement[16];
  bool moved = false;
  if (m_fMovementFactor != 0.0f) {
    float previousInverse[16], product[16];
    InvertRigid(m_previousView, previousInverse);
    Multiply(previousInverse, view, product);
    // The product leads from the previous camera's space to the current one, and its inverse leads
    // back. A camera that moved 2 units along its x axis without turning gives a movement
    // translation of (2, 0, 0).
    InvertRigid(product, movement);
    const float t2 = movement[12] * movement[12] + movement[13] * movement[13] + movement[14] * movement[14];
    // Large jumps and turns do not count as movement. The distance limit is about 86.6 units; a
    // turn of 60 degrees about one axis gives 0.5 * 1 * 0.5 = 0.25 and passes, one of 90 degrees
    // gives 0 and fails.
    moved = t2 < 7500.0f && movement[0] * movement[5] * movement[10] > 0.2f;
  }
  KIV::ITexture* depth = GetInputTargets().inputDepth;
  // Stored even when the factor is 0, so a factor set later starts from the view last drawn.
  std::memcpy(m_previousView, view, sizeof view);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  device->SetTransform(0, identity);
  int drawn = 0;
  for (Group& group : m_groups) {
    if (group.data == nullptr || group.data->GetCount() == 0 || group.material == nullptr) continue;
    // Without a sort SortGroups never runs, so the budget is applied here instead.
    if (!m_bSort) group.data->KillExceedingParticles();
    group.material->SetResource(kDepthSemantic, depth);
    if (moved) {
      group.material->SetCameraInvMovementX(&movement[0], m_fMovementFactor);
      group.material->SetCameraInvMovementY(&movement[4], m_fMovementFactor);
      group.material->SetCameraInvMovementZ(&movement[8], m_fMovementFactor);
    }
    group.material->SetParticles(group.data->GetPositions().data(), group.data->GetCount());
    for (int m = 0; m < group.material->GetMeshCount(); ++m) {
      KIV::CMesh* mesh = group.material->GetMeshAt(m);
      // A particle is two triangles, so 150 particles draw 300.
      device->DrawIndexedPrimitive(KIV::CRenderDevice::kPrimitiveTriangleList, 0, 0, mesh->GetVertexCount(), 0,
                                   2 * group.data->GetCount());
    }
    // Added once per group, however many meshes its material has, so the log tells particles and
    // not draws.
    drawn += static_cast<int>(group.data->GetCount());
  }
  RENDERLIB_DEBUG("particle pass %s: viewport %d, %d groups, %d particles drawn%s", GetName().c_str(), viewport,
                  GetGroupCount(), drawn, m_bSort ? (m_fDirection < 0.0f ? " back to front" : " front to back") : "");
  return 1;
}

}  // namespace RenderLib
