/*
 * Keeps the vehicles that have exhaust points and rebuilds a list of heat sources from them on
 * each update. Notifications fill the state the update reads: the vehicle entries and the borrowed
 * world and race pointers. An update empties the previous sources first, then finds the scene's
 * heat controller for its settings and asks the race for the leader and the leader's spline
 * sample. Both kinds of source pass through one private method, which records them here and
 * forwards them to the world, so the module's list mirrors what the world was given.
 */
#include "gclib/modules/HeatModule.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "kiv/core/CachedCast.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/RenderObjects.h"
#include "physics/splines/SampledSpline.h"
#include "renderlib/scene/WorldScene.h"
#include "renderlib/world/Base3dWorld.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace GraphicModule {

namespace {

const KIV::uint64 kHeatVehicleRole = KIV::Hash64("Vehicle");
const KIV::uint64 kHeatExhaustsTag = KIV::Hash64("EXHAUSTS");
const KIV::uint64 kHeatDummyId = KIV::Hash64("DUMMY");
const KIV::uint64 kHeatRaceScene = KIV::Hash64("RaceScene");

// Built on first use, so it does not depend on the order in which static objects are initialised.
const KIV::LogContext& HeatLog() {
  static const KIV::LogContext log("/GCLib/Modules/Heat");
  return log;
}

float HeatClamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// 1 at rest, 0 at the maximum visible speed and beyond; a maximum not above 0 shows nothing.
float HeatSpeedFactor(float speed, float maxVisible) {
  // The negated comparison also catches a NaN maximum and keeps zero out of the division. With a
  // maximum of 40, a speed of 10 gives 0.75, and a speed of 50 gives -0.25, which is clamped to 0.
  if (!(maxVisible > 0.0f)) return 0.0f;
  return HeatClamp01(1.0f - speed / maxVisible);
}

KIV::GVector3 HeatSub(const KIV::GVector3& a, const KIV::GVector3& b) { return KIV::GVector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
float HeatLength(const KIV::GVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The distance of p from the line through a along the unit vector from s to f (the plain distance
// between p and a when s and f coincide).
float HeatDistanceFromLine(const KIV::GVector3& p, const KIV::GVector3& a, const KIV::GVector3& s, const KIV::GVector3& f) {
  KIV::GVector3 d = HeatSub(f, s);
  const float length = HeatLength(d);
  const KIV::GVector3 ap = HeatSub(p, a);
  // Dividing by a length this small would give a meaningless direction, so the points count as
  // coincident.
  if (length < 1e-6f) return HeatLength(ap);
  d = KIV::GVector3{d.x / length, d.y / length, d.z / length};
  // Taking away the part of ap that lies along d leaves the perpendicular part. With d = (1, 0, 0)
  // and ap = (3, 4, 0), along is 3, across is (0, 4, 0) and the result is 4.
  const float along = ap.x * d.x + ap.y * d.y + ap.z * d.z;
  const KIV::GVector3 across{ap.x - along * d.x, ap.y - along * d.y, ap.z - along * d.z};
  return HeatLength(across);
}

}  // namespace

HeatModule::~HeatModule() {
  for (HeatVehicle& vehicle : m_Vehicles) vehicle.exhausts.Free();
  m_Vehicles.Free();
  m_Sources.Free();
}

void HeatModule::Register() {
  ModuleRegistry::Instance().Register(kClassId, []() -> IGraphicModule* { return new HeatModule(); });
}

void HeatModule::OnVehicleAdded(CZL_BaseVehicle* vehicle, const void* sender) {
  if (vehicle == nullptr || sender == nullptr) return;
  GCLib::GraphicComponentInterface* component = vehicle->GetComponentSlot0();
  GCLib::GraphicComponentInterface* sub = component != nullptr ? component->FindChildByRole(kHeatVehicleRole) : nullptr;
  if (sub == nullptr) return;
  // The cast from an untyped pointer is unchecked: the sender must be the CZL_GraphicsManager
  // itself, or the lookup below reads the wrong object.
  auto* modules = static_cast<CZL_GraphicsManager*>(const_cast<void*>(sender));
  const CZL_GraphicsManager::ComponentEntry* entry = modules->FindEntry(sub);
  const GCLib::BehaviourInputVehicle* input = nullptr;
  // The class identifier is compared before the static cast because the entry may carry another
  // kind of input. The vehicle is still added without a matching input; its speed then counts as
  // 0.
  if (entry != nullptr && entry->input != nullptr && entry->input->GetClassId() == GCLib::BehaviourInputVehicle::kClassId) {
    input = static_cast<const GCLib::BehaviourInputVehicle*>(entry->input);
  }
  AddVehicle(vehicle, sub, input);
}
void HeatModule::OnVehicleRemoved(CZL_BaseVehicle* vehicle) { RemoveVehicle(vehicle); }
void HeatModule::OnWorldSet(KIV::CWorld* world) { m_pWorld = world; }
void HeatModule::OnWorldCleared() { m_pWorld = nullptr; }
void HeatModule::OnRaceSet(CAbsRace* race) { m_pRace = race; }

bool HeatModule::AddVehicle(const void* vehicle, GCLib::GraphicComponentInterface* component, const GCLib::BehaviourInputVehicle* input) {
  if (vehicle == nullptr || component == nullptr) return false;
  HeatVehicle entry;
  entry.vehicle = vehicle;
  entry.input = input;
  KIV::CGrowableArray<GCLib::GraphicItem*> items;
  component->CollectGraphicItemsWithTag(kHeatExhaustsTag, items);
  for (GCLib::GraphicItem* item : items) {
    if (item != nullptr) item->CollectEntriesWithId(entry.exhausts, kHeatDummyId);
  }
  // A vehicle without exhaust points gets no entry, so AddFrameSources cannot find it as the
  // leader either, and it brings no ambient heat.
  if (entry.exhausts.Count() == 0) return false;
  HeatLog().Debug("a vehicle with %d exhaust points", entry.exhausts.Count());
  m_Vehicles.PushBack(entry);
  return true;
}

void HeatModule::RemoveVehicle(const void* vehicle) {
  for (int i = 0; i < m_Vehicles.Count(); ++i) {
    if (m_Vehicles[i].vehicle != vehicle) continue;
    // The last entry fills the gap, so removal does not shift the others but does change their
    // order. Code that holds an index into the list must not keep it across a removal.
    if (i != m_Vehicles.Count() - 1) m_Vehicles[i] = m_Vehicles[m_Vehicles.Count() - 1];
    m_Vehicles.PopBack();
    return;
  }
}

void HeatModule::ClearFrameSources() {
  m_Sources.Clear();
  // The world keeps its own list, so both are emptied together. With no world, or one of another
  // type, the cast gives null and just the module's list is cleared.
  if (auto* world = dynamic_cast<RenderLib::Base3dWorld*>(m_pWorld)) world->ClearHeatSources();
}

void HeatModule::AddSource(const float position[3], float strength, float width, float height, float speed, bool ambient,
                           float maxDistance) {
  RenderLib::HeatSource source;
  for (int i = 0; i < 3; ++i) source.position[i] = position[i];
  source.strength = strength;
  source.scale[0] = width;
  source.scale[1] = height;
  source.speed = speed;
  source.ambient = ambient;
  source.maxDistance = maxDistance;
  // Recorded even when there is no world to forward to, so GetFrameSources still shows what was
  // worked out.
  m_Sources.PushBack(source);
  if (auto* world = KIV::CachedDynamicCast<RenderLib::Base3dWorld>(m_pWorld)) {
    world->AddHeatSource(position, strength, width, height, speed, ambient, maxDistance);
  }
}

void HeatModule::AddAmbientHeat(const CZL_SampledSpline& spline, const CZL_SplineInfo& sample, float speed,
                                const RenderLib::CZL_Heat::HeatSettings& settings) {
  // Without a width the sources would have no extent: there is no ambient heat then.
  if (!(settings.AmbientWidth > 0.0f) || !std::isfinite(settings.AmbientDistance)) return;
  // The distance is limited before the conversion because a float outside the range of int has no
  // defined result. The fraction is dropped before halving: 61.8 becomes 61, then 30 samples each
  // way.
  const int half = static_cast<int>(std::max(0.0f, std::min(settings.AmbientDistance, 1.0e6f))) / 2;
  const CZL_SplineInfo* ahead = sample.GetNeighbour(spline, half);
  const CZL_SplineInfo* behind = sample.GetNeighbour(spline, -half);
  const CZL_SplineInfo* front = sample.GetNeighbour(spline, 5);
  const CZL_SplineInfo* rear = sample.GetNeighbour(spline, -5);
  // A neighbour that cannot be had is replaced by the leader's own sample, which puts the source,
  // or the direction taken from it, at the leader's point.
  if (ahead == nullptr) ahead = &sample;
  if (behind == nullptr) behind = &sample;
  if (front == nullptr) front = &sample;
  if (rear == nullptr) rear = &sample;
  const KIV::GVector3& s = sample.Point;
  // Measures how far the track bends away: the line runs through the far point in the direction
  // the track has near the leader, and the result is how far the leader's point lies off it. On a
  // straight this is 0, and it grows with the curve.
  const float dA = HeatDistanceFromLine(s, ahead->Point, s, front->Point);
  const float dB = HeatDistanceFromLine(s, behind->Point, s, rear->Point);
  const float k = HeatSpeedFactor(speed, settings.AmbientMaxVisibleSpeed);
  const float halfWidth = settings.AmbientWidth * 0.5f;
  // Full strength up to half the width off the line, then a linear fade to nothing at the full
  // width. With a width of 8, halfWidth is 4: a distance of 4 gives 1, 6 gives 0.5 and 8 gives 0,
  // each then scaled by the speed factor.
  const float gA = HeatClamp01(2.0f - dA / halfWidth) * k;
  const float gB = HeatClamp01(2.0f - dB / halfWidth) * k;
  if (gA != 0.0f) {
    const float p[3] = {ahead->Point.x, ahead->Point.y, ahead->Point.z};
    AddSource(p, settings.AmbientStrength * gA, settings.AmbientWidth, settings.AmbientHeight, settings.AmbientSpeed, true, FLT_MAX);
  }
  if (gB != 0.0f) {
    const float p[3] = {behind->Point.x, behind->Point.y, behind->Point.z};
    AddSource(p, settings.AmbientStrength * gB, settings.AmbientWidth, settings.AmbientHeight, settings.AmbientSpeed, true, FLT_MAX);
  }
}

void HeatModule::AddVehiclesHeat(const RenderLib::CZL_Heat::HeatSettings& settings) {
  if (!(settings.ParticleMaxVisibleSpeed > 0.0f)) return;
  for (const HeatVehicle& vehicle : m_Vehicles) {
    // Each vehicle fades by its own speed, unlike the ambient heat, which follows the leader's.
    // Without an input the speed is 0 and the exhaust shows at full strength.
    const float speed = vehicle.input != nullptr ? vehicle.input->m_fSpeed : 0.0f;
    const float k = HeatSpeedFactor(speed, settings.ParticleMaxVisibleSpeed);
    for (KIV::CObject3d* point : vehicle.exhausts) {
      float world[16];
      point->ComputeWorldMatrix(world);
      // Elements 12 to 14 hold the matrix's translation. The source is raised by half its height,
      // so a height of 2 puts its centre 1 above the exhaust point.
      const float p[3] = {world[12], world[13] + settings.ParticleHeight * 0.5f, world[14]};
      AddSource(p, settings.ParticleStrength * k, settings.ParticleWidth, settings.ParticleHeight, settings.ParticleSpeed, false,
                settings.ParticleMaxVisibleDistance);
    }
  }
}

void HeatModule::Update(float time, float deltaTime) {
  (void)time;
  (void)deltaTime;
  // Comes before the early return below, so that sources from the last frame do not linger in the
  // world when the heat controller is gone.
  ClearFrameSources();
  auto* world = dynamic_cast<RenderLib::Base3dWorld*>(m_pWorld);
  RenderLib::CWorldScene* scene = world != nullptr ? world->FindScene(kHeatRaceScene) : nullptr;
  auto* heat = scene != nullptr ? dynamic_cast<RenderLib::CZL_Heat*>(
                                      scene->GetAfterEffectController(RenderLib::CWorldScene::kSlotHeatDistortion, 0))
                                : nullptr;
  if (heat == nullptr) return;
  const CZL_BaseVehicle* leader = nullptr;
  const CZL_SampledSpline* spline = nullptr;
  const CZL_SplineInfo* sample = nullptr;
  if (m_pRace != nullptr) {
    leader = m_pRace->GetVehicleInPosition(0);
    const CZL_BaseVehicleManager* vehicles = m_pRace->GetVehicleManager();
    const auto* play = vehicles != nullptr ? dynamic_cast<const CZL_PlayManager*>(vehicles->GetPlayManager()) : nullptr;
    spline = play != nullptr ? play->GetSpline(0) : nullptr;
    // Leader, spline and sample may each stay null, for instance without a race; AddFrameSources
    // then leaves out the ambient heat but still adds the exhausts.
    sample = leader != nullptr ? CZL_PlayComponent::CurrentSampleOf(leader) : nullptr;
  }
  AddFrameSources(heat->m_Settings, leader, spline, sample);
  // Told when the kinds of sources change, not every frame.
  int ambient = 0;
  for (const RenderLib::HeatSource& source : m_Sources) ambient += source.ambient ? 1 : 0;
  const int exhausts = m_Sources.Count() - ambient;
  // The remembered counts start at -1, which no real count equals, so the first frame that gets
  // here is logged even with no sources.
  if (ambient != m_iToldAmbient || exhausts != m_iToldExhausts) {
    HeatLog().Info("heat sources: %d ambient, %d exhaust", ambient, exhausts);
    m_iToldAmbient = ambient;
    m_iToldExhausts = exhausts;
  }
}

void HeatModule::AddFrameSources(const RenderLib::CZL_Heat::HeatSettings& settings, const void* leader,
                                 const CZL_SampledSpline* spline, const CZL_SplineInfo* leaderSample) {
  if (settings.AddAmbientHeat && leader != nullptr && spline != nullptr && leaderSample != nullptr) {
    int index = -1;
    for (int i = 0; i < m_Vehicles.Count() && index < 0; ++i) {
      if (m_Vehicles[i].vehicle == leader) index = i;
    }
    // A leader without an entry, such as one with no exhaust points, gives no ambient heat.
    if (index >= 0) {
      // The leader's entry goes first, where the next frame finds it at once.
      if (index != 0) std::swap(m_Vehicles[0], m_Vehicles[index]);
      const float speed = m_Vehicles[0].input != nullptr ? m_Vehicles[0].input->m_fSpeed : 0.0f;
      AddAmbientHeat(*spline, *leaderSample, speed, settings);
    }
  }
  if (settings.AddVehiclesHeat) AddVehiclesHeat(settings);
}

}  // namespace GraphicModule
