/*
 * Turns camera positions into level of detail numbers written to the behaviour inputs, for up to
 * two views. Notifications register a component as one entry per view, and the entries' plain
 * pointers stay in use until the component is unregistered. On each update UpdateViews runs
 * ComputeView and then AssignLevels for a view, because the slots are handed out in an order built
 * from the distances, visibility and wishes just measured. The animation module reuses that pass,
 * then walks view 0's sorted entries to share out a separate pool among the riders. Configuration
 * should be loaded before components register, since the reference node is looked up only at
 * registration.
 */
#include "gclib/modules/LodSelectionModule.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "gamelib/graphics/GraphicsManager.h"
#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/behaviours/SimpleBehaviours.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/modules/ModuleConfig.h"
#include "gclib/rideranimation/RiderAnimationsBehaviour.h"
#include "genericlib/KeptOrderSort.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Frustum.h"
#include "kiv/render/RenderObjects.h"
#include "xmllib/ZL_XmlDoc.h"
#include "renderlib/Base3dWorld.h"

// The records hold identifiers; g++ gives their member offsets all the same.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace GraphicModule {

namespace {

// The context is a function-local static, built on the first call, so it does not depend on the
// order in which the program's globals are initialised.
const KIV::LogContext& LodModuleLog() {
  static const KIV::LogContext log("/GCLib/Modules/Lod");
  return log;
}

const KIV::LogContext& AnimLodModuleLog() {
  static const KIV::LogContext log("/GCLib/Modules/AnimLod");
  return log;
}

// The entries of a view are sorted in place every frame, so they come in last frame's order, which
// mostly still holds.
void SortKeptOrder(std::vector<LodSelectionModule::LodEntry>& entries) {
  using Entry = LodSelectionModule::LodEntry;
  // EntryPrecedes decides the order, with distance as its last criterion: a visible entry wishing
  // level 1 at squared distance 100 comes before a visible one wishing level 2 at 50.
  GenericLib::SortKeptOrder(
      entries.data(), entries.size(), [](const Entry& entry) { return entry.distance2; },
      [](const Entry& a, const Entry& b) { return LodSelectionModule::EntryPrecedes(a, b); });
}

IGraphicModule* NewLodSelectionModule() { return new LodSelectionModule(); }
IGraphicModule* NewAnimLodSelectionModule() { return new AnimLodSelectionModule(); }

// Runs while the globals are initialised, so the registry has to be usable that early.
const bool g_lodSelectionRegistered = [] {
  RegisterLodSelectionModule();
  return true;
}();

// How much nearer a camera's view brings things: the projection's vertical scale (1 for a view of
// 90 degrees, and for a camera without a projection).
float ProjectionFactor(const KIV::CCamera* camera) {
  // Element 5 is the vertical scale of the projection; the sign is dropped so that a flipped
  // projection gives the same factor. A zero, infinite or NaN scale falls back to 1.
  const float scale = std::fabs(camera->GetProjMatrix()[5]);
  return std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
}

// The camera's frustum with its four extents doubled, placed at the camera.
KIV::CFrustum DoubledFrustum(KIV::CCamera* camera) {
  // The six parameters are read as right, left, top, bottom, near and far. Only the first four are
  // doubled, so the depth range stays as it was.
  const float* p = camera->GetFrustumParams();
  const float r = 2.0f * p[0], l = 2.0f * p[1], t = 2.0f * p[2], b = 2.0f * p[3], n = p[4], f = p[5];
  float projection[16] = {};
  // An orthographic camera, or extents that would divide by zero below, keeps its current
  // projection, without any doubling.
  if (camera->IsOrthographic() || r == l || t == b || f == n) {
    const float* current = camera->GetProjMatrix();
    for (int i = 0; i < 16; ++i) projection[i] = current[i];
  } else {
    // Doubling the extents halves the scale: with near 1, right 0.5 and left -0.5, the doubled
    // width is 2 and this element is 1 instead of 2.
    projection[0] = 2.0f * n / (r - l);
    projection[5] = 2.0f * n / (t - b);
    projection[8] = (l + r) / (l - r);
    projection[9] = (t + b) / (b - t);
    // Depth runs from 0 at the near plane to 1 at the far plane. With near 1 and far 101, elements
    // 10 and 14 are 1.01 and -1.01: z = 1 gives 0, and z = 101 gives 101, which is 1 after the
    // division by w = z.
    projection[10] = f / (f - n);
    projection[11] = 1.0f;
    projection[14] = n * f / (n - f);
  }
  float view[16];
  camera->GetViewMatrix(view);
  float viewProjection[16];
  // Points are row vectors here, so the view matrix stands on the left; swapping the factors would
  // give wrong planes.
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += view[row * 4 + k] * projection[k * 4 + col];
      viewProjection[row * 4 + col] = sum;
    }
  }
  KIV::CFrustum frustum;
  frustum.Build(viewProjection);
  return frustum;
}

}  // namespace

// The records are read by class name.
KIV::Metadata::Class* LodSelectionModule::SlotConfig::GetMetadata() {
  using S = SlotConfig;
  // The 6 matches the number of properties added, as the 3 does for Config below; keep them in
  // step when adding a field. The strings are the names the configuration is read by, so renaming
  // one breaks existing parameter files.
  return DescribeClass<S, 6>({"LodSelectionModule::SlotConfig"}, [](ClassProperties& p) {
    p.Add<GInt>("lod0Slot", offsetof(S, lod0Slot), sizeof(KIV::int32));
    p.Add<GInt>("lod0UsedSlot", offsetof(S, lod0UsedSlot), sizeof(KIV::int32));
    p.Add<GInt>("lod1Slot", offsetof(S, lod1Slot), sizeof(KIV::int32));
    p.Add<GInt>("lod1UsedSlot", offsetof(S, lod1UsedSlot), sizeof(KIV::int32));
    p.Add<GInt>("lod2Slot", offsetof(S, lod2Slot), sizeof(KIV::int32));
    p.Add<GInt>("lod2UsedSlot", offsetof(S, lod2UsedSlot), sizeof(KIV::int32));
  });
}

KIV::Metadata::Class* LodSelectionModule::Config::GetMetadata() {
  using C = Config;
  return DescribeClass<C, 3>({"LodSelectionModule::Config"}, [](ClassProperties& p) {
    p.Add<SlotConfig>("GraphicSlot", offsetof(C, GraphicSlot), sizeof(SlotConfig));
    p.Add<CObjectId>("ReferenceObjId", offsetof(C, ReferenceObjId), sizeof(CObjectId));
    p.Add<GReal>("ModelPositionOffset", offsetof(C, ModelPositionOffset), sizeof(float));
  });
}

// These capacities equal the SlotConfig defaults, so a module that never loads a configuration
// behaves like one loaded from a missing element.
LodSelectionModule::LodSelectionModule() {
  for (SlotPool& pool : m_Pools) {
    pool.SetCapacity(0, 0);
    pool.SetCapacity(1, 10);
    pool.SetCapacity(2, 14);
  }
}

LodSelectionModule::~LodSelectionModule() = default;

void LodSelectionModule::LoadConfig(CZL_XmlElement* element) {
  const std::unique_ptr<Config> config = ReadModuleConfig<Config>(element);
  m_Config = *config;
  // This loop only warns; the configured numbers go on to SetCapacity unchanged. Each view's pool
  // gets the full capacities, so two views do not share one budget.
  for (const KIV::int32 slots : {m_Config.GraphicSlot.lod0Slot, m_Config.GraphicSlot.lod1Slot, m_Config.GraphicSlot.lod2Slot}) {
    if (slots > SlotPool::kMaxCapacity) {
      LodModuleLog().Warning("\"GraphicSlot\": %d slots for a level, cut to %d", slots, SlotPool::kMaxCapacity);
    }
  }
  for (SlotPool& pool : m_Pools) {
    pool.SetCapacity(0, m_Config.GraphicSlot.lod0Slot);
    pool.SetCapacity(1, m_Config.GraphicSlot.lod1Slot);
    pool.SetCapacity(2, m_Config.GraphicSlot.lod2Slot);
  }
}

// The meaning of m_Argument depends on the code: a ComponentEntry, a component's address or a
// world. Other codes are ignored.
void LodSelectionModule::OnNotify(const HandleParams& params) {
  switch (params.m_iCode) {
    case kComponentRegistered: {
      const auto* entry = reinterpret_cast<const CZL_GraphicsManager::ComponentEntry*>(params.m_Argument);
      if (entry != nullptr) Register(entry->component, entry->input);
      break;
    }
    case kComponentUnregistered:
      // The address is only compared with the entries' keys, not dereferenced. It has to be the
      // same component pointer that was registered.
      Unregister(reinterpret_cast<const void*>(params.m_Argument));
      break;
    case kWorldSet:
      SetWorld(reinterpret_cast<KIV::CWorld*>(params.m_Argument));
      break;
    case kWorldCleared:
      SetWorld(nullptr);
      break;
    default:
      break;
  }
}

// Nothing is stored on failure. A null input is accepted, but AssignLevels then skips the entry,
// so it takes no slot.
bool LodSelectionModule::Register(GCLib::GraphicComponentInterface* component, GCLib::BehaviourInput* input) {
  if (component == nullptr) return false;
  KIV::CObject3d* node = component->FindObject3d(m_Config.ReferenceObjId.ToUInt64());
  auto* behaviour = dynamic_cast<GCLib::LodSelectionBehaviour*>(component->FindBehaviour(KIV::Hash64("LodSelection")));
  if (node == nullptr || behaviour == nullptr) return false;
  // The priority component (the local player's) is always drawn in full.
  if (component->GetCustomFlag()) behaviour->SetForcedLod(0, false);
  LodEntry entry;
  // The local sphere is three centre coordinates and a radius, copied once; a later change of the
  // node's bounds does not reach the entries.
  const float* sphere = node->GetLocalBoundingSphere();
  for (int a = 0; a < 3; ++a) entry.centre[a] = sphere[a];
  entry.radius = sphere[3];
  entry.key = component;
  entry.node = node;
  entry.input = input;
  entry.behaviour = behaviour;
  // Each view needs its own copy, because distance, visibility, wish and sorted position differ
  // from view to view.
  for (int view = 0; view < kViews; ++view) PushEntry(view, entry);
  return true;
}

// Removes the first match in each view, the counterpart of the one entry per view that Register
// adds, so the calls must pair up. An unknown key changes nothing.
void LodSelectionModule::Unregister(const void* key) {
  for (std::vector<LodEntry>& entries : m_Entries) {
    const auto found = std::find_if(entries.begin(), entries.end(), [key](const LodEntry& e) { return e.key == key; });
    if (found != entries.end()) entries.erase(found);
  }
}

void LodSelectionModule::PushEntry(int view, const LodEntry& entry) {
  if (view < 0 || view >= kViews) return;
  m_Entries[view].push_back(entry);
}

void LodSelectionModule::ComputeView(int view, KIV::CCamera* camera, int cameras) {
  if (view < 0 || view >= kViews || camera == nullptr) return;
  // The world matrix must be current before its position and axis are read below.
  camera->UpdateWorldMatrix();
  const float* eye = camera->GetWorldMatrix();
  float axis[3] = {eye[8], eye[9], eye[10]};
  const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  // A zero-length axis stays zero instead of dividing by zero, and the position offset then has no
  // effect.
  for (float& a : axis) a = length > 0.0f ? a / length : 0.0f;
  KIV::CFrustum frustum;
  if (cameras > 1) {
    frustum = DoubledFrustum(camera);
  } else {
    camera->UpdateWorldFrustum();
    frustum = camera->GetWorldFrustum();
  }
  const float factor = ProjectionFactor(camera);
  const float offset = m_Config.ModelPositionOffset;
  for (LodEntry& entry : m_Entries[view]) {
    if (entry.node == nullptr) continue;
    float world[16];
    entry.node->ComputeWorldMatrix(world);
    float centre[3];
    for (int a = 0; a < 3; ++a) {
      // Takes the local centre to world space with the matrix rows as axes and elements 12 to 14
      // as translation. A positive offset then shifts it along the camera's normalised z axis;
      // zero or negative offsets do nothing. Both the distance and the visibility test use the
      // shifted centre.
      centre[a] = entry.centre[0] * world[a] + entry.centre[1] * world[4 + a] + entry.centre[2] * world[8 + a] + world[12 + a];
      if (offset > 0.0f) centre[a] += axis[a] * offset;
    }
    const float dx = centre[0] - eye[12], dy = centre[1] - eye[13], dz = centre[2] - eye[14];
    entry.distance2 = dx * dx + dy * dy + dz * dz;
    entry.visible = frustum.IsSphereVisible(centre, entry.radius);
    // The distance stays squared throughout, which spares a square root per entry. The wish is
    // computed for hidden entries too, where it only affects their order among themselves.
    entry.wished = entry.behaviour != nullptr ? entry.behaviour->GetLodLevelBySquareDistance(entry.distance2, factor) : 0;
  }
}

void LodSelectionModule::AssignLevels(int view) {
  if (view < 0 || view >= kViews) return;
  SlotPool& pool = m_Pools[view];
  // Slots last for one pass only: all are given back, then handed out in sorted order. Without the
  // sort before the loop, a far object could take a slot ahead of a near one.
  pool.ResetAll();
  std::vector<LodEntry>& entries = m_Entries[view];
  SortKeptOrder(entries);
  for (LodEntry& entry : entries) {
    if (entry.input == nullptr || entry.behaviour == nullptr) continue;
    entry.input->m_bInView[view] = entry.visible;
    const GCLib::LodSelectionBehaviour::LodInfo& info = entry.behaviour->GetLodInfo();
    KIV::int32 level;
    // A forced level wins over visibility and takes no slot from the pool.
    if (info.m_bForceLodLevel) {
      level = static_cast<KIV::int32>(info.m_uiForcedLodLevel);
    } else if (!entry.visible) {
      // One past the object's last level, which stands for drawn at no level.
      level = entry.behaviour->GetNumLods();
    } else if (entry.wished < kLevels) {
      const auto [slot, slotLevel] = pool.Acquire(0);
      if (slot != nullptr) {
        pool.SetSlotOwner(slot, entry.key);
        // The coarser of wish and slot counts: a wish of 2 with a slot of level 0 gives 2, and a
        // wish of 0 with a slot of level 1 gives 1.
        level = std::max(entry.wished, static_cast<KIV::int32>(slotLevel));
      } else {
        // With no slot left, the object gets level 3, the first one the pool does not limit.
        // Wishes of 3 or more go through unchanged below.
        level = kLevels;
      }
    } else {
      level = entry.wished;
    }
    entry.input->m_iRequestedLod[view] = level;
  }
}

int LodSelectionModule::UpdateViews() {
  // A null world, or one of another type, gives no views, and the inputs keep the levels they last
  // got.
  auto* world = dynamic_cast<RenderLib::Base3dWorld*>(m_pWorld);
  if (world == nullptr) return 0;
  const std::vector<KIV::CCamera*>& cameras = world->GetCameras();
  const int count = std::min(static_cast<int>(cameras.size()), kViews);
  for (int view = 0; view < count; ++view) {
    ComputeView(view, cameras[static_cast<size_t>(view)], count);
    AssignLevels(view);
  }
  return count;
}

void LodSelectionModule::Update(float, float) {
  const int count = UpdateViews();
  // ReportDue is true only for a count above 0, which UpdateViews returns only after its
  // dynamic_cast succeeded, so this cast names a type already checked. ReportDue also advances the
  // frame counter, so call it once per update.
  if (ReportDue(count)) ReportViews(static_cast<RenderLib::Base3dWorld*>(m_pWorld)->GetCameras(), count);
}

void LodSelectionModule::ReportViews(const std::vector<KIV::CCamera*>& cameras, int count) {
  for (int view = 0; view < count; ++view) {
    int inView = 0, levels[kLevels + 1] = {0, 0, 0, 0};
    for (const LodEntry& entry : m_Entries[view]) {
      if (!entry.visible || entry.input == nullptr) continue;
      ++inView;
      const KIV::int32 level = entry.input->m_iRequestedLod[view];
      // Levels above 3 are left out, so the four counts can add up to less than the number in
      // view.
      if (level >= 0 && level <= kLevels) ++levels[level];
    }
    const float* eye = cameras[static_cast<size_t>(view)]->GetWorldMatrix();
    // Negative means no entry yet, and an empty view is reported as -1.0. Entries out of view
    // count here too, so the nearest object may be one that is not visible.
    float nearest = -1.0f;
    for (const LodEntry& entry : m_Entries[view]) {
      if (nearest < 0.0f || entry.distance2 < nearest) nearest = entry.distance2;
    }
    LodModuleLog().Info("view %d from (%.1f, %.1f, %.1f): %d of %d objects in view (nearest %.1f m), at levels 0-3: %d %d %d %d",
                        view, eye[12], eye[13], eye[14], inView, static_cast<int>(m_Entries[view].size()),
                        nearest >= 0.0f ? std::sqrt(nearest) : -1.0f, levels[0], levels[1], levels[2], levels[3]);
  }
}

// ---- animation levels ------------------------------------------------------------------------------

AnimLodSelectionModule::AnimLodSelectionModule() {
  m_AnimPool.SetCapacity(0, m_AnimSlot.lod0Slot);
  m_AnimPool.SetCapacity(1, m_AnimSlot.lod1Slot);
  m_AnimPool.SetCapacity(2, m_AnimSlot.lod2Slot);
}

void AnimLodSelectionModule::LoadConfig(CZL_XmlElement* element) {
  LodSelectionModule::LoadConfig(element);
  // Without an "AnimSlot" child the animation pool keeps the capacities it already has.
  CZL_XmlElement* slots = element != nullptr ? element->FindChild(u"AnimSlot") : nullptr;
  if (slots == nullptr) return;
  m_AnimSlot = *ReadModuleConfig<SlotConfig>(slots);
  m_AnimPool.SetCapacity(0, m_AnimSlot.lod0Slot);
  m_AnimPool.SetCapacity(1, m_AnimSlot.lod1Slot);
  m_AnimPool.SetCapacity(2, m_AnimSlot.lod2Slot);
}

void AnimLodSelectionModule::OnNotify(const HandleParams& params) {
  if (params.m_iCode == kComponentRegistered) {
    // Only riders: components whose input is a rider's.
    const auto* entry = reinterpret_cast<const CZL_GraphicsManager::ComponentEntry*>(params.m_Argument);
    if (entry == nullptr) return;
    // Other codes need no filter: unregistering a component that was turned away here finds no
    // entry. A null component passes on and is refused by Register.
    if (entry->component != nullptr &&
        (entry->input == nullptr || entry->input->GetClassId() != GCLib::RiderBehaviourInput::kClassId)) {
      return;
    }
  }
  LodSelectionModule::OnNotify(params);
}

void AnimLodSelectionModule::Update(float, float) {
  const int count = UpdateViews();
  // Must follow UpdateViews, which sorts view 0's entries; that order decides which riders get the
  // animation slots first.
  AssignAnimationLevels();
  if (ReportDue(count)) ReportViews(static_cast<RenderLib::Base3dWorld*>(GetWorld())->GetCameras(), count);
}

void AnimLodSelectionModule::ReportViews(const std::vector<KIV::CCamera*>& cameras, int count) {
  if (count <= 0) return;
  int inView = 0, drawn[kLevels + 1] = {0, 0, 0, 0}, animated[kLevels + 1] = {0, 0, 0, 0};
  std::vector<int> full;
  for (const LodEntry& entry : GetEntries(0)) {
    if (entry.input == nullptr || entry.input->GetClassId() != GCLib::RiderBehaviourInput::kClassId) continue;
    // The clamp keeps the value a valid index into the four counters. Animated levels are counted
    // for all riders of the view, drawn levels only for the visible ones.
    const KIV::int32 level = std::clamp(static_cast<const GCLib::RiderBehaviourInput*>(entry.input)->m_iLod, 0, kLevels);
    ++animated[level];
    if (entry.visible) {
      ++inView;
      ++drawn[std::clamp(entry.input->m_iRequestedLod[0], 0, kLevels)];
    }
    if (level != 0) continue;
    const auto* component = static_cast<const GCLib::GraphicComponentInterface*>(entry.key);
    const auto* rider = dynamic_cast<const GCLib::RiderAnimationsBehaviour*>(
        component != nullptr ? component->FindBehaviour(KIV::Hash64("RiderAnimations")) : nullptr);
    // A component without a "RiderAnimations" behaviour is listed as -1.
    full.push_back(rider != nullptr ? rider->GetVehicleIndex() : -1);
  }
  std::sort(full.begin(), full.end());
  std::string vehicles;
  for (const int vehicle : full) vehicles += (vehicles.empty() ? "" : " ") + std::to_string(vehicle);
  const float* eye = cameras[0]->GetWorldMatrix();
  AnimLodModuleLog().Info("riders of view 0 from (%.1f, %.1f, %.1f): %d of %d in view, drawn at levels 0-3: %d %d %d %d, animated at "
                          "levels 0-3: %d %d %d %d; in full: vehicles %s",
                          eye[12], eye[13], eye[14], inView, static_cast<int>(GetEntries(0).size()), drawn[0], drawn[1], drawn[2],
                          drawn[3], animated[0], animated[1], animated[2], animated[3], vehicles.empty() ? "none" : vehicles.c_str());
}

// Register puts a component into both views, so walking view 0 reaches each registered rider. When
// two views are drawn, view 0's order still decides who gets the slots.
void AnimLodSelectionModule::AssignAnimationLevels() {
  m_AnimPool.ResetAll();
  for (const LodEntry& entry : GetEntries(0)) {
    // The class check has to come before the static_cast below, which checks nothing itself.
    if (entry.input == nullptr || entry.input->GetClassId() != GCLib::RiderBehaviourInput::kClassId) continue;
    auto* rider = static_cast<GCLib::RiderBehaviourInput*>(entry.input);
    const KIV::int32 finest = entry.input->GetFinestLod();
    const KIV::int32 b = finest < 0 ? 0 : finest;
    // An entry without a behaviour has 0 levels, so the comparison below fails and the rider gets
    // level 0.
    const KIV::int32 c = entry.behaviour != nullptr ? entry.behaviour->GetNumLods() : 0;
    const auto* component = static_cast<const GCLib::GraphicComponentInterface*>(entry.key);
    KIV::int32 level;
    if (component != nullptr && component->GetCustomFlag()) {
      // A component with the custom flag animates in full without using up a slot.
      level = 0;
    } else if (b < c) {
      if (m_bLevelOne) {
        // This switch bypasses the pool: a rider whose finest level is 0 or 2 gets 1 alike, as
        // long as that level is below the object's number of levels.
        level = 1;
      } else if (b < kLevels) {
        // Only a rider with finest level 0 asks from level 0; levels 1 and 2 ask from 1, leaving
        // the level 0 slots to the others. The result is never finer than b: b = 2 with a slot of
        // level 1 gives 2.
        const auto [slot, slotLevel] = m_AnimPool.Acquire(b == 0 ? 0 : 1);
        if (slot != nullptr) {
          m_AnimPool.SetSlotOwner(slot, entry.key);
          level = std::max(b, static_cast<KIV::int32>(slotLevel));
        } else {
          level = kLevels;
        }
      } else {
        level = b;
      }
    } else {
      level = c;
    }
    rider->m_iLod = level;
  }
}

// A call from another source file also makes the linker take this object file out of a static
// library, and with it the initialiser above. That initialiser calls this function too, so the
// same two factories may be registered more than once.
void RegisterLodSelectionModule() {
  (void)g_lodSelectionRegistered;
  ModuleRegistry::Instance().Register(LodSelectionModule::kClassId, &NewLodSelectionModule);
  ModuleRegistry::Instance().Register(AnimLodSelectionModule::kClassId, &NewAnimLodSelectionModule);
}

}  // namespace GraphicModule
