/*
 * Turns the water under the local player's wheels into drops on the lens and sweeps the wipers
 * through them. Vehicles are kept as candidates until one proves to be the local player's, whose
 * wiper items are then collected; the drop pass is looked up in the world's scene until it is
 * found. Update goes from emission to intensity to the drop requests, then advances the wipers and
 * copies their angles into the blades. The drop manager is given pointers into this object's blade
 * array, so they are withdrawn when the vehicle or the world changes.
 */
#include "gclib/modules/WiperGraphicModule.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

#include "gamelib/world/GameWorld.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/modules/BenderVolumeModule.h"
#include "gclib/modules/ModuleConfig.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "physics/wheels/Wheel.h"
#include "renderlib/WorldScene.h"
#include "renderlib/afx/ZL_DropManager.h"
#include "renderlib/passes/LensAfterEffectPasses.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace GraphicModule {

namespace {
const KIV::LogContext& WiperLog() {
  static const KIV::LogContext log("/GCLib/Modules/Wiper");
  return log;
}
const KIV::uint64 kWiperVehicleRole = KIV::Hash64("Vehicle");
const KIV::uint64 kWiperCockpitRole = KIV::Hash64("Cockpit");
// Emissions below this count as none, so a trace of water cannot start a burst.
constexpr float kNoEmission = 0.0001f;
}  // namespace

KIV::Metadata::Class* WiperGraphicModule::Configuration::GetMetadata() {
  using C = Configuration;
  // The 6 equals the number of Add calls below; a new field needs both changed.
  return DescribeClass<C, 6>({"WiperGraphicModule::Configuration"}, [](ClassProperties& p) {
    p.Add<CObjectId>("m_DropSceneId", offsetof(C, m_DropSceneId), sizeof(CObjectId));
    p.Add<GReal>("m_FadingTime", offsetof(C, m_FadingTime), sizeof(float));
    p.Add<GReal>("m_SpeedEmissionFactor", offsetof(C, m_SpeedEmissionFactor), sizeof(float));
    p.Add<GReal>("m_DelayStartWiper", offsetof(C, m_DelayStartWiper), sizeof(float));
    p.Add<GReal>("m_MaxWiperDuration", offsetof(C, m_MaxWiperDuration), sizeof(float));
    p.Add<GReal>("m_MinDistanceBetweenDrops", offsetof(C, m_MinDistanceBetweenDrops), sizeof(float));
  });
}

WiperGraphicModule::~WiperGraphicModule() {
  m_Candidates.Free();
  m_Wipers.Free();
}

void WiperGraphicModule::Register() {
  ModuleRegistry::Instance().Register(kClassId, []() -> IGraphicModule* { return new WiperGraphicModule(); });
}

void WiperGraphicModule::LoadConfig(CZL_XmlElement* element) {
  // Read into a separate object first, so that a bad number can be rejected without overwriting
  // the value in m_Config.
  const std::unique_ptr<Configuration> config = ReadModuleConfig<Configuration>(element);
  m_Config.m_DropSceneId = config->m_DropSceneId;
  // A value that does not read as a number keeps its default: the drops' timing must stay finite.
  float* const into[] = {&m_Config.m_FadingTime, &m_Config.m_SpeedEmissionFactor, &m_Config.m_DelayStartWiper,
                         &m_Config.m_MaxWiperDuration, &m_Config.m_MinDistanceBetweenDrops};
  // Paired with the array above by index, so both must list the fields in the same order.
  const float read[] = {config->m_FadingTime, config->m_SpeedEmissionFactor, config->m_DelayStartWiper,
                        config->m_MaxWiperDuration, config->m_MinDistanceBetweenDrops};
  for (size_t i = 0; i < std::size(into); ++i) {
    // Infinity is refused as well as NaN. Zero and negative values pass, and Update handles a
    // fading time of that kind.
    if (std::isfinite(read[i])) *into[i] = read[i];
  }
}

void WiperGraphicModule::OnVehicleAdded(CZL_BaseVehicle* vehicle, const void* sender) {
  (void)sender;
  AddVehicle(vehicle);
}
void WiperGraphicModule::OnVehicleRemoved(CZL_BaseVehicle* vehicle) { RemoveVehicle(vehicle); }
void WiperGraphicModule::OnWorldSet(KIV::CWorld* world) { SetWorld(dynamic_cast<CGameWorld*>(world)); }
void WiperGraphicModule::OnWorldCleared() { SetWorld(nullptr); }

void WiperGraphicModule::AddVehicle(CZL_BaseVehicle* vehicle) {
  if (vehicle == nullptr || m_Candidates.Find(vehicle) >= 0) return;
  // Kept even if it is not taken now: Update tries the candidates again, since a vehicle may
  // become the local player's later.
  m_Candidates.PushBack(vehicle);
  TakeVehicle(vehicle);
}

void WiperGraphicModule::RemoveVehicle(const CZL_BaseVehicle* vehicle) {
  // Leaves the candidates first, so the next Update cannot take it again.
  m_Candidates.Remove(const_cast<CZL_BaseVehicle*>(vehicle));
  if (vehicle != m_pVehicle || vehicle == nullptr) return;
  m_pVehicle = nullptr;
  // These entries point at the vehicle's items, and the drops point at the blades filled from
  // them, so all of it goes together. Resetting the blade count lets the next vehicle start at the
  // first blade.
  m_Wipers.Clear();
  m_iBlades = 0;
  if (m_pDrops != nullptr) m_pDrops->SetWipers(nullptr, nullptr);
}

void WiperGraphicModule::TakeVehicle(CZL_BaseVehicle* vehicle) {
  // The first local player's vehicle stays until it is removed; later ones remain mere candidates.
  if (m_pVehicle != nullptr || !BenderVolumeModule::IsLocalPlayer(vehicle)) return;
  m_pVehicle = vehicle;
  // The order decides who gets the two blades. With one wiper on the body and two in the cockpit,
  // the blades are the body's and the first of the cockpit's; the third is still advanced but has
  // no blade.
  CollectWipers(FindWiperComponent(kWiperVehicleRole), kWiperVehicleRole);
  CollectWipers(FindWiperComponent(kWiperCockpitRole), kWiperCockpitRole);
  WiperLog().Info("the player's vehicle (participant %d) has %d wiper(s)", vehicle->GetIndex(), m_Wipers.Count());
}

GCLib::GraphicComponentInterface* WiperGraphicModule::FindWiperComponent(KIV::uint64 role) const {
  // Reads m_pVehicle without a check, so a vehicle must have been taken before this is called.
  GCLib::GraphicComponentInterface* parent =
      role == kWiperVehicleRole ? m_pVehicle->GetComponentSlot0() : m_pVehicle->GetComponentSlot1();
  return parent != nullptr ? parent->FindChildByRole(role) : nullptr;
}

namespace {
// The blade's place on the lens and whether it sweeps, from its item's parameters.
void TakeBladeParams(RenderLib::CZL_DropManager::WiperBlade& blade, const GCLib::WiperParams& params) {
  blade.pivot[0] = params.m_vPivotPos.x;
  blade.pivot[1] = params.m_vPivotPos.y;
  blade.start[0] = params.m_vStartPos.x;
  blade.start[1] = params.m_vStartPos.y;
  blade.end[0] = params.m_vEndPos.x;
  blade.end[1] = params.m_vEndPos.y;
  blade.active = params.m_bActive;
}
}  // namespace

void WiperGraphicModule::CollectWipers(GCLib::GraphicComponentInterface* component, KIV::uint64 role) {
  if (component == nullptr) return;
  for (int i = 0; i < component->GetGraphicItemCount(); ++i) {
    GCLib::GraphicItem* item = component->GetGraphicItem(i);
    // The class identifier check is what makes the static_cast below valid.
    if (item == nullptr || item->GetClassId() != GCLib::WiperItem::kClassId) continue;
    auto* wiper = static_cast<GCLib::WiperItem*>(item);
    // An item no behaviour has set up yet finds its pivot here, or it could not sweep.
    if (wiper->GetPivot() == nullptr) wiper->Setup();
    WiperEntry entry;
    entry.item = wiper;
    entry.role = role;
    // The identifier is stored apart from the pointer so that ForgetRemovedItems can look the item
    // up without touching one that may be gone.
    entry.itemId = wiper->GetId();
    m_Wipers.PushBack(entry);
    // The drops know two blades: the first two wipers.
    if (m_iBlades < 2) {
      RenderLib::CZL_DropManager::WiperBlade& blade = m_Blades[m_iBlades++];
      // Blades are reused between vehicles; starting from a fresh one keeps an old direction from
      // carrying over.
      blade = RenderLib::CZL_DropManager::WiperBlade();
      TakeBladeParams(blade, wiper->GetParams());
      // Starting at the item's present angle keeps the first DriveBlades from seeing a jump and
      // setting a direction from it.
      blade.angle = wiper->m_fAngle;
      blade.item = wiper;
    }
  }
}

// Drops entries whose item is no longer in its component. The stored pointer is only compared,
// never followed, so this must run before anything in Update that uses the items. A missing
// component loses all its entries.
void WiperGraphicModule::ForgetRemovedItems() {
  const GCLib::GraphicComponentInterface* body = FindWiperComponent(kWiperVehicleRole);
  const GCLib::GraphicComponentInterface* cockpit = FindWiperComponent(kWiperCockpitRole);
  // The index moves on only when an entry is kept, because erasing brings the next entry to the
  // same place.
  for (int e = 0; e < m_Wipers.Count();) {
    WiperEntry& entry = m_Wipers[e];
    const GCLib::GraphicComponentInterface* component = entry.role == kWiperVehicleRole ? body : cockpit;
    if (component != nullptr && component->FindGraphicItem(entry.itemId) == entry.item) {
      // An item made again under the same identifier may sit where the removed one was; its blade
      // takes its parameters as it is driven.
      ++e;
      continue;
    }
    for (int i = 0; i < m_iBlades; ++i) {
      if (m_Blades[i].item != entry.item) continue;
      // The drops neither wipe with nor draw a blade whose wiper is gone.
      m_Blades[i].item = nullptr;
      // The blade keeps its slot, so the other blade's address and index do not shift.
      m_Blades[i].active = false;
    }
    m_Wipers.EraseAt(e);
  }
}

void WiperGraphicModule::DriveBlades() {
  for (int i = 0; i < m_iBlades; ++i) {
    RenderLib::CZL_DropManager::WiperBlade& blade = m_Blades[i];
    const float angle = blade.item != nullptr ? blade.item->m_fAngle : blade.angle;
    // The sweep's way: out while the angle grows, back while it falls (kept while it rests).
    if (angle > blade.angle) blade.direction = 1.0f;
    if (angle < blade.angle) blade.direction = -1.0f;
    blade.angle = angle;
    if (blade.item != nullptr) TakeBladeParams(blade, blade.item->GetParams());
  }
  // Handed every frame: the pass's drops forget them whenever they are made again.
  m_pDrops->SetWipers(m_iBlades > 0 ? &m_Blades[0] : nullptr, m_iBlades > 1 ? &m_Blades[1] : nullptr);
}

void WiperGraphicModule::SetWorld(CGameWorld* world) {
  if (world != m_pWorld) {
    // The blades are withdrawn from the old world's drops while m_pDrops still refers to them.
    // Setting the same world again keeps the binding.
    if (m_pDrops != nullptr) m_pDrops->SetWipers(nullptr, nullptr);
    m_pDropScene = nullptr;
    m_pDrops = nullptr;
    m_iDropPass = -1;
  }
  m_pWorld = world;
  // May fail at this point; Update repeats the attempt until the scene and its pass are there.
  BindDrops();
}

bool WiperGraphicModule::BindDrops() {
  // Makes the call in each Update cheap once the drops are bound.
  if (m_pDrops != nullptr) return true;
  if (m_pWorld == nullptr) return false;
  // The race's scenes join the world at a synchronisation point after it is handed over.
  RenderLib::CWorldScene* scene = m_pWorld->FindScene(m_Config.m_DropSceneId.ToUInt64());
  if (scene == nullptr) return false;
  for (int i = 0; i < scene->GetSectionCount(); ++i) {
    auto* pass = dynamic_cast<RenderLib::WaterDropRenderSection*>(scene->GetSectionAt(i));
    // The first water drop section of the scene is used; any others are ignored.
    if (pass == nullptr) continue;
    BindDrops(scene, i, &pass->GetDropManager());
    WiperLog().Info("the drops of pass \"%s\" of scene \"%s\" are bound", pass->GetName().c_str(), scene->GetName().c_str());
    return true;
  }
  return false;
}

void WiperGraphicModule::BindDrops(RenderLib::CWorldScene* scene, int pass, RenderLib::CZL_DropManager* drops) {
  m_pDropScene = scene;
  // Without drops the index becomes -1, which turns SetDropPass into a no-op.
  m_iDropPass = drops != nullptr ? pass : -1;
  m_pDrops = drops;
}

float WiperGraphicModule::ComputeEmission() const {
  const CZL_PhysicsComponent* physics = m_pVehicle != nullptr ? m_pVehicle->GetPhysicsComponent() : nullptr;
  if (physics == nullptr) return 0.0f;
  float water = 0.0f;
  bool contact = false;
  for (KIV::uint32 w = 0; w < physics->GetNumWheels(); ++w) {
    const Physics::Wheel* wheel = physics->GetWheel(w);
    // Water is summed over all wheels, including those off the ground; a single wheel on the
    // ground is enough for the sum to count.
    water += wheel->m_sContact.m_waterHeight;
    contact = contact || wheel->m_bOnGround;
  }
  // In the air the wheels throw nothing up.
  if (!contact) return 0.0f;
  // Two wheels in 0.05 of water at speed 20 with a factor of 0.5 give 0.1 * 20 * 0.5 = 1.
  const float e = water * physics->m_fSpeed * m_Config.m_SpeedEmissionFactor;
  // Negative, tiny and non-finite results all become 0, so callers need only test for more than
  // zero.
  return std::isfinite(e) && e >= kNoEmission ? e : 0.0f;
}

void WiperGraphicModule::SetDropPass(bool on) {
  if (m_pDropScene != nullptr && m_iDropPass >= 0) m_pDropScene->SetRenderSectionEnabled(m_iDropPass, on ? 3u : 0u);
}

void WiperGraphicModule::Update(float time, float deltaTime) {
  // Stops as soon as a vehicle has been taken.
  for (int i = 0; m_pVehicle == nullptr && i < m_Candidates.Count(); ++i) TakeVehicle(m_Candidates[i]);
  BindDrops();
  // What follows uses m_pVehicle and m_pDrops unchecked, so IsReady has to be false while either
  // is null.
  if (!IsReady()) return;
  const CZL_PhysicsComponent* physics = m_pVehicle->GetPhysicsComponent();
  // The origin is only a filler: without physics the emission is 0 and the position is not used.
  const KIV::GVector3 at = physics != nullptr ? physics->m_reference.m_position : KIV::GVector3{0.0f, 0.0f, 0.0f};

  const float e = ComputeEmission();
  if (e > 0.0f) {
    const float dx = at.x - m_vStart.x, dy = at.y - m_vStart.y, dz = at.z - m_vStart.z;
    if (dx * dx + dy * dy + dz * dz > m_Config.m_MinDistanceBetweenDrops) {
      // Clearing both makes the code below treat this as a new burst, with a new start position,
      // start time and splash.
      m_bDropsActive = false;
      m_fIntensity = 0.0f;
    }
    // Continued emission only refreshes the intensity. The start time and place stay those of the
    // burst's beginning, which the wiper timing relies on.
    if (!(m_fIntensity > 0.0f)) {
      m_fStartTime = time;
      m_vStart = at;
      ++m_iBursts;
    }
    m_fIntensity = 1.0f;
  }
  // A fading time of 0 or less ends the drops at once.
  if (m_Config.m_FadingTime > 0.0f) {
    // From 1 down to 0, where it rests until the next burst.
    m_fIntensity = std::max(0.0f, m_fIntensity - deltaTime / m_Config.m_FadingTime);
  } else {
    m_fIntensity = 0.0f;
  }
  if (!std::isfinite(m_fIntensity)) m_fIntensity = 0.0f;

  if (m_fIntensity > 0.0f) {
    if (m_bDropsActive) {
      // The splash is requested on the burst's first update only; later updates set it back to
      // zero while the drops fade.
      m_pDrops->m_fRequestedSplash = 0.0f;
    } else {
      m_pDrops->m_fRequestedSplash = std::clamp(e, 0.0f, 1.0f);
      m_pDrops->m_RequestedMask = 0xFFFFu;
      SetDropPass(true);
      m_bDropsActive = true;
    }
    // Fully visible until the intensity falls to 0.1, then fading out: 0.05 gives 0.5.
    m_pDrops->m_fRequestedVisibility = std::clamp(m_fIntensity / 0.1f, 0.0f, 1.0f);
  } else if (m_bDropsActive) {
    m_pDrops->m_RequestedMask = 0u;
    m_pDrops->m_bReset = true;
    SetDropPass(false);
    m_bDropsActive = false;
  }

  const float since = time - m_fStartTime;
  // Both limits count from the start of the burst. A delay of 1 and a maximum of 5 allow sweeping
  // between 1 and 5, which is 4 long and not 5.
  m_bWiping = m_fIntensity > 0.0f && since > m_Config.m_DelayStartWiper && since < m_Config.m_MaxWiperDuration;
  // Must come before the loop, which follows the item pointers.
  ForgetRemovedItems();
  for (WiperEntry& entry : m_Wipers) {
    // A sweep that has begun goes back to rest even after the wiping stopped.
    if (!m_bWiping && !(entry.item->m_fAngle > 0.0f)) continue;
    entry.lastAngle = entry.item->m_fAngle;
    entry.item->Advance(deltaTime);
  }
  // Runs after the items have advanced, so the drops are wiped at this update's angles.
  DriveBlades();
  if ((m_uFrames++ % 600u) == 0u) {
    WiperLog().Info("participant %d: drops %s (intensity %.2f, %d burst(s)), %d wiper(s) %s", m_pVehicle->GetIndex(),
                    m_bDropsActive ? "on" : "off", static_cast<double>(m_fIntensity), m_iBursts, m_Wipers.Count(),
                    m_bWiping ? "sweeping" : "at rest");
  }
}

}  // namespace GraphicModule
