/*
 * Runs a mirror view that looks backwards from the camera of the scene's first view and shows only
 * chosen static objects. Each frame UpdateSections places the mirror camera and may schedule a
 * visibility query, which fills m_visible and m_filtered. UpdateVisibility then waits for that
 * query and turns m_filtered into the byte mask of the static section, and Render draws with it.
 * The task and the main thread share the camera, the range and those lists without a lock of their
 * own, so the wait on the world's scheduler must come before either side touches them again.
 */
#include "gclib/menuworld/RearViewScene.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "kiv/core/LogContext.h"
#include "kiv/render/Camera.h"
#include "kiv/render/PVSVisibility.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"
#include "renderlib/WorldRenderSection.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/targets/RenderTargetConfigurationXML.h"
#include "renderlib/world/Base3dWorld.h"

namespace {

const KIV::LogContext& RearViewLog() {
  static const KIV::LogContext log("/GAME3D/REARVIEW");
  return log;
}

RenderLib::CWorldScene* CreateRearViewScene() { return KIV::NewObject<CRearViewScene>(); }

struct RearViewRegistration {
  // Runs during static initialisation, before main, so the class id is known to the registry
  // without an explicit call from elsewhere.
  RearViewRegistration() { CRearViewScene::Register(); }
};
const RearViewRegistration g_rearViewRegistration;

// A static object carries "KIV_Category" equal to "Static", in any case.
bool IsMirrorStaticObject(const KIV::CObject3d* object) {
  // A null object or one without the property counts as not static, so callers may pass list
  // entries unchecked.
  const char* category = object != nullptr ? object->GetProperty("KIV_Category") : nullptr;
  return category != nullptr && strcasecmp(category, "Static") == 0;
}

}  // namespace

void CRearViewScene::Register() {
  RenderLib::CWorldScene::Registry* registry = GetRegistry();
  // The Contains test makes a second call harmless: the first creator stays registered.
  if (!registry->Contains(kClassId)) registry->Register(kClassId, &CreateRearViewScene);
}

CRearViewScene::CRearViewScene() { m_classId = kClassId; }

CRearViewScene::~CRearViewScene() {
  if (m_placedFrames > 0) {
    RearViewLog().Info("rear-view mirror of \"%s\": placed behind its view in %d frame(s)", GetName().c_str(), m_placedFrames);
  }
  if (RenderLib::Base3dWorld* world = GetWorld()) {
    // A scheduled VisibilityTask holds a bare pointer to this scene and reads m_pCamera, so it
    // must have ended before the members below are released.
    if (world->AreSchedulersStarted()) world->GetScheduler().WaitForEndOfAllTasks();
  }
  for (KIV::ITexture*& target : m_targets) KIV::SafeRelease(target);
  KIV::SafeRelease(m_pCamera);
}

bool CRearViewScene::Initialize(KIV::CRenderDevice* device, KIV::CThreadManager* threads,
                                RenderLib::PrivateRenderTargetManager* targets, RenderLib::Base3dWorld* world,
                                const char* params) {
  // Tested before the base initialises, so a refusal here leaves the scene without a camera; the
  // per-frame methods take a null m_pCamera as "no mirror" and return 1.
  if (targets == nullptr || !targets->GetConfiguration()->HasTarget(RenderLib::kGroupRearView)) {
    RearViewLog().Info("rear-view scene: the \"RearView\" targets are off: no mirror");
    return false;
  }
  if (!CWorldScene::Initialize(device, threads, targets, world, params)) return false;
  const int ids[3] = {kColourTarget, kDepthTarget, kSecondColourTarget};
  for (int i = 0; i < 3; ++i) {
    // Releasing first keeps the count right if Initialize runs twice. The AddRef below pairs with
    // the SafeRelease here or in the destructor; a target that is not there stays null.
    KIV::SafeRelease(m_targets[i]);
    m_targets[i] = targets->GetTarget(ids[i]);
    if (m_targets[i] != nullptr) m_targets[i]->AddRef();
  }
  KIV::SafeRelease(m_pCamera);
  m_pCamera = KIV::CCameraManager::Create(kCameraClassId, 0);
  if (m_pCamera != nullptr) {
    m_pCamera->SetCoordSystemType(0);
    // A missing colour target gives a viewport of 0 x 0 rather than a failure. This viewport, the
    // identity matrix and the wide projection stand only until PrepareFrame finds a reference
    // camera.
    const int width = m_targets[0] != nullptr ? static_cast<int>(m_targets[0]->GetWidth()) : 0;
    const int height = m_targets[0] != nullptr ? static_cast<int>(m_targets[0]->GetHeight()) : 0;
    m_pCamera->SetViewport(0, 0, width, height, 0.0f, 1.0f);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    m_pCamera->SetLocalMatrix(identity);
    m_pCamera->SetProjPerspectiveDeg(90.0f, 1.0f, 1.0f, 1000.0f);
  }
  // Object indices belong to one world's list, so a new initialisation forgets both the range and
  // the record of the last fruitless search.
  m_first = m_last = -1;
  m_searched = SearchedList{};
  RearViewLog().Info("rear-view scene: mirror on targets 20-22 (%d x %d)", m_targets[0] != nullptr ? static_cast<int>(m_targets[0]->GetWidth()) : 0,
                     m_targets[0] != nullptr ? static_cast<int>(m_targets[0]->GetHeight()) : 0);
  return true;
}

KIV::CCamera* CRearViewScene::GetReference() const {
  const Viewport* first = GetViewport(0);
  return first != nullptr ? first->source : nullptr;
}

int CRearViewScene::UpdateSections() {
  // A mirror that did not initialise draws nothing.
  if (m_pCamera == nullptr) return 1;
  const int result = CWorldScene::UpdateSections();
  PrepareFrame();
  return result;
}

void CRearViewScene::PrepareFrame() {
  // Bit 0 of the mask gates the update work, here and in UpdateVisibility; bit 1 gates Render. A
  // mask of 2 therefore draws without placing the camera or renewing the static mask.
  if ((GetMask() & 1u) == 0 || m_pCamera == nullptr) return;
  if (RenderLib::Base3dWorld* world = GetWorld()) {
    // The previous frame's query may still be reading m_pCamera, so it has to end before the
    // camera is moved below.
    if (world->AreSchedulersStarted()) world->GetScheduler().WaitForEndOfAllTasks();
  }
  if (KIV::CCamera* reference = GetReference()) {
    // Half a circle about the up axis, then the reference's world matrix (row vectors).
    const float* world = reference->GetWorldMatrix();
    // Multiplying on the left negates rows 0 and 2 of the reference's matrix and keeps rows 1 and
    // 3. A view at (5, 2, 7) looking along (0, 0, 1) gives a mirror at (5, 2, 7) looking along (0,
    // 0, -1). Negating two axes rather than one keeps the handedness of the matrix.
    const float turn[4][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}};
    float matrix[16];
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k) sum += turn[r][k] * world[k * 4 + c];
        matrix[r * 4 + c] = sum;
      }
    }
    m_pCamera->SetLocalMatrix(matrix);
    m_pCamera->SetProjPerspectiveDeg(kFovDeg, kAspect, kNear, kFar);
    const int width = m_targets[0] != nullptr ? static_cast<int>(m_targets[0]->GetWidth()) : 0;
    const int height = m_targets[0] != nullptr ? static_cast<int>(m_targets[0]->GetHeight()) : 0;
    m_pCamera->SetViewport(0, 0, width, height, 0.0f, 1.0f);
    ++m_placedFrames;
    // Only every 600th placement is logged. Elements 12 to 14 are the position and 8 to 10 the
    // viewing direction, which should be the exact negative of the view's.
    if (m_placedFrames % 600 == 0) {
      RearViewLog().Info(
          "rear-view mirror of \"%s\": placement %d at (%.2f, %.2f, %.2f), looking (%.2f, %.2f, %.2f) against the view's "
          "(%.2f, %.2f, %.2f)",
          GetName().c_str(), m_placedFrames, matrix[12], matrix[13], matrix[14], matrix[8], matrix[9], matrix[10], world[8], world[9],
          world[10]);
    }
    if (reference != m_pAnnounced) {
      m_pAnnounced = reference;
      RearViewLog().Info(
          "rear-view mirror of \"%s\": hangs on the camera of view 0 at (%.2f, %.2f, %.2f), looking (%.2f, %.2f, %.2f) "
          "against the view's (%.2f, %.2f, %.2f)",
          GetName().c_str(), matrix[12], matrix[13], matrix[14], matrix[8], matrix[9], matrix[10], world[8], world[9], world[10]);
    }
  }
  RenderLib::Base3dWorld* world = GetWorld();
  // m_first is set by FindStaticRange during UpdateVisibility, so the first frame schedules
  // nothing and the query starts a frame after a static object was found. The camera is complete
  // by now, which matters because the task may start at once.
  if (world != nullptr && world->HasPVSWorld() && m_first >= 0) world->RunOrScheduleTask(&CRearViewScene::VisibilityTask, this);
}

// The void pointer must be the very CRearViewScene pointer that PrepareFrame passed, since
// static_cast does no check.
void CRearViewScene::VisibilityTask(void* scene) { static_cast<CRearViewScene*>(scene)->ComputeVisibleObjects(); }

void CRearViewScene::ComputeVisibleObjects() {
  // Emptied before the checks below, so an early return leaves no objects from an older query for
  // the mask to pick up.
  m_visible.clear();
  m_filtered.clear();
  RenderLib::Base3dWorld* world = GetWorld();
  KIV::CWorld* source = world != nullptr ? world->GetSourceWorld() : nullptr;
  KIV::CPVSVisibility* pvs = GetPVSVisibility(0);
  if (source == nullptr || pvs == nullptr || m_pCamera == nullptr || m_first < 0) return;
  KIV::TManager<KIV::CObject3d>& objects = source->GetObjects();
  // Kept from one frame to the next, so a frame's query makes and frees no blocks.
  std::vector<KIV::uint32>& indices = m_queryIndices;
  std::vector<KIV::uint32>& objectOf = m_queryObjects;
  std::vector<KIV::uint32>& visible = m_queryVisible;
  indices.clear();
  objectOf.clear();
  visible.clear();
  // View 0's query is shared with the scene's own visibility passes, which aim it at the view's camera
  // on the main thread while this runs on the scheduler: aimed and read under the scene's lock, the
  // mirror's answer is the mirror camera's whichever runs first.
  std::lock_guard<std::recursive_mutex> lock(GetLock());
  // Both bounds are needed: the list may have become shorter since the range was found. indices
  // and objectOf grow together, so position n in one belongs to position n in the other, and an
  // object without a visibility index is left out of both.
  for (int i = m_first; i <= m_last && i < objects.GetSize(); ++i) {
    const int index = KIV::CPVSVisibility::FindIndex(source, objects.GetAt(i));
    if (index < 0) continue;
    if (!pvs->IsRegistered(index)) pvs->RegisterObject(index, objects.GetAt(i));
    indices.push_back(static_cast<KIV::uint32>(index));
    objectOf.push_back(static_cast<KIV::uint32>(i));
  }
  AimViewportQuery(0, m_pCamera, nullptr, -1.0f, 0);
  pvs->GetVisibleRange(indices.data(), static_cast<int>(indices.size()), visible);
  // The query answers with visibility indices, which have to be led back to places in the world's
  // list. If object 10 has no index, 11 has 40 and 12 has 7, indices is {40, 7} and objectOf is
  // {11, 12}; an answer of 7 is found at position 1 and gives object 12.
  for (KIV::uint32 index : visible) {
    const auto found = std::find(indices.begin(), indices.end(), index);
    if (found == indices.end()) continue;
    const KIV::uint32 objectIndex = objectOf[static_cast<size_t>(found - indices.begin())];
    m_visible.push_back(objectIndex);
    const KIV::CObject3d* object = objects.GetAt(static_cast<int>(objectIndex));
    // Instancing models are drawn by their own pass; only mirror casters show.
    if (object != nullptr && object->GetClassID() != kInstancingLodClassId && (object->GetFlags() & kMirrorCasterBit) != 0) {
      m_filtered.push_back(objectIndex);
    }
  }
}

void CRearViewScene::FindStaticRange() {
  RenderLib::Base3dWorld* world = GetWorld();
  KIV::CWorld* source = world != nullptr ? world->GetSourceWorld() : nullptr;
  if (source == nullptr) return;
  KIV::TManager<KIV::CObject3d>& objects = source->GetObjects();
  const int size = objects.GetSize();
  // A default SearchedList has a null world, so it never equals this one and the first search
  // always runs. An empty list is recorded with null ends.
  const SearchedList list{source, size, size > 0 ? objects.GetAt(0) : nullptr, size > 0 ? objects.GetAt(size - 1) : nullptr};
  if (list == m_searched) return;  // the same objects as the last fruitless search: still none
  int first = 0;
  while (first < size && !IsMirrorStaticObject(objects.GetAt(first))) ++first;
  if (first >= size) {  // no match: both stay -1
    m_searched = list;
    return;
  }
  m_searched = SearchedList{};
  // Stops at first at the latest, because that object is known to match. With six objects of which
  // 1 and 4 are static, the range is 1 to 4; objects 2 and 3 lie inside it and are queried as
  // well, and the caster bit decides on them later.
  int last = objects.GetSize() - 1;
  while (last > first && !IsMirrorStaticObject(objects.GetAt(last))) --last;
  m_first = first;
  m_last = last;
}

RenderLib::SceneSectionEntry* CRearViewScene::FindStaticEntry() {
  // Sections are compared by the hash of their name, so kStaticSectionName must match the name
  // given to the section exactly. Without a match the mask is still built, over the range.
  const KIV::uint64 id = KIV::Hash64(kStaticSectionName);
  for (int i = 0; i < GetSectionCount(); ++i) {
    RenderLib::CWorldRenderSection* section = GetSectionAt(i);
    if (section != nullptr && section->GetNameId() == id) return GetSectionEntry(i);
  }
  return nullptr;
}

int CRearViewScene::UpdateVisibility(float time, float frameTime) {
  if (m_pCamera == nullptr) return 1;
  const int result = CWorldScene::UpdateVisibility(time, frameTime);
  if ((GetMask() & 1u) != 0) UpdateMirrorVisibility();
  return result;
}

void CRearViewScene::UpdateMirrorVisibility() {
  RenderLib::Base3dWorld* world = GetWorld();
  // The query scheduled by the last PrepareFrame may still run on the world's scheduler.
  if (world != nullptr && world->AreSchedulersStarted()) world->GetScheduler().WaitForEndOfAllTasks();
  // 1. Without visibility data nothing static is drawn.
  if (world == nullptr || !world->HasPVSWorld()) {
    // The range is dropped as well as the mask, so it is sought afresh once visibility data is
    // there, instead of reusing indices from an earlier list.
    m_first = m_last = -1;
    std::fill(m_mask.begin(), m_mask.end(), 0);
    m_visible.clear();
    m_filtered.clear();
    return;
  }
  // 2. The static range, sought until a static object exists.
  if (m_first == -1) FindStaticRange();
  if (m_first == -1) {
    std::fill(m_mask.begin(), m_mask.end(), 0);
    return;
  }
  // 3. The mask over the static pass's objects (else over the range).
  RenderLib::SceneSectionEntry* entry = FindStaticEntry();
  RenderLib::CWorldRenderSection* section = entry != nullptr ? entry->section : nullptr;
  // Clears bit 0 only and keeps the section's other bits: a mask of 3 becomes 2.
  if (section != nullptr) section->SetMask(section->GetActiveMask() & ~1u);
  // One byte per object the section lists, in the section's order, which can differ from the
  // world's. Without a section the bytes follow the world's order from m_first to m_last, both
  // included: 10 to 14 makes 5 bytes.
  const size_t size = section != nullptr ? static_cast<size_t>(section->GetObjects().GetSize())
                                         : static_cast<size_t>(m_last - m_first + 1);
  m_mask.assign(size, 0);
  // 4. The filtered objects become visible.
  KIV::CWorld* source = world->GetSourceWorld();
  // m_filtered holds places in the world's list. With a section the object is looked up by pointer
  // to find its slot; without one the slot is the distance from m_first, so object 12 in a range
  // from 10 sets byte 2. An object the section does not list keeps slot -1 and is passed over.
  for (KIV::uint32 index : m_filtered) {
    int slot = -1;
    if (section != nullptr) {
      const KIV::CObject3d* object = source != nullptr ? source->GetObjects().GetAt(static_cast<int>(index)) : nullptr;
      const RenderLib::CWorldRenderSection::ObjectList& listed = section->GetObjects();
      for (int k = 0; k < listed.GetSize() && object != nullptr; ++k) {
        if (listed.GetAt(k) == object) {
          slot = k;
          break;
        }
      }
    } else {
      slot = static_cast<int>(index) - m_first;
    }
    if (slot >= 0 && static_cast<size_t>(slot) < m_mask.size()) m_mask[static_cast<size_t>(slot)] = 1;
  }
  // The static pass draws what the mask holds. The scene's object groups point into its bytes:
  // bytes of another count mean the pass's objects changed, and the groups go (made again at the
  // next culling) before the bytes are made anew; a copy of the same count stays where it lies,
  // and the culling forgets the answers it left there.
  if (entry != nullptr && !entry->visibility.empty()) {
    std::vector<KIV::uint8>& bytes = entry->visibility[0];
    if (bytes.size() != m_mask.size()) ReleaseObjectLists();
    bytes = m_mask;
    ForgetWrittenAnswers();
  }
  // Logged when the number of objects changes, not on every frame; another set of the same size
  // stays silent. At most the first four names are listed.
  if (m_filtered.size() != m_shownStatic) {
    m_shownStatic = m_filtered.size();
    std::string names;
    for (size_t i = 0; i < m_filtered.size() && i < 4; ++i) {
      const KIV::CObject3d* object = source != nullptr ? source->GetObjects().GetAt(static_cast<int>(m_filtered[i])) : nullptr;
      names += std::string(i == 0 ? "" : ", ") + (object != nullptr ? object->GetName() : "?");
    }
    RearViewLog().Info("rear-view mirror of \"%s\": %zu static object(s) behind the view%s%s", GetName().c_str(), m_shownStatic,
                       names.empty() ? "" : ": ", names.c_str());
  }
}

int CRearViewScene::Render(KIV::CRenderDevice* device, float time, float frameTime) {
  if ((GetMask() & 2u) == 0 || m_pCamera == nullptr) return 1;
  if (m_pCamera != nullptr && m_targets[0] != nullptr) {
    // Set again from the target at drawing time, so the viewport has the target's size even in a
    // frame where PrepareFrame did not place the camera.
    m_pCamera->SetViewport(0, 0, static_cast<int>(m_targets[0]->GetWidth()), static_cast<int>(m_targets[0]->GetHeight()),
                           0.0f, 1.0f);
  }
  return CWorldScene::Render(device, time, frameTime);
}
